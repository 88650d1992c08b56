/*
 * Checks how a popup menu is placed, updated, shown and answered, and how its entries get their
 * key letters. The tracking tests build a fresh menu, queue an answer in the scripted window
 * system and call TrackPopupMenu, which tells the owner, lets update handlers set the entries and
 * then takes an answer from the host or the queue. A command that is posted rather than returned
 * reaches MenuFrame once the pending messages run, so the frame's log shows the order of opening,
 * closing and command. The remaining tests need no window and call the placement, key letter and
 * update functions directly.
 */
#include "win/popup_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win/frame_window.h"
#include "win/win_fixture.h"

namespace win {
namespace {

using testing_support::WinTest;

constexpr int kCmdCopy = 200;
constexpr int kCmdPaste = 201;
constexpr int kCmdMode = 202;
// MenuFrame adds no handler for this id, so an update pass through the frame disables its entry.
constexpr int kPopupMenuCmdNobody = 203;
constexpr int kCmdDeep = 204;

TEST(PopupMenuRect, TheFlagsPlaceTheMenuAndTheScreenEdgesTurnItOver) {
  const gfx::Size screen{800, 600};
  struct Case {
    const char* name;
    gfx::Point point;
    // An axis the flags leave out falls back to left or top: kTpmCenterAlign alone still puts the
    // top edge at y 100.
    unsigned flags;
    gfx::Size size;
    gfx::Rect want;
  };
  // Turning over puts the opposite edge at the point, while shifting moves the menu just enough to
  // fit. From x 750 a menu 100 wide would end at 850, past 800, so it spans 650 to 750. From y 580
  // with kTpmOverWindow, 580..640 shifts to 540..600 instead of turning over to 520..580. A
  // centred menu shifts as well: 740..840 becomes 700..800.
  const Case cases[] = {
      {"top-left at the point", {200, 100}, kTpmLeftAlign | kTpmTopAlign, {100, 60}, {200, 100, 300, 160}},
      {"centred across", {200, 100}, kTpmCenterAlign, {100, 60}, {150, 100, 250, 160}},
      {"right edge at the point", {200, 100}, kTpmRightAlign, {100, 60}, {100, 100, 200, 160}},
      {"bottom at the point", {200, 100}, kTpmBottomAlign, {100, 60}, {200, 40, 300, 100}},
      {"centred up and down", {200, 100}, kTpmVCenterAlign, {100, 60}, {200, 70, 300, 130}},
      {"no room right: opens to the left", {750, 100}, kTpmLeftAlign, {100, 60}, {650, 100, 750, 160}},
      {"no room below: opens above", {200, 580}, kTpmTopAlign, {100, 60}, {200, 520, 300, 580}},
      {"asked by keys, no room below: moves up only as far as the screen asks",
       {200, 580},
       kTpmTopAlign | kTpmOverWindow,
       {100, 60},
       {200, 540, 300, 600}},
      {"no room left of a right-aligned menu: opens to the right",
       {50, 100},
       kTpmRightAlign,
       {100, 60},
       {50, 100, 150, 160}},
      {"centred at the edge: kept on the screen",
       {790, 100},
       kTpmCenterAlign,
       {100, 60},
       {700, 100, 800, 160}},
      {"wider than the screen: from its left edge", {10, 10}, kTpmLeftAlign, {900, 60}, {0, 10, 900, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PopupMenuRect(c.point, c.size, c.flags, screen), c.want);
  }
}

// A frame with handlers for some entries; it logs the commands it runs and what its owner
// messages say.
class MenuFrame : public FrameWindow {
 public:
  // Paste has a command handler that its update handler turns off, so the tests can tell a
  // disabled entry from one without a handler. The mode entry's update changes its text and mark,
  // which shows that the pass reaches more than the enabled state.
  MenuFrame() {
    AddCommand(kCmdCopy, [this] { log.push_back("copy"); });
    AddCommand(kCmdPaste, [this] { log.push_back("paste"); });
    AddUpdate(kCmdPaste, [](CmdUI& ui) { ui.Enable(false); });
    AddCommand(kCmdMode, [this] { log.push_back("mode"); });
    AddUpdate(kCmdMode, [](CmdUI& ui) {
      ui.SetRadio(true);
      ui.SetText("&Mode 2");
    });
    AddCommand(kCmdDeep, [this] { log.push_back("deep"); });
  }
  std::vector<std::string> log;

 protected:
  // The log only observes: each message still goes on to FrameWindow::WindowProc.
  LResult WindowProc(uint32_t message, WParam wparam, LParam lparam) override {
    if (message == kWmInitMenuPopup) log.push_back("init");
    // The high word of wparam tells the closing notice from other kWmMenuSelect messages.
    if (message == kWmMenuSelect && HiWord(wparam) == kMfMenuClosed) log.push_back("closed");
    return FrameWindow::WindowProc(message, wparam, lparam);
  }
};

// Tests compare entries by position: copy 0, paste 1, separator 2, mode 3, nobody 4, the sub-menu
// 5. The deep entry lies inside the sub-menu and does not count at the top level. Each call builds
// a new menu, so changes made by one tracking run do not reach the next.
Menu ContextMenu() {
  Menu menu;
  menu.AppendItem(kCmdCopy, "&Copy");
  menu.AppendItem(kCmdPaste, "&Paste");
  menu.AppendSeparator();
  menu.AppendItem(kCmdMode, "&Mode");
  menu.AppendItem(kPopupMenuCmdNobody, "&Nobody");
  menu.AppendPopup("&More").AppendItem(kCmdDeep, "&Deep");
  return menu;
}

class PopupMenuTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ASSERT_TRUE(frame_.Create(nullptr, {0, 0, 400, 300}, kWsPopup | kWsVisible));
  }

  MenuFrame frame_;
};

TEST_F(PopupMenuTest, TheChosenCommandReachesTheOwnerAfterTheMenuClosed) {
  struct Case {
    const char* name;
    std::optional<int> answer;  // none: nothing queued
    unsigned flags;
    // Without kTpmReturnCmd the result is 1 even if nothing was chosen; with it, the result is the
    // chosen id, or 0 for none.
    int want_result;
    std::vector<std::string> want_log;
  };
  const Case cases[] = {
      {"an enabled entry is posted", kCmdCopy, kTpmRightButton, 1, {"init", "closed", "copy"}},
      {"an entry of a sub-menu", kCmdDeep, 0, 1, {"init", "closed", "deep"}},
      {"a disabled entry counts as none", kCmdPaste, 0, 1, {"init", "closed"}},
      {"an entry nobody handles is disabled", kPopupMenuCmdNobody, 0, 1, {"init", "closed"}},
      {"an id the menu does not hold", 999, 0, 1, {"init", "closed"}},
      {"dismissed", std::nullopt, 0, 1, {"init", "closed"}},
      {"returned, not sent", kCmdCopy, kTpmReturnCmd, kCmdCopy, {"init", "closed"}},
      {"returned without notifications", kCmdMode, kTpmReturnCmd | kTpmNoNotify, kCmdMode, {}},
      {"a disabled entry returned is none", kCmdPaste, kTpmReturnCmd, 0, {"init", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.log.clear();
    // The answer has to be queued before the call, because TrackPopupMenu takes it while it runs.
    // With nothing queued the menu counts as dismissed.
    if (c.answer) Windows().QueuePopupAnswer(*c.answer);
    EXPECT_EQ(TrackPopupMenu(ContextMenu(), c.flags, 50, 60, frame_), c.want_result);
    // Nothing runs while the menu is up: the command comes through the queue.
    Windows().RunPending();
    EXPECT_EQ(frame_.log, c.want_log);
    // An answer is used up even when it names a disabled entry or an id the menu lacks, so no row
    // leaves one behind for the next.
    EXPECT_EQ(Windows().PendingPopupAnswers(), 0u);
  }
}

TEST_F(PopupMenuTest, AFramesUpdateHandlersSetTheEntriesBeforeTheMenuShows) {
  std::vector<std::string> shown;
  // An answer can also be a function. It receives the request as the menu is shown, after the
  // update pass, and its return value is the chosen id; 0 chooses nothing.
  Windows().QueuePopupAnswer([&](const PopupRequest& request) {
    EXPECT_EQ(request.owner, &frame_);
    EXPECT_EQ(request.screen_point, (gfx::Point{50, 60}));
    EXPECT_EQ(request.flags, kTpmCenterAlign);
    for (size_t i = 0; i < request.menu->Count(); ++i) {
      const MenuItem& item = request.menu->At(i);
      // A plain enabled entry gives its bare text, so the separator shows up as an empty string.
      shown.push_back(item.text + (item.enabled ? "" : " off") +
                      (item.check ? (item.radio ? " radio" : " tick") : ""));
    }
    return 0;
  });
  TrackPopupMenu(ContextMenu(), kTpmCenterAlign, 50, 60, frame_);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"&Copy", "&Paste off", "", "&Mode 2 radio", "&Nobody off", "&More"}));
}

TEST_F(PopupMenuTest, OtherOwnersKeepTheEntriesAsGivenAndMayChangeThemFirst) {
  // A window that is not a frame has no update pass; it may still change the menu on its way out.
  class Field : public Window {
   protected:
    LResult WindowProc(uint32_t message, WParam wparam, LParam lparam) override {
      // For this message wparam carries the address of the Menu being opened, so the owner edits
      // the very entries that are then shown.
      if (message == kWmInitMenuPopup) reinterpret_cast<Menu*>(wparam)->FindItem(kCmdCopy)->enabled = false;
      return Window::WindowProc(message, wparam, lparam);
    }
  } field;
  ASSERT_TRUE(field.Create(&frame_, {0, 0, 100, 20}, kWsChild | kWsVisible));
  std::vector<bool> enabled;
  // Clears first because the same function answers three calls and the checks look at the latest
  // one. It picks the entry without a handler, so the returned id tells whether an update pass
  // disabled it.
  const auto record = [&](const PopupRequest& request) {
    enabled.clear();
    for (size_t i = 0; i < request.menu->Count(); ++i) enabled.push_back(request.menu->At(i).enabled);
    return kPopupMenuCmdNobody;
  };
  Windows().QueuePopupAnswer(record);
  EXPECT_EQ(TrackPopupMenu(ContextMenu(), kTpmReturnCmd, 0, 0, field), kPopupMenuCmdNobody);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, true, true}));
  // An explicit route runs its update handlers whoever owns the menu; they have the last word.
  Windows().QueuePopupAnswer(record);
  // The frame's pass enables copy again, since it has a handler, and disables paste and the nobody
  // entry. The chosen entry is now disabled, so the result is 0.
  EXPECT_EQ(TrackPopupMenu(ContextMenu(), kTpmReturnCmd, 0, 0, field, &frame_), 0);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, true, false, true}));
  // kTpmNoNotify: neither the owner's change nor an update pass.
  Windows().QueuePopupAnswer(record);
  TrackPopupMenu(ContextMenu(), kTpmReturnCmd | kTpmNoNotify, 0, 0, field, &frame_);
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, true, true}));
}

TEST_F(PopupMenuTest, AHostWithPopupsAnswersAndOneWithoutLeavesItToTheScript) {
  class MenuHost : public Host {
   public:
    std::optional<int> answer;
    int asked = 0;
    // An empty result passes the question on to the queued answers; a value settles it and leaves
    // the queue alone.
    std::optional<int> TrackPopupMenu(const PopupRequest& request) override {
      ++asked;
      return answer;
    }
  } host;
  Windows().SetHost(&host);
  host.answer = kCmdCopy;
  Windows().QueuePopupAnswer(kCmdMode);
  EXPECT_EQ(TrackPopupMenu(ContextMenu(), kTpmReturnCmd, 0, 0, frame_), kCmdCopy);
  // The queued mode answer is still there, and the next call uses it once the host gives none.
  EXPECT_EQ(Windows().PendingPopupAnswers(), 1u);
  host.answer.reset();
  EXPECT_EQ(TrackPopupMenu(ContextMenu(), kTpmReturnCmd, 0, 0, frame_), kCmdMode);
  EXPECT_EQ(host.asked, 2);
  // The host is a local object, so it is detached before the test ends.
  Windows().SetHost(nullptr);
  // An owner that is no window shows nothing.
  Window gone;
  Windows().QueuePopupAnswer(kCmdCopy);
  EXPECT_EQ(TrackPopupMenu(ContextMenu(), kTpmReturnCmd, 0, 0, gone), 0);
  // The call returns before it asks for an answer, so the queued one stays.
  EXPECT_EQ(Windows().PendingPopupAnswers(), 1u);
}

TEST(GiveKeyLetters, EveryEntryGetsALetterOfItsOwnWhereTheCharactersAllow) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // "-" a separator
    // In the first row both zoom entries start with Z, so the second takes the start of its next
    // word. In the last row S belongs to the first entry, which leaves "Sa" its a, and the single
    // shown ampersand comes back doubled.
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"word starts first", {"Zoom in", "Zoom out", "Set mark"}, {"&Zoom in", "Zoom &out", "&Set mark"}},
      // Taking the first free letter in turn would leave the last entry without one.
      {"an earlier entry gives way", {"ab", "a"}, {"a&b", "&a"}},
      {"digits when the letters ran out", {"ST 1", "ST 2", "ST"}, {"ST &1", "S&T 2", "&ST"}},
      {"own letters and shown ampersands stay",
       {"&Save", "Tips & tricks", "-", "Sa"},
       {"&Save", "&Tips && tricks", "-", "S&a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu menu;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      if (c.texts[i] == "-")
        menu.AppendSeparator();
      else
        menu.AppendItem(static_cast<int>(100 + i), c.texts[i]);
    }
    GiveKeyLetters(menu);
    std::vector<std::string> got;
    // Separators are turned back into "-" so that the result lines up with the input row.
    for (size_t i = 0; i < menu.Count(); ++i) got.push_back(menu.At(i).separator ? "-" : menu.At(i).text);
    EXPECT_EQ(got, c.want);
  }
}

// An update pass that names an entry as it already reads keeps the key letter the menu gave it; a
// new name replaces the text.
TEST(MenuUpdateText, AnUnchangedNameKeepsItsKeyLetter) {
  struct Case {
    const char* entry;
    // The comparison uses the entry as it reads on screen: "Fish &&&Chips" holds a shown ampersand
    // and a mark before C, so it reads "Fish &Chips", equals the update and stays. "&Mode 1"
    // differs from "&Mode 2" and is replaced, mark included.
    const char* update;
    const char* want;
  };
  const Case cases[] = {
      {"PM Template 1&A", "PM Template 1A", "PM Template 1&A"},
      {"Fish &&&Chips", "Fish &Chips", "Fish &&&Chips"},
      {"PM Template 1&A", "Paced VVI", "Paced VVI"},
      {"&Mode 1", "&Mode 2", "&Mode 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A target with an update handler and no command is enough here, since UpdateItems is called
    // directly, without a window or tracking.
    struct Namer : CommandTarget {
      explicit Namer(const char* text) {
        AddUpdate(kCmdMode, [text](CmdUI& ui) { ui.SetText(text); });
      }
    } target(c.update);
    Menu menu;
    menu.AppendItem(kCmdMode, c.entry);
    menu.UpdateItems(target);
    EXPECT_EQ(menu.At(0).text, c.want);
  }
}

}  // namespace
}  // namespace win
