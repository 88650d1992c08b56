#include "analysis/engine/engine_templates.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "analysis/engine/engine_beat_list.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_units.h"

namespace {

using beat_engine::kPrematurePercent;
using beat_engine::kRunPacePercent;

constexpr uint8_t kClassNormal = EngineBeatList::kClassNormal;
constexpr uint8_t kClassArtefact = EngineBeatList::kClassArtefact;
constexpr uint8_t kClassVentricular = EngineBeatList::kClassVentricular;

// A class relabels the beats the classifier called normal ventricular only when its ventricular
// calls outnumber them by this much.
constexpr int32_t kClearVentricularMajority = 2;

// A beat fits the learned normal shape loosely below r = 0.95 on its better lead.
constexpr int16_t kLooseFit = 9000;

// A beat is unlike the learned normal shape on both leads when its two coefficients add up to
// under 1.6 (x 100).
constexpr int16_t kUnlikeRootSum = 160;

// A beat with coefficients against the learned shape adding up to under 1 (x 100) is nothing like
// the normal beat on either lead: ventricular whatever its size.
constexpr int16_t kStillLikeRootSum = 100;

// A ventricular run keeps its pace: an interval over a quarter longer than the one before (in %)
// ends it.
constexpr int64_t kRunSlowsAtMostPercent = 125;

// Smaller than the learned beat on both leads, both shrunk alike, and still loosely like it: a
// conducted beat that noise, a wandering baseline or fibrillation waves diminished. A ventricular
// beat is mostly larger, and one of a shape near the normal one shows by a turned axis.
bool ShrunkAlongTheAxis(const EngineBeatList::ShapeFitOfBeat& fit) {
  return fit.faint && !fit.axis_turned && fit.root_sum >= kStillLikeRootSum;
}

// Smaller than the learned beat on both leads in a noisy stretch and still loosely like it: the
// noise, not the complex, chose the class the beat fell into.
bool FaintInNoise(const EngineBeatList::ShapeFitOfBeat& fit) {
  return fit.faint && !fit.quiet && fit.root_sum >= kStillLikeRootSum;
}

// The neighbour of beat i in direction step (+1, -1) that is no artefact, or -1.
int32_t BeatBeside(const EngineBeatList& beats, int32_t i, int32_t step) {
  for (int32_t k = i + step; k >= 0 && k < beats.GetSize(); k += step)
    if (beats.GetAt(k).beat_class != kClassArtefact) return k;
  return -1;
}

// The two beats before beat i and the two after it that are no artefacts, -1 where there is none.
struct BeatsAround {
  int32_t earlier;
  int32_t before;
  int32_t after;
  int32_t later;
};

BeatsAround AroundBeat(const EngineBeatList& beats, int32_t i) {
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t after = BeatBeside(beats, i, +1);
  return {before < 0 ? -1 : BeatBeside(beats, before, -1), before, after,
          after < 0 ? -1 : BeatBeside(beats, after, +1)};
}

// Beat i comes early: the interval before it is at most early_percent of the interval after it.
bool Early(const EngineBeatList& beats, int32_t i, int32_t before, int32_t after, int32_t early_percent) {
  if (before < 0 || after < 0) return false;
  const int32_t at = beats.GetAt(i).position;
  const int32_t coupling = at - beats.GetAt(before).position;
  const int32_t following = beats.GetAt(after).position - at;
  return int64_t{coupling} * 100 <= int64_t{following} * early_percent;
}

// Beat i comes over a quarter later after the two ventricular beats before it than they came one
// after the other: the run it would go on has ended. Noise detections between a run and the next
// conducted beat make that beat look early.
bool SlowerThanTheRunBefore(const EngineBeatList& beats, int32_t i) {
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t earlier = before < 0 ? -1 : BeatBeside(beats, before, -1);
  if (earlier < 0 || beats.GetAt(before).beat_class != kClassVentricular ||
      beats.GetAt(earlier).beat_class != kClassVentricular)
    return false;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
  return coupling * 100 > preceding * kRunSlowsAtMostPercent;
}

// A beat of a ventricular run whose shape the classifier took for a normal one: a ventricular beat
// on both sides, and it comes no later after the one before than the next one after it. A normal
// beat between two ventricular ones, as in bigeminy, comes after the longer interval, the
// compensatory one; the small beats of an alternating run come at 0.9 to 1.0 of the interval after.
bool EarlyBetweenVentricularBeats(const EngineBeatList& beats, int32_t i) {
  constexpr int32_t kNoLaterPercent = 100;
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t after = BeatBeside(beats, i, +1);
  if (before < 0 || after < 0) return false;
  if (beats.GetAt(before).beat_class != kClassVentricular ||
      beats.GetAt(after).beat_class != kClassVentricular)
    return false;
  return Early(beats, i, before, after, kNoLaterPercent);
}

// A normal call diminished on both leads in a noisy stretch keeps its call in a class of a clear
// ventricular majority: noise deformed it into the class. One early between two ventricular beats
// is a run's beat all the same.
bool FaintNormalCallInNoise(const EngineBeatList& beats, int32_t i) {
  return FaintInNoise(beats.ShapeFit(i)) && !EarlyBetweenVentricularBeats(beats, i);
}

// A normal call whose clean lead follows the learned shape closely at its size, the other lead
// noisy, keeps its call in a class of a clear ventricular majority: the noise put it there. One
// early between two ventricular beats is a run's beat all the same.
bool NormalCallCloseBesideNoise(const EngineBeatList& beats, int32_t i) {
  return beats.ShapeFit(i).close_beside_noise && !EarlyBetweenVentricularBeats(beats, i);
}

// An artefact call diminished on both leads in a noisy stretch: whatever class the noise put it in,
// the rules saw no ventricular beat in it.
bool FaintArtefactCallInNoise(const EngineBeatList& beats, int32_t i) {
  return beats.GetAt(i).beat_class == kClassArtefact && FaintInNoise(beats.ShapeFit(i));
}

// Beat i, called normal, came no earlier than the normal pace after a normal call in a class of a
// normal majority (ventricular tells the beats of the other classes), and the two beats after it
// are ventricular calls. A ventricular run opens early; a beat on time after a normal one is
// conducted, at most fused with the run's first complex, and relabelled it would open the run. A
// slow escape rhythm's beats follow beats of their own kind, in classes of a ventricular majority.
bool OnTimeOpenerOfRun(const EngineBeatList& beats, int32_t i, int32_t normal_pace,
                       const std::vector<bool>& ventricular) {
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t next = BeatBeside(beats, i, +1);
  const int32_t second = next < 0 ? -1 : BeatBeside(beats, next, +1);
  if (normal_pace <= 0 || before < 0 || second < 0 || ventricular[static_cast<size_t>(before)] ||
      beats.GetAt(before).beat_class != kClassNormal)
    return false;
  return beats.GetAt(i).position - beats.GetAt(before).position >= normal_pace &&
         beats.GetAt(next).beat_class == kClassVentricular &&
         beats.GetAt(second).beat_class == kClassVentricular;
}

// The normal pace: the median interval between two consecutive beats called normal; 0 without one.
int32_t MedianNormalInterval(const EngineBeatList& beats) {
  std::vector<int32_t> intervals;
  for (int32_t k = 1; k < beats.GetSize(); ++k)
    if (beats.GetAt(k).beat_class == kClassNormal && beats.GetAt(k - 1).beat_class == kClassNormal)
      intervals.push_back(beats.GetAt(k).position - beats.GetAt(k - 1).position);
  if (intervals.empty()) return 0;
  const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
  std::nth_element(intervals.begin(), middle, intervals.end());
  return *middle;
}

// A ventricular call that follows another one at a rate well above the normal pace: a beat of a
// ventricular run. Inside a run the interval after a beat is as short as the one before it, so the
// prematurity against the following interval does not show it.
bool VentricularRunCall(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  if (normal_pace <= 0 || beats.IsNoise(i) || beats.GetAt(i).beat_class != kClassVentricular) return false;
  const int32_t before = BeatBeside(beats, i, -1);
  if (before < 0 || beats.GetAt(before).beat_class != kClassVentricular) return false;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  return coupling * 100 <= int64_t{normal_pace} * kRunPacePercent;
}

// Beat i came premature (before 0.8 of the interval after it) and the interval after it made up
// for the prematurity: its neighbours lie two normal intervals apart, within about a tenth.
bool PrematureWithCompensatoryPause(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  constexpr int32_t kPvcPercent = 80;
  constexpr int64_t kCompensatedPercent = 188;
  constexpr int64_t kLongestPercent = 212;
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t after = BeatBeside(beats, i, +1);
  if (normal_pace <= 0 || !Early(beats, i, before, after, kPvcPercent)) return false;
  const int64_t span = beats.GetAt(after).position - beats.GetAt(before).position;
  return span * 100 >= int64_t{normal_pace} * kCompensatedPercent &&
         span * 100 <= int64_t{normal_pace} * kLongestPercent;
}

// Beat i came after a normal call under 3/4 of the normal pace and of the interval ahead of that
// call, which kept about the pace (0.85 to 1.3 of it: after a PVC's pause too), and the interval
// after it is clearly longer: a premature beat that the rhythm did not take up. In a bigeminy or
// before a second ventricular beat the pause after it is not a full compensatory one. Where the
// interval ahead strays from the pace, as in atrial fibrillation, no prematurity tells.
bool PrematureAgainstTheLocalPace(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  constexpr int64_t kPremature = 75;
  constexpr int64_t kLongerAfter = 115;
  constexpr int64_t kSettledLow = 85;
  constexpr int64_t kSettledHigh = 130;
  const auto [earlier, before, after, later] = AroundBeat(beats, i);
  if (normal_pace <= 0 || earlier < 0 || after < 0 || beats.GetAt(before).beat_class != kClassNormal)
    return false;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
  const int64_t following = beats.GetAt(after).position - beats.GetAt(i).position;
  return preceding * 100 >= normal_pace * kSettledLow && preceding * 100 <= normal_pace * kSettledHigh &&
         coupling * 100 <= normal_pace * kPremature && coupling * 100 <= preceding * kPremature &&
         following * 100 >= coupling * kLongerAfter;
}

// Beat i came after a normal call under 3/4 of the interval ahead of that call, which kept about
// the pace (0.85 to 1.5 of it: after a PVC's pause or a slower stretch too), and above the normal
// pace, and the `followers` beats after it are ventricular calls that stay so, going on at most a
// quarter slower than it opened and above the normal pace: the first beat of a couplet (one
// follower) or of a ventricular run (two). Against the short interval after it the beat does not
// look premature, which is why the classifier missed it.
template <typename Stays>
bool OpensAVentricularChain(const EngineBeatList& beats, int32_t i, int32_t normal_pace, int followers,
                            Stays stays) {
  constexpr int64_t kPremature = 75;
  constexpr int64_t kSettledLow = 85;
  constexpr int64_t kSettledOrSlowerHigh = 150;
  constexpr int64_t kAbovePacePercent = 85;
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t earlier = before < 0 ? -1 : BeatBeside(beats, before, -1);
  if (normal_pace <= 0 || earlier < 0 || beats.GetAt(before).beat_class != kClassNormal) return false;
  const int64_t pace = normal_pace;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
  const auto at_run_pace = [&](int64_t interval) {
    return interval * 100 <= coupling * kRunSlowsAtMostPercent && interval * 100 <= pace * kAbovePacePercent;
  };
  if (preceding * 100 < pace * kSettledLow || preceding * 100 > pace * kSettledOrSlowerHigh ||
      coupling * 100 > preceding * kPremature || !at_run_pace(coupling))
    return false;
  for (int32_t from = i, n = 0; n < followers; ++n) {
    const int32_t next = BeatBeside(beats, from, +1);
    if (next < 0 || !stays(next) || !at_run_pace(beats.GetAt(next).position - beats.GetAt(from).position))
      return false;
    from = next;
  }
  return true;
}

template <typename Stays>
bool OpensARun(const EngineBeatList& beats, int32_t i, int32_t normal_pace, Stays stays) {
  return OpensAVentricularChain(beats, i, normal_pace, 2, stays);
}

// Beat i, between two normal calls, came before 0.9 of the interval after it, and its neighbours
// lie 1.8 to 2.2 of the interval ahead of it apart; the interval after the pause kept to that one
// within an eighth. The rhythm went on around the beat undisturbed.
bool PauseInASettledRhythm(const EngineBeatList& beats, int32_t i) {
  constexpr int32_t kEarlyPercent = 90;
  constexpr int64_t kShortestSpan = 180;
  constexpr int64_t kLongestSpan = 220;
  constexpr int64_t kSettledPercent = 12;
  const auto [earlier, before, after, later] = AroundBeat(beats, i);
  if (earlier < 0 || later < 0 || !Early(beats, i, before, after, kEarlyPercent)) return false;
  for (const int32_t k : {earlier, before, after, later})
    if (beats.GetAt(k).beat_class != kClassNormal) return false;
  const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
  const int64_t resumed = beats.GetAt(later).position - beats.GetAt(after).position;
  const int64_t span = beats.GetAt(after).position - beats.GetAt(before).position;
  return std::abs(resumed - preceding) * 100 <= preceding * kSettledPercent &&
         span * 100 >= preceding * kShortestSpan && span * 100 <= preceding * kLongestSpan;
}

// Beat i lies in an irregular rhythm, as in atrial fibrillation: the intervals between consecutive
// normal calls near it (up to five on each side, within sixteen beats) differ from the one before
// and from the one two before by 20 % of their mean or more on average. Sinus rhythm, even with a
// breath's swing, changes far less from beat to beat, and a bigeminy whose ectopic beats went
// unseen alternates: every second interval alike. Only intervals between two normal calls count.
bool InAnIrregularRhythm(const EngineBeatList& beats, int32_t i) {
  constexpr size_t kSide = 5;
  constexpr int32_t kReach = 16;
  constexpr int64_t kIrregularPercent = 20;
  std::array<int64_t, 2> changes{};
  std::array<int64_t, 2> steps{};
  int64_t sum = 0;
  int64_t count = 0;
  for (const int32_t step : {-1, +1}) {
    std::vector<int64_t> side;
    for (int32_t k = i + (step > 0 ? 1 : 0);
         side.size() < kSide && k > 0 && k < beats.GetSize() && std::abs(k - i) <= kReach; k += step) {
      if (beats.GetAt(k).beat_class != kClassNormal || beats.GetAt(k - 1).beat_class != kClassNormal)
        continue;
      side.push_back(int64_t{beats.GetAt(k).position} - beats.GetAt(k - 1).position);
    }
    for (size_t m = 0; m < side.size(); ++m) {
      sum += side[m];
      ++count;
      for (size_t lag = 1; lag <= 2 && lag <= m; ++lag) {
        changes[lag - 1] += std::abs(side[m] - side[m - lag]);
        ++steps[lag - 1];
      }
    }
  }
  if (steps[1] < 2) return false;
  for (size_t lag = 0; lag < 2; ++lag)
    if (changes[lag] * 100 * count < kIrregularPercent * sum * steps[lag]) return false;
  return true;
}

// Beat i came under 0.6 of the interval after it between two normal calls, and the rhythm around
// it keeps the same two intervals: the beat after the next one comes at its coupling (within 15 %),
// and the interval ahead of the beat before it is its pause. Every second beat of a bigeminy by its
// intervals alone, whatever the calls of its neighbours.
bool InABigeminyByItsIntervals(const EngineBeatList& beats, int32_t i) {
  constexpr int32_t kBigeminalPercent = 60;
  constexpr int64_t kAlikePercent = 15;
  const auto [earlier, before, after, later] = AroundBeat(beats, i);
  if (earlier < 0 || later < 0 || !Early(beats, i, before, after, kBigeminalPercent)) return false;
  if (beats.GetAt(before).beat_class != kClassNormal || beats.GetAt(after).beat_class != kClassNormal)
    return false;
  const auto alike = [](int64_t a, int64_t b) {
    return std::abs(a - b) * 100 <= std::min(a, b) * kAlikePercent;
  };
  const auto gap = [&](int32_t from, int32_t to) {
    return int64_t{beats.GetAt(to).position} - beats.GetAt(from).position;
  };
  return alike(gap(before, i), gap(after, later)) && alike(gap(earlier, before), gap(i, after));
}

// Beat i is every second beat of a bigeminy by its intervals, and the beat before its neighbours
// and the one after them are ventricular calls: V N i N V.
bool InASteadyBigeminy(const EngineBeatList& beats, int32_t i) {
  if (!InABigeminyByItsIntervals(beats, i)) return false;
  const auto [earlier, before, after, later] = AroundBeat(beats, i);
  return beats.GetAt(earlier).beat_class == kClassVentricular &&
         beats.GetAt(later).beat_class == kClassVentricular;
}

// Beat i lies inside a stretch faster than the normal pace: its two neighbours are under 1.7
// normal intervals apart, as inside a tachycardia. Between two PVCs of a bigeminy the span is a
// coupling and a compensatory pause, two intervals of the sinus rhythm, and 1.7 still holds it off
// where that rhythm runs 15 % faster than the median pace. At 1.6 the alternate beats of a
// tachycardia of two shapes that came at 1.6 to 1.7 were read as bigeminy's normal beats.
bool AtTachycardicRate(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  constexpr int64_t kSpanPercent = 170;
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t after = BeatBeside(beats, i, +1);
  if (normal_pace <= 0 || before < 0 || after < 0) return false;
  const int64_t span = beats.GetAt(after).position - beats.GetAt(before).position;
  return span * 100 <= int64_t{normal_pace} * kSpanPercent;
}

// Beat i turned its QRS axis in a quiet signal: no conducted beat of the dominant rhythm.
bool TurnedInAQuietSignal(const EngineBeatList& beats, int32_t i) {
  return beats.ShapeFit(i).quiet && beats.ShapeFit(i).axis_turned;
}

// Beat i goes on a run of three or more beats for which stays(k) holds: it follows the run's last
// beat at most a quarter later than the run's own interval and under 0.8 of the normal pace. A beat
// that ends a run later, or follows a mere couplet, is no part of it.
template <typename Stays>
bool GoesOnARun(const EngineBeatList& beats, int32_t i, int32_t normal_pace, Stays stays) {
  constexpr int64_t kNormalPacePercent = 80;
  const int32_t before = BeatBeside(beats, i, -1);
  const int32_t second = before < 0 ? -1 : BeatBeside(beats, before, -1);
  const int32_t third = second < 0 ? -1 : BeatBeside(beats, second, -1);
  if (normal_pace <= 0 || third < 0 || !stays(before) || !stays(second) || !stays(third)) return false;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  const int64_t run_interval = beats.GetAt(before).position - beats.GetAt(second).position;
  return coupling * 100 <= run_interval * kRunSlowsAtMostPercent &&
         coupling * 100 <= int64_t{normal_pace} * kNormalPacePercent;
}

// Beat i goes on a run that a ventricular call opened: it and every beat back to that call (at most
// three) came sooner than the normal pace and at most 1.3 times the interval ahead of it, turned
// its axis in a quiet signal and is unlike the learned shape on both leads taken together. One lead may still
// fit well: the run's complexes keep one lead's projection, the other changes size and form. An aberrated
// atrial beat keeps the axis.
bool TurnedBeatOfARun(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  // A conducted beat comes within a few percent of the pace; only one before that came sooner.
  constexpr int64_t kSoonerThanPacePercent = 98;
  constexpr int64_t kRunGoesOn = 130;
  constexpr int kLongestWalk = 3;
  if (normal_pace <= 0) return false;
  int32_t k = i;
  for (int step = 0; step < kLongestWalk; ++step) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(k);
    const uint8_t call = beats.GetAt(k).beat_class;
    if (beats.IsNoise(k) || (call != kClassNormal && call != kClassVentricular) || !fit.quiet ||
        !fit.axis_turned || fit.root_sum >= kUnlikeRootSum)
      return false;
    const int32_t before = BeatBeside(beats, k, -1);
    if (before < 0) return false;
    const int32_t earlier = BeatBeside(beats, before, -1);
    if (earlier < 0) return false;
    const int64_t coupling = beats.GetAt(k).position - beats.GetAt(before).position;
    const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
    if (coupling * 100 > int64_t{normal_pace} * kSoonerThanPacePercent ||
        coupling * 100 > preceding * kRunGoesOn)
      return false;
    if (beats.GetAt(before).beat_class == kClassVentricular && !beats.IsNoise(before)) return true;
    k = before;
  }
  return false;
}

// A run's beat of a turned axis keeps one lead's projection and changes the other's size and form;
// one smaller than the learned beat on both leads is no such beat: in a class relabelled normal it
// stays normal (aberrated atrial beats soon after a PVC, whose sizes on the two leads differ).
bool SizedTurnedBeatOfARun(const EngineBeatList& beats, int32_t i, int32_t normal_pace) {
  return !beats.ShapeFit(i).faint && TurnedBeatOfARun(beats, i, normal_pace);
}

// Beat i came at most 0.6 of the interval ahead of the beat before it, and a beat follows it: a
// beat well premature against the rhythm it broke into, even where no pause follows (in atrial
// fibrillation the next beat comes when it comes).
bool PrematureAgainstTheIntervalAhead(const EngineBeatList& beats, int32_t i) {
  constexpr int64_t kWellPremature = 60;
  const auto [earlier, before, after, later] = AroundBeat(beats, i);
  if (earlier < 0 || after < 0) return false;
  const int64_t coupling = beats.GetAt(i).position - beats.GetAt(before).position;
  const int64_t preceding = beats.GetAt(before).position - beats.GetAt(earlier).position;
  return coupling * 100 <= preceding * kWellPremature;
}

// A normal call among the beats that keeps the learned shape closely on a lead (r 0.975 or more): a
// conducted beat, though noise made it far from the shape on the other.
bool HoldsAConductedBeat(const EngineBeatList& beats, std::span<const int32_t> stretch) {
  constexpr int16_t kCloseOnALead = 9500;  // r 0.975, squared x 10000, on the lead that fits better
  return std::any_of(stretch.begin(), stretch.end(), [&](int32_t k) {
    return beats.GetAt(k).beat_class == kClassNormal && beats.ShapeFit(k).better_lead >= kCloseOnALead;
  });
}

// Beats among order[first, end), not written ventricular, that the rules called ventricular or an
// artefact: in noise a run's PVC is called an artefact, or called ventricular and outvoted by a
// class of normal or artefact beats of a shape alike on one lead. They count where each is at least the
// learned beat's size on both leads (noise rarely enlarges both; in fibrillation a conducted beat that
// aberration or noise deformed is smaller on a lead) and every beat of the stretch fits the normal shape
// loosely on its better lead (an atrial run conducted with a block keeps it closely on one lead).
int UnsureCallsOfAQuickRun(const EngineBeatList& beats, const std::vector<int32_t>& order, size_t first,
                           size_t end) {
  int calls = 0;
  for (size_t m = first; m < end; ++m) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(order[m]);
    if (fit.better_lead >= kLooseFit) return 0;
    const bool unlike_call = fit.called == kClassVentricular || fit.called == kClassArtefact;
    if (beats.GetAt(order[m]).beat_class != kClassVentricular && unlike_call && !fit.smaller_on_lead[0] &&
        !fit.smaller_on_lead[1])
      ++calls;
  }
  return calls;
}

}  // namespace

Majority MajorityOf(const TemplateStats& s) {
  Majority m = Majority::kN;
  int32_t top = s.normal;
  if (s.ventricular >= top) {
    m = Majority::kV;
    top = s.ventricular;
  }
  if (s.artefact >= top) m = Majority::kA;
  return m;
}

bool EngineTemplates::PrematureVentricularCall(const EngineBeatList& beats, int32_t i) {
  return !beats.IsNoise(i) && beats.GetAt(i).beat_class == kClassVentricular &&
         Early(beats, i, BeatBeside(beats, i, -1), BeatBeside(beats, i, +1), kPrematurePercent);
}

EngineTemplates::EngineTemplates() {
  for (Family& f : families_) {
    f.lists.resize(kClasses);
    f.stats.resize(kClasses);
  }
}

void EngineTemplates::Clear() {
  for (Family& f : families_) {
    for (auto& list : f.lists) {
      list.clear();
      list.shrink_to_fit();
    }
    std::fill(f.stats.begin(), f.stats.end(), TemplateStats{});
  }
  special_normal_ = -1;
  set_aside_.clear();
  normal_rhythm_.clear();
}

void EngineTemplates::TakeAsTheNormalRhythm(int family, int template_class, int32_t beat_count) {
  normal_rhythm_.resize(static_cast<size_t>(beat_count), false);
  for (const int32_t i : List(family, template_class))
    if (i >= 0 && i < beat_count) normal_rhythm_[static_cast<size_t>(i)] = true;
}

// A beat's turn and fit are against the shape it was called under; for the normal rhythm called
// under another one, every beat turned and none fits.
bool EngineTemplates::TakenInAsTheNormalRhythm(int32_t i) const {
  const auto k = static_cast<size_t>(i);
  return k < normal_rhythm_.size() && normal_rhythm_[k];
}

bool EngineTemplates::IsValid(int family, int template_class) {
  return family >= kNormal && family <= kArtefact && template_class >= 0 && template_class < kClasses;
}

std::vector<int32_t>& EngineTemplates::List(int family, int template_class) {
  return families_[static_cast<size_t>(family - 1)].lists[static_cast<size_t>(template_class)];
}

const std::vector<int32_t>& EngineTemplates::List(int family, int template_class) const {
  return families_[static_cast<size_t>(family - 1)].lists[static_cast<size_t>(template_class)];
}

TemplateStats& EngineTemplates::Stats(int family, int template_class) {
  return families_[static_cast<size_t>(family - 1)].stats[static_cast<size_t>(template_class)];
}

const TemplateStats& EngineTemplates::Stats(int family, int template_class) const {
  return families_[static_cast<size_t>(family - 1)].stats[static_cast<size_t>(template_class)];
}

int EngineTemplates::LeadingNonEmpty(int family) const {
  int n = 0;
  while (n < kClasses && !List(family, n).empty()) ++n;
  return n;
}

int EngineTemplates::FirstEmpty(int family, int limit) const {
  for (int i = 0; i < limit && i < kClasses; ++i)
    if (List(family, i).empty()) return i;
  return -1;
}

void EngineTemplates::RemoveEntry(int family, int template_class, int32_t place, int32_t beat_index) {
  std::vector<int32_t>& list = List(family, template_class);
  auto it = list.end();
  if (place >= 0 && place < static_cast<int32_t>(list.size()) &&
      list[static_cast<size_t>(place)] == beat_index) {
    it = list.begin() + place;
  } else {
    it = std::find(list.begin(), list.end(), beat_index);
  }
  if (it != list.end()) list.erase(it);
}

void EngineTemplates::LowerEntriesAbove(int32_t beat_index) {
  // During a run entries are appended in beat order, so only list tails can be above it.
  for (int family = kNormal; family <= kArtefact; ++family) {
    for (int cls = 0; cls < kClasses; ++cls) {
      std::vector<int32_t>& list = List(family, cls);
      for (auto it = list.rbegin(); it != list.rend() && *it > beat_index; ++it) --*it;
    }
  }
}

void EngineTemplates::MergeTemplateClass(int source_family, int source, int target_family, int target) {
  if (!IsValid(source_family, source) || !IsValid(target_family, target)) return;
  if (source_family == target_family && source == target) return;
  TemplateStats& from = Stats(source_family, source);
  TemplateStats& to = Stats(target_family, target);
  from.merged = 1;
  const std::vector<int32_t>& src = List(source_family, source);
  std::vector<int32_t>& dst = List(target_family, target);
  dst.insert(dst.end(), src.begin(), src.end());
  to.normal += from.normal;
  to.ventricular += from.ventricular;
  to.artefact += from.artefact;
  to.flagged += from.flagged;
  from.normal = from.ventricular = from.artefact = from.flagged = 0;
}

template <typename Keep>
void EngineTemplates::Compact(int family, bool keep_selection, Keep keep) {
  Family& f = families_[static_cast<size_t>(family - 1)];
  const bool follow =
      keep_selection && family == kNormal && special_normal_ >= 0 && special_normal_ < kClasses;
  int32_t special = special_normal_;
  int out = 0;
  for (int i = 0; i < kClasses; ++i) {
    if (!keep(i)) continue;
    if (follow && i == special_normal_) special = out;
    if (out != i) {
      f.lists[static_cast<size_t>(out)] = std::move(f.lists[static_cast<size_t>(i)]);
      f.stats[static_cast<size_t>(out)] = f.stats[static_cast<size_t>(i)];
    }
    ++out;
  }
  if (follow && !keep(special_normal_)) {
    // The class itself went: the index stays on the place it named.
    int below = 0;
    for (int i = 0; i < special_normal_; ++i) below += keep(i) ? 1 : 0;
    special = below;
  }
  for (int i = out; i < kClasses; ++i) {
    f.lists[static_cast<size_t>(i)].clear();
    f.stats[static_cast<size_t>(i)] = TemplateStats{};
  }
  if (follow) special_normal_ = special;
}

void EngineTemplates::RemoveMergedClasses(int family, bool keep_selection) {
  Family& f = families_[static_cast<size_t>(family - 1)];
  std::vector<bool> keep(kClasses);
  for (int i = 0; i < kClasses; ++i)
    keep[static_cast<size_t>(i)] = f.stats[static_cast<size_t>(i)].merged == 0;
  Compact(family, keep_selection, [&](int i) { return static_cast<bool>(keep[static_cast<size_t>(i)]); });
}

void EngineTemplates::RemoveEmptyClasses(int family, bool keep_selection) {
  Family& f = families_[static_cast<size_t>(family - 1)];
  std::vector<bool> keep(kClasses);
  for (int i = 0; i < kClasses; ++i) keep[static_cast<size_t>(i)] = !f.lists[static_cast<size_t>(i)].empty();
  Compact(family, keep_selection, [&](int i) { return static_cast<bool>(keep[static_cast<size_t>(i)]); });
}

void EngineTemplates::Relabel(EngineBeatList& beats, int family, int template_class, uint8_t beat_class) {
  if (beat_class == kClassVentricular) FileAsideNormalCalls(beats, family, template_class);
  if (beat_class == kClassNormal && family == kNormal) {
    SetAsideCompensatedBeats(beats, family, template_class);
    SetAsideTurnedBeats(beats, family, template_class);
    SetAsideTurnedCallsBeforeAPause(beats, family, template_class);
  }
  if (beat_class == kClassNormal) {
    SetAsidePrematureCalls(beats, family, template_class);
    SetAsidePrematureTurnedCalls(beats, family, template_class);
    SetAsideRunOpeners(beats, family, template_class);
    SetAsideCoupletOpeners(beats, family, template_class);
    SetAsideBigeminalBeats(beats, family, template_class);
    SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
      return !TakenInAsTheNormalRhythm(i) && SizedTurnedBeatOfARun(beats, i, normal_pace_);
    });
  }
  // An artefact that no lead showed cleanly stays one: relabelled, the noise it was would bound
  // intervals as a beat (false pauses) or join a run (false tachycardias). One that a clean lead
  // showed clearly is a beat and takes its class's kind, unless noise diminished it on both leads
  // into a ventricular class.
  for (const int32_t index : List(family, template_class))
    if (!beats.IsNoise(index) && !(beat_class == kClassVentricular && FaintArtefactCallInNoise(beats, index)))
      beats.SetClass(index, beat_class);
}

// A class of fusion-like beats holds ventricular and normal calls nearly half and half, and a beat
// that comes on time with a normal shape near its limit may join it; the sample grid's phase and a
// few units of noise decide on which side of the half such a class falls. Turned ventricular by a
// bare majority, its normal calls would be false ventricular beats, and between PVCs they make false
// couplets and tachycardias. Without a clear majority the class gives up its normal calls: they stay
// normal and go where normal beats filed among the artefacts go, the collecting normal class, so
// that every beat stays filed in the family of its class. But a normal call that came early between
// two ventricular calls belongs to a tachycardia of alternating shapes and stays with its class.
// With a clear majority the class still gives up a normal call that would open a run on time, and
// one smaller than the learned beat on both leads in noise (in atrial fibrillation with noise such
// calls made most false ventricular beats of the relabelling).
void EngineTemplates::FileAsideNormalCalls(EngineBeatList& beats, int family, int template_class) {
  TemplateStats& s = Stats(family, template_class);
  if (s.normal <= 0) return;
  const bool clear = s.ventricular >= kClearVentricularMajority * s.normal;
  std::vector<int32_t>& list = List(family, template_class);
  std::vector<int32_t>& aside = List(kArtefact, 0);
  const auto normal_call = [&](int32_t index) {
    return !beats.IsNoise(index) && beats.GetAt(index).beat_class == kClassNormal;
  };
  // A class of nothing but normal calls would be left empty; it has no clear majority to lose.
  if (std::all_of(list.begin(), list.end(), normal_call)) return;
  const std::vector<bool> ventricular =
      clear ? BeatsOfVentricularMajorities(beats.GetSize()) : std::vector<bool>();
  const auto moved = std::stable_partition(list.begin(), list.end(), [&](int32_t i) {
    if (!normal_call(i)) return true;
    if (!clear) return EarlyBetweenVentricularBeats(beats, i);
    return !OnTimeOpenerOfRun(beats, i, normal_pace_, ventricular) && !FaintNormalCallInNoise(beats, i) &&
           !NormalCallCloseBesideNoise(beats, i);
  });
  const auto count = static_cast<int32_t>(list.end() - moved);
  aside.insert(aside.end(), moved, list.end());
  list.erase(moved, list.end());
  s.normal -= count;
  Stats(kArtefact, 0).normal += count;
}

// Marks the beats of the classes, of either family, whose ventricular calls are at least as many
// as their normal ones; merged classes' lists are left out, their beats live on in the target.
std::vector<bool> EngineTemplates::BeatsOfVentricularMajorities(int32_t beat_count) const {
  std::vector<bool> marked(static_cast<size_t>(beat_count), false);
  for (const int family : {kNormal, kVentricular})
    for (int cls = 0; cls < kClasses; ++cls) {
      const TemplateStats& s = Stats(family, cls);
      if (s.merged != 0 || s.ventricular == 0 || s.ventricular < s.normal) continue;
      for (const int32_t i : List(family, cls))
        if (i >= 0 && i < beat_count) marked[static_cast<size_t>(i)] = true;
    }
  return marked;
}

// The other way round: a class of beats near the normal shape that the classifier called half
// normal, half ventricular holds premature ventricular beats of a shape close to the normal one.
// Without a clear normal majority its ventricular calls that came premature, or inside a run of
// them, keep their call; they are set aside and end in a ventricular class of their own
// (KeepSetAsideCalls). With one, only a call that goes on a run does. A call shrunk on both leads
// with its axis kept is a conducted beat whose prematurity, in an irregular rhythm, says nothing.
void EngineTemplates::SetAsidePrematureCalls(EngineBeatList& beats, int family, int template_class) {
  const TemplateStats& s = Stats(family, template_class);
  if (s.ventricular <= 0) return;
  if (s.normal < kClearVentricularMajority * s.ventricular) {
    SetAsideVentricularCalls(family, template_class, [&](int32_t i) {
      return (PrematureVentricularCall(beats, i) || VentricularRunCall(beats, i, normal_pace_)) &&
             !ShrunkAlongTheAxis(beats.ShapeFit(i));
    });
    return;
  }
  SetAsideRunContinuations(beats, family, template_class);
  SetAsideTurnedCalls(beats, family, template_class);
  SetAsideBigeminalCalls(beats, family, template_class);
}

// A ventricular call of turned axis that keeps the learned size on one lead and is unlike the
// learned shape on the other (r under 0.77 there), well premature against the interval ahead of
// it, keeps its call in a class relabelled normal: a PVC near the normal shape on one lead, filed
// with normal beats of the same projection. A conducted beat keeps the axis; an aberrated one after
// a long-short sequence shrinks on both leads.
void EngineTemplates::SetAsidePrematureTurnedCalls(EngineBeatList& beats, int family, int template_class) {
  constexpr double kUnlikeOnALead = 77;  // r x 100 on the lead that fits worse
  SetAsideVentricularCalls(family, template_class, [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    if (beats.IsNoise(i) || beats.GetAt(i).beat_class != kClassVentricular || !fit.axis_turned || fit.faint ||
        TakenInAsTheNormalRhythm(i))
      return false;
    const double worse = fit.root_sum - beat_engine::SignedRoot(fit.better_lead);
    return worse < kUnlikeOnALead && PrematureAgainstTheIntervalAhead(beats, i);
  });
}

// A class with a clear normal majority still gives up a ventricular call inside a run (after a
// ventricular call at run pace, before another) whose QRS turned its axis and fitted the learned
// shape loosely: a run's PVC near the normal shape, in a class that took in more beats called
// normal than ventricular. Relabelled normal, it would split the run. Noise on a lead does not
// stop it: the calls around it at run pace tell, and noise makes no such pair.
void EngineTemplates::SetAsideTurnedCalls(EngineBeatList& beats, int family, int template_class) {
  SetAsideVentricularCalls(family, template_class, [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    const int32_t after = BeatBeside(beats, i, +1);
    return fit.axis_turned && fit.better_lead < kLooseFit && !TakenInAsTheNormalRhythm(i) && after >= 0 &&
           beats.GetAt(after).beat_class == kClassVentricular && VentricularRunCall(beats, i, normal_pace_);
  });
}

// A class with a clear normal majority still gives up a ventricular call of a steady bigeminy: in a
// quiet signal, fitting the learned shape loosely, well premature (under 0.6 of the interval after
// it) between two normal calls that follow and precede ventricular calls, the couplings and the
// pauses of the three alike within 15 %. PVCs near the normal shape fall into a class with beats
// called normal; relabelled, every second beat of the bigeminy would be lost. In atrial
// fibrillation intervals this alike are rare.
void EngineTemplates::SetAsideBigeminalCalls(EngineBeatList& beats, int family, int template_class) {
  SetAsideVentricularCalls(family, template_class, [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && fit.quiet && fit.better_lead < kLooseFit &&
           beats.GetAt(i).beat_class == kClassVentricular && InASteadyBigeminy(beats, i);
  });
}

// A class with a clear normal majority still gives up a ventricular call that goes on a run of
// three or more beats that stay ventricular (called so, in classes of a ventricular majority): it
// follows the run's last beat at the run's pace and well above the normal pace, and is unlike the
// learned shape on both leads. Relabelled normal, it would cut a run of four to a triplet. A beat
// that ends a run later than the run's pace, or follows a mere couplet, is left to the majority.
void EngineTemplates::SetAsideRunContinuations(EngineBeatList& beats, int family, int template_class) {
  const auto candidate = [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return fit.better_lead < kLooseFit && fit.root_sum < kUnlikeRootSum &&
           VentricularRunCall(beats, i, normal_pace_);
  };
  const std::vector<int32_t>& list = List(family, template_class);
  if (std::none_of(list.begin(), list.end(), candidate)) return;
  const std::vector<bool> ventricular = BeatsOfVentricularMajorities(beats.GetSize());
  const auto stays = [&](int32_t k) {
    return ventricular[static_cast<size_t>(k)] && beats.GetAt(k).beat_class == kClassVentricular;
  };
  SetAsideVentricularCalls(family, template_class, [&](int32_t i) {
    return candidate(i) && GoesOnARun(beats, i, normal_pace_, stays);
  });
}

// A ventricular premature beat of a shape near the normal one, smaller or of other polarity on a
// lead, is filed among normal beats: called normal, or called ventricular and relabelled normal
// with its class's clear majority. When it fitted the learned shape only loosely (r under 0.95 on
// both leads), came premature between two normal calls and the interval after it made up for its
// prematurity, it keeps or takes a ventricular call: the sinus rhythm went on undisturbed around
// it. An atrial premature beat resets the sinus node, is followed by about one normal interval and
// keeps the normal beat's shape. Its axis must have turned (its leads resized unequally): in atrial
// fibrillation no sinus rhythm goes on, a pause of two intervals comes by chance, and the conducted
// beats it caught kept the axis.
void EngineTemplates::SetAsideCompensatedBeats(EngineBeatList& beats, int family, int template_class) {
  SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
    const uint8_t call = beats.GetAt(i).beat_class;
    if (beats.IsNoise(i) || (call != kClassNormal && call != kClassVentricular)) return false;
    const int32_t before = BeatBeside(beats, i, -1);
    const int32_t after = BeatBeside(beats, i, +1);
    if (before < 0 || after < 0 || beats.GetAt(before).beat_class != kClassNormal ||
        beats.GetAt(after).beat_class != kClassNormal)
      return false;
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return fit.better_lead < kLooseFit && fit.axis_turned &&
           PrematureWithCompensatoryPause(beats, i, normal_pace_);
  });
}

// The same beats in a bigeminy or opening a couplet have no full compensatory pause after them.
// There the QRS tells: one that fitted loosely and turned its axis (its two leads changed size
// against the learned beat's unequally), in a quiet signal, premature against the pace the rhythm
// kept ahead of it, keeps or takes a ventricular call. An aberrated atrial beat keeps the axis. A
// beat whose leads' sizes moved twice apart or more (half the learned size on one lead, 1.3 times
// on the other) turned so far that a close fit of the shape on a lead does not make it conducted.
// In an irregular rhythm (atrial fibrillation) a beat comes that early by chance, and a conducted
// beat's axis swings by half with its size: there only a beat turned far keeps or takes the call.
void EngineTemplates::SetAsideTurnedBeats(EngineBeatList& beats, int family, int template_class) {
  SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
    const uint8_t call = beats.GetAt(i).beat_class;
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && (call == kClassNormal || call == kClassVentricular) && fit.quiet &&
           fit.axis_turned && (fit.better_lead < kLooseFit || fit.axis_turned_far) &&
           PrematureAgainstTheLocalPace(beats, i, normal_pace_) &&
           (fit.axis_turned_far || !InAnIrregularRhythm(beats, i));
  });
}

// A ventricular run's first beat of a shape near the normal one is filed among normal beats. When
// it fitted the learned shape loosely in a quiet signal, came premature after a normal call at the
// settled pace and two ventricular calls that stay so follow at run pace, it keeps or takes a
// ventricular call; relabelled normal, it would cut the run to a couplet.
void EngineTemplates::SetAsideRunOpeners(EngineBeatList& beats, int family, int template_class) {
  SetAsideChainOpeners(beats, family, template_class, 2, [&](int32_t i) {
    const uint8_t call = beats.GetAt(i).beat_class;
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && (call == kClassNormal || call == kClassVentricular) && fit.quiet &&
           fit.better_lead < kLooseFit;
  });
}

// A couplet's first beat near the normal shape is filed among normal beats. When it is far from the
// learned shape on a lead of telling size in a quiet signal, not smaller than the learned beat on
// both leads, came premature after a normal call at the settled pace and a ventricular call that
// stays so follows at its coupling, it keeps or takes a ventricular call. An atrial premature beat
// keeps the normal shape on both leads; conducted aberrantly, as in runs of them, it shrinks on both.
void EngineTemplates::SetAsideCoupletOpeners(EngineBeatList& beats, int family, int template_class) {
  SetAsideChainOpeners(beats, family, template_class, 1, [&](int32_t i) {
    const uint8_t call = beats.GetAt(i).beat_class;
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && (call == kClassNormal || call == kClassVentricular) && fit.quiet &&
           fit.far_on_a_telling_lead && !fit.faint;
  });
}

// The candidates of a class that open a ventricular chain of `followers` calls which stay
// ventricular after the votes keep or take a ventricular call.
template <typename Candidate>
void EngineTemplates::SetAsideChainOpeners(EngineBeatList& beats, int family, int template_class,
                                           int followers, Candidate candidate) {
  const std::vector<int32_t>& list = List(family, template_class);
  if (std::none_of(list.begin(), list.end(), candidate)) return;
  const std::vector<bool> ventricular = BeatsOfVentricularMajorities(beats.GetSize());
  const auto stays = [&](int32_t k) {
    return ventricular[static_cast<size_t>(k)] && beats.GetAt(k).beat_class == kClassVentricular;
  };
  SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
    return candidate(i) && OpensAVentricularChain(beats, i, normal_pace_, followers, stays);
  });
}

// A bigeminy's PVCs near the normal shape, each called normal, leave no ventricular call two beats
// away for the steady-bigeminy step to read; the intervals around the beat still show it. A beat
// called normal that fitted the learned shape loosely in a quiet signal, not smaller than the
// learned beat on both leads, every second beat of a bigeminy by its intervals, takes a ventricular
// call. An atrial premature beat keeps the normal shape; conducted aberrantly, as in runs of them,
// it shrinks on both leads.
void EngineTemplates::SetAsideBigeminalBeats(EngineBeatList& beats, int family, int template_class) {
  SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && beats.GetAt(i).beat_class == kClassNormal && fit.quiet && !fit.faint &&
           fit.better_lead < kLooseFit && InABigeminyByItsIntervals(beats, i);
  });
}

// A class filed apart from the normal shape, of a normal majority, whose beats all open ventricular
// runs as above stays ventricular: their calls turn ventricular before the vote. Set aside one by
// one they would leave it empty, and relabelled normal each run would read as a couplet.
void EngineTemplates::TurnRunOpenersVentricular(EngineBeatList& beats, int template_class, bool relabel) {
  std::vector<int32_t>& list = List(kVentricular, template_class);
  TemplateStats& stats = Stats(kVentricular, template_class);
  if (!relabel || list.empty() || stats.normal <= stats.ventricular || stats.normal <= stats.artefact) return;
  const std::vector<bool> ventricular = BeatsOfVentricularMajorities(beats.GetSize());
  const auto stays = [&](int32_t k) {
    return ventricular[static_cast<size_t>(k)] && beats.GetAt(k).beat_class == kClassVentricular;
  };
  const auto opener = [&](int32_t i) {
    const uint8_t call = beats.GetAt(i).beat_class;
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    return !beats.IsNoise(i) && (call == kClassNormal || call == kClassVentricular) && fit.quiet &&
           fit.better_lead < kLooseFit && OpensARun(beats, i, normal_pace_, stays);
  };
  if (!std::all_of(list.begin(), list.end(), opener)) return;
  for (const int32_t i : list)
    if (beats.GetAt(i).beat_class == kClassNormal) {
      --stats.normal;
      ++stats.ventricular;
      beats.SetClass(i, kClassVentricular);
    }
}

// A run's beats that keep one lead near the normal shape fall into classes of either kind and may
// be called normal; those whose axis turned after a ventricular call at run pace are ventricular,
// else the run reads as a single PVC. Their calls turn ventricular before the vote, so a class of
// nothing else turns ventricular; a class that still turns normal sets them aside.
void EngineTemplates::TurnRunBeatsVentricular(EngineBeatList& beats, int family, int template_class,
                                              bool relabel) {
  if (!relabel) return;
  TemplateStats& stats = Stats(family, template_class);
  for (const int32_t i : List(family, template_class))
    if (beats.GetAt(i).beat_class == kClassNormal && TurnedBeatOfARun(beats, i, normal_pace_)) {
      --stats.normal;
      ++stats.ventricular;
      beats.SetClass(i, kClassVentricular);
    }
}

// A ventricular call whose QRS turned its axis, in a quiet signal, between two normal calls, that
// came early against the interval after it and whose neighbours lie about two of the intervals
// ahead of it apart: the rhythm went on undisturbed around it, as around a PVC. Outside atrial
// fibrillation an aberrated atrial beat resets the rhythm, and in it no interval is settled.
void EngineTemplates::SetAsideTurnedCallsBeforeAPause(EngineBeatList& beats, int family, int template_class) {
  SetAsideAsVentricular(beats, family, template_class, [&](int32_t i) {
    return !beats.IsNoise(i) && beats.GetAt(i).beat_class == kClassVentricular && beats.ShapeFit(i).quiet &&
           beats.ShapeFit(i).axis_turned && PauseInASettledRhythm(beats, i);
  });
}

// The beats of a class relabelled normal for which pvc(index) holds take a ventricular call and are
// set aside for a ventricular class of their own; a class of nothing else keeps them.
template <typename Pvc>
void EngineTemplates::SetAsideAsVentricular(EngineBeatList& beats, int family, int template_class, Pvc pvc) {
  std::vector<int32_t>& list = List(family, template_class);
  if (std::all_of(list.begin(), list.end(), pvc)) return;
  const auto moved = std::stable_partition(list.begin(), list.end(), [&](int32_t i) { return !pvc(i); });
  TemplateStats& stats = Stats(family, template_class);
  for (auto it = moved; it != list.end(); ++it) {
    if (beats.GetAt(*it).beat_class == kClassNormal) {
      --stats.normal;
    } else {
      --stats.ventricular;
    }
    beats.SetClass(*it, kClassVentricular);
  }
  set_aside_.insert(set_aside_.end(), moved, list.end());
  list.erase(moved, list.end());
}

void EngineTemplates::SetAsideVentricularCalls(int family, int template_class,
                                               const std::function<bool(int32_t)>& premature) {
  std::vector<int32_t>& list = List(family, template_class);
  // A class of nothing else would be left empty: it keeps them and its kind.
  if (std::all_of(list.begin(), list.end(), premature)) return;
  const auto moved =
      std::stable_partition(list.begin(), list.end(), [&](int32_t i) { return !premature(i); });
  const auto count = static_cast<int32_t>(list.end() - moved);
  set_aside_.insert(set_aside_.end(), moved, list.end());
  list.erase(moved, list.end());
  Stats(family, template_class).ventricular -= count;
}

// A beat the rules gave up as noise and the engine wrote ventricular for its size is filed where the
// artefact call put it: among the artefacts, or in a class of its shape beside noise and normal
// beats deformed by it. Counted there, such calls would tip a mixed class to a ventricular
// majority; they go aside before the vote and end in a ventricular class of their own, so that
// every beat is filed in a family of its kind.
void EngineTemplates::SetAsideTallCallsInNoise(const EngineBeatList& beats) {
  const auto tall = [&](int32_t i) {
    return beats.ShapeFit(i).tall_in_noise && beats.GetAt(i).beat_class == kClassVentricular;
  };
  for (const int family : {kNormal, kVentricular, kArtefact})
    for (int cls = 0; cls < kClasses; ++cls) {
      const std::vector<int32_t>& list = List(family, cls);
      if (std::any_of(list.begin(), list.end(), tall)) SetAsideVentricularCalls(family, cls, tall);
    }
}

void EngineTemplates::KeepSetAsideCalls() {
  if (set_aside_.empty()) return;
  const int target = FirstEmpty(kVentricular, kClasses);
  if (target >= 0) {
    std::sort(set_aside_.begin(), set_aside_.end());
    Stats(kVentricular, target).ventricular = static_cast<int32_t>(set_aside_.size());
    List(kVentricular, target) = std::move(set_aside_);
  }
  set_aside_.clear();
}

// The class as a whole is smaller than the learned beat on both leads (more than half its beats on
// each lead), most of its beats keep the axis and still loosely follow the learned shape, and most
// lie in an irregular rhythm: conducted beats of atrial fibrillation that its waves or noise
// diminished, filed together for being alike in that. The classifier called many of them
// ventricular one by one, where prematurity in such a rhythm tells little. Each of an ectopic
// focus's repeated shapes forms a class larger than the learned beat on a lead, and one of a
// near-normal shape turns the axis.
bool EngineTemplates::ClassOfShrunkBeats(const EngineBeatList& beats, int family, int template_class) const {
  const std::vector<int32_t>& list = List(family, template_class);
  const auto half = static_cast<std::ptrdiff_t>(list.size()) / 2;
  const auto most = [&](auto&& holds) {
    return std::count_if(list.begin(), list.end(),
                         [&](int32_t i) { return i >= 0 && i < beats.GetSize() && holds(i); }) > half;
  };
  return most([&](int32_t i) { return beats.ShapeFit(i).smaller_on_lead[0]; }) &&
         most([&](int32_t i) { return beats.ShapeFit(i).smaller_on_lead[1]; }) && most([&](int32_t i) {
           const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
           return !fit.axis_turned && fit.root_sum >= kStillLikeRootSum;
         }) &&
         most([&](int32_t i) { return InAnIrregularRhythm(beats, i); });
}

// Classes of shrunk beats with a ventricular majority will vote normal. Marked before any class is
// relabelled, while every beat still holds the classifier's call: their ventricular calls inside a
// run, after another call at run pace, keep their call (set aside, they end in a ventricular class of
// their own), and the run's other beats, relabelled first, still see them.
void EngineTemplates::MarkClassesOfShrunkBeats(const EngineBeatList& beats) {
  for (const int family : {kNormal, kVentricular})
    for (int cls = 0; cls < kClasses && !List(family, cls).empty(); ++cls) {
      const TemplateStats& s = Stats(family, cls);
      if (s.ventricular < s.normal || s.artefact >= s.ventricular || !ClassOfShrunkBeats(beats, family, cls))
        continue;
      SetAsideVentricularCalls(family, cls,
                               [&](int32_t i) { return VentricularRunCall(beats, i, normal_pace_); });
      shrunk_classes_.emplace_back(family, cls);
    }
}

bool EngineTemplates::MarkedAsShrunk(int family, int template_class) const {
  return std::find(shrunk_classes_.begin(), shrunk_classes_.end(), std::pair{family, template_class}) !=
         shrunk_classes_.end();
}

// Whether most of a class's calls made in a quiet signal are ventricular ones unlike the learned
// shape on both leads taken together.
static bool QuietCallsMostlyVentricular(const EngineBeatList& beats, const std::vector<int32_t>& list) {
  constexpr int32_t kQuietCallsThatTell = 5;  // at least; fewer were noise's own class as often as a rhythm's
  constexpr int64_t kQuietMajorityPercent = 60;  // of the class's quiet calls, more than
  int32_t quiet_unlike = 0;
  int32_t quiet_other = 0;
  for (const int32_t i : list) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    if (!fit.quiet) continue;
    const bool ventricular = beats.GetAt(i).beat_class == kClassVentricular;
    quiet_unlike += ventricular && fit.root_sum < kUnlikeRootSum ? 1 : 0;
    quiet_other += ventricular ? 0 : 1;
  }
  return quiet_unlike >= kQuietCallsThatTell &&
         100 * int64_t{quiet_unlike} > kQuietMajorityPercent * (quiet_unlike + quiet_other);
}

// In noise the rules lose a ventricular rhythm's calls, and the class they share with its quiet beats
// votes them away: where a class's quiet calls are mostly ventricular ones unlike the learned shape,
// its noisy calls as unlike go aside, ventricular, before the vote.
void EngineTemplates::TakeNoisyCallsAsTheQuietOnes(EngineBeatList& beats) {
  const auto normal_calls = std::count_if(beats.Beats().begin(), beats.Beats().end(),
                                          [](const EngineBeat& b) { return b.beat_class == kClassNormal; });
  // Where most beats were not called normal, the learned shape, and so the quiet calls, are in doubt.
  if (2 * normal_calls <= beats.GetSize()) return;
  // A faint call may be noise's rather than the complex's; a tall call in noise went aside already.
  const auto taken = [&](int32_t i) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(i);
    const uint8_t call = beats.GetAt(i).beat_class;
    return !fit.quiet && fit.root_sum < kUnlikeRootSum && !fit.faint && !fit.tall_in_noise &&
           !beats.IsNoise(i) && (call == kClassNormal || call == kClassArtefact);
  };
  for (int cls = 0; cls < kClasses && !List(kVentricular, cls).empty(); ++cls) {
    TemplateStats& s = Stats(kVentricular, cls);
    std::vector<int32_t>& list = List(kVentricular, cls);
    if (s.merged != 0 || MajorityOf(s) == Majority::kV || !QuietCallsMostlyVentricular(beats, list)) continue;
    const auto moved = std::stable_partition(list.begin(), list.end(), [&](int32_t i) { return !taken(i); });
    // A normal call taken still counts: the class's normal majority stands, so its fusion-like beats
    // do not turn ventricular with it.
    for (auto it = moved; it != list.end(); ++it) {
      if (beats.GetAt(*it).beat_class == kClassArtefact) --s.artefact;
      beats.SetClass(*it, kClassVentricular);
    }
    set_aside_.insert(set_aside_.end(), moved, list.end());
    list.erase(moved, list.end());
  }
}

void EngineTemplates::RelabelClassesByMajority(EngineBeatList& beats, bool relabel) {
  shrunk_classes_.clear();
  if (relabel) {
    normal_pace_ = MedianNormalInterval(beats);
    SetAsideTallCallsInNoise(beats);
    MarkClassesOfShrunkBeats(beats);
  }
  using enum Majority;
  auto majority = [&](int family, int cls) {
    const Majority m = MajorityOf(Stats(family, cls));
    return m == kV && MarkedAsShrunk(family, cls) ? kN : m;
  };
  auto move_to = [&](int family, int cls, int target_family, uint8_t beat_class) {
    const int empty = FirstEmpty(target_family, kClasses);
    if (empty < 0) return;
    if (relabel) Relabel(beats, family, cls, beat_class);
    MergeTemplateClass(family, cls, target_family, empty);
  };

  for (int cls = 0; cls < kClasses && !List(kNormal, cls).empty(); ++cls) {
    TurnRunBeatsVentricular(beats, kNormal, cls, relabel);
    switch (majority(kNormal, cls)) {
      case kN:
        if (relabel) Relabel(beats, kNormal, cls, kClassNormal);
        break;
      case kV:
        move_to(kNormal, cls, kVentricular, kClassVentricular);
        break;
      case kA:
        move_to(kNormal, cls, kArtefact, kClassArtefact);
        break;
    }
  }
  for (int cls = 0; cls < kClasses && !List(kVentricular, cls).empty(); ++cls) {
    TurnRunOpenersVentricular(beats, cls, relabel);
    TurnRunBeatsVentricular(beats, kVentricular, cls, relabel);
    switch (majority(kVentricular, cls)) {
      case kV:
        if (relabel) Relabel(beats, kVentricular, cls, kClassVentricular);
        break;
      case kN:
        move_to(kVentricular, cls, kNormal, kClassNormal);
        break;
      case kA:
        move_to(kVentricular, cls, kArtefact, kClassArtefact);
        break;
    }
  }
  RemoveMergedClasses(kNormal, true);
  RemoveMergedClasses(kVentricular, false);
  KeepSetAsideCalls();
}

// A tachycardia alternating two shapes, one near the normal beat's on a lead, files every second beat
// as normal and reads as bigeminy. Such beats sit early between V beats in a run that goes on around
// them; in the dominant normal class the run must also be fast or the beat turn its axis.
void EngineTemplates::RelabelClassesInsideVentricularRuns(EngineBeatList& beats) {
  int dominant = -1;
  for (int cls = 0; cls < kClasses; ++cls)
    if (!List(kNormal, cls).empty() &&
        (dominant < 0 || List(kNormal, cls).size() > List(kNormal, dominant).size()))
      dominant = cls;
  std::vector<bool> early(static_cast<size_t>(beats.GetSize()), false);
  for (int cls = 0; cls < kClasses; ++cls)
    for (const int32_t index : List(kNormal, cls))
      early[static_cast<size_t>(index)] =
          !beats.IsNoise(index) && beats.GetAt(index).beat_class == kClassNormal &&
          !SlowerThanTheRunBefore(beats, index) && EarlyBetweenVentricularBeats(beats, index) &&
          (cls != dominant || AtTachycardicRate(beats, index, normal_pace_) ||
           TurnedInAQuietSignal(beats, index));
  const auto run_goes_on = [&](int32_t index, int32_t step) {
    const int32_t next = BeatBeside(beats, index, step);
    const int32_t second = next < 0 ? -1 : BeatBeside(beats, next, step);
    return second >= 0 &&
           (early[static_cast<size_t>(second)] || beats.GetAt(second).beat_class == kClassVentricular);
  };
  // A conducted beat between a run's beats keeps the learned shape closely.
  const auto paired = [&](int32_t index, int32_t step) {
    const int32_t next = BeatBeside(beats, index, step);
    const int32_t second = next < 0 ? -1 : BeatBeside(beats, next, step);
    return second >= 0 && early[static_cast<size_t>(second)] && beats.ShapeFit(index).better_lead < kLooseFit;
  };
  // Noise deforms a conducted beat without turning its axis in a quiet signal.
  const auto turned_on_one_side = [&](int32_t index) {
    return TurnedInAQuietSignal(beats, index) && beats.ShapeFit(index).better_lead < kLooseFit &&
           (run_goes_on(index, -1) || run_goes_on(index, +1));
  };
  MoveNormalCallsToAVentricularClass(beats, [&](int32_t index) {
    return early[static_cast<size_t>(index)] &&
           ((run_goes_on(index, -1) && run_goes_on(index, +1)) || paired(index, -1) || paired(index, +1) ||
            turned_on_one_side(index));
  });
}

// Three or more beats under 0.7 of the normal interval, two called ventricular and the rest far from
// the shape on a lead: a run whose other beats noise kept from being called (noise makes no quick pair
// of V calls). With only two calls, a normal call close to the shape on a lead is a conducted beat.
void EngineTemplates::RelabelQuickRunsAroundVentricularCalls(EngineBeatList& beats) {
  constexpr int64_t kRunIntervalPercent = 70;
  constexpr size_t kShortestRun = 3;
  constexpr int kSureCalls = 2;
  constexpr double kFarOnALead = 80;  // r x 100 on the lead that fits worse
  if (normal_pace_ <= 0) return;
  const auto far_on_a_lead = [&](int32_t k) {
    const EngineBeatList::ShapeFitOfBeat& fit = beats.ShapeFit(k);
    const double worse = fit.root_sum - beat_engine::SignedRoot(fit.better_lead);
    return fit.root_sum < kUnlikeRootSum && worse < kFarOnALead;
  };
  // The beats that are no artefact, and the artefacts a clean lead showed far from the normal shape:
  // noise on the telling lead made them artefacts, not the complex. One smaller than the learned beat
  // on both leads showed no complex: noise, not a beat of the run.
  std::vector<int32_t> order;
  for (int32_t k = 0; k < beats.GetSize(); ++k)
    if (beats.GetAt(k).beat_class != kClassArtefact ||
        (!beats.IsNoise(k) && far_on_a_lead(k) && !beats.ShapeFit(k).faint))
      order.push_back(k);
  const auto ventricular = [&](int32_t k) { return beats.GetAt(k).beat_class == kClassVentricular; };
  const auto fast = [&](size_t m) {
    if (m == 0) return false;
    const int64_t interval = beats.GetAt(order[m]).position - beats.GetAt(order[m - 1]).position;
    return interval * 100 <= int64_t{normal_pace_} * kRunIntervalPercent;
  };
  std::vector<bool> in_run(static_cast<size_t>(beats.GetSize()), false);
  for (size_t first = 0; first < order.size();) {
    size_t end = first;
    int sure = 0;
    while (end < order.size() && !beats.IsNoise(order[end]) &&
           (ventricular(order[end]) || far_on_a_lead(order[end])) && (end == first || fast(end))) {
      sure += ventricular(order[end]) ? 1 : 0;
      ++end;
    }
    // The run ends with the stretch: a slower ventricular call beside it would join it into a longer
    // run than its pace shows.
    const bool bounded =
        (first == 0 || !ventricular(order[first - 1])) && (end == order.size() || !ventricular(order[end]));
    // A run opens with a PVC, seldom smaller than the learned beat on both leads; a stretch that such
    // a normal call opens is noise split by conducted beats.
    const bool opened = ventricular(order[first]) || !beats.ShapeFit(order[first]).faint;
    const std::span<const int32_t> stretch = std::span(order).subspan(first, end - first);
    if (end - first >= kShortestRun && fast(first) && bounded && opened &&
        !(sure <= kSureCalls && HoldsAConductedBeat(beats, stretch)) &&
        sure + UnsureCallsOfAQuickRun(beats, order, first, end) >= kSureCalls)
      for (size_t m = first; m < end; ++m) in_run[static_cast<size_t>(order[m])] = true;
    first = std::max(end, first + 1);
  }
  MoveCallsToAVentricularClass(beats, in_run);
}

// The normal calls of the normal classes and the artefact calls of the artefact classes marked in
// move go to a new ventricular class.
void EngineTemplates::MoveCallsToAVentricularClass(EngineBeatList& beats, const std::vector<bool>& move) {
  const int target = FirstEmpty(kVentricular, kClasses);
  if (target < 0) return;
  const std::vector<int32_t> taken = TakeArtefactCallsOutOfTheirClasses(beats, move);
  MoveNormalCallsToAVentricularClass(beats, [&](int32_t index) { return move[static_cast<size_t>(index)]; });
  if (taken.empty()) return;
  // The normal calls moved, if any, are in target.
  std::vector<int32_t>& list = List(kVentricular, target);
  list.insert(list.end(), taken.begin(), taken.end());
  std::sort(list.begin(), list.end());
  Stats(kVentricular, target).ventricular = static_cast<int32_t>(list.size());
}

// The artefact calls marked in take leave their artefact classes, called ventricular, for the
// caller to file.
std::vector<int32_t> EngineTemplates::TakeArtefactCallsOutOfTheirClasses(EngineBeatList& beats,
                                                                         const std::vector<bool>& take) {
  std::vector<int32_t> taken;
  for (int cls = 0; cls < kClasses; ++cls) {
    std::vector<int32_t>& list = List(kArtefact, cls);
    if (list.empty()) continue;
    const auto from = std::stable_partition(list.begin(), list.end(), [&](int32_t i) {
      return !(beats.GetAt(i).beat_class == kClassArtefact && !beats.IsNoise(i) &&
               take[static_cast<size_t>(i)]);
    });
    TemplateStats& s = Stats(kArtefact, cls);
    s.artefact = std::max(0, s.artefact - static_cast<int32_t>(list.end() - from));
    for (auto it = from; it != list.end(); ++it) beats.SetClass(*it, kClassVentricular);
    taken.insert(taken.end(), from, list.end());
    list.erase(from, list.end());
  }
  return taken;
}

// The ventricular calls for which normal(index) holds are written normal: they leave their classes
// for the collecting normal class, the way a mixed class's normal calls are filed aside, so that no
// class's kind changes with them.
template <typename Normal>
void EngineTemplates::WriteVentricularCallsNormal(EngineBeatList& beats, Normal normal) {
  std::vector<int32_t>& aside = List(kArtefact, 0);
  bool moved_any = false;
  for (int cls = 0; cls < kClasses; ++cls) {
    std::vector<int32_t>& list = List(kVentricular, cls);
    if (list.empty()) continue;
    const auto from = std::stable_partition(list.begin(), list.end(), [&](int32_t i) {
      return !(beats.GetAt(i).beat_class == kClassVentricular && !beats.IsNoise(i) && normal(i));
    });
    for (auto it = from; it != list.end(); ++it) {
      TemplateStats& s = Stats(kVentricular, cls);
      TemplateStats& a = Stats(kArtefact, 0);
      const uint8_t called = beats.ShapeFit(*it).called;
      int32_t TemplateStats::*count = called == kClassNormal     ? &TemplateStats::normal
                                      : called == kClassArtefact ? &TemplateStats::artefact
                                                                 : &TemplateStats::ventricular;
      s.*count = std::max(0, s.*count - 1);
      a.*count += 1;
      beats.SetClass(*it, kClassNormal);
      moved_any = true;
    }
    aside.insert(aside.end(), from, list.end());
    list.erase(from, list.end());
  }
  if (moved_any) RemoveEmptyClasses(kVentricular, false);
}

// A class or run step may write a beat ventricular that the take-back of ectopic calls on one lead
// never saw, as it was called normal: a complex nearly flat on one lead and no larger than the
// learned beat on the other is no ventricular beat, whatever its class or run.
void EngineTemplates::RelabelCallsFlatOnOneLeadNoLarger(EngineBeatList& beats) {
  WriteVentricularCallsNormal(beats, [&](int32_t i) { return beats.ShapeFit(i).flat_on_one_lead_no_larger; });
}

// The normal calls of the normal classes for which move(index) holds go to a new ventricular class,
// and so do those a mixed class turned ventricular filed aside (FileAsideNormalCalls): a run's beat
// called normal beside a ventricular call of its shape is no less a run's beat.
template <typename Move>
void EngineTemplates::MoveNormalCallsToAVentricularClass(EngineBeatList& beats, Move move) {
  const int target = FirstEmpty(kVentricular, kClasses);
  if (target < 0) return;
  std::vector<int32_t> moved;
  const auto take = [&](int family, int cls) {
    std::vector<int32_t>& list = List(family, cls);
    if (list.empty()) return;
    const auto from = std::stable_partition(list.begin(), list.end(), [&](int32_t i) {
      return !(beats.GetAt(i).beat_class == kClassNormal && !beats.IsNoise(i) && move(i));
    });
    moved.insert(moved.end(), from, list.end());
    Stats(family, cls).normal -= static_cast<int32_t>(list.end() - from);
    list.erase(from, list.end());
  };
  for (int cls = 0; cls < kClasses; ++cls) take(kNormal, cls);
  take(kArtefact, 0);
  if (moved.empty()) return;
  std::sort(moved.begin(), moved.end());
  for (const int32_t index : moved) beats.SetClass(index, kClassVentricular);
  List(kVentricular, target) = std::move(moved);
  Stats(kVentricular, target).ventricular = static_cast<int32_t>(List(kVentricular, target).size());
  RemoveEmptyClasses(kNormal, true);
}

void EngineTemplates::CollectArtefactClasses() {
  // Class 0 ends in beat order. It is sorted first: it may hold a whole class moved there by the
  // relabelling, and merged classes are not in beat order.
  std::vector<int32_t>& target = List(kArtefact, 0);
  for (int cls = 1; cls < kClasses && !List(kArtefact, cls).empty(); ++cls) {
    std::vector<int32_t>& source = List(kArtefact, cls);
    target.insert(target.end(), source.begin(), source.end());
    source.clear();
    source.shrink_to_fit();
  }
  std::stable_sort(target.begin(), target.end());
}

void EngineTemplates::ChooseCollectingClass(const EngineBeatList& beats) {
  int last = -1;
  for (int i = 0; i < kClasses; ++i)
    if (!List(kNormal, i).empty()) last = i;
  special_normal_ = -1;
  for (int cls = 0; cls <= last; ++cls) {
    const TemplateStats& s = Stats(kNormal, cls);
    const int32_t count = static_cast<int32_t>(List(kNormal, cls).size());
    if (count == 0 || s.flagged <= 0 || s.flagged < count / 2) continue;
    if (special_normal_ < 0) {
      special_normal_ = cls;
    } else {
      MergeTemplateClass(kNormal, cls, kNormal, special_normal_);
    }
  }
  if (special_normal_ < 0) special_normal_ = FirstEmpty(kNormal, kCollectingSearch);
  if (special_normal_ >= 0) {
    std::vector<int32_t>& artefacts = List(kArtefact, 0);
    std::vector<int32_t>& collecting = List(kNormal, special_normal_);
    std::vector<int32_t> kept;
    kept.reserve(artefacts.size());
    for (const int32_t index : artefacts) {
      const bool normal =
          index >= 0 && index < beats.GetSize() && beats.GetAt(index).beat_class == kClassNormal;
      (normal ? collecting : kept).push_back(index);
    }
    artefacts = std::move(kept);
    if (collecting.empty()) special_normal_ = -1;
  }
  RemoveMergedClasses(kNormal, true);
  RemoveEmptyClasses(kNormal, true);
  RemoveMergedClasses(kArtefact, false);
  RemoveEmptyClasses(kArtefact, false);
}

void EngineTemplates::SortClassesBySize(int family, bool keep_selection) {
  Family& f = families_[static_cast<size_t>(family - 1)];
  const int count = LeadingNonEmpty(family);
  const bool follow = keep_selection && family == kNormal;
  for (int pass = 0; pass < count; ++pass) {
    bool exchanged = false;
    for (int k = count - 1; k >= 1; --k) {
      const size_t size_k = f.lists[static_cast<size_t>(k)].size();
      for (int j = 0; j < k; ++j) {
        if (f.lists[static_cast<size_t>(j)].size() >= size_k) continue;
        std::swap(f.lists[static_cast<size_t>(j)], f.lists[static_cast<size_t>(k)]);
        if (follow) {
          if (special_normal_ == j) {
            special_normal_ = k;
          } else if (special_normal_ == k) {
            special_normal_ = j;
          }
        }
        exchanged = true;
        break;
      }
    }
    // A pass that exchanged nothing leaves nothing for the next one.
    if (!exchanged) break;
  }
}

void EngineTemplates::MergeSurplusNormalClasses(int first) {
  if (special_normal_ < 0) special_normal_ = FirstEmpty(kNormal, kCollectingSearch);
  if (special_normal_ >= 0) {
    const int from = special_normal_ <= first - 1 ? first + 1 : first;
    for (int cls = from; cls < kClasses; ++cls) {
      if (cls == special_normal_ || List(kNormal, cls).empty()) continue;
      MergeTemplateClass(kNormal, cls, kNormal, special_normal_);
    }
    RemoveMergedClasses(kNormal, true);
    RemoveEmptyClasses(kNormal, true);
  }
  if (special_normal_ >= 0 && List(kNormal, special_normal_).empty()) special_normal_ = -1;
}
