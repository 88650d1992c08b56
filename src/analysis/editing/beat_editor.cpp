/*
 * Changes, inserts and deletes beats while keeping the template lists, events and pacemaker
 * classes in step with the beat list. A request enters at ExecuteCommand, which settles the beat
 * it applies to and then runs it directly, through a dialog or as an insertion. Template entries
 * are beat indices, so an insertion or removal has to be matched by a shift of the entries above
 * it. The search for an entry works on shared state, the selected family and its class limit, so
 * SelectFamily must run before RemoveBeatFromClass. Detectors then run again near the edit, and
 * views learn of changed counts.
 */
#include "analysis/editing/beat_editor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "analysis/analysis_texts.h"
#include "analysis/dialogs/beat_edit_dlgs.h"
#include "analysis/editing/edit_command.h"
#include "analysis/event_pattern_detector.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "analysis/pause_detector.h"
#include "analysis/ron_t_detector.h"
#include "analysis/sv_detector.h"
#include "document/document_context.h"
#include "document/template_families.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// Plain swaps and moves are allowed only when neither list keeps a change log; one logging list is
// enough to force the way through copies.
bool LogsOff(const TTemplateList& a, const TTemplateList& b) {
  return !a.IsUndoLogEnabled() && !b.IsUndoLogEnabled();
}

// Exchanges two classes; through copies while a change log is on, so that the undo sees them.
void SwapLists(TTemplateList& a, TTemplateList& b) {
  // Exchanging a list with itself has nothing to do, and the early return keeps a logging list
  // from going through copies that change nothing.
  if (&a == &b) return;
  if (LogsOff(a, b)) {
    std::swap(a, b);
    return;
  }
  TTemplateList held;
  held.Copy(a);
  a.Copy(b);
  b.Copy(held);
}

// The target takes the source's entries; the source is left empty.
void MoveListInto(TTemplateList& target, TTemplateList& source) {
  if (LogsOff(target, source)) {
    target = std::move(source);
    // A move alone does not promise an empty source, so the source is cleared explicitly.
    source.RemoveAll();
    return;
  }
  target.Copy(source);
  source.RemoveAll();
}

// The highest class index (below the limit) that has beats, -1 when none has.
int LastUsedClass(std::span<TTemplateList> family, int limit) {
  // The limit is cut to the family's size, so an empty span starts at -1 and the loop never runs.
  for (int c = std::min(limit, static_cast<int>(family.size())) - 1; c >= 0; --c)
    if (family[static_cast<size_t>(c)].GetSize() > 0) return c;
  return -1;
}

}  // namespace

// Only the two dialogs are hooked up here; the other hooks are tested before each use. With notify
// 0, RedetectAround does nothing and direct commands on a beat send no view updates.
TBeatEditor::TBeatEditor(CZK470Doc& doc, int notify) : doc_(doc), notify_(notify) {
  hooks_.beat_dialog = &RunBeatEditDlg;
  hooks_.choice_dialog = &RunBeatEditChoiceDlg;
}

int TBeatEditor::FamilyOfBeatClass(int beat_class) { return TemplateFamilyOfBeatClass(beat_class); }

int TBeatEditor::BeatClassOfFamily(int family_code) { return BeatClassOfTemplateFamily(family_code); }

std::span<TTemplateList> TBeatEditor::RecordFamily(int family_code) const {
  // Mapping the code to a beat class and back filters out codes without a template family: the
  // result is then negative and the span empty, which callers such as AdjustCurrentMembers take as
  // nothing to do.
  if (FamilyOfBeatClass(BeatClassOfFamily(family_code)) < 0) return {};
  return doc_.GetRecordingData().TemplateClasses(family_code);
}

std::span<TTemplateList> TBeatEditor::WorkingFamily(int beat_class) const {
  switch (beat_class) {
    case kClassNormal:
      return doc_.GetEngineTemplates(CZK470Doc::kEngineFamilyNormal);
    case kClassVES:
      return doc_.GetEngineTemplates(CZK470Doc::kEngineFamilyVES);
    // The external library files its SVES beats in the working SVES family, so they are looked
    // for there.
    case kClassSVES:
      return doc_.GetEngineTemplates(CZK470Doc::kEngineFamilySVES);
    case kClassArtefact:
      return doc_.GetEngineTemplates(CZK470Doc::kEngineFamilyArtefact);
    default:
      return {};
  }
}

// Returns the place in the record that holds the family's edit class, so that AddToEditClass can
// store a newly chosen class through it. The place differs: element 1 for normal and SVES, element
// 0 for VES. The artefact family has none and gives null.
int32_t* TBeatEditor::EditClass(int family_code) const {
  TRecordingData& record = doc_.GetRecordingData();
  switch (family_code) {
    case kFamilyNormal:
      return &record.normal_special[1];
    case kFamilyVES:
      return &record.ves_special[0];
    case kFamilySVES:
      return &record.sves_special[1];
    default:
      return nullptr;
  }
}

// Hands out pointers rather than values, so that compacting and sorting can renumber the special
// classes in place when their lists move. The artefact family gives an empty vector.
std::vector<int32_t*> TBeatEditor::SpecialIndices(int family_code) const {
  TRecordingData& record = doc_.GetRecordingData();
  switch (family_code) {
    case kFamilyNormal:
      return {&record.normal_special[0], &record.normal_special[1]};
    case kFamilyVES:
      return {&record.ves_special[0], &record.ves_special[1]};
    case kFamilySVES:
      return {&record.sves_special[1], &record.sves_special[0]};
    default:
      return {};
  }
}

// Looks at the special indices of all three families, not only the one being searched. If class 5
// is special for VES, FindFreeTemplateClass will not offer class 5 for normal beats either.
bool TBeatEditor::IsAnySpecialClass(int class_index) const {
  const TRecordingData& r = doc_.GetRecordingData();
  for (const auto* pair : {&r.normal_special, &r.ves_special, &r.sves_special})
    if ((*pair)[0] == class_index || (*pair)[1] == class_index) return true;
  return false;
}

// An index outside the list gives -1, so a template entry can be compared by position without a
// range check of its own.
int32_t TBeatEditor::BeatPosition(int beat) const {
  const TQRSList& beats = doc_.GetQRSList();
  return beat >= 0 && beat < beats.GetSize() ? beats.ElementAt(beat)->GetPosition() : -1;
}

void TBeatEditor::SelectFamily(int beat_class, int working) {
  class_count_ = working != 0 ? kWorkingClasses : kRecordClasses;
  const std::span<TTemplateList> family =
      working != 0 ? WorkingFamily(beat_class) : RecordFamily(FamilyOfBeatClass(beat_class));
  // A class without a family leaves the earlier selection standing, although the class limit has
  // already changed. Callers that must not search an old selection clear selected_ first, as
  // DeleteBeat and RemoveWorkingBeat do.
  if (!family.empty()) selected_ = family;
}

// Takes the first entry found for the beat out of the selected family. With add 1 the entry is
// also filed in the edit class for new_class, and with delete_empty 1 a class left empty is closed
// up. The false result lets RemoveBeatFromTemplates go on to the next family.
bool TBeatEditor::RemoveBeatFromClass(int beat, int delete_empty, int add, int new_class) {
  const int classes = std::min(class_count_, static_cast<int>(selected_.size()));
  for (int c = 0; c < classes; ++c) {
    TTemplateList& list = selected_[static_cast<size_t>(c)];
    for (int e = 0; e < list.GetSize(); ++e) {
      if (list.GetAt(e).GetBeatIndex() != beat) continue;
      // Filing comes before the removal, because AddToEditClass reads entry e from this list.
      if (add == 1) AddToEditClass(c, e, new_class, 0);
      // The edit class may be this very class: find the entry again before removing it.
      const auto entries = list.Elements();
      const auto it = std::find(entries.begin(), entries.end(), TTemplate(beat));
      list.RemoveAt(static_cast<int>(it - entries.begin()));
      if (delete_empty == 1 && list.GetSize() == 0) DeleteTemplateClass(c);
      return true;
    }
  }
  return false;
}

// Files an entry in the edit class of the family that beat_class belongs to. With by_beat 0 the
// second argument is a place in a class of the selected family, and that entry is copied;
// otherwise it is the beat index itself and a new entry is made from it.
void TBeatEditor::AddToEditClass(int class_index, int entry_or_beat, int beat_class, int by_beat) {
  const int family_code = FamilyOfBeatClass(beat_class);
  if (family_code < 0) return;
  // Artefacts have no edit class in the record, so a local 0 sends them to class 0.
  int32_t artefact_class = 0;
  int32_t* edit = family_code == kFamilyArtefact ? &artefact_class : EditClass(family_code);
  // An edit class out of range counts as not chosen yet. A free class is looked up and its number
  // stored through the pointer, so that later edits of the family go to the same class.
  if (*edit < 0 || *edit >= kRecordClasses) {
    const int free_class = FindFreeTemplateClass(family_code);
    if (free_class >= kRecordClasses) return;  // the family is full: the beat stays unfiled
    *edit = free_class;
  }
  TTemplate entry(entry_or_beat);
  if (by_beat == 0) {
    if (class_index < 0 || class_index >= static_cast<int>(selected_.size())) return;
    const TTemplateList& source = selected_[static_cast<size_t>(class_index)];
    if (entry_or_beat < 0 || entry_or_beat >= source.GetSize()) return;
    entry = source.GetAt(entry_or_beat);
  }
  RecordFamily(family_code)[static_cast<size_t>(*edit)].Append(entry);
}

// Closes the gap by moving each later class down one place. With five classes, deleting class 2
// puts 3 into 2 and 4 into 3 and leaves 4 empty.
void TBeatEditor::DeleteTemplateClass(int class_index) {
  const int classes = std::min(class_count_, static_cast<int>(selected_.size()));
  if (class_index < 0 || class_index >= classes) return;
  for (int c = class_index; c < classes - 1; ++c) {
    TTemplateList& next = selected_[static_cast<size_t>(c + 1)];
    // Past the last used class everything is empty already.
    if (next.GetSize() == 0 && selected_[static_cast<size_t>(c)].GetSize() == 0) continue;
    MoveListInto(selected_[static_cast<size_t>(c)], next);
  }
  // When the last class is the one to delete, the loop does not run and this line does the whole
  // work.
  selected_[static_cast<size_t>(classes - 1)].RemoveAll();
}

// Adds delta to every entry at or above from. Removing beat 10 calls this with 10 and -1, so entry
// 11 becomes 10; an entry for beat 10 itself must be gone by then, or it would turn into 9. The
// loop is bounded by class_count_, so the caller has to set that first.
void TBeatEditor::ShiftTemplateBeatIndices(std::span<TTemplateList> family, int from, int delta) {
  const int classes = std::min(class_count_, static_cast<int>(family.size()));
  for (int c = 0; c < classes; ++c) {
    TTemplateList& list = family[static_cast<size_t>(c)];
    for (int e = 0; e < list.GetSize(); ++e) {
      const int32_t index = list.GetAt(e).GetBeatIndex();
      if (index >= from) list.SetAt(e, index + delta);
    }
  }
}

// Keeps the same entry current when a beat is about to leave its class. If member 4 is current and
// the beat is filed at place 2, a delta of -1 gives 3. Entries after the current member have no
// influence, so the search stops there. Beats are matched by position, not by index.
void TBeatEditor::AdjustCurrentMembers(int family_code, int beat, int delta) {
  const std::span<TTemplateList> family = RecordFamily(family_code);
  if (family.empty()) return;
  TRecordingData::MemberIndices& current = doc_.GetRecordingData().CurrentMembers(family_code);
  const int32_t position = BeatPosition(beat);
  for (size_t c = 0; c < family.size(); ++c) {
    const TTemplateList& list = family[c];
    int32_t& member = current[c];
    for (int e = 0; e <= member && e < list.GetSize(); ++e) {
      if (position >= 0 && BeatPosition(list.GetAt(e).GetBeatIndex()) == position) {
        member += delta;
        break;
      }
    }
    // If the beat was entry 0 and also the current one, -1 is brought back to 0 here.
    member = list.GetSize() == 0 ? 0 : std::clamp(member, 0, list.GetSize() - 1);
  }
}

// When no class is free the answer is kRecordClasses, not -1, so callers have to test against the
// upper bound.
int TBeatEditor::FindFreeTemplateClass(int family_code) const {
  const std::span<TTemplateList> family = RecordFamily(family_code);
  for (int c = 0; c < kRecordClasses && c < static_cast<int>(family.size()); ++c)
    if (family[static_cast<size_t>(c)].GetSize() == 0 && !IsAnySpecialClass(c)) return c;
  return kRecordClasses;
}

// When an empty class is taken out, the later lists move down one place and their current members
// move with them, since both are addressed by class number.
void TBeatEditor::CompactTemplateClasses(int family_code) {
  const std::span<TTemplateList> family = RecordFamily(family_code);
  if (family.empty()) return;
  TRecordingData::MemberIndices& current = doc_.GetRecordingData().CurrentMembers(family_code);
  const std::vector<int32_t*> specials = SpecialIndices(family_code);
  const auto is_special = [&](int c) {
    return std::any_of(specials.begin(), specials.end(), [c](const int32_t* s) { return *s == c; });
  };
  int last = LastUsedClass(family, kRecordClasses);
  for (int j = 0; j <= last; ++j) {
    // An empty class that is special stays where it is, because the record still refers to it by
    // number.
    if (is_special(j) || family[static_cast<size_t>(j)].GetSize() > 0) continue;
    for (int k = j + 1; k <= last; ++k) {
      MoveListInto(family[static_cast<size_t>(k - 1)], family[static_cast<size_t>(k)]);
      current[static_cast<size_t>(k - 1)] = current[static_cast<size_t>(k)];
      // k only grows, so an index that has just become k - 1 cannot match again in this loop; each
      // special index drops by exactly one for each class taken out.
      for (int32_t* s : specials)
        if (*s == k) *s = k - 1;
    }
    family[static_cast<size_t>(last)].RemoveAll();
    current[static_cast<size_t>(last)] = 0;
    // The used classes now end one place lower, and the place vacated at the end has just been
    // cleared.
    --last;
  }
}

// Orders the classes by falling size, exchanging each class with the first smaller one before it.
// Sizes 3, 5, 9 become 9, 5, 3 with one exchange, and the second pass finds nothing to do. Current
// members, if given, and special indices are exchanged along with the lists, so they keep naming
// the same contents.
void TBeatEditor::SortClasses(std::span<TTemplateList> family, int32_t* current,
                              const std::vector<int32_t*>& specials) const {
  const int last = LastUsedClass(family, kRecordClasses);
  if (last < 0) return;
  for (int pass = 0; pass <= last; ++pass) {
    bool swapped = false;
    for (int index = last; index >= 1; --index) {
      const int size = family[static_cast<size_t>(index)].GetSize();
      // Classes of equal size are passed over, so they are not exchanged with each other and an
      // ordered family makes no swaps.
      int k = 0;
      while (k < index && family[static_cast<size_t>(k)].GetSize() >= size) ++k;
      if (k == index) continue;
      SwapLists(family[static_cast<size_t>(k)], family[static_cast<size_t>(index)]);
      if (current != nullptr) std::swap(current[k], current[index]);
      for (int32_t* s : specials) {
        // The two tests must exclude each other: an index changed from k to index would otherwise
        // match the second test and be set straight back.
        if (*s == k) {
          *s = index;
        } else if (*s == index) {
          *s = k;
        }
      }
      swapped = true;
    }
    // A pass without a swap leaves nothing for the remaining passes to do.
    if (!swapped) break;
  }
}

void TBeatEditor::SortTemplateClasses(int family_code) {
  const std::span<TTemplateList> family = RecordFamily(family_code);
  if (family.empty()) return;
  SortClasses(family, doc_.GetRecordingData().CurrentMembers(family_code).data(),
              SpecialIndices(family_code));
}

void TBeatEditor::CompactAndSortTemplateClasses() {
  class_count_ = kRecordClasses;
  for (int family : {kFamilyNormal, kFamilyVES, kFamilySVES, kFamilyArtefact}) CompactTemplateClasses(family);
  for (int family : {kFamilyNormal, kFamilyVES, kFamilySVES, kFamilyArtefact}) SortTemplateClasses(family);
}

// Settles the class a move goes to, or gives -1 when there is nothing to move or no place for it.
// A target of -1 asks for a free class; for artefacts the target is class 0, whatever was asked.
int TBeatEditor::MoveTargetClass(int source_family, int source_class, int target_family,
                                 int target_class) const {
  if (source_family == target_family && source_class == target_class) return -1;
  if (RecordFamily(source_family).empty() || RecordFamily(target_family).empty() || source_class < 0 ||
      source_class >= kRecordClasses)
    return -1;
  if (target_family == kFamilyArtefact) {
    target_class = 0;
  } else if (target_class == -1) {
    target_class = FindFreeTemplateClass(target_family);
  }
  // A full family arrives here as kRecordClasses from the search, so it ends in the same message
  // as a target out of range.
  if (target_class < 0 || target_class >= kRecordClasses) {
    win::Windows().MessageBeep();
    win::CurrentPrompt().MessageBox(analysis::AnalysisText(analysis::texts::kTemplateClassesFull), "ZK-470",
                                    win::kMbOk);
    return -1;
  }
  // Tested again because the target may have been replaced above: moving artefact class 0 to
  // artefact class 3 resolves to class 0 itself. Without this, MoveTemplateClass would append to
  // the very list it is walking through.
  if (source_family == target_family && source_class == target_class) return -1;
  return target_class;
}

// Moves all entries of a class to another class and gives their beats the class of the target
// family. Returns the class that took them, or -1 when MoveTargetClass refused.
int TBeatEditor::MoveTemplateClass(int source_family, int source_class, int target_family, int target_class) {
  target_class = MoveTargetClass(source_family, source_class, target_family, target_class);
  if (target_class < 0) return -1;
  const std::span<TTemplateList> source = RecordFamily(source_family);
  const std::span<TTemplateList> target = RecordFamily(target_family);
  const int target_beat_class = BeatClassOfFamily(target_family);

  TTemplateList& from = source[static_cast<size_t>(source_class)];
  TTemplateList& to = target[static_cast<size_t>(target_class)];
  TQRSList& beats = doc_.GetQRSList();
  const bool sv_involved = source_family == kFamilySVES || target_family == kFamilySVES;
  for (int e = 0; e < from.GetSize(); ++e) {
    const TTemplate entry = from.GetAt(e);
    to.Append(entry);
    const int beat = entry.GetBeatIndex();
    // An entry whose index lies outside the beat list is still moved, but there is no beat to
    // relabel.
    if (beat < 0 || beat >= beats.GetSize()) continue;
    if (beats.ElementAt(beat)->GetClass() != target_beat_class) beats.SetClass(beat, target_beat_class);
    // Runs after SetClass, so the detector sees the beat's new class. Moves that neither leave nor
    // enter the SVES family skip it.
    if (sv_involved) TSVDetector(doc_, doc_.GetSVESPrematurityPercent()).Analyze(beat, 1);
  }
  from.RemoveAll();
  doc_.GetRecordingData().CurrentMembers(source_family)[static_cast<size_t>(source_class)] = 0;
  // The emptied source class is left as a gap; nothing is compacted here, so the returned number
  // stays valid for the caller.
  return target_class;
}

// Refiles a beat under the class it has now, so the beat list must be changed before this is
// called. The family that still holds the entry is not known here; the four are searched in turn
// and the first hit ends the search.
void TBeatEditor::RemoveBeatFromTemplates(int beat) {
  const TQRSList& beats = doc_.GetQRSList();
  if (beat < 0 || beat >= beats.GetSize()) return;
  const int new_class = beats.ElementAt(beat)->GetClass();
  for (int family_class : {kClassVES, kClassSVES, kClassNormal, kClassArtefact}) {
    SelectFamily(family_class, 0);
    if (RemoveBeatFromClass(beat, 0, 1, new_class)) return;
  }
}

void TBeatEditor::RemoveWorkingBeat(int beat) {
  const TQRSList& engine_beats = doc_.GetEngineQRSList();
  if (beat < 0 || beat >= engine_beats.GetSize()) return;
  // Clearing the selection makes a beat class without a working family end with nothing removed,
  // instead of searching a family left over from an earlier call.
  selected_ = {};
  SelectFamily(engine_beats.ElementAt(beat)->GetClass(), 1);
  RemoveBeatFromClass(beat, 1, 0, 0);
}

void TBeatEditor::RemoveWorkingBeatAndShift(int beat) {
  const TQRSList& engine_beats = doc_.GetEngineQRSList();
  if (beat < 0 || beat >= engine_beats.GetSize()) return;
  // The entry has to go before the shift, which would otherwise turn it into an entry for beat -
  // 1. This call also sets the working class limit that the shift below depends on. The beat
  // itself stays in the engine list.
  RemoveWorkingBeat(beat);
  // Every working family holds indices into the engine beat list, the SVES one too (the external
  // library fills it): all of them follow the removal.
  for (int family = 0; family < CZK470Doc::kEngineFamilies; ++family)
    ShiftTemplateBeatIndices(doc_.GetEngineTemplates(family), beat, -1);
}

void TBeatEditor::SortWorkingTemplateClasses() {
  class_count_ = kWorkingClasses;
  TRecordingData& record = doc_.GetRecordingData();
  // Cuts a working family to the classes the record can hold, since the current members passed
  // along come from the record. The family must have at least kRecordClasses lists for this.
  const auto first_300 = [&](int engine_family) {
    return std::span<TTemplateList>(doc_.GetEngineTemplates(engine_family)).first(kRecordClasses);
  };
  // SortClasses renumbers special classes through pointers, so the document's index is held in a
  // local variable and written back after the sort.
  int32_t special_normal = doc_.GetSpecialNormalClass();
  SortClasses(first_300(CZK470Doc::kEngineFamilyNormal), record.normal_current.data(), {&special_normal});
  doc_.SetSpecialNormalClass(special_normal);
  SortClasses(first_300(CZK470Doc::kEngineFamilyVES), record.ves_current.data(), {});
  SortClasses(first_300(CZK470Doc::kEngineFamilyArtefact), record.artefact_current.data(), {});
}

// Edit operations

namespace {

using analysis::TBeatEditRequest;
namespace bc = analysis::beatcmd;

// Shows the wait cursor for the length of a scope, whichever way the scope is left. Copying is
// ruled out because each copy would end the cursor once more.
class EditorWaitCursor {
 public:
  EditorWaitCursor() { win::Windows().BeginWaitCursor(); }
  ~EditorWaitCursor() { win::Windows().EndWaitCursor(); }
  EditorWaitCursor(const EditorWaitCursor&) = delete;
  EditorWaitCursor& operator=(const EditorWaitCursor&) = delete;
};

// Edit mode 1 makes the lists keep the prior class of what a user changes.
class EditModeOn {
 public:
  // The earlier mode is remembered and put back rather than set to 0, so these guards can be
  // nested.
  EditModeOn() : saved_(document::Context().edit_mode) { document::Context().edit_mode = 1; }
  ~EditModeOn() { document::Context().edit_mode = saved_; }
  EditModeOn(const EditModeOn&) = delete;
  EditModeOn& operator=(const EditModeOn&) = delete;

 private:
  int saved_;
};

// The fibrillation and flutter commands also work on a marked range but add an event instead of
// changing beats, so they do not count here.
bool IsRangeRelabel(int command) {
  return command == bc::kRangeVES || command == bc::kRangeSVES || command == bc::kRangeNormal ||
         command == bc::kRangeArtefact || command == bc::kRangeUnlabel;
}

// The -1 for other commands also serves as a test: DirectCommand takes a result of 0 or more as a
// plain relabel of one beat.
int InsertClassOfCommand(int command) {
  switch (command) {
    case bc::kNormal:
      return kClassNormal;
    case bc::kVES:
      return kClassVES;
    case bc::kSVES:
      return kClassSVES;
    case bc::kArtefact:
      return kClassArtefact;
    default:
      return -1;
  }
}

int ClassOfChoice(int choice) {
  switch (choice) {
    case 0:
      return kClassNormal;
    case 1:
      return kClassSVES;
    case 2:
      return kClassVES;
    case 3:
      return kClassArtefact;
    default:
      return -1;
  }
}

// A class the dialog has no choice for comes back as its own number. DialogCommand starts its
// choice with that value, so OK without a new choice still counts as no change.
int ChoiceOfClass(int beat_class) {
  switch (beat_class) {
    case kClassNormal:
      return 0;
    case kClassSVES:
      return 1;
    case kClassVES:
      return 2;
    case kClassArtefact:
      return 3;
    default:
      return beat_class;
  }
}

// The classes the beats after and before a spike take when the spike moves between pacemaker
// classes; -1 leaves the beat alone.
struct PMRelabel {
  int after = -1;
  int before = -1;
};
// Rows: source class 0-9, 10-11, 12 or 14, 13. Columns: target class 0-9, 10-11, 12-14.
constexpr std::array<std::array<PMRelabel, 3>, 4> kPMRelabels = {{
    {{{}, {kClassNormal, kClassPacedBeat}, {kClassNormal, -1}}},
    {{{kClassPacedBeat, kClassNormal}, {}, {-1, kClassNormal}}},
    {{{kClassPacedBeat, -1}, {-1, kClassPacedBeat}, {}}},
    {{{-1, kClassPacedBeat}, {kClassPacedBeat, -1}, {}}},
}};

// Commands that, given at a free position, apply to the beat after it.
bool AppliesToBeatAfterPosition(int command) {
  return IsRangeRelabel(command) || command == bc::kRangeFibrillation || command == bc::kRangeFlutter ||
         command == bc::kMarkRangeStart;
}

// The first event index whose start equals the position, else the first after it.
int FirstEventAtOrAfter(const TEventList& events, int32_t position) {
  if (events.GetSize() == 0) return 0;
  // The search finds events strictly after a position, so it starts one sample earlier: for 500 it
  // looks after 499 and an event at 500 is included.
  return events.FindNextAfterPosition(position - 1, 0);
}

}  // namespace

// Has to be taken before the edit, because MarkChangedKinds compares the live counters with these
// to find the kinds that changed.
TCountsHint TBeatEditor::TakeSnapshot() const {
  return TCountsHint(doc_.GetEventList().Counters(), doc_.GetQRSList().Counters());
}

// Works on a copy of the request, since a request between beats may be redirected to a
// neighbouring beat. Event deletion at a free position is handled separately, because it needs no
// beat at all.
int TBeatEditor::ExecuteCommand(const TBeatEditRequest& in) {
  TBeatEditRequest request = in;
  const int command = request.command;
  undo_position_ = UndoPositionFor(command);
  TCountsHint snapshot = TakeSnapshot();

  // A command at a free position applies to the beat next to it.
  if (request.off_beat == 1) {
    if (AppliesToBeatAfterPosition(command)) {
      MoveToBeatAfterPosition(request);
    } else if (command == bc::kDeleteEvent) {
      return DeleteEventAtPoint(request, snapshot);
    }
  }
  // off_beat is read again because MoveToBeatAfterPosition clears it when it has found a beat; the
  // request then goes on as if given on that beat.
  if (request.off_beat == 1) return InsertAtPosition(request, snapshot);
  if (request.beat_index < 0 || request.beat_index >= doc_.GetQRSList().GetSize()) return 0;
  // The dialog path opens its own undoable edit, and only after the user has confirmed a change,
  // so a cancelled dialog leaves none behind.
  if (request.direct == 0) return DialogCommand(request, snapshot);
  BeginEdit();
  FinishDirectCommand(snapshot, DirectCommand(request, request.beat_index));
  return 0;
}

void TBeatEditor::BeginEdit() { analysis::BeginUndoableEdit(doc_, undo_position_); }

// Marking a range start also stores the current position in the view. The relabel that later ends
// the range takes that stored position for its undo step, not the place the view has reached by
// then.
int32_t TBeatEditor::UndoPositionFor(int command) {
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  if (command == bc::kMarkRangeStart) {
    view.range_position = doc_.GetCurrentPosition().value();
    return view.range_position;
  }
  return IsRangeRelabel(command) ? view.range_position : doc_.GetCurrentPosition().value();
}

// With beats at 100, 200 and 300 and a position of 150, the index found is 1, the beat at 200. A
// range start steps back to 0, the beat at 100. Both lie before the last beat, so off_beat is
// cleared.
void TBeatEditor::MoveToBeatAfterPosition(TBeatEditRequest& request) const {
  const TQRSList& beats = doc_.GetQRSList();
  TQRSComplex probe(request.position.value(), kClassNormal);
  int index = beats.GetSize() == 0 ? 0 : beats.FindNextAfter(probe, 0);
  if (request.command == bc::kMarkRangeStart) --index;
  // A range start given before the first beat would come out as -1.
  index = std::max(index, 0);
  request.beat_index = index;
  if (index < beats.GetSize() - 1) request.off_beat = 0;
}

// Puts a new beat at the requested position. When the class is asked for in a dialog, the document
// stays untouched until a valid choice is confirmed, which is why BeginEdit comes after it.
int TBeatEditor::InsertAtPosition(const TBeatEditRequest& request, TCountsHint& snapshot) {
  int beat_class = InsertClassOfCommand(request.command);
  if (request.direct == 0) {
    int choice = 0;
    const int result = hooks_.choice_dialog ? hooks_.choice_dialog(choice) : win::kIdCancel;
    if (result != win::kIdOk) return 0;
    beat_class = ClassOfChoice(choice);
    if (beat_class < 0) return 0;
  }
  BeginEdit();
  const TQRSList& beats = doc_.GetQRSList();
  TQRSComplex probe(request.position.value(), kClassNormal);
  // The index of the first beat behind the position is where the new beat keeps the list ordered
  // by position; an empty list takes it at 0.
  const int index = beats.GetSize() == 0 ? 0 : beats.FindNextAfter(probe, 0);
  if (beat_class >= 0)
    InsertBeat(index, TQRSComplex(request.position.value(), static_cast<uint8_t>(beat_class)),
               request.in_selected_class);
  RedetectAround(index, kEditInsert, 0);
  doc_.SetExtremesValid(0);
  doc_.UpdateAllViews(nullptr, hint::kBeatsEdited);
  // The marks are set after the detectors have run, so events they added or removed count as
  // changes too.
  MarkChangedKinds(snapshot, 1);
  doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
  doc_.SetModifiedFlag(true);
  return 0;
}

// Runs a command on one beat without asking. The outcome tells FinishDirectCommand whether views
// and the modified flag need an update, and whether the changed range was long enough for the ST
// question.
TBeatEditor::DirectOutcome TBeatEditor::DirectCommand(const TBeatEditRequest& request, int beat) {
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  const int command = request.command;
  DirectOutcome outcome;
  if (IsRangeRelabel(command)) {
    // Without a marked start there is no range, so no beat is touched and no update is sent.
    if (view.range_start_beat == -1) {
      outcome.update = 0;
    } else {
      outcome.long_range = RangeRelabel(command, beat, request.in_selected_class);
    }
  } else if (InsertClassOfCommand(command) >= 0) {
    RelabelBeat(beat, InsertClassOfCommand(command), request.in_selected_class, nullptr, 0);
    RedetectAround(beat, kEditRelabel, 0);
    doc_.SetExtremesValid(0);
  } else if (command == bc::kDeleteEvent) {
    outcome.update = DeleteEventAtBeat(request, beat);
  } else if (command == bc::kMarkRangeStart) {
    view.range_start_beat = beat;
    outcome.update = 0;
  } else if (command == bc::kDeleteBeat) {
    DeleteBeat(beat, request.in_selected_class, request.beat_class);
    // After the removal, index beat names the following beat, so the one before the gap is passed.
    // For beat 0 this is -1, which RedetectAround brings back to 0.
    RedetectAround(beat - 1, kEditDelete, 0);
    doc_.SetExtremesValid(0);
    if (notify_ != 0) doc_.UpdateAllViews(nullptr, hint::kBeatsEdited);
  } else if (command == bc::kRangeFibrillation || command == bc::kRangeFlutter) {
    outcome.update = RangeEventCommand(command, beat);
  }
  return outcome;
}

// Tries three things in turn: the events that start exactly at the beat, then making a VES or SVES
// normal, then the event the hook finds at the requested point. Only the third can end with 0, for
// no update. Pacemaker events are never removed here.
int TBeatEditor::DeleteEventAtBeat(const TBeatEditRequest& request, int beat) {
  const TQRSList& beats = doc_.GetQRSList();
  TEventList& events = doc_.GetEventList();
  const int32_t position = beats.ElementAt(beat)->GetPosition();
  // This is the first event behind the beat, so after - 1 is the last one that starts at or before
  // it.
  const int after = events.GetSize() == 0 ? 0 : events.FindNextAfterPosition(position, 0);
  const int beat_class = beats.ElementAt(beat)->GetClass();
  if (after > 0 && events.GetAt(after - 1).GetPosition() == position) {
    int next_beat = beat;
    // Several events may share this start. Walking downward lets an event be removed without
    // moving those still to be visited.
    for (int e = after - 1; e >= 0 && events.GetAt(e).GetPosition() == position; --e) {
      // Must come before the removal, because the end of the event is read from the list.
      RelabelPatternBeats(beat, e, next_beat, request.in_selected_class);
      if (events.GetAt(e).GetClass() != kClassPaceMaker) events.RemoveAt(e);
    }
    TROnTDetector ron_t(doc_);
    ron_t.RecheckAround(beat, kEditRelabel);
    // next_beat has moved to the first beat behind the relabelled pattern, so R on T is checked at
    // both ends of the change.
    if (next_beat < beats.GetSize()) ron_t.RecheckAround(next_beat, kEditRelabel);
    doc_.SetExtremesValid(0);
    return 1;
  }
  if (beat_class == kClassVES || beat_class == kClassSVES) {
    RelabelBeat(beat, kClassNormal, request.in_selected_class, nullptr, 0);
    RedetectAround(beat, kEditRelabel, 0);
    doc_.SetExtremesValid(0);
    return 1;
  }
  const int index = hooks_.event_at_point ? hooks_.event_at_point(request) : -1;
  int update = 1;
  if (index >= 0 && index < events.GetSize() && events.GetAt(index).GetClass() != kClassPaceMaker) {
    events.RemoveAt(index);
  } else {
    update = 0;
  }
  doc_.SetExtremesValid(0);
  return update;
}

int TBeatEditor::RangeEventCommand(int command, int end_beat) {
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  if (view.range_start_beat == -1) return 0;
  int start = view.range_start_beat;
  int end = end_beat;
  // A range may be marked backwards: a start of 40 and an end of 25 become 25 to 40.
  if (end < start) std::swap(start, end);
  view.range_end_beat = end;
  AddRangeEvent(start, end,
                command == bc::kRangeFibrillation ? kClassAtrialFibrillation : kClassAtrialFlutter);
  doc_.SetExtremesValid(0);
  // The mark is used up; a further range command needs a new start.
  view.range_start_beat = -1;
  return 1;
}

void TBeatEditor::FinishDirectCommand(TCountsHint& snapshot, DirectOutcome outcome) {
  if (notify_ != 0 && outcome.update != 0) {
    MarkChangedKinds(snapshot, 1);
    doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
  }
  if (outcome.long_range != 0) {
    const int answer = win::CurrentPrompt().MessageBox(platform::LoadString(analysis::kStringRedoSTQuestion),
                                                       "ZK-470", win::kMbYesNo | win::kMbIconQuestion);
    if (answer == win::kIdYes) {
      if (hooks_.st_reanalysis) hooks_.st_reanalysis(doc_);
    } else {
      // Any answer but yes keeps the stored ST results but marks them as no longer current, since
      // the beats they rest on have changed.
      doc_.GetRecordingData().st_results_current = 0;
    }
  }
  if (outcome.update != 0) doc_.SetModifiedFlag(true);
}

int TBeatEditor::DeleteEventAtPoint(const TBeatEditRequest& request, TCountsHint& snapshot) {
  TEventList& events = doc_.GetEventList();
  // The hit test answers with an event index or -1; nothing else of the request is taken for one.
  const int index = hooks_.event_at_point ? hooks_.event_at_point(request) : -1;
  // Tested before BeginEdit, so a click that hits no event, or a pacemaker event, leaves no
  // undoable edit.
  if (index < 0 || index >= events.GetSize() || events.GetAt(index).GetClass() == kClassPaceMaker) return 0;
  BeginEdit();
  events.RemoveAt(index);
  MarkChangedKinds(snapshot, 1);
  doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
  doc_.SetModifiedFlag(true);
  return 0;
}

// Makes the beats of a pattern event normal, up to and including one that lies on its end.
// next_beat is carried from call to call: for two patterns with the same start that end at 500 and
// 800, the second call goes on behind 500. Other kinds of event change nothing.
void TBeatEditor::RelabelPatternBeats(int beat, int event_index, int& next_beat, int in_selected_class) {
  const TEventList& events = doc_.GetEventList();
  if (!events.IsBeatPatternEvent(event_index)) return;
  const int32_t end = events.GetAt(event_index).GetEnd();
  const TQRSList& beats = doc_.GetQRSList();
  next_beat = std::max(next_beat, beat);
  while (next_beat < beats.GetSize() && beats.ElementAt(next_beat)->GetPosition() <= end) {
    RelabelBeat(next_beat, kClassNormal, in_selected_class, nullptr, 0);
    ++next_beat;
  }
}

int TBeatEditor::RangeRelabel(int command, int end_beat, int in_selected_class) {
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  TQRSList& beats = doc_.GetQRSList();
  TEventList& events = doc_.GetEventList();
  EditorWaitCursor wait;
  int start = view.range_start_beat;
  int end = end_beat;
  if (end < start) std::swap(start, end);
  start = std::clamp(start, 0, beats.GetSize() - 1);
  view.range_end_beat = end;
  int target = kClassVES;
  if (command == bc::kRangeSVES) target = kClassSVES;
  if (command == bc::kRangeNormal) target = kClassNormal;
  if (command == bc::kRangeArtefact) target = kClassArtefact;
  for (int i = start; i <= end; ++i) {
    // Unlabelling has no single target: a VES becomes an artefact, an SVES becomes normal, and
    // beats of other classes stay as they are.
    if (command == bc::kRangeUnlabel) {
      const int c = beats.ElementAt(i)->GetClass();
      if (c == kClassVES) {
        RelabelBeat(i, kClassArtefact, in_selected_class, nullptr, 0);
      } else if (c == kClassSVES) {
        RelabelBeat(i, kClassNormal, in_selected_class, nullptr, 0);
      }
      continue;
    }
    RelabelBeat(i, target, in_selected_class, nullptr, 0);
  }
  const int32_t start_position = beats.ElementAt(start)->GetPosition();
  const int32_t end_position = beats.ElementAt(end)->GetPosition();
  // Pattern and rhythm events that start inside the range were found with the old classes. e
  // advances only when nothing is removed, because a removal brings the next event to the same
  // index.
  for (int e = FirstEventAtOrAfter(events, start_position);
       e < events.GetSize() && events.GetAt(e).GetPosition() <= end_position;) {
    if (events.IsBeatPatternEvent(e) || events.IsRhythmEvent(e)) {
      events.RemoveAt(e);
    } else {
      ++e;
    }
  }
  RedetectAround(start, kEditRelabel, 1);
  RedetectAround(end, kEditRelabel, 1);
  doc_.SetExtremesValid(0);
  int long_range = 0;
  // Sixty seconds or more counts as long: at 250 samples a second that is 15000 samples. The
  // difference is taken in double, so two distant 32-bit positions cannot overflow. Unlabelling
  // never raises the ST question.
  if (command != bc::kRangeUnlabel &&
      static_cast<double>(end_position) - start_position >= 60.0 * doc_.GetSampleRate())
    long_range = 1;
  view.range_start_beat = -1;
  return long_range;
}

// Lets the user choose a new class, delete the beat or delete the event that starts at it. Each
// branch opens its own undoable edit, so cancelling leaves the document as it was.
int TBeatEditor::DialogCommand(const TBeatEditRequest& request, TCountsHint& snapshot) {
  TQRSList& beats = doc_.GetQRSList();
  TEventList& events = doc_.GetEventList();
  const int beat = request.beat_index;
  const int32_t position = beats.ElementAt(beat)->GetPosition();
  const int initial = ChoiceOfClass(beats.ElementAt(beat)->GetClass());
  const int after = events.GetSize() == 0 ? 0 : events.FindNextAfterPosition(position, 0);
  // The event that starts at the beat: the last of those with that start.
  const int event_at_beat = after > 0 && events.GetAt(after - 1).GetPosition() == position ? after - 1 : -1;
  int choice = initial;
  const int result =
      hooks_.beat_dialog ? hooks_.beat_dialog(initial, event_at_beat >= 0 ? 1 : 0, choice) : win::kIdCancel;
  const int sel = request.in_selected_class;
  if (result == win::kIdOk) {
    // An unchanged choice is no edit, and a number outside 0 to 3 has no class to go with it; both
    // end before BeginEdit.
    if (choice == initial || choice < 0 || choice > 3) return 0;
    BeginEdit();
    switch (choice) {
      case 0:
        RelabelBeat(beat, kClassNormal, sel, nullptr, 0);
        break;
      case 1:
        RelabelBeat(beat, kClassSVES, sel, nullptr, 0);
        break;
      case 2:
        // When an SVES followed by another SVES becomes a VES, the follower is made normal. The
        // test needs the old class of this beat, so it must stand before the relabel below.
        if (beat + 1 < beats.GetSize() && beats.ElementAt(beat)->GetClass() == kClassSVES &&
            beats.ElementAt(beat + 1)->GetClass() == kClassSVES)
          RelabelBeat(beat + 1, kClassNormal, sel, nullptr, 0);
        RelabelBeat(beat, kClassVES, sel, nullptr, 0);
        break;
      case 3:
        RelabelBeat(beat, kClassArtefact, sel, nullptr, 0);
        doc_.SetExtremesValid(0);
        break;
      default:
        return 0;
    }
    RedetectAround(beat, kEditRelabel, 0);
    MarkChangedKinds(snapshot, 1);
    doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
    doc_.SetModifiedFlag(true);
  } else if (result == analysis::kBeatDlgDeleteBeat) {
    BeginEdit();
    // The -1 makes DeleteBeat read the class from the beat itself.
    DeleteBeat(beat, sel, -1);
    RedetectAround(beat - 1, kEditDelete, 0);
    doc_.SetExtremesValid(0);
    MarkChangedKinds(snapshot, 1);
    doc_.UpdateAllViews(nullptr, hint::kBeatsEdited);
    doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
    doc_.SetModifiedFlag(true);
  } else if (result == analysis::kBeatDlgDeleteEvent && event_at_beat >= 0) {
    BeginEdit();
    int next_beat = beat;
    RelabelPatternBeats(beat, event_at_beat, next_beat, sel);
    events.RemoveAt(event_at_beat);
    MarkChangedKinds(snapshot, 1);
    doc_.UpdateAllViews(nullptr, hint::kCountsChanged, &snapshot);
    doc_.SetModifiedFlag(true);
  }
  return 0;
}

// Changes the class of one beat and keeps track of its template entry in one of two ways. With
// in_selected_class 1 the entry moves to the new edit class at once; otherwise the beat's old
// state is noted in the pending list and the entry stays where it is. Returns -1 for an index out
// of range and for a paced beat without force 1.
int TBeatEditor::RelabelBeat(int beat, int new_class, int in_selected_class, void* /*view*/, int force) {
  TQRSList& beats = doc_.GetQRSList();
  if (beat < 0 || beat >= beats.GetSize()) return -1;
  const int current = beats.ElementAt(beat)->GetClass();
  if (current == kClassPacedBeat && force != 1) return -1;
  if (in_selected_class == 1) {
    if (current != kClassPacedBeat && current != 35) {
      SelectFamily(current, 0);
      RemoveBeatFromClass(beat, 1, 1, new_class);
    }
  } else {
    std::vector<TQRSUndoEntry>& pending = doc_.GetPendingRelabels();
    const bool named = std::any_of(pending.begin(), pending.end(),
                                   [beat](const TQRSUndoEntry& r) { return r.index == beat; });
    // Only the first change is noted. A beat that goes from normal to VES and then to SVES keeps
    // one record, with normal, which is the class its template entry is still filed under;
    // DeleteBeat relies on this.
    if (!named) pending.push_back(TQRSUndoEntry{*beats.ElementAt(beat), beat, document::kUndoChanged});
  }
  const EditModeOn edit_mode;
  beats.SetClass(beat, new_class);
  return 0;
}

void TBeatEditor::InsertBeat(int index, const TQRSComplex& beat, int in_selected_class) {
  class_count_ = kRecordClasses;
  TQRSList& beats = doc_.GetQRSList();
  const TEventList& events = doc_.GetEventList();
  const auto first_event_after_beat = [&](int b) {
    return events.GetSize() == 0 ? 0 : events.FindNextAfterPosition(BeatPosition(b), 0);
  };
  // The events from two beats before to two beats after limit the pacemaker analysis below. They
  // are looked up before the insertion, while the neighbours still have their old indices. An
  // index of 0 or 1 has no two beats before it and starts at the first event.
  const int from = index < 2 ? 0 : first_event_after_beat(index - 2);
  const int to =
      index + 2 < beats.GetSize() ? first_event_after_beat(index + 2) : std::max(events.GetSize() - 1, 0);
  // The entries at or above the index move up first, so that the edit class names the inserted
  // beat whichever way the beat is filed.
  if (index < beats.GetSize())
    for (int family : {kFamilyVES, kFamilyNormal, kFamilyArtefact, kFamilySVES})
      ShiftTemplateBeatIndices(RecordFamily(family), index, +1);
  // The index is passed as the beat itself, so no source class is needed and -1 will do.
  AddToEditClass(-1, index, beat.GetClass(), 1);
  // Pending records name beats by index too, so they have to follow the insertion.
  ShiftPendingRelabels(index, +1);
  beats.InsertAt(index, beat);
  if (events.GetSize() > 0) {
    // Both bounds are cut to the last event; without any events there is nothing to analyse again.
    const int last = events.GetSize() - 1;
    PacemakerReanalysis(std::min(from, last), std::min(to, last));
  }
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  // A range start behind the new beat follows its beat: a start of 20 becomes 21 after an
  // insertion at 15.
  if (view.range_start_beat > index) ++view.range_start_beat;
}

// Removes a beat together with its template entry and renumbers what lies behind it. A beat_class
// of -1 stands for the class the beat has now.
void TBeatEditor::DeleteBeat(int beat, int in_selected_class, int beat_class) {
  TQRSList& beats = doc_.GetQRSList();
  if (beat < 0 || beat >= beats.GetSize()) return;
  const TEventList& events = doc_.GetEventList();
  if (beat_class == -1) beat_class = beats.ElementAt(beat)->GetClass();
  const auto first_event_after_beat = [&](int b) {
    // Near the ends of the list the neighbours two beats away do not exist: for beat 0, -2 becomes
    // 0.
    b = std::clamp(b, 0, beats.GetSize() - 1);
    return events.GetSize() == 0 ? 0 : events.FindNextAfterPosition(BeatPosition(b), 0);
  };
  const int from = first_event_after_beat(beat - 2);
  const int to = first_event_after_beat(beat + 2);
  class_count_ = kRecordClasses;
  // For a paced beat no template entry is looked for; only the entries of later beats move down.
  if (beat_class == kClassPacedBeat) {
    for (int family : {kFamilyVES, kFamilyNormal, kFamilyArtefact, kFamilySVES})
      ShiftTemplateBeatIndices(RecordFamily(family), beat, -1);
  } else {
    const std::vector<TQRSUndoEntry>& pending = doc_.GetPendingRelabels();
    // A beat with a pending relabel is still filed under its earlier class, so the entry is looked
    // for in the family of that class, not of the present one.
    for (const TQRSUndoEntry& record : pending)
      if (record.index == beat && record.operation == document::kUndoChanged)
        beat_class = record.element.GetClass();
    // With the selection cleared, a class without a record family leaves it empty, and the removal
    // below is skipped.
    selected_ = {};
    SelectFamily(beat_class, 0);
    // The current members are adjusted while the beat is still filed and still in the beat list,
    // because the entry is recognised by its position. Moving this behind the removal or the shift
    // would compare the wrong beats.
    for (int family : {kFamilyNormal, kFamilyVES, kFamilySVES, kFamilyArtefact})
      AdjustCurrentMembers(family, beat, -1);
    if (!selected_.empty()) RemoveBeatFromClass(beat, in_selected_class, 0, 0);
    for (int family : {kFamilyVES, kFamilyNormal, kFamilyArtefact, kFamilySVES})
      ShiftTemplateBeatIndices(RecordFamily(family), beat, -1);
    ShiftPendingRelabels(beat, -1);
  }
  beats.RemoveAt(beat);
  if (events.GetSize() > 0) {
    const int last = events.GetSize() - 1;
    PacemakerReanalysis(std::min(from, last), std::min(to, last));
  }
  CZK470Doc::ViewFields& view = doc_.GetViewFields();
  // A start on the removed beat falls back to the one before it. For beat 0 that gives -1, which
  // means that no range is marked.
  if (view.range_start_beat >= beat) --view.range_start_beat;
}

// A hook, when set, takes the place of the built-in analysis; both get the same range of event
// indices.
void TBeatEditor::PacemakerReanalysis(int from, int to) {
  if (hooks_.pacemaker_reanalysis) {
    hooks_.pacemaker_reanalysis(doc_, from, to);
    return;
  }
  TPMAnalysis(doc_).ReanalyzeAround(from, to);
}

void TBeatEditor::ShiftPendingRelabels(int beat, int delta) {
  std::vector<TQRSUndoEntry>& pending = doc_.GetPendingRelabels();
  if (delta > 0) {
    // An insertion moves the beat at the index up as well: its record goes with it.
    for (TQRSUndoEntry& record : pending)
      if (record.index >= beat) record.index += delta;
    return;
  }
  // The record of the removed beat goes first, then the later ones move down: with records for 8,
  // 10 and 12, removing beat 10 leaves 8 and 11.
  std::erase_if(pending, [beat](const TQRSUndoEntry& record) { return record.index == beat; });
  for (TQRSUndoEntry& record : pending)
    if (record.index > beat) record.index += delta;
}

void TBeatEditor::AddRangeEvent(int start_beat, int end_beat, int kind) {
  const TQRSList& beats = doc_.GetQRSList();
  if (start_beat < 0 || end_beat >= beats.GetSize() || start_beat > end_beat) return;
  TEventList& events = doc_.GetEventList();
  const TEvent event(BeatPosition(start_beat), BeatPosition(end_beat), static_cast<uint8_t>(kind));
  // The event goes in front of the first one that comes after it, so the list keeps the order the
  // position searches depend on.
  const int at = events.GetSize() == 0 ? 0 : events.FindNextAfter(event, 0);
  events.InsertAt(at, event);
}

// Brings what is derived from the beats up to date near an edit: RR extremes, patterns, R on T,
// supraventricular beats and, unless skip_pauses is 1, pauses. It must run after the beat list has
// changed, since the detectors read it.
void TBeatEditor::RedetectAround(int beat, int edit_kind, int skip_pauses) {
  if (notify_ == 0) return;
  EditorWaitCursor wait;
  const int count = doc_.GetQRSList().GetSize();
  if (count == 0) return;
  beat = std::clamp(beat, 0, count - 1);
  CheckRRExtremeBeat(beat);
  TEventPatternDetector(doc_).RedetectAround(beat);
  TROnTDetector(doc_).RecheckAround(beat, edit_kind);
  TSVDetector(doc_, doc_.GetSVESPrematurityPercent()).Analyze(beat, edit_kind);
  if (skip_pauses != 1) TPauseDetector(doc_, doc_.GetPauseLimit(), doc_.GetSampleRate()).RedetectAround(beat);
  auto& flags = doc_.GetNavigationFlags();
  // A flag is cleared when neither a beat nor an event of that code is left.
  for (int code = 0; code < kClassCount; ++code)
    if (doc_.GetQRSList().GetCounter(code) == 0 && doc_.GetEventList().GetCounter(code) == 0)
      flags[static_cast<size_t>(code)] = 0;
}

// A change of a beat affects the interval on either side, so the extreme beat and the one after it
// both count: with the minimum at 50, edits at 50 and 51 invalidate, 49 and 52 do not. The test
// for a negative index keeps -1 + 1 from matching beat 0.
void TBeatEditor::CheckRRExtremeBeat(int beat) {
  const int min_beat = doc_.GetRRMinBeat();
  const int max_beat = doc_.GetRRMaxBeat();
  if (beat == min_beat || beat == max_beat || (min_beat >= 0 && beat == min_beat + 1) ||
      (max_beat >= 0 && beat == max_beat + 1))
    doc_.SetExtremesValid(0);
}

// Marks each code whose number of beats or events differs from the snapshot. Marks are only set
// here, never cleared, so a snapshot serves a single edit.
void TBeatEditor::MarkChangedKinds(TCountsHint& snapshot, int mark_recording) {
  const TQRSList& beats = doc_.GetQRSList();
  const TEventList& events = doc_.GetEventList();
  for (int code = 0; code < kClassCount; ++code) {
    const auto c = static_cast<size_t>(code);
    if (events.GetCounter(code) != snapshot.event_counters[c] ||
        beats.GetCounter(code) != snapshot.beat_counters[c])
      snapshot.marks[c] = 1;
  }
  // Codes shown together: a change of one is a change of the other.
  if (snapshot.marks[kClassSVTrigeminy] != 0) snapshot.marks[kClassSVBigeminy] = 1;
  if (snapshot.marks[kClassAtrialFibrillation] != 0 || snapshot.marks[kClassAtrialFlutter] != 0)
    snapshot.marks[kClassArrhythmia] = 1;
  if (snapshot.marks[kClassLeadOff] != 0) snapshot.marks[kClassRecorderMinute] = 1;
  if (mark_recording == 1) doc_.MarkRecordingNumber(1);
}

// Pacemaker classes

int TBeatEditor::FindFreePMClass() const {
  // The first empty class wins; when all are in use, the answer kPMClasses is out of range and is
  // caught by ReportPMClassesFull.
  const auto& classes = doc_.GetRecordingData().pm_classes;
  for (int c = 0; c < kPMClasses; ++c)
    if (classes[static_cast<size_t>(c)].GetSize() == 0) return c;
  return kPMClasses;
}

int TBeatEditor::PMDestination(int target) const { return target == -1 ? FindFreePMClass() : target; }

bool TBeatEditor::ReportPMClassesFull(int destination) const {
  if (destination >= 0 && destination < kPMClasses) return false;
  win::Windows().MessageBeep();
  win::CurrentPrompt().MessageBox(analysis::AnalysisText(analysis::texts::kPMClassesFull), "ZK-470",
                                  win::kMbOk);
  return true;
}

int TBeatEditor::MovePMClass(int source, int target) {
  if (source < 0 || source >= kPMClasses) return -1;
  const int destination = PMDestination(target);
  if (ReportPMClassesFull(destination)) return -1;
  TRecordingData& record = doc_.GetRecordingData();
  // Moving a class onto itself has to stop here: its spikes would be appended to the same list,
  // which is then emptied.
  if (destination == source) return destination;
  TPMTemplateList& from = record.pm_classes[static_cast<size_t>(source)];
  TPMTemplateList& to = record.pm_classes[static_cast<size_t>(destination)];
  // The loop walks a copy, so changes made to the lists on the way cannot disturb it.
  for (const TPMTemplate& spike : std::vector<TPMTemplate>(from.Elements().begin(), from.Elements().end())) {
    RelabelForPMClassChange(spike.GetPosition(), source, target);
    to.Append(spike);
  }
  from.RemoveAll();
  record.pm_current[static_cast<size_t>(source)] = 0;
  return destination;
}

int TBeatEditor::MovePMTemplate(int pm_class, int member, int target) {
  if (pm_class < 0 || pm_class >= kPMClasses) return -1;
  TRecordingData& record = doc_.GetRecordingData();
  TPMTemplateList& from = record.pm_classes[static_cast<size_t>(pm_class)];
  if (member < 0 || member >= from.GetSize()) return -1;
  const int destination = PMDestination(target);
  if (ReportPMClassesFull(destination)) return -1;
  if (destination == pm_class) return destination;
  // The spike is copied before its entry is removed.
  const TPMTemplate spike = from.GetAt(member);
  RelabelForPMClassChange(spike.GetPosition(), pm_class, target);
  record.pm_classes[static_cast<size_t>(destination)].Append(spike);
  from.RemoveAt(member);
  int32_t& current = record.pm_current[static_cast<size_t>(pm_class)];
  // If the last of five spikes was current, index 4 becomes 3 after the removal.
  current = from.GetSize() == 0 ? 0 : std::clamp(current, 0, from.GetSize() - 1);
  return destination;
}

// Changes the beats on either side of a spike to suit its new class. From class 3 to class 10, row
// 0 and column 1 apply: the beat after the spike becomes normal and the one before it a paced
// beat. From 13 to 4 only the beat before changes.
void TBeatEditor::RelabelForPMClassChange(int32_t spike_position, int source, int target) {
  if (source < 0 || source > 14) return;
  const int target_group = target >= 0 && target <= 9     ? 0
                           : target == 10 || target == 11 ? 1
                           : target >= 12 && target <= 14 ? 2
                                                          : -1;
  // A target outside 0 to 14, such as -1 for a free class, changes no beat.
  if (target_group < 0) return;
  const int source_row = source <= 9 ? 0 : source <= 11 ? 1 : source == 13 ? 3 : 2;
  const PMRelabel change = kPMRelabels[static_cast<size_t>(source_row)][static_cast<size_t>(target_group)];
  const TQRSList& beats = doc_.GetQRSList();
  // This is the first beat behind the spike, so after - 1 is the last one at or before it.
  const int after = beats.GetSize() == 0 ? 0 : beats.FindNextAfterPosition(spike_position, 0);
  const auto relabel = [&](int beat, int beat_class) {
    // Covers both a table entry of -1 and a spike that lies before the first beat or behind the
    // last.
    if (beat_class < 0 || beat < 0 || beat >= beats.GetSize()) return;
    // The force argument is needed because RelabelBeat otherwise refuses beats that are paced now,
    // and those are among the ones to change back.
    RelabelBeat(beat, beat_class, 1, nullptr, 1);
  };
  relabel(after, change.after);
  relabel(after - 1, change.before);
}
