/*
 * Edits whole template classes: files beats with waiting relabels, deletes the beats of a row's
 * class, or moves that class into another family. TBeatEditor does the list work, and each
 * function then refreshes the document's class counts. A row is an index into the document's
 * template class list, and one out of range changes nothing.
 */
#include "analysis/editing/template_class_edits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/editing/beat_editor.h"
#include "analysis/editing/edit_command.h"
#include "analysis/sv_detector.h"
#include "document/zk470_doc.h"

namespace analysis {

void CommitPendingRelabels(CZK470Doc& doc) {
  const std::vector<TQRSUndoEntry> records = std::move(doc.GetPendingRelabels());
  doc.GetPendingRelabels().clear();
  // Only the beat index is handed on, so the beat is filed by the class it has now, not by the one
  // in the record.
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    if (it->operation == document::kUndoChanged) TBeatEditor(doc, 0).RemoveBeatFromTemplates(it->index);
  doc.UpdateTemplateClassCounts();
}

void DeleteTemplateClassBeats(CZK470Doc& doc, int row) {
  std::vector<TTemplateClassEntry>& rows = doc.GetTemplateClassList();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const int family = rows[static_cast<size_t>(row)].family;
  TTemplateList* list = doc.RecordTemplateList(family, rows[static_cast<size_t>(row)].class_index);
  if (list == nullptr) return;
  const TQRSList& beats = doc.GetQRSList();
  const int count = list->GetSize();
  // Reads entry 0 each time because a deleted beat leaves the class and the next entry moves up.
  // The index is fetched anew as later beats are renumbered: entries 10, 20 and 30 are read as 10,
  // 19 and 28. The starting count bounds the loop even if an entry stays.
  for (int t = 0; t < count && list->GetSize() > 0; ++t) {
    const int beat = list->GetAt(0).GetBeatIndex();
    // Ends the loop instead of skipping, as the same entry would be first again on the next pass.
    if (beat < 0 || beat >= beats.GetSize()) break;
    // A fresh editor per beat, lists only: the class's own follow-up (pending relabels, counts)
    // comes after the loop, and an emptied class stays so that the loop keeps its place.
    TBeatEditRequest request;
    request.off_beat = 0;
    request.position = SamplePos(beats.ElementAt(beat)->GetPosition());
    request.beat_index = beat;
    request.direct = 1;
    request.command = beatcmd::kDeleteBeat;
    request.in_selected_class = 0;
    request.beat_class = -1;
    TBeatEditor(doc, 0).ExecuteCommand(request);
    // After the deletion this index names the following beat, so analysis starts one earlier, at
    // the beat before the gap, or at 0 when the first beat went.
    if (family == TTemplateClassEntry::kFamilySVES)
      TSVDetector(doc, doc.GetSVESPrematurityPercent()).Analyze(std::max(beat - 1, 0), 0);
  }
  CommitPendingRelabels(doc);
  doc.UpdateTemplateClassCounts();
  doc.SetModifiedFlag(true);
  doc.SetDerivedDataValid(0);
}

int MoveTemplateRowClass(CZK470Doc& doc, int row, int target_family, int target_class) {
  std::vector<TTemplateClassEntry>& rows = doc.GetTemplateClassList();
  if (row < 0 || row >= static_cast<int>(rows.size())) return -1;
  const TTemplateClassEntry source = rows[static_cast<size_t>(row)];
  const TTemplateList* from = doc.RecordTemplateList(source.family, source.class_index);
  if (from == nullptr || from->GetSize() == 0) return -1;
  TBeatEditor editor(doc, 1);
  const int target = editor.MoveTargetClass(source.family, source.class_index, target_family, target_class);
  if (target < 0) return -1;
  // Has to be decided before the move, which fills the target and would make this true every time.
  const bool joins_shown_class = doc.RecordTemplateList(target_family, target)->GetSize() > 0 ||
                                 std::any_of(rows.begin(), rows.end(), [&](const TTemplateClassEntry& other) {
                                   return other.family == target_family && other.class_index == target;
                                 });
  // Begun only now: an edit that changes nothing must not replace the one kept for Undo.
  BeginUndoableEdit(doc, doc.GetCurrentPosition().value());
  editor.MoveTemplateClass(source.family, source.class_index, target_family, target);
  // A free target has no row yet, so this row follows its beats: a row for family 1, class 7 moved
  // to free class 12 of family 0 becomes 0 and 12. Otherwise the row keeps naming the source
  // class.
  if (!joins_shown_class) {
    rows[static_cast<size_t>(row)].family = target_family;
    rows[static_cast<size_t>(row)].class_index = target;
  }
  doc.UpdateTemplateClassCounts();
  doc.SetModifiedFlag(true);
  doc.SetDerivedDataValid(0);
  return target;
}

}  // namespace analysis
