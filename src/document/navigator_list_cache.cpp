/*
 * Builds the lists the heart-rate navigator shows and keeps them until the document's data differ
 * from what they were built from. A request first compares the document with copies of those
 * inputs; on a difference the lists are built completely and the copies taken afterwards. Callers
 * share the result read-only, so a rebuild or Clear here leaves lists already handed out
 * untouched.
 */
#include "document/navigator_list_cache.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"

namespace document {
namespace {

// The index in sorted of each entry of by_beat, in the order of by_beat; empty unless by_beat's
// positions ascend. sorted holds the same entries as by_beat, one per beat.
std::vector<int> PositionOrder(std::span<const TNavigatorEntry> by_beat,
                               std::span<const TNavigatorEntry> sorted) {
  const auto by_position = [](const TNavigatorEntry& a, const TNavigatorEntry& b) {
    return a.position < b.position;
  };
  if (by_beat.empty() || !std::ranges::is_sorted(by_beat, by_position)) return {};
  // Maps a beat index to its place in by_beat. The size comes from the last entry, which must
  // therefore carry the largest beat index. Beats without an entry keep -1, which is never read
  // because sorted holds the same beats.
  std::vector<int> entry_of_beat(static_cast<size_t>(by_beat.back().beatIndex) + 1, -1);
  for (size_t k = 0; k < by_beat.size(); ++k)
    entry_of_beat[static_cast<size_t>(by_beat[k].beatIndex)] = static_cast<int>(k);
  std::vector<int> order(by_beat.size());
  // Inverts the sort: with beats 2, 5, 7 in by_beat and 7, 2, 5 in sorted, order becomes 1, 2, 0,
  // so beat 2 is found at sorted[1].
  for (size_t j = 0; j < sorted.size(); ++j)
    order[static_cast<size_t>(entry_of_beat[static_cast<size_t>(sorted[j].beatIndex)])] = static_cast<int>(j);
  return order;
}

}  // namespace

// Without an early exit the comparison runs without a branch per beat.
bool SameBeats(std::span<const TQRSComplex> a, std::span<const TQRSComplex> b) {
  if (a.size() != b.size()) return false;
  uint32_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // An XOR is zero only for equal values, and the OR keeps every bit that differed in some beat.
    differ |= static_cast<uint32_t>(a[i].GetPosition() ^ b[i].GetPosition()) |
              static_cast<uint32_t>(a[i].GetClass() ^ b[i].GetClass()) |
              static_cast<uint32_t>(a[i].GetPriorClass() ^ b[i].GetPriorClass());
  }
  return differ == 0;
}

NavigatorLists NavigatorLists::Build(const CZK470Doc& doc) {
  NavigatorLists lists;
  TBeatRateCalculator calculator(doc);
  lists.sample_rate = calculator.GetSampleRate();
  // Needed only until the sorted list, the position order and the ten-minute index are made from
  // it; unlike the rates, the NN intervals are not kept in beat order.
  std::vector<TNavigatorEntry> nn_by_beat;
  calculator.BuildNNList(nn_by_beat);
  SortByValue(nn_by_beat, lists.nn_sorted);
  calculator.BuildRateList(lists.rate_by_beat);
  SortByValue(lists.rate_by_beat, lists.rate_sorted);
  lists.rate_position_order = PositionOrder(lists.rate_by_beat, lists.rate_sorted);
  lists.nn_position_order = PositionOrder(nn_by_beat, lists.nn_sorted);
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
  // The cheap comparisons come first, so that the pass over the beats runs only when everything
  // else agrees.
  return lists_ != nullptr && averaging_ == doc.GetHRAverageBeats() && sample_rate_ == doc.GetSampleRate() &&
         whole_minutes_ == doc.GetRawECGData()->GetWholeMinutes() &&
         markers_ == doc.GetRecordingData().recorder_markers &&
         SameBeats(doc.GetQRSList().Elements(), beats_);
}

void NavigatorListCache::Clear() {
  lists_.reset();
  beats_ = {};
  markers_ = {};
}

}  // namespace document
