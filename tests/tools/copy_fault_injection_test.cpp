// Kills a child process at each write and rename of an archive copy that replaces an archived
// recording and of an SD-card import, then takes the program's next step as the user would (opens
// the archived recording, imports the card again) and looks at every recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "recorder/raw/raw_converter.h"
#include "recorder/raw/raw_image_writer.h"
#include "support/kill_at_step.h"
#include "tools/archive_copy.h"
#include "win/prompt.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace copy_fault_injection_test {

namespace fs = std::filesystem;
using namespace doctest::names;
using testsupport::Stem;

std::string UpperExtension(const fs::path& file) {
  return document::LastThreeUpper(file.filename().string());
}

class CopyFaults : public DocFixture {
 protected:
  // Runs the action killed at step kill_at (0: never); the steps when it ran to its end, -1 when it
  // was killed.
  int RunInChild(const char* name, const std::function<bool()>& action, int kill_at) {
    return testsupport::RunKilledAtStep(name, {}, action, kill_at);
  }

  // Every file of the folder: one recording's, named after it, and no work file.
  static void ExpectOnlyRecordingFiles(const fs::path& folder, const std::string& stem,
                                       const std::set<std::string>& extensions) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(Stem(entry.path()), stem) << entry.path();
      EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
      found.insert(UpperExtension(entry.path()));
    }
    EXPECT_EQ(found, extensions);
  }

  // Archive copy: a new analysis of recording "A" replaces its old copy, in the archive or
  // (copied back) in the data folder. ---

  static constexpr int kOldBeats = 40;
  static constexpr int kNewBeats = 300;
  static constexpr int kOldMinutes = 2;
  static constexpr int kNewMinutes = 4;

  struct CopyCase {
    const char* name;
    int mode;
    const char* source;  // the folder of the new recording
    const char* target;  // the folder of the old one
  };
  // Into the archive, and back into the data folder.
  static constexpr CopyCase kCopies[] = {
      {"archive copy", kArchiveCopyChosen, "data", "archive"},
      {"copy back from the archive", kArchiveCopyBack, "archive", "data"},
  };

  void MakeCopyCase(const fs::path& folder, const CopyCase& c) {
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "archive");
    RecordingContent old_content;
    old_content.beats = RegularBeats(kOldBeats, 50, 100);
    WriteRecording(clock_, (folder / c.target / "A").string(), old_content, kOldMinutes);
    WriteBytes(folder / c.target / "A.PID", {1, 1, 1});
    RecordingContent new_content;
    new_content.beats = RegularBeats(kNewBeats, 50, 100);
    new_content.pause_threshold = 1;
    WriteRecording(clock_, (folder / c.source / "A").string(), new_content, kNewMinutes);
    WriteBytes(folder / c.source / "A.PID", {2, 2, 2, 2});
  }

  bool Copy(const fs::path& folder, const CopyCase& c) {
    doc_->SetDataDirectory((folder / "data").string());
    doc_->SetExportDirectory((folder / "archive").string());
    prompt_.QueueAnswer(win::kIdYes);  // copied back over the old recording: replace it
    TArchiveCopier::Services services;
    services.hooks.free_space = [](const fs::path&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    TArchiveCopier copier(*doc_, c.mode, {(folder / c.source / "A.QRS").string()}, services);
    return copier.Run() == 0;
  }

  // Runs the copy killed at each of its steps, each in a folder of its own that make prepares, and
  // checks what it left with check; how many steps were tried.
  int KillAtEveryStep(const CopyCase& c, const std::string& label,
                      const std::function<void(const fs::path&)>& make,
                      const std::function<void(const fs::path&)>& check) {
    const fs::path counted = temp_.Path() / (label + " count");
    make(counted);
    const int steps = RunInChild(
        c.name, [&] { return Copy(counted, c); }, 0);
    EXPECT_GT(steps, 0);
    for (int kill_at = 1; kill_at <= steps; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      const fs::path folder = temp_.Path() / (label + " " + std::to_string(kill_at));
      make(folder);
      EXPECT_EQ(RunInChild(
                    c.name, [&] { return Copy(folder, c); }, kill_at),
                -1);
      check(folder / c.target);
    }
    return steps;
  }

  // The replaced recording opens, old or new, with its own sample and voice files.
  void ExpectWholeCopy(const fs::path& folder) {
    CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(reader.OnOpenDocument((folder / "A.QRS").string()));
    EXPECT_EQ(reader.GetRawECGData()->GetFileName(), (folder / "A.CMP").string());
    const int beats = reader.GetQRSList().GetSize();
    ASSERT_TRUE(beats == kOldBeats || beats == kNewBeats) << beats;
    const bool replaced = beats == kNewBeats;
    EXPECT_EQ(reader.GetRawECGData()->GetWholeMinutes(), replaced ? kNewMinutes : kOldMinutes);
    const std::vector<uint8_t> voice =
        replaced ? std::vector<uint8_t>{2, 2, 2, 2} : std::vector<uint8_t>{1, 1, 1};
    EXPECT_EQ(ReadBytes((folder / "A.PID").string()), voice);
    ExpectOnlyRecordingFiles(folder, "A", {"QRS", "BAK", "CMP", "PID"});
    // Closing would offer to finalize the analysed recording, which renames it.
    reader.CloseRecordingFile(0);
  }

  // SD-card import: a card image of recording "Card" becomes a recording in the data folder.

  std::string MakeCard(const fs::path& folder) {
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "card");
    TPatientData patient(clock_);
    patient.surname = "Card";
    TRecordingData recording(clock_);
    recording.identity_text = "ZK-131 V1.20 123";
    const std::string samples = (folder / "card" / "samples.CMP").string();
    WriteBytes(samples, doctest::CmpBytes(3));
    const std::string raw = (folder / "card" / "ZK131ECG.RAW").string();
    std::string message;
    EXPECT_EQ(recorder::CreateRawFileOfRecording(patient, recording, clock_, samples, raw, message,
                                                 [](int, int) { return true; }),
              1)
        << message;
    return raw;
  }

  bool Import(CZK470Doc& doc, const fs::path& folder, const std::string& raw) {
    doc.SetDataDirectory((folder / "data").string());
    doc.SetWorkDirectory((folder / "data").string());
    return recorder::ConvertRawFile(doc, raw).ok();
  }

  // The next run imports the card again: the one recording of the card opens with the card's
  // samples, under the card's name, and no work file stays.
  void ExpectWholeImport(const fs::path& folder, const std::string& raw) {
    CZK470Doc next(CZK470Doc::NoUserInterface{}, profile_, clock_);
    next.SetDataDirectory((folder / "data").string());
    next.SetWorkDirectory((folder / "data").string());
    const recorder::RawConvertResult result = recorder::ConvertRawFile(next, raw);
    ASSERT_TRUE(result.ok()) << result.message;
    CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(reader.OnOpenDocument(result.recording_path));
    const std::string stem = Stem(result.recording_path);
    EXPECT_TRUE(stem.starts_with("Card ")) << stem;
    EXPECT_EQ(reader.GetPatientData().surname, "Card");
    EXPECT_EQ(Stem(reader.GetRawECGData()->GetFileName()), stem);
    EXPECT_EQ(ReadBytes(reader.GetRawECGData()->GetFileName()), doctest::CmpBytes(3));
    ExpectOnlyRecordingFiles(folder / "data", stem, {"QRS", "BAK", "CMP"});
    reader.CloseRecordingFile(0);
  }
};

TEST_F(CopyFaults, EveryRecordingOpensWholeAfterAKillAtAnyStep) {
  int tried = 0;
  for (const CopyCase& c : kCopies) {
    SCOPED_TRACE(c.name);
    const fs::path counted = temp_.Path() / (std::string(c.name) + " count");
    MakeCopyCase(counted, c);
    const int steps = RunInChild(
        c.name, [&] { return Copy(counted, c); }, 0);
    ASSERT_GT(steps, 0);
    ExpectWholeCopy(counted / c.target);
    for (int kill_at = 1; kill_at <= steps; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      const fs::path folder = temp_.Path() / (std::string(c.name) + " " + std::to_string(kill_at));
      MakeCopyCase(folder, c);
      EXPECT_EQ(RunInChild(
                    c.name, [&] { return Copy(folder, c); }, kill_at),
                -1);
      ExpectWholeCopy(folder / c.target);
      ++tried;
    }
  }
  {
    SCOPED_TRACE("SD-card import");
    const fs::path counted = temp_.Path() / "import count";
    const std::string counted_raw = MakeCard(counted);
    const int steps = RunInChild(
        "SD-card import", [&] { return Import(*doc_, counted, counted_raw); }, 0);
    ASSERT_GT(steps, 0);
    ExpectWholeImport(counted, counted_raw);
    for (int kill_at = 1; kill_at <= steps; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      const fs::path folder = temp_.Path() / ("import " + std::to_string(kill_at));
      const std::string raw = MakeCard(folder);
      EXPECT_EQ(RunInChild(
                    "SD-card import", [&] { return Import(*doc_, folder, raw); }, kill_at),
                -1);
      ExpectWholeImport(folder, raw);
      ++tried;
    }
  }
  std::printf("fault injection: %d points tried (archive copies and SD-card imports)\n", tried);
}

// However a copy was cut short, deleting the recording takes every file of it, pending ones too:
// the next recording of the number opens with its own samples, and no file of the old one is left
// or put in place beside it.
TEST_F(CopyFaults, TheNextRecordingOfANameGetsNothingOfOneDeletedAfterAKill) {
  constexpr int kNextBeats = 77;
  constexpr int kNextMinutes = 3;
  for (const CopyCase& c : kCopies) {
    SCOPED_TRACE(c.name);
    KillAtEveryStep(
        c, std::string("deleted after ") + c.name, [&](const fs::path& folder) { MakeCopyCase(folder, c); },
        [&](const fs::path& folder) {
          const std::string qrs = (folder / "A.QRS").string();
          std::vector<std::string> members = {
              qrs, (folder / "A.BAK").string(),
              CZK470Doc::FindDataFile(qrs).value_or((folder / "A.CMP").string())};
          for (const char* extension : {"PID", "VQN"})
            members.push_back(document::ReplaceLastThree(qrs, extension));
          const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(members);
          ASSERT_TRUE(deleted.result) << deleted.result.error;

          RecordingContent next;
          next.beats = RegularBeats(kNextBeats, 50, 100);
          WriteRecording(clock_, (folder / "A").string(), next, kNextMinutes);
          const std::vector<uint8_t> samples = ReadBytes((folder / "A.CMP").string());
          prompt_.ClearLog();
          CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
          ASSERT_TRUE(reader.OnOpenDocument(qrs));
          EXPECT_EQ(reader.GetQRSList().GetSize(), kNextBeats);
          EXPECT_EQ(reader.GetRawECGData()->GetFileName(), (folder / "A.CMP").string());
          EXPECT_EQ(ReadBytes((folder / "A.CMP").string()), samples);
          EXPECT_TRUE(Messages().empty());
          ExpectOnlyRecordingFiles(folder, "A", {"QRS", "BAK", "CMP"});
          reader.CloseRecordingFile(0);
        });
  }
}

// A copy that replaces a recording with a voice index by one without takes the old index away
// in the same step: finished by an open, the new recording never has the old one's index beside it.
TEST_F(CopyFaults, AnOldVoiceIndexNeverStaysBesideTheNewRecordingAfterAKill) {
  const std::vector<uint8_t> old_index = {9, 9, 9};
  for (const CopyCase& c : kCopies) {
    SCOPED_TRACE(c.name);
    KillAtEveryStep(
        c, std::string("voice index ") + c.name,
        [&](const fs::path& folder) {
          MakeCopyCase(folder, c);
          WriteBytes(folder / c.target / "A.VQN", old_index);
        },
        [&](const fs::path& folder) {
          CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
          ASSERT_TRUE(reader.OnOpenDocument((folder / "A.QRS").string()));
          const bool replaced = reader.GetQRSList().GetSize() == kNewBeats;
          if (replaced) {
            ExpectOnlyRecordingFiles(folder, "A", {"QRS", "BAK", "CMP", "PID"});
          } else {
            ExpectOnlyRecordingFiles(folder, "A", {"QRS", "BAK", "CMP", "PID", "VQN"});
            EXPECT_EQ(ReadBytes((folder / "A.VQN").string()), old_index);
          }
          EXPECT_EQ(reader.GetRawECGData()->GetWholeMinutes(), replaced ? kNewMinutes : kOldMinutes);
          reader.CloseRecordingFile(0);
        });
  }
}

}  // namespace copy_fault_injection_test
