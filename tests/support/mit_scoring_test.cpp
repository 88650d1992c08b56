/*
 * Checks the beat scoring on small hand-made lists of references and detections whose counts can
 * be worked out on paper. The main test runs a table of cases through ScoreMitBeats, packs the ten
 * detection and ventricular counters into a Counts value and compares that and the matched indices
 * with the expected ones. The other tests cover the normal-beat counters, the joints between
 * repeated copies, the percentages with their text line, and the conversion of times to sample
 * positions.
 */
#include "support/mit_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// ScoreMitBeats compares a class only with the ventricular one, so for these tests this value
// merely has to differ from kV.
constexpr uint8_t kN = 1;
// Has to equal the class the scoring takes as ventricular. It is written as a number here, so a
// change of that constant shows up as failing cases.
constexpr uint8_t kV = 15;
// Well after the unscored first 5 minutes.
constexpr int32_t kAt = 40000;

// The table below fills this by position: four detection counts, then six ventricular ones. A
// field added or moved here shifts the meaning of the rows and of CountsOf. The normal-beat
// counters are left out and have their own test.
struct Counts {
  int reference, tp, fn, fp;
  int v_reference, v_tp, v_fn, v_fp, v_on_fusion, v_on_unclassifiable;

  bool operator==(const Counts&) const = default;
};

// Lets a failed EXPECT_EQ print the counts by name. It sits in the same namespace as Counts, which
// is how GoogleTest finds it.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{ref " << c.reference << ", TP " << c.tp << ", FN " << c.fn << ", FP " << c.fp << "; V ref "
             << c.v_reference << ", V TP " << c.v_tp << ", V FN " << c.v_fn << ", V FP " << c.v_fp
             << ", V on F " << c.v_on_fusion << ", V on Q/f " << c.v_on_unclassifiable << "}";
}

Counts CountsOf(const MitScore& s) {
  return {s.reference,
          s.true_positive,
          s.false_negative,
          s.false_positive,
          s.ventricular_reference,
          s.ventricular_true_positive,
          s.ventricular_false_negative,
          s.ventricular_false_positive,
          s.ventricular_on_fusion,
          s.ventricular_on_unclassifiable};
}

TEST(MitScoring, CountsEachPairingByTheReferenceLabel) {
  struct Case {
    const char* name;
    std::vector<MitReference> references;
    std::vector<MitDetection> detections;
    Counts expected;
    // One entry per reference, marks included: the index of its detection, or -1.
    std::vector<int32_t> matched;
  };
  // To read a row, take "a used detection is not taken twice": the '.' at kAt takes the detection
  // 4 samples away, so the 'V' at kAt + 10 finds it used and is missed. That gives 2 references,
  // TP 1, FN 1, FP 0; the ventricular call landed on a normal beat, hence V TP 0, V FN 1 and V FP
  // 1. Positions 200 apart keep neighbouring beats out of each other's 18-sample window.
  const Case cases[] = {
      {"V on V", {{kAt, 'V'}}, {{kAt + 3, kV}}, {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}, {0}},
      {"E and r are ventricular",
       {{kAt, 'E'}, {kAt + 200, 'r'}},
       {{kAt, kV}, {kAt + 200, kN}},
       {2, 2, 0, 0, 2, 1, 1, 0, 0, 0},
       {0, 1}},
      {"V on F: neither, counted apart", {{kAt, 'F'}}, {{kAt, kV}}, {1, 1, 0, 0, 0, 0, 0, 0, 1, 0}, {0}},
      {"N on F: nothing ventricular", {{kAt, 'F'}}, {{kAt, kN}}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0}},
      {"V on N: FP", {{kAt, '.'}}, {{kAt - 2, kV}}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 0}, {0}},
      {"V on A: FP", {{kAt, 'A'}}, {{kAt, kV}}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 0}, {0}},
      {"unmatched V: FP of both",
       {{kAt, 'N'}},
       {{kAt, kN}, {kAt + 100, kV}},
       {1, 1, 0, 1, 0, 0, 0, 1, 0, 0},
       {0}},
      {"unmatched N: detection FP only",
       {{kAt, 'N'}},
       {{kAt, kN}, {kAt + 100, kN}},
       {1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
       {0}},
      {"missed V: FN of both", {{kAt, 'V'}}, {}, {1, 0, 1, 0, 1, 0, 1, 0, 0, 0}, {-1}},
      {"V called normal: ventricular FN", {{kAt, 'V'}}, {{kAt, kN}}, {1, 1, 0, 0, 1, 0, 1, 0, 0, 0}, {0}},
      {"V on Q, / and f: excluded",
       {{kAt, 'Q'}, {kAt + 200, '/'}, {kAt + 400, 'f'}},
       {{kAt, kV}, {kAt + 200, kV}, {kAt + 400, kV}},
       {3, 3, 0, 0, 0, 0, 0, 0, 0, 3},
       {0, 1, 2}},
      {"missed Q: a missed beat, no ventricular FN", {{kAt, 'Q'}}, {}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {-1}},
      {"missed F: a missed beat only", {{kAt, 'F'}}, {}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {-1}},
      {"marks and artefacts are no beats",
       {{kAt, '|'}, {kAt + 200, '!'}, {kAt + 400, '['}, {kAt + 600, ']'}},
       {{kAt, kV}},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 0},
       {-1, -1, -1, -1}},
      // 150 ms at 125 Hz: 18 samples match on either side, 19 do not.
      {"18 samples after: match", {{kAt, 'V'}}, {{kAt + 18, kV}}, {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}, {0}},
      {"18 samples before: match", {{kAt, 'V'}}, {{kAt - 18, kV}}, {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}, {0}},
      {"19 samples after: missed and extra",
       {{kAt, 'V'}},
       {{kAt + 19, kV}},
       {1, 0, 1, 1, 1, 0, 1, 1, 0, 0},
       {-1}},
      {"19 samples before: missed and extra",
       {{kAt, '.'}},
       {{kAt - 19, kN}},
       {1, 0, 1, 1, 0, 0, 0, 0, 0, 0},
       {-1}},
      {"the nearest of two detections",
       {{kAt, '.'}},
       {{kAt - 10, kV}, {kAt + 5, kN}},
       {1, 1, 0, 1, 0, 0, 0, 1, 0, 0},
       {1}},
      {"a tie goes to the earlier",
       {{kAt, '.'}},
       {{kAt - 5, kN}, {kAt + 5, kV}},
       {1, 1, 0, 1, 0, 0, 0, 1, 0, 0},
       {0}},
      {"a used detection is not taken twice",
       {{kAt, '.'}, {kAt + 10, 'V'}},
       {{kAt + 4, kV}},
       {2, 1, 1, 0, 1, 0, 1, 1, 0, 0},
       {0, -1}},
      {"the second reference takes the next detection",
       {{kAt, '.'}, {kAt + 10, 'V'}},
       {{kAt + 4, kN}, {kAt + 20, kV}},
       {2, 2, 0, 0, 1, 1, 0, 0, 0, 0},
       {0, 1}},
      // The first 5 minutes: 37500 samples at 125 Hz.
      {"37499 not scored, 37500 scored",
       {{37499, 'V'}, {37500 + 200, 'V'}},
       {{37499, kN}, {37500 + 200, kV}},
       {1, 1, 0, 0, 1, 1, 0, 0, 0, 0},
       {0, 1}},
      {"an unscored reference keeps its detection from being extra",
       {{37490, '.'}},
       {{37505, kV}},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0}},
      {"a detection just before the start matches a scored reference",
       {{37505, 'V'}},
       {{37495, kV}},
       {1, 1, 0, 0, 1, 1, 0, 0, 0, 0},
       {0}},
      {"unmatched detections before the start are not counted",
       {},
       {{100, kV}, {37499, kV}, {37500, kV}},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 0},
       {}},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure message, as the checks below share the same lines for the
    // whole table.
    SCOPED_TRACE(c.name);
    // Uses the default window and start, which the rows with 18, 19, 37499 and 37500 depend on.
    const MitScore s = ScoreMitBeats(c.references, c.detections);
    EXPECT_EQ(CountsOf(s), c.expected);
    EXPECT_EQ(s.matched, c.matched);
    EXPECT_EQ(s.Detected(), s.true_positive + s.false_positive);
  }
}

// What makes a false tachycardia: normal references called ventricular, apart from calls on
// supraventricular beats and calls that match no beat.
TEST(MitScoring, CountsTheNormalBeatsCalledVentricular) {
  // Scored normal beats are those at kAt, kAt + 200 and kAt + 600, of which the first and last are
  // called ventricular. The 'A' is called ventricular too but is no normal beat, and the call at
  // kAt + 700 is 100 samples from its nearest reference, so it matches none.
  const std::vector<MitReference> references = {{100, '.'},       {kAt, '.'},       {kAt + 200, 'N'},
                                                {kAt + 400, 'A'}, {kAt + 600, '.'}, {kAt + 800, 'V'}};
  const std::vector<MitDetection> detections = {{100, kV},       {kAt, kV},       {kAt + 200, kN},
                                                {kAt + 400, kV}, {kAt + 600, kV}, {kAt + 700, kV},
                                                {kAt + 800, kV}};
  const MitScore s = ScoreMitBeats(references, detections);
  EXPECT_EQ(s.normal_reference, 3) << "the unscored first minutes left out";
  EXPECT_EQ(s.normal_called_ventricular, 2);
  // With scoring from 0 the beat at 100, also called ventricular, joins the other two.
  EXPECT_EQ(ScoreMitBeats(references, detections, kMitMatchWindowSamples, 0).normal_called_ventricular, 3);
}

TEST(MitScoring, AnIntervalOverTheJointOfTwoCopiesIsTheCopies) {
  // The rows include intervals that end on a joint (spans), start on one (does not), stop at the
  // recording's end, and run backwards.
  struct Case {
    int32_t first, last;
    bool spans;
  };
  // Three copies of 1000 samples: joints at 1000 and 2000; the end at 3000 is no joint.
  const Case kCases[] = {
      {700, 999, false},   {900, 1000, true},  {1000, 1300, false}, {990, 1250, true},
      {1500, 1900, false}, {1800, 2150, true}, {2800, 3000, false}, {2800, 2700, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(SpansACopyJoint(c.first, c.last, 1000, 3), c.spans) << c.first << ".." << c.last;
  EXPECT_FALSE(SpansACopyJoint(900, 1100, 1000, 1));  // one copy has no joint
}

TEST(MitScoring, FiguresAndTheirLine) {
  // 3 V references: 2 found as V, 1 called N; one V call on N, one on F; one beat missed, one extra.
  const std::vector<MitReference> references = {{kAt, 'V'},       {kAt + 100, 'V'}, {kAt + 200, 'V'},
                                                {kAt + 300, 'N'}, {kAt + 400, 'F'}, {kAt + 500, 'N'}};
  // The last detection is 100 samples from the last reference, far outside the window, so it makes
  // one missed and one extra beat. The other five pair up: TP 5 of 6 references, and 5 of 6
  // detected.
  const std::vector<MitDetection> detections = {{kAt, kV},       {kAt + 100, kV}, {kAt + 200, kN},
                                                {kAt + 300, kV}, {kAt + 400, kV}, {kAt + 600, kN}};
  const MitScore s = ScoreMitBeats(references, detections);
  EXPECT_DOUBLE_EQ(s.Sensitivity(), 500.0 / 6);
  EXPECT_DOUBLE_EQ(s.PositivePredictivity(), 500.0 / 6);
  // 2 of 3 both ways: the denominator is 2 TP + 1 FN for sensitivity and 2 TP + 1 FP for
  // predictivity. The call on the fusion beat enters neither.
  EXPECT_DOUBLE_EQ(s.VentricularSensitivity(), 200.0 / 3);
  EXPECT_DOUBLE_EQ(s.VentricularPredictivity(), 200.0 / 3);
  EXPECT_EQ(FormatMitScore("100", s),
            "record 100: reference beats 6, detected 6 (TP 5, FN 1, FP 1), QRS Se 83.33 %, +P 83.33 %; "
            "ventricular beats 3 (TP 2, FN 1, FP 1), Se 66.67 %, +P 66.67 %; ventricular calls on fusion 1, "
            "on unclassifiable 0");

  // No ventricular reference and no call: no figure rather than 0 %.
  const MitScore none = ScoreMitBeats({{kAt, 'N'}}, {{kAt, kN}});
  EXPECT_TRUE(std::isnan(none.VentricularSensitivity()));
  EXPECT_TRUE(std::isnan(none.VentricularPredictivity()));
  // Only the ventricular figures can match this text, since the beat itself is found and its QRS
  // figures are 100.00 %.
  EXPECT_NE(FormatMitScore("800", none).find("Se -, +P -;"), std::string::npos)
      << FormatMitScore("800", none);
}

TEST(MitScoring, AnoTimesAreWholeSamples) {
  // At 8 ms a sample, 10000 ms is position 1250, and 299992 ms is 37499, the last sample before
  // scoring starts. The '!' is no beat but is converted all the same, so four entries are
  // expected.
  const std::vector<MitReference> references =
      MitReferencesFromAno({{0, 'N'}, {8, 'V'}, {10000, '!'}, {299992, 'F'}});
  // Has to stop the test on failure: the loop below indexes the four-element array by the size of
  // `references`.
  ASSERT_EQ(references.size(), 4u);
  const int32_t positions[] = {0, 1, 1250, 37499};
  for (size_t i = 0; i < references.size(); ++i) EXPECT_EQ(references[i].position, positions[i]) << i;
  EXPECT_EQ(references[3].label, 'F');
}

}  // namespace
}  // namespace testsupport
