#include "document/packed_samples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

namespace {

constexpr int kWidthBits = 5;  // a group's width: 0..17

// Differences of 16-bit samples reach +-65535: 17 bits once zig-zagged.
uint32_t ZigZag(int32_t d) { return (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31); }
int32_t UnZigZag(uint32_t z) { return static_cast<int32_t>(z >> 1) ^ -static_cast<int32_t>(z & 1); }

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int n) {
    acc_ |= uint64_t{value} << bits_;
    bits_ += n;
    while (bits_ >= 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  void Finish() {
    if (bits_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> in) : in_(in) {}
  uint32_t Get(int n) {
    while (bits_ < n) {
      acc_ |= uint64_t{next_ < in_.size() ? in_[next_] : uint8_t{0}} << bits_;
      ++next_;
      bits_ += 8;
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

PackedSamples::PackedSamples(std::span<const int16_t> samples) {
  // A channel the recording lacks is all zeros: nothing to keep.
  if (std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; })) return;
  count_ = samples.size();
  std::vector<uint8_t> packed;
  packed.reserve(samples.size() * 3 + 16);
  BitWriter bits(packed);
  int32_t previous = 0;
  for (size_t first = 0; first < samples.size(); first += kGroup) {
    const size_t end = std::min(samples.size(), first + kGroup);
    std::array<uint32_t, kGroup> z{};
    uint32_t widest = 0;
    for (size_t i = first; i < end; ++i) {
      z[i - first] = ZigZag(int32_t{samples[i]} - previous);
      previous = samples[i];
      widest |= z[i - first];
    }
    const int width = std::bit_width(widest);
    bits.Put(static_cast<uint32_t>(width), kWidthBits);
    if (width == 0) continue;
    for (size_t i = 0; i < end - first; ++i) bits.Put(z[i], width);
  }
  bits.Finish();
  // Kept for the length of a run: no spare capacity.
  bytes_.assign(packed.begin(), packed.end());
}

void PackedSamples::Unpack(std::span<int16_t> out) const {
  assert(count_ == 0 || out.size() == count_);
  if (count_ == 0) {
    std::fill(out.begin(), out.end(), int16_t{0});
    return;
  }
  BitReader bits(bytes_);
  int32_t value = 0;
  for (size_t first = 0; first < count_; first += kGroup) {
    const size_t end = std::min(count_, first + kGroup);
    const int width = static_cast<int>(bits.Get(kWidthBits));
    if (width == 0) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(first),
                out.begin() + static_cast<std::ptrdiff_t>(end), static_cast<int16_t>(value));
      continue;
    }
    for (size_t i = first; i < end; ++i) {
      value += UnZigZag(bits.Get(width));
      out[i] = static_cast<int16_t>(value);
    }
  }
}
