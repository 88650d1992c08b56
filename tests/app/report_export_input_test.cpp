// The report export as a user runs it on the program itself (Xvfb with the xcb platform, input by
// xdotool keys), judged by the windows that come up and the files on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/user_input_fixture.h"
#include "app/x_display_query.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class ReportExportInput : public UserInputTest {
 protected:
  bool Gone(const ScreenWindow& window) const {
    return WaitFor(
        [&] {
          const std::vector<ScreenWindow> shown = screen_->VisibleWindows();
          return std::none_of(shown.begin(), shown.end(),
                              [&](const ScreenWindow& w) { return w.id == window.id; });
        },
        kStepWaitMs);
  }
};

// A folder at the report's name: the export is said to have failed and writes nothing. The analysed
// recording then has no report, so closing it asks nothing about finalizing it (a Yes there once
// renamed it as done with no report anywhere), and every file keeps its name.
TEST_F(ReportExportInput, AFailedExportLeavesTheRecordingAsItWasAndClosingAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  const fs::path data = home_.DataDirectory();
  fs::create_directory(data / "00007.PDF");
  const std::set<std::string> before = NamesIn(data);

  // Report > Report as PDF, by its key letters; the print options as they are.
  ASSERT_TRUE(FromMenu(*frame, "p", {"f"}));
  const std::optional<ScreenWindow> options = NewWindow({frame->id});
  ASSERT_TRUE(options) << "no print options";
  ASSERT_TRUE(KeyTo(*options, "Return"));
  const std::optional<ScreenWindow> told = NewWindow({frame->id, options->id});
  ASSERT_TRUE(told) << "the failed export is not said";
  ASSERT_TRUE(KeyTo(*told, "Return"));
  ASSERT_TRUE(Gone(*told)) << "the message stays";
  EXPECT_EQ(NamesIn(data), before);

  // File > Close. The frame's title lets the recording go only once nothing more is asked.
  ASSERT_TRUE(FromMenu(*frame, "f", {"c"}));
  std::optional<ScreenWindow> asked;
  bool closed = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const ScreenWindow& w : screen_->VisibleWindows()) {
          if (w.id == frame->id) {
            closed = w.name.find("00007") == std::string::npos;
          } else if (!w.override_redirect && w.id != options->id && w.id != told->id) {
            asked = w;
          }
        }
        return program_->Ended() || asked.has_value() || closed;
      },
      kStepWaitMs))
      << "the recording did not close";
  EXPECT_FALSE(asked) << "closing asked \"" << asked->name << "\"";
  EXPECT_TRUE(closed);
  EXPECT_EQ(NamesIn(data), before);
  EXPECT_TRUE(fs::is_directory(data / "00007.PDF"));
  EXPECT_FALSE(program_->Ended());
}

}  // namespace
}  // namespace apptest
