#include "document/cmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

#include "document/ecg_block.h"
#include "document/sample_file.h"
#include "document/sample_word.h"
#include "document/zk130_info_list.h"
#include "platform/archive.h"
#include "platform/io_error.h"

namespace {

constexpr int kSymLiteral8 = 98;   // an 8-bit literal follows (the old format's escape)
constexpr int kSymLiteral16 = 99;  // a 16-bit literal follows (new format)
constexpr int kSymMarker = 100;    // the next symbol is a marker code (new format)
constexpr int kOldMarker = -128;   // old format: this literal announces a marker code
constexpr int kPeekBits = 10;      // the longest code word

constexpr int kNewValuesFull = CmpDecoder::kSamplesPerBlock;          // 3750
constexpr int kNewValuesHalf = CmpDecoder::kSamplesPerBlock / 2 + 1;  // 1876
// Both channels of a full-rate minute, initial values included.
constexpr int kOldValuesFull = 2 * TECGBlock::kSamples;
constexpr int kOldValuesHalf = 7504;
constexpr int kSamplesPerMinute = TECGBlock::kSamples;

// Differences above 3 in magnitude are stored halved: odd values only.
int16_t Expand(int16_t s) {
  if (s > 3) return Wrap16(2 * s - 3);
  if (s < -3) return Wrap16(2 * s + 3);
  return s;
}

struct CodeWord {
  const char* bits;
  int16_t symbol;
};

// Shared by both generations up to +-8; they differ in the longest words.
constexpr CodeWord kCommonCodes[] = {
    {"0", 0},         {"1000", 1},      {"1001", -1},
    {"1010", 2},      {"1011", -2},     {"1100", kSymLiteral8},
    {"11010", 3},     {"11011", -3},    {"11100", 4},
    {"11101", -4},    {"111100", 5},    {"111101", -5},
    {"1111100", 6},   {"1111101", -6},  {"11111100", 7},
    {"11111101", -7}, {"111111100", 8}, {"111111101", -8},
};
constexpr CodeWord kOldCodes[] = {{"111111110", 9}, {"111111111", -9}};
constexpr CodeWord kNewCodes[] = {
    {"1111111100", 9}, {"1111111101", -9}, {"1111111110", kSymLiteral16}, {"1111111111", kSymMarker}};

struct LutEntry {
  int16_t symbol = 0;
  int16_t expanded = 0;  // the difference a plain symbol stands for
  uint8_t length = 0;
};
using Lut = std::array<LutEntry, 1 << kPeekBits>;

void AddCodes(Lut& lut, std::span<const CodeWord> codes) {
  for (const CodeWord& code : codes) {
    const int length = static_cast<int>(std::strlen(code.bits));
    unsigned value = 0;
    for (int i = 0; i < length; ++i) value = (value << 1) | (code.bits[i] == '1' ? 1u : 0u);
    const unsigned first = value << (kPeekBits - length);
    const unsigned count = 1u << (kPeekBits - length);
    for (unsigned k = 0; k < count; ++k)
      lut[first + k] = {code.symbol, Expand(code.symbol), static_cast<uint8_t>(length)};
  }
}

const Lut& OldLut() {
  static const Lut lut = [] {
    Lut l{};
    AddCodes(l, kCommonCodes);
    AddCodes(l, kOldCodes);
    return l;
  }();
  return lut;
}

const Lut& NewLut() {
  static const Lut lut = [] {
    Lut l{};
    AddCodes(l, kCommonCodes);
    AddCodes(l, kNewCodes);
    return l;
  }();
  return lut;
}

// Several plain differences at once: the code words that fit whole in the next kRunBits bits,
// up to kMaxRun of them, stopping before a literal or marker. count 0 sends the decoder to the
// one-symbol table. Only the new format's streams use it.
constexpr int kRunBits = 12;
constexpr int kMaxRun = 8;

struct RunStep {
  uint8_t count = 0;
  uint8_t length = 0;
};
// The steps apart from the differences: the next look-up waits only on the small step table,
// which stays within the first-level cache; a run's differences are copied as one block of
// kMaxRun (those past its count are 0).
struct RunTables {
  std::array<RunStep, 1 << kRunBits> steps{};
  std::array<std::array<int16_t, kMaxRun>, 1 << kRunBits> differences{};
};

RunTables MakeRunTables(const Lut& lut) {
  RunTables runs{};
  for (unsigned v = 0; v < runs.steps.size(); ++v) {
    RunStep& r = runs.steps[v];
    int used = 0;
    while (r.count < kMaxRun) {
      // The next code word, read from what is left of v with zeros behind it; it counts only
      // when it ends within v.
      const unsigned rest = (v << used) & ((1u << kRunBits) - 1);
      const LutEntry& e = lut[rest >> (kRunBits - kPeekBits)];
      if (e.symbol >= kSymLiteral8 || used + e.length > kRunBits) break;
      runs.differences[v][r.count] = e.expanded;
      ++r.count;
      used += e.length;
    }
    r.length = static_cast<uint8_t>(used);
  }
  return runs;
}

const RunTables& NewRunTables() {
  static const RunTables runs = MakeRunTables(NewLut());
  return runs;
}

// Bits of 16-bit little-endian words, most significant bit first. Past the end of its data a
// stream reads as zero bits (code word 0, difference 0): a short stream gives a flat tail, never
// bytes of another record.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t bytes) : data_(data), words_(bytes / 2) {}

  // Makes at least 33 bits available: enough for a code word and a 16-bit literal.
  void Refill() {
    if (bits_ > 32) return;
    uint64_t two = 0;
    if (next_ + 2 <= words_) {
      two =
          (uint64_t{platform::LoadLE16(data_ + 2 * next_)} << 16) | platform::LoadLE16(data_ + 2 * next_ + 2);
    } else if (next_ < words_) {
      two = uint64_t{platform::LoadLE16(data_ + 2 * next_)} << 16;
    }
    next_ += 2;
    buffer_ |= two << (32 - bits_);
    bits_ += 32;
  }
  unsigned Peek(int n) const { return static_cast<unsigned>(buffer_ >> (64 - n)); }
  void Skip(int n) {
    buffer_ <<= n;
    bits_ -= n;
  }
  unsigned Take(int n) {
    const unsigned v = Peek(n);
    Skip(n);
    return v;
  }
  const LutEntry& Entry(const Lut& lut) {
    Refill();
    const LutEntry& e = lut[Peek(kPeekBits)];
    Skip(e.length);
    return e;
  }
  int Symbol(const Lut& lut) { return Entry(lut).symbol; }

 private:
  const uint8_t* data_;
  size_t words_;
  size_t next_ = 0;
  uint64_t buffer_ = 0;
  int bits_ = 0;
};

// The difference a new-format literal stands for: 8 or 16 bits after its code word.
int16_t NewLiteral(BitReader& bits, int symbol) {
  const int literal = symbol == kSymLiteral8 ? static_cast<int8_t>(static_cast<uint8_t>(bits.Take(8)))
                                             : static_cast<int16_t>(static_cast<uint16_t>(bits.Take(16)));
  return Expand(static_cast<int16_t>(literal));
}

// The old format's symbol: the escape is replaced by its 8-bit literal.
int OldSymbol(BitReader& bits) {
  const int s = bits.Symbol(OldLut());
  if (s == kSymLiteral8) return static_cast<int8_t>(static_cast<uint8_t>(bits.Take(8)));
  return s;
}

// Undoes the encoder's peak flattening: a difference followed (zeros skipped) by one of the
// opposite sign both grow by one in magnitude. The difference waiting for its partner is kept
// in a register, so that a step does not wait on reading back what the step before stored. With
// nothing waiting, `pending` names a spare slot that stays 0 and every step may write its slot.
class PeakCorrector {
 public:
  explicit PeakCorrector(int spare) : spare_(spare), pending_(spare) {}

  void Apply(int16_t* values, int index, int16_t& d) {
    const bool nonzero = d != 0;
    // A waiting difference is never 0.
    const bool opposite = nonzero && waiting_ != 0 && (waiting_ > 0) != (d > 0);
    const int step = waiting_ > 0 ? 1 : -1;
    values[pending_] = opposite ? Wrap16(waiting_ + step) : waiting_;
    d = opposite ? Wrap16(d - step) : d;
    pending_ = opposite ? spare_ : nonzero ? index : pending_;
    waiting_ = opposite ? int16_t{0} : nonzero ? d : waiting_;
  }

 private:
  int spare_;
  int pending_;
  int16_t waiting_ = 0;
};

// What PeakCorrector does over one record's differences d[1] .. d[n - 1] (d[0] is 0), 64 at a
// time in the bits of a word. Along the nonzero differences, a chain of sign changes pairs its
// members two by two from where it begins: a difference is the second of a pair when its sign
// differs from the nonzero one before it and the sign changes counted since the chain began are
// odd; both of a pair grow by one in magnitude. The sign of the last nonzero difference and that
// count's parity run along a word by carries of additions, instead of a chain of dependent steps
// for every difference.
class PeakWords {
 public:
  // Nonzero and negative differences of positions 0 .. n - 1, one bit each; positions past n
  // read as 0.
  PeakWords(int16_t* d, int n) : d_(d), n_(n) {
    words_ = (n + kBits - 1) / kBits;
    // Flags a byte per difference, in a loop the compiler vectorises; the bits are then gathered
    // eight at a time by a multiplication.
    std::array<uint8_t, kMaxWords * kBits> flags;
    for (int k = 0; k < n; ++k)
      flags[static_cast<size_t>(k)] = static_cast<uint8_t>((d[k] != 0 ? 1 : 0) | (d[k] < 0 ? 0x10 : 0));
    std::fill(flags.begin() + n, flags.begin() + words_ * kBits, uint8_t{0});
    for (int w = 0; w < words_; ++w) {
      uint64_t nonzero = 0;
      uint64_t negative = 0;
      for (int q = 0; q < kBits / 8; ++q) {
        uint64_t eight = 0;
        std::memcpy(&eight, flags.data() + w * kBits + 8 * q, 8);
        nonzero |= Gather(eight) << (8 * q);
        negative |= Gather(eight >> 4) << (8 * q);
      }
      nonzero_[static_cast<size_t>(w)] = nonzero;
      negative_[static_cast<size_t>(w)] = negative;
    }
  }

  // The record's differences with their peaks undone, in place.
  void Undo() {
    std::array<uint64_t, kMaxWords> grow;  // the second of each pair, then its first too
    uint64_t sign_in = 0;                  // the last nonzero difference so far is negative
    uint64_t seen_in = 0;                  // a nonzero difference came before
    uint64_t parity_in = 0;                // the sign changes so far are odd
    uint64_t reset_in = 0;                 // that parity where the current chain began
    for (int w = 0; w < words_; ++w) {
      const uint64_t nonzero = nonzero_[static_cast<size_t>(w)];
      const uint64_t set = nonzero & negative_[static_cast<size_t>(w)];
      const uint64_t sign = Latch(set, nonzero, sign_in);
      const uint64_t seen = seen_in != 0   ? ~uint64_t{0}
                            : nonzero != 0 ? ~((nonzero & (~nonzero + 1)) - 1)
                                           : 0;
      const uint64_t change =
          nonzero & ((seen << 1) | seen_in) & (negative_[static_cast<size_t>(w)] ^ ((sign << 1) | sign_in));
      uint64_t parity = change;
      for (int shift = 1; shift < kBits; shift *= 2) parity ^= parity << shift;
      if (parity_in != 0) parity = ~parity;
      const uint64_t begins = nonzero & ~change;
      const uint64_t parity_at_begin = Latch(begins & parity, begins, reset_in);
      grow[static_cast<size_t>(w)] = change & (parity ^ parity_at_begin);
      sign_in = sign >> (kBits - 1);
      seen_in = seen >> (kBits - 1);
      parity_in = parity >> (kBits - 1);
      reset_in = parity_at_begin >> (kBits - 1);
    }
    // The first of a pair is the nonzero difference before its second: backwards, with the words'
    // bits reversed, the same latch carries whether the next nonzero difference is a second.
    uint64_t second_after = 0;
    for (int w = words_ - 1; w >= 0; --w) {
      const uint64_t nonzero = Reverse(nonzero_[static_cast<size_t>(w)]);
      const uint64_t second = Reverse(grow[static_cast<size_t>(w)]);
      const uint64_t next_is_second = Latch(second, nonzero, second_after);
      grow[static_cast<size_t>(w)] |= Reverse(nonzero & ((next_is_second << 1) | second_after));
      second_after = next_is_second >> (kBits - 1);
    }
    // A byte a difference, and one more in magnitude where it is set, in a loop the compiler
    // vectorises.
    std::array<uint8_t, kMaxWords * kBits> grows;
    for (int w = 0; w < words_; ++w)
      for (int q = 0; q < kBits / 8; ++q) {
        const uint64_t eight = Spread((grow[static_cast<size_t>(w)] >> (8 * q)) & 0xFF);
        std::memcpy(grows.data() + w * kBits + 8 * q, &eight, 8);
      }
    int16_t* d = d_;
    for (int k = 0; k < n_; ++k)
      d[k] = static_cast<int16_t>(d[k] + grows[static_cast<size_t>(k)] * ((d[k] >> 15) | 1));
  }

 private:
  static constexpr int kBits = 64;
  static constexpr int kMaxWords = (CmpDecoder::kSamplesPerBlock + kBits - 1) / kBits;

  // Bit k from bit 0 of byte k.
  static uint64_t Gather(uint64_t eight) {
    return ((eight & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
  }
  // Bit k is the value the last event at or before k gave (carry_in before the first): 1 at a
  // bit of set, 0 at one of events outside set; the carry of an addition runs through the bits
  // without an event.
  static uint64_t Latch(uint64_t set, uint64_t events, uint64_t carry_in) {
    const uint64_t hold = set | ~events;
    return (hold & ~(hold + set + carry_in)) | set;
  }
  // Byte k is bit k of the eight.
  static uint64_t Spread(uint64_t eight) {
    const uint64_t bits = (eight * 0x0101010101010101u) & 0x8040201008040201u;
    return ((bits + 0x7F7F7F7F7F7F7F7Fu) >> 7) & 0x0101010101010101u;
  }
  static uint64_t Reverse(uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
    x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((x & 0x0F0F0F0F0F0F0F0Fu) << 4);
    return __builtin_bswap64(x);
  }

  int16_t* d_;
  int n_;
  int words_ = 0;
  // Words 0 .. words_ - 1 hold the record's bits.
  std::array<uint64_t, kMaxWords> nonzero_;
  std::array<uint64_t, kMaxWords> negative_;
};

// Samples from an initial value and differences d_1.. at d[stride * k]: full rate one sample per
// accumulator step, half rate an interpolated sample between steps. All arithmetic is 16-bit.
void Integrate(int16_t init, const int16_t* d, int stride, int samples, bool half_rate, int16_t* out) {
  if (!half_rate) {
    // The sample itself is the doubled sum: adding twice each difference saves a step a sample.
    // Four samples a turn: the loop's own count and test cost as much as a sample.
    uint16_t twice = static_cast<uint16_t>(2 * init);
    out[0] = static_cast<int16_t>(twice);
    int j = 1;
    for (; j + 4 <= samples; j += 4) {
      const auto a = static_cast<uint16_t>(twice + 2 * d[stride * j]);
      const auto b = static_cast<uint16_t>(a + 2 * d[stride * (j + 1)]);
      const auto c = static_cast<uint16_t>(b + 2 * d[stride * (j + 2)]);
      twice = static_cast<uint16_t>(c + 2 * d[stride * (j + 3)]);
      out[j] = static_cast<int16_t>(a);
      out[j + 1] = static_cast<int16_t>(b);
      out[j + 2] = static_cast<int16_t>(c);
      out[j + 3] = static_cast<int16_t>(twice);
    }
    for (; j < samples; ++j) {
      twice = static_cast<uint16_t>(twice + 2 * d[stride * j]);
      out[j] = static_cast<int16_t>(twice);
    }
    return;
  }
  int16_t acc = init;
  const int last = samples / 2 - 1;
  for (int j = 0; j < last; ++j) {
    const int16_t next = d[stride * (j + 1)];
    out[2 * j] = Wrap16(2 * acc);
    out[2 * j + 1] = Wrap16(2 * Wrap16(acc + next / 2));
    acc = Wrap16(acc + next);
  }
  out[samples - 2] = Wrap16(2 * acc);
  acc = Wrap16(acc + d[stride * (last + 1)]);
  out[samples - 1] = Wrap16(2 * acc);
}

// The file read through a window of it: the index scan visits every block's header, and a read
// call for each of them cost more than the scan itself. Same answers as the file's own reads.
class FileWindow {
 public:
  explicit FileWindow(const SampleFile& file) : file_(file), window_(kWindowBytes) {}

  // Up to out.size() bytes at the offset; fewer only at the end of the file.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) {
    if (offset < start_ || offset - start_ + out.size() > held_) {
      start_ = offset;
      held_ = file_.ReadAt(offset, window_);
    }
    const size_t got = std::min(out.size(), held_ - static_cast<size_t>(offset - start_));
    std::memcpy(out.data(), window_.data() + (offset - start_), got);
    return got;
  }
  bool ReadWord(uint64_t offset, uint16_t& word) {
    uint8_t bytes[2];
    if (ReadAt(offset, bytes) != 2) return false;
    word = platform::LoadLE16(bytes);
    return true;
  }

 private:
  static constexpr size_t kWindowBytes = size_t{1} << 16;

  const SampleFile& file_;
  std::vector<uint8_t> window_;
  uint64_t start_ = 0;
  size_t held_ = 0;
};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIX64, value);
  return text;
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The lengths of minute k's two blocks from the offset, which moves past them. Nothing when both
// are of the format; else why the index ends there (empty at the end of the file).
std::optional<std::string> ReadNewBlockLengths(FileWindow& window, int k, uint64_t& offset,
                                               uint64_t file_size, std::array<uint16_t, 2>& blk_len) {
  for (int b = 0; b < 2; ++b) {
    const auto where = [&] {
      return "minute " + std::to_string(k) + ", block " + std::to_string(b) + " at offset " + Hex(offset) +
             ": ";
    };
    uint16_t length = 0;
    if (!window.ReadWord(offset, length))
      return b == 0 && offset == file_size ? std::string() : where() + "the file ends inside the block";
    if (length % 2 != 0 || length < CmpDecoder::kMinNewBlkLen || length > CmpDecoder::kMaxNewBlkLen)
      return where() + "blkLen " + std::to_string(length) + " is not an even length of 900 to 23000";
    blk_len[static_cast<size_t>(b)] = length;
    offset += length;
  }
  return std::nullopt;
}

// Whether the header of each record of minute k's first block (at record) can be read; else why
// not.
std::optional<std::string> ReadNewRecordHeaders(FileWindow& window, int k, uint64_t record, int channels) {
  for (int c = 0; c < channels; ++c) {
    uint16_t chan_len = 0;
    uint16_t chan_init = 0;
    if (!window.ReadWord(record, chan_len) || !window.ReadWord(record + 2, chan_init))
      return "minute " + std::to_string(k) + ", record " + std::to_string(c) + " at offset " + Hex(record) +
             ": the file ends inside the record";
    record += chan_len;
  }
  return std::nullopt;
}

// How many channel records fill the block of block_len bytes whose first record is at record: the
// format has them end exactly with the block. -1 when they do not (a record shorter than its own
// header, or one running past the block), or the records cannot be read.
int RecordsFillingBlock(FileWindow& window, uint64_t record, uint16_t block_len) {
  const uint64_t end = record - 4 + block_len;
  for (int count = 0; count <= CmpDecoder::kMaxChannels; ++count) {
    if (record == end) return count;
    uint16_t chan_len = 0;
    if (record > end || !window.ReadWord(record, chan_len) || chan_len < 4) return -1;
    record += chan_len;
  }
  return -1;
}

// Throws platform::FormatError when the records of the first block (at offset, block_len bytes)
// fill it exactly but number other than the header's channels: the header is not the file's (a
// file of another channel count), and a channel the recorder never wrote would show as a flat line.
// Records that do not fill their block are damage, which the decoder shows flat where it is.
void CheckChannelCount(const SampleFile& file, FileWindow& window, uint64_t offset, uint16_t block_len,
                       int channels) {
  const int held = RecordsFillingBlock(window, offset + 4, block_len);
  if (held < 0 || held == channels) return;
  throw CmpHeaderError(file.Path() + ", file header",
                       "nbrsChan says " + std::to_string(channels) + " channels, but the first block holds " +
                           std::to_string(held) + (held == 1 ? " record" : " records"),
                       CmpHeaderError::Fault::kChannelsHeld, channels, held);
}

// The old format's difference from its first symbol s: a run of 127s or of -127s (or 127s, then
// -127s) adds the symbols that follow it.
int32_t OldDifference(BitReader& bits, int s) {
  int32_t v = s;
  int last = s;
  if (s == 127) {
    do {
      last = OldSymbol(bits);
      v += last;
    } while (last == 127);
  }
  if (last == -127) {
    do {
      last = OldSymbol(bits);
      v += last;
    } while (last == -127);
  }
  return v;
}

}  // namespace

CmpDecoder::CmpDecoder() : block_buffer_(2 * kMaxNewBlkLen + 16), values_(kOldValuesFull + 8) {
  // Every channel's coded record has its slots below the spare slot at the end.
  static_assert(kMaxChannels * kRecordSlots < kOldValuesFull + 7);
}

void CmpDecoder::Reset() {
  format_ = Format::kNone;
  whole_minutes_ = 0;
  channel_count_ = 2;
  index_note_.clear();
  index_.clear();
  header_ = {};
  episode_ = {};
  pending_.clear();
}

void CmpDecoder::Index(const SampleFile& file) {
  Reset();
  const uint64_t size = file.Size();
  uint16_t first = 0;
  if (!file.ReadWord(0, first))
    throw platform::FormatError(file.Path() + ", offset 0",
                                "the first word cannot be read (the file is empty)");
  if (first & 0x8000) {
    IndexNew(file, size);
  } else {
    format_ = Format::kOld;
    IndexOld(file, size);
  }
}

void CmpDecoder::IndexOld(const SampleFile& file, uint64_t file_size) {
  FileWindow window(file);
  uint64_t offset = 0;
  for (int k = 0; k <= kMaxWholeMinutes; ++k) {
    uint8_t head[kOldBlockHeaderBytes];
    const size_t got = window.ReadAt(offset, head);
    const auto where = [&] { return "minute " + std::to_string(k) + " at offset " + Hex(offset) + ": "; };
    if (got == 0 && offset == file_size) break;
    if (got < sizeof head) {
      index_note_ = where() + "the block header is cut off";
      break;
    }
    const uint16_t blk_len = platform::LoadLE16(head);
    if (blk_len % 2 != 0 || blk_len < kMinOldBlkLen || blk_len > kMaxOldBlkLen) {
      index_note_ = where() + "blkLen " + std::to_string(blk_len) + " is not an even length of 900 to 16000";
      break;
    }
    // A block cut off by the end of the file is not a whole minute.
    if (offset + kOldBlockHeaderBytes + blk_len > file_size) {
      index_note_ = where() + "the block is cut off by the end of the file";
      break;
    }
    index_.push_back({offset, {blk_len, 0}});
    offset += kOldBlockHeaderBytes + blk_len;
  }
  whole_minutes_ = std::min<int>(static_cast<int>(index_.size()), kMaxOldMinutes);
}

void CmpDecoder::IndexNew(const SampleFile& file, uint64_t file_size) {
  uint8_t head[kNewHeaderBytes];
  if (file.ReadAt(0, head) != sizeof head)
    throw platform::FormatError(file.Path() + ", file header", "the 10-byte header is cut off");
  for (size_t i = 0; i < header_.size(); ++i) header_[i] = platform::LoadLE16(head + 2 * i);
  const int blk_size = header_[1];
  const int channels = header_[2];
  const int base_freq = header_[3];
  if (channels < 1 || channels > kMaxChannels)
    throw CmpHeaderError(file.Path() + ", file header",
                         "nbrsChan " + std::to_string(channels) + " is not 1 to 3 channels",
                         CmpHeaderError::Fault::kChannelsRange, channels, 0);
  if (blk_size != kBlockSeconds || base_freq != kBaseFreq)
    throw CmpHeaderError(file.Path() + ", file header",
                         "blocks of " + std::to_string(blk_size) + " s at " + std::to_string(base_freq) +
                             " Hz; the format has 30 s at 125 Hz",
                         CmpHeaderError::Fault::kBlocks, blk_size, base_freq);
  format_ = Format::kNew;
  channel_count_ = channels;

  FileWindow window(file);
  uint64_t offset = kNewHeaderBytes;
  for (int k = 0; k <= kMaxWholeMinutes; ++k) {
    MinuteEntry entry{offset, {}};
    std::optional<std::string> stop = ReadNewBlockLengths(window, k, offset, file_size, entry.blk_len);
    if (!stop) stop = ReadNewRecordHeaders(window, k, entry.offset + 4, channels);
    if (!stop && k == 0) CheckChannelCount(file, window, entry.offset, entry.blk_len[0], channels);
    if (stop) {
      if (!stop->empty()) index_note_ = std::move(*stop);
      break;
    }
    index_.push_back(entry);
  }
  // The last minute found is never whole: the recorder closes the file inside it.
  whole_minutes_ = std::clamp(static_cast<int>(index_.size()) - 1, 0, kMaxWholeMinutes);
}

void CmpDecoder::DecodeMinute(const SampleFile& file, int minute, bool report, std::span<TECGBlock, 3> blocks,
                              const CmpMarkerTarget& target) {
  const bool indexed = minute >= 0 && minute < whole_minutes_ && static_cast<size_t>(minute) < index_.size();
  if (indexed && format_ == Format::kOld) {
    DecodeOldMinute(file, minute, report, blocks, target);
  } else if (indexed && format_ == Format::kNew) {
    DecodeNewMinute(file, minute, report, blocks, target);
  } else {
    FlatFrom(blocks, 0, 0, kSamplesPerMinute);
  }
}

void CmpDecoder::FlatFrom(std::span<TECGBlock, 3> blocks, int channel, int first_sample, int samples) const {
  for (int c = channel; c < std::min(channel_count_, kMaxChannels); ++c)
    std::fill_n(blocks[static_cast<size_t>(c)].samples.data() + first_sample, samples, int16_t{0});
}

void CmpDecoder::DecodeOldMinute(const SampleFile& file, int minute, bool report,
                                 std::span<TECGBlock, 3> blocks, const CmpMarkerTarget& target) {
  const MinuteEntry& entry = index_[minute];
  const size_t need = kOldBlockHeaderBytes + entry.blk_len[0];
  uint8_t* buf = block_buffer_.data();
  const size_t got = file.ReadAt(entry.offset, std::span<uint8_t>(buf, need));
  // The file changed since it was indexed: show nothing rather than a guess. Modes 2 and 3 are
  // not defined for the old format.
  if (got < need || platform::LoadLE16(buf) != entry.blk_len[0] || (platform::LoadLE16(buf + 2) & 3) >= 2) {
    FlatFrom(blocks, 0, 0, kSamplesPerMinute);
    return;
  }
  const int mode = platform::LoadLE16(buf + 2) & 3;
  const uint16_t init[2] = {platform::LoadLE16(buf + 4), platform::LoadLE16(buf + 6)};
  const int32_t base = kSamplesPerMinute * minute;
  if (report) {
    ReportFlags(init[0], 0, base, target);
    ReportFlags(init[1], 1, base, target);
  }
  const int count = mode == 0 ? kOldValuesFull : kOldValuesHalf;
  int16_t* values = values_.data();
  values[0] = Int12(init[0]);
  values[1] = Int12(init[1]);
  BitReader bits(buf + kOldBlockHeaderBytes, entry.blk_len[0]);
  const int spare = static_cast<int>(values_.size()) - 1;
  PeakCorrector peaks[2] = {PeakCorrector(spare), PeakCorrector(spare)};
  for (int i = 2; i < count;) {
    const int s = OldSymbol(bits);
    if (s == kOldMarker) {
      const int code = OldSymbol(bits);
      if (report) {
        const int32_t pos = base + (mode == 0 ? i / 2 : 2 * (i / 2) - 1);
        ReportCode(code, i % 2, pos, target);
      }
      continue;
    }
    int16_t d = Int12(static_cast<uint16_t>(Expand(Wrap16(OldDifference(bits, s)))));
    peaks[i % 2].Apply(values, i, d);
    values[i] = d;
    ++i;
  }
  for (int c = 0; c < 2; ++c)
    Integrate(values[c], values + c, 2, kSamplesPerMinute, mode == 1, blocks[c].samples.data());
}

void CmpDecoder::DecodeNewMinute(const SampleFile& file, int minute, bool report,
                                 std::span<TECGBlock, 3> blocks, const CmpMarkerTarget& target) {
  const MinuteEntry& entry = index_[minute];
  const size_t total = size_t{entry.blk_len[0]} + entry.blk_len[1];
  uint8_t* buf = block_buffer_.data();
  const size_t got = file.ReadAt(entry.offset, std::span<uint8_t>(buf, total));
  pending_.clear();
  size_t start = 0;
  for (int b = 0; b < 2; ++b) {
    const size_t block_len = entry.blk_len[b];
    const size_t held = got > start ? std::min(block_len, got - start) : 0;
    const int decoded =
        DecodeNewBlock(buf + start, held, block_len, kSamplesPerMinute * minute + kSamplesPerBlock * b,
                       report, blocks, kSamplesPerBlock * b);
    FlatFrom(blocks, decoded, kSamplesPerBlock * b, kSamplesPerBlock);
    start += block_len;
  }
  if (report) ReportPending(target);
  pending_.clear();
}

int CmpDecoder::DecodeNewBlock(const uint8_t* block, size_t held, size_t block_len, int32_t base, bool report,
                               std::span<TECGBlock, 3> blocks, int first_sample) {
  // A block whose length changed since the index is not the block that was indexed.
  if (held < 4 || platform::LoadLE16(block) != block_len) return 0;
  const int mode = platform::LoadLE16(block + 2) & 3;
  const bool half_rate = (mode & 1) != 0;
  std::array<CodedRecord, kMaxChannels> coded;
  size_t coded_count = 0;
  size_t pos = 4;
  int decoded = 0;
  for (int c = 0; c < channel_count_; ++c) {
    if (pos + 4 > held) break;
    const size_t chan_len = platform::LoadLE16(block + pos);
    // A record shorter than its own header or longer than what is left of the block is
    // outside the format: it and the rest of the block stay flat.
    if (chan_len < 4 || pos + chan_len > held) break;
    const uint16_t chan_init = platform::LoadLE16(block + pos + 2);
    int16_t* out = blocks[c].samples.data() + first_sample;
    if (mode >= 2) {
      DecodeRawRecord(half_rate, chan_init, block + pos + 4, chan_len - 4, base, c, report, out);
    } else {
      ParseCodedRecord(half_rate, chan_init, block + pos + 4, chan_len - 4, base, c, report);
      coded[coded_count++] = {c, chan_init, out};
    }
    pos += chan_len;
    decoded = c + 1;
  }
  FinishCodedRecords(std::span<const CodedRecord>(coded.data(), coded_count), half_rate);
  return decoded;
}

void CmpDecoder::ReportPending(const CmpMarkerTarget& target) {
  for (const PendingMarker& m : pending_) {
    if (m.is_flags)
      ReportFlags(static_cast<uint16_t>(m.value), m.channel, m.position, target);
    else
      ReportCode(m.value, m.channel, m.position, target);
  }
}

void CmpDecoder::DecodeRawRecord(bool half_rate, uint16_t chan_init, const uint8_t* data, size_t data_bytes,
                                 int32_t base, int channel, bool report, int16_t* out) {
  const int n = half_rate ? kNewValuesHalf : kNewValuesFull;
  // Raw 12-bit words: chanInit is word 0; words missing from a short record read as 0.
  const size_t words = data_bytes / 2;
  auto word = [&](int i) -> uint16_t {
    if (i == 0) return chan_init;
    return static_cast<size_t>(i - 1) < words ? platform::LoadLE16(data + 2 * (i - 1)) : 0;
  };
  if (report) {
    // The recorders place a raw word's flags by the half-rate offsets in both raw modes: word 0
    // at the block start (half rate only), word i one sample after 2i. A full-rate block's last
    // word carries no flags.
    const int last_flagged = half_rate ? n - 1 : n - 2;
    for (int i = 0; i <= last_flagged; ++i) {
      const uint16_t w = word(i);
      if (MarkerFlags(w) == 0) continue;
      const int32_t pos = base + (half_rate && i == 0 ? 0 : 2 * i + 1);
      QueueMarker({pos, static_cast<int16_t>(w), static_cast<int16_t>(channel), true});
    }
  }
  if (!half_rate) {
    for (int i = 0; i < n; ++i) out[i] = Wrap16(2 * Int12(word(i)));
    return;
  }
  for (int i = 0; i <= n - 2; ++i) out[2 * i] = Wrap16(2 * Int12(word(i)));
  for (int i = 0; i <= n - 3; ++i) out[2 * i + 1] = Wrap16(2 * ((Int12(word(i)) + Int12(word(i + 1))) / 2));
  out[kSamplesPerBlock - 1] = Wrap16(2 * Int12(word(n - 1)));
}

void CmpDecoder::ParseCodedRecord(bool half_rate, uint16_t chan_init, const uint8_t* data, size_t data_bytes,
                                  int32_t base, int channel, bool report) {
  const int n = half_rate ? kNewValuesHalf : kNewValuesFull;
  const auto ch = static_cast<int16_t>(channel);
  if (report && MarkerFlags(chan_init) != 0) QueueMarker({base, static_cast<int16_t>(chan_init), ch, true});
  // Only the differences here: the peaks are undone once every record of the block is parsed
  // (FinishCodedRecords); interleaved with the parse, the corrector's chain held up every look-up.
  int16_t* d = CodedDifferences(channel);
  d[0] = 0;
  BitReader bits(data, data_bytes);
  const Lut& lut = NewLut();
  const RunTables& runs = NewRunTables();
  for (int i = 1; i < n;) {
    bits.Refill();
    const unsigned peek = bits.Peek(kRunBits);
    const RunStep r = runs.steps[peek];
    if (r.count != 0 && r.count <= n - i) {
      bits.Skip(r.length);
      // Every slot of the entry is written (those past its count are 0, overwritten by the next
      // symbols or past the record's end); the buffer has room.
      std::memcpy(d + i, runs.differences[peek].data(), sizeof(int16_t) * kMaxRun);
      i += r.count;
      continue;
    }
    const LutEntry& e = bits.Entry(lut);
    if (e.symbol == kSymMarker) {
      const int code = bits.Symbol(lut);  // taken as the raw symbol, no literal behind it
      if (report && code >= -1 && code <= 9)
        QueueMarker({base + (half_rate ? 2 * i - 1 : i), static_cast<int16_t>(code), ch, false});
      continue;
    }
    d[i] = e.symbol >= kSymLiteral8 ? NewLiteral(bits, e.symbol) : e.expanded;
    ++i;
  }
}

int16_t* CmpDecoder::CodedDifferences(int channel) { return values_.data() + kRecordSlots * channel; }

void CmpDecoder::FinishCodedRecords(std::span<const CodedRecord> records, bool half_rate) {
  const int n = half_rate ? kNewValuesHalf : kNewValuesFull;
  for (const CodedRecord& r : records) {
    int16_t* d = CodedDifferences(r.channel);
    PeakWords(d, n).Undo();
    Integrate(Int12(r.chan_init), d, 1, kSamplesPerBlock, half_rate, r.out);
  }
}

void CmpDecoder::QueueMarker(const PendingMarker& marker) {
  // Before the first entry whose position is not smaller (the queue stays sorted): among equal
  // positions the later one is reported first.
  const auto at =
      std::lower_bound(pending_.begin(), pending_.end(), marker.position,
                       [](const PendingMarker& m, int32_t position) { return m.position < position; });
  pending_.insert(at, marker);
}

namespace {
int AnalysisIndex(const CmpMarkerTarget& target, int channel) {
  for (size_t i = 0; i < target.analysis_channels.size(); ++i)
    if (target.analysis_channels[i] == channel) return static_cast<int>(i);
  return -1;
}
}  // namespace

void CmpDecoder::ReportFlags(uint16_t word, int channel, int32_t position, const CmpMarkerTarget& target) {
  if (target.sink == nullptr || channel < 0 || channel >= kMaxChannels) return;
  TZK130InfoList& sink = *target.sink;
  if (word & 0x1000) {
    if (channel == 0) sink.AddEntry(1, position, channel);
    if (channel == 1) sink.AddEntry(4, position, channel);
  }
  if ((word & 0x2000) && episode_[channel] == 0) sink.AddEntry(2, position, channel);
  if (word & 0x4000) sink.AddEntry(0, position, channel);
  if ((word & 0x8000) && episode_[channel] == 0) {
    const int index = AnalysisIndex(target, channel);
    if (index >= 0) {
      sink.AddEntry(TZK130InfoList::kEpisodeKind, position, index);
      episode_[channel] = 1;
    }
  }
}

void CmpDecoder::ReportCode(int code, int channel, int32_t position, const CmpMarkerTarget& target) {
  if (target.sink == nullptr || channel < 0 || channel >= kMaxChannels) return;
  TZK130InfoList& sink = *target.sink;
  switch (code) {
    case -1:
      sink.AddEntry(1, position, channel);
      break;
    case 0:
      if (episode_[channel] == 0) sink.AddEntry(2, position, channel);
      break;
    case 1:
      sink.AddEntry(0, position, channel);
      break;
    case 2: {
      const int index = AnalysisIndex(target, channel);
      if (index >= 0) {
        sink.AddEntry(TZK130InfoList::kEpisodeKind, position, index);
        episode_[channel] ^= 1;
      }
      break;
    }
    case 9:
      sink.AddEntry(5, position - 1, channel);
      break;
    default:
      break;
  }
}

namespace {

// The checking scan's reading state over the minutes of one file.
struct CheckScan {
  const SampleFile& file;
  const std::function<void(const std::string&)>& line;
  int channels = 0;
  std::vector<uint8_t> data = std::vector<uint8_t>(0x10000);
  int identical = 0;
};

enum class BlockCheck { kOk, kError, kEnded };

// The data words of record c of block b of minute k; a record whose words are all the same
// counts as identical.
bool CheckRecordData(CheckScan& scan, int k, int b, int c, uint64_t record, uint16_t chan_len) {
  const size_t data_bytes = chan_len - 4u;
  if (scan.file.ReadAt(record + 4, std::span<uint8_t>(scan.data.data(), data_bytes)) != data_bytes) {
    scan.line("Error: Read file chanDat\n");
    return false;
  }
  const size_t words = data_bytes / 2;
  auto word = [&](size_t i) -> unsigned {
    return i < words ? platform::LoadLE16(scan.data.data() + 2 * i) : 0u;
  };
  bool same = words > 0;
  for (size_t i = 1; i < words && same; ++i) same = word(i) == word(0);
  if (same) ++scan.identical;
  scan.line(Printf("%4d-%d-%d.chanDat    :   %04X %04X %04X %04X %s\n", k, b, c, word(0), word(1), word(2),
                   word(3), same ? "<- !!!!!" : ""));
  return true;
}

// Record c of block b of minute k at the offset: its length (in chan_len), first value and data.
bool CheckRecord(CheckScan& scan, int k, int b, int c, uint64_t record, uint16_t& chan_len) {
  uint16_t chan_init = 0;
  if (!scan.file.ReadWord(record, chan_len)) {
    scan.line("Error: Read file chanLen\n");
    return false;
  }
  scan.line(Printf("%4d-%d-%d.chanLen    : %6u <=> 0x%04X    offset: 0x%08" PRIx64 "\n", k, b, c,
                   unsigned{chan_len}, unsigned{chan_len}, record));
  if (!scan.file.ReadWord(record + 2, chan_init)) {
    scan.line("Error: Read file chanInit\n");
    return false;
  }
  scan.line(Printf("%4d-%d-%d.chanInit   : %6d <=> 0x%04X\n", k, b, c, int{static_cast<int16_t>(chan_init)},
                   unsigned{chan_init}));
  if (chan_len < 4) {
    scan.line("Error: chanLen < 4\n");
    return false;
  }
  return CheckRecordData(scan, k, b, c, record, chan_len);
}

// Whether the length of block b of minute k (read into blk_len) is one of the format's.
bool CheckBlockLength(CheckScan& scan, uint16_t blk_len) {
  bool ok = true;
  if (blk_len % 2 != 0) {
    scan.line("Error: blkLen % 2 != 0\n");
    ok = false;
  }
  if (blk_len < CmpDecoder::kMinNewBlkLen || blk_len > CmpDecoder::kMaxNewBlkLen) {
    scan.line("Error: blkLen < 900 oder blkLen > 23000\n");
    ok = false;
  }
  return ok;
}

// Block b of minute k at the offset, its length into blk_len; kEnded when the length cannot be
// read (the normal end of the file).
BlockCheck CheckBlock(CheckScan& scan, int k, int b, uint64_t offset, uint16_t& blk_len) {
  if (!scan.file.ReadWord(offset, blk_len)) {
    scan.line("Normal End OR Error: Read file blklen failed\n");
    return BlockCheck::kEnded;
  }
  scan.line(Printf("%4d-%d-x.blkLen     : %6u <=> 0x%04X\n", k, b, unsigned{blk_len}, unsigned{blk_len}));
  if (!CheckBlockLength(scan, blk_len)) return BlockCheck::kError;
  uint16_t blk_head = 0;
  if (!scan.file.ReadWord(offset + 2, blk_head)) {
    scan.line("Error: Read file blkHead failed\n");
    return BlockCheck::kError;
  }
  uint64_t record = offset + 4;
  unsigned sum = 0;
  for (int c = 0; c < scan.channels; ++c) {
    uint16_t chan_len = 0;
    if (!CheckRecord(scan, k, b, c, record, chan_len)) return BlockCheck::kError;
    sum += chan_len;
    record += chan_len;
  }
  if (sum + 4 != blk_len) {
    scan.line(Printf("Error: BlkLen: %u != SumChanLen+4: %u\n", unsigned{blk_len}, sum + 4));
    return BlockCheck::kError;
  }
  return BlockCheck::kOk;
}

// Both blocks of minute k from the offset, which moves past each block whose length was read.
BlockCheck CheckMinute(CheckScan& scan, int k, uint64_t& offset, std::array<uint16_t, 2>& blk_len) {
  for (int b = 0; b < 2; ++b) {
    const BlockCheck result = CheckBlock(scan, k, b, offset, blk_len[static_cast<size_t>(b)]);
    if (result == BlockCheck::kEnded) return result;
    offset += blk_len[static_cast<size_t>(b)];
    if (result == BlockCheck::kError) return result;
  }
  return BlockCheck::kOk;
}

}  // namespace

int CmpDecoder::CheckNew(const SampleFile& file, const std::function<void(const std::string&)>& line) {
  Reset();
  CheckScan scan{file, line};
  bool error = false;
  auto finish = [&] {
    line(Printf("Number of identical Data blocks: %d\n", scan.identical));
    line(error ? "Error found in InitNewDEC\n" : "No error found in InitNewDEC\n");
    whole_minutes_ = std::clamp(static_cast<int>(index_.size()) - 1, 0, kMaxWholeMinutes);
    return whole_minutes_;
  };
  uint8_t head[kNewHeaderBytes];
  if (file.ReadAt(0, head) != sizeof head) {
    line("Error: Read file fileHead\n");
    error = true;
    return finish();
  }
  for (size_t i = 0; i < header_.size(); ++i) header_[i] = platform::LoadLE16(head + 2 * i);
  const unsigned nbr_comp = header_[0] & 0x7FFF;
  line(Printf("fileHead.nbrComp    : %6u <=> 0x%04X\n", nbr_comp, nbr_comp));
  line(Printf("fileHead.blkSize    : %6u <=> 0x%04X\n", unsigned{header_[1]}, unsigned{header_[1]}));
  line(Printf("fileHead.nbrsBlk    : %6u <=> 0x%04X\n", 2u, 2u));
  line(Printf("fileHead.nbrsChan   : %6u <=> 0x%04X\n", unsigned{header_[2]}, unsigned{header_[2]}));
  line(Printf("fileHead.baseFreq   : %6u <=> 0x%04X\n", unsigned{header_[3]}, unsigned{header_[3]}));
  line(Printf("fileHead.baseSens   : %6u <=> 0x%04X\n", unsigned{header_[4]}, unsigned{header_[4]}));
  const int channels = header_[2];
  if (channels < 1 || channels > kMaxChannels || header_[1] != kBlockSeconds || header_[3] != kBaseFreq) {
    line("Error: fileHead outside the format (1 to 3 channels, 30 s blocks at 125 Hz)\n");
    error = true;
    return finish();
  }
  format_ = Format::kNew;
  channel_count_ = channels;
  scan.channels = channels;

  uint64_t offset = kNewHeaderBytes;
  for (int k = 0; !error && k <= kMaxWholeMinutes; ++k) {
    line(Printf("nbrsMin             : %6u    offset: 0x%08" PRIx64 "\n", static_cast<unsigned>(k), offset));
    MinuteEntry entry{offset, {}};
    const BlockCheck result = CheckMinute(scan, k, offset, entry.blk_len);
    if (result == BlockCheck::kEnded) break;
    error = result == BlockCheck::kError;
    if (!error) index_.push_back(entry);
  }
  return finish();
}
