// The summary page of a day's synthetic recording, analysed as the program analyses it, beside what
// the synthesizer put into the recording and beside the program's own beat list. The figures a
// physician signs must agree with the beat list exactly and with the truth within what the engine
// is known to miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/first_analysed_beat.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/analysis_services.h"
#include "support/ecg_synthesizer.h"
#include "support/test_files.h"
#include "support/test_recordings.h"
#include "support/truth_list.h"
#include "tools/batch_analysis.h"
#include "trends/report_values.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSummaryRate = 125;

// Runs of consecutive beats of one class: [0] single, [1] pairs, [2] three, [3] four or more.
struct SummaryRuns {
  std::array<int, 4> of_length{};
};

template <typename ClassOf>
SummaryRuns SummaryRunsOf(int count, ClassOf class_of, int beat_class) {
  SummaryRuns runs;
  int length = 0;
  for (int i = 0; i <= count; ++i) {
    if (i < count && class_of(i) == beat_class) {
      ++length;
      continue;
    }
    if (length > 0) ++runs.of_length[static_cast<size_t>(std::min(length, 4) - 1)];
    length = 0;
  }
  return runs;
}

struct SummaryCounts {
  int beats = 0;
  int ves = 0;
  int sves = 0;
  int pauses = 0;
  int64_t longest_rr = 0;  // samples
  int64_t shortest_rr = 0;
  SummaryRuns ves_runs;
  SummaryRuns sves_runs;
};

SummaryCounts CountTruthList(const testsupport::TruthList& truth) {
  SummaryCounts c;
  const auto& beats = truth.beats;
  c.beats = static_cast<int>(beats.size());
  for (const testsupport::TruthBeat& b : beats) {
    c.ves += b.beat_class == testsupport::kClassVes ? 1 : 0;
    c.sves += b.beat_class == testsupport::kClassSves ? 1 : 0;
  }
  for (const testsupport::TruthEvent& e : truth.events) c.pauses += e.kind == testsupport::kKindPause ? 1 : 0;
  c.shortest_rr = INT64_MAX;
  for (size_t i = 0; i + 1 < beats.size(); ++i) {
    const int64_t rr = int64_t{beats[i + 1].position} - beats[i].position;
    c.longest_rr = std::max(c.longest_rr, rr);
    c.shortest_rr = std::min(c.shortest_rr, rr);
  }
  const auto class_of = [&](int i) { return static_cast<int>(beats[static_cast<size_t>(i)].beat_class); };
  c.ves_runs = SummaryRunsOf(c.beats, class_of, testsupport::kClassVes);
  c.sves_runs = SummaryRunsOf(c.beats, class_of, testsupport::kClassSves);
  return c;
}

// The beat list as it stands, counted here without the report's code: intervals from the first
// analysed beat on, none touching an artefact; a pause is one longer than the limit.
SummaryCounts CountWorkingBeats(const CZK470Doc& doc) {
  SummaryCounts c;
  const TQRSList& beats = doc.GetQRSList();
  c.beats = beats.GetSize();
  c.ves = beats.GetCounter(kClassVES);
  c.sves = beats.GetCounter(kClassSVES);
  const int64_t limit = static_cast<int64_t>(doc.GetSettings().GetPauseLimit() * kSummaryRate);
  c.shortest_rr = INT64_MAX;
  for (int i = document::FirstAnalysedBeat(beats); i + 1 < c.beats; ++i) {
    if (beats.GetAt(i).GetClass() == kClassArtefact || beats.GetAt(i + 1).GetClass() == kClassArtefact)
      continue;
    const int64_t rr = int64_t{beats.GetAt(i + 1).GetPosition()} - beats.GetAt(i).GetPosition();
    c.longest_rr = std::max(c.longest_rr, rr);
    c.shortest_rr = std::min(c.shortest_rr, rr);
    c.pauses += rr > limit ? 1 : 0;
  }
  const auto class_of = [&](int i) { return static_cast<int>(beats.GetAt(i).GetClass()); };
  c.ves_runs = SummaryRunsOf(c.beats, class_of, kClassVES);
  c.sves_runs = SummaryRunsOf(c.beats, class_of, kClassSVES);
  return c;
}

std::string SummaryMs(int64_t samples) { return std::to_string(samples * 1000 / kSummaryRate); }

class SummaryTruthTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddBatchAnalysisResources(platform::Resources().ExePack());
    temp_ = std::make_unique<testsupport::TempFolder>("summary_truth");
  }
  void TearDown() override {
    temp_.reset();
    WinTest::TearDown();
  }

  std::unique_ptr<CZK470Doc> MakeDoc() {
    SettingsDefaults defaults;
    defaults.home = temp_->Path().string();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
    doc->SetDataDirectory(temp_->Path().string());
    return doc;
  }

  std::unique_ptr<testsupport::TempFolder> temp_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{platform::LocalDateTime{2024, 1, 16, 9, 0, 0, 0}};
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
};

// A day with ventricular and supraventricular beats and sinus pauses, as zk470-testdata synth
// makes the program's demo recordings.
TEST_F(SummaryTruthTest, TheSummaryOfADayAgreesWithItsBeatListAndTheTruth) {
  testsupport::SynthOptions options;
  options.seed = 11;
  options.duration_s = 24 * 3600;
  options.ves_fraction = 0.05;
  options.sves_fraction = 0.03;
  options.pauses_per_hour = 2;
  const fs::path base = temp_->Path() / "00001";
  const testsupport::TruthList truth = testsupport::WriteSyntheticRecording(base, options);
  const fs::path qrs = coretest::WriteRecordingFile(base);

  tools::BatchOptions batch;
  batch.threads = 1;
  batch.make_document = [this] { return MakeDoc(); };
  batch.run_services = coretest::ProgramAnalysisServices;
  batch.poll_ms = 20;
  const tools::RunResults results = tools::RunBatchAnalysis({qrs.string()}, batch);
  ASSERT_EQ(results.Successes(), 1) << (results.Lines().empty() ? std::string() : results.Lines().front());

  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  ASSERT_TRUE(doc->OnOpenDocument(qrs.string()));
  ASSERT_GT(doc->GetQRSList().GetSize(), 0) << "the recording was not analysed";
  TReportValues values(*doc, locale_);
  values.ComputeEpisodes();
  const SummaryCounts want = CountTruthList(truth);
  const SummaryCounts list = CountWorkingBeats(*doc);

  struct Row {
    const char* figure;
    std::string summary;
    std::string truth;
    std::string list;
  };
  const std::vector<Row> rows = {
      {"Beats", values.GetBeatCountText(), std::to_string(want.beats), std::to_string(list.beats)},
      {"VES", values.GetVesCountText(), std::to_string(want.ves), std::to_string(list.ves)},
      {"SVES", values.GetSvesCountText(), std::to_string(want.sves), std::to_string(list.sves)},
      {"Pauses", values.GetPauseCountText(), std::to_string(want.pauses), std::to_string(list.pauses)},
      {"Longest RR [ms]", values.GetMaxRRText(), SummaryMs(want.longest_rr), SummaryMs(list.longest_rr)},
      {"Shortest RR [ms]", values.GetMinRRText(), SummaryMs(want.shortest_rr), SummaryMs(list.shortest_rr)},
      {"V couplets", values.GetVCoupletCountText(), std::to_string(want.ves_runs.of_length[1]),
       std::to_string(list.ves_runs.of_length[1])},
      {"V triplets", values.GetVTripletCountText(), std::to_string(want.ves_runs.of_length[2]),
       std::to_string(list.ves_runs.of_length[2])},
      {"VT (4+ VES)", values.GetVtCountText(), std::to_string(want.ves_runs.of_length[3]),
       std::to_string(list.ves_runs.of_length[3])},
      {"SV runs of 3+", values.GetSvtCountText(),
       std::to_string(want.sves_runs.of_length[2] + want.sves_runs.of_length[3]),
       std::to_string(list.sves_runs.of_length[2] + list.sves_runs.of_length[3])},
      {"HR min/mean/max",
       values.GetMinHeartRateText() + "/" + values.GetMeanHeartRateText() + "/" +
           values.GetMaxHeartRateText(),
       "70 mean", "-"},
      {"Bradycardias", values.GetBradycardiaCountText(), "0", "-"},
      {"Tachycardias", values.GetTachycardiaCountText(), "0", "-"},
      {"V bigeminies", values.GetVBigeminyCountText(), "-", "-"},
      {"V trigeminies", values.GetVTrigeminyCountText(), "-", "-"},
  };
  for (const Row& r : rows)
    std::printf("[ figures  ] %-18s summary %-12s truth %-10s beat list %s\n", r.figure, r.summary.c_str(),
                r.truth.c_str(), r.list.c_str());

  // The summary is the beat list's: exactly.
  EXPECT_EQ(values.GetBeatCountText(), std::to_string(list.beats));
  EXPECT_EQ(values.GetVesCountText(), std::to_string(list.ves));
  EXPECT_EQ(values.GetSvesCountText(), std::to_string(list.sves));
  EXPECT_EQ(values.GetPauseCountText(), std::to_string(list.pauses));
  EXPECT_EQ(values.GetMaxRRText(), SummaryMs(list.longest_rr));
  EXPECT_EQ(values.GetMinRRText(), SummaryMs(list.shortest_rr));

  // The beat list is the truth, less what the engine is known to miss (on this day 1 beat, and 180
  // of 3017 supraventricular beats, which it calls normal). A premature beat is judged against the
  // interval before it only where the two intervals before that differ by less than a tenth;
  // where one of the three beats before it is itself supraventricular, that beat's place is taken
  // by the midpoint of its neighbours, as for a ventricular beat, and the tolerance is 15 %. The
  // synthesizer's supraventricular beats reset the sinus rhythm, so that midpoint lies about a
  // sixth of an interval early and the window is rejected: 144 of the 180 follow another such beat
  // two or three beats back, 35 come after two intervals that differ by 10 to 12 %.
  // The shortest interval reads 40 ms short (384 against 424 ms): the engine marks a normal beat
  // 2 samples after the synthesizer's peak and a ventricular one 3 samples before it, so every
  // interval from a normal to a ventricular beat is 5 samples shorter than the truth's. The
  // longest, between two normal beats, may read a sample either way.
  EXPECT_NEAR(list.beats, want.beats, want.beats / 500.0);
  EXPECT_NEAR(list.ves, want.ves, want.ves / 100.0);
  EXPECT_NEAR(list.sves, want.sves, want.sves / 10.0);
  EXPECT_EQ(list.pauses, want.pauses);
  EXPECT_NEAR(list.longest_rr, want.longest_rr, 1);
}

}  // namespace
