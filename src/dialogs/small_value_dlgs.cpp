/*
 * Describes the frames and controls of six dialogs in constant tables, with English and German
 * texts side by side, and implements the caliper read-outs, the number question and the
 * automatic-deletion page. AddSmallValueDialogResources puts the tables into a resource pack. The
 * read-outs make their window in the constructor, while the number question and the page are only
 * prepared there. Texts and choices then pass between members and controls through each class's
 * DoDataExchange.
 */
#include "dialogs/small_value_dlgs.h"

#include <cstdio>

#include "dialogs/select_folder_dialog.h"
#include "document/document_context.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;
using win::kIdCancel;
using win::kIdOk;

// The setting is an index into this list, not a number of recordings: 0 means 5 and 4 means 100.
// Changing the order, or putting an entry in between, changes what a stored index means.
constexpr const char* kKeepChoices[] = {"5", "10", "20", "50", "100"};

// Templates

// Each dialog once: its frame and caption, then its controls, each with its text in both languages.
constexpr win::DialogRow kHRValuesLayout{TCaliperHRValuesDlg::kTemplateId, "", "", 72, 34};
// From the top the maximum (third value), mean (first) and minimum (second) heart rate, in the
// order and with the words of the trend's legend.
constexpr win::ControlRow kHRValuesControls[] = {
    {-1, ControlKind::kStatic, "Max:", "Max:", 4, 3, 22, 8},
    {TCaliperHRValuesDlg::kThirdId, ControlKind::kStatic, "", "", 28, 3, 40, 8, win::kSsRight},
    {-1, ControlKind::kStatic, "Avg:", "Ø:", 4, 13, 22, 8},
    {TCaliperHRValuesDlg::kFirstId, ControlKind::kStatic, "", "", 28, 13, 40, 8, win::kSsRight},
    {-1, ControlKind::kStatic, "Min:", "Min:", 4, 23, 22, 8},
    {TCaliperHRValuesDlg::kSecondId, ControlKind::kStatic, "", "", 28, 23, 40, 8, win::kSsRight},
};

constexpr win::DialogRow kTimeLayout{TCaliperTimeDlg::kTemplateId, "", "", 72, 14};
constexpr win::ControlRow kTime[] = {
    {TCaliperTimeDlg::kTextId, ControlKind::kStatic, "", "", 4, 3, 64, 8, win::kSsCenter},
};
constexpr win::DialogRow kAmplitude2Layout{TCaliperAmplitude2Dlg::kTemplateId, "", "", 74, 34};
// The labels are empty here because their channel numbers are known only at run time; OnInitDialog
// writes them.
constexpr win::ControlRow kAmplitude2[] = {
    {TCaliperAmplitude2Dlg::kFirstLabelId, ControlKind::kStatic, "", "", 4, 3, 24, 8},
    {TCaliperAmplitude2Dlg::kFirstValueId, ControlKind::kStatic, "", "", 30, 3, 40, 8, win::kSsRight},
    {TCaliperAmplitude2Dlg::kSecondLabelId, ControlKind::kStatic, "", "", 4, 13, 24, 8},
    {TCaliperAmplitude2Dlg::kSecondValueId, ControlKind::kStatic, "", "", 30, 13, 40, 8, win::kSsRight},
    {-1, ControlKind::kStatic, "ms:", "ms:", 4, 23, 24, 8},
    {TCaliperAmplitude2Dlg::kTimeId, ControlKind::kStatic, "", "", 30, 23, 40, 8, win::kSsRight},
};

constexpr win::DialogRow kNumberInput{TNumberInputDlg::kTemplateId, "Template classes", "Klassen", 150, 48};
// kEsNumber lets only digits be typed; the length is checked separately, by DdvMaxChars in
// DoDataExchange.
constexpr win::ControlRow kNumberInputControls[] = {
    {-1, ControlKind::kStatic, "&Number of template classes:", "&Anzahl der Klassen:", 7, 9, 100, 8},
    {TNumberInputDlg::kTextId, ControlKind::kEdit, "", "", 110, 7, 30, 12, win::kEsNumber},
    {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 40, 28, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 95, 28, 50, 14},
};

constexpr win::DialogRow kAutoDelete{
    TAutoDeletePage::kTemplateId, "Automatic deletion", "Automatisches Löschen", 230, 60, true};
// The combo has no entries here, since OnInitDialog fills it from kKeepChoices. Its height of 80
// includes the opened list, not just the closed box.
constexpr win::ControlRow kAutoDeleteControls[] = {
    {TAutoDeletePage::kSwitchId, ControlKind::kCheckBox, "&Delete the oldest recordings automatically",
     "&Älteste Aufzeichnungen automatisch löschen", 10, 12, 200, 10},
    {-1, ControlKind::kStatic, "&Recordings to keep:", "&Aufzeichnungen behalten:", 22, 32, 90, 8},
    {TAutoDeletePage::kChoiceId, ControlKind::kComboDropList, "", "", 115, 30, 50, 80},
};

constexpr win::DialogRow kFolder{CSelectFolderDialog::kTemplateId, "Choose folder", "Ordner wählen", 303,
                                 140};
constexpr win::ControlRow kFolderControls[] = {
    {-1, ControlKind::kStatic, "&Folder:", "&Ordner:", 7, 9, 30, 8},
    {CSelectFolderDialog::kFolderEditId, ControlKind::kEdit, "", "", 40, 7, 200, 12},
    {CSelectFolderDialog::kFolderListId, ControlKind::kListBox, "", "", 40, 24, 200, 110},
    {CSelectFolderDialog::kSelectId, ControlKind::kDefPushButton, "Select", "Auswählen", 246, 7, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 246, 25, 50, 14},
};

// Pairs each frame with its controls. A dialog described above but not entered here would not get
// into the pack.
constexpr win::DialogEntry kSmallValueDialogs[] = {
    {kHRValuesLayout, kHRValuesControls}, {kTimeLayout, kTime},
    {kAmplitude2Layout, kAmplitude2},     {kNumberInput, kNumberInputControls},
    {kAutoDelete, kAutoDeleteControls},   {kFolder, kFolderControls},
};

}  // namespace

// Caliper read-outs

TCaliperHRValuesDlg::TCaliperHRValuesDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  // The window is made in the constructor's body, when the text members already exist. A data
  // exchange during creation therefore reaches this class's DoDataExchange and finds valid, empty
  // strings.
  CreateModeless(parent);
}

void TCaliperHRValuesDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kFirstId, first);
  win::DdxText(dx, kSecondId, second);
  win::DdxText(dx, kThirdId, third);
}

TCaliperTimeDlg::TCaliperTimeDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  CreateModeless(parent);
}

void TCaliperTimeDlg::DoDataExchange(win::DataExchange& dx) { win::DdxText(dx, kTextId, text); }

TCaliperAmplitude2Dlg::TCaliperAmplitude2Dlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  // Creation also reaches this class's OnInitDialog, so the channel labels are written before the
  // constructor returns.
  CreateModeless(parent);
}

void TCaliperAmplitude2Dlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kFirstValueId, first_value);
  win::DdxText(dx, kTimeId, time);
  win::DdxText(dx, kSecondValueId, second_value);
}

bool TCaliperAmplitude2Dlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  const document::ChannelSet& shown = document::Context().g_DisplayChannels;
  const int labels[] = {kFirstLabelId, kSecondLabelId};
  // Stops at the number of displayed channels, so with a single channel the second label stays
  // empty. Channels count from 0 but are shown from 1: channel 2 gives "Ch.3".
  for (int i = 0; i < 2 && i < shown.count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "Ch.%d", shown.channels[static_cast<size_t>(i)] + 1);
    SetDlgItemText(labels[i], text);
  }
  return true;
}

// Number input

TNumberInputDlg::TNumberInputDlg(std::string initial_text)
    : win::Dialog(kTemplateId), text(std::move(initial_text)) {}

TNumberInputDlg::TNumberInputDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {}

void TNumberInputDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kTextId, text);
  // Has to follow the transfer of its field, because it checks the text that DdxText has just
  // taken over.
  win::DdvMaxChars(dx, text, kMaxDigits);
}

// Automatic deletion page

TAutoDeletePage::TAutoDeletePage() : win::PropertyPage(kTemplateId) {
  AddCommand(kSwitchId, [this] { OnSwitchClicked(); });
}

// Delegates first so that the switch's command is registered, then replaces the default values by
// the document's settings. These are copies: changes made on the page stay in switch_on and
// choice.
TAutoDeletePage::TAutoDeletePage(CZK470Doc& doc) : TAutoDeletePage() {
  switch_on = doc.GetSettings().Int(SettingKey::kAutoDeleteOn);
  choice = doc.GetSettings().Int(SettingKey::kAutoDeleteFiles);
}

void TAutoDeletePage::DoDataExchange(win::DataExchange& dx) {
  win::DdxCBIndex(dx, kChoiceId, choice);
  win::DdxCheck(dx, kSwitchId, switch_on);
}

// Fills the combo before the base class runs, because the base loads choice into it and an index
// can only select an entry that exists. ResetContent makes sure that the entries do not appear
// twice.
bool TAutoDeletePage::OnInitDialog() {
  if (auto* combo = Item<win::ComboBox>(kChoiceId)) {
    combo->ResetContent();
    for (const char* entry : kKeepChoices) combo->AddString(entry);
  }
  const bool result = win::PropertyPage::OnInitDialog();
  if (win::Window* combo = GetDlgItem(kChoiceId)) combo->EnableWindow(switch_on != 0);
  return result;
}

// Derives the combo's state from switch_on again, as the member is public and may have changed
// since the page was made.
bool TAutoDeletePage::OnSetActive() {
  const bool result = win::PropertyPage::OnSetActive();
  if (win::Window* combo = GetDlgItem(kChoiceId)) combo->EnableWindow(switch_on != 0);
  return result;
}

// Works out the new state from the member, not from the check box: 0 becomes 1 and a non-zero
// value becomes 0. SetModified tells the sheet that the page has something to apply.
void TAutoDeletePage::OnSwitchClicked() {
  switch_on = switch_on != 0 ? 0 : 1;
  if (win::Window* combo = GetDlgItem(kChoiceId)) combo->EnableWindow(switch_on != 0);
  SetModified(true);
}

// The folder picker needs both calls: its template is in the table above, its message texts come
// from AddSelectFolderStrings.
void AddSmallValueDialogResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kSmallValueDialogs);
  AddSelectFolderStrings(pack);
}
