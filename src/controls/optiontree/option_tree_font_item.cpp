/*
 * Keeps a font and text colour for a tree row, draws the row's value in them and lets the user
 * change both in a modal dialog. The CreateFontItem overloads all end in the first one, which
 * stores the values and calls SetUp. One must run after insertion and before activation, because
 * OnActivate sizes the row against the height recorded there.
 */
#include "controls/optiontree/option_tree_font_item.h"

#include <cstdlib>

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

// Room above and below the font's height when the row grows for it.
constexpr int kRowPadding = 10;

}  // namespace

COptionTreeFontItem::COptionTreeFontItem() { SetItemKind(kOptionItemFont); }

bool COptionTreeFontItem::SetUp(uint32_t options) {
  options_ = options;
  // Floor for the row height in OnActivate. Setting up again on a grown row takes the grown height
  // as the new floor.
  base_height_ = GetHeight();
  return true;
}

bool COptionTreeFontItem::CreateFontItem(const FontDescription& font, gfx::Color text_color,
                                         uint32_t options) {
  if (GetOptionTree() == nullptr) return false;
  font_ = font;
  text_color_ = text_color;
  return SetUp(options);
}

bool COptionTreeFontItem::CreateFontItem(const FontDescription& font, gfx::Color text_color,
                                         const FontDescription& default_font, gfx::Color default_color,
                                         uint32_t options) {
  // Tested before the defaults are stored, so a failed call changes nothing.
  if (GetOptionTree() == nullptr) return false;
  default_font_ = default_font;
  default_color_ = default_color;
  return CreateFontItem(font, text_color, options);
}

bool COptionTreeFontItem::CreateFontItem(const CharacterFormat& format, gfx::Color text_color,
                                         uint32_t options) {
  // At 96 pixels per inch, 240 twips become a height of 240 x 96 / 1440 = 16.
  return CreateFontItem(FontFromCharFormat(format), text_color, options);
}

bool COptionTreeFontItem::CreateFontItem(const CharacterFormat& format, gfx::Color text_color,
                                         const CharacterFormat& default_format, gfx::Color default_color,
                                         uint32_t options) {
  return CreateFontItem(FontFromCharFormat(format), text_color, FontFromCharFormat(default_format),
                        default_color, options);
}

void COptionTreeFontItem::SetOption(uint32_t bits, int flag) {
  if (flag == 1)
    options_ |= bits;
  else
    options_ &= ~bits;
}

std::string COptionTreeFontItem::ValueText() const {
  // Custom text wins when both preview bits are set, even if it is empty.
  if (HasOption(kFontDlgPreviewText)) return custom_text_;
  if (HasOption(kFontDlgPreviewFaceName)) return font_.face_name;
  return platform::Resources().LoadString(kFontSampleTextId);
}

void COptionTreeFontItem::DrawValue(gfx::Canvas& canvas, const gfx::Rect& value_rect) {
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr) return;
  // With no face name the value stays blank; leaving before the first canvas change means nothing
  // needs restoring.
  const std::optional<gfx::Font> font = CreateFontFrom(font_);
  if (!font) return;
  const bool grey = IsReadOnly() || !tree->IsWindowEnabled();
  const gfx::Font old_font = canvas.SelectFont(*font);
  const gfx::Color old_text =
      canvas.SetTextColor(grey ? win::GetSysColor(win::SysColor::kGrayText) : text_color_);
  const gfx::Color old_back = canvas.SetBkColor(GetValueBackColor());
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  gfx::Rect rect = value_rect.Offset(1, 0);
  canvas.DrawText(ValueText(), rect, gfx::kDtSingleLine | gfx::kDtVCenter);
  canvas.SetBkMode(old_mode);
  canvas.SetBkColor(old_back);
  canvas.SetTextColor(old_text);
  canvas.SelectFont(old_font);
}

void COptionTreeFontItem::OnActivate() {
  COptionTree* tree = GetOptionTree();
  if (tree == nullptr) return;
  COptionTreeFontDialog dialog(options_, font_, default_font_, owner_ != nullptr ? owner_ : tree);
  dialog.SetDefaultColor(default_color_);
  dialog.SetColor(text_color_);
  dialog.SetUserValue(GetItemID());
  if (dialog.DoModal() == COptionTreeFontDialog::kIdAccept) {
    font_ = dialog.GetLogFont();
    // The automatic marker is swapped for the dialog's default colour, since DrawValue hands
    // text_color_ straight to the canvas.
    const gfx::Color chosen = dialog.GetColor();
    text_color_ =
        chosen == COptionTreeFontSelColorButton::kAutomaticColor ? dialog.GetDefaultColor() : chosen;
    // The sign only separates character from cell height. With a base of 20, height -16 gives 26
    // and the row grows; -8 gives 18, so it returns to 20.
    const int height = std::abs(font_.height) + kRowPadding;
    const bool grows = height > base_height_;
    SetHeight(grows ? height : base_height_);
    SetLabelAtTop(grows);
  }
  tree->UpdateList();
}

}  // namespace controls
