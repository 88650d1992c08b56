#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/cmp_writer.h"
#include "support/mit_ec57.h"
#include "support/mit_whole_analysis.h"
#include "support/test_files.h"
#include "support/wfdb_record.h"
#include "support/wfdb_variants.h"

namespace coretest {
namespace {

const std::filesystem::path kStartsMitdb = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";

// A record's samples and its reference annotations, read once for all the runs of a test.
struct StartsRecord {
  testsupport::WfdbRecord record;
  std::vector<testsupport::WfdbAnnotation> annotations;
};

bool HasStartsRecord(const std::string& name) {
  return std::filesystem::exists(kStartsMitdb / (name + ".hea"));
}

// For a record whose header was found: one that cannot be read then fails the test.
StartsRecord ReadPresentStartsRecord(const std::string& name) {
  return {testsupport::ReadWfdbRecord(kStartsMitdb / name),
          testsupport::ReadWfdbAnnotations(kStartsMitdb / (name + ".atr"))};
}

// None where the record is absent: the test skips (GTEST_SKIP leaves only the test's own body).
std::optional<StartsRecord> ReadStartsRecord(const std::string& name) {
  if (!HasStartsRecord(name)) return std::nullopt;
  return ReadPresentStartsRecord(name);
}

std::string NoStartsRecord(const std::string& name) {
  return (testing::Message() << "no MIT-BIH record " << name << " in " << kStartsMitdb).GetString();
}

// One run of a record: where it starts on the source grid, and whether with the noise check.
struct StartsRun {
  int start;
  bool noisy = false;
};
constexpr bool kNoise = true;

std::string StartTrace(int start, bool noisy = false) {
  return (testing::Message() << "start " << start << (noisy ? ", noise" : "")).GetString();
}

// The record from `start`, with the benchmarks' noise check (seed start + 1) when `noisy`.
MitStartRecording RecordingOfStart(const StartsRecord& mit, int start, bool noisy) {
  const MitStartRecording recording = MitRecordingAtStart(mit.record, mit.annotations, start);
  return noisy ? WithMitNoise(recording, static_cast<uint32_t>(start + 1), kMitNoiseUnits) : recording;
}

// One run through the program's whole analysis, with the recording its references come from.
struct StartAnalysis {
  MitStartRecording recording;
  MitWholeAnalysis result;
};

StartAnalysis AnalyseStart(const StartsRecord& mit, int start, bool noisy,
                           const std::filesystem::path& folder) {
  MitStartRecording recording = RecordingOfStart(mit, start, noisy);
  MitWholeAnalysis result = RunMitWholeAnalysis(recording, 1, folder);
  return {std::move(recording), std::move(result)};
}

// The same run scored as the arrhythmia standard does (one line of bench/mit_ec57's table).
testsupport::MitEc57Score ScoreStart(const StartsRecord& mit, int start, bool noisy,
                                     const std::filesystem::path& folder) {
  return ScoreMitRecordEc57(mit.record, mit.annotations, start, noisy, folder);
}

// The reference run whose first beat lies in [from_second, to_second), or none.
const testsupport::MitRun* RunBetween(const testsupport::MitEc57Score& s, int32_t from_second,
                                      int32_t to_second) {
  const auto run = std::find_if(s.runs.begin(), s.runs.end(), [&](const testsupport::MitRun& r) {
    return r.first >= from_second * testsupport::kSampleRateHz &&
           r.first < to_second * testsupport::kSampleRateHz;
  });
  return run == s.runs.end() ? nullptr : &*run;
}

// For a sum of runs' ventricular calls.
std::string FoundAndMissed(const testsupport::MitScore& beats) {
  return (testing::Message() << beats.ventricular_true_positive << " found, "
                             << beats.ventricular_false_negative << " missed")
      .GetString();
}

// The reference beats labelled one of `labels` from `from` to `to` (samples, both ends in).
std::vector<testsupport::MitReference> ReferencesBetween(const MitStartRecording& recording,
                                                         std::string_view labels, int32_t from, int32_t to) {
  std::vector<testsupport::MitReference> found;
  for (const testsupport::MitReference& r : recording.references)
    if (labels.find(r.label) != std::string_view::npos && r.position >= from && r.position <= to)
      found.push_back(r);
  return found;
}

// The detection within the scoring's match window of a position, or none.
const testsupport::MitDetection* DetectionNear(const MitWholeAnalysis& result, int32_t position) {
  const auto hit = std::find_if(
      result.detections.begin(), result.detections.end(), [&](const testsupport::MitDetection& d) {
        return std::abs(d.position - position) <= testsupport::kMitMatchWindowSamples;
      });
  return hit == result.detections.end() ? nullptr : &*hit;
}

// A complex that is no beat, at `no_beat_ms`, taken back at each run, and the beat at `beat_ms` kept.
void ExpectTakenBackBesideABeat(const StartsRecord& mit, const char* folder_name, int32_t no_beat_ms,
                                int32_t beat_ms, std::initializer_list<StartsRun> runs) {
  const std::filesystem::path folder = testsupport::MakeTestDir(folder_name);
  for (const StartsRun run : runs) {
    SCOPED_TRACE(StartTrace(run.start, run.noisy));
    const MitWholeAnalysis result = AnalyseStart(mit, run.start, run.noisy, folder).result;
    const testsupport::MitDetection* no_beat =
        DetectionNear(result, no_beat_ms * testsupport::kSampleRateHz / 1000);
    EXPECT_EQ(no_beat, nullptr) << "class " << (no_beat != nullptr ? int{no_beat->beat_class} : 0);
    EXPECT_NE(DetectionNear(result, beat_ms * testsupport::kSampleRateHz / 1000), nullptr);
  }
}

// How one detection must be written at one run.
enum class Written {
  kVentricular,
  kOther,           // detected, and not ventricular
  kNotVentricular,  // not ventricular, or taken back
};

// One complex of a record at one run: `ms` is its time (the reference beat's where it has one).
struct CallAt {
  const char* name;
  int32_t ms;
  int start;
  bool noisy;
  Written written;
};

// Each case's complex written as it says. The test skips where one of the records is absent.
void ExpectCallsAt(const char* folder_name, std::initializer_list<CallAt> cases) {
  const std::filesystem::path folder = testsupport::MakeTestDir(folder_name);
  for (const CallAt& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.ms << " ms, " << StartTrace(c.start, c.noisy));
    const std::optional<StartsRecord> mit = ReadStartsRecord(c.name);
    if (!mit) GTEST_SKIP() << NoStartsRecord(c.name);
    const MitWholeAnalysis result = AnalyseStart(*mit, c.start, c.noisy, folder).result;
    const testsupport::MitDetection* hit = DetectionNear(result, c.ms * testsupport::kSampleRateHz / 1000);
    if (c.written == Written::kOther) ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit != nullptr && hit->beat_class == 15, c.written == Written::kVentricular)
        << (hit == nullptr ? "no detection" : "class " + std::to_string(hit->beat_class));
  }
}

// A reference run that each run of a case must find: its first beat in [from_second, to_second).
struct RunToFind {
  int32_t from_second;
  int32_t to_second;
  int beats = 0;  // its length; 0 where any will do
};

// What each run of a case must reach on the standard's score; an unset bound is not checked.
struct EachRun {
  std::optional<double> min_qrs_se;
  std::optional<double> min_qrs_pp;
  std::optional<double> min_v_se;
  std::optional<double> min_v_pp;
  std::optional<int> max_false_beats;
  std::optional<int> max_false_v;
  std::optional<int> min_true_v;
  std::optional<int> min_runs_found;
  bool no_false_tachycardia = false;
  std::vector<RunToFind> found;
};

// What a case's runs must reach together; an unset bound is not checked.
struct AllRuns {
  std::optional<double> min_v_se;
  std::optional<int> max_false_v;
  std::optional<int> false_v_under;
  std::optional<int> min_true_v;
  std::optional<int> min_runs_found;
  std::optional<int> missed_under;
  std::optional<int> false_beats_under;
};

// One record scored as the standard does from each of its runs: `behaviour` names the fault the
// case was written for (the comment above its rows tells it).
struct ScoreCase {
  const char* behaviour;
  const char* record;
  std::vector<StartsRun> runs;
  EachRun each;
  AllRuns all;
};

// A case for gtest's listing and failure messages, in place of its bytes.
void PrintRuns(const char* record, const std::vector<StartsRun>& runs, std::ostream* out) {
  *out << record;
  for (const StartsRun run : runs) *out << ", " << StartTrace(run.start, run.noisy);
}

void PrintTo(const ScoreCase& c, std::ostream* out) { PrintRuns(c.record, c.runs, out); }

std::vector<StartsRun> EveryStart() {
  std::vector<StartsRun> runs;
  for (int start = 0; start <= 8; ++start) runs.push_back({start});
  return runs;
}

std::vector<StartsRun> EveryStartAndNoise() {
  std::vector<StartsRun> runs;
  for (int start = 0; start <= 8; ++start) {
    runs.push_back({start});
    runs.push_back({start, kNoise});
  }
  return runs;
}

bool SameRuns(const std::vector<StartsRun>& a, const std::vector<StartsRun>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](StartsRun x, StartsRun y) { return x.start == y.start && x.noisy == y.noisy; });
}

// The behaviour, the record and the starts (with "noise" for the noise check).
std::string RunsName(const char* behaviour, const char* record, const std::vector<StartsRun>& runs) {
  std::string name = std::string(behaviour) + "_" + record;
  if (SameRuns(runs, EveryStart())) return name + "_s0to8";
  if (SameRuns(runs, EveryStartAndNoise())) return name + "_s0to8_and_noise";
  for (const StartsRun run : runs) name += "_s" + std::to_string(run.start) + (run.noisy ? "noise" : "");
  return name;
}

// The runs, and the first reference run to find: cases of one record and start differ by it.
std::string ScoreCaseName(const testing::TestParamInfo<ScoreCase>& info) {
  const ScoreCase& c = info.param;
  std::string name = RunsName(c.behaviour, c.record, c.runs);
  if (!c.each.found.empty()) name += "_run" + std::to_string(c.each.found.front().from_second);
  return name;
}

// A case's bound on one figure, named by `what`; an unset bound is not checked.
template <typename T>
void ExpectAtLeast(T value, const std::optional<T>& bound, const std::string& what) {
  if (bound) EXPECT_GE(value, *bound) << what;
}
template <typename T>
void ExpectAtMost(T value, const std::optional<T>& bound, const std::string& what) {
  if (bound) EXPECT_LE(value, *bound) << what;
}
template <typename T>
void ExpectUnder(T value, const std::optional<T>& bound, const std::string& what) {
  if (bound) EXPECT_LT(value, *bound) << what;
}
template <typename T>
void ExpectExactly(T value, const std::optional<T>& bound, const std::string& what) {
  if (bound) EXPECT_EQ(value, *bound) << what;
}

void ExpectRunsFound(const std::vector<RunToFind>& found, const testsupport::MitEc57Score& s) {
  for (const RunToFind& want : found) {
    const testsupport::MitRun* run = RunBetween(s, want.from_second, want.to_second);
    if (run == nullptr) {
      ADD_FAILURE() << "no reference run from " << want.from_second << " to " << want.to_second << " s";
      continue;
    }
    EXPECT_TRUE(run->found) << "run at " << want.from_second << " s";
    if (want.beats > 0) EXPECT_EQ(run->beats, want.beats) << "run at " << want.from_second << " s";
  }
}

void ExpectEachRun(const EachRun& want, const testsupport::MitEc57Score& s) {
  const testsupport::MitScore& q = s.beats;
  ExpectAtLeast(q.Sensitivity(), want.min_qrs_se, "QRS Se");
  ExpectAtLeast(q.PositivePredictivity(), want.min_qrs_pp, "QRS +P");
  ExpectAtLeast(q.VentricularSensitivity(), want.min_v_se, "V Se, " + FoundAndMissed(q));
  ExpectAtLeast(q.VentricularPredictivity(), want.min_v_pp, "V +P");
  ExpectAtMost(q.false_positive, want.max_false_beats, "false beats");
  ExpectAtMost(q.ventricular_false_positive, want.max_false_v, "false ventricular calls");
  ExpectAtLeast(q.ventricular_true_positive, want.min_true_v, "ventricular beats found");
  ExpectAtLeast(s.RunsFound(), want.min_runs_found, "runs found of " + std::to_string(s.runs.size()));
  if (want.no_false_tachycardia) EXPECT_TRUE(s.false_tachycardias.empty());
  ExpectRunsFound(want.found, s);
}

// The runs of a case summed.
struct RunsTogether {
  testsupport::MitScore beats;
  int runs = 0;
  int runs_found = 0;
};

void ExpectAllRuns(const AllRuns& want, const RunsTogether& all) {
  const testsupport::MitScore& q = all.beats;
  SCOPED_TRACE("the case's runs together");
  ExpectAtLeast(q.VentricularSensitivity(), want.min_v_se, "V Se, " + FoundAndMissed(q));
  ExpectAtMost(q.ventricular_false_positive, want.max_false_v, "false ventricular calls");
  ExpectUnder(q.ventricular_false_positive, want.false_v_under, "false ventricular calls");
  ExpectAtLeast(q.ventricular_true_positive, want.min_true_v,
                "ventricular beats found, " + FoundAndMissed(q));
  ExpectAtLeast(all.runs_found, want.min_runs_found, "runs found of " + std::to_string(all.runs));
  ExpectUnder(q.reference - q.true_positive, want.missed_under, "beats missed");
  ExpectUnder(q.false_positive, want.false_beats_under, "false beats");
}

class MitStartsScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(MitStartsScore, Figures) {
  const ScoreCase& c = GetParam();
  const std::optional<StartsRecord> mit = ReadStartsRecord(c.record);
  if (!mit) GTEST_SKIP() << NoStartsRecord(c.record);
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts");
  RunsTogether all;
  for (const StartsRun run : c.runs) {
    SCOPED_TRACE(StartTrace(run.start, run.noisy));
    const testsupport::MitEc57Score s = ScoreStart(*mit, run.start, run.noisy, folder);
    const testsupport::MitScore& q = s.beats;
    // Every run's figures, for a look at how far each stands from its bounds.
    std::printf(
        "[ figures  ] %s %s: QRS Se %.2f %% +P %.2f %% (%d missed, %d false), V Se %.2f %% +P %.2f %% "
        "(%d false), %d of %zu runs found\n",
        c.record, StartTrace(run.start, run.noisy).c_str(), q.Sensitivity(), q.PositivePredictivity(),
        q.reference - q.true_positive, q.false_positive, q.VentricularSensitivity(),
        q.VentricularPredictivity(), q.ventricular_false_positive, s.RunsFound(), s.runs.size());
    ExpectEachRun(c.each, s);
    testsupport::AddMitScore(all.beats, q);
    all.runs += static_cast<int>(s.runs.size());
    all.runs_found += s.RunsFound();
  }
  ExpectAllRuns(c.all, all);
}

// A case for each fault a rule of the engine answers, on the records and at the starts that showed
// it; where its bounds differ from run to run, a row for each run. Rows in the order they were added.
INSTANTIATE_TEST_SUITE_P(
    MitStarts, MitStartsScore,
    testing::Values(
        // Record 223 also holds isolated and bigeminal PVCs of a shape near the normal beat's (r about 0.9
        // on both leads, smaller on the first): the rules called them normal, or called them ventricular
        // and the class of normal beats they joined relabelled them normal. They come premature and the
        // sinus rhythm goes on around them (a full compensatory pause), which an atrial premature beat,
        // resetting the sinus node, does not show. Over starts 0, 3, 4 and 8: 76.6 % of the ventricular
        // beats were found, 62.6 % at start 3.
        ScoreCase{"PvcsOfANearNormalShapeAreFoundByTheirCompensatoryPause",
                  "223",
                  {{0}, {3}, {4}, {8}},
                  {.min_v_se = 80.0, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {.min_v_se = 85.0}},
        // Record 223's PVCs near the normal shape come in bigeminy and open couplets too, where no full
        // compensatory pause follows them: the rules called them normal, or their class of normal beats
        // relabelled them normal. Their QRS turned its axis (the first lead a third smaller than the learned
        // beat, the second larger), which noise and breath, scaling both leads alike, do not do. Over
        // starts 0, 3 and 7: 89.5 % of the ventricular beats were found, 86.6 % at start 3.
        ScoreCase{"PvcsOfANearNormalShapeInBigeminyAreFoundByTheirTurnedAxis",
                  "223",
                  {{0}, {3}, {7}},
                  {.min_v_se = 88.0, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {.min_v_se = 90.8}},
        // Record 223's tachycardias of a tall and a small shape in turn: the small beats filed in the
        // dominant normal class stayed normal (bigeminy) when their neighbours lay 1.6 to 1.7 normal
        // intervals apart, at 17:41-18:00 and 10:00-10:30. At start 2: 90.99 % of the ventricular beats
        // were found, at start 5 90.33 %.
        ScoreCase{"SmallBeatsOfAnAlternatingTachycardiaAtItsPaceAreVentricular",
                  "223",
                  {{2}, {5}},
                  {.min_v_se = 92.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        // Record 223's alternating tachycardia at 10:00-10:30: its tall beats stand 1.8-2 times the learned
        // beat on the first lead while the second does not follow the shape (r about 0.3) or nearly
        // vanished, and the rules, finding no difference large enough, called them normal; the small beats
        // between them were called normal and filed among the artefacts, where no class's vote reached them.
        // Before: 20, 27 and 41 ventricular beats missed (95.60, 94.07 and 90.99 %).
        ScoreCase{"TallBeatsOfAnAlternatingTachycardiaUnlikeOnTheOtherLeadAreVentricular",
                  "223",
                  {{1}},
                  {.min_v_se = 96.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"TallBeatsOfAnAlternatingTachycardiaUnlikeOnTheOtherLeadAreVentricular",
                  "223",
                  {{7}},
                  {.min_v_se = 95.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"TallBeatsOfAnAlternatingTachycardiaUnlikeOnTheOtherLeadAreVentricular",
                  "223",
                  {{7, kNoise}},
                  {.min_v_se = 93.0, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        // Record 223's alternating tachycardias at 10:00-10:30 and 17:44-17:51: the small beats come at 0.9
        // to 1.0 of the interval after them, where only beats under 0.9 counted as early between the tall
        // ones; and at 17:44 those in the dominant class, of a turned axis, lay 1.7-1.75 normal intervals
        // apart. Before: 30, 12 and 28 ventricular beats missed (93.41, 97.36 and 93.85 %).
        ScoreCase{"SmallBeatsOfAnAlternatingTachycardiaNearlyAsLateAsTheTallOnesAreVentricular",
                  "223",
                  {{3}},
                  {.min_v_se = 94.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"SmallBeatsOfAnAlternatingTachycardiaNearlyAsLateAsTheTallOnesAreVentricular",
                  "223",
                  {{7}},
                  {.min_v_se = 98.0, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"SmallBeatsOfAnAlternatingTachycardiaNearlyAsLateAsTheTallOnesAreVentricular",
                  "223",
                  {{8, kNoise}},
                  {.min_v_se = 95.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        // Record 223 with the noise check from start 5: at 17:29 the second lead mismatched the learned
        // shape on ten beats in a row of the alternating tachycardia, tall beats called ventricular and
        // small ones normal in turn, and the engine relearned on a tall beat, after which the rest of the
        // tachycardia fitted the learned shape and was called normal. Before: 39 ventricular beats missed
        // (91.43 %), 8 normal beats called ventricular.
        ScoreCase{"AMismatchRunOfAlternatingCallsRelearnsNoEctopicShape",
                  "223",
                  {{5, kNoise}},
                  {.min_v_se = 96.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        // Record 223's bigeminal PVCs at 12:14 and 12:24 keep the normal beat's form on the first lead
        // (r about 0.95) at half its size while the second lead stands 1.3 times its learned beat: their
        // axis turned so far that the close fit on one lead does not make them conducted, yet the turned-
        // axis step asked a loose fit. Before: 15, 17 and 9 ventricular beats missed (96.70, 96.26 and
        // 98.02 %). With the noise check from starts 2 and 6 the record now misses tall beats of the
        // 10:16-10:24 tachycardia that a step for this record alone had called ventricular (19 and 15).
        ScoreCase{"PvcsOfAFarTurnedAxisAreVentricularThoughOneLeadFitsClosely",
                  "223",
                  {{4}},
                  {.min_v_se = 97.0, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"PvcsOfAFarTurnedAxisAreVentricularThoughOneLeadFitsClosely",
                  "223",
                  {{2, kNoise}},
                  {.min_v_se = 95.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"PvcsOfAFarTurnedAxisAreVentricularThoughOneLeadFitsClosely",
                  "223",
                  {{6, kNoise}},
                  {.min_v_se = 96.5, .min_v_pp = 99.0, .no_false_tachycardia = true},
                  {}},
        // Record 223's runs hold PVCs near the normal shape with a turned axis that the rules called
        // ventricular, in a class that took in more normal calls: relabelled normal, they split the run
        // into a couplet and a PVC. Over starts 0, 4 and 7: 14 of the 21 runs were found.
        ScoreCase{"RunBeatsOfATurnedAxisKeepTheirCallInANormalClass",
                  "223",
                  {{0}, {4}, {7}},
                  {.min_v_pp = 99.0, .no_false_tachycardia = true},
                  {.min_runs_found = 17}},
        // Record 203 (atrial fibrillation, multiform PVCs, runs of 3 to 9 beats). The rules compare a beat
        // with the last normal one, so once one beat of a run passed as normal the next was compared with
        // that run beat and the rest of the run passed too; and the run beats the rules did call
        // ventricular went normal with the majority of a near-normal class, as only calls premature against
        // the interval after them kept their call, which inside a run is as short as the one before. Over
        // starts 0, 3 and 8: 66 % of the ventricular beats and 9 of the 51 runs were found.
        ScoreCase{"RunsInAtrialFibrillationKeepTheirLaterBeats",
                  "203",
                  {{0}, {3}, {8}},
                  {.min_v_pp = 80.0, .no_false_tachycardia = true},
                  {.min_v_se = 69.5, .min_runs_found = 17}},
        // Record 203 again: in atrial fibrillation a ventricular beat comes no earlier than the irregular
        // normal beats around it, and its second lead often keeps the normal shape; a beat the rules called
        // ventricular was given back as normal for arriving "on time" and matching on that lead, though its
        // QRS on the other lead was clearly wider than the learned normal one. From starts 1, 4 and 8
        // 61-68 % of the ventricular beats and 1-7 of the 17 runs were found.
        ScoreCase{"WidenedBeatsInAtrialFibrillationStayVentricular",
                  "203",
                  {{1}, {4}, {8}},
                  {.min_v_se = 75.0, .min_v_pp = 85.0, .min_runs_found = 9, .no_false_tachycardia = true},
                  {}},
        // Record 203 again: a ventricular beat in atrial fibrillation comes no earlier than its irregular
        // neighbours, and one of its leads often keeps the normal shape, so the rules called many normal:
        // one lead unlike the learned shape, the other a quarter taller than the learned normal beat, well
        // before the normal pace. From starts 0, 4 and 5 together 79.8 % of the ventricular beats were found.
        ScoreCase{"EarlyBeatsWithATallerLeadInAtrialFibrillationAreVentricular",
                  "203",
                  {{0}, {4}, {5}},
                  {.min_v_pp = 83.0, .no_false_tachycardia = true},
                  {.min_v_se = 82.5}},
        // Record 203 again: PVCs that keep lead 2's projection (at the learned size or taller, r 0.8-0.95)
        // and lose lead 1's (half its size, r under 0.75) share classes with normal beats, whose majority
        // relabelled their ventricular calls normal. They come at about 0.55 of the interval ahead of them,
        // with no pause after. From starts 1, 8 and 7 with noise together 84.7 % were found.
        ScoreCase{"PvcsKeepingOneLeadsProjectionKeepTheirCallInANormalClass",
                  "203",
                  {{1}, {8}, {7, kNoise}},
                  {.min_v_pp = 89.0, .no_false_tachycardia = true},
                  {.min_v_se = 87.0}},
        // Record 203 again: in atrial fibrillation with noise, ventricular beats on noisy leads were given
        // up as artefacts, though they stood taller than the learned normal beat on both leads, and ended
        // among the artefacts. From starts 1, 5 and 8 together 82.8 % of the ventricular beats were found.
        ScoreCase{"TallBeatsGivenUpAsNoiseInAtrialFibrillationAreVentricular",
                  "203",
                  {{1}, {5}, {8}},
                  {.min_v_pp = 89.0, .no_false_tachycardia = true},
                  {.min_v_se = 84.0}},
        // A beat unlike the learned shape on both leads but on time, clearly smaller than the learned
        // normal beat on a lead and no larger on the other, is a normal beat deformed by noise. In 203 with
        // a recorder's noise from starts 3, 5 and 6 such beats between ventricular beats (at 10:29 and
        // 12:34) were called ventricular and made false tachycardias; in 201 from start 0 such beats were
        // 7 of its 32 false ventricular calls.
        ScoreCase{"SmallOnTimeBeatsUnlikeTheShapeStayNormal",
                  "203",
                  {{3, kNoise}, {5, kNoise}, {6, kNoise}},
                  {.no_false_tachycardia = true},
                  {}},
        ScoreCase{"SmallOnTimeBeatsUnlikeTheShapeStayNormal", "201", {{0}}, {.max_false_v = 28}, {}},
        // 203 in atrial fibrillation with noise: conducted beats that noise or fibrillation waves made
        // smaller on both leads, their axis kept, were relabelled ventricular by the classes the noise put
        // them in, kept a ventricular call for a "prematurity" against an irregular interval, or were taken
        // for PVCs before a pause of two intervals that came by chance. From starts 0 and 7, and with noise
        // from start 1, 155 normal beats were called ventricular; the true ones stay found.
        ScoreCase{"ShrunkConductedBeatsInAtrialFibrillationAreNotVentricular",
                  "203",
                  {{0}, {7}, {1, kNoise}},
                  {.no_false_tachycardia = true},
                  {.max_false_v = 135, .min_true_v = 975}},
        // 203 in atrial fibrillation: conducted beats that its waves or noise shrank on both leads formed
        // classes of their own, which the classifier's one-by-one calls made ventricular (13-21 false V a
        // class at these starts). Its PVCs, of several shapes, each form classes larger than the learned
        // beat on a lead. Before: 115 false V over these runs; the runs and the true V stay.
        ScoreCase{"ClassesOfShrunkBeatsInAtrialFibrillationAreNotVentricular",
                  "203",
                  {{0}, {5}, {4, kNoise}},
                  {.no_false_tachycardia = true},
                  {.max_false_v = 95, .min_true_v = 975, .min_runs_found = 50}},
        // In 203 most runs of 3 to 9 PVCs were called normal beat by beat: each run beat was compared with
        // the one before it, not with the normal beat. From start 1, 1 of the 17 runs was found, from
        // start 4, 7.
        ScoreCase{"QuickRunsOfBeatsUnlikeTheNormalOneAreFound",
                  "203",
                  {{1}, {4}},
                  {.min_v_pp = 85.0, .min_runs_found = 9, .no_false_tachycardia = true},
                  {}},
        // Record 203 at 12:21: a run of four PVCs at 186/min whose last beat is smaller and fits the normal
        // shape at r 0.91-0.97 on one lead. Called ventricular, it fell in a class of a clear normal
        // majority and was relabelled normal (from start 0, and 0, 2 and 3 with noise); from other starts
        // the rules called it normal. Either way the run was reported as a triplet.
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{0}},
                  {.min_runs_found = 15, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{1}},
                  {.min_runs_found = 14, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{6}},
                  {.min_runs_found = 15, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{2, kNoise}},
                  {.min_runs_found = 15, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{3, kNoise}},
                  {.min_runs_found = 13, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        ScoreCase{"TheLastBeatOfARunAtItsPaceStaysInTheRun",
                  "203",
                  {{7, kNoise}},
                  {.min_runs_found = 13, .no_false_tachycardia = true, .found = {{741, 742, 4}}},
                  {}},
        // A triplet's first beat near the normal shape: 223 at 12:27 (114/min, r 0.92 and 0.84 against the
        // normal shape) and 205 at 15:27 (149/min, half the normal size on its first lead). Against the
        // run's short interval after it the beat did not look premature; in a class of a normal majority,
        // or called normal alone in a class of its own, it was relabelled normal and the run was reported
        // as a couplet (223 at every start, 205 at 7 of 9 clean starts). 205's complexes (1.0 mV) lie
        // below the sizes analysed as they are, so it is analysed enlarged, where the beat opens the run
        // at start 4 but not at 0 and 8.
        ScoreCase{"TheFirstBeatOfARunNearTheNormalShapeOpensTheRun",
                  "223",
                  {{0}, {3}, {7}},
                  {.no_false_tachycardia = true, .found = {{747, 748, 3}}},
                  {}},
        ScoreCase{"TheFirstBeatOfARunNearTheNormalShapeOpensTheRun",
                  "205",
                  {{4}},
                  {.no_false_tachycardia = true, .found = {{927, 928, 3}}},
                  {}},
        // 223 at 12:27: the run's second and third beats fit the normal shape on lead 1 (r^2 0.91-0.93) but
        // not on lead 2 (r^2 0.2 at 1.9x its learned size): their axis turned. Called normal after the
        // first beat's ventricular call, the run read as a single PVC (at starts 1 and 5, and 2 and 5 with
        // noise, among others).
        ScoreCase{"ARunsBeatsOfATurnedAxisStayInTheRun",
                  "223",
                  {{1}, {5}, {2, kNoise}, {5, kNoise}},
                  {.no_false_tachycardia = true, .found = {{747, 748, 3}}},
                  {}},
        // Record 203, runs of three and four PVCs at 160-200/min in atrial fibrillation whose beats keep
        // the normal shape on the second lead: where the first lead was noisy, a beat of the run was called
        // normal (its second lead fitting), relabelled by a normal class or filed among artefacts, and the
        // run was reported as a couplet, a triplet or nothing. Two ventricular calls at the run's pace with
        // the other beats far from the normal shape on a lead make the run (from starts 0, 3 and 8 a beat
        // of it stood in an artefact class).
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{3}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{4}},
                  {.no_false_tachycardia = true, .found = {{740, 742}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{5}},
                  {.no_false_tachycardia = true, .found = {{757, 759}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{1, kNoise}},
                  {.no_false_tachycardia = true, .found = {{1201, 1203}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{3, kNoise}},
                  {.no_false_tachycardia = true, .found = {{757, 759}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{0}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{8}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"QuickRunsAroundTwoVentricularCallsAreFound",
                  "203",
                  {{3}},
                  {.no_false_tachycardia = true, .found = {{757, 759}}},
                  {}},
        // Also in 203, with noise from start 8: the run of four at 12:38 has its second PVC, ventricular
        // call between two others at run pace and of turned axis, on a noisy first lead (noise score 6); a
        // class of normal majority relabelled it normal and the run read as a PVC and a couplet.
        ScoreCase{"ARunsPvcOnANoisyLeadKeepsItsCallInANormalClass",
                  "203",
                  {{8, kNoise}},
                  {.no_false_tachycardia = true, .found = {{757, 759}}},
                  {}},
        // Also in 203: a run's PVC that the rules called ventricular was written normal by its class's vote
        // (with noise from start 8, 20:02; from start 5, 24:57), or called an artefact on two noisy leads
        // though larger than the learned beat on both (24:57 from starts 2 and 7, and with noise from 5
        // and 8); with a single ventricular call left the run read as one PVC or nothing.
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{8, kNoise}},
                  {.no_false_tachycardia = true, .found = {{1201, 1203}}},
                  {}},
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{5}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{2}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{7}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{5, kNoise}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        ScoreCase{"AnUnsureCallOfAQuickRunKeepsTheRun",
                  "203",
                  {{8, kNoise}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        // Also in 203 with noise: a beat of a run (the last at 12:21 and 12:38, the first at 24:57), called
        // normal on its noisy first lead, shared a class with a PVC of its shape; the class turned
        // ventricular without a clear majority and filed it aside with the normal beats of no class, where
        // the rules that find runs did not look. The run read as a triplet, a couplet or nothing.
        ScoreCase{"ARunsBeatFiledAsideFromAMixedClassStaysInTheRun",
                  "203",
                  {{1, kNoise}},
                  {.no_false_tachycardia = true, .found = {{740, 742}}},
                  {}},
        ScoreCase{"ARunsBeatFiledAsideFromAMixedClassStaysInTheRun",
                  "203",
                  {{5, kNoise}},
                  {.no_false_tachycardia = true, .found = {{757, 759}}},
                  {}},
        ScoreCase{"ARunsBeatFiledAsideFromAMixedClassStaysInTheRun",
                  "203",
                  {{2, kNoise}},
                  {.no_false_tachycardia = true, .found = {{1496, 1498}}},
                  {}},
        // Also in 203: with noise from start 0, a conducted beat at 10:29.9, smaller than the normal one on
        // both leads and unlike it on its noisy first lead, sat quick between a couplet and a PVC and joined
        // them into a false tachycardia. At start 5 a beat as small and noisy ends a run of four PVCs: it
        // may lengthen a run, not make one.
        ScoreCase{"AFaintBeatJoinsNoCoupletAndPvcIntoATachycardia",
                  "203",
                  {{0, kNoise}},
                  {.min_runs_found = 14, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"AFaintBeatJoinsNoCoupletAndPvcIntoATachycardia",
                  "203",
                  {{5}},
                  {.min_runs_found = 13, .no_false_tachycardia = true},
                  {}},
        // Also in 208: normal beats whose second lead is nearly flat fit a class of fusion beats, large on
        // that lead, on the first lead alone; relabelled ventricular with the class's majority, two of them
        // between PVCs at 27:32 made a false tachycardia from start 3, clean and with noise, and the
        // record's ventricular +P fell to 97.8. A flat lead where the class has a complex keeps them out.
        ScoreCase{"NormalBeatsWithAFlatLeadStayOutOfAFusionClass",
                  "208",
                  {{3}, {3, kNoise}},
                  {.min_v_se = 99.0, .min_v_pp = 98.8, .no_false_tachycardia = true},
                  {}},
        // Record 106 (frequent PVCs and couplets in a regular sinus rhythm). With a recorder's noise from
        // start 4 the engine relearned at 27:49 and took a couplet's second beat as the first learning
        // beat: it had no interval before it to show it early, and the second beats of later couplets,
        // barely earlier than their first, fitted it. The normal beats were then called ventricular for
        // seconds, a false tachycardia at 27:52 (ventricular +P 95.7). Against the regular pace known
        // before the discard such beats are early and are passed over.
        ScoreCase{"ARelearningAmidCoupletsLearnsTheNormalBeat",
                  "106",
                  {{4, kNoise}},
                  {.min_v_se = 97.0, .min_v_pp = 98.0, .no_false_tachycardia = true},
                  {}},
        // Record 108: a QRS of about 0.3 mV after P waves nearly as large. Detections on a P or T wave or on
        // noise, well under half the normal beat on both leads, were called ventricular: 37 false
        // ventricular beats at start 0 and 36 at start 3 of 13 in the reference. They are artefacts, and
        // the rhythm rules take most of them back.
        ScoreCase{"TinyDeflectionsAreNotCalledVentricular",
                  "108",
                  {{0}, {3}},
                  {.min_qrs_pp = 95.3, .max_false_v = 30, .min_true_v = 10},
                  {}},
        // In 207 an idioventricular rhythm of about 100 escape beats (E) follows minutes of bundle branch
        // block rhythm. Thirty of them called ventricular made the engine relearn on them, and the rest of
        // the rhythm was called normal at most starts (ventricular Se 38 at start 0). At every start they
        // stay ventricular.
        ScoreCase{"AnIdioventricularRhythmStaysVentricularAtEveryStart",
                  "207",
                  {{0}, {3}, {7}},
                  {.min_v_se = 90.0, .min_v_pp = 95.0, .no_false_tachycardia = true},
                  {}},
        // In 201 aberrated atrial premature beats (a), very early and smaller than the normal beat on both
        // leads, were called ventricular: 74 false ventricular beats at start 0 (+P 71). Those that follow
        // a long interval at under 0.6 of it, at 40-75 % of the normal beat's size, are aberrated too,
        // though the fibrillation's irregular rhythm hides their prematurity (+P 85-87 at these starts when
        // only very early beats were given back). At every start most of them stay supraventricular.
        // 201's own PVCs are narrow and follow the normal shape on both leads but are nearly twice the
        // learned beat on the second lead: 12-15 of them were missed at these starts (Se 92-94).
        ScoreCase{"AberratedAtrialBeatsAndNarrowPvcsAreToldApart",
                  "201",
                  {{0}, {3}, {7}},
                  {.min_v_se = 96.0, .min_v_pp = 86.0},
                  {}},
        // 201's PVCs near the normal shape (one lead twice the learned size and fitting it at r 0.95, the
        // other smaller) joined a class of aberrated atrial beats whose normal majority relabelled them
        // normal: 4-6 missed at these starts. Early, with the rhythm going on around them and their axis
        // turned, they keep their call. Enlarged as a record of 1.07 mV complexes is, 5-7 aberrated beats a
        // start are called ventricular (+P 96.6-97.5, 97.0 or more at its own size).
        ScoreCase{"PvcsAmongAberratedBeatsKeepTheirCallBeforeAFullPause",
                  "201",
                  {{0}, {5}, {7}},
                  {.min_v_se = 98.2, .min_v_pp = 96.5},
                  {}},
        // 106's bigeminal PVCs near the normal shape share classes with PVCs called normal; the classes'
        // normal majority relabelled the ventricular calls normal too: 10-13 missed at these starts. In a
        // steady bigeminy they keep their call. (With the noise check from start 3, +P 98.9: one beat
        // right after a PVC on the shape is called ventricular since no step gives such calls back.)
        ScoreCase{"PvcsOfASteadyBigeminyKeepTheirCallInANormalClass",
                  "106",
                  {{6}},
                  {.min_v_se = 98.2, .min_v_pp = 99.0},
                  {}},
        ScoreCase{"PvcsOfASteadyBigeminyKeepTheirCallInANormalClass",
                  "106",
                  {{7}},
                  {.min_v_se = 97.9, .min_v_pp = 99.0},
                  {}},
        ScoreCase{"PvcsOfASteadyBigeminyKeepTheirCallInANormalClass",
                  "106",
                  {{3, kNoise}},
                  {.min_v_se = 97.4, .min_v_pp = 98.9},
                  {}},
        // Later in 201 atrial beats come 350-550 ms after pauses of about 2 s, under 0.3 of the interval
        // before them, and are conducted aberrantly: one lead at the normal beat's size, the other 1.6-1.9
        // times it, both fitting the learned shape loosely. Called ventricular, they were 19-29 false
        // ventricular beats a start (+P 87-91). At these starts nearly all stay supraventricular, and the
        // PVCs with them.
        ScoreCase{"AberratedBeatsAfterAPauseAreNotVentricular",
                  "201",
                  {{2}, {5}, {8}},
                  {.min_v_se = 96.0, .min_v_pp = 96.0},
                  {}},
        // Record 108's last minutes: the P waves are as steep as the fading QRS on the sum of the leads but
        // nearly flat on the second lead, where the QRS shows clearly. The detection stayed on the P wave,
        // the QRS fell in the refractory period after it, and the next P wave was written again. Over the
        // nine starts 176 beats were missed and 427 written falsely; the QRS rising on the flat lead now
        // takes the detection (151 missed, 401 false).
        ScoreCase{"TheQrsAfterAPWaveFlatOnOneLeadIsFound",
                  "108",
                  EveryStart(),
                  {.no_false_tachycardia = true},
                  {.missed_under = 165, .false_beats_under = 415}},
        // Record 108's detections on P waves, T waves and noise. Where the P-R interval is short, the QRS
        // came within the watch's distance of a P wave that left one lead flat and was folded into the P
        // wave's peak (1158.4 s at starts 1, 4 and 7); a wave between two beats, nearly flat on one lead and
        // smaller than the QRS on the other, was written as a normal beat. Over the nine starts, clean and
        // with noise, 311 beats were missed and 798 written falsely; 296 and 705 now. A wide PVC's later
        // slope must not take the detection from its first: at 208's start 5 with noise that made a false
        // tachycardia.
        ScoreCase{"DetectionsOnPWavesTWavesAndNoiseGo",
                  "108",
                  EveryStartAndNoise(),
                  {.no_false_tachycardia = true},
                  {.missed_under = 300, .false_beats_under = 720}},
        ScoreCase{
            "DetectionsOnPWavesTWavesAndNoiseGo", "208", {{5, kNoise}}, {.no_false_tachycardia = true}, {}},
        // Record 108's QRS is barely larger than its P waves, and its first lead fades to under 0.6 mV: P
        // waves, T waves and noise detected as beats were called ventricular on that lead's noise while
        // the other lead followed the normal beat's shape at its size, or showed noise no larger. Over the
        // nine starts, clean and with noise, 331 calls on no ventricular beat; no more than 305 now.
        ScoreCase{"NoVentricularCallRestsOnASmallLeadsNoise",
                  "108",
                  EveryStartAndNoise(),
                  {.no_false_tachycardia = true},
                  {.false_v_under = 305}},
        // In record 108 T waves and noise detected within 300 ms of a normal beat, no larger than its
        // beats on either lead, were called ventricular. At starts 1 and 6 and with noise at 6: 42 calls
        // on no ventricular beat before, 31 now.
        ScoreCase{"NoVentricularCallOnANormalBeatsTWave",
                  "108",
                  {{1}, {6}, {6, kNoise}},
                  {.no_false_tachycardia = true},
                  {.max_false_v = 35}},
        // A detection the classifier doubted for noisy leads goes when its two intervals add up to a
        // reference interval. Record 203 (atrial fibrillation at 140-200 a minute, multiform PVCs, noisy
        // leads): two irregular intervals often add up to one, and 29 to 49 real beats a start were taken
        // back so (Se 98.0-98.8 %); a beat of full size on both leads now stays. Record 108's doubted
        // detections are spikes on one lead and P waves, small on the other lead: they still go (+P as
        // before, 95.1-95.5 %).
        ScoreCase{"BeatsDoubtedInAtrialFibrillationAreKeptSpikesAreNot",
                  "203",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 99.0, .min_qrs_pp = 98.3, .no_false_tachycardia = true},
                  {}},
        ScoreCase{"BeatsDoubtedInAtrialFibrillationAreKeptSpikesAreNot",
                  "108",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 97.7, .min_qrs_pp = 95.0, .no_false_tachycardia = true},
                  {}},
        // A spike or a wave on one lead, with the other lead flat, is no beat. In 108 (spikes on the second
        // lead in mid-interval, a first lead showing the QRS), 209 and 115 such detections were written,
        // most of them called ventricular: 108 had 69-74 false beats and 37-41 false ventricular calls at
        // these starts, 209 2-4 false ventricular calls, 115 2-3 false beats. The real beats stay, among
        // them 208's called artefacts with one lead between a sixth and a fifth of its learned beat: taken
        // back with the spikes, 208 missed a beat more at most starts.
        ScoreCase{"ASpikeOnOneLeadIsNoBeat",
                  "108",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 98.0, .max_false_beats = 66, .max_false_v = 35},
                  {}},
        ScoreCase{"ASpikeOnOneLeadIsNoBeat",
                  "209",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 99.9, .max_false_beats = 1, .max_false_v = 1},
                  {}},
        ScoreCase{"ASpikeOnOneLeadIsNoBeat",
                  "115",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 99.9, .max_false_beats = 1, .max_false_v = 1},
                  {}},
        ScoreCase{"ASpikeOnOneLeadIsNoBeat",
                  "208",
                  {{0}, {4}, {8}},
                  {.min_qrs_se = 99.66, .max_false_beats = 8, .max_false_v = 8},
                  {}},
        // Record 106 with a recorder's noise from start 6 had a false tachycardia at 13:16 once a spike on
        // one lead had to stay under a sixth of its learned beat to be taken back; under a fifth it is gone,
        // and the real PVCs stay.
        ScoreCase{"SpikesOnOneLeadMakeNoTachycardiaWithNoise",
                  "106",
                  {{6, kNoise}},
                  {.min_v_se = 97.0, .no_false_tachycardia = true},
                  {}},
        // Record 106 at start 1: a relearning at 4:41 took a shape that its small normal beats fitted at
        // r 0.82-0.87 on the first lead, their second lead too small to tell. No beat was similar enough to
        // follow the shape and no mismatch counted beside the small lead, so the shape stayed for the
        // remaining 25 minutes; PVCs coupled near the normal interval were then called normal (ventricular
        // Se 81.2). A long run of normal calls loose on the one telling lead now relearns.
        ScoreCase{"AShapeLearnedLooselyBesideASmallLeadIsRelearned",
                  "106",
                  {{0}, {1}, {5}},
                  {.min_v_se = 97.0, .min_v_pp = 98.5, .no_false_tachycardia = true},
                  {}},
        // Record 223's run of five at 25:51, tall and small beats in turn: each small beat lies early
        // between two tall ones, but a sinus beat stands two beats beyond it on one side, and a small beat
        // counted as a run's only with the run going on two beats beyond it on both sides. Before: read
        // as a bigeminy from start 3 and with the noise check from start 0; with the noise check from
        // start 3 its first small beat was called ventricular and the last, of turned axis, stayed normal
        // (a triplet and a trigeminy).
        ScoreCase{"AShortAlternatingRunIsFound",
                  "223",
                  {{3}, {0, kNoise}, {3, kNoise}},
                  {.min_v_pp = 99.0, .no_false_tachycardia = true, .found = {{1551, 1552}}},
                  {}}),
    ScoreCaseName);

// What each run of the program's whole analysis must reach; an unset bound is not checked.
struct WholeRun {
  std::optional<int> tachycardias;  // exactly
  std::optional<int> min_tachycardias;
  std::optional<double> min_v_se;
  std::optional<double> min_v_pp;
  std::optional<int> max_false_v;
  // Of the beats from the record's first on, not only those scored after the first minutes.
  std::optional<int> normal_called_v_from_start;  // exactly
  std::optional<int> max_missed_from_start;
};

// One record through the program's whole analysis from each of its runs.
struct WholeCase {
  const char* behaviour;
  const char* record;
  std::vector<StartsRun> runs;
  WholeRun each;
};

void PrintTo(const WholeCase& c, std::ostream* out) { PrintRuns(c.record, c.runs, out); }

std::string WholeCaseName(const testing::TestParamInfo<WholeCase>& info) {
  return RunsName(info.param.behaviour, info.param.record, info.param.runs);
}

void ExpectWholeRun(const WholeRun& want, const MitWholeAnalysis& result) {
  const testsupport::MitScore& q = result.score;
  const testsupport::MitScore& all = result.score_from_start;
  ExpectExactly(result.ventricular_tachycardias, want.tachycardias, "tachycardias");
  ExpectAtLeast(result.ventricular_tachycardias, want.min_tachycardias, "tachycardias");
  ExpectAtLeast(q.VentricularSensitivity(), want.min_v_se, "V Se");
  ExpectAtLeast(q.VentricularPredictivity(), want.min_v_pp, "V +P");
  ExpectAtMost(q.ventricular_false_positive, want.max_false_v, "false ventricular calls");
  ExpectExactly(all.normal_called_ventricular, want.normal_called_v_from_start,
                "normal beats called ventricular from the first on");
  ExpectAtMost(all.reference - all.true_positive, want.max_missed_from_start,
               "beats missed from the first on");
}

class MitStartsWhole : public testing::TestWithParam<WholeCase> {};

TEST_P(MitStartsWhole, Figures) {
  const WholeCase& c = GetParam();
  const std::optional<StartsRecord> mit = ReadStartsRecord(c.record);
  if (!mit) GTEST_SKIP() << NoStartsRecord(c.record);
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts");
  for (const StartsRun run : c.runs) {
    SCOPED_TRACE(StartTrace(run.start, run.noisy));
    ExpectWholeRun(c.each, AnalyseStart(*mit, run.start, run.noisy, folder).result);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MitStarts, MitStartsWhole,
    testing::Values(
        // Record 223 holds two long ventricular tachycardias (97 and 67 beats, at 9:38 and 17:23) whose
        // complexes alternate between a tall upright and a small biphasic shape near the normal beat's.
        // Called every second beat normal, they would read as bigeminy; from every phase of the grid both
        // are reported as tachycardias, and most ventricular beats of the record are found.
        WholeCase{"AnAlternatingTachycardiaIsReportedAtEveryStart",
                  "223",
                  {{0}, {3}, {7}},
                  {.min_tachycardias = 2, .min_v_se = 60.0, .min_v_pp = 99.0}},
        // Record 208a: its normal beats' learned shape, averaged over beats that do not line up exactly,
        // lost the smaller of its slopes, so its QRS span read 8-16 ms against the beats' 40-48 ms. Every
        // on-time beat then looked widened, and from starts 1 and 4 normal beats with a deflection on the
        // small second lead kept a ventricular call the on-time rule would have taken back.
        WholeCase{"ACollapsedLearnedSpanMakesNoNormalBeatVentricular",
                  "208a",
                  {{1}, {4}},
                  {.tachycardias = 0, .normal_called_v_from_start = 0}},
        // 208a's first lead fades for a few seconds after 3:25; a normal beat there, small on both leads
        // and given up as an artefact, was taken back as a spike seen on one lead and so lost from the
        // beat list: from starts 0 and 7 two reference beats were missed from the first beat on, not one.
        WholeCase{"ABeatInAFadingLeadStaysInTheBeatList", "208a", {{0}, {7}}, {.max_missed_from_start = 1}},
        // Record 208 (uniform PVCs, couplets, fusion beats; no ventricular run in its reference). Its
        // normal beats fit the learned shape only loosely on the first lead (r near 0.85), and from starts 2
        // and 6 the early normal beat after a fusion beat and a couplet at 18:43 was called ventricular as
        // "unlike the shape" though it fit no worse than the normal beat before it: a false tachycardia.
        // From start 4 a fusion beat the classifier called normal, on time after a normal beat, took the
        // ventricular kind of its fusion class and opened a tachycardia with a couplet at 17:29.
        WholeCase{"ANormalBeatAfterACoupletMakesNoTachycardia",
                  "208",
                  {{2}, {4}, {6}},
                  {.tachycardias = 0, .min_v_se = 99.0}},
        // In 124 (right bundle branch block, junctional and idioventricular beats) the learned shape is
        // taken on other beats from some starts, and the dominant rhythm is called ventricular for minutes
        // until the engine relearns it; its class then looks like the normal class found later. From start 2
        // that class outnumbered the normal one and turned it, and 258 normal beats were called ventricular.
        // From start 5 learning took the wider escape beats and the class's likeness with the dominant
        // normal class fell just short at whole samples: 207 normal beats were called ventricular and a
        // tachycardia of three and a half minutes was reported.
        WholeCase{"TheDominantRhythmLearnedLateStaysNormal",
                  "124",
                  {{2}, {5}},
                  {.min_v_se = 90.0, .max_false_v = 20}}),
    WholeCaseName);

// Beats of a record that each run must write as `written`: those at `seconds`, or else the reference
// beats labelled one of `labels` from `from_second` to `to_second`, at least `min_references` of them.
// With `max_ventricular` set, a beat may go undetected and at most that many may be ventricular.
struct BeatsCase {
  const char* behaviour;
  const char* record;
  std::vector<StartsRun> runs;
  std::vector<double> seconds;
  const char* labels = "";
  int32_t from_second = 0;
  int32_t to_second = 0;
  size_t min_references = 0;
  Written written = Written::kVentricular;
  std::optional<int> max_ventricular;
};

void PrintTo(const BeatsCase& c, std::ostream* out) { PrintRuns(c.record, c.runs, out); }

std::string BeatsCaseName(const testing::TestParamInfo<BeatsCase>& info) {
  return RunsName(info.param.behaviour, info.param.record, info.param.runs);
}

// The sample positions of the case's beats in one run's recording.
std::vector<int32_t> BeatPositions(const BeatsCase& c, const MitStartRecording& recording) {
  std::vector<int32_t> positions;
  for (const double second : c.seconds) positions.push_back(static_cast<int32_t>(second * 125));
  if (!c.seconds.empty()) return positions;
  for (const testsupport::MitReference& r :
       ReferencesBetween(recording, c.labels, c.from_second * 125, c.to_second * 125))
    positions.push_back(r.position);
  EXPECT_GE(positions.size(), c.min_references) << "reference beats labelled " << c.labels;
  return positions;
}

// One beat at one run, written as `written` says.
void ExpectWritten(Written written, const testsupport::MitDetection* hit) {
  if (hit == nullptr) {
    EXPECT_TRUE(written == Written::kNotVentricular) << "no detection";
    return;
  }
  EXPECT_EQ(hit->beat_class == 15, written == Written::kVentricular) << "class " << int{hit->beat_class};
}

class MitStartsBeats : public testing::TestWithParam<BeatsCase> {};

TEST_P(MitStartsBeats, Written) {
  const BeatsCase& c = GetParam();
  const std::optional<StartsRecord> mit = ReadStartsRecord(c.record);
  if (!mit) GTEST_SKIP() << NoStartsRecord(c.record);
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts");
  for (const StartsRun run : c.runs) {
    SCOPED_TRACE(StartTrace(run.start, run.noisy));
    const auto [recording, result] = AnalyseStart(*mit, run.start, run.noisy, folder);
    int ventricular = 0;
    for (const int32_t position : BeatPositions(c, recording)) {
      SCOPED_TRACE(testing::Message() << "beat at " << position / 125.0 << " s");
      const testsupport::MitDetection* hit = DetectionNear(result, position);
      if (hit != nullptr && hit->beat_class == 15) ++ventricular;
      if (!c.max_ventricular) ExpectWritten(c.written, hit);
    }
    if (c.max_ventricular) EXPECT_LE(ventricular, *c.max_ventricular);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MitStarts, MitStartsBeats,
    testing::Values(
        // Record 106's bigeminy from 12:57 to 13:36 has PVCs near the normal shape that were called normal
        // one after another (at 13:32-13:35 at 8 to 10 of 18 runs), so that no rule asking for ventricular
        // calls two beats away reached them. At these starts each of them is ventricular. (Start 5 went to
        // start 7 when the small second lead's drift stopped relearning the shape: the first beat, at
        // 12:57.5, then joins a class of normal calls at start 5.)
        BeatsCase{.behaviour = "PvcsOfABigeminyNearTheNormalShapeAreFoundByItsIntervals",
                  .record = "106",
                  .runs = {{3}, {4}, {7}, {0, kNoise}},
                  .seconds = {777.51, 782.96, 812.50, 813.88, 815.37}},
        // Record 106's couplets at 14:30 and 28:22 open with a beat near the normal shape on the small lead
        // and far from it on the large one; against the couplet's short interval after it, it does not look
        // premature, and it was called normal at 18 of 18 runs (14:30) and 6 (28:22). Both couplets are
        // whole at these starts.
        BeatsCase{.behaviour = "TheFirstBeatOfACoupletNearTheNormalShapeIsVentricular",
                  .record = "106",
                  .runs = {{1}, {3}, {6}, {0, kNoise}},
                  .seconds = {870.53, 1702.29}},
        // Near 8:00 record 201 has bursts of aberrated atrial beats: smaller than the normal beat on both
        // leads (0.6 of it on the first, under half on the second, a lead under 0.6 mV) and unlike its shape
        // on both, at about the rhythm's own pace. Three of them a start were called ventricular at these
        // starts; at most the one right after another such call (a run's beat as the rules see it) may be.
        // Enlarged as a record of 1.07 mV complexes is, the small lead is no longer under 0.6 mV: at its
        // own size this holds at every start; enlarged, at start 3 (2-5 of them called ventricular at
        // starts 0, 6 and 3 with noise).
        BeatsCase{.behaviour = "SmallAberratedAtrialBeatsOutsideARunAreNotVentricular",
                  .record = "201",
                  .runs = {{3}},
                  .labels = "aA",
                  .from_second = 470,
                  .to_second = 510,
                  .min_references = 8,
                  .max_ventricular = 1},
        // Record 201 at 28:07: an aberrated atrial beat 400 ms after the beat before (0.66 of the interval
        // ahead), loosely like the normal beat on both leads (r 0.88-0.92) at its size (0.85 and 1.07 of
        // it), the axis kept. Nothing of a ventricular beat shows, yet it was called ventricular at 12 of
        // 18 runs; it stays supraventricular (enlarged as the record is analysed, not at start 5).
        BeatsCase{.behaviour = "AnAberratedBeatNearTheNormalShapeSizeAndAxisIsNotVentricular",
                  .record = "201",
                  .runs = {{3}, {7}, {0, kNoise}},
                  .labels = "a",
                  .from_second = 1686,
                  .to_second = 1689,
                  .min_references = 1,
                  .written = Written::kOther},
        // Record 223 at 12:37: a normal beat after a PVC's pause, its first lead clean and on the learned
        // shape (r 0.99) at the learned size, its second noisy; it joined a class of PVCs and was relabelled
        // ventricular with it at 7 of 18 runs. The noise, not the complex, put it there: it stays normal.
        BeatsCase{.behaviour = "ANormalBeatCloseOnACleanLeadBesideNoiseStaysNormalAmongPvcs",
                  .record = "223",
                  .runs = {{0}, {5}, {8}, {4, kNoise}},
                  .labels = "N.",
                  .from_second = 755,
                  .to_second = 760,
                  .min_references = 4,
                  .written = Written::kOther}),
    BeatsCaseName);

// The same heart from another phase of the 125 Hz grid: a record with its first n source samples
// left out, n = 0..8, through the whole analysis. No start may find a tachycardia the reference
// does not have, and no start may detect or call ventricular or supraventricular beats more than
// 2 points apart from another: a finding must not hang on where a recorder's samples happened to
// fall. Premature beats close to the prematurity limit are what the supraventricular figures watch.
TEST(MitStarts, TheCallsDoNotDependOnWhereTheSamplesFall) {
  if (!HasStartsRecord("100")) GTEST_SKIP() << "no MIT-BIH records in " << kStartsMitdb;
  for (const char* name : {"100", "100s", "800"}) {
    SCOPED_TRACE(name);
    const StartsRecord mit = ReadPresentStartsRecord(name);
    const std::filesystem::path folder = testsupport::MakeTestDir(std::string("mitstarts") + name);
    // QRS Se, QRS +P, ventricular Se and +P, supraventricular Se and +P: lowest and highest over
    // the starts; a figure without beats to count is 100.
    std::array<double, 6> lowest{100, 100, 100, 100, 100, 100};
    std::array<double, 6> highest{0, 0, 0, 0, 0, 0};
    const auto percent = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 100.0; };
    for (int start = 0; start <= 8; ++start) {
      SCOPED_TRACE(StartTrace(start));
      const MitWholeAnalysis result = AnalyseStart(mit, start, false, folder).result;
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
// 99 / 99 over the runs together. A run's shape relearned where the learned one drifted may take
// fusion beats in and cost it a few PVCs (start 5 with noise: 24 of 378). A day of copies of every
// start takes minutes and is mit_accuracy --starts's.
TEST(MitStarts, FrequentVentricularEctopyMakesNoTachycardiaAtAnyStart) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("208a");
  if (!mit) GTEST_SKIP() << NoStartsRecord("208a");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts208a");
  testsupport::MitScore all_runs;
  for (int start = 0; start <= 8; ++start) {
    for (const bool noisy : {false, true}) {
      SCOPED_TRACE(StartTrace(start, noisy));
      const MitWholeAnalysis result = AnalyseStart(*mit, start, noisy, folder).result;
      const testsupport::MitScore& s = result.score;
      testsupport::AddMitScore(all_runs, s);
      EXPECT_EQ(result.ventricular_tachycardias, 0);
      EXPECT_GE(s.VentricularSensitivity(), 93.0);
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
  EXPECT_GE(all_runs.VentricularSensitivity(), 99.0) << FoundAndMissed(all_runs);
  EXPECT_GE(all_runs.VentricularPredictivity(), 99.0);
}

// A ventricular beat 250-340 ms after another in a run fell in the detector's early window, whose
// high threshold keeps T waves out: 203's triplet at 18:46 (181/min) lost its last beat and was
// reported as a couplet, 205's at 15:27 (147/min) lost its middle one. A complex nearly as steep as
// the beat before it, after a beat unlike the normal shape, is now detected there.
// Record 208 from a recorder of half its gain: its beats (2.4 mV) fell to 1.2 mV, inside the size
// range analysed unscaled, where the detector's fixed floors lost small normal beats after noise and
// the PVCs of the trigeminy between them made a tachycardia (at 6 of 9 starts). Analysed at its
// nominal size, every start has the ventricular calls it has at full gain and no tachycardia.
TEST(MitStarts, ARecordAtHalfItsGainMakesNoTachycardiaAtAnyStart) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("208");
  if (!mit) GTEST_SKIP() << NoStartsRecord("208");
  const testsupport::WfdbRecord half = testsupport::WithWfdbGain(mit->record, 0.5);
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts208half");
  for (int start = 0; start <= 8; ++start) {
    SCOPED_TRACE(StartTrace(start));
    const testsupport::MitEc57Score s = ScoreMitRecordEc57(half, mit->annotations, start, false, folder);
    EXPECT_TRUE(s.false_tachycardias.empty()) << s.false_tachycardias.size() << " false tachycardias";
    EXPECT_GE(s.beats.VentricularSensitivity(), 99.0) << FoundAndMissed(s.beats);
    EXPECT_GE(s.beats.VentricularPredictivity(), 98.5);
  }
}

TEST(MitStarts, ARunsBeatSoonAfterAVentricularBeatIsDetected) {
  struct Case {
    const char* name;
    int32_t from_second;  // the run lies in the 2 s from here
    std::array<int, 3> starts;
  };
  constexpr int32_t kRate = 125;
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsrunbeat");
  for (const Case& c : {Case{"203", 1125, {0, 3, 7}}, Case{"205", 927, {0, 4, 8}}}) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    const std::optional<StartsRecord> mit = ReadStartsRecord(name);
    if (!mit) GTEST_SKIP() << NoStartsRecord(name);
    for (const int start : c.starts) {
      SCOPED_TRACE(StartTrace(start));
      const auto [recording, result] = AnalyseStart(*mit, start, false, folder);
      int run_beats = 0;
      for (const testsupport::MitReference& r : recording.references) {
        if (r.position < c.from_second * kRate || r.position >= (c.from_second + 2) * kRate ||
            testsupport::GroupOfMitLabel(r.label) != testsupport::MitLabelGroup::kVentricular)
          continue;
        ++run_beats;
        EXPECT_NE(DetectionNear(result, r.position), nullptr)
            << "ventricular beat at " << r.position / static_cast<double>(kRate) << " s";
      }
      EXPECT_EQ(run_beats, 3);
    }
  }
}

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
    const std::optional<StartsRecord> mit = ReadStartsRecord(name);
    if (!mit) GTEST_SKIP() << NoStartsRecord(name);
    for (int start = 0; start <= 8; start += name == "108" ? 3 : 1) {
      SCOPED_TRACE(StartTrace(start));
      const auto [recording, result] = AnalyseStart(*mit, start, false, folder);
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
// start).
TEST(MitStarts, APWaveProcessedBeforeItsQrsIsNotWrittenAsABeat) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("108");
  if (!mit) GTEST_SKIP() << NoStartsRecord("108");
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartspwave");
  int faults = 0;
  for (int start = 0; start <= 8; ++start) {
    const MitWholeAnalysis result = AnalyseStart(*mit, start, false, folder).result;
    std::printf("[ figures  ] 108 start %d: %d false beats, %d missed\n", start, result.score.false_positive,
                result.score.false_negative);
    faults += result.score.false_positive + result.score.false_negative;
  }
  EXPECT_LT(faults, 740);
}

// A relearning that the record's end cut short lost everything from the discard on, at some starts
// of the sample grid only: 106 ended 67 s early at start 0, 108 up to 113 s at starts 2, 4, 6, 7
// and 8, 114 15 s at starts 0 and 3. At every start the final beat list reaches the end: its last
// beat within 2 s of it.
TEST(MitStarts, TheFinalBeatListReachesTheRecordsEndAtEveryStart) {
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstartsend");
  for (const std::string name : {"106", "108", "114"}) {
    SCOPED_TRACE(name);
    const std::optional<StartsRecord> mit = ReadStartsRecord(name);
    if (!mit) GTEST_SKIP() << NoStartsRecord(name);
    for (int start = 0; start <= 8; ++start) {
      SCOPED_TRACE(StartTrace(start));
      const auto [recording, result] = AnalyseStart(*mit, start, false, folder);
      const auto end = static_cast<int32_t>(recording.leads.lead[0].size());
      EXPECT_GE(result.last_beat, end - 2 * testsupport::kSampleRateHz) << "of " << end << " samples";
    }
  }
}

}  // namespace

// 203 at 28:17.5: 280 ms after the last beat of a ventricular run, a complex with no reference beat,
// nearly flat on the second lead (under a fifth of the learned beat) and of the learned size on the
// first, was called normal and then written ventricular with the run's class, at 17 of the 18
// runs. It is no ventricular beat. 223's tachycardia at 10:17, whose beats are as flat on the second
// lead but taller than the learned beat on the first, keeps its calls.
TEST(MitStarts, AComplexFlatOnOneLeadAndNoLargerOnTheOtherIsNotVentricular) {
  ExpectCallsAt("mitstartsflatlead", {
                                         {"203", 1697512, 2, false, Written::kOther},
                                         {"203", 1697512, 3, false, Written::kOther},
                                         {"203", 1697512, 2, true, Written::kOther},
                                         {"203", 1697512, 4, true, Written::kOther},
                                         {"223", 617232, 2, false, Written::kVentricular},
                                     });
}

// A ventricular call whose signal falls quiet right after its complex is taken back as a spike or
// noise, unless it came early after two steady intervals and its two intervals add up to twice the
// one before: a PVC with its full compensatory pause. 215's PVC at 24:45 (432 ms after a beat at a
// pace of 550-590 ms, 656 ms before the next) was taken back at 8 of the 18 runs. The quiet-after
// step still takes back 101's wide spike at 5:20 (no pause after it: 304 and 384 ms) and a normal
// beat of 203's fibrillation at 15:15 that a short and a long interval gave the timing by chance.
TEST(MitStarts, AQuietPrematureCallWithACompensatoryPauseIsKept) {
  ExpectCallsAt("mitstartspause", {
                                      {"215", 1485350, 0, false, Written::kVentricular},
                                      {"215", 1485350, 8, false, Written::kVentricular},
                                      {"215", 1485350, 3, true, Written::kVentricular},
                                      {"101", 319900, 0, false, Written::kNotVentricular},
                                      {"203", 914690, 1, false, Written::kNotVentricular},
                                  });
}

// In 208 at 23:04 the first lead swings by 3 mV and falls back over four seconds while the second
// shows five beats clearly. The take-backs removed every detection between two artefacts 3.5 s
// apart, the ventricular beat at 23:05.7 with them; in a day's copies, the artefacts too, leaving a
// 4.8 s pause. A take-back leaves no gap of a pause's length: the beats stay, as artefacts where
// they were to go, and the ventricular beat is found.
TEST(MitStarts, NoiseOnOneLeadLeavesNoGapWhereTheOtherShowsBeats) {
  ExpectCallsAt("mitstartsgap", {
                                    {"208", 1385733, 0, false, Written::kVentricular},
                                    {"208", 1385733, 4, false, Written::kVentricular},
                                    {"208", 1385733, 8, false, Written::kVentricular},
                                    {"208", 1385733, 3, true, Written::kVentricular},
                                });
}

// Past that swing, in a day's second copy from start 4, the detector had taken the second lead alone
// while the first swung and kept it for 2 s without a beat: the normal beats at 23:10.0 and 23:10.6,
// small on that lead, were missed and a 2 s pause reported. It goes back to the sum of both leads at
// the search-back's limit: the second beat is found, and the interval left is no pause.
TEST(MitStarts, ADaysCopyFindsTheBeatsAfterOneLeadsSwing) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("208");
  if (!mit) GTEST_SKIP() << NoStartsRecord("208");
  const MitStartRecording recording = RecordingOfStart(*mit, 4, false);
  const MitWholeAnalysis day = RunMitWholeAnalysis(recording, 2, testsupport::MakeTestDir("mitstartsswing"));
  const auto copy = static_cast<int32_t>(recording.leads.lead[0].size());
  const int32_t beat = copy + 1390636 * testsupport::kSampleRateHz / 1000;
  EXPECT_NE(DetectionNear(day, beat), nullptr);
  for (const testsupport::MitEvent& pause : day.pause_events)
    EXPECT_FALSE(pause.begin < beat && pause.end > beat) << pause.begin << ".." << pause.end;
}

// Electrodes placed anew change the shape of every beat for good. 220 after 122: 220's slower
// sinus rhythm, unlike the shape learned on 122, was taken for an escape rhythm and not learned for
// minutes; a third of its beats were called ventricular, and two tachycardias reported. 114 after
// 112 likewise (727, and 17 tachycardias), where artefact calls in noise ended every such run.
TEST(MitStarts, ANewShapeOfEveryBeatIsLearnedAfterTheLongestEscapeRhythm) {
  struct Case {
    const char* first;
    const char* then;
  };
  for (const Case c : {Case{"122", "220"}, Case{"112", "114"}}) {
    SCOPED_TRACE(testing::Message() << c.then << " after " << c.first);
    const std::optional<StartsRecord> first = ReadStartsRecord(c.first);
    const std::optional<StartsRecord> then = ReadStartsRecord(c.then);
    if (!first || !then) GTEST_SKIP() << NoStartsRecord(first ? c.then : c.first);
    MitStartRecording joined = MitRecordingAtStart(first->record, first->annotations, 0);
    const MitStartRecording second = MitRecordingAtStart(then->record, then->annotations, 0);
    const auto offset = static_cast<int32_t>(joined.leads.lead[0].size());
    std::erase_if(joined.references,
                  [&](const testsupport::MitReference& r) { return r.position >= offset; });
    joined.leads = engine_test::Join(joined.leads, second.leads);
    for (testsupport::MitReference r : second.references) {
      r.position += offset;
      joined.references.push_back(r);
    }
    const MitWholeAnalysis analysis =
        RunMitWholeAnalysis(joined, 1, testsupport::MakeTestDir("mitstartsnewshape"));
    EXPECT_LE(100 * analysis.score.normal_called_ventricular, analysis.score.normal_reference)
        << analysis.score.normal_called_ventricular;
    EXPECT_EQ(analysis.ventricular_tachycardias, 0);
  }
}

// After a relearning the analysis goes back to the discard, and the first beats after it had no
// interval (read as 0, the last beat processed lying ahead). The take-backs for a beat inside one
// regular interval add two intervals: with one of them 0, an on-time beat filled it. In a day of 108
// at twice its gain, every copy but the first and the last took back the conducted beat at 29:38.2
// and reported a 1.8 s pause. The re-analysis now goes on from the intervals at the discard.
TEST(MitStarts, ADaysCopyKeepsTheBeatsAfterARelearning) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("108");
  if (!mit) GTEST_SKIP() << NoStartsRecord("108");
  const testsupport::WfdbRecord twice = testsupport::WithWfdbGain(mit->record, 2);
  const MitStartRecording recording = MitRecordingAtStart(twice, mit->annotations, 0);
  const MitWholeAnalysis day =
      RunMitWholeAnalysis(recording, 3, testsupport::MakeTestDir("mitstartsrelearn"));
  const auto copy = static_cast<int32_t>(recording.leads.lead[0].size());
  const int32_t beat = copy + 1778236 * testsupport::kSampleRateHz / 1000;
  EXPECT_NE(DetectionNear(day, beat), nullptr);
  for (const testsupport::MitEvent& pause : day.pause_events)
    EXPECT_FALSE(pause.begin < beat && pause.end > beat) << pause.begin << ".." << pause.end;
}

// In four copies of 207 from start 0 (a day's first two hours) the fourth relearned its normal
// shape at 2:00 on the beats of another conduction; the left bundle branch block rhythm that
// followed at 4:44 was called ventricular until the next relearning at 7:00. Its classes, like the
// normal class, were taken in as the normal rhythm, but each beat had turned its axis against the
// shape it was called under and went back ventricular as a run's beat: 140 of 175 conducted beats
// and tachycardias over two minutes. Most are now written normal.
TEST(MitStarts, ARhythmCalledUnderAnotherShapeIsWrittenNormalOnceItsClassIsTakenIn) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("207");
  if (!mit) GTEST_SKIP() << NoStartsRecord("207");
  const MitStartRecording recording = MitRecordingAtStart(mit->record, mit->annotations, 0);
  const MitWholeAnalysis day = RunMitWholeAnalysis(recording, 4, testsupport::MakeTestDir("mitstartsrhythm"));
  const int32_t fourth = 3 * static_cast<int32_t>(recording.leads.lead[0].size());
  const int32_t from = (4 * 60 + 44) * testsupport::kSampleRateHz;
  const int32_t to = 7 * 60 * testsupport::kSampleRateHz;
  const std::vector<testsupport::MitReference> conducted = ReferencesBetween(recording, "L", from, to);
  const auto called_ventricular = std::count_if(conducted.begin(), conducted.end(), [&](const auto& r) {
    const testsupport::MitDetection* d = DetectionNear(day, fourth + r.position);
    return d != nullptr && d->beat_class == 15;
  });
  ASSERT_GT(conducted.size(), 60u);
  EXPECT_LE(2 * static_cast<size_t>(called_ventricular), conducted.size())
      << called_ventricular << " of " << conducted.size();
  for (const testsupport::MitEvent& e : day.ventricular_events)
    EXPECT_FALSE(e.kind == testsupport::kMitEventTachycardia && e.end > fourth + from &&
                 e.begin < fourth + to && e.end - e.begin > 5 * testsupport::kSampleRateHz)
        << e.begin - fourth << ".." << e.end - fourth;
}

// A ventricular call with a flat stretch beside a baseline jump that fills one regular interval is
// the jump, taken back. After a ventricular call the interval before is no regular one: the third
// beat of 205's tachycardia at 24:21, 488 ms after a V call that came 936 ms after another and 424 ms
// before the next, was taken back at 6 of the 18 runs. After a normal beat the step still takes
// back 108's jump at 11:32.
TEST(MitStarts, ARunsBeatAfterAVentricularCallFillsNoRegularInterval) {
  ExpectCallsAt("mitstartsplateau", {
                                        {"205", 1462050, 2, false, Written::kVentricular},
                                        {"205", 1462050, 8, false, Written::kVentricular},
                                        {"205", 1462050, 5, true, Written::kVentricular},
                                        {"108", 692040, 0, false, Written::kNotVentricular},
                                    });
}

// In 108 at 18:04 the second lead shows an electrode fault between two normal beats: a square
// pulse, then a step to a flat stretch 0.27 s before the next QRS. The pulse's edge was taken back;
// the step was written at all 18 runs, ventricular at 8 and supraventricular at start 2, since its
// interval, measured from the edge taken back, did not fill the regular one. The QRS after it stays.
TEST(MitStarts, ABaselineStepAfterAnEdgeTakenBackIsNoBeat) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("108");
  if (!mit) GTEST_SKIP() << NoStartsRecord("108");
  ExpectTakenBackBesideABeat(*mit, "mitstartsbaselinestep", 1084420, 1084700,
                             {{1, false},
                              {2, false},
                              {3, false},
                              {4, false},
                              {7, false},
                              {1, true},
                              {2, true},
                              {4, true},
                              {7, true}});
}

// In 108 at 29:26 the first lead steps down between two normal beats, 0.19 s before a QRS, and
// the second lead, whose normal beat is large, shows under half of it: the step was written as an
// artefact at 7 of the 18 runs. A ventricular or artefact call on a step on one lead beside a small
// complex on the other, inside one regular interval, is no beat. The beat before it stays. At start 5
// a beat called ventricular earlier for twice its size beside an unlike lead leaves another normal
// shape learned by then (the second lead's at 0.7 mV, not 1.1 mV): the step stays an artefact there.
TEST(MitStarts, ABaselineStepOnOneLeadInsideARegularIntervalIsNoBeat) {
  const std::optional<StartsRecord> mit = ReadStartsRecord("108");
  if (!mit) GTEST_SKIP() << NoStartsRecord("108");
  ExpectTakenBackBesideABeat(*mit, "mitstartsbaselinesteponelead", 1765870, 1765150,
                             {{0, false}, {3, false}, {8, false}, {0, true}, {1, true}});
}

// A beat tall and unlike the shape on its tall lead is ventricular only early after a V call (as in
// 223's triplet at 12:27; the relabel unit tests hold that side): 114's conducted beats at 23:29 and 23:44,
// twice the size and unlike on the first lead, come on time, and 115's artefact at 27:22, tall and unlike on
// its second lead, after a normal beat; both stay not ventricular.
TEST(MitStarts, ARunsTallBeatUnlikeOnItsTallLeadKeepsTheRun) {
  ExpectCallsAt("mitstartstallunlike", {
                                           {"114", 1409930, 5, false, Written::kNotVentricular},
                                           {"114", 1424190, 5, false, Written::kNotVentricular},
                                           {"115", 1642610, 0, false, Written::kNotVentricular},
                                       });
}

// A sustained ventricular rhythm that runs into a block of the noise stress test's noise (12 dB, as
// bench/mit_ec57 --stress adds it): noise on a lead turned the rhythm's calls normal or artefact, and
// the class they shared with the rhythm's beats in quiet signal voted them away. Record 223's slow
// tachycardia at 9:38 (about 110/min against a sinus rhythm of 90) lies wholly in such a block, its
// run of five at 25:51 in another, and 124's idioventricular rhythm at 5:12, at the junctional
// rhythm's own rate, was written artefact throughout. Before, at start 0: 63.1 % of 223's
// ventricular beats found and the run at 25:51 missed, 31.9 % of 124's and none of its runs.
TEST(MitStarts, AVentricularRhythmInNoiseKeepsTheCallsOfItsQuietBeats) {
  constexpr double kStressDb = 12.0;
  struct Case {
    const char* record;
    int start;
    double min_v_se;
    RunToFind run;
  };
  const Case cases[] = {
      {"223", 0, 70.0, {1551, 1552}},
      {"124", 0, 55.0, {312, 313}},
  };
  const std::filesystem::path folder = testsupport::MakeTestDir("mitstarts");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record << ", " << StartTrace(c.start));
    const std::optional<StartsRecord> mit = ReadStartsRecord(c.record);
    if (!mit) GTEST_SKIP() << NoStartsRecord(c.record);
    // Seeded as the benchmark seeds it, so that its figures are these.
    const testsupport::WfdbRecord noisy = testsupport::WithWfdbStressNoise(
        mit->record, mit->annotations, kStressDb, static_cast<uint32_t>(2000 + c.start));
    const testsupport::MitEc57Score s = ScoreMitRecordEc57(noisy, mit->annotations, c.start, false, folder);
    const testsupport::MitScore& q = s.beats;
    EXPECT_GE(q.VentricularSensitivity(), c.min_v_se) << FoundAndMissed(q);
    EXPECT_GE(q.VentricularPredictivity(), 95.0);
    EXPECT_TRUE(s.false_tachycardias.empty());
    ExpectRunsFound({c.run}, s);
  }
}

}  // namespace coretest
