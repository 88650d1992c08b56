// Runs the built-in engine on the hard recordings of the engine tests (a drifting fusion beat over
// 30 min and 24 h, small normal beats beside large ventricular ones, small second-lead normals,
// noise bursts, bigeminy from the first beat) and prints what a physician would be shown against
// the truth: tachycardia runs, pauses, lost and miscalled normal beats, and the learning passes.
// Usage: hard_recordings [name ...] [shifts]   (all when none is named; "shifts" adds the 30-min
// drifting recording shifted by 0..40 samples)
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
      "%-22s beats %7d, normal %7d: missed %5d (%.2f %%), miscalled %5d (%.2f %%); "
      "ventricular runs %4d, pauses %4d, longest gap %.2f s; learning passes %d\n",
      name.c_str(), s.beats, s.normal_truth, s.normal_missed, s.MissedPercent(), s.normal_miscalled,
      s.MiscalledPercent(), s.ventricular_runs, s.pauses, s.longest_gap / 125.0, engine.LearningPasses());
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
  };
  const std::vector<std::string> wanted(argv + 1, argv + argc);
  const auto named = [&](const std::string& name) {
    return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  };
  const bool only_shifts = wanted.size() == 1 && named("shifts");
  for (const auto& [name, make] : cases)
    if (wanted.empty() || named(name)) Report(name, make());
  if (named("shifts") || only_shifts)
    for (int shift = 0; shift <= 40; ++shift)
      Report("drift_30min_shift" + std::to_string(shift), DriftingFusion(30, shift));
  return 0;
}
