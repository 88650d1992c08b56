/*
 * Checks which recordings the document deletes to limit their number in its data directory, and
 * how it handles disk space, paths, work files, folders and stored settings. The fixture fills a
 * folder with small recordings whose sample files are dated by number. A test then sets the number
 * to keep, calls AutoDeleteOldRecordings and looks at which files are left. The returned list
 * names the recordings that could not be deleted, so an empty list means that no deletion failed.
 * Tests that end the document themselves take the fixture's view off it first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "platform/file_system.h"
#include "support/undeletable_files.h"

namespace {

namespace fs = std::filesystem;
using doctest::DocFixture;
using doctest::WriteBytes;

class Housekeeping : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    data_ = temp_.Path() / "Data";
    fs::create_directories(data_);
    doc_->SetDataDirectory(data_.string());
  }

  static std::string Name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d", number);
    return name;
  }

  // Recording `number` with its sample file, ".QRS" and backup; older numbers are older files.
  void MakeRecording(int number) {
    const std::string base = (data_ / Name(number)).string();
    // Three bytes do as contents, because only a recording that gets opened needs real ones.
    for (const char* extension : {".CMP", ".QRS", ".BAK"}) WriteBytes(base + extension, {1, 2, 3});
    // Only the sample file is dated back, so the order of deletion in these tests rests on the
    // time of the ".CMP"; the other two files keep the time at which they were written.
    Age(base + ".CMP", number);
  }
  static void Age(const std::string& file, int number) {
    // Recording 1 is dated 999 hours and 59 minutes back and each higher number one minute later.
    // The order therefore does not depend on how fast the files were written or on how finely the
    // file system stores times.
    const auto time =
        fs::file_time_type::clock::now() - std::chrono::hours(1000) + std::chrono::minutes(number);
    fs::last_write_time(file, time);
  }

  bool Exists(int number, const char* extension) const {
    return fs::exists(data_ / (Name(number) + extension));
  }

  fs::path data_;
};

TEST_F(Housekeeping, DeletesTheOldestRecordingsBeyondTheNumberToKeep) {
  for (int n = 1; n <= 25; ++n) MakeRecording(n);
  // The setting is a choice and not a count: 2 stands for 20 recordings and 0 for 5.
  doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 2);  // keep 20

  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  // 25 recordings less the 20 to keep makes 5 to delete, so 1 to 5 lose all three files and 6 to
  // 25 keep theirs.
  for (int n = 1; n <= 25; ++n) {
    SCOPED_TRACE(n);
    for (const char* extension : {".CMP", ".QRS", ".BAK"})
      EXPECT_EQ(Exists(n, extension), n > 5) << extension;
  }
  // Twenty are left: nothing more goes.
  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  EXPECT_TRUE(Exists(6, ".CMP"));
}

TEST_F(Housekeeping, NeverDeletesTheOpenRecording) {
  for (int n = 1; n <= 25; ++n) MakeRecording(n);
  // Recording 3, among the oldest, is open.
  const std::string base = (data_ / Name(3)).string();
  doctest::WriteRecording(clock_, base, doctest::RecordingContent{});
  // Dated back once more after the new files are written, so that recording 3 is again the third
  // oldest and due for deletion.
  Age(base + ".CMP", 3);
  ASSERT_TRUE(doc_->OnOpenDocument(base + ".QRS"));
  doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 2);

  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  // Recordings 1 to 5 are due, but 3 is passed over and 6 is not taken instead, so 21 remain.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(Exists(n, ".CMP"), n == 3 || n == 6) << n;
  EXPECT_TRUE(Exists(3, ".QRS"));
  EXPECT_TRUE(Exists(3, ".BAK"));
}

TEST_F(Housekeeping, NeverDeletesARecordingAnotherInstanceHolds) {
  for (int n = 1; n <= 25; ++n) MakeRecording(n);
  // Another instance shows recording 2: it holds the lock of its ".QRS".
  platform::FileLock other_instance;
  // Without this lock recording 2 would be deleted like any other, so the test stops here if it
  // cannot be had.
  ASSERT_EQ(other_instance.Lock(data_ / (Name(2) + ".QRS")), platform::FileLock::Status::kLocked);
  doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 2);  // keep 20

  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  // The held one counts as kept: no sixth recording goes in its place.
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    for (const char* extension : {".CMP", ".QRS", ".BAK"})
      EXPECT_EQ(Exists(n, extension), n == 2 || n > 5) << extension;
  }
  // Once the other instance lets go, the next run takes it.
  other_instance.Unlock();
  // 21 recordings are left, one more than the 20 to keep. Recording 2 is the oldest of them, so it
  // goes and 6 stays.
  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  EXPECT_FALSE(Exists(2, ".CMP"));
  EXPECT_FALSE(Exists(2, ".QRS"));
  EXPECT_TRUE(Exists(6, ".CMP"));
}

// A recording goes with all its files or keeps them all: a file the system refuses to remove
// leaves the others of its recording in place, whichever it is, and gives one line in the list.
TEST_F(Housekeeping, AFailedDeletionKeepsTheRecordingsOtherFilesAndIsReported) {
  for (const char* refused : {".CMP", ".QRS", ".BAK"}) {
    SCOPED_TRACE(refused);
    // Each round starts with an empty folder, since survivors of the round before would change how
    // many recordings are due.
    for (const auto& entry : fs::directory_iterator(data_)) fs::remove_all(entry.path());
    for (int n = 1; n <= 8; ++n) MakeRecording(n);
    testsupport::UndeletableFiles undeletable;
    if (!undeletable.Mark(data_ / (Name(2) + refused))) {
      std::printf("skipped: files cannot be marked immutable here\n");
      return;
    }
    doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 0);  // keep 5

    const std::vector<std::string> failures = doc_->AutoDeleteOldRecordings();
    // The mark comes off before the checks, so that the next round's remove_all can delete the
    // file even when a check fails.
    undeletable.Clear();
    // Three of the 8 recordings are due. The failure at 2 does not end the run, as 3 still goes,
    // and 4 is not taken in place of 2.
    for (const char* extension : {".CMP", ".QRS", ".BAK"}) {
      EXPECT_FALSE(Exists(1, extension)) << extension;
      EXPECT_TRUE(Exists(2, extension)) << extension;
      EXPECT_FALSE(Exists(3, extension)) << extension;
      EXPECT_TRUE(Exists(4, extension)) << extension;
    }
    ASSERT_EQ(failures.size(), 1u);
    const std::string& line = failures[0];
    // The line starts with the sample file's path and "  <-", whichever file was refused; the
    // refused file's own path follows later, with a colon and a blank behind it.
    EXPECT_EQ(line.rfind((data_ / (Name(2) + ".CMP")).string() + "  <-", 0), 0u) << line;
    EXPECT_NE(line.find((data_ / (Name(2) + refused)).string() + ": "), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

// Only a file or a link is a sample file: a folder of that name marks no recording to delete.
TEST_F(Housekeeping, AFolderNamedLikeASampleFileIsNoRecording) {
  for (int n = 1; n <= 8; ++n) MakeRecording(n);
  fs::remove(data_ / (Name(2) + ".CMP"));
  // The new folder is younger than the dated sample files. If it counted as a recording there
  // would be 8, and 1, 3 and 4 would go; with 7 only 1 and 3 do.
  fs::create_directories(data_ / (Name(2) + ".CMP") / "inside");
  doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 0);  // keep 5

  EXPECT_TRUE(doc_->AutoDeleteOldRecordings().empty());
  EXPECT_TRUE(fs::exists(data_ / (Name(2) + ".CMP") / "inside"));
  EXPECT_TRUE(Exists(2, ".QRS"));
  EXPECT_TRUE(Exists(2, ".BAK"));
  for (int n : {1, 3}) EXPECT_FALSE(Exists(n, ".QRS")) << n;
  EXPECT_TRUE(Exists(4, ".CMP"));
}

TEST_F(Housekeeping, FreeDiskSpaceCheckReturnsWhatTheCallerActsOn) {
  EXPECT_TRUE(doc_->CheckFreeDiskSpace(20000000 / 1000000));
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(doc_->CheckFreeDiskSpace(std::numeric_limits<uint64_t>::max()));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("not enough free disk space"), std::string::npos);

  doc_->SetDataDirectory((temp_.Path() / "missing").string());
  // A directory that does not exist fails the check even for the smallest amount.
  EXPECT_FALSE(doc_->CheckFreeDiskSpace(1));
  doc_->SetDataDirectory("C:");
  EXPECT_TRUE(doc_->CheckFreeDiskSpace(std::numeric_limits<uint64_t>::max())) << "too short to test";
}

TEST(CZK470DocPaths, JoinPath) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  const Case cases[] = {{"/data", "a.QRS", "/data/a.QRS"},
                        {"/data/", "a.QRS", "/data/a.QRS"},
                        {"C:\\Data\\", "a.QRS", "C:\\Data\\a.QRS"},
                        {"", "a.QRS", "a.QRS"}};
  // A slash is added only when the folder is not empty and does not already end in a slash or
  // backslash; an empty folder must not turn the name into a path from the root.
  for (const Case& c : cases) EXPECT_EQ(CZK470Doc::JoinPath(c.folder, c.name), c.path) << c.folder;
}

TEST_F(Housekeeping, WorkFiles) {
  doc_->SetWorkDirectory(data_.string());
  const std::string file = doc_->GetWorkFileName(0);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::path(file).parent_path(), data_);
  EXPECT_EQ(fs::path(file).filename().string().rfind("QRS", 0), 0u);
  // Number 6 gives back the file that number 0 made and makes none itself: once the file is
  // deleted, it returns an empty name.
  EXPECT_EQ(doc_->GetWorkFileName(6), file);
  EXPECT_EQ(doc_->GetWorkFileName(7), "");
  EXPECT_EQ(doc_->GetWorkFileName(12), "ERR");
  EXPECT_EQ(doc_->GetWorkFileName(-1), "ERR");

  doc_->DeleteWorkFile(6);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(doc_->GetWorkFileName(6), "");

  // The document deletes the work files still named when it goes.
  const std::string kept = doc_->GetWorkFileName(4);
  EXPECT_EQ(fs::path(kept).filename().string().rfind("EMF", 0), 0u);
  doc_->RemoveView(&view_);
  doc_.reset();
  EXPECT_FALSE(fs::exists(kept));
}

TEST_F(Housekeeping, ConstructorMakesTheFoldersAndStoresTheSettingsWhenItGoes) {
  EXPECT_TRUE(fs::is_directory(temp_.Path() / "ZK-470" / "Data"));
  // Nothing is exported into the 24-hour folder at start, so no empty one is left behind.
  EXPECT_FALSE(fs::exists(temp_.Path() / "ZK-490"));
  // equivalent() compares the folders and not their spelling, so a temporary path that runs
  // through a symbolic link still matches.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), temp_.Path() / "ZK-470" / "Data"));
  doc_->GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 4);
  // The view is taken off while the document still exists; from reset() on, doc_ is null and only
  // the profile can be looked at.
  doc_->RemoveView(&view_);
  doc_.reset();
  EXPECT_EQ(profile_.GetInt("Auto Delete", "Files"), 4);
}

TEST_F(Housekeeping, DocumentWithoutUserInterfaceLeavesTheProfileAlone) {
  platform::MemoryProfileStore profile;
  SettingsDefaults defaults;
  defaults.home = (temp_.Path() / "other").string();
  {
    // The inner block ends the document before the checks, so they cover its destructor as well as
    // its constructor.
    CZK470Doc quiet(CZK470Doc::NoUserInterface{}, profile, clock_, defaults);
    EXPECT_FALSE(quiet.HasUserInterface());
    quiet.GetSettings().SetInt(SettingKey::kAutoDeleteFiles, 4);
  }
  EXPECT_TRUE(profile.Values().empty());
  EXPECT_FALSE(fs::exists(temp_.Path() / "other"));
}

}  // namespace
