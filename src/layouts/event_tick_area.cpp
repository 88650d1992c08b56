/*
 * Draws a time strip with one row per legend kind, ticking where beats or events of that kind lie
 * in the document's displayed span, and lets the user move the current position by dragging across
 * it. Each item maps times to columns through SpanColumns and draws through a TickRow. The
 * position line is drawn by inverting pixels, so its column in the document's view fields and
 * line_shown_ must match what is on screen: every move erases the old line, updates the column and
 * draws again. Mouse messages and go-to commands change the document's position and then send
 * hints to the other views.
 */
#include "layouts/event_tick_area.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/beat_class.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/ids.h"
#include "views/area_messages.h"
#include "views/caption_areas.h"
#include "views/navigation_window.h"
#include "views/window_area.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

constexpr gfx::Color kTickBlack = 0x000000;
constexpr int kTickInset = 4;
// An area message the strip takes without doing anything, so that a send of it stops here.
constexpr uint32_t kTakenQuietly = 1006;

// The displayed span in whole seconds and the columns of a row: a time t (whole seconds from the
// recording start) lies in the span when start minute x 60 <= t < end minute x 60.
struct SpanColumns {
  // The first two values decide whether a time is shown and count from whole minutes; the column
  // is measured from the millisecond start, which need not fall on a whole minute.
  int64_t first_second = 0;
  int64_t end_second = 0;
  int64_t start_ms_seconds = 0;
  int64_t span_seconds = 0;
  int64_t width = 0;  // usable columns, w - 2

  bool Contains(int64_t t) const { return first_second <= t && t < end_second; }
  // With a span of 3600 s and a width of 600, a time 1800 s after the start gives column 300. The
  // span must not be zero, which CEventTickItem::Draw checks beforehand; the 64-bit product cannot
  // overflow for such times.
  int Column(int64_t t) const { return static_cast<int>((t - start_ms_seconds) * width / span_seconds); }
};

int64_t WholeSeconds(const CZK470Doc& doc, int32_t samples) {
  return static_cast<int64_t>(samples / doc.GetSampleRate());
}

// The tip lies at left + m + 1, the pixel column in which TickRow draws a tick for column m.
void DrawTriangle(gfx::Canvas& dc, int left, int m, int base_y, int tip_y) {
  const gfx::Point points[] = {{left + m - 2, base_y}, {left + m + 4, base_y}, {left + m + 1, tip_y}};
  dc.Polygon(points);
}

SpanColumns SpanColumnsOf(const CZK470Doc& doc, int w) {
  SpanColumns span;
  span.first_second = int64_t{doc.GetSpanStartMinute()} * 60;
  // A start minute of 60 and a length of 30 give the seconds from 3600 up to, but not including,
  // 5400.
  span.end_second = (int64_t{doc.GetSpanStartMinute()} + doc.GetSpanLength()) * 60;
  span.start_ms_seconds = doc.GetSpanStartMs().value() / 1000;
  span.span_seconds = (int64_t{doc.GetSpanEndMs().value()} - doc.GetSpanStartMs().value()) / 1000;
  span.width = w - 2;
  return span;
}

// The row an item draws in: column x lies at rect.left + x + 1. Remembers the last column ticked,
// so that times sharing a column draw one tick.
struct TickRow {
  gfx::Canvas& dc;
  gfx::Rect rect;
  SpanColumns span;
  // No tick has been drawn yet; a line starting from -1 begins at rect.left.
  int last_x = -1;

  // Positions before the span's millisecond start have no column of their own.
  bool Shows(int64_t t) const { return span.Contains(t) && t >= span.start_ms_seconds; }

  void TickOnce(int64_t t) {
    if (!Shows(t)) return;
    const int x = span.Column(t);
    // Only the last column is remembered, so times must come in ascending order for each column to
    // get a single tick.
    if (x == last_x) return;
    dc.MoveTo(rect.left + x + 1, rect.top + kTickInset);
    dc.LineTo(rect.left + x + 1, rect.bottom - kTickInset);
    last_x = x;
  }
};

void DrawBeatTicks(TickRow& row, const CZK470Doc& doc, int code) {
  for (const TQRSComplex& beat : doc.GetQRSList().Elements())
    if (beat.GetClass() == code) row.TickOnce(WholeSeconds(doc, beat.GetPosition()));
}

// A tick at each event's start of the code or a kind coupled to it, and a thick line from the last
// tick to the event's end.
void DrawEventTicks(TickRow& row, const CZK470Doc& doc, int code, const gfx::Pen& pen,
                    const gfx::Pen& second_pen) {
  // The row also stands for the coupled kinds, just as a click on its legend name switches them
  // together.
  std::vector<int> kinds{code};
  for (const int kind : CoupledKinds(code)) kinds.push_back(kind);
  const int middle = row.rect.top + (row.rect.bottom - row.rect.top) / 2;
  for (const TEvent& event : doc.GetEventList().Elements()) {
    const int kind = event.GetClass();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    // Within the lead-off row, events of the coupled battery kind get their own colour so that the
    // two can be told apart.
    row.dc.SelectPen(code == kClassLeadOff && kind == kClassBattOff ? second_pen : pen);
    row.TickOnce(WholeSeconds(doc, event.GetPosition()));
    const int64_t end = WholeSeconds(doc, event.GetEnd());
    // An event that ends outside the shown span gets no line, only its tick if the start is shown.
    if (!row.Shows(end)) continue;
    const int end_x = row.span.Column(end);
    // Start and end in one column are already covered by the tick.
    if (end_x == row.last_x) continue;
    for (const int y : {middle - 1, middle, middle + 1}) {
      // If the event began before the span and nothing has been ticked yet, last_x is still -1 and
      // the line runs from the row's left edge.
      row.dc.MoveTo(row.rect.left + row.last_x + 1, y);
      row.dc.LineTo(row.rect.left + end_x + 1, y);
    }
  }
}

// Black triangles at the top and bottom edge over the slowest (bradycardia) or fastest
// (tachycardia) rate's position.
void DrawRateExtremeMarks(TickRow& row, const CZK470Doc& doc, int code) {
  const int32_t minimum = doc.GetHRMinPosition().value();
  const int32_t maximum = doc.GetHRMaxPosition().value();
  // -1 stands for a rate position that is not known; if either is missing, neither mark is drawn.
  if (minimum == -1 || maximum == -1) return;
  const int64_t t = WholeSeconds(doc, code == kClassBradycardia ? minimum : maximum);
  if (!row.Shows(t)) return;
  const int m = row.span.Column(t);
  gfx::Canvas& dc = row.dc;
  const gfx::Rect& rect = row.rect;
  // The pen is not put back here, because CEventTickItem::Draw restores the original one at its
  // end; the brush is restored below.
  dc.SelectPen({gfx::PenStyle::kSolid, 1, kTickBlack});
  const gfx::Brush old_brush = dc.SelectBrush({gfx::BrushStyle::kSolid, kTickBlack});
  // Each triangle has its base near an edge of the row and its tip 3 pixels further in, so the two
  // point at each other.
  DrawTriangle(dc, rect.left, m, rect.top + 1, rect.top + 4);
  DrawTriangle(dc, rect.left, m, rect.bottom - 2, rect.bottom - 5);
  dc.SelectBrush(old_brush);
}

}  // namespace

// CEventTickItem

void CEventTickItem::Draw(gfx::Canvas& dc) {
  DrawBox(dc, back_, 0);
  // While an analysis is running, the row shows just its empty box.
  if (doc_ == nullptr || doc_->GetAnalysisRunning() != 0) return;
  const CZK470Doc& doc = *doc_;
  const SpanColumns span = SpanColumnsOf(doc, rect_.right - rect_.left);
  // An empty span or a row without columns places nothing.
  if (span.span_seconds <= 0 || span.width < 0) return;

  const gfx::Pen pen{gfx::PenStyle::kSolid, 1, CodeColour(doc, code_)};
  const gfx::Pen second_pen{gfx::PenStyle::kSolid, 1, CodeColour(doc, kClassBattOff)};
  const gfx::Pen old_pen = dc.SelectPen(pen);
  TickRow row{dc, rect_, span};
  if (IsBeatCode(code_))
    DrawBeatTicks(row, doc, code_);
  else
    DrawEventTicks(row, doc, code_, pen, second_pen);
  if (code_ == kClassBradycardia || code_ == kClassTachycardia) DrawRateExtremeMarks(row, doc, code_);
  dc.SelectPen(old_pen);
}

// CEventTickArea

CEventTickArea::CEventTickArea(CViewAreaConfig* config, CZK470Doc* document, int variant)
    : CViewArea(config, document) {
  // Rows come from the same table as the legend's, and OnLayout uses the same row layout, so a
  // strip row matches the name row of the same variant.
  for (const LegendRow& row : LegendRowsOfVariant(variant))
    items_.push_back(
        std::make_unique<CEventTickItem>(document, row.code, row.blue ? kLegendLightBlue : kLegendWhite));
}

CEventTickArea::~CEventTickArea() {
  // The capture is released only if this area is still dragging and its host window holds it, so
  // that another window's capture is left alone.
  if (dragging_ && win::Windows().GetCapture() == host_) win::Windows().ReleaseCapture();
}

win::Window* CEventTickArea::GetCaliperWindow() const { return HostWindowOf(*this); }

int CEventTickArea::GetCursorColumn() const {
  return document_ != nullptr ? document_->GetViewFields().event_tick_column : 0;
}

// Stores the column of the current position and returns it, or stores 0 and returns nothing when
// no line can be drawn. For an area 601 wide and a span of 3600 s, a position 1800 s after the
// start gives 1800 x 600 / 3600 = 300.
std::optional<int> CEventTickArea::UpdateCursorColumn() {
  if (document_ == nullptr) return std::nullopt;
  const int64_t w = rect_.right - rect_.left;
  const int64_t span_seconds =
      (int64_t{document_->GetSpanEndMs().value()} - document_->GetSpanStartMs().value()) / 1000;
  int32_t& stored = document_->GetViewFields().event_tick_column;
  // An empty span or an area without two columns has no position to show.
  if (span_seconds <= 0 || w < 2) {
    stored = 0;
    return std::nullopt;
  }
  const int64_t seconds =
      (int64_t{document_->GetCurrentPosition().value()} - document_->GetSpanStartMs().value()) / 1000;
  stored = static_cast<int32_t>(seconds * (w - 1) / span_seconds);
  return stored;
}

// Inverts the pixels at the stored column, so a second call at the same column removes the line.
// The column must not change between drawing and erasing.
void CEventTickArea::DrawPositionLine(gfx::Canvas& dc) {
  const int x = rect_.left + GetCursorColumn() + 1;
  const gfx::Rop2 old_rop = dc.SetROP2(gfx::Rop2::kNot);
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kTickBlack});
  dc.MoveTo(x, rect_.top + 1);
  dc.LineTo(x, rect_.bottom - 1);
  dc.SelectPen(old_pen);
  dc.SetROP2(old_rop);
}

void CEventTickArea::RedrawPositionLine(gfx::Canvas& dc) {
  // Erases at the old column, which UpdateCursorColumn overwrites in the next step; the other way
  // round the old line would stay on screen.
  if (line_shown_) DrawPositionLine(dc);
  line_shown_ = UpdateCursorColumn().has_value();
  if (line_shown_) DrawPositionLine(dc);
}

void CEventTickArea::RedrawPositionLine() {
  if (win::Window* host = HostWindowOf(*this)) {
    win::ClientDc dc(*host);
    RedrawPositionLine(dc.Canvas());
  } else {
    // Without a window there is nothing to erase or draw, but the stored column still follows the
    // position.
    UpdateCursorColumn();
  }
}

void CEventTickArea::SetPositionFromX(int x) {
  // Points on or beyond the left and right edges are ignored, so a drag past the side leaves the
  // position where it was.
  if (document_ == nullptr || x <= rect_.left || x >= rect_.right) return;
  const int w = rect_.right - rect_.left;
  if (w < 2) return;
  const int64_t start = document_->GetSpanStartMs().value();
  // Whole milliseconds per column: 3,600,000 ms over 601 pixels give 6000, so a point 300 pixels
  // from the left edge lies 1,800,000 ms after the start. A width below 2 was turned away above,
  // since w - 1 would be zero.
  const int64_t step = (int64_t{document_->GetSpanEndMs().value()} - start) / (w - 1);
  win::Window* host = HostWindowOf(*this);
  std::optional<win::ClientDc> dc;
  if (host != nullptr) dc.emplace(*host);
  // The old line goes while its column is still stored, before the position and the column change.
  if (dc && line_shown_) DrawPositionLine(dc->Canvas());
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(step * (x - rect_.left) + start)}, 0);
  line_shown_ = UpdateCursorColumn().has_value();
  if (dc && line_shown_) DrawPositionLine(dc->Canvas());
}

void CEventTickArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  for (const auto& item : items_) item->Draw(dc);
  // The items have just painted over any earlier line, so it is drawn afresh without erasing; an
  // erase here would leave an extra line.
  line_shown_ = UpdateCursorColumn().has_value();
  if (line_shown_) DrawPositionLine(dc);
  if (dragging_ && caliper_) caliper_->Track(dc, CCaliper::kRedraw);
}

void CEventTickArea::Send(int hint) {
  if (document_ != nullptr) document_->UpdateAllViews(nullptr, hint);
}

void CEventTickArea::SendMouseHint(int hint, unsigned flags, const gfx::Point& point) {
  // The hint object lives only for this call, so receivers must not keep a pointer to it.
  TMouseHint mouse(flags, point.x, point.y);
  if (document_ != nullptr) document_->UpdateAllViews(nullptr, hint, &mouse);
}

// Runs a go-to command and, if the position moved, redraws the line and tells the other views.
// Returns 0 only for an unknown command. The document must not be null, which OnMessage ensures.
int CEventTickArea::HandleCommand(uint32_t command, win::WParam wparam) {
  CZK470Doc& doc = *document_;
  bool moved = false;
  bool with_span = true;
  bool stored_extreme = false;
  switch (command) {
    case cmd::kPreviousEvent:
      moved = doc.GoToPreviousEvent();
      // Stepping between events does not readjust the displayed span here, unlike the other jumps.
      with_span = false;
      break;
    case cmd::kNextEvent:
      moved = doc.GoToNextEvent();
      with_span = false;
      break;
    case kAreaGoToSTPosition:
      moved = doc.GoToSTPosition(static_cast<int>(wparam));
      break;
    default: {
      const ExtremeJump* jump = FindExtremeJump(static_cast<int>(command));
      if (jump == nullptr) return 0;
      // The table entry holds a pointer to the document's member function that makes the jump.
      moved = (doc.*jump->go)();
      stored_extreme = jump->marks_beat;
      break;
    }
  }
  // A go-to that finds nothing is still taken.
  if (!moved) return 1;
  if (with_span) {
    // The span is adjusted before the line is redrawn, because the line's column is worked out
    // from the span.
    doc.AdjustTimeSpanToPosition(false);
    Send(hint::kSpanMoved);
  }
  RedrawPositionLine();
  Send(hint::kNavigationRebuild);
  if (stored_extreme) Send(hint::kExtremeShown);
  Send(hint::kEditsChanged);
  return 1;
}

int CEventTickArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (document_ == nullptr) return 0;
  const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
  const auto flags = static_cast<unsigned>(wparam);
  switch (msg) {
    case areamsg::kLeftButtonDown:
      if (point == nullptr || !rect_.Contains(*point)) return 0;
      host_ = HostWindowOf(*this);
      // With the capture, moves and the release still arrive when the mouse leaves the window
      // during a drag.
      if (host_ != nullptr) host_->SetCapture();
      SetPositionFromX(point->x);
      if (caliper_) caliper_->OnMessage(win::kWmLButtonDown, flags, point);
      dragging_ = true;
      SendMouseHint(hint::kPlotMousePressed, flags, *point);
      return 1;
    case areamsg::kMouseMove:
      if (!dragging_ || point == nullptr) return 0;
      SetPositionFromX(point->x);
      if (caliper_) caliper_->OnMessage(win::kWmMouseMove, flags, point);
      SendMouseHint(hint::kPlotMouseDragged, flags, *point);
      return 1;
    case areamsg::kLeftButtonUp: {
      if (!dragging_) return 0;
      // The release may come without a point; the drag still has to end, so the origin is used
      // then.
      const gfx::Point at = point != nullptr ? *point : gfx::Point{};
      win::Windows().ReleaseCapture();
      // Cleared before the hints go out, so that they find the drag finished.
      dragging_ = false;
      Send(hint::kPositionMoved);
      Send(hint::kEditsChanged);
      if (caliper_) caliper_->OnMessage(win::kWmLButtonUp, flags, &at);
      SendMouseHint(hint::kPlotMouseReleased, flags, at);
      return 1;
    }
    case areamsg::kPositionPaged:
    case areamsg::kPositionFromCursor:
      RedrawPositionLine();
      Send(hint::kPositionMoved);
      Send(hint::kEditsChanged);
      return 1;
    case areamsg::kLegendKind:
      // The legend's list shows one kind at a time, so its choice becomes the code of the first
      // row.
      if (!items_.empty()) items_.front()->SetCode(static_cast<int>(wparam));
      return 1;
    case kTakenQuietly:
      return 1;
    default:
      return HandleCommand(msg, wparam);
  }
}

void CEventTickArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (IsLegendRebuildHint(hint, object)) {
    InvalidateArea(*this, rect_);
  } else if (hint == hint::kCountsChanged) {
    const auto* counts = dynamic_cast<const TCountsHint*>(object);
    win::Window* host = HostWindowOf(*this);
    if (counts == nullptr) {
      InvalidateArea(*this, rect_);
    } else if (host != nullptr) {
      win::ClientDc dc(*host);
      // The line is lifted before the items are redrawn and put back afterwards. Otherwise they
      // would paint over parts of it, and the next inversion would draw those parts instead of
      // erasing them.
      if (line_shown_) DrawPositionLine(dc.Canvas());
      DrawMarkedItems(dc.Canvas(), items_, *counts);
      if (line_shown_) DrawPositionLine(dc.Canvas());
    }
  } else if (hint == hint::kEventKindChosen || hint == hint::kExampleTimeChanged) {
    // Repaints only when TakeListedKind reports a result, so a hint that brings nothing costs no
    // redraw.
    if (TakeListedKind(config_, items_)) InvalidateArea(*this, rect_);
  } else if (hint == hint::kEcgPagePositionMoved) {
    RedrawPositionLine();
  } else if (hint == hint::kPlotMouseDragged && !dragging_) {
    const auto* mouse = dynamic_cast<const TMouseHint*>(object);
    if (mouse == nullptr) return;
    // A repeated hint with the same keys and point is skipped, which saves erasing and redrawing
    // the line in place.
    if (mouse->key_flags != last_flags_ || mouse->x != last_x_ || mouse->y != last_y_) {
      RedrawPositionLine();
      last_flags_ = mouse->key_flags;
      last_x_ = mouse->x;
      last_y_ = mouse->y;
    }
  }
}

void CEventTickArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  host_ = HostWindowOf(*this);
  caliper_ = std::make_unique<CStripTimeCaliper>(this, document_, TimeAxisLocale());
  caliper_->OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
}

void CEventTickArea::OnLayout(int left, int top, int right, int bottom) {
  // The legend's list may announce its kind before this area exists; ask it.
  TakeListedKind(config_, items_);
  const std::vector<gfx::Rect> rows = LayOutLegendRows(rect_, static_cast<int>(items_.size()), document_);
  for (size_t i = 0; i < rows.size(); ++i) items_[i]->SetRect(rows[i]);
  // The column depends on the area's width, so it is worked out again for the new layout.
  UpdateCursorColumn();
}

std::unique_ptr<CViewArea> CEventTickAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CEventTickArea>(this, doc, variant_);
}
