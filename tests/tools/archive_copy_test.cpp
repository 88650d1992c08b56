#include "tools/archive_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/archive_attribute.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "support/test_recordings.h"
#include "tools/archive_copy_fixture.h"
#include "tools/dialogs/archive_copy_dlg.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;
using archivetest::ArchiveDocFixture;

class ArchiveCopyTest : public win::testing_support::WinTest, public ArchiveDocFixture {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddArchiveCopyResources(platform::Resources().ExePack());
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void TearDown() override {
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  int Copy(int mode, const std::vector<std::string>& chosen, const ArchiveCopyHooks& hooks = {}) {
    TArchiveCopyDlg dialog(Doc(), mode, mode >= kArchiveCopyChosen ? &chosen : nullptr);
    dialog.SetHooks(hooks);
    return dialog.DoModal();
  }

  // The data and archive folders, empty.
  void EmptyFolders() {
    for (const fs::path& folder : {Data(), Archive()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
  }

  // The copier on this thread, as the worker runs it, for its parts.
  TArchiveCopier Copier(int mode, ArchiveCopyHooks hooks = {}) {
    TArchiveCopier::Services services;
    services.hooks = std::move(hooks);
    return TArchiveCopier(Doc(), mode, {}, std::move(services));
  }

  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool Archived(const fs::path& file) { return !platform::HasArchiveAttribute(file); }

  win::Window main_;
};

TEST_F(ArchiveCopyTest, EachModeCopiesItsRecordingsWholeAndMarksTheSources) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> chosen;     // in the source folder
    std::vector<std::string> want;       // the target folder afterwards
    std::vector<std::string> untouched;  // sources that keep their mark
  };
  const std::vector<Case> kCases = {
      {"changed recordings",
       kArchiveCopyChanged,
       {},
       {"A.PID", "A.QRS", "A.TAP", "B.QRS", "B.TAP", "R.PDF"},
       {"Z.QRS"}},
      {"chosen to the archive",
       kArchiveCopyChosen,
       {"B.QRS", "R.PDF"},
       {"B.QRS", "B.TAP", "R.PDF"},
       {"A.QRS", "Z.QRS"}},
      {"chosen back from the archive", kArchiveCopyBack, {"A.QRS"}, {"A.PID", "A.QRS", "A.TAP"}, {"B.QRS"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    const fs::path source = c.mode == kArchiveCopyBack ? Archive() : Data();
    const fs::path target = c.mode == kArchiveCopyBack ? Data() : Archive();
    MakeRecording(source, "A", 10, /*voice=*/true);
    MakeRecording(source, "B", 20);
    testsupport::WriteBytes(source / "R.PDF", Bytes(30, 900));
    MakeRecording(source, "Z", 40);
    ASSERT_TRUE(platform::SetArchiveAttribute(source / "Z.QRS", false));  // archived, unchanged since
    std::vector<std::string> chosen;
    for (const std::string& name : c.chosen) chosen.push_back((source / name).string());

    EXPECT_EQ(Copy(c.mode, chosen), 0);
    EXPECT_EQ(Names(target), c.want);
    for (const std::string& name : c.want) {
      EXPECT_EQ(Read(target / name), Read(source / name)) << name;
      EXPECT_TRUE(Archived(source / name)) << name;
    }
    for (const std::string& name : c.untouched) {
      EXPECT_EQ(Archived(source / name), name == "Z.QRS") << name;
      EXPECT_FALSE(fs::exists(target / name)) << name;
    }
    EXPECT_TRUE(MessagesAsked().empty());
  }
}

TEST_F(ArchiveCopyTest, ChangedRecordingsAreCopiedOnceAndThenThereIsNothingToCopy) {
  MakeRecording(Data(), "A", 1);
  testsupport::WriteBytes(Data() / "R.PDF", Bytes(2, 100));
  EXPECT_EQ(Copy(kArchiveCopyChanged, {}), 0);
  EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"A.QRS", "A.TAP", "R.PDF"}));
  // The second run right after it finds every mark cleared.
  EXPECT_EQ(Copy(kArchiveCopyChanged, {}), -1);
  // A recording saved since is copied again.
  testsupport::WriteBytes(Data() / "A.QRS", DocumentBytes(9));
  EXPECT_EQ(Copy(kArchiveCopyChanged, {}), 0);
  EXPECT_EQ(Read(Archive() / "A.QRS"), DocumentBytes(9));
  EXPECT_TRUE(MessagesAsked().empty());
}

TEST_F(ArchiveCopyTest, CopyingTheOpenRecordingLeavesTheDocumentUsable) {
  const std::string path = coretest::MakeSyntheticRecording(Data() / "00001", 1).string();
  ASSERT_TRUE(Doc().OnOpenDocument(path));
  ASSERT_TRUE(Doc().IsFileHeld());

  EXPECT_EQ(Copy(kArchiveCopyOpen, {}), 0);
  EXPECT_EQ(Read(Archive() / "00001.QRS"), Read(path));
  EXPECT_EQ(Read(Archive() / "00001.CMP"), Read(Data() / "00001.CMP"));
  EXPECT_TRUE(Archived(path));

  // The document holds its file again: another holder is refused, and the document reads and
  // writes it as before.
  EXPECT_TRUE(Doc().IsFileHeld());
  EXPECT_EQ(Doc().GetHeldFilePath(), path);
  platform::FileLock other;
  EXPECT_EQ(other.Lock(path), platform::FileLock::Status::kInUse);
  const int beats = Doc().GetQRSList().GetSize();
  ASSERT_TRUE(Doc().OnOpenDocument(path));
  EXPECT_EQ(Doc().GetQRSList().GetSize(), beats);
  Doc().SetModifiedFlag();
  EXPECT_TRUE(Doc().DoFileSave());
  EXPECT_TRUE(Doc().IsFileHeld());
}

// A document file without its samples never reaches the archive alone.
TEST_F(ArchiveCopyTest, AMissingSampleFileFailsTheRecordingAndKeepsTheMark) {
  const std::string path = MakeRecording(Data(), "A", 1);
  fs::remove(Data() / "A.TAP");
  EXPECT_EQ(Copy(kArchiveCopyChosen, {path}), -1);
  EXPECT_EQ(Names(Archive()), std::vector<std::string>{});
  EXPECT_FALSE(Archived(path));
}

// A failure while any file is copied or checked leaves the whole old archive copy as it was (no
// file of the new recording beside the old ones), leaves no temp file beside it, and marks
// nothing as archived.
TEST_F(ArchiveCopyTest, AFailedCopyKeepsTheOldCopyAndTheMarks) {
  struct Case {
    const char* name;
    const char* failing;  // the file whose copy fails
    bool damage;          // the temp copy is damaged (else the write step reports failure)
  };
  const Case kCases[] = {
      {"document file write fails", ".QRS", false},
      {"document file copy differs", ".QRS", true},
      {"sample file copy differs", ".TAP", true},
      {"voice file write fails", ".PID", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeRecording(Data(), "A", 1, /*voice=*/true);
    ASSERT_TRUE(platform::SetArchiveAttribute(path, true));
    for (const char* extension : {".QRS", ".TAP", ".PID"})
      testsupport::WriteBytes(Archive() / (std::string("A") + extension), Bytes(99, 50));

    ArchiveCopyHooks hooks;
    hooks.after_write = [&c](const fs::path& source, const fs::path& temp) {
      if (source.extension() != c.failing) return true;
      if (!c.damage) return false;
      const int fd = ::open(temp.c_str(), O_WRONLY);
      const char flipped = 0x55;
      const bool written = ::pwrite(fd, &flipped, 1, 17) == 1;
      ::close(fd);
      return written;
    };
    EXPECT_EQ(Copy(kArchiveCopyChosen, {path}, hooks), -1);
    for (const char* extension : {".QRS", ".TAP", ".PID"}) {
      const std::string name = std::string("A") + extension;
      EXPECT_EQ(Read(Archive() / name), Bytes(99, 50)) << name;
    }
    EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"A.PID", "A.QRS", "A.TAP"}));
    for (const char* extension : {".QRS", ".TAP", ".PID"})
      EXPECT_FALSE(Archived(Data() / (std::string("A") + extension))) << extension;
  }
}

TEST_F(ArchiveCopyTest, FreeSpaceMustExceedWhatTheRecordingNeeds) {
  const std::string path = MakeRecording(Data(), "A", 1, /*voice=*/true);
  const uint64_t need = DocumentBytes(1).size() + 5000 + 700;
  EXPECT_EQ(Copier(kArchiveCopyChosen).GetRecordingSize(path), need);

  struct Case {
    const char* name;
    std::optional<uint64_t> free_bytes;
    bool enough;
  };
  const Case kCases[] = {
      {"one byte short", need - 1, false},
      {"exactly the need", need, false},
      {"one byte more", need + 1, true},
      {"folder unreachable", std::nullopt, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiveCopyHooks hooks;
    hooks.free_space = [&c](const fs::path&) { return c.free_bytes; };
    prompt_.ClearLog();
    TArchiveCopier copier = Copier(kArchiveCopyBack, hooks);
    EXPECT_EQ(copier.CheckFreeSpace(Data().string(), need, /*retry_allowed=*/false), c.enough);
    const std::vector<std::string> want =
        c.enough ? std::vector<std::string>{}
                 : std::vector<std::string>{platform::LoadString(archive_ids::kNoSpaceInData)};
    EXPECT_EQ(MessagesAsked(), want);
  }
}

TEST_F(ArchiveCopyTest, TooLittleSpaceAsksToRetryOrStops) {
  const std::string path = MakeRecording(Data(), "A", 1);
  const std::string back = MakeRecording(Archive(), "B", 2);
  const uint64_t need = DocumentBytes(1).size() + 5000;
  struct Case {
    const char* name;
    int mode;
    std::string chosen;
    std::vector<int> answers;
    int result;
    size_t questions;
  };
  const Case kCases[] = {
      {"cancel at the question", kArchiveCopyChosen, path, {win::kIdCancel}, -1, 1},
      {"retry after room was made", kArchiveCopyChosen, path, {win::kIdRetry}, 0, 1},
      {"back into the data directory", kArchiveCopyBack, back, {}, -1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    for (const int answer : c.answers) prompt_.QueueAnswer(answer);
    int measured = 0;
    ArchiveCopyHooks hooks;
    // The first measure finds exactly the need, a second one more.
    hooks.free_space = [&measured, need](const fs::path&) { return need + (measured++ == 0 ? 0 : 1); };
    EXPECT_EQ(Copy(c.mode, {c.chosen}, hooks), c.result);
    ASSERT_EQ(prompt_.Log().size(), c.questions);
    const bool retry = c.mode != kArchiveCopyBack;
    EXPECT_EQ(prompt_.Log()[0].text,
              platform::LoadString(retry ? archive_ids::kNoSpaceRetry : archive_ids::kNoSpaceInData));
    EXPECT_EQ(prompt_.Log()[0].style & 0xF, retry ? win::kMbRetryCancel : win::kMbOk);
    const fs::path copied = (c.mode == kArchiveCopyBack ? Data() : Archive()) / fs::path(c.chosen).filename();
    EXPECT_EQ(fs::exists(copied), c.result == 0);
  }
}

TEST_F(ArchiveCopyTest, SizesBeyondTwoGigabytesAreSummedIn64Bits) {
  const std::string path = (Data() / "BIG.QRS").string();
  testsupport::WriteBytes(path, Bytes(1, 1000));
  constexpr uint64_t kSampleBytes = uint64_t{3} << 30;
  {
    // Sparse: takes no room on the disk.
    const int fd = ::open((Data() / "BIG.TAP").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSampleBytes)), 0);
    ::close(fd);
  }
  constexpr uint64_t kNeed = kSampleBytes + 1000;
  EXPECT_EQ(Copier(kArchiveCopyChosen).GetRecordingSize(path), kNeed);

  // A disk with 3 GB and a little free is still too small: the run stops before copying.
  ArchiveCopyHooks hooks;
  hooks.free_space = [](const fs::path&) { return kNeed; };
  prompt_.QueueAnswer(win::kIdCancel);
  EXPECT_EQ(Copy(kArchiveCopyChosen, {path}, hooks), -1);
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{platform::LoadString(archive_ids::kNoSpaceRetry)});
  EXPECT_TRUE(Names(Archive()).empty());
}

TEST_F(ArchiveCopyTest, CopyingBackAsksBeforeReplacingARecording) {
  struct Case {
    const char* name;
    int answer;
    bool replaced;
  };
  const Case kCases[] = {{"yes replaces it", win::kIdYes, true}, {"no keeps it", win::kIdNo, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string archived = MakeRecording(Archive(), "A", 1);
    MakeRecording(Data(), "A", 50);
    const std::string other = MakeRecording(Archive(), "B", 2);
    prompt_.ClearLog();
    prompt_.QueueAnswer(c.answer);
    EXPECT_EQ(Copy(kArchiveCopyBack, {archived, other}), 0);
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"File " + (Data() / "A.QRS").string() +
                                                        " already exists !\n\nOverwrite ?"});
    EXPECT_EQ(Read(Data() / "A.QRS"), c.replaced ? DocumentBytes(1) : DocumentBytes(50));
    EXPECT_EQ(Read(Data() / "A.TAP"), c.replaced ? Bytes(2, 5000) : Bytes(51, 5000));
    EXPECT_EQ(Archived(archived), c.replaced);
    EXPECT_EQ(Read(Data() / "B.QRS"), DocumentBytes(2));  // the run goes on
    fs::remove_all(Data());
    fs::create_directories(Data());
  }
}

// A copy never replaces another patient's recording unasked, in either direction: the question
// names the patient there and the copy's; refused, every file of both recordings stays as it was
// (and the source is not marked archived); accepted, the copy replaces it as it replaces an older
// copy. The same patient's recording is replaced as before: unasked to the archive, after the
// overwrite question back from it.
TEST_F(ArchiveCopyTest, AnotherPatientsRecordingIsReplacedOnlyWhenTheUserSaysSo) {
  using archivetest::kAnna;
  using archivetest::TestPatient;
  const TestPatient kBert{"Beispiel", "Bert", "4711"};  // no birth date entered
  const TestPatient kNobody{};
  enum There { kOther, kUnreadable, kNoPatient, kSame };
  struct Case {
    const char* name;
    int mode;
    There there;
    int answer;  // to the question about the other patient
  };
  const Case kCases[] = {
      {"open recording, refused", kArchiveCopyOpen, kOther, win::kIdNo},
      {"open recording, accepted", kArchiveCopyOpen, kOther, win::kIdYes},
      {"chosen recording, refused", kArchiveCopyChosen, kOther, win::kIdNo},
      {"chosen recording, accepted", kArchiveCopyChosen, kOther, win::kIdYes},
      {"changed recording, refused", kArchiveCopyChanged, kOther, win::kIdNo},
      {"copy back, refused", kArchiveCopyBack, kOther, win::kIdNo},
      {"copy back, accepted", kArchiveCopyBack, kOther, win::kIdYes},
      {"unreadable patient record there, refused", kArchiveCopyChosen, kUnreadable, win::kIdNo},
      {"no patient data there, refused", kArchiveCopyBack, kNoPatient, win::kIdNo},
      {"the same patient to the archive", kArchiveCopyChosen, kSame, 0},
      {"the same patient back", kArchiveCopyBack, kSame, 0},
  };
  const auto files = [](const fs::path& folder) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
    for (const std::string& name : Names(folder)) all.emplace_back(name, Read(folder / name));
    return all;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    prompt_.ClearLog();
    const bool back = c.mode == kArchiveCopyBack;
    const fs::path source = back ? Archive() : Data();
    const fs::path target = back ? Data() : Archive();
    const std::string path = MakeRecording(source, "00001", 1, /*voice=*/true);
    ASSERT_TRUE(platform::SetArchiveAttribute(path, true));
    MakeRecording(target, "00001", 60, /*voice=*/true,
                  c.there == kNoPatient ? kNobody
                  : c.there == kSame    ? kAnna
                                        : kBert);
    if (c.there == kUnreadable) testsupport::WriteBytes(target / "00001.QRS", Bytes(60, 3));
    for (const char* name : {"00001.VQN", "00001.BAK", "00001.ANO", "00001.152"})
      testsupport::WriteBytes(target / name, Bytes(70, 40));
    const auto source_before = files(source);
    const auto target_before = files(target);
    Doc().SetPathName(c.mode == kArchiveCopyOpen ? path : "");
    if (c.there != kSame) prompt_.QueueAnswer(c.answer);
    if (c.there == kSame && back) prompt_.QueueAnswer(win::kIdYes);
    const bool refused = c.answer == win::kIdNo;

    const int result = Copy(c.mode, {path});

    EXPECT_EQ(result, refused && c.mode == kArchiveCopyOpen ? -1 : 0);
    std::vector<std::string> asked;  // the questions, without what the copy said it set aside
    for (const std::string& text : MessagesAsked())
      if (!text.starts_with("The recording in ")) asked.push_back(text);
    const std::string there_text = c.there == kUnreadable  ? "its patient data cannot be read"
                                   : c.there == kNoPatient ? "no patient data"
                                                           : "Beispiel, Bert, patient ID 4711";
    if (c.there == kSame) {
      EXPECT_EQ(asked, back ? std::vector<std::string>{"File " + (target / "00001.QRS").string() +
                                                       " already exists !\n\nOverwrite ?"}
                            : std::vector<std::string>{});
    } else {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked[0], (target / "00001.QRS").string() + " is the recording of another patient:\n\n" +
                              there_text +
                              "\n\nThe copy is the recording of\n\nMuster, Anna, born 01.02.1950\n\n"
                              "Replace the other patient's recording with the copy?");
    }
    if (refused) {
      EXPECT_EQ(asked.size(), 1u);
      EXPECT_EQ(files(source), source_before);
      EXPECT_EQ(files(target), target_before);
      EXPECT_FALSE(Archived(path));
      continue;
    }
    EXPECT_EQ(Names(target), (std::vector<std::string>{"00001.152.OLD", "00001.ANO.OLD", "00001.PID",
                                                       "00001.QRS", "00001.TAP"}));
    for (const char* name : {"00001.PID", "00001.QRS", "00001.TAP"})
      EXPECT_EQ(Read(target / name), Read(source / name)) << name;
    EXPECT_EQ(Read(target / "00001.ANO.OLD"), Bytes(70, 40));
    EXPECT_TRUE(Archived(path));
  }
}

// A copy over an older copy of the recording leaves the new set and nothing of the old one under
// the recording's name: no older document, backup, voice diary, voice index or sample file of the
// program's kinds, whatever the case of its extension. Every file of another kind that shares the
// name (notes, letters, reference annotations, RR exports, statistics, a reference signal file) is
// the user's: it is set aside under a longer name, with its bytes, and the copy says so; a
// reference signal file that would be read in place of the one the copy brought goes. The report
// is an item of its own and stays, as do files whose names only begin alike.
TEST_F(ArchiveCopyTest, ACopyReplacesOnlyTheMembersOfTheRecording) {
  enum Fate { kGoes, kSetAside, kStays };
  struct Old {
    const char* name;
    Fate beside_tap;                     // when the new recording's samples are "A.TAP"
    Fate beside_153;                     // when they are the reference signal file "A.153"
    const char* set_aside_as = nullptr;  // else its name with ".OLD" added
  };
  const Old kOld[] = {
      {"A.BAK", kGoes, kGoes},
      {"A.VQN", kGoes, kGoes},
      {"A.pid", kGoes, kGoes},
      {"A.cmp", kGoes, kGoes},
      {"A.RX3", kGoes, kGoes},
      {"A.khi", kGoes, kGoes},
      {"A.KZT", kGoes, kGoes},
      {"A.152", kSetAside, kGoes},
      {"A.1A3", kSetAside, kSetAside},
      // An earlier copy set a file of the name aside: the next takes the next free name.
      {"A.ANO", kSetAside, kSetAside, "A.ANO.2.OLD"},
      {"A.ANO.OLD", kStays, kStays},
      {"A.ano", kSetAside, kSetAside},
      {"A.TXT", kSetAside, kSetAside},
      {"A.DOC", kSetAside, kSetAside},
      {"A.RR", kSetAside, kSetAside},
      {"A.STT", kSetAside, kSetAside},
      {"A.PDF", kStays, kStays},
      {"A.pdf", kStays, kStays},
      {"A.QRS.txt", kStays, kStays},
      {"AB.QRS", kStays, kStays},
      {"AB.CMP", kStays, kStays},
  };
  struct Case {
    const char* name;
    int mode;
    const char* sample;  // extension of the new recording's sample file
  };
  const Case kCases[] = {{"to the archive", kArchiveCopyChosen, "TAP"},
                         {"back from the archive", kArchiveCopyBack, "TAP"},
                         {"reference signal to the archive", kArchiveCopyChosen, "153"},
                         {"reference signal back from the archive", kArchiveCopyBack, "153"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    prompt_.ClearLog();
    const fs::path source = c.mode == kArchiveCopyBack ? Archive() : Data();
    const fs::path target = c.mode == kArchiveCopyBack ? Data() : Archive();
    const bool reference = std::string_view(c.sample) == "153";
    const std::string path = MakeRecording(source, "A", 1, /*voice=*/true);
    if (reference) fs::rename(source / "A.TAP", source / "A.153");
    MakeRecording(target, "A", 60, /*voice=*/true);
    std::vector<std::string> want = {"A.PID", "A.QRS", std::string("A.") + c.sample};
    std::vector<std::string> kept;  // the old files still there, under the names they have now
    std::vector<std::pair<std::string, std::string>> set_aside;
    for (const Old& old : kOld) {
      testsupport::WriteBytes(target / old.name, Bytes(70, 40));
      const Fate fate = reference ? old.beside_153 : old.beside_tap;
      if (fate == kStays) kept.push_back(old.name);
      if (fate == kSetAside) {
        const std::string as =
            old.set_aside_as != nullptr ? old.set_aside_as : std::string(old.name) + ".OLD";
        kept.push_back(as);
        set_aside.emplace_back(old.name, as);
      }
    }
    want.insert(want.end(), kept.begin(), kept.end());
    std::sort(set_aside.begin(), set_aside.end());
    std::string said_set_aside;
    for (const auto& [name, as] : set_aside)
      said_set_aside += (said_set_aside.empty() ? "" : "\n") + name + " is now " + as;
    std::sort(want.begin(), want.end());
    if (c.mode == kArchiveCopyBack) prompt_.QueueAnswer(win::kIdYes);

    EXPECT_EQ(Copy(c.mode, {path}), 0);
    EXPECT_EQ(Names(target), want);
    for (const std::string& name : {std::string("A.PID"), std::string("A.QRS"), std::string("A.") + c.sample})
      EXPECT_EQ(Read(target / name), Read(source / name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(Read(target / name), Bytes(70, 40)) << name;
    // Said once, in the order of the names.
    std::vector<std::string> told;
    for (const auto& entry : prompt_.Log())
      if (entry.text.starts_with("The recording in ")) told.push_back(entry.text);
    EXPECT_EQ(told,
              std::vector<std::string>{"The recording in " + target.string() +
                                       " was replaced. Files of the old recording that the copy does not "
                                       "bring were renamed, so that they are not taken for the new "
                                       "recording's:\n\n" +
                                       said_set_aside});
  }
}

// A recording read on another system says ".qrs", ".tap": its copy is written under the one
// spelling the program writes, and an older upper-case copy is replaced, not doubled.
TEST_F(ArchiveCopyTest, ALowerCaseRecordingIsCopiedUnderUpperCaseNames) {
  MakeRecording(Data(), "A", 1, /*voice=*/true);
  MakeRecording(Archive(), "A", 60, /*voice=*/true);
  for (const char* name : {"A.QRS", "A.TAP", "A.PID"}) {
    std::string lower = name;
    lower.replace(2, 3, name[2] == 'Q' ? "qrs" : name[2] == 'T' ? "tap" : "pid");
    fs::rename(Data() / name, Data() / lower);
  }

  EXPECT_EQ(Copy(kArchiveCopyChosen, {(Data() / "A.qrs").string()}), 0);
  EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"A.PID", "A.QRS", "A.TAP"}));
  EXPECT_EQ(Read(Archive() / "A.QRS"), Read(Data() / "A.qrs"));
  EXPECT_EQ(Read(Archive() / "A.TAP"), Read(Data() / "A.tap"));
}

// The archive folder comes from outside too: a file of the set that is a link there, to a file
// elsewhere or to none, is replaced by the copy; what it names stays as it was and nothing is
// created where it points.
TEST_F(ArchiveCopyTest, ACopyNeverWritesThroughALinkAtTheTarget) {
  const fs::path elsewhere = Data().parent_path() / "elsewhere";
  fs::create_directories(elsewhere);
  for (const char* name : {"A.QRS", "A.TAP"}) testsupport::WriteBytes(elsewhere / name, Bytes(90, 50));
  const std::string path = MakeRecording(Data(), "A", 1, /*voice=*/true);
  fs::create_symlink(elsewhere / "A.QRS", Archive() / "A.QRS");
  fs::create_symlink(elsewhere / "A.TAP", Archive() / "A.TAP");
  fs::create_symlink(elsewhere / "missing.PID", Archive() / "A.PID");

  EXPECT_EQ(Copy(kArchiveCopyChosen, {path}), 0);
  EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"A.PID", "A.QRS", "A.TAP"}));
  for (const char* name : {"A.PID", "A.QRS", "A.TAP"}) {
    EXPECT_FALSE(fs::is_symlink(Archive() / name)) << name;
    EXPECT_EQ(Read(Archive() / name), Read(Data() / name)) << name;
  }
  EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"A.QRS", "A.TAP"}));
  for (const char* name : {"A.QRS", "A.TAP"}) EXPECT_EQ(Read(elsewhere / name), Bytes(90, 50)) << name;
}

TEST_F(ArchiveCopyTest, RecordingsInUseAreSkippedWithTheirMessage) {
  const std::string busy = MakeRecording(Data(), "A", 1);
  const std::string free = MakeRecording(Data(), "B", 2);
  platform::FileLock other_program;
  ASSERT_EQ(other_program.Lock(busy), platform::FileLock::Status::kLocked);
  EXPECT_EQ(Copy(kArchiveCopyChosen, {busy, free}), 0);
  EXPECT_EQ(MessagesAsked(),
            std::vector<std::string>{"The file " + busy +
                                     " cannot be opened.\nIt may be in use by another program or "
                                     "another workstation."});
  EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"B.QRS", "B.TAP"}));
  EXPECT_FALSE(Archived(busy));

  // Back into the data directory, the open recording there is not replaced under the document.
  const std::string open = coretest::MakeSyntheticRecording(Data() / "00001", 1).string();
  ASSERT_TRUE(Doc().OnOpenDocument(open));
  const std::vector<uint8_t> before = Read(open);
  const std::string archived = MakeRecording(Archive(), "00001", 7);
  prompt_.ClearLog();
  EXPECT_EQ(Copy(kArchiveCopyBack, {archived}), 0);
  ASSERT_EQ(MessagesAsked().size(), 1u);
  EXPECT_NE(MessagesAsked()[0].find("cannot be opened"), std::string::npos);
  EXPECT_EQ(Read(open), before);
}

// The archive may be any folder: a run that went through ends by naming the folder the copies
// went to; one that failed leaves the saying to the command that started it, and tells it why.
TEST_F(ArchiveCopyTest, ARunThatWentThroughNamesItsTargetFolder) {
  struct Case {
    const char* name;
    int mode;
    bool back;
    int result;
  };
  constexpr Case kCases[] = {
      {"chosen to the archive", kArchiveCopyChosen, false, 0},
      {"chosen back from the archive", kArchiveCopyBack, true, 0},
      {"nothing changed to copy", kArchiveCopyChanged, false, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    prompt_.ClearLog();
    const fs::path target = c.back ? Data() : Archive();
    const std::vector<std::string> chosen = {MakeRecording(c.back ? Archive() : Data(), "A", 1)};
    if (c.mode == kArchiveCopyChanged) {
      ASSERT_TRUE(platform::SetArchiveAttribute(chosen[0], false));
    }
    std::string why = "unchanged";
    EXPECT_EQ(RunArchiveCopy(Doc(), c.mode, c.mode >= kArchiveCopyChosen ? &chosen : nullptr, &main_, &why),
              c.result);
    const std::vector<std::string> said = MessagesAsked();
    if (c.result != 0) {
      EXPECT_TRUE(said.empty());
      EXPECT_EQ(why, platform::LoadString(archive_ids::kNothingChanged));
      continue;
    }
    EXPECT_EQ(why, "");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The archive copy is complete. The files are in the folder\n\n" +
                           (c.back ? Doc().GetDataDirectory() : Doc().GetExportDirectory()));
    EXPECT_NE(said[0].find(target.string()), std::string::npos);
  }
}

TEST_F(ArchiveCopyTest, CancelStopsBeforeTheNextRecording) {
  const std::string first = MakeRecording(Data(), "A", 1);
  const std::string second = MakeRecording(Data(), "B", 2);
  archivetest::CopyGate gate;
  const std::vector<std::string> chosen = {first, second};
  TArchiveCopyDlg dialog(Doc(), kArchiveCopyChosen, &chosen);
  dialog.SetHooks(gate.Hooks());
  DriveModal({[&](win::Window* modal) {
    gate.WaitUntilReached();
    EXPECT_TRUE(modal->GetDlgItem(TArchiveCopyDlg::kCancelId)->IsWindowEnabled());
    modal->SendMessage(win::kWmCommand, TArchiveCopyDlg::kCancelId, 0);
    gate.Release();
  }});
  EXPECT_EQ(dialog.DoModal(), -1);
  // The recording under way is finished; the next is not begun.
  EXPECT_EQ(Names(Archive()), (std::vector<std::string>{"A.QRS", "A.TAP"}));
  EXPECT_TRUE(Archived(first));
  EXPECT_FALSE(Archived(second));
  EXPECT_EQ(dialog.Outcome(), ArchiveCopyOutcome::kCancelled);
  EXPECT_EQ(dialog.OutcomeText(), "The copy was cancelled.");
}

// A run that did not go through tells which of its ends it met, in words the user can act on: the
// file that failed and why, the folder that was full, or that there was nothing to copy.
TEST_F(ArchiveCopyTest, EachWayARunEndsIsToldApart) {
  struct Case {
    const char* name;
    int mode;
    bool open_without_file;
    bool sample_missing;
    bool archive_full;
    ArchiveCopyOutcome outcome;
    std::string said;  // "%d": the data folder, "%a": the archive folder
  };
  const Case kCases[] = {
      {"copied", kArchiveCopyChosen, false, false, false, ArchiveCopyOutcome::kCopied, ""},
      {"nothing changed", kArchiveCopyChanged, false, false, false, ArchiveCopyOutcome::kNothingToCopy,
       "There was nothing to copy: no recording has changed since its last archive copy."},
      {"the open recording has no file", kArchiveCopyOpen, true, false, false,
       ArchiveCopyOutcome::kNothingToCopy,
       "There was nothing to copy: the recording is not saved in a file."},
      {"a sample file missing", kArchiveCopyChosen, false, true, false, ArchiveCopyOutcome::kCopyFailed,
       "A file could not be copied, and the copy stopped there:\n\n%d/A.QRS: has no ECG data file"},
      {"the archive full", kArchiveCopyChosen, false, false, true, ArchiveCopyOutcome::kNoSpace,
       "There was not enough free space in the folder\n\n%a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    prompt_.ClearLog();
    const std::string path = MakeRecording(Data(), "A", 1);
    if (c.mode == kArchiveCopyChanged) ASSERT_TRUE(platform::SetArchiveAttribute(path, false));
    if (c.sample_missing) fs::remove(Data() / "A.TAP");
    Doc().SetPathName(c.open_without_file ? "" : path);
    ArchiveCopyHooks hooks;
    if (c.archive_full) {
      hooks.free_space = [](const fs::path&) { return std::optional<uint64_t>(0); };
      prompt_.QueueAnswer(win::kIdCancel);
    }
    const std::vector<std::string> chosen = {path};
    TArchiveCopyDlg dialog(Doc(), c.mode, c.mode >= kArchiveCopyChosen ? &chosen : nullptr);
    dialog.SetHooks(hooks);
    EXPECT_EQ(dialog.DoModal(), c.outcome == ArchiveCopyOutcome::kCopied ? 0 : -1);
    EXPECT_EQ(dialog.Outcome(), c.outcome);
    std::string said = c.said;
    for (const auto& [mark, folder] :
         {std::pair<std::string, std::string>{"%d", Data().string()}, {"%a", Doc().GetExportDirectory()}}) {
      if (const size_t at = said.find(mark); at != std::string::npos) said.replace(at, 2, folder);
    }
    EXPECT_EQ(dialog.OutcomeText(), said);
  }
}

// Why a file was not copied is said in the program's language, as the message around it is.
TEST_F(ArchiveCopyTest, TheReasonIsInTheProgramsLanguage) {
  platform::ResourcePack german("ZK470Ger");
  AddArchiveCopyResources(german);
  struct Case {
    const char* name;
    bool german;
    bool folder_at_target;  // else the sample file is missing
    std::string said;       // "%d": the data folder, "%a": the archive folder
  };
  const Case kCases[] = {
      {"English, no sample file", false, false,
       "A file could not be copied, and the copy stopped there:\n\n%d/A.QRS: has no ECG data file"},
      {"German, no sample file", true, false,
       "Eine Datei konnte nicht kopiert werden, und das Kopieren endete dort:\n\n%d/A.QRS: hat keine "
       "EKG-Datendatei"},
      {"English, a folder in the way", false, true,
       "A file could not be copied, and the copy stopped there:\n\n%a/A.QRS: is not a regular file"},
      {"German, a folder in the way", true, true,
       "Eine Datei konnte nicht kopiert werden, und das Kopieren endete dort:\n\n%a/A.QRS: ist keine "
       "gewöhnliche Datei"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.german ? &german : nullptr);
    platform::Resources().UseLanguageResources();
    EmptyFolders();
    const std::string path = MakeRecording(Data(), "A", 1);
    if (c.folder_at_target) {
      fs::create_directories(fs::path(Doc().GetExportDirectory()) / "A.QRS");
    } else {
      fs::remove(Data() / "A.TAP");
    }
    const std::vector<std::string> chosen = {path};
    TArchiveCopyDlg dialog(Doc(), kArchiveCopyChosen, &chosen);
    EXPECT_EQ(dialog.DoModal(), -1);
    std::string said = c.said;
    for (const auto& [mark, folder] :
         {std::pair<std::string, std::string>{"%d", Data().string()}, {"%a", Doc().GetExportDirectory()}}) {
      if (const size_t at = said.find(mark); at != std::string::npos) said.replace(at, 2, folder);
    }
    EXPECT_EQ(dialog.OutcomeText(), said);
  }
  platform::Resources().SetLanguagePack(nullptr);
}

// What the user sees while a copy runs: the picture, the bar one step on, Cancel (greyed for the
// open recording, which is copied whole), the title of the copy back. Esc and closing do nothing.
TEST_F(ArchiveCopyTest, TheDialogWhileACopyRuns) {
  const std::string path = MakeRecording(Data(), "A", 1);
  const std::string archived = MakeRecording(Archive(), "B", 2);
  Doc().SetPathName(path);
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> chosen;
    const char* title;
    bool cancel_enabled;
    const char* golden;
  };
  const Case kCases[] = {
      {"chosen recordings", kArchiveCopyChosen, {path}, "Archive copy", true, "archive_copy_dlg"},
      {"open recording", kArchiveCopyOpen, {}, "Archive copy", false, nullptr},
      {"copy back", kArchiveCopyBack, {archived}, "Copy from the archive", true, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    archivetest::CopyGate gate;
    TArchiveCopyDlg dialog(Doc(), c.mode, c.mode >= kArchiveCopyChosen ? &c.chosen : nullptr);
    dialog.SetHooks(gate.Hooks());
    DriveModal({[&](win::Window* modal) {
      gate.WaitUntilReached();
      win::Windows().RunPending();  // the step posted before the first file
      EXPECT_EQ(modal->GetWindowText(), c.title);
      EXPECT_EQ(modal->GetDlgItem(TArchiveCopyDlg::kCancelId)->IsWindowEnabled(), c.cancel_enabled);
      auto* bar = dynamic_cast<win::ProgressBar*>(modal->GetDlgItem(TArchiveCopyDlg::kProgressId));
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->GetRange(), (std::pair<int, int>{0, 2}));
      EXPECT_EQ(bar->GetPos(), 1);
      if (c.golden != nullptr)
        testsupport::ExpectScreenGolden("tools", c.golden, testsupport::RecordedScreen(*modal));
      // The picture moves on with its timer.
      auto* picture = dynamic_cast<TFileCopyPicture*>(modal->GetDlgItem(TArchiveCopyDlg::kAnimationId));
      ASSERT_NE(picture, nullptr);
      clock_.Advance(TArchiveCopyDlg::kPictureTickMs);
      win::Windows().RunPending();
      EXPECT_EQ(picture->Frame(), 1);
      win::Windows().PressKey(win::kVkEscape);
      modal->SendMessage(win::kWmClose);
      EXPECT_FALSE(dialog.Ended());
      if (!c.cancel_enabled) modal->SendMessage(win::kWmCommand, TArchiveCopyDlg::kCancelId, 0);
      EXPECT_FALSE(dialog.CancelRequested());
      gate.Release();
    }});
    EXPECT_EQ(dialog.DoModal(), 0);
  }
}

// The worker never shows a message box itself: each question waits for the user-interface thread.
TEST_F(ArchiveCopyTest, QuestionsAreAskedOnTheUserInterfaceThread) {
  class ThreadRecordingPrompt : public win::ScriptedPrompt {
   public:
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
      threads.push_back(std::this_thread::get_id());
      return ScriptedPrompt::MessageBox(text, caption, style);
    }
    std::vector<std::thread::id> threads;
  };
  const std::string busy = MakeRecording(Archive(), "A", 1);
  const std::string existing = MakeRecording(Archive(), "B", 2);
  MakeRecording(Data(), "B", 3);
  platform::FileLock other_program;
  ASSERT_EQ(other_program.Lock(busy), platform::FileLock::Status::kLocked);
  ArchiveCopyHooks hooks;
  hooks.free_space = [](const fs::path&) { return uint64_t{100}; };

  ThreadRecordingPrompt prompt;
  win::SetPrompt(&prompt);
  prompt.QueueAnswer(win::kIdOk);
  prompt.QueueAnswer(win::kIdYes);
  const int result = Copy(kArchiveCopyBack, {busy, existing}, hooks);
  win::SetPrompt(&prompt_);

  EXPECT_EQ(result, -1);
  ASSERT_EQ(prompt.Log().size(), 3u);  // in use, replace, too little space
  EXPECT_NE(prompt.Log()[0].text.find("cannot be opened"), std::string::npos);
  EXPECT_NE(prompt.Log()[1].text.find("Overwrite ?"), std::string::npos);
  EXPECT_EQ(prompt.Log()[2].text, platform::LoadString(archive_ids::kNoSpaceInData));
  for (const std::thread::id id : prompt.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(Read(Data() / "B.QRS"), DocumentBytes(3));
}

}  // namespace
