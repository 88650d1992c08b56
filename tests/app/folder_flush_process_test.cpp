// The real program on a disk that reports an error when a folder's entries are flushed: a rename
// by patient is refused before any file moves, so a crash cannot undo half of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/program_runner.h"
#include "core/automation_exit_codes.h"
#include "support/test_recordings.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Each entry of the folder: a file's length and a hash of its bytes, or its kind.
std::map<std::string, std::string> FlushFolderEntries(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& item = entries[entry.path().filename().string()];
    if (entry.is_symlink()) {
      item = "link";
    } else if (entry.is_regular_file()) {
      const std::string bytes = ReadFile(entry.path());
      item = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      item = "other";
    }
  }
  return entries;
}

TEST(FolderFlushProcess, ARenameByPatientOnAFolderThatCannotBeFlushedChangesNothing) {
  ProgramHome home;
  const fs::path folder = home.Folder("rec");
  coretest::MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  std::ofstream(folder / "00001.VQN") << "voice index";
  const fs::path other = home.Folder("other");
  home.SetEnv("LD_PRELOAD", std::string(ZK_FOLDER_FSYNC_FAULT));
  // The preloaded library comes before the sanitizer's runtime; it replaces no allocator. The
  // sanitizer's symbolizer would inherit the preload and fail to load it; writing to it, the program
  // could die of a broken pipe where a third-party leak is being matched against its suppressions
  // (which name libraries, known without symbols).
  const char* asan = std::getenv("ASAN_OPTIONS");
  home.SetEnv("ASAN_OPTIONS",
              std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0:symbolize=0");
  const auto update = [&](const std::string& surname, const fs::path& result) {
    return RunProgram({"-UpdateRecording", (folder / "00001.QRS").string(), "Hans", surname, "A-0815",
                       "24.12.1960", "2", "181", "79", "0", result.string()});
  };

  home.SetEnv("ZK470_FAIL_FSYNC_FOLDER", folder.string());
  const auto before = FlushFolderEntries(folder);
  const platform::ProcessResult refused = update("Muster", home.Root() / "refused.txt");
  EXPECT_EQ(refused.exit_code, kExitUpdateOpenFailed) << Describe(refused);
  EXPECT_NE(refused.err.find(folder.string() + ": cannot be flushed to disk"), std::string::npos)
      << Describe(refused);
  // No file moved, no journal or temp file stays.
  EXPECT_EQ(FlushFolderEntries(folder), before);

  // Where only another folder fails, the same rename goes through.
  home.SetEnv("ZK470_FAIL_FSYNC_FOLDER", other.string());
  const platform::ProcessResult done = update("Muster", home.Root() / "done.txt");
  EXPECT_EQ(done.exit_code, kExitDone) << Describe(done);
  EXPECT_FALSE(fs::exists(folder / "00001.QRS"));
}

}  // namespace
}  // namespace apptest
