/*
 * Follows a recording from the device search to its finished files and checks what is left on
 * disk. The first tests build a base name, the next move work files under that name into the data
 * directory, and the later ones let TRecorderReader fetch a recording from a simulated recorder,
 * on the test's own thread or under its dialog. The fixtures build on one another, so a read-out
 * test also has the document and folders of the naming tests. Their loops call SetUp again for
 * each case and rely on empty folders afterwards.
 */
#include "recorder/recorder_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/document_context.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/read_recorder_dlg.h"
#include "recorder/link_swap.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"
#include "recorder/recording_naming.h"
#include "support/recorder_sim.h"
#include "support/test_files.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Day number and fraction of a day, the form in which the recorder's blocks hold date and time.
// They must agree with the "08-12-2004 14-30" in kBrandLea, because the read-out tests expect that
// name.
constexpr double kDec8th2004 = 38329.0;
constexpr double kHalfPastTwoPm = 14.5 / 24.0;
// The five dashes stand where an opened recording has its five-digit number, such as 00017.
constexpr const char* kBrandLea = "Brand Lea 08-12-2004 14-30 -----";

// A file that is missing or cannot be opened reads as empty, so a comparison with expected bytes
// also proves that the file is there.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces its content, and follows a symbolic link as any ordinary open does.
void WriteAll(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Every entry of a folder, by name.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  // Takes the entries themselves, so a symbolic link is listed even if its target does not exist.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is iterated in no particular order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Base name

TEST(NewRecordingBaseName, FollowsTheNamingRule) {
  struct Case {
    const char* name;
    const char* last;
    const char* first;
    const char* want;
  };
  // A missing name leaves no stray blank behind. Dots and colons turn into dashes in the names as
  // well as in the date and the time, so the dot in front of the extension stays the only one.
  const Case cases[] = {
      {"both names", "Brand", "Lea", kBrandLea},
      {"no first name", "Brand", "", "Brand 08-12-2004 14-30 -----"},
      {"no names", "", "", "08-12-2004 14-30 -----"},
      {"dots and colons", "St. Moritz", "A:B", "St- Moritz A-B 08-12-2004 14-30 -----"},
      {"umlauts stay", "Müller", "Jürgen", "Müller Jürgen 08-12-2004 14-30 -----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NewRecordingBaseName(c.last, c.first, "08.12.2004", "14:30"), c.want);
  }
}

// Names come from a patient's data and may hold anything, yet the result has to be a single file
// name. The date, time and dashes at its end must survive whole even if the names in front are
// shortened.
TEST(NewRecordingBaseName, HostileNamesBecomeOneSafeComponent) {
  struct Case {
    const char* name;
    std::string last;
    std::string first;
  };
  // The control character case is put together from pieces with explicit lengths because it
  // contains a zero byte, at which a plain literal would end.
  const Case cases[] = {
      {"separators", "../../etc/passwd", "a\\b"},
      {"dot dot alone", "..", "."},
      {"wildcards", "*", "?????"},
      {"control characters", std::string("a\nb\tc\x7f", 6) + std::string(1, '\0') + "d", "\r"},
      {"very long", std::string(5000, 'x'), std::string(400, 'y')},
      {"long multibyte", std::string(300, 'x') + "ü" + std::string(300, 'y'), "Jürgen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = NewRecordingBaseName(c.last, c.first, "08.12.2004", "14:30");
    EXPECT_TRUE(base.ends_with(" 08-12-2004 14-30 -----")) << base;
    // The length of 10 takes in the zero bytes, which would otherwise end the set of forbidden
    // characters after the question mark.
    EXPECT_EQ(base.find_first_of(std::string("/\\*?\0\n\r\t\x7f", 10)), std::string::npos) << base;
    // The name equals its own last path component only if nothing in it separates directories.
    EXPECT_EQ(fs::path(base + ".QRS").filename().string(), base + ".QRS");
    // The four extra bytes are the extension, and 255 bytes is the usual limit for one file name.
    EXPECT_LE(base.size() + 4, 255u);
    // Cut at a character boundary: the name is still valid UTF-8 where it ends.
    EXPECT_NE(static_cast<unsigned char>(base[base.find(" 08-12") - 1]) & 0xC0, 0xC0);
  }
}

// Naming and moving

class NamingTest : public ::testing::Test {
 protected:
  // Also called by the loops in the tests to start a case afresh. It points the document back at
  // both folders, which undoes a work directory changed by the case before.
  void SetUp() override {
    root_ = testsupport::MakeTestDir("naming");
    data_ = root_ / "data";
    work_ = root_ / "work";
    fs::create_directories(data_);
    fs::create_directories(work_);
    doc_.SetDataDirectory(data_.string());
    doc_.SetWorkDirectory(work_.string());
  }

  // Work files 6, 7 (and 8) holding their kind's name.
  void MakeWorkFiles(bool voice) {
    // Asking with 0, 1 or 2 gives the name to write to, and the tests later ask with 6, 7 and 8 to
    // get the same files back.
    WriteAll(doc_.GetWorkFileName(0), "new qrs");
    WriteAll(doc_.GetWorkFileName(1), "new cmp");
    if (voice) WriteAll(doc_.GetWorkFileName(2), "new pid");
  }

  fs::path root_, data_, work_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2026, 12, 10, 12, 0, 0, 0}};
  // Members are built in the order of their declaration, so the profile and the clock must stay
  // above the document that is constructed with them.
  CZK470Doc doc_{CZK470Doc::NoUserInterface{}, profile_, clock_};
};

// The plain case: three work files become .QRS, .CMP and .PID under one base name. Afterwards the
// document no longer knows a work file name, so nothing can reach the moved files by their old
// names.
TEST_F(NamingTest, MovesSamplesVoiceAndDocumentIntoTheDataDirectory) {
  MakeWorkFiles(/*voice=*/true);
  const std::string path = NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30");
  EXPECT_EQ(path, (data_ / (std::string(kBrandLea) + ".QRS")).string());
  const std::string base = kBrandLea;
  EXPECT_EQ(Listing(data_), (std::vector<std::string>{base + ".CMP", base + ".PID", base + ".QRS"}));
  EXPECT_EQ(ReadAll(data_ / (base + ".CMP")), (Bytes{'n', 'e', 'w', ' ', 'c', 'm', 'p'}));
  EXPECT_TRUE(Listing(work_).empty());
  EXPECT_EQ(doc_.GetWorkFileName(6), "");
  EXPECT_EQ(doc_.GetWorkFileName(7), "");
}

// A recording counts as already present if both its document and its samples exist, whatever
// stands in the place of the number. It is then returned with its spelling on disk, its content
// stays untouched, and the new work files, voice included, are deleted.
TEST_F(NamingTest, ExistingRecordingOfAnyNumberIsOpenedAndTheNewFilesGo) {
  struct Case {
    const char* name;
    const char* qrs;
    const char* cmp;
  };
  // The search is literal and ignores case.
  const Case cases[] = {
      {"numbered", "Brand Lea 08-12-2004 14-30 00017.QRS", "Brand Lea 08-12-2004 14-30 00017.CMP"},
      {"lower case", "brand lea 08-12-2004 14-30 00017.qrs", "brand lea 08-12-2004 14-30 00017.cmp"},
      // Earlier versions wrote the new recording's extensions in lower case.
      {"earlier version's read-out", "Brand Lea 08-12-2004 14-30 -----.qrs",
       "Brand Lea 08-12-2004 14-30 -----.cmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteAll(data_ / c.qrs, "analysed");
    WriteAll(data_ / c.cmp, "samples");
    // The voice file is made as well, to show that it goes with the others and is not added to the
    // existing recording.
    MakeWorkFiles(true);
    EXPECT_EQ(NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30"), (data_ / c.qrs).string());
    EXPECT_EQ(Listing(data_), (std::vector<std::string>{c.cmp, c.qrs}));
    EXPECT_EQ(ReadAll(data_ / c.qrs), (Bytes{'a', 'n', 'a', 'l', 'y', 's', 'e', 'd'}));
    EXPECT_TRUE(Listing(work_).empty());
  }
}

// A single file is no complete recording that could be opened, but it still occupies the name.
// Nothing is moved then: the result is the path of the document's work file, and the work files
// stay in place for it.
TEST_F(NamingTest, ALoneFileOfTheNameIsKeptAndTheRecordingOpensFromItsWorkFiles) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"lone analysed document", "Brand Lea 08-12-2004 14-30 00003.QRS"},
      {"lone samples", "Brand Lea 08-12-2004 14-30 00003.CMP"},
      {"same name unnumbered", "Brand Lea 08-12-2004 14-30 -----.qrs"},
      // Files of another recording that a new one must not take over.
      {"another recording's voice", "Brand Lea 08-12-2004 14-30 -----.PID"},
      {"another recording's reference file", "Brand Lea 08-12-2004 14-30 -----.152"},
      {"a file set aside", "Brand Lea 08-12-2004 14-30 -----.VQN.KEPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteAll(data_ / c.file, "keep me");
    // No voice is among the new files, yet the lone .PID blocks the name too. Otherwise the new
    // recording would appear to own somebody else's voice.
    MakeWorkFiles(false);
    const std::string work_qrs = doc_.GetWorkFileName(6);
    EXPECT_EQ(NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30"), work_qrs);
    EXPECT_EQ(Listing(data_), (std::vector<std::string>{c.file}));
    EXPECT_EQ(ReadAll(data_ / c.file), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_TRUE(fs::exists(work_qrs));
    EXPECT_TRUE(fs::exists(doc_.GetWorkFileName(7)));
  }
}

// A rename cut short whose pending steps bring another recording's files to the name keeps the
// name from the new recording, as the files themselves would.
TEST_F(NamingTest, APendingRenameToTheNameKeepsItFromTheNewRecording) {
  const std::string target = std::string(kBrandLea) + ".PID";
  std::string journal;
  // Each field is closed by a zero byte. The step in between is still to take 00001.PID to the
  // target name.
  for (const std::string& field : {std::string("ZK470 RENAME 2"), std::string("R"), std::string("00001.PID"),
                                   target, std::string("-"), std::string("-"), std::string("END")}) {
    journal += field;
    journal += '\0';
  }
  // Neither 00001.PID nor the target exists as a file, so the journal alone has to keep the name
  // from being used.
  WriteAll(data_ / "00001.QRS.~RN", journal);
  MakeWorkFiles(false);
  const std::string work_qrs = doc_.GetWorkFileName(6);
  EXPECT_EQ(NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30"), work_qrs);
  EXPECT_EQ(Listing(data_), (std::vector<std::string>{"00001.QRS.~RN"}));
  // The search for a free name must respect the journal as well, or it would offer the very name
  // that is refused above.
  EXPECT_NE(FreeRecordingBaseName(data_, kBrandLea), kBrandLea);
}

// The signs are replaced by "_" before anything is searched or created. Used as a pattern, "* ?
// 08-12-2004 14-30" would match Brand Lea's recording, and the new one would be dropped in its
// favour.
TEST_F(NamingTest, WildcardNamesMatchOnlyThemselves) {
  // A recording of another patient must not be taken for one whose name is a pattern.
  WriteAll(data_ / "Brand Lea 08-12-2004 14-30 00001.QRS", "other");
  WriteAll(data_ / "Brand Lea 08-12-2004 14-30 00001.CMP", "other");
  MakeWorkFiles(false);
  const std::string path = NameNewRecording(doc_, "*", "?", "08.12.2004", "14:30");
  EXPECT_EQ(path, (data_ / "_ _ 08-12-2004 14-30 -----.QRS").string());
  EXPECT_TRUE(fs::exists(data_ / "_ _ 08-12-2004 14-30 -----.CMP"));
}

// Joining an absolute path to a folder discards the folder, and ".." climbs out of it. The test
// therefore checks the parent of the result, the two files expected in the data folder, and that
// nothing new appears beside it.
TEST_F(NamingTest, HostileNamesStayInsideTheDataDirectory) {
  const char* const names[] = {"../../escaped", "/tmp/abs", "..", "sub/dir"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    SetUp();
    MakeWorkFiles(false);
    const std::string path = NameNewRecording(doc_, name, name, "08.12.2004", "14:30");
    EXPECT_EQ(fs::path(path).parent_path(), data_);
    EXPECT_EQ(Listing(data_).size(), 2u);
    EXPECT_EQ(Listing(root_), (std::vector<std::string>{"data", "work"}));
  }
}

// A link under one of the target names counts as taken, whether or not it leads anywhere. The name
// is given up, the link and its target stay as they are, and the recording opens from its work
// files with their content intact.
TEST_F(NamingTest, ALinkUnderATargetNameIsNeverWrittenThroughNorReplaced) {
  struct Case {
    const char* name;
    const char* file;
    bool dangling;
  };
  const Case cases[] = {
      {"document to a file elsewhere", "Brand Lea 08-12-2004 14-30 -----.QRS", false},
      {"document dangling", "Brand Lea 08-12-2004 14-30 -----.QRS", true},
      {"samples to a file elsewhere", "Brand Lea 08-12-2004 14-30 -----.CMP", false},
      {"samples dangling", "Brand Lea 08-12-2004 14-30 -----.CMP", true},
      {"voice to a file elsewhere", "Brand Lea 08-12-2004 14-30 -----.PID", false},
      {"voice dangling", "Brand Lea 08-12-2004 14-30 -----.PID", true},
      {"samples dangling, other case", "Brand Lea 08-12-2004 14-30 -----.cmp", true},
  };
  // The journaled step (work files in the data directory) and the plain moves (a work folder of
  // its own) meet the link alike.
  for (const bool work_in_data : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (work_in_data ? ", work files in the data directory" : ""));
      SetUp();
      // Must come after SetUp, which sets the work directory back to a folder of its own.
      if (work_in_data) doc_.SetWorkDirectory(data_.string());
      const fs::path elsewhere = root_ / "elsewhere";
      fs::create_directories(elsewhere);
      const fs::path outside = elsewhere / "victim";
      // In the dangling cases the target is never made. An existence check that follows links
      // would call the name free, and a write would create the file elsewhere.
      if (!c.dangling) WriteAll(outside, "outside");
      fs::create_symlink(outside, data_ / c.file);
      MakeWorkFiles(true);
      const std::string work_qrs = doc_.GetWorkFileName(6);

      EXPECT_EQ(NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30"), work_qrs);
      EXPECT_TRUE(fs::is_symlink(data_ / c.file));
      EXPECT_EQ(fs::read_symlink(data_ / c.file), outside);
      // For a dangling link this list has to stay empty: a file in it would mean that something
      // was written through the link.
      EXPECT_EQ(Listing(elsewhere),
                c.dangling ? std::vector<std::string>{} : std::vector<std::string>{"victim"});
      if (!c.dangling) {
        EXPECT_EQ(ReadAll(outside), (Bytes{'o', 'u', 't', 's', 'i', 'd', 'e'}));
      }
      EXPECT_EQ(ReadAll(work_qrs), (Bytes{'n', 'e', 'w', ' ', 'q', 'r', 's'}));
      EXPECT_EQ(ReadAll(doc_.GetWorkFileName(7)), (Bytes{'n', 'e', 'w', ' ', 'c', 'm', 'p'}));
      EXPECT_EQ(ReadAll(doc_.GetWorkFileName(8)), (Bytes{'n', 'e', 'w', ' ', 'p', 'i', 'd'}));
      // With the work files in the data directory their .TMP names are expected here. Another name
      // would be a file that was moved and not moved back.
      for (const std::string& name : Listing(data_))
        EXPECT_TRUE(name == c.file || fs::path(name).extension() == ".TMP") << name;
    }
  }
}

// The three files belong together, so a failure with one of them must bring the others back under
// their work names. The caller still gets the document's work path, even though that file is gone.
TEST_F(NamingTest, AFailedMoveUndoesTheMovesMade) {
  MakeWorkFiles(true);
  const std::string work_qrs = doc_.GetWorkFileName(6);
  const std::string work_cmp = doc_.GetWorkFileName(7);
  // The document file cannot be moved: its work file is gone.
  fs::remove(work_qrs);
  EXPECT_EQ(NameNewRecording(doc_, "Brand", "Lea", "08.12.2004", "14:30"), work_qrs);
  EXPECT_TRUE(Listing(data_).empty());
  EXPECT_EQ(ReadAll(work_cmp), (Bytes{'n', 'e', 'w', ' ', 'c', 'm', 'p'}));
  EXPECT_TRUE(fs::exists(doc_.GetWorkFileName(8)));
}

// Read-out against the simulated recorder

// Answers as a user would, and remembers what was shown.
class ScriptedReaderUi : public TRecorderReader::Ui {
 public:
  void Beep() override { ++beeps; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskRetry() override {
    ++comm_errors;
    // Without a prepared answer the user declines, so an unexpected communication error ends the
    // read-out instead of repeating it forever.
    if (retries.empty()) return false;
    const bool retry = retries.front();
    retries.pop_front();
    return retry;
  }
  void SetProgressRange(int upper) override { range = upper; }
  void SetProgressPos(int pos) override { position = pos; }

  int beeps = 0;
  int comm_errors = 0;
  std::vector<std::string> messages;
  std::deque<bool> retries;
  // Both start at -1, a value that shows whether the reader has set them at all.
  int range = -1;
  int position = -1;
};

// Delta-coded voice samples; the recorder sends them behind its 20-byte voice head.
Bytes VoiceSamples(size_t samples) {
  Bytes voice;
  for (size_t i = 0; i < samples; ++i) voice.push_back(static_cast<uint8_t>(i % 3));
  return voice;
}

// The same patient and time are stored twice, in the patient and recording blocks and in the
// record at the head of the ZK-130 stream. Either kind of recorder thus leads to the file name
// kBrandLea. Without voice samples the recorder has no voice to offer.
recsim::SimConfig BrandLea(int kind, size_t voice_samples = 0) {
  recsim::SimConfig config = recsim::SimConfig::WithSyntheticEcg(kind, 1);
  TPatientBlockFields patient;
  patient.pat_nr = "P-17";
  patient.last_name = "Brand";
  patient.first_name = "Lea";
  patient.date_of_birth = {0, 25000.0};
  patient.sex = 1;
  patient.height = 170;
  patient.weight = 60;
  // The blocks are packed from fields here, so these fields have to be complete before this call.
  config.patient_block = TRecorderBlocks::PackPatientBlock(patient);
  TRecordingBlockFields recording;
  recording.recording_date = {0, kDec8th2004};
  recording.recording_time = {0, kHalfPastTwoPm};
  recording.dev_type = config.TypeText();
  recording.dev_version = config.version;
  recording.dev_serial = config.serial;
  config.recording_block = TRecorderBlocks::PackRecordingBlock(recording);
  config.review_record.last_name = "Brand";
  config.review_record.first_name = "Lea";
  config.review_record.pat_id = "P-17";
  config.review_record.start_date = kDec8th2004;
  config.review_record.start_time = kHalfPastTwoPm;
  config.voice = VoiceSamples(voice_samples);
  return config;
}

class ReadOutTest : public NamingTest {
 protected:
  // The base class has to go first because it creates the folders and points the document at them.
  // The clock, the link environment and the document context are reached through free functions
  // rather than the fixture, so each test sets them up for itself.
  void SetUp() override {
    NamingTest::SetUp();
    saved_environment_ = recorder::Environment();
    recorder::SetClock(&recorder_clock_);
    doc_.GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceUsbConverter);
    document::Context().Reset();
  }
  void TearDown() override {
    // The clock registered in SetUp is a member of this fixture, so its address must be withdrawn
    // before the fixture is destroyed.
    recorder::SetClock(nullptr);
    recorder::Environment() = saved_environment_;
  }

  // The device search as the real one leaves it, for the simulator's recorder.
  TRecorderReader::DeviceSearch FoundAt(recsim::PtyRecorder& sim, int kind, bool has_72_hours = true) {
    // Holds the simulator by reference, so the simulator has to outlive the reader that calls
    // this. What is set through the local CurrentRecorder must last beyond it, as the reader opens
    // the device by that name afterwards.
    return [&sim, kind, has_72_hours](CZK470Doc& doc) {
      recorder::CurrentRecorder current(doc);
      current.SetKind(kind);
      current.DeviceName() = sim.DevicePath();
      current.Set72HourCapability(has_72_hours);
      return kind;
    };
  }

  // Start and Run on this thread; the reader is gone afterwards, as after its dialog.
  std::string ReadOut(recsim::PtyRecorder& sim, int kind, bool has_72_hours = true,
                      bool* succeeded = nullptr) {
    TRecorderReader reader(doc_, ui_, FoundAt(sim, kind, has_72_hours));
    // Run is called only after a successful Start. If Start fails, the flag and the path are still
    // read from the reader.
    if (reader.Start()) reader.Run();
    if (succeeded != nullptr) *succeeded = reader.Succeeded();
    // The reader ends with this function, so the patient data is copied into the fixture for the
    // tests to look at.
    patient_ = reader.GetPatientData();
    return reader.GetResultPath();
  }

  // Both records lie one behind the other in the file, so the patient must be loaded before the
  // recording.
  std::pair<TPatientData, TRecordingData> LoadRecords(const fs::path& qrs) {
    const Bytes bytes = ReadAll(qrs);
    platform::ArchiveReader ar(bytes, qrs.string());
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    patient.Load(ar);
    recording.Load(ar);
    return {patient, recording};
  }

  // Fast enough for the suite, slow enough that the simulator keeps up on a loaded machine.
  recorder::ScaledRecorderClock recorder_clock_{25};
  recorder::LinkEnvironment saved_environment_;
  ScriptedReaderUi ui_;
  TPatientData patient_{clock_};
};

// The whole way for a recorder with samples, voice and address. The samples must match the
// simulator's ECG byte for byte, and no work file and no message may remain.
TEST_F(ReadOutTest, ZK131RecordingArrivesUnderItsNameWithSamplesAndVoice) {
  recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK131, 4000));
  bool succeeded = false;
  const std::string path = ReadOut(sim, TRecorderProtocol::kKindZK131, true, &succeeded);
  // On failure the first message shown to the user is printed with the assertion, which usually
  // names the reason.
  ASSERT_TRUE(succeeded) << (ui_.messages.empty() ? "" : ui_.messages.front());
  const std::string base = kBrandLea;
  EXPECT_EQ(path, (data_ / (base + ".QRS")).string());
  EXPECT_EQ(Listing(data_), (std::vector<std::string>{base + ".CMP", base + ".PID", base + ".QRS"}));
  EXPECT_EQ(ReadAll(data_ / (base + ".CMP")), sim.Model().Config().ecg);

  const auto [patient, recording] = LoadRecords(path);
  EXPECT_EQ(patient.surname, "Brand");
  EXPECT_EQ(patient.first_name, "Lea");
  EXPECT_EQ(patient.patient_id, "P-17");
  EXPECT_EQ(patient.sex, 1);
  // BrandLea sets no address, so this text comes from the simulator. It is missing in the test
  // below in which the flexible block fails.
  EXPECT_EQ(patient.address, "Hauptstr. 1\r\n12345 Musterstadt");
  EXPECT_EQ(recording.GetStartDateText(), "08.12.2004");
  EXPECT_EQ(recording.GetStartTimeText(), "14:30");

  // The voice conversion keeps n - 1 samples: 8-bit mono, the data chunk at byte 40.
  const Bytes wave = ReadAll(data_ / (base + ".PID"));
  // Makes sure that the four length bytes at offsets 40 to 43 exist before they are read.
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(platform::LoadLE32(wave.data() + 40), 3999u);
  EXPECT_TRUE(Listing(work_).empty());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.position, ui_.range - 1);
}

// A work file is exchanged for a link while the read-out is running. The reader has to notice this
// when it creates or writes the file, report it once and give up, leaving nothing in the data
// directory.
TEST_F(ReadOutTest, ALinkInPlaceOfAWorkFileIsRefusedNotWrittenThrough) {
  struct Case {
    const char* name;
    const char* prefix;
    bool dangling;
    const char* want_message;
  };
  const Case cases[] = {
      {"samples, to a file elsewhere", "CMP", false, "Error creating file "},
      {"samples, dangling", "CMP", true, "Error creating file "},
      {"recorder voice, to a file elsewhere", "SC1", false, "Error creating file "},
      {"recorder voice, dangling", "SC1", true, "Error creating file "},
      {"document, to a file elsewhere", "QRS", false, "Error writing file "},
      {"document, dangling", "QRS", true, "Error writing file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui_ = {};
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) WriteAll(outside, "outside");
    // The recorder needs some voice here, or the read-out would have no voice work file to
    // exchange.
    recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK131, 100));
    // Starts as true, so a flag that is never written fails the check below.
    bool succeeded = true;
    std::string path;
    {
      // Lives just as long as the read-out. Swapped() is asserted because without an exchange the
      // case would have tested nothing.
      const recordertest::WorkFileLinkSwap swap(work_, c.prefix, outside);
      path = ReadOut(sim, TRecorderProtocol::kKindZK131, true, &succeeded);
      ASSERT_TRUE(swap.Swapped());
    }
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(path, "");
    ASSERT_EQ(ui_.messages.size(), 1u);
    // Position 0 as the only place to search makes this a test of how the message begins. The rest
    // of the text varies with the file name.
    EXPECT_EQ(ui_.messages[0].rfind(c.want_message, 0), 0u) << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("symbolic link"), std::string::npos) << ui_.messages[0];
    EXPECT_EQ(Listing(elsewhere),
              c.dangling ? std::vector<std::string>{} : std::vector<std::string>{"victim"});
    if (!c.dangling) {
      EXPECT_EQ(ReadAll(outside), (Bytes{'o', 'u', 't', 's', 'i', 'd', 'e'}));
    }
    EXPECT_TRUE(Listing(data_).empty());
  }
}

// The ZK-130 sends one continuous stream, with the patient data in its head. The sample file holds
// what lies between that head and the final byte, which is the ECG the simulator was given.
TEST_F(ReadOutTest, ZK130SamplesAreTheStreamBehindTheHeadWithoutItsLastByte) {
  recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK130));
  const Bytes stream = sim.Model().ReviewStreamBytes();
  bool succeeded = false;
  const std::string path = ReadOut(sim, TRecorderProtocol::kKindZK130, false, &succeeded);
  ASSERT_TRUE(succeeded);
  const Bytes want(stream.begin() + TRecorderProtocol::kReviewHeadSize, stream.end() - 1);
  EXPECT_EQ(ReadAll(data_ / (std::string(kBrandLea) + ".CMP")), want);
  EXPECT_EQ(want, sim.Model().Config().ecg);
  EXPECT_EQ(LoadRecords(path).first.patient_id, "P-17");
  // Sent without waiting for its echo: the recorder may take it only after the read-out ended.
  EXPECT_TRUE(sim.WaitForCommand("ExREV"));
  // There is no separate voice transfer for this kind, so the single beep belongs to the samples.
  EXPECT_EQ(ui_.beeps, 1);
}

// How much has arrived decides the message: a stream cut after 250 bytes counts as no data, one
// cut after 400 as broken off. In each case the work files are removed and the data directory
// keeps what it had.
TEST_F(ReadOutTest, BrokenAndEmptyStreamsReportAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    int kind;
    int64_t cut_after;
    bool ff_start;
    int want_string;
  };
  // Not a byte count but a mark, replaced below by half the ECG size, which is known only once the
  // configuration exists.
  constexpr int64_t kHalfWay = -2;
  const Case cases[] = {
      {"ZK-131 cut after 400 bytes", TRecorderProtocol::kKindZK131, 400, false,
       TRecorderReader::kStrBrokenOff},
      {"ZK-131 cut after 250 bytes", TRecorderProtocol::kKindZK131, 250, false, TRecorderReader::kStrNoData},
      {"ZK-131 cut half-way", TRecorderProtocol::kKindZK131, kHalfWay, false, TRecorderReader::kStrBrokenOff},
      {"ZK-130 cut half-way", TRecorderProtocol::kKindZK130, kHalfWay, false, TRecorderReader::kStrBrokenOff},
      {"ZK-131 empty recorder", TRecorderProtocol::kKindZK131, -1, true, TRecorderReader::kStrEmptyRecorder},
  };
  platform::Resources().Reset();
  // The expected messages are loaded from the resources, so these have to be registered before the
  // first case runs.
  AddReadRecorderResources(platform::Resources().ExePack());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui_ = {};
    // A recording that has nothing to do with the read-out, to show that cleaning up does not
    // touch it.
    WriteAll(data_ / "Other 01-01-2004 10-00 00001.QRS", "kept");
    recsim::SimConfig config = BrandLea(c.kind, 3000);
    config.faults.cut_stream_after =
        c.cut_after == kHalfWay ? static_cast<int64_t>(config.ecg.size() / 2) : c.cut_after;
    config.faults.ff_start = c.ff_start;
    recsim::PtyRecorder sim(config);
    bool succeeded = true;
    EXPECT_EQ(ReadOut(sim, c.kind, true, &succeeded), "");
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], platform::LoadString(c.want_string));
    EXPECT_EQ(Listing(data_), (std::vector<std::string>{"Other 01-01-2004 10-00 00001.QRS"}));
    EXPECT_TRUE(Listing(work_).empty());
  }
  platform::Resources().Reset();
}

// If the recorder reports a length of zero, the samples must not be requested at all. The list of
// commands it received proves that.
TEST_F(ReadOutTest, ZeroEcgLengthReportsNoData) {
  recsim::SimConfig config = BrandLea(TRecorderProtocol::kKindZK131);
  config.ecg.clear();
  recsim::PtyRecorder sim(config);
  EXPECT_EQ(ReadOut(sim, TRecorderProtocol::kKindZK131), "");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], platform::LoadString(TRecorderReader::kStrNoData));
  const std::vector<std::string> words = sim.CommandWords();
  EXPECT_EQ(std::find(words.begin(), words.end(), "GetECGDat"), words.end());
  EXPECT_TRUE(Listing(work_).empty());
}

// The address comes from the flexible blocks and the voice is an extra, so lacking either is no
// error. A recorder that does not answer "GetFlexBlk" and one without the 72-hour capability,
// which is not even asked for its file version, both deliver a complete recording.
TEST_F(ReadOutTest, AddressAndVoiceAreOptional) {
  struct Case {
    const char* name;
    bool has_72_hours;
    bool flex_fails;
  };
  const Case cases[] = {
      {"flexible block fails", true, true},
      {"no 72-hour capability", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui_ = {};
    recsim::SimConfig config = BrandLea(TRecorderProtocol::kKindZK131);
    if (c.flex_fails) config.faults.silent_word = "GetFlexBlk";
    recsim::PtyRecorder sim(config);
    bool succeeded = false;
    const std::string path = ReadOut(sim, TRecorderProtocol::kKindZK131, c.has_72_hours, &succeeded);
    ASSERT_TRUE(succeeded);
    const auto [patient, recording] = LoadRecords(path);
    EXPECT_EQ(patient.address, "");
    EXPECT_EQ(patient.telephone, "");
    EXPECT_EQ(patient.surname, "Brand");
    const std::vector<std::string> words = sim.CommandWords();
    EXPECT_EQ(std::count(words.begin(), words.end(), "GetFileVers"), c.has_72_hours ? 1 : 0);
    // "GetVoicLen" answered 0x80 0 0 0: no voice transfer, one beep after the samples.
    EXPECT_EQ(std::count(words.begin(), words.end(), "GetVoiceDat"), 0);
    EXPECT_EQ(ui_.beeps, 1);
    const std::string base = kBrandLea;
    EXPECT_EQ(Listing(data_), (std::vector<std::string>{base + ".CMP", base + ".QRS"}));
  }
}

// The files are renamed as the document would do it, with a number and extensions in lower case.
// The second read-out must recognise them, return the numbered path and discard its own files.
TEST_F(ReadOutTest, SecondReadOutOpensTheFirstAndLeavesNoWorkFiles) {
  recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK131, 500));
  const std::string first = ReadOut(sim, TRecorderProtocol::kKindZK131);
  ASSERT_FALSE(first.empty());
  // The document numbers the recording once it is opened.
  const std::string numbered = (data_ / "Brand Lea 08-12-2004 14-30 00017.qrs").string();
  fs::rename(first, numbered);
  fs::rename(data_ / (std::string(kBrandLea) + ".CMP"), data_ / "Brand Lea 08-12-2004 14-30 00017.cmp");
  const std::vector<std::string> before = Listing(data_);
  EXPECT_EQ(ReadOut(sim, TRecorderProtocol::kKindZK131), numbered);
  EXPECT_EQ(Listing(data_), before);
  EXPECT_TRUE(Listing(work_).empty());
}

// The echo of one command arrives when the next is already on its way. If it were taken for the
// answer, the following replies would be out of step, so the samples are compared in full and no
// communication error may be counted.
TEST_F(ReadOutTest, LateEchoOfAnUnconfirmedCommandIsNotTakenForTheNextEcho) {
  struct Case {
    const char* name;
    int kind;
    const char* word;
    int late_ms;
  };
  // Later than the pause behind "Reset\r", and later than the first look for input before
  // "GetVoiceDat\r" that follows "StopSend\r" at once.
  const Case cases[] = {
      {"ZK-131 reset", TRecorderProtocol::kKindZK131, "Reset", 1200},
      {"ZK-131 end of the samples", TRecorderProtocol::kKindZK131, "StopSend", 300},
      {"ZK-130 reset", TRecorderProtocol::kKindZK130, "Reset", 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui_ = {};
    recsim::SimConfig config = BrandLea(c.kind, 1000);
    config.faults.late_word = c.word;
    config.faults.late_reply_ms = c.late_ms;
    recsim::PtyRecorder sim(config);
    bool succeeded = false;
    const bool sd_card = c.kind == TRecorderProtocol::kKindZK131;
    const std::string path = ReadOut(sim, c.kind, sd_card, &succeeded);
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(ui_.comm_errors, 0);
    const std::string base = kBrandLea;
    EXPECT_EQ(path, (data_ / (base + ".QRS")).string());
    EXPECT_EQ(ReadAll(data_ / (base + ".CMP")), sim.Model().Config().ecg);
    // Only the ZK-131 cases bring a voice file, although both kinds are configured with 1000 voice
    // samples.
    EXPECT_EQ(fs::exists(data_ / (base + ".PID")), sd_card);
    EXPECT_TRUE(Listing(work_).empty());
  }
}

// The recorder never answers "GetRecDat". The first question is answered with yes, the second
// finds no answer left and counts as no, which makes two errors.
TEST_F(ReadOutTest, CommunicationErrorAsksAndRetriesTheWholeRequest) {
  recsim::SimConfig config = BrandLea(TRecorderProtocol::kKindZK131);
  config.faults.silent_word = "GetRecDat";
  recsim::PtyRecorder sim(config);
  ui_.retries = {true};
  EXPECT_EQ(ReadOut(sim, TRecorderProtocol::kKindZK131), "");
  EXPECT_EQ(ui_.comm_errors, 2);
  const std::vector<std::string> words = sim.CommandWords();
  // "GetPatDat" itself was answered, so its second appearance shows that a retry starts from the
  // beginning and not at the command that failed.
  EXPECT_EQ(std::count(words.begin(), words.end(), "GetPatDat"), 2);
  EXPECT_TRUE(Listing(work_).empty());
  EXPECT_TRUE(Listing(data_).empty());
}

// Start must fail both for a result that is no known recorder kind and for a device that cannot be
// opened, and Run is then not called.
TEST_F(ReadOutTest, NoRecorderFoundOrNoDeviceEndsBeforeTheTransfer) {
  recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK131));
  {
    TRecorderReader reader(doc_, ui_, [](CZK470Doc&) { return 9; });
    EXPECT_FALSE(reader.Start());
  }
  {
    TRecorderReader reader(doc_, ui_, [](CZK470Doc& doc) {
      recorder::CurrentRecorder(doc).DeviceName() = "/nonexistent/tty";
      return TRecorderProtocol::kKindZK131;
    });
    EXPECT_FALSE(reader.Start());
  }
  // Both attempts share ui_, so this is the total: one of them shows a message and the other ends
  // silently.
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(Listing(work_).empty());
}

}  // namespace

namespace dialog_tests {

// Adds the dialog's resources to the read-out fixture. TearDown goes in the opposite order and
// leaves the base class for last.
class ReadRecorderDlgTest : public ReadOutTest {
 protected:
  void SetUp() override {
    ReadOutTest::SetUp();
    platform::Resources().Reset();
    AddReadRecorderResources(platform::Resources().ExePack());
  }
  void TearDown() override {
    // The handlers refer to local variables of the test, so none may stay registered once the test
    // has returned.
    win::Windows().SetModalIdleHandler(nullptr);
    platform::Resources().Reset();
    ReadOutTest::TearDown();
  }
};

// Here the transfer runs in the dialog's worker, and DoModal returns once its end message has
// arrived. The result path must already be valid then.
TEST_F(ReadRecorderDlgTest, WorkerReadsUnderTheDialogWhichEndsOnItsMessage) {
  recsim::PtyRecorder sim(BrandLea(TRecorderProtocol::kKindZK131));
  TReadRecorderDlg dialog(nullptr, doc_, FoundAt(sim, TRecorderProtocol::kKindZK131));
  // Stays at -1 if the handler never gets to see the progress bar, which the last check would
  // report.
  int last_position = -1;
  win::Windows().SetModalIdleHandler([&](win::Window* modal) {
    if (auto* bar = modal != nullptr ? dynamic_cast<TReadRecorderDlg*>(modal)->Item<win::ProgressBar>(
                                           TReadRecorderDlg::kProgressId)
                                     : nullptr)
      last_position = bar->GetPos();
    return false;
  });
  EXPECT_EQ(dialog.DoModal(), TReadRecorderDlg::kResultDone);
  EXPECT_EQ(dialog.GetResultPath(), (data_ / (std::string(kBrandLea) + ".QRS")).string());
  EXPECT_GE(last_position, 0);
}

// Closing the window asks for a cancel but must not end the dialog at once, because the worker is
// still using the document and the link. DoModal returns only after the worker has stopped, and
// the recording is given up.
TEST_F(ReadRecorderDlgTest, ClosingActsAsCancelAndWaitsForTheWorker) {
  recsim::SimConfig config = BrandLea(TRecorderProtocol::kKindZK131);
  // Slows the stream down so that the transfer is still running when the handler closes the
  // dialog.
  config.throttle_bytes_per_second = 20000;
  recsim::PtyRecorder sim(config);
  TReadRecorderDlg dialog(nullptr, doc_, FoundAt(sim, TRecorderProtocol::kKindZK131));
  bool closed = false;
  win::Windows().SetModalIdleHandler([&](win::Window* modal) {
    int64_t sent = 0;
    {
      // The simulator runs alongside the test, so its model is read under its lock. The braces
      // release the lock before the message below is sent.
      const auto lock = sim.Lock();
      sent = sim.Model().StreamBytesSent();
    }
    // Waits until the first stream bytes have been sent, so that the cancel falls into the
    // transfer and not before it.
    if (closed || modal == nullptr || sent == 0) return false;
    // Set before the message goes out, so that a call of this handler during SendMessage would not
    // close the dialog a second time.
    closed = true;
    modal->SendMessage(win::kWmClose, 0, 0);
    // Still up: only the worker's end message ends it.
    EXPECT_TRUE(dialog.IsModalRunning());
    return true;
  });
  EXPECT_EQ(dialog.DoModal(), TReadRecorderDlg::kResultCancelled);
  EXPECT_TRUE(closed);
  EXPECT_EQ(dialog.GetResultPath(), "");
  EXPECT_TRUE(Listing(data_).empty());
}

}  // namespace dialog_tests
