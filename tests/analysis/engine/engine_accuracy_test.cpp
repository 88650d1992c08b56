// The engine on realistic input: the synthetic generator's recordings (with their truth lists) and
// the MIT-BIH records 100 and 800 (with their reference annotations), each scored beat by beat
// with a 150 ms match window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "engine_test_signal.h"
#include "support/ecg_synthesizer.h"
#include "support/mit_scoring.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"

using namespace engine_test;

namespace {

constexpr int kMatchWindow = beat_engine::MsToSamples(150);

Recording FromChannels(const std::vector<std::vector<int16_t>>& channels,
                       const testsupport::TruthList& truth) {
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
  std::printf(
      "[ figures  ] %s: reference beats %d, detected %d, QRS Se %.2f %% +P %.2f %%, "
      "ventricular %d: Se %.2f %% +P %.2f %%\n",
      name.c_str(), s.reference, s.detected, s.Sensitivity(), s.PositivePredictivity(),
      s.ventricular_reference, s.VentricularSensitivity(), s.VentricularPredictivity());
}

std::vector<testsupport::MitDetection> Detections(const Recording& rec) {
  MemorySource source(rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  EXPECT_TRUE(engine.BeatEngineRun());
  std::vector<testsupport::MitDetection> detections;
  detections.reserve(output.beats.size());
  for (const EngineBeat& b : output.beats) detections.push_back({b.position, b.beat_class});
  return detections;
}

// A MIT-BIH record of the folder at the engine's rate, with its reference annotations.
testsupport::WfdbConversion ReadMitRecord(const std::filesystem::path& dir, const std::string& name) {
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
  const auto annotations = testsupport::ReadWfdbAnnotations(dir / (name + ".atr"));
  return testsupport::ConvertWfdbRecord(record, annotations);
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
    const testsupport::WfdbConversion conversion = ReadMitRecord(dir, name);
    const Recording rec = FromChannels(conversion.cmp_samples, conversion.truth);
    std::vector<EngineBeat> beats;
    for (const testsupport::MitDetection& d : Detections(rec)) beats.push_back({d.position, d.beat_class});
    // The standard comparison leaves the first 5 minutes unscored.
    const Score s = Compare(rec.truth, beats, kMatchWindow, 5 * kMinute);
    Print(std::string("MIT-BIH ") + name, s);
    EXPECT_GT(s.Sensitivity(), 99.0);
    EXPECT_GT(s.PositivePredictivity(), 99.0);
    // The beat list begins with the recording's first complete beat: none of the first 15 s is
    // lost to the detector's warm-up and the learning.
    std::vector<TruthBeat> first_seconds;
    for (const TruthBeat& t : rec.truth)
      if (t.position >= beat_engine::MsToSamples(250) && t.position < 15 * kRate) first_seconds.push_back(t);
    std::vector<EngineBeat> found;
    for (const EngineBeat& b : beats)
      if (b.position < 15 * kRate + kMatchWindow) found.push_back(b);
    const Score start = Compare(first_seconds, found, kMatchWindow);
    EXPECT_GT(start.reference, 10);
    EXPECT_EQ(start.true_positive, start.reference);
  }
}

TEST(BeatEngineAccuracy, MitBihRecordsRepeatedForADayScoreAsOneCopy) {
  // 48 copies of a 30-minute record make one 24-hour recording: whatever the engine keeps over a day
  // (learned shapes, counts, positions) must leave the later copies scored as the first.
  constexpr int kCopies = 48;
  struct Record {
    const char* name;
    double tolerance;  // percentage points a figure over the copies may lie below the single copy's
  };
  // 106's copies begin with the shape the end of the copy before left, not one learned on the
  // record's first beats, and call a few beats otherwise; its many PVCs must stay ventricular all
  // day, not lose a class of them to a stray normal class that the copies made large.
  const Record kRecords[] = {{"100", 0.05}, {"800", 0.05}, {"106", 1.0}};
  const std::filesystem::path dir = ZK_SHARED_DIR "/data/mitdb";
  if (!std::filesystem::exists(dir / "100.hea")) GTEST_SKIP() << "MIT-BIH records not found in " << dir;
  using Figure = double (testsupport::MitScore::*)() const;
  const std::pair<const char*, Figure> kFigures[] = {
      {"QRS Se", &testsupport::MitScore::Sensitivity},
      {"QRS +P", &testsupport::MitScore::PositivePredictivity},
      {"ventricular Se", &testsupport::MitScore::VentricularSensitivity},
      {"ventricular +P", &testsupport::MitScore::VentricularPredictivity},
  };
  for (const auto& [name, tolerance] : kRecords) {
    SCOPED_TRACE(name);
    const testsupport::WfdbConversion conversion = ReadMitRecord(dir, name);
    const Recording rec = FromChannels(conversion.cmp_samples, conversion.truth);
    const auto copy_samples = static_cast<int32_t>(rec.lead[0].size());
    const std::vector<testsupport::MitReference> all =
        testsupport::MitReferencesFromAno(conversion.references);
    const testsupport::MitScore one =
        testsupport::ScoreMitBeats(testsupport::RepeatMitReferences(all, copy_samples, 1), Detections(rec));

    const std::vector<testsupport::MitReference> references =
        testsupport::RepeatMitReferences(all, copy_samples, kCopies);
    // The copies' joints step the signal; what is found there away from every beat is not scored.
    const std::vector<testsupport::MitDetection> detections = testsupport::WithoutJointDetections(
        Detections(Repeat(rec, kCopies)), references, copy_samples, kCopies);
    const testsupport::MitScore whole = testsupport::ScoreMitBeats(references, detections);
    const testsupport::MitScore later =
        testsupport::ScoreMitBeats(references, detections, testsupport::kMitMatchWindowSamples, copy_samples);
    const std::string copies = std::string(name) + " x" + std::to_string(kCopies);
    std::printf("[ figures  ] %s\n", testsupport::FormatMitScore(name, one).c_str());
    std::printf("[ figures  ] %s\n", testsupport::FormatMitScore(copies, whole).c_str());
    const std::string later_name = copies + ", copies 2.." + std::to_string(kCopies);
    std::printf("[ figures  ] %s\n", testsupport::FormatMitScore(later_name, later).c_str());

    const std::pair<const char*, const testsupport::MitScore*> kRuns[] = {{"all copies", &whole},
                                                                          {"copies from the second", &later}};
    for (const auto& [run, score] : kRuns) {
      for (const auto& [figure, get] : kFigures) {
        SCOPED_TRACE(std::string(run) + ", " + figure);
        const double want = (one.*get)();
        if (std::isnan(want)) continue;
        EXPECT_GE((score->*get)(), want - tolerance);
      }
    }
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
    EXPECT_EQ(s.true_positive, s.reference);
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
