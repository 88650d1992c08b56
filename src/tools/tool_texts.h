#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
class ResourcePack;
}

// Texts of the import, export, file and validation tools of the Extras menu and of the SD-card
// import: their pickers' titles, progress, questions, messages, result lists and the lines in them.
namespace tools {

inline constexpr int kIdsImportCanceled = 59410;
inline constexpr int kIdsNoFilesSelected = 59411;
inline constexpr int kIdsKekgPickTitle = 59412;
inline constexpr int kIdsKekgResults = 59413;
inline constexpr int kIdsAhaPickTitle = 59414;
inline constexpr int kIdsAhaResults = 59415;
inline constexpr int kIdsAhaSameRate = 59416;
inline constexpr int kIdsBinPickTitle = 59417;
inline constexpr int kIdsRepairPickTitle = 59418;
inline constexpr int kIdsFileImported = 59419;  // %s: the file
inline constexpr int kIdsFileError = 59420;     // %s: the file, %s: why
inline constexpr int kIdsRawPickTitle = 59421;
inline constexpr int kIdsRawResults = 59422;
inline constexpr int kIdsRecordingKept = 59423;  // %s: the recording made but not opened
// The validation batches' finishing messages.
inline constexpr int kIdsAhaBatchDone = 59424;
inline constexpr int kIdsMitBatchDone = 59425;
inline constexpr int kIdsEscBatchDone = 59426;
// The label of a validation record left out because it is the open recording.
inline constexpr int kIdsRecordOpenLabel = 61247;
// The labels of a batch's line for a recording whose data file is missing or that it could not
// save.
inline constexpr int kIdsDataFileMissingLabel = 61248;
inline constexpr int kIdsWritingFailedLabel = 61249;
// An export's name holds a folder, a pipe or a device, which no export writes into: the message
// of a single export and the line of a run over several recordings.
inline constexpr int kIdsExportNotAFile = 33400;      // %s: the file
inline constexpr int kIdsExportNotAFileLine = 33401;  // %s: the file's name
// The exports: their progress, their questions, their messages and the lines of their results.
inline constexpr int kIdsBinProgressCaption = 61200;
inline constexpr int kIdsExportProgressCaption = 61201;
inline constexpr int kIdsOverwriteAll = 61202;        // %s: the extension
inline constexpr int kIdsOverwriteFile = 61203;       // %s: the file
inline constexpr int kIdsErrorOpeningFile = 61204;    // %s: the file
inline constexpr int kIdsErrorWritingFile = 61205;    // %s: the file
inline constexpr int kIdsErrorReadingFile = 61206;    // %s: the file
inline constexpr int kIdsOpeningFailedLabel = 61207;  // a result line's label before " - file"
inline constexpr int kIdsReadingFailedLabel = 61208;
inline constexpr int kIdsNotOverwrittenLabel = 61209;
inline constexpr int kIdsExportedLabel = 61210;
inline constexpr int kIdsErrorsLabel = 61211;
inline constexpr int kIdsExportCanceled = 61212;
inline constexpr int kIdsBinResults = 61213;
inline constexpr int kIdsRrResults = 61214;
inline constexpr int kIdsConversionDone = 61215;
// The imports.
inline constexpr int kIdsAhaProgressCaption = 61216;
inline constexpr int kIdsAhaProgressWriting = 61217;  // %s: the signal file
inline constexpr int kIdsKztConversionFailed = 61218;
// The CMP check and repair.
inline constexpr int kIdsCmpReportNotCreated = 61219;  // %s: the report file
inline constexpr int kIdsCmpReportWritten = 61220;     // %s: the report file
inline constexpr int kIdsRepairResults = 61221;
inline constexpr int kIdsCmpFilter = 61244;  // the CMP check's file dialog
// The RAW check: its file dialog and its results.
inline constexpr int kIdsRawFilter = 61245;
inline constexpr int kIdsRawCheckResults = 61246;
// The diagnostic files.
inline constexpr int kIdsNoFileOpen = 61222;
inline constexpr int kIdsDiagnosticFinished = 61223;
inline constexpr int kIdsNotTwoChannels = 61224;
// The validation statistics and the analysis test bench.
inline constexpr int kIdsMitStatisticDone = 61225;
inline constexpr int kIdsAhaStatisticDone = 61226;
inline constexpr int kIdsStatisticNotWritten = 61227;  // %s: the file and the system's reason
inline constexpr int kIdsRecordsLeftOut = 61228;
inline constexpr int kIdsSttStatisticNotWritten = 61229;  // %s: the file, %s: the system's reason
inline constexpr int kIdsSttStatisticDone = 61230;
inline constexpr int kIdsLibraryCallFailed = 61231;  // %s: entry point, %s: parameters, %s: result
// Why an AHA or KEKG file was not imported: the error of its result line.
inline constexpr int kIdsAhaFileFault = 61232;
inline constexpr int kIdsAhaSignalFault = 61233;  // %s: the signal file
inline constexpr int kIdsAhaSizesDiffer = 61234;
inline constexpr int kIdsAnnOpenFailed = 61235;
inline constexpr int kIdsNotOverwrittenFile = 61236;  // %s: the file
inline constexpr int kIdsKhiWriteFailed = 61237;
inline constexpr int kIdsKhaWriteFailed = 61238;
inline constexpr int kIdsQrsWriteFailed = 61239;
inline constexpr int kIdsKhiHeaderFailed = 61240;
inline constexpr int kIdsKhiDataFailed = 61241;
inline constexpr int kIdsKhaHeaderFailed = 61242;
inline constexpr int kIdsKhaAnnotationsFailed = 61243;

// English texts into every pack, German ones into "ZK470Ger".
void AddToolTextResources(platform::ResourcePack& pack);

// A text of this table with %s replaced, in the chosen language pack's language also while a
// command loads the program's own resources (the BIN export does).
std::string ToolText(int id, std::string_view argument = {});
// The same with each "%s" taking the next argument in turn.
std::string ToolText(int id, std::initializer_list<std::string_view> arguments);

}  // namespace tools
