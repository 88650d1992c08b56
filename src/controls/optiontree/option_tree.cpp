/*
 * Manages a two-column tree of option rows, shown by a list child window above an optional info
 * pane. Items hang under a root member by child, sibling and parent links, while a second chain of
 * next-shown links holds the displayed rows in order; focus moves, hit tests and scrolling work on
 * that chain. Changes to the tree end in UpdateList, which has the list bring its scroll bars up
 * to date and repaints. Insertions, deletions and focus changes are reported through SendNotify,
 * and inserted items are owned and deleted by the tree.
 */
#include "controls/optiontree/option_tree.h"

#include <algorithm>

#include "gfx/canvas.h"
#include "win/font_database.h"

namespace controls {

namespace {

// The label font of every control, from the font system the host installs: headless, with a fixed
// stand-in list, the labels keep the face every system has.
gfx::Font LabelFont(int weight) {
  gfx::Font font;
  // 8 * 96 / 72 is 10.67, rounded to 11; the negative sign asks for the character height instead
  // of the cell height.
  font.height = -11;  // the menu font: 8 points at 96 dpi
  const win::FontDatabase& database = win::CurrentFontDatabase();
  const bool has_tahoma =
      dynamic_cast<const win::FixedFontDatabase*>(&database) == nullptr && database.HasFamily("Tahoma");
  font.face = has_tahoma ? "Tahoma" : "MS Sans Serif";
  font.weight = weight;
  return font;
}

// SendNotify drops any code that is not listed here and answers 0, so a new notification needs its
// case too.
bool IsTreeNotification(int code) {
  switch (code) {
    case NotifyItemInserted:
    case NotifyItemDeleting:
    case NotifyItemChanged:
    case NotifySelectionChanged:
    case NotifyExpanding:
    case NotifyDividerDrag:
    case NotifyActivating:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The root is a member and serves as parent for items inserted without one; it is not itself shown
// to enumeration callbacks.
COptionTree::COptionTree() { root_.SetOptionTree(this); }

COptionTree::~COptionTree() {
  // The notify window may already be half gone while its dialog is torn down.
  notify_window_ = nullptr;
  DeleteAllItems();
}

gfx::Font COptionTree::GetNormalFont() { return LabelFont(gfx::kFwNormal); }
gfx::Font COptionTree::GetBoldFont() { return LabelFont(gfx::kFwBold); }

bool COptionTree::Create(uint32_t style, const gfx::Rect& rect, win::Window* parent, uint32_t options,
                         int id) {
  options_ = options;
  // A tab stop of the dialog it lies in: the keys reach the rows as any control's.
  return win::Window::Create(parent, rect,
                             style | win::kWsClipChildren | win::kWsClipSiblings | win::kWsTabStop, id);
}

int COptionTree::OnCreate() {
  const gfx::Rect client = GetClientRect();
  info_.SetOptionTree(this);
  // Both children start with the whole client area and get their real places from LayoutChildren
  // below. A result of -1 reports the failure, as for WM_CREATE.
  if (!info_.Create(this, client, win::kWsChild | win::kWsVisible, kOptionTreeInfoId)) return -1;
  list_.SetOptionTree(this);
  if (!list_.Create(this, client, win::kWsChild | win::kWsVisible | win::kWsVScroll, kOptionTreeListId))
    return -1;
  info_.ShowWindow(IsInfoPaneShown() ? win::kSwShow : win::kSwHide);
  LayoutChildren(client.Width(), client.Height());
  Invalidate();
  return 0;
}

void COptionTree::OnSize(int type, int cx, int cy) { LayoutChildren(cx, cy); }

void COptionTree::OnEnable(bool enable) { Invalidate(); }

void COptionTree::OnSetFocus(win::Window* old_focus) {
  win::Window::OnSetFocus(old_focus);
  // The rows take the keys (the dialog's Tab brings them here, a click goes to the rows); they
  // find a row to act on.
  if (list_.IsWindow()) {
    // FocusFirst also selects the row and reports the change, so giving the tree the focus can
    // already send a notification.
    if (GetFocusedItem() == nullptr) FocusFirst();
    list_.SetFocus();
    return;
  }
  Invalidate();
}

void COptionTree::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // Draws nothing itself: its two children paint everything.
  if (list_.IsWindow()) list_.Invalidate(false);
  if (info_.IsWindow()) info_.Invalidate(false);
}

void COptionTree::LayoutChildren(int width, int height) {
  if (width <= 0 || height <= 0) return;
  int list_height = height;
  if (IsInfoPaneShown()) {
    list_height -= kOptionTreeInfoHeight;
    if (info_.IsWindow()) info_.MoveWindow({0, height - kOptionTreeInfoHeight, width, height});
  }
  if (list_.IsWindow()) list_.MoveWindow({0, 0, width, list_height});
  Invalidate();
}

// Only a flag of exactly 1 sets the bit; any other value clears it. The option is stored even
// without a window, and with one the children are laid out again because the bit may be that of
// the info pane.
void COptionTree::SetOptionBit(uint32_t bit, int flag) {
  if (flag == 1)
    options_ |= bit;
  else
    options_ &= ~bit;
  if (!IsWindow()) return;
  const gfx::Rect client = GetClientRect();
  LayoutChildren(client.Width(), client.Height());
  Invalidate();
}

void COptionTree::ShowInfoPane(int flag) {
  // Visibility is switched first; SetOptionBit then lays out with the new bit, so the list gives
  // up or regains the pane's height.
  if (info_.IsWindow()) info_.ShowWindow(flag == 1 ? win::kSwShow : win::kSwHide);
  SetOptionBit(OptionShowInfoPane, flag);
}

void COptionTree::SetNotifyWindow(int flag, win::Window* window) {
  // Only the pointer is kept, and SendNotify calls through it, so the window object must outlive
  // its use here or be replaced by null first.
  notify_window_ = window;
  SetOptionBit(OptionNotify, flag);
}

void COptionTree::SetDefaultInfoText(int flag) { SetOptionBit(OptionDefaultInfoText, flag); }
void COptionTree::SetShadeExpandColumn(int flag) { SetOptionBit(OptionShadeExpandColumn, flag); }
void COptionTree::SetShadeCategories(int flag) { SetOptionBit(OptionShadeCategories, flag); }

// Appends the item as the last child of its parent and takes ownership: RemoveItem deletes it
// later, so it must have been allocated with new.
COptionTreeItem* COptionTree::InsertItem(COptionTreeItem* item, COptionTreeItem* parent) {
  if (item == nullptr) return nullptr;
  if (parent == nullptr) parent = &root_;
  if (parent->GetChild() == nullptr) {
    parent->SetChild(item);
  } else {
    COptionTreeItem* last = parent->GetChild();
    while (last->GetSibling() != nullptr) last = last->GetSibling();
    last->SetSibling(item);
  }
  item->SetItemID(++item_counter_);
  item->SetParentItem(parent);
  item->SetOptionTree(this);
  // Sent after the id, parent and tree are set, so the receiver sees a fully linked item.
  SendNotify(NotifyItemInserted, item);
  UpdateList();
  return item;
}

// Deletes the item with everything below it. Null stands for the root and empties the tree.
void COptionTree::DeleteItem(COptionTreeItem* item) {
  RemoveItem(item);
  UpdateList();
}

void COptionTree::RemoveItem(COptionTreeItem* item) {
  // The shown chain holds plain pointers, so it is emptied before items go.
  ClearShownItems();
  // Sent while the item and its children still exist, so the receiver can read them.
  SendNotify(NotifyItemDeleting, item);
  COptionTreeItem* target = item != nullptr ? item : &root_;
  // Each deletion unlinks the child, so the first child is always the next one.
  while (COptionTreeItem* child = target->GetChild()) DeleteItem(child);
  // Takes the target out of its parent's child list: a first child is replaced by its sibling, a
  // later one is bypassed. Removing B from A, B, C links A to C.
  if (COptionTreeItem* parent = target->GetParentItem()) {
    if (parent->GetChild() == target) {
      parent->SetChild(target->GetSibling());
    } else {
      COptionTreeItem* previous = parent->GetChild();
      while (previous != nullptr && previous->GetSibling() != target) previous = previous->GetSibling();
      if (previous != nullptr) previous->SetSibling(target->GetSibling());
    }
  }
  // The root is a member of the tree and must not reach the delete below.
  if (target == &root_) return;
  // Keeps focused_ from pointing at a deleted item. SetFocusedItem sends no notification by
  // itself.
  if (focused_ == target) SetFocusedItem(nullptr);
  // Called before the delete, while the object is still whole.
  target->OnDeleteItem();
  delete target;
}

void COptionTree::ExpandAll() {
  EnumItems(
      &root_,
      [](COptionTree&, COptionTreeItem& item, intptr_t) {
        item.Expand(true);
        return 1;
      },
      0);
  UpdateList();
}

COptionTreeItem* COptionTree::FindItem(int id) {
  COptionTreeItem* found = nullptr;
  EnumItems(
      &root_,
      [id, &found](COptionTree&, COptionTreeItem& item, intptr_t) {
        if (item.GetItemID() != id) return 1;
        found = &item;
        return 0;
      },
      0);
  return found;
}

// Walks depth first, each item before its children, without passing the root to the callback. An
// answer of 0 skips the children of that item and becomes the overall result, but its siblings are
// still visited. The callback must not delete items, because the next sibling is read from the
// child after its turn.
int COptionTree::EnumItems(COptionTreeItem* start, const EnumCallback& callback, intptr_t user) {
  if (start == nullptr || !callback) return 0;
  if (start != &root_ && callback(*this, *start, user) == 0) return 0;
  int answer = 1;
  for (COptionTreeItem* child = start->GetChild(); child != nullptr; child = child->GetSibling()) {
    if (EnumItems(child, callback, user) == 0) answer = 0;
  }
  return answer;
}

void COptionTree::SelectItems(COptionTreeItem* start, bool select) {
  EnumItems(
      start != nullptr ? start : &root_,
      [select](COptionTree&, COptionTreeItem& item, intptr_t) {
        item.Select(select);
        return 1;
      },
      0);
}

void COptionTree::MoveEditors() {
  EnumItems(
      &root_,
      [](COptionTree&, COptionTreeItem& item, intptr_t) {
        item.OnMove();
        return 1;
      },
      0);
}

void COptionTree::RefreshItems(COptionTreeItem* item) {
  EnumItems(
      item != nullptr ? item : &root_,
      [](COptionTree&, COptionTreeItem& i, intptr_t) {
        i.OnRefresh();
        return 1;
      },
      0);
  UpdateList();
}

void COptionTree::UpdateList() {
  // Lets items be inserted or removed before the window exists.
  if (!IsWindow()) return;
  list_.UpdateScrollBars();
  Invalidate();
}

// Moves the focus only; selection and notification follow in FinishFocusMove. Bringing the row
// into view may expand its parents.
void COptionTree::SetFocusedItem(COptionTreeItem* item) {
  focused_ = item;
  EnsureVisible(item);
  if (IsWindow()) Invalidate();
}

// Makes the selection follow the focus, leaving the focused row as the only selected one. Callers
// save the old focus before SetFocusedItem and pass it in, so that a notification goes out only
// when the focus really moved. The result is read after the notification and so includes a focus
// change made by its receiver.
COptionTreeItem* COptionTree::FinishFocusMove(COptionTreeItem* before) {
  if (focused_ != nullptr) {
    SelectItems(nullptr, false);
    focused_->Select(true);
  }
  if (focused_ != before) SendNotify(NotifySelectionChanged, focused_);
  return focused_;
}

COptionTreeItem* COptionTree::FocusFirst() {
  COptionTreeItem* before = focused_;
  if (first_shown_ == nullptr) return nullptr;
  SetFocusedItem(first_shown_);
  return FinishFocusMove(before);
}

COptionTreeItem* COptionTree::FocusLast() {
  if (first_shown_ == nullptr) return nullptr;
  COptionTreeItem* before = focused_;
  COptionTreeItem* last = first_shown_;
  while (last->GetNextShown() != nullptr) last = last->GetNextShown();
  SetFocusedItem(last);
  return FinishFocusMove(before);
}

COptionTreeItem* COptionTree::FocusPrevious() {
  if (focused_ == nullptr) return FocusLast();
  // The chain links forwards only, so the predecessor is searched from the start. The search ends
  // in null when the focused row is the first one or is not shown.
  COptionTreeItem* previous = first_shown_;
  while (previous != nullptr && previous->GetNextShown() != focused_) previous = previous->GetNextShown();
  if (previous == nullptr) return nullptr;
  COptionTreeItem* before = focused_;
  SetFocusedItem(previous);
  return FinishFocusMove(before);
}

COptionTreeItem* COptionTree::FocusNext() {
  if (focused_ == nullptr) return FocusFirst();
  // A row that has left the chain can still carry an old next pointer, so membership is tested
  // before that pointer is used.
  if (!IsItemShown(focused_) || focused_->GetNextShown() == nullptr) return nullptr;
  COptionTreeItem* before = focused_;
  SetFocusedItem(focused_->GetNextShown());
  return FinishFocusMove(before);
}

void COptionTree::EnsureVisible(COptionTreeItem* item) {
  if (item == nullptr) return;
  if (!IsItemShown(item)) {
    // Opening all ancestors should bring the row into the chain once the list is updated; if it is
    // still missing, there is no position to scroll to.
    for (COptionTreeItem* p = item->GetParentItem(); p != nullptr; p = p->GetParentItem()) p->Expand(true);
    UpdateList();
    if (!IsItemShown(item)) return;
  }
  if (!list_.IsWindow()) return;
  const gfx::Rect client = list_.GetClientRect();
  const int s = origin_.y;
  const int h = item->GetHeight();
  // The row positions at which the whole row is in view, in unscrolled coordinates. With a client
  // height of 200, an offset of 100 and a row height of 20, they run from 100 to 280.
  const gfx::Rect visible{client.left, client.top + s, client.right, client.bottom + s - h};
  const gfx::Point at = item->GetPosition();
  if (visible.Contains(at)) return;
  // A row above the view goes to its top edge. One below leaves a row's height free beneath it: at
  // 400, with height 20 and client height 200, the target is 240 and the row appears at 160 to
  // 180.
  const int target = at.y < visible.top ? at.y : at.y + 2 * h - client.Height();
  list_.OnVScroll(win::kSbThumbTrack, target);
}

void COptionTree::SetColumn(int x) {
  const gfx::Rect client = GetClientRect();
  // The divider stays at least 16 from either edge: in a width of 300, x is held between 16 and
  // 284. Without a client area yet, only the left limit applies.
  const int wanted = std::max(x, 16);
  origin_.x = client.IsEmpty() ? wanted : std::min(wanted, client.Width() - 16);
  if (IsWindow()) Invalidate();
}

COptionTreeItem* COptionTree::FindShownItemAt(gfx::Point list_point) {
  // Item positions do not include scrolling, so the offset is added to the point. The lower edge
  // of a row is exclusive, and a point on the border belongs to the row beneath.
  const int y = list_point.y + origin_.y;
  for (COptionTreeItem* item = first_shown_; item != nullptr; item = item->GetNextShown()) {
    const int top = item->GetPosition().y;
    if (y >= top && y < top + item->GetHeight()) return item;
  }
  return nullptr;
}

int COptionTree::HitTest(gfx::Point p) {
  COptionTreeItem* item = FindShownItemAt(p);
  if (item == nullptr) return HitNowhere;
  const int d = origin_.x;
  // The divider can be grabbed within 5 on either side: at column 150, from 145 to 155. It is
  // tested before the value and label areas, which it overlaps. Category rows have no divider, so
  // that strip falls to the tests below.
  if (!item->IsCategory() && p.x >= d - 5 && p.x <= d + 5) return HitDivider;
  if (p.x > d + 5) return HitValue;
  return item->IsInExpandBox({p.x, p.y + origin_.y}) ? HitExpandBox : HitLabel;
}

void COptionTree::AddShownItem(COptionTreeItem* item) {
  // Clears a link left from an earlier chain, which would otherwise pull old rows in behind this
  // one.
  item->SetNextShown(nullptr);
  if (first_shown_ == nullptr) {
    first_shown_ = item;
  } else {
    COptionTreeItem* last = first_shown_;
    while (last->GetNextShown() != nullptr) last = last->GetNextShown();
    last->SetNextShown(item);
  }
}

// Only the head is reset. Items keep their next pointers until AddShownItem clears them, so such a
// pointer counts only for an item that is in the chain.
void COptionTree::ClearShownItems() { first_shown_ = nullptr; }

bool COptionTree::IsItemShown(const COptionTreeItem* item) const {
  for (const COptionTreeItem* i = first_shown_; i != nullptr; i = i->GetNextShown()) {
    if (i == item) return true;
  }
  return false;
}

void COptionTree::ClearLabelRects() {
  EnumItems(
      &root_,
      [](COptionTree&, COptionTreeItem& item, intptr_t) {
        // An empty rectangle keeps a label from counting in GetWidestLabelRect until it is set
        // again.
        item.SetLabelRect({});
        return 1;
      },
      0);
}

// Finds the label that reaches furthest right, among non-category items whose direct parent is
// expanded. Of equal ones the first met stays; with no candidate the result is a default
// rectangle.
gfx::Rect COptionTree::GetWidestLabelRect() {
  gfx::Rect widest;
  EnumItems(
      &root_,
      [&widest](COptionTree&, COptionTreeItem& item, intptr_t) {
        const COptionTreeItem* parent = item.GetParentItem();
        if (!item.IsCategory() && parent != nullptr && parent->IsExpanded() &&
            item.GetLabelRect().right > widest.right) {
          widest = item.GetLabelRect();
        }
        return 1;
      },
      0);
  return widest;
}

// Returns the receiver's answer, or 0 when nothing was sent, so callers cannot tell an answer of 0
// from a missing receiver.
int COptionTree::SendNotify(int code, COptionTreeItem* item) {
  if (!IsWindow() || !IsNotifyOn() || notify_window_ == nullptr || !notify_window_->IsWindow() ||
      !IsTreeNotification(code)) {
    return 0;
  }
  // The record lives on this stack frame, so the receiver may use its address only while it
  // handles the message.
  COptionTreeNotify record;
  record.header = {Handle(), GetDlgCtrlID(), code};
  record.item = item;
  return static_cast<int>(notify_window_->SendMessage(
      win::kWmNotify, static_cast<win::WParam>(GetDlgCtrlID()), reinterpret_cast<win::LParam>(&record)));
}

void COptionTree::DisableInput(bool disable) {
  input_disabled_ = disable;
  // Disables the parent and not just the tree, which blocks the controls beside it as well; a call
  // with false must follow to release it.
  if (win::Window* parent = GetParent()) parent->EnableWindow(!disable);
}

}  // namespace controls
