/*
 * Supplies the tables that the recorder's online screens are built from: one dialog template, the
 * English and German texts, and the factories that turn a layout row into a window or area
 * configuration. RecorderScreenFactories hands the factory table to the layout code, which picks
 * an entry by its class name. AddRecorderScreenResources puts the dialog and the texts into a
 * resource pack. The tables are constant and the functions keep no state, so the text ids must
 * stay in step with the classes that load them.
 */
#include "recorder/recorder_screen_factories.h"

#include <memory>
#include <span>

#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "recorder/dialogs/real_speed_dlg.h"
#include "recorder/recorder_area.h"
#include "recorder/recorder_programmer.h"
#include "recorder/recorder_window.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using Programmer = TRecorderProgrammer;
using A = CRecorderArea;

// The controls below are placed inside this 222 by 76 area; the group box, for example, ends at 4
// + 64 = 68.
constexpr win::DialogRow kRealSpeedLayout{TRealSpeedDlg::kTemplateId, "Real time", "Echtzeit", 222, 76, true};
// The ids of the radio buttons follow each other from kAmplitudeId: offset 0 is 5 mm/mV, offset 1
// is 10 mm/mV. The group style on the first button starts the set of choices, so a further button
// belongs directly after the second.
constexpr win::ControlRow kRealSpeedControls[] = {
    {-1, ControlKind::kGroupBox, "Amplitude", "Amplitude", 7, 4, 100, 64},
    {TRealSpeedDlg::kAmplitudeId, ControlKind::kRadioButton, "5 mm/mV", "5 mm/mV", 14, 18, 80, 10, 0,
     win::kCtlGroup},
    {TRealSpeedDlg::kAmplitudeId + 1, ControlKind::kRadioButton, "10 mm/mV", "10 mm/mV", 14, 32, 80, 10},
};

// Pairs each layout with its controls. The whole array is registered at once, so a new dialog
// needs just a row here.
constexpr win::DialogEntry kScreenDialogs[] = {
    {kRealSpeedLayout, kRealSpeedControls},
};

// The communication failure (32788) is the reader's broken-off transfer; the reader's texts bring it.
constexpr platform::TextRow kRecorderScreenTexts[] = {
    {A::kProgrammedString, "The recorder has been programmed and the recording has started.",
     "Der Rekorder wurde programmiert, die Aufzeichnung läuft."},
    {A::kCardDriverString, "VxD/sys error !\nPlease install the appropriate device driver !",
     "VxD/sys-Fehler !\nBitte den passenden Gerätetreiber installieren !"},
    {Programmer::kNoCardString, "There is no SD card in the recorder.", "Im Rekorder steckt keine SD-Karte."},
    {Programmer::kWriteProtectedString, "The SD card is write-protected.",
     "Die SD-Karte ist schreibgeschützt."},
    {Programmer::kInitErrorString, "The SD card could not be initialised.",
     "Die SD-Karte konnte nicht initialisiert werden."},
    {Programmer::kNotFormattedString,
     "The SD card is not formatted.\nRetry formats it now; everything on it is lost.",
     "Die SD-Karte ist nicht formatiert.\nWiederholen formatiert sie jetzt; alle Daten darauf gehen "
     "verloren."},
    {Programmer::kFormatRefusedString, "The recorder did not accept the format command.",
     "Der Rekorder hat das Formatieren abgelehnt."},
    {Programmer::kFormattingString, "Formatting the SD card...", "Die SD-Karte wird formatiert..."},
    {Programmer::kStillFormattingString, "The SD card is still being formatted.",
     "Die SD-Karte wird noch formatiert."},
    {Programmer::kFormatStatusFailedString, "The card status could not be read after formatting.",
     "Der Kartenstatus war nach dem Formatieren nicht lesbar."},
    {Programmer::kNotFormattedProtectedString, "The SD card is not formatted and write-protected.",
     "Die SD-Karte ist nicht formatiert und schreibgeschützt."},
    {Programmer::kCardBusyString, "The SD card is being formatted.", "Die SD-Karte wird gerade formatiert."},
    {Programmer::kRecordingActiveString, "The recorder is recording.", "Der Rekorder zeichnet gerade auf."},
    {Programmer::kUnknownErrorString, "Unknown SD card error.", "Unbekannter Fehler der SD-Karte."},
    {Programmer::kOtherStatusString, "SD card status", "Status der SD-Karte"},
    {Programmer::kCardStatusFailedString, "The card status could not be read from the recorder.",
     "Der Kartenstatus konnte nicht gelesen werden."},
    {Programmer::kBatteryEmptyString, "The recorder's battery is empty.\nPlease insert a new battery.",
     "Die Batterie des Rekorders ist leer.\nBitte eine neue Batterie einlegen."},
    {Programmer::kConfirmString, "Battery life: %d h\nCard capacity: %d MB",
     "Batterielaufzeit: %d h\nKartenkapazität: %d MB"},
    {Programmer::kCapacityFailedString, "The card capacity could not be read from the recorder.",
     "Die Kartenkapazität konnte nicht gelesen werden."},
    {Programmer::kSmallCardString, "This card holds 32 MB or less and may be too small for the recording.",
     "Die Karte fasst 32 MB oder weniger und reicht womöglich nicht für die Aufzeichnung."},
    {Programmer::kConfirmNote1String, "Please check that the electrodes are attached.",
     "Bitte prüfen, ob die Elektroden angelegt sind."},
    {Programmer::kConfirmNote2String, "The recording starts as soon as the recorder is programmed.",
     "Die Aufzeichnung beginnt, sobald der Rekorder programmiert ist."},
    {Programmer::kConfirmNote3String, "Yes programs and starts the recorder, No checks the card again.",
     "Ja programmiert und startet den Rekorder, Nein prüft die Karte erneut."},
    {Programmer::kBatteryFailedString, "The battery status could not be read from the recorder.",
     "Der Batteriestatus konnte nicht gelesen werden."},
    {CRecorderWnd::kToolBarCaptionString, "Amplitude", "Amplitude"},
    {CRecorderWnd::kAmplitudeUp, "Amplitude up", "Amplitude größer"},
    {CRecorderWnd::kAmplitudeDown, "Amplitude down", "Amplitude kleiner"},
};

// Gives every configuration class a factory with the same signature, so that their addresses fit
// in one table. Config must derive from CViewAreaConfig and take these four arguments.
template <typename Config>
std::unique_ptr<CViewAreaConfig> Make(const layouts::LayoutRow& row) {
  // The minimum size comes before the size in thousandths, where 500 means one half. Both are
  // gfx::Size, so the compiler would not notice if they were swapped. A nonzero flag becomes true.
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

}  // namespace

layouts::NodeFactoryTable RecorderScreenFactories() {
  // Static storage keeps the entries alive after the return, even for a table that merely points
  // at them. The strings are lookup keys and must match the class names used in the layout rows.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CRecorderWindowConfig", Make<CRecorderWindowConfig>},
      {"CRecorderAreaConfig", Make<CRecorderAreaConfig>},
  };
  return kFactories;
}

void AddRecorderScreenResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kScreenDialogs);
  // A text with placeholders needs the same ones in the same order in both languages:
  // kConfirmString takes the hours first, then the megabytes.
  pack.AddTexts(kRecorderScreenTexts);
}
