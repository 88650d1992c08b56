/*
 * Makes a date or time picker the editor of a tree row, sharing DrawEditorValueText with the combo
 * row for the text painted while the picker is hidden. focus_ is set when the picker gets the
 * focus and holds DrawValue back until the edit ends. That happens through Return or Tab in
 * PreTranslateMessage, or in OnKillFocus when another part of the tree takes the focus; both clear
 * focus_ and then call CommitChanges.
 */
#include "controls/optiontree/option_tree_date_item.h"

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_combo_item.h"
#include "win/window.h"

namespace controls {

COptionTreeDateItem::COptionTreeDateItem() { SetItemKind(kOptionItemDate); }

bool COptionTreeDateItem::CreateDateWindow(std::string_view format, uint32_t extra_style) {
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr || IsWindow()) return false;
  const uint32_t style = extra_style | win::kWsChild | win::kWsVisible;
  if (!CreateControl(&tree->GetListWindow(), GetValueRect(), GetItemID(), {}, style)) return false;
  SetFont(COptionTree::GetNormalFont(), false);
  SetFormat(format);
  MoveWindow(GetValueRect());
  ShowWindow(win::kSwHide);
  return true;
}

void COptionTreeDateItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& value_rect) {
  if (focus_ || GetOptionTree() == nullptr || !IsWindow()) return;
  // Moves the hidden picker along with its row without repainting it, so it is in place at the
  // next activation.
  MoveWindow(value_rect, false);
  DrawEditorValueText(canvas, *this, value_rect, Text());
}

void COptionTreeDateItem::OnActivate() {
  if (!IsWindow()) return;
  ShowWindow(win::kSwShow);
  MoveWindow(GetValueRect());
  SetFocus();
}

void COptionTreeDateItem::OnMove() {
  if (!IsWindow()) return;
  MoveWindow(GetValueRect());
  // A picker being edited stays visible when its row moves; otherwise it is hidden again.
  if (!focus_) ShowWindow(win::kSwHide);
}

void COptionTreeDateItem::OnRefresh() {
  if (IsWindow()) MoveWindow(GetValueRect());
}

// A hidden picker is no longer edited: the row draws the value again, whatever the focus does.
void COptionTreeDateItem::OnCommit() {
  focus_ = false;
  if (IsWindow()) ShowWindow(win::kSwHide);
}

void COptionTreeDateItem::OnDeselect() {
  focus_ = false;
  if (IsWindow()) ShowWindow(win::kSwHide);
}

bool COptionTreeDateItem::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam) {
  if (message != win::kWmKeyDown) return false;
  const int key = static_cast<int>(wparam);
  // Ctrl+Tab is not taken here: it returns false below and goes on to the usual handling.
  const bool tab = key == win::kVkTab && !win::Windows().IsKeyDown(win::kVkControl);
  if (!tab && key != win::kVkReturn) return false;
  focus_ = false;
  CommitChanges();
  if (COptionTree* tree = GetOptionTree()) {
    tree->GetListWindow().SetFocus();
    // Repaints the rows, since DrawValue painted nothing for this one while focus_ was set.
    tree->GetListWindow().Invalidate();
  }
  return true;
}

void COptionTreeDateItem::OnDeleteItem() { DestroyWindow(); }

void COptionTreeDateItem::OnSetFocus(win::Window* old_focus) {
  win::DateTimePicker::OnSetFocus(old_focus);
  focus_ = true;
}

void COptionTreeDateItem::OnKillFocus(win::Window* new_focus) {
  win::DateTimePicker::OnKillFocus(new_focus);
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr || new_focus == nullptr || !new_focus->IsSelfOrDescendantOf(tree)) return;
  // The month calendar the picker drops down lies inside it (or is owned by it): choosing a day
  // there is still editing.
  if (new_focus != this && (new_focus->IsSelfOrDescendantOf(this) || new_focus->GetOwner() == this)) return;
  focus_ = false;
  CommitChanges();
}

}  // namespace controls
