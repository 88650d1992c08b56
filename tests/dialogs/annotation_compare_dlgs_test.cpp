/*
 * Drives the annotation options dialog, the annotation compare dialog and the functions that add
 * rows to an option tree, and checks what they show, accept and hand back. Dialog tests queue
 * steps through Run, which then opens the dialog; RunCompare builds on it by settling the window,
 * running a check and pressing one button. Values travel through public members of the dialogs: a
 * test sets them before opening and reads them after closing. The row adder tests need no dialog:
 * they put a tree into a plain host window and add rows below one shared category.
 */
#include "dialogs/annotation_compare_dlgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_add_items.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "win/controls.h"
#include "win/data_exchange.h"
#include "win/messages.h"
#include "win/win_fixture.h"

namespace {

using controls::COptionTree;
using controls::COptionTreeCheckItem;
using controls::COptionTreeDateItem;
using controls::COptionTreeEditItem;
using controls::COptionTreeItem;
using win::testing_support::WinTest;

// Base fixture for both dialogs. SetUp registers their resources and creates a visible main window
// before a test constructs a dialog with it as parent; TearDown undoes this in reverse, so main_
// is gone before the base class takes down the window environment.
class AnnotationCompareTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddAnnotationCompareResources(platform::Resources().ExePack());
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void TearDown() override {
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // Runs the steps on the open dialog; the last one must end it.
  int Run(win::Dialog& dialog, std::vector<std::function<void(win::Window*)>> steps) {
    // The steps are queued first because DoModal returns only once the dialog has ended; queued
    // after it, they would come too late to drive this dialog.
    DriveModal(std::move(steps));
    return dialog.DoModal();
  }

  win::Window main_;
};

// 320

TEST_F(AnnotationCompareTest, OptionsDialogTakesSampleDifferencesFrom1To1000) {
  struct Case {
    const char* typed;
    bool accepted;
    long want;
    const char* message;  // the refusal shown
  };
  // The table below stores c_str() pointers into these two strings, so both must stay alive and
  // unchanged while the cases run. They come from the standard message formatter, which ties the
  // test to the message and its limits rather than to a fixed wording.
  const std::string range = win::FormatStandardMessage(win::kIdsParseIntRange, "1", "1000");
  const std::string not_a_number = win::FormatStandardMessage(win::kIdsParseInt, "");
  // 0 and 1001 lie just outside the range, 1 and 1000 on its ends. " 250 " shows that blanks
  // around a number are dropped. Refused cases want 0, the value the member had before the dialog
  // opened.
  const Case kCases[] = {
      {"0", false, 0, range.c_str()},
      {"1001", false, 0, range.c_str()},
      {"-5", false, 0, range.c_str()},
      {"abc", false, 0, not_a_number.c_str()},
      {"1", true, 1, ""},
      {"1000", true, 1000, ""},
      {" 250 ", true, 250, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    // The log is emptied per case, so that the message count checked at the end belongs to this
    // case alone.
    prompt_.ClearLog();
    TAnnotationOptionsDlg dialog(&main_);
    std::string caption;
    std::string shown;
    // Set by the second step, which runs only if OK left the dialog open. With "1001" OK is
    // refused, the second step sets the flag and cancels, and the result is kIdCancel. With "1000"
    // OK ends the dialog, so the flag stays false and the result is kIdOk.
    bool open_after_ok = false;
    const int result =
        Run(dialog, {[&](win::Window* modal) {
                       caption = modal->GetWindowText();
                       shown = modal->GetDlgItemText(TAnnotationOptionsDlg::kSampleDifferenceId);
                       modal->SetDlgItemText(TAnnotationOptionsDlg::kSampleDifferenceId, c.typed);
                       modal->CheckDlgButton(TAnnotationOptionsDlg::kTriggerPointOnlyId, 1);
                       modal->SendMessage(win::kWmCommand, win::kIdOk);
                     },
                     [&](win::Window* modal) {
                       open_after_ok = true;
                       modal->SendMessage(win::kWmCommand, win::kIdCancel);
                     }});
    EXPECT_EQ(caption, "Annotation Comparison Options");
    EXPECT_EQ(shown, "0");  // both values are 0 until the caller sets them
    EXPECT_EQ(result, c.accepted ? win::kIdOk : win::kIdCancel);
    EXPECT_EQ(open_after_ok, !c.accepted);
    EXPECT_EQ(dialog.sample_difference, c.want);
    // The box is ticked in both kinds of case, so 0 after a refusal shows that the tick was not
    // taken over when the number beside it was rejected.
    EXPECT_EQ(dialog.trigger_point_only, c.accepted ? 1 : 0);
    const std::vector<std::string> messages = MessagesAsked();
    if (c.accepted) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.message);
    }
  }
}

// 321

class CompareDialogTest : public AnnotationCompareTest {
 protected:
  // Opens the dialog with the values, runs check on it, then presses the button.
  int RunCompare(TAnnotationCompareDlg& dialog, const std::function<void(win::Window*)>& check, int button) {
    // Pending window work is run before the check, so the check sees the dialog laid out and
    // painted. The fallback result 99 differs from the 1 and 2 the tests expect, so a button that
    // fails to close the dialog shows up as a wrong result instead of leaving the modal loop
    // waiting.
    return Run(dialog, {[&](win::Window* modal) {
                          win::Windows().RunPending();
                          check(modal);
                          modal->SendMessage(win::kWmCommand, button);
                        },
                        // Only reached when the button left the dialog open.
                        [&](win::Window* modal) { dialog.EndDialog(99); }});
  }

  // A press and release in the value column of the row, as a user clicks it.
  static void ClickValue(win::Window* modal, COptionTree& tree, const COptionTreeItem& item) {
    // The list is updated and pending work run before the rectangle is read, because the row's
    // position is valid only for the current layout, which an earlier click or expansion may have
    // changed.
    tree.UpdateList();
    win::Windows().RunPending();
    const gfx::Rect r = item.GetValueRect();
    const gfx::Point at = tree.GetListWindow().OffsetInTopLevel();
    // The value rectangle is relative to the list window, while the mouse input is addressed to
    // the dialog, so the list's offset is added. The extra 8 and 5 pixels move the point inside
    // the cell: with an offset of (5, 30) and a cell starting at (100, 40), the click lands at
    // (113, 75).
    const gfx::Point p{at.x + r.left + 8, at.y + r.top + 5};
    win::Windows().MouseInput(*modal, win::kWmLButtonDown, p);
    // Work caused by the press is finished before the release is sent, so the release meets
    // whatever window the press has opened, as it would with a real click.
    win::Windows().RunPending();
    win::Windows().MouseInput(*modal, win::kWmLButtonUp, p);
    win::Windows().RunPending();
  }
};

TEST_F(CompareDialogTest, ShowsCommonWithBothValuesExpanded) {
  TAnnotationCompareDlg dialog(&main_);
  dialog.sample_difference = 25;
  dialog.trigger_point_only = 1;
  RunCompare(
      dialog,
      [&](win::Window* modal) {
        EXPECT_EQ(modal->GetWindowText(), "Annotation Compare Parameter");
        COptionTree& tree = dialog.Tree();
        // The rows are reached through child and sibling links, not just through the dialog's
        // accessors. This pins down the shape of the tree: one category, below it the number row,
        // then the check row, and nothing after either level.
        COptionTreeItem* common = tree.GetRootItem()->GetChild();
        // A failed ASSERT leaves only this lambda. RunCompare still presses the button afterwards,
        // so the dialog closes and the test can finish.
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(common, dialog.CommonItem());
        EXPECT_EQ(common->GetSibling(), nullptr);
        EXPECT_EQ(common->GetLabelText(), "Common");
        EXPECT_EQ(common->GetInfoText(), "Allgemeine Optionen");
        EXPECT_TRUE(common->IsExpanded());

        auto* difference = dynamic_cast<COptionTreeEditItem*>(common->GetChild());
        ASSERT_NE(difference, nullptr);
        EXPECT_EQ(difference->GetLabelText(), "# Sample Difference");
        EXPECT_EQ(difference->GetInfoText(), " in Samples > 0");
        EXPECT_TRUE(difference->GetOption(controls::kEditOptionInteger));
        EXPECT_EQ(difference->GetEdit().GetWindowText(), "25");

        auto* trigger = dynamic_cast<COptionTreeCheckItem*>(difference->GetSibling());
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetLabelText(), "Do only Trigger Point check");
        EXPECT_EQ(trigger->GetInfoText(), "Ja/Nein");
        EXPECT_EQ(trigger->GetCheck(), 1);
        EXPECT_EQ(trigger->GetCheckedText(), "Checked");
        EXPECT_EQ(trigger->GetUncheckedText(), "UnChecked");
        EXPECT_EQ(trigger->GetSibling(), nullptr);
        // Both rows were drawn: the tree is open down to them.
        EXPECT_TRUE(tree.IsItemShown(difference));
        EXPECT_TRUE(tree.IsItemShown(trigger));
        EXPECT_TRUE(tree.IsNotifyOn());

        // The tree fills the client area above the band of the buttons.
        const gfx::Rect client = modal->GetClientRect();
        // The band is the height of the frame control plus 20 pixels. With a frame 30 high and a
        // client area 400 high, the band is 50 and the tree has to end at 350, over the full
        // client width.
        const int band = modal->GetDlgItem(TAnnotationCompareDlg::kFrameId)->GetWindowRect().Height() + 20;
        EXPECT_EQ(tree.GetWindowRectInParent(), (gfx::Rect{0, 0, client.right, client.bottom - band}));
      },
      TAnnotationCompareDlg::kCancelId);
}

TEST_F(CompareDialogTest, CompareReadsBothValuesBackAndCancelKeepsThem) {
  struct Case {
    const char* name;
    int button;
    const char* typed;  // none: the field as shown
    bool toggle;
    int want_result;
    long want_difference;
    int want_trigger;
  };
  // Unlike the options dialog, this one does not refuse bad input: "abc" and an empty field both
  // close it with 1 and give a difference of 1, not the old 40. Cancel and Escape return 2 and
  // leave both members as they were, although text was typed and the box toggled before.
  const Case kCases[] = {
      {"compare", TAnnotationCompareDlg::kCompareId, "250", true, 1, 250, 1},
      {"not a number", TAnnotationCompareDlg::kCompareId, "abc", false, 1, 1, 0},
      {"empty", TAnnotationCompareDlg::kCompareId, "", false, 1, 1, 0},
      {"blanks around", TAnnotationCompareDlg::kCompareId, " 7 ", false, 1, 7, 0},
      {"as shown", TAnnotationCompareDlg::kCompareId, nullptr, true, 1, 40, 1},
      {"cancel", TAnnotationCompareDlg::kCancelId, "250", true, 2, 40, 0},
      {"escape", win::kIdCancel, "250", true, 2, 40, 0},
      // Enter reads the values as Compare does, rather than ending with 1 and the old values.
      {"enter", win::kIdOk, "12", true, 1, 12, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TAnnotationCompareDlg dialog(&main_);
    // 40 differs from all typed values, so a result of 40 can only mean that the old value was
    // kept or the untouched field read back. The trigger flag is left at its initial 0, which is
    // why one toggle gives 1.
    dialog.sample_difference = 40;
    const int result = RunCompare(
        dialog,
        [&](win::Window* modal) {
          // The click opens the row's editor before text is put into it. Cases without a toggle
          // press the button straight after that, with no click on another row in between, so they
          // also cover reading a value while its editor is still in use.
          ClickValue(modal, dialog.Tree(), *dialog.SampleDifferenceItem());
          if (c.typed != nullptr) dialog.SampleDifferenceItem()->GetEdit().SetWindowText(c.typed);
          // A click on the row's box opens the check window and toggles it.
          if (c.toggle) ClickValue(modal, dialog.Tree(), *dialog.TriggerPointItem());
          // Confirms that the toggle took effect before the button is pressed. Without this, a 0
          // after Cancel could also come from a click that missed the box.
          EXPECT_EQ(dialog.TriggerPointItem()->GetCheck(), c.toggle ? 1 : 0);
        },
        c.button);
    EXPECT_EQ(result, c.want_result);
    EXPECT_EQ(dialog.sample_difference, c.want_difference);
    EXPECT_EQ(dialog.trigger_point_only, c.want_trigger);
  }
}

TEST_F(CompareDialogTest, ExpandAllLeavesTheDialogAndTheTreeAsTheyAre) {
  TAnnotationCompareDlg dialog(&main_);
  // Becomes true only if the second step runs, which needs the dialog to survive the command, and
  // finds the category still collapsed. Either failure leaves it false.
  bool collapsed_after = false;
  const int result = Run(dialog, {[&](win::Window* modal) {
                                    // The category starts out expanded, so it is collapsed first;
                                    // otherwise the command could expand it without any visible
                                    // difference.
                                    dialog.CommonItem()->Expand(false);
                                    modal->SendMessage(win::kWmCommand, TAnnotationCompareDlg::kExpandAllId);
                                  },
                                  [&](win::Window* modal) {
                                    collapsed_after = !dialog.CommonItem()->IsExpanded();
                                    modal->SendMessage(win::kWmCommand, TAnnotationCompareDlg::kCancelId);
                                  }});
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(collapsed_after);
}

TEST_F(CompareDialogTest, ResizingResizesTheTreeAboveTheButtons) {
  TAnnotationCompareDlg dialog(&main_);
  RunCompare(
      dialog,
      [&](win::Window* modal) {
        // Measured once before resizing and reused for both sizes, which means the button band has
        // to keep its height while the tree takes up the whole change.
        const int band = modal->GetDlgItem(TAnnotationCompareDlg::kFrameId)->GetWindowRect().Height() + 20;
        const gfx::Rect before = modal->GetWindowRect();
        for (const int grow : {200, -40}) {
          SCOPED_TRACE(grow);
          // Both sizes are computed from the original rectangle, not from the previous step. The
          // window first grows by 200 and then goes to 40 below its original size, a shrink of 240
          // in one move, so both directions are covered.
          modal->MoveWindow({before.left, before.top, before.right + grow, before.bottom + grow});
          win::Windows().RunPending();
          const gfx::Rect client = modal->GetClientRect();
          EXPECT_EQ(dialog.Tree().GetWindowRectInParent(),
                    (gfx::Rect{0, 0, client.right, client.bottom - band}));
        }
      },
      TAnnotationCompareDlg::kCancelId);
}

TEST_F(CompareDialogTest, GoldenDialogsWithTheTreeExpandedAndAnEditorOpen) {
  TAnnotationOptionsDlg options(&main_);
  options.sample_difference = 10;
  // This uses Run directly, without RunCompare's closing button, so the step itself has to send
  // Cancel once the picture has been compared.
  Run(options, {[&](win::Window* modal) {
        win::Windows().RunPending();
        testsupport::ExpectScreenGolden("dialogs", "annotation_options_dialog",
                                        testsupport::RecordedScreen(*modal));
        modal->SendMessage(win::kWmCommand, win::kIdCancel);
      }});

  TAnnotationCompareDlg compare(&main_);
  compare.sample_difference = 18;
  RunCompare(
      compare,
      [&](win::Window* modal) {
        // A real click, not a direct activation, opens the editor, and its visibility is checked
        // before the comparison. Pending work is then run again, so the recorded screen includes
        // the opened editor.
        ClickValue(modal, compare.Tree(), *compare.SampleDifferenceItem());
        EXPECT_TRUE(compare.SampleDifferenceItem()->GetEdit().IsWindowVisible());
        win::Windows().RunPending();
        testsupport::ExpectScreenGolden("dialogs", "annotation_compare_dialog",
                                        testsupport::RecordedScreen(*modal));
      },
      TAnnotationCompareDlg::kCancelId);
}

// The row adders

class AddItemsTest : public ::testing::Test {
 protected:
  // The clock and the prompt are installed as pointers to members of this fixture. They have to be
  // in place before the windows are created and are reset to null in TearDown, before the members
  // they point to are destroyed.
  void SetUp() override {
    win::Windows().SetClock(&clock_);
    win::SetPrompt(&prompt_);
    ASSERT_TRUE(host_.Create(nullptr, {0, 0, 440, 560}, win::kWsPopup | win::kWsVisible));
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {0, 0, 420, 540}, &host_,
                             controls::OptionShowInfoPane, 100));
    // Created with new and handed to the tree by InsertItem; the fixture keeps the pointer as the
    // parent for new rows and does not delete it.
    category_ = new COptionTreeItem;
    category_->SetLabelText("Values");
    tree_.InsertItem(category_);
  }
  void TearDown() override {
    // The tree is a child of host_, so it is destroyed first, while its parent window still
    // exists.
    tree_.DestroyWindow();
    host_.DestroyWindow();
    win::SetPrompt(nullptr);
    win::Windows().SetClock(nullptr);
  }

  // Brings the row layout up to date and forces a repaint of the list. ClickValue depends on it,
  // since it reads the row's rectangle straight afterwards and a newly added row has no settled
  // position before that.
  void Paint() {
    tree_.UpdateList();
    tree_.GetListWindow().Invalidate();
    win::Windows().RunPending();
  }
  void ClickValue(const COptionTreeItem& item) {
    Paint();
    const gfx::Rect r = item.GetValueRect();
    const gfx::Point at = tree_.GetListWindow().OffsetInTopLevel();
    const gfx::Point p{at.x + r.left + 8, at.y + r.top + 5};
    win::Windows().MouseInput(host_, win::kWmLButtonDown, p);
    win::Windows().RunPending();
    win::Windows().MouseInput(host_, win::kWmLButtonUp, p);
    win::Windows().RunPending();
  }

  platform::ManualClock clock_;
  win::ScriptedPrompt prompt_;
  win::Window host_;
  COptionTree tree_;
  COptionTreeItem* category_ = nullptr;
};

TEST_F(AddItemsTest, EachAdderInsertsLabelsAndShowsItsValue) {
  struct Case {
    const char* name;
    // Adds the row with the case's name as label and "about " + name as information text.
    std::function<COptionTreeItem*(const std::string& label, const std::string& info)> add;
    const char* shown;  // the value as the row shows it
    std::function<void(COptionTreeItem&)> check;
  };
  // Dereferences the cast without a test, so it may be used only in cases whose add function
  // creates an edit row.
  const auto edit = [](COptionTreeItem& item) -> COptionTreeEditItem& {
    return *dynamic_cast<COptionTreeEditItem*>(&item);
  };
  // Gives the text a row displays, whatever its type: the editor's text, the caption that fits the
  // check state, or the formatted date. An unknown type yields an empty string, which matches none
  // of the expected texts and so fails the case.
  const auto shown_text = [](COptionTreeItem& item) -> std::string {
    if (auto* e = dynamic_cast<COptionTreeEditItem*>(&item)) return e->GetEdit().GetWindowText();
    if (auto* c = dynamic_cast<COptionTreeCheckItem*>(&item))
      return c->GetCheck() != 0 ? c->GetCheckedText() : c->GetUncheckedText();
    if (auto* d = dynamic_cast<COptionTreeDateItem*>(&item)) return d->Text();
    return {};
  };
  const Case kCases[] = {
      {"whole number",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeEditItem;
         EXPECT_TRUE(controls::AddIntegerItem(tree_, category_, item, label, info, 42));
         return item;
       },
       "42",
       [&](COptionTreeItem& item) {
         EXPECT_TRUE(edit(item).GetOption(controls::kEditOptionInteger));
         EXPECT_FALSE(edit(item).GetOption(controls::kEditOptionDecimal));
         int value = 0;
         EXPECT_TRUE(edit(item).GetIntValue(value));
         EXPECT_EQ(value, 42);
       }},
      {"decimal number",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeEditItem;
         // The display pads to three decimals, so 2.25 appears as "2.250"; reading the row back
         // still gives 2.25.
         EXPECT_TRUE(controls::AddDecimalItem(tree_, category_, item, label, info, 2.25));
         return item;
       },
       "2.250",
       [&](COptionTreeItem& item) {
         EXPECT_TRUE(edit(item).GetOption(controls::kEditOptionDecimal));
         double value = 0;
         EXPECT_TRUE(edit(item).GetDoubleValue(value));
         EXPECT_DOUBLE_EQ(value, 2.25);
       }},
      {"multi-line text",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeEditItem;
         EXPECT_TRUE(controls::AddMultilineTextItem(tree_, category_, item, label, info, "a\r\nb"));
         return item;
       },
       "a\r\nb",
       [&](COptionTreeItem& item) {
         EXPECT_TRUE(edit(item).GetOption(controls::kEditOptionMultiline));
         EXPECT_TRUE(edit(item).GetEdit().IsMultiline());
         EXPECT_NE(edit(item).GetEdit().GetStyle() & win::kEsWantReturn, 0u);
         EXPECT_EQ(item.GetHeight(), controls::kEditItemMultilineHeight);
       }},
      {"text",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeEditItem;
         EXPECT_TRUE(controls::AddTextItem(tree_, category_, item, label, info, "abc"));
         return item;
       },
       "abc",
       [&](COptionTreeItem& item) {
         EXPECT_FALSE(edit(item).GetOption(controls::kEditOptionInteger | controls::kEditOptionDecimal |
                                           controls::kEditOptionMultiline));
         EXPECT_FALSE(item.IsReadOnly());
       }},
      {"read-only text",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeEditItem;
         EXPECT_TRUE(controls::AddReadOnlyTextItem(tree_, category_, item, label, info, "fixed"));
         return item;
       },
       "fixed",
       [&](COptionTreeItem& item) {
         EXPECT_TRUE(item.IsReadOnly());
         // A click opens no editor on it.
         ClickValue(item);
         EXPECT_FALSE(edit(item).GetEdit().IsWindowVisible());
         EXPECT_FALSE(item.IsActivated());
       }},
      {"check",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeCheckItem;
         EXPECT_TRUE(controls::AddCheckItem(tree_, category_, item, label, info, 1));
         return item;
       },
       "Checked",
       [&](COptionTreeItem& item) {
         auto& check = *dynamic_cast<COptionTreeCheckItem*>(&item);
         EXPECT_EQ(check.GetUncheckedText(), "UnChecked");
         EXPECT_TRUE(check.HasOption(controls::CheckOptionDrawBox));
         EXPECT_TRUE(check.HasOption(controls::CheckOptionDrawText));
       }},
      {"date",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeDateItem;
         EXPECT_TRUE(controls::AddDateItem(tree_, category_, item, label, info,
                                           platform::LocalDateTime{2024, 3, 5, 9, 30, 0, 0}));
         return item;
       },
       "Tue, Mar 5, 2024",
       [&](COptionTreeItem& item) {
         auto& date = *dynamic_cast<COptionTreeDateItem*>(&item);
         // The day has no leading zero in this format, so 5 March 2024 reads "Mar 5" and not "Mar
         // 05".
         EXPECT_EQ(date.GetFormat(), "ddd, MMM d, yyyy");
         // Only the low four bits are compared, so other style bits the row may carry do not
         // affect the check.
         EXPECT_EQ(date.GetStyle() & 0xF, controls::kDtsLongDateFormat);
       }},
      {"time",
       [&](const std::string& label, const std::string& info) {
         auto* item = new COptionTreeDateItem;
         EXPECT_TRUE(controls::AddTimeItem(tree_, category_, item, label, info,
                                           platform::LocalDateTime{2024, 3, 5, 21, 5, 0, 0}));
         return item;
       },
       "09:05 PM",
       [&](COptionTreeItem& item) {
         auto& date = *dynamic_cast<COptionTreeDateItem*>(&item);
         // The format uses a padded twelve-hour clock: 21:05 becomes 21 - 12 = 9, shown as "09:05
         // PM".
         EXPECT_EQ(date.GetFormat(), "hh:mm tt");
         EXPECT_EQ(date.GetStyle() & 0xF, controls::kDtsTimeFormat);
       }},
  };
  // Rows pile up under the one category over all cases. Their pointers are collected here in call
  // order and compared at the end with the category's sibling chain, which shows that a new row
  // goes to the end and that none is lost or doubled.
  std::vector<COptionTreeItem*> added;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    COptionTreeItem* item = c.add(c.name, std::string("about ") + c.name);
    added.push_back(item);
    EXPECT_EQ(item->GetParentItem(), category_);
    EXPECT_EQ(item->GetOptionTree(), &tree_);
    EXPECT_EQ(item->GetLabelText(), c.name);
    EXPECT_EQ(item->GetInfoText(), std::string("about ") + c.name);
    EXPECT_EQ(shown_text(*item), c.shown);
    c.check(*item);
  }
  // The rows stand under the category in the order they were added.
  std::vector<COptionTreeItem*> children;
  for (COptionTreeItem* child = category_->GetChild(); child != nullptr; child = child->GetSibling())
    children.push_back(child);
  EXPECT_EQ(children, added);
}

TEST_F(AddItemsTest, RefusesNoItemAndAddsUnderTheRootWithoutAParent) {
  // A null item makes the adder return false and leaves the tree untouched, which the childless
  // category confirms afterwards.
  EXPECT_FALSE(controls::AddTextItem(tree_, category_, nullptr, "None", "", "x"));
  EXPECT_FALSE(controls::AddCheckItem(tree_, category_, nullptr, "None", "", 0));
  EXPECT_FALSE(controls::AddDateItem(tree_, category_, nullptr, "None", "", std::nullopt));
  EXPECT_EQ(category_->GetChild(), nullptr);

  auto* parked = new COptionTreeEditItem;
  // A null parent is no error, unlike a null item: the row goes directly below the tree's root.
  ASSERT_TRUE(controls::AddIntegerItem(tree_, nullptr, parked, "Root", "", 6));
  EXPECT_EQ(parked->GetParentItem(), tree_.GetRootItem());
  auto* date = new COptionTreeDateItem;
  // A date row may have no value. It is still inserted, shows an empty text and reports no time,
  // instead of falling back to some default date.
  ASSERT_TRUE(controls::AddDateItem(tree_, category_, date, "Empty date", "", std::nullopt));
  EXPECT_EQ(date->Text(), "");
  EXPECT_FALSE(date->GetTime().has_value());
}

}  // namespace
