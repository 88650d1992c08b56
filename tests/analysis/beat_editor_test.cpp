/*
 * These tests check how template classes, which are lists of beat indexes grouped by family, are
 * compacted, sorted, moved and renumbered, and how such edits are undone. A typical test fills
 * class lists in the document's recording data, runs one editor operation and compares list
 * contents, sizes and the indexes that point at classes. Those indexes (current member, special
 * class) matter because they must follow a class when it changes slot. The last two tests open an
 * undoable edit before changing anything, since undo returns to the state at that point.
 */
#include "analysis/editing/beat_editor.h"

#include "analysis/editing/edit_command.h"
#include "analysis_test_support.h"

namespace {

using analysis_test::AnalysisDocTest;

class BeatEditorTest : public AnalysisDocTest {
 protected:
  // Returns a reference, so what a test writes here lands in the document that the editor works
  // on.
  TRecordingData& Record() { return Doc().GetRecordingData(); }
  // Fills class c of a family with the beats listed.
  static void Fill(TTemplateList& list, std::initializer_list<int32_t> beats) {
    // Clearing first makes a second call replace the members, so tests can refill a class that
    // already holds beats.
    list.RemoveAll();
    for (int32_t b : beats) list.Append(b);
  }
  // Keeps list order, so comparisons check the order of the beats as well as which ones are
  // present.
  static std::vector<int32_t> Members(const TTemplateList& list) {
    std::vector<int32_t> out;
    for (const TTemplate& t : list.Elements()) out.push_back(t.GetBeatIndex());
    return out;
  }
  template <class Family>
  static std::vector<int> Sizes(const Family& family, int n) {
    // Only the first n classes are read, so n must not exceed the number of classes in the family.
    std::vector<int> out;
    for (int c = 0; c < n; ++c) out.push_back(family[static_cast<size_t>(c)].GetSize());
    return out;
  }
};

TEST_F(BeatEditorTest, CompactAndSortOrdersClassesBySizeWithTheirCurrentMembers) {
  SetBeats(std::string(20, 'N'), 100);
  Fill(Record().normal_classes[0], {0, 1, 2, 3, 4});
  Fill(Record().normal_classes[2], {5, 6, 7, 8, 9, 10, 11, 12, 13});
  // Class 2 holds nine beats against five in class 0, so it ends up in slot 0. Its current member
  // 4 has to travel with it, while the class now in slot 1 keeps 0.
  Record().normal_current[2] = 4;
  TBeatEditor(Doc(), 1).CompactAndSortTemplateClasses();
  EXPECT_EQ(Sizes(Record().normal_classes, 4), (std::vector<int>{9, 5, 0, 0}));
  EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Record().normal_current[0], 4);
  EXPECT_EQ(Record().normal_current[1], 0);
}

TEST_F(BeatEditorTest, EmptySpecialClassSurvivesCompactionAndFollowsItsClass) {
  Fill(Record().ves_classes[0], {1, 2, 3});
  Fill(Record().ves_classes[3], {4, 5});
  // Class 2 is empty but special; -1 means the other special index is unset. Compaction drops only
  // the ordinary empty class 1, so the sizes 3, 0, 0, 2 become 3, 0, 2 and the special index falls
  // from 2 to 1. Sorting by size then puts the empty class behind the two-beat one, and the index
  // returns to 2.
  Record().ves_special = {2, -1};
  TBeatEditor editor(Doc(), 0);
  editor.CompactTemplateClasses(TBeatEditor::kFamilyVES);
  EXPECT_EQ(Sizes(Record().ves_classes, 4), (std::vector<int>{3, 0, 2, 0}));
  EXPECT_EQ(Record().ves_special[0], 1);
  editor.SortTemplateClasses(TBeatEditor::kFamilyVES);
  EXPECT_EQ(Sizes(Record().ves_classes, 3), (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(Record().ves_special[0], 2);
}

TEST_F(BeatEditorTest, FindFreeTemplateClassSkipsEverySpecialClass) {
  Fill(Record().normal_classes[0], {1});
  Fill(Record().normal_classes[1], {2});
  Record().ves_special = {-1, 2};  // another family's special index
  // Classes 0 and 1 hold beats, and 2 and 3 are named as special by other families, so the first
  // free normal class is 4.
  Record().sves_special = {3, -1};
  TBeatEditor editor(Doc(), 0);
  EXPECT_EQ(editor.FindFreeTemplateClass(TBeatEditor::kFamilyNormal), 4);
  // With a beat in every artefact class none is free, and the result 300 reports that instead of a
  // usable slot.
  for (TTemplateList& list : Record().artefact_classes) Fill(list, {7});
  EXPECT_EQ(editor.FindFreeTemplateClass(TBeatEditor::kFamilyArtefact), 300);
}

TEST_F(BeatEditorTest, MoveTemplateClass) {
  SetBeats("NNNNNNVV", 100);
  Fill(Record().normal_classes[2], {3, 4});
  Record().normal_current[2] = 1;
  TBeatEditor editor(Doc(), 0);
  // Moving a class onto itself is refused with -1 and leaves the class as it was for the next
  // move.
  EXPECT_EQ(editor.MoveTemplateClass(TBeatEditor::kFamilyNormal, 2, TBeatEditor::kFamilyNormal, 2), -1);
  // Into the artefact family always lands in class 0, whatever was asked.
  EXPECT_EQ(editor.MoveTemplateClass(TBeatEditor::kFamilyNormal, 2, TBeatEditor::kFamilyArtefact, 7), 0);
  EXPECT_EQ(Members(Record().artefact_classes[0]), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Record().normal_classes[2].GetSize(), 0);
  EXPECT_EQ(Record().normal_current[2], 0);
  // The move relabels the beats too: members 3 and 4 turn from N to A, and the rest keep their
  // letters.
  EXPECT_EQ(ClassLetters(), "NNNAANVV");

  // A target of -1 takes a free class.
  Fill(Record().ves_classes[0], {6, 7});
  // Normal class 0 is still empty here, so it is the first free one and its index is returned.
  EXPECT_EQ(editor.MoveTemplateClass(TBeatEditor::kFamilyVES, 0, TBeatEditor::kFamilyNormal, -1), 0);
  EXPECT_EQ(ClassLetters(), "NNNAANNN");

  // A full family refuses with the message, and nothing moves.
  for (TTemplateList& list : Record().ves_classes) Fill(list, {0});
  Fill(Record().normal_classes[5], {1});
  EXPECT_EQ(editor.MoveTemplateClass(TBeatEditor::kFamilyNormal, 5, TBeatEditor::kFamilyVES, -1), -1);
  // Stops the test if no message was logged, because back() on an empty log is undefined.
  ASSERT_FALSE(prompt_.Log().empty());
  EXPECT_EQ(prompt_.Log().back().text, "To much template-classes !");
  EXPECT_EQ(Record().normal_classes[5].GetSize(), 1);
}

TEST_F(BeatEditorTest, RelabelledBeatMovesToTheEditClassOfItsNewFamily) {
  SetBeats("NNNNNVNN", 100);
  Fill(Record().normal_classes[0], {0, 1, 2, 3});
  Fill(Record().normal_classes[1], {4, 7});
  Fill(Record().ves_classes[1], {5});
  // The beat gets its new class before the editor runs, because the destination family follows
  // from the beat's current label.
  Beats().SetClass(5, kClassNormal);
  TBeatEditor(Doc(), 0).RemoveBeatFromTemplates(5);
  EXPECT_EQ(Record().ves_classes[1].GetSize(), 0);
  // The normal edit class was unset: the first free class becomes it.
  EXPECT_EQ(Record().normal_special[1], 2);
  EXPECT_EQ(Members(Record().normal_classes[2]), (std::vector<int32_t>{5}));

  // The next relabel to normal joins the same edit class.
  Fill(Record().ves_classes[0], {6});
  // Beat 6 starts out normal, so it is first made VES to match the list it was just put in, then
  // relabelled.
  Beats().SetClass(6, kClassVES);
  Beats().SetClass(6, kClassNormal);
  TBeatEditor(Doc(), 0).RemoveBeatFromTemplates(6);
  EXPECT_EQ(Members(Record().normal_classes[2]), (std::vector<int32_t>{5, 6}));
}

TEST_F(BeatEditorTest, WorkingListsFollowARemovedEngineBeat) {
  TQRSList& engine = Doc().GetEngineQRSList();
  // Appends six beats at 100, 200 and so on up to 600; the size is read before each append, which
  // gives the next position.
  for (uint8_t c : {kClassNormal, kClassVES, kClassNormal, kClassNormal, kClassVES, kClassSVES})
    engine.Append(TQRSComplex(100 * (engine.GetSize() + 1), c));
  auto& normal = Doc().GetEngineTemplates(CZK470Doc::kEngineFamilyNormal);
  auto& ves = Doc().GetEngineTemplates(CZK470Doc::kEngineFamilyVES);
  auto& sves = Doc().GetEngineTemplates(CZK470Doc::kEngineFamilySVES);
  Fill(normal[0], {0, 2, 3});
  Fill(ves[0], {1, 4});
  Fill(sves[0], {5});
  // Beat 1 leaves its class and every higher index drops by one: 4 becomes 3 in the VES list, 2
  // and 3 become 1 and 2 in the normal list, and 5 becomes 4 in the SVES list.
  TBeatEditor(Doc(), 1).RemoveWorkingBeatAndShift(1);
  EXPECT_EQ(Members(ves[0]), (std::vector<int32_t>{3}));
  EXPECT_EQ(Members(normal[0]), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Members(sves[0]), (std::vector<int32_t>{4}));

  // Sorting the working classes carries the engine's special normal class along.
  Fill(normal[1], {7, 8, 9, 10});
  Doc().SetSpecialNormalClass(1);
  TBeatEditor(Doc(), 1).SortWorkingTemplateClasses();
  EXPECT_EQ(Sizes(normal, 2), (std::vector<int>{4, 3}));
  EXPECT_EQ(Doc().GetSpecialNormalClass(), 0);
}

TEST_F(BeatEditorTest, ChangesAreUndoneWithTheLogs) {
  SetBeats(std::string(20, 'N'), 100);
  Fill(Record().normal_classes[0], {0, 1});
  Fill(Record().normal_classes[2], {2, 3, 4});
  analysis::BeginUndoableEdit(Doc(), 0);
  TBeatEditor(Doc(), 1).CompactAndSortTemplateClasses();
  // Confirms that the lists really changed, as the undo checks below would otherwise pass without
  // proving anything.
  ASSERT_EQ(Sizes(Record().normal_classes, 3), (std::vector<int>{3, 2, 0}));
  Doc().UndoEdits();
  EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Record().normal_classes[1].GetSize(), 0);
  EXPECT_EQ(Members(Record().normal_classes[2]), (std::vector<int32_t>{2, 3, 4}));
}

// The command keeps what the lists' logs do not: class choices, browsing state, pending
// relabels and the pacemaker classes; Undo returns every one of them and the review's position.
TEST_F(BeatEditorTest, AnEditCommandPutsBackListsClassesAndBrowsingState) {
  SetBeats(std::string(40, 'N'), 100);
  Fill(Record().normal_classes[0], {0, 1});
  Record().normal_special = {3, 4};
  Record().pm_classes[0].RemoveAll();
  Record().pm_classes[0].Append(TPMTemplate(1150));
  Doc().BuildTemplateClassList();
  // The rows start at 1 and 2 and the edit sets both to 0, so a restored value can be told from a
  // leftover one.
  Doc().SetSelectedTemplateRow(1);
  Doc().SetFirstVisibleTemplateRow(2);
  Doc().GetPendingRelabels().clear();
  // These are copies, not references, because the edit below changes the live objects they are
  // compared with.
  const TQRSList beats_before = Doc().GetQRSList();
  const TEventList events_before = Doc().GetEventList();
  const TRecordingData record_before = Record();

  // The 5000 given here is the position that undo returns to, even though the edit later moves it
  // to 99.
  analysis::BeginUndoableEdit(Doc(), 5000);
  Doc().GetQRSList().SetClass(3, kClassVES);
  Doc().GetQRSList().RemoveAt(7);
  Doc().GetEventList().Append(TEvent(50, 60, kClassUser));
  Record().normal_classes[0].Append(2);
  Record().normal_special = {-1, -1};
  Record().CurrentMembers(TTemplateClassEntry::kFamilyNormal)[0] = 1;
  Record().pm_classes[0].RemoveAll();
  Record().pm_current[0] = 3;
  Doc().SetSelectedTemplateRow(0);
  Doc().SetFirstVisibleTemplateRow(0);
  Doc().GetPendingRelabels().push_back(TQRSUndoEntry{});
  Doc().SetCurrentPosition(Millis{99}, 0);

  Doc().UndoEdits();
  EXPECT_EQ(Doc().GetQRSList(), beats_before);
  EXPECT_EQ(Doc().GetEventList(), events_before);
  EXPECT_EQ(Record().normal_classes, record_before.normal_classes);
  EXPECT_EQ(Record().normal_special, record_before.normal_special);
  EXPECT_EQ(Record().normal_current, record_before.normal_current);
  EXPECT_EQ(Record().pm_classes, record_before.pm_classes);
  EXPECT_EQ(Record().pm_current, record_before.pm_current);
  EXPECT_EQ(Doc().GetSelectedTemplateRow(), 1);
  EXPECT_EQ(Doc().GetFirstVisibleTemplateRow(), 2);
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 5000);
  // Only one edit was opened, so a single undo uses up the history.
  EXPECT_FALSE(Doc().CanUndoEdit());
}

}  // namespace
