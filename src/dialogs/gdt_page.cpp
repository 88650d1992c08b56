/*
 * Lets the user edit the settings of the GDT link. The constructor copies them from the document
 * into public members, DoDataExchange moves them to and from the controls, and nothing here writes
 * them back. switch_on steers the rest: it decides which controls are enabled and whether the
 * short names are checked.
 */
#include "dialogs/gdt_page.h"

#include "document/gdt_names.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/prompt.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;

// Wide enough for the sheet's six tabs in German.
constexpr win::DialogRow kGdt{TGDTPage::kTemplateId, "GDT", "GDT", 330, 100, true};
constexpr win::ControlRow kGdtControls[] = {
    {TGDTPage::kSwitchId, ControlKind::kCheckBox, "Exchange &data with the practice software (GDT)",
     "&Daten mit der Praxissoftware austauschen (GDT)", 10, 10, 200, 10},
    {-1, ControlKind::kStatic, "&Exchange folder:", "&Austauschordner:", 10, 32, 85, 8},
    {TGDTPage::kFolderId, ControlKind::kEdit, "", "", 100, 30, 195, 12},
    {TGDTPage::kBrowseId, ControlKind::kPushButton, "...", "...", 300, 30, 20, 12},
    {-1, ControlKind::kStatic, "&Own short name:", "&Eigenes Kürzel:", 10, 52, 85, 8},
    {TGDTPage::kOwnShortNameId, ControlKind::kEdit, "", "", 100, 50, 50, 12},
    {-1, ControlKind::kStatic, "&Practice software:", "&Praxissoftware:", 10, 72, 85, 8},
    {TGDTPage::kPracticeShortNameId, ControlKind::kEdit, "", "", 100, 70, 50, 12},
};

constexpr win::DialogEntry kGdtDialogs[] = {
    {kGdt, kGdtControls},
};

constexpr platform::TextRow kGdtTexts[] = {
    {TGDTPage::kBadShortNameId,
     "\"%1\" cannot be a short name.\nA short name becomes part of the exchange file names: it must not "
     "contain /, .. or control characters.",
     "\"%1\" kann kein Kürzel sein.\nEin Kürzel wird Teil der Namen der Austauschdateien: es darf kein /, "
     "kein .. und keine Steuerzeichen enthalten."},
};

// Refuses a short name that would not stay a plain part of a file name in the exchange folder.
void DdvShortName(win::DataExchange& dx, const std::string& name) {
  // Checks only while saving, and not after an earlier failure, so the first message stands.
  if (!dx.Saving() || dx.Failed() || gdt::IsSafeShortName(name)) return;
  std::string message = platform::LoadString(TGDTPage::kBadShortNameId);
  std::string shown;
  // Control characters are shown as '?', so a tab between A and B reads "A?B". The cast keeps
  // bytes from 0x80 up, as in umlauts, from counting as negative and thus as below 0x20.
  for (const char c : name) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (const size_t at = message.find("%1"); at != std::string::npos) message.replace(at, 2, shown);
  dx.Fail(message);
}

}  // namespace

TGDTPage::TGDTPage(CZK470Doc& doc)
    : win::PropertyPage(kTemplateId),
      folder(doc.GetGDTDirectory()),
      switch_on(doc.GetSettings().Int(SettingKey::kGDTOn)),
      own_short_name(doc.GetSettings().Text(SettingKey::kGDTZK470Shorty)),
      practice_short_name(doc.GetSettings().Text(SettingKey::kGDTEDVShorty)),
      doc_(doc) {
  AddCommand(kBrowseId, [this] { OnBrowse(); });
  AddCommand(kSwitchId, [this] { OnSwitchClicked(); });
}

void TGDTPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kFolderId, folder);
  // The switch has to be exchanged before the names, since the checks below depend on its new
  // value.
  win::DdxCheck(dx, kSwitchId, switch_on);
  win::DdxText(dx, kOwnShortNameId, own_short_name);
  // Names are used only while the link is on; greyed, they could not be mended here.
  if (switch_on != 0) DdvShortName(dx, own_short_name);
  win::DdxText(dx, kPracticeShortNameId, practice_short_name);
  if (switch_on != 0) DdvShortName(dx, practice_short_name);
}

bool TGDTPage::OnSetActive() {
  EnableLinkControls();
  return win::PropertyPage::OnSetActive();
}

void TGDTPage::EnableLinkControls() {
  // The switch itself is not in the list, so the link can be turned on again.
  for (const int id : {kFolderId, kBrowseId, kOwnShortNameId, kPracticeShortNameId}) {
    if (win::Window* control = GetDlgItem(id)) control->EnableWindow(switch_on != 0);
  }
}

void TGDTPage::OnSwitchClicked() {
  // Flips the member directly and runs no data exchange, so a half-typed name is not checked at
  // this click.
  switch_on = switch_on != 0 ? 0 : 1;
  EnableLinkControls();
  SetModified(true);
}

std::string TGDTPage::BrowseForFolder() {
  // A cancelled chooser yields no value, which becomes an empty string and replaces the previous
  // result.
  browse_result =
      win::CurrentPrompt().ChooseFolder(platform::LoadString(kBrowseTitleId), folder).value_or("");
  return browse_result;
}

void TGDTPage::OnBrowse() {
  // What was typed in the other fields must survive the refill below.
  UpdateData(true);
  // After a cancel the folder stays as typed, and the refill puts the same text back.
  if (const std::string chosen = BrowseForFolder(); !chosen.empty()) folder = chosen;
  UpdateData(false);
}

std::optional<TDirectoriesPage::FolderFault> TGDTPage::CheckFolder() {
  // Works on the folder member, so the field must have been read into it before.
  return TDirectoriesPage::CheckFolder(kFolderId, folder, doc_.GetSettings().Defaults().home);
}

void AddGDTPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kGdtDialogs);
  pack.AddTexts(kGdtTexts);
}
