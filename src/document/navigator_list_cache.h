#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/beat_rate_calculator.h"
#include "document/qrs_complex.h"

class CZK470Doc;

namespace document {

// The heart-rate navigator's lists over the whole recording: the rate of every beat that has one
// in beat order and sorted by rate, the NN intervals sorted by length, the ten-minute indexes of
// both beat-order lists, and the extremes of the rates (500 and 0 without a rate). The position
// orders hold the sorted index of each entry in ascending position, so that the entry nearest a
// position is found by a binary search; they are empty when the beats are out of order.
struct NavigatorLists {
  std::vector<TNavigatorEntry> rate_by_beat;
  std::vector<TNavigatorEntry> rate_sorted;
  std::vector<TNavigatorEntry> nn_sorted;
  std::vector<int> rate_position_order;
  std::vector<int> nn_position_order;
  std::vector<int> rate_ten_minute_index;
  std::vector<int> nn_ten_minute_index;
  int min_rate = 500;
  int max_rate = 0;
  double sample_rate = 0.0;

  // The lists of the document as it is now.
  static NavigatorLists Build(const CZK470Doc& doc);

  bool operator==(const NavigatorLists&) const = default;
};

// Whether two beat lists hold the same positions, classes and prior classes, beat by beat.
bool SameBeats(std::span<const TQRSComplex> a, std::span<const TQRSComplex> b);

// Keeps the document's navigator lists together with everything they were built from: the beats,
// the recorder markers, the averaging count, the sample rate and the recording's whole minutes.
// Get hands out the kept lists only while all of these are still the same, else it builds them
// anew, so no caller ever sees lists of an older state whoever changed it. Built once they cost a
// comparison (a few instructions a beat) instead of a rebuild. Memory: the lists take about 45 bytes
// a beat, the copy of the beats 8. User-interface thread only.
class NavigatorListCache {
 public:
  // The lists for the document as it is now. Shared with the navigators that show them: a
  // navigator keeps the lists it was built with until it rebuilds, after a rebuild here too.
  std::shared_ptr<const NavigatorLists> Get(const CZK470Doc& doc);
  // Whether Get would hand out the kept lists without building.
  [[nodiscard]] bool IsCurrent(const CZK470Doc& doc) const;
  void Clear();

 private:
  std::shared_ptr<const NavigatorLists> lists_;
  std::vector<TQRSComplex> beats_;
  std::vector<int32_t> markers_;
  int averaging_ = 0;
  double sample_rate_ = 0.0;
  int whole_minutes_ = 0;
};

}  // namespace document
