// The main frame's bulk imports: the choices, the loop over the ticked files and the result list.
#include "core/import_commands.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_resources.h"
#include "dialogs/items_dlg.h"
#include "document/context_guard.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/test_files.h"
#include "tools/run_family.h"
#include "tools/tool_dialog_answers.h"
#include "tools/tool_texts.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the AHA and KEKG bulk imports against a document and data folder made for each test, with
// the picker, the choice dialogs and the message boxes answered by script. A test sets the
// picker's result, queues the choices and prompt answers it needs, calls the import and then
// compares the questions asked, the result list shown and the files left on disk. What the dialogs
// showed collects in the fixture, so a test that imports several times clears those records
// between runs.
constexpr const char* kChooseSameSampling = " Please choose files with same frequency and resolution !  ";
constexpr const char* kOverwriteAll = "Overwrite ALL .QRS Files (if any exists already) ?";

// What the file picker was opened with, gathered into one value for the tests to compare.
struct Picked {
  std::string title;
  std::string folder;
  int kind = -1;
};

// What a one-row choice showed.
struct Choice {
  std::string title;
  std::string column;
  std::vector<std::string> input;
};

// The answers go in before the import is called, because its dialogs are modal and the handler
// installed in SetUp has to serve them while the import is still running.
class ImportCommandsTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddDialogResources(platform::Resources().ExePack());
    tools::AddToolTextResources(platform::Resources().ExePack());
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    SettingsDefaults defaults;
    // Home lies in the temp folder and the profile is kept in memory, so each test starts from the
    // same settings.
    defaults.home = temp_.Path().string();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
    fs::create_directories(Data());
    doc_->SetDataDirectory(Data().string());
    // Called for a modal window; returns true when it has answered it. It takes one queued answer
    // per choice dialog and records what the dialog showed.
    answers_.Install([this](win::Window* modal) {
      // With the queued answers used up it presses no key and reports the window as not handled.
      // Tests that never call AnswerChoices take this path from the start.
      if (next_choice_ >= choice_answers_.size()) return false;
      auto* dialog = dynamic_cast<TItemsDlg*>(modal);
      EXPECT_NE(dialog, nullptr);
      // EXPECT_NE only records the failure, and an ASSERT cannot be used in a lambda that returns
      // a value, so this check keeps the null pointer from being used below.
      if (dialog == nullptr) return false;
      const bool select = choice_answers_[next_choice_++];
      // Recorded before the key is pressed, while the dialog and its list can still be read.
      choices_.push_back({modal->GetWindowText(), dialog->List().GetColumn(0)->text, dialog->input});
      win::Windows().PressKey(select ? win::kVkReturn : win::kVkEscape);
      return true;
    });
  }
  void TearDown() override {
    // The document goes while the windows of the base fixture still stand; left to the member's
    // destructor it would outlive WinTest::TearDown.
    doc_.reset();
    WinTest::TearDown();
  }

  fs::path Data() const { return temp_.Path() / "data"; }

  // The choices answer in turn: true selects the row, false cancels.
  void AnswerChoices(std::vector<bool> answers) {
    choice_answers_ = std::move(answers);
    // Starts again at the first answer, so answers left over from an earlier case are not used.
    next_choice_ = 0;
  }
  // The picker's title, folder and kind; the result lists shown.
  Picked PickerShown() const { return {answers_.picker_title, answers_.picker_folder, answers_.picker_kind}; }
  const std::vector<toolstest::ToolDialogAnswers::Shown>& Results() const { return answers_.shown; }

  // An AHA record "<name>ID.DAT" of 200 samples per channel, started on 5 March 2004 at 14:22.
  void WriteAhaRecord(const std::string& name, bool with_channel2) {
    // Two bytes a sample: 400 bytes make the 200 samples of a channel.
    const std::vector<uint8_t> samples(400, 0x11);
    testsupport::WriteBytes(Data() / (name + "d1.dat"), samples);
    // Without this file the import of the record fails, and its error line names the missing
    // d2.dat.
    if (with_channel2) testsupport::WriteBytes(Data() / (name + "d2.dat"), samples);
    testsupport::WriteBytes(Data() / (name + "an.dat"), std::vector<uint8_t>(16, 0xFF));
    const fs::path id = Data() / (name + "ID.DAT");
    testsupport::WriteText(id, "id");
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 104 and 2 stand for March 2004.
    local.tm_year = 2004 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 22;
    // Lets mktime work out whether daylight saving time applies, so that 14:22 stays 14:22 local
    // time in any zone.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    // The start of the recording is taken from this file's time: it comes back as "05-03-2004
    // 14-22" in the document's name. It is set after the text is written, since writing would set
    // the time to now.
    ASSERT_EQ(::utimes(id.c_str(), times), 0);
  }

  ContextGuard context_;
  testsupport::TempFolder temp_;
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
  win::Window main_;
  toolstest::ToolDialogAnswers answers_;
  // An alias, so assigning to it changes what the picker returns. It must stay declared after
  // answers_, which it is bound to.
  tools::PickResult& pick_result_ = answers_.pick;
  std::vector<bool> choice_answers_;
  size_t next_choice_ = 0;
  std::vector<Choice> choices_;
};

TEST_F(ImportCommandsTest, CancellingTheAhaImportReportsItWithEmptyCounts) {
  // The identification file alone: the picker lists it, nothing is imported from it.
  const std::string file = (Data() / "A1201ID.DAT").string();
  testsupport::WriteText(file, "id");
  struct Case {
    const char* name;
    tools::PickResult pick;
    std::vector<bool> choices;
    std::vector<std::string> lines;
    // The resolution is asked only once the frequency is confirmed: answers {false} show one
    // dialog, {true, false} show two, and a cancelled picker shows none.
    size_t choices_shown;
  };
  // The two lines are independent: "canceled" appears when any dialog was cancelled, "No Files"
  // when nothing was ticked. A cancelled picker gives both, a cancelled frequency with a file
  // ticked only the first.
  const Case cases[] = {
      {"picker cancelled", {false, {}}, {}, {"Importing was canceled !", "No Files were selected !"}, 0},
      {"frequency cancelled, nothing ticked",
       {true, {}},
       {false},
       {"Importing was canceled !", "No Files were selected !"},
       1},
      {"frequency cancelled, a file ticked", {true, {file}}, {false}, {"Importing was canceled !"}, 1},
      {"resolution cancelled", {true, {file}}, {true, false}, {"Importing was canceled !"}, 2},
      {"both confirmed, nothing ticked", {true, {}}, {true, true}, {"No Files were selected !"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.shown.clear();
    choices_.clear();
    prompt_.ClearLog();
    pick_result_ = c.pick;
    AnswerChoices(c.choices);
    ImportAhaFiles(&main_, doc_.get());

    // The advice on sampling appears even when the picker is cancelled, while the overwrite
    // question is not reached in any of these cases.
    EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{kChooseSameSampling}));
    EXPECT_EQ(PickerShown().title, "Select AHA Files to import");
    EXPECT_EQ(PickerShown().folder, Data().string());
    EXPECT_EQ(PickerShown().kind, tools::kPickAha);
    // Has to stop the test on a mismatch, because the loop below indexes the two entries of
    // offered by the number of dialogs shown.
    ASSERT_EQ(choices_.size(), c.choices_shown);
    const std::vector<Choice> offered = {{"Select Frequency", "Hz", {"   250 Hz"}},
                                         {"Select Resolution LSB", "microV", {"   2.5 uV"}}};
    for (size_t i = 0; i < choices_.size(); ++i) {
      EXPECT_EQ(choices_[i].title, offered[i].title);
      EXPECT_EQ(choices_[i].column, offered[i].column);
      EXPECT_EQ(choices_[i].input, offered[i].input);
    }
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].caption, "Import multiple AHA Files - Results");
    EXPECT_FALSE(Results()[0].auto_scroll);
    std::vector<std::string> want = c.lines;
    // The spacer line and the counts close the list even after a cancel.
    want.push_back(" ");
    want.push_back("Imported : 0        Errors : 0");
    EXPECT_EQ(Results()[0].lines, want);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Data())) left.push_back(entry.path().string());
  // After all five cases the folder holds just the identification file: no document was begun and
  // the source was not removed.
  EXPECT_EQ(left, std::vector<std::string>{file});
}

// One complete record and one without its second channel: the failure is counted and does not keep
// the other from being imported.
TEST_F(ImportCommandsTest, EachAhaRecordIsOneLineAndCounted) {
  WriteAhaRecord("A1201", true);
  WriteAhaRecord("A1301", false);
  pick_result_ = {true, {(Data() / "A1201ID.DAT").string(), (Data() / "A1301ID.DAT").string()}};
  AnswerChoices({true, true});
  ImportAhaFiles(&main_, doc_.get());

  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{kChooseSameSampling, kOverwriteAll}));
  ASSERT_EQ(Results().size(), 1u);
  // In the picker's list order, which puts the later name first.
  EXPECT_EQ(
      Results()[0].lines,
      (std::vector<std::string>{
          "A1301 05-03-2004 14-22 -----.QRS - Error : Error in AHA File " + (Data() / "A1301d2.dat").string(),
          "A1201 05-03-2004 14-22 -----.QRS - imported", " ", "Imported : 1        Errors : 1"}));
  EXPECT_TRUE(fs::exists(Data() / "A1201 05-03-2004 14-22 -----.QRS"));
  EXPECT_TRUE(fs::exists(Data() / "A1201 05-03-2004 14-22 -----.KHI"));
  // The failed record leaves no document behind.
  EXPECT_FALSE(fs::exists(Data() / "A1301 05-03-2004 14-22 -----.QRS"));
}

TEST_F(ImportCommandsTest, KekgFilesAreOneLineEachWithoutSummary) {
  std::vector<std::string> files;
  // In the picker's list order, which puts the later name first.
  for (const char* name : {"AHA3.552", "AHA2.552", "AHA1.252"}) {
    testsupport::WriteBytes(Data() / name, std::vector<uint8_t>(600, 0));
    files.push_back((Data() / name).string());
  }
  // AHA2 and AHA1 have their documents already; No to all, then Yes for AHA2 and No for AHA1.
  testsupport::WriteText(Data() / "AHA2.QRS", "old");
  testsupport::WriteText(Data() / "AHA1.QRS", "old");
  // Three answers for three files are enough: the first goes to the question about all files, and
  // AHA3 has no document yet, so it is imported without a question.
  prompt_.QueueAnswer(win::kIdNo);
  prompt_.QueueAnswer(win::kIdYes);
  prompt_.QueueAnswer(win::kIdNo);
  pick_result_ = {true, files};
  ImportKEKGFiles(&main_, doc_.get());

  EXPECT_EQ(PickerShown().title, "Import multiple Kestrova EKG files");
  EXPECT_EQ(PickerShown().folder, Data().string());
  EXPECT_EQ(PickerShown().kind, tools::kPickKekg);
  const std::string three_qrs = (Data() / "AHA1.QRS").string();
  EXPECT_EQ(MessagesAsked(),
            (std::vector<std::string>{
                kOverwriteAll, "File " + (Data() / "AHA2.QRS").string() + " already exists !\n\nOverwrite ?",
                "File " + three_qrs + " already exists !\n\nOverwrite ?"}));
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Results()[0].caption, "Import multiple Kestrova EKG Files - Results");
  EXPECT_FALSE(Results()[0].auto_scroll);
  // A refused overwrite is listed as an error of that file, and no spacer or counts follow.
  EXPECT_EQ(
      Results()[0].lines,
      (std::vector<std::string>{"File: " + files[0] + " - imported", "File: " + files[1] + " - imported",
                                "File: " + files[2] + " - Error : Did not overwrite file - " + three_qrs}));
}

TEST_F(ImportCommandsTest, AKekgImportWithoutFilesSaysSo) {
  struct Case {
    const char* name;
    tools::PickResult pick;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"cancelled", {false, {}}, {"Importing was canceled !", "No Files were selected !"}},
      {"OK with nothing ticked", {true, {}}, {"No Files were selected !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.shown.clear();
    pick_result_ = c.pick;
    ImportKEKGFiles(&main_, doc_.get());
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].lines, c.lines);
  }
  // Checked once after the loop, as the log is not cleared between cases: neither run asked about
  // overwriting, since there was no file to import.
  EXPECT_TRUE(MessagesAsked().empty());
}

// A null document is accepted by both imports, which return before showing a message or a result
// list.
TEST_F(ImportCommandsTest, WithoutADocumentNothingHappens) {
  ImportAhaFiles(&main_, nullptr);
  ImportKEKGFiles(&main_, nullptr);
  EXPECT_TRUE(Results().empty());
  EXPECT_TRUE(MessagesAsked().empty());
}

}  // namespace
