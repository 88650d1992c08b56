// The narrative letters as the report's first pages: which letters, how many pages, what the
// printed and exported pages hold, and that no letter file (patient data) outlives the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/settings_store.h"
#include "gfx/recording_canvas.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "reports/narrative_test_data.h"
#include "reports/parts/print_narrative_letter.h"
#include "reports/pdf/pdf_test_support.h"
#include "reports/print_composer_impl.h"
#include "reports/print_part_table.h"
#include "reports/report_parts_fixture.h"
#include "reports/report_pdf_export.h"
#include "reports/report_resources.h"
#include "reports/reports_context.h"
#include "support/composer_print_job.h"
#include "support/recording_print_service.h"
#include "support/test_files.h"
#include "win/printing.h"
#include "win/prompt.h"

namespace fs = std::filesystem;

namespace reporttest {
namespace {

const fs::path kTemplates = fs::path(ZK_SOURCE_DIR) / "data/letters";

using Entry = TPrintNarrativeLetter::PageEntry;

// Switches of the patient record per letter kind (insurance, patient, referred to, referring).
constexpr std::array<size_t, 4> kKindSwitch = {2, 3, 1, 0};

// The print loop's hooks over one composer, as the view drives them.
std::vector<std::string> LetterFiles() {
  // A missing folder counts as no files; without the check directory_iterator would throw on it.
  std::vector<std::string> names;
  const fs::path folder = NarrativeLetterFolder();
  if (folder.empty() || !fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Matches a substring of a single recorded line, so text split over two lines is not found.
bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Runs the narrative letters against a recording printer and a scripted prompt, so a test can read
// back the printed pages and the messages the user would see. A test picks letters with
// SelectKinds() and may swap the real templates for generated ones with UseTemplatesOfPages().
class NarrativePrintTest : public ReportPartTest {
 protected:
  // The document belongs to the base fixture, so the base set-up runs before anything here touches
  // it. Each test then starts with an A4 printer, the real templates and no letter selected.
  void SetUp() override {
    ReportPartTest::SetUp();
    AddReportResources(platform::Resources().ExePack());
    win::SetPrompt(&prompt_);
    service_.SetDefaultPrinter("Office", 210, 297);
    service_.SetDpi(150);
    installed_ = std::make_unique<testsupport::ScopedPrintService>(service_);
    ResetNarrativeTestData();
    doc_->SetMainDirectory(kTemplates.string());
    SelectKinds({});
  }
  // Undoes SetUp() before the members die, since the prompt was installed by pointer to a member
  // of this fixture. The export flag is cleared here as well, because a failed ASSERT leaves a
  // test before its own reset and the flag would carry over into the next test.
  void TearDown() override {
    installed_.reset();
    SetReportPdfExportUnderWay(false);
    win::SetPrompt(nullptr);
    ResetNarrativeTestData();
    ReportPartTest::TearDown();
  }

  // Replaces the earlier selection instead of adding to it: all four switches are cleared first.
  // Kinds index kKindSwitch, so {0, 2} sets switches 2 and 1. A kind must lie in 0 to 3, as the
  // index is not checked.
  void SelectKinds(const std::vector<int>& kinds) {
    auto& switches = doc_->GetPatientData().letter_switches;
    for (const size_t s : kKindSwitch) switches[s] = 0;
    for (const int k : kinds) switches[kKindSwitch[static_cast<size_t>(k)]] = 1;
  }

  // Templates of every form whose letter has `pages` pages, each starting "Sheet <n> of the letter".
  void UseTemplatesOfPages(int pages) {
    // The page break goes before each sheet but the first, so the text has one break fewer than
    // pages and no blank page at either end. For 2 pages it reads sheet 1, break, sheet 2.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 ";
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) rtf += "\\page ";
      rtf += "Sheet " + std::to_string(p) + " of the letter\\par ";
    }
    rtf += "}";
    // All four names get the same text, so the page count does not depend on the form chosen or on
    // whether the job prints or exports.
    for (const char* name : {"ZK470.let", "ZK470.ret", "ZK470pdf.let", "ZK470pdf.ret"}) {
      std::ofstream out(templates_.Path() / name, std::ios::binary);
      out << rtf;
    }
    doc_->SetMainDirectory(templates_.Path().string());
  }

  // Keeps the order in which the messages were shown and leaves out prompts of other kinds.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") texts.push_back(asked.text);
    return texts;
  }

  // The installer is declared after the service it refers to, so it is destroyed first and never
  // outlasts it.
  win::ScriptedPrompt prompt_;
  testsupport::RecordingPrintService service_;
  std::unique_ptr<testsupport::ScopedPrintService> installed_;
  testsupport::TempFolder templates_{"narrative_templates"};
};

TEST_F(NarrativePrintTest, PageTableHasEveryPageOfEachSelectedLetterInKindOrder) {
  struct Case {
    const char* name;
    int command;
    std::vector<int> kinds;
    int pages_per_letter;
    std::vector<Entry> expected;
  };
  // Builds {0, 1} to {0, 12}. Twelve pages take the table past ten entries for a single letter.
  std::vector<Entry> twelve;
  for (int p = 1; p <= 12; ++p) twelve.push_back({0, p});
  // The expected table is ordered by kind and not by the order of selection: choosing {3, 1} with
  // two pages each gives both pages of kind 1, then both of kind 3.
  const std::vector<Case> cases = {
      {"three pages of the referral letter", cmd::kPrintLetters, {2}, 3, {{2, 1}, {2, 2}, {2, 3}}},
      {"two letters in kind order", cmd::kPrintLetters, {3, 1}, 2, {{1, 1}, {1, 2}, {3, 1}, {3, 2}}},
      {"more pages than ten", cmd::kPrintLetters, {0}, 12, twelve},
      {"whole report, no letter chosen", cmd::kPrintWholeReport, {}, 3, {}},
      {"whole report, patient letter", cmd::kPrintWholeReport, {1}, 1, {{1, 1}}},
      // The test set chooses the insurance letter whatever the patient record says.
      {"test data", cmd::kPrintNarrative, {3}, 1, {{0, 1}}},
  };
  // Set for the whole-report cases; tests that print with kPrintLetters alone leave this setting
  // untouched.
  doc_->GetSettings().SetInt(SettingKey::kPrintLetter, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTemplatesOfPages(c.pages_per_letter);
    SelectKinds(c.kinds);
    // Each case gets a new part, so no page table or file name is left from the case before.
    TPrintNarrativeLetter part(1, doc_.get(), nullptr);
    part.SetCommand(c.command);
    EXPECT_EQ(part.GetPageCount(info_), static_cast<int>(c.expected.size()));
    EXPECT_EQ(part.PageTable(), c.expected);
    // A file name must exist for exactly those kinds that have pages. In the test data case that
    // is kind 0, although kind 3 is switched on.
    for (int k = 0; k < TPrintNarrativeLetter::kKinds; ++k) {
      const bool made =
          std::any_of(c.expected.begin(), c.expected.end(), [&](const Entry& e) { return e.kind == k; });
      EXPECT_EQ(!part.FileName(k).empty(), made) << k;
    }
    // The files stay on disk until the part is cleaned up, so the folder can only be checked after
    // this call.
    part.Cleanup(nullptr, info_);
    EXPECT_TRUE(LetterFiles().empty());
  }
  EXPECT_TRUE(Messages().empty());
}

// A main folder without letter templates: the report is exported without letters, and the user
// hears of the missing template once, not once per chosen letter.
TEST_F(NarrativePrintTest, AMissingTemplateIsSaidOnceForAllLetters) {
  // The folder exists but holds no template, as this test does not call UseTemplatesOfPages().
  doc_->SetMainDirectory(templates_.Path().string());
  SelectKinds({0, 1, 3});
  doc_->GetSettings().SetInt(SettingKey::kPrintLetter, 1);
  // During an export the template with pdf in its name is wanted, which is the one the message
  // below must name.
  SetReportPdfExportUnderWay(true);
  TPrintNarrativeLetter part(1, doc_.get(), nullptr);
  part.SetCommand(cmd::kPrintWholeReport);
  EXPECT_EQ(part.GetPageCount(info_), 0);
  // Comparing with a list of one text checks the number of messages too: three letters are chosen,
  // and a second message would fail the test.
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Error 1 while creating Narrative Letter\n\nThe letter template " +
                            (templates_.Path() / "ZK470pdf.let").string() +
                            " is missing. The program puts its own templates into its main folder when it "
                            "starts: start it again, or copy your template there."});
  EXPECT_TRUE(LetterFiles().empty());
}

TEST_F(NarrativePrintTest, EveryPageOfATwelvePageLetterIsPrintedWithoutReportFrame) {
  UseTemplatesOfPages(12);
  SelectKinds({0});
  TPrintComposer composer(*doc_);
  testsupport::ComposerPrintJob job(composer, cmd::kPrintLetters);
  // Runs the whole job as a real print, with the preview argument false, so the pages come from
  // the composer and not from a part called directly.
  ASSERT_TRUE(win::RunPrintJob(job, "letter", false));
  ASSERT_EQ(service_.Jobs().size(), 1u);
  const auto& pages = service_.Jobs()[0].pages;
  ASSERT_EQ(pages.size(), 12u);
  // Pages are stored from index 0 while sheets are numbered from 1. The word and the number are
  // looked for separately, so they need not stand in the same recorded line.
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_TRUE(HasLine(pages[p], "Sheet")) << testing::PrintToString(pages[p]);
    EXPECT_TRUE(HasLine(pages[p], std::to_string(p + 1))) << testing::PrintToString(pages[p]);
    // No report header or footer on a letter page.
    EXPECT_FALSE(HasLine(pages[p], "KESTROVA")) << testing::PrintToString(pages[p]);
  }
  EXPECT_TRUE(LetterFiles().empty());
}

TEST_F(NarrativePrintTest, WithoutPrinterOrExportTheUserIsToldAndNoLetterIsMade) {
  // With no default printer there is no sheet to lay the letters out on. Two letters are chosen,
  // yet the message must come once.
  service_.SetDefaultPrinter(std::nullopt);
  SelectKinds({0, 2});
  TPrintNarrativeLetter part(1, doc_.get(), nullptr);
  part.SetCommand(cmd::kPrintLetters);
  EXPECT_EQ(part.GetPageCount(info_), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No printer selected!"});
  EXPECT_TRUE(LetterFiles().empty());

  // An export needs no printer.
  prompt_.ClearLog();
  // The same part is asked again, so the 0 it returned without a printer must not stick once an
  // export is under way.
  SetReportPdfExportUnderWay(true);
  EXPECT_GT(part.GetPageCount(info_), 0);
  EXPECT_TRUE(Messages().empty());

  // Nor does a preview, of the whole report too: the letters are laid out on the locale's sheet
  // and nothing is said (the preview itself says why no printer is there).
  SetReportPdfExportUnderWay(false);
  doc_->GetSettings().SetInt(SettingKey::kPrintLetter, 1);
  for (const int command : {cmd::kPrintLetters, cmd::kPrintWholeReport}) {
    SCOPED_TRACE(command);
    // The log is emptied for each command, so a message from the first cannot be mistaken for one
    // from the second.
    prompt_.ClearLog();
    win::CPrintInfo preview;
    preview.preview = true;
    TPrintNarrativeLetter previewed(1, doc_.get(), nullptr);
    previewed.SetCommand(command);
    EXPECT_GT(previewed.GetPageCount(preview), 0);
    EXPECT_TRUE(Messages().empty());
    previewed.Cleanup(nullptr, preview);
  }
}

// The letters are counted on the sheet the printer had before the job; a job that draws them on
// another sheet (the printer changed in the print dialog, or the preview laid out again on the
// sheet of the printer its print button chose) lays them out on that sheet: its pages are those a
// print on it from the start gives, no line cut off at a shorter sheet's bottom.
TEST_F(NarrativePrintTest, LettersDrawnOnAnotherSheetAreLaidOutForIt) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 ";
  // Ninety short paragraphs at 12 points (RTF counts half points, hence fs24) do not fit on one
  // sheet, so the place of the page break depends on the height of the paper.
  for (int n = 1; n <= 90; ++n) rtf += "Line " + std::to_string(n) + " of the letter\\par ";
  rtf += "}";
  for (const char* name : {"ZK470.let", "ZK470.ret", "ZK470pdf.let", "ZK470pdf.ret"})
    std::ofstream(templates_.Path() / name, std::ios::binary) << rtf;
  doc_->SetMainDirectory(templates_.Path().string());
  SelectKinds({1});
  // Letter paper is 216 x 279 mm, wider and 18 mm shorter than A4, so fewer lines fit on a page.
  const win::PrinterInfo letter{"Ward", 216, 279, true};
  // Runs one job from a clean record with its own composer and returns the pages of the last job
  // recorded. Without any job it returns an empty list, so the comparison fails instead of reading
  // back() of an empty vector.
  const auto pages_of = [&](bool preview) {
    service_.Clear();
    TPrintComposer composer(*doc_);
    testsupport::ComposerPrintJob job(composer, cmd::kPrintLetters);
    EXPECT_TRUE(win::RunPrintJob(job, "letter", preview));
    return service_.Jobs().empty() ? std::vector<std::vector<std::string>>() : service_.Jobs().back().pages;
  };
  const std::vector<std::vector<std::string>> on_a4 = pages_of(false);
  service_.SetDefaultPrinter(letter);
  const std::vector<std::vector<std::string>> on_letter = pages_of(false);
  ASSERT_GE(on_letter.size(), 2u);
  // If both sheets gave the same pages, the comparison at the end could not tell a new layout from
  // the old one.
  ASSERT_NE(on_letter, on_a4);

  // The default printer goes back to A4, so the letters are first counted on A4; the queued paper
  // then moves the preview to Letter. The pages must equal those of a direct print on Letter.
  service_.SetDefaultPrinter("Office", 210, 297);
  service_.QueuePreviewPaper(letter);
  EXPECT_EQ(pages_of(true), on_letter) << "the preview laid out again on Letter";
}

TEST_F(NarrativePrintTest, NoLetterFileRemainsAfterAnyWayOfEndingTheJob) {
  enum class Way { kPrint, kPreview, kExport, kFailedExport, kPartDestroyedUncleaned };
  // Two pages for each of the four letters give the 8 pages expected below.
  UseTemplatesOfPages(2);
  SelectKinds({0, 1, 2, 3});
  for (const Way way :
       {Way::kPrint, Way::kPreview, Way::kExport, Way::kFailedExport, Way::kPartDestroyedUncleaned}) {
    SCOPED_TRACE(static_cast<int>(way));
    testsupport::TempFolder out("narrative_export");
    {
      // The composer and the job live in an inner block, so they are destroyed before the folder
      // is checked at the end of the loop.
      TPrintComposer composer(*doc_);
      testsupport::ComposerPrintJob job(composer, cmd::kPrintLetters);
      switch (way) {
        case Way::kPrint:
        case Way::kPreview:
          EXPECT_TRUE(win::RunPrintJob(job, "letters", way == Way::kPreview));
          EXPECT_EQ(service_.Jobs().back().pages.size(), 8u);
          break;
        case Way::kExport:
        case Way::kFailedExport: {
          // The flag has to be set before the job is prepared, because the letters are made during
          // preparation.
          SetReportPdfExportUnderWay(true);
          win::CPrintInfo info;
          info.preview = true;
          ASSERT_TRUE(job.OnPreparePrinting(info));
          EXPECT_EQ(composer.GetTotalPages(), 8);
          // Shows that files exist while the job runs; without this the check for an empty folder
          // would also pass if none had been made.
          EXPECT_FALSE(LetterFiles().empty());
          ReportPdfWriter writer(clock_);
          // The subfolder was never created, so the writer cannot open its file there and Write()
          // must return false.
          const std::string path = way == Way::kExport ? out.File("r.PDF") : out.File("missing/r.PDF");
          EXPECT_EQ(writer.Write(job, info, {"c", "t", "s", "Page"}, path), way == Way::kExport);
          // Called after a failed export too, since ending the job is what removes the letter
          // files.
          job.OnEndPrinting(nullptr, info);
          SetReportPdfExportUnderWay(false);
          break;
        }
        // Leaves without OnEndPrinting(), one file per letter still on disk. Only the destructors
        // at the end of the block are left to delete them.
        case Way::kPartDestroyedUncleaned: {
          win::CPrintInfo info;
          ASSERT_TRUE(job.OnPreparePrinting(info));
          EXPECT_EQ(LetterFiles().size(), 4u);
          break;
        }
      }
    }
    EXPECT_TRUE(LetterFiles().empty());
  }
}

TEST_F(NarrativePrintTest, PdfExportMarksEachLetterPageAndDrawsAtScreenResolution) {
  UseTemplatesOfPages(2);
  SelectKinds({1});
  SetReportPdfExportUnderWay(true);
  TPrintNarrativeLetter part(1, doc_.get(), nullptr);
  part.SetCommand(cmd::kPrintLetters);
  // The count comes before drawing, as it lays the letter out and fills the page table that
  // PrintPage() works from.
  ASSERT_EQ(part.GetPageCount(info_), 2);
  gfx::DeviceInfo screen;
  // The recording must be open while the page is drawn, so that the page title and screen
  // resolution marks reach the canvas along with the text.
  BeginEmfRecording();
  gfx::RecordingCanvas dc(screen);
  PreparePage(dc);
  part.PrintPage(dc, info_, 2);
  EndEmfRecording();
  const std::vector<std::string> lines = dc.Lines();
  // The title counts kinds from 1: the patient letter is kind 1, so its second page is 2-2.
  EXPECT_TRUE(HasLine(lines, "PAGETITLE,Narrative 2-2")) << testing::PrintToString(lines);
  // The 96 mark switches screen resolution on and the 0 mark switches it off again. Both are
  // looked for, but not their order.
  EXPECT_TRUE(HasLine(lines, "SCREENDPI,96")) << testing::PrintToString(lines);
  EXPECT_TRUE(HasLine(lines, "SCREENDPI,0")) << testing::PrintToString(lines);
  EXPECT_TRUE(HasLine(lines, "Sheet 2")) << testing::PrintToString(lines);
  part.Cleanup(nullptr, info_);
}

TEST_F(NarrativePrintTest, WholeReportPdfOpensWithTheGermanLetter) {
  SKIP_WITHOUT("qpdf");
  SKIP_WITHOUT("pdftotext");
  OpenRecording(60);
  FillPatient();
  doc_->SetMainDirectory(kTemplates.string());
  doc_->GetSettings().SetInt(SettingKey::kLanguage, 1);
  // Switches off each report part that has a user switch, then turns on only the letter and the
  // heart rate events. This keeps the report short and puts a known part behind the letter.
  for (const TPrintPartRow& row : PrintPartTable())
    if (row.user_switch) doc_->GetSettings().SetInt(*row.user_switch, 0);
  doc_->GetSettings().SetInt(SettingKey::kPrintLetter, 1);
  doc_->GetSettings().SetInt(SettingKey::kPrintHREvents, 1);
  SelectKinds({0});
  testsupport::TempFolder folder("narrative_pdf");
  const std::string path = folder.File("report.PDF");

  SetReportPdfExportUnderWay(true);
  TPrintComposer composer(*doc_);
  testsupport::ComposerPrintJob job(composer, cmd::kPrintWholeReport);
  win::CPrintInfo info;
  info.preview = true;
  ASSERT_TRUE(job.OnPreparePrinting(info));
  // The letter is part 0 of the composer. Its page count is taken before the job ends and says
  // below which PDF pages belong to it.
  const int letter_pages = composer.GetPartPages(0);
  ASSERT_GE(letter_pages, 1);
  ReportPdfWriter writer(clock_);
  const bool written =
      writer.Write(job, info, {"KESTROVA ZK-470 V 2.04", "report", "Holter ECG report", "Page"}, path);
  // The job is ended before the result is asserted, so the letter files are removed even when
  // writing failed.
  job.OnEndPrinting(nullptr, info);
  ASSERT_TRUE(written);
  EXPECT_TRUE(LetterFiles().empty());

  // Each letter page needs its own bookmark. The insurance letter is kind 0, so its titles run
  // 1-1, 1-2 and so on.
  const std::string json = pdf_test::RunTool("qpdf --json --json-key=outlines '" + path + "'").output;
  for (int p = 1; p <= letter_pages; ++p)
    EXPECT_NE(json.find("\"Narrative 1-" + std::to_string(p) + "\""), std::string::npos) << json;
  // The text is read page by page, from the first page to the last of the letter, so nothing from
  // the report behind it can satisfy the checks.
  std::string letter;
  for (int p = 1; p <= letter_pages; ++p)
    letter += pdf_test::RunTool("pdftotext -enc UTF-8 -f " + std::to_string(p) + " -l " + std::to_string(p) +
                                " '" + path + "' -")
                  .output;
  EXPECT_NE(letter.find("Aufnahmeübersicht"), std::string::npos) << letter;
  EXPECT_NE(letter.find("Schläge"), std::string::npos) << letter;
  // A bold label and the colon after it print as one word, as the letter's text has them.
  for (const char* head : {"Patientenname: ", "Patientennr.: ", "Geb.: "})
    EXPECT_NE(letter.find(head), std::string::npos) << head << "\n" << letter;
  // The report's own page follows the letter.
  const std::string after = pdf_test::RunTool("pdftotext -enc UTF-8 -f " + std::to_string(letter_pages + 1) +
                                              " -l " + std::to_string(letter_pages + 1) + " '" + path + "' -")
                                .output;
  // The report header is missing on letter pages, so finding it here shows that the letter ends
  // where its page count says.
  EXPECT_NE(after.find("KESTROVA"), std::string::npos) << after;
}

}  // namespace
}  // namespace reporttest
