/*
 * Scores an analysis of a recording against its reference marks: beats, runs of ventricular beats,
 * false tachycardias and, for a record repeated in copies, what the long analysis finds beyond the
 * single one. ScoreMitEc57 and CompareMitDay both first derive the flutter spans and then the
 * ventricular runs from the references, and judge events against these two. Flutter is left out of
 * the scoring throughout. References, rhythms and detections must come in position order, since
 * runs, span ends and binary searches rely on it. The Add functions sum the counts of several
 * records.
 */
#include "support/mit_ec57.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/truth_list.h"

namespace testsupport {
namespace {

constexpr int32_t kEc57Window = kMitMatchWindowSamples;

// Both ranges include their ends, and widen stretches the span on either side. With a span 100 to
// 200 and widen 10, an event ending at 90 overlaps and one ending at 89 does not.
bool Overlaps(int32_t begin, int32_t end, const MitSpan& span, int32_t widen) {
  return begin <= span.end + widen && end >= span.begin - widen;
}

// Needs spans sorted and disjoint, as Merged leaves them: then only the last span beginning at or
// before the position can hold it. With spans 10-20 and 40-50, position 20 is inside and 30 is
// not. If spans overlapped, a long earlier one could be missed.
bool InAnySpan(int32_t position, const std::vector<MitSpan>& spans) {
  const auto it = std::upper_bound(spans.begin(), spans.end(), position,
                                   [](int32_t p, const MitSpan& s) { return p < s.begin; });
  return it != spans.begin() && position <= std::prev(it)->end;
}

// Looks at the spans one by one, so it needs no order among them.
bool TouchesAnySpan(int32_t begin, int32_t end, const std::vector<MitSpan>& spans, int32_t widen) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const MitSpan& s) { return Overlaps(begin, end, s, widen); });
}

bool IsFlutterMark(char label) { return label == '!' || label == '[' || label == ']'; }

// Joins spans that overlap or follow without a gap: 10-20 and 21-30 become 10-30. The larger end
// is kept because a span may lie wholly within the one before it, as 20-30 does in 10-50.
std::vector<MitSpan> Merged(std::vector<MitSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const MitSpan& a, const MitSpan& b) { return a.begin < b.begin; });
  std::vector<MitSpan> out;
  for (const MitSpan& s : spans) {
    if (!out.empty() && s.begin <= out.back().end + 1)
      out.back().end = std::max(out.back().end, s.end);
    else
      out.push_back(s);
  }
  return out;
}

// Whether an event of `kind` reports a run of `beats`: a tachycardia only by a tachycardia event,
// a triplet by a triplet or a tachycardia.
bool Reports(uint8_t kind, int beats) {
  // A tachycardia event reports a run of any length, three beats included; a triplet event reports
  // a run of exactly three, so it leaves a run of four unfound.
  return kind == kMitEventTachycardia || (beats == 3 && kind == kMitEventTriplet);
}

// The reference label under each detection inside `event`: the nearest mark of a beat or of an
// isolated QRS-like artefact within the match window, '-' where there is none; space-separated.
// References and detections in position order; the detections' positions less `offset` (a copy's
// start).
std::string LabelsUnder(const MitEvent& event, const std::vector<MitReference>& references,
                        const std::vector<MitDetection>& detections, int32_t offset = 0) {
  std::string out;
  // The event lies in the copy's own positions and the detections in those of the whole signal, so
  // the offset is added for the search and taken off again below.
  auto d = std::lower_bound(detections.begin(), detections.end(), event.begin + offset,
                            [](const MitDetection& x, int32_t p) { return x.position < p; });
  for (; d != detections.end() && d->position - offset <= event.end; ++d) {
    const int32_t position = d->position - offset;
    char label = '-';
    // One more than the window, so that a mark exactly at the window's edge is still taken.
    int32_t nearest = kEc57Window + 1;
    auto it = std::lower_bound(references.begin(), references.end(), position - kEc57Window,
                               [](const MitReference& r, int32_t p) { return r.position < p; });
    for (; it != references.end() && it->position <= position + kEc57Window; ++it) {
      const bool marks_a_complex = GroupOfMitLabel(it->label) != MitLabelGroup::kNotABeat || it->label == '|';
      const int32_t gap = std::abs(it->position - position);
      // Strictly nearer, so of two marks at the same distance the earlier one gives the label.
      if (marks_a_complex && gap < nearest) {
        nearest = gap;
        label = it->label;
      }
    }
    if (!out.empty()) out += ' ';
    out += label == '.' ? 'N' : label;  // the converter's mark of a normal beat
  }
  return out;
}

}  // namespace

// Gathers flutter from three sources: the stretch from '[' to ']', the match window around each
// '!', and each "(VFL" rhythm up to the next rhythm change. The sources may overlap, so the result
// is merged, which InAnySpan depends on.
std::vector<MitSpan> MitFlutterSpans(const std::vector<MitReference>& references,
                                     const std::vector<ReferenceRhythm>& rhythms, int32_t record_samples) {
  std::vector<MitSpan> spans;
  int32_t open = -1;  // where the '[' without its ']' yet lies
  for (const MitReference& r : references) {
    if (r.label == '[') {
      // A second '[' before any ']' does not move the start; the earliest one holds.
      if (open < 0) open = r.position;
    } else if (r.label == ']') {
      // A ']' with no '[' open adds no span.
      if (open >= 0) spans.push_back({open, r.position});
      open = -1;
    } else if (r.label == '!') {
      spans.push_back({r.position - kEc57Window, r.position + kEc57Window});
    }
  }
  // Flutter still open after the last reference lasts to the end of the record.
  if (open >= 0) spans.push_back({open, record_samples});
  for (size_t i = 0; i < rhythms.size(); ++i) {
    if (rhythms[i].rhythm != "(VFL") continue;
    spans.push_back({rhythms[i].position, i + 1 < rhythms.size() ? rhythms[i + 1].position : record_samples});
  }
  return Merged(std::move(spans));
}

// Collects three or more ventricular beats in a row. Any other beat ends a run; marks that are no
// beats are passed over, except flutter marks, which end it too. A run that touches flutter is
// dropped whole.
std::vector<MitRun> MitVentricularRuns(const std::vector<MitReference>& references,
                                       const std::vector<MitSpan>& flutter) {
  std::vector<MitRun> runs;
  MitRun current;
  const auto close = [&] {
    // The reset below happens whether or not the run was kept, so a pair never carries over into
    // the next run.
    if (current.beats >= 3 && !TouchesAnySpan(current.first, current.last, flutter, 0))
      runs.push_back(current);
    current = {};
  };
  for (const MitReference& r : references) {
    const MitLabelGroup group = GroupOfMitLabel(r.label);
    if (group == MitLabelGroup::kNotABeat && !IsFlutterMark(r.label)) continue;
    if (group != MitLabelGroup::kVentricular) {
      close();
      continue;
    }
    if (current.beats == 0) current.first = r.position;
    current.last = r.position;
    ++current.beats;
  }
  // The record may end inside a run, with no later beat to close it.
  close();
  return runs;
}

// Counts on the found flags that ScoreMitEc57 sets; runs that begin before kMitUnscoredSamples are
// in early_runs instead.
int MitEc57Score::RunsFound() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const MitRun& r) { return r.found; }));
}

int MitEc57Score::EarlyRunsFound() const {
  return static_cast<int>(
      std::count_if(early_runs.begin(), early_runs.end(), [](const MitRun& r) { return r.found; }));
}

MitEc57Score ScoreMitEc57(const std::vector<MitReference>& references,
                          const std::vector<ReferenceRhythm>& rhythms,
                          const std::vector<MitDetection>& detections, const std::vector<MitEvent>& events,
                          int32_t record_samples) {
  const std::vector<MitSpan> flutter = MitFlutterSpans(references, rhythms, record_samples);
  // References beyond the analysed signal have no beat to be found.
  std::vector<MitReference> in_record;
  for (const MitReference& r : references)
    if (r.position < record_samples) in_record.push_back(r);
  // Beats inside flutter are taken out on both sides, so there they count neither as missed nor as
  // falsely found.
  std::vector<MitReference> kept_references;
  for (const MitReference& r : in_record)
    if (!InAnySpan(r.position, flutter)) kept_references.push_back(r);
  std::vector<MitDetection> kept_detections;
  for (const MitDetection& d : detections)
    if (!InAnySpan(d.position, flutter)) kept_detections.push_back(d);

  MitEc57Score out;
  out.beats = ScoreMitBeats(kept_references, kept_detections);
  // Takes in_record and not kept_references, because the flutter marks must still be there to end
  // a run. Without them three V beats before flutter would join a V beat after it, and the joined
  // run, touching flutter, would be lost.
  const std::vector<MitRun> runs = MitVentricularRuns(in_record, flutter);
  // Each run is copied so that found can be set on it. One event may report several runs. A run is
  // early by its first beat, so one that straddles the limit counts as early.
  for (MitRun run : runs) {
    run.found = std::any_of(events.begin(), events.end(), [&](const MitEvent& e) {
      return Reports(e.kind, run.beats) && Overlaps(e.begin, e.end, {run.first, run.last}, kEc57Window);
    });
    (run.first < kMitUnscoredSamples ? out.early_runs : out.runs).push_back(run);
  }
  for (const MitEvent& e : events) {
    // Only tachycardia events can be false here. They are early by their end, unlike runs, so a
    // false one that straddles the limit is scored.
    if (e.kind != kMitEventTachycardia) continue;
    // A run of any list excuses the event, early ones included.
    const bool in_run = std::any_of(runs.begin(), runs.end(), [&](const MitRun& r) {
      return Overlaps(e.begin, e.end, {r.first, r.last}, kEc57Window);
    });
    if (in_run || TouchesAnySpan(e.begin, e.end, flutter, kEc57Window)) continue;
    (e.end < kMitUnscoredSamples ? out.early_false_tachycardias : out.false_tachycardias)
        .push_back({e.begin, e.end, LabelsUnder(e, in_record, detections)});
  }
  out.events = events;
  // Takes the last detection as the latest. With no detections the gap is the whole record.
  const int32_t last = detections.empty() ? 0 : detections.back().position;
  out.end_gap_seconds = static_cast<double>(record_samples - last) / kSampleRateHz;
  return out;
}

namespace {

// The events within one copy (tachycardias of `kind`, or pauses of any kind without one) that overlap
// none of `known`, each with its copy and its span within that copy; those over a copy joint are left
// out.
std::vector<MitDayEvent> NewEventsOfACopy(const std::vector<MitEvent>& events,
                                          const std::vector<MitEvent>& known, std::optional<uint8_t> kind,
                                          int32_t copy_samples) {
  const auto of_kind = [&](const MitEvent& e) { return !kind || e.kind == *kind; };
  std::vector<MitDayEvent> out;
  for (const MitEvent& e : events) {
    // With copies of 1000 samples an event 2100-2200 belongs to copy 2, has offset 2000 and
    // becomes 100-200. One from 2950 to 3010 reaches 3000, the start of the next copy, and is left
    // out. The division needs copy_samples above zero, which CompareMitDay ensures.
    const int copy = e.begin / copy_samples;
    const int32_t offset = copy * copy_samples;
    if (!of_kind(e) || e.end >= offset + copy_samples) continue;
    const int32_t begin = e.begin - offset;
    const int32_t end = e.end - offset;
    // The known events come from the single analysis and so already lie in one copy's positions.
    // One shared sample is enough to make an event known.
    const bool seen = std::any_of(known.begin(), known.end(), [&](const MitEvent& k) {
      return of_kind(k) && Overlaps(begin, end, {k.begin, k.end}, 0);
    });
    if (!seen) out.push_back({copy, !kind, {begin, end}});
  }
  return out;
}

// Sorted positions of which one lies within the match window of `position`.
bool NearAny(const std::vector<int32_t>& sorted, int32_t position) {
  // The first position not below the window's lower edge decides: if it lies beyond the upper
  // edge, so do all after it.
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), position - kMitMatchWindowSamples);
  return it != sorted.end() && *it <= position + kMitMatchWindowSamples;
}

// The positions of `items` for which keep(item) holds, sorted.
template <typename T, typename Keep>
std::vector<int32_t> SortedPositions(const std::vector<T>& items, Keep keep) {
  std::vector<int32_t> out;
  for (const T& item : items)
    if (keep(item)) out.push_back(item.position);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Folds each finding of the day onto a single copy, drops those the single analysis also has, and
// judges the rest against the references of that one copy. The plain counts hold everything new;
// the false ones are the part of them that the references do not bear out.
MitDayNew CompareMitDay(const std::vector<MitReference>& references,
                        const std::vector<ReferenceRhythm>& rhythms, int32_t copy_samples,
                        const MitDayAnalysis& single, const MitDayAnalysis& day) {
  MitDayNew out;
  // Guards the divisions by copy_samples; the result then holds no findings.
  if (copy_samples <= 0) return out;
  const std::vector<MitSpan> flutter = MitFlutterSpans(references, rhythms, copy_samples);
  const std::vector<MitRun> runs = MitVentricularRuns(references, flutter);
  const std::vector<MitDayEvent> tachycardias =
      NewEventsOfACopy(day.ventricular_events, single.ventricular_events, kMitEventTachycardia, copy_samples);
  out.tachycardias = static_cast<int>(tachycardias.size());
  for (const MitDayEvent& e : tachycardias) {
    const MitSpan& t = e.span;
    const bool in_run = std::any_of(runs.begin(), runs.end(), [&](const MitRun& r) {
      return Overlaps(t.begin, t.end, {r.first, r.last}, kEc57Window);
    });
    if (in_run || TouchesAnySpan(t.begin, t.end, flutter, kEc57Window)) continue;
    ++out.false_tachycardias;
    MitDayEvent listed = e;
    // The detections are those of the whole day, so the copy's start goes along as offset.
    listed.beats = LabelsUnder({t.begin, t.end, kMitEventTachycardia}, references, day.detections,
                               e.copy * copy_samples);
    out.false_events.push_back(listed);
  }
  const std::vector<MitDayEvent> pauses =
      NewEventsOfACopy(day.pauses, single.pauses, std::nullopt, copy_samples);
  out.pauses = static_cast<int>(pauses.size());
  const std::vector<int32_t> beats = SortedPositions(
      references, [](const MitReference& r) { return GroupOfMitLabel(r.label) != MitLabelGroup::kNotABeat; });
  for (const MitDayEvent& e : pauses) {
    const MitSpan& p = e.span;
    // A pause is false when a reference beat lies inside it, clear of both ends by more than the
    // match window. Were the window 10 samples, a beat from 111 to 389 would make a pause 100-400
    // false, while beats at 110 and 390 pass as its own ends. The first beat past the start
    // decides, as later ones lie nearer the end.
    const auto inside = std::upper_bound(beats.begin(), beats.end(), p.begin + kMitMatchWindowSamples);
    if (inside == beats.end() || *inside >= p.end - kMitMatchWindowSamples) continue;
    // Measured from or to a flutter wave, it is no pause between beats; flutter is scored apart.
    if (TouchesAnySpan(p.begin, p.end, flutter, kEc57Window)) continue;
    ++out.false_pauses;
    out.false_events.push_back(e);
  }
  const std::vector<int32_t> single_calls =
      SortedPositions(single.detections, [](const MitDetection& d) { return d.beat_class == kClassVes; });
  // A call on a V beat is true; as the beat scores have it, one on a fusion or an unclassifiable beat
  // is neither true nor false.
  const std::vector<int32_t> not_false = SortedPositions(references, [](const MitReference& r) {
    const MitLabelGroup group = GroupOfMitLabel(r.label);
    return group == MitLabelGroup::kVentricular || group == MitLabelGroup::kFusion ||
           group == MitLabelGroup::kUnclassifiable;
  });
  for (const MitDetection& d : day.detections) {
    // Brings a detection of any copy to its place within the copy, where the single calls, the
    // flutter and the references lie.
    const int32_t position = d.position % copy_samples;
    if (d.beat_class != kClassVes || NearAny(single_calls, position) ||
        TouchesAnySpan(position, position, flutter, 0))
      continue;
    ++out.ventricular;
    // Every new call outside flutter counts as ventricular; it is also false unless a beat from
    // not_false lies within the match window.
    out.false_ventricular += NearAny(not_false, position) ? 0 : 1;
  }
  return out;
}

// Sums the counts only; the list of false events stays with its own record.
void AddMitDayNew(MitDayNew& into, const MitDayNew& add) {
  into.tachycardias += add.tachycardias;
  into.false_tachycardias += add.false_tachycardias;
  into.pauses += add.pauses;
  into.false_pauses += add.false_pauses;
  into.ventricular += add.ventricular;
  into.false_ventricular += add.false_ventricular;
}

// Adds field by field, so a count added to MitScore needs its own line here or the totals will
// leave it out.
void AddMitScore(MitScore& into, const MitScore& add) {
  into.reference += add.reference;
  into.true_positive += add.true_positive;
  into.false_negative += add.false_negative;
  into.false_positive += add.false_positive;
  into.ventricular_reference += add.ventricular_reference;
  into.ventricular_true_positive += add.ventricular_true_positive;
  into.ventricular_false_negative += add.ventricular_false_negative;
  into.ventricular_false_positive += add.ventricular_false_positive;
  into.ventricular_on_fusion += add.ventricular_on_fusion;
  into.ventricular_on_unclassifiable += add.ventricular_on_unclassifiable;
  into.normal_reference += add.normal_reference;
  into.normal_called_ventricular += add.normal_called_ventricular;
}

}  // namespace testsupport
