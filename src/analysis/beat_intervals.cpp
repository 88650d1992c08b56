#include "analysis/beat_intervals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "platform/io_error.h"

namespace analysis {

namespace {

// Below this correlation the two complexes are not the same shape: nothing to align. Like
// complexes of a noisy lead still reach 0.8; a ventricular beat against a normal one stays below 0.5.
constexpr double kMinCorrelation = 0.7;

// Sums over a window of n samples with its index i taken from the middle, m = i - (n - 1) / 2.
struct WindowSums {
  double sum = 0.0;     // of x
  double moment = 0.0;  // of m x
  double square = 0.0;  // of x x
};

WindowSums SumsOf(std::span<const double> window) {
  WindowSums s;
  const double middle = (static_cast<double>(window.size()) - 1.0) / 2.0;
  for (size_t i = 0; i < window.size(); ++i) {
    const double v = window[i];
    s.sum += v;
    s.moment += (static_cast<double>(i) - middle) * v;
    s.square += v * v;
  }
  return s;
}

// Σ m² over a window of n samples.
double SpreadOf(size_t n) {
  const double middle = (static_cast<double>(n) - 1.0) / 2.0;
  double spread = 0.0;
  for (size_t i = 0; i < n; ++i)
    spread += (static_cast<double>(i) - middle) * (static_cast<double>(i) - middle);
  return spread;
}

// What is left of a window's energy once its least-squares line (the baseline under the complex,
// which wanders) is taken out.
double EnergyAboutLine(const WindowSums& s, size_t n, double spread) {
  return std::max(0.0, s.square - s.sum * s.sum / static_cast<double>(n) - s.moment * s.moment / spread);
}

}  // namespace

BeatIntervals::BeatIntervals(CZK470Doc& doc) : doc_(doc) {
  for (Minute& m : minutes_)
    for (std::vector<int16_t>& lead : m.leads) lead.resize(TRawECGData::kSamplesPerMinute);
}

double BeatIntervals::Whole(int from, int to) const {
  const TQRSList& beats = doc_.GetQRSList();
  return static_cast<double>(beats.ElementAt(to)->GetPosition()) - beats.ElementAt(from)->GetPosition();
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
  for (int lead = 0; lead < kLeads; ++lead) {
    const auto l = static_cast<size_t>(lead);
    if (!ReadSamples(lead, from_position - kHalfWindow, kWindow, first_[l].data()) ||
        !ReadSamples(lead, to_position - kHalfWindow - kMaxShift, kSearchWindow, second_[l].data()))
      return 0.0;
  }
  // The first complex about its own line; its products with any line are then 0, so the second
  // window's line drops out of the products and only its energy needs it taken out.
  const double spread = SpreadOf(kWindow);
  double first_energy = 0.0;
  for (std::array<double, kWindow>& a : first_) {
    const WindowSums s = SumsOf(a);
    for (int i = 0; i < kWindow; ++i)
      a[static_cast<size_t>(i)] -= s.sum / kWindow + s.moment / spread * (i - kHalfWindow);
    first_energy += EnergyAboutLine(s, kWindow, spread);
  }
  std::array<double, 2 * kMaxShift + 1> correlation{};
  for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
    double products = 0.0;
    double second_energy = 0.0;
    for (size_t l = 0; l < kLeads; ++l) {
      const std::span<const double> b(second_[l].data() + kMaxShift + shift, kWindow);
      for (size_t i = 0; i < kWindow; ++i) products += first_[l][i] * b[i];
      second_energy += EnergyAboutLine(SumsOf(b), kWindow, spread);
    }
    const double scale = std::sqrt(first_energy * second_energy);
    correlation[static_cast<size_t>(shift + kMaxShift)] = scale > 0.0 ? products / scale : 0.0;
  }
  const auto best =
      static_cast<int>(std::max_element(correlation.begin(), correlation.end()) - correlation.begin());
  // A best fit at the edge of the search, or a poor one, is no alignment.
  if (best == 0 || best == 2 * kMaxShift || correlation[static_cast<size_t>(best)] < kMinCorrelation)
    return 0.0;
  // The vertex of the parabola through the best shift and its neighbours.
  const double before = correlation[static_cast<size_t>(best - 1)];
  const double at = correlation[static_cast<size_t>(best)];
  const double after = correlation[static_cast<size_t>(best + 1)];
  const double curvature = before - 2.0 * at + after;
  const double vertex = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
  return best - kMaxShift + vertex;
}

bool BeatIntervals::ReadSamples(int lead, int32_t first, int count, double* out) {
  if (first < 0) return false;
  int done = 0;
  while (done < count) {
    const int32_t position = first + done;
    const Minute& minute = MinuteAt(position / TRawECGData::kSamplesPerMinute);
    if (!minute.readable) return false;
    const int offset = position % TRawECGData::kSamplesPerMinute;
    const int n = std::min(count - done, TRawECGData::kSamplesPerMinute - offset);
    const std::vector<int16_t>& samples = minute.leads[static_cast<size_t>(lead)];
    std::copy_n(samples.begin() + offset, n, out + done);
    done += n;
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
