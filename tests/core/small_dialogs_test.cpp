// The folder picker and the small value dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/app_fixture.h"
#include "core/resource_packs.h"
#include "dialogs/select_folder_dialog.h"
#include "dialogs/small_value_dlgs.h"
#include "layouts/hr_trend_areas.h"
#include "platform/resources.h"
#include "win/data_exchange.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

// Drives dialogs from inside their own modal loops and checks what they return, which messages
// they raise and what their controls show. A test queues its answers on the prompt first, then
// hands RunModal a step; the idle hook runs that step once the dialog is up, and the step has to
// end the dialog itself. Messages reads the prompt's log afterwards. The caliper readouts need no
// modal loop and are inspected directly after construction.
class SmallDialogsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    InstallProgramResources();
  }

  // Runs the dialog modally; step gets it whenever the loop has nothing to do.
  int RunModal(win::Dialog& dialog, const std::function<void(win::Dialog&)>& step) {
    // Set before the step runs, so that an idle call arriving while the step is still at work
    // cannot start it a second time.
    bool stepped = false;
    on_idle_ = [&](win::Window* modal) {
      // Idle calls for another modal window, or after the step has run, report that nothing was
      // done.
      if (modal != &dialog || stepped) return false;
      stepped = true;
      step(dialog);
      return true;
    };
    return dialog.DoModal();
  }

  // Keeps the log's order and drops entries of other kinds. The picker's question whether to
  // create a folder is logged as a message too, so it appears here ahead of any refusal that
  // follows it.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log()) {
      if (asked.kind == "message") texts.push_back(asked.text);
    }
    return texts;
  }
};

TEST_F(SmallDialogsTest, FolderPickerFilterList) {
  // The list alternates label and pattern, and the closing bars add no empty entries. A filter of
  // the caller's own replaces the all-files pair; the folders-only pair, with "." as its pattern,
  // is there either way.
  EXPECT_EQ(CSelectFolderDialog::BuildFilterList("Text files (*.txt)|*.txt||", "Show Folders Only",
                                                 "All Files (*.*)"),
            (std::vector<std::string>{"Text files (*.txt)", "*.txt", "Show Folders Only", "."}));
  EXPECT_EQ(CSelectFolderDialog::BuildFilterList("", "Show Folders Only", "All Files (*.*)"),
            (std::vector<std::string>{"Show Folders Only", ".", "All Files (*.*)", "*.*"}));
}

TEST_F(SmallDialogsTest, FolderPickerSelect) {
  const fs::path base = Folder("pick");
  fs::create_directories(base / "exports");
  std::ofstream(base / "letter.txt") << "x";
  struct Case {
    const char* name;
    std::string typed;
    int answer;  // to the creation question
    bool want_end;
    std::string want_folder;
    std::string want_message;  // its beginning; empty: none
  };
  // An accepted folder comes back with a closing slash even when typed without one, and a relative
  // name is resolved against the folder the picker was opened with.
  const Case kCases[] = {
      {"an existing folder", (base / "exports").string(), 0, true, (base / "exports").string() + "/", ""},
      {"relative to the shown folder", "exports", 0, true, (base / "exports").string() + "/", ""},
      {"a file", (base / "letter.txt").string(), 0, false, "",
       (base / "letter.txt").string() + "\nThis is a file"},
      {"missing, not created", (base / "new" / "one").string(), win::kIdNo, false, "",
       (base / "new" / "one").string() + "\nThis folder does not exist."},
      {"missing, created with every level", (base / "made" / "deep").string(), win::kIdYes, true,
       (base / "made" / "deep").string() + "/",
       (base / "made" / "deep").string() + "\nThis folder does not exist."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    // An answer of 0 stands for a case in which no question is expected, so nothing is queued.
    if (c.answer != 0) prompt_.QueueAnswer(c.answer);
    CSelectFolderDialog picker("Export folder", base.string(), "", nullptr, "");
    bool ended = false;
    const int result = RunModal(picker, [&](win::Dialog&) {
      picker.Item<win::Edit>(CSelectFolderDialog::kFolderEditId)->SetTextFromUser(c.typed);
      // Select ends the dialog with OK itself when it accepts the folder. When it refuses, the
      // dialog stays open, and the step must cancel it to let DoModal return.
      ended = picker.Select();
      if (!ended) picker.EndDialog(win::kIdCancel);
    });
    EXPECT_EQ(ended, c.want_end);
    EXPECT_EQ(result, c.want_end ? win::kIdOk : win::kIdCancel);
    if (c.want_end) EXPECT_EQ(picker.GetFolder(), c.want_folder);
    const std::vector<std::string> messages = Messages();
    if (c.want_message.empty()) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_FALSE(messages.empty());
      EXPECT_TRUE(messages[0].starts_with(c.want_message)) << messages[0];
    }
  }
  // Answering No must leave nothing behind, not even the missing parent level "new".
  EXPECT_FALSE(fs::exists(base / "new"));
  EXPECT_TRUE(fs::is_directory(base / "made" / "deep"));
}

TEST_F(SmallDialogsTest, FolderPickerReportsAFolderItCannotMake) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
  const fs::path base = Folder("locked");
  // Without the write permission the folder can still be listed and entered, but nothing can be
  // created in it.
  fs::permissions(base, fs::perms::owner_read | fs::perms::owner_exec);
  prompt_.QueueAnswer(win::kIdYes);
  CSelectFolderDialog picker("Export folder", base.string(), "", nullptr, "");
  RunModal(picker, [&](win::Dialog&) {
    picker.Item<win::Edit>(CSelectFolderDialog::kFolderEditId)->SetTextFromUser((base / "sub").string());
    EXPECT_FALSE(picker.Select());
    picker.EndDialog(win::kIdCancel);
  });
  // Restored before the assertions, because a failing ASSERT leaves the test at once and the
  // folder would stay locked.
  fs::permissions(base, fs::perms::owner_all);
  const std::vector<std::string> messages = Messages();
  // First the question whether to create the folder, then the refusal.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "You do not have permission\nto create this folder.");
}

TEST_F(SmallDialogsTest, FolderNameCompletion) {
  const fs::path base = Folder("complete");
  for (const char* name : {"Reports", "Recordings", "Letters"}) fs::create_directories(base / name);
  const std::string prefix = base.string() + "/";
  // Matching ignores case and the result takes the spelling on disk: "l" gives "Letters". "Re"
  // fits both Reports and Recordings, so it completes to nothing, just as "x" does, which fits
  // none.
  EXPECT_EQ(CSelectFolderDialog::CompleteFolderName(prefix + "l"), prefix + "Letters");
  EXPECT_EQ(CSelectFolderDialog::CompleteFolderName(prefix + "Rep"), prefix + "Reports");
  EXPECT_EQ(CSelectFolderDialog::CompleteFolderName(prefix + "Re"), std::nullopt);
  EXPECT_EQ(CSelectFolderDialog::CompleteFolderName(prefix + "x"), std::nullopt);
}

TEST_F(SmallDialogsTest, NumberInputTakesAtMostThreeDigits) {
  TNumberInputDlg input("12");
  int attempt = 0;
  // Two rounds: OK on "4567" is refused and leaves the dialog open, so the loop goes idle again
  // and the second round enters a text that passes.
  on_idle_ = [&](win::Window* modal) {
    if (modal != &input || attempt >= 2) return false;
    auto* edit = input.Item<win::Edit>(TNumberInputDlg::kTextId);
    if (attempt++ == 0) {
      EXPECT_EQ(edit->GetWindowText(), "12");
      // The user cannot type a fourth digit.
      edit->SetTextFromUser("1234");
      EXPECT_EQ(edit->GetWindowText(), "123");
      // A text put there another way is refused with the framework's message.
      edit->SetWindowText("4567");
    } else {
      edit->SetTextFromUser("123");
    }
    input.SendMessage(win::kWmCommand, win::kIdOk);
    return true;
  };
  EXPECT_EQ(input.DoModal(), win::kIdOk);
  EXPECT_EQ(input.text, "123");
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Please enter no more than 3 characters.");
}

TEST_F(SmallDialogsTest, CaliperReadoutsAreMadeAtOnceWithEmptyTexts) {
  win::Window owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 400, 300}, win::kWsOverlapped | win::kWsVisible));
  document::Context().g_DisplayChannels.count = 2;
  // Channel indexes count from 0 while labels count from 1, so the second displayed channel, index
  // 2, reads "Ch.3". With a count of 2 the third entry is not among the displayed ones.
  document::Context().g_DisplayChannels.channels = {0, 2, 1};
  TCaliperHRValuesDlg hr(&owner);
  TCaliperTimeDlg time(&owner);
  TCaliperAmplitude2Dlg amplitude(&owner);
  for (win::Dialog* dialog : std::initializer_list<win::Dialog*>{&hr, &time, &amplitude}) {
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_EQ(dialog->GetOwner(), &owner);
  }
  EXPECT_EQ(hr.GetDlgItemText(TCaliperHRValuesDlg::kSecondId), "");
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude2Dlg::kFirstLabelId), "Ch.1");
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude2Dlg::kSecondLabelId), "Ch.3");
  // The caliper writes its values and shows them.
  hr.first = "840 ms";
  // False copies from the members to the controls; setting the member alone does not change the
  // shown text.
  hr.UpdateData(false);
  EXPECT_EQ(hr.GetDlgItemText(TCaliperHRValuesDlg::kFirstId), "840 ms");
  hr.DestroyWindow();
  time.DestroyWindow();
  amplitude.DestroyWindow();
  owner.DestroyWindow();
}

// The heart-rate readout beside the trend names its three values with the legend's words, in the
// legend's order from the top: maximum, mean, minimum.
TEST_F(SmallDialogsTest, HeartRateReadoutNamesItsValuesAsTheTrendLegend) {
  win::Window owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 400, 300}, win::kWsOverlapped | win::kWsVisible));
  struct Row {
    int value_id;
    int legend_string;
  };
  // The value ids do not follow the order on screen: the third holds the maximum, the first the
  // mean and the second the minimum.
  constexpr Row kRows[] = {{TCaliperHRValuesDlg::kThirdId, kHRLegendMaxString},
                           {TCaliperHRValuesDlg::kFirstId, kHRLegendMeanString},
                           {TCaliperHRValuesDlg::kSecondId, kHRLegendMinString}};
  for (const char* pack : {"ZK470Eng", "ZK470Ger"}) {
    SCOPED_TRACE(pack);
    // Chosen before the dialog is constructed, since the constructor already creates the window
    // with its texts.
    platform::Resources().SetLanguagePack(FindLanguagePack(pack));
    TCaliperHRValuesDlg hr(&owner);
    // Starts below zero so that a first row at the very top, 0, still counts as lower than the one
    // before.
    int above = -1;
    for (const Row& row : kRows) {
      const win::Window* value = hr.GetDlgItem(row.value_id);
      ASSERT_NE(value, nullptr);
      const gfx::Rect at = value->GetWindowRectInParent();
      EXPECT_GT(at.top, above);
      above = at.top;
      std::string label;
      // A value's label is found by position: it is the other child whose top edge is the same.
      for (const win::Window* child : hr.Children())
        if (child != value && child->GetWindowRectInParent().top == at.top) label = child->GetWindowText();
      EXPECT_EQ(label, platform::LoadString(row.legend_string) + ":");
    }
    hr.DestroyWindow();
  }
  // The language pack is shared by the whole process, so it is taken out again at the end.
  platform::Resources().SetLanguagePack(nullptr);
  owner.DestroyWindow();
}

TEST_F(SmallDialogsTest, AutoDeletePageEnablesItsChoiceWithTheSwitch) {
  TAutoDeletePage page;
  page.switch_on = 0;
  // An index into the five choices, selected even while the switch is off and the list disabled.
  page.choice = 3;
  win::Window owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 400, 300}, win::kWsOverlapped | win::kWsVisible));
  RunModal(page, [&](win::Dialog&) {
    auto* combo = page.Item<win::ComboBox>(TAutoDeletePage::kChoiceId);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 5);
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_FALSE(combo->IsWindowEnabled());
    page.Item<win::Button>(TAutoDeletePage::kSwitchId)->Click();
    EXPECT_TRUE(combo->IsWindowEnabled());
    // The click reaches the member at once, without waiting for OK, which is why it can be checked
    // before the page is cancelled.
    EXPECT_EQ(page.switch_on, 1);
    page.EndDialog(win::kIdCancel);
  });
  owner.DestroyWindow();
}

}  // namespace
}  // namespace coretest
