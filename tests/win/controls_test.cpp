/*
 * Checks combo boxes, list boxes, wrapped tabs and the removal of mnemonic marks from captions.
 * The typed fixture runs the same list tests on both box kinds, each starting with three entries
 * in a fresh parent window. Those tests follow the choice and the item data as entries move, and
 * pin the results for indexes out of range. The tab test works through geometry and a simulated
 * click.
 */
#include "win/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/win_fixture.h"

namespace win {
namespace {

using testing_support::WinTest;

template <class List>
std::vector<std::string> Texts(const List& list) {
  std::vector<std::string> texts;
  for (const ListEntry& entry : list.Items()) texts.push_back(entry.text);
  return texts;
}

// Combo and list boxes keep their entries alike: the choice follows its entry through insertions
// and deletions, and indexes out of range change nothing.
template <class List>
class ListControlTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ASSERT_TRUE(parent_.Create(nullptr, {0, 0, 300, 200}, kWsPopup));
    ASSERT_TRUE(list_.CreateControl(&parent_, {10, 10, 150, 100}, 100, "", kWsVisible));
    for (const char* text : {"alpha", "beta", "gamma"}) list_.AddString(text);
  }

  Window parent_;
  List list_;
};

using ListKinds = ::testing::Types<ComboBox, ListBox>;
TYPED_TEST_SUITE(ListControlTest, ListKinds);

TYPED_TEST(ListControlTest, TheChoiceFollowsItsEntry) {
  // The base class depends on the template parameter, so its member is reached through this.
  TypeParam& list = this->list_;
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.SetCurSel(1), 1);
  EXPECT_EQ(list.InsertString(0, "first"), 0);
  EXPECT_EQ(list.GetCurSel(), 2);  // "beta" moved down
  // Inserted behind the choice at 2, so the choice keeps its index.
  EXPECT_EQ(list.InsertString(3, "after"), 3);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(list.InsertString(99, "last"), 5);  // past the end: appended
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "alpha", "beta", "after", "gamma", "last"}));
  // The result is the number of entries left, here five of six. The deleted entry stood before the
  // choice, which moves from 2 to 1.
  EXPECT_EQ(list.DeleteString(0), 5);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.DeleteString(4), 4);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.DeleteString(1), 3);  // the chosen entry goes with the choice
  EXPECT_EQ(list.GetCurSel(), -1);
  // Three entries remain, so 3 is the first index past the end.
  EXPECT_EQ(list.DeleteString(3), -1);
  EXPECT_EQ(list.DeleteString(-1), -1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "after", "gamma"}));
  EXPECT_EQ(list.SetCurSel(7), -1);
  list.SetCurSel(2);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
}

TYPED_TEST(ListControlTest, ItemDataStaysWithItsEntry) {
  TypeParam& list = this->list_;
  EXPECT_EQ(list.SetItemData(2, 42), 0);
  EXPECT_EQ(list.SetItemData(3, 7), -1);
  list.InsertString(0, "first");
  // The value moved with "gamma" from index 2 to 3. Zero is returned both for an entry without
  // data and for a bad index, so a caller cannot tell these apart.
  EXPECT_EQ(list.GetItemData(3), 42u);
  EXPECT_EQ(list.GetItemData(0), 0u);
  EXPECT_EQ(list.GetItemData(-1), 0u);
  EXPECT_EQ(list.GetItemData(4), 0u);
}

TEST(ListControlText, EntryTextsAndOutOfRange) {
  ComboBox combo;
  ListBox box;
  for (const char* text : {"one", "two"}) {
    combo.AddString(text);
    box.AddString(text);
  }
  // Neither box has a window here; the entries are kept without one.
  EXPECT_EQ(combo.GetLBText(1), "two");
  EXPECT_EQ(box.GetText(0), "one");
  EXPECT_EQ(combo.GetLBText(2), "");
  EXPECT_EQ(box.GetText(-1), "");
}

// Tabs that wrap: the current tab's row stands next to the page whichever row it is in, and a click
// picks the tab drawn where it lands.
TEST_F(WinTest, WrappedTabsKeepTheCurrentRowNextToThePage) {
  Window parent;
  ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 300}, kWsPopup | kWsVisible));
  TabControl tabs;
  ASSERT_TRUE(tabs.CreateControl(&parent, {0, 0, 160, 200}, 7, "", kWsVisible));
  for (const char* caption : {"First page", "Second page", "Third page"})
    tabs.InsertItem(tabs.GetItemCount(), caption);
  const int header = tabs.HeaderHeightFor(160);
  ASSERT_GE(header, 2 * TabControl::kHeaderHeight) << "the captions must wrap for this test";
  for (const int current : {0, 1, 2}) {
    SCOPED_TRACE(current);
    tabs.SetCurSel(current);
    // A bottom edge equal to the header height means that the tab's row touches the page.
    EXPECT_EQ(tabs.TabRect(current).bottom, header);
    EXPECT_EQ(tabs.HeaderHeightFor(160), header);
  }
  tabs.SetCurSel(2);
  const gfx::Rect first = tabs.TabRect(0);
  // Tab 0 must lie in a row farther from the page, or the click would not show that rows trade
  // places.
  ASSERT_LT(first.bottom, header);
  // The tab control starts at the parent's origin, so tab coordinates serve as parent coordinates.
  Windows().MouseInput(parent, kWmLButtonDown, {first.left + 5, first.top + 5});
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(tabs.TabRect(0).bottom, header);
}

TEST(WithoutMnemonic, DropsMarksAndKeepsDoubledAmpersands) {
  struct Case {
    const char* text;
    const char* want;
  };
  // In "&&&x" the first two marks become one ampersand and the third is dropped, which leaves
  // "&x".
  constexpr Case kCases[] = {{"&Delete", "Delete"},
                             {"Save && close", "Save & close"},
                             {"trailing&", "trailing"},
                             {"&&&x", "&x"},
                             {"", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WithoutMnemonic(c.text), c.want);
  }
}

}  // namespace
}  // namespace win
