#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/beat_intervals.h"
#include "analysis/beat_pattern_tree.h"

class CZK470Doc;
class TEventList;
class THeartRateTrend;
class TQRSList;

// The supraventricular analysis: decides from RR intervals which beats of the document's working
// beat list are premature supraventricular beats (class 9) and inserts their patterns as events
// (SV couplet 10, triplet 11, run 12, bigeminy 13, trigeminy 14). A beat is premature when its RR
// interval is shorter than the reference interval by more than the prematurity percent.
// Positions and intervals in samples; intervals are measured finer than whole samples
// (analysis::BeatIntervals), so that a call does not hang on the phase of the sample grid. A rule
// that the whole samples already decide, whatever the measurement could change, measures nothing. Serves one
// Run or one Analyze call on the thread that owns the document at that moment; class changes go through the
// list (logged while its log is on).
class TSVDetector {
 public:
  // Runs of at most this rate are no SV tachycardia.
  static constexpr int kRateLimitBpm = 100;
  // The full analysis leaves the first beats alone: they have no reference window.
  static constexpr int kFirstExaminedBeat = 5;

  TSVDetector(CZK470Doc& doc, int prematurity_percent);
  ~TSVDetector();
  TSVDetector(const TSVDetector&) = delete;
  TSVDetector& operator=(const TSVDetector&) = delete;

  // Full analysis from beat first (negative: from the cursor) to beat last (-1: the last beat).
  // Returns 0.
  int Run(int first, int last);
  // Rebuilds the SV pattern events around one beat with the pattern tree (mode 1 first returns
  // beats after it that are no longer premature to class 1). Returns the number of new events
  // that start at or before the beat.
  int Analyze(int beat_index, int mode);

  // The reference window type (1..4) for the beat, 0 when the classes before it fit none.
  int GetWindowType(int beat) const;
  // The reference interval of that window type at the beat; 0 when the window is irregular.
  double ReferenceRR(int window_type, int beat);
  // Whether the beat's RR interval is premature against the reference (never for 0).
  bool IsPremature(int beat, double reference);

  double GetRegularityTolerance() const { return tolerance_; }
  int GetCursor() const { return cursor_; }

 private:
  enum class FollowResult { kRun, kNoRun, kTooSlow };
  // An interval as a rule takes it: the span from beat `from` to beat `to`, divided by `parts`.
  struct Span {
    int from = 0;
    int to = 0;
    int parts = 1;
  };
  struct Window {
    Span rr0;
    Span rr1;  // the reference
  };

  int Class(int beat) const;
  int32_t Position(int beat) const;
  double Interval(int from, int to) { return intervals_.Between(from, to); }
  double Measured(const Span& span) { return Interval(span.from, span.to) / span.parts; }
  [[nodiscard]] double Whole(const Span& span) const {
    return intervals_.Whole(span.from, span.to) / span.parts;
  }
  // The intervals of the reference window of that type at the beat; none for type 0.
  [[nodiscard]] std::optional<Window> WindowAt(int window_type, int beat) const;
  // Whether the window's two intervals agree within the regularity tolerance of its type.
  bool IsRegular(int window_type, int beat, const Window& window);
  // The prematurity test on an interval and a reference known only within bounds: 1 premature,
  // -1 not, 0 when the bounds leave it open.
  [[nodiscard]] int PrematureWithin(double rr_low, double rr_high, double reference_low,
                                    double reference_high) const;
  // PrematureWithin on the whole samples of the beat's interval and the reference.
  [[nodiscard]] int PrematureOnWholeSamples(int beat, const Span& reference) const;
  // IsPremature against a reference span.
  bool IsPrematureAgainst(int beat, const Span& reference);
  [[nodiscard]] bool MayRepeat(int k, int step, int cycles) const;
  // Whether the interval into `beat` is longer than factor times `before`.
  bool IsLongerThan(int beat, double factor, const Span& before);
  void SetClass(int beat, int beat_class);
  void StartRun(int beat, const Span& reference);
  FollowResult FollowRun(bool restore_mode);
  void RestoreRunBeats(size_t from);
  void InsertRunEvent();
  bool CoupletTest(const Span& reference);
  bool TakePrematureCandidate(int min_beat);
  int BigeminySearch();
  int TrigeminySearch();
  void InsertPatternEvent(int beats_after_last, int kind);
  bool FindPatternAt(int start);
  bool StepRunSearch(int count);
  void InsertEvent(int32_t start, int32_t end, int kind);

  CZK470Doc& doc_;
  TQRSList& beats_;
  TEventList& events_;
  int prematurity_percent_;
  double tolerance_;                 // regularity tolerance of window type 1
  double ectopic_tolerance_ = 0.15;  // windows with an interpolated ectopic beat
  int cursor_ = 0;
  int last_ = 0;
  // The run under way: first beat, length, start position, reference interval, and the beats it
  // relabelled with their classes before.
  int run_first_ = 0;
  int run_length_ = 0;
  int32_t run_start_position_ = 0;
  Span run_reference_;
  std::vector<std::pair<int, uint8_t>> run_beats_;
  int32_t pattern_start_ = 0;  // start of a bigeminy or trigeminy under search
  // The last reference window: its intervals and their mean.
  double rr0_ = 0.0;
  double rr1_ = 0.0;
  double rr2_ = 0.0;
  double mean_ = 0.0;
  int hint_ = 0;
  int last_event_ = -1;
  std::vector<int> candidates_;
  CBeatPatternTree tree_;
  analysis::BeatIntervals intervals_;
  std::unique_ptr<THeartRateTrend> trend_;
  int32_t analyze_position_ = 0;
};
