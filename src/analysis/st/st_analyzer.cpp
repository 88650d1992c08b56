/*
 * Measures the ST segment of normal beats in up to two channels, condenses it into one level and
 * one slope per interval, and finds episodes of ST depression in those levels. Analyze walks the
 * beats in order: MeasureCurrentBeat nudges running trackers, CloseIntervals stores them once a
 * beat falls into a later interval, and DetectEpisodes scans the stored levels. Samples come from
 * a sliding ring of minute blocks or from samples kept earlier for the same points. Results are
 * appended, so RunSTAnalysis and RedetectSTEpisodes empty the old ones first; the latter keeps the
 * levels and only scans again.
 */
#include "analysis/st/st_analyzer.h"

#include <algorithm>
#include <cmath>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/heart_rate_trend.h"
#include "document/raw_ecg_data.h"
#include "document/sample_time.h"
#include "document/zk470_doc.h"

namespace analysis {

namespace {

constexpr double kSlopeDistanceSeconds = 0.064;
constexpr double kLevelStep = 0.05;
constexpr double kUnsetLevel = 1000.0;
constexpr int kEpisodeRun = 4;

// Cuts off to whole samples: 0.1 s at 125 per second gives 12, not 12.5.
int32_t OffsetSamples(double seconds, double rate) {
  // A record never analysed holds -1 s; reading before the beat by a negative amount makes no sense.
  return seconds > 0.0 ? static_cast<int32_t>(seconds * rate) : 0;
}

// Translates an ST slot (0 or 1), the index s used throughout this code, into the recording
// channel that the slot stands for.
int32_t STChannel(int s) { return document::Context().g_STChannels.channels[static_cast<size_t>(s)]; }

// The fallback keeps the rate above zero, since the samples per minute derived from it serve as a
// divisor.
double RateOf(const TRawECGData& raw) { return raw.GetSampleRate() > 0.0 ? raw.GetSampleRate() : 125.0; }

// The kept samples of a beat: the three around the isoelectric point, the J point, the slope point
// and the ST point.
enum SamplePoint { kIsoBefore, kIso, kIsoAfter, kJPoint, kSlopePoint, kSTPoint };

// The offsets must stand in the order of SamplePoint, because MeasureCurrentBeat uses those names
// as indexes into the kept samples. With an isoelectric offset of 8, a J offset of 5, a slope
// distance of 8 and an ST offset of 10 they are -9, -8, -7, 5, 13 and 15, relative to the beat.
BeatSampleCache::Plan PlanOf(int32_t iso_offset, int32_t j_offset, int32_t slope_distance,
                             int32_t st_point_offset) {
  BeatSampleCache::Plan plan;
  plan.channels = {STChannel(0), STChannel(1)};
  plan.offsets = {-iso_offset - 1,           -iso_offset,
                  -iso_offset + 1,           j_offset,
                  j_offset + slope_distance, j_offset + st_point_offset};
  return plan;
}

int32_t SlopeDistance(double rate) { return static_cast<int32_t>(kSlopeDistanceSeconds * rate); }

}  // namespace

// Returns the ST slots to work on as a half-open range; {0, 0} is empty and makes every channel
// loop do nothing. With two analysis channels, slot 0 belongs to channel_a and slot 1 to
// channel_b: for channels 0 and 2 with only the trend of 2 switched on the result is {1, 2}. A
// single channel 1 or 2 uses slot 1.
std::array<int, 2> TSTAnalyzer::ChannelRange(int count, int channel_a, int channel_b,
                                             const std::array<bool, 3>& trend_on) {
  const auto on = [&](int channel) {
    return channel >= 0 && channel <= 2 && trend_on[static_cast<size_t>(channel)];
  };
  if (count == 1) {
    if (channel_a == 0 && on(0)) return {0, 1};
    if ((channel_a == 1 || channel_a == 2) && on(channel_a)) return {1, 2};
    return {0, 0};
  }
  const bool pair =
      (channel_a == 0 && (channel_b == 1 || channel_b == 2)) || (channel_a == 1 && channel_b == 2);
  if (!pair) return {0, 0};
  if (on(channel_a) && on(channel_b)) return {0, 2};
  if (on(channel_a)) return {0, 1};
  if (on(channel_b)) return {1, 2};
  return {0, 0};
}

// Gives the plan for samples to be kept ahead of an analysis. The constructor builds its own plan
// the same way and takes the kept samples only if both are equal, so the two must go on using the
// same helpers.
BeatSampleCache::Plan TSTAnalyzer::SamplePlan(const CZK470Doc& doc, double iso_seconds, double j_seconds,
                                              double st_point_seconds) {
  const double rate = RateOf(*doc.GetRawECGData());
  return PlanOf(OffsetSamples(iso_seconds, rate), OffsetSamples(j_seconds, rate), SlopeDistance(rate),
                OffsetSamples(st_point_seconds, rate));
}

TSTAnalyzer::TSTAnalyzer(CZK470Doc& doc, STRunControl* control)
    : doc_(doc), record_(doc.GetSTResultData()), control_(control) {
  TRawECGData& raw = *doc.GetRawECGData();
  rate_ = RateOf(raw);
  samples_per_minute_ = static_cast<int32_t>(60.0 * rate_);
  whole_minutes_ = raw.GetWholeMinutes();
  // A setting of 10 becomes 1.0, which in the unit of the levels is 0.1 mV.
  for (int s = 0; s < 2; ++s) limit_[Index(s)] = doc.GetSTLimit(STChannel(s)) * 0.1;

  const document::ChannelSet& analysis = document::Context().g_AnalysisChannels;
  const std::array<bool, 3> trend_on = {doc.IsSTTrendOn(0), doc.IsSTTrendOn(1), doc.IsSTTrendOn(2)};
  const auto range = ChannelRange(analysis.count, analysis.channels[0], analysis.channels[1], trend_on);
  first_channel_ = range[0];
  channel_end_ = range[1];

  iso_offset_ = OffsetSamples(record_.st_offset1, rate_);
  j_offset_ = OffsetSamples(record_.st_offset2, rate_);
  slope_distance_ = SlopeDistance(rate_);
  st_point_offset_ = OffsetSamples(record_.st_point_offset, rate_);
  for (auto& slot : ring_)
    for (auto& block : slot) block = std::make_unique<TECGBlock>();
  ResetRing(0);
  // The kept samples stand in for the window's only when every point lies within the second after
  // the beat that the window is sure to hold.
  std::unique_ptr<BeatSampleCache> kept = raw.TakeBeatSamples();
  const BeatSampleCache::Plan plan = PlanOf(iso_offset_, j_offset_, slope_distance_, st_point_offset_);
  const bool in_window =
      std::all_of(plan.offsets.begin(), plan.offsets.end(), [&](int32_t offset) { return offset < rate_; });
  // Kept samples that do not fit are dropped when the constructor ends, and the ring supplies the
  // samples instead.
  if (kept && kept->GetPlan() == plan && in_window) kept_ = std::move(kept);
}

TSTAnalyzer::~TSTAnalyzer() = default;

// Without a control object the run cannot be stopped.
bool TSTAnalyzer::StopRequested() const { return control_ != nullptr && control_->stop.load(); }

void TSTAnalyzer::Step() {
  if (control_ != nullptr && control_->counts_progress) control_->steps.fetch_add(1);
}

// Only notes which minute belongs in the slot. Reading waits until Sample needs it, so a run
// served by kept samples does not load blocks for them.
void TSTAnalyzer::LoadSlot(int slot, int minute) {
  slot_minute_[static_cast<size_t>(slot)] = minute;
  slot_loaded_[static_cast<size_t>(slot)] = false;
}

// Minute m belongs in slot m % kRingSlots, the rule by which Sample finds it again. With three
// slots and first minute 4, the minutes 4, 5 and 6 would go into slots 1, 2 and 0, and
// write_index_ would be 1, the slot of the oldest minute.
void TSTAnalyzer::ResetRing(int first_minute) {
  for (int k = 0; k < kRingSlots; ++k) {
    const int minute = first_minute + k;
    LoadSlot(minute % kRingSlots, minute);
  }
  window_start_ = first_minute * samples_per_minute_;
  window_end_ = window_start_ + kRingSlots * samples_per_minute_;
  write_index_ = first_minute % kRingSlots;
}

// p must lie inside the current window: the slot follows from the remainder alone, so a position
// outside it would yield a sample from another minute.
int TSTAnalyzer::Sample(int s, int32_t p) {
  const auto slot = static_cast<size_t>((p / samples_per_minute_) % kRingSlots);
  if (!slot_loaded_[slot]) {
    // Both entries of the ST channel set are read whatever its count; minutes past the end of the
    // recording come back as zero blocks.
    TRawECGData& raw = *doc_.GetRawECGData();
    for (int c = 0; c < 2; ++c)
      raw.ReadChannelMinute(STChannel(c), slot_minute_[slot], *ring_[slot][Index(c)]);
    slot_loaded_[slot] = true;
  }
  return ring_[slot][Index(s)]->samples[static_cast<size_t>(p % samples_per_minute_)];
}

// Moves the ring to the beat, takes its samples and shifts the trackers by one step. The trackers
// carry over from beat to beat, so the order of the calls affects the result.
void TSTAnalyzer::MeasureCurrentBeat() {
  const int32_t position = doc_.GetQRSList().ElementAt(beat_index_)->GetPosition();
  beat_.j_position = position + j_offset_;
  beat_.slope_position = beat_.j_position + slope_distance_;
  // The isoelectric window of a beat this close to the start lies before the recording: such a
  // beat has no measurement and stays out of the trackers.
  if (position - iso_offset_ - 1 < 0) return;
  // The loop below moves only forwards, so a beat before the window needs the ring set up anew.
  if (position - iso_offset_ - 1 < window_start_)
    ResetRing((position - iso_offset_ - 1) / samples_per_minute_);
  // Slides the window one minute at a time until it holds a full second after the beat. Each turn
  // gives the slot of the oldest minute to the minute that follows the window.
  while (position + rate_ > window_end_) {
    const int32_t minute = window_end_ / samples_per_minute_;
    window_start_ += samples_per_minute_;
    LoadSlot(write_index_, minute);
    window_end_ = window_start_ + kRingSlots * samples_per_minute_;
    write_index_ = (write_index_ + 1) % kRingSlots;
    // The cap keeps the progress count from passing the number of whole minutes when the window
    // runs beyond them.
    if (minutes_stepped_ < whole_minutes_ && control_ != nullptr && control_->counts_progress) {
      Step();
      ++minutes_stepped_;
    }
  }
  const int u = CZK470Doc::kSampleUnitMicrovolts;
  const int32_t p0 = position - iso_offset_;
  const int16_t* kept = kept_ ? kept_->Find(position) : nullptr;
  for (int s = first_channel_; s < channel_end_; ++s) {
    const size_t i = Index(s);
    const auto at = [&](SamplePoint point, int32_t p) {
      return kept != nullptr ? int{kept[static_cast<size_t>(s * BeatSampleCache::kPoints + point)]}
                             : Sample(s, p);
    };
    // The mean of three neighbouring samples makes the baseline less sensitive to noise in a
    // single one.
    beat_.iso[i] = (at(kIsoBefore, p0 - 1) + at(kIso, p0) + at(kIsoAfter, p0 + 1)) * 0.3333333333333333;
    beat_.j[i] = at(kJPoint, beat_.j_position);
    beat_.slope_point[i] = at(kSlopePoint, beat_.slope_position);
    beat_.st_point[i] = at(kSTPoint, beat_.j_position + st_point_offset_);
    // The level is in tenths of a millivolt: an ST point 100 microvolts below the baseline gives
    // -1.0.
    beat_.level[i] = (beat_.st_point[i] - beat_.iso[i]) * u * 0.01;
    beat_.raw_slope[i] = beat_.slope_point[i] - beat_.j[i];
    // Only the direction of the difference counts, not its size, so one disturbed beat shifts the
    // tracker by no more than 0.05. A lasting change of 1.0 takes about 20 normal beats to follow.
    // An equal value counts as lower.
    level_tracker_[i] += beat_.level[i] > level_tracker_[i] ? kLevelStep : -kLevelStep;
    slope_tracker_[i] += beat_.raw_slope[i] > slope_tracker_[i] ? u / 5 : -(u / 5);
  }
}

// More than a quarter of the counted beats must be normal. With 3 normal and 8 other beats 8.25 >
// 8 holds; with 2 and 6 the two sides are equal and the interval is unusable.
bool TSTAnalyzer::IsIntervalUsable() const {
  const int32_t n = counts_[0];
  const int32_t x = counts_[1] + counts_[2] + counts_[3] + counts_[4];
  if (n + x == 0) return false;
  return (n + x) * 0.75 > x;
}

double TSTAnalyzer::TrackedSlope(size_t i) const {
  const int u = CZK470Doc::kSampleUnitMicrovolts;
  // At rates below about 16 per second the slope distance truncates to 0, which must not become
  // the divisor.
  return slope_distance_ > 0 ? slope_tracker_[i] / slope_distance_ * u * 0.1 : 0.0;
}

// Adds to levels and slopes together, so that the same index means the same interval in both
// lists.
void TSTAnalyzer::AppendTrackers() {
  for (int s = first_channel_; s < channel_end_; ++s) {
    record_.st_levels[Index(s)].Add(level_tracker_[Index(s)]);
    record_.st_slopes[Index(s)].Add(TrackedSlope(Index(s)));
  }
}

void TSTAnalyzer::AppendZeros() {
  for (int s = first_channel_; s < channel_end_; ++s) {
    record_.st_levels[Index(s)].Add(0.0);
    record_.st_slopes[Index(s)].Add(0.0);
  }
}

void TSTAnalyzer::ReplaceLastWithTrackers() {
  for (int s = first_channel_; s < channel_end_; ++s) {
    TSTValues& levels = record_.st_levels[Index(s)];
    TSTValues& slopes = record_.st_slopes[Index(s)];
    if (levels.GetSize() > 0) levels.ElementAt(levels.GetSize() - 1)->SetValue(level_tracker_[Index(s)]);
    if (slopes.GetSize() > 0) slopes.ElementAt(slopes.GetSize() - 1)->SetValue(TrackedSlope(Index(s)));
  }
}

// Closes count intervals, of which only the first can hold beats. With 15 s intervals and beats at
// 10 s and 50 s, count is 3: interval 0 is judged by its beats, 1 and 2 get zeros, and the second
// beat then counts in interval 3.
void TSTAnalyzer::CloseIntervals(int32_t count) {
  if (IsIntervalUsable()) {
    // The last of a run of unusable intervals takes the tracked value after all.
    if (unusable_run_ > 0) ReplaceLastWithTrackers();
    unusable_run_ = 0;
    AppendTrackers();
  } else {
    ++unusable_run_;
    AppendZeros();
  }
  // Intervals without a beat are unusable.
  for (int32_t e = 0; e < count - 1; ++e) {
    ++unusable_run_;
    AppendZeros();
  }
  counts_.fill(0);
}

namespace {

// The slot of counts_ a beat class counts in; -1 for the classes an interval does not count.
int IntervalCountSlot(int beat_class) {
  switch (beat_class) {
    case kClassNormal:
      return 0;
    case kClassSVES:
      return 1;
    case kClassVES:
      return 2;
    case kClassArtefact:
      return 3;
    case kClassPacedBeat:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

int TSTAnalyzer::Analyze() {
  int32_t interval = 0;
  const int32_t intervals = whole_minutes_ * 60 / interval_seconds_;
  const double interval_samples = interval_seconds_ * rate_;
  const TQRSList& beats = doc_.GetQRSList();
  for (beat_index_ = 0; beat_index_ < beats.GetSize(); ++beat_index_) {
    const TQRSComplex& beat = *beats.ElementAt(beat_index_);
    // Number of intervals between the one still open and the one this beat lies in; 0 while the
    // beat belongs to the open one.
    const int32_t k = static_cast<int32_t>(beat.GetPosition() / interval_samples) - interval;
    if (k > 0) {
      CloseIntervals(k);
      interval += k;
    }
    // Counted only after the earlier intervals are closed, because the beat belongs to the new
    // one. Other classes affect whether an interval is usable, but only normal beats are measured.
    const int slot = IntervalCountSlot(beat.GetClass());
    if (slot >= 0) ++counts_[static_cast<size_t>(slot)];
    if (beat.GetClass() == kClassNormal) MeasureCurrentBeat();
    if (StopRequested()) break;
  }
  // The interval still open and those after it, up to the whole minutes, take the trackers as they
  // stand. This also fills the lists after a stop.
  for (; interval < intervals; ++interval) AppendTrackers();
  interval_ = interval;
  record_.st_interval = interval_seconds_;
  record_.st_channel_analysed[0] = first_channel_ == 0 && channel_end_ > 0 ? 1 : 0;
  record_.st_channel_analysed[1] = channel_end_ > 1 ? 1 : 0;
  // Keeps DetectEpisodes from counting a progress step of its own, which it does only when run
  // alone.
  full_run_ = 1;
  DetectEpisodes();
  return 0;
}

// The kind follows the recording channel, not the slot, so events of the two slots can be told
// apart in the shared list.
int TSTAnalyzer::EpisodeKind(int s) const { return kClassSTEpisode1 + STChannel(s); }

int TSTAnalyzer::FindLastEpisodeEvent(int s) const {
  const TEventList& events = doc_.GetEngineEventList();
  for (int e = events.GetSize() - 1; e >= 0; --e)
    if (events.ElementAt(e)->GetClass() == EpisodeKind(s)) return e;
  return -1;
}

double TSTAnalyzer::LevelAt(size_t i, int l) const { return record_.st_levels[i].GetAt(l).GetValue(); }

double TSTAnalyzer::SlopeAt(size_t i, int l) const {
  const TSTValues& slopes = record_.st_slopes[i];
  return l < slopes.GetSize() ? slopes.GetAt(l).GetValue() : 0.0;
}

int TSTAnalyzer::DetectEpisodes() {
  if (full_run_ == 0) Step();
  if (!StopRequested()) {
    // An episode still open after its scan is closed only in the second loop, when both channels
    // have inserted their events.
    for (int s = first_channel_; s < channel_end_; ++s) ScanChannel(s);
    if (!StopRequested()) {
      for (int s = first_channel_; s < channel_end_; ++s) CloseEpisodeAtEnd(s);
      // Stores the limits these episodes were found with; a stopped run leaves the previous ones
      // in place.
      for (int s = first_channel_; s < channel_end_; ++s)
        record_.st_depression_limit[Index(s)] = doc_.GetSTLimit(STChannel(s));
    }
  }
  for (int s = 0; s < 2; ++s) FindDeepest(Index(s));
  return 0;
}

// The counter has two uses: outside an episode it counts up the depressed intervals in a row,
// inside one FollowEpisode counts it down over the intervals that are not. The zero of an unusable
// interval is not below a negative limit and so breaks a run that is building up.
void TSTAnalyzer::ScanChannel(int s) {
  const size_t i = Index(s);
  const double limit = -limit_[i];
  int32_t& c = run_counter_[i];
  c = 0;
  in_episode_[i] = 0;
  const int n = record_.st_levels[i].GetSize();
  for (int l = 0; l < n; ++l) {
    const double v = LevelAt(i, l);
    if (v < lowest_level_[i]) {
      lowest_level_[i] = v;
      lowest_position_[i] = static_cast<int32_t>(rate_ * 15 * l);
    }
    if (in_episode_[i] != 0) {
      FollowEpisode(s, l, limit);
    } else if (v < limit) {
      if (++c == kEpisodeRun) OpenEpisode(s, l);
    } else {
      c = 0;
    }
    if (StopRequested()) break;
  }
}

void TSTAnalyzer::OpenEpisode(int s, int l) {
  const size_t i = Index(s);
  TEventList& events = doc_.GetEngineEventList();
  // The episode begins with the first of the four intervals. If l is 7, first is 4 and the start
  // lies at 60 s, or sample 7500 at 125 per second.
  const int first = l - (kEpisodeRun - 1);
  const auto start = static_cast<int32_t>(first * 15 * rate_);
  const int at = events.FindNextAfterPosition(start, std::min(search_start_[i], events.GetSize()));
  search_start_[i] = open_event_[i] = at;
  // The end stays 0 until FollowEpisode or CloseEpisodeAtEnd sets it.
  events.InsertAt(at, TEvent(start, 0, static_cast<uint8_t>(EpisodeKind(s))));
  onset_level_[i] = extreme_level_[i] = LevelAt(i, first);
  onset_slope_[i] = extreme_slope_[i] = SlopeAt(i, first);
  extreme_position_[i] = start;
  // The lowest point may already lie within the four intervals that opened the episode, which
  // FollowEpisode does not see.
  for (int j = l; j >= first; --j) {
    if (LevelAt(i, j) < extreme_level_[i]) {
      extreme_level_[i] = LevelAt(i, j);
      extreme_slope_[i] = SlopeAt(i, j);
      extreme_position_[i] = static_cast<int32_t>(15 * j * rate_);
    }
  }
  in_episode_[i] = 1;
  run_counter_[i] = 0;
}

// Four intervals in a row at or above the limit end the episode; a single depressed one in between
// starts the count again.
void TSTAnalyzer::FollowEpisode(int s, int l, double limit) {
  const size_t i = Index(s);
  const double v = LevelAt(i, l);
  if (v < extreme_level_[i]) {
    extreme_level_[i] = v;
    extreme_slope_[i] = SlopeAt(i, l);
    extreme_position_[i] = static_cast<int32_t>(15 * rate_ * l);
  }
  int32_t& c = run_counter_[i];
  if (v < limit) {
    c = 0;
  } else if (--c == -kEpisodeRun) {
    // The end is where the first of those four intervals begins. If l is 20, that is interval 17,
    // at 255 s, and the end level comes from interval 16, the last depressed one. The end must be
    // set before StoreEpisode, which reads it back from the event.
    doc_.GetEngineEventList().ElementAt(open_event_[i])->SetEnd(static_cast<int32_t>(15 * (l - 3) * rate_));
    in_episode_[i] = 0;
    c = 0;
    end_level_[i] = LevelAt(i, l - kEpisodeRun);
    end_slope_[i] = SlopeAt(i, l - kEpisodeRun);
    StoreEpisode(s);
  }
}

void TSTAnalyzer::CloseEpisodeAtEnd(int s) {
  const size_t i = Index(s);
  if (in_episode_[i] == 0) return;
  const int n = record_.st_levels[i].GetSize();
  // Looked up again rather than taken from open_event_, because scanning the second channel may
  // have inserted events before this one and moved it.
  const int e = FindLastEpisodeEvent(s);
  if (e >= 0) doc_.GetEngineEventList().ElementAt(e)->SetEnd(static_cast<int32_t>(15 * rate_ * n));
  in_episode_[i] = 0;
  run_counter_[i] = 0;
  end_level_[i] = LevelAt(i, n - 1);
  end_slope_[i] = SlopeAt(i, n - 1);
  StoreEpisode(s);
}

// Without an episode the position of the lowest level of all is used, or -1 if no level was
// recorded as lowest. With episodes the lowest extreme counts, and the earlier one wins a tie.
void TSTAnalyzer::FindDeepest(size_t i) {
  const TSTDetails& episodes = record_.st_episodes[i];
  if (episodes.GetSize() == 0) {
    record_.deepest_st_position[i] = lowest_level_[i] < kUnsetLevel ? lowest_position_[i] : -1;
    return;
  }
  double deepest = 0.0;
  for (int k = 0; k < episodes.GetSize(); ++k) {
    const TSTPoint& point = episodes.Elements()[static_cast<size_t>(k)].points[TSTDetail::kExtreme];
    if (k == 0 || point.level < deepest) {
      deepest = point.level;
      record_.deepest_st_position[i] = point.position;
    }
  }
}

// Start and end come from the channel's last event in the list, the rest from the values gathered
// during the scan. The event must therefore be complete before the call.
void TSTAnalyzer::StoreEpisode(int s) {
  const size_t i = Index(s);
  TSTDetails& episodes = record_.st_episodes[i];
  episodes.Add(TSTDetail{});
  TSTDetail& detail = *episodes.ElementAt(episodes.GetSize() - 1);
  auto trend = std::make_unique<THeartRateTrend>(doc_);
  const TEventList& events = doc_.GetEngineEventList();
  const int e = FindLastEpisodeEvent(s);
  const int32_t start = e >= 0 ? events.ElementAt(e)->GetPosition() : 0;
  const int32_t end = e >= 0 ? events.ElementAt(e)->GetEnd() : 0;
  const TQRSList& beats = doc_.GetQRSList();
  const auto rate_at = [&](int32_t position) {
    const int beat = beats.FindNextAfterPosition(position, 0);
    // With no beat found for the position there is no heart rate, marked by -1.
    return beat < beats.GetSize() ? trend->GetHeartRateAt(beat, 0) : -1;
  };
  detail.points[TSTDetail::kOnset] = {start, rate_at(start), onset_level_[i], onset_slope_[i]};
  detail.points[TSTDetail::kExtreme] = {extreme_position_[i], rate_at(extreme_position_[i]),
                                        extreme_level_[i], extreme_slope_[i]};
  detail.points[TSTDetail::kEnd] = {end, rate_at(end), end_level_[i], end_slope_[i]};
  // Cleared so that nothing of this episode is carried over into the next.
  extreme_level_[i] = kUnsetLevel;
  extreme_slope_[i] = kUnsetLevel;
}

// Measures a single beat with the offsets of the recording data instead of those of the ST result
// record. Array entries of slots outside the channel range are left untouched, so the caller must
// set them beforehand. beat_index must be a valid index.
bool TSTAnalyzer::MeasureBeat(int beat_index, int32_t& j_time_ms, int32_t& slope_time_ms,
                              std::array<double, 2>& j_amplitude, std::array<double, 2>& slope_amplitude,
                              std::array<double, 2>& difference, std::array<double, 2>& slope_value) {
  const TRecordingData& recording = doc_.GetRecordingData();
  beat_index_ = beat_index;
  iso_offset_ = OffsetSamples(recording.st_offset1, rate_);
  j_offset_ = OffsetSamples(recording.st_offset2, rate_);
  st_point_offset_ = OffsetSamples(recording.st_point_offset, rate_);
  kept_.reset();  // kept for the offsets of the ST result record, not these
  beat_ = Beat{};
  MeasureCurrentBeat();
  // The exact product, truncated, as the result records have always held it.
  j_time_ms = static_cast<int32_t>(DurationMs(beat_.j_position, rate_));
  slope_time_ms = static_cast<int32_t>(DurationMs(beat_.slope_position, rate_));
  const int u = CZK470Doc::kSampleUnitMicrovolts;
  for (int s = first_channel_; s < channel_end_; ++s) {
    const size_t i = Index(s);
    // In millivolts, whereas the difference below is in tenths of a millivolt like the levels.
    j_amplitude[i] = u * beat_.j[i] * 0.001;
    slope_amplitude[i] = u * beat_.slope_point[i] * 0.001;
    difference[i] = (beat_.slope_point[i] - beat_.j[i]) * u * 0.01;
    // Taken from the tracker, so it also depends on the beats this object measured before.
    slope_value[i] = TrackedSlope(i);
  }
  return true;
}

void RunSTAnalysis(CZK470Doc& doc, STRunControl* control) {
  // Without beats the earlier results stay as they are.
  if (doc.GetQRSList().GetSize() == 0) return;
  TRecordingData& record = doc.GetSTResultData();
  for (size_t s = 0; s < TRecordingData::kStChannels; ++s) {
    record.st_levels[s].RemoveAll();
    record.st_slopes[s].RemoveAll();
    record.st_episodes[s].RemoveAll();
    record.deepest_st_position[s] = -1;
  }
  doc.GetEngineEventList().RemoveAll();
  TSTAnalyzer(doc, control).Analyze();
}

// Serves a changed limit: the constructor reads the current limits, and the stored levels and
// slopes are scanned again without touching the signal. The deepest positions need no reset,
// because FindDeepest sets them in every case.
void RedetectSTEpisodes(CZK470Doc& doc, STRunControl* control) {
  if (doc.GetQRSList().GetSize() == 0) return;
  TRecordingData& record = doc.GetSTResultData();
  for (size_t s = 0; s < TRecordingData::kStChannels; ++s) record.st_episodes[s].RemoveAll();
  doc.GetEngineEventList().RemoveAll();
  TSTAnalyzer(doc, control).DetectEpisodes();
}

}  // namespace analysis
