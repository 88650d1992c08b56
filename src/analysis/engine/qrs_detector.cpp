#include "analysis/engine/qrs_detector.h"

#include <algorithm>
#include <cassert>

#include "analysis/engine/engine_math.h"

namespace beat_engine {

// MirrorSlot on every live slot, as two block copies: the last 25 live slots to the front, the
// first 50 behind the live ones.
void MirrorAll(Shape& shape) {
  constexpr int kBehind = kRingSlots - (kLiveLast + 1);
  const auto live = shape.begin() + kLiveFirst;
  std::copy(live + kLiveCount - kLiveFirst, live + kLiveCount, shape.begin());
  std::copy(live, live + kBehind, live + kLiveCount);
}

namespace {

// The rectified slopes of one sample: both leads summed, and each lead. Three scalars, not an
// array: an array was stored in halves and read back whole, which stalled every sample.
struct Slopes {
  int16_t sum;
  int16_t first;
  int16_t second;
};

// Writes the sample's slot and its derivative, with their mirrors, and returns the slopes.
inline Slopes Derive(SampleRings& rings, int s) {
  const int mirror = s < kLiveFirst + 50 ? s + kLiveCount : s - kLiveCount;
  int32_t magnitude[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    Shape& x = rings.raw[c];
    x[mirror] = x[s];
    // Saturated rather than wrapped: a clipped lead must not flip the sign of its slope.
    const int16_t d = Sat16(int32_t{x[s - 1]} + x[s - 2] - x[s - 4] - x[s - 5]);
    rings.deriv[c][s] = d;
    rings.deriv[c][mirror] = d;
    magnitude[c] = Abs32(d);
  }
  return {Sat16(int32_t{magnitude[0]} + magnitude[1]), Sat16(magnitude[0]), Sat16(magnitude[1])};
}

}  // namespace

int32_t QrsDetector::BeatEngineDetectQRS(SampleRings& rings) {
  const int s = index;
  const Slopes slopes = Derive(rings, s);
  DetectorLevels& lv = levels;
  lv.since_detection = SatIncrement16(lv.since_detection);
  LearnLevels(slopes.sum, slopes.first, slopes.second);
  if (lv.windows_seen < kWarmupWindows) {
    lv.since_detection = 0;
  } else {
    TestThresholds(s, slopes.sum, slopes.first, slopes.second);
  }
  index = index == kLiveLast ? kLiveFirst : index + 1;
  if (found == 1) {
    found = 0;
    return detected_slot;
  }
  return -1;
}

// The window peaks that set the thresholds, and the peaks of the beat just detected.
inline void QrsDetector::LearnLevels(int16_t sum, int16_t first, int16_t second) {
  DetectorLevels& lv = levels;
  if (lv.window_count < kWindowSamples) {
    lv.window_max[0] = std::max(lv.window_max[0], sum);
    lv.window_max[1] = std::max(lv.window_max[1], first);
    lv.window_max[2] = std::max(lv.window_max[2], second);
    ++lv.window_count;
  }
  if (lv.since_detection < kRefractory + 1) {
    lv.beat_peak[0] = std::max(lv.beat_peak[0], sum);
    lv.beat_peak[1] = std::max(lv.beat_peak[1], first);
    lv.beat_peak[2] = std::max(lv.beat_peak[2], second);
  }
  if (lv.window_count == kWindowSamples) {
    PushWindowPeaks();
    lv.window_count = 0;
    if (lv.windows_seen < kWarmupWindows + 1) ++lv.windows_seen;
    lv.window_max = {};
  }
}

// After the refractory period the high threshold applies, after the early window the low one,
// and after a long gap the floor.
inline void QrsDetector::TestThresholds(int slot, int16_t sum, int16_t first, int16_t second) {
  DetectorLevels& lv = levels;
  const int ring = lv.lead_mode == 1 ? 1 : lv.lead_mode == 2 ? 2 : 0;
  const int16_t since = lv.since_detection;
  if (since == kRefractory) UpdateDetectionThresholds(ring);
  if (since >= 1) {
    current_value = ring == 0 ? sum : ring == 1 ? first : second;
    current_lead = {first, second};
  }
  if (since <= kRefractory) return;
  // The early window always ends between the refractory period and the long gap.
  assert(early_window > kRefractory && early_window <= kLongGap);
  const int16_t threshold = since <= early_window     ? EarlyThreshold(ring)
                            : since <= kRecoveryDelay ? lv.low_threshold
                            : since <= kLongGap       ? lv.recovered_threshold
                                                      : kFloor;
  // Half the threshold is rarely reached between beats: the candidate test costs one comparison.
  if (2 * current_value >= threshold && current_value < threshold) NoteSearchCandidate(slot, since);
  TestDetectionThreshold(slot, threshold, current_value);
}

inline int16_t QrsDetector::EarlyThreshold(int ring) const {
  return after_unlike_beat != 0 ? RunBeatThreshold(ring) : levels.high_threshold;
}

// Never above the high threshold nor below the low one. The beat's peak slope is the one learned
// since its detection (beat_peak), kept until the next detection.
int16_t QrsDetector::RunBeatThreshold(int ring) const {
  const DetectorLevels& lv = levels;
  const int16_t steep =
      std::max({Sat16(kRunBeatSlopeNumerator * int32_t{lv.beat_peak[ring]} / kRunBeatSlopeDenominator),
                Sat16(int32_t{typical_peak} / 2), kRunBeatFloor, lv.low_threshold});
  return std::min(lv.high_threshold, steep);
}

// The early window keeps T waves out of the candidates, as it keeps them out of detection.
void QrsDetector::NoteSearchCandidate(int slot, int16_t since) {
  if (since <= early_window || since > kLongGap || current_value <= search_value) return;
  search_value = current_value;
  search_slot = slot;
  search_candidate = 1;
}

int32_t QrsDetector::DetectSearchCandidate() {
  after_p_wave = 0;
  detection_value = search_value;
  after_unlike_beat = 0;
  tracking = 1;
  p_wave_watch = 0;
  levels.beat_peak = {};
  detected_slot = search_slot;
  found = 0;
  levels.since_detection = 0;
  search_value = 0;
  search_candidate = 0;
  return search_slot;
}

void QrsDetector::BeatEngineTrackPeak() {
  if (p_wave_watch != 0) {
    WatchForQrsAfterPWave();
    return;
  }
  if (current_value >= levels.tracking_level ||
      (current_value > detection_value && current_value > tracking_best)) {
    tracking_best = current_value;
    retrigger = 1;
    // A complex under 4/5 of the typical beat's slope may be a P wave as large as a small QRS: the
    // detection moves on once more if a clearly larger complex follows.
    tracking = 5 * int32_t{current_value} < 4 * int32_t{typical_peak} ? 1 : 0;
    flat_lead = tracking != 0 ? FlatTellingLead() : int16_t{0};
    flat_held = flat_lead != 0 ? 1 : 0;
    p_wave_watch = tracking;
    moved_peak = current_value;
    quiet_samples = 0;
    since_moved = 0;
  } else {
    tracking = 1;
    retrigger = 0;
    found = 0;
  }
}

bool QrsDetector::QrsAfterTheFlatLead() {
  FollowTheFlatLead();
  if ((since_moved >= kPWaveToQrs && QrsOnTheFlatLead()) || EarlyQrsOnTheFlatLead()) {
    tracking = 0;
    p_wave_watch = 0;
    retrigger = 1;
    return true;
  }
  return false;
}

// Half again the P-like complex's slope, or a third again where the complex reaches 3/4 of the
// typical beat's: a QRS that steep is a beat of its own size, while a wide complex's second slope
// after a flat first one stays small against the typical beat.
bool QrsDetector::SteepEnoughAfterPWave(int16_t value) const {
  const int32_t v = value;
  if (2 * v >= 3 * int32_t{moved_peak}) return true;
  return kQrsOverPWaveDenominator * v >= kQrsOverPWaveNumerator * int32_t{moved_peak} &&
         kTypicalShareDenominator * v >= kTypicalShareNumerator * int32_t{typical_peak};
}

// A P wave may be as steep as a fading QRS on the sum of the leads and yet stay under a quarter of
// the typical beat's slope on the other lead, where the QRS shows clearly.
int16_t QrsDetector::FlatTellingLead() const {
  if (steady_rhythm == 0 || current_value >= typical_peak) return 0;
  for (size_t c = 0; c < 2; ++c) {
    const int32_t typical = typical_lead_peak[c];
    if (4 * typical >= typical_peak && 4 * int32_t{current_lead[c]} < typical)
      return static_cast<int16_t>(c + 1);
  }
  return 0;
}

// After the P wave's quiet, its QRS reaches half the typical beat's slope on the lead the P wave left
// flat, while on the sum it may be hardly steeper than the P wave (no margin over it is asked).
bool QrsDetector::QrsOnTheFlatLead() const {
  if (flat_lead == 0 || p_wave_watch != 2) return false;
  const size_t c = static_cast<size_t>(flat_lead - 1);
  return 2 * int32_t{current_lead[c]} >= typical_lead_peak[c] && current_value >= moved_peak;
}

// A P wave leaves its flat lead flat until its slopes fall to half their peak; the first slope of a
// wide complex may be flat on a lead at first and rise on it before it falls.
void QrsDetector::FollowTheFlatLead() {
  if (flat_held != 1) return;
  const size_t c = static_cast<size_t>(flat_lead - 1);
  if (4 * int32_t{current_lead[c]} >= typical_lead_peak[c])
    flat_held = 0;
  else if (2 * current_value < moved_peak)
    flat_held = 2;
}

// A short P-R interval: the QRS follows the P wave by less than the watch's distance and would be
// folded into the P-like peak. It is taken only where the P wave left a lead flat on which this
// complex now rises to half the typical beat's slope, and where it is a typical beat's size and half
// again as steep as the P wave on the sum: the later slope of one wide complex rises on the same
// leads as its first.
bool QrsDetector::EarlyQrsOnTheFlatLead() const {
  if (flat_held != 2 || p_wave_watch != 1 || since_moved < kShortestPr) return false;
  const size_t c = static_cast<size_t>(flat_lead - 1);
  const int32_t v = current_value;
  return 2 * int32_t{current_lead[c]} >= typical_lead_peak[c] && 2 * v >= 3 * int32_t{moved_peak} &&
         kEarlyQrsShareDenominator * v >= kEarlyQrsShareNumerator * int32_t{typical_peak};
}

int16_t QrsDetector::SecondLowestOfFive(const std::array<int16_t, 5>& values) {
  int lowest = 0;
  for (int i = 1; i < 5; ++i)
    if (values[i] < values[lowest]) lowest = i;
  int second = lowest == 0 ? 1 : 0;
  for (int i = 0; i < 5; ++i)
    if (i != lowest && values[i] < values[second]) second = i;
  return values[second];
}

void QrsDetector::UpdateDetectionThresholds(int ring) {
  DetectorLevels& lv = levels;
  const int32_t m = SecondLowestOfFive(lv.peak_ring[ring]);
  const int32_t p = lv.beat_peak[ring];
  if (regular_rhythm) {
    lv.high_threshold = Sat16(11 * m / 16);
    lv.low_threshold = Sat16(m / 3);
  } else {
    lv.high_threshold = Sat16(11 * std::max(m, p) / 16);
    lv.low_threshold = Sat16(8 * m / 25);
  }
  lv.tracking_level = Sat16(9 * m / 20);
  lv.high_threshold = std::max(lv.high_threshold, kFloor);
  lv.middle_threshold = std::max(lv.middle_threshold, kFloor);
  lv.low_threshold = std::max(lv.low_threshold, kFloor);

  // Window peaks at least twice the typical beat's come from large ectopic beats in most windows;
  // a low threshold from them misses the normal beats between, so late after a beat the
  // threshold is learned from the typical beat instead.
  for (int r = 0; r < 3; ++r) {
    const int i = lv.beat_peak_index[r];
    lv.beat_peak_ring[r][i] = lv.beat_peak[r];
    lv.beat_peak_index[r] = static_cast<int16_t>(i == 4 ? 0 : i + 1);
  }
  // The median, not the second lowest: one small beat among them (a small ectopic beat) must not
  // bring the threshold down to where P waves of the large beats reach it. Nor may it fall below
  // an eighth of the window peaks.
  for (int r = 1; r < 3; ++r)
    typical_lead_peak[static_cast<size_t>(r - 1)] = MedianOfFive(lv.beat_peak_ring[r]);
  const int32_t typical =
      ring == 0 ? MedianOfFive(lv.beat_peak_ring[0]) : typical_lead_peak[static_cast<size_t>(ring - 1)];
  typical_peak = Sat16(typical);
  lv.recovered_threshold = lv.low_threshold;
  if (typical > 0 && 2 * typical < m)
    lv.recovered_threshold = std::max(
        {Sat16(regular_rhythm ? typical / 3 : 8 * typical / 25), Sat16(m / kRecoveredFloorDivisor), kFloor});
}

void QrsDetector::PushWindowPeaks() {
  DetectorLevels& lv = levels;
  // A flat or disconnected window repeats the last peak instead of lowering the learned level.
  const bool flat = lv.window_max[0] < kFlatWindow;
  for (int r = 0; r < 3; ++r) {
    const int i = lv.peak_index[r];
    lv.peak_ring[r][i] = flat ? lv.peak_ring[r][i == 0 ? 4 : i - 1] : lv.window_max[r];
    lv.peak_index[r] = static_cast<int16_t>(i == 4 ? 0 : i + 1);
  }
}

void QrsDetector::TestDetectionThreshold(int slot, int16_t threshold, int16_t value) {
  if (value >= threshold) {
    // The QRS a P-R interval after a P-like beat may cross the threshold before the watch sees it.
    after_p_wave = p_wave_watch == 2 && since_moved >= kPWaveToQrs && since_moved < kLongestPr &&
                           SteepEnoughAfterPWave(value)
                       ? 1
                       : 0;
    detection_value = value;
    after_unlike_beat = 0;
    tracking = 1;
    p_wave_watch = 0;
    levels.beat_peak = {};
    detected_slot = slot;
    found = 1;
    levels.since_detection = 0;
    search_value = 0;
  } else {
    found = 0;
  }
}

}  // namespace beat_engine
