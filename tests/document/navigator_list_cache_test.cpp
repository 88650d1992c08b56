/*
 * Checks that the navigator lists a document hands out match lists built afresh from its current
 * state, and when the old ones are dropped. The fixture feeds one document either as an analysis
 * or as a manual edit, both ending in the same view hint. One test compares contents after a table
 * of changes, the next watches ownership through weak pointers, and the last opens two recordings
 * in turn in the same document.
 */
#include "document/navigator_list_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "document/beat_class.h"
#include "document/profile_keys.h"
#include "document/qrs_complex.h"
#include "document/qrs_list.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"

namespace {

constexpr int kVentricular = 15;

// 600 beats 80 to 120 samples apart, every 50th ventricular, one artefact, a marker: rates and NN
// intervals of many values, and beats without either.
std::vector<TQRSComplex> MixedBeats() {
  std::vector<TQRSComplex> beats;
  int32_t at = 0;
  for (int i = 0; i < 600; ++i) {
    // 37 and 41 share no factor, so 41 beats in a row use each remainder from 0 to 40 once: the
    // spacings run 80, 117, 113, 109 and so on, 4100 samples a round.
    at += 80 + (i * 37) % 41;
    const int beat_class = i == 200 ? kClassArtefact : i % 50 == 49 ? kVentricular : kClassNormal;
    beats.emplace_back(at, static_cast<uint8_t>(beat_class));
  }
  return beats;
}

// A document without user interface whose beats come in as an analysis leaves them; rates average
// four intervals.
class NavigatorListCache : public testing::Test {
 protected:
  void SetUp() override {
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    Analyse(MixedBeats());
  }
  // The analysis' end: the edits are gone, the beats replaced, the views told.
  void Analyse(const std::vector<TQRSComplex>& beats) {
    doc_->DiscardEdits();
    // The cases share one document, so the count that the averaging case sets to 1 is put back
    // here; the markers below are assigned, not appended, for the same reason.
    doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 0);
    TQRSList& list = doc_->GetQRSList();
    list.RemoveAll();
    for (const TQRSComplex& beat : beats) list.Append(beat);
    doc_->GetRecordingData().recorder_markers = {30000};
    doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
  }
  // An edit of the beat editor: the change logs on, the change, the views told.
  void Edit(const std::function<void(TQRSList&)>& change) {
    doc_->LogListChanges(true);
    change(doc_->GetQRSList());
    doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
  }

  // Both are handed to the document, so they are declared before it: members are destroyed in
  // reverse order and doc_ goes first.
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_;
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(NavigatorListCache, KeptListsEqualFreshListsAfterEveryChange) {
  struct Case {
    const char* name;
    std::function<void()> change;
    // Runs before the kept lists are fetched, so its effect belongs to the starting state: an edit
    // can be taken back only after the lists have shown it.
    std::function<void()> before_lists = nullptr;
  };
  std::vector<TQRSComplex> reanalysed = MixedBeats();
  // Moving beats 300 to 599 alike lengthens one interval, from beat 299 to beat 300, by 7 samples.
  for (size_t i = 300; i < reanalysed.size(); ++i) reanalysed[i].SetPosition(reanalysed[i].GetPosition() + 7);
  const Case cases[] = {
      {"a new analysis", [&] { Analyse(reanalysed); }},
      {"a normal beat relabelled artefact",
       [this] { Edit([](TQRSList& beats) { beats.SetClass(120, kClassArtefact); }); }},
      {"a normal beat relabelled ventricular",
       [this] { Edit([](TQRSList& beats) { beats.SetClass(121, kVentricular); }); }},
      {"a beat deleted", [this] { Edit([](TQRSList& beats) { beats.RemoveAt(300); }); }},
      {"a beat inserted by hand",
       [this] {
         Edit([](TQRSList& beats) {
           beats.InsertAt(401,
                          TQRSComplex(beats.GetAt(400).GetPosition() + 30, kClassNormal, kPriorInserted));
         });
       }},
      {"a beat inserted by hand ahead of the analysed ones",
       [this] {
         Edit([](TQRSList& beats) { beats.InsertAt(0, TQRSComplex(0, kClassNormal, kPriorInserted)); });
       }},
      {"an edit taken back",
       [this] {
         doc_->GetQRSList().UndoAll();
         doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
       },
       [this] { Edit([](TQRSList& beats) { beats.RemoveAt(10); }); }},
      {"a marker added", [this] { doc_->GetRecordingData().recorder_markers.push_back(45000); }},
      {"the averaging count", [this] { doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 1); }}};
  // The marker and averaging cases send no view hint, so GetNavigatorLists itself has to notice
  // those changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analyse(MixedBeats());
    if (c.before_lists) c.before_lists();
    const std::shared_ptr<const document::NavigatorLists> before = doc_->GetNavigatorLists();
    c.change();
    const document::NavigatorLists fresh = document::NavigatorLists::Build(*doc_);
    // Without this check a change that leaves the lists alone would let stale lists pass the
    // comparison below.
    ASSERT_NE(fresh, *before) << "the change must show in the lists";
    EXPECT_EQ(*doc_->GetNavigatorLists(), fresh);
  }
  // Unchanged, the kept lists are handed out again.
  const std::shared_ptr<const document::NavigatorLists> kept = doc_->GetNavigatorLists();
  doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
  // Shared pointers compare by address, so this asks for the very same object, where the loop
  // compared contents.
  EXPECT_EQ(doc_->GetNavigatorLists(), kept);
}

TEST_F(NavigatorListCache, AnAnalysisBuildsTheListsAnEditLeavesThemToTheFirstCaller) {
  // A weak pointer does not keep the lists alive, so expired() turns true as soon as the last
  // owner lets go of them.
  std::weak_ptr<const document::NavigatorLists> analysed = doc_->GetNavigatorLists();
  Edit([](TQRSList& beats) { beats.SetClass(120, kClassArtefact); });
  EXPECT_FALSE(analysed.expired()) << "an edit builds nothing until asked";
  const std::weak_ptr<const document::NavigatorLists> edited = doc_->GetNavigatorLists();
  EXPECT_TRUE(analysed.expired());
  Analyse(MixedBeats());
  EXPECT_TRUE(edited.expired()) << "the analysis' hint built the new lists";
}

// The recording a document opens comes with its own lists, not those of the one before.
class OpenedNavigatorLists : public doctest::DocFixture {};

TEST_F(OpenedNavigatorLists, EachOpenedRecordingHasItsOwnLists) {
  doctest::RecordingContent first;
  first.beats = MixedBeats();
  doctest::RecordingContent second;
  second.beats = doctest::RegularBeats(500, 40, 90);
  ASSERT_TRUE(doc_->OnOpenDocument(doctest::WriteRecording(clock_, Base("00001"), first, 10)));
  // A copy by value, so the comparison after the second opening still has the first recording's
  // contents.
  const document::NavigatorLists first_lists = *doc_->GetNavigatorLists();
  EXPECT_EQ(first_lists, document::NavigatorLists::Build(*doc_));
  ASSERT_TRUE(doc_->OnOpenDocument(doctest::WriteRecording(clock_, Base("00002"), second, 10)));
  const document::NavigatorLists fresh = document::NavigatorLists::Build(*doc_);
  ASSERT_NE(fresh, first_lists);
  EXPECT_EQ(*doc_->GetNavigatorLists(), fresh);
  EXPECT_EQ(fresh.rate_ten_minute_index.size(), 3u);
}

}  // namespace
