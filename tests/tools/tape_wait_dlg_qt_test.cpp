/*
 * Shows the tape wait dialog as a Qt widget over a main window, takes a picture of it while the
 * tape program is still running, and then cancels it. The steps are queued first and run inside
 * DoModal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "support/tape_fixture.h"
#include "tools/dialogs/tape_wait_dlg.h"
#include "win/messages.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// The tape read-in's wait dialog as a real widget, Cancel still greyed.
class TapeWaitQtTest : public testing_support::DialogHostTest, public tapetest::TapeDocFixture {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void AddResources(platform::ResourcePack& pack) override { AddTapeWaitResources(pack); }
  void ReleaseBeforeWindows() override { main_.DestroyWindow(); }

  win::Window main_;
};

TEST_F(TapeWaitQtTest, Screenshot) {
  // With exec, sleep takes the shell's place, so ending the program leaves no child behind.
  WriteProgram("exec sleep 30");
  TTapeWaitDlg dialog(Doc());
  Steps({[&] {
           // Pending window messages and Qt events are handled first, so that the picture shows a
           // painted dialog.
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           QWidget* window = dialogs_->WidgetOf(dialog);
           ASSERT_NE(window, nullptr);
           testsupport::ShootWidget(window, "tape_wait_dlg", 50);
         },
         [&] { dialog.SendMessage(win::kWmCommand, TTapeWaitDlg::kCancelId, 0); }});
  EXPECT_EQ(dialog.DoModal(), TTapeWaitDlg::kCancelled);
}

}  // namespace
}  // namespace qthost
