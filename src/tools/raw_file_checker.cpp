/*
 * Builds a line-by-line report on a RAW image and shows it in a results window. CheckRawFile gets
 * the path from the user and CheckRawFileLines does the work: header first, then the block table,
 * then the blocks the table points at. One Report is handed through every step; an error in it
 * ends the check before the next stage, because block addresses and sizes are used for reading
 * only after the table tests have passed. One ImageReader serves all reads through a single
 * buffer, so each block has to be unpacked before the next one is read.
 */
#include "tools/raw_file_checker.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>

#include "document/zk470_doc.h"
#include "platform/io_error.h"
#include "platform/language_locale.h"
#include "recorder/raw/raw_file_header.h"
#include "recorder/recorder_blocks.h"
#include "recorder/service/service_test_data.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "win/prompt.h"

namespace tools {
namespace {

using recorder::kMaxRawFileBlockSize;
using recorder::kRawFlexEntries;
using recorder::kRawHeaderSize;
using recorder::kRawVoiceHeaderSize;

// The result is cut at 1023 characters plus the terminator, so this serves short lines of numbers
// and fixed words; paths and text fields from the image are joined with + instead. The attribute
// lets the compiler check the arguments against the format.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Both forms of a number, as every header line shows it; labels come padded to one column.
std::string Both(const char* label, uint64_t value) {
  // The casts are needed because uint64_t need not be unsigned long long, which %llu and %llx
  // require. A value of 512 gives "512 <=> 0x200" after the label.
  return Printf("%s : %llu <=> 0x%llx", label, static_cast<unsigned long long>(value),
                static_cast<unsigned long long>(value));
}

// The check's state: the lines so far and whether one of them was an error.
class Report {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // An error is final: nothing sets ok_ back to true, so callers can run several tests and ask
  // Ok() once afterwards.
  void Error(std::string line) {
    lines_.push_back(std::move(line));
    ok_ = false;
  }
  bool Ok() const { return ok_; }
  // The verdict is taken from ok_ at this moment and the lines are moved out, so this must be the
  // last call on a report, after every Add and Error.
  std::vector<std::string> Finish() {
    Add(ok_ ? "No error found" : "Error found");
    return std::move(lines_);
  }

 private:
  std::vector<std::string> lines_;
  bool ok_ = true;
};

// The image read through one 512-byte buffer; no block larger than that is ever read.
class ImageReader {
 public:
  // A failed open does not throw; the stream just stays closed, which is why IsOpen has to be
  // asked before the first Seek.
  explicit ImageReader(const std::string& path) : in_(path, std::ios::binary) {}
  bool IsOpen() const { return in_.is_open(); }

  // Fails when the stream errs or lands elsewhere than asked.
  bool Seek(uint32_t address) {
    // A short read leaves the end and fail bits set, and with the fail bit set seekg would do
    // nothing. Clearing them first makes each seek independent of the read before it.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(address));
    return in_.good() && in_.tellg() == static_cast<std::streampos>(address);
  }
  // size is at most the buffer's; fewer bytes arriving is a failure.
  std::optional<std::span<const uint8_t>> Read(uint32_t size) {
    // This bound keeps a size taken from the image from writing past buffer_. A size of 0 is
    // allowed and gives an empty span.
    if (size > buffer_.size()) return std::nullopt;
    in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(in_.gcount()) != size) return std::nullopt;
    // The span points into buffer_ and owns nothing: the next Read overwrites its bytes, so they
    // must be unpacked before that.
    return std::span<const uint8_t>(buffer_.data(), size);
  }
  // The whole buffer with its length in the type, whatever the last Read asked for. After a
  // shorter Read the tail still holds older bytes, so use this only after a Read of
  // kRawHeaderSize.
  std::span<const uint8_t, kRawHeaderSize> Buffer() const { return buffer_; }

 private:
  std::ifstream in_;
  std::array<uint8_t, kRawHeaderSize> buffer_{};
};

// The table test lets blocks through up to kMaxRawFileBlockSize, while the buffer has
// kRawHeaderSize bytes. If the two differed, a block could pass the table and still be refused by
// ImageReader::Read.
static_assert(kMaxRawFileBlockSize == kRawHeaderSize, "one buffer serves for the header and every block");

// The reporting form of ImageReader::Seek: a failure becomes an error line with the address, and
// the caller only has to stop.
bool Seek(ImageReader& image, uint32_t address, Report& report) {
  if (image.Seek(address)) return true;
  report.Error(Printf("Error: Seek failed %u <=> 0x%x", address, address));
  return false;
}

std::optional<std::span<const uint8_t>> Read(ImageReader& image, uint32_t size, const char* where,
                                             Report& report) {
  std::optional<std::span<const uint8_t>> bytes = image.Read(size);
  if (!bytes) report.Error(std::string("Error: Reading Rawfile 512 Bytes at offset ") + where);
  return bytes;
}

void ListHeader(const recorder::TRawFileHeader& h, Report& report) {
  report.Add(Printf("RawPatBlockAddr\t : %u <=> 0x%x", h.RawPatBlockAddr, h.RawPatBlockAddr));
  report.Add(Both("RawPatBlockSize ", h.RawPatBlockSize));
  report.Add(Both("RawRecBlockAddr ", h.RawRecBlockAddr));
  report.Add(Both("RawRecBlockSize ", h.RawRecBlockSize));
  report.Add(Both("RawEcgBlockAddr ", h.RawEcgBlockAddr));
  report.Add(Both("RawEcgBlockSize ", h.RawEcgBlockSize));
  report.Add(Both("RawVoicBlockAddr", h.RawVoicBlockAddr));
  // Listed as 0 at this point; the size the check works with comes from the voice block's own
  // header, and CheckVoiceBlock lists it.
  report.Add(Both("RawVoicBlockSize", 0));
  for (int i = 0; i < kRawFlexEntries; ++i) {
    report.Add(Printf("RawFlexBlockAddr[%d] : %u <=> 0x%x", i, h.RawFlexBlockAddr[i], h.RawFlexBlockAddr[i]));
    report.Add(Printf("RawFlexBlockSize[%d] : %u <=> 0x%x", i, h.RawFlexBlockSize[i], h.RawFlexBlockSize[i]));
  }
  report.Add(Both("RawFileVersion", h.RawFileVersion));
  report.Add(" ");
}

// The block table against the file size and the block limits; the first failing test ends them.
// Ends are summed in 64 bits, so an address and a size beyond 2^32 lie past the end.
void TestBlockTable(const recorder::TRawFileHeader& h, uint64_t size, Report& report) {
  // Widening the address before the addition keeps the sum from wrapping: 0xFFFFFF00 + 0x200 gives
  // 0x100000100, which lies past the end, where 32 bits would give 0x100 and pass.
  const auto end = [](uint32_t address, uint32_t length) { return uint64_t{address} + length; };
  // All conditions are worked out when the array is built; the order of the rows only decides
  // which message is shown. Each address comes before its end, so a bad start is named as such. An
  // address equal to the file size passes its own row, but the end row fails for any length above
  // 0. The voice block has no end row because its size is known only once the block is read.
  const struct {
    bool fails;
    const char* line;
  } tests[] = {
      {size < h.RawPatBlockAddr, "Error: RawFileSize < RawPatBlockAddr"},
      {size < end(h.RawPatBlockAddr, h.RawPatBlockSize),
       "Error: RawFileSize < RawPatBlockAddr + RawPatBlockSize"},
      {size < h.RawRecBlockAddr, "Error: RawFileSize < RawRecBlockAddr"},
      {size < end(h.RawRecBlockAddr, h.RawRecBlockSize),
       "Error: RawFileSize < RawRecBlockAddr + RawRecBlockSize"},
      {size < h.RawEcgBlockAddr, "Error: RawFileSize < RawEcgBlockAddr"},
      {size < end(h.RawEcgBlockAddr, h.RawEcgBlockSize),
       "Error: RawFileSize < RawEcgBlockAddr + RawEcgBlockSize"},
      {size < h.RawVoicBlockAddr, "Error: RawFileSize < RawVoicBlockAddr"},
      {h.RawPatBlockSize > kMaxRawFileBlockSize, "Error: MaxRawFileBlockSize < RawPatBlockSize"},
      {h.RawRecBlockSize > kMaxRawFileBlockSize, "Error: MaxRawFileBlockSize < RawRecBlockSize"},
      {h.RawPatBlockSize < TRecorderBlocks::GetMinPatientBlockSize(),
       "Error: MinPatBlockSize > RawPatBlockSize"},
      {h.RawRecBlockSize < TRecorderBlocks::GetMinRecordingBlockSize(),
       "Error: MinRecBlockSize > RawRecBlockSize"},
  };
  for (const auto& test : tests) {
    if (test.fails) {
      report.Error(test.line);
      return;
    }
  }
  // Each pass lists every failing entry; the next runs only when this one found none.
  for (int i = 0; i < kRawFlexEntries; ++i) {
    if (size < h.RawFlexBlockAddr[i]) report.Error(Printf("Error: RawFileSize < RawFlexBlockAddr[%d]", i));
  }
  // The caller comes here only with a report free of errors, so Ok() tells whether the pass just
  // made found a failing entry.
  if (!report.Ok()) return;
  for (int i = 0; i < kRawFlexEntries; ++i) {
    if (size < end(h.RawFlexBlockAddr[i], h.RawFlexBlockSize[i]))
      report.Error(Printf("Error: RawFileSize < RawFlexBlockAddr[%d] + RawFlexBlockSize[%d]", i, i));
  }
  if (!report.Ok()) return;
  for (int i = 0; i < kRawFlexEntries; ++i) {
    // Only the upper limit is tested here. A minimum for entry 0 depends on the file version and
    // is tested in CheckRecordBlocks, once the recording block has shown that an address block
    // exists.
    if (h.RawFlexBlockSize[i] > kMaxRawFileBlockSize)
      report.Error(Printf("Error: MaxRawFileBlockSize < RawFlexBlockSize[%d]", i));
  }
}

// False when reading stopped at a seek or read failure.
bool CheckVoiceBlock(ImageReader& image, const recorder::TRawFileHeader& h, uint64_t size, Report& report) {
  if (!Seek(image, h.RawVoicBlockAddr, report)) return false;
  // A full 512 bytes are read although only the first kRawVoiceHeaderSize are used, so an image
  // that ends sooner after the voice address is reported as a read failure.
  if (!image.Read(kRawHeaderSize)) {
    report.Error("Error: Reading Rawfile 512 BYtes at offset RawVoicBlockAddr");
    return false;
  }
  const auto header_bytes = image.Buffer().first<kRawVoiceHeaderSize>();
  const recorder::RawVoiceArea area = recorder::VoiceAreaOf(header_bytes);
  // Both conditions are needed: an area marked present but with size 0 is listed as no voice
  // block. Finding none is not an error, and the check goes on to the record blocks.
  if (area.present && area.RawVoicBlockSize != 0) {
    report.Add("Voice Block found");
    report.Add(Both("RawVoicBlockSize", area.RawVoicBlockSize));
    // This is the end test that TestBlockTable could not make. A failure returns false as well, so
    // the patient, recording and address blocks are then not listed.
    if (size < uint64_t{h.RawVoicBlockAddr} + area.RawVoicBlockSize) {
      report.Error("Error: RawFileSize < RawVoicBlockAddr + RawVoicBlockSize");
      return false;
    }
    const recorder::TRawVoiceHeader voice = recorder::TRawVoiceHeader::Unpack(header_bytes);
    report.Add(Printf("VoicFormat       : %u", unsigned{voice.VoicFormat}));
    report.Add(Printf("VoicFreq         : %u", unsigned{voice.VoicFreq}));
    report.Add(Printf("VoicBitsStorage  : %u", unsigned{voice.VoicBitsStorage}));
    report.Add(Printf("VoicBitsSnd      : %u", unsigned{voice.VoicBitsSnd}));
    report.Add(Printf("VoicDay          : %u", unsigned{voice.VoicDay}));
    report.Add(Printf("VoicSec          : %u", voice.VoicSec));
    report.Add(Printf("VoicAverage      : %u", unsigned{voice.VoicAverage}));
    report.Add(Printf("VoicNSample      : %u", voice.VoicNSample));
  } else {
    report.Add("No Voice Block found");
  }
  report.Add(" ");
  return true;
}

const char* YesNo(int32_t flag) { return flag != 0 ? "Yes" : "No"; }

void ListPatient(const TPatientBlockFields& p, const platform::Locale& locale, Report& report) {
  // Codes other than 1 and 2 show as "none"; the raw number is printed beside the word, so an
  // unexpected code can still be seen.
  const char* sex = p.sex == 1 ? "female" : p.sex == 2 ? "male" : "none";
  report.Add("Patient - PatNr       : " + p.pat_nr);
  report.Add("Patient - LastName    : " + p.last_name);
  report.Add("Patient - FirstName   : " + p.first_name);
  report.Add("Patient - DateOfBirth : " + recorder::ServiceDateText(p.date_of_birth, locale));
  report.Add(Printf("Patient - Age         : %d", p.age));
  report.Add(Printf("Patient - Race        : %d", p.race));
  report.Add(Printf("Patient - Sex         : %d <=> %s", p.sex, sex));
  report.Add(Printf("Patient - Height      : %.1f", p.height));
  report.Add(Printf("Patient - Weight      : %.1f", p.weight));
  report.Add(std::string("Patient - PaceMaker   : ") + YesNo(p.pace_maker));
  report.Add("Patient - PaceMakerType    : " + p.pace_maker_type);
  report.Add("Patient - PaceMakerActDate : " + recorder::ServiceDateText(p.pace_maker_act_date, locale));
  report.Add(" ");
}

void ListRecording(const TRecordingBlockFields& r, const platform::Locale& locale, Report& report) {
  report.Add("Recording - RecordingDate      : " + recorder::ServiceDateText(r.recording_date, locale));
  report.Add("Recording - RecordingTime      : " + recorder::ServiceTimeText(r.recording_time, locale));
  report.Add(Printf("Recording - RecordingType      : %d", r.recording_type));
  report.Add("Recording - DevType            : " + r.dev_type);
  report.Add("Recording - DevVersion         : " + r.dev_version);
  report.Add(std::string("Recording - RecordingPaceMaker : ") + YesNo(r.recording_pace_maker));
  report.Add("Recording - RecordingMorning   : " + recorder::ServiceTimeText(r.recording_morning, locale));
  report.Add("Recording - RecordingEvening   : " + recorder::ServiceTimeText(r.recording_evening, locale));
  report.Add("Recording - DevSerial          : " + r.dev_serial);
  report.Add(" ");
}

// The patient, recording and address blocks; stops at the first seek or read failure.
void CheckRecordBlocks(ImageReader& image, const recorder::TRawFileHeader& h, const platform::Clock& clock,
                       const platform::Locale& locale, Report& report) {
  if (!Seek(image, h.RawPatBlockAddr, report)) return;
  const auto patient = Read(image, h.RawPatBlockSize, "RawPatBlockAddr", report);
  if (!patient) return;
  // The unpacking has to happen here, before the recording block is read into the same buffer that
  // patient points at.
  ListPatient(TRecorderBlocks::UnpackPatientBlock(*patient, clock), locale, report);
  if (!Seek(image, h.RawRecBlockAddr, report)) return;
  const auto recording_bytes = Read(image, h.RawRecBlockSize, "RawRecBlockAddr", report);
  if (!recording_bytes) return;
  // Kept in a variable and not only listed, because its dev_version goes into the decision whether
  // an address block exists.
  const TRecordingBlockFields recording = TRecorderBlocks::UnpackRecordingBlock(*recording_bytes, clock);
  ListRecording(recording, locale, report);

  // A flex entry 0 not in use holds no address block, as the SD-card import reads it.
  if (!recorder::AddressBlockExists(h, recorder::DevVersionNumber(recording.dev_version))) return;
  if (!Seek(image, h.RawFlexBlockAddr[0], report)) return;
  const auto address_bytes = Read(image, h.RawFlexBlockSize[0], "RawFlexBlockAddr[0]", report);
  if (!address_bytes) return;
  // The minimum holds for kAddressFileVersion alone; with another version the bytes go to
  // UnpackAddressBlock at whatever length the table gives.
  if (h.RawFileVersion == TRecorderBlocks::kAddressFileVersion &&
      address_bytes->size() < TRecorderBlocks::GetMinAddressBlockSize()) {
    // Too short to hold the station field: listing it would show bytes of no block.
    report.Error("Error: MinAddrBlockSize > RawFlexBlockSize[0]");
    return;
  }
  const TAddressBlockFields address = TRecorderBlocks::UnpackAddressBlock(h.RawFileVersion, *address_bytes);
  report.Add("Patient - Address     : " + address.address);
  report.Add("Patient - Fon         : " + address.fon);
  report.Add("Patient - Station     : " + address.station);
}

// "/media/card//" becomes "/media/card". The size test keeps a lone "/" as the root folder and
// leaves an empty string alone.
std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::vector<std::string> CheckRawFileLines(const std::string& path, const platform::Clock& clock,
                                           const platform::Locale& locale) {
  Report report;
  report.Add("File : " + path);
  report.Add(" ");
  // With the error code, file_size does not throw but returns the largest value on failure.
  // Setting the size to 0 then keeps that value out of the table tests, and a missing file is
  // reported by the same line as an empty one.
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) size = 0;
  if (size == 0)
    report.Error("Error: Size of RAW File is 0");
  else
    report.Add(Printf("RawFileSize      : %llu <=> 0x%llx", static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(size)));
  if (!report.Ok()) return report.Finish();

  ImageReader image(path);
  if (!image.IsOpen()) {
    report.Error("Error: Opening RawFile");
    return report.Finish();
  }
  // A file shorter than 512 bytes ends here, so the header is unpacked only from a full buffer.
  if (!image.Seek(0) || !image.Read(kRawHeaderSize)) {
    report.Error("Error: Reading RawFile 512 Bytes at offset 0");
    return report.Finish();
  }
  const recorder::TRawFileHeader header = recorder::TRawFileHeader::Unpack(image.Buffer());
  // Tested before anything is listed, since the fields of a file with another code would be
  // meaningless numbers.
  if (header.ident_code != recorder::kRawIdentCode) {
    report.Error("Error: RawFile not valid, wrong Ident code != 0x9002");
    return report.Finish();
  }
  ListHeader(header, report);
  TestBlockTable(header, size, report);
  // No block may be read before this point: the reads below rely on the table's addresses and
  // sizes having passed.
  if (!report.Ok()) return report.Finish();
  try {
    // An address of 0 skips the voice check without a line. When the voice check returns false,
    // its error is already in the report, and Finish adds the verdict.
    if (header.RawVoicBlockAddr != 0 && !CheckVoiceBlock(image, header, size, report)) return report.Finish();
    CheckRecordBlocks(image, header, clock, locale, report);
  } catch (const platform::IoError& e) {
    // The block conversions refuse what they cannot read; the report says so instead.
    report.Error(std::string("Error: ") + e.what());
  }
  return report.Finish();
}

// The document supplies only the start folder of the dialog and the clock; the image itself is not
// loaded into it.
void CheckRawFile(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr) return;
  win::FileDialogRequest request;
  request.open = true;
  request.filter = ToolText(kIdsRawFilter);
  request.default_extension = "RAW";
  request.initial_folder = WithoutTrailingSlashes(doc->GetSDCardDirectory());
  const std::optional<std::string> path = win::CurrentPrompt().ChooseFile(request);
  if (!path) return;
  ShowResults(frame, ToolText(kIdsRawCheckResults),
              CheckRawFileLines(*path, doc->GetClock(), platform::LanguageLocale()), false);
}

}  // namespace tools
