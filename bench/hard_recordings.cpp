// Runs the built-in engine on the hard recordings of the engine tests (a drifting fusion beat over
// 30 min and 24 h, small normal beats beside large ventricular ones, small second-lead normals,
// noise bursts, bigeminy from the first beat, beats of three sizes with small ventricular beats after
// large normal ones, triplets that begin with a fusion beat, alone and with
// bursts of noise on the second lead, late-coupled narrow bigeminy, a tachycardia of alternating shapes) and
// prints what a physician would be shown against the truth, from the recording's start: the first beat
// written, tachycardias (four or more ventricular beats) and shorter runs, pauses, lost and miscalled normal
// beats, ventricular sensitivity and positive predictivity, beats lost where only the second lead is noisy,
// and the learning passes. Usage: hard_recordings [name ...] [shifts] [lost] [trace FROM TO]   (all when none
// is named; "shifts" adds the 30-min drifting and triplet recordings shifted by 0..40 samples; "lost" lists
// every scored beat of the truth that was missed or written with another class, with the beats
// written around it, and every beat written where the truth has none; "trace" prints the classifier's
// decisions between FROM and TO seconds)
#include "analysis/engine/hard_recordings.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_beat_list.h"

using namespace engine_test;

namespace {

const char* ClassName(uint8_t beat_class) {
  switch (beat_class) {
    case EngineBeatList::kClassNormal:
      return "N";
    case EngineBeatList::kClassVentricular:
      return "V";
    case EngineBeatList::kClassArtefact:
      return "X";
    default:
      return "?";
  }
}

// Each scored truth beat that was lost: where (s), its truth, what was written nearest to it, and
// the classes and intervals (ms) of the beats written around it; then each beat written where the
// truth has none.
void ListLost(const HardRecording& h, std::span<const EngineBeat> beats) {
  for (const PlacedBeat& t : h.beats) {
    if (t.centre >= ScoredEnd(h)) break;
    if (t.truth == Truth::kUnscored) continue;
    const EngineBeat* b = NearestWritten(beats, t.centre);
    const uint8_t wanted =
        t.truth == Truth::kNormal ? EngineBeatList::kClassNormal : EngineBeatList::kClassVentricular;
    if (b != nullptr && b->beat_class == wanted) continue;
    std::printf(
        "  lost %s at %.3f s (sample %.0f)%s: written %s; around:", t.truth == Truth::kNormal ? "N" : "V",
        t.centre / 125.0, t.centre, InSecondLeadNoise(h, t.centre) ? ", second lead noisy" : "",
        b == nullptr ? "none" : ClassName(b->beat_class));
    auto it = std::lower_bound(beats.begin(), beats.end(), t.centre,
                               [](const EngineBeat& e, double at) { return e.position < at; });
    const auto from = it - std::min<std::ptrdiff_t>(it - beats.begin(), 4);
    for (auto k = from; k != beats.end() && k < it + 4; ++k)
      std::printf(" %s%+.0f", ClassName(k->beat_class), (k->position - t.centre) * 8.0);
    std::printf("\n");
  }
  for (const EngineBeat& b : beats)
    if (NearestTruth(h, b.position) == nullptr)
      std::printf("  extra %s at %.3f s (sample %d), on no beat of the truth\n", ClassName(b.beat_class),
                  b.position / 125.0, b.position);
}

bool list_lost = false;
double trace_from = -1;  // s
double trace_to = -1;

// One classifier decision as the engine saw it: where it wrote the beat, its result and group, the
// correlations, noise scores and amplitudes of both leads, the prematurity and the intervals.
void PrintDecision(const BeatEngine::Decision& d) {
  const BeatEngine::Features& f = d.features;
  std::printf(
      "  decision at %.3f s: result %d group %d clean %d%d r %d %d next %d %d noise %d %d amp %d %d mean %d "
      "%d "
      "marked %d%d prematurity %.3f coupling %d following %d\n",
      d.position / 125.0, d.result, d.group, d.clean_before, d.clean_after, f.correlation[0],
      f.correlation[1], f.next_correlation[0], f.next_correlation[1], f.noise_score[0], f.noise_score[1],
      f.amplitude[0], f.amplitude[1], f.mean_amplitude[0], f.mean_amplitude[1], f.noise_marked[0],
      f.noise_marked[1], f.prematurity, f.coupling_ms, f.following_ms);
}

void Report(const std::string& name, const HardRecording& h) {
  MemorySource source(h.rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  if (trace_from >= 0)
    engine.SetDecisionObserver([](const BeatEngine::Decision& d) {
      if (d.position >= trace_from * 125 && d.position <= trace_to * 125) PrintDecision(d);
    });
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
  if (list_lost) ListLost(h, output.beats);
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
      {"amplitude_cycles", [] { return AmplitudeCycles(30); }},
      {"triplets_30min", [] { return FusionTriplets(30); }},
      {"triplets_24h", [] { return FusionTriplets(24 * 60); }},
      {"triplets_noisy_lead_30min", [] { return FusionTriplets(30, 0, true); }},
      {"triplets_noisy_lead_24h", [] { return FusionTriplets(24 * 60, 0, true); }},
      {"late_narrow_bigeminy", [] { return LateNarrowBigeminy(30, 0); }},
      {"alternating_tachycardia", [] { return AlternatingTachycardia(30, 0); }},
      {"idioventricular_episodes", [] { return IdioventricularEpisodes(30, 0); }},
      {"bundle_branch_block_onset", [] { return BundleBranchBlockOnset(30, 0); }},
  };
  std::vector<std::string> wanted(argv + 1, argv + argc);
  const auto lost = std::find(wanted.begin(), wanted.end(), "lost");
  list_lost = lost != wanted.end();
  if (list_lost) wanted.erase(lost);
  const auto trace = std::find(wanted.begin(), wanted.end(), "trace");
  if (trace != wanted.end() && wanted.end() - trace >= 3) {
    trace_from = std::stod(*(trace + 1));
    trace_to = std::stod(*(trace + 2));
    wanted.erase(trace, trace + 3);
  }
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
