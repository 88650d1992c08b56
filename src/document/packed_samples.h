#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// Channel-minutes of samples kept packed, losslessly, while a run reads them again: each sample's
// difference from the one before, in groups of 16 stored at the bit width of the group's largest
// (zig-zag) difference, so that a quiet baseline costs two or three bits a sample instead of
// sixteen. The bytes lie in large chunks: thousands of small allocations would cost more than the
// packing. A value type; any one thread.
class PackedSamples {
 public:
  static constexpr int kGroup = 16;

  // Where one packing lies; the default stands for samples that are all 0.
  struct Entry {
    const uint8_t* bytes = nullptr;
    uint32_t byte_count = 0;
    uint32_t sample_count = 0;
  };

  // At most limit_bytes of chunks (at least one chunk).
  explicit PackedSamples(size_t limit_bytes = std::numeric_limits<size_t>::max());

  // Whether samples of that count, however they vary, can still be added within the limit.
  bool HasRoomFor(size_t samples) const;
  // Packs the samples and returns where they lie; samples that are all 0 take no room. Only
  // within the room HasRoomFor tells.
  Entry Add(std::span<const int16_t> samples);
  // Writes the packed samples into out, which must be as long as what was packed (zeros for a
  // default entry, whatever the length).
  static void Unpack(const Entry& entry, std::span<int16_t> out);

  // Bytes the chunks take.
  size_t ChunkBytes() const { return chunks_.size() * kChunkBytes; }
  // Frees every chunk; entries handed out before no longer hold.
  void Clear();

 private:
  static constexpr size_t kChunkBytes = size_t{1} << 21;

  struct FreeChunk {
    void operator()(uint8_t* chunk) const;
  };
  using Chunk = std::unique_ptr<uint8_t, FreeChunk>;

  uint8_t* Room(size_t bytes);

  size_t max_chunks_;
  std::vector<Chunk> chunks_;
  size_t used_ = kChunkBytes;  // of the last chunk
  std::vector<uint8_t> widths_;
};
