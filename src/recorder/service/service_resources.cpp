/*
 * Holds the window templates of four recorder service dialogs as constant tables and adds them to
 * a resource pack. Each row table lists the controls of one window, and kServiceDialogs joins it
 * to a template id, a title in two languages and a window size. The ids come mostly from the
 * dialog classes, so a template and the code that handles it share the same numbers. The scoped
 * switch at the end turns resource lookup to the chosen language while it exists and afterwards
 * restores the program's own resources if they were in use before.
 */
#include "recorder/service/service_resources.h"

#include <span>

#include "platform/resources.h"
#include "recorder/service/dialogs/raw_data_test_dlg.h"
#include "recorder/service/dialogs/recorder_test_dlg.h"
#include "recorder/service/dialogs/usb_test_dlg.h"
#include "recorder/service/dialogs/zk131_test_dlg.h"
#include "win/dialog_template.h"
#include "win/prompt.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;

// Shared by the log boxes of the three dialogs that have one. Multi-line lets the log grow
// downwards, and read-only keeps the user from typing into it while the program can still add
// text. The edit fields of the raw data dialog go without this style because the user has to fill
// them in.
constexpr uint32_t kLogStyle = win::kEsMultiline | win::kEsReadOnly;

// The program's own templates; of the service dialogs only the titles are translated.
constexpr win::ControlRow kCommandTester[] = {
    {-1, ControlKind::kGroupBox, "Init", "Init", 7, 4, 202, 30},
    {1412, ControlKind::kPushButton, "Reset", "Reset", 13, 16, 62, 13},
    {1413, ControlKind::kPushButton, "Power Off", "Power Off", 77, 16, 62, 13},
    {1414, ControlKind::kPushButton, "Identification", "Identification", 141, 16, 62, 13},
    {-1, ControlKind::kGroupBox, "Setup", "Setup", 7, 38, 202, 30},
    {1415, ControlKind::kPushButton, "Enter Setup", "Enter Setup", 13, 50, 62, 13},
    {1416, ControlKind::kPushButton, "Exit Setup", "Exit Setup", 77, 50, 62, 13},
    {1417, ControlKind::kPushButton, "Format MMC", "Format MMC", 141, 50, 62, 13},
    {-1, ControlKind::kGroupBox, "Online / Monitor", "Online / Monitor", 7, 72, 202, 30},
    {1418, ControlKind::kPushButton, "Enter Monitor", "Enter Monitor", 13, 84, 62, 13},
    {1419, ControlKind::kPushButton, "Exit Monitor", "Exit Monitor", 77, 84, 62, 13},
    {1420, ControlKind::kPushButton, "Start Monitor", "Start Monitor", 141, 84, 62, 13},
    {-1, ControlKind::kGroupBox, "Record", "Record", 7, 106, 202, 30},
    {1421, ControlKind::kPushButton, "Start Record", "Start Record", 13, 118, 62, 13},
    {1422, ControlKind::kPushButton, "Pacemaker On", "Pacemaker On", 77, 118, 62, 13},
    {1423, ControlKind::kPushButton, "Pacemaker Off", "Pacemaker Off", 141, 118, 62, 13},
    {-1, ControlKind::kGroupBox, "Transmit / Review", "Transmit / Review", 7, 140, 202, 78},
    {1424, ControlKind::kPushButton, "Enter Review", "Enter Review", 13, 152, 62, 13},
    {1425, ControlKind::kPushButton, "Exit Review", "Exit Review", 77, 152, 62, 13},
    {1426, ControlKind::kPushButton, "Start Review", "Start Review", 141, 152, 62, 13},
    {1427, ControlKind::kPushButton, "PatientData", "PatientData", 13, 168, 62, 13},
    {1428, ControlKind::kPushButton, "Set PatDat 1,2,3", "Set PatDat 1,2,3", 77, 168, 62, 13},
    {1429, ControlKind::kPushButton, "Set RecDat", "Set RecDat", 141, 168, 62, 13},
    {1430, ControlKind::kPushButton, "Get PatDat 1,2,3", "Get PatDat 1,2,3", 13, 184, 62, 13},
    {1431, ControlKind::kPushButton, "Get RecDat", "Get RecDat", 77, 184, 62, 13},
    {1432, ControlKind::kPushButton, "Get ECGData", "Get ECGData", 141, 184, 62, 13},
    {1433, ControlKind::kPushButton, "Get Voice Data", "Get Voice Data", 13, 200, 62, 13},
    {1434, ControlKind::kPushButton, "Get Voice Events", "Get Voice Events", 77, 200, 62, 13},
    {-1, ControlKind::kGroupBox, "Test", "Test", 215, 4, 214, 46},
    {1435, ControlKind::kPushButton, "Enter Test", "Enter Test", 221, 16, 66, 13},
    {1436, ControlKind::kPushButton, "Exit Test", "Exit Test", 289, 16, 66, 13},
    {1437, ControlKind::kPushButton, "Test SRAM", "Test SRAM", 357, 16, 66, 13},
    {1438, ControlKind::kPushButton, "Test Flash", "Test Flash", 221, 32, 66, 13},
    {1439, ControlKind::kPushButton, "SRAM Data", "SRAM Data", 289, 32, 66, 13},
    {1440, ControlKind::kPushButton, "Flash Data", "Flash Data", 357, 32, 66, 13},
    {-1, ControlKind::kGroupBox, "Status", "Status", 215, 54, 214, 46},
    {1441, ControlKind::kPushButton, "Reset Status", "Reset Status", 221, 66, 66, 13},
    {1442, ControlKind::kPushButton, "Battery Status", "Battery Status", 289, 66, 66, 13},
    {1443, ControlKind::kPushButton, "MMC Status", "MMC Status", 357, 66, 66, 13},
    {1444, ControlKind::kPushButton, "MMC Size", "MMC Size", 221, 82, 66, 13},
    {1445, ControlKind::kPushButton, "Record Status", "Record Status", 289, 82, 66, 13},
    {1446, ControlKind::kPushButton, "MMC Hours", "MMC Hours", 357, 82, 66, 13},
    {-1, ControlKind::kGroupBox, "Unknown", "Unknown", 215, 104, 214, 110},
    {1447, ControlKind::kPushButton, "xyz", "xyz", 221, 116, 90, 13},
    {1448, ControlKind::kPushButton, "Read RecordBlock REV", "Read RecordBlock REV", 313, 116, 110, 13},
    {1449, ControlKind::kPushButton, "Stop Send", "Stop Send", 221, 132, 90, 13},
    {1450, ControlKind::kPushButton, "Read RecordBlock GetECGDat", "Read RecordBlock GetECGDat", 313, 132,
     110, 13},
    {1451, ControlKind::kPushButton, "Get ECG Len", "Get ECG Len", 221, 148, 90, 13},
    {1452, ControlKind::kPushButton, "Get Voice Len", "Get Voice Len", 313, 148, 110, 13},
    {1453, ControlKind::kPushButton, "Get VoiceEv Len", "Get VoiceEv Len", 221, 164, 90, 13},
    {1454, ControlKind::kPushButton, "Set Rec Len", "Set Rec Len", 313, 164, 110, 13},
    {1455, ControlKind::kPushButton, "Set FlexBlk", "Set FlexBlk", 221, 180, 90, 13},
    {1456, ControlKind::kPushButton, "Get FlexBlk", "Get FlexBlk", 313, 180, 110, 13},
    {1457, ControlKind::kPushButton, "Set FileVers", "Set FileVers", 221, 196, 90, 13},
    {1458, ControlKind::kPushButton, "Get FileVers", "Get FileVers", 313, 196, 110, 13},
    {TZK131TestDlg::kLogId, ControlKind::kEdit, "", "", 435, 8, 218, 210, kLogStyle},
    {TZK131TestDlg::kClearLogId, ControlKind::kPushButton, "&Clear Log", "&Clear Log", 7, 230, 60, 14},
    {TZK131TestDlg::kConfirmId, ControlKind::kCheckBox, "C&onfirm Commands", "C&onfirm Commands", 77, 232, 90,
     10},
    {win::kIdOk, ControlKind::kDefPushButton, "Close", "Close", 593, 230, 60, 14},
};

// The ampersand marks the access key of a control, and the letters must differ within one window:
// the second patient button uses P because S already belongs to the first. The buttons are 14
// units high and placed 18 apart, which leaves gaps of 4. The log box ends at 115 + 278 = 393,
// which keeps a margin of 7 in the window width of 400 given in kServiceDialogs.
constexpr win::ControlRow kRecorderTest[] = {
    {TRecorderTestDlg::kGetPatientId, ControlKind::kPushButton, "&Get Patient data", "&Get Patient data", 7,
     8, 100, 14},
    {TRecorderTestDlg::kSetPatient1Id, ControlKind::kPushButton, "&Set Patient 1 + Start",
     "&Set Patient 1 + Start", 7, 26, 100, 14},
    {TRecorderTestDlg::kSetPatient2Id, ControlKind::kPushButton, "Set &Patient 2 + Start",
     "Set &Patient 2 + Start", 7, 44, 100, 14},
    {TRecorderTestDlg::kResetId, ControlKind::kPushButton, "&Reset", "&Reset", 7, 62, 100, 14},
    {TRecorderTestDlg::kLogId, ControlKind::kEdit, "", "", 115, 8, 278, 190, kLogStyle},
    {TRecorderTestDlg::kClearLogId, ControlKind::kPushButton, "&Clear Log", "&Clear Log", 7, 206, 60, 14},
    {TRecorderTestDlg::kConfirmId, ControlKind::kCheckBox, "C&onfirm Commands", "C&onfirm Commands", 77, 208,
     90, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "Close", "Close", 333, 206, 60, 14},
};

// The ids of the tests run without a gap: kTest1Id is 1472, the two sums give 1473 and 1474, and
// kTest4Id is 1475. Changing one of the constants alone would break that run or make two buttons
// share an id. The log box ends at 75 + 278 = 353, again 7 units short of the window width of 360.
constexpr win::ControlRow kUsbTest[] = {
    {TUSBTestDlg::kTest1Id, ControlKind::kPushButton, "Test 1", "Test 1", 7, 8, 60, 14},
    {TUSBTestDlg::kTest1Id + 1, ControlKind::kPushButton, "Test 2", "Test 2", 7, 26, 60, 14},
    {TUSBTestDlg::kTest1Id + 2, ControlKind::kPushButton, "Test 3", "Test 3", 7, 44, 60, 14},
    {TUSBTestDlg::kTest4Id, ControlKind::kPushButton, "Test 4", "Test 4", 7, 62, 60, 14},
    {TUSBTestDlg::kLogId, ControlKind::kEdit, "", "", 75, 8, 278, 180, kLogStyle},
    {TUSBTestDlg::kClearLogId, ControlKind::kPushButton, "&Clear Log", "&Clear Log", 7, 196, 60, 14},
    {TUSBTestDlg::kConfirmId, ControlKind::kCheckBox, "C&onfirm Commands", "C&onfirm Commands", 77, 198, 90,
     10},
    {win::kIdOk, ControlKind::kDefPushButton, "Close", "Close", 293, 196, 60, 14},
};

// The order of the rows matters here. As is usual in Windows dialogs, the access key of a static
// text leads to the input control that follows it, so each label with an ampersand must stay
// directly before its edit field. The static texts carry -1 because no code needs to address them.
// This is also the one window of the four with a Cancel button, as its input can be given up.
constexpr win::ControlRow kRawDataTest[] = {
    {-1, ControlKind::kStatic, "&Length :", "&Length :", 7, 10, 80, 8},
    {TRawDataTestDlg::kLengthId, ControlKind::kEdit, "", "", 90, 8, 60, 12},
    {-1, ControlKind::kStatic, "512.. 62.265.856)", "512.. 62.265.856)", 155, 10, 70, 8},
    {TRawDataTestDlg::kWithErrorId, ControlKind::kCheckBox, "&Mit Fehler ?", "&Mit Fehler ?", 7, 28, 100, 10},
    {-1, ControlKind::kStatic, "&Fehler wo ? 0..16MB :", "&Fehler wo ? 0..16MB :", 7, 46, 80, 8},
    {TRawDataTestDlg::kErrorPositionId, ControlKind::kEdit, "", "", 90, 44, 60, 12},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 60, 68, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Cancel", 120, 68, 50, 14},
};

// The titles are given in English and then in German; the control rows above hold the same text in
// both columns, so a change of language shows in the title alone. The last two numbers are the
// width and height and must enclose the rows: in the command tester the log box ends at 435 + 218
// = 653 of 660, and the Close button at 230 + 14 = 244 of 251. Moving a control outwards means
// enlarging the window here too.
constexpr win::DialogEntry kServiceDialogs[] = {
    {{TRecorderTestDlg::kTemplateId, "Recorder Test", "Rekordertest", 400, 227}, kRecorderTest},
    {{TZK131TestDlg::kTemplateId, "ZK-131 Test", "ZK-131-Test", 660, 251}, kCommandTester},
    {{TUSBTestDlg::kTemplateId, "USB Test", "USB-Test", 360, 217}, kUsbTest},
    {{TRawDataTestDlg::kTemplateId, "Raw Data Test", "Rohdatentest", 232, 90}, kRawDataTest},
};

}  // namespace

// The whole array is handed over, so a further dialog needs only its row table and an entry in
// kServiceDialogs; nothing has to change here.
void AddRecorderServiceResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kServiceDialogs);
}

// The earlier state is read in the initializer, before the body switches the resources. Read after
// the switch, it would no longer tell what has to be restored.
ScopedLanguageTemplates::ScopedLanguageTemplates() : was_exe_(platform::Resources().ExeResourcesChosen()) {
  platform::Resources().UseLanguageResources();
}

// Runs however the scope is left, also by an exception. Only a switch that was on the program's
// own resources is put back, so these objects can be nested: the inner one finds the language
// resources in use and leaves them so for the outer one.
ScopedLanguageTemplates::~ScopedLanguageTemplates() {
  if (was_exe_) platform::Resources().UseExeResources();
}
