/*
 * Tests the ST trend curve at two levels. The first fixture puts a bare trend area over a document
 * it fills itself and checks range, vertices, columns, clicks and drawing after a recompute. The
 * second builds the whole ST screen through the layout harness and checks how trend, scale, legend
 * boxes and episode dialog act on one another through settings, messages and update hints. Both
 * change the channel set in document::Context(), which outlives a test, so they save it in SetUp
 * and restore it in TearDown.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/qrs_complex.h"
#include "document/st_details.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "layouts/layout_harness.h"
#include "layouts/page_factories.h"
#include "layouts/st_pm_resources.h"
#include "layouts/st_trend_area.h"
#include "layouts/st_trend_factories.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/fit_check.h"
#include "support/screen_golden.h"
#include "views/area_messages.h"
#include "views/st_scale_area.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

constexpr int kInterval = 15;
// A point covers 300 seconds, so intervals of 15 seconds give 20 stored values per point.
constexpr int kPerPoint = 300 / kInterval;
constexpr int32_t kMinuteMs = 60000;

// Five-minute points of ST channel index s: each point stored as twenty equal ST intervals.
void SetPoints(CZK470Doc& doc, int s, const std::vector<double>& points, bool level = true) {
  TRecordingData& record = doc.GetRecordingData();
  record.st_interval = kInterval;
  // Slopes set this flag just as levels do, so a test that needs an unanalysed channel has to
  // clear it after this call.
  record.st_channel_analysed[static_cast<size_t>(s)] = 1;
  TSTValues& series =
      level ? record.st_levels[static_cast<size_t>(s)] : record.st_slopes[static_cast<size_t>(s)];
  // Emptying the series first makes a second call replace the earlier data instead of lengthening
  // it.
  series.RemoveAll();
  for (const double v : points)
    for (int i = 0; i < kPerPoint; ++i) series.Add(v);
}

// The span is held both in minutes and in milliseconds, and the two forms have to agree. The
// products are 32 bits wide: the longest span used below, 17280 minutes, gives 1,036,800,000 ms
// and fits, while an end past 35791 minutes would overflow.
void SetSpan(CZK470Doc& doc, int start_minute, int minutes) {
  doc.SetSpanStartMinute(start_minute);
  doc.SetSpanLength(minutes);
  doc.SetSpanStartMs(Millis{start_minute * kMinuteMs});
  doc.SetSpanEndMs(Millis{(start_minute + minutes) * kMinuteMs});
}

// The order is level 1, slope 1, level 2, slope 2, where the setting numbers 1 and 2 belong to the
// ST indexes 0 and 1. So {1, 0, 0, 1} shows the level of index 0 and the slope of index 1.
void ShowOnly(CZK470Doc& doc, std::array<int, 4> switches) {
  SettingsStore& settings = doc.GetSettings();
  settings.SetInt(SettingKey::kSTTrendLevel1, switches[0]);
  settings.SetInt(SettingKey::kSTTrendSlope1, switches[1]);
  settings.SetInt(SettingKey::kSTTrendLevel2, switches[2]);
  settings.SetInt(SettingKey::kSTTrendSlope2, switches[3]);
}

// A trend area alone on a rectangle of its own, over a document with one beat and two ST channels.
class STTrendArea : public testing::Test {
 protected:
  void SetUp() override {
    saved_channels_ = document::Context().g_STChannels;
    Fresh();
  }
  // Also called within a table test before each case, so that no series of the case before is left
  // in the document.
  void Fresh() {
    const std::array<int32_t, 2> channels = {0, 1};
    document::Context().g_STChannels.Assign(channels);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->GetQRSList().Append(TQRSComplex(100, 1));
    ShowOnly(*doc_, {1, 0, 0, 0});
    SetSpan(*doc_, 0, 1440);
    area_ = std::make_unique<CSTTrendArea>(&node_, doc_.get());
  }
  void TearDown() override { document::Context().g_STChannels = saved_channels_; }

  // The area starts at x = 10, which is why expected positions below add 10 to a column; vertices
  // lie one pixel further right. Call this after changing data, switches or span, since the
  // figures tested are those that Recompute leaves.
  void Place(int width, int height = 200) {
    area_->SetRect({10, 0, 10 + width, height});
    area_->Recompute();
  }

  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_;
  CSTTrendAreaConfig node_;
  std::unique_ptr<CZK470Doc> doc_;
  std::unique_ptr<CSTTrendArea> area_;
  document::ChannelSet saved_channels_;
};

TEST_F(STTrendArea, RangeIsTheUnionOfTheShownCurvesBounds) {
  struct Case {
    const char* name;
    std::vector<double> level0;
    std::vector<double> slope1;
    std::array<int, 4> switches;
    bool analysed;
    double lowest, highest;
  };
  // The range is symmetrical about zero. It follows the largest magnitude among the shown curves,
  // raised to a whole number and held between 3 and 8: 1.4 gives 3, 4.2 gives 5, 6.2 gives 7 and
  // 9.5 gives 8.
  const Case cases[] = {
      {"small values keep at least 3", {-1.4, 0.6, 0.0}, {}, {1, 0, 0, 0}, true, -3.0, 3.0},
      {"deep values stop at 8", {-9.5, 0.0}, {}, {1, 0, 0, 0}, true, -8.0, 8.0},
      {"between", {-4.2, 1.0}, {}, {1, 0, 0, 0}, true, -5.0, 5.0},
      {"no curve switched on", {-9.5}, {}, {0, 0, 0, 0}, true, -3.0, 3.0},
      {"not analysed", {-9.5}, {}, {1, 1, 1, 1}, false, -3.0, 3.0},
      {"slope of index 1 widens the level's", {-1.0}, {6.2}, {1, 0, 0, 1}, true, -7.0, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetPoints(*doc_, 0, c.level0);
    if (!c.slope1.empty()) SetPoints(*doc_, 1, c.slope1, false);
    if (!c.analysed) doc_->GetRecordingData().st_channel_analysed = {0, 0};
    ShowOnly(*doc_, c.switches);
    Place(600);
    EXPECT_EQ(area_->LowestValue(), c.lowest);
    EXPECT_EQ(area_->HighestValue(), c.highest);
    EXPECT_EQ(area_->Range(), static_cast<int>(c.highest - c.lowest));
  }
}

TEST_F(STTrendArea, DayOnSixHundredColumnsSpreadsPointsWithEvenSteps) {
  std::vector<double> points(288);
  // The values run -1.0, -0.5, 0.0, 0.5, 1.0 and start over, so neighbouring points differ and a
  // vertex that took its neighbour's value would be noticed.
  for (size_t k = 0; k < points.size(); ++k) points[k] = static_cast<double>(k % 5) * 0.5 - 1.0;
  SetPoints(*doc_, 0, points);
  Place(600);
  ASSERT_EQ(area_->VertexCount(), 288);
  // The 287 gaps between 288 points share 600 columns, about 2.09 columns a gap, and the position
  // is cut to a whole column. Point 100 falls at 209.06, so in column 209 and at x = 220.
  const double step = 600.0 / 287.0;
  for (const int j : {0, 1, 2, 100, 286}) {
    SCOPED_TRACE(j);
    EXPECT_EQ(area_->Vertex(kSTLevel0, j).x, 10 + static_cast<int>(std::trunc(j * step)) + 1);
    EXPECT_EQ(area_->Vertex(kSTLevel0, j).y, area_->ValueY(points[static_cast<size_t>(j)]));
  }
  // The last point keeps to the last column.
  EXPECT_EQ(area_->Vertex(kSTLevel0, 287).x, 10 + 599 + 1);
  // By the even steps this point would fall in column 600, one past the end; held at 599 it can
  // still be read.
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 599), points[287]);
  // Columns between two vertices show the later point.
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 1), points[1]);
}

TEST_F(STTrendArea, DayOnTwoHundredColumnsShowsTheLargestMagnitudeOfEachColumn) {
  std::vector<double> points(288);
  for (size_t k = 0; k < points.size(); ++k) points[k] = k % 2 == 0 ? 1.0 : -2.0;
  // Other odd points are -2.0. The 7.0 makes the last point recognisable, so losing it at the
  // right edge would show.
  points[287] = 7.0;
  SetPoints(*doc_, 0, points);
  Place(200);
  ASSERT_EQ(area_->VertexCount(), 200);
  // Column 0 takes point 0, column 1 point 1, column 2 points 2 and 3; every point is taken once,
  // so the last column ends with point 287.
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 0), 1.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 1), -2.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 2), -2.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 199), 7.0);
  EXPECT_EQ(area_->Vertex(kSTLevel0, 199).x, 10 + 199 + 1);
}

TEST_F(STTrendArea, DegenerateSpansAndWidthsStayDefined) {
  SetPoints(*doc_, 0, std::vector<double>(288, -2.0));
  // One point in the span: its vertex at the left edge, the other columns 0.
  SetSpan(*doc_, 0, 5);
  // Five minutes hold a single point, so there is no gap to spread over the 600 columns.
  Place(600);
  EXPECT_EQ(area_->VertexCount(), 1);
  EXPECT_EQ(area_->Vertex(kSTLevel0, 0).x, 11);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 0), -2.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 1), 0.0);

  // One column: no cursor step, a click changes nothing.
  SetSpan(*doc_, 0, 1440);
  // A known position, so that the check after the click can tell that it was left alone.
  doc_->SetCurrentPosition(Millis{600000});
  Place(1);
  EXPECT_EQ(area_->UpdateCursor(), 0);
  area_->SetPositionFromX(10);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), 600000);

  // A span under a second.
  doc_->SetSpanEndMs(doc_->GetSpanStartMs() + 999);
  Place(600);
  EXPECT_EQ(area_->UpdateCursor(), 0);
  EXPECT_EQ(area_->VertexCount(), 0);

  // Wider than the arrays: only their columns are used.
  SetSpan(*doc_, 0, 1440 * 12);
  // Twelve days make 3456 five-minute points, so the vertex count is bounded here by the columns
  // and not by the points.
  Place(4000);
  EXPECT_EQ(area_->Columns(), CSTTrendArea::kMaxColumns);
  EXPECT_EQ(area_->VertexCount(), CSTTrendArea::kMaxColumns);
  // The index kMaxColumns is one past the last column and has to read as 0 instead of reaching
  // outside the array.
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, CSTTrendArea::kMaxColumns), 0.0);
}

TEST_F(STTrendArea, ColumnsPastTheRecordingsPointsShowZero) {
  SetPoints(*doc_, 0, std::vector<double>(288, -2.0));
  Place(600);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 599), -2.0);
  // A shorter recording next: nothing of the first stays past its own ten points.
  SetPoints(*doc_, 0, std::vector<double>(10, -1.0));
  // The same area is used again on purpose: a fresh one could not show values left over from the
  // first recording. With 2.09 columns a gap, the tenth point stands in column 18, far left of the
  // columns read below.
  Place(600);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 0), -1.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 300), 0.0);
  EXPECT_EQ(area_->GetColumnValue(kSTLevel0, 599), 0.0);
  // The span still has its 288 vertices; those past the recorded points lie on the zero line.
  EXPECT_EQ(area_->Vertex(kSTLevel0, 287).y, area_->ValueY(0.0));
}

TEST_F(STTrendArea, ClickSetsThePositionByWholeColumnSteps) {
  SetPoints(*doc_, 0, std::vector<double>(288, 0.0));
  SetSpan(*doc_, 720, 720);
  Place(600);
  const int64_t span = 720 * kMinuteMs;
  for (const int x : {1, 250, 598}) {
    SCOPED_TRACE(x);
    area_->SetPositionFromX(10 + x);
    // The step is cut to whole milliseconds before it is multiplied: 43,200,000 / 599 gives 72120.
    // Column 250 is therefore 18,030,000 ms into the span, about 50 ms less than multiplying first
    // would give.
    EXPECT_EQ(doc_->GetCurrentPosition().value(), 720 * kMinuteMs + x * (span / 599));
  }
  // On the edges nothing moves.
  const int32_t before = doc_->GetCurrentPosition().value();
  area_->SetPositionFromX(10);
  area_->SetPositionFromX(610);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), before);
}

TEST_F(STTrendArea, DrawsLimitLinesGridAndOnlyTheShownCurves) {
  SetPoints(*doc_, 0, std::vector<double>(288, -1.0));
  SetPoints(*doc_, 1, std::vector<double>(288, 1.0));
  // The limit is stored in tenths: 20 stands for the 2.0 used in the offset below.
  doc_->GetRecordingData().st_depression_limit = {20, -1};
  ShowOnly(*doc_, {1, 0, 0, 0});
  Place(600, 300);
  gfx::RecordingCanvas dc;
  area_->Draw(dc, {0, 0, 700, 300});
  const std::vector<std::string> lines = dc.Lines();
  const int mid = 150;
  // Values of -1.0 give the smallest range, -3 to 3, so Range() is 6 and the offset 2.0 * 300 / 6
  // = 100. The limit lines are expected at y = 50 and y = 250, on both sides of the middle.
  const int offset = static_cast<int>(std::trunc(2.0 * 300 / area_->Range()));
  const auto has = [&](const std::string& text) {
    for (const std::string& line : lines)
      if (line == text) return true;
    return false;
  };
  EXPECT_TRUE(has("MoveTo 11," + std::to_string(mid - offset)));
  EXPECT_TRUE(has("MoveTo 11," + std::to_string(mid + offset)));
  EXPECT_TRUE(has("SelectPen dot 1 0x000000"));
  int polylines = 0;
  for (const std::string& line : lines) polylines += line.rfind("Polyline", 0) == 0 ? 1 : 0;
  // Both channels have points, but only the level of index 0 is switched on, so a second polyline
  // would belong to a hidden curve.
  EXPECT_EQ(polylines, 1);
}

// The ST screen (layout 7) with the ST group registered, over a 24-hour recording.
class STScreen : public testing::Test {
 protected:
  void SetUp() override {
    saved_channels_ = document::Context().g_STChannels;
    const std::array<int32_t, 1> channels = {0};
    document::Context().g_STChannels.Assign(channels);
  }
  // The harness goes first, so that its document and windows are gone before the channel set
  // changes under them.
  void TearDown() override {
    harness_.reset();
    document::Context().g_STChannels = saved_channels_;
  }

  // The recording is filled in after the harness has built the screen, so the views learn of it
  // from the kDocumentChanged hint, and RunPending then works off what that left waiting. What has
  // to be in place earlier, such as a language pack or dialog resources, goes into prepare.
  void Show(int width = 1280, int height = 800, const std::function<void()>& prepare = {}) {
    harness_ = std::make_unique<layouttest::LayoutHarness>(factories_, 7, width, height, prepare);
    CZK470Doc& doc = harness_->Doc();
    doc.GetQRSList().Append(TQRSComplex(100, 1));
    std::vector<double> points(288);
    // Points 101 to 119 dip to -4.2, which gives the level a range of -5 to 5; the slopes of 0.4
    // alone would stay at -3 to 3. The tests below tell the two curves apart by this.
    for (size_t k = 0; k < points.size(); ++k) points[k] = k > 100 && k < 120 ? -4.2 : -0.3;
    SetPoints(doc, 0, points);
    SetPoints(doc, 0, std::vector<double>(288, 0.4), false);
    doc.GetRecordingData().st_depression_limit = {15, -1};
    SetSpan(doc, 0, 1440);
    // Six hours into the day, so that the cursor stands clear of column 0.
    doc.SetCurrentPosition(Millis{360 * kMinuteMs});
    doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
    win::Windows().RunPending();
  }
  // Looked up anew on each call instead of being kept, since an update can rebuild what the screen
  // shows.
  CSTTrendWnd& Window() {
    return *dynamic_cast<CSTTrendWnd*>(
        dynamic_cast<CWindowArea*>(harness_->Node(7)->GetArea())->GetHostedWindow());
  }
  template <typename Area>
  Area& AreaOf(int row) {
    // The row has to hold an area of the requested type, because the result of the cast is
    // dereferenced at once.
    return *dynamic_cast<Area*>(harness_->Node(row)->GetArea());
  }

  const std::vector<layouts::NodeFactoryEntry> factories_ =
      layouts::JoinNodeFactories({PageFactories(), STTrendFactories()});
  std::unique_ptr<layouttest::LayoutHarness> harness_;
  document::ChannelSet saved_channels_;
};

TEST_F(STScreen, GroupTakesItsPlaceAndTellsTheScaleItsRange) {
  Show();
  EXPECT_NE(dynamic_cast<CSTTrendWnd*>(&Window()), nullptr);
  EXPECT_EQ(CSTTrendWnd::Current(), &Window());
  CSTTrendArea& trend = AreaOf<CSTTrendArea>(10);
  EXPECT_EQ(trend.LowestValue(), -5.0);
  // The scale is a separate area in another row; it can only show these bounds if the trend's
  // range has reached it.
  EXPECT_EQ(AreaOf<CSTScaleArea>(9).RangeMin(), -5);
  EXPECT_EQ(AreaOf<CSTScaleArea>(9).RangeMax(), 5);
  EXPECT_NE(trend.GetCaliper(), nullptr);
  EXPECT_GT(trend.GetCursorColumn(), 0);
}

TEST_F(STScreen, LegendBoxesFollowSwitchesAndAnalysedChannels) {
  Show();
  CSTLegendArea& legend = AreaOf<CSTLegendArea>(11);
  for (int id = kSTLegendFirstBox; id <= kSTLegendLastBox; ++id) {
    SCOPED_TRACE(id);
    ASSERT_NE(legend.Box(id), nullptr);
    // Index 1 was not analysed: its boxes (1329, 1330) are disabled.
    EXPECT_EQ(legend.Box(id)->IsWindowEnabled(), id <= 1328);
  }
  // Switching the level of index 0 off leaves only its slope: the range shrinks to the slope's.
  Window().SendMessage(win::kWmCommand, kSTLegendFirstBox, 0);
  // The command does what a click on the box would do: it turns the stored setting over, and trend
  // and scale follow without a further call from the test.
  EXPECT_EQ(harness_->Doc().GetSettings().Int(SettingKey::kSTTrendLevel1), 0);
  EXPECT_EQ(AreaOf<CSTTrendArea>(10).LowestValue(), -3.0);
  EXPECT_EQ(AreaOf<CSTScaleArea>(9).RangeMin(), -3);
}

// The trend window opens the ST episode dialog itself: the dialog follows the main strip and keeps
// its place in the document's profile when the window makes it anew.
TEST_F(STScreen, WindowOpensTheEpisodeDialogThatFollowsTheStrip) {
  // The dialog's resources are handed in through prepare, so that they are there when the window
  // opens the dialog.
  Show(1280, 800, [] { AddSTDialogResources(platform::Resources().ExePack()); });
  CZK470Doc& doc = harness_->Doc();
  TSTEpisodeDlg* dialog = Window().GetEpisodeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());

  // An episode from 100 s to 120 s; a third into a strip from 90 s to 150 s lies inside it.
  const auto rate = static_cast<int32_t>(doc.GetSampleRate());
  // Positions are counted in samples, that is seconds times the sample rate. The points lie ten
  // seconds apart, and a third into the strip is 90 + 60 / 3 = 110 s, between the first and the
  // last.
  TSTDetail episode;
  for (size_t i = 0; i < episode.points.size(); ++i)
    episode.points[i].position = (100 + 10 * static_cast<int32_t>(i)) * rate;
  doc.GetRecordingData().st_episodes[0].Add(episode);
  doc.SetStripStartMs(Millis{90'000});
  doc.SetStripEndMs(Millis{150'000});
  // Sent by hand in place of a strip that has recomputed itself; on it the dialog looks up the
  // episode again. The 0 expected next is the index of the one episode added above.
  AreaOf<CSTTrendArea>(10).OnMessage(areamsg::kStripRecomputed, 0, 0);
  EXPECT_EQ(dialog->ShownEpisode(), 0);

  // Copied before the update, because the window makes the dialog anew and the old pointer must
  // not be used afterwards. That is also why the checks below ask for the dialog again.
  const gfx::Rect place = dialog->GetWindowRect();
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
  EXPECT_EQ(doc.GetProfile().GetInt("ST-Trend\\Episode", "Right"), place.right);
  ASSERT_NE(Window().GetEpisodeDialog(), nullptr);
  EXPECT_TRUE(Window().GetEpisodeDialog()->IsWindow());
}

TEST_F(STScreen, RadioCommandsKeepTheirFlag) {
  Show();
  EXPECT_EQ(Window().GetRadioFlag(), 1);
  Window().SendMessage(win::kWmCommand, kSTTrendRadio0, 0);
  EXPECT_EQ(Window().GetRadioFlag(), 0);
  // The two commands behave as one radio group: with the flag at 0 the first reports itself marked
  // and the second unmarked.
  EXPECT_EQ(win::UpdateCommand(Window(), kSTTrendRadio0).Radio(), std::optional<bool>(true));
  EXPECT_EQ(win::UpdateCommand(Window(), kSTTrendRadio1).Radio(), std::optional<bool>(false));
}

// The legend is 53 pixels wide at every screen size: the four check boxes' texts fit it, in
// both languages.
TEST_F(STScreen, LegendTextsFitTheirBoxes) {
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  for (const bool german : {false, true}) {
    platform::ResourcePack pack(german ? "ZK470Ger" : "ZK470Eng");
    AddSTAndPacemakerViewResources(pack);
    for (const gfx::Size screen : {gfx::Size{1000, 700}, gfx::Size{1920, 1080}}) {
      SCOPED_TRACE(std::string(german ? "German " : "English ") + std::to_string(screen.cx));
      Show(screen.cx, screen.cy, [&] { platform::Resources().SetLanguagePack(&pack); });
      Window().RedrawWindow();
      win::Windows().RunPending();
      CSTLegendArea& legend = AreaOf<CSTLegendArea>(11);
      std::vector<std::string> lines;
      for (int id = kSTLegendFirstBox; id <= kSTLegendLastBox; ++id) {
        ASSERT_NE(legend.Box(id), nullptr);
        const std::string text = legend.Box(id)->GetWindowText();
        // A result of 0 from find means that the text begins with the word; what follows it is
        // left open.
        EXPECT_TRUE(text.find(german ? "Steig" : "Slope") == 0 || text.find(german ? "Niv." : "Level") == 0)
            << text;
        const std::vector<std::string> box = testsupport::RecordedScreen(*legend.Box(id));
        lines.insert(lines.end(), box.begin(), box.end());
      }
      testsupport::ExpectTextsFit("layouts/st_legend_boxes", lines, testsupport::FitRule::kWholeWidth);
      // The screen is taken down before the previous pack returns, and both happen before pack is
      // destroyed at the end of the outer turn.
      harness_.reset();
      platform::Resources().SetLanguagePack(before);
    }
  }
}

TEST_F(STScreen, PaintingEqualsTheGoldenDisplayList) {
  Show();
  // The curves come from Show, so a change to its points, limit or span also changes what is
  // compared here.
  Window().RedrawWindow();
  testsupport::ExpectScreenGolden("layouts", "st_trend_window", testsupport::RecordedScreen(Window()));
}

}  // namespace
