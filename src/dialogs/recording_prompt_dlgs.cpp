#include "dialogs/recording_prompt_dlgs.h"

#include <span>

#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Prompt = TRecordingPromptDlg;
using Length = TRecordingLengthDlg;

// Every prompt has the same frame: six lines of text over OK and Cancel.
constexpr int kPromptWidth = 250;
constexpr int kPromptHeight = 120;
constexpr win::ControlRow kZK130Controls[] = {
    {-1, ControlKind::kStatic, "Prepare the ZK-130 for the new recording:",
     "Bereiten Sie den ZK-130 für die neue Aufnahme vor:", 10, 8, 230, 10},
    {-1, ControlKind::kStatic, "1. Insert a new battery.", "1. Legen Sie eine neue Batterie ein.", 16, 24,
     224, 10},
    {-1, ControlKind::kStatic, "2. Connect the recorder and the PC with the opto-cable.",
     "2. Verbinden Sie Rekorder und PC mit dem Optokabel.", 16, 36, 224, 10},
    {-1, ControlKind::kStatic, "3. Switch the recorder on (LED flashing).",
     "3. Schalten Sie den Rekorder ein (LED blinkt).", 16, 48, 224, 10},
    {-1, ControlKind::kStatic,
     "Attach the electrodes of the two channels, then press OK to program the recorder.",
     "Legen Sie die Elektroden der zwei Kanäle an und drücken Sie OK, um den Rekorder zu "
     "programmieren.",
     10, 64, 230, 26},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 70, 98, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 130, 98, 50, 14},
};
constexpr win::ControlRow kZK133Controls[] = {
    {-1, ControlKind::kStatic, "Prepare the ZK-130/3 for the new recording:",
     "Bereiten Sie den ZK-130/3 für die neue Aufnahme vor:", 10, 8, 230, 10},
    {-1, ControlKind::kStatic, "1. Insert a new battery.", "1. Legen Sie eine neue Batterie ein.", 16, 24,
     224, 10},
    {-1, ControlKind::kStatic, "2. Connect the recorder and the PC with the opto-cable.",
     "2. Verbinden Sie Rekorder und PC mit dem Optokabel.", 16, 36, 224, 10},
    {-1, ControlKind::kStatic, "3. Switch the recorder on (LED flashing).",
     "3. Schalten Sie den Rekorder ein (LED blinkt).", 16, 48, 224, 10},
    {-1, ControlKind::kStatic,
     "Attach the electrodes of the three channels, then press OK to program the recorder.",
     "Legen Sie die Elektroden der drei Kanäle an und drücken Sie OK, um den Rekorder zu "
     "programmieren.",
     10, 64, 230, 26},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 70, 98, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 130, 98, 50, 14},
};
constexpr win::ControlRow kZK131Controls[] = {
    {-1, ControlKind::kStatic, "Prepare the ZK-131 for the new recording:",
     "Bereiten Sie den ZK-131 für die neue Aufnahme vor:", 10, 8, 230, 10},
    {-1, ControlKind::kStatic, "1. Insert a new battery and the SD card.",
     "1. Legen Sie eine neue Batterie und die SD-Karte ein.", 16, 24, 224, 10},
    {-1, ControlKind::kStatic, "2. Connect the recorder and the PC with the USB cable.",
     "2. Verbinden Sie Rekorder und PC mit dem USB-Kabel.", 16, 36, 224, 10},
    {-1, ControlKind::kStatic, "3. Switch the recorder on (LED flashing).",
     "3. Schalten Sie den Rekorder ein (LED blinkt).", 16, 48, 224, 10},
    {-1, ControlKind::kStatic,
     "Attach the electrodes of the three channels (IEC colours), then press OK to program the "
     "recorder.",
     "Legen Sie die Elektroden der drei Kanäle an (IEC-Farben) und drücken Sie OK, um den "
     "Rekorder zu programmieren.",
     10, 64, 230, 26},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 70, 98, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 130, 98, 50, 14},
};
constexpr win::ControlRow kZK131UnitsControls[] = {
    {-1, ControlKind::kStatic, "Prepare the ZK-131 for the new recording:",
     "Bereiten Sie den ZK-131 für die neue Aufnahme vor:", 10, 8, 230, 10},
    {-1, ControlKind::kStatic, "1. Insert a new battery and the SD card.",
     "1. Legen Sie eine neue Batterie und die SD-Karte ein.", 16, 24, 224, 10},
    {-1, ControlKind::kStatic, "2. Connect the recorder and the PC with the USB cable.",
     "2. Verbinden Sie Rekorder und PC mit dem USB-Kabel.", 16, 36, 224, 10},
    {-1, ControlKind::kStatic, "3. Switch the recorder on (LED flashing).",
     "3. Schalten Sie den Rekorder ein (LED blinkt).", 16, 48, 224, 10},
    {-1, ControlKind::kStatic,
     "Attach the electrodes of the three channels (AHA colours), then press OK to program the "
     "recorder.",
     "Legen Sie die Elektroden der drei Kanäle an (AHA-Farben) und drücken Sie OK, um den "
     "Rekorder zu programmieren.",
     10, 64, 230, 26},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 70, 98, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 130, 98, 50, 14},
};
constexpr win::DialogRow kZK130Layout{Prompt::kZK130TemplateId, "New recording", "Neue Aufnahme",
                                      kPromptWidth, kPromptHeight};
constexpr win::DialogRow kZK133Layout{Prompt::kZK133TemplateId, "New recording", "Neue Aufnahme",
                                      kPromptWidth, kPromptHeight};
constexpr win::DialogRow kZK131Layout{Prompt::kZK131TemplateId, "New recording", "Neue Aufnahme",
                                      kPromptWidth, kPromptHeight};
constexpr win::DialogRow kZK131UnitsLayout{Prompt::kZK131UnitsTemplateId, "New recording", "Neue Aufnahme",
                                           kPromptWidth, kPromptHeight};

constexpr win::DialogRow kLengthLayout{Length::kTemplateId, "Recording length", "Aufnahmedauer", 160, 92};
constexpr win::ControlRow kLengthControls[] = {
    {-1, ControlKind::kGroupBox, "Length of the recording", "Dauer der Aufnahme", 8, 6, 144, 58},
    {Length::kLengthId, ControlKind::kRadioButton, "&24 hours", "&24 Stunden", 20, 20, 120, 10, 0,
     win::kCtlGroup},
    {Length::kLengthId + 1, ControlKind::kRadioButton, "&48 hours", "&48 Stunden", 20, 34, 120, 10},
    {Length::kLengthId + 2, ControlKind::kRadioButton, "&72 hours", "&72 Stunden", 20, 48, 120, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 22, 70, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 88, 70, 50, 14},
};

constexpr win::DialogEntry kRecordingPromptDialogs[] = {
    {kZK130Layout, kZK130Controls},   {kZK133Layout, kZK133Controls},
    {kZK131Layout, kZK131Controls},   {kZK131UnitsLayout, kZK131UnitsControls},
    {kLengthLayout, kLengthControls},
};

}  // namespace

int TRecordingPromptDlg::TemplateFor(int recorder_kind, int units) {
  switch (recorder_kind) {
    case 2:
      return kZK130TemplateId;
    case 3:
      return kZK133TemplateId;
    case 4:
      return units == 1 ? kZK131UnitsTemplateId : kZK131TemplateId;
    default:
      return 0;
  }
}

void TRecordingLengthDlg::DoDataExchange(win::DataExchange& dx) { win::DdxRadio(dx, kLengthId, choice); }

void AddRecordingPromptResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kRecordingPromptDialogs);
}
