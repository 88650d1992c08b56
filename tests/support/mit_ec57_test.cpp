#include "support/mit_ec57.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

constexpr uint8_t kEcNormal = 1;
constexpr uint8_t kEcVentricular = 15;
constexpr int32_t kEcAt = 40000;  // after the unscored first 5 minutes
constexpr int32_t kEcStep = 100;  // between two references of a label string

// One reference per label, kEcStep apart from `from`; ' ' leaves a step empty.
void AddLabels(std::vector<MitReference>& references, int32_t from, std::string_view labels) {
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] != ' ') references.push_back({from + static_cast<int32_t>(i) * kEcStep, labels[i]});
}

// Runs as gtest prints them: first, last, beats, found.
std::vector<std::tuple<int32_t, int32_t, int, bool>> RunTuples(const std::vector<MitRun>& runs) {
  std::vector<std::tuple<int32_t, int32_t, int, bool>> out;
  for (const MitRun& r : runs) out.emplace_back(r.first, r.last, r.beats, r.found);
  return out;
}

std::vector<std::pair<int32_t, int32_t>> SpanPairs(const std::vector<MitSpan>& spans) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const MitSpan& s : spans) out.emplace_back(s.begin, s.end);
  return out;
}

TEST(MitEc57, FlutterIsLeftOutOfTheBeatComparison) {
  const int32_t b = kEcAt;
  // Bracketed flutter with its waves, a stray wave, and a "(VFL" span without brackets holding a
  // reference V; the detections call flutter waves ventricular and find beats in it.
  const std::vector<MitReference> references = {
      {b, 'N'},       {b + 100, '['}, {b + 120, '!'}, {b + 160, '!'},  {b + 200, '!'},  {b + 250, ']'},
      {b + 300, 'N'}, {b + 600, '!'}, {b + 800, 'N'}, {b + 1200, 'V'}, {b + 1500, 'N'}, {b + 1900, '['}};
  const std::vector<ReferenceRhythm> rhythms = {{b - 50, "(N"}, {b + 1000, "(VFL"}, {b + 1400, "(N"}};
  const std::vector<MitDetection> detections = {{b, kEcNormal},
                                                {b + 120, kEcVentricular},
                                                {b + 200, kEcVentricular},
                                                {b + 300, kEcNormal},
                                                {b + 610, kEcVentricular},
                                                {b + 800, kEcNormal},
                                                {b + 1200, kEcVentricular},
                                                {b + 1300, kEcNormal},
                                                {b + 1500, kEcNormal},
                                                {b + 1950, kEcVentricular}};
  const int32_t end = b + 2100;

  const std::vector<std::pair<int32_t, int32_t>> expected_spans = {
      {b + 100, b + 250},
      {b + 600 - kMitMatchWindowSamples, b + 600 + kMitMatchWindowSamples},
      {b + 1000, b + 1400},
      {b + 1900, end}};
  EXPECT_EQ(SpanPairs(MitFlutterSpans(references, rhythms, end)), expected_spans)
      << "a '[' left open runs to the end";

  const MitEc57Score s = ScoreMitEc57(references, rhythms, detections, {}, end);
  EXPECT_EQ(s.beats.reference, 4) << "the four N outside flutter";
  EXPECT_EQ(s.beats.true_positive, 4);
  EXPECT_EQ(s.beats.false_negative, 0);
  EXPECT_EQ(s.beats.false_positive, 0) << "no detection in flutter is an extra beat";
  EXPECT_EQ(s.beats.ventricular_reference, 0) << "the V inside the (VFL span is not scored";
  EXPECT_EQ(s.beats.ventricular_false_positive, 0);

  // The same without the flutter marks: every detection in it counts.
  const MitEc57Score plain = ScoreMitEc57(
      {{b, 'N'}, {b + 300, 'N'}, {b + 800, 'N'}, {b + 1200, 'V'}, {b + 1500, 'N'}}, {}, detections, {}, end);
  EXPECT_EQ(plain.beats.false_positive, 5);
  EXPECT_EQ(plain.beats.ventricular_true_positive, 1);
}

TEST(MitEc57, ReferenceRunsFoundMissedAndFalseTachycardias) {
  std::vector<MitReference> references;
  AddLabels(references, 30000, "NVVVVN");  // a run before 5:00: scored apart
  // 1-4 a tachycardia; 6-8 a triplet; 10-11 a couplet; 13-16 a triplet with an artefact mark in
  // it; 18-21 ended by a fusion beat; 24-26 escape beats; 29-33 five V.
  AddLabels(references, kEcAt, "NVVVVNVVVNVVNV|VVNVVFVNNEEENNVVVVVN");
  // Flutter with beats called V inside it: no run.
  AddLabels(references, kEcAt + 5000, "[ VVV  ]N");
  const auto at = [](int i) { return kEcAt + i * kEcStep; };
  const std::vector<MitEvent> events = {
      {31000, 31300, kMitEventTachycardia},                // before 5:00
      {at(1), at(4), kMitEventTachycardia},                // finds 1-4
      {at(6) + 10, at(8) - 10, kMitEventTriplet},          // finds 6-8
      {at(10), at(11), kMitEventTachycardia},              // a couplet: false
      {at(13), at(15), kMitEventCouplet},                  // does not find 13-16
      {at(18), at(21), kMitEventTachycardia},              // no run of three: false
      {at(29), at(31), kMitEventTriplet},                  // a triplet does not find five
      {kEcAt + 5200, kEcAt + 5400, kMitEventTachycardia},  // in flutter
  };
  const MitEc57Score s = ScoreMitEc57(references, {}, {}, events, kEcAt + 7000);
  const std::vector<std::tuple<int32_t, int32_t, int, bool>> expected = {{at(1), at(4), 4, true},
                                                                         {at(6), at(8), 3, true},
                                                                         {at(13), at(16), 3, false},
                                                                         {at(24), at(26), 3, false},
                                                                         {at(29), at(33), 5, false}};
  EXPECT_EQ(RunTuples(s.runs), expected);
  EXPECT_EQ(s.RunsFound(), 2);
  ASSERT_EQ(s.false_tachycardias.size(), 2u);
  EXPECT_EQ(s.false_tachycardias[0].begin, at(10));
  EXPECT_EQ(s.false_tachycardias[1].begin, at(18));
  // The first minutes' run and the tachycardia there that overlaps no run, apart.
  EXPECT_EQ(RunTuples(s.early_runs),
            (std::vector<std::tuple<int32_t, int32_t, int, bool>>{{30100, 30400, 4, false}}));
  ASSERT_EQ(s.early_false_tachycardias.size(), 1u);
  EXPECT_EQ(s.early_false_tachycardias[0].begin, 31000);
  const MitEc57Score early_found =
      ScoreMitEc57(references, {}, {}, {{30100, 30400, kMitEventTachycardia}}, kEcAt + 7000);
  EXPECT_EQ(early_found.EarlyRunsFound(), 1);
  EXPECT_TRUE(early_found.early_false_tachycardias.empty());

  // An event a match window away from the run still finds it; one more sample does not.
  for (const int32_t gap : {kMitMatchWindowSamples, kMitMatchWindowSamples + 1}) {
    const MitEc57Score shifted = ScoreMitEc57(
        references, {}, {}, {{at(4) + gap, at(4) + gap + 300, kMitEventTachycardia}}, kEcAt + 7000);
    EXPECT_EQ(shifted.runs[0].found, gap == kMitMatchWindowSamples) << gap;
  }
}

// Under each false tachycardia, what the program made it of: the label under each of its detections,
// '-' under one on nothing, the nearest within the match window, an artefact mark as it is.
TEST(MitEc57, AFalseTachycardiaShowsTheBeatsUnderIt) {
  std::vector<MitReference> references;
  AddLabels(references, 30000, "NNNN");
  AddLabels(references, kEcAt, "N.NV|N");
  references.push_back({kEcAt + 5 * kEcStep + kMitMatchWindowSamples - 2, 'A'});  // nearer of two
  const std::vector<MitDetection> detections = {
      {30100, kEcVentricular},  // before 5:00
      {30200, kEcVentricular},
      {kEcAt + kEcStep + 3, kEcVentricular},                            // '.' written N
      {kEcAt + kEcStep + kEcStep / 2, kEcVentricular},                  // on nothing
      {kEcAt + 2 * kEcStep - kMitMatchWindowSamples, kEcVentricular},   // at the window's edge
      {kEcAt + 4 * kEcStep, kEcNormal},                                 // an artefact mark
      {kEcAt + 5 * kEcStep + kMitMatchWindowSamples, kEcVentricular}};  // nearer the A than the N
  const std::vector<MitEvent> events = {{30100, 30200, kMitEventTachycardia},
                                        {kEcAt + kEcStep, kEcAt + 6 * kEcStep, kMitEventTachycardia}};
  const MitEc57Score s = ScoreMitEc57(references, {}, detections, events, kEcAt + 7000);
  ASSERT_EQ(s.early_false_tachycardias.size(), 1u);
  EXPECT_EQ(s.early_false_tachycardias[0].beats, "N N");
  ASSERT_EQ(s.false_tachycardias.size(), 1u);
  EXPECT_EQ(s.false_tachycardias[0].beats, "N - N | A");
}

// A day of two copies against the record once: what a copy reports at another place than the record,
// and which of that is false.
TEST(MitEc57, ADayIsComparedWithTheRecordAtTheSamePlaceOfACopy) {
  constexpr int32_t kCopy = 10000;
  constexpr uint8_t kPause = 6;
  std::vector<MitReference> references;
  AddLabels(references, 2000, "NVVVN");   // a triplet at 2100-2300
  AddLabels(references, 4600, "N");       // a beat under a false tachycardia
  AddLabels(references, 5000, "NN N");    // a missed beat inside 5100-5400 would lie at 5300
  AddLabels(references, 6000, "[ VV ]");  // flutter 6000-6500
  AddLabels(references, 6700, "N");       // a beat after it
  AddLabels(references, 8000, "NFQ");     // a fusion beat at 8100, an unclassifiable one at 8200
  const std::vector<MitEvent> single_events = {{3000, 3400, kMitEventTachycardia}};
  const std::vector<MitEvent> single_pauses = {{4000, 4300, kPause}};
  const std::vector<MitDetection> single_calls = {{3000, kEcVentricular}, {3100, kEcVentricular}};
  const int32_t c = kCopy;  // copy 1
  const std::vector<MitEvent> day_events = {
      {3000, 3400, kMitEventTachycardia},          // copy 0 as once
      {c + 3050, c + 3300, kMitEventTachycardia},  // a piece of the record's: known
      {c + 2150, c + 2250, kMitEventTachycardia},  // new, over the triplet
      {c + 4500, c + 4800, kMitEventTachycardia},  // new and false
      {c + 6100, c + 6300, kMitEventTachycardia},  // new, in flutter
      {c + 2150, c + 2250, kMitEventTriplet},      // no tachycardia
      {c - 50, c + 100, kMitEventTachycardia},     // over the joint
  };
  const std::vector<MitEvent> day_pauses = {
      {c + 4001, c + 4301, kPause},          // the record's, a sample later
      {c + 5100, c + 5400, kPause},          // new, over the beat at 5300: false
      {c + 7000, c + 7300, kPause},          // new, over no beat
      {c + 6400, c + 6800, kPause},          // new, from a flutter wave over the beat after it
      {2 * c + 5100, 2 * c + 5400, kPause},  // the same in the next copy
  };
  const std::vector<MitDetection> day_calls = {
      {c + 3010, kEcVentricular},  // the record's call, within the window
      {c + 2100, kEcVentricular},  // new, on a V beat
      {c + 4500, kEcVentricular},  // new and false
      {c + 4600, kEcNormal},       // no ventricular call
      {c + 6100, kEcVentricular},  // in flutter, on no V beat: left out
      {c + 8100, kEcVentricular},  // new, on a fusion beat: not false
      {c + 8200, kEcVentricular},  // new, on an unclassifiable beat: not false
      {c + 8300, kEcVentricular},  // new, after them on no beat: false
  };
  const MitDayNew n = CompareMitDay(references, {}, kCopy, {single_events, single_pauses, single_calls},
                                    {day_events, day_pauses, day_calls});
  EXPECT_EQ(std::make_pair(n.tachycardias, n.false_tachycardias), std::make_pair(3, 1));
  EXPECT_EQ(std::make_pair(n.pauses, n.false_pauses), std::make_pair(4, 2));
  EXPECT_EQ(std::make_pair(n.ventricular, n.false_ventricular), std::make_pair(5, 2));
  // Where the false ones lie: copy, pause, span in the copy, and a tachycardia's beats.
  std::vector<std::tuple<int, bool, int32_t, int32_t, std::string>> listed;
  for (const MitDayEvent& e : n.false_events)
    listed.emplace_back(e.copy, e.pause, e.span.begin, e.span.end, e.beats);
  EXPECT_EQ(listed,
            (std::vector<std::tuple<int, bool, int32_t, int32_t, std::string>>{
                {1, false, 4500, 4800, "- N"}, {1, true, 5100, 5400, ""}, {2, true, 5100, 5400, ""}}));
}

TEST(MitEc57, TheRecordsEndAndTheBeatsBeyondIt) {
  std::vector<MitReference> references = {{kEcAt, 'N'}, {kEcAt + 500, 'N'}};
  AddLabels(references, kEcAt + 1100, "VVVV");
  const std::vector<MitDetection> detections = {{kEcAt, kEcNormal}, {kEcAt + 500, kEcNormal}};
  const MitEc57Score s = ScoreMitEc57(references, {}, detections, {}, kEcAt + 1000);
  EXPECT_EQ(s.beats.false_negative, 0) << "a reference beyond the analysed signal is no missed beat";
  EXPECT_TRUE(s.runs.empty()) << "nor a missed run";
  EXPECT_DOUBLE_EQ(s.end_gap_seconds, 4.0);
  EXPECT_DOUBLE_EQ(ScoreMitEc57(references, {}, {}, {}, kEcAt + 1000).end_gap_seconds,
                   (kEcAt + 1000) / 125.0);
}

}  // namespace
}  // namespace testsupport
