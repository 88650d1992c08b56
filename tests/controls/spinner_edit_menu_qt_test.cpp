/*
 * Drives the in-place text field of a spinner item in an option tree as a real Qt line edit, and
 * checks that its context menu and the program's clipboard work on the desktop clipboard. The
 * fixture builds a dialog with one spinner item of value 12, clicks the value to get at its edit
 * widget, and keeps that widget for the test. The test then right-clicks repeatedly, and each step
 * starts from the text and selection the previous one left.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_spinner_edit.h"
#include "controls/optiontree/option_tree_spinner_item.h"
#include "qt/dialog_host_test.h"
#include "qt/qt_clipboard.h"
#include "win/clipboard.h"
#include "win/window.h"

namespace qthost {
namespace {

// A dialog-like top-level window that the widget host shows, holding only the tree.
class SpinnerTreeDialog : public win::Window {
 public:
  bool RenderedAsWidgets() const override { return true; }
};

struct Entry {
  QString text;
  bool enabled;
};

class SpinnerEditMenuQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { controls::AddOptionTreeEditResources(pack); }
  void SetUp() override {
    DialogHostTest::SetUp();
    win::SetClipboard(&clipboard_);
    ASSERT_TRUE(dialog_.Create(nullptr, {100, 100, 440, 240},
                               win::kWsPopup | win::kWsCaption | win::kWsVisible, 0, "Values"));
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {10, 10, 330, 130}, &dialog_,
                             controls::OptionShadeCategories, 100));
    auto* category = tree_.InsertItem(new controls::COptionTreeItem);
    category->SetLabelText("Recording");
    category->Expand(true);
    beats_ = new controls::COptionTreeSpinnerItem;
    beats_->SetLabelText("Beats");
    tree_.InsertItem(beats_, category);
    ASSERT_TRUE(beats_->CreateSpinnerWindow(controls::kSpinnerOptionDirectEdit, 12, 0, 1000));
    tree_.UpdateList();
    Settle();
    const gfx::Rect r = beats_->GetValueRect();
    // The press lands inside the value cell, 20 right and 5 down from its corner. The edit's
    // widget is looked up only after the following Settle has let both sides handle the click.
    tree_.GetListWindow().SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(r.left + 20, r.top + 5));
    Settle();
    line_ = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(beats_->GetSpinner().GetEdit()));
    ASSERT_NE(line_, nullptr);
  }
  // The tree goes before the dialog that is its parent, and the global clipboard pointer is
  // cleared while clipboard_ still exists, so it never dangles.
  void ReleaseBeforeWindows() override {
    tree_.DestroyWindow();
    dialog_.DestroyWindow();
    win::SetClipboard(nullptr);
  }

  // Work done in one queue can post to another, so the three are drained in turn several times
  // rather than once.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      win::Windows().RunPending();
      dialogs_->SyncPending();
      QCoreApplication::processEvents();
    }
  }

  // A right-click in the field; the menu that shows is read, and the entry with the text chosen
  // (none: the menu is closed).
  std::vector<Entry> RightClickAndChoose(const QString& choice) {
    std::vector<Entry> shown;
    // Queued before the event is sent, because a menu that runs its own event loop would keep
    // sendEvent from returning. A failed assertion here leaves only the lambda, so the caller then
    // gets an empty list.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        shown.push_back({action->text(), action->isEnabled()});
        if (action->text() == choice) chosen = action;
      }
      if (chosen != nullptr) chosen->trigger();
      menu->hide();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), line_->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(line_, &event);
    Settle();
    return shown;
  }

  QtClipboard clipboard_;
  SpinnerTreeDialog dialog_;
  controls::COptionTree tree_;
  controls::COptionTreeSpinnerItem* beats_ = nullptr;
  QLineEdit* line_ = nullptr;
};

TEST_F(SpinnerEditMenuQtTest, RightClickShowsTheFieldsOwnMenuOverTheDesktopClipboard) {
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(line_->text(), "12");
  // With everything selected, Cut, Copy and Delete are enabled and Select All has nothing left to
  // do; the cleared clipboard keeps Paste disabled.
  line_->selectAll();
  const std::vector<Entry> menu = RightClickAndChoose("&Copy");
  const std::vector<std::pair<QString, bool>> want = {{"&Undo", false},  {"Cu&t", true},
                                                      {"&Copy", true},   {"&Paste", false},
                                                      {"&Delete", true}, {"Select &All", false}};
  ASSERT_EQ(menu.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(menu[i].text, want[i].first);
    EXPECT_EQ(menu[i].enabled, want[i].second) << want[i].first.toStdString();
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "12");

  // Pasting replaces the selection the user sees with the desktop's text, digits only.
  QGuiApplication::clipboard()->setText("3a45");
  EXPECT_EQ(clipboard_.GetText(), "3a45");
  // Selects only the "2" of "12". Pasting "3a45" drops the letter and puts "345" in its place,
  // which gives "1345".
  line_->setSelection(1, 1);
  RightClickAndChoose("&Paste");
  EXPECT_EQ(beats_->GetSpinner().GetEdit().GetWindowText(), "1345");
  EXPECT_EQ(line_->text(), "1345");

  // Select All shows in the widget.
  line_->setCursorPosition(0);
  RightClickAndChoose("Select &All");
  EXPECT_EQ(line_->selectedText(), "1345");

  // An emptied desktop clipboard must read as no text at all, not as an empty string.
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(clipboard_.GetText(), std::nullopt);
}

}  // namespace
}  // namespace qthost
