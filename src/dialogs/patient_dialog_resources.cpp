/*
 * Holds the English and German texts and the dialog layouts of the patient data pages, the
 * findings dialog and the recording browser as compile-time tables, and adds them to a resource
 * pack. A dialog is made of a frame row and an array of control rows, which kTemplates pairs;
 * loose strings stand in kPatientTexts. Most control ids come from the dialog classes, so a
 * template and the code that looks up its controls share one definition. Nothing here keeps state:
 * AddPatientDialogResources passes the tables on, and it must run before a dialog or text is
 * wanted from that pack.
 */
#include "dialogs/patient_dialog_resources.h"

#include "dialogs/assignment_page.h"
#include "dialogs/comments_page.h"
#include "dialogs/diagnosis_page.h"
#include "dialogs/findings_dlg.h"
#include "dialogs/hrv_time_dlg.h"
#include "dialogs/patient_dialog_ids.h"
#include "dialogs/patient_narrative_page.h"
#include "dialogs/patient_property_page.h"
#include "dialogs/record_property_page.h"
#include "dialogs/recording_browser_dlg.h"
#include "document/document_strings.h"
#include "platform/resources.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;
namespace ids = dialogs::ids;

// Does not include kEsWantReturn, which the office address field in options_pages.cpp sets in
// addition.
constexpr uint32_t kMultiline = win::kEsMultiline;
// The user can still select and copy the text of such a field but cannot type into it; it changes
// through code alone.
constexpr uint32_t kReadOnly = win::kEsReadOnly;

// A row is the id, the English text and the German text. The five filter entries fill 15110 to
// 15114 and kSexNone is 15115, so a sixth filter entry would collide with the sex choice. The sex
// entries follow the order not given, female, male. The month and minute hints are both "mm" in
// English but "MM" and "mm" in German, so they need separate ids. The units of height and weight
// have no rows here, since their ids belong to document::strings.
constexpr platform::TextRow kPatientTexts[] = {
    {ids::kPatientSheetCaption, "Patient Data", "Patientendaten"},
    {ids::kStopButton, "Stop", "Stopp"},
    {ids::kHintYear, "yy", "JJ"},
    {ids::kHintMonth, "mm", "MM"},
    {ids::kHintDay, "dd", "TT"},
    {ids::kHintHour, "hh", "hh"},
    {ids::kHintMinute, "mm", "mm"},
    {ids::kHintSecond, "ss", "ss"},
    {ids::kSexNone, "-", "-"},
    {ids::kSexFemale, "female", "weiblich"},
    {ids::kSexMale, "male", "männlich"},
    {ids::kDurationSecondsUnit, "[sec]", "[s]"},
    {ids::kBrowserNameColumn, "Name", "Name"},
    {ids::kBrowserDateColumn, "Date", "Datum"},
    {ids::kBrowserFolderTitle, "Choose a folder", "Ordner wählen"},
    {ids::kBrowserNothingChosen, "Choose a recording in the list first.",
     "Wählen Sie zuerst eine Aufzeichnung in der Liste."},
    {ids::kBrowserNothingToOpen, "There is nothing to open here: the list is empty.",
     "Hier gibt es nichts zu öffnen: Die Liste ist leer."},
    {ids::kBrowserFinalizedMark, "F", "V"},
    {ids::kBrowserArchivedMark, "A", "A"},
    {ids::kBrowserFilterFirst + 0, "All files", "Alle Dateien"},
    {ids::kBrowserFilterFirst + 1, "Finalized", "Abgeschlossen"},
    {ids::kBrowserFilterFirst + 2, "Not finalized", "Nicht abgeschlossen"},
    {ids::kBrowserFilterFirst + 3, "Archived", "Archiviert"},
    {ids::kBrowserFilterFirst + 4, "Not archived", "Nicht archiviert"},
    {ids::kArchiveCopyToCaption, "Copy Recordings to the Archive", "Aufzeichnungen ins Archiv kopieren"},
    {ids::kArchiveCopyFromCaption, "Copy Recordings from the Archive",
     "Aufzeichnungen aus dem Archiv kopieren"},
    {ids::kOpenCaption, "Open", "Öffnen"},
    {ids::kPacemakerWithoutDetection,
     "The pacemaker analysis is not available for this recording, because it was recorded without "
     "pacemaker detection: the recorder did not mark pacemaker spikes. A new analysis therefore finds no "
     "paced beats.",
     "Die Schrittmacheranalyse ist für diese Aufzeichnung nicht verfügbar, weil sie ohne "
     "Schrittmachererkennung aufgezeichnet wurde: Der Rekorder hat keine Schrittmacherimpulse markiert. Eine "
     "neue Analyse findet daher keine stimulierten Schläge."},
};

using P = CPatientPropertyPage;
using R = CRecordPropertyPage;
using N = CPatientNarrativePage;
using B = TRecordingBrowserDlg;

// Each dialog once: its frame and caption, then its controls, each with its text in both languages.
// Pages are 300 x 200 dialog units; labels at the left, fields from x 75.
constexpr win::DialogRow kPatientPage{
    CPatientPropertyPage::kTemplateId, "Patient", "Patient", 300, 200, true};
// A label comes directly before its field because, by the convention of Windows dialogs, a label's
// access key moves the focus to the next control that can take it. The keys are unique within the
// page in both languages, which is why some sit inside a word, as in "S&tation" and "Ge&wicht"; a
// new label needs a letter that is still free. Labels stand 2 units lower than their edits to line
// up with the text. Rows are 16 units apart up to the address, whose 40 units end at 159, before
// the phone field at 163.
constexpr win::ControlRow kPatientControls[] = {
    {-1, ControlKind::kStatic, "&First name:", "&Vorname:", 7, 9, 65, 10},
    {P::kFirstNameId, ControlKind::kEdit, "", "", 75, 7, 120, 12},
    {-1, ControlKind::kStatic, "&Last name:", "&Nachname:", 7, 25, 65, 10},
    {P::kLastNameId, ControlKind::kEdit, "", "", 75, 23, 120, 12},
    {-1, ControlKind::kStatic, "Patient &ID:", "&Patienten-Nr.:", 7, 41, 65, 10},
    {P::kPatientIdId, ControlKind::kEdit, "", "", 75, 39, 90, 12},
    {-1, ControlKind::kStatic, "&Birth date:", "&Geburtsdatum:", 7, 57, 65, 10},
    {P::kBirthDateId, ControlKind::kEdit, "", "", 75, 55, 60, 12},
    {P::kBirthDateHintId, ControlKind::kStatic, "", "", 140, 57, 110, 10},
    {-1, ControlKind::kStatic, "&Sex:", "Ge&schlecht:", 7, 73, 65, 10},
    {P::kSexId, ControlKind::kComboDropList, "", "", 75, 71, 60, 14},
    {-1, ControlKind::kStatic, "&Height:", "G&röße:", 7, 89, 65, 10},
    {P::kHeightId, ControlKind::kEdit, "", "", 75, 87, 40, 12},
    {P::kHeightUnitId, ControlKind::kStatic, "", "", 119, 89, 30, 10},
    {-1, ControlKind::kStatic, "&Weight:", "Ge&wicht:", 7, 105, 65, 10},
    {P::kWeightId, ControlKind::kEdit, "", "", 75, 103, 40, 12},
    {P::kWeightUnitId, ControlKind::kStatic, "", "", 119, 105, 30, 10},
    {P::kPacemakerId, ControlKind::kCheckBox, "Pace&maker", "S&chrittmacher", 180, 89, 100, 10},
    {-1, ControlKind::kStatic, "&Address:", "&Adresse:", 7, 121, 65, 10},
    {P::kAddressId, ControlKind::kEdit, "", "", 75, 119, 210, 40, kMultiline},
    {-1, ControlKind::kStatic, "&Phone:", "&Telefon:", 7, 165, 65, 10},
    {P::kPhoneId, ControlKind::kEdit, "", "", 75, 163, 100, 12},
    {-1, ControlKind::kStatic, "S&tation:", "Stat&ion:", 7, 181, 65, 10},
    {P::kStationId, ControlKind::kEdit, "", "", 75, 179, 24, 12},
};

constexpr win::DialogRow kRecordPage{
    CRecordPropertyPage::kTemplateId, "Recording", "Aufzeichnung", 300, 200, true};
// Start date, start time and pacemaker detection can be edited; the values in the two group boxes
// are statics and serve for display, so their labels have no access keys. The ST limits and ST
// channels use three consecutive ids each, counted from kSTLimitFirstId and kSTMarkFirstId, and
// the two ids after each first one must stay free for them. Their columns start at 220, 243 and
// 266 and are 20 wide, so the last ends at 286, inside the box that ends at 293. The arrhythmia
// duration is narrower than the other limits: it ends at 109 to leave room for its unit at 110.
constexpr win::ControlRow kRecordControls[] = {
    {-1, ControlKind::kStatic, "Start &date:", "Start&datum:", 7, 9, 65, 10},
    {R::kStartDateId, ControlKind::kEdit, "", "", 75, 7, 60, 12},
    {R::kDateHintId, ControlKind::kStatic, "", "", 140, 9, 110, 10},
    {-1, ControlKind::kStatic, "Start &time:", "Start&zeit:", 7, 25, 65, 10},
    {R::kStartTimeId, ControlKind::kEdit, "", "", 75, 23, 60, 12},
    {R::kTimeHintId, ControlKind::kStatic, "", "", 140, 25, 110, 10},
    {R::kPacemakerId, ControlKind::kCheckBox, "&Pacemaker detection", "&Schrittmachererkennung", 7, 41, 200,
     10},
    {-1, ControlKind::kGroupBox, "Analysis limits", "Analysegrenzen", 7, 57, 140, 136},
    {-1, ControlKind::kStatic, "Lower heart rate [bpm]:", "Untere Herzfrequenz [1/min]:", 12, 70, 95, 10},
    {R::kLowerRateId, ControlKind::kStatic, "", "", 110, 70, 32, 10},
    {-1, ControlKind::kStatic, "Upper heart rate [bpm]:", "Obere Herzfrequenz [1/min]:", 12, 84, 95, 10},
    {R::kUpperRateId, ControlKind::kStatic, "", "", 110, 84, 32, 10},
    {-1, ControlKind::kStatic, "Pause [s]:", "Pause [s]:", 12, 98, 95, 10},
    {R::kPauseId, ControlKind::kStatic, "", "", 110, 98, 32, 10},
    {-1, ControlKind::kStatic, "SVES prematurity [%]:", "SVES-Vorzeitigkeit [%]:", 12, 112, 95, 10},
    {R::kSvesPrematurityId, ControlKind::kStatic, "", "", 110, 112, 32, 10},
    {-1, ControlKind::kStatic, "Arrhythmia prematurity [%]:", "Arrhythmie-Vorzeitigkeit [%]:", 12, 126, 95,
     10},
    {R::kArrhythmiaPrematurityId, ControlKind::kStatic, "", "", 110, 126, 32, 10},
    {-1, ControlKind::kStatic, "Arrhythmia duration:", "Arrhythmie-Dauer:", 12, 140, 80, 10},
    {R::kArrhythmiaDurationId, ControlKind::kStatic, "", "", 95, 140, 14, 10},
    {R::kArrhythmiaDurationUnitId, ControlKind::kStatic, "", "", 110, 140, 32, 10},
    {-1, ControlKind::kGroupBox, "Last analysis", "Letzte Analyse", 153, 57, 140, 136},
    {-1, ControlKind::kStatic, "Recorder:", "Rekorder:", 158, 70, 60, 10},
    {R::kRecorderTextId, ControlKind::kStatic, "", "", 220, 70, 70, 10},
    {-1, ControlKind::kStatic, "Program:", "Programm:", 158, 84, 60, 10},
    {R::kProgramId, ControlKind::kStatic, "", "", 220, 84, 70, 10},
    {-1, ControlKind::kStatic, "Engine:", "Verfahren:", 158, 98, 60, 10},
    {R::kEngineId, ControlKind::kStatic, "", "", 220, 98, 70, 10},
    // The time (with AM or PM) stands under the date: beside it, it would not fit the box.
    {-1, ControlKind::kStatic, "Analysed on:", "Analysiert am:", 158, 112, 60, 10},
    {R::kAnalysisDateId, ControlKind::kStatic, "", "", 220, 112, 70, 10},
    {R::kAnalysisTimeId, ControlKind::kStatic, "", "", 220, 122, 70, 10},
    {-1, ControlKind::kStatic, "ST point [ms]:", "ST-Punkt [ms]:", 158, 136, 60, 10},
    {R::kSTPointId, ControlKind::kStatic, "", "", 220, 136, 70, 10},
    {-1, ControlKind::kStatic, "ST limits [mm]:", "ST-Grenzen [mm]:", 158, 150, 60, 10},
    {R::kSTLimitFirstId, ControlKind::kStatic, "", "", 220, 150, 20, 10},
    {R::kSTLimitFirstId + 1, ControlKind::kStatic, "", "", 243, 150, 20, 10},
    {R::kSTLimitFirstId + 2, ControlKind::kStatic, "", "", 266, 150, 20, 10},
    {-1, ControlKind::kStatic, "ST channels:", "ST-Kanäle:", 158, 164, 60, 10},
    {R::kSTMarkFirstId, ControlKind::kStatic, "", "", 220, 164, 20, 10},
    {R::kSTMarkFirstId + 1, ControlKind::kStatic, "", "", 243, 164, 20, 10},
    {R::kSTMarkFirstId + 2, ControlKind::kStatic, "", "", 266, 164, 20, 10},
    {-1, ControlKind::kStatic, "Length [h:mm]:", "Dauer [h:mm]:", 158, 178, 60, 10},
    {R::kLengthId, ControlKind::kStatic, "", "", 220, 178, 70, 10},
};

constexpr win::DialogRow kAssignmentPageLayout{
    TAssignmentPage::kTemplateId, "Assignment", "Auftrag", 300, 200, true};
// The heading above an edit is the only thing that tells the user which text it holds: kText1Id is
// the question, kText2Id the assignment and kText3Id the medication. Exchanging ids would put
// texts under the wrong heading. The question is a single line, the other two are multiline.
constexpr win::ControlRow kAssignmentControls[] = {
    {-1, ControlKind::kStatic, "&Question:", "&Fragestellung:", 7, 7, 200, 10},
    {TAssignmentPage::kText1Id, ControlKind::kEdit, "", "", 7, 18, 286, 12},
    {-1, ControlKind::kStatic, "&Assignment:", "&Auftrag:", 7, 36, 200, 10},
    {TAssignmentPage::kText2Id, ControlKind::kEdit, "", "", 7, 47, 286, 66, kMultiline},
    {-1, ControlKind::kStatic, "&Medication:", "&Medikation:", 7, 119, 200, 10},
    {TAssignmentPage::kText3Id, ControlKind::kEdit, "", "", 7, 130, 286, 63, kMultiline},
};

constexpr win::DialogRow kDiagnosisPageLayout{
    TDiagnosisPage::kTemplateId, "Diagnosis", "Diagnose", 300, 200, true};
// The edit fills the page under its label: 18 + 175 = 193 leaves the same margin of 7 units as at
// the sides.
constexpr win::ControlRow kDiagnosisControls[] = {
    {-1, ControlKind::kStatic, "&Diagnosis:", "&Diagnose:", 7, 7, 200, 10},
    {TDiagnosisPage::kTextId, ControlKind::kEdit, "", "", 7, 18, 286, 175, kMultiline},
};

constexpr win::DialogRow kCommentsPageLayout{
    TCommentsPage::kTemplateId, "Comments", "Kommentare", 300, 200, true};
// Has the geometry of the diagnosis page; a change to one layout usually belongs in the other too.
constexpr win::ControlRow kCommentsControls[] = {
    {-1, ControlKind::kStatic, "&Comments:", "&Kommentare:", 7, 7, 200, 10},
    {TCommentsPage::kTextId, ControlKind::kEdit, "", "", 7, 18, 286, 175, kMultiline},
};

constexpr win::DialogRow kHrvPage{THRVTimeDlg::kTemplateId, "HRV Time", "HRV-Zeit", 300, 200, true};
// One hint at x 140 serves both time fields, and it stands beside the first. The opening sentence
// is a plain static without an access key, so it does not compete with "&From:" and "&To:".
constexpr win::ControlRow kHrvControls[] = {
    {-1, ControlKind::kStatic, "The HRV statistics count the intervals of this time of day separately.",
     "Die HRV-Statistik wertet die Intervalle dieser Tageszeit gesondert aus.", 7, 7, 286, 10},
    {-1, ControlKind::kStatic, "&From:", "&Von:", 7, 29, 65, 10},
    {THRVTimeDlg::kFirstTimeId, ControlKind::kEdit, "", "", 75, 27, 60, 12},
    {-1, ControlKind::kStatic, "&To:", "&Bis:", 7, 45, 65, 10},
    {THRVTimeDlg::kSecondTimeId, ControlKind::kEdit, "", "", 75, 43, 60, 12},
    {THRVTimeDlg::kHintId, ControlKind::kStatic, "", "", 140, 29, 110, 10},
};

// The left column holds the letters and their addresses, the right one the sections, the patient
// and the envelope. The check boxes are 11 units apart; the ninth section ends at 113, just inside
// its box, which ends at 114, so another section needs a taller box and a shift of everything
// below it.
constexpr win::DialogRow kNarrativePage{
    CPatientNarrativePage::kTemplateId, "Letter", "Arztbrief", 300, 200, true};
// The literal ids do not follow the order on the page: 1378 stands above 1377, and 1364 between
// 1360 and 1361, so an id cannot be worked out from a position. The envelope radios use offsets 0,
// 2 and 3 from kEnvelopeFirstId, so the offset is not the radio's position either. kCtlGroup on
// the first radio starts the group, and the other two must follow it directly to exclude one
// another. Sixteen access keys are in use in each language without a repeat.
constexpr win::ControlRow kNarrativeControls[] = {
    {1371, ControlKind::kGroupBox, "Letters", "Briefe", 7, 4, 140, 58},
    {1378, ControlKind::kCheckBox, "To the &referring physician", "An den &Überweiser", 12, 15, 130, 10},
    {1377, ControlKind::kCheckBox, "To the referred-to p&hysician", "An den Mitbe&handler", 12, 26, 130, 10},
    {1379, ControlKind::kCheckBox, "To the &insurance", "An die Versi&cherung", 12, 37, 130, 10},
    {1380, ControlKind::kCheckBox, "To the &patient", "An den &Patienten", 12, 48, 130, 10},
    {-1, ControlKind::kStatic, "Re&ferring physician:", "Ü&berweiser:", 7, 66, 140, 10},
    {N::kReferredByAddressId, ControlKind::kEdit, "", "", 7, 76, 140, 32, kMultiline},
    {-1, ControlKind::kStatic, "Referred-to ph&ysician:", "&Mitbehandler:", 7, 111, 140, 10},
    {N::kReferToAddressId, ControlKind::kEdit, "", "", 7, 121, 140, 32, kMultiline},
    {-1, ControlKind::kStatic, "I&nsurance:", "Ve&rsicherung:", 7, 156, 140, 10},
    {N::kInsuranceAddressId, ControlKind::kEdit, "", "", 7, 166, 140, 28, kMultiline},
    {1372, ControlKind::kGroupBox, "Sections", "Abschnitte", 153, 4, 140, 110},
    {1355, ControlKind::kCheckBox, "Recording &overview", "A&ufzeichnungsübersicht", 158, 15, 130, 10},
    {1356, ControlKind::kCheckBox, "&Markers and pauses", "Mar&ker und Pausen", 158, 26, 130, 10},
    {1357, ControlKind::kCheckBox, "&Tachycardias, bradycardias", "&Tachykardien, Bradykardien", 158, 37, 130,
     10},
    {1358, ControlKind::kCheckBox, "&VES", "&VES", 158, 48, 130, 10},
    {1359, ControlKind::kCheckBox, "&SVES", "&SVES", 158, 59, 130, 10},
    {1360, ControlKind::kCheckBox, "&Absolute arrhythmia", "&Absolute Arrhythmie", 158, 70, 130, 10},
    {1364, ControlKind::kCheckBox, "ST &episodes", "ST-&Episoden", 158, 81, 130, 10},
    {1361, ControlKind::kCheckBox, "Medi&cation", "Med&ikation", 158, 92, 130, 10},
    {1362, ControlKind::kCheckBox, "&Diagnosis", "&Diagnose", 158, 103, 130, 10},
    {-1, ControlKind::kStatic, "Patient:", "Patient:", 153, 116, 140, 10},
    {N::kNameAndAddressId, ControlKind::kEdit, "", "", 153, 126, 140, 24, kMultiline | kReadOnly},
    {-1, ControlKind::kGroupBox, "Envelope", "Umschlag", 153, 153, 140, 44},
    {N::kEnvelopeFirstId, ControlKind::kRadioButton, "C5, window on the right", "C5, Fenster rechts", 158,
     164, 130, 9, 0, win::kCtlGroup},
    {N::kEnvelopeFirstId + 2, ControlKind::kRadioButton, "C5, window on the left", "C5, Fenster links", 158,
     174, 130, 9},
    {N::kEnvelopeFirstId + 3, ControlKind::kRadioButton, "American block", "Amerikanischer Block", 158, 184,
     130, 9},
};

constexpr win::DialogRow kBrowser{TRecordingBrowserDlg::kTemplateId, "Open", "Öffnen", 330, 228};
// The browser brings its own OK and Cancel with the standard ids, unlike the pages above, which
// have no such buttons. The folder edit is read-only, so a folder is chosen with the button beside
// it. kLvsShowSelAlways keeps the chosen row visible when the focus moves from the list to a
// button. The folder button, the list and Cancel share the right edge at 323, 7 units from the
// frame.
constexpr win::ControlRow kBrowserControls[] = {
    {-1, ControlKind::kStatic, "Folder:", "Ordner:", 7, 9, 35, 10},
    {B::kFolderTextId, ControlKind::kEdit, "", "", 45, 7, 220, 12, kReadOnly},
    {B::kFolderButtonId, ControlKind::kPushButton, "&Folder...", "&Ordner...", 270, 6, 53, 14},
    {-1, ControlKind::kStatic, "&Show:", "&Zeigen:", 7, 25, 35, 10},
    {B::kFilterId, ControlKind::kComboDropList, "", "", 45, 23, 120, 14},
    {B::kListId, ControlKind::kListView, "", "", 7, 41, 316, 160, win::kLvsReport | win::kLvsShowSelAlways},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 219, 207, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 273, 207, 50, 14},
};

constexpr win::DialogRow kFindingsLayout{TFindingsDlg::kTemplateId, "Findings", "Befund", 214, 202};
// Five unlabelled edits, placed from top to bottom in the order of kTextIds, so the array's order
// decides which text appears where. The first is 12 high and the others 40, with gaps of 4: 7 + 12
// + 4 = 23, then 67, 111 and 155.
constexpr win::ControlRow kFindings[] = {
    {TFindingsDlg::kTextIds[0], ControlKind::kEdit, "", "", 7, 7, 200, 12, kMultiline},
    {TFindingsDlg::kTextIds[1], ControlKind::kEdit, "", "", 7, 23, 200, 40, kMultiline},
    {TFindingsDlg::kTextIds[2], ControlKind::kEdit, "", "", 7, 67, 200, 40, kMultiline},
    {TFindingsDlg::kTextIds[3], ControlKind::kEdit, "", "", 7, 111, 200, 40, kMultiline},
    {TFindingsDlg::kTextIds[4], ControlKind::kEdit, "", "", 7, 155, 200, 40, kMultiline},
};

// Pairs a frame with its own controls. A new dialog needs an entry here, or its rows compile but
// never reach the pack.
constexpr win::DialogEntry kTemplates[] = {
    {kPatientPage, kPatientControls},
    {kRecordPage, kRecordControls},
    {kAssignmentPageLayout, kAssignmentControls},
    {kDiagnosisPageLayout, kDiagnosisControls},
    {kCommentsPageLayout, kCommentsControls},
    {kHrvPage, kHrvControls},
    {kNarrativePage, kNarrativeControls},
    {kFindingsLayout, kFindings},
    {kBrowser, kBrowserControls},
};

}  // namespace

// The second call supplies the shared unit texts kept with the document's strings, so that they
// are not repeated in kPatientTexts.
void AddPatientDialogResources(platform::ResourcePack& pack) {
  pack.AddTexts(kPatientTexts);
  pack.AddTexts(document::SharedUnitTexts());
  win::Templates().Add(pack, kTemplates);
}
