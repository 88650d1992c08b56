#include "trends/hrv_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "document/beat_class.h"
#include "document/first_analysed_beat.h"
#include "document/qrs_list.h"
#include "document/sample_time.h"
#include "document/zk470_doc.h"

namespace {

constexpr int64_t kHrvSecondsPerDay = 86400;
// A segment with more than this share of pairs of disturbing beats is rejected as a whole.
constexpr int kMaxExcludedPercent = 20;
// The histograms cover deviations from the mean below this many percent.
constexpr int kHistogramBins = 100;

bool IsUsableBeat(int beat_class) { return beat_class == kClassNormal || beat_class == kClassSVES; }

// Ectopic beats and artefacts make a segment's intervals unreliable; paced beats are the rhythm of
// a pacemaker recording. Their pairs give no interval either, but a segment is not rejected for
// them: with a third of the beats paced no segment would be left.
bool IsDisturbingBeat(int beat_class) { return !IsUsableBeat(beat_class) && beat_class != kClassPacedBeat; }

bool IsArrhythmiaKind(int kind) {
  return kind == kClassArrhythmia || kind == kClassAtrialFibrillation || kind == kClassAtrialFlutter;
}

// No beats are detected while a lead is off or the battery is out, so a pair spanning such an
// episode would make one interval of minutes or hours.
bool IsSignalLossKind(int kind) { return kind == kClassLeadOff || kind == kClassBattOff; }

int SecondOfDay(const platform::OleDateTime& time) {
  const double fraction = time.days - std::floor(time.days);
  return static_cast<int>(std::llround(fraction * static_cast<double>(kHrvSecondsPerDay)) %
                          kHrvSecondsPerDay);
}

double Mean(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// Sample standard deviation (divisor n - 1); 0 below min_count values.
double SampleSD(const std::vector<double>& values, size_t min_count = 2) {
  if (values.size() < std::max<size_t>(min_count, 2)) return 0.0;
  const double mean = Mean(values);
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double MeanOfPositive(const std::vector<double>& a, const std::vector<double>* b = nullptr) {
  double sum = 0.0;
  int count = 0;
  for (const std::vector<double>* list : {&a, b}) {
    if (list == nullptr) continue;
    for (double v : *list) {
      if (v > 0.0) {
        sum += v;
        ++count;
      }
    }
  }
  return count == 0 ? 0.0 : sum / count;
}

// Sums of one group (or of all intervals) within a segment or a day.
struct Sums {
  double sum = 0.0;
  unsigned count = 0;
  double squared_differences = 0.0;
  std::array<int, 3> counts{};

  void Add(const Sums& other) {
    sum += other.sum;
    count += other.count;
    squared_differences += other.squared_differences;
    for (size_t t = 0; t < counts.size(); ++t) counts[t] += other.counts[t];
  }
};

struct Segment {
  int beats = 0;
  int excluded = 0;
  std::array<Sums, 2> groups;
  Sums whole;
  std::array<std::vector<double>, 2> group_intervals;
  std::vector<double> intervals;
};

// The pair tests share forward-only cursors; beats are visited in ascending position.
class PairTests {
 public:
  PairTests(const CZK470Doc& doc, int64_t range_start, int64_t range_end)
      : markers_(doc.GetRecordingData().recorder_markers) {
    const TEventList& events = doc.GetEventList();
    for (const TEvent& e : events.Elements()) {
      if (IsArrhythmiaKind(e.GetClass()) && e.GetEnd() >= range_start && e.GetPosition() <= range_end)
        arrhythmia_.push_back({e.GetPosition(), e.GetEnd()});
      if (IsSignalLossKind(e.GetClass())) signal_loss_.push_back({e.GetPosition(), e.GetEnd()});
    }
    // Lead-off episodes come per channel and may overlap: merge them into ascending spans.
    std::sort(signal_loss_.begin(), signal_loss_.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (const auto& span : signal_loss_) {
      if (!merged.empty() && span.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    }
    signal_loss_ = std::move(merged);
  }

  bool MarkerBetween(int64_t from, int64_t to) {
    while (marker_ < markers_.size() && markers_[marker_] < from) ++marker_;
    return marker_ < markers_.size() && markers_[marker_] <= to;
  }

  // Either beat inside an episode, both ends included; a second beat past the episode moves on to
  // the next one and tests that as well.
  bool InArrhythmia(int64_t first, int64_t second) {
    bool inside = false;
    while (episode_ < arrhythmia_.size()) {
      const auto [start, end] = arrhythmia_[episode_];
      if ((first >= start && first <= end) || (second >= start && second <= end)) inside = true;
      if (second <= end) break;
      ++episode_;
    }
    return inside;
  }

  bool SpansSignalLoss(int64_t first, int64_t second) {
    while (loss_ < signal_loss_.size() && signal_loss_[loss_].second < first) ++loss_;
    return loss_ < signal_loss_.size() && signal_loss_[loss_].first <= second;
  }

 private:
  const std::vector<int32_t>& markers_;
  std::vector<std::pair<int64_t, int64_t>> arrhythmia_;
  std::vector<std::pair<int64_t, int64_t>> signal_loss_;
  size_t marker_ = 0;
  size_t episode_ = 0;
  size_t loss_ = 0;
};

// The samples of one day (or of the whole recording) and the length of its segments.
struct DayRange {
  int64_t start = 0;
  int64_t end = 0;
  int64_t segment_samples = 0;

  bool Holds(int64_t position) const { return position >= start && position <= end; }
};

// The spans of the HRV time window that fall in a day, in samples.
std::vector<std::pair<int64_t, int64_t>> WindowSpans(const THRVStatistics& stats, int day, int day_count) {
  const bool whole = day == THRVStatistics::kWholeRecording;
  const int first = whole ? 0 : day;
  const int last = whole ? THRVStatistics::kMaxDays - 1 : day;
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int k = first; k <= last; ++k) {
    if (stats.GetWindowBeginMs(k) >= 0 && (!whole || k < day_count))
      spans.push_back({stats.GetWindowBeginSamples(k), stats.GetWindowEndSamples(k)});
  }
  return spans;
}

// Whether a position lies inside or outside the time window: after a span's begin, up to its end.
class WindowGroups {
 public:
  explicit WindowGroups(std::vector<std::pair<int64_t, int64_t>> spans) : spans_(std::move(spans)) {}

  size_t Of(int64_t position) const {
    for (const auto& [begin, end] : spans_)
      if (position > begin && position <= end) return THRVStatistics::kInside;
    return THRVStatistics::kOutside;
  }

 private:
  std::vector<std::pair<int64_t, int64_t>> spans_;
};

class Beats {
 public:
  explicit Beats(const TQRSList& beats) : beats_(beats) {}

  int Count() const { return beats_.GetSize(); }
  int64_t Position(int i) const { return int64_t{beats_.ElementAt(i)->GetPosition()}; }
  // Both beats of the pair starting at i are normal or SVES.
  bool PairUsable(int i) const { return IsUsableBeat(Class(i)) && IsUsableBeat(Class(i + 1)); }
  bool PairDisturbing(int i) const { return IsDisturbingBeat(Class(i)) || IsDisturbingBeat(Class(i + 1)); }

 private:
  int Class(int i) const { return beats_.ElementAt(i)->GetClass(); }

  const TQRSList& beats_;
};

// The pair gives an interval: no marker between its beats, no episode it touches or spans.
bool PairCounts(PairTests& tests, int64_t first, int64_t second) {
  return !tests.MarkerBetween(first, second) && !tests.InArrhythmia(first, second) &&
         !tests.SpansSignalLoss(first, second);
}

void AddInterval(Segment& segment, size_t group, double rr, double previous) {
  Sums& sums = segment.groups[group];
  for (Sums* s : {&sums, &segment.whole}) {
    s->sum += rr;
    ++s->count;
  }
  if (previous >= 0.0) {
    const double d = std::abs(rr - previous);
    for (Sums* s : {&sums, &segment.whole}) {
      s->squared_differences += d * d;
      for (size_t t = 0; t < THRVStatistics::kDifferenceThresholds.size(); ++t)
        if (d > THRVStatistics::kDifferenceThresholds[t]) ++s->counts[t];
    }
  }
  segment.group_intervals[group].push_back(rr);
  segment.intervals.push_back(rr);
}

// What the day's accepted segments add up to, and the beats counted in every segment.
struct DayTotals {
  std::array<int, 2> group_beats{};
  int day_beats = 0;
  std::array<Sums, 2> group_totals;
  Sums totals;
  std::array<std::vector<double>, 2> group_used;
  std::vector<double> used;
};

// One pass over the day's pairs in ascending position, closing a segment when a pair ends past it.
class DayPass {
 public:
  DayPass(THRVResult& result, int64_t segment_samples) : result_(result), segment_samples_(segment_samples) {}

  void AddPair(const Beats& beats, int i, const WindowGroups& windows, PairTests& tests) {
    const int64_t first = beats.Position(i);
    const int64_t second = beats.Position(i + 1);
    const size_t group = windows.Of(first);
    ++totals_.group_beats[group];
    ++totals_.day_beats;
    ++segment_.beats;

    if (!beats.PairUsable(i)) {
      if (beats.PairDisturbing(i)) ++segment_.excluded;
    } else if (tests.MarkerBetween(first, second)) {
      // A marker interval neither counts against its segment nor closes it.
      return;
    } else if (!tests.InArrhythmia(first, second) && !tests.SpansSignalLoss(first, second)) {
      const double rr = static_cast<double>(second - first);
      AddInterval(segment_, group, rr, previous_);
      previous_ = rr;
    }
    if (second > segment_number_ * segment_samples_) CloseSegment();
  }

  // A segment with few enough disturbed pairs joins the day; each closed segment leaves its row.
  void CloseSegment() {
    const bool accepted =
        segment_.beats > 0 && segment_.excluded * 100 / segment_.beats <= kMaxExcludedPercent;
    if (accepted)
      Accept();
    else
      Reject();
    segment_ = Segment{};
    ++segment_number_;
  }

  const DayTotals& Totals() const { return totals_; }

 private:
  void Accept() {
    for (size_t g = 0; g < 2; ++g) {
      totals_.group_totals[g].Add(segment_.groups[g]);
      totals_.group_used[g].insert(totals_.group_used[g].end(), segment_.group_intervals[g].begin(),
                                   segment_.group_intervals[g].end());
    }
    totals_.totals.Add(segment_.whole);
    totals_.used.insert(totals_.used.end(), segment_.intervals.begin(), segment_.intervals.end());
    result_.segment_sums.push_back(segment_.whole.sum);
    result_.segment_counts.push_back(segment_.whole.count);
    result_.segment_intervals.push_back(std::move(segment_.intervals));
    for (size_t g = 0; g < 2; ++g)
      result_.group_segment_intervals[g].push_back(std::move(segment_.group_intervals[g]));
  }

  void Reject() {
    result_.segment_sums.push_back(0.0);
    result_.segment_counts.push_back(0);
    result_.segment_intervals.emplace_back();
    for (size_t g = 0; g < 2; ++g) result_.group_segment_intervals[g].emplace_back();
  }

  THRVResult& result_;
  const int64_t segment_samples_;
  DayTotals totals_;
  Segment segment_;
  int64_t segment_number_ = 1;
  double previous_ = -1.0;
};

struct SegmentMeans {
  std::array<std::vector<double>, 2> groups;
  std::vector<double> all;
};

// Segment means and standard deviations: every closed segment but the last.
SegmentMeans SummariseSegments(THRVResult& result, const WindowGroups& windows, int64_t segment_samples) {
  SegmentMeans means;
  const size_t closed = result.segment_sums.size() - 1;
  for (size_t s = 0; s < closed; ++s) {
    result.segment_sds.push_back(SampleSD(result.segment_intervals[s]));
    for (size_t g = 0; g < 2; ++g)
      result.group_segment_sds[g].push_back(SampleSD(result.group_segment_intervals[g][s]));
    if (result.segment_counts[s] == 0) continue;
    const double mean = result.segment_sums[s] / result.segment_counts[s];
    means.groups[windows.Of(static_cast<int64_t>(s) * segment_samples)].push_back(mean);
    means.all.push_back(mean);
  }
  return means;
}

void FinishValues(THRVValues& v, const Sums& sums, int beats_counted, double sdann) {
  v.coverage = beats_counted > 0 ? sums.count * 100.0 / beats_counted : 0.0;
  v.mean_nn = sums.count > 0 ? sums.sum / sums.count : 0.0;
  v.sdann = sdann;
  v.rmssd = sums.count > 1 ? std::sqrt(sums.squared_differences / (sums.count - 1)) : 0.0;
  v.counts = sums.counts;
  for (size_t t = 0; t < v.counts.size(); ++t)
    v.percents[t] = sums.count > 0 ? v.counts[t] * 100.0 / sums.count : 0.0;
}

// Deviation histograms over every pair with the same exclusions, in samples.
void FillHistograms(const CZK470Doc& doc, const Beats& beats, int first_analysed, const DayRange& range,
                    THRVResult& result) {
  const double mean_nn = result.whole.mean_nn;
  PairTests tests(doc, range.start, range.end);
  double total = 0.0;
  for (int i = first_analysed; i + 1 < beats.Count(); ++i) {
    const int64_t first = beats.Position(i);
    if (!range.Holds(first)) continue;
    const int64_t second = beats.Position(i + 1);
    if (!beats.PairUsable(i) || !PairCounts(tests, first, second)) continue;
    const double x = (static_cast<double>(second - first) - mean_nn) * 100.0 / mean_nn;
    const double bin = std::trunc(std::abs(x));
    total += 1.0;
    if (bin >= kHistogramBins) continue;
    if (x >= 0.0)
      result.longer_histogram[static_cast<size_t>(bin)] += 1.0;
    else
      result.shorter_histogram[static_cast<size_t>(bin)] += 1.0;
  }
  if (total > 0.0) {
    for (double& b : result.longer_histogram) b = b * 100.0 / total;
    for (double& b : result.shorter_histogram) b = b * 100.0 / total;
  }
}

void ScaleToMilliseconds(THRVResult& result, double ms_per_sample) {
  for (THRVValues* v : {&result.whole, &result.groups[0], &result.groups[1]}) {
    v->mean_nn *= ms_per_sample;
    v->sdnn *= ms_per_sample;
    v->sdann *= ms_per_sample;
    v->rmssd *= ms_per_sample;
    v->sdnn_index *= ms_per_sample;
  }
}

}  // namespace

THRVStatistics::THRVStatistics(CZK470Doc& doc) : doc_(doc) {}

size_t THRVStatistics::SlotOf(int day) { return day >= 0 && day < kMaxDays ? static_cast<size_t>(day) : 3; }

void THRVStatistics::Update() {
  if (!computed_) {
    ComputeDay(kWholeRecording);
    StoreDay(kWholeRecording);
    const int days = std::min(doc_.GetDayCount(), kMaxDays);
    // A recording of one day at most is its first day: the same samples, window and pairs, so the
    // whole recording's result is that day's.
    for (int day = 0; day < days; ++day) {
      if (days > 1) ComputeDay(day);
      StoreDay(day);
    }
    computed_ = true;
  }
  SelectDay(doc_.GetHRVSelectedDay());
}

void THRVStatistics::SelectDay(int day) { result_ = slots_[SlotOf(day)]; }

void THRVStatistics::StoreDay(int day) { slots_[SlotOf(day)] = result_; }

void THRVStatistics::ComputeWindows(int day) {
  const TRecordingData& record = doc_.GetRecordingData();
  const double rate = doc_.GetSampleRate();
  const int start = SecondOfDay(record.start_time);
  const auto offset = [start](const platform::OleDateTime& clock) {
    return (SecondOfDay(clock) - start + kHrvSecondsPerDay) % kHrvSecondsPerDay;
  };
  const int64_t begin_offset = offset(record.hrv_window_start);
  const int64_t end_offset = offset(record.hrv_window_end);
  const int first = day == kWholeRecording ? 0 : day;
  const int last = day == kWholeRecording ? std::min(doc_.GetDayCount(), kMaxDays) - 1 : day;
  for (int k = first; k <= last && k < kMaxDays; ++k) {
    Window& w = window_[static_cast<size_t>(k)];
    w.begin_ms = (begin_offset + kHrvSecondsPerDay * k) * 1000;
    w.end_ms = (end_offset + kHrvSecondsPerDay * k) * 1000;
    if (w.end_ms < w.begin_ms) w.end_ms += kHrvSecondsPerDay * 1000;
    w.begin_samples = static_cast<int64_t>(DurationSamples(static_cast<double>(w.begin_ms), rate));
    w.end_samples = static_cast<int64_t>(DurationSamples(static_cast<double>(w.end_ms), rate));
  }
}

void THRVStatistics::ComputeDay(int day) {
  result_ = THRVResult{};
  if (day != kWholeRecording && (day < 0 || day >= kMaxDays)) return;
  const double rate = doc_.GetSampleRate();
  if (!(rate > 0.0)) return;
  ComputeWindows(day);

  const int64_t recording_end = static_cast<int64_t>(doc_.GetRecordingMinutes() * 60.0 * rate);
  const int64_t day_samples = static_cast<int64_t>(rate * static_cast<double>(kHrvSecondsPerDay));
  DayRange range;
  range.start = day == kWholeRecording ? 0 : day_samples * day;
  range.end = day == kWholeRecording ? recording_end : std::min(recording_end, day_samples * (day + 1));
  range.segment_samples = static_cast<int64_t>(rate) * kSegmentSeconds;

  const WindowGroups windows(WindowSpans(*this, day, doc_.GetDayCount()));
  const Beats beats(doc_.GetQRSList());
  DayPass pass(result_, range.segment_samples);
  // Pairs before the first analysed beat lie where the analysis did not look: no interval, and
  // their beats count for no segment.
  const int first_analysed = document::FirstAnalysedBeat(doc_.GetQRSList());
  PairTests tests(doc_, range.start, range.end);
  for (int i = first_analysed; i + 1 < beats.Count(); ++i) {
    if (!range.Holds(beats.Position(i))) continue;
    pass.AddPair(beats, i, windows, tests);
  }
  pass.CloseSegment();

  const SegmentMeans means = SummariseSegments(result_, windows, range.segment_samples);
  const DayTotals& totals = pass.Totals();
  for (size_t g = 0; g < 2; ++g) {
    THRVValues& v = result_.groups[g];
    FinishValues(v, totals.group_totals[g], totals.group_beats[g], SampleSD(means.groups[g]));
    v.sdnn = SampleSD(totals.group_used[g]);
    v.sdnn_index = MeanOfPositive(result_.group_segment_sds[g]);
  }
  // The whole column is the plain sample deviation over everything used, comparable with the
  // usual clinical limits whether or not a time window splits the day; below three values it is 0.
  FinishValues(result_.whole, totals.totals, totals.day_beats, SampleSD(means.all, 3));
  result_.whole.sdnn = SampleSD(totals.used, 3);
  result_.whole.sdnn_index = MeanOfPositive(result_.group_segment_sds[0], &result_.group_segment_sds[1]);

  if (result_.whole.mean_nn > 0.0) FillHistograms(doc_, beats, first_analysed, range, result_);
  ScaleToMilliseconds(result_, DurationMs(1.0, rate));
}
