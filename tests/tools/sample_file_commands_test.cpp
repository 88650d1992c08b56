/*
 * Runs the CMP check, the file repair and the RAW check on files in a temporary folder and
 * compares dialogs, messages, reports and result lists with expected texts. The fixture's prompt
 * answers file dialogs from a queue, so a test queues a path or a cancel before it calls a command
 * that asks for a file. The CMP check leaves a text report beside its input, while the other two
 * hand their lines to the result list. Two tests also install a German language pack globally and
 * take it out again before they look at the results.
 */
#include "tools/sample_file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/context_guard.h"
#include "document/display_mode.h"
#include "document/sample_file_checker.h"
#include "document/sample_test_files.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/test_files.h"
#include "tools/raw_file_checker.h"
#include "tools/run_family.h"
#include "tools/tool_dialog_answers.h"
#include "tools/tool_texts.h"
#include "win/prompt.h"

namespace {

using Lines = std::vector<std::string>;

// Splits at newlines. A final newline adds no empty line, and empty input gives no lines at all,
// so callers check the size before they index.
Lines SplitLines(const std::vector<uint8_t>& bytes) {
  Lines lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A scripted prompt that keeps the file dialogs' requests.
class RequestPrompt : public win::ScriptedPrompt {
 public:
  // The request is stored before the base class answers it, so a dialog that ends in a cancel is
  // kept as well.
  std::optional<std::string> ChooseFile(const win::FileDialogRequest& request) override {
    requests.push_back(request);
    return ScriptedPrompt::ChooseFile(request);
  }
  // ClearLog() of the base class does not empty this list; it grows over the whole test, and the
  // latest request is at back().
  std::vector<win::FileDialogRequest> requests;
};

// A document on a data folder and an SD-card folder, a scripted prompt and the picker and result
// list as fakes.
class FileCheckCommandsTest : public ::testing::Test {
 protected:
  FileCheckCommandsTest() : clock_(platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0}), prompt_scope_(prompt_) {
    tools::AddToolTextResources(platform::Resources().ExePack());
    SettingsDefaults defaults;
    defaults.home = temp_.Path().string();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
    std::filesystem::create_directories(temp_.Path() / "data");
    std::filesystem::create_directories(temp_.Path() / "card");
    doc_->SetDataDirectory((temp_.Path() / "data").string() + "/");
    // The data folder ends in one slash and the card folder in two. The tests expect both dialogs
    // to start in the folder without any trailing slash, so these endings check that the commands
    // strip them.
    doc_->SetSDCardDirectory((temp_.Path() / "card").string() + "//");
    // A mode other than kNone makes a reset visible: the CMP check and the repair must leave kNone
    // behind, the RAW check must leave kEcgPage.
    doc_->SetDisplayMode(DisplayMode::kEcgPage);
    answers_.Install();
  }

  std::string Data(const std::string& name) const { return (temp_.Path() / "data" / name).string(); }
  std::string WriteData(const std::string& name, const std::vector<uint8_t>& bytes) const {
    testsupport::WriteBytes(Data(name), bytes);
    return Data(name);
  }
  // The messages the prompt showed.
  Lines Messages() const {
    Lines texts;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") texts.push_back(asked.text);
    return texts;
  }
  // Runs the CMP check on the file and returns its report's lines.
  Lines CheckCmp(const std::string& path) {
    // The path has to be queued first, because the command asks for its file while it runs. The
    // report's name comes from the checker itself, for example "00012 QX29.txt" for 00012.CMP.
    prompt_.QueueFile(path);
    tools::CheckCmpFile(nullptr, doc_.get());
    const std::string report = SampleFileChecker::ReportName(path);
    EXPECT_TRUE(std::filesystem::exists(report)) << report;
    return SplitLines(sampletest::ReadAll(report));
  }

  // The order of the members matters. The profile, the clock and the prompt come before the
  // document and so outlive it, and prompt_scope_ and the references further down are bound to
  // members declared above them.
  ContextGuard context_;
  testsupport::TempFolder temp_{"samplecmds"};
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_;
  RequestPrompt prompt_;
  win::ScopedPrompt prompt_scope_;
  std::unique_ptr<CZK470Doc> doc_;
  toolstest::ToolDialogAnswers answers_;
  // These references follow answers_, so a test sees the values of the latest dialog without
  // fetching them again. Only pick_ can be written: it is the answer the next picker gives.
  tools::PickResult& pick_ = answers_.pick;
  const std::string& picked_title_ = answers_.picker_title;
  const std::string& picked_folder_ = answers_.picker_folder;
  const int& picked_kind_ = answers_.picker_kind;
  const std::string& shown_caption_ = answers_.last.caption;
  const Lines& shown_ = answers_.last.lines;
  int Shows() const { return static_cast<int>(answers_.shown.size()); }
};

TEST_F(FileCheckCommandsTest, CmpCheckOfThreeMinutesWritesItsReportBesideTheFile) {
  // Two channels; one record of minute 1 holds a data word other than the rest.
  std::vector<uint8_t> bytes = sampletest::FlatNewFile(2, 3);
  // The file has a head of 10 bytes and 1800 bytes a minute, 5410 in all. This byte lies 898 bytes
  // into minute 1, behind the four words the report prints for its record, so that line still
  // shows zeros and only lacks the mark.
  bytes[10 + 1800 + 898] = 0x12;
  const std::string path = WriteData("00012.CMP", bytes);
  // The offsets expected below grow by 1800: 10, 1810, 3610 and 5410. The last equals the file
  // size, so the read of a fourth block length fails there, which is how the check finds the end
  // of an intact file.
  const Lines report = CheckCmp(path);

  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone) << "the document is reset first";
  ASSERT_EQ(prompt_.Log().size(), 2u);
  EXPECT_EQ(prompt_.Log()[0].kind, "file");
  EXPECT_EQ(Messages(), Lines{"Results in file: " + Data("00012 QX29.txt")});

  ASSERT_GE(report.size(), 6u);
  EXPECT_EQ(Lines(report.begin(), report.begin() + 3),
            (Lines{"File : " + path, "", "CmpFileSize         :       5410 <=> 0x00001522"}));
  Lines minutes;
  for (const std::string& line : report)
    if (line.rfind("nbrsMin", 0) == 0) minutes.push_back(line);
  EXPECT_EQ(minutes, (Lines{"nbrsMin             :      0    offset: 0x0000000a",
                            "nbrsMin             :      1    offset: 0x00000712",
                            "nbrsMin             :      2    offset: 0x00000e1a",
                            "nbrsMin             :      3    offset: 0x00001522"}));
  // The size check above keeps end() - 5 inside the report.
  EXPECT_EQ(Lines(report.end() - 5, report.end()),
            (Lines{"nbrsMin             :      3    offset: 0x00001522",
                   "Normal End OR Error: Read file blklen failed", "Number of identical Data blocks: 11",
                   "No error found in InitNewDEC", "No error found in InitECGDecomp"}));
  // Every record of zeros is marked; the one with another word is not.
  const auto marked = std::count_if(report.begin(), report.end(), [](const std::string& line) {
    return line.find(".chanDat") != std::string::npos && line.ends_with("<- !!!!!");
  });
  // Twelve records in three minutes, less the altered one, leave 11. The same number must appear
  // in the report's own count of identical blocks.
  EXPECT_EQ(marked, 11);
  EXPECT_NE(std::find(report.begin(), report.end(), "   1-0-1.chanDat    :   0000 0000 0000 0000 "),
            report.end());
  EXPECT_EQ(sampletest::ReadAll(path), bytes) << "the checked file is never changed";
}

TEST_F(FileCheckCommandsTest, CmpCheckOfOldAndEmptyFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Lines want_after_file;
  };
  const Case cases[] = {
      {"old format",
       sampletest::FlatOldFile(2),
       {"", "CmpFileSize         :       1816 <=> 0x00000718",
        "Checking of old RAW File Format not supported", "No error found in InitECGDecomp"}},
      {"empty file",
       {},
       {"", "Error: Size of CMP File is 0", "Error: Reading FileHead", "Error found in InitECGDecomp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use one path, so the second report replaces the first. As all lines are compared,
    // text left over from the old-format run would fail the empty-file case.
    const std::string path = WriteData("00007.CMP", c.bytes);
    const Lines report = CheckCmp(path);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "File : " + path);
    EXPECT_EQ(Lines(report.begin() + 1, report.end()), c.want_after_file);
  }
}

TEST_F(FileCheckCommandsTest, CmpCheckAsksInTheDataFolderAndStopsOnCancel) {
  prompt_.QueueFile(std::nullopt);
  tools::CheckCmpFile(nullptr, doc_.get());
  ASSERT_EQ(prompt_.requests.size(), 1u);
  const win::FileDialogRequest& asked = prompt_.requests[0];
  EXPECT_TRUE(asked.open);
  EXPECT_EQ(asked.filter, "CMP Files (*.CMP)|*.CMP||");
  EXPECT_EQ(asked.default_extension, "CMP");
  EXPECT_EQ(asked.initial_folder, (temp_.Path() / "data").string());
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(std::filesystem::is_empty(temp_.Path() / "data"));
  // The mode was kEcgPage at the start, so the reset takes place even if the user then cancels the
  // dialog.
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);

  // Emptying the log drops the cancelled dialog, so that the check below sees only what the three
  // calls without a document do.
  prompt_.ClearLog();
  tools::CheckCmpFile(nullptr, nullptr);
  tools::RepairFiles(nullptr, nullptr);
  tools::CheckRawFile(nullptr, nullptr);
  EXPECT_TRUE(prompt_.Log().empty()) << "without a document nothing is asked";
  EXPECT_TRUE(picked_title_.empty());
}

TEST_F(FileCheckCommandsTest, ReportThatCannotBeWrittenIsSaid) {
  const std::string path = WriteData("00003.CMP", sampletest::FlatNewFile(1, 2));
  // A folder cannot be opened as a file for writing, which makes the report fail without touching
  // permissions.
  std::filesystem::create_directory(Data("00003 QX29.txt"));  // a folder in the report's place
  // Said in the program's language.
  const std::pair<bool, std::string> kCases[] = {
      {false, "Unable to create output file: " + Data("00003 QX29.txt")},
      {true, "Die Ausgabedatei kann nicht erstellt werden: " + Data("00003 QX29.txt")},
  };
  platform::ResourcePack german("ZK470Ger");
  for (const auto& [in_german, said] : kCases) {
    SCOPED_TRACE(said);
    prompt_.ClearLog();
    prompt_.QueueFile(path);
    // The pack is in place only while the command runs. Resources() is shared by the whole program
    // and german is a local, so the pointer has to be cleared before this test ends.
    platform::Resources().SetLanguagePack(in_german ? &german : nullptr);
    tools::CheckCmpFile(nullptr, doc_.get());
    platform::Resources().SetLanguagePack(nullptr);
    // The whole list is compared, so a "Results in file" message after the failure would fail the
    // test too.
    EXPECT_EQ(Messages(), Lines{said});
  }
}

TEST_F(FileCheckCommandsTest, RepairFilesListsWhatEachFileHolds) {
  std::vector<uint8_t> damaged = sampletest::FlatNewFile(2, 6);
  // Byte 5410 starts the block of minute 3, counted from 0, and 0x85 is 133, an odd number.
  damaged[10 + 3 * 1800] = 0x85;  // minute 3: an odd block length
  pick_ = {true, {WriteData("00001.CMP", sampletest::FlatNewFile(2, 4)), WriteData("00002.CMP", damaged)}};
  tools::RepairFiles(nullptr, doc_.get());

  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
  EXPECT_EQ(picked_title_, "Repair Files - Select CMP");
  EXPECT_EQ(picked_folder_, (temp_.Path() / "data").string());
  EXPECT_EQ(picked_kind_, tools::kPickCmp);
  EXPECT_EQ(shown_caption_, "Repair Files - Results");
  // A line per ticked file in list order under its listed name: the picker lists and returns CMP
  // files without their extension, and the step still reads the file behind the name.
  ASSERT_EQ(shown_.size(), 2u);
  Lines lines = shown_;
  // "OK : " and "ERR: " are both five characters long, so comparing from position 5 sorts by file
  // name and not by outcome.
  std::sort(lines.begin(), lines.end(),
            [](const std::string& a, const std::string& b) { return a.substr(5) < b.substr(5); });
  // The reported count is one below the number of readable blocks: four blocks give 3 here, and
  // the intact blocks 0 to 2 of the damaged file give 2.
  EXPECT_EQ(lines[0], "OK : 00001 - checked (3 whole minutes), nothing repaired");
  EXPECT_EQ(lines[1].rfind("ERR: 00002 - checked (2 whole minutes readable), minute 3", 0), 0u) << lines[1];
  // The fault is only reported; the damaged file keeps its bytes.
  EXPECT_EQ(sampletest::ReadAll(Data("00002.CMP")), damaged);

  // Cancelled, or ended with nothing ticked: no result list.
  for (const tools::PickResult& nothing :
       {tools::PickResult{false, {Data("00001.CMP")}}, tools::PickResult{true, {}}}) {
    // The first answer carries a file but is cancelled, the second is confirmed but empty. Each
    // alone has to stop the command.
    pick_ = nothing;
    tools::RepairFiles(nullptr, doc_.get());
  }
  // The one list counted here is from the run with two files.
  EXPECT_EQ(Shows(), 1);
}

TEST_F(FileCheckCommandsTest, RawCheckAsksInTheCardFolderAndShowsTheReport) {
  prompt_.QueueFile(std::nullopt);
  tools::CheckRawFile(nullptr, doc_.get());
  ASSERT_EQ(prompt_.requests.size(), 1u);
  const win::FileDialogRequest& asked = prompt_.requests[0];
  EXPECT_TRUE(asked.open);
  EXPECT_EQ(asked.filter, "RAW Files (*.RAW)|*.RAW||");
  EXPECT_EQ(asked.default_extension, "RAW");
  EXPECT_EQ(asked.initial_folder, (temp_.Path() / "card").string());
  EXPECT_EQ(Shows(), 0) << "cancelled";

  const std::string path = (temp_.Path() / "card" / "EMPTY.RAW").string();
  // An empty file is enough to get a complete report with an error, and the report must appear in
  // the result list and not as a message.
  testsupport::WriteBytes(path, {});
  prompt_.QueueFile(path);
  tools::CheckRawFile(nullptr, doc_.get());
  EXPECT_EQ(shown_caption_, "Check RAW - File - Results");
  EXPECT_EQ(shown_, (Lines{"File : " + path, " ", "Error: Size of RAW File is 0", "Error found"}));
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kEcgPage) << "the RAW check leaves the document alone";
  EXPECT_TRUE(Messages().empty());

  // The file type and the results' title in the program's language.
  platform::ResourcePack german("ZK470Ger");
  platform::Resources().SetLanguagePack(&german);
  prompt_.QueueFile(path);
  tools::CheckRawFile(nullptr, doc_.get());
  platform::Resources().SetLanguagePack(nullptr);
  // The request list still holds the two English dialogs, so the German one is the last.
  EXPECT_EQ(prompt_.requests.back().filter, "RAW-Dateien (*.RAW)|*.RAW||");
  EXPECT_EQ(shown_caption_, "RAW-Datei prüfen - Ergebnisse");
}

}  // namespace
