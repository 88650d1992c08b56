// The files of one recording as the rename after the patient and the delete find them: whatever
// the case of their names, never two of one kind, and all of them or none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "platform/file_system.h"
#include "support/kill_at_step.h"
#include "support/undeletable_files.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace recording_members_test {

namespace fs = std::filesystem;
using doctest::CmpBytes;
using namespace doctest::names;

// Each entry of a folder: its kind, where a link points, the bytes of a file.
struct Entry {
  fs::file_type type;
  std::string link;
  std::vector<uint8_t> bytes;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "kind " << static_cast<int>(entry.type) << (entry.link.empty() ? "" : " to " + entry.link) << ", "
       << entry.bytes.size() << " bytes";
}

std::map<std::string, Entry> FolderState(const fs::path& folder) {
  std::map<std::string, Entry> state;
  for (const auto& item : fs::directory_iterator(folder)) {
    Entry entry{item.symlink_status().type(), {}, {}};
    if (item.is_symlink()) {
      entry.link = fs::read_symlink(item.path()).string();
    } else if (item.is_regular_file()) {
      entry.bytes = ReadBytes(item.path().string());
    }
    state[item.path().filename().string()] = std::move(entry);
  }
  return state;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RecordingMembers : public DocFixture {
 protected:
  // A recording "<stem>.QRS" with its samples, backup, voice file and voice index in a folder of
  // its own; returns the ".QRS".
  std::string MakeRecording(const std::string& folder_name, const std::string& stem = "00001 0042-") {
    const fs::path folder = temp_.Path() / folder_name;
    fs::create_directories(folder);
    RecordingContent content;
    content.beats = RegularBeats(40, 50, 100);
    const std::string base = (folder / stem).string();
    const std::string qrs = WriteRecording(clock_, base, content);
    WriteBytes(base + ".BAK", ReadBytes(qrs));
    WriteBytes(base + ".PID", {'v', 'o', 'i', 'c', 'e'});
    WriteBytes(base + ".VQN", {'i', 'n', 'd', 'e', 'x'});
    return qrs;
  }

  // The members the automation's delete names.
  static std::vector<std::string> Members(const std::string& qrs) {
    std::vector<std::string> members;
    for (const char* extension : {"QRS", "BAK", "CMP", "PID", "VQN"})
      members.push_back(document::ReplaceLastThree(qrs, extension));
    return members;
  }

  // Opens the recording and gives it a start, so that its name after the patient is known.
  void OpenForRename(const std::string& qrs) {
    ASSERT_TRUE(doc_->OnOpenDocument(qrs));
    doc_->GetRecordingData().start_date = {0, 45361.0};  // 10.03.2024
    doc_->GetRecordingData().start_time = {0, 0.5};      // 12:00
  }
  static constexpr const char* kRenamedStem = "Anna Meier 10-03-2024 12-00 0042-";
};

// Two files of one kind whose names differ only in case would both take the one new name, and the
// second would replace the first: the recording could end up with the other file's ECG. Neither
// can be told to be the recording's, so the rename is refused, names both, and changes nothing.
// A file already under a new name in another case is never replaced either.
TEST_F(RecordingMembers, RenameByPatientRefusesNamesThatDifferOnlyInCaseAndChangesNothing) {
  struct Case {
    const char* name;
    const char* stem;  // of the recording
    std::vector<std::string> planted;
    std::vector<std::string> named;  // the files the message must name
  };
  const std::string renamed = kRenamedStem;
  const Case cases[] = {
      {"sample files", "00001 0042-", {"00001 0042-.cmp"}, {"00001 0042-.CMP", "00001 0042-.cmp"}},
      {"documents", "00001 0042-", {"00001 0042-.qrs"}, {"00001 0042-.QRS", "00001 0042-.qrs"}},
      {"voice indexes", "00001 0042-", {"00001 0042-.vqn"}, {"00001 0042-.VQN", "00001 0042-.vqn"}},
      {"notes of another kind",
       "00001 0042-",
       {"00001 0042-.ANO", "00001 0042-.ano"},
       {"00001 0042-.ANO", "00001 0042-.ano"}},
      {"sample files whose base names differ in case",
       "Rec 0042-",
       {"REC 0042-.CMP"},
       {"REC 0042-.CMP", "Rec 0042-.CMP"}},
      {"a file of the new name in another case", "00001 0042-", {renamed + ".cmp"}, {renamed + ".cmp"}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string qrs = MakeRecording("twins" + std::to_string(++number), c.stem);
    const fs::path folder = fs::path(qrs).parent_path();
    // Another recording's samples: four minutes where the recording's own hold two.
    for (const std::string& name : c.planted) WriteBytes((folder / name).string(), CmpBytes(4));
    OpenForRename(qrs);
    const auto before = FolderState(folder);
    prompt_.ClearLog();

    EXPECT_FALSE(doc_->RenameRecordingByPatient());
    EXPECT_EQ(FolderState(folder), before);
    EXPECT_EQ(doc_->GetPathName(), qrs);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& name : c.named)
      EXPECT_NE(messages[0].find((folder / name).string()), std::string::npos) << messages[0];
  }
}

// The lookup that opens a recording ignores the case of the whole name: a rename moves what it
// found, so the recording opens under its new name with the samples it had.
TEST_F(RecordingMembers, RenameByPatientMovesTheFilesTheLookupFinds) {
  const std::string qrs = MakeRecording("lookup", "Rec 0042-");
  const fs::path folder = fs::path(qrs).parent_path();
  fs::rename(folder / "Rec 0042-.CMP", folder / "REC 0042-.cmp");
  fs::rename(folder / "Rec 0042-.PID", folder / "rec 0042-.Pid");
  const std::vector<uint8_t> samples = ReadBytes((folder / "REC 0042-.cmp").string());
  OpenForRename(qrs);

  ASSERT_TRUE(doc_->RenameRecordingByPatient());
  const std::string stem = kRenamedStem;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{stem + ".BAK", stem + ".CMP", stem + ".PID",
                                                     stem + ".QRS", stem + ".VQN"}));
  EXPECT_EQ(ReadBytes((folder / (stem + ".CMP")).string()), samples);
  ASSERT_NE(doc_->GetRawECGData(), nullptr);
  EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), (folder / (stem + ".CMP")).string());
}

// Every member goes, whatever the case of its name; a link goes as a link; so does every other
// file of the recording's name (annotations, notes), which a new recording of the name would
// otherwise take for its own. What is no file of the recording stays: its report, a file set aside
// under a longer name, other recordings, a folder or a pipe at a member's name.
TEST_F(RecordingMembers, DeleteTakesEveryMemberAndNothingElse) {
  const std::string qrs = MakeRecording("whole");
  const fs::path folder = fs::path(qrs).parent_path();
  const fs::path elsewhere = temp_.Path() / "elsewhere.txt";
  WriteBytes(elsewhere.string(), {'k', 'e', 'e', 'p'});
  fs::remove(folder / "00001 0042-.VQN");
  fs::create_symlink(elsewhere, folder / "00001 0042-.vqn");
  fs::rename(folder / "00001 0042-.QRS", folder / "00001 0042-.qrs");
  fs::rename(folder / "00001 0042-.CMP", folder / "00001 0042-.Cmp");
  for (const char* name : {"00001 0042-.ANO", "00001 0042-.152", "00001 0042-.txt", "00001 0042-.PDF",
                           "00001 0042-.ANO.OLD", "00002.QRS"})
    WriteBytes((folder / name).string(), {'x'});
  ASSERT_EQ(::mkfifo((folder / "00001 0042-.TAP").c_str(), 0600), 0);
  fs::remove(folder / "00001 0042-.PID");
  fs::create_directory(folder / "00001 0042-.PID");

  std::vector<std::string> members = Members(qrs);
  members.push_back(document::ReplaceLastThree(qrs, "TAP"));
  const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(members);
  ASSERT_TRUE(deleted.result) << deleted.result.error;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"00001 0042-.ANO.OLD", "00001 0042-.PDF",
                                                     "00001 0042-.PID", "00001 0042-.TAP", "00002.QRS"}));
  EXPECT_EQ(ReadBytes(elsewhere.string()), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(deleted.deleted.front(), (folder / "00001 0042-.qrs").string()) << "the document first";
}

// A delete that cannot take every member takes none and says why: another holder has the
// recording, two files of one member differ only in case, or the system refuses one file.
TEST_F(RecordingMembers, DeleteThatCannotTakeEveryMemberTakesNone) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& folder, testsupport::UndeletableFiles& undeletable)> plant;
    std::vector<std::string> named;  // what the message names
  };
  platform::FileLock other_holder;
  const Case cases[] = {
      {"documents that differ in case",
       [](const fs::path& folder, auto&) {
         fs::copy_file(folder / "00001 0042-.QRS", folder / "00001 0042-.qrs");
         return true;
       },
       {"00001 0042-.QRS", "00001 0042-.qrs"}},
      {"sample files that differ in case",
       [](const fs::path& folder, auto&) {
         WriteBytes((folder / "00001 0042-.cmp").string(), CmpBytes(4));
         return true;
       },
       {"00001 0042-.CMP", "00001 0042-.cmp"}},
      {"voice indexes that differ in case",
       [](const fs::path& folder, auto&) {
         WriteBytes((folder / "00001 0042-.vqn").string(), {'o', 't', 'h', 'e', 'r'});
         return true;
       },
       {"00001 0042-.VQN", "00001 0042-.vqn"}},
      {"recording held by another instance",
       [&](const fs::path& folder, auto&) {
         return other_holder.Lock(folder / "00001 0042-.QRS") == platform::FileLock::Status::kLocked;
       },
       {"00001 0042-.QRS"}},
      {"document the system refuses to remove",
       [](const fs::path& folder, testsupport::UndeletableFiles& undeletable) {
         return undeletable.Mark(folder / "00001 0042-.QRS");
       },
       {"00001 0042-.QRS"}},
      {"sample file the system refuses to remove",
       [](const fs::path& folder, testsupport::UndeletableFiles& undeletable) {
         return undeletable.Mark(folder / "00001 0042-.CMP");
       },
       {"00001 0042-.CMP"}},
      {"voice index the system refuses to remove",
       [](const fs::path& folder, testsupport::UndeletableFiles& undeletable) {
         return undeletable.Mark(folder / "00001 0042-.VQN");
       },
       {"00001 0042-.VQN"}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string qrs = MakeRecording("refused" + std::to_string(++number));
    const fs::path folder = fs::path(qrs).parent_path();
    testsupport::UndeletableFiles undeletable;
    if (!c.plant(folder, undeletable)) {
      std::printf("skipped: %s (files cannot be marked immutable here)\n", c.name);
      continue;
    }
    const auto before = FolderState(folder);
    const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(Members(qrs));
    EXPECT_FALSE(deleted.result);
    EXPECT_TRUE(deleted.deleted.empty());
    EXPECT_EQ(FolderState(folder), before);
    for (const std::string& name : c.named)
      EXPECT_NE(deleted.result.error.find((folder / name).string()), std::string::npos)
          << deleted.result.error;
    other_holder.Unlock();
  }
}

// Killed at any step, a delete leaves either the whole recording or no document: never a
// document without its samples. The next open in the folder clears what was set aside.
TEST_F(RecordingMembers, DeleteKilledAtAnyStepNeverLeavesADocumentWithoutSamples) {
  int steps = -1;
  for (int kill_at = 1; steps < 0 && kill_at < 40; ++kill_at) {
    SCOPED_TRACE(kill_at);
    const std::string qrs = MakeRecording("killed" + std::to_string(kill_at));
    const fs::path folder = fs::path(qrs).parent_path();
    const auto before = FolderState(folder);
    steps = testsupport::RunKilledAtStep(
        "delete", nullptr,
        [&] { return static_cast<bool>(document::DeleteRecordingFiles(Members(qrs)).result); }, kill_at);
    (void)document::RemoveLeftoverWorkFiles(folder);
    for (const std::string& name : Names(folder))
      EXPECT_EQ(name.find(".~"), std::string::npos) << name << " was left behind";
    if (fs::exists(qrs)) {
      EXPECT_EQ(FolderState(folder), before) << "the document goes first";
    }
    if (steps >= 0) {
      EXPECT_TRUE(Names(folder).empty());
    }
  }
  EXPECT_GE(steps, 10) << "a move and a removal of each of the five files";
}

// A delete killed at any step, also one the system refuses part way (a protected file), leaves
// the recording whole, openable with every companion, or wholly gone: the next opening of the
// recording or of another recording in its folder puts back or removes what the delete had
// moved, and nothing of it stays, no work file either.
TEST_F(RecordingMembers, DeleteKilledAtAnyStepLeavesTheRecordingWholeOrGone) {
  struct Case {
    const char* name;
    const char* protect;  // the file the system refuses to move, or nullptr
  };
  const Case cases[] = {
      {"delete", nullptr},
      {"delete refused at the sample file", "00001 0042-.CMP"},
      {"delete refused at the document", "00001 0042-.QRS"},
  };
  struct Opening {
    const char* name;
    std::function<void(const std::string& qrs)> open;
  };
  const Opening openings[] = {
      {"opening the recording",
       [&](const std::string& qrs) {
         CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
         if (reader.OnOpenDocument(qrs)) reader.OnCloseDocument();
       }},
      {"opening its folder",
       [](const std::string& qrs) { (void)document::RemoveLeftoverWorkFiles(fs::path(qrs).parent_path()); }},
  };
  int number = 0;
  int tried = 0;
  for (const Case& c : cases) {
    for (const Opening& opening : openings) {
      SCOPED_TRACE(std::string(c.name) + ", " + opening.name);
      int steps = -1;
      for (int kill_at = 1; steps < 0 && kill_at < 60; ++kill_at) {
        SCOPED_TRACE("killed at step " + std::to_string(kill_at));
        const std::string qrs = MakeRecording("whole or gone " + std::to_string(++number));
        const fs::path folder = fs::path(qrs).parent_path();
        WriteBytes((folder / "00001 0042-.ANO").string(), {'n', 'o', 't', 'e', 's'});
        WriteBytes((folder / "00001 0042-.152").string(), {'s', 'i', 'g'});
        testsupport::UndeletableFiles undeletable;
        if (c.protect != nullptr && !undeletable.Mark(folder / c.protect)) {
          std::printf("skipped: %s (files cannot be marked immutable here)\n", c.name);
          break;
        }
        const auto before = FolderState(folder);
        steps = testsupport::RunKilledAtStep(
            c.name, nullptr,
            [&] {
              const bool deleted = static_cast<bool>(document::DeleteRecordingFiles(Members(qrs)).result);
              return deleted == (c.protect == nullptr);
            },
            kill_at);
        undeletable.Clear();
        opening.open(qrs);

        if (fs::exists(qrs)) {
          EXPECT_EQ(FolderState(folder), before) << "the recording is whole";
          CZK470Doc reader(CZK470Doc::NoUserInterface{}, profile_, clock_);
          EXPECT_TRUE(reader.OnOpenDocument(qrs));
          reader.OnCloseDocument();
        } else {
          EXPECT_EQ(Names(folder), std::vector<std::string>{}) << "nothing of the recording stays";
        }
        if (steps >= 0) EXPECT_EQ(fs::exists(qrs), c.protect != nullptr);
        ++tried;
      }
    }
  }
  std::printf("fault injection: %d points tried\n", tried);
}

// A rename after the patient cut short at any step, and then the recording deleted under the
// name its document has: every file goes, those the rename had not moved yet too, and no journal
// stays that could later move a file beside another recording of either name.
TEST_F(RecordingMembers, DeleteAfterARenameCutShortTakesTheFilesUnderBothNames) {
  int steps = -1;
  for (int kill_at = 1; steps < 0 && kill_at < 40; ++kill_at) {
    SCOPED_TRACE(kill_at);
    const std::string qrs = MakeRecording("renamed" + std::to_string(kill_at));
    const fs::path folder = fs::path(qrs).parent_path();
    steps = testsupport::RunKilledAtStep(
        "rename",
        [&] {
          OpenForRename(qrs);
          return doc_->GetPathName() == qrs;
        },
        [&] { return doc_->RenameRecordingByPatient(); }, kill_at);
    std::vector<std::string> documents;
    for (const std::string& name : Names(folder))
      if (document::LastThreeUpper(name) == "QRS") documents.push_back((folder / name).string());
    ASSERT_EQ(documents.size(), 1u);

    const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(Members(documents[0]));
    ASSERT_TRUE(deleted.result) << deleted.result.error;
    // Temp files written before the journal are no one's; the next open's clean-up takes them.
    (void)document::RemoveLeftoverWorkFiles(folder);
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
  }
  EXPECT_GE(steps, 5) << "a journal, the moves of the five files and its removal";
}

// A name that holds no recording is said as such when it is opened, never as a recording whose
// samples are missing. Where a rename cut short that concerns the name is still pending, as
// another workstation holds the recording, the message gives the recording's other name: the new
// one when the document moved already, else the old one.
TEST_F(RecordingMembers, OpeningANameThatHoldsNoRecordingSaysSo) {
  const auto said_of = [](const std::string& path) {
    return "There is no recording " + path +
           ". It may have been renamed, moved or deleted: choose the recording by its present name.";
  };
  const std::string nobody = (fs::path(MakeRecording("beside")).parent_path() / "Nobody Here.QRS").string();
  prompt_.ClearLog();
  EXPECT_FALSE(doc_->OnOpenDocument(nobody));
  EXPECT_EQ(Messages(), std::vector<std::string>{said_of(nobody)});

  std::map<bool, int> cases;  // by whether the document had moved
  int steps = -1;
  for (int kill_at = 1; steps < 0 && kill_at < 40; ++kill_at) {
    SCOPED_TRACE(kill_at);
    const std::string old_qrs = MakeRecording("pending" + std::to_string(kill_at));
    const fs::path folder = fs::path(old_qrs).parent_path();
    const std::string new_qrs = (folder / (std::string(kRenamedStem) + ".QRS")).string();
    steps = testsupport::RunKilledAtStep(
        "rename",
        [&] {
          OpenForRename(old_qrs);
          return doc_->GetPathName() == old_qrs;
        },
        [&] { return doc_->RenameRecordingByPatient(); }, kill_at);
    if (steps >= 0 || !fs::exists(old_qrs + ".~RN")) continue;
    const bool moved = !fs::exists(old_qrs);
    const std::string& held = moved ? new_qrs : old_qrs;
    const std::string& asked = moved ? old_qrs : new_qrs;
    platform::FileLock other_workstation;
    ASSERT_EQ(other_workstation.Lock(held), platform::FileLock::Status::kLocked);
    prompt_.ClearLog();

    EXPECT_FALSE(doc_->OnOpenDocument(asked));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  said_of(asked) + "\n\nA renaming of recording files between this name and " + held +
                  " was cut short and is not finished yet: look for the recording under that name. "
                  "The renaming is finished when the recording is opened while no other program "
                  "or workstation uses it."});
    EXPECT_TRUE(fs::exists(old_qrs + ".~RN")) << "still the holder's to finish";
    ++cases[moved];
  }
  EXPECT_GT(cases[false], 0);
  EXPECT_GT(cases[true], 0);
}

}  // namespace recording_members_test
