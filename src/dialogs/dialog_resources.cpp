/*
 * Holds the wording, layout and icons of the shared small dialogs as constant tables and hands
 * them out on request. A dialog is a frame row plus a control array, joined in kDialogs or
 * kOwnDialogs; AddDialogResources passes both tables and the loose texts to the pack it is given.
 * The template ids come from the dialog classes, so a class and its table must change together.
 * The icons take a separate path: LoadDialogIcon picks a character map by id and IconFromRows
 * turns it into pixels, with kDialogIconMask wherever the map names no colour.
 */
#include "dialogs/dialog_resources.h"

#include <array>
#include <string_view>

#include "dialogs/auto_close_notice_dlg.h"
#include "dialogs/busy_dlg.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/items_dlg.h"
#include "dialogs/property_sheet.h"
#include "dialogs/small_dlgs.h"
#include "dialogs/wait_dlgs.h"
#include "platform/resources.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;
using win::kIdCancel;
using win::kIdOk;

// Texts that stand in no template below, because the dialogs set them at run time. The busy
// template, for one, has empty captions, and its two possible captions are kept here. Each row is
// id, English, German.
constexpr platform::TextRow kDialogTexts[] = {
    {TBusyDlg::kOpeningCaption, "Opening the recording ...", "Aufzeichnung wird geöffnet ..."},
    {TBusyDlg::kBusyCaption, "Please wait ...", "Bitte warten ..."},
    {TPropertySheet::kExtraButtonText, "Play", "Abspielen"},
    {TDeleteChoiceDlg::kConfirmQuestion, "Do you really want to delete this recording and all its files?",
     "Wollen Sie diese Aufzeichnung mit allen ihren Dateien wirklich löschen?"},
};

// Each dialog once: its frame and caption, then its controls, each with its text in both languages.

// Busy dialog: the caption tells what is going on, one line asks to wait.
constexpr win::DialogRow kBusy{TBusyDlg::kTemplateId, "", "", 180, 34};
// The four numbers after the texts are left, top, width and height in dialog units: 10 + 160
// leaves a margin of 10 in the frame of 180. The id -1 marks a control that no code looks up.
constexpr win::ControlRow kBusyControls[] = {
    {-1, ControlKind::kStatic, "The program is busy. Please wait ...",
     "Das Programm arbeitet. Bitte warten ...", 10, 12, 160, 10},
};

constexpr win::DialogRow kNotice{TAutoCloseNoticeDlg::kTemplateId, "Save", "Speichern", 160, 38};
// The line spans 10 to 150 in a frame 160 wide, and kSsCenter centres the wording within it, so
// the shorter English text sits in the middle as well as the German one.
constexpr win::ControlRow kNoticeControls[] = {
    {-1, ControlKind::kStatic, "The recording has been saved.", "Die Aufzeichnung wurde gespeichert.", 10, 14,
     140, 10, win::kSsCenter},
};

constexpr win::DialogRow kRecalc{TRecalcProgressDlg::kTemplateId, "Pacemaker analysis",
                                 "Schrittmacheranalyse", 200, 44};
// The height of 20 gives the sentence room to wrap onto a second line, unlike the single-line
// texts above with their height of 10. A longer wording needs a higher control and a higher frame.
constexpr win::ControlRow kRecalcControls[] = {
    {-1, ControlKind::kStatic, "The pacemaker beats are being analysed. Please wait ...",
     "Die Schrittmacherschläge werden ausgewertet. Bitte warten ...", 10, 14, 180, 20},
};

constexpr win::DialogRow kWorkWait{TWorkWaitDlg::kTemplateId, "Deleting old recordings",
                                   "Alte Aufzeichnungen löschen", 200, 44};
// Same frame and text box as the pacemaker dialog above, again with room for two lines.
constexpr win::ControlRow kWorkWaitControls[] = {
    {-1, ControlKind::kStatic, "Old recordings are being deleted. Please wait ...",
     "Alte Aufzeichnungen werden gelöscht. Bitte warten ...", 10, 14, 180, 20},
};

// The frame fits tightly round its single field: 7 + 100 + 7 is the width of 114, and 7 + 12 + 7
// the height of 26. There is no OK or Cancel button in it.
constexpr win::DialogRow kDateInputLayout{TDateInputDlg::kTemplateId, "Date", "Datum", 114, 26};
constexpr win::ControlRow kDateInput[] = {
    {TDateInputDlg::kFieldId, ControlKind::kEdit, "", "", 7, 7, 100, 12},
};

constexpr win::DialogRow kThreeText{TThreeTextDlg::kTemplateId, "Texts", "Texte", 237, 81};
// Each label stands directly before its edit field, and this order matters: the key marked with &
// in a static text moves the focus to the control that follows. Labels sit 2 units lower than
// their fields (9 against 7) so that text 8 high is centred beside a field 12 high. The rows are
// 16 units apart: 7, 23, 39.
constexpr win::ControlRow kThreeTextControls[] = {
    {-1, ControlKind::kStatic, "&First line:", "&Erste Zeile:", 7, 9, 50, 8},
    {TThreeTextDlg::kFirstId, ControlKind::kEdit, "", "", 60, 7, 170, 12},
    {-1, ControlKind::kStatic, "&Second line:", "&Zweite Zeile:", 7, 25, 50, 8},
    {TThreeTextDlg::kSecondId, ControlKind::kEdit, "", "", 60, 23, 170, 12},
    {-1, ControlKind::kStatic, "&Third line:", "&Dritte Zeile:", 7, 41, 50, 8},
    {TThreeTextDlg::kThirdId, ControlKind::kEdit, "", "", 60, 39, 170, 12},
    {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 125, 60, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 180, 60, 50, 14},
};

// Delete dialogs: neither button is the default, so Enter ends neither; only a button or Esc
// does, and a hurried Enter after a PDF export neither deletes nor skips the question.
constexpr win::DialogRow kDeleteChoice{TDeleteChoiceDlg::kTemplateId, "Delete recording",
                                       "Aufzeichnung löschen", 180, 53};
// The right button ends at 120 + 50 = 170, in line with the right edge of the text, and the left
// one at 115, which leaves a gap of 5. The delete button carries its own id and not kIdOk, so the
// dialog's code has to handle it itself.
constexpr win::ControlRow kDeleteChoiceControls[] = {
    {-1, ControlKind::kStatic, "Delete the recording shown?", "Die angezeigte Aufzeichnung löschen?", 10, 12,
     160, 10},
    {DeleteDialog::kDeleteId, ControlKind::kPushButton, "&Delete", "&Löschen", 65, 32, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 120, 32, 50, 14},
};

// Despite the name of the class, the template asks which of two documents to open and deletes
// nothing.
constexpr win::DialogRow kDeleteConfirm{TDeleteConfirmDlg::kTemplateId, "Open recording or PDF",
                                        "Aufzeichnung oder PDF öffnen", 180, 57};
// The ids are those of the delete dialog above with another meaning: kDeleteId stands for the PDF
// and kIdCancel for the recording. Whatever ends this dialog with the cancel id therefore counts
// as choosing the recording, so a caller must not take it for "do nothing".
constexpr win::ControlRow kDeleteConfirmControls[] = {
    {-1, ControlKind::kStatic,
     "The folder holds a recording and its PDF document. Which one is to be opened?",
     "Der Ordner enthält eine Aufzeichnung und ihr PDF-Dokument. Welches soll geöffnet werden?", 10, 12, 160,
     18},
    {DeleteDialog::kDeleteId, ControlKind::kPushButton, "&PDF", "&PDF", 65, 36, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "&Recording", "&Aufzeichnung", 120, 36, 50, 14},
};
// The automation's choice when a folder holds a recording and its PDF: 1245 opens the PDF.

// The prompt has room for three lines: the German text takes them.
constexpr win::DialogRow kInterfaceTest{TInterfaceTestDlg::kTemplateId, "Interface test",
                                        "Schnittstellentest", 200, 68};
// The text box runs from 10 to 38 and the buttons start at 46, so a fourth line of text would need
// the buttons moved down and the frame made higher. The adjacent German literals are joined into
// one string; the blank at the end of the first one separates the words.
constexpr win::ControlRow kInterfaceTestControls[] = {
    {-1, ControlKind::kStatic,
     "Connect the recorder to the interface and switch it on. Press OK to test the connection.",
     "Verbinden Sie den Rekorder mit der Schnittstelle und schalten Sie ihn ein. Mit OK wird die "
     "Verbindung geprüft.",
     10, 10, 180, 28},
    {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 85, 46, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 140, 46, 50, 14},
};

// Joins each frame with its controls. A dialog defined above reaches a pack only through its entry
// here, and a wrong pairing would still compile, since the entries share one type.
constexpr win::DialogEntry kDialogs[] = {
    {kBusy, kBusyControls},
    {kNotice, kNoticeControls},
    {kRecalc, kRecalcControls},
    {kWorkWait, kWorkWaitControls},
    {kDateInputLayout, kDateInput},
    {kThreeText, kThreeTextControls},
    {kDeleteChoice, kDeleteChoiceControls},
    {kDeleteConfirm, kDeleteConfirmControls},
    {kInterfaceTest, kInterfaceTestControls},
};

// The program's own templates: every pack holds them, each in its language, and the program's own
// pack in English, which the program finds first between the resource switches.
constexpr win::ControlRow kItems[] = {
    {TItemsDlg::kListId, ControlKind::kListView, "", "", 7, 7, 200, 120,
     win::kLvsReport | win::kLvsShowSelAlways},
    {kIdOk, ControlKind::kDefPushButton, "Select", "Auswählen", 214, 7, 60, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 214, 25, 60, 14},
    {TItemsDlg::kSearchAgainId, ControlKind::kPushButton, "Search again", "Erneut suchen", 214, 113, 60, 14},
};

// The right edges agree at 288, which is 7 short of the width of 295: the group box from 35 + 253
// and the Cancel button from 238 + 50. The instructions inside are broken into lines by hand, one
// control of height 8 a line, with two leading blanks for a continued line. English and German
// break at different words, so a changed sentence may touch several rows in both languages.
constexpr win::DialogRow kCommErrorLayout{TCommErrorDlg::kTemplateId, "Communication error !",
                                          "Kommunikationsfehler !", 295, 216};
// One control or text a line, as the dialog reads from top to bottom.
// clang-format off
constexpr win::ControlRow kCommErrorControls[] = {
{1, ControlKind::kDefPushButton, "Retry", "Wiederholen", 176, 195, 50, 14},
{2, ControlKind::kPushButton, "Cancel", "Abbrechen", 238, 195, 50, 14},
{-1, ControlKind::kPicture, "#232", "#232", 7, 7, 21, 20},
{-1, ControlKind::kGroupBox, "Possible causes:", "Mögliche Ursachen:", 35, 7, 253, 180},
{-1, ControlKind::kStatic, "1.", "1.", 42, 20, 10, 8},
{-1, ControlKind::kStatic, "The opto-cable or the USB-Converter is not plugged in:", "Das Optokabel oder der USB-Konverter ist nicht eingesteckt:", 54, 20, 230, 8},
{-1, ControlKind::kStatic, "- Connect the Holter and the USB-Converter with the opto-cable", "- Verbinden Sie Holter und USB-Konverter mit dem Optokabel", 54, 32, 230, 8},
{-1, ControlKind::kStatic, "  and connect the USB-Converter with the PC.", "  und verbinden Sie den USB-Konverter mit dem PC.", 54, 42, 230, 8},
{-1, ControlKind::kStatic, "2.", "2.", 42, 68, 10, 8},
{-1, ControlKind::kStatic, "The Holter is switched off (LED off):", "Der Holter ist ausgeschaltet (LED aus):", 54, 68, 230, 8},
{-1, ControlKind::kStatic, "- Press the event button once shortly (LED flashing).", "- Drücken Sie einmal kurz die Ereignistaste (LED blinkt).", 54, 80, 230, 8},
{-1, ControlKind::kStatic, "3.", "3.", 42, 96, 10, 8},
{-1, ControlKind::kStatic, "The Holter is still in recording mode (LED flashing slowly):", "Der Holter ist noch im Aufnahmemodus (LED blinkt langsam):", 54, 96, 230, 8},
{-1, ControlKind::kStatic, "- Hold the event button pressed for approximately 4 seconds until the", "- Halten Sie die Ereignistaste etwa 4 Sekunden lang gedrückt, bis", 54, 108, 230, 8},
{-1, ControlKind::kStatic, "  LED lights continuously, then release the button. The Holter is now", "  die LED dauernd leuchtet, und lassen Sie sie dann los. Der Holter", 54, 118, 230, 8},
{-1, ControlKind::kStatic, "  switched off. ", "  ist nun ausgeschaltet. ", 54, 128, 230, 8},
{-1, ControlKind::kStatic, "- To turn on the Holter again press the event button once", "- Um den Holter wieder einzuschalten, drücken Sie einmal kurz", 54, 144, 230, 8},
{-1, ControlKind::kStatic, "  shortly (LED flashing).", "  die Ereignistaste (LED blinkt).", 54, 154, 230, 8},
};

// clang-format on

constexpr win::DialogEntry kOwnDialogs[] = {
    {{TItemsDlg::kTemplateId, "Items", "Einträge", 281, 134}, kItems},
    {kCommErrorLayout, kCommErrorControls},
};

// The file icons as pixel maps: a sheet with a dog-ear, and what marks the kind on it.
// '.' background, 'k' outline, 'w' paper, 'g' grey text, 'r' red, 'b' blue.
using IconRows = std::array<std::string_view, 16>;

// clang-format off
constexpr IconRows kRecordingIcon = {
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwwwwwwkwwk...",
    "..kwwwwwwkkkkk..",
    "..kwwwwwwrwwwk..",
    "..kwwwwwwrwwwk..",
    "..kwwwwwrwrwwk..",
    "..kwwwwwrwrwwk..",
    "..kwrrwwrwrwwk..",
    "..krwwrrrwrrrk..",
    "..kwwwwwwwrwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

// Grey text lines in rows 2 to 8 and a red band over rows 10 to 12. The first two grey lines are
// only four pixels long because the folded corner begins at column 9. The band sets this icon
// apart from the recording, which uses the same red for a thin curve.
constexpr IconRows kPdfIcon = {
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwggggwkwk....",
    "..kwwwwwwkwwk...",
    "..kwggggwkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwggggggggwk..",
    "..kwwwwwwwwwwk..",
    "..kwggggggwwwk..",
    "..kwwwwwwwwwwk..",
    "..krrrrrrrrrrk..",
    "..krrrrrrrrrrk..",
    "..krrrrrrrrrrk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

// Two blue arrows in opposite directions: the upper one has its tip at column 10 of row 7, the
// lower one at column 5 of row 11. The single pixels above and below each shaft, one column behind
// the tip, form the heads.
constexpr IconRows kKztIcon = {
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwwwwwwkwwk...",
    "..kwwwwwwkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwbwwwk..",
    "..kwbbbbbbbwwk..",
    "..kwwwwwwbwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwbwwwwwwk..",
    "..kwwbbbbbbbwk..",
    "..kwwwbwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};
// clang-format on

gfx::Color IconColor(char code) {
  // The letters are shared by the three icon maps, so changing a colour here changes it in each
  // icon that uses the letter.
  switch (code) {
    case 'k':
      return gfx::Rgb(64, 64, 64);
    case 'w':
      return gfx::Rgb(255, 255, 255);
    case 'g':
      return gfx::Rgb(160, 160, 160);
    case 'r':
      return gfx::Rgb(200, 0, 0);
    case 'b':
      return gfx::Rgb(0, 64, 192);
    default:
      // '.' has no case of its own and lands here, and so does a mistyped letter: it shows up as a
      // hole in the icon and not as an error.
      return kDialogIconMask;
  }
}

// Turns a map into a 16 x 16 bitmap, string y being pixel row y and character x being column x. In
// row 10 of kRecordingIcon, for example, column 2 holds 'k' and becomes the dark outline, while
// column 3 holds 'r' and becomes red.
gfx::Bitmap IconFromRows(const IconRows& rows) {
  // The bitmap starts out in the mask colour, so pixels that the loops do not reach remain
  // background.
  gfx::Bitmap icon(16, 16, kDialogIconMask);
  for (int y = 0; y < 16; ++y) {
    const std::string_view row = rows[static_cast<size_t>(y)];
    // The second condition guards against a row shorter than 16 characters, or an empty one, which
    // string_view indexing would not catch. A longer row is cut off at column 16.
    for (int x = 0; x < 16 && x < static_cast<int>(row.size()); ++x) {
      icon.SetPixel(x, y, IconColor(row[static_cast<size_t>(x)]));
    }
  }
  return icon;
}

}  // namespace

// Does the same for whatever pack it is given; no language is chosen here, as the rows carry both
// and the pack is passed along with them.
void AddDialogResources(platform::ResourcePack& pack) {
  pack.AddTexts(kDialogTexts);
  win::Templates().Add(pack, kDialogs);
  // The program's own templates are kept in a table of their own but registered in the same way as
  // the shared ones.
  win::Templates().Add(pack, kOwnDialogs);
}

// Draws the icon anew at each call, so a caller that paints often should keep the result.
gfx::Bitmap LoadDialogIcon(int id) {
  switch (id) {
    case 305:
      return IconFromRows(kRecordingIcon);
    case 131:
      return IconFromRows(kPdfIcon);
    case 132:
      return IconFromRows(kKztIcon);
    default:
      // An unknown id is not an error: the caller gets a default-constructed bitmap and has to
      // test for it before drawing.
      return {};
  }
}
