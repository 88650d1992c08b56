#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

// Renaming a recording as one step. Every file of the recording's base name (base + "." + any
// extension without a further dot: ".QRS", ".CMP", ".ANO", ".152", ...) moves to the new base name
// in the same folder; with content, the ".QRS" and its ".BAK" under the new name are replaced by
// it, so a rename and its save succeed together. A journal beside the files ("<old>.QRS.~RN") is
// written before the first change and removed after the last: a failure in between moves every
// file back, and a crash in between is finished by FinishInterruptedRename on the next open.
namespace document {

struct RecordingRenameResult {
  platform::FileOpResult result;
  // Old path -> new path of every file that moved.
  std::vector<std::pair<std::string, std::string>> moved;
};

// Renames old_qrs (an existing ".QRS", in any case) and its files to new_qrs (spelt ".QRS"); every
// file takes its extension upper-cased, also when the base name stays. A file already under a new
// name refuses the rename before anything changes, except where only the case changes: there the
// file of the new spelling stays and the old one keeps its name. content: the new ".QRS" bytes, or
// nullptr.
[[nodiscard]] RecordingRenameResult RenameRecording(const std::string& old_qrs, const std::string& new_qrs,
                                                    const std::vector<uint8_t>* content);

// A step of a rename or replacement cut short that was not made, because a file it names changed
// after its journal was written: both files stay. file: what the step would have moved or removed,
// a temp file under its kept name ("<temp>.KEPT", which no clean-up takes); target: the file it
// would have replaced or become, empty for a removal. kSetAside: another recording took the name
// the set was going to, so a file of the set was moved from target to its kept name file.
struct AbandonedRenameStep {
  enum class Kind { kRename, kPutInPlace, kRemove, kSetAside };
  Kind kind = Kind::kRename;
  std::string file;
  std::string target;
};

// What finishing found: the steps it abandoned, the journals of the recording that are still
// there (another process holds the recording, or a step could not be made), and those it finished
// and removed.
struct RenameFinishReport {
  std::vector<AbandonedRenameStep> abandoned;
  std::vector<std::string> pending;
  std::vector<std::string> finished;
};

// Finishes a rename that was cut short and that concerns qrs_path (as its old or new name), unless
// another process holds the recording. Returns where the ".QRS" is afterwards (qrs_path itself
// when nothing was pending). A journal whose steps are all made or abandoned is removed; report,
// when given, receives what was abandoned, what is still pending and what was finished.
std::string FinishInterruptedRename(const std::string& qrs_path, RenameFinishReport* report = nullptr);

// The other document name of a pending journal that concerns qrs_path: where the rename takes the
// recording when qrs_path is its old name, else the old name; empty when the journal names no other.
std::string PendingRenameOtherName(const std::string& journal, const std::string& qrs_path);

// Whether a new recording may take the base name stem in folder: a rename or replacement cut short
// that concerns "<stem>.QRS" is finished first, and then no entry is named "<stem>." + anything in
// any case (a member, a journal, a temp or a kept file), and no journal still pending brings a file
// to that name. So a new recording never takes over another one's files or pending steps.
bool RecordingNameIsFree(const std::filesystem::path& folder, const std::string& stem);

// The user's text for abandoned steps, in the program's language, naming the files.
std::string AbandonedStepsText(const std::vector<AbandonedRenameStep>& abandoned);

// The file of a finished rename's journal, for callers that look for leftovers.
bool IsRenameJournalName(const std::string& file_name);

// Puts files written under temp names in place of the files of one recording, all of them or (after
// a crash) none until the next open: a journal "<qrs_name>.~RN" names every pair before the first
// rename, and FinishInterruptedRename completes what a crash cut short. written: temp name ->
// target name, both plain names in folder; removed: old files of the recording, plain names in
// folder, that go once the written ones are in place. The journal notes each file as it was, so
// that finishing never moves or removes a file put there since. begun: the journal was written, so
// the temp files are the next open's to put in place even when a rename failed; before that they
// are the caller's. set_aside: files of the old recording that are not the program's (annotations,
// notes) -> the name each takes out of the new recording's way (SetAsideName), moved in the same
// step.
struct RecordingReplaceResult {
  platform::FileOpResult result;
  bool begun = false;
};
[[nodiscard]] RecordingReplaceResult ReplaceRecordingFiles(
    const std::filesystem::path& folder, const std::string& qrs_name,
    const std::vector<std::pair<std::string, std::string>>& written,
    const std::vector<std::string>& removed = {},
    const std::vector<std::pair<std::string, std::string>>& set_aside = {});

// Removes files of one recording, all of them or none, journalled as a rename is: each file moves
// to a temp name beside it, the document file last, and only then are they removed. A file that
// cannot be moved puts the others back; a crash before the document file moved is undone by the
// next open, one after it is finished. names: plain names in folder, the document file first;
// qrs_name: the document's name, which the journal takes.
struct RecordingRemoveResult {
  // Why nothing went: the file that could not be moved and the reason, or why no journal could
  // be written.
  std::string refused;
  // The names that went, in their order; the paths of files still there under the names they
  // have now (the next open finishes with them).
  std::vector<std::string> removed;
  std::vector<std::string> left;
};
[[nodiscard]] RecordingRemoveResult RemoveRecordingFiles(const std::filesystem::path& folder,
                                                         const std::string& qrs_name,
                                                         const std::vector<std::string>& names);

// A free name in folder for a file of a replaced recording that is kept apart from the recording
// taking its name: "<name>.OLD", else "<name>.2.OLD" and so on. The further point keeps it out of
// every lookup of the recording's files.
std::string SetAsideName(const std::filesystem::path& folder, const std::string& name);

// Clears what interrupted saves, copies, renames and imports left in folder, for files no other
// holder is using: finishes pending journals, then removes temp files "<name>.~" + 8 hex digits of
// a recording's or report's files that no journal still needs, that no one holds locked and whose
// recording's ".QRS" is not held elsewhere, and the SD-card import's work files ("QRS", "CMP",
// "PID" or "SC1" + 8 hex digits + ".TMP") that no process holds locked. held_qrs: the recording this process
// holds (its files count as free); in_use: files of this process that stay whatever their names. Returns how
// many files went.
int RemoveLeftoverWorkFiles(const std::filesystem::path& folder, const std::string& held_qrs = {},
                            const std::vector<std::string>& in_use = {});

}  // namespace document
