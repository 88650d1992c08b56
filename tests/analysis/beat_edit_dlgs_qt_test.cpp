/*
 * Opens the two beat dialogs as Qt widgets and saves a picture of each, then cancels it and checks
 * the result code.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "analysis/dialogs/beat_edit_dlgs.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"

namespace qthost {
namespace {

// The beat dialogs as real widgets, for a reviewer's screenshots.
class BeatEditDlgsQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { AddBeatEditDialogResources(pack); }
};

TEST_F(BeatEditDlgsQtTest, ScreenshotsOfBothDialogs) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<win::Dialog>()> make;
  };
  const Case cases[] = {
      {"beat_edit_dlg_136", [] { return std::make_unique<TBeatEditDlg>(2, 1); }},
      {"beat_edit_choice_dlg_153", [] { return std::make_unique<TBeatEditChoiceDlg>(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<win::Dialog> dialog = c.make();
    // DoModal does not return until the dialog ends, so both steps must be queued before it; the
    // second one ends the dialog, after the picture has been taken.
    Steps({[&] { testsupport::ShootWidget(dialogs_->WidgetOf(*dialog), c.name, 50); },
           [&] { dialog->EndDialog(win::kIdCancel); }});
    EXPECT_EQ(dialog->DoModal(), win::kIdCancel);
  }
}

}  // namespace
}  // namespace qthost
