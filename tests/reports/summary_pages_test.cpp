/*
 * Checks the text and geometry of the summary report, the hourly tables and the event chart
 * against a recording whose beats and episodes were planted in known numbers. Open builds the
 * document, the report values and a probe printer; the parts then print to a recording canvas,
 * whose display items are searched for texts, lines and rectangles. Texts are mostly looked up by
 * the exact box they were drawn into, so a right figure in the wrong cell fails too. The probe
 * supplies the page margins for that lookup through a global pointer, so Open must run before
 * TextIn is used. Findings texts take one more step: the record is filled first, then the hidden
 * dialog is made, then the report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/time_formatter.h"
#include "dialogs/findings_dlg.h"
#include "dialogs/patient_dialog_resources.h"
#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "gfx/font_metrics.h"
#include "gfx/recording_canvas.h"
#include "platform/resources.h"
#include "reports/parts/print_event_chart.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/parts/print_report.h"
#include "reports/print_hourly_bar_chart.h"
#include "reports/report_fixture.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "trends/report_values.h"
#include "trends/statistics_factories.h"
#include "win/controls.h"
#include "win/system_metrics.h"

namespace {

using namespace reporttest::planted;
using reporttest::PrinterDevice;

// Texts that other owners bring, as they word them.
constexpr platform::StringEntry kOwnersTexts[] = {
    {16001, " /min"}, {16003, " s"}, {21107, "Channels"}, {21108, "analysed"}};

// Returns copies in drawing order; items of other kinds, such as lines and rectangles, are passed
// over.
std::vector<gfx::rec::Text> SummaryTextsOf(const gfx::RecordingCanvas& dc) {
  std::vector<gfx::rec::Text> texts;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* text = std::get_if<gfx::rec::Text>(&item)) texts.push_back(*text);
  return texts;
}

bool HasText(const gfx::RecordingCanvas& dc, const std::string& wanted) {
  for (const gfx::rec::Text& text : SummaryTextsOf(dc))
    if (text.text == wanted) return true;
  return false;
}

// The margins of the document under test, for converting block positions as the parts do.
const TPrinter* g_probe = nullptr;

// The text drawn into the box (0.01 mm, block coordinates at those offsets), or nothing.
std::optional<std::string> TextIn(const gfx::RecordingCanvas& dc, int x_offset, int y_offset, int x0, int x1,
                                  int y0) {
  // Offset and coordinate are converted one by one and then added. Converting their sum could
  // round to a different twip, and the comparison below is exact.
  const int left =
      TPrinter::HimetricToTwips(x_offset) + TPrinter::HimetricToTwips(x0) + g_probe->GetLeftMarginTwips();
  const int right =
      TPrinter::HimetricToTwips(x_offset) + TPrinter::HimetricToTwips(x1) + g_probe->GetLeftMarginTwips();
  // Heights are negative because y grows upwards on the page: further down means a smaller value.
  const int top =
      -TPrinter::HimetricToTwips(y_offset) - TPrinter::HimetricToTwips(y0) - g_probe->GetTopMarginTwips();
  // The bottom edge is not compared. If several texts share the box, the last one drawn is
  // returned; nullopt means that no text was drawn there, which differs from an empty text.
  std::optional<std::string> found;
  for (const gfx::rec::Text& text : SummaryTextsOf(dc))
    if (text.draw_rect.left == left && text.draw_rect.right == right && text.draw_rect.top == top)
      found = text.text;
  return found;
}

// Hourly cells show a dash for zero. Total cells do not go through this and are expected to show a
// plain number.
std::string CountText(int count) { return count == 0 ? "-" : std::to_string(count); }

class SummaryPagesTest : public reporttest::ReportPartTest {
 protected:
  void SetUp() override {
    ReportPartTest::SetUp();
    platform::ResourcePack& own = platform::Resources().ExePack();
    AddSummaryReportResources(own);
    AddStatisticsResources(own);
    AddPatientDialogResources(own);
    own.AddStrings(kOwnersTexts);
    SetReportValuesLocale(&locale_);
  }
  // Objects built on doc_ go first, before the base class tears down. g_probe is cleared ahead of
  // probe_, so it does not point at a destroyed printer.
  void TearDown() override {
    findings_.reset();
    values_.reset();
    g_probe = nullptr;
    probe_.reset();
    SetReportValuesLocale(nullptr);
    ReportPartTest::TearDown();
  }

  // Calling it again, as the loops over several lengths do, replaces the document and rebuilds
  // values_ and probe_ on it. findings_ is left alone, so a dialog made for an earlier document
  // has to be reset separately.
  void Open(int hours) {
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(OpenPlantedRecording(*doc_, hours));
    values_ = std::make_unique<TReportValues>(*doc_, locale_);
    probe_ = std::make_unique<TPrinter>(0, doc_.get(), -1, nullptr);
    g_probe = probe_.get();
  }

  // The hidden findings dialog of a print job over the document's record texts.
  void MakeFindings() {
    // The record's texts must be in place by now: the tests change the record first and then make
    // a new dialog, rather than expect an open one to follow.
    findings_ = std::make_unique<TFindingsDlg>(doc_.get());
    ASSERT_TRUE(findings_->CreateModeless(nullptr, false));
  }

  // findings_ may be null here, which gives a report without a dialog. The report keeps plain
  // pointers, so the document, values and dialog must outlive it.
  std::unique_ptr<TPrintReport> MakeReport(int command = TPrintReport::kOwnCommand) {
    auto report = std::make_unique<TPrintReport>(1, doc_.get(), values_.get());
    report->SetDialog(findings_.get());
    report->SetCommand(command);
    return report;
  }

  std::unique_ptr<gfx::RecordingCanvas> PrintReportPage(TPrintReport& report, int page) {
    auto dc = std::make_unique<gfx::RecordingCanvas>(PrinterDevice());
    PreparePage(*dc);
    // The result is dropped; the call keeps the order of a print job, which counts the pages
    // before it prints them.
    report.GetPageCount(info_);
    report.PrintPage(*dc, info_, page);
    return dc;
  }

  // The width a findings field wraps at, from its window.
  int FieldWidth(int control_id) const {
    // Needs an existing findings_. The 6 taken off the client width has to match the width the
    // report wraps at, or the line counts expected by the tests drift from the printed ones.
    return findings_->Item<win::Edit>(control_id)->GetClientRect().Width() - 6;
  }

  std::unique_ptr<TReportValues> values_;
  std::unique_ptr<TFindingsDlg> findings_;
  std::unique_ptr<TPrinter> probe_;
};

// Findings fields

TEST(WrapEditText, BreaksAtHardBreaksThenAtTheLastBlankThatFits) {
  const gfx::Font font = win::DialogFont();
  // Rounded up so that "alpha beta" itself still fits; cutting off the fraction would make the
  // field slightly too narrow for it.
  const int width = static_cast<int>(std::ceil(gfx::StandardTextWidth(font, "alpha beta")));
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> lines;
  };
  // Empty text still gives one line. A wrapped line keeps its trailing blank, although "alpha beta
  // " is then wider than the field, and both \r\n and a lone \n count as hard breaks.
  const Case cases[] = {
      {"empty", "", {""}},
      {"fits", "alpha beta", {"alpha beta"}},
      {"word wrap keeps the blank", "alpha beta gamma", {"alpha beta ", "gamma"}},
      {"hard breaks and a blank first line", "\r\nalpha\nbeta", {"", "alpha", "beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapEditText(c.text, width, font), c.lines);
  }

  // A word wider than the field breaks between letters: every line fits and nothing is lost.
  const std::string word = "alphabetagammadeltaepsilon";
  const std::vector<std::string> lines = WrapEditText(word, width, font);
  // ASSERT rather than EXPECT, because a single line would mean that nothing was broken and the
  // checks below would say little.
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(gfx::StandardTextWidth(font, line), width);
    joined += line;
  }
  EXPECT_EQ(joined, word);
}

TEST_F(SummaryPagesTest, DiagnosisLinesAsTheFieldWrapsThemDecideTheSecondPage) {
  Open(6);
  // Makes a dialog just to learn the field's width and font, drops it again, and then adds words
  // until the wrapped count reaches nine. One more word can add no more than one line as long as
  // the word fits the field, so the count does not jump past nine.
  const auto nine_words = [&] {
    // One paragraph that the field wraps into exactly nine lines.
    MakeFindings();
    const int width = FieldWidth(TPrintReport::kDiagnosisControl);
    const gfx::Font font = findings_->Item<win::Edit>(TPrintReport::kDiagnosisControl)->GetFont();
    findings_.reset();
    std::string text;
    const std::string word = "Sinusrhythmus";
    while (WrapEditText(text, width, font).size() < 9) text += (text.empty() ? "" : " ") + word;
    return text;
  };
  struct Case {
    const char* name;
    std::string diagnosis;
    bool with_dialog;
    int pages;
  };
  // Eight lines are the limit for page one. Lines made by wrapping count like hard breaks, and an
  // empty diagnosis counts as one line. Without a dialog nothing can be measured and eight is
  // assumed, so even nine hard lines stay on one page.
  const Case cases[] = {
      {"eight lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", true, 1},
      {"nine lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9", true, 2},
      {"nine by wrapping", nine_words(), true, 2},
      {"empty counts one", "", true, 1},
      {"no dialog counts eight", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetRecordingData().diagnosis = c.diagnosis;
    // The old dialog still holds the previous case's text, so it is dropped, and made anew if the
    // case wants one.
    findings_.reset();
    if (c.with_dialog) MakeFindings();
    auto report = MakeReport();
    EXPECT_EQ(report->GetPageCount(info_), c.pages);
    if (c.with_dialog) {
      const win::Edit* field = findings_->Item<win::Edit>(TPrintReport::kDiagnosisControl);
      EXPECT_EQ(report->GetCommentLineCount(),
                static_cast<int>(WrapEditText(c.diagnosis, FieldWidth(1174), field->GetFont()).size()));
    }
  }
  {
    // Under the whole-report command the kPrintReport setting decides whether the part prints at
    // all. findings_ is null after the last case, so the nine lines left in the record count as
    // eight and give one page.
    auto report = MakeReport(TPrinter::kWholeReportCommand);
    doc_->GetSettings().SetInt(SettingKey::kPrintReport, 0);
    EXPECT_EQ(report->GetPageCount(info_), 0);
    doc_->GetSettings().SetInt(SettingKey::kPrintReport, 1);
    EXPECT_EQ(report->GetPageCount(info_), 1);
  }
}

TEST_F(SummaryPagesTest, LongDiagnosisMovesWholeToTheSecondPageUnderAShortHeader) {
  Open(6);
  std::string diagnosis;
  for (int n = 1; n <= 9; ++n) diagnosis += (n > 1 ? "\r\n" : "") + ("Line " + std::to_string(n));
  doc_->GetRecordingData().diagnosis = diagnosis;
  MakeFindings();
  auto report = MakeReport();
  // Page one must hold neither the heading nor the first line: the diagnosis moves as a whole and
  // is not split across the pages.
  const auto first = PrintReportPage(*report, 1);
  EXPECT_FALSE(HasText(*first, "Diagnosis:"));
  EXPECT_FALSE(HasText(*first, "Line 1"));
  const auto second = PrintReportPage(*report, 2);
  // Read after page 2 was printed, as printing that page is what switches the report to the short
  // header.
  EXPECT_EQ(report->GetFullHeader(), 0);
  EXPECT_TRUE(HasText(*second, "Diagnosis:"));
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(TextIn(*second, 0, 1500, 3000, 18000, 400 * n), "Line " + std::to_string(n));
  }
}

// Gives each area twelve lines, more than any of them prints, and checks that the surplus is
// dropped instead of running on into the area below.
TEST_F(SummaryPagesTest, FindingsAreasKeepBlankSlotsAndStopAtTheirBoxes) {
  Open(6);
  const auto lines = [](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "\r\n" : "") + ("Text " + std::to_string(i));
    return text;
  };
  // The cases below point into this record, so it must stay the same object for the whole test;
  // opening another document here would leave those pointers dangling.
  TRecordingData& record = doc_->GetRecordingData();
  struct Case {
    const char* name;
    std::string* field;
    int x0;
    int x1;
    int first_y;
    int printed;
  };
  const Case cases[] = {
      {"first findings: two lines", &record.assignment_heading, 3300, 8500, 1000, 2},
      {"second findings: five lines", &record.assignment_text, 3300, 8500, 2200, 5},
      {"medication: eight lines", &record.medication, 11000, 18500, 1000, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three fields are emptied first. A text found on the page can then come from the field
    // under test alone, which the page-wide HasText check below relies on.
    record.assignment_heading.clear();
    record.assignment_text.clear();
    record.medication.clear();
    *c.field = lines(12);
    findings_.reset();
    MakeFindings();
    auto report = MakeReport();
    const auto dc = PrintReportPage(*report, 1);
    for (int n = 0; n < 12; ++n) {
      SCOPED_TRACE(n);
      // Row n of an area lies 400 * n below its first row. The two lines of the first findings
      // stand at 1000 and 1400, and the second findings start at 2200 and end with their fifth
      // line at 3800.
      const std::optional<std::string> text = TextIn(*dc, 0, 2800, c.x0, c.x1, c.first_y + 400 * n);
      if (n < c.printed)
        EXPECT_EQ(text, "Text " + std::to_string(n + 1));
      else
        EXPECT_FALSE(HasText(*dc, "Text " + std::to_string(n + 1)));
    }
  }

  // A blank first line leaves the first row empty.
  record.assignment_heading.clear();
  record.medication.clear();
  record.assignment_text = "\r\nAfter a blank";
  findings_.reset();
  MakeFindings();
  auto report = MakeReport();
  const auto dc = PrintReportPage(*report, 1);
  // The blank line is expected as no text at all in the box, while the next line keeps its own row
  // at 2600 instead of moving up.
  EXPECT_EQ(TextIn(*dc, 0, 2800, 3300, 8500, 2200), std::nullopt);
  EXPECT_EQ(TextIn(*dc, 0, 2800, 3300, 8500, 2600), "After a blank");

  // The dialog's text is printed only when the record holds one.
  record.assignment_text.clear();
  // Same report and same dialog as before: the dialog was not remade, so it is the emptied record
  // that must keep the text off the page.
  const auto empty = PrintReportPage(*report, 1);
  EXPECT_FALSE(HasText(*empty, "After a blank"));
}

// Checks the figures on page one cell by cell. The expected values come from the document's beat
// and event lists, from the planting helpers or as fixed texts, and not from the printed page.
TEST_F(SummaryPagesTest, FiguresAreThePlantedTruth) {
  constexpr int kHours = 6;
  Open(kHours);
  auto report = MakeReport();
  const auto dc = PrintReportPage(*report, 1);
  const TQRSList& beats = doc_->GetQRSList();
  const TEventList& events = doc_->GetEventList();
  // Offset of the figures block; the y values of the cases are relative to it.
  constexpr int kY = 7500;
  struct Case {
    const char* name;
    int x0;
    int x1;
    int y;
    std::string want;
  };
  const TReportValues& v = *values_;
  // Each row gives the left and right edge of a cell, its height in the block and the wanted text.
  // The numbers passed to PlantedEpisode are the class codes that kCountColumns lists as well,
  // such as 7 for bradycardia and 18 for VT. The end time follows from the start: 08:00 plus 6
  // hours is 14:00. "VES per hour" is matched with the count planted in hour 5, the last of the
  // six.
  const Case cases[] = {
      {"start", 3500, 9000, 1500, "15.01.2024 08:00:00"},
      {"end", 3500, 9000, 2000, "15.01.2024 14:00:00"},
      {"duration", 3500, 9000, 2500, "06:00"},
      {"channels", 3500, 9000, 3000, "1+2 analysed"},
      {"beats", 3500, 5000, 4500, std::to_string(beats.GetSize())},
      {"bradycardias", 3500, 5000, 6500, std::to_string(events.GetCounter(kClassBradycardia))},
      {"brady threshold", 1600, 3300, 6500, "(<45 /min)"},
      {"longest brady time", 5000, 7000, 7000, v.GetTimeOfDayText(PlantedEpisode(7, kHours).start_s)},
      {"longest brady length", 7000, 9000, 7000,
       TReportValues::GetDurationText(PlantedEpisode(7, kHours).duration_s)},
      {"tachy threshold", 1600, 3300, 7500, "(>100 /min)"},
      {"longest tachy time", 5000, 7000, 8000, v.GetTimeOfDayText(PlantedEpisode(8, kHours).start_s)},
      {"pauses", 3500, 5000, 8500, std::to_string(PlantedTotal(kClassPause, kHours))},
      {"pause threshold", 1600, 3300, 8500, "(>2.0 s)"},
      {"VES", 12000, 14000, 1500, std::to_string(beats.GetCounter(kClassVES))},
      {"VES per hour", 14000, 15500, 1500, std::to_string(PlantedCount(kClassVES, 5, kHours))},
      {"couplets", 12000, 14000, 2000, std::to_string(PlantedTotal(kClassVCouplet, kHours))},
      {"VT", 12000, 14000, 3000, std::to_string(PlantedTotal(kClassVTachycardia, kHours))},
      {"longest VT", 12000, 14000, 3500, v.GetTimeOfDayText(PlantedEpisode(18, kHours).start_s)},
      {"longest VT length", 15500, 17000, 3500,
       TReportValues::GetDurationText(PlantedEpisode(18, kHours).duration_s)},
      {"longest bigeminy", 12000, 14000, 5000, v.GetTimeOfDayText(PlantedEpisode(19, kHours).start_s)},
      {"SVES", 12000, 14000, 8500, std::to_string(beats.GetCounter(kClassSVES))},
      {"SVES prematurity", 10500, 11800, 8500, "(>20%)"},
      {"SVT", 12000, 14000, 9000, std::to_string(PlantedTotal(kClassSVTachycardia, kHours))},
      {"longest SVT length", 15500, 17000, 9500,
       TReportValues::GetDurationText(PlantedEpisode(12, kHours).duration_s)},
      {"AA", 12000, 14000, 11500, std::to_string(PlantedTotal(kClassArrhythmia, kHours))},
      {"AA deviation", 10500, 11800, 11500, "(>35%)"},
  };
  // Ties the beat list to the planted numbers. Without this the "VES" case would merely compare
  // the report with the document's own counter.
  EXPECT_EQ(beats.GetCounter(kClassVES), PlantedTotal(kClassVES, kHours));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextIn(*dc, 0, kY, c.x0, c.x1, c.y), c.want);
  }
}

TEST_F(SummaryPagesTest, ThresholdsDurationsAndChannelsReadAsTheRecordSays) {
  // Minutes become hours and minutes: 425 is 7 * 60 + 5. Hours run on past a day and may take
  // three digits, as 6000 / 60 = 100 shows.
  EXPECT_EQ(TPrintReport::DurationText(425), "07:05");
  EXPECT_EQ(TPrintReport::DurationText(6000), "100:00");
  EXPECT_EQ(TPrintReport::DurationText(0), "00:00");
  static constexpr const char* kLabels[] = {"30", "35", "40"};
  // The number is an index into the labels, not the threshold itself. With three labels 0 to 2 are
  // valid; -1 and 3 lie just outside and print a dash, while 2 picks "40".
  EXPECT_EQ(TPrintReport::ThresholdText("(<", -1, kLabels, " /min"), "(<- /min)");
  EXPECT_EQ(TPrintReport::ThresholdText("(<", 3, kLabels, " /min"), "(<- /min)");
  EXPECT_EQ(TPrintReport::ThresholdText("(>", 2, kLabels, "%"), "(>40%)");

  Open(6);
  // Both stored thresholds are list positions too. One lies below its list and one beyond it, so
  // the printed page must show the dash in both rows.
  doc_->GetRecordingData().bradycardia_threshold = -1;
  doc_->GetRecordingData().tachycardia_threshold = 15;
  // Channels are held from zero and printed from one, so index 0 reads "1".
  const int32_t first[] = {0};
  document::Context().g_AnalysisChannels.Assign(first);
  auto report = MakeReport();
  const auto dc = PrintReportPage(*report, 1);
  EXPECT_EQ(TextIn(*dc, 0, 7500, 1600, 3300, 6500), "(<- /min)");
  EXPECT_EQ(TextIn(*dc, 0, 7500, 1600, 3300, 7500), "(>- /min)");
  EXPECT_EQ(TextIn(*dc, 0, 7500, 3500, 9000, 3000), "1 analysed");
}

// Hourly tables

struct TableColumn {
  const char* name;
  int x_offset;
  int y_offset;
  int x0;
  int x1;
  int code;
};

// The offsets tell three tables apart: one at height 2400 and two side by side at 14000, the right
// one shifted by 11200. Neighbouring columns share an edge, so a wrong x0 or x1 finds no cell at
// all.
constexpr TableColumn kCountColumns[] = {
    {"brady", 0, 2400, 5700, 6950, 7},          {"tachy", 0, 2400, 6950, 8200, 8},
    {"pause", 0, 2400, 8200, 9450, 6},          {"AA", 0, 2400, 9450, 10700, 24},
    {"SVES", 0, 2400, 10700, 12000, 9},         {"SV couplet", 0, 2400, 12000, 13300, 10},
    {"SV triplet", 0, 2400, 13300, 14600, 11},  {"SVT", 0, 2400, 14600, 15900, 12},
    {"SV bigeminy", 0, 2400, 15900, 17200, 13}, {"SV trigeminy", 0, 2400, 17200, 18500, 14},
    {"VES", 0, 14000, 1300, 2600, 15},          {"V couplet", 0, 14000, 2600, 3900, 16},
    {"V triplet", 0, 14000, 3900, 5200, 17},    {"VT", 0, 14000, 5200, 6500, 18},
    {"V bigeminy", 0, 14000, 6500, 7800, 19},   {"V trigeminy", 0, 14000, 7800, 9100, 20},
    {"R on T", 0, 14000, 9100, 10400, 23},      {"marker", 11200, 14000, 1300, 3100, 3},
    {"lead off", 11200, 14000, 3100, 5200, 4},  {"artefact", 11200, 14000, 5200, 7300, 5},
};

class HourlyTablesTest : public SummaryPagesTest {
 protected:
  // day counts from 1 and is the page number as well. Page counting is left to the caller, which
  // does it before printing.
  std::unique_ptr<gfx::RecordingCanvas> PrintDay(TPrintHourlyTables& tables, int day) {
    auto dc = std::make_unique<gfx::RecordingCanvas>(PrinterDevice());
    PreparePage(*dc);
    tables.PrintPage(*dc, info_, day);
    return dc;
  }

  // Each count column of the day: its hours are the planted counts and sum to its total cell.
  void ExpectColumns(const gfx::RecordingCanvas& dc, int day, int hours) {
    for (const TableColumn& column : kCountColumns) {
      SCOPED_TRACE(column.name);
      int sum = 0;
      // A day has 24 rows even when the recording ends within it, and each row must have a cell.
      // Rows past the end are not compared with a planted count, but what they show is added to
      // the sum, so a stray number there breaks the total.
      for (int r = 0; r < 24; ++r) {
        // Hours run through the whole recording from zero: row 3 of day 2 is hour 27.
        const int hour = (day - 1) * 24 + r;
        const std::optional<std::string> cell =
            TextIn(dc, column.x_offset, column.y_offset, column.x0, column.x1, 800 + 400 * r);
        ASSERT_TRUE(cell.has_value()) << r;
        if (hour < hours) {
          EXPECT_EQ(*cell, CountText(PlantedCount(column.code, hour, hours))) << r;
        }
        // A dash or an empty cell counts as zero; std::stoi would throw on either.
        if (*cell != "-" && !cell->empty()) sum += std::stoi(*cell);
      }
      // The total row follows the 24 hours: 800 + 400 * 24 = 10400. A total of zero is expected as
      // "0", not as a dash.
      EXPECT_EQ(TextIn(dc, column.x_offset, column.y_offset, column.x0, column.x1, 10400),
                std::to_string(sum));
      // The sum of the printed cells is also held against the planted total, so cells and total
      // cannot agree on a wrong number.
      EXPECT_EQ(sum, PlantedDayTotal(column.code, day - 1, hours));
    }
  }
};

TEST_F(HourlyTablesTest, OneDayPrintsOnePageWithWholeRecordingTotals) {
  Open(24);
  TPrintHourlyTables tables(0, doc_.get(), values_.get());
  tables.SetCommand(TPrintHourlyTables::kOwnCommand);
  EXPECT_EQ(tables.GetPageCount(info_), 1);
  const auto dc = PrintDay(tables, 1);
  // A recording of a single day has neither a day number nor a date in its title.
  EXPECT_EQ(TextIn(*dc, 0, 1500, 0, 12000, 0), "Summary:");
  ExpectColumns(*dc, 1, 24);
  EXPECT_EQ(TextIn(*dc, 0, 2400, 1300, 2700, 10400), values_->GetBeatCountText());
}

TEST_F(HourlyTablesTest, LongerRecordingsPrintADayAPageWithDayNumbersAndDates) {
  // 26 hours leave a second day of two hours; 50 hours give two full days and a third of two
  // hours.
  for (const int hours : {26, 50}) {
    SCOPED_TRACE(hours);
    Open(hours);
    TPrintHourlyTables tables(0, doc_.get(), values_.get());
    tables.SetCommand(TPrinter::kWholeReportCommand);
    // With the whole-report command this setting must be on for the tables to have pages.
    doc_->GetSettings().SetInt(SettingKey::kPrintSummary, 1);
    // Rounds up to whole days: (26 + 23) / 24 = 2 and (50 + 23) / 24 = 3.
    const int days = (hours + 23) / 24;
    ASSERT_EQ(tables.GetPageCount(info_), days);
    const TTimeFormatter formatter(locale_);
    const platform::LocalDateTime start{2024, 1, 15, 8, 0, 0, 0};
    for (int day = 1; day <= days; ++day) {
      SCOPED_TRACE(day);
      const auto dc = PrintDay(tables, day);
      // The date moves on with the page: day 1 carries the start date, day 2 the 16th of January.
      EXPECT_EQ(TextIn(*dc, 0, 1500, 0, 12000, 0),
                "Summary day " + std::to_string(day) + " (" + formatter.FormatDate(start, day - 1) + ") :");
      ExpectColumns(*dc, day, hours);
      // Hour labels carry the clock hour alone.
      values_->FillHourLabels(false);
      for (int r = 0; r < 24; ++r) {
        const std::optional<std::string> label = TextIn(*dc, 0, 2400, 0, 1300, 800 + 400 * r);
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(*label, values_->GetHourText((day - 1) * 24 + r));
        // The day stands in the title already, so it must not turn up in the labels as well.
        EXPECT_EQ(label->find(doc_->GetDayLabel(day)), std::string::npos);
      }
    }
  }
}

// Event chart

class EventChartTest : public SummaryPagesTest {
 protected:
  // A chart built directly needs the print span set beforehand, and after Open, since the span
  // belongs to the document. TPrintEventChart sets it by itself when it prints.
  void WholeSpan() {
    doc_->SetPrintSpanStartMinute(0);
    doc_->SetPrintSpanLength(doc_->GetRecordingMinutes());
  }
};

TEST_F(EventChartTest, BarsStandForThePlantedHourlyCounts) {
  constexpr int kHours = 6;
  Open(kHours);
  WholeSpan();
  for (const int code : {kClassVES, kClassSVES, kClassPause, kClassVTachycardia}) {
    SCOPED_TRACE(code);
    TPrintHourlyBarChart chart(doc_.get(), values_.get(), code, 0, 0, 6000, 3500, 0, 1);
    // Six hours still give 24 bars; a short recording is charted over a full day, and its
    // remaining bars have no height.
    ASSERT_EQ(chart.Bars().size(), 24u);
    // What is left of the chart's height of 3500 for the bars, after the margin below them and 500
    // above.
    const int plot = 3500 - chart.BottomMargin() - 500;
    const int maximum = chart.ScaleMaximum();
    // The maximum is a divisor below, so the test stops here if it is zero.
    ASSERT_GT(maximum, 0);
    for (int hour = 0; hour < 24; ++hour) {
      SCOPED_TRACE(hour);
      const gfx::Rect& bar = chart.Bars()[static_cast<size_t>(hour)];
      // Multiplied before dividing: in whole numbers, count / maximum would be 0 for any count
      // below the maximum.
      EXPECT_EQ(bar.bottom - bar.top, PlantedCount(code, hour, kHours) * plot / maximum);
      // Slots of 8 tenths bar and 2 tenths gap.
      EXPECT_EQ(bar.right - bar.left, 5000 / 24 / 10 * 8);
      // 1000 of the width of 6000 lie left of the bars, which leaves 5000. 5000 / 24 / 10 gives 20
      // for a tenth, so a slot is 200 wide with a bar of 160, and the bar of hour 1 begins at 1000
      // + 40 + 200 = 1240. The steps of the division must stay as they are, because each one drops
      // its remainder.
      EXPECT_EQ(bar.left, 1000 + 5000 / 24 / 10 * 2 + hour * (5000 / 24 / 10 * 10));
    }
  }
}

TEST_F(EventChartTest, MultiDayChartsHaveANarrowBarAnHourAndDayLabels) {
  constexpr int kHours = 50;
  Open(kHours);
  WholeSpan();
  TPrintHourlyBarChart chart(doc_.get(), values_.get(), kClassVES, 0, 0, 6000, 3500, 0, 1);
  // Beyond one day there is a bar for each recorded hour, and the last day is not filled up to 24.
  ASSERT_EQ(chart.Bars().size(), 50u);
  // 5000 / 50 / 10 = 10, so a bar is 60 wide and the gap 40. The bar takes 6 tenths here, against
  // 8 in a chart of one day.
  const int tenth = 5000 / 50 / 10;
  EXPECT_EQ(chart.Bars()[0].right - chart.Bars()[0].left, 6 * tenth);
  EXPECT_EQ(chart.Bars()[1].left - chart.Bars()[0].right, 4 * tenth);
  EXPECT_EQ(chart.LabelInterval(), 4);
  EXPECT_EQ(chart.BottomMargin(), 700);

  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  chart.Draw(dc, info_);
  // Clock hours of every fourth bar from 08:00, with the day under them.
  EXPECT_TRUE(HasText(dc, "8"));
  EXPECT_TRUE(HasText(dc, "12"));
  EXPECT_FALSE(HasText(dc, "9"));
  EXPECT_TRUE(HasText(dc, doc_->GetDayLabel(1)));
  EXPECT_TRUE(HasText(dc, doc_->GetDayLabel(2)));
  // The third day's two hours have no room for its label.
  EXPECT_FALSE(HasText(dc, doc_->GetDayLabel(3)));
}

// The page of eighteen charts of a recording of two days and more: each day's label stands once
// under each chart, from the bar its day begins with, and no text of the page lies over another.
TEST_F(EventChartTest, DayLabelsOfLongRecordingsStandOnceAndOverlapNothing) {
  struct Case {
    const char* name;
    int hours;
    std::vector<int> labelled_days;
  };
  const Case kCases[] = {{"two days", 48, {1, 2}}, {"three days", 72, {1, 2, 3}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Open(c.hours);
    // WholeSpan is not needed here, since printing the page sets the span. The single chart built
    // further down relies on that and so has to come after PrintPage.
    TPrintEventChart page(0, doc_.get(), values_.get());
    page.SetCommand(TPrintEventChart::kOwnCommand);
    ASSERT_EQ(page.GetPageCount(info_), 1);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    page.PrintPage(dc, info_, 1);

    const std::vector<gfx::rec::Text> texts = SummaryTextsOf(dc);
    for (int day = 1; day <= 3; ++day) {
      const bool labelled = std::ranges::find(c.labelled_days, day) != c.labelled_days.end();
      const auto count = std::ranges::count_if(
          texts, [&](const gfx::rec::Text& t) { return t.text == doc_->GetDayLabel(day); });
      // Eighteen charts with one label each give 18. Day 3 of the 48-hour recording must not
      // appear at all, although the recording ends exactly where that day would begin.
      EXPECT_EQ(count, labelled ? 18 : 0) << day;
    }
    // Under the first chart the second day's label begins at the first bar of the day, the 25th.
    TPrintHourlyBarChart chart(doc_.get(), values_.get(), kClassVES, 0, 0, TPrintEventChart::kChartWidth,
                               3500, 0, 1);
    // Bars are counted from zero, so index 24 is the 25th bar, the first hour of day two.
    const int day_two = chart.Bars()[24].left;
    const int left = TPrinter::HimetricToTwips(day_two) + g_probe->GetLeftMarginTwips();
    EXPECT_TRUE(std::ranges::any_of(texts, [&](const gfx::rec::Text& t) {
      return t.text == doc_->GetDayLabel(2) && t.draw_rect.left == left;
    }));

    // Texts of one row of boxes (the hours, the days) stand apart.
    for (size_t a = 0; a < texts.size(); ++a) {
      for (size_t b = a + 1; b < texts.size(); ++b) {
        // Pairs whose boxes start at different heights are skipped; texts lying over each other
        // across rows are not looked for.
        if (texts[a].draw_rect.top != texts[b].draw_rect.top) continue;
        // Normalized puts the edges in order first, because the comparison below needs left to be
        // the smaller one. Boxes that just touch count as apart.
        const gfx::Rect one = texts[a].bounds.Normalized();
        const gfx::Rect two = texts[b].bounds.Normalized();
        EXPECT_TRUE(one.right <= two.left || two.right <= one.left)
            << "\"" << texts[a].text << "\" over \"" << texts[b].text << "\"";
      }
    }
  }
}

TEST_F(EventChartTest, ScaleMaximumStepAndDottedLinesFollowTheLargestCount) {
  Open(6);
  WholeSpan();
  struct Case {
    int largest;
    int maximum;
    int step;
    int steps;
  };
  // The maximum is the largest count rounded up to a multiple of ten: 7 gives 10 and 1001 gives
  // 1010, while 10 and 250 stay. The number of steps is rounded up as well: 250 / 20 = 12.5 gives
  // 13, and 1010 / 100 = 10.1 gives 11. With no counts the step is still 1, but there are no
  // steps.
  constexpr Case kCases[] = {
      {7, 10, 1, 10}, {250, 250, 20, 13}, {0, 0, 1, 0}, {10, 10, 1, 10}, {1001, 1010, 100, 11}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.largest);
    TPrintHourlyBarChart chart(doc_.get(), values_.get(), kClassVES, 0, 0, 6000, 3500, 1, 0);
    // Replaces the counts taken from the recording, so the scale depends on the case alone.
    chart.SetCounts({c.largest, 0, 0});
    EXPECT_EQ(chart.ScaleMaximum(), c.maximum);
    EXPECT_EQ(TPrintBarChart::ScaleStep(c.maximum), c.step);
    EXPECT_EQ(TPrintBarChart::ScaleSteps(c.maximum), c.steps);

    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    chart.Draw(dc, info_);
    // One dotted line per inner step: the heights of the short ticks.
    std::vector<int> heights;
    gfx::Point at;
    for (const gfx::DisplayItem& item : dc.Items()) {
      // A LineTo holds its end point alone, so the start has to be remembered from the last
      // MoveTo. A vertical stroke of length 10 is taken as one dot of a dotted line.
      if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) at = move->to;
      if (const auto* line = std::get_if<gfx::rec::LineTo>(&item))
        if (line->to.x == at.x && line->to.y - at.y == 10) heights.push_back(at.y);
    }
    std::sort(heights.begin(), heights.end());
    // A dotted line consists of many strokes at one height, which have to collapse into one entry.
    // std::unique drops adjacent equals alone, hence the sort before it.
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    // The top step has no line of its own: 13 steps give 12 lines, labelled 20 to 240. std::max
    // covers the empty scale, where steps - 1 would be -1.
    EXPECT_EQ(static_cast<int>(heights.size()), std::max(c.steps - 1, 0));
    for (int k = 1; k < c.steps; ++k) EXPECT_TRUE(HasText(dc, std::to_string(k * c.step))) << k;
  }
}

TEST_F(EventChartTest, MonochromeBarsAreOutlinedOnly) {
  Open(6);
  WholeSpan();
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome);
    // This switch outlives the chart and the canvas, so it is set anew for both passes and put
    // back after the loop. The checks in between are EXPECTs, which do not leave the test before
    // that.
    SetMonochromePrinting(monochrome);
    TPrintHourlyBarChart chart(doc_.get(), values_.get(), kClassVES, 0, 0, 6000, 3500, 0, 1);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    chart.Draw(dc, info_);
    int filled = 0;
    int hollow = 0;
    gfx::Brush brush;
    for (const gfx::DisplayItem& item : dc.Items()) {
      // A selected brush stays in force until the next selection, so the latest one decides
      // whether a rectangle is filled.
      if (const auto* select = std::get_if<gfx::rec::SelectBrush>(&item)) brush = select->brush;
      if (std::holds_alternative<gfx::rec::Rectangle>(item))
        (brush.style == gfx::BrushStyle::kNull ? hollow : filled) += 1;
    }
    // The frame is hollow either way; 24 bars follow it.
    EXPECT_EQ(filled, monochrome ? 0 : 24);
    // In monochrome the 24 bars join the frame as hollow rectangles, which makes 25.
    EXPECT_EQ(hollow, monochrome ? 25 : 1);
  }
  SetMonochromePrinting(false);
}

TEST_F(EventChartTest, PagePrintsEighteenChartsInThreeGroups) {
  Open(6);
  TPrintEventChart page(0, doc_.get(), values_.get());
  page.SetCommand(TPrintEventChart::kOwnCommand);
  ASSERT_EQ(page.GetPageCount(info_), 1);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  page.PrintPage(dc, info_, 1);
  // The page was printed without WholeSpan, so this shows that printing sets the span to the whole
  // recording.
  EXPECT_EQ(doc_->GetPrintSpanLength(), doc_->GetRecordingMinutes());
  for (const char* heading : {"Ventricular arrhythmias", "Supraventricular arrhythmias", "Other findings"})
    EXPECT_TRUE(HasText(dc, heading)) << heading;
  for (int group = 0; group < 3; ++group) {
    for (int i = 0; i < 6; ++i) {
      // Group and position choose the kind of event; the same pair gives the chart's place through
      // ChartLeft and ChartTop.
      const int kind = TPrintEventChart::kGroupKinds[static_cast<size_t>(group)][static_cast<size_t>(i)];
      const int left = TPrintEventChart::ChartLeft(i);
      const int top = TPrintEventChart::ChartTop(group, i);
      // The chart's title starts 1000 to the right of the chart's edge, in line with the bars, and
      // must name the kind expected at this place.
      EXPECT_EQ(TextIn(dc, 0, 0, left + 1000, left + 6000, top), doc_->GetKindName(kind))
          << group << " " << i;
    }
  }
  // The same page object is asked again as part of the whole report. Its setting is off, so it
  // must ask for no pages, although its own command gave one.
  page.SetCommand(TPrinter::kWholeReportCommand);
  doc_->GetSettings().SetInt(SettingKey::kPrintEventChart, 0);
  EXPECT_EQ(page.GetPageCount(info_), 0);
}

}  // namespace
