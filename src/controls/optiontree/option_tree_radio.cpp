/*
 * Shows a vertical list of radio choices in two ways: as a live child window that takes clicks,
 * and as a flat picture painted into a tree row. Both paths place their buttons with ButtonRect,
 * so the picture and the window line up when they cover the same rectangle. The live window's
 * paint records a hit rectangle per choice, and the mouse handler reads it to find the clicked
 * one. CreateRadioWindow must succeed before the row draws or activates. From then on in_use_, set
 * on focus and cleared when focus moves elsewhere in the tree, decides which of the two forms is
 * shown.
 */
#include "controls/optiontree/option_tree_radio.h"

#include <algorithm>

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// The top margin and step must agree with UpdateHeight in the header, which reserves 16 pixels per
// choice plus 2. Three choices give a height of 50, and the last button ends at 2 + 32 + 14 = 48.
constexpr int kBandTop = 2;
constexpr int kBandStep = 16;
constexpr int kBandHeight = 14;
constexpr int kButtonWidth = 14;
constexpr int kTextGap = 5;

// The index counts from zero. In an area whose top is 100, index 2 gives a top of 100 + 2 + 32 =
// 134 and a bottom of 148. Nothing is clipped to the area, so the row must be tall enough.
gfx::Rect ButtonRect(const gfx::Rect& area, int index) {
  const int top = area.top + kBandTop + kBandStep * index;
  return {area.left, top, area.left + kButtonWidth, top + kBandHeight};
}

// The platform's radio-button frame: a sunken double ring, or one flat ring for the row picture,
// with the dot in the window-text colour.
void DrawRadioFrame(gfx::Canvas& canvas, const gfx::Rect& button, bool checked, bool flat) {
  // The shorter side less one keeps the ring square: a 14 by 14 button gives a ring 13 across.
  const int size = std::min(button.Width(), button.Height()) - 1;
  const gfx::Rect ring{button.left, button.top, button.left + size, button.top + size};
  // The first brush and pen replaced here belong to the caller. They are kept so that the last two
  // lines can put them back; later selections replace only this function's own objects.
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, GetSysColor(SysColor::kWindow)});
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, GetSysColor(SysColor::kBtnShadow)});
  canvas.Ellipse(ring);
  if (!flat) {
    // The null brush makes the inner ellipse an outline only, one pixel inside the outer ring.
    canvas.SelectBrush({gfx::BrushStyle::kNull, 0});
    canvas.SelectPen({gfx::PenStyle::kSolid, 1, GetSysColor(SysColor::k3dDkShadow)});
    canvas.Ellipse({ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1});
  }
  // The dot is inset by 4 on each side, which leaves 13 - 8 = 5 pixels across.
  if (checked) {
    const gfx::Color dot = GetSysColor(SysColor::kWindowText);
    canvas.SelectPen({gfx::PenStyle::kSolid, 1, dot});
    canvas.SelectBrush({gfx::BrushStyle::kSolid, dot});
    canvas.Ellipse({ring.left + 4, ring.top + 4, ring.right - 4, ring.bottom - 4});
  }
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
}

}  // namespace

// Each assignment takes the rest of the list out of the old head before that head is deleted, so
// every node is destroyed with an empty next pointer.
COptionTreeRadioButton::~COptionTreeRadioButton() {
  // Unlinked one by one: a long list must not recurse through its links.
  while (first_) first_ = std::move(first_->next);
}

// Appends at the end, so list order is display order. It neither unchecks other choices nor
// repaints; AddRadio does both around this call.
void COptionTreeRadioButton::AddChoice(std::string_view text, int checked) {
  auto choice = std::make_unique<COptionTreeRadioChoice>();
  choice->text = text;
  choice->checked = checked;
  // The walk follows the owning pointers themselves, so an empty list and a filled one end alike
  // at the empty pointer to fill.
  std::unique_ptr<COptionTreeRadioChoice>* link = &first_;
  while (*link) link = &(*link)->next;
  *link = std::move(choice);
}

// The list keeps ownership of the result. DrawValue relies on the null past the end to stop its
// loop.
COptionTreeRadioChoice* COptionTreeRadioButton::GetChoice(int index) const {
  if (index < 0) return nullptr;
  COptionTreeRadioChoice* choice = first_.get();
  for (; choice != nullptr && index > 0; --index) choice = choice->next.get();
  return choice;
}

COptionTreeRadioChoice* COptionTreeRadioButton::FindChoice(std::string_view text) const {
  for (COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get()) {
    if (c->text == text) return c;
  }
  return nullptr;
}

// Changes the state only; callers must invalidate the window themselves.
void COptionTreeRadioButton::UncheckAll() {
  for (COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get()) c->checked = 0;
}

// Only the exact value 1 counts as checked, the same test the painting code uses. If several
// choices hold 1, the first one wins.
int COptionTreeRadioButton::GetCheckedIndex() const {
  int index = 0;
  for (const COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get(), ++index) {
    if (c->checked == 1) return index;
  }
  return -1;
}

int COptionTreeRadioButton::GetChoiceCount() const {
  int count = 0;
  for (const COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get()) ++count;
  return count;
}

// Fills the whole client area itself because OnEraseBackground does no erasing. Besides painting,
// it refreshes the hit rectangles that OnLButtonUp depends on.
void COptionTreeRadioButton::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  if (owner_tree_ == nullptr) return;
  const gfx::Rect client = GetClientRect();
  const int saved = canvas.SaveDC();
  canvas.FillSolidRect(client,
                       GetSysColor(owner_tree_->IsWindowEnabled() ? SysColor::kWindow : SysColor::kBtnFace));
  canvas.SetTextColor(GetSysColor(SysColor::kWindowText));
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  int index = 0;
  for (COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get(), ++index) {
    const gfx::Rect button = ButtonRect(client, index);
    DrawRadioFrame(canvas, button, c->checked == 1, false);
    constexpr uint32_t kFormat = gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix;
    gfx::Rect text{button.right + kTextGap, button.top, client.right, button.bottom};
    canvas.DrawText(c->text, text, kFormat);
    // The second call only measures: kDtCalcRect fits the rectangle to the text without drawing.
    // With the client's left at 0, the text starts at 14 + 5 = 19, so a text 40 wide makes the hit
    // area end at 59. The two pixels between bands belong to no choice.
    gfx::Rect measured = text;
    canvas.DrawText(c->text, measured, kFormat | gfx::kDtCalcRect);
    c->hit_rect = {button.left, button.top, measured.right, button.bottom};
  }
  canvas.RestoreDC(saved);
}

// Acts on release, using the rectangles of the last paint. Clearing all choices before setting one
// keeps a single choice checked; a point outside every rectangle changes nothing.
void COptionTreeRadioButton::OnLButtonUp(unsigned flags, gfx::Point point) {
  for (COptionTreeRadioChoice* c = first_.get(); c != nullptr; c = c->next.get()) {
    if (!c->hit_rect.Contains(point)) continue;
    UncheckAll();
    c->checked = 1;
    Invalidate();
    return;
  }
}

COptionTreeRadioItem::COptionTreeRadioItem() { SetItemKind(kOptionItemRadio); }

// The window goes while this class's handlers and the list of choices still exist, before the base
// destructors run.
COptionTreeRadioItem::~COptionTreeRadioItem() { DestroyWindow(); }

// Also returns false when the window cannot be created. The tree must be handed to the radio base
// here, since OnPaint draws nothing without it. The window ends up hidden and stays so until
// OnActivate shows it.
bool COptionTreeRadioItem::CreateRadioWindow() {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  if (tree == nullptr || IsWindow()) return false;
  if (!Create(&tree->GetListWindow(), GetValueRect(),
              win::kWsChild | win::kWsVisible | win::kWsClipSiblings | win::kWsClipChildren, GetItemID())) {
    return false;
  }
  SetLabelAtTop(true);
  SetFont(COptionTree::GetNormalFont());
  COptionTreeRadioButton::SetOptionTree(tree);
  MoveToValueRect();
  ShowWindow(win::kSwHide);
  return true;
}

// Unchecking comes before the append, or the new choice would lose its own mark. This works before
// the window exists; only the repaint needs it.
void COptionTreeRadioItem::AddRadio(std::string_view text, int checked) {
  if (checked == 1) UncheckAll();
  AddChoice(text, checked);
  UpdateHeight();
  if (IsWindow()) Invalidate();
}

void COptionTreeRadioItem::MoveToValueRect() {
  if (GetWindowRectInParent() != GetValueRect()) MoveWindow(GetValueRect());
}

// Draws the row picture only while the live window is not in use, and hides that window so it
// cannot cover the picture. Without a created window the row stays blank.
void COptionTreeRadioItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& r) {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  if (in_use_ || tree == nullptr || !IsWindow()) return;
  MoveToValueRect();
  ShowWindow(win::kSwHide);
  const int saved = canvas.SaveDC();
  canvas.SetTextColor(IsReadOnly() || !tree->IsWindowEnabled() ? GetSysColor(SysColor::kGrayText)
                                                               : GetValueTextColor());
  canvas.SetBkColor(GetValueBackColor());
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  // GetChoice walks from the head each time, so the cost grows with the square of the number of
  // choices.
  for (int index = 0; const COptionTreeRadioChoice* c = GetChoice(index); ++index) {
    const gfx::Rect button = ButtonRect(r, index);
    DrawRadioFrame(canvas, button, c->checked == 1, true);
    gfx::Rect text{button.right + kTextGap, button.top, r.right, button.bottom};
    canvas.DrawText(c->text, text, gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix);
  }
  canvas.RestoreDC(saved);
}

// Showing the window without activating it leaves the active window alone; SetFocus then leads to
// OnSetFocus, which marks the row as in use.
void COptionTreeRadioItem::OnActivate() {
  if (!IsWindow()) return;
  MoveToValueRect();
  ShowWindow(win::kSwShowNoActivate);
  SetFocus();
}

// Follows the row to its new place, hiding the window only if the user is not working in it.
void COptionTreeRadioItem::OnMove() {
  if (!IsWindow()) return;
  MoveToValueRect();
  if (!in_use_) ShowWindow(win::kSwHide);
  UpdateHeight();
  Invalidate();
}

void COptionTreeRadioItem::OnRefresh() {
  if (IsWindow()) MoveToValueRect();
}

void COptionTreeRadioItem::OnCommit() {
  if (IsWindow()) ShowWindow(win::kSwHide);
}

// Destroys the window only; the choices belong to this object and live on.
void COptionTreeRadioItem::OnDeleteItem() {
  if (IsWindow()) DestroyWindow();
}

void COptionTreeRadioItem::OnSetFocus(win::Window* old_focus) {
  COptionTreeRadioButton::OnSetFocus(old_focus);
  in_use_ = true;
}

void COptionTreeRadioItem::OnKillFocus(win::Window* new_focus) {
  COptionTree* tree = COptionTreeItem::GetOptionTree();
  // Focus that leaves the control (a message box, another application) comes back here.
  if (tree == nullptr || new_focus == nullptr || !new_focus->IsSelfOrDescendantOf(tree)) return;
  // Cleared before the commit, so that a DrawValue call made during it paints the picture and does
  // not return early.
  in_use_ = false;
  CommitChanges();
}

}  // namespace controls
