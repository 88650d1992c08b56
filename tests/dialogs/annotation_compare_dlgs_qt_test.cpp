/*
 * Opens the two annotation comparison dialogs as Qt widgets and saves a picture of each. A test
 * queues its steps before calling DoModal, since that call returns only after a step has ended the
 * dialog: the first step takes the picture, the second sends the cancel command. Both dialogs are
 * given the fixture's main window, which is destroyed in ReleaseBeforeWindows.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "controls/optiontree/option_tree_edit_item.h"
#include "dialogs/annotation_compare_dlgs.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "win/messages.h"

namespace qthost {
namespace {

// The annotation comparison dialogs as real widgets.
class AnnotationCompareQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void AddResources(platform::ResourcePack& pack) override { AddAnnotationCompareResources(pack); }
  void ReleaseBeforeWindows() override { main_.DestroyWindow(); }

  // Saves the window's picture and checks that text reached it.
  void Shoot(win::Window& dialog, const std::string& name) {
    // Window messages run before Qt's events, so that what the messages change or repaint can
    // still reach the widget that is captured.
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    QWidget* window = dialogs_->WidgetOf(dialog);
    ASSERT_NE(window, nullptr) << name;
    testsupport::ShootWidget(window, name, 50);
  }

  win::Window main_;
};

TEST_F(AnnotationCompareQtTest, ScreenshotOfTheOptionsDialog) {
  TAnnotationOptionsDlg dialog(&main_);
  dialog.sample_difference = 10;
  Steps({[&] { Shoot(dialog, "annotation_options_dialog"); },
         [&] { dialog.SendMessage(win::kWmCommand, win::kIdCancel); }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
}

TEST_F(AnnotationCompareQtTest, ScreenshotOfTheCompareDialogWithAnEditorOpen) {
  TAnnotationCompareDlg dialog(&main_);
  dialog.sample_difference = 18;
  dialog.trigger_point_only = 1;
  // The row has to be focused and activated before Shoot, because the picture is to contain the
  // open editor; the two checks confirm that state first.
  Steps({[&] {
           dialog.Tree().SetFocusedItem(dialog.SampleDifferenceItem());
           dialog.SampleDifferenceItem()->Activate();
           EXPECT_TRUE(dialog.SampleDifferenceItem()->GetEdit().IsWindowVisible());
           EXPECT_TRUE(dialog.CommonItem()->IsExpanded());
           Shoot(dialog, "annotation_compare_dialog");
         },
         [&] { dialog.SendMessage(win::kWmCommand, TAnnotationCompareDlg::kCancelId); }});
  EXPECT_EQ(dialog.DoModal(), TAnnotationCompareDlg::kCancelResult);
}

}  // namespace
}  // namespace qthost
