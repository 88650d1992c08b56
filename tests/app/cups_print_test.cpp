// Printing as a clinic does it: the program on Xvfb (xcb) prints through a print scheduler of the
// test's own, whose queue keeps each job as a PDF file; the test reads the pages back with the
// poppler tools and holds them against the program's own PDF export of the same report.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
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
#include "qt/screenshot.h"
#include "reports/richtext/rtf_reader.h"
#include "support/cups_server.h"
#include "support/test_recordings.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

constexpr int kPrintStartWaitMs = 60000;
// Only a guard against a hang: a day's report laid out and printed by the sanitizer build took over
// a minute on a busy machine.
constexpr int kPrintJobWaitMs = 300000;
// Each ask of the queue starts an lpstat, which the scheduler answers: asked at every poll, fifty a
// second, they took processor time from the program laying out the print.
constexpr std::chrono::milliseconds kQueueAskEvery{250};
// A day's recording for the whole report, as a clinic prints it; a short one where the report's
// length does not matter.
constexpr int kDayRecordingMinutes = 24 * 60;
constexpr int kPrintRecordingMinutes = 10;
// Only a guard for a sheet the preview shows: a preview that never shows it runs into it.
constexpr int kSheetWaitMs = 60000;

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

const std::regex kClockTime("[0-9]{1,2}:[0-9]{2}:[0-9]{2}");
const std::regex kPageOfPages("[0-9]+/[0-9]+");

// The words of each page, in reading order: one pdftotext for the whole file, which ends every
// page with a form feed, reads each page as a run on that page alone does.
std::vector<std::vector<std::string>> PagesWords(const fs::path& pdf) {
  const std::string text = PopplerOutput({"pdftotext", pdf.string(), "-"});
  std::vector<std::vector<std::string>> pages;
  for (size_t begin = 0, end = text.find('\f'); end != std::string::npos;
       begin = end + 1, end = text.find('\f', begin)) {
    std::istringstream page(text.substr(begin, end - begin));
    std::vector<std::string>& words = pages.emplace_back();
    std::string word;
    // The footer's time of printing and its page of pages differ from the export's.
    while (page >> word) {
      // On Letter the footer moved up stands close to the page's last line, and its "AM" or "PM"
      // is read joined to the word after it.
      for (const std::string half : {"AM", "PM"}) {
        if (word.size() > 2 && word.rfind(half, 0) == 0 &&
            std::isdigit(static_cast<unsigned char>(word[2])) != 0) {
          words.push_back(half);
          word.erase(0, 2);
        }
      }
      if (std::regex_match(word, kClockTime)) word = "<time>";
      if (std::regex_match(word, kPageOfPages)) word = "<page>";
      words.push_back(word);
    }
  }
  return pages;
}

// The words of page `page` (from 1) of PagesWords' answer; none for a page that is not there.
std::vector<std::string> PageWords(const std::vector<std::vector<std::string>>& pages, int page) {
  return page >= 1 && static_cast<size_t>(page) <= pages.size() ? pages[static_cast<size_t>(page) - 1]
                                                                : std::vector<std::string>();
}

std::vector<std::string> SortedPageWords(const std::vector<std::vector<std::string>>& pages, int page) {
  std::vector<std::string> words = PageWords(pages, page);
  std::sort(words.begin(), words.end());
  return words;
}

// The box of a word's first place on the first page, in points from the sheet's top left; nullopt
// when it is not there.
// The first word on page 1 that is `word`, or with `ending` one that ends with it ("12/15/2026").
std::optional<QRectF> WordBox(const fs::path& pdf, const std::string& word, bool ending = false) {
  const std::string html = PopplerOutput({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  const std::regex tag(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string text = (*it)[5];
    if (ending ? !text.ends_with(word) : text != word) continue;
    return QRectF(QPointF(std::stod((*it)[1]), std::stod((*it)[2])),
                  QPointF(std::stod((*it)[3]), std::stod((*it)[4])));
  }
  return std::nullopt;
}

// Whether the letter on the first page was laid out for the sheet it is on: its date, set flush
// right, ends as far from the right edge as its lines begin from the left.
::testing::AssertionResult LetterFitsItsSheet(const fs::path& pdf, double sheet_width) {
  // Dated today, in the pages' date form; its body begins with the patient's name.
  const std::optional<QRectF> date = WordBox(pdf, std::to_string(QDate::currentDate().year()), true);
  const std::optional<QRectF> line = WordBox(pdf, "Patient");
  if (!date || !line) return ::testing::AssertionFailure() << "no date or no first line";
  const double right_margin = sheet_width - date->right();
  if (std::abs(right_margin - line->left()) < 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "margins " << line->left() << " left, " << right_margin
                                       << " right on a sheet " << sheet_width << " wide";
}

// Per page of a PDF, its size and turn as pdfinfo gives them ("595 x 842 pts (A4)", "0").
std::vector<std::pair<std::string, std::string>> PageSizes(const fs::path& pdf) {
  const std::string pages = PdfField(pdf, "Pages");
  if (pages.empty()) return {};
  std::vector<std::pair<std::string, std::string>> sizes(static_cast<size_t>(std::stoi(pages)));
  std::istringstream lines(PopplerOutput({"pdfinfo", "-f", "1", "-l", pages, pdf.string()}));
  const std::regex field("Page +([0-9]+) (size|rot): +(.*)");
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, m, field)) continue;
    const size_t page = std::stoul(m[1]);
    if (page < 1 || page > sizes.size()) continue;
    (m[2] == "size" ? sizes[page - 1].first : sizes[page - 1].second) = m[3];
  }
  return sizes;
}

// The pages (from 1) on which a word stands lower than the top of the footer's page of pages,
// off the footer's line; a page without its page of pages counts too.
std::vector<int> PagesWithWordsUnderTheFooter(const fs::path& pdf) {
  const std::string html = PopplerOutput({"pdftotext", "-bbox", pdf.string(), "-"});
  const std::regex tag(
      "<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::vector<int> bad;
  int page = 0;
  for (size_t at = html.find("<page "); at != std::string::npos;) {
    ++page;
    const size_t next = html.find("<page ", at + 1);
    const std::string text = html.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::pair<double, double>> boxes;
    std::optional<double> footer_top;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
      const double top = std::stod((*it)[1]);
      boxes.emplace_back(top, std::stod((*it)[2]));
      if (std::regex_match((*it)[3].str(), kPageOfPages)) footer_top = top;
    }
    const bool under = !footer_top || std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) {
      return std::abs(box.first - *footer_top) > 2 && box.second > *footer_top;
    });
    if (under) bad.push_back(page);
    at = next;
  }
  return bad;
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
      GTEST_SKIP() << "needs Xvfb and xdotool on PATH (Debian packages xvfb, xdotool)";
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

  // Waits until the queue has done more than `done` jobs and none pending; the file of the last.
  std::optional<fs::path> PrintedJob(size_t done = 0,
                                     const std::string& queue = testsupport::CupsServer::kPrinter) const {
    auto asked = std::chrono::steady_clock::now() - kQueueAskEvery;
    const bool came = WaitFor(
        [&] {
          if (program_->Ended()) return true;
          if (std::chrono::steady_clock::now() - asked < kQueueAskEvery) return false;
          asked = std::chrono::steady_clock::now();
          return cups_->CompletedJobs().size() > done && cups_->PendingJobs().empty();
        },
        kPrintJobWaitMs);
    if (!came || program_->Ended() || !fs::exists(cups_->Output(queue))) return std::nullopt;
    return cups_->Output(queue);
  }

  // Menu keys: a menu opens on each but the last.
  bool PressKeys(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys) {
      if (!screen_->Xdotool({"key", key})) return false;
      if (&key != &keys.back()) WaitFor([&] { return screen_->VisibleWindows().size() > 1; }, 10000);
    }
    return true;
  }

  // The first dialog window that is none of these; nullopt when none came.
  std::optional<VirtualScreen::Window> NewDialog(const std::vector<std::string>& known) const {
    std::optional<VirtualScreen::Window> dialog;
    WaitFor(
        [&] {
          for (const VirtualScreen::Window& w : screen_->VisibleWindows()) {
            if (!w.override_redirect && std::find(known.begin(), known.end(), w.id) == known.end())
              dialog = w;
          }
          return program_->Ended() || dialog.has_value();
        },
        kPrintJobWaitMs);
    return dialog;
  }

  // The report's PDF export of the running program (Report > Report as PDF): its file.
  std::optional<fs::path> ExportedReport() const {
    // A print's progress window can outlive its job by a moment; the menu's keys go to the frame.
    if (!WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs) ||
        !screen_->Xdotool({"windowfocus", "--sync", frame_.id}) || !PressKeys({"alt+p", "f"}))
      return std::nullopt;
    // The print options come first; the report is exported as they stand. Counting windows is
    // not enough: the closing menu and the coming dialog can both be on the screen.
    const std::optional<VirtualScreen::Window> options = NewDialog({frame_.id});
    if (!options || !screen_->Xdotool({"windowfocus", "--sync", options->id, "key", "Return"}))
      return std::nullopt;
    // The export is written under the recording's name and then renamed with all its files: the
    // test keeps a copy of the first whole one it sees, which the renaming cannot take away.
    const fs::path copy = home_->Root() / "exported.pdf";
    std::optional<fs::path> pdf;
    WaitFor(
        [&] {
          std::error_code ec;
          for (const fs::directory_entry& entry : fs::directory_iterator(home_->DataDirectory(), ec)) {
            if (entry.path().extension() != ".PDF" || PdfField(entry.path(), "Pages").empty()) continue;
            if (fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, ec) &&
                !PdfField(copy, "Pages").empty())
              pdf = copy;
          }
          return program_->Ended() || pdf.has_value();
        },
        kPrintJobWaitMs);
    return pdf;
  }

  // The envelope of Report > Envelopes..., fed as the dialog offers first; whether its dialog came.
  bool PrintEnvelope() const {
    if (!PressKeys({"alt+p", "e"})) return false;
    const std::optional<VirtualScreen::Window> dialog = NewDialog({frame_.id});
    return dialog && screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "Return"});
  }

  // Report > Print preview, then its print button and these keys in the print dialog it opens;
  // whether both came.
  bool PrintFromPreview(const std::vector<std::string>& dialog_keys = {"Return"}) {
    if (!WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs) ||
        !screen_->Xdotool({"windowfocus", "--sync", frame_.id}) || !PressKeys({"alt+p", "v"}))
      return false;
    preview_ = NewDialog({frame_.id});
    if (!preview_) return false;
    // The print button is the last of the preview's tool bar, at its right end.
    const QPoint button(preview_->rect.right() - 21, preview_->rect.top() + 18);
    if (!screen_->Xdotool(
            {"mousemove", "--sync", std::to_string(button.x()), std::to_string(button.y()), "click", "1"}))
      return false;
    print_dialog_ = NewDialog({frame_.id, preview_->id});
    std::vector<std::string> keys = {"windowfocus", "--sync", print_dialog_ ? print_dialog_->id : "", "key"};
    keys.insert(keys.end(), dialog_keys.begin(), dialog_keys.end());
    return print_dialog_ && screen_->Xdotool(keys);
  }

  std::unique_ptr<ProgramHome> home_;
  std::unique_ptr<testsupport::CupsServer> cups_;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<BackgroundProgram> program_;
  VirtualScreen::Window frame_;
  std::optional<VirtualScreen::Window> preview_;
  std::optional<VirtualScreen::Window> print_dialog_;
};

// Printed with the print dialog switched off, the whole report (Report > Print directly, Ctrl+P)
// or one part (Report > Print part > Summary report) goes to the default printer on the queue's
// sheets, each page with the words of its page in the PDF export of the whole report (the print
// time and the page of pages aside); the summary is the report's first part. The report is laid
// out for A4: on the queue's Letter, whose printable area is shorter, its pages print smaller,
// but the pages of ECG strips keep their true scale and hold three strips where A4 holds four, so
// an export page may print as two. The letters stay out: their print and PDF templates differ on
// purpose.
TEST_F(CupsPrintTest, APrintedReportHasThePdfExportsPages) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool whole_report;
  };
  // The prints of one queue's sheet go out from one program, one after the other, and are held
  // against one export of the report.
  struct Session {
    const char* paper;
    const char* page_size;
    bool whole_page;
    std::vector<Case> cases;
  };
  const Session kSessions[] = {
      {"A4",
       "595 x 842 pts (A4)",
       true,
       {{"whole report on A4", {"ctrl+p"}, true}, {"summary on A4", {"alt+p", "a", "s"}, false}}},
      {"Letter", "612 x 792 pts (letter)", false, {{"whole report on Letter", {"ctrl+p"}, true}}},
  };
  for (const Session& session : kSessions) {
    SCOPED_TRACE(session.paper);
    ASSERT_NO_FATAL_FAILURE(
        Begin(session.paper, "[Print\\Setup]\nShowPrintDlg=0\n[Print\\User]\nLetter=0\n"));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kDayRecordingMinutes));
    std::vector<fs::path> kept_files;
    for (const Case& c : session.cases) {
      SCOPED_TRACE(c.name);
      // A print's progress window can outlive its job by a moment; the menu's keys go to the frame.
      ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", frame_.id}));
      ASSERT_TRUE(PressKeys(c.keys));
      const std::optional<fs::path> printed = PrintedJob(kept_files.size());
      ASSERT_TRUE(printed) << "no job came out of the queue\n" << cups_->Log();
      const fs::path& kept =
          kept_files.emplace_back(home_->Root() / ("printed" + std::to_string(kept_files.size()) + ".pdf"));
      fs::copy_file(*printed, kept);
    }
    const std::optional<fs::path> exported = ExportedReport();
    ASSERT_TRUE(exported) << "the report's PDF export gave no file"
                          << (program_->Ended() ? "\n" + Describe(program_->Stop()) : std::string());
    program_.reset();
    const std::string all_pages = PdfField(*exported, "Pages");
    ASSERT_FALSE(all_pages.empty());
    const std::vector<std::vector<std::string>> exported_pages = PagesWords(*exported);
    for (size_t at = 0; at < session.cases.size(); ++at) {
      const Case& c = session.cases[at];
      const fs::path& kept = kept_files[at];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(PdfField(kept, "Page size"), session.page_size);
      const std::string pages = PdfField(kept, "Pages");
      ASSERT_FALSE(pages.empty());
      const int count = std::stoi(pages);
      if (c.whole_report) {
        // On Letter a strip page of four strips comes out as two pages of at most three.
        if (session.whole_page) {
          EXPECT_EQ(pages, all_pages);
        } else {
          EXPECT_GT(count, std::stoi(all_pages));
        }
        EXPECT_GT(count, 5);
      } else {
        EXPECT_LT(count, std::stoi(all_pages));
      }
      const std::vector<std::vector<std::string>> printed_pages = PagesWords(kept);
      if (session.whole_page) {
        for (int page = 1; page <= count; ++page) {
          SCOPED_TRACE("page " + std::to_string(page));
          const std::vector<std::string> want = SortedPageWords(exported_pages, page);
          const std::vector<std::string> got = SortedPageWords(printed_pages, page);
          EXPECT_GT(want.size(), 20u);
          EXPECT_EQ(got, want);
        }
      } else {
        // Each printed page holds only words of one page of the export, in order, with its footer;
        // the printed pages of an export page hold all of its words between them.
        const int export_count = std::stoi(all_pages);
        int source = 1;
        std::vector<std::string> want = SortedPageWords(exported_pages, source);
        std::vector<std::string> together;
        const auto missing = [&] {
          std::vector<std::string> lost;
          std::set_difference(want.begin(), want.end(), together.begin(), together.end(),
                              std::back_inserter(lost));
          return ::testing::PrintToString(lost);
        };
        for (int page = 1; page <= count; ++page) {
          SCOPED_TRACE("page " + std::to_string(page));
          const std::vector<std::string> got = SortedPageWords(printed_pages, page);
          while (!std::includes(want.begin(), want.end(), got.begin(), got.end()) && source < export_count) {
            EXPECT_TRUE(std::includes(together.begin(), together.end(), want.begin(), want.end()))
                << "export page " << source << " lost words " << missing();
            want = SortedPageWords(exported_pages, ++source);
            together.clear();
          }
          ASSERT_TRUE(std::includes(want.begin(), want.end(), got.begin(), got.end()))
              << "no page of the export holds its words";
          EXPECT_EQ(std::count(got.begin(), got.end(), "KESTROVA"),
                    std::count(want.begin(), want.end(), "KESTROVA"));
          // Counted over the printed pages together: a word of each strip prints once on either page.
          std::vector<std::string> both;
          std::merge(together.begin(), together.end(), got.begin(), got.end(), std::back_inserter(both));
          together = std::move(both);
        }
        EXPECT_EQ(source, export_count);
        EXPECT_TRUE(std::includes(together.begin(), together.end(), want.begin(), want.end())) << missing();
      }
    }
  }
}

// The queue goes wrong after the program has its printer, from an earlier print or from the print
// dialog still open: a print job either waits in the queue until the queue goes on (a stopped
// queue), which the program says, or is refused with the program's word that no printer is there
// (the queue removed). Either way the program answers at once and stays usable.
TEST_F(CupsPrintTest, APrinterThatStopsOrGoesAwayNeitherHangsNorDropsThePrintSilently) {
  struct Case {
    const char* name;
    const char* tool;
    std::vector<std::string> args;
    bool held;
    bool in_dialog;
  };
  const Case kCases[] = {
      {"stopped queue", "cupsdisable", {testsupport::CupsServer::kPrinter}, true, false},
      {"queue removed", "lpadmin", {"-x", testsupport::CupsServer::kPrinter}, false, false},
      {"queue removed in the print dialog",
       "lpadmin",
       {"-x", testsupport::CupsServer::kPrinter},
       false,
       true},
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
          return program_->Ended() || message.has_value();
        },
        kPrintJobWaitMs);
    ASSERT_TRUE(answered);
    ASSERT_FALSE(program_->Ended());
    ASSERT_TRUE(message) << "nothing was said";
    EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos) << message->name;
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", message->id, "key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
    if (c.held) {
      // Held, not lost: the queue prints it once it goes on, the program back at its frame meanwhile.
      EXPECT_EQ(cups_->PendingJobs().size(), 1u);
      EXPECT_TRUE(cups_->Run("cupsenable", {testsupport::CupsServer::kPrinter}));
      const std::optional<fs::path> held = PrintedJob();
      ASSERT_TRUE(held) << cups_->Log();
      EXPECT_EQ(cups_->CompletedJobs().size(), done + 1);
      EXPECT_EQ(PdfField(*held, "Pages"), pages);
    }
    EXPECT_TRUE(cups_->PendingJobs().empty());
  }
}

// The scheduler does not take the job: its queue refuses jobs, or the scheduler stops while the
// document goes out to it. The program says so at once, in a message of its own over the frame,
// stays usable, and nothing comes out of the queue.
TEST_F(CupsPrintTest, APrintTheSchedulerDoesNotTakeIsNotLostWithoutAWord) {
  struct Case {
    const char* name;
    bool stop_mid_job;
  };
  const Case kCases[] = {{"queue refuses jobs", false}, {"scheduler stops while the job goes out", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=0\n[Print\\User]\nLetter=0\n"));
    std::unique_ptr<testsupport::CupsStopRelay> relay;
    if (c.stop_mid_job) {
      relay = std::make_unique<testsupport::CupsStopRelay>(*cups_);
      ASSERT_TRUE(relay->Ready());
      home_->SetEnv("CUPS_SERVER", relay->Socket());
    } else {
      ASSERT_TRUE(cups_->Run("cupsreject", {testsupport::CupsServer::kPrinter}));
    }
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    ASSERT_TRUE(screen_->Xdotool({"key", "ctrl+p"}));
    std::optional<VirtualScreen::Window> message;
    WaitFor(
        [&] {
          for (const VirtualScreen::Window& w : screen_->VisibleWindows())
            if (w.id != frame_.id && !w.override_redirect) message = w;
          return program_->Ended() || message.has_value();
        },
        kPrintJobWaitMs);
    ASSERT_FALSE(program_->Ended()) << Describe(program_->Stop());
    ASSERT_TRUE(message) << "the lost print was not said\n" << cups_->Log();
    EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos) << message->name;
    qthost::testing_support::SaveScreenshot(
        screen_->Grab(), c.stop_mid_job ? "print_scheduler_stopped_mid_job" : "print_queue_refuses_jobs");
    if (relay) {
      EXPECT_TRUE(relay->Tripped()) << "the document never went out";
    } else {
      EXPECT_TRUE(cups_->PendingJobs().empty());
      EXPECT_TRUE(cups_->CompletedJobs().empty());
    }
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", message->id, "key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
    EXPECT_FALSE(program_->Ended());
    // The program goes before the relay it talks through.
    program_.reset();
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
    // queue's sheet, and the C locale's paper). The preview lays its page out after it shows.
    std::optional<QRect> sheet;
    const auto a4 = [](const QRect& r) {
      return std::abs(static_cast<double>(r.height()) / r.width() - 297.0 / 210.0) < 0.03;
    };
    WaitFor(
        [&] {
          sheet = WhiteBlock(screen_->Grab(), preview->rect.adjusted(0, 60, 0, 0));
          return sheet && sheet->height() > 200 && a4(*sheet);
        },
        kPrintJobWaitMs);
    ASSERT_TRUE(sheet) << "the preview shows no page";
    EXPECT_GT(sheet->height(), 200);
    EXPECT_NEAR(static_cast<double>(sheet->height()) / sheet->width(), 297.0 / 210.0, 0.03);
  }
}

// What a clinic prints besides the report, in one session with the print dialog on, the default
// queue on A4 and a second on Letter:
// - Report > Print part > Narrative letters, the dialog confirmed: the letters come out upright on
//   the default queue's sheet, laid out for it, with the words of the program's own letter files
//   (Report > Letters as RTF...), one after the other;
// - Report > Envelopes..., fed across as the envelope dialog offers first: the envelope comes out
//   turned on the sheet in the tray; the referring physician, whose letter a new patient record
//   asks for but whose address nobody entered, gets no envelope, blank or otherwise;
// - the summary with the second queue chosen in the dialog by keys, then the letters again: both
//   go there on its sheet, the letters laid out for that sheet, and the default queue gets nothing.
TEST_F(CupsPrintTest, LettersEnvelopesAndAChosenPrinterPrintOnTheirSheets) {
  ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=1\n[Print\\User]\nLetter=0\n"));
  constexpr const char* kOther = "zkother";
  ASSERT_TRUE(cups_->AddQueue(kOther, "Letter")) << cups_->Log();
  ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
  // The menu keys, then the keys in the print dialog.
  const auto print = [&](const std::vector<std::string>& menu, const std::vector<std::string>& dialog_keys) {
    if (!PressKeys(menu)) return false;
    const std::optional<VirtualScreen::Window> dialog = NewDialog({frame_.id});
    if (!dialog) return false;
    std::vector<std::string> keys = {"windowfocus", "--sync", dialog->id, "key"};
    keys.insert(keys.end(), dialog_keys.begin(), dialog_keys.end());
    return screen_->Xdotool(keys);
  };
  const auto jobs_on = [&](const std::string& queue) {
    const std::vector<std::string> jobs = cups_->CompletedJobs();
    return std::count_if(jobs.begin(), jobs.end(),
                         [&](const std::string& line) { return line.rfind(queue + "-", 0) == 0; });
  };

  ASSERT_TRUE(print({"alt+p", "a", "n"}, {"Return"}));
  const std::optional<fs::path> letters = PrintedJob();
  ASSERT_TRUE(letters) << "no letters came out of the queue\n" << cups_->Log();
  const fs::path letters_kept = home_->Root() / "letters.pdf";
  fs::copy_file(*letters, letters_kept);
  EXPECT_EQ(PdfField(letters_kept, "Page size"), "595 x 842 pts (A4)");
  EXPECT_TRUE(LetterFitsItsSheet(letters_kept, 595));
  const std::string pages = PdfField(letters_kept, "Pages");
  ASSERT_FALSE(pages.empty());
  std::vector<std::string> printed_words;
  const std::vector<std::vector<std::string>> letter_pages = PagesWords(letters_kept);
  for (int page = 1; page <= std::stoi(pages); ++page) {
    const std::vector<std::string> words = PageWords(letter_pages, page);
    printed_words.insert(printed_words.end(), words.begin(), words.end());
  }

  // The home is the folder the export offers; Export stands at 271 x 14 of 303 x 140 template units.
  ASSERT_TRUE(PressKeys({"alt+p", "l"}));
  const std::optional<VirtualScreen::Window> folder = NewDialog({frame_.id});
  ASSERT_TRUE(folder) << "no folder dialog";
  const QPoint select =
      folder->rect.topLeft() + QPoint(folder->rect.width() * 271 / 303, folder->rect.height() * 14 / 140);
  ASSERT_TRUE(screen_->Xdotool(
      {"mousemove", "--sync", std::to_string(select.x()), std::to_string(select.y()), "click", "1"}));
  std::vector<fs::path> exported;
  // Each letter's name is taken by an empty file before its text is renamed over it.
  const auto written = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == "{\\rtf";
  };
  WaitFor(
      [&] {
        exported.clear();
        for (const fs::directory_entry& entry : fs::directory_iterator(home_->Root() / "home")) {
          if (entry.path().extension() == ".rtf") exported.push_back(entry.path());
        }
        return program_->Ended() ||
               (exported.size() == 2 && std::all_of(exported.begin(), exported.end(), written));
      },
      kPrintJobWaitMs);
  // The patient's and the referring physician's letter, as a new patient record has them.
  ASSERT_EQ(exported.size(), 2u);
  std::sort(exported.begin(), exported.end());
  std::vector<std::string> letter_words;
  for (const fs::path& rtf_file : exported) {
    std::ifstream in(rtf_file, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A number and its unit are joined by a no-break space, which the printed page shows as a space.
    std::string plain = richtext::ReadRtf(rtf, rtf_file.string()).document.PlainText();
    for (size_t at = plain.find("\xC2\xA0"); at != std::string::npos; at = plain.find("\xC2\xA0", at))
      plain.replace(at, 2, " ");
    std::istringstream text(plain);
    std::string word;
    while (text >> word) letter_words.push_back(word);
  }
  EXPECT_GE(std::stoi(pages), 2);
  EXPECT_GT(letter_words.size(), 100u);
  EXPECT_EQ(printed_words, letter_words);

  ASSERT_TRUE(PressKeys({"alt+p", "e"}));
  const std::optional<VirtualScreen::Window> dialog = NewDialog({frame_.id});
  ASSERT_TRUE(dialog) << "no envelope dialog";
  EXPECT_EQ(dialog->name, "Print Envelopes");
  ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "Return"}));
  const std::optional<fs::path> envelope = PrintedJob(1);
  ASSERT_TRUE(envelope) << "no envelope came out of the queue\n" << cups_->Log();
  // The sheet stays upright in the tray and the page is turned on it: the recipient's line runs up
  // the sheet, in its upper half, which is the right of the turned page as on the envelope.
  EXPECT_EQ(PdfField(*envelope, "Page size"), "595 x 842 pts (A4)");
  EXPECT_EQ(PdfField(*envelope, "Pages"), "1");
  const std::optional<QRectF> first = WordBox(*envelope, "Eva");
  const std::optional<QRectF> last = WordBox(*envelope, "Berg");
  ASSERT_TRUE(first && last) << "the envelope has no recipient";
  EXPECT_GT(first->height(), first->width());
  EXPECT_LT(last->bottom(), first->top());
  EXPECT_LT(first->bottom(), 842 / 2);
  // No dialog for a further envelope: the next print dialog below would otherwise not be the one
  // the keys go to.
  EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
  EXPECT_EQ(jobs_on(testsupport::CupsServer::kPrinter), 2);

  struct Job {
    const char* name;
    std::vector<std::string> menu;
    std::vector<std::string> dialog_keys;
  };
  // Name (Alt+N) and the queue typed as far as it differs from the default; the printer stays
  // chosen for the next job.
  const Job kChosen[] = {
      {"summary", {"alt+p", "a", "s"}, {"alt+n", "z", "k", "o", "Return"}},
      {"letters", {"alt+p", "a", "n"}, {"Return"}},
  };
  for (const Job& job : kChosen) {
    SCOPED_TRACE(job.name);
    const size_t done = cups_->CompletedJobs().size();
    ASSERT_TRUE(print(job.menu, job.dialog_keys));
    const std::optional<fs::path> printed = PrintedJob(done, kOther);
    ASSERT_TRUE(printed) << "nothing came out of " << kOther << "\n" << cups_->Log();
    EXPECT_EQ(jobs_on(kOther), static_cast<long>(&job - kChosen) + 1);
    EXPECT_EQ(jobs_on(testsupport::CupsServer::kPrinter), 2);
    EXPECT_EQ(PdfField(*printed, "Page size"), "612 x 792 pts (letter)");
    if (std::string(job.name) == "letters") EXPECT_TRUE(LetterFitsItsSheet(*printed, 612));
  }
}

// Report > Print preview and its print button, as the report prints from there: after an envelope,
// which the printer takes turned, the report's pages still come out upright on the queue's A4 with
// each footer below its page's body; a queue that refuses the job, the default one on A4 or a
// second one on Letter chosen in the print dialog, has the program say so, over the frame, and
// nothing comes out. The preview stays for another try, which goes to that queue: it shows its
// pages on that queue's sheet.
TEST_F(CupsPrintTest, APrintFromThePreviewIsUprightAndARefusalIsSaid) {
  struct Case {
    const char* name;
    bool envelope_first;
    // The queue that refuses jobs, if any, and the keys that choose it in the print dialog.
    const char* refusing;
    std::vector<std::string> dialog_keys;
    // The sheet's height over its width.
    double sheet;
  };
  constexpr const char* kOther = "zkother";
  const Case kCases[] = {
      {"after an envelope", true, nullptr, {"Return"}, 297.0 / 210.0},
      {"queue refuses jobs", false, testsupport::CupsServer::kPrinter, {"Return"}, 297.0 / 210.0},
      {"a second queue on Letter refuses jobs",
       false,
       kOther,
       {"alt+n", "z", "k", "o", "Return"},
       279.4 / 215.9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=0\n[Print\\User]\nLetter=0\n"));
    if (c.refusing == kOther) ASSERT_TRUE(cups_->AddQueue(kOther, "Letter")) << cups_->Log();
    if (c.refusing != nullptr) ASSERT_TRUE(cups_->Run("cupsreject", {c.refusing}));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    size_t done = 0;
    if (c.envelope_first) {
      ASSERT_TRUE(PrintEnvelope()) << "no envelope dialog";
      ASSERT_TRUE(PrintedJob()) << "no envelope came out of the queue\n" << cups_->Log();
      done = 1;
    }
    ASSERT_TRUE(PrintFromPreview(c.dialog_keys)) << "no preview, or no print dialog from its print button";
    if (c.refusing != nullptr) {
      std::optional<VirtualScreen::Window> message;
      WaitFor(
          [&] {
            for (const VirtualScreen::Window& w : screen_->VisibleWindows())
              if (w.id != frame_.id && w.id != preview_->id && w.id != print_dialog_->id &&
                  !w.override_redirect)
                message = w;
            return program_->Ended() || message.has_value();
          },
          kPrintJobWaitMs);
      ASSERT_FALSE(program_->Ended()) << Describe(program_->Stop());
      ASSERT_TRUE(message) << "the refused print was not said\n" << cups_->Log();
      EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos) << message->name;
      EXPECT_TRUE(cups_->PendingJobs().empty());
      EXPECT_TRUE(cups_->CompletedJobs().empty());
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", message->id, "key", "Return"}));
      // The preview stays for another printer; Esc ends it.
      EXPECT_TRUE(WaitFor(
          [&] {
            const std::vector<VirtualScreen::Window> shown = screen_->VisibleWindows();
            return shown.size() == 2 && std::any_of(shown.begin(), shown.end(),
                                                    [&](const auto& w) { return w.id == preview_->id; });
          },
          kPrintJobWaitMs))
          << "the preview did not stay after the refusal";
      // The sheet is the one white block below the preview's tool bar, left of its scroll bar; the
      // preview lays its pages out again after the message.
      std::optional<QRect> sheet;
      const auto ratio = [&] { return static_cast<double>(sheet->height()) / sheet->width(); };
      WaitFor(
          [&] {
            sheet = WhiteBlock(screen_->Grab(), preview_->rect.adjusted(0, 60, -30, 0));
            return sheet && sheet->height() > 200 && std::abs(ratio() - c.sheet) < 0.02;
          },
          kSheetWaitMs);
      ASSERT_TRUE(sheet) << "the preview shows no page";
      EXPECT_NEAR(ratio(), c.sheet, 0.02) << "the preview shows another sheet than the next try prints on";
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", preview_->id, "key", "Escape"}));
      EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
      continue;
    }
    const std::optional<fs::path> printed = PrintedJob(done);
    ASSERT_TRUE(printed) << "no report came out of the queue\n" << cups_->Log();
    const std::vector<std::pair<std::string, std::string>> sizes = PageSizes(*printed);
    EXPECT_GT(sizes.size(), 5u);
    for (size_t page = 0; page < sizes.size(); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      EXPECT_EQ(sizes[page].first, "595 x 842 pts (A4)");
      EXPECT_EQ(sizes[page].second, "0");
    }
    EXPECT_EQ(PagesWithWordsUnderTheFooter(*printed), std::vector<int>());
  }
}

// Report > Print part > Summary report to "Print to File (PDF)" in the print dialog, then Report >
// Envelopes...: the envelope goes to the printer, and the file the summary went to stays as it
// was: no print overwrites it without the print dialog's question.
TEST_F(CupsPrintTest, AFileChosenForOnePrintTakesNoLaterPrint) {
  ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=1\n[Print\\User]\nLetter=0\n"));
  ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
  // A bare name, which the dialog puts in the home folder. A path would open the dialog's list of
  // completions, which grabs the keyboard: a Return sent while it is open goes to the list, which
  // swallows it even when it closed before the program read the key, and the dialog stays open.
  const std::string name = "summary.pdf";
  const fs::path chosen = home_->Root() / "home" / name;
  ASSERT_TRUE(PressKeys({"alt+p", "a", "s"}));
  const std::optional<VirtualScreen::Window> dialog = NewDialog({frame_.id});
  ASSERT_TRUE(dialog) << "no print dialog";
  // The printer's name (Alt+N) typed as far as the file entry differs from the queue, then the
  // file's name (Alt+F) in place of the one offered.
  ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "alt+n", "p", "r", "i"}));
  ASSERT_TRUE(screen_->Xdotool({"key", "alt+f", "ctrl+a"}));
  ASSERT_TRUE(screen_->Xdotool({"type", "--delay", "20", name}));
  ASSERT_TRUE(screen_->Xdotool({"key", "Return"}));
  std::string pages;
  WaitFor(
      [&] {
        pages = fs::exists(chosen) ? PdfField(chosen, "Pages") : std::string();
        return program_->Ended() || !pages.empty();
      },
      kPrintJobWaitMs);
  if (pages.empty()) {
    // A print dialog still open here did not take its Return.
    std::string windows;
    for (const VirtualScreen::Window& w : screen_->VisibleWindows()) windows += " \"" + w.name + "\"";
    FAIL() << "the summary was not written to " << chosen << "; on the screen:" << windows;
  }
  ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
  std::ifstream in(chosen, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  EXPECT_TRUE(cups_->CompletedJobs().empty());

  ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", frame_.id}));
  ASSERT_TRUE(PrintEnvelope()) << "no envelope dialog";
  const std::optional<fs::path> envelope = PrintedJob();
  ASSERT_TRUE(envelope) << "no envelope came out of the queue\n" << cups_->Log();
  EXPECT_EQ(PdfField(*envelope, "Pages"), "1");
  EXPECT_TRUE(WordBox(*envelope, "Berg").has_value());
  std::ifstream again(chosen, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(after == before) << "the file of the summary was written over";
}

// The print scheduler is gone (ended) or hangs (stopped by SIGSTOP) when a print begins, with the
// print dialog on (Report > Print part > Summary report) or off (Ctrl+P, the report with its
// letters). The program says so in one message of its own, offers no print dialog (which could
// only write a file under a name the user never chose) and writes no file. While it waits for a
// hanging scheduler, within its bound, its frame repaints (grown meanwhile, the frame fills its
// new part), and Esc ends the wait without a word; a scheduler that hangs while the print dialog
// is open is said as its Print is pressed.
TEST_F(CupsPrintTest, AMissingOrHangingSchedulerIsSaidAtOnceOrWithinItsBound) {
  struct Case {
    const char* name;
    bool hang;
    bool dialog;
    bool escape;
    bool hang_in_dialog;
  };
  // With the print dialog off, Ctrl+P prints the whole report with its letters.
  const Case kCases[] = {
      {"scheduler gone, print dialog on", false, true, false, false},
      {"scheduler gone, print dialog off", false, false, false, false},
      {"scheduler hangs, print dialog on", true, true, false, false},
      {"scheduler hangs, print dialog off", true, false, false, false},
      {"scheduler hangs, the wait ended by Esc", true, false, true, false},
      {"scheduler hangs while the print dialog is open", true, true, false, true},
  };
  // Only a guard: the program's own bound is a few seconds.
  constexpr int kMessageGuardMs = 60000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin("A4", std::string("[Print\\Setup]\nShowPrintDlg=") +
                                            (c.dialog ? "1" : "0") + "\n[Print\\User]\nLetter=1\n"));
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    std::optional<VirtualScreen::Window> print_dialog;
    if (c.hang_in_dialog) {
      ASSERT_TRUE(PressKeys({"alt+p", "a", "s"}));
      print_dialog = NewDialog({frame_.id});
      ASSERT_TRUE(print_dialog) << "no print dialog";
      ASSERT_TRUE(cups_->Freeze(true));
      ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", print_dialog->id, "key", "Return"}));
    } else {
      ASSERT_TRUE(c.hang ? cups_->Freeze(true) : cups_->Stop());
      ASSERT_TRUE(c.dialog ? PressKeys({"alt+p", "a", "s"}) : screen_->Xdotool({"key", "ctrl+p"}));
    }
    // The new part of a frame grown by this much at the screen's top left, which the frame
    // paints; the screen's own background there is a weave of black and white.
    const QRect grown(10, frame_.rect.height(), 300, 30);
    if (c.hang)
      ASSERT_TRUE(screen_->Xdotool({"windowmove", "--sync", frame_.id, "0", "0", "windowsize", frame_.id,
                                    std::to_string(frame_.rect.width()),
                                    std::to_string(frame_.rect.height() + grown.height())}));
    const auto painted = [&] {
      const QImage screen = screen_->Grab();
      int black = 0;
      for (int y = grown.top(); y <= grown.bottom(); ++y)
        for (int x = grown.left(); x <= grown.right(); ++x)
          black += screen.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
      return black * 10 < grown.width() * grown.height();
    };
    std::optional<VirtualScreen::Window> message;
    const auto message_came = [&] {
      for (const VirtualScreen::Window& w : screen_->VisibleWindows())
        if (w.id != frame_.id && (!print_dialog || w.id != print_dialog->id) && !w.override_redirect)
          message = w;
      return message.has_value();
    };
    if (c.hang) {
      ASSERT_TRUE(WaitFor([&] { return program_->Ended() || message_came() || painted(); }, kMessageGuardMs))
          << "the frame did not repaint while the program waited";
      EXPECT_FALSE(message.has_value()) << "the frame repainted only after the wait";
      message.reset();
    }
    if (c.escape) {
      // Esc ends the wait at once and nothing is said: the frame's menu opens on the next keys.
      ASSERT_TRUE(screen_->Xdotool({"key", "Escape"}));
      ASSERT_TRUE(screen_->Xdotool({"key", "alt+p"}));
      bool menu = false;
      ASSERT_TRUE(WaitFor(
          [&] {
            for (const VirtualScreen::Window& w : screen_->VisibleWindows())
              menu = menu || w.override_redirect;
            return program_->Ended() || message_came() || menu;
          },
          kMessageGuardMs));
      EXPECT_FALSE(message.has_value()) << "a wait ended by Esc was said: " << message->name;
      EXPECT_TRUE(menu);
      EXPECT_TRUE(cups_->Freeze(false));
      ASSERT_TRUE(screen_->Xdotool({"key", "Escape"}));
      EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kMessageGuardMs));
      EXPECT_FALSE(message_came());
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return program_->Ended() || message_came(); }, kMessageGuardMs))
        << "nothing was said";
    ASSERT_FALSE(program_->Ended()) << Describe(program_->Stop());
    EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos)
        << "not the program's message: " << message->name;
    qthost::testing_support::SaveScreenshot(screen_->Grab(),
                                            c.hang ? "print_scheduler_hangs" : "print_scheduler_gone");
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", message->id, "key", "Return"}));
    // One message, and no print dialog after it.
    EXPECT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kMessageGuardMs));
    EXPECT_FALSE(program_->Ended());
    if (c.hang) EXPECT_TRUE(cups_->Freeze(false));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home_->Root()))
      EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
  }
}

// A second queue, on Letter, that the printer list shows just below the default queue: one Down
// in the list reaches it.
constexpr const char* kWard = "zkward";

// Report > Print part > Summary report with the print dialog on, the dialog's printer list moved
// one down to the second queue by keys, each case on a program of its own:
// - Down and Return typed 5 ms apart, as a user types on while the program asks the scheduler
//   about the printer moved to: the Return arrives after the question and the summary goes to
//   the second queue on its Letter sheet;
// - the dialog cancelled after the move (the printer's properties opened and closed first, so the
//   move has surely been taken), then Report > Envelopes...: the envelope goes to the default
//   queue, as it did before the dialog, and the second queue gets nothing.
TEST_F(CupsPrintTest, ThePrintDialogsPrinterListTakesTypedKeysAndACancelKeepsThePrinter) {
  struct Case {
    const char* name;
    bool cancel;
  };
  const Case kCases[] = {{"Down and Return typed at once", false}, {"moved, then cancelled", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=1\n[Print\\User]\nLetter=0\n"));
    ASSERT_TRUE(cups_->AddQueue(kWard, "Letter")) << cups_->Log();
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
    ASSERT_TRUE(PressKeys({"alt+p", "a", "s"}));
    const std::optional<VirtualScreen::Window> dialog = NewDialog({frame_.id});
    ASSERT_TRUE(dialog) << "no print dialog";
    // Alt+N puts the keys in the printer list.
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "alt+n"}));
    if (!c.cancel) {
      ASSERT_TRUE(screen_->Xdotool({"key", "--delay", "5", "Down", "Return"}));
      const std::optional<fs::path> printed = PrintedJob(0, kWard);
      ASSERT_TRUE(printed) << "nothing came out of " << kWard << "\n" << cups_->Log();
      EXPECT_EQ(PdfField(*printed, "Page size"), "612 x 792 pts (letter)");
      EXPECT_FALSE(fs::exists(cups_->Output())) << "the default queue printed too";
      continue;
    }
    // Alt+R opens the printer's properties once the scheduler answered for the printer moved to.
    ASSERT_TRUE(screen_->Xdotool({"key", "--delay", "5", "Down", "alt+r"}));
    const std::optional<VirtualScreen::Window> properties = NewDialog({frame_.id, dialog->id});
    ASSERT_TRUE(properties) << "no printer properties";
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", properties->id, "key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 2; }, kPrintJobWaitMs));
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", dialog->id, "key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kPrintJobWaitMs));
    EXPECT_TRUE(cups_->CompletedJobs().empty());
    ASSERT_TRUE(screen_->Xdotool({"windowfocus", "--sync", frame_.id}));
    ASSERT_TRUE(PrintEnvelope()) << "no envelope dialog";
    const std::optional<fs::path> envelope = PrintedJob();
    EXPECT_FALSE(fs::exists(cups_->Output(kWard)))
        << "the envelope went to the printer of a cancelled dialog";
    ASSERT_TRUE(envelope) << "no envelope came out of the default queue\n" << cups_->Log();
    EXPECT_EQ(PdfField(*envelope, "Page size"), "595 x 842 pts (A4)");
  }
}

// Ctrl+P twice, 5 ms apart, with the print dialog off: the second arrives while the first report
// is under way, the program waiting for the scheduler's answers. It is not lost without a word:
// it prints too, or the program says that it did not.
TEST_F(CupsPrintTest, ASecondPrintAskedForDuringAPrintIsNotLostWithoutAWord) {
  ASSERT_NO_FATAL_FAILURE(Begin("A4", "[Print\\Setup]\nShowPrintDlg=0\n[Print\\User]\nLetter=0\n"));
  ASSERT_NO_FATAL_FAILURE(OpenOnScreen(kPrintRecordingMinutes));
  ASSERT_TRUE(screen_->Xdotool({"key", "--delay", "5", "ctrl+p", "ctrl+p"}));
  std::optional<VirtualScreen::Window> message;
  auto asked = std::chrono::steady_clock::now() - kQueueAskEvery;
  size_t jobs = 0;
  WaitFor(
      [&] {
        for (const VirtualScreen::Window& w : screen_->VisibleWindows())
          if (w.id != frame_.id && !w.override_redirect) message = w;
        if (program_->Ended()) return true;
        if (std::chrono::steady_clock::now() - asked < kQueueAskEvery) return false;
        asked = std::chrono::steady_clock::now();
        if (!cups_->PendingJobs().empty()) return false;
        jobs = cups_->CompletedJobs().size();
        return jobs == 2 || (jobs == 1 && message.has_value());
      },
      kPrintJobWaitMs);
  ASSERT_FALSE(program_->Ended()) << Describe(program_->Stop());
  if (jobs == 2) {
    EXPECT_FALSE(message.has_value()) << message->name;
    return;
  }
  ASSERT_EQ(jobs, 1u) << "the second print was lost without a word\n" << cups_->Log();
  ASSERT_TRUE(message) << "the second print was lost without a word";
  EXPECT_NE(message->name.find("Holter-ECG"), std::string::npos) << message->name;
}

}  // namespace
}  // namespace apptest
