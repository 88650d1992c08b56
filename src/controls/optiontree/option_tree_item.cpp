/*
 * Paints a row of the option tree, runs its edits and holds the text and line helpers for that.
 * DrawItem paints a row and then its expanded children below it, recording the rectangles that
 * later hit tests and editors use, so these are only as fresh as the last paint. An edit runs from
 * Activate, which opens the editor, to CommitChanges, which takes the value over and reports it;
 * committed_ stops a second commit until it is cleared again. Expanding, committing and drawing
 * need the owning control.
 */
#include "controls/optiontree/option_tree_item.h"

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// Start of the code point before end (UTF-8), so that a cut never splits a character.
size_t PreviousCharStart(std::string_view text, size_t end) {
  // end must be at least 1, or the index wraps round. Continuation bytes have the top bits 10 and
  // are stepped over: in "a" plus a two-byte character, end 3 gives 1.
  size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

COptionTreeItem::COptionTreeItem()
    : value_back_(GetSysColor(SysColor::kWindow)),
      value_text_(GetSysColor(SysColor::kBtnText)),
      category_back_(GetSysColor(SysColor::kBtnFace)),
      label_text_color_(GetSysColor(SysColor::kBtnText)),
      label_back_(GetSysColor(SysColor::kWindow)) {}

int COptionTreeItem::GetTotalHeight() const {
  int total = height_;
  if (expanded_) {
    // A closed branch adds nothing: an expanded row of 21 with two plain children of 21 gives 63,
    // collapsed 21.
    for (const COptionTreeItem* c = child_; c != nullptr; c = c->sibling_) total += c->GetTotalHeight();
  }
  return total;
}

void COptionTreeItem::Select(bool select) {
  selected_ = select;
  if (select)
    OnSelect();
  else
    OnDeselect();
}

void COptionTreeItem::Expand(bool expand) {
  if (tree_ == nullptr) return;
  expanded_ = expand;
  // The descendants are told, but their own flags are not written here, so a branch closed inside
  // this one is still closed when it shows again.
  tree_->EnumItems(
      this,
      [expand](COptionTree&, COptionTreeItem& item, intptr_t) {
        item.OnExpand(expand);
        return 1;
      },
      0);
}

void COptionTreeItem::Activate() {
  activated_ = true;
  committed_ = false;
  OnActivate();
}

void COptionTreeItem::CommitValueChange() {
  // No Activate has cleared the flag here; without this line a second change in a row would stop
  // at the check in CommitChanges and go unreported.
  committed_ = false;
  CommitChanges();
}

void COptionTreeItem::CommitChanges() {
  activated_ = false;
  if (committed_) return;
  // Marked before OnCommit: hiding an editor can make it lose the focus and commit again, and that
  // nested call must end at the check above.
  committed_ = true;
  if (tree_ == nullptr) return;
  OnCommit();
  tree_->SendNotify(NotifyItemChanged, this);
  tree_->RefreshItems(this);
}

bool COptionTreeItem::IsCategory() const { return tree_ != nullptr && parent_ == tree_->GetRootItem(); }

bool COptionTreeItem::IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (c != ' ') return false;
  }
  return true;
}

void COptionTreeItem::DrawExpandBox(gfx::Canvas& canvas, int left, int top, bool expanded, bool filled) {
  const gfx::Pen old_pen =
      canvas.SelectPen(gfx::Pen{gfx::PenStyle::kSolid, 1, GetSysColor(SysColor::kBtnShadow)});
  const gfx::Brush old_brush =
      canvas.SelectBrush(filled ? gfx::Brush{gfx::BrushStyle::kSolid, GetSysColor(SysColor::kWindow)}
                                : gfx::Brush{gfx::BrushStyle::kNull, 0});
  canvas.Rectangle(left, top, left + 9, top + 9);
  // The pen returned here is the shadow-coloured one from above, so it is dropped; old_pen still
  // holds the caller's.
  canvas.SelectPen(gfx::Pen{gfx::PenStyle::kSolid, 1, gfx::Rgb(0, 0, 0)});
  canvas.MoveTo(left + 2, top + 4);
  canvas.LineTo(left + 7, top + 4);
  if (!expanded) {
    canvas.MoveTo(left + 4, top + 2);
    canvas.LineTo(left + 4, top + 7);
  }
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

void COptionTreeItem::DrawLabelText(gfx::Canvas& canvas, const gfx::Rect& label_rect, int v, bool category,
                                    bool enabled) {
  const int h = height_;
  canvas.SelectFont(category ? COptionTree::GetBoldFont() : COptionTree::GetNormalFont());
  gfx::Color text_color = label_text_color_;
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  if (selected_) {
    canvas.FillSolidRect({16, v, label_rect.right + 5, v + h}, GetSysColor(SysColor::kHighlight));
    text_color = GetSysColor(SysColor::kBtnHighlight);
  }
  if (!enabled) text_color = GetSysColor(SysColor::kGrayText);
  canvas.SetTextColor(text_color);
  gfx::Rect text_rect = label_rect;
  text_rect.left += 5;
  const std::string shown = ShortenText(canvas, label_text_, text_rect.Width(), 1);
  uint32_t format = gfx::kDtSingleLine | gfx::kDtNoPrefix;
  if (label_at_top_)
    text_rect.top += 5;
  else
    format |= gfx::kDtVCenter;
  // Measured in a copy, since kDtCalcRect draws nothing and changes the rectangle; the text itself
  // is placed in the full cell.
  gfx::Rect measured = text_rect;
  canvas.DrawText(shown, text_rect, format);
  canvas.DrawText(shown, measured, format | gfx::kDtCalcRect);
  label_rect_ = measured;
}

int COptionTreeItem::DrawItem(gfx::Canvas& canvas, const gfx::Rect& client, int x, int y) {
  if (tree_ == nullptr) return 0;
  const int d = tree_->GetColumn();
  // From here on y counts in content and v in the client: at y 63 with the list scrolled by 21,
  // the row is painted at 42.
  const int v = y - tree_->GetOrigin().y;
  const int h = height_;
  const bool category = IsCategory();
  const bool enabled = tree_->IsWindowEnabled();

  tree_->AddShownItem(this);
  position_ = {x, y};
  value_rect_ = {d + 5, v, client.right, v + h - 1};
  const gfx::Rect label_rect{x + 16, v, category ? client.right : d, v + h};

  if (category) {
    const gfx::Color fill =
        (tree_->AreCategoriesShaded() || !enabled) ? category_back_ : GetSysColor(SysColor::kWindow);
    canvas.FillSolidRect({client.left + 16, v, client.left + 16 + client.Width() + 1, v + h}, fill);
  } else {
    canvas.FillSolidRect({d, v, client.right - 2, v + h - 1}, value_back_);
  }

  if (child_ != nullptr) {
    // Kept in content coordinates, as IsInExpandBox expects, while the box is painted at v.
    expand_box_ = {4, y + 5, 12, y + 13};
    DrawExpandBox(canvas, 4, v + 5, expanded_, !category);
  } else {
    expand_box_ = {};
  }

  const int saved = canvas.SaveDC();
  if (!category) {
    canvas.IntersectClipRect(label_rect);
    canvas.FillSolidRect(label_rect, label_back_);
  }
  if (!IsBlankText(label_text_)) DrawLabelText(canvas, label_rect, v, category, enabled);
  canvas.RestoreDC(saved);

  DrawHorizontalLine(canvas, 16, v + h - 1, client.right);
  if (category) DrawHorizontalLine(canvas, 16, v - 1, client.right);
  DrawVerticalLine(canvas, 16, client.top, client.bottom);
  if (!category) DrawVerticalLine(canvas, d, v, h);

  if (!category) {
    const int value_saved = canvas.SaveDC();
    canvas.IntersectClipRect(value_rect_);
    DrawValue(canvas, value_rect_);
    canvas.RestoreDC(value_saved);
  }

  int used = h;
  if (child_ != nullptr && expanded_) {
    // Fields of a category keep its indent and each deeper level moves 16 pixels right: label
    // cells start at 16 for a category and its fields, at 32 for the fields' children.
    const int child_x = category ? x : x + 16;
    for (COptionTreeItem* c = child_; c != nullptr; c = c->sibling_)
      used += c->DrawItem(canvas, client, child_x, y + used);
  }
  return used;
}

std::string ShortenText(const gfx::Canvas& canvas, std::string_view text, int width, int margin) {
  if (text.empty() || canvas.GetTextExtent(text).cx + margin <= width) return std::string(text);
  const int dots = canvas.GetTextExtent("...").cx;
  // Cut character by character from the end; one character always stays.
  size_t keep = PreviousCharStart(text, text.size());
  // With 6 pixels a character, "Background" in a width of 40 with margin 1 is cut until 3
  // characters stay: 18 + 18 + 1 = 37, while 4 would need 43.
  while (keep > 0 && canvas.GetTextExtent(text.substr(0, keep)).cx + dots + margin > width) {
    const size_t shorter = PreviousCharStart(text, keep);
    if (shorter == 0) break;
    keep = shorter;
  }
  // Only a text of one character gets here with 0; it is kept whole and still gets the dots.
  if (keep == 0) keep = text.size();
  return std::string(text.substr(0, keep)) + "...";
}

void DrawHorizontalLine(gfx::Canvas& canvas, int x, int y, int length) {
  canvas.FillSolidRect({x, y, x + length, y + 1}, GetSysColor(SysColor::kBtnShadow));
}

void DrawVerticalLine(gfx::Canvas& canvas, int x, int y, int length) {
  canvas.FillSolidRect({x, y, x + 1, y + length}, GetSysColor(SysColor::kBtnShadow));
}

}  // namespace controls
