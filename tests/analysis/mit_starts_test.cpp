#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/mit_whole_analysis.h"
#include "support/test_files.h"
#include "support/wfdb_record.h"

namespace coretest {
namespace {

const std::filesystem::path kStartsMitdb = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";

// The same heart from another phase of the 125 Hz grid: a record with its first n source samples
// left out, n = 0..8, through the whole analysis. No start may find a tachycardia the reference
// does not have, and no start may detect or call ventricular or supraventricular beats more than
// 2 points apart from another: a finding must not hang on where a recorder's samples happened to
// fall. Premature beats close to the prematurity limit are what the supraventricular figures watch.
TEST(MitStarts, TheCallsDoNotDependOnWhereTheSamplesFall) {
  if (!std::filesystem::exists(kStartsMitdb / "100.hea"))
    GTEST_SKIP() << "no MIT-BIH records in " << kStartsMitdb;
  for (const char* name : {"100", "100s", "800"}) {
    SCOPED_TRACE(name);
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (std::string(name) + ".atr"));
    const std::filesystem::path folder = testsupport::MakeTestDir(std::string("mitstarts") + name);
    // QRS Se, QRS +P, ventricular Se and +P, supraventricular Se and +P: lowest and highest over
    // the starts; a figure without beats to count is 100.
    std::array<double, 6> lowest{100, 100, 100, 100, 100, 100};
    std::array<double, 6> highest{0, 0, 0, 0, 0, 0};
    const auto percent = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 100.0; };
    for (int start = 0; start <= 8; ++start) {
      SCOPED_TRACE(start);
      const MitWholeAnalysis result = RunMitWholeAnalysis(record, annotations, start, 1, folder);
      EXPECT_EQ(result.ventricular_tachycardias, 0);
      const testsupport::MitScore& s = result.score;
      if (s.reference == 0) continue;
      const testsupport::MitSupraventricularScore& sv = result.supraventricular_score;
      const std::array<double, 6> figures{s.Sensitivity(),
                                          s.PositivePredictivity(),
                                          s.ventricular_reference > 0 ? s.VentricularSensitivity() : 100.0,
                                          s.ventricular_true_positive + s.ventricular_false_positive > 0
                                              ? s.VentricularPredictivity()
                                              : 100.0,
                                          percent(sv.true_positive, sv.true_positive + sv.false_negative),
                                          percent(sv.true_positive, sv.true_positive + sv.false_positive)};
      for (size_t k = 0; k < figures.size(); ++k) {
        lowest[k] = std::min(lowest[k], figures[k]);
        highest[k] = std::max(highest[k], figures[k]);
      }
    }
    for (size_t k = 0; k < lowest.size(); ++k)
      EXPECT_LE(highest[k] - lowest[k], 2.0) << "figure " << k << " (QRS Se, QRS +P, V Se, V +P, S Se, S +P)";
  }
}

}  // namespace
}  // namespace coretest
