/*
 * Runs whole analyses on synthetic recordings and checks what they leave in the document, in the
 * saved file and in the dialogs. A test scripts a rhythm, opens it as a document and calls Run;
 * where it sets progress_script, that function stands in for the progress window and steers the
 * run from inside. Runs that must not finish are bracketed by a Snapshot taken before and
 * ExpectUnchanged after. LibraryRunTest swaps run_ for one that takes its beats from a scripted
 * library. Rhythms are counted in samples at 125 per second, so 7500 samples are a minute and 100
 * samples between beats are 800 ms.
 */
#include "analysis/analysis_run.h"

#include <array>
#include <future>
#include <string>
#include <vector>

#include "analysis/analysis_progress.h"
#include "analysis/analysis_texts.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/editing/beat_editor.h"
#include "analysis/vra_api.h"
#include "analysis/vra_interface.h"
#include "document/profile_keys.h"
#include "document/raw_ecg_data.h"
#include "document/record_format.h"
#include "document/view_hints.h"
#include "fake_vra_library.h"
#include "platform/ids.h"
#include "run_test_support.h"
#include "support/ecg_synthesizer.h"

namespace {

using analysis::kResultCancelled;
using analysis::kResultFailed;
using analysis::kResultFinished;
using analysis_test::AnalysisRunFixture;
using analysis_test::FakeVraScript;
using analysis_test::RhythmScript;

// Six minutes at 75 bpm with a premature ventricular beat (coupling 480 ms, compensatory pause)
// every 40 beats after the first minute, every third of them a couplet.
RhythmScript SixMinutesWithVes() {
  RhythmScript s;
  s.NormalUntil(7500, 100);
  // The bound is tested before a pass, not inside it. A pass adds 38 x 100 + 60 + 140 = 4000
  // samples, or 4060 with a couplet, so the last pass may run beyond it.
  for (int k = 0; s.Position(s.Count() - 1) < 6 * 7500 - 400; ++k) {
    s.Normal(38, 100);
    // 60 samples are 480 ms. With the 140 that follow, a single premature beat and its pause take
    // 200 samples, as long as two normal intervals, so the beats after it keep the old rhythm.
    s.Beat(60, true);
    if (k % 3 == 2) s.Beat(60, true);
    s.Beat(140);
  }
  return s;
}

// What a run must leave alone when it does not finish.
struct Snapshot {
  // Beats, events and record are held by value, so a later run that rewrites the document cannot
  // alter what it is compared with.
  explicit Snapshot(CZK470Doc& doc)
      : beats(doc.GetQRSList().Elements().begin(), doc.GetQRSList().Elements().end()),
        events(doc.GetEventList().Elements().begin(), doc.GetEventList().Elements().end()),
        record(doc.GetRecordingData()),
        modified(doc.IsModified()) {}
  std::vector<TQRSComplex> beats;
  std::vector<TEvent> events;
  TRecordingData record;
  bool modified;
};

void ExpectUnchanged(CZK470Doc& doc, const Snapshot& before) {
  const auto beats = doc.GetQRSList().Elements();
  // The form of std::equal with both end iterators also fails on different lengths, so a beat
  // added or lost at the end is noticed.
  EXPECT_TRUE(std::equal(beats.begin(), beats.end(), before.beats.begin(), before.beats.end()));
  const auto events = doc.GetEventList().Elements();
  EXPECT_TRUE(std::equal(events.begin(), events.end(), before.events.begin(), before.events.end()));
  EXPECT_TRUE(doc.GetRecordingData() == before.record);
  EXPECT_EQ(doc.IsModified(), before.modified);
}

void ExpectEngineListsEmpty(CZK470Doc& doc) {
  EXPECT_EQ(doc.GetEngineQRSList().GetSize(), 0);
  // ASSERT_EQ leaves only this helper, not the calling test. A list that still holds something
  // therefore skips the check below, and the test goes on after reporting it.
  for (int family = 0; family < CZK470Doc::kEngineFamilies; ++family)
    for (const TTemplateList& list : doc.GetEngineTemplates(family)) ASSERT_EQ(list.GetSize(), 0);
  EXPECT_EQ(doc.GetSpecialNormalClass(), -1);
}

class AnalysisRunTest : public AnalysisRunFixture {};

TEST_F(AnalysisRunTest, FirstAnalysisIsSavedASecondIsNot) {
  const std::string path = Open(SixMinutesWithVes(), 6);
  // A threshold of -1 is how a recording without an analysis looks here. The run replaces it,
  // which is why the second Run further down meets a document that has already been analysed.
  ASSERT_EQ(Doc().GetRecordingData().pause_threshold, -1);

  const int status_changes = host_.status_changes;
  EXPECT_EQ(run_->Run(Doc(), 1), kResultFinished);
  // 154 is the progress dialog template of a run with the built-in engine; a run with the library
  // shows 30750 instead.
  EXPECT_EQ(dialogs_.progress_templates, (std::vector<int>{154}));
  EXPECT_EQ(dialogs_.wait_dialogs,
            (std::vector<std::string>{"TRhythmDetectionDlg", "TSVTemplateRebuildDlg"}));
  EXPECT_EQ(host_.saves, 1);
  EXPECT_FALSE(Doc().IsModified());
  const TRecordingData& record = Doc().GetRecordingData();
  EXPECT_NE(record.pause_threshold, -1);
  EXPECT_EQ(record.analysing_program, "ZK-470 2.04");
  EXPECT_EQ(record.analysis_engine, "Olvek 1.78");
  // The exact comparison works only while clock_ gives the same time during the run and here.
  EXPECT_EQ(record.analysis_time, document::ToOleDateTime(clock_.Now()));
  EXPECT_GT(Doc().GetQRSList().GetCounter(kClassNormal), 400);
  EXPECT_GT(Doc().GetQRSList().GetCounter(kClassVES), 5);
  ExpectEngineListsEmpty(Doc());
  EXPECT_EQ(host_.status_changes, status_changes + 1);
  EXPECT_NE(std::find(hints_.hints.begin(), hints_.hints.end(), hint::kDocumentChanged), hints_.hints.end());
  EXPECT_EQ(run_->IsAnalysisAborted(), 0);

  // What was saved is the analysis.
  {
    // The archive is read in sequence, so patient data and recording data must be loaded before
    // the beats, in this order. The patient is not checked itself; loading it moves the reader on
    // to the next part.
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
    platform::ArchiveReader ar(bytes, path);
    TPatientData patient(clock_);
    patient.Load(ar);
    TRecordingData saved(clock_);
    saved.Load(ar);
    TQRSList saved_beats;
    saved_beats.Load(ar);
    EXPECT_EQ(saved.analysis_engine, "Olvek 1.78");
    EXPECT_TRUE(saved_beats == Doc().GetQRSList());
  }

  // A second analysis of the same recording is not saved by itself.
  EXPECT_EQ(run_->Run(Doc(), 1), kResultFinished);
  // The count stays at 1 from the first run, and the document is left modified, so keeping the
  // second result is up to the user.
  EXPECT_EQ(host_.saves, 1);
  EXPECT_TRUE(Doc().IsModified());
}

TEST_F(AnalysisRunTest, CancelAtMinuteThreeLeavesThePreviousAnalysisUntouched) {
  Open(SixMinutesWithVes(), 6);
  ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
  // Without events from the first run, the later comparison of event lists would hold for two
  // empty lists and prove little.
  ASSERT_GT(Doc().GetEventList().GetSize(), 0);
  const Snapshot before(Doc());
  const int saves = host_.saves;

  // The engine stops at this minute until it is cancelled, so the script always meets a run that
  // is under way and the test does not depend on timing.
  gate_minute_ = 3;
  dialogs_.progress_script = [this](analysis::AnalysisProgress& progress) {
    progress.Start([] {});
    // The display may be read only after the engine has reached the gate; before that the minute
    // shown could still be 0, 1 or 2.
    gate_->WaitReached();
    const analysis::AnalysisProgress::Display shown = progress.OnTimer();
    EXPECT_EQ(shown.minute, 3);
    EXPECT_TRUE(shown.cancel_enabled);
    // Cancel returns only once the engine has stopped.
    EXPECT_TRUE(progress.OnCancel());
    EXPECT_FALSE(engine_.IsRunning());
    return progress.GetResult();
  };
  EXPECT_EQ(run_->Run(Doc(), 1), kResultCancelled);
  ExpectUnchanged(Doc(), before);
  ExpectEngineListsEmpty(Doc());
  EXPECT_EQ(host_.saves, saves);
  EXPECT_EQ(run_->IsAnalysisAborted(), 1);
  EXPECT_TRUE(Doc().GetInfoList().Positions(1).empty());
}

TEST_F(AnalysisRunTest, ClosingTheProgressWindowIsCancelNotSuccess) {
  Open(SixMinutesWithVes(), 6);
  const Snapshot before(Doc());
  gate_minute_ = 0;
  dialogs_.progress_script = [this](analysis::AnalysisProgress& progress) {
    progress.Start([] {});
    gate_->WaitReached();
    // The close request of the window comes through the same door as Cancel.
    EXPECT_TRUE(progress.OnCancel());
    // The first call has already cancelled the run, so a repeated request reports false and the
    // result stays cancelled.
    EXPECT_FALSE(progress.OnCancel());
    return progress.GetResult();
  };
  EXPECT_EQ(run_->Run(Doc(), 1), kResultCancelled);
  ExpectUnchanged(Doc(), before);
  // This was the first analysis of the recording, so the record must still look unanalysed, or a
  // later run would not count as the first one.
  EXPECT_EQ(Doc().GetRecordingData().pause_threshold, -1);
  EXPECT_EQ(host_.saves, 0);
}

// The ST step of a run measures the samples of the recording as a repeated ST analysis does, and
// the store lets go of the file when the run ends.
TEST_F(AnalysisRunTest, TheSTStepOfARunMeasuresWhatARepeatedOneMeasuresAndTheRunLetsGo) {
  Open(SixMinutesWithVes(), 6);
  Doc().GetSettings().SetInt(SettingKey::kSTTrendOn0, 1);
  Doc().GetSettings().SetInt(SettingKey::kSTTrendOn1, 1);
  TRawECGData& store = *Doc().GetRawECGData();
  bool open_during_st = false;
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs_;
  services.library_version_text = [] { return std::string("-"); };
  // The step is wrapped rather than replaced: the wrapper notes whether the store is open at that
  // moment, then does the real ST analysis.
  services.st_analysis = [&](CZK470Doc& doc, int mode) {
    open_during_st = store.IsRunOpen();
    return analysis::RunSTAnalysisDialog(dialogs_, doc, mode);
  };
  analysis::AnalysisRun run(std::move(services));
  ASSERT_EQ(run.Run(Doc(), 1), kResultFinished);
  EXPECT_TRUE(open_during_st);
  EXPECT_FALSE(store.IsRunOpen());
  const TRecordingData& record = Doc().GetRecordingData();
  const auto series = [&] {
    std::vector<double> values;
    // Both channels give a series of levels and one of slopes. The record is captured by
    // reference, so a second call reads whatever the document holds by then.
    for (size_t s = 0; s < 2; ++s) {
      for (const TSTWindow& w : record.st_levels[s].Elements()) values.push_back(w.GetValue());
      for (const TSTWindow& w : record.st_slopes[s].Elements()) values.push_back(w.GetValue());
    }
    return values;
  };
  const std::vector<double> in_run = series();
  // Two channels with levels and slopes make 4 series; 6 minutes with 4 windows a minute make 24
  // values in each, 96 in all.
  ASSERT_EQ(in_run.size(), 4U * 6 * 4);
  // Guards the equality below: two analyses that measured nothing would also agree.
  EXPECT_TRUE(std::any_of(in_run.begin(), in_run.end(), [](double v) { return v != 0.0; }));

  // Only the services the ST step needs are filled in, since this object never performs a full
  // run.
  analysis::AnalysisRun repeated(
      analysis::AnalysisRun::Services{.dialogs = &dialogs_, .st_analysis = [this](CZK470Doc& doc, int mode) {
                                        return analysis::RunSTAnalysisDialog(dialogs_, doc, mode);
                                      }});
  repeated.RunSTAnalysisAfterEdit(Doc());
  EXPECT_EQ(series(), in_run);
  EXPECT_FALSE(store.IsRunOpen());
}

// The ST step of a run takes the samples around the beats from the minutes the engine decoded: it
// decodes no minute of its own, and its series, episodes and episode events are exactly those of
// an ST analysis that decodes the recording again, on a recording with planted ST depressions.
TEST_F(AnalysisRunTest, TheSTStepOfARunReadsNoMinuteAgainAndMeasuresWhatDecodingAgainMeasures) {
  constexpr int32_t kMin = 60000;
  struct Case {
    const char* name;
    int channels;
    std::array<int32_t, 2> st_channels;
    int st_point;  // index of the ST point setting
  };
  const Case cases[] = {{"channels 0 and 1, ST point 64 ms", 2, {0, 1}, 5},
                        {"channels 2 and 1 of three, ST point 104 ms", 3, {2, 1}, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document::Context().g_STChannels.Assign(c.st_channels);
    testsupport::SynthOptions options;
    options.seed = 68;
    options.duration_s = 40 * 60;
    options.channels = c.channels;
    options.heart_rate_bpm = 80;
    options.ves_fraction = 0.03;
    // Times are in milliseconds, and the last value has one bit for each channel: 0x1 is channel
    // 0, 0x6 channels 1 and 2, 0x7 all three. Channels 0 and 1 thus get episodes one and three,
    // and two and three; channels 2 and 1 both get two and three. Either case plants two on each
    // analysed channel.
    options.st_episodes = {{10 * kMin, 16 * kMin, -300, 0x1},
                           {22 * kMin, 27 * kMin, -300, 0x6},
                           {32 * kMin, 36 * kMin, -350, 0x7}};
    // The ST point is part of the name, giving st5 and st9, so the second case does not write over
    // the files of the first.
    const std::string base = temp_.File(std::string("st") + std::to_string(c.st_point));
    testsupport::WriteSyntheticRecording(base, options);
    ASSERT_TRUE(Doc().OnOpenDocument(analysis_test::WriteUnanalysedQrs(base, clock_)));
    for (const SettingKey key : {SettingKey::kSTTrendOn0, SettingKey::kSTTrendOn1, SettingKey::kSTTrendOn2})
      Doc().GetSettings().SetInt(key, 1);
    Doc().GetSettings().SetInt(SettingKey::kSTPoint, c.st_point);

    TRawECGData& store = *Doc().GetRawECGData();
    int st_steps = 0;
    bool decoded_in_st = false;
    const auto st_analysis = [&](CZK470Doc& doc, int mode) {
      ++st_steps;
      // A minute outside the recording in the store's cache, which any minute read replaces.
      store.LoadMinute(-1, false);
      const int result = analysis::RunSTAnalysisDialog(dialogs_, doc, mode);
      // Once true it stays true, so it has to be checked as false before the repeated analysis,
      // and its later true can only come from that second call.
      decoded_in_st = decoded_in_st || store.GetCachedMinute() != -1;
      return result;
    };
    analysis::AnalysisRun::Services services;
    services.dialogs = &dialogs_;
    services.engine = &engine_;
    services.st_analysis = st_analysis;
    analysis::AnalysisRun run(std::move(services));
    ASSERT_EQ(run.Run(Doc(), 1), kResultFinished);
    ASSERT_EQ(st_steps, 1);
    EXPECT_FALSE(decoded_in_st);

    struct STResults {
      std::array<TSTValues, 2> levels, slopes;
      std::array<TSTDetails, 2> episodes;
      std::array<int32_t, 2> deepest{};
      std::vector<TEvent> events;
      // The defaulted operator compares the members one after another, so a field added here is
      // included in the comparison without further work.
      bool operator==(const STResults&) const = default;
    };
    const auto results = [&] {
      const TRecordingData& r = Doc().GetRecordingData();
      STResults out;
      for (size_t s = 0; s < 2; ++s) {
        out.levels[s] = r.st_levels[s];
        out.slopes[s] = r.st_slopes[s];
        out.episodes[s] = r.st_episodes[s];
        out.deepest[s] = r.deepest_st_position[s];
      }
      // The range test relies on the three ST episode classes having consecutive numbers. Other
      // events are left out, as the ST step is what is compared.
      for (const TEvent& e : Doc().GetEventList().Elements())
        if (e.GetClass() >= kClassSTEpisode1 && e.GetClass() <= kClassSTEpisode3) out.events.push_back(e);
      return out;
    };
    const STResults in_run = results();
    // The planted depressions are there to be measured: two episodes on each analysed channel.
    EXPECT_EQ(in_run.episodes[0].GetSize(), 2);
    EXPECT_EQ(in_run.episodes[1].GetSize(), 2);
    EXPECT_EQ(in_run.events.size(), 4U);

    run.RunSTAnalysisAfterEdit(Doc());
    EXPECT_EQ(st_steps, 2);
    EXPECT_TRUE(decoded_in_st);  // the repeated analysis has nothing kept and decodes again
    EXPECT_TRUE(results() == in_run);
  }
}

class LibraryRunTest : public AnalysisRunTest {
 protected:
  // The base fixture must be set up first, because it provides the document whose setting is
  // changed here and a run_ that this function replaces.
  void SetUp() override {
    AnalysisRunTest::SetUp();
    ASSERT_TRUE(script_.Ready());
    Doc().GetSettings().SetInt(SettingKey::kUserAnalyzeModus, 1);
    analysis::AnalysisRun::Services services;
    services.dialogs = &dialogs_;
    services.library = &library_;
    services.library_version_text = [] { return std::string("1.23.4."); };
    run_ = std::make_unique<analysis::AnalysisRun>(std::move(services));
  }
  // Every 800 ms a normal beat, the beats named VES or SVES by index.
  void ScriptBeats(int minutes, std::vector<int> ves, std::vector<int> sves) {
    // The loop ends at the first beat outside the recording. For 4 minutes the last index is 299,
    // at 480 + 299 x 800 = 239680 ms, which gives 300 beats.
    for (int i = 0;; ++i) {
      const int32_t ms = 480 + i * 800;
      if (ms >= minutes * 60000) break;
      uint16_t type = 0;
      if (std::find(ves.begin(), ves.end(), i) != ves.end()) type = 2;
      // Tested after the VES list, so an index named in both lists becomes an SVES, type 3.
      if (std::find(sves.begin(), sves.end(), i) != sves.end()) type = 3;
      // The minute is derived from the time since the start: beat 75 lies at 60480 ms and goes to
      // minute 1, while its time is still counted from the start of the recording.
      script_.AddBeat(ms / 60000, ms, type, 0);
    }
  }

  FakeVraScript script_;
  CVRAInterface library_{FAKE_VRA_PATH};
};

TEST_F(LibraryRunTest, LibraryBeatsBecomeTheAnalysis) {
  Open(SixMinutesWithVes(), 4);
  // These classes are independent of the premature beats in the recorded signal. Indices 100 and
  // 101 are neighbours, so they must also come out as a couplet starting at beat 100.
  ScriptBeats(4, {100, 101}, {150});
  EXPECT_EQ(run_->Run(Doc(), 1), kResultFinished);
  EXPECT_EQ(dialogs_.progress_templates, (std::vector<int>{30750}));
  // No supraventricular template rebuild with the library: it files its SVES beats itself.
  EXPECT_EQ(dialogs_.wait_dialogs, (std::vector<std::string>{"TRhythmDetectionDlg"}));
  // Four minutes of scripted beats, one every 800 ms, are 300; a different number would mean that
  // beats were dropped at a minute border or taken from elsewhere.
  EXPECT_EQ(Doc().GetQRSList().GetSize(), 300);
  EXPECT_EQ(Doc().GetQRSList().GetCounter(kClassVES), 2);
  EXPECT_EQ(Doc().GetRecordingData().analysis_engine, "VRA 1.23.4.");
  const int32_t v = Doc().GetQRSList().ElementAt(100)->GetPosition();
  bool couplet = false;
  for (const TEvent& e : Doc().GetEventList().Elements())
    couplet = couplet || (e.GetClass() == kClassVCouplet && e.GetPosition() == v);
  EXPECT_TRUE(couplet);
  EXPECT_NE(script_.LeadSum(1), 0);
  EXPECT_NE(script_.LeadSum(2), 0);
  ExpectEngineListsEmpty(Doc());
  EXPECT_EQ(host_.saves, 1);
}

TEST_F(LibraryRunTest, CancelledLibraryRunChangesNothing) {
  Open(SixMinutesWithVes(), 4);
  ScriptBeats(4, {}, {});
  const Snapshot before(Doc());
  dialogs_.progress_script = [this](analysis::AnalysisProgress& progress) {
    std::promise<void> ended;
    // Holds the library inside minute 2. The hook is a plain function with a context pointer, so
    // the state it needs travels in this struct. The first promise tells the script that the
    // minute was reached, the second lets the library go on.
    struct Gate {
      std::promise<void> reached;
      std::promise<void> release;
      // Initialised from release, so it must stay declared after it; members are initialised in
      // the order of declaration.
      std::shared_future<void> released = release.get_future().share();
      static void Hook(int minute, void* context) {
        auto* gate = static_cast<Gate*>(context);
        // Other minutes pass straight through. Setting the promise a second time would throw, so
        // it must happen for a single minute.
        if (minute != 2) return;
        gate->reached.set_value();
        gate->released.wait();
      }
    } gate;
    script_.SetAnalyseHook(&Gate::Hook, &gate);
    progress.Start([&ended] { ended.set_value(); });
    gate.reached.get_future().wait();
    // False means that the run has not stopped yet: the library is still held in the hook. The
    // script therefore has to release it and wait for the end callback before asking for the
    // result.
    EXPECT_FALSE(progress.OnCancel());
    gate.release.set_value();
    ended.get_future().wait();
    const int result = progress.OnEndMessage();
    // The hook points to the local gate, so it is removed before the gate goes out of scope.
    script_.SetAnalyseHook(nullptr, nullptr);
    return result;
  };
  EXPECT_EQ(run_->Run(Doc(), 1), kResultCancelled);
  ExpectUnchanged(Doc(), before);
  ExpectEngineListsEmpty(Doc());
  // Minutes 0, 1 and 2 were handed over. The call in progress is completed, but no fourth follows,
  // and the interface is still closed exactly once.
  EXPECT_EQ(script_.CallCount("Analyse"), 3);
  EXPECT_EQ(script_.CallCount("CloseInterface"), 1);
}

TEST_F(LibraryRunTest, MissingLibraryIsToldAndChangesNothing) {
  Open(SixMinutesWithVes(), 2);
  const Snapshot before(Doc());
  // The name is changed after the fixture has built run_, which works because run_ holds a pointer
  // to library_ and not a copy.
  library_.SetLibraryName("libZK470NoSuchAnalysisLibrary.so");
  EXPECT_EQ(run_->Run(Doc(), 1), kResultFailed);
  ExpectUnchanged(Doc(), before);
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].caption, "Error");
  EXPECT_NE(prompt_.Log()[0].text.find("Can't find libZK470NoSuchAnalysisLibrary.so"), std::string::npos);
  EXPECT_EQ(run_->IsAnalysisAborted(), 1);
}

TEST_F(AnalysisRunTest, PlantedEctopyIsFoundWithKindAndPlace) {
  RhythmScript s;
  s.NormalUntil(2 * 7500 + 5000, 100);
  // Count() before a beat is added is the index that beat will get, so these variables name the
  // first beat of each planted pattern.
  const int couplet = s.Count();
  s.Beat(60, true);
  s.Beat(60, true);
  s.Beat(160);
  s.Normal(40, 100);
  const int run = s.Count();
  // Five premature beats 60 samples apart, 125 a minute, have indices run to run + 4. They must be
  // reported as one ventricular tachycardia and not also as a couplet or triplet.
  for (int i = 0; i < 5; ++i) s.Beat(60, true);
  s.Beat(160);
  s.Normal(40, 100);
  // Four pairs of a premature and a normal beat take eight indices, so the event is expected to
  // end on the normal beat bigeminy + 7.
  const int bigeminy = s.Count();
  for (int i = 0; i < 4; ++i) {
    s.Beat(60, true);
    s.Beat(140);
  }
  s.Normal(40, 100);
  // One less than Count(), because a pause is reported from the beat before the gap to the beat
  // after it; the gap itself has no beat.
  const int pause = s.Count() - 1;
  s.Beat(375);  // three seconds
  s.Normal(40, 100);
  const int tachycardia = s.Count();
  // Twenty beats shorten the interval from 100 to 50 samples, 75 to 150 bpm, eighty hold it and
  // twenty lengthen it again. The plateau thus starts about index 20 and ends about 100, counted
  // from tachycardia, and the second ramp ends at 120.
  s.Ramp(20, 100, 50);
  s.Normal(80, 50);
  s.Ramp(20, 50, 100);
  s.NormalUntil(10 * 7500 - 200, 100);
  Open(s, 10);

  ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
  struct Want {
    const char* name;
    int kind;
    int32_t start;
    int32_t end;
  };
  const Want wants[] = {
      {"couplet", kClassVCouplet, s.Position(couplet), s.Position(couplet + 1)},
      {"run of five", kClassVTachycardia, s.Position(run), s.Position(run + 4)},
      {"bigeminy", kClassVBigeminy, s.Position(bigeminy), s.Position(bigeminy + 7)},
      {"pause", kClassPause, s.Position(pause), s.Position(pause + 1)},
  };
  // Beat positions may differ from the planted R peaks by a few samples.
  constexpr int32_t kTolerance = 6;
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    std::vector<TEvent> found;
    for (const TEvent& e : Doc().GetEventList().Elements())
      if (e.GetClass() == w.kind) found.push_back(e);
    // Exactly one event of each kind: a second one would mean that another pattern was mistaken
    // for it or that the episode was split.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].GetPosition(), w.start, kTolerance);
    EXPECT_NEAR(found[0].GetEnd(), w.end, kTolerance);
  }
  std::vector<TEvent> tachy;
  for (const TEvent& e : Doc().GetEventList().Elements())
    if (e.GetClass() == kClassTachycardia) tachy.push_back(e);
  ASSERT_EQ(tachy.size(), 1u);
  // The episode covers the 150 bpm plateau and lies within the ramps around it.
  EXPECT_GE(tachy[0].GetPosition(), s.Position(tachycardia));
  EXPECT_LE(tachy[0].GetPosition(), s.Position(tachycardia + 20));
  EXPECT_GE(tachy[0].GetEnd(), s.Position(tachycardia + 100));
  EXPECT_LE(tachy[0].GetEnd(), s.Position(tachycardia + 120));
  // Close relatives of the planted patterns. The single long intervals after ectopy and the pause
  // must not pass for bradycardia, nor the run of five for a triplet.
  for (int kind : {kClassVTriplet, kClassVTrigeminy, kClassBradycardia, kClassRonT, kClassSVCouplet,
                   kClassSVTachycardia})
    EXPECT_EQ(Doc().GetEventList().GetCounter(kind), 0) << "kind " << kind;
  // Two from the couplet, five from the run and four from the bigeminy, 11 in all. The pause and
  // the fast normal beats must add none.
  EXPECT_EQ(Doc().GetQRSList().GetCounter(kClassVES), 2 + 5 + 4);
}

TEST_F(AnalysisRunTest, RecomputeEventsAfterAnEdit) {
  Open(SixMinutesWithVes(), 6);
  ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
  TQRSList& beats = Doc().GetQRSList();
  // Two VES in a row by hand: the recomputation finds the couplet.
  int v = -1;
  // Stops at the first VES. The script makes its first premature beat a single one, so the beat
  // after it is normal and turning that into a VES gives a couplet, not a triplet.
  for (int i = 0; i < beats.GetSize() && v < 0; ++i)
    if (beats.ElementAt(i)->GetClass() == kClassVES) v = i;
  ASSERT_GT(v, 0);
  beats.SetClass(v + 1, kClassVES);
  // The class was changed directly in the list, so the derived data is marked stale by hand;
  // UpdateAfterEdits acts on this mark.
  Doc().SetDerivedDataValid(0);
  hints_.hints.clear();
  run_->UpdateAfterEdits(Doc());
  EXPECT_EQ(Doc().GetDerivedDataValid(), 1);
  bool couplet = false;
  for (const TEvent& e : Doc().GetEventList().Elements())
    couplet =
        couplet || (e.GetClass() == kClassVCouplet && e.GetPosition() == beats.ElementAt(v)->GetPosition());
  EXPECT_TRUE(couplet);
  // One hint in total: the views are told once for the whole recomputation.
  EXPECT_EQ(hints_.hints, (std::vector<int>{hint::kDocumentChanged}));
  EXPECT_EQ(run_->IsCommandEnabled(Doc(), cmd::kRecomputeEvents), std::optional<bool>(true));
  hints_.hints.clear();
  run_->UpdateAfterEdits(Doc());
  EXPECT_TRUE(hints_.hints.empty()) << "nothing stale, nothing recomputed";
}

// A relabel the user left pending names a beat by its index; a new analysis replaces the beats,
// and bringing the analysis up to date afterwards must leave the classes the analysis gave.
TEST_F(AnalysisRunTest, ANewAnalysisDropsTheRelabelsPendingOnTheBeatsItReplaced) {
  Open(SixMinutesWithVes(), 6);
  ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
  const TQRSList& beats = Doc().GetQRSList();
  int v = -1;
  for (int i = 0; i < beats.GetSize() && v < 0; ++i)
    if (beats.ElementAt(i)->GetClass() == kClassVES) v = i;
  ASSERT_GT(v, 0);
  // The relabel is only queued here. It refers to index v, which after a new analysis could belong
  // to another beat.
  ASSERT_EQ(TBeatEditor(Doc(), 0).RelabelBeat(v, kClassNormal, 0, nullptr, 0), 0);
  ASSERT_EQ(Doc().GetPendingRelabels().size(), 1u);

  ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  const Snapshot analysed(Doc());
  // Shows that the new analysis gave this beat its own class again. Had the queued relabel
  // survived, the update below would turn it into a normal beat.
  ASSERT_EQ(beats.ElementAt(v)->GetClass(), kClassVES);
  run_->UpdateAfterEdits(Doc());
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  const auto now = Doc().GetQRSList().Elements();
  EXPECT_TRUE(std::equal(now.begin(), now.end(), analysed.beats.begin(), analysed.beats.end()));
  EXPECT_TRUE(Doc().GetRecordingData() == analysed.record);
}

}  // namespace

namespace {

// A steady rhythm under noise of three sizes: the run writes the beats it detects whether or not a
// learning pass ever found its beats, and says so when the shape they were classified by is no
// learned one, or when there was none and they stand unclassified.
TEST_F(AnalysisRunTest, BeatsStandAndTheRunSaysWhenNoShapeCouldBeLearned) {
  using Learning = BeatEngine::ShapeLearning;
  struct Case {
    const char* name;
    double noise_units;
    Learning learning;
    int text;  // 0: nothing said
  };
  const Case cases[] = {
      {"clean", 2.0, Learning::kLearned, 0},
      {"noisy: learned from the best pass", 60.0, Learning::kFewBeats, analysis::texts::kShapeFromFewBeats},
      {"too noisy for a shape", 120.0, Learning::kNone, analysis::texts::kNoShapeLearned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RhythmScript s;
    s.NormalUntil(4 * 7500 - 200, 100);
    Open(s, 4, c.noise_units);
    // The cases share one fixture, so messages from an earlier case would otherwise be counted in
    // this one.
    prompt_.ClearLog();
    ASSERT_EQ(run_->Run(Doc(), 1), kResultFinished);
    EXPECT_EQ(engine_.NormalShapeLearning(), c.learning);
    const TQRSList& beats = Doc().GetQRSList();
    // Three beats may be missing, for instance at the ends of the recording. Detection is required
    // even in the case without a learned shape.
    EXPECT_GE(beats.GetSize(), s.Count() - 3) << "every planted beat written";
    if (c.learning == Learning::kNone) {
      // The beats are in the list all the same, as checked above; with no shape to compare them
      // with, they count neither as normal nor as VES.
      EXPECT_EQ(beats.GetCounter(kClassNormal) + beats.GetCounter(kClassVES), 0) << "none classified";
    } else {
      EXPECT_GE(beats.GetCounter(kClassNormal), s.Count() - 3);
    }
    if (c.text == 0) {
      EXPECT_TRUE(prompt_.Log().empty());
      // A clean recording is finished here, since the checks below need a message to look at.
      continue;
    }
    ASSERT_EQ(prompt_.Log().size(), 1u);
    EXPECT_EQ(prompt_.Log()[0].text, analysis::AnalysisText(c.text));
    // Both messages have to name the cause and point to the electrodes, so a change of wording
    // must keep these words.
    EXPECT_NE(prompt_.Log()[0].text.find("too noisy"), std::string::npos);
    EXPECT_NE(prompt_.Log()[0].text.find("electrodes"), std::string::npos);
  }
}

}  // namespace
