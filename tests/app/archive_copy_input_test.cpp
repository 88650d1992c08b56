// The archive copy as a user starts it, on the program itself: Xvfb with the xcb platform, the
// menu by xdotool keys, and the files on disk to judge by.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_runner.h"
#include "app/user_input_fixture.h"
#include "app/virtual_screen.h"
#include "platform/archive.h"
#include "support/test_recordings.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every file of a folder by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesOf(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = platform::ReadFileBytes(entry.path());
  return files;
}

class ArchiveCopyInput : public UserInputTest {
 protected:
  // The archive is the export folder of the settings: the home folder until one is chosen.
  fs::path Archive() const { return home_.Root() / "home"; }

  // The open recording copied by Report > Archive copy, by its key letter.
  void StartCopy() {
    ASSERT_NO_FATAL_FAILURE(StartProgram(10, "ABCDE"));
    frame_ = FrameAlone();
    ASSERT_TRUE(frame_) << "no frame on the screen";
    ASSERT_TRUE(FromMenu(*frame_, "p", {"c"}));
  }

  // The next window under the program's title besides the frame and `seen`: a question, or the
  // program's message on the outcome (the copy's own dialog is titled "Archive copy").
  std::optional<ScreenWindow> Said(const std::string& seen = {}) {
    std::optional<ScreenWindow> said;
    WaitFor(
        [&] {
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (w.id != frame_->id && w.id != seen && !w.override_redirect &&
                w.name.find("Holter-ECG") != std::string::npos)
              said = w;
          }
          return program_->Ended() || said.has_value();
        },
        kStartWaitMs);
    return said;
  }
};

// The open recording copied to the archive over an older copy of it: the recording's own files
// are replaced, and the user's files that shared the old one's name (notes, a letter, reference
// annotations, an RR export, a reference signal) are all still there as they were, under their
// names with ".OLD" added, out of the new recording's way; the program says so first.
TEST_F(ArchiveCopyInput, TheArchiveCopyKeepsTheFilesOfAnotherKindThatShareTheName) {
  const fs::path archive = Archive();
  coretest::MakeSyntheticRecording(archive / "ABCDE", 2, {"Eva", "Berg", "55"});
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> users = {
      {"ABCDE.TXT", Bytes("notes of the visit")},    {"ABCDE.DOC", Bytes("a letter")},
      {"ABCDE.ANO", Bytes("reference annotations")}, {"ABCDE.RR", Bytes("812\r\n790\r\n")},
      {"ABCDE.152", Bytes("reference signal")},
  };
  for (const auto& [name, bytes] : users) platform::WriteFileAtomic(archive / name, bytes);

  ASSERT_NO_FATAL_FAILURE(StartCopy());
  ASSERT_TRUE(Said()) << "no message after the archive copy";

  const fs::path data = home_.DataDirectory();
  for (const char* name : {"ABCDE.QRS", "ABCDE.CMP"})
    EXPECT_EQ(platform::ReadFileBytes(archive / name), platform::ReadFileBytes(data / name))
        << name << " is not the recording's copy";
  for (const auto& [name, bytes] : users) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(archive / name)) << "left beside the new recording";
    ASSERT_TRUE(fs::is_regular_file(archive / (name + ".OLD"))) << "gone";
    EXPECT_EQ(platform::ReadFileBytes(archive / (name + ".OLD")), bytes);
  }
  EXPECT_FALSE(program_->Ended());
}

// Another patient's recording in the archive under the open one's name: the program asks before
// it replaces it, and refused by the keyboard (No is the question's default) every file of the
// archive stays as it was.
TEST_F(ArchiveCopyInput, AnotherPatientsRecordingInTheArchiveStaysWhenTheUserSaysNo) {
  const fs::path archive = Archive();
  coretest::MakeSyntheticRecording(archive / "ABCDE", 2, {"Otto", "Alt", "9"});
  const std::map<std::string, std::vector<uint8_t>> before = FilesOf(archive);

  ASSERT_NO_FATAL_FAILURE(StartCopy());
  const std::optional<ScreenWindow> question = Said();
  ASSERT_TRUE(question) << "no question before another patient's recording is replaced";
  ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", question->id, "key", "Return"}));
  ASSERT_TRUE(Said(question->id)) << "nothing said after the refusal";

  EXPECT_EQ(FilesOf(archive), before);
  EXPECT_FALSE(program_->Ended());
}

}  // namespace
}  // namespace apptest
