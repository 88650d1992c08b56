#pragma once

class CZK470Doc;

// One edit of the beats, events or template classes that can be taken back. The edit records
// what it is about to change before it changes it; the document keeps it until Undo.
class CUndoableEdit {
 public:
  CUndoableEdit() = default;
  virtual ~CUndoableEdit() = default;
  CUndoableEdit(const CUndoableEdit&) = delete;
  CUndoableEdit& operator=(const CUndoableEdit&) = delete;

  // Puts back what the edit changed.
  virtual void Undo(CZK470Doc& doc) = 0;
};
