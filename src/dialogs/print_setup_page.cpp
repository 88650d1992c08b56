#include "dialogs/print_setup_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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
    {-1, ControlKind::kStatic, "&Left margin (inches):", "&Linker Rand (cm):", 10, 12, 120, 8},
    {TPrintSetupPage::kLeftMarginId, ControlKind::kEdit, "", "", 135, 10, 40, 12},
    {-1, ControlKind::kStatic, "&Top margin (inches):", "&Oberer Rand (cm):", 10, 30, 120, 8},
    {TPrintSetupPage::kTopMarginId, ControlKind::kEdit, "", "", 135, 28, 40, 12},
    // The slider right after its label: the label's key gives it the keys.
    {-1, ControlKind::kStatic, "Size of the print &fonts:", "&Größe der Druckschriften:", 10, 50, 120, 8},
    {TPrintSetupPage::kSliderId, ControlKind::kSlider, "", "", 40, 59, 140, 14},
    {-1, ControlKind::kStatic, "Small", "Klein", 10, 62, 30, 8},
    {-1, ControlKind::kStatic, "Large", "Groß", 185, 62, 35, 8},
    {TPrintSetupPage::kShowPrintDlgId, ControlKind::kCheckBox, "&Show the print dialog before printing",
     "&Druckdialog vor dem Drucken anzeigen", 10, 80, 210, 10},
    // Beside the left margin's field: the report's pages print no wider one (TPrinter::kMaxLeftMargin,
    // 1.25 cm).
    {-1, ControlKind::kStatic, "at most 0.49: the page holds no more",
     "höchstens 1,25: mehr fasst das Blatt nicht", 180, 12, 175, 8},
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

constexpr double kCmPerInch = 2.54;

// The number a margin text holds, when the whole text is one (either decimal mark). Read and
// written apart from the process's locale, whose decimal mark the desktop's language may set.
std::optional<double> MarginNumber(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  double value = 0.0;
  const auto [end, error] = std::from_chars(begin, last, value);
  if (error != std::errc() || std::string_view(end, last).find_first_not_of(' ') != std::string_view::npos ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// At most `places` decimals, without trailing zeros, with the decimal mark given.
std::string Decimals(double value, int places, char mark) {
  char text[64];
  const auto [end, error] =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, places);
  std::string out = error == std::errc() ? std::string(text, end) : std::string("0");
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  std::replace(out.begin(), out.end(), '.', mark);
  return out == "-0" ? "0" : out;
}

// The stored margin (inches, decimal point) as the page shows it: German in centimetres with a
// decimal comma; a text that is no number as it is, its mark swapped.
std::string ShownMargin(const std::string& stored, bool german) {
  if (!german) return stored;
  const std::optional<double> inches = MarginNumber(stored);
  return inches ? Decimals(*inches * kCmPerInch, 2, ',') : SwapDecimalMark(stored, '.', ',');
}

// Back from what the page shows: an unchanged text keeps the stored one exactly.
std::string StoredMargin(const std::string& shown, const std::string& stored, bool german) {
  if (!german) return shown;
  if (shown == ShownMargin(stored, true)) return stored;
  const std::optional<double> cm = MarginNumber(shown);
  return cm ? Decimals(*cm / kCmPerInch, 3, '.') : SwapDecimalMark(shown, ',', '.');
}

}  // namespace

TPrintSetupPage::TPrintSetupPage() : win::PropertyPage(kTemplateId) { AttachControl(kSliderId, slider_); }

TPrintSetupPage::TPrintSetupPage(CZK470Doc& doc) : TPrintSetupPage() {
  const SettingsStore& settings = doc.GetSettings();
  left_margin = settings.Text(SettingKey::kSetupMarginsLeft);
  top_margin = settings.Text(SettingKey::kSetupMarginsTop);
  show_print_dlg = settings.Int(SettingKey::kSetupShowPrintDlg);
  doc_ = &doc;
}

bool TPrintSetupPage::OnInitDialog() {
  if (slider_.IsWindow()) {
    slider_.SetRange(kMinFontSize, kMaxFontSize);
    if (doc_ != nullptr) slider_.SetPos(doc_->GetSettings().Int(SettingKey::kSetupFontSize));
  }
  Invalidate();
  initialised = 1;
  return win::PropertyPage::OnInitDialog();
}

void TPrintSetupPage::DoDataExchange(win::DataExchange& dx) {
  // The settings keep inches with a decimal point; German shows and takes centimetres with a
  // decimal comma.
  const bool german = GermanTexts();
  for (const auto& [id, margin] :
       {std::pair{kLeftMarginId, &left_margin}, std::pair{kTopMarginId, &top_margin}}) {
    std::string shown = ShownMargin(*margin, german);
    win::DdxText(dx, id, shown);
    if (dx.Saving()) *margin = StoredMargin(shown, *margin, german);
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
