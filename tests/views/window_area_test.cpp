/*
 * Builds small layout trees of window areas inside a top-level host window and checks how their
 * frames and hosted windows are created, sized, painted, focused and destroyed. Tests hang nodes
 * under the fixture's root first and call Show() afterwards, which creates the areas, attaches
 * null data, lays them out in 400 x 300 and runs the pending window work so that paint records can
 * be read. Probe areas and barred windows write into one shared log, so a comparison of that log
 * covers both which calls arrived and in what order. Input and key state go through the global
 * win::Windows(), which the fixture resets around each test.
 */
#include "views/window_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/canvas.h"
#include "platform/worker.h"
#include "support/screen_golden.h"
#include "views/base_view.h"
#include "views/fill_areas.h"
#include "views/layout_test_nodes.h"
#include "views/pixel_grid.h"
#include "views/placeholder_area.h"
#include "win/messages.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace {

using Log = std::vector<std::string>;

// A reference of -1 anchors to the parent, and 0 or more to the sibling with that child index.
// Edge 0 is the left or top, edge 1 the right or bottom. At(0, 1, -1, 0) therefore starts at the
// right edge of child 0 and at the parent's top, while At(-1, 1, -1, 1) sits in the parent's far
// corner.
CPosition At(int x_ref, int x_edge, int y_ref, int y_edge) {
  return {CXPosition{x_ref, x_edge, 0}, CYPosition{y_ref, y_edge, 0}};
}

// Gives the colour in the form the recorded paint lines use, such as 0xFFFFFF, so it can be joined
// to an expected line. Six digits are padded with zeros, and the text must match exactly, upper
// case included.
std::string Hex(gfx::Color color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", color);
  return text;
}

// A layout root that shows in a test's top-level window instead of a view.
class HostedRoot : public CViewConfiguration {
 public:
  // The host may be null, which one test uses to get a tree with no window to live in.
  explicit HostedRoot(win::Window* host) : CViewConfiguration(1, 1, 1), host_(host) {}
  // Nodes below the root get their parent window from this answer, so the frames become children
  // of the test's host.
  win::Window* GetParentWindow() const override { return host_; }

 private:
  // Not owned; it has to outlive the root, which is why TearDown drops the root before it destroys
  // the host.
  win::Window* host_;
};

// An area that writes down the area messages it receives (mouse points as they arrive) and
// answers with a fixed value.
class ProbeArea : public CViewArea {
 public:
  // Logs its own construction, which lets a test place the creation of child areas among the other
  // creation steps. The log is not owned and must outlive the area.
  ProbeArea(CViewAreaConfig* config, std::string name, int answer, Log* log)
      : CViewArea(config, nullptr), name_(std::move(name)), answer_(answer), log_(log) {
    log_->push_back("create " + name_);
  }
  int OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) override {
    std::string entry = name_ + " " + std::to_string(msg);
    // 512 to 517 are the platform's mouse messages from the move to the right button's release.
    // For these lparam carries the address of a point instead of packed coordinates, so it may be
    // read as a pointer only inside this range.
    if (msg >= 512 && msg <= 517) {
      const auto* p = reinterpret_cast<const gfx::Point*>(lparam);
      entry += " at " + std::to_string(p->x) + "," + std::to_string(p->y) + " keys " + std::to_string(wparam);
    }
    log_->push_back(entry);
    // The answer steers a broadcast that runs until handled: 0 lets the message go on to the next
    // area, a non-zero value ends it there.
    return answer_;
  }

 private:
  std::string name_;
  int answer_;
  Log* log_;
};

// With the default position and 1000 per mille in both directions a probe fills its parent, so
// several default probes lie on top of one another and differ only by name and answer.
class ProbeConfig : public CViewAreaConfig {
 public:
  ProbeConfig(std::string name, int answer, Log* log, const CPosition& position = {},
              gfx::Size min = {10, 10}, gfx::Size per_mille = {1000, 1000})
      : CViewAreaConfig(position, min, per_mille, false),
        name_(std::move(name)),
        answer_(answer),
        log_(log) {}
  // The area is built anew on each call, with this node as its configuration, so creating the
  // areas again would log "create" again.
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc*) override {
    return std::make_unique<ProbeArea>(this, name_, answer_, log_);
  }

 private:
  std::string name_;
  int answer_;
  Log* log_;
};

// A hosted window with a top toolbar and a second bar docked left, which notes its creation and
// handles one command.
class BarredWnd : public CAreaWnd {
 public:
  static constexpr int kCommand = 0x8123;
  // The command handler captures this and only writes to the log, so the "command" entry proves
  // that a kWmCommand sent elsewhere ended up in this window.
  BarredWnd(CWindowAreaConfig* config, Log* log) : CAreaWnd(config, nullptr), log_(log) {
    AddCommand(kCommand, [this] { log_->push_back("command"); });
  }
  // The style and the dock bar arrive preset and are left as they are, so the bar docks at the
  // top. The checks use EXPECT because a fatal ASSERT only compiles in functions that return void.
  std::unique_ptr<win::Window> CreateToolBar(CAreaFrameWnd& frame, uint32_t* style, int* dock_bar) override {
    log_->push_back("bar 1");
    auto bar = std::make_unique<win::ToolBarWindow>();
    EXPECT_EQ(*style, kDockAlignAny);
    EXPECT_EQ(*dock_bar, kDockBarTop);
    EXPECT_TRUE(bar->CreateToolBar(frame, {0, 0, 80, win::ToolBarWindow::kBarHeight}, 0xE800));
    return bar;
  }
  // Here dock_bar is also an output: writing kDockBarLeft into it sends this 20-pixel-wide bar to
  // the left side. The bar is a plain child window of the frame, which shows that a second bar
  // need not be a ToolBarWindow.
  std::unique_ptr<win::Window> CreateSecondToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                   int* dock_bar) override {
    log_->push_back("bar 2");
    *dock_bar = kDockBarLeft;
    auto bar = std::make_unique<win::Window>();
    EXPECT_TRUE(bar->Create(&frame, {0, 0, 20, 20}, win::kWsChild | win::kWsVisible, 0xE801));
    return bar;
  }

 protected:
  // The entry is written before the base class runs, so "window" stands ahead of anything the base
  // creates from here, such as the child areas.
  int OnCreate() override {
    log_->push_back("window");
    return CAreaWnd::OnCreate();
  }

 private:
  Log* log_;
};

// The per mille size is zero, so the window keeps exactly the minimum size the test passes in.
class BarredConfig : public CWindowAreaConfig {
 public:
  BarredConfig(const CPosition& position, gfx::Size min, bool focusable, Log* log)
      : CWindowAreaConfig(position, min, {0, 0}, focusable), log_(log) {}
  // Replaces the hosted window's class while the area and its frame stay the ordinary ones.
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc*) override {
    return std::make_unique<BarredWnd>(this, log_);
  }

 private:
  Log* log_;
};

// A top-level 400 x 300 window standing in for the view; the test builds a layout in it.
class WindowAreaTest : public testing::Test {
 protected:
  // The UI queue and the window system are global, so both are emptied first; otherwise windows or
  // queued work of an earlier test could reach this one. The host must exist before the root is
  // built around it.
  void SetUp() override {
    platform::UiThreadQueue().Reset();
    win::Windows().Reset();
    ASSERT_TRUE(host_.Create(nullptr, {0, 0, 400, 300}, win::kWsVisible));
    root_ = std::make_unique<HostedRoot>(&host_);
  }
  void TearDown() override {
    // The flag is global and changes how areas are destroyed. It is cleared before the root goes,
    // so that a test which ended early with the flag set does not affect this teardown or later
    // tests.
    SetViewClosing(false);
    root_.reset();
    host_.DestroyWindow();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
  }

  // A fixed-size window node beside the previous child (or at the left edge for the first).
  CWindowAreaConfig* AddWindow(std::unique_ptr<CWindowAreaConfig> node) {
    // The pointer is taken before the move because the tree owns the node afterwards. It stays
    // usable until root_ is reset, also across DestroyAreas(), which removes areas but not nodes.
    CWindowAreaConfig* raw = node.get();
    root_->AddChild(std::move(node));
    return raw;
  }
  // Each new node anchors to the right edge of the child before it. With two 100-pixel windows
  // present the result is At(1, 1, -1, 0), so the third window starts at x = 200.
  CPosition NextInRow() const {
    const int count = root_->GetChildCount();
    return count == 0 ? At(-1, 0, -1, 0) : At(count - 1, 1, -1, 0);
  }
  // Zero per mille makes the size fixed: the window gets the given minimum whatever the host's
  // size is.
  CWindowAreaConfig* AddPlainWindow(bool focusable, gfx::Size size = {100, 100}) {
    return AddWindow(std::make_unique<CWindowAreaConfig>(NextInRow(), size, gfx::Size{0, 0}, focusable));
  }
  // The order matters: areas must exist before data is attached and before they can be laid out,
  // and the paint records are read only after the pending work has run. A failed ASSERT here
  // leaves only this helper, not the calling test. It may be called again after DestroyAreas().
  void Show() {
    ASSERT_TRUE(root_->CreateAreas(nullptr));
    root_->AttachData(nullptr);
    ASSERT_TRUE(root_->Layout({0, 0, 400, 300}));
    win::Windows().RunPending();
  }
  // The node's area must already exist, so this is for use after Show() or CreateAreas().
  static CWindowArea& AreaOf(const CViewAreaConfig* node) {
    auto* area = dynamic_cast<CWindowArea*>(node->GetArea());
    EXPECT_NE(area, nullptr);
    return *area;
  }
  // This is the inner window, which has the focus and the child areas; the frame around it, which
  // paints the border, comes from GetFrame().
  static CAreaWnd& WindowOf(const CViewAreaConfig* node) { return *AreaOf(node).GetHostedWindow(); }
  // Reads the frame's own last recorded paint, not that of the hosted window. An empty list means
  // that the frame has no record or has not painted.
  static std::vector<std::string> FramePaint(const CViewAreaConfig* node) {
    const win::WindowSystem::Record* record = win::Windows().RecordOf(*AreaOf(node).GetFrame());
    return record != nullptr && record->paint ? record->paint->Lines() : std::vector<std::string>{};
  }

  // The nodes write into it until the root goes.
  viewstest::EventLog events_;
  win::Window host_;
  // Its nodes keep raw pointers to host_ and log_. Members are destroyed in reverse order, log_
  // before root_, so TearDown resets the root explicitly while both still exist.
  std::unique_ptr<HostedRoot> root_;
  Log log_;
};

// Of the two focusable windows the one created last ends up with the focus, so a single layout
// shows a focusable frame with and without it, plus a non-focusable one.
TEST_F(WindowAreaTest, FocusableFramesShowThreeCaptionColouredPixelsOthersOne) {
  CWindowAreaConfig* first = AddPlainWindow(true);
  CWindowAreaConfig* plain = AddPlainWindow(false);
  CWindowAreaConfig* last = AddPlainWindow(true);
  Show();
  ASSERT_TRUE(WindowOf(last).HasFocus()) << "a focusable window takes the focus when it is made";

  const std::string active = Hex(kKeyFocusMarkColour);
  const std::string inactive = Hex(win::GetSysColor(win::SysColor::kInactiveCaption));
  struct Case {
    const char* name;
    CViewAreaConfig* node;
    gfx::Rect hosted;
    std::vector<std::string> paint;
  };
  // Hosted rectangles are relative to their own frame, so windows at x = 0, 100 and 200 give
  // similar numbers: a 100-pixel frame leaves 3 to 97 when focusable and 1 to 99 when not. The
  // border is one filled rectangle with pen and brush of the same colour; the hosted window covers
  // its middle, and only the rim remains visible.
  const Case kCases[] = {
      {"focusable without focus",
       first,
       {3, 3, 97, 97},
       {"FillRect 0,0,100,100 solid 0xFFFFFF", "SelectPen solid 1 " + inactive,
        "SelectBrush solid " + inactive, "Rectangle 0,0,100,100", "SelectBrush solid 0xFFFFFF",
        "SelectPen solid 0 0x000000"}},
      {"not focusable: only the erase", plain, {1, 1, 99, 99}, {"FillRect 0,0,100,100 solid 0xFFFFFF"}},
      {"focusable with the focus",
       last,
       {3, 3, 97, 97},
       {"FillRect 0,0,100,100 solid 0xFFFFFF", "SelectPen solid 1 " + active, "SelectBrush solid " + active,
        "Rectangle 0,0,100,100", "SelectBrush solid 0xFFFFFF", "SelectPen solid 0 0x000000"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AreaOf(c.node).GetFrame()->GetHostedRect(), c.hosted);
    EXPECT_EQ(WindowOf(c.node).GetWindowRectInParent(), c.hosted);
    EXPECT_EQ(FramePaint(c.node), c.paint);
  }

  // The focus moves by a click: the frames swap colours.
  win::Windows().MouseInput(host_, win::kWmLButtonDown, {50, 50});
  // The frames repaint only when the pending work runs, so the records must not be read before
  // this. Entry 0 is the white erase and entry 1 the pen, whose colour is enough to tell the two
  // states apart.
  win::Windows().RunPending();
  EXPECT_TRUE(AreaOf(first).HasFocus());
  EXPECT_FALSE(AreaOf(last).HasFocus());
  EXPECT_EQ(FramePaint(first).at(1), "SelectPen solid 1 " + active);
  EXPECT_EQ(FramePaint(last).at(1), "SelectPen solid 1 " + inactive);
}

// Tries both ways to the focus, a click and a direct SetFocus() call. The first window covers x 0
// to 100 and the second 100 to 200, so the click at x = 150 lands in the non-focusable one.
TEST_F(WindowAreaTest, ANonFocusableWindowGivesTheFocusBack) {
  CWindowAreaConfig* focusable = AddPlainWindow(true);
  CWindowAreaConfig* plain = AddPlainWindow(false);
  Show();
  ASSERT_TRUE(WindowOf(focusable).HasFocus());
  win::Windows().MouseInput(host_, win::kWmLButtonDown, {150, 50});
  EXPECT_TRUE(WindowOf(focusable).HasFocus()) << "a click does not take it";
  WindowOf(plain).SetFocus();
  EXPECT_TRUE(WindowOf(focusable).HasFocus()) << "given straight back";
  EXPECT_FALSE(AreaOf(plain).HasFocus());
}

// Unlike clicks and Tab, the key walk also stops at non-focusable windows. The second argument of
// MoveKeys() chooses the direction: false goes forward, true backward.
TEST_F(WindowAreaTest, TheKeysVisitEveryWindowAndLightItsBorder) {
  CWindowAreaConfig* plain = AddPlainWindow(false);
  CWindowAreaConfig* focusable = AddPlainWindow(true);
  CWindowAreaConfig* hidden = AddPlainWindow(false);
  CWindowAreaConfig* last = AddPlainWindow(false);
  Show();
  WindowOf(hidden).ShowWindow(win::kSwHide);
  // The stops are compared as pointers, so both the tree order and the absence of the hidden
  // window are checked.
  const std::vector<CAreaWnd*> stops = KeyStops(root_.get());
  ASSERT_EQ(stops, (std::vector<CAreaWnd*>{&WindowOf(plain), &WindowOf(focusable), &WindowOf(last)}))
      << "every visible window, in the tree's order";
  ASSERT_EQ(KeyStopWithKeys(root_.get()), &WindowOf(focusable));

  // Forward round the end, then backward round the start.
  const CViewAreaConfig* forward[] = {last, plain, focusable, last};
  // The walk begins at the focusable window, which holds the focus after Show(). Forward from
  // there comes the last window, then the wrap to the first, then the focusable and the last
  // again; the hidden one is passed over on each round.
  for (const CViewAreaConfig* want : forward) {
    EXPECT_EQ(MoveKeys(root_.get(), false), &WindowOf(want));
    EXPECT_TRUE(WindowOf(want).HasFocus()) << "a window that takes no focus on clicks keeps the keys";
  }
  // From the last window two steps back lead over the focusable window to the plain one, whose
  // border is examined next.
  EXPECT_EQ(MoveKeys(root_.get(), true), &WindowOf(focusable));
  EXPECT_EQ(MoveKeys(root_.get(), true), &WindowOf(plain));

  // The 1-pixel border of the window with the keys lights in the key focus mark's colour; it goes
  // dark with them, and a click there gives them back as before.
  win::Windows().RunPending();
  const std::string active = Hex(kKeyFocusMarkColour);
  EXPECT_EQ(FramePaint(plain),
            (std::vector<std::string>{"FillRect 0,0,100,100 solid 0xFFFFFF", "SelectPen solid 1 " + active,
                                      "SelectBrush solid " + active, "Rectangle 0,0,100,100",
                                      "SelectBrush solid 0xFFFFFF", "SelectPen solid 0 0x000000"}));
  // One step forward takes the keys from the plain window to the focusable one, so the plain frame
  // falls back to the bare erase.
  MoveKeys(root_.get(), false);
  win::Windows().RunPending();
  EXPECT_EQ(FramePaint(plain), (std::vector<std::string>{"FillRect 0,0,100,100 solid 0xFFFFFF"}));
  // A direct SetFocus() on a non-focusable window does not count as a key walk, so the focus
  // returns to the window that had it before.
  WindowOf(last).SetFocus();
  EXPECT_TRUE(WindowOf(focusable).HasFocus()) << "only the keys' own walk makes it keep the focus";

  // Without a visible window there is nowhere to go.
  for (CViewAreaConfig* node : {plain, focusable, last}) WindowOf(node).ShowWindow(win::kSwHide);
  // The fourth window has been hidden since the start, so no stop is left and both functions
  // answer null instead of a hidden window.
  EXPECT_EQ(MoveKeys(root_.get(), false), nullptr);
  EXPECT_EQ(KeyStopWithKeys(root_.get()), nullptr);
}

// Window b is the only one that refuses the focus, so each step that crosses it must land on the
// next focusable sibling, and the steps past either end must wrap.
TEST_F(WindowAreaTest, TabCyclesAmongFocusableSiblingsSkippingTheOthers) {
  CWindowAreaConfig* a = AddPlainWindow(true);
  CWindowAreaConfig* b = AddPlainWindow(false);
  CWindowAreaConfig* c = AddPlainWindow(true);
  CWindowAreaConfig* d = AddPlainWindow(true);
  Show();
  struct Case {
    const char* name;
    CWindowAreaConfig* from;
    bool shift;
    CWindowAreaConfig* want;
  };
  const Case kCases[] = {
      {"forward over a non-focusable window", a, false, c},
      {"forward", c, false, d},
      {"forward from the last wraps to the first", d, false, a},
      {"backward over a non-focusable window", c, true, a},
      {"backward from the first wraps to the last", a, true, d},
      {"backward", d, true, c},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    // The starting window is set afresh for each case, so no case depends on where the one before
    // it ended.
    WindowOf(k.from).SetFocus();
    ASSERT_TRUE(WindowOf(k.from).HasFocus());
    // The direction of Tab comes from the held Shift key. This is global key state, so it is
    // released after the loop.
    win::Windows().SetKeyDown(win::kVkShift, k.shift);
    win::Windows().PressKey(win::kVkTab);
    EXPECT_TRUE(WindowOf(k.want).HasFocus());
    EXPECT_TRUE(AreaOf(k.want).HasFocus());
  }
  win::Windows().SetKeyDown(win::kVkShift, false);
  EXPECT_FALSE(AreaOf(b).HasFocus());
}

// The search for the next focusable sibling wraps round to the window it started from, in both
// directions, and must neither lose the focus nor hand it to a neighbour.
TEST_F(WindowAreaTest, TabWithOneFocusableWindowKeepsTheFocus) {
  AddPlainWindow(false);
  CWindowAreaConfig* only = AddPlainWindow(true);
  AddPlainWindow(false);
  Show();
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    win::Windows().SetKeyDown(win::kVkShift, shift);
    win::Windows().PressKey(win::kVkTab);
    EXPECT_TRUE(WindowOf(only).HasFocus());
  }
  win::Windows().SetKeyDown(win::kVkShift, false);
}

// The three probes fill the same client and answer 0, 1 and 1. Button messages reach all of them
// whatever they answer, while a move ends at "second", the first non-zero answer.
TEST_F(WindowAreaTest, TrendWindowTellsClicksToAllAndSendsMovesUntilHandled) {
  // Placed at (50, 40) in the view, not focusable: a 1-pixel border.
  auto trend =
      std::make_unique<CHRTrendWindowConfig>(At(0, 1, 0, 1), gfx::Size{200, 150}, gfx::Size{0, 0}, false);
  CHRTrendWindowConfig* node = trend.get();
  node->AddChild(std::make_unique<ProbeConfig>("first", 0, &log_));
  node->AddChild(std::make_unique<ProbeConfig>("second", 1, &log_));
  node->AddChild(std::make_unique<ProbeConfig>("third", 1, &log_));
  // This 50 x 40 probe gives the trend window its place, as that one anchors to its right and
  // bottom edges. Its name must not show up in the expected logs, since the mouse messages go only
  // to the areas inside the hosted window.
  root_->AddChild(std::make_unique<ProbeConfig>("beside", 1, &log_, At(-1, 0, -1, 0), gfx::Size{50, 40},
                                                gfx::Size{0, 0}));
  root_->AddChild(std::move(trend));
  Show();
  ASSERT_EQ(AreaOf(node).StoredRect(), (gfx::Rect{50, 40, 250, 190}));
  // Drops the "create" entries, so that only messages are compared from here on.
  log_.clear();

  // (61, 62) in the view is (10, 21) in the hosted window: the frame's border is 1 pixel.
  struct Case {
    const char* name;
    uint32_t message;
    Log want;
  };
  const Case kCases[] = {
      {"left down: all",
       win::kWmLButtonDown,
       {"first 513 at 10,21 keys 1", "second 513 at 10,21 keys 1", "third 513 at 10,21 keys 1"}},
      {"move: until handled", win::kWmMouseMove, {"first 512 at 10,21 keys 1", "second 512 at 10,21 keys 1"}},
      {"left up: all",
       win::kWmLButtonUp,
       {"first 514 at 10,21 keys 1", "second 514 at 10,21 keys 1", "third 514 at 10,21 keys 1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The point is given in the host's coordinates. The x of 61 loses 50 for the window's place
    // and 1 for the border, which leaves 10; the y of 62 loses 40 and 1, which leaves 21. The
    // returned target is the hosted window, not its frame.
    win::Window* target = win::Windows().MouseInput(host_, c.message, {61, 62}, win::kMkLButton);
    EXPECT_EQ(target, &WindowOf(node));
    EXPECT_EQ(log_, c.want);
  }
}

TEST_F(WindowAreaTest, ChildAreasAreLaidOutInTheHostedClientAndFollowItsSize) {
  CWindowAreaConfig* node = AddPlainWindow(true, {120, 90});
  auto probe =
      std::make_unique<ProbeConfig>("inner", 0, &log_, At(-1, 1, -1, 1), gfx::Size{10, 10}, gfx::Size{0, 0});
  ProbeConfig* inner = probe.get();
  node->AddChild(std::move(probe));
  Show();
  // 120 x 90 less the 3-pixel focus frame: a 114 x 84 client, the probe in its far corner.
  EXPECT_EQ(WindowOf(node).GetClientRect(), (gfx::Rect{0, 0, 114, 84}));
  EXPECT_EQ(inner->GetArea()->StoredRect(), (gfx::Rect{104, 74, 114, 84}));
  EXPECT_EQ(node->GetParentWindow(), &WindowOf(node)) << "the children draw in the hosted window";
  EXPECT_EQ(inner->GetParentWindow(), &WindowOf(node));

  // No new Layout() of the root is made: moving the area alone must resize the frame, the hosted
  // window and the child. The new frame is 200 x 100, its client 194 x 94, and the 10 x 10 probe
  // again ends in the far corner.
  AreaOf(node).SetRect({10, 10, 210, 110});
  EXPECT_EQ(AreaOf(node).GetFrame()->GetWindowRectInParent(), (gfx::Rect{10, 10, 210, 110}));
  EXPECT_EQ(inner->GetArea()->StoredRect(), (gfx::Rect{184, 84, 194, 94}));
}

// A window made at the very place its layout gives it gets no size change after it is attached;
// its areas still get their layout, and again on every layout of the screen.
TEST_F(WindowAreaTest, AWindowMadeAtItsFinalSizeStillLaysOutItsAttachedAreas) {
  // Not focusable, so the border takes 1 pixel on each side and the client is 118 x 88, the
  // rectangle the filling child must report.
  CWindowAreaConfig* node = AddPlainWindow(false, {120, 90});
  auto child = std::make_unique<viewstest::TestNode>("child", &events_, At(-1, 0, -1, 0), gfx::Size{0, 0},
                                                     gfx::Size{1000, 1000});
  node->AddChild(std::move(child));
  Show();
  ASSERT_EQ(AreaOf(node).GetFrame()->GetWindowRectInParent(), (gfx::Rect{0, 0, 120, 90}));
  EXPECT_EQ(events_.Only("onlayout"), (std::vector<std::string>{"onlayout child 0,0,118,88"}));
  // The same rectangle is laid out again, so nothing changes size; the second entry shows that the
  // layout is still passed down to the child.
  ASSERT_TRUE(root_->Layout({0, 0, 400, 300}));
  EXPECT_EQ(events_.Only("onlayout").size(), 2u);
}

// GetRect() gives an area's size at the origin, StoredRect() its place in the parent. Both answers
// are taken before either is compared, so a result shared between the areas would be noticed.
TEST_F(WindowAreaTest, GetRectAnswersEachAreaItsOwnSizeAtTheOrigin) {
  CWindowAreaConfig* small = AddPlainWindow(false, {100, 60});
  CWindowAreaConfig* large = AddPlainWindow(false, {150, 80});
  Show();
  const gfx::Rect small_rect = AreaOf(small).GetRect();
  const gfx::Rect large_rect = AreaOf(large).GetRect();
  EXPECT_EQ(small_rect, (gfx::Rect{0, 0, 100, 60})) << "not overwritten by the second call";
  EXPECT_EQ(large_rect, (gfx::Rect{0, 0, 150, 80}));
  EXPECT_EQ(AreaOf(large).StoredRect(), (gfx::Rect{100, 0, 250, 80}))
      << "sibling anchors read the real place";
}

// Both bars are asked for only after the hosted window and its children exist, so code that makes
// a bar may rely on them.
TEST_F(WindowAreaTest, CreationOrderIsFrameWindowChildrenThenBars) {
  auto barred = std::make_unique<BarredConfig>(At(-1, 0, -1, 0), gfx::Size{200, 150}, false, &log_);
  BarredConfig* node = barred.get();
  node->AddChild(std::make_unique<ProbeConfig>("child", 0, &log_));
  root_->AddChild(std::move(barred));
  Show();
  EXPECT_EQ(log_, (Log{"window", "create child", "bar 1", "bar 2"}));
  ASSERT_NE(node->GetToolBar(), nullptr);
  ASSERT_NE(node->GetSecondToolBar(), nullptr);
  // The top bar takes the width inside the 1-pixel border, the left bar the height below it.
  const int bar = win::ToolBarWindow::kBarHeight;
  // The frame is 200 x 150 with a 1-pixel border, so its inside runs from 1 to 199 and from 1 to
  // 149. The top bar is placed first and gets the full width; the 20-pixel left bar covers x 1 to
  // 21 below it, and the hosted window gets what remains.
  EXPECT_EQ(node->GetToolBar()->GetWindowRectInParent(), (gfx::Rect{1, 1, 199, 1 + bar}));
  EXPECT_EQ(node->GetSecondToolBar()->GetWindowRectInParent(), (gfx::Rect{1, 1 + bar, 21, 149}));
  EXPECT_EQ(AreaOf(node).GetFrame()->GetHostedRect(), (gfx::Rect{21, 1 + bar, 199, 149}));

  // A command given to the frame reaches the hosted window.
  log_.clear();
  // The command goes to the frame, not to the window that registered the handler, so the entry
  // depends on the frame passing it on.
  AreaOf(node).GetFrame()->SendMessage(win::kWmCommand, BarredWnd::kCommand);
  EXPECT_EQ(log_, Log{"command"});
}

TEST_F(WindowAreaTest, DestroyingTheAreasEndsFramesWindowsAndBars) {
  auto barred = std::make_unique<BarredConfig>(At(-1, 0, -1, 0), gfx::Size{200, 150}, true, &log_);
  BarredConfig* node = barred.get();
  root_->AddChild(std::move(barred));
  AddPlainWindow(false);
  Show();
  // Only the two frames are direct children of the host; hosted windows and bars live inside them
  // and do not add to the count.
  ASSERT_EQ(host_.Children().size(), 2u);
  win::Window* bar = node->GetToolBar();
  // This removes the areas and their windows but keeps the nodes, which is why the same tree can
  // be shown again below.
  root_->DestroyAreas();
  EXPECT_TRUE(host_.Children().empty());
  EXPECT_FALSE(bar->IsWindow());
  EXPECT_EQ(node->GetArea(), nullptr);
  // Selecting again builds everything anew.
  Show();
  EXPECT_EQ(host_.Children().size(), 2u);
  EXPECT_TRUE(node->GetToolBar()->IsWindow());
}

TEST_F(WindowAreaTest, WhileTheViewClosesAreasGoWithoutTouchingWindows) {
  AddPlainWindow(true);
  AddPlainWindow(false);
  Show();
  // The view's window goes first and takes every frame with it; then the layouts are deleted.
  host_.DestroyWindow();
  // Set before the root is reset, because that is when the areas are destroyed and their frames
  // are already gone with the host. It is cleared again afterwards since it is global.
  SetViewClosing(true);
  root_.reset();
  SetViewClosing(false);
  // There is no value to compare: the test passes when the destruction gets this far.
  SUCCEED();
}

// A node whose area factory fails.
class FailingConfig : public CViewAreaConfig {
 public:
  using CViewAreaConfig::CViewAreaConfig;
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc*) override { return nullptr; }
};

// One child that cannot be created makes the whole CreateAreas() fail, but what was already built
// is not rolled back: the area and its frame remain, without a hosted window, until DestroyAreas()
// clears them.
TEST_F(WindowAreaTest, AFailedCreationKeepsTheAreaUntilTheNextDestruction) {
  CWindowAreaConfig* node = AddPlainWindow(true);
  node->AddChild(std::make_unique<FailingConfig>());
  EXPECT_FALSE(root_->CreateAreas(nullptr)) << "the hosted window fails with its children";
  ASSERT_NE(node->GetArea(), nullptr);
  EXPECT_FALSE(node->GetArea()->HasWindow());
  EXPECT_EQ(AreaOf(node).GetHostedWindow(), nullptr);
  EXPECT_TRUE(AreaOf(node).GetFrame()->IsWindow());
  root_->DestroyAreas();
  EXPECT_TRUE(host_.Children().empty());

  // Without a window to live in there is no frame.
  HostedRoot nowhere(nullptr);
  nowhere.AddChild(
      std::make_unique<CWindowAreaConfig>(At(-1, 0, -1, 0), gfx::Size{10, 10}, gfx::Size{0, 0}, false));
  // Creation fails one step earlier here: the area object exists, but with a null parent window
  // not even its frame is made.
  EXPECT_FALSE(nowhere.CreateAreas(nullptr));
  EXPECT_EQ(AreaOf(nowhere.GetChild(0)).GetFrame(), nullptr);
}

// The nested frame's parent is the outer hosted window, so its coordinates count from that
// window's client and not from the host.
TEST_F(WindowAreaTest, ANestedWindowLivesInTheHostedWindowItIsLaidOutIn) {
  CWindowAreaConfig* outer = AddPlainWindow(false, {200, 150});
  auto inner_node =
      std::make_unique<CWindowAreaConfig>(At(-1, 1, -1, 1), gfx::Size{50, 40}, gfx::Size{0, 0}, false);
  CWindowAreaConfig* inner = inner_node.get();
  outer->AddChild(std::move(inner_node));
  Show();
  CAreaFrameWnd* inner_frame = AreaOf(inner).GetFrame();
  EXPECT_EQ(inner_frame->GetParent(), &WindowOf(outer));
  // The far corner of the 198 x 148 client, in the client's own coordinates.
  EXPECT_EQ(inner_frame->GetWindowRectInParent(), (gfx::Rect{148, 108, 198, 148}));
  // The point adds the outer border of 1, the inner frame's offset of 148 and 108, and 10 more to
  // get past its own border: (159, 119) in the host. The click must find its way down through both
  // levels.
  EXPECT_EQ(win::Windows().MouseInput(host_, win::kWmLButtonDown, {1 + 148 + 10, 1 + 108 + 10}),
            &WindowOf(inner));
}

// Message 1 asks for the grid: lparam holds the address of a pointer, and the area that answers
// stores itself there.
TEST_F(WindowAreaTest, FindingTheGridStopsAtTheFirstGridInTreeOrder) {
  CWindowAreaConfig* window = AddPlainWindow(false, {300, 200});
  window->AddChild(
      std::make_unique<CSpacerAreaConfig>(At(-1, 0, -1, 0), gfx::Size{300, 3}, gfx::Size{0, 0}, true));
  window->AddChild(std::make_unique<CPixelGridConfig>(At(-1, 0, 0, 1), gfx::Size{100, 100},
                                                      gfx::Size{1000, 1000}, 0xC0C0C0, 10, 10));
  window->AddChild(std::make_unique<CStripPixelGridConfig>(At(-1, 0, 0, 1), gfx::Size{100, 100},
                                                           gfx::Size{1000, 1000}, 0xC0C0C0, 10, 10));
  Show();
  CViewArea* found = nullptr;
  // The spacer at index 0 does not answer and the grid at index 1 does, so the broadcast ends
  // before it reaches the strip grid at index 2.
  EXPECT_TRUE(root_->BroadcastUntilHandled(1, 0, reinterpret_cast<win::LParam>(&found)));
  EXPECT_EQ(found, window->GetChild(1)->GetArea());

  // Without a grid nobody answers and the pointer keeps its value.
  window->GetChild(1)->DestroyAreas();
  window->GetChild(2)->DestroyAreas();
  // The pointer starts with a real, non-null area, so any write to it, even of null, would show in
  // the comparison.
  CViewArea* untouched = window->GetChild(0)->GetArea();
  EXPECT_FALSE(root_->BroadcastUntilHandled(1, 0, reinterpret_cast<win::LParam>(&untouched)));
  EXPECT_EQ(untouched, window->GetChild(0)->GetArea());
}

// The window takes 700 per mille of the 400-pixel host, 280 pixels, and the placeholder window the
// other 120 from its right edge; both use the full height of 300.
TEST_F(WindowAreaTest, SmallLayoutPaintsAsTheGoldenDisplayList) {
  // A focusable window over a grid with a named placeholder in its far corner and a spacer at the
  // bottom, beside a non-focusable placeholder window.
  auto window =
      std::make_unique<CWindowAreaConfig>(At(-1, 0, -1, 0), gfx::Size{150, 100}, gfx::Size{700, 1000}, true);
  window->AddChild(std::make_unique<CPixelGridConfig>(At(-1, 0, -1, 0), gfx::Size{60, 60},
                                                      gfx::Size{1000, 1000}, 0xC0C0C0, 10, 10));
  window->AddChild(std::make_unique<CNamedPlaceholderAreaConfig>("CECGStripAreaConfig", At(-1, 1, -1, 0),
                                                                 gfx::Size{140, 40}, gfx::Size{0, 0}, true));
  window->AddChild(
      std::make_unique<CSpacerAreaConfig>(At(-1, 0, -1, 1), gfx::Size{60, 3}, gfx::Size{1000, 0}, true));
  root_->AddChild(std::move(window));
  root_->AddChild(std::make_unique<CNamedPlaceholderWindowConfig>(
      "CNavigationWindowConfig", At(0, 1, -1, 0), gfx::Size{60, 100}, gfx::Size{300, 1000}, false));
  Show();
  // Compares everything recorded for the host and its windows with one stored list, so a change to
  // any border, size or colour in this layout means the stored list has to change too.
  testsupport::ExpectScreenGolden("views", "window_area_layout", testsupport::RecordedScreen(host_));
}

}  // namespace
