/*
 * Checks the import of AHA records and of KEKG signal files into recordings of the program. For
 * AHA, a set of small source files is written, the import runs, and the resulting document, signal
 * file and annotation file are read back through the program's own readers or compared byte by
 * byte. For KEKG, a document is made beside the signal file, which itself stays unchanged. Both
 * groups also cover the overwrite question, failures that must leave the folders as they were, and
 * links planted under the output names. The progress object, the prompt's log, the language pack
 * and the document context keep their state between runs, so loops reset what they use.
 */
#include "tools/foreign_import.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/annotation_exchange_file.h"
#include "document/document_context.h"
#include "document/ecg_block.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "document/signal_exchange_file.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "tools/import_fixture.h"

namespace {

namespace fs = std::filesystem;
using importtest::Listing;

// Built from the identification file: its name without the last six characters, "A1201ID.DAT" to
// "A1201", then its local modification time, 5 March 2004 14:22.
constexpr const char* kRecordName = "A1201 05-03-2004 14-22 -----.QRS";

// Keeps the low 16 bits, low byte first. Negative values come out in two's complement: -5 becomes
// FB FF.
void PutLE16(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// n samples of sign * i.
std::vector<uint8_t> Ramp(int n, int sign) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) PutLE16(bytes, sign * i);
  return bytes;
}

// One 16-byte AHA annotation record.
std::vector<uint8_t> Annotation(uint8_t first, char mnemonic, uint32_t time_ms, int aux) {
  // Byte 0 is the mark, where 0xFF ends the list, and byte 1 the mnemonic.
  std::vector<uint8_t> record = {first, static_cast<uint8_t>(mnemonic)};
  // The time is split into two words with the high word first, though each word has its low byte
  // first. For 65536 + 1200 ms the words are 1 and 1200, so the bytes are 01 00 B0 04.
  PutLE16(record, static_cast<int>(time_ms >> 16));
  PutLE16(record, static_cast<int>(time_ms & 0xFFFF));
  PutLE16(record, aux);
  // Fills bytes 8 to 15 with something other than zero, so that a reader straying into them would
  // give visibly wrong values.
  record.resize(16, 0xAB);
  return record;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Three beats and the end mark. The second time needs the high word, and its auxiliary value is
// negative, so both word order and sign are put to the test.
const std::vector<uint8_t> kAnnotations =
    Concat({Annotation(0, 'N', 400, 0), Annotation(0, 'V', 65536 + 1200, -5), Annotation(0, 'A', 70000, 7),
            Annotation(0xFF, 'N', 0, 0)});

// Sets the file time from local time, because the import reads it back as the local start of the
// recording. A failed assertion here ends this helper but not the test that called it.
void SetLocalModificationTime(const fs::path& file, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // Lets mktime work out whether summer time applies; a fixed 0 would shift summer dates by an
  // hour.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

// Records the calls of the signal copy and can cancel it at a chosen step.
struct FakeProgress : tools::AhaCopyProgress {
  void Begin(const std::string& khi_name) override { begun.push_back(khi_name); }
  // The count is raised before the comparison, so cancel_at = 50 makes the 50th call return false.
  // With the default of -1 it never matches, as the count starts at 1.
  bool Step() override { return ++steps != cancel_at; }
  void End() override { ++ends; }

  int cancel_at = -1;
  std::vector<std::string> begun;
  int steps = 0;
  int ends = 0;
};

// The files of one record in the source folder; an empty name leaves that file out.
struct Record {
  std::string id = "A1201ID.DAT";
  std::string d1 = "A1201d1.dat";
  std::string d2 = "A1201d2.dat";
  std::string an = "A1201an.dat";
  // Separate from the name, because the import is still given the path when the file is missing.
  bool write_id = true;
  // The second channel is the negative of the first, so swapped channels would show in the
  // results.
  std::vector<uint8_t> channel1 = Ramp(1000, 1);
  std::vector<uint8_t> channel2 = Ramp(1000, -1);
  std::vector<uint8_t> annotations = kAnnotations;
};

class AhaImportTest : public ::testing::Test, public importtest::ImportDocFixture {
 protected:
  struct Outcome {
    // Neither of the values the tests expect, which are 1 for success and 0 for failure.
    int result = -1;
    std::string name;
    std::string error;
  };

  void Write(const Record& r) {
    if (r.write_id) {
      testsupport::WriteText(Source() / r.id, "identification");
      // Has to follow the write, which sets the modification time to now.
      SetLocalModificationTime(Source() / r.id, 2004, 3, 5, 14, 22);
    }
    if (!r.d1.empty()) testsupport::WriteBytes(Source() / r.d1, r.channel1);
    if (!r.d2.empty()) testsupport::WriteBytes(Source() / r.d2, r.channel2);
    if (!r.an.empty()) testsupport::WriteBytes(Source() / r.an, r.annotations);
  }

  Outcome Import(const Record& r, bool overwrite_all = false) {
    Outcome outcome;
    // The import takes just the path of the identification file and finds the other three by name.
    // The two numbers are the sampling rate and the microvolts per unit, which the signal file's
    // header must give back.
    outcome.result = tools::ImportAhaRecord(Doc(), (Source() / r.id).string(), overwrite_all, outcome.name,
                                            250, 2.5, outcome.error, progress_);
    return outcome;
  }

  fs::path Target(const char* extension) const {
    // Cuts the three letters "QRS" but keeps the dot, so "KHI" gives the signal file of the same
    // record.
    return Data() / (std::string(kRecordName).substr(0, std::string(kRecordName).size() - 3) + extension);
  }

  FakeProgress progress_;
};

TEST_F(AhaImportTest, ARecordBecomesADocumentWithItsSignalAndAnnotationFiles) {
  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "companions in upper case" : "companions as named");
    for (const fs::path& p : {Source(), Data()}) {
      fs::remove_all(p);
      fs::create_directories(p);
    }
    progress_ = FakeProgress();
    Record record;
    // The import derives names such as "A1201d1.dat" from the identification file; on a file
    // system that tells case apart it must also find "A1201D1.DAT".
    if (upper) record.d1 = "A1201D1.DAT", record.d2 = "A1201D2.DAT", record.an = "A1201AN.DAT";
    Write(record);
    const Outcome outcome = Import(record);
    ASSERT_EQ(outcome.result, 1) << outcome.error;
    EXPECT_EQ(outcome.name, kRecordName);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(Listing(Data()), (std::vector<std::string>{"A1201 05-03-2004 14-22 -----.KHA",
                                                         "A1201 05-03-2004 14-22 -----.KHI", kRecordName}));
    EXPECT_EQ(progress_.begun, (std::vector<std::string>{"A1201 05-03-2004 14-22 -----.KHI"}));
    // The counts in these tests fit a step of a hundredth of the samples, rounded down: 1000 / 100
    // = 10 samples a step, hence 100 steps.
    EXPECT_EQ(progress_.steps, 100);
    EXPECT_EQ(progress_.ends, 1);
    EXPECT_TRUE(Messages().empty());

    const Members document = ReadDocument(Data() / kRecordName);
    EXPECT_EQ(document.patient.surname, "A1201");
    EXPECT_EQ(document.recording.identity_text, "AHA");
    EXPECT_EQ(document.recording.start_date, document::OleDateOnly({2004, 3, 5}));
    // A time of day is stored with 30 December 1899 as its date, the zero day of OLE dates.
    EXPECT_EQ(document.recording.start_time, document::OleTimeOnly({1899, 12, 30, 14, 22, 0}));
    // The three annotations go to the annotation file; the document's own beat list stays empty.
    EXPECT_EQ(document.beats, 0);
    EXPECT_EQ(document.events, 0);
  }
}

TEST_F(AhaImportTest, TheSampleStoreAndTheBeatReaderReadTheFilesBack) {
  const Record record;
  Write(record);
  ASSERT_EQ(Import(record).result, 1);

  TSignalExchangeFile khi;
  ASSERT_TRUE(khi.ReadHeader(Target("KHI").string()));
  // Counted in frames, one sample of both channels each, not in bytes or single samples.
  EXPECT_EQ(khi.duration, 1000u);
  EXPECT_EQ(khi.rate, 250u);
  EXPECT_EQ(khi.channel_count, 2u);
  EXPECT_EQ(khi.bits_per_sample, 16u);
  EXPECT_EQ(khi.lsb, 2.5);
  EXPECT_EQ(khi.channel_names[0], "d1");
  EXPECT_EQ(khi.channel_names[1], "d2");
  EXPECT_EQ(khi.display_count, 2u);
  EXPECT_EQ(khi.display_map[0], 0);
  EXPECT_EQ(khi.display_map[1], 1);
  // Frames of the two samples, channel 1 first, copied unchanged.
  const std::vector<uint8_t> khi_bytes = importtest::ReadBytes(Target("KHI"));
  // A header of 4096 bytes, then 1000 frames of two 16-bit samples, 4 bytes a frame.
  ASSERT_EQ(khi_bytes.size(), 4096u + 4000u);
  for (size_t j = 0; j < 1000; ++j) {
    // Frame 3, for example, begins at 4096 + 12 and holds bytes 6 and 7 of both channel files.
    ASSERT_EQ(khi_bytes[4096 + j * 4], record.channel1[j * 2]) << j;
    ASSERT_EQ(khi_bytes[4096 + j * 4 + 1], record.channel1[j * 2 + 1]) << j;
    ASSERT_EQ(khi_bytes[4096 + j * 4 + 2], record.channel2[j * 2]) << j;
    ASSERT_EQ(khi_bytes[4096 + j * 4 + 3], record.channel2[j * 2 + 1]) << j;
  }
  // At 250 Hz the store takes every second frame; 2.5 microvolts are half a store unit.
  std::array<TECGBlock, 3> blocks;
  ASSERT_TRUE(khi.ReadBlock(Target("KHI").string(), 0, blocks));
  // Sample 10 comes from frame 20, whose value 20 is 50 microvolts, or 10 store units of 5
  // microvolts. The 1000 frames therefore fill 500 samples, and the rest of the block must be
  // zero.
  for (int k = 0; k < 7500; ++k) {
    ASSERT_EQ(blocks[0].samples[k], k < 500 ? k : 0) << k;
    ASSERT_EQ(blocks[1].samples[k], k < 500 ? -k : 0) << k;
  }

  std::ifstream kha(Target("KHA"), std::ios::binary);
  TAnnotationExchangeFile annotations;
  // The beat list is read from the same stream afterwards, so the header has to be read first.
  ASSERT_TRUE(annotations.ReadHeader(kha));
  EXPECT_EQ(annotations.record_count, 3u);
  TQRSList beats;
  ASSERT_TRUE(annotations.ReadBeatList(kha, beats, 250.0));
  ASSERT_EQ(beats.GetSize(), 3);
  // Times in milliseconds become sample positions at the 250 Hz passed in: 400 * 250 / 1000 = 100.
  // The later beats follow the same rule, 66736 / 4 = 16684 and 70000 / 4 = 17500.
  EXPECT_EQ(beats.GetAt(0).GetPosition(), 100);
  EXPECT_EQ(beats.GetAt(0).GetClass(), 1);
  EXPECT_EQ(beats.GetAt(1).GetPosition(), (65536 + 1200) / 4);
  // The reader translates the stored codes into its own classes: 'V' is code 5 in the annotation
  // list and class 15 here, 'A' is code 8 and class 9.
  EXPECT_EQ(beats.GetAt(1).GetClass(), 15);
  EXPECT_EQ(beats.GetAt(2).GetPosition(), 17500);
  EXPECT_EQ(beats.GetAt(2).GetClass(), 9);
  // The auxiliary values travel as they are.
  const std::vector<uint8_t> kha_bytes = importtest::ReadBytes(Target("KHA"));
  // Records are 12 bytes long with the auxiliary value in the last four, so this is the second
  // record. The 16-bit -5 must be widened with its sign, to FFFFFFFB and not 0000FFFB.
  EXPECT_EQ(platform::LoadLE32(&kha_bytes[4096 + 12 + 8]), static_cast<uint32_t>(-5));
  EXPECT_EQ(platform::LoadLE32(&kha_bytes[4096 + 24 + 8]), 7u);
}

TEST_F(AhaImportTest, TheCopyStopsAtTheLastWholeSampleOfEqualFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> channel;
    uint32_t duration;
    int steps;
  };
  // 150 samples and a stray byte make 301 bytes, of which 300 are copied. With 100 to 199 samples
  // a hundredth rounds down to 1, so 101 samples take 101 steps rather than 100.
  const Case cases[] = {
      {"an odd last byte is not copied", Concat({Ramp(150, 1), {0x7F}}), 150, 150},
      {"100 samples: steps of one", Ramp(100, 1), 100, 100},
      {"101 samples: a step more", Ramp(101, 1), 101, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    fs::create_directories(Data());
    progress_ = FakeProgress();
    Record record;
    record.channel1 = c.channel;
    // Both files get the same bytes, because channels of different sizes are refused.
    record.channel2 = c.channel;
    Write(record);
    ASSERT_EQ(Import(record, true).result, 1);
    TSignalExchangeFile khi;
    ASSERT_TRUE(khi.ReadHeader(Target("KHI").string()));
    EXPECT_EQ(khi.duration, c.duration);
    // The file may not be longer than its header says, even with an odd byte in the source.
    EXPECT_EQ(fs::file_size(Target("KHI")), 4096u + 4u * c.duration);
    EXPECT_EQ(progress_.steps, c.steps);
  }
}

TEST(AhaAnnotations, RecordsAreReadUpToTheEndMark) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> codes;
    std::vector<int32_t> times;
    std::vector<int32_t> aux;
  };
  // Codes, times and auxiliary values are parallel lists with one entry per record. After an 0xFF
  // mark nothing more is taken, even if a good record follows, while a first byte of 1 is read
  // like 0. The time is kept as a signed 32-bit number, so 0xFFFFFFFF becomes -1. An unknown
  // mnemonic still yields an entry, with code 0, but a last record of 5 bytes instead of 16 yields
  // none.
  const Case cases[] = {
      {"no records", {}, {}, {}, {}},
      {"0xFF first", Concat({Annotation(0xFF, 'N', 10, 1), Annotation(0, 'N', 20, 2)}), {}, {}, {}},
      {"the high word first", Concat({Annotation(1, 'N', 0x0001'0002, -5)}), {1}, {65538}, {-5}},
      {"a time past 2^31 ms wraps", Concat({Annotation(0, 'N', 0xFFFF'FFFF, 0)}), {1}, {-1}, {0}},
      {"the mnemonics",
       Concat({Annotation(0, 'V', 1, 0), Annotation(0, 'A', 2, 0), Annotation(0, '|', 3, 0),
               Annotation(0, 'r', 4, 0), Annotation(0, '/', 5, 0), Annotation(0, 'S', 6, 0),
               Annotation(0, 'F', 7, 0), Annotation(0, 'a', 8, 0)}),
       {5, 8, 16, 41, 12, 9, 6, 4},
       {1, 2, 3, 4, 5, 6, 7, 8},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"both spellings of the wave marks",
       Concat({Annotation(0, '(', 1, 0), Annotation(0, '`', 2, 0), Annotation(0, ')', 3, 0),
               Annotation(0, '\'', 4, 0)}),
       {39, 39, 40, 40},
       {1, 2, 3, 4},
       {0, 0, 0, 0}},
      {"characters that name nothing",
       Concat({Annotation(0, 'z', 1, 0), Annotation(0, '\0', 2, 0)}),
       {0, 0},
       {1, 2},
       {0, 0}},
      {"a record cut short is not taken",
       Concat({Annotation(0, 'N', 1, 0), {0, 'V', 0, 0, 1}}),
       {1},
       {1},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built from iterators, since the records contain zero bytes at which a C string would end.
    std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
    const tools::AhaAnnotations read = tools::ReadAhaAnnotations(in);
    EXPECT_EQ(read.codes, c.codes);
    EXPECT_EQ(read.times, c.times);
    EXPECT_EQ(read.aux, c.aux);
  }
}

TEST_F(AhaImportTest, AnAnnotationFileEndingAtOnceGivesAnEmptyAnnotationFile) {
  Record record;
  record.annotations = Annotation(0xFF, 'N', 0, 0);
  Write(record);
  ASSERT_EQ(Import(record).result, 1);
  const std::vector<uint8_t> kha = importtest::ReadBytes(Target("KHA"));
  // Just the header, with no records behind it.
  ASSERT_EQ(kha.size(), 4096u);
  // The record count in the header.
  EXPECT_EQ(platform::LoadLE32(&kha[12]), 0u);
  // Which the reader refuses: such a record has no reference annotations.
  std::ifstream in(Target("KHA"), std::ios::binary);
  TAnnotationExchangeFile reader;
  EXPECT_FALSE(reader.ReadHeader(in));
}

// The error, in the program's language, becomes the record's line in the import's results.
TEST_F(AhaImportTest, AFailedImportLeavesNothingBehind) {
  const std::string source = Source().string() + "/";
  struct Case {
    const char* name;
    // Spoils a good record in one respect, so the error can have no other cause.
    std::function<void(Record&)> change;
    std::string error;
    std::string german;
    std::string record_name;
  };
  // The last column shows how far the import got: before the record name is built, the name of the
  // identification file is returned. Six characters are cut whatever they are, so "A1201.DAT"
  // leaves "A12" and the import looks for "A12d1.dat", which is not there. Clearing d2 or an
  // leaves that file out altogether.
  const Case cases[] = {
      {"no identification file", [](Record& r) { r.write_id = false; }, "Error in AHA File",
       "Fehler in der AHA-Datei", "A1201ID.DAT"},
      {"a name under 6 characters", [](Record& r) { r.id = "D.DAT"; }, "Error in AHA File",
       "Fehler in der AHA-Datei", "D.DAT"},
      {"a name not ending in ID.DAT", [](Record& r) { r.id = "A1201.DAT"; },
       "Error in AHA File " + source + "A12d1.dat", "Fehler in der AHA-Datei " + source + "A12d1.dat",
       "A12 05-03-2004 14-22 -----.QRS"},
      {"no channel 2", [](Record& r) { r.d2.clear(); }, "Error in AHA File " + source + "A1201d2.dat",
       "Fehler in der AHA-Datei " + source + "A1201d2.dat", kRecordName},
      {"channels of different lengths", [](Record& r) { r.channel2 = Ramp(999, 1); },
       "AHA Data Files differnt size", "AHA-Datendateien unterschiedlich groß", kRecordName},
      {"99 samples per channel",
       [](Record& r) {
         // A hundredth of 99 rounds down to 0, so no step size is left; 100 samples are the least
         // that can be imported.
         r.channel1 = Ramp(99, 1);
         r.channel2 = Ramp(99, 1);
       },
       "Error in AHA File", "Fehler in der AHA-Datei", kRecordName},
      {"empty channel files",
       [](Record& r) {
         // Clears the contents and not the name, so both files exist with no bytes and pass the
         // comparison of sizes.
         r.channel1.clear();
         r.channel2.clear();
       },
       "Error in AHA File", "Fehler in der AHA-Datei", kRecordName},
      {"no annotation file", [](Record& r) { r.an.clear(); }, "Error opening ANN File",
       "Fehler beim Öffnen der ANN-Datei", kRecordName},
  };
  platform::ResourcePack german("ZK470Ger");
  for (const Case& c : cases) {
    for (const bool in_german : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (in_german ? ", German" : ""));
      // The source folder is emptied for each run, but the target folder is not: a file left by an
      // earlier failure would show up in the listing.
      fs::remove_all(Source());
      fs::create_directories(Source());
      Record record;
      c.change(record);
      Write(record);
      progress_ = FakeProgress();
      platform::Resources().SetLanguagePack(in_german ? &german : nullptr);
      const Outcome outcome = Import(record);
      platform::Resources().SetLanguagePack(nullptr);
      EXPECT_EQ(outcome.result, 0);
      EXPECT_EQ(outcome.error, in_german ? c.german : c.error);
      EXPECT_EQ(outcome.name, c.record_name);
      EXPECT_TRUE(Listing(Data()).empty());
      // Some cases fail before the copy begins and some after it. Either way every Begin needs its
      // End, or a progress display would stay open.
      EXPECT_EQ(progress_.ends, static_cast<int>(progress_.begun.size()));
    }
  }
}

TEST_F(AhaImportTest, ACancelledOrFailedImportKeepsTheFilesThatWereThere) {
  const Record record;
  Write(record);
  for (const char* extension : {"KHI", "KHA"})
    testsupport::WriteText(Target(extension), std::string("old ") + extension);

  // Halfway, as 1000 samples take 100 steps.
  progress_.cancel_at = 50;
  Outcome outcome = Import(record, true);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.error, "Error writing KHI Data Files");
  EXPECT_EQ(progress_.steps, 50);
  EXPECT_EQ(progress_.ends, 1);
  // The old files are still there, and neither a document nor a temporary file has joined them.
  EXPECT_EQ(Listing(Data()), (std::vector<std::string>{"A1201 05-03-2004 14-22 -----.KHA",
                                                       "A1201 05-03-2004 14-22 -----.KHI"}));
  EXPECT_EQ(importtest::ReadBytes(Target("KHI")), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'K', 'H', 'I'}));
  EXPECT_EQ(importtest::ReadBytes(Target("KHA")), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'K', 'H', 'A'}));

  // A document that may not be replaced stops the import before anything is written.
  testsupport::WriteText(Target("QRS"), "old QRS");
  // Replaces all permissions, so nobody may write the file.
  fs::permissions(Target("QRS"), fs::perms::owner_read | fs::perms::group_read);
  progress_ = FakeProgress();
  // Overwriting is allowed here, so it is the missing write permission that stops the import and
  // not an answer.
  outcome = Import(record, true);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.error, "Error Writing QRS File");
  // The copy of the signal never began, so the check of the document comes before it.
  EXPECT_TRUE(progress_.begun.empty());
  EXPECT_EQ(Listing(Data()).size(), 3u);
  EXPECT_EQ(importtest::ReadBytes(Target("KHI")), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'K', 'H', 'I'}));
  EXPECT_EQ(importtest::ReadBytes(Target("QRS")), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'Q', 'R', 'S'}));
  // With the add option the read bits stay; the default would replace them.
  fs::permissions(Target("QRS"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(AhaImportTest, AnExistingDocumentIsReplacedAsTheOverwriteFlagAndTheUserSay) {
  struct Case {
    const char* name;
    bool overwrite_all;
    std::optional<int> answer;  // nullopt: no question
    int result;
  };
  const Case cases[] = {
      {"overwrite all: no question", true, std::nullopt, 1},
      {"asked, Yes", false, win::kIdYes, 1},
      {"asked, No", false, win::kIdNo, 0},
  };
  const Record record;
  Write(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    fs::create_directories(Data());
    // Not a readable document, so reading a surname from it later proves that it was replaced.
    testsupport::WriteText(Target("QRS"), "analysed");
    prompt_.ClearLog();
    // An answer is queued only where a question is expected.
    if (c.answer) prompt_.QueueAnswer(*c.answer);
    const Outcome outcome = Import(record, c.overwrite_all);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(Messages(), c.answer ? std::vector<std::string>{std::string("File ") + kRecordName +
                                                              " already exists !\n\nOverwrite ?"}
                                   : std::vector<std::string>{});
    if (c.result == 1) {
      EXPECT_EQ(ReadDocument(Target("QRS")).patient.surname, "A1201");
      EXPECT_EQ(Listing(Data()).size(), 3u);
    } else {
      EXPECT_EQ(outcome.error, std::string("Did not overwrite file - ") + kRecordName);
      // After No, neither the signal nor the annotation file may be written: they would not belong
      // to the document that was kept.
      EXPECT_EQ(Listing(Data()), (std::vector<std::string>{kRecordName}));
      EXPECT_EQ(importtest::ReadBytes(Target("QRS")),
                (std::vector<uint8_t>{'a', 'n', 'a', 'l', 'y', 's', 'e', 'd'}));
    }
  }
}

// A link planted under a name the import writes is replaced by the written file (under the link's
// spelling); what it names is never written, and nothing is made where a dangling one points.
TEST_F(AhaImportTest, ALinkUnderANameItWritesIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    const char* extension;  // as the link spells it
    bool dangling;
  };
  constexpr Case kCases[] = {
      {"document, to a file elsewhere", "QRS", false},    {"document, dangling", "QRS", true},
      {"signal, to a file elsewhere", "KHI", false},      {"signal, dangling, other case", "khi", true},
      {"annotations, to a file elsewhere", "KHA", false}, {"annotations, dangling", "KHA", true},
  };
  const Record record;
  Write(record);
  const fs::path elsewhere = Source().parent_path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& folder : {Data(), elsewhere}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteText(outside, "old");
    const fs::path link = Target(c.extension);
    fs::create_symlink(outside, link);
    // Overwrites without asking, because a link to an existing file would otherwise count as an
    // existing document.
    const Outcome outcome = Import(record, true);
    EXPECT_EQ(outcome.result, 1) << outcome.error;
    EXPECT_FALSE(fs::is_symlink(link));
    // With the link spelled "khi", a new "KHI" beside it would make four files.
    EXPECT_EQ(Listing(Data()).size(), 3u);
    for (const char* extension : {"QRS", "KHI", "KHA"})
      EXPECT_TRUE(document::ExistingFile(Target(extension).string())) << extension;
    // Looked up regardless of case and then read in full, so the replaced link has to hold a whole
    // document.
    EXPECT_EQ(ReadDocument(document::ExistingFile(Target("QRS").string()).value()).patient.surname, "A1201");
    if (c.dangling)
      EXPECT_TRUE(Listing(elsewhere).empty());
    else
      EXPECT_EQ(importtest::ReadBytes(outside), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

// KEKG files

class KekgImportTest : public ::testing::Test, public importtest::ImportDocFixture {};

TEST_F(KekgImportTest, TheDocumentGoesBesideTheSignalFile) {
  struct Case {
    const char* file;
    const char* document;
    const char* surname;
  };
  // The surname is the file name without its extension, cut to 20 characters. The last name has
  // three letters of two UTF-8 bytes, so its 20 characters take 23 bytes; a cut at 20 bytes would
  // end at "d" instead of "dens". The literals are split after \xBC because the following "d" and
  // "e" are hex digits and would be read as part of the escape.
  const Case cases[] = {
      {"AHA1201.552", "AHA1201.QRS", "AHA1201"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY.252", "ABCDEFGHIJKLMNOPQRSTUVWXY.QRS", "ABCDEFGHIJKLMNOPQRST"},
      // Twenty characters, not twenty bytes.
      {"\xC3\x84rztin M\xC3\xBCller-L\xC3\xBC"
       "denscheid.2C3",
       "\xC3\x84rztin M\xC3\xBCller-L\xC3\xBC"
       "denscheid.QRS",
       "\xC3\x84rztin M\xC3\xBCller-L\xC3\xBC"
       "dens"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> signal = Ramp(300, 1);
    testsupport::WriteBytes(Source() / c.file, signal);
    std::string error;
    ASSERT_TRUE(tools::ImportKEKGFile(Doc(), (Source() / c.file).string(), false, error)) << error;
    EXPECT_EQ(error, "");
    const Members document = ReadDocument(Source() / c.document);
    EXPECT_EQ(document.patient.surname, c.surname);
    EXPECT_EQ(document.recording.identity_text, "      ");
    EXPECT_EQ(document.beats, 0);
    // The import makes a document and leaves the signal as it was.
    EXPECT_EQ(importtest::ReadBytes(Source() / c.file), signal);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(KekgImportTest, TheNewDocumentDoesNotTakeTheChannelsOfTheOpenRecording) {
  // A three-channel recording open, analysed on its first and third channel.
  document::DocumentContext& context = document::Context();
  context.g_RecordingChannels = {3, 3, {0, 1, 2}};
  context.g_AnalysisChannels = {2, 2, {0, 2, 0}};
  context.g_STChannels = {2, 2, {2, 0, 0}};
  // A copy to compare with, as context is a reference to the shared object the import could
  // change.
  const document::DocumentContext open = context;
  testsupport::WriteBytes(Source() / "AHA1201.552", Ramp(300, 1));
  std::string error;
  ASSERT_TRUE(tools::ImportKEKGFile(Doc(), (Source() / "AHA1201.552").string(), false, error)) << error;
  EXPECT_EQ(context.g_AnalysisChannels, open.g_AnalysisChannels);
  EXPECT_EQ(context.g_STChannels, open.g_STChannels);
  (void)ReadDocument(Source() / "AHA1201.QRS");
  // Reading the new document, unlike importing it, does set the shared channels: two recorded, and
  // the first two used for both the analysis and the ST evaluation.
  EXPECT_EQ(context.g_RecordingChannels.count, 2);
  EXPECT_EQ(context.g_AnalysisChannels, (document::ChannelSet{2, 2, {0, 1, 0}}));
  EXPECT_EQ(context.g_STChannels, (document::ChannelSet{2, 2, {0, 1, 0}}));
}

TEST_F(KekgImportTest, AnExistingDocumentIsReplacedAsTheOverwriteFlagAndTheUserSay) {
  const fs::path signal = Source() / "AHA1201.552";
  const fs::path document = Source() / "AHA1201.QRS";
  testsupport::WriteBytes(signal, Ramp(300, 1));
  struct Case {
    const char* name;
    bool overwrite_all;
    std::optional<int> answer;
    bool result;
  };
  const Case cases[] = {
      {"overwrite all: no question", true, std::nullopt, true},
      {"asked, Yes", false, win::kIdYes, true},
      {"asked, No", false, win::kIdNo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since a case that overwrites leaves a real document behind.
    testsupport::WriteText(document, "analysed");
    prompt_.ClearLog();
    if (c.answer) prompt_.QueueAnswer(*c.answer);
    std::string error;
    EXPECT_EQ(tools::ImportKEKGFile(Doc(), signal.string(), c.overwrite_all, error), c.result);
    // The question names the full path here, while the AHA import names just the file.
    EXPECT_EQ(Messages(), c.answer ? std::vector<std::string>{"File " + document.string() +
                                                              " already exists !\n\nOverwrite ?"}
                                   : std::vector<std::string>{});
    if (c.result) {
      EXPECT_EQ(ReadDocument(document).patient.surname, "AHA1201");
    } else {
      EXPECT_EQ(error, "Did not overwrite file - " + document.string());
      EXPECT_EQ(importtest::ReadBytes(document),
                (std::vector<uint8_t>{'a', 'n', 'a', 'l', 'y', 's', 'e', 'd'}));
    }
  }
}

// A link planted under the document's name is replaced; what it names is never written, and nothing
// is made where a dangling one points.
TEST_F(KekgImportTest, ALinkUnderTheDocumentNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    const char* document;  // as the link spells it
    bool dangling;
    std::optional<int> answer;  // nullopt: no question
  };
  // A dangling link counts as no document, so nothing is asked, whereas a link to an existing file
  // brings the usual question.
  const Case cases[] = {
      {"to a file elsewhere, asked", "AHA1201.QRS", false, win::kIdYes},
      {"dangling", "AHA1201.QRS", true, std::nullopt},
      {"dangling, other case", "AHA1201.qrs", true, std::nullopt},
  };
  const fs::path signal = Source() / "AHA1201.552";
  testsupport::WriteBytes(signal, Ramp(300, 1));
  const fs::path elsewhere = Source().parent_path() / "elsewhere";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteText(outside, "analysed");
    const fs::path link = Source() / c.document;
    fs::remove(link);
    fs::create_symlink(outside, link);
    prompt_.ClearLog();
    if (c.answer) prompt_.QueueAnswer(*c.answer);
    std::string error;
    EXPECT_TRUE(tools::ImportKEKGFile(Doc(), signal.string(), false, error)) << error;
    EXPECT_EQ(Messages().size(), c.answer ? 1u : 0u);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadDocument(link).patient.surname, "AHA1201");
    // One document under the link's spelling: "AHA1201.qrs" is replaced and no "AHA1201.QRS"
    // appears beside it.
    EXPECT_EQ(Listing(Source()), (std::vector<std::string>{"AHA1201.552", c.document}));
    if (c.dangling)
      EXPECT_TRUE(Listing(elsewhere).empty());
    else
      EXPECT_EQ(importtest::ReadBytes(outside),
                (std::vector<uint8_t>{'a', 'n', 'a', 'l', 'y', 's', 'e', 'd'}));
    // The next case may spell the name differently, and the removal at its start would then miss
    // this file.
    fs::remove(link);
  }
}

TEST_F(KekgImportTest, ADocumentThatCannotBeWrittenIsAnError) {
  struct Case {
    const char* name;
    const char* file;
    const char* document;
  };
  // A file chosen as the signal would be replaced by its own document.
  const Case cases[] = {{"a read-only document", "AHA1201.552", "AHA1201.QRS"},
                        {"a document chosen as the signal", "AHA1201.QRS", "AHA1201.QRS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Source());
    fs::create_directories(Source());
    testsupport::WriteBytes(Source() / c.file, Ramp(300, 1));
    // In the second case the signal is its own document, so there is no other file to write or
    // protect.
    if (std::string(c.file) != c.document) {
      testsupport::WriteText(Source() / c.document, "analysed");
      fs::permissions(Source() / c.document, fs::perms::owner_read);
    }
    const std::vector<uint8_t> before = importtest::ReadBytes(Source() / c.document);
    std::string error;
    // Overwrites without asking, which shows that the flag overrules neither the read-only file
    // nor the protection of the signal.
    EXPECT_FALSE(tools::ImportKEKGFile(Doc(), (Source() / c.file).string(), true, error));
    EXPECT_EQ(error, "Error Writing QRS File");
    EXPECT_EQ(importtest::ReadBytes(Source() / c.document), before);
    // The count also shows that no temporary file is left after the failure.
    EXPECT_EQ(Listing(Source()).size(), std::string(c.file) != c.document ? 2u : 1u);
    fs::permissions(Source() / c.document, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace
