/*
 * Keeps, for each code in one table, three millisecond times in the recording record that point at
 * example occurrences. Choosing clears the times, takes the first matches of a list and then
 * spreads them over later thirds of the recording. Checking goes over the same table: a time stays
 * while a matching item lies at or shortly before it, otherwise a search puts in an occurrence the
 * row does not hold yet. Beats and events share the templates, which receive the list and a test
 * on the class code. The navigation flags are derived separately, from the list counters.
 */
#include "analysis/example_strips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "document/zk470_doc.h"

namespace analysis {

namespace {

// The kinds that get example strips, in the order they are processed; true for a beat class.
struct StripKind {
  int code;
  bool beat;
};
// Choosing and checking both walk this table, so a new entry is covered by both. Its code is also
// the row index into example_strips.
constexpr std::array<StripKind, 17> kStripKinds = {{{kClassPause, false},
                                                    {kClassBradycardia, false},
                                                    {kClassTachycardia, false},
                                                    {kClassArrhythmia, false},
                                                    {kClassSVES, true},
                                                    {kClassSVCouplet, false},
                                                    {kClassSVTriplet, false},
                                                    {kClassSVTachycardia, false},
                                                    {kClassSVBigeminy, false},
                                                    {kClassSVTrigeminy, false},
                                                    {kClassVES, true},
                                                    {kClassVCouplet, false},
                                                    {kClassVTriplet, false},
                                                    {kClassVTachycardia, false},
                                                    {kClassVBigeminy, false},
                                                    {kClassVTrigeminy, false},
                                                    {kClassRonT, false}}};

using Times = std::array<int32_t, TRecordingData::kExampleStripsPerCode>;

// Absolute arrhythmia is shown by atrial fibrillation and flutter events too.
bool MatchesKind(int item_kind, int kind) {
  // The match goes one way: a fibrillation item counts for kClassArrhythmia, but a search for
  // fibrillation does not accept an arrhythmia item.
  return item_kind == kind || (kind == kClassArrhythmia &&
                               (item_kind == kClassAtrialFibrillation || item_kind == kClassAtrialFlutter));
}

// One third of the recording in samples (whole minutes only).
int64_t ThirdSamples(const CZK470Doc& doc) {
  // For 1440 minutes at 128 samples per second this is 3686400. It is 0 when the recording has no
  // whole minute, and callers must cope with that.
  return static_cast<int64_t>(std::trunc(doc.GetRecordingMinutes() * 60.0 * doc.GetSampleRate() / 3.0));
}

// The first three matches fill the slots wherever they lie, so a kind that occurs in one third
// only still gets its strips. From the fourth match on, the first one in a new third replaces slot
// 1, then slot 2; slot 0 keeps the first occurrence. With thirds of 1000 samples and matches at
// 10, 20, 30, 1500, 1600 and 2500 the slots end as 10, 1500, 2500.
template <class List>
int Choose(CZK470Doc& doc, const List& list, int code, const std::function<bool(int)>& matches) {
  const int64_t third = ThirdSamples(doc);
  std::array<int32_t, 3> slots{};
  int filled = 0;
  int64_t next_third = 1;
  int replace = 1;
  int replacements = 0;
  for (const auto& item : list.Elements()) {
    if (!matches(item.GetClass())) continue;
    if (filled < 3) {
      slots[static_cast<size_t>(filled++)] = item.GetPosition();
      continue;
    }
    // A third of 0 would divide by zero; t stays 0 instead, below next_third, so the first three
    // matches remain.
    const int64_t t = third > 0 ? item.GetPosition() / third : 0;
    if (t >= next_third && replacements < 2) {
      slots[static_cast<size_t>(replace++)] = item.GetPosition();
      ++replacements;
      // Counted on from t, not by one, so that a jump over an empty third does not let a second
      // match from the same third in.
      next_third = t + 1;
    }
  }
  Times& times = doc.GetRecordingData().example_strips[static_cast<size_t>(code)];
  // Slots without a match are written as -1, which also clears whatever the row held before.
  for (int k = 0; k < 3; ++k)
    times[static_cast<size_t>(k)] =
        k < filled ? doc.SamplesToMs(SamplePos{slots[static_cast<size_t>(k)]}).value() : -1;
  return filled > 0 ? 1 : 0;
}

// Whether the strip at m (ms, -1 for none) still starts at an item that stays.
template <class List>
bool StillShown(CZK470Doc& doc, const List& list, int32_t m, int32_t tolerance,
                const std::function<bool(int)>& stays) {
  if (m == -1) return false;
  const int32_t p = doc.MsToSamples(Millis{m}).value();
  const int at = list.FindNextAfterPosition(p, 0) - 1;
  // The item before the next later one is the last at or before p; at is -1 when p lies ahead of
  // the whole list. At 500 samples per second the tolerance is 250, so a strip at 1200 still
  // belongs to an item at 1000, but one at 1300 does not.
  return at >= 0 && stays(list.ElementAt(at)->GetClass()) &&
         int64_t{p} - list.ElementAt(at)->GetPosition() <= tolerance;
}

// The time of the first accepted item no strip shows yet, from start to the end of the list and
// then round from its beginning; -1 when there is none.
template <class List>
int32_t FindUnshown(CZK470Doc& doc, const List& list, const Times& times, int start,
                    const std::function<bool(int)>& accepted) {
  const int count = list.GetSize();
  int32_t found = -1;
  const auto search = [&](int first, int end) {
    for (int i = first; i < end && found == -1; ++i) {
      const auto& item = *list.ElementAt(i);
      if (!accepted(item.GetClass())) continue;
      const int32_t time = doc.SamplesToMs(SamplePos{item.GetPosition()}).value();
      // Compared with the row as it stands, including slots refilled earlier in the same check,
      // which keeps the strips distinct. Both sides are milliseconds, the unit the row stores.
      if (std::find(times.begin(), times.end(), time) == times.end()) found = time;
    }
  };
  search(start, count);
  // Wrapping round: start .. count has just been searched.
  if (found == -1 && start > 0) search(0, start);
  return found;
}

// Tests the slots in order and refills those that lost their item, slot k searching from the start
// of third k so that the strips stay spread out. When the kind does not occur the row is cleared
// without a search.
template <class List>
int Check(CZK470Doc& doc, const List& list, int code, bool occurs, const std::function<bool(int)>& stays,
          const std::function<bool(int)>& accepted) {
  Times& times = doc.GetRecordingData().example_strips[static_cast<size_t>(code)];
  if (!occurs) {
    times.fill(-1);
    return -1;
  }
  const int count = list.GetSize();
  const int64_t third = ThirdSamples(doc);
  const int32_t tolerance = static_cast<int32_t>(std::trunc(doc.GetSampleRate() * 0.5));
  for (int k = 0; k < 3; ++k) {
    int32_t& m = times[static_cast<size_t>(k)];
    if (StillShown(doc, list, m, tolerance, stays)) continue;
    const int64_t from = third * k;
    // The list search takes a 32-bit position; a larger value would wrap in the cast, so it is
    // treated as past the last item and the search begins at 0.
    int start = from > INT32_MAX ? count : list.FindNextAfterPosition(static_cast<int32_t>(from), 0);
    if (start >= count) start = 0;
    m = FindUnshown(doc, list, times, start, accepted);
  }
  return 0;
}

}  // namespace

// With a counter of zero the row is left untouched; ChooseExampleStrips has reset it beforehand.
int ChooseBeatExampleStrips(CZK470Doc& doc, int beat_class) {
  const TQRSList& beats = doc.GetQRSList();
  if (beats.GetCounter(beat_class) < 1) return 0;
  return Choose(doc, beats, beat_class, [beat_class](int c) { return c == beat_class; });
}

// No counter test here: Choose writes -1 itself when nothing matches, and one counter would not
// cover the atrial kinds that count as arrhythmia.
int ChooseEventExampleStrips(CZK470Doc& doc, int event_kind) {
  return Choose(doc, doc.GetEventList(), event_kind,
                [event_kind](int c) { return MatchesKind(c, event_kind); });
}

void ChooseExampleStrips(CZK470Doc& doc) {
  doc.GetRecordingData().ResetExampleStrips();
  for (const StripKind& kind : kStripKinds) {
    if (kind.beat) {
      ChooseBeatExampleStrips(doc, kind.code);
    } else {
      ChooseEventExampleStrips(doc, kind.code);
    }
  }
}

int CheckBeatExampleStrips(CZK470Doc& doc, int beat_class) {
  const TQRSList& beats = doc.GetQRSList();
  const auto is_class = [beat_class](int c) { return c == beat_class; };
  return Check(doc, beats, beat_class, beats.GetCounter(beat_class) >= 1, is_class, is_class);
}

int CheckEventExampleStrips(CZK470Doc& doc, int event_kind) {
  const TEventList& events = doc.GetEventList();
  bool occurs = events.GetCounter(event_kind) > 0;
  if (event_kind == kClassArrhythmia)
    occurs = occurs || events.GetCounter(kClassAtrialFibrillation) > 0 ||
             events.GetCounter(kClassAtrialFlutter) > 0;
  return Check(
      doc, events, event_kind, occurs, [event_kind](int c) { return c == event_kind; },
      [event_kind](int c) { return MatchesKind(c, event_kind); });
}

// Nothing is reset first, because the stored times are the input of the check.
void CheckExampleStrips(CZK470Doc& doc) {
  for (const StripKind& kind : kStripKinds) {
    if (kind.beat) {
      CheckBeatExampleStrips(doc, kind.code);
    } else {
      CheckEventExampleStrips(doc, kind.code);
    }
  }
}

void MarkOccurringKinds(CZK470Doc& doc) {
  std::array<int32_t, kClassCount>& flags = doc.GetNavigationFlags();
  const TQRSList& beats = doc.GetQRSList();
  const TEventList& events = doc.GetEventList();
  for (int k = 0; k < kClassCount; ++k)
    flags[static_cast<size_t>(k)] = beats.GetCounter(k) > 0 || events.GetCounter(k) > 0 ? 1 : 0;
  // This must follow the loop, which sets these flags from the counters, and precede the last
  // test, which can set kClassLeadOff again.
  flags[kClassPaceMaker] = 0;
  flags[kClassLeadOff] = 0;
  flags[kClassArtefact] = 0;
  if (flags[kClassSVTrigeminy] != 0) flags[kClassSVBigeminy] = 1;
  if (flags[kClassAtrialFibrillation] != 0 || flags[kClassAtrialFlutter] != 0) flags[kClassArrhythmia] = 1;
  if (flags[kClassRecorderMinute] != 0 || flags[kClassBattOff] != 0) flags[kClassLeadOff] = 1;
}

}  // namespace analysis
