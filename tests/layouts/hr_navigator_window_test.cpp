/*
 * Drives the navigator window with simulated clicks, keys, drags and commands, and checks the
 * button states, the document's position, the plot's cursor and the painted result. The fixture
 * builds the screen in a harness and fills the document with beats of known rates; a test must
 * call Show before it uses the window, plot or scale. Mouse input enters at the top-level window,
 * and queued work is run before a test reads what a click or a release led to.
 */
#include "layouts/hr_navigator_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "document/profile_keys.h"
#include "document/qrs_complex.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "layouts/hr_navigator_area.h"
#include "layouts/hr_navigator_factories.h"
#include "layouts/layout_harness.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "views/base_view.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/messages.h"
#include "win/toolbar_window.h"
#include "win/window.h"

namespace {

// Indices into the harness's layout nodes. The accessors below cast what they find there and
// dereference it at once, so these must follow the order of layout 21.
constexpr int kWindowRow = 1;
constexpr int kScaleRow = 3;
constexpr int kPlotRow = 4;

// The navigator screen (layout 21) with the navigator's classes and texts, over beats whose
// rates the test knows: beats 0..5 at 100 bpm (the highest), 9..18 at 50 (the lowest).
class NavigatorScreen : public testing::Test {
 protected:
  void SetUp() override { before_ = platform::Resources().LanguagePack(); }
  // The screen goes first, while its texts still exist; then the earlier language pack returns, so
  // that the global pointer does not outlive pack_.
  void TearDown() override {
    harness_.reset();
    platform::Resources().SetLanguagePack(before_);
  }
  void Show(const char* pack_name = "ZK470Eng", int width = 1000, int height = 700) {
    // Destroys the old harness before the next one is built; the assignment alone would construct
    // the new one while the old still lived.
    harness_.reset();
    harness_ = std::make_unique<layouttest::LayoutHarness>(HRNavigatorFactories(), 21, width, height);
    // The harness starts from a fresh process state: the texts come in after it, and the screen
    // is built again to take them.
    pack_ = std::make_unique<platform::ResourcePack>(pack_name);
    AddHRNavigatorResources(*pack_);
    platform::Resources().SetLanguagePack(pack_.get());
    ASSERT_TRUE(dynamic_cast<CViewConfiguration*>(harness_->Node(0))->GetView()->GetSelector()->Rebuild());
    CZK470Doc& doc = harness_->Doc();
    doc.GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 0);
    // The first beat lies at 7500 samples, 60 s at 125 Hz. Intervals of 75 samples are 0.6 s, 100
    // bpm, and those of 150 are 1.2 s, 50 bpm. Beats 6 to 8 average over both kinds: beat 6 has 75
    // + 75 + 75 + 150 = 375 samples in four intervals, 3 s, so 80 bpm. Beat 19 has no successor
    // and so no rate.
    int32_t at = 7500;
    doc.GetQRSList().Append(TQRSComplex(at, 1));
    for (const int interval :
         {75, 75, 75, 75, 75, 75, 75, 75, 75, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150})
      doc.GetQRSList().Append(TQRSComplex(at += interval, 1));
    doc.SetSpanStartMinute(0);
    doc.SetSpanLength(2);
    doc.SetSpanStartMs(Millis{0});
    doc.SetSpanEndMs(Millis{120000});
    doc.SetCurrentPosition(Millis{60000});
    // The beats were added after the screen was built, so the views have to be told before the
    // queued work is run.
    doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
    win::Windows().RunPending();
  }
  CHRNavigatorWnd& Window() {
    return *dynamic_cast<CHRNavigatorWnd*>(
        dynamic_cast<CWindowArea*>(harness_->Node(kWindowRow)->GetArea())->GetHostedWindow());
  }
  CHRNavigatorArea& Plot() { return *dynamic_cast<CHRNavigatorArea*>(harness_->Node(kPlotRow)->GetArea()); }
  CMinMaxScaleArea& Scale() { return *dynamic_cast<CMinMaxScaleArea*>(harness_->Node(kScaleRow)->GetArea()); }
  // A command that gets no answer counts as disabled.
  bool Enabled(int id) { return win::UpdateCommand(Window(), id).Enabled().value_or(false); }
  // Takes a point in the window's own coordinates and shifts it to the top-level window, where
  // mouse input enters. Press and release fall on the same point, and the queue is run so that the
  // effects are there on return.
  void Click(win::Window& window, gfx::Point point) {
    win::Window& top = *window.GetTopLevel();
    const gfx::Point offset = window.OffsetInTopLevel();
    const gfx::Point at{point.x + offset.x, point.y + offset.y};
    win::Windows().MouseInput(top, win::kWmLButtonDown, at);
    win::Windows().MouseInput(top, win::kWmLButtonUp, at);
    win::Windows().RunPending();
  }

  // Declared before the harness, so it is destroyed after it.
  std::unique_ptr<platform::ResourcePack> pack_;
  const platform::ResourcePack* before_ = nullptr;
  std::unique_ptr<layouttest::LayoutHarness> harness_;
};

TEST_F(NavigatorScreen, BarDocksLeftWithEveryButtonAsWideAsTheWidestText) {
  for (const char* pack : {"ZK470Eng", "ZK470Ger"}) {
    SCOPED_TRACE(pack);
    Show(pack);
    CHRNavigatorBar* bar = Window().GetBar();
    ASSERT_NE(bar, nullptr);
    // Text widths depend on the font, so the measuring canvas takes the bar's own. The expected
    // width then follows from the texts of whichever language is loaded.
    gfx::RecordingCanvas measure;
    measure.SelectFont(bar->GetFont());
    int widest = 0;
    for (int id = navcmd::kFirst; id <= navcmd::kLast; ++id) {
      const std::string text = bar->Model().At(*bar->Model().CommandToIndex(id)).tooltip;
      EXPECT_FALSE(text.empty()) << id;
      widest = std::max(widest, measure.GetTextExtent(text).cx);
    }
    EXPECT_EQ(bar->GetButtonWidth(), widest + 2 * CHRNavigatorBar::kTextMargin);
    for (int id = navcmd::kFirst; id <= navcmd::kLast; ++id)
      EXPECT_EQ(bar->ButtonRect(id).Width(), bar->GetButtonWidth());
    // The NN group starts below a gap.
    EXPECT_EQ(bar->ButtonRect(navcmd::kNNLongest).top - bar->ButtonRect(navcmd::kGoToHRMin).bottom,
              CHRNavigatorBar::kGap);
    // The bar lies at the frame's left edge, the window right of it.
    EXPECT_EQ(bar->GetWindowRectInParent().left, 1);
    EXPECT_EQ(Window().GetWindowRectInParent().left, bar->GetWindowRectInParent().right);
  }
}

// In a low view (the program on a 1000 x 700 screen) every button stays inside the bar.
TEST_F(NavigatorScreen, EveryButtonFitsTheBarOfALowView) {
  struct Case {
    int view_height;
    int button_height;
  };
  // A view 540 high squeezes the buttons to 20 pixels; one 1000 high leaves room for their full
  // height.
  for (const Case c : {Case{540, 20}, Case{1000, CHRNavigatorBar::kButtonHeight}}) {
    SCOPED_TRACE(c.view_height);
    Show("ZK470Eng", 1000, c.view_height);
    CHRNavigatorBar* bar = Window().GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ButtonHeight(), c.button_height);
    EXPECT_LE(bar->ButtonRect(navcmd::kLast).bottom, bar->GetClientRect().bottom);
    for (int id = navcmd::kFirst; id <= navcmd::kLast; ++id)
      EXPECT_EQ(bar->ButtonRect(id).Height(), c.button_height) << id;
  }
}

TEST_F(NavigatorScreen, ListButtonsFollowTheEndFlagsStoreAndGoToNever) {
  Show();
  CHRNavigatorBar& bar = *Window().GetBar();
  const gfx::Rect highest = bar.ButtonRect(navcmd::kRateHighest);
  Click(bar, {highest.left + 5, highest.top + 5});
  // Beats 0 to 5 share the highest rate. Equal values keep their beat order in the ascending list,
  // so its last entry is beat 5.
  EXPECT_EQ(Plot().GetRateSorted()[static_cast<size_t>(Plot().GetRateCursor())].beatIndex, 5);
  struct Expect {
    int id;
    bool enabled;
  };
  const Expect at_highest[] = {{navcmd::kRateHighest, false},  {navcmd::kRateNextHigher, false},
                               {navcmd::kRateNextLower, true}, {navcmd::kRateLowest, true},
                               {navcmd::kStoreHRMax, true},    {navcmd::kGoToNNMin, true}};
  for (const Expect& e : at_highest) {
    SCOPED_TRACE(e.id);
    // The state is checked twice, as the command's answer and as the bar's stored flag, since the
    // two could drift apart.
    EXPECT_EQ(Enabled(e.id), e.enabled);
    EXPECT_EQ(bar.Model().At(*bar.Model().CommandToIndex(e.id)).enabled, e.enabled);
  }
  // A disabled button takes no click.
  harness_->Doc().SetCurrentPosition(Millis{1000});
  // The position was first moved to 1 s, so a click that got through would show as a jump to beat
  // 5, at 7875 samples or 63 s.
  Click(bar, {highest.left + 5, highest.top + 5});
  EXPECT_EQ(harness_->Doc().GetCurrentPosition().value(), 1000);
  Window().SendMessage(win::kWmCommand, navcmd::kRateLowest, 0);
  EXPECT_FALSE(Enabled(navcmd::kRateLowest));
  EXPECT_TRUE(Enabled(navcmd::kRateHighest));
  EXPECT_TRUE(bar.Model().At(*bar.Model().CommandToIndex(navcmd::kRateHighest)).enabled);
}

TEST_F(NavigatorScreen, TabReachesEverySixteenButtonsInOrderAndSpacePressesTheLitOne) {
  Show();
  CHRNavigatorBar& bar = *Window().GetBar();
  win::WindowSystem& windows = win::Windows();
  Window().TakeKeys();
  ASSERT_TRUE(Window().HasFocus());
  std::vector<int> ids;
  for (int id = navcmd::kFirst; id <= navcmd::kLast; ++id) ids.push_back(id);
  ASSERT_EQ(ids.size(), 16u);
  // The keys start on the first button; Tab walks on past the gap and round the end.
  EXPECT_EQ(bar.KeyButton(), ids.front());
  // One press more than there are other buttons: the 16th Tab gives index 16 % 16 = 0, the first
  // button again. Shift+Tab from there must therefore land on the last.
  for (size_t i = 1; i <= ids.size(); ++i) {
    windows.PressKey(win::kVkTab);
    EXPECT_EQ(bar.KeyButton(), ids[i % ids.size()]) << "Tab " << i;
  }
  windows.SetKeyDown(win::kVkShift, true);
  windows.PressKey(win::kVkTab);
  windows.SetKeyDown(win::kVkShift, false);
  EXPECT_EQ(bar.KeyButton(), ids.back());
  EXPECT_EQ(KeyStopWithKeys(harness_->Node(0)), &Window()) << "Tab left the navigator";

  // The lit button wears the key mark while the window has the keys: four edges in the mark's
  // colour, no dotted line that a busy screen swallows.
  const auto mark_edges = [&] {
    // Paints the bar into a recording and counts the filled rectangles in the mark's colour. Each
    // call also checks that no focus rectangle was drawn.
    gfx::RecordingCanvas canvas;
    bar.PaintInto(canvas, bar.GetClientRect());
    const std::vector<std::string> lines = canvas.Lines();
    char colour[16];
    // The mask keeps the colour to six hex digits, so the text takes 14 characters and its
    // terminator and fits the buffer.
    std::snprintf(colour, sizeof colour, "solid 0x%06X", win::kKeyMarkColour & 0xFFFFFFu);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("DrawFocusRect"); }),
              0);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("FillRect") && line.ends_with(colour);
    });
  };
  EXPECT_EQ(mark_edges(), 4);

  // Space on "highest rate" goes there, as its click does; on the now grey button it does nothing.
  while (bar.KeyButton() != navcmd::kRateHighest) windows.PressKey(win::kVkTab);
  windows.PressKey(win::kVkSpace);
  windows.RunPending();
  EXPECT_EQ(Plot().GetRateSorted()[static_cast<size_t>(Plot().GetRateCursor())].beatIndex, 5);
  harness_->Doc().SetCurrentPosition(Millis{1000});
  // The refused key press must leave the position alone and add exactly one beep.
  const int beeps = windows.BeepCount();
  windows.PressKey(win::kVkSpace);
  windows.RunPending();
  EXPECT_EQ(harness_->Doc().GetCurrentPosition().value(), 1000);
  EXPECT_EQ(windows.BeepCount(), beeps + 1);

  windows.SetFocus(nullptr);
  EXPECT_EQ(mark_edges(), 0) << "a key mark without the keys";
}

TEST_F(NavigatorScreen, DraggingInThePlotMovesThePositionAndReleaseTheCursor) {
  Show();
  const gfx::Rect plot = harness_->RectOf(kPlotRow);
  win::Window& top = *Window().GetTopLevel();
  const gfx::Point offset = Window().OffsetInTopLevel();
  const int width = plot.Width();
  // Whole milliseconds per pixel, rounded down as integer division does: a plot 900 wide gives
  // 120000 / 899 = 133. The expected positions below are multiples of this figure.
  const int64_t ms_per_pixel = 120000 / (width - 1);
  win::Windows().MouseInput(top, win::kWmLButtonDown, gfx::Point{plot.left + 10 + offset.x, 40 + offset.y});
  EXPECT_TRUE(Plot().IsDragging());
  EXPECT_EQ(harness_->Doc().GetCurrentPosition().value(), 10 * ms_per_pixel);
  // Beat 12 lies at 7500 + 675 + 450 samples: 69.0 s.
  const int x = static_cast<int>(69000 / ms_per_pixel);
  // Rounding puts the pointer slightly before the beat: with 133 ms per pixel, x is 518 and the
  // position 68,894 ms. Beats here are 1.2 s apart, so beat 12 at 69.0 s is still the nearest when
  // the button is released.
  win::Windows().MouseInput(top, win::kWmMouseMove, gfx::Point{plot.left + x + offset.x, 40 + offset.y});
  EXPECT_EQ(harness_->Doc().GetCurrentPosition().value(), x * ms_per_pixel);
  win::Windows().MouseInput(top, win::kWmLButtonUp, gfx::Point{plot.left + x + offset.x, 40 + offset.y});
  win::Windows().RunPending();
  EXPECT_FALSE(Plot().IsDragging());
  EXPECT_EQ(Plot().GetRateSorted()[static_cast<size_t>(Plot().GetRateCursor())].beatIndex, 12);
  // The cursor column is reckoned from whole seconds, so it can lie left of the pointer: 68,894 ms
  // count as 68 s, and 68 * 899 / 120 gives column 509, not 518.
  EXPECT_EQ(Plot().GetCursorColumn(), x * ms_per_pixel / 1000 * (width - 1) / 120);
}

TEST_F(NavigatorScreen, ScaleTakesThePlotsRangeAndPaintingEqualsTheGolden) {
  Show();
  // The rates run from 50 to 100 bpm. The axis starts right at the lowest and ends above the
  // highest, with labels at the multiples of 20 in between.
  EXPECT_EQ(Scale().GetAxisMin(), 50);
  EXPECT_EQ(Scale().GetAxisMax(), 110);
  EXPECT_EQ(Scale().TickLabels(), (std::vector<int>{60, 80, 100}));
  Window().RedrawWindow();
  testsupport::ExpectScreenGolden("layouts", "hr_navigator_window", testsupport::RecordedScreen(Window()));
}

}  // namespace
