#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CZK470Doc;

namespace analysis {

// Intervals between beats of the document's working beat list, finer than the list's whole samples
// (8 ms at 125 Hz): the second beat's QRS is aligned with the first's on the recording's analysed
// leads, to a fraction of a sample, so that an interval does not move with the phase of the sample
// grid. A pure function of the stored samples and the two beat positions. Where the two complexes
// do not match (another morphology, noise) or no samples are there, the interval is the positions'
// difference, as stored. In samples. One thread at a time, the one that owns the document.
class BeatIntervals {
 public:
  explicit BeatIntervals(CZK470Doc& doc);

  // From beat `from` to beat `to` of the working list (from < to).
  double Between(int from, int to);

 private:
  struct Minute {
    int minute = -1;
    bool readable = false;
    std::array<std::vector<int16_t>, 2> leads;
  };

  // The shift of `to`'s complex against `from`'s that aligns them best, 0 when they do not match.
  double Alignment(int32_t from_position, int32_t to_position);
  // The samples of both leads from `first` on into out (lead-major); false when any is unavailable.
  bool ReadSamples(int32_t first, int count, std::vector<double>& out);
  const Minute& MinuteAt(int minute);

  CZK470Doc& doc_;
  std::vector<double> next_;  // interval into each beat from the one before, NaN until measured
  std::array<Minute, 2> minutes_;
  size_t oldest_ = 0;
};

}  // namespace analysis
