/*
 * Keeps the beats, their noise flags and their shape fits in parallel vectors that share one
 * index, so appending and removing touch all three. Add carries each class change into the atomic
 * counters, which Count reads without a lock.
 */
#include "analysis/engine/engine_beat_list.h"

// ShapeFit returns a reference to this once the fits are dropped, so it needs static lifetime.
const EngineBeatList::ShapeFitOfBeat EngineBeatList::kFullFit{};

void EngineBeatList::Clear() {
  beats_.clear();
  beats_.shrink_to_fit();
  noise_.clear();
  noise_.shrink_to_fit();
  fit_.clear();
  fit_.shrink_to_fit();
  for (auto& count : counts_) count.store(0, std::memory_order_relaxed);
}

void EngineBeatList::Append(EngineBeat beat, bool noise) {
  beats_.push_back(beat);
  noise_.push_back(noise);
  // After DropShapeFits on 10 beats, 0 + 1 is not 11: no fit is added that would sit at the wrong
  // index.
  if (fit_.size() + 1 == beats_.size()) fit_.emplace_back();
  Add(beat.beat_class, 1);
}

void EngineBeatList::RemoveAt(int32_t index) {
  if (index < 0 || index >= GetSize()) return;
  Add(beats_[static_cast<size_t>(index)].beat_class, -1);
  beats_.erase(beats_.begin() + index);
  noise_.erase(noise_.begin() + index);
  if (static_cast<size_t>(index) < fit_.size()) fit_.erase(fit_.begin() + index);
}

void EngineBeatList::SetShapeFit(int32_t index, ShapeFitOfBeat fit) {
  if (index >= 0 && static_cast<size_t>(index) < fit_.size()) fit_[static_cast<size_t>(index)] = fit;
}

void EngineBeatList::DropShapeFits() {
  fit_.clear();
  fit_.shrink_to_fit();
}

void EngineBeatList::SetClass(int32_t index, uint8_t beat_class) {
  if (index < 0 || index >= GetSize()) return;
  EngineBeat& beat = beats_[static_cast<size_t>(index)];
  // The consolidation sets most beats to the class they have: no counter changes, and each change
  // is an atomic add.
  if (beat.beat_class == beat_class) return;
  // Between the two adds another thread can count one beat too few.
  Add(beat.beat_class, -1);
  beat.beat_class = beat_class;
  Add(beat_class, 1);
}

int32_t EngineBeatList::Count(uint8_t beat_class) const {
  return beat_class < kClassCodes ? counts_[beat_class].load(std::memory_order_relaxed) : 0;
}

void EngineBeatList::Add(uint8_t beat_class, int32_t delta) {
  // A code of 40 or more stays on its beat uncounted.
  if (beat_class < kClassCodes) counts_[beat_class].fetch_add(delta, std::memory_order_relaxed);
}
