/*
 * Takes the state an edit may disturb before it starts and puts it back on Undo. Small values are
 * copied whole, while the beat, event and template lists only log their changes. Undo therefore
 * plays back the list logs and writes the copies over everything else.
 */
#include "analysis/editing/edit_command.h"

#include <memory>

#include "document/template_class_entry.h"
#include "document/zk470_doc.h"

namespace analysis {

TEditCommand::TEditCommand(CZK470Doc& doc, int32_t position_ms) : position_(position_ms) {
  TRecordingData& record = doc.GetRecordingData();
  for (int family : TTemplateClassEntry::kFamilies)
    current_members_[static_cast<size_t>(family)] = record.CurrentMembers(family);
  normal_special_ = record.normal_special;
  ves_special_ = record.ves_special;
  sves_special_ = record.sves_special;
  selected_row_ = doc.GetSelectedTemplateRow();
  first_visible_row_ = doc.GetFirstVisibleTemplateRow();
  pending_relabels_ = doc.GetPendingRelabels();
  pm_classes_ = record.pm_classes;
  pm_current_ = record.pm_current;
  // Has to happen before the edit's first change: an element removed earlier is in no log, so Undo
  // could not bring it back.
  doc.LogListChanges(true);
}

void TEditCommand::Undo(CZK470Doc& doc) {
  TRecordingData& record = doc.GetRecordingData();
  doc.GetQRSList().UndoAll();
  doc.GetEventList().UndoAll();
  for (int family : TTemplateClassEntry::kFamilies) {
    // Rolls back every class of the family, since moving or sorting classes changes more lists
    // than the one edited.
    for (TTemplateList& list : record.TemplateClasses(family)) list.UndoAll();
    record.CurrentMembers(family) = current_members_[static_cast<size_t>(family)];
  }
  record.normal_special = normal_special_;
  record.ves_special = ves_special_;
  record.sves_special = sves_special_;
  doc.SetSelectedTemplateRow(selected_row_);
  doc.SetFirstVisibleTemplateRow(first_visible_row_);
  // These records name beats by index, so they fit only the beat list as restored above.
  doc.GetPendingRelabels() = pending_relabels_;
  record.pm_classes = pm_classes_;
  record.pm_current = pm_current_;
  doc.SetCurrentPosition(Millis{position_}, 0);
}

void BeginUndoableEdit(CZK470Doc& doc, int32_t position_ms) {
  doc.BeginEdit(std::make_unique<TEditCommand>(doc, position_ms));
}

}  // namespace analysis
