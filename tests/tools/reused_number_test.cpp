// Kills an archive copy (both ways) and a rename after the patient at each file step, then puts
// another recording under the number they left, by a plain copy of its files, by the program's
// archive copy and by a delete of the number before a copy, and opens it: it gets nothing of the
// recordings whose steps were cut short, nor of the one it replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "support/kill_at_step.h"
#include "tools/archive_copy.h"
#include "win/prompt.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace reused_number_test {

namespace fs = std::filesystem;
using namespace doctest::names;
using testsupport::Stem;

class ReusedNumber : public DocFixture {
 protected:
  static constexpr int kNextBeats = 77;
  static constexpr int kNextMinutes = 3;

  // What was cut short, in folder: the old recording "00001" lies in folder / kept_in.
  struct Cut {
    const char* name;
    const char* kept_in;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> prepare;  // in the child, its steps not counted
    std::function<bool(const fs::path&)> run;      // in the child, killed at a step
  };

  // How the next recording comes under the number in folder. Over a whole recording a plain copy
  // cannot be told from the recording's own files: it writes only where a journal of the number is
  // still pending. The archive copy replaces the recording as the user chose, and a delete takes it
  // away before a plain copy: they write after every kill.
  struct Writer {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& next)> write;
    bool only_where_pending;
  };

  // Recording "00001" with its voice, an annotation and a reference signal file, each with bytes
  // of its own.
  static void MakeOld(const platform::Clock& clock, const fs::path& folder) {
    RecordingContent content;
    content.beats = RegularBeats(40, 50, 100);
    WriteRecording(clock, (folder / "00001").string(), content);
    for (const std::string extension : {"PID", "VQN", "ANO", "152"})
      WriteBytes(folder / ("00001." + extension), {1, static_cast<uint8_t>(extension[0]), 7});
  }

  bool CopyRecording(const fs::path& source_qrs, const fs::path& target_folder) {
    const bool back = target_folder.filename() == "data";
    doc_->SetDataDirectory((target_folder.parent_path() / "data").string());
    doc_->SetExportDirectory((target_folder.parent_path() / "archive").string());
    // Over a recording of the number the copy asks first: replace it.
    if (fs::exists(target_folder / "00001.QRS")) prompt_.QueueAnswer(win::kIdYes);
    TArchiveCopier::Services services;
    services.hooks.free_space = [](const fs::path&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    TArchiveCopier copier(*doc_, back ? kArchiveCopyBack : kArchiveCopyChosen, {source_qrs.string()},
                          services);
    return copier.Run() == 0;
  }

  std::unique_ptr<CZK470Doc> NewDocument() {
    SettingsDefaults defaults;
    defaults.home = temp_.Path().string();
    auto doc = std::make_unique<CZK470Doc>(profile_, clock_, defaults);
    doc->SetHost(&host_);
    return doc;
  }

  // The next recording opens with its own samples, voice flag and backup; what the opening said.
  std::string ExpectNextRecordingOpens(const fs::path& folder) {
    std::unique_ptr<CZK470Doc> reader = NewDocument();
    const fs::path qrs = folder / "00001.QRS";
    EXPECT_TRUE(reader->OnOpenDocument(qrs.string()));
    EXPECT_EQ(reader->GetQRSList().GetSize(), kNextBeats);
    EXPECT_EQ(reader->GetRawECGData()->GetFileName(), (folder / "00001.CMP").string());
    EXPECT_EQ(reader->GetRawECGData()->GetWholeMinutes(), kNextMinutes);
    EXPECT_EQ(reader->GetVoiceFileFlag(), 0);
    reader->CloseRecordingFile(0);
    EXPECT_EQ(ReadBytes((folder / "00001.BAK").string()), ReadBytes(qrs.string()));
    std::string said;
    for (const std::string& message : Messages()) said += message + "\n";
    return said;
  }

  // The old recording's file of that extension, where its bytes are the file's; false when none.
  static bool TakeOldFile(std::map<std::string, std::vector<uint8_t>>& old_files, const fs::path& file,
                          const std::string& extension) {
    const std::vector<uint8_t> bytes = ReadBytes(file.string());
    const auto old = std::find_if(old_files.begin(), old_files.end(), [&](const auto& entry) {
      return (extension.empty() || entry.first == extension) && entry.second == bytes;
    });
    if (old == old_files.end()) return false;
    old_files.erase(old);
    return true;
  }

  // A file beside the next recording: its own, one of the old recording's under another name, one
  // set aside and said, or a file of a replaced recording set aside under its longer name; never a
  // temp file. The old recording's file it is is taken off old_files.
  static void ExpectEntryOfItsOwn(const fs::path& file, const std::string& said,
                                  std::map<std::string, std::vector<uint8_t>>& old_files) {
    const std::string name = file.filename().string();
    const bool kept = name.ends_with(".KEPT");
    const bool replaced = name.ends_with(".OLD");
    EXPECT_TRUE(!kept || said.find(file.string()) != std::string::npos) << name << " unsaid:\n" << said;
    EXPECT_TRUE(kept || name.find('~') == std::string::npos) << name;
    const std::string extension = document::LastThreeUpper(name);
    const bool next_own = extension == "QRS" || extension == "CMP" || extension == "BAK";
    EXPECT_TRUE(kept || replaced || Stem(file) != "00001" || next_own) << name;
    if (kept || replaced || Stem(file) != "00001")
      (void)TakeOldFile(old_files, file, kept || replaced ? "" : extension);
  }

  // Besides the next recording no companion or backup of another; every file of the old one that
  // the writer did not replace is under the old recording's new name or set aside under a kept name
  // that the opening said.
  void ExpectNextRecordingAlone(const fs::path& folder, const std::vector<std::string>& old_extensions) {
    std::map<std::string, std::vector<uint8_t>> old_files;
    for (const std::string& extension : old_extensions)
      old_files[extension] = extension == "CMP"
                                 ? doctest::CmpBytes(2)
                                 : std::vector<uint8_t>{1, static_cast<uint8_t>(extension[0]), 7};
    const std::string said = ExpectNextRecordingOpens(folder);
    for (const auto& entry : fs::directory_iterator(folder))
      ExpectEntryOfItsOwn(entry.path(), said, old_files);
    for (const auto& [extension, bytes] : old_files)
      ADD_FAILURE() << "the old recording's " << extension << " is lost";
  }

  int Kill(const Cut& cut, const fs::path& folder, int kill_at) {
    return testsupport::RunKilledAtStep(
        cut.name, [&] { return !cut.prepare || cut.prepare(folder); }, [&] { return cut.run(folder); },
        kill_at);
  }

  std::unique_ptr<CZK470Doc> renamed_;  // in the child

  // Kills cut at each step, each in a folder of its own, and lets writer put the next recording
  // under the number; how many kills it tried so. kept(pending): the old recording's files that
  // must still be there somewhere, after a kill that left a journal pending or one that did not.
  int KillAtEveryStepAndReuse(const Cut& cut, const Writer& writer,
                              const std::function<std::vector<std::string>(bool pending)>& kept) {
    const std::string label = std::string(cut.name) + ", " + writer.name;
    const fs::path counted = temp_.Path() / (label + " count");
    cut.make(counted);
    const int steps = Kill(cut, counted, 0);
    EXPECT_TRUE(steps > 0 && steps < 250) << steps;
    int tried = 0;
    for (int kill_at = 1; kill_at <= steps && steps < 250; ++kill_at) {
      SCOPED_TRACE(label + ", killed at step " + std::to_string(kill_at));
      const fs::path folder = temp_.Path() / (label + " " + std::to_string(kill_at));
      cut.make(folder);
      EXPECT_EQ(Kill(cut, folder, kill_at), -1);
      const bool pending = fs::exists(folder / cut.kept_in / "00001.QRS.~RN");
      if (writer.only_where_pending && !pending) continue;
      const fs::path next = folder / "next";
      fs::create_directories(next);
      RecordingContent content;
      content.beats = RegularBeats(kNextBeats, 50, 100);
      WriteRecording(clock_, (next / "00001").string(), content, kNextMinutes);
      prompt_.ClearLog();
      writer.write(folder / cut.kept_in, next);
      ExpectNextRecordingAlone(folder / cut.kept_in, kept(pending));
      ++tried;
    }
    return tried;
  }
};

TEST_F(ReusedNumber, TheNextRecordingOfANumberNeverGetsFilesOfAStepCutShort) {
  const auto copy_plainly = [](const fs::path& folder, const fs::path& next) {
    for (const char* name : {"00001.QRS", "00001.CMP"})
      fs::copy_file(next / name, folder / name, fs::copy_options::overwrite_existing);
  };
  const Writer plain_copy = {"plain copy", copy_plainly, true};
  const Writer archive_copy = {"archive copy",
                               [this](const fs::path& folder, const fs::path& next) {
                                 ASSERT_TRUE(CopyRecording(next / "00001.QRS", folder));
                               },
                               false};
  // The members the automation's delete names; every other file of the name goes with them.
  const Writer delete_first = {"delete, then a plain copy",
                               [&](const fs::path& folder, const fs::path& next) {
                                 const std::string qrs = (folder / "00001.QRS").string();
                                 std::vector<std::string> members;
                                 for (const char* extension : {"QRS", "BAK", "CMP", "PID", "VQN"})
                                   members.push_back(document::ReplaceLastThree(qrs, extension));
                                 const document::RecordingDeleteResult deleted =
                                     document::DeleteRecordingFiles(members);
                                 ASSERT_TRUE(deleted.result) << deleted.result.error;
                                 copy_plainly(folder, next);
                               },
                               false};
  // An archive copy replaces the old recording "00001" by another one of that number.
  const auto make_copy = [this](const char* from, const char* to) {
    return [this, from, to](const fs::path& folder) {
      fs::create_directories(folder / from);
      fs::create_directories(folder / to);
      MakeOld(clock_, folder / to);
      RecordingContent content;
      content.beats = RegularBeats(300, 50, 100);
      WriteRecording(clock_, (folder / from / "00001").string(), content, 4);
      WriteBytes(folder / from / "00001.PID", {2, 2, 2, 2});
      WriteBytes(folder / from / "00001.VQN", {2, 2});
    };
  };
  const Cut cuts[] = {
      {"archive copy", "archive", make_copy("data", "archive"), nullptr,
       [this](const fs::path& folder) {
         return CopyRecording(folder / "data" / "00001.QRS", folder / "archive");
       }},
      {"copy back", "data", make_copy("archive", "data"), nullptr,
       [this](const fs::path& folder) {
         return CopyRecording(folder / "archive" / "00001.QRS", folder / "data");
       }},
      {"rename after the patient", "data",
       [this](const fs::path& folder) {
         fs::create_directories(folder / "data");
         MakeOld(clock_, folder / "data");
       },
       [this](const fs::path& folder) {
         renamed_ = NewDocument();
         if (!renamed_->OnOpenDocument((folder / "data" / "00001.QRS").string())) return false;
         renamed_->GetPatientData().surname = "Other";
         renamed_->SetModifiedFlag(true);
         return true;
       },
       [this](const fs::path&) { return renamed_->RenameRecordingByPatient(); }},
  };
  // What must survive of the old recording: a replaced one keeps the user's files (set aside), a
  // renamed one every file but those a plain copy wrote over, and a deleted one nothing.
  const auto user_files = [](bool) { return std::vector<std::string>{"ANO", "152"}; };
  const auto nothing = [](bool) { return std::vector<std::string>{}; };
  int tried = 0;
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    if (!std::string(cut.name).starts_with("rename")) {
      for (const Writer* writer : {&plain_copy, &archive_copy})
        tried += KillAtEveryStepAndReuse(cut, *writer, user_files);
      tried += KillAtEveryStepAndReuse(cut, delete_first, nothing);
      continue;
    }
    tried += KillAtEveryStepAndReuse(cut, plain_copy, [](bool) {
      return std::vector<std::string>{"PID", "VQN", "ANO", "152"};
    });
    // A rename left pending is finished before the copy: the old recording is whole under its
    // new name. Killed before its journal, it is still the number's and is replaced.
    tried += KillAtEveryStepAndReuse(cut, archive_copy, [](bool pending) {
      return pending ? std::vector<std::string>{"CMP", "PID", "VQN", "ANO", "152"}
                     : std::vector<std::string>{"ANO", "152"};
    });
    // A delete given the old name finishes the rename and takes the recording under its new one.
    tried += KillAtEveryStepAndReuse(cut, delete_first, nothing);
  }
  std::printf("reused number: %d kills tried\n", tried);
}

}  // namespace reused_number_test
