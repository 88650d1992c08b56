#pragma once

#include <algorithm>
#include <cstdint>

// The rule by which every ECG trace reduces the samples of one pixel column to one value: the
// column shows the extreme its samples reached first, and the extreme reached last starts the
// next column's group, so that a spike keeps both its edges across columns. One per channel.
class TColumnExtremes {
 public:
  // Both extremes at value: the first sample a trace starts from.
  void Start(int value) {
    low_ = value;
    high_ = value;
    last_high_ = true;
  }
  // Without branches: a trace's samples take the two ways unpredictably, a page has millions.
  void Add(int value) {
    const bool below = value < low_;
    const bool above = value > high_;
    last_high_ = above || (last_high_ && !below);
    low_ = below ? value : low_;
    high_ = above ? value : high_;
  }
  // The same as Add for each of the samples in turn, the extremes found in one sweep first: the
  // extreme reached last is the one whose final value came first later, as each goes on only
  // through new values beyond it.
  void AddRun(const int16_t* samples, int count) {
    if (count <= 0) return;
    int lowest = samples[0];
    int highest = samples[0];
    for (int k = 1; k < count; ++k) {
      lowest = std::min<int>(lowest, samples[k]);
      highest = std::max<int>(highest, samples[k]);
    }
    const bool below = lowest < low_;
    const bool above = highest > high_;
    if (below && above) {
      const int16_t* const first_low = std::find(samples, samples + count, lowest);
      const int16_t* const first_high = std::find(samples, samples + count, highest);
      last_high_ = first_high > first_low;
    } else if (below || above) {
      last_high_ = above;
    }
    low_ = std::min(low_, lowest);
    high_ = std::max(high_, highest);
  }
  // The column's value; the group goes on from the extreme reached last.
  int Take() {
    if (last_high_) {
      const int shown = low_;
      low_ = high_;
      return shown;
    }
    const int shown = high_;
    high_ = low_;
    return shown;
  }

 private:
  int low_ = 0;
  int high_ = 0;
  bool last_high_ = true;
};
