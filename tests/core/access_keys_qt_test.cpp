#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "core/resource_packs.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/dialog_template.h"

namespace qthost {
namespace {

// What the user sees in the fields: a key that typed into one changes it.
std::map<const win::Window*, std::string> FieldTexts(const win::Window& dialog) {
  std::map<const win::Window*, std::string> texts;
  for (const win::Window* child : dialog.Children()) {
    const auto* control = dynamic_cast<const win::Control*>(child);
    if (control != nullptr &&
        (control->Kind() == win::ControlKind::kEdit || control->Kind() == win::ControlKind::kComboBox))
      texts[child] = child->GetWindowText();
  }
  return texts;
}

// The Qt key of a text's access key: the character after a single "&", in upper case, Umlauts
// too; 0 for none.
int QtKeyOf(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
    if (shown[i] != '&') continue;
    if (shown[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<int>(shown[i + 1].toUpper().unicode());
  }
  return 0;
}

// Every dialog of the language packs as real widgets, by keys alone.
class AccessKeysQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack&) override { InstallProgramResources(); }
  void ReleaseBeforeWindows() override { platform::Resources().SetLanguagePack(nullptr); }

  static void ServeLanguage(const char* name) {
    platform::Resources().SetLanguagePack(FindLanguagePack(name));
    platform::Resources().UseLanguageResources();
  }

  // Alt with the key, sent to the widget with the focus, then what the host does from the loop.
  static void PressAlt(QWidget* window, int key) {
    QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QTest::keyClick(focus, static_cast<Qt::Key>(key), Qt::AltModifier);
    QCoreApplication::processEvents();
  }

  // Each label's key gives its buddy the focus; a letter no control has leaves the focus and
  // every field as they were.
  void CheckDialog(win::Dialog& dialog, const std::string& where, std::vector<std::string>& faults,
                   int& pressed) {
    for (win::Window* child : dialog.Children()) {
      auto* edit = dynamic_cast<win::Edit*>(child);
      if (edit != nullptr && !edit->IsReadOnly()) edit->SetWindowText("Anna");
    }
    QWidget* window = dialogs_->WidgetOf(dialog);
    if (window == nullptr) {
      faults.push_back(where + ": not shown");
      return;
    }
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) faults.push_back(where + ": never active");
    const std::map<const win::Window*, std::string> before = FieldTexts(dialog);
    for (win::Window* child : dialog.Children()) {
      const int key = QtKeyOf(child->GetWindowText());
      const win::Control* buddy = win::LabelBuddy(*child);
      if (!win::IsLabel(*child) || !child->IsWindowVisible() || key == 0 || buddy == nullptr ||
          !buddy->IsWindowVisible() || !buddy->IsInputEnabled())
        continue;
      CheckLabel(dialog, *window, key, *buddy, where + " \"" + child->GetWindowText() + "\"", faults);
      ++pressed;
    }
    CheckSpareKey(dialog, *window, where, faults);
    if (FieldTexts(dialog) != before) faults.push_back(where + ": a key typed into a field");
  }

  void CheckLabel(win::Dialog& dialog, QWidget& window, int key, const win::Control& buddy,
                  const std::string& label, std::vector<std::string>& faults) {
    // The key starts from another field than its own.
    dialog.GotoFirstDlgCtrl();
    if (win::Windows().GetFocus() == &buddy) dialog.NextDlgCtrl();
    QCoreApplication::processEvents();
    PressAlt(&window, key);
    if (win::Windows().GetFocus() != &buddy) faults.push_back(label + ": the focus is not on its field");
    QWidget* buddy_widget = dialogs_->WidgetOf(buddy);
    QWidget* focus = window.focusWidget();
    if (buddy_widget == nullptr || (focus != buddy_widget && !buddy_widget->isAncestorOf(focus)))
      faults.push_back(label + ": the widget with the focus is not its field");
  }

  // Alt with a letter no control of the dialog has, in each field that takes text.
  static void CheckSpareKey(win::Dialog& dialog, QWidget& window, const std::string& where,
                            std::vector<std::string>& faults) {
    std::string used;
    for (win::Window* child : dialog.Children()) used += win::AccessKey(child->GetWindowText());
    char spare = 'a';
    while (spare < 'z' && used.find(spare) != std::string::npos) ++spare;
    for (win::Window* child : dialog.Children()) {
      if (dynamic_cast<win::Edit*>(child) == nullptr || !child->IsWindowVisible() || !child->IsInputEnabled())
        continue;
      dialog.GotoDlgCtrl(child);
      QCoreApplication::processEvents();
      PressAlt(&window, std::toupper(spare));
      if (win::Windows().GetFocus() != child)
        faults.push_back(where + ": Alt+" + spare + " moved the focus off a field");
    }
  }
};

TEST_F(AccessKeysQtTest, EveryLabelsKeyReachesItsFieldAndNoneTypesIntoOne) {
  std::vector<std::string> faults;
  int labels = 0;
  int pressed = 0;
  for (const char* pack : {"ZK470Eng", "ZK470Ger"}) {
    ServeLanguage(pack);
    const std::vector<int> ids = win::Templates().IdsIn(pack);
    EXPECT_GT(ids.size(), 50u) << pack;
    for (const int id : ids) {
      const win::DialogTemplate* found = win::Templates().FindIn(pack, id);
      for (const win::ControlTemplate& control : found->controls)
        labels += control.kind == win::ControlKind::kStatic && control.text != nullptr &&
                  win::AccessKey(control.text) != 0;
      win::Dialog dialog(id);
      if (!dialog.CreateModeless()) {
        faults.push_back(std::string(pack) + " dialog " + std::to_string(id) + ": not made");
        continue;
      }
      CheckDialog(dialog, std::string(pack) + " dialog " + std::to_string(id), faults, pressed);
      dialog.DestroyWindow();
      QCoreApplication::processEvents();
    }
  }
  EXPECT_GT(labels, 100);
  // Most labels stand before a field that is shown and takes input.
  EXPECT_GT(pressed, labels / 2);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qthost
