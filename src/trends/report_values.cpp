/*
 * Turns a recording's beats, events and heart-rate trend into the texts and numbers a report
 * shows, with "-" where a value does not exist or its analysis was off. The heart-rate and
 * interval getters call EnsureTrend first, which makes or reuses a pass over the beats, and then
 * read the extremes from the document. The count getters read the counters of the event and QRS
 * lists, while the per-hour maxima fill the shared hour_counts_ buffer and then scan it. The
 * episode getters read what the last ComputeEpisodes stored, so it has to run before them and
 * again after the events change.
 */
#include "trends/report_values.h"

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
#include "platform/language_locale.h"
#include "platform/locale.h"
#include "trends/trends_context.h"

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerDay = 86400;
// Marks an ST level or slope that has not been measured; the constructor fills both tables with
// it, so test for it before using an entry as a number.
constexpr double kNoSTValue = 10000.0;

// Spans of intervals over which the rate inside an episode is taken.
constexpr int kSpanTachycardia = 3;
// Bigeminy repeats every two beats, so four intervals hold two whole patterns and the rate does
// not depend on which beat the span starts at.
constexpr int kSpanBigeminy = 4;
// Trigeminy repeats every three beats, so six intervals again hold two whole patterns.
constexpr int kSpanTrigeminy = 6;

// Pads on the left but does not cut: 7 gives "07" and 125 gives "125". Callers pass values clamped
// to zero or more, since a minus sign would end up behind the padding.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// The program's language, not the desktop's: these times stand on report pages beside the
// header's, and one page writes a time one way.
const platform::Locale& ReportValuesLocale() {
  const platform::Locale* locale = trends::Context().report_values_locale;
  return locale != nullptr ? *locale : platform::LanguageLocale();
}

// Stores the bare pointer, so the locale must stay alive for as long as it is set. Passing null
// brings back the language locale.
void SetReportValuesLocale(const platform::Locale* locale) {
  trends::Context().report_values_locale = locale;
}

// The pass over the beats is left to EnsureTrend or HeartRateTrend, so building this object does
// not pay for it. The ST tables start out as "not measured", and -1 serves as "none" in
// st_longest_.
TReportValues::TReportValues(CZK470Doc& doc, const platform::Locale& locale)
    : doc_(doc), locale_(locale), trend_(std::make_unique<THeartRateTrend>(doc)) {
  st_levels_.fill(kNoSTValue);
  st_slopes_.fill(kNoSTValue);
  st_longest_.fill(-1);
}

// Defaulted here, where heart_rate_trend.h is included, because deleting through the unique_ptr
// members needs the complete THeartRateTrend type.
TReportValues::~TReportValues() = default;

// The result is above zero even if the document holds no usable rate, so callers can divide by it.
// A fractional rate is cut to a whole number.
int TReportValues::SampleRate() const {
  const int rate = static_cast<int>(doc_.GetSampleRate());
  return rate > 0 ? rate : CZK470Doc::kDefaultSampleRate;
}

// A negative position means "none" and gives -1, which must not be used as an index. At 250
// samples per second an hour is 900000 samples, so position 899999 falls in hour 0 and 900000 in
// hour 1.
int TReportValues::HourOf(int32_t position) const {
  if (position < 0) return -1;
  return static_cast<int>(position / (static_cast<int64_t>(SampleRate()) * kSecondsPerHour));
}

// Formatting

std::string TReportValues::GetTimeOfDayText(int seconds) const {
  // The fraction of this day count is the clock time at which the recording began; the whole part
  // is dropped below.
  const double days = doc_.GetRecordingData().start_time.days;
  // Rounding can reach 86400 when the start lies within half a second of midnight; the final
  // remainder turns that into 0 instead of hour 24.
  const int start =
      static_cast<int>(std::llround((days - std::floor(days)) * kSecondsPerDay)) % kSecondsPerDay;
  const int s = std::max(seconds, 0);
  // Seconds are added apart from minutes, with at most one minute carried. A start at 23:59:30
  // plus 45 seconds gives 30 + 45 = 75, so second 15 and a carry of 1; the clock minutes become
  // 1439 + 1 = 1440, which is 00:00:15, still labelled as day 1.
  int second = start % 60 + s % 60;
  int carry = 0;
  if (second >= 60) {
    second -= 60;
    carry = 1;
  }
  const int elapsed_minutes = s / 60 + carry;
  // The day counts whole days from the start; the carried clock minute must not end day 1 early.
  const int day = s / kSecondsPerDay;
  const int clock_minutes = start / 60 + elapsed_minutes;
  // The hour wraps at midnight, while the day label changes after each full 24 hours from the
  // start, so the two do not change together unless the recording began at midnight.
  const int hour = (clock_minutes / 60) % 24;
  const int minute = clock_minutes % 60;
  return locale_.FormatTime(hour, minute, second) + doc_.GetDayLabel(day + 1);
}

// Hours are not wrapped into days: 90061 seconds reads 25:01:01. Negative input reads 00:00:00.
std::string TReportValues::GetDurationText(int seconds) {
  const int s = std::max(seconds, 0);
  return TwoDigits(s / kSecondsPerHour) + ":" + TwoDigits(s % kSecondsPerHour / 60) + ":" + TwoDigits(s % 60);
}

// Heart-rate extremes

void TReportValues::EnsureTrend() {
  // An inserted or deleted beat leaves the stored extremes stale and marks them so. The trend only
  // fills in extremes the document lacks, and calls stale ones valid again when their beats still
  // line up: find them again first, as printing and the go-to commands do. No hint: a screen may
  // be filling its cells from this object right now.
  if (doc_.GetExtremesValid() == 0) doc_.RecalcHeartRateExtremes(0, 0, 0);
  // Tested after the stale check, so an edit made once the trend is ready still leads to a new
  // search for the extremes.
  if (hourly_trend_) return;
  // A printed trend chart may have made the pass already; binning again stores the extremes as
  // the pass did.
  if (trend_->KeptBeatRates()) {
    // Source and target are the same object: the kept per-beat rates are sorted into hourly bins
    // again without another pass over the beats.
    trend_->ComputeFrom(*trend_, kSecondsPerHour);
  } else {
    // Has to come before Compute, so that the pass keeps the per-beat rates HeartRateTrend needs
    // for other bin widths.
    trend_->KeepBeatRates();
    trend_->Compute(kSecondsPerHour);
  }
  // If the pass did not complete, the flag stays false and the next getter tries again.
  hourly_trend_ = trend_->IsComputed();
}

// Returns the one shared binned trend, so a later call with another bin width changes what an
// earlier reference shows. Finish with one width, or copy what is needed, before asking for the
// next.
const THeartRateTrend& TReportValues::HeartRateTrend(int bin_seconds) {
  // A separate object from trend_, so binning for a chart leaves the hourly bins and the mean rate
  // in trend_ alone.
  if (!binned_trend_) binned_trend_ = std::make_unique<THeartRateTrend>(doc_);
  // No bins make no pass.
  if (bin_seconds > 0 && !trend_->KeptBeatRates()) {
    trend_->KeepBeatRates();
    trend_->Compute(kSecondsPerHour);
  }
  // Asks again because the pass above may have left no rates; the binned trend then computes
  // directly from the document.
  if (bin_seconds > 0 && trend_->KeptBeatRates())
    binned_trend_->ComputeFrom(*trend_, bin_seconds);
  else
    binned_trend_->Compute(bin_seconds);
  return *binned_trend_;
}

// Gives 0 for a missing extreme, the same as for one at the very start. It divides by the
// document's own rate, not by the whole number from SampleRate().
int TReportValues::ExtremeSeconds(int32_t position) const {
  if (position < 0) return 0;
  return static_cast<int>(position / doc_.GetSampleRate());
}

// A missing extreme has no time; showing the recording start would invent one.
std::string TReportValues::ExtremeTimeText(int32_t position) const {
  if (position < 0) return "-";
  return GetTimeOfDayText(ExtremeSeconds(position));
}

// The fraction of a millisecond is cut off, not rounded.
std::string TReportValues::IntervalText(int32_t samples) const {
  // In double: an interval across a long gap of hours overflows an int in milliseconds x 1000.
  return std::to_string(static_cast<int64_t>(DurationMs(samples, doc_.GetSampleRate())));
}

// EnsureTrend must run before the document is read, here and in the getters below, because it may
// replace the stored extremes.
std::string TReportValues::GetMinHeartRateText() {
  EnsureTrend();
  return std::to_string(doc_.GetHRMinValue());
}
std::string TReportValues::GetMinHeartRateTimeText() {
  EnsureTrend();
  return ExtremeTimeText(doc_.GetHRMinPosition().value());
}
// A result of 0 can mean the recording start or no extreme at all; the text getter above tells
// them apart by its dash.
int TReportValues::GetMinHeartRateSeconds() {
  EnsureTrend();
  return ExtremeSeconds(doc_.GetHRMinPosition().value());
}
// The mean is held by trend_ itself, unlike the extremes, which are read from the document.
std::string TReportValues::GetMeanHeartRateText() {
  EnsureTrend();
  return std::to_string(trend_->GetMeanHeartRate());
}
std::string TReportValues::GetMaxHeartRateText() {
  EnsureTrend();
  return std::to_string(doc_.GetHRMaxValue());
}
std::string TReportValues::GetMaxHeartRateTimeText() {
  EnsureTrend();
  return ExtremeTimeText(doc_.GetHRMaxPosition().value());
}
int TReportValues::GetMaxHeartRateSeconds() {
  EnsureTrend();
  return ExtremeSeconds(doc_.GetHRMaxPosition().value());
}
std::string TReportValues::GetMinRRText() {
  EnsureTrend();
  return IntervalText(doc_.GetRRMinValue());
}
std::string TReportValues::GetMinRRTimeText() {
  EnsureTrend();
  return ExtremeTimeText(doc_.GetRRMinPosition().value());
}
std::string TReportValues::GetMaxRRText() {
  EnsureTrend();
  return IntervalText(doc_.GetRRMaxValue());
}
std::string TReportValues::GetMaxRRTimeText() {
  EnsureTrend();
  return ExtremeTimeText(doc_.GetRRMaxPosition().value());
}
// Without two normal beats in a row there is no NN interval: a dash, never 0 at the start.
std::string TReportValues::GetMinNNText() {
  EnsureTrend();
  return doc_.GetNNMinBeat() < 0 ? "-" : IntervalText(doc_.GetNNMinValue());
}
// Uses the same beat test as the value, so that value and time turn into dashes together.
std::string TReportValues::GetMinNNTimeText() {
  EnsureTrend();
  return doc_.GetNNMinBeat() < 0 ? "-" : ExtremeTimeText(doc_.GetNNMinPosition().value());
}
std::string TReportValues::GetMaxNNText() {
  EnsureTrend();
  return doc_.GetNNMaxBeat() < 0 ? "-" : IntervalText(doc_.GetNNMaxValue());
}
std::string TReportValues::GetMaxNNTimeText() {
  EnsureTrend();
  return doc_.GetNNMaxBeat() < 0 ? "-" : ExtremeTimeText(doc_.GetNNMaxPosition().value());
}
// Without a run of normal beats there is no sinus rate: no beat, no value and no time, never a
// rate of 0 at the recording's start.
std::string TReportValues::GetMinSinusRateText() {
  EnsureTrend();
  return doc_.GetSinusHRMinBeat() < 0 ? "-" : std::to_string(doc_.GetSinusHRMinValue());
}
std::string TReportValues::GetMinSinusRateTimeText() {
  EnsureTrend();
  return doc_.GetSinusHRMinBeat() < 0 ? "-" : ExtremeTimeText(doc_.GetSinusHRMinPosition().value());
}
std::string TReportValues::GetMaxSinusRateText() {
  EnsureTrend();
  return doc_.GetSinusHRMaxBeat() < 0 ? "-" : std::to_string(doc_.GetSinusHRMaxValue());
}
std::string TReportValues::GetMaxSinusRateTimeText() {
  EnsureTrend();
  return doc_.GetSinusHRMaxBeat() < 0 ? "-" : ExtremeTimeText(doc_.GetSinusHRMaxPosition().value());
}

// Counts

int TReportValues::CountEventKind(int kind) const { return doc_.GetEventList().GetCounter(kind); }
// Single beats are counted in the QRS list and episodes in the event list, so a class has to be
// asked of the list that holds it.
int TReportValues::CountBeatClass(int beat_class) const { return doc_.GetQRSList().GetCounter(beat_class); }
// Gates the supraventricular count texts: "-" says the analysis was not run, while "0" says it ran
// and found nothing.
bool TReportValues::SvOn() const { return doc_.GetRecordingData().sves_analysis_on != 0; }

// Also true with the analysis switched off if the document already holds such events, so that
// these are not hidden behind a dash.
bool TReportValues::AbsArrhythmiaOn() const {
  if (doc_.GetRecordingData().arrhythmia_analysis_on != 0) return true;
  return CountEventKind(kClassArrhythmia) + CountEventKind(kClassAtrialFibrillation) +
             CountEventKind(kClassAtrialFlutter) !=
         0;
}

std::string TReportValues::GetBeatCountText() const { return std::to_string(GetBeatCount()); }
// The size of the whole QRS list, with no beat class left out.
int TReportValues::GetBeatCount() const { return doc_.GetQRSList().GetSize(); }
std::string TReportValues::GetBradycardiaCountText() const { return std::to_string(GetBradycardiaCount()); }
int TReportValues::GetBradycardiaCount() const { return CountEventKind(kClassBradycardia); }
std::string TReportValues::GetTachycardiaCountText() const { return std::to_string(GetTachycardiaCount()); }
int TReportValues::GetTachycardiaCount() const { return CountEventKind(kClassTachycardia); }
std::string TReportValues::GetPauseCountText() const { return std::to_string(GetPauseCount()); }
int TReportValues::GetPauseCount() const { return CountEventKind(kClassPause); }

std::string TReportValues::GetSvesCountText() const { return SvOn() ? std::to_string(GetSvesCount()) : "-"; }
// With the analysis off the number is 0 even if the list holds such beats, so it cannot tell "off"
// from "none found"; the text can.
int TReportValues::GetSvesCount() const { return SvOn() ? CountBeatClass(kClassSVES) : 0; }
std::string TReportValues::GetSvCoupletCountText() const {
  return SvOn() ? std::to_string(GetSvCoupletCount()) : "-";
}
int TReportValues::GetSvCoupletCount() const { return SvOn() ? CountEventKind(kClassSVCouplet) : 0; }
std::string TReportValues::GetSvTripletCountText() const {
  return SvOn() ? std::to_string(GetSvTripletCount()) : "-";
}
int TReportValues::GetSvTripletCount() const { return SvOn() ? CountEventKind(kClassSVTriplet) : 0; }
std::string TReportValues::GetSvtCountText() const { return SvOn() ? std::to_string(GetSvtCount()) : "-"; }
int TReportValues::GetSvtCount() const { return SvOn() ? CountEventKind(kClassSVTachycardia) : 0; }
std::string TReportValues::GetSvBigeminyCountText() const {
  return SvOn() ? std::to_string(CountEventKind(kClassSVBigeminy)) : "-";
}
std::string TReportValues::GetSvTrigeminyCountText() const {
  return SvOn() ? std::to_string(CountEventKind(kClassSVTrigeminy)) : "-";
}

std::string TReportValues::GetVesCountText() const { return std::to_string(GetVesCount()); }
int TReportValues::GetVesCount() const { return CountBeatClass(kClassVES); }
std::string TReportValues::GetVCoupletCountText() const { return std::to_string(GetVCoupletCount()); }
int TReportValues::GetVCoupletCount() const { return CountEventKind(kClassVCouplet); }
std::string TReportValues::GetVTripletCountText() const { return std::to_string(GetVTripletCount()); }
int TReportValues::GetVTripletCount() const { return CountEventKind(kClassVTriplet); }
std::string TReportValues::GetVtCountText() const { return std::to_string(GetVtCount()); }
int TReportValues::GetVtCount() const { return CountEventKind(kClassVTachycardia); }
std::string TReportValues::GetVBigeminyCountText() const {
  return std::to_string(CountEventKind(kClassVBigeminy));
}
std::string TReportValues::GetVTrigeminyCountText() const {
  return std::to_string(CountEventKind(kClassVTrigeminy));
}
std::string TReportValues::GetRonTCountText() const { return std::to_string(CountEventKind(kClassRonT)); }
std::string TReportValues::GetMarkerCountText() const { return std::to_string(GetMarkerCount()); }
int TReportValues::GetMarkerCount() const { return CountEventKind(kClassMarker); }
std::string TReportValues::GetLeadOffCountText() const {
  return std::to_string(CountEventKind(kClassLeadOff));
}
std::string TReportValues::GetArtefactCountText() const { return std::to_string(GetArtefactCount()); }
int TReportValues::GetArtefactCount() const { return CountBeatClass(kClassArtefact); }

std::string TReportValues::GetAbsArrhythmiaCountText() const {
  return AbsArrhythmiaOn() ? std::to_string(GetAbsArrhythmiaCount()) : "-";
}
int TReportValues::GetAbsArrhythmiaCount() const {
  if (!AbsArrhythmiaOn()) return 0;
  return CountEventKind(kClassArrhythmia) + CountEventKind(kClassAtrialFibrillation) +
         CountEventKind(kClassAtrialFlutter);
}
// Without the check made by GetAbsArrhythmiaCountText: where that one shows "-", this one shows
// "0".
std::string TReportValues::GetAbsArrhythmiaTotalText() const {
  return std::to_string(CountEventKind(kClassArrhythmia) + CountEventKind(kClassAtrialFibrillation) +
                        CountEventKind(kClassAtrialFlutter));
}

// Per-hour maxima

int TReportValues::MaxPerHour(int* max, int* hour) const {
  int maximum = 0;
  for (int h = 0; h < kHours; ++h) {
    // The strict comparison keeps the earliest of equal hours: counts 3, 7, 7 give a maximum of 7
    // in hour 1. If all counts are 0, *hour is not written, so the caller should set it
    // beforehand.
    if (hour_counts_[h] > maximum) {
      maximum = hour_counts_[h];
      if (hour != nullptr) *hour = h;
    }
  }
  if (max != nullptr) *max = maximum;
  return maximum;
}

// Overwrites hour_counts_, so counts another getter left there are gone afterwards.
std::string TReportValues::MaxBeatsPerHourText(int beat_class) {
  CountBeatsPerHour(beat_class);
  return std::to_string(MaxPerHour(nullptr, nullptr));
}

std::string TReportValues::MaxEventsPerHourText(int kind) {
  CountEventsPerHour(kind);
  return std::to_string(MaxPerHour(nullptr, nullptr));
}

std::string TReportValues::GetMaxSvesPerHourText() { return SvOn() ? MaxBeatsPerHourText(kClassSVES) : "-"; }
int TReportValues::GetMaxSvesPerHour(int* count, int* hour) {
  if (count != nullptr) *count = 0;
  CountBeatsPerHour(kClassSVES);
  return MaxPerHour(count, hour);
}
std::string TReportValues::GetMaxSvCoupletsPerHourText() {
  return SvOn() ? MaxEventsPerHourText(kClassSVCouplet) : "-";
}
std::string TReportValues::GetMaxSvTripletsPerHourText() {
  return SvOn() ? MaxEventsPerHourText(kClassSVTriplet) : "-";
}
std::string TReportValues::GetMaxSvtPerHourText() {
  return SvOn() ? MaxEventsPerHourText(kClassSVTachycardia) : "-";
}
std::string TReportValues::GetMaxSvBigeminyPerHourText() {
  return SvOn() ? MaxEventsPerHourText(kClassSVBigeminy) : "-";
}
std::string TReportValues::GetMaxSvTrigeminyPerHourText() {
  return SvOn() ? MaxEventsPerHourText(kClassSVTrigeminy) : "-";
}
std::string TReportValues::GetMaxVesPerHourText() { return MaxBeatsPerHourText(kClassVES); }
int TReportValues::GetMaxVesPerHour(int* count, int* hour) {
  if (count != nullptr) *count = 0;
  CountBeatsPerHour(kClassVES);
  return MaxPerHour(count, hour);
}
std::string TReportValues::GetMaxVCoupletsPerHourText() { return MaxEventsPerHourText(kClassVCouplet); }
std::string TReportValues::GetMaxVTripletsPerHourText() { return MaxEventsPerHourText(kClassVTriplet); }
std::string TReportValues::GetMaxVtPerHourText() { return MaxEventsPerHourText(kClassVTachycardia); }
std::string TReportValues::GetMaxVBigeminyPerHourText() { return MaxEventsPerHourText(kClassVBigeminy); }
std::string TReportValues::GetMaxVTrigeminyPerHourText() { return MaxEventsPerHourText(kClassVTrigeminy); }
std::string TReportValues::GetMaxAbsArrhythmiaPerHourText() {
  return AbsArrhythmiaOn() ? MaxEventsPerHourText(kClassArrhythmia) : "-";
}
int TReportValues::GetMaxAbsArrhythmiaPerHour(int* count, int* hour) {
  if (count != nullptr) *count = 0;
  // Here the hour is set as well, so the caller gets 0 for both outputs when there is nothing to
  // report.
  if (!AbsArrhythmiaOn()) {
    if (hour != nullptr) *hour = 0;
    return 0;
  }
  CountEventsPerHour(kClassArrhythmia);
  return MaxPerHour(count, hour);
}

// Longest and fastest episodes

void TReportValues::ComputeEpisodes() {
  // Earlier results are cleared first; otherwise a longer episode since deleted would still win
  // the comparisons below.
  episode_starts_.fill(0);
  for (Episode* e : {&longest_bradycardia_, &longest_tachycardia_, &longest_pause_, &longest_vt_,
                     &longest_vbigeminy_, &longest_vtrigeminy_, &longest_svt_, &fastest_vt_,
                     &fastest_vbigeminy_, &fastest_vtrigeminy_, &fastest_svt_, &longest_abs_arrhythmia_})
    *e = Episode{};

  // A trend for this method alone, used to measure rates inside events, so trend_ and its bins are
  // not touched.
  const auto rates = std::make_unique<THeartRateTrend>(doc_);
  // The two searches keep separate cursors, because one event can be measured twice, once as the
  // longest and once as the fastest.
  int longest_cursor = 0;
  int fastest_cursor = 0;
  const int rate = SampleRate();
  const TEventList& events = doc_.GetEventList();

  // Says where an event class keeps its results. A null fastest means that no rate is measured for
  // the class, and span is the number of intervals a rate is taken over.
  struct Slot {
    Episode* longest;
    EpisodeStart longest_start;
    Episode* fastest;
    EpisodeStart fastest_start;
    int span;
  };

  for (int i = 0; i < events.GetSize(); ++i) {
    const TEvent& event = *events.ElementAt(i);
    const int32_t start = event.GetPosition();
    // Durations are kept in samples; the getters turn them into seconds or milliseconds.
    const int32_t duration = event.GetEnd() - start;
    const int32_t start_seconds = start / rate;
    // kEpisodeStarts lies one past the last valid slot and here means "no slot". It must not index
    // episode_starts_, which the null test on fastest prevents.
    Slot slot{nullptr, kEpisodeStarts, nullptr, kEpisodeStarts, 0};
    switch (event.GetClass()) {
      case kClassBradycardia:
        slot = {&longest_bradycardia_, kStartLongestBradycardia, nullptr, kEpisodeStarts, 0};
        break;
      case kClassTachycardia:
        slot = {&longest_tachycardia_, kStartLongestTachycardia, nullptr, kEpisodeStarts, 0};
        break;
      case kClassPause:
        slot = {&longest_pause_, kStartLongestPause, nullptr, kEpisodeStarts, 0};
        break;
      case kClassSVTachycardia:
        slot = {&longest_svt_, kStartLongestSvt, &fastest_svt_, kStartFastestSvt, kSpanTachycardia};
        break;
      case kClassVTachycardia:
        slot = {&longest_vt_, kStartLongestVt, &fastest_vt_, kStartFastestVt, kSpanTachycardia};
        break;
      case kClassVBigeminy:
        slot = {&longest_vbigeminy_, kStartLongestVBigeminy, &fastest_vbigeminy_, kStartFastestVBigeminy,
                kSpanBigeminy};
        break;
      case kClassVTrigeminy:
        slot = {&longest_vtrigeminy_, kStartLongestVTrigeminy, &fastest_vtrigeminy_, kStartFastestVTrigeminy,
                kSpanTrigeminy};
        break;
      case kClassArrhythmia:
      case kClassAtrialFibrillation:
      case kClassAtrialFlutter:
        // The three classes compete for one longest episode. No rate is measured and no start
        // position is stored, so the loop goes straight on to the next event.
        if (duration > longest_abs_arrhythmia_.duration)
          longest_abs_arrhythmia_ = {duration, start_seconds, 0};
        continue;
      default:
        continue;
    }
    // Of equally long episodes the first in the list stays: with 500, 800 and 800 samples the
    // second is kept. An episode of length 0 cannot beat the initial 0, which lets a duration of 0
    // mean "none".
    if (duration > slot.longest->duration) {
      slot.longest->duration = duration;
      slot.longest->start_seconds = start_seconds;
      episode_starts_[slot.longest_start] = start;
      // Measured only when a new longest episode is found. Bradycardia, tachycardia and pause have
      // no fastest slot, so their rate stays 0.
      if (slot.fastest != nullptr)
        slot.longest->rate = rates->GetMaxRateInEvent(i, longest_cursor, slot.span);
    }
    if (slot.fastest == nullptr) continue;
    // Measured for each event of these classes, as the fastest need not be the longest. With runs
    // of 900 samples at rate 150 and 500 samples at rate 180, the first becomes the longest and
    // the second the fastest, stored with its own 500 samples.
    const int r = rates->GetMaxRateInEvent(i, fastest_cursor, slot.span);
    // A measured rate of 0 does not beat the initial 0, so such an episode leaves the fastest
    // entry empty.
    if (r > slot.fastest->rate) {
      *slot.fastest = {duration, start_seconds, r};
      episode_starts_[slot.fastest_start] = start;
    }
  }
}

// Gives a position in samples, not seconds. A slot out of range and a slot without an episode both
// give 0, which is also a valid start.
int32_t TReportValues::GetEpisodeStartPosition(EpisodeStart slot) const {
  if (slot < 0 || slot >= kEpisodeStarts) return 0;
  return episode_starts_[slot];
}

// Tests the duration because a start of 0 seconds is a real time for an episode at the beginning
// of the recording.
std::string TReportValues::EpisodeTimeText(const Episode& e) const {
  return e.duration == 0 ? "-" : GetTimeOfDayText(e.start_seconds);
}

// An episode shorter than a second still reads one second; only the text is raised, so the
// stored duration, and every later duration in milliseconds, stays what the analysis found.
std::string TReportValues::EpisodeDurationText(const Episode& e) const {
  if (e.duration == 0) return "-";
  const int rate = SampleRate();
  // At 250 samples per second an episode of 100 samples is raised to 250 and reads 00:00:01, while
  // 624 samples give 2 whole seconds and read 00:00:02.
  return GetDurationText(std::max(e.duration, rate) / rate);
}

// Not raised to a full second as the text is, so the two can differ for a short episode: 100
// samples at 250 per second are 400 ms.
int TReportValues::EpisodeDurationMs(const Episode& e) const {
  return static_cast<int>(DurationMs(e.duration, SampleRate()));
}

// A rate of 0 means none was measured, so it reads as a dash.
std::string TReportValues::RateText(const Episode& e) { return e.rate == 0 ? "-" : std::to_string(e.rate); }

std::string TReportValues::GetLongestBradycardiaTimeText() const {
  return EpisodeTimeText(longest_bradycardia_);
}
// Gives 0 when there is no such episode, as the other getters for start seconds do; check the
// duration before jumping to this time.
int TReportValues::GetLongestBradycardiaSeconds() const { return longest_bradycardia_.start_seconds; }
std::string TReportValues::GetLongestBradycardiaDurationText() const {
  return EpisodeDurationText(longest_bradycardia_);
}
int TReportValues::GetLongestBradycardiaDurationMs() const { return EpisodeDurationMs(longest_bradycardia_); }
std::string TReportValues::GetLongestTachycardiaTimeText() const {
  return EpisodeTimeText(longest_tachycardia_);
}
int TReportValues::GetLongestTachycardiaSeconds() const { return longest_tachycardia_.start_seconds; }
std::string TReportValues::GetLongestTachycardiaDurationText() const {
  return EpisodeDurationText(longest_tachycardia_);
}
int TReportValues::GetLongestTachycardiaDurationMs() const { return EpisodeDurationMs(longest_tachycardia_); }
std::string TReportValues::GetLongestPauseTimeText() const { return EpisodeTimeText(longest_pause_); }
int TReportValues::GetLongestPauseSeconds() const { return longest_pause_.start_seconds; }
std::string TReportValues::GetLongestPauseDurationText() const { return EpisodeDurationText(longest_pause_); }
int TReportValues::GetLongestPauseDurationMs() const { return EpisodeDurationMs(longest_pause_); }
std::string TReportValues::GetLongestSvtTimeText() const { return EpisodeTimeText(longest_svt_); }
int TReportValues::GetLongestSvtSeconds() const { return longest_svt_.start_seconds; }
std::string TReportValues::GetLongestSvtDurationText() const { return EpisodeDurationText(longest_svt_); }
int TReportValues::GetLongestSvtDurationMs() const { return EpisodeDurationMs(longest_svt_); }
std::string TReportValues::GetLongestSvtRateText() const { return RateText(longest_svt_); }
int TReportValues::GetLongestSvtRate() const { return longest_svt_.rate; }
std::string TReportValues::GetLongestVtTimeText() const { return EpisodeTimeText(longest_vt_); }
int TReportValues::GetLongestVtSeconds() const { return longest_vt_.start_seconds; }
std::string TReportValues::GetLongestVtDurationText() const { return EpisodeDurationText(longest_vt_); }
int TReportValues::GetLongestVtDurationMs() const { return EpisodeDurationMs(longest_vt_); }
std::string TReportValues::GetLongestVtRateText() const { return RateText(longest_vt_); }
int TReportValues::GetLongestVtRate() const { return longest_vt_.rate; }
std::string TReportValues::GetLongestVBigeminyTimeText() const { return EpisodeTimeText(longest_vbigeminy_); }
std::string TReportValues::GetLongestVBigeminyDurationText() const {
  return EpisodeDurationText(longest_vbigeminy_);
}
std::string TReportValues::GetLongestVBigeminyRateText() const { return RateText(longest_vbigeminy_); }
std::string TReportValues::GetLongestVTrigeminyTimeText() const {
  return EpisodeTimeText(longest_vtrigeminy_);
}
std::string TReportValues::GetLongestVTrigeminyDurationText() const {
  return EpisodeDurationText(longest_vtrigeminy_);
}
std::string TReportValues::GetLongestVTrigeminyRateText() const { return RateText(longest_vtrigeminy_); }

// The fastest texts describe one and the same episode, so the duration shown with them is that of
// the fastest run and may be shorter than the longest one.
std::string TReportValues::GetFastestSvtTimeText() const { return EpisodeTimeText(fastest_svt_); }
std::string TReportValues::GetFastestSvtRateText() const { return RateText(fastest_svt_); }
std::string TReportValues::GetFastestSvtDurationText() const { return EpisodeDurationText(fastest_svt_); }
std::string TReportValues::GetFastestVtTimeText() const { return EpisodeTimeText(fastest_vt_); }
std::string TReportValues::GetFastestVtRateText() const { return RateText(fastest_vt_); }
std::string TReportValues::GetFastestVtDurationText() const { return EpisodeDurationText(fastest_vt_); }
std::string TReportValues::GetFastestVBigeminyTimeText() const { return EpisodeTimeText(fastest_vbigeminy_); }
std::string TReportValues::GetFastestVBigeminyRateText() const { return RateText(fastest_vbigeminy_); }
std::string TReportValues::GetFastestVBigeminyDurationText() const {
  return EpisodeDurationText(fastest_vbigeminy_);
}
std::string TReportValues::GetFastestVTrigeminyTimeText() const {
  return EpisodeTimeText(fastest_vtrigeminy_);
}
std::string TReportValues::GetFastestVTrigeminyRateText() const { return RateText(fastest_vtrigeminy_); }
std::string TReportValues::GetFastestVTrigeminyDurationText() const {
  return EpisodeDurationText(fastest_vtrigeminy_);
}

// Tested here first, so that a missing episode gives one dash instead of a dash on both sides of
// the slash.
std::string TReportValues::GetLongestAbsArrhythmiaText() const {
  if (longest_abs_arrhythmia_.duration == 0) return "-";
  return EpisodeTimeText(longest_abs_arrhythmia_) + " /" + EpisodeDurationText(longest_abs_arrhythmia_);
}

int TReportValues::GetLongestAbsArrhythmiaSeconds() const { return longest_abs_arrhythmia_.start_seconds; }

// In whole seconds, with the same minimum of one second as the duration text, so number and text
// agree; 0 is left to mean "none".
int TReportValues::GetLongestAbsArrhythmiaDuration() const {
  if (longest_abs_arrhythmia_.duration == 0) return 0;
  const int rate = SampleRate();
  return std::max(longest_abs_arrhythmia_.duration, rate) / rate;
}

// Searches the event list on each call and does not depend on ComputeEpisodes, which keeps no
// entry for these kinds.
std::string TReportValues::LongestEventText(int kind) const {
  if (!SvOn()) return "-";
  const TEventList& events = doc_.GetEventList();
  // Starts below zero so that even an event of length 0 is found; -1 at the end means there was no
  // event of this kind.
  int32_t longest = -1;
  int32_t start = 0;
  for (int i = 0; i < events.GetSize(); ++i) {
    const TEvent& event = *events.ElementAt(i);
    if (event.GetClass() != kind) continue;
    const int32_t length = event.GetEnd() - event.GetPosition();
    if (length > longest) {
      longest = length;
      start = event.GetPosition();
    }
  }
  if (longest < 0) return "-";
  const int rate = SampleRate();
  // At 250 samples per second, 1000 samples starting at position 15000 read "4s (" followed by the
  // clock time 60 seconds into the recording. Anything under a second reads "1s".
  return std::to_string(std::max(longest / rate, 1)) + "s (" + GetTimeOfDayText(start / rate) + ")";
}

std::string TReportValues::GetLongestSvBigeminyText() const { return LongestEventText(kClassSVBigeminy); }
std::string TReportValues::GetLongestSvTrigeminyText() const { return LongestEventText(kClassSVTrigeminy); }
