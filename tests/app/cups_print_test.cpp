// Printing as a clinic does it: the program on Xvfb (xcb) prints through a print scheduler of the
// test's own, whose queue keeps each job as a PDF file; the test reads the pages back with the
// poppler tools and holds them against the program's own PDF export of the same report.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "app/virtual_screen.h"
#include "platform/process.h"
#include "support/cups_server.h"
#include "support/test_recordings.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

constexpr int kPrintStartWaitMs = 60000;
constexpr int kPrintJobWaitMs = 60000;
// A day's recording for the whole report, as a clinic prints it; a short one where the report's
// length does not matter.
constexpr int kDayRecordingMinutes = 24 * 60;
constexpr int kPrintRecordingMinutes = 10;

std::string PopplerOutput(const std::vector<std::string>& argv) {
  platform::ProcessOptions options;
  options.timeout_ms = 30000;
  const platform::ProcessResult run = platform::RunProcess(argv, options);
  return run.Succeeded() ? run.out : std::string();
}

// A field of pdfinfo's answer ("Pages", "Page size"), trimmed; empty when missing.
std::string PdfField(const fs::path& pdf, const std::string& field) {
  std::istringstream lines(PopplerOutput({"pdfinfo", pdf.string()}));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    const size_t start = line.find_first_not_of(' ', field.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

const std::regex kClockTime("[0-9]{2}:[0-9]{2}:[0-9]{2}");
const std::regex kPageOfPages("[0-9]+/[0-9]+");

// The words of one page, in reading order.
std::vector<std::string> PageWords(const fs::path& pdf, int page) {
  const std::string p = std::to_string(page);
  std::istringstream text(PopplerOutput({"pdftotext", "-f", p, "-l", p, pdf.string(), "-"}));
  std::vector<std::string> words;
  std::string word;
  // The footer's time of printing and its page of pages differ from the export's.
  while (text >> word) {
    if (std::regex_match(word, kClockTime)) word = "<time>";
    if (std::regex_match(word, kPageOfPages)) word = "<page>";
    words.push_back(word);
  }
  return words;
}

// The bounds of the white pixels of a part of the screen; nullopt when there are none.
std::optional<QRect> WhiteBlock(const QImage& screen, const QRect& part) {
  std::optional<QRect> block;
  const QRect r = part.intersected(screen.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = screen.pixel(x, y);
      if (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250) continue;
      block = block ? block->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
    }
  }
  return block;
}

class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualScreen::MissingTools().empty())
      GTEST_SKIP() << "needs Xvfb, xwd and xdotool on PATH (Debian packages xvfb, x11-apps, xdotool)";
    const testsupport::CupsServer probe;
    if (!probe.Ready()) GTEST_SKIP() << "no print scheduler of the test's own: " << probe.Problem();
  }

  // A fresh home with a scheduler whose queue has this sheet, and this profile. The frame gets a
  // size, as a profile without one has it fill the screen like the root window.
  void Begin(const std::string& paper, const std::string& profile) {
    End();
    home_ = std::make_unique<ProgramHome>();
    cups_ = std::make_unique<testsupport::CupsServer>(paper);
    ASSERT_TRUE(cups_->Ready()) << cups_->Problem();
    home_->SetEnv("CUPS_SERVER", cups_->Socket());
    std::ofstream(home_->Root() / "config" / "ZK-470.ini") << "[Main Frame]\nWidth=1200\nHeight=760\n"
                                                           << profile;
  }

  // The program gone first, then its screen, its scheduler and its home.
  void End() {
    program_.reset();
    screen_.reset();
    cups_.reset();
    home_.reset();
  }

  // The program on its own screen with a recording open and its frame alone with the keys.
  void OpenOnScreen(int minutes) {
    fs::create_directories(home_->DataDirectory());
    const fs::path qrs =
        coretest::MakeAnalysedRecording(home_->DataDirectory() / "00007", minutes, 2, {"Eva", "Berg", "55"});
    screen_ = std::make_unique<VirtualScreen>(home_->Root() / "xvfb.log");
    ASSERT_TRUE(screen_->Ready()) << screen_->Problem();
    home_->SetEnv("DISPLAY", screen_->Display());
    home_->SetEnv("QT_QPA_PLATFORM", "xcb");
    program_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{qrs.string()});
    std::optional<VirtualScreen::Window> frame;
    WaitFor(
        [&] {
          const std::vector<VirtualScreen::Window> windows = screen_->VisibleWindows();
          if (windows.size() == 1 && windows.front().name.find("Holter-ECG") != std::string::npos)
            frame = windows.front();
          return program_->Ended() || frame.has_value();
        },
        kPrintStartWaitMs);
    ASSERT_TRUE(frame) << "no frame alone on the screen"
                       << (program_->Ended() ? "\n" + Describe(program_->Stop()) : std::string());
    frame_ = *frame;
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", frame_.id}));
  }

  // Waits until the queue has done jobs and none pending; the file of the last.
  std::optional<fs::path> PrintedJob() const {
    const bool done = WaitFor(
        [&] {
          return program_->Ended() || (!cups_->CompletedJobs().empty() && cups_->PendingJobs().empty());
        },
        kPrintJobWaitMs);
    if (!done || program_->Ended() || !fs::exists(cups_->Output())) return std::nullopt;
    return cups_->Output();
  }

  // The report's PDF export of the running program (Report > Report as PDF): its file.
  std::optional<fs::path> ExportedReport() const {
    if (!screen_->Xdotool({"key", "alt+p"})) return std::nullopt;
    WaitFor([&] { return screen_->VisibleWindows().size() > 1; }, 10000);
    if (!screen_->Xdotool({"key", "f"})) return std::nullopt;
    // The print options come first; the report is exported as they stand.
    if (!WaitFor([&] { return screen_->VisibleWindows().size() == 2; }, 10000) ||
        !screen_->Xdotool({"key", "Return"}))
      return std::nullopt;
    std::optional<fs::path> pdf;
    WaitFor(
        [&] {
          for (const fs::directory_entry& entry : fs::directory_iterator(home_->DataDirectory())) {
            if (entry.path().extension() == ".PDF" && !PdfField(entry.path(), "Pages").empty())
              pdf = entry.path();
          }
          return program_->Ended() || pdf.has_value();
        },
        kPrintJobWaitMs);
    return pdf;
  }

  std::unique_ptr<ProgramHome> home_;
  std::unique_ptr<testsupport::CupsServer> cups_;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<BackgroundProgram> program_;
  VirtualScreen::Window frame_;
};

// Printed with the print dialog switched off, the whole report (Report > Print directly, Ctrl+P)
// or one part (Report > Print part > Summary report) goes to the default printer on the queue's
// sheets, each page with the words of its page in the PDF export of the whole report (the print
// time and the page of pages aside); the summary is the report's first part. The report is laid
// out for A4: on a Letter sheet its footer falls below the page and the rest stays. The letters
// stay out: their print and PDF templates differ on purpose.
TEST_F(CupsPrintTest, APrintedReportHasThePdfExportsPages) {
  struct Case {
    const char* name;
    const char* paper;
    std::vector<std::string> keys;
    const char* page_size;
    bool whole_report;
    bool whole_page;
  };
  const Case kCases[] = {
      {"whole report on A4", "A4", {"ctrl+p"}, "595 x 842 pts (A4)", true, true},
      {"whole report on Letter", "Letter", {"ctrl+p"}, "612 x 792 pts (letter)", true, false},
      {"summary on A4", "A4", {"alt+p", "a", "s"}, "595 x 842 pts (A4)", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin(c.paper, "[Print\\Setup]\nShowPrintDlg=0\n[Print\\User]\nLetter=0\n"));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kDayRecordingMinutes));
    for (const std::string& key : c.keys) {
      ASSERT_TRUE(screen_->Xdotool({"key", key}));
      // A menu opens on each key but the last.
      if (&key != &c.keys.back()) WaitFor([&] { return screen_->VisibleWindows().size() > 1; }, 10000);
    }
    const std::optional<fs::path> printed = PrintedJob();
    ASSERT_TRUE(printed) << "no job came out of the queue\n" << cups_->Log();
    const fs::path kept = home_->Root() / "printed.pdf";
    fs::copy_file(*printed, kept);
    const std::optional<fs::path> exported = ExportedReport();
    ASSERT_TRUE(exported) << "the report's PDF export gave no file";
    program_.reset();

    EXPECT_EQ(PdfField(kept, "Page size"), c.page_size);
    const std::string pages = PdfField(kept, "Pages");
    const std::string all_pages = PdfField(*exported, "Pages");
    ASSERT_FALSE(pages.empty());
    ASSERT_FALSE(all_pages.empty());
    const int count = std::stoi(pages);
    if (c.whole_report) {
      EXPECT_EQ(pages, all_pages);
      EXPECT_GT(count, 5);
    } else {
      EXPECT_LT(count, std::stoi(all_pages));
    }
    for (int page = 1; page <= count; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      std::vector<std::string> want = PageWords(*exported, page);
      std::vector<std::string> got = PageWords(kept, page);
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_GT(want.size(), 20u);
      if (c.whole_page) {
        EXPECT_EQ(got, want);
      } else {
        EXPECT_TRUE(std::includes(want.begin(), want.end(), got.begin(), got.end()));
        EXPECT_GT(got.size(), want.size() * 3 / 4);
      }
    }
  }
}

// The queue goes wrong after the program has its printer, from an earlier print or from the print
// dialog still open: a print job either waits in the queue until the queue goes on (a stopped
// queue), or is refused with the program's word that no printer is there (the queue removed).
// Either way the program answers at once and stays usable.
TEST_F(CupsPrintTest, APrinterThatStopsOrGoesAwayNeitherHangsNorDropsThePrintSilently) {
  struct Case {
    const char* name;
    const char* tool;
    std::vector<std::string> args;
    bool told;
    bool in_dialog;
  };
  const Case kCases[] = {
      {"stopped queue", "cupsdisable", {testsupport::CupsServer::kPrinter}, false, false},
      {"queue removed", "lpadmin", {"-x", testsupport::CupsServer::kPrinter}, true, false},
      {"queue removed in the print dialog", "lpadmin", {"-x", testsupport::CupsServer::kPrinter}, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin("A4", std::string("[Print\\Setup]\nShowPrintDlg=") +
                                            (c.in_dialog ? "1" : "0") + "\n[Print\\User]\nLetter=0\n"));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    std::string pages;
    size_t done = 0;
    std::optional<VirtualScreen::Window> dialog;
    if (c.in_dialog) {
      ASSERT_TRUE(screen_->Xdotool({"key", "ctrl+p"}));
      ASSERT_TRUE(WaitFor(
          [&] {
            for (const VirtualScreen::Window& w : screen_->VisibleWindows())
              if (w.id != frame_.id && !w.override_redirect) dialog = w;
            return dialog.has_value();
          },
          kPrintJobWaitMs));
      ASSERT_TRUE(cups_->Run(c.tool, c.args));
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "Return"}));
    } else {
      // The first print takes the queue as the program's printer.
      ASSERT_TRUE(screen_->Xdotool({"key", "ctrl+p"}));
      const std::optional<fs::path> first = PrintedJob();
      ASSERT_TRUE(first) << cups_->Log();
      pages = PdfField(*first, "Pages");
      done = cups_->CompletedJobs().size();
      ASSERT_TRUE(cups_->Run(c.tool, c.args));
      ASSERT_TRUE(screen_->Xdotool({"key", "ctrl+p"}));
    }
    std::optional<VirtualScreen::Window> message;
    const bool answered = WaitFor(
        [&] {
          for (const VirtualScreen::Window& w : screen_->VisibleWindows())
            if (w.id != frame_.id && (!dialog || w.id != dialog->id)) message = w;
          return program_->Ended() || message.has_value() || (!c.told && !cups_->PendingJobs().empty());
        },
        kPrintJobWaitMs);
    ASSERT_TRUE(answered);
    ASSERT_FALSE(program_->Ended());
    EXPECT_EQ(message.has_value(), c.told);
    if (message) {
      EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos) << message->name;
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", message->id, "key", "Return"}));
      EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
    } else {
      // Held, not lost: the queue prints it once it goes on, the program back at its frame meanwhile.
      EXPECT_EQ(screen_->VisibleWindows().size(), 1u);
      EXPECT_TRUE(cups_->Run("cupsenable", {testsupport::CupsServer::kPrinter}));
      const std::optional<fs::path> held = PrintedJob();
      ASSERT_TRUE(held) << cups_->Log();
      EXPECT_EQ(cups_->CompletedJobs().size(), done + 1);
      EXPECT_EQ(PdfField(*held, "Pages"), pages);
    }
    EXPECT_TRUE(cups_->PendingJobs().empty());
  }
}

// Report > Narrative test... > Generate Narrative: the preview shows the letter's pages, laid out
// on the default printer's sheet, or on the locale's where the machine has no printer at all.
TEST_F(CupsPrintTest, TheNarrativeTestPreviewShowsTheLetterWithOrWithoutAPrinter) {
  for (const bool printer : {true, false}) {
    SCOPED_TRACE(printer ? "virtual printer" : "no printer");
    ASSERT_NO_FATAL_FAILURE(Begin("A4", ""));
    if (!printer) ASSERT_TRUE(cups_->Run("lpadmin", {"-x", testsupport::CupsServer::kPrinter}));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    ASSERT_TRUE(screen_->Xdotool({"key", "alt+p"}));
    WaitFor([&] { return screen_->VisibleWindows().size() > 1; }, 10000);
    ASSERT_TRUE(screen_->Xdotool({"key", "n"}));
    std::optional<VirtualScreen::Window> dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const VirtualScreen::Window& w : screen_->VisibleWindows())
            if (w.id != frame_.id && !w.override_redirect) dialog = w;
          return dialog.has_value();
        },
        10000));
    // "Generate Narrative", whose place in the dialog its template gives: 57 x 285 of 320 x 300 units.
    const QPoint generate =
        dialog->rect.topLeft() + QPoint(dialog->rect.width() * 57 / 320, dialog->rect.height() * 285 / 300);
    ASSERT_TRUE(screen_->Xdotool(
        {"mousemove", "--sync", std::to_string(generate.x()), std::to_string(generate.y()), "click", "1"}));
    std::optional<VirtualScreen::Window> preview;
    WaitFor(
        [&] {
          for (const VirtualScreen::Window& w : screen_->VisibleWindows())
            if (w.id != frame_.id && w.id != dialog->id && !w.override_redirect) preview = w;
          return program_->Ended() || preview.has_value();
        },
        kPrintJobWaitMs);
    ASSERT_TRUE(preview);
    // The sheet is the one white block below the preview's tool bar; A4 on both ways here (the
    // queue's sheet, and the C locale's paper).
    const std::optional<QRect> sheet = WhiteBlock(screen_->Grab(), preview->rect.adjusted(0, 60, 0, 0));
    ASSERT_TRUE(sheet) << "the preview shows no page";
    EXPECT_GT(sheet->height(), 200);
    EXPECT_NEAR(static_cast<double>(sheet->height()) / sheet->width(), 297.0 / 210.0, 0.03);
  }
}

}  // namespace
}  // namespace apptest
