#pragma once

#include <cstdint>
#include <span>

#include "document/beat_rate_calculator.h"
#include "document/sample_time.h"

// Slot s of an index; the count for a slot past its end (a span that reaches past the recording).
int TenMinuteSlot(std::span<const int> index, int slot, int count);

// The sorted entry nearest a sample position: the smallest distance, the first in sorted order on
// a tie; -1 for an empty list.
int FindNearestEntry(std::span<const TNavigatorEntry> sorted, int64_t target);
// The same entry by a binary search over position_order, the sorted index of each entry in
// ascending position (document::NavigatorLists); the plain search when position_order is empty.
int FindNearestEntry(std::span<const TNavigatorEntry> sorted, std::span<const int> position_order,
                     int64_t target);
