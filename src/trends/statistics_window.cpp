/*
 * Runs the statistics window around the tables: the day buttons, the keys and the record of which
 * tab and day are chosen. A day command stores the day and broadcasts it to the areas, where the
 * table area refills its hourly grids. The tab window reports a chosen tab through WindowProc.
 * Both paths end in RefreshBar, which has the buttons' states worked out again from current_tab_
 * and selected_day_.
 */
#include "trends/statistics_window.h"

#include <algorithm>

#include "common/table_tab_wnd.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "trends/statistics_grids.h"
#include "views/area_messages.h"
#include "views/navigation_window.h"
#include "views/text_toolbar.h"
#include "win/tab_window.h"
#include "win/toolbar_window.h"

namespace {

// The bar has no pictures of its own: each button shows its day, a separator between every two.
constexpr win::TextToolBarWindow::ButtonText kDayRows[] = {
    {CStatisticsWnd::kCmdDay1, "1"},     {0, ""}, {CStatisticsWnd::kCmdDay1 + 1, "2"},  {0, ""},
    {CStatisticsWnd::kCmdDay1 + 2, "3"}, {0, ""}, {CStatisticsWnd::kCmdAllDays, "1-3"},
};

}  // namespace

std::unique_ptr<CAreaWnd> CStatisticsWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CStatisticsWnd>(this, document);
}

CStatisticsWnd::CStatisticsWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  // The last argument is the length in minutes the recording must exceed. With 1500 minutes days 1
  // and 2 can be chosen but not day 3, and with exactly 1440 only day 1 and the button for all
  // days.
  AddDayCommand(kCmdDay1, 0, 0);
  AddDayCommand(kCmdDay1 + 1, 1, 1440);
  AddDayCommand(kCmdDay1 + 2, 2, 2880);
  AddDayCommand(kCmdAllDays, kAllDays, 0);

  AddPositionJumpCommands();
}

CStatisticsWnd::~CStatisticsWnd() {
  // A position chosen in the tables is in view when the next layout opens.
  if (CZK470Doc* doc = GetDocument()) doc->AdjustTimeSpanToPosition(false);
}

// Registers the action and the state of one button under the same id. The lambdas keep copies of
// the day and the limit.
void CStatisticsWnd::AddDayCommand(int id, int day, int more_than_minutes) {
  AddCommand(id, [this, day] {
    // Stored before RefreshBar, because the update handler compares against it.
    selected_day_ = day;
    GetConfig()->BroadcastAll(statmsg::kSelectDay, static_cast<win::WParam>(day), 0);
    RefreshBar();
  });
  AddUpdate(id, [this, day, more_than_minutes](win::CmdUI& ui) {
    const CZK470Doc* doc = GetDocument();
    // The summary on tab 0 does not depend on the day, so its buttons are disabled there.
    // selected_day_ is kept and is marked again on return to an hourly tab.
    const bool hourly_tab = current_tab_ == 1 || current_tab_ == 2;
    const bool long_enough = doc != nullptr && doc->GetRecordingMinutes() > more_than_minutes;
    if (hourly_tab && long_enough) {
      ui.Enable(true);
      ui.SetRadio(selected_day_ == day);
    } else {
      ui.Enable(false);
      ui.SetCheck(2);
    }
  });
}

std::unique_ptr<win::Window> CStatisticsWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                           int* dock_bar) {
  const platform::ScopedExeResources exe;
  auto bar = CreateTextToolBar(frame, *this, {.rows = kDayRows, .bar_id = kToolBarId, .title = "Table View"},
                               dock_bar);
  // The caller receives ownership of the bar, so only its handle is kept here.
  if (bar != nullptr) bar_handle_ = bar->Handle();
  return bar;
}

void CStatisticsWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  GetConfig()->BroadcastAll(areamsg::kCaliper, 1, 0);
}

void CStatisticsWnd::RefreshBar() {
  // Looked up anew each time. If the lookup yields no toolbar, the cast gives null and nothing is
  // updated.
  if (auto* bar = dynamic_cast<win::ToolBarWindow*>(win::Window::FromHandle(bar_handle_)))
    bar->UpdateButtons();
}

// The table area starts each layout pass on tab 0 with day 0, and these two fields must agree with
// it.
void CStatisticsWnd::OnLayout(int, int, int, int) {
  current_tab_ = 0;
  selected_day_ = 0;
  RefreshBar();
}

// Passes over a tab window that has no tabs, so TurnTab never divides by a count of zero.
win::TabWindow* CStatisticsWnd::Tabs() const {
  for (win::Window* child : Children()) {
    auto* tabs = dynamic_cast<win::TabWindow*>(child);
    if (tabs != nullptr && tabs->TabCount() > 0) return tabs;
  }
  return nullptr;
}

bool CStatisticsWnd::TurnTab(bool forward) {
  win::TabWindow* tabs = Tabs();
  if (tabs == nullptr) return false;
  const int count = tabs->TabCount();
  // Read before the tab changes, since the switch can affect where the focus is.
  const win::Window* focus = win::Windows().GetFocus();
  const bool in_table = focus != nullptr && focus->IsSelfOrDescendantOf(tabs);
  // Wraps at both ends: with three tabs, back from 0 gives (0 + 2) % 3 = 2 and forward from 2
  // gives 3 % 3 = 0. A negative current tab counts as 0.
  tabs->SelectTabFromUser((std::max(tabs->CurrentTab(), 0) + (forward ? 1 : count - 1)) % count);
  // Keys that were in a table go on in the table now shown.
  if (win::Window* sheet = tabs->Sheet(tabs->CurrentTab()); in_table && sheet != nullptr) sheet->SetFocus();
  return true;
}

bool CStatisticsWnd::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // A Tab key handled below can still arrive as a character. It is swallowed once so that it does
  // not reach the window that now has the focus.
  if (message == win::kWmChar && wparam == '\t' && table_tab_char_pending_) {
    table_tab_char_pending_ = false;
    return true;
  }
  const win::WindowSystem& windows = win::Windows();
  const auto key = static_cast<int>(wparam);
  if (message != win::kWmKeyDown || windows.IsKeyDown(win::kVkMenu))
    return CAreaWnd::PreTranslateMessage(message, wparam, lparam);
  const bool control = windows.IsKeyDown(win::kVkControl);
  // Control with Page Down or Page Up turns the tabs. Without a tab window this returns false and
  // the base class is not asked.
  if (control && (key == win::kVkNext || key == win::kVkPrior)) return TurnTab(key == win::kVkNext);
  win::TabWindow* tabs = Tabs();
  // Shift is not looked at, so Shift+Tab acts like Tab, while Control+Tab is left to the base
  // class.
  if (key != win::kVkTab || control || tabs == nullptr)
    return CAreaWnd::PreTranslateMessage(message, wparam, lparam);
  const win::Window* focus = windows.GetFocus();
  // Tab works as a toggle: from inside the tables this window takes the keys, and from this window
  // they go to the sheet shown. Any other focus is left to the base class.
  if (focus != nullptr && focus != this && focus->IsSelfOrDescendantOf(tabs)) {
    TakeKeys();
  } else if (win::Window* sheet = tabs->Sheet(tabs->CurrentTab()); sheet != nullptr && focus == this) {
    sheet->SetFocus();
  } else {
    return CAreaWnd::PreTranslateMessage(message, wparam, lparam);
  }
  table_tab_char_pending_ = true;
  return true;
}

win::LResult CStatisticsWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == CTableTabWnd::kTabChosenMessage) {
    // The tab number is stored first because the day buttons are enabled by it.
    current_tab_ = static_cast<int>(wparam);
    RefreshBar();
    return 0;
  }
  return CAreaWnd::WindowProc(message, wparam, lparam);
}
