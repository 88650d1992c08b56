#include "views/beat_edit_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/dialogs/beat_edit_dlgs.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "support/hint_log.h"
#include "views/application_session.h"
#include "views/area_messages.h"
#include "views/ecg_strip_edit_window.h"
#include "views/hit_record.h"
#include "views/layout_test_nodes.h"
#include "views/view_test_fixture.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

using W = CECGStripWnd;

// A strip that answers the cursor and the hit tests from markers the test lists.
class TargetStripNode : public CViewAreaConfig {
 public:
  struct Marker {
    int left;
    int right;
    int index;
    int position;
  };
  TargetStripNode() : CViewAreaConfig(CPosition{}, {0, 0}, {1000, 1000}, true) {}
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc* doc) override;

  int cursor_x = 0;
  std::vector<Marker> beats;
  std::vector<Marker> events;
};

class TargetStripArea : public CViewArea {
 public:
  TargetStripArea(TargetStripNode* node, CZK470Doc* doc) : CViewArea(node, doc), node_(node) {}
  int OnMessage(uint32_t msg, win::WParam, win::LParam lparam) override {
    switch (msg) {
      case areamsg::kStripCursorX:
        *reinterpret_cast<int*>(lparam) = node_->cursor_x;
        return 1;
      case areamsg::kBeatAtPoint:
      case areamsg::kEventAtPoint: {
        auto& hit = *reinterpret_cast<CHitRecord*>(lparam);
        const auto& markers = msg == areamsg::kBeatAtPoint ? node_->beats : node_->events;
        for (const auto& m : markers) {
          if (hit.x < m.left || hit.x >= m.right) continue;
          hit.kind = CHitRecord::kBeat;
          hit.index = m.index;
          hit.position = SamplePos(m.position);
          return 1;
        }
        hit.kind = CHitRecord::kFreePosition;
        hit.position = SamplePos(99999);
        return 1;
      }
      default:
        return 0;
    }
  }

 private:
  TargetStripNode* node_;
};

std::unique_ptr<CViewArea> TargetStripNode::CreateArea(CZK470Doc* doc) {
  return std::make_unique<TargetStripArea>(this, doc);
}

class TargetRoutingView : public viewstest::TestView {
 public:
  using TestView::TestView;
  bool OnCmdMsg(win::CommandMessage& message) override {
    if (win::OfferToChildren(*this, message)) return true;
    return TestView::OnCmdMsg(message);
  }
};

// The application session as the edits reach it: counts the ST re-analyses asked for.
class STCountingSession : public views::ApplicationSession {
 public:
  void RunSTAnalysisAfterEdit(CZK470Doc&) override { ++st_runs; }
  int st_runs = 0;
};

// A real strip edit window with the target it starts with: each command travels from the window
// through the target into the editor and back to the document's views.
class BeatEditTargetTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProcessState();
    platform::UiThreadQueue().Reset();
    win::Windows().Reset();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->AddView(&counts_);
    auto layout = std::make_unique<viewstest::TestLayout>(&events_);
    auto window_node = std::make_unique<CECGStripWindowConfig>(CPosition{}, gfx::Size{300, 100},
                                                               gfx::Size{1000, 1000}, false);
    auto strip = std::make_unique<TargetStripNode>();
    strip_ = strip.get();
    window_node->AddChild(std::move(strip));
    CWindowAreaConfig* window_config = window_node.get();
    layout->AddChild(std::move(window_node));
    list_.Add(std::move(layout));
    PlaceBeats(500);
    view_ = std::make_unique<TargetRoutingView>(doc_.get(), &list_, &events_);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, 1000, 300}, win::kWsVisible));
    win::Windows().RunPending();
    window_ = dynamic_cast<W*>(dynamic_cast<CWindowArea*>(window_config->GetArea())->GetHostedWindow());
    ASSERT_NE(window_, nullptr);
    counts_.hints.clear();
  }
  void TearDown() override {
    doc_->RemoveView(&counts_);
    view_.reset();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
    doc_.reset();
    platform::ResetProcessState();
  }

  // Ten normal beats `spacing` samples apart from sample 1000; beat i has its label at x 40 + 80 i
  // (+-12).
  void PlaceBeats(int32_t spacing) {
    doc_->GetQRSList().RemoveAll();
    strip_->beats.clear();
    for (int i = 0; i < 10; ++i) {
      doc_->GetQRSList().Append(TQRSComplex(1000 + spacing * i, kClassNormal));
      strip_->beats.push_back({28 + 80 * i, 52 + 80 * i, i, 1000 + spacing * i});
    }
  }
  void CursorAtBeat(int beat) { strip_->cursor_x = 40 + 80 * beat; }
  void Execute(int id) { ASSERT_TRUE(win::ExecuteCommand(*window_, id)) << id; }

  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  STCountingSession session_;
  views::ScopedApplicationSession installed_{session_};
  std::unique_ptr<CZK470Doc> doc_;
  viewstest::EventLog events_;
  CViewConfigurations list_;
  std::unique_ptr<TargetRoutingView> view_;
  TargetStripNode* strip_ = nullptr;
  W* window_ = nullptr;
  testsupport::HintLog counts_;
};

TEST_F(BeatEditTargetTest, VESCommandAtABeatRelabelsIt) {
  CursorAtBeat(4);
  Execute(W::kCmdVES);
  EXPECT_EQ(doc_->GetQRSList().GetAt(4).GetClass(), kClassVES);
  EXPECT_EQ(doc_->GetQRSList().GetAt(4).GetPriorClass(), kClassNormal);
  EXPECT_EQ(doc_->GetQRSList().GetCounter(kClassVES), 1);
  ASSERT_FALSE(counts_.hints.empty());
  EXPECT_EQ(counts_.hints.front(), hint::kCountsChanged);
  EXPECT_EQ(counts_.marks[kClassVES], 1);
  EXPECT_TRUE(doc_->IsModified());
}

// Off a beat the event under the cursor goes, found through the window's own strip; with no
// marker there nothing goes.
TEST_F(BeatEditTargetTest, DeleteEventFindsTheEventThroughTheWindow) {
  doc_->GetEventList().Append(TEvent(1100, 1200, kClassUser));
  doc_->GetEventList().Append(TEvent(3100, 3200, kClassUser));
  strip_->events = {{400, 420, 1, 3100}};
  strip_->cursor_x = 300;  // no beat, no marker
  Execute(W::kCmdDeleteEvent);
  EXPECT_EQ(doc_->GetEventList().GetSize(), 2);
  strip_->cursor_x = 410;
  Execute(W::kCmdDeleteEvent);
  ASSERT_EQ(doc_->GetEventList().GetSize(), 1);
  EXPECT_EQ(doc_->GetEventList().GetAt(0).GetPosition(), 1100);
}

// Nothing installs the beat dialogs: the class choice at a beat opens the real one, and what the
// user picks there is the beat's new class.
TEST_F(BeatEditTargetTest, ClassChoiceAsksThroughTheBeatDialog) {
  AddBeatEditDialogResources(platform::Resources().ExePack());
  struct Case {
    const char* name;
    int press;  // clicked in the dialog
    int want_class;
  };
  const Case cases[] = {
      {"VES chosen", TBeatEditDlg::kVESId, kClassVES},
      {"cancelled", win::kIdCancel, kClassNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBeats(500);
    int shown = 0;
    win::Windows().SetModalIdleHandler([&](win::Window* modal) {
      auto* dialog = dynamic_cast<win::Dialog*>(modal);
      if (dialog == nullptr) return false;
      shown = dialog->TemplateId();
      dynamic_cast<win::Button*>(dialog->GetDlgItem(c.press))->Click();
      if (c.press != win::kIdCancel) dynamic_cast<win::Button*>(dialog->GetDlgItem(win::kIdOk))->Click();
      return true;
    });
    CursorAtBeat(3);
    EXPECT_TRUE(win::UpdateCommand(*window_, W::kCmdClassChoice).Enabled().value_or(false));
    Execute(W::kCmdClassChoice);
    EXPECT_EQ(shown, TBeatEditDlg::kTemplateId);
    EXPECT_EQ(doc_->GetQRSList().GetAt(3).GetClass(), c.want_class);
  }
}

// A range relabel over a minute asks whether the ST analysis is to run again; Yes leaves it to the
// document's host, No marks the ST results out of date.
TEST_F(BeatEditTargetTest, LongRangeRelabelRunsTheApplicationsSTAnalysis) {
  win::ScriptedPrompt prompt;
  win::ScopedPrompt prompt_guard(prompt);
  struct Case {
    int answer;
    int want_st_runs;
    int want_st_current;
  };
  const Case cases[] = {{win::kIdYes, 1, 1}, {win::kIdNo, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PlaceBeats(static_cast<int32_t>(10 * doc_->GetSampleRate()));
    doc_->GetRecordingData().st_results_current = 1;
    session_.st_runs = 0;
    prompt.ClearLog();
    prompt.QueueAnswer(c.answer);
    CursorAtBeat(1);
    Execute(W::kCmdMarkRangeStart);
    CursorAtBeat(8);
    Execute(W::kCmdRangeVES);
    EXPECT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(session_.st_runs, c.want_st_runs);
    EXPECT_EQ(doc_->GetRecordingData().st_results_current, c.want_st_current);
    EXPECT_EQ(doc_->GetQRSList().GetAt(5).GetClass(), kClassVES);
  }
}

}  // namespace
