/*
 * Shows twelve colour settings as combo boxes of swatches, where a setting's value is the row of
 * its colour in a fixed table of fifteen. The page fills each box from that table in order, so row
 * index, table index and stored setting are the same number. Two orders of the twelve exist side
 * by side: the boxes follow kBoxIds and kBoxSettings, the exchanged values follow kValueIds, and
 * SettingOfBox leads from a control id to its setting. The swatch box paints its rows and its
 * closed field through one drawing routine that takes the colour from the item data.
 */
#include "dialogs/colour_page.h"

#include <algorithm>
#include <span>

#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using gfx::Rgb;
using win::ControlKind;

// Teal appears twice (5 and 11), as the stored indices expect.
constexpr std::array<gfx::Color, 15> kColours = {
    Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(0, 255, 255),   Rgb(0, 0, 255),     Rgb(0, 0, 128),
    Rgb(0, 128, 128),   Rgb(128, 0, 128), Rgb(255, 0, 0),     Rgb(255, 0, 255),   Rgb(0, 255, 0),
    Rgb(0, 128, 0),     Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 0)};

// The setting each box shows, in binding order.
constexpr std::array<SettingKey, TColoursPage::kBoxes> kBoxSettings = {
    SettingKey::kColorMarker,     SettingKey::kColorLeadOff,     SettingKey::kColorArtefakt,
    SettingKey::kColorPause,      SettingKey::kColorBradycardia, SettingKey::kColorTachycardia,
    SettingKey::kColorSVES,       SettingKey::kColorVES,         SettingKey::kColorPaceMaker,
    SettingKey::kColorHRTrendMin, SettingKey::kColorHRTrendMax,  SettingKey::kColorHRTrendAverage};

// Works by position: 1070 is third in kBoxIds, so it gives the third setting, kColorArtefakt. The
// id must be one of kBoxIds, since a failed search would index one past the end of kBoxSettings.
SettingKey SettingOfBox(int id) {
  const auto at = std::find(TColoursPage::kBoxIds.begin(), TColoursPage::kBoxIds.end(), id);
  return kBoxSettings[static_cast<size_t>(at - TColoursPage::kBoxIds.begin())];
}

constexpr win::DialogRow kLayout{TColoursPage::kTemplateId, "Colours", "Farben", 230, 170, true};
// The combo box ids here must be those of kBoxIds, because the page attaches its boxes by id. Each
// caption stands directly before its box, so that its & letter leads to that box.
constexpr win::ControlRow kControls[] = {
    {-1, ControlKind::kStatic, "Mar&ker", "M&arker", 8, 10, 60, 8},
    {1068, ControlKind::kComboDropList, "", "", 70, 8, 40, 100},
    {-1, ControlKind::kStatic, "&Lead off", "&Elektrode ab", 8, 36, 60, 8},
    {1069, ControlKind::kComboDropList, "", "", 70, 34, 40, 100},
    {-1, ControlKind::kStatic, "&Artefact", "A&rtefakt", 8, 62, 60, 8},
    {1070, ControlKind::kComboDropList, "", "", 70, 60, 40, 100},
    {-1, ControlKind::kStatic, "&Pause", "&Pause", 8, 88, 60, 8},
    {1011, ControlKind::kComboDropList, "", "", 70, 86, 40, 100},
    {-1, ControlKind::kStatic, "&Bradycardia", "&Bradykardie", 8, 114, 60, 8},
    {1072, ControlKind::kComboDropList, "", "", 70, 112, 40, 100},
    {-1, ControlKind::kStatic, "&Tachycardia", "&Tachykardie", 8, 140, 60, 8},
    {1073, ControlKind::kComboDropList, "", "", 70, 138, 40, 100},
    {-1, ControlKind::kStatic, "&SVES", "&SVES", 120, 10, 60, 8},
    {1074, ControlKind::kComboDropList, "", "", 182, 8, 40, 100},
    {-1, ControlKind::kStatic, "&VES", "&VES", 120, 36, 60, 8},
    {1075, ControlKind::kComboDropList, "", "", 182, 34, 40, 100},
    {-1, ControlKind::kStatic, "Pa&cemaker", "S&chrittmacher", 120, 62, 60, 8},
    {1076, ControlKind::kComboDropList, "", "", 182, 60, 40, 100},
    {-1, ControlKind::kStatic, "H&R minimum", "H&F Minimum", 120, 88, 60, 8},
    {1071, ControlKind::kComboDropList, "", "", 182, 86, 40, 100},
    {-1, ControlKind::kStatic, "HR &maximum", "HF &Maximum", 120, 114, 60, 8},
    {1077, ControlKind::kComboDropList, "", "", 182, 112, 40, 100},
    {-1, ControlKind::kStatic, "&HR average", "&HF Mittel", 120, 140, 60, 8},
    {1078, ControlKind::kComboDropList, "", "", 182, 138, 40, 100},
};

constexpr win::DialogEntry kColourDialogs[] = {
    {kLayout, kControls},
};

// A rough brightness from 0 (black) to 765 (white), used as the first sort key.
int Sum(gfx::Color c) { return gfx::RedOf(c) + gfx::GreenOf(c) + gfx::BlueOf(c); }

}  // namespace

const std::array<gfx::Color, 15>& ColourTable() { return kColours; }

// TColourCombo

void TColourCombo::DrawItem(gfx::Canvas& canvas, const gfx::Rect& item, gfx::Color colour, unsigned action,
                            bool selected) {
  // The swatch is inset by two pixels on each side, which keeps neighbouring entries apart.
  const gfx::Rect r{item.left + 2, item.top + 2, item.right - 2, item.bottom - 2};
  if ((action & kDrawEntire) != 0) canvas.FillSolidRect(r, colour);
  // The selection frame has the inverse colour to stand out from the swatch: yellow (255, 255, 0)
  // gets a blue frame (0, 0, 255).
  if (selected && (action & (kDrawEntire | kDrawSelect)) != 0) {
    const gfx::Color inverted =
        gfx::Rgb(255 - gfx::RedOf(colour), 255 - gfx::GreenOf(colour), 255 - gfx::BlueOf(colour));
    canvas.FrameRect(r, gfx::Brush{gfx::BrushStyle::kSolid, inverted});
    return;
  }
  // Takes an earlier selection frame away.
  if (!selected && (action & kDrawSelect) != 0)
    canvas.FrameRect(r, gfx::Brush{gfx::BrushStyle::kSolid, colour});
}

int TColourCombo::CompareItem(gfx::Color a, gfx::Color b) {
  if (a == b) return 0;
  // The darker colour comes first: navy with a sum of 128 goes before blue with 255.
  if (Sum(a) != Sum(b)) return Sum(a) < Sum(b) ? -1 : 1;
  if (gfx::BlueOf(b) >= gfx::BlueOf(a) && gfx::GreenOf(b) >= gfx::GreenOf(a))
    return gfx::RedOf(b) < gfx::RedOf(a) ? -1 : 1;
  return -1;
}

// Refuses an index outside the list before its item data is read. The swatch is drawn whole and
// without a selection frame.
bool TColourCombo::DrawListEntry(gfx::Canvas& canvas, const gfx::Rect& rect, int index) {
  if (index < 0 || index >= GetCount()) return false;
  DrawItem(canvas, rect, ColourAt(index), kDrawEntire, false);
  return true;
}

// The base class paints first, because the swatch goes on top of the field it draws. Without a
// selection its painting stays as it is.
void TColourCombo::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  win::ComboBox::OnPaint(canvas, update);
  const int index = GetCurSel();
  if (index < 0) return;
  const gfx::Rect client = GetClientRect();
  // The swatch ends one pixel before the drop button, and its height is capped: in a client area
  // 21 or more pixels high it runs from top + 1 to top + 20.
  const gfx::Rect item{client.left + 1, client.top + 1, client.right - kButtonWidth - 1,
                       client.top + std::min(client.Height(), 21) - 1};
  DrawItem(canvas, item, ColourAt(index), kDrawEntire, false);
}

// TColoursPage

TColoursPage::TColoursPage() : win::PropertyPage(kTemplateId) {
  // -1 means no selection, so a page made without a document starts with no colour chosen.
  values.fill(-1);
  for (size_t i = 0; i < boxes_.size(); ++i) AttachControl(kBoxIds[i], boxes_[i]);
}

TColoursPage::TColoursPage(const CZK470Doc& document) : TColoursPage() {
  // The pointer is kept for OnInitDialog, so the document must still exist when the page is
  // opened. The delegated constructor has attached the boxes by now.
  document_ = &document;
  // Each value starts as the setting of the box it is exchanged with, so the boxes show the
  // settings whichever order binds them.
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = document.GetSettings().Int(SettingOfBox(kValueIds[i]));
}

bool TColoursPage::OnInitDialog() {
  for (TColourCombo& box : boxes_) {
    // The colour goes to the row that AddString reports, and the row text stays empty. This
    // happens before the base class initialisation, so a selection made there already finds its
    // row.
    for (const gfx::Color colour : kColours) box.SetItemData(box.AddString(""), colour);
  }
  const bool result = win::PropertyPage::OnInitDialog();
  if (document_ != nullptr) {
    // Here the index is the box position, so kBoxSettings applies directly. The constructor needed
    // SettingOfBox because values has another order.
    for (size_t i = 0; i < boxes_.size(); ++i)
      boxes_[i].SetCurSel(document_->GetSettings().Int(kBoxSettings[i]));
  }
  return result;
}

void TColoursPage::DoDataExchange(win::DataExchange& dx) {
  // values[i] belongs to control kValueIds[i], not to box i: values[0] is exchanged with 1070,
  // which is boxes_[2].
  for (size_t i = 0; i < values.size(); ++i) win::DdxCBIndex(dx, kValueIds[i], values[i]);
}

void AddColourPageResources(platform::ResourcePack& pack) { win::Templates().Add(pack, kColourDialogs); }
