/*
 * Runs the small dialogs, the property sheet base and the automatic deletion by pressing keys and
 * clicking controls, then checks end codes, texts and what is left behind. A modal dialog returns
 * from DoModal only when it has ended, so the steps that act on it, or an idle handler, are set up
 * beforehand and run inside that call. Templates and texts come from resource packs, with a
 * language pack laid over the program's own where a test needs one. That language pack is shared
 * by the whole process, so it is taken off again before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/dialogs/text_view_dlg.h"
#include "common/utility_resources.h"
#include "dialogs/auto_close_notice_dlg.h"
#include "dialogs/auto_delete.h"
#include "dialogs/busy_dlg.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/items_dlg.h"
#include "dialogs/property_sheet.h"
#include "dialogs/small_dlgs.h"
#include "dialogs/wait_dlgs.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "support/fit_check.h"
#include "support/screen_golden.h"
#include "support/test_files.h"
#include "support/undeletable_files.h"
#include "win/data_exchange.h"
#include "win/win_fixture.h"
#include "win/win_strings.h"

namespace {

using win::testing_support::WinTest;

// Gives the dialogs a main window to stand on. It is the one top-level window left once a dialog
// is gone, which the busy dialog test counts.
class SmallDialogsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddDialogResources(platform::Resources().ExePack());
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }

  // Every visible, enabled control of the modal dialog can be clicked this way.
  static void Click(win::Window* dialog, int id) {
    auto* button = dynamic_cast<win::Button*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->Click();
  }

  win::Window main_;
};

// Enter, Esc and closing the window, as each dialog's behaviour prescribes them.
TEST_F(SmallDialogsTest, EnterAndEscDoWhatEachDialogSays) {
  enum Key { kEnter, kEsc, kClose };
  struct Case {
    const char* name;
    std::function<std::unique_ptr<win::Dialog>()> make;
    Key key;
    int want;  // -2: the dialog must stay open
  };
  // TDeleteChoiceDlg and TDeleteConfirmDlg must ignore Enter and end on Esc. For the communication
  // error, Esc and closing the window give the same 2.
  const std::vector<Case> cases = {
      {"notice: Enter ends it at once", [] { return std::make_unique<TAutoCloseNoticeDlg>(); }, kEnter,
       win::kIdOk},
      {"notice: Esc ends it at once", [] { return std::make_unique<TAutoCloseNoticeDlg>(); }, kEsc,
       win::kIdCancel},
      {"delete choice: Enter does nothing", [] { return std::make_unique<TDeleteChoiceDlg>(); }, kEnter, -2},
      {"delete choice: Esc cancels", [] { return std::make_unique<TDeleteChoiceDlg>(); }, kEsc,
       win::kIdCancel},
      {"delete confirm: Enter does nothing", [] { return std::make_unique<TDeleteConfirmDlg>(); }, kEnter,
       -2},
      {"delete confirm: Esc cancels", [] { return std::make_unique<TDeleteConfirmDlg>(); }, kEsc,
       win::kIdCancel},
      {"interface test: Enter is OK", [] { return std::make_unique<TInterfaceTestDlg>(); }, kEnter,
       win::kIdOk},
      {"interface test: Esc cancels", [] { return std::make_unique<TInterfaceTestDlg>(); }, kEsc,
       win::kIdCancel},
      {"three texts: Enter is OK", [] { return std::make_unique<TThreeTextDlg>(nullptr, nullptr); }, kEnter,
       win::kIdOk},
      {"communication error: Enter retries", [] { return std::make_unique<TCommErrorDlg>(); }, kEnter, 1},
      {"communication error: Esc cancels", [] { return std::make_unique<TCommErrorDlg>(); }, kEsc, 2},
      {"communication error: closing cancels", [] { return std::make_unique<TCommErrorDlg>(); }, kClose, 2},
      {"items: Esc cancels", [] { return std::make_unique<TItemsDlg>(nullptr, "T", "C", 0); }, kEsc,
       win::kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<win::Dialog> dialog = c.make();
    bool stayed = false;
    // The first step presses the key; the second is reached only if the dialog is still open and
    // ends it with -2, so DoModal returns in either case.
    DriveModal({[&](win::Window* modal) {
                  if (c.key == kEnter) win::Windows().PressKey(win::kVkReturn);
                  if (c.key == kEsc) win::Windows().PressKey(win::kVkEscape);
                  if (c.key == kClose) modal->SendMessage(win::kWmClose);
                  // Read right after the key, so a notice that ended through its timer a little
                  // later would not pass as ended at once.
                  stayed = !dialog->Ended();
                },
                [&](win::Window*) { dialog->EndDialog(-2); }});
    EXPECT_EQ(dialog->DoModal(), c.want);
    EXPECT_EQ(stayed, c.want == -2);
  }
}

TEST_F(SmallDialogsTest, TheDeleteButtonEndsTheDeleteDialogsWithItsOwnNumber) {
  TDeleteChoiceDlg choice;
  // Both classes use the same button id and end with the same 1245, so the number does not tell a
  // caller which of the two was shown.
  DriveModal({[&](win::Window* modal) { Click(modal, DeleteDialog::kDeleteId); }});
  EXPECT_EQ(choice.DoModal(), 1245);
  TDeleteConfirmDlg confirm;
  DriveModal({[&](win::Window* modal) { Click(modal, DeleteDialog::kDeleteId); }});
  EXPECT_EQ(confirm.DoModal(), 1245);
}

// The automation's open choice shares the delete choice's button number, not its caption.
TEST_F(SmallDialogsTest, TheDeleteChoiceAndTheOpenChoiceEachNameWhatTheyAsk) {
  struct Case {
    const char* pack;
    const char* delete_caption;
    const char* open_caption;
  };
  const Case cases[] = {{"ZK470Eng", "Delete recording", "Open recording or PDF"},
                        {"ZK470Ger", "Aufzeichnung löschen", "Aufzeichnung oder PDF öffnen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    platform::ResourcePack pack(c.pack);
    AddDialogResources(pack);
    win::AddWindowSystemResources(pack);
    platform::Resources().SetLanguagePack(&pack);
    TDeleteChoiceDlg delete_choice;
    // In spite of its class name this dialog carries the open caption, "Open recording or PDF".
    TDeleteConfirmDlg open_choice;
    const std::pair<win::Dialog*, const char*> dialogs[] = {{&delete_choice, c.delete_caption},
                                                            {&open_choice, c.open_caption}};
    for (const auto& [dialog, caption] : dialogs) {
      std::string shown;
      DriveModal({[&](win::Window* modal) {
        shown = modal->GetWindowText();
        win::Windows().PressKey(win::kVkEscape);
      }});
      dialog->DoModal();
      EXPECT_EQ(shown, caption);
    }
    // The pack is a local of this pass, so it must be taken off before the pass ends and destroys
    // it.
    platform::Resources().SetLanguagePack(nullptr);
  }
}

TEST_F(SmallDialogsTest, TheSaveNoticeClosesItselfAfterOneSecond) {
  TAutoCloseNoticeDlg notice;
  std::vector<int64_t> open_at;
  // Each idle call notes the time and moves the clock on by 100 ms, so the second passes without
  // sleeping. Starting from 0 the calls see 0, 100 and so on up to 900; the next step reaches 1000
  // and the timer ends the dialog.
  win::Windows().SetModalIdleHandler([&](win::Window*) {
    open_at.push_back(clock_.TickMs());
    clock_.Advance(100);
    return true;
  });
  EXPECT_EQ(notice.DoModal(), win::kIdOk);
  EXPECT_EQ(open_at.back(), 900);  // still open at 900 ms, gone at 1000
  EXPECT_EQ(win::Windows().TimerCount(), 0u);
}

TEST_F(SmallDialogsTest, AWaitDialogEndsOnlyWhenItsWorkerHasFinished) {
  // Both flags are atomic because the worker and the test's own thread use them at the same time.
  std::atomic<bool> release{false};
  std::atomic<bool> done{false};
  TWorkWaitDlg dialog([&] {
    while (!release.load()) std::this_thread::yield();
    done = true;
  });
  DriveModal({[&](win::Window* modal) {
    // Tries the three ways a user could close a dialog while the worker is still held back; none
    // may end it.
    win::Windows().PressKey(win::kVkEscape);
    win::Windows().PressKey(win::kVkReturn);
    modal->SendMessage(win::kWmClose);
    EXPECT_FALSE(dialog.Ended());
    // Set last: once released, the worker may finish and end the dialog, and the check above could
    // then fail by chance.
    release = true;
  }});
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(done);
}

// The deletion that follows a command which added a recording: nothing when it is switched off;
// else the oldest recordings beyond the five to keep go (on the wait dialog's worker), and the text
// view lists only what the system refused to remove.
TEST_F(SmallDialogsTest, AutoDeleteRemovesTheOldestAndListsOnlyWhatStayed) {
  namespace fs = std::filesystem;
  AddUtilityResources(platform::Resources().ExePack());
  struct Case {
    const char* name;
    int on;
    bool refuse_second;
    std::vector<int> kept;  // of recordings 1 to 4; 5 to 8 are the newest and always stay
  };
  // Of eight recordings the newest five, 4 to 8, are kept, so 1, 2 and 3 are due. When 2 is
  // refused, 1 and 3 still go: one failure does not stop the rest.
  const Case cases[] = {
      {"switched off", 0, false, {1, 2, 3, 4}},
      {"switched on", 1, false, {4}},
      {"one file refused", 1, true, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::TempFolder temp("auto_delete");
    const fs::path data = temp.Path() / "Data";
    fs::create_directories(data);
    const auto base = [&](int number) {
      char name[16];
      std::snprintf(name, sizeof name, "%05d", number);
      return (data / name).string();
    };
    for (int number = 1; number <= 8; ++number) {
      for (const char* extension : {".CMP", ".QRS", ".BAK"})
        testsupport::WriteText(base(number) + extension, "x");
      // Lower numbers are older recordings.
      fs::last_write_time(base(number) + ".CMP", fs::file_time_type::clock::now() - std::chrono::hours(1000) +
                                                     std::chrono::minutes(number));
    }
    testsupport::UndeletableFiles undeletable;
    // Marking can fail where the system does not allow it, and then the case is left out instead
    // of reported as failed.
    if (c.refuse_second && !undeletable.Mark(base(2) + ".QRS")) {
      std::printf("skipped: files cannot be marked immutable here\n");
      continue;
    }
    platform::MemoryProfileStore profile;
    CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock_);
    doc.SetDataDirectory(data.string());
    doc.GetSettings().SetInt(SettingKey::kAutoDeleteOn, c.on);
    doc.GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 0);  // keep 5

    std::vector<std::string> titles;
    std::vector<std::string> lines;
    // Called for the wait dialog first and then for the text view, if one opens. The view waits
    // for a user, so it is read and ended here; RunAutoDelete would not return otherwise.
    win::Windows().SetModalIdleHandler([&](win::Window* modal) {
      auto* view = dynamic_cast<TTextViewDlg*>(modal);
      if (view == nullptr) return false;  // the wait dialog ends when its worker is done
      titles.push_back(view->GetWindowText());
      lines = view->Lines();
      view->EndDialog(win::kIdOk);
      return true;
    });
    RunAutoDelete(doc, &main_);
    // The handler refers to locals of this pass and must be gone before they are.
    win::Windows().SetModalIdleHandler(nullptr);
    // Has to come before temp removes its folder at the end of the pass, since the marked file
    // cannot be deleted.
    undeletable.Clear();

    std::vector<int> kept;
    // The .CMP file stands for the recording. For number 2 only the .QRS was locked, yet its .CMP
    // must be left too, so that the refused recording still counts as kept.
    for (int number = 1; number <= 4; ++number)
      if (fs::exists(base(number) + ".CMP")) kept.push_back(number);
    EXPECT_EQ(kept, c.kept);
    for (int number = 5; number <= 8; ++number) EXPECT_TRUE(fs::exists(base(number) + ".QRS")) << number;
    if (c.refuse_second) {
      EXPECT_EQ(titles, (std::vector<std::string>{"Files that could not be deleted"}));
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(base(2) + ".QRS: "), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(titles.empty());
    }
  }
}

TEST_F(SmallDialogsTest, AWaitDialogEndsAlsoWhenItsOperationThrows) {
  // The exception must not leave the dialog open or escape from DoModal. The result is the same 1
  // that a finished TWorkWaitDlg gives, so a caller learns of the failure from Error().
  TRecalcProgressDlg dialog(nullptr, [] { throw std::runtime_error("pacemaker templates damaged"); });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.Error(), "pacemaker templates damaged");
}

TEST_F(SmallDialogsTest, WithoutItsTemplateAWaitDialogStillRunsTheOperation) {
  // Without templates the dialog cannot be built and DoModal gives -1, but the work is still done;
  // -1 therefore does not mean that nothing happened.
  win::Templates().Reset();
  bool ran = false;
  TWorkWaitDlg dialog([&] { ran = true; });
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_TRUE(ran);
}

TEST_F(SmallDialogsTest, TheBusyDialogShowsItsCaptionAndCannotBeClosed) {
  struct Case {
    int mode;
    const char* caption;
  };
  const Case cases[] = {{0, "Opening the recording ..."}, {1, "Please wait ..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto busy = std::make_unique<TBusyDlg>(c.mode);
    busy->ShowBusy();
    ASSERT_TRUE(busy->IsWindow());
    EXPECT_TRUE(busy->IsWindowVisible());
    EXPECT_EQ(busy->GetWindowText(), c.caption);
    // ShowBusy takes one wait cursor and EndBusy gives it back, so the two calls belong in pairs.
    EXPECT_EQ(win::Windows().WaitCursorDepth(), 1);
    // Painted at once, before the caller's work.
    EXPECT_NE(win::Windows().RecordOf(*busy), nullptr);
    win::Windows().PressKey(win::kVkReturn);
    win::Windows().PressKey(win::kVkEscape);
    EXPECT_TRUE(busy->IsWindowVisible());
    busy->EndBusy();
    EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
    busy.reset();
    EXPECT_TRUE(win::Windows().TopLevelWindows().size() == 1);  // the main window only
  }
  // The newest busy dialog decides the caption.
  TBusyDlg first(1);
  // The mode is shared by the busy dialogs and set on construction: first asked for mode 1, but
  // shows the text of mode 0 because second was built later.
  TBusyDlg second(0);
  first.ShowBusy();
  EXPECT_EQ(first.GetWindowText(), "Opening the recording ...");
}

TEST_F(SmallDialogsTest, TheDateWindowTakesNewValuesWhetherOrNotItExists) {
  TDateInputDlg date;
  EXPECT_EQ(date.Value(), (platform::LocalDateTime{1970, 1, 1, 0, 0, 0, 0}));
  const DateTimeValue early = platform::LocalDateTime{2024, 3, 5, 8, 30, 0, 0};
  date.SetValue(early);  // before the window: only kept
  EXPECT_EQ(date.Value(), early);
  ASSERT_TRUE(date.CreateModeless(nullptr, false));
  EXPECT_EQ(date.GetDlgItemText(TDateInputDlg::kFieldId), "05.03.2024 08:30:00");
  const DateTimeValue later = platform::LocalDateTime{2024, 12, 31, 23, 59, 58, 0};
  // The message carries the address of the value, and SendMessage returns only after it has been
  // handled, so a local is enough. A posted message could arrive after the local is gone.
  EXPECT_EQ(date.SendMessage(TDateInputDlg::kSetValueMessage, reinterpret_cast<win::WParam>(&later)), 0);
  EXPECT_EQ(date.GetDlgItemText(TDateInputDlg::kFieldId), "31.12.2024 23:59:58");
}

TEST_F(SmallDialogsTest, TheThreeTextDialogExchangesItsTextsInOrder) {
  TThreeTextDlg dialog(nullptr, nullptr);
  // Set before DoModal: the texts go from the members to the fields when the dialog opens and come
  // back when OK ends it.
  dialog.second = "two";
  DriveModal({[&](win::Window* modal) {
    EXPECT_EQ(modal->GetDlgItemText(TThreeTextDlg::kSecondId), "two");
    modal->GetDlgItem(TThreeTextDlg::kFirstId)->SetWindowText("one");
    modal->GetDlgItem(TThreeTextDlg::kThirdId)->SetWindowText("three");
    win::Windows().PressKey(win::kVkReturn);
  }});
  EXPECT_EQ(dialog.DoModal(), win::kIdOk);
  EXPECT_EQ(dialog.first, "one");
  EXPECT_EQ(dialog.third, "three");
}

class ItemsDialogTest : public SmallDialogsTest {
 protected:
  // Fills input before the dialog opens, because the list is built from it then. The dialog is
  // given the address of target_, a fixture member that outlives it.
  std::unique_ptr<TItemsDlg> Make(int mode, std::vector<std::string> input) {
    auto dialog = std::make_unique<TItemsDlg>(&target_, "Recorders found", "Device", mode);
    dialog->input = std::move(input);
    return dialog;
  }
  win::CommandTarget target_;
};

TEST_F(ItemsDialogTest, TheItemsDialogReturnsItsEndReasons) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> input;
    std::function<void(TItemsDlg&)> act;
    int result;
    int reason;
    std::vector<std::string> selected;
    int last;
  };
  const auto select = [](std::vector<int> rows) {
    // Captures rows by value, since the parameter is gone by the time the step runs.
    return [rows](TItemsDlg& d) {
      d.List().SelectFromUser(rows);
      win::Windows().PressKey(win::kVkReturn);
    };
  };
  // The first row is chosen when the dialog opens, so Return alone yields "USB 1". Choosing rows 3
  // and 1 yields "b", "d" in row order, with 3 as the last. An empty list ends with OK and
  // kSelected too, but with no items and -1, so a caller has to look at selected before it uses
  // last_selected.
  const std::vector<Case> cases = {
      {"Select with the first row chosen at the start",
       0,
       {"USB 1", "USB 2"},
       [](TItemsDlg&) { win::Windows().PressKey(win::kVkReturn); },
       win::kIdOk,
       TItemsDlg::kSelected,
       {"USB 1"},
       0},
      {"several rows in row order",
       0,
       {"a", "b", "c", "d"},
       select({3, 1}),
       win::kIdOk,
       TItemsDlg::kSelected,
       {"b", "d"},
       3},
      {"a double click selects",
       0,
       {"a", "b"},
       [](TItemsDlg& d) { d.List().DoubleClickFromUser(1); },
       win::kIdOk,
       TItemsDlg::kSelected,
       {"b"},
       1},
      {"Search again ends with OK and reason 2",
       0,
       {"a"},
       [](TItemsDlg& d) { dynamic_cast<win::Button*>(d.GetDlgItem(TItemsDlg::kSearchAgainId))->Click(); },
       win::kIdOk,
       TItemsDlg::kSearchAgain,
       {},
       -1},
      {"Cancel",
       0,
       {"a"},
       [](TItemsDlg&) { win::Windows().PressKey(win::kVkEscape); },
       win::kIdCancel,
       TItemsDlg::kCancelled,
       {},
       -1},
      {"an empty list selects nothing",
       0,
       {},
       [](TItemsDlg&) { win::Windows().PressKey(win::kVkReturn); },
       win::kIdOk,
       TItemsDlg::kSelected,
       {},
       -1},
      {"mode 2 shows an empty list",
       2,
       {"a", "b"},
       [](TItemsDlg&) { win::Windows().PressKey(win::kVkReturn); },
       win::kIdOk,
       TItemsDlg::kSelected,
       {},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TItemsDlg> made = Make(c.mode, c.input);
    TItemsDlg& dialog = *made;
    DriveModal({[&](win::Window*) { c.act(dialog); }});
    EXPECT_EQ(dialog.DoModal(), c.result);
    // Search again and Select both end with OK; end_reason is what tells them apart.
    EXPECT_EQ(dialog.end_reason, c.reason);
    EXPECT_EQ(dialog.selected, c.selected);
    EXPECT_EQ(dialog.last_selected, c.last);
  }
}

TEST_F(ItemsDialogTest, TheListKeepsTheInputOrderAndModeOneHasNoSearchAgain) {
  std::unique_ptr<TItemsDlg> made = Make(1, {"zeta", "alpha", "mid"});
  TItemsDlg& dialog = *made;
  DriveModal({[&](win::Window*) {
    EXPECT_EQ(dialog.GetWindowText(), "Recorders found");
    win::ListView& list = dialog.List();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "zeta");
    EXPECT_EQ(list.GetItemText(2, 0), "mid");
    EXPECT_EQ(list.GetColumn(0)->text, "Device");
    EXPECT_EQ(list.GetColumn(0)->width, list.GetClientRect().Width());
    // The first row has both flags: selected makes it the choice, focused is where the arrow keys
    // start.
    EXPECT_EQ(list.GetItemState(0, win::kLvisSelected | win::kLvisFocused),
              win::kLvisSelected | win::kLvisFocused);
    EXPECT_FALSE(dialog.GetDlgItem(TItemsDlg::kSearchAgainId)->IsWindowEnabled());
    win::Windows().PressKey(win::kVkEscape);
  }});
  dialog.DoModal();
  EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
}

class TapePage : public win::PropertyPage {
 public:
  TapePage() : win::PropertyPage(700) {}
  int calibration = 12;

 protected:
  void DoDataExchange(win::DataExchange& dx) override {
    // Transfer first, then check: the range check looks at calibration after the text has been
    // read into it.
    win::DdxText(dx, 1226, calibration);
    win::DdvMinMaxInt(dx, calibration, 0, 30);
  }
};

TEST_F(SmallDialogsTest, ThePropertySheetBaseAddsItsButtonAtTheLowerLeftAndFallsBackToXX) {
  // 700 is the id TapePage passes to its base and 1226 the id in its data exchange, so these have
  // to change together.
  static constexpr win::ControlTemplate kPage[] = {{1226, win::ControlKind::kEdit, "", 10, 10, 40, 12}};
  static constexpr win::DialogTemplate kPages[] = {{700, "Tape", 200, 100, kPage, true}};
  win::Templates().Add(platform::Resources().ExePack(), kPages);
  TapePage page;
  TPropertySheet sheet("Options");
  sheet.AddPage(page);
  EXPECT_EQ(sheet.state, 0);
  EXPECT_FALSE(sheet.ExtraButton().IsWindow());
  DriveModal({[&](win::Window*) {
                // The button is 120 wide and 24 high, 6 from the left and from the bottom: with a
                // client bottom of 200 it spans 170 to 194.
                const gfx::Rect client = sheet.GetClientRect();
                EXPECT_EQ(sheet.ExtraButton().GetWindowRectInParent(),
                          (gfx::Rect{6, client.bottom - 30, 126, client.bottom - 6}));
                EXPECT_EQ(sheet.ExtraButton().GetDlgCtrlID(), 1264);
                EXPECT_EQ(sheet.ExtraButton().GetWindowText(), "Play");
                EXPECT_EQ(sheet.ExtraButton().GetFont().height, -12);
                EXPECT_EQ(sheet.state, 1);
                sheet.ExtraButton().Click();
                EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"XX"});
                // Data exchange still refuses and keeps the page.
                page.Item<win::Edit>(1226)->SetTextFromUser("31");
                // 31 is one past the limit, so OK brings the message and the sheet stays open; 30
                // in the next step is the limit itself and passes.
                sheet.PressButton(win::kIdOk);
                EXPECT_FALSE(sheet.Ended());
              },
              [&](win::Window*) {
                page.Item<win::Edit>(1226)->SetTextFromUser("30");
                sheet.PressButton(win::kIdOk);
              }});
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  EXPECT_EQ(page.calibration, 30);
  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{"XX", "Please enter an integer between 0 and 30."}));
}

// Each line the interface test's prompt wraps into stands inside its text field, in both
// languages: the German text takes three lines.
TEST_F(SmallDialogsTest, TheInterfaceTestPromptShowsAllItsLines) {
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    platform::ResourcePack pack(german ? "ZK470Ger" : "ZK470Eng");
    AddDialogResources(pack);
    win::AddWindowSystemResources(pack);
    platform::Resources().SetLanguagePack(&pack);
    TInterfaceTestDlg dialog;
    DriveModal({[&](win::Window* modal) {
      const win::Window* prompt = nullptr;
      for (const win::Window* child : modal->Children())
        if (child->GetDlgCtrlID() == -1) prompt = child;
      ASSERT_NE(prompt, nullptr);
      // Drawing again fills the record that RecordedScreen reads. The cast is needed because the
      // loop above holds the children through const pointers.
      const_cast<win::Window*>(prompt)->RedrawWindow();
      const std::vector<std::string> lines = testsupport::RecordedScreen(*prompt);
      std::string shown;
      for (const std::string& line : lines) {
        if (line.rfind("DrawText ", 0) != 0) continue;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const size_t box = line.rfind(" [");
        ASSERT_EQ(std::sscanf(line.c_str() + box, " [%d,%d,%d,%d]", &x0, &y0, &x1, &y1), 4) << line;
        // Keeps only lines that end inside the field, with one pixel of slack: with a client
        // bottom of 48, a line ending at 49 counts and one at 50 does not. The text itself is what
        // stands between the first quote and the closing one before "at".
        if (y1 <= prompt->GetClientRect().bottom + 1)
          shown += line.substr(line.find('"') + 1, line.rfind("\" at ") - line.find('"') - 1) + " ";
      }
      const std::string whole = prompt->GetWindowText();
      // If the last ten characters are among the visible lines, the final line was not cut off.
      // The blank added after each line joins words that the wrapping has parted.
      EXPECT_NE(shown.find(whole.substr(whole.size() - 10)), std::string::npos) << shown;
      testsupport::ExpectTextsFit("dialogs/recording_prompt", lines, testsupport::FitRule::kWholeWidth);
      win::Windows().PressKey(win::kVkEscape);
    }});
    dialog.DoModal();
    platform::Resources().SetLanguagePack(nullptr);
  }
}

TEST_F(SmallDialogsTest, GermanTextsComeFromTheGermanPack) {
  platform::ResourcePack german("ZK470Ger");
  AddDialogResources(german);
  win::AddWindowSystemResources(german);
  // Has to be in place before the dialogs open, as they take their texts then.
  platform::Resources().SetLanguagePack(&german);
  TBusyDlg busy(0);
  busy.ShowBusy();
  EXPECT_EQ(busy.GetWindowText(), "Aufzeichnung wird geöffnet ...");
  TCommErrorDlg error;  // the program's own template, of which the German pack holds a copy
  DriveModal({[&](win::Window* modal) {
    EXPECT_EQ(modal->GetWindowText(), "Kommunikationsfehler !");
    EXPECT_EQ(modal->GetDlgItemText(1), "Wiederholen");
    // The German hints are longer words in the same places: each stays whole on its line.
    for (const win::Window* child : modal->Children()) const_cast<win::Window*>(child)->RedrawWindow();
    testsupport::ExpectTextsFit("dialogs/comm_error_de", testsupport::RecordedScreen(*modal),
                                testsupport::FitRule::kWholeWidth);
    win::Windows().PressKey(win::kVkEscape);
  }});
  // Esc gives the same 2 as in English: the language changes the texts, not the end codes.
  EXPECT_EQ(error.DoModal(), 2);
  platform::Resources().SetLanguagePack(nullptr);
}

}  // namespace
