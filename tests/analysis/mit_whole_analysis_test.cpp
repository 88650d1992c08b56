#include "support/mit_whole_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "support/wfdb_record.h"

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

}  // namespace
}  // namespace coretest
