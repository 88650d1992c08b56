/*
 * Runs the raw-image import commands, and the command that writes such an image, against real
 * files in temporary folders. A card image is built from packed patient and recording blocks plus
 * encoded samples. The import then converts it in the data folder and opens the result in the
 * fixture's document. Dialogs are answered from a scripted prompt whose queue must be filled
 * before the command runs, and results are read back from its log, the automation exit code, the
 * data folder and the document. The services member replaces the result window and, per test, the
 * free-space query or the naming of the recording.
 */
#include "core/raw_import_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "core/read_recorder_command.h"
#include "core/resource_packs.h"
#include "core/zk470_view_fixture.h"
#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "recorder/raw/raw_file_header.h"
#include "recorder/raw/raw_image_writer.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recording_naming.h"
#include "support/cmp_writer.h"
#include "support/test_files.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

namespace fs = std::filesystem;
using recorder::TRawFileHeader;

// Card images of a short two-channel recording, one patient each.
class RawImportCommands : public coretest::ZK470ViewTest {
 protected:
  // The base fixture must be set up first, since it provides the document and the folders used
  // here. Card and data folders are separate, so listing one never shows files of the other. The
  // result lines of a multiple import are captured in members instead of being shown, which lets
  // the tests compare them.
  void SetUp() override {
    ZK470ViewTest::SetUp();
    sd_ = Folder("sd");
    data_ = Folder("data");
    Doc().SetSDCardDirectory(sd_.string());
    Doc().SetDataDirectory(data_.string());
    services_.show_lines = [this](const std::vector<std::string>& lines, const std::string& caption) {
      shown_lines_ = lines;
      shown_caption_ = caption;
    };
  }

  // An image as the writer makes it, for a patient of that last name.
  std::string WriteCard(const std::string& name, const std::string& last_name,
                        const std::string& first_name = "Lea") {
    TPatientBlockFields patient;
    patient.last_name = last_name;
    patient.first_name = first_name;
    patient.pat_nr = "4711";
    patient.date_of_birth = document::OleDateOnly({1950, 6, 15});
    patient.sex = 1;
    TRecordingBlockFields recording;
    // Date and time reappear in the names of the converted files: 8 December 2004, 14:30 becomes
    // "08-12-2004 14-30". Every card from this helper carries the same instant, so only the
    // patient's name tells two recordings apart.
    recording.recording_date = document::OleDateOnly({2004, 12, 8});
    recording.recording_time = document::OleTimeOnly({2004, 12, 8, 14, 30, 0, 0});
    recording.dev_type = "ZK-131";
    recording.dev_version = "V1.20";
    recording.dev_serial = "123";
    const auto patient_block = TRecorderBlocks::PackPatientBlock(patient);
    const auto recording_block = TRecorderBlocks::PackRecordingBlock(recording);
    // Two channels of three minutes each, every sample 40. Equal content means that two cards for
    // the same patient are equally long, which the free-space case relies on.
    const std::vector<std::vector<int16_t>> channels(
        2, std::vector<int16_t>(3 * testsupport::kSamplesPerMinute, 40));
    // The intermediate sample file goes to a folder of its own, because a stray file on the card
    // could be the first one the import finds.
    const fs::path cmp = Folder("cmp") / (name + ".CMP");
    testsupport::WriteBytes(cmp, testsupport::EncodeCmp(testsupport::CmpFormat::kNew, channels));
    const fs::path raw = sd_ / name;
    const recorder::TRawImageWriter writer(patient_block, recording_block);
    // EXPECT does not stop the helper: if writing fails, the path is still returned and the
    // calling test goes on with the failure recorded.
    EXPECT_TRUE(writer.WriteFromFile(raw, cmp, [](int, int) { return true; }));
    return raw.string();
  }

  // The same image with a patient block that ends past the file.
  std::string WriteDamagedCard(const std::string& name) {
    const std::string raw = WriteCard(name, "Damaged");
    std::vector<uint8_t> bytes = platform::ReadFileBytes(raw);
    // The header is read through a fixed-size span, so the image must hold at least kRawHeaderSize
    // bytes; the image just written by WriteCard supplies them.
    TRawFileHeader header = TRawFileHeader::Unpack(
        std::span<const uint8_t, recorder::kRawHeaderSize>(bytes.data(), recorder::kRawHeaderSize));
    // The block now starts at the file's length, one past the last byte, so even its first byte
    // lies outside. For a file of 1000 bytes the address becomes 1000 while the last valid offset
    // is 999. The other header fields keep their values, so the address alone makes the image
    // invalid.
    header.RawPatBlockAddr = static_cast<uint32_t>(bytes.size());
    const auto packed = header.Pack();
    std::copy(packed.begin(), packed.end(), bytes.begin());
    testsupport::WriteBytes(raw, bytes);
    return raw;
  }

  // Only message boxes count here. The log also holds file dialogs, so a test that must rule those
  // out checks the log's size itself.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") texts.push_back(asked.text);
    return texts;
  }

  // The recordings' files in the data folder (the backups that opening makes left aside).
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_)) {
      if (entry.path().extension() != ".BAK") names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path sd_;
  fs::path data_;
  // Shared by the whole test: a hook set in one loop pass stays in place for the next unless it is
  // replaced.
  RawImportServices services_;
  std::vector<std::string> shown_lines_;
  std::string shown_caption_;
};

// Two images lie on the card, one with a lower-case extension, and exactly one recording may
// result.
TEST_F(RawImportCommands, ImportsOnlyTheFirstImageTheFolderLists) {
  WriteCard("A.RAW", "Brand");
  WriteCard("B.raw", "Keller");
  fs::path first;
  // The listing order depends on the file system, so the test asks the same iterator which image
  // comes first instead of assuming that A.RAW does.
  for (const auto& entry : fs::directory_iterator(sd_)) {
    first = entry.path();
    break;
  }
  const std::string want_name = first.filename() == "A.RAW" ? "Brand" : "Keller";

  RunImportRawFileCommand(View(), services_);

  EXPECT_EQ(AutomationInfo().GetExitCode(), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Doc().GetPatientData().surname, want_name);
  // One import yields a sample file and a recording file with the same base name; sorting puts
  // ".CMP" before ".QRS".
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{want_name + " Lea 08-12-2004 14-30 -----.CMP",
                                                   want_name + " Lea 08-12-2004 14-30 -----.QRS"}));
  EXPECT_EQ(fs::path(Doc().GetPathName()).parent_path(), data_);
}

// Each case must end with exactly one message, its exit code, an empty data folder and an untitled
// document. Too little space and an empty card give 20, a damaged image gives 22.
TEST_F(RawImportCommands, SingleImportRefusals) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    // An empty optional means that the free space could not be determined, which is refused just
    // like too little space.
    std::optional<uint64_t> free_bytes;
    std::string want_message;
    int want_exit_code;
  };
  const std::string bad_path = (sd_ / "BAD.RAW").string();
  // Building this table already writes SIZE.RAW, to learn an image's length for the space case.
  // CARD.RAW has the same patient and samples and so the same length. The cleanup at the start of
  // each pass removes SIZE.RAW before it could count as an image on the card.
  const std::vector<Case> cases = {
      {"no image on the card", [] {}, uint64_t{1} << 40, "In " + sd_.string() + " no RAW File was found !",
       20},
      // The free space is exactly one byte short of the image.
      {"image larger than the free space", [this] { WriteCard("CARD.RAW", "Brand"); },
       fs::file_size(WriteCard("SIZE.RAW", "Brand")) - 1, "Insufficient space in " + data_.string() + " !",
       20},
      {"free space unknown", [this] { WriteCard("CARD.RAW", "Brand"); }, std::nullopt,
       "Insufficient space in " + data_.string() + " !", 20},
      {"damaged image", [this] { WriteDamagedCard("BAD.RAW"); }, uint64_t{1} << 40,
       "RawFile " + bad_path + " not valid (Addr/Size)!", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(sd_)) fs::remove(entry.path());
    c.setup();
    prompt_.ClearLog();
    // Cleared along with the log, so that a code left by the previous case cannot satisfy this
    // one.
    AutomationInfo().SetExitCode(0);
    // The hook refers to the current case, so it must be replaced on each pass and not be called
    // after the loop.
    services_.free_space = [&c](const std::string&) { return c.free_bytes; };

    RunImportRawFileCommand(View(), services_);

    EXPECT_EQ(Messages(), std::vector<std::string>{c.want_message});
    EXPECT_EQ(AutomationInfo().GetExitCode(), c.want_exit_code);
    EXPECT_TRUE(DataFiles().empty()) << "nothing converted";
    EXPECT_TRUE(Doc().GetPathName().empty()) << "the document stays as it was";
  }
}

// The damaged image stands between two good ones, so the test shows that a failure neither ends
// the run nor keeps a later image from being opened.
TEST_F(RawImportCommands, MultipleImportListsEachFileAndOpensTheLastGoodOne) {
  const std::string good = WriteCard("GOOD.RAW", "Brand");
  const std::string bad = WriteDamagedCard("BAD.RAW");
  const std::string other = WriteCard("OTHER.RAW", "Keller");
  prompt_.QueueFiles(std::vector<std::string>{good, bad, other});
  // Zero free bytes would make the single import refuse; here the images are converted all the
  // same.
  services_.free_space = [](const std::string&) { return std::optional<uint64_t>(0); };

  RunImportRawFilesCommand(View(), services_);

  // The file choice is the only dialog. The damaged image's error goes into its result line and
  // raises no message box, which would stop a long run.
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].kind, "files");
  EXPECT_EQ(prompt_.Log()[0].caption, "Import multiple RAW SDCard files");
  EXPECT_EQ(shown_caption_, "Import multiple ZK-131 SD-Card Files - Results");
  // The lines keep the order in which the files were chosen, one per file, whether imported or
  // failed.
  EXPECT_EQ(shown_lines_, (std::vector<std::string>{
                              "File: " + good + " - imported",
                              "File: " + bad + " - Error : RawFile " + bad + " not valid (Addr/Size)!",
                              "File: " + other + " - imported"}));
  EXPECT_EQ(Doc().GetPatientData().surname, "Keller");
  // Two good images give a .CMP and a .QRS each, so 2 x 2 = 4; the damaged one adds nothing.
  EXPECT_EQ(DataFiles().size(), 4u) << "no free-space check";
}

// The file dialog's filter and the progress window's caption follow the chosen language.
TEST_F(RawImportCommands, TheFilterAndTheProgressCaptionSpeakTheChosenLanguage) {
  // Notes the filter and then hands over to the scripted prompt, so that queued files are still
  // returned as usual.
  class FilterPrompt : public win::ScriptedPrompt {
   public:
    std::optional<std::vector<std::string>> ChooseFiles(const win::FileDialogRequest& request) override {
      filter = request.filter;
      return win::ScriptedPrompt::ChooseFiles(request);
    }
    std::string filter;
  };
  struct Case {
    const char* pack;
    const char* filter;
    const char* caption;
  };
  const Case kCases[] = {{"ZK470Eng", "RAW files (*.RAW)|*.RAW||", "Reading"},
                         {"ZK470Ger", "RAW-Dateien (*.RAW)|*.RAW||", "Lesen"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pack);
    // The language pack is program-wide state, so it is taken out again after the loop to keep
    // other tests from seeing German texts.
    platform::Resources().SetLanguagePack(FindLanguagePack(c.pack));
    FilterPrompt prompt;
    // The prompt lives only for this pass of the loop. The fixture's own prompt must be put back
    // before the pass ends, or the program would keep a pointer to a destroyed object.
    win::SetPrompt(&prompt);
    const std::string card = WriteCard(std::string(c.pack) + ".RAW", "Brand");
    prompt.QueueFiles(std::vector<std::string>{card});
    // Runs while the card is copied, the progress window shown.
    std::vector<std::string> captions;
    // The task must be queued before the command starts, because the command returns only when the
    // import is over and the progress window is gone. It collects the titles of all top-level
    // windows, so the check below needs just one that matches.
    platform::UiThreadQueue().PostTask([&captions] {
      for (win::Window* top : win::Windows().TopLevelWindows()) captions.push_back(top->GetWindowText());
    });
    RunImportRawFilesCommand(View(), services_);
    win::SetPrompt(&prompt_);
    EXPECT_EQ(prompt.filter, c.filter);
    // The window adds its percentage to the caption.
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [&](const std::string& caption) {
      // Only the start is compared, for instance "Reading [", since the percentage that follows
      // depends on the moment the task runs.
      return caption.starts_with(c.caption + std::string(" ["));
    })) << testing::PrintToString(captions);
  }
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(RawImportCommands, MultipleImportCancelledDoesNothing) {
  WriteCard("GOOD.RAW", "Brand");
  // Covers both ways of choosing nothing: no answer from the dialog at all, and an answer holding
  // an empty list. Neither may show a result window or convert the card that is present.
  for (const std::optional<std::vector<std::string>>& choice :
       {std::optional<std::vector<std::string>>(),
        std::optional<std::vector<std::string>>(std::vector<std::string>{})}) {
    prompt_.QueueFiles(choice);
    shown_caption_.clear();
    RunImportRawFilesCommand(View(), services_);
    EXPECT_TRUE(shown_caption_.empty());
    EXPECT_TRUE(DataFiles().empty());
  }
}

// An earlier conversion of the same card whose ".qrs" is damaged: the conversion writes, names the
// recording after it and opens it, and that open fails.
TEST_F(RawImportCommands, ARecordingThatFailsToOpenAfterTheConversionIsAFailure) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& raw)> run;  // what the user or the caller sees
  };
  // The same failure is driven through three entry points, each returning its text in its own way:
  // a result string, a message box or a line of the result list.
  const std::vector<Case> cases = {
      {"the conversion itself",
       [this](const std::string& raw) {
         std::string result;
         EXPECT_FALSE(ConvertRawFileAndOpen(View(), raw, result, services_));
         return result;
       }},
      {"the single import",
       [this](const std::string&) {
         // 2^40 bytes are far more than the image needs, so the space check cannot be what fails.
         services_.free_space = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
         RunImportRawFileCommand(View(), services_);
         const std::vector<std::string> said = Messages();
         return said.empty() ? std::string() : said.back();
       }},
      {"the multiple import",
       [this](const std::string& raw) {
         prompt_.QueueFiles(std::vector<std::string>{raw});
         RunImportRawFilesCommand(View(), services_);
         // Any other number of lines gives an empty string, which makes the search for the error
         // text below fail.
         return shown_lines_.size() == 1 ? shown_lines_[0] : std::string();
       }},
  };
  // This is the base name the conversion derives from the card's patient and date, so the two
  // files count as its earlier result.
  const std::string earlier = (data_ / "Brand Lea 08-12-2004 14-30 -----").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(sd_)) fs::remove(entry.path());
    const std::string raw = WriteCard("CARD.RAW", "Brand");
    // Rewritten for each case, since the run before may have changed or removed them. The
    // lower-case extensions also reappear in the expected message, which shows that these very
    // files were picked up.
    testsupport::WriteBytes(earlier + ".qrs", std::vector<uint8_t>(100, 0xEE));
    testsupport::WriteBytes(earlier + ".cmp", std::vector<uint8_t>(100, 0));
    prompt_.ClearLog();
    shown_lines_.clear();
    AutomationInfo().SetExitCode(0);

    const std::string seen = c.run(raw);

    // A search, not a comparison: the multiple import puts the file name and "Error" in front of
    // the text.
    EXPECT_NE(seen.find("Error opening " + earlier + ".qrs !"), std::string::npos) << seen;
    EXPECT_EQ(AutomationInfo().GetExitCode(), kExitOpenFailed);
    EXPECT_TRUE(Doc().GetPathName().empty()) << "no recording is open";
  }
}

// The conversion writes a new recording that then fails to open: the import leaves nothing of it,
// while an earlier recording beside it stays.
TEST_F(RawImportCommands, ANewRecordingThatFailsToOpenLeavesNoFiles) {
  const std::string raw = WriteCard("CARD.RAW", "Brand");
  // Stands for a recording of another patient; it only has to exist and survive the cleanup.
  testsupport::WriteBytes(data_ / "00001.QRS", {1, 2, 3});
  // The real naming runs first, then the file it returns is overwritten with unreadable bytes. The
  // conversion has thus succeeded and only the following open can fail.
  services_.convert.name_recording = [](CZK470Doc& doc, std::string_view last, std::string_view first,
                                        std::string_view date, std::string_view time) {
    const std::string path = NameNewRecording(doc, last, first, date, time);
    testsupport::WriteBytes(path, std::vector<uint8_t>(100, 0xEE));
    return path;
  };
  AutomationInfo().SetExitCode(0);

  std::string result;
  EXPECT_FALSE(ConvertRawFileAndOpen(View(), raw, result, services_));

  EXPECT_NE(result.find("Error opening "), std::string::npos) << result;
  EXPECT_EQ(AutomationInfo().GetExitCode(), kExitOpenFailed);
  std::vector<std::string> left;
  // Lists the folder directly because DataFiles() would hide a leftover ".BAK" file.
  for (const auto& entry : fs::directory_iterator(data_)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"00001.QRS"});
}

TEST_F(RawImportCommands, PatientDataQuestionForIncompleteNamesOutsideAutomation) {
  AddReadRecorderCommandResources(platform::Resources().ExePack());
  // Without the loaded text the comparison below would match an empty message, so the test stops
  // here if the resource is absent.
  ASSERT_FALSE(platform::LoadString(33247).empty());
  struct Case {
    const char* name;
    std::string first_name;
    int ask_setting;
    bool want_question;
  };
  const std::vector<Case> cases = {
      {"complete patient data", "Lea", 1, false},
      {"first name missing", "", 1, true},
      {"first name missing, question off", "", 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc().GetSettings().SetInt(SettingKey::kIOPortDoAskPatData, c.ask_setting);
    // A new last name per case (Patient0, Patient1, Patient2) keeps the conversions apart; with
    // one name they would all aim at the same recording.
    const std::string raw = WriteCard("Q.RAW", "Patient" + std::to_string(n++), c.first_name);
    prompt_.ClearLog();
    // Queued only when the question is due. Answering No must not change the outcome: the
    // conversion still returns true.
    if (c.want_question) prompt_.QueueAnswer(win::kIdNo);
    std::string result;

    EXPECT_TRUE(ConvertRawFileAndOpen(View(), raw, result, services_)) << result;

    const std::vector<std::string> asked = Messages();
    EXPECT_EQ(asked.size(), c.want_question ? 1u : 0u);
    if (c.want_question && !asked.empty()) {
      EXPECT_EQ(asked[0], platform::LoadString(33247));
    }
  }
}

// A round trip: card to recording, recording to a new image, and that image to a recording again.
TEST_F(RawImportCommands, ImageOfTheOpenRecordingConvertsBackToTheSameSamples) {
  EXPECT_FALSE(IsRecordingRawFileEnabled(Doc())) << "no recording open";
  (void)WriteCard("CARD.RAW", "Brand");
  services_.free_space = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
  RunImportRawFileCommand(View(), services_);
  ASSERT_FALSE(Doc().GetPathName().empty());
  ASSERT_TRUE(IsRecordingRawFileEnabled(Doc()));
  const std::string cmp = document::ReplaceLastThree(Doc().GetPathName(), "CMP");
  const std::vector<uint8_t> samples = platform::ReadFileBytes(cmp);
  // Differs from the card's own "ZK-131 V1.20 123", so finding it after the second conversion
  // proves that the image took the identity from the open document and not from the first card.
  Doc().GetRecordingData().identity_text = "ZK-131 V1.30 777";
  const std::string image = (Folder("out") / "ZK131ECG.RAW").string();
  prompt_.QueueFile(image);
  prompt_.ClearLog();

  RunWriteRecordingRawFileCommand(View());

  // First the save dialog with its suggested name, then the closing message; the log was cleared
  // after the file was queued.
  ASSERT_EQ(prompt_.Log().size(), 2u);
  EXPECT_EQ(prompt_.Log()[0].kind, "file");
  EXPECT_EQ(prompt_.Log()[0].text, "ZK131ECG");
  EXPECT_EQ(prompt_.Log()[1].text, "Finished");
  // With the first recording still there, the second conversion could simply open it and the
  // comparison would prove nothing. The folder itself is made again because the document still
  // points to it.
  fs::remove_all(data_);
  fs::create_directories(data_);
  std::string result;
  ASSERT_TRUE(ConvertRawFileAndOpen(View(), image, result, services_)) << result;
  EXPECT_EQ(platform::ReadFileBytes(document::ReplaceLastThree(Doc().GetPathName(), "CMP")), samples);
  EXPECT_EQ(Doc().GetRecordingData().identity_text, "ZK-131 V1.30 777");
  EXPECT_EQ(Doc().GetPatientData().surname, "Brand");
}

// The extension alone does not decide: both compressed cases are named .CMP, yet only the new
// format is accepted.
TEST_F(RawImportCommands, ImageOfTheOpenRecordingOnlyFromACardRecordersSampleFile) {
  const std::vector<std::vector<int16_t>> channels(
      2, std::vector<int16_t>(3 * testsupport::kSamplesPerMinute, 40));
  struct Case {
    const char* name;
    const char* extension;
    std::vector<uint8_t> samples;
    bool refused;
  };
  const Case kCases[] = {
      {"tape", "TAP", std::vector<uint8_t>(2 * 15000, 128), true},
      {"old compressed format", "CMP", testsupport::EncodeCmp(testsupport::CmpFormat::kOld, channels), true},
      {"new compressed format", "CMP", testsupport::EncodeCmp(testsupport::CmpFormat::kNew, channels), false},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The bases 00090, 00091 and 00092 keep each case's files apart in the shared data folder.
    const std::string base = "0009" + std::to_string(number++);
    testsupport::WriteBytes(data_ / (base + "." + c.extension), c.samples);
    const fs::path qrs = data_ / (base + ".QRS");
    {
      // A second document without user interface writes the recording file next to the samples. It
      // has its own settings store and is gone before the application opens the file, so the
      // document under test is not involved.
      platform::MemoryProfileStore profile;
      CZK470Doc writer(CZK470Doc::NoUserInterface{}, profile, clock_);
      ASSERT_TRUE(writer.OnSaveDocument(qrs.string()));
    }
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
    prompt_.ClearLog();
    // The save dialog, when it comes, is cancelled (the script holds no file).

    RunWriteRecordingRawFileCommand(View());

    if (c.refused) {
      EXPECT_EQ(Messages(), std::vector<std::string>{
                                "Error: Can only create RAW-file when current file was taken by ZK-131"});
      EXPECT_EQ(prompt_.Log().size(), 1u) << "no save dialog";
    } else {
      // The accepted format gets as far as the save dialog; cancelling that dialog must bring no
      // message.
      ASSERT_EQ(prompt_.Log().size(), 1u);
      EXPECT_EQ(prompt_.Log()[0].kind, "file");
      EXPECT_TRUE(Messages().empty());
    }
    EXPECT_FALSE(platform::Resources().ExeResourcesChosen()) << "the language resources are current again";
    EXPECT_EQ(Doc().GetPathName(), qrs.string()) << "the recording stays open";
  }
}

TEST_F(RawImportCommands, DisabledWhileTheOnlineMonitorIsShown) {
  // kNone has no recording on screen and still allows the import, so the online display is what
  // disables it.
  for (const DisplayMode mode : {DisplayMode::kNone, DisplayMode::kOnlineEcg}) {
    Doc().SetDisplayMode(mode);
    EXPECT_EQ(IsRawImportEnabled(Doc()), mode != DisplayMode::kOnlineEcg);
  }
}

}  // namespace
