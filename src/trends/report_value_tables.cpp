// The per-hour and per-day tables of TReportValues.

#include <algorithm>
#include <cmath>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/heart_rate_trend.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "trends/report_values.h"

namespace {

// Marks an hour without an ST episode. It is also the starting value in the search for the lowest
// level, so it must stay above real levels.
constexpr double kReportValueTablesNoSTValue = 10000.0;
constexpr int kMsPerMinute = platform::kMsPerMinute;

// Hours without a hit show a dash, whereas the day sums of WriteDayRow show 0.
std::string CountText(int count) { return count == 0 ? "-" : std::to_string(count); }

// The day-table row of a beat class or event kind; -1 when the table has none.
int DayRowOfBeatClass(int beat_class) {
  // A class without a row is still counted per hour; only the day table is left alone.
  switch (beat_class) {
    case kClassSVES:
      return TReportValues::kRowSves;
    case kClassVES:
      return TReportValues::kRowVes;
    case kClassArtefact:
      return TReportValues::kRowArtefacts;
    default:
      return -1;
  }
}

// Atrial fibrillation and flutter have no row of their own. They enter the day table through the
// count for kClassArrhythmia.
int DayRowOfEventKind(int kind) {
  switch (kind) {
    case kClassBradycardia:
      return TReportValues::kRowBradycardias;
    case kClassTachycardia:
      return TReportValues::kRowTachycardias;
    case kClassPause:
      return TReportValues::kRowPauses;
    case kClassArrhythmia:
      return TReportValues::kRowAbsArrhythmias;
    case kClassSVCouplet:
      return TReportValues::kRowSvCouplets;
    case kClassSVTriplet:
      return TReportValues::kRowSvTriplets;
    case kClassSVTachycardia:
      return TReportValues::kRowSvts;
    case kClassSVBigeminy:
      return TReportValues::kRowSvBigeminies;
    case kClassSVTrigeminy:
      return TReportValues::kRowSvTrigeminies;
    case kClassVCouplet:
      return TReportValues::kRowVCouplets;
    case kClassVTriplet:
      return TReportValues::kRowVTriplets;
    case kClassVTachycardia:
      return TReportValues::kRowVts;
    case kClassVBigeminy:
      return TReportValues::kRowVBigeminies;
    case kClassVTrigeminy:
      return TReportValues::kRowVTrigeminies;
    case kClassRonT:
      return TReportValues::kRowRonT;
    case kClassMarker:
      return TReportValues::kRowMarkers;
    case kClassLeadOff:
      return TReportValues::kRowLeadOff;
    default:
      return -1;
  }
}

// The kinds that are counted together when the absolute arrhythmias are asked for.
bool IsAbsArrhythmiaKind(int kind) {
  return kind == kClassArrhythmia || kind == kClassAtrialFibrillation || kind == kClassAtrialFlutter;
}

}  // namespace

// Sums whatever hour_counts_ holds at the moment, so it must run right after the count it belongs
// to. Day 1, for example, takes hours 24 to 47.
void TReportValues::WriteDayRow(int row) {
  for (int d = 0; d < kDays; ++d) {
    int sum = 0;
    for (int h = 24 * d; h < 24 * d + 24; ++h) sum += hour_counts_[h];
    day_table_[row][d] = std::to_string(sum);
  }
}

void TReportValues::FillHourLabels(bool with_day) {
  const double days = doc_.GetRecordingData().start_time.days;
  // The fraction of the day number is the time of day: 0.4375 gives 37,800 seconds, which is
  // 10:30. In the last half second before midnight the rounding yields 86,400, and the remainder
  // turns that into 0.
  const int start_second = static_cast<int>(std::llround((days - std::floor(days)) * 86400.0)) % 86400;
  int hour = start_second / 3600;
  const int minute = start_second % 3600 / 60;
  const TTimeFormatter times(locale_);
  for (int i = 0; i < kHours; ++i) {
    // Each label keeps the minute of the start, so a recording begun at 10:30 has 10:30, 11:30 and
    // so on.
    hour_texts_[i] = times.FormatHourLabel((hour * 60 + minute) * kMsPerMinute, 2);
    // The day number counts blocks of 24 hours from the recording's start, so it changes at index
    // 24 and not at midnight.
    if (with_day) hour_texts_[i] += doc_.GetDayLabel(i / 24 + 1);
    hour = (hour + 1) % 24;
  }
}

// Fills the same hour counts and texts as CountEventsPerHour, and FillHourLabels writes the same
// texts. The caller has to read them before the next of these calls.
void TReportValues::CountBeatsPerHour(int beat_class) {
  hour_counts_.fill(0);
  const TQRSList& beats = doc_.GetQRSList();
  for (int i = 0; i < beats.GetSize(); ++i) {
    const TQRSComplex& beat = *beats.ElementAt(i);
    if (beat.GetClass() != beat_class) continue;
    const int h = HourOf(beat.GetPosition());
    // Beats outside the table's hours are left out of both the hour counts and the day sums.
    if (h >= 0 && h < kHours) ++hour_counts_[h];
  }
  for (int h = 0; h < kHours; ++h) hour_texts_[h] = CountText(hour_counts_[h]);
  const int row = DayRowOfBeatClass(beat_class);
  if (row >= 0) WriteDayRow(row);
}

// Returns the number of hours with at least one event, not the number of events: five pauses
// within one hour give 1.
int TReportValues::CountEventsPerHour(int event_kind) {
  hour_counts_.fill(0);
  const TEventList& events = doc_.GetEventList();
  const bool abs_arrhythmia = event_kind == kClassArrhythmia;
  for (int i = 0; i < events.GetSize(); ++i) {
    const TEvent& event = *events.ElementAt(i);
    const int kind = event.GetClass();
    // Only a request for kClassArrhythmia widens the match. A request for atrial fibrillation
    // counts that kind alone and writes no day row.
    if (kind != event_kind && !(abs_arrhythmia && IsAbsArrhythmiaKind(kind))) continue;
    const int h = HourOf(event.GetPosition());
    if (h >= 0 && h < kHours) ++hour_counts_[h];
  }
  int hours_with_events = 0;
  for (int h = 0; h < kHours; ++h) {
    hour_texts_[h] = CountText(hour_counts_[h]);
    if (hour_counts_[h] != 0) ++hours_with_events;
  }
  const int row = DayRowOfEventKind(event_kind);
  if (row >= 0) WriteDayRow(row);
  return hours_with_events;
}

namespace {

// A 0 means that the day has no valid rate; the caller shows it as a dash.
struct DayHeartRates {
  int minimum = 0;
  int maximum = 0;
  int mean = 0;
};

// Only hours with a valid heart rate count: an hour of lead-off inside the day must not pull its
// mean down, and a day without any has no minimum to show. The mean is the day's beats per minute
// over its valid intervals, rounded once.
DayHeartRates DayHeartRatesOf(const THeartRateTrend& trend, int day) {
  DayHeartRates rates;
  for (int h = 24 * day; h < 24 * day + 24; ++h) {
    const int bin_min = trend.GetBinMin(h);
    // Hours with -1 or 0 are skipped, and a minimum of 0 means none found yet. Hours of -1, 62 and
    // 55 give 55.
    if (bin_min > 0 && (rates.minimum == 0 || bin_min < rates.minimum)) rates.minimum = bin_min;
    // Starting from 0, the maximum ignores hours marked -1.
    rates.maximum = std::max(rates.maximum, trend.GetBinMax(h));
  }
  rates.mean = trend.GetMeanOverBins(24 * day, 24 * day + 24);
  return rates;
}

}  // namespace

// Beats of every class are counted here, unlike in CountBeatsPerHour, and the shared hour counts
// stay untouched.
void TReportValues::FillHourlyHeartRateTable() {
  std::array<int, kHours> beats_per_hour{};
  const TQRSList& beats = doc_.GetQRSList();
  for (int i = 0; i < beats.GetSize(); ++i) {
    const int h = HourOf(beats.ElementAt(i)->GetPosition());
    if (h >= 0 && h < kHours) ++beats_per_hour[h];
  }
  for (int d = 0; d < kDays; ++d) {
    day_beat_totals_[d] = 0;
    for (int h = 24 * d; h < 24 * d + 24; ++h) day_beat_totals_[d] += beats_per_hour[h];
  }

  // Must come before the first use of trend_ below.
  EnsureTrend();
  // The value -1 stands for no rate. A count of 0 in a recorded hour is still written as 0.
  const auto number = [](int value) { return value == -1 ? std::string("-") : std::to_string(value); };
  // Hours after the recording's end were not recorded: no count and no rate, not zeros.
  const int recorded_hours = doc_.GetHoursInDay(99);
  for (int h = 0; h < kHours; ++h) {
    // With 30 recorded hours, indices 0 to 29 show numbers and all from 30 on show dashes.
    if (h >= recorded_hours) {
      hour_beat_texts_[h] = hour_min_texts_[h] = hour_mean_texts_[h] = hour_max_texts_[h] = "-";
      continue;
    }
    hour_beat_texts_[h] = number(beats_per_hour[h]);
    hour_min_texts_[h] = number(trend_->GetBinMin(h));
    hour_mean_texts_[h] = number(trend_->GetBinMean(h));
    hour_max_texts_[h] = number(trend_->GetBinMax(h));
  }

  // In this row the three columns are minimum, mean and maximum of the whole recording, not days.
  day_table_[kRowRecordingHeartRate][0] = number(doc_.GetHRMinValue()) + "*";
  day_table_[kRowRecordingHeartRate][1] = std::to_string(trend_->GetMeanHeartRate());
  day_table_[kRowRecordingHeartRate][2] = number(doc_.GetHRMaxValue()) + "*";

  for (int d = 0; d < kDays; ++d) {
    // GetHoursInDay counts days from 1, DayHeartRatesOf from 0. A day without recorded hours keeps
    // zeros and ends up as dashes.
    const DayHeartRates rates = doc_.GetHoursInDay(d + 1) > 0 ? DayHeartRatesOf(*trend_, d) : DayHeartRates{};
    std::string min_text = "-*";
    std::string mean_text = "-";
    std::string max_text = "-*";
    if (rates.minimum > 0) min_text = std::to_string(rates.minimum) + "*";
    if (rates.mean > 0) mean_text = std::to_string(rates.mean);
    if (rates.maximum > 0) max_text = std::to_string(rates.maximum) + "*";
    day_table_[kRowDayMinHeartRate][d] = min_text;
    day_table_[kRowDayMeanHeartRate][d] = mean_text;
    day_table_[kRowDayMaxHeartRate][d] = max_text;
  }
}

// With a channel out of range the loop over the episodes is skipped, so every hour shows a dash.
void TReportValues::FillHourlySTTable(int st_channel) {
  st_levels_.fill(kReportValueTablesNoSTValue);
  st_slopes_.fill(kReportValueTablesNoSTValue);
  st_longest_.fill(-1);
  if (st_channel >= 0 && st_channel < TRecordingData::kStChannels) {
    for (const TSTDetail& episode : doc_.GetRecordingData().st_episodes[st_channel].Elements()) {
      const TSTPoint& onset = episode.points[TSTDetail::kOnset];
      const TSTPoint& extreme = episode.points[TSTDetail::kExtreme];
      // An episode belongs wholly to the hour of its onset, even if it runs on into the next one.
      const int h = HourOf(onset.position);
      if (h < 0 || h >= kHours) continue;
      // The lowest level of the hour wins and brings its own slope along: after -1.2, an episode
      // with -2.5 replaces both values. With equal levels the earlier episode stays.
      if (extreme.level < st_levels_[h]) {
        st_levels_[h] = extreme.level;
        st_slopes_[h] = extreme.slope;
      }
      // The length is in samples and is compared on its own, so the longest episode need not be
      // the deepest one.
      const int length = episode.points[TSTDetail::kEnd].position - onset.position;
      if (length > st_longest_[h]) st_longest_[h] = length;
    }
  }
  const TNumberFormatter numbers;
  const TNumberFormatter::Separators separators = TNumberFormatter::ForCurrentLanguage();
  const int rate = SampleRate();
  for (int h = 0; h < kHours; ++h) {
    st_level_texts_[h] = st_levels_[h] == kReportValueTablesNoSTValue
                             ? "-"
                             : numbers.FormatFixed(st_levels_[h], 1, separators);
    st_slope_texts_[h] = st_slopes_[h] == kReportValueTablesNoSTValue
                             ? "-"
                             : numbers.FormatFixed(st_slopes_[h], 1, separators);
    // The test is for -1 because an episode may have length 0. The division drops part seconds,
    // and the first five characters of the duration text are kept.
    st_longest_texts_[h] = st_longest_[h] == -1 ? "-" : GetDurationText(st_longest_[h] / rate).substr(0, 5);
  }
}

// Both outputs are optional and are set to 0 first, so they hold defined values even when the
// result is false.
bool TReportValues::GetMaxSTDepression(int st_channel, int* seconds, double* level) const {
  if (seconds != nullptr) *seconds = 0;
  if (level != nullptr) *level = 0.0;
  if (st_channel < 0 || st_channel >= TRecordingData::kStChannels) return false;
  const TRecordingData& recording = doc_.GetRecordingData();
  const int32_t p = recording.deepest_st_position[st_channel];
  // Here -1 means that the channel has no deepest position.
  if (p == -1) return false;
  for (const TSTDetail& episode : recording.st_episodes[st_channel].Elements()) {
    // Both ends of an episode belong to it, so a position exactly on the onset or the end is
    // found.
    if (episode.points[TSTDetail::kOnset].position <= p && p <= episode.points[TSTDetail::kEnd].position) {
      const TSTPoint& extreme = episode.points[TSTDetail::kExtreme];
      // The time is that of the episode's extreme point, in whole seconds from the recording's
      // start, and not that of the position used for the search.
      if (seconds != nullptr) *seconds = static_cast<int>(extreme.position / doc_.GetSampleRate());
      if (level != nullptr) *level = extreme.level;
      return true;
    }
  }
  // The position lies in no episode of the list, so there is no level to report.
  return false;
}

// Cells

namespace {

// Reads a table entry and gives the fallback for any index outside it, so the getters below accept
// every hour. Table and fallback must have the same type, which is why the callers pass
// std::string() and not a literal.
template <typename T, size_t N>
T Cell(const std::array<T, N>& table, int index, T none) {
  return index >= 0 && index < static_cast<int>(N) ? table[static_cast<size_t>(index)] : none;
}

}  // namespace

// Gives the text of whichever filled the hour texts last: the labels, a beat count or an event
// count.
std::string TReportValues::GetHourText(int hour) const { return Cell(hour_texts_, hour, std::string()); }
int TReportValues::GetHourCount(int hour) const { return Cell(hour_counts_, hour, 0); }
int TReportValues::GetDayBeatTotal(int day) const { return Cell(day_beat_totals_, day, 0); }
// Hours without an episode and hours outside the table both give 10000, so a caller must test for
// it before computing with the level.
double TReportValues::GetSTHourLevel(int hour) const {
  return Cell(st_levels_, hour, kReportValueTablesNoSTValue);
}
double TReportValues::GetSTHourSlope(int hour) const {
  return Cell(st_slopes_, hour, kReportValueTablesNoSTValue);
}
// In samples, not seconds; -1 for an hour without an episode.
int TReportValues::GetSTHourLongest(int hour) const { return Cell(st_longest_, hour, -1); }
std::string TReportValues::GetSTLevelText(int hour) const {
  return Cell(st_level_texts_, hour, std::string());
}
std::string TReportValues::GetSTSlopeText(int hour) const {
  return Cell(st_slope_texts_, hour, std::string());
}
std::string TReportValues::GetSTLongestText(int hour) const {
  return Cell(st_longest_texts_, hour, std::string());
}
std::string TReportValues::GetHourBeatText(int hour) const {
  return Cell(hour_beat_texts_, hour, std::string());
}
std::string TReportValues::GetHourMinText(int hour) const {
  return Cell(hour_min_texts_, hour, std::string());
}
std::string TReportValues::GetHourMeanText(int hour) const {
  return Cell(hour_mean_texts_, hour, std::string());
}
std::string TReportValues::GetHourMaxText(int hour) const {
  return Cell(hour_max_texts_, hour, std::string());
}

// For the row kRowRecordingHeartRate the day argument picks minimum, mean or maximum. An index
// outside the table gives an empty text, not a dash.
std::string TReportValues::GetDayText(int row, int day) const {
  if (row < 0 || row >= kDayRows || day < 0 || day >= kDays) return {};
  return day_table_[row][day];
}
