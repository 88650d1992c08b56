/*
 * Derives heart rates and RR and NN intervals from the document's beats, and collects their
 * extremes and their values per time bin. A pass begins with StartPass, which resets the running
 * state, sends beats in ascending order through TakeBeat, and ends with FinishPass, which
 * publishes the extremes for storing in the document. Compute fills bins during its pass,
 * ComputeFrom fills bins of another width from the rates an earlier Compute kept, and
 * ComputeExtremes can run detectors beside the pass. HeartRateAt leaves its rounded rate, sum and
 * count in members, so the steps that read them must follow it directly.
 */
#include "document/heart_rate_trend.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <compare>
#include <memory>
#include <utility>

#include "document/document_host.h"
#include "document/first_analysed_beat.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"

namespace {

// Intervals of this length or longer are no heart beat interval.
constexpr double kLongestIntervalSeconds = 5.0;
// A bin minimum that no beat has set yet.
constexpr int kNoBinValue = INT_MAX;

// Beat positions come from the file unchecked: an interval that an int cannot hold is none.
int IntervalOrNone(int32_t from, int32_t to) {
  // Widened before subtracting, because two int32 positions can lie up to 4294967295 apart. A true
  // difference of -1 cannot be told from "none".
  const int64_t interval = int64_t{to} - from;
  return interval > INT_MAX || interval < INT_MIN ? -1 : static_cast<int>(interval);
}

}  // namespace

THeartRateTrend::THeartRateTrend(CZK470Doc& doc) : doc_(doc), sample_rate_(doc.GetSampleRate()) {}

int32_t THeartRateTrend::PositionOf(int beat) const {
  return doc_.GetQRSList().ElementAt(beat)->GetPosition();
}
int THeartRateTrend::ClassOf(int beat) const { return doc_.GetQRSList().ElementAt(beat)->GetClass(); }
int THeartRateTrend::BeatCount() const { return doc_.GetQRSList().GetSize(); }

int document::ShownHeartRate(int64_t sum_samples, int count, double sample_rate) {
  if (sum_samples <= 0 || count <= 0 || sample_rate <= 0.0) return -1;
  // Three intervals totalling 310 samples at 125 per second give 22500 / 310 = 72.58, shown as 73.
  // The limit in the next line keeps the conversion to int defined when a tiny sum gives a huge
  // rate.
  const double rate = 60.0 * sample_rate * count / static_cast<double>(sum_samples);
  return rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::lround(rate));
}

int THeartRateTrend::RoundedRateOver(int64_t sum_samples, int count) const {
  return document::ShownHeartRate(sum_samples, count, sample_rate_);
}

// The interval that goes into the bin means. It leaves out what lasts 5 seconds or more, 625
// samples at 125 per second, while the RR extremes in TakeBeat still take such intervals. The -1
// of RRIntervalAt is below the limit and passes through.
int THeartRateTrend::MeanIntervalAt(int beat) {
  const int interval = RRIntervalAt(beat);
  return static_cast<double>(interval) >= kLongestIntervalSeconds * sample_rate_ ? -1 : interval;
}

int THeartRateTrend::RateOver(int64_t sum_samples, int count) const {
  if (sum_samples <= 0 || count <= 0 || sample_rate_ <= 0.0) return -1;
  const double seconds = static_cast<double>(sum_samples) / sample_rate_ / count;
  // Truncated where ShownHeartRate rounds: 310 samples over 3 intervals at 125 per second give 72
  // here and 73 there. The two results must not be swapped, since detectors receive this one and
  // the extremes show the other.
  const double rate = 60.0 / seconds;
  return rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
}

// Moves the cursor to the first marker at or after from, or to the last marker, and tests only
// that one. The cursor never goes back beyond its clamping, so with one cursor the intervals have
// to be asked for in ascending order, or the cursor set back first. Both ends count: a marker
// exactly on a beat breaks the interval before it and the one after it.
bool document::MarkerBetween(const std::vector<int32_t>& markers, int& cursor, int32_t from, int32_t to) {
  if (markers.empty()) return false;
  const int last = static_cast<int>(markers.size()) - 1;
  cursor = std::clamp(cursor, 0, last);
  while (markers[static_cast<size_t>(cursor)] < from && cursor < last) ++cursor;
  const int32_t marker = markers[static_cast<size_t>(cursor)];
  return marker >= from && marker <= to;
}

const std::vector<int32_t>& THeartRateTrend::Markers() const {
  return doc_.GetRecordingData().recorder_markers;
}

int THeartRateTrend::GetHeartRateAt(int beat, int first_marker) {
  // Found anew on each single query, as the beats may have been edited since the last pass; the
  // inner methods only read the member.
  first_analysed_ = document::FirstAnalysedBeat(doc_.GetQRSList());
  return HeartRateAt(beat, first_marker);
}

int THeartRateTrend::GetShownHeartRateAt(int beat, int first_marker) {
  // Called for its side effect: the truncated result is dropped and the rounded one read from the
  // member.
  GetHeartRateAt(beat, first_marker);
  return shown_hr_;
}

int THeartRateTrend::GetRRInterval(int beat) {
  first_analysed_ = document::FirstAnalysedBeat(doc_.GetQRSList());
  return RRIntervalAt(beat);
}

int THeartRateTrend::GetNNInterval(int beat) {
  first_analysed_ = document::FirstAnalysedBeat(doc_.GetQRSList());
  return NNIntervalAt(beat);
}

// Averages over up to n intervals that follow the beat. An interval left out is not replaced by a
// later one, so the mean rests on those that remain. With n = 3, intervals of 100, 106 and 700
// samples at 125 per second lose the 700; 15000 / 206 = 72.8 is returned as 72 and kept as 73 in
// shown_hr_.
int THeartRateTrend::HeartRateAt(int beat, int first_marker) {
  hr_marker_cursor_ = first_marker;
  const int n = doc_.GetHRAverageBeats();
  // Cleared before the early return, so that no caller reads the figures of the beat asked for
  // previously.
  shown_hr_ = -1;
  last_sum_samples_ = 0;
  last_count_ = 0;
  // Its first interval lies where the analysis did not look: no rate at that beat.
  if (beat < first_analysed_) return -1;
  int64_t sum = 0;
  int count = 0;
  for (int j = 1; j <= n && beat + j < BeatCount(); ++j) {
    const int previous = beat + j - 1;
    const int current = beat + j;
    if (MarkerBetween(hr_marker_cursor_, PositionOf(previous), PositionOf(current))) continue;
    if (ClassOf(previous) == kClassArtefact || ClassOf(current) == kClassArtefact) continue;
    // Not checked for being negative: beats out of order can bring the sum to 0 or below, and both
    // rate functions then give -1.
    const int64_t interval = int64_t{PositionOf(current)} - PositionOf(previous);
    if (static_cast<double>(interval) >= kLongestIntervalSeconds * sample_rate_) continue;
    sum += interval;
    ++count;
  }
  last_sum_samples_ = sum;
  last_count_ = count;
  shown_hr_ = count == 0 ? -1 : RoundedRateOver(sum, count);
  return count == 0 ? -1 : RateOver(sum, count);
}

int THeartRateTrend::RRIntervalAt(int beat) {
  // The first analysed beat is never below 0, so this also turns away negative indexes. The second
  // test ensures that the beat closing the interval exists.
  if (beat < first_analysed_ || beat + 1 >= BeatCount()) return -1;
  if (ClassOf(beat) == kClassArtefact || ClassOf(beat + 1) == kClassArtefact) return -1;
  // The cursor is shared with NNIntervalAt. Both start from the same beat's position, so asking
  // them in turn for one beat finds the same marker.
  if (MarkerBetween(interval_marker_cursor_, PositionOf(beat), PositionOf(beat + 1))) return -1;
  return IntervalOrNone(PositionOf(beat), PositionOf(beat + 1));
}

int THeartRateTrend::NNIntervalAt(int beat) {
  if (beat < first_analysed_ || beat + 1 >= BeatCount()) return -1;
  // Both ends must be normal beats; an interval next to any other class is an RR interval at most.
  if (ClassOf(beat) != kClassNormal || ClassOf(beat + 1) != kClassNormal) return -1;
  if (MarkerBetween(interval_marker_cursor_, PositionOf(beat), PositionOf(beat + 1))) return -1;
  return IntervalOrNone(PositionOf(beat), PositionOf(beat + 1));
}

bool THeartRateTrend::IsNormalRun() {
  const int n = doc_.GetHRAverageBeats();
  normal_run_ = current_beat_ >= 0 && current_beat_ + n <= BeatCount();
  for (int k = current_beat_; normal_run_ && k < current_beat_ + n; ++k)
    normal_run_ = ClassOf(k) == kClassNormal;
  return normal_run_;
}

// Takes the plain distance between the two end beats, so artefacts, markers and long gaps inside
// the span are not left out as HeartRateAt does. A rate that truncates to 0 is reported as -1.
int THeartRateTrend::GetRateOverSpan(int beat, int n) const {
  if (n <= 0 || beat < 0 || beat + n >= BeatCount()) return -1;
  if (beat < document::FirstAnalysedBeat(doc_.GetQRSList())) return -1;
  const int rate = RateOver(int64_t{PositionOf(beat + n)} - PositionOf(beat), n);
  return rate <= 0 ? -1 : rate;
}

// Slides a window of span intervals over the event and returns the highest rounded rate, or 0 if
// no window fits. beat_cursor gives the place to start searching and receives the place reached,
// so that a caller can pass it on to the next event.
int THeartRateTrend::GetMaxRateInEvent(int event, int& beat_cursor, int span) const {
  const TEventList& events = doc_.GetEventList();
  if (event < 0 || event >= events.GetSize() || span <= 0) return 0;
  const TEvent& e = *events.ElementAt(event);
  const int start = std::clamp(beat_cursor, 0, BeatCount());
  // The last beat not after the event start; an event before the first beat starts at beat 0.
  int k = std::max(doc_.GetQRSList().FindNextAfterPosition(e.GetPosition(), start) - 1, 0);
  int maximum = 0;
  while (k + span < BeatCount()) {
    // The event has to contain the first span beats after k, while the rate runs on to beat k +
    // span. With a span of 3, beats k to k + 2 decide whether the window counts and beat k + 3
    // closes its last interval.
    if (PositionOf(k + span - 1) > e.GetEnd()) break;
    // Compared and shown rounded: the summary's tables print it beside the rounded rates.
    if (GetRateOverSpan(k, span) != -1)
      maximum = std::max(maximum, RoundedRateOver(int64_t{PositionOf(k + span)} - PositionOf(k), span));
    ++k;
  }
  beat_cursor = k;
  return maximum;
}

void THeartRateTrend::StartPass(int32_t initial_position) {
  // Beat -1 marks an extreme that nothing has set, and value 0 is the floor TakeMaximum starts
  // from. The initial position is what such an extreme ends up with: 0 from Compute, -1 from
  // ComputeExtremes.
  for (Running* r : {&hr_lo_, &hr_hi_, &rr_lo_, &rr_hi_, &nn_lo_, &nn_hi_, &sinus_lo_, &sinus_hi_})
    *r = Running{Extreme{0, initial_position, -1}, false};
  hr_marker_cursor_ = 0;
  interval_marker_cursor_ = 0;
  first_analysed_ = document::FirstAnalysedBeat(doc_.GetQRSList());
}

namespace {

void TakeMinimum(int32_t value, int32_t position, int beat, bool& found, THeartRateTrend::Extreme& e) {
  // The flag is needed because the starting value 0 would otherwise be below any positive
  // interval. On a tie the earlier beat stays.
  if (found && value >= e.value) return;
  e = {value, position, beat};
  found = true;
}

void TakeMaximum(int32_t value, int32_t position, int beat, THeartRateTrend::Extreme& e) {
  if (value > e.value) e = {value, position, beat};
}

}  // namespace

// The rate of the last HeartRateAt against the extremes so far. Rates compare as count / sum,
// crossed, so no rounding decides; of equal rates the earlier beat stays.
void THeartRateTrend::TakeRate(int32_t position, int beat, Running& lowest, Running& highest) const {
  // The rate grows with count / sum, so multiplying crosswise orders two rates without dividing.
  // Here 3 over 310 against a stored 2 over 205 gives 615 < 620, hence lower, although both show
  // as 73 at 125 per second. This needs positive sums, which a shown_hr_ other than -1 guarantees.
  const auto compare = [this](const Running& r) {
    return int64_t{last_count_} * r.sum_samples <=> int64_t{r.count} * last_sum_samples_;
  };
  const Running here{Extreme{shown_hr_, position, beat}, true, last_sum_samples_, last_count_};
  if (!lowest.found || compare(lowest) < 0) lowest = here;
  if (!highest.found || compare(highest) > 0) highest = here;
}

// Steps 3 to 6 of a pass at one beat, without the bins.
void THeartRateTrend::TakeBeat(int beat) {
  const int32_t position = PositionOf(beat);
  last_hr_ = HeartRateAt(beat, hr_marker_cursor_);
  // The extremes a reader sees are rounded once, as the means are; the detectors keep the
  // truncated rate.
  if (shown_hr_ != -1) TakeRate(position, beat, hr_lo_, hr_hi_);
  last_rr_ = RRIntervalAt(beat);
  if (last_rr_ != -1) {
    TakeMinimum(last_rr_, position, beat, rr_lo_.found, rr_lo_.extreme);
    TakeMaximum(last_rr_, position, beat, rr_hi_.extreme);
  }
  last_nn_ = NNIntervalAt(beat);
  if (last_nn_ != -1) {
    TakeMinimum(last_nn_, position, beat, nn_lo_.found, nn_lo_.extreme);
    TakeMaximum(last_nn_, position, beat, nn_hi_.extreme);
  }
  // Must be set before the next line, as IsNormalRun takes its starting beat from this member.
  current_beat_ = beat;
  if (IsNormalRun() && shown_hr_ != -1) TakeRate(position, beat, sinus_lo_, sinus_hi_);
}

void THeartRateTrend::FinishPass() {
  // A minimum that no beat set keeps value 0 and beat -1.
  hr_min_ = hr_lo_.extreme;
  hr_max_ = hr_hi_.extreme;
  rr_min_ = rr_lo_.extreme;
  rr_max_ = rr_hi_.extreme;
  nn_min_ = nn_lo_.extreme;
  nn_max_ = nn_hi_.extreme;
  sinus_min_ = sinus_lo_.extreme;
  sinus_max_ = sinus_hi_.extreme;
}

void THeartRateTrend::StoreInDocument(int mode) {
  doc_.SetHRMin(hr_min_.value, SamplePos{hr_min_.position}, hr_min_.beat, mode);
  doc_.SetHRMax(hr_max_.value, SamplePos{hr_max_.position}, hr_max_.beat, mode);
  doc_.SetRRMin(rr_min_.value, SamplePos{rr_min_.position}, rr_min_.beat, mode);
  doc_.SetRRMax(rr_max_.value, SamplePos{rr_max_.position}, rr_max_.beat, mode);
  doc_.SetSinusHRMin(sinus_min_.value, SamplePos{sinus_min_.position}, sinus_min_.beat, mode);
  doc_.SetSinusHRMax(sinus_max_.value, SamplePos{sinus_max_.position}, sinus_max_.beat, mode);
  doc_.SetNNMin(nn_min_.value, SamplePos{nn_min_.position}, nn_min_.beat, mode);
  doc_.SetNNMax(nn_max_.value, SamplePos{nn_max_.position}, nn_max_.beat, mode);
}

// A stored extreme is stale when its beat index no longer names the beat at its position: a beat
// inserted or deleted before it moved the index.
bool THeartRateTrend::StoredExtremesMatchTheBeats() const {
  const std::pair<int32_t, int32_t> stored[] = {
      {doc_.GetHRMinPosition().value(), doc_.GetHRMinBeat()},
      {doc_.GetHRMaxPosition().value(), doc_.GetHRMaxBeat()},
      {doc_.GetRRMinPosition().value(), doc_.GetRRMinBeat()},
      {doc_.GetRRMaxPosition().value(), doc_.GetRRMaxBeat()},
      {doc_.GetSinusHRMinPosition().value(), doc_.GetSinusHRMinBeat()},
      {doc_.GetSinusHRMaxPosition().value(), doc_.GetSinusHRMaxBeat()},
      {doc_.GetNNMinPosition().value(), doc_.GetNNMinBeat()},
      {doc_.GetNNMaxPosition().value(), doc_.GetNNMaxBeat()}};
  for (const auto& [position, beat] : stored) {
    // An extreme that no beat set has nothing to go stale.
    if (beat < 0) continue;
    if (beat >= BeatCount() || PositionOf(beat) != position) return false;
  }
  return true;
}

// Assigns beats to bins by position, with beat_of supplying rate and interval for each index. The
// open bin only moves forward, so a beat whose position falls back is counted in the bin already
// open.
template <typename BeatOf>
void THeartRateTrend::FillBins(int bin_seconds, int beats, BeatOf beat_of) {
  const double samples_per_bin = bin_seconds * sample_rate_;
  int current_bin = 0;
  for (int i = 0; i < beats; ++i) {
    // At 125 samples per second a 60-second bin holds 7500 samples, so a beat at 15100 falls in
    // bin 2.
    const int bin = static_cast<int>(PositionOf(i) / samples_per_bin);
    if (bin > current_bin) {
      for (int k = current_bin + 1; k < bin && k < kMaxBins; ++k) bin_min_[static_cast<size_t>(k)] = 0;
      current_bin = bin;
    }
    // Called ahead of the table limit because Compute's callback carries out the pass itself;
    // skipping it would lose the extremes of late beats.
    const BeatRate beat = beat_of(i);
    // Beats past the table count for the extremes only.
    if (current_bin >= kMaxBins) continue;
    const auto b = static_cast<size_t>(current_bin);
    if (beat.rate != -1) {
      bin_min_[b] = std::min(bin_min_[b], beat.rate);
      bin_max_[b] = std::max(bin_max_[b], beat.rate);
    }
    if (beat.interval != -1) {
      bin_interval_sum_[b] += beat.interval;
      ++bin_intervals_[b];
    }
  }
  filled_bins_ = std::min(current_bin + 1, kMaxBins);
  // The mean comes from summed intervals, not from averaged rates: 100 and 150 samples at 125 per
  // second give 15000 / 250 = 60, whereas the rates 75 and 50 would average 62.5. A bin without
  // intervals yields -1, which is raised to 0.
  for (size_t b = 0; b < static_cast<size_t>(filled_bins_); ++b)
    bin_mean_[b] = std::max(RoundedRateOver(bin_interval_sum_[b], bin_intervals_[b]), 0);
  for (int& value : bin_min_)
    if (value == kNoBinValue) value = 0;
}

void THeartRateTrend::StoreExtremesInDocument() {
  // Stored first, because the check below reads the extremes back from the document.
  StoreInDocument(2);
  // The document keeps what it holds: extremes left stale by an edit stay invalid, so that the
  // next user of them recalculates them.
  if (StoredExtremesMatchTheBeats()) doc_.SetExtremesValid(1);
}

void THeartRateTrend::FinishCompute() {
  // Has to precede the storing, which reads the published extremes and not the running ones.
  FinishPass();
  ResetVisited();
  search_direction_ = 0;
  StoreExtremesInDocument();
  computed_ = true;
}

int THeartRateTrend::Compute(int bin_seconds) {
  bin_min_.fill(kNoBinValue);
  bin_mean_.fill(0);
  bin_max_.fill(0);
  ClearIntervalSums();
  filled_bins_ = 0;
  rates_kept_ = false;
  beat_rates_.clear();
  StartPass(0);
  const int minutes = doc_.GetRecordingMinutes();
  // Counts whole bins only: 10 minutes in bins of 420 seconds give 600 / 420 = 1. The product is
  // formed in 64 bits to avoid overflow.
  bin_count_ = bin_seconds > 0 ? static_cast<int>(int64_t{minutes} * 60 / bin_seconds) : 0;
  // Without beats or a usable width the bins become 0 and the extremes unset; nothing is stored in
  // the document and computed_ is not touched.
  if (BeatCount() == 0 || bin_seconds <= 0) {
    bin_min_.fill(0);
    FinishPass();
    return bin_count_;
  }

  // Leaves out the last beats, so that each beat taken has the full number of intervals after it.
  // In a very short recording this is negative; FillBins then visits no beat, and the reservation
  // is held at 0.
  const int beats = BeatCount() - doc_.GetHRAverageBeats();
  if (keep_beat_rates_) beat_rates_.reserve(static_cast<size_t>(std::max(beats, 0)));
  FillBins(bin_seconds, beats, [this](int i) {
    TakeBeat(i);
    const BeatRate beat{shown_hr_, MeanIntervalAt(i)};
    if (keep_beat_rates_) beat_rates_.push_back(beat);
    return beat;
  });
  FinishCompute();
  // Set only once the pass is complete, since ComputeFrom relies on it.
  rates_kept_ = keep_beat_rates_;
  return bin_count_;
}

// Rebins without repeating the pass. Positions are read afresh from the document while rates come
// from the earlier pass, so the beats must not have changed in between. An object may be passed to
// itself.
int THeartRateTrend::ComputeFrom(const THeartRateTrend& computed, int bin_seconds) {
  assert(computed.rates_kept_);
  bin_min_.fill(kNoBinValue);
  bin_mean_.fill(0);
  bin_max_.fill(0);
  ClearIntervalSums();
  filled_bins_ = 0;
  const int minutes = doc_.GetRecordingMinutes();
  bin_count_ = bin_seconds > 0 ? static_cast<int>(int64_t{minutes} * 60 / bin_seconds) : 0;
  if (BeatCount() == 0 || bin_seconds <= 0) {
    // As Compute: no pass, no extremes. The rates this object kept go with its extremes.
    if (this == &computed) {
      rates_kept_ = false;
      beat_rates_.clear();
    }
    StartPass(0);
    bin_min_.fill(0);
    FinishPass();
    return bin_count_;
  }

  // The state the pass left, as Compute leaves it.
  hr_lo_ = computed.hr_lo_;
  hr_hi_ = computed.hr_hi_;
  rr_lo_ = computed.rr_lo_;
  rr_hi_ = computed.rr_hi_;
  nn_lo_ = computed.nn_lo_;
  nn_hi_ = computed.nn_hi_;
  sinus_lo_ = computed.sinus_lo_;
  sinus_hi_ = computed.sinus_hi_;
  last_hr_ = computed.last_hr_;
  shown_hr_ = computed.shown_hr_;
  last_sum_samples_ = computed.last_sum_samples_;
  last_count_ = computed.last_count_;
  last_rr_ = computed.last_rr_;
  last_nn_ = computed.last_nn_;
  current_beat_ = computed.current_beat_;
  first_analysed_ = computed.first_analysed_;
  normal_run_ = computed.normal_run_;
  hr_marker_cursor_ = computed.hr_marker_cursor_;
  interval_marker_cursor_ = computed.interval_marker_cursor_;

  // A reference is enough even when computed is this object: nothing from here on alters
  // beat_rates_.
  const std::vector<BeatRate>& rates = computed.beat_rates_;
  FillBins(bin_seconds, static_cast<int>(rates.size()),
           [&rates](int i) { return rates[static_cast<size_t>(i)]; });
  FinishCompute();
  return bin_count_;
}

void THeartRateTrend::ComputeExtremes(bool detect_ron_t, bool detect_arrhythmia,
                                      document::HeartRatePassDetectors* detectors) {
  StartPass(-1);
  if (BeatCount() == 0) {
    FinishPass();
    return;
  }
  const bool check_arrhythmia = detect_arrhythmia && doc_.GetAbsArrhythmiaSwitch() != 0;

  int last = 0;
  // Stops one beat short of Compute's pass: with 100 beats and an average over 8, Compute takes
  // beats 0 to 91 and this loop 0 to 90.
  for (int i = 0; i < BeatCount() - doc_.GetHRAverageBeats() - 1; ++i) {
    TakeBeat(i);
    // Follows TakeBeat so that last_hr_, the truncated rate, belongs to beat i.
    if (detectors && detect_ron_t) detectors->CheckROnT(i, last_hr_);
    if (detectors && check_arrhythmia) detectors->CheckArrhythmia(i, false);
    last = i;
  }
  if (detectors && check_arrhythmia) detectors->CheckArrhythmia(last + 1, true);
  FinishPass();
  StoreInDocument(detect_arrhythmia ? 3 : 2);
  ResetVisited();
  search_direction_ = 0;
  doc_.SetExtremesValid(1);
}

// Finds the nearest NN interval at least, or at most, as long as the given one, and returns its
// beat or -1. Repeated calls step through equal intervals one by one. For beats A to D with 100,
// 120, 120 and 150, searching longer from A gives B, from B gives C, and from C skips the visited
// B and gives D.
int THeartRateTrend::FindNextNN(int interval, int excluded_beat, bool longer) {
  hr_marker_cursor_ = 0;
  interval_marker_cursor_ = 0;
  first_analysed_ = document::FirstAnalysedBeat(doc_.GetQRSList());
  // Turning round forgets the visited beats, so that those passed on the way out can be found on
  // the way back.
  if ((longer && search_direction_ == 2) || (!longer && search_direction_ == 1)) visited_.clear();
  search_direction_ = longer ? 1 : 2;
  int best = longer ? INT_MAX : -1;
  int best_beat = -1;
  for (int i = 0; i <= BeatCount() - 2; ++i) {
    const int nn = NNIntervalAt(i);
    if (nn == -1 || i == excluded_beat) continue;
    // The strict comparison with best keeps the earliest of equal intervals; the others wait for
    // later calls.
    const bool candidate = longer ? (nn >= interval && nn < best) : (nn <= interval && nn > best);
    if (!candidate) continue;
    if (std::find(visited_.begin(), visited_.end(), PositionOf(i)) != visited_.end()) continue;
    best = nn;
    best_beat = i;
  }
  if (best_beat == -1) return -1;
  // Remembered by position, which, unlike the index, stays the same when a beat is inserted or
  // deleted before it.
  visited_.push_back(PositionOf(best_beat));
  return best_beat;
}

int THeartRateTrend::FindNextLongerNN(int interval, int excluded_beat) {
  return FindNextNN(interval, excluded_beat, true);
}

int THeartRateTrend::FindNextShorterNN(int interval, int excluded_beat) {
  return FindNextNN(interval, excluded_beat, false);
}

void THeartRateTrend::ResetVisited() {
  visited_.clear();
  visited_.shrink_to_fit();
}

// The whole bins, and the open bin after them where the recording ends inside a bin.
int THeartRateTrend::BinsWithValues() const { return std::max(std::min(bin_count_, kMaxBins), filled_bins_); }

int THeartRateTrend::GetBinMin(int bin) const {
  return bin >= 0 && bin < BinsWithValues() ? bin_min_[static_cast<size_t>(bin)] : 0;
}
int THeartRateTrend::GetBinMean(int bin) const {
  return bin >= 0 && bin < BinsWithValues() ? bin_mean_[static_cast<size_t>(bin)] : 0;
}
// Covers the bins from first up to but not including end, cut to those with values. Bins weigh by
// their intervals: 2 intervals of 200 samples in all and 1 of 150 give 22500 / 350 at 125 per
// second, shown as 64. An empty range gives 0.
int THeartRateTrend::GetMeanOverBins(int first, int end) const {
  int64_t sum = 0;
  int64_t count = 0;
  for (int b = std::max(first, 0); b < std::min(end, BinsWithValues()); ++b) {
    sum += bin_interval_sum_[static_cast<size_t>(b)];
    count += bin_intervals_[static_cast<size_t>(b)];
  }
  // The count is tested before it is narrowed to int; one too large gives 0, like no intervals.
  return count > INT_MAX ? 0 : std::max(RoundedRateOver(sum, static_cast<int>(count)), 0);
}

void THeartRateTrend::ClearIntervalSums() {
  std::fill(bin_interval_sum_.begin(), bin_interval_sum_.end(), 0);
  std::fill(bin_intervals_.begin(), bin_intervals_.end(), 0);
}

int THeartRateTrend::GetBinMax(int bin) const {
  return bin >= 0 && bin < BinsWithValues() ? bin_max_[static_cast<size_t>(bin)] : 0;
}
