// The rule steps after the classifier, switched off by name: a step off leaves the beats it acts
// on as it found them and every other beat as it was, and every step on is the engine as it runs
// by default.
#include "analysis/engine/rule_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "engine_test_signal.h"
#include "support/ecg_synthesizer.h"

using namespace engine_test;

namespace {

// Ten minutes at 75/min with bursts of noise on either lead and on both: the rhythm rules take
// artefacts back there, and the on-time check gives a beat back as normal.
const Recording& BurstsOfNoise() {
  static const Recording recording = [] {
    testsupport::SynthOptions o;
    o.seed = 41;
    o.duration_s = 600;
    o.heart_rate_bpm = 75;
    const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(o);
    Recording rec;
    rec.lead[0] = ecg.samples.at(0);
    rec.lead[1] = ecg.samples.at(1);
    const auto noise = [&rec](int lead, double from_s, double length_s, double peak_mv, uint32_t seed) {
      auto& x = rec.lead[lead];
      const auto to = std::min(x.size(), static_cast<size_t>((from_s + length_s) * kRate));
      for (auto i = static_cast<size_t>(from_s * kRate); i < to; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double u = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
        x[i] = beat_engine::Sat16(std::lround(x[i] + u * peak_mv * kUnitsPerMv));
      }
    };
    for (int k = 0; k < 10; ++k) {
      noise(0, 20.0 + 55.0 * k, 2.5, 0.6, 100u + k);
      noise(1, 45.0 + 70.0 * k, 3.0, 0.5, 200u + k);
      if (k % 3 == 0) {
        noise(0, 35.0 + 60.0 * k, 1.5, 1.2, 300u + k);
        noise(1, 35.0 + 60.0 * k, 1.5, 1.2, 400u + k);
      }
    }
    return rec;
  }();
  return recording;
}

std::vector<EngineBeat> RunOn(BeatEngine& engine, const Recording& rec) {
  MemorySource source(rec);
  CollectingOutput output;
  engine.BeatEngineInit(&source, &output);
  EXPECT_TRUE(engine.BeatEngineRun());
  return output.beats;
}

std::vector<EngineBeat> BeatsWithout(std::string_view name) {
  const std::optional<beat_engine::RuleStep> step = beat_engine::RuleStepNamed(name);
  EXPECT_TRUE(step.has_value()) << name;
  BeatEngine engine;
  BeatEngine::Options options;
  if (step) options.steps_off.set(static_cast<size_t>(*step));
  engine.SetOptions(options);
  return RunOn(engine, BurstsOfNoise());
}

// The beats of `a` that `b` lacks.
std::vector<EngineBeat> Missing(const std::vector<EngineBeat>& a, const std::vector<EngineBeat>& b) {
  std::vector<EngineBeat> out;
  for (const EngineBeat& beat : a)
    if (std::find(b.begin(), b.end(), beat) == b.end()) out.push_back(beat);
  return out;
}

constexpr uint8_t kStepsNormal = EngineBeatList::kClassNormal;
constexpr uint8_t kStepsArtefact = EngineBeatList::kClassArtefact;

TEST(RuleSteps, AStepSwitchedOffLeavesTheBeatsItActsOnAsItFoundThem) {
  BeatEngine default_engine;
  const std::vector<EngineBeat> on = RunOn(default_engine, BurstsOfNoise());
  // takes_back: the step takes beats back, which stay when it is off; else it relabels `found`
  // beats `written` in place.
  const struct {
    std::string_view step;
    bool takes_back;
    uint8_t found;
    uint8_t written;
  } cases[] = {
      {"on-time-normal", false, kStepsArtefact, kStepsNormal},
      {"artefact-between", true, kStepsArtefact, 0},
      {"quiet-after", true, kStepsArtefact, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const std::vector<EngineBeat> off = BeatsWithout(c.step);
    const std::vector<EngineBeat> only_on = Missing(on, off);
    const std::vector<EngineBeat> only_off = Missing(off, on);
    ASSERT_FALSE(only_off.empty()) << "the step acts on none of the beats";
    for (const EngineBeat& beat : only_off) EXPECT_EQ(beat.beat_class, c.found) << beat.position;
    if (c.takes_back) {
      EXPECT_TRUE(only_on.empty());
      continue;
    }
    ASSERT_EQ(only_on.size(), only_off.size());
    for (size_t i = 0; i < only_on.size(); ++i) {
      EXPECT_EQ(only_on[i].position, only_off[i].position);
      EXPECT_EQ(only_on[i].beat_class, c.written);
    }
  }
}

// The steps are kept across BeatEngineInit, and a run with every step on after one with a step off
// is the default run: nothing of the earlier run's switches stays in the state.
TEST(RuleSteps, EveryStepOnIsTheDefault) {
  BeatEngine fresh;
  const std::vector<EngineBeat> by_default = RunOn(fresh, BurstsOfNoise());

  BeatEngine engine;
  BeatEngine::Options off;
  off.steps_off.set(static_cast<size_t>(beat_engine::RuleStep::kArtefactBetween));
  engine.SetOptions(off);
  EXPECT_NE(RunOn(engine, BurstsOfNoise()), by_default);
  engine.SetOptions({});
  EXPECT_EQ(RunOn(engine, BurstsOfNoise()), by_default);
}

}  // namespace
