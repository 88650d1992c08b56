/*
 * Shows one page of the beats of the selected template class as a grid of ECG strips, and lets the
 * user select cells by mouse or keyboard. A cell offset plus the window's first row gives an entry
 * of the class list, which gives a beat index, which gives the strip and the document position.
 * Cursor and selection are kept as pixel offsets of cell corners, so they depend on the cell size
 * and are converted when a layout changes it. Selection frames are XOR drawn: code that changes
 * the selection must first remove a frame in the style it was drawn with, or repaint the area.
 * After a change of class or first row the strips have to be rebuilt before the repaint.
 */
#include "layouts/beat_page_area.h"

#include <algorithm>
#include <string>

#include "analysis/editing/template_class_edits.h"
#include "document/display_mode.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/beat_page_window.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"
#include "views/preset_font.h"
#include "win/window.h"

namespace {

constexpr gfx::Color kRed = 0x0000FF;
// Strips keep this far from the left and right edge of their cell, for the frames.
constexpr int kStripLeftMargin = 5;
constexpr int kStripRightMargin = 8;

// Right and bottom edges are outside, so two rectangles sharing an edge never both claim a point.
bool Contains(const gfx::Rect& rect, gfx::Point p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

// How many whole cell sizes an offset holds, by repeated subtraction of the old size.
int WholeCells(int offset, double size) {
  // With size 100 an offset of 250 leaves 150, then 50, and gives 2. The size must be above 0 or
  // the loop would not end; OnLayout checks that before it calls.
  int count = 0;
  for (double rest = offset; rest >= size; rest -= size) ++count;
  return count;
}

// An index from the settings outside 0-3 takes the nearest end of the table instead of reading
// past it.
template <typename T>
T Clamped(const T (&table)[4], int index) {
  return table[std::clamp(index, 0, 3)];
}

}  // namespace

CBeatPageAreaConfig::~CBeatPageAreaConfig() = default;

std::unique_ptr<CViewArea> CBeatPageAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CBeatPageArea>(this, doc);
}

CBeatPageArea::CBeatPageArea(CBeatPageAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

// An area destroyed between button press and release would otherwise leave the mouse captured.
CBeatPageArea::~CBeatPageArea() {
  if (capturing_) win::Windows().ReleaseCapture();
}

// The class on show

const TTemplateList* CBeatPageArea::ClassList() const {
  // Looks the class up anew on each call, so a changed template row takes effect at once. The list
  // belongs to the document's recording data. Null means no document, no valid row, or a row whose
  // family or class index is out of range.
  if (document_ == nullptr) return nullptr;
  const std::vector<TTemplateClassEntry>& rows = document_->GetTemplateClassList();
  const int row = document_->GetSelectedTemplateRow();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  const TTemplateClassEntry& entry = rows[static_cast<size_t>(row)];
  if (entry.family < TTemplateClassEntry::kFamilyVES || entry.family > TTemplateClassEntry::kFamilySVES)
    return nullptr;
  if (entry.class_index < 0 || entry.class_index >= TRecordingData::kTemplateClasses) return nullptr;
  return &document_->GetRecordingData().TemplateClasses(entry.family)[static_cast<size_t>(entry.class_index)];
}

// Both outputs are set to -1 before the first test. Callers that ignore the result, such as
// AppendSelectionRecords, rely on that to mark an entry without a beat.
bool CBeatPageArea::BeatOfEntry(int entry, int& beat, SamplePos& position) const {
  beat = -1;
  position = SamplePos(-1);
  const TTemplateList* list = ClassList();
  if (list == nullptr || entry < 0 || entry >= list->GetSize()) return false;
  const int index = list->GetAt(entry).GetBeatIndex();
  const TQRSList& beats = document_->GetQRSList();
  if (index < 0 || index >= beats.GetSize()) return false;
  beat = index;
  position = SamplePos(beats.ElementAt(index)->GetPosition());
  return true;
}

int CBeatPageArea::FirstRow() const { return page_wnd_ != nullptr ? page_wnd_->GetFirstRow() : 0; }

void CBeatPageArea::SetFirstRow(int row) {
  if (page_wnd_ != nullptr) page_wnd_->SetFirstRow(row);
}

// Takes an offset within the area, not a window point. With 3 columns, cells of 100 x 50 and first
// row 4, the offset (200, 50) gives (4 + 1) * 3 + 2 = 17. The result may lie past the end of the
// class; callers check it against the list.
int CBeatPageArea::EntryIndexAt(int x, int y) const {
  const int w = CellWidth();
  const int h = CellHeight();
  if (w <= 0 || h <= 0) return -1;
  return (FirstRow() + y / h) * columns_ + x / w;
}

CBeatPageArea::PageInfo CBeatPageArea::GetPageInfo() const {
  const TTemplateList* list = ClassList();
  const int n = list != nullptr ? list->GetSize() : 0;
  // One past the last entry that fits on this page. With 3 columns, 4 rows and first row 4 it is
  // 24, so this is page 24 / 12 = 2; a class of 25 beats has (25 + 11) / 12 = 3 pages and a next
  // one. Columns and rows must not be 0 here.
  const int b = columns_ * (FirstRow() + rows_);
  const int per_page = columns_ * rows_;
  return {b / per_page, (n + per_page - 1) / per_page, b < n};
}

// Geometry and cells

gfx::Rect CBeatPageArea::CellRect(int x, int y) const {
  return {rect_.left + x, rect_.top + y, rect_.left + x + CellWidth(), rect_.top + y + CellHeight()};
}

// Gives the offset of the cell's upper left corner, the form in which cursor and selection are
// stored. The outputs are left alone when the point hits no cell.
bool CBeatPageArea::CellAt(gfx::Point point, int& x, int& y) const {
  const int w = CellWidth();
  const int h = CellHeight();
  if (!Contains(rect_, point) || w <= 0 || h <= 0) return false;
  // A point on a border belongs to the left or upper cell.
  int column = 0;
  // The strict comparison puts a border point to the left: with a width of 100, offset 100 is
  // still column 0 and 101 is column 1.
  for (int rest = point.x - rect_.left; rest > w; rest -= w) ++column;
  int row = 0;
  for (int rest = point.y - rect_.top; rest > h; rest -= h) ++row;
  // The pixels right of and below the grid (the area is rarely a multiple of the cells) belong to
  // no cell; counted on they would name the first cell of the next row.
  if (column >= columns_ || row >= rows_) return false;
  x = column * w;
  y = row * h;
  return true;
}

// Compares offsets exactly, which works because stored offsets are whole multiples of the current
// cell size.
int CBeatPageArea::FindSelected(int x, int y) const {
  for (size_t i = 0; i < selection_x_.size(); ++i)
    if (selection_x_[i] == x && selection_y_[i] == y) return static_cast<int>(i);
  return -1;
}

// Cell numbers count from the top left of the page, without the first row, and come in the order
// of selection rather than of position.
std::vector<int> CBeatPageArea::SelectedCells() const {
  std::vector<int> cells;
  const int w = CellWidth();
  const int h = CellHeight();
  if (w <= 0 || h <= 0) return cells;
  for (size_t i = 0; i < selection_x_.size(); ++i)
    cells.push_back(selection_y_[i] / h * columns_ + selection_x_[i] / w);
  return cells;
}

// Changes the lists without drawing. The caller removes the old frames beforehand or invalidates
// the area.
void CBeatPageArea::SelectCursorAlone() {
  selection_x_.assign(1, cursor_x_);
  selection_y_.assign(1, cursor_y_);
  current_entry_ = 0;
}

// Strips

int CBeatPageArea::ChannelGap() const {
  // The setting is an index into the distance factors; the factor times the screen scale is cut to
  // whole pixels.
  const SettingsStore& settings = document_->GetSettings();
  const int index = std::clamp(settings.Int(SettingKey::kTemplatesDetailsDistance), 0, 4);
  return static_cast<int>(document_->GetViewFields().screen_scale * kDistanceFactors[index]);
}

// Speed, gain, colour and channel gap are read from the settings here and stay with the painter,
// so a changed setting shows only after the strip is made again.
std::unique_ptr<CECGStripPainter> CBeatPageArea::MakeStrip(int beat, const gfx::Rect& rect) const {
  const SettingsStore& settings = document_->GetSettings();
  const int colour = std::clamp(settings.Int(SettingKey::kColorNormal), 0, 14);
  const CECGStripPainter::Look look{
      .rect = rect,
      .trace_colour = CECGStripPainter::kDisplayColours[static_cast<size_t>(colour)],
      .speed_mm_s = Clamped(kSpeeds, settings.Int(SettingKey::kResDetailsSpeed)),
      .gain_mm_mv = Clamped(kGains, settings.Int(SettingKey::kResDetailsAmplitude)),
      .duration_s = kStripSeconds};
  auto painter =
      std::make_unique<CECGStripPainter>(*document_, nullptr, look, CECGStripPainter::AroundBeat{beat});
  painter->Prepare();
  painter->SetChannelGap(ChannelGap());
  return painter;
}

void CBeatPageArea::BuildStrips() {
  strips_.clear();
  if (document_ == nullptr || ClassList() == nullptr) return;
  win::Windows().BeginWaitCursor();
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      int beat = -1;
      SamplePos position;
      // Entries run row by row, so the first one without a beat normally marks the end of the
      // class and the remaining cells stay empty. The wait cursor has to be ended on this exit
      // too.
      if (!BeatOfEntry((FirstRow() + r) * columns_ + c, beat, position)) {
        win::Windows().EndWaitCursor();
        return;
      }
      const gfx::Rect cell = CellRect(c * CellWidth(), r * CellHeight());
      strips_.push_back({beat, MakeStrip(beat, {cell.left + kStripLeftMargin, cell.top,
                                                cell.right - kStripRightMargin, cell.bottom})});
    }
  }
  win::Windows().EndWaitCursor();
}

void CBeatPageArea::RenewStrip(int beat, int x, int y) {
  // Searches by beat, not by cell; a beat that is not on the page changes nothing. The caller
  // supplies the offset of the cell that holds it.
  const auto it =
      std::find_if(strips_.begin(), strips_.end(), [beat](const Strip& s) { return s.beat_index == beat; });
  if (it == strips_.end()) return;
  it->painter = MakeStrip(beat, CellRect(x, y));
  Invalidate();
}

// The painter stays owned by the strip list, so the pointer is good only until the strips are
// rebuilt or this one is renewed.
const CECGStripPainter* CBeatPageArea::StripOf(int beat_index) const {
  for (const Strip& strip : strips_)
    if (strip.beat_index == beat_index) return strip.painter.get();
  return nullptr;
}

// Drawing

CBeatPageArea::FrameColours CBeatPageArea::FrameColoursFor(const gfx::Canvas& screen) {
  // A device with more than 8 bits per pixel reports -1 colours, which selects the true-colour
  // pair.
  if (screen.GetDeviceCaps(gfx::DeviceCap::kNumColors) == -1) return {kCurrentTrueColour, kOtherTrueColour};
  return {kCurrentPaletteColour, kOtherPaletteColour};
}

void CBeatPageArea::CreatePens(const gfx::Canvas* screen) {
  const FrameColours colours =
      screen != nullptr ? FrameColoursFor(*screen) : FrameColours{kCurrentTrueColour, kOtherTrueColour};
  current_pen_ = {gfx::PenStyle::kSolid, 1, colours.current};
  current_brush_ = {gfx::BrushStyle::kSolid, colours.current};
  other_pen_ = {gfx::PenStyle::kSolid, 1, colours.other};
  other_brush_ = {gfx::BrushStyle::kSolid, colours.other};
}

// Since drawing twice restores the screen, a frame must be removed in the style it was drawn in.
// Changing a cell from one style to the other therefore takes two calls: the old style, then the
// new one.
void CBeatPageArea::DrawCellFrame(gfx::Canvas& dc, int x, int y, Style style) const {
  const bool current = style == Style::kCurrent;
  const gfx::Pen old_pen = dc.SelectPen(current ? current_pen_ : other_pen_);
  const gfx::Brush old_brush = dc.SelectBrush(current ? current_brush_ : other_brush_);
  const gfx::Rop2 old_rop = dc.SetROP2(gfx::Rop2::kXorPen);
  // Both rectangles filled: the fills cancel inside, leaving a band that a second drawing removes.
  const gfx::Rect cell = CellRect(x, y);
  dc.Rectangle(cell);
  dc.Rectangle(cell.left + kFrameWidth, cell.top + kFrameWidth, cell.right - kFrameWidth,
               cell.bottom - kFrameWidth);
  dc.SetROP2(old_rop);
  dc.SelectBrush(old_brush);
  dc.SelectPen(old_pen);
}

// The marks follow the settings at every paint, while the strips keep the speed and gain they were
// built with. The two agree only if the strips are rebuilt after such a change. With a scale of 40
// and a speed of 25 the time mark measures 40 * 25 * 0.1 = 100 pixels, before the few pixels added
// for its ends.
void CBeatPageArea::DrawCalibration(gfx::Canvas& dc) const {
  const SettingsStore& settings = document_->GetSettings();
  const double scale = document_->GetViewFields().screen_scale;
  const int h = static_cast<int>(scale * Clamped(kSpeeds, settings.Int(SettingKey::kResDetailsSpeed)) * 0.1);
  const int v =
      static_cast<int>(scale * Clamped(kGains, settings.Int(SettingKey::kResDetailsAmplitude)) * 0.1);
  const int left = rect_.left;
  const int bottom = rect_.bottom;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kRed});
  dc.MoveTo(left + 5, bottom - 30);
  dc.LineTo(left + 5, bottom - v - 31);
  dc.MoveTo(left + 4, bottom - 30);
  dc.LineTo(left + 7, bottom - 30);
  dc.MoveTo(left + 4, bottom - v - 31);
  dc.LineTo(left + 7, bottom - v - 31);
  dc.MoveTo(left + 10, bottom - 5);
  dc.LineTo(left + h + 11, bottom - 5);
  dc.MoveTo(left + 9, bottom - 4);
  dc.LineTo(left + 9, bottom - 7);
  dc.MoveTo(left + h + 11, bottom - 4);
  dc.LineTo(left + h + 11, bottom - 7);
  dc.SelectPen(old_pen);

  // Font, text colour and background mode are not put back here or in DrawPageText; the SaveDC and
  // RestoreDC pair in Draw does that.
  CPresetFont fonts;
  if (const gfx::Font* font = fonts.Select(2)) dc.SelectFont(*font);
  dc.SetTextColor(kRed);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  const uint32_t centred = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
  gfx::Rect seconds{left + 8, bottom - 17, left + h + 13, bottom - 7};
  dc.DrawText("1" + platform::LoadString(kSecondString), seconds, centred);
  gfx::Rect millivolts{left + 10, bottom - v - 36, left + 40, bottom - 25};
  dc.DrawText("1" + platform::LoadString(kMillivoltString), millivolts, centred);
}

void CBeatPageArea::DrawPageText(gfx::Canvas& dc) const {
  const PageInfo info = GetPageInfo();
  CPresetFont fonts;
  if (const gfx::Font* font = fonts.Select(3)) dc.SelectFont(*font);
  dc.SetTextColor(kRed);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  const std::string text = platform::LoadString(kPageString) + " " + std::to_string(info.page) + " / " +
                           std::to_string(info.count);
  gfx::Rect box{rect_.left, rect_.bottom - 15, rect_.right - 5, rect_.bottom};
  dc.DrawText(text, box, gfx::kDtRight | gfx::kDtVCenter | gfx::kDtSingleLine);
}

void CBeatPageArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (document_ == nullptr) return;
  const int saved = dc.SaveDC();
  for (const Strip& strip : strips_) strip.painter->DrawTo(&dc, false, false, false, true);
  DrawCalibration(dc);
  DrawPageText(dc);
  // Frames come last because they XOR what is already painted. A strip drawn afterwards would
  // damage them, and a later second drawing would no longer remove them.
  for (size_t i = 0; i < selection_x_.size(); ++i)
    DrawCellFrame(dc, selection_x_[i], selection_y_[i],
                  static_cast<int>(i) == current_entry_ ? Style::kCurrent : Style::kOther);
  dc.RestoreDC(saved);
  // Remembers the cell size the stored offsets belong to; OnLayout divides by it to carry cursor
  // and selection over to a new size.
  last_cell_width_ = CellWidth();
  last_cell_height_ = CellHeight();
}

void CBeatPageArea::Invalidate() {
  if (page_wnd_ != nullptr && page_wnd_->IsWindow()) page_wnd_->InvalidateRect(rect_);
}

// Life cycle

void CBeatPageArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  page_wnd_ = FindBeatPageWindow(config_);
  first_layout_ = true;
  if (page_wnd_ != nullptr && page_wnd_->IsWindow()) {
    // The device context is needed only to ask for the colour depth; the pens are kept for later
    // drawing.
    win::ClientDc screen(*page_wnd_);
    CreatePens(&screen.Canvas());
  } else {
    CreatePens(nullptr);
  }
  // Puts the cursor cell in the selection, so that it starts with one entry. ToggleCell keeps it
  // from becoming empty.
  selection_x_.push_back(cursor_x_);
  selection_y_.push_back(cursor_y_);
}

void CBeatPageArea::OnLayout(int left, int top, int right, int bottom) {
  columns_ = kColumns;
  rows_ = kRows;
  const int w = CellWidth();
  const int h = CellHeight();
  if (first_layout_) {
    first_layout_ = false;
    // A beat that was requested before the area existed is used once and then reset to -1. Only
    // its place on the page is worked out: with 3 columns and 4 rows, entry 17 gives 17 % 12 = 5,
    // column 2 of row 1. The window's first row must already name the matching page.
    int32_t& pending = document_->GetViewFields().pending_beat_in_class;
    if (pending != -1) {
      const int e = pending % (columns_ * rows_);
      cursor_x_ = w * (e % columns_);
      cursor_y_ = h * (e / columns_);
      pending = -1;
      SelectCursorAlone();
    }
  }
  // Moves the offsets to the new cell size by way of whole cells: at an old width of 100 and a new
  // one of 120, offset 200 is 2 cells and becomes 240. Without this they would no longer match a
  // cell corner. Nothing has been recorded before the first paint.
  if (last_cell_width_ > 0 && last_cell_height_ > 0) {
    for (size_t i = 0; i < selection_x_.size(); ++i) {
      selection_x_[i] = WholeCells(selection_x_[i], last_cell_width_) * w;
      selection_y_[i] = WholeCells(selection_y_[i], last_cell_height_) * h;
    }
    cursor_x_ = WholeCells(cursor_x_, last_cell_width_) * w;
    cursor_y_ = WholeCells(cursor_y_, last_cell_height_) * h;
  }
  ShowCursorBeat();
  BuildStrips();
}

// Position and hints

void CBeatPageArea::ShowEntryBeat(int x, int y) {
  // Moves the document's position but tells no view; callers send the hint afterwards. For a cell
  // without a beat the position stays as it was.
  int beat = -1;
  SamplePos position;
  if (!BeatOfEntry(EntryIndexAt(x, y), beat, position)) return;
  document_->SetCurrentPosition(document_->SamplesToMs(position));
}

void CBeatPageArea::ShowCursorBeat() { ShowEntryBeat(cursor_x_, cursor_y_); }

void CBeatPageArea::SendHint(int hint_number) { document_->UpdateAllViews(nullptr, hint_number); }

void CBeatPageArea::CommonTail() {
  // The position is set before the hint goes out, so views that answer the hint already read the
  // new one.
  SelectCursorAlone();
  Invalidate();
  ShowCursorBeat();
  SendHint(hint::kNavigationRebuild);
}

// Selection

gfx::Canvas* CBeatPageArea::SelectionDc() const { return dc_ ? &dc_->Canvas() : nullptr; }

void CBeatPageArea::FrameCell(int x, int y, Style style) const {
  // A device context is held only from button press to release and during a keyboard step; outside
  // these the call draws nothing.
  if (gfx::Canvas* dc = SelectionDc()) DrawCellFrame(*dc, x, y, style);
}

void CBeatPageArea::SelectCell(gfx::Point point, SelectMode mode) {
  if (mode == SelectMode::kClearAllButCursor) {
    // The point is not used in this mode. The cells being dropped carry the other style, so that
    // style removes them; the cursor's own frame stays on the screen.
    for (size_t i = 0; i < selection_x_.size(); ++i)
      if (selection_x_[i] != cursor_x_ || selection_y_[i] != cursor_y_)
        FrameCell(selection_x_[i], selection_y_[i], Style::kOther);
    SelectCursorAlone();
    return;
  }

  int x = 0;
  int y = 0;
  if (!CellAt(point, x, y)) return;
  const TTemplateList* list = ClassList();
  // A click on an empty cell after the last beat leaves the selection as it is.
  if (list == nullptr || EntryIndexAt(x, y) >= list->GetSize()) return;
  const int selected = FindSelected(x, y);

  // A right press on a selected cell keeps a multiple selection together.
  if (mode == SelectMode::kRight && selected >= 0) return;
  if (mode == SelectMode::kPlain || mode == SelectMode::kRight) {
    SelectCellAlone(x, y);
  } else if (mode == SelectMode::kToggle) {
    ToggleCell(x, y, selected);
  } else {
    SelectRangeTo(x, y);
  }
}

void CBeatPageArea::SelectCellAlone(int x, int y) {
  // The old frames must go before the lists are overwritten, since the lists are the sole record
  // of where the frames are and which one is current.
  for (size_t i = 0; i < selection_x_.size(); ++i)
    FrameCell(selection_x_[i], selection_y_[i],
              static_cast<int>(i) == current_entry_ ? Style::kCurrent : Style::kOther);
  ShowEntryBeat(x, y);
  cursor_x_ = x;
  cursor_y_ = y;
  SelectCursorAlone();
  FrameCell(x, y, Style::kCurrent);
}

void CBeatPageArea::ToggleCell(int x, int y, int selected) {
  // The last selected cell cannot be toggled off, so after a removal there is still an entry to
  // become current.
  if (selected >= 0 && selection_x_.size() == 1) return;
  if (selected >= 0 && x == cursor_x_ && y == cursor_y_) {
    FrameCell(x, y, Style::kCurrent);
    selection_x_.erase(selection_x_.begin() + selected);
    selection_y_.erase(selection_y_.begin() + selected);
    // The entry that moved into the gap becomes current, or the last one if there is none:
    // removing index 2 of three gives min(2, 1) = 1.
    current_entry_ = std::min(selected, static_cast<int>(selection_x_.size()) - 1);
    cursor_x_ = selection_x_[static_cast<size_t>(current_entry_)];
    cursor_y_ = selection_y_[static_cast<size_t>(current_entry_)];
    // The new current cell was framed in the other style, so that frame is removed before the
    // current one is drawn.
    FrameCell(cursor_x_, cursor_y_, Style::kOther);
    FrameCell(cursor_x_, cursor_y_, Style::kCurrent);
    ShowEntryBeat(x, y);
  } else if (selected >= 0) {
    FrameCell(x, y, Style::kOther);
    selection_x_.erase(selection_x_.begin() + selected);
    selection_y_.erase(selection_y_.begin() + selected);
    // Entries behind the erased one move down by one; the index must follow to keep naming the
    // same cell.
    if (selected < current_entry_) --current_entry_;
  } else {
    const size_t current = static_cast<size_t>(current_entry_);
    // The cell that was current stays selected but changes to the other style, as only one cell is
    // current.
    if (current < selection_x_.size()) {
      FrameCell(selection_x_[current], selection_y_[current], Style::kCurrent);
      FrameCell(selection_x_[current], selection_y_[current], Style::kOther);
    }
    ShowEntryBeat(x, y);
    selection_x_.push_back(x);
    selection_y_.push_back(y);
    current_entry_ = static_cast<int>(selection_x_.size()) - 1;
    cursor_x_ = x;
    cursor_y_ = y;
    FrameCell(x, y, Style::kCurrent);
  }
}

// From the current cell to the clicked one in row-major order, either way.
void CBeatPageArea::SelectRangeTo(int x, int y) {
  const size_t current = static_cast<size_t>(current_entry_);
  if (current >= selection_x_.size()) return;
  cursor_x_ = selection_x_[current];
  cursor_y_ = selection_y_[current];
  const int w = CellWidth();
  const int h = CellHeight();
  // Cell numbers within the page. With 3 columns, going from row 1, column 2 to row 0, column 1
  // covers cells 5 down to 1; the loop runs upwards over the same cells. Cells selected outside
  // the range stay selected.
  const int from = cursor_y_ / h * columns_ + cursor_x_ / w;
  const int to = y / h * columns_ + x / w;
  FrameCell(cursor_x_, cursor_y_, Style::kCurrent);
  FrameCell(cursor_x_, cursor_y_, Style::kOther);
  for (int cell = std::min(from, to); cell <= std::max(from, to); ++cell) {
    const int cx = cell % columns_ * w;
    const int cy = cell / columns_ * h;
    // Adding a selected cell again would store it twice, and its second frame would erase the
    // first.
    if (FindSelected(cx, cy) >= 0) continue;
    selection_x_.push_back(cx);
    selection_y_.push_back(cy);
    FrameCell(cx, cy, Style::kOther);
  }
  // The clicked cell becomes current, also when it was selected before: its frame must show it.
  current_entry_ = FindSelected(x, y);
  FrameCell(x, y, Style::kOther);
  FrameCell(x, y, Style::kCurrent);
  cursor_x_ = x;
  cursor_y_ = y;
}

// Keyboard steps

bool CBeatPageArea::StepBack() {
  const int w = CellWidth();
  const int h = CellHeight();
  int x = cursor_x_ - w;
  int y = cursor_y_;
  int first = FirstRow();
  // Wraps to the last column of the row above, and from the top row to the last row of the
  // previous page. With 3 columns, 4 rows and first row 4, the top left cell is entry 12; the step
  // gives first row 0, row 3, column 2, which is entry 11.
  if (x < 0) {
    x = w * (columns_ - 1);
    y -= h;
    if (y < 0) {
      first -= rows_;
      y = h * (rows_ - 1);
      // The members are still untouched, so a refused step leaves cursor and page as they were.
      if (first < 0) return false;
    }
  }
  cursor_x_ = x;
  cursor_y_ = y;
  SetFirstRow(first);
  return true;
}

// Mirrors StepBack, turning the page only if the class has more entries. Within a page it does not
// test whether the next cell holds a beat; StepCursor checks that first.
bool CBeatPageArea::StepForward() {
  const int w = CellWidth();
  const int h = CellHeight();
  int x = cursor_x_ + w;
  int y = cursor_y_;
  int first = FirstRow();
  if (x > w * (columns_ - 1)) {
    x = 0;
    y += h;
    if (y > h * (rows_ - 1)) {
      if (!GetPageInfo().has_next) return false;
      first += rows_;
      y = 0;
    }
  }
  cursor_x_ = x;
  cursor_y_ = y;
  SetFirstRow(first);
  return true;
}

void CBeatPageArea::StepCursor(bool forward) {
  if (page_wnd_ == nullptr || !page_wnd_->IsWindow()) return;
  dc_ = std::make_unique<win::ClientDc>(*page_wnd_);
  // Reduces the selection to the cursor cell. The next line then removes that cell's frame, which
  // must happen before the step changes the cursor.
  SelectCell({}, SelectMode::kClearAllButCursor);
  DrawCellFrame(dc_->Canvas(), cursor_x_, cursor_y_, Style::kCurrent);
  const TTemplateList* list = ClassList();
  const int entry = EntryIndexAt(cursor_x_, cursor_y_);
  const int first = FirstRow();
  const bool can = list != nullptr && (forward ? entry < list->GetSize() - 1 : entry > 0);
  if (can && (forward ? StepForward() : StepBack())) {
    // A step within the page needs only the frames redrawn; a turned page needs new strips and a
    // full repaint.
    if (FirstRow() != first) {
      BuildStrips();
      Invalidate();
    }
    ShowCursorBeat();
    SendHint(hint::kNavigationRebuild);
  }
  SelectCursorAlone();
  // Also runs when no step was possible, because the frame was removed above and has to come back.
  DrawCellFrame(dc_->Canvas(), cursor_x_, cursor_y_, Style::kCurrent);
  dc_.reset();
}

void CBeatPageArea::SelectPreviousBeat() { StepCursor(false); }

void CBeatPageArea::SelectNextBeat() { StepCursor(true); }

// Area messages

int CBeatPageArea::BeginSelection(bool right_button, unsigned flags, gfx::Point point) {
  if (!Contains(rect_, point) || page_wnd_ == nullptr || !page_wnd_->IsWindow()) return 0;
  // The right button ignores the keys, and Control wins over Shift when both are held.
  SelectMode mode = SelectMode::kPlain;
  if (right_button)
    mode = SelectMode::kRight;
  else if ((flags & win::kMkControl) != 0)
    mode = SelectMode::kToggle;
  else if ((flags & win::kMkShift) != 0)
    mode = SelectMode::kRange;
  // With the capture, the release reaches this window even when the mouse has left it. The release
  // ends what is begun here: capture, device context and flag.
  page_wnd_->SetCapture();
  capturing_ = true;
  dc_ = std::make_unique<win::ClientDc>(*page_wnd_);
  SelectCell(point, mode);
  return 1;
}

void CBeatPageArea::AppendSelectionRecords(std::vector<CHitRecord>& records) const {
  for (size_t i = 0; i < selection_x_.size(); ++i) {
    CHitRecord record{0, 0, CHitRecord::kBeat};
    // The result is ignored on purpose of the fixed layout: a cell without a beat still yields a
    // record, with -1 as index and position, so records and selected cells correspond one to one.
    BeatOfEntry(EntryIndexAt(selection_x_[i], selection_y_[i]), record.index, record.position);
    records.push_back(record);
  }
}

void CBeatPageArea::SelectCurrentEntry() {
  const size_t current = static_cast<size_t>(current_entry_);
  if (current >= selection_x_.size() || page_wnd_ == nullptr || !page_wnd_->IsWindow()) return;
  dc_ = std::make_unique<win::ClientDc>(*page_wnd_);
  const gfx::Rect cell = CellRect(selection_x_[current], selection_y_[current]);
  // Acts like a plain click, so a multiple selection shrinks to this cell. The point lies one
  // pixel inside because CellAt gives a point on the border to the neighbouring cell.
  SelectCell({cell.left + 1, cell.top + 1}, SelectMode::kPlain);
  dc_.reset();
}

int CBeatPageArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  // A null lparam means the caller wants no value back.
  const auto int_out = [lparam](int value) {
    if (lparam != 0) *reinterpret_cast<int*>(lparam) = value;
  };
  switch (msg) {
    case areamsg::kMouseMove:
      return 1;
    case areamsg::kLeftButtonDown:
    case areamsg::kRightButtonDown:
      return BeginSelection(msg == areamsg::kRightButtonDown, static_cast<unsigned>(wparam),
                            *reinterpret_cast<const gfx::Point*>(lparam));
    case areamsg::kLeftButtonUp:
    case areamsg::kRightButtonUp:
      // A release without a press that began in this area is left to others.
      if (!capturing_) return 0;
      win::Windows().ReleaseCapture();
      dc_.reset();
      capturing_ = false;
      // Other views are told once, at the release, and not while the selection is being made.
      SendHint(hint::kNavigationRebuild);
      return 1;
    case areamsg::kBeatAtPoint: {
      auto* hit = reinterpret_cast<CHitRecord*>(lparam);
      hit->kind = CHitRecord::kBeat;
      BeatOfEntry(EntryIndexAt(cursor_x_, cursor_y_), hit->index, hit->position);
      return 1;
    }
    case areamsg::kPositionPaged:
    case areamsg::kPositionFromCursor:
      SendHint(hint::kPositionMoved);
      return 1;
    case CBeatPageWnd::kMsgSelectionRecords:
      AppendSelectionRecords(*reinterpret_cast<std::vector<CHitRecord>*>(lparam));
      return 1;
    case areamsg::kBeatPageRefresh:
      BuildStrips();
      cursor_x_ = 0;
      cursor_y_ = 0;
      CommonTail();
      return 1;
    case areamsg::kBeatPageOpenAt: {
      // The first row has to be set before the strips are built, as it decides which entries they
      // show. The offset is in pixels and should be a cell corner; without one the cursor goes to
      // the top left.
      SetFirstRow(static_cast<int>(wparam));
      BuildStrips();
      const auto* offset = reinterpret_cast<const COffsetParam*>(lparam);
      cursor_x_ = offset != nullptr ? offset->x : 0;
      cursor_y_ = offset != nullptr ? offset->y : 0;
      CommonTail();
      return 1;
    }
    case areamsg::kBeatPageRows:
      int_out(rows_);
      return 1;
    case areamsg::kBeatPageColumns:
      int_out(columns_);
      return 1;
    case areamsg::kBeatPageHasNext:
      int_out(GetPageInfo().has_next ? 1 : 0);
      return 1;
    case areamsg::kBeatPageCursorClass: {
      int beat = -1;
      SamplePos position;
      const bool found = BeatOfEntry(EntryIndexAt(cursor_x_, cursor_y_), beat, position);
      int_out(found ? document_->GetQRSList().ElementAt(beat)->GetClass() : -1);
      return 1;
    }
    case areamsg::kBeatPageRenewBeat:
      RenewStrip(static_cast<int>(wparam), cursor_x_, cursor_y_);
      return 1;
    case areamsg::kBeatPageRect:
      *reinterpret_cast<gfx::Rect*>(lparam) = rect_;
      return 1;
    case areamsg::kBeatPageRenewEntry: {
      // Two integers: the beat index, then the index in the selection whose cell the strip is
      // drawn in.
      const int* renew = reinterpret_cast<const int*>(lparam);
      const size_t entry = static_cast<size_t>(renew[1]);
      if (renew[1] >= 0 && entry < selection_x_.size())
        RenewStrip(renew[0], selection_x_[entry], selection_y_[entry]);
      return 1;
    }
    case areamsg::kBeatPageSelectionCount:
      int_out(static_cast<int>(selection_x_.size()));
      return 1;
    case areamsg::kBeatPageSelectEntry:
      SelectCurrentEntry();
      return 1;
    case CBeatPageWnd::kMsgPreviousBeat:
      // Carried out here, yet answered with 0, unlike most of the other messages.
      SelectPreviousBeat();
      return 0;
    case CBeatPageWnd::kMsgNextBeat:
      SelectNextBeat();
      return 0;
    case CBeatPageWnd::kCmdDistanceUp:
    case CBeatPageWnd::kCmdDistanceDown: {
      // The gap is changed in the existing painters, with no rebuild. Strips made later take their
      // gap from the settings again.
      const int step = static_cast<int>(document_->GetViewFields().screen_scale * kGapStep);
      for (Strip& strip : strips_)
        strip.painter->AddChannelGap(msg == CBeatPageWnd::kCmdDistanceUp ? step : -step);
      Invalidate();
      return 1;
    }
    case CBeatPageWnd::kCmdSpeedUp:
    case CBeatPageWnd::kCmdSpeedDown:
    case CBeatPageWnd::kCmdAmplitudeUp:
    case CBeatPageWnd::kCmdAmplitudeDown:
      // Painters fix speed and gain when they are made, so new ones are needed. The settings must
      // already hold the new value when the command arrives, as it is not changed here.
      BuildStrips();
      Invalidate();
      return 1;
    default:
      return 0;
  }
}

// Document hints

bool CBeatPageArea::ClampCursorToClass() {
  const TTemplateList* list = ClassList();
  const int count = list != nullptr ? list->GetSize() : 0;
  // After beats have left the class the cursor may point past its end. With 12 beats left and the
  // cursor on entry 13, two steps back reach entry 11, turning the page if needed. In an empty
  // class no step helps and the result is false.
  while (EntryIndexAt(cursor_x_, cursor_y_) > count - 1) {
    if (!StepBack()) break;
  }
  return EntryIndexAt(cursor_x_, cursor_y_) < count;
}

bool CBeatPageArea::SelectNextTemplateClass() {
  std::vector<TTemplateClassEntry>& rows = document_->GetTemplateClassList();
  for (int r = document_->GetSelectedTemplateRow() + 1; r < static_cast<int>(rows.size()); ++r) {
    // Classes without beats are passed over, since they would give an empty page.
    if (rows[static_cast<size_t>(r)].count > 0) {
      document_->SetSelectedTemplateRow(r);
      document_->SetTemplateCursorRow(r);
      return true;
    }
  }
  return false;
}

bool CBeatPageArea::SelectPreviousTemplateClass() {
  const std::vector<TTemplateClassEntry>& rows = document_->GetTemplateClassList();
  // The list may have become shorter than the selected row; the limit keeps the search inside it.
  const int from = std::min(document_->GetSelectedTemplateRow(), static_cast<int>(rows.size())) - 1;
  for (int r = from; r >= 0; --r) {
    if (rows[static_cast<size_t>(r)].count > 0) {
      document_->SetSelectedTemplateRow(r);
      document_->SetTemplateCursorRow(r);
      return true;
    }
  }
  return false;
}

void CBeatPageArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  if (document_ == nullptr || page_wnd_ == nullptr) return;
  if (hint_number == hint::kBeatsEdited) {
    if (!ClampCursorToClass()) {
      // Reached when the class has no beat left. Pending relabels are committed before another
      // class is chosen, later rows first and then earlier ones; if none has beats, the display
      // returns to the template classes.
      analysis::CommitPendingRelabels(*document_);
      if (!SelectNextTemplateClass() && !SelectPreviousTemplateClass()) {
        document_->SetDisplayMode(DisplayMode::kTemplateClasses);
        // The main view leaves this layout: nothing of this area may be touched after it.
        SendHint(hint::kDisplayModeChanged);
        return;
      }
      SetFirstRow(0);
      cursor_x_ = 0;
      cursor_y_ = 0;
    }
    // Common to a clamped cursor and a newly chosen class. Strips are built after first row and
    // cursor are final, and the hints follow once the position is set.
    SelectCursorAlone();
    BuildStrips();
    Invalidate();
    ShowCursorBeat();
    SendHint(hint::kNavigationRebuild);
    SendHint(hint::kBeatPageClassChanged);
  } else if (hint_number == hint::kEditsUndone) {
    std::vector<TQRSUndoEntry>& pending = document_->GetPendingRelabels();
    // The newest pending relabel is dropped before the commit, so that only the remaining ones are
    // carried out. The page then starts again at the first beat.
    if (!pending.empty()) pending.pop_back();
    analysis::CommitPendingRelabels(*document_);
    SetFirstRow(0);
    BuildStrips();
    cursor_x_ = 0;
    cursor_y_ = 0;
    SelectCursorAlone();
    Invalidate();
    ShowCursorBeat();
    SendHint(hint::kNavigationRebuild);
  }
}
