/*
 * Checks how plot values become page positions, how ticks and time steps are chosen, and what axes
 * and meshes draw. The numeric tests call the mapping and stepping functions directly; the drawing
 * tests begin a page, configure an axis or domain, draw it and search the first page's content
 * stream after Finish(). tvk_mapX and tvk_mapY take no domain argument: they use the one set last,
 * or the default that comes with a page. The last test compares a whole page of axes with a golden
 * file.
 */
#include "reports/pdf/plot_domain.h"

#include <gtest/gtest.h>

#include <string>

#include "reports/pdf/pdf_test_support.h"

namespace {

using pdf_test::CountOf;
using pdf_test::PdfTest;

TEST(tvk_niceTicks, ChoosesRowAndAnchors) {
  struct Case {
    const char* name;
    double min, max;
    double start, top, major, minor;
  };
  // Start and top widen the data range to multiples of the major step, and zero is always inside:
  // -3..11 with step 4 becomes -4..12, and -47..-3 with step 10 becomes -50..0.
  constexpr Case kCases[] = {
      {"mixed signs anchored at 0", -3, 11, -4, 12, 4, 1},
      {"positive range", 3, 11, 0, 12, 4, 1},
      {"unit range", 0, 1, 0, 1, 0.5, 0.1},
      {"negative range", -47, -3, -50, 0, 10, 5},
      {"all zero", 0, 0, -10, 0, 5, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const tvk_Ticks t = tvk_niceTicks(c.min, c.max);
    // Steps such as 0.1 have no exact binary form, hence a small tolerance instead of equality.
    EXPECT_NEAR(t.start, c.start, 1e-12);
    EXPECT_NEAR(t.top, c.top, 1e-12);
    EXPECT_NEAR(t.major_step, c.major, 1e-12);
    EXPECT_NEAR(t.minor_step, c.minor, 1e-12);
  }
}

class PlotDomainTest : public PdfTest {};

TEST_F(PlotDomainTest, MapsLinearAndLogarithmicAxes) {
  // The origin is (100, 200) and the size 300 x 400. On the linear x axis 5 is halfway, 100 + 150
  // = 250. The y axis spans three decades, so 10 lies one third of the way up.
  auto d = tvk_newPlotDomain(100, 200, 300, 400, 0, 10, 1, 1000, tvk_kLinear, tvk_kLogarithmic, 0);
  tvk_setPlotDomain(d.get());
  EXPECT_DOUBLE_EQ(tvk_mapX(5), 250);
  EXPECT_DOUBLE_EQ(tvk_mapY(1), 200);
  EXPECT_DOUBLE_EQ(tvk_mapY(10), 200 + 400.0 / 3);
  EXPECT_DOUBLE_EQ(tvk_mapY(1000), 600);
  EXPECT_DOUBLE_EQ(tvk_mapY(0), 200);  // zero and below map to the origin
  EXPECT_DOUBLE_EQ(tvk_mapY(-5), 200);
  // The domain object is freed when the test ends, so it is unset while it still exists.
  tvk_setPlotDomain(nullptr);
}

TEST_F(PlotDomainTest, MappingWithoutDomainReportsAndGivesZero) {
  tvk_setPlotDomain(nullptr);
  EXPECT_EQ(tvk_mapX(3), 0);
  EXPECT_EQ(tvk_mapY(3), 0);
  // Stops here when the number differs, since the lines below index into the list.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].message, "Plot domain has not been set. See tvk_setPlotDomain()");
  EXPECT_EQ(reports_[0].severity, 2);
  EXPECT_EQ(reports_[1].severity, 1);
}

TEST_F(PlotDomainTest, PageDefaultDomainDrawsInUnits) {
  // 72 points per inch / 2.54 = 28.3464566. The A4 height of 29.7 cm then maps to about 842
  // points. Beginning the page is enough; no domain is set by hand.
  tvk_setUnitSize(28.3464566);  // centimetres
  ASSERT_EQ(BeginA4(1), 0);
  EXPECT_NEAR(tvk_mapX(1), 28.3464566, 1e-9);
  EXPECT_NEAR(tvk_mapY(29.7), 841.89, 0.01);
}

TEST_F(PlotDomainTest, LinearAxisLabelsIncludeTheLastValue) {
  ASSERT_EQ(BeginA4(1), 0);
  auto axis = tvk_newAxis(0, 200, tvk_kLinear, 0, 1);
  // Major ticks every 0.2 from 0 give six labels. Rounding while stepping must not lose the one at
  // 1, the end of the axis.
  tvk_setAxisTickValues(*axis, 0, 0.2, 0, 0.1);
  tvk_drawAxis(*axis);
  const std::string content = pdf_test::ContentStreams(Finish())[0];
  // The opening parenthesis is part of the match, so "(1) Tj" cannot be found inside a label such
  // as "(0.1) Tj".
  for (const char* label : {"(0) Tj", "(0.2) Tj", "(0.4) Tj", "(0.6) Tj", "(0.8) Tj", "(1) Tj"})
    EXPECT_EQ(CountOf(content, label), 1) << label;
  EXPECT_NE(content.find("\n% Axis starts here \n"), std::string::npos);
  EXPECT_NE(content.find("/Ftvk0 12.000 Tf"), std::string::npos);
}

TEST_F(PlotDomainTest, LogarithmicAxisTicksAndLabels) {
  ASSERT_EQ(BeginA4(1), 0);
  auto axis = tvk_newAxis(0, 300, tvk_kLogarithmic, 1, 1000);
  tvk_drawAxis(*axis);
  const std::string content = pdf_test::ContentStreams(Finish())[0];
  // The axis line and 28 ticks (1..9, 10..90, 100..900, 1000), each stroked on its own.
  EXPECT_EQ(CountOf(content, "\nS\n"), 1 + 28);
  for (const char* label : {"(1) Tj", "(10) Tj", "(100) Tj", "(1000) Tj"})
    EXPECT_EQ(CountOf(content, label), 1) << label;
  // Four labels in total: only the powers of ten are labelled, not the ticks between them.
  EXPECT_EQ(CountOf(content, ") Tj"), 4);
}

TEST_F(PlotDomainTest, TenDayStepsRunOnTheFirstTenthTwentiethAndThirtieth) {
  using platform::LocalDateTime;
  const LocalDateTime start{2004, 1, 1, 0, 0, 0, 0};
  struct Case {
    LocalDateTime from;
    LocalDateTime want;
  };
  // Ten-day steps follow the calendar instead of adding ten days: from the 1st it is 9 days to the
  // 10th, and from the 30th the next stop is the 1st of the following month. February has no 30th,
  // so the 20th leads straight to 1 March.
  const Case kCases[] = {
      {{2004, 1, 1, 0, 0, 0, 0}, {2004, 1, 10, 0, 0, 0, 0}},
      {{2004, 1, 10, 0, 0, 0, 0}, {2004, 1, 20, 0, 0, 0, 0}},
      {{2004, 1, 20, 0, 0, 0, 0}, {2004, 1, 30, 0, 0, 0, 0}},
      {{2004, 1, 30, 0, 0, 0, 0}, {2004, 2, 1, 0, 0, 0, 0}},
      {{2004, 2, 20, 0, 0, 0, 0}, {2004, 3, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    LocalDateTime t = c.from;
    const double days = tvk_addTime(start, t, tvk_kDays, 10);
    EXPECT_EQ(t, c.want) << c.from.month << "/" << c.from.day;
    // The result is counted from start, not from the time before the step: going from 30 January
    // to 1 February gives 31, not 2.
    EXPECT_DOUBLE_EQ(days, tvk_daysBetween(start, c.want));
  }
  LocalDateTime t{2004, 1, 1, 0, 0, 0, 0};
  // Five-day steps are aligned in the same way: from the 1st to the 5th, not the 6th.
  tvk_addTime(start, t, tvk_kDays, 5);
  EXPECT_EQ(t.day, 5);
}

TEST_F(PlotDomainTest, TimeStepsAndRoundedRange) {
  EXPECT_EQ(tvk_timeSteps(1.0).major_unit, tvk_kHours);
  EXPECT_EQ(tvk_timeSteps(1.0).major_count, 6);
  EXPECT_EQ(tvk_timeSteps(100).major_unit, tvk_kMonths);
  EXPECT_EQ(tvk_timeSteps(200000).major_count, 100);

  platform::LocalDateTime rs, re;
  // Both ends move outward to a multiple of six hours: 9:05 goes back to 6:00, and 21:40 goes on
  // to midnight of the next day.
  tvk_roundTimeRange({2004, 3, 7, 9, 5, 1, 0}, {2004, 3, 7, 21, 40, 0, 0}, &rs, &re);
  EXPECT_EQ(rs, (platform::LocalDateTime{2004, 3, 7, 6, 0, 0, 0}));
  EXPECT_EQ(re, (platform::LocalDateTime{2004, 3, 8, 0, 0, 0, 0}));
}

TEST_F(PlotDomainTest, TimeAxisLabelsHoursWithTheDayWhereItChanges) {
  ASSERT_EQ(BeginA4(1), 0);
  // 18 hours with a label every six. The day appears in brackets on the first label and again at
  // midnight, where it changes.
  auto axis = tvk_newTimeAxis(0, 400, tvk_kTime, {2004, 3, 7, 12, 0, 0, 0}, {2004, 3, 8, 6, 0, 0, 0});
  tvk_drawAxis(*axis);
  const std::string content = pdf_test::ContentStreams(Finish())[0];
  for (const char* label : {"(12 [7]) Tj", "(18) Tj", "(0 [8]) Tj", "(6) Tj"})
    EXPECT_EQ(CountOf(content, label), 1) << label;
}

TEST_F(PlotDomainTest, MeshFillAndClipOfADomain) {
  ASSERT_EQ(BeginA4(1), 0);
  auto d = tvk_newPlotDomain(100, 100, 200, 100, 0, 10, 0, 5, tvk_kLinear, tvk_kLinear, 0);
  // Major lines every 5 and minor lines every 1 along x; the next call uses 5 for both along y.
  // Lines that coincide are still drawn twice, so the count below adds minor and major lines.
  tvk_setMesh(*d, 0, 0, 5, 0, 1);
  tvk_setMesh(*d, 1, 0, 5, 0, 5);
  tvk_fillDomainGray(*d, 0.9);
  tvk_clipToDomain(*d);
  tvk_drawMesh(*d);
  const std::string content = pdf_test::ContentStreams(Finish())[0];
  // The fill stands between q and Q, so its gray does not carry over to the mesh.
  EXPECT_NE(content.find("\nq\n0.9000 g\n100.000 100.000 200.000 100.000 re\nf\nQ\n"), std::string::npos);
  EXPECT_NE(content.find("n\n100.000 100.000 200.000 100.000 re\nW\nn\n"), std::string::npos);
  // x: 11 minor and 3 major lines; y: 2 minor and 2 major lines.
  EXPECT_EQ(CountOf(content, "[2 3] 0 d\n"), 11 + 3 + 2 + 2);
  // The minor line at x = 2: 200 points for 10 units make 20 a unit, so 100 + 2 × 20 = 140.
  EXPECT_NE(content.find("140.000 100.000 m\n140.000 200.000 l\nS\n"), std::string::npos);
}

// Every placement of ticks, labels and title, for each kind of scale: the content stream as it
// was written when the golden was made, byte for byte.
TEST_F(PlotDomainTest, AxesOfEveryPlacementDrawAsTheGoldenRecords) {
  using platform::LocalDateTime;
  struct Case {
    int kind;
    double angle;
    double min, max;    // number axes
    LocalDateTime end;  // time axes, from 7 March 2004 12:00
    int tick_style, label_side, upright_labels, upright_title;
    int minor_on, major_on;
    const char* title;
    bool numeric_dates = false;  // time axes: months by number, years in four digits
  };
  const LocalDateTime start{2004, 3, 7, 12, 0, 0, 0};
  // Number rows leave the end time empty and time rows leave min and max at 0. The end times give
  // spans of 18 hours, about 20 days, ten months and ten years, so that the time axes come out
  // with different units.
  const Case kCases[] = {
      {tvk_kLinear, 0, 0, 1, {}, 0, 0, 0, 0, 1, 1, "Linear below"},
      {tvk_kLinear, 90, -3, 11, {}, 1, 1, 1, 1, 1, 1, "Linear upright"},
      {tvk_kLinear, 30, 0, 50, {}, 2, 0, 1, 0, 0, 1, ""},
      {tvk_kLogarithmic, 0, 1, 1000, {}, 2, 1, 0, 1, 1, 1, "Log above"},
      {tvk_kLogarithmic, 90, 0.5, 200, {}, 0, 0, 1, 0, 1, 1, "Log upright labels"},
      {tvk_kLogarithmic, 0, 0, 100, {}, 1, 0, 0, 0, 1, 1, "Log from zero"},
      {tvk_kTime, 0, 0, 0, {2004, 3, 8, 6, 0, 0, 0}, 1, 0, 0, 0, 1, 1, "Hours"},
      {tvk_kTime, 90, 0, 0, {2004, 3, 27, 0, 0, 0, 0}, 2, 1, 1, 1, 1, 1, "Days"},
      {tvk_kTime, 45, 0, 0, {2005, 1, 1, 0, 0, 0, 0}, 0, 1, 0, 0, 1, 0, "Months"},
      {tvk_kTime, 0, 0, 0, {2014, 6, 1, 0, 0, 0, 0}, 2, 0, 1, 1, 1, 1, "Years"},
      {tvk_kTime, 0, 0, 0, {2004, 4, 15, 0, 0, 0, 0}, 2, 0, 0, 0, 1, 1, "Days by number", true},
      {tvk_kTime, 0, 0, 0, {2006, 2, 1, 0, 0, 0, 0}, 2, 0, 0, 0, 1, 1, "Months by number", true},
  };
  ASSERT_EQ(BeginA4(1), 0);
  // Twelve axes, 62 points apart, start at heights from 40 to 40 + 11 × 62 = 722, which keeps
  // every origin on the 842-point page.
  double y = 40;
  for (const Case& c : kCases) {
    auto axis = c.kind == tvk_kTime ? tvk_newTimeAxis(c.angle, 300, c.kind, start, c.end)
                                    : tvk_newAxis(c.angle, 300, c.kind, c.min, c.max);
    tvk_setAxisPosition(*axis, nullptr, 150, y);
    tvk_setAxisTicks(*axis, c.major_on, c.minor_on, 0);
    tvk_setAxisPlacement(*axis, c.tick_style, c.label_side, c.upright_labels, c.upright_title);
    tvk_setAxisTitle(*axis, c.title, "Helvetica", "WinAnsiEncoding", 14);
    if (c.numeric_dates) tvk_setTimeLabelFormat(*axis, 0, 0, "Helvetica", 10);
    tvk_drawAxis(*axis);
    y += 62;
  }
  // All axes share one stream, so adding, moving or changing a row alters the golden text and the
  // file must be written again with UPDATE_GOLDEN=1.
  pdf_test::ExpectGolden("plot_axes.txt", pdf_test::ContentStreams(Finish())[0]);
}

}  // namespace
