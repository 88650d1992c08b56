// End-of-run consolidation of the built-in engine's template classes: merge similar classes,
// relabel by majority, collect artefacts, choose the collecting class, sort, cap the normal classes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_units.h"

using beat_engine::Abs32;
using beat_engine::BandTolerance;
using beat_engine::kSmallLead;
using beat_engine::RSquared;
using beat_engine::ToleranceBand;
using beat_engine::UvToUnits;

namespace {

size_t U(int i) { return static_cast<size_t>(i); }

// Amplitude tolerance of a merge by the merged class's amplitude; below the bands, 0.6 mV between
// other-group classes and 0.5 mV into or between normal classes.
constexpr ToleranceBand kMergeTolerances[] = {
    {UvToUnits(4000), UvToUnits(1500)},
    {UvToUnits(3000), UvToUnits(1000)},
    {UvToUnits(2000), UvToUnits(800)},
};
constexpr int32_t kOtherMergeFloor = UvToUnits(600);
constexpr int32_t kNormalMergeFloor = UvToUnits(500);

// The amplitude is a class's own or, for normal classes of similar size, the mean of its beats.
template <typename Amplitude>
int32_t ToleranceFor(Amplitude amplitude, int32_t below_bands) {
  return BandTolerance(amplitude, kMergeTolerances, below_bands);
}

// Shape agreement a merge needs, as signed squared coefficients x 10000: above r = 0.88, 0.9,
// 0.92 and 0.94, so the lowest that counts is one above the coefficient's square.
constexpr int32_t kOtherSecondLead = RSquared(88) + 1;
constexpr int32_t kOtherFirstLead = RSquared(90) + 1;
constexpr int32_t kOtherSingleLead = RSquared(92) + 1;
constexpr int32_t kLikeNormal = RSquared(94) + 1;

// Classes merge only at nearly the same prematurity ratio; other-group classes also when both are
// barely premature.
constexpr double kClassPrematurityMatch = 0.2;
constexpr double kBarelyPremature = 0.8;

// Normal classes kept apart besides the collecting class.
constexpr int kKeptNormalClasses = 12;

// How two classes' amplitudes agree per lead: near within the tolerance, small on both classes.
struct AmplitudeAgreement {
  bool near0 = false;
  bool near1 = false;
  bool small0 = false;
  bool small1 = false;
};

AmplitudeAgreement CompareAmplitudes(const std::array<int32_t, 2>& a, const std::array<int32_t, 2>& b,
                                     int32_t tolerance0, int32_t tolerance1) {
  return {Abs32(a[0] - b[0]) < tolerance0, Abs32(a[1] - b[1]) < tolerance1,
          a[0] < kSmallLead && b[0] < kSmallLead, a[1] < kSmallLead && b[1] < kSmallLead};
}

// Shapes are worth comparing where both leads agree in size, or one does and the other is small.
bool WorthComparing(const AmplitudeAgreement& g) {
  return (g.near0 && g.near1) || (g.small0 && g.near1) || (g.small1 && g.near0);
}

// Two other-group classes are alike when both leads agree in size and shape, one lead at r above
// 0.9 and the other at 0.88; or when one lead is small and the other agrees at r = 0.92.
bool OtherClassesAlike(const AmplitudeAgreement& g, int32_t c0, int32_t c1) {
  return (((c0 >= kOtherFirstLead && c1 >= kOtherSecondLead) ||
           (c1 >= kOtherFirstLead && c0 >= kOtherSecondLead)) &&
          g.near0 && g.near1) ||
         (g.small0 && c1 >= kOtherSingleLead && g.near1) || (g.small1 && c0 >= kOtherSingleLead && g.near0);
}

// An other-group class is like a normal class when the leads that count agree in size and at r = 0.94.
bool LikeNormalClass(const AmplitudeAgreement& g, int32_t c0, int32_t c1) {
  return (c0 >= kLikeNormal && c1 >= kLikeNormal && g.near0 && g.near1) ||
         (g.small0 && c1 >= kLikeNormal && g.near1) || (g.small1 && c0 >= kLikeNormal && g.near0);
}

// Two classes merge into one whose kind goes by the majority of all their beats. A class mostly
// of beats called normal never becomes ventricular so: its narrow normal beats, in a class of
// fusion-like beats near the limit of the shape match, would be called ventricular because a class
// of ventricular calls that matched its last beat joined it, and four of them in a row make a false
// tachycardia. Which of such classes a beat falls in moves with the sample grid. A class of
// ventricular calls that joins a normal majority still becomes normal, as a stray call should.
bool TurnsNormalBeatsVentricular(const TemplateStats& a, const TemplateStats& b) {
  TemplateStats merged;
  merged.normal = a.normal + b.normal;
  merged.ventricular = a.ventricular + b.ventricular;
  merged.artefact = a.artefact + b.artefact;
  return (MajorityOf(a) == Majority::kN || MajorityOf(b) == Majority::kN) &&
         MajorityOf(merged) == Majority::kV;
}

// The median prematurity of a class's beats, from their neighbours in the written list; kNoIntervals
// when none has a beat on both sides.
double MedianPrematurity(const EngineBeatList& beats, const std::vector<int32_t>& members) {
  std::vector<double> ratios;
  for (const int32_t b : members) {
    if (b <= 0 || b + 1 >= beats.GetSize()) continue;
    const int32_t coupling = beats.GetAt(b).position - beats.GetAt(b - 1).position;
    const int32_t following = beats.GetAt(b + 1).position - beats.GetAt(b).position;
    if (coupling > 0 && following > 0) ratios.push_back(2.0 * coupling / (coupling + following));
  }
  if (ratios.empty()) return beat_engine::kNoIntervals;
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle;
}

}  // namespace

void BeatEngine::ConsolidateTemplates() {
  EngineTemplates& t = templates_;
  // An other-group class takes the prematurity of the beat that opened it; one opened by a beat
  // without intervals (after an artefact) would match no class by it, and a rhythm called
  // ventricular under a wrong shape would never rejoin the normal beats. Its beats' own timing
  // stands in.
  for (size_t i = 0; i < other_group_.size(); ++i)
    if (other_group_[i].prematurity == beat_engine::kNoIntervals)
      other_group_[i].prematurity =
          MedianPrematurity(beats_, t.List(EngineTemplates::kVentricular, static_cast<int>(i)));
  MergeSimilarOtherClasses();
  MergeOtherClassesIntoNormal();
  MergeNormalClassesOfSimilarSize();

  t.RemoveMergedClasses(EngineTemplates::kNormal, true);
  t.RemoveMergedClasses(EngineTemplates::kVentricular, false);
  t.RemoveMergedClasses(EngineTemplates::kArtefact, false);
  t.RemoveEmptyClasses(EngineTemplates::kNormal, true);
  t.RemoveEmptyClasses(EngineTemplates::kVentricular, false);
  t.RemoveEmptyClasses(EngineTemplates::kArtefact, false);
  if (!beat_engine::StepOff(options_.steps_off, beat_engine::RuleStep::kQuietCallsVote))
    t.TakeNoisyCallsAsTheQuietOnes(beats_);
  t.RelabelClassesByMajority(beats_, true);
  // The relabel passes after the votes, each of which can be switched off.
  using Pass = void (EngineTemplates::*)(EngineBeatList&);
  using beat_engine::RuleStep;
  constexpr std::pair<RuleStep, Pass> kRelabelPasses[] = {
      {RuleStep::kClassesInsideRuns, &EngineTemplates::RelabelClassesInsideVentricularRuns},
      {RuleStep::kQuickRunsAroundV, &EngineTemplates::RelabelQuickRunsAroundVentricularCalls},
      {RuleStep::kFlatNoLarger, &EngineTemplates::RelabelCallsFlatOnOneLeadNoLarger},
  };
  for (const auto& [step, pass] : kRelabelPasses)
    if (!beat_engine::StepOff(options_.steps_off, step)) (t.*pass)(beats_);
  t.CollectArtefactClasses();
  t.ChooseCollectingClass(beats_);
  t.SortClassesBySize(EngineTemplates::kNormal, true);
  t.SortClassesBySize(EngineTemplates::kVentricular, false);
  t.SortClassesBySize(EngineTemplates::kArtefact, false);
  t.MergeSurplusNormalClasses(kKeptNormalClasses);
}

// Similar other-group classes merge, the higher index into the lower.
void BeatEngine::MergeSimilarOtherClasses() {
  EngineTemplates& t = templates_;
  for (int i = static_cast<int>(other_group_.size()) - 1; i >= 0; --i) {
    t.Stats(EngineTemplates::kVentricular, i).merged = 0;
    const int j = FindSimilarOtherClass(i);
    if (j >= 0) t.MergeTemplateClass(EngineTemplates::kVentricular, i, EngineTemplates::kVentricular, j);
  }
}

// The highest other-group class below i that is alike, or -1.
int BeatEngine::FindSimilarOtherClass(int i) const {
  const TemplateClass& ci = other_group_[U(i)];
  const int32_t tolerance0 = ToleranceFor(ci.amplitude[0], kOtherMergeFloor);
  const int32_t tolerance1 = ToleranceFor(ci.amplitude[1], kOtherMergeFloor);
  for (int j = i - 1; j >= 0; --j) {
    const TemplateClass& cj = other_group_[U(j)];
    const bool ratio = std::fabs(ci.prematurity - cj.prematurity) < kClassPrematurityMatch ||
                       (ci.prematurity > kBarelyPremature && cj.prematurity > kBarelyPremature);
    if (!ratio || TurnsNormalBeatsVentricular(templates_.Stats(EngineTemplates::kVentricular, i),
                                              templates_.Stats(EngineTemplates::kVentricular, j)))
      continue;
    const AmplitudeAgreement g = CompareAmplitudes(ci.amplitude, cj.amplitude, tolerance0, tolerance1);
    if (!WorthComparing(g)) continue;
    const int32_t c0 = CompareShapes(ci.shape[0], ci.fiducial[0], cj.shape[0], cj.fiducial[0]);
    // The second lead is compared only where the first agrees or cannot tell.
    const int32_t c1 = (c0 >= kOtherSecondLead || g.small0)
                           ? CompareShapes(ci.shape[1], ci.fiducial[1], cj.shape[1], cj.fiducial[1])
                           : 0;
    if (OtherClassesAlike(g, c0, c1)) return j;
  }
  return -1;
}

// Other-group classes not merged above that look like a normal class join it. Every normal class
// is looked at: bounded by the other group's count, a shape relearned after the first (a bundle
// branch block setting in) was never compared, and the beats called before it stayed ventricular.
void BeatEngine::MergeOtherClassesIntoNormal() {
  EngineTemplates& t = templates_;
  const int other_count = static_cast<int>(other_group_.size());
  const int normal_count = static_cast<int>(normal_group_.size());
  int dominant = -1;
  for (int j = 0; j < normal_count; ++j)
    if (dominant < 0 ||
        t.Stats(EngineTemplates::kNormal, j).normal > t.Stats(EngineTemplates::kNormal, dominant).normal)
      dominant = j;
  for (int i = other_count - 1; i >= 0; --i) {
    if (t.Stats(EngineTemplates::kVentricular, i).merged) continue;
    const int j = FindLikeNormalClass(i, dominant);
    if (j < 0) continue;
    CountOnTimeCallsNormal(i, j);
    t.MergeTemplateClass(EngineTemplates::kVentricular, i, EngineTemplates::kNormal, j);
  }
}

// Other-group class i is like normal class j in shape, size and timing: the beats the classifier
// called ventricular among it are normal beats after all, but those that came premature. Counted
// so, a class of them larger than j cannot turn j's normal beats ventricular by majority, as when the
// learned shape was taken on other beats and the dominant rhythm was called ventricular for minutes
// before the engine relearned it. Only a normal class of at least a learning's worth of normal calls
// vouches for them, and only for up to four times as many ventricular calls as it holds normal ones:
// a stray one of a few beats does not. A count alone grows with the recording: over a day a stray
// beat's class recurs often enough to pass it and would turn a class of PVCs normal.
void BeatEngine::CountOnTimeCallsNormal(int i, int j) {
  constexpr int32_t kVouchingNormalCalls = 16;
  constexpr int32_t kCallsVouchedPerNormalCall = 4;
  EngineTemplates& t = templates_;
  const TemplateStats& target = t.Stats(EngineTemplates::kNormal, j);
  const TemplateStats& joining = t.Stats(EngineTemplates::kVentricular, i);
  if (target.normal < kVouchingNormalCalls || target.normal <= target.ventricular ||
      int64_t{target.normal} * kCallsVouchedPerNormalCall < joining.ventricular)
    return;
  t.SetAsideVentricularCalls(EngineTemplates::kVentricular, i,
                             [&](int32_t b) { return EngineTemplates::PrematureVentricularCall(beats_, b); });
  TemplateStats& s = t.Stats(EngineTemplates::kVentricular, i);
  s.normal += s.ventricular;
  s.ventricular = 0;
  t.TakeAsTheNormalRhythm(EngineTemplates::kVentricular, i, beats_.GetSize());
}

// The highest normal class that other-group class i is like, or -1. Against the dominant normal
// class the shapes are compared between samples too: whole-sample alignment alone lets where the
// sample grid falls decide whether a class of the dominant rhythm, called ventricular under a shape
// learned on other beats, is recognised as that rhythm. Smaller normal classes, often of
// fusion-like beats, keep the whole-sample comparison.
int BeatEngine::FindLikeNormalClass(int i, int dominant) const {
  const TemplateClass& ci = other_group_[U(i)];
  const int32_t tolerance0 = ToleranceFor(ci.amplitude[0], kNormalMergeFloor);
  const int32_t tolerance1 = ToleranceFor(ci.amplitude[1], kNormalMergeFloor);
  for (int j = static_cast<int>(normal_group_.size()) - 1; j >= 0; --j) {
    const TemplateClass& nj = normal_group_[U(j)];
    if (std::fabs(ci.prematurity - nj.prematurity) >= kClassPrematurityMatch) continue;
    const AmplitudeAgreement g = CompareAmplitudes(ci.amplitude, nj.amplitude, tolerance0, tolerance1);
    if (!WorthComparing(g)) continue;
    const auto compare = [&](size_t c) {
      return j == dominant
                 ? CompareShapesBetweenSamples(ci.shape[c], ci.fiducial[c], nj.shape[c], nj.fiducial[c])
                 : CompareShapes(ci.shape[c], ci.fiducial[c], nj.shape[c], nj.fiducial[c]);
    };
    if (LikeNormalClass(g, compare(0), compare(1))) return j;
  }
  return -1;
}

// Normal classes whose beats have similar mean amplitudes merge, the higher index into the lower:
// the shape matched the reference already.
void BeatEngine::MergeNormalClassesOfSimilarSize() {
  EngineTemplates& t = templates_;
  const int normal_count = static_cast<int>(normal_group_.size());
  std::vector<std::array<double, 2>> average(U(normal_count));
  for (int i = 0; i < normal_count; ++i) {
    const TemplateClass& ci = normal_group_[U(i)];
    for (int c = 0; c < beat_engine::kChannels; ++c)
      average[U(i)][U(c)] = ci.count > 0 ? ci.amplitude_sum[U(c)] / ci.count : 0.0;
  }
  for (int i = normal_count - 1; i >= 0; --i) {
    if (normal_group_[U(i)].count <= 0) continue;
    const int32_t tolerance0 = ToleranceFor(average[U(i)][0], kNormalMergeFloor);
    const int32_t tolerance1 = ToleranceFor(average[U(i)][1], kNormalMergeFloor);
    for (int j = i - 1; j >= 0; --j) {
      if (normal_group_[U(j)].count <= 0) continue;
      // The differences are truncated to whole units before they are compared.
      const auto diff0 = static_cast<int32_t>(std::fabs(average[U(i)][0] - average[U(j)][0]));
      const auto diff1 = static_cast<int32_t>(std::fabs(average[U(i)][1] - average[U(j)][1]));
      if (diff0 < tolerance0 && diff1 < tolerance1) {
        t.MergeTemplateClass(EngineTemplates::kNormal, i, EngineTemplates::kNormal, j);
        break;
      }
    }
  }
}
