/*
 * Checks the BIN export in layers: the name built from patient and start time, the bytes of one
 * written file, and the single and batch commands with their questions and result lists. Command
 * tests queue the prompt's answers in the order the questions come, run the command on the
 * fixture's document, then compare the messages, the listed lines and the files left in the data
 * folder. The display channel set is shared program state, so single-file tests that depend on it
 * assign it once the recording is open. Some batch tests put the RR export and the CMP repair
 * through the same checks.
 */
#include "tools/bin_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/patient_data.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "support/child_run.h"
#include "support/held_fifo.h"
#include "tools/bin_export_fixture.h"
#include "tools/rr_multi_export.h"
#include "tools/sample_file_commands.h"
#include "tools/tool_texts.h"
#include "win/messages.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;

// Frames in one minute of the file: 125 samples per second for 60 seconds. A frame holds one
// 16-bit sample per exported channel, so a minute takes 15000 bytes for one channel and 30000 for
// two.
constexpr int kFrameSamples = 7500;

// The eight bytes before the first frame, read as four little-endian 16-bit words at offsets 0, 2,
// 4 and 6, in the order of these fields.
struct BinHeader {
  int minutes, rate, channels, unit;
};

// Bytes too short for a header give -1 in each field. The words are loaded unsigned, so no real
// header can match that and a truncated file fails the comparison instead of being read past its
// end.
BinHeader HeaderOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8) return {-1, -1, -1, -1};
  return {platform::LoadLE16(bytes.data()), platform::LoadLE16(bytes.data() + 2),
          platform::LoadLE16(bytes.data() + 4), platform::LoadLE16(bytes.data() + 6)};
}

TEST(BinFileName, NamesOnlyWhenGivenAndNothingThatMakesAPath) {
  struct Case {
    const char* first;
    const char* last;
    const char* expected;
  };
  // Surname comes before first name, and an empty one leaves no stray space. Dots, slashes and
  // control characters each turn into one dash: the six characters of "../../" become six dashes
  // before "etc", so a name cannot lead out of the folder.
  const Case kCases[] = {
      {"", "", "03-05-2004 09-15 ----- .BIN"},
      {"Eva", "Roth", "Roth Eva 03-05-2004 09-15 ----- .BIN"},
      {"", "Roth", "Roth 03-05-2004 09-15 ----- .BIN"},
      {"A.", "../../etc", "------etc A- 03-05-2004 09-15 ----- .BIN"},
      {"Tab\there", "New\nLine", "New-Line Tab-here 03-05-2004 09-15 ----- .BIN"},
  };
  const platform::ManualClock clock;
  // Year, month, day, hour, minute: the third of May, which the file name shows day first as
  // 03-05-2004.
  const platform::LocalDateTime start{2004, 5, 3, 9, 15, 0, 0};
  const TRecordingData recording(0, document::OleDateOnly(start), document::OleTimeOnly(start), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    TPatientData patient(clock);
    patient.first_name = c.first;
    patient.surname = c.last;
    EXPECT_EQ(tools::BinFileName(patient, recording), c.expected);
  }
}

class BinExport : public ToolDocTest {};

// A full day of 1440 minutes makes 10,800,000 frames of 4 bytes, 43,200,008 bytes with the header.
TEST_F(BinExport, ADayOfTwoChannelsFillsHeaderAndEveryFrame) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00001", 1440)));
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{0, 1});
  const fs::path path = data_ / "day.BIN";
  int calls = 0;
  const tools::BinWriteResult result =
      tools::WriteBinFile(*doc_, path.string(), [&calls](int minute, int minutes) {
        // The callback must come exactly once per minute, counted from 0 without gaps, each time
        // with the same total. Returning true lets the writer go on.
        EXPECT_EQ(minute, calls);
        EXPECT_EQ(minutes, 1440);
        ++calls;
        return true;
      });
  EXPECT_EQ(result.minutes_written, 1440);
  EXPECT_FALSE(result.cancelled);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(calls, 1440);
  EXPECT_EQ(fs::file_size(path), 8u + 1440u * 7500u * 4u);
  // The header alone is read back; the size check above covers the rest without loading some 43
  // MB.
  std::vector<uint8_t> head(8);
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head.data()), 8);
  const BinHeader header = HeaderOf(head);
  EXPECT_EQ(header.minutes, 1440);
  EXPECT_EQ(header.rate, 125);
  EXPECT_EQ(header.channels, 2);
  EXPECT_EQ(header.unit, 5);
}

TEST_F(BinExport, FramesFollowTheOrderOfTheDisplayChannelSet) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteCmpRecording("00002", 3, 3)));
  // Neither ascending nor complete on purpose: a writer that sorted the channels or took all of
  // them would fail the comparison below.
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{2, 0});
  TRawECGData& store = *doc_->GetRawECGData();
  const int minutes = store.GetWholeMinutes();
  // With a single minute, an error in the offset from one minute to the next could not show.
  ASSERT_GE(minutes, 2);
  const fs::path path = data_ / "order.BIN";
  // An empty callback is allowed and means that the file is written to its end.
  ASSERT_EQ(tools::WriteBinFile(*doc_, path.string(), {}).minutes_written, minutes);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 8u + static_cast<size_t>(minutes) * kFrameSamples * 4u);
  EXPECT_EQ(HeaderOf(bytes).channels, 2);
  for (int minute = 0; minute < minutes; ++minute) {
    const auto first = store.GetChannelMinute(2, minute);
    const auto second = store.GetChannelMinute(0, minute);
    ASSERT_NE(first->samples, second->samples) << "the channels must differ for the order to show";
    for (int i = 0; i < kFrameSamples; ++i) {
      // Minutes follow each other without a gap or a header of their own. Frame 10 of minute 1 is
      // frame 7510 of the file and starts at byte 8 + 7510 * 4 = 30048; channel 2 stands there and
      // channel 0 two bytes later.
      const size_t at = 8 + (static_cast<size_t>(minute) * kFrameSamples + static_cast<size_t>(i)) * 4;
      // Samples are signed, so the unsigned word is cast before it is compared. ASSERT rather than
      // EXPECT ends the test at the first wrong frame, where a shifted file would otherwise report
      // thousands.
      ASSERT_EQ(static_cast<int16_t>(platform::LoadLE16(bytes.data() + at)),
                first->samples[static_cast<size_t>(i)])
          << "minute " << minute << " frame " << i;
      ASSERT_EQ(static_cast<int16_t>(platform::LoadLE16(bytes.data() + at + 2)),
                second->samples[static_cast<size_t>(i)])
          << "minute " << minute << " frame " << i;
    }
  }
}

TEST_F(BinExport, ACancelledFileStatesTheMinutesItHolds) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00003", 30)));
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{0, 1});
  const fs::path path = data_ / "cut.BIN";
  // The callback is asked after a minute is written: it agrees to minutes 0 and 1 and refuses at
  // 2, which is already in the file. So three minutes stay, 90008 bytes, and the header must say 3
  // and not the 30 of the recording.
  const tools::BinWriteResult result =
      tools::WriteBinFile(*doc_, path.string(), [](int minute, int) { return minute < 2; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.minutes_written, 3);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ(bytes.size(), 8u + 3u * kFrameSamples * 4u);
  EXPECT_EQ(HeaderOf(bytes).minutes, 3);
}

TEST_F(BinExport, AFileThatCannotBeCreatedThrowsAndWritesNothing) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00004", 2)));
  // The parent folder does not exist. The writer has to throw without creating it, so the check
  // below looks at the folder and not just at the file.
  const fs::path path = data_ / "missing" / "x.BIN";
  EXPECT_THROW((void)tools::WriteBinFile(*doc_, path.string(), {}), platform::IoError);
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(BinExport, SingleExportWritesBesideTheRecordingsAndAsksBeforeOverwriting) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00005", 2, {"Eva", "Roth"})));
  // One channel makes frames of 2 bytes, so the two minutes come to 30008 bytes. The 3 bytes of
  // "old" cannot be mistaken for that, and the size alone tells whether the file was replaced.
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{1});
  const fs::path bin = data_ / "Roth Eva 03-05-2004 09-15 ----- .BIN";
  struct Case {
    const char* name;
    bool exists;
    int answer;  // 0: no question
    bool written;
  };
  const Case kCases[] = {
      {"new file", false, 0, true},
      {"existing, overwrite", true, win::kIdYes, true},
      {"existing, keep", true, win::kIdNo, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the file the one before it left, or "new file" would depend on the
    // order of the table.
    fs::remove(bin);
    if (c.exists) testsupport::WriteText(bin, "old");
    prompt_.ClearLog();
    if (c.answer != 0) prompt_.QueueAnswer(c.answer);
    tools::ExportBin(&main_, *doc_);
    const std::vector<std::string> asked = MessagesAsked();
    if (c.answer != 0) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], "File Roth Eva 03-05-2004 09-15 ----- .BIN already exists !\n\nOverwrite ?");
    } else {
      EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(fs::file_size(bin), c.written ? 8u + 2u * kFrameSamples * 2u : 3u);
    EXPECT_FALSE(platform::Resources().ExeResourcesChosen()) << "the language resources are current again";
    // The main window has to take input again after every outcome, also when the user keeps the
    // old file and nothing is written.
    EXPECT_TRUE(main_.IsWindowEnabled());
  }
}

TEST_F(BinExport, SingleExportSaysWhenTheFileCannotBeCreated) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00006", 2)));
  const fs::path elsewhere = temp_->Path() / "gone";
  // Set after the recording is open, so that only the export meets the folder, which is never
  // created.
  doc_->SetDataDirectory(elsewhere.string());
  tools::ExportBin(&main_, *doc_);
  const std::vector<std::string> asked = MessagesAsked();
  ASSERT_EQ(asked.size(), 1u);
  // Searching backwards from position 0 can match at the start only, so this is a prefix test: the
  // message must begin with the full path, and text after it is left open.
  EXPECT_EQ(asked[0].rfind("Error opening file - " + (elsewhere / "03-05-2004 09-15 ----- .BIN").string(), 0),
            0u)
      << asked[0];
}

// Whatever stands at the export's name is asked about without opening it; after Yes a file or a
// link gives way to the new file (what the link names stays), while a folder or a pipe is refused
// with a message and nothing is written into it. The export runs in a child process, so that a
// wait on the pipe fails the test instead of hanging it.
TEST_F(BinExport, SingleExportAsksAboutAnythingAtTheNameAndRefusesWhatIsNoFile) {
  ASSERT_TRUE(doc_->OnOpenDocument(WriteSparseRecording("00007", 1)));
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{1});
  const fs::path bin = data_ / "03-05-2004 09-15 ----- .BIN";
  const fs::path elsewhere = temp_->Path() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string refused = "The file cannot be written:\n\n" + bin.string() +
                              "\n\nis no ordinary file but a folder, a pipe or a device.";
  const std::string refused_german = "Die Datei kann nicht geschrieben werden:\n\n" + bin.string() +
                                     "\n\nist keine gewöhnliche Datei, sondern ein Ordner, eine Pipe oder "
                                     "ein Gerät.";
  const std::string asked = "File 03-05-2004 09-15 ----- .BIN already exists !\n\nOverwrite ?";
  const std::string asked_german =
      "Die Datei 03-05-2004 09-15 ----- .BIN ist schon vorhanden !\n\nÜberschreiben ?";
  // What stands at the export's name before the run. The two kinds of link differ in whether the
  // file they name exists, which tells replacing the link apart from writing through it.
  enum class At { kFile, kLinkToFile, kDanglingLink, kPipe, kFolder };
  struct Case {
    const char* name;
    At at;
    bool german;
    const std::string* refusal;  // nullptr: the BIN file is written
  };
  const Case kCases[] = {
      {"a file", At::kFile, false, nullptr},
      {"a link to a file elsewhere", At::kLinkToFile, false, nullptr},
      {"a dangling link", At::kDanglingLink, false, nullptr},
      {"a pipe", At::kPipe, false, &refused},
      {"a pipe, German", At::kPipe, true, &refused_german},
      {"a folder", At::kFolder, false, &refused},
  };
  platform::ResourcePack german("ZK470Ger");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removing a link takes the link and not its target, so the target is removed separately.
    // Otherwise the dangling link would point to the file left by the case before it.
    fs::remove_all(bin);
    fs::remove_all(elsewhere / "victim");
    // Declared outside the switch so that the pipe is held through the child's run and the checks
    // after it, and let go before the next case.
    std::optional<testsupport::HeldFifo> pipe;
    switch (c.at) {
      case At::kFile:
        testsupport::WriteText(bin, "old");
        break;
      case At::kLinkToFile:
        testsupport::WriteText(elsewhere / "victim", "old");
        fs::create_symlink(elsewhere / "victim", bin);
        break;
      case At::kDanglingLink:
        fs::create_symlink(elsewhere / "victim", bin);
        break;
      case At::kPipe:
        pipe.emplace(bin);
        ASSERT_TRUE(pipe->Ready());
        break;
      case At::kFolder:
        fs::create_directory(bin);
        break;
    }
    // Chosen in the parent before the child starts, so the child runs with the case's language.
    platform::Resources().SetLanguagePack(c.german ? &german : nullptr);
    prompt_.ClearLog();
    // Answers go to the child's prompt: the parent's would never be used up.
    const std::optional<std::string> said = testsupport::RunInChild([this] {
      prompt_.QueueAnswer(win::kIdYes);
      tools::ExportBin(&main_, *doc_);
      // Only this string comes back from the child; its messages are not in the parent's log. Each
      // one ends with a bar, so their number and order can be compared too.
      std::string text;
      for (const std::string& message : MessagesAsked()) text += message + "|";
      return text;
    });
    // Reset before the assertion below, which may leave the test at once: the pack is a local
    // object and must not stay selected after it is gone.
    platform::Resources().SetLanguagePack(nullptr);
    ASSERT_TRUE(said.has_value()) << "the export waited";
    // The overwrite question comes first in every case, even for a folder or a pipe, and the
    // refusal follows the Yes. A written file gives the question alone.
    EXPECT_EQ(*said,
              (c.german ? asked_german : asked) + "|" + (c.refusal != nullptr ? *c.refusal + "|" : ""));
    if (c.refusal == nullptr) {
      EXPECT_FALSE(fs::is_symlink(bin));
      EXPECT_EQ(fs::file_size(bin), 8u + kFrameSamples * 2u);
    }
    // After the run the target exists only where the test made it. A file appearing behind the
    // dangling link would mean that the export had followed the link.
    EXPECT_EQ(fs::exists(elsewhere / "victim"), c.at == At::kLinkToFile)
        << "nothing made where a link points";
    if (c.at == At::kLinkToFile) EXPECT_EQ(ReadText(elsewhere / "victim"), "old");
    if (pipe) {
      EXPECT_TRUE(pipe->StillThere());
      EXPECT_EQ(pipe->Drain(), 0u);
    }
    if (c.at == At::kFolder) EXPECT_TRUE(fs::is_empty(bin));
  }
}

class BinExportMultiple : public ToolDocTest {};

TEST_F(BinExportMultiple, ResultListTellsEachRecordingsOutcome) {
  const std::string good = WriteSparseRecording("00011", 2, {"Eva", "Roth"});
  const std::string broken = (data_ / "00012.QRS").string();
  const std::string kept = WriteSparseRecording("00013", 1, {"Max", "Berg"});
  testsupport::WriteText(broken, "no recording");
  testsupport::WriteText(data_ / "Berg Max 03-05-2004 09-15 ----- .BIN", "old");
  // The picker's answer: accepted, with one file that exports, one that is no recording and one
  // whose BIN file already exists. They are handled in this order, which the result lines repeat.
  pick_ = {true, {good, broken, kept}};
  prompt_.QueueAnswer(win::kIdNo);  // overwrite all
  prompt_.QueueAnswer(win::kIdNo);  // the existing file of the third
  doc_->SetDisplayMode(DisplayMode::kEcgPage);

  tools::ExportBinMultiple(&main_, doc_.get());

  EXPECT_EQ(picker_title_, "Select Files to export to BIN Format");
  EXPECT_EQ(picker_folder_, data_.string());
  EXPECT_EQ(picker_kind_, tools::kPickRecordings);
  const std::vector<std::string> asked = MessagesAsked();
  // Only the first and last messages are fixed. The broken recording comes between them and may
  // bring messages of its own.
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked.front(), "Overwrite ALL .BIN Files (if any exists already) ?");
  EXPECT_EQ(asked.back(), "File Berg Max 03-05-2004 09-15 ----- .BIN already exists !\n\nOverwrite ?");
  EXPECT_EQ(result_caption_, "Results - Export multiple recordings in BIN Format");
  EXPECT_TRUE(result_auto_scroll_);
  // A file the user chose to keep counts as an error in the summary, as does the recording that
  // would not open, hence 1 and 2 for three picked files.
  EXPECT_EQ(result_lines_, (std::vector<std::string>{
                               "Exported - Roth Eva 03-05-2004 09-15 ----- .BIN",
                               "Error opening file - " + broken,
                               "Did not overwrite file - Berg Max 03-05-2004 09-15 ----- .BIN",
                               " ",
                               "Exported : 1        Errors : 2",
                           }));
  // This test assigns no channels. The 4 bytes per frame show two channels written, 60008 bytes
  // for two minutes.
  EXPECT_EQ(fs::file_size(data_ / "Roth Eva 03-05-2004 09-15 ----- .BIN"), 8u + 2u * kFrameSamples * 4u);
  EXPECT_EQ(ReadText(data_ / "Berg Max 03-05-2004 09-15 ----- .BIN"), "old");
  EXPECT_TRUE(doc_->GetPathName().empty()) << "the run leaves the document reset";
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
}

// Each run first lets the open recording go; Cancel at its save question ends the run there.
TEST_F(BinExportMultiple, CancelAtTheSaveQuestionKeepsTheRecordingAndRunsNothing) {
  const std::string open = WriteSparseRecording("00015", 1);
  ASSERT_TRUE(doc_->OnOpenDocument(open));
  // The flag is what brings up the save question; without it the queued Cancel would go unused.
  doc_->SetModifiedFlag(true);
  doc_->SetDisplayMode(DisplayMode::kEcgPage);
  // The three commands share one open document. Cancel must leave it open, modified and in its
  // display mode, and so each run also sets up the next one.
  const std::vector<std::pair<const char*, std::function<void()>>> runs = {
      {"BIN export", [&] { tools::ExportBinMultiple(&main_, doc_.get()); }},
      {"RR export", [&] { tools::ExportRRMultiple(&main_, doc_.get()); }},
      {"CMP repair", [&] { tools::RepairFiles(&main_, doc_.get()); }},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    picker_title_.clear();
    prompt_.ClearLog();
    prompt_.QueueAnswer(win::kIdCancel);
    run();
    ASSERT_EQ(MessagesAsked().size(), 1u) << "the save question alone";
    EXPECT_TRUE(picker_title_.empty()) << "no picker after Cancel";
    EXPECT_EQ(doc_->GetPathName(), open);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kEcgPage);
  }
}

TEST_F(BinExportMultiple, OverwriteAllAsksNoMore) {
  const std::string qrs = WriteSparseRecording("00014", 1);
  testsupport::WriteText(data_ / "03-05-2004 09-15 ----- .BIN", "old");
  pick_ = {true, {qrs}};
  // One answer is queued for the whole run. The existing file is replaced without a second
  // question, so its 3 bytes grow to 30008.
  prompt_.QueueAnswer(win::kIdYes);
  tools::ExportBinMultiple(&main_, doc_.get());
  EXPECT_EQ(MessagesAsked().size(), 1u);
  EXPECT_EQ(result_lines_.front(), "Exported - 03-05-2004 09-15 ----- .BIN");
  EXPECT_EQ(fs::file_size(data_ / "03-05-2004 09-15 ----- .BIN"), 8u + kFrameSamples * 4u);
}

// Two recordings of one patient and start minute: the second never lands on the file the run
// just wrote, whatever the answer to the overwrite-all question, and the summary counts two files.
TEST_F(BinExportMultiple, ARunNeverWritesOverItsOwnFile) {
  // One minute against two: the header's minute count later tells which recording went into which
  // file.
  const std::string first = WriteSparseRecording("00031", 1, {"Eva", "Roth"});
  const std::string second = WriteSparseRecording("00032", 2, {"Eva", "Roth"});
  const std::string name = "Roth Eva 03-05-2004 09-15 ----- .BIN";
  const std::string other = "Roth Eva 03-05-2004 09-15 ----- (2).BIN";
  for (const int overwrite_all : {win::kIdYes, win::kIdNo}) {
    SCOPED_TRACE(overwrite_all == win::kIdYes ? "overwrite all" : "ask each");
    // Files of the first round would count as existing ones in the second, where overwrite-all is
    // answered with No, and bring a question that the test does not expect.
    fs::remove(data_ / name);
    fs::remove(data_ / other);
    prompt_.ClearLog();
    pick_ = {true, {first, second}};
    prompt_.QueueAnswer(overwrite_all);

    tools::ExportBinMultiple(&main_, doc_.get());

    EXPECT_EQ(MessagesAsked().size(), 1u) << "no question about the run's own file";
    EXPECT_EQ(result_lines_, (std::vector<std::string>{"Exported - " + name, "Exported - " + other, " ",
                                                       "Exported : 2        Errors : 0"}));
    EXPECT_EQ(HeaderOf(ReadBytes(data_ / name)).minutes, 1);
    EXPECT_EQ(HeaderOf(ReadBytes(data_ / other)).minutes, 2);
  }
}

// The program's document asks whether to finalize an analysed recording it closes, unless a batch
// runs: the run's own recordings close without a word.
TEST_F(BinExportMultiple, AnalysedRecordingsCloseWithoutAQuestion) {
  const platform::LocalDateTime start{2004, 5, 3, 9, 15, 0, 0};
  const std::string first = WriteSparseRecording("00021", 1, {"Eva", "Roth"}, start, true);
  const std::string second = WriteSparseRecording("00022", 1, {"Max", "Berg"}, start, true);
  pick_ = {true, {first, second}};
  prompt_.QueueAnswer(win::kIdNo);

  tools::ExportBinMultiple(&main_, doc_.get());

  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Overwrite ALL .BIN Files (if any exists already) ?"});
  // The batch flag goes on once for the whole run and off again at its end, not once per file.
  EXPECT_EQ(host_.batch_running_set, (std::vector<int>{1, 0}));
  EXPECT_EQ(result_lines_.back(), "Exported : 2        Errors : 0");
  EXPECT_TRUE(doc_->GetPathName().empty());
}

TEST_F(BinExportMultiple, NothingChosenOrCancelledGivesTheFixedLines) {
  ExpectFixedLinesWhenNothingIsPicked([this] { tools::ExportBinMultiple(&main_, doc_.get()); });
}

TEST_F(BinExportMultiple, CancelInTheProgressWindowEndsTheRun) {
  const std::string first = WriteSparseRecording("00015", 5);
  const std::string second = WriteSparseRecording("00016", 5, {"Max", "Berg"});
  pick_ = {true, {first, second}};
  prompt_.QueueAnswer(win::kIdNo);
  // Esc reaches the progress window at its first look at the input.
  on_open_ = [](const std::string&) {
    platform::UiThreadQueue().PostTask([] { win::Windows().PressKey(win::kVkEscape); });
  };
  tools::ExportBinMultiple(&main_, doc_.get());
  // The second recording must not even be opened after the cancel.
  EXPECT_EQ(opened_, std::vector<std::string>{first});
  EXPECT_EQ(result_lines_,
            (std::vector<std::string>{"Exporting was canceled !", " ", "Exported : 0        Errors : 0"}));
  // The cut file stays with the one minute written of five, and its header says so. It counts
  // neither as exported nor as an error.
  const std::vector<uint8_t> bytes = ReadBytes(data_ / "03-05-2004 09-15 ----- .BIN");
  EXPECT_EQ(bytes.size(), 8u + kFrameSamples * 4u);
  EXPECT_EQ(HeaderOf(bytes).minutes, 1);
  EXPECT_TRUE(main_.IsWindowEnabled());
}

TEST_F(BinExportMultiple, AFileThatCannotBeCreatedIsAnErrorLine) {
  const std::string qrs = WriteSparseRecording("00018", 1);
  pick_ = {true, {qrs}};
  // The folder goes once the recording is picked.
  answers_.while_picking = [this] { doc_->SetDataDirectory((temp_->Path() / "gone").string()); };
  prompt_.QueueAnswer(win::kIdNo);
  tools::ExportBinMultiple(&main_, doc_.get());
  EXPECT_EQ(result_lines_, (std::vector<std::string>{"Error opening file - 03-05-2004 09-15 ----- .BIN", " ",
                                                     "Exported : 0        Errors : 1"}));
}

// A folder or a pipe at a run's export name is an error line of its own, whether the run asks
// about each existing file or overwrites all; the run never opens the pipe.
TEST_F(BinExportMultiple, APipeOrFolderAtTheNameIsAnErrorLineInBothRuns) {
  const std::string qrs = WriteSparseRecording("00019", 1);
  const std::string bin_name = "03-05-2004 09-15 ----- .BIN";
  struct Run {
    const char* name;
    std::function<void()> run;
    std::string file;
  };
  // The BIN name comes from patient and start time, the RR name from the recording's own file
  // name, so each run needs its obstacle at a different place.
  const Run runs[] = {
      {"BIN export", [this] { tools::ExportBinMultiple(&main_, doc_.get()); }, bin_name},
      {"RR export", [this] { tools::ExportRRMultiple(&main_, doc_.get()); }, "00019.RR"},
  };
  struct Case {
    const char* name;
    bool pipe;
    bool overwrite_all;
  };
  const Case kCases[] = {
      {"a pipe, asked about", true, false},
      {"a pipe, all overwritten", true, true},
      {"a folder, asked about", false, false},
      {"a folder, all overwritten", false, true},
  };
  for (const Run& run : runs) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(run.name) + ", " + c.name);
      const fs::path target = data_ / run.file;
      fs::remove_all(target);
      std::optional<testsupport::HeldFifo> pipe;
      if (c.pipe) {
        pipe.emplace(target);
        ASSERT_TRUE(pipe->Ready());
      } else {
        fs::create_directory(target);
      }
      pick_ = {true, {qrs}};
      prompt_.ClearLog();
      const std::optional<std::string> lines = testsupport::RunInChild([this, &run, &c] {
        prompt_.QueueAnswer(c.overwrite_all ? win::kIdYes : win::kIdNo);
        // When the run asks about each file, a second question follows and gets Yes. The error
        // line is then due to the folder or pipe and not to the user's refusal.
        if (!c.overwrite_all) prompt_.QueueAnswer(win::kIdYes);
        run.run();
        std::string text = std::to_string(MessagesAsked().size()) + " asked|";
        for (const std::string& line : result_lines_) text += line + "|";
        return text;
      });
      ASSERT_TRUE(lines.has_value()) << "the run waited";
      // The count of messages covers the questions only: one for overwrite-all, and one more if
      // each file is asked about. Unlike the single export, a batch reports the refusal as a
      // result line and shows no message for it.
      EXPECT_EQ(*lines, std::string(c.overwrite_all ? "1" : "2") +
                            " asked|No ordinary file but a folder, a pipe or a device - " + run.file +
                            "| |Exported : 0        Errors : 1|");
      if (pipe) {
        EXPECT_TRUE(pipe->StillThere());
        EXPECT_EQ(pipe->Drain(), 0u);
      } else {
        EXPECT_TRUE(fs::is_empty(target));
      }
    }
  }
}

TEST_F(BinExportMultiple, AStopOfTheBatchEndsTheRunBeforeTheNextFile) {
  const std::string qrs = WriteSparseRecording("00017", 1);
  pick_ = {true, {qrs}};
  prompt_.QueueAnswer(win::kIdNo);
  // The host's answer for a batch file, set here to stop the run. It is heeded before the
  // recording is opened, and the list then holds just the blank line and a summary of zeros,
  // without the line that a cancel in the progress window gives.
  host_.batch_file_result = 1;
  tools::ExportBinMultiple(&main_, doc_.get());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(result_lines_, (std::vector<std::string>{" ", "Exported : 0        Errors : 0"}));
}

}  // namespace
}  // namespace toolstest
