/*
 * Checks the recognition of ventricular beat patterns at three levels: the decision tree, a single
 * match over the beat list, and detection over a whole document. The tree tests walk letter paths
 * from the root and compare the node type reached. The document tests lay out beats from a string
 * of class letters, run detection or one match, and compare the resulting events by kind, first
 * position and last position. Later tests start from events already in the list, because detection
 * has to replace old pattern events while leaving other kinds in place.
 */
#include "analysis/event_pattern_detector.h"

#include "analysis/beat_pattern_tree.h"
#include "analysis/pattern_walk.h"
#include "analysis/rhythm_detection.h"
#include "analysis_test_support.h"

namespace {

using analysis_test::AnalysisDocTest;
using analysis_test::Ev;

// The node a path of E (ectopic) and N (normal) letters reaches from the root.
int Walk(const CBeatPatternTree& tree, std::string_view path) {
  const CBeatPatternNode* node = &tree.GetRoot();
  for (char c : path) {
    // A path that goes on after a leaf gives -1, a value no case expects, so a leaf reached too
    // early fails the test instead of passing unnoticed.
    if (node->GetType() != CBeatPatternNode::kInner) return -1;
    node = c == 'E' ? node->OnEctopic() : node->OnNormal();
  }
  return node->GetType();
}

TEST(PatternWalk, RemovalCoversEveryEventStartingOnTheFirstSample) {
  TEventList events;
  for (const auto& [start, kind] : std::vector<std::pair<int32_t, int>>{{50, kClassVCouplet},
                                                                        {100, kClassVCouplet},
                                                                        {100, kClassPause},
                                                                        {100, kClassVTriplet},
                                                                        {150, kClassVBigeminy},
                                                                        {200, kClassVCouplet}}) {
    events.Append(TEvent(start, start + 10, static_cast<uint8_t>(kind)));
  }
  // The start range includes 100 and excludes 200, and the kind must also lie in the given class
  // range. So the couplet and triplet at 100 and the bigeminy at 150 go, while the pause at 100
  // stays although it sits between two removed events.
  analysis::RemovePatternEventsBetween(events, 100, 200, kClassVCouplet, kClassVTrigeminy);
  std::vector<std::pair<int32_t, int>> left;
  for (int i = 0; i < events.GetSize(); ++i)
    left.emplace_back(events.ElementAt(i)->GetPosition(), events.ElementAt(i)->GetClass());
  const std::vector<std::pair<int32_t, int>> want = {
      {50, kClassVCouplet}, {100, kClassPause}, {200, kClassVCouplet}};
  EXPECT_EQ(left, want);
}

TEST(CBeatPatternTree, LeavesOfBothTrees) {
  struct Case {
    const char* path;
    int ventricular;
  };
  // Type 0 is an inner node that still needs beats, 1 a leaf without a pattern, and 2 to 6 the
  // pattern leaves. ENEN is still 0, and one more EN pair makes it 5.
  const Case cases[] = {
      {"EEN", 2},   {"EEEN", 3},   {"EEEE", 4},    {"ENENEN", 5},   {"ENNENNENN", 6},
      {"N", 1},     {"ENEE", 1},   {"ENENN", 1},   {"ENENEE", 1},   {"ENNN", 1},
      {"ENNEE", 1}, {"ENNENE", 1}, {"ENNENNN", 1}, {"ENNENNEE", 1}, {"ENNENNENE", 1},
      {"E", 0},     {"EE", 0},     {"EN", 0},      {"ENEN", 0},     {"ENNENNEN", 0},
  };
  const CBeatPatternTree ventricular(kClassVES);
  const CBeatPatternTree supraventricular(kClassSVES);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Walk(ventricular, c.path), c.ventricular);
    // Pattern leaves of the second tree are numbered five higher, so EEN gives 2 in one and 7 in
    // the other; types 0 and 1 are the same in both.
    EXPECT_EQ(Walk(supraventricular, c.path), c.ventricular >= 2 ? c.ventricular + 5 : c.ventricular);
  }
}

class EventPatternTest : public AnalysisDocTest {
 protected:
  // The pattern events found over the letters, as (kind, first beat, last beat).
  std::vector<Ev> Detect(std::string_view classes) {
    // The table cases run on one document, so events of the previous case are cleared first.
    Events().RemoveAll();
    SetBeats(classes, 100);
    analysis::DetectPatternEvents(Doc());
    return EventsOf({kClassVCouplet, kClassVTriplet, kClassVTachycardia, kClassVBigeminy, kClassVTrigeminy});
  }
  Ev At(int kind, int first, int last) const { return {kind, Pos(first), Pos(last)}; }
};

TEST_F(EventPatternTest, PatternsAndWhereTheyEnd) {
  struct Case {
    const char* name;
    const char* classes;
    std::vector<std::tuple<int, int, int>> events;  // kind, first beat, last beat
  };
  // Beat indices count from 0. Couplets, triplets and runs end on their last ectopic beat, and the
  // normal beat that closes the match stays outside. Bigeminy and trigeminy include their trailing
  // normal beats: V at 2, 4 and 6 ends at 7.
  const Case cases[] = {
      {"V V N couplet", "NNVVNNN", {{kClassVCouplet, 2, 3}}},
      {"V V V N triplet", "NNVVVNNN", {{kClassVTriplet, 2, 4}}},
      {"five VES run", "NNVVVVVNNN", {{kClassVTachycardia, 2, 6}}},
      // V V A V inside a run: one run, the artefact part of it.
      {"run takes in a single artefact", "NNVVVVAVNNN", {{kClassVTachycardia, 2, 7}}},
      // Where the artefact ends the second beat's pattern, it completes a couplet instead.
      {"V V A V from the start", "NNVVAVNNN", {{kClassVCouplet, 2, 3}}},
      {"V N V N V N bigeminy", "NNVNVNVNNN", {{kClassVBigeminy, 2, 7}}},
      {"bigeminy extends over V N pairs", "NNVNVNVNVNVNNN", {{kClassVBigeminy, 2, 11}}},
      {"V N V V: none, restart at the next beat", "NNVNVVNNN", {{kClassVCouplet, 4, 5}}},
      {"trigeminy", "NNVNNVNNVNNNN", {{kClassVTrigeminy, 2, 10}}},
      {"a fourth normal beat ends the match", "NNVNNNVNNVNNN", {}},
      {"a pattern needing beats past the end", "NNNNVV", {}},
      {"SVES completes a couplet", "NNVVSNN", {{kClassVCouplet, 2, 3}}},
      {"paced beat completes a couplet", "NNVVPNN", {{kClassVCouplet, 2, 3}}},
      {"artefact completes a triplet", "NNVVVANN", {{kClassVTriplet, 2, 4}}},
      {"SVES inside a bigeminy breaks it", "NNVSVNVNNN", {}},
      {"two patterns", "NVVNNNNNVVVNNN", {{kClassVCouplet, 1, 2}, {kClassVTriplet, 8, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Ev> got = Detect(c.classes);
    std::vector<Ev> want;
    for (const auto& [kind, first, last] : c.events) want.push_back(At(kind, first, last));
    EXPECT_EQ(got, want);
  }
}

TEST_F(EventPatternTest, MatchMovesTheCursorPastThePattern) {
  SetBeats("NNVVVVNVN", 100);
  TEventPatternDetector detector(Doc());
  EXPECT_EQ(detector.Match(2), 4);  // run
  // Beats 2 to 5 are consumed by the run, which leaves the cursor on beat 6, the first one after
  // it.
  EXPECT_EQ(detector.GetCursor(), 6);
  EXPECT_EQ(detector.Match(7), CBeatPatternNode::kNoPattern);  // the list ends inside the tree
  EXPECT_EQ(detector.GetCursor(), 8);
}

TEST_F(EventPatternTest, DetectionKeepsOtherEventsInStartOrder) {
  SetBeats("NNVVNNNNVNVNVNNN", 100);
  Events().Append(TEvent(Pos(1), Pos(1), kClassMarker));
  Events().Append(TEvent(Pos(3), Pos(9), kClassVTrigeminy));  // from an earlier detection
  Events().Append(TEvent(Pos(5), Pos(7), kClassPause));
  analysis::DetectPatternEvents(Doc());
  EXPECT_EQ(EventsOf({kClassMarker, kClassPause, kClassVCouplet, kClassVBigeminy, kClassVTrigeminy}),
            (std::vector<Ev>{{kClassMarker, Pos(1), Pos(1)},
                             At(kClassVCouplet, 2, 3),
                             {kClassPause, Pos(5), Pos(7)},
                             At(kClassVBigeminy, 8, 13)}));
}

TEST_F(EventPatternTest, RedetectAroundAnEditedBeat) {
  SetBeats("NNNNNNVVNNNNNNNNNNNNNVVNNNNN", 100);
  analysis::DetectPatternEvents(Doc());
  // Both couplets must exist beforehand, or the check on the untouched far one would prove
  // nothing.
  ASSERT_EQ(Events().GetSize(), 2);
  // The user relabels beat 8: the couplet becomes a triplet; the couplet far away stays.
  Beats().SetClass(8, kClassVES);
  // Changing the class alone leaves the events as they were. The triplet starts at beat 6, two
  // before the edited one, so the search has to begin ahead of beat 8 and replace the old couplet
  // there.
  TEventPatternDetector(Doc()).RedetectAround(8);
  EXPECT_EQ(EventsOf({kClassVCouplet, kClassVTriplet}),
            (std::vector<Ev>{At(kClassVTriplet, 6, 8), At(kClassVCouplet, 21, 22)}));
}

}  // namespace
