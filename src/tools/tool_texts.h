#pragma once

#include <string>
#include <string_view>

namespace platform {
class ResourcePack;
}

// Texts of the import and file tools of the Extras menu and of the SD-card import: their pickers'
// titles, their result lists and the lines in them.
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
// An export's name holds a folder, a pipe or a device, which no export writes into: the message
// of a single export and the line of a run over several recordings.
inline constexpr int kIdsExportNotAFile = 33400;      // %s: the file
inline constexpr int kIdsExportNotAFileLine = 33401;  // %s: the file's name

// English texts into every pack, German ones into "ZK470Ger".
void AddToolTextResources(platform::ResourcePack& pack);

// A text of this table with %s replaced, in the chosen language pack's language also while a
// command loads the program's own resources (the BIN export does).
std::string ToolText(int id, std::string_view argument);

}  // namespace tools
