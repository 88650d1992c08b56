// Directories, work files, the automatic deletion of old recordings and the free-space check.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "document/recording_files.h"
#include "document/voice_converter.h"
#include "document/zk470_doc.h"
#include "platform/file_system.h"
#include "win/prompt.h"

namespace {

// The index is the kind that GetWorkFileName takes, so the order matters: kind 0 creates a "QRS"
// file and kind 2 a "PID" file.
constexpr std::string_view kWorkFilePrefixes[CZK470Doc::kWorkFileKinds] = {"QRS", "CMP", "PID",
                                                                           "SC1", "EMF", "NAR"};
// Recordings kept by "Auto Delete" "Files" 0..4.
constexpr int kKeepChoices[] = {5, 10, 20, 50, 100};
// Used when the stored choice lies outside the indices of kKeepChoices.
constexpr int kDefaultKeep = 20;

// A backslash counts as well, so JoinPath adds no second separator to a folder written in the
// Windows style.
bool EndsWithSeparator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// The name without its last three characters (the extension, dot kept), for comparing the files of
// one recording.
std::string BaseOf(const std::filesystem::path& path) {
  // "A12.CMP" gives "A12.", and the kept dot stops "A1.CMP" from matching it. Names shorter than
  // three characters come back whole because the subtraction would wrap around.
  const std::string name = path.filename().string();
  return name.size() < 3 ? name : name.substr(0, name.size() - 3);
}

// Compares the folders on disk, not their spelling, so a relative path or a link matches its
// target. An empty path, the parent of a bare file name, stands for the current folder. If the
// comparison fails, the folders count as different.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, ec);
  return !ec && same;
}

// The text of a delete's failure as one line of the list of undeleted files.
std::string OneLine(std::string text) {
  // Line breaks become spaces first, so that the next step can also shrink the runs they leave:
  // "a\n\nb" ends as "a b".
  std::replace(text.begin(), text.end(), '\n', ' ');
  text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
             text.end());
  return text;
}

// Decimal megabytes, rounded down: 1999999 bytes give "1 MB".
std::string MegaBytes(uint64_t bytes) { return std::to_string(bytes / 1000000) + " MB"; }

// The files of a folder that can be a recording's sample file: a file or a link (a folder of that
// name is none) named "*.<extension>", in name order.
std::vector<std::filesystem::path> SampleFileNames(const std::filesystem::path& folder,
                                                   const char* extension) {
  namespace fs = std::filesystem;
  std::vector<fs::path> names;
  std::error_code ec;
  // A folder that can't be opened gives an empty list, and an error while stepping on ends the
  // listing with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Kept apart from ec, which the loop condition tests: one unreadable entry must not end the
    // whole listing.
    std::error_code type_ec;
    const fs::file_status status = it->symlink_status(type_ec);
    if (document::LastThreeUpper(path.filename().string()) == extension &&
        path.filename().string().size() > 3 && (fs::is_regular_file(status) || fs::is_symlink(status)))
      names.push_back(path);
  }
  // Directory iteration has no defined order. Sorting makes the order of files with equal times
  // repeatable in SampleFilesOldestFirst.
  std::sort(names.begin(), names.end());
  return names;
}

// The ".CMP" and ".TAP" sample files of the folder, oldest first.
std::vector<std::filesystem::path> SampleFilesOldestFirst(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  struct Listed {
    fs::path path;
    fs::file_time_type time;
  };
  // Stays sorted by time after each insertion, which lower_bound relies on.
  std::vector<Listed> listed;
  for (const char* extension : {"CMP", "TAP"}) {
    for (const fs::path& path : SampleFileNames(folder, extension)) {
      std::error_code time_ec;
      // When the time can't be read, the call returns the smallest possible time, so the file
      // lands at the old end of the list.
      const fs::file_time_type time = fs::last_write_time(path, time_ec);
      // A file listed later with the same time goes before those already listed.
      const auto at =
          std::lower_bound(listed.begin(), listed.end(), time,
                           [](const Listed& entry, fs::file_time_type t) { return entry.time < t; });
      // With times 10 and 20 listed, a new 20 goes in between them. At equal times a ".TAP"
      // therefore comes before a ".CMP".
      listed.insert(at, Listed{path, time});
    }
  }
  std::vector<fs::path> paths;
  for (Listed& entry : listed) paths.push_back(std::move(entry.path));
  return paths;
}

}  // namespace

// An empty folder yields the bare name, not a path starting at the root.
std::string CZK470Doc::JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!folder.empty() && !EndsWithSeparator(folder)) path += '/';
  path += name;
  return path;
}

std::string CZK470Doc::GetMainDirectory() const { return settings_.Text(SettingKey::kDirMain); }
void CZK470Doc::SetMainDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirMain, std::move(folder));
}
std::string CZK470Doc::GetGDTDirectory() const { return settings_.Text(SettingKey::kDirGDT); }
void CZK470Doc::SetGDTDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirGDT, std::move(folder));
}
std::string CZK470Doc::GetExportDirectory() const { return settings_.Text(SettingKey::kDirExport); }
void CZK470Doc::SetExportDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirExport, std::move(folder));
}
std::string CZK470Doc::GetDataDirectory() const { return settings_.Text(SettingKey::kDirData); }
void CZK470Doc::SetDataDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirData, std::move(folder));
}
std::string CZK470Doc::GetWorkDirectory() const { return settings_.WorkDirectory(); }
void CZK470Doc::SetWorkDirectory(std::string folder) { settings_.SetWorkDirectory(std::move(folder)); }
std::string CZK470Doc::GetExport24HDirectory() const { return settings_.Text(SettingKey::kDirExport24H); }
void CZK470Doc::SetExport24HDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirExport24H, std::move(folder));
}
std::string CZK470Doc::GetSDCardDirectory() const { return settings_.Text(SettingKey::kDirSDCard); }
void CZK470Doc::SetSDCardDirectory(std::string folder) {
  settings_.SetText(SettingKey::kDirSDCard, std::move(folder));
}

// Work files

std::string CZK470Doc::GetWorkFileName(int kind) {
  // A kind below kWorkFileKinds creates a new file and remembers its name. The same kind plus
  // kWorkFileKinds only returns that name: 2 creates the "PID" file, 2 + kWorkFileKinds looks it
  // up.
  if (kind >= 0 && kind < kWorkFileKinds) {
    const std::optional<std::filesystem::path> file =
        platform::CreateUniqueFile(GetWorkDirectory(), kWorkFilePrefixes[static_cast<size_t>(kind)]);
    // The new name replaces the remembered one without touching the earlier file. If creation
    // fails the name becomes empty, which differs from the "ERR" returned for a kind out of range.
    work_files_[static_cast<size_t>(kind)] = file ? file->string() : std::string();
    return work_files_[static_cast<size_t>(kind)];
  }
  if (kind >= kWorkFileKinds && kind < 2 * kWorkFileKinds)
    return work_files_[static_cast<size_t>(kind - kWorkFileKinds)];
  return "ERR";
}

void CZK470Doc::DeleteWorkFile(int kind) {
  // Only the look-up range is accepted; the creating kinds are ignored.
  if (kind < kWorkFileKinds || kind >= 2 * kWorkFileKinds) return;
  std::string& name = work_files_[static_cast<size_t>(kind - kWorkFileKinds)];
  if (!name.empty()) ::unlink(name.c_str());
  // Forgetting the name makes a repeated call do nothing.
  name.clear();
}

// Drops the names but leaves the files on disk, so a later DeleteWorkFiles no longer finds them.
void CZK470Doc::ClearWorkFileNames() {
  for (std::string& name : work_files_) name.clear();
}

void CZK470Doc::DeleteWorkFiles() {
  for (int kind = kWorkFileKinds; kind < 2 * kWorkFileKinds; ++kind) DeleteWorkFile(kind);
}

// Automatic deletion

bool CZK470Doc::IsAutoDeleteOn() const { return settings_.Int(SettingKey::kAutoDeleteOn) != 0; }

// Returns one line per sample file whose deletion failed; recordings skipped because they are in
// use are not reported. The on/off setting is not consulted here, so that check is up to the
// caller.
std::vector<std::string> CZK470Doc::AutoDeleteOldRecordings() const {
  namespace fs = std::filesystem;
  const fs::path data_directory = GetDataDirectory();
  const int choice = settings_.Int(SettingKey::kAutoDeleteFiles);
  const int keep =
      choice >= 0 && choice < static_cast<int>(std::size(kKeepChoices)) ? kKeepChoices[choice] : kDefaultKeep;
  // The open recording: the document path and the held ".QRS".
  std::vector<fs::path> open_files;
  // An empty path is left out because SameFolder would take its parent for the current folder.
  for (const std::string& path : {document_path_, held_path_})
    if (!path.empty()) open_files.emplace_back(path);

  const std::vector<std::filesystem::path> listed = SampleFilesOldestFirst(data_directory);

  std::vector<std::string> failures;
  // Signed on purpose: 23 files with 20 to keep give 3, the indices 0 to 2, while 15 files give -5
  // and the loop doesn't run. Skipped files are not made up for by newer ones, so more than the
  // chosen number can remain.
  const int delete_count = static_cast<int>(listed.size()) - keep;
  for (int i = 0; i < delete_count; ++i) {
    const fs::path& file = listed[static_cast<size_t>(i)];
    // Base names are compared because the open path may carry another extension: an open "A1.QRS"
    // also protects "A1.CMP" in the same folder.
    const bool is_open = std::any_of(open_files.begin(), open_files.end(), [&](const fs::path& open) {
      return SameFolder(open.parent_path(), file.parent_path()) &&
             platform::FileNameEqualNoCase(BaseOf(open), BaseOf(file));
    });
    if (is_open) continue;
    // Another instance of the program showing this recording holds its ".QRS": it stays. The
    // delete takes the lock itself and keeps it until the ".QRS" is gone.
    const std::string qrs = document::ReplaceLastThree(file.string(), "QRS");
    if (const std::optional<std::string> found = document::ExistingFile(qrs)) {
      // Lives only inside this block, so the probe is over before DeleteRecordingFiles takes the
      // lock itself.
      platform::FileLock held_elsewhere;
      if (held_elsewhere.Lock(*found) == platform::FileLock::Status::kInUse) continue;
    }
    // All of the recording's files or none: a ".QRS" that stays keeps its samples.
    const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(
        {qrs, document::ReplaceLastThree(file.string(), "BAK"), file.string()});
    if (!deleted.result) failures.push_back(file.string() + "  <-" + OneLine(deleted.result.error));
  }
  return failures;
}

bool CZK470Doc::CheckFreeDiskSpace(uint64_t minimum_bytes) {
  const std::string folder = GetDataDirectory();
  // A path of at most two characters, such as "C:", is not checked and counts as having enough
  // space.
  if (folder.size() <= 2) return true;
  const std::optional<uint64_t> free_bytes = platform::FreeSpaceBytes(folder);
  // Unknown free space is treated like too little: the user is told and the result is false.
  if (!free_bytes) {
    ShowMessage(document::FormatText(document::DocString(document::strings::kFreeSpaceUnknown), folder),
                win::kMbIconExclamation);
    return false;
  }
  if (*free_bytes >= minimum_bytes) return true;
  ShowMessage(document::FormatTexts(document::DocString(document::strings::kNotEnoughSpace),
                                    {folder, MegaBytes(*free_bytes), MegaBytes(minimum_bytes)}),
              win::kMbIconExclamation);
  return false;
}

bool CZK470Doc::ConvertVoiceToWave(const std::string& voice_file, const std::string& wave_file,
                                   std::string& error) {
  // The leading "::" selects the global function; without it the name would find this method,
  // which would call itself endlessly.
  return ::ConvertVoiceToWave(voice_file, wave_file, error);
}
