// The report's pages recorded and converted into one PDF file, on a fake print job.
#include "reports/report_pdf_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/beat_class.h"
#include "document/qrs_list.h"
#include "document/settings_store.h"
#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/process_context.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/pdf/pdf_test_support.h"
#include "reports/print_composer_impl.h"
#include "reports/print_part_table.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "support/composer_print_job.h"
#include "support/test_files.h"
#include "win/printing.h"

namespace {

// Binary mode keeps the bytes as they lie on disk, which the PDF checks need. A file that cannot
// be opened reads as an empty string, so a vanished PDF shows up as a failed comparison.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The directory iterator promises no order, so the names are sorted to make two listings
// comparable. A temporary file left beside the PDF shows up as an extra name.
std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A print job of `pages` pages; the page numbered titled_page names its own bookmark. Notes what
// it is asked, and whether a page was being recorded then.
class FakeJob : public win::PrintHooks {
 public:
  // The tests ask for pages from 1 on, so the default titled_page of 0 matches none and leaves
  // each page its default bookmark title.
  explicit FakeJob(int pages, int titled_page = 0) : pages_(pages), titled_page_(titled_page) {}
  bool OnPreparePrinting(win::CPrintInfo& info) override {
    info.max_page = pages_;
    return true;
  }
  void OnBeginPrinting(gfx::Canvas&, win::CPrintInfo&) override {
    // This entry comes before those of the pages, so after n printed pages the log holds n + 1
    // entries. The stop condition and the expected log sizes further down count on that.
    log.push_back(std::string("begin") + (IsEmfRecording() ? " recording" : ""));
  }
  // Units of 0.01 mm with y growing upwards, hence the negative y values in OnPrint: the rectangle
  // runs from 10 mm to 180 mm across and from 10 mm to 260 mm down the page.
  void OnPrepareDC(gfx::Canvas& dc, win::CPrintInfo&) override { dc.SetMapMode(gfx::MapMode::kHiMetric); }
  void OnPrint(gfx::Canvas& dc, win::CPrintInfo& info) override {
    log.push_back("page " + std::to_string(info.current_page) + (IsEmfRecording() ? " recording" : ""));
    // The marker replaces the default title of this page's bookmark: page 2 is listed as "Summary"
    // instead of "Page  2".
    if (info.current_page == titled_page_) WritePageTitleMarker(dc, "Summary");
    dc.TextOut(2000, -2000, "Report page " + std::to_string(info.current_page));
    dc.Rectangle(1000, -1000, 18000, -26000);
  }
  std::vector<std::string> log;

 private:
  int pages_;
  int titled_page_;
};

ReportPdfTexts Texts() {
  // The order matters: the tests find the first text again as the PDF's /Creator, the third as its
  // /Subject, and the fourth as the word before the number in default bookmark titles.
  return {"KESTROVA ZK-470 V 2.04", "Müßig Jürgen 01-03-26 V0001", "Holter ECG report", "Page"};
}

class ReportPdfWriterTest : public ::testing::Test {
 protected:
  // Process-wide state is reset on both sides of a test, so that a test that fails halfway hands
  // nothing on to the next one.
  void SetUp() override { platform::ResetProcessState(); }
  void TearDown() override { platform::ResetProcessState(); }

  // Runs the job as the export does: prepared, then written.
  bool Export(FakeJob& job, win::CPrintInfo& info, const std::function<bool()>& stop = {}) {
    // Set before the job is prepared, since the same info goes to OnPreparePrinting and then to
    // Write. The check below is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    info.preview = true;
    EXPECT_TRUE(job.OnPreparePrinting(info));
    ReportPdfWriter writer(clock_);
    const bool ok = writer.Write(job, info, Texts(), pdf_.string(), stop);
    // Copied into the fixture because the writer ends with this call, while the tests look at the
    // messages afterwards.
    messages_ = writer.Messages();
    return ok;
  }

  platform::ManualClock clock_{platform::LocalDateTime{2026, 3, 4, 14, 5, 9, 0}};
  // Has to stay declared before pdf_, whose initializer asks this folder for its path; members are
  // initialized in the order of their declaration.
  testsupport::TempFolder folder_{"report_pdf"};
  std::filesystem::path pdf_ = std::filesystem::path(folder_.Path()) / "Müßig Jürgen 01-03-26 V0001.PDF";
  std::vector<std::string> messages_;
};

TEST(ReportPdfNames, PathBesideTheRecordingAndDefaultBookmarkTitles) {
  EXPECT_EQ(ReportPdfPath("/data/Berg Eva 05-03-24 10-00 V0001.QRS"),
            "/data/Berg Eva 05-03-24 10-00 V0001.PDF");
  // The expected paths match a name whose last three characters give way to "PDF": "a.qrs" keeps
  // "a.", while "ab" has fewer than three and loses everything.
  EXPECT_EQ(ReportPdfPath("a.qrs"), "a.PDF");
  EXPECT_EQ(ReportPdfPath("ab"), "PDF");
  struct Case {
    int page;
    const char* want;
  };
  // The number is padded with blanks to two places, so page 1 has two blanks before it and page 12
  // one. Page 123 is wider than that and is printed in full.
  constexpr Case kCases[] = {{1, "Seite  1"}, {12, "Seite 12"}, {123, "Seite 123"}};
  for (const Case& c : kCases) EXPECT_EQ(ReportPdfBookmarkTitle("Seite", c.page), c.want);
}

TEST_F(ReportPdfWriterTest, WritesThePagesOfTheRangeWithOneBookmarkEach) {
  struct Case {
    const char* name;
    int pages;
    int from, to;
    std::vector<int> want_pages;
    std::vector<std::string> want_titles;
  };
  // An upper bound of 0xFFFF lies far beyond these reports, so the pages are limited by the job's
  // max_page. In the range case the job has four pages, but pages 1 and 4 must be neither printed
  // nor listed.
  const Case kCases[] = {
      {"whole report", 3, 1, 0xFFFF, {1, 2, 3}, {"Page  1", "Summary", "Page  3"}},
      {"one page", 1, 1, 0xFFFF, {1}, {"Page  1"}},
      {"range", 4, 2, 3, {2, 3}, {"Summary", "Page  3"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Page 2 names its own bookmark. The one-page report never reaches it and so shows the default
    // title alone.
    FakeJob job(c.pages, 2);
    win::CPrintInfo info;
    info.from_page = c.from;
    info.to_page = c.to;
    ASSERT_TRUE(Export(job, info));
    EXPECT_FALSE(IsEmfRecording());
    EXPECT_TRUE(messages_.empty());

    // Printing begins once and each page is printed once, in order, all while the recording is on.
    // An extra pass over the pages would add entries and fail here.
    std::vector<std::string> want_log = {"begin recording"};
    for (const int page : c.want_pages) want_log.push_back("page " + std::to_string(page) + " recording");
    EXPECT_EQ(job.log, want_log);

    const std::string pdf = ReadAll(pdf_);
    pdf_test::ExpectValidXref(pdf);
    const std::vector<std::string> streams = pdf_test::ContentStreams(pdf);
    ASSERT_EQ(streams.size(), c.want_pages.size());
    for (size_t i = 0; i < streams.size(); ++i)
      EXPECT_NE(streams[i].find("Report page " + std::to_string(c.want_pages[i])), std::string::npos) << i;
    // One /Title more than there are bookmarks, since the document has a title of its own besides
    // those of its pages.
    EXPECT_EQ(pdf_test::CountOf(pdf, "/Title ("), static_cast<int>(c.want_titles.size()) + 1);
    for (const std::string& title : c.want_titles)
      EXPECT_NE(pdf.find("/Title (" + title + ")"), std::string::npos) << title;
    EXPECT_NE(pdf.find("/Subject (Holter ECG report)"), std::string::npos);
    EXPECT_NE(pdf.find("/Creator (KESTROVA ZK-470 V 2.04)"), std::string::npos);
  }
}

TEST_F(ReportPdfWriterTest, AnEarlierPdfIsOverwritten) {
  pdf_test::WriteFile(pdf_, "earlier report");
  FakeJob job(2);
  win::CPrintInfo info;
  ASSERT_TRUE(Export(job, info));
  const std::string pdf = ReadAll(pdf_);
  // Searching backwards from position 0 can match at the very start only, so this holds just when
  // the file begins with the PDF header and not with the earlier text.
  EXPECT_EQ(pdf.rfind("%PDF-1.2", 0), 0u);
  EXPECT_EQ(pdf_test::ContentStreams(pdf).size(), 2u);
  EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{pdf_.filename()});
}

// A folder in which no file can be made or renamed, for the superuser too (immutable).
class LockedFolder {
 public:
  // Taking away the write permission stops ordinary users. The superuser is not bound by it, so
  // for him the folder is made immutable as well, after the permissions are set, because an
  // immutable folder refuses a change of mode.
  explicit LockedFolder(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() == 0) locked_ = SetImmutable(true);
  }
  ~LockedFolder() {
    // The flag goes first: while it is set, the permissions cannot be given back and the temporary
    // folder could not be removed.
    if (locked_) SetImmutable(false);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  }
  // False when the folder could not be made unwritable here.
  bool Locked() const { return ::geteuid() != 0 || locked_; }

 private:
  // Reads the folder's flags, changes the one bit and writes them back, so the other flags
  // survive. Gives false when the folder cannot be opened, or when the file system or the
  // process's rights do not allow the change.
  bool SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // After a failed read, flags does not hold the folder's real flags; the short circuit then
    // keeps them from being written.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::filesystem::path folder_;
  bool locked_ = false;
};

TEST_F(ReportPdfWriterTest, AFailedExportLeavesTheEarlierPdfAndNoTempFile) {
  pdf_test::WriteFile(pdf_, "earlier report");
  const std::vector<std::string> before = FolderListing(folder_.Path());
  {
    SCOPED_TRACE("stopped before the end");
    // Three pages would bring the log to four entries. The stop turns true at three, the beginning
    // and two pages, so the last page is still to come.
    FakeJob job(3);
    win::CPrintInfo info;
    // Stops while the second page is converted.
    EXPECT_FALSE(Export(job, info, [&job] { return job.log.size() >= 3; }));
    EXPECT_FALSE(IsEmfRecording());
    // Compared inside EXPECT_TRUE, so a failure does not print a whole PDF's bytes into the test
    // log.
    EXPECT_TRUE(ReadAll(pdf_) == "earlier report");
    EXPECT_EQ(FolderListing(folder_.Path()), before);
  }
  {
    SCOPED_TRACE("unwritable folder");
    // Lives to the end of this block, so the folder is writable again for the last export. The
    // skip below leaves the whole test, and the destructor still runs then.
    LockedFolder locked(folder_.Path());
    if (!locked.Locked()) GTEST_SKIP() << "the folder cannot be made unwritable here";
    FakeJob job(2);
    win::CPrintInfo info;
    EXPECT_FALSE(Export(job, info));
    // The beginning and both pages: the job is printed in full although the folder takes no file,
    // so the failure comes from writing and not from recording.
    EXPECT_EQ(job.log.size(), 3u);
    EXPECT_TRUE(ReadAll(pdf_) == "earlier report");
    EXPECT_EQ(FolderListing(folder_.Path()), before);
  }
  // The writer is free again for the next export.
  FakeJob job(1);
  win::CPrintInfo info;
  EXPECT_TRUE(Export(job, info));
  EXPECT_EQ(pdf_test::ContentStreams(ReadAll(pdf_)).size(), 1u);
}

TEST(ReportPdfResources, EnglishEverywhereAndGermanInTheGermanPack) {
  platform::ResourcePack own("ZK470");
  platform::ResourcePack german("ZK470Ger");
  // The same call fills both packs, so the language follows from the pack it is given.
  AddReportPdfExportResources(own);
  AddReportPdfExportResources(german);
  EXPECT_EQ(own.FindString(kIdsReportPdfSubject), "Holter ECG report");
  EXPECT_EQ(german.FindString(kIdsReportPdfSubject), "Langzeit-EKG-Befund");
  EXPECT_TRUE(own.Conflicts().empty());
  EXPECT_TRUE(german.Conflicts().empty());
}

}  // namespace

namespace reporttest {
namespace {

// The print loop's hooks over one composer, as the view drives them.
class WholeReportPdfTest : public ReportPartTest {};

TEST_F(WholeReportPdfTest, TwentySixHoursOfJuergenMuessigAsOnePdf) {
  // The PDF is judged by outside programs, and the test is skipped where one of them is not
  // installed.
  SKIP_WITHOUT("qpdf");
  SKIP_WITHOUT("pdfinfo");
  SKIP_WITHOUT("pdftotext");
  OpenRecording(26 * 60);
  FillPatient();
  // Every part of the report, full disclosure too; not the letters, which fill their pages without
  // the report's frame (their own tests hold them).
  for (const TPrintPartRow& row : PrintPartTable())
    if (row.user_switch) doc_->GetSettings().SetInt(*row.user_switch, 1);
  // Has to follow the loop, which sets the switch of each row that has one and could turn the
  // letters on again.
  doc_->GetSettings().SetInt(SettingKey::kPrintLetter, 0);
  for (auto& day : doc_->GetRecordingData().fd_day_switches) day = 0;
  testsupport::TempFolder folder("whole_report_pdf");
  const std::string path = folder.File("report.PDF");

  TPrintComposer composer(*doc_);
  testsupport::ComposerPrintJob job(composer);
  win::CPrintInfo info;
  info.preview = true;
  ASSERT_TRUE(job.OnPreparePrinting(info));
  // Read after the job is prepared. The page count, the bookmarks and the "page/total" texts below
  // are all measured against this number.
  const int total = composer.GetTotalPages();
  ASSERT_GE(total, 1);
  ReportPdfWriter writer(clock_);
  const bool written =
      writer.Write(job, info, {"KESTROVA ZK-470 V 2.04", "report", "Holter ECG report", "Page"}, path);
  // Runs before the result is asserted, because a failed ASSERT leaves the test and would skip the
  // end of the print job.
  job.OnEndPrinting(nullptr, info);
  ASSERT_TRUE(written);

  EXPECT_EQ(pdf_test::RunTool("qpdf --check '" + path + "' >/dev/null 2>&1").exit_code, 0);
  const std::string pdf_info = pdf_test::RunTool("pdfinfo '" + path + "'").output;
  const size_t pages_at = pdf_info.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos) << pdf_info;
  // Skips the six characters of "Pages:"; stoi passes over the blanks that follow and stops at the
  // end of the number.
  EXPECT_EQ(std::stoi(pdf_info.substr(pages_at + 6)), total);
  EXPECT_NE(pdf_info.find("595 x 842 pts (A4)"), std::string::npos) << pdf_info;
  const std::string json = pdf_test::RunTool("qpdf --json --json-key=outlines '" + path + "'").output;
  EXPECT_EQ(pdf_test::CountOf(json, "\"title\":"), total);

  // The text of every page from one run: pdftotext ends each page with a form feed.
  const std::string all = pdf_test::RunTool("pdftotext -enc UTF-8 '" + path + "' -").output;
  std::vector<std::string> pages;
  for (size_t from = 0, feed = 0; (feed = all.find('\f', from)) != std::string::npos; from = feed + 1)
    pages.push_back(all.substr(from, feed - from));
  // An ASSERT, since the loop below indexes pages by page number and would run past the end if
  // some were lacking.
  ASSERT_EQ(static_cast<int>(pages.size()), total) << all;
  for (int page = 1; page <= total; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string& text = pages[static_cast<size_t>(page - 1)];
    EXPECT_NE(text.find("Müßig"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(page) + "/" + std::to_string(total)), std::string::npos) << text;
    EXPECT_NE(text.find("KESTROVA ZK-470"), std::string::npos) << text;
  }
  // The summary, the report's first page, holds the recording's own numbers.
  const std::string& summary = pages.front();
  // Line breaks are required on both sides so that the count has a line to itself: 12 must not be
  // found within 3120.
  for (const int count : {doc_->GetQRSList().GetSize(), doc_->GetQRSList().GetCounter(kClassVES)})
    EXPECT_NE(summary.find("\n" + std::to_string(count) + "\n"), std::string::npos) << count << "\n"
                                                                                    << summary;
}

}  // namespace
}  // namespace reporttest
