#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "engine_test_signal.h"

namespace beat_engine_relearning_test {

using namespace engine_test;

// The beats of a steady rhythm: a run of ectopic (ventricular) beats, then normal ones at the same
// pace, every `noisy_every`-th of those with a burst of noise on both leads just before its QRS.
struct NoisyRhythm {
  int ectopic = 40;
  int minutes = 5;
  double rate_bpm = 72.0;
  int noisy_every = 0;  // 0: no noisy beat
};

// A burst of the highest frequency the leads carry, 0.15 mV, over the PR segment: so many slope
// reversals flag the beat noisy while its QRS stays as it was.
void AddNoiseBurst(Recording& rec, double r_peak) {
  constexpr double kBurstMv = 0.15;
  const auto from = static_cast<size_t>(r_peak - 0.18 * kRate);
  const auto to = static_cast<size_t>(r_peak - 0.07 * kRate);
  for (auto& lead : rec.lead) {
    for (size_t i = from; i <= to; ++i) {
      const double step = (i % 2 == 0 ? kBurstMv : -kBurstMv) * kUnitsPerMv;
      lead[i] = beat_engine::Sat16(lead[i] + std::lround(step));
    }
  }
}

Recording MakeNoisyRhythm(const NoisyRhythm& o) {
  Recording rec;
  for (auto& lead : rec.lead) lead.assign(static_cast<size_t>(o.minutes) * kMinute, 0);
  const double rr = 60.0 * kRate / o.rate_bpm;
  int index = 0;
  for (double t = rr; t < static_cast<double>(rec.lead[0].size()) - rr;
       t += rr * (1.0 + 0.03 * std::sin(index * 0.7)), ++index) {
    const bool ectopic = index < o.ectopic;
    AddBeat(rec, ectopic ? VentricularShape() : NormalShape(), t, 1.0);
    const int normal_index = index - o.ectopic;
    if (!ectopic && o.noisy_every > 0 && normal_index % o.noisy_every == o.noisy_every - 1)
      AddNoiseBurst(rec, t);
    rec.truth.push_back({static_cast<int32_t>(std::lround(t)), ectopic});
  }
  return rec;
}

struct WatchedRun {
  CollectingOutput output;
  std::vector<BeatEngine::Decision> decisions;
};

WatchedRun RunWatched(const Recording& rec, BeatEngine& engine) {
  MemorySource source(rec);
  WatchedRun r;
  engine.BeatEngineInit(&source, &r.output);
  engine.SetDecisionObserver([&r](const BeatEngine::Decision& d) { r.decisions.push_back(d); });
  engine.BeatEngineRun();
  return r;
}

// The written beat within 40 ms of a truth beat, or null.
const EngineBeat* WrittenAt(const std::vector<EngineBeat>& beats, int32_t position) {
  const auto it = std::lower_bound(beats.begin(), beats.end(), position - beat_engine::MsToSamples(40),
                                   [](const EngineBeat& b, int32_t p) { return b.position < p; });
  if (it == beats.end() || it->position > position + beat_engine::MsToSamples(40)) return nullptr;
  return &*it;
}

// The last normal beat written ventricular (counted among the normal beats), -1 when none was.
int LastNormalBeatCalledVentricular(const Recording& rec) {
  BeatEngine e;
  const WatchedRun r = RunWatched(rec, e);
  int normal = 0;
  int last = -1;
  for (const TruthBeat& t : rec.truth) {
    if (t.ventricular) continue;
    const EngineBeat* written = WrittenAt(r.output.beats, t.position);
    EXPECT_NE(written, nullptr) << "normal beat " << normal << " at " << t.position << " not written";
    if (written != nullptr && written->beat_class == EngineBeatList::kClassVentricular) last = normal;
    ++normal;
  }
  return last;
}

// Learned on a run of ectopic beats, the normal rhythm after it is called ventricular beat after
// beat, and the run of those late ventricular calls tells the learned shape is wrong. Noisy beats
// sprinkled in neither count nor break that run: the shape is learned again as soon as without them,
// the noisy beats in between added. Broken by every noisy beat, the run never reached its length
// while the noise went on, and the rhythm stayed ventricular for minutes.
TEST(BeatEngineRelearning, NoisyBeatsDoNotHoldOffTheRelearningOfARhythmCalledVentricular) {
  struct Case {
    const char* name;
    NoisyRhythm rhythm;
  };
  const Case kCases[] = {
      {"every 5th beat noisy", {.noisy_every = 5}},
      {"every 4th beat noisy", {.noisy_every = 4}},
      {"every 6th beat noisy, at 60 a minute", {.rate_bpm = 60, .noisy_every = 6}},
      {"every 5th beat noisy, at 90 a minute", {.minutes = 4, .rate_bpm = 90, .noisy_every = 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NoisyRhythm clean = c.rhythm;
    clean.noisy_every = 0;
    const int clean_run = LastNormalBeatCalledVentricular(MakeNoisyRhythm(clean));
    const Recording rec = MakeNoisyRhythm(c.rhythm);
    const auto normal_beats = static_cast<int>(
        std::count_if(rec.truth.begin(), rec.truth.end(), [](const TruthBeat& t) { return !t.ventricular; }));
    // Without noise the shape is learned again well before the recording's end.
    ASSERT_LT(clean_run, normal_beats / 2);
    const int noisy_run = LastNormalBeatCalledVentricular(rec);
    const int noisy_between = (clean_run + 1) / (c.rhythm.noisy_every - 1) + 1;
    EXPECT_LE(noisy_run, clean_run + noisy_between) << "of " << normal_beats << " normal beats";
  }
}

}  // namespace beat_engine_relearning_test
