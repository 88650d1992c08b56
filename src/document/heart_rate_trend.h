#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CZK470Doc;
namespace document {
class HeartRatePassDetectors;

// Moves the cursor to the first marker at or after from (it never goes back) and tells whether
// that marker lies between from and to, both included. Markers ascending.
bool MarkerBetween(const std::vector<int32_t>& markers, int& cursor, int32_t from, int32_t to);

// Beats per minute over count intervals that together last sum_samples, rounded half up: every
// heart rate a reader sees (strips, beat rates, summary), so that one interval sum reads the same
// everywhere. -1 when there is no interval.
int ShownHeartRate(int64_t sum_samples, int count, double sample_rate);
}  // namespace document

// Turns the document's working beat list into heart rates: a binned trend (minimum, mean and
// maximum heart rate per bin), the extremes of the recording in four pairs, lookups at single
// beats and events, and the stepping through NN intervals by length. Heart rates are whole beats
// per minute, intervals whole samples, positions sample positions.
//
// Created by its user on a document, used and deleted; it reads the document's lists at every use
// and keeps no data between instances. The bins live inside the object (about 100 KB), so create
// it on the heap. Runs on the thread of its caller; the lists must not change during a pass.
class THeartRateTrend {
 public:
  static constexpr int kMaxBins = 8640;

  // One extreme: value, sample position and beat index (-1 when none was found; the value is
  // then 0).
  struct Extreme {
    int32_t value = 0;
    int32_t position = 0;
    int32_t beat = -1;
  };

  explicit THeartRateTrend(CZK470Doc& doc);

  // Fills the bins of bin_seconds each (at most kMaxBins; beats beyond them count for the
  // extremes only) and the extremes, stores the extremes in the document with mode 2, marks them
  // valid unless a stored one names a beat that no longer lies at its position, and sets the
  // computed flag. Returns the bin count (whole minutes x 60 / bin_seconds).
  int Compute(int bin_seconds);
  // Makes the next Compute keep the heart rate and interval of every beat it passes (8 bytes a
  // beat), so that ComputeFrom can bin them again.
  void KeepBeatRates() { keep_beat_rates_ = true; }
  // Compute(bin_seconds) without a pass over the beats: bins the rates that `computed` kept (this
  // object itself too) and takes its extremes, storing them in the document as Compute does. The
  // lists must be those of that pass.
  int ComputeFrom(const THeartRateTrend& computed, int bin_seconds);
  bool KeptBeatRates() const { return rates_kept_; }
  // Stores the extremes of the last Compute in the document as that Compute did: with mode 2, and
  // valid unless a stored one names a beat that no longer lies at its position.
  void StoreExtremesInDocument();
  // The bin-free pass: recomputes the extremes and drives the given R-on-T and absolute-arrhythmia
  // detectors when asked (the latter only while the document's switch is on; none given, none
  // run). Stores the extremes with mode 3 when arrhythmia detection is asked, else 2.
  void ComputeExtremes(bool detect_ron_t, bool detect_arrhythmia,
                       document::HeartRatePassDetectors* detectors = nullptr);

  // An interval that begins before the first analysed beat (document::FirstAnalysedBeat) lies
  // where the analysis did not look: every lookup below leaves it out, and a beat before the first
  // analysed one has no heart rate.
  //
  // The mean rate over the valid ones among the N intervals after the beat (N: the document's
  // averaging count), truncated as the detectors take it; intervals touching an artefact beat,
  // holding a recorder marker or lasting 5 s or more are left out. -1 when none is valid. The
  // marker cursor stays where it stopped. The bins and the extremes take the same rate rounded.
  int GetHeartRateAt(int beat, int first_marker);
  // The same intervals' rate as a reader sees it: rounded (document::ShownHeartRate). -1 as above.
  int GetShownHeartRateAt(int beat, int first_marker);
  // The interval from the beat to the next one in samples; -1 when either is an artefact (RR) or
  // not normal (NN), when a marker lies between them, or when there is no next beat.
  int GetRRInterval(int beat);
  int GetNNInterval(int beat);
  // Whether the N beats from the current beat on are all normal.
  bool IsNormalRun();
  // The rate over the single interval from the beat to beat + n, counted as n intervals; -1 when
  // it cannot be formed or truncates to 0.
  int GetRateOverSpan(int beat, int n) const;
  // The highest rate over span consecutive intervals inside the event, rounded as every shown rate;
  // advances the caller's beat cursor. 0 when no span fits.
  int GetMaxRateInEvent(int event, int& beat_cursor, int span) const;
  // The next NN interval at least (at most) as long as interval, skipping the excluded beat and
  // beats already returned in this direction; -1 when there is none.
  int FindNextLongerNN(int interval, int excluded_beat);
  int FindNextShorterNN(int interval, int excluded_beat);
  void ResetVisited();

  bool IsComputed() const { return computed_; }
  int GetBinCount() const { return bin_count_; }
  // Bin values of the whole bins and of the open bin that the recording ends in (the last
  // partial hour of hourly bins); 0 for any other index.
  int GetBinMin(int bin) const;
  // A mean is beats per minute over the valid intervals (as for GetHeartRateAt) from the beats of
  // the bins, rounded once: 0 where none lies there.
  int GetBinMean(int bin) const;
  int GetBinMax(int bin) const;
  // The mean over the bins from first up to end (not included), and over all bins.
  int GetMeanOverBins(int first, int end) const;
  int GetMeanHeartRate() const { return GetMeanOverBins(0, kMaxBins); }
  double GetSampleRate() const { return sample_rate_; }

  const Extreme& HRMin() const { return hr_min_; }
  const Extreme& HRMax() const { return hr_max_; }
  const Extreme& RRMin() const { return rr_min_; }
  const Extreme& RRMax() const { return rr_max_; }
  const Extreme& NNMin() const { return nn_min_; }
  const Extreme& NNMax() const { return nn_max_; }
  const Extreme& SinusMin() const { return sinus_min_; }
  const Extreme& SinusMax() const { return sinus_max_; }

  int GetLastHeartRate() const { return last_hr_; }
  int GetLastRR() const { return last_rr_; }
  int GetLastNN() const { return last_nn_; }
  int GetCurrentBeat() const { return current_beat_; }
  void SetCurrentBeat(int beat) { current_beat_ = beat; }
  bool GetNormalRun() const { return normal_run_; }
  int GetHeartRateMarkerCursor() const { return hr_marker_cursor_; }

 private:
  // A minimum or maximum under way; found is false until a first value was seen, so any value,
  // 500 included, can become the minimum. A heart rate extreme also keeps the interval sum and
  // count it was rounded from: rates compare unrounded, so that of two that round alike the
  // truly lower (higher) one is the extreme, not the earlier.
  struct Running {
    Extreme extreme;
    bool found = false;
    int64_t sum_samples = 0;
    int count = 0;
  };

  // The public lookups find the first analysed beat again (the list may have changed since the
  // last call); the passes find it once and use these.
  int HeartRateAt(int beat, int first_marker);
  int RRIntervalAt(int beat);
  int NNIntervalAt(int beat);
  void StartPass(int32_t initial_position);
  void TakeBeat(int beat);
  void TakeRate(int32_t position, int beat, Running& lowest, Running& highest) const;
  void FinishPass();
  void StoreInDocument(int mode);
  int RateOver(int64_t sum_samples, int count) const;
  // The rate over count intervals of sum_samples, rounded; -1 when none.
  int RoundedRateOver(int64_t sum_samples, int count) const;
  // A beat's interval for the means: its RR interval unless 5 s or longer; -1 for none.
  int MeanIntervalAt(int beat);
  void ClearIntervalSums();
  int32_t PositionOf(int beat) const;
  int ClassOf(int beat) const;
  int BeatCount() const;
  bool MarkerBetween(int& cursor, int32_t from, int32_t to) const {
    return document::MarkerBetween(Markers(), cursor, from, to);
  }
  const std::vector<int32_t>& Markers() const;
  int FindNextNN(int interval, int excluded_beat, bool longer);
  int BinsWithValues() const;
  // Fills the bins from the rate and interval of each beat up to `beats`; beat_of(i) gives beat
  // i's as a BeatRate.
  struct BeatRate {
    int rate = -1;
    int interval = -1;
  };
  template <typename BeatOf>
  void FillBins(int bin_seconds, int beats, BeatOf beat_of);
  void FinishCompute();
  bool StoredExtremesMatchTheBeats() const;

  CZK470Doc& doc_;
  double sample_rate_;
  std::array<int, kMaxBins> bin_min_{};
  std::array<int, kMaxBins> bin_mean_{};
  std::array<int, kMaxBins> bin_max_{};
  int bin_count_ = 0;
  int filled_bins_ = 0;  // bins up to the last beat's, the open one included
  bool computed_ = false;
  // Per bin: the valid intervals' sum in samples and their count, of which the means are made.
  std::vector<int64_t> bin_interval_sum_ = std::vector<int64_t>(kMaxBins);
  std::vector<int32_t> bin_intervals_ = std::vector<int32_t>(kMaxBins);
  Running hr_lo_, hr_hi_, rr_lo_, rr_hi_, nn_lo_, nn_hi_, sinus_lo_, sinus_hi_;
  Extreme hr_min_, hr_max_, rr_min_, rr_max_, nn_min_, nn_max_, sinus_min_, sinus_max_;
  int last_hr_ = -1;
  int shown_hr_ = -1;             // last_hr_ rounded rather than truncated: bins and extremes
  int64_t last_sum_samples_ = 0;  // the intervals last_hr_ was taken over
  int last_count_ = 0;
  int last_rr_ = -1;
  int last_nn_ = -1;
  int current_beat_ = 0;
  int first_analysed_ = 0;
  bool normal_run_ = false;
  int hr_marker_cursor_ = 0;
  int interval_marker_cursor_ = 0;
  std::vector<int32_t> visited_;
  bool keep_beat_rates_ = false;
  bool rates_kept_ = false;
  std::vector<BeatRate> beat_rates_;
  int search_direction_ = 0;  // 0 none, 1 longer, 2 shorter
};
