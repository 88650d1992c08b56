/*
 * Runs a pop-up in which the user takes a colour from a grid, a default entry or a colour dialog.
 * Create measures the texts, places the window and takes the focus and the mouse capture. Mouse
 * moves and arrow keys both lead to ChangeHot, which moves the hot entry and sends the owner a
 * preview; End sends the choice or the cancellation and destroys the window, upon which the object
 * deletes itself. Layout has to run before tool tips, hit tests and painting, as they use the
 * boxes it computes. PopupToolTips sees each message first and times its tips with a single timer.
 */
#include "controls/optiontree/option_tree_color_picker.h"

#include <algorithm>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/prompt.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// The platform's 3-D light colour, between the button face and the highlight.
constexpr gfx::Color k3dLight = gfx::Rgb(227, 227, 227);

bool IsMouseMessage(uint32_t message) {
  // Relies on the platform numbering its mouse messages in one run from move to wheel.
  return message >= win::kWmMouseMove && message <= win::kWmMouseWheel;
}
bool IsInputMessage(uint32_t message) {
  return IsMouseMessage(message) || message == win::kWmKeyDown || message == win::kWmKeyUp ||
         message == win::kWmChar;
}

gfx::Rect Shrunk(const gfx::Rect& r, int by) {
  // Takes by off each side, so an 18-pixel cell shrunk by 3 leaves 12 pixels. A rectangle narrower
  // than twice by comes out inverted.
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// A swatch filled with color and outlined in the button shadow.
void DrawSwatch(gfx::Canvas& canvas, const gfx::Rect& r, gfx::Color color) {
  // The previous pen and brush are kept and put back below, so callers can go on drawing with
  // their own.
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, GetSysColor(SysColor::kBtnShadow)});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, color});
  canvas.Rectangle(r);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

}  // namespace

// Drawing pieces of the pop-ups

void FillHalftone(gfx::Canvas& canvas, const gfx::Rect& r) {
  if (r.IsEmpty()) return;
  gfx::Bitmap pattern(r.Width(), r.Height(), GetSysColor(SysColor::kBtnFace));
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      // The parity uses the position on the canvas, not in the bitmap, so the patterns of
      // neighbouring rectangles join without a seam. With left and top both 2, pixel (0, 0) sums
      // to 4 and is highlighted, while (1, 0) sums to 5 and keeps the face colour.
      if (((r.left + x + r.top + y) & 1) == 0) pattern.SetPixel(x, y, GetSysColor(SysColor::kBtnHighlight));
    }
  }
  canvas.DrawBitmap(r, pattern, {0, 0, r.Width(), r.Height()});
}

void DrawRaisedInnerEdge(gfx::Canvas& canvas, const gfx::Rect& r) {
  win::Draw3dFrame(canvas, r, GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::kBtnShadow));
}

void DrawSunkenOuterEdge(gfx::Canvas& canvas, const gfx::Rect& r) {
  win::Draw3dFrame(canvas, r, GetSysColor(SysColor::kBtnShadow), GetSysColor(SysColor::kBtnHighlight));
}

void DrawRaisedEdge(gfx::Canvas& canvas, const gfx::Rect& r) {
  win::Draw3dFrame(canvas, r, k3dLight, GetSysColor(SysColor::k3dDkShadow));
  DrawRaisedInnerEdge(canvas, Shrunk(r, 1));
}

// PopupToolTips

void PopupToolTips::AddTool(const gfx::Rect& rect, std::string text) {
  tools_.push_back({rect, std::move(text)});
}

int PopupToolTips::ToolAt(gfx::Point point) const {
  // Where rectangles overlap, the tool added first wins.
  for (size_t i = 0; i < tools_.size(); ++i) {
    if (tools_[i].rect.Contains(point)) return static_cast<int>(i);
  }
  return -1;
}

bool PopupToolTips::Relay(win::Window& window, uint32_t message, win::WParam wparam, win::LParam lparam) {
  switch (message) {
    case win::kWmMouseMove: {
      const int tool = ToolAt({win::GetXLParam(lparam), win::GetYLParam(lparam)});
      // Moves within one tool change nothing: the running delay is not restarted and a visible tip
      // stays up.
      if (tool == current_) return false;
      Hide(window);
      current_ = tool;
      // Off all tools the index is -1 and no timer starts, so resting there shows nothing.
      if (tool >= 0 && active_) window.SetTimer(kTimerId, kDelayMs);
      return false;
    }
    case win::kWmLButtonDown:
    case win::kWmLButtonUp:
    case win::kWmRButtonDown:
    case win::kWmKeyDown:
    case win::kWmDestroy:
      Hide(window);
      // Forgetting the tool makes the next move over the same one count as a new entry, which
      // starts the delay again.
      current_ = -1;
      return false;
    case win::kWmTimer:
      // Timers with another id belong to the window and are left for it to handle.
      if (wparam != kTimerId) return false;
      // A window timer repeats until it is killed; one tick is all a tip needs.
      window.KillTimer(kTimerId);
      if (current_ >= 0 && active_) {
        win::Windows().ShowToolTip(window, win::Windows().CursorPos(),
                                   tools_[static_cast<size_t>(current_)].text);
        shown_ = true;
      }
      return true;
    default:
      return false;
  }
}

void PopupToolTips::Hide(win::Window& window) {
  if (window.IsWindow()) window.KillTimer(kTimerId);
  if (!shown_) return;
  shown_ = false;
  const auto& tip = win::Windows().CurrentToolTip();
  // The window system has one current tip, and another window may have replaced ours by now, so
  // only a tip owned by this window is taken down.
  if (tip && tip->owner == window.Handle()) win::Windows().HideToolTip();
}

// COptionTreeColorPicker

const std::array<COptionTreeColorPicker::NamedColor, COptionTreeColorPicker::kColorCount>&
COptionTreeColorPicker::ColorTable() {
  // The order is the grid order, eight to a row: index 11, "Green", sits in row 1, column 3.
  // Cells, tool tips and the hot and chosen entries share these indices. A shorter list would
  // still compile but leave null names at the end, from which CreateToolTips could not build its
  // strings.
  static const std::array<NamedColor, kColorCount> table = {{
      {"Black", gfx::Rgb(0x00, 0x00, 0x00)},
      {"Brown", gfx::Rgb(0xA5, 0x2A, 0x00)},
      {"Dark Olive Green", gfx::Rgb(0x00, 0x40, 0x40)},
      {"Dark Green", gfx::Rgb(0x00, 0x55, 0x00)},
      {"Dark Teal", gfx::Rgb(0x00, 0x00, 0x5E)},
      {"Dark Blue", gfx::Rgb(0x00, 0x00, 0x8B)},
      {"Indigo", gfx::Rgb(0x4B, 0x00, 0x82)},
      {"Gray-80%", gfx::Rgb(0x28, 0x28, 0x28)},
      {"Dark Red", gfx::Rgb(0x8B, 0x00, 0x00)},
      {"Orange", gfx::Rgb(0xFF, 0x68, 0x20)},
      {"Dark Yellow", gfx::Rgb(0x8B, 0x8B, 0x00)},
      {"Green", gfx::Rgb(0x00, 0x93, 0x00)},
      {"Teal", gfx::Rgb(0x38, 0x8E, 0x8E)},
      {"Blue", gfx::Rgb(0x00, 0x00, 0xFF)},
      {"Blue-Gray", gfx::Rgb(0x7B, 0x7B, 0xC0)},
      {"Gray-50%", gfx::Rgb(0x66, 0x66, 0x66)},
      {"Red", gfx::Rgb(0xFF, 0x00, 0x00)},
      {"Light Orange", gfx::Rgb(0xFF, 0xAD, 0x5B)},
      {"Lime", gfx::Rgb(0x32, 0xCD, 0x32)},
      {"Sea Green", gfx::Rgb(0x3C, 0xB3, 0x71)},
      {"Aqua", gfx::Rgb(0x7F, 0xFF, 0xD4)},
      {"Light Blue", gfx::Rgb(0x7D, 0x9E, 0xC0)},
      {"Violet", gfx::Rgb(0x80, 0x00, 0x80)},
      {"Gray-40%", gfx::Rgb(0x7F, 0x7F, 0x7F)},
      {"Pink", gfx::Rgb(0xFF, 0xC0, 0xCB)},
      {"Gold", gfx::Rgb(0xFF, 0xD7, 0x00)},
      {"Yellow", gfx::Rgb(0xFF, 0xFF, 0x00)},
      {"Bright Green", gfx::Rgb(0x00, 0xFF, 0x00)},
      {"Turquoise", gfx::Rgb(0x40, 0xE0, 0xD0)},
      {"Skyblue", gfx::Rgb(0xC0, 0xFF, 0xFF)},
      {"Plum", gfx::Rgb(0x48, 0x00, 0x48)},
      {"Gray-25%", gfx::Rgb(0xC0, 0xC0, 0xC0)},
      {"Rose", gfx::Rgb(0xFF, 0xE4, 0xE1)},
      {"Tan", gfx::Rgb(0xD2, 0xB4, 0x8C)},
      {"Light Yellow", gfx::Rgb(0xFF, 0xFF, 0xE0)},
      {"Pale Green ", gfx::Rgb(0x98, 0xFB, 0x98)},
      {"Pale Turquoise", gfx::Rgb(0xAF, 0xEE, 0xEE)},
      {"Pale Blue", gfx::Rgb(0x68, 0x83, 0x8B)},
      {"Lavender", gfx::Rgb(0xE6, 0xE6, 0xFA)},
      {"White", gfx::Rgb(0xFF, 0xFF, 0xFF)},
  }};
  return table;
}

COptionTreeColorPicker::COptionTreeColorPicker()
    : rows_((kColorCount + kColumns - 1) / kColumns), font_(win::MessageFont()) {}

COptionTreeColorPicker::COptionTreeColorPicker(int x, int y, gfx::Color initial, gfx::Color default_color,
                                               win::Window* owner, std::string_view default_text,
                                               std::string_view custom_text)
    : COptionTreeColorPicker() {
  // Set before Create, which compares the initial colour with it to find the chosen entry.
  default_color_ = default_color;
  Create(x, y, initial, owner, default_text, custom_text);
}

bool COptionTreeColorPicker::Create(int x, int y, gfx::Color color, win::Window* owner,
                                    std::string_view default_text, std::string_view custom_text) {
  initial_ = color;
  current_ = color;
  owner_ = owner != nullptr ? owner->Handle() : 0;
  default_text_ = default_text;
  custom_text_ = custom_text;
  // Remembered before the pop-up takes the focus, so that OnDestroy can give it back.
  win::Window* focus = win::Windows().GetFocus();
  previous_focus_ = focus != nullptr ? focus->Handle() : 0;
  // The size of 100 by 100 is provisional. Layout needs an existing window to measure the texts
  // and then moves it to its final rectangle.
  if (!win::Window::Create(owner, {x, y, x + 100, y + 100}, win::kWsPopup)) return false;
  SetBackground(GetSysColor(SysColor::kBtnFace));
  SetFont(font_, false);
  Layout(x, y);
  // Has to follow Layout: the cells lie lower when there is a default box, and the tips store
  // their rectangles once.
  CreateToolTips();
  chosen_ = FindChosenEntry();
  ShowWindow(win::kSwShowNoActivate);
  // Keys come to the pop-up while it is open; the window under it keeps its look.
  SetFocus();
  // With the capture, a button released outside the pop-up is reported here too and can cancel the
  // pick.
  SetCapture();
  return IsWindow();
}

void COptionTreeColorPicker::Layout(int x, int y) {
  int text_height = 0;
  int text_width = 0;
  if (HasDefault() || HasCustom()) {
    win::ClientDc dc(*this);
    dc->SelectFont(font_);
    // Both entries share the larger width and height, so the default box below already has the
    // final width. A text 13 pixels high gives 13 + 8 + 2 = 23.
    for (const std::string* text : {&default_text_, &custom_text_}) {
      const gfx::Size extent = dc->GetTextExtent(*text);
      text_width = std::max(text_width, extent.cx);
      text_height = std::max(text_height, extent.cy);
    }
    text_width += 2 * kMargin;
    text_height += 4 * kMargin + 2;
  }
  // The bare grid takes 2 * 2 + 8 * 18 = 148 by 5 * 18 + 4 = 94 pixels. With a text height of 23
  // and no wider text, the default box is {2, 2, 146, 27} and the height grows by 4 + 25 to 123.
  gfx::Rect rect{x, y, x + 2 * kMargin + kColumns * kCellSize, y + rows_ * kCellSize + 2 * kMargin};
  if (HasDefault()) {
    rect.right = rect.left + std::max(rect.Width(), text_width);
    default_box_ = {kMargin, kMargin, rect.Width() - kMargin, text_height + 2 * kMargin};
    rect.bottom += 2 * kMargin + default_box_.Height();
  }
  if (HasCustom()) {
    rect.right = rect.left + std::max(rect.Width(), text_width);
    // The custom box starts at the height reached so far. Continuing the example, it is {2, 123,
    // 146, 148} and the window ends up 152 pixels high.
    const int h = rect.Height();
    custom_box_ = {kMargin, h, rect.Width() - kMargin, h + kMargin + text_height};
    rect.bottom += 2 * kMargin + custom_box_.Height();
  }
  const gfx::Size screen = win::Windows().ScreenSize();
  if (rect.right > screen.cx) rect = rect.Offset(screen.cx - rect.right, 0);
  // Checked after the right edge, so on a screen narrower than the pop-up the left edge is the one
  // that stays visible.
  if (rect.left < 0) rect = rect.Offset(-rect.left, 0);
  if (rect.bottom > screen.cy) {
    // Opened below its owner near the screen's bottom: end where the owner begins.
    win::Window* owner = win::Windows().FromHandle(owner_);
    const int owner_height = owner != nullptr ? owner->GetWindowRect().Height() : 0;
    // At y = 700 with a height of 152 and an owner 18 pixels high, the window moves up by 170 and
    // ends at 682. An owner that is gone counts as height 0.
    rect = rect.Offset(0, -(rect.Height() + owner_height));
  }
  window_rect_ = rect;
  MoveWindow(rect, true);
}

void COptionTreeColorPicker::CreateToolTips() {
  for (int i = 0; i < kColorCount; ++i)
    tips_.AddTool(GetCellRect(i), ColorTable()[static_cast<size_t>(i)].name);
  tips_.Activate(true);
}

gfx::Rect COptionTreeColorPicker::GetCellRect(int index) const {
  // Entries outside the grid, including the negative entry numbers, give an empty rectangle.
  if (index < 0 || index >= kColorCount) return {};
  const int left = (index % kColumns) * kCellSize + kMargin;
  int top = (index / kColumns) * kCellSize + kMargin;
  // Index 10 is column 2, row 1, so left is 38 and top is 20; a default box 25 pixels high pushes
  // top down to 47.
  if (HasDefault()) top += default_box_.Height() + kMargin;
  return {left, top, left + kCellSize, top + kCellSize};
}

int COptionTreeColorPicker::FindChosenEntry() const {
  // The default entry is tried first, so a default colour that also occurs in the grid marks the
  // default entry and not the cell.
  if (HasDefault() && initial_ == default_color_) return kEntryDefault;
  for (int i = 0; i < kColorCount; ++i) {
    if (ColorTable()[static_cast<size_t>(i)].color == initial_) return i;
  }
  // A colour found nowhere in the table counts as a custom one if that entry exists.
  return HasCustom() ? kEntryCustom : kEntryNone;
}

win::LResult COptionTreeColorPicker::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // The tips see the message first and consume only their own timer; everything else goes on to
  // the pop-up.
  if (tips_.Relay(*this, message, wparam, lparam)) return 0;
  if (IsInputMessage(message) && !ending_) {
    win::Window* capture = win::Windows().GetCapture();
    // Takes the capture back from another window while the user browses. Once End has begun,
    // ending_ prevents this, so that the capture it released stays released.
    if (capture != nullptr && capture != this) SetCapture();
  }
  if (message == win::kWmActivate) {
    // Another program took the activation.
    if (wparam == 0) End(kWmColorPickerSelCancel);
    return 0;
  }
  return win::Window::WindowProc(message, wparam, lparam);
}

void COptionTreeColorPicker::OnMouseMove(unsigned flags, gfx::Point point) {
  const gfx::Point p{point.x - kMargin, point.y - kMargin};
  int entry = hot_;
  if (HasCustom() && custom_box_.Contains(p)) {
    entry = kEntryCustom;
  } else if (HasDefault() && default_box_.Contains(p)) {
    entry = kEntryDefault;
  } else {
    int y = point.y - kMargin;
    if (HasDefault()) y -= default_box_.Height();
    const int x = point.x - kMargin;
    // Tested before the division, which rounds towards zero: x = -1 would otherwise land in column
    // 0.
    if (x < 0 || y < 0) return;
    const int row = y / kCellSize;
    const int column = x / kCellSize;
    // A point beyond the grid leaves the last hot entry as it is, so the highlight does not vanish
    // when the pointer leaves.
    if (row >= rows_ || column >= kColumns || row * kColumns + column >= kColorCount) return;
    entry = row * kColumns + column;
  }
  // The owner is told once per change of entry, not once per mouse move.
  if (entry != hot_) ChangeHot(entry);
}

void COptionTreeColorPicker::ChangeHot(int entry) {
  if (entry > kColorCount) entry = kEntryCustom;
  // Both the old and the new entry need repainting, so the call is made on each side of the
  // assignment.
  InvalidateEntry(hot_);
  hot_ = entry;
  InvalidateEntry(hot_);
  win::Window* owner = win::Windows().FromHandle(owner_);
  if (entry == kEntryCustom) {
    // The custom entry has no colour until the dialog has been used, so the owner previews the
    // initial one; current_ is left alone.
    if (owner != nullptr) owner->SendMessage(kWmColorPickerSelChange, initial_, 0);
    return;
  }
  if (entry == kEntryDefault)
    current_ = default_color_;
  else if (entry >= 0)
    current_ = ColorTable()[static_cast<size_t>(entry)].color;
  if (owner != nullptr) owner->SendMessage(kWmColorPickerSelChange, current_, 0);
}

void COptionTreeColorPicker::InvalidateEntry(int entry) {
  if (entry == kEntryDefault)
    InvalidateRect(default_box_, false);
  else if (entry == kEntryCustom)
    InvalidateRect(custom_box_, false);
  else if (entry >= 0)
    InvalidateRect(GetCellRect(entry), false);
}

int COptionTreeColorPicker::EntryForKey(int virtual_key) const {
  switch (virtual_key) {
    case win::kVkLeft:
    case win::kVkUp:
      // Left and Right step by one entry, Up and Down by a whole row of 8.
      return EntryBackward(virtual_key == win::kVkLeft ? 1 : kColumns);
    case win::kVkRight:
    case win::kVkDown:
      return EntryForward(virtual_key == win::kVkRight ? 1 : kColumns);
    default:
      return hot_;
  }
}

// A step off the grid backwards (Left, Up) goes to the default entry first.
int COptionTreeColorPicker::EntryBackward(int step) const {
  // With both extra entries, Left from cell 0 runs through default, then custom, then cell 39. Up
  // from cell 3 also leads to default, since 3 is less than 8, and the column is not remembered.
  // Missing entries are skipped, so a bare grid wraps from its first row straight to cell 39.
  const int last = kColorCount - 1;
  const bool in_cell = hot_ >= 0;
  if (in_cell && hot_ >= step) return hot_ - step;
  if (in_cell || hot_ == kEntryNone) {
    if (HasDefault()) return kEntryDefault;
    return HasCustom() ? kEntryCustom : last;
  }
  if (hot_ == kEntryDefault) return HasCustom() ? kEntryCustom : last;
  return last;
}

// A step off the grid forwards (Right, Down) goes to the custom entry first.
int COptionTreeColorPicker::EntryForward(int step) const {
  // The mirror of EntryBackward: Right from cell 39 leads to custom, then default, then cell 0.
  // Down from cell 35 would reach 43, past the grid, and so goes to custom. With no hot entry yet,
  // the first key also starts at custom, or else at default or cell 0.
  const bool in_cell = hot_ >= 0;
  if (in_cell && hot_ + step < kColorCount) return hot_ + step;
  if (in_cell || hot_ == kEntryNone) {
    if (HasCustom()) return kEntryCustom;
    return HasDefault() ? kEntryDefault : 0;
  }
  if (hot_ == kEntryDefault) return 0;
  return HasDefault() ? kEntryDefault : 0;
}

void COptionTreeColorPicker::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  switch (virtual_key) {
    case win::kVkReturn:
    case win::kVkSpace:
      // If no entry was ever hot, current_ still holds the initial colour, and that is what gets
      // chosen.
      End(kWmColorPickerSelEnd);
      return;
    case win::kVkEscape:
      current_ = initial_;
      End(kWmColorPickerSelCancel);
      return;
    case win::kVkLeft:
    case win::kVkUp:
    case win::kVkRight:
    case win::kVkDown:
      ChangeHot(EntryForKey(virtual_key));
      return;
    default:
      return;
  }
}

void COptionTreeColorPicker::OnLButtonUp(unsigned flags, gfx::Point point) {
  // Only the window rectangle is tested: a release between two entries still takes the colour that
  // was hot last.
  End(GetWindowRect().Contains(ClientToScreen(point)) ? kWmColorPickerSelEnd : kWmColorPickerSelCancel);
}

void COptionTreeColorPicker::OnKillFocus(win::Window* new_focus) {
  // Only a capture held by this window is released, never another window's.
  if (win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
}

void COptionTreeColorPicker::End(uint32_t message) {
  // Copied to a local because the check after the owner's message must not read a member of an
  // object that may be gone.
  const win::WindowHandle self = Handle();
  ending_ = true;
  if (win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
  if (message == kWmColorPickerSelCancel) current_ = initial_;
  // The custom entry gets its colour only now, from a dialog that starts at the initial colour.
  // Closing the dialog without a choice turns the end into a cancellation.
  if (message == kWmColorPickerSelEnd && hot_ == kEntryCustom) {
    color_dialog_open_ = true;
    const std::optional<uint32_t> picked = win::CurrentPrompt().ChooseColor(initial_);
    color_dialog_open_ = false;
    if (picked) {
      current_ = *picked;
    } else {
      message = kWmColorPickerSelCancel;
      current_ = initial_;
    }
  }
  if (win::Window* owner = win::Windows().FromHandle(owner_)) owner->SendMessage(message, current_, 0);
  // The owner's handler may have destroyed the pop-up and with it this object; then nothing more
  // may be touched.
  if (win::Windows().FromHandle(self) != this) return;
  // Holds only in a nested call, for instance after a deactivation while the dialog of an outer
  // End is open. The outer call still uses this object, so the window must not be destroyed here.
  if (color_dialog_open_) {
    ending_ = false;
    return;
  }
  DestroyWindow();
}

void COptionTreeColorPicker::OnDestroy() {
  win::Window* previous = win::Windows().FromHandle(previous_focus_);
  // The focus goes back only if the pop-up still has it, so closing does not pull it away from a
  // window the user has moved to. A hidden previous window is passed over.
  if (win::Windows().GetFocus() == this && previous != nullptr && previous->IsWindowVisible())
    previous->SetFocus();
}

// This requires an object made with new, and it makes DestroyWindow the last thing End may do.
void COptionTreeColorPicker::PostNcDestroy() { delete this; }

void COptionTreeColorPicker::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const int saved = canvas.SaveDC();
  canvas.SelectFont(font_);
  if (HasDefault()) DrawDefaultEntry(canvas);
  for (int i = 0; i < kColorCount; ++i) DrawCell(canvas, i);
  if (HasCustom()) DrawCustomEntry(canvas);
  const gfx::Rect client = GetClientRect();
  DrawRaisedEdge(canvas, client);
  canvas.RestoreDC(saved);
}

void COptionTreeColorPicker::DrawCell(gfx::Canvas& canvas, int index) const {
  const gfx::Rect rect = GetCellRect(index);
  const bool hot = index == hot_;
  // Hot wins over chosen: under the pointer the chosen cell looks raised like any other, and it
  // turns sunken again when the pointer moves on.
  const bool pressed = index == chosen_ && !hot;
  if (pressed)
    FillHalftone(canvas, rect);
  else
    canvas.FillSolidRect(rect, GetSysColor(SysColor::kBtnFace));
  if (hot) DrawRaisedInnerEdge(canvas, rect);
  if (pressed) DrawSunkenOuterEdge(canvas, rect);
  // Shrinking by 3 leaves a swatch of 12 by 12 pixels in an 18-pixel cell, clear of the frames
  // drawn above.
  DrawSwatch(canvas, Shrunk(rect, kMargin + 1), ColorTable()[static_cast<size_t>(index)].color);
}

void COptionTreeColorPicker::DrawDefaultEntry(gfx::Canvas& canvas) const {
  canvas.FillSolidRect(default_box_, GetSysColor(SysColor::kBtnFace));
  const gfx::Rect inner = Shrunk(default_box_, 1);
  const bool hot = hot_ == kEntryDefault;
  const bool pressed = chosen_ == kEntryDefault && !hot;
  if (pressed) FillHalftone(canvas, inner);
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, GetSysColor(SysColor::kBtnShadow)});
  // A null brush draws the outline only, so the halftone of a chosen entry stays visible inside
  // it.
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kNull, 0});
  canvas.Rectangle(inner.left + 3, inner.top + 2, inner.right - 3, inner.bottom - 3);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
  if (hot) DrawRaisedInnerEdge(canvas, inner);
  if (pressed) DrawSunkenOuterEdge(canvas, inner);
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(GetSysColor(SysColor::kBtnText));
  gfx::Rect text_rect = inner;
  canvas.DrawText(default_text_, text_rect, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
  // A cell-sized square at the left of the box, shrunk by 3, gives a swatch as large as those in
  // the grid. For the box {2, 2, 146, 27} it is {9, 8, 21, 20}.
  const gfx::Rect square{inner.left + 3, inner.top + 2, inner.left + 3 + kCellSize,
                         inner.top + 2 + kCellSize};
  DrawSwatch(canvas, Shrunk(square, 3), default_color_);
}

void COptionTreeColorPicker::DrawCustomEntry(gfx::Canvas& canvas) const {
  // The top 4 pixels of the box are kept for the separator, so the entry itself begins below them.
  const gfx::Rect area{custom_box_.left, custom_box_.top + 2 * kMargin, custom_box_.right,
                       custom_box_.bottom};
  canvas.FillSolidRect(area, GetSysColor(SysColor::kBtnFace));
  const int line_left = custom_box_.left + 2 * kMargin;
  const int line_length = custom_box_.Width() - 4 * kMargin;
  // A shadow line directly above a highlight line looks like an engraved groove. In a box from 2
  // to 146 it runs from 6 to 142.
  canvas.FillSolidRect({line_left, custom_box_.top, line_left + line_length, custom_box_.top + 1},
                       GetSysColor(SysColor::kBtnShadow));
  canvas.FillSolidRect({line_left, custom_box_.top + 1, line_left + line_length, custom_box_.top + 2},
                       GetSysColor(SysColor::kBtnHighlight));
  const gfx::Rect inner = Shrunk(area, 1);
  const bool hot = hot_ == kEntryCustom;
  // Unlike the other entries, a chosen custom entry is marked by a plain lighter fill, without
  // halftone or sunken frame.
  canvas.FillSolidRect(inner, chosen_ == kEntryCustom && !hot ? k3dLight : GetSysColor(SysColor::kBtnFace));
  if (hot) DrawRaisedInnerEdge(canvas, inner);
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(GetSysColor(SysColor::kBtnText));
  gfx::Rect text_rect = inner;
  canvas.DrawText(custom_text_, text_rect, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
}

}  // namespace controls
