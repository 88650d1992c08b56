#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/pacemaker/pm_analysis.h"
#include "dialogs/patient_dialog_resources.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "run_test_support.h"
#include "support/ecg_synthesizer.h"
#include "support/test_recordings.h"

namespace {

using analysis_test::AnalysisRunFixture;

// The whole run on a synthetic recording with paced beats, the pacemaker step installed.
class PMAnalysisRunTest : public AnalysisRunFixture {
 protected:
  void SetUp() override {
    AnalysisRunFixture::SetUp();
    analysis::AnalysisRun::Services services;
    services.dialogs = &dialogs_;
    services.engine = &engine_;
    services.library_version_text = [] { return std::string("1.23.4."); };
    services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
    run_ = std::make_unique<analysis::AnalysisRun>(std::move(services));
  }

  testsupport::TruthList OpenSynthetic(bool markers, double paced_fraction = 0.3, int32_t hours = 2,
                                       uint64_t seed = 18, double spike_uv = 900.0) {
    testsupport::SynthOptions options;
    options.seed = seed;
    options.spike_uv = spike_uv;
    options.duration_s = hours * 3600;
    options.paced_fraction = paced_fraction;
    options.pacemaker_markers = markers;
    const std::string base = temp_.File("0000" + std::to_string(seed % 10));
    const testsupport::TruthList truth = testsupport::WriteSyntheticRecording(base, options);
    // The recording as the demo and the test-data tools save it: a recorder with pacemaker
    // detection marks its spikes and says so in the recording record.
    const std::filesystem::path qrs = coretest::WriteRecordingFile(base);
    EXPECT_TRUE(doc_->OnOpenDocument(qrs.string()));
    EXPECT_EQ(Doc().GetRecordingData().pacemaker_recording, markers ? 1 : 0);
    EXPECT_EQ(Doc().GetPatientData().pacemaker, markers ? 1 : 0);
    return truth;
  }
};

TEST_F(PMAnalysisRunTest, PacedBeatsAreFoundAndEverySpikeFiledOnce) {
  const testsupport::TruthList truth = OpenSynthetic(true);
  ASSERT_EQ(run_->Run(Doc(), 1), analysis::kResultFinished);

  constexpr int32_t kTolerance = 12;  // samples (96 ms) between a true and a found beat
  const TQRSList& beats = Doc().GetQRSList();
  ASSERT_GT(beats.GetSize(), 0);
  // The engine reports beats only after it has learnt: spikes outside its first and last beat have
  // no beat to pace (those after the last go to the class of other spikes). The last beat is the
  // recording's last, written up to the tolerance before its true position.
  const int32_t first_beat = beats.ElementAt(0)->GetPosition();
  const int32_t last_beat = beats.ElementAt(beats.GetSize() - 1)->GetPosition();
  std::set<int> truly_paced;
  int paced_truth = 0;
  for (const testsupport::TruthBeat& t : truth.beats) {
    if (t.beat_class != testsupport::kClassPaced || t.position < first_beat ||
        t.position > last_beat + kTolerance)
      continue;
    ++paced_truth;
    const int k = beats.FindNearest(TQRSComplex(t.position, kClassNormal));
    if (std::abs(beats.ElementAt(k)->GetPosition() - t.position) <= kTolerance) truly_paced.insert(k);
  }
  ASSERT_GT(paced_truth, 1000);
  int labelled = 0;
  for (int k : truly_paced) labelled += beats.ElementAt(k)->GetClass() == kClassPacedBeat ? 1 : 0;
  EXPECT_GE(labelled, paced_truth * 99 / 100);
  for (int k = 0; k < beats.GetSize(); ++k)
    if (beats.ElementAt(k)->GetClass() == kClassPacedBeat)
      EXPECT_TRUE(truly_paced.contains(k)) << "beat " << k;

  // Every spike lies in exactly one class, the early-spike class.
  std::multiset<int32_t> filed;
  for (const TPMTemplateList& list : Doc().GetRecordingData().pm_classes)
    for (const TPMTemplate& t : list.Elements()) filed.insert(t.GetPosition());
  int spikes = 0;
  for (const TEvent& e : Doc().GetEventList().Elements()) {
    if (e.GetClass() != TPMAnalysis::kSpikeKind || e.GetPosition() < first_beat ||
        e.GetPosition() > last_beat)
      continue;
    ++spikes;
    EXPECT_EQ(filed.count(e.GetPosition()), 1u) << "spike at " << e.GetPosition();
  }
  EXPECT_EQ(spikes, paced_truth);
  // The generator made no pause: paced beats are beats, not gaps.
  int pauses = 0;
  for (const TEvent& e : Doc().GetEventList().Elements()) pauses += e.GetClass() == kClassPause ? 1 : 0;
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(Doc().GetRecordingData().pm_classes[TPMAnalysis::kClassEarly].GetSize(), spikes);
  EXPECT_LE(Doc().GetRecordingData().pm_classes[TPMAnalysis::kClassOther].GetSize(), 2);
}

TEST_F(PMAnalysisRunTest, PacemakerRhythmGivesPacedBeatsAndNoFalsePauses) {
  // Every beat paced, as "zk470-testdata synth --paced 1" makes it: each spike before its QRS. At
  // 0.9 mV the learned shape is now and then discarded; the beat measured there must not be lost.
  struct Case {
    uint64_t seed;
    double spike_uv;
  };
  for (const Case c : {Case{18, 900}, Case{2, 900}, Case{3, 450}, Case{4, 1350}}) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", spike " << c.spike_uv << " uV");
    const testsupport::TruthList truth = OpenSynthetic(true, 1.0, 1, c.seed, c.spike_uv);
    ASSERT_EQ(run_->Run(Doc(), 1), analysis::kResultFinished);
    const TQRSList& beats = Doc().GetQRSList();
    ASSERT_GT(beats.GetSize(), 0);
    const int32_t first_beat = beats.ElementAt(0)->GetPosition();
    const int32_t last_beat = beats.ElementAt(beats.GetSize() - 1)->GetPosition();
    int paced_truth = 0;
    for (const testsupport::TruthBeat& t : truth.beats)
      paced_truth += t.position >= first_beat && t.position <= last_beat ? 1 : 0;
    ASSERT_GT(paced_truth, 4000);
    // A lost beat leaves a gap of two intervals, which the pause rule rightly reports.
    EXPECT_GE(beats.GetCounter(kClassPacedBeat), paced_truth * 999 / 1000);
    int pauses = 0;
    for (const TEvent& e : Doc().GetEventList().Elements()) pauses += e.GetClass() == kClassPause ? 1 : 0;
    EXPECT_EQ(pauses, 0);
    // The spikes 48 ms before their beats fill the class of a beat within 150 ms of one spike.
    EXPECT_GE(Doc().GetRecordingData().pm_classes[5].GetSize(), paced_truth * 99 / 100);
  }
}

// Also for a patient the patient sheet now says has a pacemaker: the recorder's detection flag
// decides, and the analysis the user started says why no beat is paced, in the chosen language.
TEST_F(PMAnalysisRunTest, WithoutMarkersNoBeatIsPaced) {
  OpenSynthetic(false);
  Doc().GetPatientData().pacemaker = 1;
  platform::ResourcePack german("ZK470Ger");
  AddPatientDialogResources(german);
  platform::Resources().SetLanguagePack(&german);
  prompt_.ClearLog();
  ASSERT_TRUE(run_->OnCommand(Doc(), cmd::kAnalyzeRecording));
  EXPECT_EQ(Doc().GetQRSList().GetCounter(kClassPacedBeat), 0);
  for (const TPMTemplateList& list : Doc().GetRecordingData().pm_classes) EXPECT_EQ(list.GetSize(), 0);
  EXPECT_FALSE(run_->IsCommandEnabled(Doc(), cmd::kPacemakerAnalysis).value_or(true));

  const auto messages = [this] {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") texts.push_back(asked.text);
    return texts;
  };
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(
      messages()[0].starts_with("Die Schrittmacheranalyse ist für diese Aufzeichnung nicht verfügbar, "
                                "weil sie ohne Schrittmachererkennung aufgezeichnet wurde"))
      << messages()[0];
  platform::Resources().SetLanguagePack(nullptr);
  AddPatientDialogResources(platform::Resources().ExePack());
  prompt_.ClearLog();
  analysis::AnalysisRun::SayPacemakerWithoutDetection(Doc());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(
      messages()[0].starts_with("The pacemaker analysis is not available for this recording, because "
                                "it was recorded without pacemaker detection"))
      << messages()[0];
}

}  // namespace
