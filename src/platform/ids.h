#pragma once

#include <cstdint>

// The numbers every layer of the system shares: commands, private messages and the built-in
// engine's version. Each is defined here once. Menus, stored toolbars, automation callers and other
// programs rely on these numbers; never renumber one.

// Command ids that more than one folder uses. A command that only one folder uses lives in that
// folder's *_command_ids.h, in this namespace too; check_ids.cmake keeps every number unique.
namespace cmd {

// Framework commands.
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;

// Commands of the recording and its analysis.
inline constexpr int kPreviousEvent = 32803;
inline constexpr int kNextEvent = 32804;
inline constexpr int kAnalyzeRecording = 32817;
inline constexpr int kReadRecorder = 32821;
inline constexpr int kReadTape = 32822;
inline constexpr int kDisplaySpeed = 32837;
inline constexpr int kChannels = 32838;
inline constexpr int kRecomputeEvents = 32844;
inline constexpr int kReturnToMark = 32860;
inline constexpr int kRemoveUserEvents = 32873;
inline constexpr int kUserId = 32892;
inline constexpr int kRepeatSTAnalysis = 32907;
inline constexpr int kSTStatistic = 32951;
inline constexpr int kGDTSendResult = 32961;
inline constexpr int kGDTTakePatient = 32962;
inline constexpr int kPacemakerAnalysis = 32986;
inline constexpr int kGoToStart = 33018;
// The document's validation batches. 32952 is also the template windows' "to SVES", which those
// windows take while they have the focus.
inline constexpr int kValidationBatchAHA = 32815;
inline constexpr int kValidationBatchMIT = 32843;
inline constexpr int kValidationBatchESC = 32952;

// The main view's pages and its print commands, which the report parts answer.
inline constexpr int kNextPage = 32783;
inline constexpr int kPreviousPage = 32784;
inline constexpr int kPrintEventChart = 32790;
inline constexpr int kPrintWholeReport = 32816;
inline constexpr int kPrintSamples = 32863;
inline constexpr int kPrintExtremes = 32876;
inline constexpr int kPrintSummary = 32885;
inline constexpr int kPrintHourlyTables = 32886;
inline constexpr int kPrintSTEpisodes = 32911;
inline constexpr int kPrintSTPage = 32912;
inline constexpr int kPrintMarkerStrips = 32956;
inline constexpr int kPrintExamples = 32987;
inline constexpr int kPrintFullDisclosure = 32988;
inline constexpr int kPrintHREvents = 32989;
inline constexpr int kPrintTemplates = 32992;
inline constexpr int kPrintPMTemplates = 32996;
inline constexpr int kPrintHRV = 33007;
inline constexpr int kPrintSinusExtremes = 33203;
inline constexpr int kPrintLetters = 33218;
inline constexpr int kPrintNarrative = 33236;
// The event strips of the current position (a page of full disclosure), which the main view prints
// at once on the document's hint; never part of the whole report.
inline constexpr int kPrintEventStrips = 32664;

// Navigation through the recording: kinds, the user's mark, the stored extremes and the third ST
// position (the first two are the views' own).
inline constexpr int kSelectOccurringKinds = 32805;
inline constexpr int kClearKindSelection = 32806;
inline constexpr int kSetMark = 32859;
inline constexpr int kGoToHRMin = 32861;
inline constexpr int kGoToHRMax = 32862;
inline constexpr int kGoToSinusHRMin = 32864;
inline constexpr int kGoToSinusHRMax = 32865;
inline constexpr int kGoToRRMin = 32877;
inline constexpr int kGoToRRMax = 32878;
inline constexpr int kGoToNNMin = 32999;
inline constexpr int kGoToNNMax = 33000;
inline constexpr int kGoToST3 = 33004;

// The ECG page window's paging by page and row and its scale steps.
inline constexpr int kNextPageOfPage = 32807;
inline constexpr int kPreviousPageOfPage = 32808;
inline constexpr int kNextRow = 32809;
inline constexpr int kPreviousRow = 32810;
inline constexpr int kPageFaster = 33012;
inline constexpr int kPageSlower = 33013;
inline constexpr int kPageLarger = 33014;
inline constexpr int kPageSmaller = 33015;

// The strip window's caliper switch; the document's hint of the same number switches it off.
inline constexpr int kCaliper = 32957;

}  // namespace cmd

// Private messages. Those from 0x401 up belong to the window they are sent to: two windows may
// give one number different meanings, so a number is named once and each window keeps its own
// alias for what it means there.
namespace msg {

// To the main frame.
inline constexpr uint32_t kStartupCommand = 2024;
inline constexpr uint32_t kStatusRefresh = 2025;
inline constexpr uint32_t kTableTabChosen = 2026;  // to the parent of a table tab window

// The end of the patient sheet's voice-diary playback, posted to the sheet.
inline constexpr uint32_t kPlaybackEnded = 1265;

// The end of a worker's run, posted to the dialog that waits for it.
inline constexpr uint32_t kWorkerEnd = 0x401;  // rhythm detection, pacemaker recalculation, PDF conversion
inline constexpr uint32_t kEngineEnd = 0x402;  // wparam 0 finished, 1 failed
inline constexpr uint32_t kSVTemplateRebuildEnd = 0x40A;
inline constexpr uint32_t kAutoDeleteEnd = 0x40D;
inline constexpr uint32_t kTapeEnd = 0x40F;  // wparam: the tape program's exit code
inline constexpr uint32_t kLibraryEnd = 0x414;
// The hidden date window takes its new value under the number the library's dialog ends with.
inline constexpr uint32_t kDateInputSetValue = kLibraryEnd;

}  // namespace msg

// The version the built-in beat engine reports in the analysis results and the About box.
inline constexpr const char* kBuiltInEngineVersion = "1.78";
