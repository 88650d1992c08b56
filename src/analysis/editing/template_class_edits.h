#pragma once

class CZK470Doc;

namespace analysis {

// Edits of the template classes screen that need the beat editor. The document keeps the rows and
// the pending relabels; these carry them out. User-interface thread.

// Carries out the relabels left pending on the template screen, newest first: each relabelled
// beat leaves its old class for the edit class of its new family. Then the row counts follow.
void CommitPendingRelabels(CZK470Doc& doc);

// Deletes every beat of the class that a template row names (SVES beats re-run the
// supraventricular detector from the beat before), commits the pending relabels and leaves the
// derived data to be recomputed. Nothing for a row out of range or an emptied row.
void DeleteTemplateClassBeats(CZK470Doc& doc, int row);

// Moves every beat of the class a template row names into a class of another family (target_class
// -1: a free one; the artefacts always class 0) as one edit that Undo takes back. The row follows
// its beats unless they joined a class that has beats or a row already; the row counts follow.
// Returns the class the beats joined, or -1 when the move would change nothing (an empty class, a
// row out of range, the class itself, a full family): then the edit kept for Undo stays.
int MoveTemplateRowClass(CZK470Doc& doc, int row, int target_family, int target_class);

}  // namespace analysis
