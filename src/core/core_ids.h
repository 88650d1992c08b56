#pragma once

#include "reports/parts/print_report.h"
#include "reports/printer_base.h"

// Numbers of the application core: the control ids and the string, menu, toolbar and bitmap
// resources of the main frame, the About box and the start-up; its own commands are in
// core_command_ids.h, its messages and the commands other folders use too in the shared registry.
// Menus, stored toolbars and other programs' expectations rely on them; never renumber one.
namespace core_ids {

// Windows of the frame.
inline constexpr int kToolBarId = 59392;
inline constexpr int kStatusBarId = 59393;
inline constexpr int kMenuBarId = 59394;
inline constexpr int kMainViewId = 59648;

// Status-bar indicators (pane order 0 .. 6).
inline constexpr int kIndicatorSeparator = 0;
inline constexpr int kIndicatorViewChannels = 59144;
inline constexpr int kIndicatorChannels = 59143;
inline constexpr int kIndicatorEngine = 59145;
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScroll = 59139;

// The frame's own message: a command chosen in the main menu or by an accelerator (wparam the id).
inline constexpr uint32_t kMsgMainMenuCommand = 0x0430;

// Resources: the document template (main menu, icon, document string), the toolbars, the
// drop-down menus of the main toolbar and the splash bitmap.
inline constexpr int kDocumentResource = 305;
inline constexpr int kMainToolbarResource = 306;
inline constexpr int kTimeSpanToolbarResource = 326;
inline constexpr int kOpenMenu = 130;
inline constexpr int kRecorderMenu = 212;
inline constexpr int kPrintMenu = 213;
inline constexpr int kSaveMenu = 291;
inline constexpr int kSendMenu = 292;
inline constexpr int kAnalysisMenu = 293;
inline constexpr int kSplashBitmap = 146;

// Strings.
inline constexpr int kIdsDocumentString = 305;  // program's own
// The build and the title are printed in every report page's footer as well.
inline constexpr int kIdsBuild = TPrinter::kVersionString;      // program's own
inline constexpr int kIdsShortTitle = 30001;                    // program's own
inline constexpr int kIdsAppTitle = TPrinter::kAppTitleString;  // program's own
inline constexpr int kIdsReady = 57345;
inline constexpr int kIdsChannels = summary_ids::kIdsChannels;
inline constexpr int kIdsAnalysed = summary_ids::kIdsAnalysed;
inline constexpr int kIdsView = 21109;
// The channel pane of a recording not yet analysed: "- analysed" read as if it were.
inline constexpr int kIdsNotAnalysed = 21119;
inline constexpr int kIdsNoRecordingFound = 24029;
// An automation command's path that names no recording and no folder: nothing is done.
inline constexpr int kIdsNoSuchRecordingPath = 24030;  // "%s": the path
inline constexpr int kIdsPathIsNoRecording = 24031;    // "%s": the path
// An -UpdateRecording value the patient record cannot take: the command changes nothing.
inline constexpr int kIdsUpdateBadBirthDate = 24032;  // "%s": the value as given
inline constexpr int kIdsUpdateBadSex = 24033;        // "%s": the value as given
inline constexpr int kIdsUpdateBadHeight = 24034;     // "%s": the value as given
inline constexpr int kIdsUpdateBadWeight = 24035;     // "%s": the value as given
inline constexpr int kIdsUpdateBadPacemaker = 24036;  // "%s": the value as given
// Menu titles and entries of the main menu that carry no command prompt of their own.
inline constexpr int kIdsMenuFile = 20100;
inline constexpr int kIdsMenuRecorder = 20101;
inline constexpr int kIdsMenuAnalysis = 20102;
inline constexpr int kIdsMenuReport = 20103;
inline constexpr int kIdsMenuOptions = 20104;
inline constexpr int kIdsMenuHelp = 20105;
inline constexpr int kIdsRecentFileEmpty = 20106;
inline constexpr int kIdsMenuView = 20107;
// Captions and messages of the main view: never a command's number, as the status bar shows the
// string of a highlighted menu command's number as its prompt.
inline constexpr int kIdsPrintOptionsCaption = 20110;
inline constexpr int kIdsPacemakerTextsCaption = 32895;
inline constexpr int kIdsArchiveCopyFailed = 15202;
inline constexpr int kIdsGdtAskAnswer = 23017;
inline constexpr int kIdsGdtNoAnswer = 23018;
inline constexpr int kIdsGdtNotSent = 23019;
inline constexpr int kIdsGdtSent = 23020;
inline constexpr int kIdsMenuScreens = 20108;
inline constexpr int kIdsSpanAll = 20109;
// The question whether to fill in the patient's data, after a recorder's read-out or a raw import.
inline constexpr int kIdsAskPatientData = 33247;
// Messages of the core's commands.
inline constexpr int kIdsPdfLibraryError = 61040;
inline constexpr int kIdsEngineError = 61041;          // status bar: the analysis library failed
inline constexpr int kIdsNoRawFileIn = 61042;          // "%s": the card's folder
inline constexpr int kIdsInsufficientSpaceIn = 61043;  // "%s": the data folder
inline constexpr int kIdsRawNeedsCardRecording = 61044;
inline constexpr int kIdsFinished = 61045;
inline constexpr int kIdsBetaVersion = 61046;          // "%s": the build
inline constexpr int kIdsFileExistsOverwrite = 61047;  // "%s": the file
inline constexpr int kIdsExportingRR = 61048;
inline constexpr int kIdsExporting = 61049;
inline constexpr int kIdsRROpenFailed = 61050;
inline constexpr int kIdsImportedNotOpened = 61051;  // "%s": the recording
inline constexpr int kIdsRawFileFilter = 61052;
// The card's RAW files to read (file dialog filter) and the caption of the reading's progress.
inline constexpr int kIdsRawFilesToRead = 61053;
inline constexpr int kIdsRawReadingCaption = 61054;
// The report's PDF export: what was not done, and why.
inline constexpr int kIdsReportPdfNotWritten = 61400;    // "%s": the PDF, the reason
inline constexpr int kIdsReportPdfWrittenOnly = 61401;   // "%s": the PDF, the finalize sentence
inline constexpr int kIdsReportPdfNotFinalized = 61402;  // "%s": why
inline constexpr int kIdsPdfReasonNotAFile = 61404;
inline constexpr int kIdsPdfReasonReadOnly = 61405;
inline constexpr int kIdsPdfReasonNoPermission = 61406;
inline constexpr int kIdsPdfReasonDiskFull = 61407;  // "%s": free, needed
inline constexpr int kIdsPdfReasonSystem = 61408;    // "%s": the system's text
// A plain start that found the program running: it was brought to the front, or it did not
// answer ("%s": the seconds waited).
inline constexpr int kIdsOtherInstanceRaised = 61420;
inline constexpr int kIdsOtherInstanceSilent = 61421;

// Dialog templates of this library.
inline constexpr int kAboutTemplate = 100;
inline constexpr int kPdfConvertWaitTemplate = 30739;

}  // namespace core_ids
