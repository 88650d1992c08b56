/*
 * Reads WFDB records into memory: a text header, the sample files it names and, separately, an
 * annotation file. ReadWfdbRecord parses the header first, groups the signals by file name, then
 * has ReadSignalFile unpack each file straight into the record's sample vectors. Lengths and
 * checksums are compared last, because they need the samples in place. ReadWfdbAnnotations stands
 * apart and walks a stream of 16-bit words, with time, channel and number as running state. The
 * helpers at the end classify annotation codes, the beat class by way of the mnemonic table.
 */
#include "support/wfdb_record.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "platform/archive.h"
#include "platform/io_error.h"
#include "support/text_fields.h"

namespace testsupport {
namespace {

// Together with the lower bound of 1 checked in ReadWfdbHeader, this lets later code take the
// first signal without asking.
constexpr int kMaxSignals = 32;
constexpr double kMaxFrequency = 100000.0;
// Annotation words: 6-bit code, 10-bit time difference or value.
constexpr int kSkip = 59;
// Codes 59 to 63 are not annotations of their own: they move the time or fill in the annotation
// before them.
constexpr int kNum = 60;
constexpr int kSub = 61;
constexpr int kChn = 62;
constexpr int kAux = 63;
constexpr int kMaxCode = 49;

// Accepts the text only when from_chars consumes all of it, so "12a", an empty field and a value
// too large for T all throw. A leading '+' or blank is refused as well, since from_chars takes
// neither.
template <typename T>
T ParseNumber(std::string_view text, const std::string& where, const char* what) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw platform::FormatError(where, std::string(what) + " \"" + std::string(text) + "\" is not a number");
  return value;
}

// The leading number of a token like "360/360(0)" or "200(0)/mV".
std::string_view LeadingNumber(std::string_view text) {
  // Without a '/' or '(' the search gives npos, and substr then returns the whole token.
  const size_t end = text.find_first_of("/(");
  return text.substr(0, end);
}

// Fields are positional, so each optional one is read only when the line is long enough; the
// others keep the defaults of WfdbSignal.
WfdbSignal ParseSignalLine(std::string_view line, const std::string& where) {
  const auto tokens = SplitFields(line);
  if (tokens.size() < 2) throw platform::FormatError(where, "signal line needs a file name and a format");
  WfdbSignal signal;
  signal.file_name = std::string(tokens[0]);
  // The name is later joined to the header's directory. A slash could lead out of it, and an
  // absolute path would replace it altogether.
  if (signal.file_name.find('/') != std::string::npos || signal.file_name.find("..") != std::string::npos ||
      signal.file_name == "-")
    throw platform::FormatError(where,
                                "signal file \"" + signal.file_name + "\" is not a file beside the header");

  std::string_view format = tokens[1];
  // Suffixes are cut off from the right, in the order '+', ':', 'x', so that only the bare number
  // is left for the format. "16+4" gives offset 4 and format 16; "212x1" gives one sample per
  // frame and format 212.
  const size_t plus = format.find('+');
  if (plus != std::string_view::npos) {
    signal.byte_offset = ParseNumber<int64_t>(format.substr(plus + 1), where, "byte offset");
    if (signal.byte_offset < 0) throw platform::FormatError(where, "negative byte offset");
    format = format.substr(0, plus);
  }
  const size_t colon = format.find(':');
  if (colon != std::string_view::npos) {
    if (ParseNumber<int>(format.substr(colon + 1), where, "skew") != 0)
      throw platform::FormatError(where, "skewed signals are not supported");
    format = format.substr(0, colon);
  }
  const size_t x = format.find('x');
  if (x != std::string_view::npos) {
    if (ParseNumber<int>(format.substr(x + 1), where, "samples per frame") != 1)
      throw platform::FormatError(where, "signals with several samples per frame are not supported");
    format = format.substr(0, x);
  }
  signal.format = ParseNumber<int>(format, where, "format");
  if (signal.format != 212 && signal.format != 16)
    throw platform::FormatError(where,
                                "format " + std::to_string(signal.format) + " is not supported (212, 16)");

  bool has_baseline = false;
  if (tokens.size() > 2) {
    const std::string_view gain = tokens[2];
    signal.gain = ParseNumber<double>(LeadingNumber(gain), where, "gain");
    // A gain of 0 stands for an unspecified one and becomes the default; this has to come before
    // the check for positive values.
    if (signal.gain == 0.0) signal.gain = 200.0;
    // The negated comparison also catches NaN, and isfinite catches infinity; from_chars parses
    // both from text.
    if (!(signal.gain > 0.0) || !std::isfinite(signal.gain))
      throw platform::FormatError(where, "gain must be positive");
    const size_t open = gain.find('(');
    if (open != std::string_view::npos) {
      const size_t close = gain.find(')', open);
      if (close == std::string_view::npos) throw platform::FormatError(where, "baseline without ')'");
      signal.baseline = ParseNumber<int>(gain.substr(open + 1, close - open - 1), where, "baseline");
      has_baseline = true;
    }
  }
  if (tokens.size() > 3) signal.adc_resolution = ParseNumber<int>(tokens[3], where, "ADC resolution");
  if (tokens.size() > 4) signal.adc_zero = ParseNumber<int>(tokens[4], where, "ADC zero");
  if (tokens.size() > 5) signal.initial_value = ParseNumber<int>(tokens[5], where, "initial value");
  // The checksum stays unset when the line ends earlier, and ReadWfdbRecord then skips the
  // comparison. A stated 0 is still compared.
  if (tokens.size() > 6) signal.checksum = ParseNumber<int>(tokens[6], where, "checksum");
  if (tokens.size() > 7 && ParseNumber<int>(tokens[7], where, "block size") != 0)
    throw platform::FormatError(where, "block-structured signal files are not supported");
  // The description may contain blanks, so the remaining tokens are joined again with one space
  // between them.
  for (size_t i = 8; i < tokens.size(); ++i) {
    if (!signal.description.empty()) signal.description += ' ';
    signal.description += std::string(tokens[i]);
  }
  // Can only be settled here, because the ADC zero comes two fields after the gain that may carry
  // a baseline.
  if (!has_baseline) signal.baseline = signal.adc_zero;
  return signal;
}

// Reads the samples of the signals stored in one file, frame after frame.
void ReadSignalFile(const std::filesystem::path& path, const std::vector<size_t>& members, WfdbRecord& record,
                    int64_t frames_wanted) {
  // Format and byte offset of the first member serve for the whole file; ReadWfdbRecord has
  // already checked that the others agree.
  const WfdbSignal& first = record.header.signals[members.front()];
  const std::string name = first.file_name;
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
  // subspan requires an offset within the data. An offset equal to the file size passes and leaves
  // no samples.
  if (first.byte_offset > static_cast<int64_t>(bytes.size()))
    throw platform::FormatError(name,
                                "byte offset " + std::to_string(first.byte_offset) + " beyond the file");
  const std::span<const uint8_t> data = std::span(bytes).subspan(static_cast<size_t>(first.byte_offset));
  const int64_t per_frame = static_cast<int64_t>(members.size());
  // Whole samples the file holds: 212 packs two in three bytes.
  const int64_t samples_held =
      first.format == 212 ? static_cast<int64_t>(data.size()) * 2 / 3 : static_cast<int64_t>(data.size()) / 2;
  // Two left-over bytes of format 212 still hold one sample: 23 bytes give 46 / 3 = 15 samples,
  // which is 5 frames of three signals. Samples that do not fill a frame are dropped.
  const int64_t frames_held = samples_held / per_frame;
  int64_t frames = frames_wanted;
  // With no count in the header the file size decides. A file longer than the stated count is
  // accepted and its tail ignored.
  if (frames == 0) {
    frames = frames_held;
  } else if (frames > frames_held) {
    throw platform::FormatError(name, "holds " + std::to_string(frames_held) +
                                          " samples per signal, the header says " +
                                          std::to_string(frames_wanted));
  }
  for (size_t m : members) record.samples[m].assign(static_cast<size_t>(frames), 0);
  const int64_t total = frames * per_frame;
  for (int64_t k = 0; k < total; ++k) {
    int32_t v;
    if (first.format == 212) {
      // Each pair takes three bytes: the low bytes of both samples are the outer ones, and the
      // middle byte holds their upper four bits, low nibble for the first. Bytes e3 33 f3 give
      // 0x3e3 = 995 and 0x3f3 = 1011.
      const size_t at = static_cast<size_t>(k / 2) * 3;
      if (k % 2 == 0) {
        v = data[at] | ((data[at + 1] & 0x0F) << 8);
      } else {
        v = data[at + 2] | ((data[at + 1] & 0xF0) << 4);
      }
      // Sign extension from 12 bits: 0xFFE is 4094, and minus 4096 that is -2.
      if (v >= 0x800) v -= 0x1000;
    } else {
      v = static_cast<int16_t>(platform::LoadLE16(&data[static_cast<size_t>(k) * 2]));
    }
    // The remainder picks the signal and the quotient the frame. With three signals, sample k = 4
    // goes to the second signal, frame 1. Pairs in format 212 follow k, not the frames, so a pair
    // may span two frames.
    record.samples[members[static_cast<size_t>(k % per_frame)]][static_cast<size_t>(k / per_frame)] =
        static_cast<int16_t>(v);
  }
}

}  // namespace

// The first field line is the record line; the following ones are signal lines until the announced
// number is reached. Optional fields that are absent keep the defaults of WfdbHeader.
WfdbHeader ReadWfdbHeader(const std::filesystem::path& hea_path) {
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(hea_path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string file = hea_path.filename().string();
  WfdbHeader header;
  bool have_record_line = false;
  int signal_count = 0;
  for (const FieldLine& line : FieldLines(text, file)) {
    const std::vector<std::string_view>& tokens = line.fields;
    const std::string& where = line.where;
    if (!have_record_line) {
      if (tokens.size() < 2)
        throw platform::FormatError(where, "record line needs a name and a signal count");
      header.record_name = std::string(tokens[0]);
      if (header.record_name.find('/') != std::string::npos)
        throw platform::FormatError(where, "multi-segment records are not supported");
      signal_count = ParseNumber<int>(tokens[1], where, "signal count");
      if (signal_count < 1 || signal_count > kMaxSignals)
        throw platform::FormatError(where, "signal count " + std::to_string(signal_count) + " outside 1.." +
                                               std::to_string(kMaxSignals));
      if (tokens.size() > 2) {
        header.sampling_frequency =
            ParseNumber<double>(LeadingNumber(tokens[2]), where, "sampling frequency");
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(header.sampling_frequency > 0.0 && header.sampling_frequency <= kMaxFrequency))
          throw platform::FormatError(where, "sampling frequency out of range");
      }
      if (tokens.size() > 3) {
        header.samples_per_signal = ParseNumber<int64_t>(tokens[3], where, "sample count");
        // The upper limit keeps frames times signals, computed in 64 bits, from overflowing: at
        // most 32 times 2^31.
        if (header.samples_per_signal < 0 || header.samples_per_signal > std::numeric_limits<int32_t>::max())
          throw platform::FormatError(where, "sample count out of range");
      }
      have_record_line = true;
      continue;
    }
    if (static_cast<int>(header.signals.size()) == signal_count) continue;  // info lines after the signals
    header.signals.push_back(ParseSignalLine(line.text, where));
  }
  if (!have_record_line) throw platform::FormatError(file, "no record line");
  // Surplus lines were skipped in the loop, so a mismatch here means too few signal lines.
  if (static_cast<int>(header.signals.size()) != signal_count)
    throw platform::FormatError(file, "header announces " + std::to_string(signal_count) +
                                          " signals but describes " + std::to_string(header.signals.size()));
  return header;
}

WfdbRecord ReadWfdbRecord(const std::filesystem::path& record_path) {
  // The extension is appended rather than replaced, so a record name that contains a dot stays
  // whole.
  std::filesystem::path hea = record_path;
  hea += ".hea";
  WfdbRecord record;
  record.header = ReadWfdbHeader(hea);
  record.samples.resize(record.header.signals.size());
  // Signals sharing a file are interleaved in header order.
  std::map<std::string, std::vector<size_t>> files;
  // The map sorts by name; this list keeps the order of the header, so files are read, and faults
  // reported, in that order.
  std::vector<std::string> order;
  for (size_t i = 0; i < record.header.signals.size(); ++i) {
    const WfdbSignal& s = record.header.signals[i];
    auto [it, inserted] = files.try_emplace(s.file_name);
    if (inserted) order.push_back(s.file_name);
    // Compares with the first signal of the same file, since ReadSignalFile decodes the whole file
    // by that one's format and offset.
    if (!it->second.empty()) {
      const WfdbSignal& first = record.header.signals[it->second.front()];
      if (first.format != s.format || first.byte_offset != s.byte_offset)
        throw platform::FormatError(hea.filename().string(),
                                    "signals of " + s.file_name + " differ in format");
    }
    it->second.push_back(i);
  }
  for (const std::string& name : order) {
    ReadSignalFile(hea.parent_path() / name, files[name], record, record.header.samples_per_signal);
  }
  const size_t length = record.samples[0].size();
  for (size_t i = 0; i < record.samples.size(); ++i) {
    const WfdbSignal& s = record.header.signals[i];
    // Can differ only when the header states no count, because each file's own size then sets the
    // length of its signals.
    if (record.samples[i].size() != length)
      throw platform::FormatError(s.file_name, "signals differ in length");
    if (s.checksum && record.header.samples_per_signal > 0) {
      // The sum wraps modulo 65536 by unsigned arithmetic, negative samples included.
      uint16_t sum = 0;
      for (int16_t v : record.samples[i]) sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(v));
      // Both sides are reduced to signed 16 bits, so a header may write the same sum as 40000 or
      // as -25536.
      if (static_cast<int16_t>(sum) != static_cast<int16_t>(static_cast<uint16_t>(*s.checksum)))
        throw platform::FormatError(s.file_name, "checksum of signal " + std::to_string(i) + " is " +
                                                     std::to_string(static_cast<int16_t>(sum)) +
                                                     ", the header says " + std::to_string(*s.checksum));
    }
  }
  return record;
}

// An annotation word comes first and the words that describe it follow, so those change the last
// entry of the list. If there is none yet, channel and number still set the running values, while
// subtype and text are dropped.
std::vector<WfdbAnnotation> ReadWfdbAnnotations(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
  const std::string name = path.filename().string();
  std::vector<WfdbAnnotation> annotations;
  int64_t time = 0;
  int channel = 0;
  int number = 0;
  size_t at = 0;
  auto where = [&](size_t offset) { return name + ", offset " + std::to_string(offset); };
  // A file without an end word simply stops here; a single byte left over is ignored.
  while (at + 2 <= bytes.size()) {
    const size_t word_at = at;
    const uint16_t word = platform::LoadLE16(&bytes[at]);
    at += 2;
    const int code = word >> 10;
    const int value = word & 0x3FF;
    if (word == 0) break;  // end of file
    switch (code) {
      case kSkip: {
        if (at + 4 > bytes.size()) throw platform::FormatError(where(word_at), "skip cut short");
        // A 32-bit interval stored as two 16-bit words, the high word first.
        const uint32_t high = platform::LoadLE16(&bytes[at]);
        const uint32_t low = platform::LoadLE16(&bytes[at + 2]);
        at += 4;
        // The interval is signed and may lead backwards. Only the time changes here; the check for
        // a negative time waits until the next annotation has added its own difference.
        time += static_cast<int32_t>((high << 16) | low);
        break;
      }
      case kNum:
        // The number stays in force for later annotations as well as the current one, and so does
        // the channel below.
        number = value;
        if (!annotations.empty()) annotations.back().number = value;
        break;
      case kSub:
        // Not kept in running state: the next annotation starts again with subtype 0.
        if (!annotations.empty()) annotations.back().subtype = value;
        break;
      case kChn:
        channel = value;
        if (!annotations.empty()) annotations.back().channel = value;
        break;
      case kAux: {
        // Text of odd length is followed by one filler byte so that the next word starts at an
        // even distance: 5 characters take up 6 bytes. The filler does not go into aux.
        const size_t padded = static_cast<size_t>(value) + (value & 1);
        if (at + padded > bytes.size())
          throw platform::FormatError(where(word_at), "auxiliary text cut short");
        if (!annotations.empty())
          annotations.back().aux.assign(reinterpret_cast<const char*>(&bytes[at]), value);
        at += padded;
        break;
      }
      default:
        // Codes 59 to 63 have their own cases, so this refuses 50 to 58, whose meaning for the
        // stream is not known here.
        if (code > kMaxCode)
          throw platform::FormatError(where(word_at), "annotation code " + std::to_string(code));
        time += value;
        if (time < 0) throw platform::FormatError(where(word_at), "annotation before the record's start");
        // Channel and number are the values carried over; words that follow may still overwrite
        // them in this entry.
        annotations.push_back({time, code, 0, channel, number, {}});
        break;
    }
  }
  return annotations;
}

// Code 30 counts as a beat although its mnemonic is '?', the same character WfdbMnemonic returns
// for codes without one. Test the code, not the mnemonic, to tell beats from the rest.
bool IsWfdbBeat(int code) {
  return (code >= 1 && code <= 13) || code == 16 || code == 25 || code == 30 || code == 34 || code == 35 ||
         code == 38 || code == 41;
}

bool IsWfdbFlutterMark(int code) { return code == 31 || code == 32 || code == 33; }

char WfdbMnemonic(int code) {
  // The position in the string is the code: 'N' at 1, 'V' at 5, 'r' at 41. Blanks mark codes
  // without a mnemonic, so an entry must not be inserted or removed without moving the others.
  static constexpr char kMnemonics[] = " NLRaVFJASEj/Q~ | sT*D\"=pB^t+u?![]en@xf()r";
  // The size less the closing NUL is 42, so codes 42 and up give '?'.
  if (code < 0 || code >= static_cast<int>(sizeof kMnemonics) - 1) return '?';
  const char c = kMnemonics[code];
  return c == ' ' ? '?' : c;
}

// Works on the mnemonic, so code 38 becomes 'f' and then 29. Codes that are not beats also end in
// the default 22; callers have to ask IsWfdbBeat first.
uint8_t WfdbBeatClass(int code) {
  switch (WfdbMnemonic(code)) {
    case 'N':
    case 'L':
    case 'R':
    case 'B':
    case 'e':
    case 'j':
      return 1;
    case 'A':
    case 'a':
    case 'J':
    case 'S':
    case 'n':
      return 9;
    case 'V':
    case 'E':
    case 'r':
    case 'F':
      return 15;
    case '/':
    case 'f':
      return 29;
    case '|':
      return 5;
    default:
      return 22;
  }
}

}  // namespace testsupport
