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
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/canvas.h"
#include "platform/resources.h"
#include "qt/focus_mark_style.h"
#include "qt/focus_shots.h"
#include "qt/qt_test_app.h"
#include "qt/screenshot.h"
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

// Lets a frozen scheduler go on after a guard, should the program wait on it without a bound: a
// test then fails instead of hanging.
class ThawGuard {
 public:
  explicit ThawGuard(const testsupport::CupsServer& cups)
      : thread_([this, &cups] {
          std::unique_lock lock(mutex_);
          constexpr auto kGuard = std::chrono::seconds(15);
          if (!done_changed_.wait_for(lock, kGuard, [this] { return done_; })) cups.Freeze(false);
        }) {}
  ~ThawGuard() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    thread_.join();
  }
  ThawGuard(const ThawGuard&) = delete;
  ThawGuard& operator=(const ThawGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

// Turns away every print dialog that comes up while it runs, noting that one came.
class PrintDialogRefuser {
 public:
  explicit PrintDialogRefuser(int interval_ms) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        came_ = true;
        dialog->reject();
      }
    });
    timer_.start(interval_ms);
  }
  void Stop() { timer_.stop(); }
  bool Came() const { return came_; }

 private:
  QTimer timer_;
  bool came_ = false;
};

// The preview dialog once it has asked the job for its pages (drawn) or gave up waiting on them
// (ticks), else nullptr.
QPrintPreviewDialog* PreviewWithPages(int drawn, int& ticks) {
  auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || (drawn == 0 && ++ticks < 500)) return nullptr;
  return dialog;
}

// The same, made active as a user's keys find it, and the timer that looked for it stopped.
QPrintPreviewDialog* ActivePreviewWithPages(QTimer& looker, int drawn, int& ticks) {
  QPrintPreviewDialog* dialog = PreviewWithPages(drawn, ticks);
  if (dialog == nullptr) return nullptr;
  looker.stop();
  dialog->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
  return dialog;
}

// Pages of one square each.
void DrawPages(win::PrintJob& job, int pages) {
  for (int page = 0; page < pages; ++page) {
    ASSERT_TRUE(job.StartPage());
    job.Canvas().Rectangle(100, 100, 500, 500);
    ASSERT_TRUE(job.EndPage());
  }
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
    cupsSetServer(nullptr);
    win::SetPrintService(nullptr);
    std::filesystem::remove_all(dir_);
    WinTest::TearDown();
  }

  // A scheduler of the test's own that this thread's requests, Qt's among them, go to; nullptr
  // (the test skipped) where none can run.
  std::unique_ptr<testsupport::CupsServer> StartScheduler() {
    auto cups = std::make_unique<testsupport::CupsServer>();
    if (!cups->Ready()) return nullptr;
    cupsSetServer(cups->Socket().c_str());
    return cups;
  }

  // Envelopes for the insurance alone, each dialog confirmed with Return; the tray line of each
  // dialog shown.
  std::vector<std::string> PrintAnEnvelope() {
    EnvelopeRequest request;
    request.addressees[0] = {true, "City Insurance\r\nMarket 1\r\n10115 Berlin"};
    request.practice_address = "Dr. Schmidt\r\nHigh Street 5";
    request.application_title = "ZK-470";
    std::vector<std::string> tray_lines;
    DriveModal({[&](win::Window* modal) {
      if (win::Window* tray = modal->GetDlgItem(TPrintEnvelopesDlg::kTrayTextId))
        tray_lines.push_back(tray->GetWindowText());
      win::Windows().PressKey(win::kVkReturn);
    }});
    PrintEnvelopes(request, nullptr);
    return tray_lines;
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
    // Cancels the dialog once its modal loop runs.
    PrintDialogRefuser closer(0);
    win::CPrintInfo info;
    info.max_page = 3;
    EXPECT_EQ(service.PrintDialog(info), c.want_result);
    closer.Stop();
    EXPECT_EQ(closer.Came(), c.want_shown);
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
    QPrintPreviewDialog* dialog = PreviewWithPages(drawn, ticks);
    if (dialog == nullptr) return;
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
    DrawPages(job, 2);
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
    QPrintPreviewDialog* dialog = ActivePreviewWithPages(closer, drawn, ticks);
    if (dialog == nullptr) return;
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
    DrawPages(job, kPages);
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

// The preview shows the key mark on what has the keys from the moment it opens, and on every stop
// Tab reaches after it (the page view, the bar's buttons and fields): the window tree's mark, two
// solid lines wide.
TEST_F(QtPrintServiceTest, ThePreviewShowsTheKeyMarkFromTheStart) {
  // As the program's dialog host has it.
  qthost::FocusMarkStyle::Install();
  qthost::QtPrintService service;
  service.SetPdfOutput(QString::fromStdString((dir_ / "preview.pdf").string()));
  int drawn = 0;
  int ticks = 0;
  struct Stop {
    std::string kind;
    QSize size;
    bool moved;   // Tab took the keys on from it
    int squares;  // of the key mark it showed
  };
  std::vector<Stop> stops;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QPrintPreviewDialog* dialog = ActivePreviewWithPages(closer, drawn, ticks);
    if (dialog == nullptr) return;
    qthost::testing_support::FocusShot held = qthost::testing_support::ShootFocus(dialog);
    for (int i = 0; i < 6 && held.focus != nullptr; ++i) {
      qthost::testing_support::SaveScreenshot(held.image, "preview_focus_" + std::to_string(i));
      QTest::keyClick(held.focus, Qt::Key_Tab);
      qthost::testing_support::FocusShot next = qthost::testing_support::ShootFocus(dialog);
      stops.push_back({held.focus->metaObject()->className(), held.focus->size(), next.focus != held.focus,
                       qthost::testing_support::KeyMarkSquares(held.image, next.image, held.place)});
      held = std::move(next);
    }
    dialog->reject();
  });
  closer.start(0);
  EXPECT_TRUE(service.Preview("Preview", [&](win::PrintJob& job) {
    DrawPages(job, 2);
    ++drawn;
  }));
  closer.stop();
  ASSERT_GE(stops.size(), 2U) << "no control of the preview has the keys";
  for (size_t i = 0; i < stops.size(); ++i) {
    const Stop& stop = stops[i];
    SCOPED_TRACE(testing::Message() << "stop " << i << ": " << stop.kind);
    EXPECT_TRUE(stop.moved) << "Tab left the keys where they were";
    const int outline = stop.size.width() + stop.size.height();
    EXPECT_GE(stop.squares, std::min(outline / 4, 20))
        << "no key mark two lines wide on a control of " << stop.size.width() << "x" << stop.size.height();
  }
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
    ASSERT_NO_FATAL_FAILURE(DrawPages(job, 1));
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

// Once the print dialog shows: the printer of this name chosen in its list, on_chosen run, and the
// dialog accepted; a dialog whose list lacks the printer is closed.
void ChooseWhenTheDialogShows(QTimer& chooser, const QString& printer,
                              const std::function<void()>& on_chosen) {
  QObject::connect(&chooser, &QTimer::timeout, [&chooser, printer, on_chosen] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    chooser.stop();
    auto* printers = dialog->findChild<QComboBox*>("printers");
    if (printers != nullptr && printers->findText(printer) >= 0) {
      printers->setCurrentIndex(printers->findText(printer));
      on_chosen();
      dialog->accept();
    }
    if (dialog->isVisible()) dialog->reject();
  });
}

// Once the preview shows its pages: its print button pressed with the chooser started for the print
// dialog that opens, after told what the preview holds once the print returned, and the preview
// closed.
void PrintFromPreviewOnceShown(QTimer& presser, QTimer& chooser, const int& drawn, int& ticks,
                               const std::function<void(QPrintPreviewDialog&)>& after) {
  QObject::connect(&presser, &QTimer::timeout, [&presser, &chooser, &drawn, &ticks, after] {
    QPrintPreviewDialog* preview = PreviewWithPages(drawn, ticks);
    if (preview == nullptr) return;
    presser.stop();
    auto* bar = preview->findChild<QToolBar*>();
    if (bar != nullptr) {
      chooser.start(0);
      // The print button, the bar's last.
      bar->actions().back()->trigger();
      after(*preview);
    }
    preview->reject();
  });
}

// The service's print dialog with the printer of this name chosen in it and Print pressed.
bool ChooseInPrintDialog(qthost::QtPrintService& service, const QString& printer) {
  bool chosen = false;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    chooser.stop();
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
      const int at = box->findText(printer);
      if (at < 0) continue;
      box->setCurrentIndex(at);
      chosen = true;
    }
    dialog->accept();
  });
  chooser.start(0);
  win::CPrintInfo info;
  const bool accepted = service.PrintDialog(info);
  return accepted && chosen;
}

// The printer last chosen in a print dialog was removed since (lpadmin -x): an envelope, or the
// report with the print dialog switched off, goes to the default printer, and the user is told.
TEST_F(QtPrintServiceTest, APrintForARemovedPrinterGoesToTheDefaultPrinterWithAWord) {
  AddReportResources(platform::Resources().ExePack());
  for (const bool envelope : {true, false}) {
    SCOPED_TRACE(envelope ? "envelope" : "report, print dialog off");
    std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
    if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
    ASSERT_TRUE(cups->AddQueue("zkgone", "A4")) << cups->Log();
    qthost::QtPrintService service;
    win::SetPrintService(&service);
    ASSERT_TRUE(ChooseInPrintDialog(service, "zkgone"));
    ASSERT_TRUE(cups->Run("lpadmin", {"-x", "zkgone"}));
    prompt_.ClearLog();
    if (envelope) {
      EXPECT_EQ(PrintAnEnvelope(),
                std::vector<std::string>{"Before printing, insert envelopes in the default "
                                         "paper tray of the printer \"zktest\":"});
    } else {
      service.SetPrintDialogSwitch([] { return false; });
      win::CPrintInfo info;
      ASSERT_TRUE(service.PrintDialog(info));
      std::unique_ptr<win::PrintJob> job = service.StartDoc("Report", win::PageOrientation::kPortrait);
      ASSERT_NE(job, nullptr) << "the report did not start";
      ASSERT_NO_FATAL_FAILURE(DrawPages(*job, 1));
      EXPECT_TRUE(job->EndDoc());
    }
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"The printer \"zkgone\" is no longer set up. The "
                                                        "print goes to the default printer \"zktest\"."});
    EXPECT_TRUE(cups->WaitForJobsDone(60000)) << cups->Log();
    EXPECT_EQ(cups->CompletedJobs().size(), 1u) << cups->Log();
    win::SetPrintService(nullptr);
    cupsSetServer(nullptr);
  }
}

// Envelopes with the scheduler frozen (SIGSTOP) or not running: the user hears what the report's
// print says, that the print system does not answer or does not run, not that no printer is
// chosen.
TEST_F(QtPrintServiceTest, EnvelopesWithoutAnsweringSchedulerSayWhy) {
  AddReportResources(platform::Resources().ExePack());
  struct Case {
    const char* name;
    bool frozen;
    const char* said;
  };
  const Case kCases[] = {
      {"frozen", true, "No printer can be reached: the print system did not answer within 1 seconds."},
      {"not running", false, "No printer can be reached: the print system is not running."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
    if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
    qthost::QtPrintService service;
    service.SetSchedulerAnswerMs(300);
    win::SetPrintService(&service);
    ASSERT_TRUE(c.frozen ? cups->Freeze(true) : cups->Stop());
    const ThawGuard guard(*cups);
    prompt_.ClearLog();
    EXPECT_TRUE(PrintAnEnvelope().empty()) << "the envelope dialog came";
    const std::vector<std::string> said = MessagesAsked();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said.front().rfind(c.said, 0), 0u) << said.front();
    ASSERT_EQ(prompt_.Log().size(), 1u);
    EXPECT_NE(prompt_.Log().front().style & win::kMbIconExclamation, 0u);
    cups->Freeze(false);
    win::SetPrintService(nullptr);
    cupsSetServer(nullptr);
  }
}

// The preview's print button with the scheduler frozen (SIGSTOP) after the preview opened: the
// program asks the scheduler within its bound and says it does not answer, offering no print
// dialog (whose printer list Qt asks for without a bound). Without a print system the preview
// says so once as it opens, and its print button asks for the file's name and writes the pages
// there.
TEST_F(QtPrintServiceTest, ThePreviewsPrintButtonNeverWaitsOnTheSchedulerWithoutBound) {
  struct Case {
    const char* name;
    bool frozen;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"frozen after the preview opened",
       true,
       {"The printer \"zktest\" cannot be reached: the print system did not answer within 1 seconds. "
        "Nothing was printed."}},
      {"no print system",
       false,
       {"The print system is not running: the preview shows the pages on this computer's usual sheet, and "
        "they can be printed to a PDF file only."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
    if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
    qthost::QtPrintService service;
    service.SetSchedulerAnswerMs(300);
    if (!c.frozen) ASSERT_TRUE(cups->Stop());
    const std::filesystem::path pdf = dir_ / "preview.pdf";
    prompt_.QueueFile(pdf.string());
    prompt_.ClearLog();
    std::unique_ptr<ThawGuard> guard;
    int drawn = 0;
    int ticks = 0;
    // Any print dialog is turned away: only the program's own word may answer the button.
    PrintDialogRefuser refuser(10);
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
      QPrintPreviewDialog* dialog = PreviewWithPages(drawn, ticks);
      if (dialog == nullptr) return;
      presser.stop();
      if (c.frozen) {
        ASSERT_TRUE(cups->Freeze(true));
        guard = std::make_unique<ThawGuard>(*cups);
      }
      auto* bar = dialog->findChild<QToolBar*>();
      ASSERT_NE(bar, nullptr);
      // The print button, the bar's last.
      bar->actions().back()->trigger();
      if (dialog->isVisible()) dialog->reject();
    });
    presser.start(0);
    service.Preview("Preview", [&](win::PrintJob& job) {
      DrawPages(job, 2);
      ++drawn;
    });
    presser.stop();
    refuser.Stop();
    guard.reset();
    cups->Freeze(false);
    EXPECT_FALSE(refuser.Came()) << "a print dialog came";
    EXPECT_EQ(MessagesAsked(), c.said);
    if (!c.frozen) {
      const std::vector<win::ScriptedPrompt::Asked>& asked = prompt_.Log();
      EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const auto& a) { return a.kind == "file"; }))
          << "no file was asked for";
      EXPECT_NE(PdfInfo(pdf).find("Pages:           2\n"), std::string::npos) << PdfInfo(pdf);
    }
    cupsSetServer(nullptr);
  }
}

// The scheduler ends while the job's document goes out to it: the user is told the print system
// stopped, in the program's words, not that the printer refused the job.
TEST_F(QtPrintServiceTest, ASchedulerThatEndsWhileTheJobGoesOutIsSaidSo) {
  std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
  if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
  testsupport::CupsStopRelay relay(*cups);
  ASSERT_TRUE(relay.Ready());
  cupsSetServer(relay.Socket().c_str());
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(testsupport::CupsServer::kPrinter);
  ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
  {
    qthost::QtPrintJob job(printer, true);
    ASSERT_NO_FATAL_FAILURE(DrawPages(job, 1));
    EXPECT_FALSE(job.EndDoc());
  }
  EXPECT_TRUE(relay.Tripped());
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"The print system stopped while the print job for the "
                                                      "printer \"zktest\" was being sent to it; nothing was "
                                                      "printed."});
  cupsSetServer(nullptr);
}

// The scheduler freezes (SIGSTOP) while a job's pages are laid out: the job's end asks it within
// its bound before Qt hands it the pages, the window's thread handling posted events meanwhile,
// and says it did not answer; the pages never reach the scheduler, also once it goes on.
TEST_F(QtPrintServiceTest, AJobWhoseSchedulerFreezesBeforeItsEndIsSaidAndSendsNothing) {
  std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
  if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(testsupport::CupsServer::kPrinter);
  ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
  bool ending = false;
  bool posted_while_ending = false;
  {
    qthost::QtPrintJob job(printer, true);
    ASSERT_NO_FATAL_FAILURE(DrawPages(job, 1));
    ASSERT_TRUE(cups->Freeze(true));
    const ThawGuard guard(*cups);
    ending = true;
    QMetaObject::invokeMethod(
        qApp, [&] { posted_while_ending = ending; }, Qt::QueuedConnection);
    EXPECT_FALSE(job.EndDoc());
    ending = false;
  }
  cups->Freeze(false);
  EXPECT_TRUE(posted_while_ending) << "the window's thread handled no posted event while it waited";
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"The printer \"zktest\" cannot be reached: the print "
                                                      "system did not answer within 4 seconds. Nothing was "
                                                      "printed."});
  EXPECT_TRUE(cups->WaitForJobsDone(60000)) << cups->Log();
  EXPECT_TRUE(cups->CompletedJobs().empty());
  cupsSetServer(nullptr);
}

namespace print_dialog_guard {

// Rejects every modal dialog but the print dialog that comes up while it runs (Qt's printer
// properties, which would otherwise wait for a user), noting that one came.
class OtherDialogRefuser {
 public:
  OtherDialogRefuser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || qobject_cast<QPrintDialog*>(dialog) != nullptr) return;
      came_ = true;
      dialog->reject();
    });
    timer_.start(10);
  }
  bool Came() const { return came_; }

 private:
  QTimer timer_;
  bool came_ = false;
};

enum class DialogAct { kMoveInList, kProperties };

// Does what the user does in the open print dialog: moves in the printer list to "zkother" by the
// arrow keys, or presses Properties with the space bar.
void ActInPrintDialog(QComboBox& printers, QPushButton& properties, DialogAct act) {
  if (act == DialogAct::kMoveInList) {
    printers.setFocus();
    const int other = printers.findText("zkother");
    QTest::keyClick(&printers, other < printers.currentIndex() ? Qt::Key_Up : Qt::Key_Down);
  } else {
    properties.setFocus();
    QTest::keyClick(&properties, Qt::Key_Space);
  }
}

}  // namespace print_dialog_guard

// Qt's print dialog asks the scheduler without a bound about a printer chosen in its list and for
// the printer's properties. The scheduler freezes (SIGSTOP) while the dialog is open: each first
// asks it within the bound, the window's thread handling posted events meanwhile; the user is
// told, and the dialog is left on its PDF file printer, which needs no scheduler.
TEST_F(QtPrintServiceTest, ThePrintDialogNeverWaitsOnAFrozenSchedulerWithoutBound) {
  using print_dialog_guard::DialogAct;
  struct Case {
    const char* name;
    DialogAct act;
    const char* said;
  };
  const Case kCases[] = {
      {"printer list moved", DialogAct::kMoveInList,
       "The printer \"zkother\" cannot be reached: the print system did not answer within 1 seconds. The "
       "print dialog now prints to a PDF file."},
      {"properties", DialogAct::kProperties,
       "The printer \"zktest\" cannot be reached: the print system did not answer within 1 seconds. The "
       "print dialog now prints to a PDF file."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
    if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
    ASSERT_TRUE(cups->AddQueue("zkother", "A4")) << cups->Log();
    qthost::QtPrintService service;
    service.SetSchedulerAnswerMs(300);
    prompt_.ClearLog();
    std::unique_ptr<ThawGuard> guard;
    bool acting = false;
    bool posted_while_acting = false;
    bool acted = false;
    bool on_file_printer = false;
    const print_dialog_guard::OtherDialogRefuser refuser;
    QTimer actor;
    QObject::connect(&actor, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      actor.stop();
      auto* printers = dialog->findChild<QComboBox*>("printers");
      auto* properties = dialog->findChild<QPushButton*>("properties");
      if (printers != nullptr && properties != nullptr && cups->Freeze(true)) {
        guard = std::make_unique<ThawGuard>(*cups);
        acting = true;
        QMetaObject::invokeMethod(
            dialog, [&] { posted_while_acting = acting; }, Qt::QueuedConnection);
        print_dialog_guard::ActInPrintDialog(*printers, *properties, c.act);
        acting = false;
        acted = true;
        on_file_printer = printers->currentIndex() == printers->count() - 1;
        guard.reset();
        cups->Freeze(false);
      }
      dialog->reject();
    });
    actor.start(0);
    win::CPrintInfo info;
    EXPECT_FALSE(service.PrintDialog(info));
    cups->Freeze(false);
    ASSERT_TRUE(acted) << "the dialog's printer list or Properties button was not found";
    EXPECT_TRUE(posted_while_acting) << "the window's thread handled no posted event while it waited";
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{c.said});
    EXPECT_TRUE(on_file_printer) << "the dialog was not left on its file printer";
    EXPECT_FALSE(refuser.Came()) << "the properties came with a frozen scheduler";
    cupsSetServer(nullptr);
  }
}

// The printer chosen in the preview's print dialog is removed (lpadmin -x) before Print is
// pressed: the user is told it is no longer set up, not the scheduler's bare system error; the
// preview stays for another print, and nothing prints.
TEST_F(QtPrintServiceTest, PrintOnAPrinterRemovedMeanwhileSaysSoAndKeepsThePreview) {
  std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
  if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
  ASSERT_TRUE(cups->AddQueue("zkgone", "A4")) << cups->Log();
  qthost::QtPrintService service;
  prompt_.ClearLog();
  int drawn = 0;
  int ticks = 0;
  bool chosen = false;
  bool preview_stayed = false;
  QTimer chooser;
  ChooseWhenTheDialogShows(chooser, "zkgone", [&] {
    EXPECT_TRUE(cups->Run("lpadmin", {"-x", "zkgone"}));
    chosen = true;
  });
  QTimer presser;
  PrintFromPreviewOnceShown(presser, chooser, drawn, ticks,
                            [&](QPrintPreviewDialog& preview) { preview_stayed = preview.isVisible(); });
  presser.start(0);
  service.Preview("Preview", [&](win::PrintJob& job) {
    DrawPages(job, 1);
    ++drawn;
  });
  EXPECT_EQ(MessagesAsked(),
            std::vector<std::string>{"The printer \"zkgone\" is no longer set up; nothing was "
                                     "printed. Choose another printer and print again."});
  EXPECT_TRUE(chosen) << "the removed printer was not in the print dialog's list";
  EXPECT_TRUE(preview_stayed) << "the preview closed";
  EXPECT_TRUE(cups->CompletedJobs().empty());
  cupsSetServer(nullptr);
}

// The preview's print button, its print dialog moved to a second queue on Letter that refuses
// jobs: the refusal is said and the preview stays for another try, which goes to that queue, on
// its sheet. The preview shows what that try prints: its pages laid out anew on Letter, as many as
// the refused print had, not the first ones on the default queue's A4.
TEST_F(QtPrintServiceTest, APreviewThatStaysAfterARefusedPrintShowsWhatTheNextTryPrints) {
  std::unique_ptr<testsupport::CupsServer> cups = StartScheduler();
  if (cups == nullptr) GTEST_SKIP() << "no print scheduler of the test's own";
  win::AddWindowSystemResources(platform::Resources().ExePack());
  ASSERT_TRUE(cups->AddQueue("zkletter", "Letter")) << cups->Log();
  ASSERT_TRUE(cups->Run("cupsreject", {"zkletter"}));
  qthost::QtPrintService service;
  prompt_.ClearLog();
  // Each time the pages are asked for: the sheet's height and the pages that fill it, as a report of
  // 2 m of content lays out (7 pages on A4, 8 on Letter).
  struct Layout {
    int sheet_mm;
    int pages;
  };
  std::vector<Layout> layouts;
  int drawn = 0;
  int ticks = 0;
  int shown_after = -1;
  bool stayed = false;
  QTimer chooser;
  ChooseWhenTheDialogShows(chooser, "zkletter", [] {});
  QTimer presser;
  PrintFromPreviewOnceShown(presser, chooser, drawn, ticks, [&](QPrintPreviewDialog& preview) {
    stayed = preview.isVisible();
    if (auto* pages = preview.findChild<QPrintPreviewWidget*>(); pages != nullptr)
      shown_after = pages->pageCount();
  });
  presser.start(0);
  constexpr int kContentMm = 2000;
  service.Preview("Preview", [&](win::PrintJob& job) {
    const gfx::DeviceInfo& device = job.Canvas().Device();
    const int sheet_mm = static_cast<int>(std::lround(device.physical_height_px * 25.4 / device.dpi_y));
    const int pages = (kContentMm + sheet_mm - 1) / sheet_mm;
    layouts.push_back({sheet_mm, pages});
    DrawPages(job, pages);
    ++drawn;
  });
  chooser.stop();
  ASSERT_EQ(MessagesAsked().size(), 1u);
  EXPECT_NE(MessagesAsked().front().find("\"zkletter\" did not accept the print job"), std::string::npos)
      << MessagesAsked().front();
  EXPECT_TRUE(stayed) << "the preview closed";
  EXPECT_TRUE(cups->CompletedJobs().size() <= 1u && cups->PendingJobs().empty());
  // First the preview on A4, then the print on Letter.
  ASSERT_GE(layouts.size(), 2u);
  EXPECT_EQ(layouts.front().sheet_mm, 297);
  const auto print =
      std::find_if(layouts.begin(), layouts.end(), [](const Layout& l) { return l.sheet_mm == 279; });
  ASSERT_NE(print, layouts.end()) << "the print did not go to the Letter queue";
  EXPECT_NE(print->pages, layouts.front().pages);
  EXPECT_EQ(shown_after, print->pages) << "the preview shows pages that do not print";
  cupsSetServer(nullptr);
}

}  // namespace
