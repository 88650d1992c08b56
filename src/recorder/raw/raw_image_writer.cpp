/*
 * Creates RAW images from a recording's data and its sample file, or with an ECG area of zeros.
 * The patient and recording data are packed into two fixed blocks, and the ECG area follows in
 * chunks through one shared write loop that differs only in how a chunk is filled. After each
 * chunk a callback reports progress and may stop the work, in which case the output is abandoned
 * instead of committed. The outermost function wraps this for the user interface, choosing a
 * message for each foreseen failure.
 */
#include "recorder/raw/raw_image_writer.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/progress_window.h"
#include "document/patient_birth_date.h"
#include "document/patient_data.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "platform/atomic_file_writer.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "recorder/recorder_texts.h"

namespace recorder {
namespace {

// The recorder text is "DevType DevVersion DevSerial"; the serial may hold blanks of its own.
struct RecorderTexts {
  std::string type;
  std::string version;
  std::string serial;
};

// Takes two words off the front and keeps the rest, trimmed, as the serial: " CT 1.2  A 12 " gives
// "CT", "1.2" and "A 12". Missing parts stay empty.
RecorderTexts SplitRecorderText(std::string_view text) {
  const auto next_word = [&text] {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      text = {};
      return std::string();
    }
    text.remove_prefix(start);
    // For the last word find returns npos, which min turns into the length of the remaining text.
    const size_t end = std::min(text.find(' '), text.size());
    std::string word(text.substr(0, end));
    text.remove_prefix(end);
    return word;
  };
  RecorderTexts texts;
  // The order of these calls matters, as each one removes its word from the shared text.
  texts.type = next_word();
  texts.version = next_word();
  const size_t start = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  if (start != std::string_view::npos) texts.serial = std::string(text.substr(start, end - start + 1));
  return texts;
}

// Replaces the first "%s" by plain text substitution, so percent signs within the path are left as
// they are. A format without the marker comes back unchanged.
std::string WithPath(std::string_view format, const std::string& path) {
  std::string text(format);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

RawImageBlocks BlocksOfRecording(const TPatientData& patient, const TRecordingData& recording,
                                 const platform::Clock& clock) {
  TPatientBlockFields patient_fields = TRecorderBlocks::PatientFieldsFromRecord(patient, clock);
  // The age is worked out for the clock's current day and replaces whatever the converted fields
  // held.
  patient_fields.age = document::AgeInYears(patient.birth_date, clock.Now());
  RecorderTexts texts = SplitRecorderText(recording.identity_text);
  const TRecordingBlockFields recording_fields = TRecorderBlocks::RecordingFieldsFromRecord(
      recording, std::move(texts.type), std::move(texts.version), std::move(texts.serial));
  return {TRecorderBlocks::PackPatientBlock(patient_fields),
          TRecorderBlocks::PackRecordingBlock(recording_fields)};
}

TRawImageWriter::TRawImageWriter(std::span<const uint8_t, kMaxRawFileBlockSize> patient_block,
                                 std::span<const uint8_t, kMaxRawFileBlockSize> recording_block,
                                 size_t chunk_bytes)
    : patient_block_(patient_block), recording_block_(recording_block), chunk_bytes_(chunk_bytes) {
  // Write divides by the chunk size, so zero is a caller's error.
  assert(chunk_bytes_ > 0);
}

// Returns false only when chunk_done stops the writing; faults of the source are thrown under its
// file name, which CreateRawFileOfRecording relies on to choose its message.
bool TRawImageWriter::WriteFromFile(const std::filesystem::path& target, const std::filesystem::path& source,
                                    const ChunkDone& chunk_done) const {
  const std::string name = source.filename().string();
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(source, ec);
  if (ec) throw platform::IoError(name, "cannot be found: " + ec.message());
  // The header holds the area's size in 32 bits; a larger sample file would be cut silently.
  if (size > UINT32_MAX)
    throw platform::FormatError(
        name, "size " + std::to_string(size) + " exceeds the 32-bit ECG area of a RAW image");
  std::ifstream in(source, std::ios::binary);
  // Checked before Write creates its output, so an unreadable source fails without starting the
  // target.
  if (!in) throw platform::IoError(name, "cannot be opened");
  const FillChunk fill = [&](uint64_t offset, std::span<uint8_t> chunk) {
    // Reads on from the current position without seeking, which works because Write asks for
    // chunks in ascending order without gaps. The offset serves the error message only.
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    // A source that has shrunk since its size was taken ends here, before the commit, since the
    // header already states the full size.
    if (static_cast<size_t>(in.gcount()) != chunk.size())
      throw platform::IoError(
          name, "cannot read " + std::to_string(chunk.size()) + " bytes at " + std::to_string(offset));
  };
  return Write(target, static_cast<uint32_t>(size), fill, chunk_done);
}

bool TRawImageWriter::WriteZeros(const std::filesystem::path& target, uint32_t ecg_size_bytes,
                                 const ChunkDone& chunk_done) const {
  return Write(
      target, ecg_size_bytes,
      [](uint64_t, std::span<uint8_t> chunk) { std::fill(chunk.begin(), chunk.end(), 0); }, chunk_done);
}

bool TRawImageWriter::Write(const std::filesystem::path& target, uint32_t ecg_size_bytes,
                            const FillChunk& fill, const ChunkDone& chunk_done) const {
  platform::AtomicFileWriter out(target);
  // Nothing seeks, so the order alone makes the header's addresses true: 512 bytes of header, then
  // the blocks at 512 and 1024, then the ECG area at 1536.
  out.Write(TRawFileHeader::ForWrittenImage(ecg_size_bytes).Pack());
  out.Write(patient_block_);
  out.Write(recording_block_);

  const uint64_t chunk = chunk_bytes_;
  // Rounds up: 2500 bytes in chunks of 1000 make 3 steps, the last of 500 bytes. An empty area
  // makes no steps, so the callback is not called and the image ends after the blocks.
  const int count = static_cast<int>((uint64_t{ecg_size_bytes} + chunk - 1) / chunk);
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(chunk, ecg_size_bytes)));
  uint64_t done_bytes = 0;
  for (int done = 1; done <= count; ++done) {
    const auto slice = std::span<uint8_t>(buffer).first(
        static_cast<size_t>(std::min<uint64_t>(chunk, ecg_size_bytes - done_bytes)));
    fill(done_bytes, slice);
    out.Write(slice);
    done_bytes += slice.size();
    // Also asked after the last chunk, so a cancel at that point still discards the complete
    // output.
    if (!chunk_done(done, count)) {
      out.Abandon();
      return false;
    }
  }
  out.Commit();
  return true;
}

// Returns 1 on success, leaving result_text untouched, and 0 with a message otherwise. The tests
// before the write tell a missing source, a missing folder and an unopenable source apart before
// any output is begun.
int CreateRawFileOfRecording(const TPatientData& patient, const TRecordingData& recording,
                             const platform::Clock& clock, const std::string& source_cmp,
                             const std::string& raw_path, std::string& result_text,
                             const TRawImageWriter::ChunkDone& chunk_done) {
  std::error_code ec;
  (void)std::filesystem::file_size(source_cmp, ec);
  if (ec) {
    result_text = WithPath(RecorderText(texts::kCmpReadError), source_cmp);
    return 0;
  }
  const std::filesystem::path target(raw_path);
  // A bare file name has no parent path, so the current directory is tested in its place.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec)) {
    result_text = WithPath(RecorderText(texts::kRawOpenError), raw_path);
    return 0;
  }
  if (!std::ifstream(source_cmp, std::ios::binary)) {
    result_text = WithPath(RecorderText(texts::kFileReadError), source_cmp);
    return 0;
  }

  // Kept as a named local beside the writer, whose constructor takes spans into it.
  const RawImageBlocks blocks = BlocksOfRecording(patient, recording, clock);
  const TRawImageWriter writer(blocks.patient, blocks.recording);
  std::unique_ptr<CProgressWindow> progress;
  TRawImageWriter::ChunkDone step = chunk_done;
  // A caller's own callback replaces the progress window entirely; without one the window is
  // created here and lives until the function returns.
  if (!step) {
    progress = std::make_unique<CProgressWindow>();
    progress->BeginModal(RecorderText(texts::kWriting), false);
    progress->SetText("%s", RecorderText(texts::kCreatingFiles).c_str());
    step = [&progress](int done, int count) {
      // The number of chunks is known only once writing has begun, so the range is set on the
      // first call.
      if (done == 1) progress->SetRange(0, count, 1);
      progress->SetPos(done);
      // A nonzero result from the message pump stops the writing just as the cancel flag does.
      return progress->PumpMessages(true) == 0 && !progress->IsCancelled();
    };
  }
  try {
    if (!writer.WriteFromFile(target, source_cmp, step)) {
      result_text = RecorderText(texts::kCancelled);
      return 0;
    }
  } catch (const platform::IoError& error) {
    // The source's faults name the sample file; every other names the image.
    const bool source_fault = error.where() == std::filesystem::path(source_cmp).filename().string();
    result_text = source_fault ? WithPath(RecorderText(texts::kCmpReadError), source_cmp)
                               : WithPath(RecorderText(texts::kRawWriteError), raw_path);
    return 0;
  }
  return 1;
}

}  // namespace recorder
