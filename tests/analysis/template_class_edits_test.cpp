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
  static void Fill(TTemplateList& list, std::initializer_list<int32_t> beats) {
    for (int32_t b : beats) list.Append(b);
  }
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
    pending.push_back(
        {*Beats().ElementAt(beat), beat, beat == 2 ? document::kUndoInserted : document::kUndoChanged});
    Beats().SetClass(beat, kClassNormal);
  }

  analysis::CommitPendingRelabels(Doc());
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  EXPECT_EQ(Members(Record().ves_classes[0]), (std::vector<int32_t>{2, 3}))
      << "an inserted beat is no relabel";
  const int edit_class = Record().normal_special[1];
  ASSERT_GE(edit_class, 0);
  EXPECT_EQ(Members(Record().normal_classes[static_cast<size_t>(edit_class)]), (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(Doc().GetTemplateClassList()[static_cast<size_t>(ves_row)].count, 2) << "the row counts follow";
}

TEST_F(TemplateClassEdits, DeletingARowDeletesEveryBeatOfItsClass) {
  SetBeats("NNSNSNNSNN", 100);
  Fill(Record().sves_classes[0], {4, 2, 7});
  Fill(Record().normal_classes[0], {0, 1, 3, 5, 6, 8, 9});
  Doc().BuildTemplateClassList();
  const int row = RowOf(TTemplateClassEntry::kFamilySVES, 0);
  ASSERT_GE(row, 0);
  std::vector<int32_t> kept = Positions();
  for (int beat : {7, 4, 2}) kept.erase(kept.begin() + beat);

  analysis::DeleteTemplateClassBeats(Doc(), row);
  EXPECT_EQ(Positions(), kept);
  EXPECT_EQ(Record().sves_classes[0].GetSize(), 0);
  EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Doc().GetTemplateClassList()[static_cast<size_t>(row)].count, 0);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().GetDerivedDataValid(), 0) << "the events are recomputed later";

  Doc().SetModifiedFlag(false);
  analysis::DeleteTemplateClassBeats(Doc(), static_cast<int>(Doc().GetTemplateClassList().size()));
  EXPECT_EQ(Beats().GetSize(), 7) << "no such row";
  EXPECT_FALSE(Doc().IsModified());
}

}  // namespace
