/*
 * Puts the real Qt widgets of the picker, the result list and the batch progress window on screen,
 * saves a picture of them and checks that the picture is mostly light. The fixture fills a fresh
 * folder with sample files and registers the dialog resources. The dialog tests queue their steps
 * first and then call DoModal, which runs them: one step takes the picture, a later one closes the
 * dialog. The progress window is not modal, so its test drives it directly and destroys it by
 * hand.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogs/text_view_dlg.h"
#include "common/progress_window.h"
#include "common/utility_resources.h"
#include "dialogs/patient_dialog_resources.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "support/test_files.h"
#include "tools/batch_analysis.h"
#include "tools/dialogs/recording_select_dlg.h"
#include "tools/run_family.h"
#include "win/messages.h"

namespace qthost {
namespace {

namespace fs = std::filesystem;

// The picker of every kind and the result list of a run, as real widgets.
class RecordingSelectQtTest : public testing_support::DialogHostTest {
 protected:
  // The base class sets up the dialog host first. The files are written here, before a test builds
  // its picker on the folder.
  void SetUp() override {
    DialogHostTest::SetUp();
    folder_ = testsupport::MakeTestDir("pickqt");
    // Grows by an hour per file, so the dates differ from row to row: the first file gets 01:00
    // UTC on 1 January 2024, the eleventh 11:00.
    int seconds = 0;
    for (const char* name : {"Anna Meier 05-03-2024 V--S-.QRS", "Bert Baum 01-02-2024 0--0-.QRS",
                             "Carl Clausen.QRS", "card 00017.RAW", "AHA1201ID.DAT", "A1202ID.DAT",
                             "00017.CMP", "00018.CMP", "AHA1201.252", "MIT100.123", "CU01.2C2"}) {
      const std::string path = (folder_ / name).string();
      testsupport::WriteBytes(path, {1});
      seconds += 3600;
      const timespec times[2] = {{1704067200 + seconds, 0}, {1704067200 + seconds, 0}};
      ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
  }
  // A dialog whose template or strings are not in the pack could not be built as the program shows
  // it, so the resources of the dialogs used below are added together.
  void AddResources(platform::ResourcePack& pack) override {
    AddPatientDialogResources(pack);
    AddUtilityResources(pack);
    AddRecordingSelectResources(pack);
  }

  fs::path folder_;
};

TEST_F(RecordingSelectQtTest, ScreenshotsOfEveryKind) {
  // Counts through the kinds as plain integers, so a new kind is covered as long as its value lies
  // between these two.
  for (int kind = tools::kPickRecordingsBatch; kind <= tools::kPickKekg; ++kind) {
    SCOPED_TRACE(kind);
    TRecordingSelectDlg dialog("Select files", folder_.string(), kind);
    Steps({[&] {
             dialog.List().SetCheck(0, true);
             dialog.List().SelectFromUser({0});
             // Work still queued by the tick and the selection has to run, in the window layer
             // first and then in Qt, or the picture would show the state before them.
             win::Windows().RunPending();
             QCoreApplication::processEvents();
             QWidget* window = dialogs_->WidgetOf(dialog);
             ASSERT_NE(window, nullptr);
             // Texts, ticks and frames on a light ground.
             const QImage image =
                 testsupport::ShootWidget(window, "recording_select_dlg_kind" + std::to_string(kind), 200);
             const int dark = testsupport::DarkPixels(image);
             // Light pixels must outnumber dark ones more than four to one: of 100 pixels, 19 dark
             // ones pass (81 > 76) and 20 fail (80 > 80).
             EXPECT_GT(image.width() * image.height() - dark, dark * 4) << "mostly dark";
           },
           [&] { dialog.SendMessage(win::kWmCommand, win::kIdCancel, 0); }});
    EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  }
}

TEST_F(RecordingSelectQtTest, ScreenshotOfALongListScrolled) {
  // A folder of its own keeps the eleven files of SetUp out of this list.
  const fs::path many = folder_ / "many";
  fs::create_directories(many);
  for (int i = 0; i < 40; ++i)
    testsupport::WriteBytes(many / ("Patient " + std::to_string(100 + i) + ".QRS"), {1});
  TRecordingSelectDlg dialog("Select files", many.string(), tools::kPickRecordings);
  Steps({[&] {
           TPickListCtrl& list = dialog.List();
           // A scroll message carries the handle of the bar it comes from, so the list takes this
           // as a page down on its own bar.
           list.SendMessage(win::kWmVScroll, win::kSbPageDown,
                            static_cast<win::LParam>(list.ScrollBar().Handle()));
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           QWidget* window = dialogs_->WidgetOf(dialog);
           ASSERT_NE(window, nullptr);
           const QImage image = testsupport::ShootWidget(window, "recording_select_dlg_scrolled", 200);
           const int dark = testsupport::DarkPixels(image);
           EXPECT_GT(image.width() * image.height() - dark, dark * 4) << "mostly dark";
         },
         [&] { dialog.SendMessage(win::kWmCommand, win::kIdCancel, 0); }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
}

TEST_F(RecordingSelectQtTest, ScreenshotOfTheResultList) {
  tools::RunResults results;
  results.Success("Exported", "/home/clinic/ZK-470/Data/Anna Meier 05-03-2024 V--S-.BIN");
  results.Error("Error opening file", "/home/clinic/ZK-470/Data/Bert Baum 01-02-2024 0--0-.QRS");
  results.Success("Exported", "/home/clinic/ZK-470/Data/Carl Clausen.BIN");
  results.AddSummary("Exported", "Errors");
  // Two successes and one error were recorded above. The summary must count them under the two
  // labels before the list is worth a picture.
  ASSERT_EQ(results.Lines().back(), "Exported : 2        Errors : 1");
  TTextViewDlg dialog(results.Lines(), "Results - Export multiple recordings in BIN Format", true);
  Steps({[&] {
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           QWidget* window = dialogs_->WidgetOf(dialog);
           ASSERT_NE(window, nullptr);
           const QImage image = testsupport::ShootWidget(window, "run_results_dlg", 200);
           const int dark = testsupport::DarkPixels(image);
           EXPECT_GT(image.width() * image.height() - dark, dark * 4) << "mostly dark";
         },
         [&] { dialog.SendMessage(win::kWmCommand, win::kIdOk, 0); }});
  EXPECT_EQ(dialog.DoModal(), win::kIdOk);
}

// The batch analysis's progress as the user sees it with two workers busy.
TEST_F(RecordingSelectQtTest, BatchProgressShowsTheCountAndTheRecordingsBeingAnalysed) {
  // The progress window needs an owner, here a plain captioned window that is also registered as
  // the program's main window.
  win::Window main;
  ASSERT_TRUE(main.Create(nullptr, {0, 0, 800, 600}, win::kWsCaption | win::kWsVisible, 0, "Main"));
  win::Windows().SetMainWindow(&main);
  CProgressWindow progress;
  tools::OpenBatchProgress(progress, &main, 2, 5);
  tools::ShowBatchProgress(progress,
                           {2, 5, {"/data/Anna Meier 05-03-2024 V----.QRS", "/data/Bert Baum 0----.QRS"}});
  QWidget* window = dialogs_->WidgetOf(progress);
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  const QImage image = testsupport::ShootWidget(window, "batch_progress", 100);
  const int dark = testsupport::DarkPixels(image);
  // A weaker bound than for the dialogs: fewer than half of the pixels may be dark.
  EXPECT_GT(image.width() * image.height() - dark, dark);
  progress.DestroyWindow();
  // The main window is a local variable, so its registration is taken back before it goes out of
  // scope.
  win::Windows().SetMainWindow(nullptr);
}

}  // namespace
}  // namespace qthost
