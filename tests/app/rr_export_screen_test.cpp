// The RR export on the program itself (Xvfb with the xcb platform, input by xdotool): a pipe stands
// at the export's name. After "Overwrite? Yes" the program must neither wait for a reader of the
// pipe nor write into it, but say that the name holds no file, and go on painting.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/user_input_fixture.h"
#include "app/x_display_query.h"
#include "dialogs/select_folder_dialog.h"
#include "document/zk470_doc.h"
#include "qt/screenshot.h"
#include "reports/rr_export.h"
#include "support/held_fifo.h"
#include "support/test_recordings.h"
#include "win/controls.h"

namespace apptest {
namespace {

class RRExportScreenTest : public UserInputTest {
 protected:
  // The export's file name and where the folder picker's Select button lies in the picker, from
  // the same recording offscreen.
  void LookAtTheReference() {
    const std::filesystem::path qrs =
        coretest::MakeAnalysedRecording(Folder("reference") / "00007", 10, 2, {"Eva", "Berg", "55"});
    ASSERT_TRUE(Start({qrs.string()}));
    CSplashWindow::Reset();
    Settle();
    CZK470Doc& doc = Doc();
    file_name_ =
        RRExportBaseName(doc.GetPatientData(), doc.GetRecordingData(), doc.GetRecordingNumber()) + " RR.txt";
    int tries = 0;
    std::function<void()> look = [&] {
      for (win::Window* window : win::Windows().TopLevelWindows()) {
        auto* picker = dynamic_cast<CSelectFolderDialog*>(window);
        QWidget* widget = picker != nullptr ? dialog_host_->WidgetOf(*picker) : nullptr;
        if (widget == nullptr) continue;
        if (const QWidget* button =
                dialog_host_->WidgetOf(*picker->Item<win::Button>(CSelectFolderDialog::kSelectId)))
          select_ = QRect(button->mapTo(widget, QPoint(0, 0)), button->size());
        picker->EndDialog(win::kIdCancel);
        return;
      }
      if (++tries < 100) {
        QTimer::singleShot(50, look);
      } else {
        win::Windows().PostQuitMessage(1);
      }
    };
    QTimer::singleShot(50, look);
    CSelectFolderDialog picker("Export RR distance To", doc.GetExportDirectory(), "", &Frame(), "Export");
    (void)picker.DoModal();
    Settle();
  }

  std::string file_name_;
  QRect select_;
};

TEST_F(RRExportScreenTest, APipeAtTheExportNameIsToldAndNeverWrittenInto) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  ASSERT_NO_FATAL_FAILURE(LookAtTheReference());
  ASSERT_FALSE(select_.isEmpty()) << "the folder picker has no Select button";

  // The picker starts in the export folder, the home folder by default.
  testsupport::HeldFifo pipe(home_.Root() / "home" / file_name_);
  ASSERT_TRUE(pipe.Ready());
  const QImage before = Still(frame->rect);
  ASSERT_FALSE(before.isNull());

  // Report > RR intervals as text, by its key letters; the folder as it is.
  ASSERT_TRUE(FromMenu(*frame, "p", {"r"}));
  const std::optional<ScreenWindow> picker = NewWindow({frame->id}, "Exporting");
  ASSERT_TRUE(picker) << "no folder picker";
  ASSERT_TRUE(Click(select_.translated(picker->rect.topLeft()).center()));
  const std::optional<ScreenWindow> question = NewWindow({frame->id, picker->id}, "Exporting");
  ASSERT_TRUE(question) << "no overwrite question";
  ASSERT_TRUE(KeyTo(*question, "Return"));  // Yes, the default

  const std::optional<ScreenWindow> told = NewWindow({frame->id, picker->id, question->id}, "Exporting");
  ASSERT_TRUE(told) << "nothing told after Yes: the program waits on the pipe";
  const QImage telling = Still(told->rect);
  if (!telling.isNull()) qthost::testing_support::SaveScreenshot(telling, "rr_export_pipe_told");
  EXPECT_EQ(pipe.Drain(), 0u) << "the RR data went into the pipe";
  EXPECT_TRUE(pipe.StillThere());

  ASSERT_TRUE(KeyTo(*told, "Return"));
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<ScreenWindow> shown = screen_->VisibleWindows();
        return std::none_of(shown.begin(), shown.end(),
                            [&](const ScreenWindow& w) { return w.id == told->id; });
      },
      kStepWaitMs))
      << "the message stays";
  // The frame paints again where the message stood.
  EXPECT_TRUE(Until(before, told->rect.intersected(frame->rect), true)) << "the frame did not paint again";
  EXPECT_EQ(pipe.Drain(), 0u);
  EXPECT_FALSE(program_->Ended());
}

}  // namespace
}  // namespace apptest
