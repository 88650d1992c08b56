#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CZK470Doc;
namespace platform {
class ResourcePack;
}
namespace win {
class Window;
}

// Texts of the archive copy. 15202 (copy to the archive failed) and 15207 (copy back failed) are
// shown by the view commands and defined with their other texts.
namespace archive_ids {
inline constexpr int kNoSpaceRetry = 15200;   // the archive has too little free space: Retry, Cancel
inline constexpr int kCopiedTo = 15201;       // %s: the folder the copies went to
inline constexpr int kNoSpaceInData = 15206;  // the data directory has too little free space
inline constexpr int kCopyBackTitle = 15208;  // the dialog's title in copy mode 3
// What stopped a run, said after 15202 or 15207.
inline constexpr int kNothingChanged = 15209;  // mode 1: no recording changed since its last copy
inline constexpr int kNothingOpen = 15210;     // mode 0: the open recording has no file
inline constexpr int kFileNotCopied = 15211;   // %s: which file, and why
inline constexpr int kNoSpaceLeft = 15212;     // %s: the folder
inline constexpr int kCancelled = 15213;
// Why a file could not be copied, after its name.
inline constexpr int kNoRecordingFile = 15214;
inline constexpr int kNoSampleFile = 15215;
inline constexpr int kCannotOpen = 15216;
inline constexpr int kCannotRead = 15217;
inline constexpr int kCannotWrite = 15218;
inline constexpr int kNoTempFile = 15219;
inline constexpr int kNotRegularFile = 15220;
inline constexpr int kIsTheSource = 15221;
inline constexpr int kDiffersAfterCopy = 15222;
inline constexpr int kInUse = 15223;
inline constexpr int kNotPutInPlace = 15224;
// What the system said, in brackets after the reason; %s: the system's error number.
inline constexpr int kNoPermission = 15225;
inline constexpr int kMediumFull = 15226;
inline constexpr int kReadOnlyMedium = 15227;
inline constexpr int kNoSuchFile = 15228;
inline constexpr int kSystemError = 15229;
// %s: the folder, %s: the old recording's files set aside, one a line (each 15241).
inline constexpr int kOldFilesSetAside = 15240;
inline constexpr int kRenamedTo = 15241;  // %s: the file's name, %s: its new name
// %s: the document there, %s: its patient (15243), %s: the patient of the copy (15243): Yes, No.
inline constexpr int kOtherPatientThere = 15242;
inline constexpr int kPatientBorn = 15243;        // %s: the name, %s: the birth date
inline constexpr int kPatientNumber = 15244;      // %s: the patient ID, after 15243 or the name
inline constexpr int kNoPatientData = 15245;      // the record names no patient
inline constexpr int kPatientUnreadable = 15246;  // the document's patient record cannot be read
}  // namespace archive_ids

// How a run ended. Recordings skipped because they were in use elsewhere do not count against
// kCopied.
enum class ArchiveCopyOutcome {
  kCopied,
  kNothingToCopy,  // mode 0 without a file, mode 1 with no changed recording
  kNoSpace,        // the target folder had too little free space and the user gave up (or mode 3)
  kCopyFailed,     // a file could not be copied: the copier's LastError says which and why
  kCancelled,      // the user cancelled between two recordings
};

// The copy modes: the open recording, every changed recording of the data directory, and chosen
// recordings to the archive (the export directory) or back from it into the data directory.
enum ArchiveCopyMode : int {
  kArchiveCopyOpen = 0,
  kArchiveCopyChanged = 1,
  kArchiveCopyChosen = 2,
  kArchiveCopyBack = 3,
};

// What tests put in place of the file system's answers.
struct ArchiveCopyHooks {
  // Free bytes for the folder; nullopt when it cannot be asked. Empty: platform::FreeSpaceBytes.
  std::function<std::optional<uint64_t>(const std::filesystem::path& folder)> free_space;
  // Runs after a file was written to its temp name and before the temp copy is compared with its
  // source; false fails the copy of that file.
  std::function<bool(const std::filesystem::path& source, const std::filesystem::path& temp)> after_write;
};

// Copies whole recordings (document, sample file, voice file, ".VQN") or PDF reports between the
// data directory and the archive for one run. Each file goes to a temp name beside its target and
// is compared byte for byte with its source; only when every file of the recording arrived does
// the set replace the old one, as one step that a crash cannot split (the old one's other files, such
// as annotations and notes, are renamed out of its way in that step, and said); the sources are then marked
// archived. A run first clears what a cut-short copy left in its target folder. Sizes are 64-bit. Runs on the
// archive copy's worker thread: it reads the document's path and folders when it is built, and
// questions and the document's held file go through Services::on_ui to the user-interface thread.
class TArchiveCopier {
 public:
  struct Services {
    // Runs the call on the user-interface thread and gives its answer. Empty: calls it here.
    std::function<int(std::function<int()>)> on_ui;
    // One step of the progress bar; the range for so many recordings. Either may be empty.
    std::function<void()> step;
    std::function<void(int recordings)> set_range;
    // Set by the user; read between recordings. May be null.
    std::shared_ptr<const std::atomic<bool>> cancel;
    ArchiveCopyHooks hooks;
  };

  // paths: the chosen recordings in modes 2 and 3; ignored in modes 0 and 1.
  TArchiveCopier(CZK470Doc& doc, int mode, std::vector<std::string> paths, Services services);

  // 0 when the run went through (recordings skipped because they were in use count as done), -1
  // when a space check or copy failed, the run was cancelled or mode 1 found nothing to copy.
  int Run();

  // The data directory's ".QRS" and then ".PDF" files that changed since their last archive copy.
  void ListChangedRecordings();
  // Document, sample, voice and ".VQN" file of a recording, or a PDF's length.
  uint64_t GetRecordingSize(const std::string& path) const;
  // True when the folder has strictly more than bytes_needed free; otherwise asks to retry (15200)
  // or says so (15206) and gives false.
  bool CheckFreeSpace(const std::string& target, uint64_t bytes_needed, bool retry_allowed);
  bool CopyRecording(const std::string& source, const std::string& target_folder);

  const std::vector<std::string>& Paths() const { return paths_; }
  // Why the last copy failed; empty after a success.
  const std::string& LastError() const { return last_error_; }
  // How the last Run ended; the folder that had too little space when it was kNoSpace.
  ArchiveCopyOutcome Outcome() const { return outcome_; }
  const std::string& FullFolder() const { return full_folder_; }

 private:
  // Records how the run ended; its result, 0 or -1.
  int End(ArchiveCopyOutcome outcome);
  // Mode 0: copies the open recording.
  int RunOpenDocument();
  // Modes 1 to 3: copies paths_ one by one until one fails or the user cancels.
  ArchiveCopyOutcome CopyEach();
  int Ask(const std::string& text, unsigned style);
  int OnUi(std::function<int()> call);
  void Step();
  bool Cancelled() const;
  bool IsOpenDocument(const std::string& path) const;
  // Whether the recording may go into the target folder: asks before it replaces another
  // patient's recording in any mode, and before it replaces any recording in mode 3.
  enum class Replace { kYes, kSkip };
  Replace MayReplace(const std::string& source, const std::string& target_folder);
  void MarkArchived(const std::vector<std::filesystem::path>& sources);
  // Says which files of the replaced recording in folder took which names.
  void SaySetAside(const std::string& folder,
                   const std::vector<std::pair<std::string, std::string>>& set_aside);
  // Finishes what a crash cut short at the document's target and says what it had to set aside.
  void FinishCutShortRename(const std::filesystem::path& document_target);

  CZK470Doc& doc_;
  int mode_;
  std::vector<std::string> paths_;
  Services services_;
  std::string doc_path_;
  std::string held_path_;
  std::string export_dir_;
  std::string data_dir_;
  std::vector<std::string> work_files_;  // the document's, which no clean-up takes
  uint64_t size_ = 0;
  std::string last_error_;
  ArchiveCopyOutcome outcome_ = ArchiveCopyOutcome::kCopied;
  std::string full_folder_;
};

// Runs the archive copy dialog on the document; 0 when the run went through, else -1. A run that
// went through ends with a message naming the folder the copies went to (15201); for one that did
// not, why (when given) receives what stopped it, for the caller's message, and outcome (when
// given) which end it met.
int RunArchiveCopy(CZK470Doc& doc, int mode, const std::vector<std::string>* chosen, win::Window* parent,
                   std::string* why = nullptr, ArchiveCopyOutcome* outcome = nullptr);

// Template 30727 and the archive copy's texts: German to "ZK470Ger", English to every other pack.
void AddArchiveCopyResources(platform::ResourcePack& pack);
