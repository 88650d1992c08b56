/*
 * Builds four settings pages, in English and German, and moves their values between the document's
 * settings and the controls. Constant tables describe the frames, controls and messages, and
 * AddOptionsPageResources hands them to a resource pack. A page built from a CZK470Doc copies the
 * current values into its public fields, and DoDataExchange carries those fields to and from the
 * controls. None of these pages writes a setting back; the owner reads the fields and stores them.
 * For the folders it calls CheckFolders first, which expands and creates them.
 */
#include "dialogs/options_pages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dialogs/gdt_page.h"
#include "dialogs/print_setup_page.h"
#include "dialogs/qx99_extra_dlg.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/messages.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;

// Each language under its own name, in the order of the "Language" values.
constexpr const char* kLanguageNames[] = {"English",    "Deutsch", "Français", "Italiano", "Español",
                                          "Nederlands", "Русский", "Polski",   "Čeština",  "Svenska"};
constexpr const char* kUnitChoices[] = {"cm / kg", "in / lb"};
// The list index is what gets stored, so cable set "1" is kept as 0 and "2" as 1. Reordering the
// entries would change the meaning of stored settings.
constexpr const char* kCableSetChoices[] = {"1", "2"};
constexpr const char* kTapeSpeedChoices[] = {"1:1", "1:2"};

constexpr win::DialogRow kUnits{TUnitsPage::kTemplateId, "Units", "Einheiten", 230, 90, true};
constexpr win::ControlRow kUnitsControls[] = {
    {-1, ControlKind::kStatic, "&Language:", "&Sprache:", 10, 12, 90, 8},
    {TUnitsPage::kLanguageId, ControlKind::kComboDropList, "", "", 105, 10, 110, 100},
    {-1, ControlKind::kStatic, "&Units:", "&Einheiten:", 10, 32, 90, 8},
    {TUnitsPage::kUnitsId, ControlKind::kComboDropList, "", "", 105, 30, 110, 60},
    {-1, ControlKind::kStatic, "&Cable set:", "&Kabelsatz:", 10, 52, 90, 8},
    {TUnitsPage::kCableSetId, ControlKind::kComboDropList, "", "", 105, 50, 110, 60},
};

constexpr win::DialogRow kDirectories{
    TDirectoriesPage::kTemplateId, "Directories", "Verzeichnisse", 300, 120, true};
// The row at y 50 to 52 belongs to the 24-hour export, which OnInitDialog hides, so the page shows
// a gap between the export and SD card rows. Its edit must stay in the template because
// DoDataExchange still exchanges it.
constexpr win::ControlRow kDirectoriesControls[] = {
    {-1, ControlKind::kStatic, "&Recordings:", "&Aufzeichnungen:", 10, 12, 80, 8},
    {TDirectoriesPage::kDataId, ControlKind::kEdit, "", "", 95, 10, 170, 12},
    {TDirectoriesPage::kBrowseDataId, ControlKind::kPushButton, "...", "...", 270, 10, 20, 12},
    {-1, ControlKind::kStatic, "&Export:", "E&xport:", 10, 32, 80, 8},
    {TDirectoriesPage::kExportId, ControlKind::kEdit, "", "", 95, 30, 170, 12},
    {TDirectoriesPage::kBrowseExportId, ControlKind::kPushButton, "...", "...", 270, 30, 20, 12},
    {TDirectoriesPage::kExport24HLabelId, ControlKind::kCheckBox,
     "24-&hour export:", "24-Stunden-&Export:", 10, 52, 80, 8},
    {TDirectoriesPage::kExport24HId, ControlKind::kEdit, "", "", 95, 50, 170, 12},
    {TDirectoriesPage::kBrowseExport24HId, ControlKind::kPushButton, "...", "...", 270, 50, 20, 12},
    {-1, ControlKind::kStatic, "&SD card:", "&SD-Karte:", 10, 72, 80, 8},
    {TDirectoriesPage::kSDCardId, ControlKind::kEdit, "", "", 95, 70, 170, 12},
    {TDirectoriesPage::kBrowseSDCardId, ControlKind::kPushButton, "...", "...", 270, 70, 20, 12},
};

constexpr win::DialogRow kOffice{OfficeAddressDlg::kTemplateId, "Office", "Praxis", 230, 100, true};
// kEsWantReturn lets Enter start a new address line instead of pressing the sheet's default
// button.
constexpr win::ControlRow kOfficeControls[] = {
    {-1, ControlKind::kStatic, "&Address of the office:", "&Anschrift der Praxis:", 10, 10, 200, 8},
    {OfficeAddressDlg::kAddressId, ControlKind::kEdit, "", "", 10, 22, 210, 68,
     win::kEsMultiline | win::kEsWantReturn},
};

constexpr win::DialogRow kTape{TTapeSettingsPage::kTemplateId, "Tape", "Band", 230, 60, true};
constexpr win::ControlRow kTapeControls[] = {
    {-1, ControlKind::kStatic, "&Calibration blocks:", "&Kalibrierblöcke:", 10, 12, 120, 8},
    {TTapeSettingsPage::kCalDataLenId, ControlKind::kEdit, "", "", 135, 10, 40, 12},
    {-1, ControlKind::kStatic, "&Speed:", "&Geschwindigkeit:", 10, 32, 120, 8},
    {TTapeSettingsPage::kSpeedId, ControlKind::kComboDropList, "", "", 135, 30, 40, 60},
};

constexpr win::DialogEntry kOptionsDialogs[] = {
    {kUnits, kUnitsControls},
    {kDirectories, kDirectoriesControls},
    {kOffice, kOfficeControls},
    {kTape, kTapeControls},
};

// 32781: the options sheet's caption.
constexpr platform::TextRow kOptionsTexts[] = {
    {32781, "Options", "Optionen"},
    {TDirectoriesPage::kRelativeFolderId, "%1\nPlease enter a full path beginning with / or ~.",
     "%1\nBitte einen vollständigen Pfad eingeben, der mit / oder ~ beginnt."},
    {TDirectoriesPage::kFolderNotMadeId, "%1\nThis folder cannot be created: %2",
     "%1\nDieser Ordner kann nicht angelegt werden: %2"},
};

// Entry i of the array becomes list index i, the value that DdxCBIndex exchanges. The list is
// emptied first, so filling it again adds no duplicates; a page without the combo is left alone.
template <size_t N>
void FillCombo(win::Dialog& page, int id, const char* const (&entries)[N]) {
  if (auto* combo = page.Item<win::ComboBox>(id)) {
    combo->ResetContent();
    for (const char* entry : entries) combo->AddString(entry);
  }
}

// Replaces the first "%1" and then the first "%2"; the 2 in replace is the length of a mark. A
// mark that does not occur is skipped, so kRelativeFolderId, which has no "%2", needs no second
// value.
std::string Fill(std::string text, std::string_view first, std::string_view second = {}) {
  for (auto [mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, 2, value);
  }
  return text;
}

}  // namespace

// Units

TUnitsPage::TUnitsPage() : win::PropertyPage(kTemplateId) {}

TUnitsPage::TUnitsPage(CZK470Doc& doc) : TUnitsPage() {
  language = doc.GetSettings().Int(SettingKey::kLanguage);
  units = doc.GetSettings().Int(SettingKey::kUnits);
  cable_set = doc.GetSettings().Int(SettingKey::kCableSet);
}

bool TUnitsPage::OnInitDialog() {
  // The lists are filled before the base class initialises the page, because an index can select
  // an entry only once that entry exists.
  FillCombo(*this, kLanguageId, kLanguageNames);
  FillCombo(*this, kUnitsId, kUnitChoices);
  FillCombo(*this, kCableSetId, kCableSetChoices);
  return win::PropertyPage::OnInitDialog();
}

void TUnitsPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxCBIndex(dx, kLanguageId, language);
  win::DdxCBIndex(dx, kUnitsId, units);
  win::DdxCBIndex(dx, kCableSetId, cable_set);
}

// Directories

TDirectoriesPage::TDirectoriesPage(CZK470Doc& doc)
    : win::PropertyPage(kTemplateId),
      data_directory(doc.GetDataDirectory()),
      export_directory(doc.GetExportDirectory()),
      export24h_directory(doc.GetExport24HDirectory()),
      sd_card_directory(doc.GetSDCardDirectory()),
      doc_(doc) {
  // The handlers pass the member itself by reference, so Browse changes the field of the button
  // that was pressed. They capture this, so the page must stay at its address while they can run.
  AddCommand(kBrowseDataId, [this] { Browse(data_directory); });
  AddCommand(kBrowseExportId, [this] { Browse(export_directory); });
  AddCommand(kBrowseExport24HId, [this] { Browse(export24h_directory); });
  AddCommand(kBrowseSDCardId, [this] { Browse(sd_card_directory); });
}

bool TDirectoriesPage::OnInitDialog() {
  const bool result = win::PropertyPage::OnInitDialog();
  // Disabling as well as hiding keeps these controls out of keyboard use. It comes after the base
  // call, which has its turn with the controls first.
  for (int id : {kExport24HLabelId, kExport24HId, kBrowseExport24HId}) {
    if (win::Window* control = GetDlgItem(id)) {
      control->EnableWindow(false);
      control->ShowWindow(win::kSwHide);
    }
  }
  if (auto* check = Item<win::Button>(kExport24HLabelId)) check->SetCheck(0);
  return result;
}

void TDirectoriesPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kDataId, data_directory);
  win::DdxText(dx, kExportId, export_directory);
  // The hidden edit carries the 24-hour folder through the exchange, so the field comes back with
  // the value the document gave it.
  win::DdxText(dx, kExport24HId, export24h_directory);
  win::DdxText(dx, kSDCardId, sd_card_directory);
}

void TDirectoriesPage::Browse(std::string& folder) {
  // Takes over what was typed in the four edits first; otherwise UpdateData(false) below would put
  // the older field values over it.
  UpdateData(true);
  const std::optional<std::string> chosen =
      win::CurrentPrompt().ChooseFolder(platform::LoadString(kBrowseTitleId), folder);
  if (!chosen) return;
  last_chosen = *chosen;
  // An empty choice is remembered in last_chosen but leaves the folder as it was. A cancelled
  // chooser has already returned and changes neither.
  if (!last_chosen.empty()) folder = last_chosen;
  UpdateData(false);
}

// With home "/home/u", "~/ecg" gives "/home/u/ecg"; with home "/", it gives "/ecg" and not
// "//ecg". A form such as "~name/ecg" is not expanded, and CheckFolder then refuses it as
// relative.
std::string TDirectoriesPage::ExpandHome(std::string_view folder, std::string_view home) {
  if (folder == "~") return std::string(home);
  if (folder.starts_with("~/")) {
    std::string expanded(home);
    if (!expanded.ends_with('/')) expanded += '/';
    expanded += folder.substr(2);
    return expanded;
  }
  return std::string(folder);
}

// For "/a/b" the prefixes are "/a" and "/a/b". Searching from end + 1 skips the leading slash, so
// no empty prefix is tried. Folders made before a failure stay on the disk, and an empty text
// counts as done.
std::string TDirectoriesPage::MakeFolderChain(const std::string& folder) {
  size_t end = 0;
  while (end < folder.size()) {
    end = folder.find('/', end + 1);
    if (end == std::string::npos) end = folder.size();
    const std::string prefix = folder.substr(0, end);
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder. When stat fails,
    // whatever the cause, mkdir is tried and its errno supplies the reason.
    if (::stat(prefix.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return prefix + ": " + std::strerror(ENOTDIR);
      continue;
    }
    // EEXIST is accepted because something else may create the folder between stat and mkdir. The
    // process's umask still narrows the mode 0777.
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  return {};
}

std::optional<TDirectoriesPage::FolderFault> TDirectoriesPage::CheckFolder(int edit_id, std::string& folder,
                                                                           std::string_view home) {
  if (folder.empty()) return std::nullopt;
  const std::string expanded = ExpandHome(folder, home);
  if (!expanded.starts_with('/'))
    return FolderFault{edit_id, Fill(platform::LoadString(kRelativeFolderId), folder)};
  if (std::string why = MakeFolderChain(expanded); !why.empty())
    return FolderFault{edit_id, Fill(platform::LoadString(kFolderNotMadeId), expanded, why)};
  // Assigned last, so a refused folder keeps the text the user typed, "~" included.
  folder = expanded;
  return std::nullopt;
}

// Stops at the first fault, in the order data, export, SD card, so one message appears at a time.
// The pairs hold pointers so that CheckFolder writes the expanded paths into the page's own
// fields. The 24-hour folder is not checked.
std::optional<TDirectoriesPage::FolderFault> TDirectoriesPage::CheckFolders() {
  const std::string& home = doc_.GetSettings().Defaults().home;
  for (auto [id, folder] : {std::pair{kDataId, &data_directory}, std::pair{kExportId, &export_directory},
                            std::pair{kSDCardId, &sd_card_directory}}) {
    if (auto fault = CheckFolder(id, *folder, home)) return fault;
  }
  return std::nullopt;
}

// Office address

OfficeAddressDlg::OfficeAddressDlg() : win::PropertyPage(kTemplateId) {}

OfficeAddressDlg::OfficeAddressDlg(CZK470Doc& doc) : OfficeAddressDlg() {
  address = doc.GetSettings().Text(SettingKey::kUserOfficeAddress);
}

void OfficeAddressDlg::DoDataExchange(win::DataExchange& dx) { win::DdxText(dx, kAddressId, address); }

// Tape

TTapeSettingsPage::TTapeSettingsPage() : win::PropertyPage(kTemplateId) {}

TTapeSettingsPage::TTapeSettingsPage(CZK470Doc& doc) : TTapeSettingsPage() {
  cal_data_len = doc.GetSettings().Int(SettingKey::kTapeCalDataLen);
  speed = doc.GetSettings().Int(SettingKey::kTapeSpeed);
}

bool TTapeSettingsPage::OnInitDialog() {
  FillCombo(*this, kSpeedId, kTapeSpeedChoices);
  return win::PropertyPage::OnInitDialog();
}

void TTapeSettingsPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kCalDataLenId, cal_data_len);
  // Checks the value exchanged just above, so it has to follow that line: 0 and 30 pass, 31 does
  // not.
  win::DdvMinMaxInt(dx, cal_data_len, 0, kMaxCalDataLen);
  win::DdxCBIndex(dx, kSpeedId, speed);
}

void AddOptionsPageResources(platform::ResourcePack& pack) {
  AddPrintSetupPageResources(pack);
  AddGDTPageResources(pack);
  // The extras dialog belongs to no sheet; its template travels with the settings pages.
  AddQX99ExtraDlgResources(pack);
  // A dialog or text missing from these two tables does not reach the pack, even if its rows are
  // defined above.
  win::Templates().Add(pack, kOptionsDialogs);
  pack.AddTexts(kOptionsTexts);
}
