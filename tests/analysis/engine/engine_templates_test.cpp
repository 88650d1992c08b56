#include "analysis/engine/engine_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "analysis/engine/engine_beat_list.h"

namespace {

constexpr int kN = EngineTemplates::kNormal;
constexpr int kV = EngineTemplates::kVentricular;
constexpr int kA = EngineTemplates::kArtefact;
// The calls a beat is written with.
constexpr uint8_t kNormal = EngineBeatList::kClassNormal;
constexpr uint8_t kVentricular = EngineBeatList::kClassVentricular;
constexpr uint8_t kArtefact = EngineBeatList::kClassArtefact;

// `count` beats 100 samples apart, all of the given class.
void AddBeats(EngineBeatList& beats, int count, uint8_t beat_class) {
  for (int i = 0; i < count; ++i) beats.Append({100 * (i + 1), beat_class});
}

// Puts beats [first, first + count) into class cls of family, counting them as the given kind.
void Fill(EngineTemplates& t, int family, int cls, int first, int count, TemplateStats stats = {}) {
  auto& list = t.List(family, cls);
  for (int i = 0; i < count; ++i) list.push_back(first + i);
  t.Stats(family, cls) = stats;
}

// Files every beat in the first normal class, counted by its call.
void FileAllInTheNormalClass(EngineTemplates& t, const EngineBeatList& beats) {
  Fill(t, kN, 0, 0, beats.GetSize());
  t.Stats(kN, 0).ventricular = beats.Count(kVentricular);
  t.Stats(kN, 0).normal = beats.GetSize() - t.Stats(kN, 0).ventricular;
}

// The family a beat written with this call is filed in.
int FamilyOfCall(uint8_t call) { return call == kNormal ? kN : call == kVentricular ? kV : kA; }

// Lays beats one interval after another; given the templates, it files each beat as it lays it.
class Rhythm {
 public:
  explicit Rhythm(EngineBeatList& beats) : beats_(beats) {}
  Rhythm(EngineBeatList& beats, EngineTemplates& t) : beats_(beats), t_(&t) {}

  // A beat `step` after the last, filed in the first class of its call's family; returns its index.
  int32_t Add(int32_t step, uint8_t call) { return Add(step, call, FamilyOfCall(call), 0); }

  // A beat `step` after the last, filed in class cls of family; returns its index.
  int32_t Add(int32_t step, uint8_t call, int family, int cls = 0) {
    const int32_t index = beats_.GetSize();
    at_ += step;
    if (t_ != nullptr) t_->List(family, cls).push_back(index);
    beats_.Append({at_, call});
    return index;
  }

  // `count` normal calls at the normal pace of 100 samples.
  void AddSinus(int count) {
    for (int i = 0; i < count; ++i) Add(100, kNormal);
  }

 private:
  EngineBeatList& beats_;
  EngineTemplates* t_ = nullptr;
  int32_t at_ = 0;
};

// Sinus beats 100 samples apart around one beat: `sinus_before` of them, normal calls at the
// intervals `before`, the beat `coupling` later with its call and shape fit, normal calls at the
// intervals `after`, then `sinus_after` sinus beats.
struct AroundOneBeat {
  int sinus_before = 20;
  std::vector<int32_t> before;
  int32_t coupling = 100;
  uint8_t call = kNormal;
  EngineBeatList::ShapeFitOfBeat fit;
  std::vector<int32_t> after;
  int sinus_after = 20;
};

// Lays the rhythm without filing it; returns the beat's index.
int32_t Lay(EngineBeatList& beats, const AroundOneBeat& rhythm_around) {
  Rhythm rhythm(beats);
  rhythm.AddSinus(rhythm_around.sinus_before);
  for (const int32_t step : rhythm_around.before) rhythm.Add(step, kNormal);
  const int32_t beat = rhythm.Add(rhythm_around.coupling, rhythm_around.call);
  beats.SetShapeFit(beat, rhythm_around.fit);
  for (const int32_t step : rhythm_around.after) rhythm.Add(step, kNormal);
  rhythm.AddSinus(rhythm_around.sinus_after);
  return beat;
}

// Counts each class's beats by their calls, as the vote reads them.
void CountEachClassByItsCalls(EngineTemplates& t, const EngineBeatList& beats) {
  for (int family : {kN, kV, kA}) {
    for (int cls = 0; cls < EngineTemplates::kClasses; ++cls) {
      TemplateStats& stats = t.Stats(family, cls);
      for (const int32_t index : t.List(family, cls)) {
        const uint8_t call = beats.GetAt(index).beat_class;
        ++(call == kNormal ? stats.normal : call == kVentricular ? stats.ventricular : stats.artefact);
      }
    }
  }
}

// The family whose classes hold the beat (0 where none does).
int FamilyFiledIn(const EngineTemplates& t, int32_t beat) {
  int filed_in = 0;
  for (const int family : {kN, kV, kA})
    for (int cls = 0; cls < EngineTemplates::kClasses; ++cls)
      for (const int32_t index : t.List(family, cls))
        if (index == beat) filed_in = family;
  return filed_in;
}

// The beats' calls as letters: N, V or A.
std::string Letters(const EngineBeatList& beats, const std::vector<int32_t>& indices) {
  std::string letters;
  for (const int32_t index : indices) {
    const uint8_t call = beats.GetAt(index).beat_class;
    letters += call == kNormal ? 'N' : call == kVentricular ? 'V' : 'A';
  }
  return letters;
}

std::vector<size_t> Sizes(const EngineTemplates& t, int family) {
  std::vector<size_t> sizes;
  for (int i = 0; i < EngineTemplates::kClasses && !t.List(family, i).empty(); ++i)
    sizes.push_back(t.List(family, i).size());
  return sizes;
}

// Every beat in a normal or ventricular class carries that family's call.
void ExpectEachBeatFiledByItsCall(const EngineTemplates& t, const EngineBeatList& beats) {
  for (int family : {kN, kV})
    for (int cls = 0; cls < EngineTemplates::kClasses; ++cls)
      for (const int32_t index : t.List(family, cls))
        EXPECT_EQ(family, beats.GetAt(index).beat_class == kNormal ? kN : kV) << "beat " << index;
}

// The vote of every class's majority writes the beat as `after` and leaves each beat filed by its
// call.
void ExpectTheVoteWrites(EngineTemplates& t, EngineBeatList& beats, int32_t beat, uint8_t after) {
  t.RelabelClassesByMajority(beats, true);
  EXPECT_EQ(beats.GetAt(beat).beat_class, after);
  ExpectEachBeatFiledByItsCall(t, beats);
}

// The same, with `other_ventricular` ventricular beats in the list besides that beat.
void ExpectTheVoteWrites(EngineTemplates& t, EngineBeatList& beats, int32_t beat, uint8_t after,
                         int32_t other_ventricular) {
  ExpectTheVoteWrites(t, beats, beat, after);
  EXPECT_EQ(beats.Count(kVentricular), (after == kVentricular ? 1 : 0) + other_ventricular);
}

// One letter of a stretch laid as a beat: its interval after the beat before, its call, the family
// it is filed in, and its shape fit.
struct LetterBeat {
  int32_t step;
  uint8_t call;
  int family;
  EngineBeatList::ShapeFitOfBeat fit;
};

// Sinus beats, the stretch laid letter by letter, sinus again, each filed as laid; the vote of
// every class's majority, then `step`: the stretch is written as `after` (N, V or A a letter) and
// each beat stays filed by its call.
template <typename Letter, typename Step>
void ExpectStretchWritten(std::string_view stretch, std::string_view after, int sinus, Letter letter,
                          Step step) {
  SCOPED_TRACE(stretch);
  EngineBeatList beats;
  EngineTemplates t;
  Rhythm rhythm(beats, t);
  rhythm.AddSinus(sinus);
  std::vector<int32_t> laid;
  for (const char c : stretch) {
    const LetterBeat b = letter(c);
    laid.push_back(rhythm.Add(b.step, b.call, b.family));
    beats.SetShapeFit(laid.back(), b.fit);
  }
  rhythm.AddSinus(sinus);
  CountEachClassByItsCalls(t, beats);

  t.RelabelClassesByMajority(beats, true);
  step(t, beats);
  EXPECT_EQ(Letters(beats, laid), after);
  ExpectEachBeatFiledByItsCall(t, beats);
}

}  // namespace

// A beat's fit moves with it when a beat before it is taken back; once the fits are dropped the beats
// stay and every beat, also one appended or taken back later, reads as fitting fully.
TEST(EngineBeatList, ShapeFitsFollowTheirBeatsUntilDropped) {
  EngineBeatList beats;
  for (int32_t i = 0; i < 4; ++i) {
    beats.Append({100 * (i + 1), kNormal});
    EngineBeatList::ShapeFitOfBeat fit;
    fit.better_lead = static_cast<int16_t>(1000 * i);
    fit.axis_turned = i == 2;
    beats.SetShapeFit(i, fit);
  }
  beats.RemoveAt(1);
  EXPECT_EQ(beats.ShapeFit(1).better_lead, 2000);
  EXPECT_TRUE(beats.ShapeFit(1).axis_turned);
  EXPECT_EQ(beats.ShapeFit(2).better_lead, 3000);

  beats.DropShapeFits();
  beats.Append({500, kVentricular});
  beats.SetShapeFit(3, {});
  beats.RemoveAt(0);
  ASSERT_EQ(beats.GetSize(), 3);
  EXPECT_EQ(beats.GetAt(0).position, 300);
  for (int32_t i = 0; i < beats.GetSize(); ++i) {
    EXPECT_EQ(beats.ShapeFit(i).better_lead, 10000) << i;
    EXPECT_FALSE(beats.ShapeFit(i).axis_turned) << i;
  }
}

TEST(EngineTemplates, MergedClassesCloseTheirGapAndTheCollectingClassFollows) {
  EngineTemplates t;
  Fill(t, kN, 0, 0, 2, {2, 0, 0, 0, 0});
  Fill(t, kN, 1, 2, 3, {3, 0, 0, 1, 0});
  Fill(t, kN, 2, 5, 1, {1, 0, 0, 0, 0});
  Fill(t, kN, 3, 6, 4, {4, 0, 0, 0, 0});
  t.set_special_normal_class(3);
  t.MergeTemplateClass(kN, 1, kN, 0);
  EXPECT_EQ(t.List(kN, 0), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(t.Stats(kN, 0).normal, 5);
  EXPECT_EQ(t.Stats(kN, 0).flagged, 1);
  EXPECT_EQ(t.Stats(kN, 1).normal, 0);
  EXPECT_EQ(t.Stats(kN, 1).merged, 1);

  t.RemoveMergedClasses(kN, true);
  EXPECT_EQ(Sizes(t, kN), (std::vector<size_t>{5, 1, 4}));
  EXPECT_EQ(t.special_normal_class(), 2);
  EXPECT_EQ(t.Stats(kN, 3).normal, 0);

  t.List(kN, 1).clear();
  t.RemoveEmptyClasses(kN, true);
  EXPECT_EQ(Sizes(t, kN), (std::vector<size_t>{5, 4}));
  EXPECT_EQ(t.special_normal_class(), 1);
}

TEST(EngineTemplates, ClassesAreRelabelledByTheMajorityOfTheirBeats) {
  struct Case {
    const char* name;
    TemplateStats stats;
    int family_after;
    uint8_t class_after;
  };
  const Case kCases[] = {
      {"normal majority stays", {5, 1, 1, 0, 0}, kN, 1},
      {"ventricular wins a tie with normal", {2, 2, 0, 0, 0}, kV, 15},
      {"artefact wins every tie", {1, 3, 3, 0, 0}, kA, 5},
      {"no counted beats (only undefined ones) counts as artefact", {0, 0, 0, 0, 0}, kA, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    AddBeats(beats, 3, 22);
    EngineTemplates t;
    Fill(t, kN, 0, 0, 3, c.stats);
    t.RelabelClassesByMajority(beats, true);
    EXPECT_EQ(t.List(c.family_after, 0), (std::vector<int32_t>{0, 1, 2}));
    if (c.family_after != kN) {
      EXPECT_TRUE(t.List(kN, 0).empty());
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(beats.GetAt(i).beat_class, c.class_after);
    EXPECT_EQ(beats.Count(c.class_after), 3);
  }
}

TEST(EngineTemplates, NoiseStaysArtefactWhateverTheMajorityButABeatAnyCleanLeadShowedIsRelabelled) {
  // Relabelled, noise among normal beats would bound RR intervals (false pauses through noise) and
  // noise among ventricular beats would join their runs. An artefact that a clean lead showed is
  // a beat in noise on the other lead: it takes its class's kind like every other beat.
  struct Case {
    const char* name;
    int family;
    TemplateStats stats;
    uint8_t others_after;
  };
  const Case kCases[] = {
      {"normal majority", kN, {3, 0, 2, 0, 0}, 1},
      {"ventricular majority", kV, {0, 3, 2, 0, 0}, 15},
      {"normal majority of a ventricular-family class", kV, {3, 0, 2, 0, 0}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    beats.Append({100, c.others_after});
    beats.Append({200, EngineBeatList::kClassArtefact}, true);
    beats.Append({300, 22});
    beats.Append({400, EngineBeatList::kClassArtefact}, false);
    beats.Append({500, c.others_after});
    EngineTemplates t;
    Fill(t, c.family, 0, 0, 5, c.stats);
    t.RelabelClassesByMajority(beats, true);
    EXPECT_EQ(beats.GetAt(1).beat_class, EngineBeatList::kClassArtefact);
    for (const int i : {0, 2, 3, 4}) EXPECT_EQ(beats.GetAt(i).beat_class, c.others_after) << i;
  }
}

// A class of fusion-like beats half called normal, half ventricular, that a bare majority turned
// ventricular: the on-time normal beats that had joined it were written as PVCs. Only a clear
// majority (two to one) relabels normal calls; otherwise they stay normal and are filed in the
// collecting normal class, so that every beat stays in a class of its own kind.
TEST(EngineTemplates, OnlyAClearVentricularMajorityRelabelsNormalCalls) {
  struct Case {
    const char* name;
    int family;
    int normal_calls;  // beats 0.., the ventricular calls after them
    int ventricular_calls;
    uint8_t normal_calls_after;
  };
  const Case kCases[] = {
      {"bare majority", kV, 2, 3, 1},
      {"a tie", kV, 3, 3, 1},
      {"bare majority of a normal-family class", kN, 2, 3, 1},
      {"two to one", kV, 2, 4, 15},
      {"two to one in a normal-family class", kN, 1, 2, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    AddBeats(beats, c.normal_calls, EngineBeatList::kClassNormal);
    for (int i = 0; i < c.ventricular_calls; ++i)
      beats.Append({100 * (c.normal_calls + i + 1), EngineBeatList::kClassVentricular});
    beats.Append({100 * (c.normal_calls + c.ventricular_calls + 1), EngineBeatList::kClassArtefact}, true);
    const int count = beats.GetSize();
    EngineTemplates t;
    Fill(t, c.family, 0, 0, count, {c.normal_calls, c.ventricular_calls, 1, 0, 0});
    t.RelabelClassesByMajority(beats, true);
    t.CollectArtefactClasses();
    t.ChooseCollectingClass(beats);

    for (int i = 0; i < count; ++i) {
      const uint8_t want = i < c.normal_calls                         ? c.normal_calls_after
                           : i < c.normal_calls + c.ventricular_calls ? EngineBeatList::kClassVentricular
                                                                      : EngineBeatList::kClassArtefact;
      EXPECT_EQ(beats.GetAt(i).beat_class, want) << i;
    }
    // Every beat once, in a class of its kind (noise keeps its class, as before).
    std::vector<int> filed(static_cast<size_t>(count), 0);
    for (int family : {kN, kV, kA}) {
      for (int cls = 0; cls < EngineTemplates::kClasses; ++cls) {
        for (const int32_t index : t.List(family, cls)) {
          ++filed[static_cast<size_t>(index)];
          if (beats.IsNoise(index)) continue;
          EXPECT_EQ(family, beats.GetAt(index).beat_class == kNormal ? kN : kV) << "beat " << index;
        }
      }
    }
    EXPECT_EQ(filed, std::vector<int>(static_cast<size_t>(count), 1));
  }
}

// A class of fusion beats with a clear ventricular majority relabels its normal calls, but not one
// that came on time after a normal beat and would open a run of ventricular calls: runs open early.
// Beats 0-6 are normal calls 100 samples apart (the normal pace) but for the gap before beat 6, and
// 7-10 ventricular calls; the fusion class holds beats 6-10, and beat 5 too where it is asked.
TEST(EngineTemplates, AClearVentricularMajorityLeavesANormalCallOnTimeBeforeARun) {
  struct Case {
    const char* name;
    int32_t gap;          // from beat 5 to beat 6
    bool fifth_in_class;  // beat 5 in the fusion class, else in the normal class
    uint8_t sixth_after;  // beat 6's class after the relabelling
  };
  const Case kCases[] = {
      {"on time after a normal beat, ventricular calls after it", 100, false, kNormal},
      {"later than the pace", 130, false, kNormal},
      {"early: the run's first beat", 70, false, kVentricular},
      {"after a beat of a ventricular majority (an escape rhythm)", 100, true, kVentricular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    Rhythm rhythm(beats);
    for (int i = 0; i < 11; ++i) rhythm.Add(i == 6 ? c.gap : 100, i < 7 ? kNormal : kVentricular);
    EngineTemplates t;
    const int fusion_first = c.fifth_in_class ? 5 : 6;
    Fill(t, kN, 0, 0, fusion_first, {fusion_first, 0, 0, 0, 0});
    const int32_t fusion_normal = 7 - fusion_first;
    Fill(t, kV, 0, fusion_first, 11 - fusion_first, {fusion_normal, 4, 0, 0, 0});
    t.RelabelClassesByMajority(beats, true);
    t.CollectArtefactClasses();
    t.ChooseCollectingClass(beats);
    EXPECT_EQ(beats.GetAt(6).beat_class, c.sixth_after);
    for (int i = 7; i < 11; ++i) EXPECT_EQ(beats.GetAt(i).beat_class, kVentricular) << i;
    // The beat is filed in a class of its kind.
    EXPECT_EQ(FamilyFiledIn(t, 6), c.sixth_after == kNormal ? kN : kV);
  }
}

// In atrial fibrillation with noise, conducted beats deformed by the noise joined classes of a
// clear ventricular majority and were relabelled ventricular. Normal calls 100 samples apart, then a
// ventricular call, one beat called normal or artefact (a clean lead showed it) and a second
// ventricular call that make up the class, and normal calls again: the beat keeps its call when it
// is smaller than the learned beat on both leads in a noisy stretch and still loosely like it, or
// when a clean lead follows the learned shape closely at its size beside a noisy one, unless it sits
// early between the two ventricular calls (a run's beat of the other shape).
TEST(EngineTemplates, AClearVentricularMajorityLeavesAFaintCallInNoise) {
  struct Case {
    const char* name;
    uint8_t call;
    bool faint;
    bool quiet;
    int16_t root_sum;   // the two leads' coefficients x 100, added
    int32_t coupling;   // from the first ventricular call to the beat
    int32_t following;  // from the beat to the second ventricular call
    uint8_t after;
    bool close_beside_noise = false;  // a clean lead close to the learned shape, the other noisy
  };
  const Case kCases[] = {
      {"faint in noise", kNormal, true, false, 160, 140, 60, kNormal},
      {"faint in a quiet signal", kNormal, true, true, 160, 140, 60, kVentricular},
      {"full size in noise", kNormal, false, false, 160, 140, 60, kVentricular},
      {"faint in noise, nothing like the normal beat", kNormal, true, false, 90, 140, 60, kVentricular},
      {"faint in noise, early between the ventricular calls", kNormal, true, false, 160, 60, 70,
       kVentricular},
      {"artefact call, faint in noise", kArtefact, true, false, 160, 140, 60, kArtefact},
      {"artefact call, full size in noise", kArtefact, false, false, 160, 140, 60, kVentricular},
      {"artefact call, faint in noise, nothing like the normal beat", kArtefact, true, false, 90, 140, 60,
       kVentricular},
      {"full size, close on a clean lead beside a noisy one", kNormal, false, false, 160, 140, 60, kNormal,
       true},
      {"close beside noise, early between the ventricular calls", kNormal, false, false, 160, 60, 70,
       kVentricular, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(10);
    const int32_t first = rhythm.Add(60, kVentricular);
    rhythm.Add(c.coupling, c.call, kV);
    rhythm.Add(c.following, kVentricular);
    EngineBeatList::ShapeFitOfBeat fit;
    fit.faint = c.faint;
    fit.quiet = c.quiet;
    fit.root_sum = c.root_sum;
    fit.close_beside_noise = c.close_beside_noise;
    beats.SetShapeFit(first + 1, fit);
    rhythm.Add(150, kNormal);
    rhythm.AddSinus(9);
    CountEachClassByItsCalls(t, beats);
    t.RelabelClassesByMajority(beats, true);
    t.CollectArtefactClasses();
    t.ChooseCollectingClass(beats);

    EXPECT_EQ(beats.GetAt(first + 1).beat_class, c.after);
    EXPECT_EQ(beats.Count(kVentricular), c.after == kVentricular ? 3 : 2);
    ExpectEachBeatFiledByItsCall(t, beats);
  }
}

// In atrial fibrillation conducted beats diminished by its waves or by noise fell into classes of
// their own, which the classifier's calls made ventricular. Normal calls at irregular intervals (or
// regular ones), every tenth beat of five a member of one class, four of them called ventricular:
// the class votes normal when most of its beats are smaller than the learned beat on each lead,
// keep the axis, still loosely follow the shape and lie in an irregular rhythm. A member that
// follows another ventricular call at run pace keeps its call.
TEST(EngineTemplates, AClassOfShrunkBeatsInAnIrregularRhythmVotesNormal) {
  struct Case {
    const char* name;
    bool irregular;
    std::array<bool, 2> smaller;
    bool axis_turned;
    int16_t root_sum;  // the two leads' coefficients x 100, added
    bool run_call;     // the third member follows a ventricular call 40 samples before it
    uint8_t after;     // what the class's members become
  };
  const Case kCases[] = {
      {"shrunk, irregular", true, {true, true}, false, 150, false, kNormal},
      {"shrunk, regular rhythm", false, {true, true}, false, 150, false, kVentricular},
      {"taller on the second lead", true, {true, false}, false, 150, false, kVentricular},
      {"taller on the first lead", true, {false, true}, false, 150, false, kVentricular},
      {"axis turned", true, {true, true}, true, 150, false, kVentricular},
      {"nothing like the normal beat", true, {true, true}, false, 90, false, kVentricular},
      {"shrunk, irregular, a member inside a run", true, {true, true}, false, 150, true, kNormal},
  };
  const int32_t kIrregular[] = {70, 125, 95, 60, 135, 80, 110, 65, 140, 90, 120, 75, 105};
  const int32_t kRegular[] = {100, 98, 101, 99, 102};
  const std::vector<int32_t> members = {10, 20, 30, 40, 50};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    int32_t at = 0;
    for (int32_t i = 0; i < 60; ++i) {
      const size_t k = static_cast<size_t>(i);
      at += c.run_call && i == 30 ? 40
            : c.irregular         ? kIrregular[k % std::size(kIrregular)]
                                  : kRegular[k % std::size(kRegular)];
      const bool member_v = i == 10 || i == 20 || i == 30 || i == 40;
      beats.Append({at, member_v || (c.run_call && i == 29) ? kVentricular : kNormal});
    }
    EngineBeatList::ShapeFitOfBeat fit;
    fit.faint = c.smaller[0] && c.smaller[1];
    fit.smaller_on_lead = c.smaller;
    fit.axis_turned = c.axis_turned;
    fit.root_sum = c.root_sum;
    for (const int32_t m : members) beats.SetShapeFit(m, fit);
    EngineTemplates t;
    for (int32_t i = 0; i < beats.GetSize(); ++i)
      if (std::find(members.begin(), members.end(), i) == members.end() && !(c.run_call && i == 29))
        t.List(kN, 0).push_back(i);
    t.Stats(kN, 0).normal = static_cast<int32_t>(t.List(kN, 0).size());
    Fill(t, kV, 0, 0, 0, {1, 4, 0, 0, 0});
    t.List(kV, 0) = members;
    if (c.run_call) Fill(t, kV, 1, 29, 1, {0, 1, 0, 0, 0});
    t.RelabelClassesByMajority(beats, true);

    for (const int32_t m : {10, 20, 40}) EXPECT_EQ(beats.GetAt(m).beat_class, c.after) << "beat " << m;
    EXPECT_EQ(beats.GetAt(30).beat_class, c.run_call ? kVentricular : c.after);
    ExpectEachBeatFiledByItsCall(t, beats);
  }
}

// A class near the normal shape without a clear normal majority lets its premature ventricular
// calls keep their call. In atrial fibrillation conducted beats come "premature" against an
// irregular interval after them; one smaller than the learned beat on both leads with its axis kept
// is such a beat. Normal calls 100 samples apart in their class, and a second normal class of three
// normal calls and two ventricular ones (one on time, one `coupling` after the beat before it and
// 140 before the next): the premature call keeps its call unless it shrank along the axis.
TEST(EngineTemplates, APrematureCallShrunkAlongTheAxisTakesItsClassesNormalCall) {
  struct Case {
    const char* name;
    bool faint;
    bool axis_turned;
    int16_t root_sum;  // the two leads' coefficients x 100, added
    int32_t coupling;
    uint8_t after;
  };
  const Case kCases[] = {
      {"premature, full size", false, false, 160, 60, kVentricular},
      {"premature, smaller on both leads, axis kept", true, false, 160, 60, kNormal},
      {"premature, smaller on both leads, axis turned", true, true, 160, 60, kVentricular},
      {"premature, smaller on both leads, nothing like the normal beat", true, false, 90, 60, kVentricular},
      {"no earlier than the interval after it allows", false, false, 160, 120, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    const std::vector<int32_t> mixed = {10, 15, 20, 25, 30};
    for (int i = 0; i < 40; ++i) {
      const bool in_mixed = std::find(mixed.begin(), mixed.end(), i) != mixed.end();
      rhythm.Add(i == 20   ? c.coupling
                 : i == 21 ? 140
                           : 100,
                 i == 20 || i == 25 ? kVentricular : kNormal, kN, in_mixed ? 1 : 0);
    }
    EngineBeatList::ShapeFitOfBeat fit;
    fit.faint = c.faint;
    fit.axis_turned = c.axis_turned;
    fit.root_sum = c.root_sum;
    beats.SetShapeFit(20, fit);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, 20, c.after);
    EXPECT_EQ(beats.GetAt(25).beat_class, kNormal);
  }
}

// A tachycardia whose complexes alternate between a wide shape and a small one near the normal
// beat's: the small ones are called normal and filed among normal beats, the dominant class among
// them. Sinus beats 100 samples apart, then tall ventricular beats and small normal calls in turn,
// then sinus again. A small beat inside the run is ventricular when the run is fast (its neighbours
// under 1.7 normal intervals apart) or, in the dominant class, when it turned its axis in a quiet
// signal; one of the dominant class between the beats of a slow alternation, as a normal beat
// between two PVCs, stays normal, also where the sinus rhythm around the PVCs runs 15 % faster than
// the median pace.
// The small beats may come nearly as late as the tall ones; a beat after the longer interval, as
// a normal one after a PVC's pause, stays normal.
TEST(EngineTemplates, SmallBeatsOfAnAlternatingRunAreVentricularWhateverClassTheyJoined) {
  struct Case {
    const char* name;
    int small_family;   // where the small beats are filed
    int small_class;    // class 0 of the normal family holds the sinus beats
    int32_t coupling;   // ventricular beat to small beat
    int32_t following;  // small beat to the next ventricular beat
    bool turned;        // the small beats turned their axis in a quiet signal
    uint8_t small_after;
  };
  const Case kCases[] = {
      {"fast, in the dominant class", kN, 0, 45, 55, false, kVentricular},
      {"fast, in a smaller class", kN, 1, 45, 55, false, kVentricular},
      {"1.65 intervals, in the dominant class", kN, 0, 75, 90, false, kVentricular},
      {"bigeminy at a faster sinus rate, in the dominant class", kN, 0, 80, 95, false, kNormal},
      {"1.75 intervals, turned, in the dominant class", kN, 0, 80, 95, true, kVentricular},
      {"slow, in the dominant class", kN, 0, 85, 100, false, kNormal},
      {"slow, in a smaller class", kN, 1, 85, 100, false, kVentricular},
      {"nearly as late as the tall beats, in a smaller class", kN, 1, 53, 55, false, kVentricular},
      {"after the longer interval, in a smaller class", kN, 1, 56, 55, false, kNormal},
      {"after the longer interval, turned, in the dominant class", kN, 0, 56, 55, true, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    std::vector<int32_t> small;
    rhythm.AddSinus(30);
    rhythm.Add(60, kVentricular);
    for (int i = 0; i < 5; ++i) {
      small.push_back(rhythm.Add(c.coupling, kNormal, c.small_family, c.small_class));
      EngineBeatList::ShapeFitOfBeat fit;
      fit.axis_turned = c.turned;
      beats.SetShapeFit(small.back(), fit);
      rhythm.Add(c.following, kVentricular);
    }
    rhythm.Add(150, kNormal);
    rhythm.AddSinus(4);
    CountEachClassByItsCalls(t, beats);

    t.RelabelClassesByMajority(beats, true);
    t.RelabelClassesInsideVentricularRuns(beats);
    // The first and last small beats have no run two beats beyond them on one side.
    for (size_t k = 1; k + 1 < small.size(); ++k)
      EXPECT_EQ(beats.GetAt(small[k]).beat_class, c.small_after) << "small beat " << k;
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(beats.GetAt(i).beat_class, kNormal) << i;
    ExpectEachBeatFiledByItsCall(t, beats);
    for (const int32_t index : t.List(kA, 0)) EXPECT_EQ(beats.GetAt(index).beat_class, kNormal) << index;
  }
}

// A short alternating run, V s V s V, has no run beyond its small beats on one side: 223's run of
// five at 25:51. Two small beats in turn, each early between ventricular beats, make the run by
// themselves when they fit the learned shape only loosely; one alone, ones that keep the normal
// shape closely (a conducted beat between two of the run's beats) or ones after the longer interval
// stay normal. One small beat after a couplet (V V s V) is the run's when it also turned its axis
// in a quiet signal. Sinus beats 100 samples apart, the run, a pause, sinus again.
TEST(EngineTemplates, SmallBeatsOfAShortAlternatingRunAreVentricular) {
  struct Case {
    const char* name;
    int small_beats;
    int small_class;  // class 0 of the normal family holds the sinus beats
    int16_t better_lead;
    int32_t coupling;  // ventricular beat to small beat; the next ventricular beat 55 later
    bool after_a_couplet;
    bool turned;
    uint8_t small_after;
  };
  const Case kCases[] = {
      {"two, loose, in a smaller class", 2, 1, 8500, 53, false, false, kVentricular},
      {"two, loose, fast, in the dominant class", 2, 0, 8500, 45, false, false, kVentricular},
      {"two, close, in a smaller class", 2, 1, 9800, 53, false, false, kNormal},
      {"one, loose, in a smaller class", 1, 1, 8500, 53, false, false, kNormal},
      {"two, loose, after the longer interval", 2, 1, 8500, 56, false, false, kNormal},
      {"one after a couplet, turned, loose", 1, 1, 8500, 53, true, true, kVentricular},
      {"one after a couplet, turned, close", 1, 1, 9800, 53, true, true, kNormal},
      {"one after a couplet, axis kept", 1, 1, 8500, 53, true, false, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    std::vector<int32_t> small;
    rhythm.AddSinus(30);
    rhythm.Add(60, kVentricular);
    if (c.after_a_couplet) rhythm.Add(55, kVentricular);
    for (int i = 0; i < c.small_beats; ++i) {
      small.push_back(rhythm.Add(c.coupling, kNormal, kN, c.small_class));
      EngineBeatList::ShapeFitOfBeat fit{c.better_lead, 180};
      fit.axis_turned = c.turned;
      beats.SetShapeFit(small.back(), fit);
      rhythm.Add(55, kVentricular);
    }
    rhythm.Add(150, kNormal);
    rhythm.AddSinus(4);
    CountEachClassByItsCalls(t, beats);

    t.RelabelClassesByMajority(beats, true);
    t.RelabelClassesInsideVentricularRuns(beats);
    for (const int32_t index : small) EXPECT_EQ(beats.GetAt(index).beat_class, c.small_after) << index;
    ExpectEachBeatFiledByItsCall(t, beats);
  }
}

// Ventricular premature beats of a shape near the normal one (r about 0.9 on both leads, smaller
// on one) were called normal, or called ventricular and relabelled normal with the normal class they
// joined. Sinus beats 100 samples apart around one premature beat, all in one normal class, the
// signal not quiet (so the turned axis alone decides nothing): it is ventricular only when it fitted
// the learned shape loosely, turned its axis, came premature and the interval after it made up for
// that (its neighbours two normal intervals apart). In atrial fibrillation such a pause comes by
// chance after conducted beats that keep the axis.
TEST(EngineTemplates, AnEarlyBeatOfLooseFitFollowedByACompensatoryPauseIsVentricular) {
  struct Case {
    const char* name;
    uint8_t call;
    int16_t fit;  // squared correlation x 10000 with the learned shape, the better lead
    bool axis_turned;
    int32_t coupling;
    int32_t following;
    uint8_t after;
  };
  const Case kCases[] = {
      {"loose fit, full compensatory pause", kNormal, 8400, true, 60, 140, kVentricular},
      {"loose fit, pause a little short", kNormal, 8400, true, 60, 130, kVentricular},
      {"called ventricular, loose fit, full pause", kVentricular, 8400, true, 60, 140, kVentricular},
      {"normal shape: an atrial beat", kNormal, 9700, true, 60, 140, kNormal},
      {"called ventricular, normal shape", kVentricular, 9700, true, 60, 140, kNormal},
      {"loose fit, the sinus node reset", kNormal, 8400, true, 60, 100, kNormal},
      {"loose fit, pause far too long", kNormal, 8400, true, 60, 180, kNormal},
      {"loose fit, on time", kNormal, 8400, true, 95, 105, kNormal},
      {"full pause by chance, axis kept", kNormal, 8400, false, 60, 140, kNormal},
      {"called ventricular, full pause by chance, axis kept", kVentricular, 8400, false, 60, 140, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    EngineBeatList::ShapeFitOfBeat fit{c.fit};
    fit.quiet = false;
    fit.axis_turned = c.axis_turned;
    const int32_t early =
        Lay(beats,
            {.coupling = c.coupling, .call = c.call, .fit = fit, .after = {c.following}, .sinus_after = 19});
    FileAllInTheNormalClass(t, beats);

    ExpectTheVoteWrites(t, beats, early, c.after, 0);
  }
}

// PVCs near the normal shape in a bigeminy or opening a couplet come premature but without a full
// compensatory pause after them, so the pause tells nothing; their QRS turned its axis instead (one
// lead shrank against the learned beat, the other grew). Sinus beats 100 samples apart, one beat
// `coupling` after the last, then one `following` later (a ventricular call in a class of its own
// when said) and sinus again: the beat is ventricular only when it turned its axis in a quiet signal,
// fitted loosely or turned it far (its leads' sizes twice apart), and came well before the pace the
// rhythm kept ahead of it. In an irregular rhythm such prematurity comes by chance: there only a beat
// turned far is ventricular.
TEST(EngineTemplates, APrematureBeatWithATurnedAxisIsVentricularWithoutAFullPause) {
  struct Case {
    const char* name;
    int16_t fit;  // squared correlation x 10000 with the learned shape, the better lead
    bool quiet;
    bool axis_turned;
    bool turned_far;
    int32_t preceding;  // the interval ahead of the beat before it
    int32_t coupling;
    int32_t following;
    bool couplet;  // the next beat is a ventricular call
    uint8_t after;
    bool irregular = false;  // the normal beats around it come 70, 100 and 130 samples apart in turn
  };
  const Case kCases[] = {
      {"bigeminal pause", 8400, true, true, false, 100, 65, 85, false, kVentricular, false},
      {"opens a couplet", 8400, true, true, false, 100, 65, 80, true, kVentricular, false},
      {"axis kept: an aberrated atrial beat", 8400, true, false, false, 100, 65, 85, false, kNormal, false},
      {"normal shape", 9700, true, true, false, 100, 65, 85, false, kNormal, false},
      {"normal shape, turned far", 9700, true, true, true, 100, 65, 85, false, kVentricular, false},
      {"normal shape, turned far, in noise", 9700, false, true, true, 100, 65, 85, false, kNormal, false},
      {"normal shape, turned far, barely premature", 9700, true, true, true, 100, 80, 85, false, kNormal,
       false},
      {"in noise", 8400, false, true, false, 100, 65, 85, false, kNormal, false},
      {"barely premature", 8400, true, true, false, 100, 80, 85, false, kNormal, false},
      {"no longer interval after it", 8400, true, true, false, 100, 65, 70, false, kNormal, false},
      {"the beat before came early itself", 8400, true, true, false, 75, 65, 85, false, kNormal, false},
      {"in an irregular rhythm", 8400, true, true, false, 100, 65, 85, false, kNormal, true},
      {"opens a couplet in an irregular rhythm", 8400, true, true, false, 100, 65, 80, true, kNormal, true},
      {"turned far, in an irregular rhythm", 9700, true, true, true, 100, 65, 85, false, kVentricular, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    const std::array<int32_t, 3> irregular{70, 100, 130};
    const auto pace = [&](int i) { return c.irregular ? irregular.at(static_cast<size_t>(i % 3)) : 100; };
    Rhythm rhythm(beats, t);
    for (int i = 0; i < 20; ++i) rhythm.Add(pace(i), kNormal);
    rhythm.Add(c.preceding, kNormal);
    const int32_t early = rhythm.Add(c.coupling, kNormal);
    EngineBeatList::ShapeFitOfBeat fit{c.fit, 180, c.quiet};
    fit.axis_turned = c.axis_turned;
    fit.axis_turned_far = c.turned_far;
    beats.SetShapeFit(early, fit);
    rhythm.Add(c.following, c.couplet ? kVentricular : kNormal);  // a couplet's call in a class of its own
    for (int i = 0; i < 20; ++i) rhythm.Add(pace(i), kNormal);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, early, c.after, c.couplet ? 1 : 0);
  }
}

// A PVC whose lead fits the normal shape closely (r over 0.95) is filed among normal beats, with
// aberrated atrial beats, and the class's normal majority would relabel its ventricular call. Sinus
// beats 100 samples apart, a beat `coupling` after the last, the next `following` later and one
// more `resumed` after that: a quiet call whose axis turned keeps it when it came early and the
// rhythm went on around it (a pause of about two intervals, then the interval ahead of it again).
TEST(EngineTemplates, ATurnedCallBeforeAFullPauseKeepsItsCallAmongNormalBeats) {
  struct Case {
    const char* name;
    uint8_t call;
    bool quiet;
    bool axis_turned;
    int32_t coupling;
    int32_t following;
    int32_t resumed;
    uint8_t after;
  };
  const Case kCases[] = {
      {"full pause", kVentricular, true, true, 85, 115, 100, kVentricular},
      {"called normal", kNormal, true, true, 85, 115, 100, kNormal},
      {"axis kept: an aberrated atrial beat", kVentricular, true, false, 85, 115, 100, kNormal},
      {"in noise", kVentricular, false, true, 85, 115, 100, kNormal},
      {"barely early", kVentricular, true, true, 95, 105, 100, kNormal},
      {"the rhythm reset: one interval after it", kVentricular, true, true, 60, 100, 100, kNormal},
      {"the rhythm did not resume", kVentricular, true, true, 85, 115, 70, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    EngineBeatList::ShapeFitOfBeat fit{9300, 180, c.quiet};
    fit.axis_turned = c.axis_turned;
    const int32_t early =
        Lay(beats, {.coupling = c.coupling, .call = c.call, .fit = fit, .after = {c.following, c.resumed}});
    FileAllInTheNormalClass(t, beats);

    ExpectTheVoteWrites(t, beats, early, c.after, 0);
  }
}

// A bigeminy's PVC near the normal shape, called ventricular, shares a class with PVCs called
// normal and sinus beats, a clear normal majority. Sinus beats 100 samples apart, then V N V N V N
// with couplings of 45 and pauses of 120 (under a full compensatory pause), the middle PVC in the normal
// class: it keeps its call when it fitted loosely in a quiet signal, came well premature and the
// bigeminy around it kept its couplings and pauses.
TEST(EngineTemplates, ACallOfASteadyBigeminyKeepsItsCallInANormalClass) {
  struct Case {
    const char* name;
    int16_t fit;  // squared correlation x 10000 with the learned shape, the better lead
    bool quiet;
    int32_t coupling;       // the middle PVC's
    int32_t next_coupling;  // the PVC after it
    int32_t first_pause;    // after the PVC before it
    int32_t pause;          // after the middle PVC
    bool bigeminy;          // the PVCs before and after it are called ventricular
    uint8_t after;
  };
  const Case kCases[] = {
      {"steady bigeminy", 8400, true, 45, 45, 120, 120, true, kVentricular},
      {"close fit", 9500, true, 45, 45, 120, 120, true, kNormal},
      {"in noise", 8400, false, 45, 45, 120, 120, true, kNormal},
      {"barely premature", 8400, true, 70, 70, 105, 105, true, kNormal},
      {"couplings unlike", 8400, true, 45, 60, 120, 120, true, kNormal},
      {"pauses unlike", 8400, true, 45, 45, 150, 120, true, kNormal},
      {"no bigeminy around it", 8400, true, 45, 45, 120, 120, false, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    const uint8_t around = c.bigeminy ? kVentricular : kNormal;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(20);
    rhythm.Add(45, around);
    rhythm.Add(c.first_pause, kNormal);
    const int32_t pvc = rhythm.Add(c.coupling, kVentricular, kN);
    EngineBeatList::ShapeFitOfBeat fit{c.fit, 170, c.quiet};
    beats.SetShapeFit(pvc, fit);
    rhythm.Add(c.pause, kNormal);
    rhythm.Add(c.next_coupling, around);
    rhythm.Add(120, kNormal);
    rhythm.AddSinus(20);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, pvc, c.after, c.bigeminy ? 2 : 0);
  }
}

// In atrial fibrillation a PVC that keeps one lead's projection falls among normal beats, and no
// pause follows it. Sinus-paced beats 100 samples apart, one `preceding` after the last, then a
// ventricular call `coupling` later, filed in the normal class, the next beat as far after it:
// it keeps its call when it came well before the interval ahead of it, its axis turned with one
// lead at the learned size at least, and the other lead is unlike the learned shape.
TEST(EngineTemplates, APrematureCallOfATurnedAxisKeepsItsCallWithoutAPause) {
  struct Case {
    const char* name;
    uint8_t call;
    bool axis_turned;
    bool faint;        // smaller than the learned beat on both leads
    int16_t root_sum;  // the two leads' r x 100 added; the better lead's r is 0.90
    int32_t preceding;
    int32_t coupling;
    uint8_t after;
    // The normal class took it in as its rhythm: its fit is to a shape learned on other beats.
    bool taken_in = false;
  };
  const Case kCases[] = {
      {"premature, turned, unlike on a lead", kVentricular, true, false, 130, 120, 65, kVentricular},
      {"the same taken in as the normal rhythm", kVentricular, true, false, 130, 120, 65, kNormal, true},
      {"after an interval at the pace", kVentricular, true, false, 130, 100, 60, kVentricular},
      {"called normal", kNormal, true, false, 130, 120, 65, kNormal},
      {"axis kept", kVentricular, false, false, 130, 120, 65, kNormal},
      {"smaller on both leads: aberrated after long-short", kVentricular, true, true, 130, 120, 65, kNormal},
      {"near the shape on both leads", kVentricular, true, false, 175, 120, 65, kNormal},
      {"not premature against the interval ahead", kVentricular, true, false, 130, 100, 65, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    EngineBeatList::ShapeFitOfBeat fit{8100, c.root_sum, true, c.faint};
    fit.axis_turned = c.axis_turned;
    const int32_t early = Lay(
        beats,
        {.before = {c.preceding}, .coupling = c.coupling, .call = c.call, .fit = fit, .after = {c.coupling}});
    FileAllInTheNormalClass(t, beats);
    if (c.taken_in) t.TakeAsTheNormalRhythm(kN, 0, beats.GetSize());

    ExpectTheVoteWrites(t, beats, early, c.after, 0);
  }
}

// A run's PVC near the normal shape, called ventricular, in a class of a clear normal majority:
// sinus beats 100 samples apart, then three ventricular calls 60 apart, the middle one filed in the
// normal class, then sinus again. It keeps its call when its axis turned, it fitted loosely (noise
// on a lead or not) and a ventricular call follows it; else the majority relabels it normal.
TEST(EngineTemplates, ARunBeatOfATurnedAxisKeepsItsCallInANormalClass) {
  struct Case {
    const char* name;
    int16_t fit;  // squared correlation x 10000 with the learned shape, the better lead
    bool quiet;
    bool axis_turned;
    bool last;  // the run ends with it: sinus follows
    uint8_t after;
    // The normal class took it in as its rhythm: its fit is to a shape learned on other beats.
    bool taken_in = false;
    int32_t step = 60;       // between the run's beats
    int16_t root_sum = 180;  // the two leads' coefficients x 100, added
  };
  const Case kCases[] = {
      {"turned axis, inside the run", 8400, true, true, false, kVentricular},
      {"axis kept", 8400, true, false, false, kNormal},
      {"normal shape", 9700, true, true, false, kNormal},
      {"noise on a lead: the calls around it tell", 8400, false, true, false, kVentricular},
      {"the run's last beat", 8400, true, true, true, kNormal},
      {"a slower run, unlike the shape", 8400, true, true, false, kVentricular, false, 90, 120},
      {"the same taken in as the normal rhythm", 8400, true, true, false, kNormal, true, 90, 120},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(20);
    rhythm.Add(c.step, kVentricular);
    const int32_t run_beat = rhythm.Add(c.step, kVentricular, kN);
    EngineBeatList::ShapeFitOfBeat fit{c.fit, c.root_sum, c.quiet};
    fit.axis_turned = c.axis_turned;
    beats.SetShapeFit(run_beat, fit);
    if (!c.last) rhythm.Add(c.step, kVentricular);
    rhythm.Add(160, kNormal);
    rhythm.AddSinus(20);
    CountEachClassByItsCalls(t, beats);
    if (c.taken_in) t.TakeAsTheNormalRhythm(kN, 0, beats.GetSize());

    ExpectTheVoteWrites(t, beats, run_beat, c.after);
  }
}

// A beat right after a ventricular call, called normal and filed in a class of a clear normal
// majority: sinus beats 100 samples apart, a ventricular call, the beat, then sinus again. Of a
// turned axis, unlike the learned shape over both leads in a quiet signal, it goes on the run when
// it came sooner than the normal pace; one on the pace is the next conducted beat, whatever noise
// opened the "run". Smaller than the learned beat on both leads it is no run beat of a kept
// projection but a conducted one (aberrated atrial beats after a PVC), and stays normal.
TEST(EngineTemplates, ABeatAfterAVentricularCallGoesOnTheRunOnlyWhenSizedAndSooner) {
  struct Case {
    const char* name;
    bool axis_turned;
    bool faint;  // smaller than the learned beat on both leads
    int32_t call_coupling;
    int32_t coupling;  // after the ventricular call
    uint8_t after;
  };
  const Case kCases[] = {
      {"turned axis, sized", true, false, 60, 60, kVentricular},
      {"turned axis, smaller on both leads", true, true, 60, 60, kNormal},
      {"axis kept", false, false, 60, 60, kNormal},
      {"sooner than the pace", true, false, 80, 90, kVentricular},
      {"just under the pace", true, false, 80, 99, kNormal},
      {"on the pace", true, false, 80, 100, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(20);
    rhythm.Add(c.call_coupling, kVentricular);
    const int32_t beat = rhythm.Add(c.coupling, kNormal);
    EngineBeatList::ShapeFitOfBeat fit{8400, 150, true, c.faint};
    fit.axis_turned = c.axis_turned;
    beats.SetShapeFit(beat, fit);
    rhythm.Add(140, kNormal);
    rhythm.AddSinus(20);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, beat, c.after);
  }
}

// Every second beat of a bigeminy near the normal shape was filed among normal beats and called
// normal, its ventricular neighbours two beats away being missed as well, so that no rule asking for
// them applied. The rhythm's intervals tell it: x N x N x, each x after 60 and each N after 120 (the
// normal pace is 100, so the pause is no full compensatory one); the middle x is judged.
TEST(EngineTemplates, EverySecondBeatOfABigeminyByItsIntervalsIsVentricular) {
  struct Case {
    const char* name;
    int32_t coupling;       // before the middle x
    int32_t next_coupling;  // before the x after it
    EngineBeatList::ShapeFitOfBeat fit;
    uint8_t after;
  };
  const Case kCases[] = {
      {"fitting loosely", 60, 60, {8500, 175, true}, kVentricular},
      {"fitting closely, as an atrial beat", 60, 60, {9800, 190, true}, kNormal},
      {"smaller on both leads, as an aberrated atrial beat", 60, 60, {8500, 175, true, true}, kNormal},
      {"in noise", 60, 60, {8500, 175, false}, kNormal},
      {"the next coupling differs", 60, 75, {8500, 175, true}, kNormal},
      {"not early enough", 90, 90, {8500, 175, true}, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(20);
    const int32_t middle = beats.GetSize() + 2;
    for (const int32_t coupling : {60, c.coupling, c.next_coupling}) {
      beats.SetShapeFit(rhythm.Add(coupling, kNormal), c.fit);
      rhythm.Add(180 - coupling, kNormal);
    }
    rhythm.AddSinus(20);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, middle, c.after);
  }
}

// A couplet's first beat near the normal shape on one lead, far from it on the other, was filed and
// called normal: against the couplet's short interval after it, it did not look premature. The
// normal pace is 100; the beat follows a normal beat after `coupling`, the couplet's second beat (a
// ventricular call of a ventricular class) follows it after `second`.
TEST(EngineTemplates, TheFirstBeatOfACoupletFarOnATellingLeadIsVentricular) {
  struct Case {
    const char* name;
    int32_t preceding;  // the interval before the normal beat ahead of it
    int32_t coupling;
    int32_t second;
    bool far;
    bool quiet;
    bool faint;
    uint8_t after;
  };
  const Case kCases[] = {
      {"premature, far on a telling lead", 100, 50, 55, true, true, false, kVentricular},
      {"near the shape on both leads", 100, 50, 55, false, true, false, kNormal},
      {"smaller on both leads, as an aberrated atrial beat", 100, 50, 55, true, true, true, kNormal},
      {"in noise", 100, 50, 55, true, false, false, kNormal},
      {"not premature", 100, 80, 80, true, true, false, kNormal},
      {"the second beat after a pause", 100, 50, 90, true, true, false, kNormal},
      {"after a stretch off the pace", 200, 50, 55, true, true, false, kNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(20);
    rhythm.Add(c.preceding, kNormal);
    const int32_t first = rhythm.Add(c.coupling, kNormal);
    EngineBeatList::ShapeFitOfBeat fit{9500, 170, c.quiet, c.faint};
    fit.far_on_a_telling_lead = c.far;
    beats.SetShapeFit(first, fit);
    rhythm.Add(c.second, kVentricular);
    rhythm.Add(200 - c.coupling - c.second + 100, kNormal);
    rhythm.AddSinus(20);
    CountEachClassByItsCalls(t, beats);

    ExpectTheVoteWrites(t, beats, first, c.after);
    EXPECT_EQ(beats.GetAt(first + 1).beat_class, kVentricular);
  }
}

// In noise a run's PVC is called an artefact, or called ventricular and outvoted by its class: the
// rules' call still vouches for a quick run around it. Each letter is a beat 60 after the one before
// (the normal pace is 100), each far from the shape on a lead: V written ventricular, c written
// normal though called ventricular, A called and written an artefact that a clean lead showed, s
// and a as c and A but smaller than the learned beat on both leads, u a normal call, f one smaller
// than the learned beat on both leads, k a normal call keeping the shape closely on one lead. What
// each becomes is given (N, V or A).
TEST(EngineTemplates, AnUnsureCallVouchesForAQuickRun) {
  struct Case {
    const char* stretch;
    const char* after;
  };
  const Case kCases[] = {
      // The outvoted call is the run's second sure call; so is the artefact call.
      {"Vcu", "VVV"},
      {"cVc", "VVV"},
      {"VAu", "VVV"},
      // One sure call makes no run.
      {"Vuu", "VNN"},
      // A conducted beat that aberration shrank on a lead.
      {"ucu", "NNN"},
      {"uAu", "NAN"},
      {"Vsu", "VNN"},
      // An atrial run conducted with a block on one lead.
      {"Vau", "VAN"},
      {"Vck", "VNN"},
      // Noise between two PVCs shows no complex.
      {"VaV", "VAV"},
      // A run opens with no beat smaller on both leads.
      {"fVc", "NVN"},
      {"Vfc", "VVV"},
      // Two PVCs around a conducted beat make no run; a third sure call makes it.
      {"VkV", "VNV"},
      {"VAkV", "VANV"},
      {"VkVV", "VVVV"},
  };
  for (const Case& c : kCases) {
    ExpectStretchWritten(
        c.stretch, c.after, 20,
        [](char letter) {
          const bool artefact = letter == 'A' || letter == 'a';
          const uint8_t written = letter == 'V' ? kVentricular : artefact ? kArtefact : kNormal;
          EngineBeatList::ShapeFitOfBeat fit{letter == 'k' ? int16_t{9600} : int16_t{8000}, 150, true};
          fit.called = artefact                                                         ? kArtefact
                       : std::string_view("Vcs").find(letter) != std::string_view::npos ? kVentricular
                                                                                        : kNormal;
          const bool smaller = letter == 's' || letter == 'a' || letter == 'f';
          fit.smaller_on_lead = {smaller, smaller};
          fit.faint = smaller;
          return LetterBeat{60, written, FamilyOfCall(written), fit};
        },
        [](EngineTemplates& t, EngineBeatList& beats) { t.RelabelQuickRunsAroundVentricularCalls(beats); });
  }
}

// A beat the rules gave up as noise and the engine wrote ventricular for its size lies where the
// artefact call filed it: in a class of its shape beside normal beats, or among the artefacts.
// Counted in the vote, it tipped a mixed class to a ventricular majority and its other beats with
// it; relabelled with its class, it lost its call. It goes aside before the vote and keeps its call
// in a ventricular class, and its class is relabelled by the other beats' majority.
TEST(EngineTemplates, ATallCallInNoiseKeepsItsCallAndTipsNoClass) {
  struct Case {
    const char* name;
    int family;
    std::vector<uint8_t> calls;  // the last call is the tall one
    TemplateStats stats;
    std::vector<uint8_t> others_after;
  };
  const Case kCases[] = {
      {"normal class, a tie without it",
       kN,
       {kNormal, kNormal, kVentricular, kVentricular},
       {2, 2, 0, 0, 0},
       {kNormal, kNormal, kNormal}},
      {"other-group class of normal calls",
       kV,
       {kNormal, kNormal, kNormal, kVentricular},
       {3, 1, 0, 0, 0},
       {kNormal, kNormal, kNormal}},
      {"among the artefacts",
       kA,
       {kArtefact, kArtefact, kVentricular},
       {0, 1, 2, 0, 0},
       {kArtefact, kArtefact}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    const auto n = static_cast<int32_t>(c.calls.size());
    for (int32_t i = 0; i < n; ++i) beats.Append({100 * (i + 1), c.calls[static_cast<size_t>(i)]});
    EngineBeatList::ShapeFitOfBeat tall;
    tall.tall_in_noise = true;
    beats.SetShapeFit(n - 1, tall);
    EngineTemplates t;
    Fill(t, c.family, 0, 0, n, c.stats);
    t.RelabelClassesByMajority(beats, true);
    EXPECT_EQ(beats.GetAt(n - 1).beat_class, kVentricular);
    for (int32_t i = 0; i + 1 < n; ++i)
      EXPECT_EQ(beats.GetAt(i).beat_class, c.others_after[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(FamilyFiledIn(t, n - 1), kV);
  }
}

TEST(EngineTemplates, ArtefactClassesAreCollectedInBeatOrder) {
  EngineTemplates t;
  t.List(kA, 0) = {9, 2, 20};  // a class moved here whole by the relabelling need not be in order
  t.List(kA, 1) = {5, 1};
  t.List(kA, 2) = {30, 15};
  t.List(kA, 4) = {7};  // after the first empty class: not collected
  t.CollectArtefactClasses();
  EXPECT_EQ(t.List(kA, 0), (std::vector<int32_t>{1, 2, 5, 9, 15, 20, 30}));
  EXPECT_TRUE(t.List(kA, 1).empty());
  EXPECT_TRUE(t.List(kA, 2).empty());
  EXPECT_EQ(t.List(kA, 4), (std::vector<int32_t>{7}));
}

TEST(EngineTemplates, CollectingClass) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> normal;  // per class: beats, noise-flagged beats
    std::vector<int32_t> artefact0;           // beat indices in artefact class 0
    int32_t want_special;
    std::vector<size_t> want_sizes;
    std::vector<int32_t> want_artefact0;
  };
  // Beats 0..49 exist; beats 40..49 are normal beats filed as artefacts, 45..49 really artefacts.
  const Case kCases[] = {
      {"none qualifies and it stays empty", {{4, 0}, {3, 0}}, {45, 46}, -1, {4, 3}, {45, 46}},
      {"none qualifies, normal beats in the artefact class fill it",
       {{4, 0}, {3, 0}},
       {40, 41, 45},
       2,
       {4, 3, 2},
       {45}},
      {"half flagged qualifies, later ones merge into it",
       {{4, 0}, {4, 2}, {2, 0}, {3, 3}},
       {},
       1,
       {4, 7, 2},
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    AddBeats(beats, 50, 1);
    for (int i = 45; i < 50; ++i) beats.SetClass(i, 5);
    EngineTemplates t;
    int next = 0;
    for (size_t k = 0; k < c.normal.size(); ++k) {
      Fill(t, kN, static_cast<int>(k), next, c.normal[k].first,
           {c.normal[k].first, 0, 0, c.normal[k].second, 0});
      next += c.normal[k].first;
    }
    t.List(kA, 0) = c.artefact0;
    t.ChooseCollectingClass(beats);
    EXPECT_EQ(t.special_normal_class(), c.want_special);
    EXPECT_EQ(Sizes(t, kN), c.want_sizes);
    EXPECT_EQ(t.List(kA, 0), c.want_artefact0);
  }
}

TEST(EngineTemplates, SortingExchangesListsButNotCounters) {
  EngineTemplates t;
  Fill(t, kV, 0, 0, 1, {0, 1, 0, 0, 0});
  Fill(t, kV, 1, 1, 3, {0, 3, 0, 0, 0});
  Fill(t, kV, 2, 4, 2, {0, 2, 0, 0, 0});
  t.SortClassesBySize(kV, false);
  EXPECT_EQ(Sizes(t, kV), (std::vector<size_t>{3, 2, 1}));
  EXPECT_EQ(t.List(kV, 0), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(t.Stats(kV, 0).ventricular, 1);
  EXPECT_EQ(t.Stats(kV, 1).ventricular, 3);
}

TEST(EngineTemplates, AtMostThirteenNormalClassesSurvive) {
  struct Case {
    const char* name;
    int classes;
    int32_t special;  // before the merge
    size_t want_classes;
    int32_t want_special;
  };
  const Case kCases[] = {
      {"few classes, no collecting class yet", 5, -1, 5, -1},
      {"twenty classes, no collecting class yet", 20, -1, 13, 12},
      {"collecting class among the first twelve", 20, 3, 13, 3},
      {"collecting class further back", 20, 15, 13, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineTemplates t;
    int next = 0;
    for (int k = 0; k < c.classes; ++k) {
      Fill(t, kN, k, next, 30 - k, {30 - k, 0, 0, 0, 0});
      next += 30 - k;
    }
    t.set_special_normal_class(c.special);
    t.MergeSurplusNormalClasses(12);
    EXPECT_EQ(Sizes(t, kN).size(), c.want_classes);
    EXPECT_EQ(t.special_normal_class(), c.want_special);
    size_t total = 0;
    for (size_t s : Sizes(t, kN)) total += s;
    EXPECT_EQ(total, static_cast<size_t>(next));  // no beat lost
  }
}

TEST(EngineTemplates, ClassIndicesStopAtTheCap) {
  EXPECT_TRUE(EngineTemplates::IsValid(kN, 999));
  EXPECT_FALSE(EngineTemplates::IsValid(kN, 1000));
  EXPECT_FALSE(EngineTemplates::IsValid(kN, -1));
  EXPECT_FALSE(EngineTemplates::IsValid(0, 0));
  EXPECT_FALSE(EngineTemplates::IsValid(4, 0));
  EngineTemplates t;
  t.MergeTemplateClass(kN, 1000, kN, 0);  // out of range: nothing happens
  t.MergeTemplateClass(0, 0, kN, 0);
  EXPECT_TRUE(t.List(kN, 0).empty());
}

TEST(EngineTemplates, RemoveEntryTakesThePlaceWhileItStillNamesTheBeatElseTheBeatsEntry) {
  struct Case {
    const char* name;
    int32_t place;
    int32_t beat;
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      {"place names the beat", 1, 7, {4, 9}},    {"place moved by an earlier undo", 1, 9, {4, 7}},
      {"place past the end", 3, 7, {4, 9}},      {"place before the start", -1, 4, {7, 9}},
      {"beat not in the list", 0, 8, {4, 7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineTemplates t;
    t.List(kV, 3) = {4, 7, 9};
    t.RemoveEntry(kV, 3, c.place, c.beat);
    EXPECT_EQ(t.List(kV, 3), c.want);
  }
}

TEST(EngineTemplates, LowerEntriesAboveMovesTheListTailsOfEveryFamily) {
  EngineTemplates t;
  t.List(kN, 0) = {1, 5, 6};
  t.List(kN, 1) = {6, 2, 5};  // lists are in beat order during a run: the walk stops at 2
  t.List(kV, 999) = {2, 7};
  t.List(kA, 4) = {3, 4};
  t.LowerEntriesAbove(4);
  EXPECT_EQ(t.List(kN, 0), (std::vector<int32_t>{1, 4, 5}));
  EXPECT_EQ(t.List(kN, 1), (std::vector<int32_t>{6, 2, 4}));
  EXPECT_EQ(t.List(kV, 999), (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(t.List(kA, 4), (std::vector<int32_t>{3, 4}));
}

// A run of three ventricular calls and a fourth beat after it, all in one ventricular class: the
// fourth, nearly flat on one lead and no larger than the learned beat on the other, is a wave and
// not the run's beat, whatever the classifier or the class wrote; it is written normal and filed
// aside, and the run's own beats keep their calls. A beat the flat lead leaves taller than the
// learned beat on the other does not carry the mark and stays.
TEST(EngineTemplates, AVentricularCallFlatOnOneLeadAndNoLargerOnTheOtherIsNormal) {
  struct Case {
    const char* name;
    uint8_t called;  // the classifier's own call
    bool flat_no_larger;
    uint8_t after;
  };
  const Case kCases[] = {
      {"called normal, written ventricular by its class", kNormal, true, kNormal},
      {"called ventricular", kVentricular, true, kNormal},
      {"taller on the other lead", kNormal, false, kVentricular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineBeatList beats;
    EngineTemplates t;
    Rhythm rhythm(beats, t);
    rhythm.AddSinus(10);
    std::vector<int32_t> run;
    for (int i = 0; i < 3; ++i) run.push_back(rhythm.Add(i == 0 ? 60 : 50, kVentricular));
    const int32_t wave = rhythm.Add(40, kVentricular);
    rhythm.AddSinus(10);
    EngineBeatList::ShapeFitOfBeat fit{2000, 60, true};
    fit.called = c.called;
    fit.flat_on_one_lead_no_larger = c.flat_no_larger;
    beats.SetShapeFit(wave, fit);
    const bool called_normal = c.called == kNormal;
    t.Stats(kV, 0) = {called_normal ? 1 : 0, 3 + (called_normal ? 0 : 1), 0, 0, 0};

    t.RelabelCallsFlatOnOneLeadNoLarger(beats);
    EXPECT_EQ(beats.GetAt(wave).beat_class, c.after);
    for (const int32_t i : run) EXPECT_EQ(beats.GetAt(i).beat_class, kVentricular);
    EXPECT_EQ(t.List(kA, 0) == std::vector<int32_t>{wave}, c.after == kNormal);
    EXPECT_EQ(t.List(kV, 0).size(), c.after == kNormal ? 3U : 4U);
    ExpectEachBeatFiledByItsCall(t, beats);
  }
}
