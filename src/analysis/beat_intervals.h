#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/raw_ecg_data.h"
#include "document/sample_time.h"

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
  // How far, in samples, the second complex is searched off its position against the first's.
  static constexpr int kMaxShift = static_cast<int>(DurationSamples(24, TRawECGData::kSampleRateHz));
  // A measured interval differs from the positions' difference by at most this: the best shift
  // lies inside the search, the vertex of the parabola through it within half a sample.
  static constexpr double kMostCorrection = kMaxShift - 0.5;

  explicit BeatIntervals(CZK470Doc& doc);

  // Measured from beat `from` to beat `to` of the working list (from < to).
  double Between(int from, int to);
  // The positions' difference, which a caller may decide on when kMostCorrection either way cannot
  // change its answer: measuring reads and aligns the samples.
  [[nodiscard]] double Whole(int from, int to) const;

 private:
  static constexpr int kHalfWindow = static_cast<int>(DurationSamples(80, TRawECGData::kSampleRateHz));
  static constexpr int kWindow = 2 * kHalfWindow + 1;
  static constexpr int kSearchWindow = kWindow + 2 * kMaxShift;
  static constexpr int kLeads = 2;

  struct Minute {
    int minute = -1;
    bool readable = false;
    std::array<std::vector<int16_t>, kLeads> leads;
  };

  // The shift of `to`'s complex against `from`'s that aligns them best, 0 when they do not match.
  double Alignment(int32_t from_position, int32_t to_position);
  // `count` samples of lead from `first` on; false when any is unavailable.
  bool ReadSamples(int lead, int32_t first, int count, double* out);
  const Minute& MinuteAt(int minute);

  CZK470Doc& doc_;
  std::vector<double> next_;  // interval into each beat from the one before, NaN until measured
  std::array<Minute, 2> minutes_;
  size_t oldest_ = 0;
  std::array<std::array<double, kWindow>, kLeads> first_{};
  std::array<std::array<double, kSearchWindow>, kLeads> second_{};
};

}  // namespace analysis
