/*
 * Builds whole PDF documents through the writer's calls and compares the resulting bytes, page
 * contents and reports with what is expected. The writer keeps one shared document, so a test that
 * needs a new one calls tvk_prepare, makes its settings, calls tvk_open, draws pages and finishes.
 * Finishing also ends pages still open and gives the text that the checks take apart by object
 * number. Where qpdf, pdftotext or pdfinfo is installed, the saved file is read by these tools
 * too; without them those checks are skipped.
 */
#include "reports/pdf/pdf_document.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reports/pdf/pdf_state.h"
#include "reports/pdf/pdf_test_support.h"
#include "support/comma_decimal_locale.h"

namespace {

using pdf_test::ContentStreams;
using pdf_test::CountOf;
using pdf_test::ObjectText;
using pdf_test::PdfTest;

// Reads in binary mode so that offsets and line ends stay as written. A file that cannot be opened
// gives an empty string, not an error, so the caller's comparison has to notice it.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Who the account running the tests is: its full name, else its login.
std::string AccountName() {
  const passwd* account = ::getpwuid(::geteuid());
  if (account == nullptr) return {};
  // The full name is the part of the account's comment field before the first comma: "Full
  // Name,Room 4" gives "Full Name". Without a comma, find returns npos and the whole field is
  // taken. A field that is empty or only blanks falls through to the login name.
  const std::string full = std::string(account->pw_gecos).substr(0, std::string(account->pw_gecos).find(','));
  return full.find_first_not_of(' ') != std::string::npos ? full : account->pw_name;
}

// The value of a "Name:   value" line of pdfinfo.
std::string InfoField(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The name must start the line and be followed by its colon, so a longer field name or a value
    // containing the word does not match. A field without a value gives an empty string, a missing
    // field the "(no ...)" text, which keeps the two apart in a failure message.
    if (line.rfind(name + ":", 0) != 0) continue;
    const size_t value = line.find_first_not_of(' ', name.size() + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return "(no " + name + ")";
}

class PdfDocumentTest : public PdfTest {
 protected:
  // Writes the finished document beside the test and returns its path.
  std::string Save(const std::string& pdf, const char* leaf) { return pdf_test::WriteFile(Path(leaf), pdf); }
  // Both the exit code and the sentence in the output are required. Standard error is merged into
  // the output so that a failure shows qpdf's own messages.
  void ExpectQpdfCheck(const std::string& path) {
    if (!pdf_test::HaveTool("qpdf")) return;
    const pdf_test::ToolResult r = pdf_test::RunTool("qpdf --check '" + path + "' 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("No syntax or stream encoding errors found"), std::string::npos) << r.output;
  }
};

TEST_F(PdfDocumentTest, EmptyDocumentHasTheFiveFixedObjects) {
  const std::string pdf = Finish();
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.1\n");
  // The second line is a comment of 24 bytes: the percent sign, eight bytes above 127 and 15
  // characters of text. The high bytes make programs that inspect the start of a file treat it as
  // binary.
  EXPECT_EQ(pdf.substr(9, 24), std::string("%\xE2\xE3\xCF\xD3\xB5\xB6\xB7\xB8 Tavrik writer\n"));
  EXPECT_EQ(ObjectText(pdf, 1), "1 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n/Outlines 2 0 R\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 2), "2 0 obj\n<<\n/Type /Outlines\n/Count 0\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 3), "3 0 obj\n<<\n/Type /Pages\n/Count 0\n/Kids [ ]\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 4), "4 0 obj\n[/PDF /Text]\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 5),
            "5 0 obj\n<<\n/Creator (Tavrik PDF writer)\n/CreationDate (D:20040307090501)\n"
            "/Producer ([Tavrik 1.0] Tavrik PDF writer)\n/Author (" +
                AccountName() +
                ")\n"
                "/Title (No Title)\n/Subject (None)\n/Keywords (Tavrik)\n>>\nendobj\n");
  // Five objects and the free entry 0 that every cross-reference table begins with make 6, the
  // same number as /Size in the trailer.
  EXPECT_NE(pdf.find("xref\n0 6\n"), std::string::npos);
  EXPECT_NE(pdf.find("trailer\n<<\n/Size 6\n/Root 1 0 R\n/Info 5 0 R\n>>\nstartxref\n"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  pdf_test::ExpectValidXref(pdf);
  ExpectQpdfCheck(Save(pdf, "empty.pdf"));
}

// The producer names the writer and the program that made the document; the author is the person
// running it. No other system's name appears.
TEST_F(PdfDocumentTest, InfoNamesTheProgramAndTheUser) {
  tvk_setCreator("KESTROVA ZK-470 Holter-ECG V 2.04");
  const std::string info = ObjectText(Finish(), 5);
  EXPECT_NE(info.find("/Creator (KESTROVA ZK-470 Holter-ECG V 2.04)\n"), std::string::npos) << info;
  EXPECT_NE(info.find("/Producer ([Tavrik 1.0] KESTROVA ZK-470 Holter-ECG V 2.04)\n"), std::string::npos)
      << info;
  // With an empty name the next check would look for "/Author ()" and could pass without proving
  // anything.
  ASSERT_FALSE(AccountName().empty());
  EXPECT_NE(info.find("/Author (" + AccountName() + ")\n"), std::string::npos) << info;
  EXPECT_EQ(info.find("Windows"), std::string::npos) << info;
}

TEST_F(PdfDocumentTest, PagesAreNumberedByPageNumberNotByOrderOfBeginning) {
  ASSERT_EQ(BeginA4(3), 0);
  tvk_writeRaw("% three\n");
  ASSERT_EQ(BeginA4(1), 0);
  tvk_writeRaw("% one\n");
  const std::string pdf = Finish();
  // Object numbers are given out when the document is finished, in page order, two for each page:
  // page 1 takes 5 and its content 6, page 3 takes 7 and 8. Page 2 was never begun, so it leaves
  // no gap and the count is 2. The info object, number 5 in a document without pages, comes after
  // them.
  EXPECT_NE(ObjectText(pdf, 3).find("/Count 2\n/Kids [ 5 0 R 7 0 R ]\n"), std::string::npos);
  EXPECT_EQ(ContentStreams(pdf), (std::vector<std::string>{"% one\n", "% three\n"}));
  EXPECT_EQ(ObjectText(pdf, 5),
            "5 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/Resources <<\n/Font <<\n>>\n/ProcSet 4 0 R >>\n"
            "/MediaBox [0 0 595 842]\n/CropBox [0 0 595 842]\n/Rotate 0\n/Contents 6 0 R\n>>\nendobj\n");
  // The length of 6 covers "% one" and its line feed; the line feed before endstream is not
  // counted.
  EXPECT_EQ(ObjectText(pdf, 6), "6 0 obj\n<</Length 6>>\nstream\n% one\n\nendstream\nendobj\n");
  pdf_test::ExpectValidXref(pdf);
}

TEST_F(PdfDocumentTest, RejectedPagesTakeNoDrawing) {
  // The limit of 100 is exclusive: page 100 is refused below, and page 99 is accepted at the end
  // of the test.
  tvk_setDocumentLimits(100, 0, 0, 0, 0);
  struct Case {
    const char* name;
    int page;
    const char* media;
    int result;
    const char* report;
  };
  const Case kCases[] = {
      {"page 0", 0, "0 0 595 842", -1, "Page number must be 1 or greater"},
      {"beyond the cap", 100, "0 0 595 842", -1,
       "Too many pages: 100. Increase limit by tvk_setDocumentLimits()"},
      {"box not four numbers", 50, "0 0 595", -1, "Page 50: a page box is not four numbers"},
  };
  ASSERT_EQ(BeginA4(1), 0);
  tvk_writeRaw("% page one\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    EXPECT_EQ(tvk_beginPage(c.page, 0, c.media, "0 0 595 842"), c.result);
    EXPECT_TRUE(Reported(c.report));
    // Page 1 was current before the first refused page. It must not stay current, or drawing meant
    // for the refused page would land on it; the content check at the end proves that it did not.
    EXPECT_EQ(tvk_currentPage(), 0);
    tvk_writeRaw("% must not land anywhere\n");
    EXPECT_TRUE(Reported("No page is begun: drawing is dropped"));
  }
  EXPECT_EQ(tvk_beginPage(99, 0, "0 0 595 842", "0 0 595 842"), 0);
  const std::string pdf = Finish();
  EXPECT_EQ(ContentStreams(pdf), (std::vector<std::string>{"% page one\n", ""}));
}

TEST_F(PdfDocumentTest, SwitchingPages) {
  ASSERT_EQ(BeginA4(1), 0);
  ASSERT_EQ(BeginA4(2), 0);
  EXPECT_EQ(BeginA4(1), 0);  // begun twice: made current
  EXPECT_TRUE(Reported("Page 1 is already initialized"));
  EXPECT_EQ(tvk_currentPage(), 1);
  tvk_writeRaw("% to one\n");
  tvk_endPage(1);
  EXPECT_EQ(tvk_currentPage(), 0);
  // The two failures have their own codes: -2 for a page already ended, whose content can no
  // longer grow, and -1 for a page never begun. Neither makes a page current.
  EXPECT_EQ(tvk_selectPage(1), -2);
  EXPECT_TRUE(Reported("Cannot switch to page 1 because it has already been finalized"));
  EXPECT_EQ(tvk_selectPage(7), -1);
  EXPECT_TRUE(Reported("Cannot switch to page 7 because it has not been initialized"));
  EXPECT_EQ(tvk_selectPage(2), 0);
  tvk_writeRaw("% to two\n");
  // Page 2 is left unfinished: finishing the document ends it.
  EXPECT_EQ(ContentStreams(Finish()), (std::vector<std::string>{"% to one\n", "% to two\n"}));
}

TEST_F(PdfDocumentTest, CompressionAndVersion) {
  tvk_setPdfVersion(1, 1);
  tvk_enableCompression(1);
  ASSERT_EQ(BeginA4(1), 0);
  tvk_writeRaw("% compressed content\n");
  std::string pdf = Finish();
  // Version 1.1 was asked for, but /FlateDecode only exists since PDF 1.2, so switching
  // compression on raises the header to 1.2.
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.2\n");
  EXPECT_NE(ObjectText(pdf, 6).find("<<\n/Length "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 6).find("\n/Filter [/FlateDecode]\n>>\nstream\n"), std::string::npos);
  EXPECT_EQ(ContentStreams(pdf), (std::vector<std::string>{"% compressed content\n"}));

  tvk_prepare(0);
  tvk_enableCompression(1);
  tvk_setPdfVersion(1, 4);  // set after switching compression on: it stays
  ASSERT_EQ(tvk_open(), 0);
  pdf = Finish();
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");

  // Only deflate can be written: another filter name leaves the content plain.
  tvk_prepare(0);
  tvk_setFilter("/Bin/lzwcomp", "/LZWDecode");
  tvk_enableCompression(1);
  ASSERT_EQ(tvk_open(), 0);
  ASSERT_EQ(BeginA4(1), 0);
  tvk_writeRaw("% plain\n");
  pdf = Finish();
  // Since nothing is deflated here, compression does not raise the version either, and the content
  // object has the plain form without a /Filter entry.
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.1\n");
  EXPECT_EQ(ObjectText(pdf, 6), "6 0 obj\n<</Length 8>>\nstream\n% plain\n\nendstream\nendobj\n");
}

TEST_F(PdfDocumentTest, InfoTextsAreEscapedTruncatedAndEncoded) {
  tvk_setTitle("Müller (geb. Schmidt) \\ Ä");
  tvk_setSubject(std::string(70, 's'));
  tvk_setKeywords("");
  tvk_setCreator("ZK-470 V 1.0");
  const std::string info = ObjectText(Finish(), 5);
  // The UTF-8 title is written with one byte for each character, ü as FC and Ä as C4. Parentheses
  // and backslashes get a backslash in front, because a bare one could end or change the PDF
  // string.
  EXPECT_NE(info.find("/Title (M\xFCller \\(geb. Schmidt\\) \\\\ \xC4)\n"), std::string::npos) << info;
  EXPECT_NE(info.find("/Subject (" + std::string(62, 's') + ")\n"), std::string::npos);
  // A text set to nothing stays empty; the default "Tavrik" is only for documents whose keywords
  // were not set.
  EXPECT_NE(info.find("/Keywords ()\n"), std::string::npos);
  EXPECT_NE(info.find("/Creator (ZK-470 V 1.0)\n"), std::string::npos);
}

TEST_F(PdfDocumentTest, CatalogAndPageEntries) {
  tvk_setViewerPreferences(1, 0, 0, 0, 0, 0, 0, 0);
  std::string pdf = Finish();
  // With the other arguments 0, the catalog closes right after the page mode: no page layout and
  // no empty /ViewerPreferences dictionary is written.
  EXPECT_NE(ObjectText(pdf, 1).find("/PageMode /UseOutlines\n>>\n"), std::string::npos);

  tvk_prepare(0);
  tvk_setViewerPreferences(3, 1, 0, 1, 0, 1, 2, 1);
  ASSERT_EQ(tvk_open(), 0);
  ASSERT_EQ(tvk_beginPage(1, 1, "0 0 842 595", "0 0 842 595"), 0);
  tvk_setPageDuration(3);
  tvk_setPageTransition(1, 1.5, 0, 1, 1);
  ASSERT_EQ(tvk_beginPage(2, 0, "0 0 595 842", "10 10 585 832"), 0);
  tvk_setPageTransition(4, 1, 90, 0, 0);
  pdf = Finish();
  // Flags given as 0 leave their entry out instead of writing false, so only three of the five
  // window flags appear.
  EXPECT_NE(ObjectText(pdf, 1).find("/PageMode /FullScreen\n/PageLayout /TwoColumnLeft\n"
                                    "/ViewerPreferences <<\n/HideToolbar true\n/HideWindowUI true\n"
                                    "/CenterWindow true\n/NonFullScreenPageMode /UseOutlines\n>>\n"),
            std::string::npos)
      << ObjectText(pdf, 1);
  // Duration and transition go to the page that is current when they are set. Each style writes
  // only the entries it uses: the split has /Dm and /M but no angle, the wipe on the second page
  // has /Di 90.00 and neither of the others.
  EXPECT_NE(ObjectText(pdf, 5).find("/Rotate 270\n/Contents 6 0 R\n/Dur 3.000\n"
                                    "/Trans << /S /Split /D 1.500 /Dm /H /M /I >>\n"),
            std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/CropBox [10 10 585 832]\n/Rotate 0\n"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/Trans << /S /Wipe /D 1.000 /Di 90.00 >>\n"), std::string::npos);
  ExpectQpdfCheck(Save(pdf, "prefs.pdf"));
}

// Puts paths, dashes, all built-in fonts, an inline image and a JPEG on one page, so that a single
// document exercises these parts together. A failed ASSERT leaves only this function, and the
// calling test goes on.
void DrawRichPage(int page) {
  ASSERT_EQ(tvk_beginPage(page, 0, "0 0 595 842", "0 0 595 842"), 0);
  tvk_setLineWidth(0.5);
  tvk_setRgbStroke(1, 0, 0);
  tvk_setRgbFill(0.9, 0.9, 1);
  tvk_rectangle(40, 40, 515, 762);
  tvk_fillStroke();
  tvk_setDash("[2 3] 0");
  for (int i = 0; i < 20; ++i) {
    tvk_moveTo(50, 60 + i * 10);
    tvk_lineTo(545, 60 + i * 10);
  }
  tvk_stroke();
  tvk_setNoDash();
  tvk_setRgbFill(0, 0, 0);
  tvk_beginText(0);
  double y = 800;
  for (int f = 0; f < tvk_kFontCount; ++f) {
    tvk_setFont(tvk_builtinFontName(f), "WinAnsiEncoding", 9);
    tvk_text(50, y, 0, std::string(tvk_builtinFontName(f)) + " Äöüß");
    y -= 12;
  }
  tvk_setFont("Helvetica", "WinAnsiEncoding", 12);
  tvk_text(300, 100, 0, "Patient: Müller (geb. Schmidt) " + std::to_string(page));
  tvk_endText();
  // 120 × 120 pixels at one bit each are 14400 bits, or 1800 bytes. The changed bytes give the
  // image some structure instead of one even area.
  std::vector<uint8_t> mask(1800, 0xFF);
  for (size_t i = 0; i < mask.size(); i += 7) mask[i] = 0xEE;
  tvk_inlineImage(mask, 300, 300, 0, 56.69, 56.69, 120, 120, 1, 0, 1);
  double width = 120, height = 0, sx = 0, sy = 0;
  EXPECT_EQ(tvk_placeImage(pdf_test::FixturePath("tiny.jpg").string(), 0, 300, 400, 15, &width, &height, &sx,
                           &sy, 1),
            0);
}

TEST_F(PdfDocumentTest, ThreePagesWithEveryFontAndImagePassQpdfAndShowTheirText) {
  tvk_setTitle("Müller (geb. Schmidt)");
  tvk_setPdfVersion(1, 2);
  tvk_enableCompression(1);
  tvk_setViewerPreferences(1, 0, 0, 0, 0, 0, 0, 0);
  tvk_setUnitSize(28.3464566);
  tvk_OutlineEntry* previous = nullptr;
  for (int page = 1; page <= 3; ++page) {
    DrawRichPage(page);
    // Each bookmark is added with the one before it as the first argument, starting from null, so
    // the returned entry must be kept for the next page.
    previous =
        tvk_addOutline(previous, 0, 1, page, "Seite " + std::to_string(page) + " (Übersicht)", 0, 0, 0, 0, 0);
    ASSERT_NE(previous, nullptr);
    tvk_endPage(page);
  }
  const std::string pdf = Finish();
  // The JPEG is placed on three pages but stored as one object that they share. The inline images
  // lie inside the page contents and do not count here.
  EXPECT_EQ(CountOf(pdf, "/Subtype /Image\n"), 1);
  EXPECT_EQ(CountOf(pdf, "/Type /FontDescriptor\n"), 27);
  EXPECT_NE(ObjectText(pdf, 4).find("[/PDF /Text /ImageC /ImageI ]"), std::string::npos);
  pdf_test::ExpectValidXref(pdf);
  const std::string path = Save(pdf, "three.pdf");
  ExpectQpdfCheck(path);

  if (pdf_test::HaveTool("pdftotext")) {
    const pdf_test::ToolResult text = pdf_test::RunTool("pdftotext -enc UTF-8 '" + path + "' - 2>&1");
    EXPECT_EQ(text.exit_code, 0) << text.output;
    for (const char* expected :
         {"Patient: Müller (geb. Schmidt) 1", "Patient: Müller (geb. Schmidt) 3", "Helvetica Äöüß",
          "Times-Roman Äöüß", "Palatino-Bold Äöüß", "TVK-SmallCap Äöüß"})
      EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
  }
  if (pdf_test::HaveTool("pdfinfo")) {
    const pdf_test::ToolResult info = pdf_test::RunTool("pdfinfo -enc UTF-8 '" + path + "' 2>&1");
    EXPECT_EQ(InfoField(info.output, "Title"), "Müller (geb. Schmidt)") << info.output;
    EXPECT_EQ(InfoField(info.output, "Pages"), "3") << info.output;
  }
  if (pdf_test::HaveTool("qpdf")) {
    const pdf_test::ToolResult json =
        pdf_test::RunTool("qpdf --json --json-key=outlines '" + path + "' 2>&1");
    EXPECT_EQ(json.exit_code, 0) << json.output;
    for (int page = 1; page <= 3; ++page) {
      const std::string title = "\"title\": \"Seite " + std::to_string(page) + " (Übersicht)\"";
      EXPECT_EQ(CountOf(json.output, title), 1) << title << "\n" << json.output;
      EXPECT_NE(json.output.find("\"destpageposfrom1\": " + std::to_string(page)), std::string::npos);
    }
    EXPECT_EQ(CountOf(json.output, "\"title\""), 3);
  }
}

TEST_F(PdfDocumentTest, FourHundredPagesWithABookmarkEach) {
  tvk_enableCompression(1);
  // 28.3464566 is 72 / 2.54, the points in a centimetre, so the tvk_plot calls below take
  // centimetres. The text at height 28 lands at about 794 points, near the top of the 842-point
  // page.
  tvk_setUnitSize(28.3464566);
  tvk_OutlineEntry* previous = nullptr;
  for (int page = 1; page <= 400; ++page) {
    ASSERT_EQ(BeginA4(page), 0);
    tvk_setFont("Helvetica", "WinAnsiEncoding", 10);
    tvk_plotMoveTo(1, 1);
    for (int i = 0; i < 50; ++i) tvk_plotLineTo(1 + i * 0.3, 10 + (i % 7));
    tvk_stroke();
    tvk_beginText(0);
    tvk_plotText(2, 28, 0, "Seite " + std::to_string(page));
    tvk_endText();
    previous = tvk_addOutline(previous, 0, 1, page, "Page " + std::to_string(page), 0, 0, 0, 0, 0);
    tvk_endPage(page);
  }
  const std::string pdf = Finish();
  EXPECT_NE(ObjectText(pdf, 2).find("/Count 400\n"), std::string::npos);
  // The line feed in the pattern keeps the page tree's "/Type /Pages" out of the count.
  EXPECT_EQ(CountOf(pdf, "/Type /Page\n"), 400);
  pdf_test::ExpectValidXref(pdf);
  const std::string path = Save(pdf, "many.pdf");
  ExpectQpdfCheck(path);
  if (pdf_test::HaveTool("qpdf")) {
    const pdf_test::ToolResult pages = pdf_test::RunTool("qpdf --show-npages '" + path + "'");
    EXPECT_EQ(pages.output, "400\n");
    const pdf_test::ToolResult json = pdf_test::RunTool("qpdf --json --json-key=outlines '" + path + "'");
    EXPECT_EQ(CountOf(json.output, "\"title\": \"Page "), 400);
    EXPECT_NE(json.output.find("\"title\": \"Page 400\""), std::string::npos);
  }
}

TEST_F(PdfDocumentTest, ByteIdenticalAcrossRunsWithAFixedClock) {
  auto make = [this] {
    tvk_prepare(0);
    tvk_enableCompression(1);
    tvk_setTitle("Holter 00012");
    // EXPECT is used because the lambda returns a string, and a fatal ASSERT only compiles in a
    // function returning void.
    EXPECT_EQ(tvk_open(), 0);
    tvk_OutlineEntry* previous = nullptr;
    for (int page = 1; page <= 2; ++page) {
      DrawRichPage(page);
      previous = tvk_addOutline(previous, 0, 1, page, "Page", 0, 0, 0, 0, 0);
      tvk_endPage(page);
    }
    return Finish();
  };
  const std::string first = make();
  const std::string second = make();
  // The second run follows the first in the same process, so anything tvk_prepare left over from
  // it, such as fonts, images or object numbers, would show up as a difference.
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("/CreationDate (D:20040307090501)"), std::string::npos);
}

TEST_F(PdfDocumentTest, ContentInTemporaryFilesGivesTheSameFile) {
  auto make = [this](bool in_memory) {
    tvk_prepare(0);
    tvk_enableCompression(1);
    tvk_setContentInMemory(in_memory ? 1 : 0);
    EXPECT_EQ(tvk_open(), 0);
    for (int page = 1; page <= 3; ++page) {
      EXPECT_EQ(BeginA4(page), 0);
      tvk_beginText(0);
      tvk_setFont("Courier", "WinAnsiEncoding", 10);
      tvk_text(10, 10, 0, "page " + std::to_string(page));
      tvk_endText();
      if (page != 2) tvk_endPage(page);  // page 2 is ended by finishing the document
    }
    return Finish();
  };
  const std::string memory = make(true);
  const std::string files = make(false);
  EXPECT_EQ(memory, files);
  // The temporary folder is shared with other programs, so only names starting with "_tvk" and
  // this process's number count. With start position 0, rfind gives 0 for a name with that prefix
  // and npos for any other, which makes npos the wanted result for each entry.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(entry.path().filename().string().rfind("_tvk" + std::to_string(::getpid()) + "-", 0),
              std::string::npos)
        << "left behind: " << entry.path();
}

// Pages of megabytes, compressed while the next ones are drawn: the file is the one that
// compressing each page alone at the end gives (the temporary-file mode), page for page in order,
// whether the worker compresses them, the writer past a low bound of waiting content, or both at
// the end. A document dropped or begun anew while pages are still being compressed leaves nothing
// behind that a later document sees.
TEST_F(PdfDocumentTest, PagesCompressedWhileTheNextIsDrawnGiveTheSameFile) {
  const auto draw = [](int page) {
    EXPECT_EQ(BeginA4(page), 0);
    tvk_plotMoveTo(1, 1);
    for (int i = 0; i < 60000; ++i) tvk_plotLineTo(1 + (i % 997) * 0.013, 2 + ((i * page) % 89) * 0.21);
    tvk_stroke();
  };
  const auto make = [&](bool in_memory, int pages, size_t bound) {
    tvk_prepare(0);
    tvk_enableCompression(1);
    tvk_setContentInMemory(in_memory ? 1 : 0);
    // Set after tvk_prepare, which starts the document state anew, and before any page is ended,
    // since ending a page is what hands its content to compression.
    tvk_doc().compress_pending_bound = bound;
    EXPECT_EQ(tvk_open(), 0);
    for (int page = 1; page <= pages; ++page) {
      draw(page);
      tvk_endPage(page);
    }
  };
  make(false, 6, 0);
  const std::string files = Finish();
  const std::vector<std::string> contents = ContentStreams(files);
  ASSERT_EQ(contents.size(), 6u);
  for (const std::string& content : contents) EXPECT_GT(content.size(), 500000u);
  // Pages with equal content could change places without the comparisons below noticing.
  EXPECT_NE(contents[0], contents[1]);
  struct Case {
    const char* name;
    size_t bound;
  };
  constexpr Case kCases[] = {
      {"worker", size_t{1} << 30}, {"writer past two pages", 1500000}, {"writer at once", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    make(true, 6, c.bound);
    EXPECT_EQ(Finish(), files);
  }

  // Dropped with pages still being compressed, then begun anew.
  make(true, 3, size_t{1} << 30);
  tvk_release();
  make(true, 2, size_t{1} << 30);
  tvk_prepare(0);
  tvk_enableCompression(1);
  ASSERT_EQ(tvk_open(), 0);
  draw(1);
  tvk_endPage(1);
  const std::string single = Finish();
  // The dropped documents had three and two pages. Exactly one stream, equal to the first page
  // made at the start, shows that none of theirs reached this document.
  EXPECT_EQ(ContentStreams(single), (std::vector<std::string>{contents[0]}));
}

// A failed compression fails the document on the writer's thread, whichever thread compressed
// the page, and the next document is written.
TEST_F(PdfDocumentTest, FailedCompressionFailsTheDocument) {
  for (const size_t bound : {size_t{1} << 30, size_t{0}}) {
    SCOPED_TRACE(bound);
    reports_.clear();
    tvk_prepare(0);
    tvk_enableCompression(1);
    tvk_doc().compress_pending_bound = bound;
    tvk_doc().deflate = [](std::span<const uint8_t> content, tvk_DeflateScratch&, std::vector<uint8_t>& out) {
      if (std::string_view(reinterpret_cast<const char*>(content.data()), content.size()).find("page 2") !=
          std::string_view::npos)
        return Z_MEM_ERROR;
      out.assign(content.begin(), content.end());
      return Z_OK;
    };
    ASSERT_EQ(tvk_open(), 0);
    for (int page = 1; page <= 3; ++page) {
      ASSERT_EQ(BeginA4(page), 0);
      tvk_writeRaw("% page " + std::to_string(page) + "\n");
      tvk_endPage(page);
    }
    EXPECT_EQ(tvk_finishDocument(clock_), -1);
    EXPECT_TRUE(tvk_memoryBuffer().empty());
    // One failed page gives one report, and the finished pages around it are not handed out as a
    // partial file.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].module, "ZLIB compress");
    EXPECT_EQ(reports_[0].message, "code=" + std::to_string(Z_MEM_ERROR));
  }
  // Preparing anew must also bring back the real deflate function: the text below contains "page
  // 2", which the replacement would still refuse.
  tvk_prepare(0);
  tvk_enableCompression(1);
  ASSERT_EQ(tvk_open(), 0);
  ASSERT_EQ(BeginA4(1), 0);
  tvk_writeRaw("% page 2\n");
  EXPECT_EQ(ContentStreams(Finish()), (std::vector<std::string>{"% page 2\n"}));
}

TEST_F(PdfDocumentTest, NamedOutputIsWrittenAtomicallyWhenFinished) {
  const std::string target = pdf_test::WriteFile(Path("report.pdf"), "old report");
  tvk_prepare(0);
  // The name has to be set before tvk_open, which already refuses a name whose folder does not
  // exist.
  tvk_setOutputName(target);
  ASSERT_EQ(tvk_open(), 0);
  ASSERT_EQ(BeginA4(1), 0);
  EXPECT_EQ(ReadAll(target), "old report");  // nothing touches the old file before the end
  ASSERT_EQ(tvk_finishDocument(clock_), 0);
  const std::string written = ReadAll(target);
  EXPECT_EQ(written.substr(0, 8), "%PDF-1.1");
  pdf_test::ExpectValidXref(written);

  // Launching the viewer hands the output name over.
  std::string launched;
  tvk_setViewerLauncher([&](const std::string& path) {
    launched = path;
    return 0;
  });
  EXPECT_EQ(tvk_launchOutput(), 0);
  EXPECT_EQ(launched, target);
}

// Compressed pages stay apart from the file's text until the file is written: the file written
// when the document finishes, and the one saved afterwards, hold the bytes the memory buffer
// gives, every offset in place.
TEST_F(PdfDocumentTest, CompressedPagesAreWrittenFromWhereTheyAreKept) {
  // An empty name leaves the document in memory, from where it is saved later. The lambda returns
  // nothing, so ASSERT can be used inside it.
  const auto make = [&](const std::string& output) {
    tvk_prepare(0);
    tvk_enableCompression(1);
    if (!output.empty()) tvk_setOutputName(output);
    ASSERT_EQ(tvk_open(), 0);
    for (int page = 1; page <= 3; ++page) {
      ASSERT_EQ(BeginA4(page), 0);
      tvk_writeRaw("% page " + std::to_string(page) + "\n");
      tvk_endPage(page);
    }
    ASSERT_EQ(tvk_finishDocument(clock_), 0);
  };
  const std::string at_finish = Path("at_finish.pdf").string();
  make(at_finish);
  const std::string written = ReadAll(at_finish);
  make("");
  const std::string saved = Path("saved.pdf").string();
  ASSERT_EQ(tvk_saveToFile(saved), 0);
  const auto bytes = tvk_memoryBuffer();
  const std::string memory(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(ReadAll(saved), memory);
  // The two texts come from separate runs. They can only be equal because both use the same fixed
  // clock for the creation date.
  EXPECT_EQ(written, memory);
  pdf_test::ExpectValidXref(memory);
  EXPECT_EQ(ContentStreams(memory), (std::vector<std::string>{"% page 1\n", "% page 2\n", "% page 3\n"}));
}

TEST_F(PdfDocumentTest, OutputFailuresLeaveExistingFilesAlone) {
  const std::string missing = (Path("missing folder") / "report.pdf").string();
  tvk_prepare(0);
  tvk_setOutputName(missing);
  // An output that cannot be opened gives 1, unlike the -1 of a call made without a prepared
  // document.
  EXPECT_EQ(tvk_open(), 1);
  EXPECT_TRUE(Reported("Cannot open " + missing + " for PDF output"));

  tvk_prepare(0);
  ASSERT_EQ(tvk_open(), 0);
  EXPECT_EQ(tvk_saveToFile(Path("early.pdf").string()), -1);  // nothing finished yet
  EXPECT_TRUE(Reported("No finished document to save"));
  ASSERT_EQ(BeginA4(1), 0);
  Finish();
  const std::string good = pdf_test::WriteFile(Path("good.pdf"), "good");
  EXPECT_EQ(tvk_saveToFile(missing), -1);
  EXPECT_TRUE(Reported("Cannot open output file: " + missing));
  EXPECT_EQ(ReadAll(good), "good");
  // The failed save above did not use up the finished document, so it can still be saved under
  // another name.
  EXPECT_EQ(tvk_saveToFile(good), 0);
  EXPECT_EQ(ReadAll(good).substr(0, 8), "%PDF-1.1");
  EXPECT_EQ(tvk_finishDocument(clock_), -1);  // the writer is closed now
}

TEST_F(PdfDocumentTest, LaunchingIsRefusedForStandardOutput) {
  tvk_setToStandardOutput(1);
  // Only launching the writer's own output is refused in this mode. A viewer started with an
  // explicit path still returns 0.
  EXPECT_EQ(tvk_launchOutput(), -1);
  EXPECT_EQ(tvk_launchViewer("/tmp/some.pdf"), 0);
}

TEST_F(PdfDocumentTest, OpenBeforePrepareIsRefused) {
  // After the release there is no document at all. Each call must answer with its failure code,
  // and the buffer must read as empty.
  tvk_release();
  EXPECT_EQ(tvk_open(), -1);
  EXPECT_TRUE(Reported("tvk_open() has not been called."));
  EXPECT_EQ(BeginA4(1), -1);
  EXPECT_EQ(tvk_finishDocument(clock_), -1);
  EXPECT_TRUE(tvk_memoryBuffer().empty());
}

// Page boxes are PDF numbers: a point, whatever locale the process runs in.
TEST_F(PdfDocumentTest, FractionalPageBoxesUnderACommaDecimalLocale) {
  // The locale stays in force until the end of the test, so it covers both reading the boxes and
  // writing them in Finish. Without an active comma locale the test would prove nothing, which is
  // why that is asserted first.
  const testsupport::ScopedCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(tvk_beginPage(1, 0, "0 0 595.28 841.89", " 0.5 0.5\t594.78 841.39 "), 0);
  // The comma is no decimal sign in a box even when the locale uses it, so this page is refused.
  // The box above also shows that blanks and tabs around and between the numbers are accepted.
  EXPECT_EQ(tvk_beginPage(2, 0, "0 0 595,28 841,89", "0 0 595 842"), -1);
  const std::string pdf = Finish();
  EXPECT_NE(ObjectText(pdf, 5).find("/MediaBox [0 0 595.28 841.89]\n"), std::string::npos)
      << ObjectText(pdf, 5);
  pdf_test::ExpectValidXref(pdf);
}

}  // namespace
