#include "document/navigator_list_cache.h"

#include <algorithm>

#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"

namespace document {

NavigatorLists NavigatorLists::Build(const CZK470Doc& doc) {
  NavigatorLists lists;
  TBeatRateCalculator calculator(doc);
  lists.sample_rate = calculator.GetSampleRate();
  std::vector<TNavigatorEntry> nn_by_beat;
  calculator.BuildNNList(nn_by_beat);
  SortByValue(nn_by_beat, lists.nn_sorted);
  calculator.BuildRateList(lists.rate_by_beat);
  SortByValue(lists.rate_by_beat, lists.rate_sorted);
  lists.min_rate = calculator.GetMinRate();
  lists.max_rate = calculator.GetMaxRate();
  const int minutes = doc.GetRawECGData()->GetWholeMinutes();
  lists.rate_ten_minute_index = BuildTenMinuteIndex(lists.rate_by_beat, lists.sample_rate, minutes);
  lists.nn_ten_minute_index = BuildTenMinuteIndex(nn_by_beat, lists.sample_rate, minutes);
  return lists;
}

std::shared_ptr<const NavigatorLists> NavigatorListCache::Get(const CZK470Doc& doc) {
  if (IsCurrent(doc)) return lists_;
  // Unless a navigator still shows them, the old lists go before the new ones take their room.
  lists_.reset();
  lists_ = std::make_shared<const NavigatorLists>(NavigatorLists::Build(doc));
  const std::span<const TQRSComplex> beats = doc.GetQRSList().Elements();
  beats_.assign(beats.begin(), beats.end());
  markers_ = doc.GetRecordingData().recorder_markers;
  averaging_ = doc.GetHRAverageBeats();
  sample_rate_ = doc.GetSampleRate();
  whole_minutes_ = doc.GetRawECGData()->GetWholeMinutes();
  return lists_;
}

bool NavigatorListCache::IsCurrent(const CZK470Doc& doc) const {
  return lists_ != nullptr && averaging_ == doc.GetHRAverageBeats() && sample_rate_ == doc.GetSampleRate() &&
         whole_minutes_ == doc.GetRawECGData()->GetWholeMinutes() &&
         markers_ == doc.GetRecordingData().recorder_markers &&
         std::ranges::equal(doc.GetQRSList().Elements(), beats_);
}

void NavigatorListCache::Clear() {
  lists_.reset();
  beats_ = {};
  markers_ = {};
}

}  // namespace document
