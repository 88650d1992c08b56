#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_spinner_edit.h"
#include "controls/optiontree/option_tree_spinner_item.h"
#include "gfx/recording_canvas.h"
#include "qt/dialog_host_test.h"
#include "qt/qt_clipboard.h"
#include "win/clipboard.h"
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

// A dialog holding an option tree of a category, two text rows, a number row with a spinner, a
// row of several lines and a date row.
class KeysTreeDialog : public win::Dialog {
 public:
  KeysTreeDialog() : win::Dialog(kKeysTemplateId) {}

  controls::COptionTree tree;
  controls::COptionTreeEditItem* station = nullptr;
  controls::COptionTreeEditItem* room = nullptr;
  controls::COptionTreeSpinnerItem* beats = nullptr;
  controls::COptionTreeEditItem* address = nullptr;
  controls::COptionTreeDateItem* birth = nullptr;

 protected:
  bool OnInitDialog() override {
    win::Dialog::OnInitDialog();
    using namespace controls;
    tree.Create(win::kWsChild | win::kWsVisible, {10, 10, 323, 270}, this, OptionShadeCategories,
                kKeysTreeId);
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
    address = Labelled(new COptionTreeEditItem, "Address");
    tree.InsertItem(address, category);
    address->CreateEditWindow(kEditOptionMultiline, win::kEsWantReturn);
    address->GetEdit().SetWindowText("Ward 4");
    birth = Labelled(new COptionTreeDateItem, "Born");
    tree.InsertItem(birth, category);
    birth->CreateDateWindow("ddd, MMM d, yyyy", kDtsLongDateFormat);
    birth->SetTime(platform::LocalDateTime{1950, 4, 2, 0, 0, 0, 0});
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
  void SetUp() override {
    DialogHostTest::SetUp();
    win::SetClipboard(&clipboard_);
  }
  void ReleaseBeforeWindows() override { win::SetClipboard(nullptr); }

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

  // Typed as a keyboard does: a capital with Shift pressed on its own before it. At once: no event
  // of the program runs between the keys, as with keys that come in one batch from the desktop.
  void Type(const std::string& text, bool at_once = false) {
    for (const char c : text) {
      const bool capital = c >= 'A' && c <= 'Z';
      if (capital) ToFocus(at_once, [](QWidget* w) { QTest::keyPress(w, Qt::Key_Shift); });
      ToFocus(at_once,
              [&](QWidget* w) { QTest::keyClick(w, c, capital ? Qt::ShiftModifier : Qt::NoModifier); });
      if (capital)
        ToFocus(at_once, [](QWidget* w) { QTest::keyRelease(w, Qt::Key_Shift, Qt::ShiftModifier); });
    }
    Settle();
  }
  // Sends a key to the widget with Qt's focus, once the program caught up unless at once.
  void ToFocus(bool at_once, const std::function<void(QWidget*)>& send) {
    if (!at_once) Settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keys";
    send(focus);
  }

  // The keys a menu takes once it shows (a menu of the window tree holds the program in its own
  // loop meanwhile), each from the event loop.
  static void KeysInMenu(std::vector<Qt::Key> keys, int waits = 0) {
    QTimer::singleShot(0, [keys = std::move(keys), waits]() mutable {
      QWidget* menu = QApplication::activePopupWidget();
      if (menu == nullptr && waits < 1000) return KeysInMenu(std::move(keys), waits + 1);
      if (menu == nullptr) {
        ADD_FAILURE() << "no menu shows";
        return;
      }
      for (const Qt::Key key : keys) QTest::keyClick(QApplication::activePopupWidget(), key);
    });
  }

  // From the dialog's first button by Tab to the rows, and down to a row (the category is the
  // first).
  void ToRow(KeysTreeDialog& dialog, int row) {
    while (win::Windows().GetFocus() != &dialog.tree.GetListWindow()) {
      ASSERT_LT(++tabs_, 10) << "Tab never reached the rows";
      Key(Qt::Key_Tab);
    }
    Key(Qt::Key_Home);
    for (int i = 0; i < row; ++i) Key(Qt::Key_Down);
  }

  static std::string Value(KeysTreeDialog& dialog, int row) {
    if (row == 3) return dialog.beats->GetSpinner().GetEdit().GetWindowText();
    if (row == 4) return dialog.address->GetEdit().GetWindowText();
    return (row == 1 ? dialog.station : dialog.room)->GetEdit().GetWindowText();
  }

  QtClipboard clipboard_;
  int tabs_ = 0;
};

// Rows: 1 Station, 2 Room (text fields), 3 Beats (a spinner's field), 4 Address (several lines).
struct TypedCase {
  const char* name;
  int row;
  Qt::Key open;  // the key that opens the row's field
  const char* typed;
  bool at_once;  // typed in one batch with the key that opens the field
};

// Typed into an opened field, every character stays, capitals too, and Return stores the whole.
TEST_F(OptionTreeKeysQtTest, AWholeValueTypedIntoAFieldIsStored) {
  const TypedCase kCases[] = {
      {"text opened by F2", 1, Qt::Key_F2, "Room 7", false},
      {"text opened by Return", 2, Qt::Key_Return, "C 3a", false},
      {"spinner opened by F2", 3, Qt::Key_F2, "250", false},
      {"text typed at once after F2", 2, Qt::Key_F2, "Dx 4", true},
  };
  KeysTreeDialog dialog;
  std::vector<std::string> stored;
  Steps({
      [&] {
        dialogs_->WidgetOf(dialog)->activateWindow();
        for (const TypedCase& c : kCases) {
          ToRow(dialog, c.row);
          if (c.at_once) {
            Settle();
            ToFocus(true, [&](QWidget* w) { QTest::keyClick(w, c.open); });
          } else {
            Key(c.open);
          }
          Type(c.typed, c.at_once);
          Key(Qt::Key_Return);
          stored.push_back(Value(dialog, c.row));
        }
        dialog.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  ASSERT_EQ(stored.size(), std::size(kCases));
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], kCases[i].typed) << kCases[i].name;
}

// Shift+F10 in an opened field shows its edit menu (a text field's is the desktop's, a spinner's
// its own); "Cut" chosen by its key letter takes the chosen value to the clipboard, and the value
// typed after it is stored.
TEST_F(OptionTreeKeysQtTest, AFieldsEditMenuOpensAndWorksByKeys) {
  struct Case {
    const char* name;
    int row;
    const char* cut;
  };
  const Case kCases[] = {{"text field", 1, "Holter room 2"}, {"spinner field", 3, "12"}};
  KeysTreeDialog dialog;
  std::vector<std::pair<std::string, std::string>> seen;  // the clipboard, the value
  Steps({
      [&] {
        dialogs_->WidgetOf(dialog)->activateWindow();
        for (const Case& c : kCases) {
          ToRow(dialog, c.row);
          Key(Qt::Key_F2);
          KeysInMenu({Qt::Key_T});
          Key(Qt::Key_F10, Qt::ShiftModifier);
          // The desktop gives the keys back to the dialog when the menu goes; the offscreen one
          // leaves that to the test.
          if (QApplication::focusWidget() == nullptr) dialogs_->WidgetOf(dialog)->activateWindow();
          const std::optional<std::string> clipboard = clipboard_.GetText();
          Type("8");
          Key(Qt::Key_Return);
          seen.emplace_back(clipboard.value_or("(empty)"), Value(dialog, c.row));
        }
        dialog.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  ASSERT_EQ(seen.size(), std::size(kCases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(seen[i].first, kCases[i].cut) << "Cut took no value to the clipboard";
    EXPECT_EQ(seen[i].second, "8");
  }
}

// Tab leaves an opened field for the rows, storing what was typed over the value F2 chose: a field
// of several lines takes Return as a line break, so Tab is its one way out by keys. The next Tab
// goes on to the buttons.
TEST_F(OptionTreeKeysQtTest, TabLeavesAnOpenedFieldForTheRowsAndThenTheTree) {
  struct Case {
    const char* name;
    int row;
    Qt::KeyboardModifiers modifiers;
    int next_button;  // where the keys go from the rows by the same key
  };
  const Case kCases[] = {
      {"lines field, Tab", 4, Qt::NoModifier, win::kIdOk},
      {"lines field, Shift+Tab", 4, Qt::ShiftModifier, win::kIdCancel},
      {"line field, Tab", 1, Qt::NoModifier, win::kIdOk},
  };
  struct Seen {
    std::string value;
    bool rows_have_keys = false;
    bool field_closed = false;
    bool button_has_keys = false;
  };
  KeysTreeDialog dialog;
  std::vector<Seen> seen;
  Steps({
      [&] {
        dialogs_->WidgetOf(dialog)->activateWindow();
        for (const Case& c : kCases) {
          ToRow(dialog, c.row);
          Key(Qt::Key_F2);
          Type("Bay 2");
          if (c.row == 4) {
            Key(Qt::Key_Return);
            Type("Bed 9");
          }
          Key(Qt::Key_Tab, c.modifiers);
          Seen& s = seen.emplace_back();
          s.value = Value(dialog, c.row);
          s.rows_have_keys = win::Windows().GetFocus() == &dialog.tree.GetListWindow();
          s.field_closed = c.row != 4 || !dialog.address->IsInUse();
          Key(Qt::Key_Tab, c.modifiers);
          s.button_has_keys = win::Windows().GetFocus() == dialog.GetDlgItem(c.next_button);
        }
        dialog.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  ASSERT_EQ(seen.size(), std::size(kCases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    // F2 chose the whole old value, in a field of several lines too: what was typed replaced it.
    EXPECT_EQ(seen[i].value, kCases[i].row == 4 ? "Bay 2\r\nBed 9" : "Bay 2");
    EXPECT_TRUE(seen[i].rows_have_keys) << "the keys stayed in the field";
    EXPECT_TRUE(seen[i].field_closed);
    EXPECT_TRUE(seen[i].button_has_keys) << "the next key did not leave the tree";
  }
}

// Esc in an opened field ends the edit without storing what was typed: the old value stays, the
// rows take the keys back, and the next Esc is the dialog's, which closes it as Cancel.
TEST_F(OptionTreeKeysQtTest, EscLeavesAnOpenedFieldWithItsOldValueAndThenTheDialog) {
  struct Case {
    const char* name;
    int row;
    const char* old_value;
  };
  const Case kCases[] = {{"line field", 1, "Holter room 2"}, {"lines field", 4, "Ward 4"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KeysTreeDialog dialog;
    std::string value;
    bool rows_have_keys = false;
    bool field_closed = false;
    Steps({
        [&] {
          dialogs_->WidgetOf(dialog)->activateWindow();
          tabs_ = 0;
          ToRow(dialog, c.row);
          Key(Qt::Key_F2);
          Type("Bay 2");
          Key(Qt::Key_Escape);
          value = Value(dialog, c.row);
          rows_have_keys = win::Windows().GetFocus() == &dialog.tree.GetListWindow();
          field_closed = !(c.row == 4 ? dialog.address : dialog.station)->IsInUse();
          Key(Qt::Key_Escape);
          if (!dialog.Ended()) dialog.EndDialog(win::kIdOk);
        },
    });
    EXPECT_EQ(dialog.DoModal(), win::kIdCancel) << "the second Esc did not close the dialog";
    EXPECT_EQ(value, c.old_value);
    EXPECT_TRUE(rows_have_keys) << "the keys stayed in the field";
    EXPECT_TRUE(field_closed);
  }
}

// A date row opened by F2, with Up pressed in its picker: Return and Tab each close the picker,
// store the date it holds and leave the keys with the rows, which show that date.
TEST_F(OptionTreeKeysQtTest, ADateChosenByKeysIsStoredByReturnAndByTab) {
  struct Case {
    const char* name;
    Qt::Key leave;
  };
  const Case kCases[] = {{"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab}};
  constexpr int kBirthRow = 5;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KeysTreeDialog dialog;
    std::string before;
    std::string after;
    bool rows_have_keys = false;
    bool picker_closed = false;
    std::string row_text;
    Steps({
        [&] {
          dialogs_->WidgetOf(dialog)->activateWindow();
          tabs_ = 0;
          ToRow(dialog, kBirthRow);
          before = dialog.birth->Text();
          Key(Qt::Key_F2);
          Key(Qt::Key_Up);
          Key(c.leave);
          after = dialog.birth->Text();
          rows_have_keys = win::Windows().GetFocus() == &dialog.tree.GetListWindow();
          picker_closed = !dialog.birth->IsWindowVisible();
          // What the row draws in its value column.
          gfx::RecordingCanvas canvas;
          dialog.birth->DrawValue(canvas, dialog.birth->GetValueRect());
          row_text = canvas.Dump();
          dialog.EndDialog(win::kIdCancel);
        },
    });
    EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
    EXPECT_FALSE(after.empty());
    EXPECT_TRUE(rows_have_keys) << "the keys stayed in the picker";
    EXPECT_TRUE(picker_closed) << "the picker stayed open";
    EXPECT_NE(row_text.find(after), std::string::npos) << "the row does not show the date chosen:\n"
                                                       << row_text;
  }
}

}  // namespace
}  // namespace qthost
