#include "support/mit_whole_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/analysis_texts.h"
#include "support/test_files.h"
#include "support/wfdb_record.h"
#include "support/wfdb_variants.h"
#include "win/prompt.h"

namespace coretest {
namespace {

const std::filesystem::path kWholeMitdb = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";

TEST(MitWholeAnalysis, Record100FromItsFirstSampleFindsItsBeatsAndItsVentricularBeat) {
  if (!std::filesystem::exists(kWholeMitdb / "100.hea"))
    GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kWholeMitdb / "100");
  const auto annotations = testsupport::ReadWfdbAnnotations(kWholeMitdb / "100.atr");
  const MitWholeAnalysis result =
      RunMitWholeAnalysis(record, annotations, 0, 1, testsupport::MakeTestDir("mitwhole"));

  EXPECT_GT(result.score.Sensitivity(), 99.0);
  EXPECT_GT(result.score.PositivePredictivity(), 99.0);
  EXPECT_EQ(result.score.ventricular_reference, 1);
  EXPECT_EQ(result.score.ventricular_true_positive, 1);
  EXPECT_EQ(result.ventricular, 1) << "the one ventricular beat, and no other called so";
}

// With 0.15 mV of noise no learning pass on 115 finds its beats: the lead whose complex is small
// fits no beat to the first. The beats are still written and classified by the best pass's shape,
// and the run says that their classes are doubtful and why. Seed 1000 is mit_ec57's at start 0.
TEST(MitWholeAnalysis, Record115InNoiseThatNoLearningPassGetsThroughHasItsBeatsAndSaysWhy) {
  if (!std::filesystem::exists(kWholeMitdb / "115.hea"))
    GTEST_SKIP() << "no MIT-BIH records in " << kWholeMitdb;
  const testsupport::WfdbRecord record =
      testsupport::WithWfdbGaussianNoise(testsupport::ReadWfdbRecord(kWholeMitdb / "115"), 0.15, 1000);
  const auto annotations = testsupport::ReadWfdbAnnotations(kWholeMitdb / "115.atr");
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt prompt_guard(prompt);
  const MitWholeAnalysis result =
      RunMitWholeAnalysis(record, annotations, 0, 1, testsupport::MakeTestDir("mitwhole115noise"));

  EXPECT_GT(result.score.Sensitivity(), 99.0);
  EXPECT_GT(result.score.PositivePredictivity(), 99.0);
  EXPECT_GT(result.normal, 1500);
  ASSERT_EQ(prompt.Log().size(), 1u);
  EXPECT_EQ(prompt.Log()[0].text, analysis::AnalysisText(analysis::texts::kShapeFromFewBeats));
}

}  // namespace
}  // namespace coretest
