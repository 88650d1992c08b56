#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/select_folder_dialog.h"
#include "dialogs/small_value_dlgs.h"
#include "qt/dialog_host_test.h"
#include "support/test_files.h"
#include "win/controls.h"

namespace qthost {
namespace {

namespace fs = std::filesystem;

// The folder picker of the exports as real widgets, driven by keys alone.
class SelectFolderQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { AddSmallValueDialogResources(pack); }

  // A key sent to the widget with the keys, as the keyboard sends it.
  void Press(win::Dialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = dialogs_->WidgetOf(dialog)->focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    QCoreApplication::processEvents();
  }

  // Which control of the picker has the keys, in the window tree and in Qt alike.
  void ExpectKeysOn(CSelectFolderDialog& picker, int id) {
    win::Window* control = picker.GetDlgItem(id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(win::Windows().GetFocus(), control);
    EXPECT_EQ(dialogs_->WidgetOf(picker)->focusWidget(), dialogs_->WidgetOf(*control));
  }
};

// Tab walks the field, the folder list, Select and Cancel in turn, Shift+Tab back; in the list
// the arrows light a folder and Return opens it without ending the dialog, so that a folder
// below is chosen by keys alone.
TEST_F(SelectFolderQtTest, TheKeysReachTheFolderListAndOpenAFolderFromIt) {
  const fs::path base = testsupport::MakeTestDir("folder_keys");
  for (const char* name : {"Letters", "Reports"}) fs::create_directories(base / name);
  using D = CSelectFolderDialog;
  CSelectFolderDialog picker("Export folder", base.string(), "", nullptr, "");
  const auto shown = [&] { return picker.Item<win::Edit>(D::kFolderEditId)->GetWindowText(); };
  Steps({
      [&] { ExpectKeysOn(picker, D::kFolderEditId); },
      [&] { Press(picker, Qt::Key_Tab, Qt::ShiftModifier); },
      [&] { ExpectKeysOn(picker, win::kIdCancel); },
      [&] { Press(picker, Qt::Key_Tab); },
      [&] { ExpectKeysOn(picker, D::kFolderEditId); },
      [&] { Press(picker, Qt::Key_Tab); },
      // The keys land on "..", the first row; Down lights "Letters".
      [&] { ExpectKeysOn(picker, D::kFolderListId); },
      [&] { Press(picker, Qt::Key_Down); },
      [&] { EXPECT_EQ(picker.Item<win::ListBox>(D::kFolderListId)->GetCurSel(), 1); },
      [&] { Press(picker, Qt::Key_Return); },
      [&] {
        EXPECT_TRUE(picker.IsModalRunning());
        EXPECT_EQ(shown(), (base / "Letters").string() + "/");
        ExpectKeysOn(picker, D::kFolderListId);
      },
      // Return at once on the list's first row, "..", goes back up.
      [&] { Press(picker, Qt::Key_Return); },
      [&] { EXPECT_EQ(shown(), base.string() + "/"); },
      [&] { Press(picker, Qt::Key_Down); },
      [&] { Press(picker, Qt::Key_Return); },
      [&] { Press(picker, Qt::Key_Tab); },
      [&] { ExpectKeysOn(picker, D::kSelectId); },
      [&] { Press(picker, Qt::Key_Return); },
      // Whatever went wrong above, the dialog ends.
      [&] {
        if (picker.IsModalRunning()) picker.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(picker.DoModal(), win::kIdOk);
  EXPECT_EQ(picker.GetFolder(), (base / "Letters").string() + "/");
}

}  // namespace
}  // namespace qthost
