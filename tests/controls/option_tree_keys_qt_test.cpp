#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <string>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_spinner_edit.h"
#include "controls/optiontree/option_tree_spinner_item.h"
#include "qt/dialog_host_test.h"
#include "win/dialog.h"
#include "win/dialog_template.h"

namespace qthost {
namespace {

constexpr int kKeysTemplateId = 31431;
constexpr int kKeysTreeId = 1001;

constexpr win::ControlTemplate kKeysControls[] = {
    {win::kIdOk, win::ControlKind::kDefPushButton, "OK", 112, 172, 50, 14},
    {win::kIdCancel, win::ControlKind::kPushButton, "Cancel", 166, 172, 50, 14},
};
constexpr win::DialogTemplate kKeysTemplates[] = {{kKeysTemplateId, "Recording", 222, 192, kKeysControls}};

// A dialog holding an option tree of a category, two text rows and a number row with a spinner.
class KeysTreeDialog : public win::Dialog {
 public:
  KeysTreeDialog() : win::Dialog(kKeysTemplateId) {}

  controls::COptionTree tree;
  controls::COptionTreeEditItem* station = nullptr;
  controls::COptionTreeEditItem* room = nullptr;
  controls::COptionTreeSpinnerItem* beats = nullptr;

 protected:
  bool OnInitDialog() override {
    win::Dialog::OnInitDialog();
    using namespace controls;
    tree.Create(win::kWsChild | win::kWsVisible, {10, 10, 323, 270}, this, OptionShadeCategories, kKeysTreeId);
    COptionTreeItem* category = tree.InsertItem(Labelled(new COptionTreeItem, "Recording"));
    station = Labelled(new COptionTreeEditItem, "Station");
    tree.InsertItem(station, category);
    station->CreateEditWindow(0);
    station->GetEdit().SetWindowText("Holter room 2");
    room = Labelled(new COptionTreeEditItem, "Room");
    tree.InsertItem(room, category);
    room->CreateEditWindow(0);
    room->GetEdit().SetWindowText("B 12");
    beats = Labelled(new COptionTreeSpinnerItem, "Beats");
    tree.InsertItem(beats, category);
    beats->CreateSpinnerWindow(kSpinnerOptionDirectEdit, 12, 0, 1000);
    tree.ExpandAll();
    return true;
  }

 private:
  template <typename Item>
  static Item* Labelled(Item* item, std::string_view label) {
    item->SetLabelText(label);
    return item;
  }
};

class OptionTreeKeysQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override {
    win::Templates().Add(pack, kKeysTemplates);
    controls::AddOptionTreeEditResources(pack);
  }

  void Settle() {
    for (int i = 0; i < 3; ++i) {
      win::Windows().RunPending();
      dialogs_->SyncPending();
      QCoreApplication::processEvents();
    }
  }

  // A key as the desktop sends it: to the widget that has Qt's focus.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keys";
    QTest::keyClick(focus, key, modifiers);
    Settle();
  }
  // Typed as a keyboard does: a capital with Shift pressed on its own before it.
  void Type(const std::string& text) {
    for (const char c : text) {
      Settle();
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr) << "no widget has the keys";
      const bool capital = c >= 'A' && c <= 'Z';
      if (capital) QTest::keyPress(focus, Qt::Key_Shift);
      Settle();
      focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr) << "no widget has the keys";
      QTest::keyClick(focus, c, capital ? Qt::ShiftModifier : Qt::NoModifier);
      if (capital) QTest::keyRelease(focus, Qt::Key_Shift, Qt::ShiftModifier);
    }
    Settle();
  }
};

TEST_F(OptionTreeKeysQtTest, ATypedValueStaysWhole) {
  KeysTreeDialog dialog;
  std::string station;
  Steps({
      [&] {
        QWidget* top = dialogs_->WidgetOf(dialog);
        top->activateWindow();
        Settle();
        // OK has the keys; Cancel, then the rows.
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Down);
        Key(Qt::Key_F2);
        Type("Room 7");
        Key(Qt::Key_Return);
        station = dialog.station->GetEdit().GetWindowText();
        dialog.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  EXPECT_EQ(station, "Room 7");
}

}  // namespace
}  // namespace qthost
