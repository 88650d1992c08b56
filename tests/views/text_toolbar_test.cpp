/*
 * Checks that CreateTextToolBar turns a plan of rows into a docked tool bar with the right
 * buttons, widths, tips and enabled states. A small layout tree is set up for this: the root sits
 * in a plain host window, its one child creates a window, and that window builds the bar from the
 * plan when its frame asks for one. Show runs these steps and returns the finished bar. The plan
 * is passed along as a pointer, so it must outlive the call to Show.
 */
#include "views/text_toolbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/worker.h"
#include "views/layout_tree.h"
#include "views/window_area.h"
#include "win/toolbar_window.h"

namespace {

constexpr int kFirst = 0x8301;
constexpr int kSecond = 0x8302;
constexpr int kThird = 0x8303;

// Three buttons and two separators, which are the rows with id 0. The last separator has no button
// after it and must still be kept.
constexpr win::TextToolBarWindow::ButtonText kRows[] = {
    {kFirst, "<<"}, {0, ""}, {kSecond, "S-"}, {kThird, "S+"}, {0, ""},
};

class TextBarRoot : public CViewConfiguration {
 public:
  explicit TextBarRoot(win::Window* host) : CViewConfiguration(1, 1, 1), host_(host) {}
  win::Window* GetParentWindow() const override { return host_; }

 private:
  win::Window* host_;
};

// Handles only kSecond, so that the bar's update pass shows whose route it asks.
class TextBarWnd : public CAreaWnd {
 public:
  TextBarWnd(CWindowAreaConfig* config, const TextToolBarPlan* plan)
      : CAreaWnd(config, nullptr), plan_(plan) {
    AddCommand(kSecond, [] {});
    AddUpdate(kSecond, [](win::CmdUI& ui) { ui.Enable(true); });
  }
  // Asks for the left side first, so that the docking checked in the test comes from
  // CreateTextToolBar, which gets the same dock_bar pointer and can overwrite the choice.
  std::unique_ptr<win::Window> CreateToolBar(CAreaFrameWnd& frame, uint32_t*, int* dock_bar) override {
    *dock_bar = kDockBarLeft;
    return CreateTextToolBar(frame, *this, *plan_, dock_bar);
  }

 private:
  const TextToolBarPlan* plan_;
};

class TextBarConfig : public CWindowAreaConfig {
 public:
  explicit TextBarConfig(const TextToolBarPlan* plan)
      : CWindowAreaConfig({CXPosition{-1, 0, 0}, CYPosition{-1, 0, 0}}, {300, 200}, {0, 0}, false),
        plan_(plan) {}
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc*) override {
    return std::make_unique<TextBarWnd>(this, plan_);
  }

 private:
  const TextToolBarPlan* plan_;
};

class TextToolBarTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UiThreadQueue().Reset();
    win::Windows().Reset();
    ASSERT_TRUE(host_.Create(nullptr, {0, 0, 400, 300}, win::kWsVisible));
    root_ = std::make_unique<TextBarRoot>(&host_);
  }
  // The root goes before the host window because its areas live inside that window.
  void TearDown() override {
    root_.reset();
    host_.DestroyWindow();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
  }
  // Uses EXPECT and not ASSERT because the fatal checks of GoogleTest work only in functions that
  // return void. On failure the callers stop at their own null check.
  win::TextToolBarWindow* Show(const TextToolBarPlan& plan) {
    auto node = std::make_unique<TextBarConfig>(&plan);
    // The raw pointer stays usable after the move because the root then owns the node.
    TextBarConfig* raw = node.get();
    root_->AddChild(std::move(node));
    EXPECT_TRUE(root_->CreateAreas(nullptr));
    root_->AttachData(nullptr);
    EXPECT_TRUE(root_->Layout({0, 0, 400, 300}));
    win::Windows().RunPending();
    // Null when the window has no bar or one of another class.
    return dynamic_cast<win::TextToolBarWindow*>(raw->GetToolBar());
  }

  win::Window host_;
  std::unique_ptr<TextBarRoot> root_;
};

TEST_F(TextToolBarTest, RowsBecomeButtonsAndSeparatorsInOrderDockedAtTheTop) {
  const TextToolBarPlan plan{kRows, 1234, "Review bar"};
  win::TextToolBarWindow* bar = Show(plan);
  ASSERT_NE(bar, nullptr);
  std::vector<int> ids;
  // Reads the model by position, so a lost separator or a changed order shows up in the list of
  // ids.
  for (size_t i = 0; i < bar->Model().Count(); ++i) ids.push_back(bar->Model().At(i).id);
  EXPECT_EQ(ids, (std::vector<int>{kFirst, 0, kSecond, kThird, 0}));
  EXPECT_EQ(bar->GetDlgCtrlID(), 1234);
  EXPECT_EQ(bar->GetWindowText(), "Review bar");
  // Docked at the top inside the 1-pixel border, whatever the window asked for before.
  EXPECT_EQ(bar->GetWindowRectInParent().top, 1);
  EXPECT_EQ(bar->GetWindowRectInParent().Height(), win::ToolBarWindow::kBarHeight);
  // The bar asks the hosted window: only the command it handles is enabled.
  EXPECT_FALSE(bar->Model().At(0).enabled);
  EXPECT_TRUE(bar->Model().At(2).enabled);
  EXPECT_FALSE(bar->Model().At(3).enabled);
}

TEST_F(TextToolBarTest, ButtonWidthAndToolTipsFollowThePlan) {
  struct Case {
    const char* name;
    int button_width;
    int want_width;
  };
  // A plan width of 0 selects the standard button width, while 20 is taken as it is.
  constexpr Case kCases[] = {{"usual width", 0, win::ToolBarWindow::kButtonWidth}, {"narrow", 20, 20}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // GoogleTest has already called SetUp once, so tearing down first keeps the calls paired: the
    // last SetUp here is undone by the fixture's own TearDown. Each case thus starts with a new
    // host and a root without children.
    TearDown();
    SetUp();
    const TextToolBarPlan plan{kRows, 1, "", false, c.button_width};
    win::TextToolBarWindow* bar = Show(plan);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ButtonRect(0).Width(), c.want_width);
    // Four pixels of margin at each end.
    EXPECT_EQ(bar->NeededWidth(), 8 + 3 * c.want_width + 2 * win::ToolBarWindow::kSeparatorWidth);
    // The plan gives no tip function and its flag is false, so the button has no tip.
    EXPECT_EQ(bar->Model().At(0).tooltip, "");
  }
}

std::string OwnTip(int id) { return "own " + std::to_string(id); }

TEST_F(TextToolBarTest, OwnTipFunctionWinsOverCommandTips) {
  const TextToolBarPlan plan{.rows = kRows, .bar_id = 1, .tool_tips = true, .tip_of = OwnTip};
  win::TextToolBarWindow* bar = Show(plan);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Model().At(0).tooltip, OwnTip(kFirst));
  EXPECT_EQ(bar->Model().At(3).tooltip, OwnTip(kThird));
  // Index 1 is a separator. It stays without a tip although OwnTip would return "own 0" for its
  // id.
  EXPECT_EQ(bar->Model().At(1).tooltip, "");
}

}  // namespace
