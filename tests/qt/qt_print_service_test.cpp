#include "qt/qt_print_service.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gfx/canvas.h"
#include "platform/resources.h"
#include "qt/qt_test_app.h"
#include "reports/dialogs/print_envelopes_dlg.h"
#include "reports/envelope_printer.h"
#include "reports/report_resources.h"
#include "support/cups_server.h"
#include "win/win_fixture.h"
#include "win/win_strings.h"

namespace {

// What pdfinfo says of a file.
std::string PdfInfo(const std::filesystem::path& file) {
  std::string out;
  const std::string command = "pdfinfo '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

class QtPrintServiceTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    qthost::testing_support::TestApp();
    AddReportResources(platform::Resources().ExePack());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("zk_qt_print_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    win::SetPrintService(nullptr);
    std::filesystem::remove_all(dir_);
    WinTest::TearDown();
  }

  std::filesystem::path dir_;
};

TEST_F(QtPrintServiceTest, AnEnvelopeComesOutAsOnePdfPageTurnedByTheFeedMethod) {
  struct Case {
    int feed;
    const char* page_size;
  };
  for (const Case& c : {Case{0, "595 x 842 pts"}, Case{1, "842 x 595 pts"}}) {
    SCOPED_TRACE(c.feed);
    const std::filesystem::path pdf = dir_ / ("envelope" + std::to_string(c.feed) + ".pdf");
    qthost::QtPrintService service;
    service.SetPdfOutput(QString::fromStdString(pdf.string()));
    win::SetPrintService(&service);
    ASSERT_TRUE(service.DefaultPrinter().has_value());
    EXPECT_EQ(service.DefaultPrinter()->paper_width_mm, 210);

    EnvelopeRequest request;
    request.addressees[0] = {true, "City Insurance\r\nMarket 1\r\n10115 Berlin"};
    request.practice_address = "Dr. Schmidt\r\nHigh Street 5";
    request.application_title = "ZK-470";
    DriveModal({[&](win::Window* modal) {
      // Checked directly: A4 is narrower than the envelope, so the first button is disabled.
      auto* first = dynamic_cast<win::Button*>(modal->GetDlgItem(TPrintEnvelopesDlg::kFirstFeedId));
      auto* second = dynamic_cast<win::Button*>(modal->GetDlgItem(TPrintEnvelopesDlg::kSecondFeedId));
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      first->SetCheck(c.feed == 0 ? win::kBstChecked : win::kBstUnchecked);
      second->SetCheck(c.feed == 1 ? win::kBstChecked : win::kBstUnchecked);
      win::Windows().PressKey(win::kVkReturn);
    }});
    PrintEnvelopes(request, nullptr);
    win::SetPrintService(nullptr);

    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find(c.page_size), std::string::npos) << info;
  }
}

// The print dialog comes up only while the switch asks for it; without it the job goes to the
// current printer with the whole range.
TEST_F(QtPrintServiceTest, PrintDialogFollowsItsSwitch) {
  struct Case {
    const char* name;
    bool show;
    bool want_shown;
    bool want_result;
  };
  const Case cases[] = {
      {"switch on, cancelled", true, true, false},
      {"switch off", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qthost::QtPrintService service;
    service.SetPdfOutput(QString::fromStdString((dir_ / "dialog.pdf").string()));
    service.SetPrintDialogSwitch([&c] { return c.show; });
    bool shown = false;
    // Cancels the dialog once its modal loop runs.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        shown = true;
        dialog->reject();
      }
    });
    closer.start(0);
    win::CPrintInfo info;
    info.max_page = 3;
    EXPECT_EQ(service.PrintDialog(info), c.want_result);
    closer.stop();
    EXPECT_EQ(shown, c.want_shown);
    EXPECT_EQ(info.from_page, 1);
    EXPECT_EQ(info.to_page, 0xFFFF);
  }
}

// The preview shows the pages the job draws on the preview's printer.
TEST_F(QtPrintServiceTest, PreviewShowsThePagesDrawn) {
  qthost::QtPrintService service;
  service.SetPdfOutput(QString::fromStdString((dir_ / "preview.pdf").string()));
  int drawn = 0;
  int shown_pages = -1;
  std::vector<int> turned_to;
  int ticks = 0;
  gfx::DeviceInfo device;
  // Closes the preview once it has asked for its pages (or gave up waiting for them).
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || (drawn == 0 && ++ticks < 500)) return;
    if (auto* pages = dialog->findChild<QPrintPreviewWidget*>()) {
      shown_pages = pages->pageCount();
      // Keys go to the active window, as a user's do.
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      // The page keys, as the page buttons: to the next page, back, to the last, to the first.
      for (const Qt::Key key :
           {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(pages, key);
        turned_to.push_back(pages->currentPage());
      }
    }
    dialog->reject();
  });
  closer.start(0);
  EXPECT_TRUE(service.Preview("Preview", [&](win::PrintJob& job) {
    device = job.Canvas().Device();
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(job.StartPage());
      job.Canvas().Rectangle(100, 100, 500, 500);
      ASSERT_TRUE(job.EndPage());
    }
    ++drawn;
  }));
  closer.stop();
  EXPECT_GE(drawn, 1);
  EXPECT_EQ(shown_pages, 2);
  EXPECT_EQ(turned_to, (std::vector<int>{2, 2, 1, 2, 1}));
  EXPECT_GT(device.dpi_x, 0);
  EXPECT_GT(device.width_px, 0);
}

// What the preview's tool bar shows: the page box and whether the four page buttons work.
struct PreviewBarState {
  std::string box;
  bool first = false;
  bool previous = false;
  bool next = false;
  bool last = false;
};

// The page box: the bar's one line of text outside the zoom combo box.
QLineEdit* PreviewPageBox(const QToolBar& bar) {
  QLineEdit* box = nullptr;
  for (QLineEdit* edit : bar.findChildren<QLineEdit*>()) {
    if (qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) box = edit;
  }
  return box;
}

bool PreviewActionOn(const QToolBar& bar, const char* text) {
  const QList<QAction*> actions = bar.actions();
  return std::any_of(actions.begin(), actions.end(), [text](const QAction* a) {
    return a->text() == QString::fromLatin1(text) && a->isEnabled();
  });
}

PreviewBarState LookAtPreviewBar(const QToolBar& bar, const QLineEdit& box) {
  QCoreApplication::processEvents();
  return {box.text().toStdString(), PreviewActionOn(bar, "First page"), PreviewActionOn(bar, "Previous page"),
          PreviewActionOn(bar, "Next page"), PreviewActionOn(bar, "Last page")};
}

// The bar's buttons that do not show on the bar itself (behind its overflow button).
std::vector<std::string> HiddenPreviewButtons(const QToolBar& bar) {
  std::vector<std::string> hidden;
  for (QAction* a : bar.actions()) {
    const QWidget* shown = bar.widgetForAction(a);
    if (a->isSeparator() || !a->isVisible()) continue;
    if (shown == nullptr || !shown->isVisible() || !bar.rect().contains(shown->geometry()))
      hidden.push_back(a->text().toStdString());
  }
  return hidden;
}

// Whether Tab, from the page box, reaches the bar's last button (print).
bool TabReachesLastPreviewButton(QToolBar& bar, QLineEdit& box) {
  QWidget* last = bar.actions().isEmpty() ? nullptr : bar.widgetForAction(bar.actions().back());
  box.setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 40 && last != nullptr; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == last) return true;
  }
  return false;
}

// The keys that turn the preview's pages keep its page box and page buttons in step, and every
// button of its tool bar stays in sight and within reach of Tab.
TEST_F(QtPrintServiceTest, PreviewPageBoxAndToolbarFollowTheKeys) {
  qthost::QtPrintService service;
  service.SetPdfOutput(QString::fromStdString((dir_ / "preview.pdf").string()));
  constexpr int kPages = 15;
  int drawn = 0;
  int ticks = 0;
  std::vector<PreviewBarState> seen;
  std::vector<std::string> hidden{"(no tool bar)"};
  bool reached_last = false;
  int page_view_height = 0;
  int dialog_height = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || (drawn == 0 && ++ticks < 500)) return;
    closer.stop();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* pages = dialog->findChild<QPrintPreviewWidget*>();
    auto* bar = dialog->findChild<QToolBar*>();
    QLineEdit* box = bar != nullptr ? PreviewPageBox(*bar) : nullptr;
    if (pages != nullptr && box != nullptr) {
      seen.push_back(LookAtPreviewBar(*bar, *box));
      for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown}) {
        QTest::keyClick(pages, key);
        seen.push_back(LookAtPreviewBar(*bar, *box));
      }
      reached_last = TabReachesLastPreviewButton(*bar, *box);
      hidden = HiddenPreviewButtons(*bar);
      page_view_height = pages->height();
      dialog_height = dialog->height();
    }
    dialog->reject();
  });
  closer.start(0);
  EXPECT_TRUE(service.Preview("Preview", [&](win::PrintJob& job) {
    for (int page = 0; page < kPages; ++page) {
      ASSERT_TRUE(job.StartPage());
      job.Canvas().Rectangle(100, 100, 500, 500);
      ASSERT_TRUE(job.EndPage());
    }
    ++drawn;
  }));
  closer.stop();
  struct Want {
    const char* after;
    const char* box;
    bool back;  // first and previous work
    bool on;    // next and last work
  };
  constexpr Want kWant[] = {
      {"opening", "1", false, true}, {"End", "15", true, false},    {"PageUp", "14", true, true},
      {"Home", "1", false, true},    {"PageDown", "2", true, true},
  };
  ASSERT_EQ(seen.size(), std::size(kWant));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(kWant[i].after);
    EXPECT_EQ(seen[i].box, kWant[i].box);
    EXPECT_EQ(seen[i].first, kWant[i].back);
    EXPECT_EQ(seen[i].previous, kWant[i].back);
    EXPECT_EQ(seen[i].next, kWant[i].on);
    EXPECT_EQ(seen[i].last, kWant[i].on);
  }
  EXPECT_TRUE(hidden.empty()) << "behind the overflow button: " << hidden.front();
  EXPECT_TRUE(reached_last) << "Tab never reached the bar's last button";
  // Widened, not squeezed: the pages keep most of the dialog's height.
  EXPECT_GT(page_view_height, dialog_height / 2);
}

// A job for the scheduler asks it at its end whether it took the document: a queue that refuses
// jobs ends the job false with a message naming the printer and the scheduler's reason; a queue
// that takes it ends it quietly.
TEST_F(QtPrintServiceTest, AJobTheQueueRefusesEndsFalseNamingThePrinter) {
  testsupport::CupsServer cups;
  if (!cups.Ready()) GTEST_SKIP() << "no print scheduler of the test's own: " << cups.Problem();
  win::AddWindowSystemResources(platform::Resources().ExePack());
  // This thread's requests, Qt's among them, go to the test's scheduler.
  cupsSetServer(cups.Socket().c_str());
  struct Case {
    const char* name;
    bool refuse;
  };
  for (const Case& c : {Case{"takes jobs", false}, Case{"refuses jobs", true}}) {
    SCOPED_TRACE(c.name);
    if (c.refuse) ASSERT_TRUE(cups.Run("cupsreject", {testsupport::CupsServer::kPrinter}));
    const size_t asked = MessagesAsked().size();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(testsupport::CupsServer::kPrinter);
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    qthost::QtPrintJob job(printer, true);
    ASSERT_TRUE(job.StartPage());
    job.Canvas().Rectangle(100, 100, 500, 500);
    ASSERT_TRUE(job.EndPage());
    EXPECT_EQ(job.EndDoc(), !c.refuse);
    const std::vector<std::string> messages = MessagesAsked();
    if (!c.refuse) {
      EXPECT_EQ(messages.size(), asked);
      EXPECT_TRUE(cups.WaitForJobsDone(60000)) << cups.Log();
      EXPECT_EQ(cups.CompletedJobs().size(), 1u);
      continue;
    }
    ASSERT_EQ(messages.size(), asked + 1);
    EXPECT_NE(messages.back().find("\"zktest\" did not accept the print job"), std::string::npos)
        << messages.back();
    EXPECT_NE(messages.back().find("not accepting jobs"), std::string::npos) << messages.back();
    EXPECT_EQ(cups.CompletedJobs().size(), 1u);
    EXPECT_TRUE(cups.PendingJobs().empty());
  }
  cupsSetServer(nullptr);
}

}  // namespace
