#pragma once

namespace platform {
class ResourcePack;
}

// Texts of the RR export, the failed archive copy back from the archive and the mail commands.
inline constexpr int kIdsArchiveCopyBackFailed = 15207;
inline constexpr int kIdsRRWriteFailed = 15230;  // %s: the file
inline constexpr int kIdsNoMailProgram = 15231;  // %s: the files to attach, one a line
inline constexpr int kIdsMailFailed = 15232;     // %s: the files, %s: why
// The RR export's folder picker (title, file filter, button) and its message for a beat-less recording.
inline constexpr int kIdsRRFolderTitle = 15233;
inline constexpr int kIdsRRFolderFilter = 15234;
inline constexpr int kIdsRRFolderButton = 15235;
inline constexpr int kIdsNoRRDistances = 15236;
// The RR file's name holds a folder, a pipe or a device, which the export never writes into.
inline constexpr int kIdsRRNotAFile = 15237;  // %s: the file
// The copy that asks before overwriting: its question and its failure.
inline constexpr int kIdsCopyOverwrite = 61300;    // %s: the target
inline constexpr int kIdsCopyWriteFailed = 61301;  // %s: the target

// English texts into every pack, German ones into "ZK470Ger".
void AddExportResources(platform::ResourcePack& pack);
