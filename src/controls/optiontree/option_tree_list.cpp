/*
 * Turns mouse, wheel and key input into actions on the option tree and paints its rows. OnPaint
 * clears the control's record of shown rows and has the items fill it again while they draw, and
 * the mouse handlers find rows through that record. Selection, focused item, column and scroll
 * offset live in the control; only the divider drag is kept here. A scroll or divider move
 * therefore goes to the control first, then to the editors through MoveEditors, then to the screen
 * through Invalidate. Several helpers use the control unchecked and rely on their callers' test
 * for it.
 */
#include "controls/optiontree/option_tree_list.h"

#include <algorithm>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_radio.h"
#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/controls.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// The default height of an item, so one line step scrolls by one default row.
constexpr int kLineHeight = 21;
constexpr int kPageRows = 6;
// The dropped divider keeps this much of the label and the value column.
constexpr int kMinDivider = 41;
constexpr int kValueReserve = 25;

// The first shown field in a window of an editor, depth first.
win::Edit* FirstEditorField(win::Window& window) {
  for (win::Window* child : window.Children()) {
    if (!child->IsWindowVisible()) continue;
    if (auto* field = dynamic_cast<win::Edit*>(child)) return field;
    if (win::Edit* field = FirstEditorField(*child)) return field;
  }
  return nullptr;
}

}  // namespace

// Asked by the mouse buttons and the keys; scrolling, resizing and painting only need the control
// to be set.
bool COptionTreeList::InputAllowed() const {
  return tree_ != nullptr && !tree_->IsInputDisabled() && tree_->IsWindowEnabled();
}

void COptionTreeList::UpdateScrollBars() {
  if (tree_ == nullptr) return;
  int total = 0;
  for (COptionTreeItem* item = tree_->GetRootItem()->GetChild(); item != nullptr; item = item->GetSibling())
    total += item->GetTotalHeight();
  win::ScrollInfo info;
  info.mask = win::kSifRange | win::kSifPage;
  info.min = 0;
  info.max = total;
  info.page = GetClientRect().Height() + 1;
  SetScrollInfo(win::kSbVert, info);
  // Rows that all fit must start at the top again: three rows of 21 give 63, and a client height
  // of 200 gives a page of 201, so an old offset is dropped.
  if (total < info.page) tree_->SetScrollOffset(0);
  tree_->SetColumn(tree_->GetColumn());
}

// A collapse can hide the focused row, and the keys would then go on working on a row out of
// sight. The item is deselected first, while it is still the focused one, and the owner is told
// with a null item.
void COptionTreeList::ValidateFocusedItem() {
  if (tree_ == nullptr) return;
  COptionTreeItem* focused = tree_->GetFocusedItem();
  if (focused == nullptr || tree_->IsItemShown(focused)) return;
  focused->Select(false);
  tree_->SetFocusedItem(nullptr);
  tree_->SendNotify(NotifySelectionChanged, nullptr);
  Invalidate();
}

void COptionTreeList::OnSize(int type, int cx, int cy) {
  if (tree_ == nullptr) return;
  // First, because it can reset the scroll offset and so shift the rows the editors lie on.
  UpdateScrollBars();
  tree_->MoveEditors();
  Invalidate();
}

void COptionTreeList::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  if (tree_ == nullptr) return;
  // The host's backing store already keeps the rows from flickering; drawing straight onto the
  // canvas keeps the headless record readable.
  const gfx::Rect client = GetClientRect();
  const bool enabled = tree_->IsWindowEnabled();
  canvas.FillSolidRect(client, GetSysColor(SysColor::kBtnFace));
  canvas.FillSolidRect({client.left + 2, client.top + 2, client.right - 2, client.bottom - 2},
                       GetSysColor(enabled ? SysColor::kWindow : SysColor::kBtnFace));
  const bool plain_column = enabled && !tree_->IsExpandColumnShaded();
  canvas.FillSolidRect({0, client.top, 16, client.bottom},
                       GetSysColor(plain_column ? SysColor::kWindow : SysColor::kBtnFace));
  // Every drawn item appends itself, so without the clearing each paint would add the rows once
  // more.
  tree_->ClearShownItems();
  tree_->ClearLabelRects();
  const int saved = canvas.SaveDC();
  canvas.IntersectClipRect(client);
  int y = 0;
  // Rows scrolled out of view are drawn as well, since drawing is what records their geometry. y
  // stays in content coordinates: an expanded category with two fields, all 21 high, puts the next
  // category at 63.
  for (COptionTreeItem* item = tree_->GetRootItem()->GetChild(); item != nullptr; item = item->GetSibling())
    y += item->DrawItem(canvas, client, 0, y);
  canvas.RestoreDC(saved);
  DrawVerticalLine(canvas, 16, client.top, client.Height());
  win::DrawEdge3d(canvas, client, true);
  if (dragging_) canvas.InvertRect({drag_position_ - 2, client.top, drag_position_ + 2, client.bottom});
}

win::CursorShape COptionTreeList::PointerShapeAt(gfx::Point point) {
  // Tested first: during a drag the pointer may be far from the divider, which moves only on
  // release.
  if (dragging_) return win::CursorShape::kSizeWE;
  if (tree_ == nullptr) return win::CursorShape::kArrow;
  switch (tree_->HitTest(point)) {
    case HitDivider:
      return win::CursorShape::kSizeWE;
    case HitExpandBox:
      return win::CursorShape::kHand;
    default:
      return win::CursorShape::kArrow;
  }
}

bool COptionTreeList::ToggleExpand(COptionTreeItem* item, bool expand) {
  // The owner is asked before anything changes. On a veto the false lets Left and Right move the
  // focus instead.
  if (tree_->SendNotify(NotifyExpanding, item) != 0) return false;
  item->Expand(expand);
  UpdateScrollBars();
  Invalidate();
  ValidateFocusedItem();
  return true;
}

void COptionTreeList::OpenFocusedEditor() {
  COptionTreeItem* focused = tree_->GetFocusedItem();
  if (focused != nullptr && !focused->IsCategory() && !focused->IsReadOnly()) focused->Activate();
}

void COptionTreeList::OnLButtonDown(unsigned flags, gfx::Point point) {
  if (!InputAllowed()) return;
  // Takes the focus from an open editor, which can then commit before the click changes the
  // selection.
  SetFocus();
  const int code = tree_->HitTest(point);
  if (code == HitDivider) {
    if (tree_->SendNotify(NotifyDividerDrag, nullptr) != 0) return;
    dragging_ = true;
    // With the capture the release reaches the list even when the pointer has left it; otherwise
    // dragging_ would stay set.
    SetCapture();
    drag_position_ = tree_->GetColumn();
  } else if (code == HitExpandBox) {
    COptionTreeItem* item = tree_->FindShownItemAt(point);
    if (item != nullptr && item->GetChild() != nullptr) ToggleExpand(item, !item->IsExpanded());
    return;
  } else if (COptionTreeItem* item = tree_->FindShownItemAt(point)) {
    COptionTreeItem* before = tree_->GetFocusedItem();
    tree_->SelectItems(nullptr, false);
    item->Select(true);
    if (item != before) tree_->SendNotify(NotifySelectionChanged, item);
    // The owner is asked before the read-only test, so it hears of clicks on read-only values too.
    // Categories have no value to edit.
    if (code == HitValue && !item->IsCategory() && tree_->SendNotify(NotifyActivating, item) == 0 &&
        !item->IsReadOnly()) {
      item->Activate();
    }
    tree_->SetFocusedItem(item);
  } else {
    tree_->SelectItems(nullptr, false);
    tree_->SetFocusedItem(nullptr);
    tree_->SendNotify(NotifySelectionChanged, nullptr);
  }
  Invalidate();
}

void COptionTreeList::OnLButtonUp(unsigned flags, gfx::Point point) {
  if (!InputAllowed() || !dragging_) return;
  dragging_ = false;
  win::Windows().ReleaseCapture();
  // In a client 200 wide, a release at 190 gives 175 and one at 20 gives 41; in a list too narrow
  // for both limits, the left one wins.
  const int x = std::max(std::min(point.x, GetClientRect().right - kValueReserve), kMinDivider);
  tree_->SetColumn(x);
  tree_->MoveEditors();
  Invalidate();
}

void COptionTreeList::OnMouseMove(unsigned flags, gfx::Point point) {
  if (tree_ == nullptr || !dragging_) return;
  // Only the bar follows the pointer; the column and the editors move once, in OnLButtonUp.
  drag_position_ = point.x;
  Invalidate();
}

void COptionTreeList::OnLButtonDblClk(unsigned flags, gfx::Point point) {
  if (!InputAllowed()) return;
  COptionTreeItem* item = tree_->FindShownItemAt(point);
  const int code = tree_->HitTest(point);
  if (item != nullptr && item->GetChild() != nullptr && code != HitDivider) {
    if (code == HitValue && !item->IsCategory()) return;
    // The second press of a double click arrives here, not in OnLButtonDown, so the expand box
    // toggles again, and as there without touching the selection.
    if (code != HitExpandBox) {
      COptionTreeItem* before = tree_->GetFocusedItem();
      tree_->SelectItems(nullptr, false);
      tree_->SetFocusedItem(item);
      item->Select(true);
      if (item != before) tree_->SendNotify(NotifySelectionChanged, item);
    }
    ToggleExpand(item, !item->IsExpanded());
    return;
  }
  if (code != HitDivider) return;
  // Fits the column to the widest label: a right edge of 130 gives 135, in a client 150 wide only
  // 125.
  const int x = std::min(tree_->GetWidestLabelRect().right + 5, GetClientRect().right - kValueReserve);
  tree_->SetColumn(x);
  tree_->MoveEditors();
  Invalidate();
}

void COptionTreeList::OnMouseWheel(unsigned flags, int delta, gfx::Point screen_point) {
  if (tree_ == nullptr) return;
  int min = 0;
  int max = 0;
  GetScrollRange(win::kSbVert, &min, &max);
  if (max - min < GetClientRect().Height()) return;
  // One line per message, however far the wheel turned.
  if (delta > 0)
    OnVScroll(win::kSbLineUp, 0);
  else if (delta < 0)
    OnVScroll(win::kSbLineDown, 0);
}

void COptionTreeList::OnVScroll(int code, int position) {
  if (tree_ == nullptr) return;
  // As with a click, an open editor loses the focus before the rows move under it.
  SetFocus();
  const int page = GetClientRect().Height() + 1;
  int min = 0;
  int max = 0;
  GetScrollRange(win::kSbVert, &min, &max);
  int offset = tree_->GetOrigin().y;
  switch (code) {
    case win::kSbLineUp:
      offset -= kLineHeight;
      break;
    case win::kSbLineDown:
      offset += kLineHeight;
      break;
    case win::kSbPageUp:
      offset -= page;
      break;
    case win::kSbPageDown:
      offset += page;
      break;
    case win::kSbThumbTrack:
      offset = position;
      break;
    default:
      break;
  }
  // The last offset is max - page: with 420 pixels of rows, a client height of 200 and so a page
  // of 201 it is 219, and a line down from 210 stops there instead of at 231.
  offset = std::min(std::max(offset, min), max - page);
  // Rows that all fit would otherwise scroll to a negative offset, below the top.
  offset = std::max(offset, min);
  tree_->SetScrollOffset(offset);
  SetScrollPos(win::kSbVert, offset);
  tree_->MoveEditors();
  Invalidate();
}

win::LResult COptionTreeList::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == win::kWmVScroll) {
    OnVScroll(static_cast<int>(wparam & 0xFFFF), static_cast<int>((wparam >> 16) & 0xFFFF));
    return 0;
  }
  return win::Window::WindowProc(message, wparam, lparam);
}

void COptionTreeList::MoveFocus(bool down, int rows) {
  bool first_found = false;
  for (int i = 0; i < rows; ++i) {
    COptionTreeItem* moved = down ? tree_->FocusNext() : tree_->FocusPrevious();
    if (i == 0) first_found = moved != nullptr;
  }
  if (first_found) Invalidate();
}

void COptionTreeList::TabToEditor(COptionTreeItem* focused) {
  if (focused != nullptr && !focused->IsCategory()) {
    if (win::Windows().IsKeyDown(win::kVkShift))
      tree_->FocusPrevious();
    else
      tree_->FocusNext();
  }
  // Looks the focused item up again, since it may have changed above; on a category no editor
  // opens.
  OpenFocusedEditor();
  Invalidate();
}

void COptionTreeList::SelectFieldText() {
  win::Window* focus = win::Windows().GetFocus();
  if (focus == nullptr || focus == this || !focus->IsSelfOrDescendantOf(this)) return;
  // An editor opened by the keys hands them on to its field (the spinner's window holds one),
  // and the field holds its whole value chosen: what is typed replaces it.
  auto* field = dynamic_cast<win::Edit*>(focus);
  if (field == nullptr) field = FirstEditorField(*focus);
  if (field == nullptr) return;
  if (field != focus) field->SetFocus();
  field->SetSel(0, -1);
}

void COptionTreeList::ChangeByKey(COptionTreeItem* focused) {
  if (focused == nullptr || focused->IsCategory() || focused->IsReadOnly()) return;
  auto* check = dynamic_cast<COptionTreeCheckItem*>(focused);
  auto* radio = dynamic_cast<COptionTreeRadioItem*>(focused);
  // A choice row without choices goes this way too, which also keeps the modulo below from
  // dividing by zero.
  if (check == nullptr && (radio == nullptr || radio->GetChoiceCount() == 0)) {
    OpenFocusedEditor();
    SelectFieldText();
    return;
  }
  // Changed in place: no editor opens, so the rows keep the keys.
  if (check != nullptr) {
    check->SetCheck(check->GetCheck() == 0 ? 1 : 0);
  } else {
    // With three choices the index runs 0, 1, 2 and back to 0; with none checked, -1 makes the
    // first one next.
    const int next = (std::max(radio->GetCheckedIndex(), -1) + 1) % radio->GetChoiceCount();
    radio->UncheckAll();
    if (COptionTreeRadioChoice* choice = radio->GetChoice(next)) choice->checked = 1;
  }
  // No Activate ran, so CommitChanges alone could ignore the change as already committed.
  focused->CommitValueChange();
  Invalidate();
}

bool COptionTreeList::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message != win::kWmKeyDown || static_cast<int>(wparam) != win::kVkReturn || !InputAllowed())
    return false;
  const win::Window* focus = win::Windows().GetFocus();
  if (focus == this) {
    OnKeyDown(win::kVkReturn, 1, 0);
    return true;
  }
  // A field commits Enter itself; an open check box or choice commits here.
  if (focus == nullptr || !focus->IsSelfOrDescendantOf(this)) return false;
  // Commits before the focus moves; a commit the editor tries on losing the focus then finds the
  // work done.
  if (COptionTreeItem* focused = tree_->GetFocusedItem()) focused->CommitChanges();
  SetFocus();
  Invalidate();
  return true;
}

void COptionTreeList::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  if (!InputAllowed()) return;
  COptionTreeItem* focused = tree_->GetFocusedItem();
  constexpr int kVkF2 = win::kVkF1 + 1;
  switch (virtual_key) {
    case win::kVkTab:
      TabToEditor(focused);
      break;
    case win::kVkReturn:
      if (focused != nullptr && focused->IsCategory() && focused->GetChild() != nullptr) {
        ToggleExpand(focused, !focused->IsExpanded());
        break;
      }
      OpenFocusedEditor();
      SelectFieldText();
      break;
    case kVkF2:
      OpenFocusedEditor();
      SelectFieldText();
      break;
    case win::kVkSpace:
      ChangeByKey(focused);
      break;
    case win::kVkPrior:
      MoveFocus(false, kPageRows);
      break;
    case win::kVkNext:
      MoveFocus(true, kPageRows);
      break;
    case win::kVkHome:
      if (tree_->FocusFirst() != nullptr) Invalidate();
      break;
    case win::kVkEnd:
      if (tree_->FocusLast() != nullptr) Invalidate();
      break;
    case win::kVkUp:
      MoveFocus(false, 1);
      break;
    case win::kVkDown:
      MoveFocus(true, 1);
      break;
    case win::kVkLeft:
      if (focused == nullptr) break;
      // A row with nothing to close, or a vetoed close, passes the key on to a focus move.
      if (focused->GetChild() != nullptr && focused->IsExpanded() && ToggleExpand(focused, false)) break;
      MoveFocus(false, 1);
      break;
    case win::kVkRight:
      if (focused == nullptr) break;
      if (focused->GetChild() != nullptr && !focused->IsExpanded() && ToggleExpand(focused, true)) break;
      MoveFocus(true, kPageRows);
      break;
    default:
      break;
  }
}

void COptionTreeList::OnSetFocus(win::Window* old_focus) {
  win::Window::OnSetFocus(old_focus);
  Invalidate();
}

}  // namespace controls
