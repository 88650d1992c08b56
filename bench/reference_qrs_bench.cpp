// A yardstick for the beat engine's speed: a plain single-lead slope-threshold QRS detector (5-point
// derivative, adaptive threshold, no classification) over the same synthetic 24-hour day that
// engine_bench analyses. Its time per run, and the whole process beside engine_bench's, give the
// engine's cost as a ratio that stays meaningful on a machine of any speed. Set-up and structure
// mirror engine_bench: the day is made first, then two timed runs and one scored run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "support/ecg_synthesizer.h"

namespace {

constexpr int kRate = 125;
constexpr int MsToSamples(int ms) { return ms * kRate / 1000; }

const testsupport::SyntheticEcg& Day() {
  static const testsupport::SyntheticEcg ecg = [] {
    testsupport::SynthOptions options;
    options.seed = 2024;
    options.duration_s = 24 * 3600;
    options.channels = 2;
    options.heart_rate_bpm = 75;
    options.ves_fraction = 0.1;
    return testsupport::GenerateSyntheticEcg(options);
  }();
  return ecg;
}

// Slope of the sample two back, from the five latest: 2x[n] + x[n-1] - x[n-3] - 2x[n-4].
int32_t Slope(std::span<const int16_t> x, size_t n) { return 2 * x[n] + x[n - 1] - x[n - 3] - 2 * x[n - 4]; }

// A QRS is a window of at most 160 ms, opened by the slope crossing the threshold, in which the
// slope crosses it both upwards and downwards; the beat sits at the steepest slope. The threshold
// follows 40 % of the detected beats' steepest slopes and sinks after 2.5 s without a beat.
std::vector<int32_t> DetectQrs(std::span<const int16_t> x) {
  constexpr int kWindow = MsToSamples(160);
  constexpr int kBlanking = MsToSamples(200);
  constexpr int kQuiet = MsToSamples(2500);
  constexpr int32_t kMinThreshold = 40;
  std::vector<int32_t> beats;
  if (x.size() < 5) return beats;

  int32_t start_max = 0;
  const size_t learn_end = std::min<size_t>(x.size(), static_cast<size_t>(2 * kRate));
  for (size_t n = 4; n < learn_end; ++n) start_max = std::max(start_max, std::abs(Slope(x, n)));
  int32_t threshold = std::max(kMinThreshold, start_max / 2);

  int32_t window_end = -1;
  int32_t peak = 0;
  int32_t peak_at = 0;
  bool rose = false;
  bool fell = false;
  int32_t blank_until = 0;
  int32_t quiet_since = 0;
  for (size_t n = 4; n < x.size(); ++n) {
    const int32_t at = static_cast<int32_t>(n) - 2;
    if (at < blank_until) continue;
    const int32_t s = Slope(x, n);
    const int32_t magnitude = std::abs(s);
    if (magnitude > threshold) {
      if (window_end < 0) {
        window_end = at + kWindow;
        peak = 0;
        rose = fell = false;
      }
      (s > 0 ? rose : fell) = true;
      if (magnitude > peak) {
        peak = magnitude;
        peak_at = at;
      }
    }
    if (window_end >= 0 && at >= window_end) {
      window_end = -1;
      if (rose && fell) {
        beats.push_back(peak_at);
        threshold += (peak * 2 / 5 - threshold) / 8;
        blank_until = peak_at + kBlanking;
        quiet_since = peak_at;
      }
    }
    if (window_end < 0 && at - quiet_since > kQuiet) {
      threshold = std::max(kMinThreshold, threshold - threshold / 8);
      quiet_since = at - kQuiet + kRate;
    }
  }
  return beats;
}

void BM_ReferenceQrs24Hours(benchmark::State& state) {
  const std::span<const int16_t> lead = Day().samples.at(0);
  size_t beats = 0;
  for (auto _ : state) {
    const std::vector<int32_t> found = DetectQrs(lead);
    beats = found.size();
    benchmark::DoNotOptimize(beats);
  }
  state.counters["minutes/s"] = benchmark::Counter(static_cast<double>(lead.size()) / (60 * kRate),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["beats"] = static_cast<double>(beats);
}
BENCHMARK(BM_ReferenceQrs24Hours)->Unit(benchmark::kMillisecond)->Iterations(2);

// Shows that the yardstick does a detector's whole job on this day, so the ratio is a fair one.
void PrintFigures() {
  const testsupport::SyntheticEcg& ecg = Day();
  const std::vector<int32_t> found = DetectQrs(ecg.samples.at(0));
  const int32_t tolerance = MsToSamples(150);
  size_t matched = 0;
  size_t next = 0;
  for (const testsupport::TruthBeat& b : ecg.truth.beats) {
    while (next < found.size() && found[next] < b.position - tolerance) ++next;
    if (next < found.size() && found[next] <= b.position + tolerance) {
      ++matched;
      ++next;
    }
  }
  const size_t reference = ecg.truth.beats.size();
  std::printf(
      "24 h synthetic, reference detector: reference beats %zu, detected %zu, found %.3f %% within "
      "150 ms, extra %.3f %%\n",
      reference, found.size(), 100.0 * static_cast<double>(matched) / static_cast<double>(reference),
      found.empty() ? 0.0 : 100.0 * static_cast<double>(found.size() - matched) / found.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Day();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintFigures();
  return 0;
}
