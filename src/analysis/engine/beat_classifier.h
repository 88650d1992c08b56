#pragma once

#include <array>
#include <cstdint>

#include "analysis/engine/qrs_detector.h"
#include "analysis/engine/rule_steps.h"

// The classification rules of the built-in engine as one pure function: what the rules read of
// the beat being classified (B), of its neighbours and of the engine's memory goes in; the class,
// the group, the marks for the rhythm rules and the relearning supervisor, and whether the learned
// shape may follow B come out. The engine keeps the state around it (beat_classifier.cpp).
//
// Units: correlations are signed squared correlation coefficients x 10000 (8100 is r = 0.9);
// amplitudes and samples are the engine's sample units (5 µV each, 200 per mV); intervals are ms.
namespace beat_engine {

// Classifier results.
constexpr int16_t kResultNormal = 1;
constexpr int16_t kResultVentricular = 5;
constexpr int16_t kResultArtefact = 50;
constexpr int16_t kTakenBack = 1000;  // the class history's mark of a beat taken back

// The prematurity of a beat without valid intervals around it.
constexpr double kNoIntervals = 100.0;

// Raw samples of B around its fiducial slot: slots -8 to +21.
constexpr int kWindowFirst = -8;
constexpr int kWindowSlots = 30;

struct ClassifierChannel {
  int32_t correlation = 0;       // B against the learned normal shape
  int32_t next_correlation = 0;  // the beat after B against it
  int32_t noise_score = 0;       // slope reversals around B
  int32_t next_noise_score = 0;
  int32_t previous_noise_score = 0;  // the beat before B
  int32_t amplitude = 0;             // peak to peak
  int32_t next_amplitude = 0;
  int32_t maximum = 0;
  int32_t minimum = 0;
  int32_t previous_maximum = 0;
  int32_t previous_minimum = 0;
  int32_t mean_amplitude = 0;                   // of the learned normal beats; 0 before learning
  int32_t last_normal_amplitude = 0;            // of the last beat classed normal
  int32_t normal_amplitude_before = 0;          // of the normal beat before that
  int32_t last_normal_correlation = 0;          // of the last beat classed normal
  int32_t clean_normal_correlation = 0;         // of the last normal beat that followed a clean-similar one
  bool noise_marked = false;                    // B's baseline or extremes jumped against a neighbour
  bool level_shift = false;                     // B's baseline left the slow baseline
  bool baseline_step = false;                   // the baseline stepped across B
  bool baseline_jump_before = false;            // between the beat before B and B
  bool baseline_jump_after = false;             // between B and the beat after
  bool previous_spike = false;                  // the spike mark as the last beat left it
  int32_t qrs_span = 0;                         // samples from the first to the last steep slot of B
  int32_t normal_qrs_span = 0;                  // the same on the learned normal shape
  std::array<int16_t, kWindowSlots> samples{};  // raw, slots kWindowFirst.. around B's fiducial
};

struct ClassifierInput {
  std::array<ClassifierChannel, 2> channel{};
  bool have_normal = false;  // a beat has been classed normal since learning
  int32_t coupling_ms = 0;   // the interval before B
  int32_t following_ms = 0;  // the interval after B
  int32_t preceding_ms = 0;  // the interval before that
  bool regular_rhythm = false;
  std::array<int16_t, 3> class_history{1, 1, 0};  // the last three output classes, newest last
  int16_t last_result = kResultNormal;
  bool not_taken_back = true;  // the last beat was not taken back
  bool clean_before = true;    // the beat before B was clean and similar to the learned shape
  int32_t samples_since_adaptation = 0;
  bool reanalysis = false;  // the pass after learning runs again over the learning beats
  RuleSteps steps_off;      // the rule steps after the group cascade that are switched off
};

// The features the rules decide on, per channel where paired.
struct ClassifierFeatures {
  std::array<int32_t, 2> correlation{};
  std::array<int32_t, 2> next_correlation{};
  std::array<int32_t, 2> noise_score{};
  std::array<int32_t, 2> amplitude{};
  std::array<int32_t, 2> mean_amplitude{};
  std::array<int32_t, 2> mean_deviation{};    // |mean amplitude - amplitude|; 0 before learning
  std::array<int32_t, 2> normal_deviation{};  // |last normal amplitude - amplitude|
  std::array<int32_t, 2> normal_excess{};     // last normal amplitude - amplitude
  std::array<int32_t, 2> normal_change{};     // |last normal amplitude - the one before|
  // The correlation coefficient x 100 against the last normal beat's: negative when B fits the
  // learned shape worse than the last normal beat did.
  std::array<double, 2> shape_change{};
  std::array<double, 2> normal_shape_trend{};  // the same between the last two normal beats
  std::array<bool, 2> noise_marked{};
  double prematurity = 1.0;  // 2 x coupling / (coupling + following)
  int32_t coupling_ms = 0;
  int32_t following_ms = 0;
};

struct ClassifierMarks {
  bool quiet_after = false;
  std::array<bool, 2> spike{};
  std::array<bool, 2> plateau{};
  bool small_beat = false;
  bool diminutive = false;
  bool doubtful = false;
  bool mismatch_first = false;
  bool mismatch_second = false;
  bool mismatch_both = false;
  bool mismatch_telling = false;  // a normal call loose on the only lead of telling size
  bool similar = false;
  bool huge = false;
};

struct ClassifierDecision {
  int16_t result = kResultNormal;
  // Before the on-time normal override: what counts a run of ventricular beats.
  int16_t rule_result = kResultNormal;
  int32_t group = 0;
  bool clean_after = true;  // the beat after B is clean and similar
  bool adapt_reference = false;
  ClassifierMarks marks;
  ClassifierFeatures features;
};

[[nodiscard]] ClassifierDecision ClassifyBeat(const ClassifierInput& in);

// The QRS span of one lead of a derivative shape: slots from the first to the last one near the
// extreme where the slope reaches a third of its peak there.
[[nodiscard]] int32_t QrsSpanAround(const Shape& deriv, int32_t extreme);

}  // namespace beat_engine
