#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/mit_scoring.h"
#include "support/wfdb_converter.h"

namespace testsupport {

// A record's analysis scored the way the arrhythmia standard for such databases does it, on top of
// the beat matching of mit_scoring.h (150 ms, from 5:00 to the end, fusion called ventricular
// counting neither way, Q, / and f counting for detection only):
// - ventricular flutter is left out of the beat comparison: the references inside a flutter span
//   are neither matched nor counted, and a detection inside one is no false beat. A span runs from
//   '[' to ']', and from a "(VFL" rhythm annotation to the next rhythm annotation; a flutter wave
//   '!' outside both is a span of its own, widened by the match window either way;
// - a reference ventricular run is a maximal sequence of consecutive ventricular reference beats
//   (V, E, r: the standard's ventricular ectopic class, escape beats included); every other beat
//   label and every flutter mark ends it, annotations that are no beat ('|', rhythm marks) do not.
//   Runs of three beats are triplets, of four or more tachycardias; a run that touches a flutter
//   span is not counted. A tachycardia counts as found when a ventricular tachycardia event of the
//   analysis overlaps it, a triplet when a triplet or tachycardia event does, both with the match
//   window either way;
// - a false ventricular tachycardia is a tachycardia event that overlaps no reference run of three
//   or more beats and no flutter span.
// Runs and events count from kMitUnscoredSamples on: a run by its first beat, an event by its end.
// Those of the first minutes are scored apart (`early_runs`, `early_false_tachycardias`): their
// beats are not scored, but a report shows their events as any others.

// Inclusive sample range.
struct MitSpan {
  int32_t begin = 0;
  int32_t end = 0;
};

// A ventricular pattern event of the analysis (event kinds 16..20: couplet, triplet, tachycardia,
// bigeminy, trigeminy), from its first ventricular beat to its last beat.
struct MitEvent {
  int32_t begin = 0;
  int32_t end = 0;
  uint8_t kind = 0;
};
inline constexpr uint8_t kMitEventCouplet = 16;
inline constexpr uint8_t kMitEventTriplet = 17;
inline constexpr uint8_t kMitEventTachycardia = 18;

struct MitRun {
  int32_t first = 0;  // the first beat's position
  int32_t last = 0;   // the last beat's
  int beats = 0;
  bool found = false;
};

// The flutter spans of a record, merged and in order. references and rhythms in position order;
// a span left open at the end runs to record_samples.
std::vector<MitSpan> MitFlutterSpans(const std::vector<MitReference>& references,
                                     const std::vector<ReferenceRhythm>& rhythms, int32_t record_samples);

// The reference runs of three or more ventricular beats that touch no flutter span, every one
// from the record's start, `found` false.
std::vector<MitRun> MitVentricularRuns(const std::vector<MitReference>& references,
                                       const std::vector<MitSpan>& flutter);

// A tachycardia event of the analysis over no reference run, with the reference label under each
// detection inside it, '-' under one with no reference within the match window ("- N N N": a noise
// detection and three conducted beats): what made it, at a glance.
struct MitFalseTachycardia {
  int32_t begin = 0;
  int32_t end = 0;
  std::string beats;
};

struct MitEc57Score {
  MitScore beats;            // flutter left out
  std::vector<MitRun> runs;  // those scored, `found` set
  std::vector<MitFalseTachycardia> false_tachycardias;
  std::vector<MitRun> early_runs;  // before kMitUnscoredSamples, `found` set
  std::vector<MitFalseTachycardia> early_false_tachycardias;
  std::vector<MitEvent> events;  // the analysis's ventricular pattern events, as given
  double end_gap_seconds = 0;    // from the last detection to the record's end
  int RunsFound() const;
  int EarlyRunsFound() const;
};

// Detections in position order; `events` as the analysis listed them (other kinds are ignored);
// record_samples is the length of the analysed signal.
MitEc57Score ScoreMitEc57(const std::vector<MitReference>& references,
                          const std::vector<ReferenceRhythm>& rhythms,
                          const std::vector<MitDetection>& detections, const std::vector<MitEvent>& events,
                          int32_t record_samples);

// A tachycardia or pause of a day of copies: its copy and its span within that copy.
struct MitDayEvent {
  int copy = 0;
  bool pause = false;  // else a tachycardia
  MitSpan span;
  std::string beats;  // a false tachycardia's, as MitFalseTachycardia has them
};

// What a day of copies of a record has that the record analysed once has not at the same place of a
// copy (the day's positions taken within their copy): tachycardia events and pauses that overlap none
// of the single record's, and ventricular calls with none of its calls within the match window; and of
// those the false ones: a tachycardia over no reference run of three or more and no flutter span (as
// ScoreMitEc57 has them), a pause with a reference beat inside it beyond the match window from its
// ends (a beat the copy missed), a call on no ventricular reference beat (one on a fusion or an
// unclassifiable beat is not false either). Calls in flutter are left out, as the beat scores leave them out.
// Counts alone let a copy lose a call and gain another elsewhere, or count a tachycardia as two when a copy
// splits it; a pause a sample longer in a copy is the same interval. Events over a copy joint are left out.
// The false events are listed too.
struct MitDayNew {
  int tachycardias = 0;
  int false_tachycardias = 0;
  int pauses = 0;
  int false_pauses = 0;
  int ventricular = 0;
  int false_ventricular = 0;
  std::vector<MitDayEvent> false_events;  // the tachycardias, then the pauses, in the day's order
};

// What one analysis reported, for CompareMitDay.
struct MitDayAnalysis {
  const std::vector<MitEvent>& ventricular_events;  // kinds as in ScoreMitEc57; others are ignored
  const std::vector<MitEvent>& pauses;              // of any kind: every one is a pause
  const std::vector<MitDetection>& detections;
};

// `references` and `rhythms` of one copy of copy_samples.
MitDayNew CompareMitDay(const std::vector<MitReference>& references,
                        const std::vector<ReferenceRhythm>& rhythms, int32_t copy_samples,
                        const MitDayAnalysis& single, const MitDayAnalysis& day);

// Sums the counts of `add` into `into`; its list of false events stays as it is.
void AddMitDayNew(MitDayNew& into, const MitDayNew& add);

// Sums the counts of `add` into `into` (its `matched` stays as it is): the gross figures.
void AddMitScore(MitScore& into, const MitScore& add);

}  // namespace testsupport
