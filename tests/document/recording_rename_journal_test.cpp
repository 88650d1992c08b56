// A replacement of a recording's files that a crash cut short, finished after files it names were
// changed: no step moves or removes a file its journal did not see, what it leaves stays, and the
// open says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "document/doc_test_support.h"
#include "document/raw_ecg_data.h"
#include "document/recording_rename.h"
#include "support/kill_at_step.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace recording_rename_journal_test {

namespace fs = std::filesystem;
using namespace doctest::names;
using Kind = document::AbandonedRenameStep::Kind;

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// Every file of the folder with its bytes as text.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, bytes] : doctest::Snapshot(folder))
    contents[name] = std::string(bytes.begin(), bytes.end());
  return contents;
}

// The replacement of recording 00001: a new document, sample and voice file come in, the old
// voice index goes.
const std::vector<std::pair<std::string, std::string>> kWritten = {{"00001.QRS.~0000AAAA", "00001.QRS"},
                                                                   {"00001.CMP.~0000BBBB", "00001.CMP"},
                                                                   {"00001.PID.~0000CCCC", "00001.PID"}};
const std::vector<std::string> kRemoved = {"00001.VQN"};

void MakeReplacement(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& [name, text] : std::map<std::string, std::string>{{"00001.QRS", "old document"},
                                                                     {"00001.CMP", "old samples"},
                                                                     {"00001.VQN", "old index"},
                                                                     {"00001.QRS.~0000AAAA", "new document"},
                                                                     {"00001.CMP.~0000BBBB", "new samples"},
                                                                     {"00001.PID.~0000CCCC", "new voice"}})
    WriteBytes((folder / name).string(), Text(text));
}

// Replaces the file with one of other bytes: another file at the name.
void PutOther(const fs::path& file, const std::string& text) {
  fs::remove(file);
  WriteBytes(file.string(), Text(text));
}

struct Abandoned {
  Kind kind;
  std::string file;
  std::string target;
  bool operator==(const Abandoned&) const = default;
};

void PrintTo(const Abandoned& step, std::ostream* out) {
  *out << static_cast<int>(step.kind) << " " << step.file << " -> " << step.target;
}

class RenameJournal : public DocFixture {};

// A step is made only where both its files are the ones the journal saw; one that is not stays
// unmade alone, its temp file under its kept name, and the others are still made. Where another
// document took the name, nothing of the set joins it: what was to be removed is set aside too.
// A journal of the earlier format notes no identities and is finished as it always was.
TEST_F(RenameJournal, AStepWhoseFilesChangedIsAbandonedBothFilesKeptAndReported) {
  struct Case {
    const char* name;
    int kill_at;  // 2: the journal is written, nothing moved; 3: the document is in place; 5: all are
    std::function<void(const fs::path&)> change;
    std::map<std::string, std::string> after;
    std::vector<Abandoned> abandoned;  // plain names
  };
  const Case cases[] = {
      {"another recording of the name after the document was put in place",
       3,
       [](const fs::path& folder) {
         for (const char* name : {"00001.QRS", "00001.CMP", "00001.VQN"}) fs::remove(folder / name);
         WriteBytes((folder / "00001.QRS").string(), Text("next document"));
         WriteBytes((folder / "00001.CMP").string(), Text("next samples"));
       },
       {{"00001.QRS", "next document"},
        {"00001.CMP", "next samples"},
        {"00001.CMP.~0000BBBB.KEPT", "new samples"},
        {"00001.PID.~0000CCCC.KEPT", "new voice"}},
       {{Kind::kPutInPlace, "00001.CMP.~0000BBBB.KEPT", "00001.CMP"},
        {Kind::kPutInPlace, "00001.PID.~0000CCCC.KEPT", "00001.PID"}}},
      {"the document replaced before anything moved",
       2,
       [](const fs::path& folder) { PutOther(folder / "00001.QRS", "other document"); },
       {{"00001.QRS", "other document"},
        {"00001.CMP.KEPT", "old samples"},
        {"00001.VQN.KEPT", "old index"},
        {"00001.QRS.~0000AAAA.KEPT", "new document"},
        {"00001.CMP.~0000BBBB.KEPT", "new samples"},
        {"00001.PID.~0000CCCC.KEPT", "new voice"}},
       {{Kind::kPutInPlace, "00001.QRS.~0000AAAA.KEPT", "00001.QRS"},
        {Kind::kSetAside, "00001.CMP.KEPT", "00001.CMP"},
        {Kind::kPutInPlace, "00001.CMP.~0000BBBB.KEPT", "00001.CMP"},
        {Kind::kPutInPlace, "00001.PID.~0000CCCC.KEPT", "00001.PID"},
        {Kind::kSetAside, "00001.VQN.KEPT", "00001.VQN"}}},
      {"another recording of the name after every file was put in place",
       5,
       [](const fs::path& folder) {
         PutOther(folder / "00001.QRS", "next document");
         PutOther(folder / "00001.CMP", "next samples");
       },
       {{"00001.QRS", "next document"},
        {"00001.CMP", "next samples"},
        {"00001.PID.~0000CCCC.KEPT", "new voice"},
        {"00001.VQN.KEPT", "old index"}},
       {{Kind::kSetAside, "00001.PID.~0000CCCC.KEPT", "00001.PID"},
        {Kind::kSetAside, "00001.VQN.KEPT", "00001.VQN"}}},
      {"a file where the journal saw none",
       2,
       [](const fs::path& folder) { WriteBytes((folder / "00001.PID").string(), Text("other voice")); },
       {{"00001.QRS", "new document"},
        {"00001.CMP", "new samples"},
        {"00001.PID", "other voice"},
        {"00001.PID.~0000CCCC.KEPT", "new voice"}},
       {{Kind::kPutInPlace, "00001.PID.~0000CCCC.KEPT", "00001.PID"}}},
      {"a file to be removed that was replaced",
       3,
       [](const fs::path& folder) { PutOther(folder / "00001.VQN", "other index"); },
       {{"00001.QRS", "new document"},
        {"00001.CMP", "new samples"},
        {"00001.PID", "new voice"},
        {"00001.VQN", "other index"}},
       {{Kind::kRemove, "00001.VQN", ""}}},
      {"nothing changed",
       3,
       nullptr,
       {{"00001.QRS", "new document"}, {"00001.CMP", "new samples"}, {"00001.PID", "new voice"}},
       {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = temp_.Path() / std::to_string(++number);
    MakeReplacement(folder);
    EXPECT_EQ(testsupport::RunKilledAtStep(
                  c.name, nullptr,
                  [&] {
                    return static_cast<bool>(
                        document::ReplaceRecordingFiles(folder, "00001.QRS", kWritten, kRemoved).result);
                  },
                  c.kill_at),
              -1);
    ASSERT_TRUE(fs::exists(folder / "00001.QRS.~RN"));
    if (c.change) c.change(folder);

    document::RenameFinishReport report;
    EXPECT_EQ(document::FinishInterruptedRename((folder / "00001.QRS").string(), &report),
              (folder / "00001.QRS").string());
    EXPECT_EQ(Contents(folder), c.after) << "no journal stays";
    std::vector<Abandoned> abandoned;
    for (const document::AbandonedRenameStep& step : report.abandoned)
      abandoned.push_back({step.kind, step.file, step.target});
    std::vector<Abandoned> expected;
    for (const Abandoned& step : c.abandoned)
      expected.push_back({step.kind, (folder / step.file).string(),
                          step.target.empty() ? "" : (folder / step.target).string()});
    EXPECT_EQ(abandoned, expected);
    EXPECT_TRUE(report.pending.empty());
  }

  SCOPED_TRACE("a journal of the earlier format, whose target changed");
  const fs::path folder = temp_.Path() / "earlier";
  fs::create_directories(folder);
  WriteBytes((folder / "00001.QRS").string(), Text("document"));
  WriteBytes((folder / "00001.CMP").string(), Text("other samples"));
  WriteBytes((folder / "00001.CMP.~0000BBBB").string(), Text("new samples"));
  std::string journal;
  for (const char* field : {"ZK470 RENAME 1", "W", "00001.CMP.~0000BBBB", "00001.CMP", "END"}) {
    journal += field;
    journal += '\0';
  }
  WriteBytes((folder / "00001.QRS.~RN").string(), Text(journal));
  document::RenameFinishReport report;
  (void)document::FinishInterruptedRename((folder / "00001.QRS").string(), &report);
  EXPECT_EQ(Contents(folder),
            (std::map<std::string, std::string>{{"00001.QRS", "document"}, {"00001.CMP", "new samples"}}));
  EXPECT_TRUE(report.abandoned.empty());
}

// The open finishes what concerns the recording first and says what it had to leave, naming the
// files; the recording opens with its own samples.
TEST_F(RenameJournal, OpeningSaysWhatAReplacementCutShortHadToLeave) {
  const fs::path folder = temp_.Path() / "data";
  fs::create_directories(folder);
  RecordingContent old_content;
  old_content.beats = RegularBeats(40, 50, 100);
  WriteRecording(clock_, (folder / "A").string(), old_content, 2);
  RecordingContent new_content;
  new_content.beats = RegularBeats(60, 50, 100);
  WriteRecording(clock_, (folder / "staged").string(), new_content, 3);
  fs::rename(folder / "staged.QRS", folder / "A.QRS.~0000AAAA");
  fs::rename(folder / "staged.CMP", folder / "A.CMP.~0000BBBB");
  EXPECT_EQ(testsupport::RunKilledAtStep(
                "replacement", nullptr,
                [&] {
                  return static_cast<bool>(
                      document::ReplaceRecordingFiles(
                          folder, "A.QRS", {{"A.QRS.~0000AAAA", "A.QRS"}, {"A.CMP.~0000BBBB", "A.CMP"}})
                          .result);
                },
                3),
            -1);
  // The next recording of the name takes the place of the half-replaced one.
  fs::remove(folder / "A.QRS");
  fs::remove(folder / "A.CMP");
  RecordingContent next_content;
  next_content.beats = RegularBeats(80, 50, 100);
  WriteRecording(clock_, (folder / "A").string(), next_content, 4);
  const std::vector<uint8_t> next_samples = ReadBytes((folder / "A.CMP").string());
  prompt_.ClearLog();

  ASSERT_TRUE(doc_->OnOpenDocument((folder / "A.QRS").string()));
  EXPECT_EQ(doc_->GetQRSList().GetSize(), 80);
  EXPECT_EQ(ReadBytes((folder / "A.CMP").string()), next_samples);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((folder / "A.CMP.~0000BBBB.KEPT").string() + " (was to replace " +
                             (folder / "A.CMP").string() + ")"),
            std::string::npos)
      << messages[0];
  EXPECT_FALSE(fs::exists(folder / "A.QRS.~RN"));
}

}  // namespace recording_rename_journal_test
