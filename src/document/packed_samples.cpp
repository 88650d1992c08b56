/*
 * Packs runs of 16-bit samples without loss and unpacks them again. Each sample becomes its
 * difference from the one before, and each group of differences is stored with just the bits its
 * largest one needs, after a 5-bit width. Add measures the groups first, takes the exact bytes
 * from the current chunk through Room and then writes them. The returned entry points into that
 * chunk, so it can be unpacked only until Clear.
 */
#include "document/packed_samples.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <new>

#include "platform/archive.h"

namespace {

constexpr int kWidthBits = 5;  // a group's width: 0..17

// Differences of 16-bit samples reach +-65535: 17 bits once zig-zagged.
uint32_t ZigZagDifference(int32_t d) {
  // Puts the sign into the lowest bit so that small differences of either sign stay short: 3
  // becomes 6, -3 becomes 5.
  return (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31);
}
int32_t DifferenceOfZigZag(uint32_t z) { return static_cast<int32_t>(z >> 1) ^ -static_cast<int32_t>(z & 1); }

// Writes into bytes sized beforehand for everything that is put, 32 bits at a time.
class GroupBitWriter {
 public:
  explicit GroupBitWriter(std::span<uint8_t> out) : out_(out) {}
  void Put(uint32_t value, int n) {
    // Fewer than 32 bits are waiting here and n is at most 17, so 64 bits suffice. The value must
    // fit in n bits, or it would spill into the next one.
    acc_ |= uint64_t{value} << bits_;
    bits_ += n;
    if (bits_ >= 32) {
      platform::StoreLE32(out_.data() + next_, static_cast<uint32_t>(acc_));
      next_ += 4;
      acc_ >>= 32;
      bits_ -= 32;
    }
  }
  void Finish() {
    // The last byte is filled up with zero bits: 13 waiting bits take two bytes.
    for (; bits_ > 0; bits_ -= 8, acc_ >>= 8) out_[next_++] = static_cast<uint8_t>(acc_);
    assert(next_ == out_.size());
  }

 private:
  std::span<uint8_t> out_;
  size_t next_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

class GroupBitReader {
 public:
  explicit GroupBitReader(std::span<const uint8_t> in) : in_(in) {}
  uint32_t Get(int n) {
    if (bits_ < n) {
      uint32_t word = 0;
      if (next_ + 4 <= in_.size()) {
        word = platform::LoadLE32(in_.data() + next_);
      } else {
        // Fewer than four bytes are left: they form the low end of the word, and the missing ones
        // read as zero.
        for (size_t k = 0; next_ + k < in_.size(); ++k) word |= uint32_t{in_[next_ + k]} << (8 * k);
      }
      next_ += 4;
      acc_ |= uint64_t{word} << bits_;
      bits_ += 32;
    }
    const auto v = static_cast<uint32_t>(acc_ & ((uint64_t{1} << n) - 1));
    acc_ >>= n;
    bits_ -= n;
    return v;
  }

 private:
  std::span<const uint8_t> in_;
  size_t next_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace

PackedSamples::PackedSamples(size_t limit_bytes)
    : max_chunks_(std::max<size_t>(1, limit_bytes / kChunkBytes)) {}

bool PackedSamples::HasRoomFor(size_t samples) const {
  // Worst case of 17 bits a sample plus the group widths, so a yes holds whatever the samples are.
  // Ask before Add, since Room only asserts the chunk limit.
  const size_t worst = (samples * 17 + (samples / kGroup + 1) * kWidthBits + 7) / 8;
  return used_ + worst <= kChunkBytes || (chunks_.size() < max_chunks_ && worst <= kChunkBytes);
}

void PackedSamples::FreeChunk::operator()(uint8_t* chunk) const { std::free(chunk); }

uint8_t* PackedSamples::Room(size_t bytes) {
  // A channel-minute packs into far less than a chunk: at most 17 bits a sample.
  assert(bytes <= kChunkBytes);
  // An entry never spans two chunks; what is left of the old one stays unused.
  if (used_ + bytes > kChunkBytes) {
    assert(chunks_.size() < max_chunks_);
    // One huge page where the system gives them: a chunk then costs one page fault, not 512.
    auto* chunk = static_cast<uint8_t*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
    if (chunk == nullptr) throw std::bad_alloc();
    (void)::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    chunks_.emplace_back(chunk);
    used_ = 0;
  }
  uint8_t* at = chunks_.back().get() + used_;
  used_ += bytes;
  return at;
}

void PackedSamples::Clear() {
  std::vector<Chunk>().swap(chunks_);
  // Marks the current chunk as full, so that the next Room allocates one before it touches
  // chunks_.back().
  used_ = kChunkBytes;
}

// The group widths first, so that the bytes are taken once at their size.
PackedSamples::Entry PackedSamples::Add(std::span<const int16_t> samples) {
  // A channel the recording lacks is all zeros: nothing to keep.
  if (std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; })) return {};
  const size_t count = samples.size();
  const size_t groups = (count + kGroup - 1) / kGroup;
  widths_.resize(groups);
  size_t bits = 0;
  // Carried on from group to group, so a group can be decoded only after all those before it.
  int32_t previous = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t first = g * kGroup;
    const size_t end = std::min(count, first + kGroup);
    uint32_t widest = 0;
    for (size_t i = first; i < end; ++i) {
      // The OR has the same bit width as the largest value. Samples 3, 0, 0 in one group give 6,
      // 5, 0, hence 7 and 3 bits; with the width that is 5 + 3 * 3 = 14 bits, or 2 bytes.
      widest |= ZigZagDifference(int32_t{samples[i]} - previous);
      previous = samples[i];
    }
    widths_[g] = static_cast<uint8_t>(std::bit_width(widest));
    bits += kWidthBits + widths_[g] * (end - first);
  }
  const size_t byte_count = (bits + 7) / 8;
  uint8_t* bytes = Room(byte_count);
  GroupBitWriter writer(std::span<uint8_t>(bytes, byte_count));
  previous = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t first = g * kGroup;
    const size_t end = std::min(count, first + kGroup);
    const int width = widths_[g];
    writer.Put(static_cast<uint32_t>(width), kWidthBits);
    for (size_t i = first; i < end; ++i) {
      // A group of width 0 repeats the previous sample throughout, and its width alone says so.
      if (width > 0) writer.Put(ZigZagDifference(int32_t{samples[i]} - previous), width);
      previous = samples[i];
    }
  }
  writer.Finish();
  return {bytes, static_cast<uint32_t>(byte_count), static_cast<uint32_t>(count)};
}

void PackedSamples::Unpack(const Entry& entry, std::span<int16_t> out) {
  assert(entry.sample_count == 0 || out.size() == entry.sample_count);
  const size_t count = entry.sample_count;
  // Add returns an empty entry for samples that are all zero, so the length comes from out here.
  if (count == 0) {
    std::fill(out.begin(), out.end(), int16_t{0});
    return;
  }
  GroupBitReader bits(std::span<const uint8_t>(entry.bytes, entry.byte_count));
  int32_t value = 0;
  for (size_t first = 0; first < count; first += kGroup) {
    const size_t end = std::min(count, first + kGroup);
    const int width = static_cast<int>(bits.Get(kWidthBits));
    if (width == 0) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(first),
                out.begin() + static_cast<std::ptrdiff_t>(end), static_cast<int16_t>(value));
      continue;
    }
    for (size_t i = first; i < end; ++i) {
      value += DifferenceOfZigZag(bits.Get(width));
      out[i] = static_cast<int16_t>(value);
    }
  }
}
