#include "layouts/hr_navigator_lists.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

int TenMinuteSlot(std::span<const int> index, int slot, int count) {
  if (slot < 0) return 0;
  if (static_cast<size_t>(slot) >= index.size()) return count;
  return std::min(index[static_cast<size_t>(slot)], count);
}

int32_t NavigatorTarget(int32_t position_ms, double sample_rate) {
  return static_cast<int32_t>(position_ms * 0.001 * sample_rate);
}

int FindNearestEntry(std::span<const TNavigatorEntry> sorted, int64_t target) {
  if (sorted.empty()) return -1;
  int best = 0;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int64_t distance = std::llabs(int64_t{sorted[i].position} - target);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}
