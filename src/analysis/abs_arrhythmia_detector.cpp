/*
 * Turns changes between neighbouring RR intervals into kClassArrhythmia events. CheckBeat first
 * lets InsideSVEpisode and NextToEctopicBeat rule a beat out, then MeasureIrregularity judges it
 * and Count moves the counter that opens and closes an episode; CloseEpisode writes the event into
 * the document's list. The state carries over between calls, so beats must come one by one in
 * rising order, with a forced call at the end.
 */
#include "analysis/abs_arrhythmia_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "analysis/event_insertion.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"

namespace {

// Minimum episode durations in seconds by the index of "Arrhy-Duration".
constexpr std::array<int, 8> kMinimumSeconds = {10, 20, 30, 60, 120, 180, 300, 600};

// The last beat at or before the position, -1 when none.
int BeatAtOrBefore(const TQRSList& beats, int32_t position) {
  return beats.FindNextAfterPosition(position, 0) - 1;
}

}  // namespace

TAbsArrhythmiaDetector::TAbsArrhythmiaDetector(CZK470Doc& doc)
    : doc_(doc), deviation_factor_(doc.GetArrhythmiaPrematurityPercent() * 0.01) {
  FindNextSVEpisode();
}

void TAbsArrhythmiaDetector::FindNextSVEpisode() {
  const TEventList& events = doc_.GetEventList();
  const TQRSList& beats = doc_.GetQRSList();
  // Searches by position, not by a kept index, so events that CloseEpisode inserts in between
  // cannot shift the search.
  for (int e = events.FindNextAfterPosition(sv_searched_from_, 0); e < events.GetSize(); ++e) {
    const TEvent& event = *events.ElementAt(e);
    if (event.GetClass() != kClassSVBigeminy && event.GetClass() != kClassSVTrigeminy) continue;
    sv_first_beat_ = BeatAtOrBefore(beats, event.GetPosition());
    sv_last_beat_ = BeatAtOrBefore(beats, event.GetEnd());
    // Searching on after the event's own start, so that an event starting between beats is not
    // found again.
    sv_searched_from_ = event.GetPosition();
    return;
  }
  // With no episode left, -1 matches no beat that CheckBeat lets through.
  sv_first_beat_ = -1;
  sv_last_beat_ = -1;
}

void TAbsArrhythmiaDetector::CloseEpisode() {
  open_ = false;
  const TQRSList& beats = doc_.GetQRSList();
  // Without an onset or an irregular beat there is nothing to record.
  if (onset_beat_ < 0 || last_irregular_beat_ < 0) return;
  episode_start_ = beats.ElementAt(onset_beat_)->GetPosition();
  episode_end_ = beats.ElementAt(last_irregular_beat_)->GetPosition();
  // An index outside the table means no minimum length. Index 2 at 100 samples per second asks for
  // 3000 samples.
  const int index = doc_.GetSettings().Int(SettingKey::kAnalyzeArrhyDuration);
  if (index >= 0 && index < static_cast<int>(kMinimumSeconds.size())) {
    const auto minimum =
        static_cast<int64_t>(std::trunc(doc_.GetSampleRate() * kMinimumSeconds[static_cast<size_t>(index)]));
    if (int64_t{episode_end_} - episode_start_ < minimum) return;
  }
  last_event_ = analysis::InsertEventInOrder(doc_.GetEventList(),
                                             TEvent(episode_start_, episode_end_, kClassArrhythmia), 0);
}

bool TAbsArrhythmiaDetector::InsideSVEpisode(int i) {
  while (!inside_sv_ && sv_first_beat_ >= 0 && sv_first_beat_ < i && sv_last_beat_ < i) FindNextSVEpisode();
  if (!inside_sv_ && i == sv_first_beat_) {
    if (open_) CloseEpisode();
    inside_sv_ = true;
    counter_ = 0;
  }
  if (!inside_sv_) return false;
  // The last beat still belongs to the episode, so it is skipped too, while the search already
  // moves on.
  if (i >= sv_last_beat_) {
    inside_sv_ = false;
    FindNextSVEpisode();
  }
  return true;
}

bool TAbsArrhythmiaDetector::NextToEctopicBeat(const TQRSList& beats, int i) {
  const int c0 = beats.ElementAt(i - 1)->GetClass();
  const int c1 = beats.ElementAt(i)->GetClass();
  const int c2 = beats.ElementAt(i + 1)->GetClass();
  const auto any = [&](int code) { return c0 == code || c1 == code || c2 == code; };
  // Tested before SVES: with both among the three beats, the beat is skipped but the open episode
  // and its counter stay.
  if (any(kClassVES) || any(kClassArtefact)) return true;
  if (!any(kClassSVES)) return false;
  if (open_) CloseEpisode();
  counter_ = 0;
  return true;
}

std::optional<bool> TAbsArrhythmiaDetector::MeasureIrregularity(const TQRSList& beats, int i) {
  previous_rr_ =
      static_cast<double>(beats.ElementAt(i)->GetPosition()) - beats.ElementAt(i - 1)->GetPosition();
  next_rr_ = static_cast<double>(beats.ElementAt(i + 1)->GetPosition()) - beats.ElementAt(i)->GetPosition();
  difference_ = std::trunc(std::fabs(previous_rr_ - next_rr_));
  // While closed, each beat is either irregular or regular. Once open, a band between the two
  // bounds gives no answer: at 20 percent and a previous RR of 100, a change of 15 is regular when
  // closed and doubtful when open.
  if (!open_) return difference_ > deviation_factor_ * previous_rr_;
  if (difference_ < regular_bound_ * previous_rr_) return false;
  if (difference_ > deviation_factor_ * previous_rr_) return true;
  return std::nullopt;
}

// Example: after regular beat 10 at count 0, irregular beats 11 to 17 set the onset at 12 and open
// at 17; regular beats 18 to 21 count 5, 3, 1, 0 and close it as 12 to 17.
void TAbsArrhythmiaDetector::Count(int i, bool irregular) {
  if (irregular) {
    if (counter_ < kCounterMax) ++counter_;
    if (counter_ == 2 && !open_) onset_beat_ = i;
    if (counter_ == kOpenThreshold && !open_) open_ = true;
    last_irregular_beat_ = i;
  } else {
    counter_ = std::max(counter_ - 2, 0);
    // A fall from 4 to 2 moves the onset here; a fall from 5 to 3 keeps the earlier one.
    if (!open_ && counter_ <= 2) onset_beat_ = i;
    if (open_ && counter_ == 0) CloseEpisode();
  }
}

int TAbsArrhythmiaDetector::CheckBeat(int i, int forced) {
  const TQRSList& beats = doc_.GetQRSList();
  // The pass has ended: whatever the last beats are, an episode still open is recorded.
  if (forced != 0) {
    if (open_) CloseEpisode();
    return 0;
  }
  if (i <= 0 || i + 1 >= beats.GetSize()) return -1;
  // Supraventricular bigeminy and trigeminy are regular in their own way: not counted.
  if (InsideSVEpisode(i)) return -1;
  if (NextToEctopicBeat(beats, i)) return -1;
  const std::optional<bool> irregular = MeasureIrregularity(beats, i);
  if (!irregular) return -1;  // doubtful inside an episode: nothing changes
  Count(i, *irregular);
  return 0;
}
