/*
 * Shows one of several sheets above a row of tabs at the bottom edge. A click is matched against
 * TabRect and sent to the window itself as kWmTabBeamSelect, and WindowProc answers by calling
 * ActivateTab, which shows one sheet and hides the rest. Painting and hit testing share TabRect,
 * so a tab is clicked where it is drawn.
 */
#include "win/tab_window.h"

#include "gfx/canvas.h"
#include "win/system_metrics.h"

namespace win {
namespace {

constexpr int kTabWidth = 80;

}  // namespace

int TabWindow::AddTab(Window& sheet, std::string_view name) {
  tabs_.push_back({std::string(name), &sheet});
  // The first tab becomes the current one; a later sheet is hidden, so adding it does not change
  // what the user sees.
  if (current_ < 0) {
    ActivateTab(0);
  } else {
    sheet.ShowWindow(kSwHide);
  }
  PlaceSheets();
  Invalidate(true);
  return TabCount() - 1;
}

std::string TabWindow::TabName(int index) const {
  return index >= 0 && index < TabCount() ? tabs_[static_cast<size_t>(index)].name : std::string();
}

Window* TabWindow::Sheet(int index) const {
  return index >= 0 && index < TabCount() ? tabs_[static_cast<size_t>(index)].sheet : nullptr;
}

void TabWindow::ActivateTab(int index) {
  if (index < 0 || index >= TabCount()) return;
  // Set before the sheets change and the notice goes out, so code that runs from either reads the
  // new index.
  current_ = index;
  for (int i = 0; i < TabCount(); ++i) {
    Window* sheet = tabs_[static_cast<size_t>(i)].sheet;
    if (sheet->IsWindow()) sheet->ShowWindow(i == index ? kSwShow : kSwHide);
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
}

void TabWindow::SelectTabFromUser(int index) {
  if (index < 0 || index >= TabCount() || !IsInputEnabled()) return;
  // Sent as a message rather than called directly, so a derived WindowProc sees the user's choice
  // before it takes effect. ActivateTab called from code sends no such message.
  SendMessage(kWmTabBeamSelect, static_cast<WParam>(index), 0);
}

void TabWindow::SetBeamFonts(const gfx::Font& current, const gfx::Font& normal) {
  beam_current_font_ = current;
  beam_normal_font_ = normal;
  Invalidate(true);
}

LResult TabWindow::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  if (message == kWmTabBeamSelect) {
    ActivateTab(static_cast<int>(wparam));
    return 0;
  }
  return Window::WindowProc(message, wparam, lparam);
}

void TabWindow::OnSize(int type, int cx, int cy) { PlaceSheets(); }

void TabWindow::PlaceSheets() {
  const gfx::Rect client = GetClientRect();
  // A client height of 218 leaves 200 for the sheet; one below 18 gives an empty area instead of a
  // negative height.
  const gfx::Rect area{0, 0, client.right, std::max(0, client.bottom - kBeamHeight)};
  for (const Tab& tab : tabs_) {
    // A sheet that has been given another parent is left where it is.
    if (tab.sheet->IsWindow() && tab.sheet->GetParent() == this) tab.sheet->MoveWindow(area);
  }
}

gfx::Rect TabWindow::TabRect(int index) const {
  const int top = GetClientRect().bottom - kBeamHeight;
  // Tabs have a fixed width, whatever their name: index 2 runs from 160 to 240.
  return {index * kTabWidth, top, (index + 1) * kTabWidth, top + kBeamHeight};
}

void TabWindow::OnLButtonDown(unsigned flags, gfx::Point point) {
  for (int i = 0; i < TabCount(); ++i) {
    if (TabRect(i).Contains(point)) {
      SelectTabFromUser(i);
      return;
    }
  }
}

void TabWindow::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect({0, client.bottom - kBeamHeight, client.right, client.bottom},
                       GetSysColor(SysColor::kBtnFace));
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  for (int i = 0; i < TabCount(); ++i) {
    gfx::Rect tab = TabRect(i);
    canvas.FillSolidRect(tab,
                         i == current_ ? GetSysColor(SysColor::kWindow) : GetSysColor(SysColor::kBtnFace));
    canvas.FrameRect(tab, {gfx::BrushStyle::kSolid, GetSysColor(SysColor::kBtnShadow)});
    const gfx::Font old_font = canvas.SelectFont(i == current_ ? beam_current_font_ : beam_normal_font_);
    canvas.DrawText(
        tabs_[static_cast<size_t>(i)].name, tab,
        gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtCenter | gfx::kDtNoPrefix | gfx::kDtEndEllipsis);
    // The font is put back after each tab, as the text mode is after the loop, so the canvas
    // returns with the settings it came with.
    canvas.SelectFont(old_font);
  }
  canvas.SetBkMode(old_mode);
}

}  // namespace win
