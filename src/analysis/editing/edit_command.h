#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/pm_template_list.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/undoable_edit.h"

namespace analysis {

// A beat, event or template-class edit that can be taken back. Made before the edit changes
// anything: it keeps the browsing state, the class choices and the pending relabels as they are
// and switches the lists' change logs on afresh, so they record each element the edit removes or
// replaces. Undo plays the logs back newest first and restores the rest.
class TEditCommand final : public CUndoableEdit {
 public:
  // position_ms: where the review returns to after Undo.
  TEditCommand(CZK470Doc& doc, int32_t position_ms);
  void Undo(CZK470Doc& doc) override;

 private:
  int32_t position_ = 0;
  std::array<TRecordingData::MemberIndices, 4> current_members_{};
  std::array<int32_t, 2> normal_special_{};
  std::array<int32_t, 2> ves_special_{};
  std::array<int32_t, 2> sves_special_{};
  int32_t selected_row_ = 0;
  int32_t first_visible_row_ = 0;
  std::vector<TQRSUndoEntry> pending_relabels_;
  std::array<TPMTemplateList, TRecordingData::kPMClasses> pm_classes_;
  std::array<int32_t, TRecordingData::kPMClasses> pm_current_{};
};

// Starts an edit that Undo can take back; the document keeps it in place of the one before.
void BeginUndoableEdit(CZK470Doc& doc, int32_t position_ms);

}  // namespace analysis
