/*
 * Runs a font dialog with lists of faces, sizes and styles, effect boxes, a colour button and a
 * painted sample, and converts between font descriptions, character formats and drawable fonts.
 * Choosing a face refills the size and style lists from the font database; the wanted size text
 * and style are kept apart from the lists so that they outlive each refill. Changes to the
 * selection go through TakeSelection into the preview font, which the sample window draws. The
 * stored font itself changes only through the accept and face-and-size buttons or the setters, so
 * Apply and cancelling leave it alone.
 */
#include "controls/optiontree/option_tree_font_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <span>

#include "gfx/canvas.h"
#include "platform/resources.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::ControlKind;
using Dlg = COptionTreeFontDialog;

// Runs parallel to kStyleCodes: the same index gives the name's text id and the style code, so
// both must be extended or reordered together.
constexpr int kStyleNameIds[] = {65049, 65050, 65051, 65052};
constexpr int kStyleCodes[] = {kFontStyleRegular, kFontStyleBold, kFontStyleItalic, kFontStyleBoldItalic};
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Style availability marks collected while a face's styles are enumerated.
constexpr int kMarkRegular = kFontStyleRegular;
constexpr int kMarkBold = kFontStyleBold;
constexpr int kMarkItalic = kFontStyleItalic;
// The preview window lies inside the "Sample" frame, in dialog units.
constexpr gfx::Rect kPreviewDlu{13, 98, 221, 126};

constexpr win::DialogRow kLayout{Dlg::kTemplateId, "Font", "Schriftart", 292, 136};
constexpr win::ControlRow kControls[] = {
    {-1, ControlKind::kStatic, "&Font:", "&Schriftart:", 7, 7, 98, 9},
    {Dlg::kIdFace, ControlKind::kComboBox, "", "", 7, 17, 98, 76},
    {-1, ControlKind::kStatic, "Font st&yle:", "Schrifts&til:", 111, 7, 70, 9},
    {Dlg::kIdStyle, ControlKind::kComboDropList, "", "", 111, 17, 70, 76},
    {-1, ControlKind::kStatic, "&Size:", "&Grad:", 187, 7, 40, 9},
    {Dlg::kIdSize, ControlKind::kComboBox, "", "", 187, 17, 40, 76},
    {-1, ControlKind::kGroupBox, "Effects", "Effekte", 7, 40, 98, 42},
    {Dlg::kIdStrikeOut, ControlKind::kCheckBox, "Stri&keout", "&Durchgestrichen", 13, 52, 86, 10},
    {Dlg::kIdUnderline, ControlKind::kCheckBox, "&Underline", "&Unterstrichen", 13, 66, 86, 10},
    {-1, ControlKind::kStatic, "&Colour:", "&Farbe:", 111, 44, 70, 9},
    {Dlg::kIdColor, ControlKind::kPushButton, "", "", 111, 55, 70, 14},
    {-1, ControlKind::kGroupBox, "Sample", "Beispiel", 7, 88, 220, 42},
    {Dlg::kIdAccept, ControlKind::kDefPushButton, "OK", "OK", 235, 7, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 235, 24, 50, 14},
    {Dlg::kIdFaceAndSize, ControlKind::kPushButton, "&Plain", "&Einfach", 235, 41, 50, 14},
    {Dlg::kIdApply, ControlKind::kPushButton, "&Apply", "&Übernehmen", 235, 62, 50, 14, 0, win::kCtlHidden},
    {Dlg::kIdDefault, ControlKind::kPushButton, "&Default", "St&andard", 235, 79, 50, 14, 0, win::kCtlHidden},
};

constexpr win::DialogEntry kDialogs[] = {
    {kLayout, kControls},
};

constexpr platform::TextRow kFontStyleTexts[] = {
    {65049, "Regular", "Standard"},        {65050, "Bold", "Fett"},         {65051, "Italic", "Kursiv"},
    {65052, "Bold Italic", "Fett Kursiv"}, {65053, "AaBbYyZz", "AaBbYyZz"},
};

// The height passes through intptr_t in both directions so that its sign survives the unsigned
// item data: -16 comes back as -16.
uintptr_t HeightData(int height) { return static_cast<uintptr_t>(static_cast<intptr_t>(height)); }
int DataHeight(uintptr_t data) { return static_cast<int>(static_cast<intptr_t>(data)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trims the blanks around the text and takes a leading sign off; true for a minus.
bool TakeSign(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // The text has been trimmed in place by now, even when no sign follows. Blanks after the sign
  // stay, so ParseCurrency refuses "- 5".
  if (text.empty() || (text.front() != '-' && text.front() != '+')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

// Text to a currency value (ten-thousandths, half away from zero at the fifth decimal): blanks
// around, an optional sign, digits with at most one decimal point. None for anything else and
// beyond the currency range.
std::optional<int64_t> ParseCurrency(std::string_view text) {
  const bool negative = TakeSign(text);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 10;
  // Digits gather as one whole number and the loop at the end pads it to four decimals: "8.25"
  // becomes 825 with two decimals, then 82500.
  int64_t value = 0;  // in ten-thousandths
  int decimals = -1;  // digits after the point; -1 before it
  bool digits = false;
  bool round_up = false;
  for (const char c : text) {
    // Only the first point is taken here; a second one falls through to the digit test and makes
    // the text invalid.
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    digits = true;
    if (decimals >= 4) {
      // Only the fifth decimal decides the rounding; later ones are checked to be digits and
      // dropped. "1.00005" gives 10001 and "1.00004" gives 10000.
      if (decimals == 4) round_up = c >= '5';
      ++decimals;
      continue;
    }
    if (value > kMax) return std::nullopt;
    value = value * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  // A lone sign, a lone point or blank text passes the loop without a digit and is no number.
  if (!digits) return std::nullopt;
  for (int d = std::max(decimals, 0); d < 4; ++d) {
    if (value > kMax) return std::nullopt;
    value *= 10;
  }
  if (round_up) ++value;
  return negative ? -value : value;
}

// The two T's of a scalable face, 20 by 12 pixels from (x, y).
void DrawTrueTypeMark(gfx::Canvas& canvas, int x, int y) {
  // Each T is 10 wide and 9 high. The black one is drawn last, 6 to the right and 3 below, so it
  // covers part of the grey one and the pair fills 12 rows.
  const auto draw_t = [&canvas](int left, int top, gfx::Color color) {
    canvas.FillSolidRect({left, top, left + 10, top + 2}, color);
    canvas.FillSolidRect({left + 4, top + 2, left + 6, top + 9}, color);
  };
  draw_t(x + 2, y, gfx::Rgb(128, 128, 128));
  draw_t(x + 8, y + 3, gfx::Rgb(0, 0, 0));
}

// The marks a style of a TrueType face adds: which of regular, bold and italic it has.
int TrueTypeMarks(const win::FontStyleInfo& info) {
  // Bold italic adds both the bold and the italic mark, since it has no mark of its own here; only
  // a style that is neither adds the regular one.
  const bool bold = info.weight >= gfx::kFwBold;
  int marks = 0;
  if (!info.italic && !bold) marks |= kMarkRegular;
  if (info.italic) marks |= kMarkItalic;
  if (bold) marks |= kMarkBold;
  return marks;
}

// The style code of a style of any other face.
int StyleCodeOf(const win::FontStyleInfo& info) {
  if (info.weight >= gfx::kFwBold) return info.italic ? kFontStyleBoldItalic : kFontStyleBold;
  return info.italic ? kFontStyleItalic : kFontStyleRegular;
}

// The styles the style box offers for the marks a face's styles left.
std::vector<int> OfferedStyles(int style_avail) {
  // A regular style is enough to offer all four. The order of the tests matters: a face with bold
  // and italic marks but no regular one gets the bold pair, because bold is tested first.
  if ((style_avail & kMarkRegular) != 0)
    return {kFontStyleRegular, kFontStyleBold, kFontStyleItalic, kFontStyleBoldItalic};
  if ((style_avail & kMarkBold) != 0) return {kFontStyleBold, kFontStyleBoldItalic};
  if ((style_avail & kMarkItalic) != 0) return {kFontStyleItalic, kFontStyleBoldItalic};
  return {};
}

}  // namespace

// conversions

int MulDiv(int a, int b, int c) {
  // The result is a * b / c, rounded half away from zero, through a 64-bit product that cannot
  // overflow. MulDiv(96, 11, 72) is 1056 / 72 = 14.67 and gives 15. A zero divisor or a result
  // outside int gives -1, which a caller cannot tell from a true -1.
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = std::abs(static_cast<int64_t>(c)) / 2;
  int64_t result = (std::abs(product) + half) / std::abs(static_cast<int64_t>(c));
  if ((product < 0) != (c < 0)) result = -result;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

CharacterFormat CharFormatFromFont(const FontDescription& font, gfx::Color text_color, int pixels_per_inch) {
  CharacterFormat format;
  format.mask =
      kCfmBold | kCfmItalic | kCfmUnderline | kCfmStrikeOut | kCfmSize | kCfmColor | kCfmFace | kCfmCharSet;
  // A character format knows only bold or not, so weights below kFwBold lose their exact value
  // here and come back as normal.
  if (font.weight >= gfx::kFwBold) format.effects |= kCfeBold;
  if (font.italic == 1) format.effects |= kCfeItalic;
  if (font.underline == 1) format.effects |= kCfeUnderline;
  if (font.strike_out == 1) format.effects |= kCfeStrikeOut;
  // At 96 pixels per inch a pixel is 15 twips, so a height of -16 gives 240 twips, which is 12
  // points. The sign of the height is dropped, and a resolution below 1 counts as 1 to avoid
  // dividing by zero.
  const int64_t twips = std::abs(static_cast<int64_t>(font.height)) * (1440 / std::max(pixels_per_inch, 1));
  format.height_twips = static_cast<int32_t>(std::min<int64_t>(twips, std::numeric_limits<int32_t>::max()));
  format.char_set = font.char_set;
  format.pitch_and_family = font.pitch_and_family;
  format.face_name = font.face_name;
  format.text_color = text_color;
  return format;
}

FontDescription FontFromCharFormat(const CharacterFormat& format, int pixels_per_inch) {
  FontDescription font;
  // The way back: 240 twips at 96 pixels per inch give 16. The result is positive whatever sign
  // the font's height had before, and the fraction is cut off.
  font.height =
      static_cast<int32_t>(std::abs(static_cast<int64_t>(format.height_twips) * pixels_per_inch / 1440));
  font.weight = (format.effects & kCfeBold) != 0 ? gfx::kFwBold : gfx::kFwNormal;
  font.italic = (format.effects & kCfeItalic) != 0 ? 1 : 0;
  font.underline = (format.effects & kCfeUnderline) != 0 ? 1 : 0;
  font.strike_out = (format.effects & kCfeStrikeOut) != 0 ? 1 : 0;
  font.pitch_and_family = format.pitch_and_family;
  font.face_name = format.face_name;
  return font;
}

std::optional<gfx::Font> CreateFontFrom(const FontDescription& font) {
  // An empty name counts as blank too, since the test holds for an empty range. Callers get no
  // font instead of one without a face.
  if (std::all_of(font.face_name.begin(), font.face_name.end(), IsBlank)) return std::nullopt;
  gfx::Font result;
  result.height = font.height;
  result.width = font.width;
  result.escapement = font.escapement;
  result.weight = font.weight == 0 ? gfx::kFwNormal : font.weight;
  result.italic = font.italic != 0;
  result.underline = font.underline != 0;
  result.strike_out = font.strike_out != 0;
  result.face = font.face_name;
  return result;
}

// COptionTreeFontFaceCombo

int COptionTreeFontFaceCombo::AddFont(const FontDescription& font, int font_type) {
  // Only an equal name is the same face: "Arial" must not hide behind "Arial Narrow".
  if (FindStringExact(-1, font.face_name) >= 0) return -1;
  // The record goes in at the position the list reports, so records_[i] describes entry i wherever
  // the list puts the name. A name added by AddString directly would shift this pairing for all
  // entries after it.
  const int index = AddString(font.face_name);
  if (index < 0) return -1;
  records_.insert(records_.begin() + index, Record{font_type, font});
  return index;
}

std::optional<FontDescription> COptionTreeFontFaceCombo::GetLogFont(int index) const {
  // -1 stands for the current selection and stays -1 when nothing is selected; the index test then
  // yields no font. The size test guards entries that have no record.
  if (index == -1) index = GetCurSel();
  if (!IsIndex(index) || static_cast<size_t>(index) >= records_.size()) return std::nullopt;
  return records_[static_cast<size_t>(index)].font;
}

int COptionTreeFontFaceCombo::GetFontType(int index) const {
  if (index == -1) index = GetCurSel();
  if (!IsIndex(index) || static_cast<size_t>(index) >= records_.size()) return 0;
  return records_[static_cast<size_t>(index)].font_type;
}

std::string COptionTreeFontFaceCombo::GetCurrentFace() const { return GetLBText(GetCurSel()); }

int COptionTreeFontFaceCombo::SelectFace(std::string_view name) {
  // Returns 1 or 0 as a success mark, not the index. An unknown name leaves the selection as it
  // was.
  const int index = FindStringExact(-1, name);
  if (index < 0) return 0;
  SetCurSel(index);
  return 1;
}

void COptionTreeFontFaceCombo::ResetContent() {
  // List and records must be emptied together, or new entries would be paired with old records.
  win::ComboBox::ResetContent();
  records_.clear();
}

void COptionTreeFontFaceCombo::DrawEntry(gfx::Canvas& canvas, const gfx::Rect& rect, std::string_view face,
                                         int font_type, bool selected, bool focused) {
  if (face.empty()) return;
  const gfx::Color back = win::GetSysColor(selected ? win::SysColor::kHighlight : win::SysColor::kWindow);
  const gfx::Color fore =
      win::GetSysColor(selected ? win::SysColor::kHighlightText : win::SysColor::kWindowText);
  // The text starts 2 * u + 20 from the left whether or not the face is TrueType, which leaves
  // room for the 20 pixel mark and keeps the names aligned.
  const int u = win::DluToPixelsX(4) / 4;  // a quarter of the horizontal base unit
  const gfx::Font old_font = canvas.SelectFont(win::DialogFont());
  const gfx::Color old_text = canvas.SetTextColor(fore);
  const gfx::Color old_back = canvas.SetBkColor(back);
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kOpaque);
  canvas.FillSolidRect(rect, back);
  const int text_height = canvas.GetTextExtent(face).cy;
  const int text_x = rect.left + 2 * u + 20;
  // The clip confines only the name. It has to be lifted before the mark is drawn, because the
  // mark lies to the left of text_x.
  canvas.SaveDC();
  canvas.IntersectClipRect({text_x, rect.top, rect.right, rect.bottom});
  canvas.TextOut(text_x, rect.top + (rect.Height() - text_height) / 2, face);
  canvas.RestoreDC(-1);
  if ((font_type & win::kTrueTypeFontType) != 0)
    DrawTrueTypeMark(canvas, rect.left + u, rect.top + (rect.Height() - 12) / 2);
  if (focused) canvas.DrawFocusRect(rect);
  // The canvas belongs to the caller, so every setting changed above is put back.
  canvas.SetBkMode(old_mode);
  canvas.SetBkColor(old_back);
  canvas.SetTextColor(old_text);
  canvas.SelectFont(old_font);
}

void COptionTreeFontFaceCombo::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // The base class paints first and the entry is then drawn over its text, with the drop button
  // left free. The height is capped, so a client of 21 or more gives an entry 17 high.
  win::ComboBox::OnPaint(canvas, update);
  const int index = GetCurSel();
  if (index < 0) return;
  const gfx::Rect client = GetClientRect();
  const gfx::Rect entry{client.left + 2, client.top + 2, client.right - kButtonWidth - 2,
                        client.top + std::min(client.Height(), 21) - 2};
  DrawEntry(canvas, entry, GetLBText(index), GetFontType(index), HasFocus(), false);
}

// COptionTreeFontSizeCombo

int COptionTreeFontSizeCombo::AddSize(int points, int height) {
  // Zero asks for the height to be worked out from the points: at 96 pixels per inch 12 points
  // give -16. Raster sizes pass their own positive pixel height instead.
  if (height == 0) height = -MulDiv(win::kScreenLogPixelsY, points, 72);
  const int count = GetCount();
  int at = count;
  for (int i = 0; i < count; ++i) {
    const int other = DataHeight(GetItemData(i));
    if (other == height) return -1;
    // Finds the first entry that is larger in size. Negative heights grow downwards, so -13 goes
    // before -16, while positive ones compare the usual way. Without a larger entry the new one
    // goes to the end. Duplicates are judged by height, not by the point number shown.
    if (at == count && (height < 0 ? other < height : other > height)) at = i;
  }
  const int index = InsertString(at, std::to_string(points));
  if (index < 0) return -1;
  SetItemData(index, HeightData(height));
  return index;
}

std::optional<int64_t> COptionTreeFontSizeCombo::GetSizeValue() const {
  return ParseCurrency(GetWindowText());
}

int COptionTreeFontSizeCombo::GetHeight(int index) const {
  // The answer comes from the first source that has one: the given index, the selected entry, an
  // entry whose text equals the typed one, and then the typed number itself. Text that gives no
  // usable size falls back to the first entry.
  if (index != -1) return DataHeight(GetItemData(index));
  if (GetCurSel() >= 0) return DataHeight(GetItemData(GetCurSel()));
  // Only the whole text names an entry: a typed 7 is not 72.
  const int entry = FindStringExact(-1, GetWindowText());
  if (entry >= 0) return DataHeight(GetItemData(entry));
  const std::optional<int64_t> value = GetSizeValue();
  if (!value || *value <= 0) return DataHeight(GetItemData(0));
  // Rounds ten-thousandths to whole points: 8.5 is 85000 and gives 9, 8.25 is 82500 and gives 8. A
  // value under half a point becomes 0 and takes the fallback.
  const int64_t points = (*value + 5000) / 10000;
  if (points <= 0 || points > std::numeric_limits<int>::max()) return DataHeight(GetItemData(0));
  const int pixels = MulDiv(win::kScreenLogPixelsY, static_cast<int>(points), 72);
  if (pixels <= 0) return DataHeight(GetItemData(0));
  // Negative, like the heights AddSize works out for the standard sizes.
  return -pixels;
}

// COptionTreeFontDialog

COptionTreeFontDialog::COptionTreeFontDialog(uint32_t flags, const FontDescription& font,
                                             const FontDescription& default_font, win::Window* parent)
    : win::Dialog(kTemplateId, parent), cur_font_(font), default_font_(default_font), flags_(flags) {
  AttachControl(kIdFace, face_combo_);
  AttachControl(kIdSize, size_combo_);
  AttachControl(kIdColor, color_button_);

  AddNotification(kIdFace, win::kCbnSelChange, [this] { FillSizesAndStyles(); });
  AddNotification(kIdFace, win::kCbnEditUpdate, [this] {
    // While a name is being typed, only a full match switches the face; until then the size and
    // style lists stay those of the last face.
    const int index = face_combo_.FindStringExact(-1, face_combo_.GetWindowText());
    if (index < 0) return;
    face_combo_.SetCurSel(index);
    FillSizesAndStyles();
  });
  AddNotification(kIdSize, win::kCbnSelChange, [this] {
    // size_text_ holds the wanted size apart from the list, so a refill for another face can look
    // for it again.
    size_text_ = size_combo_.GetLBText(size_combo_.GetCurSel());
    UpdatePreviewFont();
  });
  AddNotification(kIdSize, win::kCbnEditUpdate, [this] {
    size_text_ = size_combo_.GetWindowText();
    const int index = size_combo_.FindStringExact(-1, size_text_);
    if (index < 0) return;
    size_combo_.SetCurSel(index);
    UpdatePreviewFont();
  });
  const auto take_style = [this] {
    win::ComboBox* style = StyleCombo();
    if (style == nullptr) return;
    int index = style->GetCurSel();
    // A typed style has no selection yet, so its text is looked up; text that names no entry
    // changes nothing.
    if (index < 0) index = style->FindStringExact(-1, style->GetWindowText());
    if (index < 0) return;
    // Both are set because this is the user's own choice. SelectSizeAndStyle may later lower
    // cur_style_ for a face without that style, but wanted_style_ keeps the wish.
    cur_style_ = wanted_style_ = static_cast<int>(style->GetItemData(index));
    UpdatePreviewFont();
  };
  AddNotification(kIdStyle, win::kCbnSelChange, take_style);
  AddNotification(kIdStyle, win::kCbnEditChange, take_style);
  const auto take_effect = [this](int id, int& flag) {
    auto* box = Item<win::Button>(id);
    flag = box != nullptr && box->GetCheck() == win::kBstChecked ? 1 : 0;
    UpdatePreviewFont();
  };
  // take_effect is captured by copy, since the local ends with the constructor while the command
  // handler lives on. The flag it receives is a member, so that reference stays valid as long as
  // the dialog.
  AddCommand(kIdStrikeOut, [this, take_effect] { take_effect(kIdStrikeOut, strike_out_); });
  AddCommand(kIdUnderline, [this, take_effect] { take_effect(kIdUnderline, underline_); });

  AddCommand(kIdAccept, [this] {
    // Without a listed face the stored font stays as it was, but the dialog still ends with the
    // accept code.
    if (const std::optional<FontDescription> chosen = TakeSelection()) cur_font_ = *chosen;
    EndDialog(kIdAccept);
  });
  AddCommand(kIdFaceAndSize, [this] {
    // Takes the face's record as listed, with normal weight and no effects, and adds only the
    // size. The style and effect choices are left out on purpose of this button.
    if (std::optional<FontDescription> face = face_combo_.GetLogFont(-1)) {
      face->height = size_combo_.GetHeight(-1);
      face->width = 0;
      cur_font_ = *face;
    }
    EndDialog(kIdFaceAndSize);
  });
  AddCommand(kIdDefault, [this] {
    // Changes only what the controls show; the stored font follows when the user accepts.
    SelectFont(default_font_);
    SetColor(GetDefaultColor());
    UpdatePreviewFont();
  });
  AddCommand(kIdApply, [this] {
    win::Window* parent = ParentWindow();
    if (parent == nullptr) return;
    const std::optional<FontDescription> chosen = TakeSelection();
    if (!chosen) return;
    CharacterFormat format = CharFormatFromFont(*chosen, GetColor());
    FontDescription font = *chosen;
    // The flag decides which type the message carries, and the receiver must read it as that type.
    // Both records are locals of this handler, so the receiver has to copy what it wants to keep
    // before it returns.
    const win::LParam record = (flags_ & kFontDlgCharFormat) != 0 ? reinterpret_cast<win::LParam>(&format)
                                                                  : reinterpret_cast<win::LParam>(&font);
    parent->SendMessage(kApplyMessage, static_cast<win::WParam>(user_value_), record);
  });
}

COptionTreeFontDialog::COptionTreeFontDialog(uint32_t flags, const FontDescription& font, win::Window* parent)
    : COptionTreeFontDialog(flags, font, font, parent) {}

COptionTreeFontDialog::COptionTreeFontDialog(uint32_t flags, const CharacterFormat& format, gfx::Color color,
                                             const CharacterFormat& default_format, gfx::Color default_color,
                                             win::Window* parent)
    : COptionTreeFontDialog(flags, FontFromCharFormat(format), FontFromCharFormat(default_format), parent) {
  // The colours come as separate arguments because FontFromCharFormat does not read the format's
  // text colour.
  SetColor(color);
  SetDefaultColor(default_color);
}

COptionTreeFontDialog::~COptionTreeFontDialog() = default;

void COptionTreeFontDialog::SetLogFont(const FontDescription& font) {
  // Works before the window exists as well: SelectFont then returns at once, and OnInitDialog
  // later selects the stored font.
  cur_font_ = font;
  SelectFont(font);
}

void COptionTreeFontDialog::SetCharFormat(const CharacterFormat& format) {
  SetLogFont(FontFromCharFormat(format));
}

void COptionTreeFontDialog::SetDefaultCharFormat(const CharacterFormat& format) {
  default_font_ = FontFromCharFormat(format);
}

CharacterFormat COptionTreeFontDialog::GetCharFormat() const {
  return CharFormatFromFont(cur_font_, GetColor());
}

void COptionTreeFontDialog::SetColor(gfx::Color color) {
  color_button_.SetColor(color);
  // Does nothing until the controls exist, so the constructors may call SetColor.
  UpdatePreviewFont();
}
gfx::Color COptionTreeFontDialog::GetColor() const { return color_button_.GetColor(); }
void COptionTreeFontDialog::SetDefaultColor(gfx::Color color) { color_button_.SetDefaultColor(color); }
gfx::Color COptionTreeFontDialog::GetDefaultColor() const { return color_button_.GetDefaultColor(); }

gfx::Color COptionTreeFontDialog::SampleColor() const {
  // GetColor can return the automatic marker, which is not a colour to draw with; the sample shows
  // the default colour in its place.
  const gfx::Color color = GetColor();
  return color == COptionTreeFontSelColorButton::kAutomaticColor ? GetDefaultColor() : color;
}

bool COptionTreeFontDialog::OnInitDialog() {
  win::Window* apply = GetDlgItem(kIdApply);
  win::Window* reset = GetDlgItem(kIdDefault);
  if (reset != nullptr && (flags_ & kFontDlgDefaultButton) != 0) {
    reset->ShowWindow(win::kSwShow);
    // With no Apply button wanted, the default button moves up into its place so that no gap is
    // left above it.
    if (apply != nullptr && (flags_ & kFontDlgApplyButton) == 0)
      reset->MoveWindow(apply->GetWindowRectInParent());
  }
  if (apply != nullptr && (flags_ & kFontDlgApplyButton) != 0) apply->ShowWindow(win::kSwShow);

  const auto enable = [this](int id, bool on) {
    if (win::Window* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  // The options only disable controls. They stay visible, and SelectFont still fills them from the
  // font.
  if ((flags_ & kFontDlgNoColor) != 0) enable(kIdColor, false);
  if ((flags_ & kFontDlgNoEffects) != 0) {
    enable(kIdStrikeOut, false);
    enable(kIdUnderline, false);
  }
  if ((flags_ & kFontDlgNoStyle) != 0) enable(kIdStyle, false);
  if ((flags_ & kFontDlgNoFace) != 0) enable(kIdFace, false);

  const gfx::Rect area{win::DluToPixelsX(kPreviewDlu.left), win::DluToPixelsY(kPreviewDlu.top),
                       win::DluToPixelsX(kPreviewDlu.right), win::DluToPixelsY(kPreviewDlu.bottom)};
  preview_.Create(this, area, win::kWsChild | win::kWsVisible, kIdPreview);

  // The faces must be listed before SelectFont can find the font's own among them. FillFaces
  // selects the first face, so SelectFont has to come after it to have the last word.
  FillFaces();
  UpdatePreviewFont();
  SelectFont(cur_font_);
  return win::Dialog::OnInitDialog();
}

win::LResult COptionTreeFontDialog::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kColorChosenMessage) {
    // The preview takes its colour at paint time, so a new colour only needs the repaint that this
    // call asks for.
    UpdatePreviewFont();
    return 0;
  }
  return win::Dialog::WindowProc(message, wparam, lparam);
}

bool COptionTreeFontDialog::AllControlsExist() const {
  // Guards the methods that fill or read the controls, as several can be called before the window
  // is created. The preview window is not part of the test; UpdatePreviewFont checks it
  // separately.
  return IsWindow() && face_combo_.IsWindow() && size_combo_.IsWindow() && color_button_.IsWindow() &&
         StyleCombo() != nullptr && Item<win::Button>(kIdStrikeOut) != nullptr &&
         Item<win::Button>(kIdUnderline) != nullptr;
}

win::ComboBox* COptionTreeFontDialog::StyleCombo() const { return Item<win::ComboBox>(kIdStyle); }

void COptionTreeFontDialog::SetCheck(int id, int check) {
  if (auto* box = Item<win::Button>(id)) box->SetCheck(check);
}

void COptionTreeFontDialog::FillFaces() {
  if (!AllControlsExist()) return;
  face_combo_.ResetContent();
  for (const win::FontFamilyInfo& family : win::CurrentFontDatabase().Families()) {
    if (!family.scalable && (flags_ & kFontDlgTrueTypeOnly) != 0) continue;
    FontDescription face;
    face.weight = gfx::kFwNormal;
    face.face_name = family.name;
    face_combo_.AddFont(face, family.FontType());
  }
  // Selecting entry 0 fails only when no face was listed. The controls that depend on a face are
  // then disabled and the size and style lists are not filled.
  if (face_combo_.SetCurSel(0) < 0) {
    for (const int id : {kIdFace, kIdSize, kIdStyle, kIdStrikeOut, kIdUnderline}) {
      if (win::Window* control = GetDlgItem(id)) control->EnableWindow(false);
    }
    return;
  }
  FillSizesAndStyles();
}

void COptionTreeFontDialog::FillSizesAndStyles() {
  if (!AllControlsExist()) return;
  win::ComboBox& style = *StyleCombo();
  // Both lists and the marks start empty, since sizes or styles left from the last face would mix
  // with those of the new one.
  size_combo_.ResetContent();
  style.ResetContent();
  style_avail_ = 0;

  const int font_type = face_combo_.GetFontType(-1);
  const std::string face = face_combo_.GetCurrentFace();
  for (const win::FontStyleInfo& info : win::CurrentFontDatabase().Styles(face)) {
    if ((font_type & win::kTrueTypeFontType) != 0) {
      // TrueType styles only leave marks; their sizes come from kStandardSizes below.
      style_avail_ |= TrueTypeMarks(info);
      continue;
    }
    if ((flags_ & kFontDlgTrueTypeOnly) != 0) continue;
    // A raster face exists only in fixed heights, so each one becomes an entry: at 96 pixels per
    // inch a height of 16 shows as 12 points and keeps 16 as its data. Styles repeating a height
    // are refused by AddSize.
    if (font_type == win::kRasterFontType && info.height_px > 0)
      size_combo_.AddSize(MulDiv(info.height_px, 72, win::kScreenLogPixelsY), info.height_px);
    style_avail_ |= StyleCodeOf(info);
  }
  // Raster and standard sizes are not mixed, so one list holds heights of one sign, as the
  // ordering in AddSize needs.
  if (font_type != win::kRasterFontType) {
    for (const int points : kStandardSizes) size_combo_.AddSize(points, 0);
  }

  for (const int code : OfferedStyles(style_avail_)) {
    // The search finds every code, because OfferedStyles returns only codes listed in kStyleCodes;
    // a style added there must be added to both tables as well.
    const size_t which = static_cast<size_t>(std::find(std::begin(kStyleCodes), std::end(kStyleCodes), code) -
                                             std::begin(kStyleCodes));
    const int index = style.AddString(platform::Resources().LoadString(kStyleNameIds[which]));
    style.SetItemData(index, static_cast<uintptr_t>(code));
  }
  SelectSizeAndStyle();
  UpdatePreviewFont();
}

void COptionTreeFontDialog::SelectSizeAndStyle() {
  const int size_index = size_combo_.FindStringExact(-1, size_text_);
  if (size_index >= 0) {
    size_combo_.SetCurSel(size_index);
  } else {
    // The selection is cleared before the text is set, because GetHeight prefers a selected entry
    // and would otherwise ignore the wanted size.
    size_combo_.SetCurSel(-1);
    size_combo_.SetWindowText(size_text_);
  }
  win::ComboBox& style = *StyleCombo();
  int style_index = -1;
  for (int i = 0; i < style.GetCount(); ++i) {
    if (static_cast<int>(style.GetItemData(i)) == wanted_style_) style_index = i;
  }
  if (style_index >= 0) {
    style.SetCurSel(style_index);
    // wanted_style_ is left alone in both branches, so going back to a face that has the style
    // selects it again.
    cur_style_ = wanted_style_;
  } else {
    style.SetCurSel(0);
    cur_style_ = kFontStyleRegular;
  }
}

void COptionTreeFontDialog::SelectFont(const FontDescription& font) {
  if (!AllControlsExist()) return;
  // A face that is not listed is replaced by the first one, so the rest of the selection still has
  // a face to work with.
  if (face_combo_.SelectFace(font.face_name) == 0) face_combo_.SetCurSel(0);
  // Refills the lists for the new face while the old size and style are still wanted. Those are
  // set below, which is why SelectSizeAndStyle has to run a second time.
  FillSizesAndStyles();
  // At 96 pixels per inch a height of -16 gives "12". Heights of either sign give the same text,
  // and the wide product cannot overflow.
  size_text_ = std::to_string(std::abs(static_cast<int64_t>(font.height) * 72 / win::kScreenLogPixelsY));
  underline_ = font.underline == 1 ? 1 : 0;
  strike_out_ = font.strike_out == 1 ? 1 : 0;
  SetCheck(kIdUnderline, underline_);
  SetCheck(kIdStrikeOut, strike_out_);
  if (font.weight < gfx::kFwBold)
    wanted_style_ = font.italic != 0 ? kFontStyleItalic : kFontStyleRegular;
  else
    wanted_style_ = font.italic != 0 ? kFontStyleBoldItalic : kFontStyleBold;
  SelectSizeAndStyle();
  UpdatePreviewFont();
}

std::optional<FontDescription> COptionTreeFontDialog::TakeSelection() const {
  // Without a listed face there is nothing to take; the fonts stay as they are.
  std::optional<FontDescription> font = face_combo_.GetLogFont(-1);
  if (!font) return std::nullopt;
  // The record supplies the face and its other fields; size, style and effects are laid over a
  // copy, so the list's own records do not change.
  font->height = size_combo_.GetHeight(-1);
  font->width = 0;
  font->weight = (cur_style_ & kFontStyleBold) != 0 ? gfx::kFwBold : gfx::kFwNormal;
  font->italic = (cur_style_ & kFontStyleItalic) != 0 ? 1 : 0;
  font->underline = static_cast<uint8_t>(underline_);
  font->strike_out = static_cast<uint8_t>(strike_out_);
  return font;
}

void COptionTreeFontDialog::UpdatePreviewFont() {
  if (!AllControlsExist()) return;
  const std::optional<FontDescription> font = TakeSelection();
  // With no face selected, the last preview font is kept.
  if (!font) return;
  preview_font_ = CreateFontFrom(*font);
  if (preview_.IsWindow()) preview_.Invalidate();
}

std::string COptionTreeFontDialog::PreviewText() const {
  // The caller's text comes before the face name when both flags are set; with neither, the sample
  // text from the resources is used.
  if ((flags_ & kFontDlgPreviewText) != 0) return preview_text_;
  if ((flags_ & kFontDlgPreviewFaceName) != 0) return preview_font_ ? preview_font_->face : std::string();
  return platform::Resources().LoadString(kFontSampleTextId);
}

void COptionTreeFontDialog::DrawPreview(gfx::Canvas& canvas, const gfx::Rect& r) const {
  if (!preview_font_) return;
  const std::string text = PreviewText();
  const gfx::Font old_font = canvas.SelectFont(*preview_font_);
  const gfx::Color old_color = canvas.SetTextColor(SampleColor());
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::TextMetrics metrics = canvas.GetTextMetrics();
  const int text_width = canvas.GetTextExtent(text).cx;
  // Text that is as wide as the area or wider starts at the left edge, so its beginning shows and
  // the clip cuts the end.
  const int x = !text.empty() && text_width < r.Width() ? r.left + (r.Width() - text_width) / 2 : r.left;
  // Centres the ascent without its internal leading. In an area from 0 to 46 with ascent 15 and
  // leading 3, the baseline is 46 - 34 / 2 = 29 and the letters reach up to 17, which leaves 17
  // above and below. For a font too tall to fit, the minimum keeps the baseline at the bottom
  // edge.
  const int baseline =
      std::min(r.bottom, r.bottom - (r.bottom + metrics.internal_leading - r.top - metrics.ascent) / 2);
  canvas.SaveDC();
  canvas.IntersectClipRect(r);
  // TextOut is given the top of the text here, so the ascent is taken off the baseline.
  canvas.TextOut(x, baseline - metrics.ascent, text);
  canvas.RestoreDC(-1);
  canvas.SetBkMode(old_mode);
  canvas.SetTextColor(old_color);
  canvas.SelectFont(old_font);
}

void COptionTreeFontDialog::Preview::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  // The background is filled first because DrawPreview draws with a transparent background and
  // draws nothing at all without a preview font.
  canvas.FillSolidRect(client, win::GetSysColor(win::SysColor::kBtnFace));
  dialog_.DrawPreview(canvas, client);
}

void AddOptionTreeFontResources(platform::ResourcePack& pack) {
  // Registers the layout under kTemplateId, the id the constructor hands to win::Dialog, and the
  // style names that FillSizesAndStyles loads by id.
  win::Templates().Add(pack, kDialogs);
  pack.AddTexts(kFontStyleTexts);
}

}  // namespace controls
