/*
 * Decodes a whole compressed sample file in memory into samples, markers and block modes. The top
 * bit of the first word picks the old or new layout, and each decoder first scans block lengths to
 * index the minutes, then decodes them one by one. Coded streams go from bits to symbols, to
 * expanded differences, through the peak correction and finally into a running sum whose double is
 * the sample. The correction has to see a channel's complete stream before summing starts, because
 * it changes differences that came earlier.
 */
#include "support/cmp_reference_decoder.h"

#include <cassert>
#include <map>
#include <string>
#include <utility>

namespace testsupport {
namespace {

// Words are little-endian, and the assert is the bounds check for the header and bit reads below.
uint16_t Word(std::span<const uint8_t> bytes, size_t offset) {
  assert(offset + 2 <= bytes.size());
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Sign-extends the low 12 bits, so 0x0FFF gives -1 and 0x0800 gives -2048. The upper four bits are
// dropped because they carry marker flags in initial values and raw words.
int32_t Twelve(uint16_t word) {
  const int32_t v = word & 0x0FFF;
  return v >= 0x800 ? v - 0x1000 : v;
}

// Reduces to the signed 16-bit range modulo 65536, so 40000 becomes -25536.
int32_t Wrap(int32_t v) {
  v &= 0xFFFF;
  return v >= 0x8000 ? v - 0x10000 : v;
}

// The tags lie outside -128..127, so they cannot collide with a table symbol or a resolved 8-bit
// literal.
constexpr int kLiteral8 = 1000;
constexpr int kLiteral16 = 1001;
constexpr int kMarkerSymbol = 1002;

// The code table as printed: code word -> symbol.
const std::map<std::string, int>& Table(bool old_format) {
  static const std::map<std::string, int> old_table = {
      {"0", 0},         {"1000", 1},         {"1001", -1},     {"1010", 2},
      {"1011", -2},     {"1100", kLiteral8}, {"11010", 3},     {"11011", -3},
      {"11100", 4},     {"11101", -4},       {"111100", 5},    {"111101", -5},
      {"1111100", 6},   {"1111101", -6},     {"11111100", 7},  {"11111101", -7},
      {"111111100", 8}, {"111111101", -8},   {"111111110", 9}, {"111111111", -9}};
  // Differs from the old table in the ten-bit codes for 9 and -9, which leave room for the 16-bit
  // literal and the marker symbol.
  static const std::map<std::string, int> new_table = {{"0", 0},
                                                       {"1000", 1},
                                                       {"1001", -1},
                                                       {"1010", 2},
                                                       {"1011", -2},
                                                       {"1100", kLiteral8},
                                                       {"11010", 3},
                                                       {"11011", -3},
                                                       {"11100", 4},
                                                       {"11101", -4},
                                                       {"111100", 5},
                                                       {"111101", -5},
                                                       {"1111100", 6},
                                                       {"1111101", -6},
                                                       {"11111100", 7},
                                                       {"11111101", -7},
                                                       {"111111100", 8},
                                                       {"111111101", -8},
                                                       {"1111111100", 9},
                                                       {"1111111101", -9},
                                                       {"1111111110", kLiteral16},
                                                       {"1111111111", kMarkerSymbol}};
  return old_format ? old_table : new_table;
}

// The table as a lookup by code length and code bits; kNoCode where no code word ends.
constexpr int kNoCode = 9999;
using Lookup = std::vector<std::vector<int>>;

const Lookup& LookupTable(bool old_format) {
  static const auto build = [](const std::map<std::string, int>& table) {
    // Rows run from 0 to 10 because the longest code has ten bits, and 1024 columns hold any
    // ten-bit value. The code 1010 lands in row 4, column 10, with symbol 2.
    Lookup lookup(11, std::vector<int>(1024, kNoCode));
    for (const auto& [code, symbol] : table) {
      int bits = 0;
      for (char c : code) bits = (bits << 1) | (c == '1' ? 1 : 0);
      lookup[code.size()][static_cast<size_t>(bits)] = symbol;
    }
    return lookup;
  };
  // Static, so each table is built once and the reference a BitReader keeps stays valid.
  static const Lookup old_lookup = build(Table(true));
  static const Lookup new_lookup = build(Table(false));
  return old_format ? old_lookup : new_lookup;
}

class BitReader {
 public:
  BitReader(std::span<const uint8_t> data, bool old_format) : data_(data), lookup_(LookupTable(old_format)) {}

  int Bit() {
    // Bits are taken from the top of each 16-bit word down: position 17 is bit 14 of word 1.
    const size_t word = position_ / 16;
    const int bit = 15 - static_cast<int>(position_ % 16);
    ++position_;
    assert(2 * word + 1 < data_.size());
    return (Word(data_, 2 * word) >> bit) & 1;
  }
  int32_t Bits(int count) {
    int32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 1) | Bit();
    return v;
  }
  // A symbol with 8-bit literals resolved; 16-bit literals and markers come back as their tags.
  int32_t Symbol() {
    // Adds one bit at a time until the bits form a code word. Both tables are complete prefix
    // codes, so that happens within ten bits whatever the data holds.
    int bits = 0;
    for (size_t length = 1;; ++length) {
      bits = (bits << 1) | Bit();
      assert(length <= 10);
      const int symbol = lookup_[length][static_cast<size_t>(bits)];
      if (symbol == kNoCode) continue;
      if (symbol == kLiteral8) {
        // The byte is two's complement, so 0x80 gives -128, which DecodeOld takes as its marker
        // symbol.
        const int32_t b = Bits(8);
        return b >= 128 ? b - 256 : b;
      }
      return symbol;
    }
  }

 private:
  std::span<const uint8_t> data_;
  const Lookup& lookup_;
  size_t position_ = 0;
};

// Undoes the writer's SymbolOf: 4 becomes 5, 5 becomes 7 and -4 becomes -5. Magnitudes up to 3
// stand for themselves, so larger ones come out odd until the peak correction adjusts them.
int32_t Expand(int32_t v) {
  if (v > 3) return Wrap(2 * v - 3);
  if (v < -3) return Wrap(2 * v + 3);
  return v;
}

// The initial value is the first accumulator and d[0] is not read. Samples are twice the
// accumulator, so they come out even.
void IntegrateFull(int32_t init, std::span<const int32_t> d, std::span<int16_t> out) {
  int32_t acc = init;
  out[0] = static_cast<int16_t>(Wrap(2 * acc));
  for (size_t j = 1; j < out.size(); ++j) {
    acc = Wrap(acc + d[j]);
    out[j] = static_cast<int16_t>(Wrap(2 * acc));
  }
}

// samples = out.size(); d[1..] the differences; accumulators acc_0..acc_(samples/2).
void IntegrateHalf(int32_t init, std::span<const int32_t> d, std::span<int16_t> out) {
  // A 7500-sample minute needs 3751 accumulators and a 3750-sample block 1876, so d must have at
  // least that many entries.
  std::vector<int32_t> acc(out.size() / 2 + 1);
  acc[0] = init;
  for (size_t j = 1; j < acc.size(); ++j) acc[j] = Wrap(acc[j - 1] + d[j]);
  const size_t big_j = out.size() / 2 - 1;
  for (size_t j = 0; j < big_j; ++j) {
    out[2 * j] = static_cast<int16_t>(Wrap(2 * acc[j]));
    // The odd sample lies half a difference further on, with the division truncating toward zero:
    // accumulator 10 and difference -3 give 2 * (10 - 1) = 18.
    out[2 * j + 1] = static_cast<int16_t>(Wrap(2 * (acc[j] + d[j + 1] / 2)));
  }
  out[2 * big_j] = static_cast<int16_t>(Wrap(2 * acc[big_j]));
  // The final sample takes an accumulator of its own instead of a midpoint, so the last pair stays
  // outside the loop.
  out[2 * big_j + 1] = static_cast<int16_t>(Wrap(2 * acc[big_j + 1]));
}

// An old block is an 8-byte header (data length, mode, two initial values) followed by the data,
// and the length counts the data alone. The scan stops at the first odd or out-of-range length.
void DecodeOld(std::span<const uint8_t> bytes, ReferenceDecoding& out) {
  std::vector<size_t> offsets;
  size_t offset = 0;
  while (offsets.size() < 4321 && offset + 8 <= bytes.size()) {
    const uint16_t len = Word(bytes, offset);
    if ((len & 1) != 0 || len < 900 || len > 16000) break;
    offsets.push_back(offset);
    offset += 8 + len;
  }
  out.channels = 2;
  out.stored_minutes = static_cast<int>(offsets.size());
  out.whole_minutes = std::min(out.stored_minutes, 1440);
  out.samples.assign(2, std::vector<int16_t>(offsets.size() * 7500, 0));
  for (size_t m = 0; m < offsets.size(); ++m) {
    const size_t at = offsets[m];
    const uint16_t len = Word(bytes, at);
    const int mode = Word(bytes, at + 2) & 3;
    out.block_modes.push_back(mode);
    const uint16_t init[2] = {Word(bytes, at + 4), Word(bytes, at + 6)};
    for (int c = 0; c < 2; ++c) {
      if ((init[c] & 0xF000) != 0)
        out.markers.push_back({c, static_cast<int32_t>(7500 * m), false, init[c] & 0xF000});
    }
    // The scan checked just the header, so the last block's data may be cut off. Its minute still
    // counts as stored, its mode and flags are already recorded, and its samples stay zero.
    if (at + 8 + len > bytes.size()) break;
    BitReader bits(bytes.subspan(at + 8, len), true);
    const int value_count = mode == 0 ? 15000 : 7504;
    std::vector<int32_t> d[2];
    d[0].push_back(0);
    d[1].push_back(0);
    // Both channels share one stream, even indices for channel 0 and odd for channel 1. Counting
    // starts at 2 because the first value of each channel is in the header.
    for (int i = 2; i < value_count;) {
      const int c = i % 2;
      int32_t s = bits.Symbol();
      if (s == -128) {
        const int32_t code = bits.Symbol();
        // A marker uses up no value, so i stays put and the position is that of the next
        // difference: i = 10 gives offset 5 at full rate and 9 at half rate.
        const int32_t pos = static_cast<int32_t>(7500 * m) + (mode == 0 ? i / 2 : 2 * (i / 2) - 1);
        out.markers.push_back({c, pos, true, code});
        continue;
      }
      int32_t v = s;
      int32_t last = s;
      // A run of 127 adds up with the symbol that ends it, so 127, 127, 46 is 300. If -127 ends
      // the run, the second loop carries on from there.
      if (s == 127) {
        do {
          last = bits.Symbol();
          v += last;
        } while (last == 127);
      }
      if (last == -127) {
        do {
          last = bits.Symbol();
          v += last;
        } while (last == -127);
      }
      // Expansion comes before the cut to 12 bits, so a sum of 1100 expands to 2197 and wraps to
      // -1899.
      v = Twelve(static_cast<uint16_t>(Expand(v)));
      d[c].push_back(v);
      ++i;
    }
    for (int c = 0; c < 2; ++c) {
      ApplyPeakCorrection(d[c]);
      std::span<int16_t> target(out.samples[static_cast<size_t>(c)].data() + 7500 * m, 7500);
      if (mode == 0) {
        IntegrateFull(Twelve(init[c]), d[c], target);
      } else {
        IntegrateHalf(Twelve(init[c]), d[c], target);
      }
    }
  }
}

// The 10-byte file header must give 3750 samples per block. A minute is two blocks, and here block
// and record lengths include their own headers.
void DecodeNew(std::span<const uint8_t> bytes, ReferenceDecoding& out) {
  assert(bytes.size() >= 10);
  const int channels = Word(bytes, 4);
  const int n_full = Word(bytes, 6) * Word(bytes, 2);
  assert(n_full == 3750 && channels >= 1 && channels <= 3);
  out.channels = channels;
  std::vector<size_t> offsets;
  size_t offset = 10;
  while (offsets.size() < 4321) {
    const size_t minute_start = offset;
    bool ok = true;
    for (int b = 0; b < 2 && ok; ++b) {
      if (offset + 2 > bytes.size()) {
        ok = false;
        break;
      }
      const uint16_t len = Word(bytes, offset);
      offset += len;
      if ((len & 1) != 0 || len < 900 || len > 23000) ok = false;
    }
    if (!ok) break;
    // Walks the first block's records only, checking that each record header lies inside the file.
    size_t record = minute_start + 4;
    for (int c = 0; c < channels && ok; ++c) {
      if (record + 4 > bytes.size()) {
        ok = false;
        break;
      }
      record += Word(bytes, record);
    }
    if (!ok) break;
    offsets.push_back(minute_start);
  }
  out.stored_minutes = static_cast<int>(offsets.size());
  // The last stored minute is left out of the reported count, though its samples are still
  // decoded.
  out.whole_minutes = std::max(0, out.stored_minutes - 1);
  out.samples.assign(static_cast<size_t>(channels), std::vector<int16_t>(offsets.size() * 7500, 0));
  for (size_t m = 0; m < offsets.size(); ++m) {
    size_t block_at = offsets[m];
    for (int block = 0; block < 2; ++block) {
      const int32_t b = block * 3750;
      const uint16_t block_len = Word(bytes, block_at);
      const int mode = Word(bytes, block_at + 2) & 3;
      out.block_modes.push_back(mode);
      const int n = (mode == 1 || mode == 3) ? n_full / 2 + 1 : n_full;
      size_t record = block_at + 4;
      for (int c = 0; c < channels; ++c) {
        const uint16_t chan_len = Word(bytes, record);
        const uint16_t chan_init = Word(bytes, record + 2);
        // The record length covers its own length and initial-value words, hence the 4 bytes taken
        // off.
        const std::span<const uint8_t> data = bytes.subspan(record + 4, chan_len - 4u);
        std::span<int16_t> target(out.samples[static_cast<size_t>(c)].data() + 7500 * m + b, 3750);
        const int32_t base = static_cast<int32_t>(7500 * m) + b;
        if (mode <= 1) {
          if ((chan_init & 0xF000) != 0) out.markers.push_back({c, base, false, chan_init & 0xF000});
          BitReader bits(data, false);
          std::vector<int32_t> d(1, 0);
          for (int i = 1; i < n;) {
            int32_t s = bits.Symbol();
            // The marker test has to precede the literal below, or a 16-bit literal whose value is
            // 1002 would pass for a marker.
            if (s == kMarkerSymbol) {
              const int32_t code = bits.Symbol();
              out.markers.push_back({c, base + (mode == 0 ? i : 2 * i - 1), true, code});
              continue;
            }
            if (s == kLiteral16) s = static_cast<int16_t>(bits.Bits(16));
            d.push_back(Expand(s));
            ++i;
          }
          ApplyPeakCorrection(d);
          if (mode == 0) {
            IntegrateFull(Twelve(chan_init), d, target);
          } else {
            IntegrateHalf(Twelve(chan_init), d, target);
          }
        } else {
          // Raw word 0 sits in the record header, so word w is found at index w - 1 of the data.
          std::vector<uint16_t> words(1, chan_init);
          for (int w = 1; w < n; ++w) words.push_back(Word(data, 2 * static_cast<size_t>(w - 1)));
          if (mode == 2) {
            for (int i = 0; i <= n - 2; ++i) {
              target[static_cast<size_t>(i)] =
                  static_cast<int16_t>(2 * Twelve(words[static_cast<size_t>(i)]));
              if ((words[static_cast<size_t>(i)] & 0xF000) != 0)
                out.markers.push_back({c, base + 2 * i + 1, false, words[static_cast<size_t>(i)] & 0xF000});
            }
            // Not written by the format's reader; the writer's convention is the last word.
            target[3749] = static_cast<int16_t>(2 * Twelve(words[static_cast<size_t>(n - 1)]));
          } else {
            for (int i = 0; i < n; ++i) {
              if ((words[static_cast<size_t>(i)] & 0xF000) != 0)
                out.markers.push_back(
                    {c, base + (i == 0 ? 0 : 2 * i + 1), false, words[static_cast<size_t>(i)] & 0xF000});
            }
            for (int i = 0; i <= n - 2; ++i)
              target[static_cast<size_t>(2 * i)] =
                  static_cast<int16_t>(2 * Twelve(words[static_cast<size_t>(i)]));
            // Odd samples are midpoints of neighbouring words, halved toward zero: words 3 and 4
            // give 6. The loop ends at sample 3747 because 3749 takes the last word directly.
            for (int i = 0; i <= n - 3; ++i)
              target[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(
                  2 *
                  ((Twelve(words[static_cast<size_t>(i)]) + Twelve(words[static_cast<size_t>(i + 1)])) / 2));
            target[3749] = static_cast<int16_t>(2 * Twelve(words[static_cast<size_t>(n - 1)]));
          }
        }
        record += chan_len;
      }
      // Steps by the block's own length, so the walk does not depend on the record lengths adding
      // up to it.
      block_at += block_len;
    }
  }
}

}  // namespace

// Remembers the latest unpaired non-zero difference; when the next non-zero one has the opposite
// sign, both grow by one and neither can pair again. So 3, -5, 3 becomes 4, -6, 3. With equal
// signs the newer one takes over: 2, 3, -1 becomes 2, 4, -2. Entry 0 is skipped because it holds
// no difference.
void ApplyPeakCorrection(std::span<int32_t> d) {
  bool pending = false;
  size_t p = 0;
  for (size_t j = 1; j < d.size(); ++j) {
    if (d[j] == 0) continue;
    if (pending && ((d[p] > 0) != (d[j] > 0))) {
      if (d[p] > 0) {
        d[p] += 1;
        d[j] -= 1;
      } else {
        d[p] -= 1;
        d[j] += 1;
      }
      pending = false;
    } else {
      pending = true;
      p = j;
    }
  }
}

ReferenceDecoding DecodeCmpReference(std::span<const uint8_t> bytes) {
  ReferenceDecoding out;
  assert(bytes.size() >= 2);
  // An old file starts with a data length of at most 16000, so the top bit cannot be set there.
  if ((Word(bytes, 0) & 0x8000) != 0) {
    out.generation = 2;
    DecodeNew(bytes, out);
  } else {
    out.generation = 1;
    DecodeOld(bytes, out);
  }
  return out;
}

}  // namespace testsupport
