// Positions, time spans, the minute-block cache, navigation and the heart-rate extremes.

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <span>

#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/heart_rate_trend.h"
#include "document/raw_ecg_data.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "win/prompt.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int32_t kMsPerMinute = platform::kMsPerMinute;

// The range test relies on the supraventricular pattern codes being contiguous, so a class code
// placed between the two ends would count as a pattern too.
bool IsSVPatternKind(int kind) { return kind >= kClassSVCouplet && kind <= kClassSVTrigeminy; }
// R-on-T has its own test beside the range, yet it follows the same flag as the other ventricular
// patterns in Stops.
bool IsVPatternKind(int kind) {
  return (kind >= kClassVCouplet && kind <= kClassVTrigeminy) || kind == kClassRonT;
}
bool IsPatternKind(int kind) { return IsSVPatternKind(kind) || IsVPatternKind(kind); }

// The classes the event navigation stops at: those whose navigation flag is set.
class NavigationStops {
 public:
  // The span is a view of the flags and owns nothing, so this object must not outlive the array it
  // was built from.
  explicit NavigationStops(std::span<const int32_t> flags) : flags_(flags) {}
  bool Flagged(int code) const { return IsValidClassCode(code) && flags_[static_cast<size_t>(code)] != 0; }
  // A flagged class, or a pattern run of flagged VES or SVES.
  bool Stops(const TEvent& event) const {
    // The backward search uses this wider test. With just the VES flag set it stops at the start
    // of a ventricular run, where the forward search, which asks Flagged alone, passes the run
    // event by.
    const int kind = event.GetClass();
    return Flagged(kind) || (IsVPatternKind(kind) && Flagged(kClassVES)) ||
           (IsSVPatternKind(kind) && Flagged(kClassSVES));
  }

 private:
  std::span<const int32_t> flags_;
};

// Inside a beat-pattern run that began at or before the position, the search goes on behind the
// run; e is the first event after the position.
int SkipRunAtPosition(const CZK470Doc& doc, const TEventList& events, int e, Millis position,
                      const NavigationStops& stops) {
  // With e at 0 no event begins at or before the position, and there is no element e - 1 to read.
  if (e <= 0) return e;
  const int32_t shared_start = events.ElementAt(e - 1)->GetPosition();
  for (int j = e - 1; j >= 0 && events.ElementAt(j)->GetPosition() == shared_start; --j) {
    const TEvent& run = *events.ElementAt(j);
    if (!IsPatternKind(run.GetClass())) continue;
    // The run covers its start but not its end: a position exactly on the end counts as behind the
    // run, and e stands.
    if (doc.SamplesToMs(SamplePos{run.GetPosition()}) > position ||
        position >= doc.SamplesToMs(SamplePos{run.GetEnd()}))
      return e;
    // The search finds events strictly after the given position. For a run from 1000 to 1800 and a
    // flagged event starting at 1800, searching after 1800 would miss that event, so the search
    // starts from 1799.
    const bool next_joins = j + 1 < events.GetSize() &&
                            events.ElementAt(j + 1)->GetPosition() == run.GetEnd() &&
                            stops.Flagged(events.ElementAt(j + 1)->GetClass());
    return events.FindNextAfterPosition(next_joins ? run.GetEnd() - 1 : run.GetEnd(), 0);
  }
  return e;
}

// -1 for none.
int NextFlaggedEvent(const TEventList& events, int from, const NavigationStops& stops) {
  for (int i = from; i < events.GetSize(); ++i)
    if (stops.Flagged(events.ElementAt(i)->GetClass())) return i;
  return -1;
}

// A position inside the last event, a pattern run of flagged VES or SVES, moves to its end.
int32_t PastLastRun(const TEventList& events, int32_t s, const NavigationStops& stops) {
  // The beat search starts from the result, so the single beats inside such a run are not stops of
  // their own. With a last run from 5000 to 9000, s = 6000 becomes 9000 and the next beat looked
  // at lies behind 9000.
  if (events.GetSize() == 0) return s;
  const TEvent& last = *events.ElementAt(events.GetSize() - 1);
  const int kind = last.GetClass();
  const bool stopping_run = (IsSVPatternKind(kind) && stops.Flagged(kClassSVES)) ||
                            (IsVPatternKind(kind) && stops.Flagged(kClassVES));
  return stopping_run && last.GetPosition() <= s && s <= last.GetEnd() ? last.GetEnd() : s;
}

// A beat other than normal whose class is flagged.
bool StopsAtBeat(const TQRSList& beats, int i, const NavigationStops& stops) {
  // Normal beats are ruled out even when their flag is set, since otherwise nearly each step would
  // end at the next beat.
  const int beat_class = beats.ElementAt(i)->GetClass();
  return beat_class != kClassNormal && stops.Flagged(beat_class);
}

// -1 for none.
int NextFlaggedBeat(const TQRSList& beats, int from, const NavigationStops& stops) {
  for (int i = from; i < beats.GetSize(); ++i)
    if (StopsAtBeat(beats, i, stops)) return i;
  return -1;
}

// A start of -1 is allowed: the loop does not run and the answer is -1.
int PreviousFlaggedBeat(const TQRSList& beats, int from, const NavigationStops& stops) {
  for (int i = from; i >= 0; --i)
    if (StopsAtBeat(beats, i, stops)) return i;
  return -1;
}

// Events sharing one start: the backward search begins at the last pattern event among them,
// else at the first.
int PreviousSearchStart(const TEventList& events, int from) {
  // This also returns a start of -1 unchanged, before an element is read.
  if (from <= 0 || events.ElementAt(from)->GetPosition() != events.ElementAt(from - 1)->GetPosition())
    return from;
  const int32_t shared = events.ElementAt(from)->GetPosition();
  int first = from;
  while (first > 0 && events.ElementAt(first - 1)->GetPosition() == shared) --first;
  // For three events at one start of which the second is a pattern, the search begins at the
  // second; without a pattern it begins at the first of the three.
  for (int j = from; j >= first; --j)
    if (IsPatternKind(events.ElementAt(j)->GetClass())) return j;
  return first;
}

// As in PreviousFlaggedBeat, a start of -1 gives -1. Stops, not Flagged, decides here, so runs of
// flagged beats count as stops.
int PreviousStoppingEvent(const TEventList& events, int from, const NavigationStops& stops) {
  for (int i = from; i >= 0; --i)
    if (stops.Stops(*events.ElementAt(i))) return i;
  return -1;
}

}  // namespace

// Time units

double CZK470Doc::GetSampleRate() const {
  // Without a recording, or with a rate that is not positive, the default rate keeps the
  // conversions between time and samples usable.
  if (raw_data_ && raw_data_->GetSampleRate() > 0.0) return raw_data_->GetSampleRate();
  return kDefaultSampleRate;
}

SamplePos CZK470Doc::MsToSamples(Millis time) const { return ToSamples(time, GetSampleRate()); }

Millis CZK470Doc::SamplesToMs(SamplePos position) const { return ToMillis(position, GetSampleRate()); }

// Days, hours and clock times

int CZK470Doc::GetRecordingMinutes() const { return raw_data_ ? raw_data_->GetWholeMinutes() : 0; }

// A recording of exactly 1440 minutes is still a single day.
bool CZK470Doc::IsMultiDayRecording() const { return GetRecordingMinutes() > kMinutesPerDay; }

// A day that has begun counts in full: 1441 minutes give 2 days, 0 minutes give 0.
int CZK470Doc::GetDayCount() const { return (GetRecordingMinutes() + kMinutesPerDay - 1) / kMinutesPerDay; }

// Days count from 1 here, and 99 stands for the whole recording. Hours are rounded up: 1500
// minutes are 25 hours, so day 1 has 24, day 2 has 1 and day 3 has 0.
int CZK470Doc::GetHoursInDay(int day) const {
  const int hours = (GetRecordingMinutes() + 59) / 60;
  if (day == 99) return hours;
  return std::clamp(hours - (day - 1) * 24, 0, 24);
}

// Here day 0 is the first day, unlike in GetHoursInDay: 1500 minutes give 1440 for day 0 and 60
// for day 1. The value 99 again means the whole recording.
int CZK470Doc::GetMinutesInDay(int day) const {
  const int minutes = GetRecordingMinutes();
  if (day == 99) return minutes;
  return std::clamp(minutes - day * kMinutesPerDay, 0, kMinutesPerDay);
}

// The label is empty for a recording of one day or less, so callers can append it without asking
// first.
std::string CZK470Doc::GetDayLabel(int day) const {
  if (GetRecordingMinutes() <= kMinutesPerDay) return {};
  // The label comes from the language pack even while the program's own resources are chosen.
  platform::ResourceContext& resources = platform::Resources();
  const bool exe_chosen = resources.ExeResourcesChosen();
  if (exe_chosen) resources.UseLanguageResources();
  std::string label = document::DocString(document::strings::kDayLabel);
  // Puts back the choice found on entry, so that the caller's later resource lookups are not
  // redirected.
  if (exe_chosen) resources.UseExeResources();
  return label + std::to_string(day);
}

// Second 86399 still belongs to day 1, second 86400 to day 2.
std::string CZK470Doc::GetDayLabelAt(int seconds) const { return GetDayLabel(seconds / 86400 + 1); }

// The start time is a count of days whose fraction is the time of day: a fraction of 0.75 gives
// 64800, which is 18:00. Rounding a fraction just below 1 can give 86400, and the remainder turns
// that into 0.
int CZK470Doc::StartSecondOfDay() const {
  const double days = recording_.start_time.days;
  if (!std::isfinite(days)) return 0;
  const double fraction = days - std::floor(days);
  return static_cast<int>(std::llround(fraction * 86400.0)) % 86400;
}

// Counts minutes from the full hour in which the recording started. With a start at 22:50 and a
// span beginning at minute 135 this is 50 + 135 = 185, which the callers split into 3 hours and 5
// minutes.
int CZK470Doc::ClockTotalMinutes(int32_t span_start_minute) const {
  return (StartSecondOfDay() / 60) % 60 + span_start_minute;
}

// The hour is not wrapped at midnight: a start at 22:50 and span minute 135 give hour 25, not 1.
int CZK470Doc::GetSpanStartClockHour() const {
  return StartSecondOfDay() / 3600 + ClockTotalMinutes(span_start_minute_) / 60;
}
int CZK470Doc::GetSpanStartClockMinute() const { return ClockTotalMinutes(span_start_minute_) % 60; }
// Spans begin on whole minutes of the recording, so their second is that of the recording's start.
int CZK470Doc::GetSpanStartClockSecond() const { return StartSecondOfDay() % 60; }
int CZK470Doc::GetPrintSpanStartClockHour() const {
  return StartSecondOfDay() / 3600 + ClockTotalMinutes(print_start_minute_) / 60;
}
int CZK470Doc::GetPrintSpanStartClockMinute() const { return ClockTotalMinutes(print_start_minute_) % 60; }
int CZK470Doc::GetPrintSpanStartClockSecond() const { return StartSecondOfDay() % 60; }

// Returns whether the start of the span changed, which the navigation uses to decide if the views
// need an update. A position outside the span, or keep_if_inside being false, leads to a new
// search for the start.
bool CZK470Doc::AdjustTimeSpanToPosition(bool keep_if_inside) {
  const int32_t minute = current_position_ / kMsPerMinute;
  if (keep_if_inside && span_start_minute_ <= minute && minute < span_start_minute_ + span_length_)
    return false;
  int32_t start = 0;
  // Starts lie on multiples of the step: with step 30, length 60 and minute 100 the start goes 0,
  // 30, 60. In a recording of 110 minutes it is then pulled back to 50, so that the span ends with
  // the recording. A step of 0 would keep the loop from ending, hence the test.
  if (span_step_ > 0) {
    while (minute >= start + span_length_) start += span_step_;
    // A span longer than the recording starts at its beginning.
    start = std::max(0, std::min(start, GetRecordingMinutes() - span_length_));
  }
  const int32_t previous = span_start_minute_;
  span_start_minute_ = start;
  // The limits in milliseconds are derived from the start minute and must change together with it.
  span_start_ms_ = start * kMsPerMinute;
  span_end_ms_ = (start + span_length_) * kMsPerMinute;
  return start != previous;
}

// Minute-block cache

void CZK470Doc::FreeChannelMinutes(MinuteBlockArrays& arrays, int set_number) {
  // The arrays are indexed by position within the channel set, not by channel number, and three
  // positions at most are used.
  const int count = std::min(document::Context().ChannelSetByNumber(set_number).count, 3);
  for (int k = 0; k < count; ++k) {
    arrays[static_cast<size_t>(k)].clear();
    arrays[static_cast<size_t>(k)].shrink_to_fit();
  }
}

// Returns the number of minutes loaded per position. Without a recording it returns 0 and leaves
// the arrays as they were.
int CZK470Doc::LoadChannelMinutes(MinuteBlockArrays& arrays, Millis start, int32_t length_ms,
                                  bool whole_minutes, int set_number) {
  const int32_t start_ms = start.value();
  if (!raw_data_ || raw_data_->GetWholeMinutes() <= 0) return 0;
  const int32_t first = start_ms / kMsPerMinute;
  int64_t length = length_ms;
  // One minute is added because a stretch that starts inside a minute can reach into one more:
  // start 30000 and length 60000 become 120000, which is minutes 0 and 1. The addition is left out
  // when whole_minutes is set and start and end share a minute. The sum is formed in 64 bits so
  // that it cannot overflow.
  if (!(whole_minutes && first == (int64_t{start_ms} + length_ms) / kMsPerMinute)) length += kMsPerMinute;
  const int n = length <= 0 ? 0 : static_cast<int>((length + kMsPerMinute - 1) / kMsPerMinute);
  const document::ChannelSet& set = document::Context().ChannelSetByNumber(set_number);
  const int positions = std::min(set.count, 3);
  // The blocks are appended below, so the old ones must go first; afterwards element i of each
  // array used is minute first + i.
  FreeChannelMinutes(arrays, set_number);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < positions; ++k)
      arrays[static_cast<size_t>(k)].push_back(
          raw_data_->GetChannelMinute(set.channels[static_cast<size_t>(k)], first + i));
  return n;
}

// Navigation

bool CZK470Doc::GoToNextEvent() {
  // Finds the next flagged event and the next flagged beat separately and goes to the nearer one,
  // after stepping over a pattern run the position lies in.
  const NavigationStops stops(navigation_flags_);
  int e = events_.FindNextAfterPosition(MsToSamples(GetCurrentPosition()).value(), 0);
  e = SkipRunAtPosition(*this, events_, e, GetCurrentPosition(), stops);
  const int event_candidate = NextFlaggedEvent(events_, e, stops);
  const int32_t s = PastLastRun(events_, MsToSamples(GetCurrentPosition()).value(), stops);
  const int beat_candidate = NextFlaggedBeat(beats_, beats_.FindNextAfterPosition(s, 0), stops);

  constexpr int32_t kNone = INT32_MAX;
  const int32_t event_start =
      event_candidate >= 0 ? events_.ElementAt(event_candidate)->GetPosition() : kNone;
  const int32_t beat_position = beat_candidate >= 0 ? beats_.ElementAt(beat_candidate)->GetPosition() : kNone;
  int32_t target = kNone;
  // An event and a beat at the same position lead to the same target, so the order of the tests
  // does not matter then.
  if (beat_candidate >= 0 && (event_candidate < 0 || event_start > beat_position)) {
    target = beat_position;
  } else if (event_candidate >= 0) {
    target = event_start;
  }
  // With nothing ahead the user is told and the position stays where it is.
  if (target == kNone) {
    ShowMessage(document::DocString(document::strings::kNoFurtherEvent), win::kMbIconInformation);
    return false;
  }
  SetCurrentPosition(SamplesToMs(SamplePos(target)), 0);
  // The span follows current_position_, so the position has to be set before this call.
  if (AdjustTimeSpanToPosition(true)) UpdateAllViews(nullptr, hint::kSpanMoved);
  return true;
}

bool CZK470Doc::GoToPreviousEvent() {
  // One sample back, so that a stop at the current position is not found again.
  // FindNextAfterPosition minus 1 then gives the last element at or before s.
  const int32_t s = MsToSamples(GetCurrentPosition()).value() - 1;
  const NavigationStops stops(navigation_flags_);
  const int from = PreviousSearchStart(events_, events_.FindNextAfterPosition(s, 0) - 1);
  const int event_candidate = PreviousStoppingEvent(events_, from, stops);
  const int beat_candidate = PreviousFlaggedBeat(beats_, beats_.FindNextAfterPosition(s, 0) - 1, stops);

  int32_t target = 0;
  if (event_candidate < 0 && beat_candidate < 0) {
    ShowMessage(document::DocString(document::strings::kNoFurtherEvent), win::kMbIconInformation);
    return false;
  }
  if (beat_candidate < 0) {
    target = events_.ElementAt(event_candidate)->GetPosition();
  } else if (event_candidate < 0) {
    target = beats_.ElementAt(beat_candidate)->GetPosition();
  } else {
    const TEvent& event = *events_.ElementAt(event_candidate);
    const int32_t beat_position = beats_.ElementAt(beat_candidate)->GetPosition();
    // The later start wins, except that a run reaching up to the beat takes precedence: for a run
    // from 2000 to 4000 and a beat at 3500 the target is 2000, the start of the run.
    const bool event_wins = event.GetPosition() >= beat_position ||
                            (IsPatternKind(event.GetClass()) && event.GetEnd() >= beat_position);
    target = event_wins ? event.GetPosition() : beat_position;
  }
  SetCurrentPosition(SamplesToMs(SamplePos(target)), 0);
  if (AdjustTimeSpanToPosition(true)) UpdateAllViews(nullptr, hint::kSpanMoved);
  return true;
}

bool CZK470Doc::GoToExtreme(int group, bool maximum) {
  const int32_t position = Extreme(group, maximum ? kPosMax : kPosMin);
  // A position of -1 marks an extreme that was not found.
  if (position == -1) return false;
  SetCurrentPosition(SamplesToMs(SamplePos(position)), 0);
  return true;
}

bool CZK470Doc::GoToRRMax() {
  if (!GoToExtreme(kRRGroup, true)) return false;
  // Rounds down to the full second, so 83456 ms becomes 83000.
  SetCurrentPosition(Millis(current_position_ / 1000 * 1000), 0);
  return true;
}

bool CZK470Doc::GoToSTPosition(int st_index) {
  if (st_index < 0 || st_index >= TRecordingData::kStChannels) return false;
  const int32_t position = recording_.deepest_st_position[static_cast<size_t>(st_index)];
  if (position == -1) return false;
  SetCurrentPosition(SamplesToMs(SamplePos(position)), 0);
  return true;
}

// Heart-rate extremes

void CZK470Doc::StoreExtreme(int group, bool maximum, int32_t value, int32_t position, int32_t beat) {
  // Each group has six slots in one flat block: position, beat and value, for the minimum and for
  // the maximum.
  const size_t at = static_cast<size_t>(group * 6);
  // The working copy and the recording's copy are written together, so that they do not drift
  // apart.
  for (auto* block : {&extremes_, &recording_.extremes}) {
    (*block)[at + (maximum ? kPosMax : kPosMin)] = position;
    (*block)[at + (maximum ? kBeatMax : kBeatMin)] = beat;
    (*block)[at + (maximum ? kValueMax : kValueMin)] = value;
  }
}

// Mode 0 stores without conditions and without marking the document as modified. Mode 1 renews
// after a recalculation, mode 2 fills in a missing extreme, and mode 3 stores when position or
// beat differ. Other modes do nothing.
void CZK470Doc::SetExtreme(int group, bool maximum, int32_t value, int32_t position, int32_t beat, int mode) {
  const int32_t stored_position = Extreme(group, maximum ? kPosMax : kPosMin);
  const int32_t stored_beat = Extreme(group, maximum ? kBeatMax : kBeatMin);
  const int32_t stored_value = Extreme(group, maximum ? kValueMax : kValueMin);
  switch (mode) {
    case 0:
      StoreExtreme(group, maximum, value, position, beat);
      return;
    case 1: {
      // The check of stored_beat against the list also protects the ElementAt below, as edits may
      // have shortened the list since the extreme was stored.
      const bool stored_valid =
          stored_value > 0 && stored_position != -1 && stored_beat >= 0 && stored_beat < beats_.GetSize();
      // The same beat with the same value is the same extreme; an edit beside that beat (a deleted
      // neighbour lengthens its interval) changes the value in place, which must not stay stale.
      if (stored_valid &&
          (position <= -1 || beat <= -1 ||
           (beats_.ElementAt(stored_beat)->GetPosition() == position && value == stored_value)))
        return;
      break;
    }
    case 2:
      if (!(stored_value <= 0 || stored_position == -1 || stored_beat == -1)) return;
      break;
    case 3:
      // A change of the value alone is not enough in this mode.
      if (position == stored_position && beat == stored_beat) return;
      break;
    default:
      return;
  }
  StoreExtreme(group, maximum, value, position, beat);
  SetModifiedFlag(true);
}

void CZK470Doc::RecalcHeartRateExtremes(int redo_ron_t, int redo_arrhythmia, int update_views,
                                        document::HeartRatePassDetectors* detectors) {
  // Without the analysis' detectors the kinds cannot be found again: the events stay as they are.
  const bool can_detect = detectors != nullptr;
  const bool ron_t = redo_ron_t != 0 && can_detect;
  const bool arrhythmia = redo_arrhythmia != 0 && can_detect;
  // The old events go before the trend runs, because its detectors add these kinds anew and would
  // otherwise duplicate them.
  if (ron_t) RemoveEventsOfKind(kClassRonT);
  if (arrhythmia) RemoveEventsOfKind(kClassArrhythmia);
  auto trend = std::make_unique<THeartRateTrend>(*this);
  trend->ComputeExtremes(ron_t, arrhythmia, detectors);
  // Mode 1 keeps a valid stored extreme when the trend found none, that is, when its position or
  // beat is -1.
  SetHRMin(trend->HRMin().value, SamplePos(trend->HRMin().position), trend->HRMin().beat, 1);
  SetHRMax(trend->HRMax().value, SamplePos(trend->HRMax().position), trend->HRMax().beat, 1);
  SetSinusHRMin(trend->SinusMin().value, SamplePos(trend->SinusMin().position), trend->SinusMin().beat, 1);
  SetSinusHRMax(trend->SinusMax().value, SamplePos(trend->SinusMax().position), trend->SinusMax().beat, 1);
  SetRRMin(trend->RRMin().value, SamplePos(trend->RRMin().position), trend->RRMin().beat, 1);
  SetRRMax(trend->RRMax().value, SamplePos(trend->RRMax().position), trend->RRMax().beat, 1);
  SetNNMin(trend->NNMin().value, SamplePos(trend->NNMin().position), trend->NNMin().beat, 1);
  SetNNMax(trend->NNMax().value, SamplePos(trend->NNMax().position), trend->NNMax().beat, 1);
  trend.reset();
  // The flags are tested as requested, not as carried out, so a redo that lacked detectors also
  // leaves the views without this hint.
  if (redo_ron_t == 0 && redo_arrhythmia == 0 && update_views != 0) {
    TCountsHint counts(events_.Counters(), beats_.Counters());
    counts.marks[kClassBradycardia] = 1;
    counts.marks[kClassTachycardia] = 1;
    UpdateAllViews(nullptr, hint::kCountsChanged, &counts);
  }
}
