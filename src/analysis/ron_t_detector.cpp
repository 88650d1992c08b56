/*
 * Marks ventricular beats that follow the beat before them so closely that they fall within its
 * expected QT interval. CheckBeat judges one pair of neighbouring beats against LimitMs and
 * inserts an event, but removes none, so a repeated check needs the old events gone first.
 * RecheckAround does both around one beat and takes the heart rates from a trend it builds itself.
 */
#include "analysis/ron_t_detector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/event_insertion.h"
#include "document/heart_rate_trend.h"
#include "document/sample_time.h"
#include "document/zk470_doc.h"

namespace {

constexpr double kQtAtOneSecondMs = 390.0;
constexpr double kQtCeilingMs = 400.0;
constexpr double kCouplingShare = 0.9;

}  // namespace

TROnTDetector::TROnTDetector(CZK470Doc& doc)
    : doc_(doc),
      ms_per_sample_(DurationMs(1.0, doc.GetSampleRate())),
      averaging_beats_(doc.GetHRAverageBeats()) {}

// At 60 beats a minute the RR interval is 1 s and the limit 390 ms; at 100 it is 0.6 s and about
// 302 ms. From 57 downwards the ceiling holds.
double TROnTDetector::LimitMs(int heart_rate) {
  // A rate of 0 means an endless RR interval: the ceiling.
  if (heart_rate == 0) return kQtCeilingMs;
  const double rr_seconds = 60.0 / heart_rate;
  if (rr_seconds <= 0.0) return 0.0;
  return std::min(kQtAtOneSecondMs * std::sqrt(rr_seconds), kQtCeilingMs);
}

int TROnTDetector::CheckBeat(int i, int heart_rate) {
  const TQRSList& beats = doc_.GetQRSList();
  // With 8 averaging beats, i = 100 checks the beats 108 and 109.
  const int k = i + averaging_beats_;
  if (i < 0 || k + 1 >= beats.GetSize()) return 0;
  const int before = beats.ElementAt(k)->GetClass();
  if ((before != kClassNormal && before != kClassSVES) || beats.ElementAt(k + 1)->GetClass() != kClassVES)
    return 0;
  const int32_t start = beats.ElementAt(k + 1)->GetPosition();
  coupling_ms_ = (static_cast<double>(start) - beats.ElementAt(k)->GetPosition()) * ms_per_sample_;
  if (heart_rate < 0) return 0;
  rr_seconds_ = heart_rate == 0 ? 0.0 : 60.0 / heart_rate;
  limit_ms_ = LimitMs(heart_rate);
  // At a rate of 60 the coupling must be shorter than 351 ms.
  if (kCouplingShare * limit_ms_ > coupling_ms_) {
    last_event_ = analysis::InsertEventInOrder(doc_.GetEventList(), TEvent(start, start + 1, kClassRonT), 0);
    last_position_ = start;
  }
  return 0;
}

int TROnTDetector::RecheckAround(int beat_index, int flag) {
  const TQRSList& beats = doc_.GetQRSList();
  TEventList& events = doc_.GetEventList();
  const int count = beats.GetSize();
  const int n = averaging_beats_;
  int a = beat_index + (flag == 1 ? 1 : 0);
  // With 8 averaging beats, beat 100 and flag 0, i0 is 61 and a becomes 120, so the last loop
  // checks the pairs 69/70 to 119/120.
  const int i0 = std::max(a - n - 31, 0);
  a = std::min(a + 20, count - 1);
  // Without a full pair from i0 + n on, the ElementAt calls below would run past the list.
  if (count - 1 < n + i0 + 1 || a < 0) return -1;

  const int32_t from = beats.ElementAt(i0 + n)->GetPosition();
  const int32_t to = beats.ElementAt(a)->GetPosition();
  int j = events.FindNextAfterPosition(from, 0);
  // Back over every event at from: several may start on that beat.
  while (j > 0 && events.ElementAt(j - 1)->GetPosition() == from) --j;
  if (events.GetSize() > 0 && j < events.GetSize() && to >= events.ElementAt(j)->GetPosition()) {
    while (j < events.GetSize() && events.ElementAt(j)->GetPosition() <= to) {
      if (events.ElementAt(j)->GetClass() == kClassRonT) {
        // The next event moves into place j, so j must not advance here.
        events.RemoveAt(j);
      } else {
        ++j;
      }
    }
  }
  auto trend = std::make_unique<THeartRateTrend>(doc_);
  for (int i = i0; i < a - n; ++i) CheckBeat(i, trend->GetHeartRateAt(i, 0));
  return 0;
}
