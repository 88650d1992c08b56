/*
 * Lays out and paints a row of text panes with a size grip at the right end. SetIndicators fills
 * panes_ and SetPaneText changes one text; both invalidate the window, so that the next OnPaint
 * shows the change. No position is stored: Widths works the widths out from the current texts and
 * client width on each call, and GetItemRect adds them up to rectangles for OnPaint and for
 * callers.
 */
#include "core/status_bar.h"

#include <algorithm>
#include <cmath>

#include "core/tool_glyphs.h"
#include "gfx/canvas.h"
#include "gfx/font_metrics.h"
#include "platform/resources.h"
#include "win/system_metrics.h"

namespace {

constexpr int kGap = 2;
constexpr int kPaneMargin = 8;
// The narrowest indicator pane.
constexpr int kIndicatorWidth = 40;

// Measures with the font that OnPaint selects and rounds up, so that a width of 30.2 reserves 31
// pixels.
int StatusTextWidth(std::string_view text) {
  return static_cast<int>(std::ceil(gfx::StandardTextWidth(win::MessageFont(), text)));
}

}  // namespace

bool CStatusBar::Create(win::Window& parent, const gfx::Rect& rect, int id) {
  if (!Window::Create(&parent, rect, win::kWsChild | win::kWsVisible, id)) return false;
  SetBackground(win::GetSysColor(win::SysColor::kBtnFace));
  SetAcceptsFocus(false);
  return true;
}

bool CStatusBar::SetIndicators(const std::vector<int>& ids) {
  // An empty list is refused before the clear, so the old panes stay.
  if (ids.empty()) return false;
  panes_.clear();
  for (const int id : ids) {
    // An indicator with a text of its own (the lock keys) is as wide as that text, lit or not,
    // so that the panes beside it keep their place.
    int width = 0;
    // A pane with id 0 keeps a minimum of 0. For pane 0 the minimum has no effect, as Widths does
    // not read it.
    if (id != 0) {
      const std::string text = platform::LoadString(id);
      // A lock text 50 pixels wide gives 50 + 2 * 8 = 66; one of 20 pixels gives 36 and is raised
      // to 40.
      width = std::max(kIndicatorWidth, text.empty() ? 0 : StatusTextWidth(text) + 2 * kPaneMargin);
    }
    panes_.push_back({id, {}, width});
  }
  Invalidate();
  return true;
}

int CStatusBar::CommandToIndex(int id) const {
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

void CStatusBar::SetPaneText(size_t index, std::string text) {
  // An unchanged text returns before Invalidate, so setting the same text again costs no repaint.
  if (index >= panes_.size() || panes_[index].text == text) return;
  panes_[index].text = std::move(text);
  Invalidate();
}

std::string CStatusBar::GetPaneText(size_t index) const {
  return index < panes_.size() ? panes_[index].text : std::string();
}

std::vector<int> CStatusBar::Widths() const {
  std::vector<int> widths(panes_.size(), 0);
  int fixed = 0;
  // Starts at 1, because pane 0 gets what is left once the sum of the others is known.
  for (size_t i = 1; i < panes_.size(); ++i) {
    widths[i] = std::max(panes_[i].min_width, StatusTextWidth(panes_[i].text) + 2 * kPaneMargin);
    fixed += widths[i] + kGap;
  }
  // In a bar 400 wide with two other panes of 66 and 40, fixed is 68 + 42 = 110 and pane 0 gets
  // 400 - 110 - 4 - 14 = 272. In a narrow bar it stops at 0 while the others keep their widths.
  if (!panes_.empty()) widths[0] = std::max(0, GetClientRect().Width() - fixed - 2 * kGap - 14);
  return widths;
}

gfx::Rect CStatusBar::GetItemRect(size_t index) const {
  const std::vector<int> widths = Widths();
  int x = kGap;
  const int height = GetClientRect().Height();
  // With widths 272, 66 and 40, pane 1 starts at 2 + 272 + 2 = 276 and ends at 342. An index past
  // the last pane falls out of the loop and gives an empty rectangle.
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i == index) return {x, 2, x + widths[i], height - 1};
    x += widths[i] + kGap;
  }
  return {};
}

void CStatusBar::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect(client, win::GetSysColor(win::SysColor::kBtnFace));
  // The previous font, mode and colour are kept and put back after the loop, so the canvas leaves
  // with the settings it came with.
  const gfx::Font old_font = canvas.SelectFont(win::MessageFont());
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Color old_color = canvas.SetTextColor(win::GetSysColor(win::SysColor::kBtnText));
  for (size_t i = 0; i < panes_.size(); ++i) {
    const gfx::Rect r = GetItemRect(i);
    DrawEdge3d(canvas, r, true);
    // The inset is 4 pixels a side where Widths allowed 8, which leaves a fitting text some room
    // to spare.
    gfx::Rect text{r.left + kPaneMargin / 2, r.top, r.right - kPaneMargin / 2, r.bottom};
    // Blanks lead some pane texts; they must show, not be trimmed by the layout.
    canvas.DrawText(panes_[i].text, text,
                    gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix | gfx::kDtLeft);
  }
  canvas.SetTextColor(old_color);
  canvas.SetBkMode(old_mode);
  canvas.SelectFont(old_font);
  // The size grip.
  for (int k = 0; k < 3; ++k) {
    // The three marks begin 3, 7 and 11 pixels from the right edge, each 2 x 2 pixels.
    const int off = 4 * k + 3;
    canvas.FillSolidRect({client.right - off, client.bottom - 3, client.right - off + 2, client.bottom - 1},
                         win::GetSysColor(win::SysColor::kBtnShadow));
  }
}

// A new client width changes pane 0 and so shifts the panes after it; the whole bar must be
// painted again.
void CStatusBar::OnSize(int, int, int) { Invalidate(); }
