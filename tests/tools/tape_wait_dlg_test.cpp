/*
 * Runs the tape wait dialog against small shell scripts and checks how it ends: with the program's
 * exit code, or by Cancel once the delay is over. The delay follows the fixture's clock_, which
 * the tests move by hand, while the scripts run in real time. DriveModal must be given its steps
 * before DoModal, which then works through them.
 */
#include "tools/dialogs/tape_wait_dlg.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/archive.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "support/tape_fixture.h"
#include "win/win_fixture.h"

namespace {

class TapeWaitDlgTest : public win::testing_support::WinTest, public tapetest::TapeDocFixture {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddTapeWaitResources(platform::Resources().ExePack());
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void TearDown() override {
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // A missing button counts as not enabled.
  bool CancelEnabled(win::Window* modal) const {
    win::Window* cancel = modal->GetDlgItem(TTapeWaitDlg::kCancelId);
    return cancel != nullptr && cancel->IsWindowEnabled();
  }

  win::Window main_;
};

// The codes must come back unchanged, including 42.
TEST_F(TapeWaitDlgTest, EndsWithTheProgramsExitCode) {
  for (const int code : {0, 1, 6, 13, 20, 42}) {
    SCOPED_TRACE(code);
    WriteProgram("exit " + std::to_string(code));
    TTapeWaitDlg dialog(Doc());
    EXPECT_EQ(dialog.DoModal(), code);
  }
}

TEST_F(TapeWaitDlgTest, CancelOnlyAfterSixSecondsAndItKillsTheProgram) {
  // The script writes its own process id here. The later exec keeps that id, so it names the sleep
  // that Cancel has to kill.
  const std::string pid_file = Data("tape.pid");
  // Renamed into place, so that the file never exists without the whole id.
  WriteProgram("echo $$ > '" + pid_file + ".part' && mv '" + pid_file + ".part' '" + pid_file +
               "'\nexec sleep 30");
  WriteRawFile(tapetest::Block(128, 128));
  TTapeWaitDlg dialog(Doc());
  std::vector<bool> enabled;
  bool stayed_after_close = false;
  DriveModal({[&](win::Window* modal) {
                enabled.push_back(CancelEnabled(modal));
                // The program must be running before it is cancelled: wait until it shows its id.
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // This wait is in real time because starting a process does not depend on clock_.
                // Its 20 seconds end before the script's 30.
                while (!std::filesystem::exists(pid_file) && std::chrono::steady_clock::now() < give_up)
                  std::this_thread::yield();
                // Stops one millisecond before the delay ends; the next step finds Cancel still
                // greyed and adds the last one.
                clock_.Advance(TTapeWaitDlg::kCancelDelayMs - 1);
              },
              [&](win::Window* modal) {
                enabled.push_back(CancelEnabled(modal));
                modal->SendMessage(win::kWmClose);
                stayed_after_close = !dialog.Ended();
                clock_.Advance(1);
              },
              [&](win::Window* modal) {
                enabled.push_back(CancelEnabled(modal));
                modal->SendMessage(win::kWmCommand, TTapeWaitDlg::kCancelId, 0);
              }});
  EXPECT_EQ(dialog.DoModal(), TTapeWaitDlg::kCancelled);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(stayed_after_close);

  const std::vector<uint8_t> pid_text = platform::ReadFileBytes(pid_file);
  const int pid = std::stoi(std::string(pid_text.begin(), pid_text.end()));
  // Signal 0 delivers nothing and just tests whether the process exists. An ended process that was
  // not yet waited for still exists, so it must have been collected too.
  EXPECT_NE(::kill(pid, 0), 0) << "the tape program still runs";
  EXPECT_FALSE(std::filesystem::exists(Data("HOLTER.TAP")));
  EXPECT_TRUE(std::filesystem::exists(tape::RawFilePath(Doc())));
}

// Both keys are pressed before the clock moves, while Cancel is greyed. The delay is then run out
// so that Cancel can end the dialog.
TEST_F(TapeWaitDlgTest, EnterAndEscDoNotEndIt) {
  WriteProgram("exec sleep 30");
  TTapeWaitDlg dialog(Doc());
  bool stayed = false;
  DriveModal({[&](win::Window*) {
                win::Windows().PressKey(win::kVkReturn);
                win::Windows().PressKey(win::kVkEscape);
                stayed = !dialog.Ended();
                clock_.Advance(TTapeWaitDlg::kCancelDelayMs);
              },
              [&](win::Window* modal) { modal->SendMessage(win::kWmCommand, TTapeWaitDlg::kCancelId, 0); }});
  EXPECT_EQ(dialog.DoModal(), TTapeWaitDlg::kCancelled);
  EXPECT_TRUE(stayed);
}

TEST_F(TapeWaitDlgTest, GoldenDisplayList) {
  WriteProgram("exec sleep 30");
  TTapeWaitDlg dialog(Doc());
  DriveModal({[&](win::Window* modal) {
                // Pending messages are handled before recording, and the clock moves afterwards,
                // so the golden list holds the greyed Cancel.
                win::Windows().RunPending();
                testsupport::ExpectScreenGolden("tools", "tape_wait_dlg",
                                                testsupport::RecordedScreen(*modal));
                clock_.Advance(TTapeWaitDlg::kCancelDelayMs);
              },
              [&](win::Window* modal) { modal->SendMessage(win::kWmCommand, TTapeWaitDlg::kCancelId, 0); }});
  EXPECT_EQ(dialog.DoModal(), TTapeWaitDlg::kCancelled);
}

}  // namespace
