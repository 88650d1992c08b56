/*
 * Draws the ST trend as a graph with a cursor, beside a legend whose check boxes switch the
 * curves, in a window that also owns the floating episode table. Recompute reduces the stored
 * series to five-minute points, takes the scale from the curves shown and lets BuildPoints fill
 * two arrays: vertices for Draw and column values for the caliper. A legend box runs a command of
 * CSTTrendWnd, which flips the setting and broadcasts kSTCurvesSwitched, and the trend recomputes.
 * A mere move of the position redraws just the cursor by XOR, so cursor_column_ must match the
 * line on the screen.
 */
#include "layouts/st_trend_area.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/layouts_context.h"
#include "layouts/legend_items.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/fit_text.h"
#include "win/messages.h"
#include "win/system_metrics.h"
#include "win/window.h"

namespace {

constexpr gfx::Color kStTrendBlack = 0x000000;
constexpr gfx::Color kStGridGrey = gfx::Rgb(192, 192, 192);
constexpr uint32_t kAutoCheckBoxStyle = win::kWsChild | win::kWsVisible | win::kBsAutoCheckBox;
// A check box's text starts right of its 13-pixel mark and a 4-pixel gap.
constexpr int kBoxTextLeft = 17;

// Per curve: its switch, its colour setting, its ST channel index and pen width on the graph.
struct CurveInfo {
  SettingKey switch_key;
  SettingKey colour_key;
  int st_index;
  int width;
};

// Indexed by STCurve, so the rows must keep the order of that enum. Level and slope of one channel
// share st_index, hence also the analysed flag; levels get the thicker pen.
constexpr std::array<CurveInfo, kSTCurves> kCurves = {{
    {SettingKey::kSTTrendLevel1, SettingKey::kColorSTTrendCh1, 0, 2},
    {SettingKey::kSTTrendLevel2, SettingKey::kColorSTTrendCh2, 1, 2},
    {SettingKey::kSTTrendSlope1, SettingKey::kColorSTTrendCh1Slope, 0, 1},
    {SettingKey::kSTTrendSlope2, SettingKey::kColorSTTrendCh2Slope, 1, 1},
}};

// The legend's boxes 1327..1330 in order: level 1, slope 1, level 2, slope 2.
constexpr std::array<int, 4> kBoxCurve = {kSTLevel0, kSTSlope0, kSTLevel1, kSTSlope1};

// The count is tested first, so an index past the configured ST channels gives false without a
// read of the recording's array.
bool IsAnalysed(const CZK470Doc& doc, int st_index) {
  if (st_index >= document::Context().g_STChannels.count) return false;
  return doc.GetRecordingData().st_channel_analysed[static_cast<size_t>(st_index)] != 0;
}

}  // namespace

// The curve indexes kCurves unchecked: callers must pass 0 to kSTCurves - 1.
bool IsSTCurveShown(const CZK470Doc& doc, int curve) {
  const CurveInfo& info = kCurves[static_cast<size_t>(curve)];
  return doc.GetSettings().Int(info.switch_key) == 1 && IsAnalysed(doc, info.st_index);
}

// The setting holds an index into the strip painter's palette, not a colour; an index outside the
// palette gives black.
gfx::Color STCurveColour(const CZK470Doc& doc, int curve) {
  const int index = doc.GetSettings().Int(kCurves[static_cast<size_t>(curve)].colour_key);
  if (index < 0 || index >= static_cast<int>(CECGStripPainter::kDisplayColours.size())) return kStTrendBlack;
  return CECGStripPainter::kDisplayColours[static_cast<size_t>(index)];
}

// CSTTrendArea

CSTTrendArea::CSTTrendArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {}

// Ends a drag still under way before the members it works with are destroyed.
CSTTrendArea::~CSTTrendArea() { drag_.Cancel(); }

win::Window* CSTTrendArea::GetCaliperWindow() const { return HostWindowOf(*this); }

// Row is an STCurve and column counts pixels from the left edge of the plot. Outside the arrays
// the answer is 0.0, so the caliper may ask for a column off the graph.
double CSTTrendArea::GetColumnValue(int row, int column) const {
  if (row < 0 || row >= kSTCurves || column < 0 || column >= kMaxColumns) return 0.0;
  return column_values_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Zero lies on the middle line and positive values go up. With a height of 120 and a range of 6 a
// unit is 20 pixels, so 1.5 lands 30 pixels above the middle. A range of 0, which a spread under
// one unit gives, puts each value on the middle line instead of dividing by zero.
int CSTTrendArea::ValueY(double value) const {
  const double scale = range_ > 0 ? static_cast<double>(rect_.bottom - rect_.top) / range_ : 0.0;
  return Mid() - static_cast<int>(std::trunc(scale * value));
}

double CSTTrendArea::ReducedValue(int curve, int point) const {
  // Points past those built for this recording are 0, never what an earlier build left.
  if (point < 0 || point >= reduced_points_ || point >= analysis::TSTTrendBuilder::kMaxPoints) return 0.0;
  // Two curves share one channel index, so the kind of curve picks the array and st_index picks
  // the row in it.
  const auto s = static_cast<size_t>(kCurves[static_cast<size_t>(curve)].st_index);
  const bool level = curve == kSTLevel0 || curve == kSTLevel1;
  return (level ? reduced_levels_ : reduced_slopes_)[s][static_cast<size_t>(point)];
}

// The default scale of -3 to 3 stays in force when no curve is shown. Setting reduced_points_ to 0
// also makes ReducedValue answer 0 until the next build.
void CSTTrendArea::ResetScale() {
  range_ = 6;
  lowest_ = -3.0;
  highest_ = 3.0;
  reduced_points_ = 0;
}

// Lays the curves flat on the middle line over the full kMaxColumns, not just the current width,
// so nothing of a wider or longer earlier trend stays behind the columns filled next.
void CSTTrendArea::ResetPoints() {
  const int mid = Mid();
  for (int c = 0; c < kSTCurves; ++c) {
    for (int i = 0; i < kMaxColumns; ++i) {
      column_values_[static_cast<size_t>(c)][static_cast<size_t>(i)] = 0.0;
      vertices_[static_cast<size_t>(c)][static_cast<size_t>(i)] = {rect_.left + i + 1, mid};
    }
  }
}

// Rebuilds points, scale and vertices from the document. It reads rect_ and the curve switches, so
// it has to run again after a change of either; the cursor column is left to UpdateCursor.
void CSTTrendArea::Recompute() {
  // The arrays hold kMaxColumns columns; a wider area uses only those.
  width_ = std::clamp(rect_.right - rect_.left, 0, kMaxColumns);
  ResetScale();
  if (document_ == nullptr || document_->GetQRSList().GetSize() == 0) {
    ResetPoints();
    ResetScale();
    vertex_count_ = 0;
  } else {
    analysis::TSTTrendBuilder builder(*document_);
    // One builder serves both passes, and its lowest and highest values belong to the latest one.
    // The slope extremes are therefore copied out before the level pass replaces them.
    builder.Build(kSecondsPerPoint, reduced_slopes_, 0);
    const std::array<double, 2> slope_low = {builder.GetLowest(0), builder.GetLowest(1)};
    const std::array<double, 2> slope_high = {builder.GetHighest(0), builder.GetHighest(1)};
    reduced_points_ = builder.Build(kSecondsPerPoint, reduced_levels_, 1);
    bool any = false;
    double lowest = 0.0;
    double highest = 0.0;
    for (int c = 0; c < kSTCurves; ++c) {
      // Hidden curves do not count for the scale, so switching one off can enlarge the others.
      if (!IsSTCurveShown(*document_, c)) continue;
      const auto s = static_cast<size_t>(kCurves[static_cast<size_t>(c)].st_index);
      const bool level = c == kSTLevel0 || c == kSTLevel1;
      const double low = level ? builder.GetLowest(static_cast<int>(s)) : slope_low[s];
      const double high = level ? builder.GetHighest(static_cast<int>(s)) : slope_high[s];
      // The first shown curve replaces the starting 0.0 instead of being compared with it;
      // otherwise values from 1 to 4 would give a lower bound of 0.
      lowest = any ? std::min(lowest, low) : low;
      highest = any ? std::max(highest, high) : high;
      any = true;
    }
    if (any) {
      lowest_ = lowest;
      highest_ = highest;
    }
    // The fraction is dropped: -1.2 to 2.9 spans 4.1 and gives a range of 4. This has to precede
    // BuildPoints, whose ValueY calls divide by range_.
    range_ = static_cast<int>(std::trunc(highest_ - lowest_));
    BuildPoints();
  }
  // The scale follows also when there is nothing to show, so it never keeps an earlier range.
  std::array<int, 2> bounds = {static_cast<int>(std::trunc(lowest_)), static_cast<int>(std::trunc(highest_))};
  // The message carries a pointer to a local array of two ints, lowest then highest, each cut
  // toward zero (-1.2 and 2.9 become -1 and 2). A receiver must read them during the broadcast and
  // not keep the pointer.
  if (config_ != nullptr && config_->GetRoot() != nullptr)
    config_->GetRoot()->BroadcastAll(areamsg::kSTRange, 0, reinterpret_cast<win::LParam>(bounds.data()));
}

// Spreads the points of the displayed span over the pixel columns. With at least as many points as
// columns, each column takes one or more points; with fewer, the points are spaced out and the
// columns between them filled.
void CSTTrendArea::BuildPoints() {
  ResetPoints();
  vertex_count_ = 0;
  if (document_ == nullptr) return;
  const int64_t start = document_->GetSpanStartMs().value();
  const int64_t end = document_->GetSpanEndMs().value();
  // q counts the whole five-minute points in the span and h is the index of its first point in the
  // recording. A 24-hour span gives 288 points; one that starts an hour into the recording begins
  // at point 12.
  const int64_t q = (end - start) / (int64_t{kSecondsPerPoint} * 1000);
  const int64_t h = start / (int64_t{kSecondsPerPoint} * 1000);
  const int w = width_;
  // A span shorter than one point, or an area without width, keeps the flat line from ResetPoints
  // and a vertex count of 0, so Draw leaves the curves out.
  if (q <= 0 || w <= 0) return;
  const auto curve_at = [&](int c) -> auto& { return column_values_[static_cast<size_t>(c)]; };

  if (q >= w) {
    vertex_count_ = w;
    // Integer form of the running fraction: each column takes c / w points, the rest carries on.
    int64_t c = q;
    int64_t next = h;
    for (int x = 0; x < w; ++x) {
      // With 288 points on 200 columns the first three takes are 1, 1 and 2, as c runs 288, 376,
      // 464. After x columns x * q / w points are used, rounded down, so the last column ends
      // exactly at point q.
      const int64_t take = c / w;
      c = c % w + q;
      for (int curve = 0; curve < kSTCurves; ++curve) {
        double chosen = 0.0;
        for (int64_t k = next; k < next + take; ++k) {
          const double v = ReducedValue(curve, static_cast<int>(std::min<int64_t>(k, INT32_MAX)));
          // A column shows its value of greatest magnitude with the sign kept, so a short
          // depression is not averaged away: of 1.5 and -2.0 it takes -2.0. On a tie the earlier
          // point stays.
          if (std::abs(v) > std::abs(chosen)) chosen = v;
        }
        curve_at(curve)[static_cast<size_t>(x)] = chosen;
        vertices_[static_cast<size_t>(curve)][static_cast<size_t>(x)] = {rect_.left + x + 1, ValueY(chosen)};
      }
      next += take;
    }
    return;
  }

  // Here a vertex stands for a point, not for a column, so the polyline has q corners and joins
  // them with slanted lines.
  vertex_count_ = static_cast<int>(q);
  // A single point has no step: its vertex sits at the left edge.
  const double step = q > 1 ? static_cast<double>(w) / static_cast<double>(q - 1) : 0.0;
  int first_unfilled = 0;
  for (int j = 0; j < q; ++j) {
    // The last point would fall on column w, one too far, and the clamp brings it back. Five
    // points on 100 columns give a step of 25 and the columns 0, 25, 50, 75 and 99.
    const int xj = std::clamp(static_cast<int>(std::trunc(j * step)), 0, w - 1);
    for (int curve = 0; curve < kSTCurves; ++curve) {
      const double v = ReducedValue(curve, static_cast<int>(h + j));
      // Columns between two points take the value of the right one, so the caliper reads steps
      // where the graph shows a slanted line. In the example above, columns 1 to 25 hold the
      // second point.
      for (int x = first_unfilled; x <= xj; ++x) curve_at(curve)[static_cast<size_t>(x)] = v;
      vertices_[static_cast<size_t>(curve)][static_cast<size_t>(j)] = {rect_.left + xj + 1, ValueY(v)};
    }
    // Moved on after the inner loop over the curves, because the four of them fill the same
    // stretch of columns.
    first_unfilled = std::max(first_unfilled, xj + 1);
  }
}

// Maps the document's position to a column, the inverse of SetPositionFromX. It changes
// cursor_column_ without drawing, so a line already on the screen must be erased before the call
// or painted over after it.
int CSTTrendArea::UpdateCursor() {
  cursor_column_ = 0;
  if (document_ == nullptr) return 0;
  const int64_t start = document_->GetSpanStartMs().value();
  const int64_t span_seconds = (int64_t{document_->GetSpanEndMs().value()} - start) / 1000;
  // A span under a second, or an area without two columns, leaves the cursor at column 0.
  if (span_seconds <= 0 || width_ < 2) return 0;
  const int64_t seconds = (int64_t{document_->GetCurrentPosition().value()} - start) / 1000;
  // With 721 columns over 24 hours, noon of a span that starts at midnight is 43200 * 720 / 86400
  // = 360. The product is taken in 64 bits, and a position outside the span stops at the nearer
  // edge.
  cursor_column_ =
      static_cast<int>(std::clamp<int64_t>(seconds * (width_ - 1) / span_seconds, 0, width_ - 1));
  return cursor_column_;
}

// Draws at the stored column with the raster mode the caller has set. The extra pixel steps past
// the frame's left border, as it does for the vertices.
void CSTTrendArea::DrawCursor(gfx::Canvas& dc) {
  const int x = rect_.left + cursor_column_ + 1;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kStTrendBlack});
  dc.MoveTo(x, 1);
  dc.LineTo(x, rect_.bottom - 1);
  dc.SelectPen(old_pen);
}

// Under the NOT XOR mode the same line drawn twice restores the pixels. The first call thus erases
// the line at the old column, and UpdateCursor must stand between the two calls; without a line on
// the screen the first call would leave one.
void CSTTrendArea::MoveCursor(gfx::Canvas& dc) {
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNotXorPen);
  DrawCursor(dc);
  UpdateCursor();
  DrawCursor(dc);
  dc.SetROP2(old);
}

void CSTTrendArea::SetPositionFromX(int x) {
  if (document_ == nullptr || x <= rect_.left || x >= rect_.right || width_ < 2) return;
  const int64_t start = document_->GetSpanStartMs().value();
  // Whole milliseconds per column: 24 hours over 721 columns give 120000, so 360 columns right of
  // the edge mean 12 hours after the start of the span.
  const int64_t step = (int64_t{document_->GetSpanEndMs().value()} - start) / (width_ - 1);
  // During a drag the old line is erased on the drag's canvas while cursor_column_ still names its
  // place; the block after UpdateCursor draws the new one. Without a drag canvas both are skipped
  // and just the position changes.
  if (gfx::Canvas* drag_dc = drag_.Canvas()) {
    const gfx::Rop2 old = drag_dc->SetROP2(gfx::Rop2::kNotXorPen);
    DrawCursor(*drag_dc);
    drag_dc->SetROP2(old);
  }
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(start + step * (x - rect_.left))}, 0);
  UpdateCursor();
  if (gfx::Canvas* drag_dc = drag_.Canvas()) {
    const gfx::Rop2 old = drag_dc->SetROP2(gfx::Rop2::kNotXorPen);
    DrawCursor(*drag_dc);
    drag_dc->SetROP2(old);
  }
}

// The full path after a change of data or switches. The whole area is repainted, so the cursor
// needs no erasing here.
void CSTTrendArea::Refresh() {
  Recompute();
  UpdateCursor();
  InvalidateArea(*this, rect_);
}

void CSTTrendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (document_ == nullptr) return;
  const int left = rect_.left;
  const int right = rect_.right;
  const int height = rect_.bottom - rect_.top;
  const int mid = Mid();
  dc.Rectangle(left, rect_.top, right + 1, rect_.bottom);

  const double unit = range_ > 0 ? static_cast<double>(height) / range_ : 0.0;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kDot, 1, kStGridGrey});
  const auto hline = [&](int y) {
    dc.MoveTo(left + 1, y);
    dc.LineTo(right, y);
  };
  // Grid lines stand at whole units, the zero line included and the upper bound left out: a
  // highest value of 3.0 gives lines at 0, 1 and 2. The loop below does the same downward from 1.
  for (int i = 0; i < highest_; ++i) hline(mid - static_cast<int>(i * unit));
  if (-lowest_ > 1)
    for (int i = 1; i < -lowest_; ++i) hline(mid + static_cast<int>(i * unit));

  const TRecordingData& record = document_->GetRecordingData();
  for (int s = 0; s < std::clamp(document::Context().g_STChannels.count, 0, 2); ++s) {
    const int limit = record.st_depression_limit[static_cast<size_t>(s)];
    // A limit of -1 or less means that no limit lines are drawn for the channel.
    if (record.st_channel_analysed[static_cast<size_t>(s)] == 0 || limit <= -1) continue;
    dc.SelectPen({gfx::PenStyle::kDot, 1, kStTrendBlack});
    // The limit counts tenths of the graph's unit and is drawn on both sides of zero. A limit of
    // 10 at a height of 120 and a range of 6 lies 10 * 0.1 * 120 / 6 = 20 pixels from the middle.
    const int offset = range_ > 0 ? static_cast<int>(std::trunc(limit * 0.1 * height / range_)) : 0;
    hline(mid);
    hline(mid - offset);
    hline(mid + offset);
  }

  // Levels come first in STCurve, so the thinner slope lines are painted over them and stay
  // visible where they cross.
  for (int c = 0; c < kSTCurves; ++c) {
    if (!IsSTCurveShown(*document_, c) || vertex_count_ <= 0) continue;
    dc.SelectPen(
        {gfx::PenStyle::kSolid, kCurves[static_cast<size_t>(c)].width, STCurveColour(*document_, c)});
    dc.Polyline(std::span<const gfx::Point>(vertices_[static_cast<size_t>(c)].data(),
                                            static_cast<size_t>(vertex_count_)));
  }
  dc.SelectPen(old_pen);

  // The cursor comes last and in the same XOR mode MoveCursor uses, on top of the finished
  // picture; a plain line here could not be erased by drawing it again.
  UpdateCursor();
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNotXorPen);
  DrawCursor(dc);
  dc.SetROP2(old);
}

int CSTTrendArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (document_ == nullptr) return 0;
  const auto move_to = [this](gfx::Point point) {
    SetPositionFromX(point.x);
    return point;
  };
  // The drag handler sees each message first and moves the position through move_to; what it takes
  // does not reach the switch below.
  if (drag_.OnMessage(*this, rect_, caliper_.get(), msg, wparam, lparam, move_to) != 0) return 1;
  switch (msg) {
    case areamsg::kStripRecomputed:
      // The episode dialog follows the main strip.
      if (CSTTrendWnd* window = CSTTrendWnd::Current();
          window != nullptr && window->GetEpisodeDialog() != nullptr) {
        const int64_t strip_start = document_->GetStripStartMs().value();
        // The dialog is asked for the episode at one third of the strip, not at its start: a strip
        // from 10000 to 16000 ms gives 12000.
        const int64_t at = strip_start + (int64_t{document_->GetStripEndMs().value()} - strip_start) / 3;
        window->GetEpisodeDialog()->SendMessage(TSTEpisodeDlg::kMsgShowEpisodeAt, 0,
                                                static_cast<win::LParam>(at));
      }
      return 0;
    case kSTCurvesSwitched:
      Refresh();
      return 1;
    case kSTTrendRadio0:
    case kSTTrendRadio1:
      Refresh();
      return 1;
    case CCaliper::kSwitchOnHidden:
      if (caliper_)
        caliper_->OnMessage(CCaliper::kSwitchOnHidden, static_cast<unsigned>(wparam),
                            reinterpret_cast<const gfx::Point*>(lparam));
      return 1;
    default:
      return 0;
  }
}

// The old caliper is destroyed before the new one is made, so there are not two of them on this
// area at once.
void CSTTrendArea::MakeCaliper() {
  caliper_.reset();
  caliper_ = std::make_unique<CSTTrendCaliper>(this);
  caliper_->OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
}

void CSTTrendArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    case hint::kPositionMoved:
    case hint::kNavigationRebuild:
    case hint::kEcgPagePositionMoved:
      // A move of the position leaves the curves as they are, so just the cursor is redrawn,
      // directly on the window. Without a window the column is still kept up to date for the next
      // paint.
      if (win::Window* host = HostWindowOf(*this)) {
        win::ClientDc dc(*host);
        MoveCursor(dc.Canvas());
      } else {
        UpdateCursor();
      }
      break;
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      // Another document or span makes points, caliper and episode table stale together. The
      // points come first, since the new caliper reads its values from this area.
      Refresh();
      MakeCaliper();
      if (CSTTrendWnd* window = CSTTrendWnd::Current()) window->RecreateEpisodeDialog();
      break;
    case hint::kCountsChanged:
      Refresh();
      break;
    case hint::kPlotMouseDragged: {
      const auto* mouse = dynamic_cast<const TMouseHint*>(object);
      // While this area is dragging, SetPositionFromX draws the cursor itself; a second XOR from
      // here would wipe the line out.
      if (drag_.IsDragging() || mouse == nullptr) break;
      // A hint with the same keys and place as the last one is dropped, which saves a needless
      // erase and redraw of the cursor.
      if (mouse->key_flags == last_flags_ && mouse->x == last_x_ && mouse->y == last_y_) break;
      if (win::Window* host = HostWindowOf(*this)) {
        win::ClientDc dc(*host);
        MoveCursor(dc.Canvas());
      }
      last_flags_ = mouse->key_flags;
      last_x_ = mouse->x;
      last_y_ = mouse->y;
      break;
    }
    default:
      break;
  }
}

// The points are only laid flat here; the real trend is built in OnLayout, once the area has its
// size.
void CSTTrendArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  MakeCaliper();
  ResetPoints();
}

// The vertices hold absolute pixel positions, so a new place or size needs a full rebuild. The
// code works from rect_, not from the parameters.
void CSTTrendArea::OnLayout(int left, int top, int right, int bottom) {
  Recompute();
  UpdateCursor();
}

std::unique_ptr<CViewArea> CSTTrendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CSTTrendArea>(this, doc);
}

// CSTLegendArea

CSTLegendArea::CSTLegendArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {
  font_.height = 12;
  font_.weight = 400;
  font_.face = "Arial";
}

CSTLegendArea::~CSTLegendArea() = default;

win::DrawnCheckBox* CSTLegendArea::Box(int id) const {
  if (id < kSTLegendFirstBox || id > kSTLegendLastBox) return nullptr;
  return boxes_[static_cast<size_t>(id - kSTLegendFirstBox)].get();
}

// Makes the four boxes as children of the host window, which is where their commands are handled.
// Without a window or a document the slots stay empty, and OnLayout and Draw skip empty slots.
void CSTLegendArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (host == nullptr || !host->IsWindow() || document_ == nullptr) return;
  const auto& channels = document::Context().g_STChannels;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const int curve = kBoxCurve[i];
    const bool level = curve == kSTLevel0 || curve == kSTLevel1;
    const int st_index = kCurves[static_cast<size_t>(curve)].st_index;
    // The label shows the recording channel counted from 1: if ST index 0 is taken from channel 2,
    // the text is "Level 3". An index without a configured channel falls back to its own number.
    const int channel =
        st_index < channels.count ? channels.channels[static_cast<size_t>(st_index)] : st_index;
    const std::string text =
        platform::LoadString(level ? kSTLevelString : kSTSlopeString) + " " + std::to_string(channel + 1);
    auto box = std::make_unique<win::DrawnCheckBox>();
    // The size is provisional, as OnLayout places the box. A box that cannot be created leaves its
    // slot null and the others go on.
    if (!box->CreateControl(host, {0, 0, 10, 16}, kSTLegendFirstBox + static_cast<int>(i), text,
                            kAutoCheckBoxStyle))
      continue;
    box->SetFont(font_, true);
    box->SetCheck(document_->GetSettings().Int(kCurves[static_cast<size_t>(curve)].switch_key) == 1
                      ? win::kBstChecked
                      : win::kBstUnchecked);
    box->EnableWindow(IsAnalysed(*document_, st_index));
    boxes_[i] = std::move(box);
  }
}

void CSTLegendArea::OnLayout(int left, int top, int right, int bottom) {
  // The height is cut into eighths and the boxes are centred on the odd ones. At a height of 160
  // the centres lie 20, 60, 100 and 140 pixels down, and each box starts 8 pixels above its
  // centre.
  const int d = (bottom - top) / 8;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (!boxes_[i] || !boxes_[i]->IsWindow()) continue;
    const int k = 2 * static_cast<int>(i) + 1;
    const int y = top + k * d - 8;
    boxes_[i]->MoveWindow({left + 2, y, left + 2 + (right - left - 3), y + 16});
  }
}

void CSTLegendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (document_ == nullptr) return;
  dc.Rectangle(rect_);
  const gfx::Rect inner{rect_.left + 1, rect_.top + 1, rect_.right - 1, rect_.bottom - 1};
  dc.FillSolidRect(inner, win::GetSysColor(win::SysColor::kBtnFace));
  const int d = (inner.bottom - inner.top) / 8;
  struct Sample {
    int curve;
    int y;
    int width;
  };
  // The samples use the same eighths as the boxes. A box reaches 8 pixels below its centre, so
  // offsets of 10 and 15 put the line just under it.
  const std::array<Sample, 4> samples = {{{kSTLevel0, inner.top + d + 10, 3},
                                          {kSTSlope0, inner.top + 3 * d + 10, 1},
                                          {kSTLevel1, inner.top + 5 * d + 15, 3},
                                          {kSTSlope1, inner.top + 7 * d + 15, 1}}};
  const gfx::Pen old_pen = dc.GetPen();
  for (const Sample& sample : samples) {
    dc.SelectPen({gfx::PenStyle::kSolid, sample.width, STCurveColour(*document_, sample.curve)});
    dc.MoveTo(inner.left + 20, sample.y);
    dc.LineTo(inner.right - 3, sample.y);
  }
  dc.SelectPen(old_pen);
  // The legend's width and font are fixed and leave 33 pixels beside the mark: a text wider than
  // that ("Level 1" already, the German ones more so) takes a narrower copy of the font.
  const gfx::Font old_font = dc.SelectFont(font_);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (!boxes_[i] || !boxes_[i]->IsWindow()) continue;
    const gfx::Font fitted =
        FittedFont(dc, boxes_[i]->GetWindowText(), boxes_[i]->GetClientRect().Width() - kBoxTextLeft);
    // The font is set only when it differs and without a redraw, because the loop below
    // invalidates the boxes anyway.
    if (!(fitted == boxes_[i]->GetFont())) boxes_[i]->SetFont(fitted, false);
  }
  dc.SelectFont(old_font);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (!boxes_[i] || !boxes_[i]->IsWindow()) continue;
    const int st_index = kCurves[static_cast<size_t>(kBoxCurve[i])].st_index;
    // Enabled afresh at each paint, so a change of document or span, which merely invalidates the
    // legend, also updates which boxes can be used.
    boxes_[i]->EnableWindow(IsAnalysed(*document_, st_index));
    boxes_[i]->Invalidate();
  }
}

// Returns 0 even for the message it reacts to, so a broadcast that stops at the first handler goes
// on past the legend.
int CSTLegendArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg == kSTCurvesSwitched) InvalidateArea(*this, rect_);
  return 0;
}

void CSTLegendArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  if (hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) InvalidateArea(*this, rect_);
}

std::unique_ptr<CViewArea> CSTLegendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CSTLegendArea>(this, doc);
}

// CSTTrendWnd

CSTTrendWnd::CSTTrendWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  layouts::Context().st_trend_window = this;
  // The id leads to the setting in two steps: box 1328 is entry 1 of kBoxCurve, kSTSlope0, whose
  // switch is kSTTrendSlope1. The setting is flipped from its own value, not read from the box,
  // and must be stored before the broadcast because the trend reads it while rebuilding.
  AddCommandRange(kSTLegendFirstBox, kSTLegendLastBox, [this](int id) {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    const SettingKey key =
        kCurves[static_cast<size_t>(kBoxCurve[static_cast<size_t>(id - kSTLegendFirstBox)])].switch_key;
    doc->GetSettings().SetInt(key, doc->GetSettings().Int(key) == 1 ? 0 : 1);
    GetConfig()->BroadcastUntilHandled(kSTCurvesSwitched, 0, 0);
  });
  AddCommandRange(kSTTrendRadio0, kSTTrendRadio1, [this](int id) {
    radio_flag_ = id == kSTTrendRadio0 ? 0 : 1;
    GetConfig()->BroadcastUntilHandled(static_cast<uint32_t>(id), 0, 0);
  });
  // The comparison of two tests marks the button that matches the flag: both true for the first
  // button with flag 0, both false for the second with flag 1.
  AddUpdateRange(kSTTrendRadio0, kSTTrendRadio1,
                 [this](win::CmdUI& ui) { ui.SetRadio((ui.Id() == kSTTrendRadio0) == (radio_flag_ == 0)); });
  // FloatingKeyStop returns null without a visible table, so its test also covers the use of
  // episode_dialog_.
  AddCommand(kCmdMoveEpisodeTable, [this] {
    if (FloatingKeyStop() != nullptr) episode_dialog_->BeginKeyMove();
  });
  AddUpdate(kCmdMoveEpisodeTable, [this](win::CmdUI& ui) { ui.Enable(FloatingKeyStop() != nullptr); });
}

CSTTrendWnd::~CSTTrendWnd() {
  DestroyEpisodeDialog();
  // Cleared only while it still names this window; a successor that has registered itself
  // meanwhile stays the current one.
  if (layouts::Context().st_trend_window == this) layouts::Context().st_trend_window = nullptr;
}

CSTTrendWnd* CSTTrendWnd::Current() { return layouts::Context().st_trend_window; }

// The window goes first, while the object behind it still exists.
void CSTTrendWnd::DestroyEpisodeDialog() {
  if (episode_dialog_ && episode_dialog_->IsWindow()) episode_dialog_->DestroyWindow();
  episode_dialog_.reset();
}

// What the user set up in the old table, namely focus, channel and place, is read before
// DestroyEpisodeDialog and handed to the new one afterwards.
void CSTTrendWnd::RecreateEpisodeDialog() {
  // A table that held the keys hands them to its successor: a jump to another span makes it anew.
  const win::Window* focus = win::Windows().GetFocus();
  const bool had_keys = episode_dialog_ && episode_dialog_->IsWindow() && focus != nullptr &&
                        focus->IsSelfOrDescendantOf(episode_dialog_.get());
  // The channel chosen and the button with the keys stay as they were.
  const int channel = episode_dialog_ ? episode_dialog_->SelectedChannel() : -1;
  // Stays 0 when the keys were on the table itself or elsewhere, so there is no single control to
  // restore.
  const int control_id = had_keys && focus != episode_dialog_.get() ? focus->GetDlgCtrlID() : 0;
  // A place the user chose stays the table's for as long as the screen shows.
  const bool placed_by_user = episode_dialog_ && episode_dialog_->PlacedByUser();
  DestroyEpisodeDialog();
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  auto dialog = std::make_unique<TSTEpisodeDlg>(this, doc, &doc->GetProfile());
  if (placed_by_user) dialog->KeepPlace();
  // The member is set only after a successful Open, so a failure leaves it null; users of
  // GetEpisodeDialog must test for that.
  if (dialog->Open(this)) episode_dialog_ = std::move(dialog);
  if (!episode_dialog_) return;
  episode_dialog_->TakeOver(channel, control_id);
  // Posted, not called, so the placing waits until the message loop runs again and the current
  // work is finished.
  PostMessage(kMsgPlaceEpisodeTable, 0, 0);
  if (had_keys) episode_dialog_->SetFocus();
}

win::Window* CSTTrendWnd::FloatingKeyStop() const {
  if (!episode_dialog_ || !episode_dialog_->IsWindow() || !episode_dialog_->IsWindowVisible()) return nullptr;
  return episode_dialog_.get();
}

// Collects the screen rectangles of the windows beside this one, itself included, and gives the
// table those it must not cover together with its usual place.
void CSTTrendWnd::PlaceEpisodeTable() {
  if (!episode_dialog_ || !episode_dialog_->IsWindow()) return;
  const CViewAreaConfig* root = GetConfig()->GetParent();
  if (root == nullptr) return;
  std::vector<gfx::Rect> keep;
  gfx::Rect hr_trend{};
  for (int i = 0; i < root->GetChildCount(); ++i) {
    const CViewAreaConfig* node = root->GetChild(i);
    const auto* area = node != nullptr ? dynamic_cast<const CWindowArea*>(node->GetArea()) : nullptr;
    if (area == nullptr || area->GetFrame() == nullptr || !area->GetFrame()->IsWindow()) continue;
    const gfx::Rect rect = area->GetFrame()->GetWindowRect();
    if (rect.IsEmpty()) continue;
    // The band's first rows lie beside the menu bar's and toolbars' ends, under the table's place.
    if (node->GetClassName() == "CNavigationWindowConfig") continue;
    // The heart-rate trend is kept apart from the list because it is the fallback: the table may
    // cover its corner, but not the other windows collected.
    if (node->GetClassName() == "CHRTrendWindowConfig") {
      hr_trend = rect;
    } else {
      keep.push_back(rect);
    }
  }
  // A screen without the heart-rate trend keeps the table's own rule: clear of the ST trend.
  if (hr_trend.IsEmpty()) return;
  const gfx::Rect table = episode_dialog_->GetWindowRect();
  gfx::Rect home = TopPlace(table);
  const auto covers = [&home](const gfx::Rect& rect) { return !gfx::Intersect(home, rect).IsEmpty(); };
  // The top place is dropped if it is empty or overlaps a collected window. The fallback lines up
  // with the lower left corner of the heart-rate trend: with the trend at left 0 and bottom 300, a
  // table of 300 by 120 gets 0, 180, 300, 300.
  if (home.IsEmpty() || covers(hr_trend) || std::any_of(keep.begin(), keep.end(), covers))
    home = {hr_trend.left, hr_trend.bottom - table.Height(), hr_trend.left + table.Width(), hr_trend.bottom};
  episode_dialog_->KeepClear(std::move(keep), home);
}

namespace {

// The node of the class under node, depth first; nullptr without one.
const CViewAreaConfig* FindSTNode(const CViewAreaConfig* node, std::string_view class_name) {
  if (node == nullptr || node->GetClassName() == class_name) return node;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    if (const CViewAreaConfig* found = FindSTNode(node->GetChild(i), class_name)) return found;
  }
  return nullptr;
}

}  // namespace

// Puts the table's right edge at the legend's left edge and its top at the main window's top, in
// screen coordinates. An empty result means no place there, which PlaceEpisodeTable takes as the
// sign to use its fallback.
gfx::Rect CSTTrendWnd::TopPlace(const gfx::Rect& table) const {
  const win::Window* main = win::Windows().MainWindow();
  const CViewAreaConfig* legend = FindSTNode(GetConfig(), "CSTLegendAreaConfig");
  if (main == nullptr || legend == nullptr || legend->GetArea() == nullptr) return {};
  const gfx::Rect frame = main->GetWindowRect();
  const int right = ClientToScreen(gfx::Point{legend->GetArea()->GetRect().left, 0}).x;
  const gfx::Rect place{right - table.Width(), frame.top, right, frame.top + table.Height()};
  // The menu bar's titles and the toolbars' buttons stand on the frame's left half.
  if (place.left < frame.left + frame.Width() / 2 || place.bottom > frame.bottom) return {};
  return place;
}

// Built anew at each call, so boxes that Draw has enabled or disabled since then join or leave the
// round.
std::vector<win::Window*> CSTTrendWnd::BoxRound() {
  std::vector<win::Window*> round{this};
  for (int id = kSTLegendFirstBox; id <= kSTLegendLastBox; ++id) {
    win::Window* box = GetDlgItem(id);
    if (box != nullptr && box->IsWindowVisible() && box->IsWindowEnabled()) round.push_back(box);
  }
  return round;
}

win::LResult CSTTrendWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kMsgPlaceEpisodeTable) {
    PlaceEpisodeTable();
    return 0;
  }
  if (message == TSTEpisodeDlg::kMsgKeysBack) {
    TakeKeys();
    return 0;
  }
  return CAreaWnd::WindowProc(message, wparam, lparam);
}

void CSTTrendWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  // Registered again although the constructor did so, since another window of this class may have
  // been constructed or attached in between.
  layouts::Context().st_trend_window = this;
  RecreateEpisodeDialog();
}

// Press and release go to all areas, while a move stops at the first area that handles it. The
// areas get a pointer to the local point, valid only during the broadcast.
void CSTTrendWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CSTTrendWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CSTTrendWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CSTTrendWnd::OnLayout(int left, int top, int right, int bottom) {
  if (!episode_dialog_ || !episode_dialog_->IsWindow()) return;
  // Clears the trend at once with the table's own rule; the posted message then settles the final
  // place.
  episode_dialog_->KeepClearOfTrend();
  // The other windows of the screen take their places after this one.
  PostMessage(kMsgPlaceEpisodeTable, 0, 0);
}

std::unique_ptr<CAreaWnd> CSTTrendWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CSTTrendWnd>(this, document);
}
