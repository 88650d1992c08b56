#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "analysis/engine/engine_math.h"

// Ring layout shared by the detector, the measurement and the shape stores of the built-in engine.
// Live slots 25..99 hold the last 75 samples (600 ms); slots 0..24 mirror 75..99 and slots
// 100..149 mirror 25..74, so that a window from 25 slots before to 50 slots after any live slot is
// contiguous. Channel 2 of the engine is always zero and is not stored.
namespace beat_engine {

constexpr int kRingSlots = 150;
constexpr int kLiveFirst = 25;
constexpr int kLiveCount = 75;
constexpr int kLiveLast = kLiveFirst + kLiveCount - 1;
constexpr int kChannels = 2;

using Shape = std::array<int16_t, kRingSlots>;
using ShapePair = std::array<Shape, kChannels>;

// Index into a ring, wrapped onto 0..149 (for windows whose far end would leave the array).
inline int RingSlot(int slot) {
  if (slot >= 0 && slot < kRingSlots) return slot;
  return ((slot % kRingSlots) + kRingSlots) % kRingSlots;
}

// The shape slot a live slot takes when a beat is aligned by offset: the live slots with the 25
// slots on either side that a shift may reach.
constexpr int kAlignedDepth = kLiveFirst + kLiveCount + kLiveFirst;
inline int AlignedSlot(int slot, int offset) {
  const int aligned = slot - offset;
  if (aligned >= 0 && aligned < kAlignedDepth) return aligned;
  return ((aligned % kAlignedDepth) + kAlignedDepth) % kAlignedDepth;
}

// Copies the live slot to its mirror.
inline void MirrorSlot(Shape& shape, int slot) {
  shape[slot < kLiveFirst + 50 ? slot + kLiveCount : slot - kLiveCount] = shape[slot];
}

// Refreshes every mirror from the live slots.
void MirrorAll(Shape& shape);

struct SampleRings {
  ShapePair raw{};    // samples as read
  ShapePair deriv{};  // d[s] = x[s-1] + x[s-2] - x[s-4] - x[s-5]
  int writer = 0;     // 0..74; the next sample goes to slot 25 + writer

  void Clear() {
    raw = {};
    deriv = {};
  }
};

// The part of the detector state that the learning pass saves at its first beat and restores when
// it rewinds. Entry 0 of the three-value fields is the sum of both leads, 1 the first, 2 the second.
struct DetectorLevels {
  int16_t lead_mode = 3;  // 1 first channel, 2 second, 3 sum
  int16_t window_count = 0;
  int32_t windows_seen = 0;
  std::array<int16_t, 3> window_max{};
  std::array<std::array<int16_t, 5>, 3> peak_ring{};
  std::array<int16_t, 3> peak_index{};
  std::array<int16_t, 3> beat_peak{};
  int16_t since_detection = 0;
  int16_t high_threshold = 0;
  int16_t middle_threshold = 0;
  int16_t low_threshold = 0;
  int16_t tracking_level = 0;
  // The peaks of the last five detected beats, and the low threshold learned from them that
  // applies late after a beat when large beats dominate the window peaks.
  std::array<std::array<int16_t, 5>, 3> beat_peak_ring{};
  std::array<int16_t, 3> beat_peak_index{};
  int16_t recovered_threshold = 0;
};

// The QRS detector: rectified 5-tap derivative of both leads against three adaptive thresholds
// learned over 2-second windows. One call per sample; no allocation.
class QrsDetector {
 public:
  static constexpr int kWarmupWindows = 5;
  static constexpr int kWindowSamples = 250;
  static constexpr int kRefractory = 25;
  static constexpr int kLongGap = 250;
  static constexpr int16_t kFloor = 100;
  static constexpr int16_t kFlatWindow = 300;
  static constexpr int16_t kEarlyWindow = 47;
  static constexpr int16_t kEarlyWindowRegular = 32;
  // From 496 ms after a beat a smaller beat may follow a large one.
  static constexpr int16_t kRecoveryDelay = MsToSamples(496);
  static constexpr int32_t kRecoveredFloorDivisor = 8;
  // A P wave's slopes fall quiet for this long before its QRS, whose first slope follows the P
  // wave's steepest one by at least this much; the notch of one wide complex is shorter.
  static constexpr int16_t kQuietBeforeQrs = MsToSamples(40);
  static constexpr int16_t kPWaveToQrs = MsToSamples(128);
  // The shortest distance at which a QRS on the lead the P wave left flat may take the detection,
  // and the share of the typical beat's slope it must reach on the sum then.
  static constexpr int16_t kShortestPr = MsToSamples(48);
  static constexpr int32_t kEarlyQrsShareNumerator = 4;
  static constexpr int32_t kEarlyQrsShareDenominator = 5;
  // The smaller margin of a QRS over the P-like complex, for a QRS reaching this share of the
  // typical beat's slope.
  static constexpr int32_t kQrsOverPWaveNumerator = 4;
  static constexpr int32_t kQrsOverPWaveDenominator = 3;
  static constexpr int32_t kTypicalShareNumerator = 3;
  static constexpr int32_t kTypicalShareDenominator = 4;
  // The longest P-R interval: the watch for a P wave's QRS goes on past the beat's processing
  // until then.
  static constexpr int16_t kLongestPr = MsToSamples(320);
  // In the early window after a beat unlike the learned shape (a ventricular beat), a complex at
  // least this steep is the next beat of a run, not that beat's T wave: 3/4 of the beat's own peak
  // slope, half the typical beat's and twice the floor (a T wave's slopes are far flatter).
  static constexpr int32_t kRunBeatSlopeNumerator = 3;
  static constexpr int32_t kRunBeatSlopeDenominator = 4;
  static constexpr int16_t kRunBeatFloor = 2 * kFloor;

  // Processes the slot named by the detector index (the slot just written into the rings) and
  // advances the index. Returns the live slot of a beat detected at this sample, or -1.
  int32_t BeatEngineDetectQRS(SampleRings& rings);
  // Watches the complex right after a detection; may ask for the detection to move later.
  void BeatEngineTrackPeak();
  void WatchForQrsAfterPWave();
  // The watch after the P-like beat was processed: a QRS found then is a new detection, marked as
  // following its P wave (after_p_wave).
  void WatchAfterProcessing();
  // Whether a complex after the P-like one is steep enough against it to be its QRS.
  [[nodiscard]] bool SteepEnoughAfterPWave(int16_t value) const;

  // The lead (1 or 2) a P-like complex leaves nearly flat where the typical beat shows on it, or 0.
  [[nodiscard]] int16_t FlatTellingLead() const;
  // Whether the complex now is that P wave's QRS, rising on the lead the P wave left flat.
  [[nodiscard]] bool QrsOnTheFlatLead() const;
  // The same before the P-R interval's distance, for a complex of the typical beat's size.
  [[nodiscard]] bool EarlyQrsOnTheFlatLead() const;
  void FollowTheFlatLead();
  // Follows the lead a P-like complex left flat; true when a QRS on it took the detection. Out of
  // line: the watch runs for nearly every beat, with a flat lead for few.
  [[gnu::noinline]] bool QrsAfterTheFlatLead();
  static int16_t SecondLowestOfFive(const std::array<int16_t, 5>& values);
  // Without sorting: the middle of the fifth value and the two pairs' larger low and smaller high.
  static int16_t MedianOfFive(const std::array<int16_t, 5>& v) {
    const int16_t low = std::max(std::min(v[0], v[1]), std::min(v[2], v[3]));
    const int16_t high = std::min(std::max(v[0], v[1]), std::max(v[2], v[3]));
    return std::max(std::min(v[4], low), std::min(std::max(v[4], low), high));
  }
  // Once a beat; kept out of line so that the per-sample path stays small.
  [[gnu::noinline]] void UpdateDetectionThresholds(int ring);
  void PushWindowPeaks();
  void TestDetectionThreshold(int slot, int16_t threshold, int16_t value);
  void LearnLevels(int16_t sum, int16_t first, int16_t second);
  void TestThresholds(int slot, int16_t sum, int16_t first, int16_t second);
  // The threshold of the early window: the high one, or after a beat unlike the learned shape the
  // run beat's.
  [[nodiscard]] int16_t EarlyThreshold(int ring) const;
  [[nodiscard]] int16_t RunBeatThreshold(int ring) const;
  [[gnu::noinline]] void NoteSearchCandidate(int slot, int16_t since);
  // Takes the search-back candidate as the beat detected at its slot; returns that slot.
  int32_t DetectSearchCandidate();

  DetectorLevels levels;
  int index = kLiveFirst;  // live slot the next call processes
  int16_t early_window = kEarlyWindow;
  int16_t regular_rhythm = 0;
  int16_t current_value = 0;
  int16_t detection_value = 0;
  int16_t tracking = 0;
  int16_t tracking_best = 0;
  // 1 once the detection moved to a complex under 4/5 of the typical beat's slope, which may
  // be a P wave before a small QRS; 2 once that complex has stayed under half its peak (moved_peak)
  // for kQuietBeforeQrs samples. since_moved counts the samples from the move.
  int16_t p_wave_watch = 0;
  int16_t moved_peak = 0;
  int16_t quiet_samples = 0;
  int16_t since_moved = 0;
  // 1 for a detection a P-R interval after a P-like beat already processed, steep enough against
  // that beat's complex (SteepEnoughAfterPWave): its QRS.
  int16_t after_p_wave = 0;
  int16_t typical_peak = 0;                    // the median peak of the last five beats on the detection lead
  std::array<int16_t, 2> typical_lead_peak{};  // the same on each lead
  std::array<int16_t, 2> current_lead{};       // each lead's slope at the sample processed
  int16_t flat_lead = 0;                       // the lead (1 or 2) a P-like complex left flat, or 0
  // 1 while that lead stays flat as the P-like complex goes on, 2 once the complex fell to half its
  // peak with the lead still flat, 0 once the lead rose within the complex.
  int16_t flat_held = 0;
  // 1 once the engine has learned the beat's shape and the last three intervals were steady (a
  // rhythm with P waves, not fibrillation).
  int16_t steady_rhythm = 0;
  // 1 once the engine has measured the beat detected last and found it unlike the learned shape on
  // every lead of telling size, both leads quiet; cleared by the next detection.
  int16_t after_unlike_beat = 0;
  int16_t retrigger = 0;
  int32_t detected_slot = 0;
  int16_t found = 0;
  // The largest complex since the last detection that stayed below the threshold but reached half
  // of it, after the early window: a small beat after a large one that a search-back may take.
  // search_candidate is set at the sample where a new one was found.
  int16_t search_value = 0;
  int32_t search_slot = 0;
  int16_t search_candidate = 0;
};

// After the quiet of a P-R segment and a P-R interval's distance, a complex reaching the tracking
// level and steep enough against the moved detection's peak takes the detection: the steep QRS after
// a P wave nearly as tall. The quiet, the distance and the margin keep a notched or wide complex on
// its first slope. Without the quiet (a P wave whose slopes never settle) the complex must be half
// again as steep: one complex's notch is never that far from its first slope and that much steeper.
// In the header, so that the engine's loop takes it inline: it runs at every sample of nearly every
// beat's P-R stretch.
[[gnu::always_inline]] inline void QrsDetector::WatchForQrsAfterPWave() {
  retrigger = 0;
  found = 0;
  since_moved = SatIncrement16(since_moved);
  // Nearly every beat is watched, few of them with a lead left flat.
  if (flat_lead != 0 && QrsAfterTheFlatLead()) return;
  const bool qrs_due = since_moved >= kPWaveToQrs && current_value >= levels.tracking_level;
  if (p_wave_watch == 1 && !(qrs_due && 2 * int32_t{current_value} >= 3 * int32_t{moved_peak})) {
    moved_peak = std::max(moved_peak, current_value);
    quiet_samples = 2 * current_value < moved_peak ? static_cast<int16_t>(quiet_samples + 1) : int16_t{0};
    if (quiet_samples >= kQuietBeforeQrs) p_wave_watch = 2;
  } else if (qrs_due && (p_wave_watch == 1 || SteepEnoughAfterPWave(current_value))) {
    tracking = 0;
    p_wave_watch = 0;
    retrigger = 1;
  }
}

[[gnu::always_inline]] inline void QrsDetector::WatchAfterProcessing() {
  if (since_moved >= kLongestPr) {
    p_wave_watch = 0;
    return;
  }
  WatchForQrsAfterPWave();
  after_p_wave = retrigger;
}

}  // namespace beat_engine
