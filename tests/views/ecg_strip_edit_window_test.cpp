/*
 * Drives a strip window hosted in a test view and checks which edit requests, area messages, hints
 * and settings changes come out. A command or mouse input reaches the window, which asks the
 * scripted strip area what lies under the cursor or click; an edit then goes to the recording
 * sink, and the scripted page area is told afterwards. Both areas and the sink append to one
 * shared log, so a test can read the traffic back as text lines. The fixture builds document,
 * layout, view and sink in that order and then empties the records, so a test sees just what it
 * caused itself. Tests steer the answers by changing the cursor, the cells and the free position
 * between commands.
 */
#include "views/ecg_strip_edit_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/worker.h"
#include "views/area_messages.h"
#include "views/layout_test_nodes.h"
#include "views/strip_recording.h"
#include "views/view_test_fixture.h"
#include "win/frame_window.h"
#include "win/messages.h"
#include "win/popup_menu.h"
#include "win/toolbar_window.h"

namespace {

using Lines = std::vector<std::string>;
using W = CECGStripWnd;

// An area whose answers the test scripts; it logs every message it gets.
class ScriptedNode : public CViewAreaConfig {
 public:
  using Handler =
      std::function<int(const gfx::Rect& rect, uint32_t msg, win::WParam wparam, win::LParam lparam)>;

  // The log is borrowed, not owned, and must outlive the node. In the fixture log_ is declared
  // before list_, which takes over the layout, so it is destroyed later.
  ScriptedNode(std::string name, Lines* log, Handler handler, gfx::Size per_mille)
      : CViewAreaConfig(CPosition{}, {0, 0}, per_mille, true),
        name_(std::move(name)),
        log_(log),
        handler_(std::move(handler)) {}

  std::unique_ptr<CViewArea> CreateArea(CZK470Doc* doc) override;

  const std::string name_;
  Lines* log_;
  Handler handler_;
};

class ScriptedArea : public CViewArea {
 public:
  // The base class gets the same node, but this typed copy of the pointer is what gives OnMessage
  // access to the log and the handler.
  ScriptedArea(ScriptedNode* node, CZK470Doc* doc) : CViewArea(node, doc), node_(node) {}
  int OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) override {
    // A line reads "name message wparam", for example "page 1109 4". The lparam is left out, since
    // for many messages it is a pointer that differs from run to run. Logging comes before the
    // handler, so a message the handler refuses with 0 is still on record.
    node_->log_->push_back(node_->name_ + " " + std::to_string(msg) + " " + std::to_string(wparam));
    return node_->handler_(rect_, msg, wparam, lparam);
  }

 private:
  ScriptedNode* node_;
};

// Defined after ScriptedArea because make_unique needs the complete class.
std::unique_ptr<CViewArea> ScriptedNode::CreateArea(CZK470Doc* doc) {
  return std::make_unique<ScriptedArea>(this, doc);
}

// The edit engine as the tests see it: every request with the manual-edit flag at that moment.
class RecordingSink : public CBeatEditTarget {
 public:
  explicit RecordingSink(Lines* log) : log_(log) {}
  void ExecuteCommand(CZK470Doc&, const TBeatEditRequest& request) override {
    // The request is copied and the flag read during the call itself. Reading the flag after the
    // command would miss it, as the tests expect it to be 0 again by then.
    requests.push_back(request);
    manual_flags.push_back(document::Context().edit_mode);
    log_->push_back("edit " + std::to_string(request.command) + " by hand " +
                    std::to_string(document::Context().edit_mode));
  }
  void CheckExampleStrips(CZK470Doc&) override { log_->push_back("check examples"); }

  std::vector<TBeatEditRequest> requests;
  std::vector<int> manual_flags;

 private:
  Lines* log_;
};

// The hints the document sends, with the marks of hint 1010.
class HintRecorder : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject* object) override {
    hints.push_back(hint);
    // A hint without a counts table leaves marks as the last table set it, so marks can be older
    // than the newest entry in hints.
    if (const auto* counts = dynamic_cast<const TCountsHint*>(object)) marks = counts->marks;
  }
  std::vector<int> hints;
  TCountsHint::Table marks{};
};

// A view that offers every command to all of its windows, as the program's main view does.
class RoutingView : public viewstest::TestView {
 public:
  using TestView::TestView;
  bool OnCmdMsg(win::CommandMessage& message) override {
    // The child windows get the command before the view's own handling, and the first one that
    // takes it ends the routing. This is how a command given to the view can reach the strip
    // window below it.
    if (win::OfferToChildren(*this, message)) return true;
    return TestView::OnCmdMsg(message);
  }
};

// One label cell of the fake strip: its x span in the strip window and what it names.
struct Cell {
  // The span is half open: left belongs to the cell, right does not.
  int left;
  int right;
  int index;
  int position;
  int code;
};

// With cells 24 pixels wide, a spacing of 80 leaves 56 free pixels between neighbours. The tests
// use BeatX(i) + 40, the middle of that gap, as a place without a beat: 400 lies between the cells
// 348 to 372 and 428 to 452.
constexpr int kBeatSpacing = 80;
constexpr int kBeatCount = 10;

// A main strip window over a two-minute recording whose beats the test places: beat i lies at
// sample 1000 + 500 i and its label cell spans x 40 + 80 i +- 12 in the window. A fake strip area
// answers the cursor and hit-test messages from those cells, and a fake beat page sits at the root.
class StripEditWindowTest : public testing::Test {
 protected:
  // Queue and window registry are reset before anything is built, so nothing left by an earlier
  // test can reach this one. The recording's own beats and events are removed too, because the
  // tests rely on beat indexes 0 to 9 and on an event list that starts empty.
  void SetUp() override {
    platform::UiThreadQueue().Reset();
    win::Windows().Reset();
    win::Windows().SetClock(&clock_);
    CZK470Doc& doc = recording_.Doc();
    doc.GetQRSList().RemoveAll();
    doc.GetEventList().RemoveAll();
    for (int i = 0; i < kBeatCount; ++i) {
      doc.GetQRSList().Append(TQRSComplex(BeatPosition(i), kClassNormal, kPriorNeverEdited));
      beat_cells_.push_back({BeatX(i) - 12, BeatX(i) + 12, i, BeatPosition(i), kClassNormal});
    }
    doc.AddView(&hints_);

    auto layout = std::make_unique<viewstest::TestLayout>(&events_);
    auto window_node = std::make_unique<CECGStripWindowConfig>(CPosition{}, gfx::Size{300, 100},
                                                               gfx::Size{1000, 1000}, false);
    window_node->AddChild(std::make_unique<ScriptedNode>(
        "strip", &log_,
        [this](const gfx::Rect& rect, uint32_t msg, win::WParam wparam, win::LParam lparam) {
          return Strip(rect, msg, wparam, lparam);
        },
        gfx::Size{1000, 1000}));
    // The raw pointer is taken before the move. Moving the unique_ptr hands on ownership but
    // leaves the node where it is, so the pointer stays good while list_ holds the layout.
    window_node_ = window_node.get();
    layout->AddChild(std::move(window_node));
    layout->AddChild(std::make_unique<ScriptedNode>(
        "page", &log_,
        [this](const gfx::Rect&, uint32_t msg, win::WParam wparam, win::LParam lparam) {
          return Page(msg, wparam, lparam);
        },
        gfx::Size{0, 0}));
    list_.Add(std::move(layout));
    view_ = std::make_unique<RoutingView>(&doc, &list_, &events_);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, 1000, 300}, win::kWsVisible));
    // Work that creation left queued runs here, ahead of the clearing below. Otherwise it could
    // run inside a test and add lines to its log.
    win::Windows().RunPending();
    window_ = dynamic_cast<W*>(dynamic_cast<CWindowArea*>(window_node_->GetArea())->GetHostedWindow());
    ASSERT_NE(window_, nullptr);
    window_->SetEditTarget(&sink_);
    log_.clear();
    hints_.hints.clear();
  }

  // The recorder leaves the document first, then the view goes while its configuration list still
  // exists, and the registry and the queue are emptied last.
  void TearDown() override {
    recording_.Doc().RemoveView(&hints_);
    view_.reset();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
  }

  static int BeatX(int i) { return 40 + kBeatSpacing * i; }
  static int BeatPosition(int i) { return 1000 + 500 * i; }

  // Searches the cells in the order they were added, so the first of two overlapping cells wins. A
  // miss leaves the record untouched, which lets the caller try other cells or fill in a free
  // position. With beat 4 at 348 to 372, x 348 hits and x 372 misses.
  static bool Hit(const std::vector<Cell>& cells, CHitRecord& hit, bool pacemaker_only) {
    for (const Cell& cell : cells) {
      if (hit.x < cell.left || hit.x >= cell.right || (pacemaker_only && cell.code != kClassPaceMaker))
        continue;
      hit.kind = CHitRecord::kBeat;
      hit.index = cell.index;
      hit.position = SamplePos(cell.position);
      return true;
    }
    return false;
  }

  // Plays the strip area. A return of 1 means the message was answered and 0 that it was not
  // taken; results go back through the pointer in lparam, whose type depends on the message.
  int Strip(const gfx::Rect& rect, uint32_t msg, win::WParam wparam, win::LParam lparam) {
    switch (msg) {
      case areamsg::kStripCursorX:
        *reinterpret_cast<int*>(lparam) = cursor_x_;
        return 1;
      // Ten milliseconds per pixel, so a cursor at x 360 reports 3600. The factor makes a time
      // distinguishable from a pixel position in the expectations.
      case areamsg::kStripCursorTimeMs:
        *reinterpret_cast<int*>(lparam) = cursor_x_ * 10;
        return 1;
      case areamsg::kLeftButtonDown: {
        const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
        // A click outside the area is still answered but leaves the cursor where it was.
        if (rect.Contains(*point)) cursor_x_ = point->x;
        return 1;
      }
      case areamsg::kBeatAtPoint:
      case areamsg::kEventAtPoint:
      case areamsg::kPacemakerEventAtPoint: {
        auto& hit = *reinterpret_cast<CHitRecord*>(lparam);
        // A point outside the strip is answered with position -1 and without touching kind or
        // index. The caller has to look at the position, since the return value is 1 here as well.
        if (!rect.Contains({hit.x, hit.y})) {
          hit.position = SamplePos(-1);
          return 1;
        }
        // Beat cells come first for a beat query, so a beat hides an event label at the same x.
        // Event cells are searched for the two event queries, and for a beat query just when
        // wparam names the user marker command. The pacemaker query skips event cells of other
        // classes.
        if (msg == areamsg::kBeatAtPoint && Hit(beat_cells_, hit, false)) return 1;
        if ((msg != areamsg::kBeatAtPoint || wparam == W::kCmdUserMarker) &&
            Hit(event_cells_, hit, msg == areamsg::kPacemakerEventAtPoint))
          return 1;
        // No label was hit. The position reported is the one the test chose, whatever x was asked,
        // and index -1 says there is no beat or event.
        hit.kind = CHitRecord::kFreePosition;
        hit.index = -1;
        hit.position = SamplePos(free_position_);
        return 1;
      }
      case areamsg::kCaliper:
        // The fake switches the document's caliper state itself, so a second caliper command
        // starts from the changed state.
        recording_.Doc().GetViewFields().caliper = recording_.Doc().GetViewFields().caliper != 0 ? 0 : 1;
        return 1;
      case W::kCmdNextPage:
      case W::kCmdPreviousPage:
        return 1;
      default:
        return 0;
    }
  }

  int Page(uint32_t msg, win::WParam wparam, win::LParam lparam) {
    // With page_answers_ off each message is refused, as if no beat page could tell its geometry.
    // The log still shows the messages.
    if (!page_answers_) return 0;
    switch (msg) {
      case areamsg::kBeatPageRows:
        *reinterpret_cast<int*>(lparam) = 5;
        return 1;
      case areamsg::kBeatPageColumns:
        *reinterpret_cast<int*>(lparam) = 4;
        return 1;
      // 401 and 253 do not divide evenly by 4 columns and 5 rows. The cells expected later are 100
      // by 50 pixels, so the leftover pixels must be dropped per cell before the offset is
      // multiplied up.
      case areamsg::kBeatPageRect:
        *reinterpret_cast<gfx::Rect*>(lparam) = {0, 0, 401, 253};
        return 1;
      case areamsg::kBeatPageOpenAt: {
        const auto* offset = reinterpret_cast<const COffsetParam*>(lparam);
        // The offset sits behind the lparam pointer, which the area's own log line omits, so it
        // gets a line of its own.
        log_.push_back("offset " + std::to_string(offset->x) + "," + std::to_string(offset->y));
        return 1;
      }
      default:
        return 0;
    }
  }

  CZK470Doc& Doc() { return recording_.Doc(); }
  // A failed ASSERT in this helper returns from the helper, not from the test that called it. The
  // streamed id tells which command failed.
  void Execute(int id) { ASSERT_TRUE(win::ExecuteCommand(*window_, id)) << id; }
  // A command for which no enabled state was set gives an empty optional and counts as disabled.
  bool Enabled(int id) { return win::UpdateCommand(*window_, id).Enabled().value_or(false); }
  // Compares the beginning of the line as text, so a shortened number works as a group: "page
  // 4110" picks up both 41101 and 41102. The order of the log is kept.
  Lines Logged(const std::string& prefix) const {
    Lines out;
    for (const std::string& line : log_)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  platform::ManualClock clock_;
  viewstest::StripRecording recording_;
  viewstest::EventLog events_;
  Lines log_;
  RecordingSink sink_{&log_};
  HintRecorder hints_;
  std::vector<Cell> beat_cells_;
  std::vector<Cell> event_cells_;
  // Tests start with the cursor on beat 4, at x 360 and sample 3000.
  int cursor_x_ = BeatX(4);
  // Differs from all beat positions, which run from 1000 to 5500, so a request at a free place
  // cannot be mistaken for one on a beat.
  int free_position_ = 7777;
  bool page_answers_ = true;
  CViewConfigurations list_;
  CECGStripWindowConfig* window_node_ = nullptr;
  std::unique_ptr<RoutingView> view_;
  W* window_ = nullptr;
};

// Goes through the edit commands with the cursor on beat 4 and compares the whole request. The
// class choice is the one case with direct 0 and command 0; the others pass their own id. Deleting
// and marking a range start run without the manual-edit flag.
TEST_F(StripEditWindowTest, EveryEditCommandSendsItsRequestThenTellsTheBeatPage) {
  struct Case {
    const char* name;
    int command;
    int direct;
    int want_command;
    int by_hand;
  };
  constexpr Case kCases[] = {
      {"class choice", W::kCmdClassChoice, 0, 0, 1},
      {"normal", W::kCmdNormal, 1, W::kCmdNormal, 1},
      {"VES", W::kCmdVES, 1, W::kCmdVES, 1},
      {"SVES", W::kCmdSVES, 1, W::kCmdSVES, 1},
      {"artefact", W::kCmdArtefact, 1, W::kCmdArtefact, 1},
      {"delete beat", W::kCmdDeleteBeat, 1, W::kCmdDeleteBeat, 0},
      {"delete event", W::kCmdDeleteEvent, 1, W::kCmdDeleteEvent, 0},
      {"mark range start", W::kCmdMarkRangeStart, 1, W::kCmdMarkRangeStart, 0},
      {"range unlabel", W::kCmdRangeUnlabel, 1, W::kCmdRangeUnlabel, 1},
      {"range VES", W::kCmdRangeVES, 1, W::kCmdRangeVES, 1},
      {"range SVES", W::kCmdRangeSVES, 1, W::kCmdRangeSVES, 1},
      {"range normal", W::kCmdRangeNormal, 1, W::kCmdRangeNormal, 1},
      {"range artefact", W::kCmdRangeArtefact, 1, W::kCmdRangeArtefact, 1},
      {"atrial fibrillation", W::kCmdRangeFibrillation, 1, W::kCmdRangeFibrillation, 1},
      {"atrial flutter", W::kCmdRangeFlutter, 1, W::kCmdRangeFlutter, 1},
  };
  // Marks beat 1 as the start, so the range commands have a range that ends at the cursor's beat
  // 4.
  Doc().GetViewFields().range_start_beat = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    sink_.requests.clear();
    Execute(c.command);
    ASSERT_EQ(sink_.requests.size(), 1u);
    // For beat 4 the request holds x = 40 + 80 * 4 = 360 and position 1000 + 500 * 4 = 3000. No
    // mouse point is involved, so y is the fixed hit height and the key flags are 0. No template
    // class is selected, hence not_in_selected_class is 1.
    TBeatEditRequest want;
    want.window = static_cast<int32_t>(window_->Handle());
    want.x = BeatX(4);
    want.y = W::kCursorHitY;
    want.off_beat = 0;
    want.position = SamplePos(BeatPosition(4));
    want.beat_index = 4;
    want.key_flags = 0;
    want.direct = c.direct;
    want.command = c.want_command;
    want.not_in_selected_class = 1;
    want.beat_class = -1;
    EXPECT_EQ(sink_.requests[0], want);
    // The manual-edit flag is set for the request alone, and the beat page hears of it after.
    EXPECT_EQ(Logged("edit").at(0),
              "edit " + std::to_string(c.want_command) + " by hand " + std::to_string(c.by_hand));
    // Exactly one message per edit is expected, and its 4 equals the beat index in the request.
    EXPECT_EQ(Logged("page 1109"), Lines{"page 1109 4"});
    EXPECT_EQ(document::Context().edit_mode, 0);
  }
}

TEST_F(StripEditWindowTest, RequestsAtAFreePositionOrOutsideTheStrip) {
  // A free position: the request names the sample under the cursor and no beat.
  cursor_x_ = BeatX(4) + 40;
  Execute(W::kCmdVES);
  ASSERT_EQ(sink_.requests.size(), 1u);
  EXPECT_EQ(sink_.requests[0].off_beat, 1);
  EXPECT_EQ(sink_.requests[0].position, SamplePos(free_position_));
  EXPECT_EQ(sink_.requests[0].beat_index, -1);

  // Outside the strip nothing is asked of the engine and nothing is told.
  log_.clear();
  cursor_x_ = -50;
  // The strip answers x -50 with position -1. The command still counts as handled, which Execute
  // asserts, but the request count stays at the 1 from the first half of the test.
  Execute(W::kCmdVES);
  EXPECT_EQ(sink_.requests.size(), 1u);
  EXPECT_TRUE(Logged("page 1109").empty());
}

TEST_F(StripEditWindowTest, ABeatOfTheSelectedTemplateClassKeepsItsEntry) {
  // On the beat page, beat 4 belongs to the selected class: the engine must leave its entry.
  Doc().SetDisplayMode(DisplayMode::kTemplateBeats);
  // Row 0 stands for class 2 of the normal family, and beat index 4 goes into that class's member
  // list below. Selected row, list entry and member list must agree for the beat to count as a
  // member; beat 5 is in no list and serves as the contrast.
  Doc().GetTemplateClassList() = {{TTemplateClassEntry::kFamilyNormal, 2, 1}};
  Doc().SetSelectedTemplateRow(0);
  Doc().GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[2].Append(4);
  Execute(W::kCmdVES);
  cursor_x_ = BeatX(5);
  Execute(W::kCmdVES);
  ASSERT_EQ(sink_.requests.size(), 2u);
  EXPECT_EQ(sink_.requests[0].not_in_selected_class, 0);
  EXPECT_EQ(sink_.requests[1].not_in_selected_class, 1);
}

TEST_F(StripEditWindowTest, OnTheSampleScreenAnEditChecksTheExamplesAndRebuilds) {
  Doc().SetDisplayMode(DisplayMode::kSampleWindows);
  Execute(W::kCmdNormal);
  EXPECT_EQ(Logged("check"), Lines{"check examples"});
  ASSERT_FALSE(hints_.hints.empty());
  // Just the last hint is pinned down; others may come before it.
  EXPECT_EQ(hints_.hints.back(), hint::kDocumentChanged);
}

TEST_F(StripEditWindowTest, CaliperModeDisablesEveryEditButNavigationAndTheBoxes) {
  struct Case {
    int command;
    bool without_caliper;
    bool with_caliper;
  };
  constexpr Case kCases[] = {
      {W::kCmdClassChoice, true, false},
      {W::kCmdNormal, true, false},
      {W::kCmdVES, true, false},
      {W::kCmdSVES, true, false},
      {W::kCmdArtefact, true, false},
      {W::kCmdDeleteBeat, true, false},
      {W::kCmdDeleteEvent, true, false},
      {W::kCmdMarkRangeStart, true, false},
      {W::kCmdRangeUnlabel, true, false},
      {W::kCmdRangeVES, true, false},
      {W::kCmdRangeSVES, true, false},
      {W::kCmdRangeNormal, true, false},
      {W::kCmdRangeArtefact, true, false},
      {W::kCmdRangeFibrillation, true, false},
      {W::kCmdRangeFlutter, true, false},
      {W::kCmdUserMarker, true, false},
      {W::kCmdShowBeatTemplate, true, false},
      {W::kCmdShowPacemakerTemplate, true, false},
      {W::kCmdTakeCursor, true, false},
      {W::kCmdNextPage, true, true},
      {W::kCmdPreviousPage, true, true},
      {W::kCmdCaliper, true, true},
      {W::kCmdRRMode, true, true},
      {W::kCmdRRModeMin, true, true},
      {W::kCmdNothing, true, true},
      // The window has no example slot.
      {CECGSampleWnd::kCmdTakeExample, false, false},
      {CECGSampleWnd::kCmdNextExample, false, false},
  };
  // A beat, a pacemaker event and a marked range at the cursor: everything applies.
  Doc().GetEventList().Append(TEvent(BeatPosition(4), BeatPosition(4), kClassPaceMaker));
  // The event cell covers the same pixels as beat 4's cell. Beat queries still find the beat,
  // because its cells are searched first, while the pacemaker query finds this event, so beat and
  // pacemaker commands both apply at one cursor position.
  event_cells_.push_back({BeatX(4) - 12, BeatX(4) + 12, 0, BeatPosition(4), kClassPaceMaker});
  Doc().GetViewFields().range_start_beat = 1;
  for (const bool caliper : {false, true}) {
    // The state is written straight into the view fields, so this test does not depend on the
    // caliper command working.
    Doc().GetViewFields().caliper = caliper ? 1 : 0;
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message()
                   << "command " << c.command << (caliper ? " caliper on" : " caliper off"));
      EXPECT_EQ(Enabled(c.command), caliper ? c.with_caliper : c.without_caliper);
    }
  }
}

TEST_F(StripEditWindowTest, WhatLiesUnderTheCursorEnablesTheClassCommands) {
  struct Case {
    const char* name;
    int cursor_x;
    int beat_class;
    bool mode17;
    bool want_ves;
    bool want_delete;
    bool want_radio_ves;
  };
  // The table is const rather than constexpr because BeatX is not a constexpr function.
  const Case kCases[] = {
      {"normal beat", BeatX(4), kClassNormal, false, true, true, false},
      {"VES beat has its radio mark", BeatX(4), kClassVES, false, true, true, true},
      {"paced beat is left alone", BeatX(4), kClassPacedBeat, false, false, true, false},
      {"free position inserts", BeatX(4) + 40, kClassNormal, false, true, true, false},
      {"outside the strip", -50, kClassNormal, false, false, false, false},
      {"heart-rate navigator screen", BeatX(4), kClassNormal, true, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    cursor_x_ = c.cursor_x;
    // Class and screen are set anew in each round, so no case inherits them from the one before.
    // The paced beat shows that the two answers are independent: its class may not be changed, yet
    // it may be deleted.
    Doc().GetQRSList().SetClass(4, c.beat_class);
    Doc().SetDisplayMode(c.mode17 ? DisplayMode::kHeartRateNavigator : DisplayMode::kNavigation);
    const win::CmdUI ves = win::UpdateCommand(*window_, W::kCmdVES);
    EXPECT_EQ(ves.Enabled().value_or(false), c.want_ves);
    EXPECT_EQ(ves.Radio().value_or(false), c.want_radio_ves);
    EXPECT_EQ(Enabled(W::kCmdDeleteBeat), c.want_delete);
  }
}

TEST_F(StripEditWindowTest, UserMarkerTogglesAndStepsBackFromTheRecordingEnd) {
  cursor_x_ = BeatX(4) + 40;
  // Sample 5000 is also where beat 8 lies, but the fake strip decides by x, and x 400 is between
  // two cells. The command therefore sees a free position.
  free_position_ = 5000;
  Execute(W::kCmdUserMarker);
  ASSERT_EQ(Doc().GetEventList().GetSize(), 1);
  EXPECT_EQ(Doc().GetEventList().GetAt(0).GetPosition(), 5000);
  EXPECT_EQ(Doc().GetEventList().GetAt(0).GetClass(), kClassUser);
  EXPECT_EQ(hints_.hints, std::vector<int>{hint::kCountsChanged});
  EXPECT_EQ(hints_.marks[kClassUser], 1);
  EXPECT_TRUE(Doc().IsModified());

  // The same place again takes the marker away.
  Execute(W::kCmdUserMarker);
  EXPECT_EQ(Doc().GetEventList().GetSize(), 0);
  // The recorder overwrites marks just when a hint brings a table, so the 1 means that taking the
  // marker away delivered no table with a lower count.
  EXPECT_EQ(hints_.marks[kClassUser], 1);

  // On the last sample of the two minutes the marker goes 7 s earlier; twice there leaves none.
  const int last_sample = 2 * 60 * 125 - 1;
  free_position_ = last_sample;
  Execute(W::kCmdUserMarker);
  ASSERT_EQ(Doc().GetEventList().GetSize(), 1);
  // At 125 samples a second the last sample is 2 * 60 * 125 - 1 = 14999, and 7 s are 875 samples,
  // so the marker lands at 14124.
  EXPECT_EQ(Doc().GetEventList().GetAt(0).GetPosition(), last_sample - 7 * 125);
  // The cursor still reports 14999. The marker at 14124 is found and removed because the step back
  // is applied before looking for an existing marker; searching at 14999 would miss it and add a
  // second one.
  Execute(W::kCmdUserMarker);
  EXPECT_EQ(Doc().GetEventList().GetSize(), 0);
  // None of this went through the engine.
  EXPECT_TRUE(sink_.requests.empty());
}

TEST_F(StripEditWindowTest, UserMarkerKeepsTheEventListInOrder) {
  Doc().GetEventList().Append(TEvent(100, 200, kClassPause));
  Doc().GetEventList().Append(TEvent(9000, 9000, kClassMarker));
  cursor_x_ = BeatX(4) + 40;
  free_position_ = 5000;
  Execute(W::kCmdUserMarker);
  ASSERT_EQ(Doc().GetEventList().GetSize(), 3);
  // 5000 belongs between the events starting at 100 and 9000, so the new marker must be at index 1
  // and not at the end.
  EXPECT_EQ(Doc().GetEventList().GetAt(1).GetPosition(), 5000);
  // A label of an event under the cursor places the marker on that event.
  event_cells_.push_back({BeatX(4) + 30, BeatX(4) + 50, 2, 9000, kClassMarker});
  Execute(W::kCmdUserMarker);
  ASSERT_EQ(Doc().GetEventList().GetSize(), 4);
  // The event cell covers x 400, so the command uses the event's 9000 instead of the free 5000. An
  // event of another class at that sample does not count as the user's marker: nothing is removed,
  // and the new entry goes in behind it.
  EXPECT_EQ(Doc().GetEventList().GetAt(3).GetPosition(), 9000);
  EXPECT_EQ(Doc().GetEventList().GetAt(3).GetClass(), kClassUser);
}

TEST_F(StripEditWindowTest, ARangeAskedFromEitherEndNamesTheSameBeats) {
  std::vector<std::set<int>> ranges;
  for (const auto& [mark, cursor] : {std::pair{2, 7}, std::pair{7, 2}}) {
    Doc().GetViewFields().range_start_beat = mark;
    cursor_x_ = BeatX(cursor);
    sink_.requests.clear();
    Execute(W::kCmdRangeVES);
    ASSERT_EQ(sink_.requests.size(), 1u);
    // A set ignores which end came first. Mark 2 with cursor 7 and mark 7 with cursor 2 both give
    // {2, 7}, provided the window leaves the mark alone and sends the cursor's beat as the other
    // end.
    ranges.push_back({Doc().GetViewFields().range_start_beat, sink_.requests[0].beat_index});
  }
  EXPECT_EQ(ranges[0], ranges[1]);
  EXPECT_EQ(ranges[0], (std::set<int>{2, 7}));
}

TEST_F(StripEditWindowTest, MarkingARangeStoresTheTimeUnderTheCursor) {
  Execute(W::kCmdMarkRangeStart);
  // The cursor is at x 360 and the fake strip reports ten times that, so 3600 is stored.
  EXPECT_EQ(Doc().GetViewFields().range_position, BeatX(4) * 10);
  // The sink just records the request and sets no start beat, so the check mark is still missing.
  // It appears once the test itself writes beat 4, the beat under the cursor, as the start.
  EXPECT_FALSE(win::UpdateCommand(*window_, W::kCmdMarkRangeStart).Check().value_or(0) != 0);
  Doc().GetViewFields().range_start_beat = 4;
  EXPECT_EQ(win::UpdateCommand(*window_, W::kCmdMarkRangeStart).Check().value_or(0), 1);
}

TEST_F(StripEditWindowTest, RightClickMovesTheCursorBeforeTheMenuOpens) {
  const gfx::Point offset = window_->OffsetInTopLevel();
  // Mouse input goes to the top-level view, so the point is given in its coordinates: the strip's
  // x 600 for beat 7 plus the window's offset.
  const gfx::Point at{BeatX(7) + offset.x, 50 + offset.y};
  bool menu_complete = false;
  // The answer must be queued before the mouse input that opens the menu. Its return value is the
  // chosen command. The lambda captures locals by reference, so it has to run before the test
  // ends; the check for zero pending answers confirms that it did.
  win::Windows().QueuePopupAnswer([&](const win::PopupRequest& request) {
    // Every entry of menu 184 is there, whatever applies.
    menu_complete = request.menu != nullptr && request.menu->FindItem(W::kCmdVES) != nullptr &&
                    request.menu->FindItem(W::kCmdRangeFlutter) != nullptr &&
                    request.menu->FindItem(W::kCmdShowPacemakerTemplate) != nullptr;
    EXPECT_EQ(request.screen_point, view_->ClientToScreen(at));
    return W::kCmdVES;
  });
  win::Windows().MouseInput(*view_, win::kWmRButtonDown, at);
  win::Windows().MouseInput(*view_, win::kWmRButtonUp, at);
  win::Windows().RunPending();
  EXPECT_TRUE(menu_complete);
  EXPECT_EQ(win::Windows().PendingPopupAnswers(), 0u);
  ASSERT_EQ(sink_.requests.size(), 1u);
  // The cursor began on beat 4. Beat 7 in the request shows that the right click moved it before
  // the chosen command ran.
  EXPECT_EQ(sink_.requests[0].beat_index, 7);
  EXPECT_EQ(sink_.requests[0].command, W::kCmdVES);
}

TEST_F(StripEditWindowTest, ShiftF10OpensTheMenuInsideTheTopLeftCorner) {
  std::optional<gfx::Point> shown;
  win::Windows().QueuePopupAnswer([&](const win::PopupRequest& request) {
    shown = request.screen_point;
    // Zero closes the menu without choosing a command.
    return 0;
  });
  // F10 without Shift is not consumed and opens no menu, so the queued answer is still there for
  // the next key.
  EXPECT_FALSE(window_->PreTranslateMessage(win::kWmKeyDown, win::kVkF10, 0));
  win::Windows().SetKeyDown(win::kVkShift, true);
  EXPECT_TRUE(window_->PreTranslateMessage(win::kWmSysKeyDown, win::kVkF10, 0));
  // Shift is released before the ASSERT, because a failure there leaves the test at once.
  win::Windows().SetKeyDown(win::kVkShift, false);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, window_->ClientToScreen(gfx::Point{5, 5}));
}

// A menu asked by keys opens over the strip, also where the screen has no room below its corner
// (the strip at the screen's foot): it does not turn over onto the windows above.
TEST_F(StripEditWindowTest, AMenuAskedByKeysStaysOverTheStrip) {
  const gfx::Point corner = window_->ClientToScreen(gfx::Point{5, 5});
  // The screen ends 40 pixels below the corner while the menu is 60 high. Shifted up, the menu
  // spans corner.y - 20 to corner.y + 40 and ends at the screen's foot. Turned over, it would end
  // at corner.y, and the check on the bottom would fail.
  const gfx::Size screen{1000, corner.y + 40};
  for (const int key : {win::kVkF10, win::kVkApps}) {
    SCOPED_TRACE(key);
    std::optional<gfx::Rect> placed;
    win::Windows().QueuePopupAnswer([&](const win::PopupRequest& request) {
      placed = win::PopupMenuRect(request.screen_point, {180, 60}, request.flags, screen);
      return 0;
    });
    // Key input is sent without naming a window, so the strip must have the focus to receive it.
    window_->SetFocus();
    // Shift is held for F10 alone; the menu key works without it. F10 goes in as a system key
    // message, which is how Windows delivers that key.
    win::Windows().SetKeyDown(win::kVkShift, key == win::kVkF10);
    win::Windows().KeyInput(key == win::kVkF10 ? win::kWmSysKeyDown : win::kWmKeyDown, key);
    win::Windows().SetKeyDown(win::kVkShift, false);
    ASSERT_TRUE(placed.has_value());
    EXPECT_LE(placed->top, corner.y);
    EXPECT_EQ(placed->bottom, screen.cy) << "over the strip, down to the screen's foot";
    EXPECT_EQ(placed->left, corner.x);
  }
}

TEST_F(StripEditWindowTest, DoubleClickAsksForTheClassAtTheClickedPoint) {
  const gfx::Point offset = window_->OffsetInTopLevel();
  const gfx::Point at{BeatX(2) + offset.x, 60 + offset.y};
  win::Windows().MouseInput(*view_, win::kWmLButtonDown, at, win::kMkShift);
  win::Windows().MouseInput(*view_, win::kWmLButtonUp, at, win::kMkShift);
  win::Windows().MouseInput(*view_, win::kWmLButtonDblClk, at, win::kMkShift);
  // Press, release and double-click together give a single request, so the plain click sends none.
  // The request carries the clicked y of 60 instead of the fixed height used for commands.
  ASSERT_EQ(sink_.requests.size(), 1u);
  EXPECT_EQ(sink_.requests[0].beat_index, 2);
  EXPECT_EQ(sink_.requests[0].y, 60);
  EXPECT_EQ(sink_.requests[0].key_flags, static_cast<int32_t>(win::kMkShift));
  EXPECT_EQ(sink_.requests[0].direct, 0);
  EXPECT_EQ(sink_.requests[0].command, 0);
  EXPECT_EQ(sink_.manual_flags[0], 1);

  // Not in caliper mode, and never on a paced beat.
  Doc().GetQRSList().SetClass(2, kClassPacedBeat);
  win::Windows().MouseInput(*view_, win::kWmLButtonDblClk, at);
  // Back to normal, so that caliper mode is the one thing that stops the next double-click.
  Doc().GetQRSList().SetClass(2, kClassNormal);
  Doc().GetViewFields().caliper = 1;
  win::Windows().MouseInput(*view_, win::kWmLButtonDblClk, at);
  EXPECT_EQ(sink_.requests.size(), 1u);
}

TEST_F(StripEditWindowTest, ShowingTheTemplateClassOfABeat) {
  // Row 20 holds beat 4 as member 37; rows of no family come first.
  std::vector<TTemplateClassEntry> rows(20, TTemplateClassEntry{-1, -1, 0});
  rows.push_back({TTemplateClassEntry::kFamilyVES, 3, 40});
  Doc().GetTemplateClassList() = rows;
  TTemplateList& list = Doc().GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyVES)[3];
  // Beat 4 stands at member index 37 alone. The fillers 1000 to 1039 are no beat indexes of this
  // recording, so beat 6, used at the end, belongs to no class.
  for (int j = 0; j < 40; ++j) list.Append(j == 37 ? 4 : 1000 + j);

  // From another screen: the beat page opens on the class's page at the beat. With pages of 24
  // rows row 20 is on the first, with 16 on the second.
  Doc().GetSettings().SetInt(SettingKey::kTemplatesView, 1);
  Execute(W::kCmdShowBeatTemplate);
  // The first row of a page is the row divided by the page size, rounded down, times the page
  // size: 20 / 24 * 24 = 0 here, and 20 / 16 * 16 = 16 for the smaller page below.
  EXPECT_EQ(Doc().GetFirstVisibleTemplateRow(), 0);
  // The command above switched to the beat page. Going back to another screen makes the next call
  // take the route that changes screens again.
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  hints_.hints.clear();
  Doc().GetSettings().SetInt(SettingKey::kTemplatesView, 0);
  Execute(W::kCmdShowBeatTemplate);
  EXPECT_EQ(Doc().GetSelectedTemplateRow(), 20);
  EXPECT_EQ(Doc().GetTemplateCursorRow(), 20);
  EXPECT_EQ(Doc().GetFirstVisibleTemplateRow(), 16);
  EXPECT_EQ(Doc().GetViewFields().pending_beat_in_class, 37);
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kTemplateBeats);
  EXPECT_EQ(hints_.hints, std::vector<int>{hint::kTemplateBeatsChosen});

  // On the beat page (5 rows of 4): page row 5, cell (1, 4) of 100 x 50 pixels.
  hints_.hints.clear();
  // Moves the selection away, so that the 20 expected below must come from the command and not
  // from the previous step.
  Doc().SetSelectedTemplateRow(0);
  Execute(W::kCmdShowBeatTemplate);
  EXPECT_EQ(Doc().GetSelectedTemplateRow(), 20);
  // A page has 5 * 4 = 20 cells. Member 37 is on the second page, which starts at row 5, and 37 -
  // 20 = 17 is row 4, column 1 there. That gives the offset 1 * 100, 4 * 50.
  EXPECT_EQ(Logged("page 1102"), Lines{"page 1102 5"});
  EXPECT_EQ(Logged("offset"), Lines{"offset 100,200"});
  // The beat page is already showing, so the class is opened by area messages and the document
  // sends no hint.
  EXPECT_TRUE(hints_.hints.empty());

  // Without a beat page that tells its geometry there is no page to open.
  log_.clear();
  page_answers_ = false;
  Execute(W::kCmdShowBeatTemplate);
  EXPECT_TRUE(Logged("page 1102").empty());
  // The class row is chosen even though the page could not be opened.
  EXPECT_EQ(Doc().GetSelectedTemplateRow(), 20);
  page_answers_ = true;

  // A beat of no class changes nothing.
  log_.clear();
  cursor_x_ = BeatX(6);
  Execute(W::kCmdShowBeatTemplate);
  EXPECT_TRUE(Logged("page 1102").empty());
}

TEST_F(StripEditWindowTest, ShowingThePacemakerClassOfASpike) {
  Doc().GetEventList().Append(TEvent(BeatPosition(4), BeatPosition(4), kClassPaceMaker));
  event_cells_.push_back({BeatX(4) - 12, BeatX(4) + 12, 0, BeatPosition(4), kClassPaceMaker});
  TPMTemplateList& pm_class = Doc().GetRecordingData().pm_classes[20];
  pm_class.Append(TPMTemplate(10));
  // The spike's template is the second member, so the current index expected at the end is 1 and
  // differs from the first member's 0. The match is by sample position, 3000 for beat 4.
  pm_class.Append(TPMTemplate(BeatPosition(4)));
  Execute(W::kCmdShowPacemakerTemplate);
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kPacemakerTemplates);
  EXPECT_EQ(hints_.hints, std::vector<int>{hint::kPacemakerTemplateChosen});
  // Slot 1 of the row state holds the chosen row and slot 0 the first row of its page. The row
  // number depends on the class list the program builds, so the test looks up the class through
  // the row instead of fixing a number.
  const int row = Doc().GetPMRowState()[1];
  // A negative row would turn into a huge index in the cast below, so the test stops here first.
  ASSERT_GE(row, 0);
  EXPECT_EQ(Doc().GetPMTemplateClassList().at(static_cast<size_t>(row)).class_index, 20);
  EXPECT_EQ(Doc().GetPMRowState()[0], row / W::kPacemakerPageRows * W::kPacemakerPageRows);
  EXPECT_EQ(Doc().GetRecordingData().pm_current[20], 1);
}

TEST_F(StripEditWindowTest, ZoomStepsTheStripScaleAndTheSampleScaleFollows) {
  struct Case {
    const char* name;
    int command;
    SettingKey zoom;
    SettingKey sample;
    int from;
    int want;
  };
  constexpr Case kCases[] = {
      {"faster", W::kCmdFaster, SettingKey::kResZoomSpeed, SettingKey::kResSampleSpeed, 1, 2},
      {"faster at the top", W::kCmdFaster, SettingKey::kResZoomSpeed, SettingKey::kResSampleSpeed, 2, 2},
      {"slower", W::kCmdSlower, SettingKey::kResZoomSpeed, SettingKey::kResSampleSpeed, 1, 0},
      {"larger", W::kCmdLarger, SettingKey::kResZoomAmplitude, SettingKey::kResSampleAmplitude, 0, 1},
      {"smaller at the bottom", W::kCmdSmaller, SettingKey::kResZoomAmplitude,
       SettingKey::kResSampleAmplitude, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsStore& settings = Doc().GetSettings();
    settings.SetInt(c.zoom, c.from);
    // Starting the sample scale at 1 shows whether it was written: at the ends the zoom is 2 or 0,
    // and the 1 must survive.
    settings.SetInt(c.sample, 1);
    log_.clear();
    hints_.hints.clear();
    // Called directly rather than through Execute, so the result is not asserted; at either end of
    // the scale just the absence of any change matters.
    win::ExecuteCommand(*window_, c.command);
    EXPECT_EQ(settings.Int(c.zoom), c.want);
    const bool changed = c.want != c.from;
    EXPECT_EQ(settings.Int(c.sample), changed ? c.want : 1);
    EXPECT_EQ(Logged("strip " + std::to_string(c.command)).size(), changed ? 1u : 0u);
    EXPECT_EQ(hints_.hints, changed ? std::vector<int>{hint::kDisplaySettings} : std::vector<int>{});
  }
  // The strip's scale: 30 px/cm x 50 mm/s and x 20 mm/mV.
  Doc().GetSettings().SetInt(SettingKey::kResZoomSpeed, 2);
  Doc().GetSettings().SetInt(SettingKey::kResZoomAmplitude, 2);
  // The settings were written directly, so the window has to read them again. 30 px/cm is 3 px/mm,
  // which gives 3 * 50 = 150 pixels per second and 3 * 20 = 60 pixels per mV.
  window_->UpdateScale();
  EXPECT_DOUBLE_EQ(window_->GetPixelsPerSecond(), 150.0);
  EXPECT_DOUBLE_EQ(window_->GetPixelsPerMV(), 60.0);
}

TEST_F(StripEditWindowTest, ChannelBandsOverlapByOneAndAHalfCentimetres) {
  document::Context().g_RecordingChannels.count = 3;
  // Three channels share 300 pixels, 100 each. At 30 px/cm, 1.5 cm are 45 pixels, added above and
  // below: the middle band runs from 100 - 45 = 55 to 200 + 45 = 245. The outer bands are cut at
  // the window's edges, 0 and 300.
  window_->LayoutChannelBands({0, 0, 500, 300});
  const std::vector<gfx::Rect>& bands = window_->ChannelBands();
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0], (gfx::Rect{0, 0, 500, 145}));
  EXPECT_EQ(bands[1], (gfx::Rect{0, 55, 500, 245}));
  EXPECT_EQ(bands[2], (gfx::Rect{0, 155, 500, 300}));
}

// The two caliper commands log 1 and then 0 because the fake strip switches the document's state
// in between. Both RR commands must reach the page area as well as the strip.
TEST_F(StripEditWindowTest, BoxesAndCaliperGoDownTheTree) {
  Execute(W::kCmdRRMode);
  Execute(W::kCmdRRModeMin);
  Execute(W::kCmdCaliper);
  Execute(W::kCmdCaliper);
  Execute(W::kCmdNextPage);
  Execute(W::kCmdTakeCursor);
  // The caliper message carries the state it switches to.
  EXPECT_EQ(Logged("strip"), (Lines{"strip 41101 0", "strip 41102 0", "strip 32957 1", "strip 32957 0",
                                    "strip 32783 0", "strip 32823 0"}));
  EXPECT_EQ(Logged("page 4110"), (Lines{"page 41101 0", "page 41102 0"}));
}

TEST_F(StripEditWindowTest, ToolbarCarriesTheStripCommands) {
  auto* bar = dynamic_cast<win::ToolBarWindow*>(window_node_->GetToolBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDlgCtrlID(), W::kToolBarId);
  std::vector<int> ids;
  for (size_t i = 0; i < bar->Model().Count(); ++i) ids.push_back(bar->Model().At(i).id);
  // The zeros are entries without a command that divide the buttons into three groups. The
  // comparison fixes the order as well as the set of ids.
  EXPECT_EQ(ids, (std::vector<int>{W::kCmdTakeCursor, W::kCmdUserMarker, 0, W::kCmdSlower, W::kCmdFaster, 0,
                                   W::kCmdLarger, W::kCmdSmaller}));
}

TEST_F(StripEditWindowTest, WithoutAnEditTargetEditsDoNothing) {
  window_->SetEditTarget(nullptr);
  for (const int command : {W::kCmdClassChoice, W::kCmdVES, W::kCmdDeleteBeat, W::kCmdMarkRangeStart}) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(Enabled(command));
  }
  // The command still counts as handled, but without a target no request is made, the page is not
  // told and the manual-edit flag stays 0.
  Execute(W::kCmdVES);
  EXPECT_TRUE(Logged("page 1109").empty());
  EXPECT_EQ(document::Context().edit_mode, 0);
}

}  // namespace
