/*
 * Registers the wording for envelope printing and narrative letter errors, and the layout of the
 * envelope dialog, in English and German. AddReportResources adds the texts to the pack and then
 * registers the dialog table with the shared template store for the same pack. The control ids
 * come from TPrintEnvelopesDlg, so template and dialog class share one set of numbers.
 */
#include "reports/report_resources.h"

#include "platform/resources.h"
#include "reports/dialogs/print_envelopes_dlg.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;
using win::kIdCancel;
using win::kIdOk;
using Dlg = TPrintEnvelopesDlg;

// Both languages must keep the same placeholders in the same order, as a %s is filled by position.
// kIdsLetterTemplateUnreadable takes the template first and the reason second.
// kIdsLetterTemplateNotAFile is such a reason, which is why it starts in lower case and has no
// full stop.
constexpr platform::TextRow kReportTexts[] = {
    {kIdsNoPrinterSelected, "No printer selected!", "Kein Drucker ausgewählt!"},
    {kIdsInsuranceEnvelope, "Insurance - Letter", "Krankenkasse - Brief"},
    {kIdsPatientEnvelope, "Patient - Letter", "Patient - Brief"},
    {kIdsReferToEnvelope, "Refer to - Letter", "Überweisung an - Brief"},
    {kIdsReferredByEnvelope, "Refered by - Letter", "Überwiesen von - Brief"},
    {kIdsEnvelopeTray, "Before printing, insert envelopes in the default paper tray of the printer \"%1\":",
     "Legen Sie vor dem Drucken Umschläge in das Standard-Papierfach des Druckers \"%1\":"},
    {kIdsLetterNotCreated, "Error %s while creating Narrative Letter",
     "Fehler %s beim Erstellen des Arztbriefs"},
    {kIdsLetterTemplateMissing,
     "The letter template %s is missing. The program puts its own templates into its main folder when it "
     "starts: start it again, or copy your template there.",
     "Die Briefvorlage %s fehlt. Das Programm legt seine eigenen Vorlagen beim Start in seinen Hauptordner: "
     "Starten Sie es erneut, oder kopieren Sie Ihre Vorlage dorthin."},
    {kIdsLetterTemplateUnreadable,
     "The letter template %s cannot be read: %s. Put the template file in its place (the program puts its "
     "own there when it starts and finds none).",
     "Die Briefvorlage %s kann nicht gelesen werden: %s. Legen Sie die Vorlagendatei an ihre Stelle (das "
     "Programm legt beim Start seine eigene dorthin, wenn es keine findet)."},
    {kIdsLetterTemplateNotAFile,
     "its name is taken by something that is not a file, such as a folder or a pipe",
     "ihr Name ist durch etwas belegt, das keine Datei ist, etwa einen Ordner oder eine Pipe"},
};

// The radio group ends at the static after it.
constexpr win::DialogRow kEnvelopes{Dlg::kTemplateId, "Print Envelopes", "Umschläge drucken", 250, 142};
// The four numbers after the texts are x, y, width and height within the dialog's 250 by 142. The
// tray text starts at 7 and is 236 wide, so it ends at 243 and leaves 7 on the right as well; the
// Cancel button ends there too, 193 + 50. Row order matters: the group flag on the first radio
// button opens the group, which runs up to the next row with that flag.
constexpr win::ControlRow kEnvelopesControls[] = {
    {Dlg::kTrayTextId, ControlKind::kStatic,
     "Before printing, insert envelopes in your printer's default paper tray:",
     "Legen Sie vor dem Drucken Umschläge in das Standard-Papierfach Ihres Druckers:", 7, 4, 236, 17},
    {-1, ControlKind::kGroupBox, "Feed method", "Einzug", 7, 22, 236, 74},
    {Dlg::kFirstFeedId, ControlKind::kRadioButton, "Centred, upright", "Mittig, hochkant", 16, 36, 100, 10, 0,
     win::kCtlGroup},
    {Dlg::kSecondFeedId, ControlKind::kRadioButton, "Right edge, sideways", "Rechter Rand, quer", 130, 36,
     100, 10},
    {-1, ControlKind::kPicture, "#298", "#298", 16, 50, 100, 40},
    {-1, ControlKind::kPicture, "#299", "#299", 130, 50, 100, 40},
    {-1, ControlKind::kStatic, "Next printing: ", "Als Nächstes: ", 7, 104, 60, 8, 0, win::kCtlGroup},
    {Dlg::kNameId, ControlKind::kEdit, "", "", 70, 102, 173, 12, win::kEsReadOnly},
    {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 83, 122, 50, 14},
    {Dlg::kSkipId, ControlKind::kPushButton, "&Skip", "Ü&berspringen", 138, 122, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 193, 122, 50, 14},
};

// Pairs a dialog's frame with its control rows. A further dialog needs its own entry here to be
// registered.
constexpr win::DialogEntry kDialogs[] = {
    {kEnvelopes, kEnvelopesControls},
};

}  // namespace

void AddReportResources(platform::ResourcePack& pack) {
  pack.AddTexts(kReportTexts);
  win::Templates().Add(pack, kDialogs);
}
