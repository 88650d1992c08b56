#include "analysis/beat_intervals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/io_error.h"

namespace analysis {

namespace {

constexpr int SamplesOfMs(int ms) { return ms * TRawECGData::kSampleRateHz / 1000; }

// The QRS complex around a beat's position, and how far the second beat's may lie off its
// position against the first's.
constexpr int kHalfWindow = SamplesOfMs(80);
constexpr int kWindow = 2 * kHalfWindow + 1;
constexpr int kMaxShift = SamplesOfMs(24);
constexpr int kShifts = 2 * kMaxShift + 1;
constexpr int kLeads = 2;
// Below this correlation the two complexes are not the same shape: nothing to align. Like
// complexes of a noisy lead still reach 0.8; a ventricular beat against a normal one stays below 0.5.
constexpr double kMinCorrelation = 0.7;

// The least-squares line through a window: the baseline under the complex, which wanders.
struct Line {
  double mean = 0.0;
  double slope = 0.0;
  [[nodiscard]] double At(int i) const { return mean + slope * (i - kHalfWindow); }
};

Line LineThrough(std::span<const double> window) {
  Line line;
  double moment = 0.0;
  double spread = 0.0;
  for (int i = 0; i < kWindow; ++i) {
    const double v = window[static_cast<size_t>(i)];
    line.mean += v;
    moment += (i - kHalfWindow) * v;
    spread += (i - kHalfWindow) * (i - kHalfWindow);
  }
  line.mean /= kWindow;
  line.slope = moment / spread;
  return line;
}

// The correlation of the first complex (baseline removed per lead, `first`) with the second's
// window shifted by `shift` samples, over both leads.
double ShiftedCorrelation(std::span<const double> first, std::span<const double> second, int shift) {
  constexpr int kSecondWindow = kWindow + 2 * kMaxShift;
  double products = 0.0;
  double first_energy = 0.0;
  double second_energy = 0.0;
  for (int lead = 0; lead < kLeads; ++lead) {
    const std::span<const double> a = first.subspan(static_cast<size_t>(lead * kWindow), kWindow);
    const std::span<const double> b =
        second.subspan(static_cast<size_t>(lead * kSecondWindow + kMaxShift + shift), kWindow);
    const Line line = LineThrough(b);
    for (int i = 0; i < kWindow; ++i) {
      const double centred = b[static_cast<size_t>(i)] - line.At(i);
      products += a[static_cast<size_t>(i)] * centred;
      first_energy += a[static_cast<size_t>(i)] * a[static_cast<size_t>(i)];
      second_energy += centred * centred;
    }
  }
  const double scale = std::sqrt(first_energy * second_energy);
  return scale > 0.0 ? products / scale : 0.0;
}

}  // namespace

BeatIntervals::BeatIntervals(CZK470Doc& doc) : doc_(doc) {
  for (Minute& m : minutes_)
    for (std::vector<int16_t>& lead : m.leads) lead.resize(TRawECGData::kSamplesPerMinute);
}

double BeatIntervals::Between(int from, int to) {
  const TQRSList& beats = doc_.GetQRSList();
  const int32_t from_position = beats.ElementAt(from)->GetPosition();
  const int32_t to_position = beats.ElementAt(to)->GetPosition();
  if (to != from + 1) return to_position - from_position + Alignment(from_position, to_position);
  if (next_.size() != static_cast<size_t>(beats.GetSize()))
    next_.assign(static_cast<size_t>(beats.GetSize()), std::numeric_limits<double>::quiet_NaN());
  double& interval = next_[static_cast<size_t>(to)];
  if (std::isnan(interval)) interval = to_position - from_position + Alignment(from_position, to_position);
  return interval;
}

double BeatIntervals::Alignment(int32_t from_position, int32_t to_position) {
  std::vector<double> first;
  std::vector<double> second;
  if (!ReadSamples(from_position - kHalfWindow, kWindow, first) ||
      !ReadSamples(to_position - kHalfWindow - kMaxShift, kWindow + 2 * kMaxShift, second))
    return 0.0;
  for (int lead = 0; lead < kLeads; ++lead) {
    const auto lead_samples = std::span(first).subspan(static_cast<size_t>(lead * kWindow), kWindow);
    const Line line = LineThrough(lead_samples);
    for (int i = 0; i < kWindow; ++i) lead_samples[static_cast<size_t>(i)] -= line.At(i);
  }
  std::array<double, kShifts> correlation{};
  for (int s = 0; s < kShifts; ++s)
    correlation[static_cast<size_t>(s)] = ShiftedCorrelation(first, second, s - kMaxShift);
  const auto best =
      static_cast<int>(std::max_element(correlation.begin(), correlation.end()) - correlation.begin());
  // A best fit at the edge of the search, or a poor one, is no alignment.
  if (best == 0 || best == kShifts - 1 || correlation[static_cast<size_t>(best)] < kMinCorrelation)
    return 0.0;
  // The vertex of the parabola through the best shift and its neighbours.
  const double before = correlation[static_cast<size_t>(best - 1)];
  const double at = correlation[static_cast<size_t>(best)];
  const double after = correlation[static_cast<size_t>(best + 1)];
  const double curvature = before - 2.0 * at + after;
  const double vertex = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
  return best - kMaxShift + vertex;
}

bool BeatIntervals::ReadSamples(int32_t first, int count, std::vector<double>& out) {
  if (first < 0) return false;
  out.resize(static_cast<size_t>(kLeads * count));
  for (int i = 0; i < count; ++i) {
    const int32_t position = first + i;
    const Minute& minute = MinuteAt(position / TRawECGData::kSamplesPerMinute);
    if (!minute.readable) return false;
    const auto offset = static_cast<size_t>(position % TRawECGData::kSamplesPerMinute);
    for (int lead = 0; lead < kLeads; ++lead)
      out[static_cast<size_t>(lead * count + i)] = minute.leads[static_cast<size_t>(lead)][offset];
  }
  return true;
}

const BeatIntervals::Minute& BeatIntervals::MinuteAt(int minute) {
  for (const Minute& m : minutes_)
    if (m.minute == minute) return m;
  Minute& slot = minutes_[oldest_];
  oldest_ = (oldest_ + 1) % minutes_.size();
  slot.minute = minute;
  TRawECGData* raw = doc_.GetRawECGData();
  slot.readable = raw != nullptr && minute < raw->GetWholeMinutes();
  if (!slot.readable) return slot;
  try {
    for (int lead = 0; lead < kLeads; ++lead)
      raw->ReadAnalysisMinute(
          std::span<int16_t, TRawECGData::kSamplesPerMinute>(slot.leads[static_cast<size_t>(lead)].data(),
                                                             TRawECGData::kSamplesPerMinute),
          lead, minute, false);
  } catch (const platform::IoError&) {
    // A minute that cannot be read leaves its beats at their whole-sample positions.
    slot.readable = false;
  }
  return slot;
}

}  // namespace analysis
