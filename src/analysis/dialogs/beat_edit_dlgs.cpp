/*
 * Lays out and runs the two modal dialogs that ask for a beat's class, one for an existing beat
 * and one for a beat to be inserted. The templates registered by AddBeatEditDialogResources are
 * the ones the constructors name by kTemplateId. In both dialogs the radio group is tied to the
 * member choice, and the Run functions hand that value back only when the dialog ends with OK. The
 * other end codes go to the caller as they are.
 */
#include "analysis/dialogs/beat_edit_dlgs.h"

#include <span>

#include "analysis/editing/beat_editor.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Edit = TBeatEditDlg;
// RunBeatEditDlg returns the pressed button's id unchanged, so renumbering it on one side alone
// stops the build here.
static_assert(Edit::kDeleteBeatId == analysis::kBeatDlgDeleteBeat &&
                  Edit::kDeleteEventId == analysis::kBeatDlgDeleteEvent,
              "the editor acts on the dialog's end codes");
using Choice = TBeatEditChoiceDlg;

constexpr win::DialogRow kEditLayout{Edit::kTemplateId, "Edit beat", "Schlag bearbeiten", 196, 96};
// The radios stand in the order of the choice values 0 to 3, so moving one changes the class its
// index means. kCtlGroup on Normal opens their group and on Delete beat ends it. The & letters are
// distinct within each language (N, S, V, A, D, E and N, S, V, A, L, E); a new control needs
// another one.
constexpr win::ControlRow kEditControls[] = {
    {-1, ControlKind::kGroupBox, "Class", "Klasse", 7, 4, 80, 66},
    {Edit::kNormalId, ControlKind::kRadioButton, "&Normal", "&Normal", 14, 16, 68, 10, 0, win::kCtlGroup},
    {Edit::kSVESId, ControlKind::kRadioButton, "&SVES", "&SVES", 14, 29, 68, 10},
    {Edit::kVESId, ControlKind::kRadioButton, "&VES", "&VES", 14, 42, 68, 10},
    {Edit::kArtefactId, ControlKind::kRadioButton, "&Artefact", "&Artefakt", 14, 55, 68, 10},
    {Edit::kDeleteBeatId, ControlKind::kPushButton, "&Delete beat", "Schlag &löschen", 95, 8, 94, 14, 0,
     win::kCtlGroup},
    {Edit::kDeleteBeatNoteId, ControlKind::kStatic, "Removes the beat", "Entfernt den Schlag", 95, 24, 94, 8},
    {Edit::kDeleteEventId, ControlKind::kPushButton, "Delete &event", "&Ereignis löschen", 95, 38, 94, 14},
    {Edit::kDeleteEventNoteId, ControlKind::kStatic, "Removes the event here", "Entfernt das Ereignis", 95,
     54, 94, 8},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 41, 76, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 105, 76, 50, 14},
};

constexpr win::DialogRow kChoiceLayout{Choice::kTemplateId, "Insert beat", "Schlag einfügen", 130, 96};
// Same radio order and ids as in the edit dialog, so a choice means the same class in both. Here
// it is OK that carries the flag ending the group.
constexpr win::ControlRow kChoiceControls[] = {
    {-1, ControlKind::kGroupBox, "Class of the new beat", "Klasse des neuen Schlags", 7, 4, 116, 66},
    {Choice::kNormalId, ControlKind::kRadioButton, "&Normal", "&Normal", 14, 16, 100, 10, 0, win::kCtlGroup},
    {Choice::kSVESId, ControlKind::kRadioButton, "&SVES", "&SVES", 14, 29, 100, 10},
    {Choice::kVESId, ControlKind::kRadioButton, "&VES", "&VES", 14, 42, 100, 10},
    {Choice::kArtefactId, ControlKind::kRadioButton, "&Artefact", "&Artefakt", 14, 55, 100, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 7, 76, 50, 14, 0, win::kCtlGroup},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 73, 76, 50, 14},
};

constexpr win::DialogEntry kBeatEditDialogs[] = {
    {kEditLayout, kEditControls},
    {kChoiceLayout, kChoiceControls},
};

}  // namespace

TBeatEditDlg::TBeatEditDlg(int32_t choice, int32_t event_flag, win::Window* parent)
    : win::Dialog(kTemplateId, parent), choice(choice), event_flag(event_flag) {
  for (const int id : {kNormalId, kSVESId, kVESId}) AddCommand(id, [this] { OnClassClicked(); });
  // Both delete buttons close the dialog with their own id instead of OK, so a class picked
  // beforehand is not handed back.
  AddCommand(kDeleteBeatId, [this] { EndDialog(kDeleteBeatId); });
  AddCommand(kDeleteEventId, [this] { EndDialog(kDeleteEventId); });
}

bool TBeatEditDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  if (event_flag == 0) {
    if (win::Window* button = GetDlgItem(kDeleteEventId)) button->EnableWindow(false);
  }
  return true;
}

// choice counts from kNormalId: 2 stands for 1037 + 2 = 1039, the VES radio.
void TBeatEditDlg::DoDataExchange(win::DataExchange& dx) { win::DdxRadio(dx, kNormalId, choice); }

// Greys only the notes under the delete buttons; the buttons themselves keep their state.
void TBeatEditDlg::OnClassClicked() {
  for (const int id : {kDeleteBeatNoteId, kDeleteEventNoteId}) {
    if (win::Window* note = GetDlgItem(id)) note->EnableWindow(false);
  }
}

TBeatEditChoiceDlg::TBeatEditChoiceDlg(int32_t choice, win::Window* parent)
    : win::Dialog(kTemplateId, parent), choice(choice) {}

void TBeatEditChoiceDlg::DoDataExchange(win::DataExchange& dx) { win::DdxRadio(dx, kNormalId, choice); }

// choice is written only on OK. After Cancel or a delete code the caller's variable keeps its old
// value, so the end code has to be checked first.
int RunBeatEditDlg(int initial_choice, int event_flag, int& choice) {
  TBeatEditDlg dialog(initial_choice, event_flag);
  const int result = dialog.DoModal();
  if (result == win::kIdOk) choice = dialog.choice;
  return result;
}

// choice is both the preselected class and the result; any end other than OK leaves it as it came
// in.
int RunBeatEditChoiceDlg(int& choice) {
  TBeatEditChoiceDlg dialog(choice);
  const int result = dialog.DoModal();
  if (result == win::kIdOk) choice = dialog.choice;
  return result;
}

void AddBeatEditDialogResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kBeatEditDialogs);
}
