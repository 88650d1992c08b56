/*
 * Draws the common parts of an HRV trend chart: frame, shaded HRV windows, time axis and position
 * cursor, and handles its mouse and jump messages. The visible range comes from the current trend
 * window, or is the whole recording without one; the position and the cursor column live in the
 * document, which all charts share. Layout sets the plot rectangle, from which the cursor column
 * and axis marks follow, so both are computed again whenever range or size changes. Input changes
 * the document's position and tells the other views by hints, which come back through OnNotify.
 */
#include "trends/hrv_chart_area.h"

#include <algorithm>

#include "common/time_formatter.h"
#include "document/heart_rate_trend.h"
#include "document/qrs_list.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "gfx/recording_canvas.h"
#include "layouts/legend_items.h"
#include "platform/resources.h"
#include "trends/hrv_statistics.h"
#include "trends/hrv_table_area.h"
#include "trends/hrv_trend_window.h"
#include "views/area_messages.h"
#include "views/caption_areas.h"
#include "views/preset_font.h"
#include "views/window_area.h"

namespace {

constexpr gfx::Color kBlack = 0x000000;
constexpr int64_t kMsPerHour = 3'600'000;
constexpr int kTickLength = 5;

// Rounds half up by adding 0.5 and cutting the fraction off, which holds for values from zero
// upward: 2.5 gives 3.
int Nearest(double value) { return static_cast<int>(value + 0.5); }

int64_t RecordingMs(const CZK470Doc* doc) {
  // Widened before multiplying, since the milliseconds of more than 35,791 minutes do not fit 32
  // bits.
  return doc != nullptr ? int64_t{doc->GetRecordingMinutes()} * 60'000 : 0;
}

}  // namespace

// Steps from the visible start to each full 10 or 20 minutes of the clock and counts the steps to
// find the hours. With a start at 08:25 over 24 h and a plot of 720 pixels, the first mark is
// 08:30, 300 s in, at 720 / 86,400 x 300 = 2.5, cut to 2. The first labelled mark is 09:00, 35
// minutes in.
std::vector<TTimeAxisMark> BuildHRVTimeAxis(const HRVTimeAxisSpan& span, int label_width,
                                            const TTimeFormatter& times,
                                            const std::function<std::string(int seconds)>& day_label_at) {
  std::vector<TTimeAxisMark> marks;
  const int64_t range_ms = span.visible_end_ms - span.visible_start_ms;
  const int64_t range_seconds = range_ms / 1000;
  if (range_seconds <= 0 || span.plot_width < 1) return marks;

  // The whole division makes this true from 48 hours on; 47 hours still count as one day.
  const bool two_days = range_ms / 86'400'000 > 1;
  const int step_minutes = two_days ? 20 : 10;
  const int steps_per_hour = two_days ? 3 : 6;
  int label_hours = 1;
  if (two_days) label_hours = times.UsesAmPm() ? 8 : 4;
  const int64_t range_hours = range_ms / kMsPerHour;
  // Doubles the label distance until the labels fit side by side: 40 pixels x 24 hours exceed an
  // area of 600, 40 x 12 do not, so every second hour is labelled. The upper bound ends the loop
  // even for a negative area width, which no distance could satisfy.
  while (label_hours < 1 << 20 && label_width * (range_hours / label_hours) > span.area_width)
    label_hours *= 2;

  // The clock at the visible start; its seconds do not move the marks.
  const int64_t clock_seconds = (span.start_clock_seconds + span.visible_start_ms / 1000) % 86400;
  int hour = static_cast<int>(clock_seconds / 3600);
  const int minute = static_cast<int>(clock_seconds / 60 % 60);
  // The number of steps already passed in the current hour, so that the count below reaches the
  // full hour at the right mark: minute 25 with 10-minute steps starts at 2, with 5 minutes of
  // phase.
  int step = minute / step_minutes;
  const int phase = minute % step_minutes;
  // With a label distance above one hour, labelling waits for the first even hour. As the
  // distances are powers of two, the labels then stay on even hours.
  bool seen_even_hour = label_hours == 1;
  int labelled_hours = 0;
  // A visible start exactly on a step gets no mark of its own, as the first offset is then a whole
  // step. A mark exactly at the visible end is included.
  for (int64_t offset_minutes = step_minutes - phase; offset_minutes * 60 <= range_seconds;
       offset_minutes += step_minutes) {
    TTimeAxisMark mark;
    const int64_t offset_seconds = offset_minutes * 60;
    mark.position =
        static_cast<int32_t>(static_cast<double>(span.plot_width) / static_cast<double>(range_seconds) *
                             static_cast<double>(offset_seconds));
    if (++step >= steps_per_hour) {
      step = 0;
      hour = (hour + 1) % 24;
      mark.labelled = 1;
      if (!seen_even_hour && hour % 2 == 0) seen_even_hour = true;
      if (seen_even_hour) {
        // Counts hours from the first one eligible: a distance of 4 and a first even hour of 10
        // label 10, 14 and 18 o'clock. The hours between keep their long tick with an empty label.
        if (labelled_hours % label_hours == 0)
          mark.label = times.FormatHourLabel(static_cast<int>(hour * kMsPerHour), 1) +
                       day_label_at(static_cast<int>(span.visible_start_ms / 1000 + offset_seconds));
        ++labelled_hours;
      }
    }
    marks.push_back(std::move(mark));
  }
  return marks;
}

CHRVChartArea::CHRVChartArea(CViewAreaConfig* config, CZK470Doc* document, int title_string, int plot_bottom)
    : CViewArea(config, document),
      plot_bottom_margin_(plot_bottom),
      title_(platform::LoadString(title_string)) {}

// An area destroyed during a drag still gives back the mouse capture and the window's canvas.
CHRVChartArea::~CHRVChartArea() { EndDrag(); }

win::Window* CHRVChartArea::GetCaliperWindow() const { return HostWindowOf(*this); }

int CHRVChartArea::GetCursorColumn() const { return document_ != nullptr ? document_->GetHRVCursorX() : 0; }

// Null when no table area answered in Attach, so callers must test it.
THRVStatistics* CHRVChartArea::GetStatistics() const {
  return table_ != nullptr ? table_->GetStatistics() : nullptr;
}

int64_t CHRVChartArea::VisibleStartMs() const {
  const CHRVTrendWnd* window = CHRVTrendWnd::Current();
  return window != nullptr ? window->GetVisibleStart() : 0;
}

int64_t CHRVChartArea::VisibleEndMs() const {
  const CHRVTrendWnd* window = CHRVTrendWnd::Current();
  return window != nullptr ? window->GetVisibleEnd() : RecordingMs(document_);
}

double CHRVChartArea::SampleRate() const {
  return document_ != nullptr ? document_->GetSampleRate() : CZK470Doc::kDefaultSampleRate;
}

SamplePos CHRVChartArea::VisibleStartSamples() const {
  return ToSamples(Millis(static_cast<int32_t>(VisibleStartMs())), SampleRate());
}

SamplePos CHRVChartArea::VisibleEndSamples() const {
  return ToSamples(Millis(static_cast<int32_t>(VisibleEndMs())), SampleRate());
}

// The column is relative to the plot's left edge, which the caller adds. At 100 samples per
// second, 30,000 samples after the start are 300 s; on 720 pixels for 24 hours that is 2.5,
// rounded to 3. An empty range gives 0 instead of a division by zero.
int CHRVChartArea::XOfSample(int64_t position) const {
  const double seconds = static_cast<double>(VisibleEndMs() - VisibleStartMs()) / 1000.0;
  if (seconds <= 0.0) return 0;
  return Nearest(static_cast<double>(position - VisibleStartSamples().value()) / SampleRate() *
                 plot_.Width() / seconds);
}

int CHRVChartArea::YOfFraction(double fraction) const {
  return plot_.bottom - Nearest(fraction * plot_.Height());
}

int CHRVChartArea::ScaleStep() const {
  // Clamped on reading, so a stored step out of range cannot leave 0..kMaxScaleStep.
  return document_ != nullptr ? std::clamp(document_->GetHRVScaleStep(), 0, CHRVTrendWnd::kMaxScaleStep) : 0;
}

int CHRVChartArea::ZoomLevel() const {
  return document_ != nullptr ? std::clamp(document_->GetHRVZoomLevel(), 0, CHRVTrendWnd::kMaxZoom) : 0;
}

void CHRVChartArea::Line(gfx::Canvas& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

void CHRVChartArea::DrawGridLevel(gfx::Canvas& dc, int y) {
  const gfx::Pen old = dc.SelectPen({gfx::PenStyle::kDot, 1, kGridGrey});
  Line(dc, plot_.left, y, plot_.right, y);
  // Only the first pen returned is the caller's; the one replaced here is the dotted pen and need
  // not be kept.
  dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
  Line(dc, plot_.left - kTickLength, y, plot_.left, y);
  dc.SelectPen(old);
}

void CHRVChartArea::DrawYLabel(gfx::Canvas& dc, int y, const std::string& text) {
  CPresetFont fonts;
  const gfx::Font old = dc.SelectFont(*fonts.Select(2));
  // The right edge stays 8 pixels left of the axis and so clear of the 5-pixel tick.
  gfx::Rect box{plot_.left - 50, y - 10, plot_.left - 8, y + 10};
  dc.DrawText(text, box, gfx::kDtRight | gfx::kDtVCenter | gfx::kDtSingleLine);
  dc.SelectFont(old);
}

void CHRVChartArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  // Cleared first, because the broadcast writes the table's address through the pointer only if
  // some area answers; a table from an earlier attachment must not remain.
  table_ = nullptr;
  if (config_ != nullptr && config_->GetRoot() != nullptr)
    config_->GetRoot()->BroadcastUntilHandled(kFindHRVTableArea, 0, reinterpret_cast<win::LParam>(&table_));
  ComputeCursorX();
  if (document_ == nullptr) return;
  // Without a document there is no caliper, which is why its users test the pointer.
  caliper_ = std::make_unique<CHRVTrendCaliper>(this, document_, TimeAxisLocale());
  caliper_->OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
}

void CHRVChartArea::OnLayout(int left, int top, int right, int bottom) {
  full_ = rect_;
  // Set before the two calls below, since both read the plot's width.
  plot_ = {left + kPlotLeft, top + kPlotTop, right - kPlotRight, bottom - plot_bottom_margin_};
  ComputeCursorX();
  BuildTimeAxis();
}

// Maps the current position to a column and stores it in the document. With a range of 86,400 s
// and a width of 721, the position 43,200,000 ms gives 43,200 x 720 / 86,400 = 360. The valid flag
// is dropped first, so after a failure DrawCursor draws nothing.
bool CHRVChartArea::ComputeCursorX() {
  cursor_valid_ = false;
  if (document_ == nullptr) return false;
  const int64_t start = VisibleStartMs();
  const int64_t range_seconds = (VisibleEndMs() - start) / 1000;
  const int width = plot_.Width();
  // Without two columns or a second to spread over there is no x: the last one stays.
  if (width < 2 || range_seconds <= 0) return false;
  const int64_t x =
      (int64_t{document_->GetCurrentPosition().value()} - start) / 1000 * (width - 1) / range_seconds;
  document_->SetHRVCursorX(static_cast<int>(x));
  cursor_valid_ = true;
  return true;
}

// Draws with the raster operation the caller has set; MoveCursor relies on the column remembered
// here to erase the line again.
void CHRVChartArea::DrawCursor(gfx::Canvas& dc) {
  if (!cursor_valid_ || document_ == nullptr) return;
  // One pixel to the right, so that column 0 does not fall on the axis line.
  const int x = plot_.left + document_->GetHRVCursorX() + 1;
  const gfx::Pen old = dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
  Line(dc, x, plot_.top, x, plot_.bottom + cursor_bottom_extra_);
  dc.SelectPen(old);
  drawn_x_ = x;
}

// Inverting the same pixels twice restores them, so the old line is erased by drawing it again.
// The column comes from drawn_x_ and not from the document, whose column another chart may already
// have changed.
void CHRVChartArea::MoveCursor(gfx::Canvas& dc) {
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  if (drawn_x_) {
    const int x = *drawn_x_;
    Line(dc, x, plot_.top, x, plot_.bottom + cursor_bottom_extra_);
    // Forgotten at once: if no new column can be computed, the next call must not invert a line
    // that is no longer there.
    drawn_x_.reset();
  }
  if (ComputeCursorX()) DrawCursor(dc);
  dc.SetROP2(old);
}

void CHRVChartArea::MoveCursorOnWindow() {
  win::Window* host = HostWindowOf(*this);
  // Without a real window there is nothing to draw on, but the document's column is still kept up
  // to date.
  if (host == nullptr || !host->IsWindow()) {
    ComputeCursorX();
    return;
  }
  win::ClientDc dc(*host);
  MoveCursor(dc.Canvas());
}

void CHRVChartArea::SetCursorAt(gfx::Point point) {
  // The plot's edges themselves do not count as hits.
  if (document_ == nullptr || point.x <= plot_.left || point.x >= plot_.right) return;
  const int64_t start = VisibleStartMs();
  const int width = plot_.Width();
  // No pixel or no second to spread: the position stays.
  if (width < 2 || (VisibleEndMs() - start) / 1000 <= 0) return;
  // The reverse of ComputeCursorX with the same width - 1: 86,400,000 ms over 720 steps are
  // 120,000 ms per pixel, so 360 pixels in give 43,200,000 ms. At least two columns are needed for
  // the divisor.
  const int64_t ms_per_pixel = (VisibleEndMs() - start) / (width - 1);
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(ms_per_pixel * (point.x - plot_.left) + start)},
                                0);
  // During a drag the line moves at once on the canvas held open for it; otherwise only the column
  // is updated and the drawing is left to a later repaint or hint.
  if (drag_dc_)
    MoveCursor(drag_dc_->Canvas());
  else
    ComputeCursorX();
}

void CHRVChartArea::Rebuild() {
  BuildTimeAxis();
  // One pixel wider on the left than the area, because the frame's rectangle starts there.
  InvalidateArea(*this, {rect_.left - 1, rect_.top, rect_.right, rect_.bottom});
}

void CHRVChartArea::BuildTimeAxis() {
  marks_.clear();
  if (document_ == nullptr) return;
  const TTimeFormatter times(TimeAxisLocale());
  HRVTimeAxisSpan span;
  span.visible_start_ms = VisibleStartMs();
  span.visible_end_ms = VisibleEndMs();
  span.plot_width = plot_.Width();
  span.area_width = rect_.Width();
  span.start_clock_seconds = document_->StartSecondOfDay();
  // Must stay the same test as in BuildHRVTimeAxis: the labels made there need the box width that
  // DrawTimeMarks takes from this flag.
  two_day_labels_ = (span.visible_end_ms - span.visible_start_ms) / 86'400'000 > 1;
  // The label of 10 o'clock, with two digits and the day label, stands for the width of all
  // labels.
  const std::string sample = times.FormatHourLabel(static_cast<int>(10 * kMsPerHour), 1) +
                             document_->GetDayLabelAt(static_cast<int>(span.visible_start_ms / 1000));
  CPresetFont fonts;
  int label_width = 0;
  // Measured on the window's own canvas when it has one: the host's fonts decide what fits.
  win::Window* window = HostWindowOf(*this);
  if (window != nullptr && window->IsWindow()) {
    win::ClientDc dc(*window);
    // The font must be the one DrawChartFrame selects for the time marks, or the measured width
    // would not match the drawn labels.
    dc->SelectFont(*fonts.Select(2));
    label_width = dc->GetTextExtent(sample).cx;
  } else {
    // Without a window the recording canvas measures instead, so the marks can be built before
    // anything is shown.
    gfx::RecordingCanvas dc;
    dc.SelectFont(*fonts.Select(2));
    label_width = dc.GetTextExtent(sample).cx;
  }
  const CZK470Doc* doc = document_;
  marks_ =
      BuildHRVTimeAxis(span, label_width, times, [doc](int seconds) { return doc->GetDayLabelAt(seconds); });
}

// The HRV time window of every day, where it reaches into the visible range.
void CHRVChartArea::ShadeWindows(gfx::Canvas& dc) {
  const THRVStatistics* statistics = GetStatistics();
  const int64_t start = VisibleStartMs();
  const int64_t end = VisibleEndMs();
  const int64_t width = end - start;
  if (statistics == nullptr || document_ == nullptr || width <= 0) return;
  // Kept right of the axis line and within the plot. With the plot from 50 on, 720 pixels wide,
  // over 24 hours, a window from 01:00 to 05:00 after the start runs from 81 to 201.
  const auto x_of = [&](int64_t ms) {
    const int64_t x = plot_.left + (ms - start) * plot_.Width() / width + 1;
    return static_cast<int>(std::clamp<int64_t>(x, plot_.left + 1, plot_.right));
  };
  for (int k = 0; k < std::min(document_->GetDayCount(), THRVStatistics::kMaxDays); ++k) {
    const int64_t begin_ms = statistics->GetWindowBeginMs(k);
    const int64_t end_ms = statistics->GetWindowEndMs(k);
    // A negative begin or an end not after it means that the day has no window to shade.
    if (begin_ms < 0 || end_ms <= begin_ms) continue;
    const bool begin_inside = begin_ms > start && begin_ms < end;
    const bool end_inside = end_ms > start && end_ms < end;
    // A range wholly inside the window is shaded too.
    const bool covers = begin_ms <= start && end_ms >= end;
    if (!begin_inside && !end_inside && !covers) continue;
    // A window edge outside the visible range is replaced by the plot's own edge.
    const int x0 = begin_inside ? x_of(begin_ms) : plot_.left + 1;
    const int x1 = end_inside ? x_of(end_ms) : plot_.right;
    // A window narrower than one pixel can end up with equal columns and is not drawn.
    if (x1 > x0) dc.FillSolidRect({x0, plot_.top, x1, plot_.bottom}, kWindowShade);
  }
}

// Expects the caller to have selected the one-pixel black pen, the label font and transparent text
// background, and leaves the one-pixel pen selected.
void CHRVChartArea::DrawTimeMarks(gfx::Canvas& dc) {
  const int half_box = two_day_labels_ ? 40 : 20;
  for (const TTimeAxisMark& mark : marks_) {
    const int x = plot_.left + mark.position;
    if (mark.labelled == 0) {
      Line(dc, x, plot_.bottom, x, plot_.bottom + kTickLength);
      continue;
    }
    dc.SelectPen({gfx::PenStyle::kSolid, 2, kBlack});
    Line(dc, x, plot_.bottom + 1, x, plot_.bottom + kTickLength);
    // Back to the thin pen before the next mark, which may be a short tick drawn without selecting
    // one.
    dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
    if (mark.label.empty()) continue;
    gfx::Rect box{x - half_box, plot_.bottom + kTickLength, x + half_box, rect_.bottom};
    // A label at the plot's right end would run past the area: it ends at the area's edge then.
    const int width = dc.GetTextExtent(mark.label).cx;
    // With x = 780, a text width of 41 and the area ending at 790, the text would reach 801, 12
    // past the last column 789, so the box moves left by 12.
    const int shift = std::max(0, x + (width + 1) / 2 - (rect_.right - 1));
    box.left -= shift;
    box.right -= shift;
    dc.DrawText(mark.label, box, gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtTop | gfx::kDtNoClip);
  }
}

void CHRVChartArea::DrawFrame(gfx::Canvas& dc) { DrawChartFrame(dc, true); }

// Paints from back to front: white ground, shaded windows, axes, title, time marks. Shading after
// the axes would cover them. Without a time axis both the shading and the marks are left out. The
// caller's pen, font and text mode are restored at the end, which also undoes the pens
// DrawTimeMarks selects.
void CHRVChartArea::DrawChartFrame(gfx::Canvas& dc, bool time_axis) {
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
  const gfx::Brush old_brush = dc.SelectBrush({gfx::BrushStyle::kSolid, 0xFFFFFF});
  dc.Rectangle(rect_.left - 1, rect_.top, rect_.right, rect_.bottom);
  dc.SelectBrush(old_brush);

  if (time_axis) ShadeWindows(dc);

  Line(dc, plot_.left, plot_.top, plot_.left, plot_.bottom);
  Line(dc, plot_.left, plot_.bottom, plot_.right, plot_.bottom);

  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(3));
  const gfx::BkMode old_mode = dc.SetBkMode(gfx::BkMode::kTransparent);
  gfx::Rect title{plot_.left + 10, plot_.top - 20, plot_.right, plot_.top};
  dc.DrawText(title_, title, gfx::kDtLeft | gfx::kDtSingleLine | gfx::kDtVCenter);

  if (time_axis) {
    dc.SelectFont(*fonts.Select(2));
    DrawTimeMarks(dc);
  }
  dc.SetBkMode(old_mode);
  dc.SelectFont(old_font);
  dc.SelectPen(old_pen);
}

void CHRVChartArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  DrawFrame(dc);
  DrawData(dc);
  // The cursor comes after the data, since it inverts whatever lies beneath it. The remembered
  // column is dropped first because the repaint has already removed that line, and erasing it
  // later would draw a stray one.
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  drawn_x_.reset();
  if (ComputeCursorX()) DrawCursor(dc);
  dc.SetROP2(old);
  // The repaint has also covered the caliper of a running drag.
  if (dragging_ && caliper_) caliper_->Track(dc, CCaliper::kRedraw);
}

// Captures the mouse so that the drag goes on outside the window, and keeps a canvas open for the
// cursor moves. Without a usable window drag_dc_ stays empty, from which OnMessage sees that no
// drag began.
void CHRVChartArea::StartDrag() {
  capture_window_ = HostWindowOf(*this);
  if (capture_window_ == nullptr || !capture_window_->IsWindow()) return;
  capture_window_->SetCapture();
  drag_dc_.emplace(*capture_window_);
}

void CHRVChartArea::EndDrag() {
  drag_dc_.reset();
  // Released only while this drag's window still holds the capture; another window may have taken
  // it since.
  if (dragging_ && capture_window_ != nullptr && win::Windows().GetCapture() == capture_window_)
    win::Windows().ReleaseCapture();
  dragging_ = false;
}

int CHRVChartArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (document_ == nullptr) return 0;
  // Mouse messages carry the address of a point here, which may be null; other messages must not
  // use it.
  const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
  const auto flags = static_cast<unsigned>(wparam);
  switch (msg) {
    case areamsg::kLeftButtonDown: {
      if (point == nullptr || !rect_.Contains(*point)) return 0;
      // Comes before SetCursorAt, which needs the drag canvas to move the line at once.
      StartDrag();
      if (caliper_) caliper_->OnMessage(win::kWmLButtonDown, flags, point);
      SetCursorAt(*point);
      // Set before the hint goes out: OnNotify skips the mouse hints while dragging, and this
      // chart has already moved its cursor.
      dragging_ = drag_dc_.has_value();
      TMouseHint mouse(flags, point->x, point->y);
      document_->UpdateAllViews(nullptr, hint::kPlotMousePressed, &mouse);
      return 1;
    }
    case areamsg::kMouseMove: {
      // Outside the plot the drag stays alive, but the position keeps its last value.
      if (!dragging_ || point == nullptr || point->x <= plot_.left || point->x >= plot_.right) return 0;
      if (caliper_) caliper_->OnMessage(win::kWmMouseMove, flags, point);
      SetCursorAt(*point);
      TMouseHint mouse(flags, point->x, point->y);
      document_->UpdateAllViews(nullptr, hint::kPlotMouseDragged, &mouse);
      return 1;
    }
    case areamsg::kLeftButtonUp: {
      if (!dragging_) return 0;
      // The release may come without a point; the drag must end all the same, with 0, 0 passed on.
      const gfx::Point at = point != nullptr ? *point : gfx::Point{};
      // Ends the drag before the hints, so this chart handles the release hint like the other
      // charts.
      EndDrag();
      document_->UpdateAllViews(nullptr, hint::kPositionMoved);
      if (caliper_) caliper_->OnMessage(win::kWmLButtonUp, flags, &at);
      TMouseHint mouse(flags, at.x, at.y);
      document_->UpdateAllViews(nullptr, hint::kPlotMouseReleased, &mouse);
      return 1;
    }
    case areamsg::kPositionPaged:
    case areamsg::kPositionFromCursor:
      MoveCursorOnWindow();
      document_->UpdateAllViews(nullptr, hint::kPositionMoved);
      return 1;
    default:
      return Jump(msg, wparam) ? 1 : 0;
  }
}

namespace {

// A jump to the ST position or to the next longer or shorter NN interval.
bool IsSearchJump(uint32_t msg) {
  const int id = static_cast<int>(msg);
  return msg == kHRVGoToSTPosition || id == CHRVTrendWnd::kCmdNextLongerNN ||
         id == CHRVTrendWnd::kCmdNextShorterNN;
}

// The interval from beat b to the next, in samples; 0 without a next beat.
int32_t IntervalAfter(const TQRSList& beats, int b) {
  // Beats at 1000 and 1200 give 200; the last beat and an index of -1 give 0.
  return b >= 0 && b + 1 < beats.GetSize() ? beats.GetAt(b + 1).GetPosition() - beats.GetAt(b).GetPosition()
                                           : 0;
}

// Goes on with the window's search for the next longer or shorter NN interval; true when one was
// found and the position went there.
bool GoToNextNN(CZK470Doc& doc, CHRVTrendWnd& window, bool longer, double rate) {
  // The caller must have checked that the window has a trend.
  THeartRateTrend& trend = *window.GetTrend();
  const int b = longer ? trend.FindNextLongerNN(window.GetSearchInterval(), window.GetSearchBeat())
                       : trend.FindNextShorterNN(window.GetSearchInterval(), window.GetSearchBeat());
  // Nothing found leaves both the search state and the position unchanged.
  if (b < 0) return false;
  const TQRSList& beats = doc.GetQRSList();
  // Stores the found interval and beat, from which the next call searches on.
  window.SetSearch(IntervalAfter(beats, b), b);
  doc.SetCurrentPosition(ToMillis(SamplePos(beats.GetAt(b).GetPosition()), rate), 0);
  return true;
}

}  // namespace

// Carries out a jump command once for all charts that receive it: the first one moves the
// document's position and marks the window as handled, and the others only redraw their cursor.
// Returns false for a message that is no jump, and true for a jump even if nothing was found.
bool CHRVChartArea::Jump(uint32_t msg, win::WParam wparam) {
  const int id = static_cast<int>(msg);
  const ExtremeJump* extreme = FindExtremeJump(id);
  if (extreme == nullptr && !IsSearchJump(msg)) return false;
  CHRVTrendWnd* window = CHRVTrendWnd::Current();
  if (window != nullptr && window->IsHandled()) {
    // Another chart carried the jump out: this one only follows.
    if (jumps_move_cursor_) MoveCursorOnWindow();
    return true;
  }
  CZK470Doc& doc = *document_;
  const TQRSList& beats = doc.GetQRSList();
  bool moved = false;
  int search_beat = -1;
  if (extreme != nullptr) {
    // An NN extreme starts the next-longer/next-shorter search afresh; an interval extreme is
    // where that search goes on from.
    if (extreme->nn_interval && window != nullptr && window->GetTrend() != nullptr)
      window->GetTrend()->ResetVisited();
    moved = (doc.*extreme->go)();
    // Heart rate extremes leave -1 here, so a running interval search is not disturbed by them.
    if (!extreme->heart_rate) search_beat = (doc.*extreme->beat)();
  } else if (msg == kHRVGoToSTPosition) {
    moved = doc.GoToSTPosition(static_cast<int>(wparam));
  } else if (window != nullptr && window->GetTrend() != nullptr) {
    moved = GoToNextNN(doc, *window, id == CHRVTrendWnd::kCmdNextLongerNN, SampleRate());
  }
  if (moved && search_beat >= 0 && window != nullptr)
    window->SetSearch(IntervalAfter(beats, search_beat), search_beat);
  // Set even when nothing moved, otherwise each further chart would repeat the failed search.
  if (window != nullptr) window->SetHandled(true);
  if (!moved) return true;

  if (jumps_move_cursor_) FollowJump(doc, window);
  doc.UpdateAllViews(nullptr, hint::kNavigationRebuild);
  if (extreme != nullptr && extreme->marks_beat) doc.UpdateAllViews(nullptr, hint::kExtremeShown);
  return true;
}

// The window's visible range moves along when the position left it.
void CHRVChartArea::FollowJump(CZK470Doc& doc, CHRVTrendWnd* window) {
  const int64_t position = doc.GetCurrentPosition().value();
  if (window != nullptr && (position < window->GetVisibleStart() || position > window->GetVisibleEnd())) {
    // The range has to move before the cursor, whose column is computed from the visible range.
    window->ComputeVisibleRange();
    doc.UpdateAllViews(nullptr, hint::kHrvRangeMoved);
  }
  MoveCursorOnWindow();
}

void CHRVChartArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      // Only the hint without an object asks for a rebuild here.
      if (object == nullptr) Rebuild();
      break;
    case hint::kPatientData:
      BuildTimeAxis();
      InvalidateArea(*this, {rect_.left - 1, rect_.top, rect_.right, rect_.bottom});
      break;
    case hint::kPlotMousePressed:
    case hint::kPlotMouseDragged:
    case hint::kPlotMouseReleased: {
      // The chart being dragged has already moved its own cursor in SetCursorAt.
      if (dragging_) break;
      const auto* mouse = dynamic_cast<const TMouseHint*>(object);
      const bool same =
          mouse != nullptr && mouse->key_flags == last_flags_ && mouse->x == last_x_ && mouse->y == last_y_;
      // Repeated drag hints with the same keys and point are dropped; a press or a release is
      // followed even at an unchanged point.
      if (hint_number == hint::kPlotMouseDragged && same) break;
      MoveCursorOnWindow();
      if (mouse != nullptr) {
        last_flags_ = mouse->key_flags;
        last_x_ = mouse->x;
        last_y_ = mouse->y;
      }
      break;
    }
    case hint::kEditsChanged:
      MoveCursorOnWindow();
      break;
    case hint::kHrvRangeMoved:
      // The column depends on the visible range and must be renewed before the repaint.
      ComputeCursorX();
      BuildTimeAxis();
      Rebuild();
      break;
    case hint::kHrvDayChanged:
      Rebuild();
      break;
    case hint::kHrvZoomOrScaleChanged:
      ComputeCursorX();
      Rebuild();
      break;
    default:
      break;
  }
}

std::unique_ptr<CViewArea> CHRVChartAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRVChartArea>(this, doc, 0);
}
