#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class EngineBeatList;

// Counters of one template class, kept by the engine while it writes beats: beats of engine kind
// normal, ventricular and artefact, noise-flagged beats, and the mark of a class merged away.
struct TemplateStats {
  int32_t normal = 0;
  int32_t ventricular = 0;
  int32_t artefact = 0;
  int32_t flagged = 0;
  int32_t merged = 0;
};

// The kind most of a class's beats were called; ties go to ventricular, then to artefact.
enum class Majority { kN, kV, kA };
[[nodiscard]] Majority MajorityOf(const TemplateStats& s);

// The template classes a run writes: three families (1 normal, 2 ventricular, 3 artefact) of 1000
// classes, each a list of beat indices into the run's beat list, with its counters; and the
// special normal class that collects noisy and surplus normal beats. Holds the end-of-run
// consolidation steps that work on the lists alone. Owned by the engine, used by its thread.
class EngineTemplates {
 public:
  static constexpr int kClasses = 1000;
  static constexpr int kNormal = 1;
  static constexpr int kVentricular = 2;
  static constexpr int kArtefact = 3;
  // The collecting class is looked for among the first 300 classes (the recording keeps 300).
  static constexpr int kCollectingSearch = 300;

  EngineTemplates();

  void Clear();

  // family 1..3, template_class 0..999; callers check the range.
  std::vector<int32_t>& List(int family, int template_class);
  const std::vector<int32_t>& List(int family, int template_class) const;
  TemplateStats& Stats(int family, int template_class);
  const TemplateStats& Stats(int family, int template_class) const;
  [[nodiscard]] static bool IsValid(int family, int template_class);

  [[nodiscard]] int32_t special_normal_class() const { return special_normal_; }
  void set_special_normal_class(int32_t index) { special_normal_ = index; }

  // Number of classes from class 0 up to the first empty one.
  [[nodiscard]] int LeadingNonEmpty(int family) const;

  // Removes the entry of beat_index from a class's list: the entry at place when it still names
  // that beat, else the first one that does (an undo before it may have moved it).
  void RemoveEntry(int family, int template_class, int32_t place, int32_t beat_index);
  // Lowers by one every entry above beat_index, in every list: a beat before them was removed.
  void LowerEntriesAbove(int32_t beat_index);

  void MergeTemplateClass(int source_family, int source, int target_family, int target);
  void RemoveMergedClasses(int family, bool keep_selection);
  void RemoveEmptyClasses(int family, bool keep_selection);
  // Beat i is a ventricular call that came clearly early, before a longer interval: a premature
  // beat, whatever class its shape put it in.
  [[nodiscard]] static bool PrematureVentricularCall(const EngineBeatList& beats, int32_t i);

  // Takes the beats of a class for which premature(index) holds out of it; they keep their
  // ventricular call and end in a ventricular class of their own when the relabelling by majority
  // ends. Nothing moves where all of the class's beats would.
  void SetAsideVentricularCalls(int family, int template_class,
                                const std::function<bool(int32_t)>& premature);
  // The beats of a class that a normal class took in as its own rhythm, called ventricular under a
  // shape learned on other beats: how they fit that shape tells nothing of them.
  void TakeAsTheNormalRhythm(int family, int template_class, int32_t beat_count);

  void TakeNoisyCallsAsTheQuietOnes(EngineBeatList& beats);
  void RelabelClassesByMajority(EngineBeatList& beats, bool relabel);
  void RelabelClassesInsideVentricularRuns(EngineBeatList& beats);
  void RelabelQuickRunsAroundVentricularCalls(EngineBeatList& beats);
  void RelabelCallsFlatOnOneLeadNoLarger(EngineBeatList& beats);
  void MoveCallsToAVentricularClass(EngineBeatList& beats, const std::vector<bool>& move);
  std::vector<int32_t> TakeArtefactCallsOutOfTheirClasses(EngineBeatList& beats,
                                                          const std::vector<bool>& take);
  void CollectArtefactClasses();
  void ChooseCollectingClass(const EngineBeatList& beats);
  void SortClassesBySize(int family, bool keep_selection);
  void MergeSurplusNormalClasses(int first);

 private:
  struct Family {
    std::vector<std::vector<int32_t>> lists;
    std::vector<TemplateStats> stats;
  };

  // Keeps the classes for which keep(i) holds, in order; the others go to the end, empty.
  template <typename Keep>
  void Compact(int family, bool keep_selection, Keep keep);
  [[nodiscard]] int FirstEmpty(int family, int limit) const;
  void Relabel(EngineBeatList& beats, int family, int template_class, uint8_t beat_class);
  void FileAsideNormalCalls(EngineBeatList& beats, int family, int template_class);
  std::vector<bool> BeatsOfVentricularMajorities(int32_t beat_count) const;
  void SetAsidePrematureCalls(EngineBeatList& beats, int family, int template_class);
  void SetAsideRunContinuations(EngineBeatList& beats, int family, int template_class);
  void SetAsideTurnedCalls(EngineBeatList& beats, int family, int template_class);
  void SetAsidePrematureTurnedCalls(EngineBeatList& beats, int family, int template_class);
  void SetAsideBigeminalCalls(EngineBeatList& beats, int family, int template_class);
  void SetAsideCompensatedBeats(EngineBeatList& beats, int family, int template_class);
  void SetAsideTurnedBeats(EngineBeatList& beats, int family, int template_class);
  void SetAsideRunOpeners(EngineBeatList& beats, int family, int template_class);
  void SetAsideCoupletOpeners(EngineBeatList& beats, int family, int template_class);
  template <typename Candidate>
  void SetAsideChainOpeners(EngineBeatList& beats, int family, int template_class, int followers,
                            Candidate candidate);
  void SetAsideBigeminalBeats(EngineBeatList& beats, int family, int template_class);
  void TurnRunBeatsVentricular(EngineBeatList& beats, int family, int template_class, bool relabel);
  void TurnRunOpenersVentricular(EngineBeatList& beats, int template_class, bool relabel);
  void SetAsideTurnedCallsBeforeAPause(EngineBeatList& beats, int family, int template_class);
  template <typename Pvc>
  void SetAsideAsVentricular(EngineBeatList& beats, int family, int template_class, Pvc pvc);
  [[nodiscard]] bool TakenInAsTheNormalRhythm(int32_t i) const;
  void KeepSetAsideCalls();
  void SetAsideTallCallsInNoise(const EngineBeatList& beats);
  [[nodiscard]] bool ClassOfShrunkBeats(const EngineBeatList& beats, int family, int template_class) const;
  void MarkClassesOfShrunkBeats(const EngineBeatList& beats);
  [[nodiscard]] bool MarkedAsShrunk(int family, int template_class) const;
  template <typename Move>
  void MoveNormalCallsToAVentricularClass(EngineBeatList& beats, Move move);
  template <typename Normal>
  void WriteVentricularCallsNormal(EngineBeatList& beats, Normal normal);

  std::array<Family, 3> families_;
  int32_t special_normal_ = -1;
  std::vector<int32_t> set_aside_;  // premature ventricular calls a normal class gave up
  int32_t normal_pace_ = 0;         // samples between normal calls when the relabelling began
  std::vector<std::pair<int, int>> shrunk_classes_;  // family and class of those voting normal
  std::vector<bool> normal_rhythm_;                  // by beat: taken in by a normal class as its rhythm
};
