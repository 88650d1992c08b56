// The archive copy as a user starts it, on the program itself: Xvfb with the xcb platform, the
// menu by xdotool keys, and the files on disk to judge by.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// The open recording copied to the archive over an older copy of it: the recording's own files
// are replaced, and the user's files that shared the old one's name (notes, a letter, reference
// annotations, an RR export, a reference signal) are all still there as they were, under their
// names with ".OLD" added, out of the new recording's way; the program says so first.
TEST_F(UserInputTest, TheArchiveCopyKeepsTheFilesOfAnotherKindThatShareTheName) {
  // The archive is the export folder of the settings: the home folder until one is chosen.
  const fs::path archive = home_.Root() / "home";
  coretest::MakeSyntheticRecording(archive / "ABCDE", 2, {"Otto", "Alt", "9"});
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> users = {
      {"ABCDE.TXT", Bytes("notes of the visit")},    {"ABCDE.DOC", Bytes("a letter")},
      {"ABCDE.ANO", Bytes("reference annotations")}, {"ABCDE.RR", Bytes("812\r\n790\r\n")},
      {"ABCDE.152", Bytes("reference signal")},
  };
  for (const auto& [name, bytes] : users) platform::WriteFileAtomic(archive / name, bytes);

  ASSERT_NO_FATAL_FAILURE(StartProgram(10, "ABCDE"));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  // Report > Archive copy, by its key letter.
  ASSERT_TRUE(FromMenu(*frame, "p", {"c"}));
  // The copy's dialog is titled "Archive copy"; what follows it is the program's message on the
  // outcome, under the program's title.
  std::optional<ScreenWindow> said;
  WaitFor(
      [&] {
        for (const ScreenWindow& w : screen_->VisibleWindows()) {
          if (w.id != frame->id && !w.override_redirect && w.name.find("Holter-ECG") != std::string::npos)
            said = w;
        }
        return program_->Ended() || said.has_value();
      },
      kStartWaitMs);
  ASSERT_TRUE(said) << "no message after the archive copy";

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

}  // namespace
}  // namespace apptest
