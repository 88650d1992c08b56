/*
 * Drives a COptionTree through window messages and method calls and checks its rows, focus,
 * divider, scrolling, painting and notifications. In the fixture a popup window is both the tree's
 * parent and the target of its notifications: the tree sends kWmNotify, the popup records it, and
 * the value it returns goes back to the tree as consent (0) or veto (nonzero). A test creates the
 * tree first, fills it second, and paints after a change before it relies on row positions or
 * label rectangles. Item heights and text shortening are tested without the fixture, since they
 * need no window.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "gfx/recording_canvas.h"
#include "support/screen_golden.h"
#include "win/window.h"

namespace controls {
namespace {

// The dialog that hosts a tree: records every notification and answers vetoes by code.
class NotifySink : public win::Window {
 public:
  struct Received {
    int code;
    int item_id;  // 0: none; kept as the id, the item may be gone by the time the test looks
  };
  // Kept in order of arrival. The deletion test depends on that order, so entries must be appended
  // and not sorted or merged.
  std::vector<Received> received;
  // Maps a notification code to the value handed back to the tree. A code without an entry is
  // answered with 0, which lets the action go ahead.
  std::map<int, int> answers;

  // Filters by code but keeps the order of arrival, so a test can compare the whole sequence.
  // Duplicates stay in, which lets a test see a notice that was sent twice.
  std::vector<int> Codes(int code) const {
    std::vector<int> ids;
    for (const Received& r : received) {
      if (r.code == code) ids.push_back(r.item_id);
    }
    return ids;
  }

 protected:
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    // Notifications end here and are not passed on to the base class, so the tree sees exactly the
    // answer chosen by the test.
    if (message == win::kWmNotify) {
      const auto* n = reinterpret_cast<const COptionTreeNotify*>(lparam);
      // A notification may carry no item, as when a click below the last row clears the focus; it
      // is recorded as id 0. The tests see item ids starting at 1, so 0 cannot be mistaken for a
      // row.
      received.push_back({n->header.code, n->item != nullptr ? n->item->GetItemID() : 0});
      const auto it = answers.find(n->header.code);
      return it == answers.end() ? 0 : it->second;
    }
    return win::Window::WindowProc(message, wparam, lparam);
  }
};

// A kind that counts the calls the base makes into it.
class CountingItem : public COptionTreeItem {
 public:
  // Counts calls since construction and is not reset, so a test compares running totals: a click
  // that must not activate leaves the number where it was.
  int activated = 0;
  int committed = 0;
  int deleted_editor = 0;
  void OnActivate() override { ++activated; }
  void OnCommit() override { ++committed; }
  void OnDeleteItem() override { ++deleted_editor; }
};

// Returns a raw pointer that the tests pass straight to InsertItem and do not delete themselves.
// The item gets its id on insertion, not here.
COptionTreeItem* Plain(std::string_view label, std::string_view info = {}) {
  auto* item = new COptionTreeItem;
  item->SetLabelText(label);
  item->SetInfoText(info);
  return item;
}

class OptionTreeTest : public ::testing::Test {
 protected:
  // The sink must exist before MakeTree, which passes it as the parent. A fatal failure here keeps
  // the test body from running.
  void SetUp() override {
    ASSERT_TRUE(sink_.Create(nullptr, {0, 0, 400, 300}, win::kWsPopup | win::kWsVisible));
  }
  // The child goes before its parent. This also runs after tests that built their own tree, so
  // tree_ may not have a window at this point.
  void TearDown() override {
    tree_.DestroyWindow();
    sink_.DestroyWindow();
  }

  // A tree width x height with notifications on; the list fills it unless options show the pane.
  void MakeTree(int width, int height, uint32_t options = OptionShadeExpandColumn | OptionShadeCategories) {
    // A failed ASSERT in a helper leaves the helper only; the test body would carry on with a tree
    // that has no window.
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {0, 0, width, height}, &sink_, options, 100));
    // Create does not turn notifications on. It takes both the 1 and a window: with 0 or a null
    // window nothing is sent.
    tree_.SetNotifyWindow(1, &sink_);
  }

  // Two categories with three leaves each, all expanded, painted.
  void FillSmallTree() {
    // In a new tree the ids run in insertion order: category 1, leaves 2 to 4, category 5, leaves
    // 6 to 8. So leaves_[3] is "Option 4" with id 6. Many expected values below are these ids, and
    // the next item inserted gets 9.
    for (int c = 0; c < 2; ++c) {
      COptionTreeItem* category = tree_.InsertItem(Plain("Category " + std::to_string(c + 1)));
      for (int i = 0; i < 3; ++i)
        leaves_.push_back(tree_.InsertItem(Plain("Option " + std::to_string(c * 3 + i + 1)), category));
      categories_.push_back(category);
    }
    // Expanding comes before the paint, so that the paint covers all eight rows.
    tree_.ExpandAll();
    Paint();
  }

  // Invalidate marks the list and RunPending delivers the paint. Without the second step the tests
  // would look at the layout from before their change.
  void Paint() {
    tree_.GetListWindow().Invalidate();
    win::Windows().RunPending();
  }

  // The point is in the list window's own coordinates, not the sink's. By default this is a press
  // without a release; drags pass the move and release messages themselves.
  void Click(gfx::Point p, uint32_t message = win::kWmLButtonDown) {
    tree_.GetListWindow().SendMessage(message, 0, win::MakeLParam(p.x, p.y));
  }

  // Goes straight to the list window, whichever window has the keyboard focus.
  void Key(int key) { tree_.GetListWindow().SendMessage(win::kWmKeyDown, key, 0); }

  NotifySink sink_;
  // Declared after sink_, so it is destroyed first, while its notification target still exists.
  COptionTree tree_;
  // These pointers own nothing. After a DeleteItem those of the deleted subtree dangle and must
  // not be used again.
  std::vector<COptionTreeItem*> categories_;
  std::vector<COptionTreeItem*> leaves_;
};

TEST_F(OptionTreeTest, IdsFollowInsertionAndAreNeverReused) {
  MakeTree(300, 200);
  COptionTreeItem* a = tree_.InsertItem(Plain("a"));
  COptionTreeItem* b = tree_.InsertItem(Plain("b"));
  COptionTreeItem* c = tree_.InsertItem(Plain("c"));
  EXPECT_EQ(a->GetItemID(), 1);
  EXPECT_EQ(b->GetItemID(), 2);
  // A null item is refused with a null result and uses up no id: c has 3 and the next real item
  // gets 4.
  EXPECT_EQ(tree_.InsertItem(nullptr), nullptr);
  tree_.DeleteItem(b);
  // Deleting b frees id 2, yet the new item gets 4, so an id noted earlier cannot come to mean
  // another item.
  EXPECT_EQ(tree_.InsertItem(Plain("d"))->GetItemID(), 4);
  EXPECT_EQ(tree_.GetRootItem()->GetChild(), a);
  EXPECT_EQ(a->GetSibling(), c);
  EXPECT_EQ(tree_.FindItem(2), nullptr);
  EXPECT_EQ(tree_.FindItem(3), c);
  // Four entries for four real insertions; the refused null item sent nothing.
  EXPECT_EQ(sink_.Codes(NotifyItemInserted), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(sink_.Codes(NotifyItemDeleting), (std::vector<int>{2}));
}

TEST_F(OptionTreeTest, DeletingACategoryDeletesItsChildrenFirstAndClearsTheFocus) {
  MakeTree(300, 200);
  FillSmallTree();
  auto* editor = new CountingItem;
  // Gets id 9, because the small tree has used 1 to 8. It hangs below a leaf, which makes the
  // deleted subtree three levels deep.
  tree_.InsertItem(editor, leaves_[1]);
  // The focus is put on a descendant and not on the deleted category itself, so clearing it has to
  // work for the whole subtree.
  tree_.SetFocusedItem(leaves_[1]);
  // Drops the notices of the insertions, leaving just those the deletion causes.
  sink_.received.clear();
  tree_.DeleteItem(categories_[0]);
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  EXPECT_EQ(tree_.GetRootItem()->GetChild(), categories_[1]);
  // Each item is announced before its own children, depth first: 9 is the child of 3 and therefore
  // stands between 3 and 4.
  EXPECT_EQ(sink_.Codes(NotifyItemDeleting), (std::vector<int>{1, 2, 3, 9, 4}));
  EXPECT_EQ(tree_.FindItem(9), nullptr);
  tree_.DeleteAllItems();
  EXPECT_EQ(tree_.GetRootItem()->GetChild(), nullptr);
}

// With a window 300 wide the divider stays 16 away from either edge, so 5 becomes 16 and 1000
// becomes 284. Without a window there is no width to measure from: the lower limit of 16 still
// holds, but 1000 is kept.
TEST_F(OptionTreeTest, SetColumnKeepsTheDividerInsideTheControl) {
  struct Case {
    const char* name;
    bool created;
    int value;
    int want;
  };
  constexpr Case kCases[] = {{"left edge", true, 5, 16},
                             {"right edge", true, 1000, 284},
                             {"inside", true, 120, 120},
                             {"unsized", false, 1000, 1000},
                             {"unsized left", false, 5, 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, so that neither the column nor the size of the case before has an
    // influence.
    COptionTree tree;
    if (c.created) {
      ASSERT_TRUE(tree.Create(win::kWsChild | win::kWsVisible, {0, 0, 300, 200}, &sink_, 0, 7));
    }
    tree.SetColumn(c.value);
    EXPECT_EQ(tree.GetColumn(), c.want);
  }
}

TEST_F(OptionTreeTest, HitTestNamesThePartOfTheRow) {
  MakeTree(300, 400);
  FillSmallTree();
  // The child gives leaf 1 an expand box and pushes the rows after it down by one.
  auto* grandchild = tree_.InsertItem(Plain("deep"), leaves_[0]);
  // FillSmallTree expanded the tree before this child existed, so its parent has to be expanded
  // separately.
  leaves_[0]->Expand(true);
  Paint();
  ASSERT_TRUE(tree_.IsItemShown(grandchild));
  // Rows: category 0..20, leaf 1 21..41 (with a child), its child 42..62.
  struct Case {
    const char* name;
    gfx::Point p;
    int want;
  };
  const Case kCases[] = {
      {"divider on a leaf", {146, 25}, HitDivider},
      {"divider edge", {155, 25}, HitDivider},
      {"value", {156, 25}, HitValue},
      {"label", {60, 25}, HitLabel},
      {"expand box", {6, 28}, HitExpandBox},
      {"left of box", {2, 28}, HitLabel},
      {"divider on a category", {150, 5}, HitLabel},
      {"value on a category", {200, 5}, HitValue},
      {"below the last row", {60, 390}, HitNowhere},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tree_.HitTest(c.p), c.want);
  }
  EXPECT_EQ(tree_.FindShownItemAt({60, 50}), grandchild);
  // Children of a category are not indented; deeper levels are.
  EXPECT_EQ(leaves_[0]->GetPosition(), (gfx::Point{0, 21}));
  // One step of indent is 16, and as the third row it starts at 2 * 21 = 42.
  EXPECT_EQ(grandchild->GetPosition(), (gfx::Point{16, 42}));
}

TEST_F(OptionTreeTest, VetoesKeepStateButClicksStillSelect) {
  MakeTree(300, 300);
  FillSmallTree();
  auto* item = new CountingItem;
  item->SetLabelText("edit");
  tree_.InsertItem(item, categories_[1]);
  Paint();
  // Worked out once after the paint. It stays valid as long as no row above opens or closes, which
  // is why the click that really collapses category 1 comes last.
  const gfx::Point value_of_item{200, item->GetPosition().y + 5};
  // Any nonzero value would do as a veto. All three are set together because each concerns a
  // different action.
  sink_.answers = {{NotifyExpanding, 1}, {NotifyDividerDrag, 1}, {NotifyActivating, 1}};
  Click({6, 21 * 0 + 8});  // category 1 has a hollow box at the row's top
  // The answer to NotifyExpanding holds back a collapse as well as an expansion, so the category
  // is still open after the box click and this key.
  Key(win::kVkLeft);
  EXPECT_TRUE(categories_[0]->IsExpanded());
  Click({150, 25});
  EXPECT_FALSE(tree_.GetListWindow().IsDraggingDivider());
  // The veto stops the activation only; focus and selection have moved to the row regardless.
  Click(value_of_item);
  EXPECT_EQ(item->activated, 0);
  EXPECT_EQ(tree_.GetFocusedItem(), item);
  EXPECT_TRUE(item->IsSelected());

  sink_.answers.clear();
  // The same click now activates, which shows that the answer alone held it back before.
  Click(value_of_item);
  EXPECT_EQ(item->activated, 1);
  // A read-only item is not activated even without a veto, so the count stays at 1.
  item->SetReadOnly(true);
  Click(value_of_item);
  EXPECT_EQ(item->activated, 1);
  Click({6, 8});
  EXPECT_FALSE(categories_[0]->IsExpanded());
}

TEST_F(OptionTreeTest, NoNotificationWithoutTheBitOrAWindow) {
  MakeTree(300, 200);
  // Switched off before the tree is filled, so that the insertions are covered too.
  tree_.SetNotifyWindow(0, &sink_);
  // If the sink were asked, this answer would keep the category open. The collapse below therefore
  // proves that no question was sent.
  sink_.answers = {{NotifyExpanding, 1}};
  FillSmallTree();
  EXPECT_TRUE(sink_.received.empty());
  Click({6, 8});
  EXPECT_FALSE(categories_[0]->IsExpanded());  // the veto is not asked for
  tree_.SetNotifyWindow(1, nullptr);
  // The veto is still stored in the sink, so a result of 0 can only mean that the call did not
  // reach it.
  EXPECT_EQ(tree_.SendNotify(NotifyExpanding, categories_[0]), 0);
  EXPECT_TRUE(sink_.received.empty());
}

// A drag has tighter limits than SetColumn: dropped at 10 the divider stops at 41, not 16, and on
// the right it keeps 25 from the edge of the client area, not 16.
TEST_F(OptionTreeTest, DividerDragIsClampedOnRelease) {
  MakeTree(300, 200);
  FillSmallTree();
  const int right = tree_.GetListWindow().GetClientRect().right;
  struct Case {
    const char* name;
    int drop_x;
    int want;
  };
  const Case kCases[] = {{"far left", 10, 41}, {"inside", 100, 100}, {"far right", 299, right - 25}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The column carries over from case to case: the second drag starts where the first one ended,
    // at 41, and grabs the divider at x 43.
    const int before = tree_.GetColumn();
    // y 25 lies on the first leaf. The category row above it offers no divider to grab.
    Click({before + 2, 25});
    ASSERT_TRUE(tree_.GetListWindow().IsDraggingDivider());
    // The capture keeps moves and the release coming to the list even if the pointer leaves it.
    EXPECT_EQ(win::Windows().GetCapture(), &tree_.GetListWindow());
    Click({c.drop_x, 25}, win::kWmMouseMove);
    EXPECT_EQ(tree_.GetColumn(), before);  // rows move only on release
    Click({c.drop_x, 25}, win::kWmLButtonUp);
    EXPECT_FALSE(tree_.GetListWindow().IsDraggingDivider());
    EXPECT_EQ(tree_.GetColumn(), c.want);
  }
}

TEST_F(OptionTreeTest, PointerShowsSizingOverTheDividerAndAHandOverExpandBoxes) {
  MakeTree(300, 200);
  FillSmallTree();
  const gfx::Point list_origin = tree_.GetListWindow().ClientToScreen(gfx::Point{0, 0});
  const gfx::Point sink_origin = sink_.ClientToScreen(gfx::Point{0, 0});
  // MouseInput expects coordinates of the sink while the cases are given in those of the list.
  // Both origins are taken to the screen and their difference is added, so the test holds wherever
  // the list lies within the sink.
  auto move_to = [&](gfx::Point list_point) {
    const gfx::Point in_sink{list_point.x + list_origin.x - sink_origin.x,
                             list_point.y + list_origin.y - sink_origin.y};
    win::Windows().MouseInput(sink_, win::kWmMouseMove, in_sink);
    return win::Windows().PointerShape();
  };
  // Taken from the item instead of fixed numbers; 2 pixels in from its corner is inside the box
  // and not on its edge.
  const gfx::Rect box = categories_[0]->GetExpandBox();
  struct Case {
    const char* name;
    gfx::Point point;
    win::CursorShape want;
  };
  const Case kCases[] = {{"divider", {tree_.GetColumn(), 25}, win::CursorShape::kSizeWE},
                         {"label", {60, 25}, win::CursorShape::kArrow},
                         {"expand box", {box.left + 2, box.top + 2}, win::CursorShape::kHand},
                         {"value", {tree_.GetColumn() + 40, 25}, win::CursorShape::kArrow}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(move_to(c.point), c.want);
  }
}

TEST_F(OptionTreeTest, DoubleClickOnTheDividerFitsTheWidestLabel) {
  MakeTree(300, 200);
  FillSmallTree();
  leaves_[2]->SetLabelText("A rather long label");
  // Label rectangles are set while painting, so the new text must be painted before the widest one
  // is asked for.
  Paint();
  const gfx::Rect widest = tree_.GetWidestLabelRect();
  EXPECT_EQ(widest, leaves_[2]->GetLabelRect());
  Click({tree_.GetColumn(), 25}, win::kWmLButtonDblClk);
  // The divider lands 5 pixels to the right of the widest label's end.
  EXPECT_EQ(tree_.GetColumn(), widest.right + 5);

  // A label shortened at a divider beyond the limit still cannot push it past the limit.
  leaves_[2]->SetLabelText(std::string(80, 'W'));
  // SetColumn stops 16 from the right edge, further out than the 25 a double click allows. The fit
  // must therefore pull the divider back, although the label would need more room.
  tree_.SetColumn(1000);
  Paint();
  Click({tree_.GetColumn(), 25}, win::kWmLButtonDblClk);
  EXPECT_EQ(tree_.GetColumn(), tree_.GetListWindow().GetClientRect().right - 25);
}

TEST_F(OptionTreeTest, WheelScrollsOneLineAndNothingWhenAllFits) {
  MakeTree(300, 100);
  FillSmallTree();  // 8 rows of 21 in 100 pixels
  win::ScrollInfo info;
  ASSERT_TRUE(tree_.GetListWindow().GetScrollInfo(win::kSbVert, info));
  // The range covers all rows and not just the hidden part: 8 * 21 = 168.
  EXPECT_EQ(info.max, 8 * 21);
  // The wheel distance is a signed 16-bit number in the high word. The mask turns -240 into 0xFF10
  // before the shift; without it the sign bits would spill over the upper half. A turn of 240
  // moves the list by one row, 21 pixels.
  tree_.GetListWindow().SendMessage(win::kWmMouseWheel, static_cast<win::WParam>(-240 & 0xFFFF) << 16, 0);
  EXPECT_EQ(tree_.GetOrigin().y, 21);
  tree_.GetListWindow().SendMessage(win::kWmMouseWheel, static_cast<win::WParam>(240) << 16, 0);
  EXPECT_EQ(tree_.GetOrigin().y, 0);

  categories_[0]->Expand(false);
  categories_[1]->Expand(false);
  // Expand alone changes the item; UpdateList brings the list and its scroll range up to date. Two
  // rows, 42 pixels, then fit into the height of 100.
  tree_.UpdateList();
  tree_.GetListWindow().SendMessage(win::kWmMouseWheel, static_cast<win::WParam>(-240 & 0xFFFF) << 16, 0);
  EXPECT_EQ(tree_.GetOrigin().y, 0);
}

TEST_F(OptionTreeTest, EnsureVisibleExpandsAncestorsAndScrollsToTheRow) {
  MakeTree(300, 100);
  FillSmallTree();
  categories_[1]->Expand(false);
  tree_.UpdateList();
  Paint();
  tree_.EnsureVisible(leaves_[5]);
  EXPECT_TRUE(categories_[1]->IsExpanded());
  // The rows have moved since the category opened, so they are laid out before a position is read.
  Paint();
  tree_.EnsureVisible(leaves_[3]);
  const int client_height = tree_.GetListWindow().GetClientRect().Height();
  // Its bottom edge ends one row above the list's bottom.
  EXPECT_EQ(tree_.GetOrigin().y, leaves_[3]->GetPosition().y + 2 * 21 - client_height);
  Paint();
  // The last row cannot scroll past the end of the range.
  tree_.EnsureVisible(leaves_[5]);
  // With a client height of 100 the range ends at 168 - 101 = 67. The rule used for leaf 4 would
  // ask for 147 + 42 - 100 = 89, so the end of the range wins.
  EXPECT_EQ(tree_.GetOrigin().y, 8 * 21 - (client_height + 1));
  Paint();
  tree_.EnsureVisible(categories_[0]);
  EXPECT_EQ(tree_.GetOrigin().y, 0);
}

TEST_F(OptionTreeTest, KeysMoveTheFocusThroughTheShownRows) {
  MakeTree(300, 300);
  FillSmallTree();
  // These become ids 9 to 12. All twelve rows take 252 pixels and fit into 300, so scrolling plays
  // no part here.
  for (int i = 0; i < 4; ++i) tree_.InsertItem(Plain("extra"), categories_[1]);
  Paint();
  // With everything expanded the ids equal the row numbers, so a step can be read off directly:
  // six rows on from id 2 is id 8, for Right as well as for Page Down.
  struct Case {
    const char* name;
    COptionTreeItem* start;
    int key;
    int want_id;  // 0: none
  };
  // Shown order by id: 1 cat, 2 3 4, 5 cat, 6 7 8, 9 10 11 12.
  const Case kCases[] = {
      {"right on a leaf goes six rows", leaves_[0], win::kVkRight, 8},
      {"left on a leaf goes one up", leaves_[1], win::kVkLeft, 2},
      {"down on the last row stays", tree_.FindItem(12), win::kVkDown, 12},
      {"up with no focus takes the last", nullptr, win::kVkUp, 12},
      {"down with no focus takes the first", nullptr, win::kVkDown, 1},
      {"home", leaves_[4], win::kVkHome, 1},
      {"end", leaves_[0], win::kVkEnd, 12},
      {"tab on a category does nothing", categories_[1], win::kVkTab, 5},
      {"tab on a leaf moves on", leaves_[0], win::kVkTab, 3},
      {"page down", leaves_[0], win::kVkNext, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Sets the start anew for each case, null included, so the cases do not depend on their order.
    tree_.SetFocusedItem(c.start);
    Key(c.key);
    COptionTreeItem* focused = tree_.GetFocusedItem();
    EXPECT_EQ(focused != nullptr ? focused->GetItemID() : 0, c.want_id);
    // Selection is checked only where the key really moved the focus. SetFocusedItem put it on the
    // start row, and that says nothing about selection.
    if (focused != nullptr && focused != c.start) {
      EXPECT_TRUE(focused->IsSelected());
    }
  }
}

TEST_F(OptionTreeTest, CollapsingHidesTheFocusOnlyAfterThePaint) {
  MakeTree(300, 300);
  FillSmallTree();
  Click({60, 25});
  EXPECT_EQ(tree_.GetFocusedItem(), leaves_[0]);
  // y 25 is the first leaf, id 2, and one click causes just one notice.
  EXPECT_EQ(sink_.Codes(NotifySelectionChanged), (std::vector<int>{2}));
  tree_.SetFocusedItem(categories_[0]);
  Key(win::kVkLeft);
  EXPECT_FALSE(categories_[0]->IsExpanded());
  EXPECT_EQ(tree_.GetFocusedItem(), categories_[0]);
  // Clicking below the last row clears the focus.
  sink_.received.clear();
  // After the collapse five rows remain, 105 pixels in all. Painting first makes the list hit-test
  // against these rows, so y 290 is clearly below them.
  Paint();
  Click({60, 290});
  EXPECT_EQ(tree_.GetFocusedItem(), nullptr);
  // Losing the focus is reported as well, with no item, hence the 0.
  EXPECT_EQ(sink_.Codes(NotifySelectionChanged), (std::vector<int>{0}));
}

TEST_F(OptionTreeTest, CommitNotifiesOncePerActivation) {
  MakeTree(300, 200);
  auto* item = new CountingItem;
  // A new item counts as not yet committed. This call uses that up without calling OnCommit or
  // sending a notice, so the call after the insertion has nothing left to do.
  item->CommitChanges();  // not inserted: no control to tell
  EXPECT_EQ(item->committed, 0);
  tree_.InsertItem(item);
  item->CommitChanges();  // committed already
  EXPECT_EQ(item->committed, 0);
  // Activation makes the item committable again. The first commit after it calls OnCommit and
  // notifies; the second finds it already committed.
  item->Activate();
  EXPECT_TRUE(item->IsActivated());
  item->CommitChanges();
  item->CommitChanges();
  EXPECT_FALSE(item->IsActivated());
  EXPECT_EQ(item->committed, 1);
  EXPECT_EQ(sink_.Codes(NotifyItemChanged), (std::vector<int>{1}));

  // Unlike the first item, this one is inserted before its first commit. Its initial uncommitted
  // state therefore leads to one notice although it was not activated.
  auto* fresh = new CountingItem;
  tree_.InsertItem(fresh);
  fresh->CommitChanges();
  fresh->CommitChanges();
  EXPECT_EQ(sink_.Codes(NotifyItemChanged), (std::vector<int>{1, 2}));
  tree_.DeleteAllItems();
}

TEST(COptionTreeItem, TotalHeightCountsExpandedChildrenOnly) {
  COptionTree tree;
  COptionTreeItem* a = tree.InsertItem(Plain("a"));
  COptionTreeItem* b = tree.InsertItem(Plain("b"), a);
  tree.InsertItem(Plain("c"), b);
  // An unusual height shows that real heights are added, not rows counted: 21 alone, 21 + 40 = 61
  // with b, and 61 + 21 = 82 once b is open too.
  b->SetHeight(40);
  EXPECT_EQ(a->GetTotalHeight(), 21);
  a->Expand(true);
  EXPECT_EQ(a->GetTotalHeight(), 61);
  b->Expand(true);
  EXPECT_EQ(a->GetTotalHeight(), 82);
}

// A text that fits, with the extra pixel passed as last argument, comes back unchanged. Otherwise
// the start of the text is kept and three dots are added, and the result must fit as well unless
// the width has no room even for one character.
TEST(ShortenText, CutsToTheWidthWithDots) {
  gfx::RecordingCanvas canvas;
  canvas.SelectFont(COptionTree::GetNormalFont());
  const std::string long_label(1000, 'x');  // far beyond any fixed buffer
  struct Case {
    const char* name;
    std::string text;
    int width;
  };
  const Case kCases[] = {{"fits", "Speed", 200},
                         {"long", long_label, 120},
                         {"narrow", "Amplitude", 1},
                         {"umlauts", "Überwachung ärztlich", 60},
                         {"empty", "", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string shown = ShortenText(canvas, c.text, c.width, 1);
    // The same test of width the function has to make: extent plus 1 against the width. Empty text
    // counts as fitting even at width 0.
    if (c.text.empty() || canvas.GetTextExtent(c.text).cx + 1 <= c.width) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    // One kept byte plus three dots is the least possible result, and it guards the substr calls
    // below.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0);
    // At width 1 nothing fits. The first character is kept all the same, so the result is wider
    // than asked for.
    if (c.width > 1) {
      EXPECT_LE(canvas.GetTextExtent(shown).cx + 1, c.width);
    }
  }
  EXPECT_EQ(ShortenText(canvas, "Amplitude", 1, 1), "A...");
  // In UTF-8 this letter takes two bytes and must be kept whole. The dots appear even though no
  // character was dropped, because the letter alone is too wide.
  EXPECT_EQ(ShortenText(canvas, "Ü", 1, 1), "Ü...");
}

TEST_F(OptionTreeTest, BlankLabelsDrawNoTextAndDisabledLabelsAreGrey) {
  MakeTree(300, 200);
  FillSmallTree();
  leaves_[0]->SetLabelText("   ");
  Paint();
  // A label of blanks leaves an empty rectangle, so it cannot count as the widest label either.
  EXPECT_EQ(leaves_[0]->GetLabelRect(), gfx::Rect{});
  EXPECT_FALSE(leaves_[1]->GetLabelRect().IsEmpty());
  tree_.EnableWindow(false);
  Paint();
  const std::vector<std::string> lines = testsupport::RecordedScreen(tree_);
  bool grey_text = false;
  for (const std::string& line : lines) {
    // Looks only at text colours; the same grey in a line or a fill would prove nothing about the
    // labels. Both spellings of the hex digits are accepted.
    if (line.find("SetTextColor") == std::string::npos) continue;
    grey_text |= line.find("6d6d6d") != std::string::npos || line.find("6D6D6D") != std::string::npos;
  }
  EXPECT_TRUE(grey_text);
  tree_.EnableWindow(true);
}

TEST_F(OptionTreeTest, InfoPaneShowsTheFocusedItemOrTheDefaultText) {
  MakeTree(300, 200, OptionShowInfoPane);
  FillSmallTree();
  // Of the height of 200 the pane takes the lower 50 and the list keeps 150, without overlap.
  EXPECT_EQ(tree_.GetListWindow().GetWindowRectInParent(), (gfx::Rect{0, 0, 300, 150}));
  EXPECT_EQ(tree_.GetInfoWindow().GetWindowRectInParent(), (gfx::Rect{0, 150, 300, 200}));
  // Repaints before reading, because the record holds what the pane last painted, not its present
  // state.
  const auto pane_text = [this] {
    tree_.GetInfoWindow().Invalidate();
    win::Windows().RunPending();
    std::string all;
    for (const std::string& line : win::Windows().RecordOf(tree_.GetInfoWindow())->paint->Lines())
      all += line + "\n";
    return all;
  };
  // Showing the pane does not bring the default text with it; that has a switch of its own.
  EXPECT_EQ(pane_text().find("No Item Selected"), std::string::npos);
  tree_.SetDefaultInfoText(1);
  EXPECT_NE(pane_text().find("No Item Selected"), std::string::npos);
  leaves_[0]->SetInfoText("Beats per minute above which a run counts as fast.");
  tree_.SetFocusedItem(leaves_[0]);
  const std::string text = pane_text();
  EXPECT_NE(text.find("Option 1"), std::string::npos);
  EXPECT_NE(text.find("Beats per minute"), std::string::npos);
  tree_.ShowInfoPane(0);
  // Hiding the pane gives its 50 pixels back to the list.
  EXPECT_EQ(tree_.GetListWindow().GetWindowRectInParent(), (gfx::Rect{0, 0, 300, 200}));
  EXPECT_FALSE(tree_.GetInfoWindow().IsWindowVisible());
}

TEST_F(OptionTreeTest, GoldenSmallTree) {
  // Combines the cases that change the picture: a shortened label, a third level, shaded
  // categories and an info pane.
  MakeTree(300, 250,
           OptionShowInfoPane | OptionShadeExpandColumn | OptionShadeCategories | OptionDefaultInfoText);
  FillSmallTree();
  leaves_[1]->SetLabelText("A label far too wide for its column of the tree");
  tree_.InsertItem(Plain("Nested"), leaves_[3]);
  leaves_[3]->Expand(true);
  categories_[1]->Expand(true);
  // The nested item and the expansions came after the paint in FillSmallTree, so the list is
  // rebuilt before the click aims at a row.
  tree_.UpdateList();
  // Puts the focus on the first leaf, so the pane shows that item and not the default text.
  Click({60, 25});
  win::Windows().RunPending();
  testsupport::ExpectScreenGolden("dialogs", "optiontree_small", testsupport::RecordedScreen(tree_));
}

}  // namespace
}  // namespace controls
