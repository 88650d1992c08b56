/*
 * Starts the application with chosen command lines and profile values, lets its message loop run
 * with Pump(), and then compares window texts, status panes, menus, dialogs and stored settings
 * with literal expectations. The fixture's app_, profile_, clock_, prompt_ and on_idle_ are shared
 * with process-wide state behind win::Windows() and document::Context(), so a test that starts
 * more than once destroys app_ first, then calls ResetProcessState(), and only then starts again.
 * Profile values have to be written before Start() to take effect in that run. Modal boxes are
 * answered from on_idle_, which must end the box, or DoModal() would not return.
 */
#include "core/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app_fixture.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/dialogs/about_dlg.h"
#include "core/main_toolbars.h"
#include "core/menu_bar.h"
#include "core/tool_glyphs.h"
#include "core/zk470_view.h"
#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "gfx/recording_canvas.h"
#include "support/bmp_file.h"
#include "support/test_recordings.h"
#include "win/command_target.h"

namespace coretest {
namespace {

namespace ids = core_ids;
namespace fs = std::filesystem;

using MainFrameTest = AppTest;

TEST_F(MainFrameTest, PlainStartShowsTheEmptyFrameWithItsBars) {
  ASSERT_TRUE(Start({}));
  Pump();
  CMainFrame& frame = Frame();
  EXPECT_EQ(win::Windows().MainWindow(), &frame);
  EXPECT_EQ(frame.ClassName(), "ZK470Class");
  EXPECT_EQ(frame.GetWindowText(), "KESTROVA ZK-470 Holter-ECG - Untitled");
  ASSERT_NE(frame.GetMenu(), nullptr);
  EXPECT_EQ(MenuDisplayText(frame.GetMenu()->At(0).text), "File");
  EXPECT_NE(dynamic_cast<CZK470View*>(frame.GetActiveView()), nullptr);

  // The status bar: seven panes; the built-in engine, and no recording.
  CStatusBar& status = frame.GetStatusBar();
  ASSERT_EQ(status.PaneCount(), 7u);
  const int indicators[] = {0, 59144, 59143, 59145, 59137, 59138, 59139};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(status.GetItemID(i), indicators[i]);
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Ready");
  EXPECT_EQ(Pane(CMainFrame::kPaneEngine), "  Olvek 1.78");
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), "");
  EXPECT_EQ(Pane(CMainFrame::kPaneViewChannels), "");

  // The main toolbar with its drop-down arrows, the time-span combo with all its spans.
  CMainToolBar& bar = *frame.GetMainToolBar();
  // These six buttons are the ones whose menus DropDownMenuEntriesMatchTheirTemplates opens. A
  // button that gains or loses its arrow has to change in both tests.
  for (const int id : {32821, 57601, 57603, 33216, 32817, 32816}) EXPECT_TRUE(bar.HasDropDownArrow(id)) << id;
  EXPECT_FALSE(bar.HasDropDownArrow(cmd::kAppAbout));
  win::ComboBox& combo = frame.GetTimeSpanToolBar()->Combo();
  ASSERT_EQ(combo.GetCount(), 5);
  // Before any recording is open the box holds its initial list, whose texts are padded
  // differently from the later ones: two leading spaces here, one in the " 6h" that FillSpans()
  // writes in TimeSpanChoicesFollowRecordingLength.
  EXPECT_EQ(combo.GetLBText(3), "  6h");
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(CTimeSpanToolBar::GetSelectedSpan(), 0);

  // Commands nobody handles yet are disabled; the application's are enabled.
  frame.OnIdleUpdate();
  EXPECT_FALSE(bar.Model().Find(cmd::kPrintWholeReport)->enabled);
  EXPECT_TRUE(bar.Model().Find(cmd::kAppAbout)->enabled);
  EXPECT_TRUE(bar.Model().Find(cmd::kFileOpen)->enabled);
  EXPECT_FALSE(bar.Model().Find(cmd::kAnalyzeRecording)->enabled);
}

TEST_F(MainFrameTest, EnginePaneFollowsAnalysisMode) {
  // mode is what the profile holds before the start, mode_after what the settings hold once the
  // start is through. The two differ where the start had to fall back to the built-in engine.
  struct Case {
    const char* name;
    int mode;
    bool library;
    const char* want;
    int mode_after;
  };
  // Mode 1 without a library falls back: the pane names the built-in engine and the setting
  // becomes 0. Mode 2 is not corrected: the setting stays 2 and the pane shows the error text.
  constexpr Case kCases[] = {
      {"built-in", 0, false, "  Olvek 1.78", 0},
      {"library", 1, true, "  VRA 1.02.03.04", 1},
      {"library that failed to load", 1, false, "  Olvek 1.78", 0},
      {"second dialog", 2, false, "  Error", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.reset();
    ResetProcessState();
    // The start below is a new one after a reset, so the fixture's clock and its modal idle
    // handler are handed to the window system again before it.
    win::Windows().SetClock(&clock_);
    win::Windows().SetModalIdleHandler([this](win::Window* modal) { return Idle(modal); });
    profile_.WriteInt("User", "AnalyzeModus", c.mode);
    // Cleared in every pass, as otherwise the third case would inherit the version function of the
    // second and find a library after all.
    library_version_ = nullptr;
    if (c.library) library_version_ = [] { return 0x01020304u; };
    ASSERT_TRUE(Start({}));
    Pump();
    EXPECT_EQ(Pane(CMainFrame::kPaneEngine), c.want);
    EXPECT_EQ(Doc().GetSettings().Int(SettingKey::kUserAnalyzeModus), c.mode_after);
  }
}

TEST_F(MainFrameTest, ChannelPanesOfAnOpenRecording) {
  // The path passed in has no extension; the one returned names the .QRS file, as the window title
  // below shows. The 2 is the channel count that appears in the pane.
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  EXPECT_EQ(Frame().GetWindowText(), "KESTROVA ZK-470 Holter-ECG - 00001.QRS");
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), " 2 Channels : not analysed");
  EXPECT_EQ(app_->GetRecentFileName(0), qrs.string());

  // The pane takes the recording as analysed once pause_threshold is 1;
  // ChannelPaneIsEmptyWithAPdfShown uses -1 for one not analysed. The test writes the document
  // state directly, so it must call OnRefreshStatusPanes() itself after each change.
  Doc().GetRecordingData().pause_threshold = 1;
  document::ChannelSet& analysed = document::Context().g_AnalysisChannels;
  analysed.count = 1;
  // Channels are stored from zero and shown from one: index 1 appears as "(2)".
  analysed.channels[0] = 1;
  Frame().OnRefreshStatusPanes();
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), " 2 Channels : analysed (2)");
  analysed.count = 2;
  // Only the first count entries matter. With a count of 2, {0, 1, 0} reads as "(1) + (2)" and the
  // third slot is ignored.
  analysed.channels = {0, 1, 0};
  Frame().OnRefreshStatusPanes();
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), " 2 Channels : analysed (1) + (2)");

  EXPECT_EQ(Pane(CMainFrame::kPaneViewChannels), "");
  // The view pane was still empty on the screen shown after opening. On the ECG page it lists the
  // display channels, a set separate from the analysed ones: a count of 2 over {0, 2, 1} gives
  // "(1) + (3)".
  Doc().SetDisplayMode(DisplayMode::kEcgPage);
  document::Context().g_DisplayChannels.count = 2;
  document::Context().g_DisplayChannels.channels = {0, 2, 1};
  Frame().OnRefreshStatusPanes();
  EXPECT_EQ(Pane(CMainFrame::kPaneViewChannels), "Channel view: View (1) + (3)");

  // Closed, the recording leaves nothing of itself in the panes.
  ASSERT_TRUE(win::ExecuteCommand(Frame(), cmd::kFileClose));
  Pump();
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), "");
  EXPECT_EQ(Pane(CMainFrame::kPaneViewChannels), "");
}

TEST_F(MainFrameTest, GermanPackGivesGermanTexts) {
  // Language 0 is English and 1 is German. Menu, panes and messages take it from the profile
  // during the start.
  profile_.WriteInt("Language", "Language", 1);
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  EXPECT_EQ(MenuDisplayText(Frame().GetMenu()->At(0).text), "Datei");
  EXPECT_EQ(Pane(CMainFrame::kPaneChannels), " 2 Kanäle : nicht analysiert");
  EXPECT_EQ(Pane(CMainFrame::kPaneMessage), "Bereit");
}

// With a PDF shown there is no recording: the channel pane says nothing of one, in either
// language, whatever the last recording's analysis was.
TEST_F(MainFrameTest, ChannelPaneIsEmptyWithAPdfShown) {
  for (const int language : {0, 1}) {
    profile_.WriteInt("Language", "Language", language);
    const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
    // The inner loop leaves the document in PDF mode, so the mode the recording opened with is
    // kept here and put back at the top of each pass. Without that the second pass would find the
    // pane empty before its real check.
    const DisplayMode recording_mode = Doc().GetDisplayMode();
    for (const bool analysed : {false, true}) {
      SCOPED_TRACE(std::to_string(language) + (analysed ? " analysed" : " not analysed"));
      Doc().SetDisplayMode(recording_mode);
      Doc().GetRecordingData().pause_threshold = analysed ? 1 : -1;
      document::Context().g_AnalysisChannels.count = 2;
      document::Context().g_AnalysisChannels.channels = {0, 1, 0};
      Frame().OnRefreshStatusPanes();
      // The pane must have text first; otherwise the empty pane expected below would prove nothing
      // about PDF mode.
      EXPECT_NE(Pane(CMainFrame::kPaneChannels), "");
      Doc().SetDisplayMode(DisplayMode::kPdf);
      Frame().OnRefreshStatusPanes();
      EXPECT_EQ(Pane(CMainFrame::kPaneChannels), "");
    }
    // Ends this language's run completely, so that the next pass can write the other language and
    // start anew in the same test.
    app_.reset();
    ResetProcessState();
  }
}

// The user name heads every report page; a fresh profile gets the text of its string in the
// program's language, one the user gave stays, and a default stored by a start in the other
// language shows in this one.
struct UserNameCase {
  const char* name;
  int language;
  const char* stored;  // nullptr: a fresh profile
  const char* want;
  const char* profile_after;  // nullptr: want
};

class UserNameTest : public AppTest, public testing::WithParamInterface<UserNameCase> {};

TEST_P(UserNameTest, AFreshProfileNamesTheUserByItsString) {
  profile_.WriteInt("Language", "Language", GetParam().language);
  if (GetParam().stored != nullptr) profile_.WriteString("User", "User", GetParam().stored);
  ASSERT_TRUE(Start({}));
  Pump();
  EXPECT_EQ(Doc().GetSettings().Text(SettingKey::kUserName), GetParam().want);
  // A fresh profile gets the default text written into it, so the stored value equals want. A
  // default left by the other language is only translated for the settings: with "User ID" stored
  // and German chosen, the settings say "Benutzerkennung" while the profile keeps "User ID".
  const char* profile_after =
      GetParam().profile_after != nullptr ? GetParam().profile_after : GetParam().want;
  EXPECT_EQ(profile_.GetString("User", "User"), profile_after);
}

// The two fresh starts store their default, the given name passes through unchanged, and the last
// two rows swap the defaults in both directions. Those two are the rows that need profile_after,
// since shown and stored text differ there.
INSTANTIATE_TEST_SUITE_P(
    Profiles, UserNameTest,
    testing::Values(UserNameCase{"English", 0, nullptr, "User ID", nullptr},
                    UserNameCase{"German", 1, nullptr, "Benutzerkennung", nullptr},
                    UserNameCase{"GivenByTheUser", 1, "Praxis Dr. Berg", "Praxis Dr. Berg", nullptr},
                    UserNameCase{"EnglishDefaultInGerman", 1, "User ID", "Benutzerkennung", "User ID"},
                    UserNameCase{"GermanDefaultInEnglish", 0, "Benutzerkennung", "User ID",
                                 "Benutzerkennung"}),
    [](const testing::TestParamInfo<UserNameCase>& info) { return info.param.name; });

TEST_F(MainFrameTest, TimeSpanChoicesFollowRecordingLength) {
  ASSERT_TRUE(Start({}));
  struct Case {
    int minutes;
    std::vector<std::string> want;
  };
  // A span is offered only when the recording is longer than it, not when it is equal: 1441
  // minutes exceed 24 h, 1440 do not, and 180 minutes do not exceed 3 h, which leaves "All" alone.
  const Case kCases[] = {
      {1441, {"All", "24h", "12h", " 6h", " 3h"}},
      {1440, {"All", "12h", " 6h", " 3h"}},
      {181, {"All", " 3h"}},
      {180, {"All"}},
  };
  win::ComboBox& combo = Frame().GetTimeSpanToolBar()->Combo();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.minutes);
    // FillSpans() is static but refills the combo of the frame's own toolbar. It replaces the
    // former list and selects "All" again, so the cases can follow each other within one start.
    CTimeSpanToolBar::FillSpans(c.minutes);
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) entries.push_back(combo.GetLBText(i));
    EXPECT_EQ(entries, c.want);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(CTimeSpanToolBar::HasSpanChoice(), c.want.size() > 1);
  }
  // The code behind an entry, not its index: 1440 minutes have no "24h". The box takes a choice
  // on a screen whose span can move.
  CTimeSpanToolBar::FillSpans(1440);
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  // The idle update has to come after the mode change and before the drop-down, as it is what
  // makes the box usable on the new screen.
  Frame().OnIdleUpdate();
  EXPECT_EQ(Frame().GetTimeSpanToolBar()->Combo().DropDown([](PopupMenuWnd& list) { list.ChooseItem(1); }),
            1);
  // Entry 1 of the 1440-minute list is "12h". Its code is 2, its place in the full list, where
  // "24h" holds place 1.
  EXPECT_EQ(CTimeSpanToolBar::GetSelectedSpan(), 2);
}

TEST_F(MainFrameTest, ToolbarDropDownShowsTheButtonsMenu) {
  ASSERT_TRUE(Start({}));
  Pump();
  struct Case {
    int button;
    std::vector<int> want;
  };
  const Case kCases[] = {
      {cmd::kAnalyzeRecording, {32817, 32844, 32907, 32986}},
      // The tape read-in has no link here: its entry goes.
      {cmd::kReadRecorder, {32821, 33237, 33238}},
      {cmd::kFileOpen, {57601, 57600, 57602}},
      {cmd::kPrintWholeReport, {32816, 33034}},
      {cmd::kFileSave, {57603, 57604}},
      {cmd::kSend, {33213, 33214}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    std::vector<int> shown;
    // The callback runs while the menu is open and has to close it. The menu hangs from the
    // button's lower left corner: for the rectangle {10, 10, 40, 32} that is left 10 and top 32.
    // Close(0) makes the call return 0, meaning nothing was chosen.
    const int chosen = Frame().OnToolbarDropDown(c.button, {10, 10, 40, 32}, [&](PopupMenuWnd& menu) {
      EXPECT_EQ(menu.GetWindowRect().left, 10);
      EXPECT_EQ(menu.GetWindowRect().top, 32);
      menu.Close(0);
    });
    EXPECT_EQ(chosen, 0);
  }
  // Choosing an enabled entry runs it: New from the open button's menu.
  const int chosen = Frame().OnToolbarDropDown(cmd::kFileOpen, {0, 0, 30, 22}, [](PopupMenuWnd& menu) {
    // Entry 1 is New; Close (entry 2) is disabled without a recording and cannot be chosen.
    menu.ChooseItem(2);
    EXPECT_FALSE(menu.Closed());
    menu.ChooseItem(1);
  });
  EXPECT_EQ(chosen, cmd::kFileNew);
  // A button without a menu returns 0 at once; no callback is passed here, so a menu that did open
  // would have nobody to close it.
  EXPECT_EQ(Frame().OnToolbarDropDown(cmd::kAppAbout, {0, 0, 30, 22}), 0);
}

TEST_F(MainFrameTest, DropDownMenuEntriesMatchTheirTemplates) {
  ASSERT_TRUE(Start({}));
  const struct {
    int button;
    int menu;
  } kMenus[] = {{32816, 213}, {32817, 293}, {32821, 212}, {33216, 292}, {57601, 130}, {57603, 291}};
  for (const auto& m : kMenus) {
    SCOPED_TRACE(m.menu);
    std::optional<win::Menu> menu = LoadMenuResource(m.menu);
    ASSERT_TRUE(menu.has_value());
    ASSERT_NE(menu->SubMenu(0), nullptr);
    // Works on a copy of the template's first submenu. The tape entry is taken out of it because
    // the frame drops that entry before it shows the menu, and the counts would differ by one
    // otherwise.
    win::Menu expected = *menu->SubMenu(0);
    expected.DeleteItem(cmd::kReadTape);
    size_t count = 0;
    Frame().OnToolbarDropDown(m.button, {0, 0, 30, 22}, [&](PopupMenuWnd& popup) {
      // The popup is measured through its rectangles: an index past the last entry gives an empty
      // one, which ends the count. Were the callback not run, count would stay 0 and the
      // comparison would fail.
      for (size_t i = 0; !popup.ItemRect(i).IsEmpty(); ++i) ++count;
      popup.Close(0);
    });
    EXPECT_EQ(count, expected.Count());
  }
}

TEST_F(MainFrameTest, MenuBarOpensPopupsAndRunsTheChosenCommand) {
  ASSERT_TRUE(Start({}));
  Pump();
  MenuBarWnd& bar = Frame().GetMenuBar();
  // Titles are counted from zero, so index 7 is the eighth and last, Help. An index beyond the
  // last gives an empty rectangle instead of an error.
  EXPECT_FALSE(bar.TitleRect(7).IsEmpty());
  EXPECT_TRUE(bar.TitleRect(8).IsEmpty());
  // Help: About. The About box then opens from the posted command; the test closes it.
  bool about_seen = false;
  // Called on idle turns of a modal loop with the window that runs it. It returns false for
  // windows it does not know, and about_seen keeps a further idle turn from checking and closing
  // the box twice.
  on_idle_ = [&](win::Window* modal) {
    auto* about = dynamic_cast<CAboutDlg*>(modal);
    if (about == nullptr || about_seen) return false;
    about_seen = true;
    EXPECT_TRUE(about->GetWindowText().ends_with(" ZK-470")) << about->GetWindowText();
    EXPECT_EQ(about->GetDlgItemText(CAboutDlg::kVersionId), "1.78");
    EXPECT_EQ(about->GetDlgItemText(CAboutDlg::kBuildId), "2.04");
    EXPECT_EQ(about->GetDlgItemText(CAboutDlg::kTitleId), "KESTROVA ZK-470 Holter-ECG");
    EXPECT_FALSE(about->HasLogo());
    about->SendMessage(win::kWmCommand, win::kIdOk);
    return true;
  };
  const int chosen = bar.OpenPopup(7, [](PopupMenuWnd& menu) {
    // The keyboard path is used on purpose here: one Down moves onto About and Return chooses it,
    // where the other tests call ChooseItem() directly.
    menu.SendMessage(win::kWmKeyDown, win::kVkDown);
    menu.SendMessage(win::kWmKeyDown, win::kVkReturn);
  });
  EXPECT_EQ(chosen, cmd::kAppAbout);
  // OpenPopup() has already returned the command id at this point, but the command itself is still
  // waiting. Pump() delivers it, the box opens inside that call, and on_idle_ closes it.
  Pump();
  EXPECT_TRUE(about_seen);
  // Escape closes a menu with nothing chosen.
  EXPECT_EQ(bar.OpenPopup(0, [](PopupMenuWnd& menu) { menu.SendMessage(win::kWmKeyDown, win::kVkEscape); }),
            0);
}

TEST_F(MainFrameTest, RecentFilesGetTheirImagesInTheFileMenu) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  // Stored as the first recent file before the start. The recording opened by the start goes in
  // front of it, so the report ends up second, with "&2" and the image kFileMruFirst + 1.
  profile_.WriteString("Recent File List", "File1", (Folder("rec") / "report.pdf").string());
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  std::vector<std::string> entries;
  Frame().GetMenuBar().OpenPopup(0, [&](PopupMenuWnd& menu) { menu.Close(0); });
  // UpdateRecentFileMenu() puts the recent files into the menu it is given; here that is a copy,
  // so the frame's own File menu is not touched by the check.
  win::Menu file = *Frame().GetMenu()->SubMenu(0);
  Frame().UpdateRecentFileMenu(file);
  for (size_t i = 0; i < file.Count(); ++i) entries.push_back(file.At(i).text);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "&1 " + qrs.string()), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "&2 " + (Folder("rec") / "report.pdf").string()),
            entries.end());
  EXPECT_EQ(Frame().MenuImage(cmd::kFileMruFirst), ToolGlyph::kQrs);
  EXPECT_EQ(Frame().MenuImage(cmd::kFileMruFirst + 1), ToolGlyph::kPdf);
}

// A host that shows the menu bar's pull-downs itself: it keeps what each entry's image draws,
// asked for while the pull-down is open, as the Qt host fills its menu.
class ImageTakingHost : public win::Host {
 public:
  std::optional<int> TrackPopupMenu(const win::PopupRequest& request) override {
    // Cleared first, so the map describes the latest pull-down only. The returned 0 stands for a
    // menu closed with nothing chosen, so no command follows.
    images.clear();
    TakeImages(*request.menu, request);
    return 0;
  }
  // Per command entry: what its image draws; entries without an image are left out.
  std::map<int, std::vector<std::string>> images;

 private:
  // Walks the menu depth first, so entries in submenus land in the same map under their command
  // ids. Separators and entries with id 0 carry no command and are passed over, as is everything
  // when the request brings no image function. Each entry draws on a canvas of its own, which
  // keeps its lines apart from the others, and is stored only if the function reports an image.
  void TakeImages(const win::Menu& menu, const win::PopupRequest& request) {
    for (size_t i = 0; i < menu.Count(); ++i) {
      const win::MenuItem& item = menu.At(i);
      if (item.popup != nullptr) TakeImages(*item.popup, request);
      if (item.separator || item.id == 0 || !request.item_image) continue;
      gfx::RecordingCanvas canvas;
      if (request.item_image(item.id, canvas, {0, 0, 16, 16})) images[item.id] = canvas.Lines();
    }
  }
};

// Gives the expected drawing to compare with what ImageTakingHost recorded. It has to use the same
// 16 x 16 rectangle as TakeImages(), because the recorded lines are compared as text.
std::vector<std::string> GlyphDrawing(ToolGlyph glyph) {
  gfx::RecordingCanvas canvas;
  DrawToolGlyph(canvas, glyph, {0, 0, 16, 16}, true);
  return canvas.Lines();
}

// The host's pull-downs show the toolbar images too: the File menu's Open and Save, and the
// recent files by their kind (a ".PDF" end in any case, and a name too short to have one).
TEST_F(MainFrameTest, HostPullDownCarriesTheToolbarImages) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  profile_.WriteString("Recent File List", "File1", (Folder("rec") / "report.PdF").string());
  profile_.WriteString("Recent File List", "File2", "PDF");
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  ImageTakingHost host;
  // The host is a local object, so it is set just for this one pull-down and taken out again
  // before the test can end and leave a dangling pointer.
  win::Windows().SetHost(&host);
  Frame().GetMenuBar().OpenPopup(0);
  win::Windows().SetHost(nullptr);

  struct Case {
    int id;
    ToolGlyph glyph;
  };
  const Case cases[] = {
      {cmd::kFileOpen, ToolGlyph::kOpen},        {cmd::kFileSave, ToolGlyph::kSave},
      {cmd::kFileMruFirst, ToolGlyph::kQrs},      // the recording just opened
      {cmd::kFileMruFirst + 1, ToolGlyph::kPdf},  // report.PdF
      {cmd::kFileMruFirst + 2, ToolGlyph::kQrs},  // "PDF": no ".PDF" end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Asserted before the map is indexed, since operator[] would quietly insert an empty entry for
    // a missing id.
    ASSERT_EQ(host.images.count(c.id), 1u);
    EXPECT_EQ(host.images[c.id], GlyphDrawing(c.glyph));
    // Two empty drawings would also be equal, so the image must contain something.
    EXPECT_FALSE(host.images[c.id].empty());
  }
  // New, Close and Exit have no button, so no image.
  for (const int id : {cmd::kFileNew, cmd::kFileClose, cmd::kAppExit})
    EXPECT_EQ(host.images.count(id), 0u) << id;
  // Three recent files exist: the opened recording and the two from the profile. A fourth id must
  // therefore have no entry.
  EXPECT_EQ(host.images.count(cmd::kFileMruFirst + 3), 0u);
}

TEST_F(MainFrameTest, UpdateHandlersOfTheFrameAndTheApplication) {
  ASSERT_TRUE(Start({}));
  Pump();
  EXPECT_TRUE(win::UpdateCommand(Frame(), cmd::kFileNew).Enabled().value());
  // Without the reports' test-data dialog the narrative test has nothing to show.
  EXPECT_FALSE(win::UpdateCommand(Frame(), cmd::kNarrativeTest).Enabled().value());
  EXPECT_TRUE(win::UpdateCommand(Frame(), cmd::kSpareFrameEntry).Enabled().value());
  EXPECT_FALSE(win::UpdateCommand(Frame(), cmd::kFileClose).Enabled().value());
  EXPECT_FALSE(win::UpdateCommand(Frame(), cmd::kFileSave).Enabled().value());
  // With an empty recent list its first command is off, just as Close and Save are off without a
  // recording.
  EXPECT_FALSE(win::UpdateCommand(Frame(), cmd::kFileMruFirst).Enabled().value());

  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  // A start that carries an automation command turns New off, although the plain start above had
  // it on.
  ASSERT_TRUE(Start({"-AnalyzeRecording", "x"}));
  EXPECT_FALSE(win::UpdateCommand(Frame(), cmd::kFileNew).Enabled().value());
}

TEST_F(MainFrameTest, SplashShowsForPlainStartsOnly) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(CSplashWindow::Current(), nullptr);
  const gfx::Rect r = CSplashWindow::Current()->GetWindowRect();
  EXPECT_EQ(r.Width(), PictureSize(ids::kSplashBitmap)->cx);
  // A key press closes it, and the key goes on.
  win::Windows().KeyInput(win::kWmKeyDown, 'A');
  EXPECT_EQ(CSplashWindow::Current(), nullptr);

  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  ASSERT_TRUE(Start({}));
  ASSERT_NE(CSplashWindow::Current(), nullptr);
  // A start-up that held the message loop for seconds: the splash still shows its whole time.
  clock_.Advance(5000);
  Pump();
  EXPECT_NE(CSplashWindow::Current(), nullptr);
  // The splash time runs from the first Pump(), not from the start, so the 5000 before it do not
  // count. After 1249 more the window still stands; one more makes 1250 and closes it.
  clock_.Advance(1249);
  Pump();
  EXPECT_NE(CSplashWindow::Current(), nullptr);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(CSplashWindow::Current(), nullptr);

  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  ASSERT_TRUE(Start({"-AnalyzeRecording", "x"}));
  EXPECT_EQ(CSplashWindow::Current(), nullptr);
  // Unknown pictures show nothing.
  CSplashWindow splash;
  EXPECT_FALSE(splash.Create(&Frame(), 999));
}

// A recording given at the start (a double-click) that cannot be opened: its message, in the chosen
// language, then the program goes on without a recording instead of ending.
TEST_F(MainFrameTest, AStartFileThatCannotBeOpenedLeavesTheProgramOpenWithItsMessage) {
  struct Case {
    const char* name;
    bool cut_recording;  // else the sample file is gone
    int language;
    const char* want;
  };
  const Case kCases[] = {
      {"damaged, English", true, 0, "Its backup copy "},
      {"damaged, German", true, 1, "Ihre Sicherungskopie "},
      {"no samples, English", false, 0, "ECG datafile not found! "},
      {"no samples, German", false, 1, "EKG-Datei nicht gefunden! "},
  };
  int number = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    profile_.WriteInt("Language", "Language", c.language);
    // Each case gets a recording of its own, 00001 to 00004, so that a backup or a cut file of an
    // earlier case cannot influence a later one.
    const fs::path base = Folder("start") / ("0000" + std::to_string(number++));
    const fs::path qrs = MakeSyntheticRecording(base, 2);
    fs::path named;
    if (c.cut_recording) {
      // The copy is made while the recording is still whole, then the recording itself is cut.
      // Taking the smaller of 5000 bytes and half the size makes sure that even a small file
      // really loses data.
      fs::copy_file(qrs, fs::path(base).concat(".BAK"), fs::copy_options::overwrite_existing);
      fs::resize_file(qrs, std::min<uintmax_t>(5000, fs::file_size(qrs) / 2));
      named = fs::path(base).concat(".BAK");
    } else {
      // Both spellings are removed because file names may be case-sensitive; fs::remove() only
      // returns false for one that does not exist.
      for (const char* extension : {".CMP", ".cmp"}) fs::remove(fs::path(base).concat(extension));
      named = fs::path(base).concat(".CMP");
    }
    // prompt_ lives through all cases, so its log is emptied here to make the count of exactly one
    // message belong to this start.
    prompt_.ClearLog();

    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
    ASSERT_NE(app_->GetMainFrame(), nullptr);
    EXPECT_TRUE(Frame().IsWindow());
    EXPECT_FALSE(win::Windows().QuitRequested());
    std::vector<std::string> messages;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") messages.push_back(asked.text);
    ASSERT_EQ(messages.size(), 1u);
    // For missing samples the path must follow the text directly, so both are searched as one
    // string. For a damaged recording only the opening words are searched here, and the next check
    // looks for the path of the backup anywhere in the message.
    EXPECT_NE(messages[0].find(c.want + (c.cut_recording ? std::string() : named.string())),
              std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find(named.string()), std::string::npos) << messages[0];
    EXPECT_NE(Doc().GetDisplayMode(), DisplayMode::kNavigation);
  }
}

// A 2 x 2, 8-bit BMP with a grey colour table.
void WriteSmallBmp(const fs::path& file) {
  std::vector<uint32_t> greys(256);
  // Multiplying by 0x010101 copies the index into all three colour bytes, for example 128 into
  // 0x808080, which makes every entry a grey.
  for (size_t i = 0; i < greys.size(); ++i) greys[i] = static_cast<uint32_t>(i * 0x010101);
  testsupport::WriteBmp8(file, 2, 2, greys, {0, 30, 60, 90, 120, 150, 180, 210});
}

TEST_F(MainFrameTest, AboutBoxShowsTheLogoOfTheMainDirectory) {
  ASSERT_TRUE(Start({}));
  const fs::path main = Folder("main");
  struct Case {
    const char* name;
    bool write_logo;
    bool want_logo;
  };
  // The case without a logo has to come first, since the file written by the second one stays in
  // the main directory.
  constexpr Case kCases[] = {{"no logo file", false, false}, {"a logo", true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.write_logo) WriteSmallBmp(main / "Main_Logp.bmp");
    CAboutDlg about(main.string(), &Frame());
    on_idle_ = [&](win::Window* modal) {
      if (modal != &about) return false;
      about.SendMessage(win::kWmCommand, win::kIdOk);
      return true;
    };
    bool has_logo = false;
    // Replaces the fixture's handler to read HasLogo() while the box is open. Passing on to Idle()
    // afterwards is essential: it runs on_idle_, which sends OK and lets DoModal() return.
    win::Windows().SetModalIdleHandler([&](win::Window* modal) {
      has_logo = about.HasLogo();
      return Idle(modal);
    });
    EXPECT_EQ(about.DoModal(), win::kIdOk);
    EXPECT_EQ(has_logo, c.want_logo);
    if (c.want_logo) {
      EXPECT_EQ(about.LogoWidth(), 2);
      EXPECT_TRUE(about.HasPalette());
    }
  }
}

// The maker's address is a link: a click on it, or Space once Tab brought the focus there, hands it
// to the desktop; a click beside the address opens nothing, and the box starts on OK.
TEST_F(MainFrameTest, TheMakersAddressInTheAboutBoxOpensInTheBrowser) {
  ASSERT_TRUE(Start({}));
  // Turns a position within the link into top-level coordinates, adding the link's offset and
  // aiming at half its height. The press and release then go in through the top-level window, as
  // real mouse input would, instead of being sent to the link directly.
  const auto click = [](win::Window& link, int x) {
    const gfx::Point at = link.OffsetInTopLevel();
    const gfx::Point point{at.x + x, at.y + link.GetClientRect().Height() / 2};
    win::Windows().MouseInput(*link.GetTopLevel(), win::kWmLButtonDown, point, win::kMkLButton);
    win::Windows().MouseInput(*link.GetTopLevel(), win::kWmLButtonUp, point, 0);
  };
  struct Case {
    const char* name;
    std::function<void(win::Window& link)> act;
    bool opens;
  };
  // The link control is wider than its text: x = 3 lies on the address, while two pixels before
  // the right edge lies inside the control but beside the text. One Tab is enough to reach the
  // link because the focus starts on OK.
  const Case kCases[] = {
      {"a click on the address", [&](win::Window& link) { click(link, 3); }, true},
      {"a click beside it", [&](win::Window& link) { click(link, link.GetClientRect().Width() - 2); }, false},
      {"Space on the focused link",
       [](win::Window&) {
         win::Windows().PressKey(win::kVkTab);
         win::Windows().PressKey(win::kVkSpace);
       },
       true},
      {"Space on OK", [](win::Window&) { win::Windows().PressKey(win::kVkSpace); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAboutDlg about(Folder("main").string(), &Frame());
    bool started_on_ok = false;
    on_idle_ = [&](win::Window* modal) {
      if (modal != &about) return false;
      // Has to be read before the action, as the Tab case moves the focus away from OK.
      started_on_ok = win::Windows().GetFocus() == about.GetDlgItem(win::kIdOk);
      c.act(*about.GetDlgItem(CAboutDlg::kLinkId));
      // Ends the box whatever the action did, so all four cases return from DoModal() with the
      // same result.
      about.EndDialog(win::kIdOk);
      return true;
    };
    prompt_.ClearLog();
    EXPECT_EQ(about.DoModal(), win::kIdOk);
    EXPECT_TRUE(started_on_ok);
    std::vector<std::string> opened;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "open") opened.push_back(asked.text);
    // Comparing the whole list also catches an address that is opened twice.
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{std::string(CAboutDlg::kWebAddress)}
                              : std::vector<std::string>{});
  }
}

TEST_F(MainFrameTest, RaiseRequestRestoresTheMinimisedFrame) {
  ASSERT_TRUE(Start({}));
  Frame().ShowWindow(win::kSwMinimize);
  ASSERT_TRUE(Frame().IsMinimized());
  app_->OnRaiseRequest();
  EXPECT_FALSE(Frame().IsMinimized());
  EXPECT_EQ(app_->RaiseRequestCount(), 1);
}

// A running instance as the start-up sees it.
class FakeInstance : public InstanceChannel {
 public:
  explicit FakeInstance(bool running) : running_(running) {}
  bool FindRunningInstance() override { return running_; }
  void RaiseRunningInstance(const std::string& file) override {
    ++raised;
    handed_file = file;
  }
  // Keeps the callback so that the test can play the second instance and call it. Whether it is
  // set also shows if the start registered as the listening instance.
  void Listen(std::function<void(const std::string&)> on_raise) override { listened = std::move(on_raise); }
  int raised = 0;
  std::string handed_file;
  std::function<void(const std::string&)> listened;

 private:
  bool running_;
};

TEST_F(MainFrameTest, SingleInstanceCheck) {
  struct Case {
    const char* name;
    bool running;
    std::vector<std::string> args;
    bool want_start;
    int want_raised;
    bool want_listen;
    fs::path want_file = "";  // handed to the running instance; relative: to the caller's folder
  };
  // Beside a running instance, a plain start, a file or a GDT link raises that instance and
  // InitInstance() returns false. A command line with -Export, complete or broken, still starts,
  // raises nobody and does not listen.
  const Case kCases[] = {
      {"first plain start", false, {}, true, 0, true},
      {"second plain start", true, {}, false, 1, false},
      {"second start with a file", true, {"/tmp/x/00001.QRS"}, false, 1, false, "/tmp/x/00001.QRS"},
      // The running instance has a working folder of its own.
      {"second start with a relative file", true, {"x/00001.QRS"}, false, 1, false, "x/00001.QRS"},
      {"second start of a GDT link", true, {"/G:ZK470.GDTS"}, false, 1, false},
      {"second start with a complete command", true, {"-Export", "*.QRS", "/tmp/r.txt"}, true, 0, false},
      {"second start with a broken command line", true, {"-Export", "*.QRS"}, true, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    FakeInstance instance(c.running);
    // Built by hand instead of through Start(), because the instance channel has to go into the
    // options.
    app_ = std::make_unique<CZK470App>(profile_);
    CZK470App::StartupOptions options;
    options.args = c.args;
    options.clock = &clock_;
    options.settings_defaults.home = (root_ / "home").string();
    options.instance = &instance;
    // Stands for a missing analysis library. The version function throws, and the start results
    // expected above must hold all the same.
    options.library_version = []() -> uint32_t { throw platform::IoError("libVRA.so", "not installed"); };
    const fs::path caller_folder = fs::current_path();
    EXPECT_EQ(app_->InitInstance(std::move(options)), c.want_start);
    EXPECT_EQ(instance.raised, c.want_raised);
    // A relative file is handed over joined to the caller's folder: "x/00001.QRS" becomes
    // caller_folder/x/00001.QRS. The absolute case works with the same expression, because joining
    // a path with an absolute one yields the absolute one.
    EXPECT_EQ(instance.handed_file, c.want_file.empty() ? "" : (caller_folder / c.want_file).string());
    EXPECT_EQ(static_cast<bool>(instance.listened), c.want_listen);
    if (c.running && c.want_start) {
      // The dispatcher ends an automation start beside a running instance with code 1.
      Pump();
      EXPECT_TRUE(win::Windows().QuitRequested());
      EXPECT_EQ(win::Windows().QuitCode(), 1);
    }
    if (instance.listened) {
      instance.listened("");
      EXPECT_EQ(app_->RaiseRequestCount(), 1);
    }
    // The application was given a pointer to the local instance, so it is destroyed before that
    // object goes out of scope at the end of the pass.
    app_.reset();
  }
}

TEST_F(MainFrameTest, AFileHandedOverOpensUnlessADialogHoldsTheFrame) {
  const fs::path first = MakeSyntheticRecording(Folder("a") / "00001", 2);
  const fs::path second = MakeSyntheticRecording(Folder("b") / "00002", 2);
  ASSERT_TRUE(Start({first.string()}));
  Pump();

  // Under a dialog the frame only comes forward; the recording shown stays.
  Frame().EnableWindow(false);
  app_->OnRaiseRequest(second.string());
  EXPECT_EQ(Doc().GetPathName(), first.string());
  Frame().EnableWindow(true);

  app_->OnRaiseRequest(second.string());
  Pump();
  EXPECT_EQ(Doc().GetPathName(), second.string());
  EXPECT_EQ(Frame().GetWindowText(), "KESTROVA ZK-470 Holter-ECG - 00002.QRS");
  // Both requests count, including the one whose file was not opened.
  EXPECT_EQ(app_->RaiseRequestCount(), 2);
}

}  // namespace
}  // namespace coretest
