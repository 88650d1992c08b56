// Beat measurement, learning of the normal shape, detection lead choice, template assignment and
// the relearning supervisor of the built-in engine.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <span>

#include "analysis/engine/beat_correlate.h"
#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_units.h"

using namespace beat_engine;

namespace {

constexpr int kSearchBefore = 9;
constexpr int kMatchShift = 4;
constexpr int kClassShift = 16;
constexpr int kWindowBefore = 12;
constexpr int kWindowAfter = 13;
constexpr int32_t kLearnAccept = 8465;  // r = 0.92

// A beat similar to the learned normal beat (kSimilarRootSum) has no noise score and joins the
// normal group; a lead that follows the shape (kSimilarShape) keeps its few slope reversals and
// baseline changes: they are the complex's own.

// Noise scores (slope reversals around the complex): this many count even on a well-matched lead;
// a lead scoring kNoisyScore or more is noisy, kUnsteadyScore or more unsteady.
constexpr int32_t kManyReversals = 8;
constexpr int32_t kNoisyScore = 6;
constexpr int32_t kUnsteadyScore = 5;
// A slope reversal is a step against the direction of more than this, over 288 ms from 192 ms
// before the fiducial extreme.
constexpr int32_t kReversalStep = UvToUnits(95);
// A record noisier than the rules were set on (white noise of 0.1 mV) reverses its slope by that
// step on most samples, and no beat could be classed. There the step is the record's own noise:
// the upper quartile of its sample-to-sample steps over the first minutes, times 1.6. Only on a
// lead whose complex stands kNoiseClearance such quartiles high: a smaller deflection may be noise
// detected as a beat, which the fixed step tells.
constexpr int32_t kNoiseStepPercent = 160;
constexpr int32_t kNoiseClearance = 5;
constexpr int kReversalLead = MsToSamples(192);
constexpr int kReversalSteps = MsToSamples(288);

// The baseline is the mean of the samples 160..136 ms before the fiducial slot; the complex's
// extremes are searched from 64 ms before to 128 ms after it.
constexpr int kBaselineFrom = MsToSamples(160);
constexpr int kBaselineTo = MsToSamples(136);
constexpr int32_t kBaselineSamples = kBaselineFrom - kBaselineTo + 1;
constexpr int kComplexBefore = MsToSamples(64);
constexpr int kComplexAfter = MsToSamples(128);

// Baseline changes between neighbouring beats: a jump flag above kBaselineJump; a step, noise or
// level-shift mark above kBaselineChange, or kSteadyBaselineChange at slow rates (intervals above
// kLongIntervalMs).
constexpr int32_t kBaselineJump = UvToUnits(1250);
constexpr int32_t kBaselineChange = UvToUnits(2500);
constexpr int32_t kSteadyBaselineChange = UvToUnits(1250);
constexpr int32_t kLongIntervalMs = 512;
constexpr int32_t kLongFollowingIntervalMs = 450;
// The beat's maximum and minimum may move less at a slow rate (a coupling interval above
// kSlowCouplingMs), and less again where the learned beat is small.
constexpr int32_t kSlowCouplingMs = 650;
constexpr int32_t kSmallMeanSlow = UvToUnits(3000);
constexpr int32_t kExtremeChangeSlowSmall = UvToUnits(4000);
constexpr int32_t kExtremeChangeSlow = UvToUnits(5000);
constexpr int32_t kSmallMean = UvToUnits(4000);
constexpr int32_t kExtremeChangeSmall = UvToUnits(6500);
constexpr int32_t kExtremeChange = UvToUnits(7500);

// The noise level of a lead (0..3) falls after a run of kNormalRunCap normal beats, or of
// kShortNormalRun with no small beat among the last three.
constexpr int32_t kNormalRunCap = 6;
constexpr int32_t kShortNormalRun = 4;
constexpr int32_t kNoisiestLevel = 3;

// The detector's lead modes.
constexpr int16_t kLeadFirst = 1;
constexpr int16_t kLeadSecond = 2;
constexpr int16_t kLeadSum = 3;
// A lead whose beat is below 0.25 mV is too weak to detect on alone.
constexpr int32_t kWeakLeadAmplitude = UvToUnits(250);

// Learning: a lead of at most 0.5 mV is too small for its shape to count. After this many failed
// passes within half an hour learning makes do with fewer beats.
constexpr int32_t kSmallLearningAmplitude = UvToUnits(500);
constexpr int32_t kFailedPassesBeforeShortLearning = 5;
constexpr int32_t kFailedPassesWithinMinutes = 30;
constexpr int32_t kShortLearningBeats = 8;
// A learning that never completed still takes a shape from this many beats of its best pass.
constexpr int32_t kFewestMakeshiftBeats = 4;
constexpr int32_t kMostPassedOver = 64;
constexpr int32_t kPrematureLearningPercent = 85;
constexpr int32_t kRhythmIntervalMs = 2000;
// A relearning passes over beats this early against a regular pace known from before it.
constexpr int32_t kEarlyRelearningPercent = 75;
constexpr int32_t kRegularPaceDeviationPercent = 10;

// Template assignment: match parameters are coefficients x 100; an other-group class matches more
// loosely while the beat and the class stay below 1 mV on both leads, and only beats of nearly the
// same prematurity. A lead below 0.5 mV carries no shape worth matching.
constexpr int32_t kSmallBeatMatchParameter = 80;
constexpr int32_t kBigAmplitude = UvToUnits(1000);
constexpr double kPrematurityMatch = 0.15;
constexpr int32_t kQuietLead = UvToUnits(500);
// A match on one lead alone needs r this much higher (x 100): more where the other lead is quiet.
constexpr int32_t kSingleLeadMargin = 2;
constexpr int32_t kQuietLeadMargin = 5;

// Relearning: runs of beats in a row that make the learned shape doubtful. A run of late
// ventricular beats (coupled after more than kLateCouplingMs) explains single-lead mismatches
// once it is kVentricularExplainsMismatch long.
enum RelearnTrigger : size_t {
  kFirstMismatch,
  kSecondMismatch,
  kBothMismatch,
  kFirstMismatchNormal,
  kSecondMismatchNormal,
  kLateVentricular,
  kTellingLeadMismatch,
};
constexpr int32_t kMismatchRun = 10;
// Normal calls loose on the one lead of telling size: a longer run, as one lead tells less.
constexpr int32_t kTellingLeadMismatchRun = 30;
constexpr int32_t kLateVentricularRun = 30;
constexpr int32_t kVentricularExplainsMismatch = 5;
constexpr int32_t kLateCouplingMs = 500;
// A run of late ventricular beats whose mean interval exceeds the normal one by this percentage
// is an escape rhythm.
constexpr int32_t kEscapeSlowerPercent = 110;
// An escape rhythm holds for minutes at most; a run this long is the patient's rhythm under a shape
// its beats no longer have (the electrodes placed anew), whatever its pace.
constexpr int32_t kLongestEscapeRun = 150;

// A run of single-lead mismatches in which ventricular calls take 3 to 7 of every 10 beats is
// ectopy mixed with other beats, as in bigeminy or a tachycardia of two alternating shapes: the
// mismatching beats are ectopic, not a normal beat that changed, and relearning would adopt one of
// their shapes as the normal one. A changed normal beat mismatches call after call alike.
bool VentricularCallsMixedIn(int32_t ventricular_calls, int32_t run_length) {
  constexpr int32_t kFewestTenths = 3;
  constexpr int32_t kMostTenths = 7;
  return run_length > 0 && 10 * ventricular_calls >= kFewestTenths * run_length &&
         10 * ventricular_calls <= kMostTenths * run_length;
}

size_t U(int i) { return static_cast<size_t>(i); }

// Amplitude tolerances of a class match, by the class's amplitude.
constexpr ToleranceBand kNormalTolerances[] = {
    {UvToUnits(4000), UvToUnits(1500)},
    {UvToUnits(3000), UvToUnits(1000)},
    {UvToUnits(2000), UvToUnits(800)},
    {UvToUnits(1500), UvToUnits(700)},
};
constexpr ToleranceBand kOtherTolerances[] = {
    {UvToUnits(4000), UvToUnits(1500)},
    {UvToUnits(3000), UvToUnits(1000)},
    {UvToUnits(2000), UvToUnits(800)},
};
constexpr int32_t kSmallestTolerance = UvToUnits(500);

template <size_t N>
int32_t ToleranceFor(int32_t amplitude, const ToleranceBand (&bands)[N]) {
  return BandTolerance(amplitude, bands, kSmallestTolerance);
}

int32_t Square(int32_t k) { return k * k; }

// How far a beat's baseline may move from the beat before it.
int32_t BaselineLimit(bool slow) { return slow ? kSteadyBaselineChange : kBaselineChange; }

// How far a beat's maximum and minimum may move from the beat before it.
int32_t ExtremeLimit(bool slow, int32_t mean_amplitude) {
  if (slow) return mean_amplitude < kSmallMeanSlow ? kExtremeChangeSlowSmall : kExtremeChangeSlow;
  return mean_amplitude < kSmallMean ? kExtremeChangeSmall : kExtremeChange;
}

// A change of baseline, maximum or minimum between two beats beyond its limit marks noise.
bool NoisyChange(int32_t baseline_change, int32_t baseline_limit, int32_t maximum_change,
                 int32_t minimum_change, int32_t extreme_limit) {
  return !(baseline_change <= baseline_limit && maximum_change <= extreme_limit &&
           minimum_change <= extreme_limit);
}

// The amplitudes of the last three output beats, oldest first, per lead.
constexpr size_t kHistoryBeats = 3;
using AmplitudeHistory = std::array<std::array<int32_t, 2>, kHistoryBeats>;

// Ventricular, normal, ventricular: the normal beat is under half both ventricular ones on lead k
// and smaller still on lead o.
bool NormalSmallBetweenVentricular(const AmplitudeHistory& amp, size_t k, size_t o) {
  return 2 * amp[1][k] < amp[0][k] && 2 * amp[1][k] < amp[2][k] && amp[1][o] < amp[1][k];
}

// Normal, ventricular, normal: both normal beats are under half the ventricular one on lead k and
// smaller still on lead o.
bool NormalsSmallAroundVentricular(const AmplitudeHistory& amp, size_t k, size_t o) {
  return 2 * amp[0][k] < amp[1][k] && 2 * amp[2][k] < amp[1][k] && amp[0][o] < amp[0][k] &&
         amp[2][o] < amp[2][k];
}

// A normal-group class fits when both leads are within its tolerances, a noise-marked lead not
// counting.
bool FitsNormalClass(const BeatEngine::BeatFeatures& beat, const std::array<int32_t, 2>& class_amplitude) {
  const bool ok0 =
      Abs32(beat.amplitude[0] - class_amplitude[0]) < ToleranceFor(class_amplitude[0], kNormalTolerances);
  const bool ok1 =
      Abs32(beat.amplitude[1] - class_amplitude[1]) < ToleranceFor(class_amplitude[1], kNormalTolerances);
  return (ok0 && (ok1 || beat.noise_mark[1])) || (ok1 && beat.noise_mark[0]);
}

// How a beat compares with an other-group class before the shapes are matched.
struct OtherClassFit {
  int32_t k = 0;  // the match parameter, a coefficient x 100
  bool ok0 = false;
  bool ok1 = false;
  bool ratio = false;
};

// Both leads within tolerance and matching at r >= k / 100, or one lead at r >= (k + 2) / 100
// while the other is below 1 mV or unsteady.
bool MatchesOnBothLeads(const BeatEngine::BeatFeatures& beat, const OtherClassFit& fit, int32_t c0,
                        int32_t c1) {
  const int32_t k = fit.k;
  const int32_t one_lead = Square(k + kSingleLeadMargin);
  return fit.ok0 && fit.ok1 &&
         ((c0 >= Square(k) && c1 >= Square(k)) || (c0 >= one_lead && beat.amplitude[1] < kBigAmplitude) ||
          (c1 >= one_lead && beat.amplitude[0] < kBigAmplitude) ||
          (c0 >= one_lead && beat.noise_score[1] >= kUnsteadyScore) ||
          (c1 >= one_lead && beat.noise_score[0] >= kUnsteadyScore));
}

// One lead within tolerance and matching at r >= (k + 5) / 100 while the other is quiet, marked or
// noisy: a noisy lead's shape and size are the noise's, and the clean lead alone tells the class.
// A quiet lead says nothing only where the class is not large on it either: a beat flat on a lead
// where the class has a complex of 1 mV or more lacks that complex. Normal beats with a flat second
// lead joined a class of fusion beats so, and relabelled with its ventricular majority they made
// false tachycardias between PVCs.
bool MatchesOnOneLead(const BeatEngine::BeatFeatures& beat, const OtherClassFit& fit, int32_t c0, int32_t c1,
                      const std::array<int32_t, 2>& class_amplitude) {
  const int32_t one_lead = Square(fit.k + kQuietLeadMargin);
  auto says_nothing = [&](size_t c) {
    const bool quiet = beat.amplitude[c] < kQuietLead && class_amplitude[c] < kBigAmplitude;
    return quiet || beat.noise_mark[c] || beat.noise_score[c] >= kNoisyScore;
  };
  return (c0 >= one_lead && says_nothing(1) && fit.ok0) || (c1 >= one_lead && says_nothing(0) && fit.ok1);
}

}  // namespace

int32_t BeatEngine::FindFiducialExtremeDeriv(int32_t fiducial, int channel) {
  // Where the learned extreme lies near the fiducial, the search starts a little before it; else
  // a fixed span before the fiducial. In samples.
  constexpr int32_t kNearFrom = -5;
  constexpr int32_t kNearTo = 13;
  constexpr int32_t kBeforeLearned = 4;
  constexpr int32_t kSearchSpan = 10;
  const int32_t o = reference_offset_[U(channel)];
  const int32_t start =
      (o >= kNearFrom && o <= kNearTo) ? fiducial + o - kBeforeLearned : fiducial - kSearchBefore;
  const int32_t end = std::max(fiducial + kSearchSpan, start + kSearchSpan);
  const Shape& d = rings_.deriv[U(channel)];
  int16_t largest = 0;
  int16_t smallest = 0;
  int32_t largest_slot = fiducial;
  int32_t smallest_slot = fiducial;
  for (int32_t s = std::max(start, 0); s < end && s < kRingSlots; ++s) {
    if (d[U(s)] > largest) {
      largest = d[U(s)];
      largest_slot = s;
    }
    if (d[U(s)] < smallest) {
      smallest = d[U(s)];
      smallest_slot = s;
    }
  }
  int32_t& polarity = polarity_[U(channel)];
  if (polarity == 0) polarity = int32_t{largest} > -int32_t{smallest} ? 1 : -1;
  return polarity == 1 ? largest_slot : smallest_slot;
}

int32_t BeatEngine::FindFiducialExtremeShape(const Shape& shape, int32_t fiducial, int& polarity) {
  int16_t largest = 0;
  int16_t smallest = 0;
  int32_t largest_slot = fiducial;
  int32_t smallest_slot = fiducial;
  for (int32_t s = std::max(fiducial - kSearchBefore, 0); s <= fiducial + kSearchBefore && s < kRingSlots;
       ++s) {
    if (shape[U(s)] > largest) {
      largest = shape[U(s)];
      largest_slot = s;
    }
    if (shape[U(s)] < smallest) {
      smallest = shape[U(s)];
      smallest_slot = s;
    }
  }
  if (polarity == 0) polarity = int32_t{largest} > -int32_t{smallest} ? 1 : -1;
  return polarity == 1 ? largest_slot : smallest_slot;
}

namespace {

struct ShiftMatch {
  int32_t correlation = std::numeric_limits<int32_t>::min();
  int32_t shift = 0;
};

// The correlation of b against a near whole-sample shift best_shift of b, whose correlation is
// at_best: b is also taken half a sample either side, and the top of the parabola through the three
// is the value. At whole samples alone, a beat's match with the learned shape, and with it its
// class, would hang on where the sample grid happens to fall on the beat.
int32_t BetweenSamples(const Shape& a, const Shape& b, int from, int to, int best_shift, int shift_a,
                       int32_t at_best) {
  int32_t half_before = 0;
  int32_t half_after = 0;
  BeatEngineCorrelateHalfShifts(a, b, from, to, best_shift, shift_a, half_before, half_after);
  return static_cast<int32_t>(
      std::min(ParabolaTop(half_before, at_best, half_after), static_cast<double>(kPerfectCorrelation)));
}

// Tries shifts -range..range of the ring against a stored shape; the first best wins.
ShiftMatch BestShift(const Shape& stored, int32_t stored_extreme, const Shape& ring, int32_t extreme,
                     int range) {
  assert(range >= 0 && range <= kMatchShift);
  std::array<int32_t, 2 * kMatchShift + 1> c;
  BeatEngineCorrelateShifts(stored, ring, extreme - kWindowBefore, extreme + kWindowAfter, -range,
                            stored_extreme - extreme, std::span(c).first(U(2 * range + 1)));
  ShiftMatch best;
  for (int s = -range; s <= range; ++s) {
    if (c[U(s + range)] > best.correlation) best = {c[U(s + range)], s};
  }
  return best;
}

}  // namespace

BeatEngine::Match BeatEngine::MatchReferenceShape(int channel) {
  const int32_t f = current_.extreme[U(channel)];
  const int32_t t = reference_extreme_[U(channel)];
  const Shape& reference = reference_[U(channel)];
  const Shape& ring = rings_.deriv[U(channel)];
  const ShiftMatch best = BestShift(reference, t, ring, f, kMatchShift);
  shift_[U(channel)] = best.shift;
  // The alignment stays in whole samples (it places the written beat); only the likeness is taken
  // between them.
  const int32_t correlation = BetweenSamples(reference, ring, f - kWindowBefore, f + kWindowAfter, best.shift,
                                             t - f, best.correlation);
  return {correlation, best.shift + t - f};
}

BeatEngine::Match BeatEngine::MatchFirstLearningBeat(int channel) {
  if (learn_.learned == 0) {
    // This beat becomes the first learning beat: it is its own reference.
    learn_.first_fiducial = current_.fiducial;
    learn_.first_extreme[U(channel)] = current_.extreme[U(channel)];
    shift_[U(channel)] = 0;
    return {kPerfectCorrelation, 0};
  }
  const int32_t f = current_.extreme[U(channel)];
  const int32_t t = learn_.first_extreme[U(channel)];
  const ShiftMatch best =
      BestShift(learn_.shapes[0][U(channel)], t, rings_.deriv[U(channel)], f, kMatchShift);
  shift_[U(channel)] = best.shift;
  return {best.correlation, best.shift + t - f};
}

BeatEngine::Match BeatEngine::MatchOtherClass(int template_class, int channel) {
  const TemplateClass& cls = other_group_[U(template_class)];
  const int32_t f = stored_.extreme[U(channel)];
  const int32_t t = cls.fiducial[U(channel)];
  const ShiftMatch best = BestShift(cls.shape[U(channel)], t, stored_.deriv[U(channel)], f, kMatchShift);
  // The output takes its alignment shift from the last match made.
  shift_[U(channel)] = best.shift;
  return {best.correlation, best.shift + t - f};
}

int32_t BeatEngine::CompareShapes(const Shape& a, int32_t fa, const Shape& b, int32_t fb) const {
  std::array<int32_t, 2 * kClassShift + 1> c;
  BeatEngineCorrelateShifts(a, b, fa - kWindowBefore, fa + kWindowAfter, fb - fa - kClassShift, 0, c);
  int32_t best = std::numeric_limits<int32_t>::min();
  for (const int32_t value : c) best = std::max(best, value);
  return best;
}

int32_t BeatEngine::CompareShapesBetweenSamples(const Shape& a, int32_t fa, const Shape& b,
                                                int32_t fb) const {
  std::array<int32_t, 2 * kClassShift + 1> c;
  const int first = fb - fa - kClassShift;
  BeatEngineCorrelateShifts(a, b, fa - kWindowBefore, fa + kWindowAfter, first, 0, c);
  size_t best = 0;
  for (size_t k = 1; k < c.size(); ++k)
    if (c[k] > c[best]) best = k;
  return BetweenSamples(a, b, fa - kWindowBefore, fa + kWindowAfter, first + static_cast<int>(best), 0,
                        c[best]);
}

void BeatEngine::BaselineAndExtremes(int channel, int32_t& baseline, int32_t& maximum,
                                     int32_t& minimum) const {
  const Shape& x = rings_.raw[U(channel)];
  const int32_t f = current_.fiducial;
  int32_t sum = 0;
  for (int32_t s = f - kBaselineFrom; s <= f - kBaselineTo; ++s) sum += x[U(RingSlot(s))];
  baseline = sum / kBaselineSamples;
  maximum = std::numeric_limits<int16_t>::min();
  minimum = std::numeric_limits<int16_t>::max();
  for (int32_t s = f - kComplexBefore; s <= f + kComplexAfter; ++s) {
    maximum = std::max<int32_t>(maximum, x[U(RingSlot(s))]);
    minimum = std::min<int32_t>(minimum, x[U(RingSlot(s))]);
  }
}

int32_t BeatEngine::ReversalStep(int channel) const {
  const int32_t noise = noise_step_[U(channel)];
  if (cur_[U(channel)].amplitude < kNoiseClearance * noise) return kReversalStep;
  return std::max(kReversalStep, PercentOf(noise, kNoiseStepPercent));
}

int32_t BeatEngine::CountSlopeReversals(int channel) const {
  const int32_t step_limit = ReversalStep(channel);
  const Shape& x = rings_.raw[U(channel)];
  int32_t start = current_.extreme[U(channel)] - kReversalLead;
  if (start < 0) start += kLiveCount;
  start = std::clamp(start, 1, kRingSlots - 1 - kReversalSteps);
  bool rising = x[U(start)] - x[U(start - 1)] >= 0;
  int32_t count = 0;
  for (int32_t s = start + 1; s <= start + kReversalSteps; ++s) {
    const int32_t step = int32_t{x[U(s)]} - x[U(s - 1)];
    if (!rising && step > step_limit) {
      rising = true;
      ++count;
    } else if (rising && step < -step_limit) {
      rising = false;
      ++count;
    }
  }
  return count;
}

void BeatEngine::MeasureBeat() {
  const IntervalsAround intervals{interval_before_a_, pre_ms_, post_ms_};
  const double root_sum = SignedRoot(cur_[0].correlation) + SignedRoot(cur_[1].correlation);
  for (int c = 0; c < kChannels; ++c) {
    ChannelValues& v = cur_[U(c)];
    BaselineAndExtremes(c, v.baseline, v.maximum, v.minimum);
    v.amplitude = Sat16(int32_t{v.maximum} - v.minimum);
    v.noise_score = NoiseScore(c, root_sum);
    MarkBaselineChanges(c, intervals);
  }
  normal_run_ = last_result_ == kResultNormal ? std::min(normal_run_ + 1, kNormalRunCap) : 0;
  UpdateNoiseLevels();
}

// The current beat's noise score on a lead: none for a beat like the learned one, and few slope
// reversals do not count where the lead matches well.
int32_t BeatEngine::NoiseScore(int channel, double root_sum) const {
  if (root_sum >= kSimilarRootSum) return 0;
  const int32_t count = CountSlopeReversals(channel);
  return count >= kManyReversals ? count : cur_[U(channel)].correlation > kSimilarShape ? 0 : count;
}

// Marks the baseline jumps, steps, noise and level shifts of a lead from the current beat (b0), B
// (b1) and the beat before B (b2).
void BeatEngine::MarkBaselineChanges(int channel, const IntervalsAround& intervals) {
  const size_t k = U(channel);
  const ChannelValues& v = cur_[k];
  const ChannelValues& b = b_[k];
  const ChannelValues& b2 = b2_[k];
  const int32_t a_prev = intervals.before_a;
  const int32_t a = intervals.a;
  const int32_t p = intervals.p;
  const int32_t b0 = v.baseline;
  const int32_t b1 = b.baseline;
  const int32_t b2v = b2.baseline;
  jump_prev_[k] = Abs32(b1 - b2v) > kBaselineJump;
  jump_next_[k] = Abs32(b0 - b1) > kBaselineJump;
  const bool all_long = a_prev > kLongIntervalMs && a > kLongIntervalMs && p > kLongIntervalMs;
  step_mark_[k] = Abs32(b0 - b2v) > BaselineLimit(all_long) && not_taken_back_;

  const int32_t mean = mean_amplitude_[k];
  // From the beat before B to B.
  noise_mark1_[k] = NoisyChange(
      Abs32(b1 - b2v),
      BaselineLimit(a_prev > kLongIntervalMs && a > kLongIntervalMs && p > kLongFollowingIntervalMs),
      Abs32(b.maximum - b2.maximum), Abs32(b.minimum - b2.minimum),
      ExtremeLimit(a_prev > kLongIntervalMs && p > kLongIntervalMs && a > kSlowCouplingMs, mean));
  // From B to the current beat.
  noise_mark2_[k] = NoisyChange(Abs32(b0 - b1), BaselineLimit(a > kLongIntervalMs && p > kLongIntervalMs),
                                Abs32(v.maximum - b.maximum), Abs32(v.minimum - b.minimum),
                                ExtremeLimit(a > kSlowCouplingMs && p > kLongIntervalMs, mean));
  level_shift_[k] =
      Abs32(b1 - slow_baseline_[k]) > BaselineLimit(a > kLongIntervalMs && a + p > kLongIntervalMs);
  if (b.correlation >= kSimilarShape) {
    noise_mark1_[k] = false;
    noise_mark2_[k] = false;
    level_shift_[k] = false;
  }
}

// A lead's noise level rises with every noisy or small beat and falls back over runs of normal ones.
void BeatEngine::UpdateNoiseLevels() {
  for (int c = 0; c < kChannels; ++c) {
    int32_t& level = noise_level_[U(c)];
    const auto& small = small_history_[U(c)];
    if (noise_mark2_[U(c)] || cur_[U(c)].noise_score >= kNoisyScore || small[2]) {
      ++level;
    } else if (normal_run_ >= kNormalRunCap ||
               (normal_run_ >= kShortNormalRun && !small[0] && !small[1] && !small[2])) {
      --level;
    }
    level = std::clamp(level, 0, kNoisiestLevel);
  }
}

void BeatEngine::SelectDetectionLead() {
  const auto& h = class_history_;
  const int16_t mode = ChooseDetectionLead();
  if (h[0] == kResultNormal && h[1] == kResultNormal && h[2] == kResultVentricular) LatchShrinkingLeads();
  detector_.levels.lead_mode = mode;
}

int16_t BeatEngine::ChooseDetectionLead() {
  if (analysed_channels_ == 1) return kLeadFirst;
  // A flat lead carries no beat.
  if (cur_[0].amplitude == 0) return kLeadSecond;
  if (cur_[1].amplitude == 0) return kLeadFirst;
  if (const int16_t lead = LeadOfBigeminalPattern(); lead != 0) return lead;
  return LeadOfAmplitudeAndNoise();
}

// In a bigeminal pattern whose normal beats are much smaller than the ventricular ones, detection
// moves to the lead where the normal beats are larger; the other counts as noisiest. 0 when the
// pattern does not decide.
int16_t BeatEngine::LeadOfBigeminalPattern() {
  const auto& h = class_history_;
  const bool vnv = h[0] == kResultVentricular && h[1] == kResultNormal && h[2] == kResultVentricular;
  const bool nvn = h[0] == kResultNormal && h[1] == kResultVentricular && h[2] == kResultNormal;
  for (int c = 0; c < kChannels; ++c) {
    const size_t k = U(c);
    const size_t o = U(1 - c);
    const bool hit = vnv   ? NormalSmallBetweenVentricular(amplitude_history_, k, o)
                     : nvn ? NormalsSmallAroundVentricular(amplitude_history_, k, o)
                           : false;
    if (hit) {
      noise_level_[o] = kNoisiestLevel;
      return static_cast<int16_t>(c + 1);  // lead modes 1 and 2 name leads 0 and 1
    }
  }
  return 0;
}

// Detects on the second lead when the first is weak or noisy and the second is not; on the sum
// unless the first lead is clearly the better one alone.
int16_t BeatEngine::LeadOfAmplitudeAndNoise() const {
  if (latch_[0] || latch_[1]) return kLeadSum;
  const bool last_smaller_on_0 = amplitude_history_[2][0] < amplitude_history_[2][1];
  if ((cur_[0].amplitude < kWeakLeadAmplitude || noise_level_[0] >= kNoisiestLevel) && last_smaller_on_0 &&
      noise_level_[1] < kNoisiestLevel && b_[1].noise_score < kUnsteadyScore)
    return kLeadSecond;
  if ((cur_[1].amplitude >= kWeakLeadAmplitude && noise_level_[1] < kNoisiestLevel) || !last_smaller_on_0 ||
      noise_level_[0] >= kNoisiestLevel || b_[0].noise_score >= kUnsteadyScore)
    return kLeadSum;
  return kLeadFirst;
}

// After normal, normal, ventricular: a lead on which the ventricular beat is under half both normal
// ones would miss such beats, so detection keeps to the sum for the rest of the run.
void BeatEngine::LatchShrinkingLeads() {
  const auto& amp = amplitude_history_;
  for (int c = 0; c < kChannels; ++c) {
    const size_t k = U(c);
    if (2 * amp[2][k] < amp[0][k] && 2 * amp[2][k] < amp[1][k]) latch_[k] = true;
  }
}

void BeatEngine::LearnStep() {
  LearningState& l = learn_;
  // A premature beat is no candidate for the normal shape, nor evidence against it: in bigeminy
  // from the first beat on, half of the beats would otherwise fail every pass.
  if (PrematureForLearning()) return;
  // So is a beat well ahead of the normal pace known before a relearning, for a while: a couplet's
  // second beat comes barely earlier than the first, and the first beat after the discard has no
  // interval before it to tell. Learned on them, the normal beats are called ventricular.
  if (EarlyForRelearning() && ++l.passed_early <= kMostPassedOver) return;
  const int32_t span = QrsSpan();
  // Wide beats are passed over only for so long: a rhythm of them alone must still be learned.
  if (l.widest > 0 && span > l.widest && ++l.passed_over <= kMostPassedOver) return;
  if (l.attempts == 0) StartLearningPass();
  ++l.attempts;
  const bool fits = FitsFirstLearningBeat();
  if (l.attempts > 1 && fits != l.last_fitted) ++l.alternations;
  l.last_fitted = fits;
  if (fits) {
    AcceptLearningBeat();
    l.width_sum[0] += span;
  } else {
    ++l.rejected;
    l.width_sum[1] += span;
  }
  if (l.learned >= l.wanted && LearnedTheWiderOfTwoAlternatingShapes()) {
    // Bigeminy whose ectopic beats come barely early: the pass may have begun on one of them.
    // The narrower shape is the normal one; the next pass passes over the wider beats.
    l.widest = (l.width_sum[0] / l.learned + l.width_sum[1] / l.rejected) / 2;
    RestartLearning();
    return;
  }
  if (l.learned >= l.wanted) {
    CompleteLearning();
    return;
  }
  if (LearningPassFailed()) {
    KeepBestPass();
    RestartLearning();
  }
}

void BeatEngine::KeepBestPass() {
  const LearningState& l = learn_;
  if (l.learned <= best_pass_.learned) return;
  best_pass_ = {l.learned,        l.shapes,        l.amplitude_sum,
                l.first_fiducial, l.first_extreme, l.last_accepted_position};
}

void BeatEngine::StartLearningPass() {
  LearningState& l = learn_;
  // A pass after a discard keeps the rewind point taken at the discard. Before the first learning
  // nothing has been written: the analysis then goes back to the recording's start, with the
  // detector's levels as this pass found them, so that the warm-up and the passes cost no beat.
  if (!l.from_discard) {
    l.saved_levels = detector_.levels;
    l.saved_noise_level = noise_level_;
    l.pass_start_position = 0;
  }
  ++learning_passes_;
}

// The beat came well before the interval before it: coupled at under 85 % of it. The interval
// before counts only when it is one of a rhythm (the first after a start or a gap is not).
bool BeatEngine::PrematureForLearning() const {
  return pre_ms_ > 0 && pre_ms_ <= kRhythmIntervalMs && post_ms_ > 0 &&
         post_ms_ * 100 < pre_ms_ * kPrematureLearningPercent;
}

// After a discard: coupled at under 75 % of the normal interval the analysis followed until then,
// where that pace was regular (its intervals strayed from it by under a tenth on average). In
// atrial fibrillation there is no pace to be early against.
bool BeatEngine::EarlyForRelearning() const {
  const int64_t pace = slow_normal_interval_ms_;
  const bool regular = int64_t{slow_normal_deviation_ms_} * 100 < pace * kRegularPaceDeviationPercent;
  return learn_.from_discard && pace > 0 && regular && post_ms_ > 0 &&
         int64_t{post_ms_} * 100 < pace * kEarlyRelearningPercent;
}

// The QRS span on the larger lead: from the first to the last slot around the extreme where the
// slope reaches a third of its peak there.
int32_t BeatEngine::QrsSpan() const {
  const int c = cur_[1].amplitude > cur_[0].amplitude ? 1 : 0;
  return QrsSpanAround(rings_.deriv[U(c)], current_.extreme[U(c)]);
}

// A pass whose rejected beats were nearly as many as its learned ones and clearly narrower learned
// the ectopic half of a bigeminy.
bool BeatEngine::LearnedTheWiderOfTwoAlternatingShapes() const {
  const LearningState& l = learn_;
  if (l.widest > 0 || 2 * l.rejected < l.learned) return false;
  const int32_t learned_span = l.width_sum[0] / l.learned;
  const int32_t rejected_span = l.width_sum[1] / l.rejected;
  constexpr int32_t kClearlyNarrowerPercent = 80;
  return 100 * rejected_span < kClearlyNarrowerPercent * learned_span;
}

// A beat fits when it matches the first learning beat on both leads, a lead of at most 0.5 mV not
// counting against it (the first lead only when the second matches).
bool BeatEngine::FitsFirstLearningBeat() const {
  const int32_t c0 = cur_[0].correlation;
  const int32_t c1 = cur_[1].correlation;
  const bool reject =
      (c0 < kLearnAccept || (c1 < kLearnAccept && cur_[1].amplitude > kSmallLearningAmplitude)) &&
      !(c1 >= kLearnAccept && cur_[0].amplitude <= kSmallLearningAmplitude);
  return !reject;
}

void BeatEngine::AcceptLearningBeat() {
  LearningState& l = learn_;
  const int k = l.learned;
  l.positions[U(k)] = ReadPosition();
  for (int c = 0; c < kChannels; ++c) {
    l.amplitude_sum[U(c)] += cur_[U(c)].amplitude;
    Shape& shape = l.shapes[U(k)][U(c)];
    const Shape& d = rings_.deriv[U(c)];
    for (int j = kLiveFirst; j <= kLiveLast; ++j) shape[U(j)] = d[U(AlignedSlot(j, current_.offset[U(c)]))];
    MirrorAll(shape);
  }
  ++l.learned;
  l.last_accepted_position = ReadPosition();
  if (l.learned == l.wanted - 1) since_processed_ = 0;
}

void BeatEngine::CompleteLearning() {
  LearningState& l = learn_;
  for (int c = 0; c < kChannels; ++c) {
    for (int j = 0; j < kRingSlots; ++j) {
      int32_t sum = 0;
      for (int k = 0; k < l.learned; ++k) sum += l.shapes[U(k)][U(c)][U(j)];
      reference_[U(c)][U(j)] = static_cast<int16_t>(sum / l.learned);
    }
    mean_amplitude_[U(c)] = static_cast<int32_t>(l.amplitude_sum[U(c)] / l.learned);
  }
  FindReferenceExtremes();
  learned_reference_ = reference_;
  learned_extreme_ = reference_extreme_;
  learned_mean_amplitude_ = mean_amplitude_;
  reference_drifted_ = false;
  RewindForReanalysis();
}

// Learning is complete: goes back to where the pass rewinds to and analyses again with the shape,
// from the detector state the pass started with.
void BeatEngine::RewindForReanalysis() {
  LearningState& l = learn_;
  l.complete = true;
  const int32_t rewind = ReadPosition() - l.pass_start_position;
  rings_.writer = ((rings_.writer - rewind) % kLiveCount + kLiveCount) % kLiveCount;
  detector_.index =
      kLiveFirst + ((detector_.index - kLiveFirst - rewind) % kLiveCount + kLiveCount) % kLiveCount;
  rings_.Clear();
  if (!l.from_discard) stored_ = BeatWindows{};  // after a discard they are B's
  detector_.levels = l.saved_levels;
  detector_.after_unlike_beat = 0;  // the beat it was set for lies ahead of the rewind point
  noise_level_ = l.saved_noise_level;
  if (l.from_discard) {
    // Otherwise the first beats after it would get the passes' intervals, or none.
    interval_before_a_ = l.saved_intervals_ms[0];
    pre_ms_ = l.saved_intervals_ms[1];
    post_ms_ = l.saved_intervals_ms[2];
    last_processed_ms_ = l.saved_processed_ms;
  }
  rewind_requested_ = true;
  rewind_samples_ = rewind;
  skip_next_output_ = true;
  reanalysis_ = true;
}

// A pass fails when too many beats were rejected for it to reach the wanted count, or when it has
// taken too many attempts.
bool BeatEngine::LearningPassFailed() const {
  const LearningState& l = learn_;
  // In bigeminy every rejected beat lies between two accepted ones: the pass goes on, and the
  // widths decide which of the two shapes it keeps.
  const bool alternating = l.alternations + 2 >= 2 * l.rejected;
  constexpr int32_t kRejectedShortOfWanted = 3;
  const bool too_many_rejected =
      l.rejected > l.wanted - kRejectedShortOfWanted && l.learned < l.wanted - 1 && !alternating;
  return too_many_rejected || l.attempts > 2 * l.wanted + 1;
}

void BeatEngine::RestartLearning() {
  LearningState& l = learn_;
  // Only failures close together shorten learning: in a day, passes that failed hours before say
  // nothing of the signal now.
  FailedPasses& failed = failed_passes_;
  static_assert(std::tuple_size_v<decltype(FailedPasses::at)> == kFailedPassesBeforeShortLearning);
  const int32_t now = ReadPosition();
  const auto slot = [&] { return static_cast<size_t>(failed.count % kFailedPassesBeforeShortLearning); };
  failed.at[slot()] = now;
  ++failed.count;
  const int32_t oldest_of_the_latest = failed.at[slot()];
  if (failed.count >= kFailedPassesBeforeShortLearning &&
      now - oldest_of_the_latest <= kFailedPassesWithinMinutes * beat_engine::kSamplesPerMinute) {
    l.positions = {};
    l.shapes = {};
    l.wanted = kShortLearningBeats;
  }
  l.amplitude_sum = {};
  l.width_sum = {};
  l.alternations = 0;
  reference_ = {};
  l.learned = 0;
  l.attempts = 0;
  l.rejected = 0;
  polarity_ = {};
}

void BeatEngine::FindReferenceExtremes() {
  polarity_ = {};
  for (int c = 0; c < kChannels; ++c) {
    int polarity = 0;
    const int32_t t = FindFiducialExtremeShape(reference_[U(c)], learn_.first_fiducial, polarity);
    polarity_[U(c)] = polarity;
    reference_extreme_[U(c)] = t;
    reference_offset_[U(c)] = t - learn_.first_fiducial;
  }
}

void BeatEngine::DiscardLearning() {
  discarded_shape_ = {
      polarity_,          reference_,       reference_extreme_,      reference_offset_,    mean_amplitude_,
      learned_reference_, learned_extreme_, learned_mean_amplitude_, learn_.first_fiducial};
  learn_ = LearningState{};
  best_pass_ = BestPass{};  // the passes that count at the end are those after this discard
  learn_.saved_intervals_ms = {interval_before_a_, pre_ms_, post_ms_};
  learn_.saved_processed_ms = last_processed_ms_;
  reference_drifted_ = false;
  reference_ = {};
  polarity_ = {};
  reference_offset_ = {};
  reference_extreme_ = {};
  // B, the beat measured at the discard, keeps its own correlations and windows: the output after
  // the pass classifies it as it is, not as a beat like the shape that was discarded.
  cur_[0].correlation = cur_[1].correlation = kPerfectCorrelation;
  current_.offset = {};
  pre_ms_ = 0;
  post_ms_ = 0;
  interval_before_a_ = 0;
  last_result_ = kResultNormal;
  h_prev_ = true;
  h_b_ = true;
  detector_.retrigger = 0;
  skip_next_output_ = true;
}

// At the recording's end a relearning pass after a discard that has not found its beats would
// leave everything from the discard on unwritten. The pass since the discard that learned the most
// beats gives the shape when they are enough for one; with fewer, the shape followed until the
// discard stands: one noisy beat taken for the normal shape made every beat after it ventricular.
// Either way the analysis goes back to the discard and on to the end, where no learning is
// discarded again. Returns true when it went back.
bool BeatEngine::FinishRelearningAtTheEnd() {
  end_reached_ = true;
  if (learn_.complete || !learn_.from_discard) return false;
  KeepBestPass();
  if (best_pass_.learned >= kFewestMakeshiftBeats) {
    TakeBestPass();
    CompleteLearning();
    return true;
  }
  const FollowedShape& s = discarded_shape_;
  polarity_ = s.polarity;
  reference_ = s.reference;
  reference_extreme_ = s.extreme;
  reference_offset_ = s.offset;
  mean_amplitude_ = s.mean_amplitude;
  learned_reference_ = s.learned_reference;
  learned_extreme_ = s.learned_extreme;
  learned_mean_amplitude_ = s.learned_mean_amplitude;
  learn_.first_fiducial = s.first_fiducial;
  reference_drifted_ = false;
  RewindForReanalysis();
  return true;
}

// At the recording's end a first learning that never completed (no pass found its beats, as on
// a noisy lead) would leave the recording without a beat. The pass that learned the most beats,
// the one in progress among them, gives the shape; the analysis goes back to the start with it.
// With too few beats for a shape, the beats are written unclassified. Returns true when it went
// back.
bool BeatEngine::FinishLearningAtTheEnd() {
  if (learn_.complete || learn_.from_discard) return false;
  KeepBestPass();
  const BestPass& best = best_pass_;
  if (best.learned == 0) return false;
  shape_learning_ = best.learned >= kFewestMakeshiftBeats ? ShapeLearning::kFewBeats : ShapeLearning::kNone;
  TakeBestPass();
  learn_.pass_start_position = 0;
  CompleteLearning();
  return true;
}

void BeatEngine::TakeBestPass() {
  const BestPass& best = best_pass_;
  LearningState& l = learn_;
  l.learned = best.learned;
  l.shapes = best.shapes;
  l.amplitude_sum = best.amplitude_sum;
  l.first_fiducial = best.first_fiducial;
  l.first_extreme = best.first_extreme;
  l.last_accepted_position = best.last_accepted_position;
}

void BeatEngine::SnapshotForRelearning() {
  // The beat measured at the discard is written by the next output, and learning passes write
  // nothing: a pass that rewound only to its own first beat would lose this beat (and those of any
  // failed pass), leaving a gap that reads as a pause. The passes after a discard therefore rewind
  // to the discard itself, with the detector state it saw.
  LearningState& l = learn_;
  l.saved_levels = detector_.levels;
  l.saved_noise_level = noise_level_;
  l.pass_start_position = ReadPosition();
  l.from_discard = true;
}

void BeatEngine::SuperviseRelearning(bool quality_flag) {
  if (reference_drifted_) {
    DiscardLearning();
    ClearTriggerRuns();
    return;
  }
  // A poor beat says nothing about the learned shape: the mismatch runs start again after it. A run
  // of late ventricular calls passes over it, so that noise among the beats of a rhythm called
  // ventricular does not put off the relearning that rhythm needs.
  if (quality_flag) {
    ClearMismatchRuns();
    return;
  }
  const bool normal = last_result_ == kResultNormal;
  auto count = [&](size_t trigger, bool mark) {
    trigger_run_[trigger] = mark ? trigger_run_[trigger] + 1 : 0;
  };
  count(kFirstMismatch, marks_.mismatch_first);
  count(kSecondMismatch, marks_.mismatch_second);
  count(kBothMismatch, marks_.mismatch_both);
  count(kFirstMismatchNormal, marks_.mismatch_first && normal);
  count(kSecondMismatchNormal, marks_.mismatch_second && normal);
  count(kTellingLeadMismatch, marks_.mismatch_telling);
  const bool late_ventricular = last_result_ == kResultVentricular && f_.coupling_ms > kLateCouplingMs;
  count(kLateVentricular, late_ventricular);
  late_run_ms_ = late_ventricular ? late_run_ms_ + f_.coupling_ms : 0;
  // Towards the longest escape rhythm artefact calls count as poor beats: noise among the beats of a
  // rhythm called ventricular under a shape they no longer have must not put off its relearning.
  if (late_ventricular)
    ++longest_escape_run_;
  else if (last_result_ != kResultArtefact)
    longest_escape_run_ = 0;
  const auto& r = trigger_run_;
  const bool mismatching = marks_.mismatch_first || marks_.mismatch_second;
  ventricular_in_mismatch_run_ =
      mismatching ? ventricular_in_mismatch_run_ + (last_result_ == kResultVentricular ? 1 : 0) : 0;
  const bool ventricular_explains =
      r[kLateVentricular] >= kVentricularExplainsMismatch ||
      VentricularCallsMixedIn(ventricular_in_mismatch_run_, std::max(r[kFirstMismatch], r[kSecondMismatch]));
  // A run of late ventricular calls says the learned shape is wrong when that shape never proved
  // itself (learned on ectopic beats, the dominant rhythm is called ventricular from the start) or
  // when the run keeps the normal rhythm's pace (a bundle branch block setting in). A shape that
  // most beats since learning were called normal by is the patient's, and a run clearly slower
  // than the normal beats before it is an escape rhythm, idioventricular, which relearning would
  // adopt as the normal shape. The run is judged when it reaches its length, not after: an escape
  // rhythm that has taken over often speeds up towards the sinus pace. Past the longest escape
  // rhythm the shape is learned again.
  const bool shape_proved = 2 * normal_processed_ > beats_processed_;
  const int64_t normal_ms = slow_normal_interval_ms_;
  const bool escape = normal_ms > 0 && r[kLateVentricular] > 0 &&
                      100 * late_run_ms_ > kEscapeSlowerPercent * normal_ms * r[kLateVentricular];
  const bool fire = (r[kFirstMismatch] >= kMismatchRun && !ventricular_explains) ||
                    (r[kSecondMismatch] >= kMismatchRun && !ventricular_explains) ||
                    r[kBothMismatch] >= kMismatchRun || r[kFirstMismatchNormal] >= kMismatchRun ||
                    r[kSecondMismatchNormal] >= kMismatchRun ||
                    r[kTellingLeadMismatch] >= kTellingLeadMismatchRun ||
                    (r[kLateVentricular] == kLateVentricularRun && !(shape_proved && escape)) ||
                    longest_escape_run_ == kLongestEscapeRun;
  if (!fire) return;
  DiscardLearning();
  ClearTriggerRuns();
}

void BeatEngine::ClearTriggerRuns() {
  ClearMismatchRuns();
  trigger_run_[kLateVentricular] = 0;
  late_run_ms_ = 0;
  longest_escape_run_ = 0;
}

// Every trigger run but the late ventricular one.
void BeatEngine::ClearMismatchRuns() {
  for (size_t t = 0; t < trigger_run_.size(); ++t)
    if (t != kLateVentricular) trigger_run_[t] = 0;
  ventricular_in_mismatch_run_ = 0;
}

BeatEngine::Assignment BeatEngine::AssignTemplateClass() {
  BeatFeatures beat;
  for (int c = 0; c < kChannels; ++c) {
    beat.correlation[U(c)] = b_[U(c)].correlation;
    beat.amplitude[U(c)] = b_[U(c)].amplitude;
    beat.noise_score[U(c)] = b_[U(c)].noise_score;
    beat.noise_mark[U(c)] = noise_mark1_[U(c)] || noise_mark2_[U(c)];
  }
  beat.prematurity = q_;
  return AssignTemplateClassFor(beat);
}

BeatEngine::Assignment BeatEngine::AssignTemplateClassFor(const BeatFeatures& beat) {
  for (int c = 0; c < kChannels; ++c) {
    channel_noisy_[U(c)] =
        beat.noise_mark[U(c)] || beat.noise_score[U(c)] >= kNoisyScore || beat.amplitude[U(c)] == 0;
  }
  const double roots = SignedRoot(beat.correlation[0]) + SignedRoot(beat.correlation[1]);
  if (roots >= kSimilarRootSum) return AssignNormalGroup(beat);
  // Too noisy on both leads for a shape to be compared.
  if (beat.noise_score[0] >= kNoisyScore && beat.noise_score[1] >= kNoisyScore) return {0, 0, true};
  return AssignOtherGroup(beat);
}

// The first normal-group class of fitting amplitude takes the beat and its shape; else a new class.
BeatEngine::Assignment BeatEngine::AssignNormalGroup(const BeatFeatures& beat) {
  for (size_t t = 0; t < normal_group_.size(); ++t) {
    TemplateClass& cls = normal_group_[t];
    if (FitsNormalClass(beat, cls.amplitude)) {
      cls.prematurity = beat.prematurity;
      cls.shape = stored_.deriv;
      cls.fiducial = stored_.extreme;
      ++cls.count;
      cls.amplitude_sum[0] += beat.amplitude[0];
      cls.amplitude_sum[1] += beat.amplitude[1];
      return {static_cast<int32_t>(t) + 1, 0, false};
    }
  }
  if (opens_classes_ && normal_group_.size() < static_cast<size_t>(kMaxClasses))
    return {AddTemplateClass(normal_group_, beat), 0, false};
  return Assignment{};
}

// The first other-group class of fitting amplitude, prematurity and shape takes the beat; else a new
// class. Shapes are matched only where the amplitudes and prematurity could fit.
BeatEngine::Assignment BeatEngine::AssignOtherGroup(const BeatFeatures& beat) {
  for (size_t t = 0; t < other_group_.size(); ++t) {
    const TemplateClass& cls = other_group_[t];
    const bool big = beat.amplitude[0] >= kBigAmplitude || beat.amplitude[1] >= kBigAmplitude ||
                     cls.amplitude[0] >= kBigAmplitude || cls.amplitude[1] >= kBigAmplitude;
    OtherClassFit fit;
    fit.k = big ? match_parameter_ : kSmallBeatMatchParameter;
    fit.ok0 = Abs32(beat.amplitude[0] - cls.amplitude[0]) < ToleranceFor(cls.amplitude[0], kOtherTolerances);
    fit.ok1 = Abs32(beat.amplitude[1] - cls.amplitude[1]) < ToleranceFor(cls.amplitude[1], kOtherTolerances);
    // A beat without intervals around it (after an artefact) has no prematurity to hold against
    // the class's, nor has one in noise on a lead: the noise moves its detection and the next one's.
    fit.ratio = beat.prematurity == kNoIntervals || beat.noise_score[0] >= kNoisyScore ||
                beat.noise_score[1] >= kNoisyScore ||
                std::fabs(beat.prematurity - cls.prematurity) < kPrematurityMatch;
    if (!fit.ratio || !(fit.ok0 || fit.ok1)) continue;
    const int32_t c0 = MatchOtherClass(static_cast<int>(t), 0).correlation;
    const int32_t c1 = MatchOtherClass(static_cast<int>(t), 1).correlation;
    if (MatchesOnBothLeads(beat, fit, c0, c1) || MatchesOnOneLead(beat, fit, c0, c1, cls.amplitude))
      return {0, static_cast<int32_t>(t) + 1, false};
  }
  if (opens_classes_ && other_group_.size() < static_cast<size_t>(kMaxClasses))
    return {0, AddTemplateClass(other_group_, beat), false};
  return Assignment{};
}

// A new class from the stored beat's shapes and the beat's features; returns the group's new size.
int32_t BeatEngine::AddTemplateClass(std::vector<TemplateClass>& group, const BeatFeatures& beat) {
  TemplateClass cls;
  cls.shape = stored_.deriv;
  cls.fiducial = stored_.extreme;
  cls.amplitude = beat.amplitude;
  cls.prematurity = beat.prematurity;
  cls.count = 1;
  cls.amplitude_sum = {static_cast<double>(beat.amplitude[0]), static_cast<double>(beat.amplitude[1])};
  group.push_back(cls);
  return static_cast<int32_t>(group.size());
}
