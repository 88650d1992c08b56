// The print preview window is named as the menu command that opens it, in the program's language,
// rather than with Qt's own title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>

#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/resource_packs.h"
#include "platform/resources.h"
#include "qt/qt_print_service.h"
#include "qt/qt_test_app.h"
#include "win/frame_window.h"
#include "win/menu.h"
#include "win/printing.h"
#include "win/win_fixture.h"

namespace {

// Prepares the window system and the Qt application. The process number in the PDF's name keeps
// test runs at the same time from sharing a file.
class PrintPreviewTitleTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    qthost::testing_support::TestApp();
    pdf_ = std::filesystem::temp_directory_path() / ("zk_preview_title_" + std::to_string(getpid()) + ".pdf");
  }
  // The main window is cleared before the base class tears down. remove() accepts a file that was
  // never written.
  void TearDown() override {
    win::Windows().SetMainWindow(nullptr);
    std::filesystem::remove(pdf_);
    WinTest::TearDown();
  }

  std::filesystem::path pdf_;
};

TEST_F(PrintPreviewTitleTest, NamedAsTheMenuCommandInEachLanguage) {
  InstallProgramResources();
  struct Case {
    const char* pack;
    const char* want;
  };
  for (const Case& c : {Case{"ZK470Eng", "Print preview"}, Case{"ZK470Ger", "Seitenansicht"}}) {
    SCOPED_TRACE(c.pack);
    // The language is chosen before the menu is loaded, so that the menu's texts come from this
    // pack.
    platform::Resources().SetLanguagePack(FindLanguagePack(c.pack));
    platform::Resources().UseLanguageResources();
    win::FrameWindow frame;
    std::optional<win::Menu> menu = LoadMenuResource(core_ids::kDocumentResource);
    ASSERT_TRUE(menu.has_value());
    frame.SetMenu(std::move(*menu));
    // Preview() is given no window, so the frame that carries the menu is registered as the main
    // one first.
    win::Windows().SetMainWindow(&frame);

    qthost::QtPrintService service;
    service.SetPdfOutput(QString::fromStdString(pdf_.string()));
    std::string title;
    // Reads the title once the preview's modal loop runs, then closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      // The timer keeps firing with no delay, and ticks before the preview is the active modal
      // window do nothing.
      if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
        title = dialog->windowTitle().toStdString();
        dialog->reject();
      }
    });
    closer.start(0);
    // Blocks until the timer rejects the dialog, and is expected to report success all the same.
    EXPECT_TRUE(service.Preview("report", [](win::PrintJob& job) {
      if (job.StartPage()) job.EndPage();
    }));
    closer.stop();
    // The frame is destroyed at the end of this round, so it must not stay registered.
    win::Windows().SetMainWindow(nullptr);
    EXPECT_EQ(title, c.want);
  }
}

}  // namespace
