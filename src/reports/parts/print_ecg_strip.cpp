/*
 * Draws a window of the recording's ECG into a page rectangle, either sample by sample with a pen
 * per beat class, or condensed to one extreme value per step. Both ways turn the rectangle's width
 * and the paper speed into a number of samples, load the minute blocks covering them, build page
 * points in points_ and draw channel by channel. Samples are addressed relative to the loaded
 * window, so LoadWindow has to succeed before SampleAt or NextMinMax is used. Pacemaker marks come
 * last because they stand on the points the last channel left behind. Page lengths are hundredths
 * of a millimetre.
 */
#include "reports/parts/print_ecg_strip.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/ecg_block.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "gfx/canvas.h"
#include "platform/clock.h"

namespace {

constexpr int kMsPerMinute = platform::kMsPerMinute;

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

// Room for the longest window; WindowSamples caps its result at the same number, so filling
// points_ needs no reallocation.
TPrintECGStrip::TPrintECGStrip() { points_.reserve(kMaxPoints); }

TPrintECGStrip::TPrintECGStrip(CZK470Doc* doc, SamplePos start, const Frame& frame)
    : TPrinter(0, doc, -1, nullptr),
      doc_(doc),
      start_(start.value()),
      left_(frame.page_rect.left),
      top_(frame.page_rect.top),
      right_(frame.page_rect.right),
      bottom_(frame.page_rect.bottom),
      speed_(frame.speed_mm_s),
      gain_(frame.gain_mm_mv),
      spread_(frame.spread) {
  points_.reserve(kMaxPoints);
}

TPrintECGStrip::~TPrintECGStrip() = default;

// A width of 17500 units at 25 mm/s covers 17500 * 1000 / 2500 = 7000 ms. A speed of zero or less
// gives an empty window instead of a division by zero.
int TPrintECGStrip::WindowMs() const {
  if (speed_ <= 0.0) return 0;
  return Trunc((right_ - left_) * 1000.0 / (speed_ * 100.0));
}

int TPrintECGStrip::WindowSamples() const {
  if (doc_ == nullptr || speed_ <= 0.0) return 0;
  const double window_ms = (right_ - left_) * 1000.0 / (speed_ * 100.0);
  // A minute at 175 / 60 mm/s must give its 7500 samples, not 7499 from a rounding below.
  const double samples = DurationSamples(window_ms, doc_->GetSampleRate()) + 1e-6;
  if (samples <= 0.0) return 0;
  return std::min(Trunc(samples), kMaxPoints);
}

// k counts from the window's left edge, not from the recording's start. At 25 mm/s and 125 samples
// a second, sample 125 lies 2500 units right of left_.
int TPrintECGStrip::SampleX(int k) const {
  const double rate = doc_ != nullptr ? doc_->GetSampleRate() : CZK470Doc::kDefaultSampleRate;
  return Trunc(left_ + speed_ * 100.0 * k / rate);
}

int TPrintECGStrip::ValueY(int baseline, int value) const {
  // Microvolts times mm/mV times 0.1 gives page units: 1000 microvolts at a gain of 10 lie 1000
  // units, or 10 mm, above the baseline.
  return Trunc(baseline + value * kMicrovoltsPerUnit * gain_ * 0.1);
}

std::array<int, 3> TPrintECGStrip::Baselines(bool middle) const {
  std::array<int, 3> baselines{};
  const int height = bottom_ - top_;
  if (middle) {
    baselines.fill(top_ + height / 2);
    return baselines;
  }
  const int c = std::max(ChannelCount(), 1);
  // Each channel gets an equal band with its baseline in the middle: a height of 6000 and three
  // channels give 1000, 3000 and 5000 from top_. A spread_ of 200 then turns the first two into
  // 800 and 3200.
  for (int i = 0; i < 3; ++i) baselines[static_cast<size_t>(i)] = top_ + height / (2 * c) + i * (height / c);
  // Page y grows upward: the first channel moves down, the second up.
  baselines[0] -= spread_;
  baselines[1] += spread_;
  return baselines;
}

std::vector<int32_t> TPrintECGStrip::LoadedMinutes(int channel) const {
  std::vector<int32_t> minutes;
  if (channel < 0 || channel >= 3) return minutes;
  for (const auto& block : blocks_[static_cast<size_t>(channel)]) minutes.push_back(block->minute);
  return minutes;
}

int TPrintECGStrip::ChannelCount() const {
  // Limited to three because the block and baseline arrays have three places.
  return std::clamp(document::Context().g_RecordingChannels.count, 0, 3);
}

bool TPrintECGStrip::LoadWindow(SamplePos first, int samples) {
  CZK470Doc::FreeChannelMinutes(blocks_, 1);
  if (doc_ == nullptr || samples <= 0 || first < SamplePos(0)) return false;
  const double rate = doc_->GetSampleRate();
  // Kept between 1 and the block size, so that dividing by it is defined and a remainder by it
  // always lies inside a block.
  samples_per_minute_ = std::clamp(Trunc(rate * 60.0), 1, TECGBlock::kSamples);
  const int64_t recorded = int64_t{doc_->GetRecordingMinutes()} * samples_per_minute_;
  // Past the recording's end there is nothing to read and nothing to draw.
  if (first.value() >= recorded) return false;
  const Millis start_time = ToMillis(first, rate);
  // The time of the last sample itself, not of the one after it, so a window ending exactly on a
  // minute boundary does not ask for the next minute.
  const Millis last_time = ToMillis(first + (samples - 1), rate);
  // Whole minutes from the first sample's minute to the last sample's one, nothing beyond.
  doc_->LoadChannelMinutesSet1(blocks_, start_time, std::max(last_time - start_time, 0), true);
  // Where the window starts inside its first block: with 7500 samples a minute, sample 8000 has
  // offset 500.
  first_offset_ = first.value() % samples_per_minute_;
  loaded_samples_ = samples;
  return !blocks_[0].empty();
}

// The index counts from the window's first sample. With an offset of 500 and 7500 samples a
// minute, index 7100 is position 7600, sample 100 of the second block. Whatever is not loaded
// reads as 0 and so lies on the baseline.
int TPrintECGStrip::SampleAt(int channel, int index) const {
  if (index < 0 || channel < 0 || channel >= 3) return 0;
  const int position = first_offset_ + index;
  const auto minute = static_cast<size_t>(position / samples_per_minute_);
  const auto& blocks = blocks_[static_cast<size_t>(channel)];
  if (minute >= blocks.size()) return 0;
  return blocks[minute]->samples[static_cast<size_t>(position % samples_per_minute_)];
}

void TPrintECGStrip::BuildPoints(int channel, int samples, int baseline) {
  points_.clear();
  // Point k belongs to sample k; Draw relies on this when it cuts points_ into stretches by sample
  // number.
  for (int k = 0; k < samples; ++k) points_.push_back({SampleX(k), ValueY(baseline, SampleAt(channel, k))});
}

void TPrintECGStrip::DrawPacemakerMarks(gfx::Canvas& dc, int samples, bool at_or_beyond) {
  const TEventList& events = doc_->GetEventList();
  if (events.GetCounter(kClassPaceMaker) == 0 || points_.empty()) return;
  const int64_t end = int64_t{start_} + samples;
  // The mark is as tall as one millivolt at the current gain.
  const int height = Trunc(gain_ * 100.0);
  for (int e = events.FindNextAfterPosition(start_, 0); e < events.GetSize(); ++e) {
    const TEvent& event = *events.ElementAt(e);
    if (event.GetPosition() >= end) break;
    if (event.GetClass() != kClassPaceMaker) continue;
    const int spike_x = SampleX(event.GetPosition() - start_);
    for (const gfx::Point& point : points_) {
      // A condensed trace has one point per step, so a spike's exact x is often missing and the
      // first point at or right of it is taken. In the full trace the x must match, and every
      // sample that falls on the same x gets the mark.
      if (at_or_beyond ? point.x < spike_x : point.x != spike_x) continue;
      dc.MoveTo(point.x, point.y);
      dc.LineTo(point.x, point.y + height);
      if (at_or_beyond) break;
    }
  }
}

void TPrintECGStrip::Draw(gfx::Canvas& dc, win::CPrintInfo&) {
  const int n = WindowSamples();
  if (n <= 0 || start_ < 0 || !LoadWindow(SamplePos(start_), n)) return;
  const std::array<int, 3> baselines = Baselines(false);
  const gfx::Pen previous = dc.SelectPen(medium_pen_);

  const bool black = IsMonochromeJob();
  std::array<gfx::Pen, kPenCount> pens;
  for (int code = 0; code < kPenCount; ++code)
    pens[static_cast<size_t>(code)] = {gfx::PenStyle::kSolid, 16, black ? 0x000000 : CodeColour(code)};

  const double rate = doc_->GetSampleRate();
  // The factor 0.0005 turns milliseconds into seconds and halves them, as the mark reaches equally
  // far to both sides of the beat.
  const int half = Trunc(rate * kBeatMarkMs * 0.0005);
  const TQRSList& beats = doc_->GetQRSList();
  const int64_t end = int64_t{start_} + n;
  for (int channel = 0; channel < ChannelCount(); ++channel) {
    BuildPoints(channel, n, baselines[static_cast<size_t>(channel)]);
    const std::span<const gfx::Point> points(points_);
    dc.MoveTo(points[0].x, points[0].y);
    int done = 0;
    // Draws the points after the last drawn one up to index `upto` (clipped to the window's end).
    const auto draw_to = [&](int64_t upto, const gfx::Pen& pen) {
      const int last = static_cast<int>(std::min<int64_t>(upto, n - 1));
      // Skips a stretch that is already drawn, which keeps close beats from overlapping. With half
      // = 10 and beats at 100 and 115, the second beat's normal stretch to 105 is dropped and its
      // own pen continues from 111 to 125.
      if (last <= done) return;
      dc.SelectPen(pen);
      dc.PolylineTo(points.subspan(static_cast<size_t>(done) + 1, static_cast<size_t>(last - done)));
      done = last;
    };
    for (int b = beats.FindNextAfterPosition(start_, 0); b < beats.GetSize(); ++b) {
      const TQRSComplex& beat = *beats.ElementAt(b);
      const int64_t at = int64_t{beat.GetPosition()} - start_;
      draw_to(at - half, pens[kClassNormal]);
      draw_to(at + half, pens[beat.GetClass()]);
      // The first beat after the window's end closes its stretch and ends the walk.
      if (beat.GetPosition() > end) break;
    }
    draw_to(n - 1, pens[kClassNormal]);
  }
  DrawPacemakerMarks(dc, n, false);
  dc.SelectPen(previous);
}

// Returns one value for the next step_ samples, yet keeps peaks in both directions: of the step's
// two extremes the earlier is returned, and the later is carried over as the start of the next
// step. From 0, the samples 5 and -3 return 5 and carry -3; the following samples 1 and 2 then
// return -3 and carry 2.
int TPrintECGStrip::NextMinMax(int channel) {
  const auto take = [this](int sample) {
    if (sample < minimum_) {
      minimum_ = sample;
      maximum_last_ = false;
    }
    if (sample > maximum_) {
      maximum_ = sample;
      maximum_last_ = true;
    }
  };
  // The last step of a window whose length is no multiple of the step reads no further.
  int left = std::min(step_, loaded_samples_ - sample_index_);
  // SampleAt copes with indexes outside the window, which the block walk below cannot. This loop
  // uses up `left`, so that walk is then skipped.
  if (channel < 0 || channel >= 3 || sample_index_ < 0) {
    for (; left > 0; --left) take(SampleAt(channel, sample_index_++));
  }
  // A run of samples within one minute block at a time: a full-disclosure page reads half an hour.
  const auto& blocks = blocks_[static_cast<size_t>(std::clamp(channel, 0, 2))];
  while (left > 0) {
    const int position = first_offset_ + sample_index_;
    const auto minute = static_cast<size_t>(position / samples_per_minute_);
    const int offset = position % samples_per_minute_;
    const int run = std::min(left, samples_per_minute_ - offset);
    if (minute < blocks.size()) {
      const int16_t* const samples = blocks[minute]->samples.data() + offset;
      for (int j = 0; j < run; ++j) take(samples[j]);
    } else {
      // One zero stands for the whole run, since repeating a value changes neither extreme.
      take(0);
    }
    sample_index_ += run;
    left -= run;
  }
  if (maximum_last_) {
    const int value = minimum_;
    minimum_ = maximum_;
    return value;
  }
  const int value = maximum_;
  maximum_ = minimum_;
  return value;
}

void TPrintECGStrip::DrawCompressed(gfx::Canvas& dc, win::CPrintInfo&, int channels) {
  const int n = WindowSamples();
  if (n <= 0) return;
  // Samples of the window that lie before the recording's start. They take up width on the page
  // but are not loaded.
  const int lead_in = start_ < 0 ? -start_ : 0;
  if (lead_in >= n || !LoadWindow(SamplePos(std::max(start_, 0)), n - lead_in)) return;
  // A negative spread_ puts all channels on one line in the middle of the rectangle.
  const std::array<int, 3> baselines = Baselines(spread_ < 0);
  const gfx::Pen pen{gfx::PenStyle::kSolid, 6, 0x000000};
  const gfx::Pen previous = dc.SelectPen(pen);

  std::vector<int> chosen;
  switch (channels) {
    case 0:
      chosen = {0};
      break;
    case 1:
      chosen = {1};
      break;
    case 2:
      chosen = {0, 1};
      break;
    default:
      for (int c = 0; c < 3; ++c) chosen.push_back(c);
      break;
  }
  for (const int channel : chosen) {
    if (channel >= ChannelCount()) continue;
    const int baseline = baselines[static_cast<size_t>(channel)];
    // Starts each channel afresh, so that no extreme carried over from the previous one shows up
    // in it.
    minimum_ = 0;
    maximum_ = 0;
    maximum_last_ = false;
    points_.clear();
    for (int r = 0; r < n; r += step_) {
      // The lead-in and the first step lie on the baseline, undrawn, their samples unread.
      if (r <= lead_in) continue;
      // r counts from the window's edge, sample_index_ from the first loaded sample. With a start
      // of -100 and a step of 10, the first point is at r = 110 and reads from sample 10.
      // Afterwards NextMinMax advances the index in step with r.
      if (points_.empty()) sample_index_ = r - lead_in;
      const int value = NextMinMax(channel);
      points_.push_back({SampleX(r), ValueY(baseline, value)});
    }
    if (points_.empty()) continue;
    dc.MoveTo(points_[0].x, points_[0].y);
    if (points_.size() > 1) dc.PolylineTo(std::span<const gfx::Point>(points_).subspan(1));
  }
  DrawPacemakerMarks(dc, n, true);
  dc.SelectPen(previous);
}
