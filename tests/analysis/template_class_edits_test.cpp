/*
 * Checks three edits of template classes on a small planted document: committing pending relabels,
 * deleting a row's beats and moving a row to another class. Each test lays the beats, fills the
 * class lists with beat indices, builds the row list and only then looks up a row, because rows
 * are addressed by their place in the built list. Afterwards the class lists and the rows have to
 * agree with each other, and for deletions and moves with the beats too. The move tests also undo,
 * to show which edit is taken back.
 */
#include "analysis/editing/template_class_edits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis_test_support.h"

namespace {

using analysis_test::AnalysisDocTest;

class TemplateClassEdits : public AnalysisDocTest {
 protected:
  TRecordingData& Record() { return Doc().GetRecordingData(); }
  // Appends in the order given and keeps what the list already holds, so a test can plant members
  // that are not sorted by beat.
  static void Fill(TTemplateList& list, std::initializer_list<int32_t> beats) {
    for (int32_t b : beats) list.Append(b);
  }
  // Gives the members in list order, unsorted, so a comparison with it checks their order as well.
  static std::vector<int32_t> Members(const TTemplateList& list) {
    std::vector<int32_t> out;
    for (const TTemplate& t : list.Elements()) out.push_back(t.GetBeatIndex());
    return out;
  }
  // The row of the template screen that names the class; -1 when none does.
  int RowOf(int family, int class_index) {
    const std::vector<TTemplateClassEntry>& rows = Doc().GetTemplateClassList();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].family == family && rows[r].class_index == class_index) return static_cast<int>(r);
    return -1;
  }
  std::vector<int32_t> Positions() const {
    std::vector<int32_t> out;
    for (const TQRSComplex& b : doc_->GetQRSList().Elements()) out.push_back(b.GetPosition());
    return out;
  }
};

TEST_F(TemplateClassEdits, PendingRelabelsLeaveTheirClassesNewestFirst) {
  SetBeats("NVVVNVNNNN", 100);
  Fill(Record().ves_classes[0], {1, 2, 3, 5});
  Doc().BuildTemplateClassList();
  const int ves_row = RowOf(TTemplateClassEntry::kFamilyVES, 0);
  ASSERT_GE(ves_row, 0);
  auto& pending = Doc().GetPendingRelabels();
  for (int beat : {1, 2, 5}) {
    // The entry has to be pushed before SetClass, while the beat still has its old class V.
    pending.push_back(
        {*Beats().ElementAt(beat), beat, beat == 2 ? document::kUndoInserted : document::kUndoChanged});
    Beats().SetClass(beat, kClassNormal);
  }

  analysis::CommitPendingRelabels(Doc());
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  // Beats 1 and 5 leave. Beat 2 stays although it is normal now, since its entry is kUndoInserted,
  // and beat 3 had no entry at all.
  EXPECT_EQ(Members(Record().ves_classes[0]), (std::vector<int32_t>{2, 3}))
      << "an inserted beat is no relabel";
  const int edit_class = Record().normal_special[1];
  ASSERT_GE(edit_class, 0);
  // The entries were pushed as 1, 2, 5 and the relabelled beats arrive as 5, 1, so the last entry
  // comes first.
  EXPECT_EQ(Members(Record().normal_classes[static_cast<size_t>(edit_class)]), (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(Doc().GetTemplateClassList()[static_cast<size_t>(ves_row)].count, 2) << "the row counts follow";
}

TEST_F(TemplateClassEdits, DeletingARowDeletesEveryBeatOfItsClass) {
  SetBeats("NNSNSNNSNN", 100);
  // Planted out of beat order on purpose: removing a beat shifts the index of each later one, and
  // the result must not depend on the order of this list.
  Fill(Record().sves_classes[0], {4, 2, 7});
  Fill(Record().normal_classes[0], {0, 1, 3, 5, 6, 8, 9});
  Doc().BuildTemplateClassList();
  const int row = RowOf(TTemplateClassEntry::kFamilySVES, 0);
  ASSERT_GE(row, 0);
  std::vector<int32_t> kept = Positions();
  // Erases from the highest index down, so that the lower indices still point at the intended
  // positions.
  for (int beat : {7, 4, 2}) kept.erase(kept.begin() + beat);

  analysis::DeleteTemplateClassBeats(Doc(), row);
  EXPECT_EQ(Positions(), kept);
  EXPECT_EQ(Record().sves_classes[0].GetSize(), 0);
  // The surviving normal beats are renumbered to close the gaps: 3 becomes 2, 5 becomes 3, 6
  // becomes 4, 8 becomes 5 and 9 becomes 6.
  EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Doc().GetTemplateClassList()[static_cast<size_t>(row)].count, 0);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().GetDerivedDataValid(), 0) << "the events are recomputed later";

  Doc().SetModifiedFlag(false);
  // The size of the row list is the first index past its end, the nearest invalid row.
  analysis::DeleteTemplateClassBeats(Doc(), static_cast<int>(Doc().GetTemplateClassList().size()));
  EXPECT_EQ(Beats().GetSize(), 7) << "no such row";
  EXPECT_FALSE(Doc().IsModified());
}

// Beats NNVNVNN; rows normal 0 {0, 1, 3}, normal 1 {5, 6}, VES 0 {2, 4} and the second special
// normal class 2, which has no beats yet.
class TemplateRowMoves : public TemplateClassEdits {
 protected:
  static constexpr int kNormal = TTemplateClassEntry::kFamilyNormal;
  static constexpr int kVES = TTemplateClassEntry::kFamilyVES;
  // Resets the class lists before filling them, because the tests plant again for each case.
  // DiscardEdits comes last, so a later UndoEdits concerns only the moves made after planting.
  void Plant() {
    SetBeats("NNVNVNN", 100);
    Record().normal_classes = {};
    Record().ves_classes = {};
    Fill(Record().normal_classes[0], {0, 1, 3});
    Fill(Record().normal_classes[1], {5, 6});
    Fill(Record().ves_classes[0], {2, 4});
    Record().normal_special = {-1, 2};
    Doc().BuildTemplateClassList();
    Doc().DiscardEdits();
  }
};

TEST_F(TemplateRowMoves, TheRowFollowsItsBeatsUnlessTheyJoinAShownClass) {
  struct Case {
    const char* name;
    int target_family;
    int target_class;
    int want_class;
    TTemplateClassEntry want_row;
  };
  // A target class of -1 asks for a free class: VES 0 has beats, so the answer is VES 1 and the
  // row carries on there with its 2 beats. A target that already has a row leaves the moved row
  // emptied instead.
  const Case cases[] = {
      {"into a free VES class", kVES, -1, 1, {kVES, 1, 2}},
      {"onto the VES row", kVES, 0, 0, {TTemplateClassEntry::kEmptied, TTemplateClassEntry::kEmptied, 0}},
      {"into the special class with a row",
       kNormal,
       2,
       2,
       {TTemplateClassEntry::kEmptied, TTemplateClassEntry::kEmptied, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant();
    const int row = RowOf(kNormal, 1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(analysis::MoveTemplateRowClass(Doc(), row, c.target_family, c.target_class), c.want_class);
    EXPECT_EQ(Doc().GetTemplateClassList()[static_cast<size_t>(row)], c.want_row);
    const TTemplateList& joined =
        Record().TemplateClasses(c.target_family)[static_cast<size_t>(c.want_class)];
    // The moved beats 5 and 6 go behind any members the target had, so 6 is last in each case.
    EXPECT_EQ(Members(joined).back(), 6);
    EXPECT_EQ(Beats().ElementAt(6)->GetClass(), c.target_family == kVES ? kClassVES : kClassNormal);
    EXPECT_TRUE(Doc().IsModified());

    Doc().UndoEdits();
    EXPECT_EQ(Members(Record().normal_classes[1]), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(Beats().ElementAt(6)->GetClass(), kClassNormal);
  }
}

// Undo keeps one edit: a move that would change nothing leaves the one before it.
TEST_F(TemplateRowMoves, AMoveThatChangesNothingLeavesTheLastEditToUndo) {
  struct Case {
    const char* name;
    int row_family;  // the row that moves: the one of this family's class
    int row_class;
    int target_family;
    int target_class;
  };
  const Case cases[] = {
      {"the class onto itself", kNormal, 0, kNormal, 0},
      {"a class without beats", kNormal, 2, kVES, -1},
      {"into no family", kNormal, 0, 7, -1},
      {"a row past the last", -1, -1, kVES, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant();
    // This first move succeeds and is the edit that has to survive the refused one below.
    ASSERT_EQ(analysis::MoveTemplateRowClass(Doc(), RowOf(kVES, 0), kNormal, 0), 0);
    // A copy, not a reference, so that it still shows the rows as they were before the second
    // move.
    const std::vector<TTemplateClassEntry> rows = Doc().GetTemplateClassList();
    const int row = c.row_family < 0 ? static_cast<int>(rows.size()) : RowOf(c.row_family, c.row_class);
    EXPECT_EQ(analysis::MoveTemplateRowClass(Doc(), row, c.target_family, c.target_class), -1);
    EXPECT_EQ(Doc().GetTemplateClassList(), rows);

    Doc().UndoEdits();
    // Had the refused move replaced the stored edit, beats 2 and 4 would still be in normal class
    // 0 here.
    EXPECT_EQ(Members(Record().ves_classes[0]), (std::vector<int32_t>{2, 4}))
        << "the first move is taken back";
    EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{0, 1, 3}));
  }
}

}  // namespace
