#include "analysis/pattern_walk.h"

#include <algorithm>

#include "analysis/beat_pattern_tree.h"
#include "document/event_list.h"
#include "document/qrs_list.h"

namespace analysis {

namespace {

int ClassAt(const TQRSList& beats, int k) { return static_cast<int>(beats.ElementAt(k)->GetClass()); }

// Down the tree from the root's ectopic branch over the beats from k, which ends after the last
// beat taken. Null when the list ends inside the tree or a beat fits no branch.
const CBeatPatternNode* Descend(const TQRSList& beats, const CBeatPatternTree& tree,
                                const PatternRules& rules, int& k) {
  const int count = beats.GetSize();
  const int ectopic = tree.GetEctopicClass();
  const CBeatPatternNode* node = tree.GetRoot().OnEctopic();
  while (node->GetType() == CBeatPatternNode::kInner) {
    if (k >= count) return nullptr;
    const int c = ClassAt(beats, k);
    if (c == ectopic) {
      node = node->OnEctopic();
    } else if (c == kClassNormal) {
      node = node->OnNormal();
    } else if ((rules.substitutes & ClassBit(c)) != 0 && node->OnNormal()->IsPattern()) {
      node = node->OnNormal();
    } else {
      return nullptr;
    }
    ++k;
  }
  return node;
}

// Past the ectopic beats of a run from off; with takes_artefacts an artefact followed by an
// ectopic beat continues it.
int PastRun(const TQRSList& beats, int off, int ectopic, bool takes_artefacts) {
  const int count = beats.GetSize();
  while (off < count - 1 &&
         (ClassAt(beats, off) == ectopic ||
          (takes_artefacts && ClassAt(beats, off) == kClassArtefact && ClassAt(beats, off + 1) == ectopic))) {
    ++off;
  }
  return off;
}

// Past the groups of an ectopic beat and `normals` Normal beats from off (bigeminy 1, trigeminy
// 2); an ectopic beat that is the list's last counts as a group.
int PastGroups(const TQRSList& beats, int off, int ectopic, int normals) {
  const int count = beats.GetSize();
  while (off < count && ClassAt(beats, off) == ectopic) {
    if (off == count - 1) return off + 1;
    bool group = off + normals < count;
    for (int n = 1; group && n <= normals; ++n) group = ClassAt(beats, off + n) == kClassNormal;
    if (!group) break;
    off += normals + 1;
  }
  return off;
}

}  // namespace

PatternWalk WalkPattern(const TQRSList& beats, const CBeatPatternTree& tree, int first,
                        const PatternRules& rules) {
  int k = first + 1;
  const CBeatPatternNode* node = Descend(beats, tree, rules, k);
  if (node == nullptr) return {true, 0, k};

  PatternWalk walk{false, node->GetType(), k};
  if (!node->IsPattern()) return walk;
  const int ectopic = tree.GetEctopicClass();
  switch (walk.type - tree.GetFirstPatternType()) {
    case CBeatPatternTree::kTachycardia:
      walk.next = PastRun(beats, walk.next, ectopic, rules.run_takes_artefacts);
      break;
    case CBeatPatternTree::kBigeminy:
      walk.next = PastGroups(beats, walk.next, ectopic, 1);
      break;
    case CBeatPatternTree::kCouplet:
    case CBeatPatternTree::kTriplet:
      // The beat that ended a couplet or triplet is not part of it.
      --walk.next;
      break;
    case CBeatPatternTree::kTrigeminy:
      walk.next = PastGroups(beats, walk.next, ectopic, 2);
      break;
    default:
      break;
  }
  return walk;
}

void FindEctopicWindow(const TQRSList& beats, int a, int ectopic_class, int forward_extra, int& first,
                       int& last) {
  const int count = beats.GetSize();
  first = a;
  for (int j = a, run = 0; j >= 0 && run < 4; --j) {
    first = j;
    run = beats.ElementAt(j)->GetClass() == ectopic_class ? 0 : run + 1;
  }
  last = a;
  for (int j = a, run = 0; j < count && run < 4 + forward_extra; ++j) {
    last = j;
    run = beats.ElementAt(j)->GetClass() == ectopic_class ? 0 : run + 1;
  }
}

void RemovePatternEventsBetween(TEventList& events, int32_t from, int32_t to, int first_kind, int last_kind) {
  // The first event at or after from: several events may start on the same sample, and stepping
  // back one from the first event past it would skip all but the last of them.
  int i = from > 0 ? events.FindNextAfterPosition(from - 1, 0) : 0;
  while (i < events.GetSize()) {
    const TEvent& e = *events.ElementAt(i);
    if (e.GetPosition() >= to) break;
    if (e.GetClass() >= first_kind && e.GetClass() <= last_kind && e.GetPosition() >= from) {
      events.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

}  // namespace analysis
