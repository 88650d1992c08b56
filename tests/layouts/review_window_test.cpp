/*
 * Tests the commands, the keyboard menu and the window lookups of CReviewWnd through a small real
 * layout. A host window carries a root configuration, whose one window node creates a probe review
 * window and has one child area. Commands are sent to that window as messages, and both it and the
 * area write to one shared log, so a test compares the log with the exact calls it expects. The
 * fixture builds the tree and empties the log before each test. The tests choose the starting
 * state through the document's settings or the probe's first row.
 */
#include "layouts/review_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "platform/worker.h"
#include "views/layout_tree.h"
#include "views/view_area.h"
#include "win/command_target.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using Log = std::vector<std::string>;

// These ids come back as area messages: a step that changes the setting reaches the areas under
// its own command id, which the log shows as a decimal number.
constexpr int kCmdUp = 0x8401;
constexpr int kCmdDown = 0x8402;
constexpr int kCmdForward = 0x8403;
constexpr int kCmdBack = 0x8404;
constexpr int kCmdRowForward = 0x8405;

// Command, step and setting, then the highest index: the cases below stop at 2 going up and at 0
// going down.
constexpr CReviewWnd::SettingStep kSteps[] = {
    {kCmdUp, 1, SettingKey::kResPMSpeed, 2, 1},
    {kCmdDown, -1, SettingKey::kResPMSpeed, 2, 1},
};
// Command, direction and rows. The rows reach PageBy unchanged, so a 0 arrives as 0 and not as the
// size of a page.
constexpr CReviewWnd::PagingCommand kPaging[] = {
    {kCmdForward, 1, 0},
    {kCmdBack, -1, 0},
    {kCmdRowForward, 1, 4},
};

class ReviewRoot : public CViewConfiguration {
 public:
  explicit ReviewRoot(win::Window* host) : CViewConfiguration(1, 1, 1), host_(host) {}
  win::Window* GetParentWindow() const override { return host_; }

 private:
  // Not owned; the host must outlive the root.
  win::Window* host_;
};

// Notes every area message it receives.
class ProbeArea : public CViewArea {
 public:
  ProbeArea(CViewAreaConfig* config, Log* log) : CViewArea(config, nullptr), log_(log) {}
  int OnMessage(uint32_t msg, win::WParam, win::LParam) override {
    log_->push_back("area " + std::to_string(msg));
    return 0;
  }

 private:
  Log* log_;
};

class ProbeConfig : public CViewAreaConfig {
 public:
  explicit ProbeConfig(Log* log) : CViewAreaConfig({}, {10, 10}, {1000, 1000}, false), log_(log) {}
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc*) override {
    return std::make_unique<ProbeArea>(this, log_);
  }

 private:
  Log* log_;
};

// Pages within rows 0..8 by a page of 4 rows, and notes its pages and context menus.
class ProbeReviewWnd : public CReviewWnd {
 public:
  ProbeReviewWnd(CWindowAreaConfig* config, CZK470Doc* document, Log* log)
      : CReviewWnd(config, document), log_(log) {
    AddSettingSteps(kSteps);
    AddPagingCommands(kPaging);
  }
  int first_row = 0;

 protected:
  // Forward needs a row beyond the current page: from row 0, 0 + 4 < 8 holds; from row 4, 8 < 8
  // does not.
  bool CanPageBy(int direction) override { return direction > 0 ? first_row + 4 < 8 : first_row > 0; }
  // Only logs the request and leaves first_row alone, so a test must set the row itself before
  // each command.
  void PageBy(int direction, int rows) override {
    log_->push_back("page " + std::to_string(direction) + " by " + std::to_string(rows));
  }
  void OnContextMenu(win::Window*, gfx::Point screen_point) override {
    log_->push_back("menu at " + std::to_string(screen_point.x) + "," + std::to_string(screen_point.y));
  }

 private:
  Log* log_;
};

class ProbeReviewConfig : public CWindowAreaConfig {
 public:
  explicit ProbeReviewConfig(Log* log)
      : CWindowAreaConfig({CXPosition{-1, 0, 0}, CYPosition{-1, 0, 0}}, {300, 200}, {0, 0}, false),
        log_(log) {}
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc* document) override {
    return std::make_unique<ProbeReviewWnd>(this, document, log_);
  }

 private:
  Log* log_;
};

class ReviewWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProcessState();
    win::Windows().Reset();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(host_.Create(nullptr, {0, 0, 400, 300}, win::kWsVisible));
    root_ = std::make_unique<ReviewRoot>(&host_);
    auto node = std::make_unique<ProbeReviewConfig>(&log_);
    // Taken before the move below hands the node to the root; valid only while root_ lives.
    node_ = node.get();
    node->AddChild(std::make_unique<ProbeConfig>(&log_));
    root_->AddChild(std::move(node));
    ASSERT_TRUE(root_->CreateAreas(doc_.get()));
    root_->AttachData(nullptr);
    ASSERT_TRUE(root_->Layout({0, 0, 400, 300}));
    win::Windows().RunPending();
    // Drops whatever creation and layout logged, so that a test sees only its own messages.
    log_.clear();
  }
  void TearDown() override {
    // The tree goes first, because it points to the host, was created with the document and logs
    // to log_, which as a later member would be destroyed before root_.
    root_.reset();
    host_.DestroyWindow();
    doc_.reset();
    win::Windows().Reset();
    platform::ResetProcessState();
  }
  // Looks the window up from the child area's node on each call. It dereferences the result
  // unchecked, so it needs the areas that SetUp creates.
  ProbeReviewWnd& Window() { return *FindHostedWindow<ProbeReviewWnd>(node_->GetChild(0)); }
  // A command that gets no enabled state counts as disabled.
  bool Enabled(int id) { return win::UpdateCommand(Window(), id).Enabled().value_or(false); }
  void Command(int id) { Window().SendMessage(win::kWmCommand, static_cast<win::WParam>(id)); }
  int Speed() { return doc_->GetSettings().Int(SettingKey::kResPMSpeed); }

  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  // Declared after the profile and the clock it is built on, so it is destroyed before them.
  std::unique_ptr<CZK470Doc> doc_;
  win::Window host_;
  std::unique_ptr<ReviewRoot> root_;
  ProbeReviewConfig* node_ = nullptr;
  Log log_;
};

TEST_F(ReviewWindowTest, SettingStepsStayWithinTheirBoundsAndTellTheAreas) {
  struct Case {
    const char* name;
    int before;
    int command;
    int after;
    // Stands for two expectations: the command is enabled beforehand, and the area hears of it
    // afterwards. At a bound both are false and the log stays empty.
    bool told;
  };
  const std::string told_up = "area " + std::to_string(kCmdUp);
  const std::string told_down = "area " + std::to_string(kCmdDown);
  constexpr Case kCases[] = {
      {"up", 0, kCmdUp, 1, true},
      {"up to the top", 1, kCmdUp, 2, true},
      {"at the top", 2, kCmdUp, 2, false},
      {"down", 2, kCmdDown, 1, true},
      {"at the bottom", 0, kCmdDown, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kResPMSpeed, c.before);
    EXPECT_EQ(Enabled(c.command), c.told);
    log_.clear();
    Command(c.command);
    EXPECT_EQ(Speed(), c.after);
    EXPECT_EQ(log_, c.told ? Log{c.command == kCmdUp ? told_up : told_down} : Log{});
  }
  // An index out of range counts as the nearest bound.
  doc_->GetSettings().SetInt(SettingKey::kResPMSpeed, 7);
  // The stored 7 counts as 2, the top, so only the way down is open.
  EXPECT_FALSE(Enabled(kCmdUp));
  EXPECT_TRUE(Enabled(kCmdDown));
}

TEST_F(ReviewWindowTest, PagingCommandsAskTheWindowAndPassTheirRows) {
  struct Case {
    const char* name;
    int first_row;
    int command;
    bool enabled;
    // Expected even where enabled is false: "back at the start" is disabled at row 0, yet the
    // command still logs "page -1 by 0".
    const char* paged;
  };
  constexpr Case kCases[] = {
      {"forward a page", 0, kCmdForward, true, "page 1 by 0"},
      {"forward a row", 0, kCmdRowForward, true, "page 1 by 4"},
      {"back at the start", 0, kCmdBack, false, "page -1 by 0"},
      {"back", 4, kCmdBack, true, "page -1 by 0"},
      {"forward at the end", 4, kCmdForward, false, "page 1 by 0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Window().first_row = c.first_row;
    EXPECT_EQ(Enabled(c.command), c.enabled);
    log_.clear();
    Command(c.command);
    // The window itself decides whether a disabled page still moves.
    EXPECT_EQ(log_, Log{c.paged});
  }
}

TEST_F(ReviewWindowTest, KeyboardOpensTheContextMenuInsideTheTopLeftCorner) {
  // The menu position is expected in screen coordinates, so the client point 5,5 is converted
  // first.
  const gfx::Point corner = Window().ClientToScreen(gfx::Point{5, 5});
  const std::string want = "menu at " + std::to_string(corner.x) + "," + std::to_string(corner.y);
  EXPECT_TRUE(Window().PreTranslateMessage(win::kWmKeyDown, win::kVkApps, 0));
  EXPECT_TRUE(Window().PreTranslateMessage(win::kWmContextMenu, 0, 0));
  // The menu key and the context menu message each open one menu at the same point.
  EXPECT_EQ(log_, (Log{want, want}));
  log_.clear();
  // Other keys must come back unhandled and open nothing.
  EXPECT_FALSE(Window().PreTranslateMessage(win::kWmKeyDown, 'A', 0));
  EXPECT_TRUE(log_.empty());
}

TEST_F(ReviewWindowTest, MenusBelongToTheTopWindowAndNodesFindTheirHostedWindow) {
  EXPECT_EQ(&MenuOwner(Window()), &host_);
  EXPECT_EQ(&MenuOwner(host_), &host_);
  EXPECT_NE(FindHostedWindow<ProbeReviewWnd>(node_), nullptr);
  // The lookup works from the window's own node and from a node below it, but the root above finds
  // nothing: it does not search downwards.
  EXPECT_EQ(FindHostedWindow<ProbeReviewWnd>(node_->GetChild(0)), FindHostedWindow<ProbeReviewWnd>(node_));
  EXPECT_EQ(FindHostedWindow<ProbeReviewWnd>(root_.get()), nullptr);
}

}  // namespace
