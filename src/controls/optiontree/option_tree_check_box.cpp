/*
 * Shows and edits a two-state value in a tree row. The item is both the tree's row and the check
 * window, so the flat row picture and the live window read the same state and texts. The window is
 * created hidden over the value column, shown and focused on activation, and hidden again on
 * commit. The focus flag decides who draws: while it is set the row picture stays out of the way,
 * and it is cleared just before the item commits.
 */
#include "controls/optiontree/option_tree_check_box.h"

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// The platform's check-box frame: a two-pixel sunken edge, or one flat line for the row picture,
// with the tick in the window-text colour.
void DrawCheckFrame(gfx::Canvas& canvas, const gfx::Rect& box, bool checked, bool flat) {
  canvas.FillSolidRect(box, GetSysColor(SysColor::kWindow));
  if (flat) {
    canvas.FrameRect(box, {gfx::BrushStyle::kSolid, GetSysColor(SysColor::kBtnShadow)});
  } else {
    win::Draw3dFrame(canvas, box, GetSysColor(SysColor::kBtnShadow), GetSysColor(SysColor::kBtnHighlight));
    // The inner ring sits one pixel inside the outer one: for a box from 1 to 15 it runs from 2 to
    // 14.
    win::Draw3dFrame(canvas, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                     GetSysColor(SysColor::k3dDkShadow), GetSysColor(SysColor::kBtnFace));
  }
  if (!checked) return;
  const gfx::Pen old = canvas.SelectPen({gfx::PenStyle::kSolid, 2, GetSysColor(SysColor::kWindowText)});
  // The tick uses fixed offsets that suit the 14 by 14 box both callers pass. With left 1 and top
  // 4 it runs (4,11), (7,14), (12,8); another box size needs other offsets.
  canvas.MoveTo(box.left + 3, box.top + 7);
  canvas.LineTo(box.left + 6, box.top + 10);
  canvas.LineTo(box.left + 11, box.top + 4);
  canvas.SelectPen(old);
}

}  // namespace

// Does not repaint, so new texts appear with the next paint.
void COptionTreeCheckButton::SetStateTexts(std::string_view checked, std::string_view unchecked) {
  checked_text_ = checked;
  unchecked_text_ = unchecked;
}

// With 0x400 set, adding 0x40000 with flag 1 gives 0x40400; flag 0, or 2, takes it back to 0x400.
void COptionTreeCheckButton::SetOption(uint32_t bits, int flag) {
  if (flag == 1)
    options_ |= bits;
  else
    options_ &= ~bits;
}

void COptionTreeCheckButton::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // The tree's enabled state picks the background below, so there must be a tree.
  if (owner_tree_ == nullptr) return;
  const gfx::Rect client = GetClientRect();
  const int saved = canvas.SaveDC();
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(GetSysColor(SysColor::kWindowText));
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.FillSolidRect(client,
                       GetSysColor(owner_tree_->IsWindowEnabled() ? SysColor::kWindow : SysColor::kBtnFace));
  const gfx::Rect box{client.left + 1, client.top + 4, client.left + 15, client.top + 18};
  DrawCheckFrame(canvas, box, check_ == 1, false);
  // Clicks are tested against what was last painted. The text widens this area to the right edge,
  // but its height stays that of the box, from 4 to 18 in a client area starting at 0.
  click_rect_ = box;
  if (HasOption(CheckOptionDrawText)) {
    gfx::Rect text{box.right + 5, client.top, client.right, client.bottom};
    canvas.DrawText(check_ == 1 ? checked_text_ : unchecked_text_, text,
                    gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix);
    click_rect_.right = client.right;
  }
  canvas.RestoreDC(saved);
}

// Changes only the state and the picture; committing is left to the item.
void COptionTreeCheckButton::OnLButtonUp(unsigned flags, gfx::Point point) {
  if (click_rect_.Contains(point)) {
    check_ = check_ == 1 ? 0 : 1;
    Invalidate();
  }
}

COptionTreeCheckItem::COptionTreeCheckItem() { SetItemKind(kOptionItemCheckBox); }

// Ends the window while this class's members still exist, so a message sent meanwhile finds them
// intact.
COptionTreeCheckItem::~COptionTreeCheckItem() { DestroyWindow(); }

bool COptionTreeCheckItem::CreateCheckWindow(int check, uint32_t options) {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  if (tree == nullptr || IsWindow()) return false;
  if (!Create(&tree->GetListWindow(), GetValueRect(),
              win::kWsChild | win::kWsVisible | win::kWsClipSiblings | win::kWsClipChildren, GetItemID())) {
    return false;
  }
  SetFont(COptionTree::GetNormalFont());
  // Clearing every bit first makes the option word exactly what the caller passed, 0x40400 for box
  // and text.
  SetOption(~0u, 0);
  SetOption(options, 1);
  SetCheck(check);
  // The button keeps a tree pointer of its own, which its OnPaint needs; the one read above
  // belongs to the item side.
  COptionTreeCheckButton::SetOptionTree(tree);
  MoveToValueRect();
  // Until OnActivate shows the window, DrawValue paints the row.
  ShowWindow(win::kSwHide);
  return true;
}

// DrawValue calls this on each draw, so the window is moved only when its place really differs.
void COptionTreeCheckItem::MoveToValueRect() {
  if (GetWindowRectInParent() != GetValueRect()) MoveWindow(GetValueRect());
}

void COptionTreeCheckItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& r) {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  // With the focus flag set, the live window covers the value column and paints itself.
  if (focus_ || tree == nullptr || !IsWindow()) return;
  MoveToValueRect();
  const int saved = canvas.SaveDC();
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.SetTextColor(IsReadOnly() || !tree->IsWindowEnabled() ? GetSysColor(SysColor::kGrayText)
                                                               : GetValueTextColor());
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetBkColor(GetValueBackColor());
  const gfx::Rect box{r.left, r.top + 3, r.left + 14, r.top + 17};
  if (HasOption(CheckOptionDrawBox)) DrawCheckFrame(canvas, box, GetCheck() == 1, true);
  if (HasOption(CheckOptionDrawText)) {
    gfx::Rect text = r;
    // With r.left at 150 the box ends at 164 and the text starts at 169; without a box the text
    // starts at 150.
    if (HasOption(CheckOptionDrawBox)) text.left = box.right + 5;
    canvas.DrawText(GetCheck() == 1 ? GetCheckedText() : GetUncheckedText(), text,
                    gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix);
  }
  canvas.RestoreDC(saved);
}

// Focus comes last: it leads to OnSetFocus, which sets the flag that silences DrawValue.
void COptionTreeCheckItem::OnActivate() {
  if (!IsWindow()) return;
  ShowWindow(win::kSwShow);
  MoveToValueRect();
  SetFocus();
}

// The window follows the value column, and one without focus is kept hidden so that it cannot
// cover the row picture.
void COptionTreeCheckItem::OnMove() {
  if (!IsWindow()) return;
  MoveToValueRect();
  if (!focus_) ShowWindow(win::kSwHide);
}

void COptionTreeCheckItem::OnRefresh() {
  if (IsWindow()) MoveToValueRect();
}

// Only hides the window; it and its state stay for the next activation.
void COptionTreeCheckItem::OnCommit() {
  if (IsWindow()) ShowWindow(win::kSwHide);
}

void COptionTreeCheckItem::OnDeleteItem() {
  if (IsWindow()) DestroyWindow();
}

void COptionTreeCheckItem::OnSetFocus(win::Window* old_focus) {
  COptionTreeCheckButton::OnSetFocus(old_focus);
  focus_ = true;
}

// An early return leaves the focus flag set and commits nothing, so the edit goes on.
void COptionTreeCheckItem::OnKillFocus(win::Window* new_focus) {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  // Focus that leaves for another window (a message box, another application) comes back here.
  if (tree == nullptr || new_focus == nullptr || !new_focus->IsSelfOrDescendantOf(tree)) return;
  // Cleared before the commit, so that drawing or moving caused by it already treats the row as
  // inactive.
  focus_ = false;
  CommitChanges();
}

}  // namespace controls
