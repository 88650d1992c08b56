#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/heart_rate_trend.h"
#include "document/qrs_complex.h"

class CZK470Doc;

namespace document {

// Keeps the binned heart-rate trend of the last Compute together with everything it was computed
// from: the beats, the recorder markers, the averaging count, the sample rate, the recording's
// minutes and the bin length. Get hands out the kept trend only while all of these are still the
// same, else it computes it anew; either way the document then holds the trend's extremes as after
// a Compute. A screen with the trend computed a whole day's rates at every selection; now a
// comparison (a few instructions a beat). Memory: the trend about 200 KB, the copy of the beats 8
// bytes a beat. User-interface thread only.
class HeartRateTrendCache {
 public:
  // The trend of bin_seconds bins over the document as it is now.
  std::shared_ptr<const THeartRateTrend> Get(CZK470Doc& doc, int bin_seconds);
  void Clear();

 private:
  [[nodiscard]] bool IsCurrent(const CZK470Doc& doc, int bin_seconds) const;

  std::shared_ptr<THeartRateTrend> trend_;
  std::vector<TQRSComplex> beats_;
  std::vector<int32_t> markers_;
  int bin_seconds_ = 0;
  int averaging_ = 0;
  double sample_rate_ = 0.0;
  int minutes_ = 0;
};

}  // namespace document
