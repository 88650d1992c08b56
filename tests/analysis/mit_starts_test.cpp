#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cmp_writer.h"
#include "support/mit_ec57.h"
#include "support/mit_whole_analysis.h"
#include "support/test_files.h"
#include "support/wfdb_record.h"

namespace coretest {
namespace {

const std::filesystem::path kStartsMitdb = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";

// The same heart from another phase of the 125 Hz grid: a record with its first n source samples
// left out, n = 0..8, through the whole analysis. No start may find a tachycardia the reference
// does not have, and no start may detect or call ventricular or supraventricular beats more than
// 2 points apart from another: a finding must not hang on where a recorder's samples happened to
// fall. Premature beats close to the prematurity limit are what the supraventricular figures watch.
TEST(MitStarts, TheCallsDoNotDependOnWhereTheSamplesFall) {
  if (!std::filesystem::exists(kStartsMitdb / "100.hea"))
    GTEST_SKIP() << "no MIT-BIH records in " << kStartsMitdb;
  for (const char* name : {"100", "100s", "800"}) {
    SCOPED_TRACE(name);
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (std::string(name) + ".atr"));
    const std::filesystem::path folder = testsupport::MakeTestDir(std::string("mitstarts") + name);
    // QRS Se, QRS +P, ventricular Se and +P, supraventricular Se and +P: lowest and highest over
    // the starts; a figure without beats to count is 100.
    std::array<double, 6> lowest{100, 100, 100, 100, 100, 100};
    std::array<double, 6> highest{0, 0, 0, 0, 0, 0};
    const auto percent = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 100.0; };
    for (int start = 0; start <= 8; ++start) {
      SCOPED_TRACE(start);
      const MitWholeAnalysis result = RunMitWholeAnalysis(record, annotations, start, 1, folder);
      EXPECT_EQ(result.ventricular_tachycardias, 0);
      const testsupport::MitScore& s = result.score;
      if (s.reference == 0) continue;
      const testsupport::MitSupraventricularScore& sv = result.supraventricular_score;
      const std::array<double, 6> figures{s.Sensitivity(),
                                          s.PositivePredictivity(),
                                          s.ventricular_reference > 0 ? s.VentricularSensitivity() : 100.0,
                                          s.ventricular_true_positive + s.ventricular_false_positive > 0
                                              ? s.VentricularPredictivity()
                                              : 100.0,
                                          percent(sv.true_positive, sv.true_positive + sv.false_negative),
                                          percent(sv.true_positive, sv.true_positive + sv.false_positive)};
      for (size_t k = 0; k < figures.size(); ++k) {
        lowest[k] = std::min(lowest[k], figures[k]);
        highest[k] = std::max(highest[k], figures[k]);
      }
    }
    for (size_t k = 0; k < lowest.size(); ++k)
      EXPECT_LE(highest[k] - lowest[k], 2.0) << "figure " << k << " (QRS Se, QRS +P, V Se, V +P, S Se, S +P)";
  }
}

// Frequent ventricular ectopy (208a: uniform PVCs, couplets in a bigeminal pattern, fusion beats;
// no tachycardia) from every phase of the 125 Hz grid, as the program decodes it, and once more
// with a recorder's few units of noise: the narrow normal beats between the PVCs stay normal (at
// most 0.5 % called ventricular), so no start finds a tachycardia and the ventricular calls hold at
// 99 / 99. A day of copies of every start takes minutes and is mit_accuracy --starts's.
TEST(MitStarts, FrequentVentricularEctopyMakesNoTachycardiaAtAnyStart) {
  if (!std::filesystem::exists(kStartsMitdb / "208a.hea"))
    GTEST_SKIP() << "no MIT-BIH record 208a in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "208a");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "208a.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts208a");
  for (int start = 0; start <= 8; ++start) {
    const MitStartRecording recording = MitRecordingAtStart(record, annotations, start);
    for (const bool noisy : {false, true}) {
      SCOPED_TRACE(testing::Message() << "start " << start << (noisy ? ", noise" : ""));
      const MitWholeAnalysis result = RunMitWholeAnalysis(
          noisy ? WithMitNoise(recording, static_cast<uint32_t>(start + 1), 2) : recording, 1, folder);
      const testsupport::MitScore& s = result.score;
      EXPECT_EQ(result.ventricular_tachycardias, 0);
      EXPECT_GE(s.VentricularSensitivity(), 99.0);
      EXPECT_GE(s.VentricularPredictivity(), 99.0);
      // Of the normal beats scored (after the first 5 minutes), and of all of them.
      EXPECT_GT(s.normal_reference, 400);
      EXPECT_LE(200 * s.normal_called_ventricular, s.normal_reference)
          << s.normal_called_ventricular << " of " << s.normal_reference
          << " scored normal beats called ventricular";
      const testsupport::MitScore& all = result.score_from_start;
      EXPECT_GT(all.normal_reference, 690);
      EXPECT_LE(200 * all.normal_called_ventricular, all.normal_reference)
          << all.normal_called_ventricular << " of " << all.normal_reference
          << " normal beats called ventricular";
    }
  }
}

// Record 223 holds two long ventricular tachycardias (97 and 67 beats, at 9:38 and 17:23) whose
// complexes alternate between a tall upright and a small biphasic shape near the normal beat's.
// Called every second beat normal, they would read as bigeminy; from every phase of the grid both
// are reported as tachycardias, and most ventricular beats of the record are found.
TEST(MitStarts, AnAlternatingTachycardiaIsReportedAtEveryStart) {
  if (!std::filesystem::exists(kStartsMitdb / "223.hea"))
    GTEST_SKIP() << "no MIT-BIH record 223 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "223");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "223.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts223");
  for (const int start : {0, 3, 7}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const MitWholeAnalysis result = RunMitWholeAnalysis(record, annotations, start, 1, folder);
    EXPECT_GE(result.ventricular_tachycardias, 2);
    EXPECT_GE(result.score.VentricularSensitivity(), 60.0);
    EXPECT_GE(result.score.VentricularPredictivity(), 99.0);
  }
}

// Record 203 (atrial fibrillation, multiform PVCs, runs of 3 to 9 beats). The rules compare a beat
// with the last normal one, so once one beat of a run passed as normal the next was compared with
// that run beat and the rest of the run passed too; and the run beats the rules did call
// ventricular went normal with the majority of a near-normal class, as only calls premature against
// the interval after them kept their call, which inside a run is as short as the one before. Over
// starts 0, 3 and 8: 66 % of the ventricular beats and 9 of the 51 runs were found.
TEST(MitStarts, RunsInAtrialFibrillationKeepTheirLaterBeats) {
  if (!std::filesystem::exists(kStartsMitdb / "203.hea"))
    GTEST_SKIP() << "no MIT-BIH record 203 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "203");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "203.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts203");
  testsupport::MitScore beats;
  int runs = 0;
  int found = 0;
  for (const int start : {0, 3, 8}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const testsupport::MitEc57Score s = ScoreMitRecordEc57(record, annotations, start, false, folder);
    EXPECT_GE(s.beats.VentricularPredictivity(), 80.0);
    EXPECT_TRUE(s.false_tachycardias.empty());
    testsupport::AddMitScore(beats, s.beats);
    runs += static_cast<int>(s.runs.size());
    found += s.RunsFound();
  }
  EXPECT_GE(beats.VentricularSensitivity(), 69.5)
      << beats.ventricular_true_positive << " found, " << beats.ventricular_false_negative << " missed";
  EXPECT_GE(found, 17) << "of " << runs << " runs";
}

// Record 208 (uniform PVCs, couplets, fusion beats; no ventricular run in its reference). Its
// normal beats fit the learned shape only loosely on the first lead (r near 0.85), and from starts 2
// and 6 the early normal beat after a fusion beat and a couplet at 18:43 was called ventricular as
// "unlike the shape" though it fit no worse than the normal beat before it: a false tachycardia.
TEST(MitStarts, ANormalBeatAfterACoupletMakesNoTachycardia) {
  if (!std::filesystem::exists(kStartsMitdb / "208.hea"))
    GTEST_SKIP() << "no MIT-BIH record 208 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "208");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "208.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts208");
  for (const int start : {2, 6}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const MitWholeAnalysis result = RunMitWholeAnalysis(record, annotations, start, 1, folder);
    EXPECT_EQ(result.ventricular_tachycardias, 0);
    EXPECT_GE(result.score.VentricularSensitivity(), 99.0);
  }
}

// In 124 (right bundle branch block, junctional and idioventricular beats) the learned shape is
// taken on other beats from some starts, and the dominant rhythm is called ventricular for minutes
// until the engine relearns it; its class then looks like the normal class found later. From start 2
// that class outnumbered the normal one and turned it, and 258 normal beats were called ventricular.
// From start 5 learning took the wider escape beats and the class's likeness with the dominant
// normal class fell just short at whole samples: 207 normal beats were called ventricular and a
// tachycardia of three and a half minutes was reported.
TEST(MitStarts, TheDominantRhythmLearnedLateStaysNormal) {
  if (!std::filesystem::exists(kStartsMitdb / "124.hea"))
    GTEST_SKIP() << "no MIT-BIH record 124 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "124");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "124.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts124");
  for (const int start : {2, 5}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const MitWholeAnalysis result = RunMitWholeAnalysis(record, annotations, start, 1, folder);
    EXPECT_LE(result.score.ventricular_false_positive, 20);
    EXPECT_GE(result.score.VentricularSensitivity(), 90.0);
  }
}

// In 207 an idioventricular rhythm of about 100 escape beats (E) follows minutes of bundle branch
// block rhythm. Thirty of them called ventricular made the engine relearn on them, and the rest of
// the rhythm was called normal at most starts (ventricular Se 38 at start 0). At every start they
// stay ventricular.
TEST(MitStarts, AnIdioventricularRhythmStaysVentricularAtEveryStart) {
  if (!std::filesystem::exists(kStartsMitdb / "207.hea"))
    GTEST_SKIP() << "no MIT-BIH record 207 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "207");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "207.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts207");
  for (const int start : {0, 3, 7}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    // Scored as the standard does: the flutter waves before the rhythm are left out.
    const testsupport::MitEc57Score score =
        ScoreMitWholeAnalysisEc57(MitRecordingAtStart(record, annotations, start), folder);
    EXPECT_GE(score.beats.VentricularSensitivity(), 90.0);
    EXPECT_GE(score.beats.VentricularPredictivity(), 95.0);
    EXPECT_TRUE(score.false_tachycardias.empty());
  }
}

// In 201 aberrated atrial premature beats (a), very early and smaller than the normal beat on both
// leads, were called ventricular: 74 false ventricular beats at start 0 (+P 71). At every start
// most of them stay supraventricular.
TEST(MitStarts, AberratedAtrialBeatsAreNotCalledVentricular) {
  if (!std::filesystem::exists(kStartsMitdb / "201.hea"))
    GTEST_SKIP() << "no MIT-BIH record 201 in " << kStartsMitdb;
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "201");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "201.atr");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts201");
  for (const int start : {0, 3, 7}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const testsupport::MitEc57Score score =
        ScoreMitWholeAnalysisEc57(MitRecordingAtStart(record, annotations, start), folder);
    EXPECT_GE(score.beats.VentricularPredictivity(), 80.0);
    EXPECT_GE(score.beats.VentricularSensitivity(), 88.0);
  }
}

// A relearning that the record's end cut short lost everything from the discard on, at some starts
// of the sample grid only: 106 ended 67 s early at start 0, 108 up to 113 s at starts 2, 4, 6, 7
// and 8, 114 15 s at starts 0 and 3. At every start the final beat list reaches the end: its last
// beat within 2 s of it.
// Record 108: a QRS of about 0.3 mV after P waves nearly as large and a long P-R interval. A beat
// written 100 to 300 ms before a reference beat and matching none lies on that beat's P wave. From
// every third phase of the grid most beats are written on the QRS, also where the P wave reaches
// more than two thirds of the typical beat's slope (33 to 36 beats on a P wave and +P 95.1-95.3 %
// when only a complex under two thirds of it was watched). Record 208a's wide PVCs have a
// steep deflection about 80 ms after a slower first one: from every phase at most 5 of them are
// written more than 40 ms after their reference (on the later deflection).
TEST(MitStarts, BeatsAreWrittenOnTheQrsNotOnTheirPWave) {
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsqrs");
  for (const std::string name : {"108", "208a"}) {
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(kStartsMitdb / (name + ".hea")))
      GTEST_SKIP() << "no MIT-BIH record " << name << " in " << kStartsMitdb;
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (name + ".atr"));
    for (int start = 0; start <= 8; start += name == "108" ? 3 : 1) {
      SCOPED_TRACE(testing::Message() << "start " << start);
      const MitStartRecording recording = MitRecordingAtStart(record, annotations, start);
      const MitWholeAnalysis result = RunMitWholeAnalysis(recording, 1, folder);
      std::vector<testsupport::MitReference> beats;
      for (const testsupport::MitReference& r : recording.references)
        if (testsupport::GroupOfMitLabel(r.label) != testsupport::MitLabelGroup::kNotABeat)
          beats.push_back(r);
      const int32_t window = testsupport::kMitMatchWindowSamples;
      int on_p_wave = 0;
      int late_ventricular = 0;
      for (const testsupport::MitDetection& d : result.detections) {
        const auto next =
            std::lower_bound(beats.begin(), beats.end(), d.position,
                             [](const testsupport::MitReference& r, int32_t p) { return r.position < p; });
        const bool before_next = next != beats.end() && next->position - d.position <= window;
        const bool after_previous = next != beats.begin() && d.position - std::prev(next)->position <= window;
        if (!before_next && !after_previous && next != beats.end() &&
            next->position - d.position <= testsupport::kSampleRateHz * 3 / 10)
          ++on_p_wave;
        if (after_previous && !before_next && std::prev(next)->label == 'V' &&
            d.position - std::prev(next)->position > testsupport::kSampleRateHz * 4 / 100)
          ++late_ventricular;
      }
      std::printf(
          "[ figures  ] %s start %d: %d beats on a P wave, %d ventricular beats late, QRS +P %.2f %%\n",
          name.c_str(), start, on_p_wave, late_ventricular, result.score.PositivePredictivity());
      if (name == "108") {
        EXPECT_LT(on_p_wave, 32);
        EXPECT_GE(result.score.PositivePredictivity(), 95.35);
      } else {
        EXPECT_LE(late_ventricular, 5);
      }
    }
  }
}

// Record 108: where the P-R interval outlasts the wait before a beat is processed, the P wave was
// written as a beat of its own and its QRS missed or written beside it. Over the nine phases of the
// grid the old engine wrote 549 beats matching no reference and missed 237 (786 faults, 79 to 96 a
// start); 485 and 213 now.
TEST(MitStarts, APWaveProcessedBeforeItsQrsIsNotWrittenAsABeat) {
  if (!std::filesystem::exists(kStartsMitdb / "108.hea"))
    GTEST_SKIP() << "no MIT-BIH record 108 in " << kStartsMitdb;
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartspwave");
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / "108");
  const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / "108.atr");
  int faults = 0;
  for (int start = 0; start <= 8; ++start) {
    const MitWholeAnalysis result =
        RunMitWholeAnalysis(MitRecordingAtStart(record, annotations, start), 1, folder);
    std::printf("[ figures  ] 108 start %d: %d false beats, %d missed\n", start, result.score.false_positive,
                result.score.false_negative);
    faults += result.score.false_positive + result.score.false_negative;
  }
  EXPECT_LT(faults, 740);
}

// A detection the classifier doubted for noisy leads goes when its two intervals add up to a
// reference interval. Record 203 (atrial fibrillation at 140-200 a minute, multiform PVCs, noisy
// leads): two irregular intervals often add up to one, and 29 to 49 real beats a start were taken
// back so (Se 98.0-98.8 %); a beat of full size on both leads now stays. Record 108's doubted
// detections are spikes on one lead and P waves, small on the other lead: they still go (+P as
// before, 95.1-95.5 %).
TEST(MitStarts, BeatsDoubtedInAtrialFibrillationAreKeptSpikesAreNot) {
  struct Case {
    const char* name;
    double min_sensitivity;
    double min_predictivity;
  };
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsdoubted");
  for (const Case& c : {Case{"203", 99.0, 98.3}, Case{"108", 97.7, 95.0}}) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(kStartsMitdb / (name + ".hea")))
      GTEST_SKIP() << "no MIT-BIH record " << name << " in " << kStartsMitdb;
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (name + ".atr"));
    for (const int start : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "start " << start);
      const testsupport::MitEc57Score s = ScoreMitRecordEc57(record, annotations, start, false, folder);
      const testsupport::MitScore& q = s.beats;
      std::printf("[ figures  ] %s start %d: QRS Se %.2f %% +P %.2f %% (%d missed, %d false)\n", name.c_str(),
                  start, q.Sensitivity(), q.PositivePredictivity(), q.reference - q.true_positive,
                  q.false_positive);
      EXPECT_GE(q.Sensitivity(), c.min_sensitivity);
      EXPECT_GE(q.PositivePredictivity(), c.min_predictivity);
      EXPECT_TRUE(s.false_tachycardias.empty());
    }
  }
}

// A spike or a wave on one lead, with the other lead flat, is no beat. In 108 (spikes on the second
// lead in mid-interval, a first lead showing the QRS), 209 and 115 such detections were written,
// most of them called ventricular: 108 had 69-74 false beats and 37-41 false ventricular calls at
// these starts, 209 2-4 false ventricular calls, 115 2-3 false beats. The real beats stay.
TEST(MitStarts, ASpikeOnOneLeadIsNoBeat) {
  struct Case {
    const char* name;
    double min_sensitivity;
    int max_false_beats;
    int max_false_ventricular;
  };
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsonelead");
  for (const Case& c : {Case{"108", 98.0, 65, 35}, Case{"209", 99.9, 1, 1}, Case{"115", 99.9, 1, 1}}) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(kStartsMitdb / (name + ".hea")))
      GTEST_SKIP() << "no MIT-BIH record " << name << " in " << kStartsMitdb;
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (name + ".atr"));
    for (const int start : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "start " << start);
      const testsupport::MitEc57Score s = ScoreMitRecordEc57(record, annotations, start, false, folder);
      const testsupport::MitScore& q = s.beats;
      std::printf("[ figures  ] %s start %d: QRS Se %.2f %%, %d false beats, %d false ventricular\n",
                  name.c_str(), start, q.Sensitivity(), q.false_positive, q.ventricular_false_positive);
      EXPECT_GE(q.Sensitivity(), c.min_sensitivity);
      EXPECT_LE(q.false_positive, c.max_false_beats);
      EXPECT_LE(q.ventricular_false_positive, c.max_false_ventricular);
    }
  }
}

TEST(MitStarts, TheFinalBeatListReachesTheRecordsEndAtEveryStart) {
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsend");
  for (const std::string name : {"106", "108", "114"}) {
    SCOPED_TRACE(name);
    if (!std::filesystem::exists(kStartsMitdb / (name + ".hea")))
      GTEST_SKIP() << "no MIT-BIH record " << name << " in " << kStartsMitdb;
    const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kStartsMitdb / name);
    const auto annotations = testsupport::ReadWfdbAnnotations(kStartsMitdb / (name + ".atr"));
    for (int start = 0; start <= 8; ++start) {
      SCOPED_TRACE(testing::Message() << "start " << start);
      const MitStartRecording recording = MitRecordingAtStart(record, annotations, start);
      const auto end = static_cast<int32_t>(recording.leads.lead[0].size());
      const MitWholeAnalysis result = RunMitWholeAnalysis(recording, 1, folder);
      EXPECT_GE(result.last_beat, end - 2 * testsupport::kSampleRateHz) << "of " << end << " samples";
    }
  }
}

}  // namespace
}  // namespace coretest
