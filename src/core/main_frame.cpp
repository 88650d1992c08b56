/*
 * Runs the program's main window: it creates the menu bar, two toolbars, status bar and one view,
 * keeps them laid out, and routes commands and keys between them. LoadFrame builds the window, and
 * from then on a timer calls OnIdleUpdate to bring buttons, lock-key panes, title and keyboard
 * focus up to date. Choices from the menu bar and accelerators are posted as kMsgMainMenuCommand
 * and run later from WindowProc. PreTranslateMessage sees keys before the focused window does and
 * shares alt_alone_ and swallow_char_ with its helpers. F6 and Ctrl+Tab move the focus through the
 * screen's windows and the bars, with keys_before_bars_ remembering the way back.
 */
#include "core/main_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/automation_dispatcher.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/splash_window.h"
#include "core/tool_commands.h"
#include "core/zk470_app.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "views/application_session.h"
#include "views/base_view.h"
#include "views/window_area.h"
#include "win/system_metrics.h"

namespace {

namespace ids = core_ids;

// Text beyond 511 characters is cut off. Strings must be passed as c_str(), since the arguments go
// straight to snprintf.
std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// The part of a string before its first line end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The keys a mnemonic can be typed with.
bool IsMenuKey(int key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

}  // namespace

CMainFrame::CMainFrame(CZK470App& app)
    : app_(app),
      main_toolbar_(std::make_unique<CMainToolBar>()),
      time_span_toolbar_(std::make_unique<CTimeSpanToolBar>()),
      menu_bar_(*this, [this](int id) { return MenuImage(id); }) {
  // Commands of the frame: the narrative test, the tool commands and two commands kept enabled
  // without an action.
  AddCommand(cmd::kNarrativeTest, [this] { app_.RunNarrativeTest(); });
  // The document is fetched through a callback at the time of use, so the tool commands do not
  // hold on to a document pointer.
  AddToolCommands(
      {[this](int id, std::function<void()> handler) { AddCommand(id, std::move(handler)); },
       [this](int id, std::function<void(win::CmdUI&)> update) { AddUpdate(id, std::move(update)); }},
      this, [this] { return app_.GetDocument(); });
  // Without a document the mode counts as kNone, so HasNarrativeTest alone decides.
  AddUpdate(cmd::kNarrativeTest, [this](win::CmdUI& ui) {
    const CZK470Doc* doc = app_.GetDocument();
    const DisplayMode mode = doc != nullptr ? doc->GetDisplayMode() : DisplayMode::kNone;
    ui.Enable(mode != DisplayMode::kPdf && mode != DisplayMode::kOnlineEcg && app_.HasNarrativeTest());
  });
  AddCommand(cmd::kOptions, [] {});
  AddCommand(cmd::kSpareFrameEntry, [] {});
  AddUpdate(cmd::kSpareFrameEntry, [](win::CmdUI&) {});
}

CMainFrame::~CMainFrame() {
  // The bars and the view are children: their windows end with the frame's.
  DestroyWindow();
}

// Takes ownership of the view. False means that the frame already had a window or that the frame
// or view could not be created; a frame window whose view failed is destroyed again.
bool CMainFrame::LoadFrame(std::unique_ptr<win::View> view) {
  if (IsWindow()) return false;
  {
    // The title comes from the program's own resources; the scope ends before the menu is loaded.
    platform::ScopedExeResources own;
    frame_title_ = FirstLine(platform::LoadString(ids::kIdsDocumentString));
  }
  if (std::optional<win::Menu> menu = LoadMenuResource(ids::kDocumentResource)) SetMenu(std::move(*menu));
  const gfx::Size screen = win::Windows().ScreenSize();
  // Maximised on the first start and when it closed so; else at its last size, within the screen.
  const platform::ProfileStore& profile = app_.Profile();
  const std::optional<int> stored_width = profile.GetInt(kFrameSection, kFrameWidthKey);
  const std::optional<int> stored_height = profile.GetInt(kFrameSection, kFrameHeightKey);
  // A missing width or height counts as maximised, so the code below can read both values without
  // a further check.
  const bool maximized = profile.GetInt(kFrameSection, kFrameMaximizedKey).value_or(0) != 0 ||
                         !stored_width.has_value() || !stored_height.has_value();
  uint32_t style = win::kWsOverlapped | win::kWsCaption | win::kWsSysMenu;
  gfx::Rect place{0, 0, screen.cx, screen.cy};
  if (maximized) {
    style |= win::kWsMaximize;
  } else {
    // The screen limit is applied last and wins over the minimum of 640 by 480. A stored 1200 by
    // 900 on a 1920 by 1080 screen is centred at left 360, top 90.
    const int width = std::min(std::max(*stored_width, 640), screen.cx);
    const int height = std::min(std::max(*stored_height, 480), screen.cy);
    const int left = std::max(0, (screen.cx - width) / 2);
    const int top = std::max(0, (screen.cy - height) / 2);
    place = {left, top, left + width, top + height};
  }
  if (!Create(nullptr, place, style, 0, frame_title_)) {
    return false;
  }
  // The dock row beside the toolbars shows the face colour, as the framework's dock bars do.
  SetBackground(win::GetSysColor(win::SysColor::kBtnFace));
  view_ = std::move(view);
  if (view_ != nullptr) {
    // The 10 by 10 rectangle is a placeholder; RecalcLayout below gives the view its real place.
    if (!view_->Create(this, {0, 0, 10, 10}, win::kWsChild | win::kWsVisible, ids::kMainViewId)) {
      DestroyWindow();
      return false;
    }
    SetActiveView(view_.get());
  }
  RecalcLayout();
  // Brings the bars and the title up to date at once instead of waiting for the first timer tick.
  OnIdleUpdate();
  SetTimer(kIdleTimerId, kIdleUpdateMs);
  return true;
}

// Builds the bars from top to bottom. Their rectangles here are provisional, since RecalcLayout
// later sets the toolbar widths from what the buttons need.
int CMainFrame::OnCreate() {
  {
    // Toolbars, the status bar and the menu images are the program's own resources.
    platform::ScopedExeResources own;
    const int width = GetClientRect().Width();
    const int bars_top = MenuBarWnd::kHeight;
    (void)main_toolbar_->CreateBar(*this, {0, bars_top, 300, bars_top + ToolBarWnd::kBarHeight});
    main_toolbar_->SetDropDownHandler([this](int id, const gfx::Rect& r) { OnToolbarDropDown(id, r); });
    (void)time_span_toolbar_->CreateBar(*this, {300, bars_top, 450, bars_top + ToolBarWnd::kBarHeight});
    // Esc on the main toolbar or in the time-span box gives the keys back to the screen.
    main_toolbar_->SetKeysBack([this] { GiveKeysBackFromBars(); });
    time_span_toolbar_->Combo().SetKeysBack([this] { GiveKeysBackFromBars(); });
    const int height = GetClientRect().Height();
    // A status bar that cannot be made, or does not accept its panes, stops the creation with -1.
    // A missing toolbar does not: later code asks IsWindow before using one.
    if (!status_bar_.Create(*this, {0, height - CStatusBar::kHeight, width, height}, ids::kStatusBarId) ||
        !status_bar_.SetIndicators({ids::kIndicatorSeparator, ids::kIndicatorViewChannels,
                                    ids::kIndicatorChannels, ids::kIndicatorEngine, ids::kIndicatorCaps,
                                    ids::kIndicatorNum, ids::kIndicatorScroll})) {
      return -1;
    }
    menu_bar_.Create({0, 0, width, MenuBarWnd::kHeight});
    menu_bar_.SetPreparePopup([this](win::Menu& menu) { UpdateRecentFileMenu(menu); });
    // The choice is posted, not run here, so the command starts from the message loop after the
    // menu bar's own handler has returned.
    menu_bar_.SetCommandRoute(&main_menu_route_, [this](int id) {
      PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(id), 0);
    });
    // Menu entries and toolbar buttons share command ids, so a map from id to glyph gives a menu
    // entry the picture of its button.
    for (const ToolbarButtonTemplate& image : FindToolbarResource(ids::kDocumentResource)) {
      menu_images_[image.id] = image.glyph;
    }
  }
  status_bar_.SetPaneText(kPaneMessage, platform::LoadString(ids::kIdsReady));
  if (main_toolbar_->IsWindow()) AddToolBar(main_toolbar_->Model());
  if (time_span_toolbar_->IsWindow()) AddToolBar(time_span_toolbar_->Model());
  CSplashWindow::ShowSplash(this);
  return 0;
}

// The main window pointer is cleared before the quit message is posted. Nothing is posted when a
// quit is already under way or another window has become the main one.
void CMainFrame::OnDestroy() {
  KillTimer(kIdleTimerId);
  if (win::Windows().MainWindow() == this) {
    win::Windows().SetMainWindow(nullptr);
    if (!win::Windows().QuitRequested()) win::Windows().PostQuitMessage(0);
  }
}

// Stacks the menu bar, one row of toolbars, the view and the status bar. Bars without a window
// take no room, so this may be called before all of them exist.
void CMainFrame::RecalcLayout() {
  const gfx::Rect client = GetClientRect();
  int top = 0;
  if (menu_bar_.IsWindow()) {
    menu_bar_.MoveWindow({0, 0, client.right, MenuBarWnd::kHeight});
    top = MenuBarWnd::kHeight;
  }
  int x = 0;
  int bars_bottom = top;
  for (ToolBarWnd* bar :
       {static_cast<ToolBarWnd*>(main_toolbar_.get()), static_cast<ToolBarWnd*>(time_span_toolbar_.get())}) {
    if (bar == nullptr || !bar->IsWindow()) continue;
    // The toolbars stand side by side: each starts where the needed width of the one before it
    // ends.
    const int width = bar->NeededWidth();
    bar->MoveWindow({x, top, x + width, top + ToolBarWnd::kBarHeight});
    x += width;
    bars_bottom = top + ToolBarWnd::kBarHeight;
  }
  int bottom = client.bottom;
  if (status_bar_.IsWindow()) {
    status_bar_.MoveWindow({0, client.bottom - CStatusBar::kHeight, client.right, client.bottom});
    bottom -= CStatusBar::kHeight;
  }
  // In a window too low for all the bars, the maximum keeps the view at height zero instead of
  // giving it a bottom above its top.
  if (view_ != nullptr && view_->IsWindow())
    view_->MoveWindow({0, bars_bottom, client.right, std::max(bars_bottom, bottom)});
  Invalidate();
}

void CMainFrame::OnSize(int, int, int) { RecalcLayout(); }

void CMainFrame::OnTimer(uintptr_t id) {
  if (id == kIdleTimerId) OnIdleUpdate();
}

// Runs on every timer tick and after commands, so its steps must stay cheap and harmless to
// repeat.
void CMainFrame::OnIdleUpdate() {
  UpdateToolBars();
  UpdateKeyIndicators();
  if (main_toolbar_ != nullptr && main_toolbar_->IsWindow()) main_toolbar_->Refresh();
  if (time_span_toolbar_ != nullptr && time_span_toolbar_->IsWindow()) {
    const win::CmdUI span = win::UpdateCommand(*this, cmd::kTimeSpan, false);
    // The combo follows the view's update handler of 33312; without one it offers its spans.
    const bool enable = span.Enabled().value_or(CTimeSpanToolBar::HasSpanChoice());
    // The combo is touched only when its state differs, as this runs again at each tick.
    if (time_span_toolbar_->Combo().IsWindowEnabled() != enable)
      time_span_toolbar_->Combo().EnableWindow(enable);
  }
  OnUpdateFrameTitle();
  // A window gone at start (the splash, the opening's wait dialog) may have taken the keys along
  // while it held the frame disabled: with no window holding them, Qt had no widget to give a key
  // to, and no key ever reached the program. The screen's first window takes them back.
  if (win::Windows().GetFocus() == nullptr && win::Windows().GetActiveWindow() == this &&
      !menu_bar_.InKeyboardMode())
    (void)GiveKeysToScreen();
}

void CMainFrame::UpdateKeyIndicators() {
  if (!status_bar_.IsWindow()) return;
  constexpr struct {
    int indicator;
    int key;
  } kLocks[] = {{ids::kIndicatorCaps, win::kVkCapital},
                {ids::kIndicatorNum, win::kVkNumLock},
                {ids::kIndicatorScroll, win::kVkScroll}};
  // Each indicator id serves twice: it finds the pane and names the string shown while the lock is
  // on. A lock without a pane is skipped.
  for (const auto& lock : kLocks) {
    const int pane = status_bar_.CommandToIndex(lock.indicator);
    if (pane < 0) continue;
    const bool on = win::Windows().IsKeyToggled(lock.key);
    status_bar_.SetPaneText(static_cast<size_t>(pane), on ? platform::LoadString(lock.indicator) : "");
  }
}

// An id of 0 clears the message pane. Of other strings only the part before the line end is shown,
// because the rest is not meant for the status bar.
void CMainFrame::SetMessageText(int id) {
  std::string text;
  if (id == ids::kIdsReady) {
    text = platform::LoadString(ids::kIdsReady);
  } else if (id != 0) {
    text = FirstLine(platform::LoadString(id));
  }
  status_bar_.SetPaneText(kPaneMessage, std::move(text));
}

void CMainFrame::OnMenuSelect(int id, int flags) {
  // Closing is recognised by the whole flag value and has to be tested before the single bits,
  // which such a value may contain as well.
  if (flags == win::kMfMenuClosed) {
    SetMessageText(ids::kIdsReady);
  } else if (id == 0 || (flags & (win::kMfPopup | win::kMfSeparator)) != 0) {
    SetMessageText(0);
  } else {
    SetMessageText(id);
  }
}

void CMainFrame::OnDropFiles(const win::DropFiles& drop) {
  if (drop.paths.empty()) return;
  win::Windows().SetActiveWindow(this);
  // The window is brought to the front before the file is opened. When several files are dropped,
  // just the first is taken.
  if (win::Host* host = win::Windows().HostOf(*this)) host->BringToForeground(*this);
  (void)app_.OpenChosenFile(drop.paths.front());
}

void CMainFrame::OnUpdateFrameTitle() {
  const CZK470Doc* doc = app_.GetDocument();
  std::string caption = frame_title_;
  if (doc != nullptr && !doc->GetTitle().empty()) caption += " - " + doc->GetTitle();
  // Comparing first avoids setting an unchanged title at every idle update.
  if (GetWindowText() != caption) SetWindowText(caption);
}

bool CMainFrame::OnCommand(win::WParam wparam, win::LParam lparam) {
  const bool handled = FrameWindow::OnCommand(wparam, lparam);
  // The command may have destroyed the frame, so the bars are refreshed only while the window
  // still exists.
  if (IsWindow()) OnIdleUpdate();
  return handled;
}

// Offers the command to the view, the frame and the application in turn and stops at the first
// that takes it. The qualified call to win::View::OnCmdMsg bypasses the view's override.
bool CMainFrame::RouteMenuCommand(win::CommandMessage& message) {
  win::View* view = GetActiveView();
  // The base view's route: its own handlers and the document, none of its hosted windows.
  if (view != nullptr && view->IsWindow() && view->win::View::OnCmdMsg(message)) return true;
  if (HandleOwnCommand(message)) return true;
  win::CommandTarget* app = win::Windows().AppCommandTarget();
  if (app != nullptr && app->OnCmdMsg(message)) return true;
  // The frame's full route comes last, for commands that none of the three handled.
  return OnCmdMsg(message);
}

win::LResult CMainFrame::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  switch (message) {
    case ids::kMsgMainMenuCommand:
      (void)win::ExecuteCommand(main_menu_route_, static_cast<int>(wparam));
      if (IsWindow()) OnIdleUpdate();
      return 0;
    case msg::kStartupCommand:
      OnStartupCommand();
      return 0;
    case msg::kStatusRefresh:
      OnRefreshStatusPanes();
      return 0;
    case win::kWmActivate:
      // Another program took the keyboard: an Alt released there, or a lit menu, is not ours.
      if (wparam == 0) {
        alt_alone_ = false;
        menu_bar_.LeaveKeyboardMode();
      } else {
        GiveKeysToScreen();
      }
      return FrameWindow::WindowProc(message, wparam, lparam);
    case win::kWmSetMessageString:
      SetMessageText(static_cast<int>(wparam));
      return 0;
    case win::kWmMenuSelect:
      OnMenuSelect(win::LoWord(wparam), win::HiWord(wparam));
      return 0;
    default:
      return FrameWindow::WindowProc(message, wparam, lparam);
  }
}

// True means that the key is used up and the focused window does not get it. The order of the
// tests matters: an open menu comes first, then the character of a swallowed key, the Alt key,
// menu and screen keys, and accelerators last.
bool CMainFrame::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message < win::kWmKeyDown || message > win::kWmSysKeyUp || !IsWindowEnabled()) return false;
  const int key = static_cast<int>(wparam);
  const bool key_down = message == win::kWmKeyDown || message == win::kWmSysKeyDown;
  if (menu_bar_.InKeyboardMode()) {
    const bool taken = menu_bar_.HandleKey(message, key);
    // The character of a key the menu took must not reach the view once the menu is gone.
    if (taken && key_down) swallow_char_ = true;
    return taken;
  }
  // The character message follows its key-down, so the flag set for a consumed key drops exactly
  // one character here.
  if (message == win::kWmChar && swallow_char_) {
    swallow_char_ = false;
    return true;
  }
  // A consumed key such as F10 produces no character. Clearing the flag at the next key-down keeps
  // it from eating the character of that later key.
  if (key_down) swallow_char_ = false;
  const win::WindowSystem& windows = win::Windows();
  // Alt pressed and released with nothing between lights the menu bar. After Alt+F the flag is
  // already false and the release passes through.
  if (message == win::kWmSysKeyUp && key == win::kVkMenu) {
    const bool alone = alt_alone_;
    alt_alone_ = false;
    if (!alone) return false;
    menu_bar_.EnterKeyboardMode(0);
    return true;
  }
  if (key_down && key == win::kVkMenu) {
    // An Alt that arrives as an ordinary key-down, as with Ctrl held, does not count as Alt alone.
    alt_alone_ = message == win::kWmSysKeyDown;
    return false;
  }
  if (key_down) alt_alone_ = false;
  if (key_down && (MenuBarKey(message, key) || ScreenKey(message, key, lparam))) return true;
  if (message != win::kWmKeyDown) return false;
  const int command =
      FindAccelerator(key, windows.IsKeyDown(win::kVkControl), windows.IsKeyDown(win::kVkShift));
  if (command == 0) return false;
  // Accelerators run only what the menu would offer.
  const win::CmdUI state = win::UpdateCommand(main_menu_route_, command);
  // A disabled command still uses up its key, so the view does not see it as typing. A command
  // without an update handler counts as enabled.
  if (!state.Enabled().value_or(true)) return true;
  PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(command), 0);
  return true;
}

// Handles F10 without Shift or Ctrl, and Alt with a letter or digit. Each key it takes also sets
// swallow_char_.
bool CMainFrame::MenuBarKey(uint32_t message, int key) {
  const win::WindowSystem& windows = win::Windows();
  if (key == win::kVkF10 && !windows.IsKeyDown(win::kVkShift) && !windows.IsKeyDown(win::kVkControl)) {
    menu_bar_.EnterKeyboardMode(0);
    swallow_char_ = true;
    return true;
  }
  if (message != win::kWmSysKeyDown || !IsMenuKey(key)) return false;
  const int title = menu_bar_.FindTitle(key);
  // No title has this mnemonic: the key beeps but is still consumed, so it goes no further as a
  // system key.
  if (title < 0) {
    win::Windows().MessageBeep();
  } else {
    menu_bar_.OpenPopupFromKeyboard(static_cast<size_t>(title));
  }
  swallow_char_ = true;
  return true;
}

// Lists the stops of F6 and Ctrl+Tab in walking order: the screen's own windows, then the main
// toolbar, then the time-span box. A bar joins only while it is visible and can be used, so the
// walk does not stop at a dead control.
std::vector<win::Window*> CMainFrame::ScreenKeyRound() {
  auto* view = dynamic_cast<CBaseView*>(GetActiveView());
  CViewAreaConfig* screen =
      view != nullptr && view->GetSelector() != nullptr ? view->GetSelector()->GetCurrent() : nullptr;
  std::vector<win::Window*> round = KeyRound(screen);
  // Only beside a screen: without one the keys have nowhere to come back to.
  if (round.empty()) return round;
  if (main_toolbar_ && main_toolbar_->IsWindow() && main_toolbar_->IsWindowVisible() &&
      main_toolbar_->HasEnabledButton())
    round.push_back(main_toolbar_.get());
  if (time_span_toolbar_ && time_span_toolbar_->IsWindow() && time_span_toolbar_->IsWindowVisible()) {
    TimeSpanCombo& span = time_span_toolbar_->Combo();
    if (span.IsWindow() && span.IsWindowVisible() && span.IsWindowEnabled()) round.push_back(&span);
  }
  return round;
}

// Returns a handle and not a pointer, because the window may be closed before the keys go back to
// it; FromHandle can then be checked. The result is 0 when nothing has the focus.
win::WindowHandle CMainFrame::ScreenWindowWithKeys() {
  win::Window* focus = win::Windows().GetFocus();
  if (focus == nullptr) return 0;
  // A window's own bar or box stands for the window: Esc comes back to the window itself.
  auto* view = dynamic_cast<CBaseView*>(GetActiveView());
  CViewAreaConfig* screen =
      view != nullptr && view->GetSelector() != nullptr ? view->GetSelector()->GetCurrent() : nullptr;
  CAreaWnd* holder = nullptr;
  for (CAreaWnd* stop : KeyStops(screen)) {
    const win::Window* frame = stop->GetArea() != nullptr ? stop->GetArea()->GetFrame() : nullptr;
    // The loop runs on after a match, so if several frames contain the focus, the last one in the
    // order of KeyStops wins.
    if (frame != nullptr && focus->IsSelfOrDescendantOf(frame)) holder = stop;
  }
  return holder != nullptr ? holder->Handle() : focus->Handle();
}

// The time-span toolbar is matched with its descendants, since its combo box is what holds the
// focus there.
bool CMainFrame::IsFrameBar(const win::Window* window) const {
  return window != nullptr &&
         ((main_toolbar_ && window == main_toolbar_.get()) ||
          (time_span_toolbar_ && window->IsSelfOrDescendantOf(time_span_toolbar_.get())));
}

// Area windows and toolbars take the keys through their own TakeKeys; other windows get a plain
// SetFocus. If the window is gone, the focus must be cleared first, because GiveKeysToScreen
// refuses to act while any window has it.
void CMainFrame::GiveKeysBackFromBars() {
  win::Window* back = win::Window::FromHandle(keys_before_bars_);
  if (auto* stop = dynamic_cast<CAreaWnd*>(back)) {
    stop->TakeKeys();
  } else if (auto* bar = dynamic_cast<win::ToolBarWindow*>(back)) {
    bar->TakeKeys();
  } else if (back != nullptr && back->IsWindow()) {
    back->SetFocus();
  } else {
    // The window they came from is gone: the screen's first takes them.
    win::Windows().SetFocus(nullptr);
    (void)GiveKeysToScreen();
  }
}

bool CMainFrame::ScreenKey(uint32_t message, int key, win::LParam lparam) {
  win::WindowSystem& windows = win::Windows();
  // F6 and Ctrl+Tab walk the keys through the windows of the screen, with Shift backwards.
  if (key == win::kVkF6 || (key == win::kVkTab && windows.IsKeyDown(win::kVkControl))) {
    // Must be read before MoveKeys, which shifts the focus. It is stored only on the step from a
    // screen window to a bar, so walking on from the toolbar to the time-span box keeps the first
    // origin.
    const win::WindowHandle before_handle = ScreenWindowWithKeys();
    const win::Window* reached = MoveKeys(ScreenKeyRound(), windows.IsKeyDown(win::kVkShift));
    if (reached != nullptr) {
      // Where Esc on the main toolbar and the time-span box gives the keys back.
      if (IsFrameBar(reached) && !IsFrameBar(win::Window::FromHandle(before_handle)))
        keys_before_bars_ = before_handle;
      swallow_char_ = true;
      return true;
    }
  }
  // A key that finds no window with the keys (the splash or a closed window took them along)
  // goes to the screen's first window, which keeps them.
  if (windows.GetFocus() == nullptr && key != win::kVkShift && key != win::kVkControl &&
      key != win::kVkMenu && GiveKeysToScreen()) {
    (void)windows.KeyInput(message, key, win::HiWord(static_cast<uintptr_t>(lparam)));
    // KeyInput has already delivered the key to the window that now has the focus; returning true
    // keeps the first message from being handled a second time.
    return true;
  }
  return false;
}

// Acts only when nothing has the focus, so it never takes the keys from a window in use. The
// result tells whether the first stop really got them, which ScreenKey needs before it sends the
// key again.
bool CMainFrame::GiveKeysToScreen() {
  if (!IsWindow() || !IsWindowEnabled() || win::Windows().GetFocus() != nullptr) return false;
  auto* view = dynamic_cast<CBaseView*>(GetActiveView());
  if (view == nullptr || view->GetSelector() == nullptr) return false;
  const std::vector<CAreaWnd*> stops = KeyStops(view->GetSelector()->GetCurrent());
  if (stops.empty()) return false;
  stops.front()->TakeKeys();
  return stops.front()->HasFocus();
}

void CMainFrame::OnClose() {
  CZK470Doc* doc = app_.GetDocument();
  if (doc != nullptr) {
    // The save question is prepared before CanCloseFrame asks it. A refusal returns before the
    // profile is written and leaves the window open.
    views::PrepareSaveQuestion(*doc);
    if (!doc->CanCloseFrame()) return;
  }
  platform::ProfileStore& profile = app_.Profile();
  profile.WriteInt(kFrameSection, kFrameMaximizedKey, IsZoomed() ? 1 : 0);
  // The size of a maximised window is not stored, so the last normal size stays in the profile for
  // a later start.
  if (!IsZoomed()) {
    profile.WriteInt(kFrameSection, kFrameWidthKey, GetWindowRect().Width());
    profile.WriteInt(kFrameSection, kFrameHeightKey, GetWindowRect().Height());
  }
  DestroyWindow();
}

void CMainFrame::OnStartupCommand() {
  AutomationDispatcher dispatcher(app_);
  dispatcher.OnStartupCommand();
}

// Does nothing unless the frame's own view is active, a document exists and the status bar has a
// window.
void CMainFrame::OnRefreshStatusPanes() {
  CZK470Doc* doc = app_.GetDocument();
  if (view_ == nullptr || GetActiveView() != view_.get() || doc == nullptr || !status_bar_.IsWindow()) return;

  // Pane 3: the analysis engine and its version.
  SettingsStore& settings = doc->GetSettings();
  // Mode 1 is the analysis library, 2 shows the engine error text, and other values name the
  // built-in engine.
  int mode = settings.Int(SettingKey::kUserAnalyzeModus);
  const std::string& library_version = app_.GetAnalysisLibraryVersionText();
  if (mode == 1 && !app_.IsAnalysisLibraryVersionRead()) {
    // The library could not be read at start-up: the built-in engine analyses from now on.
    mode = 0;
    // The change is written to the settings as well, so the pane and the stored mode agree from
    // here on.
    settings.SetInt(SettingKey::kUserAnalyzeModus, 0);
  }
  std::string engine;
  if (mode == 1) {
    engine = Format("  VRA %s", library_version.c_str());
  } else if (mode == 2) {
    engine = "  " + CoreText(ids::kIdsEngineError);
  } else {
    engine = Format("  Olvek %s", kBuiltInEngineVersion);
  }
  status_bar_.SetPaneText(kPaneEngine, engine);

  // Pane 2: channel count and analysed channels (1-based).
  // A PDF shown is no recording: nothing of the last one's channels or analysis stays.
  const int channels = doc->GetDisplayMode() == DisplayMode::kPdf ? 0 : doc->GetChannelCount();
  std::string channel_text;
  if (channels != 0) {
    const std::string label = platform::LoadString(ids::kIdsChannels);
    const std::string analysed = platform::LoadString(ids::kIdsAnalysed);
    channel_text = Format(" %d %s : ", channels, label.c_str());
    const document::ChannelSet& set = document::Context().g_AnalysisChannels;
    // A negative pause threshold marks a recording that has not been analysed, so the channel set
    // is not read for it.
    if (doc->GetRecordingData().pause_threshold < 0) {
      channel_text += platform::LoadString(ids::kIdsNotAnalysed);
    } else if (set.count == 1) {
      channel_text += Format("%s (%d)", analysed.c_str(), set.channels[0] + 1);
    } else {
      // Stored channel numbers start at 0. For three channels with 0 and 2 analysed, the pane
      // shows the count 3, the labels and "(1) + (3)".
      channel_text += Format("%s (%d) + (%d)", analysed.c_str(), set.channels[0] + 1, set.channels[1] + 1);
    }
  }
  status_bar_.SetPaneText(kPaneChannels, channel_text);

  // Pane 1: the channels of the channel view (display mode 2 only).
  std::string view_text;
  if (doc->GetDisplayMode() == DisplayMode::kEcgPage) {
    // The command id is also the id of its prompt string. The text after the line end is the short
    // name used here; without a line end the name stays empty.
    const std::string prompt = platform::LoadString(cmd::kChannelView);
    const size_t line_end = prompt.find('\n');
    const std::string name = line_end == std::string::npos ? std::string() : prompt.substr(line_end + 1);
    std::string list;
    const document::ChannelSet& shown = document::Context().g_DisplayChannels;
    // Builds a list such as "(1) + (2)" from the stored channels 0 and 1; the separator is left
    // out before the first.
    for (int i = 0; i < shown.count; ++i) {
      list += Format(i == 0 ? "(%d)" : " + (%d)", shown.channels[static_cast<size_t>(i)] + 1);
    }
    view_text = Format("%s: %s %s", name.c_str(), platform::LoadString(ids::kIdsView).c_str(), list.c_str());
  }
  status_bar_.SetPaneText(kPaneViewChannels, view_text);
  RecalcLayout();
  OnIdleUpdate();
}

// Shows the menu belonging to a toolbar button's arrow. Returns the chosen command, or 0 when the
// button has no menu or nothing was picked.
int CMainFrame::OnToolbarDropDown(int id, const gfx::Rect& button,
                                  const std::function<void(PopupMenuWnd&)>& on_open) {
  int menu_id = 0;
  switch (id) {
    case cmd::kPrintWholeReport:
      menu_id = ids::kPrintMenu;
      break;
    case cmd::kAnalyzeRecording:
      menu_id = ids::kAnalysisMenu;
      break;
    case cmd::kReadRecorder:
      menu_id = ids::kRecorderMenu;
      break;
    case cmd::kSend:
      menu_id = ids::kSendMenu;
      break;
    case cmd::kFileOpen:
      menu_id = ids::kOpenMenu;
      break;
    case cmd::kFileSave:
      menu_id = ids::kSaveMenu;
      break;
    default:
      return 0;
  }
  std::optional<win::Menu> menu = LoadMenuResource(menu_id);
  if (!menu || menu->Count() == 0 || menu->SubMenu(0) == nullptr) return 0;
  win::Menu popup = *menu->SubMenu(0);
  // The tape read-in has no place on this platform's recorder links.
  popup.DeleteItem(cmd::kReadTape);
  const int chosen = TrackPopupMenu(
      popup, {button.left, button.bottom}, this, *this, [this](int command) { return MenuImage(command); },
      on_open);
  // The window is checked again because it may have gone while the popup was open. The command is
  // posted, so it runs after this method has returned.
  if (chosen != 0 && IsWindow()) PostMessage(win::kWmCommand, static_cast<win::WParam>(chosen), 0);
  return chosen;
}

// Looks up with find so that an unknown id adds no entry to the map; it simply has no picture.
ToolGlyph CMainFrame::MenuImage(int command_id) const {
  const auto it = menu_images_.find(command_id);
  return it == menu_images_.end() ? ToolGlyph::kNone : it->second;
}

void CMainFrame::SetRecentFileImages() {
  for (int n = 0; n < CZK470App::kRecentFileCount; ++n) {
    const std::string name = app_.GetRecentFileName(n);
    const int id = cmd::kFileMruFirst + n;
    // An empty slot loses its picture, so that none is left over from a file listed there before.
    if (name.empty()) {
      menu_images_.erase(id);
      continue;
    }
    // Four characters include the dot: "a1.pdf" gives ".PDF" and the PDF picture, while other
    // names get the recording picture. Shorter names are compared whole.
    std::string last4 = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    for (char& c : last4) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    menu_images_[id] = MenuImage(last4 == ".PDF" ? cmd::kPdfImage : cmd::kQrsImage);
  }
}

void CMainFrame::UpdateRecentFileMenu(win::Menu& menu) {
  // The framework's recent-file update: the placeholder entry becomes one entry per file.
  for (size_t i = 0; i < menu.Count(); ++i) {
    if (menu.At(i).id != cmd::kFileMruFirst) continue;
    std::vector<std::string> names;
    for (int n = 0; n < CZK470App::kRecentFileCount; ++n) {
      const std::string name = app_.GetRecentFileName(n);
      if (!name.empty()) names.push_back(name);
    }
    // With no recent files the placeholder stays in the menu as a disabled entry.
    if (names.empty()) {
      menu.At(i).enabled = false;
      return;
    }
    // A new menu is put together entry by entry, so the files land where the placeholder stood and
    // the entries around it keep their order.
    win::Menu rebuilt;
    for (size_t k = 0; k < menu.Count(); ++k) {
      if (k != i) {
        const win::MenuItem& item = menu.At(k);
        if (item.separator) {
          rebuilt.AppendSeparator();
        } else if (item.popup != nullptr) {
          rebuilt.AppendPopup(item.text) = *item.popup;
        } else {
          rebuilt.AppendItem(item.id, item.text);
        }
        continue;
      }
      // Two files give "&1 " and "&2 " before their names, with ids counting up from
      // kFileMruFirst; the ampersand makes the digit the mnemonic.
      for (size_t n = 0; n < names.size(); ++n) {
        rebuilt.AppendItem(cmd::kFileMruFirst + static_cast<int>(n),
                           "&" + std::to_string(n + 1) + " " + names[n]);
      }
    }
    // The old menu is replaced only when the new one is complete, since the copying above still
    // reads from it. The loop must end here because its index belonged to the old menu.
    menu = std::move(rebuilt);
    SetRecentFileImages();
    return;
  }
}
