/*
 * Checks the order in which RunPrintJob calls its hooks and what reaches the print service, for
 * printed jobs and previews. LoggingHooks writes a line per hook and draws on each page, while a
 * recording service stands in for the printer, answers the dialog and keeps the jobs. A service
 * counts only once it is installed for the process, which the tests do after configuring it. The
 * cases cover page ranges, early stops and failures at each stage, where the log shows how far the
 * run got.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "platform/process_context.h"
#include "support/recording_print_service.h"
#include "win/printing.h"

namespace {

using testsupport::RecordingPrintService;
using testsupport::ScopedPrintService;

// Logs each hook with the page it was called for and draws one line per page.
class LoggingHooks : public win::PrintHooks {
 public:
  int max_page = 3;
  bool prepare = true;
  // Pages count from 1, so 0 stops nothing.
  int stop_before_page = 0;  // clears continue_printing in OnPrepareDC of that page
  std::vector<std::string> log;

  bool OnPreparePrinting(win::CPrintInfo& info) override {
    log.push_back(std::string("prepare") + (info.preview ? " preview" : ""));
    // The last page is set before DoPreparePrinting, which shows the print dialog for a job that
    // is no preview. If prepare is false the call is skipped, so neither dialog nor job follows.
    info.max_page = max_page;
    return prepare && win::DoPreparePrinting(info);
  }
  void OnBeginPrinting(gfx::Canvas&, win::CPrintInfo& info) override {
    log.push_back("begin " + std::to_string(info.draw_rect.Width()));
  }
  void OnPrepareDC(gfx::Canvas&, win::CPrintInfo& info) override {
    log.push_back("dc " + std::to_string(info.current_page));
    // Clearing the flag here still leaves this page's "dc" line in the log, but its OnPrint is not
    // called.
    if (info.current_page == stop_before_page) info.continue_printing = false;
  }
  void OnPrint(gfx::Canvas& dc, win::CPrintInfo& info) override {
    log.push_back("print " + std::to_string(info.current_page));
    dc.MoveTo(0, 0);
    dc.LineTo(info.current_page, 0);
  }
  // The canvas is null when the document never started and after a preview, so it must be tested
  // before use.
  void OnEndPrinting(gfx::Canvas* dc, win::CPrintInfo&) override {
    log.push_back(dc != nullptr ? "end" : "end without dc");
  }
};

class PrintLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops a service that an earlier test may have installed. service_ is set up here but not
    // installed, so a test without an install step sees no printer.
    platform::ResetProcessState();
    service_.SetDefaultPrinter("Office", 210, 297);
    service_.SetDpi(100);
  }
  // Runs while service_ still exists, so the process does not keep a pointer to it after the
  // fixture is gone.
  void TearDown() override { platform::ResetProcessState(); }

  RecordingPrintService service_;
};

TEST_F(PrintLoopTest, WithoutAHostThereIsNoPrinterAndNothingPrints) {
  EXPECT_FALSE(win::Printing().DefaultPrinter().has_value());
  LoggingHooks hooks;
  EXPECT_FALSE(win::RunPrintJob(hooks, "Report", false));
  EXPECT_FALSE(win::RunPrintJob(hooks, "Report", true));
  // Both runs share one log. The print job fails in its preparation and gets no end call; the
  // preview passes the preparation, fails later and is therefore ended, without a canvas.
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"prepare", "prepare preview", "end without dc"}));
}

TEST_F(PrintLoopTest, TheProcessResetForgetsTheInstalledService) {
  win::SetPrintService(&service_);
  EXPECT_EQ(&win::Printing(), &service_);
  platform::ResetProcessState();
  EXPECT_NE(&win::Printing(), &service_);
}

TEST_F(PrintLoopTest, HooksRunInOrderOverThePagesOfTheChosenRange) {
  struct Case {
    const char* name;
    // An empty from or to leaves the range open. Given ends are cut to the document's pages: 3..9
    // of three pages prints page 3, and 0..1 prints page 1.
    std::optional<int> from;
    std::optional<int> to;
    int stop_before;
    std::vector<std::string> log;
    size_t pages;
  };
  const std::vector<std::string> all = {"prepare", "begin 826", "dc 1",    "print 1", "dc 2",
                                        "print 2", "dc 3",      "print 3", "end"};
  const Case cases[] = {
      {"all pages", {}, {}, 0, all, 3},
      {"range inside", 2, 2, 0, {"prepare", "begin 826", "dc 2", "print 2", "end"}, 1},
      {"range beyond the last page", 3, 9, 0, {"prepare", "begin 826", "dc 3", "print 3", "end"}, 1},
      {"range before the first page", 0, 1, 0, {"prepare", "begin 826", "dc 1", "print 1", "end"}, 1},
      {"a hook stops before page 2",
       {},
       {},
       2,
       {"prepare", "begin 826", "dc 1", "print 1", "dc 2", "end"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A service per row, used instead of the fixture's, starts the dialog count and the job list
    // from zero.
    RecordingPrintService service;
    service.SetDefaultPrinter("Office", 210, 297);
    service.SetDpi(100);
    service.QueueDialogAnswer({true, c.from, c.to});
    ScopedPrintService installed(service);
    LoggingHooks hooks;
    hooks.stop_before_page = c.stop_before;
    EXPECT_TRUE(win::RunPrintJob(hooks, "Report", false));
    EXPECT_EQ(hooks.log, c.log);
    EXPECT_EQ(service.PrintDialogCount(), 1);
    // Stops the test if there is no job, because the lines below index the first one.
    ASSERT_EQ(service.Jobs().size(), 1u);
    EXPECT_EQ(service.Jobs()[0].name, "Report");
    // When the hook stops before page 2, that page was prepared but never started, so the job
    // holds one page.
    EXPECT_EQ(service.Jobs()[0].pages.size(), c.pages);
    EXPECT_TRUE(service.Jobs()[0].ended);
  }
}

TEST_F(PrintLoopTest, ACancelledDialogOrFailedPreparationPrintsNothing) {
  ScopedPrintService installed(service_);
  LoggingHooks cancelled;
  service_.QueueDialogAnswer(false);
  EXPECT_FALSE(win::RunPrintJob(cancelled, "Report", false));
  // A failed preparation ends the run at once: OnEndPrinting is not called, unlike after a failed
  // document start.
  EXPECT_EQ(cancelled.log, std::vector<std::string>{"prepare"});

  LoggingHooks refused;
  refused.prepare = false;
  EXPECT_FALSE(win::RunPrintJob(refused, "Report", false));
  EXPECT_EQ(refused.log, std::vector<std::string>{"prepare"});
  EXPECT_TRUE(service_.Jobs().empty());
}

TEST_F(PrintLoopTest, ADocumentThatCannotStartStillEndsThePrinting) {
  ScopedPrintService installed(service_);
  // The preparation succeeds and the failure comes before OnBeginPrinting, so the log has no
  // "begin" yet the end hook still runs.
  service_.SetStartDocFails(true);
  LoggingHooks hooks;
  EXPECT_FALSE(win::RunPrintJob(hooks, "Report", false));
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"prepare", "end without dc"}));
}

TEST_F(PrintLoopTest, APreviewShowsNoDialogAndDrawsEveryPage) {
  ScopedPrintService installed(service_);
  LoggingHooks hooks;
  EXPECT_TRUE(win::RunPrintJob(hooks, "Report", true));
  EXPECT_EQ(service_.PrintDialogCount(), 0);
  EXPECT_EQ(service_.PreviewCount(), 1);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"prepare preview", "begin 826", "dc 1", "print 1", "dc 2",
                                                 "print 2", "dc 3", "print 3", "end without dc"}));
  ASSERT_EQ(service_.Jobs().size(), 1u);
  EXPECT_TRUE(service_.Jobs()[0].preview);
  EXPECT_EQ(service_.Jobs()[0].pages.size(), 3u);
}

TEST_F(PrintLoopTest, APreviewDrawnAgainOnAnotherPaperLaysItsPagesOutForIt) {
  ScopedPrintService installed(service_);
  // The service draws the preview once on the default paper and then again on this one. The widths
  // are cut to whole dots: 216 mm at 100 dpi is 850.4 and gives 850. Preparation and end happen
  // once, around both drawings.
  service_.QueuePreviewPaper(win::PrinterInfo{"Office", 216, 279, true});
  LoggingHooks hooks;
  EXPECT_TRUE(win::RunPrintJob(hooks, "Report", true));
  // A4 at 100 dpi is 826 dots wide, Letter 850: the second drawing begins on Letter.
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"prepare preview", "begin 826", "dc 1", "print 1", "dc 2",
                                                 "print 2", "dc 3", "print 3", "begin 850", "dc 1", "print 1",
                                                 "dc 2", "print 2", "dc 3", "print 3", "end without dc"}));
  // Each drawing is recorded as a job of its own.
  EXPECT_EQ(service_.Jobs().size(), 2u);
}

}  // namespace
