#include "document/beat_rate_calculator.h"

#include <algorithm>
#include <limits>

#include "document/beat_class.h"
#include "document/first_analysed_beat.h"
#include "document/heart_rate_trend.h"
#include "document/qrs_complex.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"

namespace {

constexpr double kLongestRateIntervalSeconds = 5.0;
constexpr double kSecondsPerSlot = 600.0;

}  // namespace

TBeatRateCalculator::TBeatRateCalculator(const CZK470Doc& doc)
    : doc_(doc),
      sample_rate_(doc.GetSampleRate()),
      first_analysed_(document::FirstAnalysedBeat(doc.GetQRSList())) {}

int TBeatRateCalculator::RateAt(int beat, int& marker_cursor) const {
  const TQRSList& beats = doc_.GetQRSList();
  const int count = beats.GetSize();
  if (beat < first_analysed_ || beat >= count) return -1;
  const std::vector<int32_t>& markers = doc_.GetRecordingData().recorder_markers;
  // The caller's cursor goes only as far as this beat: the intervals ahead are looked at with a
  // copy, so a marker between two of them still counts for the next beats.
  document::MarkerBetween(markers, marker_cursor, beats.ElementAt(beat)->GetPosition(),
                          beats.ElementAt(beat)->GetPosition());
  int cursor = marker_cursor;
  const int n = doc_.GetHRAverageBeats();
  int64_t sum = 0;
  int counted = 0;
  for (int k = 1; k <= n && beat + k < count; ++k) {
    const TQRSComplex& earlier = *beats.ElementAt(beat + k - 1);
    const TQRSComplex& later = *beats.ElementAt(beat + k);
    if (document::MarkerBetween(markers, cursor, earlier.GetPosition(), later.GetPosition())) continue;
    if (earlier.GetClass() == kClassArtefact || later.GetClass() == kClassArtefact) continue;
    const int64_t interval = int64_t{later.GetPosition()} - earlier.GetPosition();
    if (!(static_cast<double>(interval) < kLongestRateIntervalSeconds * sample_rate_)) continue;
    sum += interval;
    ++counted;
  }
  // The list shows it and stores it as an extreme: rounded as every shown rate. Two beats on one
  // sample give no rate rather than an infinite one.
  return document::ShownHeartRate(sum, counted, sample_rate_);
}

int TBeatRateCalculator::NNAt(int beat) {
  const TQRSList& beats = doc_.GetQRSList();
  if (beat < first_analysed_ || beat + 1 >= beats.GetSize()) return -1;
  const TQRSComplex& first = *beats.ElementAt(beat);
  const TQRSComplex& second = *beats.ElementAt(beat + 1);
  if (first.GetClass() != kClassNormal || second.GetClass() != kClassNormal) return -1;
  if (document::MarkerBetween(doc_.GetRecordingData().recorder_markers, nn_marker_cursor_,
                              first.GetPosition(), second.GetPosition())) {
    return -1;
  }
  const int64_t interval = int64_t{second.GetPosition()} - first.GetPosition();
  return interval < 0 || interval > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int>(interval);
}

bool TBeatRateCalculator::WindowApplies() const {
  const TQRSList& beats = doc_.GetQRSList();
  const std::vector<int32_t>& markers = doc_.GetRecordingData().recorder_markers;
  if (doc_.GetHRAverageBeats() <= 0 || sample_rate_ <= 0.0 || !std::ranges::is_sorted(markers)) return false;
  for (int i = 1; i < beats.GetSize(); ++i)
    if (beats.ElementAt(i)->GetPosition() < beats.ElementAt(i - 1)->GetPosition()) return false;
  return true;
}

int TBeatRateCalculator::UsableInterval(int earlier, int& marker_cursor) const {
  const TQRSList& beats = doc_.GetQRSList();
  const TQRSComplex& first = *beats.ElementAt(earlier);
  const TQRSComplex& second = *beats.ElementAt(earlier + 1);
  if (document::MarkerBetween(doc_.GetRecordingData().recorder_markers, marker_cursor, first.GetPosition(),
                              second.GetPosition())) {
    return -1;
  }
  if (first.GetClass() == kClassArtefact || second.GetClass() == kClassArtefact) return -1;
  // Ascending positions: the interval is never negative, and under 5 s it fits an int.
  const int64_t interval = int64_t{second.GetPosition()} - first.GetPosition();
  return static_cast<double>(interval) < kLongestRateIntervalSeconds * sample_rate_
             ? static_cast<int>(interval)
             : -1;
}

void TBeatRateCalculator::AddRate(std::vector<TNavigatorEntry>& out, int beat, int rate) {
  if (rate < 0) return;
  out.push_back({rate, doc_.GetQRSList().ElementAt(beat)->GetPosition(), beat});
  min_rate_ = std::min(min_rate_, rate);
  max_rate_ = std::max(max_rate_, rate);
}

int TBeatRateCalculator::BuildRateList(std::vector<TNavigatorEntry>& out) {
  const TQRSList& beats = doc_.GetQRSList();
  const int count = beats.GetSize();
  out.clear();
  out.reserve(static_cast<size_t>(count));
  min_rate_ = 500;
  max_rate_ = 0;
  if (!WindowApplies()) {
    int cursor = 0;
    for (int i = 0; i < count; ++i) AddRate(out, i, RateAt(i, cursor));
    return static_cast<int>(out.size());
  }
  // With sorted beats and markers, whether an interval counts does not depend on the beat that
  // looks at it: the averaging window slides over the intervals, each judged once, instead of
  // judging the averaging count's intervals again for every beat.
  const int n = doc_.GetHRAverageBeats();
  std::vector<int> window(static_cast<size_t>(n), -1);
  const auto slot = [&](int interval) -> int& { return window[static_cast<size_t>(interval % n)]; };
  int marker_cursor = 0;
  int64_t sum = 0;
  int counted = 0;
  const auto take = [&](int interval, int sign) {
    if (slot(interval) < 0) return;
    sum += sign * int64_t{slot(interval)};
    counted += sign;
  };
  const int first = std::max(first_analysed_, 0);
  // Intervals first .. first + n - 1, as far as there are beats after them.
  for (int j = first; j < std::min(first + n, count - 1); ++j) {
    slot(j) = UsableInterval(j, marker_cursor);
    take(j, 1);
  }
  for (int beat = first; beat < count; ++beat) {
    // The same function as a single beat's rate, so that both give the same integer.
    AddRate(out, beat, document::ShownHeartRate(sum, counted, sample_rate_));
    if (beat < count - 1) take(beat, -1);
    const int next = beat + n;
    if (next < count - 1) {
      slot(next) = UsableInterval(next, marker_cursor);
      take(next, 1);
    }
  }
  return static_cast<int>(out.size());
}

int TBeatRateCalculator::BuildNNList(std::vector<TNavigatorEntry>& out) {
  const TQRSList& beats = doc_.GetQRSList();
  out.clear();
  out.reserve(static_cast<size_t>(beats.GetSize()));
  nn_marker_cursor_ = 0;
  for (int i = 0; i + 1 < beats.GetSize(); ++i) {
    const int v = NNAt(i);
    if (v >= 0) out.push_back({v, beats.ElementAt(i)->GetPosition(), i});
  }
  return static_cast<int>(out.size());
}

int TBeatRateCalculator::RateAtPosition(int32_t position) const {
  if (position == -1 || doc_.GetQRSList().GetSize() == 0) return -1;
  int cursor = 0;
  const int rate = RateAt(doc_.GetQRSList().FindNearest(TQRSComplex(position, kClassNormal)), cursor);
  return rate < 0 ? -1 : rate;
}

int TBeatRateCalculator::RateAtStoredMin() const { return RateAtPosition(doc_.GetHRMinPosition().value()); }

int TBeatRateCalculator::RateAtStoredMax() const { return RateAtPosition(doc_.GetHRMaxPosition().value()); }

bool SortByValue(std::span<const TNavigatorEntry> source, std::vector<TNavigatorEntry>& destination) {
  destination.clear();
  if (source.empty()) return false;
  const auto [low, high] = std::ranges::minmax_element(source, {}, &TNavigatorEntry::value);
  const int64_t range = int64_t{high->value} - low->value + 1;
  // A counting pass needs one slot per value between the extremes; NN intervals have no upper
  // limit, so a list with a far outlier is sorted stably instead (the same order).
  if (range > std::max<int64_t>(int64_t{4} * static_cast<int64_t>(source.size()), 1 << 16)) {
    destination.assign(source.begin(), source.end());
    std::ranges::stable_sort(destination, {}, &TNavigatorEntry::value);
    return true;
  }
  const int32_t base = low->value;
  std::vector<int> first(static_cast<size_t>(range) + 1, 0);
  for (const TNavigatorEntry& e : source) ++first[static_cast<size_t>(e.value - base) + 1];
  for (size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
  destination.resize(source.size());
  for (const TNavigatorEntry& e : source)
    destination[static_cast<size_t>(first[static_cast<size_t>(e.value - base)]++)] = e;
  return true;
}

std::vector<int> BuildTenMinuteIndex(std::span<const TNavigatorEntry> entries, double sample_rate,
                                     int whole_minutes) {
  const int count = static_cast<int>(entries.size());
  std::vector<int> index{0};
  if (sample_rate > 0.0) {
    int k = 1;
    auto threshold = static_cast<int64_t>(sample_rate * kSecondsPerSlot);
    for (int j = 0; j < count; ++j) {
      // An entry after a stretch without entries fills every mark it passed.
      while (entries[static_cast<size_t>(j)].position >= threshold) {
        index.push_back(j);
        ++k;
        threshold = static_cast<int64_t>(sample_rate * kSecondsPerSlot * k);
      }
    }
  }
  const size_t slots = static_cast<size_t>(std::max(whole_minutes, 0) / 10) + 2;
  if (index.size() < slots) index.resize(slots, count);
  return index;
}
