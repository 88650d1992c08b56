#pragma once

// The commands only the application core handles: the main frame's and the main view's. They share
// the namespace and the numbering of platform/ids.h; menus, stored toolbars and automation callers
// rely on the numbers, so never renumber one.
namespace cmd {

// Framework commands.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFileMruFirst = 57616;  // the four recent files: 57616 .. 57619
inline constexpr int kFileMruLast = 57619;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;

// Commands of the main frame.
inline constexpr int kAnalysisOptions = 32818;
inline constexpr int kChannelView = 32833;
inline constexpr int kSpareFrameEntry = 32840;  // the frame takes it and does nothing yet; stays enabled
inline constexpr int kOptions = 32897;
inline constexpr int kPatientData = 32922;
inline constexpr int kNarrativeTest = 33034;
// Recorder service dialogs.
inline constexpr int kRecorderTest = 33033;
inline constexpr int kZK131Test = 33035;
inline constexpr int kUsbTest = 33036;
inline constexpr int kRawDataTest = 33043;
// The main frame's tool commands: batch runs, exports and imports of chosen recordings, test data,
// diagnostic files and the checkers of sample files and card images. The kSpare ids, named after
// the entries they sit among, do nothing yet: the frame takes them with empty handlers and menus may
// still carry them.
inline constexpr int kBatchAnalysis = 33030;
inline constexpr int kDumpDocument = 33037;
inline constexpr int kSpareDiagnosticTool = 33038;
inline constexpr int kSaveOldFormat = 33039;
inline constexpr int kExportBin = 33040;
inline constexpr int kSpareExportTool = 33041;
inline constexpr int kSpareTestDataTool = 33042;
inline constexpr int kSpareRawImageTool = 33045;
inline constexpr int kSpareFileCheckTool = 33046;
inline constexpr int kDiscardAnalysis = 33047;
inline constexpr int kImportAhaFiles = 33048;
inline constexpr int kSpareImportTool = 33049;
inline constexpr int kSpareBeatTool = 33050;  // offered only for a recording with beats
inline constexpr int kSpareRepairTool = 33051;
inline constexpr int kRepairFiles = 33053;
inline constexpr int kImportKEKGFiles = 33054;
inline constexpr int kExportBinMultiple = 33055;
inline constexpr int kExportRRMultiple = 33056;
inline constexpr int kCheckRawFile = 33057;
inline constexpr int kCheckCmpFile = 33058;
inline constexpr int kConvertAhaSignalFile = 33060;
inline constexpr int kSpareSignalFileTool = 33061;
inline constexpr int kSpareLastTool = 33062;
inline constexpr int kSendReportPdf = 33213;
inline constexpr int kSendRecording = 33214;
inline constexpr int kExportReportPdf = 33215;
inline constexpr int kSend = 33216;
inline constexpr int kPdfImage = 33231;  // only its toolbar image: recent PDF files
inline constexpr int kQrsImage = 33232;  // only its toolbar image: recent recordings
inline constexpr int kRefreshStatus = 33235;
inline constexpr int kImportRawFile = 33237;
inline constexpr int kImportRawFiles = 33238;
inline constexpr int kTimeSpan = 33312;
inline constexpr int kPatientDataAlt = 33315;  // a second command of the patient sheet
inline constexpr int kEditDiagnosis = 33316;   // the patient sheet at its diagnosis page

// Commands of the main view: screens, spans, sheets, printing and mail.
inline constexpr int kHourlyBarGraphs = 32771;
inline constexpr int kPrintOptions = 32778;
inline constexpr int kAnnotationStatisticAHA = 32814;
inline constexpr int kSpareRecordingEntry = 32819;  // no action yet; offered like the recording's commands
inline constexpr int kThreeTexts = 32825;
inline constexpr int kNavigation = 32834;
inline constexpr int kTrendBelow = 32835;
inline constexpr int kStripBelow = 32836;
inline constexpr int kAnnotationStatisticMIT = 32842;
inline constexpr int kUndoEdits = 32894;
inline constexpr int kHeartRateNavigator = 32904;
inline constexpr int kSTTrend = 32905;
inline constexpr int kArchiveCopy = 32918;
inline constexpr int kArchiveCopyAll = 32919;
inline constexpr int kTemplateBrowser = 32924;
inline constexpr int kPacemakerTexts = 32985;
inline constexpr int kSampleWindows = 32991;
inline constexpr int kSparePrintEntry = 32993;  // does nothing yet; keeps the state its menu gives it
inline constexpr int kHeartRateVariability = 32994;
inline constexpr int kPacemakerTemplates = 32995;
inline constexpr int kStatistics = 33206;
inline constexpr int kWriteRecordingRawFile = 33044;
inline constexpr int kPrintEnvelopes = 33219;
inline constexpr int kFirstSpan = 33310;
inline constexpr int kPreviousSpan = 33311;
inline constexpr int kNextSpan = 33313;
inline constexpr int kLastSpan = 33314;
// Entries that do nothing yet: the recorder one has no update rule, the others are never enabled.
inline constexpr int kSpareStatisticsEntry = 33207;
inline constexpr int kSpareSendEntry = 33211;
inline constexpr int kSpareRecorderEntry = 32953;
inline constexpr int kSpareRawImportEntry = 33210;

}  // namespace cmd
