/*
 * Shows a tree with text, spinner and address items in a dialog rendered through Qt widgets, and
 * checks that each opened editor appears as a QLineEdit exactly where its window lies. A click on
 * a value opens the editor in the window layer; Settle then carries the change over to the widgets
 * before anything is compared or captured. Opening one editor closes the one before, so the order
 * of the Open calls matters.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <string>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_ip_address_item.h"
#include "controls/optiontree/option_tree_spinner_item.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"

namespace qthost {
namespace {

// A dialog-like top-level window that the widget host shows, holding only the tree.
class TreeDialogD : public win::Window {
 public:
  // Makes the host build widgets for this window; the test looks them up through WidgetOf.
  bool RenderedAsWidgets() const override { return true; }
};

class OptionTreeItemsQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    // The base class goes first, before any window is created for the host to show.
    DialogHostTest::SetUp();
    ASSERT_TRUE(dialog_.Create(nullptr, {100, 100, 440, 400},
                               win::kWsPopup | win::kWsCaption | win::kWsVisible, 0, "Recording settings"));
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {10, 10, 330, 290}, &dialog_,
                             controls::OptionShadeExpandColumn | controls::OptionShadeCategories, 100));
    auto* category = tree_.InsertItem(Label(new controls::COptionTreeItem, "Recording"));
    category->Expand(true);
    station_ = Label(new controls::COptionTreeEditItem, "Station");
    tree_.InsertItem(station_, category);
    // In each row the editor window is created after the item has been inserted, and its value is
    // set after that.
    station_->CreateEditWindow(0);
    station_->GetEdit().SetWindowText("Holter room 2");
    auto* gain = Label(new controls::COptionTreeEditItem, "Gain");
    tree_.InsertItem(gain, category);
    gain->CreateEditWindow(controls::kEditOptionDecimal);
    gain->SetDoubleValue(2.5);
    beats_ = Label(new controls::COptionTreeSpinnerItem, "Beats");
    tree_.InsertItem(beats_, category);
    beats_->CreateSpinnerWindow(0, 12, 0, 100);
    server_ = Label(new controls::COptionTreeIPAddressItem, "Server");
    tree_.InsertItem(server_, category);
    server_->CreateIPAddressWindow();
    server_->GetAddressWindow().SetAddress({10, 0, 0, 47});
    auto* rate = Label(new controls::COptionTreeEditItem, "Sample rate");
    tree_.InsertItem(rate, category);
    rate->CreateEditWindow(controls::kEditOptionInteger);
    rate->SetIntValue(125);
    rate->SetReadOnly(true);
    tree_.UpdateList();
    Settle();
  }
  // Takes down the tree before the dialog that is its parent.
  void ReleaseBeforeWindows() override {
    tree_.DestroyWindow();
    dialog_.DestroyWindow();
  }

  // Returns the pointer with its own type, so creating, labelling and assigning to a typed member
  // need no cast.
  template <typename Item>
  static Item* Label(Item* item, const char* label) {
    item->SetLabelText(label);
    return item;
  }

  void Settle() {
    // One round handles window messages, syncs the widgets and then runs Qt's events. Each stage
    // can leave work for another, hence several rounds.
    for (int i = 0; i < 3; ++i) {
      win::Windows().RunPending();
      dialogs_->SyncPending();
      QCoreApplication::processEvents();
    }
  }

  void Open(controls::COptionTreeItem* item) {
    // Aims 20 pixels into the value column, well past the divider. The rectangle must be current,
    // which the Settle in SetUp or in the previous Open ensures.
    const gfx::Rect r = item->GetValueRect();
    tree_.GetListWindow().SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(r.left + 20, r.top + 5));
    Settle();
  }

  // The widget of an editor window: a visible line edit where the window lies.
  void ExpectLineEditAt(const win::Window& window) {
    // The cast gives null for any other kind of widget, and the check then ends this helper before
    // line is used.
    auto* line = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(window));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(dialogs_->WidgetOf(dialog_)));
    // Both positions are measured from the top-level window, so nesting inside tree, list and item
    // does not matter.
    const gfx::Point at = window.OffsetInTopLevel();
    EXPECT_EQ(line->mapTo(dialogs_->WidgetOf(dialog_), QPoint(0, 0)), QPoint(at.x, at.y));
  }

  void Shoot(const char* name) {
    QWidget* window = dialogs_->WidgetOf(dialog_);
    ASSERT_NE(window, nullptr);
    testsupport::ShootWidget(window, name, 100);
  }

  TreeDialogD dialog_;
  controls::COptionTree tree_;
  controls::COptionTreeEditItem* station_ = nullptr;
  controls::COptionTreeSpinnerItem* beats_ = nullptr;
  controls::COptionTreeIPAddressItem* server_ = nullptr;
};

TEST_F(OptionTreeItemsQtTest, EditorsShowAsLineEditsOverTheValueColumn) {
  Open(station_);
  ExpectLineEditAt(station_->GetEdit());
  // The value column starts 5 pixels to the right of the divider.
  EXPECT_EQ(station_->GetEdit().GetWindowRectInParent().left, tree_.GetColumn() + 5);
  EXPECT_EQ(qobject_cast<QLineEdit*>(dialogs_->WidgetOf(station_->GetEdit()))->text(), "Holter room 2");
  Shoot("optiontree_d_edit_open");

  Open(beats_);
  // Opening the spinner takes the focus from the first editor, whose line edit must vanish with
  // it.
  EXPECT_FALSE(dialogs_->WidgetOf(station_->GetEdit())->isVisible());
  ExpectLineEditAt(beats_->GetSpinner().GetEdit());
  Shoot("optiontree_d_spinner_open");

  Open(server_);
  // An address is four separate fields, and each needs its own line edit in place.
  for (int k = 0; k < 4; ++k) ExpectLineEditAt(server_->GetAddressWindow().Field(k));
  Shoot("optiontree_d_ip_open");
}

}  // namespace
}  // namespace qthost
