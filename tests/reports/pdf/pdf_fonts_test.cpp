/*
 * Checks how PDF fonts are chosen, measured and written, from the built-in width tables to fonts
 * loaded from PFM and PFB files. The fixture tests begin a page, select fonts through the tvk_
 * calls, then compare return values, measured widths, collected reports or the text of the
 * finished PDF. The chosen font, spacing and scaling carry over from one call to the next, so the
 * order of calls within a test matters. Expected object numbers such as 7 or 9 follow the order in
 * which objects are created. Tests that need installed font files skip themselves when those are
 * absent.
 */
#include "reports/pdf/pdf_fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/standard_fonts.h"
#include "reports/pdf/pdf_test_support.h"
#include "support/child_run.h"

namespace {

using pdf_test::CountOf;
using pdf_test::MakePfm;
using pdf_test::ObjectText;
using pdf_test::PdfTest;

constexpr const char* kAfmDir = "/usr/share/fonts/type1/urw-base35";
constexpr const char* kPfbDir = "/usr/share/fonts/X11/Type1";

// Glyph widths of one AFM file in thousandths of the font size. The name map also holds glyphs
// that have no code in the font's own encoding, so it is the one to use for letters such as
// Adieresis.
struct Afm {
  std::map<int, int> by_code;
  std::map<std::string, int> by_name;
};

// Reads only the character metric lines. A file that cannot be opened gives two empty maps and no
// error, so callers have to check for that themselves.
Afm ReadAfm(const std::string& path) {
  Afm afm;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) != 0) continue;
    int code = 0, width = 0;
    char name[64] = {};
    // A line "C 65 ; WX 667 ; N A ;" gives 65, 667 and "A". The limit of 63 leaves room for the
    // terminating zero in name.
    if (std::sscanf(line.c_str(), "C %d ; WX %d ; N %63s", &code, &width, name) != 3) continue;
    afm.by_name[name] = width;
    // AFM files mark a glyph without a code by -1, which must not become a key here.
    if (code >= 0 && code <= 255) afm.by_code[code] = width;
  }
  return afm;
}

// WinAnsi codes and their glyphs, the German letters first.
const std::pair<int, const char*> kWinAnsiGlyphs[] = {
    {196, "Adieresis"}, {214, "Odieresis"},  {220, "Udieresis"}, {228, "adieresis"},  {246, "odieresis"},
    {252, "udieresis"}, {223, "germandbls"}, {128, "Euro"},      {39, "quotesingle"}, {96, "grave"},
    {149, "bullet"},    {150, "endash"},     {32, "space"},      {65, "A"},           {233, "eacute"},
    {181, "mu"},        {176, "degree"},     {177, "plusminus"}};

// Compares both width rows of each font with the metrics it was taken from: the font's own
// encoding by code, WinAnsi by glyph name.
TEST(StandardFonts, WidthRowsEqualTheAfmMetrics) {
  if (!std::filesystem::exists(kAfmDir)) GTEST_SKIP() << kAfmDir << " is not installed";
  ASSERT_EQ(gfx::StandardFonts().size(), 35u);
  for (const gfx::StandardFontMetrics& font : gfx::StandardFonts()) {
    SCOPED_TRACE(std::string(font.name));
    const Afm afm = ReadAfm(std::string(kAfmDir) + "/" + std::string(font.source_face) + ".afm");
    // Stops here when the file is missing or unreadable; otherwise every expected width below
    // would be 0 and the real cause would be hidden.
    ASSERT_FALSE(afm.by_name.empty());
    for (int c = 0; c < 256; ++c) {
      const auto it = afm.by_code.find(c);
      // A code the font does not encode must hold 0 in the table, not a default width.
      EXPECT_EQ(font.builtin_widths[c], it == afm.by_code.end() ? 0 : it->second) << "code " << c;
    }
    // Symbolic fonts lack the letters in the list, and at() throws for a name it does not find.
    if (font.symbolic) continue;
    for (const auto& [code, glyph] : kWinAnsiGlyphs) {
      EXPECT_EQ(font.winansi_widths[code], afm.by_name.at(glyph)) << glyph;
      // Equality alone would also pass if the metrics file and the table both held 0.
      EXPECT_GT(font.winansi_widths[code], 0) << glyph;
    }
  }
  // Font names are matched with case, so the lower-case spelling finds nothing.
  EXPECT_EQ(gfx::FindStandardFont("helvetica"), nullptr);
  // The four bytes are Ä, ö, ü and ß in WinAnsi. They add up to 2390 thousandths, which is 23.9 at
  // 10 pt.
  EXPECT_EQ(gfx::TextWidth(*gfx::FindStandardFont("Helvetica"), "\xC4\xF6\xFC\xDF"), 667 + 556 + 556 + 611);
}

class PdfFontsTest : public PdfTest {};

TEST_F(PdfFontsTest, MeasuredWidthsEqualTheAfmMetrics) {
  if (!std::filesystem::exists(kAfmDir)) GTEST_SKIP() << kAfmDir << " is not installed";
  const char* const kSample = "Holter-EKG Müßig";
  // One glyph name for each character of kSample, in the same order, 16 in all. Changing the
  // sample means changing this list too.
  const char* const kGlyphs[] = {"H", "o", "l",     "t", "e",         "r",          "hyphen", "E",
                                 "K", "G", "space", "M", "udieresis", "germandbls", "i",      "g"};
  ASSERT_EQ(BeginA4(1), 0);
  for (const gfx::StandardFontMetrics& font : gfx::StandardFonts()) {
    if (font.symbolic) continue;
    SCOPED_TRACE(std::string(font.name));
    const Afm afm = ReadAfm(std::string(kAfmDir) + "/" + std::string(font.source_face) + ".afm");
    double expected = 0;
    // AFM widths are thousandths of the font size, so an H of 722 adds 722 * 11 / 1000 = 7.942 pt.
    for (const char* glyph : kGlyphs) expected += afm.by_name.at(glyph) * 11 / 1000.0;
    ASSERT_EQ(tvk_setFont(std::string(font.name), "WinAnsiEncoding", 11), 0);
    EXPECT_NEAR(tvk_stringWidth(kSample), expected, 1e-9);
  }
}

TEST_F(PdfFontsTest, StringWidthCountsSpacingAndScaling) {
  ASSERT_EQ(BeginA4(1), 0);
  tvk_setFont("Helvetica", "WinAnsiEncoding", 10);
  EXPECT_NEAR(tvk_stringWidth("Äöüß"), 23.9, 1e-9);
  EXPECT_EQ(tvk_stringWidth(""), 0);
  tvk_setCharSpacing(0.5);
  tvk_setWordSpacing(2);
  // The value is a percentage and scales the spacings along with the glyphs: 16.9 pt in total
  // becomes 8.45.
  tvk_setHorizontalScaling(50);
  // (a + space + b) at 10 pt, three character spacings less one, one word spacing, half width.
  EXPECT_NEAR(tvk_stringWidth("a b"), ((5.56 + 2.78 + 5.56) + 1.5 + 2 - 0.5) * 0.5, 1e-9);
  tvk_setFont("Courier", "WinAnsiEncoding", 10);
  // Spacing and scaling go back to neutral so that only glyph widths count. Six Courier characters
  // of 6 pt make 36, although the UTF-8 text is 12 bytes long.
  tvk_setCharSpacing(0);
  tvk_setWordSpacing(0);
  tvk_setHorizontalScaling(100);
  EXPECT_NEAR(tvk_stringWidth("ÄÖÜ ß€"), 36, 1e-9);
  // Without an encoding the font's own (StandardEncoding) applies: non-ASCII text becomes "?".
  tvk_setFont("Helvetica", "", 10);
  // The two bytes of the letter give a single "?" of 5.56 pt; one for each byte would give 11.12.
  EXPECT_NEAR(tvk_stringWidth("ä"), 5.56, 1e-9);
}

// The skipped indices 12 and 13 rely on the order of the built-in font list, so reordering that
// list means adapting this loop.
TEST_F(PdfFontsTest, EveryBuiltinFontMeasuresGermanLetters) {
  ASSERT_EQ(BeginA4(1), 0);
  for (int f = 0; f < tvk_kFontCount; ++f) {
    if (f == 12 || f == 13) continue;  // the symbol fonts have no letters
    SCOPED_TRACE(tvk_builtinFontName(f));
    ASSERT_EQ(tvk_setFont(tvk_builtinFontName(f), "WinAnsiEncoding", 10), 0);
    for (const char* letter : {"Ä", "Ö", "Ü", "ä", "ö", "ü", "ß"})
      EXPECT_GT(tvk_stringWidth(letter), 0) << letter;
  }
  EXPECT_EQ(tvk_builtinFontName(41), nullptr);
}

// A font record is identified by name and effective encoding, not by size: Helvetica at 10 pt and
// at 12 pt ends up as the same object 9.
TEST_F(PdfFontsTest, ResourcesAreSharedPerFontAndEncoding) {
  ASSERT_EQ(BeginA4(1), 0);
  tvk_setFont("Helvetica", "WinAnsiEncoding", 10);
  tvk_setFont("Helvetica", "", 10);
  tvk_setFont("Symbol", "WinAnsiEncoding", 10);
  tvk_endPage(1);
  ASSERT_EQ(BeginA4(2), 0);
  tvk_setFont("Helvetica", "WinAnsiEncoding", 12);
  const std::string pdf = Finish();
  // Pages 5 and 7, fonts 9, 10, 11.
  EXPECT_NE(ObjectText(pdf, 5).find("/Font <<\n/Ftvk0 9 0 R\n/Ftvk1 10 0 R\n/Ftvk2 11 0 R\n>>\n"),
            std::string::npos);
  // The second page lists just the font set on it, under the resource name it already had on the
  // first.
  EXPECT_NE(ObjectText(pdf, 7).find("/Font <<\n/Ftvk0 9 0 R\n>>\n"), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 9),
            "9 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /Ftvk0\n/BaseFont /Helvetica\n"
            "/Encoding /WinAnsiEncoding\n>>\nendobj\n");
  EXPECT_EQ(ObjectText(pdf, 10).find("/Encoding"), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 11).find("/Encoding"), std::string::npos);  // Symbol keeps its own
  // Four selections leave three font objects. The line feed in the pattern keeps "/Type
  // /FontDescriptor" from being counted.
  EXPECT_EQ(CountOf(pdf, "/Type /Font\n"), 3);
  int index = -1, same = -1;
  tvk_prepare(0);
  EXPECT_EQ(tvk_findFont("Helvetica", "", &index, &same), 2);
}

// Palatino is not among the 14 standard PDF fonts, so its object has to carry widths and a
// descriptor, which the Helvetica object in the test above does without.
TEST_F(PdfFontsTest, BuiltinMetricsFontsCarryWidthsAndDescriptor) {
  ASSERT_EQ(BeginA4(1), 0);
  tvk_setFont("Palatino-Roman", "WinAnsiEncoding", 10);
  const std::string pdf = Finish();
  const std::string font = ObjectText(pdf, 7);
  EXPECT_NE(font.find("/BaseFont /Palatino-Roman\n/Encoding /WinAnsiEncoding\n/FirstChar 32\n/LastChar 255\n"
                      "/Widths [\n"),
            std::string::npos);
  // 10 is the length of "/Widths [\n", so the cut begins right after the line feed that opens the
  // array.
  const size_t open = font.find("/Widths [\n") + 10;
  const std::string widths = font.substr(open, font.find("]\n", open) - open);
  std::istringstream numbers(widths);
  std::vector<int> values;
  for (int w = 0; numbers >> w;) values.push_back(w);
  // Codes 32 to 255 inclusive are 224 widths; the first value belongs to code 32, hence the shift
  // by 32 below.
  ASSERT_EQ(values.size(), 224u);
  EXPECT_EQ(CountOf(widths, "\n"), 14);  // a line feed before every 16th width
  const gfx::StandardFontMetrics& palatino = *gfx::FindStandardFont("Palatino-Roman");
  for (int c = 32; c < 256; ++c) EXPECT_EQ(values[c - 32], palatino.winansi_widths[c]) << c;
  EXPECT_NE(font.find("/FontDescriptor 8 0 R\n"), std::string::npos);
  EXPECT_EQ(ObjectText(pdf, 8),
            "8 0 obj\n<<\n/Type /FontDescriptor\n/Ascent 726\n/CapHeight 692\n/Descent -281\n/Flags 34\n"
            "/FontBBox [-166 -283 1021 927]\n/FontName /Palatino-Roman\n/ItalicAngle 0\n/StemV 84\n"
            "/XHeight 469\n>>\nendobj\n");
}

TEST_F(PdfFontsTest, UnknownFontsAreReplacedByTimesRoman) {
  // The map is never written, so the lookup for the unknown name must fail in a known way.
  tvk_setFontMap(Path("fontmap.lst").string());
  ASSERT_EQ(BeginA4(1), 0);
  // Substitution counts as success: the call returns 0, and only the reports tell that another
  // font is in use.
  EXPECT_EQ(tvk_setFont("helvetica", "WinAnsiEncoding", 10), 0);
  EXPECT_TRUE(Reported("Font not found: helvetica >> substituting Times-Roman."));
  EXPECT_TRUE(Reported("_tvk_loadExternalFont() Fontmap file not found: " + Path("fontmap.lst").string()));
  EXPECT_NE(Finish().find("/BaseFont /Times-Roman\n"), std::string::npos);
}

TEST_F(PdfFontsTest, FontCapIsEnforced) {
  tvk_setDocumentLimits(0, 1, 0, 0, 0);  // four font records
  ASSERT_EQ(BeginA4(1), 0);
  for (const char* name : {"Helvetica", "Times-Roman", "Courier", "Symbol"})
    EXPECT_EQ(tvk_setFont(name, "WinAnsiEncoding", 10), 0);
  // The fifth different pair needs a fifth record and is refused with 1, without falling back to
  // Times-Roman.
  EXPECT_EQ(tvk_setFont("Courier-Bold", "WinAnsiEncoding", 10), 1);
  EXPECT_TRUE(Reported("Too many fonts: 1. Increase limit by tvk_setDocumentLimits()"));
  EXPECT_EQ(tvk_setFont("Courier", "WinAnsiEncoding", 10), 0);  // a known pair still works
}

TEST_F(PdfFontsTest, FontMapLookup) {
  struct Case {
    const char* name;
    const char* map;  // null: no map file
    // 0 means found, 1 no readable map, 2 a malformed line, and -1 a map that does not list the
    // font.
    int result;
    const char* pfm;
    const char* pfb;
  };
  // With both directives, "a.pfm" has no absolute prefix and becomes "/fonts/pfm/a.pfm", while
  // "/abs/a.pfb" begins with "/" and stays. Without the prefix line the directories are not
  // applied at all. The last case also shows that FontAB must not match FontA.
  const Case kCases[] = {
      {"missing map", nullptr, 1, "", ""},
      {"plain entry", "# fonts\n%x\nFontA (a.pfm) (a.pfb)\n", 0, "a.pfm", "a.pfb"},
      {"directories and prefixes",
       "$Font_Directories (/fonts/pfm) (/fonts/pfb)\r\n$Abs_Path_Prefix (/) (C:)\r\nFontA (a.pfm) "
       "(/abs/a.pfb)\r\n",
       0, "/fonts/pfm/a.pfm", "/abs/a.pfb"},
      {"directories without prefixes", "$Font_Directories (/fonts/pfm) (/fonts/pfb)\nFontA (a.pfm) (a.pfb)\n",
       0, "a.pfm", "a.pfb"},
      {"entry without outline file", "FontA (a.pfm)\n", 2, "", ""},
      {"directories without parentheses", "$Font_Directories /fonts\nFontA (a.pfm) (a.pfb)\n", 2, "", ""},
      {"not listed", "$Other line\nFontB (b.pfm) (b.pfb)\nFontAB (x) (y)\n", -1, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string map = Path(std::string(c.name) + ".lst").string();
    if (c.map != nullptr) pdf_test::WriteFile(map, c.map);
    tvk_setFontMap(map);
    // Fresh strings for each case, so a failed lookup can be seen to leave both empty.
    std::string pfm, pfb;
    EXPECT_EQ(tvk_readFontMap("FontA", &pfm, &pfb), c.result);
    EXPECT_EQ(pfm, c.pfm);
    EXPECT_EQ(pfb, c.pfb);
  }
}

// A pipe or a folder under the map's name is no map, as a missing one; the pipe is never waited on.
TEST_F(PdfFontsTest, FontMapThatIsAPipeOrFolderIsNotFound) {
  ASSERT_EQ(::mkfifo(Path("pipe.lst").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder.lst"));
  for (const char* map : {"pipe.lst", "folder.lst"}) {
    SCOPED_TRACE(map);
    tvk_setFontMap(Path(map).string());
    // Opening a pipe that has no writer blocks, so the lookup runs in a child process and a hang
    // fails this test instead of stopping the whole run.
    const std::optional<std::string> result =
        testsupport::RunInChild([] { return std::to_string(tvk_readFontMap("FontA", nullptr, nullptr)); });
    ASSERT_TRUE(result.has_value()) << "the map's reader waited";
    EXPECT_EQ(*result, "1");
  }
}

TEST_F(PdfFontsTest, ExternalFontIsEmbeddedFromPfmAndPfb) {
  const std::string pfb = std::string(kPfbDir) + "/NimbusSans-Regular.pfb";
  if (!std::filesystem::exists(pfb)) GTEST_SKIP() << pfb << " is not installed";
  pdf_test::WriteFile(Path("NimbusSans-Regular.pfm"), MakePfm("NimbusSans-Regular", 32, 255));
  // The PFM directory comes first, then the PFB directory: the metrics are generated in the test
  // folder, the outlines come from the installed font.
  tvk_setFontDirectories(dir_.string(), kPfbDir);
  ASSERT_EQ(BeginA4(1), 0);
  tvk_beginText(0);
  ASSERT_EQ(tvk_setFont("NimbusSans-Regular", "WinAnsiEncoding", 14), 0);
  EXPECT_NEAR(tvk_stringWidth("Äß"), (667 + 611) * 14 / 1000.0, 1e-9);
  EXPECT_NEAR(tvk_capHeight(), 0.718, 1e-12);
  tvk_text(72, 700, 0, "Eingebettet: Größe (14)");
  ASSERT_EQ(tvk_setFont("NimbusSans-Regular", "", 14), 0);  // second record, same font file
  tvk_text(72, 600, 0, "plain");
  tvk_endText();
  const std::string pdf = Finish();
  // The message is only evaluated when the check fails, so reports_[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(reports_.empty()) << reports_[0].message;
  // Two records with different encodings must share one descriptor and one embedded font file.
  EXPECT_EQ(CountOf(pdf, "/Type /FontDescriptor\n"), 1);
  EXPECT_EQ(CountOf(pdf, "/Length1 "), 1);
  // These are the segment sizes of the installed PFB file, so another release of that font changes
  // them and this check needs new numbers.
  EXPECT_NE(pdf.find("/Length1 896\n/Length2 102573\n/Length3 532\n"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseFont /NimbusSans-Regular\n/Encoding /WinAnsiEncoding\n/FirstChar 32\n"),
            std::string::npos);
  EXPECT_NE(
      pdf.find("/Descent -207\n/Flags 6\n/FontBBox [-100 -212 1010 723]\n/FontName /NimbusSans-Regular\n"
               "/ItalicAngle -12\n"),
      std::string::npos);
  pdf_test::ExpectValidXref(pdf);
  const std::string path = pdf_test::WriteFile(Path("embedded.pdf"), pdf);
  if (pdf_test::HaveTool("qpdf")) {
    const pdf_test::ToolResult r = pdf_test::RunTool("qpdf --check '" + path + "' 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
  if (pdf_test::HaveTool("pdftotext")) {
    // Getting the umlauts back as text shows that the codes written and the declared encoding
    // agree.
    const pdf_test::ToolResult r = pdf_test::RunTool("pdftotext -enc UTF-8 '" + path + "' - 2>&1");
    EXPECT_NE(r.output.find("Eingebettet: Größe (14)"), std::string::npos) << r.output;
  }
  if (pdf_test::HaveTool("pdffonts")) {
    const pdf_test::ToolResult r = pdf_test::RunTool("pdffonts '" + path + "' 2>&1");
    // The column padding is part of the expected text; "yes" stands in the column that tells
    // whether the font is embedded.
    EXPECT_NE(r.output.find("NimbusSans-Regular                   Type 1            WinAnsi          yes"),
              std::string::npos)
        << r.output;
  }
}

// Each broken file must give its own report and then end in the Times-Roman substitution, with the
// call still returning 0.
TEST_F(PdfFontsTest, BadFontFilesFallBackToTimesRoman) {
  struct Case {
    const char* name;
    std::string pfm;  // empty: no PFM file
    std::string pfb;  // empty: no PFB file
    std::string report;
  };
  // A PFB segment starts with byte 128 and a type, then a four-byte length, lowest byte first.
  // Here that is type 1, length 5 and the five bytes "%!PS\r".
  std::string pfb_good = "\x80\x01";
  // The explicit count of 4 is needed because the length contains zero bytes, at which a plain C
  // string would end.
  pfb_good += std::string("\x05\0\0\0", 4) + "%!PS\r";
  const std::string pfm = MakePfm("TestFont", 32, 126);
  // The cut segments announce more than they hold: the text one claims 255 bytes and has 3, the
  // data one claims 16 and has 2.
  const std::vector<Case> kCases = {
      {"PFM shorter than its header", pfm.substr(0, 100), pfb_good,
       "ReadPFM - Not a valid Type1 PFM file:  "},
      {"PFM without its width table", MakePfm("TestFont", 32, 126, 230), pfb_good,
       "_tvk_loadExternalFont() Fontmap file not found: "},
      {"PFM with a bad font name", MakePfm("Test(Font", 32, 126), pfb_good,
       "ReadPFM - Not a valid Type1 PFM file:  "},
      {"PFB missing", pfm, "", "ReadPFB - Unable to open PFB file: "},
      {"PFB without magic", pfm, "%!PS-AdobeFont", "ReadPFB - PFB file invalid (No magic number 128): "},
      {"PFB text segment cut", pfm, std::string("\x80\x01\xFF\0\0\0abc", 9),
       "ReadPFB - ASCII section read error: "},
      {"PFB data segment cut", pfm, pfb_good + std::string("\x80\x02\x10\0\0\0ab", 8),
       "ReadPFB - BINARY section read error: "},
      {"PFB unknown segment", pfm, pfb_good + std::string("\x80\x07", 2), "ReadPFB - Unknown field type: 7"},
  };
  tvk_setFontDirectories(dir_.string(), dir_.string());
  tvk_setFontMap(Path("fontmap.lst").string());
  ASSERT_EQ(BeginA4(1), 0);
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new name for each case keeps an earlier case's files or font record from answering for
    // this one.
    const std::string name = "TestFont" + std::to_string(n++);
    if (!c.pfm.empty()) pdf_test::WriteFile(Path(name + ".pfm"), c.pfm);
    if (!c.pfb.empty()) pdf_test::WriteFile(Path(name + ".pfb"), c.pfb);
    // Without this, a report left by an earlier case could satisfy the checks below.
    reports_.clear();
    EXPECT_EQ(tvk_setFont(name, "WinAnsiEncoding", 10), 0);
    EXPECT_TRUE(Reported(c.report)) << (reports_.empty() ? "" : reports_[0].message);
    EXPECT_TRUE(Reported("Font not found: " + name + " >> substituting Times-Roman."));
  }
  const std::string pdf = Finish();
  // All eight failures end in the same substitute record, so the document holds a single font
  // object.
  EXPECT_EQ(CountOf(pdf, "/Type /Font\n"), 1);
  EXPECT_NE(pdf.find("/BaseFont /Times-Roman\n"), std::string::npos);
}

}  // namespace
