#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/display_mode.h"
#include "document/doc_test_support.h"
#include "document/document_strings.h"
#include "document/patient_birth_date.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/view_hints.h"
#include "platform/file_system.h"
#include "platform/platform_texts.h"
#include "platform/resources.h"
#include "support/held_fifo.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace zk470_doc_file_test {

using namespace doctest::names;

class DocumentFile : public DocFixture {
 protected:
  RecordingContent Content(int beats = 40) {
    RecordingContent content;
    content.beats = RegularBeats(beats, 50, 100);
    content.events = {TEvent(300, 900, kClassTachycardia), TEvent(2000, 2000, kClassUser)};
    return content;
  }
};

// The document's texts in German or English as the language pack while it lives; the pack before
// comes back.
class DocumentTextsIn {
 public:
  explicit DocumentTextsIn(bool german) : pack_(german ? "ZK470Ger" : "ZK470Eng") {
    document::AddDocumentTexts(pack_);
    platform::Resources().SetLanguagePack(&pack_);
  }
  ~DocumentTextsIn() { platform::Resources().SetLanguagePack(before_); }
  DocumentTextsIn(const DocumentTextsIn&) = delete;
  DocumentTextsIn& operator=(const DocumentTextsIn&) = delete;

 private:
  const platform::ResourcePack* before_ = platform::Resources().LanguagePack();
  platform::ResourcePack pack_;
};

TEST_F(DocumentFile, OpenHoldsTheRecordingAndMakesAnIdenticalBackup) {
  const std::string qrs = WriteRecording(clock_, Base("Anna Meier 0123-"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));

  EXPECT_EQ(ReadBytes(Base("Anna Meier 0123-.BAK")), ReadBytes(qrs));
  EXPECT_EQ(doc_->GetQRSList().GetSize(), 40);
  EXPECT_EQ(doc_->GetEventList().GetSize(), 2);
  EXPECT_EQ(doc_->GetPatientData().surname, "Meier");
  ASSERT_NE(doc_->GetRawECGData(), nullptr);
  EXPECT_EQ(doc_->GetRawECGData()->GetWholeMinutes(), 2);
  EXPECT_EQ(doc_->GetRecordingNumber(), "0123-");
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNavigation);
  EXPECT_EQ(doc_->GetDisplaySubMode(), 1);
  EXPECT_EQ(doc_->GetSpanLength(), 2);
  EXPECT_EQ(doc_->GetTimeRangeEnd().value(), 120000);
  EXPECT_EQ(doc_->GetSpanEndMs().value(), 120000);
  EXPECT_EQ(doc_->GetChannelCount(), 2);
  EXPECT_EQ(doc_->GetClosedFlag(), 0);
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(doc_->GetPathName(), qrs);
  EXPECT_EQ(doc_->GetTitle(), "Anna Meier 0123-.QRS");
  EXPECT_EQ(host_.recording_length, 2);
  EXPECT_EQ(host_.status_changes, 1);
  EXPECT_EQ(view_.hints, (std::vector<int>{hint::kDocumentChanged}));
  // The extremes were filled in on opening: 100 samples between beats is 75 per minute.
  EXPECT_EQ(doc_->GetHRMinValue(), 75);
  EXPECT_EQ(doc_->GetRRMinValue(), 100);

  // The file is held: another instance cannot take it.
  platform::FileLock other;
  EXPECT_EQ(other.Lock(qrs), platform::FileLock::Status::kInUse);
}

TEST_F(DocumentFile, EmptyRecordingFileIsRestoredFromTheBackup) {
  const std::string qrs = WriteRecording(clock_, Base("00007"), Content(12));
  const std::vector<uint8_t> good = ReadBytes(qrs);
  WriteBytes(Base("00007.BAK"), good);
  WriteBytes(qrs, {});

  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  EXPECT_EQ(doc_->GetQRSList().GetSize(), 12);
  EXPECT_EQ(ReadBytes(qrs), good);
  EXPECT_EQ(ReadBytes(Base("00007.BAK")), good);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("restored from its backup"), std::string::npos);
  platform::FileLock other;
  EXPECT_EQ(other.Lock(qrs), platform::FileLock::Status::kInUse) << "the lock follows the restored file";
}

// A backup larger than any recording is never copied: 3 GB would be written only to be refused.
TEST_F(DocumentFile, OversizedBackupIsNotCopiedOverAnEmptyRecording) {
  const std::string qrs = WriteRecording(clock_, Base("00007"), Content(12));
  WriteBytes(qrs, {});
  WriteBytes(Base("00007.BAK"), {});
  std::filesystem::resize_file(Base("00007.BAK"), uintmax_t{3} << 30);  // sparse

  EXPECT_FALSE(doc_->OnOpenDocument(qrs));
  EXPECT_EQ(std::filesystem::file_size(qrs), 0u);
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
    EXPECT_EQ(entry.path().string().find(".~"), std::string::npos) << entry.path();
}

TEST_F(DocumentFile, DamagedRecordingIsRefusedAndChangesNothing) {
  const std::string first = WriteRecording(clock_, Base("00001"), Content(20));
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  view_.hints.clear();

  const std::string qrs = WriteRecording(clock_, Base("00002"), Content());
  WriteBytes(Base("00002.BAK"), ReadBytes(qrs));
  const std::vector<uint8_t> whole = ReadBytes(qrs);
  const auto cut = [&](size_t keep) {
    return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep));
  };
  const auto padded = [&](size_t zeros) {
    std::vector<uint8_t> bytes = whole;
    bytes.resize(bytes.size() + zeros, 0);
    return bytes;
  };
  // A version field that says 31 over members of 32: the patient record's (whose layout is the
  // same in both) and the recording record's (read by the older layout, the members end before
  // the file does).
  const auto marked_31 = [&](bool recording_record) {
    std::vector<uint8_t> bytes = whole;
    size_t at = 0;
    if (recording_record) {
      TPatientData patient(clock_);
      patient.first_name = "Anna";
      patient.surname = "Meier";
      platform::ArchiveWriter ar;
      patient.Serialize(ar, 32);
      at = ar.TakeBytes().size();
    }
    EXPECT_EQ(platform::LoadLE32(&bytes[at]), 32u);
    platform::StoreLE32(&bytes[at], 31);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string why;
  };
  const Case cases[] = {
      {"cut inside the patient record", cut(30), "The file ends after 30 bytes"},
      {"cut inside the beat list", cut(whole.size() - 300), "does not follow the format of a recording"},
      {"one byte", cut(1), "The file ends after 1 bytes"},
      {"1 MB of zeros after it", padded(1 << 20), "1048576 bytes follow the end of its data"},
      {"64 MB of zeros after it", padded(64 << 20), "67108864 bytes follow the end of its data"},
      {"a patient record of 32 marked 31", marked_31(false), "different format versions (31, 32)"},
      {"a recording record of 32 marked 31", marked_31(true), "different format versions (32, 31)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(qrs, c.bytes);
    const auto before = Snapshot(temp_.Path());
    prompt_.ClearLog();

    EXPECT_FALSE(doc_->OnOpenDocument(qrs));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("The recording " + qrs + " cannot be read"), std::string::npos)
        << Messages()[0];
    EXPECT_NE(Messages()[0].find(c.why), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("Its backup copy " + Base("00002.BAK")), std::string::npos) << Messages()[0];
    EXPECT_EQ(Snapshot(temp_.Path()), before) << "the good backup and every other file stay";
    // The recording shown before is still open, whole and held.
    EXPECT_EQ(doc_->GetPathName(), first);
    EXPECT_EQ(doc_->GetQRSList().GetSize(), 20);
    ASSERT_NE(doc_->GetRawECGData(), nullptr);
    EXPECT_TRUE(doc_->IsFileHeld());
    EXPECT_EQ(document::Context().g_RecordingChannels.count, 2);
    EXPECT_TRUE(view_.hints.empty());
  }
}

// A ".QRS" put beside another recording's sample file (an archive replaced half way) is refused as
// a damaged recording; beats a little past the last whole minute are a recording's own.
TEST_F(DocumentFile, AnalysisThatDoesNotFitItsSampleFileIsRefused) {
  const std::string first = WriteRecording(clock_, Base("00001"), Content(20));
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  constexpr int32_t kMinute = TRawECGData::kSamplesPerMinute;
  struct Case {
    const char* name;
    std::vector<TQRSComplex> beats;
    std::vector<TEvent> events;
    int analysis_channel;
    bool opens;
  };
  const Case cases[] = {
      {"24 h of beats over 3 minutes", RegularBeats(24 * 60 * 75, 50, 100), {}, 1, false},
      {"an event past the end",
       RegularBeats(100, 50, 100),
       {TEvent(200 * kMinute, 200 * kMinute + 10, 2)},
       1,
       false},
      {"analysed on a third channel", RegularBeats(100, 50, 100), {}, 2, false},
      {"beats into the cut-short last minutes", RegularBeats(500, 50, 100), {}, 1, true},
  };
  int number = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingContent content;
    content.beats = c.beats;
    content.events = c.events;
    content.pause_threshold = 1;
    document::Context().g_AnalysisChannels.channels[1] = c.analysis_channel;
    const std::string base = Base("0000" + std::to_string(number++));
    const std::string qrs = WriteRecording(clock_, base, content, 3);
    document::Context().g_AnalysisChannels.channels[1] = 1;
    prompt_.ClearLog();

    EXPECT_EQ(doc_->OnOpenDocument(qrs), c.opens);
    if (c.opens) {
      EXPECT_TRUE(Messages().empty());
      ASSERT_TRUE(doc_->OnOpenDocument(first));
      continue;
    }
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("cannot be read"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find(base + ".CMP"), std::string::npos) << Messages()[0];
    EXPECT_EQ(doc_->GetPathName(), first);
    EXPECT_EQ(doc_->GetQRSList().GetSize(), 20);
    EXPECT_TRUE(doc_->IsFileHeld());
  }
}

TEST_F(DocumentFile, RecordingWithoutUsableSampleFileIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> cmp;  // empty vector: no sample file at all
    bool write_cmp;
    const char* message;
  };
  const Case cases[] = {
      {"no sample file", {}, false, "ECG datafile not found! "},
      {"sample file of 0xFF bytes", std::vector<uint8_t>(4096, 0xFF), true,
       "ECG datafile contains invalid data! "},
      {"sample file shorter than 256 bytes", std::vector<uint8_t>(200, 0), true,
       "ECG datafile contains invalid data! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doctest::TempFolder folder;
    const std::string qrs = folder.File("00003.QRS");
    WriteBytes(qrs, doctest::QrsBytes(clock_, Content()));
    if (c.write_cmp) WriteBytes(folder.File("00003.CMP"), c.cmp);
    const auto before = Snapshot(folder.Path());
    prompt_.ClearLog();

    EXPECT_FALSE(doc_->OnOpenDocument(qrs));
    ASSERT_EQ(Messages().size(), 1u);
    // The sample file is named, not the recording beside it, which is there.
    EXPECT_TRUE(Messages()[0].starts_with(c.message + folder.File("00003.CMP"))) << Messages()[0];
    if (!c.write_cmp)
      EXPECT_NE(Messages()[0].find("The recording " + qrs + " cannot be shown without its ECG data file."),
                std::string::npos)
          << Messages()[0];
    EXPECT_EQ(doc_->OpenDocument(qrs), CZK470Doc::OpenOutcome::kFailed);
    // During a batch nobody reads a message: the batch that asked hears of the refusal.
    prompt_.ClearLog();
    host_.batch_running = true;
    EXPECT_EQ(doc_->OpenDocument(qrs), CZK470Doc::OpenOutcome::kRefusedInBatch);
    host_.batch_running = false;
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
    EXPECT_FALSE(doc_->IsFileHeld());
  }
}

// A reference signal file names no recording: one left beside a recording's ".QRS" by another
// recording of the name (deleted, or replaced file by file) would show another patient's ECG. It is
// taken only where its length fits the recorder's programming and the analysis, one of which must
// be there; else the ECG is said to be missing, with the file that was not taken and why.
TEST_F(DocumentFile, AReferenceSignalFileIsTakenOnlyWhereItFitsTheRecording) {
  constexpr size_t kReferenceMinuteBytes = 125 * 2 * 120;  // 125 Hz, 2 channels of 16-bit words
  struct Case {
    const char* name;
    int beats;
    int32_t programmed_hours;
    const char* why;  // nullptr: it opens on the reference signal
  };
  const Case cases[] = {
      {"analysed over its first 2 minutes", 100, 0,
       "the recording's beats end in minute 2, but the file runs on to minute 30"},
      {"programmed for 24 hours", 0, 24,
       "the recorder was programmed for 24 hours, but the file holds 0:30 h of signal"},
      {"neither analysed nor programmed", 0, 0,
       "the recording is neither analysed nor does it state the recorder's programmed length, so nothing "
       "tells that the file's 0:30 h of signal are its own"},
      {"analysed to its end", 2240, 0, nullptr},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Base("ref" + std::to_string(++number));
    RecordingContent content;
    content.beats = RegularBeats(c.beats, 50, 100);
    content.programmed_length = c.programmed_hours;
    WriteBytes(base + ".QRS", doctest::QrsBytes(clock_, content));
    WriteBytes(base + ".152", std::vector<uint8_t>(30 * kReferenceMinuteBytes, 0));
    prompt_.ClearLog();

    EXPECT_EQ(doc_->OnOpenDocument(base + ".QRS"), c.why == nullptr);
    if (c.why == nullptr) {
      ASSERT_NE(doc_->GetRawECGData(), nullptr);
      EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), base + ".152");
      continue;
    }
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].starts_with("ECG datafile not found! " + base + ".CMP")) << Messages()[0];
    EXPECT_NE(Messages()[0].find("The reference signal file " + base +
                                 ".152 beside it was not taken for its ECG: " + c.why + "."),
              std::string::npos)
        << Messages()[0];
    EXPECT_NE(Messages()[0].find("cannot be shown without its ECG data file"), std::string::npos)
        << Messages()[0];
    EXPECT_FALSE(doc_->IsFileHeld());
  }
}

TEST_F(DocumentFile, SampleFileWithoutWholeMinuteIsRefusedAndTheOpenRecordingStays) {
  const std::string first = WriteRecording(clock_, Base("00001"), Content(20));
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  view_.hints.clear();
  // A tape file of half a minute: the reader shows no whole minute.
  const std::string qrs = Base("00004.QRS");
  WriteBytes(qrs, doctest::QrsBytes(clock_, Content()));
  WriteBytes(Base("00004.TAP"), std::vector<uint8_t>(7000, 0));
  const auto before = Snapshot(temp_.Path());
  prompt_.ClearLog();

  EXPECT_FALSE(doc_->OnOpenDocument(qrs));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("no complete minute"), std::string::npos);
  EXPECT_EQ(Snapshot(temp_.Path()), before);
  EXPECT_EQ(doc_->GetPathName(), first);
  ASSERT_NE(doc_->GetRawECGData(), nullptr);
  EXPECT_EQ(doc_->GetRawECGData()->GetWholeMinutes(), 2);
  EXPECT_TRUE(view_.hints.empty());
}

TEST_F(DocumentFile, RecordingWithOnlyAnRx3SampleFileOpens) {
  const std::string qrs = Base("00005.QRS");
  WriteBytes(qrs, doctest::QrsBytes(clock_, Content()));
  WriteBytes(Base("00005.rx3"), std::vector<uint8_t>(3 * 15000, 0));
  ASSERT_TRUE(doc_->OnOpenDocument(qrs)) << (Messages().empty() ? "" : Messages()[0]);
  EXPECT_EQ(doc_->GetRawECGData()->GetReaderKind(), TRawECGData::kReaderRx3);
  EXPECT_EQ(doc_->GetRawECGData()->GetWholeMinutes(), 3);
}

TEST_F(DocumentFile, OtherExtensionsAndPdf) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  view_.hints.clear();

  EXPECT_FALSE(doc_->OnOpenDocument(Base("letter.TXT")));
  EXPECT_EQ(doc_->GetPathName(), qrs);

  // A report that is not there is said, and the recording stays open.
  prompt_.ClearLog();
  EXPECT_FALSE(doc_->OnOpenDocument(Base("report.pdf")));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("There is no report " + Base("report.pdf")), std::string::npos)
      << Messages()[0];
  EXPECT_EQ(doc_->GetPathName(), qrs);
  EXPECT_TRUE(doc_->IsFileHeld());
  EXPECT_TRUE(view_.hints.empty());

  WriteBytes(Base("report.pdf"), {'%', 'P', 'D', 'F'});
  ASSERT_TRUE(doc_->OnOpenDocument(Base("report.pdf")));
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kPdf);
  EXPECT_EQ(doc_->GetPathName(), Base("report.pdf"));
  EXPECT_EQ(doc_->GetQRSList().GetSize(), 0);
  EXPECT_EQ(view_.hints, (std::vector<int>{hint::kDocumentChanged}));
  // The recording was let go: nothing can be saved into it any more.
  EXPECT_FALSE(doc_->IsFileHeld());
  const std::vector<uint8_t> before = ReadBytes(qrs);
  doc_->SetModifiedFlag(true);
  EXPECT_FALSE(doc_->DoFileSave());
  EXPECT_EQ(ReadBytes(qrs), before);

  // An exchange file is converted by the application's open before the document sees it: one that
  // reaches the document unconverted is no file it reads.
  prompt_.ClearLog();
  EXPECT_FALSE(doc_->OnOpenDocument(Base("exchange.KZT")));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "Only recordings (*.QRS), exchange files (*.KZT) and PDF documents can be opened."}));
  EXPECT_EQ(doc_->GetPathName(), Base("report.pdf"));
}

TEST_F(DocumentFile, SaveWritesTheHeldFileKeepsItLockedAndRefreshesTheBackup) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  doc_->GetQRSList().Append(TQRSComplex(9000, kClassVES));
  doc_->SetModifiedFlag(true);

  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(ReadBytes(qrs), doc_->StoreToBytes());
  EXPECT_EQ(ReadBytes(Base("00001.BAK")), ReadBytes(qrs));
  EXPECT_EQ(host_.save_notices, 1);
  platform::FileLock other;
  EXPECT_EQ(other.Lock(qrs), platform::FileLock::Status::kInUse) << "the new file is locked after the save";

  // The saved file opens with the new beat.
  CZK470Doc second(CZK470Doc::NoUserInterface{}, profile_, clock_);
  doc_->OnCloseDocument();
  ASSERT_TRUE(second.OnOpenDocument(qrs));
  EXPECT_EQ(second.GetQRSList().GetSize(), 41);
  EXPECT_EQ(second.GetQRSList().GetCounter(kClassVES), 1);
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST_F(DocumentFile, SaveThatFailsHalfWayLeavesTheOldFileWhole) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content(2000), 20);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::vector<uint8_t> old_bytes = ReadBytes(qrs);
  doc_->GetQRSList().RemoveAt(0, 1000);
  doc_->SetModifiedFlag(true);
  prompt_.ClearLog();

  bool saved = true;
  {
    const FileSizeLimit limit(4096);
    saved = doc_->DoFileSave();
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_EQ(ReadBytes(qrs), old_bytes);
  EXPECT_EQ(ReadBytes(Base("00001.BAK")), old_bytes);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("file on disk is unchanged"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos)
        << "no temp file is left: " << entry.path();
    EXPECT_EQ(entry.path().string().find(".~"), std::string::npos)
        << "no temp file is left: " << entry.path();
  }

  // Once the disk has room again the save succeeds.
  EXPECT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(ReadBytes(qrs), doc_->StoreToBytes());
}

// A rename after the patient on a full disk: the save fails, and so every file keeps its name and
// content; once there is room both succeed together.
TEST_F(DocumentFile, RenameByPatientOnAFullDiskChangesNothing) {
  const std::string qrs = WriteRecording(clock_, Base("00001 0042-"), Content(2000), 20);
  WriteBytes(Base("00001 0042-.PID"), {1, 2, 3});
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  doc_->GetRecordingData().start_date = {0, 45361.0};  // 10.03.2024
  doc_->GetRecordingData().start_time = {0, 0.5};      // 12:00
  doc_->GetPatientData().surname = "Other";
  doc_->SetModifiedFlag(true);
  const auto before = Snapshot(temp_.Path());
  prompt_.ClearLog();

  bool renamed = true;
  {
    const FileSizeLimit limit(4096);
    renamed = doc_->RenameRecordingByPatient();
  }
  EXPECT_FALSE(renamed);
  EXPECT_EQ(Snapshot(temp_.Path()), before);
  EXPECT_EQ(doc_->GetPathName(), qrs);
  EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), Base("00001 0042-.CMP"));
  EXPECT_TRUE(doc_->IsModified());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("file on disk is unchanged"), std::string::npos) << Messages()[0];

  ASSERT_TRUE(doc_->RenameRecordingByPatient());
  const std::string base = Base("Anna Other 10-03-2024 12-00 0042-");
  EXPECT_EQ(ReadBytes(base + ".QRS"), doc_->StoreToBytes());
  EXPECT_EQ(ReadBytes(base + ".BAK"), ReadBytes(base + ".QRS"));
  EXPECT_EQ(Snapshot(temp_.Path()).size(), 4u) << "QRS, BAK, CMP and PID, nothing else";
  EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), base + ".CMP");
  platform::FileLock other;
  EXPECT_EQ(other.Lock(base + ".QRS"), platform::FileLock::Status::kInUse) << "the saved file is held";
}

TEST_F(DocumentFile, SaveModifiedAsksAndFollowsTheAnswer) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::vector<uint8_t> original = ReadBytes(qrs);
  doc_->GetEventList().RemoveAll();
  doc_->SetModifiedFlag(true);

  prompt_.QueueAnswer(win::kIdCancel);
  EXPECT_FALSE(doc_->SaveModified());
  prompt_.QueueAnswer(win::kIdNo);
  EXPECT_TRUE(doc_->SaveModified());
  EXPECT_EQ(ReadBytes(qrs), original);
  prompt_.QueueAnswer(win::kIdYes);
  EXPECT_TRUE(doc_->SaveModified());
  EXPECT_NE(ReadBytes(qrs), original);
}

// The import and export tools close the recording through this reset: Cancel at its save
// question (or a save that fails) must keep the recording, its changes and its screen.
TEST_F(DocumentFile, ResettingKeepsTheRecordingWhenTheUserCancelsItsSaveQuestion) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::vector<uint8_t> original = ReadBytes(qrs);
  const int events = doc_->GetEventList().GetSize();
  ASSERT_GT(events, 0);
  doc_->GetEventList().RemoveAll();
  doc_->SetModifiedFlag(true);
  doc_->SetDisplayMode(DisplayMode::kNavigation);

  prompt_.QueueAnswer(win::kIdCancel);
  EXPECT_FALSE(doc_->ResetToUntitled());
  EXPECT_EQ(doc_->GetPathName(), qrs);
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_TRUE(doc_->IsFileHeld());
  EXPECT_EQ(doc_->GetEventList().GetSize(), 0) << "the unsaved change is still there";
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNavigation);

  prompt_.QueueAnswer(win::kIdNo);
  EXPECT_TRUE(doc_->ResetToUntitled());
  EXPECT_TRUE(doc_->GetPathName().empty());
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
  EXPECT_EQ(ReadBytes(qrs), original) << "No drops the change";
}

TEST_F(DocumentFile, FinalizingRenamesEveryCompanionFileAndTheRecentEntryFollows) {
  const std::string base = Base("Anna Meier 0123-");
  RecordingContent content = Content();
  content.pause_threshold = 1;  // analysed
  const std::string qrs = WriteRecording(clock_, base, content);
  WriteBytes(base + ".PID", {1, 2, 3});
  WriteBytes(base + ".VQN", {4, 5});
  // Reference annotations of a converted record go along; another recording's files stay.
  WriteBytes(base + ".ANO", {6});
  WriteBytes(base + ".152", {7});
  WriteBytes(base + "1.ANO", {8});
  // Its report: only a recording that has one is offered to be finalized.
  WriteBytes(base + ".PDF", {'%', 'P', 'D', 'F'});
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  EXPECT_EQ(doc_->GetVoiceFileFlag(), 1);

  prompt_.QueueAnswer(win::kIdYes);
  ASSERT_TRUE(doc_->CanCloseFrame());

  const std::string renamed = Base("Anna Meier V123-");
  for (const char* extension : {".QRS", ".CMP", ".PID", ".VQN", ".BAK", ".ANO", ".152", ".PDF"}) {
    EXPECT_TRUE(std::filesystem::exists(renamed + extension)) << extension;
    EXPECT_FALSE(std::filesystem::exists(base + extension)) << extension;
  }
  EXPECT_TRUE(std::filesystem::exists(base + "1.ANO"));
  EXPECT_EQ(doc_->GetRecordingNumber(), "V123-");
  EXPECT_EQ(doc_->GetPathName(), renamed + ".QRS");
  EXPECT_EQ(doc_->GetTitle(), "Anna Meier V123-.QRS");
  EXPECT_EQ(host_.recent.front(), renamed + ".QRS");
  EXPECT_EQ(host_.recent.size(), 1u);
  EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), renamed + ".CMP");
  EXPECT_EQ(doc_->GetClosedFlag(), 1);
  platform::FileLock other;
  EXPECT_EQ(other.Lock(renamed + ".QRS"), platform::FileLock::Status::kInUse) << "the lock follows the file";
  // The sample store reads under the new name.
  EXPECT_NO_THROW(doc_->GetRawECGData()->LoadMinute(1, false));
}

// An automation run lists the recordings it made; one finalized under a new name is reported with
// the line that describes it, and only while such a run goes on.
TEST_F(DocumentFile, AFinalizedRecordingIsReportedOnlyWhileAnAutomationRuns) {
  RecordingContent analysed = Content();
  analysed.pause_threshold = 2;
  for (const bool automation : {false, true}) {
    SCOPED_TRACE(automation ? "automation" : "interactive");
    const std::string base = Base(automation ? "Anna Meier 0042-" : "Anna Meier 0041-");
    ASSERT_TRUE(doc_->OnOpenDocument(WriteRecording(clock_, base, analysed)));
    host_.automation_complete = automation;
    host_.finalized.clear();

    doc_->MarkRecordingNumber(1);
    host_.automation_complete = false;

    const std::string renamed = Base(automation ? "Anna Meier V042-.QRS" : "Anna Meier V041-.QRS");
    EXPECT_EQ(doc_->GetPathName(), renamed);
    if (!automation) {
      EXPECT_TRUE(host_.finalized.empty());
      continue;
    }
    ASSERT_EQ(host_.finalized.size(), 1u);
    EXPECT_EQ(host_.finalized[0].first, renamed);
    const std::string& line = host_.finalized[0].second;
    EXPECT_EQ(line.rfind(renamed + "\t", 0), 0u) << line;
    EXPECT_NE(line.find("\tMeier\t"), std::string::npos) << line;
  }
}

TEST_F(DocumentFile, OpeningAnotherRecordingOffersToFinalizeTheOneShown) {
  RecordingContent analysed = Content();
  analysed.pause_threshold = 2;
  const std::string first = WriteRecording(clock_, Base("Anna Meier 0007-"), analysed);
  const std::string second = WriteRecording(clock_, Base("Otto Kern 0008-"), analysed);
  // Both have their reports, so that each could be asked about.
  WriteBytes(Base("Anna Meier 0007-.PDF"), {'%', 'P', 'D', 'F'});
  WriteBytes(Base("Otto Kern 0008-.PDF"), {'%', 'P', 'D', 'F'});
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  prompt_.ClearLog();

  prompt_.QueueAnswer(win::kIdYes);
  ASSERT_TRUE(doc_->OnOpenDocument(second));
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_NE(prompt_.Log()[0].text.find("Anna Meier 0007-"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Base("Anna Meier V007-.QRS")));
  EXPECT_TRUE(std::filesystem::exists(Base("Anna Meier V007-.CMP")));
  EXPECT_TRUE(std::filesystem::exists(Base("Anna Meier V007-.PDF")));
  EXPECT_EQ(doc_->GetPathName(), second);
  EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), Base("Otto Kern 0008-.CMP"));

  // Reopening the recording shown is not closing it: no question.
  prompt_.ClearLog();
  ASSERT_TRUE(doc_->OnOpenDocument(second));
  EXPECT_TRUE(prompt_.Log().empty());
  EXPECT_TRUE(doc_->IsFileHeld());
}

TEST_F(DocumentFile, FinalizingNeverOverwritesAnotherRecording) {
  RecordingContent analysed = Content();
  analysed.pause_threshold = 2;
  const std::string qrs = WriteRecording(clock_, Base("Anna Meier 0123-"), analysed);
  WriteBytes(Base("Anna Meier V123-.QRS"), {9, 9, 9});
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));

  doc_->MarkRecordingNumber(1);
  EXPECT_EQ(doc_->GetRecordingNumber(), "0123-");
  EXPECT_EQ(ReadBytes(Base("Anna Meier V123-.QRS")), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_TRUE(std::filesystem::exists(qrs));
  EXPECT_EQ(doc_->GetPathName(), qrs);
}

TEST_F(DocumentFile, NoFinalizeQuestionWhenItDoesNotApply) {
  struct Case {
    const char* name;
    int32_t pause_threshold;
    const char* base;
    bool batch;
    bool automation;
    bool report;  // a PDF of it beside it
  };
  const Case cases[] = {
      {"never analysed", -1, "Anna 0123-", false, false, true},
      {"already finalized", 1, "Anna V123-", false, false, true},
      {"batch running", 1, "Anna 0124-", true, false, true},
      {"automation command", 1, "Anna 0125-", false, true, true},
      // Never exported, or an export that failed: nothing would show it done.
      {"no report", 1, "Anna 0126-", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingContent content = Content();
    content.pause_threshold = c.pause_threshold;
    const std::string qrs = WriteRecording(clock_, Base(c.base), content);
    if (c.report) WriteBytes(Base(c.base) + ".PDF", {'%', 'P', 'D', 'F'});
    host_.batch_running = false;
    host_.automation_complete = false;
    ASSERT_TRUE(doc_->OnOpenDocument(qrs));
    host_.batch_running = c.batch;
    host_.automation_complete = c.automation;
    prompt_.ClearLog();
    doc_->DeleteContents();
    EXPECT_TRUE(prompt_.Log().empty());
    EXPECT_TRUE(std::filesystem::exists(qrs));
  }
}

// The report of the recording shown, opened: closing the recording first offers to finalize it,
// which renames the report with it, and the report opens under its new name, never as a view of
// the name that is gone.
TEST_F(DocumentFile, ItsReportOpensUnderTheNameTheFinalizingCloseGaveIt) {
  RecordingContent analysed = Content();
  analysed.pause_threshold = 2;
  const std::string qrs = WriteRecording(clock_, Base("Anna Meier 0009-"), analysed);
  const std::string pdf = Base("Anna Meier 0009-.PDF");
  WriteBytes(pdf, {'%', 'P', 'D', 'F'});
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  prompt_.ClearLog();

  prompt_.QueueAnswer(win::kIdYes);
  ASSERT_TRUE(doc_->OnOpenDocument(pdf));
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_NE(prompt_.Log()[0].text.find("Anna Meier 0009-"), std::string::npos);
  const std::string renamed = Base("Anna Meier V009-.PDF");
  EXPECT_TRUE(std::filesystem::exists(renamed));
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(doc_->GetPathName(), renamed);
  EXPECT_EQ(doc_->GetDocumentPath(), renamed);
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kPdf);
}

TEST_F(DocumentFile, RenameByPatientMovesEveryFileAndSaves) {
  const std::string qrs = WriteRecording(clock_, Base("00001 0042-"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  doc_->GetRecordingData().start_date = {0, 45361.0};  // 10.03.2024
  doc_->GetRecordingData().start_time = {0, 0.5};      // 12:00

  ASSERT_TRUE(doc_->RenameRecordingByPatient());
  const std::string renamed = Base("Anna Meier 10-03-2024 12-00 0042-");
  EXPECT_EQ(doc_->GetPathName(), renamed + ".QRS");
  for (const char* extension : {".QRS", ".CMP", ".BAK"})
    EXPECT_TRUE(std::filesystem::exists(renamed + extension)) << extension;
  EXPECT_FALSE(std::filesystem::exists(qrs));
  EXPECT_EQ(ReadBytes(renamed + ".QRS"), doc_->StoreToBytes());
  EXPECT_EQ(host_.recent.front(), renamed + ".QRS");
}

// What a folder holds, by name: the kind and permissions of each entry, where a link points, and
// the bytes of small files (the size and time of large ones, which are never read whole).
struct EntryState {
  std::filesystem::file_type type;
  mode_t mode;
  std::string link;
  uintmax_t size;
  int64_t modified_ns;
  std::vector<uint8_t> bytes;
  bool operator==(const EntryState&) const = default;
};

std::map<std::string, EntryState> FolderState(const std::filesystem::path& folder) {
  std::map<std::string, EntryState> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
    EntryState item{entry.symlink_status().type(),
                    info.st_mode & 07777,
                    {},
                    0,
                    int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                    {}};
    if (entry.is_symlink()) item.link = std::filesystem::read_symlink(entry.path()).string();
    if (S_ISREG(info.st_mode)) {
      item.size = static_cast<uintmax_t>(info.st_size);
      if (info.st_size < (1 << 20)) item.bytes = ReadBytes(entry.path().string());
    }
    state[entry.path().filename().string()] = std::move(item);
  }
  return state;
}

mode_t ModeOf(const std::string& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

// Files no recorder writes in place of a recording or its samples. Each is refused at once (an
// open of a pipe without a writer would wait for ever; a file longer than any recording would be
// read whole), names the fault, and leaves the recording shown before and every file as it was.
TEST_F(DocumentFile, HostileFilesAreRefusedWithoutWaitingAndChangeNothing) {
  const std::string first = WriteRecording(clock_, Base("00001"), Content(20));
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  struct Case {
    const char* name;
    std::function<void(const std::string& base)> spoil;
    const char* message;
  };
  const auto pipe = [](const std::string& file) {
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  };
  const Case cases[] = {
      {"recording is a named pipe", [&](const std::string& base) { pipe(base + ".QRS"); },
       "cannot be opened"},
      {"sample file is a named pipe", [&](const std::string& base) { pipe(base + ".CMP"); },
       "datafile not found"},
      {"recording is a folder",
       [](const std::string& base) {
         std::filesystem::remove(base + ".QRS");
         std::filesystem::create_directory(base + ".QRS");
       },
       "cannot be opened"},
      {"recording longer than any recording",
       [](const std::string& base) {
         ASSERT_EQ(::truncate((base + ".QRS").c_str(), CZK470Doc::kMaxRecordingFileBytes + 1), 0);
       },
       "1073741825 bytes long"},
  };
  int number = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Base("0000" + std::to_string(number++));
    WriteRecording(clock_, base, Content());
    c.spoil(base);
    const auto before = FolderState(temp_.Path());
    prompt_.ClearLog();
    view_.hints.clear();

    EXPECT_FALSE(doc_->OnOpenDocument(base + ".QRS"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(c.message), std::string::npos) << Messages()[0];
    EXPECT_EQ(FolderState(temp_.Path()), before);
    EXPECT_EQ(doc_->GetPathName(), first);
    EXPECT_EQ(doc_->GetQRSList().GetSize(), 20);
    EXPECT_TRUE(doc_->IsFileHeld());
    EXPECT_TRUE(view_.hints.empty());
  }
}

// A pipe at the name of a recording's rename journal is no journal: opening, saving, renaming and
// deleting the recording never remove it, and none of them waits on it.
TEST_F(DocumentFile, APipeAtTheJournalsNameIsLeftAlone) {
  const auto is_pipe = [](const std::string& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
  };
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  const std::string pipe = qrs + ".~RN";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

  EXPECT_TRUE(doc_->OnOpenDocument(qrs));
  EXPECT_TRUE(is_pipe(pipe)) << "open";
  (void)doc_->OnSaveDocument(qrs);
  EXPECT_TRUE(is_pipe(pipe)) << "save";
  doc_->CloseRecordingFile(0);
  const std::string renamed = Base("00002.QRS");
  (void)document::RenameRecording(qrs, renamed, nullptr);
  EXPECT_TRUE(is_pipe(pipe)) << "rename";
  (void)document::DeleteRecordingFiles({qrs, document::ReplaceLastThree(qrs, "CMP")});
  EXPECT_TRUE(is_pipe(pipe)) << "delete";
}

// A compressed sample file whose header does not describe it is refused in the user's language,
// naming the file, what its header states against the format or its blocks, and the way out.
TEST_F(DocumentFile, ACmpHeaderNotItsOwnIsRefusedInTheUsersWords) {
  struct Case {
    const char* name;
    size_t word;  // the header word changed
    uint16_t value;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {"channels the first block does not hold", 2, 3,
       "its header states 3 channels, but its first block holds 2",
       "ihr Kopf nennt 3 Kanäle, ihr erster Block enthält aber 2"},
      {"channels outside the format", 2, 4, "its header states 4 channels, but the file format has 1 to 3",
       "ihr Kopf nennt 4 Kanäle, das Dateiformat hat aber 1 bis 3"},
      {"blocks of another length", 1, 60, "its header states blocks of 60 s at 125 Hz",
       "ihr Kopf nennt Blöcke von 60 s bei 125 Hz"},
  };
  int number = 0;
  for (const Case& c : cases) {
    for (const bool german : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (german ? ", German" : ", English"));
      const DocumentTextsIn texts(german);
      const std::string base = Base("cmp" + std::to_string(++number));
      const std::string qrs = WriteRecording(clock_, base, Content());
      std::vector<uint8_t> cmp = doctest::CmpBytes(2);
      cmp[2 * c.word] = static_cast<uint8_t>(c.value & 0xFF);
      cmp[2 * c.word + 1] = static_cast<uint8_t>(c.value >> 8);
      WriteBytes(base + ".CMP", cmp);
      prompt_.ClearLog();

      EXPECT_FALSE(doc_->OnOpenDocument(qrs));
      ASSERT_EQ(Messages().size(), 1u);
      const std::string text = Messages()[0];
      EXPECT_NE(text.find(base + ".CMP"), std::string::npos) << text;
      EXPECT_NE(text.find(german ? c.german : c.english), std::string::npos) << text;
      EXPECT_NE(text.find(german ? "aus Ihrem Archiv zurück" : "back from your archive"), std::string::npos)
          << text;
      EXPECT_EQ(text.find("nbrsChan"), std::string::npos) << text;
    }
  }
}

// A recording that states the channels it was saved with and a sample file of another count, each
// whole in itself: the sample file may be another recording's, which is said in the user's language.
TEST_F(DocumentFile, ASampleFileOfAnotherChannelCountIsSaid) {
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    const DocumentTextsIn texts(german);
    const std::string base = Base(german ? "three2" : "three1");
    document::DocumentContext& context = document::Context();
    const document::ChannelSet recorded_before = context.g_RecordingChannels;
    context.g_RecordingChannels = {3, 3, {0, 1, 2}};
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    platform::ArchiveWriter ar;
    patient.Serialize(ar, 27);
    recording.Serialize(ar, 27);
    TQRSList().Serialize(ar, 27);
    TEventList().Serialize(ar, 27);
    context.g_RecordingChannels = recorded_before;
    WriteBytes(base + ".QRS", ar.TakeBytes());
    WriteBytes(base + ".CMP", doctest::CmpBytes(2, 2));
    prompt_.ClearLog();

    ASSERT_TRUE(doc_->OnOpenDocument(base + ".QRS"));
    ASSERT_EQ(Messages().size(), 1u);
    const std::string text = Messages()[0];
    EXPECT_NE(
        text.find(german ? "wurde mit 3 Kanälen aufgenommen, ihre EKG-Datei " + base + ".CMP enthält aber 2"
                         : "was made with 3 channels, but its ECG data file " + base + ".CMP holds 2"),
        std::string::npos)
        << text;
  }
}

// An empty recording is restored only from a backup that is a regular file of its folder. A link
// there, to another recording or to any file the user may read, is never read: the recording
// would take another's content or carry that file into the data folder. The empty recording is
// refused as damaged, and every file, here and where the link points, stays as it was.
TEST_F(DocumentFile, OnlyARegularBackupFileRestoresAnEmptyRecording) {
  const std::filesystem::path elsewhere = temp_.Path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const std::string other = WriteRecording(clock_, (elsewhere / "00009").string(), Content(30));
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& backup)> make;
  };
  const Case cases[] = {
      {"link to a recording elsewhere",
       [&](const auto& backup) { std::filesystem::create_symlink(other, backup); }},
      {"relative link to a recording beside it",
       [&](const auto& backup) {
         WriteRecording(clock_, (backup.parent_path() / "00008").string(), Content(25));
         std::filesystem::create_symlink("00008.QRS", backup);
       }},
      {"link to a missing file",
       [&](const auto& backup) { std::filesystem::create_symlink(elsewhere / "missing.QRS", backup); }},
      {"named pipe", [](const auto& backup) { ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0); }},
      {"folder", [](const auto& backup) { std::filesystem::create_directory(backup); }},
  };
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = temp_.Path() / ("folder" + std::to_string(number++));
    std::filesystem::create_directories(folder);
    const std::string qrs = WriteRecording(clock_, (folder / "00007").string(), Content(12));
    WriteBytes(qrs, {});
    std::filesystem::remove(folder / "00007.BAK");
    c.make(folder / "00007.BAK");
    const auto before = FolderState(folder);
    const auto before_elsewhere = FolderState(elsewhere);
    prompt_.ClearLog();

    EXPECT_FALSE(doc_->OnOpenDocument(qrs));
    EXPECT_EQ(FolderState(folder), before);
    EXPECT_EQ(FolderState(elsewhere), before_elsewhere);
    for (const std::string& message : Messages())
      EXPECT_EQ(message.find("restored from its backup"), std::string::npos) << message;
  }
}

// A read-only recording opens, and the backup refreshed on opening is a copy of it that stays
// writable to its owner: later saves must be able to refresh or replace it.
TEST_F(DocumentFile, TheBackupOfAReadOnlyRecordingStaysWritable) {
  const mode_t kModes[] = {0444, 0440, 0400, 0555};
  int number = 1;
  for (const mode_t mode : kModes) {
    SCOPED_TRACE(mode);
    const std::string base = Base("0000" + std::to_string(number++));
    const std::string qrs = WriteRecording(clock_, base, Content());
    ASSERT_EQ(::chmod(qrs.c_str(), mode), 0);

    ASSERT_TRUE(doc_->OnOpenDocument(qrs));
    EXPECT_EQ(ReadBytes(base + ".BAK"), ReadBytes(qrs));
    EXPECT_EQ(ModeOf(base + ".BAK"), mode | S_IWUSR);
    EXPECT_TRUE(platform::CheckReplaceable(base + ".BAK")) << platform::CheckReplaceable(base + ".BAK").error;
    EXPECT_EQ(ModeOf(qrs), mode) << "the recording keeps its own mode";
  }
}

// A backup copy that cannot be refreshed (a folder or a pipe has its name) leaves the save done:
// the recording on disk is the new one, and the user and the host hear which backup was not
// updated, on opening and on saving. Nothing is written into the pipe or waits on it.
TEST_F(DocumentFile, ABackupThatCannotBeRefreshedLeavesTheSaveDoneAndIsSaid) {
  struct Case {
    const char* name;
    bool pipe;    // else a folder
    bool rename;  // saved by the rename after the patient, else in place
  };
  constexpr Case kCases[] = {{"folder, save", false, false},
                             {"pipe, save", true, false},
                             {"folder, rename after the patient", false, true},
                             {"pipe, rename after the patient", true, true}};
  int number = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = temp_.Path() / ("stale" + std::to_string(number++));
    std::filesystem::create_directories(folder);
    const std::string qrs = WriteRecording(clock_, (folder / "00001").string(), Content());
    const std::string backup = (folder / "00001.BAK").string();
    std::optional<testsupport::HeldFifo> pipe;
    if (c.pipe) {
      pipe.emplace(backup);
      ASSERT_TRUE(pipe->Ready());
    } else {
      std::filesystem::create_directory(backup);
    }
    prompt_.ClearLog();
    host_.stale_backups.clear();
    host_.backup_states.clear();

    ASSERT_TRUE(doc_->OnOpenDocument(qrs));
    doc_->GetPatientData().patient_id = "changed";
    doc_->SetModifiedFlag(true);
    if (c.rename) {
      doc_->GetPatientData().surname = "Other";
      ASSERT_TRUE(doc_->RenameRecordingByPatient());
    } else {
      ASSERT_TRUE(doc_->DoFileSave());
    }
    const std::string saved = doc_->GetPathName();
    const std::string saved_backup = document::ReplaceLastThree(saved, "BAK");
    EXPECT_EQ(ReadBytes(saved), doc_->StoreToBytes());
    // A rename leaves what is no file at the old name: the new name gets a backup of its own, and
    // only the opening's backup, which is named, was not refreshed.
    const std::vector<std::string> stale =
        c.rename ? std::vector<std::string>{backup} : std::vector<std::string>{backup, saved_backup};
    EXPECT_EQ(host_.stale_backups, stale);
    // The renamed recording's own backup is said to hold it, which an automation run reports.
    using enum document::BackupState;
    const std::vector<std::pair<std::string, document::BackupState>> states{
        {backup, kNotRefreshed}, {saved_backup, c.rename ? kRefreshed : kNotRefreshed}};
    EXPECT_EQ(host_.backup_states, states);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), stale.size());
    for (size_t i = 0; i < stale.size(); ++i) {
      EXPECT_NE(messages[i].find("The backup copy " + stale[i] + " could not be updated."), std::string::npos)
          << messages[i];
      EXPECT_NE(messages[i].find("not a file"), std::string::npos) << messages[i];
    }
    if (c.rename) {
      EXPECT_NE(saved, qrs);
      EXPECT_EQ(ReadBytes(saved_backup), ReadBytes(saved));
    }
    if (pipe) {
      EXPECT_EQ(pipe->Drain(), 0u);
      EXPECT_TRUE(pipe->StillThere());
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(backup) && std::filesystem::is_empty(backup));
    }
  }
}

// A save replaces the recording's content and nothing else about it: who may read it stays as it
// was; the backup copy follows the recording's mode. A recording that is a link becomes a file of
// its own with the mode of the file the link named, which stays as it was.
TEST_F(DocumentFile, SaveKeepsPermissionsAndReplacesLinks) {
  std::filesystem::create_directories(temp_.Path() / "store");
  struct Case {
    const char* name;
    bool linked;
    mode_t mode;
  };
  const Case cases[] = {{"private recording", false, 0600},
                        {"shared with the group", false, 0640},
                        {"linked recording", true, 0640}};
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Base("0000" + std::to_string(number++));
    std::string stored = WriteRecording(clock_, base, Content());
    const std::vector<uint8_t> original = ReadBytes(stored);
    if (c.linked) {
      stored = (temp_.Path() / "store" / std::filesystem::path(stored).filename()).string();
      std::filesystem::rename(base + ".QRS", stored);
      std::filesystem::create_symlink(
          std::filesystem::path("store") / std::filesystem::path(stored).filename(), base + ".QRS");
    }
    ASSERT_EQ(::chmod(stored.c_str(), c.mode), 0);
    ASSERT_TRUE(doc_->OnOpenDocument(base + ".QRS"));
    EXPECT_EQ(ModeOf(base + ".BAK"), c.mode) << "the backup made on opening";
    doc_->GetPatientData().patient_id = "changed";
    doc_->SetModifiedFlag(true);

    ASSERT_TRUE(doc_->DoFileSave());
    EXPECT_EQ(ReadBytes(base + ".QRS"), doc_->StoreToBytes());
    EXPECT_EQ(ModeOf(base + ".QRS"), c.mode);
    EXPECT_FALSE(std::filesystem::is_symlink(base + ".QRS"));
    if (c.linked) {
      EXPECT_EQ(ReadBytes(stored), original) << "the file the link named";
    }
    EXPECT_EQ(ReadBytes(base + ".BAK"), ReadBytes(base + ".QRS"));
    EXPECT_EQ(ModeOf(base + ".BAK"), c.mode);
    platform::FileLock other;
    EXPECT_EQ(other.Lock(base + ".QRS"), platform::FileLock::Status::kInUse) << "the saved file is held";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.Path() / "store"), {}), 1);
}

// A recording folder comes from outside: a companion file planted as a link to a file elsewhere,
// or to one that does not exist, must not let the backup copy, a save or a rename write there.
// The link is replaced or moves as a link; what it names stays as it was, and nothing is created.
TEST_F(DocumentFile, LinksBesideARecordingAreNeverWrittenThrough) {
  enum class Action { kOpen, kSave, kRename };
  struct Case {
    const char* name;
    const char* linked;  // extension of the companion that is a link
    bool dangling;
    Action action;
  };
  const Case cases[] = {
      {"backup refreshed on opening", "BAK", false, Action::kOpen},
      {"backup refreshed on opening, dangling link", "BAK", true, Action::kOpen},
      {"backup refreshed by a save", "BAK", false, Action::kSave},
      {"recording saved", "QRS", false, Action::kSave},
      {"backup written by a rename", "BAK", false, Action::kRename},
      {"backup written by a rename, dangling link", "BAK", true, Action::kRename},
      {"recording written by a rename", "QRS", false, Action::kRename},
      {"sample file moved by a rename", "CMP", false, Action::kRename},
      {"pace file moved by a rename", "PID", false, Action::kRename},
      {"voice file moved by a rename", "VQN", true, Action::kRename},
  };
  const std::filesystem::path elsewhere = temp_.Path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = std::to_string(number++);
    const std::filesystem::path folder = temp_.Path() / ("folder" + row);
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "00001 0042-").string();
    const std::string qrs = WriteRecording(clock_, base, Content());
    const std::string companion = base + "." + c.linked;
    const std::filesystem::path named = elsewhere / (row + "." + c.linked);
    if (!c.dangling) {
      if (std::filesystem::exists(companion)) {
        std::filesystem::rename(companion, named);
      } else {
        WriteBytes(named.string(), {'k', 'e', 'e', 'p'});
      }
    }
    std::filesystem::remove(companion);
    std::filesystem::create_symlink(named, companion);
    const auto before = FolderState(elsewhere);

    ASSERT_TRUE(doc_->OnOpenDocument(qrs));
    if (c.action == Action::kSave) {
      doc_->SetModifiedFlag(true);
      EXPECT_TRUE(doc_->DoFileSave());
    }
    if (c.action == Action::kRename) {
      EXPECT_TRUE(doc_->RenameRecordingByPatient());
    }

    EXPECT_EQ(FolderState(elsewhere), before);
    const std::string saved = doc_->GetPathName();
    EXPECT_EQ(ReadBytes(document::ReplaceLastThree(saved, "BAK")), ReadBytes(saved));
  }
}

// A recording read on another system names its files ".qrs", ".cmp", ...: every save leaves it
// under one spelling, upper case, so that no second ".QRS" appears beside the unedited ".qrs"
// (File > Open would list both and open the stale one first).
TEST_F(DocumentFile, LowerCaseRecordingIsSavedUnderOneSpelling) {
  enum class Action { kSave, kRenameByPatient, kFinalize };
  const struct {
    const char* name;
    Action action;
    bool upper_document;  // only the companions are in lower case
  } cases[] = {
      {"save in place", Action::kSave, false},
      {"save in place, upper-case document", Action::kSave, true},
      {"rename after the patient", Action::kRenameByPatient, false},
      {"finalized", Action::kFinalize, false},
  };
  int number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = temp_.Path() / ("folder" + std::to_string(number++));
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "00001 0042-").string();
    (void)WriteRecording(clock_, base, Content());
    WriteBytes(base + ".PID", {'v', 'o', 'i', 'c', 'e'});
    const std::vector<uint8_t> samples = ReadBytes(base + ".CMP");
    for (const char* extension : {"QRS", "CMP", "PID"}) {
      if (c.upper_document && std::string_view(extension) == "QRS") continue;
      std::string lower = extension;
      for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
      std::filesystem::rename(base + "." + extension, base + "." + lower);
    }
    const std::string opened = base + (c.upper_document ? ".QRS" : ".qrs");
    ASSERT_TRUE(doc_->OnOpenDocument(opened));
    const std::vector<uint8_t> as_opened = ReadBytes(opened);
    if (c.action != Action::kFinalize) {
      doc_->GetPatientData().patient_id = "edited";
      doc_->SetModifiedFlag(true);
    }
    switch (c.action) {
      case Action::kSave:
        ASSERT_TRUE(doc_->DoFileSave());
        break;
      case Action::kRenameByPatient:
        doc_->GetPatientData().surname = "Meier";
        ASSERT_TRUE(doc_->RenameRecordingByPatient());
        break;
      case Action::kFinalize:
        doc_->MarkRecordingNumber(0);
        ASSERT_EQ(doc_->GetRecordingNumber(), "V042-");
        break;
    }

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string saved = doc_->GetPathName();
    const std::string stem = std::filesystem::path(saved).stem().string();
    EXPECT_EQ(names, (std::vector<std::string>{stem + ".BAK", stem + ".CMP", stem + ".PID", stem + ".QRS"}));
    EXPECT_EQ(std::filesystem::path(saved).extension(), ".QRS");
    EXPECT_EQ(ReadBytes(saved), c.action == Action::kFinalize ? as_opened : doc_->StoreToBytes());
    EXPECT_EQ(ReadBytes(document::ReplaceLastThree(saved, "CMP")), samples);
    ASSERT_NE(doc_->GetRawECGData(), nullptr);
    EXPECT_EQ(doc_->GetRawECGData()->GetFileName(), document::ReplaceLastThree(saved, "CMP"));
    platform::FileLock other;
    EXPECT_EQ(other.Lock(saved), platform::FileLock::Status::kInUse) << "the lock follows the file";
    ASSERT_FALSE(host_.recent.empty());
    EXPECT_EQ(host_.recent.front(), saved);
  }
}

// A folder an older version split ("x.qrs" unedited beside "x.QRS") keeps saving: the spelling in
// place stays, nothing is refused and no file of the recording is lost.
TEST_F(DocumentFile, SplitRecordingKeepsSaving) {
  const std::string base = Base("00001 0042-");
  const std::string qrs = WriteRecording(clock_, base, Content());
  WriteBytes(base + ".qrs", ReadBytes(qrs));
  std::filesystem::rename(base + ".CMP", base + ".cmp");
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  doc_->SetModifiedFlag(true);

  ASSERT_TRUE(doc_->DoFileSave());
  EXPECT_EQ(doc_->GetPathName(), qrs);
  EXPECT_EQ(ReadBytes(qrs), doc_->StoreToBytes());
  EXPECT_TRUE(std::filesystem::exists(base + ".qrs"));
  EXPECT_TRUE(std::filesystem::exists(base + ".CMP")) << "a companion of one spelling is tidied";
}

// The journal of a rename has a fixed name beside the recording: a link planted there after the
// open makes the rename refuse with its message, and what the link names stays as it was.
TEST_F(DocumentFile, RenameRefusesALinkPlantedAtItsJournal) {
  const std::string qrs = WriteRecording(clock_, Base("00001 0042-"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  const std::filesystem::path elsewhere = temp_.Path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  WriteBytes((elsewhere / "notes.txt").string(), {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(elsewhere / "notes.txt", qrs + ".~RN");
  const auto before = FolderState(temp_.Path());
  prompt_.ClearLog();

  EXPECT_FALSE(doc_->RenameRecordingByPatient());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("symbolic link"), std::string::npos) << Messages()[0];
  EXPECT_EQ(ReadBytes((elsewhere / "notes.txt").string()), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(FolderState(temp_.Path()), before);
  EXPECT_EQ(doc_->GetPathName(), qrs);
}

// A recording the user may not write is not replaced, whatever the system would let this
// process do: the save fails with its message, and a rename after the patient that would end in
// that save leaves every file where it was.
TEST_F(DocumentFile, ReadOnlyRecordingIsNeverReplacedOrRenamed) {
  const std::string qrs = WriteRecording(clock_, Base("00001 0042-"), Content());
  ASSERT_EQ(::chmod(qrs.c_str(), 0444), 0);
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  doc_->GetPatientData().surname = "Other";
  doc_->SetModifiedFlag(true);
  const auto before = FolderState(temp_.Path());

  struct Case {
    const char* name;
    std::function<bool()> save;
  };
  const Case cases[] = {{"save in place", [&] { return doc_->DoFileSave(); }},
                        {"rename after the patient", [&] { return doc_->RenameRecordingByPatient(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    EXPECT_FALSE(c.save());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("cannot be saved"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("read-only"), std::string::npos) << Messages()[0];
    EXPECT_EQ(FolderState(temp_.Path()), before);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->GetPathName(), qrs);
  }
}

// The document's messages come from its table in the chosen language: a failed save says so in
// German in the German program, with the reason inside.
TEST_F(DocumentFile, SaveFailureSpeaksTheChosenLanguage) {
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  platform::ResourcePack german("ZK470Ger");
  document::AddDocumentTexts(german);
  platform::AddPlatformTexts(german);
  platform::Resources().SetLanguagePack(&german);

  const std::string qrs = WriteRecording(clock_, Base("00001 0042-"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  ASSERT_EQ(::chmod(qrs.c_str(), 0444), 0);
  doc_->SetModifiedFlag(true);
  prompt_.ClearLog();
  EXPECT_FALSE(doc_->DoFileSave());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].starts_with("Die Aufzeichnung kann nicht gespeichert werden.")) << Messages()[0];
  // The file helper's reason too.
  EXPECT_NE(Messages()[0].find(qrs + ": ist schreibgeschützt"), std::string::npos) << Messages()[0];
  platform::Resources().SetLanguagePack(before);
}

// Why the files of a recording keep their names reaches the user inside a message: in the chosen
// language, and nothing moves.
TEST_F(DocumentFile, RenameRefusalsSpeakTheChosenLanguage) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  WriteBytes(Base("00002.cmp"), {7});
  const std::string elsewhere = (std::filesystem::path(Base("sub")) / "00003.QRS").string();
  struct Case {
    const char* name;
    std::string new_qrs;
    std::string english;
    std::string german;
  };
  const Case cases[] = {
      {"another folder", elsewhere, elsewhere + ": not a recording name in the folder of " + qrs,
       elsewhere + ": kein Name einer Aufzeichnung im Ordner von " + qrs},
      {"a companion's name taken", Base("00002.QRS"), Base("00002.cmp") + " already exists",
       Base("00002.cmp") + " ist bereits vorhanden"},
  };
  for (const bool in_german : {false, true}) {
    const DocumentTextsIn texts(in_german);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (in_german ? ", German" : ", English"));
      const document::RecordingRenameResult renamed = document::RenameRecording(qrs, c.new_qrs, nullptr);
      EXPECT_FALSE(renamed.result);
      EXPECT_EQ(renamed.result.error, in_german ? c.german : c.english);
      EXPECT_TRUE(renamed.moved.empty());
      EXPECT_TRUE(std::filesystem::exists(qrs));
    }
  }
}

// A recording that cannot be read, or whose samples are gone or end early, is said in the chosen
// language alone, naming the file at fault and the way out (the backup copy where there is one).
TEST_F(DocumentFile, OpenFailuresNameTheFileTheReasonAndTheWayOutInTheChosenLanguage) {
  enum class Damage { kCutWithBackup, kCutWithoutBackup, kNoSampleFile, kSamplesCutInside, kSamplesEndEarly };
  struct Case {
    const char* name;
    Damage damage;
    bool opens;
    // Each must stand in the message; "%Q" is the recording, "%B" its backup, "%C" its sample file.
    std::vector<std::string> english;
    std::vector<std::string> german;
  };
  const Case cases[] = {
      {"a recording cut short, with its backup",
       Damage::kCutWithBackup,
       false,
       {"The recording %Q cannot be read", "The file ends after 600 bytes, before all of its data",
        "Its backup copy %B holds the recording", "copy the backup copy to %Q."},
       {"Die Aufzeichnung %Q kann nicht gelesen werden", "Die Datei endet nach 600 Bytes",
        "Ihre Sicherungskopie %B enthält die Aufzeichnung", "kopieren Sie die Sicherungskopie nach %Q."}},
      {"a recording cut short, no backup",
       Damage::kCutWithoutBackup,
       false,
       {"There is no backup copy of it (%B): restore the recording from your archive."},
       {"Es gibt keine Sicherungskopie davon (%B): Stellen Sie die Aufzeichnung aus Ihrem Archiv wieder "
        "her."}},
      {"no sample file",
       Damage::kNoSampleFile,
       false,
       {"ECG datafile not found! %C", "The recording %Q cannot be shown without its ECG data file."},
       {"EKG-Datei nicht gefunden! %C",
        "Die Aufzeichnung %Q kann ohne ihre EKG-Datei nicht angezeigt werden."}},
      {"samples cut inside the file",
       Damage::kSamplesCutInside,
       true,
       {"The ECG data file %C ends after 0:03 h of signal", "cut short or damaged there"},
       {"Die EKG-Datei %C endet nach 0:03 h Signal", "dort gekürzt oder beschädigt"}},
      {"samples that end before the programmed length",
       Damage::kSamplesEndEarly,
       true,
       {"The ECG data file %C ends after 0:10 h of signal", "programmed for 24 hours"},
       {"Die EKG-Datei %C endet nach 0:10 h Signal", "für 24 Stunden programmiert"}},
  };
  int number = 0;
  for (const bool in_german : {false, true}) {
    const DocumentTextsIn texts(in_german);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (in_german ? ", German" : ", English"));
      const std::string base = Base("0010" + std::to_string(number++));
      RecordingContent content = Content();
      if (c.damage == Damage::kSamplesEndEarly) content.programmed_length = 24;
      const std::string qrs = WriteRecording(clock_, base, content, 10);
      if (c.damage == Damage::kCutWithBackup) WriteBytes(base + ".BAK", ReadBytes(qrs));
      if (c.damage == Damage::kCutWithBackup || c.damage == Damage::kCutWithoutBackup) {
        const std::vector<uint8_t> whole = ReadBytes(qrs);
        WriteBytes(qrs, std::vector<uint8_t>(whole.begin(), whole.begin() + 600));
      }
      if (c.damage == Damage::kNoSampleFile) std::filesystem::remove(base + ".CMP");
      if (c.damage == Damage::kSamplesCutInside) {
        const std::vector<uint8_t> samples = ReadBytes(base + ".CMP");
        WriteBytes(base + ".CMP",
                   std::vector<uint8_t>(samples.begin(),
                                        samples.begin() + static_cast<long>(samples.size() * 4 / 10)));
      }
      prompt_.ClearLog();

      EXPECT_EQ(doc_->OnOpenDocument(qrs), c.opens);
      ASSERT_EQ(Messages().size(), 1u);
      const std::string message = Messages()[0];
      for (std::string want : in_german ? c.german : c.english) {
        for (const auto& [mark, file] :
             {std::pair<std::string, std::string>{"%Q", qrs}, {"%B", base + ".BAK"}, {"%C", base + ".CMP"}}) {
          if (const size_t at = want.find(mark); at != std::string::npos) want.replace(at, 2, file);
        }
        EXPECT_NE(message.find(want), std::string::npos) << want << "\n in: " << message;
      }
      // No reader's English left inside a German sentence.
      for (const char* english : {"needs ", " left", "offset", "record,"})
        EXPECT_EQ(message.find(english), std::string::npos) << english << " in: " << message;
    }
  }
}

// A process killed while it copied the backup (its file size limit reached) leaves the copy's
// temp file; the next opening of that recording removes it, and only what is that recording's.
TEST_F(DocumentFile, OpeningRemovesWhatAnInterruptedCopyLeftBehind) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content(2000), 20);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)platform::CopyFile(qrs, Base("00001.BAK"), /*overwrite=*/true);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
    if (entry.path().filename().string().starts_with("00001.BAK.~")) left.push_back(entry.path().string());
  ASSERT_EQ(left.size(), 1u) << "the killed copy leaves its temp file";
  WriteBytes(Base("00001.QRS.tmp4711_0"), {1});
  // Leftovers of copies and SD-card imports in the folder go with the next open, unless someone
  // holds them or their recording; names that are not of our patterns stay.
  const std::vector<std::string> gone = {Base("00001.CMP.~0A1B2C3D"), Base("00003.CMP.~0A1B2C3D"),
                                         Base("00003.PID.~12345678"), Base("CMP0A1B2C3D.TMP"),
                                         Base("QRS0A1B2C3E.TMP")};
  const std::vector<std::string> others = {Base("00002.BAK.~0A1B2C3D"), Base("00001.BAK.~notours"),
                                           Base("CMP0A1B2C3F.TMP"), Base("CMPnotours.TMP"),
                                           Base("notes.TMP")};
  for (const std::string& file : gone) WriteBytes(file, {2});
  for (const std::string& other : others) WriteBytes(other, {2});
  WriteRecording(clock_, Base("00002"), Content());
  platform::FileLock shown_elsewhere;
  ASSERT_EQ(shown_elsewhere.Lock(Base("00002.QRS")), platform::FileLock::Status::kLocked);
  platform::FileLock import_under_way;
  ASSERT_EQ(import_under_way.Lock(Base("CMP0A1B2C3F.TMP")), platform::FileLock::Status::kLocked);

  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  EXPECT_FALSE(std::filesystem::exists(left[0]));
  EXPECT_FALSE(std::filesystem::exists(Base("00001.QRS.tmp4711_0")));
  for (const std::string& file : gone) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  for (const std::string& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
  EXPECT_EQ(ReadBytes(Base("00001.BAK")), ReadBytes(qrs));
}

TEST(ReplacingMove, NeverDeletesTheTargetWithoutASource) {
  doctest::TempFolder folder;
  const std::string target = folder.File("b.CMP");
  WriteBytes(target, {1, 2, 3});
  EXPECT_FALSE(document::ReplacingMove(folder.File("a.CMP"), target));
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2, 3}));

  WriteBytes(folder.File("a.cmp"), {7});
  EXPECT_TRUE(document::ReplacingMove(folder.File("a.CMP"), target));
  EXPECT_EQ(ReadBytes(folder.File("b.cmp")), (std::vector<uint8_t>{7})) << "the extension keeps its spelling";
  EXPECT_FALSE(std::filesystem::exists(folder.File("a.cmp")));
}

TEST(CZK470DocFiles, RecordingNumberFromPath) {
  struct Case {
    const char* path;
    const char* number;
  };
  const Case cases[] = {{"/d/Anna Meier 0123-.QRS", "0123-"},
                        {"/d/Anna Meier 0123.QRS", "-----"},
                        {"0123-.QRS", "0123-"},
                        {"123-.QRS", "-----"},
                        {"a0123-.QRS", "0123-"},
                        {"Q", "-----"}};
  for (const Case& c : cases) EXPECT_EQ(CZK470Doc::RecordingNumberFromPath(c.path), c.number) << c.path;
}

TEST(CZK470DocFiles, DataFileChecks) {
  doctest::TempFolder folder;
  const std::string qrs = folder.File("x.QRS");
  EXPECT_TRUE(CZK470Doc::IsDataFileMissing(qrs));
  EXPECT_FALSE(CZK470Doc::FindDataFile(qrs).has_value());

  std::vector<uint8_t> cmp(256, 0xFF);
  cmp[31] = 0;
  WriteBytes(folder.File("x.CMP"), cmp);
  EXPECT_FALSE(CZK470Doc::IsDataFileMissing(qrs));
  EXPECT_FALSE(CZK470Doc::IsDataFileInvalid(qrs)) << "256 bytes whose first 32 are not all 0xFF are valid";
  EXPECT_EQ(CZK470Doc::FindDataFile(qrs), folder.File("x.CMP"));

  cmp[31] = 0xFF;
  WriteBytes(folder.File("x.CMP"), cmp);
  EXPECT_TRUE(CZK470Doc::IsDataFileInvalid(qrs));
  EXPECT_FALSE(CZK470Doc::FindDataFile(qrs).has_value());

  EXPECT_FALSE(CZK470Doc::HasVoiceFile(qrs));
  WriteBytes(folder.File("x.PID"), {0});
  EXPECT_TRUE(CZK470Doc::HasVoiceFile(qrs));
}

TEST_F(DocumentFile, RecordingSummary) {
  const std::string qrs = WriteRecording(clock_, Base("00001"), Content());
  ASSERT_TRUE(doc_->OnOpenDocument(qrs));
  TPatientData& patient = doc_->GetPatientData();
  patient.patient_id = "P-17";
  patient.birth_date = {0, 25569.0};  // 01.01.1970
  patient.sex = 2;
  patient.height = 180.4;
  patient.weight = 79.6;
  patient.pacemaker = 1;

  EXPECT_EQ(doc_->GetRecordingSummary(""), qrs + "\tAnna\tMeier\tP-17\t01.01.1970\t2\t180\t80\t1\nSOUND=0");
  EXPECT_EQ(doc_->GetRecordingSummary("other.QRS").substr(0, 10), "other.QRS\t");
  // A birth date never entered gives an empty field: none, or the recording's day that a new
  // record holds.
  for (const platform::OleDateTime birth : {document::kNullDateTime, doc_->GetRecordingData().start_date}) {
    patient.birth_date = birth;
    EXPECT_EQ(doc_->GetRecordingSummary(""), qrs + "\tAnna\tMeier\tP-17\t\t2\t180\t80\t1\nSOUND=0");
  }
}

}  // namespace zk470_doc_file_test
