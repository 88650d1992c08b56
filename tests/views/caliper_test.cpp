/*
 * Tests the measuring cursors that are drawn with XOR over an ECG strip or used on a trend plot,
 * and the small readout window that follows them. Fakes supply the strip, the plot and the
 * readouts; a test sets their public fields, sends the caliper a message and reads back cursor
 * places, value texts and the moves of the readout. A readout factory has to be set before the
 * caliper is switched on, because that is when the readout is asked for. Cursor places are in the
 * host window's coordinates, the readout's own moves in screen coordinates.
 */
#include "views/caliper.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dialogs/caliper_dlgs.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "document/zk470_doc.h"
#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "views/caliper_variants.h"
#include "win/dialog.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

constexpr gfx::Rect kArea{20, 10, 620, 310};
// The host does not start at 0,0 on screen, so a mix-up of client and screen coordinates shows in
// the expected places.
constexpr gfx::Rect kHostOnScreen{100, 50, 800, 450};
constexpr int kReadoutWidth = 90;
constexpr int kReadoutHeight = 40;
constexpr gfx::Color kCaliperWhite = 0xFFFFFF;

// A readout window that remembers where it was moved.
class ReadoutWindow : public win::Window {
 public:
  std::vector<gfx::Point> moves;

 protected:
  void OnMove(int x, int y) override { moves.push_back({x, y}); }
};

class FakeReadout : public CCaliperReadout {
 public:
  explicit FakeReadout(win::Window* host) {
    window.Create(host, {0, 0, kReadoutWidth, kReadoutHeight}, win::kWsPopup);
    // Creation may already report a move; the tests count from the first placement.
    window.moves.clear();
  }
  win::Window& GetWindow() override { return window; }
  void SetValues(std::span<const std::string> texts) override { values.assign(texts.begin(), texts.end()); }
  void UpdateData() override { ++exchanges; }

  ReadoutWindow window;
  std::vector<std::string> values;
  int exchanges = 0;
};

// Makes fake readouts for the calipers it serves and remembers what was asked for.
class FakeDialogs {
 public:
  // The factory keeps a pointer to this object, so the object has to outlive the calipers it
  // serves.
  void Serve(CCaliper& caliper) {
    caliper.SetReadoutFactory(
        [this](CaliperReadoutKind kind, win::Window* host, std::span<const int32_t> channels) {
          return Create(kind, host, channels);
        });
  }
  std::unique_ptr<CCaliperReadout> Create(CaliperReadoutKind kind, win::Window* host,
                                          std::span<const int32_t> channels) {
    kinds.push_back(kind);
    measured.assign(channels.begin(), channels.end());
    auto readout = std::make_unique<FakeReadout>(host);
    // A plain pointer to a readout that the caliper now owns: it is no longer valid once the
    // caliper lets the readout go.
    last = readout.get();
    return readout;
  }

  std::vector<CaliperReadoutKind> kinds;
  std::vector<int32_t> measured;
  FakeReadout* last = nullptr;
};

class FakeStrip : public CECGCaliperSource {
 public:
  gfx::Rect GetCaliperRect() const override { return rect; }
  win::Window* GetCaliperWindow() const override { return window; }
  double GetPixelsPerSecond() const override { return pixels_per_second; }
  int32_t GetMicrovoltsAt(int channel, int x) const override {
    return microvolts ? microvolts(channel, x) : 0;
  }
  int GetChannelCount() const override { return channels; }
  int32_t GetRecorderChannel(int channel) const override {
    return recorder_channels[static_cast<size_t>(channel)];
  }
  Millis GetStripStartMs() const override { return Millis(strip_start_ms); }

  gfx::Rect rect = kArea;
  win::Window* window = nullptr;
  // At 75 pixels per second one pixel is 13.3 ms.
  double pixels_per_second = 75.0;
  std::function<int32_t(int, int)> microvolts;
  int channels = 2;
  // Not the identity: channel 1 of the strip is recorder channel 2, so a readout labelled by strip
  // position would be noticed. The three entries cover the highest channel count the tests set.
  std::vector<int32_t> recorder_channels = {0, 2, 1};
  int32_t strip_start_ms = 0;
};

// A canvas with real pixels that mixes pens as the display does, so that XOR drawing can be
// checked pixel by pixel.
class CaliperPixelCanvas : public gfx::Canvas {
 public:
  CaliperPixelCanvas(int width, int height)
      : Canvas(Device(width, height)), bitmap_(width, height, kCaliperWhite) {}
  const gfx::Bitmap& Pixels() const { return bitmap_; }
  std::unique_ptr<gfx::Canvas> CreateCompatible(int32_t, int32_t) const override { return nullptr; }
  // The x of every column that holds a pixel other than white.
  std::vector<int> MarkedColumns() const {
    std::vector<int> columns;
    for (int x = 0; x < bitmap_.Width(); ++x) {
      for (int y = 0; y < bitmap_.Height(); ++y) {
        if (bitmap_.GetPixel(x, y) != kCaliperWhite) {
          columns.push_back(x);
          // One marked pixel is enough; going on would list the column again.
          break;
        }
      }
    }
    return columns;
  }
  int MarkedInColumn(int x) const {
    int count = 0;
    for (int y = 0; y < bitmap_.Height(); ++y) count += bitmap_.GetPixel(x, y) != kCaliperWhite ? 1 : 0;
    return count;
  }

 protected:
  void PlotPixels(std::span<const gfx::Point> pixels, gfx::Color color, gfx::Rop2 rop) override {
    for (const gfx::Point& p : pixels) {
      const gfx::Color now = bitmap_.GetPixel(p.x, p.y);
      // XOR with the same pen twice gives the old pixel back, which is how the caliper erases a
      // line. Yellow over white gives blue, the one component yellow lacks. The mask keeps the
      // result to 24 bits.
      bitmap_.SetPixel(p.x, p.y, rop == gfx::Rop2::kXorPen ? ((now ^ color) & 0xFFFFFF) : color);
    }
  }

 private:
  // Static, because it runs for the base class's constructor argument, before bitmap_ exists.
  static gfx::DeviceInfo Device(int width, int height) {
    gfx::DeviceInfo device;
    device.width_px = width;
    device.height_px = height;
    return device;
  }
  gfx::Bitmap bitmap_;
};

class CaliperTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProcessState();
    ASSERT_TRUE(host_.Create(nullptr, kHostOnScreen, win::kWsPopup | win::kWsVisible));
    strip_.window = &host_;
  }
  void TearDown() override {
    // The caliper goes before the host, since its readout is a popup created on the host.
    caliper_.reset();
    host_.DestroyWindow();
    platform::ResetProcessState();
  }

  CECGCaliper& SwitchOn() {
    caliper_ = std::make_unique<CECGCaliper>(&strip_);
    dialogs_.Serve(*caliper_);
    caliper_->OnMessage(CCaliper::kCaliperSwitch, 1, nullptr);
    return *caliper_;
  }
  // Adds the button flag itself, unlike Drag, which sends the flags as given so that a move
  // without the button can be tested.
  void Click(int x, int y = 100, unsigned flags = 0) {
    const gfx::Point p{x, y};
    caliper_->OnMessage(win::kWmLButtonDown, flags | win::kMkLButton, &p);
  }
  void Drag(int x, int y = 100, unsigned flags = win::kMkLButton) {
    const gfx::Point p{x, y};
    caliper_->OnMessage(win::kWmMouseMove, flags, &p);
  }

  win::Window host_;
  FakeStrip strip_;
  FakeDialogs dialogs_;
  std::unique_ptr<CECGCaliper> caliper_;
};

TEST_F(CaliperTest, SwitchingOnStartsAtTheStartPlacesWithoutAMouseMessage) {
  CECGCaliper& caliper = SwitchOn();
  EXPECT_EQ(caliper.GetState(), CCaliper::kStateOn);
  // The switch runs a Track before any mouse message: A must stay where Start put it.
  EXPECT_EQ(caliper.GetCursorA().x, kArea.left + 150);
  EXPECT_EQ(caliper.GetCursorB().x, kArea.left + 100);
  EXPECT_TRUE(caliper.IsAActive());
  EXPECT_EQ(caliper.GetPen(), (gfx::Pen{gfx::PenStyle::kSolid, 1, gfx::Rgb(255, 255, 0)}));
  ASSERT_EQ(dialogs_.kinds, std::vector<CaliperReadoutKind>{CaliperReadoutKind::kAmplitude2});
  EXPECT_EQ(dialogs_.measured, (std::vector<int32_t>{0, 2})) << "the strip's channels label the readout";
  ASSERT_NE(dialogs_.last, nullptr);
  EXPECT_TRUE(dialogs_.last->window.IsWindowVisible());
  // Both channels are flat, and the cursors are 50 px apart: 50 / 75 s = 666.67 ms, cut to 666.
  EXPECT_EQ(dialogs_.last->values, (std::vector<std::string>{"0.00", "0.00", "666"}));

  caliper.OnMessage(CCaliper::kCaliperSwitch, 0, nullptr);
  EXPECT_EQ(caliper.GetState(), CCaliper::kStateClosed);
  EXPECT_EQ(caliper.GetReadout(), nullptr);
}

TEST_F(CaliperTest, AClickRightOfTheMidpointMovesAAnyOtherB) {
  // Start: A 170, B 120, midpoint 145; the margins keep 3 pixels from the edges.
  struct Case {
    const char* name;
    int x;
    int want_a;
    int want_b;
    bool a_active;
  };
  // The click at 146 goes to B although it lies right of 145: A takes a click from two pixels
  // beyond the midpoint. 700 and 0 lie outside the area and are drawn in to 617 and 23.
  constexpr Case kCases[] = {
      {"two right of the midpoint", 147, 147, 120, true},
      {"one right of the midpoint", 146, 170, 146, false},
      {"beyond the right edge", 700, kArea.right - 3, 120, true},
      {"beyond the left edge", 0, 170, kArea.left + 3, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SwitchOn();
    Click(c.x);
    EXPECT_EQ(caliper_->GetCursorA().x, c.want_a);
    EXPECT_EQ(caliper_->GetCursorB().x, c.want_b);
    EXPECT_EQ(caliper_->IsAActive(), c.a_active);
  }
}

TEST_F(CaliperTest, DraggingNeverCrossesAndTakesTheOtherCursorOnlyFiftyPixelsPastTheMidpoint) {
  struct Case {
    const char* name;
    std::vector<int> drags;  // after a click at 300: A 300, B 120, midpoint 210
    unsigned flags;
    int want_a;
    int want_b;
  };
  // The handover lies 50 px left of the midpoint 210, at 160. At 155 the active cursor changes, so
  // B jumps from 120 to 155 and A stays at 300. A drag to B's own place or beyond it, such as 60,
  // moves neither cursor.
  const Case kCases[] = {
      {"A dragged to 165 stays A (160 is the handover)", {165}, win::kMkLButton, 165, 120},
      {"A dragged to 155 hands over to B", {155}, win::kMkLButton, 300, 155},
      {"A cannot reach B", {120}, win::kMkLButton, 300, 120},
      {"A cannot pass B", {60}, win::kMkLButton, 300, 120},
      {"a move without the button does nothing", {400}, 0, 300, 120},
      {"A follows step by step", {280, 250, 230}, win::kMkLButton, 230, 120},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SwitchOn();
    Click(300);
    for (const int x : c.drags) Drag(x, 100, c.flags);
    EXPECT_EQ(caliper_->GetCursorA().x, c.want_a);
    EXPECT_EQ(caliper_->GetCursorB().x, c.want_b);
    EXPECT_LT(caliper_->GetCursorB().x, caliper_->GetCursorA().x);
  }
}

TEST_F(CaliperTest, CtrlDragMovesBothCursorsKeepingTheirDistance) {
  struct Case {
    const char* name;
    int x;
    int want_a;
  };
  // The click at 300 sets the distance, 300 - 120 = 180. At the right A stops at 617 with B at
  // 437; at the left A stops at 204, which puts B at 24, one pixel inside the margin of 23.
  constexpr Case kCases[] = {
      {"inside", 400, 400},
      {"at the right margin", 700, kArea.right - 3},
      {"never left of the margin plus the distance", 150, kArea.left + 3 + 180 + 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SwitchOn();
    Click(300);
    Drag(c.x, 100, win::kMkLButton | win::kMkControl);
    EXPECT_EQ(caliper_->GetCursorA().x, c.want_a);
    EXPECT_EQ(caliper_->GetCursorA().x - caliper_->GetCursorB().x, 180);
    EXPECT_TRUE(caliper_->IsAActive());
  }
}

TEST_F(CaliperTest, RedrawTwiceErasesAndAMoveLeavesExactlyTwoLines) {
  caliper_ = std::make_unique<CECGCaliper>(&strip_);
  dialogs_.Serve(*caliper_);
  // Turned on by SetState and not by the switch message, which runs a Track of its own; here the
  // test chooses when lines are drawn and on which canvas.
  caliper_->SetState(CCaliper::kStateOn);
  CaliperPixelCanvas dc(700, 400);
  const std::vector<int> start_lines = {120, 170};

  caliper_->Track(dc, CCaliper::kRedraw);
  EXPECT_EQ(dc.MarkedColumns(), start_lines);
  // From top + 6 to bottom - 5, the end point excluded.
  EXPECT_EQ(dc.MarkedInColumn(120), (kArea.bottom - 5) - (kArea.top + 6));
  EXPECT_EQ(dc.Pixels().GetPixel(120, kArea.top + 6), gfx::Rgb(0, 0, 255)) << "yellow XOR white";
  EXPECT_EQ(dc.Pixels().GetPixel(120, kArea.bottom - 5), kCaliperWhite);

  caliper_->Track(dc, CCaliper::kRedraw);
  EXPECT_TRUE(dc.MarkedColumns().empty()) << "a second redraw without a repaint erases both";

  // Puts the lines back, since a move erases the old line by drawing it again; on an empty canvas
  // that would leave a mark at the old place.
  caliper_->Track(dc, CCaliper::kRedraw);
  // 200 is right of the midpoint 145, so the nearer cursor is A and its line goes from 170 to 200.
  caliper_->SetMouse({200, 100});
  caliper_->Track(dc, CCaliper::kMoveNearer);
  EXPECT_EQ(dc.MarkedColumns(), (std::vector<int>{120, 200}));
  // The readout going left of B swaps the slots; still exactly the two cursors show.
  caliper_->SetMouse({600, 100});
  caliper_->Track(dc, CCaliper::kMoveNearer);
  EXPECT_EQ(dc.MarkedColumns(), (std::vector<int>{120, 600}));
}

TEST_F(CaliperTest, SampleAtSmoothsTowardTheSteeperNeighbourInsideTheArea) {
  std::map<int, int32_t> column;
  // Columns missing from the map read 0. The function sees the map through a reference, so each
  // case can replace its contents.
  strip_.microvolts = [&](int, int x) {
    const auto found = column.find(x);
    return found == column.end() ? 0 : found->second;
  };
  CECGCaliper caliper(&strip_);
  struct Case {
    const char* name;
    int x;
    std::map<int, int32_t> values;  // x - 1, x, x + 1
    int32_t want;
  };
  const int l = kArea.left;
  // A rising or falling run averages the sample with the neighbour that differs more: 100, 200,
  // 400 gives (200 + 400) / 2 = 300. A peak keeps its own value. The negative row gives (-201 -
  // 100) / 2 = -150.5, cut to -150. The second column and the right edge are read plain, while the
  // third column is smoothed.
  const Case kCases[] = {
      {"rising", 300, {{299, 100}, {300, 200}, {301, 400}}, 300},
      {"falling", 300, {{299, 400}, {300, 200}, {301, 100}}, 300},
      {"peak", 300, {{299, 100}, {300, 400}, {301, 100}}, 400},
      {"rising negative truncates toward zero", 300, {{299, -300}, {300, -201}, {301, -100}}, -150},
      {"second column: plain", l + 1, {{l, 100}, {l + 1, 200}, {l + 2, 400}}, 200},
      {"third column: smoothed", l + 2, {{l + 1, 100}, {l + 2, 200}, {l + 3, 400}}, 300},
      {"at the right edge: plain", kArea.right, {{619, 100}, {620, 200}, {621, 400}}, 200},
      {"40 mV is not cut to 16 bits", 300, {{299, 40000}, {300, 40000}, {301, 40000}}, 40000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    column = c.values;
    EXPECT_EQ(caliper.SampleAt(0, c.x), c.want);
  }
}

TEST_F(CaliperTest, ReadoutShowsMillivoltsPerChannelAndSignedMilliseconds) {
  strip_.channels = 3;
  // Flat around each cursor: channel 0 +1.25 mV at A, channel 1 -0.4 mV, channel 2 40 mV.
  strip_.microvolts = [](int channel, int x) -> int32_t {
    // The flat stretch reaches 10 px to each side of the cursor, so the smoothing with
    // neighbouring samples cannot alter the value.
    const bool at_a = x >= 90 && x <= 110;
    const bool at_b = x >= 180 && x <= 200;
    if (channel == 0) return at_a ? 1250 : 0;
    if (channel == 1) return at_b ? 400 : 0;
    return at_a ? 40000 : 0;
  };
  SwitchOn();
  ASSERT_EQ(dialogs_.kinds, std::vector<CaliperReadoutKind>{CaliperReadoutKind::kAmplitude3});
  EXPECT_EQ(dialogs_.measured, (std::vector<int32_t>{0, 2, 1}));
  // A is put left of B here, so the time is negative: (100 - 190) / 75 s = -1200 ms. A level is
  // the value at A less the one at B, so 400 microvolts at B give -0.40.
  caliper_->SetCursors({100, 50}, {190, 50});
  caliper_->ShowValues();
  EXPECT_EQ(caliper_->GetValueTexts(), (std::vector<std::string>{"1.25", "-0.40", "40.00", "-1200"}));
  EXPECT_EQ(dialogs_.last->values, caliper_->GetValueTexts());
}

TEST_F(CaliperTest, OneChannelMeasuresWithoutAReadout) {
  strip_.channels = 1;
  SwitchOn();
  EXPECT_TRUE(dialogs_.kinds.empty());
  EXPECT_EQ(caliper_->GetReadout(), nullptr);
  Click(400);
  Drag(500);
  EXPECT_EQ(caliper_->GetCursorA().x, 500);
  // With one channel the time is the only text: (500 - 120) / 75 s = 5066.67 ms, cut to 5066.
  EXPECT_EQ(caliper_->GetValueTexts(), std::vector<std::string>{"5066"});
  // A speed change and switching off must also work while there is no readout.
  caliper_->OnMessage(CCaliper::kSpeedUp, 0, nullptr);
  caliper_->OnMessage(CCaliper::kCaliperSwitch, 0, nullptr);
  EXPECT_EQ(caliper_->GetState(), CCaliper::kStateClosed);
}

TEST_F(CaliperTest, ReadoutGoesRightOfAElseLeftOfBElseLeftOfA) {
  struct Case {
    const char* name;
    std::vector<int> clicks;
    int want_x;
    int want_y;
  };
  // With A at 600 a readout to its right would span 607 to 697, past the edge at 620. With B at
  // 100 the place left of B would start at 4, outside the area, so left of A remains: 600 - 90 - 6
  // = 504.
  const Case kCases[] = {
      // Switching on: A at the area's top (the mouse y kept inside), B where Start put it.
      {"right of A", {}, 170 + 7, kArea.top},
      {"left of B", {600}, 120 - kReadoutWidth - 6, 0},
      // A click low in the area: the readout's bottom stays on the area's bottom.
      {"left of A", {600, 100}, 600 - kReadoutWidth - 6, kArea.bottom - kReadoutHeight},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SwitchOn();
    for (const int x : c.clicks) Click(x, 300);
    const std::optional<gfx::Rect> working = caliper_->GetWorkingRect();
    ASSERT_TRUE(working.has_value());
    EXPECT_EQ(working->left, c.want_x);
    EXPECT_EQ(working->top, c.want_y);
    EXPECT_EQ(working->Width(), kReadoutWidth);
    EXPECT_EQ(dialogs_.last->window.GetWindowRect(), host_.ClientToScreen(*working));
  }
}

TEST_F(CaliperTest, FirstPlacementAndAHeightChangeMoveTheReadoutFarRightAndBack) {
  SwitchOn();
  // A reference, so that it shows later moves; it holds as long as the caliper keeps this readout.
  const std::vector<gfx::Point>& moves = dialogs_.last->window.moves;
  const gfx::Point place = host_.ClientToScreen(gfx::Point{177, kArea.top});
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], (gfx::Point{place.x + 5000, place.y}));
  EXPECT_EQ(moves[1], place);

  Click(300);
  EXPECT_EQ(moves.size(), 3u) << "same height: straight to the new place";
  // The height goes from 300 to 280. It then differs from the height of the last placement, so the
  // next click takes the detour of 5000 px again.
  strip_.rect.bottom -= 20;
  Click(350);
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_EQ(moves[3].x, moves[4].x + 5000);
  EXPECT_EQ(CCaliper::SharedPlacementHeight(), strip_.rect.Height());
}

TEST_F(CaliperTest, SpeedStepsRescaleTheCursorsAroundTheStripPivot) {
  struct Case {
    const char* name;
    int32_t strip_start_ms;
    int want_a;
    int want_b;
  };
  constexpr Case kCases[] = {
      // From 75 to 150 pixels per second around the left edge (20): 170 -> 320, 120 -> 220.
      {"at the recording start: the left edge", 0, 320, 220},
      // Around a third of the width (220): 170 -> 120, 120 -> 20, kept 3 pixels inside.
      {"later: a third of the width", 5000, 120, kArea.left + 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    strip_.pixels_per_second = 75.0;
    strip_.strip_start_ms = c.strip_start_ms;
    SwitchOn();
    // Changed after switching on, so the caliper still holds 75 and scales by 150 / 75 = 2. With
    // the later pivot at 20 + 600 / 3 = 220, A becomes 220 + (170 - 220) * 2 = 120, and B would
    // land on 20, the bare edge.
    strip_.pixels_per_second = 150.0;
    caliper_->OnMessage(CCaliper::kSpeedUp, 0, nullptr);
    EXPECT_EQ(caliper_->GetCursorA().x, c.want_a);
    EXPECT_EQ(caliper_->GetCursorB().x, c.want_b);
    EXPECT_EQ(caliper_->GetPixelsPerSecond(), 150.0);
    // A repaint afterwards rescales nothing more.
    host_.RedrawWindow();
    caliper_->TrackOnWindow(CCaliper::kRedraw);
    EXPECT_EQ(caliper_->GetCursorA().x, c.want_a);
  }
}

// Follow calipers

class FakePlot : public CFollowCaliperHost {
 public:
  gfx::Rect GetCaliperRect() const override { return kArea; }
  win::Window* GetCaliperWindow() const override { return window; }
  int GetCursorColumn() const override { return column; }
  // Notes the column it was asked for, in a mutable field because the method is const. The row has
  // to be below 4, the size of values.
  double GetColumnValue(int row, int asked) const override {
    asked_column = asked;
    return values[static_cast<size_t>(row)];
  }

  win::Window* window = nullptr;
  // Counted from the left edge of the area, so column 300 is x 320.
  int column = 0;
  std::vector<double> values = {0, 0, 0, 0};
  mutable int asked_column = -1;
};

class FollowCaliperTest : public CaliperTest {
 protected:
  void SetUp() override {
    // The base comes first, because it resets the process state and creates the host the plot
    // points to.
    CaliperTest::SetUp();
    plot_.window = &host_;
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
  }
  void TearDown() override {
    doc_.reset();
    CaliperTest::TearDown();
  }
  void Press(CCaliper& caliper, int x, int y = 100) {
    const gfx::Point p{x, y};
    caliper.OnMessage(win::kWmLButtonDown, win::kMkLButton, &p);
  }

  FakePlot plot_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(FollowCaliperTest, ReadoutSitsLeftOfTheCursorColumnOrRightOfItAtTheLeftEdge) {
  struct Case {
    const char* name;
    int column;
    int want_x;
  };
  // Left of the column means 320 - 90 - 6 = 224. For column 50 that would be 70 - 96 = -26, so the
  // readout goes to 77 instead. For column 610 it would be 534, past 530, the last place where 90
  // px still fit.
  constexpr Case kCases[] = {
      {"middle: 6 pixels left of the column", 300, 320 - kReadoutWidth - 6},
      {"near the left edge: 7 pixels right of it", 50, 70 + 7},
      {"beyond the right edge: kept inside", 610, kArea.right - kReadoutWidth},
  };
  CHRTrendCaliper caliper(&plot_);
  dialogs_.Serve(caliper);
  caliper.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
  EXPECT_EQ(caliper.GetState(), CCaliper::kStateOn);
  EXPECT_FALSE(dialogs_.last->window.IsWindowVisible()) << "switched on hidden";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plot_.column = c.column;
    // The mouse stays at x 200 in each case, so the readout's place comes from the plot's column.
    Press(caliper, 200, 300);
    EXPECT_TRUE(dialogs_.last->window.IsWindowVisible());
    ASSERT_TRUE(caliper.GetWorkingRect().has_value());
    EXPECT_EQ(caliper.GetWorkingRect()->left, c.want_x);
    EXPECT_EQ(caliper.GetWorkingRect()->top, kArea.bottom - kReadoutHeight);
    const gfx::Point up{200, 300};
    caliper.OnMessage(win::kWmLButtonUp, 0, &up);
    EXPECT_FALSE(dialogs_.last->window.IsWindowVisible()) << "hidden again on release";
  }
}

TEST_F(FollowCaliperTest, VariantsFormatTheirValues) {
  // 22.5 / 24 of a day is 22:30; two hours on pass midnight, so the text has to start again at 00.
  doc_->GetRecordingData().start_time.days = 22.5 / 24.0;
  doc_->SetCurrentPosition(Millis{2 * 3'600'000});
  CStripTimeCaliper time(&plot_, doc_.get(), locale_);
  dialogs_.Serve(time);
  time.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
  Press(time, 200);
  EXPECT_EQ(dialogs_.kinds.back(), CaliperReadoutKind::kStripTime);
  EXPECT_EQ(time.GetValueTexts(), std::vector<std::string>{"00:30:00"}) << "22:30 start, 2 h in";

  // -1 marks a missing rate and shows as two dashes. The fourth value is not part of this readout.
  plot_.values = {72, -1, 130, 0};
  plot_.column = 180;
  CHRTrendCaliper rates(&plot_);
  dialogs_.Serve(rates);
  rates.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
  Press(rates, 200);
  EXPECT_EQ(dialogs_.kinds.back(), CaliperReadoutKind::kHRValues);
  EXPECT_EQ(rates.GetValueTexts(), (std::vector<std::string>{"72", "--", "130"}));
  EXPECT_EQ(plot_.asked_column, 180) << "the document's cursor column";

  // One decimal, rounded: 0.567 gives 0.6 and 0.049 gives 0.0.
  plot_.values = {0.567, -0.567, 1.0, 0.049};
  CSTTrendCaliper st(&plot_);
  dialogs_.Serve(st);
  st.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
  Press(st, 200);
  EXPECT_EQ(st.GetValueTexts(), (std::vector<std::string>{"0.6", "-0.6", "1.0", "0.0"}));
  EXPECT_EQ(st.GetReadout(), dialogs_.last) << "every variant keeps the readout it asked for";
}

// A caliper left to itself opens the readout dialog of its kind and writes its values there.
TEST_F(FollowCaliperTest, CalipersOpenTheReadoutDialogOfTheirKind) {
  // The dialog resources are added before a caliper is switched on. Serve is not called in this
  // test, so the calipers make their own readouts.
  AddCaliperDialogResources(platform::Resources().ExePack());
  AddSmallValueDialogResources(platform::Resources().ExePack());
  AddSTDialogResources(platform::Resources().ExePack());
  // Gives null when there is no readout and also when its window is not a dialog, so the
  // assertions below cover both.
  const auto dialog_of = [](const CCaliper& caliper) {
    return caliper.GetReadout() != nullptr ? dynamic_cast<win::Dialog*>(&caliper.GetReadout()->GetWindow())
                                           : nullptr;
  };

  CECGCaliper ecg(&strip_);
  ecg.OnMessage(CCaliper::kCaliperSwitch, 1, nullptr);
  auto* amplitude = dynamic_cast<TCaliperAmplitude2Dlg*>(dialog_of(ecg));
  ASSERT_NE(amplitude, nullptr);
  EXPECT_TRUE(amplitude->IsWindowVisible());
  EXPECT_EQ(amplitude->GetDlgItemText(TCaliperAmplitude2Dlg::kFirstValueId), "0.00");
  EXPECT_EQ(amplitude->GetDlgItemText(TCaliperAmplitude2Dlg::kTimeId), "666");

  plot_.values = {0.567, -0.567, 1.0, 0.049};
  CSTTrendCaliper st(&plot_);
  st.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
  Press(st, 200);
  auto* values = dynamic_cast<TSTValuesDlg*>(dialog_of(st));
  ASSERT_NE(values, nullptr);
  EXPECT_TRUE(values->IsWindowVisible());
  EXPECT_EQ(values->GetDlgItemText(TSTValuesDlg::kLevel0Id), "0.6");
  EXPECT_EQ(values->GetDlgItemText(TSTValuesDlg::kSlope1Id), "0.0");
  EXPECT_TRUE(dialogs_.kinds.empty()) << "no fake was asked";
}

TEST_F(FollowCaliperTest, STValuesTakeTheLanguagesDecimalMark) {
  platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    std::vector<std::string> want;
  };
  const Case kCases[] = {{"English", nullptr, {"0.6", "-0.6", "1.0", "0.0"}},
                         {"German", &german, {"0,6", "-0,6", "1,0", "0,0"}}};
  // The pack is set for the whole process and german lives in this test alone, so the former pack
  // has to be put back before the test ends.
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  plot_.values = {0.567, -0.567, 1.0, 0.049};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    CSTTrendCaliper st(&plot_);
    dialogs_.Serve(st);
    st.OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
    Press(st, 200);
    EXPECT_EQ(st.GetValueTexts(), c.want);
  }
  platform::Resources().SetLanguagePack(before);
}

}  // namespace
