// The classification rules of the built-in engine: decide normal, ventricular or artefact for the
// beat before the newest one (B), once the interval after it and the next beat's shape are known.
//
// B first falls into one of three groups: similar to the learned normal shape (0), clearly
// different from it on two clean leads (1), or neither (2). Each group has its cascade of rules;
// the first rule that applies decides. Steps around the cascade turn noisy results into artefacts,
// catch interpolated beats, give back a normal beat that came on time, and leave the marks the
// rhythm rules and the relearning supervisor read.
#include "analysis/engine/beat_classifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/engine/beat_correlate.h"
#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_units.h"

namespace beat_engine {

namespace {

// Short names of the units for the dense rules below: a correlation of r in hundredths, an
// amplitude in µV.
consteval int32_t Corr(int32_t r_hundredths) { return RSquared(r_hundredths); }
consteval int32_t Uv(int32_t microvolts) { return UvToUnits(microvolts); }
// A change of the correlation coefficient, in hundredths (the unit of the shape-change features).
constexpr double Points(int hundredths) { return hundredths; }

// The levels the rules decide at, by scale. The rules are cut points between the ventricular and
// the normal beats of annotated recordings; a level named once is the same cut wherever it is used.

// Correlation with the learned normal shape (kSimilarShape, r 0.9, with the measurement).
constexpr int32_t kFaintlyLikeShape = Corr(67);       // under on both small leads: no aberrated beat
constexpr int32_t kLooselyLikeShape = Corr(70);       // under: unlike; at or above: loosely like
constexpr int32_t kKeptShapeLoosely = Corr(78);       // an on-time lead that still fits as before
constexpr int32_t kNoisyUnlikeShape = Corr(80);       // under, beside noise: the noise's shape
constexpr int32_t kClearlyDifferentShape = Corr(82);  // at or below on both leads: group 1
constexpr int32_t kNearShape = Corr(85);              // at or above on both: only slightly aberrated
constexpr int32_t kCleanUnlikeShape = Corr(86);       // under on a clean tall lead: unlike the shape
constexpr int32_t kCleanSimilarShape = Corr(88);      // the neighbour test's looser kSimilarShape
constexpr int32_t kCloseShape = Corr(91);             // a shape too close to call a mismatch
constexpr int32_t kAdaptOnOneLeadShape = Corr(92);    // the one lead the shape may follow alone
constexpr int32_t kOnTimeShapeInNoise = Corr(93);     // on time beside noise: the normal shape
constexpr int32_t kOnTimeCloseShape = Corr(94);       // on time and this close: the normal shape
constexpr int32_t kNearlyTheShape = Corr(95);         // under: the lead departs from the shape
constexpr int32_t kAlmostTheShape = Corr(96);         // under: not quite the shape
constexpr int32_t kVeryCloseShape = Corr(97);         // at or above: as close as normal beats come
constexpr int32_t kClosestShape = Corr(98);           // no ventricular beat fits the shape so closely

// Prematurity: twice the interval before B over the two around it; 1 is on time, less is early.
// Breathing moves a sinus beat by a few hundredths; a PVC comes at 0.5 to 0.9 of the pace.
constexpr double kPrematurityFarEarly = 0.6;            // a worse fit and some change of size then tell
constexpr double kPrematurityTallLeadVeryEarly = 0.65;  // a clean tall lead needs no more
constexpr double kPrematurityVeryEarly = 0.7;           // rare for a conducted beat but in atrial ectopy
constexpr double kPrematurityTallLeadEarly = 0.75;      // the same, the other lead not quite the shape
constexpr double kPrematurityEarly = 0.8;               // a PVC's usual coupling in a regular rhythm
constexpr double kPrematurityFairLeadsEarly = 0.83;     // both leads clean and of fair size
constexpr double kPrematurityFairlyEarly = 0.85;        // beyond what the sinus rhythm varies
constexpr double kPrematuritySlightlyEarly = 0.9;       // before the pace, by more than breath moves it
constexpr double kPrematurityOnTimeNormal = 0.91;       // from here a beat on the shape came on time
constexpr double kPrematurityJustEarly = 0.95;          // barely early: the size must tell
constexpr double kPrematurityOnTime = 1.0;
constexpr double kPrematurityBarelyLate = 1.02;   // in an irregular rhythm a PVC may come a little late
constexpr double kPrematurityLate = 1.1;          // up to here a small beat keeps to the rhythm
constexpr double kPrematurityOnTimeLatest = 1.2;  // later, a pause rather than a normal interval
constexpr double kPrematurityStillLate = 1.3;     // a fit lost this far tells even so late

// Change of the fit to the learned shape against the last normal beat's, in hundredths of r: a
// ventricular beat fits worse than the normal beat before it, by noise or breath little.
constexpr double kFitHeld = Points(2);            // within: the lead fits as the last normal beat did
constexpr double kFitSlipped = Points(3);         // beyond what sample jitter moves the fit
constexpr double kFitEased = Points(4);           // the other lead's change that counts as none
constexpr double kFitWorse = Points(5);           // worse, where size or timing tells as well
constexpr double kFitLoosened = Points(7);        // the other lead no better than this: not improved
constexpr double kFitWorseOnTheLead = Points(9);  // beside an other lead worse by kFitEased
constexpr double kFitClearlyWorse = Points(10);   // more than noise takes from a normal beat's fit
constexpr double kFitNoBetterBeside =
    Points(11);  // the other lead no better than this, beside one far from its size
constexpr double kFitMuchWorse = Points(15);      // on one clean lead enough with timing or size
constexpr double kFitFarWorse = Points(20);       // on one lead: with one more sign, a PVC
constexpr double kFitVeryFarWorse = Points(30);   // on one lead, the other not improved
constexpr double kFitWorseTogether = Points(35);  // both leads' changes added
constexpr double kFitLost = Points(40);           // on one lead, early, the other no better
constexpr double kFitLostOnTheLead = Points(45);  // on one lead, even at a third of a mV
constexpr double kFitGone = Points(50);           // no normal beat loses so much of its fit

// A lead's size (peak to peak; kSmallLead and kTellingMean with the engine).
constexpr int32_t kTinyLead = Uv(200);           // a lead this small beside a tall learned beat shows no QRS
constexpr int32_t kFaintLead = Uv(300);          // under it the shape change of a lead says nothing
constexpr int32_t kSlightLead = Uv(400);         // the same, against a learned beat of fair size
constexpr int32_t kSizedLead = Uv(500);          // on both leads, with kSizedPair: no small beat
constexpr int32_t kFairLead = Uv(800);           // a lead whose shape and size both tell
constexpr int32_t kTallLead = Uv(1000);          // a lead tall enough that its shape alone tells
constexpr int32_t kSizedPair = Uv(1200);         // both leads together: a beat, not a P or T wave
constexpr int32_t kLargeLearnedBeat = Uv(3500);  // its size varies more from beat to beat
constexpr int32_t kHugeBeat = Uv(8500);          // above on a lead: no QRS is that tall

// How far a lead's size lies from the learned mean or the last normal beat's; breath and posture
// move a normal beat's size by a few tenths of a mV, a ventricular beat's by more.
constexpr int32_t kSizeKept = Uv(200);           // within: the size kept; beyond: smaller than normal
constexpr int32_t kSizeDrifted = Uv(300);        // both leads added
constexpr int32_t kSizeWavered = Uv(400);        // within: a lead kept its size closely enough
constexpr int32_t kResized = Uv(500);            // beyond: resized, where the fit tells as well
constexpr int32_t kResizedPair = Uv(600);        // both leads added
constexpr int32_t kNearOnTime = Uv(600);         // an on-time lead near its size
constexpr int32_t kNearOnTimeLoosely = Uv(750);  // the same, where the fit is as before
constexpr int32_t kNearOnTimeLarge = Uv(1250);   // the same, on a lead of a large learned beat
constexpr int32_t kSteadyExtremes = Uv(800);     // the extremes against the beat before
constexpr int32_t kResizedFairly = Uv(900);      // with a worse fit of the other lead, between clean ones
constexpr int32_t kResizedClearly = Uv(1000);    // beyond what breath does to a normal beat
constexpr int32_t kResizedWell = Uv(1250);       // beyond breath and posture together
constexpr int32_t kResizedMuch = Uv(1500);       // with a fit no better, a PVC
constexpr int32_t kResizedVeryMuch = Uv(1750);   // the same, the other lead barely worse
constexpr int32_t kResizedFar = Uv(2000);        // on a clean lead, early, size alone tells
constexpr int32_t kResizedPairFar = Uv(2500);    // both leads added

// Noise: slope reversals around B on a lead (kCleanNoise: the most a clean lead shows).
constexpr int32_t kStillNoise = 2;     // at most: as still as a lead gets; a size change alone tells
constexpr int32_t kQuietNoise = 3;     // at most: a small change of fit is the beat's, not the noise's
constexpr int32_t kCalmNoise = 4;      // at most: calm; beyond, noise may have made the shape
constexpr int32_t kRestlessNoise = 5;  // beyond: restless; beside another noisy lead, noise for a beat
constexpr int32_t kTouchedNoise = 2;   // on both leads together, at least: noise reached the complex
constexpr int32_t kCleanNoise = 6;
constexpr int32_t kCleanEnoughNoise = 7;   // enough for the interval rule, whose timing tells most
constexpr int32_t kLoudNoise = 11;         // from here the quiet test allows the most
constexpr int32_t kTooNoisyTogether = 14;  // both leads' reversals together: too noisy to class

// Sizes against the learned mean, in percent.
constexpr int64_t kTwiceTheSizePercent = 180;    // a narrow PVC that follows the normal shape
constexpr int64_t kHalfAgainPercent = 150;       // restless and no larger than this: noise
constexpr int64_t kSmallerPercent = 70;          // under: clearly smaller
constexpr int64_t kAberrantSmallerPercent = 75;  // under on both: aberrated or deformed
constexpr int64_t kTinyPercent = 40;             // under: no QRS at all

// An artefact rule for a level shift holds only this soon after the learned shape last followed
// a beat (samples, about 5 s).
constexpr int32_t kRecentAdaptation = MsToSamples(4992);

size_t U(int i) { return static_cast<size_t>(i); }

// One beat as the rules read it.

struct Lead {
  int32_t correlation = 0;
  int32_t next_correlation = 0;
  int32_t noise = 0;
  int32_t amplitude = 0;
  int32_t mean_amplitude = 0;
  int32_t mean_deviation = 0;
  int32_t normal_deviation = 0;
  int32_t normal_excess = 0;
  int32_t normal_change = 0;
  double shape_change = 0;
  double normal_shape_trend = 0;
  bool marked = false;
  int32_t widened_by = 0;  // QRS span over the learned shape's, samples; 0 before learning
};

struct Beat {
  std::array<Lead, 2> lead;
  double prematurity = 1.0;
  bool clean_before = false;
  bool clean_after = false;
  bool huge = false;
  const ClassifierInput* in = nullptr;
};

bool Clean(const Lead& l) { return l.noise <= kCleanNoise && !l.marked; }
bool CleanAbove(const Lead& l, int32_t amplitude) { return Clean(l) && l.amplitude > amplitude; }
bool BothCleanAbove(const Beat& b, int32_t amplitude) {
  return CleanAbove(b.lead[0], amplitude) && CleanAbove(b.lead[1], amplitude);
}
// The lead's amplitude differs from the learned mean and from the last normal beat's by more.
bool AmplitudeAway(const Lead& l, int32_t by) { return l.mean_deviation > by && l.normal_deviation > by; }
bool BothBelow(const Beat& b, int32_t correlation) {
  return b.lead[0].correlation < correlation && b.lead[1].correlation < correlation;
}
bool NoiseAtMost(const Beat& b, int32_t score) {
  return b.lead[0].noise <= score && b.lead[1].noise <= score;
}
bool NoMarks(const Beat& b) { return !b.lead[0].marked && !b.lead[1].marked; }
bool Neighbours(const Beat& b) { return b.clean_before && b.clean_after; }
double ChangeSum(const Beat& b) { return b.lead[0].shape_change + b.lead[1].shape_change; }
// Under percent of the learned mean amplitude.
bool SmallerThan(const Lead& l, int64_t percent) {
  return l.mean_amplitude > 0 && 100 * int64_t{l.amplitude} < percent * l.mean_amplitude;
}

// A rule over a lead k and the other lead o, tried with the leads both ways round.
template <typename Rule>
bool EitherLead(const Beat& b, Rule rule) {
  return rule(b.lead[0], b.lead[1]) || rule(b.lead[1], b.lead[0]);
}

// Both leads noisy, one clearly: noise that a QRS detector mistakes for a beat.
bool NoisyPair(const Beat& b) {
  return EitherLead(
      b, [](const Lead& k, const Lead& o) { return k.noise > kRestlessNoise && o.noise > kCalmNoise; });
}

// A level shift of one lead while the other does not follow the learned shape.
bool LevelShift(const Beat& b) {
  const ClassifierInput& in = *b.in;
  const bool shifted = (in.channel[1].level_shift && b.lead[0].correlation < kSimilarShape) ||
                       (in.channel[0].level_shift && b.lead[1].correlation < kSimilarShape);
  return shifted && in.samples_since_adaptation <= kRecentAdaptation;
}

using Rule = bool (*)(const Beat&);

// Group 0: B similar to the learned shape; a ventricular beat shows by timing and size.

constexpr Rule kSimilarButVentricular[] = {
    // Very early and resized on a lead, between clean neighbours.
    [](const Beat& b) {
      return b.prematurity < kPrematurityVeryEarly && Neighbours(b) && BothBelow(b, kVeryCloseShape) &&
             EitherLead(b, [](const Lead& k, const Lead&) {
               return k.mean_deviation > kResizedClearly || k.normal_deviation > kResizedMuch;
             });
    },
    // Early and much larger or smaller than the learned mean on both leads together.
    [](const Beat& b) {
      return b.prematurity < kPrematurityEarly &&
             b.lead[0].mean_deviation + b.lead[1].mean_deviation > kResizedPairFar && Neighbours(b) &&
             BothBelow(b, kVeryCloseShape);
    },
    // Very early, fitting the learned shape worse than the last normal beat, and resized.
    [](const Beat& b) {
      return b.prematurity < kPrematurityFarEarly && ChangeSum(b) < -kFitWorse &&
             b.lead[0].mean_deviation + b.lead[1].mean_deviation > kResizedPair &&
             b.lead[0].normal_deviation + b.lead[1].normal_deviation > kResizedPair && Neighbours(b) &&
             BothBelow(b, kNearlyTheShape);
    },
    // Early, clean and far from the last normal amplitude on a lead that did not fit better.
    [](const Beat& b) {
      return b.prematurity < kPrematuritySlightlyEarly && NoiseAtMost(b, kStillNoise) &&
             EitherLead(b, [](const Lead& k, const Lead&) {
               return k.normal_deviation > kResizedFar && k.shape_change < kFitClearlyWorse;
             });
    },
    [](const Beat& b) {
      return b.prematurity < kPrematurityEarly && NoiseAtMost(b, kStillNoise) &&
             EitherLead(b, [](const Lead& k, const Lead&) {
               return k.normal_deviation > kResizedMuch && k.shape_change < kFitHeld;
             });
    },
    // Early and clean, resized against the last normal beat, fitting worse on both leads.
    [](const Beat& b) {
      return b.prematurity < kPrematuritySlightlyEarly && NoiseAtMost(b, kStillNoise) &&
             b.lead[0].normal_deviation + b.lead[1].normal_deviation > kResizedMuch &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change < -kFitWorseOnTheLead && o.shape_change < -kFitEased;
             });
    },
    // Very early with a clean tall lead that fits clearly worse, the other not quite matching.
    [](const Beat& b) {
      return b.prematurity < kPrematurityTallLeadVeryEarly && Neighbours(b) &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return CleanAbove(k, kTallLead) && Clean(o) && k.shape_change < -kFitMuchWorse &&
                      o.correlation < kClosestShape;
             });
    },
    // Before its time and resized on a lead that fits no better while the other fits worse.
    [](const Beat& b) {
      if (!(b.prematurity < kPrematurityOnTime && Neighbours(b))) return false;
      auto resized = [&](int32_t normal_by, double other_drop) {
        return EitherLead(b, [&](const Lead& k, const Lead& o) {
          return k.mean_deviation > kResizedWell && k.normal_deviation > normal_by && k.shape_change <= 0 &&
                 o.shape_change < other_drop;
        });
      };
      return resized(kResizedWell, -kFitWorse) || resized(kResizedWell, -kFitSlipped) ||
             resized(kResizedVeryMuch, -kFitHeld);
    },
    // Early, nearly clean, far from the last normal amplitude and fitting worse on that lead.
    [](const Beat& b) {
      return b.prematurity < kPrematuritySlightlyEarly && NoiseAtMost(b, kQuietNoise) &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change <= -kFitSlipped && k.normal_deviation > kResizedFar &&
                      o.shape_change <= kFitEased;
             });
    },
    // Early and nearly twice the learned mean on a lead of 0.5 mV or more: a narrow PVC that follows
    // the normal shape still shows by its size where the lead is too small for the absolute limits.
    [](const Beat& b) {
      return b.prematurity < kPrematurityJustEarly && EitherLead(b, [](const Lead& k, const Lead&) {
               return k.mean_amplitude >= kTellingMean &&
                      100 * int64_t{k.amplitude} >= kTwiceTheSizePercent * int64_t{k.mean_amplitude};
             });
    },
};

// Group 1: B clearly different on both clean leads.

int16_t ClearlyDifferentRules(const Beat& b, const std::array<bool, 2>& plateau) {
  // A baseline jump with a flat stretch beside the complex: a wide beat, not noise.
  if (plateau[0] || plateau[1]) return kResultVentricular;
  if (b.huge) return kResultArtefact;
  if (NoisyPair(b) && BothBelow(b, kSimilarShape)) return kResultArtefact;
  if (LevelShift(b)) return kResultArtefact;
  return kResultVentricular;
}

// Group 2: B neither similar nor clearly different.

// One clean lead follows the learned shape and keeps its amplitude: a normal beat with a small or
// noisy other lead.
bool NormalOnOneLead(const Beat& b) {
  if (EitherLead(b, [](const Lead& k, const Lead& o) {
        return Clean(k) && k.correlation >= kSimilarShape && k.mean_deviation < kResized &&
               k.normal_deviation < kResized && o.mean_deviation < kResizedClearly &&
               o.normal_deviation < kResizedClearly && k.amplitude <= kSmallLead;
      }))
    return true;
  const bool unclean = !Clean(b.lead[0]) || !Clean(b.lead[1]);
  return unclean && (b.lead[0].correlation >= kSimilarShape || b.lead[1].correlation >= kSimilarShape);
}

// Noise and shifts that no rule below may call a beat.
bool ArtefactInGroupTwo(const Beat& b) {
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  if (!Clean(l0) || (l0.correlation < kSimilarShape && l0.amplitude <= kSmallLead)) {
    // The first lead says nothing; the second is noisy, marked or small and unlike the shape too.
    const bool second_useless =
        l1.noise > kCleanNoise || l1.marked || (l1.correlation < kSimilarShape && l1.amplitude <= kSmallLead);
    if (second_useless && BothBelow(b, kSimilarShape)) return true;
    if (l0.marked && l1.correlation < kSimilarShape) return true;
  }
  if (l1.marked && l0.correlation < kSimilarShape) return true;
  if (LevelShift(b)) return true;
  if (b.huge) return true;
  if (l0.noise + l1.noise >= kTooNoisyTogether && BothBelow(b, kSimilarShape)) return true;
  if (EitherLead(b, [](const Lead& k, const Lead& o) {
        return k.noise > kCleanNoise && o.correlation < kSimilarShape;
      }))
    return true;
  return NoisyPair(b) && BothBelow(b, kSimilarShape);
}

// Each of these makes B ventricular; they are tried in order.
constexpr Rule kVentricularRules[] = {
    // A clean beat fitting clearly worse on a lead, with that lead's amplitude far from normal.
    [](const Beat& b) {
      return BothCleanAbove(b, kSmallLead) && EitherLead(b, [](const Lead& k, const Lead&) {
               return k.shape_change <= -kFitClearlyWorse && AmplitudeAway(k, kResizedMuch);
             });
    },
    // Very early and resized, fitting worse overall.
    [](const Beat& b) {
      const Lead& l0 = b.lead[0];
      const Lead& l1 = b.lead[1];
      return NoiseAtMost(b, kQuietNoise) && ChangeSum(b) < -kFitSlipped &&
             b.prematurity < kPrematurityVeryEarly &&
             (AmplitudeAway(l0, kResizedFar) || AmplitudeAway(l1, kResizedFar) ||
              (AmplitudeAway(l1, kResizedClearly) && AmplitudeAway(l0, kResizedMuch)) ||
              (AmplitudeAway(l0, kResizedClearly) && AmplitudeAway(l1, kResizedMuch)));
    },
    // Very early between clean neighbours, fitting clearly worse and resized on a lead.
    [](const Beat& b) {
      return NoiseAtMost(b, kCalmNoise) && b.prematurity < kPrematurityVeryEarly && Neighbours(b) &&
             EitherLead(b, [](const Lead& k, const Lead&) {
               return k.shape_change <= -kFitMuchWorse && AmplitudeAway(k, kResized);
             });
    },
    // Quiet leads, early, fitting worse overall or on one lead, resized on a lead.
    [](const Beat& b) {
      if (!NoiseAtMost(b, kStillNoise)) return false;
      const bool resized = AmplitudeAway(b.lead[0], kResized) || AmplitudeAway(b.lead[1], kResized);
      if (ChangeSum(b) < -kFitMuchWorse && b.prematurity < kPrematurityEarly && Neighbours(b) && resized)
        return true;
      const bool one_worse =
          b.lead[0].shape_change < -kFitMuchWorse || b.lead[1].shape_change < -kFitMuchWorse;
      return one_worse && b.prematurity < kPrematurityFairlyEarly && Neighbours(b) && resized;
    },
    // Quiet, unmarked, both leads of fair size, fitting worse on both, off the normal amplitude.
    [](const Beat& b) {
      const Lead& l0 = b.lead[0];
      const Lead& l1 = b.lead[1];
      return NoiseAtMost(b, kQuietNoise) && NoMarks(b) && l0.amplitude > kFairLead &&
             l1.amplitude > kFairLead &&
             EitherLead(b,
                        [](const Lead& k, const Lead& o) {
                          return k.shape_change <= -kFitClearlyWorse && o.shape_change <= -kFitWorse;
                        }) &&
             l0.normal_deviation + l1.normal_deviation >= kSizeDrifted && Neighbours(b);
    },
    // Between clean neighbours: a clean resized lead while the other fits worse, early.
    [](const Beat& b) {
      return Neighbours(b) && EitherLead(b, [&b](const Lead& k, const Lead& o) {
               return CleanAbove(k, kSmallLead) && o.shape_change < -kFitWorse &&
                      b.prematurity < kPrematuritySlightlyEarly && AmplitudeAway(k, kResized);
             });
    },
    // Clean leads: smaller than the last normal beat and fitting much worse on a lead.
    [](const Beat& b) {
      if (!(Clean(b.lead[0]) && Clean(b.lead[1]))) return false;
      if (EitherLead(b, [](const Lead& k, const Lead& o) {
            return k.normal_excess > kSizeKept && k.shape_change < -kFitFarWorse &&
                   o.shape_change < -kFitWorse && k.amplitude > kFairLead &&
                   (o.correlation < kCloseShape ||
                    (o.normal_deviation > kSizeWavered && o.mean_deviation > kSizeWavered));
          }))
        return true;
      return EitherLead(b, [](const Lead& k, const Lead& o) {
        return k.normal_excess > kSizeKept && k.shape_change < -kFitLostOnTheLead &&
               o.shape_change < -kFitWorse && k.amplitude > kFaintLead &&
               !(o.correlation >= kCloseShape &&
                 (o.normal_deviation <= kSizeWavered || o.mean_deviation <= kSizeWavered));
      });
    },
    // Clean, unmarked: fitting worse and far from the learned mean, or after a change of the normal
    // amplitude itself.
    [](const Beat& b) {
      if (!(b.lead[0].noise <= kCleanNoise && NoMarks(b) && b.lead[1].noise <= kCleanNoise)) return false;
      if (EitherLead(b, [](const Lead& k, const Lead& o) {
            return k.shape_change < -kFitMuchWorse && o.correlation < kNearlyTheShape &&
                   k.mean_deviation > kResizedClearly &&
                   (k.normal_deviation > kResizedClearly || k.normal_change > kResizedClearly);
          }))
        return true;
      return EitherLead(b, [](const Lead& k, const Lead& o) {
        return k.shape_change < -kFitClearlyWorse && o.correlation < kVeryCloseShape &&
               k.mean_deviation > kResizedClearly &&
               (k.normal_deviation > kResizedMuch || k.normal_change > kResizedMuch);
      });
    },
    // Early between clean neighbours: a clean tall lead fitting worse, the other not a close match.
    [](const Beat& b) {
      return b.prematurity < kPrematurityTallLeadEarly && Neighbours(b) &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return CleanAbove(k, kTallLead) && Clean(o) && k.shape_change < -kFitClearlyWorse &&
                      o.correlation < kAlmostTheShape;
             });
    },
    [](const Beat& b) {
      return b.prematurity < kPrematurityTallLeadVeryEarly && Neighbours(b) &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return CleanAbove(k, kTallLead) && Clean(o) && k.shape_change < -kFitMuchWorse &&
                      o.correlation < kClosestShape;
             });
    },
    // Early: a clean lead unlike the shape and fitting worse than the last normal beat, the other
    // small and fitting worse. Where the normal beats themselves fit the learned shape loosely on
    // a lead, "unlike" alone called them ventricular after couplets.
    [](const Beat& b) {
      return b.prematurity < kPrematurityFairlyEarly && EitherLead(b, [](const Lead& k, const Lead& o) {
               return CleanAbove(k, kFairLead) && o.noise <= kCleanNoise && o.amplitude < kFairLead &&
                      !o.marked && k.correlation < kCleanUnlikeShape && k.shape_change < -kFitSlipped &&
                      o.shape_change < -kFitWorse;
             });
    },
    // Both leads clean and of fair size, fitting worse on both.
    [](const Beat& b) {
      return BothCleanAbove(b, kFairLead) && b.prematurity < kPrematurityFairLeadsEarly &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change < -kFitWorse && o.shape_change < -kFitMuchWorse;
             });
    },
    [](const Beat& b) {
      return BothCleanAbove(b, kTallLead) && b.prematurity < kPrematurityBarelyLate &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change < -kFitWorse && o.shape_change < -kFitVeryFarWorse;
             });
    },
    // Both clean: much worse on one lead while the other does not fit better, even a little late.
    [](const Beat& b) {
      if (!BothCleanAbove(b, kSmallLead)) return false;
      auto worse = [&](double by) {
        return EitherLead(b, [by](const Lead& k, const Lead& o) {
          return k.shape_change <= kFitSlipped && o.shape_change < -by;
        });
      };
      return (b.prematurity < kPrematurityJustEarly && worse(kFitVeryFarWorse)) ||
             (b.prematurity < kPrematurityStillLate && worse(kFitGone));
    },
    // Quiet and unmarked, early, fitting worse and far from the last normal amplitude on a lead.
    [](const Beat& b) {
      if (!(NoMarks(b) && b.lead[0].noise <= kQuietNoise && b.lead[1].noise <= kQuietNoise)) return false;
      if (b.prematurity < kPrematuritySlightlyEarly && EitherLead(b, [](const Lead& k, const Lead& o) {
            return k.shape_change <= -kFitSlipped && k.normal_deviation > kResizedWell &&
                   o.shape_change <= kFitLoosened;
          }))
        return true;
      return b.prematurity < kPrematurityFairlyEarly && EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change <= kFitWorse && k.normal_deviation > kResizedMuch &&
                      o.shape_change <= kFitNoBetterBeside;
             });
    },
    // Both clean and tall: much worse on one lead with the other no better.
    [](const Beat& b) {
      if (!BothCleanAbove(b, kTallLead)) return false;
      if (b.prematurity < kPrematuritySlightlyEarly && EitherLead(b, [](const Lead& k, const Lead& o) {
            return k.shape_change < -kFitLost && o.shape_change <= 0;
          }))
        return true;
      if (EitherLead(b, [](const Lead& k, const Lead& o) {
            return k.shape_change < -kFitGone && o.correlation < kClosestShape &&
                   (o.shape_change <= 0 || o.normal_shape_trend <= 0);
          }))
        return true;
      return EitherLead(b, [](const Lead& k, const Lead& o) {
        return AmplitudeAway(k, kResized) && o.shape_change < -kFitWorse && k.shape_change < -kFitMuchWorse;
      });
    },
    // One lead small, the other clean and telling: resized and fitting worse on both.
    [](const Beat& b) {
      if (!(b.lead[0].noise <= kCleanNoise && b.lead[1].noise <= kCleanNoise && NoMarks(b))) return false;
      return EitherLead(b, [](const Lead& small, const Lead& o) {
        return small.amplitude <= kSmallLead && o.amplitude > kSmallLead && o.shape_change < -kFitMuchWorse &&
               small.shape_change < -kFitWorse && AmplitudeAway(o, kResizedClearly);
      });
    },
    // One lead small and noisy-ish, the other clean, unlike the shape and off the normal amplitude.
    [](const Beat& b) {
      if (!(b.lead[0].noise <= kCleanNoise && b.lead[1].noise <= kCleanNoise && NoMarks(b))) return false;
      const bool restless = !NoiseAtMost(b, kQuietNoise);
      return restless && EitherLead(b, [](const Lead& small, const Lead& o) {
               return small.amplitude <= kSmallLead && o.amplitude > kSmallLead &&
                      o.correlation < kCleanSimilarShape && small.shape_change < -kFitMuchWorse &&
                      o.normal_deviation > 0;
             });
    },
    [](const Beat& b) {
      if (!(b.lead[0].noise <= kCleanNoise && b.lead[1].noise <= kCleanNoise && NoMarks(b))) return false;
      const bool restless = b.lead[0].noise >= kStillNoise || b.lead[1].noise >= kStillNoise;
      return restless && EitherLead(b, [](const Lead& small, const Lead& o) {
               return small.amplitude <= kSmallLead && o.amplitude > kSmallLead &&
                      o.correlation < kCloseShape && small.shape_change < -kFitFarWorse &&
                      small.normal_deviation > kResizedMuch;
             });
    },
    // Both clean and tall, early, fitting worse on both.
    [](const Beat& b) {
      return BothCleanAbove(b, kTallLead) && b.prematurity < kPrematurityFairlyEarly &&
             EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change < -kFitClearlyWorse && o.shape_change < -kFitWorse;
             });
    },
    [](const Beat& b) {
      return BothCleanAbove(b, kSmallLead) && EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.shape_change < -kFitFarWorse && k.amplitude > kTallLead &&
                      o.shape_change < -kFitWorse;
             });
    },
    // Both clean, unlike the shape on a lead, resized on one lead while the other fits worse.
    [](const Beat& b) {
      const bool unlike = b.lead[0].correlation < kSimilarShape || b.lead[1].correlation < kSimilarShape;
      return BothCleanAbove(b, kSmallLead) && unlike && EitherLead(b, [](const Lead& k, const Lead& o) {
               return k.mean_deviation > kResizedClearly && k.normal_deviation > kResized &&
                      o.shape_change < -kFitWorse;
             });
    },
    // One lead small or noisy, the other quiet and nothing like the learned shape.
    [](const Beat& b) {
      return EitherLead(b, [](const Lead& k, const Lead& o) {
        return (k.amplitude <= kSmallLead || k.noise > kCleanNoise) && o.noise <= kCleanNoise &&
               o.correlation < kLooselyLikeShape;
      });
    },
    // Between clean neighbours: resized on a clean lead that fits no better, the other worse.
    [](const Beat& b) {
      return Neighbours(b) && EitherLead(b, [](const Lead& k, const Lead& o) {
               return CleanAbove(k, kSmallLead) && Clean(o) && AmplitudeAway(k, kResizedFairly) &&
                      k.shape_change <= 0 && o.shape_change < -kFitWorse;
             });
    },
};

// A lead at nearly twice its learned size beside a lead unlike the shape: noise on a lead takes
// the normal call of the one-lead rule above from a beat that follows the shape loosely, but no
// noise doubles a conducted beat.
bool TwiceTheSizeBesideAnUnlikeLead(const Beat& b) {
  return EitherLead(b, [](const Lead& k, const Lead& o) {
    return k.mean_amplitude >= kTellingMean &&
           100 * int64_t{k.amplitude} >= kTwiceTheSizePercent * int64_t{k.mean_amplitude} &&
           o.correlation <= kClearlyDifferentShape;
  });
}

int16_t UndecidedRules(const Beat& b) {
  if (NormalOnOneLead(b)) return TwiceTheSizeBesideAnUnlikeLead(b) ? kResultVentricular : kResultNormal;
  if (ArtefactInGroupTwo(b)) return kResultArtefact;
  for (const Rule rule : kVentricularRules)
    if (rule(b)) return kResultVentricular;
  return kResultNormal;
}

// The steps around the rules.

Beat ReadBeat(const ClassifierInput& in, ClassifierFeatures& f) {
  Beat b;
  b.in = &in;
  for (int c = 0; c < 2; ++c) {
    const size_t k = U(c);
    const ClassifierChannel& x = in.channel[k];
    f.correlation[k] = x.correlation;
    f.next_correlation[k] = x.next_correlation;
    f.noise_score[k] = x.noise_score;
    f.amplitude[k] = x.amplitude;
    f.mean_amplitude[k] = x.mean_amplitude;
    f.mean_deviation[k] = x.mean_amplitude == 0 ? 0 : Abs32(x.mean_amplitude - x.amplitude);
    f.normal_deviation[k] = in.have_normal ? Abs32(x.last_normal_amplitude - x.amplitude) : 0;
    f.normal_excess[k] = in.have_normal ? x.last_normal_amplitude - x.amplitude : 0;
    f.normal_change[k] = Abs32(x.normal_amplitude_before - x.last_normal_amplitude);
    f.shape_change[k] = SignedRoot(x.correlation) - SignedRoot(x.last_normal_correlation);
    f.normal_shape_trend[k] = SignedRoot(x.last_normal_correlation) - SignedRoot(x.clean_normal_correlation);
    f.noise_marked[k] = x.noise_marked;
    b.lead[k] = {f.correlation[k],    f.next_correlation[k], f.noise_score[k],        f.amplitude[k],
                 f.mean_amplitude[k], f.mean_deviation[k],   f.normal_deviation[k],   f.normal_excess[k],
                 f.normal_change[k],  f.shape_change[k],     f.normal_shape_trend[k], f.noise_marked[k]};
    b.lead[k].widened_by = x.normal_qrs_span > 0 ? x.qrs_span - x.normal_qrs_span : 0;
  }
  f.coupling_ms = in.coupling_ms;
  f.following_ms = in.following_ms;
  // No prematurity without both intervals, after an artefact or after a beat taken back.
  const bool intervals =
      in.coupling_ms >= 1 && in.following_ms >= 1 && in.last_result != kResultArtefact && in.not_taken_back;
  f.prematurity =
      intervals ? 2.0 * in.coupling_ms / static_cast<double>(in.coupling_ms + in.following_ms) : kNoIntervals;
  b.prematurity = f.prematurity;
  b.clean_before = in.clean_before;
  return b;
}

// A beat is clean and similar when its leads are clean and one follows the learned shape, or one
// lead says nothing and the other is clean and follows it.
bool CleanSimilar(const std::array<int32_t, 2>& noise, const std::array<int32_t, 2>& amplitude,
                  const std::array<bool, 2>& marked, const std::array<int32_t, 2>& correlation) {
  auto fine = [&](size_t c) { return amplitude[c] > kSmallLead && !marked[c]; };
  auto useless = [&](size_t c) { return noise[c] > kCalmNoise || amplitude[c] <= kSmallLead || marked[c]; };
  if (noise[0] <= kCleanNoise && noise[1] <= kCleanNoise && fine(0) && fine(1) &&
      (correlation[0] > kCleanSimilarShape || correlation[1] > kCleanSimilarShape))
    return true;
  if (useless(0) && fine(1) && correlation[1] > kCleanSimilarShape) return true;
  return useless(1) && fine(0) && correlation[0] > kCleanSimilarShape;
}

int32_t Sample(const ClassifierChannel& ch, int offset) { return ch.samples[U(offset - kWindowFirst)]; }

// A baseline jump with a flat stretch right before or right after the complex: three sample steps
// (24 ms) each under about 0.1 mV, where a QRS moves several times that.
bool PlateauOnChannel(const ClassifierChannel& ch) {
  constexpr int kFlatSteps = MsToSamples(24);
  constexpr int32_t kFlatStep = Uv(105);
  constexpr int kPlateauBefore = MsToSamples(-48);  // slots from B's fiducial
  constexpr int kPlateauAfter = MsToSamples(24);
  if (!ch.baseline_jump_before && !ch.baseline_jump_after) return false;
  auto flat = [&](int from) {
    for (int i = from; i < from + kFlatSteps; ++i)
      if (Abs32(Sample(ch, i + 1) - Sample(ch, i)) >= kFlatStep) return false;
    return true;
  };
  return flat(kPlateauBefore) || flat(kPlateauAfter);
}

// The flat-stretch test is meaningful only for a beat early in a long enough pair of intervals,
// not right after a ventricular beat, and not after an artefact unless B fits the learned shape.
bool QuietTestApplies(const ClassifierInput& in, const Beat& b) {
  constexpr int32_t kRegularEarlyMs = 300;           // the latest an early beat comes in a regular rhythm
  constexpr int32_t kEarlyMs = 440;                  // the same in an irregular one
  constexpr int32_t kLongEnoughPairMs = 504;         // both intervals: room for a quiet stretch after B
  constexpr int32_t kRightAfterVentricularMs = 624;  // the interval before, after a ventricular beat
  const int32_t coupling = in.coupling_ms;
  const int32_t limit = in.regular_rhythm ? kRegularEarlyMs : kEarlyMs;
  if (coupling > limit || coupling + in.following_ms < kLongEnoughPairMs) return false;
  if (in.preceding_ms < kRightAfterVentricularMs && in.class_history[1] == kResultVentricular) return false;
  const bool after_other = in.last_result != kResultNormal && in.last_result != kResultVentricular;
  const bool fits = b.lead[0].correlation >= kSimilarShape || b.lead[1].correlation >= kSimilarShape;
  return !(after_other && (fits || in.last_result != kResultArtefact));
}

// The quiet-after mark (nothing moves after the complex) and the spike marks (a one-sample peak
// at the complex) tell a pacing or noise spike from a QRS for the rhythm rules.
void MarkQuietAndSpikes(const ClassifierInput& in, const Beat& b, ClassifierMarks& marks) {
  marks.spike = {in.channel[0].previous_spike, in.channel[1].previous_spike};
  if (!QuietTestApplies(in, b)) {
    marks.quiet_after = false;
    return;
  }
  // Tolerances widen with the noise of B and of the beat before it: a swing after the complex, a
  // spike's height over the samples on either side.
  constexpr int32_t kQuietSwing = Uv(300);
  constexpr int32_t kQuietSwingInNoise = Uv(400);
  constexpr int32_t kQuietSwingInLoudNoise = Uv(500);
  constexpr int32_t kSpikePeak = Uv(100);
  constexpr int32_t kSpikePeakInNoise = Uv(150);
  constexpr int32_t kSpikePeakInLoudNoise = Uv(200);
  // Slots from B's fiducial: the spike's top and the samples before and after it that it stands
  // above; the complex's own swing; the stretch after it, to the window's end, that stays quiet.
  constexpr int kSpikeTop = MsToSamples(16);
  constexpr int kAfterComplex = MsToSamples(56);
  constexpr int kSpikeNearBefore = MsToSamples(-24);
  constexpr int kSpikeFarBefore = MsToSamples(-64);
  constexpr int kComplexFrom = MsToSamples(8);
  constexpr int kComplexTo = MsToSamples(32);
  constexpr int kQuietNear = MsToSamples(96);
  constexpr int kQuietMid = MsToSamples(136);
  constexpr int kQuietFar = MsToSamples(168);
  const int32_t worst = std::max({b.lead[0].noise, b.lead[1].noise, in.channel[0].previous_noise_score,
                                  in.channel[1].previous_noise_score});
  const int32_t swing = worst <= kCalmNoise  ? kQuietSwing
                        : worst < kLoudNoise ? kQuietSwingInNoise
                                             : kQuietSwingInLoudNoise;
  const int32_t peak = worst <= kCalmNoise  ? kSpikePeak
                       : worst < kLoudNoise ? kSpikePeakInNoise
                                            : kSpikePeakInLoudNoise;
  bool quiet = true;
  for (int c = 0; c < 2; ++c) {
    const ClassifierChannel& x = in.channel[U(c)];
    auto spike_against = [&](int before) {
      const int32_t mid = Sample(x, kSpikeTop);
      const int32_t after = Sample(x, kAfterComplex);
      const int32_t prior = Sample(x, before);
      return Abs32(mid - after) >= peak && Abs32(mid - prior) >= peak &&
             ((mid > after && mid > prior) || (mid < after && mid < prior));
    };
    marks.spike[U(c)] = spike_against(kSpikeNearBefore) || spike_against(kSpikeFarBefore);
    const int32_t largest = std::max({Abs32(Sample(x, kComplexFrom) - Sample(x, kComplexTo)),
                                      Abs32(Sample(x, kAfterComplex) - Sample(x, kQuietNear)),
                                      Abs32(Sample(x, kAfterComplex) - Sample(x, kQuietMid)),
                                      Abs32(Sample(x, kAfterComplex) - Sample(x, kQuietFar))});
    if (largest >= swing) quiet = false;
  }
  marks.quiet_after = quiet;
}

int16_t SplitIntervalRuleGroupTwo(const Beat& b) {
  auto clean_enough = [](const Lead& l) {
    return l.noise <= kCleanEnoughNoise && l.amplitude > kSmallLead && !l.marked;
  };
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  const bool resized =
      (clean_enough(l0) && AmplitudeAway(l0, kResized)) || (clean_enough(l1) && AmplitudeAway(l1, kResized));
  if (resized && Neighbours(b)) return kResultVentricular;
  if (!(clean_enough(l0) && clean_enough(l1))) return 0;
  const bool both_resized = l0.mean_deviation + l1.mean_deviation > kResizedClearly &&
                            l0.normal_deviation + l1.normal_deviation > kResizedClearly;
  if (both_resized && b.clean_before && ChangeSum(b) < -kFitClearlyWorse) return kResultVentricular;
  if (Neighbours(b) && ChangeSum(b) < -kFitWorseTogether) return kResultVentricular;
  return 0;
}

// A beat that splits one normal interval in two (the two intervals around it add up to 80 % to
// 120 % of the one before) is an interpolated ventricular beat when it also differs.
int16_t SplitIntervalRule(const ClassifierInput& in, const Beat& b, int32_t group, int16_t result) {
  constexpr int64_t kSplitShortestPercent = 80;
  constexpr int64_t kSplitLongestPercent = 120;
  if (in.class_history[2] == kResultVentricular || in.class_history[1] == kResultVentricular) return result;
  // Without the interval after it (a relearning or the recording's end cut it) a beat splits nothing.
  if (result == kResultArtefact || in.preceding_ms <= 0 || in.following_ms <= 0) return result;
  const int64_t percent = int64_t{in.coupling_ms + in.following_ms} * 100 / in.preceding_ms;
  if (percent < kSplitShortestPercent || percent > kSplitLongestPercent) return result;
  if (group == 0) {
    const Lead& l0 = b.lead[0];
    const Lead& l1 = b.lead[1];
    const bool differs = l0.mean_deviation + l1.mean_deviation > kResizedClearly &&
                         l0.normal_deviation + l1.normal_deviation > kResizedClearly &&
                         BothBelow(b, kAlmostTheShape);
    return BothCleanAbove(b, kSmallLead) && differs ? kResultVentricular : result;
  }
  if (group == 2) {
    const int16_t split = SplitIntervalRuleGroupTwo(b);
    if (split != 0) return split;
  }
  return result;
}

bool SmallerOnBoth(const Beat& b);

// A ventricular call on a noisy beat, on a baseline step or on a beat without intervals is an artefact,
// and so is one no earlier than the rhythm yet smaller on both noisy leads: a ventricular beat comes
// early or large, so this is a conducted beat the noise deformed.
int16_t NoisyVentricularRule(const Beat& b, const ClassifierInput& in, int16_t result) {
  if (result != kResultVentricular) return result;
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  const bool deformed = b.prematurity >= kPrematurityOnTime && b.prematurity != kNoIntervals &&
                        SmallerOnBoth(b) && l0.noise + l1.noise >= kTouchedNoise;
  if (deformed) return kResultArtefact;
  const bool noisy = EitherLead(b, [](const Lead& k, const Lead& o) {
    return k.noise > kRestlessNoise && o.noise > kQuietNoise && o.correlation < kNoisyUnlikeShape;
  });
  if ((b.prematurity > kPrematurityEarly && noisy) || in.channel[0].baseline_step ||
      in.channel[1].baseline_step)
    return kResultArtefact;
  const bool restless = l0.noise > kCalmNoise || l1.noise > kCalmNoise ||
                        (l0.noise == kCalmNoise && l1.amplitude <= kSmallLead) ||
                        (l1.noise >= kCalmNoise && l0.amplitude <= kSmallLead);
  return b.prematurity == kNoIntervals && restless ? kResultArtefact : result;
}

bool SmallerThanLearned(const Lead& l) { return SmallerThan(l, kSmallerPercent); }
bool SmallerOnBoth(const Beat& b) { return SmallerThanLearned(b.lead[0]) && SmallerThanLearned(b.lead[1]); }

// A very early beat smaller than the learned one on both leads that still follows its shape on a lead
// is supraventricular, aberrant or deformed by the T wave. In atrial fibrillation a long-short sequence
// (under 0.6 of the interval before) tells it even when it is unlike on both leads.
int16_t EarlySmallBeatRule(const Beat& b, const ClassifierInput& in, int32_t group, int16_t result) {
  constexpr int64_t kLongShortPercent = 60;
  if (result != kResultVentricular || group == 0) return result;
  if (group == 2 && b.prematurity < kPrematurityVeryEarly && SmallerOnBoth(b)) return kResultNormal;
  // Under 40 % of the mean a lead may show no QRS at all; the tiny-beat rule decides those.
  const auto aberrant_size = [&](const Lead& l) {
    return SmallerThan(l, kAberrantSmallerPercent) && !SmallerThan(l, kTinyPercent);
  };
  const bool long_short =
      in.preceding_ms > 0 && 100 * int64_t{in.coupling_ms} < kLongShortPercent * in.preceding_ms;
  return long_short && aberrant_size(b.lead[0]) && aberrant_size(b.lead[1]) ? kResultNormal : result;
}

// A beat coupled under 0.3 of a long interval before it is conducted aberrantly whatever its size: the
// bundle branches have not recovered. Aberration keeps it loosely like the normal beat on both leads,
// where a ventricular beat departs on one; a pause after a ventricular call tells nothing.
int16_t SteepLongShortRule(const Beat& b, const ClassifierInput& in, int32_t group, int16_t result) {
  constexpr int64_t kSteepPercent = 30;
  constexpr int32_t kShortestConductedMs = 300;  // sooner, a P or T wave rather than a beat
  if (result != kResultVentricular || group == 1 || b.prematurity == kNoIntervals || in.preceding_ms <= 0 ||
      in.coupling_ms < kShortestConductedMs || in.class_history[1] == kResultVentricular)
    return result;
  const bool steep = 100 * int64_t{in.coupling_ms} < kSteepPercent * in.preceding_ms;
  const bool loosely_like =
      b.lead[0].correlation >= kLooselyLikeShape && b.lead[1].correlation >= kLooselyLikeShape;
  return steep && loosely_like ? kResultNormal : result;
}

// A ventricular beat is mostly larger than the normal one. A deflection under 40 % of the learned
// normal beat on both leads is no QRS: a P or T wave or noise detected as a beat, as where the QRS
// is barely larger than its P wave. It is an artefact, which the rhythm rules may take back.
int16_t TinyVentricularRule(const Beat& b, int16_t result) {
  const auto tiny = [](const Lead& l) { return SmallerThan(l, kTinyPercent); };
  return result == kResultVentricular && tiny(b.lead[0]) && tiny(b.lead[1]) ? kResultArtefact : result;
}

// A lead of 0.6 mV or less and under its own normal size shows only noise; the other lead alone tells.
// If that one follows the learned shape closely at about the learned size, or is restless and unlike it
// at no more than half again that size, nothing shows a ventricular beat: the call is an artefact.
int16_t NothingVentricularBesideASmallLeadRule(const Beat& b, int32_t group, int16_t result) {
  if (result != kResultVentricular || group != 2) return result;
  const auto normal_like = [](const Lead& o) {
    const bool half_again = 100 * int64_t{o.amplitude} <= kHalfAgainPercent * int64_t{o.mean_amplitude};
    return Clean(o) && ((o.correlation >= kSimilarShape && o.amplitude <= o.mean_amplitude) ||
                        (o.correlation >= kVeryCloseShape && half_again));
  };
  const auto noise_like = [](const Lead& o) {
    return o.noise > kCalmNoise && o.correlation < kLooselyLikeShape &&
           100 * int64_t{o.amplitude} <= kHalfAgainPercent * int64_t{o.mean_amplitude};
  };
  return EitherLead(b,
                    [&](const Lead& small, const Lead& o) {
                      return small.amplitude <= kSmallLead && small.amplitude < small.mean_amplitude &&
                             o.mean_amplitude > 0 && (normal_like(o) || noise_like(o));
                    })
             ? kResultArtefact
             : result;
}

// Within 300 ms of a normal beat a complex falls on its T wave. A ventricular beat so early is taller
// than the normal beat on a lead; one no larger on either is the T wave or noise, an artefact. After a
// ventricular beat the next wave is left to the run rules.
int16_t NothingVentricularOnTheTWaveRule(const Beat& b, const ClassifierInput& in, int32_t group,
                                         int16_t result) {
  constexpr int32_t kTWaveSpanMs = 300;  // after the QRS before
  if (result != kResultVentricular || group != 2 || in.last_result != kResultNormal || in.coupling_ms <= 0 ||
      in.coupling_ms >= kTWaveSpanMs)
    return result;
  const auto no_larger = [](const Lead& l) {
    return l.mean_amplitude > 0 && l.amplitude <= l.mean_amplitude;
  };
  return no_larger(b.lead[0]) && no_larger(b.lead[1]) ? kResultArtefact : result;
}

// A beat unlike the learned shape on both leads but not early, clearly smaller on one lead and no larger
// on the other, is a normal beat deformed by noise or a wandering baseline. In atrial fibrillation such
// beats between ventricular beats made false runs.
int16_t OnTimeSmallBeatRule(const Beat& b, int32_t group, int16_t result) {
  if (result != kResultVentricular || group != 1 || b.prematurity < kPrematurityOnTime ||
      b.prematurity == kNoIntervals)
    return result;
  const auto no_larger = [](const Lead& l) { return l.mean_amplitude > 0 && l.amplitude < l.mean_amplitude; };
  return EitherLead(b, [&](const Lead& k, const Lead& o) { return SmallerThanLearned(k) && no_larger(o); })
             ? kResultNormal
             : result;
}

// The size marks: a small beat or a diminutive one after a normal beat is likely not a QRS.
void MarkSize(const ClassifierInput& in, const Beat& b, ClassifierMarks& marks) {
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  const bool sized =
      l0.amplitude > kSizedLead && l1.amplitude > kSizedLead && l0.amplitude + l1.amplitude > kSizedPair;
  const bool next_unlike = !b.clean_after && l0.next_correlation <= kCleanSimilarShape &&
                           l1.next_correlation <= kCleanSimilarShape;
  const bool after_ventricular = in.last_result != kResultNormal && in.last_result != kResultArtefact;
  const bool flat_lead = l0.amplitude == 0 || l1.amplitude == 0;
  marks.small_beat = !(sized || next_unlike || after_ventricular || flat_lead);
  // A lead is diminutive when its amplitude is tiny against a large learned mean and the other
  // lead does not follow the shape.
  auto fine = [](const Lead& k, const Lead& o, int32_t tiny, int32_t mean) {
    return k.amplitude > tiny || k.mean_amplitude <= mean || o.correlation >= kCloseShape;
  };
  const double q = b.prematurity;
  const bool q1 = (fine(l0, l1, kSlightLead, kFairLead) && fine(l1, l0, kSlightLead, kFairLead)) ||
                  q <= kPrematurityLate || q == kNoIntervals;
  const bool q2 = fine(l0, l1, kTinyLead, kTellingMean) && fine(l1, l0, kTinyLead, kTellingMean);
  marks.diminutive = !(flat_lead || (q1 && q2));
}

// Lead c matches the learned shape and keeps its size; noise on the leads or a flat other lead
// explains why the rules found it different.
bool OnTimeNormalOnLead(const ClassifierInput& in, const Beat& b, int c) {
  const Lead& k = b.lead[U(c)];
  const Lead& o = b.lead[U(1 - c)];
  const ClassifierChannel& x = in.channel[U(c)];
  const bool noisy4 = !NoiseAtMost(b, kCalmNoise);
  const bool noisy3 = !NoiseAtMost(b, kQuietNoise);
  const bool large_mean = k.mean_amplitude > kLargeLearnedBeat;
  const int32_t near_by = large_mean ? kNearOnTimeLarge : kNearOnTime;
  const int32_t steady_by = large_mean ? kNearOnTimeLarge : kSteadyExtremes;
  const bool near = k.normal_deviation < near_by || k.mean_deviation < near_by;
  const bool steady =
      Abs32(x.maximum - x.previous_maximum) < steady_by && Abs32(x.minimum - x.previous_minimum) < steady_by;
  if (k.correlation >= kCleanSimilarShape && near && steady && (noisy4 || o.amplitude == 0)) return true;
  if (k.correlation >= kOnTimeShapeInNoise && near && (noisy3 || o.amplitude == 0)) return true;
  const double q = b.prematurity;
  if (q < kPrematurityOnTimeLatest && k.correlation >= kSimilarShape && o.normal_deviation <= kResizedWell &&
      o.mean_deviation <= kResizedMuch && (k.normal_deviation < kSizeKept || k.mean_deviation < kSizeKept))
    return true;
  if (q < kPrematurityOnTimeLatest && k.correlation >= kOnTimeCloseShape &&
      (k.normal_deviation <= kSizeWavered || k.mean_deviation <= kSizeWavered))
    return true;
  // The lead fits the learned shape as well as the last normal beat did, at the learned size: a
  // change of the other lead alone does not make an on-time beat ventricular.
  return q < kPrematurityOnTimeLatest && Clean(k) && k.correlation >= kKeptShapeLoosely &&
         k.shape_change >= -kFitHeld && k.mean_deviation < kResized &&
         k.normal_deviation < kNearOnTimeLoosely;
}

// The QRS is clearly wider than the learned normal one on a clean lead: conducted through the
// ventricle. In atrial fibrillation such a beat often comes "on time" and matches the shape on one
// lead, and giving it back as normal cost most ventricular beats there. Only while one lead still
// matches the learned shape (group 2) is that shape's width a fair measure: unlike on both leads,
// the learned shape may be the stale one. On a lead whose normal beats are small, the learned
// shape's span is the noise's.
bool WidenedQrs(const Beat& b, int32_t group) {
  constexpr int32_t kWiderBy = MsToSamples(16);
  if (group != 2) return false;
  return EitherLead(b, [](const Lead& k, const Lead&) {
    return Clean(k) && k.mean_amplitude > kSmallLead && k.widened_by >= kWiderBy;
  });
}

// A ventricular or artefact result on a beat that matches the learned shape, keeps its size, comes
// on time and is not widened is a normal beat after all.
bool OnTimeNormal(const ClassifierInput& in, const Beat& b, int32_t group) {
  return b.prematurity > kPrematurityOnTimeNormal &&
         (OnTimeNormalOnLead(in, b, 0) || OnTimeNormalOnLead(in, b, 1)) && !WidenedQrs(b, group);
}

// The learned shape follows B when B is calm, on time, near the learned and the normal amplitude,
// and similar to the shape (or normal with one small lead and the other close to it).
bool MayAdaptReference(const ClassifierInput& in, const Beat& b, bool similar, int16_t result) {
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  const bool on_time =
      b.prematurity > kPrematuritySlightlyEarly && b.prematurity != kNoIntervals && !in.reanalysis;
  const bool calm = NoiseAtMost(b, kCalmNoise) && NoMarks(b);
  const bool close = l0.mean_deviation < kResizedMuch && l1.mean_deviation < kResizedMuch &&
                     l0.normal_deviation < kResizedMuch && l1.normal_deviation < kResizedMuch;
  const bool one_lead = EitherLead(b, [](const Lead& k, const Lead& o) {
    return k.correlation > kAdaptOnOneLeadShape && o.amplitude <= kTallLead;
  });
  return on_time && calm && close && (similar || (result == kResultNormal && one_lead));
}

// A beat after a normal one whose leads are too noisy to trust.
bool Doubtful(const ClassifierInput& in, const Beat& b) {
  const Lead& l0 = b.lead[0];
  const Lead& l1 = b.lead[1];
  const bool trusted = (l0.noise <= kCalmNoise || l1.correlation >= kCloseShape) &&
                       (l1.noise <= kCalmNoise || l0.correlation >= kCloseShape) &&
                       l0.noise + l1.noise < kTooNoisyTogether;
  return b.clean_after && in.class_history[2] == kResultNormal && !trusted;
}

int32_t GroupOf(const Beat& b, bool similar) {
  if (similar) return 0;
  const bool different = BothCleanAbove(b, kSmallLead) && b.lead[0].correlation <= kClearlyDifferentShape &&
                         b.lead[1].correlation <= kClearlyDifferentShape;
  return different ? 1 : 2;
}

int16_t GroupRules(const Beat& b, int32_t group, const std::array<bool, 2>& plateau) {
  if (group == 1) return ClearlyDifferentRules(b, plateau);
  if (group == 2) return UndecidedRules(b);
  for (const Rule rule : kSimilarButVentricular)
    if (rule(b)) return kResultVentricular;
  return kResultNormal;
}

}  // namespace

ClassifierDecision ClassifyBeat(const ClassifierInput& in) {
  ClassifierDecision out;
  Beat b = ReadBeat(in, out.features);
  const ClassifierFeatures& f = out.features;
  const ClassifierChannel& ch0 = in.channel[0];
  const ClassifierChannel& ch1 = in.channel[1];
  ClassifierMarks& marks = out.marks;

  b.clean_after = CleanSimilar({ch0.next_noise_score, ch1.next_noise_score},
                               {ch0.next_amplitude, ch1.next_amplitude}, f.noise_marked, f.next_correlation);
  MarkQuietAndSpikes(in, b, marks);

  marks.similar = SignedRoot(f.correlation[0]) + SignedRoot(f.correlation[1]) >= kSimilarRootSum;
  marks.huge =
      (f.amplitude[0] > kHugeBeat || f.amplitude[1] > kHugeBeat) && b.prematurity > kPrematurityFairlyEarly;
  b.huge = marks.huge;
  const int32_t group = GroupOf(b, marks.similar);
  const bool plateau0 = PlateauOnChannel(ch0);
  marks.plateau = {plateau0, !plateau0 && PlateauOnChannel(ch1)};

  int16_t result = GroupRules(b, group, marks.plateau);
  const auto on = [&in](RuleStep step) { return !StepOff(in.steps_off, step); };
  if (on(RuleStep::kSplitInterval)) result = SplitIntervalRule(in, b, group, result);

  // Mismatches the relearning supervisor counts: one lead fits the learned shape and the other not,
  // or both clean leads only loosely fit a normal beat.
  const bool in_run = in.class_history[2] == kResultVentricular &&
                      in.class_history[1] == kResultVentricular && result == kResultVentricular;
  const bool mismatch_possible = group == 2 && BothCleanAbove(b, kSmallLead) && !in_run;
  marks.mismatch_first =
      mismatch_possible && f.correlation[1] >= kSimilarShape && f.correlation[0] < kCleanSimilarShape;
  marks.mismatch_second =
      mismatch_possible && f.correlation[0] >= kSimilarShape && f.correlation[1] < kCleanSimilarShape;
  marks.mismatch_both = BothCleanAbove(b, kSmallLead) && result == kResultNormal && BothBelow(b, kCloseShape);
  // Beside a lead too small for its shape to count, the other lead alone tells: a shape learned
  // loosely on it is otherwise neither followed nor ever replaced.
  marks.mismatch_telling =
      result == kResultNormal && EitherLead(b, [](const Lead& k, const Lead& o) {
        return CleanAbove(k, kSmallLead) && o.amplitude <= kSmallLead && k.correlation < kCloseShape;
      });

  if (on(RuleStep::kNoisyVentricular)) result = NoisyVentricularRule(b, in, result);
  if (on(RuleStep::kEarlySmall)) result = EarlySmallBeatRule(b, in, group, result);
  if (on(RuleStep::kTinyVentricular)) result = TinyVentricularRule(b, result);
  if (on(RuleStep::kBesideASmallLead)) result = NothingVentricularBesideASmallLeadRule(b, group, result);
  if (on(RuleStep::kOnTheTWave)) result = NothingVentricularOnTheTWaveRule(b, in, group, result);
  if (on(RuleStep::kSteepLongShort)) result = SteepLongShortRule(b, in, group, result);
  if (on(RuleStep::kOnTimeSmall)) result = OnTimeSmallBeatRule(b, group, result);
  MarkSize(in, b, marks);
  out.rule_result = result;
  if ((result == kResultVentricular || result == kResultArtefact) && on(RuleStep::kOnTimeNormal) &&
      OnTimeNormal(in, b, group))
    result = kResultNormal;
  out.adapt_reference = MayAdaptReference(in, b, marks.similar, result);
  marks.doubtful = Doubtful(in, b);

  out.result = result;
  out.group = group;
  out.clean_after = b.clean_after;
  return out;
}

namespace {

// The first and last of count slots where the slope reaches a third of its peak over them.
struct SteepSlots {
  int32_t first;
  int32_t last;
};

// Both loops widen to 16-bit lanes: the peak from the extremes of each sign, and the first and last
// steep slot as a min and a max, a flat slot (under the third of the peak, rounded up) counting as
// the highest slot for the min and as -1 for the max. The peak's own slot is steep.
inline SteepSlots FindSteepSlots(const int16_t* d, int count) {
  constexpr int32_t kSteepShareOfPeak = 3;  // a slot is steep at a third of the peak slope or more
  int16_t highest = 0;
  int16_t lowest = 0;
  for (int k = 0; k < count; ++k) {
    highest = std::max(highest, d[k]);
    lowest = std::min(lowest, d[k]);
  }
  const int32_t peak = std::max(int32_t{highest}, -int32_t{lowest});
  const auto third = static_cast<int16_t>((peak + kSteepShareOfPeak - 1) / kSteepShareOfPeak);
  const auto minus_third = static_cast<int16_t>(-third);
  constexpr int16_t kNoSlot = std::numeric_limits<int16_t>::max();
  int16_t first = kNoSlot;
  int16_t last = -1;
  for (int k = 0; k < count; ++k) {
    const auto flat = static_cast<int16_t>(-static_cast<int16_t>((d[k] < third) & (d[k] > minus_third)));
    first = std::min(first, static_cast<int16_t>(k | (flat & kNoSlot)));
    last = std::max(last, static_cast<int16_t>(k | flat));
  }
  return {first, last};
}

}  // namespace

int32_t QrsSpanAround(const Shape& deriv, int32_t extreme) {
  constexpr int kAround = MsToSamples(96);
  constexpr int kWholeWindow = 2 * kAround + 1;
  const int32_t from = std::max(extreme - kAround, 0);
  const int32_t to = std::min(extreme + kAround, kRingSlots - 1);
  if (from > to) return 0;
  // Nearly always the whole window lies inside the shape: with its length known the loops need no
  // ends of their own.
  const int16_t* d = deriv.data() + from;
  const SteepSlots steep =
      to - from + 1 == kWholeWindow ? FindSteepSlots(d, kWholeWindow) : FindSteepSlots(d, to - from + 1);
  return std::max(from + steep.last, extreme) - std::min(from + steep.first, extreme);
}

}  // namespace beat_engine

using namespace beat_engine;

ClassifierInput BeatEngine::ClassifierInputNow() const {
  ClassifierInput in;
  for (int c = 0; c < kChannels; ++c) {
    const size_t k = static_cast<size_t>(c);
    ClassifierChannel& x = in.channel[k];
    x.correlation = b_[k].correlation;
    x.next_correlation = cur_[k].correlation;
    x.noise_score = b_[k].noise_score;
    x.next_noise_score = cur_[k].noise_score;
    x.previous_noise_score = b2_[k].noise_score;
    x.amplitude = b_[k].amplitude;
    x.next_amplitude = cur_[k].amplitude;
    x.maximum = b_[k].maximum;
    x.minimum = b_[k].minimum;
    x.previous_maximum = b2_[k].maximum;
    x.previous_minimum = b2_[k].minimum;
    x.mean_amplitude = mean_amplitude_[k];
    x.last_normal_amplitude = normal_amp_[k];
    x.normal_amplitude_before = normal_amp_prev_[k];
    x.last_normal_correlation = k_corr_[k];
    x.clean_normal_correlation = k2_corr_[k];
    x.noise_marked = noise_mark1_[k] || noise_mark2_[k];
    x.level_shift = level_shift_[k];
    x.baseline_step = step_mark_[k];
    x.baseline_jump_before = jump_prev_[k];
    x.baseline_jump_after = jump_next_[k];
    x.previous_spike = marks_.spike[k];
    x.qrs_span = QrsSpanAround(stored_.deriv[k], stored_.extreme[k]);
    // Before learning there is no normal shape to measure. A learned span under 24 ms is no QRS
    // width: averaged over beats that do not line up exactly, the learned shape can lose the
    // smaller of its slopes under the third of the larger, and its span with it.
    constexpr int32_t kShortestLearnedSpan = MsToSamples(24);
    const int32_t learned_span = QrsSpanAround(reference_[k], reference_extreme_[k]);
    x.normal_qrs_span = mean_amplitude_[k] > 0 && learned_span >= kShortestLearnedSpan ? learned_span : 0;
    for (int j = 0; j < kWindowSlots; ++j)
      x.samples[static_cast<size_t>(j)] =
          stored_.raw[k][static_cast<size_t>(RingSlot(stored_.fiducial + kWindowFirst + j))];
  }
  in.have_normal = have_normal_;
  in.coupling_ms = pre_ms_;
  in.following_ms = post_ms_;
  in.preceding_ms = interval_before_a_;
  in.regular_rhythm = detector_.regular_rhythm != 0;
  in.class_history = class_history_;
  in.last_result = last_result_;
  in.not_taken_back = not_taken_back_;
  in.clean_before = h_prev_;
  in.samples_since_adaptation = samples_since_adaptation_;
  in.reanalysis = reanalysis_;
  in.steps_off = options_.steps_off;
  return in;
}

namespace {

// A normal call from the undecided group, well before the slow normal pace, unlike the shape on one clean
// lead and a quarter taller on the other, is ventricular: in atrial fibrillation prematurity against the
// irregular neighbours says nothing, and the second lead often keeps the normal shape.
bool EarlyWithATallerLead(const ClassifierDecision& decision, int32_t coupling_ms, int32_t normal_interval_ms,
                          const std::array<int32_t, 2>& learned_mean) {
  constexpr int64_t kBeforePacePercent = 80;      // of the normal interval, at most
  constexpr int64_t kQuarterTallerPercent = 125;  // of the learned mean amplitude, at least
  const ClassifierFeatures& f = decision.features;
  if (decision.result != kResultNormal || decision.group != 2 || normal_interval_ms <= 0 ||
      100 * int64_t{coupling_ms} > kBeforePacePercent * normal_interval_ms)
    return false;
  const auto clean = [&f](size_t k) { return f.noise_score[k] <= kCleanNoise; };
  for (size_t k = 0; k < 2; ++k) {
    const size_t o = 1 - k;
    const bool unlike = clean(k) && f.amplitude[k] > kSmallLead && f.correlation[k] < kLooselyLikeShape;
    const bool taller = clean(o) && learned_mean[o] > 0 &&
                        100 * int64_t{f.amplitude[o]} >= kQuarterTallerPercent * learned_mean[o];
    if (unlike && taller) return true;
  }
  return false;
}

// Outside a run, a ventricular call from the undecided group that is smaller than the learned beat and
// unlike it on both leads is an aberrant supraventricular beat, written normal. The engine keeps the V
// call: taken as the last normal beat, such a beat cascaded in a fading lead.
bool SmallAndUnlikeOutsideARun(const ClassifierDecision& decision, int16_t last_result) {
  const ClassifierFeatures& f = decision.features;
  if (decision.result != kResultVentricular || decision.group != 2 || last_result == kResultVentricular)
    return false;
  for (size_t k = 0; k < 2; ++k) {
    const bool smaller =
        f.mean_amplitude[k] > 0 && 100 * int64_t{f.amplitude[k]} < kSmallerPercent * f.mean_amplitude[k];
    if (!smaller || f.correlation[k] >= kFaintlyLikeShape) return false;
  }
  return true;
}

// A ventricular call from the undecided group that keeps the learned shape loosely, the learned size
// (0.8 to 1.2) and the axis on both leads shows nothing ventricular: a slightly aberrated premature
// supraventricular beat. Outside a run it is written normal.
bool NearTheShapeSizeAndAxisOutsideARun(const ClassifierDecision& decision, int16_t last_result) {
  constexpr int64_t kNearSizeLeastPercent = 80;  // of the learned mean amplitude, both leads
  constexpr int64_t kNearSizeMostPercent = 120;  // the same, at most
  constexpr int64_t kAxisKeptPercent = 130;      // the larger relative size over the smaller, under
  const ClassifierFeatures& f = decision.features;
  if (decision.result != kResultVentricular || decision.group != 2 || last_result == kResultVentricular)
    return false;
  std::array<int64_t, 2> relative{};
  for (size_t k = 0; k < 2; ++k) {
    const int64_t mean = f.mean_amplitude[k];
    if (mean <= 0 || f.correlation[k] < kNearShape) return false;
    relative[k] = 1000 * int64_t{f.amplitude[k]} / mean;  // per mille
    if (relative[k] < 10 * kNearSizeLeastPercent || relative[k] > 10 * kNearSizeMostPercent) return false;
  }
  return 100 * std::max(relative[0], relative[1]) < kAxisKeptPercent * std::min(relative[0], relative[1]);
}

// An artefact call taller than the learned beat on both leads, unlike its shape on one and not late is a
// ventricular beat in noise: noise rarely enlarges both leads at once. It is written ventricular, but
// the engine goes on from the artefact call, so that its rhythm rules stay wary of the noise.
bool TallBeatCalledArtefact(const ClassifierDecision& decision) {
  constexpr int64_t kUnlikeTallerPercent = 120;  // of the learned mean, on the unlike lead
  constexpr int64_t kOtherTallerPercent = 140;   // of the learned mean, on the other lead
  constexpr double kBeforePace = 1.1;
  constexpr int32_t kNoisiest = 12;
  const ClassifierFeatures& f = decision.features;
  if (decision.result != kResultArtefact || !(f.prematurity < kBeforePace)) return false;
  if (f.noise_score[0] > kNoisiest || f.noise_score[1] > kNoisiest) return false;
  const auto taller = [&f](size_t k, int64_t percent) {
    return f.mean_amplitude[k] > 0 && 100 * int64_t{f.amplitude[k]} >= percent * f.mean_amplitude[k];
  };
  for (size_t k = 0; k < 2; ++k)
    if (f.correlation[k] < kLooselyLikeShape && taller(k, kUnlikeTallerPercent) &&
        taller(1 - k, kOtherTallerPercent))
      return true;
  return false;
}

}  // namespace

// The engine's look at the classifier's call, with what the classifier's input does not hold: a
// call turned ventricular, and the marks of what is written otherwise than the call.
void BeatEngine::ReviewDecision(ClassifierDecision& decision) {
  const auto on = [this](RuleStep step) { return !StepOff(options_.steps_off, step); };
  if (on(RuleStep::kEarlyWithATallerLead) &&
      EarlyWithATallerLead(decision, pre_ms_, slow_normal_interval_ms_, mean_amplitude_))
    decision.result = decision.rule_result = kResultVentricular;
  tall_in_noise_ = on(RuleStep::kTallInNoise) && TallBeatCalledArtefact(decision);
  written_normal_ =
      (on(RuleStep::kSmallAndUnlike) && SmallAndUnlikeOutsideARun(decision, last_result_)) ||
      (on(RuleStep::kNearTheShape) && NearTheShapeSizeAndAxisOutsideARun(decision, last_result_));
}

int16_t BeatEngine::BeatEngineClassifyBeat() {
  if (first_beat_ && !skip_next_output_) {
    b_[0].correlation = b_[1].correlation = kPerfectCorrelation;
    first_beat_ = false;
  }
  ClassifierDecision decision = ClassifyBeat(ClassifierInputNow());
  ReviewDecision(decision);
  f_ = decision.features;
  marks_ = decision.marks;
  group_ = decision.group;
  h_next_ = decision.clean_after;
  prev_q_ = q_;
  q_ = decision.features.prematurity;
  const int16_t result = decision.result;
  const auto& c = f_.correlation;
  const auto& a = f_.amplitude;
  for (int ch = 0; ch < kChannels; ++ch)
    b_[static_cast<size_t>(ch)].small_amplitude = a[static_cast<size_t>(ch)] <= kSmallLead;

  // From the fourth beat of a run of ventricular beats on, a beat opens no class of its own: it joins
  // a class that fits it or keeps the class of the beat before. A normal beat after a run that the
  // rules called ventricular so joins the normal beats like it, and the consolidation gives it their
  // kind instead of the run's.
  constexpr int32_t kRunBeatsOpeningClasses = 3;
  ventricular_run_ = decision.rule_result == kResultVentricular ? ventricular_run_ + 1 : 0;
  if (beats_processed_ >= 1 && ventricular_run_ <= kRunBeatsOpeningClasses) {
    assignment_ = AssignTemplateClass();
  } else if (beats_processed_ >= 1) {
    const std::array<bool, 2> noisy = channel_noisy_;
    opens_classes_ = false;
    const Assignment joined = AssignTemplateClass();
    opens_classes_ = true;
    if (joined.n > 0 || joined.v > 0) {
      assignment_ = joined;
    } else {
      channel_noisy_ = noisy;
    }
  }

  // Only a beat that ends normal may pull the learned shape: a fusion or ventricular beat that
  // merely looks similar would carry it away. So would a tall beat fitting the shape on one lead
  // while the other nearly vanished: a dozen of them lift the learned mean until they no longer
  // stand out.
  AdaptReference(decision.adapt_reference && result == kResultNormal);

  // The newest beat's windows are kept for the next call.
  stored_.raw = rings_.raw;
  stored_.deriv = rings_.deriv;
  stored_.fiducial = current_.fiducial;
  stored_.extreme = current_.extreme;
  stored_.offset = current_.offset;

  // The values move one beat on; the slow baseline takes a quarter of each normal beat's.
  constexpr int32_t kSlowBaselineWeight = 4;
  const bool h_prev = h_prev_;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t k = static_cast<size_t>(ch);
    if (result == kResultNormal) {
      slow_baseline_[k] =
          ((kSlowBaselineWeight - 1) * slow_baseline_[k] + b_[k].baseline) / kSlowBaselineWeight;
      k_corr_[k] = c[k];
      if (h_prev) k2_corr_[k] = c[k];
      normal_amp_prev_[k] = normal_amp_[k];
      normal_amp_[k] = a[k];
    }
    written_correlation_[k] = c[k];
    written_small_amplitude_[k] = b_[k].small_amplitude;
    // For the lead's noise level a beat is small against the patient's own beats: a lead whose
    // normal beats are all small would otherwise count as noisy for good and lose detection.
    const bool small_for_patient = b_[k].small_amplitude && 2 * a[k] < mean_amplitude_[k];
    small_history_[k] = {small_history_[k][1], small_history_[k][2], small_for_patient};
    b2_[k] = b_[k];
    b_[k] = cur_[k];
  }
  if (result == kResultNormal) have_normal_ = true;
  b_offset_ = current_.offset;
  h_prev_ = h_b_;
  h_b_ = decision.clean_after;
  last_result_ = result;
  return result;
}

// The learned shape and mean amplitude take an eighth of each beat they follow, so they drift
// with slow changes of the normal beat and not with single beats.
void BeatEngine::AdaptReference(bool adapt) {
  constexpr int32_t kFollowWeight = 8;
  // Alignment offsets outside this open range mean the match slid off the complex.
  constexpr int32_t kOffsetAbove = -50;
  constexpr int32_t kOffsetBelow = 24;
  if (adapt) {
    for (int ch = 0; ch < kChannels; ++ch) {
      const size_t k = static_cast<size_t>(ch);
      const int32_t o = b_offset_[k];
      if (o <= kOffsetAbove || o >= kOffsetBelow) continue;
      samples_since_adaptation_ = 0;
      mean_amplitude_[k] = ((kFollowWeight - 1) * mean_amplitude_[k] + f_.amplitude[k]) / kFollowWeight;
      Shape& ref = reference_[k];
      const Shape& beat = stored_.deriv[k];
      // Live slot j takes the beat's slot j - o, which wraps past the aligned depth at most once:
      // two plain runs.
      const int wrap_from = std::clamp(kAlignedDepth + o, kLiveFirst, kLiveLast + 1);
      auto follow = [&](int from, int to, int shift) {
        for (int j = from; j < to; ++j) {
          const size_t slot = static_cast<size_t>(j);
          ref[slot] = static_cast<int16_t>(
              ((kFollowWeight - 1) * int32_t{ref[slot]} + beat[static_cast<size_t>(j + shift)]) /
              kFollowWeight);
        }
      };
      follow(kLiveFirst, wrap_from, -o);
      follow(wrap_from, kLiveLast + 1, -o - kAlignedDepth);
      MirrorAll(ref);
    }
    // The polarity stays the learned one: found afresh, it flips on a reference that has moved a
    // little, and every beat's fiducial point jumps with it.
    for (int ch = 0; ch < kChannels; ++ch) {
      const size_t k = static_cast<size_t>(ch);
      reference_extreme_[k] = FindFiducialExtremeShape(reference_[k], learn_.first_fiducial, polarity_[k]);
      reference_offset_[k] = reference_extreme_[k] - learn_.first_fiducial;
    }
    // An adaptation moves the shape by an eighth of a beat at most: every fourth is looked at.
    if (++adaptations_ % kDriftCheckEvery == 0) reference_drifted_ = ReferenceDrifted();
  }
}

// The followed shape has moved away from what learning found: on a lead of telling size it no
// longer correlates with the learned shape as a similar beat would.
bool BeatEngine::ReferenceDrifted() const {
  // A lead of telling size: at least a third of the larger lead's learned beat (a smaller one's
  // shape follows its noise and the electrodes as much as the heart, at any gain) and not
  // overdriven into clipping (no heart makes 20 mV), where the shape is the clipping's.
  constexpr int32_t kDriftTellingFraction = 3;
  constexpr int32_t kOverdrivenLead = UvToUnits(20000);
  constexpr int kDriftWindowBefore = MsToSamples(96);
  constexpr int kDriftWindowAfter = MsToSamples(104);
  // A followed shape that slid by a sample or two is not a changed one.
  constexpr int kDriftShift = 2;
  const int32_t larger = std::max(learned_mean_amplitude_[0], learned_mean_amplitude_[1]);
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t k = static_cast<size_t>(ch);
    if (kDriftTellingFraction * learned_mean_amplitude_[k] < larger ||
        learned_mean_amplitude_[k] > kOverdrivenLead)
      continue;
    const int32_t t = learned_extreme_[k];
    const int from = t - kDriftWindowBefore;
    const int to = t + kDriftWindowAfter;
    // Unshifted first: on nearly every beat that settles it.
    if (BeatEngineCorrelate(learned_reference_[k], reference_[k], from, to, 0, 0) >= kSimilarShape) continue;
    std::array<int32_t, 2 * kDriftShift + 1> shifts{};
    BeatEngineCorrelateShifts(learned_reference_[k], reference_[k], from, to, -kDriftShift, 0, shifts);
    if (*std::max_element(shifts.begin(), shifts.end()) < kSimilarShape) return true;
  }
  return false;
}
