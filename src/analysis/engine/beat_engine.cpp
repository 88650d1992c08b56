#include "analysis/engine/beat_engine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "analysis/engine/beat_engine_output.h"
#include "analysis/engine/beat_sample_source.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_units.h"

using namespace beat_engine;

namespace {

// A detected beat is processed when the samples up to 192 ms after its fiducial slot are in the ring.
constexpr int kProcessDelay = MsToSamples(192);
// Without a beat up to the search-back's limit (2 s at most, and 2 s while no rhythm is known) the
// detector goes back to the sum of both leads: a lead chosen alone for noise on the other may barely
// show the beats.
constexpr int kLeadResetGap = MsToSamples(2000);
constexpr int kDerivativeHistory = 5;  // the derivative reads the five samples before its slot
// The fiducial slot lies this many slots after the slot the detector reports.
constexpr int kFiducialLag = 3;
// Past the recording's end the leads hold their last samples. Their derivative is zero from the
// fifth such sample on: the last detection (or its move to the peak) comes by then, and its beat is
// due kProcessDelay samples later.
constexpr int32_t kEndPadding = kDerivativeHistory + kProcessDelay + 1;
// The measurement reads a beat's QRS after its R wave: a beat written closer than this to the
// recording's end has its QRS cut, and measured partly on padding its shape and size would be the
// padding's. It is left out.
constexpr int32_t kEndMargin = MsToSamples(80);
// A written normal beat's R wave counts as late when its extreme lies this far beyond the reference's.
constexpr int kLateExtreme = MsToSamples(32);

constexpr int16_t kLeadModeSum = 3;  // the detector's lead mode for the sum of both leads

// The rules' amplitude limits were set on records whose typical complex measured about 1 to 3.5 mV
// peak to peak on the larger lead. A record whose complexes lie outside 1.4 to 2.6 mV (another
// recorder's gain, a small heart axis) has both leads scaled by one factor to 2.25 mV, a size the
// rules see most; within the range it is analysed as it is. The range spans less than a factor of
// two, so that of a record at its own gain and at half or twice it at most one is analysed
// unscaled: the other is brought near that size. The beats written carry no amplitude, so the
// factor shows nowhere else. The size is the median peak-to-peak of 2 s windows over the first minutes (a
// window holds a complex at any rate above 30/min, and the median passes over artefacts and pauses), so that
// a day made of copies of one record scales as the record. A scale is at most doubled, and a noisy record is
// enlarged no further than brings its typical sample step to 100 uV: enlarged noise would pass for complexes.
constexpr int32_t kTunedLowAmplitude = UvToUnits(1400);
constexpr int32_t kTunedHighAmplitude = UvToUnits(2600);
constexpr int32_t kNominalAmplitude = UvToUnits(2250);
constexpr int32_t kLargestEnlargedStep = UvToUnits(100);
constexpr int32_t kGainMinutes = 5;
constexpr int kGainWindow = 2 * kSampleRate;
constexpr int32_t kGainOne = 1024;
constexpr int32_t kGainShift = 10;
constexpr int32_t kMinGain = kGainOne / 4;
constexpr int32_t kMaxGain = kGainOne * 2;

// The noise flag written with a beat: which lead the template assignment found noisy.
constexpr int32_t kNoiseFlagFirst = 1;
constexpr int32_t kNoiseFlagSecond = 2;

// A beat unfit to steer relearning or the regular-rhythm window: a noise score above this, or an
// amplitude of at most 0.5 mV, on either lead.
constexpr int32_t kMaxCleanNoiseScore = 6;
constexpr int32_t kLowAmplitude = UvToUnits(500);

// The engine's beat kinds, as the output receives them.
constexpr int32_t kKindNormal = 0;
constexpr int32_t kKindVentricular = 1;
constexpr int32_t kKindAtypical = 2;
constexpr int32_t kKindArtefact = 3;
constexpr int32_t kKindUndefined = 5;

// Rhythm rules, in ms: a coupling interval this short makes an artefact before a normal beat
// suspect; after a ventricular beat, a normal one this close at a slow reference rate is a second
// detection of it.
constexpr int32_t kShortCouplingMs = 300;
constexpr int32_t kVeryShortCouplingMs = 250;
constexpr int32_t kSlowReferenceMs = 600;
// A + P matches a reference interval R when it lies within R / 10 (tight) or R / 5 (loose) of it:
// the beat then splits what would have been one interval of the rhythm.
constexpr int32_t kTightMatchDivisor = 10;
constexpr int32_t kLooseMatchDivisor = 5;
// A small beat matching the reference shape worse than this on a lead of normal size is no beat.
constexpr int32_t kPoorCorrelation = 3600;  // r = 0.6

// The regular-rhythm window applies to rates above 120 a minute whose last intervals agree within 20 %.
constexpr int32_t kFastRhythmIntervalMs = 500;
constexpr int32_t kRegularTolerancePercent = 20;

// After a beat is taken back the reference intervals stay as they are for the next two beats.
constexpr int16_t kUndoGuardAfterTakeBack = -4;
constexpr int16_t kUndoGuardReleased = -1;

// A take-back leaves no gap that the rhythm does not explain and a pause report would show (from the
// last beat kept to the next beat over half again the longer reference interval and over the
// program's default pause limit) where a quiet lead shows the beat: noise that hid beats is no pause.
constexpr int32_t kGapOfTheReferencePercent = 150;
constexpr int32_t kDefaultPauseLimitMs = 1500;

uint8_t ClassOfKind(int32_t kind) {
  switch (kind) {
    case kKindNormal:
      return EngineBeatList::kClassNormal;
    case kKindVentricular:
      return EngineBeatList::kClassVentricular;
    case kKindAtypical:
      return EngineBeatList::kClassAtypical;
    case kKindArtefact:
      return EngineBeatList::kClassArtefact;
    case kKindUndefined:
      return EngineBeatList::kClassUndefined;
    default:
      return 0;
  }
}

int32_t KindOfResult(int16_t result) {
  switch (result) {
    case BeatEngine::kResultNormal:
      return kKindNormal;
    case BeatEngine::kResultVentricular:
      return kKindVentricular;
    case BeatEngine::kResultArtefact:
      return kKindArtefact;
    default:
      return kKindUndefined;
  }
}

int LiveSlot(int slot) { return kLiveFirst + (((slot - kLiveFirst) % kLiveCount) + kLiveCount) % kLiveCount; }

// Counters of the main loop stop at the top instead of overflowing.
void SaturatingIncrement(int32_t& counter) {
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

// Where the written beat's index goes, from the template assignment of the beat.
struct TemplateEntry {
  int32_t family = 0;
  int32_t template_class = -1;
  int32_t flag = 0;
};

TemplateEntry EntryOfAssignment(const BeatEngine::Assignment& assignment, bool more_than_one_beat,
                                bool any_lead_noisy, int32_t noise_flag) {
  const int32_t n = assignment.n;
  const int32_t v = assignment.v;
  // A normal-group class, from the second beat after a rewind on; only these carry the noise flag.
  if (n > 0 && v != -1 && more_than_one_beat) return {EngineTemplates::kNormal, n - 1, noise_flag};
  // A normal-group beat without a usable class goes into no list.
  if (n != 0) return {};
  // An other-group class.
  if (!assignment.refused && v > 0) return {EngineTemplates::kVentricular, v - 1, 0};
  // An other-group beat without a class, or one refused as noise, is an artefact.
  if (v != 0 || any_lead_noisy) return {EngineTemplates::kArtefact, 0, 0};
  return {};
}

// A lead shows the beat cleanly when it is quiet, unmarked and of telling size. An artefact that one
// lead shows so is a beat in noise on the other lead, not noise: the consolidation may give it its
// class's kind.
bool ShownByACleanLead(const BeatEngine::Features& f) {
  for (size_t k = 0; k < kChannels; ++k)
    if (f.noise_score[k] <= kMaxCleanNoiseScore && f.amplitude[k] > kLowAmplitude && !f.noise_marked[k])
      return true;
  return false;
}

// A quiet lead shows a complex of at least half its learned beat's size: a beat that noise or a swing
// on the other lead may have made unreadable there.
bool BeatSizedOnAQuietLead(const BeatEngine::Features& f) {
  constexpr int32_t kBeatSizedPercent = 50;  // of the learned beat
  for (size_t k = 0; k < kChannels; ++k)
    if (f.noise_score[k] <= kMaxCleanNoiseScore && !f.noise_marked[k] && f.mean_amplitude[k] > 0 &&
        f.amplitude[k] >= PercentOf(f.mean_amplitude[k], kBeatSizedPercent))
      return true;
  return false;
}

// A clean lead shows the beat with the learned shape (r above 0.91): a QRS, not a doubtful detection.
bool FollowedOnACleanLead(const BeatEngine::Features& f) {
  constexpr int32_t kFollowsShape = RSquared(91);
  for (size_t k = 0; k < kChannels; ++k)
    if (f.noise_score[k] <= kMaxCleanNoiseScore && f.amplitude[k] > kLowAmplitude && !f.noise_marked[k] &&
        f.correlation[k] >= kFollowsShape)
      return true;
  return false;
}

// The two leads' sizes moved apart from the learned beat's: one lead's size against its learned mean
// differs from the other's by apart_percent or more (half: 150), both learned means of telling
// size. The beat's electrical axis turned, as it does when the ventricles are reached by another
// way; noise, breath and a changed gain scale both leads alike.
bool AxisTurned(const BeatEngine::Features& f, int64_t apart_percent) {
  const int64_t m0 = f.mean_amplitude[0];
  const int64_t m1 = f.mean_amplitude[1];
  if (m0 < kTellingMean || m1 < kTellingMean) return false;
  const int64_t a0 = f.amplitude[0];
  const int64_t a1 = f.amplitude[1];
  return a0 * m1 * 100 >= a1 * m0 * apart_percent || a1 * m0 * 100 >= a0 * m1 * apart_percent;
}

// A quiet lead whose learned beat is of telling size (0.5 mV or more) is far from the learned shape
// (r under 0.85): a small lead's shape and size wander with the baseline, a telling lead's do not.
bool FarOnATellingLead(const BeatEngine::Features& f) {
  constexpr int32_t kFar = RSquared(85);
  constexpr int32_t kQuietScore = 4;
  for (size_t k = 0; k < kChannels; ++k)
    if (f.mean_amplitude[k] >= kTellingMean && f.noise_score[k] <= kQuietScore && f.correlation[k] < kFar)
      return true;
  return false;
}

// One lead, clean, follows the learned shape closely (r 0.98 or more) at 0.8 to 1.2 of the learned
// size while the other is noisy: the complex is the normal one, and only the noise can have made
// it unlike that beat where it was compared.
bool CloseBesideNoise(const BeatEngine::Features& f) {
  constexpr int32_t kClose = RSquared(98);
  constexpr int32_t kCleanScore = 2;
  constexpr int32_t kNoisyBesideScore = 5;
  // The learned size, within a fifth either way.
  constexpr int64_t kSizeKeptFromPercent = 80;
  constexpr int64_t kSizeKeptToPercent = 120;
  for (size_t k = 0; k < kChannels; ++k) {
    const int64_t mean = f.mean_amplitude[k];
    const int64_t a = f.amplitude[k];
    if (f.noise_score[k] <= kCleanScore && f.noise_score[1 - k] >= kNoisyBesideScore &&
        f.correlation[k] >= kClose && mean > 0 && 100 * a >= kSizeKeptFromPercent * mean &&
        100 * a <= kSizeKeptToPercent * mean)
      return true;
  }
  return false;
}

// Under a fifth of the learned beat on one lead and no larger than it on the other: a ventricular
// complex one lead hardly shows stands taller on the other, so this is a T or P wave or a complex's tail.
// The flat lead needs no size of its own: where its learned beat is small, noise alone keeps a
// complex above a fifth of it. A floor of 0.5 mV left the small second lead of many records out, and
// in noise their P waves and tails went on called ventricular.
bool FlatOnOneLeadNoLargerOnTheOther(const BeatEngine::Features& f) {
  constexpr int64_t kFlatDivisor = 5;
  constexpr int64_t kNoLargerPercent = 110;
  for (size_t k = 0; k < kChannels; ++k) {
    const size_t other = 1 - k;
    const int64_t other_mean = f.mean_amplitude[other];
    if (f.mean_amplitude[k] > 0 && kFlatDivisor * f.amplitude[k] < f.mean_amplitude[k] && other_mean > 0 &&
        int64_t{f.amplitude[other]} * 100 <= other_mean * kNoLargerPercent)
      return true;
  }
  return false;
}

// How the beat compared with the learned normal shape, kept with it for the consolidation. Quiet
// is stricter than clean: a noise score of 5 or 6 still reshapes a QRS.
EngineBeatList::ShapeFitOfBeat ShapeFitOf(const BeatEngine::Features& f) {
  constexpr int32_t kQuietScore = 4;
  EngineBeatList::ShapeFitOfBeat fit{
      static_cast<int16_t>(std::max(f.correlation[0], f.correlation[1])),
      static_cast<int16_t>(SignedRoot(f.correlation[0]) + SignedRoot(f.correlation[1])),
      f.noise_score[0] <= kQuietScore && f.noise_score[1] <= kQuietScore,
      f.amplitude[0] < f.mean_amplitude[0] && f.amplitude[1] < f.mean_amplitude[1]};
  constexpr int64_t kTurnedPercent = 150;
  constexpr int64_t kTurnedFarPercent = 200;
  fit.axis_turned = AxisTurned(f, kTurnedPercent);
  fit.axis_turned_far = AxisTurned(f, kTurnedFarPercent);
  fit.far_on_a_telling_lead = FarOnATellingLead(f);
  fit.close_beside_noise = CloseBesideNoise(f);
  fit.flat_on_one_lead_no_larger = FlatOnOneLeadNoLargerOnTheOther(f);
  for (size_t k = 0; k < kChannels; ++k) fit.smaller_on_lead.at(k) = f.amplitude[k] < f.mean_amplitude[k];
  return fit;
}

// At least 3/4 of the learned beat on both leads, each learned beat of telling size.
bool QrsSizedOnBothLeads(const BeatEngine::Features& f) {
  constexpr int32_t kQrsSizedPercent = 75;
  for (size_t k = 0; k < kChannels; ++k)
    if (f.mean_amplitude[k] <= kLowAmplitude || 100 * f.amplitude[k] < kQrsSizedPercent * f.mean_amplitude[k])
      return false;
  return true;
}

// Under a quarter of the learned beat on one lead and smaller than it on the other, both learned
// beats of telling size, and on no lead the learned shape closely (r 0.95) at half its size or more:
// such a beat on a lead that fades still follows the shape where it shows.
bool FlatOnOneLeadSmallOnTheOther(const BeatEngine::Features& f) {
  constexpr int32_t kClosely = RSquared(95);
  bool flat = false;
  for (size_t k = 0; k < kChannels; ++k) {
    const int32_t mean = f.mean_amplitude[k];
    if (mean <= kLowAmplitude || f.amplitude[k] >= mean) return false;
    if (f.correlation[k] >= kClosely && 2 * f.amplitude[k] >= mean) return false;
    if (100 * f.amplitude[k] < kFlatPercent * mean) flat = true;
  }
  return flat;
}

// Both leads show a complex of telling size and at least half the learned beat's.
bool BeatSizedOnBothLeads(const BeatEngine::Features& f) {
  constexpr int32_t kTellingSize = UvToUnits(600);
  for (size_t k = 0; k < kChannels; ++k)
    if (f.amplitude[k] <= kTellingSize || 2 * f.amplitude[k] < f.mean_amplitude[k]) return false;
  return true;
}

// One lead, whose learned beat is of telling size, is nearly flat, and the other lead does not follow
// the learned shape closely (r below 0.95). A ventricular call needs a complex on both leads, larger
// mostly: under a fifth of the learned beat is flat. An artefact call may be a real beat whose lead
// fades: it must be flatter (under a sixth) and stand at least half the learned size on the other
// lead, since small on both leads is a real beat in a fading signal, which stays written as an
// artefact rather than vanish.
bool OnOneLeadOnly(const BeatEngine::Features& f, bool ventricular) {
  constexpr int32_t kClosely = RSquared(95);
  constexpr int32_t kVentricularFlatDivisor = 5;
  constexpr int32_t kArtefactFlatDivisor = 6;
  const int32_t divisor = ventricular ? kVentricularFlatDivisor : kArtefactFlatDivisor;
  for (size_t k = 0; k < kChannels; ++k) {
    const size_t other = 1 - k;
    if (f.mean_amplitude[k] > kLowAmplitude && divisor * f.amplitude[k] < f.mean_amplitude[k] &&
        f.correlation[other] < kClosely && (ventricular || 2 * f.amplitude[other] >= f.mean_amplitude[other]))
      return true;
  }
  return false;
}

void CountBeat(TemplateStats& stats, int32_t kind, int32_t flag) {
  if (kind == kKindNormal) ++stats.normal;
  if (kind == kKindVentricular) ++stats.ventricular;
  if (kind == kKindArtefact) ++stats.artefact;
  if (flag != 0) ++stats.flagged;
}

// Takes a beat of the given class back out of the counters; a counter never goes below zero.
void UncountBeat(TemplateStats& stats, uint8_t beat_class, int32_t flag) {
  if (beat_class == EngineBeatList::kClassNormal && stats.normal > 0) --stats.normal;
  if (beat_class == EngineBeatList::kClassArtefact && stats.artefact > 0) --stats.artefact;
  if (beat_class == EngineBeatList::kClassVentricular && stats.ventricular > 0) --stats.ventricular;
  if (flag != 0 && stats.flagged > 0) --stats.flagged;
}

// What the rhythm rules read of the beat just classified: A the interval before it, P the one after
// it, R1 (newer) and R2 the reference intervals, all ms; its class and the class before it.
struct RhythmFacts {
  int32_t a = 0;
  int32_t a_from_kept = 0;  // from the last beat kept: A, or after a beat taken back the two intervals
  int32_t p = 0;
  int32_t r1 = 0;
  int32_t r2 = 0;
  int16_t result = 0;
  int16_t previous = 0;
  bool written = false;
  bool plateau = false;  // a flat stretch beside a baseline jump, on either lead
  bool doubtful = false;
  bool small_beat = false;
  bool diminutive = false;
  bool quiet_after = false;
  bool spike = false;              // a sharp spike on either lead
  bool poorly_matched = false;     // on a lead of normal size
  bool shown_cleanly = false;      // a clean lead shows the beat (ShownByACleanLead)
  bool followed_cleanly = false;   // ... with the learned shape (FollowedOnACleanLead)
  bool beat_sized = false;         // a complex of telling size on both leads (BeatSizedOnBothLeads)
  bool one_lead_only = false;      // flat on one lead, unlike the learned shape on the other
  bool p_wave_before_qrs = false;  // a P-like detection whose QRS was detected as the next beat
  bool qrs_sized = false;          // 3/4 of the learned beat or more on both leads (QrsSizedOnBothLeads)
  bool flat_and_small = false;     // FlatOnOneLeadSmallOnTheOther
  bool step_beside_small = false;  // StepBesideASmallLead
};

// A + P lies within reference / divisor of the reference interval.
bool FillsInterval(int32_t reference, const RhythmFacts& f, int32_t divisor) {
  return Abs32(reference - f.p - f.a) <= reference / divisor;
}

// The same, counted from the last beat kept (none after two beats taken back in a row).
bool FillsIntervalFromKept(int32_t reference, const RhythmFacts& f, int32_t divisor) {
  return f.a_from_kept > 0 && Abs32(reference - f.p - f.a_from_kept) <= reference / divisor;
}

bool ShortCoupling(const RhythmFacts& f) { return f.a > 0 && f.a <= kShortCouplingMs; }

// A ventricular call with a flat stretch beside a baseline jump, inside one regular interval from the
// last beat kept, is the jump: the fault's edge before it was often detected and taken back. After a V
// call the interval is no regular one, and a V call then is a run's next beat.
bool PlateauBetweenRegularBeats(const RhythmFacts& f) {
  return FillsIntervalFromKept(f.r1, f, kTightMatchDivisor) && f.result == BeatEngine::kResultVentricular &&
         f.plateau && f.previous != BeatEngine::kResultVentricular;
}

// A doubted beat inside one regular interval was never there, unless a clean lead shows it with the
// learned shape, or both leads show it beat-sized beyond a short coupling: in fast atrial fibrillation
// two irregular intervals often add up to one, while a spike or P wave is small on a lead.
bool DoubtfulBetweenRegularBeats(const RhythmFacts& f) {
  const int32_t mean = (f.r1 + f.r2) / 2;
  return (FillsInterval(f.r1, f, kLooseMatchDivisor) || FillsInterval(f.r2, f, kLooseMatchDivisor) ||
          FillsInterval(mean, f, kLooseMatchDivisor)) &&
         f.doubtful && !f.followed_cleanly && (!f.beat_sized || ShortCoupling(f));
}

// A small beat inside one regular interval goes when it is an artefact or matches the reference
// poorly on a lead where beats are not small.
bool SmallBetweenRegularBeats(const RhythmFacts& f) {
  if (!(FillsInterval(f.r1, f, kLooseMatchDivisor) || FillsInterval(f.r2, f, kLooseMatchDivisor)) ||
      !f.small_beat)
    return false;
  if (f.result == BeatEngine::kResultArtefact) return true;
  return (f.result == BeatEngine::kResultNormal || f.result == BeatEngine::kResultVentricular) &&
         f.poorly_matched;
}

// A diminutive artefact coupled at more than half the interval after it is noise.
bool DiminutiveArtefact(const RhythmFacts& f) {
  return f.diminutive && 2 * f.a > f.p && f.result == BeatEngine::kResultArtefact;
}

// An artefact inside one regular interval interrupts nothing, unless a clean lead shows it (a beat
// noise spoiled on the other lead) or the beat before was taken back: in a burst of noise every
// detection after the first would go, true beats with them, leaving a false pause.
bool ArtefactBetweenRegularBeats(const RhythmFacts& f) {
  return FillsInterval(f.r1, f, kTightMatchDivisor) && f.result == BeatEngine::kResultArtefact &&
         !f.shown_cleanly && f.previous != BeatEngine::kTakenBack;
}

// An artefact shortly after a normal beat, where the rhythm does not explain it, is that beat's tail.
bool ArtefactCloseAfterNormal(const RhythmFacts& f) {
  return !FillsInterval(f.r1, f, kTightMatchDivisor) && f.result == BeatEngine::kResultArtefact &&
         f.previous == BeatEngine::kResultNormal && ShortCoupling(f);
}

// An ectopic call or artefact seen on one lead only is a spike or a wave on that lead, not a beat.
bool EctopicOnOneLeadOnly(const RhythmFacts& f) {
  return f.one_lead_only && f.result != BeatEngine::kResultNormal;
}

// A P-like complex followed within a P-R interval by a steeper QRS was that beat's P wave, late in the
// cycle. A complex with the learned shape on a clean lead, a V call after another (a run's beat) or one
// near the learned size on both leads (a run's first beat) is a QRS.
bool PWaveOfTheNextBeat(const RhythmFacts& f) {
  const bool in_run =
      f.result == BeatEngine::kResultVentricular && f.previous == BeatEngine::kResultVentricular;
  // The interval before the beat at least half as long again as the one after it.
  constexpr int32_t kEarlyNextPercent = 150;
  return f.p_wave_before_qrs && 100 * int64_t{f.a} >= kEarlyNextPercent * int64_t{f.p} &&
         !f.followed_cleanly && !in_run && !f.qrs_sized;
}

// A normal call inside one regular interval, nearly flat on one lead and small on the other against
// the learned beat, is a P wave, a T wave or noise: a beat that leaves the rhythm undisturbed
// (interpolated) is ectopic and shows on both leads.
bool FlatBeatBetweenRegularBeats(const RhythmFacts& f) {
  return (FillsInterval(f.r1, f, kLooseMatchDivisor) || FillsInterval(f.r2, f, kLooseMatchDivisor)) &&
         f.result == BeatEngine::kResultNormal && f.flat_and_small && f.previous != BeatEngine::kTakenBack;
}

// A ventricular or artefact call that is a baseline step on one lead beside a small complex on the
// other, inside one regular interval, is an electrode fault: a beat shows on both leads. Normal calls
// stay: taking them from the normal classes moved the votes and made conducted beats ventricular.
bool StepBetweenRegularBeats(const RhythmFacts& f) {
  const int32_t mean = (f.r1 + f.r2) / 2;
  auto fills = [&](int32_t reference) { return FillsIntervalFromKept(reference, f, kLooseMatchDivisor); };
  return f.step_beside_small && f.result != BeatEngine::kResultNormal &&
         (fills(f.r1) || fills(f.r2) || fills(mean));
}

// Tried in this order; the first that holds takes the beat back and ends the rules.
struct TakeBackRule {
  RuleStep step;
  bool (*applies)(const RhythmFacts&);
};
constexpr TakeBackRule kTakeBackRules[] = {
    {RuleStep::kPlateau, PlateauBetweenRegularBeats},
    {RuleStep::kDoubtful, DoubtfulBetweenRegularBeats},
    {RuleStep::kSmallBetween, SmallBetweenRegularBeats},
    {RuleStep::kDiminutive, DiminutiveArtefact},
    {RuleStep::kArtefactBetween, ArtefactBetweenRegularBeats},
    {RuleStep::kArtefactAfterNormal, ArtefactCloseAfterNormal},
    {RuleStep::kOneLeadOnly, EctopicOnOneLeadOnly},
    {RuleStep::kPWave, PWaveOfTheNextBeat},
    {RuleStep::kFlatBetween, FlatBeatBetweenRegularBeats},
    {RuleStep::kStepBetween, StepBetweenRegularBeats},
};

// A normal beat shortly after an artefact, or very shortly after a ventricular beat at a slow
// rate, shows that the beat before was a second detection of one complex.
bool BeatBeforeWasDoubleDetection(const RhythmFacts& f) {
  if (f.result != BeatEngine::kResultNormal || !f.written) return false;
  if (f.previous == BeatEngine::kResultArtefact && ShortCoupling(f)) return true;
  return f.previous == BeatEngine::kResultVentricular && f.a > 0 && f.a <= kVeryShortCouplingMs &&
         f.r1 > kSlowReferenceMs;
}

// A beat at least a fifth early after two steady intervals, whose two intervals add up to twice
// the one before (within a tenth): a premature ventricular beat and its full compensatory pause.
// Noise keeps no such timing.
bool CompensatoryPauseAfter(const RhythmFacts& f) {
  constexpr int64_t kSteadyPercent = 10;     // the two intervals before, apart by at most
  constexpr int64_t kFullPausePercent = 10;  // the pair's sum off twice the interval by at most
  if (f.a <= 0 || f.p <= 0 || f.r1 <= 0 || f.r2 <= 0) return false;
  const bool steady = 100 * int64_t{Abs32(f.r1 - f.r2)} <= kSteadyPercent * f.r1;
  const bool premature = 100 * int64_t{f.a} <= kPrematurePercent * int64_t{f.r1};
  return steady && premature && 100 * int64_t{Abs32(f.a + f.p - 2 * f.r1)} <= kFullPausePercent * 2 * f.r1;
}

// A ventricular beat or artefact with a quiet signal after its complex and no spike is no beat,
// unless a ventricular call came early and was followed by its compensatory pause.
bool EctopicWithQuietAfter(const RhythmFacts& f) {
  const bool timed_as_ectopic = f.result == BeatEngine::kResultVentricular && CompensatoryPauseAfter(f);
  return f.quiet_after && f.previous != BeatEngine::kTakenBack && !f.spike && !timed_as_ectopic &&
         (f.result == BeatEngine::kResultVentricular || f.result == BeatEngine::kResultArtefact) && f.written;
}

// Runs on scope exit; the running flag must drop even when the source throws.
template <typename F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(f) {}
  ~OnExit() { f_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F f_;
};

}  // namespace

BeatEngine::BeatEngine() {
  for (auto& block : blocks_) block.assign(kSamplesPerMinute, 0);
  ResetState();
}

BeatEngine::~BeatEngine() = default;

void BeatEngine::ResetState() {
  finished_ = false;
  stop_.store(false);
  minutes_reported_.store(0);
  analysed_channels_ = 2;

  minute_ = 0;
  sample_ = 0;
  whole_minutes_ = 0;
  for (auto& block : blocks_) std::fill(block.begin(), block.end(), int16_t{0});
  loaded_minute_ = -1;
  gain_ = 0;
  noise_step_ = {};
  reread_ = false;
  reread_minute_ = 0;
  end_padding_ = 0;

  beats_.Clear();
  templates_.Clear();
  last_appended_ = 0;
  current_position_ = 0;
  beat_history_.clear();
  flag_history_.clear();
  refusals_ = 0;

  rings_ = SampleRings{};
  detector_ = QrsDetector{};
  sample_counter_ = 0;
  since_last_detection_ = 0;
  since_processed_ = 0;
  pending_ = false;
  fiducial_ = 0;
  wait_ = 0;
  detector_started_ = false;
  last_processed_ms_ = 0;
  processed_lag_ = 0;
  post_ms_ = 0;
  pre_ms_ = 0;
  r1_ms_ = 0;
  r2_ms_ = 0;
  undo_guard_ = 0;
  class_history_ = {kResultNormal, kResultNormal, 0};
  amplitude_history_ = {};
  skip_next_output_ = true;
  beat_written_ = false;
  taken_back_ = false;
  beats_processed_ = 0;
  normal_processed_ = 0;
  rewind_requested_ = false;
  rewind_samples_ = 0;
  reanalysis_ = false;
  samples_since_adaptation_ = 0;
  learning_passes_ = 0;
  search_point_ = SearchPoint{};
  search_limit_ = 0;
  lead_reset_gap_ = kLeadResetGap;
  normal_intervals_ms_ = {};
  slow_normal_interval_ms_ = 0;
  slow_normal_deviation_ms_ = 0;

  current_ = BeatWindows{};
  stored_ = BeatWindows{};
  cur_ = {};
  b_ = {};
  b2_ = {};
  shift_ = {};
  prev_extreme_offset_ = {};
  prev_shift_ = {};
  b_offset_ = {};

  jump_prev_ = {};
  jump_next_ = {};
  step_mark_ = {};
  noise_mark1_ = {};
  noise_mark2_ = {};
  level_shift_ = {};
  noise_level_ = {};
  slow_baseline_ = {};
  small_history_ = {};
  latch_ = {};
  normal_run_ = 0;

  learn_ = LearningState{};
  polarity_ = {};
  reference_ = {};
  reference_extreme_ = {};
  reference_offset_ = {};
  mean_amplitude_ = {};
  first_beat_ = true;
  learned_reference_ = {};
  learned_extreme_ = {};
  learned_mean_amplitude_ = {};
  reference_drifted_ = false;
  adaptations_ = 0;
  discarded_shape_ = FollowedShape{};
  end_reached_ = false;
  best_pass_ = BestPass{};
  failed_passes_ = FailedPasses{};
  shape_learning_ = ShapeLearning::kLearned;
  // The beat before the first classified one counts as matching the reference.
  b_[0].correlation = b_[1].correlation = kPerfectCorrelation;
  cur_[0].correlation = cur_[1].correlation = kPerfectCorrelation;

  marks_ = ClassifierMarks{};
  last_result_ = kResultNormal;
  h_prev_ = true;
  h_b_ = true;
  h_next_ = true;
  not_taken_back_ = true;
  q_ = 1.0;
  prev_q_ = 1.0;
  interval_before_a_ = 0;
  since_kept_ms_ = 0;
  k_corr_ = {};
  k2_corr_ = {};
  normal_amp_ = {};
  normal_amp_prev_ = {};
  have_normal_ = false;
  tall_in_noise_ = false;
  written_normal_ = false;
  ventricular_run_ = 0;
  channel_noisy_ = {};
  assignment_ = Assignment{0, 0, false};
  quality_flag_ = false;
  group_ = 0;
  f_ = Features{};
  written_correlation_ = {};
  written_small_amplitude_ = {};
  ClearTriggerRuns();

  normal_group_.clear();
  other_group_.clear();
  match_parameter_ = kBigBeatMatchParameter;
  opens_classes_ = true;
}

void BeatEngine::BeatEngineInit(BeatSampleSource* source, BeatEngineOutput* output) {
  ResetState();
  source_ = source;
  output_ = output;
  running_.store(true);
}

bool BeatEngine::BeatEngineRun() {
  {
    OnExit drop_running([this] { running_.store(false); });
    if (source_ != nullptr) {
      source_->Reopen();
      analysed_channels_ = source_->GetAnalysedChannelCount() == 1 ? 1 : 2;
    }
    RunLoop();
  }
  if (StopRequested()) return false;
  ConsolidateTemplates();
  beats_.DropShapeFits();
  if (StopRequested()) return false;
  if (output_ != nullptr) {
    output_->SetBeats(beats_.Beats());
    static constexpr int kFamilies[] = {EngineTemplates::kNormal, EngineTemplates::kVentricular,
                                        EngineTemplates::kArtefact};
    static constexpr TemplateFamily kDocumentFamilies[] = {
        TemplateFamily::kNormal, TemplateFamily::kVentricular, TemplateFamily::kArtefact};
    for (size_t f = 0; f < std::size(kFamilies); ++f)
      for (int cls = 0; cls < EngineTemplates::kClasses; ++cls)
        output_->SetTemplateList(kDocumentFamilies[f], cls, templates_.List(kFamilies[f], cls));
    output_->SetSpecialNormalClass(templates_.special_normal_class());
  }
  return true;
}

namespace {

// The value at num/den of the way up a list of values, which it reorders.
int32_t Quantile(std::vector<int32_t>& values, size_t num, size_t den) {
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() * num / den);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// The peak-to-peak span of each whole window of a block, of three samples summed: a spike of one
// sample does not set the span.
constexpr int32_t kSummedSamples = 3;
// A lead's typical sample step is the upper quartile of its steps: most samples move less.
constexpr int32_t kTypicalStepQuarters = 3;
constexpr int32_t kQuarters = 4;

void AddSpans(const std::vector<int16_t>& block, std::vector<int32_t>& spans) {
  for (size_t start = 0; start + kGainWindow <= block.size(); start += kGainWindow) {
    int32_t low = std::numeric_limits<int32_t>::max();
    int32_t high = std::numeric_limits<int32_t>::min();
    for (size_t i = start + 2; i < start + kGainWindow; ++i) {
      const int32_t sum = block[i] + block[i - 1] + block[i - 2];
      low = std::min(low, sum);
      high = std::max(high, sum);
    }
    spans.push_back((high - low) / kSummedSamples);
  }
}

void AddSteps(const std::vector<int16_t>& block, std::vector<int32_t>& steps) {
  for (size_t i = 1; i < block.size(); ++i) steps.push_back(std::abs(int32_t{block[i]} - block[i - 1]));
}

}  // namespace

void BeatEngine::MeasureRecord() {
  const int32_t minutes = std::min(whole_minutes_, kGainMinutes);
  std::vector<int16_t> block(kSamplesPerMinute);
  std::vector<int32_t> spans;
  std::vector<int32_t> steps;
  int32_t amplitude = 0;
  std::array<int32_t, 2> step{};
  for (int lead = 0; lead < kChannels; ++lead) {
    spans.clear();
    steps.clear();
    for (int32_t minute = 0; minute < minutes; ++minute) {
      source_->GetAnalysisMinute(std::span<int16_t, kSamplesPerMinute>(block.data(), kSamplesPerMinute), lead,
                                 minute, false);
      AddSpans(block, spans);
      AddSteps(block, steps);
    }
    if (spans.empty()) break;
    amplitude = std::max(amplitude, Quantile(spans, 1, 2));
    step[static_cast<size_t>(lead)] = Quantile(steps, kTypicalStepQuarters, kQuarters);
  }
  gain_ = kGainOne;
  // A flat recording has no complex to scale by.
  if (amplitude != 0 && (amplitude < kTunedLowAmplitude || amplitude > kTunedHighAmplitude))
    gain_ = std::clamp(kNominalAmplitude * kGainOne / amplitude, kMinGain, kMaxGain);
  const int32_t noisiest = std::max(step[0], step[1]);
  if (gain_ > kGainOne && noisiest > 0)
    gain_ = std::min(gain_, std::max(kGainOne, kLargestEnlargedStep * kGainOne / noisiest));
  for (size_t lead = 0; lead < step.size(); ++lead) noise_step_[lead] = step[lead] * gain_ / kGainOne;
}

void BeatEngine::LoadMinute(int32_t minute, bool report_markers) {
  if (gain_ == 0 && source_ != nullptr && whole_minutes_ > 0) MeasureRecord();
  for (int lead = 0; lead < kChannels; ++lead) {
    std::span<int16_t, kSamplesPerMinute> block(blocks_[static_cast<size_t>(lead)].data(), kSamplesPerMinute);
    if (source_ != nullptr && minute >= 0 && minute < whole_minutes_) {
      source_->GetAnalysisMinute(block, lead, minute, report_markers);
      if (gain_ != kGainOne) {
        for (int16_t& sample : block) {
          const int32_t scaled = (sample * gain_ + kGainOne / 2) >> kGainShift;
          sample = static_cast<int16_t>(std::clamp<int32_t>(scaled, std::numeric_limits<int16_t>::min(),
                                                            std::numeric_limits<int16_t>::max()));
        }
      }
    } else {
      std::fill(block.begin(), block.end(), int16_t{0});
    }
  }
  loaded_minute_ = minute;
}

int16_t BeatEngine::BeatEngineNextSample(int16_t channel) {
  if (channel == 0 && sample_ == 0) {
    whole_minutes_ = source_ != nullptr ? std::max<int32_t>(0, source_->GetWholeMinutes()) : 0;
    if (minute_ >= whole_minutes_) {
      finished_ = true;
      return -1;
    }
    if (reread_ && reread_minute_ < minute_) reread_ = false;
    LoadMinute(minute_, !reread_);
    if (minutes_reported_.load() < whole_minutes_) minutes_reported_.fetch_add(1);
    return blocks_[0][0];
  }
  if (channel == 2) {
    if (++sample_ == kSamplesPerMinute) {
      sample_ = 0;
      ++minute_;
    }
    return 0;
  }
  if (channel < 0 || channel > 1) return 0;
  return blocks_[static_cast<size_t>(channel)][static_cast<size_t>(sample_)];
}

int16_t BeatEngine::BeatEngineStepBack(int32_t n) {
  if (n < 0) n = 0;
  // From past the recording's end the padding is left first; the points the run goes back to lie
  // in the recording.
  if (end_padding_ > 0) {
    n = std::max(0, n - end_padding_);
    end_padding_ = 0;
  }
  if (n > 0) finished_ = false;
  if (n < sample_) {
    sample_ -= n;
  } else {
    reread_minute_ = minute_;
    reread_ = true;
    int64_t position = int64_t{minute_} * kSamplesPerMinute + sample_ - n;
    const bool before_start = position < 0;
    if (before_start) position = 0;
    minute_ = static_cast<int32_t>(position / kSamplesPerMinute);
    sample_ = static_cast<int32_t>(position % kSamplesPerMinute);
    LoadMinute(minute_, false);
    if (before_start) return -1;
  }
  return blocks_[0][static_cast<size_t>(sample_)];
}

void BeatEngine::RunLoop() {
  while (!StopRequested()) {
    int16_t x0;
    int16_t x1;
    if (!ReadSamplePair(x0, x1) && !ReadEndPadding(x0, x1)) {
      if (FinishRelearningAtTheEnd() || FinishLearningAtTheEnd()) continue;
      break;
    }
    const int slot = kLiveFirst + rings_.writer;
    rings_.raw[0][slot] = x0;
    rings_.raw[1][slot] = x1;
    rings_.writer = rings_.writer == kLiveCount - 1 ? 0 : rings_.writer + 1;

    CountSample();
    int32_t detection = DetectBeat();
    if (detector_.search_candidate != 0) {
      KeepSearchPoint();
    } else if (since_last_detection_ == search_limit_ && search_point_.valid && detector_.search_value > 0 &&
               end_padding_ == 0) {
      // Padding is no evidence of a missed beat: the beat that did not come was not recorded.
      detection = SearchBack();
    }
    SaturatingIncrement(since_processed_);
    if (BeatDue(detection)) ProcessBeat();
  }
  if (!StopRequested()) ClassifyLastBeat();
}

// Reads one sample of padding past the recording's end: the last sample of each lead again, for as
// long as a beat whose QRS ends the recording takes to be detected and processed. False after
// that, and for a recording of which nothing was read.
bool BeatEngine::ReadEndPadding(int16_t& x0, int16_t& x1) {
  if (end_padding_ >= kEndPadding || ReadPosition() == 0) return false;
  const int newest = LiveSlot(kLiveFirst + rings_.writer - 1);
  x0 = rings_.raw[0][newest];
  x1 = rings_.raw[1][newest];
  ++end_padding_;
  return true;
}

// The beat processed with this lag lies too close to the recording's end to be measured.
bool BeatEngine::CutByTheEnd(int32_t lag) const {
  return end_padding_ > 0 && lag - end_padding_ < kEndMargin;
}

// At the recording's end the last beat processed waits for a beat that will not come. It is
// classified as the rules take a beat without intervals: with no interval after it (kNoIntervals),
// and standing in for its own next beat, so that nothing it is compared with marks a change.
void BeatEngine::ClassifyLastBeat() {
  // Nothing waits before learning is complete, nor right after a rewind to the start.
  if (!learn_.complete || skip_next_output_) return;
  interval_before_a_ = pre_ms_;
  pre_ms_ = post_ms_;
  post_ms_ = 0;
  cur_ = b_;
  for (int c = 0; c < kChannels; ++c) MarkBaselineChanges(c, {interval_before_a_, pre_ms_, post_ms_});
  // A normal class takes the prematurity of the beat that joined it last, and the consolidation
  // matches classes by it: this beat has none to give.
  std::vector<double> prematurity(normal_group_.size());
  for (size_t i = 0; i < prematurity.size(); ++i) prematurity[i] = normal_group_[i].prematurity;
  const bool clean_before = h_prev_;
  const int16_t result = BeatEngineClassifyBeat();
  for (size_t i = 0; i < prematurity.size(); ++i) normal_group_[i].prematurity = prematurity[i];
  ++beats_processed_;
  if (result == kResultNormal) ++normal_processed_;
  OutputBeat(result, processed_lag_);
  if (observer_)
    observer_(Decision{beat_written_ ? last_appended_ : -1, result, group_, clean_before, h_b_, f_});
  ApplyRhythmRules(result);
}

// Keeps the state after the sample of a new search-back candidate; only once learning is complete
// and no beat is waiting, so that going back repeats no beat and no learning step.
void BeatEngine::KeepSearchPoint() {
  detector_.search_candidate = 0;
  SearchPoint& p = search_point_;
  p.valid = learn_.complete && !pending_;
  if (!p.valid) return;
  p.rings = rings_;
  p.detector = detector_;
  p.position = ReadPosition();
  p.minutes_reported = minutes_reported_.load();
  p.sample_counter = sample_counter_;
  p.since_last_detection = since_last_detection_;
  p.since_processed = since_processed_;
  p.samples_since_adaptation = samples_since_adaptation_;
}

// Goes back to the search point and detects the candidate there; returns its live slot. The
// samples after it are read again: the beat after it is found as it was the first time.
int32_t BeatEngine::SearchBack() {
  SearchPoint& p = search_point_;
  p.valid = false;
  BeatEngineStepBack(ReadPosition() - p.position);
  minutes_reported_.store(p.minutes_reported);
  rings_ = p.rings;
  detector_ = p.detector;
  sample_counter_ = p.sample_counter;
  since_last_detection_ = p.since_last_detection;
  since_processed_ = p.since_processed;
  samples_since_adaptation_ = p.samples_since_adaptation;
  return detector_.DetectSearchCandidate();
}

// Reads the sample at the rewind point of both leads after a rewind, with the samples before it
// back in the rings. Kept out of line: it runs once a learning.
void BeatEngine::ReadFromRewindPoint(int16_t& x0, int16_t& x1) {
  rewind_requested_ = false;
  beats_processed_ = 0;
  normal_processed_ = 0;
  search_point_.valid = false;
  detector_.search_value = 0;
  processed_p_like_ = false;  // the beat processed last lies ahead of the rewind point
  // Back at the recording's start no beat was measured before the first one: the first
  // output would write the classification of none. Its stored correlations are already the
  // first beat's.
  const bool to_start = ReadPosition() == rewind_samples_;
  skip_next_output_ = to_start;
  if (to_start) first_beat_ = false;
  // The rings were cleared; the samples just before the rewind point are read back into
  // them so that the first derivatives after it are the signal's and not a step from zero
  // (which a baseline offset would turn into a false beat). Before the recording's start its
  // first sample fills the rings.
  const int32_t history =
      std::clamp(ReadPosition() - rewind_samples_, int32_t{0}, int32_t{kDerivativeHistory});
  const int32_t before_start = to_start ? kLiveCount - 1 : 0;
  x0 = BeatEngineStepBack(rewind_samples_ + history);
  x1 = BeatEngineNextSample(1);
  for (int32_t k = -before_start; k < history; ++k) {
    const int slot = LiveSlot(kLiveFirst + rings_.writer - history + k);
    rings_.raw[0][slot] = x0;
    rings_.raw[1][slot] = x1;
    MirrorSlot(rings_.raw[0], slot);
    MirrorSlot(rings_.raw[1], slot);
    if (k < 0) continue;
    AdvanceUnlessFinished();
    x0 = BeatEngineNextSample(0);
    x1 = BeatEngineNextSample(1);
  }
  AdvanceUnlessFinished();
  since_processed_ = 0;
}

// A rewind into the end padding reads its history up to the recording's end and no further: the
// next read must find the end again, not the last minute's samples a second time.
void BeatEngine::AdvanceUnlessFinished() {
  if (!finished_) BeatEngineNextSample(2);
}

// Reads the next sample of both leads, after a requested rewind from the rewind point. False when
// the recording has ended.
inline bool BeatEngine::ReadSamplePair(int16_t& x0, int16_t& x1) {
  if (rewind_requested_) {
    ReadFromRewindPoint(x0, x1);
  } else if (sample_ != 0) {
    // Inside the loaded minute: what reading leads 0, 1 and 2 does, without the calls.
    x0 = blocks_[0][static_cast<size_t>(sample_)];
    x1 = blocks_[1][static_cast<size_t>(sample_)];
    if (++sample_ == kSamplesPerMinute) {
      sample_ = 0;
      ++minute_;
    }
  } else {
    x0 = BeatEngineNextSample(0);
    if (finished_) return false;  // nothing more to read; the last beat waits for an interval forever
    x1 = BeatEngineNextSample(1);
    BeatEngineNextSample(2);
  }
  return true;
}

inline void BeatEngine::CountSample() {
  SaturatingIncrement(since_last_detection_);
  if (since_last_detection_ > lead_reset_gap_) detector_.levels.lead_mode = kLeadModeSum;
  SaturatingIncrement(sample_counter_);
  SaturatingIncrement(samples_since_adaptation_);
}

// The detector's result at this sample: the live slot of a detection, or -1.
inline int32_t BeatEngine::DetectBeat() {
  QrsDetector& det = detector_;
  int32_t detection = det.BeatEngineDetectQRS(rings_);
  if (det.retrigger) {
    // The peak tracker found the complex later than the detection: detect it again from there.
    det.retrigger = 0;
    det.levels.beat_peak = {};
    det.levels.since_detection = 0;
    det.after_unlike_beat = 0;
    det.found = 0;
    detection = LiveSlot(det.index - kFiducialLag);
    det.tracking_best = 0;
  }
  return detection;
}

// Notes a detection as the pending beat; true when the pending beat has waited until its complex
// is in the ring and is to be processed now.
inline bool BeatEngine::BeatDue(int32_t detection) {
  QrsDetector& det = detector_;
  if (detection != -1) {
    if (det.levels.windows_seen >= QrsDetector::kWarmupWindows) detector_started_ = true;
    fiducial_ = detection + kFiducialLag;
    pending_after_p_wave_ = det.after_p_wave != 0;
    pending_ = true;
    wait_ = 0;
    since_last_detection_ = 0;
  } else if (!pending_) {
    if (det.p_wave_watch != 0) det.WatchAfterProcessing();
    return false;
  }
  if (!detector_started_) return false;
  if (wait_ < kProcessDelay) {
    ++wait_;
    if (det.tracking) det.BeatEngineTrackPeak();
    return false;
  }
  return true;
}

// Whether B says nothing about the learned shape: noisy, marked, or small on a lead.
bool BeatEngine::PoorBeat() const {
  for (int c = 0; c < kChannels; ++c) {
    const size_t k = static_cast<size_t>(c);
    const ChannelValues& v = b_[k];
    // Small is judged against the patient's own beat: a lead whose normal beats are all small
    // would otherwise flag every beat and keep relearning from ever seeing a mismatch.
    const bool small = v.amplitude <= kLowAmplitude && 2 * v.amplitude < mean_amplitude_[k];
    if (v.noise_score > kMaxCleanNoiseScore || small || noise_mark1_[k] || noise_mark2_[k]) return true;
  }
  return false;
}

void BeatEngine::ProcessBeat() {
  pending_ = false;
  wait_ = 0;
  // Samples from the beat's fiducial slot to the read position: how far back a beat is written.
  int32_t lag = detector_.index - fiducial_ + kFiducialLag;
  if (lag <= 0) lag += kLiveCount;
  if (CutByTheEnd(lag)) return;
  taken_back_ = false;

  current_.fiducial = fiducial_;
  // The beat written now is the one processed before; its QRS may be the beat processed now.
  written_p_like_ = processed_p_like_;
  processed_p_like_ = detector_.p_wave_watch != 0;
  current_after_p_wave_ = pending_after_p_wave_;
  for (int c = 0; c < kChannels; ++c) {
    current_.extreme[static_cast<size_t>(c)] = FindFiducialExtremeDeriv(fiducial_, c);
    const Match m = learn_.complete ? MatchReferenceShape(c) : MatchFirstLearningBeat(c);
    cur_[static_cast<size_t>(c)].correlation = m.correlation;
    current_.offset[static_cast<size_t>(c)] = m.offset;
  }

  // The re-analysis after a rewind ends where learning ended; a beat found one sample off (or
  // missed) must not keep it running for the rest of the recording.
  if (reanalysis_ && current_position_ >= learn_.last_accepted_position - 1) reanalysis_ = false;

  interval_before_a_ = pre_ms_;
  pre_ms_ = post_ms_;
  const int32_t now_ms = ReadPosition() * kMsPerSample;
  // After the rewind to the start of learning the last beat processed lies ahead: no interval.
  post_ms_ = now_ms >= last_processed_ms_ ? now_ms - last_processed_ms_ : 0;
  last_processed_ms_ = now_ms;

  MeasureBeat();
  detector_.after_unlike_beat = NewestBeatUnlikeTheLearnedShape() ? 1 : 0;
  detector_.steady_rhythm = learn_.complete && SteadyIntervals() ? 1 : 0;
  SelectDetectionLead();
  if (!learn_.complete) {
    LearnStep();
    since_processed_ = 0;
    return;
  }

  quality_flag_ = PoorBeat();
  const bool clean_before = h_prev_;
  const int16_t result = BeatEngineClassifyBeat();
  ++beats_processed_;
  if (result == kResultNormal) ++normal_processed_;
  OutputBeat(result, lag);
  processed_lag_ = lag;
  if (observer_)
    observer_(Decision{beat_written_ ? last_appended_ : -1, result, group_, clean_before, h_b_, f_});
  const int16_t kept = ApplyRhythmRules(result);
  UpdateRegularRhythm(kept);
  UpdateClassHistory(kept);
  if (!reanalysis_ && !end_reached_) {
    SuperviseRelearning(quality_flag_);
    if (!learn_.complete) SnapshotForRelearning();
  }
  since_processed_ = 0;
}

// Writes B lag + since_processed_ samples back: B was processed since_processed_ samples ago, lag
// samples after its fiducial slot (the lag of the beat processed now, nearly always B's own too;
// at the recording's end B's own).
void BeatEngine::OutputBeat(int16_t result, int32_t lag) {
  int32_t delay = 0;
  if (!skip_next_output_) {
    delay = lag + since_processed_;
    // A normal beat is written at its R wave when that comes late, on the lead matching better.
    if (result == kResultNormal) {
      if (prev_extreme_offset_[0] >= reference_offset_[0] + kLateExtreme &&
          cur_[0].correlation >= cur_[1].correlation) {
        delay -= std::max(0, prev_extreme_offset_[0] + prev_shift_[0]);
      } else if (prev_extreme_offset_[1] >= reference_offset_[1] + kLateExtreme &&
                 cur_[0].correlation < cur_[1].correlation) {
        delay -= std::max(0, prev_extreme_offset_[1] + prev_shift_[1]);
      }
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    prev_extreme_offset_[static_cast<size_t>(c)] = current_.extreme[static_cast<size_t>(c)] - fiducial_;
    prev_shift_[static_cast<size_t>(c)] = shift_[static_cast<size_t>(c)];
  }
  if (skip_next_output_) {
    skip_next_output_ = false;
    beat_written_ = false;
    return;
  }
  if (delay <= 0) delay += kLiveCount;

  const int32_t flag = channel_noisy_[0] ? kNoiseFlagFirst : channel_noisy_[1] ? kNoiseFlagSecond : 0;
  const TemplateEntry entry =
      EntryOfAssignment(assignment_, beats_processed_ > 1, channel_noisy_[0] || channel_noisy_[1], flag);
  // A tall beat in noise is written ventricular; the engine goes on as after the artefact call.
  const bool tall_in_noise = tall_in_noise_ && result == kResultArtefact;
  // A V call that shows nothing of a ventricular beat outside a run is written normal; the engine
  // goes on as after the V call.
  const bool written_normal = written_normal_ && result == kResultVentricular;
  const int16_t written = tall_in_noise ? kResultVentricular : written_normal ? kResultNormal : result;
  const bool noise = written == kResultArtefact && !ShownByACleanLead(f_);
  if (shape_learning_ == ShapeLearning::kNone) {
    // Without a shape worth the name a class would be a guess: the beat stands, unclassified.
    beat_written_ = BeatEngineAddBeat(delay, kKindUndefined, 0, -1, 0);
    return;
  }
  beat_written_ =
      BeatEngineAddBeat(delay, KindOfResult(written), entry.family, entry.template_class, entry.flag, noise);
  if (beat_written_) {
    EngineBeatList::ShapeFitOfBeat fit = ShapeFitOf(f_);
    fit.tall_in_noise = tall_in_noise;
    fit.called = ClassOfKind(KindOfResult(written));
    beats_.SetShapeFit(beats_.GetSize() - 1, fit);
  }
}

// The beat just measured, after learning, is unlike the learned shape (r under 0.71) on every lead
// whose learned beat is of telling size, with both leads quiet (noise on either may be what made it
// unlike): a ventricular beat, after which the detector takes a steep complex in its early window as
// the next beat of a run.
bool BeatEngine::NewestBeatUnlikeTheLearnedShape() const {
  constexpr int32_t kUnlike = RSquared(71);
  if (!learn_.complete) return false;
  bool telling = false;
  for (size_t c = 0; c < kChannels; ++c) {
    if (cur_[c].noise_score > kMaxCleanNoiseScore) return false;
    if (mean_amplitude_[c] <= kLowAmplitude) continue;
    if (cur_[c].correlation >= kUnlike) return false;
    telling = true;
  }
  return telling;
}

bool BeatEngine::BeatEngineAddBeat(int32_t delay, int32_t kind, int32_t family, int32_t template_class,
                                   int32_t flag, bool noise) {
  current_position_ = ReadPosition();
  const int32_t position = current_position_ - delay;
  // Nothing is written past the recording's end, where the padding lies.
  if (position <= last_appended_ || (end_padding_ > 0 && delay <= end_padding_)) {
    ++refusals_;
    return false;
  }
  last_appended_ = position;
  if (ClassOfKind(kind) == 0) return false;
  AppendBeat(position, kind, family, template_class, flag, noise);
  if (source_ != nullptr) source_->BeatWritten(position);
  return true;
}

// Appends the beat, files it in its class where the family names one, and keeps its history entry.
void BeatEngine::AppendBeat(int32_t position, int32_t kind, int32_t family, int32_t template_class,
                            int32_t flag, bool noise) {
  beats_.Append({position, ClassOfKind(kind)}, noise);
  HistoryEntry entry;
  if (family >= EngineTemplates::kNormal && family <= EngineTemplates::kArtefact) {
    if (EngineTemplates::IsValid(family, template_class)) {
      std::vector<int32_t>& list = templates_.List(family, template_class);
      list.push_back(beats_.GetSize() - 1);
      CountBeat(templates_.Stats(family, template_class), kind, flag);
      entry = {family, template_class, static_cast<int32_t>(list.size()) - 1};
    } else {
      ++refusals_;
    }
  }
  beat_history_.push_back(entry);
  flag_history_.push_back(flag);
  if (beat_history_.size() > kHistory) beat_history_.pop_front();
  if (flag_history_.size() > kHistory) flag_history_.pop_front();
}

bool BeatEngine::BeatEngineUndoBeat(int16_t n) {
  const int32_t last = beats_.GetSize() - 1;
  // Only the last beat or the one before it, and only one that exists.
  if ((n != 0 && n != -1) || last + n < 0) {
    ++refusals_;
    return false;
  }
  const int32_t target = last + n;
  ForgetHistoryEntry(static_cast<size_t>(-n), target);
  // Taking back the beat before the last moves the last one down a place.
  if (n == -1) templates_.LowerEntriesAbove(last - 1);
  beats_.RemoveAt(target);
  return true;
}

// Removes the history entry back places before the newest, and the template entry it recorded
// for the beat at index target.
void BeatEngine::ForgetHistoryEntry(size_t back, int32_t target) {
  if (beat_history_.size() <= back) return;
  const size_t at = beat_history_.size() - 1 - back;
  const HistoryEntry h = beat_history_[at];
  const int32_t flag = at < flag_history_.size() ? flag_history_[at] : 0;
  if (h.family != 0 && EngineTemplates::IsValid(h.family, h.template_class)) {
    templates_.RemoveEntry(h.family, h.template_class, h.index, target);
    UncountBeat(templates_.Stats(h.family, h.template_class), beats_.GetAt(target).beat_class, flag);
  }
  beat_history_.erase(beat_history_.begin() + static_cast<std::ptrdiff_t>(at));
  if (at < flag_history_.size()) flag_history_.erase(flag_history_.begin() + static_cast<std::ptrdiff_t>(at));
}

// A beat that was refused by the output cannot be taken back without taking an older one.
void BeatEngine::TakeBackWrittenBeat() {
  if (beat_written_) BeatEngineUndoBeat(0);
  taken_back_ = true;
}

int16_t BeatEngine::ApplyRhythmRules(int16_t result) {
  RhythmFacts facts;
  facts.a = pre_ms_;
  facts.a_from_kept = IntervalFromLastKeptBeat();
  facts.p = post_ms_;
  facts.r1 = r1_ms_;
  facts.r2 = r2_ms_;
  facts.result = result;
  facts.previous = class_history_[2];
  facts.written = beat_written_;
  facts.plateau = marks_.plateau[0] || marks_.plateau[1];
  facts.doubtful = marks_.doubtful;
  facts.small_beat = marks_.small_beat;
  facts.diminutive = marks_.diminutive;
  facts.quiet_after = marks_.quiet_after;
  facts.spike = marks_.spike[0] || marks_.spike[1];
  // Only the rules for artefact and ventricular calls read these: a normal call, most beats, skips
  // them (the step's scan of both leads' windows above all).
  const bool not_normal = result != kResultNormal;
  facts.shown_cleanly = not_normal && ShownByACleanLead(f_);
  facts.followed_cleanly = FollowedOnACleanLead(f_);
  facts.beat_sized = BeatSizedOnBothLeads(f_);
  facts.one_lead_only = not_normal && OnOneLeadOnly(f_, result == kResultVentricular);
  facts.p_wave_before_qrs = written_p_like_ && current_after_p_wave_;
  facts.qrs_sized = QrsSizedOnBothLeads(f_);
  facts.flat_and_small = FlatOnOneLeadSmallOnTheOther(f_);
  facts.step_beside_small = not_normal && StepBesideASmallLead();
  for (size_t c = 0; c < kChannels; ++c)
    if (written_correlation_[c] < kPoorCorrelation && !written_small_amplitude_[c])
      facts.poorly_matched = true;

  const auto on = [this](RuleStep step) { return !StepOff(options_.steps_off, step); };
  const auto take_back = [&] {
    if (!on(RuleStep::kGapKept) || !TakeBackLeavesAGap()) {
      TakeBackWrittenBeat();
      return result;
    }
    if (result != kResultArtefact) KeepAsArtefact();
    return kResultArtefact;
  };
  for (const TakeBackRule& rule : kTakeBackRules)
    if (on(rule.step) && rule.applies(facts)) return take_back();
  if (on(RuleStep::kDoubleDetection) && BeatBeforeWasDoubleDetection(facts)) BeatEngineUndoBeat(-1);
  if (on(RuleStep::kQuietAfter) && EctopicWithQuietAfter(facts)) return take_back();
  return result;
}

bool BeatEngine::TakeBackLeavesAGap() const {
  const int32_t reference = std::max(r1_ms_, r2_ms_);
  if (pre_ms_ <= 0 || post_ms_ <= 0 || reference <= 0 || !BeatSizedOnAQuietLead(f_)) return false;
  const int32_t gap = since_kept_ms_ + pre_ms_ + post_ms_;
  return gap > kDefaultPauseLimitMs && gap > PercentOf(reference, kGapOfTheReferencePercent);
}

// A beat a take-back would have left a gap for stays, as an artefact outside every class.
void BeatEngine::KeepAsArtefact() {
  if (!beat_written_) return;
  const int32_t position = beats_.GetAt(beats_.GetSize() - 1).position;
  BeatEngineUndoBeat(0);
  constexpr int32_t kNoFamily = 0;
  AppendBeat(position, kKindArtefact, kNoFamily, 0, 0, true);
}

// On one lead B's window (64 ms before its fiducial to 168 ms after) ends 4/5 of its range or more
// away from where it began, an edge that stays, while the other lead, whose learned beat is of
// telling size, stands under half of it.
bool BeatEngine::StepBesideASmallLead() const {
  constexpr int32_t kStepSharePercent = 80;
  for (size_t k = 0; k < kChannels; ++k) {
    const size_t other = 1 - k;
    if (f_.mean_amplitude[other] <= kLowAmplitude || 2 * f_.amplitude[other] >= f_.mean_amplitude[other])
      continue;
    int32_t highest = std::numeric_limits<int16_t>::min();
    int32_t lowest = std::numeric_limits<int16_t>::max();
    int32_t first = 0;
    int32_t last = 0;
    for (int j = 0; j < beat_engine::kWindowSlots; ++j) {
      const int32_t x =
          stored_.raw[k][static_cast<size_t>(RingSlot(stored_.fiducial + beat_engine::kWindowFirst + j))];
      if (j == 0) first = x;
      last = x;
      highest = std::max(highest, x);
      lowest = std::min(lowest, x);
    }
    if (highest > lowest && 100 * Abs32(last - first) >= kStepSharePercent * (highest - lowest)) return true;
  }
  return false;
}

// A, or after a beat taken back A and the interval before it; 0 where that one began at a beat
// taken back too, or is unknown.
int32_t BeatEngine::IntervalFromLastKeptBeat() const {
  if (class_history_[2] != kTakenBack) return pre_ms_;
  if (class_history_[1] == kTakenBack || interval_before_a_ <= 0) return 0;
  return interval_before_a_ + pre_ms_;
}

// The last three intervals within a fifth of their mean, and long enough for a P wave and its QRS:
// a rhythm with P waves, not fibrillation nor flutter.
bool BeatEngine::SteadyIntervals() const {
  constexpr int32_t kShortestMs = 500;
  constexpr int32_t kIntervals = 3;
  constexpr int32_t kTolerancePercent = 20;
  const int32_t a = interval_before_a_;
  const int32_t b = pre_ms_;
  const int32_t c = post_ms_;
  if (a <= 0 || b <= 0 || c <= 0) return false;
  const int32_t mean = (a + b + c) / kIntervals;
  if (mean < kShortestMs) return false;
  const int32_t tolerance = PercentOf(mean, kTolerancePercent);
  return std::abs(a - mean) <= tolerance && std::abs(b - mean) <= tolerance &&
         std::abs(c - mean) <= tolerance;
}

void BeatEngine::UpdateRegularRhythm(int16_t result) {
  const int32_t a = pre_ms_;
  const int16_t previous = class_history_[2];
  auto is_beat = [](int16_t c) { return c == kResultNormal || c == kResultVentricular; };
  auto fast = [](int32_t interval_ms) { return interval_ms > 0 && interval_ms < kFastRhythmIntervalMs; };
  bool holds = b_[0].noise_score <= kMaxCleanNoiseScore && b_[1].noise_score <= kMaxCleanNoiseScore &&
               (b_[0].amplitude > kLowAmplitude || b_[1].amplitude > kLowAmplitude) && fast(a) &&
               fast(r2_ms_) && fast(r1_ms_) && is_beat(result) && is_beat(previous);
  for (int c = 0; c < kChannels; ++c)
    if (noise_mark1_[static_cast<size_t>(c)] || noise_mark2_[static_cast<size_t>(c)]) holds = false;
  if (!holds) {
    detector_.regular_rhythm = 0;
    detector_.early_window = QrsDetector::kEarlyWindow;
    return;
  }
  const int32_t m = (r1_ms_ + a) / 2;
  const int32_t tolerance = PercentOf(m, kRegularTolerancePercent);
  auto within = [&](int32_t x) { return x >= m - tolerance && x <= m + tolerance; };
  if (within(a) && within(r1_ms_)) {
    detector_.regular_rhythm = 1;
    detector_.early_window = QrsDetector::kEarlyWindowRegular;
  }
}

void BeatEngine::UpdateClassHistory(int16_t result) {
  UpdateSearchLimit(result, class_history_[2]);
  class_history_[0] = class_history_[1];
  class_history_[1] = class_history_[2];
  amplitude_history_[0] = amplitude_history_[1];
  amplitude_history_[1] = amplitude_history_[2];
  amplitude_history_[2] = {b2_[0].amplitude, b2_[1].amplitude};
  not_taken_back_ = !taken_back_;
  since_kept_ms_ = taken_back_ ? since_kept_ms_ + pre_ms_ : 0;
  if (taken_back_) {
    class_history_[2] = kTakenBack;
    undo_guard_ = kUndoGuardAfterTakeBack;
  } else {
    class_history_[2] = result;
    ++undo_guard_;
    if (undo_guard_ >= kUndoGuardReleased) undo_guard_ = 0;
  }
  if (undo_guard_ == 0) {
    r2_ms_ = r1_ms_;
    r1_ms_ = pre_ms_;
  }
}

// The search-back waits 2/3 of the normal interval (the mean of the last two between normal beats)
// beyond the time the next beat is due: the reference intervals may be those of a couplet, short
// enough to search the pause after it. After a premature beat the next one is due a compensatory
// pause later, which is no place to search.
void BeatEngine::UpdateSearchLimit(int16_t result, int16_t previous) {
  if (!taken_back_ && result == kResultNormal && previous == kResultNormal && pre_ms_ > 0) {
    normal_intervals_ms_ = {pre_ms_, normal_intervals_ms_[0]};
    // The relearning supervisor tells an escape rhythm by the normal pace of the minutes before it:
    // the last two intervals may be the escape's own first beats, called normal.
    constexpr int32_t kSlowWeight = 16;
    // How far the intervals stray from that pace, followed alike: a relearning tells a premature
    // beat by the pace only where it was regular.
    const int32_t deviation =
        slow_normal_interval_ms_ == 0 ? 0 : std::abs(pre_ms_ - slow_normal_interval_ms_);
    slow_normal_deviation_ms_ = ((kSlowWeight - 1) * slow_normal_deviation_ms_ + deviation) / kSlowWeight;
    slow_normal_interval_ms_ = slow_normal_interval_ms_ == 0
                                   ? pre_ms_
                                   : ((kSlowWeight - 1) * slow_normal_interval_ms_ + pre_ms_) / kSlowWeight;
  }
  search_limit_ = 0;
  lead_reset_gap_ = kLeadResetGap;
  if (normal_intervals_ms_[1] <= 0) return;
  const int32_t normal = (normal_intervals_ms_[0] + normal_intervals_ms_[1]) / 2;
  // The next beat is due a normal interval on, or sooner after a beat that came early; the search
  // for a missed one reaches two thirds of an interval beyond.
  constexpr int32_t kOnTimePercent = 80;
  constexpr int32_t kThirds = 3;
  const int32_t due =
      100 * int64_t{post_ms_} >= kOnTimePercent * int64_t{normal} ? normal : 2 * normal - post_ms_;
  search_limit_ = (due + 2 * normal / kThirds) / kMsPerSample;
  lead_reset_gap_ = std::min(kLeadResetGap, search_limit_);
}
