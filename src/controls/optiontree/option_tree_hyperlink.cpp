/*
 * Shows a link in a child window laid over a tree row's value column and opens its text on a click
 * or when the row is activated. The item must be in a tree before CreateHyperlinkWindow; the
 * window then stays hidden until OnExpand shows it. DrawValue draws nothing and only keeps the
 * window in place, while OnPaint draws the text and records its bounds in text_rect_. The mouse,
 * timer and pointer-shape handlers test against those bounds, so they depend on the last paint.
 */
#include "controls/optiontree/option_tree_hyperlink.h"

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/prompt.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

constexpr gfx::Color kLinkBlue = gfx::Rgb(0, 0, 255);

}  // namespace

COptionTreeHyperlinkItem::COptionTreeHyperlinkItem()
    : normal_color_(kLinkBlue), hover_color_(kLinkBlue), visited_color_(kLinkBlue) {}

// Destroyed in this body because virtual calls made during the teardown still reach this class's
// overrides here; in the base destructor they no longer would.
COptionTreeHyperlinkItem::~COptionTreeHyperlinkItem() { DestroyWindow(); }

bool COptionTreeHyperlinkItem::CreateHyperlinkWindow(uint32_t options, std::string_view text,
                                                     gfx::Color normal, gfx::Color hover,
                                                     gfx::Color visited) {
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr || IsWindow()) return false;
  if (!Create(&tree->GetListWindow(), GetValueRect(),
              win::kWsChild | win::kWsVisible | win::kWsClipSiblings | win::kWsClipChildren, GetItemID())) {
    return false;
  }
  SetFont(COptionTree::GetNormalFont());
  underline_font_ = COptionTree::GetNormalFont();
  underline_font_.underline = true;
  normal_color_ = normal;
  hover_color_ = hover;
  visited_color_ = visited;
  text_ = text;
  // A cursor set before the window was created is kept.
  if (!link_cursor_) link_cursor_ = win::CursorShape::kHand;
  options_ = options;
  MoveToValueRect();
  ShowWindow(win::kSwHide);
  return true;
}

void COptionTreeHyperlinkItem::SetOption(uint32_t bits, int flag) {
  if (flag == 1)
    options_ |= bits;
  else
    options_ &= ~bits;
}

void COptionTreeHyperlinkItem::SetLinkCursor(std::optional<win::CursorShape> cursor) {
  link_cursor_ = cursor.value_or(win::CursorShape::kHand);
}

void COptionTreeHyperlinkItem::MoveToValueRect() {
  // Draw, move and refresh notifications all lead here, so a window already in place is left
  // alone.
  if (IsWindow() && GetWindowRectInParent() != GetValueRect()) MoveWindow(GetValueRect());
}

void COptionTreeHyperlinkItem::OpenText() const { win::CurrentPrompt().OpenExternal(text_); }

void COptionTreeHyperlinkItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& value_rect) {
  if (GetOptionTree() != nullptr) MoveToValueRect();
}

void COptionTreeHyperlinkItem::OnActivate() {
  if (!IsWindow()) return;
  MoveToValueRect();
  SetFocus();
  // A read-only row still takes the focus but opens nothing.
  if (!IsReadOnly()) OpenText();
}

void COptionTreeHyperlinkItem::OnDeleteItem() {
  if (IsWindow()) DestroyWindow();
}

void COptionTreeHyperlinkItem::OnExpand(bool expand) {
  if (IsWindow()) ShowWindow(expand ? win::kSwShow : win::kSwHide);
}

win::CursorShape COptionTreeHyperlinkItem::PointerShapeAt(gfx::Point point) {
  if (IsReadOnly() || !link_cursor_ || !text_rect_.Contains(point)) return win::CursorShape::kArrow;
  return *link_cursor_;
}

void COptionTreeHyperlinkItem::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const int saved = canvas.SaveDC();
  canvas.FillSolidRect(client, GetSysColor(SysColor::kWindow));
  const bool underline =
      HasOption(HyperlinkOptionUnderline) || (HasOption(HyperlinkOptionUnderlineHover) && hover_);
  canvas.SelectFont(underline ? underline_font_ : COptionTree::GetNormalFont());
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetBkColor(GetValueBackColor());
  // Read-only outranks hover, and hover outranks visited: a visited link under the pointer takes
  // the hover colour if that option is set, otherwise the visited colour if its option is set.
  gfx::Color color = normal_color_;
  if (IsReadOnly())
    color = GetSysColor(SysColor::kGrayText);
  else if (hover_ && HasOption(HyperlinkOptionHoverColor))
    color = hover_color_;
  else if (visited_ && HasOption(HyperlinkOptionVisitedColor))
    color = visited_color_;
  canvas.SetTextColor(color);
  constexpr uint32_t kFormat = gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix;
  gfx::Rect text = client;
  canvas.DrawText(text_, text, kFormat);
  // The calc-rect call only measures, shrinking its own copy of the client area to the text. In a
  // window 200 wide with text 80 wide, a pointer at x = 150 is therefore off the link.
  gfx::Rect measured = client;
  canvas.DrawText(text_, measured, kFormat | gfx::kDtCalcRect);
  text_rect_ = measured;
  canvas.RestoreDC(saved);
}

void COptionTreeHyperlinkItem::OnMouseMove(unsigned flags, gfx::Point point) {
  if (IsReadOnly()) return;
  hover_ = false;
  // Restarting the timer on each move counts the interval from the latest one.
  KillTimer(kHyperlinkHoverTimer);
  if (text_rect_.Contains(point)) {
    hover_ = true;
    SetTimer(kHyperlinkHoverTimer, kHyperlinkHoverMs);
  }
  Invalidate();
}

void COptionTreeHyperlinkItem::OnTimer(uintptr_t id) {
  if (id != kHyperlinkHoverTimer || IsReadOnly()) return;
  // Keeps ticking while the pointer is on the text. The screen position is compared because no
  // mouse moves arrive once the pointer is outside the window.
  if (ClientToScreen(text_rect_).Contains(win::Windows().CursorPos())) return;
  KillTimer(kHyperlinkHoverTimer);
  hover_ = false;
  Invalidate();
}

void COptionTreeHyperlinkItem::OnLButtonUp(unsigned flags, gfx::Point point) {
  if (IsReadOnly()) return;
  KillTimer(kHyperlinkHoverTimer);
  if (text_rect_.Contains(point)) {
    // Set before opening, so the link counts as visited even if the desktop fails to open it.
    visited_ = true;
    OpenText();
    SetTimer(kHyperlinkHoverTimer, kHyperlinkHoverMs);
  }
  Invalidate();
}

void COptionTreeHyperlinkItem::OnSetFocus(win::Window* old_focus) {
  win::Window::OnSetFocus(old_focus);
  in_use_ = true;
}

void COptionTreeHyperlinkItem::OnKillFocus(win::Window* new_focus) {
  COptionTree* tree = GetOptionTree();
  // Changes are committed only when focus moves within the tree, such as to another row's window.
  // If it goes elsewhere or to no window, the item stays in use.
  if (tree == nullptr || new_focus == nullptr || !new_focus->IsSelfOrDescendantOf(tree)) return;
  in_use_ = false;
  CommitChanges();
}

}  // namespace controls
