#include "support/mit_whole_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/analysis_texts.h"
#include "document/document_context.h"
#include "support/mit_ec57.h"
#include "support/test_files.h"
#include "support/wfdb_record.h"
#include "support/wfdb_variants.h"
#include "win/prompt.h"

namespace coretest {
namespace {

const std::filesystem::path kWholeMitdb = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";

struct WholeRecord {
  testsupport::WfdbRecord record;
  std::vector<testsupport::WfdbAnnotation> annotations;
};

// A record and its references, with seeded Gaussian noise of noise_mv when it is above 0 (seed 1000
// + start is mit_ec57's at that start); none where the records are absent.
std::optional<WholeRecord> ReadWholeRecord(const std::string& name, double noise_mv = 0, int start = 0) {
  if (!std::filesystem::exists(kWholeMitdb / (name + ".hea"))) return std::nullopt;
  testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kWholeMitdb / name);
  if (noise_mv > 0)
    record = testsupport::WithWfdbGaussianNoise(record, noise_mv, static_cast<uint32_t>(1000 + start));
  return WholeRecord{std::move(record), testsupport::ReadWfdbAnnotations(kWholeMitdb / (name + ".atr"))};
}

TEST(MitWholeAnalysis, Record100FromItsFirstSampleFindsItsBeatsAndItsVentricularBeat) {
  const std::optional<WholeRecord> mit = ReadWholeRecord("100");
  if (!mit) GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  const MitWholeAnalysis result =
      RunMitWholeAnalysis(mit->record, mit->annotations, 0, 1, testsupport::MakeTestDir("mitwhole"));

  EXPECT_GT(result.score.Sensitivity(), 99.0);
  EXPECT_GT(result.score.PositivePredictivity(), 99.0);
  EXPECT_EQ(result.score.ventricular_reference, 1);
  EXPECT_EQ(result.score.ventricular_true_positive, 1);
  EXPECT_EQ(result.ventricular, 1) << "the one ventricular beat, and no other called so";
}

// With 0.15 mV of noise no learning pass on 115 finds its beats: the lead whose complex is small
// fits no beat to the first. The beats are still written and classified by the best pass's shape,
// and the run says that their classes are doubtful and why.
// Two such runs go on at once, as mit_ec57's jobs and a batch's workers do: each says it to its own
// prompt, and neither writes the process-wide prompt or document context, which the program's
// user-interface thread owns (a shared prompt's log grown from two threads corrupted the heap).
TEST(MitWholeAnalysis, Record115InNoiseThatNoLearningPassGetsThroughHasItsBeatsAndSaysWhy) {
  const std::optional<WholeRecord> mit = ReadWholeRecord("115", 0.15);
  if (!mit) GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  win::ScriptedPrompt process_prompt;
  const win::ScopedPrompt prompt_guard(process_prompt);
  document::DocumentContext& process_context = document::Context();
  const document::ChannelSet process_channels = process_context.g_AnalysisChannels;
  const document::ChannelSet marked{2, 1, {1, 0, 0}};
  process_context.g_AnalysisChannels = marked;

  std::array<MitWholeAnalysis, 2> results;
  std::array<std::string, 2> errors;
  // Made here: the list of test folders is the test thread's.
  const std::array<std::filesystem::path, 2> folders{testsupport::MakeTestDir("mitwhole115noise0"),
                                                     testsupport::MakeTestDir("mitwhole115noise1")};
  {
    std::vector<std::jthread> runs;
    for (size_t run = 0; run < results.size(); ++run) {
      runs.emplace_back([&, run] {
        try {
          results[run] = RunMitWholeAnalysis(mit->record, mit->annotations, 0, 1, folders[run]);
        } catch (const std::exception& e) {
          errors[run] = e.what();
        }
      });
    }
  }
  const document::ChannelSet channels_after = process_context.g_AnalysisChannels;
  process_context.g_AnalysisChannels = process_channels;

  for (size_t run = 0; run < results.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const MitWholeAnalysis& result = results[run];
    ASSERT_EQ(errors[run], "");
    EXPECT_GT(result.score.Sensitivity(), 99.0);
    EXPECT_GT(result.score.PositivePredictivity(), 99.0);
    EXPECT_GT(result.normal, 1500);
    EXPECT_EQ(result.messages,
              std::vector<std::string>{analysis::AnalysisText(analysis::texts::kShapeFromFewBeats)});
  }
  EXPECT_EQ(results[0].normal, results[1].normal);
  EXPECT_EQ(results[0].detections.size(), results[1].detections.size());
  EXPECT_TRUE(process_prompt.Log().empty());
  EXPECT_EQ(channels_after, marked);
}

// 203 (atrial fibrillation) with 0.15 mV of noise, as mit_ec57 has it at start 0: at 8:53 a normal
// call came 0.57 s after a couplet's 0.33 s, and noise detections after it made it look early beside
// the next ventricular call. Taken into the run, it made a false tachycardia of four; a run that
// slows by over a quarter has ended.
TEST(MitWholeAnalysis, Record203InNoiseTakesNoConductedBeatAfterACoupletIntoARun) {
  const std::optional<WholeRecord> mit = ReadWholeRecord("203", 0.15);
  if (!mit) GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  const testsupport::MitEc57Score score = ScoreMitWholeAnalysisEc57(
      MitRecordingAtStart(mit->record, mit->annotations, 0), testsupport::MakeTestDir("mitwhole203noise"));

  EXPECT_TRUE(score.false_tachycardias.empty());
  EXPECT_GE(score.RunsFound(), 14) << "of " << score.runs.size();
}

// 108 with 0.10 mV of noise from start 4, as mit_ec57 has it: the shape drifts at 27:55 and no
// relearning pass finds its beats before the end. The pass in progress there had learned one beat,
// and the analysis went back to 27:55 with that beat as the normal shape: the beats of the last two
// minutes, each unlike it, were ventricular, with a false tachycardia at 29:35. A pass of fewer beats
// than a makeshift shape needs is no shape; the one followed until the drift stands.
TEST(MitWholeAnalysis, Record108InNoiseTakesNoShapeOfOneBeatAtTheEnd) {
  constexpr int kStart = 4;
  const std::optional<WholeRecord> mit = ReadWholeRecord("108", 0.10, kStart);
  if (!mit) GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  const testsupport::MitEc57Score score =
      ScoreMitWholeAnalysisEc57(MitRecordingAtStart(mit->record, mit->annotations, kStart),
                                testsupport::MakeTestDir("mitwhole108noise"));

  EXPECT_TRUE(score.false_tachycardias.empty());
  EXPECT_LE(score.beats.ventricular_false_positive, 24);
}

// In the noise stress test at 12 dB, P waves and complexes' tails that noise had detected came out
// ventricular where the record's second lead is small: nearly flat on it and no larger than the
// learned beat on the first, they are no ventricular beats, but a floor of 0.5 mV on the flat
// lead's learned beat kept the take-back away (208's at 6:22.0 from start 4 joined a false
// tachycardia). Errors from start 4 before: 106 10, 115 5, 122 4, 208 15 and two false tachycardias.
TEST(MitWholeAnalysis, RecordsInStressNoiseCallNoComplexFlatOnTheirSmallLeadVentricular) {
  constexpr int kStart = 4;
  constexpr double kSnrDb = 12;
  struct Case {
    const char* record;
    int most_false_ventricular;
    int flat_call_second = -1;  // where such a call joined a false tachycardia, seconds from the start
  };
  const Case kCases[] = {{"106", 9}, {"115", 4}, {"122", 2}, {"208", 14, 382}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.record);
    const std::optional<WholeRecord> mit = ReadWholeRecord(c.record);
    if (!mit) GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
    const testsupport::WfdbRecord noisy =
        testsupport::WithWfdbStressNoise(mit->record, mit->annotations, kSnrDb, 2000 + kStart);
    const testsupport::MitEc57Score score =
        ScoreMitWholeAnalysisEc57(MitRecordingAtStart(noisy, mit->annotations, kStart),
                                  testsupport::MakeTestDir(std::string("mitwholestress") + c.record));
    EXPECT_LE(score.beats.ventricular_false_positive, c.most_false_ventricular);
    const int32_t flat_call = c.flat_call_second * testsupport::kSampleRateHz;
    for (const testsupport::MitFalseTachycardia& t : score.false_tachycardias)
      EXPECT_FALSE(t.begin <= flat_call && t.end >= flat_call) << t.beats;
  }
}

}  // namespace
}  // namespace coretest
