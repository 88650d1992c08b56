#include "analysis/beat_intervals.h"

#include <cmath>
#include <string>
#include <vector>

#include "analysis_test_support.h"
#include "planted_ecg.h"
#include "support/test_files.h"

namespace {

using analysis_test::PlantedAt;

class BeatIntervalsTest : public analysis_test::AnalysisDocTest {
 protected:
  const testsupport::TempFolder temp_{"beatintervals"};
};

// Normal beats whose true intervals fall between samples, on every phase of the grid: the
// intervals come back to a tenth of a sample, also over a beat between.
TEST_F(BeatIntervalsTest, IntervalsBetweenSimilarComplexesAreFinerThanTheSamples) {
  const std::vector<double> rr{100.0, 99.3, 79.6, 150.45, 100.0, 87.25};
  for (int tenths = 0; tenths < 10; ++tenths) {
    SCOPED_TRACE("phase " + std::to_string(tenths) + "/10");
    std::vector<double> times{200.0 + tenths / 10.0};
    for (const double interval : rr) times.push_back(times.back() + interval);
    std::vector<analysis_test::PlantedBeat> beats;
    for (const double t : times) beats.push_back(PlantedAt(t));
    ASSERT_TRUE(analysis_test::OpenPlantedBeats(Doc(), temp_.File("phase"), beats, clock_));
    analysis::BeatIntervals intervals(Doc());
    for (int k = 1; k < static_cast<int>(times.size()); ++k) {
      SCOPED_TRACE(k);
      const auto i = static_cast<size_t>(k);
      EXPECT_NEAR(intervals.Between(k - 1, k), times[i] - times[i - 1], 0.1);
      if (k >= 2) EXPECT_NEAR(intervals.Between(k - 2, k), times[i] - times[i - 2], 0.1);
    }
  }
}

// Where the two complexes are not alike, or one has no samples around it, the interval is the
// listed positions' difference.
TEST_F(BeatIntervalsTest, WithoutTwoLikeComplexesTheListedPositionsCount) {
  const std::vector<analysis_test::PlantedBeat> beats{
      PlantedAt(5.4), PlantedAt(105.4), PlantedAt(190.3, true), PlantedAt(320.3), PlantedAt(420.7)};
  ASSERT_TRUE(analysis_test::OpenPlantedBeats(Doc(), temp_.File("unlike"), beats, clock_));
  // A beat past the recording's only minute.
  Beats().Append(TQRSComplex(7550, kClassNormal));
  analysis::BeatIntervals intervals(Doc());
  struct Case {
    const char* name;
    int from;
    int to;
  };
  const Case cases[] = {{"window before the start", 0, 1},
                        {"normal to ventricular", 1, 2},
                        {"ventricular to normal", 2, 3},
                        {"past the recording", 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intervals.Between(c.from, c.to), Pos(c.to) - Pos(c.from));
  }
  EXPECT_NEAR(intervals.Between(3, 4), 100.4, 0.1);
}

}  // namespace
