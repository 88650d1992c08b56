/*
 * Converts between a beat list in samples and a binary annotation file of 8-byte records with
 * times in milliseconds, and derives that file's name from the record's path. Both directions need
 * the recording's sampling rate and refuse one that is not finite and positive. Reading gathers
 * the beats in a local list and hands them over only once every record has passed, so a false
 * result leaves the caller's list unchanged. Writing builds the whole file in memory first, so a
 * beat that cannot be stored stops it before the disk is touched.
 */
#include "tools/validation/reference_annotations.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "document/beat_class.h"
#include "document/qrs_list.h"
#include "document/sample_time.h"
#include "platform/archive.h"
#include "platform/io_error.h"

namespace tools {
namespace {

// Bytes 0 to 3 hold the time, most significant first, byte 4 the mnemonic, byte 5 zero and bytes 6
// and 7 the record number.
constexpr size_t kRecordBytes = 8;
constexpr std::array<uint8_t, kRecordBytes> kEndRecord = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};
// A 48-hour record holds well under a million beats (8 MB); anything far beyond is no annotation file.
constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;

constexpr std::array<const char*, 11> kDatabasePrefixes = {"AH", "ES", "MI", "CU", "NS", "ST",
                                                           "VF", "AF", "SV", "CO", "SA"};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The time bytes alone decide, so an end record may differ in its last four bytes.
bool IsEndRecord(const uint8_t* record) {
  return record[0] == 0x00 && record[1] == 0xFF && record[2] == 0xFF && record[3] == 0xFF;
}

bool ValidRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

}  // namespace

// Several mnemonics share a class, so a round trip through RefAnnotationMnemonic can change the
// letter: 'L' is read as normal and written back as 'N', 'F' comes back as 'V'.
uint8_t RefAnnotationClass(char mnemonic) {
  switch (mnemonic) {
    case 'N':
    case 'L':
    case 'R':
    case 'B':
      return kClassNormal;
    case 'A':
    case 'a':
    case 'J':
    case 'S':
    case 'e':
    case 'n':
      return kClassSVES;
    case 'V':
    case 'F':
      return kClassVES;
    case 'r':
      return kClassRonT;
    case '/':
    case 'f':
      return kClassPacedBeat;
    case '|':
      return kClassArtefact;
    default:
      return kClassUndefined;
  }
}

// Gives one representative letter per class, which RefAnnotationClass maps back to the same class;
// 'Q' gets there through its default case.
char RefAnnotationMnemonic(int beat_class) {
  switch (beat_class) {
    case kClassNormal:
      return 'N';
    case kClassArtefact:
      return '|';
    case kClassSVES:
      return 'A';
    case kClassVES:
      return 'V';
    case kClassRonT:
      return 'r';
    case kClassPacedBeat:
      return '/';
    default:
      return 'Q';
  }
}

// Keeps the directory and replaces the extension: "MIT105.dat" gives "MIT105.MIN" and "mit105.dat"
// gives "mit105.MIN". Without a known prefix the first two characters serve unchanged, so
// "105.dat" gives "105.10"; a one-character name such as "7.dat" gives "7.VQN".
std::string GetRefAnnotationFileName(std::string_view record_path) {
  std::filesystem::path path{std::string(record_path)};
  const std::string record = path.stem().string();
  std::string extension;
  if (record.size() < 2) {
    extension = "VQN";
  } else {
    const std::string upper = {UpperAscii(record[0]), UpperAscii(record[1])};
    bool database = false;
    for (const char* prefix : kDatabasePrefixes) database = database || upper == prefix;
    extension = database ? upper + "N" : record.substr(0, 2);
  }
  return path.replace_filename(record + "." + extension).string();
}

bool ReadRefAnnotations(const std::string& file_name, TQRSList& beats, double rate) {
  if (!ValidRate(rate)) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFileBytes(file_name, kMaxFileBytes);
  } catch (const platform::IoError&) {
    return false;
  }
  // A single record is refused too, since even one beat is followed by an end record.
  if (bytes.size() <= kRecordBytes) return false;

  std::vector<TQRSComplex> read;
  // The division drops an incomplete last record. The end record is optional: without it, reading
  // stops after the last whole one.
  const size_t count = bytes.size() / kRecordBytes;
  int32_t last_time = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes.data() + i * kRecordBytes;
    if (IsEndRecord(record)) break;
    // The bytes are joined unsigned, so a set top bit turns the time negative; the order check
    // below then refuses it, as last_time starts at 0. Equal times pass.
    const int32_t time_ms = static_cast<int32_t>((uint32_t{record[0]} << 24) | (uint32_t{record[1]} << 16) |
                                                 (uint32_t{record[2]} << 8) | uint32_t{record[3]});
    // The beat list must stay in ascending order; a file that breaks it is not a beat list.
    if (time_ms < last_time) return false;
    last_time = time_ms;
    // To the nearest sample: a time written truncated (at 360 Hz a sample is 2.78 ms) comes back to
    // its own sample, not the one before.
    if (DurationSamples(time_ms, rate) + 0.5 > std::numeric_limits<int32_t>::max()) return false;
    // Sample 1 at 360 Hz is stored as 2 ms; 2 * 360 / 1000 = 0.72 rounds back to 1.
    read.emplace_back(ToSamples(Millis(time_ms), rate).value(),
                      RefAnnotationClass(static_cast<char>(record[4])), kPriorNeverEdited);
  }
  // The list is not emptied first; beats it already holds stay.
  for (const TQRSComplex& beat : read) beats.Append(beat);
  return true;
}

bool WriteRefAnnotations(const std::string& file_name, const TQRSList& beats, double rate) {
  // An empty list writes nothing, so an existing file is left as it was.
  if (beats.GetSize() == 0 || !ValidRate(rate)) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve((static_cast<size_t>(beats.GetSize()) + 2) * kRecordBytes);
  for (int i = 0; i < beats.GetSize(); ++i) {
    const TQRSComplex& beat = *beats.ElementAt(i);
    // The exact product, truncated: ToMillis divides first and would write many positions a
    // millisecond early (1001 at 125 Hz), which other programs read back as another sample.
    const double time_ms = std::trunc(DurationMs(beat.GetPosition(), rate));
    // Written as a negated range test so that a NaN fails as well.
    if (!(time_ms >= 0.0 && time_ms <= std::numeric_limits<int32_t>::max())) return false;
    const auto time = static_cast<uint32_t>(time_ms);
    // The record number wraps at 16 bits; readers ignore it.
    const auto number = static_cast<uint16_t>(i + 1);
    const uint8_t record[kRecordBytes] = {static_cast<uint8_t>(time >> 24),
                                          static_cast<uint8_t>(time >> 16),
                                          static_cast<uint8_t>(time >> 8),
                                          static_cast<uint8_t>(time),
                                          static_cast<uint8_t>(RefAnnotationMnemonic(beat.GetClass())),
                                          0,
                                          static_cast<uint8_t>(number >> 8),
                                          static_cast<uint8_t>(number)};
    bytes.insert(bytes.end(), record, record + kRecordBytes);
  }
  // The reader stops at the first of the two end records. With them even a one-beat file has 24
  // bytes and passes the reader's size check.
  for (int i = 0; i < 2; ++i) bytes.insert(bytes.end(), kEndRecord.begin(), kEndRecord.end());
  try {
    platform::WriteFileAtomic(file_name, bytes);
  } catch (const platform::IoError&) {
    return false;
  }
  return true;
}

}  // namespace tools
