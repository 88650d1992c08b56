// The main frame's answers to the keyboard and the mouse beyond clicks: the lock-key panes, the
// prompts and tool tips of toolbars and menus, the keyboard access of the menu, and dropped files.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "core/app_fixture.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/dialogs/about_dlg.h"
#include "core/main_frame.h"
#include "core/main_toolbars.h"
#include "core/menu_bar.h"
#include "core/zk470_view.h"
#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/hr_navigator_window.h"
#include "layouts/st_trend_area.h"
#include "layouts/strip_header_area.h"
#include "support/test_recordings.h"
#include "trends/statistics_window.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/drawn_check_box.h"
#include "win/grid_ctrl.h"
#include "win/popup_menu.h"
#include "win/toolbar_window.h"

namespace coretest {
namespace {

namespace ids = core_ids;
namespace fs = std::filesystem;

class FakeKeyState : public win::KeyStateSource {
 public:
  bool IsKeyToggled(int virtual_key) const override { return on.contains(virtual_key); }
  std::set<int> on;
};

class MainFrameInputTest : public AppTest {
 protected:
  // Where a rectangle of a window of the frame lies in the frame's client area: its centre.
  gfx::Point CentreInFrame(const win::Window& window, const gfx::Rect& rect) {
    const gfx::Point screen =
        window.ClientToScreen(gfx::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return Frame().ScreenToClient(screen);
  }
  gfx::Point ButtonInFrame(ToolBarWnd& bar, int id) {
    const std::optional<size_t> index = bar.Model().CommandToIndex(id);
    EXPECT_TRUE(index.has_value()) << id;
    return CentreInFrame(bar, bar.ButtonRect(index.value_or(0)));
  }
  gfx::Point ViewInFrame() { return CentreInFrame(*Frame().GetView(), Frame().GetView()->GetClientRect()); }

  void MoveTo(gfx::Point point) { win::Windows().MouseInput(Frame(), win::kWmMouseMove, point); }
  // A key pressed with Shift, Ctrl or Alt held.
  static void PressWith(int modifier, int key) {
    win::Windows().SetKeyDown(modifier, true);
    win::Windows().PressKey(key);
    win::Windows().SetKeyDown(modifier, false);
  }
  // A short analysed recording, open in the program.
  void StartWithAnalysedRecording() {
    const fs::path qrs = MakeAnalysedRecording(Folder("rec") / "00001", 10, 2, {"Anna", "Demo", "1"});
    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
  }
  // The ST screen, both channels analysed for ST, each with one long episode of its own deepest
  // point; the table's first second passed: it shows the episode and leaves the keys where they are.
  void ShowSTScreenWithEpisodes() {
    const int32_t st_channels[] = {0, 1};
    document::Context().g_STChannels.Assign(st_channels);
    Doc().GetSettings().SetInt(SettingKey::kSTTrendOn0, 1);
    Doc().GetSettings().SetInt(SettingKey::kSTTrendOn1, 1);
    TRecordingData& record = Doc().GetRecordingData();
    record.st_channel_analysed = {1, 1};
    const auto rate = static_cast<int32_t>(Doc().GetSampleRate());
    const int32_t deepest_s[] = {90, 150};
    for (size_t i = 0; i < 2; ++i) {
      TSTDetail episode;
      const int32_t seconds[] = {30, deepest_s[i], 400 + static_cast<int32_t>(i) * 20};
      for (size_t p = 0; p < episode.points.size(); ++p) episode.points[p].position = seconds[p] * rate;
      record.st_episodes[i].Add(episode);
    }
    Doc().SetCurrentPosition(Millis{100'000}, 0);
    Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kSTTrend), 0);
    Pump();
    // The table's first second passes: it shows the episode and leaves the keys where they are.
    Wait(1100);
  }

  // The clock moves on and what fell due runs.
  void Wait(int ms) {
    clock_.Advance(ms);
    Pump();
  }
  std::string ToolTip() {
    const auto& tip = win::Windows().CurrentToolTip();
    return tip ? tip->text : std::string("<none>");
  }

  // Modal loops of menus and dialogs run these keys, one per idle turn, into the window that has
  // the focus; before each, what the pop-up shows is noted. The About box is closed when it opens.
  void ScriptKeys(std::deque<int> keys) {
    keys_ = std::move(keys);
    on_idle_ = [this](win::Window* modal) {
      if (auto* about = dynamic_cast<CAboutDlg*>(modal)) {
        ++about_boxes_;
        about->SendMessage(win::kWmCommand, win::kIdOk);
        return true;
      }
      auto* popup = dynamic_cast<PopupMenuWnd*>(modal);
      if (popup == nullptr || keys_.empty()) return false;
      seen_.push_back({popup->Highlighted(), Pane(CMainFrame::kPaneMessage)});
      const int key = keys_.front();
      keys_.pop_front();
      win::Windows().KeyInput(win::kWmKeyDown, key);
      return true;
    };
  }

  struct Seen {
    int highlighted;
    std::string prompt;
    bool operator==(const Seen&) const = default;
  };
  std::deque<int> keys_;
  std::vector<Seen> seen_;
  int about_boxes_ = 0;
};

TEST_F(MainFrameInputTest, LockPanesShowWhichLocksAreOn) {
  FakeKeyState keys;
  win::Windows().SetKeyStateSource(&keys);
  ASSERT_TRUE(Start({}));
  Pump();
  struct Case {
    const char* name;
    std::set<int> on;
    const char* caps;
    const char* num;
    const char* scroll;
  };
  const Case kCases[] = {
      {"none", {}, "", "", ""},
      {"caps lock", {win::kVkCapital}, "CAP", "", ""},
      {"num lock", {win::kVkNumLock}, "", "NUM", ""},
      {"all three", {win::kVkCapital, win::kVkNumLock, win::kVkScroll}, "CAP", "NUM", "SCRL"},
      {"scroll lock only", {win::kVkScroll}, "", "", "SCRL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    keys.on = c.on;
    // The frame looks on its own, as its idle time comes round.
    Wait(CMainFrame::kIdleUpdateMs);
    EXPECT_EQ(Pane(CMainFrame::kPaneCapsLock), c.caps);
    EXPECT_EQ(Pane(CMainFrame::kPaneNumLock), c.num);
    EXPECT_EQ(Pane(CMainFrame::kPaneScrollLock), c.scroll);
  }
  // The lock panes keep their width whether lit or not: the panes beside them stay in place.
  const gfx::Rect lit = Frame().GetStatusBar().GetItemRect(CMainFrame::kPaneCapsLock);
  keys.on.clear();
  Frame().OnIdleUpdate();
  EXPECT_EQ(Frame().GetStatusBar().GetItemRect(CMainFrame::kPaneCapsLock), lit);
}

TEST_F(MainFrameInputTest, LockPanesSpeakTheLanguageOfThePack) {
  FakeKeyState keys;
  keys.on = {win::kVkCapital, win::kVkNumLock, win::kVkScroll};
  win::Windows().SetKeyStateSource(&keys);
  profile_.WriteInt("Language", "Language", 1);
  ASSERT_TRUE(Start({}));
  Frame().OnIdleUpdate();
  EXPECT_EQ(Pane(CMainFrame::kPaneCapsLock), "UF");
  EXPECT_EQ(Pane(CMainFrame::kPaneNumLock), "NUM");
  EXPECT_EQ(Pane(CMainFrame::kPaneScrollLock), "RF");
}

// The bars are built from the program's own resources: in German their prompts and tips are
// German all the same.
TEST_F(MainFrameInputTest, InGermanTheToolbarsPromptAndTipInGerman) {
  profile_.WriteInt("Language", "Language", 1);
  ASSERT_TRUE(Start({}));
  Pump();
  CMainToolBar& bar = *Frame().GetMainToolBar();
  struct Case {
    int button;
    const char* prompt;
    const char* tip;
  };
  const Case kCases[] = {
      {cmd::kFileOpen, "Öffnet eine Aufzeichnung", "Öffnen"},
      {cmd::kSend, "Versendet den Bericht oder die Aufzeichnung per E-Mail", "Senden"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    MoveTo(ButtonInFrame(bar, c.button));
    Wait(ToolBarWnd::kToolTipDelayMs);
    EXPECT_EQ(Pane(CMainFrame::kPaneMessage), c.prompt);
    EXPECT_EQ(ToolTip(), c.tip);
  }
}

TEST_F(MainFrameInputTest, ToolbarButtonsShowTheirPromptAndToolTipWhileThePointerRests) {
  ASSERT_TRUE(Start({}));
  Pump();
  CMainToolBar& bar = *Frame().GetMainToolBar();
  ASSERT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");

  MoveTo(ButtonInFrame(bar, cmd::kFileOpen));
  Wait(ToolBarWnd::kFlyByDelayMs - 1);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  Wait(1);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Opens a recording");
  EXPECT_EQ(ToolTip(), "<none>");
  Wait(ToolBarWnd::kToolTipDelayMs - ToolBarWnd::kFlyByDelayMs);
  EXPECT_EQ(ToolTip(), "Open");
  EXPECT_EQ(win::Windows().CurrentToolTip()->screen_point, win::Windows().CursorPos());

  // On to the next buttons: prompt and tip follow at once, for disabled buttons too.
  struct Case {
    int button;
    const char* prompt;
    const char* tip;
  };
  const Case kCases[] = {
      {cmd::kFileSave, "Saves the recording", "Save"},
      {cmd::kPrintWholeReport, "Prints the whole report", "Print report"},
      {cmd::kAppAbout, "Shows the program version", "About"},
  };
  ASSERT_FALSE(bar.Model().Find(cmd::kPrintWholeReport)->enabled);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    MoveTo(ButtonInFrame(bar, c.button));
    EXPECT_EQ(Pane(CMainFrame::kPaneMessage), c.prompt);
    EXPECT_EQ(ToolTip(), c.tip);
  }

  // A separator is no tool; leaving the bar for the view puts everything away.
  size_t separator = 0;
  while (separator < bar.Model().Count() &&
         bar.Model().At(separator).style != win::ToolButtonStyle::kSeparator) {
    ++separator;
  }
  ASSERT_LT(separator, bar.Model().Count());
  MoveTo(CentreInFrame(bar, bar.ButtonRect(separator)));
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(ToolTip(), "<none>");
  MoveTo(ButtonInFrame(bar, cmd::kFileSave));
  Wait(ToolBarWnd::kToolTipDelayMs);
  EXPECT_EQ(ToolTip(), "Save");
  MoveTo(ViewInFrame());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(ToolTip(), "<none>");

  // The pointer leaving the program's window altogether does the same.
  MoveTo(ButtonInFrame(bar, cmd::kFileSave));
  Wait(ToolBarWnd::kToolTipDelayMs);
  ASSERT_EQ(ToolTip(), "Save");
  win::Windows().MouseLeft(Frame());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(ToolTip(), "<none>");

  // A tip goes by itself after a while and stays away while the pointer rests on that button.
  MoveTo(ButtonInFrame(bar, cmd::kAppAbout));
  Wait(ToolBarWnd::kToolTipDelayMs);
  ASSERT_EQ(ToolTip(), "About");
  Wait(ToolBarWnd::kToolTipShowMs);
  EXPECT_EQ(ToolTip(), "<none>");
  MoveTo(ButtonInFrame(bar, cmd::kAppAbout));
  Wait(ToolBarWnd::kToolTipDelayMs);
  EXPECT_EQ(ToolTip(), "<none>");
}

TEST_F(MainFrameInputTest, AClickPutsTheTipAwayAndTheReleaseSetsReady) {
  ASSERT_TRUE(Start({}));
  Pump();
  CMainToolBar& bar = *Frame().GetMainToolBar();
  // Save is disabled without a recording: the click runs nothing, the prompt still shows.
  const gfx::Point save = ButtonInFrame(bar, cmd::kFileSave);
  MoveTo(save);
  Wait(ToolBarWnd::kToolTipDelayMs);
  ASSERT_EQ(ToolTip(), "Save");
  ASSERT_EQ(Pane(CMainFrame::kPaneMessage), "Saves the recording");
  win::Windows().MouseInput(Frame(), win::kWmLButtonDown, save, win::kMkLButton);
  EXPECT_EQ(ToolTip(), "<none>");
  win::Windows().MouseInput(Frame(), win::kWmLButtonUp, save);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  Wait(ToolBarWnd::kToolTipDelayMs);
  EXPECT_EQ(ToolTip(), "<none>");
}

TEST_F(MainFrameInputTest, TheTimeSpanBoxHasItsOwnPromptAndTip) {
  ASSERT_TRUE(Start({}));
  Pump();
  TimeSpanCombo& combo = Frame().GetTimeSpanToolBar()->Combo();
  MoveTo(CentreInFrame(combo, combo.GetClientRect()));
  Wait(ToolBarWnd::kToolTipDelayMs);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Chooses the time span shown");
  EXPECT_EQ(ToolTip(), "Time span");
  MoveTo(ViewInFrame());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(ToolTip(), "<none>");
}

TEST_F(MainFrameInputTest, MenuEntriesShowTheirPromptWhileLit) {
  ASSERT_TRUE(Start({}));
  Pump();
  std::vector<std::string> prompts;
  // File: New, Open, Close, Save, separator, Recent file, separator, Exit.
  Frame().GetMenuBar().OpenPopup(0, [&](PopupMenuWnd& menu) {
    prompts.push_back(Pane(CMainFrame::kPaneMessage));
    menu.SendMessage(win::kWmMouseMove, 0,
                     win::MakeLParam(10, (menu.ItemRect(1).top + menu.ItemRect(1).bottom) / 2));
    prompts.push_back(Pane(CMainFrame::kPaneMessage));
    const gfx::Rect separator = menu.ItemRect(4);
    menu.SendMessage(win::kWmMouseMove, 0, win::MakeLParam(10, (separator.top + separator.bottom) / 2));
    prompts.push_back(Pane(CMainFrame::kPaneMessage));
    // The disabled Close, reached with the arrow keys, has its prompt too.
    menu.SendMessage(win::kWmKeyDown, win::kVkUp);
    menu.SendMessage(win::kWmKeyDown, win::kVkUp);
    prompts.push_back(Pane(CMainFrame::kPaneMessage));
    menu.SendMessage(win::kWmKeyDown, win::kVkEscape);
  });
  EXPECT_EQ(prompts, (std::vector<std::string>{"", "Opens a recording", "", "Closes the recording"}));
  // Esc leaves the title lit; a second Esc ends the menu and the pane is back at "Ready".
  EXPECT_EQ(Frame().GetMenuBar().HotTitle(), 0);
  win::Windows().KeyInput(win::kWmKeyDown, win::kVkEscape);
  EXPECT_FALSE(Frame().GetMenuBar().InKeyboardMode());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");

  // The drop-down menus of the toolbar prompt alike; the time-span list is no menu and does not.
  Frame().OnToolbarDropDown(cmd::kFileSave, {0, 0, 30, 22}, [&](PopupMenuWnd& menu) {
    menu.SendMessage(win::kWmKeyDown, win::kVkDown);
    EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Saves the recording");
    menu.Close(0);
  });
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  Frame().GetTimeSpanToolBar()->Combo().DropDown([&](PopupMenuWnd& list) {
    list.SendMessage(win::kWmKeyDown, win::kVkDown);
    EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
    list.Close(0);
  });
}

TEST_F(MainFrameInputTest, AltAloneAndF10LightTheMenuAndArrowsWalkIt) {
  ASSERT_TRUE(Start({}));
  Pump();
  MenuBarWnd& bar = Frame().GetMenuBar();
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  EXPECT_FALSE(bar.InKeyboardMode());
  win::Windows().KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  ASSERT_TRUE(bar.InKeyboardMode());
  EXPECT_EQ(bar.HotTitle(), 0);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "");

  struct Step {
    int key;
    int hot;
  };
  // Eight titles: File, Recorder, Analysis, View, Report, Tools, Options, Help; the ends wrap round.
  constexpr Step kSteps[] = {{win::kVkRight, 1}, {win::kVkRight, 2}, {win::kVkLeft, 1},
                             {win::kVkLeft, 0},  {win::kVkLeft, 7},  {win::kVkRight, 0}};
  for (const Step& step : kSteps) {
    win::Windows().PressKey(step.key);
    EXPECT_EQ(bar.HotTitle(), step.hot) << step.key;
  }
  // The mode takes the keys, accelerators too: Ctrl+N is the letter N here, which no title
  // has, so it beeps, and the mode stays.
  prompt_.ClearLog();
  PressWith(win::kVkControl, 'N');
  Pump();
  EXPECT_EQ(win::Windows().BeepCount(), 1);
  EXPECT_TRUE(bar.InKeyboardMode());
  // Esc leaves the mode; its character reaches nothing, the next one the view.
  EXPECT_EQ(win::Windows().KeyInput(win::kWmKeyDown, win::kVkEscape), nullptr);
  EXPECT_EQ(win::Windows().KeyInput(win::kWmChar, 27), nullptr);
  EXPECT_EQ(win::Windows().KeyInput(win::kWmKeyUp, win::kVkEscape), Frame().GetView());
  EXPECT_FALSE(bar.InKeyboardMode());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(win::Windows().KeyInput(win::kWmKeyDown, 'X'), Frame().GetView());
  EXPECT_EQ(win::Windows().KeyInput(win::kWmChar, 'x'), Frame().GetView());

  // Another program taking the keyboard ends the mode, and an Alt released there lights nothing.
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  ASSERT_TRUE(bar.InKeyboardMode());
  Frame().SendMessage(win::kWmActivate, 0);
  EXPECT_FALSE(bar.InKeyboardMode());
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  Frame().SendMessage(win::kWmActivate, 0);
  win::Windows().KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  EXPECT_FALSE(bar.InKeyboardMode());

  // Alt pressed with another key is no menu key; Alt alone again leaves the mode; so does F10.
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF1);
  win::Windows().KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  EXPECT_FALSE(bar.InKeyboardMode());
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  EXPECT_TRUE(bar.InKeyboardMode());
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  win::Windows().KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  EXPECT_FALSE(bar.InKeyboardMode());
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  EXPECT_FALSE(bar.InKeyboardMode());

  // A click anywhere ends the mode.
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  ASSERT_TRUE(bar.InKeyboardMode());
  win::Windows().MouseInput(Frame(), win::kWmLButtonDown, ViewInFrame(), win::kMkLButton);
  EXPECT_FALSE(bar.InKeyboardMode());
}

TEST_F(MainFrameInputTest, F10ArrowsAndEnterRunTheLitCommand) {
  ASSERT_TRUE(Start({}));
  Pump();
  // F10, Left to Help, Down opens it with About lit, Enter chooses it.
  ScriptKeys({win::kVkReturn});
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkF10);
  win::Windows().PressKey(win::kVkLeft);
  win::Windows().KeyInput(win::kWmKeyDown, win::kVkDown);
  EXPECT_EQ(seen_, (std::vector<Seen>{{0, "Shows the program version"}}));
  EXPECT_FALSE(Frame().GetMenuBar().InKeyboardMode());
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  Pump();
  EXPECT_EQ(about_boxes_, 1);
  // The keys go back to the view afterwards.
  EXPECT_EQ(win::Windows().GetFocus(), Frame().GetView());
}

TEST_F(MainFrameInputTest, AltWithAMnemonicOpensItsMenuAndTheEntrysLetterRunsIt) {
  ASSERT_TRUE(Start({}));
  Pump();
  // Alt+H opens Help; 'A' is About's letter.
  ScriptKeys({'A'});
  win::Windows().KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  win::Windows().KeyInput(win::kWmSysKeyDown, 'H');
  ASSERT_EQ(seen_.size(), 1u);
  Pump();
  EXPECT_EQ(about_boxes_, 1);
  // The release of Alt after the menu is gone lights nothing.
  win::Windows().KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  EXPECT_FALSE(Frame().GetMenuBar().InKeyboardMode());

  // A letter no title has: a beep and no menu.
  const int beeps = win::Windows().BeepCount();
  win::Windows().KeyInput(win::kWmSysKeyDown, 'Q');
  EXPECT_EQ(win::Windows().BeepCount(), beeps + 1);
  EXPECT_FALSE(Frame().GetMenuBar().InKeyboardMode());
}

TEST_F(MainFrameInputTest, LeftAndRightMoveBetweenOpenMenusAndEscReturnsToTheTitle) {
  ASSERT_TRUE(Start({}));
  Pump();
  MenuBarWnd& bar = Frame().GetMenuBar();
  std::vector<size_t> opened;
  // Alt+F: File. Right: Recorder. Right: Analysis. Left: Recorder. Esc: its title stays lit.
  ScriptKeys({win::kVkRight, win::kVkRight, win::kVkLeft, win::kVkEscape});
  win::Windows().KeyInput(win::kWmSysKeyDown, 'F');
  // Each pop-up opened with its first entry lit: New, Read recorder, Analyse, Read recorder.
  EXPECT_EQ(seen_, (std::vector<Seen>{{0, "Starts a new recording"},
                                      {0, "Reads a recording out of the recorder"},
                                      {0, "Analyses the recording"},
                                      {0, "Reads a recording out of the recorder"}}));
  EXPECT_TRUE(bar.InKeyboardMode());
  EXPECT_EQ(bar.HotTitle(), 1);
  // Down opens the lit title again; Esc twice leaves.
  seen_.clear();
  ScriptKeys({win::kVkEscape});
  win::Windows().PressKey(win::kVkDown);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(bar.HotTitle(), 1);
  win::Windows().PressKey(win::kVkEscape);
  EXPECT_FALSE(bar.InKeyboardMode());
  EXPECT_EQ(win::Windows().ModalDepth(), 0);
}

TEST_F(MainFrameInputTest, MnemonicsInAPopupChooseOrCycle) {
  ASSERT_TRUE(Start({}));
  win::Menu menu;
  menu.AppendItem(101, "&Apple");
  menu.AppendItem(102, "&Avocado");
  menu.AppendSeparator();
  menu.AppendItem(103, "&Banana");
  menu.AppendItem(104, "&Cherry");
  menu.AppendItem(105, "A && &D");
  struct Route : win::CommandTarget {
    bool OnCmdMsg(win::CommandMessage& message) override {
      if (message.kind == win::CommandMessage::Kind::kUpdate && message.ui != nullptr) {
        message.ui->Enable(message.id != 104);
      }
      return true;
    }
  } route;
  struct Case {
    const char* name;
    std::vector<int> keys;
    int want_chosen;
    int want_lit;
  };
  const Case kCases[] = {
      {"one entry has the letter", {'B'}, 103, 3},
      {"two share it: each press lights the next", {'A', 'A', 'A'}, 0, 0},
      {"then Enter runs the lit one", {'A', 'A', win::kVkReturn}, 102, 1},
      {"a disabled entry is only lit", {'C'}, 0, 4},
      {"a doubled & is no mnemonic", {'D'}, 105, 5},
      {"no entry has it", {'Z'}, 0, -1},
      {"Alt ends the menu", {win::kVkDown, win::kVkMenu, win::kVkReturn}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int lit = -2;
    const int chosen = TrackPopupMenu(menu, {100, 100}, &Frame(), route, {}, [&](PopupMenuWnd& popup) {
      for (const int key : c.keys) {
        if (!popup.Closed()) popup.SendMessage(win::kWmKeyDown, static_cast<win::WParam>(key));
      }
      lit = popup.Highlighted();
      if (!popup.Closed()) popup.Close(0);
    });
    EXPECT_EQ(chosen, c.want_chosen);
    EXPECT_EQ(lit, c.want_lit);
  }
}

// A screen chosen by the keys gives the keys to its first window; F6 and Ctrl+Tab walk them on
// through every window of the screen and round the end, Shift with either backwards; each
// window's context menu opens by Shift+F10 and by the Menu key at its own corner.
TEST_F(MainFrameInputTest, TheKeysReachEveryWindowOfEveryScreen) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  struct Move {
    const char* name;
    std::function<void()> press;
    int step;  // +1 the next window, -1 the one before
  };
  const Move kMoves[] = {
      {"F6", [&] { windows.PressKey(win::kVkF6); }, 1},
      {"Ctrl+Tab", [&] { PressWith(win::kVkControl, win::kVkTab); }, 1},
      {"Shift+F6", [&] { PressWith(win::kVkShift, win::kVkF6); }, -1},
  };
  std::set<std::string> without_menu;
  for (const int screen : {cmd::kNavigation, cmd::kTemplateBrowser, cmd::kHeartRateNavigator,
                           cmd::kHourlyBarGraphs, cmd::kStatistics, cmd::kChannelView}) {
    SCOPED_TRACE(screen);
    Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(screen), 0);
    Pump();
    CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
    const std::vector<CAreaWnd*> stops = KeyStops(layout);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(KeyStopWithKeys(layout), stops.front()) << "the screen keeps the keys from its first window";
    EXPECT_TRUE(stops.front()->GetArea()->HasFocus()) << "its focus frame stays dark";
    // The round: the windows and, after each, its toolbars; then the main toolbar (and the
    // time-span box when it offers a choice).
    const std::vector<win::Window*> round = Frame().ScreenKeyRound();
    const size_t screen_count = KeyRound(layout).size();
    ASSERT_GT(round.size(), screen_count);
    EXPECT_EQ(round[screen_count], Frame().GetMainToolBar());
    const auto count = static_cast<int>(round.size());
    const auto holder = [&] {
      int at = count;
      for (int i = 0; i < count; ++i) {
        if (windows.GetFocus() != nullptr &&
            windows.GetFocus()->IsSelfOrDescendantOf(round[static_cast<size_t>(i)]))
          at = i;
      }
      return at;
    };
    for (const Move& move : kMoves) {
      SCOPED_TRACE(move.name);
      for (int i = 0; i <= count; ++i) {
        const int at = holder();
        ASSERT_LT(at, count) << "the keys left the screen";
        move.press();
        const int want = ((at + move.step) % count + count) % count;
        EXPECT_EQ(holder(), want) << "from window " << at;
        if (auto* stop = dynamic_cast<CAreaWnd*>(round[static_cast<size_t>(want)]))
          EXPECT_TRUE(stop->GetArea()->HasFocus());
      }
    }
    // One answer waits for whichever key opens a menu next; a window without a menu of its own
    // leaves it for the next.
    std::optional<gfx::Point> opened;
    const auto ready = [&] {
      opened.reset();
      if (windows.PendingPopupAnswers() > 0) return;
      windows.QueuePopupAnswer([&](const win::PopupRequest& request) {
        opened = request.screen_point;
        return 0;
      });
    };
    for (CAreaWnd* stop : stops) {
      stop->TakeKeys();
      const gfx::Point corner =
          stop->ClientToScreen(gfx::Point{win::kKeyboardMenuInset, win::kKeyboardMenuInset});
      for (const bool menu_key : {false, true}) {
        ready();
        if (menu_key) {
          windows.PressKey(win::kVkApps);
        } else {
          PressWith(win::kVkShift, win::kVkF10);
        }
        Pump();
        if (!opened) {
          without_menu.insert(std::string(stop->ClassName()));
          continue;
        }
        EXPECT_EQ(*opened, corner) << stop->ClassName() << ": the menu opens away from the window's corner";
      }
    }
  }
  // The windows that have no context menu of their own, as things stand: a plain window that holds
  // others, the ECG page and the statistics. Every other window's menu opens by both keys.
  EXPECT_EQ(without_menu, (std::set<std::string>{"AreaWnd", "ECGWnd", "StatisticsWnd"}));
}

// A modal dialog lends the keys and gives them back: the window of the screen that held them, the
// heart-rate navigator, which takes them from the keyboard alone, holds them again with its mark
// lit, and never lost the mark meanwhile.
TEST_F(MainFrameInputTest, AModalDialogGivesTheKeysAndTheMarkBack) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kHeartRateNavigator), 0);
  Pump();
  CAreaWnd* navigator = nullptr;
  for (CAreaWnd* stop : KeyStops(GetActiveZK470View()->GetSelector()->GetCurrent())) {
    if (dynamic_cast<CHRNavigatorWnd*>(stop) != nullptr) navigator = stop;
  }
  ASSERT_NE(navigator, nullptr);
  navigator->TakeKeys();
  ASSERT_TRUE(navigator->GetArea()->HasFocus());
  bool shown = false;
  bool marked_meanwhile = false;
  win::Windows().SetModalIdleHandler([&](win::Window* modal) {
    auto* dialog = dynamic_cast<win::Dialog*>(modal);
    if (dialog == nullptr || shown) return false;
    shown = true;
    marked_meanwhile = navigator->GetArea()->HasFocus();
    dialog->EndDialog(win::kIdCancel);
    return true;
  });
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kAppAbout), 0);
  Pump();
  win::Windows().SetModalIdleHandler(nullptr);
  ASSERT_TRUE(shown) << "About did not open";
  EXPECT_TRUE(marked_meanwhile);
  EXPECT_EQ(win::Windows().GetFocus(), navigator);
  EXPECT_TRUE(navigator->GetArea()->HasFocus()) << "the keys came back without the mark";
}

// The ST screen by the keys alone: F6 and Ctrl+Tab visit the episode table right after the ST
// trend and go on from it; in the table Tab reaches the channel buttons and the jumps, Space and
// Enter press them; in the trend Tab walks through the legend's boxes and back, Space switches one.
TEST_F(MainFrameInputTest, TheSTEpisodeTableAndLegendWorkByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  ShowSTScreenWithEpisodes();
  CSTTrendWnd* trend = CSTTrendWnd::Current();
  ASSERT_NE(trend, nullptr);
  ASSERT_NE(trend->GetEpisodeDialog(), nullptr);
  // A jump that moves the span makes the table anew: it is asked for each time.
  const auto table = [&] { return trend->GetEpisodeDialog(); };
  CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
  const std::vector<CAreaWnd*> stops = KeyStops(layout);
  const auto trend_at = std::find(stops.begin(), stops.end(), trend);
  ASSERT_NE(trend_at, stops.end());
  ASSERT_NE(trend_at + 1, stops.end()) << "the ST trend is the screen's last window";
  CAreaWnd* after_trend = *(trend_at + 1);
  for (size_t i = 0; i < KeyRound(layout).size() && KeyStopWithKeys(layout) != trend; ++i)
    windows.PressKey(win::kVkF6);
  ASSERT_EQ(KeyStopWithKeys(layout), trend);
  const auto focus_id = [&] {
    return windows.GetFocus() != nullptr ? windows.GetFocus()->GetDlgCtrlID() : -1;
  };
  const auto in_table = [&] {
    return table() != nullptr && windows.GetFocus() != nullptr &&
           windows.GetFocus()->IsSelfOrDescendantOf(table());
  };

  // Into the table: its chosen channel's button takes the keys.
  windows.PressKey(win::kVkF6);
  ASSERT_TRUE(in_table()) << "F6 from the ST trend passed the table by";
  EXPECT_EQ(focus_id(), TSTEpisodeDlg::kChannel0Id);
  EXPECT_EQ(table()->SelectedChannel(), 0);
  // The second channel by Tab and Space; its episode shows.
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(focus_id(), TSTEpisodeDlg::kChannel1Id);
  windows.PressKey(win::kVkSpace);
  EXPECT_EQ(table()->SelectedChannel(), 1);
  EXPECT_EQ(table()->ShownEpisode(), 0);
  // The arrows on a channel button choose the other channel.
  windows.PressKey(win::kVkLeft);
  EXPECT_EQ(table()->SelectedChannel(), 0);
  EXPECT_EQ(focus_id(), TSTEpisodeDlg::kChannel0Id);
  windows.PressKey(win::kVkRight);
  EXPECT_EQ(table()->SelectedChannel(), 1);
  ASSERT_EQ(focus_id(), TSTEpisodeDlg::kChannel1Id);
  // The jumps, one Tab apart: the keys stay on the button pressed. A jump into another span makes
  // the table anew, with the channel and the button as they were.
  struct Jump {
    const char* name;
    int id;
    int key;
    int32_t want_ms;
    bool new_span;
  };
  const Jump jumps[] = {{"Onset by Space", TSTEpisodeDlg::kOnsetId, win::kVkSpace, 30'000, false},
                        {"Deepest by Enter", TSTEpisodeDlg::kDeepestId, win::kVkReturn, 150'000, true},
                        {"End by Space", TSTEpisodeDlg::kEndId, win::kVkSpace, 420'000, false}};
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.name);
    windows.PressKey(win::kVkTab);
    ASSERT_EQ(focus_id(), jump.id);
    Doc().SetCurrentPosition(Millis{1}, 1);
    windows.PressKey(jump.key);
    // The short recording has one span: a new one is told as a jump into it would tell it.
    if (jump.new_span) Doc().UpdateAllViews(nullptr, hint::kSpanMoved);
    Pump();
    EXPECT_EQ(Doc().GetCurrentPosition().value(), jump.want_ms);
    EXPECT_TRUE(in_table());
    EXPECT_EQ(focus_id(), jump.id) << "the press moved the keys";
    EXPECT_EQ(table()->SelectedChannel(), 1);
  }
  // Duration jumps nowhere: Tab passes it by, round to the first channel.
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(focus_id(), TSTEpisodeDlg::kChannel0Id);
  windows.PressKey(win::kVkTab);
  ASSERT_EQ(focus_id(), TSTEpisodeDlg::kChannel1Id);
  // Out of the table to the window after the trend, and back round by Shift+F6.
  PressWith(win::kVkControl, win::kVkTab);
  EXPECT_EQ(KeyStopWithKeys(layout), after_trend) << "Ctrl+Tab did not leave the table for the next window";
  PressWith(win::kVkShift, win::kVkF6);
  EXPECT_TRUE(in_table()) << "Shift+F6 did not come back to the table";
  PressWith(win::kVkShift, win::kVkF6);
  ASSERT_EQ(windows.GetFocus(), trend);
  EXPECT_TRUE(trend->GetArea()->HasFocus());

  // The legend's boxes: Tab walks them in order and comes back to the trend; Space switches.
  const int first = kSTLegendFirstBox;
  for (int id = first; id <= kSTLegendLastBox; ++id) {
    windows.PressKey(win::kVkTab);
    EXPECT_EQ(focus_id(), id);
  }
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(windows.GetFocus(), trend) << "Tab past the last box did not come back to the trend";
  EXPECT_TRUE(trend->GetArea()->HasFocus());
  PressWith(win::kVkShift, win::kVkTab);
  EXPECT_EQ(focus_id(), kSTLegendLastBox);
  PressWith(win::kVkShift, win::kVkTab);
  PressWith(win::kVkShift, win::kVkTab);
  PressWith(win::kVkShift, win::kVkTab);
  ASSERT_EQ(focus_id(), first);
  auto* box = dynamic_cast<win::DrawnCheckBox*>(windows.GetFocus());
  ASSERT_NE(box, nullptr);
  const int before = Doc().GetSettings().Int(SettingKey::kSTTrendLevel1);
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetSettings().Int(SettingKey::kSTTrendLevel1), before == 1 ? 0 : 1);
  EXPECT_EQ(box->GetCheck() == win::kBstChecked, before != 1);
  // F6 from a box goes on to the table, as from the trend.
  windows.PressKey(win::kVkF6);
  ASSERT_TRUE(in_table());

  // In the table as anywhere else, Alt and a title's letter open the main menu; Esc closes it,
  // Esc again leaves the menu bar with the keys still in the table.
  ScriptKeys({win::kVkEscape});
  windows.KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  windows.KeyInput(win::kWmSysKeyDown, 'H');
  windows.KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  EXPECT_EQ(seen_.size(), 1u) << "Alt+H in the table opened no menu";
  MenuBarWnd& bar = Frame().GetMenuBar();
  windows.PressKey(win::kVkEscape);
  EXPECT_FALSE(bar.InKeyboardMode());
  EXPECT_TRUE(in_table());
  // Esc in the table gives the keys back to the trend it floats beside.
  windows.PressKey(win::kVkEscape);
  EXPECT_EQ(windows.GetFocus(), trend);
  EXPECT_TRUE(trend->GetArea()->HasFocus());
}

// At the smallest size, without a window manager to move it, the episode table covers none of the
// ST screen's trends and strip: it stands at the top right, over the ends of the menu bar and the
// toolbars. Ctrl+F7, which the View menu shows, moves it by the arrows (with Ctrl by one pixel);
// Return keeps the place, also when a jump makes the table anew, and Esc puts it back; the keys
// then go back where they were.
TEST_F(MainFrameInputTest, TheSTEpisodeTableStandsClearAndMovesByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  windows.SetScreenSize({1000, 700});
  Frame().MoveWindow({0, 0, 1000, 700});
  Pump();
  ShowSTScreenWithEpisodes();
  CSTTrendWnd* trend = CSTTrendWnd::Current();
  ASSERT_NE(trend, nullptr);
  const auto table = [&] { return trend->GetEpisodeDialog(); };
  ASSERT_NE(table(), nullptr);
  const gfx::Rect first = table()->GetWindowRect();
  CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
  int windows_kept = 0;
  for (int i = 0; i < layout->GetChildCount(); ++i) {
    const auto* area = dynamic_cast<const CWindowArea*>(layout->GetChild(i)->GetArea());
    if (area == nullptr || area->GetFrame() == nullptr) continue;
    const std::string_view name = layout->GetChild(i)->GetClassName();
    if (name == "CNavigationWindowConfig") continue;
    ++windows_kept;
    const gfx::Rect rect = area->GetFrame()->GetWindowRect();
    EXPECT_TRUE(gfx::Intersect(first, rect).IsEmpty())
        << "the table at " << first.left << "," << first.top << "-" << first.right << "," << first.bottom
        << " covers " << name << " at " << rect.left << "," << rect.top << "-" << rect.right << ","
        << rect.bottom;
  }
  EXPECT_EQ(windows_kept, 3) << "the ST trend, the heart-rate trend and the strip";
  // The window ends with the table's last row: a margin below it hid the band's episode rows.
  const gfx::Rect last_row = table()->Grid().CellRect({4, 0});
  const int rows_end = table()->Grid().ClientToScreen(gfx::Point{0, last_row.bottom}).y;
  const int client_end = table()->ClientToScreen(gfx::Point{0, table()->GetClientRect().bottom}).y;
  EXPECT_LE(client_end - rows_end, 2) << "the rows end at " << rows_end << ", the table at " << client_end;
  EXPECT_GE(first.top, 0);
  EXPECT_LE(first.right, 1000);

  // The View menu shows the key, and the entry is there to choose on this screen.
  const win::MenuItem* entry = Frame().GetMenu()->FindItem(CSTTrendWnd::kCmdMoveEpisodeTable);
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->text.find("\tCtrl+F7"), std::string::npos) << entry->text;
  EXPECT_TRUE(win::UpdateCommand(Frame(), CSTTrendWnd::kCmdMoveEpisodeTable).Enabled().value_or(false));

  const auto moved = [&] {
    const gfx::Rect now = table()->GetWindowRect();
    return gfx::Point{now.left - first.left, now.top - first.top};
  };
  win::Window* had_keys = windows.GetFocus();
  ASSERT_NE(had_keys, nullptr);
  PressWith(win::kVkControl, win::kVkF7);
  Pump();
  ASSERT_TRUE(table()->MovingByKeys()) << "Ctrl+F7 did not start the move";
  for (const int key : {win::kVkLeft, win::kVkLeft, win::kVkLeft, win::kVkDown}) windows.PressKey(key);
  PressWith(win::kVkControl, win::kVkDown);
  EXPECT_EQ(moved(), (gfx::Point{-3 * TSTEpisodeDlg::kKeyStep, TSTEpisodeDlg::kKeyStep + 1}));
  windows.PressKey(win::kVkReturn);
  EXPECT_FALSE(table()->MovingByKeys());
  EXPECT_EQ(windows.GetFocus(), had_keys) << "the keys did not go back where they were";
  const gfx::Point kept = moved();
  EXPECT_EQ(kept, (gfx::Point{-3 * TSTEpisodeDlg::kKeyStep, TSTEpisodeDlg::kKeyStep + 1}))
      << "Return did not keep the place";
  // A jump into another span makes the table anew where the user put it.
  Doc().UpdateAllViews(nullptr, hint::kSpanMoved);
  Pump();
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(moved(), kept) << "the new table left the user's place";

  // Esc puts it back where the move began; the menu's entry by its keys starts a move too.
  ScriptKeys({'O'});
  windows.KeyInput(win::kWmSysKeyDown, win::kVkMenu);
  windows.KeyInput(win::kWmSysKeyDown, 'V');
  windows.KeyInput(win::kWmSysKeyUp, win::kVkMenu);
  Pump();
  ASSERT_TRUE(table()->MovingByKeys()) << "the View menu's entry did not start the move";
  windows.PressKey(win::kVkUp);
  windows.PressKey(win::kVkEscape);
  EXPECT_FALSE(table()->MovingByKeys());
  EXPECT_EQ(moved(), kept) << "Esc did not put the table back";
}

// A screen window's toolbar by the keys alone (the ECG page's paper speed, channels, auto-scroll
// had no other way): F6 goes from the page to its bar, the arrows light its buttons, Space presses
// the lit one, Esc gives the keys back to the page, and F6 goes round from the bar.
TEST_F(MainFrameInputTest, AScreenWindowsToolbarWorksByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kChannelView), 0);
  Pump();
  CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
  CAreaWnd* page = KeyStopWithKeys(layout);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->ClassName(), "ECGWnd");

  windows.PressKey(win::kVkF6);
  auto* bar = dynamic_cast<win::ToolBarWindow*>(windows.GetFocus());
  ASSERT_NE(bar, nullptr) << "F6 passed the page's toolbar by";
  const auto lit = [&] {
    return bar->KeyButton() < 0 ? 0 : bar->Model().At(static_cast<size_t>(bar->KeyButton())).id;
  };
  EXPECT_EQ(lit(), cmd::kCentrePage);
  const int speed = Doc().GetSettings().Int(SettingKey::kResECGSpeed);
  ASSERT_GT(speed, 0);
  for (int i = 0; i < 8 && lit() != cmd::kPageSlower; ++i) windows.PressKey(win::kVkRight);
  ASSERT_EQ(lit(), cmd::kPageSlower);
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetSettings().Int(SettingKey::kResECGSpeed), speed - 1) << "Space did not press it";
  EXPECT_EQ(windows.GetFocus(), bar) << "the press took the keys away";

  windows.PressKey(win::kVkEscape);
  EXPECT_EQ(KeyStopWithKeys(layout), page) << "Esc left the keys on the bar";
  EXPECT_TRUE(page->GetArea()->HasFocus());
  windows.PressKey(win::kVkF6);
  EXPECT_EQ(windows.GetFocus(), bar);
  EXPECT_EQ(lit(), cmd::kPageSlower) << "the bar forgot its lit button";
  // On to the main toolbar (the short recording offers no time span to choose), then round.
  windows.PressKey(win::kVkF6);
  EXPECT_EQ(windows.GetFocus(), Frame().GetMainToolBar()) << "F6 from the bar passed the main toolbar by";
  windows.PressKey(win::kVkF6);
  EXPECT_EQ(KeyStopWithKeys(layout), page) << "F6 from the bar did not go round";
}

// The strip's Caliper, RR and 1/min boxes by the keys alone (the RR boxes are in no menu): Tab
// from the strip walks down the boxes and round to the strip, Shift+Tab back; Space switches the
// box with the keys; F6 from a box goes on to the strip's toolbar.
TEST_F(MainFrameInputTest, TheStripsCheckBoxesWorkByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kNavigation), 0);
  Pump();
  CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
  const std::vector<CAreaWnd*> stops = KeyStops(layout);
  const auto strip_at = std::find_if(stops.begin(), stops.end(),
                                     [](const CAreaWnd* stop) { return stop->ClassName() == "ECGStripWnd"; });
  ASSERT_NE(strip_at, stops.end());
  CAreaWnd* strip = *strip_at;
  for (size_t i = 0; i < KeyRound(layout).size() && windows.GetFocus() != strip; ++i)
    windows.PressKey(win::kVkF6);
  ASSERT_EQ(windows.GetFocus(), strip);
  const auto focus_id = [&] {
    return windows.GetFocus() != nullptr ? windows.GetFocus()->GetDlgCtrlID() : -1;
  };
  const auto shift_tab = [&] {
    windows.SetKeyDown(win::kVkShift, true);
    windows.PressKey(win::kVkTab);
    windows.SetKeyDown(win::kVkShift, false);
  };

  windows.PressKey(win::kVkTab);
  EXPECT_EQ(focus_id(), CStripHeaderArea::kCaliperBoxId) << "Tab passed the boxes by";
  windows.PressKey(win::kVkTab);
  ASSERT_EQ(focus_id(), CStripHeaderArea::kRRModeBoxId);
  const int rr_mode = Doc().GetSettings().Int(SettingKey::kResRRMode);
  windows.PressKey(win::kVkSpace);
  Pump();
  EXPECT_EQ(Doc().GetSettings().Int(SettingKey::kResRRMode), rr_mode == 0 ? 1 : 0)
      << "Space switched nothing";
  EXPECT_EQ(focus_id(), CStripHeaderArea::kRRModeBoxId);
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(focus_id(), CStripHeaderArea::kRRModeMinBoxId);
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(windows.GetFocus(), strip) << "Tab from the last box did not come back to the strip";
  shift_tab();
  EXPECT_EQ(focus_id(), CStripHeaderArea::kRRModeMinBoxId);

  windows.PressKey(win::kVkF6);
  EXPECT_NE(dynamic_cast<win::ToolBarWindow*>(windows.GetFocus()), nullptr) << "F6 from a box did not go on";
}

// The statistics tables by the keys alone (their tabs and scroll bars took the mouse only):
// Ctrl+PageDown and Ctrl+PageUp choose the tabs round the end; Tab goes into the table shown, where
// the arrows move through its cells, and Tab comes back out to the window.
TEST_F(MainFrameInputTest, TheStatisticsTablesWorkByKeys) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnalysedRecording());
  win::WindowSystem& windows = win::Windows();
  Frame().PostMessage(ids::kMsgMainMenuCommand, static_cast<win::WParam>(cmd::kStatistics), 0);
  Pump();
  CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
  auto* statistics = dynamic_cast<CStatisticsWnd*>(KeyStopWithKeys(layout));
  ASSERT_NE(statistics, nullptr);
  const auto with = [&](int modifier, int key) {
    windows.SetKeyDown(modifier, true);
    windows.PressKey(key);
    windows.SetKeyDown(modifier, false);
  };

  const struct {
    const char* name;
    int key;
    int tab;
  } kTurns[] = {{"Ctrl+PageDown", win::kVkNext, 1},
                {"Ctrl+PageDown", win::kVkNext, 2},
                {"Ctrl+PageDown round the end", win::kVkNext, 0},
                {"Ctrl+PageUp round the start", win::kVkPrior, 2}};
  for (const auto& turn : kTurns) {
    SCOPED_TRACE(turn.name);
    with(win::kVkControl, turn.key);
    Pump();
    EXPECT_EQ(statistics->GetCurrentTab(), turn.tab);
  }

  windows.PressKey(win::kVkTab);
  auto* grid = dynamic_cast<win::GridCtrl*>(windows.GetFocus());
  ASSERT_NE(grid, nullptr) << "Tab did not go into the table";
  EXPECT_TRUE(grid->IsWindowVisible());
  windows.PressKey(win::kVkDown);
  windows.PressKey(win::kVkDown);
  const win::GridCell cell = grid->GetFocusCell();
  EXPECT_GT(cell.row, 0) << "the arrows moved nothing";
  with(win::kVkControl, win::kVkPrior);
  Pump();
  EXPECT_EQ(statistics->GetCurrentTab(), 1) << "Ctrl+PageUp in the table";
  auto* shown = dynamic_cast<win::GridCtrl*>(windows.GetFocus());
  EXPECT_NE(shown, nullptr) << "the keys left the tables";
  EXPECT_NE(shown, grid);
  windows.PressKey(win::kVkTab);
  EXPECT_EQ(windows.GetFocus(), statistics) << "Tab did not come back out";
  EXPECT_TRUE(statistics->GetArea()->HasFocus());
}

TEST_F(MainFrameInputTest, FramesTakeDroppedFilesHowEverTheProgramStarted) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"plain start", {}},
      {"start with a recording", {qrs.string()}},
      {"automation start", {"-AnalyzeRecording", "x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    ASSERT_TRUE(Start(c.args));
    EXPECT_NE(Frame().GetExStyle() & win::kWsExAcceptFiles, 0u);
    EXPECT_EQ(win::Windows().DropTarget(Frame(), ViewInFrame()), &Frame());
  }
}

TEST_F(MainFrameInputTest, ADroppedRecordingOpensAsIfChosenInTheBrowser) {
  const fs::path first = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path second = MakeSyntheticRecording(Folder("rec") / "00002", 3, {"Bert", "Beispiel", "2"});
  ASSERT_TRUE(Start({}));
  Pump();
  // Several files: one document at a time, the first one opens.
  EXPECT_EQ(win::Windows().DeliverDroppedFiles(Frame(), ViewInFrame(), {first.string(), second.string()}),
            &Frame());
  Pump();
  EXPECT_EQ(Doc().GetPathName(), first.string());
  EXPECT_EQ(Frame().GetWindowText(), "KESTROVA ZK-470 Holter-ECG - 00001.QRS");
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), " 2 Channels : not analysed");
  EXPECT_EQ(app_->GetRecentFileName(0), first.string());

  // Dropped on the toolbar too: the frame takes drops wherever they land in it.
  const gfx::Point on_bar =
      CentreInFrame(*Frame().GetMainToolBar(), Frame().GetMainToolBar()->GetClientRect());
  EXPECT_EQ(win::Windows().DeliverDroppedFiles(Frame(), on_bar, {second.string()}), &Frame());
  Pump();
  EXPECT_EQ(Doc().GetPathName(), second.string());
  EXPECT_EQ(Doc().GetPatientData().surname, "Beispiel");

  // While a modal dialog holds the frame, a drop is refused and nothing changes.
  Frame().EnableWindow(false);
  EXPECT_EQ(win::Windows().DropTarget(Frame(), ViewInFrame()), nullptr);
  EXPECT_EQ(win::Windows().DeliverDroppedFiles(Frame(), ViewInFrame(), {first.string()}), nullptr);
  Frame().EnableWindow(true);
  Pump();
  EXPECT_EQ(Doc().GetPathName(), second.string());

  // A file of another kind: the document says so and keeps what it has.
  const fs::path text = Folder("rec") / "notes.txt";
  std::ofstream(text) << "not a recording";
  prompt_.ClearLog();
  EXPECT_EQ(win::Windows().DeliverDroppedFiles(Frame(), ViewInFrame(), {text.string()}), &Frame());
  Pump();
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].kind, "message");
  EXPECT_EQ(Doc().GetPathName(), second.string());
}

}  // namespace
}  // namespace coretest
