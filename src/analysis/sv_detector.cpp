#include "analysis/sv_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/editing/beat_editor.h"
#include "analysis/event_insertion.h"
#include "analysis/event_pattern_detector.h"
#include "analysis/pattern_walk.h"
#include "document/heart_rate_trend.h"
#include "document/zk470_doc.h"

namespace {

// A pause after a premature beat longer than these factors of its coupling interval is
// compensatory: the beat reset the sinus rhythm.
constexpr double kRunPauseFactor = 1.15;
constexpr double kPatternPauseFactor = 1.1;

constexpr analysis::PatternRules kSupraventricularRules{
    analysis::ClassBit(kClassArtefact) | analysis::ClassBit(kClassVES), false};

// The most a measured interval differs from the positions' difference: a rule decided on whole
// samples with this much room either way is decided, and nothing needs measuring.
constexpr double kSlack = analysis::BeatIntervals::kMostCorrection;
// Room for the rounding of the products, so that a settled answer is the measured one.
constexpr double kRounding = 1e-6;

bool IsNormalOrSV(int c) { return c == kClassNormal || c == kClassSVES; }
bool IsVentricularOrSV(int c) { return c == kClassVES || c == kClassSVES; }

}  // namespace

TSVDetector::TSVDetector(CZK470Doc& doc, int prematurity_percent)
    : doc_(doc),
      beats_(doc.GetQRSList()),
      events_(doc.GetEventList()),
      prematurity_percent_(prematurity_percent),
      tolerance_(prematurity_percent <= 20 ? 0.10 : 0.15),
      tree_(kClassSVES),
      intervals_(doc),
      trend_(std::make_unique<THeartRateTrend>(doc)) {}

TSVDetector::~TSVDetector() = default;

int TSVDetector::Class(int beat) const { return beats_.ElementAt(beat)->GetClass(); }
int32_t TSVDetector::Position(int beat) const { return beats_.ElementAt(beat)->GetPosition(); }
void TSVDetector::SetClass(int beat, int beat_class) {
  if (Class(beat) != beat_class) beats_.SetClass(beat, beat_class);
}

bool TSVDetector::IsPremature(int beat, double reference) {
  if (reference == 0.0 || beat < 1) return false;
  const double whole = intervals_.Whole(beat - 1, beat);
  const int settled = PrematureWithin(whole - kSlack, whole + kSlack, reference, reference);
  if (settled != 0) return settled > 0;
  const double rr = Interval(beat - 1, beat);
  // rr + p/100 x ref < ref, scaled by 100 so that whole-sample intervals compare exactly.
  return rr * 100.0 + prematurity_percent_ * reference < reference * 100.0;
}

int TSVDetector::PrematureWithin(double rr_low, double rr_high, double reference_low,
                                 double reference_high) const {
  const double shortness = 100.0 - prematurity_percent_;
  if (rr_high * 100.0 - shortness * reference_low < -kRounding) return 1;
  if (rr_low * 100.0 - shortness * reference_high >= kRounding) return -1;
  return 0;
}

int TSVDetector::PrematureOnWholeSamples(int beat, const Span& reference) const {
  const double rr = intervals_.Whole(beat - 1, beat);
  const double ref = Whole(reference);
  const double ref_slack = kSlack / reference.parts;
  return PrematureWithin(rr - kSlack, rr + kSlack, ref - ref_slack, ref + ref_slack);
}

bool TSVDetector::IsPrematureAgainst(int beat, const Span& reference) {
  if (beat < 1) return false;
  const int settled = PrematureOnWholeSamples(beat, reference);
  if (settled != 0) return settled > 0;
  return IsPremature(beat, Measured(reference));
}

// A pattern search changes nothing until it has `cycles` cycles, which begin at beat k and every
// `step` beats after it; when one of those beats cannot begin a cycle, the search is left out, and
// with it the measuring of its pauses.
bool TSVDetector::MayRepeat(int k, int step, int cycles) const {
  const int count = beats_.GetSize();
  for (int i = 0; i < cycles; ++i) {
    const int j = k + i * step;
    if (j < 2 || j >= count || Class(j) != kClassNormal || PrematureOnWholeSamples(j, {j - 2, j - 1}) < 0)
      return false;
  }
  return true;
}

bool TSVDetector::IsLongerThan(int beat, double factor, const Span& before) {
  const double rr = intervals_.Whole(beat - 1, beat);
  const double shorter = Whole(before);
  const double slack = kSlack / before.parts;
  if (factor * (shorter + slack) < rr - kSlack - kRounding) return true;
  if (factor * (shorter - slack) >= rr + kSlack + kRounding) return false;
  return factor * Measured(before) < Interval(beat - 1, beat);
}

int TSVDetector::GetWindowType(int c) const {
  const auto is = [&](int k, bool (*test)(int)) { return k >= 0 && test(Class(k)); };
  const auto normal = [](int x) { return x == kClassNormal; };
  if (c >= 3 && is(c - 3, normal) && is(c - 2, normal) && is(c - 1, normal) && is(c, normal)) return 1;
  if (c >= 4 && is(c - 4, IsNormalOrSV) && is(c - 3, IsNormalOrSV) && is(c - 2, IsVentricularOrSV) &&
      is(c - 1, IsNormalOrSV) && is(c, IsNormalOrSV))
    return 2;
  if (c >= 4 && is(c - 4, IsNormalOrSV) && is(c - 3, IsVentricularOrSV) && is(c - 2, IsNormalOrSV) &&
      is(c - 1, IsNormalOrSV) && is(c, IsNormalOrSV))
    return 3;
  if (c >= 5 && is(c - 5, IsNormalOrSV) && is(c - 4, IsVentricularOrSV) && is(c - 3, IsNormalOrSV) &&
      is(c - 2, IsVentricularOrSV) && is(c - 1, IsNormalOrSV) && is(c, IsNormalOrSV))
    return 4;
  return 0;
}

std::optional<TSVDetector::Window> TSVDetector::WindowAt(int window_type, int c) const {
  // An ectopic beat in the window is replaced by the midpoint of its neighbours, so the two
  // intervals around it are each half of the span over it.
  switch (window_type) {
    case 1:
      return Window{{c - 3, c - 2, 1}, {c - 2, c - 1, 1}};
    case 2:
      return Window{{c - 4, c - 3, 1}, {c - 3, c - 1, 2}};
    case 3:
      return Window{{c - 4, c - 2, 2}, {c - 2, c - 1, 1}};
    case 4:
      return Window{{c - 5, c - 3, 2}, {c - 3, c - 1, 2}};
    default:
      return std::nullopt;
  }
}

double TSVDetector::ReferenceRR(int window_type, int c) {
  const std::optional<Window> window = WindowAt(window_type, c);
  if (!window) return 0.0;
  rr0_ = Measured(window->rr0);
  rr1_ = Measured(window->rr1);
  rr2_ = Interval(c - 1, c);
  mean_ = (rr0_ + rr1_) / 2.0;
  const double tolerance = window_type == 1 ? tolerance_ : ectopic_tolerance_;
  const double deviation = std::trunc(std::fabs(rr0_ - rr1_));
  return deviation < mean_ * tolerance ? rr1_ : 0.0;
}

bool TSVDetector::IsRegular(int window_type, int c, const Window& window) {
  const double rr0 = Whole(window.rr0);
  const double rr1 = Whole(window.rr1);
  const double slack = kSlack / window.rr0.parts + kSlack / window.rr1.parts;
  const double tolerance = window_type == 1 ? tolerance_ : ectopic_tolerance_;
  const double deviation = std::fabs(rr0 - rr1);
  if (std::trunc(deviation + slack) < (rr0 + rr1 - slack) / 2.0 * tolerance - kRounding) return true;
  if (std::trunc(std::max(deviation - slack, 0.0)) >= (rr0 + rr1 + slack) / 2.0 * tolerance + kRounding)
    return false;
  return ReferenceRR(window_type, c) != 0.0;
}

void TSVDetector::StartRun(int beat, const Span& reference) {
  run_beats_.assign(1, {beat, static_cast<uint8_t>(Class(beat))});
  SetClass(beat, kClassSVES);
  run_first_ = beat;
  run_length_ = 1;
  run_start_position_ = Position(beat);
  run_reference_ = reference;
}

void TSVDetector::RestoreRunBeats(size_t from) {
  for (size_t i = from; i < run_beats_.size(); ++i) SetClass(run_beats_[i].first, run_beats_[i].second);
  run_beats_.resize(from);
}

TSVDetector::FollowResult TSVDetector::FollowRun(bool restore_mode) {
  const int count = beats_.GetSize();
  int relabelled = 0;
  bool reached_end = true;
  while (cursor_ < count - 2) {
    const int c = Class(cursor_);
    const bool class_fits = c == kClassNormal || c == kClassSVES || (c == kClassArtefact && run_length_ >= 4);
    if (!class_fits || !IsPrematureAgainst(cursor_, run_reference_)) {
      reached_end = false;
      break;
    }
    ++run_length_;
    run_beats_.push_back({cursor_, static_cast<uint8_t>(c)});
    SetClass(cursor_, kClassSVES);
    ++relabelled;
    if (run_length_ == 4 && cursor_ + 4 < count && trend_->GetRateOverSpan(cursor_ - 3, 3) <= kRateLimitBpm) {
      RestoreRunBeats(run_beats_.size() >= 4 ? run_beats_.size() - 4 : 0);
      cursor_ -= 3;
      return FollowResult::kTooSlow;
    }
    ++cursor_;
  }
  if (run_length_ <= 1) return FollowResult::kNoRun;
  if (reached_end) return FollowResult::kRun;
  const int k = cursor_;
  if (IsLongerThan(k, kRunPauseFactor, {k - 2, k - 1})) return FollowResult::kRun;
  RestoreRunBeats(0);
  cursor_ -= restore_mode ? relabelled - 1 : run_length_ - 2;
  return FollowResult::kNoRun;
}

void TSVDetector::InsertEvent(int32_t start, int32_t end, int kind) {
  last_event_ = analysis::InsertEventInOrder(events_, TEvent(start, end, static_cast<uint8_t>(kind)), hint_);
  hint_ = last_event_;
}

void TSVDetector::InsertRunEvent() {
  const int kind = run_length_ == 2   ? kClassSVCouplet
                   : run_length_ == 3 ? kClassSVTriplet
                                      : kClassSVTachycardia;
  InsertEvent(run_start_position_, Position(cursor_ - 1), kind);
}

bool TSVDetector::CoupletTest(const Span& reference) {
  if (!IsPrematureAgainst(cursor_, reference)) return false;
  StartRun(cursor_ - 1, reference);
  if (FollowRun(true) == FollowResult::kRun) {
    InsertRunEvent();
    return true;
  }
  RestoreRunBeats(0);
  return false;
}

// The step both pattern searches begin a cycle with: the beat at the cursor (at least min_beat)
// is normal, premature against the interval before it, and followed by a normal beat. It becomes
// a candidate and the cursor moves onto the follower; otherwise nothing changes.
bool TSVDetector::TakePrematureCandidate(int min_beat) {
  const int k = cursor_;
  if (k < min_beat || Class(k) != kClassNormal) return false;
  if (!IsPrematureAgainst(k, {k - 2, k - 1})) return false;
  candidates_.push_back(k);
  ++cursor_;
  if (Class(cursor_) != kClassNormal) {
    --cursor_;
    candidates_.pop_back();
    return false;
  }
  return true;
}

int TSVDetector::BigeminySearch() {
  const int count = beats_.GetSize();
  int cycles = 0;
  candidates_.clear();
  // Two cycles before an interruption is tested for a couplet.
  if (!MayRepeat(cursor_, 2, 2)) return 0;
  while (cursor_ < count - 1) {
    const int k = cursor_;
    if (!TakePrematureCandidate(2)) break;
    if (!IsLongerThan(k + 1, kPatternPauseFactor, {k - 1, k})) {
      candidates_.pop_back();
      const bool couplet = cycles >= 2 && CoupletTest({k - 2, k, 2});
      if (couplet && cycles == 2) {
        cycles = 3;
      } else if (!couplet) {
        --cursor_;
      }
      break;
    }
    ++cycles;
    ++cursor_;
  }
  return cycles >= 3 ? cycles : 0;
}

int TSVDetector::TrigeminySearch() {
  const int count = beats_.GetSize();
  int cycles = 0;
  candidates_.clear();
  if (!MayRepeat(cursor_, 3, 3)) return 0;
  while (cursor_ < count - 1) {
    const int k = cursor_;
    if (!TakePrematureCandidate(3)) break;
    if (!IsLongerThan(k + 1, kPatternPauseFactor, {k - 1, k})) {
      candidates_.pop_back();
      const bool couplet = cycles >= 3 && CoupletTest({k - 3, k, 3});
      if (!couplet) --cursor_;
      break;
    }
    ++cursor_;
    if (cursor_ >= count || Class(cursor_) != kClassNormal || !IsLongerThan(k + 1, 1.0, {k + 1, k + 2})) {
      cursor_ -= 2;
      candidates_.pop_back();
      break;
    }
    ++cycles;
    ++cursor_;
  }
  return cycles >= 3 ? cycles : 0;
}

// A pattern found: its candidates become supraventricular, and the event ends on the last cycle's
// final beat (beats_after_last after the last candidate), or before the cursor for a short find.
void TSVDetector::InsertPatternEvent(int beats_after_last, int kind) {
  for (const int k : candidates_) SetClass(k, kClassSVES);
  const int count = beats_.GetSize();
  const int end =
      candidates_.size() >= 3 ? std::min(candidates_.back() + beats_after_last, count - 1) : cursor_ - 1;
  InsertEvent(pattern_start_, Position(end), kind);
}

// A bigeminy or trigeminy from `start` is inserted; without one the cursor is back at `start`.
bool TSVDetector::FindPatternAt(int start) {
  if (start < kFirstExaminedBeat) return false;
  if (BigeminySearch() > 0) {
    InsertPatternEvent(1, kClassSVBigeminy);
    return true;
  }
  cursor_ = start;
  if (TrigeminySearch() > 0) {
    InsertPatternEvent(2, kClassSVTrigeminy);
    return true;
  }
  cursor_ = start;
  return false;
}

// One step of the search for runs from the cursor, which it moves on; false when the beats end
// inside a run.
bool TSVDetector::StepRunSearch(int count) {
  if (cursor_ < kFirstExaminedBeat) {
    ++cursor_;
    return true;
  }
  const int window = GetWindowType(cursor_);
  if (window == 0) {
    ++cursor_;
    return true;
  }
  // Premature against a regular window; the cheaper test first, as both must hold.
  const std::optional<Window> spans = WindowAt(window, cursor_);
  if (!spans || !IsPrematureAgainst(cursor_, spans->rr1) || !IsRegular(window, cursor_, *spans)) {
    ++cursor_;
    return true;
  }
  StartRun(cursor_, spans->rr1);
  const uint8_t old_class = run_beats_.front().second;
  if (++cursor_ >= count) return false;
  const FollowResult result = FollowRun(false);
  if (result == FollowResult::kRun) {
    InsertRunEvent();
    return true;
  }
  // A run too slow for a tachycardia was taken back whole; the search goes on at its second beat.
  if (result == FollowResult::kTooSlow) {
    cursor_ = run_first_ + 1;
    return true;
  }
  const int f = run_first_;
  if (!IsLongerThan(f + 1, kRunPauseFactor, {f - 1, f})) SetClass(f, old_class);
  ++cursor_;
  return true;
}

int TSVDetector::Run(int first, int last) {
  const int count = beats_.GetSize();
  if (first >= 0) cursor_ = first;
  last_ = last < 0 ? count - 1 : std::min(last, count - 1);
  while (cursor_ < last_) {
    pattern_start_ = Position(cursor_);
    if (FindPatternAt(cursor_)) continue;
    if (!StepRunSearch(count)) break;
  }
  return 0;
}

int TSVDetector::Analyze(int beat_index, int mode) {
  const int count = beats_.GetSize();
  if (count == 0) return 0;
  const int a = std::clamp(beat_index, 0, count - 1);
  analyze_position_ = Position(a);

  int relabels = 0;
  if (mode == 1 && a > 2 && a < count - 2) {
    for (int c = a + 2; Class(c - 1) == kClassSVES && c < count - 2; ++c) {
      if (IsPremature(c, ReferenceRR(1, c))) break;
      // No longer premature after the edit: the beat before goes back to normal, with its template.
      beats_.SetClass(c - 1, kClassNormal);
      TBeatEditor(doc_, 0).RemoveBeatFromTemplates(c - 1);
      ++relabels;
    }
  }

  int first = 0;
  int last = 0;
  analysis::FindEctopicWindow(beats_, a, kClassSVES, relabels, first, last);
  analysis::RemovePatternEventsBetween(events_, Position(first), Position(last), kClassSVCouplet,
                                       kClassSVTrigeminy);

  cursor_ = std::max(first - 1, 0);
  hint_ = 0;
  int found = 0;
  while (cursor_ < last && cursor_ < count - 2) {
    while (cursor_ < count - 2 && Class(cursor_) != kClassSVES) ++cursor_;
    if (cursor_ >= last || Class(cursor_) != kClassSVES) break;
    const int f = cursor_;
    const analysis::PatternWalk walk = analysis::WalkPattern(beats_, tree_, f, kSupraventricularRules);
    const int kind = walk.failed ? 0 : analysis::PatternEventKind(walk.type);
    if (kind == 0) {
      cursor_ = f + 1;
      continue;
    }
    cursor_ = walk.next;
    InsertEvent(Position(f), Position(cursor_ - 1), kind);
    if (Position(f) <= analyze_position_) ++found;
  }
  return found;
}
