#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>

#include "document/ecg_block.h"

// Samples of two recorder channels at a few fixed offsets around beat positions, taken from the
// minutes the sample store decodes while a run reads the recording, so that a later step of the
// same run reads them here instead of decoding the whole file again. It keeps the last few decoded
// minutes; a beat whose samples come from a minute no longer kept, or one never decoded, is simply
// not kept (the reader then decodes it as before). A sample past the recording's whole minutes is
// 0, as the store serves it.
// Owned by the sample store while a run lasts, then by the step that reads it; one thread at a time.
class BeatSampleCache {
 public:
  static constexpr int kPoints = 6;
  static constexpr int kChannels = 2;

  // The recorder channels (a channel outside 0..2 reads 0) and the sample offsets from a beat.
  struct Plan {
    std::array<int32_t, kChannels> channels{};
    std::array<int32_t, kPoints> offsets{};
    bool operator==(const Plan&) const = default;
  };

  explicit BeatSampleCache(const Plan& plan) : plan_(plan) {}

  [[nodiscard]] const Plan& GetPlan() const { return plan_; }

  // A new index of the file: nothing decoded before counts.
  void Restart();
  // The store decoded `minute` into its channel blocks.
  void TakeMinute(int minute, std::span<const TECGBlock, 3> blocks, int whole_minutes);
  // A beat was written at position; a beat at or before an earlier one starts a new pass from
  // there, whose beats replace those of the pass before.
  void AddBeat(int32_t position, int whole_minutes);
  // Ends the taking: beats still missing samples are dropped. Nothing is taken afterwards.
  void Seal();
  [[nodiscard]] bool IsSealed() const { return sealed_; }

  // The samples of the beat at position, channel-major (channel * kPoints + point); null when the
  // beat is not kept or still misses samples.
  [[nodiscard]] const int16_t* Find(int32_t position) const;
  [[nodiscard]] int GetSize() const { return static_cast<int>(beats_.size()); }

 private:
  static constexpr int kSlots = 3;
  struct Beat {
    int32_t position = 0;
    std::array<int16_t, kChannels * kPoints> samples{};
  };
  struct Slot {
    int minute = -1;
    std::array<std::array<int16_t, TECGBlock::kSamples>, kChannels> channels{};
  };

  // Takes what the kept minutes give of the beat's missing samples (a bit per sample).
  void Fill(Beat& beat, uint16_t& missing, int whole_minutes) const;
  // Moves first_incomplete_ past the beats that miss nothing.
  void SkipComplete();

  Plan plan_;
  std::array<Slot, kSlots> slots_{};
  // In ascending position; those from first_incomplete_ on may still miss samples, which missing_
  // holds for each of them (only the last few beats ever wait for the next minute).
  std::deque<Beat> beats_;
  size_t first_incomplete_ = 0;
  std::deque<uint16_t> missing_;
  bool sealed_ = false;
  mutable size_t cursor_ = 0;  // where Find answered last
};
