// The engine on recordings where an analysis goes wrong over hours (hard_recordings.h), judged by
// what a physician would sign: no ventricular tachycardia and no pause where the truth has none,
// and at most 1 % of the normal beats lost or called anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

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
  // The analysis covers the recording: its normal beats are scored from the start.
  EXPECT_GT(s.normal_truth, normal * 95 / 100);
  EXPECT_EQ(s.ventricular_runs, 0);
  EXPECT_EQ(s.pauses, 0) << "longest interval " << s.longest_gap << " samples";
  EXPECT_LE(s.normal_missed + s.normal_miscalled, s.normal_truth / 100)
      << s.normal_missed << " normal beats missed, " << s.normal_miscalled << " called otherwise";
}

// The score runs to the recording's end, whatever was written last: a beat lost there counts as lost,
// one whose QRS the end cuts is not scored.
TEST(HardScore, CountsABeatLostAtTheRecordingsEnd) {
  HardRecording h = EmptyHard(1);
  const int32_t end = kMinute;
  for (const int32_t before : {300, 200, 100, 5}) Place(h, NormalShape(), end - before, Truth::kNormal);
  const std::vector<EngineBeat> written = {{end - 300, EngineBeatList::kClassNormal},
                                           {end - 200, EngineBeatList::kClassNormal}};
  const HardScore s = ScoreHard(h, written);
  EXPECT_EQ(s.normal_truth, 3);
  EXPECT_EQ(s.normal_missed, 1);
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
        // Detections in a burst of noise through sinus rhythm must not all be taken back, true beats
        // with them, leaving a pause.
        HardCase{"noise_bursts_through_sinus", [] { return NoiseThroughSinus(30); }},
        // Learning must complete on the dominant rhythm.
        HardCase{"bigeminy_from_the_first_beat", [] { return BigeminyFromStart(30); }},
        // A small ventricular beat right after a large normal one must be found: missed, it leaves a
        // pause of two intervals.
        HardCase{"small_ventricular_after_large_normals", [] { return AmplitudeCycles(30); }},
        // Late-coupled narrow ventricular beats, half of all beats: the classes must not swap.
        HardCase{"late_narrow_bigeminy", [] { return LateNarrowBigeminy(30, 0); }},
        HardCase{"late_narrow_bigeminy_phase_3", [] { return LateNarrowBigeminy(30, 3); }}),
    [](const ::testing::TestParamInfo<HardCase>& info) { return std::string(info.param.name); });

// Late-coupled bigeminy hardly earlier than the sinus beats, from the first beat: learning sees two
// alternating shapes, neither of them premature. Whichever comes first and wherever the sample grid
// falls, every beat is written, the narrow sinus beats stay normal and the ventricular ones are found.
TEST(HardRecordingBigeminy, LateCoupledBigeminyFromTheFirstBeatKeepsItsClasses) {
  const std::vector<std::pair<const char*, LateBigeminy>> variants = {
      {"60/min, sinus reset by each ventricular beat", {60, false, true, 1.0}},
      {"72/min, ventricular first, small", {72, true, false, 0.6}},
      {"90/min, small", {90, false, false, 0.6}},
      {"72/min, ventricular first, sinus reset", {72, true, true, 1.0}},
  };
  for (const auto& [name, variant] : variants)
    for (int phase = 0; phase < 5; ++phase) {
      SCOPED_TRACE(std::string(name) + ", phase " + std::to_string(phase));
      const HardRecording h = LateNarrowBigeminy(10, phase, variant);
      const HardScore s = Analyse(h);
      ExpectSound(h, s);
      EXPECT_GE(s.VentricularSensitivity(), 99.0) << s.ventricular_found << " of " << s.ventricular_truth;
    }
}

// After learning chose the narrow half of a bigeminy, a rhythm of the wide beats alone must still be
// learned and written: here the narrow beats stop after half a minute.
TEST(HardRecordingBigeminy, WideBeatsAloneAfterABigeminyAreStillWritten) {
  HardRecording h = EmptyHard(5);
  const BeatShape normal = NormalShape();
  const BeatShape wide = Narrowed(VentricularShape(), 0.7);
  const double rr = 60.0 * kRate / 72.0;
  int k = 1;
  for (double t = rr * 0.5; t < static_cast<double>(h.rec.lead[0].size()); t += rr, ++k)
    Place(h, k % 2 == 0 && t < 0.5 * kMinute ? normal : wide, t, Truth::kUnscored);
  AddLeadNoise(h, 15, 0, 1, 4242);
  const HardScore s = Analyse(h);
  EXPECT_GT(s.beats, static_cast<int>(h.beats.size()) * 95 / 100) << "of " << h.beats.size();
  EXPECT_EQ(s.pauses, 0) << "longest interval " << s.longest_gap << " samples";
}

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

// A day of the triplets with bursts of noise on the second lead: over a day the noise sets in at every
// phase of the rhythm, right after the pauses that follow couplets and triplets too. Every beat that
// the first lead shows keeps its class, and no pause or tachycardia appears.
TEST(HardRecordingDay, NoBeatLostWhereOnlyTheSecondLeadIsNoisy) {
  const HardRecording h = FusionTriplets(24 * 60, 0, true);
  const HardScore s = Analyse(h);
  EXPECT_EQ(s.noisy_lead_lost, 0) << "of " << s.noisy_lead_truth;
  EXPECT_EQ(s.pauses, 0) << "longest interval " << s.longest_gap << " samples";
  EXPECT_EQ(s.tachycardias, 0);
  EXPECT_EQ(s.normal_missed + s.normal_miscalled, 0)
      << s.normal_missed << " normal beats missed, " << s.normal_miscalled << " called otherwise";
  // Relearning sets in four times; the beat where it sets in keeps its class, as every other does.
  EXPECT_EQ(s.ventricular_found, s.ventricular_truth);
  EXPECT_GE(s.VentricularPredictivity(), 99.9) << s.ventricular_right << " of " << s.ventricular_calls;
}

// A day of the drifting fusion beat, which relearns the normal shape about fifty times: the beat
// measured where relearning sets in is classified after it with its own shape, not written as a
// normal beat for the shape that was discarded.
TEST(HardRecordingDay, TheBeatWhereRelearningSetsInKeepsItsClass) {
  const HardRecording h = DriftingFusion(24 * 60);
  const HardScore s = Analyse(h);
  EXPECT_GE(s.VentricularSensitivity(), 99.9) << s.ventricular_found << " of " << s.ventricular_truth;
  EXPECT_GE(s.VentricularPredictivity(), 99.9) << s.ventricular_right << " of " << s.ventricular_calls;
}

// The recording delayed by `shift` samples of silence, its end cut to keep whole minutes.
HardRecording Delayed(HardRecording h, int shift) {
  for (auto& lead : h.rec.lead) {
    lead.insert(lead.begin(), static_cast<size_t>(shift), int16_t{0});
    lead.resize(lead.size() - static_cast<size_t>(shift));
  }
  for (PlacedBeat& b : h.beats) b.centre += shift;
  return h;
}

// Recordings of frequent ventricular ectopy, each with its truth, at every shift of 0..40 samples:
// where the beats fall on the sample grid decides whether a fault shows. What a physician signs must
// hold on each: the beat list begins within the recording's first two seconds;
// no ventricular tachycardia, which none of the truths has; at most 1 % of the normal beats lost or
// miscalled; the ventricular beats found and called as the truth has them; and where only the second
// lead is noisy, the beats that the first shows cleanly keep their class.
struct ShiftedCase {
  const char* name;
  HardRecording (*make)(int shift);
  double ventricular_sensitivity;  // at least, %
  double lost_in_noise;            // at most, % of the beats where only the second lead is noisy
};

void PrintTo(const ShiftedCase& c, std::ostream* os) { *os << c.name; }

constexpr ShiftedCase kShiftedCases[] = {
    // Triplets that begin with a fusion beat; the normal beat after them is normal.
    {"fusion_triplets", [](int shift) { return FusionTriplets(10, shift); }, 99.0, 0.0},
    // The same with bursts of noise on the second lead alone.
    {"fusion_triplets_second_lead_noisy", [](int shift) { return FusionTriplets(10, shift, true); }, 99.0,
     0.0},
    // The normal beat after each triplet turned over on the second lead: the rules may call it
    // ventricular, but it must not join the run's class and make a tachycardia of the triplet.
    {"fusion_triplets_changed_beat_after",
     [](int shift) { return FusionTriplets(10, shift, false, TurnedOverOnSecondLead(NormalShape())); }, 99.0,
     0.0},
    // Learning takes long here: its first passes fail on the many ventricular beats.
    {"small_normals_beside_large_ventricular",
     [](int shift) { return Delayed(SmallNormalsBesideLargeVentricular(10), shift); }, 99.0, 0.0},
    {"bigeminy_from_the_first_beat", [](int shift) { return Delayed(BigeminyFromStart(10), shift); }, 99.0,
     0.0},
    // Beats of three sizes: a small ventricular beat after a large normal one stays below the
    // detector's threshold and must be found by searching the long interval again.
    {"small_ventricular_after_large_normals", [](int shift) { return Delayed(AmplitudeCycles(10), shift); },
     99.0, 0.0},
};

class ShiftedRecordings : public ::testing::TestWithParam<std::tuple<ShiftedCase, int>> {};

TEST_P(ShiftedRecordings, StartNoTachycardiaNoBeatLostToOneNoisyLead) {
  const auto& [c, first] = GetParam();
  for (int shift = first; shift < first + 5 && shift <= 40; ++shift) {
    SCOPED_TRACE("shifted by " + std::to_string(shift) + " samples");
    const HardRecording h = c.make(shift);
    const HardScore s = Analyse(h);
    EXPECT_GE(s.first_written, 0);
    EXPECT_LT(s.first_written, beat_engine::MsToSamples(2000));
    EXPECT_EQ(s.tachycardias, 0);
    EXPECT_LE(s.normal_missed + s.normal_miscalled, s.normal_truth / 100)
        << s.normal_missed << " normal beats missed, " << s.normal_miscalled << " called otherwise";
    EXPECT_GE(s.VentricularSensitivity(), c.ventricular_sensitivity)
        << s.ventricular_found << " of " << s.ventricular_truth;
    EXPECT_GE(s.VentricularPredictivity(), 99.0) << s.ventricular_right << " of " << s.ventricular_calls;
    EXPECT_LE(100.0 * s.noisy_lead_lost, c.lost_in_noise * s.noisy_lead_truth)
        << s.noisy_lead_lost << " of " << s.noisy_lead_truth;
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, ShiftedRecordings,
                         ::testing::Combine(::testing::ValuesIn(kShiftedCases), ::testing::Range(0, 41, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<ShiftedCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_from_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace

// A ventricular tachycardia whose complexes alternate between a wide shape and one close to the
// normal beat on a lead reads as bigeminy when every second beat is called normal. Wherever the
// sample grid falls, runs of 16 are reported as tachycardias (a third at least: without a wide
// beat right before it the alternate shape still passes for normal), and no normal beat is lost.
TEST(HardRecordingRuns, AnAlternatingTachycardiaIsReportedAsOne) {
  for (int phase = 0; phase < 5; ++phase) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const HardRecording h = AlternatingTachycardia(30, phase);
    const HardScore s = Analyse(h);
    const int runs = static_cast<int>(s.ventricular_truth / 16);
    EXPECT_GE(3 * s.tachycardias, runs) << s.tachycardias << " of " << runs << " runs reported";
    EXPECT_GE(s.VentricularSensitivity(), 60.0);
    EXPECT_GE(s.VentricularPredictivity(), 99.0);
    EXPECT_LE(s.normal_missed + s.normal_miscalled, s.normal_truth / 100);
  }
}

// A slow run of wide beats after minutes of sinus rhythm is an idioventricular rhythm, not a new
// normal shape: relearning on it once thirty of its beats were called ventricular made the rest of
// each episode normal. Wherever the sample grid falls, the episodes' beats stay ventricular, each
// episode is reported as a tachycardia, and no normal beat is lost.
TEST(HardRecordingRuns, AnIdioventricularRhythmStaysVentricular) {
  for (int phase = 0; phase < 5; phase += 2) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const HardRecording h = IdioventricularEpisodes(30, phase);
    const HardScore s = Analyse(h);
    EXPECT_GE(s.VentricularSensitivity(), 95.0);
    EXPECT_GE(s.VentricularPredictivity(), 99.0);
    EXPECT_GE(s.tachycardias, s.ventricular_truth / 90);
    EXPECT_LE(s.normal_missed + s.normal_miscalled, s.normal_truth / 100);
  }
}

// A bundle branch block that sets in at the sinus pace changes the normal shape: the engine
// relearns it once thirty of its beats were called ventricular, as it does for a shape learned on
// ectopic beats, and calls the rest normal. The class of those thirty then joins the relearned
// shape's, so they are written normal too and no tachycardia opens the block. Only a run clearly
// slower than the normal rhythm before it is kept ventricular.
TEST(HardRecordingRuns, ABundleBranchBlockAtTheSinusPaceIsRelearned) {
  for (int phase = 0; phase < 5; phase += 2) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const HardScore s = Analyse(BundleBranchBlockOnset(20, phase));
    EXPECT_LE(s.normal_missed + s.normal_miscalled, 5);
    EXPECT_EQ(s.tachycardias, 0);
  }
}

// A beat in noise says nothing of the shape, for or against: the run of late ventricular calls
// that relearns the block passes over it instead of starting again. Started again at every noisy
// beat, a run never reached its length and the whole block stayed ventricular.
TEST(HardRecordingRuns, NoiseAmongTheBlockedBeatsDoesNotPutOffTheirRelearning) {
  for (int phase = 0; phase < 5; phase += 2) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const HardScore s = Analyse(BundleBranchBlockOnsetInNoise(20, 20, phase));
    EXPECT_LE(s.normal_missed + s.normal_miscalled, 5);
    EXPECT_EQ(s.tachycardias, 0);
  }
}

// The blocked beats after the artefact open a class with no prematurity of their own; once the
// guard has relearned the shape that class must still be able to rejoin the normal beats like it.
TEST(HardRecordingRuns, ABlockSettingInAfterAnArtefactRejoinsTheNormalBeatsOnceRelearned) {
  for (int phase = 0; phase < 5; phase += 2) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const HardScore s = Analyse(BundleBranchBlockOnsetAfterAnArtefact(12, phase));
    EXPECT_LE(s.normal_missed + s.normal_miscalled, 5);
    EXPECT_EQ(s.tachycardias, 0);
  }
}
