#pragma once

#include "analysis/editing/beat_editor.h"
#include "views/beat_edit_request.h"

class CZK470Doc;

// The review windows' own edit target: hands each request to a new beat editor of the analysis
// library, answers the editor's event hit test through the asking window's layout, and leaves the
// ST re-analysis after a long range relabel to the document's host. Holds no state; user-interface
// thread only.
class CAnalysisBeatEditTarget : public CBeatEditTarget {
 public:
  void ExecuteCommand(CZK470Doc& document, const TBeatEditRequest& request) override;
  void CheckExampleStrips(CZK470Doc& document) override;

  // The window's record as the editor takes it.
  static analysis::TBeatEditRequest ToEditorRequest(const TBeatEditRequest& request);
  // The index of the event marker under the request's point in its window, -1 for none.
  static int EventAtPoint(const analysis::TBeatEditRequest& request);
};

// The target every review window starts with. It holds no state, so the windows share it and it
// outlives a window that an edit closes.
CBeatEditTarget& AnalysisBeatEditTarget();
