#include "analysis/analysis_run.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/analysis_context.h"
#include "analysis/analysis_dialogs.h"
#include "analysis/analysis_progress.h"
#include "analysis/analysis_steps.h"
#include "analysis/analysis_texts.h"
#include "analysis/document_engine_adapters.h"
#include "analysis/editing/template_class_edits.h"
#include "analysis/engine/beat_engine.h"
#include "analysis/example_strips.h"
#include "analysis/rhythm_detection.h"
#include "analysis/st/st_analyzer.h"
#include "analysis/vra_interface.h"
#include "dialogs/patient_dialog_ids.h"
#include "document/display_mode.h"
#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "document/raw_ecg_data.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "win/prompt.h"
#include "win/window.h"

namespace analysis {

namespace {

constexpr const char* kNoLibraryVersion = "-         ";

class WaitCursor {
 public:
  WaitCursor() { win::Windows().BeginWaitCursor(); }
  ~WaitCursor() { win::Windows().EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

bool IsDisplayModeWithoutRecording(DisplayMode mode) {
  return mode == DisplayMode::kNone || mode == DisplayMode::kOnlineEcg || mode == DisplayMode::kPdf;
}

bool AnySTTrendOn(const CZK470Doc& doc) {
  for (int channel = 0; channel < 3; ++channel)
    if (doc.IsSTTrendOn(channel)) return true;
  return false;
}

// The sample store's run for as long as a run reads the recording, ended however the run ends.
class StoreRun {
 public:
  explicit StoreRun(TRawECGData* store) : store_(store) {
    if (store_ != nullptr) store_->BeginRun();
  }
  ~StoreRun() {
    if (store_ != nullptr) store_->EndRun();
  }
  StoreRun(const StoreRun&) = delete;
  StoreRun& operator=(const StoreRun&) = delete;

 private:
  TRawECGData* store_;
};

}  // namespace

std::string FormatLibraryVersion(uint32_t version) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", version);
  // Points at indexes 1, 4 and 7 of the lengthening text; one beyond the end is appended.
  std::string text;
  size_t points = 0;
  const auto point_due = [&] { return points < 3 && text.size() == 1 + 3 * points; };
  for (const char* c = hex; *c != '\0'; ++c) {
    if (point_due()) text += '.', ++points;
    text += *c;
  }
  for (; points < 3; ++points) text += '.';
  return text;
}

AnalysisRun::AnalysisRun(Services services) : services_(std::move(services)) {
  if (services_.dialogs == nullptr) {
    headless_dialogs_ = std::make_unique<HeadlessAnalysisDialogs>();
    services_.dialogs = headless_dialogs_.get();
  }
}

AnalysisRun::~AnalysisRun() = default;

CVRAInterface& AnalysisRun::Library() {
  return services_.library != nullptr ? *services_.library : CVRAInterface::Process();
}

BeatEngine& AnalysisRun::Engine() {
  return services_.engine != nullptr ? *services_.engine : Context().engine;
}

void AnalysisRun::SetAnalysisAborted(int aborted) {
  if (services_.set_analysis_aborted) {
    services_.set_analysis_aborted(aborted);
  } else {
    aborted_ = aborted;
  }
}

int AnalysisRun::IsAnalysisAborted() const {
  return services_.is_analysis_aborted ? services_.is_analysis_aborted() : aborted_;
}

std::string AnalysisRun::LibraryVersionText() {
  if (services_.library_version_text) return services_.library_version_text();
  try {
    return FormatLibraryVersion(Library().ReadVersion());
  } catch (const platform::IoError&) {
    return kNoLibraryVersion;
  }
}

int AnalysisRun::RunEngine(CZK470Doc& doc, int mode) {
  TRawECGData* store = doc.GetRawECGData();
  if (store == nullptr) return kResultFailed;
  store->SetAnalyzeMode(mode);
  if (mode == 1) {
    try {
      store->Reopen();
    } catch (const platform::IoError& e) {
      win::CurrentPrompt().MessageBox(
          document::FormatText(AnalysisText(texts::kRecordingUnreadable), e.what()), "ZK-470",
          win::kMbOk | win::kMbIconExclamation);
      return kResultFailed;
    }
    LibraryProgress progress(doc, Library());
    return services_.dialogs->RunProgressDialog(progress);
  }
  std::unique_ptr<BeatSampleSource> source =
      services_.sample_source ? services_.sample_source(doc) : std::make_unique<DocumentSampleSource>(*store);
  BuiltInEngineProgress progress(
      doc, Engine(), std::move(source),
      mode == 2 ? BuiltInEngineProgress::kTemplateMode2 : BuiltInEngineProgress::kTemplateMode0);
  return services_.dialogs->RunProgressDialog(progress);
}

int AnalysisRun::Run(CZK470Doc& doc, int update_views) {
  doc.DiscardEdits();
  const bool first_analysis = doc.GetRecordingData().pause_threshold == -1;
  const int mode = GetAnalysisMode(doc);

  // The run starts from empty engine lists and an empty marker list: every minute is decoded
  // again with its markers, and markers left by a cancelled run must not be counted twice.
  ClearEngineResults(doc);
  doc.GetInfoList().RemoveAll();

  int result = kResultFailed;
  {
    const StoreRun reading(doc.GetRawECGData());
    // The ST step measures a few samples around each beat. The store keeps them from the minutes
    // the engine decodes, so the step need not decode the recording a second time; keeping a day
    // of decoded samples instead would cost tens of megabytes.
    if (TRawECGData* store = doc.GetRawECGData();
        store != nullptr && mode != 1 && services_.st_analysis && AnySTTrendOn(doc))
      store->KeepBeatSamplesFor(
          TSTAnalyzer::SamplePlan(doc, kSTOffsetSeconds, kSTOffsetSeconds, doc.GetSTPointOffset()));
    result = RunEngine(doc, mode);
    if (result == kResultFinished) TakeOverAnalysis(doc, mode, update_views, first_analysis);
  }
  if (result == kResultFinished && mode != 1) SayShapeNotLearned();
  if (result != kResultFinished) SetAnalysisAborted(1);

  ClearEngineResults(doc);
  doc.GetInfoList().RemoveAll();
  doc.GetInfoList().FreeExtra();
  doc.GetHost().StatusChanged();
  return result;
}

void AnalysisRun::TakeOverAnalysis(CZK470Doc& doc, int mode, int update_views, bool first_analysis) {
  AnalysisDialogs& dialogs = *services_.dialogs;
  if (!doc.GetInfoList().Positions(1).empty() && doc.GetEngineQRSList().GetSize() > 0)
    RemoveMarkerArtefacts(doc);
  TakeOverEngineBeats(doc);
  // Relabels still waiting name beats of the list just replaced: carried out later, they would
  // move beats of this analysis out of the classes it gave them.
  doc.GetPendingRelabels().clear();
  doc.GetEventList().RemoveAll();

  doc.SetAnalysisRunning(1);
  BuildEventsFromInfoList(doc, true);
  if (services_.pacemaker_analysis)
    dialogs.RunWaitDialog(kRecalcProgressDialog, [&] { services_.pacemaker_analysis(doc); });
  doc.SetAnalysisRunning(0);
  doc.GetRecordingData().pm_current.fill(0);
  doc.BuildPMTemplateClassList();

  dialogs.RunWaitDialog(kRhythmDetectionDialog, [&] { RunRhythmDetection(doc, 1); });
  MarkArtefactClassBeats(doc);
  doc.SetDerivedDataValid(1);
  doc.SetAnalysisRunning(0);

  CopyWorkingTemplateClasses(doc, mode);
  if (mode != 1) dialogs.RunWaitDialog(kSVTemplateRebuildDialog, [&] { RebuildSVESTemplateClasses(doc); });
  AssignSpecialTemplateClasses(doc);
  ReduceTemplateClasses(doc, doc.GetSettings().Int(SettingKey::kTemplatesVESTemplates));
  CollectUnassignedVESBeats(doc);
  doc.BuildTemplateClassList();

  if (services_.st_analysis && AnySTTrendOn(doc)) {
    doc.GetSTResultData() = doc.GetRecordingData();
    int full = 1;
    PrepareSTAnalysis(doc, &full);
    doc.SetAnalysisRunning(1);
    if (services_.st_analysis(doc, 1) != kResultCancelled) {
      TakeOverSTResults(doc);
    } else {
      SetAnalysisAborted(1);
    }
    doc.SetAnalysisRunning(0);
  }
  // Nothing after the ST step reads the samples: the file is let go before the save.
  if (TRawECGData* store = doc.GetRawECGData(); store != nullptr) store->EndRun();

  ChooseExampleStrips(doc);
  if (update_views != 0) {
    WaitCursor wait;
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
  }
  StoreAnalysisInfo(doc, mode, mode == 1 ? LibraryVersionText() : std::string());
  if (first_analysis && IsAnalysisAborted() == 0) doc.DoFileSave();
}

void AnalysisRun::RecomputeEvents(CZK470Doc& doc, int with_sv) {
  AnalysisDialogs& dialogs = *services_.dialogs;
  const int mode = GetAnalysisMode(doc);
  doc.DiscardEdits();
  doc.SetAnalysisRunning(1);
  BuildEventsFromInfoList(doc, false);
  if (mode != 1) {
    // The SVES beats go back to the normal classes of the same index; the rebuild below sorts
    // them out again after the supraventricular analysis.
    TRecordingData& r = doc.GetRecordingData();
    for (size_t k = 0; k < TRecordingData::kTemplateClasses; ++k)
      MoveSVESEntries(r.sves_classes[k], r.normal_classes[k], doc.GetQRSList());
  }
  dialogs.RunWaitDialog(kRhythmDetectionDialog, [&] { RunRhythmDetection(doc, with_sv); });
  doc.SetAnalysisRunning(0);
  WaitCursor wait;
  dialogs.RunWaitDialog(kSVTemplateRebuildDialog, [&] { RebuildSVESTemplateClasses(doc); });
  ChooseExampleStrips(doc);
  StoreAnalysisInfo(doc, mode, mode == 1 ? LibraryVersionText() : std::string());
  doc.SetDerivedDataValid(1);
  doc.SetModifiedFlag(true);
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
}

void AnalysisRun::OnRepeatSTAnalysis(CZK470Doc& doc) { RepeatSTAnalysis(doc, false); }

void AnalysisRun::RunSTAnalysisAfterEdit(CZK470Doc& doc) { RepeatSTAnalysis(doc, true); }

void AnalysisRun::RepeatSTAnalysis(CZK470Doc& doc, bool whole_recording) {
  if (!services_.st_analysis) return;
  doc.GetSTResultData() = doc.GetRecordingData();
  int full = 1;
  PrepareSTAnalysis(doc, &full);
  doc.DiscardEdits();
  doc.SetAnalysisRunning(1);
  {
    const StoreRun reading(doc.GetRawECGData());
    if (services_.st_analysis(doc, whole_recording ? 1 : full) != kResultCancelled) TakeOverSTResults(doc);
  }
  doc.SetAnalysisRunning(0);
  WaitCursor wait;
  StoreAnalysisInfo(doc, GetAnalysisMode(doc),
                    GetAnalysisMode(doc) == 1 ? LibraryVersionText() : std::string());
  doc.SetModifiedFlag(true);
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
}

void AnalysisRun::OnRunPacemakerAnalysis(CZK470Doc& doc) {
  doc.SetAnalysisRunning(1);
  if (services_.pacemaker_analysis)
    services_.dialogs->RunWaitDialog(kRecalcProgressDialog, [&] { services_.pacemaker_analysis(doc); });
  doc.SetAnalysisRunning(0);
  doc.GetRecordingData().pm_current.fill(0);
  doc.BuildPMTemplateClassList();
}

void AnalysisRun::SayPacemakerWithoutDetection(const CZK470Doc& doc) {
  // The recorder's detection flag decides: a patient with a pacemaker recorded without it gets no
  // paced beats from any analysis, which the user would otherwise take for a fault of this one.
  if (!doc.HasUserInterface() || doc.GetHost().IsBatchRunning() ||
      doc.GetHost().IsAutomationCommandComplete())
    return;
  if (doc.GetPatientData().pacemaker == 0 || doc.GetRecordingData().pacemaker_recording != 0) return;
  win::CurrentPrompt().MessageBox(platform::LoadString(dialogs::ids::kPacemakerWithoutDetection),
                                  win::Windows().AppTitle(), win::kMbOk | win::kMbIconInformation);
}

void AnalysisRun::SayShapeNotLearned() {
  // A recording whose beats all stand unclassified, or were classified by a guess, must not pass
  // for analysed: in a batch the text joins the recording's result lines.
  const BeatEngine::ShapeLearning learning = Engine().NormalShapeLearning();
  if (learning == BeatEngine::ShapeLearning::kLearned) return;
  const int id =
      learning == BeatEngine::ShapeLearning::kNone ? texts::kNoShapeLearned : texts::kShapeFromFewBeats;
  win::CurrentPrompt().MessageBox(AnalysisText(id), "ZK-470", win::kMbOk | win::kMbIconExclamation);
}

bool AnalysisRun::OnCommand(CZK470Doc& doc, int id) {
  switch (id) {
    case cmd::kAnalyzeRecording:
      if (Run(doc, 1) == kResultFinished) SayPacemakerWithoutDetection(doc);
      return true;
    case cmd::kRecomputeEvents:
      RecomputeEvents(doc, 1);
      return true;
    case cmd::kRepeatSTAnalysis:
      OnRepeatSTAnalysis(doc);
      return true;
    case cmd::kPacemakerAnalysis:
      OnRunPacemakerAnalysis(doc);
      return true;
    default:
      return false;
  }
}

std::optional<bool> AnalysisRun::IsCommandEnabled(const CZK470Doc& doc, int id) const {
  const bool has_recording = !IsDisplayModeWithoutRecording(doc.GetDisplayMode());
  switch (id) {
    case cmd::kAnalyzeRecording:
      return has_recording;
    case cmd::kRecomputeEvents:
    case cmd::kRepeatSTAnalysis:
      // Only a recording analysed before has events to recompute.
      return has_recording && doc.GetRecordingData().bradycardia_threshold != -1;
    case cmd::kPacemakerAnalysis:
      // The pacemaker analysis works on the beats of an earlier analysis, and only a recorder
      // that records the spikes gives it something to find.
      return has_recording && doc.GetRecordingData().bradycardia_threshold != -1 &&
             doc.GetRecordingData().pacemaker_recording != 0;
    default:
      return std::nullopt;
  }
}

void AnalysisRun::UpdateAfterEdits(CZK470Doc& doc) {
  if (doc.GetDerivedDataValid() == 0) RecomputeEvents(doc, 0);
  CommitPendingRelabels(doc);
}

}  // namespace analysis
