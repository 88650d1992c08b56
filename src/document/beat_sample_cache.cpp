/*
 * Collects the samples at fixed offsets around each beat while the recording arrives minute by
 * minute, so that they can be looked up later by beat position. TakeMinute and AddBeat may come in
 * either order for a given beat: each fills what the minutes currently held allow. beats_ stays
 * strictly ascending, and missing_ holds one bit mask for each beat from first_incomplete_ on.
 * Seal ends the collection and drops the beats still lacking samples.
 */
#include "document/beat_sample_cache.h"

#include <algorithm>

namespace {

// One bit per channel and point, so kChannels * kPoints must not exceed 16.
constexpr uint16_t kAllMissing = (1u << (BeatSampleCache::kChannels * BeatSampleCache::kPoints)) - 1;

}  // namespace

void BeatSampleCache::Restart() {
  for (Slot& slot : slots_) slot.minute = -1;
  beats_.clear();
  missing_.clear();
  first_incomplete_ = 0;
}

void BeatSampleCache::TakeMinute(int minute, std::span<const TECGBlock, 3> blocks, int whole_minutes) {
  if (sealed_ || minute < 0) return;
  // Minutes kSlots apart share a slot, so a new one overwrites the older. A point not copied by
  // then stays missing unless its minute is taken again.
  Slot& slot = slots_[static_cast<size_t>(minute % kSlots)];
  slot.minute = minute;
  for (size_t c = 0; c < kChannels; ++c) {
    const int32_t channel = plan_.channels[c];
    if (channel >= 0 && channel < static_cast<int32_t>(blocks.size()))
      slot.channels[c] = blocks[static_cast<size_t>(channel)].samples;
    else
      slot.channels[c].fill(0);
  }
  for (size_t k = 0; k < missing_.size(); ++k)
    Fill(beats_[first_incomplete_ + k], missing_[k], whole_minutes);
  SkipComplete();
}

void BeatSampleCache::AddBeat(int32_t position, int whole_minutes) {
  if (sealed_) return;
  while (!beats_.empty() && beats_.back().position >= position) beats_.pop_back();
  if (beats_.size() < first_incomplete_) first_incomplete_ = beats_.size();
  // Keeps the masks aligned after the removal above: with five beats and first_incomplete_ at 3,
  // cutting back to four leaves one mask, cutting back to two leaves none.
  missing_.resize(beats_.size() - first_incomplete_);
  // Also keeps Fill from computing a negative minute and slot index.
  for (const int32_t offset : plan_.offsets)
    if (int64_t{position} + offset < 0) return;  // a beat this close to the start is never measured
  Beat beat;
  beat.position = position;
  uint16_t missing = kAllMissing;
  Fill(beat, missing, whole_minutes);
  beats_.push_back(beat);
  missing_.push_back(missing);
  SkipComplete();
}

// Stops at the first incomplete beat, so complete ones behind it keep a zero mask for a while,
// which Find and Seal check.
void BeatSampleCache::SkipComplete() {
  while (!missing_.empty() && missing_.front() == 0) {
    missing_.pop_front();
    ++first_incomplete_;
  }
}

void BeatSampleCache::Fill(Beat& beat, uint16_t& missing, int whole_minutes) const {
  if (missing == 0) return;
  for (size_t k = 0; k < kPoints; ++k) {
    const int64_t p = int64_t{beat.position} + plan_.offsets[k];
    const int64_t minute = p / TECGBlock::kSamples;
    const Slot& slot = slots_[static_cast<size_t>(minute % kSlots)];
    // Points beyond the whole minutes count as zero instead of being waited for: with 10 whole
    // minutes, minute 10 is already past the end.
    const bool past_end = minute >= whole_minutes;
    if (!past_end && slot.minute != minute) continue;
    const auto at = static_cast<size_t>(p % TECGBlock::kSamples);
    for (size_t c = 0; c < kChannels; ++c) {
      const size_t i = c * kPoints + k;
      if ((missing & (1u << i)) == 0) continue;
      beat.samples[i] = past_end ? int16_t{0} : slot.channels[c][at];
      missing = static_cast<uint16_t>(missing & ~(1u << i));
    }
  }
}

void BeatSampleCache::Seal() {
  if (sealed_) return;
  sealed_ = true;
  size_t kept = first_incomplete_;
  // Compacts in place, which works because kept never runs ahead of the beat being read. Masks 0,
  // 5, 0 keep the first and third beat.
  for (size_t k = 0; k < missing_.size(); ++k)
    if (missing_[k] == 0) beats_[kept++] = beats_[first_incomplete_ + k];
  beats_.resize(kept);
  missing_.clear();
  first_incomplete_ = beats_.size();
}

// Moves cursor_ although const, so simultaneous calls need outside locking. The result points into
// beats_ and should not be kept across a change of the list.
const int16_t* BeatSampleCache::Find(int32_t position) const {
  // The step asks beat after beat: the answer lies at the cursor or a few beats after it. The
  // beats before the cursor are all earlier while the one before it is (the list is sorted), so a
  // cursor left by a change of the list is found out there; a step back, or far ahead, searches.
  constexpr size_t kSteps = 8;
  const auto earlier = [](const Beat& b, int32_t p) { return b.position < p; };
  if (cursor_ > beats_.size() || (cursor_ > 0 && beats_[cursor_ - 1].position >= position)) cursor_ = 0;
  for (size_t step = 0; cursor_ < beats_.size() && beats_[cursor_].position < position; ++step) {
    if (step == kSteps) {
      const auto from = beats_.begin() + static_cast<std::ptrdiff_t>(cursor_);
      cursor_ = static_cast<size_t>(std::lower_bound(from, beats_.end(), position, earlier) - beats_.begin());
      break;
    }
    ++cursor_;
  }
  if (cursor_ == beats_.size() || beats_[cursor_].position != position) return nullptr;
  const Beat& beat = beats_[cursor_];
  return cursor_ < first_incomplete_ || missing_[cursor_ - first_incomplete_] == 0 ? beat.samples.data()
                                                                                   : nullptr;
}
