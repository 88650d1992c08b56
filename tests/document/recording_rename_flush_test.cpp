// A folder whose entries cannot be flushed to disk: the journal of a rename or a replacement is
// not known to be there, so nothing is renamed and what was written for it goes again. The checks
// run in a second start of this program with a library preloaded that fails fsync of the folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/recording_rename.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFailingFolderVariable = "ZK470_FAIL_FSYNC_FOLDER";

std::map<std::string, std::string> FlushTestEntries(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    entries[entry.path().filename().string()] = bytes.str();
  }
  return entries;
}

void PutFlushTestFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets a variable until the object goes.
class FlushTestEnv {
 public:
  FlushTestEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~FlushTestEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  FlushTestEnv(const FlushTestEnv&) = delete;
  FlushTestEnv& operator=(const FlushTestEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RecordingRenameFlush, NothingIsRenamedInAFolderThatCannotBeFlushed) {
  const char* failing = std::getenv(kFailingFolderVariable);
  if (failing == nullptr) {
    const fs::path folder = fs::path(testing::TempDir()) / ("rename_flush_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const FlushTestEnv fault(kFailingFolderVariable, folder.string());
    const FlushTestEnv preload("LD_PRELOAD", ZK_FOLDER_FSYNC_FAULT);
    // The preloaded library comes before the sanitizer's runtime; it replaces no allocator.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const FlushTestEnv asan_options("ASAN_OPTIONS",
                                    std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    platform::ProcessOptions options;
    options.timeout_ms = 120000;
    const platform::ProcessResult run = platform::RunProcess(
        {fs::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=RecordingRenameFlush.NothingIsRenamedInAFolderThatCannotBeFlushed"},
        options);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
    fs::remove_all(folder);
    return;
  }

  const fs::path folder(failing);
  const std::string qrs = (folder / "00001.QRS").string();
  const std::vector<uint8_t> content = {'n', 'e', 'w'};
  const std::string temp = "00001.QRS.~0000abcd";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<platform::FileOpResult()> run;
  };
  const Case kCases[] = {
      {"a rename", nullptr,
       [&] { return document::RenameRecording(qrs, (folder / "B.QRS").string(), nullptr).result; }},
      {"a rename with new content", nullptr,
       [&] { return document::RenameRecording(qrs, (folder / "B.QRS").string(), &content).result; }},
      {"a recording read on another system, spelt anew",
       [&] { fs::rename(folder / "00001.CMP", folder / "00001.cmp"); },
       [&] { return document::RenameRecording(qrs, qrs, nullptr).result; }},
      {"a replacement", [&] { PutFlushTestFile(folder / temp, "new document"); },
       [&] {
         const document::RecordingReplaceResult replaced =
             document::ReplaceRecordingFiles(folder, "00001.QRS", {{temp, "00001.QRS"}});
         // Not begun: the temp file stays the caller's.
         EXPECT_FALSE(replaced.begun);
         return replaced.result;
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    PutFlushTestFile(folder / "00001.QRS", "document");
    PutFlushTestFile(folder / "00001.CMP", "samples");
    PutFlushTestFile(folder / "00001.VQN", "voice index");
    if (c.prepare) c.prepare();
    const std::map<std::string, std::string> before = FlushTestEntries(folder);
    const platform::FileOpResult result = c.run();
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error.rfind(folder.string() + ": cannot be flushed to disk: ", 0), 0u) << result.error;
    // No file moved; no journal and no temp file of the rename stays.
    EXPECT_EQ(FlushTestEntries(folder), before);
  }
}

}  // namespace
