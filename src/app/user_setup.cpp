#include "app/user_setup.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "document/settings_store.h"
#include "platform/installation.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/profile_store.h"

namespace {

namespace fs = std::filesystem;

enum class UserSetupTypeState { kKnown, kUnknown, kCannotTell };

// Whether a mime database (the "types" list update-mime-database writes) of the user's or a system
// data folder holds the recording type: read at every start, where asking xdg-mime takes half a
// second.
bool UserSetupDatabaseListsType(const platform::UserDesktop& desktop) {
  std::vector<fs::path> folders = desktop.data_dirs;
  folders.insert(folders.begin(), desktop.data_home);
  for (const fs::path& folder : folders) {
    // A pipe at the name would hold the start until someone wrote into it.
    std::error_code error;
    if (!fs::is_regular_file(folder / "mime" / "types", error)) continue;
    std::ifstream types(folder / "mime" / "types");
    std::string line;
    while (std::getline(types, line)) {
      if (line == platform::kRecordingMimeType) return true;
    }
  }
  return false;
}

// What xdg-mime takes file for; nullopt when it cannot say (xdg-utils missing, or it failed).
std::optional<std::string> UserSetupQueryFileType(const fs::path& file) {
  platform::ProcessOptions options;
  options.timeout_ms = 20000;
  const platform::ProcessResult result =
      platform::RunProcess({"xdg-mime", "query", "filetype", file.string()}, options);
  std::string type = result.out;
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
  if (!result.Succeeded() || type.empty()) return std::nullopt;
  return type;
}

// Asks the desktop's tools about a file named like a recording. Without a tool that goes by
// names (xdg-mime then falls back to file(1), which reads content only) every recording would look
// unknown: a ".pdf" of the same bytes tells whether names count.
UserSetupTypeState UserSetupAskDesktopForType() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "zk470-type.XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) return UserSetupTypeState::kCannotTell;
  const fs::path folder = pattern;
  UserSetupTypeState state = UserSetupTypeState::kCannotTell;
  const fs::path recording = folder / "probe.QRS";
  const fs::path pdf = folder / "probe.pdf";
  // Bytes no content test recognises, so that only the name decides.
  if (std::ofstream(recording, std::ios::binary) << std::string(16, '\0') &&
      std::ofstream(pdf, std::ios::binary) << std::string(16, '\0')) {
    if (UserSetupQueryFileType(recording) == platform::kRecordingMimeType) {
      state = UserSetupTypeState::kKnown;
    } else if (UserSetupQueryFileType(pdf) == "application/pdf") {
      state = UserSetupTypeState::kUnknown;
    }
  }
  fs::remove_all(folder, error);
  return state;
}

// A data folder's mime/packages may hold the file type while the desktop does not know it: an
// install into the user's own prefix puts it there without updating the database. Then the user's
// folder gets a copy where it has none, and the user's database is updated. Returns what failed,
// or empty.
std::string UserSetupMakeTypeKnown(const platform::ProgramShare& share,
                                   const platform::UserDesktop& desktop) {
  if (UserSetupDatabaseListsType(desktop) || UserSetupAskDesktopForType() != UserSetupTypeState::kUnknown) {
    return {};
  }
  const fs::path mime_folder = desktop.data_home / "mime";
  const fs::path package = mime_folder / "packages" / platform::kMimePackageName;
  std::error_code error;
  if (!fs::exists(package, error)) {
    fs::create_directories(package.parent_path(), error);
    if (!fs::copy_file(share.MimePackage(), package, error)) {
      return package.string() + ": " + error.message();
    }
  }
  if (desktop.update_mime_database && !desktop.update_mime_database(mime_folder)) {
    return "update-mime-database " + mime_folder.string() + " failed";
  }
  if (UserSetupAskDesktopForType() == UserSetupTypeState::kUnknown) {
    return "the desktop does not know " + std::string(platform::kRecordingMimeType) + " after updating " +
           mime_folder.string();
  }
  return {};
}

}  // namespace

void PrepareUserFiles(platform::ProfileStore& profile, std::ostream& err) {
  const std::filesystem::path executable = platform::ExecutablePath();
  const std::optional<platform::ProgramShare> share =
      platform::FindProgramShare(executable, ZK_BUILD_SHARE_DIR);
  if (!share) {
    err << "zk470: the program's letter templates and logos are not beside it ("
        << (executable.parent_path() / ".." / "share" / "zk470").lexically_normal().string()
        << "); the start screen and the narrative letters may lack them.\n";
    return;
  }
  SettingsStore settings({}, ProfileAccess::kReadOnly);
  settings.LoadSettings(profile);
  const std::string main_folder = settings.Text(SettingKey::kDirMain);
  try {
    (void)platform::CopyMissingFiles(share->Files(), main_folder);
  } catch (const platform::IoError& error) {
    err << "zk470: the letter templates and logos cannot go into the main folder: " << error.what() << "\n";
  }
  const platform::UserDesktop desktop = platform::UserDesktop::FromEnvironment();
  platform::DesktopRegistration registration = platform::RegisterForUser(*share, executable, desktop);
  if (const std::string problem = UserSetupMakeTypeKnown(*share, desktop); !problem.empty()) {
    if (!registration.problem.empty()) registration.problem += "; ";
    registration.problem += problem;
  }
  if (!registration.problem.empty()) {
    err << "zk470: the recording file type is not fully registered with the desktop: " << registration.problem
        << "\n";
  }
}
