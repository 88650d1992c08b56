/*
 * Looks things up in the navigator's sorted lists: a bounded read of an index slot, and the entry
 * nearest a sample position. The nearest entry is found by a linear scan or by a binary search;
 * both must give the same answer, ties included.
 */
#include "layouts/hr_navigator_lists.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

int TenMinuteSlot(std::span<const int> index, int slot, int count) {
  if (slot < 0) return 0;
  if (static_cast<size_t>(slot) >= index.size()) return count;
  // With a count of 50, a stored 60 also gives 50.
  return std::min(index[static_cast<size_t>(slot)], count);
}

int FindNearestEntry(std::span<const TNavigatorEntry> sorted, int64_t target) {
  if (sorted.empty()) return -1;
  int best = 0;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int64_t distance = std::llabs(int64_t{sorted[i].position} - target);
    // Strictly less keeps the earlier entry: with target 200, positions 100 and 300 tie and the
    // first in the list wins.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int FindNearestEntry(std::span<const TNavigatorEntry> sorted, std::span<const int> position_order,
                     int64_t target) {
  if (position_order.size() != sorted.size() || sorted.empty()) return FindNearestEntry(sorted, target);
  const auto position = [&](size_t k) {
    return int64_t{sorted[static_cast<size_t>(position_order[k])].position};
  };
  const size_t n = position_order.size();
  size_t low = 0;
  size_t high = n;
  // Ends with low at the first position not below target, or at n if there is none; only its
  // neighbours can be nearest.
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (position(mid) < target) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  int64_t distance = std::numeric_limits<int64_t>::max();
  if (low < n) distance = position(low) - target;
  if (low > 0) distance = std::min(distance, target - position(low - 1));
  // Every entry at that distance, on either side and on equal positions: the first in sorted order.
  int best = std::numeric_limits<int>::max();
  for (size_t k = low; k < n && position(k) - target == distance; ++k)
    best = std::min(best, position_order[k]);
  for (size_t k = low; k > 0 && target - position(k - 1) == distance; --k)
    best = std::min(best, position_order[k - 1]);
  return best;
}
