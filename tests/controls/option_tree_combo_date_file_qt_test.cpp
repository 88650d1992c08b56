/*
 * Shows an option tree in a modeless dialog and checks that its combo box and date editors become
 * Qt widgets which show and hide with the rows. The dialog builds the rows while it initialises;
 * the fixture clicks them by number, lets both message queues settle and saves a picture of the
 * state. Row numbers tie the two together, so changing the order of the items means changing the
 * clicks.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_combo_item.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_file_item.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "win/dialog.h"
#include "win/system_metrics.h"

namespace qthost {
namespace {

using controls::COptionTree;
using controls::COptionTreeComboItem;
using controls::COptionTreeDateItem;
using controls::COptionTreeFileItem;
using controls::COptionTreeItem;

// A dialog holding an option tree with a combo box, a date, a read-only time, a list of files and
// a folder.
class TreeDialogE : public win::Dialog {
 public:
  COptionTree tree;
  COptionTreeComboItem* combo = nullptr;
  COptionTreeDateItem* date = nullptr;
  COptionTreeFileItem* files = nullptr;

 protected:
  bool CreateDialogWindow(win::Window* parent, bool child) override {
    if (!Create(parent, {100, 100, 540, 420}, win::kWsPopup | win::kWsCaption | win::kWsSysMenu, 0,
                "Recording options"))
      return false;
    SetFont(win::DialogFont(), false);
    return true;
  }
  bool OnInitDialog() override {
    tree.Create(
        win::kWsChild | win::kWsVisible, {10, 10, 430, 310}, this,
        controls::OptionShowInfoPane | controls::OptionShadeCategories | controls::OptionShadeExpandColumn,
        100);
    auto* category = new COptionTreeItem;
    category->SetLabelText("Recording");
    tree.InsertItem(category);
    combo = Add<COptionTreeComboItem>(category, "Lead", "The lead shown first.");
    // The editor window can be made only after Add has inserted the item, because it becomes a
    // child of the tree's list window.
    combo->CreateComboWindow();
    for (const char* text : {"I", "II", "V1"}) combo->AddString(text);
    combo->SetCurSel(1);
    date = Add<COptionTreeDateItem>(category, "Start date", "The day the recording began.");
    date->CreateDateWindow("ddd, MMM d, yyyy", controls::kDtsLongDateFormat);
    date->SetTime(platform::LocalDateTime{2026, 12, 11, 8, 30, 0});
    auto* time = Add<COptionTreeDateItem>(category, "Start time", "Read from the recorder.");
    time->CreateDateWindow("hh:mm tt", controls::kDtsTimeFormat);
    time->SetTime(platform::LocalDateTime{2026, 12, 11, 8, 30, 0});
    time->SetReadOnly(true);
    files = Add<COptionTreeFileItem>(category, "Recordings", "The recordings to compare.");
    files->CreateFileItem("/data/a.QRS", "QRS", "Recordings (*.QRS)|*.QRS||",
                          controls::kFileShowFullPath | controls::kFileOpenDialog,
                          controls::kOfnAllowMultiSelect);
    auto* folder = Add<COptionTreeFileItem>(category, "Export folder", "Where the results go.");
    folder->CreateFileItem("/home/user/ZK-470/Export", "", "",
                           controls::kFileChooseFolder | controls::kFileShowFullPath, 0);
    // The clicks count on an open category: it is row 0 itself, and the five items follow as rows
    // 1 to 5.
    category->Expand(true);
    tree.UpdateList();
    return false;
  }

 private:
  // Inserts the item before returning it, so the caller can create the editor window straight
  // away. Nothing here deletes the item; it is left with the tree.
  template <typename T>
  T* Add(COptionTreeItem* parent, const char* label, const char* info) {
    auto* item = new T;
    item->SetLabelText(label);
    item->SetInfoText(info);
    tree.InsertItem(item, parent);
    return item;
  }
};

class OptionTreeEQtTest : public testing_support::DialogHostTest {
 protected:
  void ReleaseBeforeWindows() override { dialog_.DestroyWindow(); }

  // Aims at the middle of a row, assuming 21 pixels for every row above it: row 2 gives y 52,
  // inside 42 to 62. A taller row shifts those below it, so they can no longer be reached by this
  // sum.
  void ClickRow(int row) {
    dialog_.tree.GetListWindow().SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(250, 21 * row + 10));
    Settle();
  }
  // Runs the window messages and the Qt events twice, because handling one queue can put new work
  // in the other.
  void Settle() {
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    win::Windows().RunPending();
    QCoreApplication::processEvents();
  }
  // Saves the dialog's picture; the texts must have reached it.
  void Shoot(const char* name) {
    Settle();
    QWidget* window = dialogs_->WidgetOf(dialog_);
    // A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_NE(window, nullptr);
    testsupport::ShootWidget(window, name, 300);
  }
  // Where the editor's widget lies in the list window's widget, and whether it shows.
  template <typename W>
  W* EditorWidget(win::Window& editor) {
    // The cast gives null for a widget of another class, so the null checks in the test also prove
    // the widget's type.
    QWidget* widget = dialogs_->WidgetOf(editor);
    return qobject_cast<W*>(widget);
  }

  TreeDialogE dialog_;
};

TEST_F(OptionTreeEQtTest, TreeInADialogWithItsEditorsAsWidgets) {
  ASSERT_TRUE(dialog_.CreateModeless(nullptr, true));
  Settle();
  auto* combo = EditorWidget<QComboBox>(*dialog_.combo);
  auto* date = EditorWidget<QDateTimeEdit>(*dialog_.date);
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(date, nullptr);
  EXPECT_FALSE(combo->isVisible());
  EXPECT_FALSE(date->isVisible());
  Shoot("optiontree_e_closed");

  // The answer must be queued before the click, since the click opens the file dialog. Three paths
  // make row 4 taller, but rows 1 and 2 lie above it and stay where they were.
  prompt_.QueueFiles(std::vector<std::string>{"/data/a.QRS", "/data/b.QRS", "/data/c.QRS"});
  ClickRow(4);
  EXPECT_EQ(dialog_.files->GetHeight(), 47);

  ClickRow(1);
  ASSERT_TRUE(dialog_.combo->IsActivated());
  EXPECT_TRUE(combo->isVisible());
  // Compares the top left corner alone, because the combo's window also covers its drop-down
  // height and reaches below the row.
  EXPECT_EQ(combo->geometry().left(), dialog_.combo->GetValueRect().left);
  EXPECT_EQ(combo->geometry().top(), dialog_.combo->GetValueRect().top);
  EXPECT_EQ(combo->currentText(), "II");
  Shoot("optiontree_e_combo_open");

  // Clicking another row closes the combo and opens the date editor in one step.
  ClickRow(2);
  EXPECT_FALSE(combo->isVisible());
  ASSERT_TRUE(dialog_.date->IsActivated());
  EXPECT_TRUE(date->isVisible());
  EXPECT_EQ(date->geometry().left(), dialog_.date->GetValueRect().left);
  EXPECT_EQ(date->date(), QDate(2026, 12, 11));
  Shoot("optiontree_e_date_open");
}

}  // namespace
}  // namespace qthost
