/*
 * Checks two diagnostic tools on an open document: the dump, which writes two list files into the
 * recording's folder, and the save in the old file layout. Except in the test without a recording,
 * a recording is written and opened through doc_, then a tool runs. The results are read from the
 * files on disk, the messages logged by the prompt and the versions set on the host. The
 * old-format save has to set version 25 and then 32 again, since the host outlives the save and
 * the next one must be in the current layout.
 */
#include "tools/diagnostic_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/document_host.h"
#include "document/event_list.h"
#include "document/file_version.h"
#include "document/patient_data.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "platform/archive.h"
#include "platform/resources.h"
#include "tools/bin_export_fixture.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;

class DiagnosticFiles : public ToolDocTest {
 protected:
  // The version is the first four bytes of the file, lowest byte first, so 25 is stored as 19 00
  // 00 00. A file shorter than that gives -1, which matches no expected version.
  static int32_t StoredVersion(const std::string& qrs) {
    const std::vector<uint8_t> bytes = ReadBytes(qrs);
    return bytes.size() >= 4 ? static_cast<int32_t>(platform::LoadLE32(bytes.data())) : -1;
  }

  // A reference to the host's log, not a copy, so it shows versions set after the fixture was
  // built.
  const std::vector<int>& versions_set_ = host_.versions_set;
};

TEST_F(DiagnosticFiles, DumpListsTheSampleStoreAndLeavesTheDocumentsListEmpty) {
  const std::string qrs = WriteSparseRecording("00031", 1440);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::string expected =
      "mDoc->mECGData->mStartTime:0\n"
      "mDoc->mECGData->mEndTime:0\n"
      "mDoc->mECGData->mSampleRate:125\n"
      "mDoc->mECGData->mWholeMinutes:1440\n";
  // Twice: each run empties what the one before wrote.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Without this the second run would also see the "Finished" of the first.
    prompt_.ClearLog();
    tools::DumpDocument(*doc_);
    EXPECT_EQ(ReadText(data_ / "00031.KZC.lst"), expected);
    // An assertion, because file_size throws on a missing file.
    ASSERT_TRUE(fs::exists(data_ / "00031.QRS.lst"));
    EXPECT_EQ(fs::file_size(data_ / "00031.QRS.lst"), 0u);
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Finished"});
  }
}

// A link planted under a list file's name is replaced by the list; what it names is never written,
// and nothing is made where a dangling one points.
TEST_F(DiagnosticFiles, ALinkUnderAListNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    const char* list;
    bool dangling;
  };
  constexpr Case kCases[] = {
      {"document's list, to a file elsewhere", "00032.QRS.lst", false},
      {"document's list, dangling", "00032.QRS.lst", true},
      {"sample store's list, to a file elsewhere", "00032.KZC.lst", false},
      {"sample store's list, dangling", "00032.KZC.lst", true},
  };
  const std::string qrs = WriteSparseRecording("00032", 60);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const fs::path elsewhere = data_.parent_path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    // Removes what the case before left, since create_symlink fails on a name that is taken. On a
    // link, remove deletes the link and not its target.
    for (const char* list : {"00032.QRS.lst", "00032.KZC.lst"}) fs::remove(data_ / list);
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteText(outside, "old");
    fs::create_symlink(outside, data_ / c.list);
    prompt_.ClearLog();
    tools::DumpDocument(*doc_);
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Finished"});
    for (const char* list : {"00032.QRS.lst", "00032.KZC.lst"}) {
      // Both checks are needed: is_regular_file follows links, so a link still pointing at the
      // victim file would pass it.
      EXPECT_FALSE(fs::is_symlink(data_ / list)) << list;
      EXPECT_TRUE(fs::is_regular_file(data_ / list)) << list;
    }
    EXPECT_EQ(fs::file_size(data_ / "00032.QRS.lst"), 0u);
    EXPECT_EQ(ReadText(data_ / "00032.KZC.lst"), tools::SampleStoreListText(*doc_));
    if (c.dangling)
      EXPECT_TRUE(fs::is_empty(elsewhere));
    else
      EXPECT_EQ(ReadText(outside), "old");
  }
}

// The message is said in the program's language.
TEST_F(DiagnosticFiles, WithoutARecordingNothingIsWritten) {
  struct Case {
    const char* name;
    bool german;
    const char* said;
  };
  const Case kCases[] = {{"English", false, "No file open"}, {"German", true, "Keine Datei geöffnet"}};
  platform::ResourcePack german("ZK470Ger");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The language pack is shared by the whole program, so it is set back before the checks and
    // before the local pack goes out of scope.
    platform::Resources().SetLanguagePack(c.german ? &german : nullptr);
    prompt_.ClearLog();
    tools::DumpDocument(*doc_);
    tools::SaveOldFormat(*doc_);
    platform::Resources().SetLanguagePack(nullptr);
    // One message from the dump and one from the save.
    EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{c.said, c.said}));
  }
  EXPECT_TRUE(versions_set_.empty());
  EXPECT_TRUE(fs::is_empty(data_));
}

TEST_F(DiagnosticFiles, OldFormatSaveWritesVersion25AndTheNextSave32) {
  const std::string qrs = WriteSparseRecording("00032", 3, {"Eva", "Roth"});
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  // The old-format save accepts two channels and answers "Channel != 2" otherwise.
  ASSERT_EQ(doc_->GetChannelCount(), 2);
  tools::SaveOldFormat(*doc_);
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Finished"});
  EXPECT_EQ(versions_set_, (std::vector<int>{25, 32}));
  EXPECT_EQ(StoredVersion(qrs), 25);
  // Every member reads back in the old layout, and nothing is left over.
  const std::vector<uint8_t> bytes = ReadBytes(qrs);
  platform::ArchiveReader ar(bytes, "00032.QRS");
  TPatientData patient(clock_);
  TRecordingData recording(clock_);
  TQRSList beats;
  TEventList events;
  // The members are loaded in the order they are stored; another order would read one member's
  // bytes as another's.
  ASSERT_NO_THROW({
    patient.Load(ar);
    recording.Load(ar);
    beats.Load(ar);
    events.Load(ar);
  });
  EXPECT_TRUE(ar.AtEnd());
  EXPECT_EQ(patient.surname, "Roth");

  // An ordinary save on the same document, which shows that version 25 did not stick.
  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(StoredVersion(qrs), 32);
}

TEST_F(DiagnosticFiles, AFailedOldFormatSaveStillReturnsTo32) {
  const std::string qrs = WriteSparseRecording("00033", 3);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::vector<uint8_t> before = ReadBytes(qrs);
  // The folder goes away under the open recording: the save cannot write its temp file.
  const fs::path moved = temp_->Path() / "moved";
  fs::rename(data_, moved);
  tools::SaveOldFormat(*doc_);
  EXPECT_EQ(versions_set_, (std::vector<int>{25, 32}));
  // The log proves the order of the calls, this the version that is in force afterwards.
  EXPECT_EQ(host_.version, 32);
  // The wording of the failure is left open; the save just may not claim success.
  for (const std::string& text : MessagesAsked()) EXPECT_NE(text, "Finished");
  EXPECT_EQ(ReadBytes(moved / "00033.QRS"), before);
}

TEST_F(DiagnosticFiles, OnlyATwoChannelRecordingIsSavedInTheOldFormat) {
  const std::string qrs = WriteCmpRecording("00034", 3, 3);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  // Sets the count on the open document itself, which is what the save must look at.
  doc_->SetChannelCount(3);
  const std::vector<uint8_t> before = ReadBytes(qrs);
  tools::SaveOldFormat(*doc_);
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Channel != 2"});
  // Empty, not {25, 32}: the refusal comes before the version is touched.
  EXPECT_TRUE(versions_set_.empty());
  EXPECT_EQ(ReadBytes(qrs), before);
}

}  // namespace
}  // namespace toolstest
