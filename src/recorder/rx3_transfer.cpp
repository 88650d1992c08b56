/*
 * Fetches a recording from an RX-3 recorder over a serial line, decodes it and files it as a new
 * recording. The receiving side collects checksummed blocks into two parts in memory and writes
 * them joined to one raw file once the last group has ended. TRX3Transfer::Run then splits that
 * file at a marker into part A and part B and decodes each in place from difference steps to 125
 * Hz samples, with events gathered per part. ImportRX3Recording comes last: it asks for the
 * patient data, moves a sample file next to its final name and writes the ".QRS" document. Serial
 * failures are turned into return values, and the user is told of them in Run.
 */
#include "recorder/rx3_transfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "dialogs/auto_delete.h"
#include "document/file_version.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/sample_word.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "recorder/dialogs/rx3_port_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_reader.h"
#include "recorder/recording_naming.h"
#include "win/controls.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

constexpr int kPollMs = 5;
constexpr int kReadTimeoutMs = 1000;
// The factor 100 is already in here, so the running sum divided by the announced size is a
// percentage without further scaling.
constexpr int kProgressPerBlock = static_cast<int>(TSerialPort::kBlockData) * 100;
constexpr int kCommFailureString = TRecorderReader::kStrBrokenOff;
constexpr int kPartLostString = 33462;
constexpr int kNotMovedString = 33463;
constexpr int kStepLimit = 700;
// The factor is 2.5: an event after 100 input samples lies at output position 250.
constexpr double kInputToOutputPosition = 0.02 * 125;  // 50 Hz input samples to 125 Hz positions
constexpr int kBaselineBins = 10;

// Reads two bytes without a length check; the caller has to know that both are there.
uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

int RoundHalfUp(double value) { return static_cast<int>(std::trunc(value + 0.5)); }

// The data folder comes from outside: a pipe or a folder under the name is no file, never waited on.
std::vector<uint8_t> ReadPieces(const std::string& path, bool& found) {
  // The found flag tells a file that could not be opened from an empty one, since both give an
  // empty vector.
  std::vector<uint8_t> data;
  std::FILE* in = platform::OpenRegularForReading(path);
  found = in != nullptr;
  if (!found) return data;
  std::vector<uint8_t> piece(TSerialPort::kSplitPiece);
  for (;;) {
    const size_t got = std::fread(piece.data(), 1, piece.size(), in);
    data.insert(data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < piece.size()) break;
  }
  std::fclose(in);
  return data;
}

// Turns only an IoError into false, so that callers can handle a failed write as an ordinary
// result.
bool WriteWhole(const std::string& path, std::span<const uint8_t> bytes) {
  try {
    platform::WriteFileAtomic(path, bytes);
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

// The "%u" and "%s" are no printf formats: Run and ImportRX3Recording search for them and replace
// the first one. Each language therefore needs its placeholder exactly once, spelled the same way.
constexpr platform::TextRow kRx3TransferTexts[] = {
    {kPartLostString,
     "Not all of the recorder's data could be kept: %u bytes are missing from the recording.",
     "Nicht alle Daten des Rekorders konnten übernommen werden: %u Bytes fehlen in der Aufzeichnung."},
    {kNotMovedString,
     "The recorder's data could not be moved to the new recording; no recording was made.\n"
     "The data stay in %s.",
     "Die Daten des Rekorders konnten nicht zur neuen Aufzeichnung verschoben werden; es wurde keine "
     "Aufzeichnung angelegt.\nDie Daten bleiben in %s."},
};

using win::ControlKind;
using win::DialogTemplate;
constexpr win::DialogRow kPortPage{TRX3PortDlg::kTemplateId, "RX-3", "RX-3", 200, 70, true};
constexpr win::ControlRow kPortControls[] = {
    {-1, ControlKind::kStatic, "&Speed (baud):", "&Geschwindigkeit (Baud):", 10, 12, 60, 8},
    {TRX3PortDlg::kSpeedId, ControlKind::kComboDropList, "", "", 75, 10, 60, 80},
    {-1, ControlKind::kStatic, "&Port:", "&Anschluss:", 10, 32, 60, 8},
    {TRX3PortDlg::kPortId, ControlKind::kComboDropList, "", "", 75, 30, 60, 80},
};

constexpr win::DialogEntry kRx3TransferDialogs[] = {
    {kPortPage, kPortControls},
};

}  // namespace

// TSerialPort

bool TSerialPort::Open(const std::string& device, int baud) { return port_.Open(device, baud); }

bool TSerialPort::Close() { return port_.Close(); }

// True only when the whole span was filled; fewer bytes within the timeout count as a failure just
// as an I/O error does.
bool TSerialPort::Read(std::span<uint8_t> out) {
  try {
    return port_.Read(out, recorder::Clock().RealWaitMs(kReadTimeoutMs)) == out.size();
  } catch (const platform::IoError&) {
    return false;
  }
}

bool TSerialPort::Write(std::string_view text) {
  try {
    port_.Write(text);
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

bool TSerialPort::WriteByte(uint8_t byte) {
  return Write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// Sends NAK with a pause after each until the recorder has sent something, and sends none when
// bytes are already waiting. The bytes are only seen here, not read, so ReceiveBlock still finds
// the start of the block. The check after the loop covers an answer that came during the last
// pause.
bool TSerialPort::Wake() {
  for (int i = 0; i < kWakeTries; ++i) {
    if (Available() > 0) return true;
    if (!WriteByte(kNak)) return false;
    recorder::Clock().SleepMs(kWakePauseMs);
  }
  return Available() > 0;
}

// Has four outcomes. True means a block with a good checksum is in block_ and block_number is set.
// False with end_of_group means a lone EOT came instead of a block. False with timed_out means a
// stop request, the deadline or an I/O error, and ends the transfer. False with none of these
// means a bad checksum, for which NAK has already been sent, so the caller only has to call again.
bool TSerialPort::ReceiveBlock(bool& timed_out, int& block_number, bool& end_of_group, bool& stopped) {
  timed_out = false;
  end_of_group = false;
  stopped = false;
  // One deadline for the whole block; it is not moved on when bytes arrive, and it is looked at
  // only while none are waiting.
  const int64_t deadline = recorder::Clock().TickMs() + kBlockTimeoutMs;
  std::fill(block_.begin(), block_.end(), uint8_t{0x41});
  size_t got = 0;
  try {
    while (got < kBlockSize) {
      // Checked on each pass, so a stop request takes effect in the middle of a block as well. It
      // is reported as a timeout too, which is what makes ReceiveRecording give up.
      if (stop_) {
        timed_out = true;
        stopped = true;
        return false;
      }
      const size_t waiting = port_.Available();
      if (waiting > 0) {
        // A lone EOT is seen only where a block would start; later it is data.
        const size_t want = got == 0 ? 1 : std::min(waiting, kBlockSize - got);
        // The first read takes a single byte, so that an EOT can be recognised before anything
        // behind it is consumed. The timeout can be 0 because the bytes are known to be waiting.
        const size_t n = port_.Read(std::span(block_.data() + got, want), 0);
        if (got == 0 && n == 1 && block_[0] == kEot) {
          end_of_group = true;
          return false;
        }
        got += n;
      } else if (recorder::Clock().TickMs() > deadline) {
        timed_out = true;
        return false;
      } else {
        recorder::Clock().SleepMs(kPollMs);
      }
    }
  } catch (const platform::IoError&) {
    timed_out = true;
    return false;
  }
  // The last byte of a block is the low byte of the sum of all bytes before it: a sum of 0x1234
  // needs 0x34 there.
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < kBlockSize; ++i) sum += block_[i];
  if ((sum & 0xFF) != block_[kBlockSize - 1]) {
    (void)WriteByte(kNak);
    return false;
  }
  // The number is a single byte, so it lies in 0 to 255 and can never equal the -1 with which
  // last_number starts.
  block_number = block_[1];
  return true;
}

namespace {
// The block groups of a transfer. Each part is collected as it comes: a 4-byte head (bytes 2-3
// its length, big endian), then its data.
struct TransferGroups {
  // Index 0 is part A and index 1 is part B; JoinParts relies on this order when it fills in the
  // losses.
  std::array<std::vector<uint8_t>, 2> parts;
  std::array<size_t, 2> dropped{};
  // Stays set once the first part is announced. The blocks of a later announcing or closing group
  // are therefore appended to the current part as well, and the length in the part's head is what
  // lets JoinParts cut them off again.
  bool storing = false;
  size_t target = 0;
  bool group_start = true;
  int group_type = -1;
  // Kept across groups. A block that repeats this number is one the recorder sent again, and must
  // not be stored twice.
  int last_number = -1;
  uint64_t total = 0;
  uint64_t sum = 0;
  int told_percent = 0;

  // Reserves the full capacity at once; TakeBlock never lets a part grow beyond it, so the parts
  // do not have to be reallocated during the transfer.
  TransferGroups() {
    for (auto& part : parts) part.reserve(TSerialPort::kPartCapacity);
  }

  // A group of type 0 or 0x71 announces the part that the next group brings; true at the end of
  // the last group (0xFF).
  bool EndGroup() {
    if (group_type == 0) {
      storing = true;
      target = 0;
    } else if (group_type == 0x71) {
      storing = true;
      target = 1;
      // Part B starts afresh with its announcement, so nothing collected for it earlier stays in
      // front of its head.
      parts[1].clear();
      dropped[1] = 0;
    } else if (group_type == 0xFF) {
      return true;
    }
    group_start = true;
    // With -1 a group that ends before bringing a block matches none of the types above and
    // changes nothing.
    group_type = -1;
    return false;
  }

  // A block not seen before: a group's first names its type (type 0 also the transfer's size); a
  // stored part keeps what fits.
  void TakeBlock(const std::vector<uint8_t>& block) {
    // Only the first block of a group is looked at for a type. Its bytes 15 to 18 hold two 16-bit
    // sizes, whose sum is the total that TellProgress divides by.
    if (group_start) {
      group_start = false;
      group_type = block[4];
      if (group_type == 0) total = BigEndian16(block.data() + 15) + BigEndian16(block.data() + 17);
    }
    if (storing) {
      std::vector<uint8_t>& part = parts[target];
      // Never negative, because take is limited to the room left. Once the part is full, take is 0
      // and further blocks are still acknowledged but no longer stored.
      const size_t room = TSerialPort::kPartCapacity - part.size();
      const size_t take = std::min(room, TSerialPort::kBlockData);
      part.insert(part.end(), block.begin() + 3, block.begin() + 3 + static_cast<std::ptrdiff_t>(take));
      dropped[target] += TSerialPort::kBlockData - take;
    }
    // Counts every new block, stored or not, so the sum can exceed the announced total;
    // TellProgress caps the result at 100.
    sum += kProgressPerBlock;
  }
};

// Once the size is known: the percent done, told when it moved on by more than one.
void TellProgress(TransferGroups& groups, int& percent, const std::function<void(int)>& progress) {
  // Guards the division below: until a type 0 block has named a size, there is no percentage.
  if (groups.total == 0) return;
  percent = static_cast<int>(std::min<uint64_t>(100, groups.sum / groups.total));
  // With 10 told last, 11 stays silent and 12 is told. The percent variable itself is updated for
  // each new block, even when the callback is not called.
  if (percent <= groups.told_percent + 1) return;
  groups.told_percent = percent;
  if (progress) progress(percent);
}

// The recording: each part's data cut to the length its head promises; what a part lacks is its
// loss. A part that never came adds nothing.
std::vector<uint8_t> JoinParts(const std::array<std::vector<uint8_t>, 2>& parts,
                               TSerialPort::PartLoss& loss) {
  std::vector<uint8_t> raw;
  // Pointers to the two fields of loss let the loop below treat both parts alike.
  const std::array<size_t*, 2> losses{&loss.part_a, &loss.part_b};
  for (size_t p = 0; p < 2; ++p) {
    const std::vector<uint8_t>& part = parts[p];
    if (part.empty()) continue;
    constexpr size_t kHead = TSerialPort::kPartHead;
    // The promised length counts the data behind the head, not the head itself. A part too short
    // to hold a head promises nothing readable, and the full capacity is then taken as its loss.
    const size_t promised = part.size() >= kHead ? BigEndian16(part.data() + 2) : TSerialPort::kPartCapacity;
    const size_t held = part.size() > kHead ? part.size() - kHead : 0;
    // With 1000 bytes promised and 900 held, 900 are used and 100 are lost. With 1020 held, 1000
    // are used, the 20 trailing bytes are dropped and nothing counts as lost.
    const size_t usable = std::min(promised, held);
    *losses[p] = promised - usable;
    raw.insert(raw.end(), part.begin() + static_cast<std::ptrdiff_t>(kHead),
               part.begin() + static_cast<std::ptrdiff_t>(kHead + usable));
  }
  return raw;
}

}  // namespace

// Opens the port twice: first at the fixed command speed to send the wanted speed, for example
// "S19200" and a carriage return, then at that speed for the data. The port is closed again on
// every return path after a successful open. The loss and the percentage are reset at the start,
// so they describe this transfer only.
int TSerialPort::Transfer(const std::string& device, int baud, const std::function<void(int)>& progress,
                          const std::string& raw_path) {
  stop_ = false;
  percent_ = 0;
  loss_ = {};
  if (progress) progress(0);

  if (!Open(device, kCommandBaud)) return kCommFailure;
  const bool told = Write("S" + std::to_string(baud) + "\r");
  Close();
  if (!told) return kCommFailure;

  if (!Open(device, baud)) return kCommFailure;
  if (!Wake()) {
    Close();
    return kCommFailure;
  }
  const int result = ReceiveRecording(progress, raw_path);
  Close();
  // The final 100 is told only after the raw file has been written; a failed transfer leaves the
  // percentage where it stopped.
  if (result != kOk) return result;
  percent_ = 100;
  if (progress) progress(100);
  return kOk;
}

// Runs until the closing group, a failure or a stop. The parts stay in memory until then, so a
// transfer that breaks off leaves the file at raw_path untouched. JoinParts sets loss_ before the
// write, and missing bytes alone do not make the result a failure.
int TSerialPort::ReceiveRecording(const std::function<void(int)>& progress, const std::string& raw_path) {
  TransferGroups groups;
  bool wake = false;
  for (;;) {
    // After the end of a group the recorder has to be prompted with NAK before it sends the next
    // one; without this the next ReceiveBlock could run into its deadline.
    if (wake && !Wake()) return kCommFailure;
    wake = false;
    bool timed_out = false;
    bool end_of_group = false;
    bool stopped = false;
    int number = -1;
    const bool ok = ReceiveBlock(timed_out, number, end_of_group, stopped);
    if (timed_out) return kCommFailure;
    if (end_of_group) {
      if (groups.EndGroup()) return WriteWhole(raw_path, JoinParts(groups.parts, loss_)) ? kOk : kFileFailure;
      wake = true;
      continue;
    }
    if (!ok) continue;  // the recorder was asked to send the block again
    // The same number again means that the recorder repeated the block, for instance because it
    // missed the ACK. Its data are skipped, but it is acknowledged below all the same, or the
    // recorder would not move on.
    if (number != groups.last_number) {
      groups.last_number = number;
      groups.TakeBlock(block_);
      TellProgress(groups, percent_, progress);
    }
    if (!WriteByte(kAck)) return kCommFailure;
  }
}

// Looks for the first escape 0x80 0x01 whose byte at offset 7 has bit 0x10 set; part B begins
// there. Part A gets everything before it, or the whole file when there is no such escape. The
// flags in the result tell which part files were written by this call, and Run decodes only those.
TSerialPort::SplitResult TSerialPort::SplitRawFile(const std::string& raw_path,
                                                   const std::string& part_a_path,
                                                   const std::string& part_b_path) {
  SplitResult result;
  bool found = false;
  const std::vector<uint8_t> data = ReadPieces(raw_path, found);
  if (!found) return result;
  size_t mark = data.size();
  for (size_t i = 0; i < data.size();) {
    if (data[i] != 0x80) {
      ++i;
      continue;
    }
    // An escape cut off by the end of the data cannot be the mark, so the search ends and mark
    // keeps its value, the end of the data.
    if (i + 1 >= data.size()) break;
    if (data[i + 1] != 0x01) {
      i += 2;  // the failed byte is not a new start
      continue;
    }
    if (i + 7 >= data.size()) break;
    if ((data[i + 7] & 0x10) != 0) {
      mark = i;
      break;
    }
    i += 8;
  }
  const std::span<const uint8_t> all(data);
  if (!WriteWhole(part_a_path, all.first(mark))) return result;
  result.raw_found = true;
  std::error_code ec;
  if (mark == data.size()) {
    // A part B of an earlier transfer must not pass for this one's.
    std::filesystem::remove(part_b_path, ec);
    return result;
  }
  // The marking escape goes into part B with its data, where the decoder takes it as the start of
  // the first segment.
  result.part_b = WriteWhole(part_b_path, all.subspan(mark));
  return result;
}

// Decoder

namespace {
// The escape at bytes[i] (0x80, then its kind): applies it and returns its length; 0 when the data
// ends inside it.
size_t ReadEscape(std::span<const uint8_t> bytes, size_t i, std::vector<int>& steps, TRX3Part& part) {
  // Each kind checks its full length before it reads or changes anything, so a cut escape leaves
  // steps and part as they were.
  const auto fits = [&](size_t length) { return i + length <= bytes.size(); };
  if (!fits(2)) return 0;
  const uint8_t kind = bytes[i + 1];
  const auto count = static_cast<int32_t>(steps.size());
  // Event positions count output samples and are cut to whole numbers: after 101 steps, 252.5
  // becomes 252.
  const auto position = static_cast<int32_t>(std::trunc(steps.size() * kInputToOutputPosition));
  switch (kind) {
    case 0xFF: {
      if (!fits(4)) return 0;
      const int step = static_cast<int16_t>(BigEndian16(bytes.data() + i + 2));
      // A step too large for one byte comes as a signed 16-bit value: 03 E8 is 1000 and is limited
      // to 700, FF 38 is -200 and stays.
      steps.push_back(std::clamp(step, -kStepLimit, kStepLimit));
      return 4;
    }
    case 0x01:
      if (!fits(9)) return 0;
      // A new segment has to start at least two samples after the last one: with a start at 100, a
      // marker at 101 is ignored and one at 102 is taken.
      if (part.segments.empty() || part.segments.back() < count - 1) part.segments.push_back(count);
      return 9;
    case 0x02:
      if (!fits(3)) return 0;
      // A marker before the first step has position 0 and gives no event.
      if (position > 0) part.events.emplace_back(position, position, uint8_t{0});
      return 3;
    case 0x03:
      if (!fits(3)) return 0;
      // Dropped when it comes within one sample of the segment's start: after a start at 100, one
      // at 101 is left out and one at 102 is kept.
      if (part.segments.empty() || count > part.segments.back() + 1)
        part.events.emplace_back(position, position, uint8_t{3});
      return 3;
    default:
      // An unknown kind is skipped with its two bytes and adds no step, so the time axis does not
      // shift.
      return 2;
  }
}

// Moves a segment's baseline to 0: the baseline is the lower edge of the tenth of the segment's
// range that holds the most samples.
void RemoveBaseline(std::vector<int16_t>::iterator first, std::vector<int16_t>::iterator last) {
  // The range must not be empty, because the results of min_element and max_element are
  // dereferenced; DecodeRX3Part checks this before the call.
  const int lowest = *std::min_element(first, last);
  const int range = *std::max_element(first, last) - lowest;
  std::array<int, kBaselineBins> bins{};
  for (auto it = first; it != last; ++it) {
    // A flat segment has no spread: every sample is in the lowest bin.
    const int bin = range == 0 ? 0 : static_cast<int>(std::trunc((*it - lowest) / (range * 0.1)));
    // The highest sample can come out as bin 10, one past the last; the check leaves it uncounted
    // and keeps the index inside the array.
    if (bin >= 0 && bin < kBaselineBins) ++bins[static_cast<size_t>(bin)];
  }
  // When bins are equally full, max_element returns the first, so the lowest of them wins.
  const int fullest = static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
  // The bin width is an integer here: with lowest -20, range 200 and bin 2 the fullest, the
  // baseline is -20 + 2 * 20 = 20.
  const int baseline = lowest + fullest * (range / kBaselineBins);
  for (auto it = first; it != last; ++it) *it = Wrap16(*it - baseline);
}

// Five 125 Hz samples for each two 50 Hz intervals, interpolated.
void AppendAt125Hz(const std::vector<int16_t>& samples, std::vector<int16_t>& out) {
  // For the samples 0, 10, 20 the output is 0, 4, 8, 12, 16; the 20 opens the next group of five.
  // A pair of intervals has to be complete, so 101 samples give 250 and fewer than three give
  // none.
  for (size_t k = 2; k < samples.size(); k += 2) {
    const int s0 = samples[k - 2];
    const int s1 = samples[k - 1];
    const int s2 = samples[k];
    out.push_back(Wrap16(s0));
    out.push_back(Wrap16(s0 + RoundHalfUp(0.4 * (s1 - s0))));
    out.push_back(Wrap16(s0 + RoundHalfUp(0.8 * (s1 - s0))));
    out.push_back(Wrap16(s1 + RoundHalfUp(0.2 * (s2 - s1))));
    out.push_back(Wrap16(s1 + RoundHalfUp(0.6 * (s2 - s1))));
  }
}

}  // namespace

// Works in passes: first the bytes become steps, with segment starts and events noted by step
// count, then the steps are summed to samples, each segment is freed of its baseline, and the
// result is brought to 125 Hz. Baselines have to go before the interpolation, because the segment
// bounds count 50 Hz samples.
TRX3Part DecodeRX3Part(std::span<const uint8_t> bytes) {
  TRX3Part part;
  std::vector<int> steps;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != 0x80) {
      // A plain byte is a signed difference from -127 to 127; -128 is not available, since 0x80
      // opens an escape.
      steps.push_back(static_cast<int8_t>(bytes[i]));
      ++i;
      continue;
    }
    const size_t length = ReadEscape(bytes, i, steps, part);
    // An escape cut by the end of the data does not count.
    if (length == 0) {
      part.cut_escape = true;
      break;
    }
    i += length;
  }
  const auto count = static_cast<int32_t>(steps.size());
  // Closes the last segment. Without any segment marker this is the only entry, the loop below
  // does not run and no baseline is removed.
  part.segments.push_back(count - 1);

  std::vector<int16_t> samples(steps.size());
  int16_t previous = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    // The sum runs on across segment borders, so a segment starts at the level the one before it
    // ended with until its own baseline is removed.
    previous = Wrap16(previous + steps[k]);
    samples[k] = previous;
  }
  for (size_t s = 0; s + 1 < part.segments.size(); ++s) {
    const int32_t a = std::max(part.segments[s], 0);
    const int32_t b = std::min(part.segments[s + 1], count);
    // A marker at the very end of the data makes a segment whose start lies behind its end; it is
    // skipped here.
    if (a < b) RemoveBaseline(samples.begin() + a, samples.begin() + b);
  }
  AppendAt125Hz(samples, part.samples);
  return part;
}

// Replaces the encoded file with its samples as 16-bit words, low byte first, so 0x1234 is written
// as 34 12. It must run only once on a file: a second run would take the samples for steps. The
// events are appended even when there are no samples; in that case it returns false and the file
// stays encoded.
bool DecodeRX3PartFile(const std::string& path, TEventList& events) {
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::IoError&) {
    return false;
  }
  const TRX3Part part = DecodeRX3Part(bytes);
  for (const TEvent& event : part.events) events.Append(event);
  if (part.samples.empty()) return false;
  std::vector<uint8_t> out;
  out.reserve(part.samples.size() * 2);
  for (const int16_t sample : part.samples) {
    const auto word = static_cast<uint16_t>(sample);
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>(word >> 8));
  }
  // Replaced whole: the samples may take fewer bytes than the escapes they came from.
  return WriteWhole(path, out);
}

// TRX3Transfer

TRX3Transfer::TRX3Transfer(CZK470Doc& doc) : doc_(doc) {}

// Index 0 and any index out of range give "COM1".
std::string TRX3Transfer::PortName(int port_index) {
  switch (port_index) {
    case 1:
      return "COM2";
    case 2:
      return "COM3";
    case 3:
      return "COM4";
    default:
      return "COM1";
  }
}

// Serial devices count from 0, so "COM3" becomes "/dev/ttyS2"; a name that is not four characters
// long gives "/dev/ttyS0".
std::string TRX3Transfer::DeviceOf(const std::string& port_name) {
  const int number = port_name.size() == 4 ? port_name[3] - '0' : 1;
  return "/dev/ttyS" + std::to_string(number - 1);
}

// Any index outside 0 to 4 gives 38400.
int TRX3Transfer::Baud(int speed_index) {
  switch (speed_index) {
    case 0:
      return 2400;
    case 1:
      return 4800;
    case 2:
      return 9600;
    case 3:
      return 14400;
    case 4:
      return 19200;
    default:
      return 38400;
  }
}

// A device given by the caller takes precedence over the chosen port index. Lost bytes only bring
// up a message, and what did arrive is still split and decoded. The return value is that of the
// transfer alone; a failed split or decoding does not show in it.
int TRX3Transfer::Run(const std::function<void(int)>& progress, const std::string& device) {
  const std::string data = doc_.GetDataDirectory();
  const std::string port = device.empty() ? DeviceOf(PortName(port_index)) : device;
  const int result =
      port_.Transfer(port, Baud(speed_index), progress, CZK470Doc::JoinPath(data, "RX3$$$$.RAW"));
  if (result >= 1 && result <= 3) {
    win::Windows().MessageBeep();
    win::CurrentPrompt().MessageBox(platform::LoadString(kCommFailureString), win::Windows().AppTitle(),
                                    win::kMbOk | win::kMbIconExclamation);
    return result;
  }
  if (port_.Stopped()) return result;
  if (port_.Loss().Any()) {
    std::string text = platform::LoadString(kPartLostString);
    if (const size_t at = text.find("%u"); at != std::string::npos)
      text.replace(at, 2, std::to_string(port_.Loss().part_a + port_.Loss().part_b));
    win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
  }
  const std::string a = CZK470Doc::JoinPath(data, "RX3$$$A.RAW");
  const std::string b = CZK470Doc::JoinPath(data, "RX3$$$B.RAW");
  const TSerialPort::SplitResult split =
      TSerialPort::SplitRawFile(CZK470Doc::JoinPath(data, "RX3$$$$.RAW"), a, b);
  // Decoding depends on the flags because it works in place: a part file left from an earlier run
  // may already hold samples.
  if (split.raw_found) (void)DecodeRX3PartFile(a, events_a_);
  if (split.part_b) (void)DecodeRX3PartFile(b, events_b_);
  return result;
}

// Import

std::string ImportRX3Recording(CZK470Doc& doc, const std::string& raw_file, const TEventList& events,
                               const std::function<bool(TPatientData&, TRecordingData&)>& ask_patient_data) {
  // Returns the path of the new ".QRS", or an empty string when nothing was imported. When the
  // patient data are refused, or there is no callback to ask for them, the raw file is deleted; on
  // the later failures it is meant to stay available to the user.
  TPatientData patient(doc.GetClock());
  TRecordingData recording(doc.GetClock());
  recording.identity_text = "RX-3";
  // The window is preset as fractions of a day, 7/24 for 07:00 and 22/24 for 22:00, before the
  // callback runs, which gets the recording by reference and can still change it.
  recording.hrv_window_start = platform::OleDateTime{0, 7.0 / 24.0};
  recording.hrv_window_end = platform::OleDateTime{0, 22.0 / 24.0};
  std::error_code ec;
  if (!ask_patient_data || !ask_patient_data(patient, recording)) {
    std::filesystem::remove(raw_file, ec);
    return {};
  }
  const auto show_stop = [](const std::string& text) {
    win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconStop);
  };
  // Another recording of the patient and start minute keeps its files: this one is numbered.
  const std::string name =
      FreeRecordingBaseName(doc.GetDataDirectory(),
                            NewRecordingBaseName(patient.surname, patient.first_name,
                                                 recording.GetStartDateText(), recording.GetStartTimeText()));
  const std::string base = CZK470Doc::JoinPath(doc.GetDataDirectory(), name);
  // Without its samples the recording would open empty: the data stay where they are.
  if (name.empty() || !platform::MoveFile(raw_file, base + ".RX3", false)) {
    std::string text = platform::LoadString(kNotMovedString);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, raw_file);
    show_stop(text);
    return {};
  }
  // The order of the Serialize calls is the layout of the document: patient, recording, an empty
  // QRS list, events. Whatever reads the file has to take them in the same order and with the same
  // version.
  const int32_t version = doc.GetHost().GetFileFormatVersion();
  platform::ArchiveWriter ar;
  patient.Serialize(ar, version);
  recording.Serialize(ar, version);
  TQRSList().Serialize(ar, version);
  events.Serialize(ar, version);
  try {
    platform::WriteFileAtomic(base + ".QRS", ar.TakeBytes());
  } catch (const platform::IoError& error) {
    // The samples go back, so that the data are where the user was told they stay.
    (void)platform::MoveFile(base + ".RX3", raw_file, false);
    show_stop(error.what());
    return {};
  }
  // Runs only once both files of the recording are in place; the failure paths return before it.
  RunAutoDelete(doc, win::Windows().MainWindow());
  return base + ".QRS";
}

// Supplies the two texts that Run and ImportRX3Recording load for lost bytes and a failed move, so
// it has to run before them. The text for a broken transfer is not in this table; its number
// belongs to TRecorderReader.
void AddRX3Resources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kRx3TransferDialogs);
  pack.AddTexts(kRx3TransferTexts);
}
