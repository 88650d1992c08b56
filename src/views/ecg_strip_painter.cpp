/*
 * Draws a strip of up to three ECG channels around a reference, which is either a beat of the QRS
 * list or a sample position. Prepare must run first: it fixes the scale, the bands and the time
 * window, loads the samples and turns beats, pacemaker events and samples into pixel data kept in
 * members. The gap methods may then shift the finished points, and Draw or DrawTo paints from that
 * data without reading samples or lists of events again. A change of the beat or event list
 * therefore shows in spans, labels and marks only after another Prepare.
 */
#include "views/ecg_strip_painter.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "views/column_extremes.h"
#include "views/preset_font.h"

namespace {

// One minute of samples per block.
constexpr int kMinuteSamples = TECGBlock::kSamples;
// Label texts are language strings, one per class code from this id.
// A prior class of '!' means the beat keeps the class the analysis gave it.
constexpr int kPriorUntouched = '!';
constexpr int kTickHeight = 9;
// Arial 15, normal.
constexpr int kLabelFont = 2;

// Cuts toward zero, so 12.5 gives 12 and -3.7 gives -3; pixel positions and sizes here go through
// it so that they round alike.
int Trunc(double value) { return static_cast<int>(value); }

gfx::Pen SolidPen(gfx::Color color) { return gfx::Pen{gfx::PenStyle::kSolid, 1, color}; }

}  // namespace

const CECGStripPainter::ColourTable CECGStripPainter::kDisplayColours = {
    0xFFFFFF, 0x00FFFF, 0xFFFF00, 0xFF0000, 0x800000, 0x808000, 0x800080, 0x0000FF,
    0xFF00FF, 0x00FF00, 0x008000, 0x808000, 0xC0C0C0, 0x808080, 0x000000};
// Dark backgrounds swap the ends of the display table: index 0 is black and index 14 white. The
// index is a colour setting, so the three tables must keep the same length and order.
const CECGStripPainter::ColourTable CECGStripPainter::kDarkTrueColours = {
    0x000000, 0x00FFFF, 0xFFFF00, 0x00FFFF, 0x800000, 0x8080FF, 0x800080, 0xFFFF00,
    0x00FF00, 0x00FF00, 0xFF80FF, 0x808000, 0xC0C0C0, 0x808080, 0xFFFFFF};
const CECGStripPainter::ColourTable CECGStripPainter::kDarkPaletteColours = {
    0x000000, 0x00FFFF, 0xFFFF00, 0x008080, 0x800000, 0x4040FF, 0x800080, 0x808000,
    0x008000, 0x00FF00, 0xC040C0, 0x808000, 0xC0C0C0, 0x808080, 0xFFFFFF};

// The beat is kept as an index and looked up in the QRS list on use, so inserting or deleting
// beats can make the same index mean another beat.
CECGStripPainter::CECGStripPainter(CZK470Doc& document, gfx::Canvas* dc, const Look& look, AroundBeat beat)
    : document_(document),
      dc_(dc),
      trace_colour_(look.trace_colour),
      given_rect_(look.rect),
      rect_(look.rect),
      beat_index_(beat.index),
      speed_(look.speed_mm_s),
      gain_(look.gain_mm_mv),
      duration_(look.duration_s),
      beat_mode_(true) {}

CECGStripPainter::CECGStripPainter(CZK470Doc& document, gfx::Canvas* dc, const Look& look,
                                   SamplePos reference)
    : document_(document),
      dc_(dc),
      trace_colour_(look.trace_colour),
      given_rect_(look.rect),
      rect_(look.rect),
      speed_(look.speed_mm_s),
      gain_(look.gain_mm_mv),
      duration_(look.duration_s),
      beat_mode_(false),
      start_position_(reference) {}

CECGStripPainter::~CECGStripPainter() { CZK470Doc::FreeChannelMinutesSet1(blocks_); }

bool CECGStripPainter::ReferenceValid() const {
  if (beat_mode_) return beat_index_ >= 0 && beat_index_ < document_.GetQRSList().GetSize();
  return start_position_ >= SamplePos(0);
}

// In beat mode the index must be valid, so callers check ReferenceValid first, as Prepare does.
SamplePos CECGStripPainter::ReferenceSample() const {
  return beat_mode_ ? SamplePos(document_.GetQRSList().GetAt(beat_index_).GetPosition()) : start_position_;
}

// A colour setting outside the table falls back to index 0. The one bound serves the dark tables
// too, as they share the type ColourTable.
int CECGStripPainter::ColourIndexOf(int code) const {
  const int index = document_.GetSettings().Color(code);
  return index >= 0 && index < static_cast<int>(kDisplayColours.size()) ? index : 0;
}

// Steps build on each other: the scale gives the bands, the bands' width gives the window, and the
// window selects the samples, events and beats. An invalid beat index returns before anything is
// changed, and drawing then refuses on the same check.
void CECGStripPainter::Prepare() {
  if (beat_mode_ && !ReferenceValid()) return;
  const double scale = document_.GetViewFields().screen_scale;
  const double rate = document_.GetSampleRate();
  channels_ = std::clamp(document_.GetChannelCount(), 1, 3);

  // Speed and gain come in mm, and the factor 0.1 turns them into cm, so the scale counts pixels
  // per cm. With a scale of 40, 25 mm/s gives 100 pixels per second and 10 mm/mV gives 40 pixels
  // per mV.
  pixels_per_second_ = scale * speed_ * 0.1;
  pixels_per_mv_ = scale * gain_ * 0.1;
  LayOutBands(scale);

  // 800 pixels at 100 pixels per second make a window of 8000 ms; a zero speed gives an empty
  // window instead of a division by zero.
  window_ms_ = pixels_per_second_ > 0 ? Trunc((rect_.right - rect_.left) * 1000 / pixels_per_second_) : 0;
  window_start_ms_ = ToMillis(ReferenceSample(), rate).value() - Trunc(window_ms_ * kReferenceFraction);
  // Keeps the window inside the recording: with an end at 60000 ms and a window of 8000 ms the
  // latest start is 51999. The clamp to 0 must come second, because a recording shorter than the
  // window makes this start negative.
  if (window_start_ms_ > document_.GetSpanEndMs().value() - window_ms_)
    window_start_ms_ = document_.GetSpanEndMs().value() - window_ms_ - 1;
  if (window_start_ms_ < 0) window_start_ms_ = 0;
  window_end_ms_ = window_start_ms_ + window_ms_;

  CZK470Doc::FreeChannelMinutesSet1(blocks_);
  document_.LoadChannelMinutesSet1(blocks_, Millis{window_start_ms_}, window_ms_, true);

  const SamplePos start = ToSamples(Millis(window_start_ms_), rate);
  const SamplePos end = ToSamples(Millis(window_end_ms_), rate);
  CollectPacemakerMarks(rate, start, end);
  CollectBeats(rate, start, end);
  ComputePoints();
}

// Starts from the given rectangle each time, so that repeated calls don't narrow the strip
// further. A fixed duration centres it: 3 s at 100 pixels per second in 800 pixels leaves 250 free
// on the left and 300 for the strip.
void CECGStripPainter::LayOutBands(double scale) {
  rect_ = given_rect_;
  if (duration_ > 0) {
    const int width = Trunc(duration_ * pixels_per_second_);
    if (width < rect_.right - rect_.left) {
      rect_.left += (rect_.right - rect_.left - width) / 2;
      rect_.right = rect_.left + width;
    }
  }
  const int band_height = (rect_.bottom - rect_.top) / channels_;
  bands_.clear();
  for (int i = 0; i < channels_; ++i)
    bands_.push_back(
        {rect_.left, rect_.top + i * band_height, rect_.right, rect_.top + i * band_height + band_height});
  // Only edges between neighbours move, by 1.5 cm. As a trace is centred in its band, the outer
  // traces also move half the margin towards the middle, while the middle one of three stays.
  if (overlap_bands_ && channels_ > 1) {
    const int margin = Trunc(scale * 1.5);
    bands_[0].bottom += margin;
    bands_[1].top -= margin;
    if (channels_ == 3) {
      bands_[1].bottom += margin;
      bands_[2].top -= margin;
    }
  }
}

// Takes events strictly between both window ends and relies on the list being ordered by position,
// since the loop stops at the first one past the end. The added 1 matches the x of the trace
// points: 2000 ms into the window at 100 pixels per second gives left + 201, which is column 200.
void CECGStripPainter::CollectPacemakerMarks(double rate, SamplePos start, SamplePos end) {
  const int start_sample = start.value();
  const int end_sample = end.value();
  const auto ms_of = [rate](int sample) { return ToMillis(SamplePos(sample), rate).value(); };
  pacemaker_x_.clear();
  const TEventList& events = document_.GetEventList();
  int e = events.FindNextAfterPosition(start_sample, 0);
  if (e < events.GetSize() && ms_of(events.GetAt(e).GetPosition()) <= window_end_ms_) {
    for (; e < events.GetSize() && events.GetAt(e).GetPosition() < end_sample; ++e) {
      const TEvent event = events.GetAt(e);
      if (event.GetPosition() > start_sample && event.GetClass() == kClassPaceMaker)
        pacemaker_x_.push_back(
            rect_.left + Trunc((ms_of(event.GetPosition()) - window_start_ms_) * pixels_per_second_ * 0.001) +
            1);
    }
  }
}

// Fills beat_spans_ and beat_span_colour_ in step, one entry each per beat, so that DrawTraces can
// pair them by index. Labels are fewer: a beat on the strip's edge still colours the trace but
// gets no label.
void CECGStripPainter::CollectBeats(double rate, SamplePos start, SamplePos end) {
  const int start_sample = start.value();
  const int end_sample = end.value();
  const auto ms_of = [rate](int sample) { return ToMillis(SamplePos(sample), rate).value(); };
  beat_spans_.clear();
  beat_span_colour_.clear();
  labels_.clear();
  const TQRSList& beats = document_.GetQRSList();
  int b = beats.FindNextAfterPosition(start_sample, 0);
  if (b < beats.GetSize() && ms_of(beats.GetAt(b).GetPosition()) <= window_end_ms_) {
    // Half of the 250 ms beat marker.
    const int half = Trunc(250 * pixels_per_second_ * 0.0005);
    for (; b < beats.GetSize() && beats.GetAt(b).GetPosition() < end_sample; ++b) {
      const TQRSComplex beat = beats.GetAt(b);
      if (beat.GetPosition() <= start_sample) continue;
      const int e_px = Trunc((ms_of(beat.GetPosition()) - window_start_ms_) * pixels_per_second_ * 0.001);
      const int f = rect_.left + e_px + 1;
      // At 100 pixels per second half is 12, so a beat 2000 ms into the window has f = left + 201
      // and colours left + 191 up to left + 215, cut at the strip's edges.
      beat_spans_.push_back({std::max(rect_.left, f - half + 2), 0, std::min(rect_.right, f + half + 2), 0});
      beat_span_colour_.push_back(ColourIndexOf(beat.GetClass()));
      if (rect_.left < f && f < rect_.right)
        labels_.push_back({rect_.left + e_px, beat.GetClass(), beat.GetPriorClass()});
    }
  }
}

// Reduces the samples to one point per pixel column and channel. A column's point is always
// pushed, even where no block is loaded, because the drawing code finds points by column number.
void CECGStripPainter::ComputePoints() {
  const double rate = document_.GetSampleRate();
  const int width = std::max(0, rect_.right - rect_.left);
  const int first_sample = ToSamples(Millis(window_start_ms_), rate).value();
  int sample_in_minute = first_sample % kMinuteSamples;
  // The blocks start at the minute of the window's first millisecond; its last few round to the
  // next minute's first sample.
  size_t minute_index = first_sample / kMinuteSamples > window_start_ms_ / platform::kMsPerMinute ? 1 : 0;
  std::array<TColumnExtremes, 3> columns{};
  static const TECGBlock kZeroBlock;
  const auto block_of = [&](int channel) -> const TECGBlock& {
    const auto& list = blocks_[channel];
    return minute_index < list.size() && list[minute_index] ? *list[minute_index] : kZeroBlock;
  };
  // Cleared before the early return, so that no points of an earlier layout remain to be drawn.
  for (auto& p : points_) p.clear();
  // A zero speed or rate gives no columns rather than an endless sample count.
  if (!(pixels_per_second_ > 0) || !(rate > 0)) return;
  // The first column starts from the strip's first sample, never from a value of no sample.
  for (int i = 0; i < channels_; ++i) columns[i].Start(block_of(i).samples[sample_in_minute]);
  // Carries the fraction of a sample from column to column so that the time axis doesn't drift. At
  // 250 samples and 100 pixels per second the columns take 2, 3, 2, 3 samples: 250 / 100 leaves
  // 0.5, which makes the next accumulator 300.
  double accumulator = rate;
  for (int c = 0; c < width; ++c) {
    double whole = 0.0;
    const double fraction = std::modf(accumulator / pixels_per_second_, &whole);
    for (int n = static_cast<int>(whole); n > 0; --n) {
      for (int i = 0; i < channels_; ++i) columns[i].Add(block_of(i).samples[sample_in_minute]);
      if (++sample_in_minute == kMinuteSamples) {
        ++minute_index;
        sample_in_minute = 0;
      }
    }
    for (int i = 0; i < channels_; ++i) {
      const int value = columns[i].Take();
      const gfx::Rect& band = bands_[i];
      // Zero lies in the middle of the band and positive values go up, as y grows downwards. 1000
      // microvolts at 40 pixels per mV lie 40 pixels above the middle.
      const int y = band.top + (band.bottom - band.top) / 2 -
                    Trunc(value * CZK470Doc::kSampleUnitMicrovolts * pixels_per_mv_ * 0.001);
      points_[i].push_back({rect_.left + c + 1, y});
    }
    accumulator = rate + fraction * pixels_per_second_;
  }
}

std::vector<gfx::Point> CECGStripPainter::Points(int channel) const {
  return channel >= 0 && channel < channels_ ? points_[channel] : std::vector<gfx::Point>{};
}

// Moves points already computed, so it has to follow Prepare, which builds them anew; repeated
// calls add up. A gap of 20 lifts the first channel by 10 and lowers the last by 10, leaving the
// middle one of three. The bands stay, but pacemaker marks follow because they start at the
// points.
void CECGStripPainter::SetChannelGap(int gap) {
  const auto move = [this](int channel, int dy) {
    for (gfx::Point& p : points_[channel]) p.y += dy;
  };
  move(0, -gap / 2);
  if (channels_ == 3) {
    move(2, gap / 2);
  } else if (channels_ == 2) {
    move(1, gap / 2);
  }
}

void CECGStripPainter::AddChannelGap(int delta) {
  for (gfx::Point& p : points_[0]) p.y -= delta / 2;
  if (channels_ > 1)
    for (gfx::Point& p : points_[1]) p.y += delta / 2;
}

// A colour count of -1 is how the device reports more than 8 bits per pixel; other devices get the
// palette version. It is asked again for each drawing, as the canvas can differ from the last.
void CECGStripPainter::SetDeviceColours(const gfx::Canvas& dc) {
  device_colours_ =
      dc.GetDeviceCaps(gfx::DeviceCap::kNumColors) == -1 ? kDarkTrueColours : kDarkPaletteColours;
}

void CECGStripPainter::Draw(bool labels, bool dark, bool marker) {
  if (dc_ == nullptr || !ReferenceValid()) return;
  DrawWith(*dc_, labels, true, dark, marker);
}

void CECGStripPainter::DrawTo(gfx::Canvas* dc, bool marker, bool labels, bool clip, bool label_texts) {
  if (dc == nullptr || !ReferenceValid()) return;
  if (!clip) {
    DrawWith(*dc, labels, label_texts, false, marker);
    return;
  }
  // Large deflections can leave the strip, hence the clipping; saving and restoring the canvas
  // gives the caller its own clip region back.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(rect_);
  DrawWith(*dc, labels, label_texts, false, marker);
  dc->RestoreDC(saved);
}

// Later steps paint over earlier ones, so the traces stay visible across the label texts and the
// reference marker ends up on top.
void CECGStripPainter::DrawWith(gfx::Canvas& dc, bool labels, bool label_texts, bool dark, bool marker) {
  SetDeviceColours(dc);
  if (labels) DrawLabels(dc, label_texts, dark);
  DrawTraces(dc, dark);
  DrawPacemakerMarks(dc, dark);
  if (marker) DrawMarker(dc, dark);
}

void CECGStripPainter::DrawTraces(gfx::Canvas& dc, bool dark) {
  const ColourTable& table = dark ? device_colours_ : kDisplayColours;
  const gfx::Pen old_pen = dc.GetPen();
  for (int i = 0; i < channels_; ++i) {
    const std::vector<gfx::Point>& points = points_[i];
    if (points.empty()) continue;
    // Draws the points of columns [from, to) joined to the point before from.
    const auto run = [&](int from, int to, gfx::Color color) {
      from = std::clamp(from, 0, static_cast<int>(points.size()));
      to = std::clamp(to, 0, static_cast<int>(points.size()));
      if (to <= from) return;
      dc.SelectPen(SolidPen(color));
      // Starting at the point before the run closes the gap that would otherwise show wherever the
      // colour changes.
      dc.MoveTo(points[std::max(from - 1, 0)].x, points[std::max(from - 1, 0)].y);
      dc.PolylineTo(std::span<const gfx::Point>(points).subspan(from, to - from));
    };
    if (beat_spans_.empty()) {
      run(0, static_cast<int>(points.size()), trace_colour_);
      continue;
    }
    // Inverse of the x given in ComputePoints. A span cut at the strip's left edge gives -1, which
    // run clamps to 0.
    const auto column = [this](int x) { return x - rect_.left - 1; };
    run(0, column(beat_spans_.front().left), trace_colour_);
    for (size_t k = 0; k < beat_spans_.size(); ++k) {
      const gfx::Rect& span = beat_spans_[k];
      run(column(span.left), column(span.right), table[beat_span_colour_[k]]);
      // When two beats lie so close that their spans overlap, next is smaller than this span's
      // end, run draws nothing, and the later beat's colour covers the shared columns.
      const int next =
          k + 1 < beat_spans_.size() ? column(beat_spans_[k + 1].left) : static_cast<int>(points.size());
      run(column(span.right), next, trace_colour_);
    }
  }
  dc.SelectPen(old_pen);
}

// Each mark rises from the trace itself by the height of 1 mV, in every channel. Columns without a
// point are skipped, as after a zero speed.
void CECGStripPainter::DrawPacemakerMarks(gfx::Canvas& dc, bool dark) {
  if (pacemaker_x_.empty()) return;
  const ColourTable& table = dark ? device_colours_ : kDisplayColours;
  const gfx::Pen old_pen = dc.SelectPen(SolidPen(table[ColourIndexOf(kClassPaceMaker)]));
  for (const int x : pacemaker_x_) {
    const int c = x - rect_.left - 1;
    for (int i = 0; i < channels_; ++i) {
      if (c < 0 || c >= static_cast<int>(points_[i].size())) continue;
      const gfx::Point p = points_[i][c];
      dc.MoveTo(p.x, p.y);
      dc.LineTo(p.x, p.y - Trunc(pixels_per_mv_));
    }
  }
  dc.SelectPen(old_pen);
}

void CECGStripPainter::DrawLabels(gfx::Canvas& dc, bool texts, bool dark) {
  const ColourTable& table = dark ? device_colours_ : kDisplayColours;
  const gfx::Pen old_pen = dc.SelectPen(SolidPen(trace_colour_));
  CPresetFont preset;
  const gfx::Font old_font = dc.SelectFont(*preset.Select(kLabelFont));
  for (const Label& label : labels_) {
    dc.MoveTo(label.x, rect_.bottom);
    dc.LineTo(label.x, rect_.bottom - kTickHeight);
    if (!texts) continue;
    std::string text = platform::LoadString(kFirstClassLabelString + label.beat_class);
    if (label.prior_class != kPriorUntouched) text.insert(0, "*");
    const gfx::Color old_text = dc.SetTextColor(table[ColourIndexOf(label.beat_class)]);
    const gfx::Color old_back = dc.SetBkColor(dark ? 0x000000 : 0xFFFFFF);
    gfx::Rect box{label.x - 8, rect_.top, label.x + 8, rect_.top + 10};
    dc.DrawText(text, box, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_back);
  }
  dc.SelectFont(old_font);
  dc.SelectPen(old_pen);
}

void CECGStripPainter::DrawMarker(gfx::Canvas& dc, bool dark) {
  // Uses the same fraction as the window start in Prepare, which puts the marker over the
  // reference when the window wasn't clamped. Beat mode draws a small cross on the bottom edge,
  // sample mode an arrowhead pointing up.
  const int x = Trunc((rect_.right - rect_.left) * kReferenceFraction + rect_.left);
  const gfx::Pen old_pen = dc.SelectPen(SolidPen(dark ? 0xFFFFFF : 0x000000));
  const int bottom = rect_.bottom;
  if (beat_mode_) {
    dc.MoveTo(x, bottom - kTickHeight);
    dc.LineTo(x, bottom);
    dc.MoveTo(x - 4, bottom - 5);
    dc.LineTo(x + 5, bottom - 5);
  } else {
    dc.MoveTo(x, bottom);
    const gfx::Point arrow[] = {
        {x, bottom - kTickHeight}, {x - 2, bottom - 7}, {x + 2, bottom - 7}, {x, bottom - kTickHeight}};
    dc.PolylineTo(arrow);
  }
  dc.SelectPen(old_pen);
}
