// The screens' controls by the keys alone, on the whole main frame: what a keyboard user reaches
// and presses on the samples, statistics, navigation and main toolbar, and that a step moves only
// what it belongs to. No test here sends a mouse event.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "core/app_fixture.h"
#include "core/core_ids.h"
#include "core/main_frame.h"
#include "core/main_toolbars.h"
#include "core/zk470_view.h"
#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "layouts/event_legend_area.h"
#include "platform/ids.h"
#include "support/test_recordings.h"
#include "trends/statistics_window.h"
#include "trends/trend_command_ids.h"
#include "views/ecg_sample_window.h"
#include "views/navigation_window.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/grid_ctrl.h"
#include "win/toolbar_window.h"

namespace coretest {
namespace screen_keys_test {

namespace ids = core_ids;
namespace fs = std::filesystem;
constexpr int kF3 = win::kVkF1 + 2;

class ScreenKeysTest : public AppTest {
 protected:
  void StartWithAnalysedRecording() {
    const fs::path qrs = MakeAnalysedRecording(Folder("rec") / "00001", 10, 2, {"Anna", "Demo", "1"});
    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
  }
  void ShowScreen(int command) {
    Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(command), 0);
    Pump();
  }
  CViewAreaConfig* Layout() { return GetActiveZK470View()->GetSelector()->GetCurrent(); }
  static void PressWith(int modifier, int key) {
    win::Windows().SetKeyDown(modifier, true);
    win::Windows().PressKey(key);
    win::Windows().SetKeyDown(modifier, false);
  }
  // F6 until the keys are in a window of this class; whether they got there.
  bool F6To(std::string_view class_name) {
    for (size_t i = 0; i <= KeyRound(Layout()).size(); ++i) {
      const CAreaWnd* holder = KeyStopWithKeys(Layout());
      if (holder != nullptr && holder->ClassName() == class_name) return true;
      win::Windows().PressKey(win::kVkF6);
    }
    return false;
  }
  // F6 until the keys are on window; whether they got there.
  bool F6ToWindow(const win::Window* window) {
    for (size_t i = 0; i <= KeyRound(Layout()).size() && win::Windows().GetFocus() != window; ++i)
      win::Windows().PressKey(win::kVkF6);
    return win::Windows().GetFocus() == window;
  }
  // The first event legend of the tree.
  static CEventLegendArea* FindLegend(CViewAreaConfig* node) {
    if (node == nullptr) return nullptr;
    if (auto* legend = dynamic_cast<CEventLegendArea*>(node->GetArea())) return legend;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      if (CEventLegendArea* legend = FindLegend(node->GetChild(i))) return legend;
    }
    return nullptr;
  }
  // Events of the kind at these seconds, in order.
  void AddEvents(int kind, std::initializer_list<int> seconds) {
    TEventList& events = Doc().GetEventList();
    const auto rate = static_cast<int32_t>(Doc().GetSampleRate());
    for (const int s : seconds) {
      const TEvent event(s * rate, s * rate + 2 * rate, static_cast<uint8_t>(kind));
      events.InsertAt(events.FindNextAfter(event, 0), event);
    }
  }
};

// The samples' event kind, the list at the top left, by Tab and the arrows: each step chooses the
// kind the three samples show, and Tab goes on round to the window.
TEST_F(ScreenKeysTest, TheSamplesEventKindIsChosenByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  ShowScreen(cmd::kSampleWindows);
  ASSERT_TRUE(F6To("NavigationWnd"));
  CAreaWnd* navigation = KeyStopWithKeys(Layout());

  windows.PressKey(win::kVkTab);
  auto* list = dynamic_cast<win::ComboBox*>(windows.GetFocus());
  ASSERT_NE(list, nullptr) << "Tab passed the event kind by";
  ASSERT_EQ(list->GetDlgCtrlID(), kEventKindComboId);
  EXPECT_TRUE(navigation->GetArea()->HasFocus()) << "the window's mark went while its list holds the keys";
  const auto& kinds = CEventLegendArea::kListKinds;
  const auto ves = static_cast<int>(std::find(kinds.begin(), kinds.end(), kClassVES) - kinds.begin());
  list->SetCurSel(0);
  for (int i = 0; i < ves; ++i) windows.PressKey(win::kVkDown);
  Pump();
  EXPECT_EQ(list->GetCurSel(), ves);
  for (const int32_t kind : Doc().GetViewFields().sample_kind) EXPECT_EQ(kind, kClassVES);
  windows.PressKey(win::kVkUp);
  Pump();
  for (const int32_t kind : Doc().GetViewFields().sample_kind) EXPECT_EQ(kind, kinds[ves - 1]);
  EXPECT_EQ(windows.GetFocus(), list) << "a choice took the keys away";

  windows.PressKey(win::kVkTab);
  EXPECT_EQ(windows.GetFocus(), navigation) << "Tab did not come back round to the window";
  EXPECT_TRUE(navigation->GetArea()->HasFocus());
  // F6 from the list: the mark goes with the keys.
  windows.PressKey(win::kVkTab);
  ASSERT_EQ(windows.GetFocus(), list);
  windows.PressKey(win::kVkF6);
  EXPECT_NE(KeyStopWithKeys(Layout()), navigation);
  EXPECT_FALSE(navigation->GetArea()->HasFocus()) << "the mark stayed behind";
}

// "Next example" of one sample, pressed on its toolbar by the keys, moves that sample alone: the
// others keep their examples and the strip times they show.
TEST_F(ScreenKeysTest, ANextExampleStepMovesOnlyItsSample) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  AddEvents(kClassPause, {60, 120, 180, 240, 300, 360});
  Doc().GetRecordingData().example_strips[kClassPause] = {60'000, 180'000, 300'000};
  ShowScreen(cmd::kSampleWindows);
  ASSERT_EQ(Doc().GetViewFields().sample_kind[1], kClassPause);
  std::vector<CECGSampleWnd*> samples;
  for (CAreaWnd* stop : KeyStops(Layout())) {
    auto* sample = dynamic_cast<CECGSampleWnd*>(stop);
    if (sample != nullptr && sample->GetSampleSlot() >= 0) samples.push_back(sample);
  }
  ASSERT_EQ(samples.size(), 3u);
  const std::vector<win::Window*> round = KeyRound(Layout());
  const auto second = std::find(round.begin(), round.end(), samples[1]);
  ASSERT_NE(second, round.end());
  ASSERT_NE(std::next(second), round.end());
  auto* bar = dynamic_cast<win::ToolBarWindow*>(*std::next(second));
  ASSERT_NE(bar, nullptr) << "the second sample's toolbar is not in the round";
  const std::array<int32_t, 3> starts_before = Doc().GetViewFields().sample_start_ms;

  ASSERT_TRUE(F6ToWindow(bar));
  for (int i = 0; i < 4 && bar->KeyButton() >= 0 &&
                  bar->Model().At(static_cast<size_t>(bar->KeyButton())).id != CECGSampleWnd::kCmdNextExample;
       ++i)
    windows.PressKey(win::kVkRight);
  ASSERT_GE(bar->KeyButton(), 0);
  ASSERT_EQ(bar->Model().At(static_cast<size_t>(bar->KeyButton())).id, CECGSampleWnd::kCmdNextExample);
  windows.PressKey(win::kVkSpace);
  Pump();

  const auto& examples = Doc().GetRecordingData().example_strips[kClassPause];
  EXPECT_EQ(examples[0], 60'000);
  EXPECT_EQ(examples[1], 240'000) << "the step did not move its own sample";
  EXPECT_EQ(examples[2], 300'000);
  const std::array<int32_t, 3>& starts = Doc().GetViewFields().sample_start_ms;
  EXPECT_EQ(starts[0], starts_before[0]) << "the first sample moved";
  EXPECT_EQ(starts[2], starts_before[2]) << "the third sample moved";
  EXPECT_EQ(starts[1] - starts_before[1], 60'000);
}

// The summary's go-to buttons by the keys: the cursor on one is shown, Space and Return press it.
TEST_F(ScreenKeysTest, TheSummaryJumpButtonsPressByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  ShowScreen(cmd::kStatistics);
  auto* statistics = dynamic_cast<CStatisticsWnd*>(KeyStopWithKeys(Layout()));
  ASSERT_NE(statistics, nullptr);
  windows.PressKey(win::kVkTab);
  auto* grid = dynamic_cast<win::GridCtrl*>(windows.GetFocus());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(statistics->GetCurrentTab(), 0);
  Doc().RecalcHeartRateExtremes(0, 0, 1);
  const struct {
    const char* name;
    int row;
    int key;
    SamplePos (CZK470Doc::*position)() const;
  } kCases[] = {
      {"Min. 1/min by Space", 8, win::kVkSpace, &CZK470Doc::GetHRMinPosition},
      {"Max. 1/min by Return", 10, win::kVkReturn, &CZK470Doc::GetHRMaxPosition},
      {"Shortest RR by Space", 16, win::kVkSpace, &CZK470Doc::GetRRMinPosition},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Ctrl+Home is the main menu's Go to start: plain arrows and Home only.
    windows.PressKey(win::kVkHome);
    for (int i = 0; i < 40 && grid->GetFocusCell().row < c.row; ++i) windows.PressKey(win::kVkDown);
    for (int i = 0; i < 40 && grid->GetFocusCell().row > c.row; ++i) windows.PressKey(win::kVkUp);
    ASSERT_EQ(grid->GetFocusCell().row, c.row);
    ASSERT_EQ(grid->GetFocusCell().column, 1);
    Doc().SetCurrentPosition(Millis{1}, 0);
    windows.PressKey(c.key);
    Pump();
    EXPECT_EQ(Doc().GetCurrentPosition(), Doc().SamplesToMs((Doc().*c.position)()));
    EXPECT_EQ(windows.GetFocus(), grid) << "the press took the keys away";
  }
}

// The longest episode of a kind from the summary's button by the keys, and from the Go to menu's
// entry on any screen: both go to its start.
TEST_F(ScreenKeysTest, TheLongestBigeminyIsReachedFromTheSummaryAndTheGoToMenu) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  const auto rate = static_cast<int32_t>(Doc().GetSampleRate());
  TEventList& events = Doc().GetEventList();
  for (const auto& [start_s, length_s] : {std::pair{100, 5}, std::pair{300, 20}, std::pair{450, 8}}) {
    const TEvent event(start_s * rate, (start_s + length_s) * rate, kClassVBigeminy);
    events.InsertAt(events.FindNextAfter(event, 0), event);
  }
  const Millis longest = Doc().SamplesToMs(SamplePos{300 * rate});
  ShowScreen(cmd::kStatistics);
  windows.PressKey(win::kVkTab);
  auto* grid = dynamic_cast<win::GridCtrl*>(windows.GetFocus());
  ASSERT_NE(grid, nullptr);
  windows.PressKey(win::kVkHome);
  for (int i = 0; i < 40 && grid->GetFocusCell().row < 9; ++i) windows.PressKey(win::kVkDown);
  for (int i = 0; i < 40 && grid->GetFocusCell().column < 6; ++i) windows.PressKey(win::kVkRight);
  ASSERT_EQ(grid->GetFocusCell(), (win::GridCell{9, 6}));
  Doc().SetCurrentPosition(Millis{1}, 0);
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetCurrentPosition(), longest) << "the summary's button";

  ShowScreen(cmd::kNavigation);
  Doc().SetCurrentPosition(Millis{1}, 0);
  const win::CmdUI state = win::UpdateCommand(Frame(), cmd::kGoToLongestVBigeminy, false);
  EXPECT_TRUE(state.Enabled().value_or(false)) << "the menu's entry is greyed";
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kGoToLongestVBigeminy), 0);
  Pump();
  EXPECT_EQ(Doc().GetCurrentPosition(), longest) << "the Go to menu's entry";
}

// The navigation band's kinds by the keys: Up and Down light a legend row, Space switches its kind
// into the selection, and F3 then steps from event to event of that kind (Shift+F3 back).
TEST_F(ScreenKeysTest, TheKeysChooseAKindInTheLegendAndStepThroughItsEvents) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  AddEvents(kClassVBigeminy, {200, 400});
  ShowScreen(cmd::kNavigation);
  Doc().GetNavigationFlags().fill(0);
  ASSERT_TRUE(F6To("NavigationWnd"));
  CEventLegendArea* legend = FindLegend(Layout());
  ASSERT_NE(legend, nullptr);
  const LegendItems& rows = legend->Items();
  const auto bigeminy =
      static_cast<int>(std::find_if(rows.begin(), rows.end(),
                                    [](const auto& row) { return row->GetCode() == kClassVBigeminy; }) -
                       rows.begin());
  ASSERT_LT(bigeminy, static_cast<int>(rows.size()));

  windows.PressKey(win::kVkDown);
  EXPECT_EQ(legend->KeyRow(), 0) << "Down lit no row";
  windows.PressKey(win::kVkUp);
  EXPECT_EQ(legend->KeyRow(), 0) << "Up went above the first row";
  for (int i = 0; i < bigeminy; ++i) windows.PressKey(win::kVkDown);
  ASSERT_EQ(legend->KeyRow(), bigeminy);
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetNavigationFlags()[kClassVBigeminy], 1) << "Space did not choose the lit kind";

  const auto rate = static_cast<int32_t>(Doc().GetSampleRate());
  Doc().SetCurrentPosition(Millis{1000}, 0);
  const struct {
    const char* name;
    bool shift;
    int32_t want_s;
  } kSteps[] = {{"F3", false, 200}, {"F3 again", false, 400}, {"Shift+F3 back", true, 200}};
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.shift) {
      PressWith(win::kVkShift, kF3);
    } else {
      windows.PressKey(kF3);
    }
    Pump();
    EXPECT_EQ(Doc().GetCurrentPosition(), Doc().SamplesToMs(SamplePos{step.want_s * rate}));
  }
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetNavigationFlags()[kClassVBigeminy], 0) << "Space again did not take the kind out";
}

// The main toolbar and the time-span box are in the F6 round after the screen's windows: the bar
// presses by Space, the box chooses a span by the arrows, and F6 goes on round to the screen.
TEST_F(ScreenKeysTest, TheMainToolbarAndTheTimeSpanBoxAreInTheF6Round) {
  // Longer than three hours, so that the box offers a span besides "All".
  const fs::path qrs = MakeAnalysedRecording(Folder("rec") / "00001", 200, 1, {"Anna", "Demo", "1"});
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  win::WindowSystem& windows = win::Windows();
  ShowScreen(cmd::kNavigation);
  clock_.Advance(1000);
  Pump();
  TimeSpanCombo& span = Frame().GetTimeSpanToolBar()->Combo();
  ASSERT_TRUE(span.IsWindowEnabled());
  const std::vector<CAreaWnd*> stops = KeyStops(Layout());
  ASSERT_FALSE(stops.empty());

  ASSERT_TRUE(F6ToWindow(Frame().GetMainToolBar())) << "F6 never reached the main toolbar";
  EXPECT_GE(Frame().GetMainToolBar()->KeyButton(), 0) << "no button lit";
  windows.PressKey(win::kVkF6);
  ASSERT_EQ(windows.GetFocus(), &span) << "F6 passed the time-span box by";
  ASSERT_EQ(CTimeSpanToolBar::GetSelectedSpan(), CTimeSpanToolBar::kSpanAll);
  windows.PressKey(win::kVkDown);
  Pump();
  EXPECT_NE(CTimeSpanToolBar::GetSelectedSpan(), CTimeSpanToolBar::kSpanAll) << "Down chose no span";
  EXPECT_EQ(Doc().GetSpanLength(), 180) << "the view did not take the span";
  windows.PressKey(win::kVkUp);
  Pump();
  EXPECT_EQ(CTimeSpanToolBar::GetSelectedSpan(), CTimeSpanToolBar::kSpanAll);
  EXPECT_EQ(windows.GetFocus(), &span);
  windows.PressKey(win::kVkF6);
  EXPECT_EQ(KeyStopWithKeys(Layout()), stops.front()) << "F6 from the box did not go round";
  PressWith(win::kVkShift, win::kVkF6);
  EXPECT_EQ(windows.GetFocus(), &span) << "Shift+F6 did not come back to the box";
  // Esc on either gives the keys back to the screen's window they came from: Shift+F6 brought
  // them to the box from the first, F6 to the bar from the last (its own bar stands for it).
  windows.PressKey(win::kVkEscape);
  EXPECT_EQ(KeyStopWithKeys(Layout()), stops.front()) << "Esc in the box left the keys away from the screen";
  EXPECT_TRUE(stops.front()->GetArea()->HasFocus());
  ASSERT_TRUE(F6ToWindow(Frame().GetMainToolBar()));
  windows.PressKey(win::kVkEscape);
  EXPECT_EQ(KeyStopWithKeys(Layout()), stops.back()) << "Esc on the bar left the keys away from the screen";
  EXPECT_TRUE(stops.back()->GetArea()->HasFocus());
}

}  // namespace screen_keys_test
}  // namespace coretest
