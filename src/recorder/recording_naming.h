#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class CZK470Doc;

// The base name every new recording from a recorder or a recorder file gets in the data directory:
// "Brand Lea 08-12-2004 14-30 -----" (last name, first name, each with its blank only when given,
// start date "%d.%m.%Y", start time "%H:%M", and five "-" holding the place of the recording
// number), every "." and ":" made "-". The names come from the recorder: each part is made one
// safe file-name component (separators, wildcards and control characters become "_", the length
// is capped), so the result never leaves the data directory.
std::string NewRecordingBaseName(std::string_view last_name, std::string_view first_name,
                                 std::string_view date_text, std::string_view time_text);

// The five-digit number after the highest one a file of folder is named with ("00012.QRS",
// "00012.cmp", ...), or the lowest unused one when that would pass 99999; no file of any extension
// has it. Empty when all are taken. A read-out that cannot name its recording after the patient
// names it so.
std::string NextFreeRecordingNumber(const std::filesystem::path& folder);

// base when no entry of folder (a symbolic link too, dangling or not) is named after it in any case
// (document, backup, samples of any kind, voice, voice index, reference files, a journal, a temp or
// kept file) and no pending rename brings files to it; else the next free number, so that a new
// recording neither replaces nor joins another one. Empty when no number is free.
std::string FreeRecordingBaseName(const std::filesystem::path& folder, const std::string& base);

// Gives the document's work files 6 (".QRS"), 7 (samples) and 8 (voice, when there is one) their
// names in the data directory, extensions upper case, and returns the ".QRS" path to open:
// - a name of control characters only, or no start date or time, gives the base name the next free
//   five-digit number ("00013") instead;
// - a recording of that name with any number whose ".QRS" and ".CMP" both exist, in any case of
//   their extensions, is opened instead: its path is returned and work files 6, 7 and 8 are deleted;
// - otherwise the samples and the voice are moved first, the ".QRS" last, none of them over an
//   existing file; the target ".QRS" is returned and the work-file names are forgotten; work files
//   in the data directory itself move as one journaled step (ReplaceRecordingFiles);
// - when a file of that name is there alone, or any entry (a symbolic link too, dangling or not)
//   holds a target name in any case, or the name is not free (FreeRecordingBaseName), or a move fails,
//   nothing in the data directory is deleted or replaced, the moves made are undone, and the path of work
//   file 6 is returned so that the recording opens from its work files.
// Empty when there is no work file 6. User-interface thread, or the read-out's worker while the
// user-interface thread waits for it.
std::string NameNewRecording(CZK470Doc& doc, std::string_view last_name, std::string_view first_name,
                             std::string_view date_text, std::string_view time_text);
