/*
 * Holds texts, menus, keys, toolbars and dialog layouts as constant tables and turns them into
 * resources. AddCoreResources puts texts, dialogs and menus into one pack and records the menus in
 * a registry kept in the core context; it has to run for a pack before LoadMenuResource can find
 * these menus there. LoadMenuResource chooses the pack by the current resource setting, and
 * BuildMenu then walks the flat line table and fetches each text from that pack. Accelerators and
 * toolbars bypass the registry and are read straight from their tables. The registry keeps
 * pointers to the menu tables, not copies.
 */
#include "core/core_resources.h"

#include <map>
#include <string>
#include <vector>

#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/editing/beat_editor.h"
#include "core/core_command_ids.h"
#include "core/core_context.h"
#include "core/core_ids.h"
#include "core/dialogs/about_dlg.h"
#include "core/dialogs/analysis_progress_dlg.h"
#include "core/dialogs/pdf_convert_wait_dlg.h"
#include "core/dialogs/pm_text_dlg.h"
#include "core/dialogs/user_id_page.h"
#include "core/document_sheets.h"
#include "core/splash_window.h"
#include "core/view_exports.h"
#include "core/zk470_view_letter_export.h"
#include "document/profile_keys.h"
#include "layouts/st_trend_area.h"
#include "platform/resource_lookups.h"
#include "platform/resources.h"
#include "platform/text_or_english.h"
#include "recorder/recorder_area.h"
#include "reports/print_part_table.h"
#include "trends/trend_command_ids.h"
#include "win/dialog_template.h"
#include "win/messages.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;
using win::kIdCancel;
using win::kIdOk;
namespace ids = core_ids;

// Strings

constexpr platform::StringEntry kOwnStrings[] = {
    {ids::kIdsDocumentString,
     "KESTROVA ZK-470 Holter-ECG\n\n ZK-470 Holter\nZK-470 Files (*.qrs)\n.QRS\nZK-470.Document\nZK-470 "
     "Document"},
    {ids::kIdsBuild, "2.04"},
    {ids::kIdsShortTitle, "ZK-470"},
    {ids::kIdsAppTitle, "KESTROVA ZK-470 Holter-ECG"},
};

// The ids of the menus' texts, in the order the menus first show them; the main menu's titles and
// its recent-file line keep the ids their texts have in core_ids.h.
enum MenuText : int {
  // The numbers count on from here without gaps: kMenuFileNew is 20200, kMenuAppExit 20204 and the
  // last entry, kMenuMoveEpisodeTable, 20332. An entry put in the middle moves every later number.
  // The tables here follow because they use the names; a number written out elsewhere would not.
  // The range must stay clear of other string ids in the same pack, such as the block 20100 to
  // 20110 in core_ids.h.
  kMenuFileNew = 20200,
  kMenuFileOpen,
  kMenuFileClose,
  kMenuFileSave,
  kMenuAppExit,
  // This text and the next three carry no key after a tab, so the toolbar's Recorder drop-down can
  // share them with the main menu. A changed wording shows in both places.
  kMenuReadRecorder,
  kMenuImportRawFile,
  kMenuImportRawFiles,
  kMenuReadTape,
  // The kPopup entries are the texts of lines that open a submenu. Such a line has command 0 in
  // the menu tables, so its text id is the one thing that tells two pop-ups apart there.
  kPopupMonitor,
  // From here to kMenuPowerOff the texts go with commands of CRecorderArea, not with numbers of
  // the cmd namespace. They follow the order of the Monitor pop-up, whose separator after
  // kMenuExitMonitor takes no text id.
  kMenuStartMonitor,
  kMenuMonitor,
  kMenuStartStream,
  kMenuExitMonitor,
  kMenuReset,
  kMenuSetup,
  kMenuExitSetup,
  kMenuRecord,
  kMenuReview,
  kMenuExitReview,
  kMenuTest,
  kMenuPowerOff,
  // This text and the next three are used twice, in the main Analysis menu and in the toolbar's
  // Analysis drop-down. A key added after a tab would therefore show in both.
  kMenuAnalyzeRecording,
  kMenuRecomputeEvents,
  kMenuRepeatSTAnalysis,
  kMenuPacemakerAnalysis,
  kMenuRemoveUserEvents,
  kMenuAnalysisOptions,
  kMenuNavigation,
  kMenuChannelView,
  kMenuTrendBelow,
  kMenuStripBelow,
  kMenuHourlyBarGraphs,
  kMenuSTTrend,
  kMenuTemplateBrowser,
  kMenuSampleWindows,
  kMenuHeartRateVariability,
  kMenuPacemakerTemplates,
  kMenuStatistics,
  kMenuHeartRateNavigator,
  kMenuFirstSpan,
  kMenuPreviousSpan,
  kMenuNextSpan,
  kMenuLastSpan,
  // The Go to pop-up takes its first thirteen texts from the entries below, kMenuGoToStart to
  // kMenuGoToNNMax. The ten jumps to episodes that follow them in the menu have their ids near the
  // end of this enum.
  kPopupGoTo,
  kMenuGoToStart,
  kMenuPreviousEvent,
  kMenuNextEvent,
  kMenuSetMark,
  kMenuReturnToMark,
  // These eight pair in order with Ctrl+1 to Ctrl+8 in kMainAccelerators: the lowest heart rate is
  // Ctrl+1, the longest NN interval Ctrl+8. The key is also written into the text itself, so a
  // changed key needs the accelerator row and both language texts edited together.
  kMenuGoToHRMin,
  kMenuGoToHRMax,
  kMenuGoToSinusHRMin,
  kMenuGoToSinusHRMax,
  kMenuGoToRRMin,
  kMenuGoToRRMax,
  kMenuGoToNNMin,
  kMenuGoToNNMax,
  kMenuPrintWholeReport,
  kMenuFilePrint,
  // The lines below this pop-up have no ids in this enum. BuildMenu makes them from the report's
  // part table, so a new report part reaches the menu without an entry here.
  kPopupPrintPart,
  kMenuFilePrintPreview,
  kMenuExportReportPdf,
  kMenuRRExport,
  kMenuLetterExport,
  kMenuPrintOptions,
  kMenuPrintEnvelopes,
  kMenuNarrativeTest,
  kMenuSend,
  kMenuArchiveCopy,
  kMenuArchiveCopyAll,
  kMenuArchiveCopyTo,
  kMenuArchiveCopyFrom,
  kMenuGDTSendResult,
  kMenuGDTTakePatient,
  // The one top-level title of the main menu with its id in this enum; the other seven are in
  // core_ids.h.
  kPopupTools,
  kMenuBatchAnalysis,
  kMenuDiscardAnalysis,
  kMenuExportBin,
  kMenuExportBinMultiple,
  kMenuExportRRMultiple,
  kMenuImportAhaFiles,
  kMenuImportKEKGFiles,
  kMenuDumpDocument,
  kMenuSaveOldFormat,
  kMenuRecorderTest,
  kMenuZK131Test,
  kMenuUsbTest,
  kMenuRawDataTest,
  kMenuWriteRecordingRawFile,
  kMenuCheckRawFile,
  kMenuCheckCmpFile,
  kMenuRepairFiles,
  kMenuConvertAhaSignalFile,
  kMenuValidationBatchAHA,
  kMenuValidationBatchMIT,
  kMenuValidationBatchESC,
  kMenuAnnotationStatisticAHA,
  kMenuAnnotationStatisticMIT,
  kMenuSTStatistic,
  kMenuPatientData,
  kMenuEditDiagnosis,
  kMenuThreeTexts,
  kMenuPacemakerTexts,
  kMenuUserId,
  kMenuDisplaySpeedSheet,
  kMenuHeartRateSheet,
  kMenuChannelsSheet,
  kMenuOptions,
  kMenuAppAbout,
  // From here to kPopupAnalysis the texts belong to the toolbar's drop-downs. Their titles carry
  // no & mark, unlike the main menu's titles: "Recorder" here, "&Recorder" there. The two must
  // therefore stay separate ids even where the words agree.
  kPopupOpen,
  // The same command as kMenuFileOpen, but the text lacks the tab and Ctrl+O at its end. The NoKey
  // texts change the label and nothing else: the key itself comes from kMainAccelerators and does
  // not depend on which text a menu shows.
  kMenuFileOpenNoKey,
  kMenuFileNewNoKey,
  kPopupRecorder,
  kPopupPrint,
  kPopupSave,
  kMenuFileSaveNoKey,
  kMenuFileSaveAs,
  kPopupSend,
  kMenuSendReportPdf,
  kMenuSendRecording,
  kPopupAnalysis,
  // These ten and the entry after them stand last, although kMainMenu shows them in its View menu,
  // well before the report and tool entries. A text's number therefore does not tell its place in
  // a menu; the order of the menu table does.
  kMenuGoToLongestBradycardia,
  kMenuGoToLongestTachycardia,
  kMenuGoToLongestVt,
  kMenuGoToFastestVt,
  kMenuGoToLongestVBigeminy,
  kMenuGoToFastestVBigeminy,
  kMenuGoToLongestVTrigeminy,
  kMenuGoToFastestVTrigeminy,
  kMenuGoToLongestSvt,
  kMenuGoToFastestSvt,
  kMenuMoveEpisodeTable,
};

// Each row holds an id, the English text and the German one. A command's own number is taken by
// its status-bar prompt, so the menu labels need ids of their own. In a label, & marks the letter
// that picks the entry, which should differ within one pop-up in both languages; text after a tab
// shows the key. The %s places must agree in number and order between the languages:
// kIdsPdfReasonDiskFull takes the free space first and the needed space second in both. A prompt
// without a line break, such as that of kFileMruFirst, serves whole as the tool tip.
constexpr platform::TextRow kCoreTexts[] = {
    {ids::kIdsReady, "Ready", "Bereit"},
    {ids::kIdsChannels, "Channels", "Kanäle"},
    {ids::kIdsAnalysed, "analysed", "analysiert"},
    {ids::kIdsNotAnalysed, "not analysed", "nicht analysiert"},
    {ids::kIdsView, "View", "Ansicht"},
    {CSplashWindow::kSubtitleString, "Holter ECG workstation", "Holter-EKG-Arbeitsplatz"},
    {ids::kIdsNoRecordingFound, "No recording was found in the given folder.\nDo you want to choose one?",
     "Im angegebenen Ordner wurde keine Aufzeichnung gefunden.\nMöchten Sie eine auswählen?"},
    {ids::kIdsNoSuchRecordingPath,
     "There is no recording %s.\nNothing was done. Give the path of an existing recording (\".QRS\") or of "
     "the folder that holds it.",
     "Es gibt keine Aufzeichnung %s.\nEs wurde nichts ausgeführt. Geben Sie den Pfad einer vorhandenen "
     "Aufzeichnung (\".QRS\") oder des Ordners an, der sie enthält."},
    {ids::kIdsPathIsNoRecording,
     "%s is neither a recording's file (\".QRS\") nor a folder.\nNothing was done. Give the path of an "
     "existing recording (\".QRS\") or of the folder that holds it.",
     "%s ist weder die Datei einer Aufzeichnung (\".QRS\") noch ein Ordner.\nEs wurde nichts "
     "ausgeführt. Geben Sie den Pfad einer vorhandenen Aufzeichnung (\".QRS\") oder des Ordners an, der "
     "sie enthält."},
    {ids::kIdsUpdateBadBirthDate,
     "-UpdateRecording: argument 5 (birth date) \"%s\" is no date.\nNothing was changed. Give the day, month "
     "and year with points (31.01.1951), or an empty argument \"\" when the birth date is not known.",
     "-UpdateRecording: Argument 5 (Geburtsdatum) \"%s\" ist kein Datum.\nEs wurde nichts geändert. Geben "
     "Sie "
     "Tag, Monat und Jahr mit Punkten an (31.01.1951) oder ein leeres Argument \"\", wenn das Geburtsdatum "
     "nicht bekannt ist."},
    {ids::kIdsUpdateBadSex,
     "-UpdateRecording: argument 6 (sex) \"%s\" is no sex code the patient record can hold.\nNothing was "
     "changed. Give 1 for female, 2 for male, or 0 or an empty argument \"\" when it is not known.",
     "-UpdateRecording: Argument 6 (Geschlecht) \"%s\" ist kein Geschlechtscode, den die Patientendaten "
     "aufnehmen können.\nEs wurde nichts geändert. Geben Sie 1 für weiblich, 2 für männlich oder 0 bzw. ein "
     "leeres Argument \"\" an, wenn es nicht bekannt ist."},
    {ids::kIdsUpdateBadHeight,
     "-UpdateRecording: argument 7 (height) \"%s\" is no number the patient record can hold.\nNothing was "
     "changed. Give the height as a number with a decimal point (180.5), or an empty argument \"\" when it "
     "is not known.",
     "-UpdateRecording: Argument 7 (Größe) \"%s\" ist keine Zahl, die die Patientendaten aufnehmen können.\n"
     "Es wurde nichts geändert. Geben Sie die Größe als Zahl mit Dezimalpunkt an (180.5) oder ein leeres "
     "Argument \"\", wenn sie nicht bekannt ist."},
    {ids::kIdsUpdateBadWeight,
     "-UpdateRecording: argument 8 (weight) \"%s\" is no number the patient record can hold.\nNothing was "
     "changed. Give the weight as a number with a decimal point (72.5), or an empty argument \"\" when it "
     "is not known.",
     "-UpdateRecording: Argument 8 (Gewicht) \"%s\" ist keine Zahl, die die Patientendaten aufnehmen "
     "können.\nEs wurde nichts geändert. Geben Sie das Gewicht als Zahl mit Dezimalpunkt an (72.5) oder ein "
     "leeres Argument \"\", wenn es nicht bekannt ist."},
    {ids::kIdsUpdateBadPacemaker,
     "-UpdateRecording: argument 9 (pacemaker) \"%s\" is no number the patient record can hold.\nNothing "
     "was changed. Give 1 for a pacemaker, 0 or an empty argument \"\" for none.",
     "-UpdateRecording: Argument 9 (Schrittmacher) \"%s\" ist keine Zahl, die die Patientendaten aufnehmen "
     "können.\nEs wurde nichts geändert. Geben Sie 1 für einen Schrittmacher an, 0 oder ein leeres Argument "
     "\"\" für keinen."},
    {ids::kIdsMenuFile, "&File", "&Datei"},
    {ids::kIdsMenuRecorder, "&Recorder", "&Rekorder"},
    {ids::kIdsMenuAnalysis, "&Analysis", "&Analyse"},
    {ids::kIdsMenuReport, "Re&port", "&Bericht"},
    {ids::kIdsMenuOptions, "&Options", "&Optionen"},
    {ids::kIdsMenuHelp, "&Help", "&Hilfe"},
    {ids::kIdsRecentFileEmpty, "Recent file", "Zuletzt geöffnete Datei"},
    {ids::kIdsMenuView, "&View", "A&nsicht"},
    // Command prompts: the status-bar text, a line end, the tool tip.
    {cmd::kFileNew, "Starts a new recording\nNew", "Beginnt eine neue Aufzeichnung\nNeu"},
    {cmd::kFileOpen, "Opens a recording\nOpen", "Öffnet eine Aufzeichnung\nÖffnen"},
    {cmd::kFileClose, "Closes the recording\nClose", "Schließt die Aufzeichnung\nSchließen"},
    {cmd::kFileSave, "Saves the recording\nSave", "Speichert die Aufzeichnung\nSpeichern"},
    {cmd::kFileSaveAs, "Saves the recording under a new name\nSave as",
     "Speichert die Aufzeichnung unter einem neuen Namen\nSpeichern unter"},
    {cmd::kAppAbout, "Shows the program version\nAbout", "Zeigt die Programmversion\nInfo"},
    {cmd::kAppExit, "Ends the program\nExit", "Beendet das Programm\nBeenden"},
    {cmd::kPrintWholeReport, "Prints the whole report\nPrint report",
     "Druckt den ganzen Bericht\nBericht drucken"},
    {cmd::kAnalyzeRecording, "Analyses the recording\nAnalyse", "Analysiert die Aufzeichnung\nAnalysieren"},
    {cmd::kAnalysisOptions, "Changes the analysis settings\nAnalysis settings",
     "Ändert die Analyseeinstellungen\nAnalyseeinstellungen"},
    {cmd::kReadRecorder, "Reads a recording out of the recorder\nRead recorder",
     "Liest eine Aufzeichnung aus dem Rekorder\nRekorder auslesen"},
    {cmd::kReadTape, "Reads a recording from tape\nRead tape",
     "Liest eine Aufzeichnung von Kassette\nKassette einlesen"},
    {cmd::kChannelView, "Shows the chosen channels\nChannel view",
     "Zeigt die gewählten Kanäle\nKanalansicht"},
    {cmd::kRecomputeEvents, "Detects the events again\nRecompute events",
     "Bestimmt die Ereignisse neu\nEreignisse neu berechnen"},
    {cmd::kOptions, "Changes the settings of the workstation\nOptions",
     "Ändert die Einstellungen des Arbeitsplatzes\nOptionen"},
    {cmd::kRepeatSTAnalysis, "Repeats the ST analysis\nST analysis", "Wiederholt die ST-Analyse\nST-Analyse"},
    {cmd::kPatientData, "Edits the patient data\nPatient data",
     "Bearbeitet die Patientendaten\nPatientendaten"},
    {cmd::kPatientDataAlt, "Edits the patient data\nPatient data",
     "Bearbeitet die Patientendaten\nPatientendaten"},
    {cmd::kEditDiagnosis, "Edits the diagnosis of the recording\nDiagnosis",
     "Bearbeitet die Diagnose der Aufzeichnung\nDiagnose"},
    {cmd::kPacemakerAnalysis, "Repeats the pacemaker analysis\nPacemaker analysis",
     "Wiederholt die Schrittmacheranalyse\nSchrittmacheranalyse"},
    {cmd::kNarrativeTest, "Tests the narrative letter with chosen values\nNarrative test",
     "Prüft den Arztbrief mit gewählten Werten\nArztbrief testen"},
    {cmd::kSendReportPdf, "Sends the report as PDF by e-mail\nSend report",
     "Versendet den Bericht als PDF per E-Mail\nBericht senden"},
    {cmd::kExportReportPdf, "Saves the whole report as a PDF file beside the recording\nReport as PDF",
     "Speichert den ganzen Bericht als PDF-Datei neben der Aufzeichnung\nBericht als PDF"},
    {export_cmd::kRRExport, "Writes the RR intervals of the recording into a text file\nRR intervals as text",
     "Schreibt die RR-Intervalle der Aufzeichnung in eine Textdatei\nRR-Intervalle als Text"},
    {cmd::kSendRecording, "Sends the recording by e-mail\nSend recording",
     "Versendet die Aufzeichnung per E-Mail\nAufzeichnung senden"},
    {cmd::kSend, "Sends the report or the recording by e-mail\nSend",
     "Versendet den Bericht oder die Aufzeichnung per E-Mail\nSenden"},
    {cmd::kImportRawFile, "Imports the recording of an SD card\nImport SD card",
     "Liest die Aufzeichnung einer SD-Karte ein\nSD-Karte einlesen"},
    {cmd::kImportRawFiles, "Imports several recordings of SD cards\nImport SD cards",
     "Liest mehrere Aufzeichnungen von SD-Karten ein\nSD-Karten einlesen"},
    {cmd::kBatchAnalysis, "Analyses chosen recordings one after the other\nBatch analysis",
     "Analysiert gewählte Aufzeichnungen nacheinander\nBatch-Analyse"},
    {cmd::kDiscardAnalysis, "Discards the analysis of the recording\nDiscard analysis",
     "Verwirft die Analyse der Aufzeichnung\nAnalyse verwerfen"},
    {cmd::kExportBin, "Writes the ECG of the recording into a BIN file\nBIN export",
     "Schreibt das EKG der Aufzeichnung in eine BIN-Datei\nBIN-Export"},
    {cmd::kExportBinMultiple,
     "Writes the ECG of chosen recordings into BIN files\nBIN export of several recordings",
     "Schreibt das EKG gewählter Aufzeichnungen in BIN-Dateien\nBIN-Export mehrerer Aufzeichnungen"},
    {cmd::kExportRRMultiple,
     "Writes the RR intervals of chosen recordings into text files\nRR export of several recordings",
     "Schreibt die RR-Intervalle gewählter Aufzeichnungen in Textdateien\nRR-Export mehrerer Aufzeichnungen"},
    {cmd::kImportAhaFiles, "Imports chosen AHA database records\nImport AHA files",
     "Importiert gewählte AHA-Datensätze\nAHA-Dateien importieren"},
    {cmd::kImportKEKGFiles, "Imports chosen KEKG signal files\nImport KEKG files",
     "Importiert gewählte KEKG-Signaldateien\nKEKG-Dateien importieren"},
    {cmd::kDumpDocument,
     "Writes the lists of the recording into diagnostic list files\nDiagnostic list files",
     "Schreibt die Listen der Aufzeichnung in Diagnoselisten\nDiagnoselisten"},
    {cmd::kSaveOldFormat, "Saves the recording in the old file format\nSave in old format",
     "Speichert die Aufzeichnung im alten Dateiformat\nAltes Dateiformat"},
    {cmd::kRecorderTest, "Tests a recorder\nRecorder test", "Testet einen Rekorder\nRekordertest"},
    {cmd::kZK131Test, "Sends single commands to a ZK-131 recorder\nZK-131 command tester",
     "Sendet einzelne Befehle an einen ZK-131-Rekorder\nZK-131-Befehlstester"},
    {cmd::kUsbTest, "Tests the USB converter\nUSB test", "Testet den USB-Konverter\nUSB-Test"},
    {cmd::kRawDataTest, "Writes a RAW card image of test data\nRaw data test",
     "Schreibt ein RAW-Kartenbild mit Testdaten\nRohdatentest"},
    {cmd::kWriteRecordingRawFile, "Writes the recording as a RAW card image\nRecording as RAW image",
     "Schreibt die Aufzeichnung als RAW-Kartenbild\nAufzeichnung als RAW-Bild"},
    {cmd::kCheckRawFile, "Checks a RAW card image and lists what it holds\nCheck RAW file",
     "Prüft ein RAW-Kartenbild und listet seinen Inhalt\nRAW-Datei prüfen"},
    {cmd::kCheckCmpFile, "Checks a compressed sample file and writes a report beside it\nCheck CMP file",
     "Prüft eine komprimierte EKG-Datei und schreibt einen Bericht daneben\nCMP-Datei prüfen"},
    {cmd::kRepairFiles, "Checks chosen compressed sample files\nRepair files",
     "Prüft gewählte komprimierte EKG-Dateien\nDateien reparieren"},
    {cmd::kConvertAhaSignalFile, "Widens a reference signal file\nWiden reference signal file",
     "Erweitert eine Referenzsignaldatei\nReferenzsignaldatei erweitern"},
    {cmd::kValidationBatchAHA,
     "Analyses and saves the AHA reference records of the data folder\nAnalyse AHA records",
     "Wertet die AHA-Referenzaufzeichnungen des Datenordners aus und speichert sie\nAHA-Aufzeichnungen "
     "auswerten"},
    {cmd::kValidationBatchMIT,
     "Analyses and saves the MIT reference records of the data folder\nAnalyse MIT records",
     "Wertet die MIT-Referenzaufzeichnungen des Datenordners aus und speichert sie\nMIT-Aufzeichnungen "
     "auswerten"},
    {cmd::kValidationBatchESC,
     "Analyses and saves the ST-T reference records of the data folder\nAnalyse ST-T records",
     "Wertet die ST-T-Referenzaufzeichnungen des Datenordners aus und speichert sie\nST-T-Aufzeichnungen "
     "auswerten"},
    {cmd::kTimeSpan, "Chooses the time span shown\nTime span", "Wählt die angezeigte Zeitspanne\nZeitspanne"},
    {cmd::kNavigation, "Shows the navigation screen\nNavigation", "Zeigt die Navigation\nNavigation"},
    {cmd::kTrendBelow, "Shows the heart-rate trend below\nTrend below",
     "Zeigt den Herzfrequenztrend darunter\nTrend darunter"},
    {cmd::kStripBelow, "Shows an ECG strip below\nStrip below",
     "Zeigt einen EKG-Streifen darunter\nStreifen darunter"},
    {cmd::kHourlyBarGraphs, "Shows the hourly bar graphs\nBar graphs",
     "Zeigt die stündlichen Balkengrafiken\nBalkengrafiken"},
    {cmd::kSTTrend, "Shows the ST trend\nST trend", "Zeigt den ST-Trend\nST-Trend"},
    {cmd::kTemplateBrowser, "Shows the template classes\nTemplates", "Zeigt die Schlagklassen\nKlassen"},
    {cmd::kSampleWindows, "Shows the ECG samples\nSamples", "Zeigt die EKG-Beispiele\nBeispiele"},
    {cmd::kHeartRateVariability, "Shows the heart-rate variability\nHRV",
     "Zeigt die Herzfrequenzvariabilität\nHRV"},
    {cmd::kPacemakerTemplates, "Shows the pacemaker templates\nPacemaker templates",
     "Zeigt die Schrittmacherklassen\nSchrittmacherklassen"},
    {cmd::kStatistics, "Shows the statistics\nStatistics", "Zeigt die Statistik\nStatistik"},
    {cmd::kHeartRateNavigator, "Shows the heart-rate navigator\nHeart-rate navigator",
     "Zeigt den Herzfrequenznavigator\nHerzfrequenznavigator"},
    {cmd::kFirstSpan, "Shows the first time span\nFirst span",
     "Zeigt die erste Zeitspanne\nErste Zeitspanne"},
    {cmd::kPreviousSpan, "Shows the previous time span\nPrevious span",
     "Zeigt die vorige Zeitspanne\nVorige Zeitspanne"},
    {cmd::kNextSpan, "Shows the next time span\nNext span",
     "Zeigt die nächste Zeitspanne\nNächste Zeitspanne"},
    {cmd::kLastSpan, "Shows the last time span\nLast span", "Zeigt die letzte Zeitspanne\nLetzte Zeitspanne"},
    {cmd::kNextPage, "Shows the next page\nNext page", "Zeigt die nächste Seite\nNächste Seite"},
    {cmd::kPreviousPage, "Shows the previous page\nPrevious page", "Zeigt die vorige Seite\nVorige Seite"},
    {cmd::kThreeTexts, "Edits the three texts of the recording\nTexts",
     "Bearbeitet die drei Texte der Aufzeichnung\nTexte"},
    {cmd::kUserId, "User ID", "Benutzerkennung"},
    {cmd::kPacemakerTexts, "Edits the names of the pacemaker templates\nPacemaker names",
     "Bearbeitet die Namen der Schrittmacherklassen\nSchrittmachernamen"},
    {cmd::kUndoEdits, "Undoes the edits\nUndo", "Macht die Änderungen rückgängig\nRückgängig"},
    {cmd::kArchiveCopy, "Copies the recording to the archive\nArchive copy",
     "Kopiert die Aufzeichnung ins Archiv\nArchivkopie"},
    {cmd::kArchiveCopyAll, "Copies recordings to the archive\nArchive copies",
     "Kopiert Aufzeichnungen ins Archiv\nArchivkopien"},
    {cmd::kAnnotationStatisticAHA, "Compares the beats with an AHA annotation\nAHA statistic",
     "Vergleicht die Schläge mit einer AHA-Annotation\nAHA-Statistik"},
    {cmd::kAnnotationStatisticMIT, "Compares the beats with an MIT annotation\nMIT statistic",
     "Vergleicht die Schläge mit einer MIT-Annotation\nMIT-Statistik"},
    {cmd::kSTStatistic, "Compares the ST values with an annotation\nST statistic",
     "Vergleicht die ST-Werte mit einer Annotation\nST-Statistik"},
    {cmd::kGDTSendResult, "Sends the result to the practice software\nGDT send",
     "Sendet den Befund an die Praxissoftware\nGDT senden"},
    {cmd::kGDTTakePatient, "Takes the patient data from the practice software\nGDT patient",
     "Übernimmt die Patientendaten der Praxissoftware\nGDT-Patient"},
    {cmd::kPrintOptions, "Chooses what the report prints\nPrint options",
     "Wählt, was der Bericht druckt\nDruckoptionen"},
    {cmd::kFilePrint, "Prints the chosen report\nPrint", "Druckt den gewählten Bericht\nDrucken"},
    {cmd::kFilePrintPreview, "Shows the report as it will print\nPrint preview",
     "Zeigt den Bericht, wie er gedruckt wird\nSeitenansicht"},
    {cmd::kPrintEnvelopes, "Prints the envelopes of the letters\nEnvelopes",
     "Druckt die Briefumschläge der Arztbriefe\nUmschläge"},
    {CSTTrendWnd::kCmdMoveEpisodeTable,
     "Moves the ST episode table by the arrow keys (Ctrl: one pixel); Return keeps the place, Esc puts it "
     "back\nMove ST episode table",
     "Verschiebt die ST-Episodentabelle mit den Pfeiltasten (Strg: ein Pixel); Eingabe behält den Platz, Esc "
     "stellt sie zurück\nST-Episodentabelle verschieben"},
    {cmd::kGoToStart, "Goes to the start of the recording\nStart of the recording",
     "Geht zum Anfang der Aufzeichnung\nAnfang der Aufzeichnung"},
    {cmd::kGoToLongestBradycardia, "Goes to the start of the longest bradycardia\nLongest bradycardia",
     "Geht zum Beginn der längsten Bradykardie\nLängste Bradykardie"},
    {cmd::kGoToLongestTachycardia, "Goes to the start of the longest tachycardia\nLongest tachycardia",
     "Geht zum Beginn der längsten Tachykardie\nLängste Tachykardie"},
    {cmd::kGoToLongestVt, "Goes to the start of the longest ventricular tachycardia\nLongest VT",
     "Geht zum Beginn der längsten ventrikulären Tachykardie\nLängste VT"},
    {cmd::kGoToFastestVt, "Goes to the start of the fastest ventricular tachycardia\nFastest VT",
     "Geht zum Beginn der schnellsten ventrikulären Tachykardie\nSchnellste VT"},
    {cmd::kGoToLongestVBigeminy, "Goes to the start of the longest ventricular bigeminy\nLongest V bigeminy",
     "Geht zum Beginn des längsten ventrikulären Bigeminus\nLängster V-Bigeminus"},
    {cmd::kGoToFastestVBigeminy, "Goes to the start of the fastest ventricular bigeminy\nFastest V bigeminy",
     "Geht zum Beginn des schnellsten ventrikulären Bigeminus\nSchnellster V-Bigeminus"},
    {cmd::kGoToLongestVTrigeminy,
     "Goes to the start of the longest ventricular trigeminy\nLongest V trigeminy",
     "Geht zum Beginn des längsten ventrikulären Trigeminus\nLängster V-Trigeminus"},
    {cmd::kGoToFastestVTrigeminy,
     "Goes to the start of the fastest ventricular trigeminy\nFastest V trigeminy",
     "Geht zum Beginn des schnellsten ventrikulären Trigeminus\nSchnellster V-Trigeminus"},
    {cmd::kGoToLongestSvt, "Goes to the start of the longest supraventricular tachycardia\nLongest SVT",
     "Geht zum Beginn der längsten supraventrikulären Tachykardie\nLängste SVT"},
    {cmd::kGoToFastestSvt, "Goes to the start of the fastest supraventricular tachycardia\nFastest SVT",
     "Geht zum Beginn der schnellsten supraventrikulären Tachykardie\nSchnellste SVT"},
    {cmd::kRemoveUserEvents, "Removes every user event of the recording\nRemove user events",
     "Entfernt alle Benutzerereignisse der Aufzeichnung\nBenutzerereignisse entfernen"},
    {document_sheets::kDisplaySpeedSheet,
     "Sets the speed and amplitude of the ECG screens\nECG speed and amplitude",
     "Stellt Geschwindigkeit und Amplitude der EKG-Ansichten ein\nEKG-Geschwindigkeit und -Amplitude"},
    {document_sheets::kHeartRateSheet, "Sets how the heart-rate trend is averaged\nHeart-rate averaging",
     "Stellt die Mittelung des Herzfrequenztrends ein\nHerzfrequenz-Mittelung"},
    {export_cmd::kLetterExport, "Writes the narrative letters as RTF files\nLetters as RTF",
     "Schreibt die Arztbriefe als RTF-Dateien\nArztbriefe als RTF"},
    {export_cmd::kArchiveCopyTo, "Copies chosen recordings to the archive\nTo the archive",
     "Kopiert gewählte Aufzeichnungen ins Archiv\nIns Archiv"},
    {export_cmd::kArchiveCopyFrom, "Copies chosen recordings back from the archive\nFrom the archive",
     "Kopiert gewählte Aufzeichnungen aus dem Archiv zurück\nAus dem Archiv"},
    {CRecorderArea::kCmdStartMonitor, "Starts the live ECG of the connected recorder\nStart monitor",
     "Startet das Live-EKG des angeschlossenen Rekorders\nMonitor starten"},
    {ids::kIdsPrintOptionsCaption, "Print options", "Druckoptionen"},
    {ids::kIdsPacemakerTextsCaption, "Pacemaker names", "Schrittmachernamen"},
    {ids::kIdsArchiveCopyFailed, "The copy to the archive did not complete.",
     "Das Kopieren ins Archiv wurde nicht abgeschlossen."},
    {ids::kIdsGdtAskAnswer, "The request went to the practice software.\nTake over the patient data now?",
     "Die Anfrage ging an die Praxissoftware.\nPatientendaten jetzt übernehmen?"},
    {ids::kIdsGdtNoAnswer, "No patient data came from the practice software.",
     "Von der Praxissoftware kamen keine Patientendaten."},
    {ids::kIdsGdtNotSent, "The result could not be written to the GDT exchange folder.",
     "Der Befund konnte nicht in den GDT-Austauschordner geschrieben werden."},
    {ids::kIdsGdtSent, "The result was written to the GDT exchange folder for the practice software.",
     "Der Befund wurde für die Praxissoftware in den GDT-Austauschordner geschrieben."},
    {ids::kIdsMenuScreens, "&View", "A&nsicht"},
    {ids::kIdsSpanAll, "All", "Alle"},
    {export_cmd::kLetterFolderTitle, "Export To", "Exportieren nach"},
    {export_cmd::kLetterFolderFilter, "Rich Text Format files (*.rtf)|*.rtf||",
     "Rich-Text-Dateien (*.rtf)|*.rtf||"},
    {export_cmd::kLetterFolderButton, "Export", "Exportieren"},
    {cmd::kFileMruFirst, "Opens this recording", "Öffnet diese Aufzeichnung"},
    {cmd::kFileMruFirst + 1, "Opens this recording", "Öffnet diese Aufzeichnung"},
    {cmd::kFileMruFirst + 2, "Opens this recording", "Öffnet diese Aufzeichnung"},
    {cmd::kFileMruLast, "Opens this recording", "Öffnet diese Aufzeichnung"},
    {analysis::kStringRedoSTQuestion,
     "The beats of a range of a minute or more were relabelled, which changes the ST measurements.\n"
     "Do you want to run the ST analysis again now?\n"
     "No marks the ST results as out of date.",
     "Die Schläge eines Bereichs von einer Minute oder mehr wurden neu klassifiziert; das ändert die "
     "ST-Messungen.\nMöchten Sie die ST-Analyse jetzt erneut durchführen?\n"
     "Mit Nein werden die ST-Ergebnisse als veraltet markiert."},
    // The lock-key panes of the status bar.
    {ids::kIndicatorCaps, "CAP", "UF"},
    {ids::kIndicatorNum, "NUM", "NUM"},
    {ids::kIndicatorScroll, "SCRL", "RF"},
    // The pacemaker class names while the profile holds their defaults.
    {kPacemakerNameStringFirst + 0, "PM Template 1A", "SM-Klasse 1A"},
    {kPacemakerNameStringFirst + 1, "PM Template 1B", "SM-Klasse 1B"},
    {kPacemakerNameStringFirst + 2, "PM Template 2A", "SM-Klasse 2A"},
    {kPacemakerNameStringFirst + 3, "PM Template 2B", "SM-Klasse 2B"},
    {kPacemakerNameStringFirst + 4, "PM Template 2C", "SM-Klasse 2C"},
    {kPacemakerNameStringFirst + 5, "PM Template 3A", "SM-Klasse 3A"},
    {kPacemakerNameStringFirst + 6, "PM Template 3B", "SM-Klasse 3B"},
    {kPacemakerNameStringFirst + 7, "PM Template 4A", "SM-Klasse 4A"},
    {kPacemakerNameStringFirst + 8, "PM Template 4B", "SM-Klasse 4B"},
    {kPacemakerNameStringFirst + 9, "PM Template 4C", "SM-Klasse 4C"},
    {kPacemakerNameStringFirst + 10, "PM Template 5A", "SM-Klasse 5A"},
    {kPacemakerNameStringFirst + 11, "PM Template 5B", "SM-Klasse 5B"},
    {kPacemakerNameStringFirst + 12, "PM Template 6", "SM-Klasse 6"},
    // The menus' lines.
    {kMenuFileNew, "&New\tCtrl+N", "&Neu\tStrg+N"},
    {kMenuFileOpen, "&Open...\tCtrl+O", "Ö&ffnen...\tStrg+O"},
    {kMenuFileClose, "&Close", "S&chließen"},
    {kMenuFileSave, "&Save\tCtrl+S", "&Speichern\tStrg+S"},
    {kMenuAppExit, "E&xit", "&Beenden"},
    {kMenuReadRecorder, "&Read recorder...", "Rekorder &auslesen..."},
    {kMenuImportRawFile, "Import &SD card...", "&SD-Karte einlesen..."},
    {kMenuImportRawFiles, "Import several SD &cards...", "Mehrere SD-Karten &einlesen..."},
    {kMenuReadTape, "Read &tape...", "&Kassette einlesen..."},
    {kPopupMonitor, "&Monitor", "&Monitor"},
    {kMenuStartMonitor, "&Start monitor", "Monitor &starten"},
    {kMenuMonitor, "Monitor &on (MON)", "Monitor &ein (MON)"},
    {kMenuStartStream, "Request &data (0x15)", "&Daten anfordern (0x15)"},
    {kMenuExitMonitor, "Monitor o&ff (ExMON)", "Monitor &aus (ExMON)"},
    {kMenuReset, "&Reset", "&Zurücksetzen (Reset)"},
    {kMenuSetup, "Set&up mode (SET)", "Ei&nstellmodus (SET)"},
    {kMenuExitSetup, "&Leave setup mode (ExSET)", "Einstellmodus &verlassen (ExSET)"},
    {kMenuRecord, "Start re&cording (REC)", "Aufzei&chnung starten (REC)"},
    {kMenuReview, "Re&view mode (REV)", "&Wiedergabemodus (REV)"},
    {kMenuExitReview, "Leave review mode (E&xREV)", "Wiedergabemodus ver&lassen (ExREV)"},
    {kMenuTest, "&Test (TST)", "&Test (TST)"},
    {kMenuPowerOff, "&Power off (POff)", "A&usschalten (POff)"},
    {kMenuAnalyzeRecording, "&Analyse recording", "Aufzeichnung &analysieren"},
    {kMenuRecomputeEvents, "Recompute &events", "&Ereignisse neu berechnen"},
    {kMenuRepeatSTAnalysis, "Repeat &ST analysis", "&ST-Analyse wiederholen"},
    {kMenuPacemakerAnalysis, "Repeat &pacemaker analysis", "Schritt&macheranalyse wiederholen"},
    {kMenuRemoveUserEvents, "Remove &user events", "&Benutzerereignisse entfernen"},
    {kMenuAnalysisOptions, "Analysis se&ttings...", "Analyseeins&tellungen..."},
    {kMenuNavigation, "&Navigation", "&Navigation"},
    {kMenuChannelView, "&ECG page", "&EKG-Seite"},
    {kMenuTrendBelow, "Heart-rate &trend below", "Herzfrequenz&trend darunter"},
    {kMenuStripBelow, "ECG &strip below", "EKG-&Streifen darunter"},
    {kMenuHourlyBarGraphs, "Hourly &bar graphs", "Stündliche &Balkengrafiken"},
    {kMenuSTTrend, "ST t&rend", "ST-T&rend"},
    {kMenuTemplateBrowser, "Te&mplate classes", "Schlag&klassen"},
    {kMenuSampleWindows, "ECG s&amples", "EKG-Beis&piele"},
    {kMenuHeartRateVariability, "Heart-rate &variability", "Herzfrequenz&variabilität"},
    {kMenuPacemakerTemplates, "&Pacemaker templates", "Schritt&macherklassen"},
    {kMenuStatistics, "Stat&istics", "St&atistik"},
    {kMenuHeartRateNavigator, "&Heart-rate navigator", "&Herzfrequenznavigator"},
    {kMenuFirstSpan, "&First time span", "Erste &Zeitspanne"},
    {kMenuPreviousSpan, "Previo&us time span", "V&orige Zeitspanne"},
    {kMenuNextSpan, "Ne&xt time span", "Nä&chste Zeitspanne"},
    {kMenuLastSpan, "&Last time span", "&Letzte Zeitspanne"},
    {kPopupGoTo, "&Go to", "&Gehe zu"},
    {kMenuGoToStart, "&Start\tCtrl+Home", "&Anfang\tStrg+Pos1"},
    {kMenuPreviousEvent, "&Previous event\tShift+F3", "&Voriges Ereignis\tUmschalt+F3"},
    {kMenuNextEvent, "&Next event\tF3", "&Nächstes Ereignis\tF3"},
    {kMenuSetMark, "Set &mark\tCtrl+M", "&Marke setzen\tStrg+M"},
    {kMenuReturnToMark, "&Return to mark\tCtrl+G", "&Zurück zur Marke\tStrg+G"},
    {kMenuGoToHRMin, "Lowest &heart rate\tCtrl+1", "Niedrigste &Herzfrequenz\tStrg+1"},
    {kMenuGoToHRMax, "Highest heart rate\tCtrl+2", "Höchste Herzfrequenz\tStrg+2"},
    {kMenuGoToSinusHRMin, "Lowest s&inus rate\tCtrl+3", "Niedrigste &Sinusfrequenz\tStrg+3"},
    {kMenuGoToSinusHRMax, "Highest sinus rate\tCtrl+4", "Höchste Sinusfrequenz\tStrg+4"},
    {kMenuGoToRRMin, "Shor&test RR interval\tCtrl+5", "Kürzestes &RR-Intervall\tStrg+5"},
    {kMenuGoToRRMax, "Longest RR interval\tCtrl+6", "Längstes RR-Intervall\tStrg+6"},
    {kMenuGoToNNMin, "Shortest NN inter&val\tCtrl+7", "Kürzestes NN-&Intervall\tStrg+7"},
    {kMenuGoToNNMax, "Longest NN interval\tCtrl+8", "Längstes NN-Intervall\tStrg+8"},
    {kMenuGoToLongestBradycardia, "Longest bradycardia", "Längste Bradykardie"},
    {kMenuGoToLongestTachycardia, "Longest tachycardia", "Längste Tachykardie"},
    {kMenuGoToLongestVt, "Longest VT", "Längste VT"},
    {kMenuGoToFastestVt, "Fastest VT", "Schnellste VT"},
    {kMenuGoToLongestVBigeminy, "Longest V bigeminy", "Längster V-Bigeminus"},
    {kMenuGoToFastestVBigeminy, "Fastest V bigeminy", "Schnellster V-Bigeminus"},
    {kMenuGoToLongestVTrigeminy, "Longest V trigeminy", "Längster V-Trigeminus"},
    {kMenuGoToFastestVTrigeminy, "Fastest V trigeminy", "Schnellster V-Trigeminus"},
    {kMenuGoToLongestSvt, "Longest SVT", "Längste SVT"},
    {kMenuGoToFastestSvt, "Fastest SVT", "Schnellste SVT"},
    {kMenuMoveEpisodeTable, "M&ove ST episode table\tCtrl+F7", "ST-Episodentabelle versch&ieben\tStrg+F7"},
    {kMenuPrintWholeReport, "&Print report...", "Bericht &drucken..."},
    {kMenuFilePrint, "Print &directly...\tCtrl+P", "Dru&cken...\tStrg+P"},
    {kPopupPrintPart, "Print p&art", "&Teil drucken"},
    {kMenuFilePrintPreview, "Print pre&view", "&Seitenansicht"},
    {kMenuExportReportPdf, "Report as PD&F", "Bericht als PD&F"},
    {kMenuRRExport, "&RR intervals as text...", "&RR-Intervalle als Text..."},
    {kMenuLetterExport, "&Letters as RTF...", "Arzt&briefe als RTF..."},
    {kMenuPrintOptions, "Print &options...", "Druck&optionen..."},
    {kMenuPrintEnvelopes, "&Envelopes...", "&Umschläge..."},
    {kMenuNarrativeTest, "&Narrative test...", "&Arztbrief testen..."},
    {kMenuSend, "&Send...", "S&enden..."},
    {kMenuArchiveCopy, "Ar&chive copy...", "Archiv&kopie..."},
    {kMenuArchiveCopyAll, "Archive copy of ne&w recordings...", "Archivkopie &neuer Aufzeichnungen..."},
    {kMenuArchiveCopyTo, "Chosen recordings &to the archive...", "Gewählte Aufzeichnungen &ins Archiv..."},
    {kMenuArchiveCopyFrom, "Chosen recordings fro&m the archive...",
     "Gewählte Aufzeichnungen aus de&m Archiv..."},
    {kMenuGDTSendResult, "&GDT: send result", "&GDT: Befund senden"},
    {kMenuGDTTakePatient, "GDT: ta&ke patient data", "GDT: &Patientendaten übernehmen"},
    {kPopupTools, "&Tools", "E&xtras"},
    {kMenuBatchAnalysis, "&Batch analysis...", "&Batch-Analyse..."},
    {kMenuDiscardAnalysis, "Discard anal&ysis", "Analyse &verwerfen"},
    {kMenuExportBin, "BIN &export...", "BI&N-Export..."},
    {kMenuExportBinMultiple, "BIN export of se&veral recordings...",
     "BIN-Export &mehrerer Aufzeichnungen..."},
    {kMenuExportRRMultiple, "&RR export of several recordings...", "&RR-Export mehrerer Aufzeichnungen..."},
    {kMenuImportAhaFiles, "Import &AHA files...", "&AHA-Dateien importieren..."},
    {kMenuImportKEKGFiles, "Import &KEKG files...", "&KEKG-Dateien importieren..."},
    {kMenuDumpDocument, "Dia&gnostic list files", "Dia&gnoselisten schreiben"},
    {kMenuSaveOldFormat, "Save in &old file format", "Im alten &Dateiformat speichern"},
    {kMenuRecorderTest, "Re&corder test...", "Rekorder&test..."},
    {kMenuZK131Test, "ZK-131 command &tester...", "&ZK-131-Befehlstester..."},
    {kMenuUsbTest, "&USB test...", "&USB-Test..."},
    {kMenuRawDataTest, "Ra&w data test...", "R&ohdatentest..."},
    {kMenuWriteRecordingRawFile, "Recording as RAW &image...", "Aufzeichnung als RAW-Bi&ld..."},
    {kMenuCheckRawFile, "C&heck RAW file...", "RAW-Datei &prüfen..."},
    {kMenuCheckCmpFile, "Check C&MP file...", "&CMP-Datei prüfen..."},
    {kMenuRepairFiles, "Re&pair files...", "Date&ien reparieren..."},
    {kMenuConvertAhaSignalFile, "Widen re&ference signal file...", "Referenzsignaldatei &erweitern..."},
    {kMenuValidationBatchAHA, "Analyse AHA reference records", "AHA-Referenzaufzeichnungen auswerten"},
    {kMenuValidationBatchMIT, "Analyse MIT reference records", "MIT-Referenzaufzeichnungen auswerten"},
    {kMenuValidationBatchESC, "Analyse ST-T reference records", "ST-T-Referenzaufzeichnungen auswerten"},
    {kMenuAnnotationStatisticAHA, "AHA statistic", "AHA-Statistik"},
    {kMenuAnnotationStatisticMIT, "MIT statistic", "MIT-Statistik"},
    {kMenuSTStatistic, "ST-T statistic", "ST-T-Statistik"},
    {kMenuPatientData, "&Patient data...", "&Patientendaten..."},
    {kMenuEditDiagnosis, "&Diagnosis...", "&Diagnose..."},
    {kMenuThreeTexts, "&Texts...", "&Texte..."},
    {kMenuPacemakerTexts, "Pacemaker &names...", "Schrittmacher&namen..."},
    {kMenuUserId, "&User ID...", "&Benutzerkennung..."},
    {kMenuDisplaySpeedSheet, "ECG &speed and amplitude...", "EKG-&Geschwindigkeit und -Amplitude..."},
    {kMenuHeartRateSheet, "Heart-rate &averaging...", "Herzfrequenz-&Mittelung..."},
    {kMenuChannelsSheet, "&Channels...", "&Kanäle..."},
    {kMenuOptions, "&Options...", "&Optionen..."},
    {kMenuAppAbout, "&About ZK-470...", "&Info über ZK-470..."},
    {kPopupOpen, "Open", "Öffnen"},
    {kMenuFileOpenNoKey, "&Open...", "Ö&ffnen..."},
    {kMenuFileNewNoKey, "&New", "&Neu"},
    {kPopupRecorder, "Recorder", "Rekorder"},
    {kPopupPrint, "Print", "Drucken"},
    {kPopupSave, "Save", "Speichern"},
    {kMenuFileSaveNoKey, "&Save", "&Speichern"},
    {kMenuFileSaveAs, "Save &as...", "Speichern &unter..."},
    {kPopupSend, "Send", "Senden"},
    {kMenuSendReportPdf, "Send &report as PDF...", "&Bericht als PDF senden..."},
    {kMenuSendRecording, "Send r&ecording...", "&Aufzeichnung senden..."},
    {kPopupAnalysis, "Analysis", "Analyse"},
    {ids::kIdsPdfLibraryError, "Internal PDF Library Error!", "Interner Fehler der PDF-Bibliothek!"},
    {ids::kIdsEngineError, "Error", "Fehler"},
    {ids::kIdsNoRawFileIn, "In %s no RAW File was found !", "In %s wurde keine RAW-Datei gefunden!"},
    {ids::kIdsInsufficientSpaceIn, "Insufficient space in %s !", "Nicht genügend Speicherplatz in %s!"},
    {ids::kIdsRawNeedsCardRecording, "Error: Can only create RAW-file when current file was taken by ZK-131",
     "Fehler: Eine RAW-Datei kann nur aus einer Aufzeichnung des ZK-131 erstellt werden."},
    {ids::kIdsFinished, "Finished", "Fertig"},
    {ids::kIdsBetaVersion,
     "BETA-VERSION: %s\n\nThis BETA-VERSION is provided AS IS without any warranty !\n\nOnly use "
     "TEST-DATAFILES to evaluate, especially it can\nNOT BE GUARANTEED that QRS-Files modified by this "
     "BETA-VERSION\nwill be readable by future release versions !\n\nBETA-VERSIONS will not be supported !",
     "BETA-VERSION: %s\n\nDiese BETA-VERSION wird ohne jede Gewährleistung bereitgestellt!\n\nVerwenden "
     "Sie zur Erprobung nur TEST-DATEIEN; insbesondere kann NICHT\nGARANTIERT werden, dass von dieser "
     "BETA-VERSION geänderte QRS-Dateien\nvon künftigen Versionen gelesen werden können!\n\nFür "
     "BETA-VERSIONEN gibt es keine Unterstützung!"},
    {ids::kIdsFileExistsOverwrite, "File \n\n%s\n\nalready exists !\n\nOverwrite ?",
     "Die Datei \n\n%s\n\nist bereits vorhanden!\n\nÜberschreiben?"},
    {ids::kIdsExportingRR, "Exporting RR - distances", "RR-Abstände werden exportiert"},
    {ids::kIdsExporting, "Exporting....", "Exportieren...."},
    {ids::kIdsRROpenFailed, "Error opening RR-File", "Fehler beim Öffnen der RR-Datei"},
    {ids::kIdsImportedNotOpened, "Error opening %s !", "Fehler beim Öffnen von %s!"},
    {ids::kIdsRawFileFilter, "RAW files (*.RAW)|*.RAW|All files (*.*)|*.*||",
     "RAW-Dateien (*.RAW)|*.RAW|Alle Dateien (*.*)|*.*||"},
    {ids::kIdsRawFilesToRead, "RAW files (*.RAW)|*.RAW||", "RAW-Dateien (*.RAW)|*.RAW||"},
    {ids::kIdsRawReadingCaption, "Reading", "Lesen"},
    {ids::kIdsOtherInstanceRaised,
     "The program is already running. Its window has been brought to the front: go on working there.",
     "Das Programm läuft bereits. Sein Fenster wurde in den Vordergrund geholt: Arbeiten Sie dort weiter."},
    {ids::kIdsOtherInstanceSilent,
     "The program is already running, but it did not answer within %s seconds. Wait until it responds, or "
     "end it and start the program again.",
     "Das Programm läuft bereits, hat aber nicht innerhalb von %s Sekunden geantwortet. Warten Sie, bis es "
     "reagiert, oder beenden Sie es und starten Sie das Programm erneut."},
    {ids::kIdsReportPdfNotWritten, "The report could not be written as a PDF file:\n\n%s\n\n%s",
     "Der Bericht konnte nicht als PDF-Datei geschrieben werden:\n\n%s\n\n%s"},
    {ids::kIdsReportPdfWrittenOnly, "The report was written as a PDF file:\n\n%s\n\n%s",
     "Der Bericht wurde als PDF-Datei geschrieben:\n\n%s\n\n%s"},
    {ids::kIdsReportPdfNotFinalized,
     "The recording could not be marked finalized; its files keep their names.\n%s",
     "Die Aufzeichnung konnte nicht als abgeschlossen gekennzeichnet werden; ihre Dateien behalten ihre "
     "Namen.\n%s"},
    {ids::kIdsPdfReasonNotAFile,
     "Its name is taken by a folder, a pipe or a device. Remove or rename it, then export the report again.",
     "Ihr Name ist durch einen Ordner, eine Pipe oder ein Gerät belegt. Entfernen oder benennen Sie es um "
     "und "
     "exportieren Sie den Bericht erneut."},
    {ids::kIdsPdfReasonReadOnly,
     "The disk is read-only (write-protected). Copy the recording to a writable disk and export the report "
     "there.",
     "Der Datenträger ist schreibgeschützt. Kopieren Sie die Aufzeichnung auf einen beschreibbaren "
     "Datenträger "
     "und exportieren Sie den Bericht dort."},
    {ids::kIdsPdfReasonNoPermission,
     "No file may be made in this folder. Ask your administrator for write access, or copy the recording to "
     "a "
     "folder you may write to.",
     "In diesem Ordner darf keine Datei angelegt werden. Bitten Sie Ihren Administrator um Schreibrechte "
     "oder "
     "kopieren Sie die Aufzeichnung in einen Ordner, in den Sie schreiben dürfen."},
    {ids::kIdsPdfReasonDiskFull,
     "The disk is full: %s free, %s needed. Delete or archive old recordings, then export the report again.",
     "Der Datenträger ist voll: %s frei, %s nötig. Löschen oder archivieren Sie alte Aufzeichnungen und "
     "exportieren Sie den Bericht erneut."},
    {ids::kIdsPdfReasonSystem, "The system reports: %s", "Das System meldet: %s"},
};

// Menus

// Stands for the report parts' lines, one for each part that has one, in the part table's order;
// their texts come with the parts.
constexpr int kPrintPartLines = -2;

// Each line gives its depth, its command and its text id. Command 0 opens a pop-up, -1 is a
// separator and kPrintPartLines stands for many lines. The order carries the structure: the File
// title at depth 0 takes the depth 1 lines after it until the next depth 0 line, and the Monitor
// line at depth 1 takes the depth 2 lines after it. A pop-up line moved without its followers
// leaves them to the pop-up before, or has them skipped when no pop-up of that depth is open. Of
// the four recent-file numbers, the first alone has a line.
constexpr MenuLine kMainMenu[] = {
    {0, 0, ids::kIdsMenuFile},
    {1, cmd::kFileNew, kMenuFileNew},
    {1, cmd::kFileOpen, kMenuFileOpen},
    {1, cmd::kFileClose, kMenuFileClose},
    {1, cmd::kFileSave, kMenuFileSave},
    {1, -1},
    {1, cmd::kFileMruFirst, ids::kIdsRecentFileEmpty},
    {1, -1},
    {1, cmd::kAppExit, kMenuAppExit},
    {0, 0, ids::kIdsMenuRecorder},
    {1, cmd::kReadRecorder, kMenuReadRecorder},
    {1, cmd::kImportRawFile, kMenuImportRawFile},
    {1, cmd::kImportRawFiles, kMenuImportRawFiles},
    {1, cmd::kReadTape, kMenuReadTape},
    {1, -1},
    {1, 0, kPopupMonitor},
    {2, CRecorderArea::kCmdStartMonitor, kMenuStartMonitor},
    {2, CRecorderArea::kCmdMonitor, kMenuMonitor},
    {2, CRecorderArea::kCmdStartStream, kMenuStartStream},
    {2, CRecorderArea::kCmdExitMonitor, kMenuExitMonitor},
    {2, -1},
    {2, CRecorderArea::kCmdReset, kMenuReset},
    {2, CRecorderArea::kCmdSetup, kMenuSetup},
    {2, CRecorderArea::kCmdExitSetup, kMenuExitSetup},
    {2, CRecorderArea::kCmdRecord, kMenuRecord},
    {2, CRecorderArea::kCmdReview, kMenuReview},
    {2, CRecorderArea::kCmdExitReview, kMenuExitReview},
    {2, CRecorderArea::kCmdTest, kMenuTest},
    {2, CRecorderArea::kCmdPowerOff, kMenuPowerOff},
    {0, 0, ids::kIdsMenuAnalysis},
    {1, cmd::kAnalyzeRecording, kMenuAnalyzeRecording},
    {1, cmd::kRecomputeEvents, kMenuRecomputeEvents},
    {1, cmd::kRepeatSTAnalysis, kMenuRepeatSTAnalysis},
    {1, cmd::kPacemakerAnalysis, kMenuPacemakerAnalysis},
    {1, cmd::kRemoveUserEvents, kMenuRemoveUserEvents},
    {1, -1},
    {1, cmd::kAnalysisOptions, kMenuAnalysisOptions},
    {0, 0, ids::kIdsMenuView},
    {1, cmd::kNavigation, kMenuNavigation},
    {1, cmd::kChannelView, kMenuChannelView},
    {1, cmd::kTrendBelow, kMenuTrendBelow},
    {1, cmd::kStripBelow, kMenuStripBelow},
    {1, -1},
    {1, cmd::kHourlyBarGraphs, kMenuHourlyBarGraphs},
    {1, cmd::kSTTrend, kMenuSTTrend},
    {1, cmd::kTemplateBrowser, kMenuTemplateBrowser},
    {1, cmd::kSampleWindows, kMenuSampleWindows},
    {1, cmd::kHeartRateVariability, kMenuHeartRateVariability},
    {1, cmd::kPacemakerTemplates, kMenuPacemakerTemplates},
    {1, cmd::kStatistics, kMenuStatistics},
    {1, cmd::kHeartRateNavigator, kMenuHeartRateNavigator},
    {1, -1},
    {1, cmd::kFirstSpan, kMenuFirstSpan},
    {1, cmd::kPreviousSpan, kMenuPreviousSpan},
    {1, cmd::kNextSpan, kMenuNextSpan},
    {1, cmd::kLastSpan, kMenuLastSpan},
    {1, -1},
    {1, 0, kPopupGoTo},
    {2, cmd::kGoToStart, kMenuGoToStart},
    {2, -1},
    {2, cmd::kPreviousEvent, kMenuPreviousEvent},
    {2, cmd::kNextEvent, kMenuNextEvent},
    {2, -1},
    {2, cmd::kSetMark, kMenuSetMark},
    {2, cmd::kReturnToMark, kMenuReturnToMark},
    {2, -1},
    {2, cmd::kGoToHRMin, kMenuGoToHRMin},
    {2, cmd::kGoToHRMax, kMenuGoToHRMax},
    {2, cmd::kGoToSinusHRMin, kMenuGoToSinusHRMin},
    {2, cmd::kGoToSinusHRMax, kMenuGoToSinusHRMax},
    {2, cmd::kGoToRRMin, kMenuGoToRRMin},
    {2, cmd::kGoToRRMax, kMenuGoToRRMax},
    {2, cmd::kGoToNNMin, kMenuGoToNNMin},
    {2, cmd::kGoToNNMax, kMenuGoToNNMax},
    {2, -1},
    {2, cmd::kGoToLongestBradycardia, kMenuGoToLongestBradycardia},
    {2, cmd::kGoToLongestTachycardia, kMenuGoToLongestTachycardia},
    {2, cmd::kGoToLongestVt, kMenuGoToLongestVt},
    {2, cmd::kGoToFastestVt, kMenuGoToFastestVt},
    {2, cmd::kGoToLongestVBigeminy, kMenuGoToLongestVBigeminy},
    {2, cmd::kGoToFastestVBigeminy, kMenuGoToFastestVBigeminy},
    {2, cmd::kGoToLongestVTrigeminy, kMenuGoToLongestVTrigeminy},
    {2, cmd::kGoToFastestVTrigeminy, kMenuGoToFastestVTrigeminy},
    {2, cmd::kGoToLongestSvt, kMenuGoToLongestSvt},
    {2, cmd::kGoToFastestSvt, kMenuGoToFastestSvt},
    {1, -1},
    {1, CSTTrendWnd::kCmdMoveEpisodeTable, kMenuMoveEpisodeTable},
    {0, 0, ids::kIdsMenuReport},
    {1, cmd::kPrintWholeReport, kMenuPrintWholeReport},
    {1, cmd::kFilePrint, kMenuFilePrint},
    {1, 0, kPopupPrintPart},
    {2, kPrintPartLines},
    {1, cmd::kFilePrintPreview, kMenuFilePrintPreview},
    {1, cmd::kExportReportPdf, kMenuExportReportPdf},
    {1, export_cmd::kRRExport, kMenuRRExport},
    {1, export_cmd::kLetterExport, kMenuLetterExport},
    {1, cmd::kPrintOptions, kMenuPrintOptions},
    {1, cmd::kPrintEnvelopes, kMenuPrintEnvelopes},
    {1, cmd::kNarrativeTest, kMenuNarrativeTest},
    {1, cmd::kSend, kMenuSend},
    {1, -1},
    {1, cmd::kArchiveCopy, kMenuArchiveCopy},
    {1, cmd::kArchiveCopyAll, kMenuArchiveCopyAll},
    {1, export_cmd::kArchiveCopyTo, kMenuArchiveCopyTo},
    {1, export_cmd::kArchiveCopyFrom, kMenuArchiveCopyFrom},
    {1, -1},
    {1, cmd::kGDTSendResult, kMenuGDTSendResult},
    {1, cmd::kGDTTakePatient, kMenuGDTTakePatient},
    {0, 0, kPopupTools},
    {1, cmd::kBatchAnalysis, kMenuBatchAnalysis},
    {1, cmd::kDiscardAnalysis, kMenuDiscardAnalysis},
    {1, -1},
    {1, cmd::kExportBin, kMenuExportBin},
    {1, cmd::kExportBinMultiple, kMenuExportBinMultiple},
    {1, cmd::kExportRRMultiple, kMenuExportRRMultiple},
    {1, cmd::kImportAhaFiles, kMenuImportAhaFiles},
    {1, cmd::kImportKEKGFiles, kMenuImportKEKGFiles},
    {1, -1},
    {1, cmd::kDumpDocument, kMenuDumpDocument},
    {1, cmd::kSaveOldFormat, kMenuSaveOldFormat},
    {1, -1},
    {1, cmd::kRecorderTest, kMenuRecorderTest},
    {1, cmd::kZK131Test, kMenuZK131Test},
    {1, cmd::kUsbTest, kMenuUsbTest},
    {1, cmd::kRawDataTest, kMenuRawDataTest},
    {1, cmd::kWriteRecordingRawFile, kMenuWriteRecordingRawFile},
    {1, -1},
    {1, cmd::kCheckRawFile, kMenuCheckRawFile},
    {1, cmd::kCheckCmpFile, kMenuCheckCmpFile},
    {1, cmd::kRepairFiles, kMenuRepairFiles},
    {1, cmd::kConvertAhaSignalFile, kMenuConvertAhaSignalFile},
    {1, -1},
    {1, cmd::kValidationBatchAHA, kMenuValidationBatchAHA},
    {1, cmd::kValidationBatchMIT, kMenuValidationBatchMIT},
    {1, cmd::kValidationBatchESC, kMenuValidationBatchESC},
    {1, cmd::kAnnotationStatisticAHA, kMenuAnnotationStatisticAHA},
    {1, cmd::kAnnotationStatisticMIT, kMenuAnnotationStatisticMIT},
    {1, cmd::kSTStatistic, kMenuSTStatistic},
    {0, 0, ids::kIdsMenuOptions},
    {1, cmd::kPatientData, kMenuPatientData},
    {1, cmd::kEditDiagnosis, kMenuEditDiagnosis},
    {1, cmd::kThreeTexts, kMenuThreeTexts},
    {1, cmd::kPacemakerTexts, kMenuPacemakerTexts},
    {1, cmd::kUserId, kMenuUserId},
    {1, -1},
    {1, document_sheets::kDisplaySpeedSheet, kMenuDisplaySpeedSheet},
    {1, document_sheets::kHeartRateSheet, kMenuHeartRateSheet},
    {1, document_sheets::kChannelsSheet, kMenuChannelsSheet},
    {1, -1},
    {1, cmd::kOptions, kMenuOptions},
    {0, 0, ids::kIdsMenuHelp},
    {1, cmd::kAppAbout, kMenuAppAbout},
};

// The drop-down menus of the main toolbar: the first pop-up is what the arrow shows.
constexpr MenuLine kOpenMenu[] = {
    {0, 0, kPopupOpen},
    {1, cmd::kFileOpen, kMenuFileOpenNoKey},
    {1, cmd::kFileNew, kMenuFileNewNoKey},
    {1, cmd::kFileClose, kMenuFileClose},
};
// The first four commands of the main Recorder menu, with the tape moved ahead of the SD cards.
// The depth 0 line makes the pop-up; an entry written at depth 0 would land beside it in the root,
// outside what the arrow shows.
constexpr MenuLine kRecorderMenu[] = {
    {0, 0, kPopupRecorder},
    {1, cmd::kReadRecorder, kMenuReadRecorder},
    {1, cmd::kReadTape, kMenuReadTape},
    {1, cmd::kImportRawFile, kMenuImportRawFile},
    {1, cmd::kImportRawFiles, kMenuImportRawFiles},
};
// Both entries also stand in the main Report menu under the same text ids, so a new wording there
// changes this drop-down too.
constexpr MenuLine kPrintMenu[] = {
    {0, 0, kPopupPrint},
    {1, cmd::kPrintWholeReport, kMenuPrintWholeReport},
    {1, cmd::kNarrativeTest, kMenuNarrativeTest},
};
// Save as has its place here and has no line in kMainMenu, so dropping this line would take the
// command out of the menus of this table set altogether. Save uses the text without a key.
constexpr MenuLine kSaveMenu[] = {
    {0, 0, kPopupSave},
    {1, cmd::kFileSave, kMenuFileSaveNoKey},
    {1, cmd::kFileSaveAs, kMenuFileSaveAs},
};
// These two commands stand in no other menu table here. The main menu offers the single kSend
// entry instead, and the main toolbar has a button for kSendRecording besides the one for kSend.
constexpr MenuLine kSendMenu[] = {
    {0, 0, kPopupSend},
    {1, cmd::kSendReportPdf, kMenuSendReportPdf},
    {1, cmd::kSendRecording, kMenuSendRecording},
};
// Repeats the start of the main Analysis menu in the same order. Removing the user events and the
// analysis settings have no line here and are reached through the main menu.
constexpr MenuLine kAnalysisMenu[] = {
    {0, 0, kPopupAnalysis},
    {1, cmd::kAnalyzeRecording, kMenuAnalyzeRecording},
    {1, cmd::kRecomputeEvents, kMenuRecomputeEvents},
    {1, cmd::kRepeatSTAnalysis, kMenuRepeatSTAnalysis},
    {1, cmd::kPacemakerAnalysis, kMenuPacemakerAnalysis},
};
// Ties each line table to the number it is loaded by. Two names look alike in each drop-down's
// row: ids::kOpenMenu is the number 130, the bare kOpenMenu the line table above. The main menu
// goes under kDocumentResource, 305, the number that also stands for the document string and the
// menu images; they do not clash, because menus, strings and toolbars are looked up separately.
// The registry stores the addresses of these rows, so the array must keep static storage.
constexpr MenuTemplate kMenus[] = {
    {ids::kDocumentResource, kMainMenu}, {ids::kOpenMenu, kOpenMenu}, {ids::kRecorderMenu, kRecorderMenu},
    {ids::kPrintMenu, kPrintMenu},       {ids::kSaveMenu, kSaveMenu}, {ids::kSendMenu, kSendMenu},
    {ids::kAnalysisMenu, kAnalysisMenu},
};

// The keys the main menu shows after its entries. Ctrl with a digit, F3 and Ctrl+F7 are taken by
// no screen.
constexpr int kVkF3 = win::kVkF1 + 2;
// Each row is a key, whether Ctrl and Shift are held, and the command. No two rows share all
// three, so the order of the rows does not matter to FindAccelerator. F3 stands twice, with Shift
// for the previous event and without it for the next. Letters are written in upper case because
// the key is compared as a plain number. kVkF3 is derived from F1 plus 2, as the function keys are
// numbered one after the other. The labels in kCoreTexts repeat these keys as text, so both have
// to change together.
constexpr Accelerator kMainAccelerators[] = {
    {'N', true, false, cmd::kFileNew},
    {'O', true, false, cmd::kFileOpen},
    {'S', true, false, cmd::kFileSave},
    {'P', true, false, cmd::kFilePrint},
    {win::kVkHome, true, false, cmd::kGoToStart},
    {kVkF3, false, true, cmd::kPreviousEvent},
    {kVkF3, false, false, cmd::kNextEvent},
    {'M', true, false, cmd::kSetMark},
    {'G', true, false, cmd::kReturnToMark},
    {'1', true, false, cmd::kGoToHRMin},
    {'2', true, false, cmd::kGoToHRMax},
    {'3', true, false, cmd::kGoToSinusHRMin},
    {'4', true, false, cmd::kGoToSinusHRMax},
    {'5', true, false, cmd::kGoToRRMin},
    {'6', true, false, cmd::kGoToRRMax},
    {'7', true, false, cmd::kGoToNNMin},
    {'8', true, false, cmd::kGoToNNMax},
    {win::kVkF7, true, false, CSTTrendWnd::kCmdMoveEpisodeTable},
};

// Toolbars

// Index 4 is the separator of the GDT group: the main view deletes it with the group's buttons
// when the GDT link is off.
constexpr ToolbarButtonTemplate kMainToolbar[] = {
    {cmd::kFileOpen, ToolGlyph::kOpen},
    {cmd::kFileSave, ToolGlyph::kSave},
    {0, ToolGlyph::kNone},
    {cmd::kReadRecorder, ToolGlyph::kRecorder},
    {0, ToolGlyph::kNone},
    {cmd::kGDTTakePatient, ToolGlyph::kGdtTake},
    {cmd::kGDTSendResult, ToolGlyph::kGdtSend},
    {0, ToolGlyph::kNone},
    {cmd::kAnalyzeRecording, ToolGlyph::kAnalysis},
    {cmd::kPreviousPage, ToolGlyph::kPagePrevious},
    {cmd::kNextPage, ToolGlyph::kPageNext},
    {cmd::kPrintWholeReport, ToolGlyph::kPrint},
    {cmd::kSend, ToolGlyph::kMail},
    {cmd::kSendRecording, ToolGlyph::kQrs},
    {0, ToolGlyph::kNone},
    {cmd::kAppAbout, ToolGlyph::kAbout},
};
// Button 33312 becomes the place of the time-span combo box.
constexpr ToolbarButtonTemplate kTimeSpanToolbar[] = {
    {cmd::kTimeSpan, ToolGlyph::kNone},
};
// The images the menus show beside their entries.
constexpr ToolbarButtonTemplate kMenuImages[] = {
    {cmd::kFileOpen, ToolGlyph::kOpen},          {cmd::kFileSave, ToolGlyph::kSave},
    {cmd::kReadRecorder, ToolGlyph::kRecorder},  {cmd::kAnalyzeRecording, ToolGlyph::kAnalysis},
    {cmd::kPrintWholeReport, ToolGlyph::kPrint}, {cmd::kSend, ToolGlyph::kMail},
    {cmd::kAppAbout, ToolGlyph::kAbout},         {cmd::kPdfImage, ToolGlyph::kPdf},
    {cmd::kQrsImage, ToolGlyph::kQrs},
};

// Dialog templates

// Each dialog once: its frame and caption, then its controls, each with its text in both languages.
constexpr win::DialogRow kAbout{CAboutDlg::kTemplateId, "About", "Info", 243, 93};
// After id, kind and the two texts come x, y, width and height. The frame is 243 by 93 and keeps a
// margin of 7: the title row ends at 76 + 160 = 236, and the OK button at 186 + 50 = 236 and 72 +
// 14 = 86. The logo ends at 67, which sets the text column at 76. Labels that need no access have
// the id -1; the rows with empty texts have ids of their own, so that they can be reached once the
// dialog exists.
constexpr win::ControlRow kAboutControls[] = {
    {CAboutDlg::kLogoId, ControlKind::kStatic, "", "", 7, 7, 60, 60},
    {CAboutDlg::kTitleId, ControlKind::kStatic, "", "", 76, 10, 160, 10},
    {-1, ControlKind::kStatic, "Analysis version:", "Analyseversion:", 76, 26, 70, 8},
    {CAboutDlg::kVersionId, ControlKind::kStatic, "", "", 150, 26, 60, 8},
    {-1, ControlKind::kStatic, "Build:", "Build:", 76, 38, 70, 8},
    {CAboutDlg::kBuildId, ControlKind::kStatic, "", "", 150, 38, 60, 8},
    {CAboutDlg::kLinkId, ControlKind::kStatic, "", "", 76, 54, 160, 8},
    {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 186, 72, 50, 14},
};

// The three engine progress dialogs share one layout; Cancel is button 1060.
constexpr win::DialogRow kProgress{TAnalysisProgressDlg::kTemplateId, "Analysis", "Analyse", 240, 70};
// Differs from kProgress in its template id alone. The frame has to hold kProgressControls, so a
// change of size belongs in all three engine rows.
constexpr win::DialogRow kProgress2{TAnalysisProgressDlg2::kTemplateId, "Analysis", "Analyse", 240, 70};
// The caption is the one visible difference from the two other engine dialogs, as the controls are
// the same table.
constexpr win::DialogRow kVraProgress{TVraProgressDlg::kTemplateId, "Analysis (external library)",
                                      "Analyse (externe Bibliothek)", 240, 70};
// Laid out for a frame of 240 by 70: the path ends at 60 + 173, the bar at 7 + 226 and the Cancel
// button at 183 + 50, all at 233. The path is drawn without prefix handling because a folder name
// may hold an ampersand, which a static control would otherwise swallow and show as an underline:
// "A&B" would read "AB". The counts start as "0" and are right-aligned, so that the digits stay in
// line as the numbers grow. The three dialogs share these control ids as well as the layout.
constexpr win::ControlRow kProgressControls[] = {
    {-1, ControlKind::kStatic, "Recording:", "Aufzeichnung:", 7, 7, 50, 8},
    {AnalysisProgressIds::kPath, ControlKind::kStatic, "", "", 60, 7, 173, 8, win::kSsNoPrefix},
    {AnalysisProgressIds::kProgress, ControlKind::kProgressBar, "", "", 7, 22, 226, 10, win::kPbsSmooth},
    {-1, ControlKind::kStatic, "Normal beats:", "Normalschläge:", 7, 40, 70, 8},
    {AnalysisProgressIds::kNormalCount, ControlKind::kStatic, "0", "0", 80, 40, 50, 8, win::kSsRight},
    {-1, ControlKind::kStatic, "Ventricular beats:", "Ventrikuläre Schläge:", 7, 52, 70, 8},
    {AnalysisProgressIds::kVentricularCount, ControlKind::kStatic, "0", "0", 80, 52, 50, 8, win::kSsRight},
    {AnalysisProgressIds::kCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 183, 48, 50, 14},
};

// The ST analysis's progress: the recording, the minutes measured and Cancel (button 1060).
constexpr win::DialogRow kSTProgress{analysis::TSTProgressDlg::kTemplateId, "ST analysis", "ST-Analyse", 240,
                                     56};
// Uses the same ids for path, bar and Cancel as the engine dialogs, but has no rows for the beat
// counts, so code shared between them must not expect those controls here. Without the counts the
// button moves up from 48 to 38 and ends at 52, inside the frame's height of 56.
constexpr win::ControlRow kSTProgressControls[] = {
    {-1, ControlKind::kStatic, "Recording:", "Aufzeichnung:", 7, 7, 50, 8},
    {AnalysisProgressIds::kPath, ControlKind::kStatic, "", "", 60, 7, 173, 8, win::kSsNoPrefix},
    {AnalysisProgressIds::kProgress, ControlKind::kProgressBar, "", "", 7, 22, 226, 10, win::kPbsSmooth},
    {AnalysisProgressIds::kCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 183, 38, 50, 14},
};

// The wait dialogs of the analysis and the PDF export: one line of text.
constexpr win::ControlRow kSVRebuildControls[] = {
    {-1, ControlKind::kStatic, "The supraventricular template classes are being rebuilt. Please wait ...",
     "Die supraventrikulären Klassen werden neu gebildet. Bitte warten ...", 10, 12, 180, 20},
};
// The text box is 180 wide at x 10 in a frame of 200, which leaves 10 on each side, and 12 above
// and below it in the height of 44. Its height of 20, against 8 for the one-line labels elsewhere,
// gives a longer translation room to wrap onto a second line.
constexpr win::ControlRow kRhythmControls[] = {
    {-1, ControlKind::kStatic, "The rhythm events are being detected. Please wait ...",
     "Die Rhythmusereignisse werden bestimmt. Bitte warten ...", 10, 12, 180, 20},
};
// Keeps the measures of the two wait texts above, since its frame has the same 200 by 44. There is
// no button among the controls, so the dialog offers no Cancel for the conversion.
constexpr win::ControlRow kPdfWaitControls[] = {
    {-1, ControlKind::kStatic, "The report is being converted into a PDF file. Please wait ...",
     "Der Bericht wird in eine PDF-Datei umgewandelt. Bitte warten ...", 10, 12, 180, 20},
};
// Each of the three wait frames is 200 by 44 to fit its single text. They have no button in their
// control tables, so ending the dialog is up to the code that shows it.
constexpr win::DialogRow kSVRebuild{TSVTemplateRebuildDlg::kTemplateId, "Analysis", "Analyse", 200, 44};

// Shares its caption with the rebuild dialog before it; the text inside is what tells the user
// which step is running.
constexpr win::DialogRow kRhythm{TRhythmDetectionDlg::kTemplateId, "Analysis", "Analyse", 200, 44};

// The caption is the same in both languages, but both texts still have to be given, as the row has
// a place for each.
constexpr win::DialogRow kPdfWait{TPdfConvertWaitDlg::kTemplateId, "PDF", "PDF", 200, 44};

// The pages of the main view's small sheets.
constexpr win::DialogRow kUserIdPage{TUserIDPage::kTemplateId, "User ID", "Benutzerkennung", 220, 50, true};
// The label has to stand directly before the edit field: the letter marked by & moves the focus to
// the next control that can take it. The field is 12 high at y 10 and the label 8 high at y 12, so
// both are centred on 16. The field ends at 75 + 135 = 210, which leaves a margin of 10 in the
// page's width of 220.
constexpr win::ControlRow kUserIdControls[] = {
    {-1, ControlKind::kStatic, "&User ID:", "&Benutzerkennung:", 10, 12, 60, 8},
    {TUserIDPage::kTextId, ControlKind::kEdit, "", "", 75, 10, 135, 12},
};

// The last value, true, is given for this page and the user ID page and left out for the
// stand-alone dialogs, so a new sheet page needs it too. The 250 by 130 area is sized for the grid
// that PacemakerLabel and PacemakerField compute: the right column's fields end at 158 + 85 = 243,
// and the lowest field of the left column ends at 104 + 12 = 116.
constexpr win::DialogRow kPacemakerTextPage{
    TPMTextDlg::kTemplateId, "Pacemaker names", "Schrittmachernamen", 250, 130, true};
// Two columns of labelled fields, one per pacemaker class.
constexpr win::ControlRow PacemakerLabel(int row, const char* english, const char* german) {
  // Seven rows fill a column, then the next column starts 120 further right. Row 0 lies at (10,
  // 10), row 6 at (10, 106), row 7 back at the top at (130, 10) and row 12 at (130, 90). Two
  // columns hold 14 rows, of which 13 are used. Row 14 would get x = 10 + 2 * 120 = 250, which is
  // already the page's right edge, so more classes need a new layout.
  return {-1, ControlKind::kStatic, english, german, 10 + (row / 7) * 120, 10 + (row % 7) * 16, 25, 8};
}
// Places the edit field that belongs to the label of the same row. It uses the same column and row
// steps, so both formulas must change together. The field starts 28 to the right of the label,
// past the label's width of 25, and 2 higher, because it is 12 high and the label 8: in row 0 both
// are centred on y 14.
constexpr win::ControlRow PacemakerField(int row) {
  // Takes the control id from the dialog's own list by row number. The control table is evaluated
  // at compile time, so a row beyond the end of that list stops the build instead of reading a
  // wrong id.
  return {TPMTextDlg::kTextIds[static_cast<size_t>(row)],
          ControlKind::kEdit,
          "",
          "",
          38 + (row / 7) * 120,
          8 + (row % 7) * 16,
          85,
          12};
}
// The row numbers decide three things at once: the place on the page, the id from kTextIds and, by
// the same order, the default name in kCoreTexts. Row 2 is labelled 2A, and the text at
// kPacemakerNameStringFirst + 2 is "PM Template 2A". Swapping two labels alone would therefore put
// a class name beside the wrong field. The left column runs from 1A to 3B, the right one from 4A
// to 6. Label and field alternate, which gives a tab order down the left column and then the
// right.
constexpr win::ControlRow kPacemakerTextControls[] = {
    PacemakerLabel(0, "1A:", "1A:"),  PacemakerField(0),
    PacemakerLabel(1, "1B:", "1B:"),  PacemakerField(1),
    PacemakerLabel(2, "2A:", "2A:"),  PacemakerField(2),
    PacemakerLabel(3, "2B:", "2B:"),  PacemakerField(3),
    PacemakerLabel(4, "2C:", "2C:"),  PacemakerField(4),
    PacemakerLabel(5, "3A:", "3A:"),  PacemakerField(5),
    PacemakerLabel(6, "3B:", "3B:"),  PacemakerField(6),
    PacemakerLabel(7, "4A:", "4A:"),  PacemakerField(7),
    PacemakerLabel(8, "4B:", "4B:"),  PacemakerField(8),
    PacemakerLabel(9, "4C:", "4C:"),  PacemakerField(9),
    PacemakerLabel(10, "5A:", "5A:"), PacemakerField(10),
    PacemakerLabel(11, "5B:", "5B:"), PacemakerField(11),
    PacemakerLabel(12, "6:", "6:"),   PacemakerField(12),
};

// Pairs each frame with its controls; AddCoreResources hands this list over whole, so a dialog
// defined above but left out here is not registered. kProgressControls appears three times because
// the engine dialogs have separate template ids but one layout. A change to that table shows in
// all three of them.
constexpr win::DialogEntry kDialogs[] = {
    {kUserIdPage, kUserIdControls},     {kPacemakerTextPage, kPacemakerTextControls},
    {kAbout, kAboutControls},           {kProgress, kProgressControls},
    {kProgress2, kProgressControls},    {kVraProgress, kProgressControls},
    {kSTProgress, kSTProgressControls}, {kSVRebuild, kSVRebuildControls},
    {kRhythm, kRhythmControls},         {kPdfWait, kPdfWaitControls},
};

// Menu registry

std::map<std::string, std::map<int, const MenuTemplate*>, std::less<>>& MenuRegistry() {
  // The registry lives in the core context, not in a static of its own, so that a process reset
  // clears it along with the other application state. Like the rest of that context it belongs to
  // the user-interface thread; there is no lock around it.
  return core::Context().menu_templates;
}

// Looks up one menu in one pack and does not fall back to another; choosing between packs is left
// to LoadMenuResource. The result points to the registered template itself, not to a copy.
const MenuTemplate* FindMenuIn(std::string_view pack, int id) {
  const auto& registry = MenuRegistry();
  // The registry's comparator accepts a string view directly, so no string is built for the
  // search. Using find also keeps a lookup from adding an empty entry for a pack that was not
  // registered.
  const auto found = registry.find(pack);
  // A pack without menus and a pack without this id both answer null, so the caller cannot tell
  // the two cases apart and need not try.
  if (found == registry.end()) return nullptr;
  const auto it = found->second.find(id);
  return it == found->second.end() ? nullptr : it->second;
}

// Turns the flat line table into a menu tree in one pass. The stack of levels starts with the
// root; entry n is the pop-up that takes the lines of depth n. Take the lines File, New, Recorder,
// Monitor, Start monitor with depths 0, 1, 0, 1, 2: File makes the stack two deep, New goes into
// File, Recorder cuts it back to the root and adds itself, Monitor makes it three deep, and Start
// monitor goes into Monitor. The texts come from the given pack, while the table is the same for
// every language.
win::Menu BuildMenu(std::span<const MenuLine> lines, const platform::ResourcePack& pack) {
  win::Menu root;
  // The menu that receives lines of each depth; a pop-up line opens the next depth.
  std::vector<win::Menu*> levels = {&root};
  for (const MenuLine& line : lines) {
    const size_t depth = static_cast<size_t>(line.depth);
    // With the root and File open the size is 2, so depths 0 and 1 are accepted and depth 2 is
    // skipped. A negative depth becomes a huge size_t and is skipped too. Without this check the
    // resize below would grow the stack with null pointers, and the line would then be added
    // through one of them.
    if (depth >= levels.size()) continue;  // a line below no pop-up: a table error, skipped
    // Can only shrink the stack, since depth is below its size. It closes the pop-ups deeper than
    // this line: after an entry in Monitor, a title at depth 0 cuts the stack from 3 to 1. Doing
    // it before anything is appended also drops the pointers to this menu's earlier pop-ups, so
    // none is left that an append could make invalid.
    levels.resize(depth + 1);
    win::Menu& menu = *levels[depth];
    // Text id 0 stands for no text and saves the lookup. An id the pack does not know gives an
    // empty label instead of ending the build, so the command keeps its place in the menu.
    // Separators and the report parts' line pass through here too, but make no use of the result.
    const std::string text = line.text == 0 ? std::string() : pack.FindString(line.text).value_or("");
    // Has to be caught before the last branch, which would turn the marker -2 into an ordinary
    // entry with that command. The marker is replaced by entries at its own depth and opens no new
    // level, so lines after it continue in the same pop-up.
    if (line.id == kPrintPartLines) {
      // A part without an English menu text gets no entry, so the menu can be shorter than the
      // table. Where a row has several commands, the first is the one put in the menu. The label
      // comes from the same pack as the rest; if the pack lacks it, the entry appears with an
      // empty label.
      for (const TPrintPartRow& row : PrintPartTable())
        if (row.menu.english != nullptr)
          menu.AppendItem(row.commands[0], pack.FindString(PrintPartMenuText(row)).value_or(""));
    } else if (line.id == -1) {
      // Ignores the line's text. The separator goes into the pop-up of its own depth: in the Go to
      // menu it is written with depth 2, and with depth 1 it would close that pop-up and divide
      // the View menu instead.
      menu.AppendSeparator();
    } else if (line.id == 0) {
      // The address of the new submenu goes on top of the stack. The resize has left depth + 1
      // entries, so the submenu lands at index depth + 1: a title at depth 0 is stored at index 1
      // and receives the depth 1 lines that follow. A pop-up line with no deeper lines after it
      // stays in the menu as an empty submenu.
      levels.push_back(&menu.AppendPopup(text));
    } else {
      // Any number not caught above is taken for a command, so 0, -1 and -2 cannot be used as
      // command numbers in a menu table.
      menu.AppendItem(line.id, text);
    }
  }
  return root;
}

}  // namespace

// Files the menus under the pack's name, where LoadMenuResource finds them later. The addresses of
// the templates are kept, not copies, so the array behind the span has to live as long as its
// entries in the registry, as the static kMenus does; a temporary array would leave dangling
// pointers. Several calls for one pack add up, which lets other tables put their menus into the
// same pack.
void AddMenuTemplates(const platform::ResourcePack& pack, std::span<const MenuTemplate> menus) {
  // Makes the pack's entry if there is none. An empty span still leaves an entry without menus,
  // which FindMenuIn and MenuIdsIn treat like a pack they do not know.
  auto& entries = MenuRegistry()[pack.Name()];
  // The loop variable must stay a reference: by value, the address stored would be that of a copy
  // that ends with the loop step. When an id is registered twice for one pack, the later template
  // replaces the earlier one without notice.
  for (const MenuTemplate& menu : menus) entries[menu.id] = &menu;
}

// Forgets the menus of all packs, while the packs keep their texts and the tables stay as they
// are. LoadMenuResource then returns nothing for any id until AddMenuTemplates has run again.
// Menus already built do not need the registry.
void ResetMenuTemplates() { MenuRegistry().clear(); }

// Lists the menu numbers of one pack in ascending order, because the inner map is sorted by id;
// the order of registration is lost. The main menu's 305 therefore comes after the drop-downs,
// which have 130 to 293.
std::vector<int> MenuIdsIn(std::string_view pack) {
  std::vector<int> ids;
  const auto& registry = MenuRegistry();
  // A pack that was not registered leaves the list empty, so it gives the same answer as a pack
  // without menus.
  if (const auto found = registry.find(pack); found != registry.end())
    for (const auto& [id, menu] : found->second) ids.push_back(id);
  return ids;
}

// Finds the template in the pack that the resource setting prefers, falls back to the other pack,
// and builds the menu with the texts of the pack where it was found. With the program's own
// resources in use, the own pack is searched first and the language pack second; otherwise it is
// the other way round. Template and texts must come from one pack, since an id found in one may
// have no text in the other. An id in neither gives an empty optional, which differs from a menu
// without entries.
std::optional<win::Menu> LoadMenuResource(int id) {
  platform::ResourceContext& resources = platform::Resources();
  // A pointer because there may be no language pack, unlike the program's own pack, which is taken
  // by reference. Each use below stands behind a null check.
  const platform::ResourcePack* language = resources.LanguagePack();
  const platform::ResourcePack& own = resources.ExePack();
  const MenuTemplate* found = nullptr;
  // Starts with the program's own pack and is changed only by a hit in the language pack, so the
  // searches in the own pack need not set it.
  const platform::ResourcePack* from = &own;
  // Reads language without a check of its own, so it may be called only where language is known to
  // be set. Both calls below keep to that: the first tests the pointer itself, the second is
  // reached only when it is not null.
  const auto find_in_language = [&] {
    // Noted before the search, so a menu missing from the language pack is recorded as a lookup
    // too. Searches in the program's own pack leave no note here.
    platform::NoteResourceLookup(*language, platform::ResourceLookup::kMenu, id);
    found = FindMenuIn(language->Name(), id);
    // Texts switch to the language pack only together with the template. On a miss both variables
    // keep a state that the fallback can use.
    if (found != nullptr) from = language;
  };
  // The second test brings a program without a language pack here even when its own resources were
  // not asked for. That is what lets the other branch use the language pack without asking again.
  if (resources.UsingExeResources() || language == nullptr) {
    found = FindMenuIn(own.Name(), id);
    // The null check is needed in this branch, because it is also entered when no language pack is
    // set.
    if (found == nullptr && language != nullptr) find_in_language();
  } else {
    find_in_language();
    // Reached after a miss in the language pack, so the text source still points to the own pack
    // and needs no change.
    if (found == nullptr) found = FindMenuIn(own.Name(), id);
  }
  // Tested once for both branches, after the fallback has had its turn. Going on without it would
  // read the lines through a null pointer.
  if (found == nullptr) return std::nullopt;
  // Builds the tree anew from the table at each call, with the wording of the pack at this moment.
  // A change of language therefore shows in a menu only after it has been loaded again.
  return BuildMenu(found->lines, *from);
}

// The view stays valid for the whole run because the table is static. Its rows are the ones
// FindAccelerator searches, so a caller that walks the list itself sees the same keys.
std::span<const Accelerator> MainAccelerators() { return kMainAccelerators; }

// Gives the command of a key, or 0 when the table has none. Both modifier states must match
// exactly, not just those that are pressed: F3 with Shift goes to the previous event and F3 alone
// to the next, while Ctrl+F3 and Ctrl+Shift+N give 0. The caller passes the state of Ctrl and
// Shift; Alt is not part of the comparison, so filtering it out is the caller's task.
int FindAccelerator(int key, bool control, bool shift) {
  for (const Accelerator& accelerator : kMainAccelerators) {
    // Comparing all three values is what keeps the two F3 rows apart. If Shift were left out, the
    // first of them would win for both key presses.
    if (accelerator.key == key && accelerator.control == control && accelerator.shift == shift)
      return accelerator.command;
  }
  // 0 can mean "no command" because no row of the table maps to it; in the menu tables the same
  // number marks a pop-up.
  return 0;
}

// Toolbars are read straight from the tables, without pack or registry, as they hold commands and
// glyphs but no text. They are therefore the same in both languages; the wording of a button's
// tool tip is fetched separately by command number.
std::span<const ToolbarButtonTemplate> FindToolbarResource(int id) {
  switch (id) {
    // Entries with command 0 separate the groups. The two GDT buttons are at index 5 and 6,
    // between separators at 4 and 7. Deleting 4, 5 and 6 leaves one separator between the recorder
    // and the analysis button; deleting the buttons alone would leave two side by side. A button
    // added before the group shifts these positions, and code that deletes by index has to follow.
    case ids::kMainToolbarResource:
      return kMainToolbar;
    // The single entry has no glyph but a real command number, which tells it apart from the
    // separators of the main toolbar.
    case ids::kTimeSpanToolbarResource:
      return kTimeSpanToolbar;
    // The number of the document template leads to the menu images here, while LoadMenuResource
    // gives the main menu for the same number. Two of the images, for PDF files and recordings,
    // belong to numbers that have no line in the menu tables here.
    case ids::kDocumentResource:
      return kMenuImages;
    default:
      // An unknown number gives an empty span and no error, so a caller that needs buttons has to
      // check for emptiness.
      return {};
  }
}

// Takes the tool tip out of a command's prompt, which holds the status-bar text, a line break and
// the tip. For kFileOpen the English prompt is "Opens a recording", a break and "Open", so the
// result is "Open"; in German it is "Öffnen". A prompt with no break, such as "User ID", is
// returned whole.
std::string CommandToolTip(int id) {
  const std::string prompt = platform::LoadString(id);
  const size_t line_end = prompt.find('\n');
  // Skips the break itself by starting one character after it. Only the first break counts, so a
  // second one would stay in the tip. A prompt that ends with its break gives an empty tip, as
  // starting at the very end of a string is allowed, and an empty prompt stays empty.
  return line_end == std::string::npos ? prompt : prompt.substr(line_end + 1);
}

// Passes this file's own table along with the id, so it is meant for texts that have a row there.
// The document string, the build and the two titles are kept in kOwnStrings and have none.
std::string CoreText(int id) { return platform::TextOrEnglish(id, kCoreTexts); }

// Fills one pack and has to be called for each pack that is to carry these resources. The same
// tables serve every call: the registry then holds the same menu templates under several pack
// names, and the language shows only when BuildMenu asks the pack for its texts. For that reason
// the texts and the menus could be added in either order, but both must be in place before a menu
// is loaded.
void AddCoreResources(platform::ResourcePack& pack) {
  pack.AddTexts(kCoreTexts);
  win::Templates().Add(pack, kDialogs);
  // Files the menus under the name the pack has now, and LoadMenuResource searches by the name it
  // has then, so the name must not change in between.
  AddMenuTemplates(pack, kMenus);
  // These strings exist in one wording without a translation: the document string, the build and
  // the titles. They go into the program's own pack alone, so a language pack does not carry a
  // second copy that would have to be kept in step with a new build number.
  if (win::IsExePack(pack)) pack.AddStrings(kOwnStrings);
}
