/*
 * Runs the program's window-tree dialogs through Qt and checks both sides, the widgets the user
 * sees and the model controls behind them. Dialogs come from the templates below;
 * dialogs_->WidgetOf() leads from a model window to its widget. Since DoModal() blocks, a modal
 * test first hands its actions to Steps(), which run while the dialog is open, and checks the
 * results after it returns. The list tests change models in bursts and compare the widgets, and
 * the message box tests queue a zero timer that answers the box from inside its own loop.
 */
#include "qt/qt_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/progress_window.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/items_dlg.h"
#include "dialogs/property_sheet.h"
#include "dialogs/wait_dlgs.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "qt/canvas_host.h"
#include "qt/dialog_host_test.h"
#include "qt/event_pump.h"
#include "qt/focus_shots.h"
#include "qt/qt_prompt.h"
#include "qt/qt_test_app.h"
#include "qt/screenshot.h"
#include "support/screen_grab.h"
#include "win/controls.h"
#include "win/data_exchange.h"
#include "win/dialog.h"
#include "win/prompt.h"
#include "win/property_sheet.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// These ids tie a template's control to the data exchange and the lookups in the tests; labels
// that are not looked up have -1.
constexpr int kCalibrationId = 1226;
constexpr int kNameId = 1227;
constexpr int kCheckId = 1064;

constexpr win::ControlTemplate kTapePage[] = {
    {-1, win::ControlKind::kStatic, "Calibration length (0..30):", 7, 9, 100, 8},
    {kCalibrationId, win::ControlKind::kEdit, "", 110, 7, 40, 12},
    {kCheckId, win::ControlKind::kCheckBox, "Convert automatically", 7, 26, 120, 10},
};
constexpr win::ControlTemplate kUserPage[] = {
    {-1, win::ControlKind::kStatic, "User name:", 7, 9, 60, 8},
    {kNameId, win::ControlKind::kEdit, "", 70, 7, 120, 12},
};
constexpr int kListId = 1300;
constexpr int kComboId = 1301;
constexpr int kViewId = 1302;
constexpr win::ControlTemplate kListsDialog[] = {
    {kListId, win::ControlKind::kListBox, "", 7, 7, 100, 80},
    {kComboId, win::ControlKind::kComboDropList, "", 115, 7, 100, 80},
    {kViewId, win::ControlKind::kListView, "", 7, 95, 208, 80},
};
// One of each control that takes the focus, and the dialog's buttons.
constexpr win::ControlTemplate kFocusDialog[] = {
    {1310, win::ControlKind::kPushButton, "Apply", 7, 7, 50, 14},
    {1311, win::ControlKind::kCheckBox, "Automatic", 7, 27, 80, 10},
    {1312, win::ControlKind::kRadioButton, "First", 7, 41, 60, 10, 0, win::kCtlGroup},
    {1313, win::ControlKind::kRadioButton, "Second", 70, 41, 60, 10},
    {1314, win::ControlKind::kComboDropList, "", 7, 56, 100, 80, 0, win::kCtlGroup},
    {1315, win::ControlKind::kSlider, "", 7, 74, 100, 15},
    {1316, win::ControlKind::kEdit, "", 7, 94, 100, 12},
    {1317, win::ControlKind::kEdit, "", 7, 110, 146, 30, win::kEsMultiline},
    {win::kIdOk, win::ControlKind::kDefPushButton, "OK", 7, 146, 50, 14},
    {win::kIdCancel, win::ControlKind::kPushButton, "Cancel", 62, 146, 50, 14},
};
// A labelled field whose label's access key gives it the keys.
constexpr int kLengthId = 1320;
constexpr win::ControlTemplate kLabelledFieldDialog[] = {
    {-1, win::ControlKind::kStatic, "&Length:", 7, 9, 40, 8},
    {kLengthId, win::ControlKind::kEdit, "12", 50, 7, 60, 12},
    {win::kIdOk, win::ControlKind::kDefPushButton, "OK", 7, 26, 50, 14},
};
// The classes and tests below name a dialog by the number in the first column. The last value is
// true for the two property pages and false for the dialogs that stand alone.
constexpr win::DialogTemplate kPages[] = {{700, "Tape", 212, 120, kTapePage, true},
                                          {701, "User", 212, 120, kUserPage, true},
                                          {702, "Lists", 222, 185, kListsDialog, false},
                                          {703, "Focus", 160, 168, kFocusDialog, false},
                                          {704, "Length", 120, 46, kLabelledFieldDialog, false}};

class TapePage : public win::PropertyPage {
 public:
  TapePage() : win::PropertyPage(700) {}
  // The tests rely on these values: the field opens with 12 and the box ticked, and the sheet test
  // leaves 30 and 0.
  int calibration = 12;
  int automatic = 1;

 protected:
  // One function serves both directions, from the members to the controls and back. The range
  // check directly follows the exchange of the value it checks, which is how 31 is refused before
  // the page can be left.
  void DoDataExchange(win::DataExchange& dx) override {
    win::DdxText(dx, kCalibrationId, calibration);
    win::DdvMinMaxInt(dx, calibration, 0, 30);
    win::DdxCheck(dx, kCheckId, automatic);
  }
};

class UserPage : public win::PropertyPage {
 public:
  UserPage() : win::PropertyPage(701) {}
  std::string name = "Dr. Weber";

 protected:
  void DoDataExchange(win::DataExchange& dx) override {
    win::DdxText(dx, kNameId, name);
    win::DdvMaxChars(dx, name, 40);
  }
};

// Returns the first descendant of type T, or null. A text is compared for button types only and
// must match exactly, spaces included; for other types a text that is not empty finds nothing.
template <typename T>
T* Find(QWidget* root, const QString& text = {}) {
  for (T* widget : root->findChildren<T*>()) {
    if (text.isEmpty()) return widget;
    if constexpr (std::is_base_of_v<QAbstractButton, T>) {
      if (widget->text() == text) return widget;
    }
  }
  return nullptr;
}

class QtDialogTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { win::Templates().Add(pack, kPages); }

  // The texts of the prompts shown so far, oldest first.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& asked : prompt_.Log()) out.push_back(asked.text);
    return out;
  }
};

// Follows one sheet from opening to OK. A wrong value must keep the first page open against both a
// tab click and the OK button; then a valid value and Enter close the sheet and write the members.
TEST_F(QtDialogTest, APropertySheetShowsAsWidgetsAndItsPageRefusesAWrongValue) {
  TapePage tape;
  UserPage user;
  TPropertySheet sheet("Options");
  sheet.AddPage(tape);
  sheet.AddPage(user);
  sheet.SetApplyButton(false);
  QWidget* window = nullptr;
  Steps({
      [&] {
        window = dialogs_->WidgetOf(sheet);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Options");
      },
      [&] {
        auto* tabs = dynamic_cast<win::TabControl*>(sheet.GetDlgItem(win::kIdSheetTab));
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(dialogs_->WidgetOf(*tabs), nullptr);
        EXPECT_EQ(tabs->GetItemCount(), 2);
        EXPECT_EQ(tabs->GetItemText(1), "User");
      },
      [&] {
        // Neither page template has this button, so it comes from the sheet itself.
        EXPECT_NE(Find<QPushButton>(window, "Play"), nullptr);
        auto* field = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(*tape.GetDlgItem(kCalibrationId)));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "12");
      },
      [&] {
        auto* box = qobject_cast<QCheckBox*>(dialogs_->WidgetOf(*tape.GetDlgItem(kCheckId)));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        testing_support::SaveScreenshot(*window, "property_sheet");
      },
      [&] {
        // The user types 31 and clicks another tab, then OK: both refused, the page stays.
        auto* field = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(*tape.GetDlgItem(kCalibrationId)));
        field->selectAll();
        QTest::keyClicks(field, "31");
        // What is typed into the widget must reach the model control at once, before any button is
        // pressed.
        EXPECT_EQ(tape.GetDlgItemText(kCalibrationId), "31");
        auto* tabs = dynamic_cast<win::TabControl*>(sheet.GetDlgItem(win::kIdSheetTab));
        // The tab strip is one widget with no child for each tab, so the click is aimed at the
        // middle of the second tab's rectangle.
        const gfx::Rect user_tab = tabs->TabRect(1);
        QTest::mouseClick(dialogs_->WidgetOf(*tabs), Qt::LeftButton, {},
                          QPoint((user_tab.left + user_tab.right) / 2, (user_tab.top + user_tab.bottom) / 2));
        EXPECT_EQ(tabs->GetCurSel(), 0);
        // A refused change must not even create the second page's window.
        EXPECT_FALSE(user.IsWindow());
        QTest::mouseClick(Find<QPushButton>(window, "OK"), Qt::LeftButton);
        EXPECT_FALSE(sheet.Ended());
        EXPECT_EQ(sheet.GetActivePage(), &tape);
        // One message for the tab click and one for OK; a check that ran twice for either would
        // add a third.
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter an integer between 0 and 30.",
                                                        "Please enter an integer between 0 and 30."}));
      },
      [&] {
        auto* field = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(*tape.GetDlgItem(kCalibrationId)));
        field->selectAll();
        QTest::keyClicks(field, "30");
        QTest::mouseClick(qobject_cast<QCheckBox*>(dialogs_->WidgetOf(*tape.GetDlgItem(kCheckId))),
                          Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Return);  // Enter: the sheet's default button
      },
      [&] {
        // If Enter did not close the sheet, this does. DoModal() then returns kIdCancel and the
        // test fails instead of waiting for ever.
        if (!sheet.Ended()) sheet.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  EXPECT_EQ(tape.calibration, 30);
  EXPECT_EQ(tape.automatic, 0);
  EXPECT_EQ(user.name, "Dr. Weber");  // never shown
  EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / "property_sheet.png"));
}

using testing_support::FocusShot;
using testing_support::ShootFocus;

// Goes by the exact class name, so it holds for any plain QWidget, and Qt's own controls report
// their own names. Null gives false.
bool IsTabStrip(const QWidget* widget) {
  return widget != nullptr && std::string(widget->metaObject()->className()) == "QWidget";
}

// The controls that show the focus by a mark: buttons, combo boxes, sliders, fields of one line
// and of several (a caret alone is too little to find), and the tab strip, which the window tree
// draws on a plain widget.
bool TakesAFocusMark(const QWidget* widget) {
  // The focus may be null in a shot. qobject_cast passes null through and IsTabStrip() checks for
  // it, so the answer is then false.
  return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QSlider*>(widget) != nullptr || IsTabStrip(widget);
}

// Each control that held the focus in one picture against the next one, where the focus had
// moved on: the pixels that changed with the focus must make a mark of at least 3:1 contrast
// against what they cover, along at least a quarter of the control's outline, and it is the
// window tree's key mark, two solid lines wide.
// The pixels of a part that changed with the focus by at least 3:1 contrast.
int StrongPixels(const QImage& with_focus, const QImage& without_focus, const QRect& part) {
  // The part must lie inside both pictures, as pixel() needs valid coordinates. QRect's right and
  // bottom are inclusive, hence <= in the loops. Equal pixels are skipped before the contrast is
  // worked out.
  int strong = 0;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      const QRgb with = with_focus.pixel(x, y);
      const QRgb without = without_focus.pixel(x, y);
      strong += with != without && testsupport::ContrastRatio(with, without) >= 3.0 ? 1 : 0;
    }
  }
  return strong;
}

// Compares each shot with the next one, so the last serves only as the picture without the focus.
// Pairs in which the focus did not move, or lay on something that shows no mark, are passed over.
void ExpectFocusMarks(const std::vector<FocusShot>& shots) {
  int checked = 0;
  // Adding to i rather than subtracting from the unsigned size keeps an empty list from wrapping
  // round.
  for (size_t i = 0; i + 1 < shots.size(); ++i) {
    const FocusShot& held = shots[i];
    const FocusShot& after = shots[i + 1];
    if (!TakesAFocusMark(held.focus) || held.focus == after.focus) continue;
    SCOPED_TRACE(testing::Message() << "step " << i << ": " << held.focus->metaObject()->className());
    ++checked;
    // The shot's place has a margin of three pixels and can reach past the window's edge, so it is
    // cut to the picture.
    const QRect part = held.place.intersected(held.image.rect());
    const int strong = StrongPixels(held.image, after.image, part);
    // Half the control's outline, or a tab's for a tab strip (its mark rounds the current tab).
    const int outline = held.focus->width() + held.focus->height();
    // Width plus height is half the way round, so half of that is a quarter of the outline, with a
    // cap for large controls. A 30 x 20 control needs 25 strong pixels and 12 squares; a 100 x 20
    // one would need 60 and 30 but is held to 40 and 20.
    EXPECT_GE(strong, std::min(outline / 2, 40)) << "too faint or no focus mark on a control of "
                                                 << held.focus->width() << "x" << held.focus->height();
    EXPECT_GE(testing_support::KeyMarkSquares(held.image, after.image, part), std::min(outline / 4, 20))
        << "the mark is not two lines of the key mark colour on a control of " << held.focus->width() << "x"
        << held.focus->height();
  }
  // Passing pairs over must not let the test succeed with nothing compared.
  EXPECT_GE(checked, 3);
}

// The focus shows on every kind of control from the moment the dialog opens, and moves with Tab.
TEST_F(QtDialogTest, TheFocusShowsAStrongMarkOnEveryControlFromTheStart) {
  win::Dialog dialog(703, nullptr);
  std::vector<FocusShot> shots;
  Steps({[&] {
    QWidget* window = dialogs_->WidgetOf(dialog);
    ASSERT_NE(window, nullptr);
    // Taken before any key is pressed, so the mark has to be there when the dialog opens. Ten Tabs
    // follow, which makes eleven shots.
    shots.push_back(ShootFocus(window));
    for (int i = 0; i < 10; ++i) {
      // The key goes to whichever widget holds the focus now, as a real key press would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      shots.push_back(ShootFocus(window));
    }
    for (size_t i = 0; i < shots.size(); ++i) {
      const FocusShot& shot = shots[i];
      qthost::testing_support::SaveScreenshot(shot.image, "focus_mark_" + std::to_string(i));
    }
    dialog.EndDialog(win::kIdCancel);
  }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(shots.front().focus, nullptr) << "the dialog's first control takes the focus";
  // Asked separately, because ExpectFocusMarks() judges only the controls the walk reached and
  // would not miss one that Tab skipped.
  EXPECT_TRUE(std::any_of(shots.begin(), shots.end(), [](const FocusShot& shot) {
    return qobject_cast<const QPlainTextEdit*>(shot.focus) != nullptr;
  })) << "Tab passes the multi-line field by";
  ExpectFocusMarks(shots);
}

// A property sheet's tab strip, its pages' controls and its buttons, walked by Tab.
TEST_F(QtDialogTest, ThePropertySheetsTabStripAndButtonsShowTheFocus) {
  TapePage tape;
  UserPage user;
  win::PropertySheet sheet(std::string("Options"), nullptr);
  sheet.AddPage(tape);
  sheet.AddPage(user);
  std::vector<FocusShot> shots;
  Steps({[&] {
    QWidget* window = dialogs_->WidgetOf(sheet);
    ASSERT_NE(window, nullptr);
    shots.push_back(ShootFocus(window));
    // Seven Tabs and the opening shot give eight pictures of the first page, its sheet's buttons
    // and the tab strip.
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      shots.push_back(ShootFocus(window));
    }
    sheet.PressButton(win::kIdCancel);
  }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  bool tab_strip = false;
  // The marks check does not say which kinds of control it saw, so reaching the strip is noted on
  // its own.
  for (const FocusShot& shot : shots) tab_strip = tab_strip || IsTabStrip(shot.focus);
  EXPECT_TRUE(tab_strip) << "Tab reaches the tab strip";
  ExpectFocusMarks(shots);
}

// BeginModal() returns at once, unlike DoModal(), so the test acts on the window in plain order
// and pumps the messages itself.
TEST_F(QtDialogTest, TheProgressWindowShowsItsTextBarAndCancel) {
  win::Window main;
  ASSERT_TRUE(main.Create(nullptr, {0, 0, 800, 600}, win::kWsCaption | win::kWsVisible, 0, "Main"));
  win::Windows().SetMainWindow(&main);
  CProgressWindow progress(&main, "Writing BIN - File", false);
  ASSERT_TRUE(progress.BeginModal("Progress", false));
  progress.SetRange(0, 101, 1);
  progress.SetText("%s", "00012.QRS -> 00012.BIN");
  progress.SetPos(50);
  QWidget* window = dialogs_->WidgetOf(progress);
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  // The percentage is cut, not rounded: 50 of 101 is 49.5, shown as 49.
  EXPECT_EQ(window->windowTitle(), "Writing BIN - File [49%]");
  auto* bar = Find<QProgressBar>(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 101);
  EXPECT_EQ(bar->value(), 50);
  EXPECT_EQ(Find<QLabel>(window)->text(), "00012.QRS -> 00012.BIN");
  testing_support::SaveScreenshot(*window, "progress_window");
  EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / "progress_window.png"));
  // The user clicks Cancel while the owner pumps.
  QPushButton* cancel = Find<QPushButton>(window, " Cancel ");
  ASSERT_NE(cancel, nullptr);
  // The click is only queued here and happens inside PumpMessages(), where a user's click would
  // arrive.
  QTimer::singleShot(0, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
  int cancelled = 0;
  // Stops at the first pump that reports the cancel. The limit of 50 makes a lost click fail the
  // test rather than hang it.
  for (int i = 0; i < 50 && cancelled == 0; ++i) cancelled = progress.PumpMessages(true);
  EXPECT_NE(cancelled, 0);
  // Cancelling must also have closed the window.
  EXPECT_FALSE(progress.IsWindow());
}

// The choice made in the tree widget has to come back through the dialog's members once Select
// ends it.
TEST_F(QtDialogTest, TheItemsListSelectsFromTheWidgets) {
  win::CommandTarget target;
  TItemsDlg items(&target, "Recorders found", "Device", 0);
  items.input = {"USB converter 1", "USB converter 2", "Serial COM1"};
  Steps({
      [&] {
        QWidget* window = dialogs_->WidgetOf(items);
        ASSERT_NE(window, nullptr);
        auto* tree = Find<QTreeWidget>(window);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->headerItem()->text(0), "Device");
        // The rows are then selected from the bottom up, while the result below is in list order:
        // the order of selecting must not matter.
        tree->clearSelection();
        tree->topLevelItem(2)->setSelected(true);
        tree->topLevelItem(1)->setSelected(true);
        QTest::mouseClick(Find<QPushButton>(window, "Select"), Qt::LeftButton);
      },
      [&] {
        // Ends the dialog if the click on Select did not, so that DoModal() returns.
        if (!items.Ended()) items.EndDialog(win::kIdCancel);
      },
  });
  EXPECT_EQ(items.DoModal(), win::kIdOk);
  EXPECT_EQ(items.selected, (std::vector<std::string>{"USB converter 2", "Serial COM1"}));
  // Row 2 is "Serial COM1", the lower of the two chosen rows, although it was selected first.
  EXPECT_EQ(items.last_selected, 2);
}

TEST_F(QtDialogTest, AWaitDialogEndsWhenItsWorkerPostsAndKeysDoNotEndIt) {
  // Both flags are shared between the worker's thread and this one, hence atomic.
  std::atomic<bool> release{false};
  std::atomic<bool> done{false};
  // The worker spins until the step below lets it go, so the work cannot finish before the keys
  // and the close have been tried.
  TWorkWaitDlg wait([&] {
    while (!release.load()) std::this_thread::yield();
    done = true;
  });
  Steps({[&] {
    QWidget* window = dialogs_->WidgetOf(wait);
    ASSERT_NE(window, nullptr);
    // Escape, Enter and closing the window each end an ordinary dialog; here none of them may
    // while the work runs.
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Return);
    window->close();
    EXPECT_FALSE(wait.Ended());
    // The worker's post wakes the event loop, which delivers it.
    release = true;
  }});
  // The 1 comes from the worker's end and not from a button. The flag is set as the last act of
  // the work, so it must be true by now.
  EXPECT_EQ(wait.DoModal(), 1);
  EXPECT_TRUE(done);
}

// A table floating over a screen hands the main menu's keys on from its widgets: F10, and Alt
// pressed and released alone, reach the window tree as they do from a window that draws itself;
// Alt with another key, Ctrl+Alt, AltGr and Shift+F10 do not.
TEST_F(QtDialogTest, F10AndALoneAltReachTheWindowTreeFromAWidget) {
  // Notes the Alt and F10 messages that come by and passes each one on, so the dialog behaves as
  // it would without the recording.
  class MenuKeysDialog : public win::Dialog {
   public:
    MenuKeysDialog() : win::Dialog(703) {}
    std::vector<std::pair<uint32_t, int>> seen;

   protected:
    bool PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) override {
      const auto key = static_cast<int>(wparam);
      // Character messages lie inside this range but carry a character code in wparam. A typed "y"
      // is 0x79, the same number as the Windows virtual key for F10, and would be taken for it.
      if (message >= win::kWmKeyDown && message <= win::kWmSysKeyUp && message != win::kWmChar &&
          (key == win::kVkMenu || key == win::kVkF10))
        seen.emplace_back(message, key);
      return win::Dialog::PreTranslateMessage(message, wparam, lparam);
    }
  };
  MenuKeysDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless());
  QCoreApplication::processEvents();
  // The radio button has a Qt widget of its own, so the keys reach Qt first and the host must hand
  // them on.
  auto* radio = dialogs_->WidgetOf(*dialog.GetDlgItem(1312));
  ASSERT_NE(radio, nullptr);
  using Seen = std::vector<std::pair<uint32_t, int>>;
  // Alt arrives as system key messages, F10 below as ordinary ones.
  const Seen lone_alt = {{win::kWmSysKeyDown, win::kVkMenu}, {win::kWmSysKeyUp, win::kVkMenu}};
  // Keys as the platform sends them; Qt's test keys know no AltGr.
  struct Stroke {
    bool press;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  // Sends each stroke straight to the radio button with exactly the modifiers given, which differ
  // between the press and the release of Alt.
  const auto keys = [&](std::initializer_list<Stroke> strokes) {
    for (const Stroke& stroke : strokes) {
      QKeyEvent event(stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key, stroke.modifiers);
      QApplication::sendEvent(radio, &event);
    }
  };
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  struct Case {
    const char* name;
    std::function<void()> keys;
    Seen want;
  };
  // The cases with an empty list expect not even Alt's key-down. The press can therefore be handed
  // on only once the release has shown that no other key came between.
  const Case cases[] = {
      {"F10",
       [&] { QTest::keyClick(radio, Qt::Key_F10); },
       {{win::kWmKeyDown, win::kVkF10}, {win::kWmKeyUp, win::kVkF10}}},
      {"Shift+F10", [&] { QTest::keyClick(radio, Qt::Key_F10, Qt::ShiftModifier); }, {}},
      {"Alt alone",
       [&] {
         keys({{true, Qt::Key_Alt, alt}, {false, Qt::Key_Alt, {}}});
       },
       lone_alt},
      {"Alt with Down between",
       [&] {
         keys({{true, Qt::Key_Alt, alt},
               {true, Qt::Key_Down, alt},
               {false, Qt::Key_Down, alt},
               {false, Qt::Key_Alt, {}}});
       },
       {}},
      {"Ctrl+Alt",
       [&] {
         keys({{true, Qt::Key_Control, ctrl},
               {true, Qt::Key_Alt, ctrl | alt},
               {false, Qt::Key_Alt, ctrl},
               {false, Qt::Key_Control, {}}});
       },
       {}},
      {"AltGr",
       [&] {
         keys({{true, Qt::Key_AltGr, {}}, {false, Qt::Key_AltGr, {}}});
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one dialog, so what the case before recorded is dropped.
    dialog.seen.clear();
    c.keys();
    EXPECT_EQ(dialog.seen, c.want);
  }
  dialog.DestroyWindow();
}

// The label's access key selects all of its field, also when the field has the keys already
// and the caret sits in it: typing then replaces the text. What the user types and selects in
// the widget stays theirs.
TEST_F(QtDialogTest, ALabelsAccessKeySelectsItsFieldSoTypingReplacesIt) {
  // The label stands just before the edit field in the template, and its "&L" makes the key Alt+L.
  win::Dialog dialog(704);
  ASSERT_TRUE(dialog.CreateModeless());
  QCoreApplication::processEvents();
  auto* field = qobject_cast<QLineEdit*>(dialogs_->WidgetOf(*dialog.GetDlgItem(kLengthId)));
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->text(), "12");
  // The cases share one field and build on each other: "12" becomes "7", then "345", then End and
  // 5 make "3455", which "6,5" replaces.
  struct Case {
    const char* name;
    std::vector<Qt::Key> before;  // keys the user pressed in the field before Alt+L
    const char* typed;
    const char* want;
  };
  const Case cases[] = {
      {"caret at the end", {Qt::Key_End}, "7", "7"},
      {"caret at the start", {Qt::Key_Home}, "345", "345"},
      {"after typing of their own", {Qt::Key_End, Qt::Key_5}, "6,5", "6,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Qt::Key key : c.before) QTest::keyClick(field, key);
    // Lets the keys' effects settle first, so that Alt+L meets a field that has the focus and a
    // caret but no selection.
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_L, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->selectedText(), field->text()) << "Alt+L left part of the field unselected";
    // Each character in its own round of the event loop, as the user types them.
    for (const char* ch = c.typed; *ch != '\0'; ++ch) {
      // The pause between characters matters. If the field were selected again after the first
      // one, the next would replace it, and "345" would end as "5".
      QTest::keyClicks(field, QString(QChar(*ch)));
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(field->text().toStdString(), c.want);
    // The model's text has to follow the widget's.
    EXPECT_EQ(dialog.GetDlgItemText(kLengthId), c.want);
  }
  // The user's own selection: Shift+Home then a key replaces only what they chose.
  QTest::keyClick(field, Qt::Key_Home);
  // The field holds "6,5". The caret goes behind the 6 and Shift+End selects ",5", so typing 0
  // gives "60"; had the whole field been selected again, just "0" would be left.
  QTest::keyClick(field, Qt::Key_Right);
  QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  QTest::keyClicks(field, "0");
  QCoreApplication::processEvents();
  EXPECT_EQ(field->text().toStdString(), "60");
  dialog.DestroyWindow();
}

// A modeless dialog with a list box, a drop-down list and a list view, shown through the host.
class ListSyncTest : public QtDialogTest {
 protected:
  // Creates the main window, then the dialog it owns, and fetches the three controls. An event
  // round at the end shows the columns before a test begins, so later sync counts start from a
  // settled state.
  void SetUp() override {
    QtDialogTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 800, 600}, win::kWsCaption | win::kWsVisible, 0, "Main"));
    win::Windows().SetMainWindow(&main_);
    ASSERT_TRUE(dialog_.CreateModeless(&main_));
    list_ = dynamic_cast<win::ListBox*>(dialog_.GetDlgItem(kListId));
    // The cast gives null if the template made another kind of control, which the checks below
    // catch.
    combo_ = dynamic_cast<win::ComboBox*>(dialog_.GetDlgItem(kComboId));
    view_ = dynamic_cast<win::ListView*>(dialog_.GetDlgItem(kViewId));
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(combo_, nullptr);
    ASSERT_NE(view_, nullptr);
    view_->InsertColumn(0, "Name", win::kLvcfmtLeft, 100);
    view_->InsertColumn(1, "Size", win::kLvcfmtLeft, 60);
    QCoreApplication::processEvents();
  }
  // The dialog goes before the main window that owns it. Either may already be gone, hence the
  // checks.
  void ReleaseBeforeWindows() override {
    if (dialog_.IsWindow()) dialog_.DestroyWindow();
    if (main_.IsWindow()) main_.DestroyWindow();
  }

  // The widget is looked up anew on each call, so the comparison does not depend on a pointer kept
  // from before a change.
  QListWidget* ListWidget() { return qobject_cast<QListWidget*>(dialogs_->WidgetOf(*list_)); }
  QComboBox* ComboWidget() { return qobject_cast<QComboBox*>(dialogs_->WidgetOf(*combo_)); }
  QTreeWidget* ViewWidget() { return qobject_cast<QTreeWidget*>(dialogs_->WidgetOf(*view_)); }

  // The rows and the choice the widgets show are the models' ones.
  void ExpectWidgetsShowTheModels() {
    QListWidget* list = ListWidget();
    // The count is asserted before the loop, because item(i) is null past the end of a shorter
    // widget.
    ASSERT_EQ(list->count(), list_->GetCount());
    for (int i = 0; i < list_->GetCount(); ++i)
      EXPECT_EQ(list->item(i)->text().toStdString(), list_->GetText(i)) << i;
    // With nothing chosen, both sides give -1.
    EXPECT_EQ(list->currentRow(), list_->GetCurSel());
    QComboBox* combo = ComboWidget();
    ASSERT_EQ(combo->count(), combo_->GetCount());
    for (int i = 0; i < combo_->GetCount(); ++i)
      EXPECT_EQ(combo->itemText(i).toStdString(), combo_->GetLBText(i)) << i;
    EXPECT_EQ(combo->currentIndex(), combo_->GetCurSel());
    QTreeWidget* tree = ViewWidget();
    ASSERT_EQ(tree->topLevelItemCount(), view_->GetItemCount());
    for (int i = 0; i < view_->GetItemCount(); ++i) {
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(tree->topLevelItem(i)->text(c).toStdString(), view_->GetItemText(i, c)) << i << "," << c;
      }
      // The tree is compared by selection row by row, not by one current row as the other two are.
      EXPECT_EQ(tree->topLevelItem(i)->isSelected(), view_->GetItemState(i, win::kLvisSelected) != 0) << i;
    }
  }

  win::Window main_;
  win::Dialog dialog_{702};
  // Not owned here: the controls belong to the dialog, and these pointers hold only while it
  // exists.
  win::ListBox* list_ = nullptr;
  win::ComboBox* combo_ = nullptr;
  win::ListView* view_ = nullptr;
};

// Plays the same steps on the list box, the drop-down list and the list view. Each widget is
// compared with its own model, so the three need not agree with one another, for instance on
// whether a changed row stays chosen.
TEST_F(ListSyncTest, AnyMixOfRowChangesLeavesTheWidgetsEqualToTheModels) {
  enum class Op { kInsert, kDelete, kReset, kChange, kSelect };
  struct Step {
    Op op;
    // A row of -1 appends; any other is the place of the new or affected row at that step.
    int row;
    const char* text = "";
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // If false, the whole list of steps is caught up on at once, which tests how the changes
    // combine: the row numbers in early changes no longer fit the final rows.
    bool sync_between = false;  // let the widgets catch up after every step
  };
  // Two cases traced. Inserting "b" and "c" at 0 and "d" at 1 before "a" leaves c, d, b, a.
  // Inserting "b" before "a", changing row 1, deleting row 0 and inserting "c" at 1 leaves a2, c.
  const std::vector<Case> cases = {
      {"appends then selects",
       {{Op::kInsert, -1, "a"}, {Op::kInsert, -1, "b"}, {Op::kInsert, -1, "c"}, {Op::kSelect, 1}}},
      {"inserts at the front move the choice",
       {{Op::kInsert, -1, "a"},
        {Op::kSelect, 0},
        {Op::kInsert, 0, "b"},
        {Op::kInsert, 0, "c"},
        {Op::kInsert, 1, "d"}}},
      {"a row inserted then changed then deleted",
       {{Op::kInsert, -1, "a"},
        {Op::kInsert, 0, "b"},
        {Op::kChange, 1, "a2"},
        {Op::kDelete, 0},
        {Op::kInsert, 1, "c"}}},
      {"deleting the chosen row clears the choice",
       {{Op::kInsert, -1, "a"},
        {Op::kInsert, -1, "b"},
        {Op::kInsert, -1, "c"},
        {Op::kSelect, 1},
        {Op::kDelete, 1}},
       true},
      {"deleting above the choice moves it",
       {{Op::kInsert, -1, "a"},
        {Op::kInsert, -1, "b"},
        {Op::kInsert, -1, "c"},
        {Op::kSelect, 2},
        {Op::kDelete, 0}},
       true},
      {"a reset in the middle of a burst",
       {{Op::kInsert, -1, "a"},
        {Op::kSelect, 0},
        {Op::kReset, 0},
        {Op::kInsert, -1, "x"},
        {Op::kInsert, 0, "y"},
        {Op::kChange, 0, "y2"}}},
      {"a reset after the widgets caught up, then a selection",
       {{Op::kInsert, -1, "a"},
        {Op::kInsert, -1, "b"},
        {Op::kReset, 0},
        {Op::kInsert, -1, "c"},
        {Op::kSelect, 0}},
       true},
      {"changes on rows already shown",
       {{Op::kInsert, -1, "a"},
        {Op::kInsert, -1, "b"},
        {Op::kChange, 1, "b2"},
        {Op::kChange, 0, "a2"},
        {Op::kDelete, 1},
        {Op::kInsert, 0, "z"},
        {Op::kSelect, 1}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the models starts each case afresh, and the widgets must show that before the first
    // step.
    list_->ResetContent();
    combo_->ResetContent();
    view_->DeleteAllItems();
    ExpectWidgetsShowTheModels();
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Op::kInsert:
          list_->InsertString(step.row, step.text);
          combo_->InsertString(step.row, step.text);
          // InsertItem() returns the row it really used, which the second column needs because the
          // step may say -1. The added mark makes the columns differ, so swapped ones show.
          view_->SetItemText(view_->InsertItem(step.row, step.text), 1, std::string(step.text) + "!");
          break;
        case Op::kDelete:
          list_->DeleteString(step.row);
          combo_->DeleteString(step.row);
          view_->DeleteItem(step.row);
          break;
        case Op::kReset:
          list_->ResetContent();
          combo_->ResetContent();
          view_->DeleteAllItems();
          break;
        case Op::kChange:
          // List boxes change a row's text by replacing it.
          list_->DeleteString(step.row);
          // Goes back to the index just freed, so the other rows keep their places. The list box
          // may lose its choice in between, and its widget has to follow.
          list_->InsertString(step.row, step.text);
          combo_->DeleteString(step.row);
          combo_->InsertString(step.row, step.text);
          view_->SetItemText(step.row, 0, step.text);
          view_->SetItemText(step.row, 1, std::string(step.text) + "?");
          break;
        case Op::kSelect:
          list_->SetCurSel(step.row);
          combo_->SetCurSel(step.row);
          // The same two bits are given as state and as mask, so both are set and other state bits
          // are left alone.
          view_->SetItemState(step.row, win::kLvisSelected | win::kLvisFocused,
                              win::kLvisSelected | win::kLvisFocused);
          break;
      }
      if (c.sync_between) QCoreApplication::processEvents();
    }
    // No event round comes after the last step of a case that does not sync in between, so the
    // lookups in this check are expected to give widgets that are already up to date.
    ExpectWidgetsShowTheModels();
  }
}

// Changes made in one go must cost one sync, whatever their number, and none before control
// returns to the event loop.
TEST_F(ListSyncTest, ABurstOfInsertsIsOneSyncWhenTheEventLoopRuns) {
  // The widgets are fetched before the burst and only these pointers are used afterwards, so that
  // no new lookup can update them early.
  QListWidget* list = ListWidget();
  QTreeWidget* tree = ViewWidget();
  const uint64_t before = dialogs_->SyncCount();
  for (int i = 0; i < 1000; ++i) list_->AddString("row " + std::to_string(i));
  // Nothing is synced while the handler still runs.
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(dialogs_->SyncCount(), before);
  QCoreApplication::processEvents();
  // One more exactly: the thousand rows share a single sync.
  EXPECT_EQ(dialogs_->SyncCount(), before + 1);
  ASSERT_EQ(list->count(), 1000);
  EXPECT_EQ(list->item(999)->text(), "row 999");

  const uint64_t view_before = dialogs_->SyncCount();
  // Each row brings two changes, an insert and a text. Inserting at 0 turns the order round, so
  // "999" ends on top and "0" at row 999.
  for (int i = 0; i < 1000; ++i) view_->SetItemText(view_->InsertItem(0, std::to_string(i)), 1, "x");
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs_->SyncCount(), view_before + 1);
  ASSERT_EQ(tree->topLevelItemCount(), 1000);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "999");
  EXPECT_EQ(tree->topLevelItem(999)->text(1), "x");
}

// Rows added by the program must not disturb what the user did in the widgets. There are enough
// rows for both to scroll.
TEST_F(ListSyncTest, ASyncKeepsTheUsersChoiceAndScrollPosition) {
  for (int i = 0; i < 300; ++i) {
    list_->AddString("row " + std::to_string(i));
    view_->InsertItem(-1, "row " + std::to_string(i));
  }
  QListWidget* list = ListWidget();
  QTreeWidget* tree = ViewWidget();
  QCoreApplication::processEvents();
  // The user picks a row in each and scrolls elsewhere.
  list->setCurrentRow(150);
  // A choice made in the widget reaches the model at once, without an event round.
  EXPECT_EQ(list_->GetCurSel(), 150);
  tree->setCurrentItem(tree->topLevelItem(120));
  EXPECT_EQ(view_->GetNextItem(-1, win::kLvniSelected), 120);
  // Whatever the choice set off is finished before the scroll positions are set.
  QCoreApplication::processEvents();
  // Far from the chosen rows 150 and 120, so a sync that scrolled to the current row would be
  // noticed.
  list->verticalScrollBar()->setValue(40);
  tree->verticalScrollBar()->setValue(30);

  // The program adds rows at the end and renames one.
  for (int i = 0; i < 50; ++i) {
    list_->AddString("more " + std::to_string(i));
    view_->InsertItem(-1, "more " + std::to_string(i));
  }
  view_->SetItemText(5, 0, "renamed");
  QCoreApplication::processEvents();
  // 300 rows and 50 more. They were added at the end and the rename moved nothing, so rows 150 and
  // 120 are still the chosen ones.
  EXPECT_EQ(list->count(), 350);
  EXPECT_EQ(list->currentRow(), 150);
  EXPECT_EQ(list->verticalScrollBar()->value(), 40);
  EXPECT_EQ(tree->topLevelItemCount(), 350);
  EXPECT_EQ(tree->topLevelItem(5)->text(0), "renamed");
  EXPECT_TRUE(tree->topLevelItem(120)->isSelected());
  // Being selected and being current are separate in a tree widget; both must survive.
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(120));
  EXPECT_EQ(tree->verticalScrollBar()->value(), 30);
}

// Each Add() raises the revision by one, and a reader passes the revision it last saw. Since()
// fills the list with what came later, or returns false when the reader has to rebuild from the
// model.
TEST(RowChangeLog, ReadersGetTheChangesAfterTheirRevisionOrRebuildWhenTooFarBehind) {
  win::RowChangeLog log;
  std::vector<win::RowChangeLog::Change> changes;
  log.Add(win::RowChangeLog::Kind::kInserted, 0);
  log.Add(win::RowChangeLog::Kind::kChanged, 0);
  // Two changes are logged, so a reader at 1 has missed only the second.
  ASSERT_TRUE(log.Since(1, changes));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, win::RowChangeLog::Kind::kChanged);
  // A reader that is up to date gets an empty list; the change from the call before is not left in
  // it.
  ASSERT_TRUE(log.Since(log.Revision(), changes));
  EXPECT_TRUE(changes.empty());
  // A reset makes what came before moot: a reader before it starts again.
  log.Add(win::RowChangeLog::Kind::kReset, 7);
  // The reset is revision 3. A reader at 1 has also missed revision 2 from before the reset, so it
  // is refused, while one at 2 gets the reset alone.
  EXPECT_FALSE(log.Since(1, changes));
  ASSERT_TRUE(log.Since(2, changes));
  ASSERT_EQ(changes.size(), 1u);
  // A reset concerns no single row, so the 7 passed in is not kept.
  EXPECT_EQ(changes[0].row, -1);
  const uint64_t reader = log.Revision();
  // The <= adds one change more than the log holds, so the first one this reader needs has been
  // dropped.
  for (size_t i = 0; i <= win::RowChangeLog::kCapacity; ++i) log.Add(win::RowChangeLog::Kind::kInserted, 0);
  EXPECT_FALSE(log.Since(reader, changes));
  // A revision the log has not reached yet is refused as well.
  EXPECT_FALSE(log.Since(log.Revision() + 1, changes));
}

// The pattern list inside a name's brackets is replaced by one built from the patterns: "*.QRS"
// becomes "*.QRS *.qrs", the given case first, as Qt's filters may tell the cases apart. "*.*"
// becomes "*", which also takes names without a dot, and the closing bars add no empty filter.
TEST(QtPrompt, FiltersKeepTheirNamesAndMatchBothCases) {
  struct Case {
    const char* filter;
    const char* want;
  };
  const Case cases[] = {
      {"Recordings (*.QRS)|*.QRS|All files (*.*)|*.*||", "Recordings (*.QRS *.qrs);;All files (*)"},
      {"PDF files|*.pdf||", "PDF files (*.pdf *.PDF)"},
      {"Exchange files (*.kzt;*.khi)|*.kzt;*.khi||", "Exchange files (*.kzt *.KZT *.khi *.KHI)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(QtFileFilter(c.filter).toStdString(), c.want);
  }
}

TEST(QtPrompt, MessageBoxesAnswerWithTheButtonChosenAndDefaultToTheSecondWhenAsked) {
  testing_support::TestApp();
  QtPrompt prompt;
  struct Case {
    unsigned style;
    int key;
    int want;
  };
  // Enter answers with the default button, so the first two cases differ only in the flag that
  // makes No the default. Escape stands for Cancel.
  const Case cases[] = {
      {win::kMbYesNo | win::kMbIconQuestion, Qt::Key_Return, win::kIdYes},
      {win::kMbYesNo | win::kMbIconQuestion | win::kMbDefButton2, Qt::Key_Return, win::kIdNo},
      {win::kMbYesNoCancel, Qt::Key_Escape, win::kIdCancel},
      {win::kMbOk | win::kMbIconExclamation, Qt::Key_Return, win::kIdOk},
      {win::kMbRetryCancel | win::kMbIconStop, Qt::Key_Return, win::kIdRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    QString shown;
    // Queued before MessageBox() blocks, so it fires inside the box's own loop, where the box is
    // the active modal window.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->text();
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    EXPECT_EQ(prompt.MessageBox("Save the changes?", "ZK-470", c.style), c.want);
    EXPECT_EQ(shown, "Save the changes?");
  }
}

// The buttons speak the chosen language, also while a command loads the program's own resources
// (the question above them is the chosen language's).
TEST(QtPrompt, MessageBoxButtonsSpeakTheChosenLanguage) {
  testing_support::TestApp();
  QtPrompt prompt;
  platform::ResourcePack german("ZK470Ger");
  win::AddWindowSystemResources(german);
  // The program's own pack gets the same texts, so the second round could find button labels there
  // and still has to take the German ones.
  win::AddWindowSystemResources(platform::Resources().ExePack());
  platform::Resources().SetLanguagePack(&german);
  for (const bool own_resources : {false, true}) {
    SCOPED_TRACE(own_resources);
    // Empty in the first round. In the second it switches to the program's own resources until the
    // end of the round, so the switch is in force while the box is open.
    std::optional<platform::ScopedExeResources> own;
    if (own_resources) own.emplace();
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) shown << button->text();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    (void)prompt.MessageBox("Die Datei ist schon vorhanden! Überschreiben?", "ZK-470",
                            win::kMbYesNoCancel | win::kMbIconQuestion);
    // The order of the buttons depends on the platform's style, so they are sorted; "&" sorts
    // before letters, which puts the labels with access keys first.
    shown.sort();
    EXPECT_EQ(shown.join(",").toStdString(), "&Ja,&Nein,Abbrechen");
  }
  // The pack is a local variable, and the resources must not point to it after the test.
  platform::Resources().SetLanguagePack(nullptr);
}

// A short message under the program's long caption: the box is wide enough for the caption in
// a window manager's title bar, beside its icon and buttons.
TEST(QtPrompt, AShortMessageLeavesRoomForItsCaption) {
  testing_support::TestApp();
  QtPrompt prompt;
  const std::string caption = "KESTROVA ZK-470 Holter-ECG - 00001.QRS";
  int width = 0;
  int needed = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    width = box->width();
    // Measured in the box's own font while it is open, with 100 pixels added for the title bar's
    // icon and buttons.
    needed = box->fontMetrics().horizontalAdvance(QString::fromStdString(caption)) + 100;
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(prompt.MessageBox("Kein Drucker ausgewählt!", caption, win::kMbOk | win::kMbIconExclamation),
            win::kIdOk);
  EXPECT_GE(width, needed);
}

// The program keeps red in the low byte. 0x00CC8844 must open the dialog with red 0x44, green 0x88
// and blue 0xCC, and choosing red 1, green 2, blue 3 must return 0x00030201. Three different parts
// each way make a swap show.
TEST(QtPrompt, TheColourChooserSpeaksTheProgramsColourOrder) {
  testing_support::TestApp();
  QtPrompt prompt;
  QColor shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->currentColor();
    dialog->setCurrentColor(QColor(1, 2, 3));
    dialog->accept();
  });
  EXPECT_EQ(prompt.ChooseColor(0x00CC8844), 0x00030201u);
  EXPECT_EQ(shown, QColor(0x44, 0x88, 0xCC));
}

}  // namespace
}  // namespace qthost
