#include "dialogs/print_setup_page.h"

#include <algorithm>
#include <string>
#include <utility>

#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/window.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;

// Wide enough for the sheet's seven tabs in German.
constexpr win::DialogRow kPrintSetup{TPrintSetupPage::kTemplateId, "Print", "Druck", 360, 100, true};
constexpr win::ControlRow kPrintSetupControls[] = {
    {-1, ControlKind::kStatic, "&Left margin (inches):", "&Linker Rand (Zoll):", 10, 12, 120, 8},
    {TPrintSetupPage::kLeftMarginId, ControlKind::kEdit, "", "", 135, 10, 40, 12},
    {-1, ControlKind::kStatic, "&Top margin (inches):", "&Oberer Rand (Zoll):", 10, 30, 120, 8},
    {TPrintSetupPage::kTopMarginId, ControlKind::kEdit, "", "", 135, 28, 40, 12},
    {-1, ControlKind::kStatic, "Size of the print fonts:", "Größe der Druckschriften:", 10, 50, 120, 8},
    {-1, ControlKind::kStatic, "Small", "Klein", 10, 62, 30, 8},
    {TPrintSetupPage::kSliderPlaceId, ControlKind::kStatic, "", "", 40, 59, 140, 14, 0, win::kCtlHidden},
    {-1, ControlKind::kStatic, "Large", "Groß", 185, 62, 35, 8},
    {TPrintSetupPage::kShowPrintDlgId, ControlKind::kCheckBox, "&Show the print dialog before printing",
     "&Druckdialog vor dem Drucken anzeigen", 10, 80, 210, 10},
};

constexpr win::DialogEntry kPrintSetupDialogs[] = {
    {kPrintSetup, kPrintSetupControls},
};

// The page's texts follow the chosen pack, as its template does.
bool GermanTexts() {
  const platform::ResourcePack* pack = platform::Resources().LanguagePack();
  return !platform::Resources().UsingExeResources() && pack != nullptr &&
         pack->Language() == platform::TextLanguage::kGerman;
}

// The one decimal mark of a number text as the other language writes it; any other text as it is.
std::string SwapDecimalMark(std::string text, char from, char to) {
  if (std::count(text.begin(), text.end(), from) != 1 || text.find(to) != std::string::npos) return text;
  const bool number = std::all_of(text.begin(), text.end(), [from](char c) {
    return c == from || c == ' ' || c == '+' || (c >= '0' && c <= '9');
  });
  if (number) std::replace(text.begin(), text.end(), from, to);
  return text;
}

}  // namespace

TPrintSetupPage::TPrintSetupPage() : win::PropertyPage(kTemplateId) {}

TPrintSetupPage::TPrintSetupPage(CZK470Doc& doc) : TPrintSetupPage() {
  const SettingsStore& settings = doc.GetSettings();
  left_margin = settings.Text(SettingKey::kSetupMarginsLeft);
  top_margin = settings.Text(SettingKey::kSetupMarginsTop);
  show_print_dlg = settings.Int(SettingKey::kSetupShowPrintDlg);
  doc_ = &doc;
}

bool TPrintSetupPage::OnInitDialog() {
  gfx::Rect place{};
  if (const win::Window* placeholder = GetDlgItem(kSliderPlaceId))
    place = placeholder->GetWindowRectInParent();
  if (slider_.CreateControl(this, place, kSliderId, "", win::kWsChild | win::kWsVisible | win::kWsTabStop)) {
    slider_.SetRange(kMinFontSize, kMaxFontSize);
    if (doc_ != nullptr) slider_.SetPos(doc_->GetSettings().Int(SettingKey::kSetupFontSize));
  }
  Invalidate();
  initialised = 1;
  return win::PropertyPage::OnInitDialog();
}

void TPrintSetupPage::DoDataExchange(win::DataExchange& dx) {
  // The settings keep a decimal point; German shows and takes a decimal comma.
  const bool german = GermanTexts();
  for (const auto& [id, margin] :
       {std::pair{kLeftMarginId, &left_margin}, std::pair{kTopMarginId, &top_margin}}) {
    std::string shown = german ? SwapDecimalMark(*margin, '.', ',') : *margin;
    win::DdxText(dx, id, shown);
    if (dx.Saving()) *margin = german ? SwapDecimalMark(shown, ',', '.') : shown;
  }
  win::DdxCheck(dx, kShowPrintDlgId, show_print_dlg);
}

void TPrintSetupPage::OnOK() {
  font_size = slider_.GetPos();
  win::PropertyPage::OnOK();
}

void AddPrintSetupPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kPrintSetupDialogs);
}
