/*
 * Shows one page of a long ECG recording as stacked rows of traces, colours the beats that are not
 * normal, and marks the current position with a box that mouse and page commands move. Layout or
 * Rebuild runs the stages in a fixed order: row rectangles and scales, time window and sample
 * blocks, trace points, beat marks, box width; a later stage reads what an earlier one left.
 * Painting replays the stored points and marks without touching samples. The page's start and end
 * live in the document's view fields and the position in the document, so a move changes those
 * first and then rebuilds or redraws the box.
 */
#include "views/full_disclosure_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/raw_ecg_data.h"
#include "document/view_hints.h"
#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "views/area_messages.h"
#include "views/base_view.h"
#include "views/column_extremes.h"
#include "views/ecg_page_window.h"
#include "views/ecg_strip_painter.h"
#include "win/window.h"

namespace {

constexpr gfx::Color kDisclosureCalibrationColour = gfx::Rgb(255, 0, 0);
// One stored sample unit is 5 microvolts.
constexpr double kMicrovoltsPerUnit = 5.0;

// Cuts toward zero, not downward: 2.7 gives 2 and -2.7 gives -2. Trace heights above and below a
// baseline therefore round alike.
int DisclosureTrunc(double value) { return static_cast<int>(value); }

gfx::Pen DisclosureSolidPen(gfx::Color colour) { return {gfx::PenStyle::kSolid, 1, colour}; }

// The page's samples from its first one on, every channel's taken a minute's stretch at a time:
// the extremes of one channel never depend on another's. A minute the page has no block for reads
// as zeros.
class PageSamples {
 public:
  // The block lists are held by reference and their sample pointers are cached, so they must not
  // be reloaded or freed while this object is in use. At most three channels fit, and sample must
  // lie below TECGBlock::kSamples.
  PageSamples(const CZK470Doc::MinuteBlockArrays& blocks, size_t channels, size_t minute, int sample)
      : blocks_(blocks), channels_(channels), minute_(minute), sample_(sample) {
    PointAtMinute();
  }

  // The next count samples of every channel into its extremes.
  void AddTo(std::array<TColumnExtremes, 3>& columns, int count) {
    // A count that crosses a minute is split at the block's end: with 10 samples left and 25
    // wanted, the first turn takes 10 and the second takes 15 from the next block. A count of 0
    // adds nothing.
    while (count > 0) {
      const int stretch = std::min(count, TECGBlock::kSamples - sample_);
      for (size_t c = 0; c < channels_; ++c) columns[c].AddRun(minute_samples_[c] + sample_, stretch);
      count -= stretch;
      sample_ += stretch;
      // Moving on as soon as a block is used up keeps sample_ below the block size. Left at the
      // end, the next stretch would be 0 and the loop would not finish.
      if (sample_ >= TECGBlock::kSamples) {
        sample_ = 0;
        ++minute_;
        PointAtMinute();
      }
    }
  }

 private:
  // Stands in for a missing block, so AddTo can read through the pointer without a null test.
  static constexpr std::array<int16_t, TECGBlock::kSamples> kNoSamples{};

  void PointAtMinute() {
    for (size_t c = 0; c < channels_; ++c) {
      const auto& list = blocks_[c];
      minute_samples_[c] =
          minute_ < list.size() && list[minute_] ? list[minute_]->samples.data() : kNoSamples.data();
    }
  }

  const CZK470Doc::MinuteBlockArrays& blocks_;
  const size_t channels_;
  size_t minute_;
  int sample_;
  std::array<const int16_t*, 3> minute_samples_{};
};

}  // namespace

std::unique_ptr<CViewArea> CFullDisclosureAreaConfig::CreateArea(CZK470Doc* doc) {
  // The area gets a raw pointer to this config, while the caller owns the area.
  return std::make_unique<CFullDisclosureArea>(this, doc);
}

CFullDisclosureArea::CFullDisclosureArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

// The area can go in the middle of a drag, so the drawing context and the mouse capture are given
// back here too. The page rows held by the host were computed for this area and are cleared with
// it; auto-scroll is closed just when the view itself stays open.
CFullDisclosureArea::~CFullDisclosureArea() {
  drag_dc_.reset();
  if (dragging_) win::Windows().ReleaseCapture();
  CZK470Doc::FreeChannelMinutesSet0(blocks_);
  if (host_ != nullptr) {
    host_->ClearPageRows();
    if (!IsViewClosing()) host_->CloseAutoScroll();
  }
}

void CFullDisclosureArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  // May find no window; the methods that use host_ test it for null.
  host_ = FindECGPageWindow(config_);
  // The first layout centres the page on the current position.
  recentre_ = 1;
  // GetDeviceCaps reports -1 for a display of more than 256 colours. The same value serves when
  // there is no window to ask, which selects the bright yellow; a palette display gets the darker
  // one.
  int colours = -1;
  if (host_ != nullptr) {
    win::ClientDc dc(*host_);
    colours = dc->GetDeviceCaps(gfx::DeviceCap::kNumColors);
  }
  const gfx::Color colour = colours == -1 ? gfx::Rgb(255, 255, 0) : gfx::Rgb(128, 128, 0);
  // These are drawn with XOR, so the colour on screen depends on what lies beneath: yellow over
  // white comes out blue.
  box_pen_ = DisclosureSolidPen(colour);
  box_brush_ = {gfx::BrushStyle::kSolid, colour};
}

// A recording with no whole minute counts as empty, and then neither layout nor Rebuild computes a
// page.
bool CFullDisclosureArea::HasSamples() const {
  return document_ != nullptr && document_->GetRawECGData() != nullptr &&
         document_->GetRawECGData()->GetWholeMinutes() > 0;
}

// The rows belong to the host and are refreshed by ComputeGeometry, so the count is that of the
// last geometry pass, or 0 without a host.
int CFullDisclosureArea::RowCount() const {
  return host_ != nullptr ? static_cast<int>(host_->GetPageRows().size()) : 0;
}

// The arguments are not used; the stages read rect_. The order matters: the time window needs the
// scale and the row count, the traces need the loaded blocks, and the box width needs the scale.
void CFullDisclosureArea::OnLayout(int, int, int, int) {
  if (host_ == nullptr || !HasSamples()) return;
  win::Windows().BeginWaitCursor();
  ComputeGeometry();
  ComputeTimeWindow();
  BuildTraces();
  BuildMarks();
  if (CViewAreaConfig* node = host_->GetConfig()) node->BroadcastAll(areamsg::kRowGeometryChanged, 0, 0);
  ComputeBoxWidth();
  win::Windows().EndWaitCursor();
}

// Traces and marks are built again in either case; the flags add the stages before them. A changed
// geometry needs the window flag too, since the row's duration follows from width and scale.
// Callers that page call SetPageStart first, because ComputeTimeWindow takes its start from the
// view fields.
void CFullDisclosureArea::Rebuild(bool geometry, bool window) {
  if (host_ == nullptr || !HasSamples()) return;
  // No wait cursor flickering on every page while auto-scroll runs.
  const bool wait = !host_->IsAutoScrollOn();
  if (wait) win::Windows().BeginWaitCursor();
  if (geometry) ComputeGeometry();
  if (window) ComputeTimeWindow();
  BuildTraces();
  BuildMarks();
  if (CViewAreaConfig* node = host_->GetConfig()) node->BroadcastAll(areamsg::kRowGeometryChanged, 0, 0);
  ComputeBoxWidth();
  Invalidate();
  if (wait) win::Windows().EndWaitCursor();
}

void CFullDisclosureArea::ComputeGeometry() {
  // The rows and scales come from the host; the two scales are copied here so that traces, marks,
  // box and calibration use the same values until the next geometry pass.
  host_->ComputePageRows(rect_);
  host_->ComputeLabelRows(rect_);
  pixels_per_second_ = host_->PixelsPerSecond();
  pixels_per_mv_ = host_->PixelsPerMV();
}

// Changes the view fields alone: the traces still show the old page until Rebuild runs with its
// window flag. It relies on page_ms_ from the last ComputeTimeWindow.
void CFullDisclosureArea::SetPageStart(Millis start) {
  // At most range end - page - 1, at least the range start (which wins).
  start = std::min(start, document_->GetTimeRangeEnd() - page_ms_ - 1);
  // With a range of 0 to 100000 ms and a page of 600000 ms, the line above gives -500001 and this
  // one raises it to 0; the page then ends past the recording.
  start = std::max(start, document_->GetTimeRangeStart());
  document_->GetViewFields().page_start_ms = start.value();
  document_->GetViewFields().page_end_ms = (start + page_ms_).value();
}

// The range's end is exclusive, so the last position allowed is one millisecond before it. The
// start is applied last and wins in an empty range.
Millis CFullDisclosureArea::ClampPosition(Millis position) const {
  return std::max(std::min(position, document_->GetTimeRangeEnd() - 1), document_->GetTimeRangeStart());
}

// Settles the page's span and loads its blocks. The arithmetic is done in 64 bits so that
// subtracting a long page cannot overflow before the start is clamped.
void CFullDisclosureArea::ComputeTimeWindow() {
  // An area 1000 pixels wide at 5 pixels per second gives rows of 200000 ms; with 6 rows the page
  // is 1200000 ms. Without a scale both are 0.
  row_ms_ = pixels_per_second_ > 0.0 ? DisclosureTrunc(Width() * 1000.0 / pixels_per_second_) : 0;
  page_ms_ = row_ms_ * RowCount();
  CZK470Doc::ViewFields& view = document_->GetViewFields();
  int64_t start = view.page_start_ms;
  // A one-time request: the flag is cleared once used, so later rebuilds keep the page where
  // paging put it. Position 3000000 with a page of 1200000 starts the page at 2400000.
  if (recentre_ != 0) {
    start = std::max<int64_t>(int64_t{document_->GetCurrentPosition().value()} - page_ms_ / 2,
                              document_->GetTimeRangeStart().value());
    recentre_ = 0;
  }
  if (int64_t{document_->GetTimeRangeEnd().value()} - page_ms_ < start)
    start = int64_t{document_->GetTimeRangeEnd().value()} - page_ms_ - 1;
  // Comes after the limit at the end, so a recording shorter than a page begins at its own start.
  start = std::max<int64_t>(start, document_->GetTimeRangeStart().value());
  view.page_start_ms = static_cast<int32_t>(start);
  view.page_end_ms = static_cast<int32_t>(start + page_ms_);
  const double rate = document_->GetSampleRate();
  // The blocks start at the minute of the page's first millisecond; its last few round to the next
  // minute's first sample.
  const int32_t first_minute = view.page_start_ms / platform::kMsPerMinute;
  // The offset counts from the first loaded block, not from the recording's start. If a block held
  // 12000 samples at a rate of 200, a page starting at 125000 ms would lie in minute 2 at 25000 -
  // 24000 = 1000.
  first_sample_ =
      std::max(0, ToSamples(Millis(view.page_start_ms), rate).value() - first_minute * TECGBlock::kSamples);
  document_->LoadChannelMinutesSet0(blocks_, Millis{view.page_start_ms}, page_ms_, false);
}

// Supplies the start value of the extremes and reads a missing block as 0, as PageSamples does, so
// both agree on gaps.
int16_t CFullDisclosureArea::SampleAt(size_t channel, size_t minute, int sample) const {
  const auto& list = blocks_[channel];
  if (minute >= list.size() || !list[minute]) return 0;
  return list[minute]->samples[static_cast<size_t>(sample)];
}

// Turns samples into one point per channel and pixel column. Points are stored row after row, so
// column x of row r is at r * width + x; DrawTraces uses the same index.
void CFullDisclosureArea::BuildTraces() {
  // Limited to three because the sample pointers and the extremes are arrays of three.
  channel_count_ = std::clamp(document::Context().g_DisplayChannels.count, 0, 3);
  const int width = std::max(0, Width());
  const int rows = RowCount();
  // Sized before the early return below, so a build that stops there leaves no points of an
  // earlier page behind.
  traces_.assign(static_cast<size_t>(channel_count_),
                 std::vector<gfx::Point>(static_cast<size_t>(rows) * static_cast<size_t>(width)));
  if (channel_count_ == 0 || rows == 0 || width == 0 || pixels_per_second_ <= 0.0) return;
  const double rate = document_->GetSampleRate();
  const double ppmv = pixels_per_mv_;
  // Channel c's baseline lies s x c + 2 millivolts below the row top.
  const int s = channel_count_ > 2 ? 3 : 2;
  // first_sample_ can round up to a full block; the division carries that into minute 1, sample 0,
  // which keeps the index within the block.
  auto minute = static_cast<size_t>(first_sample_ / TECGBlock::kSamples);
  int sample = first_sample_ % TECGBlock::kSamples;
  // Each build starts its extremes from the page's first sample, so the first column shows a
  // sample of this page, not a value left from another page or a fixed start value.
  std::array<TColumnExtremes, 3> columns{};
  for (size_t c = 0; c < static_cast<size_t>(channel_count_); ++c)
    columns[c].Start(SampleAt(c, minute, sample));
  const std::vector<gfx::Rect>& page_rows = host_->GetPageRows();
  PageSamples samples(blocks_, static_cast<size_t>(channel_count_), minute, sample);
  // The remainder is carried from column to column and across rows, so no samples are lost to
  // rounding. At a rate of 200 and 30 pixels per second, the columns take 6, 7 and 7 samples: 20
  // in a tenth of a second.
  double accumulator = rate;
  for (int r = 0; r < rows; ++r) {
    const int top = page_rows[static_cast<size_t>(r)].top;
    for (int x = 0; x < width; ++x) {
      double whole = 0.0;
      const double fraction = std::modf(accumulator / pixels_per_second_, &whole);
      samples.AddTo(columns, static_cast<int>(whole));
      const size_t at = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(x);
      for (size_t c = 0; c < static_cast<size_t>(channel_count_); ++c) {
        const int value = columns[c].Take();
        // With 10 pixels per millivolt and two channels, channel 1 has its baseline 10 * (2 * 1 +
        // 2) = 40 pixels below the row top. A value of 200 units is 1 millivolt and lands 10
        // pixels above that, since y grows downward.
        const int baseline = top + DisclosureTrunc(ppmv * (s * static_cast<int>(c) + 2));
        traces_[c][at] = {rect_.left + x + 1,
                          baseline - DisclosureTrunc(ppmv * value * kMicrovoltsPerUnit / 1000.0)};
      }
      accumulator = rate + fraction * pixels_per_second_;
    }
  }
}

// Finds the column span of each beat on the page that is not normal. It needs the page's start,
// end and scale to be current; an edit of the beats needs this stage alone, not the traces.
void CFullDisclosureArea::BuildMarks() {
  marks_.clear();
  const int rows = RowCount();
  const Millis start = PageStart();
  const Millis end = PageEnd();
  if (rows == 0 || end <= start || pixels_per_second_ <= 0.0) return;
  const double rate = document_->GetSampleRate();
  const int width = Width();
  // Half the marked width in pixels, with one pixel added so that a mark stays visible at small
  // scales: a width of 200 at 30 pixels per second gives 3 + 1 = 4.
  const double half = document_->GetViewFields().width * pixels_per_second_ * 0.0005 + 1.0;
  const TQRSList& beats = document_->GetQRSList();
  const SamplePos after = ToSamples(start, rate) + 1;
  for (int i = beats.FindNextAfterPosition(after.value(), 0); i < beats.GetSize(); ++i) {
    const TQRSComplex& beat = *beats.ElementAt(i);
    const Millis t = ToMillis(SamplePos(beat.GetPosition()), rate);
    // Stopping here relies on the beats being sorted by position, which also leaves the marks
    // sorted by row for DrawTraces.
    if (t >= end) break;
    if (beat.GetClass() == kClassNormal) continue;
    // A beat 250000 ms into a page of 1200000 ms with 6 rows gives 1.25, so row 1. As t is before
    // the end, the result stays below the row count.
    const int row = DisclosureTrunc(static_cast<double>(t - start) * rows / (end - start));
    // The column within the row: at 5 pixels per second, 250000 ms is pixel 1250 of the page, and
    // less one row of 1000 pixels that is 250.
    const double o = (t - start) * pixels_per_second_ / 1000.0 - static_cast<double>(width) * row;
    // The span reaches further after the beat than before it and is cut at the row's edges; the
    // cut part is not carried to a neighbouring row.
    const int left = std::max(0, DisclosureTrunc(o - half + 3.0));
    const int right = std::min(DisclosureTrunc(o + 1.8 * half), width - 1);
    marks_.emplace_back(row, left, right, beat.GetClass());
  }
}

// The length of the strip is asked for through the layout tree; the receiver writes it through the
// pointer. A value still negative means no answer, and the box becomes 4 pixels wide. A strip of
// 10000 ms at 5 pixels per second gives 50.
void CFullDisclosureArea::ComputeBoxWidth() {
  double strip_ms = -1.0;
  CViewAreaConfig* root = config_->GetRoot();
  if (root != nullptr)
    root->BroadcastUntilHandled(areamsg::kStripLengthMs, 0, reinterpret_cast<win::LParam>(&strip_ms));
  box_width_ = strip_ms < 0.0 ? 4 : DisclosureTrunc(strip_ms * pixels_per_second_ / 1000.0);
}

// Works out the box from the current position, page start and box_width_. The result is empty when
// the position is off the page. Erasing calls this again, so those values must still be the ones
// the box was drawn with.
std::vector<CFullDisclosureArea::BoxPart> CFullDisclosureArea::BoxParts() const {
  std::vector<BoxPart> parts;
  const int rows = RowCount();
  const int position = document_->GetCurrentPosition().value();
  if (host_ == nullptr || rows == 0 || row_ms_ <= 0 || Millis(position) < PageStart() ||
      Millis(position) >= PageEnd())
    return parts;
  const std::vector<gfx::Rect>& page_rows = host_->GetPageRows();
  // At the page's very start this is -1; division toward zero still gives row 0 and the left edge.
  // A position exactly one row later still belongs to the end of the first row.
  const int64_t o = int64_t{position} - PageStart().value() - 1;
  const int row = static_cast<int>(std::min<int64_t>(o / row_ms_, rows - 1));
  const int64_t rest = o % row_ms_;
  const int x = rect_.left + static_cast<int>(int64_t{Width()} * rest / row_ms_);
  // A third of the box lies before the position, as the strip shows it; near the recording start
  // the strip begins at the start and so does the box, keeping its full length after it.
  const int64_t to_start = int64_t{Width()} * std::max<int64_t>(int64_t{position} - 1, 0) / row_ms_;
  // With a box of 50 pixels, 16 lie before the position. At 2001 ms, with rows of 200000 ms over
  // 1000 pixels, just 10 pixels are available, so the box starts 10 before it.
  const int box_left = x - static_cast<int>(std::min<int64_t>(box_width_ / 3, to_start));
  const int box_right = box_left + box_width_;
  // The inner rectangle is inset by 3 pixels, which leaves a frame once both are drawn. On a cut
  // side both reach the edge, so the frame stays open where the box goes on in another row.
  const auto part = [&](int r, int left, int right, bool cut_left, bool cut_right) {
    const gfx::Rect& row_rect = page_rows[static_cast<size_t>(r)];
    parts.push_back(
        {{left, row_rect.top + 1, right, row_rect.bottom - 1},
         {cut_left ? left : left + 3, row_rect.top + 4, cut_right ? right : right - 3, row_rect.bottom - 4}});
  };
  // A box from 980 to 1030 in a row ending at 1000 is drawn as 980 to 1000 here and as 30 pixels
  // at the left of the next row. Without a neighbouring row the rest is dropped.
  const bool cut_left = box_left < rect_.left;
  const bool cut_right = box_right > rect_.right;
  part(row, std::max(box_left, rect_.left), std::min(box_right, rect_.right), cut_left, cut_right);
  if (cut_right && row + 1 < rows)
    part(row + 1, rect_.left, rect_.left + (box_right - rect_.right), true, false);
  if (cut_left && row > 0) part(row - 1, rect_.right - (rect_.left - box_left), rect_.right, false, true);
  return parts;
}

// XOR drawing undoes itself: the inner rectangle restores the middle of the outer one, and a
// second call with unchanged position and width removes the box from the screen.
void CFullDisclosureArea::DrawBox(gfx::Canvas& dc) const {
  const std::vector<BoxPart> parts = BoxParts();
  if (parts.empty()) return;
  const gfx::Rop2 old_rop = dc.SetROP2(gfx::Rop2::kXorPen);
  const gfx::Pen old_pen = dc.SelectPen(box_pen_);
  const gfx::Brush old_brush = dc.SelectBrush(box_brush_);
  for (const BoxPart& p : parts) {
    dc.Rectangle(p.outer);
    dc.Rectangle(p.inner);
  }
  dc.SelectBrush(old_brush);
  dc.SelectPen(old_pen);
  dc.SetROP2(old_rop);
}

// Draws or erases the box outside a paint. Callers use it in pairs, once before changing the
// position and once after. During a drag it uses the context held since the button went down.
void CFullDisclosureArea::DrawBoxOnClient() {
  if (host_ == nullptr || !host_->IsWindow()) return;
  if (drag_dc_) {
    DrawBox(drag_dc_->Canvas());
    return;
  }
  win::ClientDc dc(*host_);
  DrawBox(dc.Canvas());
}

// Marks one second along the bottom and one millivolt up the left side, with small end ticks. At
// 30 pixels per second the horizontal bar runs from l + 10 to l + 41.
void CFullDisclosureArea::DrawCalibration(gfx::Canvas& dc) const {
  const int second = DisclosureTrunc(pixels_per_second_);
  const int millivolt = DisclosureTrunc(pixels_per_mv_);
  const int l = rect_.left;
  const int b = rect_.bottom;
  const gfx::Pen old_pen = dc.SelectPen(DisclosureSolidPen(kDisclosureCalibrationColour));
  const auto line = [&dc](int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
  };
  const int bar_end = l + 11 + second;
  line(l + 10, b - 5, bar_end, b - 5);
  line(l + 9, b - 4, l + 9, b - 7);
  line(bar_end, b - 4, bar_end, b - 7);
  const int bar_top = b - 11 - millivolt;
  line(l + 5, b - 10, l + 5, bar_top);
  line(l + 4, b - 10, l + 7, b - 10);
  line(l + 4, bar_top, l + 7, bar_top);
  dc.SelectPen(old_pen);
}

void CFullDisclosureArea::Draw(gfx::Canvas& dc, const gfx::Rect&) {
  // The traces and calibration go first and the box last, because erasing it by XOR later restores
  // exactly the pixels it was drawn over.
  DrawTraces(dc);
  if (HasSamples()) DrawCalibration(dc);
  // The page may be laid out before the strip whose length the box shows: ask again at every
  // paint, so the first one already shows the strip's span.
  if (host_ != nullptr && HasSamples()) ComputeBoxWidth();
  DrawBox(dc);
}

void CFullDisclosureArea::DrawTraces(gfx::Canvas& dc) const {
  const int width = Width();
  const int rows = RowCount();
  // Width or row count may have changed since the traces were built; the index below would then
  // point at wrong columns or past the end, so nothing is drawn until the next build.
  if (traces_.empty() || width <= 0 || rows <= 0 || traces_[0].size() != static_cast<size_t>(rows) * width)
    return;
  const SettingsStore& settings = document_->GetSettings();
  // A stored colour index outside the table falls back to entry 0.
  const auto colour_of = [&settings](int code) {
    const int index = settings.Color(code);
    const auto& table = CECGStripPainter::kDisplayColours;
    return table[static_cast<size_t>(index >= 0 && index < static_cast<int>(table.size()) ? index : 0)];
  };
  // Selected to obtain the canvas's own pen for restoring at the end; run selects its own pen
  // before it draws.
  const gfx::Pen old_pen = dc.SelectPen(DisclosureSolidPen(colour_of(kClassNormal)));
  // Both ends are included, so neighbouring runs share a point and the line has no gap where the
  // colour changes. An empty run, as after clipping to the recording's end, returns at once.
  const auto run = [&](int r, int from, int to, int code) {
    if (to < from) return;
    dc.SelectPen(DisclosureSolidPen(colour_of(code)));
    for (const std::vector<gfx::Point>& points : traces_) {
      const size_t first = static_cast<size_t>(r) * width + static_cast<size_t>(from);
      dc.Polyline(std::span<const gfx::Point>(points.data() + first, static_cast<size_t>(to - from + 1)));
    }
  };
  // Runs on through the rows without a restart, which works because the marks are sorted by row.
  size_t m = 0;
  for (int r = 0; r < rows; ++r) {
    // Past the recording's end a row stays empty: a flat line there would read as asystole.
    const int last = ColumnsInRecording(r) - 1;
    int x = 0;
    for (; m < marks_.size() && marks_[m].row == r; ++m) {
      // Overlapping marks do not draw twice: after one from 100 to 110, a mark from 105 to 115
      // starts at 110.
      const int left = std::max(marks_[m].left_x, x);
      const int right = std::max(marks_[m].right_x, left);
      if (left > x) run(r, x, std::min(left, last), kClassNormal);
      run(r, left, std::min(right, last), marks_[m].beat_class);
      x = right;
    }
    while (m < marks_.size() && marks_[m].row < r) ++m;
    if (x < last) run(r, x, last, kClassNormal);
  }
  dc.SelectPen(old_pen);
}

// Tells how many columns of a row hold recorded data. At 5 pixels per second, a recording ending
// 30100 ms into the row gives 150.5, so 150 columns; a row starting at or after the end gives 0.
int CFullDisclosureArea::ColumnsInRecording(int row) const {
  const int64_t row_start = int64_t{PageStart().value()} + int64_t{row} * row_ms_;
  const int64_t end = RecordingEndMs(*document_);
  if (end <= row_start || pixels_per_second_ <= 0.0) return 0;
  // A column is drawn when its whole time slice lies before the end: a slice cut by the end would
  // take its missing samples as zeros.
  const double columns = std::floor(static_cast<double>(end - row_start) * pixels_per_second_ / 1000.0);
  return static_cast<int>(std::min(columns, static_cast<double>(Width())));
}

void CFullDisclosureArea::Invalidate() {
  if (host_ != nullptr && host_->IsWindow()) host_->InvalidateRect(rect_, true);
}

// OnNotify here does nothing for the two position hints, so sending them after a move does not
// build this page again.
void CFullDisclosureArea::Hints(int first, int second) {
  document_->UpdateAllViews(nullptr, first);
  document_->UpdateAllViews(nullptr, second);
}

// Gives -1 for a point between the rows or outside them, which MoveBoxTo takes as no new position.
int CFullDisclosureArea::RowAt(gfx::Point point) const {
  if (host_ == nullptr) return -1;
  const std::vector<gfx::Rect>& rows = host_->GetPageRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Contains(point)) return static_cast<int>(i);
  return -1;
}

// Erases the box, moves the position and draws the box again. If no row is hit, the second drawing
// puts the box back where it was.
void CFullDisclosureArea::MoveBoxTo(gfx::Point point) {
  if (point.x <= rect_.left || point.x >= rect_.right) return;
  DrawBoxOnClient();
  const int row = RowAt(point);
  if (row >= 0 && Width() > 0) {
    // The reverse of BoxParts: pixel 250 of 1000 in row 1, with rows of 200000 ms, is 50000 +
    // 200000 = 250000 ms after the page start. The product is taken in 64 bits.
    const int64_t position =
        int64_t{row_ms_} * (point.x - rect_.left) / Width() + int64_t{row_ms_} * row + PageStart().value();
    // A click on the empty rows past the recording's end goes to its last moment, not beyond it.
    document_->SetCurrentPosition(ClampPosition(Millis(static_cast<int32_t>(position))), 0);
  }
  DrawBoxOnClient();
}

// For the mouse messages lparam points to a gfx::Point, for the two row queries to an int that
// takes the answer. A result of 1 reports the message as handled, 0 leaves it open to others.
int CFullDisclosureArea::OnMessage(uint32_t msg, win::WParam, win::LParam lparam) {
  CZK470Doc& doc = *document_;
  const Millis position = doc.GetCurrentPosition();
  switch (msg) {
    case areamsg::kMouseMove:
      if (!dragging_) return 0;
      MoveBoxTo(*reinterpret_cast<const gfx::Point*>(lparam));
      return 1;
    case areamsg::kLeftButtonDown:
      return StartDrag(*reinterpret_cast<const gfx::Point*>(lparam));
    case areamsg::kLeftButtonUp:
      return EndDrag();
    case areamsg::kRepaintPage:
      Invalidate();
      return 1;
    case areamsg::kStripRecomputed:
      if (host_ == nullptr || !HasSamples()) return 0;
      FollowStripWidth();
      return 0;
    case areamsg::kCanRowBack:
      *reinterpret_cast<int*>(lparam) =
          int64_t{position.value()} - row_ms_ >= doc.GetTimeRangeStart().value() ? 1 : 0;
      return 1;
    case areamsg::kCanRowForward:
      *reinterpret_cast<int*>(lparam) =
          int64_t{position.value()} + row_ms_ <= doc.GetTimeRangeEnd().value() ? 1 : 0;
      return 1;
    case areamsg::kPositionFromCursor:
      FollowCursorPosition(position);
      return 1;
    case areamsg::kPositionOffPage:
      // Just requests centring; the page moves when ComputeTimeWindow next runs.
      if (PageStart() < position && position < PageEnd()) return 0;
      recentre_ = 1;
      return 1;
    case areamsg::kCentrePage:
      SetPageStart(position - page_ms_ / 2);
      Rebuild(false, true);
      return 0;
    case areamsg::kChannelModeChanged:
      Rebuild(true, true);
      return 1;
    case cmd::kNextPage:
    case cmd::kPreviousPage:
      StepStrip(msg == cmd::kNextPage, position);
      return 1;
    case cmd::kPreviousEvent:
    case cmd::kNextEvent:
      StepEvent(msg == cmd::kPreviousEvent, position);
      return 1;
    case cmd::kNextPageOfPage:
    case cmd::kPreviousPageOfPage:
      StepPage(msg == cmd::kNextPageOfPage ? 1 : -1, position);
      return 1;
    case cmd::kNextRow:
      StepRowForward(position);
      return 1;
    case cmd::kPreviousRow:
      StepRowBack(position);
      return 1;
    case cmd::kPageFaster:
    case cmd::kPageSlower:
    case cmd::kPageLarger:
    case cmd::kPageSmaller:
      ChangeSpeedOrGain(msg);
      return 1;
    default:
      return 0;
  }
}

// Capture keeps the mouse moves coming when the pointer leaves the window. The drawing context is
// made before the first move, so that move already draws through it.
int CFullDisclosureArea::StartDrag(gfx::Point point) {
  if (host_ == nullptr || !rect_.Contains(point)) return 0;
  host_->SetCapture();
  drag_dc_ = std::make_unique<win::ClientDc>(*host_);
  MoveBoxTo(point);
  dragging_ = true;
  return 1;
}

int CFullDisclosureArea::EndDrag() {
  if (!dragging_) return 0;
  // The drag is fully ended before the document is told, because the calls below can replace the
  // layout that holds this area.
  win::Windows().ReleaseCapture();
  drag_dc_.reset();
  dragging_ = false;
  // Taken as a local reference so that the last call below does not read a member after this area
  // may be gone.
  CZK470Doc& doc = *document_;
  if (doc.GetDisplaySubMode() != 0) {
    Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
  } else {
    // A click on the page alone brings the strip below it; this area goes with the layout.
    doc.SetDisplaySubMode(1);
    doc.UpdateAllViews(nullptr, hint::kPositionMoved);
  }
  return 1;
}

void CFullDisclosureArea::FollowStripWidth() {
  const int old_width = box_width_;
  ComputeBoxWidth();
  // The old width is already overwritten, so XOR could not erase the old box; the area is
  // repainted instead.
  if (box_width_ != old_width) Invalidate();
}

// The position has already changed when this runs, so the old box cannot be erased in place; each
// branch repaints the area. The page moves by one page length at most.
void CFullDisclosureArea::FollowCursorPosition(Millis position) {
  if (position < PageStart()) {
    SetPageStart(PageStart() - page_ms_);
    Rebuild(false, true);
  } else if (position >= PageEnd()) {
    SetPageStart(PageStart() + page_ms_);
    Rebuild(false, true);
  } else {
    Invalidate();
  }
  Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
}

void CFullDisclosureArea::StepStrip(bool forward, Millis position) {
  CZK470Doc& doc = *document_;
  // Without an answer the length stays 0 and the position does not move, apart from being clamped
  // to the range.
  double strip_ms = 0.0;
  if (CViewAreaConfig* root = config_->GetRoot())
    root->BroadcastUntilHandled(areamsg::kStripLengthMs, 0, reinterpret_cast<win::LParam>(&strip_ms));
  DrawBoxOnClient();
  const int step = DisclosureTrunc(strip_ms);
  const Millis moved = ClampPosition(position + (forward ? step : -step));
  doc.SetCurrentPosition(moved, 0);
  // When the page changes, Rebuild repaints the whole area, box included, so the second XOR
  // drawing is needed just when the position stays on the page.
  if (moved >= PageEnd()) {
    SetPageStart(PageStart() + page_ms_);
    Rebuild(false, true);
  } else if (moved < PageStart()) {
    SetPageStart(PageStart() - page_ms_);
    Rebuild(false, true);
  } else {
    DrawBoxOnClient();
  }
  Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
}

void CFullDisclosureArea::StepEvent(bool previous, Millis position) {
  CZK470Doc& doc = *document_;
  // On success the document has already moved to the event; without one, nothing is redrawn and no
  // hint is sent.
  if (!(previous ? doc.GoToPreviousEvent() : doc.GoToNextEvent())) return;
  const Millis moved = doc.GetCurrentPosition();
  if (PageStart() <= moved && moved < PageEnd()) {
    // The old box was drawn at the old position: erase it there.
    doc.SetCurrentPosition(position, 0);
    DrawBoxOnClient();
    doc.SetCurrentPosition(moved, 0);
    DrawBoxOnClient();
  } else {
    // Leaves most of the new page in the direction of travel. With a page of 1200000 ms, going
    // back puts the event 1080000 ms after the page start, going forward 120000 ms after it.
    SetPageStart(previous ? moved - DisclosureTrunc(page_ms_ * 0.9) : moved - page_ms_ / 10);
    Rebuild(false, true);
  }
  Hints(hint::kNavigationRebuild, hint::kEcgPagePositionMoved);
}

// Page and position are clamped separately, so near the recording's ends one may still move when
// the other cannot. If neither changes, the costly rebuild is skipped.
void CFullDisclosureArea::StepPage(int sign, Millis position) {
  const Millis old_start = PageStart();
  SetPageStart(old_start + sign * page_ms_);
  const Millis moved = ClampPosition(position + sign * page_ms_);
  if (PageStart() == old_start && moved == position) return;
  document_->SetCurrentPosition(moved, 0);
  Rebuild(false, true);
  Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
}

// Takes off the same millisecond as BoxParts, so both put a position on a row boundary in the
// earlier row. Unlike there, the row is not capped at the last one.
int CFullDisclosureArea::BoxRow(Millis position) const {
  const int64_t o = int64_t{position - PageStart()} - 1;
  return row_ms_ > 0 ? static_cast<int>(o / row_ms_) : 0;
}

// Within the page just the box moves; from the last row the page and the position advance together
// by one row, so the box keeps its place unless a limit stops either.
void CFullDisclosureArea::StepRowForward(Millis position) {
  if (BoxRow(position) < RowCount() - 1) {
    DrawBoxOnClient();
    document_->SetCurrentPosition(ClampPosition(position + row_ms_), 0);
    DrawBoxOnClient();
  } else {
    SetPageStart(PageStart() + row_ms_);
    document_->SetCurrentPosition(ClampPosition(position + row_ms_), 0);
    Rebuild(false, true);
  }
  Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
}

void CFullDisclosureArea::StepRowBack(Millis position) {
  // A page that starts at 0 cannot go further back, so there the position alone moves, down to the
  // start of the range.
  if (BoxRow(position) <= 0 && PageStart() != Millis(0)) {
    SetPageStart(PageStart() - row_ms_);
    document_->SetCurrentPosition(ClampPosition(position - row_ms_), 0);
    Rebuild(false, true);
  } else {
    DrawBoxOnClient();
    document_->SetCurrentPosition(ClampPosition(position - row_ms_), 0);
    DrawBoxOnClient();
  }
  Hints(hint::kPositionMoved, hint::kEcgPagePositionMoved);
}

// The larger gains go with the faster speeds, the smaller with the slower ones.
void CFullDisclosureArea::ChangeSpeedOrGain(uint32_t msg) {
  SettingsStore& settings = document_->GetSettings();
  // Stored values outside 0 to 3 are brought into range before a step is applied.
  int speed = std::clamp(settings.Int(SettingKey::kResECGSpeed), 0, 3);
  int amplitude = std::clamp(settings.Int(SettingKey::kResECGAmplitude), 0, 3);
  // Levels 0 and 1 of one setting go with 0 and 1 of the other, and 2 and 3 with 2 and 3. From
  // speed 1 and amplitude 0, one step faster gives speed 2 and lifts the amplitude to 2; one step
  // slower from there gives 1 and 1.
  if (msg == cmd::kPageFaster) {
    speed = std::min(speed + 1, 3);
    if (speed > 1) amplitude = std::max(amplitude, 2);
  } else if (msg == cmd::kPageSlower) {
    speed = std::max(speed - 1, 0);
    if (speed < 2) amplitude = std::min(amplitude, 1);
  } else if (msg == cmd::kPageLarger) {
    amplitude = std::min(amplitude + 1, 3);
    if (amplitude > 1) speed = std::max(speed, 2);
  } else {
    amplitude = std::max(amplitude - 1, 0);
    if (amplitude < 2) speed = std::min(speed, 1);
  }
  settings.SetInt(SettingKey::kResECGSpeed, speed);
  settings.SetInt(SettingKey::kResECGAmplitude, amplitude);
  // A new speed changes how much time a page covers, so the page is centred on the position again.
  // The settings are stored before Rebuild fetches the scales.
  recentre_ = 1;
  Rebuild(true, true);
}

// Does no more than a hint needs: changed counts renew the marks but not the traces, navigation
// just repaints, and an edit merely asks for centring at the next time window pass.
void CFullDisclosureArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  switch (hint_number) {
    case hint::kDisplaySettings:
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      Rebuild(true, true);
      break;
    case hint::kCountsChanged:
      BuildMarks();
      Invalidate();
      break;
    case hint::kNavigationRebuild:
      Invalidate();
      break;
    case hint::kEditsChanged:
      recentre_ = 1;
      break;
    default:
      break;
  }
}
