/*
 * Reuses one computed heart-rate trend for as long as copies of its inputs, taken right after the
 * computation, still equal what the document holds.
 */
#include "document/heart_rate_trend_cache.h"

#include <span>

#include "document/navigator_list_cache.h"
#include "document/zk470_doc.h"

namespace document {

std::shared_ptr<const THeartRateTrend> HeartRateTrendCache::Get(CZK470Doc& doc, int bin_seconds) {
  if (IsCurrent(doc, bin_seconds)) {
    // Another pass, ComputeExtremes for one, may have stored different extremes since, so a hit
    // writes this trend's back.
    trend_->StoreExtremesInDocument();
    return trend_;
  }
  trend_.reset();
  auto trend = std::make_shared<THeartRateTrend>(doc);
  trend->Compute(bin_seconds);
  // Set only once Compute has returned: if that throws, trend_ stays null and the next Get
  // computes again.
  trend_ = std::move(trend);
  const std::span<const TQRSComplex> beats = doc.GetQRSList().Elements();
  beats_.assign(beats.begin(), beats.end());
  markers_ = doc.GetRecordingData().recorder_markers;
  bin_seconds_ = bin_seconds;
  averaging_ = doc.GetHRAverageBeats();
  sample_rate_ = doc.GetSampleRate();
  minutes_ = doc.GetRecordingMinutes();
  return trend_;
}

bool HeartRateTrendCache::IsCurrent(const CZK470Doc& doc, int bin_seconds) const {
  return trend_ != nullptr && bin_seconds_ == bin_seconds && averaging_ == doc.GetHRAverageBeats() &&
         sample_rate_ == doc.GetSampleRate() && minutes_ == doc.GetRecordingMinutes() &&
         markers_ == doc.GetRecordingData().recorder_markers &&
         SameBeats(doc.GetQRSList().Elements(), beats_);
}

void HeartRateTrendCache::Clear() {
  trend_.reset();
  beats_ = {};
  markers_ = {};
}

}  // namespace document
