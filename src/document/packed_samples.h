#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Samples of one channel kept packed, losslessly, while a run reads them again: each sample's
// difference from the one before, in groups of 16 stored at the bit width of the group's largest
// (zig-zag) difference. A quiet baseline costs two or three bits a sample instead of sixteen.
// A value type; any thread that owns it.
class PackedSamples {
 public:
  static constexpr int kGroup = 16;

  // No samples: unpacks as zeros, as do samples that are all 0.
  PackedSamples() = default;
  explicit PackedSamples(std::span<const int16_t> samples);

  // Writes the packed samples into out, which must be as long as what was packed (zeros are
  // written for an empty object, whatever the length).
  void Unpack(std::span<int16_t> out) const;

  size_t SampleCount() const { return count_; }
  size_t PackedBytes() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};
