#include "analysis/engine/beat_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine_test_signal.h"

using namespace engine_test;

namespace {

struct RunResult {
  bool finished = false;
  CollectingOutput output;
};

RunResult RunEngine(const Recording& rec, BeatEngine& engine) {
  MemorySource source(rec);
  RunResult r;
  engine.BeatEngineInit(&source, &r.output);
  r.finished = engine.BeatEngineRun();
  return r;
}

// What every run must deliver, whatever its input: beats strictly ascending inside the
// recording, known classes, at most one beat per refractory period, and template entries that
// name existing beats, each beat in at most one class.
void ExpectSaneResult(const CollectingOutput& out, int32_t samples) {
  ASSERT_EQ(out.deliveries, 1);
  const std::set<uint8_t> classes = {1, 2, 5, 15, 22};
  int32_t last = 0;
  for (const EngineBeat& b : out.beats) {
    EXPECT_GT(b.position, last);
    EXPECT_LT(b.position, samples);
    EXPECT_TRUE(classes.count(b.beat_class)) << int{b.beat_class};
    last = b.position;
  }
  EXPECT_LE(out.beats.size(), static_cast<size_t>(samples / 26 + 1));
  std::vector<int> seen(out.beats.size(), 0);
  for (int family : {0, 1, 3}) {
    ASSERT_EQ(out.lists[family].size(), static_cast<size_t>(BeatEngineOutput::kClassesPerFamily));
    for (const auto& list : out.lists[family]) {
      for (int32_t index : list) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int32_t>(out.beats.size()));
        ++seen[static_cast<size_t>(index)];
      }
    }
  }
  for (int count : seen) EXPECT_LE(count, 1);
  EXPECT_GE(out.special, -1);
  EXPECT_LT(out.special, BeatEngineOutput::kClassesPerFamily);
}

// A recording of flat lead 1 and the given lead 0 pattern.
Recording Pattern(int minutes, int16_t (*sample)(int64_t)) {
  Recording rec;
  for (auto& lead : rec.lead) lead.resize(static_cast<size_t>(minutes) * kMinute);
  for (size_t i = 0; i < rec.lead[0].size(); ++i) {
    rec.lead[0][i] = sample(static_cast<int64_t>(i));
    rec.lead[1][i] = sample(static_cast<int64_t>(i) * 7 + 3);
  }
  return rec;
}

}  // namespace

// Sample source

TEST(BeatEngineSampleSource, ReadsMinuteByMinuteAndEndsWithMinusOne) {
  Recording rec;
  rec.lead[0].assign(2 * kMinute, 0);
  rec.lead[1].assign(2 * kMinute, 0);
  rec.lead[0][7499] = 1234;
  rec.lead[0][7500] = -4321;
  rec.lead[1][7500] = 777;
  MemorySource source(rec);
  BeatEngine e;
  e.BeatEngineInit(&source, nullptr);
  auto read = [&](int16_t* lead0, int16_t* lead1) {
    *lead0 = e.BeatEngineNextSample(0);
    *lead1 = e.BeatEngineNextSample(1);
    EXPECT_EQ(e.BeatEngineNextSample(2), 0);  // the third engine channel is always zero
  };
  int16_t x0 = 0;
  int16_t x1 = 0;
  for (int i = 0; i < 7500; ++i) read(&x0, &x1);
  EXPECT_EQ(x0, 1234);
  EXPECT_EQ(e.MinutesReported(), 1);
  read(&x0, &x1);
  EXPECT_EQ(x0, -4321);
  EXPECT_EQ(x1, 777);
  EXPECT_EQ(e.MinutesReported(), 2);
  for (int i = 1; i < 7500; ++i) read(&x0, &x1);
  EXPECT_EQ(e.BeatEngineNextSample(0), -1);
  EXPECT_EQ(e.MinutesReported(), 2);
  EXPECT_EQ(source.marker_reports, 2);
}

TEST(BeatEngineSampleSource, StepBackWithinAndAcrossMinutes) {
  Recording rec;
  rec.lead[0].resize(3 * kMinute);
  rec.lead[1].resize(3 * kMinute);
  // A ramp of two units a sample: its size is one the engine analyses unscaled, so that a sample
  // read is the sample stored.
  for (size_t i = 0; i < rec.lead[0].size(); ++i) {
    rec.lead[0][i] = static_cast<int16_t>(2 * i % 30000);
    rec.lead[1][i] = static_cast<int16_t>(-static_cast<int>(2 * i % 30000));
  }
  struct Case {
    const char* name;
    int32_t read;  // samples read before stepping back
    int32_t back;
    int32_t want_position;
    int16_t want_sample;
    bool reread;  // the minute had to be loaded again (without marker reporting)
  };
  const Case kCases[] = {
      {"within the minute", 7510, 5, 7505, 15010, false},
      {"to the start of the minute", 7510, 10, 7500, 15000, true},
      {"into the minute before", 7510, 20, 7490, 14980, true},
      {"before the start", 100, 200, 0, -1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemorySource source(rec);
    BeatEngine e;
    e.BeatEngineInit(&source, nullptr);
    for (int32_t i = 0; i < c.read; ++i) {
      e.BeatEngineNextSample(0);
      e.BeatEngineNextSample(1);
      e.BeatEngineNextSample(2);
    }
    const int reports = source.marker_reports;
    const int reads = source.minutes_read;
    EXPECT_EQ(e.BeatEngineStepBack(c.back), c.want_sample);
    EXPECT_EQ(e.ReadPosition(), c.want_position);
    EXPECT_EQ(source.minutes_read > reads, c.reread);
    EXPECT_EQ(source.marker_reports, reports);
    EXPECT_EQ(e.BeatEngineNextSample(1), rec.lead[1][static_cast<size_t>(c.want_position)]);
  }
}

TEST(BeatEngineSampleSource, MarkersOfAMinuteReadAgainAfterAStepBackAreNotReportedTwice) {
  Recording rec;
  rec.lead[0].assign(3 * kMinute, 0);
  rec.lead[1].assign(3 * kMinute, 0);
  MemorySource source(rec);
  BeatEngine e;
  e.BeatEngineInit(&source, nullptr);
  auto advance = [&](int n) {
    for (int i = 0; i < n; ++i) {
      e.BeatEngineNextSample(0);
      e.BeatEngineNextSample(1);
      e.BeatEngineNextSample(2);
    }
  };
  advance(7500 + 100);  // into minute 1: minutes 0 and 1 reported
  EXPECT_EQ(source.marker_reports, 2);
  e.BeatEngineStepBack(200);  // back into minute 0
  advance(100 + 7500 + 1);    // minute 1 again (no report), then minute 2 (reported)
  EXPECT_EQ(source.marker_reports, 3);
}

// Beat output
// The read position stays 0 in these tests, so a delay of -p writes a beat at position p.

TEST(BeatEngineOutput, ABeatNotAfterTheLastOneIsRefused) {
  BeatEngine e;
  e.BeatEngineInit(nullptr, nullptr);
  EXPECT_TRUE(e.BeatEngineAddBeat(-900, 0, 1, 0, 0));
  EXPECT_FALSE(e.BeatEngineAddBeat(-900, 1, 2, 0, 0));  // same position
  EXPECT_FALSE(e.BeatEngineAddBeat(-850, 1, 2, 0, 0));  // earlier
  EXPECT_FALSE(e.BeatEngineAddBeat(0, 1, 2, 0, 0));     // at the read position, long before
  EXPECT_EQ(e.Beats().GetSize(), 1);
  EXPECT_EQ(e.Refusals(), 3);
  EXPECT_TRUE(e.Templates().List(2, 0).empty());
  EXPECT_EQ(e.Beats().Count(1), 1);
  EXPECT_EQ(e.Beats().Count(15), 0);
}

TEST(BeatEngineOutput, KindsFamiliesAndTheClassCap) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t family;
    int32_t template_class;
    uint8_t want_class;
    bool want_entry;
  };
  const Case kCases[] = {
      {"normal", 0, 1, 3, 1, true},           {"ventricular", 1, 2, 0, 15, true},
      {"atypical", 2, 0, -1, 2, false},       {"artefact", 3, 3, 0, 5, true},
      {"undefined", 5, 1, 999, 22, true},     {"class 1000 is never indexed", 0, 1, 1000, 1, false},
      {"negative class", 0, 2, -1, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BeatEngine e;
    e.BeatEngineInit(nullptr, nullptr);
    ASSERT_TRUE(e.BeatEngineAddBeat(-500, c.kind, c.family, c.template_class, 1));
    EXPECT_EQ(e.Beats().GetAt(0).beat_class, c.want_class);
    const bool entry = EngineTemplates::IsValid(c.family, c.template_class) &&
                       !e.Templates().List(c.family, c.template_class).empty();
    EXPECT_EQ(entry, c.want_entry);
    if (entry) {
      EXPECT_EQ(e.Templates().Stats(c.family, c.template_class).flagged, 1);
    }
  }
}

TEST(BeatEngineOutput, UndoTakesBackTheLastBeatOrTheOneBeforeIt) {
  BeatEngine e;
  e.BeatEngineInit(nullptr, nullptr);
  EXPECT_FALSE(e.BeatEngineUndoBeat(0));  // nothing to take back
  // Even beats normal (family 1), odd beats ventricular (family 2).
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(e.BeatEngineAddBeat(-100 * (i + 1), i % 2, 1 + i % 2, 0, 0));
  EXPECT_FALSE(e.BeatEngineUndoBeat(1));
  const auto& normal = e.Templates().List(1, 0);
  const auto& ventricular = e.Templates().List(2, 0);
  ASSERT_EQ(normal.size(), 30u);
  ASSERT_EQ(ventricular.size(), 30u);
  EXPECT_EQ(ventricular.back(), 59);

  // The one before: beat 58 (normal) goes; beat 59 becomes beat 58 in its class.
  ASSERT_TRUE(e.BeatEngineUndoBeat(-1));
  EXPECT_EQ(e.Beats().GetSize(), 59);
  EXPECT_EQ(normal.size(), 29u);
  EXPECT_EQ(normal.back(), 56);
  EXPECT_EQ(ventricular.back(), 58);
  EXPECT_EQ(e.Templates().Stats(1, 0).normal, 29);
  EXPECT_EQ(e.Beats().GetAt(58).beat_class, 15);
  EXPECT_EQ(e.Beats().GetAt(58).position, 6000);

  // The history held the newest 50 beats; one went with the undo, 49 more still find their entries.
  for (int i = 0; i < 49; ++i) ASSERT_TRUE(e.BeatEngineUndoBeat(0));
  EXPECT_EQ(e.Beats().GetSize(), 10);
  EXPECT_EQ(normal.size() + ventricular.size(), 10u);
  // Beyond the history the beat goes but its class entry stays.
  ASSERT_TRUE(e.BeatEngineUndoBeat(0));
  EXPECT_EQ(e.Beats().GetSize(), 9);
  EXPECT_EQ(normal.size() + ventricular.size(), 10u);
}

// Template assignment

TEST(BeatEngineTemplates, TheThousandAndFirstClassOfAGroupIsNeverMade) {
  struct Case {
    const char* name;
    int32_t correlation;  // with the reference: 10000 goes to the normal group, 0 to the other
  };
  const Case kCases[] = {{"normal group", 10000}, {"other group", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BeatEngine e;
    e.BeatEngineInit(nullptr, nullptr);
    BeatEngine::BeatFeatures beat;
    beat.correlation = {c.correlation, c.correlation};
    for (int i = 0; i < 1000; ++i) {
      beat.amplitude = {1000 * (i + 1), 1000 * (i + 1)};  // no two alike
      const BeatEngine::Assignment a = e.AssignTemplateClassFor(beat);
      ASSERT_EQ(c.correlation ? a.n : a.v, i + 1);
    }
    beat.amplitude = {2000000, 2000000};
    const BeatEngine::Assignment a = e.AssignTemplateClassFor(beat);
    EXPECT_EQ(a.n, -1);
    EXPECT_EQ(a.v, -1);
    EXPECT_EQ(c.correlation ? e.NormalClassCount() : e.OtherClassCount(), 1000);
    if (c.correlation) {
      // A beat like an existing class still joins it.
      beat.amplitude = {5000, 5000};
      EXPECT_EQ(e.AssignTemplateClassFor(beat).n, 5);
    }
  }
}

TEST(BeatEngineTemplates, TooNoisyBeatsAreRefused) {
  BeatEngine e;
  e.BeatEngineInit(nullptr, nullptr);
  BeatEngine::BeatFeatures beat;
  beat.correlation = {1000, 1000};
  beat.amplitude = {300, 300};
  beat.noise_score = {6, 7};
  const BeatEngine::Assignment a = e.AssignTemplateClassFor(beat);
  EXPECT_TRUE(a.refused);
  EXPECT_EQ(a.n, 0);
  EXPECT_EQ(a.v, 0);
}

// Learning

TEST(BeatEngineLearning, LearnsSixteenBeatsOnACleanRhythm) {
  RhythmOptions o;
  o.minutes = 1;
  const Recording rec = MakeRhythm(o);
  BeatEngine e;
  RunEngine(rec, e);
  EXPECT_TRUE(e.LearningComplete());
  EXPECT_EQ(e.WantedLearningBeats(), 16);
  EXPECT_EQ(e.LearningPasses(), 1);
}

TEST(BeatEngineLearning, AfterFiveFailedPassesEightBeatsSuffice) {
  // Two shapes in pairs, on time, never give enough alike beats; a clean rhythm follows. (Two
  // shapes in turn are a bigeminy, which learning takes.)
  Recording rec;
  rec.lead[0].assign(static_cast<size_t>(6) * kMinute, 0);
  rec.lead[1].assign(rec.lead[0].size(), 0);
  const double rr = 60.0 * kRate / 72.0;
  int index = 0;
  for (double t = rr * 0.5; t < static_cast<double>(rec.lead[0].size()) - rr * 0.5; t += rr, ++index)
    AddBeat(rec, index / 2 % 2 == 1 ? VentricularShape() : NormalShape(), t, 1.0);
  RhythmOptions clean;
  clean.minutes = 2;
  const Recording tail = MakeRhythm(clean);
  for (int lead = 0; lead < 2; ++lead)
    rec.lead[lead].insert(rec.lead[lead].end(), tail.lead[lead].begin(), tail.lead[lead].end());
  BeatEngine e;
  RunEngine(rec, e);
  EXPECT_EQ(e.WantedLearningBeats(), 8);
  EXPECT_GE(e.LearningPasses(), 6);
  EXPECT_TRUE(e.LearningComplete());
}

// Pairs of two shapes fail pass after pass, as above, for the first six minutes. After a clean
// stretch the second lead turns over, and the shape is discarded within seconds; the pairs then
// come back for a minute and fail the relearning's passes before it completes on the clean rhythm.
// Learning shortens only when the five latest failures fall within half an hour: in a day, passes
// that failed hours before say nothing of the signal now.
TEST(BeatEngineLearning, OnlyFailuresWithinHalfAnHourShortenLearning) {
  struct Case {
    const char* name;
    int clean_minutes;
    int32_t wanted;
  };
  const Case kCases[] = {
      {"the earlier failures minutes before", 10, 8},
      {"the earlier failures an hour before", 60, 16},
  };
  BeatShape turned = NormalShape();
  BeatShape turned_other = VentricularShape();
  for (BeatShape* shape : {&turned, &turned_other})
    for (Wave& w : shape->lead[1]) w.mv = -w.mv;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recording rec;
    rec.lead[0].assign(static_cast<size_t>(6 + c.clean_minutes + 3) * kMinute, 0);
    rec.lead[1].assign(rec.lead[0].size(), 0);
    const double turn_at = (6.0 + c.clean_minutes) * kMinute;
    const double rr = 60.0 * kRate / 72.0;
    int index = 0;
    for (double t = rr * 0.5; t < static_cast<double>(rec.lead[0].size()) - rr * 0.5; t += rr, ++index) {
      const bool after_turn = t >= turn_at;
      const double since_turn = (t - turn_at) / kRate;
      const bool pairs = t < 6.0 * kMinute || (since_turn >= 8.0 && since_turn < 68.0);
      const bool other = pairs && index / 2 % 2 == 1;
      const BeatShape& shape =
          after_turn ? (other ? turned_other : turned) : (other ? VentricularShape() : NormalShape());
      AddBeat(rec, shape, t, 1.0);
    }
    BeatEngine e;
    RunEngine(rec, e);
    EXPECT_TRUE(e.LearningComplete());
    EXPECT_EQ(e.WantedLearningBeats(), c.wanted);
  }
}

TEST(BeatEngineLearning, ABeatAtARelearningIsStillWritten) {
  // Two minutes of one shape, then the second lead turns over: the learned shape no longer fits,
  // learning is discarded and done again. Every beat must still be written once, also the one
  // being measured when the learning was discarded (a lost beat reads as a pause).
  Recording rec;
  rec.lead[0].assign(static_cast<size_t>(5) * kMinute, 0);
  rec.lead[1].assign(rec.lead[0].size(), 0);
  BeatShape turned = NormalShape();
  for (Wave& w : turned.lead[1]) w.mv = -w.mv;
  const double rr = 60.0 * kRate / 72.0;
  int index = 0;
  for (double t = rr; t < static_cast<double>(rec.lead[0].size()) - rr;
       t += rr * (1.0 + 0.03 * std::sin(index++ * 0.7))) {
    AddBeat(rec, t < 2.0 * kMinute ? NormalShape() : turned, t, 1.0);
    rec.truth.push_back({static_cast<int32_t>(std::lround(t)), false});
  }
  BeatEngine e;
  const RunResult r = RunEngine(rec, e);
  ExpectSaneResult(r.output, static_cast<int32_t>(rec.lead[0].size()));
  EXPECT_GE(e.LearningPasses(), 2);
  // From the first beat written to the recording's end, each once.
  ASSERT_FALSE(r.output.beats.empty());
  const Score s =
      Compare(rec.truth, r.output.beats, beat_engine::MsToSamples(150), r.output.beats.front().position - 6);
  EXPECT_EQ(s.detected, s.reference);
  EXPECT_EQ(s.true_positive, s.detected);
}

// The second lead's beats turn over little by little from the second minute to the fourth, so
// that the shape followed drifts from the one learned on that lead alone. On a lead of the first's
// size that is a changed beat, learned again; on a lead under a third of the first's the drift is
// as likely the lead's noise and placement as the heart, and the learned shape stands.
TEST(BeatEngineLearning, OnlyALeadOfTellingSizeDriftingBringsARelearning) {
  struct Case {
    const char* name;
    double second_lead_scale;
    bool relearned;
  };
  const Case kCases[] = {
      {"second lead as large as the first", 1.6, true},
      {"second lead under a third of the first", 0.3, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recording rec;
    for (auto& lead : rec.lead) lead.assign(static_cast<size_t>(5) * kMinute, 0);
    const double rr = 60.0 * kRate / 72.0;
    for (double t = rr; t < static_cast<double>(rec.lead[0].size()) - rr; t += rr) {
      const double turned = std::clamp((t - kMinute) / (2.0 * kMinute), 0.0, 1.0);
      BeatShape shape = NormalShape();
      for (Wave& w : shape.lead[1]) w.mv *= c.second_lead_scale * (1.0 - 2.0 * turned);
      AddBeat(rec, shape, t, 1.0);
    }
    BeatEngine e;
    const RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, static_cast<int32_t>(rec.lead[0].size()));
    EXPECT_EQ(e.LearningPasses() > 1, c.relearned) << e.LearningPasses() << " learning passes";
  }
}

// Whole runs

TEST(BeatEngineRun, ARecordingShorterThanWarmUpAndLearningGivesNoBeatsAndStillFinishes) {
  struct Case {
    const char* name;
    size_t samples;
  };
  const Case kCases[] = {{"no whole minute", kMinute / 4}, {"nothing at all", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RhythmOptions o;
    o.minutes = 1;
    Recording rec = MakeRhythm(o);
    rec.lead[0].resize(c.samples);
    rec.lead[1].resize(c.samples);
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.output.deliveries, 1);
    EXPECT_TRUE(r.output.beats.empty());
    EXPECT_EQ(r.output.special, -1);
    EXPECT_FALSE(e.IsRunning());
  }
}

// At the recorder's gain and at others: four or eight times (7 and 14 mV complexes) and a fifth
// (0.35 mV, where a run not scaled to the rules' sizes found few ventricular beats); and in noise
// of 0.15 mV RMS on every sample, where noise reversing the slope on most samples left no beat
// to be classed ventricular.
TEST(BeatEngineRun, NormalRhythmWithVentricularBeatsIsFoundAndClassed) {
  struct Case {
    double gain;
    double noise_mv;  // uniform, either way
  };
  for (const Case c :
       {Case{1.0, 0.02}, Case{4.0, 0.08}, Case{8.0, 0.16}, Case{0.2, 0.004}, Case{1.0, 0.26}}) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", noise " << c.noise_mv << " mV");
    RhythmOptions o;
    o.minutes = 5;
    o.ventricular_every = 10;
    o.noise_mv = c.noise_mv;
    o.amplitude = c.gain;
    const Recording rec = MakeRhythm(o);
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, o.minutes * kMinute);
    // Scored after the warm-up and the first learning beat.
    const Score s = Compare(rec.truth, r.output.beats, 19, 15 * kRate);
    EXPECT_GT(s.Sensitivity(), 99.0);
    EXPECT_GT(s.PositivePredictivity(), 99.0);
    EXPECT_GT(s.VentricularSensitivity(), 95.0);
    EXPECT_GT(s.VentricularPredictivity(), 95.0);
    // Positions within one sample of the R peaks.
    int far = 0;
    for (const EngineBeat& b : r.output.beats) {
      const auto it =
          std::min_element(rec.truth.begin(), rec.truth.end(), [&](const TruthBeat& x, const TruthBeat& y) {
            return std::abs(x.position - b.position) < std::abs(y.position - b.position);
          });
      if (std::abs(it->position - b.position) > 2 && !it->ventricular) ++far;
    }
    EXPECT_EQ(far, 0);
  }
}

// A small QRS after a P wave nearly as tall, PR 150-170 ms: the P wave's slope crosses the
// threshold late after a beat, and the beat must still be placed on the QRS and called normal. The
// P waves of 0.33 mV reach about half the QRS's slope; a P wave on the first lead alone reaches 0.7
// of the QRS's slope on that lead; narrow P waves of 0.24 mV on both leads reach 0.7 of a 0.3 mV
// QRS's slope (the QRS half again as steep was asked for, and every beat written on the P wave). A
// notched P wave never falls quiet before its QRS: the QRS was taken into the P wave's peak.
TEST(BeatEngineRun, ASmallQrsAfterAsLargeAPWaveIsPlacedOnTheQrs) {
  struct Case {
    double rate_bpm;
    double p_mv;
    double pr_ms;
    double qrs_mv;
    double p_sigma_ms = 20;
    double second_p_share = 0.8;  // the P wave on the second lead, as a share of the first's
    double notch_ms = 0;          // a second hump of the P wave this long after its first
  };
  for (const Case c :
       {Case{60, 0.30, 160, 0.40}, Case{70, 0.30, 170, 0.40}, Case{60, 0.25, 170, 0.35},
        Case{60, 0.33, 160, 0.40}, Case{80, 0.33, 160, 0.40}, Case{75, 0.30, 150, 0.30, 14, 0.1},
        Case{80, 0.30, 150, 0.30, 14, 0.1}, Case{60, 0.24, 170, 0.30, 14, 0.8},
        Case{60, 0.28, 190, 0.40, 14, 0.8, 50}, Case{65, 0.25, 180, 0.32, 14, 0.8, 45}}) {
    SCOPED_TRACE(testing::Message() << c.rate_bpm << " bpm, P " << c.p_mv << " mV over " << c.p_sigma_ms
                                    << " ms, PR " << c.pr_ms << " ms");
    BeatShape shape{{{{c.p_mv, -c.pr_ms, c.p_sigma_ms},
                      {-0.04, -25, 8},
                      {c.qrs_mv, 0, 9},
                      {-0.10, 22, 9},
                      {0.15, 280, 50}},
                     {{c.second_p_share * c.p_mv, -c.pr_ms, c.p_sigma_ms + 2},
                      {0.8 * c.qrs_mv, 0, 10},
                      {-0.08, 24, 9},
                      {0.12, 280, 50}}}};
    if (c.notch_ms > 0)
      for (int lead = 0; lead < 2; ++lead)
        shape.lead[lead].push_back(
            {shape.lead[lead][0].mv, -c.pr_ms + c.notch_ms, shape.lead[lead][0].sigma_ms});
    Recording rec;
    const int minutes = 4;
    rec.lead[0].assign(static_cast<size_t>(minutes) * kMinute, 0);
    rec.lead[1].assign(static_cast<size_t>(minutes) * kMinute, 0);
    const double rr = 60.0 * kRate / c.rate_bpm;
    int index = 0;
    for (double t = rr; t < static_cast<double>(rec.lead[0].size()) - rr; ++index) {
      AddBeat(rec, shape, t, 1.0);
      rec.truth.push_back({static_cast<int32_t>(std::lround(t)), false});
      // Sinus arrhythmia: the long intervals are where the threshold has fallen lowest.
      t += rr * (1.0 + 0.12 * std::sin(index * 0.45));
    }
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, minutes * kMinute);
    const Score s = Compare(rec.truth, r.output.beats, 19, 15 * kRate);
    EXPECT_GT(s.Sensitivity(), 99.0);
    EXPECT_GT(s.PositivePredictivity(), 99.0);
    EXPECT_EQ(s.ventricular_positive, 0);
    // The first beat is left out: met before the detector knows a typical beat's slope, it may be
    // taken on its P wave once the run's gain has doubled these small complexes.
    int on_p_wave = 0;
    for (const EngineBeat& b : std::span(r.output.beats).subspan(1)) {
      const auto it =
          std::min_element(rec.truth.begin(), rec.truth.end(), [&](const TruthBeat& x, const TruthBeat& y) {
            return std::abs(x.position - b.position) < std::abs(y.position - b.position);
          });
      if (it->position - b.position > 10) ++on_p_wave;
    }
    EXPECT_EQ(on_p_wave, 0);
  }
}

// A wave inside a regular interval, nearly flat on the first lead and smaller than the QRS on the
// second (a tall T or P wave, a twitch on one lead), crosses the threshold and follows the QRS's
// shape on the second lead loosely: it was written as a normal beat between two normal ones.
TEST(BeatEngineRun, AWaveFlatOnOneLeadInsideARegularIntervalIsNoBeat) {
  struct Case {
    double first_mv;   // the wave's height on the first lead (its QRS: 1.3 mV)
    double second_mv;  // ... on the second (its QRS: 0.8 mV)
    double share;      // where it falls in the interval
  };
  for (const Case c : {Case{0.15, 0.90, 0.50}, Case{0.20, 0.85, 0.55}, Case{0.10, 1.00, 0.60}}) {
    SCOPED_TRACE(testing::Message() << c.first_mv << " / " << c.second_mv << " mV at " << c.share);
    RhythmOptions o;
    o.minutes = 4;
    o.rate_bpm = 60;
    Recording rec = MakeRhythm(o);
    const BeatShape wave{{{{c.first_mv, 0, 14}}, {{c.second_mv, 0, 14}}}};
    std::vector<int32_t> waves;
    for (size_t i = 12; i + 1 < rec.truth.size(); i += 6) {
      const double at = rec.truth[i].position + c.share * (rec.truth[i + 1].position - rec.truth[i].position);
      AddBeat(rec, wave, at, 1.0);
      waves.push_back(static_cast<int32_t>(std::lround(at)));
    }
    BeatEngine e;
    const RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, o.minutes * kMinute);
    const Score s = Compare(rec.truth, r.output.beats, 10, 15 * kRate);
    EXPECT_GT(s.Sensitivity(), 99.5);
    int written = 0;
    for (const EngineBeat& b : r.output.beats)
      for (const int32_t w : waves)
        if (std::abs(b.position - w) <= 10) ++written;
    EXPECT_EQ(written, 0) << "of " << waves.size() << " waves";
  }
}

// An electrode fault on the second lead inside a regular interval: a square pulse, then a step
// to a flat stretch that the baseline leaves only slowly, under a third of the interval before a QRS whose P
// wave on the first lead is large. The pulse was taken back as seen on one lead only; the step,
// with the P wave beside it on the first lead, was called ventricular, and its interval, measured
// from the pulse taken back, did not fill the rhythm's, so it stayed a beat.
TEST(BeatEngineRun, ABaselineStepAfterAPulseTakenBackIsNoBeat) {
  struct Case {
    double depth_mv;    // the pulse's and the step's on the second lead (its QRS: 0.8 mV)
    double step_share;  // where the step falls in the interval
  };
  for (const Case c : {Case{2.0, 0.68}, Case{1.8, 0.70}, Case{2.2, 0.70}}) {
    SCOPED_TRACE(testing::Message() << c.depth_mv << " mV, step at " << c.step_share);
    BeatShape shape = NormalShape();
    shape.lead[0][0] = {0.45, -200, 22};
    Recording rec;
    const int minutes = 4;
    rec.lead[0].assign(static_cast<size_t>(minutes) * kMinute, 0);
    rec.lead[1].assign(static_cast<size_t>(minutes) * kMinute, 0);
    const double rr = 60.0 * kRate / 66;
    for (double t = rr; t < static_cast<double>(rec.lead[0].size()) - rr; t += rr) {
      AddBeat(rec, shape, t, 1.0);
      rec.truth.push_back({static_cast<int32_t>(std::lround(t)), false});
    }
    const double depth = c.depth_mv * kUnitsPerMv;
    auto add = [&](int32_t at, double v) {
      if (at < static_cast<int32_t>(rec.lead[1].size()))
        rec.lead[1][static_cast<size_t>(at)] =
            beat_engine::Sat16(static_cast<int64_t>(std::lround(rec.lead[1][static_cast<size_t>(at)] + v)));
    };
    std::vector<int32_t> steps;
    for (size_t i = 12; i + 1 < rec.truth.size(); i += 8) {
      const int32_t from = rec.truth[i].position;
      const int32_t interval = rec.truth[i + 1].position - from;
      const int32_t pulse = from + interval * 40 / 100;
      const int32_t step = from + static_cast<int32_t>(c.step_share * interval);
      for (int32_t k = pulse; k < pulse + 10; ++k) add(k, -depth);
      // The step recovers with a time constant of two seconds.
      for (int32_t k = step; k < step + 8 * kRate; ++k)
        add(k, -depth * std::exp(-(k - step) / (2.0 * kRate)));
      steps.push_back(step);
    }
    BeatEngine e;
    const RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, minutes * kMinute);
    const Score s = Compare(rec.truth, r.output.beats, 10, 15 * kRate);
    EXPECT_GT(s.Sensitivity(), 99.5);
    int written = 0;
    for (const EngineBeat& b : r.output.beats)
      for (const int32_t at : steps)
        if (std::abs(b.position - at) <= 10) ++written;
    EXPECT_EQ(written, 0) << "of " << steps.size() << " steps";
  }
}

TEST(BeatEngineRun, TwoRunsOnTheSameRecordingGiveIdenticalResults) {
  RhythmOptions o;
  o.minutes = 4;
  o.ventricular_every = 7;
  o.noise_mv = 0.05;
  const Recording rec = MakeRhythm(o);
  BeatEngine reused;
  const RunResult first = RunEngine(rec, reused);
  const RunResult second = RunEngine(rec, reused);
  BeatEngine fresh;
  const RunResult third = RunEngine(rec, fresh);
  ASSERT_FALSE(first.output.beats.empty());
  EXPECT_EQ(first.output.beats, second.output.beats);
  EXPECT_EQ(first.output.beats, third.output.beats);
  for (int family : {0, 1, 3}) {
    EXPECT_EQ(first.output.lists[family], second.output.lists[family]);
    EXPECT_EQ(first.output.lists[family], third.output.lists[family]);
  }
  EXPECT_EQ(first.output.special, third.output.special);
}

TEST(BeatEngineRun, FlatClippedAndNoisyChannelsGiveNoGarbage) {
  struct Case {
    const char* name;
    int16_t (*sample)(int64_t);
  };
  const Case kCases[] = {
      {"flat zero", [](int64_t) -> int16_t { return 0; }},
      {"flat offset", [](int64_t) -> int16_t { return -20000; }},
      {"clipped square wave", [](int64_t i) -> int16_t { return (i / 40) % 2 ? 32767 : -32768; }},
      {"clipped spikes", [](int64_t i) -> int16_t { return i % 97 < 2 ? 32767 : -32768; }},
      {"full-scale noise",
       [](int64_t i) -> int16_t {
         uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
         x ^= x >> 13;
         x *= 0x5bd1e995u;
         return static_cast<int16_t>(x >> 16);
       }},
      {"small noise",
       [](int64_t i) -> int16_t {
         uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
         x ^= x >> 15;
         return static_cast<int16_t>(static_cast<int>(x % 200) - 100);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Recording rec = Pattern(6, c.sample);
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    EXPECT_TRUE(r.finished);
    ExpectSaneResult(r.output, 6 * kMinute);
  }
}

TEST(BeatEngineRun, OneAnalysedChannelAndMixedLeads) {
  RhythmOptions o;
  o.minutes = 3;
  o.ventricular_every = 9;
  struct Case {
    const char* name;
    int channels;
    bool flat_second;
    bool clipped_second;
  };
  const Case kCases[] = {{"one analysed channel", 1, false, false},
                         {"second lead flat", 2, true, false},
                         {"second lead overdriven into clipping", 2, false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recording rec = MakeRhythm(o);
    rec.analysed_channels = c.channels;
    if (c.flat_second) std::fill(rec.lead[1].begin(), rec.lead[1].end(), int16_t{0});
    if (c.clipped_second)
      for (auto& x : rec.lead[1]) x = beat_engine::Sat16(int64_t{x} * 300);
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, o.minutes * kMinute);
    const Score s = Compare(rec.truth, r.output.beats, 19, 15 * kRate);
    EXPECT_GT(s.Sensitivity(), 97.0);
    EXPECT_GT(s.PositivePredictivity(), 97.0);
  }
}

TEST(BeatEngineRun, ConsolidationKeepsAtMostThirteenNormalClasses) {
  // Twenty-four beat sizes, each too far from the others to share a class, make many normal
  // classes during the run.
  RhythmOptions o;
  o.minutes = 4;
  o.amplitude_cycle = 24;
  // Large enough that the run's gain, which shrinks a recording to a quarter at most, leaves them
  // apart.
  o.amplitude = 3.0;
  const Recording rec = MakeRhythm(o);
  BeatEngine e;
  RunResult r = RunEngine(rec, e);
  ExpectSaneResult(r.output, o.minutes * kMinute);
  EXPECT_GT(e.NormalClassCount(), 13);
  int normal_classes = 0;
  for (const auto& list : r.output.lists[0]) normal_classes += list.empty() ? 0 : 1;
  EXPECT_GE(normal_classes, 1);
  EXPECT_LE(normal_classes, 13);
  // After consolidation all artefact beats sit in artefact class 0, in beat order.
  const auto& artefacts = r.output.lists[3][0];
  EXPECT_TRUE(std::is_sorted(artefacts.begin(), artefacts.end()));
  for (size_t k = 1; k < r.output.lists[3].size(); ++k) EXPECT_TRUE(r.output.lists[3][k].empty());
}

TEST(BeatEngineRun, BeatsAroundAFiveMinuteFlatLineKeepTheirPositions) {
  // 2 minutes of rhythm, 5 minutes of disconnected leads, 2 minutes of rhythm: more samples
  // without a beat than a 16-bit counter holds.
  RhythmOptions o;
  o.minutes = 2;
  const Recording part = MakeRhythm(o);
  Recording rec;
  const int32_t gap = 5 * kMinute;
  for (int lead = 0; lead < 2; ++lead) {
    rec.lead[lead] = part.lead[lead];
    rec.lead[lead].resize(rec.lead[lead].size() + static_cast<size_t>(gap), 0);
    rec.lead[lead].insert(rec.lead[lead].end(), part.lead[lead].begin(), part.lead[lead].end());
  }
  rec.truth = part.truth;
  for (const TruthBeat& b : part.truth) rec.truth.push_back({b.position + 2 * kMinute + gap, b.ventricular});
  BeatEngine e;
  RunResult r = RunEngine(rec, e);
  ExpectSaneResult(r.output, 9 * kMinute);
  const Score s = Compare(rec.truth, r.output.beats, 19, 15 * kRate);
  EXPECT_GT(s.Sensitivity(), 98.0);
  EXPECT_EQ(s.detected, s.true_positive);  // nothing written into the gap
  // The last beat before the gap is written once the first beat after it is known.
  const int32_t last_before = part.truth.back().position;
  const bool written = std::any_of(r.output.beats.begin(), r.output.beats.end(), [&](const EngineBeat& b) {
    return std::abs(b.position - last_before) <= 2;
  });
  EXPECT_TRUE(written);
}

TEST(BeatEngineRun, ABaselineOffsetGivesNoFalseBeatWhereLearningRewinds) {
  for (const int offset : {0, 800, -2000}) {
    SCOPED_TRACE(offset);
    RhythmOptions o;
    o.minutes = 2;
    Recording rec = MakeRhythm(o);
    for (auto& lead : rec.lead)
      for (auto& x : lead) x = beat_engine::Sat16(int64_t{x} + offset);
    BeatEngine e;
    RunResult r = RunEngine(rec, e);
    const Score s = Compare(rec.truth, r.output.beats, 19);
    EXPECT_EQ(s.detected, s.true_positive);
    EXPECT_GT(s.true_positive, 0);
  }
}

// The recording's end

namespace {

// Two minutes of sinus rhythm at 75 a minute ending in the beats of `last` ('N' normal, 'V' a
// ventricular beat at 0.6 of the interval, the next beat 1.4 intervals after it), the last of them
// `last_ms` before the recording's end; `count` beats in all, silence before them (0: from the start).
Recording EndingWith(const std::string& last, double last_ms, size_t count = 0) {
  Recording rec;
  for (auto& lead : rec.lead) lead.assign(static_cast<size_t>(2) * kMinute, 0);
  const double rr = 0.8 * kRate;
  std::vector<TruthBeat> backwards;
  double t = static_cast<double>(rec.lead[0].size()) - last_ms * kRate / 1000.0;
  for (size_t k = 0; t > rr / 2 && (count == 0 || k < count); ++k) {
    auto ventricular = [&](size_t back) { return back < last.size() && last[last.size() - 1 - back] == 'V'; };
    AddBeat(rec, ventricular(k) ? VentricularShape() : NormalShape(), t, 1.0);
    backwards.push_back({static_cast<int32_t>(std::lround(t)), ventricular(k)});
    t -= ventricular(k) ? 0.6 * rr : ventricular(k + 1) ? 1.4 * rr : rr;
  }
  rec.truth.assign(backwards.rbegin(), backwards.rend());
  return rec;
}

// The written beat nearest to a position; beats is not empty.
const EngineBeat& NearestBeat(const std::vector<EngineBeat>& beats, int32_t position) {
  return *std::min_element(beats.begin(), beats.end(), [&](const EngineBeat& a, const EngineBeat& b) {
    return std::abs(a.position - position) < std::abs(b.position - position);
  });
}

// A truth beat is written within 40 ms with its class; one whose QRS the end cuts is not written.
::testing::AssertionResult WrittenAsTheTruth(const TruthBeat& t, const std::vector<EngineBeat>& beats,
                                             bool cut) {
  if (beats.empty()) return ::testing::AssertionFailure() << "no beat written";
  const EngineBeat& nearest = NearestBeat(beats, t.position);
  const int32_t distance = std::abs(nearest.position - t.position);
  const uint8_t wanted = t.ventricular ? EngineBeatList::kClassVentricular : EngineBeatList::kClassNormal;
  const bool right = cut ? distance > beat_engine::MsToSamples(150)
                         : distance <= beat_engine::MsToSamples(40) && nearest.beat_class == wanted;
  if (right) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (cut ? "cut " : "") << "beat at " << t.position << " of class " << int{wanted}
         << ": written nearest is " << nearest.position << " of class " << int{nearest.beat_class};
}

// The truth beats from `from` on against the beats written, those from cut_from on cut by the end.
void ExpectWrittenWithTheirClass(const std::vector<TruthBeat>& truth, const std::vector<EngineBeat>& beats,
                                 int32_t from, int32_t cut_from) {
  int scored = 0;
  for (const TruthBeat& t : truth) {
    if (t.position < from) continue;
    scored += t.position < cut_from ? 1 : 0;
    EXPECT_TRUE(WrittenAsTheTruth(t, beats, t.position >= cut_from));
  }
  EXPECT_GE(scored, 2);
}

}  // namespace

TEST(BeatEngineEnd, TheLastBeatsAreWrittenWithTheirClassAndNothingPastTheEnd) {
  struct Case {
    const char* name;
    const char* last;
    double last_ms;
    bool cut;  // the last beat's QRS is cut by the end
  };
  const Case kCases[] = {
      {"normal beat 700 ms before the end", "N", 700, false},
      {"normal beat 300 ms before the end", "N", 300, false},
      {"normal beat 100 ms before the end", "N", 100, false},
      {"ventricular beat 300 ms before the end", "V", 300, false},
      {"ventricular beat 100 ms before the end", "V", 100, false},
      {"normal beat after a ventricular one, 100 ms before the end", "VN", 100, false},
      {"normal beat whose QRS the end cuts", "N", 16, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Recording rec = EndingWith(c.last, c.last_ms);
    const auto samples = static_cast<int32_t>(rec.lead[0].size());
    BeatEngine e;
    const RunResult r = RunEngine(rec, e);
    // Beats strictly inside the recording among the checks.
    ExpectSaneResult(r.output, samples);
    ExpectWrittenWithTheirClass(rec.truth, r.output.beats, samples - 3 * kRate,
                                c.cut ? rec.truth.back().position : samples);
  }
}

// A copy's last beats are written alike whether the next copy follows them or the recording ends.
TEST(BeatEngineEnd, TheLastBeatsOfEveryCopyAreWritten) {
  const Recording one = EndingWith("VN", 100);
  constexpr int kCopies = 3;
  const Recording rec = Repeat(one, kCopies);
  BeatEngine e;
  const RunResult r = RunEngine(rec, e);
  const auto copy_samples = static_cast<int32_t>(one.lead[0].size());
  ExpectSaneResult(r.output, kCopies * copy_samples);
  std::vector<TruthBeat> truth;
  for (int copy = 0; copy < kCopies; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy + 1));
    truth.clear();
    for (const TruthBeat& t : one.truth) truth.push_back({t.position + copy * copy_samples, t.ventricular});
    const int32_t end = (copy + 1) * copy_samples;
    ExpectWrittenWithTheirClass(truth, r.output.beats, end - 3 * kRate, end);
  }
}

// Learning that the recording's last beat completes, processed past the end, goes back over the
// recording as anywhere else: every beat is written.
TEST(BeatEngineEnd, LearningCompletedByTheLastBeatStillWritesEveryBeat) {
  constexpr size_t kLearningBeats = 16;
  const Recording rec = EndingWith("N", 100, kLearningBeats);
  BeatEngine e;
  const RunResult r = RunEngine(rec, e);
  ExpectSaneResult(r.output, static_cast<int32_t>(rec.lead[0].size()));
  EXPECT_TRUE(e.LearningComplete());
  EXPECT_EQ(e.WantedLearningBeats(), static_cast<int32_t>(kLearningBeats));
  EXPECT_EQ(e.LearningPasses(), 1);
  const Score s = Compare(rec.truth, r.output.beats, beat_engine::MsToSamples(40));
  EXPECT_EQ(s.reference, static_cast<int>(kLearningBeats));
  EXPECT_EQ(s.true_positive, s.reference);
  EXPECT_EQ(s.detected, s.reference);
}

namespace {

// Four minutes of sinus rhythm at 75 a minute whose second lead turns over `turned_beats` beats
// before the rhythm stops, `silent_ms` before the recording's end: the learned shape no longer fits
// those beats, and the learning is discarded and done again on them.
Recording TurningBeforeTheEnd(int turned_beats, double silent_ms) {
  Recording rec;
  for (auto& lead : rec.lead) lead.assign(static_cast<size_t>(4) * kMinute, 0);
  BeatShape turned = NormalShape();
  for (Wave& w : turned.lead[1]) w.mv = -w.mv;
  const double rr = 0.8 * kRate;
  const double last = static_cast<double>(rec.lead[0].size()) - silent_ms * kRate / 1000.0;
  const auto count = static_cast<int>((last - rr / 2) / rr);
  for (int k = 0; k <= count; ++k) {
    const double t = last - (count - k) * rr;
    AddBeat(rec, count - k < turned_beats ? turned : NormalShape(), t, 1.0);
    rec.truth.push_back({static_cast<int32_t>(std::lround(t)), false});
  }
  return rec;
}

}  // namespace

// A relearning that the recording's end cuts short, before it has found the beats it wants, still
// writes every beat to the end: on the beats it did learn, or on the shape followed until then when
// it learned none. Before, everything from the discard on was lost. When the discard falls on the
// last beat, processed in the padding after the end, the rewind goes back only a few samples: the
// analysis then read the last minute a second time and wrote 75 beats past the end.
TEST(BeatEngineEnd, ARelearningCutShortByTheEndStillWritesEveryBeat) {
  struct Case {
    const char* name;
    int turned_beats;
    double silent_ms;
    int passes;  // a pass is counted from its first beat: one that ends before it has none
  };
  const Case kCases[] = {
      {"the shape turns 20 beats before the end", 20, 300, 2},
      {"the shape turns 14 beats before the end", 14, 300, 2},
      {"the shape turns 11 beats before 5 s of silence", 11, 5000, 1},
      {"the shape turns 11 beats before the end, the last 192 ms before it", 11, 192, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Recording rec = TurningBeforeTheEnd(c.turned_beats, c.silent_ms);
    BeatEngine e;
    const RunResult r = RunEngine(rec, e);
    ExpectSaneResult(r.output, static_cast<int32_t>(rec.lead[0].size()));
    EXPECT_GE(e.LearningPasses(), c.passes);
    EXPECT_TRUE(e.LearningComplete());
    ASSERT_FALSE(r.output.beats.empty());
    const Score s =
        Compare(rec.truth, r.output.beats, beat_engine::MsToSamples(40), r.output.beats.front().position - 6);
    EXPECT_EQ(s.detected, s.reference);
    EXPECT_EQ(s.true_positive, s.reference);
    EXPECT_EQ(s.ventricular_positive, 0);
    EXPECT_NEAR(r.output.beats.back().position, rec.truth.back().position, beat_engine::MsToSamples(40));
  }
}
