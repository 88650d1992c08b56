// The engine on recordings where an analysis goes wrong over hours (hard_recordings.h), judged by
// what a physician would sign: no ventricular tachycardia and no pause where the truth has none,
// and at most 1 % of the normal beats lost or called anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "analysis/engine/beat_engine.h"
#include "hard_recordings.h"

using namespace engine_test;

namespace {

struct HardCase {
  const char* name;
  std::function<HardRecording()> make;
};

void PrintTo(const HardCase& c, std::ostream* os) { *os << c.name; }

HardScore Analyse(const HardRecording& h) {
  MemorySource source(h.rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  EXPECT_TRUE(engine.BeatEngineRun());
  return ScoreHard(h, output.beats);
}

void ExpectSound(const HardRecording& h, const HardScore& s) {
  // The truth itself has no pause: the criterion below is fair.
  for (size_t i = 1; i < h.beats.size(); ++i)
    ASSERT_LE(h.beats[i].centre - h.beats[i - 1].centre, beat_engine::MsToSamples(1500));
  const auto normal = std::count_if(h.beats.begin(), h.beats.end(),
                                    [](const PlacedBeat& b) { return b.truth == Truth::kNormal; });
  // The analysis covers the recording but for its start.
  EXPECT_GT(s.normal_truth, normal * 95 / 100);
  EXPECT_EQ(s.ventricular_runs, 0);
  EXPECT_EQ(s.pauses, 0) << "longest interval " << s.longest_gap << " samples";
  EXPECT_LE(s.normal_missed + s.normal_miscalled, s.normal_truth / 100)
      << s.normal_missed << " normal beats missed, " << s.normal_miscalled << " called otherwise";
}

class HardRecordings : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardRecordings, NoFalseTachycardiaNoFalsePauseNoLostNormalBeats) {
  const HardRecording h = GetParam().make();
  ExpectSound(h, Analyse(h));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, HardRecordings,
    ::testing::Values(
        // Fusion-like beats that look more and more ventricular must not carry the learned shape away.
        HardCase{"drifting_fusion_24h", [] { return DriftingFusion(24 * 60); }},
        HardCase{"drifting_fusion_smaller_mix", [] { return DriftingFusion(30, 0, 0.74); }},
        // Normal beats after a large ventricular beat must still be detected.
        HardCase{"small_normals_beside_large_ventricular",
                 [] { return SmallNormalsBesideLargeVentricular(30); }},
        HardCase{"smaller_normals_beside_large_ventricular",
                 [] { return SmallNormalsBesideLargeVentricular(30, 0.4, 2.0); }},
        // Normal beats small on the second lead must not cost that lead its detection.
        HardCase{"small_second_lead_normals", [] { return SmallSecondLeadNormals(30); }},
        // Learning must complete on the dominant rhythm.
        HardCase{"bigeminy_from_the_first_beat", [] { return BigeminyFromStart(30); }}),
    [](const ::testing::TestParamInfo<HardCase>& info) { return std::string(info.param.name); });

// The outcome must not hang on where the recording happens to start.
class HardRecordingShifted : public ::testing::TestWithParam<int> {};

TEST_P(HardRecordingShifted, DriftingFusionGivesTheSameSoundResult) {
  const int first = GetParam();
  for (int shift = first; shift < first + 5 && shift <= 40; ++shift) {
    SCOPED_TRACE("shifted by " + std::to_string(shift) + " samples");
    const HardRecording h = DriftingFusion(30, shift);
    ExpectSound(h, Analyse(h));
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, HardRecordingShifted, ::testing::Range(0, 41, 5));

}  // namespace
