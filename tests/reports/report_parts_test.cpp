/*
 * Checks printed report parts through a recording canvas, which keeps the drawing calls as a list
 * of items. PartTextsOf, FindText and StrokesOf turn that list into texts and lines with their
 * boxes and pens, so the tests compare exact positions instead of pixels. Fixture tests set
 * document fields or settings first, then construct a part, print it and read the items. Lines are
 * checked in 0.01 mm and text boxes in twips, both with y pointing up, so a place further down the
 * page has a more negative y.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/beat_class.h"
#include "document/document_strings.h"
#include "document/event_list.h"
#include "document/heart_rate_trend.h"
#include "document/patient_birth_date.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "gfx/recording_canvas.h"
#include "platform/resources.h"
#include "reports/parts/print_hr_events_page.h"
#include "reports/parts/print_report.h"
#include "reports/print_hr_trend_chart.h"
#include "reports/print_time_axis.h"
#include "reports/printer_base.h"
#include "reports/report_part_resources.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "support/comma_decimal_locale.h"
#include "support/screen_golden.h"
#include "views/ecg_strip_painter.h"
#include "views/view_resources.h"

namespace {

using reporttest::PrinterDevice;
using reporttest::ReportPartTest;

// A part that only exposes the base's frame and helpers.
class FramePart : public TPrinter {
 public:
  using TPrinter::TextBox;
  using TPrinter::TPrinter;
};

// Returns copies in drawing order, so the result stays valid after the canvas is gone.
std::vector<gfx::rec::Text> PartTextsOf(const gfx::RecordingCanvas& dc) {
  std::vector<gfx::rec::Text> texts;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* text = std::get_if<gfx::rec::Text>(&item)) texts.push_back(*text);
  return texts;
}

// Compares the whole text, not a part of it, and returns the first match in drawing order. A text
// printed twice therefore yields the box of its first printing.
std::optional<gfx::rec::Text> FindText(const gfx::RecordingCanvas& dc, const std::string& wanted) {
  for (const gfx::rec::Text& text : PartTextsOf(dc))
    if (text.text == wanted) return text;
  return std::nullopt;
}

// The pen is the one selected when the line was drawn, which lets tests check colour and width per
// line.
struct Stroke {
  gfx::Point from;
  gfx::Point to;
  gfx::Pen pen;
};

// Every MoveTo/LineTo pair with the pen it was drawn with.
std::vector<Stroke> StrokesOf(const gfx::RecordingCanvas& dc) {
  std::vector<Stroke> strokes;
  // Pen and position hold default values until the first SelectPen or MoveTo, so a line drawn
  // before either would be reported with those defaults.
  gfx::Pen pen;
  gfx::Point at;
  for (const gfx::DisplayItem& item : dc.Items()) {
    if (const auto* select = std::get_if<gfx::rec::SelectPen>(&item)) pen = select->pen;
    if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) at = move->to;
    if (const auto* line = std::get_if<gfx::rec::LineTo>(&item)) {
      strokes.push_back({at, line->to, pen});
      // The end of a line is the start of the next: MoveTo a, LineTo b, LineTo c gives the two
      // strokes a-b and b-c.
      at = line->to;
    }
  }
  return strokes;
}

// Base: units, texts, state

TEST(TPrinter, HimetricToTwipsTruncatesTowardZero) {
  struct Case {
    int value;
    int want;
  };
  // Twips are value * 1440 / 2540: 1016 gives exactly 576, while 500 gives 283.46 and is cut to
  // 283. The case -500 tells truncation from rounding down, which would give -284.
  constexpr Case kCases[] = {{1016, 576}, {1270, 720}, {500, 283}, {18500, 10488}, {-500, -283}, {0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TPrinter::HimetricToTwips(c.value), c.want);
  }
}

TEST(TPrinter, FixedToTextHasNoLeadingZeroAndKeepsTheSign) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  // Rounding comes before the leading zero is dropped: 0.96 with one decimal becomes "1.0", not
  // ".10" or ".9". A negative value that rounds to zero loses its sign, so -0.01 prints as ".0".
  constexpr Case kCases[] = {
      {0.5, 1, ".5"},   {72.5, 1, "72.5"},   {12.5, 1, "12.5"}, {0.04, 2, ".04"}, {0.96, 1, "1.0"},
      {-0.5, 1, "-.5"}, {-72.5, 1, "-72.5"}, {-0.01, 1, ".0"},  {0.0, 1, ".0"},
  };
  TPrinter part;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(part.FixedToText(c.value, c.decimals), c.want);
  }
  EXPECT_EQ(part.IntToText(-17), "-17");
}

// Legends and thresholds of a German report take the comma; the process locale plays no part.
TEST(TPrinter, GermanPagesWriteDecimalsWithAComma) {
  const testsupport::ScopedCommaDecimalLocale comma;
  // The packs get a name and no texts here, so the decimal sign has to follow from which pack is
  // selected, not from a string in it.
  platform::ResourcePack english("ZK470Eng");
  platform::ResourcePack german("ZK470Ger");
  static constexpr const char* kPauseLabels[] = {"1.0", "1.5"};
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* half;
    const char* negative;
    const char* speed;
    const char* pause;
  };
  // ThresholdText is called with index 1 and so takes the second label, "1.5". The German case
  // expects the comma in that label too, although the label itself is written with a point.
  const Case kCases[] = {{"English", &english, ".5", "-72.5", "12.5", "(>1.5 s)"},
                         {"German", &german, ",5", "-72,5", "12,5", "(>1,5 s)"}};
  // This test runs without the fixture, whose TearDown resets the resources, so it keeps the pack
  // found at the start and puts it back at the end. The local packs would otherwise still be
  // selected after they are destroyed.
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  TPrinter part;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    EXPECT_EQ(part.FixedToText(0.5, 1), c.half);
    EXPECT_EQ(part.FixedToText(-72.5, 1), c.negative);
    EXPECT_EQ(part.FixedToText(12.5, 1), c.speed);
    EXPECT_EQ(TPrintReport::ThresholdText("(>", 1, kPauseLabels, " s"), c.pause);
  }
  platform::Resources().SetLanguagePack(before);
}

TEST(TPrinter, CleanTextDropsShortQuotedTextsAndCutsAtControlCharacters) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Length counts in characters, not bytes: "'äb" has four bytes in UTF-8, as many as "'abc", yet
  // it is dropped and the other is kept. The text with \x01 is split into two literals because a
  // hex escape takes in every hex digit that follows, and "cd" would become part of it. With two
  // control characters the first one decides, so "x\x13y\x01" leaves "x".
  constexpr Case kCases[] = {
      {"'ab", ""},
      {"'", ""},
      {"'äb", ""},
      {"'abc", "'abc"},
      {"ab\x01"
       "cd",
       "ab"},
      {"x\x13y\x01", "x"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // CleanText changes its argument in place, so it needs a string of its own rather than the
    // table's literal.
    std::string text = c.text;
    TPrinter::CleanText(text);
    EXPECT_EQ(text, c.want);
  }
}

TEST_F(ReportPartTest, MarginsComeFromTheDocumentsMarginTexts) {
  struct Case {
    const char* left;
    const char* top;
    int want_left;
    int want_top;
  };
  // The texts are inches, converted with 2540 units each: "0.4" gives 1016 and "0,45" gives 1143.
  // A text without a number counts as 0. The top margin 0.984 gives 2499.36, cut to 2499, while
  // the same left margin is held at kMaxLeftMargin.
  constexpr Case kCases[] = {{"0.4", "0.5", 1016, 1270},
                             {"none", "1", 0, 2540},
                             {"", " 0.25", 0, 635},
                             // As a German user types them.
                             {"0,45", "1,5", 1143, 3810},
                             // Wider than the A4 sheet holds beside the body: the widest it holds.
                             {"0.984", "0.984", TPrinter::kMaxLeftMargin, 2499}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.left);
    doc_->GetSettings().SetText(SettingKey::kSetupMarginsLeft, c.left);
    doc_->GetSettings().SetText(SettingKey::kSetupMarginsTop, c.top);
    // The part is made after the settings are stored, once per case, so that its margins come from
    // this case's texts.
    const TPrinter part(0, doc_.get(), -1, nullptr);
    EXPECT_EQ(part.GetLeftMargin(), c.want_left);
    EXPECT_EQ(part.GetTopMargin(), c.want_top);
    EXPECT_EQ(part.GetLeftMarginTwips(), TPrinter::HimetricToTwips(c.want_left));
    EXPECT_EQ(part.XToPage(0), c.want_left);
    // Page y points up from the sheet's top edge, so the body's origin lies at minus the top
    // margin.
    EXPECT_EQ(part.YToPage(0), -c.want_top);
  }
}

TEST_F(ReportPartTest, PageAndTwipsPositionsAddOffsetsAndMargins) {
  TPrinter part(0, doc_.get(), -1, nullptr);
  EXPECT_EQ(part.GetLeftMarginTwips(), 576);
  EXPECT_EQ(part.GetTopMarginTwips(), 720);
  part.SetOffset(500, 3000);
  EXPECT_EQ(part.XToPage(100), 1016 + 500 + 100);
  EXPECT_EQ(part.YToPage(100), -(1270 + 3000 + 100));
  // A larger y in the block lies lower on the sheet and so has the smaller page value.
  EXPECT_LT(part.YToPage(200), part.YToPage(100));
  EXPECT_EQ(part.XToTwips(18500), 576 + 283 + 10488);
  // Margin, offset and position are converted one by one and then added: 720 + 1700 + 283 = 2703.
  // Converting the sum 4770 at once would give 2704, so code that compares text boxes exactly has
  // to add the parts in the same way.
  EXPECT_EQ(part.YToTwips(500), -720 - 1700 - 283);
}

// A part made without a document serves as an element inside a page, so the base's PrintPage must
// leave the canvas untouched: not even a pen or font selection is recorded.
TEST_F(ReportPartTest, DefaultConstructedPartPrintsNoFrame) {
  gfx::RecordingCanvas dc(PrinterDevice());
  TPrinter element;
  element.PrintPage(dc, info_, 1);
  EXPECT_TRUE(dc.Items().empty());
}

TEST_F(ReportPartTest, FramePrintingRestoresPenFontAndMapping) {
  FillPatient();
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  // Dotted, three wide and of an odd colour, so that a frame which gave back some default pen
  // would not pass by chance.
  const gfx::Pen pen{gfx::PenStyle::kDot, 3, 0x123456};
  dc.SelectPen(pen);
  const gfx::Font font = dc.GetFont();
  for (int full : {0, 1}) {
    FramePart part(full, doc_.get(), -1, nullptr);
    part.PrintPage(dc, info_, 1);
    EXPECT_EQ(dc.GetPen(), pen);
    EXPECT_EQ(dc.GetFont(), font);
    EXPECT_EQ(dc.GetMapMode(), gfx::MapMode::kHiMetric);
    EXPECT_EQ(part.GetXOffset(), 0);
    // Unlike pen, font and mapping, the part's own y offset is not given back: it stays at the
    // footer's place, 25500 below the margin corner. Code that goes on using the part after
    // PrintPage has to set its offset again.
    EXPECT_EQ(part.GetYOffset(), 25500);
  }
}

// The page ends inside the printable area the device reports, with its footer 255 mm below the
// margin corner as on A4: where the sheet is shorter (Letter with a printer's margins) the whole
// page is lifted into the top margin, so that the footer keeps its place below the body and covers
// none of it. Where the whole top margin is not enough the page prints smaller; a page of
// true-scale ECG keeps its size and its footer moves up to the printable area's end instead.
TEST_F(ReportPartTest, ThePageEndsInsideThePrintableArea) {
  struct Case {
    const char* name;
    int height_px;    // printable height at 600 dpi
    bool true_scale;  // a page of ECG strips
    int want_lift;    // 0.01 mm
    int want_scale;   // thousandths
    int want_top;     // 0.01 mm below the margin corner
  };
  // The need is 1270 + 25500 + 550 = 27320. With 5900 px, 5900 * 2540 / 600 = 24976 are printable
  // and 2344 are lacking. The lift takes 1270 of them, the whole top margin. A scaled page then
  // prints at 24976 / 26050 = 0.958; a true-scale page moves its footer up by the other 1074, to
  // 24426.
  const Case kCases[] = {
      {"A4 sheet", 7016, false, 0, 1000, 25500},
      {"A4 with printer margins of 4.2 mm", 6817, false, 0, 1000, 25500},
      {"Letter sheet", 6600, false, 0, 1000, 25500},
      // 266.7 mm printable; the page needs the top margin of 12.7 mm, 255 mm and the footer's 5.5 mm.
      {"Letter with printer margins of 6.35 mm", 6300, false, 650, 1000, 25500},
      {"the same, strips", 6300, true, 650, 1000, 25500},
      // 254 mm printable: 19.2 mm lacking, more than the top margin of 12.7 mm; 260.5 mm from the
      // header's top to the footer's end in 254 mm.
      {"Letter with printer margins of 12.7 mm", 6000, false, 1270, 975, 25500},
      {"the same, strips", 6000, true, 1270, 1000, 24850},
      // 249.76 mm printable.
      {"a sheet shorter still", 5900, false, 1270, 958, 25500},
      {"the same, strips", 5900, true, 1270, 1000, 24426},
  };
  // Differs from the fixture's 12 pages; the footer is looked up below by its text "3/15".
  info_.current_page = 3;
  info_.max_page = 15;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.height_px));
    gfx::DeviceInfo device = PrinterDevice();
    device.height_px = c.height_px;
    // The height in millimetres still describes the full A4 sheet and would contradict the
    // shortened pixel height, so it is cleared; the expected values rest on pixels and dpi.
    device.height_mm = 0;
    gfx::RecordingCanvas dc(device);
    PreparePage(dc);
    // Lets one frame play both kinds of page: the override answers with the case's flag, which
    // decides between shrinking the page and moving the footer.
    struct Part : FramePart {
      Part(CZK470Doc* doc, bool true_scale) : FramePart(1, doc, -1, nullptr), true_scale_(true_scale) {}
      bool KeepsTrueScale() const override { return true_scale_; }
      bool true_scale_;
    } part(doc_.get(), c.true_scale);
    part.PrepareDC(dc, info_);
    part.PrintPage(dc, info_, 1);
    EXPECT_EQ(part.PageLift(dc), c.want_lift);
    EXPECT_EQ(dc.GetPageScale(), c.want_scale);
    // The lift moves the origin up, in device pixels and reduced by the page scale: 650 at full
    // scale gives 650 * 600 / 2540 = 153 px, so the origin is at -153.
    EXPECT_EQ(dc.GetViewportOrg().y, -static_cast<int>(int64_t{c.want_lift} * c.want_scale * device.dpi_y /
                                                       (int64_t{gfx::Canvas::kTrueScale} * 2540)));
    EXPECT_EQ(part.GetYOffset(), c.want_top);
    // Twips, y up from the page's top edge, to device pixels of the lifted and scaled page.
    const auto device_y = [&](int twips) {
      // For example -1440 twips, one inch below the top edge, are 600 px at full scale, and 447 px
      // once the origin has been lifted by 153.
      return static_cast<int>(-int64_t{twips} * c.want_scale / gfx::Canvas::kTrueScale * device.dpi_y /
                              1440) +
             dc.GetViewportOrg().y;
    };
    for (const char* text : {"3/15", "KESTROVA ZK-470 Holter-ECG V 2.04"}) {
      SCOPED_TRACE(text);
      const std::optional<gfx::rec::Text> printed = FindText(dc, text);
      ASSERT_TRUE(printed.has_value());
      // With y pointing up, the smaller of the two values is the lower edge, whichever way round
      // the box is stored.
      const int bottom_px = device_y(std::min(printed->bounds.top, printed->bounds.bottom));
      EXPECT_LE(bottom_px, c.height_px);
      // The lower bound catches a footer that fits just because it slid up into the body: at 6300
      // px it must end below pixel 5670.
      EXPECT_GT(bottom_px, c.height_px * 9 / 10);
    }
    // Nothing is lifted above the printable area: the header stays whole.
    for (const gfx::rec::Text& text : PartTextsOf(dc))
      EXPECT_GE(device_y(std::max(text.bounds.top, text.bounds.bottom)), 0) << text.text;
    const std::vector<Stroke> strokes = StrokesOf(dc);
    ASSERT_FALSE(strokes.empty());
    // The footer's line is the last line a frame draws, hence back(). Strokes are recorded before
    // lift and scale, so the position is compared in plain page units.
    EXPECT_EQ(strokes.back().from.y, -(1270 + c.want_top)) << "the footer's line";
  }
}

TEST_F(ReportPartTest, ASingleLineWiderThanItsBoxPrintsSmallerDownToTwoThirds) {
  struct Case {
    const char* name;
    const char* text;
    int box;  // block units (0.01 mm)
    uint32_t format;
    bool smaller;  // printed in a smaller font
    bool fits;     // its cell within the box
  };
  // The cases cover the stages of fitting: a text that fits keeps its font, a slightly wide one
  // shrinks until it fits, and a much too wide one stops shrinking and is clipped. Word-wrapped
  // text takes no part in the shrinking and is clipped at its full size.
  const Case kCases[] = {
      {"fits as it is", "Kanal 1", 2000, TPrinter::kCentredText, false, true},
      {"a little too wide", "Channel 1", 1200, TPrinter::kCentredText, true, true},
      {"right-aligned", "Max./Stunde", 1500, TPrinter::kRightText, true, true},
      {"far too wide: cut at two thirds", "Absolute arrhythmia and more", 1500, TPrinter::kLeftText, true,
       false},
      {"word-wrapped text keeps its size and is cut", "Trigeminus", 500, 0x10, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    gfx::Font font;
    // A negative height is a character height, here 180 twips or 9 points. Smaller print therefore
    // has the larger number, which turns the comparisons below around.
    font.height = -180;
    dc.SelectFont(font);
    FramePart part(0, doc_.get(), -1, nullptr);
    part.TextBox(dc, c.text, 1000, 1000 + c.box, 0, 400, c.format);
    const std::optional<gfx::rec::Text> printed = FindText(dc, c.text);
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(dc.GetFont(), font) << "the font is given back";
    // The last font selected is the caller's again; the one before it printed the text.
    std::vector<int32_t> heights;
    for (const gfx::DisplayItem& item : dc.Items())
      if (const auto* selected = std::get_if<gfx::rec::SelectFont>(&item))
        heights.push_back(selected->font.height);
    if (c.smaller) {
      // At least three selections are needed: the test's own font, a smaller one and the test's
      // font again.
      ASSERT_GE(heights.size(), 3u);
      const int32_t used = heights[heights.size() - 2];
      EXPECT_GT(used, -180);
      // The limit is -117, a little beyond two thirds, which would be -120; the slack leaves room
      // for rounding of the font height.
      EXPECT_LE(used, -180 * 65 / 100);
      EXPECT_EQ(heights.back(), -180);
    } else {
      // The one selection is the test's own above, so TextBox did not touch the font at all.
      EXPECT_EQ(heights.size(), 1u);
    }
    // A clip is recorded just when the text does not fit, so a missing clip stands for a cell
    // within its box.
    EXPECT_EQ(!printed->clip.has_value(), c.fits);
  }
}

TEST_F(ReportPartTest, PartTextsDoNotContradictTheDocumentsOrTheScreens) {
  for (const char* name : {"ZK470Eng", "ZK470Ger"}) {
    SCOPED_TRACE(name);
    // The document's, the screens' and the report's texts go into one pack, so that an id worded
    // differently by two of them can show up as a conflict.
    platform::ResourcePack pack(name);
    document::AddDocumentTexts(pack);
    AddViewResources(pack);
    AddReportPartResources(pack);
    EXPECT_TRUE(pack.Conflicts().empty());
    // The offsets 2 and 1 match the codes that FillPatient stores for sex and pacemaker: the texts
    // are numbered from a base id upwards by code.
    for (const int id :
         {kIdsLabelName, kIdsSexNone + 2, kIdsPacemakerNo + 1, kIdsHREventsTitle, kIdsCountColumn})
      EXPECT_TRUE(pack.FindString(id).has_value()) << id;
  }
}

// Page header and footer

TEST_F(ReportPartTest, HeaderAndFooterGolden) {
  FillPatient();
  struct Case {
    const char* name;
    int full;
    bool header;
  };
  constexpr Case kCases[] = {
      {"page_header_full", 1, true}, {"page_header_short", 0, true}, {"page_footer", 0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    // Drops what PreparePage recorded, so the golden lines hold the part's own drawing.
    dc.Clear();
    FramePart part(c.full, doc_.get(), -1, nullptr);
    if (c.header) {
      part.PrintHeader(dc, info_);
    } else {
      // The footer is printed without a header before it, so its golden does not depend on state a
      // header might leave behind.
      part.PrintFooter(dc, info_);
    }
    testsupport::ExpectScreenGolden("reports", c.name, dc.Lines());
    if (c.header) EXPECT_TRUE(FindText(dc, "Müßig Jürgen").has_value());
  }
}

TEST_F(ReportPartTest, HeaderValuesFollowThePatientRecord) {
  FillPatient();
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  FramePart part(1, doc_.get(), -1, nullptr);
  part.PrintHeader(dc, info_);
  // The age is 65, not 66: the patient was born on 25 March 1960 and the clock stands at 4 March
  // 2026, before that year's birthday. The "-" is the height, which FillPatient leaves at 0.
  for (const char* text : {"Cardiology Practice Dr. Weber", "01.03.2026 10:30:00", "4711-B", "25.03.1960",
                           "K3", "65 years", "yes", "male", "72.5 kg", "-", "ZK-470 2.04", "Engine 5.1"})
    EXPECT_TRUE(FindText(dc, text).has_value()) << text;

  // The short header shows the name and the number on one row and nothing of the rest.
  gfx::RecordingCanvas short_dc(PrinterDevice());
  PreparePage(short_dc);
  FramePart short_part(0, doc_.get(), -1, nullptr);
  short_part.PrintHeader(short_dc, info_);
  const std::optional<gfx::rec::Text> number = FindText(short_dc, "4711-B");
  const std::optional<gfx::rec::Text> name = FindText(short_dc, "Müßig Jürgen");
  // Both values must exist before they are dereferenced below, so this is an ASSERT and not an
  // EXPECT.
  ASSERT_TRUE(number && name);
  // Equal tops of the two boxes mean the same row.
  EXPECT_EQ(number->draw_rect.top, name->draw_rect.top);
  EXPECT_FALSE(FindText(short_dc, "K3").has_value());
  EXPECT_FALSE(FindText(short_dc, "Sex").has_value());
}

TEST_F(ReportPartTest, HeaderBirthDateKeepsItsCenturyInATwoDigitYearLocale) {
  // The C locale's short date: "03/25/60" would not say which century the patient was born in.
  class TwoDigitYears : public platform::Locale {
   public:
    std::string FormatTime(int hour, int minute, int second) const override {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
      return buf;
    }
    std::string FormatShortDate(int year, int month, int day) const override {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month, day, year % 100);
      return buf;
    }
    std::string AmDesignator() const override { return ""; }
    std::string PmDesignator() const override { return ""; }
  } locale;
  // The locale is a local object, while the print locale is a pointer kept for the whole process.
  // It is set back to the fixture's locale right after printing, before this object goes out of
  // scope.
  SetPrintLocale(&locale);
  FillPatient();
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  FramePart part(1, doc_.get(), -1, nullptr);
  part.PrintHeader(dc, info_);
  SetPrintLocale(&locale_);
  // The order of day, month and separator still comes from the locale; just the year is widened to
  // four digits.
  EXPECT_TRUE(FindText(dc, "03/25/1960").has_value());
  EXPECT_FALSE(FindText(dc, "03/25/60").has_value());
  // The recording's start keeps the locale's own form.
  EXPECT_TRUE(FindText(dc, "03/01/26 10:30:00").has_value());
}

// One rule for the birth date of every page and letter: only a date before the recording's day
// was entered; a new record's own day, or none, prints neither a date nor an age (nor "years").
TEST_F(ReportPartTest, HeaderPrintsNoBirthDateOrAgeThatWasNeverEntered) {
  FillPatient();  // recorded 1 March 2026, printed 4 March 2026
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    const char* date;
    const char* age;
  };
  // The limit is the recording's day, not the print day: 46081 passes and 46082 does not. The last
  // case carries the same day number as the first and differs in its status, so the status alone
  // must keep the date out.
  const Case kCases[] = {
      {"entered", {0, 22000.0}, "25.03.1960", "65 years"},
      {"the day before the recording", {0, 46081.0}, "28.02.2026", "0 years"},
      {"the recording's day", {0, 46082.0}, "", ""},
      {"the print day, as a record made today holds it", {0, 46085.0}, "", ""},
      {"none", document::kNullDateTime, "", ""},
      {"not a date", {1, 22000.0}, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The field is overwritten before the part is made and printed, while the recording's date
    // stays at 1 March for every case.
    doc_->GetPatientData().birth_date = c.birth;
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    FramePart part(1, doc_.get(), -1, nullptr);
    part.PrintHeader(dc, info_);
    // What the value column of the birth-date and age rows holds.
    const auto value_at = [&](int y) {
      std::string texts;
      for (const gfx::rec::Text& text : PartTextsOf(dc))
        if (text.draw_rect.left == part.XToTwips(11900) && text.draw_rect.top == part.YToTwips(y))
          texts += text.text;
      return texts;
    };
    EXPECT_EQ(value_at(700), c.date);
    EXPECT_EQ(value_at(1200), c.age);
  }
}

// Printed dates follow the program's language, as the letter's do, and not the desktop's locale
// (here none: the C library's, which writes 03/01/26 and would put it on a German page).
TEST_F(ReportPartTest, PrintedDatesFollowTheProgramsLanguage) {
  FillPatient();
  // With no print locale set, the form of dates and times has to follow the selected language
  // pack, which the loop changes.
  SetPrintLocale(nullptr);
  const platform::ResourcePack english("ZK470Eng");
  const platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* start;
    const char* birth;
    const char* printed;
  };
  const Case kCases[] = {
      {"German", &german, "01.03.2026 10:30:00", "25.03.1960", " 04.03.2026 14:05:09"},
      {"English", &english, "03/01/2026 10:30:00 AM", "03/25/1960", " 03/04/2026 2:05:09 PM"},
      {"no language pack: the program's own texts", nullptr, "03/01/2026 10:30:00 AM", "03/25/1960",
       " 03/04/2026 2:05:09 PM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    FramePart part(1, doc_.get(), -1, nullptr);
    part.PrintHeader(dc, info_);
    part.PrintFooter(dc, info_);
    EXPECT_TRUE(FindText(dc, c.start).has_value()) << c.start;
    EXPECT_TRUE(FindText(dc, c.birth).has_value()) << c.birth;
    // The title gets its time when the footer is printed. The comparison is limited to the end of
    // the title, because the words before the date are not what this test is about.
    EXPECT_TRUE(part.GetTitle().ends_with(c.printed)) << part.GetTitle();
  }
  // The packs are local, so the selection is taken back before they are destroyed; the fixture's
  // locale is put back as well.
  platform::Resources().SetLanguagePack(nullptr);
  SetPrintLocale(&locale_);
}

TEST_F(ReportPartTest, HeaderMeasuresAndCodesTable) {
  struct Case {
    const char* name;
    int units;
    int sex;
    double weight;
    double height;
    const char* want_sex;
    const char* want_weight;
    const char* want_height;
  };
  // The measures are written with five decimals and then shortened by four characters: 160.25
  // becomes "160.25000" and then "160.2". A weight of 0 prints "-" and sex code 0 does too. An
  // unknown unit code such as 7 leaves the number bare, as ".5" without a leading zero.
  constexpr Case kCases[] = {
      {"metric", 0, 1, 72.5, 180.0, "female", "72.5 kg", "180.0 cm"},
      // The last four of five decimals are cut, not rounded.
      {"imperial", 1, 0, 160.25, 70.0, "-", "160.2 lb", "70.0 in"},
      {"no unit", 7, 2, 0.0, 0.5, "male", "-", ".5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Runs again for every case, so that the fields a case does not set have the same values each
    // time.
    FillPatient();
    doc_->GetSettings().SetInt(SettingKey::kUnits, c.units);
    doc_->GetPatientData().sex = c.sex;
    doc_->GetPatientData().weight = c.weight;
    doc_->GetPatientData().height = c.height;
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    FramePart part(1, doc_.get(), -1, nullptr);
    part.PrintHeader(dc, info_);
    for (const char* text : {c.want_sex, c.want_weight, c.want_height})
      EXPECT_TRUE(FindText(dc, text).has_value()) << text;
  }
}

TEST_F(ReportPartTest, FooterPageTextEndsAtTheRightAndTitleTakesThePrintTime) {
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  FramePart part(0, doc_.get(), -1, nullptr);
  part.PrintFooter(dc, info_);
  const std::optional<gfx::rec::Text> page = FindText(dc, "3/12");
  ASSERT_TRUE(page.has_value());
  // The right edge of the box is fixed at 18150 from the margin and the text is right-aligned, so
  // longer page numbers grow to the left.
  EXPECT_EQ(page->draw_rect.right, part.XToTwips(18150));
  EXPECT_EQ(page->draw_format, TPrinter::kRightText);
  // The time is the fixture's manual clock, not the machine's, which makes the exact comparison
  // possible.
  EXPECT_EQ(part.GetTitle(), "Printed on 04.03.2026 14:05:09");

  // The product's name and version are the program's own; the kind of report it names speaks
  // the page's language, beside its German words ("Langzeit-EKG-Befund").
  platform::ResourcePack german("ZK470Ger");
  // The selected pack deliberately holds other texts under both ids. If name or version were
  // looked up in the language pack first, "Anderer Titel" and "9.99" would appear in the footer.
  german.AddStrings(std::vector<platform::StringEntry>{{TPrinter::kAppTitleString, "Anderer Titel"},
                                                       {TPrinter::kVersionString, "9.99"}});
  AddReportPartResources(german);
  platform::Resources().SetLanguagePack(&german);
  gfx::RecordingCanvas german_dc(PrinterDevice());
  PreparePage(german_dc);
  FramePart german_part(0, doc_.get(), -1, nullptr);
  german_part.PrintFooter(german_dc, info_);
  // Name and version come from the program's own pack, while "Holter-ECG" inside the name is
  // replaced by the German "Langzeit-EKG".
  EXPECT_TRUE(FindText(german_dc, "KESTROVA ZK-470 Langzeit-EKG V 2.04").has_value());
  EXPECT_FALSE(FindText(german_dc, "KESTROVA ZK-470 Holter-ECG V 2.04").has_value());
  EXPECT_EQ(TPrinter::ProgramText(), "KESTROVA ZK-470 Langzeit-EKG V 2.04");
  EXPECT_EQ(german_part.GetTitle(), "Gedruckt am 04.03.2026 14:05:09");
  // Reading the program's own texts must not leave the lookup switched to them, or the texts that
  // follow would lose the selected language.
  EXPECT_FALSE(platform::Resources().UsingExeResources());
}

// Time axis

struct Mark {
  int32_t second;  // position: the axis is one 0.01 mm per second of the span
  // Set to 1 on full hours, even where the label is empty; such marks are drawn longer and wider.
  // The text itself appears on fewer of them.
  int labelled;
  const char* label;
};

TEST_F(ReportPartTest, TimeAxisMarksTable) {
  struct Case {
    const char* name;
    int start_hour;
    int start_minute;
    int length_minutes;
    std::vector<Mark> want_first;  // the first marks, in order
    size_t want_count;
  };
  // Marks stand on round clock times, not at fixed distances from the start: from 10:25 the first
  // is 10:30 at 300 s and the full hour 11:00 is at 2100 s. Short spans have a mark every ten
  // minutes and a number on even hours. Start and end of the span get none, so 08:00 to 09:00
  // gives five marks, and 48 hours in 20-minute steps give 144 - 1 = 143.
  const Case kCases[] = {
      {"10:25 for an hour: no label on the odd first hour",
       10,
       25,
       60,
       {{300, 0, ""}, {900, 0, ""}, {1500, 0, ""}, {2100, 1, ""}, {2700, 0, ""}, {3300, 0, ""}},
       6},
      {"09:25 for three hours: labels on 10 and 12",
       9,
       25,
       180,
       {{300, 0, ""},
        {900, 0, ""},
        {1500, 0, ""},
        {2100, 1, "10"},
        {2700, 0, ""},
        {3300, 0, ""},
        {3900, 0, ""},
        {4500, 0, ""},
        {5100, 0, ""},
        {5700, 1, ""},
        {6300, 0, ""},
        {6900, 0, ""},
        {7500, 0, ""},
        {8100, 0, ""},
        {8700, 0, ""},
        {9300, 1, "12"}},
       18},
      {"08:00: the first mark at 08:10, none at the end",
       8,
       0,
       60,
       {{600, 0, ""}, {1200, 0, ""}, {1800, 0, ""}, {2400, 0, ""}, {3000, 0, ""}},
       5},
      {"48 hours: 20-minute marks, every fourth hour",
       8,
       0,
       2880,
       {{1200, 0, ""},
        {2400, 0, ""},
        {3600, 1, ""},
        {4800, 0, ""},
        {6000, 0, ""},
        {7200, 1, "10"},
        {8400, 0, ""},
        {9600, 0, ""},
        {10800, 1, ""},
        {14400, 1, ""},
        {18000, 1, ""},
        {21600, 1, "14"}},
       143},
      {"an empty span has no marks", 8, 0, 0, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Times of day are stored as a fraction of a day, so minutes are divided by 1440.
    doc_->GetRecordingData().start_time = {0, (c.start_hour * 60 + c.start_minute) / 1440.0};
    doc_->SetPrintSpanStartMinute(0);
    doc_->SetPrintSpanLength(c.length_minutes);
    // The axis is made as wide as the span has seconds, so a mark's position equals its time in
    // seconds from the start.
    TPrintTimeAxis axis(doc_.get(), 0, 0, c.length_minutes * 60, 500);
    axis.BuildMarks();
    const std::vector<TTimeAxisMark>& marks = axis.Marks();
    EXPECT_EQ(marks.size(), c.want_count);
    std::vector<Mark> got;
    for (const TTimeAxisMark& mark : marks) {
      // The long case lists its minor marks of the first two hours only.
      if (c.length_minutes > 1440 && mark.labelled == 0 && mark.position > 9600) continue;
      // Leaves the loop before another mark is added, which keeps the index got.size() - 1 below
      // within want_first.
      if (got.size() == c.want_first.size()) break;
      got.push_back({mark.position, mark.labelled, ""});
      EXPECT_EQ(mark.label, c.want_first[got.size() - 1].label) << mark.position;
    }
    ASSERT_EQ(got.size(), c.want_first.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].second, c.want_first[i].second) << i;
      EXPECT_EQ(got[i].labelled, c.want_first[i].labelled) << i;
    }
  }
}

TEST_F(ReportPartTest, TimeAxisDrawsOnlyMarksInsideItsWidth) {
  // The recording starts at 10:25, so the full hour 11:00 is 2100 s in and is the fourth mark,
  // strokes[3] below.
  doc_->GetRecordingData().start_time = {0, (10 * 60 + 25) / 1440.0};
  doc_->SetPrintSpanLength(60);
  TPrintTimeAxis axis(doc_.get(), 2650, 10500, 3600, 500);
  axis.SetOffset(0, 3000);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  // Draw builds the marks itself; unlike in the table test, no call of BuildMarks comes before it.
  axis.Draw(dc, info_);
  // 11:30 (t 3900) lies beyond the span and is not built; every drawn mark starts on the axis line.
  const std::vector<Stroke> strokes = StrokesOf(dc);
  ASSERT_EQ(strokes.size(), 6u);
  // The position adds left margin, axis start and mark: 1016 + 2650 + 2100. The y adds the offset
  // given to SetOffset, 3000, to margin and axis height.
  EXPECT_EQ(strokes[3].from, (gfx::Point{1016 + 2650 + 2100, -(1270 + 3000 + 10500)}));
  EXPECT_EQ(strokes[3].to.y, -(1270 + 3000 + 10500 + 170));
  // A full hour is twice as wide as the marks between, 32 against 16, and 20 units longer.
  EXPECT_EQ(strokes[3].pen.width, 32);
  EXPECT_EQ(strokes[0].to.y, -(1270 + 3000 + 10500 + 150));
  EXPECT_EQ(strokes[0].pen.width, 16);

  // From 10:25 for 52 minutes the 11:20 mark is built but lies beyond the width.
  doc_->SetPrintSpanLength(52);
  // The span ends at 11:17, or 3120 s, and the axis is just as wide. The mark at 11:20 has
  // position 3300: it stays in the list of six but is not drawn, so counting Marks() does not tell
  // how many lines appear.
  TPrintTimeAxis narrow(doc_.get(), 0, 0, 3120, 500);
  gfx::RecordingCanvas narrow_dc(PrinterDevice());
  narrow.Draw(narrow_dc, info_);
  EXPECT_EQ(narrow.Marks().size(), 6u);
  EXPECT_EQ(narrow.Marks().back().position, 3300);
  EXPECT_EQ(StrokesOf(narrow_dc).size(), 5u);
}

// Heart-rate trend chart

class TrendChartTest : public ReportPartTest {
 protected:
  // Replaces the recording's beats with normal beats at alternating intervals (samples).
  void SetBeats(int first_interval, int second_interval) {
    TQRSList& beats = doc_->GetQRSList();
    // The generated beats are removed first; what remains would mix its own intervals into the
    // rates the test expects.
    beats.RemoveAt(0, beats.GetSize());
    // The end is counted in samples at 125 per second, the unit of beat positions; ten minutes are
    // 75000.
    const int32_t end = doc_->GetRecordingMinutes() * 60 * 125;
    int i = 0;
    // The comma makes append and step one loop body. Intervals of 113 and 118 give the positions
    // 100, 213, 331 and so on, up to but not including the end.
    for (int32_t position = 100; position < end; ++i)
      beats.Append(TQRSComplex(position, kClassNormal)),
          position += i % 2 == 0 ? first_interval : second_interval;
  }
  // The plot begins 2650 to the right of the left margin; the space before it is part of the
  // chart's width but not of the curves'.
  static int PlotLeftPage() { return 1016 + 2650; }
};

TEST_F(TrendChartTest, ScaleRoundsToTensAndWidensNarrowRanges) {
  // Without beats the chart keeps its default scale and draws no curve.
  TPrintHRTrendChart empty(doc_.get(), 0, 14500, 18500, 6500);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  // PrintPage has to cope with a document that has no recording: it still draws the scale and the
  // legend.
  empty.PrintPage(dc, info_, 1);
  EXPECT_EQ(empty.GetScaleBottom(), 40);
  EXPECT_EQ(empty.GetScaleTop(), 100);
  EXPECT_EQ(empty.GetPointCount(), 0);
  EXPECT_TRUE(FindText(dc, "Max").has_value());
  EXPECT_TRUE(FindText(dc, "90").has_value());
  EXPECT_FALSE(std::any_of(dc.Items().begin(), dc.Items().end(), [](const gfx::DisplayItem& item) {
    return std::holds_alternative<gfx::rec::Polyline>(item);
  }));

  ASSERT_NO_FATAL_FAILURE(OpenRecording(10));
  SetBeats(113, 118);  // 66 and 63 beats per minute
  TPrintHRTrendChart narrow(doc_.get(), 0, 14500, 18500, 6500);
  // Compute works out scale and curves without drawing, so no canvas is needed here.
  narrow.Compute(0);
  // The rates 63 and 66 rounded outward to tens give 60 to 70. That range is too narrow, and it is
  // widened by ten on both sides to 50 to 80.
  EXPECT_EQ(narrow.GetScaleBottom(), 50);
  EXPECT_EQ(narrow.GetScaleTop(), 80);
  EXPECT_EQ(narrow.GetScaleRange(), 30);
}

TEST_F(TrendChartTest, BinsBecomePointsOrShareColumns) {
  ASSERT_NO_FATAL_FAILURE(OpenRecording(30));
  doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendMiddleAverage, 0);
  // The setting's value 0 means an average over 60 seconds here, so 30 minutes make 30 bins. If
  // that mapping changed, the counts below would no longer hold.
  ASSERT_EQ(doc_->GetHRTrendAverage(), 60);

  // 4150 of the width lie outside the plot, so adding 300 gives a plot 300 units wide, enough for
  // each bin to have its own point.
  TPrintHRTrendChart wide(doc_.get(), 0, 14500, 4150 + 300, 6500);
  wide.Compute(0);
  ASSERT_EQ(wide.GetBinCount(), 30);
  ASSERT_EQ(wide.GetPointCount(), 30);
  // The first point stands at the left edge and the last at the right: i * 300 / 29 gives 0 for
  // bin 0, 103 for bin 10 and 300 for bin 29.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(wide.MaxCurve()[static_cast<size_t>(i)].x, PlotLeftPage() + i * 300 / 29);

  // Ten columns take three bins each: the highest maximum and the lowest minimum of the three.
  TPrintHRTrendChart narrow(doc_.get(), 0, 14500, 4150 + 10, 6500);
  narrow.Compute(0);
  ASSERT_EQ(narrow.GetPointCount(), 10);
  // The y values of the two charts can be compared below only if both use the same scale.
  EXPECT_EQ(narrow.GetScaleBottom(), wide.GetScaleBottom());
  for (size_t c = 0; c < 10; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(narrow.MaxCurve()[c].x, PlotLeftPage() + static_cast<int>(c));
    // Page y points up, so the highest rate has the largest y. The start values are the opposite
    // extremes, so the first bin always replaces them.
    int highest = INT32_MIN;
    int lowest = INT32_MAX;
    // Column 2, for example, covers the bins 6, 7 and 8.
    for (size_t b = 3 * c; b < 3 * c + 3; ++b) {
      highest = std::max(highest, wide.MaxCurve()[b].y);
      lowest = std::min(lowest, wide.MinCurve()[b].y);
    }
    EXPECT_EQ(narrow.MaxCurve()[c].y, highest);
    EXPECT_EQ(narrow.MinCurve()[c].y, lowest);
  }
}

TEST_F(TrendChartTest, SingleBinStandsAtTheLeftEdge) {
  ASSERT_NO_FATAL_FAILURE(OpenRecording(1));
  // One minute at this setting makes a single bin. The spacing i * width / (count - 1) would
  // divide by zero for it, so this case needs its own treatment.
  doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendMiddleAverage, 0);
  TPrintHRTrendChart chart(doc_.get(), 0, 14500, 18500, 6500);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  chart.PrintPage(dc, info_, 1);
  ASSERT_EQ(chart.GetPointCount(), 1);
  EXPECT_EQ(chart.MeanCurve()[0].x, PlotLeftPage());
}

TEST_F(TrendChartTest, MonochromeCurvesAreBlack) {
  ASSERT_NO_FATAL_FAILURE(OpenRecording(10));
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome);
    SetMonochromePrinting(monochrome);
    TPrintHRTrendChart chart(doc_.get(), 0, 14500, 18500, 6500);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    chart.PrintPage(dc, info_, 1);
    // A polyline item carries no pen, so the last one selected is remembered while walking the
    // list.
    gfx::Pen pen;
    std::vector<gfx::Color> colours;
    for (const gfx::DisplayItem& item : dc.Items()) {
      if (const auto* select = std::get_if<gfx::rec::SelectPen>(&item)) pen = select->pen;
      if (std::holds_alternative<gfx::rec::Polyline>(item)) colours.push_back(pen.color);
    }
    // Three curves are expected: maximum, mean and minimum. The exact count also keeps all_of from
    // passing on an empty list.
    ASSERT_EQ(colours.size(), 3u);
    const bool all_black = std::all_of(colours.begin(), colours.end(), [](gfx::Color c) { return c == 0; });
    // In colour, one curve that is not black is enough; in monochrome all three must be black.
    // TearDown switches monochrome printing off again.
    EXPECT_EQ(all_black, monochrome);
  }
}

// Heart-rate and events page

TEST_F(ReportPartTest, EventsPageTakesPartByCommandAndSetting) {
  struct Case {
    int command;
    int setting;
    int want;
  };
  // The first command prints the page whatever the setting says, the second follows the setting,
  // and the third leaves the page out even with the setting on.
  constexpr Case kCases[] = {{32989, 0, 1}, {32989, 1, 1}, {32816, 1, 1}, {32816, 0, 0}, {32885, 1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.setting);
    doc_->GetSettings().SetInt(SettingKey::kPrintHREvents, c.setting);
    // A new page for each case, so no command from the case before remains in it.
    TPrintHREventsPage page(0, doc_.get(), nullptr);
    page.SetCommand(c.command);
    EXPECT_EQ(page.GetPageCount(info_), c.want);
  }
}

// Starts with a recording of 30 minutes already open. A test adds its own events or beats to the
// lists, calls Print and then looks at the strokes or texts of one table row, found through RowOf.
class EventsPageTest : public ReportPartTest {
 protected:
  void SetUp() override {
    // The base comes first: it loads the texts and sets the locale, and it makes the empty
    // document that OpenRecording then replaces.
    ReportPartTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenRecording(30));
  }

  // Prints the page; the strokes of table row j lie between these page y values.
  void Print(gfx::RecordingCanvas& dc) {
    PreparePage(dc);
    TPrintHREventsPage page(0, doc_.get(), nullptr);
    // The own command makes the page count 1 without a look at the print setting.
    page.SetCommand(TPrintHREventsPage::kOwnCommand);
    ASSERT_EQ(page.GetPageCount(info_), 1);
    page.PrintPage(dc, info_, 1);
  }
  // Row 7, for example, starts at -(1270 + 3000 + 3500) = -7770. RowTopPage(j + 1) is the bottom
  // of row j.
  static int RowTopPage(int row) { return -(1270 + 3000 + row * 500); }
  // A code without a row gives the size of the table, one past the last row, and not an error.
  static int RowOf(int code) {
    const auto& codes = TPrintHREventsPage::kRowCodes;
    return static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
  }
  // Ticks drawn inside row j (from 1.5 mm below its top to 1.5 mm above its bottom).
  static std::vector<Stroke> TicksOfRow(const gfx::RecordingCanvas& dc, int row) {
    std::vector<Stroke> ticks;
    // Both ends must match exactly, which separates ticks from the table's other lines: in row 7 a
    // tick runs from -7920 to -8120.
    for (const Stroke& s : StrokesOf(dc))
      if (s.from.x == s.to.x && s.from.y == RowTopPage(row) - 150 && s.to.y == RowTopPage(row + 1) + 150)
        ticks.push_back(s);
    return ticks;
  }
};

TEST_F(EventsPageTest, AtrialFibrillationShowsAndCountsInTheArrhythmiaRow) {
  // Ten minutes in samples, 75000; the event lasts one minute.
  const int32_t start = 10 * 60 * 125;
  doc_->GetEventList().Append(TEvent(start, start + 60 * 125, kClassAtrialFibrillation));
  gfx::RecordingCanvas dc(PrinterDevice());
  Print(dc);
  const int row = RowOf(kClassArrhythmia);
  EXPECT_EQ(row, 7);
  // The plot is 14350 wide for 1800 s, and ticks fall on steps of ten units: 600 * 1435 / 1800 is
  // cut to 478, times ten is 4780, so x is 8446. Multiplying by ten before the division would give
  // 4783 and miss the tick.
  const int x = 1016 + 2650 + 10 * (600 * 1435 / 1800);
  const std::vector<Stroke> ticks = TicksOfRow(dc, row);
  ASSERT_TRUE(std::any_of(ticks.begin(), ticks.end(), [&](const Stroke& s) { return s.from.x == x; }));
  // The colour belongs to the row's class, arrhythmia, and not to the atrial fibrillation that was
  // added.
  const int colour_number = doc_->GetSettings().Color(kClassArrhythmia);
  EXPECT_EQ(ticks.front().pen.color, CECGStripPainter::kDisplayColours[static_cast<size_t>(colour_number)]);
  EXPECT_EQ(ticks.front().pen.width, 16);
  // Printing sets the document's print span to the whole recording.
  EXPECT_EQ(doc_->GetPrintSpanStartMinute(), 0);
  EXPECT_EQ(doc_->GetPrintSpanLength(), 30);
}

TEST_F(EventsPageTest, LastBeatOfTheSpanLiesAtTheRightEdgeOfThePlot) {
  // Position 225000 is exactly the end of the 30 minutes, so the test fails if the page treats the
  // end of the span as outside.
  doc_->GetQRSList().Append(TQRSComplex(30 * 60 * 125, kClassVES));
  gfx::RecordingCanvas dc(PrinterDevice());
  Print(dc);
  const std::vector<Stroke> ticks = TicksOfRow(dc, RowOf(kClassVES));
  ASSERT_FALSE(ticks.empty());
  const auto rightmost = std::max_element(
      ticks.begin(), ticks.end(), [](const Stroke& a, const Stroke& b) { return a.from.x < b.from.x; });
  // 17000 is the plot's start plus its width, 2650 + 14350.
  EXPECT_EQ(rightmost->from.x, 1016 + 17000);
}

// A patient with a pacemaker recorded without spike detection has no pacemaker analysis: its row
// says so rather than a count of 0, which would read as a rhythm without paced beats.
TEST_F(EventsPageTest, ThePacemakerRowSaysWhenNoPacedBeatCouldBeFound) {
  struct Case {
    const char* name;
    int patient_pacemaker;
    int spikes_recorded;
    const char* want;
  };
  constexpr Case kCases[] = {{"pacemaker, no spikes recorded", 1, 0, "not analysed"},
                             {"pacemaker, spikes recorded", 1, 1, "0"},
                             {"no pacemaker", 0, 0, "0"}};
  // Text boxes are in twips. Table offset, row and margin are converted separately and then added,
  // as the part does, because converting the sum could differ by one.
  const int row_top =
      -(TPrinter::HimetricToTwips(3000) + TPrinter::HimetricToTwips(RowOf(kClassPaceMaker) * 500) + 720);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Two fields decide together: the patient has a pacemaker, and the recording did or did not
    // store its spikes. Only the first without the second changes the text.
    doc_->GetPatientData().pacemaker = c.patient_pacemaker;
    doc_->GetRecordingData().pacemaker_recording = c.spikes_recorded;
    gfx::RecordingCanvas dc(PrinterDevice());
    Print(dc);
    const std::vector<gfx::rec::Text> texts = PartTextsOf(dc);
    // The count is found by its place, right-aligned in the count column of this row, since a text
    // such as "0" appears in other rows too.
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const gfx::rec::Text& t) {
      return t.draw_format == TPrinter::kRightText && t.draw_rect.top == row_top &&
             t.draw_rect.right == 576 + TPrinter::HimetricToTwips(18300);
    });
    ASSERT_NE(found, texts.end());
    EXPECT_EQ(found->text, c.want);
  }
}

TEST_F(EventsPageTest, RowCountsMatchTheListsAndMonochromeTicksAreBlack) {
  // Added before printing, so the page has to count them along with the events the recording
  // already holds.
  doc_->GetEventList().Append(TEvent(1000, 2000, kClassAtrialFlutter));
  doc_->GetEventList().Append(TEvent(3000, 9000, kClassBattOff));
  doc_->GetEventList().Append(TEvent(4000, 5000, kClassSVTrigeminy));
  SetMonochromePrinting(true);
  gfx::RecordingCanvas dc(PrinterDevice());
  Print(dc);
  const TEventList& events = doc_->GetEventList();
  const TQRSList& beats = doc_->GetQRSList();
  // Counts an event once if its class is among the given kinds.
  const auto events_of = [&](std::initializer_list<int> kinds) {
    int n = 0;
    for (int i = 0; i < events.GetSize(); ++i)
      n += std::count(kinds.begin(), kinds.end(), events.GetAt(i).GetClass()) > 0 ? 1 : 0;
    return n;
  };
  const auto beats_of = [&](int code) {
    int n = 0;
    for (int i = 0; i < beats.GetSize(); ++i) n += beats.GetAt(i).GetClass() == code ? 1 : 0;
    return n;
  };
  // Makes sure the recording holds ventricular beats, so that this row compares a real count and
  // not 0 with 0.
  EXPECT_GT(beats_of(kClassVES), 0);
  const std::vector<gfx::rec::Text> texts = PartTextsOf(dc);
  for (int row = 0; row < TPrintHREventsPage::kRowCount; ++row) {
    const int code = TPrintHREventsPage::kRowCodes[static_cast<size_t>(row)];
    SCOPED_TRACE(code);
    int want = 0;
    // These three rows count beats; the remaining ones count events.
    if (code == kClassArtefact || code == kClassSVES || code == kClassVES) {
      want = beats_of(code);
    } else if (code == kClassLeadOff) {
      // Some rows gather several event classes under one code, and the braces list them. The rows
      // without such a list count their own code alone, so a class added to a row on the page must
      // be added here too.
      want = events_of({4, 32, 34});
    } else if (code == kClassSVBigeminy) {
      want = events_of({13, 14});
    } else if (code == kClassArrhythmia) {
      want = events_of({24, 30, 31});
    } else {
      want = events_of({code});
    }
    // The count column's box of this row, in twips: table offset 30 mm, margins 576 x 720.
    const int row_top = -(TPrinter::HimetricToTwips(3000) + TPrinter::HimetricToTwips(row * 500) + 720);
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const gfx::rec::Text& t) {
      return t.draw_format == TPrinter::kRightText && t.draw_rect.top == row_top &&
             t.draw_rect.right == 576 + TPrinter::HimetricToTwips(18300);
    });
    // A missing box must stop the test here, because found is dereferenced on the next line.
    ASSERT_NE(found, texts.end());
    EXPECT_EQ(found->text, std::to_string(want));
  }
  // Every stroke of the table is black; the trend chart's legend below it keeps its colours.
  for (const Stroke& s : StrokesOf(dc))
    if (s.from.y >= RowTopPage(22) && s.from.y <= RowTopPage(0)) EXPECT_EQ(s.pen.color, 0u);
}

}  // namespace
