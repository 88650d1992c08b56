/*
 * Exercises the path between recorder card images and stored recordings in both directions. Most
 * tests build an image in memory, plant it in a temporary folder, convert it and compare the data
 * folder, the work folder, the exit code and the message with what is expected; successful results
 * are read back through the record classes. The fixture holds one document, one set of options and
 * one progress script for a whole test, while the channel sets live in the global document
 * context, so tests copy that context before converting. The plain tests cover the opposite way,
 * from patient and recording data to an image file, and the check for incomplete patient data.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "document/document_context.h"
#include "document/record_format.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "recorder/link_swap.h"
#include "recorder/raw/raw_converter.h"
#include "recorder/raw/raw_file_header.h"
#include "recorder/raw/raw_image.h"
#include "recorder/raw/raw_image_writer.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recording_naming.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using doctest::ReadBytes;

// Steps the conversion like the progress window and cancels after a chosen number of steps.
class ScriptedProgress : public RawCopyProgress {
 public:
  void Begin(int count) override { steps_announced = count; }
  // Steps count from 1 because the increment comes first: with cancel_after = 2 the first call
  // returns true and the second false. The default of -1 is never reached by the rising counter,
  // so such a run is not cancelled.
  bool Step() override { return ++steps != cancel_after; }
  void End() override { ++ended; }

  // Stays at -1 until Begin is called, which keeps "no copy began" apart from a copy that
  // announced 0 steps, as an empty ECG area does.
  int steps_announced = -1;
  int steps = 0;
  int cancel_after = -1;
  // Counted rather than flagged, so that a test can see that End came exactly once, after a cancel
  // as well as after a full copy.
  int ended = 0;
};

// Name, birth date and number come back in the expected texts of several tests. The age agrees
// with the default recording date: from 15 June 1950 to 8 December 2004 it is 54 full years.
TPatientBlockFields BrandLea() {
  TPatientBlockFields fields;
  fields.pat_nr = "4711";
  fields.last_name = "Brand";
  fields.first_name = "Lea";
  fields.date_of_birth = document::OleDateOnly({1950, 6, 15});
  fields.age = 54;
  fields.race = 1;
  fields.sex = 1;
  fields.height = 168;
  fields.weight = 61;
  fields.pace_maker = 0;
  return fields;
}

// Date and time end up in the name of the recording, "08-12-2004 14-30", which tests spell out
// literally. The version is a parameter because it decides whether the converter looks at the
// address block.
TRecordingBlockFields CardRecording(std::string dev_version = "V1.20") {
  TRecordingBlockFields fields;
  fields.recording_date = document::OleDateOnly({2004, 12, 8});
  platform::LocalDateTime start;
  start.hour = 14;
  start.minute = 30;
  fields.recording_time = document::OleTimeOnly(start);
  fields.recording_type = 7;
  fields.dev_type = "ZK-131";
  fields.dev_version = std::move(dev_version);
  fields.recording_pace_maker = 1;
  fields.dev_serial = "123";
  return fields;
}

// The voice area: a header carrying n and the n sample bytes.
std::vector<uint8_t> VoiceArea(const std::vector<uint8_t>& samples,
                               std::optional<uint32_t> n = std::nullopt) {
  TRawVoiceHeader voice;
  voice.VoicFreq = 8000;
  // A given n replaces the true count, so that the header can disagree with the bytes behind it:
  // VoiceArea({1, 2}, 600) announces 600 samples and carries 2.
  voice.VoicNSample = n.value_or(static_cast<uint32_t>(samples.size()));
  const auto head = voice.Pack();
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

// A card image as a recorder lays it out: header, patient and recording blocks, ECG area, then the
// address block and the voice area when there are any, and a sector of slack at the end.
struct CardImage {
  TPatientBlockFields patient = BrandLea();
  TRecordingBlockFields recording = CardRecording();
  std::optional<TAddressBlockFields> address;
  uint16_t file_version = kRawFileVersionWithAddress;
  std::vector<uint8_t> ecg = std::vector<uint8_t>(3000, 0x5A);
  std::optional<std::vector<uint8_t>> voice;
  // Runs after the real addresses and sizes are filled in and before the header is packed, so
  // whatever it sets is what the converter finds, even where it contradicts the layout.
  std::function<void(TRawFileHeader&)> tweak;

  // The header space is reserved first and filled last, because the header needs the addresses of
  // parts that are appended in between. Nothing in the image is changed by this, so one CardImage
  // can be planted repeatedly.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(kRawHeaderSize);
    // Returns the offset the part starts at, which is the size before the insertion. The first
    // part, the patient block, therefore gets the address kRawHeaderSize.
    const auto put = [&bytes](std::span<const uint8_t> part) {
      const auto at = static_cast<uint32_t>(bytes.size());
      bytes.insert(bytes.end(), part.begin(), part.end());
      return at;
    };
    TRawFileHeader header;
    header.RawFileVersion = file_version;
    header.RawPatBlockSize = header.RawRecBlockSize = kMaxRawFileBlockSize;
    header.RawPatBlockAddr = put(TRecorderBlocks::PackPatientBlock(patient));
    header.RawRecBlockAddr = put(TRecorderBlocks::PackRecordingBlock(recording));
    header.RawEcgBlockAddr = put(ecg);
    header.RawEcgBlockSize = static_cast<uint32_t>(ecg.size());
    // The block is packed in the layout of kRawFileVersionWithAddress whatever file_version says.
    // A test can thus change the version in the header alone and see the converter ignore a block
    // that is otherwise well formed.
    if (address) {
      header.RawFlexBlockAddr[0] =
          put(TRecorderBlocks::PackAddressBlock(kRawFileVersionWithAddress, *address));
      header.RawFlexBlockSize[0] = kMaxRawFileBlockSize;
    }
    if (voice) header.RawVoicBlockAddr = put(*voice);
    // A voice area of a few bytes at the very end of the file would not have a whole sector behind
    // its address, and the converter answers that with a read error. The slack prevents this; one
    // refusal case cuts it away on purpose.
    bytes.resize(bytes.size() + kRawHeaderSize, 0);
    if (tweak) tweak(header);
    const auto packed = header.Pack();
    std::copy(packed.begin(), packed.end(), bytes.begin());
    return bytes;
  }
};

// The records a ".QRS" holds, read back the way the document reads them.
struct StoredRecords {
  TPatientData patient;
  TRecordingData recording;
  // The counts start at -1 so that an empty list, which gives 0, differs from a list that was not
  // read.
  int beats = -1;
  int events = -1;
};

class RawConversion : public doctest::DocFixture {
 protected:
  // Data and work folders are kept apart so that a test can tell a finished conversion, which
  // normally leaves the work folder empty, from a refused one, which leaves the data folder empty.
  void SetUp() override {
    DocFixture::SetUp();
    data_ = temp_.Path() / "Data";
    work_ = temp_.Path() / "Work";
    fs::create_directories(data_);
    fs::create_directories(work_);
    doc_->SetDataDirectory(data_.string());
    doc_->SetWorkDirectory(work_.string());
    // The options hold a pointer to the member, so its counters carry over from one Convert to the
    // next within a test. Begin overwrites steps_announced, whereas steps and ended add up.
    options_.progress = &progress_;
  }

  std::string Plant(const CardImage& image, const std::string& name = "CARD.RAW") {
    return temp_.Write(name, image.Bytes());
  }

  // Passes the options as they are at the moment of the call, so a test can exchange a hook or the
  // allocator between two conversions.
  RawConvertResult Convert(const std::string& raw) { return ConvertRawFile(*doc_, raw, options_); }

  StoredRecords ReadRecords(const std::string& qrs) {
    const std::vector<uint8_t> bytes = ReadBytes(qrs);
    platform::ArchiveReader ar(bytes, qrs);
    StoredRecords stored{TPatientData(clock_), TRecordingData(clock_)};
    // The archive is read front to back without names or offsets, so the four loads must keep this
    // order: patient, recording, beats, events. Swapping two of them would interpret the bytes of
    // one record as another.
    stored.patient.Load(ar);
    stored.recording.Load(ar);
    TQRSList beats;
    beats.Load(ar);
    TEventList events;
    events.Load(ar);
    stored.beats = beats.GetSize();
    stored.events = events.GetSize();
    return stored;
  }

  static std::string Sibling(const std::string& qrs, const char* extension) {
    return fs::path(qrs).replace_extension(extension).string();
  }

  // The names come in the order the directory yields them, which is unspecified. Tests therefore
  // check only whether the list is empty.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path data_;
  fs::path work_;
  ScriptedProgress progress_;
  RawConvertOptions options_;
};

TEST_F(RawConversion, CardImageBecomesRecordingWithSamplesVoiceAndRecords) {
  CardImage image;
  image.address = TAddressBlockFields{"Lindenweg 4\r\n8000 Zürich", "044 123 45 67", "3B"};
  // Three sample bytes make both optional areas present in one image, so this test passes through
  // the address, ECG and voice handling in a single conversion.
  image.voice = VoiceArea({10, 12, 9});
  const std::string raw = Plant(image);
  const std::vector<uint8_t> raw_before = ReadBytes(raw);

  const RawConvertResult result = Convert(raw);

  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(fs::path(result.recording_path).parent_path(), data_);
  // Last name, first name, date with the day first, and time, joined with hyphens where the
  // displayed texts have dots and a colon.
  EXPECT_EQ(fs::path(result.recording_path).stem().string(), "Brand Lea 08-12-2004 14-30 -----");
  EXPECT_EQ(ReadBytes(Sibling(result.recording_path, ".CMP")), image.ecg);
  // Three stored bytes carry two sound samples of one byte each after the 44-byte wave head.
  EXPECT_EQ(fs::file_size(Sibling(result.recording_path, ".PID")), 44u + 2u);
  EXPECT_EQ(ReadBytes(raw), raw_before) << "the card image is only read";
  EXPECT_TRUE(WorkFiles().empty());

  const StoredRecords stored = ReadRecords(result.recording_path);
  EXPECT_EQ(stored.patient.surname, "Brand");
  EXPECT_EQ(stored.patient.first_name, "Lea");
  EXPECT_EQ(stored.patient.patient_id, "4711");
  EXPECT_EQ(stored.patient.GetBirthDateText(), "15.06.1950");
  EXPECT_EQ(stored.patient.sex, 1);
  EXPECT_EQ(stored.patient.height, 168.0);
  EXPECT_EQ(stored.patient.address, "Lindenweg 4\r\n8000 Zürich");
  EXPECT_EQ(stored.patient.telephone, "044 123 45 67");
  EXPECT_EQ(stored.patient.station, "3B");
  EXPECT_EQ(stored.recording.GetStartDateText(), "08.12.2004");
  EXPECT_EQ(stored.recording.GetStartTimeText(), "14:30");
  EXPECT_EQ(stored.recording.pacemaker_recording, 1);
  EXPECT_EQ(stored.recording.identity_text, "ZK-131 V1.20 123");
  EXPECT_EQ(stored.beats, 0);
  EXPECT_EQ(stored.events, 0);
  EXPECT_EQ(progress_.steps_announced, 2) << "one chunk of ECG, one of voice";
  EXPECT_EQ(progress_.ended, 1);
}

TEST_F(RawConversion, WriterImageRoundTripsThroughTheConversion) {
  TPatientData patient(clock_);
  patient.surname = "Brand";
  patient.first_name = "Lea";
  patient.patient_id = "4711";
  patient.birth_date = document::OleDateOnly({1950, 6, 15});
  patient.sex = 2;
  patient.height = 180;
  patient.weight = 75;
  TRecordingData recording(clock_);
  recording.start_date = document::OleDateOnly({2004, 12, 8});
  // Taken from the card fixture so that the time is the same 14:30 in the same stored form,
  // without building it a second time.
  recording.start_time = CardRecording().recording_time;
  recording.identity_text = "ZK-131 V1.20 123";
  // Whatever recorder was identified last has nothing to do with this recording's image.
  doc_->GetRecorderIdentification().texts = {"/dev/ttyUSB0", "ZK-130", "V0.99", "999"};

  const RawImageBlocks blocks = BlocksOfRecording(patient, recording, clock_);
  const std::vector<uint8_t> samples = doctest::CmpBytes(3);
  const std::string cmp = temp_.Write("SOURCE.CMP", samples);
  const std::string raw = temp_.File("ZK131ECG.RAW");
  const TRawImageWriter writer(blocks.patient, blocks.recording, 4096);
  ASSERT_TRUE(writer.WriteFromFile(raw, cmp, [](int, int) { return true; }));

  const RawConvertResult result = Convert(raw);

  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(ReadBytes(Sibling(result.recording_path, ".CMP")), samples);
  // The image writer is given patient block, recording block and ECG samples but no voice, so the
  // conversion must not invent a sound file.
  EXPECT_FALSE(fs::exists(Sibling(result.recording_path, ".PID")));
  const StoredRecords stored = ReadRecords(result.recording_path);
  TPatientData expected_patient(clock_);
  TRecordingData expected_recording(clock_);
  // The expected records are made from the packed blocks instead of the original objects, because
  // only what fits into the blocks can survive the trip. The empty braces stand for the address
  // fields, which this image does not carry.
  TRecorderBlocks::StoreInRecords(TRecorderBlocks::UnpackPatientBlock(blocks.patient, clock_), {},
                                  TRecorderBlocks::UnpackRecordingBlock(blocks.recording, clock_),
                                  expected_patient, expected_recording);
  EXPECT_TRUE(stored.patient == expected_patient);
  EXPECT_TRUE(stored.recording == expected_recording);
  // Literal values are checked as well, since the comparison above uses the same unpacking code on
  // both sides and would not notice a loss that happens in both.
  EXPECT_EQ(stored.recording.identity_text, "ZK-131 V1.20 123");
  EXPECT_EQ(stored.patient.surname, "Brand");
  EXPECT_EQ(stored.patient.sex, 2);
}

TEST_F(RawConversion, VoiceAndAddressBlockVariants) {
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> voice;
    std::string dev_version;
    uint16_t file_version;
    bool want_pid;
    // The station stands for the whole address block: "3B" shows that the block was read, an empty
    // text that it was passed over.
    const char* want_station;
  };
  // Each image built from this table contains an address block. It is used with file version 2 and
  // version text "V1.20"; "0.99b", "1.20" or file version 1 drop the address, yet the conversion
  // still succeeds. Voice works likewise: no area or no samples means no ".PID", while a single
  // sample byte is enough for one.
  const std::vector<Case> cases = {
      {"no voice area", std::nullopt, "V1.20", 2, false, "3B"},
      {"voice header all zero", std::vector<uint8_t>(20, 0), "V1.20", 2, false, "3B"},
      // Sound needs samples: a header without any is a recording without voice, not a failure.
      {"voice header without samples", VoiceArea({}, 0), "V1.20", 2, false, "3B"},
      {"one sample byte", VoiceArea({7}), "V1.20", 2, true, "3B"},
      {"old firmware has no address block", std::nullopt, "0.99b", 2, false, ""},
      {"version without its leading character", std::nullopt, "1.20", 2, false, ""},
      {"address block of another layout", std::nullopt, "V1.20", 1, false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardImage image;
    // A different last name for each case gives each recording its own file name. With equal names
    // the second conversion would open the first recording again and its own image would go
    // untested.
    image.patient.last_name = "Case" + std::to_string(n++);
    image.recording = CardRecording(c.dev_version);
    image.address = TAddressBlockFields{"Street 1", "0123", "3B"};
    image.file_version = c.file_version;
    image.voice = c.voice;

    const RawConvertResult result = Convert(Plant(image));

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(fs::exists(Sibling(result.recording_path, ".PID")), c.want_pid);
    EXPECT_EQ(ReadRecords(result.recording_path).patient.station, c.want_station);
    EXPECT_TRUE(WorkFiles().empty());
  }
}

TEST_F(RawConversion, RefusedImagesGiveTheirMessageAndExitCode) {
  // Builds an otherwise valid card and changes header fields only, so a refusal can be traced to
  // the one field the case names.
  const auto tweaked = [](std::function<void(TRawFileHeader&)> tweak) {
    CardImage image;
    image.tweak = std::move(tweak);
    return image.Bytes();
  };
  std::vector<uint8_t> short_image = {0x02, 0x90, 0, 0};
  // The length is what matters here: 300 bytes end before the header does, and the expected
  // message is the read error instead of "not valid".
  short_image.resize(300, 0);
  CardImage short_voice;
  short_voice.voice = VoiceArea({1, 2});
  std::vector<uint8_t> short_voice_bytes = short_voice.Bytes();
  short_voice_bytes.erase(short_voice_bytes.end() - 500,
                          short_voice_bytes.end());  // 12 bytes left behind the voice
  CardImage long_voice;
  // The slack still leaves a whole sector behind the voice address, so reading the voice header
  // succeeds. Only the count is wrong: 600 samples are announced, but the 2 real ones and the
  // slack together are fewer.
  long_voice.voice = VoiceArea({1, 2}, 600);
  CardImage empty_address;
  empty_address.address = TAddressBlockFields{};
  // The address in the header still points to a block inside the file; just its size is 0. A check
  // of the file bounds alone would accept that.
  empty_address.tweak = [](TRawFileHeader& h) { h.RawFlexBlockSize[0] = 0; };

  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> bytes;  // nullopt: no file
    const char* format;
    int exit_code;
  };
  // Exit code 21 goes with images that cannot be read or carry the wrong ident, 22 with headers
  // whose addresses and sizes do not fit. The voice samples have a message of their own under the
  // same code 22.
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, "Error reading RawFile %s !", 21},
      {"empty file", std::vector<uint8_t>{}, "Error reading RawFile %s !", 21},
      {"shorter than the header", short_image, "Error reading RawFile %s !", 21},
      {"wrong ident", tweaked([](TRawFileHeader& h) { h.ident_code = 0x9003; }), "RawFile %s not valid!", 21},
      {"ECG end past 2^32", tweaked([](TRawFileHeader& h) {
         // 256 + 0xFFFFFF80 is 0x100000080. Added in 32 bits the sum would wrap to 0x80, or 128,
         // and seem to lie well inside the file, so the end has to be computed with more bits.
         h.RawEcgBlockAddr = 256;
         h.RawEcgBlockSize = 0xFFFFFF80u;
       }),
       "RawFile %s not valid (Addr/Size)!", 22},
      {"patient block 293", tweaked([](TRawFileHeader& h) { h.RawPatBlockSize = 293; }),
       "RawFile %s not valid (Addr/Size)!", 22},
      {"recording block 38", tweaked([](TRawFileHeader& h) { h.RawRecBlockSize = 38; }),
       "RawFile %s not valid (Addr/Size)!", 22},
      {"flex entry 513", tweaked([](TRawFileHeader& h) {
         // Entry 49 is changed while the first one is left alone, so a check that looked at the
         // address block's entry alone would miss it.
         h.RawFlexBlockAddr[49] = 512;
         h.RawFlexBlockSize[49] = 513;
       }),
       "RawFile %s not valid (Addr/Size)!", 22},
      {"voice address past the end", tweaked([](TRawFileHeader& h) { h.RawVoicBlockAddr = 1u << 30; }),
       "RawFile %s not valid (Addr/Size)!", 22},
      {"no sector behind the voice address", short_voice_bytes, "Error reading RawFile %s !", 21},
      {"voice samples past the end", long_voice.Bytes(), "RawFile %s not valid (Voic Addr/Size)!", 22},
      // raw_converter/crash-14d1a53f...: an address block too short for its fields
      {"empty address block", empty_address.Bytes(), "RawFile %s not valid (Addr/Size)!", 22},
  };
  // A copy, not a reference: it must keep the channel sets as they were before the first refused
  // image, for the comparison after the loop.
  const document::DocumentContext context_before = document::Context();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string raw = temp_.File("BAD.RAW");
    // The cases share one path, so the file of the case before has to go, or a case without bytes
    // would find it. Removing a file that does not exist is no error for fs::remove.
    fs::remove(raw);
    if (c.bytes) testsupport::WriteBytes(raw, *c.bytes);

    const RawConvertResult result = Convert(raw);

    EXPECT_EQ(result.exit_code, c.exit_code);
    std::string want = c.format;
    // Relies on "%s" being present in each format of the table; without it find would return npos
    // and replace would throw.
    want.replace(want.find("%s"), 2, raw);
    EXPECT_EQ(result.message, want);
    EXPECT_TRUE(result.recording_path.empty());
    EXPECT_TRUE(fs::is_empty(data_));
    EXPECT_EQ(progress_.steps_announced, -1) << "no copy began";
  }
  EXPECT_TRUE(document::Context().g_RecordingChannels == context_before.g_RecordingChannels);
}

// Replays the converter's fuzz corpus (seeds and former findings) through the checks of its fuzz
// target: a refusal has an exit code of the table and a message, a success a readable ".QRS".
TEST_F(RawConversion, FuzzCorpusReplaysCleanly) {
  const fs::path corpus = fs::path(ZK_SOURCE_DIR) / "tests/fixtures/recorder/fuzz/raw_converter";
  // Also covers conversion without a progress window, since the converter has to cope with a null
  // pointer here.
  options_.progress = nullptr;
  const int replayed = testsupport::ReplayCorpus(corpus, [&](const std::vector<uint8_t>& bytes) {
    const std::string raw = temp_.Write("FUZZ.RAW", bytes);
    const RawConvertResult result = Convert(raw);
    if (result.ok()) {
      EXPECT_NO_THROW(ReadRecords(result.recording_path));
    } else {
      // The table of exit codes runs without gaps from the cancelled import, 20, to the failed
      // write, 24, so two bounds are enough to check membership.
      EXPECT_GE(result.exit_code, kRawExitCancelled);
      EXPECT_LE(result.exit_code, kRawExitWriteFailed);
      EXPECT_FALSE(result.message.empty());
    }
    // Inputs of the corpus may lead to the same recording name. Emptying the data folder makes the
    // next one really convert instead of opening the recording of its predecessor.
    for (const auto& entry : fs::directory_iterator(data_)) fs::remove(entry.path());
    doc_->DeleteWorkFiles();
  });
  // Guards against a corpus folder that was moved or emptied, with which the replay would pass
  // without having checked anything.
  EXPECT_GE(replayed, 5);
}

TEST_F(RawConversion, TransferBufferFallsBackAndNoMemoryIsExitCode23) {
  CardImage image;
  image.ecg.assign((size_t{3} << 19) + 1, 0x33);  // 1.5 MB and a byte
  const std::string raw = Plant(image);
  struct Case {
    const char* name;
    // Requests above this size get a null pointer, which forces the converter to ask again for
    // less until the buffer fits.
    size_t largest_granted;
    int want_steps;
  };
  // The steps are the ECG size divided by the buffer size, rounded up. 1572865 bytes give 2 steps
  // with 1048576, 4 with 524288 and 7 with 262144. Without the one extra byte the last two would
  // divide evenly into 3 and 6, and the partial chunk at the end would go untested.
  constexpr Case kCases[] = {
      {"1 MB", size_t{1} << 20, 2},
      {"512 KB", size_t{512} << 10, 4},
      {"256 KB", size_t{256} << 10, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    options_.allocate = [&c](size_t bytes) {
      return bytes <= c.largest_granted ? std::make_unique<uint8_t[]>(bytes) : nullptr;
    };
    const RawConvertResult result = Convert(raw);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(progress_.steps_announced, c.want_steps);
    EXPECT_EQ(ReadBytes(Sibling(result.recording_path, ".CMP")), image.ecg);
    // The same image yields the same name each time, so a recording left here would be opened
    // again and the next buffer size would not be tried.
    fs::remove_all(data_);
    fs::create_directories(data_);
  }

  // Refuses each request whatever its size, so the fallback to smaller buffers runs out and the
  // conversion has to give up.
  options_.allocate = [](size_t) { return std::unique_ptr<uint8_t[]>(); };
  const RawConvertResult result = Convert(raw);
  EXPECT_EQ(result.exit_code, 23);
  EXPECT_EQ(result.message, "No memory for available !");
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(RawConversion, CancelDuringTheEcgCopyKeepsChannelSetsAndSkipsTheVoice) {
  CardImage image;
  // Two full chunks of 1 MB and 10 bytes make three ECG steps. The cancel at step 2 therefore
  // falls inside the ECG copy, before the voice area is reached.
  image.ecg.assign((size_t{1} << 20) * 2 + 10, 0x11);
  image.voice = VoiceArea({1, 2, 3});
  // Chosen to differ from what a successful conversion sets, {0, 1}, so that a reset made too
  // early would show up after the cancel.
  document::Context().g_RecordingChannels.Assign(std::array<int32_t, 3>{0, 1, 2});
  document::Context().g_STChannels.Assign(std::array<int32_t, 1>{2});
  const document::DocumentContext before = document::Context();
  progress_.cancel_after = 2;

  const RawConvertResult result = Convert(Plant(image));

  EXPECT_EQ(result.exit_code, 20);
  EXPECT_EQ(result.message, "Action was cancelled !");
  // The counter stops at the step that returned false, which shows that no further chunk was
  // copied after the cancel.
  EXPECT_EQ(progress_.steps, 2);
  EXPECT_EQ(progress_.ended, 1);
  EXPECT_TRUE(doc_->GetWorkFileName(6 + 3).empty()) << "the voice area was not copied";
  EXPECT_TRUE(fs::is_empty(data_));
  EXPECT_TRUE(document::Context().g_RecordingChannels == before.g_RecordingChannels);
  EXPECT_TRUE(document::Context().g_STChannels == before.g_STChannels);

  // The next conversion clears what the cancelled one left.
  progress_.cancel_after = -1;
  // Makes sure there is something to clear: the cancelled run does leave work files, so the empty
  // folder checked after the next run is a real result.
  ASSERT_FALSE(WorkFiles().empty());
  const RawConvertResult again = Convert(Plant(image));
  ASSERT_TRUE(again.ok()) << again.message;
  EXPECT_TRUE(WorkFiles().empty());
  // Success replaces the recording set {0, 1, 2} by the first two channels and gives the analysis
  // set the same ones.
  const std::array<int32_t, 2> first_two = {0, 1};
  EXPECT_TRUE(std::ranges::equal(document::Context().g_RecordingChannels.Channels(), first_two));
  EXPECT_TRUE(std::ranges::equal(document::Context().g_AnalysisChannels.Channels(), first_two));
  EXPECT_EQ(document::Context().g_STChannels.count, 1) << "the ST set keeps its count";
  // The set held channel 2 before. One channel is still selected afterwards, but it is now channel
  // 0.
  EXPECT_EQ(document::Context().g_STChannels.channels[0], 0);
}

TEST_F(RawConversion, FailuresWhileWritingGiveExitCode24) {
  const std::string raw = Plant(CardImage());
  const document::DocumentContext before = document::Context();

  // The folder does not exist, so creating the first work file fails although the image itself is
  // in order.
  doc_->SetWorkDirectory((temp_.Path() / "missing").string());
  RawConvertResult result = Convert(raw);
  EXPECT_EQ(result.exit_code, 24);
  // rfind with position 0 can match only at the start, so this tests for a prefix; what follows it
  // depends on the file.
  EXPECT_EQ(result.message.rfind("Error creating file ", 0), 0u) << result.message;

  // A recording that cannot be named is no success: nothing is left behind.
  doc_->SetWorkDirectory(work_.string());
  options_.name_recording = [](CZK470Doc&, std::string_view, std::string_view, std::string_view,
                               std::string_view) { return std::string(); };
  result = Convert(raw);
  EXPECT_EQ(result.exit_code, 24);
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_TRUE(fs::is_empty(data_));
  // By the time the naming fails the samples have been copied, yet the channel sets must still be
  // the old ones: they may change only once the recording has its name.
  EXPECT_TRUE(document::Context().g_RecordingChannels == before.g_RecordingChannels);
}

// A data folder on a small file system that fills up while the new recording is named: the
// recording's backup cannot be written, and the conversion says so instead of reporting success.
// Runs in a child with a mount namespace of its own; skipped where no file system can be mounted.
TEST_F(RawConversion, AFullDiskBeforeTheBackupIsExitCode24) {
  const std::string raw = Plant(CardImage());
  const fs::path small = temp_.Path() / "small";
  fs::create_directories(small);
  // Distinct exit statuses carry the child's outcome to the parent, because gtest expectations
  // failing in the child would not reach the parent's report. A plain 0 or 1 is not among them, so
  // an unrelated exit is not mistaken for a result.
  enum : int { kFailedAsWanted = 10, kReportedSuccess = 11, kOtherFailure = 12, kNoMount = 77 };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each branch. Returning would run the rest of the test
  // program and the fixture's cleanup a second time, on the temporary folder the parent still
  // uses.
  if (child == 0) {
    // Making a mount namespace needs privileges. Without root a user namespace is created along
    // with it, in which the child holds the rights to mount.
    const bool root = ::geteuid() == 0;
    // The order matters: first the own namespace, then private propagation for the whole tree,
    // then the mount. With shared propagation the tmpfs could show up outside the child as well.
    if (::unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(kNoMount);
    doc_->SetDataDirectory(small.string());
    doc_->SetWorkDirectory(small.string());
    options_.name_recording = [&](CZK470Doc& doc, std::string_view last, std::string_view first,
                                  std::string_view date, std::string_view time) {
      // The real naming runs first, so the new recording already has its place when the disk fills
      // up. What fails afterwards is the backup, which the check for "BAK" in the message
      // confirms.
      const std::string path = NameNewRecording(doc, last, first, date, time);
      // Whatever else runs on the machine takes the rest of the disk.
      std::ofstream filler(small / "filler", std::ios::binary);
      const std::vector<char> block(4096, 'x');
      // Writes until the stream reports an error. The file system has 256 KB, room for no more
      // than 64 of these 4096-byte blocks, so the loop ends quickly.
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
      return path;
    };
    const RawConvertResult result = Convert(raw);
    if (result.ok()) ::_exit(kReportedSuccess);
    ::_exit(result.exit_code == kRawExitWriteFailed && result.message.find("BAK") != std::string::npos
                ? kFailedAsWanted
                : kOtherFailure);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status; its raw status is shown instead of being
  // compared with the codes above.
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), kFailedAsWanted);
}

TEST_F(RawConversion, EmptyEcgAreaAndRepeatedImport) {
  CardImage image;
  // An ECG area of size 0 is valid: the sample file is created empty, and the progress window is
  // told of 0 steps instead of not being started.
  image.ecg.clear();
  const std::string raw = Plant(image);

  const RawConvertResult first = Convert(raw);
  ASSERT_TRUE(first.ok()) << first.message;
  EXPECT_EQ(fs::file_size(Sibling(first.recording_path, ".CMP")), 0u);
  EXPECT_EQ(progress_.steps_announced, 0);

  const RawConvertResult second = Convert(raw);
  ASSERT_TRUE(second.ok()) << second.message;
  EXPECT_EQ(second.recording_path, first.recording_path) << "the first import is opened again";
  EXPECT_TRUE(WorkFiles().empty());
  // The document file, its samples and its backup.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 3);
  // Holds after the second import too, so opening the recording again has not let document and
  // backup drift apart.
  EXPECT_EQ(ReadBytes(Sibling(first.recording_path, ".BAK")), ReadBytes(first.recording_path));
}

// A card whose header is all there is: blocks and ECG area hold zeros, so its names are control
// characters. Such a name is no name; the recording takes the next free number, as a read-out's do.
TEST_F(RawConversion, ACardOfZerosGetsTheNextFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> present;  // in the data directory before
    std::string want;
  };
  // The number continues after the highest one found in the folder, with five digits: 7 and 12
  // give 00013. The 12 comes from a sample file with a lower-case extension, so neither the kind
  // of file nor its case matters, and a name made of patient data does not count as a number.
  const Case kCases[] = {
      {"empty data directory", {}, "00001"},
      {"after the highest number of any case",
       {"00007.QRS", "00012.cmp", "Brand Lea 08-12-2004 14-30 -----.qrs"},
       "00013"},
  };
  constexpr uint32_t kEcgBytes = 4096;
  // The header describes blocks and an ECG area that are never written; the file is merely
  // extended over them, so they read as zeros.
  const TRawFileHeader header = TRawFileHeader::ForWrittenImage(kEcgBytes);
  const auto packed = header.Pack();
  const std::string raw = temp_.Write("ZERO.RAW", std::vector<uint8_t>(packed.begin(), packed.end()));
  // Sparse: the zeros after the header cost no disk space.
  fs::resize_file(raw, header.RawEcgBlockAddr + kEcgBytes);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_);
    fs::create_directories(data_);
    for (const std::string& name : c.present) testsupport::WriteBytes(data_ / name, {1, 2, 3});

    const RawConvertResult result = Convert(raw);

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(fs::path(result.recording_path).filename().string(), c.want + ".QRS");
    // Zeros are ordinary samples: the whole area has to arrive in full length, not be taken for an
    // empty one.
    EXPECT_EQ(ReadBytes(Sibling(result.recording_path, ".CMP")), std::vector<uint8_t>(kEcgBytes, 0));
  }
}

// A recording an earlier version converted from this card, its extensions in lower case, is the
// one found and opened again: no second recording of the card appears beside it.
TEST_F(RawConversion, AnEarlierLowerCaseConversionIsOpenedAgain) {
  const std::string base = (data_ / "Brand Lea 08-12-2004 14-30 -----").string();
  // Three bytes are no readable recording. The import still succeeds, so the existing files are
  // found by their names and not by their contents.
  testsupport::WriteBytes(base + ".qrs", {1, 2, 3});
  testsupport::WriteBytes(base + ".cmp", {4, 5, 6});

  const RawConvertResult result = Convert(Plant(CardImage()));

  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(result.recording_path, base + ".qrs");
  // Nothing was created by this call, so the result must not list the older files as its own.
  EXPECT_TRUE(result.made_files.empty());
  EXPECT_EQ(ReadBytes(base + ".cmp"), (std::vector<uint8_t>{4, 5, 6}));
  // On a file system that distinguishes case these would be separate files beside the old ones,
  // which is how a second recording would show itself.
  EXPECT_FALSE(fs::exists(base + ".QRS"));
  EXPECT_FALSE(fs::exists(base + ".CMP"));
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(RawConversion, ALinkInPlaceOfAWorkFileIsRefusedNotWrittenThrough) {
  struct Case {
    const char* name;
    const char* prefix;
    // The two forms fail differently: with an existing target its contents would be overwritten,
    // with a dangling link a new file would appear where the link points.
    bool dangling;
    const char* want_message;
  };
  const Case kCases[] = {
      {"samples, to a file elsewhere", "CMP", false, "a symbolic link stands in its place"},
      {"samples, dangling", "CMP", true, "a symbolic link stands in its place"},
      {"voice, to a file elsewhere", "SC1", false, "Error creating file "},
      {"voice, dangling", "SC1", true, "Error creating file "},
      {"document, to a file elsewhere", "QRS", false, "Error writing Temp QRSFile !"},
      {"document, dangling", "QRS", true, "Error writing Temp QRSFile !"},
  };
  CardImage image;
  image.voice = VoiceArea({10, 12, 9});
  const std::string raw = Plant(image);
  const fs::path elsewhere = temp_.Path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteBytes(outside, {7, 7, 7});
    RawConvertResult result;
    {
      // The swap object lives just for the conversion and replaces the work file chosen by the
      // prefix with the link. The result is declared outside so that it can be checked after the
      // swap has ended.
      const recordertest::WorkFileLinkSwap swap(work_, c.prefix, outside);
      result = Convert(raw);
      // Without this check a swap that did not happen would leave an ordinary conversion, and the
      // case would not have met a link at all.
      ASSERT_TRUE(swap.Swapped());
    }
    EXPECT_EQ(result.exit_code, kRawExitWriteFailed);
    EXPECT_NE(result.message.find(c.want_message), std::string::npos) << result.message;
    if (c.dangling)
      EXPECT_TRUE(fs::is_empty(elsewhere));
    else
      EXPECT_EQ(ReadBytes(outside), (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_TRUE(fs::is_empty(data_));
  }
}

// A link at any name of the new recording, its backup's too, is neither written through nor
// replaced: the name is taken, and the recording opens from its work files.
TEST_F(RawConversion, ALinkUnderANameOfTheNewRecordingIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    const char* extension;
    bool dangling;
  };
  const Case kCases[] = {
      {"document, to a file elsewhere", ".QRS", false}, {"document, dangling", ".QRS", true},
      {"samples, to a file elsewhere", ".CMP", false},  {"samples, dangling", ".CMP", true},
      {"voice, to a file elsewhere", ".PID", false},    {"voice, dangling", ".PID", true},
      {"backup, to a file elsewhere", ".BAK", false},   {"backup, dangling", ".BAK", true},
  };
  CardImage image;
  image.voice = VoiceArea({10, 12, 9});
  const std::string raw = Plant(image);
  const std::string base = "Brand Lea 08-12-2004 14-30 -----";
  const fs::path elsewhere = temp_.Path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each of these conversions ends with its recording in the work folder and a link in the data
    // folder. Both, and the link's target, are cleared so that the next case begins with its own
    // link alone.
    for (const fs::path& folder : {data_, work_, elsewhere}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteBytes(outside, {7, 7, 7});
    const fs::path link = data_ / (base + c.extension);
    fs::create_symlink(outside, link);

    const RawConvertResult result = Convert(raw);

    ASSERT_TRUE(result.ok()) << result.message;
    if (c.dangling)
      EXPECT_TRUE(fs::is_empty(elsewhere));
    else
      EXPECT_EQ(ReadBytes(outside), (std::vector<uint8_t>{7, 7, 7}));
    // The conversion counts as successful although the name could not be used; the caller gets the
    // path in the work folder.
    EXPECT_EQ(fs::path(result.recording_path).parent_path(), work_);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), outside);
    // The single entry is the link itself. A name taken for one extension keeps the other files
    // out too, so no part of a recording is left in the data folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1);
  }
}

// The header's 32-bit addresses reach past 4 GB in a larger file; the file size must not be cut to
// 32 bits, or every block of such a card would seem to lie outside it.
TEST_F(RawConversion, ImageLargerThan4GBConvertsWithAreasAcrossTheBoundary) {
  CardImage image;
  image.ecg.clear();
  // The address still fits into 32 bits, but the area of 4096 bytes runs from 2^32 - 1024 to 2^32
  // + 3072 and so crosses the boundary.
  constexpr uint64_t kEcgAddr = (uint64_t{1} << 32) - 1024;
  image.tweak = [](TRawFileHeader& h) {
    h.RawEcgBlockAddr = static_cast<uint32_t>(kEcgAddr);
    h.RawEcgBlockSize = 4096;
  };
  const std::string raw = Plant(image);
  std::vector<uint8_t> ecg(4096);
  // The pattern repeats after 256 bytes, so samples read from a position that is off by less than
  // that would not compare equal.
  for (size_t i = 0; i < ecg.size(); ++i) ecg[i] = static_cast<uint8_t>(i * 7);
  {
    // Opening for reading and writing keeps the existing content. With out alone the file would be
    // truncated and the header and blocks lost.
    std::fstream file(raw, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(kEcgAddr));
    file.write(reinterpret_cast<const char*>(ecg.data()), static_cast<std::streamsize>(ecg.size()));
  }
  // Ends 5120 bytes behind the ECG area. Cut to 32 bits this size would be just 8192.
  fs::resize_file(raw, (uint64_t{1} << 32) + 8192);  // sparse: nothing is stored for the gap

  const RawConvertResult result = Convert(raw);

  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(ReadBytes(Sibling(result.recording_path, ".CMP")), ecg);
}

TEST(RawImageOfRecording, BlocksCarryTheRecordingsRecorderTextAndCalendarAge) {
  struct Case {
    const char* name;
    // The text is split at its first two blanks into type, version and serial, and later blanks
    // stay in the serial: "ZK-130 V1.01 12 34" gives the serial "12 34". A text of blanks gives
    // three empty fields.
    const char* recorder_text;
    platform::LocalDateTime today;
    const char* want_type;
    const char* want_version;
    const char* want_serial;
    int want_age;
  };
  // Born 15 June 1950; 2024 is a leap year, where whole days / 365 would already say 74.
  const Case cases[] = {
      {"day before the birthday",
       "ZK-131 V1.20 123",
       {2024, 6, 14, 9, 0, 0, 0},
       "ZK-131",
       "V1.20",
       "123",
       73},
      {"on the birthday", "ZK-131 V1.20 123", {2024, 6, 15, 9, 0, 0, 0}, "ZK-131", "V1.20", "123", 74},
      {"serial with a blank", "ZK-130 V1.01 12 34", {2024, 7, 1, 9, 0, 0, 0}, "ZK-130", "V1.01", "12 34", 74},
      {"recording never read from a recorder", "      ", {2024, 7, 1, 9, 0, 0, 0}, "", "", "", 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The age depends on today's date, so the clock is set by hand; with the system clock the
    // expected ages would go out of date.
    const platform::ManualClock clock(c.today);
    TPatientData patient(clock);
    patient.birth_date = document::OleDateOnly({1950, 6, 15});
    TRecordingData recording(clock);
    recording.identity_text = c.recorder_text;

    const RawImageBlocks blocks = BlocksOfRecording(patient, recording, clock);

    const TRecordingBlockFields fields = TRecorderBlocks::UnpackRecordingBlock(blocks.recording, clock);
    EXPECT_EQ(fields.dev_type, c.want_type);
    EXPECT_EQ(fields.dev_version, c.want_version);
    EXPECT_EQ(fields.dev_serial, c.want_serial);
    EXPECT_EQ(TRecorderBlocks::UnpackPatientBlock(blocks.patient, clock).age, c.want_age);
  }
}

TEST(RawImageOfRecording, SourceFailingMidwayLeavesNoHalfImage) {
  const testsupport::TempFolder temp("raw");
  // An older image stands at the target, so the test can show that a failed write leaves it as it
  // was.
  const std::string target = temp.Write("ZK131ECG.RAW", {7, 7, 7});
  const std::string source = temp.Write("SOURCE.CMP", std::vector<uint8_t>(10000, 0x42));
  const platform::ManualClock clock(platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0});
  const RawImageBlocks blocks = BlocksOfRecording(TPatientData(clock), TRecordingData(clock), clock);
  const TRawImageWriter writer(blocks.patient, blocks.recording, 4000);

  // The sample file shrinks under the copy, as when its medium goes away.
  EXPECT_THROW((void)writer.WriteFromFile(target, source,
                                          [&source](int, int) {
                                            // The callback runs while the copy is under way. After
                                            // the cut from 10000 to 5000 bytes the source can no
                                            // longer deliver the length the copy set out with.
                                            fs::resize_file(source, 5000);
                                            return true;
                                          }),
               platform::IoError);

  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{7, 7, 7}));
  // The two entries are the old image and the source, so no partly written temporary file remains
  // beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

TEST(RawImageOfRecording, CreateRawFileOfRecordingOutcomes) {
  const testsupport::TempFolder temp("raw");
  const platform::ManualClock clock(platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0});
  TPatientData patient(clock);
  patient.surname = "Brand";
  TRecordingData recording(clock);
  recording.identity_text = "ZK-131 V1.20 123";
  // More than one 1 MB chunk, so that the copy has a second chunk to fail in.
  std::vector<uint8_t> samples((size_t{1} << 20) + 5000);
  // 251 does not divide the chunk size: the second chunk starts at byte 1048576, whose value is
  // 149 and not 0. A chunk that was repeated or put in the wrong place would therefore differ.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i % 251);
  const std::string source = temp.Write("00001.CMP", samples);
  const std::vector<uint8_t> old_image = {7, 7, 7};
  const auto go_on = [](int, int) { return true; };
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    TRawImageWriter::ChunkDone chunk_done;
    std::string want_message;
  };
  const std::string target = temp.File("ZK131ECG.RAW");
  const std::string missing = temp.File("NONE.CMP");
  const std::string no_folder = temp.File("gone/ZK131ECG.RAW");
  // Each of these outcomes returns 0 and puts its text into result. The message names the file
  // that caused the trouble, the source or the target, and the old image survives.
  const std::vector<Case> cases = {
      {"no sample file", missing, target, go_on, "Error reading CMPFile " + missing + " !"},
      {"no folder for the image", source, no_folder, go_on, "Error opening RawFile " + no_folder + " !"},
      {"cancelled", source, target, [](int, int) { return false; }, "Action was cancelled !"},
      {"sample file shrinks under the copy", source, target,
       [&source](int, int) {
         fs::resize_file(source, 100);
         return true;
       },
       "Error reading CMPFile " + source + " !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case because the last one shortens the source to 100 bytes.
    testsupport::WriteBytes(source, samples);
    testsupport::WriteBytes(target, old_image);
    std::string result;
    EXPECT_EQ(CreateRawFileOfRecording(patient, recording, clock, c.source, c.target, result, c.chunk_done),
              0);
    EXPECT_EQ(result, c.want_message);
    EXPECT_EQ(ReadBytes(target), old_image);
  }

  // The shrinking case has just cut the sample file, so it has to be whole again for the
  // successful run.
  testsupport::WriteBytes(source, samples);
  std::string result = "unchanged";
  ASSERT_EQ(CreateRawFileOfRecording(patient, recording, clock, source, target, result, go_on), 1);
  // On success the message argument is left alone, so a caller must go by the return value and not
  // by an empty text.
  EXPECT_EQ(result, "unchanged");
  const TRawImage image = ReadRawImage(target);
  EXPECT_EQ(image.header.RawEcgBlockSize, samples.size());
  const std::vector<uint8_t> written = ReadBytes(target);
  // The samples start at the fixed address of written images. The header's size was compared
  // before, so this check covers the place and the contents.
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + kWrittenEcgBlockAddr));
  const TRecordingBlockFields fields = TRecorderBlocks::UnpackRecordingBlock(image.recording_block, clock);
  EXPECT_EQ(fields.dev_type + " " + fields.dev_version + " " + fields.dev_serial, "ZK-131 V1.20 123");
}

TEST(RawPatientQuestion, AskedOnlyForIncompletePatientData) {
  const platform::ManualClock clock(platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0});
  // Makes a fresh, complete patient for each case, so that a question can be put down to the
  // single field the case changes.
  const auto complete = [&clock] {
    TPatientData patient(clock);
    patient.surname = "Brand";
    patient.first_name = "Lea";
    patient.patient_id = "4711";
    patient.birth_date = document::OleDateOnly({1950, 6, 15});
    patient.sex = 1;
    return patient;
  };
  struct Case {
    const char* name;
    std::function<void(TPatientData&)> change;
    bool want;
  };
  // One missing item is enough for the question. The birth date counts as missing when its status
  // is not 0, whatever date it still holds, and the sex when it is 0.
  const std::vector<Case> cases = {
      {"complete", [](TPatientData&) {}, false},
      {"no last name", [](TPatientData& p) { p.surname.clear(); }, true},
      {"no first name", [](TPatientData& p) { p.first_name.clear(); }, true},
      {"no patient number", [](TPatientData& p) { p.patient_id.clear(); }, true},
      {"no valid birth date", [](TPatientData& p) { p.birth_date.status = 1; }, true},
      {"no sex", [](TPatientData& p) { p.sex = 0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPatientData patient = complete();
    c.change(patient);
    EXPECT_EQ(IsPatientDataIncomplete(patient), c.want);
  }
}

}  // namespace
}  // namespace recorder
