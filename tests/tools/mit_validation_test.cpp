// The MIT validation on real ECG: records 100 and 800 converted, analysed by the MIT batch and
// compared by the MIT statistic. Every reference's outcome and every counter of both rows must
// equal what this test computes on its own from the ".atr" file and the saved beat list. Skipped
// without the MIT-BIH records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_dialogs.h"
#include "document/event_list.h"
#include "document/file_version.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/mit_ec57.h"
#include "support/mit_records.h"
#include "support/test_files.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"
#include "tools/batch_analysis.h"
#include "tools/tool_texts.h"
#include "tools/validation/annotation_statistic.h"
#include "tools/validation/validation_batches.h"
#include "win/prompt.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;
using Outcome = tools::WalkTrace::Outcome;
using testsupport::MitDetection;
using testsupport::MitReference;
using testsupport::MitScore;

const fs::path kMitdb = fs::path(ZK_SHARED_DIR) / "data" / "mitdb";
constexpr int kTolerance = 19;  // exclusive: 150 ms is 18 samples at 125 Hz
constexpr int32_t kScoredFrom = 37500;

struct Reference {
  int32_t position;
  char label;
};

struct Beat {
  int32_t position;
  int beat_class;
};

// The references of a record as the ".atr" gives them: beats and flutter marks inside the signal,
// at the nearest 125 Hz sample.
std::vector<Reference> AtrReferences(const std::string& name) {
  const testsupport::WfdbHeader header = testsupport::ReadWfdbHeader(kMitdb / (name + ".hea"));
  std::vector<Reference> references;
  for (const testsupport::WfdbAnnotation& a : testsupport::ReadWfdbAnnotations(kMitdb / (name + ".atr"))) {
    if (!testsupport::IsWfdbBeat(a.code) && !testsupport::IsWfdbFlutterMark(a.code)) continue;
    if (a.sample >= header.samples_per_signal) continue;
    const long position = std::lround(static_cast<double>(a.sample) * 125.0 / header.sampling_frequency);
    references.push_back(
        {static_cast<int32_t>(position), a.code == 1 ? '.' : testsupport::WfdbMnemonic(a.code)});
  }
  return references;
}

enum class BeatGroup { kNormal, kVentricular, kArtefact, k22, kOther };

BeatGroup GroupOf(int beat_class) {
  switch (beat_class) {
    case 1:
    case 9:
      return BeatGroup::kNormal;
    case 15:
      return BeatGroup::kVentricular;
    case 5:
      return BeatGroup::kArtefact;
    case 22:
      return BeatGroup::k22;
    default:
      return BeatGroup::kOther;
  }
}

enum class RefGroup { kNormal, kSupraventricular, kFusion, kQuestionable, kUnreadable, kIgnored, kAbnormal };

RefGroup GroupOf(char label) {
  switch (label) {
    case '.':
    case 'L':
    case 'R':
    case 'J':
    case 'j':
      return RefGroup::kNormal;
    case 'A':
    case 'S':
      return RefGroup::kSupraventricular;
    case 'F':
      return RefGroup::kFusion;
    case 'Q':
      return RefGroup::kQuestionable;
    case '|':
      return RefGroup::kUnreadable;
    case 'a':
    case 'e':
    case 'p':
      return RefGroup::kIgnored;
    default:
      return RefGroup::kAbnormal;
  }
}

// One reference matched with one beat, by the reference group and the beat's group.
void CountMatch(tools::AnnotationCounts& c, char label, int beat_class) {
  ++c.rpos;
  const BeatGroup beat = GroupOf(beat_class);
  // The four counters of a reference group: normal, abnormal, artefact and class-22 beat.
  const auto count = [&](int64_t& normal, int64_t& abnormal, int64_t& artefact, int64_t& of_22,
                         int64_t& other) {
    switch (beat) {
      case BeatGroup::kNormal:
        ++normal;
        break;
      case BeatGroup::kVentricular:
        ++abnormal;
        break;
      case BeatGroup::kArtefact:
        ++artefact;
        break;
      case BeatGroup::k22:
        ++of_22;
        break;
      case BeatGroup::kOther:
        ++other;
        break;
    }
  };
  switch (GroupOf(label)) {
    case RefGroup::kSupraventricular:
      if (beat_class == 9) ++c.sves_yes;
      if (beat_class == 1 || beat == BeatGroup::kVentricular || beat == BeatGroup::kOther) ++c.sves_no;
      [[fallthrough]];
    case RefGroup::kNormal:
      count(c.n_norm, c.n_abnor, c.n_ar, c.n_22, c.n_abnor);
      return;
    case RefGroup::kAbnormal:
      count(c.a_norm, c.a_abnor, c.a_ar, c.a_22, c.a_norm);
      return;
    case RefGroup::kFusion:
      count(c.f_norm, c.f_abnor, c.f_ar, c.f_abnor, c.f_abnor);
      return;
    case RefGroup::kQuestionable:
      count(c.q_norm, c.q_abnor, c.q_ar, c.q_norm, c.q_norm);
      return;
    case RefGroup::kUnreadable:
      count(c.u_norm, c.u_abnor, c.u_ar, c.u_norm, c.u_norm);
      return;
    case RefGroup::kIgnored:
      return;
  }
}

void CountMissed(tools::AnnotationCounts& c, char label) {
  ++c.total_missed;
  switch (GroupOf(label)) {
    case RefGroup::kNormal:
    case RefGroup::kSupraventricular:
      ++c.n_fneg;
      return;
    case RefGroup::kQuestionable:
      ++c.qu_fneg;
      return;
    case RefGroup::kUnreadable:
      ++c.u_missed;
      return;
    case RefGroup::kIgnored:
      return;
    case RefGroup::kFusion:
      ++c.fusion_missed;
      [[fallthrough]];
    case RefGroup::kAbnormal:
      ++c.a_fneg;
      return;
  }
}

void CountExtra(tools::AnnotationCounts& c, int beat_class) {
  ++c.total_fpos;
  switch (GroupOf(beat_class)) {
    case BeatGroup::kNormal:
      ++c.n_fpos;
      return;
    case BeatGroup::kVentricular:
      ++c.a_fpos;
      return;
    case BeatGroup::k22:
      ++c.fpos_22;
      return;
    case BeatGroup::kArtefact:
    case BeatGroup::kOther:
      ++c.ar_fpos;
      return;
  }
}

struct Expected {
  std::vector<tools::WalkTrace::Reference> references;
  tools::AnnotationCounts counts;
};

// The nearest beat from `first` on within the tolerance of the position that no reference took.
std::optional<size_t> NearestUnused(const std::vector<Beat>& beats, const std::vector<bool>& used,
                                    size_t first, int32_t position) {
  std::optional<size_t> nearest;
  for (size_t b = first; b < beats.size(); ++b) {
    const int32_t d = std::abs(position - beats[b].position);
    if (used[b] || d >= kTolerance) continue;
    if (!nearest || d < std::abs(position - beats[*nearest].position)) nearest = b;
  }
  return nearest;
}

// The usual scoring: each reference takes the nearest unused beat within 150 ms; beats of the
// first 5 minutes are not scored, nor the references before the first scored beat; a reference
// that no beat takes is missed, up to the end of the recording's signal (`end`), where the
// scoring stops.
Expected Score(const std::vector<Reference>& references, const std::vector<Beat>& beats, int32_t end) {
  Expected e;
  e.references.resize(references.size());
  size_t first = 0;
  while (first < beats.size() && beats[first].position < kScoredFrom) ++first;
  const int32_t start = first < beats.size() ? beats[first].position - kTolerance : kScoredFrom - 1;
  std::vector<bool> used(beats.size(), false);
  std::optional<size_t> last_reference;
  for (size_t r = 0; r < references.size(); ++r) {
    const int32_t position = references[r].position;
    if (position >= end) break;
    if (!last_reference && position <= start) {
      e.references[r].outcome = Outcome::kDropped;
      continue;
    }
    const std::optional<size_t> nearest = NearestUnused(beats, used, first, position);
    last_reference = r;
    if (nearest) {
      used[*nearest] = true;
      e.references[r] = {Outcome::kMatched, static_cast<int>(*nearest)};
      CountMatch(e.counts, references[r].label, beats[*nearest].beat_class);
    } else {
      e.references[r].outcome = Outcome::kMissed;
      CountMissed(e.counts, references[r].label);
    }
  }
  // Beats left over before the last reference scored are extra ones.
  if (last_reference) {
    const int32_t last = references[*last_reference].position;
    for (size_t b = first; b < beats.size(); ++b)
      if (!used[b] && last - beats[b].position >= kTolerance) CountExtra(e.counts, beats[b].beat_class);
  }
  return e;
}

// Every count of the score with its sign turned, to take a part of a score out of it.
MitScore Negated(MitScore s) {
  for (int MitScore::*count :
       {&MitScore::reference, &MitScore::true_positive, &MitScore::false_negative, &MitScore::false_positive,
        &MitScore::ventricular_reference, &MitScore::ventricular_true_positive,
        &MitScore::ventricular_false_negative, &MitScore::ventricular_false_positive,
        &MitScore::ventricular_on_fusion, &MitScore::ventricular_on_unclassifiable,
        &MitScore::normal_reference, &MitScore::normal_called_ventricular})
    s.*count = -(s.*count);
  return s;
}

// The standard's score `s` with reference r scored as the statistic's walk took it: what the
// standard counted for it (a match with its beat, or a miss) comes out, the walk's match, miss
// or drop goes in, the standard's beat is left over and the walk's beat no longer is. Each beat
// must be free on the other side: the one the standard took an extra beat of the walk, the one
// the walk took unused by the standard.
void ScoreAsWalked(MitScore& s, size_t r, const std::vector<MitReference>& references,
                   const std::vector<MitDetection>& detections, const tools::WalkTrace& walk) {
  const auto score = [&](std::vector<MitReference> refs, std::vector<MitDetection> beats) {
    return testsupport::ScoreMitBeats(refs, beats, testsupport::kMitMatchWindowSamples, kScoredFrom);
  };
  const MitReference& reference = references[r];
  const int32_t standard = s.matched[r];
  if (standard >= 0) {
    const MitDetection& beat = detections[static_cast<size_t>(standard)];
    AddMitScore(s, Negated(score({reference}, {beat})));
    const bool extra = std::ranges::find(walk.extra_beats, standard) != walk.extra_beats.end();
    ASSERT_TRUE(beat.position < kScoredFrom || extra) << "the standard's beat " << standard;
    AddMitScore(s, score({}, {beat}));
  } else {
    AddMitScore(s, Negated(score({reference}, {})));
  }
  const tools::WalkTrace::Reference& walked = walk.references[r];
  if (walked.outcome == Outcome::kMatched) {
    const MitDetection& beat = detections[static_cast<size_t>(walked.beat)];
    ASSERT_EQ(std::ranges::find(s.matched, walked.beat), s.matched.end())
        << "the walk's beat " << walked.beat;
    AddMitScore(s, Negated(score({}, {beat})));
    AddMitScore(s, score({reference}, {beat}));
  } else if (walked.outcome == Outcome::kMissed) {
    AddMitScore(s, score({reference}, {}));
  }
  s.matched[r] = walked.beat;
}

std::string OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNotReached:
      return "not reached";
    case Outcome::kMatched:
      return "matched";
    case Outcome::kMissed:
      return "missed";
    case Outcome::kDropped:
      return "dropped";
    case Outcome::kDroppedWithBeat:
      return "dropped with its beat";
  }
  return "?";
}

// The record's row of the statistic file, as the file prints it.
std::string Row(int record, const tools::AnnotationCounts& c) {
  char line[256];
  std::snprintf(line, sizeof line,
                " MIT %5.0f #%5.0f|%5.0f|%4.0f#%5.0f|%5.0f|%4.0f# %4.0f| %4.0f| %5.0f# %4.0f| %4.0f| "
                "%5.0f|%5.0f|%4.0f|%4.0f",
                double(record), double(c.n_norm), double(c.n_abnor), double(c.n_ar), double(c.a_abnor),
                double(c.a_norm), double(c.a_ar), double(c.n_fneg), double(c.a_fneg), double(c.qu_fneg),
                double(c.n_fpos), double(c.a_fpos), double(c.ar_fpos), double(c.rpos), double(c.sves_yes),
                double(c.sves_no));
  return line;
}

class MitValidationTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddBatchAnalysisResources(platform::Resources().ExePack());
    tools::AddToolTextResources(platform::Resources().ExePack());
    temp_ = std::make_unique<testsupport::TempFolder>("mit_validation");
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void TearDown() override {
    main_.DestroyWindow();
    temp_.reset();
    WinTest::TearDown();
  }

  // Leaves out the saved beats at or after the sample.
  void CutBeatsFrom(const fs::path& qrs, int32_t from) {
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    TQRSList saved;
    TEventList events;
    CZK470Doc::ReadRecordingFile(qrs.string(), patient, recording, saved, events);
    TQRSList kept;
    for (int i = 0; i < saved.GetSize() && saved.GetAt(i).GetPosition() < from; ++i)
      kept.Append(saved.GetAt(i));
    ASSERT_LT(kept.GetSize(), saved.GetSize());
    platform::ArchiveWriter ar;
    patient.Serialize(ar, document::kCurrentFileVersion);
    recording.Serialize(ar, document::kCurrentFileVersion);
    kept.Serialize(ar, document::kCurrentFileVersion);
    events.Serialize(ar, document::kCurrentFileVersion);
    platform::WriteFileAtomic(qrs.string(), ar.Bytes());
  }

  std::unique_ptr<testsupport::TempFolder> temp_;
  win::Window main_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{platform::LocalDateTime{2024, 3, 1, 10, 30, 0, 0}};
};

TEST_F(MitValidationTest, EveryReferenceAndCounterOfRecords100And800) {
  if (!fs::exists(kMitdb / "100.hea") || !fs::exists(kMitdb / "800.hea"))
    GTEST_SKIP() << "no MIT-BIH records in " << kMitdb;
  const fs::path data = temp_->Path();
  for (const char* name : {"100", "800"}) coretest::ConvertMitRecord(kMitdb / name, data);

  SettingsDefaults defaults;
  defaults.home = data.string();
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
  doc.SetDataDirectory(data.string());
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt scoped(prompt);
  tools::RunValidationBatchCommand(&main_, doc, cmd::kValidationBatchMIT);
  ASSERT_EQ(prompt.Log().size(), 1u);
  EXPECT_EQ(prompt.Log()[0].text, "MIT-Files succesful.") << "both records analysed and saved";

  std::map<int, tools::WalkTrace> traces;
  std::map<int, tools::AnnotationCounts> counts;
  tools::TAnnotationStatistic statistic(doc);
  statistic.SetWalkObserver([&](int record, const tools::WalkTrace& trace, const tools::AnnotationCounts& c) {
    traces[record] = trace;
    counts[record] = c;
  });
  statistic.RunMit();
  ASSERT_EQ(prompt.Log().size(), 2u);
  EXPECT_EQ(prompt.Log()[1].text, "MIT-Statistic successful.");
  std::ifstream file(data / "MITStat.txt");
  std::stringstream text;
  text << file.rdbuf();

  for (const int record : {100, 800}) {
    SCOPED_TRACE(record);
    const std::vector<Reference> references = AtrReferences(std::to_string(record));
    for (const Reference& r : references)
      ASSERT_TRUE(r.label != '!' && r.label != '[' && r.label != ']') << "a flutter mark in the record";
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    TQRSList saved;
    TEventList events;
    CZK470Doc::ReadRecordingFile((data / ("MIT" + std::to_string(record) + ".QRS")).string(), patient,
                                 recording, saved, events);
    std::vector<Beat> beats;
    for (int i = 0; i < saved.GetSize(); ++i)
      beats.push_back({saved.GetAt(i).GetPosition(), saved.GetAt(i).GetClass()});
    ASSERT_GT(beats.size(), 1500u) << "the batch saved an analysis";

    // The sample store holds the record's whole minutes (30 of 30:05).
    const testsupport::WfdbHeader header =
        testsupport::ReadWfdbHeader(kMitdb / (std::to_string(record) + ".hea"));
    const auto resampled = static_cast<int32_t>(header.samples_per_signal * 125 / header.sampling_frequency);
    const Expected expected = Score(references, beats, resampled / 7500 * 7500);
    ASSERT_EQ(traces.count(record), 1u) << "the record was compared";
    const tools::WalkTrace& trace = traces[record];
    ASSERT_EQ(trace.references.size(), references.size());
    for (size_t r = 0; r < references.size(); ++r) {
      const tools::WalkTrace::Reference& got = trace.references[r];
      const tools::WalkTrace::Reference& want = expected.references[r];
      ASSERT_TRUE(got == want) << "reference " << r << " ('" << references[r].label << "' at sample "
                               << references[r].position << "): the statistic says "
                               << OutcomeName(got.outcome) << " (beat " << got.beat << "), the scoring "
                               << OutcomeName(want.outcome) << " (beat " << want.beat << ")";
    }
    EXPECT_TRUE(counts[record] == expected.counts);
    EXPECT_NE(text.str().find(Row(record, expected.counts) + "\n"), std::string::npos)
        << "no row " << Row(record, expected.counts) << " in\n"
        << text.str();
  }
}

// The benchmark's scorer and the program's statistic on the same saved beats of records whose
// labels both read alike (no flutter, no aberrated or escape beats, which the statistic ignores):
// 119 of normal and ventricular beats, its saved beats cut off at 28:00 as an analysis that stops
// early leaves them (the references of the last two minutes are missed on both sides), 124 with
// bundle branch block, junctional and fusion beats,
// 208 with fusion and unclassifiable beats and isolated QRS-like artefacts ('|'), which the
// statistic takes for unreadable beats and the standard scoring for no beat, so that a detection
// on one is an extra beat. The two pair alike but where the statistic's walk pairs a reference
// with the first beat within the tolerance and the standard with a nearer one after it (one
// ventricular beat of 208), and where the standard takes a beat before 5:00, at which the walk
// does not start; each such reference is scored the walk's way before the counts are compared.
// Every record's counts then agree: matches, misses (up to the record's end) and extra beats, and
// the ventricular counts, fusion and unclassifiable beats called ventricular apart.
TEST_F(MitValidationTest, TheStandardScoringAgreesWithTheStatistic) {
  constexpr int kRecords[] = {119, 124, 208};
  for (const int record : kRecords)
    if (!fs::exists(kMitdb / (std::to_string(record) + ".hea")))
      GTEST_SKIP() << "no MIT-BIH record " << record << " in " << kMitdb;
  const fs::path data = temp_->Path();
  for (const int record : kRecords) coretest::ConvertMitRecord(kMitdb / std::to_string(record), data);

  SettingsDefaults defaults;
  defaults.home = data.string();
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
  doc.SetDataDirectory(data.string());
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt scoped(prompt);
  tools::RunValidationBatchCommand(&main_, doc, cmd::kValidationBatchMIT);
  CutBeatsFrom(data / "MIT119.QRS", 28 * testsupport::kSamplesPerMinute);
  std::map<int, tools::AnnotationCounts> counts;
  std::map<int, tools::WalkTrace> walks;
  tools::TAnnotationStatistic statistic(doc);
  statistic.SetWalkObserver([&](int record, const tools::WalkTrace& walk, const tools::AnnotationCounts& c) {
    walks[record] = walk;
    counts[record] = c;
  });
  statistic.RunMit();

  for (const int record : kRecords) {
    SCOPED_TRACE(record);
    const std::string name = std::to_string(record);
    ASSERT_EQ(counts.count(record), 1u) << "the record was compared";
    const testsupport::WfdbConversion conversion =
        testsupport::ConvertWfdbRecord(testsupport::ReadWfdbRecord(kMitdb / name),
                                       testsupport::ReadWfdbAnnotations(kMitdb / (name + ".atr")));
    const std::vector<testsupport::MitReference> references =
        testsupport::MitReferencesFromAno(conversion.references);
    for (const testsupport::MitReference& r : references)
      ASSERT_NE(std::string_view(".VFQS|RAJj").find(r.label), std::string_view::npos) << r.label;
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    TQRSList saved;
    TEventList events;
    CZK470Doc::ReadRecordingFile((data / ("MIT" + name + ".QRS")).string(), patient, recording, saved,
                                 events);
    std::vector<testsupport::MitDetection> detections;
    for (int i = 0; i < saved.GetSize(); ++i)
      detections.push_back({saved.GetAt(i).GetPosition(), static_cast<uint8_t>(saved.GetAt(i).GetClass())});
    ASSERT_GT(detections.size(), 1500u) << "the batch saved an analysis";

    // No flutter: the scorer's references are those within the record, its detections all.
    testsupport::MitScore s = testsupport::ScoreMitEc57(references, conversion.rhythms, detections, {},
                                                        conversion.minutes * testsupport::kSamplesPerMinute)
                                  .beats;
    const tools::WalkTrace& walk = walks[record];
    ASSERT_EQ(walk.references.size(), references.size());
    for (size_t r = 0; r < s.matched.size(); ++r) {
      const int32_t at = references[r].position;
      const int walked = walk.references[r].beat;
      const int32_t nearest = s.matched[r];
      if (at < kScoredFrom || references[r].label == '|' || walked == nearest) continue;
      const bool before_the_walk = nearest >= 0 && detections[nearest].position < kScoredFrom;
      const bool nearer =
          walked >= 0 && nearest >= 0 &&
          std::abs(detections[nearest].position - at) < std::abs(detections[walked].position - at);
      ASSERT_TRUE(before_the_walk || nearer)
          << "reference " << r << " at sample " << at << ": the statistic's beat " << walked
          << ", the standard's " << nearest;
      ScoreAsWalked(s, r, references, detections, walk);
    }
    const tools::AnnotationCounts& c = counts[record];
    const int64_t on_artefacts = c.u_norm + c.u_abnor + c.u_ar;
    EXPECT_EQ(s.true_positive, c.rpos - on_artefacts);
    EXPECT_EQ(s.false_negative, c.total_missed - c.u_missed);
    EXPECT_EQ(s.false_positive, c.total_fpos + on_artefacts);
    EXPECT_EQ(s.ventricular_true_positive, c.a_abnor);
    EXPECT_EQ(s.ventricular_false_negative, c.a_norm + c.a_ar + c.a_22 + c.a_fneg - c.fusion_missed);
    EXPECT_EQ(s.ventricular_false_positive, c.n_abnor + c.a_fpos + c.u_abnor);
    EXPECT_EQ(s.ventricular_on_fusion, c.f_abnor);
    EXPECT_EQ(s.ventricular_on_unclassifiable, c.q_abnor);
  }
}

}  // namespace
