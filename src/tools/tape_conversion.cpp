/*
 * Runs the outside tape program and turns its raw output into the tape file of the data directory.
 * ReadBraemarTape drives the steps: ConvertRawFile brings HOLTER.DAT from 128 to 125 frames per
 * second in HOLTER.TMP, HalveTapeRate thins that file if the tape speed setting is not 0, and
 * WriteTapeFile copies it to HOLTER.TAP without the flat end. The order matters, because the
 * minute size used for the flat tail holds only once the rate is final. Files are the only link
 * between the steps, and ConvertRawFile and WriteTapeFile each delete their input after use.
 */
#include "tools/tape_conversion.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/atomic_file_writer.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/process.h"

namespace tape {
namespace {

// The third byte of an input frame is neither compared nor copied; only the two channel bytes go
// on.
constexpr size_t kInFrameBytes = 3;
constexpr size_t kOutFrameBytes = 2;
constexpr int kFramesPerGroup = 128;
constexpr int kGroupsPerBlock = 60;
// Three parts of 42 give 126 starting frames, which leaves the last two of the 128 for the
// look-ahead of IsFlat.
constexpr int kPartFrames = 42;
constexpr int kFirstTolerance = 4;
// The flat test looks at the first half minute of a minute.
constexpr size_t kFlatTestFrames = 3750;
constexpr int kFlatDeviation = 25;
constexpr int kFlatMaxOutliers = 5;
// A minute of the doubled rate in, a minute out.
constexpr size_t kHalvingChunk = 2 * kMinuteBytes;

// unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The tape program's files lie in folders from outside: a pipe under their names is refused, not
// waited on.
File OpenToRead(const std::string& path) { return File(platform::OpenRegularForReading(path)); }

// The data folder comes from outside: each file the conversion writes there goes through a temp
// file renamed over its name, so a symbolic link planted under that name is replaced, never
// written through. Null when the writer cannot be made.
std::unique_ptr<platform::AtomicFileWriter> OpenOutput(const std::string& path) {
  try {
    return std::make_unique<platform::AtomicFileWriter>(path);
  } catch (const platform::IoError&) {
    return nullptr;
  }
}

// Turns the writer's exception into a result, so the loops can stop and return without a commit.
bool Append(platform::AtomicFileWriter& out, std::span<const uint8_t> bytes) {
  try {
    out.Write(bytes);
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

bool Commit(platform::AtomicFileWriter& out) {
  try {
    out.Commit();
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

// Best effort: a missing file is no error, and other failures are ignored.
void Remove(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// Frames f, f+1, f+2 of a block agree within the tolerance in both channels.
bool IsFlat(std::span<const uint8_t, kBlockBytes> block, size_t frame, int tolerance) {
  for (size_t channel = 0; channel < 2; ++channel) {
    const int a = block[frame * kInFrameBytes + channel];
    const int b = block[(frame + 1) * kInFrameBytes + channel];
    const int c = block[(frame + 2) * kInFrameBytes + channel];
    // All three pairs are compared because two close pairs do not make the third close: 100, 104
    // and 96 pass twice at tolerance 4, but 104 and 96 lie 8 apart.
    if (!Near(a, b, tolerance) || !Near(a, c, tolerance) || !Near(b, c, tolerance)) return false;
  }
  return true;
}

}  // namespace

// Fills the minute exactly: 60 groups keep 125 of 128 frames at 2 bytes each, which is 15000
// bytes. This depends on three different frames being dropped in every group.
void ConvertBlock(std::span<const uint8_t, kBlockBytes> block, std::span<uint8_t, kMinuteBytes> minute) {
  size_t out = 0;
  for (int group = 0; group < kGroupsPerBlock; ++group) {
    const size_t base = static_cast<size_t>(group) * kFramesPerGroup;
    std::array<size_t, 3> dropped{};
    for (int part = 0; part < 3; ++part) {
      const size_t start = base + static_cast<size_t>(part) * kPartFrames;
      // Three equal bytes always pass at the largest tolerance, so the search ends.
      for (int tolerance = kFirstTolerance;; ++tolerance) {
        size_t found = 0;
        // The last start of the third part is base + 125, so the comparison reads up to base + 127
        // and never leaves the group.
        for (size_t i = start; i < start + kPartFrames; ++i) {
          if (IsFlat(block, i, tolerance)) {
            // The middle frame of the flat triple is the one to drop. Relative to base the parts
            // yield 1 to 42, 43 to 84 and 85 to 126, so no frame is chosen twice and 0 is free to
            // mean "none found".
            found = i + 1;
            break;
          }
        }
        if (found != 0) {
          dropped[static_cast<size_t>(part)] = found;
          break;
        }
      }
    }
    for (size_t frame = base; frame < base + kFramesPerGroup; ++frame) {
      if (frame == dropped[0] || frame == dropped[1] || frame == dropped[2]) continue;
      minute[out++] = block[frame * kInFrameBytes];
      minute[out++] = block[frame * kInFrameBytes + 1];
    }
  }
}

bool ConvertRawFile(const std::string& dat_path, const std::string& tmp_path, int cal_blocks) {
  File dat = OpenToRead(dat_path);
  if (!dat) return false;
  const std::unique_ptr<platform::AtomicFileWriter> tmp = OpenOutput(tmp_path);
  bool ok = tmp != nullptr;
  if (ok) {
    std::vector<uint8_t> block(kBlockBytes);
    std::vector<uint8_t> minute(kMinuteBytes);
    for (int j = 1;; ++j) {
      const size_t got = std::fread(block.data(), 1, kBlockBytes, dat.get());
      // With cal_blocks 2, blocks 1 and 2 are read and thrown away and block 3 is the first one
      // converted. A file that ends within the skipped part gives an empty output, and a count of
      // 0 skips nothing.
      if (j <= cal_blocks) {
        if (got == 0) break;
        continue;
      }
      if (got < kBlockBytes) break;
      ConvertBlock(std::span<const uint8_t, kBlockBytes>(block.data(), kBlockBytes),
                   std::span<uint8_t, kMinuteBytes>(minute.data(), kMinuteBytes));
      if (!Append(*tmp, minute)) {
        ok = false;
        break;
      }
    }
    // A failed conversion leaves no file: the writer removes its temp file when not committed.
    if (ok && !Commit(*tmp)) ok = false;
  }
  // The file is closed before it is deleted, as some systems refuse to remove an open one. From
  // here the raw data is gone, whether or not the conversion succeeded.
  dat.reset();
  Remove(dat_path);
  return ok;
}

// The inner block closes both files before the move, so that the work file can take the name of
// the one just read.
bool HalveTapeRate(const std::string& tmp_path, const std::string& cvt_path) {
  {
    File tmp = OpenToRead(tmp_path);
    if (!tmp) return false;
    const std::unique_ptr<platform::AtomicFileWriter> cvt = OpenOutput(cvt_path);
    if (!cvt) return false;
    std::vector<uint8_t> in(kHalvingChunk);
    std::vector<uint8_t> out(kHalvingChunk / 2);
    for (;;) {
      const size_t got = std::fread(in.data(), 1, kHalvingChunk, tmp.get());
      if (got < 2 * kOutFrameBytes) break;
      size_t kept = 0;
      // A pair is 4 bytes, of which the first 2 are kept: a full chunk of 30000 bytes becomes
      // 15000. The condition leaves out an incomplete pair at the end of the file.
      for (size_t pair = 0; pair + 2 * kOutFrameBytes <= got; pair += 2 * kOutFrameBytes) {
        out[kept++] = in[pair];
        out[kept++] = in[pair + 1];
      }
      if (!Append(*cvt, std::span(out.data(), kept))) return false;
    }
    if (!Commit(*cvt)) return false;
  }
  if (platform::MoveFile(cvt_path, tmp_path, true)) return true;
  // Second attempt for when the direct replacement fails: the target is removed first, then the
  // work file is moved to the free name.
  Remove(tmp_path);
  return static_cast<bool>(platform::MoveFile(cvt_path, tmp_path, false));
}

size_t CountFlatTailMinutes(const std::string& tmp_path) {
  File tmp = OpenToRead(tmp_path);
  if (!tmp) return 0;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(tmp_path, ec);
  if (ec) return 0;
  const size_t minutes = static_cast<size_t>(size / kMinuteBytes);
  std::vector<uint8_t> half(kFlatTestFrames * kOutFrameBytes);
  size_t flat = 0;
  // Goes backwards from the last whole minute and stops at the first one that is not flat, so flat
  // minutes in the middle of a recording are not counted. A seek or read failure also ends the
  // count, which keeps more minutes rather than fewer.
  for (size_t m = minutes; m-- > 0;) {
    if (std::fseek(tmp.get(), static_cast<long>(m * kMinuteBytes), SEEK_SET) != 0) break;
    if (std::fread(half.data(), 1, half.size(), tmp.get()) != half.size()) break;
    std::array<int, 2> outliers{};
    for (size_t frame = 0; frame < kFlatTestFrames; ++frame) {
      for (size_t channel = 0; channel < 2; ++channel) {
        // Values from 103 to 153 count as flat. The channels are counted apart, and a sixth
        // outlier in either one makes the minute a recorded one.
        if (std::abs(int{half[frame * kOutFrameBytes + channel]} - 128) > kFlatDeviation) ++outliers[channel];
      }
    }
    if (outliers[0] > kFlatMaxOutliers || outliers[1] > kFlatMaxOutliers) break;
    ++flat;
  }
  return flat;
}

bool WriteTapeFile(const std::string& tmp_path, const std::string& tap_path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(tmp_path, ec);
  // The division drops an unfinished last minute. Halving can leave one: 3 minutes of 15000 bytes
  // shrink to 22500 bytes, which is 1 whole minute and a rest that is not copied.
  const size_t minutes = ec ? 0 : static_cast<size_t>(size / kMinuteBytes);
  // The tail is counted among these same whole minutes, so it is at most their number and the
  // difference does not wrap below zero.
  const size_t keep = minutes - CountFlatTailMinutes(tmp_path);
  File tmp = OpenToRead(tmp_path);
  if (!tmp) return false;
  const std::unique_ptr<platform::AtomicFileWriter> tap = OpenOutput(tap_path);
  if (!tap) return false;
  std::vector<uint8_t> minute(kMinuteBytes);
  bool ok = true;
  for (size_t m = 0; m < keep; ++m) {
    if (std::fread(minute.data(), 1, kMinuteBytes, tmp.get()) != kMinuteBytes) break;
    if (!Append(*tap, minute)) {
      ok = false;
      break;
    }
  }
  if (ok && !Commit(*tap)) ok = false;
  tmp.reset();
  Remove(tmp_path);
  return ok;
}

std::string ProgramPath(const CZK470Doc& doc) {
  return CZK470Doc::JoinPath(CZK470Doc::JoinPath(doc.GetMainDirectory(), "Braemar"), "Holtape.exe");
}

std::string RawFilePath(const CZK470Doc& doc) {
  return CZK470Doc::JoinPath(CZK470Doc::JoinPath(doc.GetMainDirectory(), "Braemar"), "HOLTER.DAT");
}

std::string TapeFilePath(const CZK470Doc& doc) {
  return CZK470Doc::JoinPath(doc.GetDataDirectory(), "HOLTER.TAP");
}

}  // namespace tape

int ReadBraemarTape(const CZK470Doc& doc, TTapeProcess& process) {
  const std::string program = tape::ProgramPath(doc);
  const std::string dat = tape::RawFilePath(doc);
  platform::ProcessOptions options;
  options.timeout_ms = tape::kProgramWaitMs;
  options.stop_requested = [&process] { return process.stop.load(); };
  const platform::ProcessResult run = platform::RunProcess({program, dat, "0", "0", "0", "3"}, options);
  // Set before the result is looked at, so the flag is raised on every way out, a failed start
  // included.
  process.ended = true;
  // The stop flag is read again here, so a request that arrives just as the program finishes still
  // prevents the conversion.
  if (!run.started || run.stopped || process.stop) return tape::kNotStarted;
  if (run.timed_out) return tape::kStillActive;
  if (run.signal != 0) return tape::kNotStarted;
  if (run.exit_code != 0) return run.exit_code;

  const std::string data = doc.GetDataDirectory();
  const std::string tmp = CZK470Doc::JoinPath(data, "HOLTER.TMP");
  const std::string tap = tape::TapeFilePath(doc);
  // A tape file of an earlier run must not pass for this tape's data.
  std::error_code ec;
  std::filesystem::remove(tap, ec);
  if (!tape::ConvertRawFile(dat, tmp, doc.GetSettings().Int(SettingKey::kTapeCalDataLen))) {
    std::filesystem::remove(tmp, ec);
    return 0;
  }
  // A tape file cut short by a failed write must not become a recording.
  const bool halved = doc.GetSettings().Int(SettingKey::kTapeSpeed) == 0 ||
                      tape::HalveTapeRate(tmp, CZK470Doc::JoinPath(data, "HOLTER.CVT"));
  // The short circuit keeps WriteTapeFile from running on a file whose rate was not halved. Both
  // files are removed on failure because the steps can return early and leave the temporary one
  // behind.
  if (!halved || !tape::WriteTapeFile(tmp, tap)) {
    std::filesystem::remove(tmp, ec);
    std::filesystem::remove(tap, ec);
    return tape::kFileWriteError;
  }
  return 0;
}
