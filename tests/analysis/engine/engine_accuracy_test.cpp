// The engine on realistic input: the synthetic generator's recordings (with their truth lists) and
// the MIT-BIH records 100 and 800 (with their reference annotations), each scored beat by beat
// with a 150 ms match window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/engine/beat_engine.h"
#include "engine_test_signal.h"
#include "support/ecg_synthesizer.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"

using namespace engine_test;

namespace {

constexpr int kMatchWindow = beat_engine::MsToSamples(150);

Recording FromChannels(const std::vector<std::vector<int16_t>>& channels, const testsupport::TruthList& truth) {
  Recording rec;
  rec.lead[0] = channels.at(0);
  rec.lead[1] = channels.size() > 1 ? channels[1] : channels[0];
  rec.analysed_channels = channels.size() > 1 ? 2 : 1;
  // Isolated QRS-like artefacts ('|') are not beats to the standard comparison.
  for (const testsupport::TruthBeat& b : truth.beats)
    if (b.beat_class != testsupport::kClassArtefact)
      rec.truth.push_back({b.position, b.beat_class == testsupport::kClassVes});
  return rec;
}

Score RunAndScore(const Recording& rec, int32_t score_from) {
  MemorySource source(rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  EXPECT_TRUE(engine.BeatEngineRun());
  return Compare(rec.truth, output.beats, kMatchWindow, score_from);
}

void Print(const std::string& name, const Score& s) {
  std::printf("[ figures  ] %s: reference beats %d, detected %d, QRS Se %.2f %% +P %.2f %%, "
              "ventricular %d: Se %.2f %% +P %.2f %%\n",
              name.c_str(), s.reference, s.detected, s.Sensitivity(), s.PositivePredictivity(),
              s.ventricular_reference, s.VentricularSensitivity(), s.VentricularPredictivity());
}

}  // namespace

TEST(BeatEngineAccuracy, SyntheticTenMinutesOfNormalRhythm) {
  testsupport::SynthOptions o;
  o.seed = 7;
  o.duration_s = 10 * 60;
  o.heart_rate_bpm = 75;
  const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(o);
  const Recording rec = FromChannels(ecg.samples, ecg.truth);
  // Scored after the 10-s warm-up and the first learning beats.
  const Score s = RunAndScore(rec, 15 * kRate);
  Print("synthetic 10 min normal rhythm", s);
  EXPECT_GT(s.Sensitivity(), 99.5);
  EXPECT_GT(s.PositivePredictivity(), 99.5);
}

TEST(BeatEngineAccuracy, SyntheticVentricularPrematureBeats) {
  testsupport::SynthOptions o;
  o.seed = 11;
  o.duration_s = 10 * 60;
  o.heart_rate_bpm = 75;
  o.ves_fraction = 0.1;
  const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(o);
  const Recording rec = FromChannels(ecg.samples, ecg.truth);
  const Score s = RunAndScore(rec, 15 * kRate);
  Print("synthetic 10 min, 10 % ventricular", s);
  EXPECT_GT(s.Sensitivity(), 99.5);
  EXPECT_GT(s.PositivePredictivity(), 99.5);
  EXPECT_GT(s.VentricularSensitivity(), 95.0);
}

TEST(BeatEngineAccuracy, MitBihRecords) {
  const std::filesystem::path dir = ZK_SHARED_DIR "/data/mitdb";
  if (!std::filesystem::exists(dir / "100.hea")) GTEST_SKIP() << "MIT-BIH records not found in " << dir;
  for (const char* name : {"100", "800"}) {
    SCOPED_TRACE(name);
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(dir / (std::string(name) + ".atr"));
    const testsupport::WfdbConversion conversion = testsupport::ConvertWfdbRecord(record, annotations);
    const Recording rec = FromChannels(conversion.cmp_samples, conversion.truth);
    // The standard comparison leaves the first 5 minutes unscored.
    const Score s = RunAndScore(rec, 5 * kMinute);
    Print(std::string("MIT-BIH ") + name, s);
    EXPECT_GT(s.Sensitivity(), 99.0);
    EXPECT_GT(s.PositivePredictivity(), 99.0);
  }
}

TEST(BeatEngineAccuracy, SyntheticPacemakerRhythmAtSeveralSpikeHeights) {
  // Every beat paced, the spike 48 ms before a wide QRS. With spikes near 0.9 mV the second lead's
  // fiducial extreme sometimes falls on the spike's slope, the beats stop matching the learned shape
  // and learning is discarded and done again; no beat may be lost there, as each lost beat leaves a
  // gap of two intervals (a false pause).
  for (const double spike_uv : {0.0, 450.0, 900.0, 1350.0}) {
    SCOPED_TRACE(spike_uv);
    testsupport::SynthOptions o;
    o.seed = 18;
    o.duration_s = 3600;
    o.paced_fraction = 1.0;
    o.spike_uv = spike_uv;
    const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(o);
    const Recording rec = FromChannels(ecg.samples, ecg.truth);
    MemorySource source(rec);
    CollectingOutput output;
    BeatEngine engine;
    engine.BeatEngineInit(&source, &output);
    ASSERT_TRUE(engine.BeatEngineRun());
    const Score s = Compare(rec.truth, output.beats, kMatchWindow, 15 * kRate);
    Print("synthetic 1 h pacemaker rhythm, spike " + std::to_string(static_cast<int>(spike_uv)) + " uV", s);
    EXPECT_LE(s.reference - s.true_positive, 1);  // the last beat waits for its interval
    EXPECT_EQ(s.detected, s.true_positive);
    int32_t longest_true = 0;
    for (size_t i = 1; i < rec.truth.size(); ++i)
      longest_true = std::max(longest_true, rec.truth[i].position - rec.truth[i - 1].position);
    int32_t longest_found = 0;
    for (size_t i = 1; i < output.beats.size(); ++i)
      longest_found = std::max(longest_found, output.beats[i].position - output.beats[i - 1].position);
    EXPECT_LT(longest_found, longest_true + kMatchWindow);
  }
}
