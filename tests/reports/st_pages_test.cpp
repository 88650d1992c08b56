/*
 * Checks the printed ST pages without a printer: the parts draw into a RecordingCanvas, which
 * keeps the drawing calls as a list of items, and helpers pick texts, strokes, curves and comments
 * out of it. A test sets the recording's length, plants ST values, episodes or events in the
 * document, prints a page and looks up what stands in a given box. Covered are the day page with
 * its tables and event rows, the trend graph, the extremes table and the strips of the lowest
 * episodes. SetMinutes has to come before PlantSeries, which takes the number of values from the
 * recording's length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "gfx/recording_canvas.h"
#include "platform/resources.h"
#include "reports/parts/print_four_strip_page.h"
#include "reports/parts/print_sample_strips.h"
#include "reports/parts/print_st_episode_strips.h"
#include "reports/parts/print_st_extremes.h"
#include "reports/parts/print_st_page.h"
#include "reports/parts/print_st_trend_graph.h"
#include "reports/print_hr_trend_chart.h"
#include "reports/printer_base.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "trends/report_values.h"
#include "win/prompt.h"

namespace {

using reporttest::PrinterDevice;

constexpr int kRate = 125;
constexpr int kWindowsPerMinute = 4;

// Texts the ST pages share with the ST dialogs, the statistics screen and the ST scale.
constexpr platform::StringEntry kSharedSTStrings[] = {
    {23000, "Onset"},    {23001, "Deepest"}, {23002, "End"},      {23003, "Time"},
    {23004, "ST level"}, {23005, "HR"},      {23006, "Duration"}, {23007, "ST slope"},
    {20024, "Duration"}, {14391, "ST"},      {14392, "Level"},    {14393, "Slope"},
};

int Hours(double hours) { return static_cast<int>(hours * 3600 * kRate); }

// Derives different values for the three points from one level and rate, so that a mix-up of rows
// shows in the print. A level of -2.34 with rate 80 gives -1.17, -2.34 and -0.585 and the rates
// 80, 90 and 100.
TSTDetail Episode(int onset, int extreme, int end, double level, double slope = 0.0, int rate = 70) {
  TSTDetail detail;
  detail.points[TSTDetail::kOnset] = {onset, rate, level / 2, slope};
  detail.points[TSTDetail::kExtreme] = {extreme, rate + 10, level, slope};
  detail.points[TSTDetail::kEnd] = {end, rate + 20, level / 4, slope};
  return detail;
}

std::vector<gfx::rec::Text> StTextsOf(const gfx::RecordingCanvas& dc) {
  std::vector<gfx::rec::Text> texts;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* text = std::get_if<gfx::rec::Text>(&item)) texts.push_back(*text);
  return texts;
}

bool StHasText(const gfx::RecordingCanvas& dc, const std::string& wanted) {
  const std::vector<gfx::rec::Text> texts = StTextsOf(dc);
  return std::ranges::any_of(texts, [&](const gfx::rec::Text& t) { return t.text == wanted; });
}

int CountText(const gfx::RecordingCanvas& dc, const std::string& wanted) {
  const std::vector<gfx::rec::Text> texts = StTextsOf(dc);
  return static_cast<int>(
      std::ranges::count_if(texts, [&](const gfx::rec::Text& t) { return t.text == wanted; }));
}

struct StStroke {
  gfx::Point from;
  gfx::Point to;
  gfx::Pen pen;
};

// Replays the items in order, because a LineTo holds only its end point: the start is where the
// last MoveTo or LineTo ended, and the pen is the one selected last. Joined lines thus give one
// stroke per segment.
std::vector<StStroke> StStrokesOf(const gfx::RecordingCanvas& dc) {
  std::vector<StStroke> strokes;
  gfx::Pen pen;
  gfx::Point at;
  for (const gfx::DisplayItem& item : dc.Items()) {
    if (const auto* select = std::get_if<gfx::rec::SelectPen>(&item)) pen = select->pen;
    if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) at = move->to;
    if (const auto* line = std::get_if<gfx::rec::LineTo>(&item)) {
      strokes.push_back({at, line->to, pen});
      at = line->to;
    }
  }
  return strokes;
}

struct Curve {
  std::vector<gfx::Point> points;
  gfx::Pen pen;
};

std::vector<Curve> PolylinesOf(const gfx::RecordingCanvas& dc) {
  std::vector<Curve> curves;
  gfx::Pen pen;
  for (const gfx::DisplayItem& item : dc.Items()) {
    if (const auto* select = std::get_if<gfx::rec::SelectPen>(&item)) pen = select->pen;
    if (const auto* line = std::get_if<gfx::rec::Polyline>(&item)) curves.push_back({line->points, pen});
  }
  return curves;
}

std::vector<std::string> StCommentsOf(const gfx::RecordingCanvas& dc) {
  std::vector<std::string> comments;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* comment = std::get_if<gfx::rec::Comment>(&item)) comments.push_back(comment->text);
  return comments;
}

class STPagesTest : public reporttest::ReportPartTest {
 protected:
  void SetUp() override {
    ReportPartTest::SetUp();
    platform::ResourcePack& own = platform::Resources().ExePack();
    own.AddStrings(kSharedSTStrings);
    AddSTPageResources(own);
    FillPatient();
  }

  // Makes the displayed span cover the whole recording; a test that needs a shorter span must set
  // it afterwards. The ten beats lie in the first 16 seconds and are added on each call, so a test
  // that needs its own beats, or none, has to clear the list after this.
  void SetMinutes(int minutes) {
    doc_->GetRawECGData()->SetWholeMinutes(minutes);
    doc_->SetSpanStartMs(Millis{0});
    doc_->SetSpanEndMs(Millis{minutes * 60000});
    TRecordingData& record = doc_->GetRecordingData();
    record.st_interval = 15;
    // The ST trend draws only for an analysed recording.
    for (int i = 0; i < 10; ++i) doc_->GetQRSList().Append(TQRSComplex(1000 + 100 * i, kClassNormal));
  }

  // Constant 15-second ST values over the whole recording; the channel counts as analysed.
  void PlantSeries(int st_index, double level, double slope) {
    // Replaces the channel's earlier values, so it can be called again after the length has
    // changed. One hour gives 60 * 4 = 240 values.
    TRecordingData& record = doc_->GetRecordingData();
    const auto s = static_cast<size_t>(st_index);
    record.st_levels[s].RemoveAll();
    record.st_slopes[s].RemoveAll();
    for (int i = 0; i < doc_->GetRecordingMinutes() * kWindowsPerMinute; ++i) {
      record.st_levels[s].Add(level);
      record.st_slopes[s].Add(slope);
    }
    record.st_channel_analysed[s] = 1;
  }

  void AddEvent(int start, int end, int kind) {
    doc_->GetEventList().Append(TEvent(start, end, static_cast<uint8_t>(kind)));
  }

  // The twips rectangle of a text box of a block at the offsets, as the parts compute it.
  gfx::Rect Cell(int x_offset, int y_offset, int x0, int x1, int y0, int y1) const {
    // The conversion is left to a TPrinter with the block's offsets, because TextIn compares
    // rectangles for equality: a rounding of its own here could miss a box by one twip.
    TPrinter probe(0, doc_.get(), -1, nullptr);
    probe.SetOffset(x_offset, y_offset);
    return {probe.XToTwips(x0), probe.YToTwips(y0), probe.XToTwips(x1), probe.YToTwips(y1)};
  }

  gfx::Point Device(int x_offset, int y_offset, int x, int y) const {
    TPrinter probe(0, doc_.get(), -1, nullptr);
    probe.SetOffset(x_offset, y_offset);
    return {probe.XToPage(x), probe.YToPage(y)};
  }

  // The texts drawn into that box, in drawing order.
  static std::string TextIn(const gfx::RecordingCanvas& dc, const gfx::Rect& rect) {
    std::string joined;
    for (const gfx::rec::Text& text : StTextsOf(dc)) {
      // Only a text drawn with exactly this rectangle counts. Two texts in the same box come out
      // joined by "|", so a cell printed twice fails a comparison, and an empty result means that
      // nothing was drawn there.
      if (!(text.draw_rect == rect)) continue;
      if (!joined.empty()) joined += "|";
      joined += text.text;
    }
    return joined;
  }
};

// ST page

TEST_F(STPagesTest, PageCountFollowsDaysAndSelection) {
  struct Case {
    const char* name;
    int minutes;
    int command;
    int user_switch;
    int pages;
  };
  // A day is 1440 minutes and a started day takes a page: 1440 minutes give 1 page, 50 hours give
  // 3, and 72 hours give 3 without an empty fourth. The user switch counts only for the
  // whole-report command; the first five cases print although it is 0.
  constexpr Case kCases[] = {
      {"22 hours", 22 * 60, TPrintSTPage::kOwnCommand, 0, 1},
      {"exactly one day", 1440, TPrintSTPage::kOwnCommand, 0, 1},
      {"30 hours", 30 * 60, TPrintSTPage::kOwnCommand, 0, 2},
      {"50 hours", 50 * 60, TPrintSTPage::kOwnCommand, 0, 3},
      {"72 hours", 72 * 60, TPrintSTPage::kOwnCommand, 0, 3},
      {"whole report, switch on", 30 * 60, TPrinter::kWholeReportCommand, 1, 2},
      {"whole report, switch off", 30 * 60, TPrinter::kWholeReportCommand, 0, 0},
      {"another part's command", 30 * 60, cmd::kPrintSTEpisodes, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->GetRawECGData()->SetWholeMinutes(c.minutes);
    doc_->GetSettings().SetInt(SettingKey::kPrintSTTrends, c.user_switch);
    TPrintSTPage page(0, doc_.get(), nullptr);
    page.SetCommand(c.command);
    EXPECT_EQ(page.GetPageCount(info_), c.pages);
  }
}

TEST_F(STPagesTest, SecondDayOfThirtyHoursShowsHoursTwentyFourToTwentyNine) {
  SetMinutes(30 * 60);
  PlantSeries(0, 0.0, 0.0);
  PlantSeries(1, 0.0, 0.0);
  TRecordingData& record = doc_->GetRecordingData();
  record.st_episodes[0].Add(Episode(Hours(25) + 10, Hours(25) + 500, Hours(25) + 2000, -2.3, 0.4));
  AddEvent(Hours(25) + 10, Hours(25) + 2000, kClassSTEpisode1);
  TReportValues values(*doc_, locale_);
  TPrintSTPage part(0, doc_.get(), &values);
  part.SetCommand(TPrintSTPage::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 2);

  gfx::RecordingCanvas day1(PrinterDevice());
  PreparePage(day1);
  part.PrintPage(day1, info_, 1);
  gfx::RecordingCanvas day2(PrinterDevice());
  PreparePage(day2);
  part.PrintPage(day2, info_, 2);
  EXPECT_TRUE(StHasText(day2, "ST analysis, day 2 (02.03.2026) :"));
  // Printing a page leaves its span in the document. Day 2 was printed last, so the span starts at
  // minute 1440 and has the remaining 1800 - 1440 = 360 minutes.
  EXPECT_EQ(doc_->GetPrintSpanStartMinute(), 1440);
  EXPECT_EQ(doc_->GetPrintSpanLength(), 360);

  TReportValues labels(*doc_, locale_);
  labels.FillHourLabels(true);
  // The 24 hours stand in two tables of 12 rows, the second 9300 to the right. Rows are 400 high
  // and start at 800 under the table's top, so h = 13 is the second row of the right table, from
  // 1200 to 1600.
  const auto row = [&](int h, int x0, int x1) {
    const int top = 800 + (h % 12) * 400;
    return Cell(h < 12 ? 0 : 9300, 2400, x0, x1, top, top + 400);
  };
  for (int h = 0; h < 24; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(TextIn(day2, row(h, 0, 1500)), labels.GetHourText(24 + h));
  }
  // Hour 25 is the second row of day 2; day 1 has nothing in that row.
  EXPECT_EQ(TextIn(day2, row(1, 1500, 2462)), "1");
  // Columns are 962 wide and come in pairs, one for each channel. Channel 1 has the first of a
  // pair, so its columns lie two widths apart: 1500, 3424 and 5348.
  EXPECT_EQ(TextIn(day2, row(1, 3424, 4386)), "-2.3");
  EXPECT_EQ(TextIn(day2, row(1, 5348, 6310)), "0.4");
  EXPECT_EQ(TextIn(day1, row(1, 3424, 4386)), "-");
  // Hours past the recording's end show the empty texts of the report values.
  for (int h = 6; h < 24; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(TextIn(day2, row(h, 3424, 4386)), "-");
    EXPECT_EQ(TextIn(day2, row(h, 1500, 2462)), "-");
  }
}

TEST_F(STPagesTest, OneAnalysedChannelStillPrintsBothColumnsAndGraphs) {
  SetMinutes(22 * 60);
  PlantSeries(0, -1.0, 0.5);
  TPrintSTPage part(0, doc_.get(), nullptr);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  part.PrintPage(dc, info_, 1);
  // Four column pairs in each hourly table and four in the extremes table.
  EXPECT_EQ(CountText(dc, "Channel 1"), 4 * 2 + 4 + 1);
  // 13 headings per channel: four column pairs in two hourly tables make 8, the extremes table
  // adds 4 and the trend graph 1. Channel 2 has as many although no values were planted for it.
  EXPECT_EQ(CountText(dc, "Channel 2"), 4 * 2 + 4 + 1);
  int graph_frames = 0;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* box = std::get_if<gfx::rec::Rectangle>(&item))
      for (const int top : {14500, 17500})
        if (box->rect.top == Device(0, 0, 0, top).y && box->rect.bottom == Device(0, 0, 0, top + 3000).y)
          ++graph_frames;
  EXPECT_EQ(graph_frames, 2);
  // Level and slope of channel 1 only, then the heart-rate chart's three curves.
  const std::vector<Curve> curves = PolylinesOf(dc);
  ASSERT_EQ(curves.size(), 2u + 3u);
  EXPECT_EQ(curves[0].pen.width, 32);
  EXPECT_EQ(curves[1].pen.width, 8);
}

TEST_F(STPagesTest, ChannelMissingFromTheSetHasNoRowAndNoErrorBox) {
  win::ScriptedPrompt prompt;
  win::ScopedPrompt scoped(prompt);
  // With one ST channel in the set, row 3, which would hold the second channel's episodes, has no
  // event class. RowKind must answer -1 quietly; a message box would appear in the scripted
  // prompt's log.
  document::Context().g_STChannels.count = 1;
  SetMinutes(60);
  TPrintSTPage part(0, doc_.get(), nullptr);
  EXPECT_EQ(part.RowKind(2), kClassSTEpisode1);
  EXPECT_EQ(part.RowKind(3), -1);
  EXPECT_TRUE(prompt.Log().empty());
}

TEST_F(STPagesTest, HeartRateChartShowsTheDayOfEachPage) {
  SetMinutes(30 * 60);
  // Takes out the ten beats SetMinutes added, which would otherwise enter the heart-rate curve of
  // day 1.
  doc_->GetQRSList().RemoveAll();
  // An hour at 60/min on day 1 and one at 120/min on day 2.
  for (int p = Hours(2); p < Hours(3); p += kRate) doc_->GetQRSList().Append(TQRSComplex(p, kClassNormal));
  // The integer division gives 62 samples between beats, so the planted rate is 7500 / 62, about
  // 121 per minute.
  for (int p = Hours(26); p < Hours(27); p += kRate / 2)
    doc_->GetQRSList().Append(TQRSComplex(p, kClassNormal));
  // The chart of a report bins the report values' pass over the beats; alone it makes its own.
  TPrintHRTrendChart reference(doc_.get(), 0, 20500, TPrintSTPage::kChartWidth, 4500);
  reference.Compute(1);
  TReportValues values(*doc_);
  for (TReportValues* report_values : {static_cast<TReportValues*>(nullptr), &values}) {
    SCOPED_TRACE(report_values != nullptr ? "with report values" : "alone");
    TPrintSTPage part(0, doc_.get(), report_values);
    gfx::RecordingCanvas day1(PrinterDevice());
    PreparePage(day1);
    part.PrintPage(day1, info_, 1);
    gfx::RecordingCanvas day2(PrinterDevice());
    PreparePage(day2);
    part.PrintPage(day2, info_, 2);
    const std::vector<Curve> curves1 = PolylinesOf(day1);
    const std::vector<Curve> curves2 = PolylinesOf(day2);
    ASSERT_GE(curves1.size(), 3u);
    ASSERT_GE(curves2.size(), 3u);
    // The mean curve is drawn last.
    EXPECT_EQ(curves2.back().points, reference.MeanCurve());
    // Catches a chart that ignores the page's day and draws the same curve twice.
    EXPECT_NE(curves1.back().points, curves2.back().points);
  }
}

TEST_F(STPagesTest, EventRowsCoverTheDayOrTheDisplayedSpan) {
  constexpr int kChartLeft = 2650;
  struct Case {
    const char* name;
    int minutes;
    int span_end_hours;  // one-day recordings: the displayed span from 0
    int day;
    int start;
    int end;
    bool drawn;
    int window_start_s;
    int window_end_s;
  };
  const Case kCases[] = {
      {"ends inside day 2", 30 * 60, 0, 2, Hours(23.5), Hours(24.5), true, 86400, 86400 + 6 * 3600},
      {"inside day 1 only", 30 * 60, 0, 2, Hours(10), Hours(11), false, 0, 0},
      {"inside the displayed span", 20 * 60, 12, 1, Hours(5), Hours(6), true, 0, 12 * 3600},
      {"after the displayed span", 20 * 60, 12, 1, Hours(15), Hours(16), false, 0, 0},
      {"empty displayed span", 20 * 60, 0, 1, Hours(0), Hours(1), false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMinutes(c.minutes);
    // SetMinutes has just set the span to the whole recording, so the shorter one must follow it.
    // Only a recording of up to one day shows the displayed span; a longer one shows the day of
    // the page.
    if (c.minutes <= 1440) doc_->SetSpanEndMs(Millis{c.span_end_hours * 3600 * 1000});
    doc_->GetEventList().RemoveAll();
    AddEvent(c.start, c.end, kClassSTEpisode1);
    TPrintSTPage part(0, doc_.get(), nullptr);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    part.PrintPage(dc, info_, c.day);

    // Middle of row 2, the episodes of channel 1: 2 * 500 + 250 = 1250 below the top of the block.
    // A stroke counts only if both its ends lie on this height.
    const int mid_row = Device(0, 12000, 0, 2 * 500 + 250).y;
    std::vector<StStroke> lines;
    for (const StStroke& s : StStrokesOf(dc))
      if (s.pen.width == 16 && s.from.y == mid_row && s.to.y == mid_row) lines.push_back(s);
    if (!c.drawn) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    const auto x_of = [&](int position) {
      // Whole seconds from the window's start are scaled to 1435 steps of 10. For 5 h in a span of
      // 12 h, 18000 * 1435 / 43200 gives 597, so x is 2650 + 5970 = 8620. The division has to come
      // before the factor 10; the other way round the result would be 5979 instead of 5970.
      const int64_t s = position / kRate - c.window_start_s;
      return kChartLeft + static_cast<int>(10 * (s * 1435 / (c.window_end_s - c.window_start_s)));
    };
    EXPECT_EQ(lines[0].from.x, Device(0, 12000, x_of(c.start), 0).x);
    EXPECT_EQ(lines[0].to.x, Device(0, 12000, x_of(c.end), 0).x);
  }
}

// An event counts for a day when it overlaps that day. The episode from 23.5 to 24.5 h is counted
// on both, so each day shows 2 although there are only three episodes. The user event at 25 h
// belongs to day 2 alone.
TEST_F(STPagesTest, EventCountsOfAMultiDayPageCountOnlyThatDay) {
  SetMinutes(30 * 60);
  AddEvent(Hours(10), Hours(11), kClassSTEpisode1);
  AddEvent(Hours(23.5), Hours(24.5), kClassSTEpisode1);
  AddEvent(Hours(26), Hours(27), kClassSTEpisode1);
  AddEvent(Hours(25), Hours(25), kClassUser);
  TPrintSTPage part(0, doc_.get(), nullptr);
  const auto count_cell = [&](int row) { return Cell(0, 12000, 17000, 18300, row * 500, row * 500 + 500); };
  gfx::RecordingCanvas day2(PrinterDevice());
  PreparePage(day2);
  part.PrintPage(day2, info_, 2);
  EXPECT_EQ(TextIn(day2, count_cell(2)), "2");
  EXPECT_EQ(TextIn(day2, count_cell(4)), "1");
  gfx::RecordingCanvas day1(PrinterDevice());
  PreparePage(day1);
  part.PrintPage(day1, info_, 1);
  EXPECT_EQ(TextIn(day1, count_cell(2)), "2");
  EXPECT_EQ(TextIn(day1, count_cell(4)), "0");
}

TEST_F(STPagesTest, PdfBookmarkIsThePageTitle) {
  struct Case {
    int minutes;
    int day;
    const char* marker;
  };
  constexpr Case kCases[] = {{60, 1, "PAGETITLE,ST analysis"},
                             {30 * 60, 2, "PAGETITLE,ST analysis, day 2 (02.03.2026) :"}};
  // Both pages are printed while EMF recording is on, and the bookmark is then found as a comment
  // item holding PAGETITLE and the title. The one-hour recording has a title without day and date.
  BeginEmfRecording();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.marker);
    SetMinutes(c.minutes);
    TPrintSTPage part(0, doc_.get(), nullptr);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    part.PrintPage(dc, info_, c.day);
    const std::vector<std::string> comments = StCommentsOf(dc);
    EXPECT_NE(std::ranges::find(comments, std::string(c.marker)), comments.end());
  }
  EndEmfRecording();
}

// ST trend graph

// Every axis label, top to bottom of drawing order.
std::vector<std::string> AxisLabels(const gfx::RecordingCanvas& dc, const gfx::Rect& column) {
  // Only the left and right edges are compared, because the labels share a column but each has its
  // own height. The vertical part of the column passed in is not used.
  std::vector<std::string> labels;
  for (const gfx::rec::Text& text : StTextsOf(dc))
    if (text.draw_rect.left == column.left && text.draw_rect.right == column.right)
      labels.push_back(text.text);
  return labels;
}

TEST_F(STPagesTest, TrendAxisRangeAndLabels) {
  struct Case {
    const char* name;
    double level;  // planted on channel 1; NaN-free, 0 leaves it unanalysed
    bool analysed;
    int forced_extreme;  // 0: computed
    int want_min;
    int want_max;
    std::vector<std::string> labels;
  };
  // The range is symmetric around 0, and a level of -5.5 widens it to 6. Labels go from 0 upwards
  // and then downwards, in steps of 1, 2 and 4 for extremes of 3, 6 and 9. The ends of the range
  // get no label: with 6 the last ones are 4 and -4.
  const Case kCases[] = {
      {"no ST channel analysed", 0.0, false, 0, -3, 3, {"0", "1", "2", "-1", "-2"}},
      {"levels near -5.5", -5.5, true, 0, -6, 6, {"0", "2", "4", "-2", "-4"}},
      {"an extreme of 9", 0.0, false, 9, -9, 9, {"0", "4", "8", "-4", "-8"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMinutes(60);
    // The document is shared by the cases, so the flag that PlantSeries set for an earlier case
    // must be cleared.
    doc_->GetRecordingData().st_channel_analysed = {0, 0};
    if (c.analysed) PlantSeries(0, c.level, 0.0);
    TPrinterSTTrend graph(doc_.get(), 0, 0, 14500, 18500, 3000);
    graph.Compute(1);
    // Has to follow Compute, whose range it replaces, and come before Draw, which uses it for the
    // labels.
    if (c.forced_extreme != 0) graph.SetRange(-c.forced_extreme, c.forced_extreme);
    EXPECT_EQ(graph.GetRangeMin(), c.want_min);
    EXPECT_EQ(graph.GetRangeMax(), c.want_max);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    graph.Draw(dc);
    EXPECT_EQ(AxisLabels(dc, Cell(0, 14500, 1450, 2280, 0, 300)), c.labels);
    EXPECT_EQ(PolylinesOf(dc).empty(), !c.analysed);
  }
}

TEST_F(STPagesTest, TwentyTwoHoursGive264PointsOverTheFullWidth) {
  SetMinutes(22 * 60);
  PlantSeries(0, -2.0, 1.0);
  TPrinterSTTrend graph(doc_.get(), 0, 0, 14500, 18500, 3000);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  graph.PrintPage(dc, info_, 1);
  // The graph joins 20 windows of 15 s into one value of five minutes: 22 * 60 / 5 = 264.
  ASSERT_EQ(graph.GetValueCount(), 264);
  const std::vector<gfx::Point>& level = graph.LevelPoints(0);
  ASSERT_EQ(level.size(), 264u);
  EXPECT_EQ(level.front().x, Device(0, 0, 2651, 0).x);
  // The plot is 4150 narrower than the graph, 18500 - 4150 = 14350, and the last value lies on its
  // right edge, not one step before it.
  EXPECT_EQ(level.back().x, Device(0, 0, 2651 + 18500 - 4150, 0).x);
  // Range -3..3 over 3000: one unit is 500 below and above the middle at 1500.
  EXPECT_EQ(level.front().y, Device(0, 0, 0, 14500 + 1500 + 1000).y);
  // Level and slope share one scale: the slope of 1.0 lies one unit of 500 above the middle, the
  // level of -2.0 two units below it.
  EXPECT_EQ(graph.SlopePoints(0).front().y, Device(0, 0, 0, 14500 + 1500 - 500).y);
  // The slope curve lies on top of the level curve.
  const std::vector<Curve> curves = PolylinesOf(dc);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].points, level);
  EXPECT_EQ(curves[0].pen.width, 32);
  EXPECT_EQ(curves[1].pen.width, 8);
}

TEST_F(STPagesTest, TrendPointsOfOddDays) {
  // 1445 minutes are one full day and five minutes more, the shortest second day that still has a
  // value. A single point has no gaps to spread over the width, so its position must not depend on
  // a division by the number of gaps.
  SetMinutes(1445);
  PlantSeries(0, -1.0, 0.0);
  TPrinterSTTrend graph(doc_.get(), 0, 0, 14500, 18500, 3000);
  // Day 2 holds five minutes: one value, at the curve's start.
  graph.Compute(2);
  ASSERT_EQ(graph.LevelPoints(0).size(), 1u);
  EXPECT_EQ(graph.LevelPoints(0)[0].x, Device(0, 0, 2651, 0).x);
  // A day past the values gives no points.
  graph.Compute(3);
  // Compute has to clear the points of the day computed before, or the one from day 2 would still
  // be here.
  EXPECT_TRUE(graph.LevelPoints(0).empty());
}

TEST_F(STPagesTest, NarrowGraphKeepsTheDeepestValueOfEachColumn) {
  SetMinutes(22 * 60);
  PlantSeries(0, 0.0, 0.0);
  // One five-minute value of -5 in the middle of the recording.
  for (int w = 0; w < 20; ++w) doc_->GetRecordingData().st_levels[0].ElementAt(2640 + w)->SetValue(-5.0);
  // The plot keeps 4300 - 4150 = 150 columns, so some columns have to take two of the 264 values.
  // The dip fills windows 2640 to 2659, exactly one value of five minutes, and must not vanish
  // when it shares a column with a 0.
  TPrinterSTTrend graph(doc_.get(), 0, 0, 0, 4300, 3000);  // 150 columns for 264 values
  graph.Compute(1);
  const std::vector<gfx::Point>& level = graph.LevelPoints(0);
  ASSERT_EQ(level.size(), 150u);
  EXPECT_EQ(level.back().x - level.front().x, 149);
  const auto deepest = std::ranges::min_element(level, {}, &gfx::Point::y);
  EXPECT_EQ(deepest->y, Device(0, 0, 0, 1500 + 5 * 3000 / 12).y);
}

TEST_F(STPagesTest, TrendWithoutBeatsOrWithABadIndex) {
  SetMinutes(60);
  PlantSeries(0, -1.0, 0.0);
  // Removed after SetMinutes, which adds beats. The ST values stay planted, so the missing curves
  // below are due to the beats alone.
  doc_->GetQRSList().RemoveAll();
  TPrinterSTTrend no_beats(doc_.get(), 0, 0, 14500, 18500, 3000);
  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  no_beats.PrintPage(dc, info_, 1);
  EXPECT_EQ(no_beats.GetRangeMin(), -4);
  EXPECT_EQ(no_beats.GetRangeMax(), 4);
  EXPECT_TRUE(PolylinesOf(dc).empty());
  EXPECT_TRUE(StHasText(dc, "Channel 1"));

  win::ScriptedPrompt prompt;
  win::ScopedPrompt scoped(prompt);
  // A beat is put back, so that the empty graph below comes from the index: only 0 and 1 are
  // valid, and 2 is reported through the prompt.
  doc_->GetQRSList().Append(TQRSComplex(1000, kClassNormal));
  TPrinterSTTrend bad(doc_.get(), 2, 0, 14500, 18500, 3000);
  gfx::RecordingCanvas bad_dc(PrinterDevice());
  PreparePage(bad_dc);
  bad.PrintPage(bad_dc, info_, 1);
  EXPECT_TRUE(PolylinesOf(bad_dc).empty());
  ASSERT_EQ(prompt.Log().size(), 2u);
  EXPECT_EQ(prompt.Log()[0].text, "Error in TPrinterSTTrend::PrintSTDescr");
}

// ST extremes table

class STExtremesTest : public STPagesTest {
 public:
  // The channel's texts: onset, extreme and end rows (time, level, slope, rate), then the duration.
  std::vector<std::string> ChannelTexts(const gfx::RecordingCanvas& dc, int k) const {
    std::vector<std::string> texts;
    // Level, slope and rate have a pair of columns each, channel 1 before channel 2: 5500 and
    // 6500, 7500 and 8500, 9500 and 10500. The times stand further left in columns of 2000. The
    // result has 3 * 4 + 1 = 13 texts: 0 to 3 for the onset, 4 to 7 for the extreme, 8 to 11 for
    // the end, 12 for the duration.
    const int c = 5500 + 1000 * k;
    for (const int top : {800, 1200, 1600}) {
      texts.push_back(TextIn(dc, Cell(0, 8800, 1500 + 2000 * k, 3500 + 2000 * k, top, top + 400)));
      for (const int left : {c, c + 2000, c + 4000})
        texts.push_back(TextIn(dc, Cell(0, 8800, left, left + 1000, top, top + 400)));
    }
    texts.push_back(TextIn(dc, Cell(0, 8800, 1500 + 2000 * k, 3500 + 2000 * k, 2000, 2400)));
    return texts;
  }
};

TEST_F(STExtremesTest, PrintsTheEpisodeAtTheReferencePosition) {
  const std::vector<std::string> kNone(13, "-");
  struct Case {
    const char* name;
    std::vector<TSTDetail> episodes;
    int deepest;
    std::vector<std::string> want;
  };
  // The recording starts at 10:30:00 and has 125 samples a second, so onset 1000 is 10:30:08,
  // extreme 1500 is 10:30:12 and end 3000 is 10:30:24, with a duration of 2000 / 125 = 16 s. The
  // short episode lasts 50 samples, 0.4 s, and prints as one second, not zero. Position 5000 lies
  // behind the end at 3000 and before the onset at 6000, so no episode matches.
  const Case kCases[] = {
      {"no episodes", {}, -1, kNone},
      {"deepest inside an episode",
       {Episode(1000, 1500, 3000, -2.34, 0.47, 80)},
       1500,
       {"10:30:08", "-1.2", "0.5", "80", "10:30:12", "-2.3", "0.5", "90", "10:30:24", "-0.6", "0.5", "100",
        "00:00:16"}},
      {"shorter than a second",
       {Episode(1000, 1010, 1050, -1.0)},
       1010,
       {"10:30:08", "-0.5", "0.0", "70", "10:30:08", "-1.0", "0.0", "80", "10:30:08", "-0.3", "0.0", "90",
        "00:00:01"}},
      {"between two episodes",
       {Episode(1000, 1500, 3000, -2.0), Episode(6000, 6500, 8000, -2.0)},
       5000,
       kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMinutes(60);
    TRecordingData& record = doc_->GetRecordingData();
    record.st_episodes[0].RemoveAll();
    for (const TSTDetail& e : c.episodes) record.st_episodes[0].Add(e);
    // The table prints the episode that contains this position. For a recording of one hour it is
    // taken from here and not searched in the ST values, which this test does not plant. -1 stands
    // for no position.
    record.deepest_st_position = {c.deepest, -1};
    TPrintSTExtremesTable table(doc_.get(), 0, 8800);
    gfx::RecordingCanvas dc(PrinterDevice());
    PreparePage(dc);
    table.PrintPage(dc, info_, 1);
    EXPECT_EQ(ChannelTexts(dc, 0), c.want);
    EXPECT_EQ(ChannelTexts(dc, 1), kNone);
    for (int x = 5500; x < 11500; x += 1000)
      EXPECT_EQ(TextIn(dc, Cell(0, 8800, x, x + 1000, 2000, 2400)), "-");
  }
}

TEST_F(STExtremesTest, MultiDayPagesSearchTheirOwnDaysWindows) {
  constexpr int kWindow = TPrintSTExtremesTable::kSamplesPerWindow;
  SetMinutes(50 * 60);
  PlantSeries(0, 0.0, 0.0);
  TRecordingData& record = doc_->GetRecordingData();
  const auto set_level = [&](int window, double level) {
    record.st_levels[0].ElementAt(window)->SetValue(level);
  };
  // Day 2 covers windows 5760 to 11519. The deeper -9.0 sits in the last window before it and in
  // the first one after it, so a search that is off by one at either end finds the wrong value.
  set_level(5759, -9.0);
  set_level(6000, -3.0);
  set_level(6500, -3.0);  // as deep, later: the first stays
  set_level(11520, -9.0);
  record.st_episodes[0].Add(Episode(5759 * kWindow - 100, 5759 * kWindow, 5759 * kWindow + 100, -9.0));
  record.st_episodes[0].Add(Episode(6000 * kWindow - 125, 6000 * kWindow, 6000 * kWindow + 250, -3.0));
  record.st_episodes[0].Add(Episode(11520 * kWindow - 100, 11520 * kWindow, 11520 * kWindow + 100, -9.0));
  TPrintSTExtremesTable table(doc_.get(), 0, 8800);
  EXPECT_EQ(table.ReferencePosition(0, 1), SamplePos(5759 * kWindow));
  EXPECT_EQ(table.ReferencePosition(0, 2), SamplePos(6000 * kWindow));
  EXPECT_EQ(table.ReferencePosition(0, 3), SamplePos(11520 * kWindow));
  EXPECT_FALSE(table.ReferencePosition(1, 2).has_value());

  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  table.PrintPage(dc, info_, 2);
  // 90 000 s after 10:30:00 is 11:30:00 of the next day.
  const std::vector<std::string> texts = ChannelTexts(dc, 0);
  // Entry 4 is the time of the extreme, 0 that of the onset and 12 the duration. The onset lies
  // 125 samples, one second, earlier, and from onset to end are 125 + 250 = 375 samples, 3 s.
  EXPECT_EQ(texts[4], "11:30:00");
  EXPECT_EQ(texts[5], "-3.0");
  EXPECT_EQ(texts[0], "11:29:59");
  EXPECT_EQ(texts[12], "00:00:03");
}

TEST_F(STExtremesTest, ClockTimeWrapsAtMidnight) {
  SetMinutes(60);
  // The time is a fraction of a day, here 86390 / 86400, ten seconds before midnight. 20 s later
  // is 86410 s, which must print as 00:00:10 and not as 24:00:10; the 3 samples beyond the full
  // second are dropped.
  doc_->GetRecordingData().start_time = {0, (23 * 3600 + 59 * 60 + 50) / 86400.0};
  TPrintSTExtremesTable table(doc_.get(), 0, 8800);
  EXPECT_EQ(table.ClockTimeText(SamplePos(0)), "23:59:50");
  EXPECT_EQ(table.ClockTimeText(SamplePos(20 * kRate + 3)), "00:00:10");
}

// ST episode strips

class STEpisodeStripsTest : public STPagesTest {
 protected:
  void SetUp() override {
    STPagesTest::SetUp();
    AddSampleStripResources(platform::Resources().ExePack());
    AddStripPageResources(platform::Resources().ExePack());
    SetMinutes(60);
  }
  void AddEpisode(int st_index, int extreme, double level, double slope = 0.25) {
    doc_->GetRecordingData().st_episodes[static_cast<size_t>(st_index)].Add(
        Episode(extreme - 500, extreme, extreme + 500, level, slope));
  }
  // The heading above strip row r.
  std::string Heading(const gfx::RecordingCanvas& dc, int row) const {
    // The heading box is 300 high and ends 100 above its strip, so for row 0 it lies above the
    // block's own top, at negative heights.
    const int top = TPrintStripPage::kStripPitch * row;
    return TextIn(dc, Cell(0, TPrintStripPage::kFirstStripTop, 7000, 15000, top - 400, top - 100));
  }
};

TEST_F(STEpisodeStripsTest, FourLowestOfBothChannelsLowestFirst) {
  AddEpisode(0, 10000, -1.0);
  AddEpisode(0, 20000, -2.5);
  AddEpisode(0, 30000, -1.5);
  AddEpisode(1, 40000, -2.5);  // as deep as channel 1's second: after it
  AddEpisode(1, 50000, -0.5);
  AddEpisode(1, 60000, -1.5);  // as deep as channel 1's third: after it
  TPrintSTEpisodeStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrintSTEpisodeStrips::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 1);
  ASSERT_EQ(part.Items().size(), 1u);
  // Sorted by level, not by time: -2.5 at 20000 and 40000, then -1.5 at 30000 and 60000. On equal
  // levels channel 1 comes first. The episodes of -1.0 and -0.5 are the two that find no place
  // among four.
  EXPECT_EQ(part.Items()[0].positions, (std::array<int32_t, 4>{20000, 40000, 30000, 60000}));
  const auto& lowest = part.Lowest();
  // Channel and episode count from 0, and the episode is the index in its own channel's list:
  // 40000 is the first of channel 2, 60000 its third.
  EXPECT_EQ(lowest[1].channel, 1);
  EXPECT_EQ(lowest[1].episode, 0);
  EXPECT_EQ(lowest[3].episode, 2);

  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  part.PrintPage(dc, info_, 1);
  EXPECT_TRUE(StHasText(dc, "ST episodes:"));
  // The planted slope of 0.25 is rounded away from zero to 0.3.
  EXPECT_EQ(Heading(dc, 0), "ST level -2.5 mm   ST slope 0.3 mV/s");
  EXPECT_EQ(Heading(dc, 2), "ST level -1.5 mm   ST slope 0.3 mV/s");
}

TEST_F(STEpisodeStripsTest, FewerEpisodesLeaveRowsEmpty) {
  TPrintSTEpisodeStrips none(0, doc_.get(), nullptr, nullptr);
  none.SetCommand(TPrintSTEpisodeStrips::kOwnCommand);
  EXPECT_EQ(none.GetPageCount(info_), 0);

  AddEpisode(1, 10000, 0.5, 0.04);
  AddEpisode(1, 20000, -0.74, 1.0);
  TPrintSTEpisodeStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrinter::kWholeReportCommand);
  doc_->GetSettings().SetInt(SettingKey::kPrintSTEpisodes, 0);
  EXPECT_EQ(part.GetPageCount(info_), 0);
  doc_->GetSettings().SetInt(SettingKey::kPrintSTEpisodes, 1);
  ASSERT_EQ(part.GetPageCount(info_), 1);
  // The lower level comes first although it was added later and lies later in time. -1 marks a
  // strip without an episode, and its row must then have no heading at all.
  EXPECT_EQ(part.Items()[0].positions, (std::array<int32_t, 4>{20000, 10000, -1, -1}));

  gfx::RecordingCanvas dc(PrinterDevice());
  PreparePage(dc);
  part.PrintPage(dc, info_, 1);
  EXPECT_EQ(Heading(dc, 0), "ST level -0.7 mm   ST slope 1.0 mV/s");
  EXPECT_EQ(Heading(dc, 1), "ST level 0.5 mm   ST slope 0.0 mV/s");
  EXPECT_EQ(Heading(dc, 2), "");
  EXPECT_EQ(Heading(dc, 3), "");
}

}  // namespace
