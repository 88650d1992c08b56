/*
 * Tests the check box, radio, hyperlink and static rows of an option tree without a real screen.
 * The fixture puts a tree inside a sink window that logs notifications, adds rows under one
 * category, and drives them with simulated mouse, keys and a manual clock. What a row looks like
 * is read back from the recorded drawing calls of the list or of the item's own window, so a test
 * must paint before it looks. Rows commit, and notify the sink, when the focus moves on inside the
 * control.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_hyperlink.h"
#include "controls/optiontree/option_tree_radio.h"
#include "controls/optiontree/option_tree_static.h"
#include "platform/clock.h"
#include "support/screen_golden.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/window.h"

namespace controls {
namespace {

using win::GetSysColor;
using win::SysColor;

// The dialog that hosts the tree: records the item of every notification by code.
class OptionTreeANotifySink : public win::Window {
 public:
  std::vector<std::pair<int, int>> received;  // code, item id

  // The && binds tighter than the ?:, so an entry adds 1 only when both the code and the item id
  // match.
  int Count(int code, int item_id) const {
    int n = 0;
    for (const auto& [c, id] : received) n += c == code && id == item_id ? 1 : 0;
    return n;
  }

 protected:
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    if (message == win::kWmNotify) {
      const auto* n = reinterpret_cast<const COptionTreeNotify*>(lparam);
      // The id is stored rather than the item pointer, so entries stay readable after a test
      // deletes the row. A notification without an item is logged with id 0.
      received.emplace_back(n->header.code, n->item != nullptr ? n->item->GetItemID() : 0);
      return 0;
    }
    return win::Window::WindowProc(message, wparam, lparam);
  }
};

// How a text was drawn in a recorded paint: the colour and font in effect at its DrawText.
struct DrawnText {
  bool found = false;
  uint32_t color = 0;  // 0xBBGGRR, as gfx::Color
  bool underline = false;
  std::string line;
};

// Replays the recorded lines in order, remembering the latest colour and font, and returns them at
// the first matching DrawText. The quotes are part of the search, so looking for Checked does not
// match UnChecked. On a miss, color still holds the last colour set, so only found tells a hit.
DrawnText FindText(const std::vector<std::string>& lines, const std::string& text) {
  DrawnText out;
  std::string font;
  for (const std::string& line : lines) {
    // The prefix is 15 characters long including the 0x, so the substring starts at the first hex
    // digit.
    if (line.starts_with("SetTextColor 0x")) out.color = std::stoul(line.substr(15), nullptr, 16);
    if (line.starts_with("SelectFont ")) font = line;
    if (line.starts_with("DrawText ") && line.find(" 0x400") == std::string::npos &&
        line.find("\"" + text + "\"") != std::string::npos) {
      out.found = true;
      out.underline = font.find("underline") != std::string::npos;
      out.line = line;
      return out;
    }
  }
  return out;
}

// Matches the start of a line only, so a caller can give the command and its leading coordinates
// and leave out the rest.
bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

class OptionTreeItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a manual clock, timers such as the link's hover timer come due only when a test
    // advances it.
    win::Windows().SetClock(&clock_);
    ASSERT_TRUE(sink_.Create(nullptr, {0, 0, 400, 300}, win::kWsPopup | win::kWsVisible));
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {0, 0, 300, 250}, &sink_,
                             OptionShadeExpandColumn | OptionShadeCategories, 100));
    tree_.SetNotifyWindow(1, &sink_);
    category_ = tree_.InsertItem(Labelled(new COptionTreeItem, "Recording"));
  }
  void TearDown() override {
    // The child tree goes before its parent, and the clock is detached last because clock_ is a
    // member that dies with the fixture.
    tree_.DestroyWindow();
    sink_.DestroyWindow();
    win::Windows().SetClock(nullptr);
  }

  template <typename Item>
  static Item* Labelled(Item* item, std::string_view label) {
    item->SetLabelText(label);
    return item;
  }

  // Inserts the row before creating its window, as creation fails outside a tree. With create set
  // to false the options are ignored and the row stays without a window. A created row starts
  // unchecked, so its text reads UnChecked.
  COptionTreeCheckItem* AddCheck(std::string_view label, uint32_t options, bool create = true) {
    auto* item = Labelled(new COptionTreeCheckItem, label);
    tree_.InsertItem(item, category_);
    if (create) {
      EXPECT_TRUE(item->CreateCheckWindow(0, options));
      item->SetStateTexts("Checked", "UnChecked");
    }
    return item;
  }

  // Each pair is a text and its checked state; the order of the pairs gives the indexes that
  // GetCheckedIndex reports.
  COptionTreeRadioItem* AddRadio(std::string_view label, std::vector<std::pair<const char*, int>> choices) {
    auto* item = Labelled(new COptionTreeRadioItem, label);
    tree_.InsertItem(item, category_);
    EXPECT_TRUE(item->CreateRadioWindow());
    for (const auto& [text, checked] : choices) item->AddRadio(text, checked);
    return item;
  }

  COptionTreeHyperlinkItem* AddLink(std::string_view text, uint32_t options) {
    auto* item = Labelled(new COptionTreeHyperlinkItem, "Manual");
    tree_.InsertItem(item, category_);
    EXPECT_TRUE(item->CreateHyperlinkWindow(options, text, kNormal, kHover, kVisited));
    return item;
  }

  void Show() {
    tree_.ExpandAll();
    Paint();
  }

  void Paint() {
    // Without the invalidation the list might have nothing to redraw, and ListLines would return
    // the drawing of an earlier state.
    tree_.GetListWindow().Invalidate();
    win::Windows().RunPending();
  }

  // A press and release at a point of the dialog, with the paints between them that a user's
  // click always leaves time for.
  void Click(gfx::Point p) {
    win::Windows().MouseInput(sink_, win::kWmLButtonDown, p);
    win::Windows().RunPending();
    win::Windows().MouseInput(sink_, win::kWmLButtonUp, p);
    win::Windows().RunPending();
  }

  void MoveMouse(gfx::Point p) {
    win::Windows().MouseInput(sink_, win::kWmMouseMove, p);
    win::Windows().RunPending();
  }

  // The value column of a shown row, x pixels into it; the row's top plus y.
  static gfx::Point ValuePoint(const COptionTreeItem& item, int x, int y) {
    // No offset is added: the tree sits at 0,0 in the sink, so list coordinates are used directly
    // as dialog coordinates for the mouse. Moving the tree in SetUp would make the clicks miss.
    return {item.GetValueRect().left + x, item.GetValueRect().top + y};
  }

  std::vector<std::string> ListLines() { return WindowLines(tree_.GetListWindow()); }
  static std::vector<std::string> WindowLines(const win::Window& window) {
    // Neither the record nor its paint is tested for null, so the window must exist and have been
    // painted before this is called.
    return win::Windows().RecordOf(window)->paint->Lines();
  }

  // Colours are held as 0xBBGGRR, so this blue reads 0xFF0000 in a recorded SetTextColor line and
  // the red below it 0x0000FF.
  static constexpr gfx::Color kNormal = gfx::Rgb(0, 0, 255);
  static constexpr gfx::Color kHover = gfx::Rgb(255, 0, 0);
  static constexpr gfx::Color kVisited = gfx::Rgb(128, 0, 128);

  // Declared first, so it is destroyed after the tree and the sink.
  platform::ManualClock clock_;
  OptionTreeANotifySink sink_;
  COptionTree tree_;
  COptionTreeItem* category_ = nullptr;
};

// Check box

TEST_F(OptionTreeItemsTest, CheckRowShowsBoxTextOrBoth) {
  struct Case {
    const char* name;
    bool create;
    uint32_t options;
    bool box;
    int text_left;  // into the value column; -1: no text
  };
  // The box is a 14 by 14 frame starting 3 pixels below the row's value top. Text alone starts at
  // the left edge; beside a box it starts at 19, which is the box's 14 plus a gap of 5.
  const Case kCases[] = {
      {"no window yet", false, CheckOptionDrawBox | CheckOptionDrawText, false, -1},
      {"box only", true, CheckOptionDrawBox, true, -1},
      {"text only", true, CheckOptionDrawText, false, 0},
      {"box and text", true, CheckOptionDrawBox | CheckOptionDrawText, true, 19},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    COptionTreeCheckItem* item = AddCheck("Pacemaker", c.options, c.create);
    Show();
    const gfx::Rect r = item->GetValueRect();
    const std::vector<std::string> lines = ListLines();
    const std::string box = "FrameRect " + std::to_string(r.left) + "," + std::to_string(r.top + 3) + "," +
                            std::to_string(r.left + 14) + "," + std::to_string(r.top + 17);
    EXPECT_EQ(HasLine(lines, box), c.box);
    const DrawnText text = FindText(lines, "UnChecked");
    EXPECT_EQ(text.found, c.text_left >= 0);
    if (c.text_left >= 0) {
      EXPECT_TRUE(text.line.starts_with("DrawText " + std::to_string(r.left + c.text_left) + ","));
    }
    // Removing the row leaves the next case with a single check row, so a text or box found there
    // can only be its own.
    tree_.DeleteItem(item);
  }
}

TEST_F(OptionTreeItemsTest, CheckWindowTogglesOnTheBoxOrRightOfItWithText) {
  struct Case {
    const char* name;
    uint32_t options;
    int x;  // into the window
    int want;
  };
  // With text, everything to the right of the box counts as a hit, even at 140 pixels. Without
  // text, a click at 40 misses the box and changes nothing.
  const Case kCases[] = {
      {"on the box", CheckOptionDrawBox, 8, 1},
      {"beside the box, no text", CheckOptionDrawBox, 40, 0},
      {"beside the box, with text", CheckOptionDrawBox | CheckOptionDrawText, 40, 1},
      {"far right, with text", CheckOptionDrawText, 140, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    COptionTreeCheckItem* item = AddCheck("Pacemaker", c.options);
    Show();
    Click(ValuePoint(*item, 8, 2));  // opens the window; the release lands above the box
    ASSERT_TRUE(item->IsWindowVisible());
    EXPECT_EQ(win::Windows().GetFocus(), item);
    EXPECT_EQ(item->GetCheck(), 0);
    Click(ValuePoint(*item, c.x, 10));
    EXPECT_EQ(item->GetCheck(), c.want);
    // A toggle here would flip the state away from want in either direction, so the same
    // expectation proves that the click was ignored.
    Click(ValuePoint(*item, c.x, 19));  // the band of the box ends at 18
    EXPECT_EQ(item->GetCheck(), c.want);
    tree_.DeleteItem(item);
  }
}

// A row's change is reported when the row is left, not when the box is clicked. The test first
// uses up the initial commits, then clears the log so that later counts belong to the edit alone.
TEST_F(OptionTreeItemsTest, CheckItemNotifiesOncePerActivation) {
  COptionTreeCheckItem* first = AddCheck("Pacemaker", CheckOptionDrawBox | CheckOptionDrawText);
  COptionTreeCheckItem* second = AddCheck("Paced beats", CheckOptionDrawBox);
  Show();
  // The first selection change commits every item that never committed, once.
  Click({40, second->GetValueRect().top + 5});
  Click({40, first->GetValueRect().top + 5});
  EXPECT_EQ(sink_.Count(NotifyItemChanged, first->GetItemID()), 1);
  EXPECT_EQ(sink_.Count(NotifyItemChanged, second->GetItemID()), 1);
  sink_.received.clear();

  Click(ValuePoint(*first, 8, 2));
  Click(ValuePoint(*first, 8, 10));
  EXPECT_EQ(first->GetCheck(), 1);
  EXPECT_TRUE(first->HasFocusFlag());
  EXPECT_EQ(sink_.Count(NotifyItemChanged, first->GetItemID()), 0);
  // Focus leaving the control (a message box) changes nothing.
  win::Windows().SetFocus(&sink_);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_EQ(sink_.Count(NotifyItemChanged, first->GetItemID()), 0);
  // The focus returns to the check window so that the next click moves it within the control;
  // leaving for the sink did not commit.
  first->SetFocus();
  // Back into the control: committed, hidden, and the row shows the new state.
  Click({40, second->GetValueRect().top + 5});
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_FALSE(first->HasFocusFlag());
  EXPECT_EQ(sink_.Count(NotifyItemChanged, first->GetItemID()), 1);
  EXPECT_EQ(sink_.Count(NotifyItemChanged, second->GetItemID()), 0);
  Paint();
  EXPECT_TRUE(FindText(ListLines(), "Checked").found);
  EXPECT_TRUE(HasLine(ListLines(), "MoveTo " + std::to_string(first->GetValueRect().left + 3)));  // the tick
}

// Two clicks are needed for the proof: on an editable row the first would open the window and the
// second, at height 10 inside the box, would toggle it.
TEST_F(OptionTreeItemsTest, ReadOnlyCheckItemIsGreyAndCannotBeToggled) {
  COptionTreeCheckItem* item = AddCheck("Pacemaker", CheckOptionDrawBox | CheckOptionDrawText);
  item->SetReadOnly(true);
  Show();
  EXPECT_EQ(FindText(ListLines(), "UnChecked").color, GetSysColor(SysColor::kGrayText));
  Click(ValuePoint(*item, 8, 10));
  Click(ValuePoint(*item, 8, 10));
  EXPECT_FALSE(item->IsWindowVisible());
  EXPECT_EQ(item->GetCheck(), 0);
}

TEST_F(OptionTreeItemsTest, CheckWindowNeedsTheControl) {
  COptionTreeCheckItem loose;
  EXPECT_EQ(loose.GetItemKind(), kOptionItemCheckBox);
  EXPECT_EQ(loose.GetUncheckedText(), "UnChecked");
  EXPECT_EQ(loose.GetCheckedText(), "Checked");
  EXPECT_FALSE(loose.CreateCheckWindow(1, CheckOptionDrawBox));
  COptionTreeCheckItem* item = AddCheck("Pacemaker", CheckOptionDrawBox);
  // A second creation fails and leaves the first one's options in place, which is why the text
  // flag is still missing afterwards.
  EXPECT_FALSE(item->CreateCheckWindow(1, CheckOptionDrawText));
  EXPECT_TRUE(item->HasOption(CheckOptionDrawBox));
  EXPECT_FALSE(item->HasOption(CheckOptionDrawText));
  EXPECT_EQ(item->GetParent(), &tree_.GetListWindow());
  EXPECT_EQ(item->GetDlgCtrlID(), item->GetItemID());
  // A second argument of 2 clears the flag here, although it is not zero.
  item->SetOption(CheckOptionDrawBox, 2);
  EXPECT_FALSE(item->HasOption(CheckOptionDrawBox));
}

// Radio group

TEST_F(OptionTreeItemsTest, RadioRowGrowsWithItsChoicesAndKeepsOneChecked) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> choices;
    int height;
    int checked;
  };
  // The height is 2 plus 16 for each choice: 50 for three, 34 for two and 66 for four. When two
  // choices are added as checked, the later one unchecks the earlier, so the index is 1; with none
  // checked it is -1.
  const Case kCases[] = {
      {"three", {{"mm", 0}, {"inch", 1}, {"pixel", 0}}, 50, 1},
      {"newest checked wins", {{"mm", 1}, {"inch", 1}}, 34, 1},
      {"none checked", {{"mm", 0}, {"inch", 0}, {"pixel", 0}, {"point", 0}}, 66, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    COptionTreeRadioItem* item = AddRadio("Units", c.choices);
    EXPECT_EQ(item->GetHeight(), c.height);
    EXPECT_EQ(item->GetCheckedIndex(), c.checked);
    EXPECT_TRUE(item->IsLabelAtTop());
    EXPECT_EQ(item->FindChoice("inch"), item->GetChoice(1));
    // Asks for the index one past the last choice, which gives null rather than a choice.
    EXPECT_EQ(item->GetChoice(static_cast<int>(c.choices.size())), nullptr);
    tree_.DeleteItem(item);
  }
}

TEST_F(OptionTreeItemsTest, RadioChoiceByMouse) {
  COptionTreeRadioItem* item = AddRadio("Units", {{"mm", 0}, {"inch", 0}, {"pixel", 0}});
  AddCheck("Pacemaker", CheckOptionDrawBox);
  Show();
  // A click on the window before it ever painted finds no choice.
  item->SendMessage(win::kWmLButtonUp, 0, win::MakeLParam(5, 20));
  // The point 5,20 would lie in the second band, which starts at 18, but the places of the choices
  // are not known until the window has painted.
  EXPECT_EQ(item->GetCheckedIndex(), -1);

  Click(ValuePoint(*item, 60, 40));
  ASSERT_TRUE(item->IsWindowVisible());
  EXPECT_TRUE(item->IsInUse());
  EXPECT_EQ(item->GetWindowRectInParent(), item->GetValueRect());
  struct Case {
    const char* name;
    gfx::Point p;  // in the window
    int want;
  };
  // The cases share one row and depend on their order. The blank point lies in the second band at
  // y 25 and the gap at y 17 just above it; both want 0 because the choice made by the first text
  // must survive. Only the last case, at y 18, moves it to 1.
  const Case kCases[] = {
      {"third button", {5, 2 + 32 + 7}, 2},
      {"first text", {25, 2 + 7}, 0},
      {"blank right of the text", {120, 2 + 16 + 7}, 0},
      {"gap between bands", {5, 17}, 0},
      {"second button's edge", {0, 18}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Click(ValuePoint(*item, c.p.x, c.p.y));
    EXPECT_EQ(item->GetCheckedIndex(), c.want);
    EXPECT_TRUE(item->IsWindowVisible());
  }
  sink_.received.clear();
  Click({40, 8});  // the category row: the focus moves on inside the control
  EXPECT_FALSE(item->IsWindowVisible());
  EXPECT_FALSE(item->IsInUse());
  // Several choices were made while the window was open, yet leaving the row reports them as one
  // change.
  EXPECT_EQ(sink_.Count(NotifyItemChanged, item->GetItemID()), 1);
  EXPECT_EQ(item->GetCheckedIndex(), 1);
}

// Home goes to the category, and two Downs pass the check row to reach the radio row, so the order
// of insertion matters. Reaching a row by keys only focuses it; Return opens its window.
TEST_F(OptionTreeItemsTest, RadioChoiceByKeysThenMouse) {
  AddCheck("Pacemaker", CheckOptionDrawBox);
  COptionTreeRadioItem* item = AddRadio("Units", {{"mm", 1}, {"inch", 0}, {"pixel", 0}});
  Show();
  tree_.GetListWindow().SetFocus();
  win::Windows().PressKey(win::kVkHome);
  win::Windows().PressKey(win::kVkDown);
  win::Windows().PressKey(win::kVkDown);
  ASSERT_EQ(tree_.GetFocusedItem(), item);
  EXPECT_FALSE(item->IsWindowVisible());
  win::Windows().PressKey(win::kVkReturn);
  EXPECT_TRUE(item->IsWindowVisible());
  EXPECT_EQ(win::Windows().GetFocus(), item);
  // Paints the freshly opened window so that the click can find the third choice.
  win::Windows().RunPending();
  Click(ValuePoint(*item, 30, 2 + 32 + 7));
  EXPECT_EQ(item->GetCheckedIndex(), 2);
  sink_.received.clear();
  // The row is left by keys too: Up from the list focuses the row above and commits.
  tree_.GetListWindow().SetFocus();
  win::Windows().PressKey(win::kVkUp);
  EXPECT_EQ(sink_.Count(NotifyItemChanged, item->GetItemID()), 1);
  Paint();
  // The row now draws the choice flat: a dot only in the third band.
  const gfx::Rect r = item->GetValueRect();
  // The dot starts 4 pixels into its band: for band 2 that is 2 + 32 + 4 = 38 below the value top.
  const auto dot = [&](int band) {
    return "Ellipse " + std::to_string(r.left + 4) + "," + std::to_string(r.top + 2 + 16 * band + 4);
  };
  const std::vector<std::string> lines = ListLines();
  EXPECT_FALSE(HasLine(lines, dot(0)));
  EXPECT_TRUE(HasLine(lines, dot(2)));
  EXPECT_EQ(FindText(lines, "pixel").color, item->GetValueTextColor());
}

TEST_F(OptionTreeItemsTest, RadioWindowNeedsTheControl) {
  COptionTreeRadioItem loose;
  EXPECT_EQ(loose.GetItemKind(), kOptionItemRadio);
  EXPECT_FALSE(loose.CreateRadioWindow());
  loose.AddRadio("mm", 1);  // choices before the window are fine
  // A loose item still keeps its choices and checked state; only the window depends on the tree.
  EXPECT_EQ(loose.GetCheckedIndex(), 0);
  COptionTreeRadioItem* item = AddRadio("Units", {{"mm", 0}});
  EXPECT_FALSE(item->CreateRadioWindow());
}

// Hyperlink and static text

TEST_F(OptionTreeItemsTest, HyperlinkHoverChangesColourAndUnderlineUntilThePointerLeaves) {
  COptionTreeHyperlinkItem* link =
      AddLink("https://example.org/manual", HyperlinkOptionUnderlineHover | HyperlinkOptionHoverColor);
  Show();
  ASSERT_TRUE(link->IsWindowVisible());
  EXPECT_EQ(link->GetWindowRectInParent(), link->GetValueRect());
  // Reads the link's own window, since the link draws its text there and not in the list. As a
  // lambda it fetches the latest paint each time it is called.
  const auto text = [&] { return FindText(WindowLines(*link), "https://example.org/manual"); };
  EXPECT_EQ(text().color, kNormal);
  EXPECT_FALSE(text().underline);

  MoveMouse(ValuePoint(*link, 10, 7));
  EXPECT_TRUE(link->IsHovering());
  EXPECT_EQ(win::Windows().PointerShape(), win::CursorShape::kHand);
  EXPECT_EQ(text().color, kHover);
  EXPECT_TRUE(text().underline);

  // Off the text but still in the window: the arrow, and plain text at once.
  MoveMouse(ValuePoint(*link, 135, 7));
  EXPECT_EQ(win::Windows().PointerShape(), win::CursorShape::kArrow);
  EXPECT_FALSE(link->IsHovering());
  MoveMouse(ValuePoint(*link, 10, 7));
  EXPECT_TRUE(link->IsHovering());
  // Out of the window: only the timer notices.
  MoveMouse({40, 8});
  EXPECT_TRUE(link->IsHovering());
  // The manual clock stands still until now, which is why the link was still hovering after the
  // pointer had left its window.
  clock_.Advance(kHyperlinkHoverMs);
  win::Windows().RunPending();
  EXPECT_FALSE(link->IsHovering());
  EXPECT_EQ(text().color, kNormal);
  EXPECT_FALSE(text().underline);
}

TEST_F(OptionTreeItemsTest, HyperlinkClickOpensTheTextAndMarksItVisited) {
  struct Case {
    const char* name;
    uint32_t options;
    gfx::Color after;
    bool underline;
  };
  // Every case marks the link visited, but the visited colour is used only when its option is set;
  // the second case keeps the normal one.
  const Case kCases[] = {
      {"visited colour", HyperlinkOptionVisitedColor, kVisited, false},
      {"normal colour stays", 0, kNormal, false},
      {"always underlined", HyperlinkOptionUnderline | HyperlinkOptionVisitedColor, kVisited, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    win::ScriptedPrompt prompt;
    // The prompt is declared before the scope that installs it, so it outlives that scope at the
    // end of each round.
    win::ScopedPrompt scoped(prompt);
    COptionTreeHyperlinkItem* link = AddLink("mailto:service@example.org", c.options);
    Show();
    Click(ValuePoint(*link, 140, 7));  // beside the text
    EXPECT_FALSE(link->IsVisited());
    Click(ValuePoint(*link, 5, 7));
    EXPECT_TRUE(link->IsVisited());
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].kind, "open");
    EXPECT_EQ(prompt.Log()[0].text, "mailto:service@example.org");
    // Takes the pointer away and lets the hover timer run out, so the colour and underline are
    // judged at rest.
    MoveMouse({40, 8});
    clock_.Advance(kHyperlinkHoverMs);
    win::Windows().RunPending();
    const DrawnText text = FindText(WindowLines(*link), "mailto:service@example.org");
    EXPECT_EQ(text.color, c.after);
    EXPECT_EQ(text.underline, c.underline);
    tree_.DeleteItem(link);
  }
}

TEST_F(OptionTreeItemsTest, HyperlinkActivationOpensUnlessReadOnly) {
  win::ScriptedPrompt prompt;
  win::ScopedPrompt scoped(prompt);
  COptionTreeHyperlinkItem* link = AddLink("/data/ZK-470/help.pdf", HyperlinkOptionHoverColor);
  Show();
  // The row is made the focused one before the list gets the keyboard focus, so that Return
  // activates the link without a click.
  tree_.SetFocusedItem(link);
  tree_.GetListWindow().SetFocus();
  win::Windows().PressKey(win::kVkReturn);
  EXPECT_EQ(win::Windows().GetFocus(), link);
  EXPECT_TRUE(link->IsInUse());
  ASSERT_EQ(prompt.Log().size(), 1u);
  EXPECT_EQ(prompt.Log()[0].text, "/data/ZK-470/help.pdf");
  // Focus moving on inside the control commits the row.
  tree_.GetListWindow().SetFocus();
  EXPECT_FALSE(link->IsInUse());
  EXPECT_EQ(sink_.Count(NotifyItemChanged, link->GetItemID()), 1);

  prompt.ClearLog();
  // From here on, activation, hovering and clicking are each tried on the read-only link, and the
  // cleared log must stay empty.
  link->SetReadOnly(true);
  Paint();
  link->Activate();
  MoveMouse(ValuePoint(*link, 5, 7));
  EXPECT_EQ(win::Windows().PointerShape(), win::CursorShape::kArrow);
  EXPECT_FALSE(link->IsHovering());
  Click(ValuePoint(*link, 5, 7));
  EXPECT_TRUE(prompt.Log().empty());
  // Return opened the link earlier, yet it carries no visited mark at this point.
  EXPECT_FALSE(link->IsVisited());
  EXPECT_EQ(FindText(WindowLines(*link), "/data/ZK-470/help.pdf").color, GetSysColor(SysColor::kGrayText));
}

TEST_F(OptionTreeItemsTest, HyperlinkWindowFollowsExpansionAndKeepsTheHand) {
  COptionTreeHyperlinkItem loose;
  EXPECT_EQ(loose.GetItemKind(), kOptionItemPlain);
  EXPECT_EQ(loose.GetNormalColor(), kNormal);
  EXPECT_FALSE(loose.GetLinkCursor().has_value());
  EXPECT_FALSE(loose.CreateHyperlinkWindow(0, "x", kNormal, kHover, kVisited));

  COptionTreeHyperlinkItem* link = AddLink("https://example.org", 0);
  EXPECT_FALSE(link->IsWindowVisible());  // created hidden until expanded into view
  EXPECT_EQ(link->GetLinkCursor(), win::CursorShape::kHand);
  link->SetLinkCursor(win::CursorShape::kIBeam);
  // An empty value brings back the default hand instead of leaving the link without a cursor. A
  // loose link, before its window is created, has none.
  link->SetLinkCursor(std::nullopt);
  EXPECT_EQ(link->GetLinkCursor(), win::CursorShape::kHand);
  Show();
  EXPECT_TRUE(link->IsWindowVisible());
  // Collapsing the category must hide the link's window as well, since it is a real child window
  // and not just drawing in the list.
  category_->Expand(false);
  EXPECT_FALSE(link->IsWindowVisible());
  EXPECT_FALSE(link->CreateHyperlinkWindow(0, "y", kNormal, kHover, kVisited));
}

TEST_F(OptionTreeItemsTest, StaticItemShowsItsTextAndHasNoEditor) {
  struct Case {
    const char* name;
    const char* text;
    bool read_only;
    bool enabled;
    gfx::Color color;
  };
  const Case kCases[] = {
      {"plain", "ZK-470 3.2", false, true, GetSysColor(SysColor::kBtnText)},
      {"read-only", "ZK-470 3.2", true, true, GetSysColor(SysColor::kGrayText)},
      {"disabled control", "ZK-470 3.2", false, false, GetSysColor(SysColor::kGrayText)},
      {"empty", "", false, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto* item = Labelled(new COptionTreeStaticItem, "Version");
    // Options are refused until the item is in a tree; the same call succeeds after the insertion.
    EXPECT_FALSE(item->SetOptions(0x10));
    tree_.InsertItem(item, category_);
    EXPECT_TRUE(item->SetOptions(0x10));
    EXPECT_TRUE(item->HasOption(0x10));
    item->SetStaticText(c.text);
    item->SetReadOnly(c.read_only);
    tree_.EnableWindow(c.enabled);
    Show();
    const std::vector<std::string> lines = ListLines();
    if (*c.text == 0) {
      // Nothing between the divider line and the end of the row's value clip.
      EXPECT_FALSE(HasLine(lines, "DrawText " + std::to_string(item->GetValueRect().left)));
    } else {
      const DrawnText text = FindText(lines, c.text);
      ASSERT_TRUE(text.found);
      EXPECT_EQ(text.color, c.color);
    }
    // Enables the tree again before the click, so that in the disabled case too it is the static
    // row, and not the disabled control, that opens no editor.
    tree_.EnableWindow(true);
    // Activation opens nothing: the focus stays on the list.
    Click(ValuePoint(*item, 5, 10));
    EXPECT_EQ(tree_.GetFocusedItem(), item);
    EXPECT_EQ(win::Windows().GetFocus(), &tree_.GetListWindow());
    EXPECT_TRUE(tree_.GetListWindow().Children().empty());
    tree_.DeleteItem(item);
  }
}

// Golden display list

TEST_F(OptionTreeItemsTest, GoldenTreeOfEveryKind) {
  COptionTreeCheckItem* check = AddCheck("Pacemaker", CheckOptionDrawBox | CheckOptionDrawText);
  check->SetCheck(1);
  AddCheck("Paced beats only", CheckOptionDrawBox);
  COptionTreeRadioItem* radio = AddRadio("Units", {{"Millimetres", 0}, {"Inches", 1}, {"Pixels", 0}});
  AddLink("https://example.org/zk470", HyperlinkOptionUnderlineHover | HyperlinkOptionHoverColor);
  auto* version = Labelled(new COptionTreeStaticItem, "Version");
  version->SetStaticText("3.2.1");
  tree_.InsertItem(version, category_);
  Show();
  // The first click opens the radio window and the second picks Pixels in the third band. The
  // window stays open, so the recording covers an active editor along with the rows at rest.
  Click(ValuePoint(*radio, 60, 40));
  Click(ValuePoint(*radio, 5, 2 + 32 + 7));
  Paint();
  testsupport::ExpectScreenGolden("dialogs", "optiontree_a_items", testsupport::RecordedScreen(tree_));
}

}  // namespace
}  // namespace controls
