// Every way the program writes a file, at a name where something other than a file stands: a pipe,
// a link to a file elsewhere, a folder. The program's writers all go through one of these: the
// atomic writer (saves, the report PDF, letters, BIN and RR exports of several recordings, imports,
// voice files, settings), the file copy (backups, archive copies), the RR export, the letter
// export's copy, the GDT record, a read-out's work file and the automation result file. None may
// wait on the pipe or write into it, or put anything into the folder; a link is replaced unless
// the writer serves a file the user named (then its file gets the content) or refuses links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/automation_command_line_info.h"
#include "core/zk470_view_fixture.h"
#include "document/qrs_list.h"
#include "document/recording_rename.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "recorder/work_file.h"
#include "reports/copy_file_ask.h"
#include "reports/export_resources.h"
#include "reports/rr_export.h"
#include "support/held_fifo.h"
#include "support/test_recordings.h"
#include "tools/gdt/gdt_file.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

std::string ReadWritten(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a writer does with a link at its name.
enum class AtLink { kReplaced, kWrittenThrough, kRefused };

struct Outcome {
  bool written = false;
  std::string message;  // what the writer reports on failure
};

struct Writer {
  const char* name;
  AtLink at_link;
  bool names_the_file;  // its failure text names the file (else its caller's message does)
  std::function<Outcome(const fs::path& target)> write;
  const char* file_name = "export.txt";
  const char* beside = nullptr;  // a file the writer needs in the target's folder
};

template <typename Write>
Outcome Throwing(Write write) {
  try {
    write();
    return {true, {}};
  } catch (const platform::IoError& error) {
    return {false, error.what()};
  }
}

// Reads a pipe when the writer did not return within a bound: a writer that waits in its open
// for a reader is freed (and what it writes drained), so that the test fails instead of hanging.
class ReaderIfStuck {
 public:
  explicit ReaderIfStuck(fs::path pipe)
      : thread_([this, pipe = std::move(pipe)] {
          std::unique_lock lock(mutex_);
          if (returned_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
          stuck_ = true;
          lock.unlock();
          const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
          std::array<char, 4096> buffer{};
          while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
          }
          if (fd >= 0) ::close(fd);
        }) {}
  ~ReaderIfStuck() { Returned(); }
  ReaderIfStuck(const ReaderIfStuck&) = delete;
  ReaderIfStuck& operator=(const ReaderIfStuck&) = delete;

  // The writer returned; whether it waited for a reader until the bound freed it.
  bool Returned() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    returned_.notify_one();
    if (thread_.joinable()) thread_.join();
    return !stuck_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  bool done_ = false;
  bool stuck_ = false;
  std::thread thread_;
};

class FileWritersTest : public ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    AddExportResources(platform::Resources().ExePack());
    const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
    TQRSList& beats = Doc().GetQRSList();
    beats.RemoveAll();
    for (const int32_t position : {0, 100, 200}) beats.Append(TQRSComplex(position, 1));
    source_ = Folder("sources") / "letter.rtf";
    std::ofstream(source_) << "letter";
  }

  std::vector<Writer> Writers() {
    const auto bytes = [](std::string_view text) {
      return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    return {
        {"atomic writer", AtLink::kReplaced, true,
         [=](const fs::path& target) {
           return Throwing([&] { platform::WriteFileAtomic(target, bytes("atomic")); });
         }},
        {"file copy", AtLink::kReplaced, true,
         [this](const fs::path& target) {
           const platform::FileOpResult copied = platform::CopyFile(source_, target, /*overwrite=*/true);
           return Outcome{copied.ok, copied.error};
         }},
        {"RR export", AtLink::kReplaced, true,
         [this](const fs::path& target) {
           return Throwing([&] { (void)WriteRRFile(Doc(), target.string(), {}); });
         }},
        {"letter export after Yes", AtLink::kReplaced, true,
         [this](const fs::path& target) {
           prompt_.ClearLog();
           const bool copied = CopyFileAsk(source_.string(), target.string()) == 1;
           return Outcome{copied, prompt_.Log().empty() ? std::string() : prompt_.Log().back().text};
         }},
        {"GDT record", AtLink::kReplaced, false,
         [this](const fs::path& target) {
           TGDTFile gdt(Doc());
           gdt.FinishLine("8000", "6310");
           return Outcome{gdt.WriteLines(target) == 1, {}};
         }},
        {"work file of a read-out", AtLink::kRefused, false,
         [=](const fs::path& target) {
           WorkFile file(target.string());
           const bool written = file.Write(bytes("work")) && file.Close();
           return Outcome{written, WorkFileErrorText(file.Error())};
         }},
        {"automation result file", AtLink::kWrittenThrough, true,
         [](const fs::path& target) {
           CAutomationCommandLineInfo info;
           info.SetResultFileName(target.string());
           info.AddResultLine("result", false);
           testing::internal::CaptureStderr();
           const bool written = info.WriteResultFile() == CAutomationCommandLineInfo::kWritten;
           return Outcome{written, testing::internal::GetCapturedStderr()};
         }},
        {"journal of a recording's rename", AtLink::kRefused, true,
         [](const fs::path& target) {
           const document::RecordingRenameResult renamed =
               document::RenameRecording((target.parent_path() / "00001.QRS").string(),
                                         (target.parent_path() / "00002.QRS").string(), nullptr);
           return Outcome{static_cast<bool>(renamed.result), renamed.result.error};
         },
         "00001.QRS.~RN", "00001.QRS"},
    };
  }

  // The names in a folder, sorted: a writer leaves no temp file behind.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Makes what the writer needs beside its target; the names the folder holds afterwards.
  static std::vector<std::string> Prepare(const Writer& writer, const fs::path& folder) {
    std::vector<std::string> names = {writer.file_name};
    if (writer.beside != nullptr) {
      std::ofstream(folder / writer.beside) << "recording";
      names.emplace_back(writer.beside);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path source_;
};

TEST_F(FileWritersTest, APipeOrAFolderAtTheNameIsRefusedWithoutWaitingOrWritingIntoIt) {
  int folder_number = 0;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    {
      SCOPED_TRACE("a pipe");
      const fs::path folder = Folder("pipe" + std::to_string(++folder_number));
      const fs::path target = folder / writer.file_name;
      const std::vector<std::string> kept = Prepare(writer, folder);
      testsupport::HeldFifo pipe(target);
      ASSERT_TRUE(pipe.Ready());
      const Outcome outcome = writer.write(target);
      EXPECT_FALSE(outcome.written);
      EXPECT_EQ(pipe.Drain(), 0u) << "written into the pipe";
      EXPECT_TRUE(pipe.StillThere());
      if (writer.names_the_file) {
        EXPECT_NE(outcome.message.find(target.string()), std::string::npos) << outcome.message;
      }
      EXPECT_EQ(Entries(folder), kept);
    }
    {
      SCOPED_TRACE("a pipe nobody reads");
      const fs::path folder = Folder("unread" + std::to_string(++folder_number));
      const fs::path target = folder / writer.file_name;
      const std::vector<std::string> kept = Prepare(writer, folder);
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
      ReaderIfStuck reader(target);
      const Outcome outcome = writer.write(target);
      EXPECT_TRUE(reader.Returned()) << "waited for a reader of the pipe";
      EXPECT_FALSE(outcome.written);
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
      EXPECT_EQ(Entries(folder), kept);
    }
    {
      SCOPED_TRACE("a folder");
      const fs::path folder = Folder("folder" + std::to_string(++folder_number));
      const fs::path target = folder / writer.file_name;
      const std::vector<std::string> kept = Prepare(writer, folder);
      fs::create_directory(target);
      const Outcome outcome = writer.write(target);
      EXPECT_FALSE(outcome.written);
      EXPECT_TRUE(fs::is_directory(target));
      EXPECT_TRUE(fs::is_empty(target));
      if (writer.names_the_file) {
        EXPECT_NE(outcome.message.find(target.string()), std::string::npos) << outcome.message;
      }
      EXPECT_EQ(Entries(folder), kept);
    }
  }
}

TEST_F(FileWritersTest, ALinkAtTheNameIsReplacedOrServesTheFileTheUserNamed) {
  int folder_number = 0;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const fs::path folder = Folder("link" + std::to_string(++folder_number));
    const fs::path elsewhere = Folder("elsewhere" + std::to_string(folder_number)) / "notes.txt";
    std::ofstream(elsewhere) << "keep";
    const fs::path target = folder / writer.file_name;
    const std::vector<std::string> kept = Prepare(writer, folder);
    fs::create_symlink(elsewhere, target);
    const Outcome outcome = writer.write(target);
    switch (writer.at_link) {
      case AtLink::kReplaced:
        EXPECT_TRUE(outcome.written) << outcome.message;
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(fs::is_regular_file(target));
        EXPECT_NE(ReadWritten(target), "keep");
        EXPECT_EQ(ReadWritten(elsewhere), "keep");
        break;
      case AtLink::kWrittenThrough:
        EXPECT_TRUE(outcome.written) << outcome.message;
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_NE(ReadWritten(elsewhere), "keep");
        break;
      case AtLink::kRefused:
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(ReadWritten(elsewhere), "keep");
        break;
    }
    EXPECT_EQ(Entries(folder), kept);
    EXPECT_EQ(Entries(elsewhere.parent_path()), std::vector<std::string>{"notes.txt"});
  }
}

}  // namespace
}  // namespace coretest
