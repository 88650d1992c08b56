/*
 * Checks the rows of the template screens, which the document derives from lists of beat numbers
 * held in its recording data. The fixture starts a new document with 40 normal beats, and a test
 * fills class lists by hand, builds the rows and changes the lists to see what an update or a save
 * does to them. Building decides which rows exist, while updating only refreshes the rows already
 * there. The other tests cover scrolling, selection, the single edit that can be undone and the
 * stored screen size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "document/display_mode.h"
#include "document/doc_test_support.h"
#include "document/view_hints.h"

namespace {

class TemplateRows : public doctest::DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    ASSERT_TRUE(doc_->OnNewDocument());
    // Beat i lies at sample 100 * i, so beat 3 is at 300. The class lists hold these beat numbers
    // and not positions.
    for (int i = 0; i < 40; ++i) doc_->GetQRSList().Append(TQRSComplex(100 * i, kClassNormal));
    view_.hints.clear();
  }

  // Returns a reference into the recording data, so filling or emptying the list changes the
  // document itself.
  TTemplateList& List(int family, int class_index) {
    return doc_->GetRecordingData().TemplateClasses(family)[static_cast<size_t>(class_index)];
  }
  void Fill(int family, int class_index, std::vector<int> beats) {
    for (int beat : beats) List(family, class_index).Append(beat);
  }

  static constexpr int kVES = TTemplateClassEntry::kFamilyVES;
  static constexpr int kNormal = TTemplateClassEntry::kFamilyNormal;
  static constexpr int kArtefact = TTemplateClassEntry::kFamilyArtefact;
  static constexpr int kSVES = TTemplateClassEntry::kFamilySVES;
};

TEST_F(TemplateRows, BuildListsEveryFamilyWithItsSpecialClassesLast) {
  Fill(kNormal, 0, {0, 1, 2});
  Fill(kNormal, 1, {3, 4});
  Fill(kNormal, 2, {5});
  Fill(kNormal, 4, {6});  // behind the first empty class: not listed
  Fill(kNormal, 7, {7, 8});
  doc_->GetRecordingData().normal_special = {1, 7};
  Fill(kVES, 5, {9});  // class 0 empty: only the special classes
  doc_->GetRecordingData().ves_special = {5, 6};
  Fill(kSVES, 0, {10});
  Fill(kArtefact, 0, {11, 12, 13, 14});
  Fill(kArtefact, 1, {15});

  doc_->BuildTemplateClassList();
  // A family lists its classes up to the first empty one, without its special classes, and then
  // adds those. Normal class 3 is empty, so 4 is left out, while special class 7 still appears.
  // The normal family adds its special classes as stored, 1 and then 7, but the VES family adds
  // {5, 6} as 6 and then 5.
  const std::vector<TTemplateClassEntry> want = {{kNormal, 0, 3}, {kNormal, 2, 1},   {kNormal, 1, 2},
                                                 {kNormal, 7, 2}, {kVES, 6, 0},      {kVES, 5, 1},
                                                 {kSVES, 0, 1},   {kArtefact, 0, 4}, {kArtefact, 1, 1}};
  EXPECT_EQ(doc_->GetTemplateClassList(), want);

  // A class that became empty keeps its row as -1; an empty special class keeps its row.
  List(kNormal, 2).RemoveAll();
  List(kNormal, 1).RemoveAll();
  // Class 0 holds three beats, so the highest member index is 2 and a current member of 7 has to
  // come down to it.
  doc_->GetRecordingData().CurrentMembers(kNormal)[0] = 7;
  doc_->UpdateTemplateClassCounts();
  const auto& rows = doc_->GetTemplateClassList();
  EXPECT_EQ(rows[1], (TTemplateClassEntry{-1, -1, 0}));
  EXPECT_EQ(rows[2], (TTemplateClassEntry{kNormal, 1, 0}));
  EXPECT_EQ(doc_->GetRecordingData().CurrentMembers(kNormal)[0], 2) << "limited to the class's members";
}

TEST_F(TemplateRows, ScrollingKeepsTheCursorRowOnThePage) {
  struct Case {
    int view_setting, cursor, first, want_first;
  };
  // A page shows 16 rows with setting 0 and 24 with setting 1. The first row moves in steps of 8
  // until the cursor is visible, but never below 0: from 20 with the cursor at 17 it goes to 12,
  // and with the cursor at 3 over 12 and 4 to 0.
  const Case cases[] = {{0, 40, 0, 32}, {1, 40, 0, 24}, {0, 10, 0, 0}, {0, 3, 20, 0}, {0, 17, 20, 12}};
  for (const Case& c : cases) {
    doc_->GetSettings().SetInt(SettingKey::kTemplatesView, c.view_setting);
    doc_->SetTemplateCursorRow(c.cursor);
    doc_->SetFirstVisibleTemplateRow(c.first);
    doc_->ScrollTemplateClassIntoView();
    EXPECT_EQ(doc_->GetFirstVisibleTemplateRow(), c.want_first) << c.cursor << " from " << c.first;
  }
}

TEST_F(TemplateRows, BeatInSelectedClassOnlyOnTheTemplateScreen) {
  Fill(kNormal, 0, {0, 1, 2});
  Fill(kNormal, 1, {3});
  doc_->BuildTemplateClassList();
  doc_->SetSelectedTemplateRow(0);
  doc_->SetDisplayMode(DisplayMode::kTemplateBeats);
  EXPECT_TRUE(doc_->IsBeatInSelectedTemplateClass(1));
  EXPECT_FALSE(doc_->IsBeatInSelectedTemplateClass(3));
  EXPECT_FALSE(doc_->IsBeatInSelectedTemplateClass(99));
  // A beat with a pending relabel counts as selected although no class list holds it yet.
  doc_->GetPendingRelabels().push_back({TQRSComplex(300, kClassNormal), 3, document::kUndoChanged});
  EXPECT_TRUE(doc_->IsBeatInSelectedTemplateClass(3));
  // The list of normal class 0 still holds beat 1; its new class alone takes it out of the
  // selection.
  doc_->GetQRSList().SetClass(1, kClassUser);
  EXPECT_FALSE(doc_->IsBeatInSelectedTemplateClass(1)) << "no template family for that class";
  doc_->SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_FALSE(doc_->IsBeatInSelectedTemplateClass(0));
}

// The document writes what it holds: the rows count the lists as the edits left them, and the
// relabels stay pending for the analysis, which the command runs before it saves.
TEST_F(TemplateRows, ASaveCountsTheRowsAndLeavesPendingRelabelsToTheAnalysis) {
  doc_->GetPendingRelabels().push_back({TQRSComplex(100, kClassNormal), 1, document::kUndoChanged});
  Fill(kNormal, 0, {0, 1, 2});
  doc_->BuildTemplateClassList();
  // The row still says three beats after this; the save has to bring it down to two.
  List(kNormal, 0).RemoveAt(0);

  (void)doc_->StoreToBytes();
  EXPECT_EQ(doc_->GetTemplateClassList()[0].count, 2);
  EXPECT_EQ(List(kNormal, 0).GetSize(), 2);
  EXPECT_EQ(doc_->GetPendingRelabels().size(), 1u);
}

TEST_F(TemplateRows, PacemakerRowsLeaveOutEmptySpecialClasses) {
  doc_->GetRecordingData().pm_classes[0].Append(TPMTemplate(10));
  doc_->GetRecordingData().pm_classes[0].Append(TPMTemplate(20));
  doc_->GetRecordingData().pm_classes[3].Append(TPMTemplate(30));
  doc_->GetRecordingData().pm_current[0] = 5;
  doc_->BuildPMTemplateClassList();
  const auto& rows = doc_->GetPMTemplateClassList();
  ASSERT_EQ(rows.size(), 44u);  // 50 classes, less the six empty special ones
  EXPECT_EQ(rows[0], (TPMTemplateClassEntry{0, 0, 2}));
  EXPECT_EQ(rows[1], (TPMTemplateClassEntry{0, 2, 0}));
  EXPECT_EQ(rows[2], (TPMTemplateClassEntry{0, 3, 1}));
  // A code is the class index plus one. The gaps at 2, 5, 7 and 10 are four of the six empty
  // special classes; other empty classes keep their rows, as class 2 does.
  const std::vector<int32_t> codes(doc_->GetRecordingData().pm_class_codes.begin(),
                                   doc_->GetRecordingData().pm_class_codes.begin() + 7);
  EXPECT_EQ(codes, (std::vector<int32_t>{1, 3, 4, 6, 8, 9, 11}));
  doc_->UpdatePMTemplateClassCounts();
  // Two templates in class 0 allow the indexes 0 and 1, so 5 is limited to 1.
  EXPECT_EQ(doc_->GetRecordingData().pm_current[0], 1);
}

// An edit that counts how often it is taken back.
class CountedEdit : public CUndoableEdit {
 public:
  explicit CountedEdit(int* undone) : undone_(undone) {}
  void Undo(CZK470Doc&) override { ++*undone_; }

 private:
  // Belongs to the test and must outlive any call of Undo, since the document owns the edit and
  // can hold it for longer.
  int* undone_;
};

// The document keeps the newest edit only: Undo takes back that one, once, and tells the views
// only when asked to; a discarded edit is gone.
TEST_F(TemplateRows, UndoTakesBackTheNewestEditOnce) {
  int first = 0;
  int second = 0;
  EXPECT_FALSE(doc_->CanUndoEdit());
  doc_->BeginEdit(std::make_unique<CountedEdit>(&first));
  // Replaces the first edit without undoing it, which is why its counter stays at 0.
  doc_->BeginEdit(std::make_unique<CountedEdit>(&second));
  EXPECT_TRUE(doc_->CanUndoEdit());
  doc_->SetUndoUpdateFlag(1);
  doc_->UndoEdits();
  // Nothing is left to take back: the counter stays at 1 and the three hints are not sent again.
  doc_->UndoEdits();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(doc_->CanUndoEdit());
  EXPECT_EQ(view_.hints, (std::vector<int>{hint::kDocumentChanged, hint::kEditsChanged, hint::kEditsUndone}));

  view_.hints.clear();
  doc_->BeginEdit(std::make_unique<CountedEdit>(&first));
  // The update flag set for the edit before does not carry over, so this undo is silent.
  doc_->UndoEdits();
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(view_.hints.empty()) << "views are told only when the caller asks";

  doc_->BeginEdit(std::make_unique<CountedEdit>(&first));
  doc_->GetQRSList().EnableUndoLog(true);
  // Discarding drops the edit without calling its Undo and also switches off the undo log of the
  // beat list.
  doc_->DiscardEdits();
  doc_->UndoEdits();
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(doc_->GetQRSList().IsUndoLogEnabled());
}

// The screen the template browser opens on has as many classes as its paging counts.
class TemplateScreen : public doctest::DocFixture {};

TEST_F(TemplateScreen, ItsSizeFollowsTheStoredSetting) {
  struct Case {
    const char* name;
    std::optional<int> stored;
    bool large;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, true}, {"16 classes", 0, false}, {"24 classes", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryProfileStore profile;
    // Written before the document is constructed, because that is when the setting is read. With
    // nothing stored the large screen is the default.
    if (c.stored) profile.WriteInt("Templates", "View", *c.stored);
    SettingsDefaults defaults;
    // This constructor makes folders under its home, so home has to lie in the temporary folder.
    defaults.home = temp_.Path().string();
    const CZK470Doc doc(profile, clock_, defaults);
    EXPECT_EQ(doc.GetLargeTemplateViewFlag(), c.large);
  }
}

}  // namespace
