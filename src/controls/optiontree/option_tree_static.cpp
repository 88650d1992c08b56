/*
 * Paints a row's fixed text, greyed when the row is read-only or the tree is disabled, and keeps
 * option bits that do not affect the drawing.
 */
#include "controls/optiontree/option_tree_static.h"

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/system_metrics.h"

namespace controls {

bool COptionTreeStaticItem::SetOptions(uint32_t options) {
  if (GetOptionTree() == nullptr) return false;
  options_ = options;
  return true;
}

// Works without a control, unlike SetOptions. From options 0b01, bits 0b10 with flag 1 give 0b11,
// and flag 2 then gives 0b01.
void COptionTreeStaticItem::SetOption(uint32_t bits, int flag) {
  if (flag == 1)
    options_ |= bits;
  else
    options_ &= ~bits;
}

void COptionTreeStaticItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& value_rect) {
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr || text_.empty()) return;
  const int saved = canvas.SaveDC();
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetBkColor(GetValueBackColor());
  canvas.SetTextColor(IsReadOnly() || !tree->IsWindowEnabled() ? win::GetSysColor(win::SysColor::kGrayText)
                                                               : GetValueTextColor());
  gfx::Rect text = value_rect;
  // With the no-prefix flag, an "&" in the text is drawn as it stands.
  canvas.DrawText(text_, text, gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix);
  canvas.RestoreDC(saved);
}

}  // namespace controls
