/*
 * Implements a scrolling grid of text cells with fixed header rows and columns, optional cell
 * styles, merged blocks and button cells. Texts and styles lie row by row in flat arrays, which
 * the count setters keep in step with heights, widths, blocks and focus. Geometry comes from
 * ShownHeight() and ShownWidth(), which painting, hit testing and scrolling share. Mouse and keys
 * end in MoveFocusFromUser() or OnCellButtonClicked(), which notify the parent. Parent handlers
 * may end the window, so code that goes on after a notification looks its handle up again first.
 */
#include "win/grid_ctrl.h"

#include <algorithm>

#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace win {
namespace {

constexpr gfx::Color kGridLineColor = gfx::Rgb(192, 192, 192);
constexpr int kTextPadding = 3;

}  // namespace

bool GridCtrl::CreateGrid(Window& parent, const gfx::Rect& rect, int id, uint32_t style) {
  return Create(&parent, rect, kWsChild | style, id);
}

int GridCtrl::OnCreate() {
  scroll_row_ = 0;
  scroll_column_ = 0;
  return 0;
}

// Cells are stored row by row, so resizing at the end keeps the remaining rows in place. New rows
// start with the common row height, empty text and no style.
void GridCtrl::SetRowCount(int rows) {
  rows_ = std::max(rows, 0);
  texts_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(columns_));
  styles_.resize(texts_.size());
  heights_.resize(static_cast<size_t>(rows_), row_height_);
  // A block that reaches past the new last row is dropped whole, not trimmed, so that PaintCell
  // never adds up rows that do not exist.
  std::erase_if(covered_, [this](const GridRange& r) { return r.bottom >= rows_; });
  if (pressed_.row >= rows_) pressed_ = {};
  // Must come before the focus check, since IsBodyCell() measures against fixed_rows_.
  fixed_rows_ = std::min(fixed_rows_, rows_);
  if (!IsBodyCell(focus_)) focus_ = {};
  UpdateScrollBars();
  Invalidate();
}

// A new column count shifts each row's start, so cells are moved one by one. Going from 3 to 5
// columns, cell (1, 2) moves from index 5 to index 7.
void GridCtrl::SetColumnCount(int columns) {
  columns = std::max(columns, 0);
  std::vector<std::string> texts(static_cast<size_t>(rows_) * static_cast<size_t>(columns));
  std::vector<std::optional<GridCellStyle>> styles(texts.size());
  const int kept = std::min(columns, columns_);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < kept; ++c) {
      const size_t to = static_cast<size_t>(r * columns + c);
      // Index() still has to work with the old column count here, which is why columns_ is
      // assigned only after the loop.
      texts[to] = std::move(texts_[Index(r, c)]);
      styles[to] = styles_[Index(r, c)];
    }
  }
  texts_ = std::move(texts);
  styles_ = std::move(styles);
  columns_ = columns;
  std::erase_if(covered_, [this](const GridRange& r) { return r.right >= columns_; });
  if (pressed_.column >= columns_) pressed_ = {};
  widths_.resize(static_cast<size_t>(columns_), kDefaultColumnWidth);
  fixed_columns_ = std::min(fixed_columns_, columns_);
  if (!IsBodyCell(focus_)) focus_ = {};
  UpdateScrollBars();
  Invalidate();
}

// A focus cell that becomes part of the header is cleared without notifying the parent.
void GridCtrl::SetFixedRowCount(int rows) {
  fixed_rows_ = std::clamp(rows, 0, rows_);
  if (!IsBodyCell(focus_)) focus_ = {};
  UpdateScrollBars();
  Invalidate();
}

void GridCtrl::SetFixedColumnCount(int columns) {
  fixed_columns_ = std::clamp(columns, 0, columns_);
  if (!IsBodyCell(focus_)) focus_ = {};
  UpdateScrollBars();
  Invalidate();
}

bool GridCtrl::SetItemText(int row, int column, std::string_view text) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
  texts_[Index(row, column)] = std::string(text);
  // A body cell scrolled off the top or left has an empty rectangle, so changing its text causes
  // no repaint.
  if (const gfx::Rect r = CellRect({row, column}); !r.IsEmpty()) InvalidateRect(r);
  return true;
}

std::string GridCtrl::GetItemText(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return {};
  return texts_[Index(row, column)];
}

bool GridCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= columns_) return false;
  // Width 0 is allowed and makes the column vanish, while rows are kept at least 1 pixel high.
  widths_[static_cast<size_t>(column)] = std::max(width, 0);
  UpdateScrollBars();
  Invalidate();
  return true;
}

int GridCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < columns_ ? widths_[static_cast<size_t>(column)] : 0;
}

// Overwrites heights set for single rows, and also sets the height that rows added later start
// with.
void GridCtrl::SetRowHeight(int height) {
  row_height_ = std::max(height, 1);
  std::fill(heights_.begin(), heights_.end(), row_height_);
  UpdateScrollBars();
  Invalidate();
}

bool GridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= rows_) return false;
  heights_[static_cast<size_t>(row)] = std::max(height, 1);
  UpdateScrollBars();
  Invalidate();
  return true;
}

int GridCtrl::GetRowHeight(int row) const {
  return row >= 0 && row < rows_ ? heights_[static_cast<size_t>(row)] : 0;
}

// Hides row 0 and column 0 by showing them with size 0. They keep their index, text and stored
// size, so showing them again restores the old layout.
void GridCtrl::SetHeadersHidden(bool column_header_row, bool row_header_column) {
  hide_column_header_row_ = column_header_row;
  hide_row_header_column_ = row_header_column;
  UpdateScrollBars();
  Invalidate();
}

bool GridCtrl::SetCellStyle(int row, int column, const GridCellStyle& style) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
  styles_[Index(row, column)] = style;
  Invalidate();
  return true;
}

// The range is clipped to the grid, so bounds outside it are harmless and a reversed range changes
// no cell.
void GridCtrl::SetRangeStyle(const GridRange& range, const GridCellStyle& style) {
  for (int r = std::max(range.top, 0); r <= std::min(range.bottom, rows_ - 1); ++r) {
    for (int c = std::max(range.left, 0); c <= std::min(range.right, columns_ - 1); ++c) {
      styles_[Index(r, c)] = style;
    }
  }
  Invalidate();
}

std::optional<GridCellStyle> GridCtrl::GetCellStyle(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return std::nullopt;
  return styles_[Index(row, column)];
}

namespace {

// Bounds are inclusive: rows 1 to 2 and rows 2 to 3 overlap in row 2, while rows 1 to 2 and 3 to 4
// do not.
bool Overlap(const GridRange& a, const GridRange& b) {
  return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

}  // namespace

// Blocks touched by the new range are removed whole first, so the stored blocks never overlap and
// GetCoveredRange() can take its first match. A range of one cell therefore just undoes the block
// it lies in. A range outside the grid is refused before anything changes.
bool GridCtrl::SetCoveredCells(const GridRange& range) {
  if (range.top < 0 || range.left < 0 || range.bottom < range.top || range.right < range.left ||
      range.bottom >= rows_ || range.right >= columns_) {
    return false;
  }
  std::erase_if(covered_, [&range](const GridRange& r) { return Overlap(r, range); });
  if (range.bottom > range.top || range.right > range.left) covered_.push_back(range);
  Invalidate();
  return true;
}

// A cell outside every block comes back as a range of one cell, so callers can use the top left as
// the anchor in both cases.
GridRange GridCtrl::GetCoveredRange(GridCell cell) const {
  for (const GridRange& r : covered_) {
    if (r.Contains(cell)) return r;
  }
  return {cell.row, cell.column, cell.row, cell.column};
}

// A block that the range only partly meets is split up entirely, though its cells outside the
// range keep their text and style.
void GridCtrl::ClearCells(const GridRange& range) {
  for (int r = std::max(range.top, 0); r <= std::min(range.bottom, rows_ - 1); ++r) {
    for (int c = std::max(range.left, 0); c <= std::min(range.right, columns_ - 1); ++c) {
      texts_[Index(r, c)].clear();
      styles_[Index(r, c)].reset();
    }
  }
  std::erase_if(covered_, [&range](const GridRange& r) { return Overlap(r, range); });
  Invalidate();
}

// Layout code must use this rather than heights_, or a hidden header row would still take up room.
// The row must exist; it is not checked here.
int GridCtrl::ShownHeight(int row) const {
  if (row == 0 && hide_column_header_row_) return 0;
  return heights_[static_cast<size_t>(row)];
}

int GridCtrl::ShownWidth(int column) const {
  if (column == 0 && hide_row_header_column_) return 0;
  return widths_[static_cast<size_t>(column)];
}

int GridCtrl::FixedHeight() const {
  int height = 0;
  for (int r = 0; r < fixed_rows_; ++r) height += ShownHeight(r);
  return height;
}

// Gives the top edge of a row at the current scroll position. With a 20 pixel header, rows of 20
// and top row 5, row 7 is at 60 and row 3 at -20. Negative results are wanted: PaintCell needs
// them for a block that starts above the top row.
int GridCtrl::RowY(int row) const {
  int y = 0;
  if (row < fixed_rows_) {
    for (int r = 0; r < row; ++r) y += ShownHeight(r);
    return y;
  }
  y = FixedHeight();
  for (int r = GetTopRow(); r < row; ++r) y += ShownHeight(r);
  for (int r = row; r < GetTopRow(); ++r) y -= ShownHeight(r);
  return y;
}

int GridCtrl::ColumnX(int column) const {
  int x = 0;
  if (column < fixed_columns_) {
    for (int c = 0; c < column; ++c) x += ShownWidth(c);
    return x;
  }
  x = FixedWidth();
  for (int c = GetLeftColumn(); c < column; ++c) x += ShownWidth(c);
  for (int c = column; c < GetLeftColumn(); ++c) x -= ShownWidth(c);
  return x;
}

// first counts body rows from 0, without the headers. With 100 pixels of body and rows of 30 the
// result is 3, as the fourth would end at 120. It is at least 1, so that paging moves even when a
// single row is taller than the body.
int GridCtrl::RowsFittingFrom(int first) const {
  const int body = GetClientRect().Height() - FixedHeight();
  int used = 0;
  int count = 0;
  for (int r = fixed_rows_ + first; r < rows_; ++r) {
    used += ShownHeight(r);
    if (used > body) break;
    ++count;
  }
  return std::max(count, 1);
}

// Looks only at the style of this very cell. Within a block the anchor's style counts, so callers
// pass the anchor.
bool GridCtrl::IsButtonCell(GridCell cell) const {
  if (cell.row < 0 || cell.row >= rows_ || cell.column < 0 || cell.column >= columns_) return false;
  const std::optional<GridCellStyle>& style = styles_[Index(cell.row, cell.column)];
  return style && style->kind == GridCellKind::kButton;
}

bool GridCtrl::IsBodyCell(GridCell cell) const {
  return cell.row >= fixed_rows_ && cell.row < rows_ && cell.column >= fixed_columns_ &&
         cell.column < columns_;
}

int GridCtrl::FixedWidth() const {
  int width = 0;
  for (int c = 0; c < fixed_columns_; ++c) width += ShownWidth(c);
  return width;
}

// Counts upwards from the last row, because with unequal heights the page must describe the end of
// the grid for the last row to scroll fully into view. Unlike RowsFittingFrom() it can return 0.
int GridCtrl::RowsFittingAtEnd() const {
  const int body = GetClientRect().Height() - FixedHeight();
  int used = 0;
  int count = 0;
  for (int r = rows_ - 1; r >= fixed_rows_; --r) {
    used += ShownHeight(r);
    if (used > body) break;
    ++count;
  }
  return count;
}

int GridCtrl::ColumnsFittingAtEnd() const {
  const int body = GetClientRect().Width() - FixedWidth();
  int used = 0;
  int count = 0;
  for (int c = columns_ - 1; c >= fixed_columns_; --c) {
    used += ShownWidth(c);
    if (used > body) break;
    ++count;
  }
  return count;
}

void GridCtrl::UpdateScrollBars() {
  // Showing or hiding a bar can resize the client area, and OnSize() calls this method again; the
  // flag stops that recursion.
  if (!IsWindow() || updating_bars_) return;
  updating_bars_ = true;
  // Clears the flag on every way out, the early returns included.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{updating_bars_};
  // Two bars left from a larger content hold each other up (each takes room the other would
  // need): when everything fits the room without bars, both go first.
  const gfx::Rect vertical = ScrollBarRect(kSbVert);
  const gfx::Rect horizontal = ScrollBarRect(kSbHorz);
  if (!vertical.IsEmpty() || !horizontal.IsEmpty()) {
    int height = FixedHeight();
    for (int r = fixed_rows_; r < rows_; ++r) height += ShownHeight(r);
    int width = FixedWidth();
    for (int c = fixed_columns_; c < columns_; ++c) width += ShownWidth(c);
    const gfx::Rect client = GetClientRect();
    // Adds back the room the bars take. With 17 pixel bars and a client of 183 x 83, content of
    // 190 x 90 seems to need both bars, yet it fits the 200 x 100 left without them.
    if (height <= client.Height() + horizontal.Height() && width <= client.Width() + vertical.Width()) {
      // The page is as large as the whole range, which leaves nothing to scroll.
      scroll_row_ =
          SetScrollInfo(kSbVert, {kSifRange | kSifPage | kSifPos, 0, std::max(0, rows_ - fixed_rows_ - 1),
                                  std::max(1, rows_ - fixed_rows_), 0, 0});
      if (!IsWindow()) return;
      scroll_column_ = SetScrollInfo(
          kSbHorz, {kSifRange | kSifPage | kSifPos, 0, std::max(0, columns_ - fixed_columns_ - 1),
                    std::max(1, columns_ - fixed_columns_), 0, 0});
      if (!IsWindow()) return;
    }
  }
  // A bar that comes or goes changes the room of the other; a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    // If the client size is the same after the round, both pages were worked out for the final
    // size and the loop can stop.
    const gfx::Rect before = GetClientRect();
    ScrollInfo rows;
    rows.mask = kSifRange | kSifPage | kSifPos;
    rows.max = std::max(0, rows_ - fixed_rows_ - 1);
    rows.page = RowsFittingAtEnd();
    rows.pos = scroll_row_;
    // The position that comes back is kept rather than the one asked for, so the grid and its bar
    // agree.
    scroll_row_ = SetScrollInfo(kSbVert, rows);
    if (!IsWindow()) return;
    ScrollInfo columns;
    columns.mask = kSifRange | kSifPage | kSifPos;
    columns.max = std::max(0, columns_ - fixed_columns_ - 1);
    columns.page = ColumnsFittingAtEnd();
    columns.pos = scroll_column_;
    scroll_column_ = SetScrollInfo(kSbHorz, columns);
    if (!IsWindow()) return;
    if (GetClientRect() == before) break;
  }
}

void GridCtrl::OnSize(int, int, int) {
  UpdateScrollBars();
  Invalidate();
}

// Gives the rectangle of the single cell, not of its block. Body cells above the top row or left
// of the first shown column give an empty one; cells beyond the right or bottom edge still give a
// rectangle, outside the client area.
gfx::Rect GridCtrl::CellRect(GridCell cell) const {
  if (cell.row < 0 || cell.row >= rows_ || cell.column < 0 || cell.column >= columns_) return {};
  if (cell.row >= fixed_rows_ && cell.row < GetTopRow()) return {};
  if (cell.column >= fixed_columns_ && cell.column < GetLeftColumn()) return {};
  const int x = ColumnX(cell.column);
  const int y = RowY(cell.row);
  return {x, y, x + ShownWidth(cell.column), y + ShownHeight(cell.row)};
}

GridCell GridCtrl::CellAt(gfx::Point point) const {
  if (!GetClientRect().Contains(point)) return {};
  // Returns the first index whose far edge lies beyond the point, or -1 past the last one. With a
  // 20 pixel header, top row 4 and rows of 20, y = 45 passes the edge at 40 and stops at 60,
  // giving row 5. Rows of size 0 never move the edge, so they cannot be hit.
  const auto find = [](int from, int to, int start, int at, auto size) {
    for (int i = from, edge = start; i < to; ++i) {
      edge += size(i);
      if (at < edge) return i;
    }
    return -1;
  };
  const auto height = [this](int r) { return ShownHeight(r); };
  const auto width = [this](int c) { return ShownWidth(c); };
  GridCell cell;
  cell.row = point.y < FixedHeight() ? find(0, fixed_rows_, 0, point.y, height)
                                     : find(GetTopRow(), rows_, FixedHeight(), point.y, height);
  cell.column = point.x < FixedWidth() ? find(0, fixed_columns_, 0, point.x, width)
                                       : find(GetLeftColumn(), columns_, FixedWidth(), point.x, width);
  if (cell.row < 0 || cell.column < 0) return {};
  return cell;
}

// The way for code to set the focus cell: unlike MoveFocusFromUser() it neither asks nor tells the
// parent. GridCell{} clears the focus; other cells outside the body are refused.
bool GridCtrl::SetFocusCell(GridCell cell) {
  if (cell != GridCell{} && !IsBodyCell(cell)) return false;
  if (cell != focus_) {
    focus_ = cell;
    Invalidate();
  }
  if (IsBodyCell(cell)) EnsureVisible(cell);
  return true;
}

// Scrolls as little as needed: up or left straight to the cell, down or right one step at a time
// until it fits. With 5 rows fitting from scroll position 0, body row 7 gives position 3.
void GridCtrl::EnsureVisible(GridCell cell) {
  if (!IsBodyCell(cell) || !IsWindow()) return;
  const int body_row = cell.row - fixed_rows_;
  int row = scroll_row_;
  if (body_row < row) {
    row = body_row;
  } else {
    while (row < body_row && body_row >= row + RowsFittingFrom(row)) ++row;
  }
  const int body_column = cell.column - fixed_columns_;
  const int room = GetClientRect().Width() - FixedWidth();
  int column = scroll_column_;
  if (body_column < column) {
    column = body_column;
  } else {
    // Measures from the left edge of body column first to the right edge of the cell. The loop
    // below stops at the cell's own column, so a column wider than the room shows from its left
    // edge.
    const auto right_edge = [&](int first) {
      int x = 0;
      for (int c = fixed_columns_ + first; c <= cell.column; ++c) x += ShownWidth(c);
      return x;
    };
    while (column < body_column && right_edge(column) > room) ++column;
  }
  if (row != scroll_row_) {
    // Only the position is in the mask, so the range and page from UpdateScrollBars() stay as they
    // are.
    scroll_row_ = SetScrollInfo(kSbVert, ScrollInfo{kSifPos, 0, 0, 0, row, 0});
    Invalidate();
  }
  if (column != scroll_column_ && IsWindow()) {
    scroll_column_ = SetScrollInfo(kSbHorz, ScrollInfo{kSifPos, 0, 0, 0, column, 0});
    Invalidate();
  }
}

// The record lives on this stack frame, so the parent may use the pointer only while it handles
// the message. Without a parent the result is 0, which MoveFocusFromUser() takes as consent.
LResult GridCtrl::Notify(int code, GridCell cell) {
  Window* parent = GetParent();
  if (parent == nullptr) return 0;
  NmGridView record;
  record.header = {Handle(), GetDlgCtrlID(), code};
  record.cell = cell;
  return parent->SendMessage(kWmNotify, static_cast<WParam>(GetDlgCtrlID()),
                             reinterpret_cast<LParam>(&record));
}

// The parent is asked first and refuses with a nonzero answer; it is told again once the focus has
// moved. Choosing the current cell again only scrolls it into view, without notifications.
void GridCtrl::MoveFocusFromUser(GridCell cell) {
  if (!IsBodyCell(cell)) return;
  if (cell == focus_) {
    EnsureVisible(cell);
    return;
  }
  const WindowHandle handle = Handle();
  if (Notify(kGvnSelChanging, cell) != 0) return;
  // The parent's handler may have ended the window or shrunk the grid, so both are checked before
  // the cell is used.
  if (Windows().FromHandle(handle) != this || !IsBodyCell(cell)) return;
  focus_ = cell;
  Invalidate();
  EnsureVisible(cell);
  if (Windows().FromHandle(handle) == this) Notify(kGvnSelChanged, cell);
}

void GridCtrl::Scroll(int bar, int code, int thumb) {
  ScrollInfo info;
  info.mask = kSifAll;
  if (!GetScrollInfo(bar, info)) return;
  int pos = info.pos;
  // A page of 0, possible when not even the last row fits, still moves by one.
  const int page = std::max(info.page, 1);
  switch (code) {
    case kSbLineUp:
      --pos;
      break;
    case kSbLineDown:
      ++pos;
      break;
    case kSbPageUp:
      pos -= page;
      break;
    case kSbPageDown:
      pos += page;
      break;
    // A drag's track position holds all 32 bits; the message's 16 serve a request from code.
    case kSbThumbTrack:
    case kSbThumbPosition:
      pos = info.track_pos != info.pos ? info.track_pos : thumb;
      break;
    case kSbTop:
      pos = info.min;
      break;
    case kSbBottom:
      pos = info.max;
      break;
    default:
      return;
  }
  // pos may lie outside the range here, as after a line up from the first row; what counts is the
  // position SetScrollInfo() returns.
  const int now = SetScrollInfo(bar, ScrollInfo{kSifPos, 0, 0, 0, pos, 0});
  int& scrolled = bar == kSbVert ? scroll_row_ : scroll_column_;
  if (now == scrolled) return;
  scrolled = now;
  Invalidate();
}

LResult GridCtrl::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  // By Windows convention lparam is 0 when the message comes from the window's own bars; messages
  // of separate scroll bar controls go to the base class.
  if ((message == kWmVScroll || message == kWmHScroll) && lparam == 0) {
    Scroll(message == kWmVScroll ? kSbVert : kSbHorz, LoWord(wparam), HiWord(wparam));
    return 0;
  }
  return Window::WindowProc(message, wparam, lparam);
}

void GridCtrl::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect(client, GetSysColor(SysColor::kWindow));
  std::vector<int> shown_rows;
  for (int r = 0; r < fixed_rows_; ++r) shown_rows.push_back(r);
  // Includes the last row even when it is only partly visible, since y is tested before the row's
  // height is added.
  for (int r = GetTopRow(), y = FixedHeight(); r < rows_ && y < client.bottom; ++r) {
    shown_rows.push_back(r);
    y += ShownHeight(r);
  }
  std::vector<int> shown_columns;
  for (int c = 0; c < fixed_columns_; ++c) shown_columns.push_back(c);
  for (int c = GetLeftColumn(), x = FixedWidth(); c < columns_ && x < client.right; ++c) {
    shown_columns.push_back(c);
    x += ShownWidth(c);
  }
  std::vector<GridRange> painted;  // covered blocks already drawn
  for (const int row : shown_rows) {
    if (ShownHeight(row) == 0) continue;
    for (const int column : shown_columns) {
      if (ShownWidth(column) == 0) continue;
      // Goes through shown cells rather than anchors, so a block whose anchor is scrolled away is
      // still painted through the part that shows.
      const GridRange range = GetCoveredRange({row, column});
      if (range.bottom > range.top || range.right > range.left) {
        if (std::find(painted.begin(), painted.end(), range) != painted.end()) continue;
        painted.push_back(range);
      }
      PaintCell(canvas, range, client);
    }
  }
}

// The top left cell supplies text and style for the whole block; what the other cells hold is not
// drawn. The rectangle may start left of or above the client area.
void GridCtrl::PaintCell(gfx::Canvas& canvas, const GridRange& range, const gfx::Rect& client) {
  const GridCell cell{range.top, range.left};
  const int x = ColumnX(range.left);
  const int y = RowY(range.top);
  int right = x;
  for (int c = range.left; c <= range.right; ++c) right += ShownWidth(c);
  int bottom = y;
  for (int r = range.top; r <= range.bottom; ++r) bottom += ShownHeight(r);
  const gfx::Rect r{x, y, right, bottom};
  const std::string& value = texts_[Index(cell.row, cell.column)];
  const std::optional<GridCellStyle>& style = styles_[Index(cell.row, cell.column)];
  const bool body = IsBodyCell(cell);
  // The focus may be on any cell of a block, and the whole block is then drawn as current.
  const bool current = body && range.Contains(focus_);
  if (!style) {
    PaintPlainCell(canvas, r, value, body, current);
    return;
  }
  PaintStyledCell(canvas, range, client, r, value, *style, current);
}

void GridCtrl::PaintPlainCell(gfx::Canvas& canvas, const gfx::Rect& r, const std::string& value, bool body,
                              bool current) {
  const gfx::Rect text{r.left + kTextPadding, r.top, r.right - kTextPadding, r.bottom};
  const uint32_t format = gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix;
  if (!body) {
    DrawButtonFace(canvas, r, false);
    WriteText(canvas, *this, value, text, format, GetSysColor(SysColor::kBtnText));
    return;
  }
  // Filled before the grid lines, which would otherwise disappear under the highlight.
  if (current) canvas.FillSolidRect(r, GetSysColor(SysColor::kHighlight));
  // Each cell draws only its right and bottom line; the other two come from its neighbours, so
  // lines stay one pixel wide.
  canvas.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, kGridLineColor);
  canvas.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, kGridLineColor);
  WriteText(canvas, *this, value, text, format,
            current ? GetSysColor(SysColor::kHighlightText) : GetSysColor(SysColor::kWindowText));
  if (current && HasFocus()) canvas.DrawFocusRect({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2});
}

void GridCtrl::PaintStyledCell(gfx::Canvas& canvas, const GridRange& range, const gfx::Rect& client,
                               const gfx::Rect& r, const std::string& value, const GridCellStyle& style,
                               bool current) {
  const GridCell cell{range.top, range.left};
  const gfx::Rect text{r.left + kTextPadding, r.top, r.right - kTextPadding, r.bottom};
  // A block that begins under the headers (scrolled partly away) is cut at their edge.
  gfx::Rect visible = client;
  // Header rows are painted before body rows, so without this limit a block with a negative offset
  // would draw over them.
  if (range.top >= fixed_rows_) visible.top = FixedHeight();
  if (range.left >= fixed_columns_) visible.left = FixedWidth();
  // Paired with RestoreDC() at the end, which keeps the clip, font and colours set here from
  // affecting the next cell.
  const int32_t saved = canvas.SaveDC();
  canvas.IntersectClipRect(visible);
  const bool button = style.kind == GridCellKind::kButton;
  const bool highlight = current && !button;
  canvas.FillSolidRect(r, highlight ? GetSysColor(SysColor::kHighlight) : style.interior);
  canvas.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, kGridLineColor);
  canvas.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, kGridLineColor);
  gfx::Rect text_box = text;
  if (button) {
    // pressed_ holds the anchor of a block, as does cell, so a merged button looks pushed as a
    // whole.
    const bool pushed = pressed_ == cell;
    DrawButtonFace(canvas, {r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}, pushed);
    if (pushed) text_box = {text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
  }
  uint32_t format = gfx::kDtSingleLine | gfx::kDtNoPrefix;
  format |= style.horz == GridHorzAlign::kCenter  ? gfx::kDtCenter
            : style.horz == GridHorzAlign::kRight ? gfx::kDtRight
                                                  : gfx::kDtLeft;
  format |= style.vert == GridVertAlign::kCenter   ? gfx::kDtVCenter
            : style.vert == GridVertAlign::kBottom ? gfx::kDtBottom
                                                   : gfx::kDtTop;
  // A copy, so setting it bold does not change the window's own font.
  gfx::Font font = GetFont();
  if (style.bold) font.weight = gfx::kFwBold;
  canvas.SelectFont(font);
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(highlight ? GetSysColor(SysColor::kHighlightText) : style.text_color);
  canvas.DrawText(value, text_box, format);
  if (highlight && HasFocus()) canvas.DrawFocusRect({r.left + 1, r.top + 1, r.right - 2, r.bottom - 2});
  // A button under the cursor keeps its text and face: the screens' key mark over the face's edge
  // shows where the keys are.
  if (button && current && HasFocus()) {
    const gfx::Color mark = kKeyMarkColour;
    const gfx::Rect face{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
    // The frame is 2 pixels thick on each side, so a face needs at least 5 pixels each way to keep
    // some of its middle.
    if (face.Width() > 4 && face.Height() > 4) {
      canvas.FillSolidRect({face.left, face.top, face.right, face.top + 2}, mark);
      canvas.FillSolidRect({face.left, face.bottom - 2, face.right, face.bottom}, mark);
      canvas.FillSolidRect({face.left, face.top, face.left + 2, face.bottom}, mark);
      canvas.FillSolidRect({face.right - 2, face.top, face.right, face.bottom}, mark);
    }
  }
  canvas.RestoreDC(saved);
}

void GridCtrl::OnLButtonDown(unsigned, gfx::Point point) {
  const WindowHandle handle = Handle();
  SetFocus();
  // Taking the focus runs handlers that may end this window, so no member is touched before this
  // check.
  if (Windows().FromHandle(handle) != this) return;
  const GridCell at = CellAt(point);
  const GridRange range = GetCoveredRange(at);
  const GridCell anchor{range.top, range.left};
  if (at != GridCell{} && IsButtonCell(anchor)) {
    pressed_ = anchor;
    // With the capture the button release arrives even outside the window, so pressed_ does not
    // stay set. A press on a button cell leaves the focus cell where it is.
    SetCapture();
    Invalidate();
    return;
  }
  MoveFocusFromUser(at);
}

void GridCtrl::OnLButtonUp(unsigned, gfx::Point point) {
  if (pressed_ == GridCell{}) return;
  const GridCell pressed = pressed_;
  // Cleared before the capture is released and the click is reported, so code run by either finds
  // no press pending.
  pressed_ = {};
  if (Windows().GetCapture() == this) Windows().ReleaseCapture();
  Invalidate();
  const GridCell at = CellAt(point);
  if (at == GridCell{}) return;
  const GridRange range = GetCoveredRange(at);
  // Counts as a click only when the release is over the same block as the press; the style is
  // checked again because it may have changed in between.
  if (GridCell{range.top, range.left} == pressed && IsButtonCell(pressed)) {
    OnCellButtonClicked(pressed.row, pressed.column);
  }
}

void GridCtrl::OnCellButtonClicked(int row, int column) { Notify(kGvnCellButtonClicked, {row, column}); }

void GridCtrl::OnLButtonDblClk(unsigned, gfx::Point point) {
  const GridCell cell = CellAt(point);
  if (IsBodyCell(cell)) Notify(kNmDblClk, cell);
}

void GridCtrl::OnRButtonDown(unsigned, gfx::Point point) {
  const WindowHandle handle = Handle();
  SetFocus();
  const GridCell cell = CellAt(point);
  if (Windows().FromHandle(handle) != this || !IsBodyCell(cell)) return;
  MoveFocusFromUser(cell);
  // Sent even when the parent refused to move the focus, and with the cell found before any
  // scrolling.
  if (Windows().FromHandle(handle) == this) Notify(kNmRClick, cell);
}

void GridCtrl::OnKeyDown(int virtual_key, unsigned, unsigned) {
  if (rows_ <= fixed_rows_ || columns_ <= fixed_columns_) return;
  const GridCell first{fixed_rows_, fixed_columns_};
  const GridCell last{rows_ - 1, columns_ - 1};
  // Without a focus cell, any movement key only puts the focus on the first body cell; other keys
  // do nothing.
  if (!IsBodyCell(focus_)) {
    switch (virtual_key) {
      case kVkUp:
      case kVkDown:
      case kVkLeft:
      case kVkRight:
      case kVkPrior:
      case kVkNext:
      case kVkHome:
      case kVkEnd:
        MoveFocusFromUser(first);
        return;
      default:
        return;
    }
  }
  if (virtual_key == kVkSpace || virtual_key == kVkReturn) {
    // Space and Return press the button under the cursor, as a click does.
    const GridRange range = GetCoveredRange(focus_);
    const GridCell anchor{range.top, range.left};
    if (IsButtonCell(anchor)) OnCellButtonClicked(anchor.row, anchor.column);
    return;
  }
  const bool control = Windows().IsKeyDown(kVkControl);
  const int page = RowsFittingFrom(scroll_row_);
  GridCell to = focus_;
  switch (virtual_key) {
    case kVkUp:
      --to.row;
      break;
    case kVkDown:
      ++to.row;
      break;
    case kVkLeft:
      --to.column;
      break;
    case kVkRight:
      ++to.column;
      break;
    case kVkPrior:
      to.row -= page;
      break;
    case kVkNext:
      to.row += page;
      break;
    case kVkHome:
      to = control ? first : GridCell{focus_.row, first.column};
      break;
    case kVkEnd:
      to = control ? last : GridCell{focus_.row, last.column};
      break;
    default:
      return;
  }
  // Keeps the target inside the body: with 10 rows, the focus on row 8 and a page of 5, page down
  // asks for 13 and gets 9. At the edge the target equals focus_, so no notification is sent.
  to.row = std::clamp(to.row, first.row, last.row);
  to.column = std::clamp(to.column, first.column, last.column);
  MoveFocusFromUser(to);
}

void GridCtrl::OnSetFocus(Window* old_focus) {
  Window::OnSetFocus(old_focus);
  // The base handler may have passed the focus on, hence the second look. The repaint is needed
  // because the focus frame is drawn only while the grid has the focus.
  if (HasFocus() && IsBodyCell(focus_)) InvalidateRect(CellRect(focus_));
}

void GridCtrl::OnKillFocus(Window*) {
  if (IsBodyCell(focus_)) InvalidateRect(CellRect(focus_));
}

}  // namespace win
