#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

// The files of one recording share a base name and differ in the three-letter extension, which is
// always the last three characters of a path and is compared upper-cased. Files made on another
// system may carry the extension in lower case ("0001.cmp"), so lookups ignore case.
namespace document {

// The last three characters, ASCII upper-cased; the whole path when it is shorter.
std::string LastThreeUpper(std::string_view path);
// The path with its last three characters replaced by the extension.
std::string ReplaceLastThree(std::string_view path, std::string_view extension);
// The path when that file exists, else the entry of its folder whose name equals it ignoring case.
std::optional<std::string> ExistingFile(const std::string& path);
// Whether the file (found as above) is a regular file that opens for reading.
bool CanOpenForReading(const std::string& path);
// Moves a recording file to its new name, replacing a file of that name. The target is touched
// only when the source exists and is moved over it: a missing source gives a failure and leaves
// the target alone. A source found with another case of its extension keeps that spelling.
[[nodiscard]] platform::FileOpResult ReplacingMove(const std::string& from, const std::string& to);

// The entries of the path's folder whose names equal its name ignoring case, the spelling itself
// too, in byte order: regular files and links only, as nothing else is a file of a recording.
std::vector<std::string> CaseVariants(const std::string& path);
// The user's text for files whose names differ only in case, which no lookup can tell apart.
std::string CaseTwinsText(const std::vector<std::string>& files);

// The files named after the recording of the document qrs_path: its base name, a point and one
// extension in any case (".CMP", ".ANO", ".152", ".TXT" ...), regular files and links only, the
// document itself too, in byte order. A report (".PDF") is an item of its own and is left out; so are
// the work files of a save, copy or rename (a further point or a '~' after the base name), which
// the clean-up and the journals look after.
std::vector<std::string> RecordingCompanions(const std::string& qrs_path);

struct RecordingDeleteResult {
  // Failure: the user's text, in the program's language, naming the files.
  platform::FileOpResult result;
  // The files that went, as they were spelt; after a delete that failed part way, the files that
  // are still there under the names they have now.
  std::vector<std::string> deleted;
  std::vector<std::string> left;
};

// Deletes the files of one recording, all of them or none. members names them by their names, the
// ".QRS" first, then what depends on it (backup, sample file, voice file, voice index); each is
// found whatever the case of its name, and one found nowhere is skipped. Every other companion of
// the ".QRS" (RecordingCompanions: annotations, a reference signal file, notes) goes after them, so
// that nothing of it is left for the next recording of the name to take. A link goes as a link.
// Refused with nothing changed when another holder has the ".QRS" locked or when two files of one
// member differ only in case (which one is the recording's cannot be told). Each file is first
// moved to a temp name beside it under a journal (RemoveRecordingFiles), the ".QRS" last: a file
// that cannot be moved puts the others back, and after a crash the next open puts every file back
// until the ".QRS" had moved, and removes every file once it had.
// A replacement or rename of the recording that a crash cut short is finished first (the delete
// then takes the files under the names they have); one that cannot be finished refuses the
// delete, and files that finishing had to leave where they were are named as left.
[[nodiscard]] RecordingDeleteResult DeleteRecordingFiles(const std::vector<std::string>& members);

}  // namespace document
