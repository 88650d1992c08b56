// Runs the built-in engine on the hard recordings of the engine tests (a drifting fusion beat over
// 30 min and 24 h, small normal beats beside large ventricular ones, small second-lead normals,
// noise bursts, bigeminy from the first beat, triplets that begin with a fusion beat, alone and with
// bursts of noise on the second lead) and prints what a physician would be shown against the truth,
// from the recording's start: the first beat written, tachycardias (four or more ventricular beats)
// and shorter runs, pauses, lost and miscalled normal beats, ventricular sensitivity and positive
// predictivity, beats lost where only the second lead is noisy, and the learning passes.
// Usage: hard_recordings [name ...] [shifts]   (all when none is named; "shifts" adds the 30-min
// drifting and triplet recordings shifted by 0..40 samples)
#include "analysis/engine/hard_recordings.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_beat_list.h"

using namespace engine_test;

namespace {

void Report(const std::string& name, const HardRecording& h) {
  MemorySource source(h.rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  engine.BeatEngineRun();
  const HardScore s = ScoreHard(h, output.beats);
  std::printf(
      "%-30s first %6.2f s, beats %7d, normal %7d: missed %5d (%.2f %%), miscalled %5d (%.2f %%); "
      "tachycardias %4d, runs %4d, pauses %4d, longest gap %.2f s; ventricular %6d: Se %.2f %%, +P %.2f %%; "
      "second lead noisy: %d of %d lost; learning passes %d\n",
      name.c_str(), s.first_written / 125.0, s.beats, s.normal_truth, s.normal_missed, s.MissedPercent(),
      s.normal_miscalled, s.MiscalledPercent(), s.tachycardias, s.ventricular_runs, s.pauses,
      s.longest_gap / 125.0, s.ventricular_truth, s.VentricularSensitivity(), s.VentricularPredictivity(),
      s.noisy_lead_lost, s.noisy_lead_truth, engine.LearningPasses());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::pair<std::string, std::function<HardRecording()>>> cases = {
      {"drift_30min", [] { return DriftingFusion(30); }},
      {"drift_24h", [] { return DriftingFusion(24 * 60); }},
      {"small_normals", [] { return SmallNormalsBesideLargeVentricular(30); }},
      {"small_normals_04_2", [] { return SmallNormalsBesideLargeVentricular(30, 0.4, 2.0); }},
      {"small_second_lead", [] { return SmallSecondLeadNormals(30); }},
      {"noise_bursts", [] { return NoiseThroughSinus(30); }},
      {"bigeminy_from_start", [] { return BigeminyFromStart(30); }},
      {"triplets_30min", [] { return FusionTriplets(30); }},
      {"triplets_24h", [] { return FusionTriplets(24 * 60); }},
      {"triplets_noisy_lead_30min", [] { return FusionTriplets(30, 0, true); }},
      {"triplets_noisy_lead_24h", [] { return FusionTriplets(24 * 60, 0, true); }},
  };
  const std::vector<std::string> wanted(argv + 1, argv + argc);
  const auto named = [&](const std::string& name) {
    return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  };
  const bool only_shifts = wanted.size() == 1 && named("shifts");
  for (const auto& [name, make] : cases)
    if (wanted.empty() || named(name)) Report(name, make());
  if (named("shifts") || only_shifts)
    for (int shift = 0; shift <= 40; ++shift) {
      const std::string at = "_shift" + std::to_string(shift);
      Report("drift_30min" + at, DriftingFusion(30, shift));
      Report("triplets_30min" + at, FusionTriplets(30, shift));
      Report("triplets_noisy_lead_30min" + at, FusionTriplets(30, shift, true));
    }
  return 0;
}
