// What a user does, on the program itself: Xvfb with the xcb platform and no window manager, input
// by xdotool, and only what the screen shows to judge by. Each test names the user's step and
// what must show after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_runner.h"
#include "app/qt_app_fixture.h"
#include "app/user_input_fixture.h"
#include "app/virtual_screen.h"
#include "core/automation_exit_codes.h"
#include "core/core_command_ids.h"
#include "core/main_frame.h"
#include "core/main_toolbars.h"
#include "core/menu_bar.h"
#include "core/narrative_commands.h"
#include "core/splash_window.h"
#include "core/zk470_view.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "dialogs/patient_property_sheet.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "layouts/beat_page_area.h"
#include "layouts/beat_page_window.h"
#include "layouts/hr_navigator_area.h"
#include "layouts/hr_navigator_window.h"
#include "layouts/template_browser_area.h"
#include "platform/process.h"
#include "qt/screenshot.h"
#include "recorder/recorder_area.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_window.h"
#include "support/comma_decimal_locale.h"
#include "support/recorder_sim.h"
#include "support/screen_grab.h"
#include "support/test_recordings.h"
#include "views/ecg_strip_edit_window.h"
#include "views/layout_tree.h"
#include "views/navigation_window.h"
#include "views/online_panel.h"
#include "win/command_target.h"
#include "win/toolbar_window.h"

namespace apptest {
namespace {

constexpr int kChannelTolerance = 24;

using ScreenWindow = VirtualScreen::Window;

bool Near(QRgb pixel, int r, int g, int b) {
  return std::abs(qRed(pixel) - r) <= kChannelTolerance && std::abs(qGreen(pixel) - g) <= kChannelTolerance &&
         std::abs(qBlue(pixel) - b) <= kChannelTolerance;
}

// Rows of a part that changed between two grabs: first and last, or nullopt when none did.
std::optional<std::pair<int, int>> ChangedRows(const QImage& before, const QImage& after, const QRect& part) {
  std::optional<std::pair<int, int>> rows;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    if (Changed(before, after, QRect(part.left(), y, part.width(), 1)) == 0) continue;
    rows = rows ? std::make_pair(rows->first, y) : std::make_pair(y, y);
  }
  return rows;
}

// The most pixels of one column of a part that are the calibration marks' red: the height of the
// 1 mV bars of the channels the column crosses.
int RedColumnHeight(const QImage& image, const QRect& part) {
  int most = 0;
  const QRect r = part.intersected(image.rect());
  for (int x = r.left(); x <= r.right(); ++x) {
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const QRgb p = image.pixel(x, y);
      red += qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
    }
    most = std::max(most, red);
  }
  return most;
}

// Where a picture stands in a row of the screen: the left end of the best match of its pixels
// along the row at top, or nullopt when no place matches nine in ten of them.
std::optional<QPoint> FindInRow(const QImage& screen, const QImage& picture, int top) {
  std::optional<QPoint> best;
  int best_same = picture.width() * picture.height() * 9 / 10;
  for (int left = 0; left + picture.width() <= screen.width(); ++left) {
    int same = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x)
        same += screen.pixel(left + x, top + y) == picture.pixel(x, y);
    }
    if (same > best_same) {
      best_same = same;
      best = QPoint(left, top);
    }
  }
  return best;
}

// The splash lies over the frame while it shows: its dark ground and its paper are on the
// screen where it stands, not the frame's content. It shows for little more than a second, so on a
// loaded machine the frame may come up only after it went, or a grab may miss it: a start tries
// again, and the splash must be seen on top in one of them.
TEST_F(UserInputTest, TheSplashShowsAboveTheFrame) {
  constexpr int kStarts = 8;
  bool seen = false;
  bool together = false;
  for (int start = 0; start < kStarts && !seen; ++start) {
    program_.reset();
    screen_.reset();
    ASSERT_NO_FATAL_FAILURE(StartProgram(10, "0000" + std::to_string(start + 1)));
    QImage shot;
    bool frame_seen = false;
    WaitFor(
        [&] {
          if (program_->Ended()) return true;
          const std::optional<QRect> splash = SplashBesideFrame(frame_seen);
          if (!splash) return frame_seen;  // the splash has gone
          together = true;
          shot = screen_->Grab();
          const QPoint corner = splash->topLeft();
          seen = !shot.isNull() && Near(shot.pixel(corner + QPoint(6, 6)), 16, 48, 96) &&
                 Near(shot.pixel(corner + QPoint(25, 125)), 255, 245, 240);
          return seen;
        },
        kStartWaitMs);
    if (!shot.isNull()) qthost::testing_support::SaveScreenshot(shot, "user_input_splash");
    ASSERT_FALSE(program_->Ended()) << "the program ended at start";
  }
  EXPECT_TRUE(together) << "no splash shown with the frame in " << kStarts << " starts";
  EXPECT_TRUE(seen) << "the splash stayed hidden under the frame";
}

// Return in the address field breaks the line: the sheet stays open and the next word lands on a
// line below the first.
TEST_F(UserInputTest, ReturnInAMultiLineFieldBreaksTheLineAndKeepsTheSheetOpen) {
  const QRect field = AddressFieldInSheet();
  ASSERT_FALSE(field.isEmpty()) << "the sheet has no multi-line field";
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  ASSERT_TRUE(Xdotool({"key", "alt+o"}));
  ASSERT_TRUE(Beside(*frame, true)) << "no Options menu";
  ASSERT_TRUE(Xdotool({"key", "p"}));
  const std::optional<ScreenWindow> sheet = Beside(*frame, false);
  ASSERT_TRUE(sheet) << "no patient sheet";
  // The field's inside: its frame, lit by the focus, is no text.
  const QRect on_screen = field.translated(sheet->rect.topLeft()).adjusted(4, 4, -4, -4);
  ASSERT_TRUE(MoveTo(on_screen.center()));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  // The caret blinks: only rows below the first line's lowest change count.
  ASSERT_TRUE(Xdotool({"key", "ctrl+a", "Delete"}));
  // A sheet on the list of windows may not be painted yet: the field counts as empty once its
  // inside shows nothing darker than its ground but the caret.
  QImage empty;
  ASSERT_TRUE(WaitFor(
      [&] {
        empty = screen_->Grab();
        return !empty.isNull() && testsupport::DarkPixels(empty, on_screen, 230) <= on_screen.height();
      },
      kStepWaitMs))
      << "the field is not shown empty";
  ASSERT_TRUE(Xdotool({"type", "--delay", "20", "Hauptweg"}));
  QImage first;
  std::optional<std::pair<int, int>> first_rows;
  WaitFor(
      [&] {
        first = screen_->Grab();
        first_rows = ChangedRows(empty, first, on_screen);
        return first_rows.has_value() && first_rows->second - first_rows->first > 4;
      },
      kStepWaitMs);
  ASSERT_TRUE(first_rows) << "the typed word does not show";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "20", "Bonn"}));
  QImage second;
  std::optional<std::pair<int, int>> second_rows;
  const bool below = WaitFor(
      [&] {
        second = screen_->Grab();
        second_rows = ChangedRows(first, second, on_screen);
        return second_rows.has_value() && second_rows->second > first_rows->second + 4;
      },
      kStepWaitMs);
  qthost::testing_support::SaveScreenshot(second, "user_input_address_two_lines");
  const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
  EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const ScreenWindow& w) {
    return w.id == sheet->id;
  })) << "Return closed the sheet";
  EXPECT_TRUE(below) << "the second word is not on a line of its own";
}

// Where the beat page's things lie: the first template's count button (which opens the page),
// the page with its first cells, its paging buttons and the navigation screen's event table.
struct BeatPagePlaces {
  QRect count_button;
  QRect page;
  QPoint second_cell;
  QRect forward;
  QRect back;
  QRect navigation;
};

class UserOnBeatPageTest : public UserInputTest {
 protected:
  void SetUp() override {
    UserInputTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
    places_.navigation = InFrame(*Find<CNavigationWnd>());
    ASSERT_NO_FATAL_FAILURE(Show(cmd::kTemplateBrowser));
    CTemplateBrowserArea* browser = Area<CTemplateBrowserArea>();
    ASSERT_NE(browser, nullptr);
    places_.count_button = InFrame(browser->CountButton());
    browser->CountButton().Click();
    Settle();
    const CBeatPageWnd* page = Find<CBeatPageWnd>();
    const CBeatPageArea* cells = Area<CBeatPageArea>();
    ASSERT_TRUE(page != nullptr && cells != nullptr) << "the count button opens no beat page";
    places_.page = InFrame(*page);
    const gfx::Rect first = cells->StoredRect();
    places_.second_cell =
        InFrame(*page, {first.left + cells->CellWidth(), first.top, first.left + 2 * cells->CellWidth(),
                        first.top + cells->CellHeight()})
            .center();
    places_.forward = Button(CBeatPageWnd::kCmdPageForward);
    places_.back = Button(CBeatPageWnd::kCmdPageBack);
    ASSERT_FALSE(places_.forward.isEmpty() || places_.back.isEmpty()) << "the page has no paging buttons";
  }

  // From the navigation screen through View > Template classes and the first template's count
  // button to its beat page; the page as first shown.
  QImage OpenBeatPage() {
    const QImage start = screen_->Grab();
    if (!FromMenu(*frame_, "v", {"m"})) return {};
    if (!Until(start, OnScreen(places_.count_button))) return {};
    const QImage classes = Still(OnScreen(places_.page));
    if (!Click(OnScreen(places_.count_button.center()))) return {};
    if (!Until(classes, OnScreen(places_.page))) return {};
    return Still(OnScreen(places_.page));
  }

  BeatPagePlaces places_;
};

// A right-click on a beat of the beat page opens its menu; V there makes the beat a VES, which
// the navigation screen's event table counts.
TEST_F(UserOnBeatPageTest, RightClickOnABeatRelabelsItThroughItsMenu) {
  const QRect table = OnScreen(places_.navigation);
  const QImage before = Still(table);
  ASSERT_FALSE(before.isNull()) << "the navigation screen never settles";
  ASSERT_FALSE(OpenBeatPage().isNull()) << "no beat page";
  ASSERT_TRUE(Click(OnScreen(places_.second_cell), 3));
  ASSERT_TRUE(Beside(*frame_, true)) << "no menu on a right-click on a beat";
  ASSERT_TRUE(Xdotool({"key", "v"}));
  ASSERT_TRUE(MenuGone());
  ASSERT_TRUE(FromMenu(*frame_, "v", {"n"}));
  // The counts stand at the table's right end.
  const QRect counts(table.right() - 40, table.top(), 41, table.height());
  const std::optional<QImage> after = Until(before, counts);
  if (after) qthost::testing_support::SaveScreenshot(*after, "user_input_relabelled");
  EXPECT_TRUE(after) << "the event counts did not change";
}

// ">>" then "<<" on the beat page's toolbar: back to the first page as it was.
TEST_F(UserOnBeatPageTest, PageForwardThenBackReturnsToTheFirstPage) {
  const QImage first = OpenBeatPage();
  ASSERT_FALSE(first.isNull()) << "no beat page";
  const QRect page = OnScreen(places_.page);
  ASSERT_TRUE(Click(OnScreen(places_.forward.center())));
  ASSERT_TRUE(Until(first, page)) << "\">>\" turned no page";
  // The user clicks "<<" once the new page is there, not while it is still being drawn, and once
  // "<<", grey on the first page, shows that it can be used.
  ASSERT_FALSE(Still(page).isNull()) << "the second page never settles";
  ASSERT_TRUE(Until(first, OnScreen(places_.back))) << "\"<<\" stays grey on the second page";
  ASSERT_TRUE(Click(OnScreen(places_.back.center())));
  const std::optional<QImage> back = Until(first, page, true);
  EXPECT_TRUE(back) << "\"<<\" did not return to the first page";
}

// A quick user: "<<" right after ">>" turned the page, before the frame's idle update (a timer)
// has shown "<<" enabled. The click is not lost.
TEST_F(UserOnBeatPageTest, BackRightAfterForwardIsNotLost) {
  const QImage first = OpenBeatPage();
  ASSERT_FALSE(first.isNull()) << "no beat page";
  const QRect page = OnScreen(places_.page);
  ASSERT_TRUE(Click(OnScreen(places_.forward.center())));
  ASSERT_TRUE(Until(first, page)) << "\">>\" turned no page";
  ASSERT_TRUE(Click(OnScreen(places_.back.center())));
  EXPECT_TRUE(Until(first, page, true)) << "\"<<\" right after \">>\" did not return to the first page";
}

// Each step of the user, on the navigation screen of the program, with where things lie there.
class UserOnNavigationScreenTest : public UserInputTest {
 protected:
  void SetUp() override {
    UserInputTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
  }
};

// The caliper on (from the strip's menu) greys the strip's "M": a user event cannot be set
// while measuring.
TEST_F(UserOnNavigationScreenTest, TheCaliperGreysTheStripsUserEventButton) {
  const CECGStripWnd* strip = Find<CECGStripWnd>();
  ASSERT_NE(strip, nullptr);
  const QRect window = OnScreen(InFrame(*strip));
  const QRect marker = OnScreen(Button(CECGStripWnd::kCmdUserMarker));
  ASSERT_FALSE(marker.isEmpty());
  const QImage before = Still(marker);
  ASSERT_FALSE(before.isNull());
  ASSERT_TRUE(Click(window.center(), 3));
  ASSERT_TRUE(Beside(*frame_, true)) << "no menu on the strip";
  ASSERT_TRUE(Xdotool({"key", "l"}));
  ASSERT_TRUE(MenuGone());
  const std::optional<QImage> after = Until(before, marker);
  if (after) qthost::testing_support::SaveScreenshot(*after, "user_input_caliper");
  EXPECT_TRUE(after) << "\"M\" looks the same in caliper mode";
}

// Dragging the heart-rate navigator's cursor shows the line where the pointer is while the button
// is still down.
TEST_F(UserOnNavigationScreenTest, ANavigatorDragShowsTheCursorLineBeforeTheRelease) {
  ASSERT_NO_FATAL_FAILURE(Show(cmd::kHeartRateNavigator));
  const CHRNavigatorWnd* window = Find<CHRNavigatorWnd>();
  const CHRNavigatorArea* area = Area<CHRNavigatorArea>();
  ASSERT_TRUE(window != nullptr && area != nullptr);
  const QRect graph = OnScreen(InFrame(*window, area->StoredRect()));
  const QImage start = screen_->Grab();
  // View > Heart-rate navigator, by its key letter.
  ASSERT_TRUE(FromMenu(*frame_, "v", {"h"}));
  ASSERT_TRUE(Until(start, graph)) << "no heart-rate navigator";
  const QImage before = Still(graph);
  ASSERT_FALSE(before.isNull());
  const int row = graph.center().y();
  const int target = graph.left() + graph.width() / 2;
  ASSERT_TRUE(MoveTo({graph.left() + 1, row}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  ASSERT_TRUE(MoveTo({target - 20, row}));
  ASSERT_TRUE(MoveTo({target, row}));
  // A line: most rows of the column at the pointer change.
  std::optional<std::pair<int, int>> rows;
  QImage during;
  WaitFor(
      [&] {
        during = screen_->Grab();
        rows = ChangedRows(before, during, QRect(target - 1, graph.top(), 3, graph.height()));
        return program_->Ended() || (rows.has_value() && rows->second - rows->first > graph.height() / 2);
      },
      kStepWaitMs);
  qthost::testing_support::SaveScreenshot(during, "user_input_navigator_drag");
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(rows.has_value() && rows->second - rows->first > graph.height() / 2)
      << "no cursor line at the pointer while dragging";
}

// The option tree of Report > Narrative test: a click picks a row, Down moves the pick to the
// next row and the wheel scrolls the rows.
TEST_F(UserInputTest, DownAndTheWheelMoveTheOptionTree) {
  // Where the tree's rows lie in the dialog, from the dialog offscreen.
  ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
  QRect rows;
  int tries = 0;
  std::function<void()> look = [&] {
    for (win::Window* window : win::Windows().TopLevelWindows()) {
      auto* dialog = dynamic_cast<TNarrativeTestDataDlg*>(window);
      QWidget* widget = dialog != nullptr ? dialog_host_->WidgetOf(*dialog) : nullptr;
      if (widget == nullptr) continue;
      if (const QWidget* list = dialog_host_->WidgetOf(dialog->Tree().GetListWindow()))
        rows = QRect(list->mapTo(widget, QPoint(0, 0)), list->size());
      dialog->EndDialog(win::kIdCancel);
      return;
    }
    if (++tries < 100) {
      QTimer::singleShot(50, look);
    } else {
      win::Windows().PostQuitMessage(1);
    }
  };
  QTimer::singleShot(50, look);
  EditNarrativeTestData();
  Settle();
  ASSERT_FALSE(rows.isEmpty()) << "the dialog has no option tree";

  // Report > Narrative test, by its key letter.
  ASSERT_TRUE(FromMenu(*frame_, "p", {"n"}));
  const std::optional<ScreenWindow> dialog = Beside(*frame_, false);
  ASSERT_TRUE(dialog) << "no narrative test dialog";
  const QRect list = rows.translated(dialog->rect.topLeft());
  // A row's label in the middle of the list.
  ASSERT_TRUE(Click({list.left() + 40, list.center().y()}));
  const QImage picked = Still(list);
  ASSERT_FALSE(picked.isNull());
  ASSERT_TRUE(Xdotool({"key", "Down"}));
  const std::optional<QImage> moved = Until(picked, list);
  EXPECT_TRUE(moved) << "Down did not move the pick";
  const QImage before_wheel = Still(list);
  ASSERT_FALSE(before_wheel.isNull());
  ASSERT_TRUE(Xdotool({"click", "5"}));
  const std::optional<QImage> scrolled = Until(before_wheel, list);
  if (scrolled) qthost::testing_support::SaveScreenshot(*scrolled, "user_input_option_tree");
  EXPECT_TRUE(scrolled) << "the wheel did not scroll the rows";
}

// The time-span list of the main toolbar, from the first click of the session on (no window has
// the keys before it): Down moves the pick, Return takes it, Esc leaves the box as it was, and
// after a pick by the mouse the keys still reach the next list.
TEST_F(UserInputTest, TheTimeSpanListTakesItsKeysAfterAClick) {
  ASSERT_NO_FATAL_FAILURE(OpenScreen(240, false));
  ASSERT_NE(CTimeSpanToolBar::Current(), nullptr);
  ASSERT_GT(CTimeSpanToolBar::Current()->Combo().GetCount(), 1) << "no span to choose";
  // The main toolbar's buttons depend on the machine: the box is found on the screen by its look
  // offscreen, in the same row.
  const QRect in_frame = InFrame(CTimeSpanToolBar::Current()->Combo());
  const QImage* reference = canvas_host_->BackingStore(Frame());
  ASSERT_NE(reference, nullptr);
  const QRect row(frame_->rect.left(), frame_->rect.top() + in_frame.top(), frame_->rect.width(),
                  in_frame.height());
  const QImage screen = Still(row);
  ASSERT_FALSE(screen.isNull());
  const std::optional<QPoint> at = FindInRow(
      screen.copy(row),
      reference->copy(in_frame.translated(Frame().OffsetInTopLevel().x, Frame().OffsetInTopLevel().y)), 0);
  ASSERT_TRUE(at) << "no time-span box on the screen";
  const QRect box(row.topLeft() + *at, in_frame.size());
  const QImage all = screen;

  // Opens the list with a click on the box; its window, or nullopt.
  const auto open = [&]() -> std::optional<ScreenWindow> {
    // A user's next click comes a moment after the last list closed. A click at once after a list
    // closed by Esc is sometimes not seen (about half the time on a quiet machine); this test is
    // about the keys, so it clicks at a user's pace.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!Click(box.center())) return std::nullopt;
    std::optional<ScreenWindow> list;
    WaitFor(
        [&] {
          const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
          for (const ScreenWindow& w : windows) {
            if (w.id != frame_->id && windows.size() == 2) list = w;
          }
          return program_->Ended() || list.has_value();
        },
        kStepWaitMs);
    return list;
  };
  struct Step {
    const char* what;
    std::vector<std::string> keys;  // none: the first entry is clicked
    bool changes;                   // whether the box then differs from "All"
  };
  const Step steps[] = {
      {"Down, Down, Return", {"Down", "Down", "Return"}, true},
      {"Down, Escape", {"Down", "Escape"}, true},
      {"a click on the first entry", {}, false},
      {"Down, Down, Return after the click", {"Down", "Down", "Return"}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::optional<ScreenWindow> list = open();
    ASSERT_TRUE(list) << "the click opened no list";
    if (step.keys.empty()) {
      ASSERT_TRUE(Click({list->rect.center().x(), list->rect.top() + 2 + PopupMenuWnd::kItemHeight / 2}));
    } else {
      for (const std::string& key : step.keys) ASSERT_TRUE(Xdotool({"key", key}));
    }
    ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kStepWaitMs))
        << "the list stays open";
    const std::optional<QImage> shown = Until(all, box, !step.changes);
    if (shown) qthost::testing_support::SaveScreenshot(*shown, "user_input_time_span");
    EXPECT_TRUE(shown) << (step.changes ? "the box still shows the whole recording"
                                        : "the box shows no longer the whole recording");
  }
}

// Runs a command in a user and mount namespace of its own whose /dev holds links to the real
// one's entries, and /dev/ttyUSB0 a link to a terminal: the program finds the simulated recorder
// at its first USB port while the machine's /dev stays as it is. Exit code 77 when no namespace
// or mount could be made. Without a user namespace where the tests run as root.
std::vector<std::string> PrivateDevLauncher(const std::string& terminal,
                                            const std::filesystem::path& real_dev) {
  static constexpr const char* kScript =
      "terminal=$1; real=$2; shift 2\n"
      "mkdir -p \"$real\" && mount --rbind /dev \"$real\" || exit 77\n"
      "mount -t tmpfs -o mode=755 tmpfs /dev || exit 77\n"
      "ln -s \"$real\"/* /dev/ || exit 77\n"
      "ln -s \"$real/${terminal#/dev/}\" /dev/ttyUSB0 || exit 77\n"
      "exec \"$@\"\n";
  std::vector<std::string> launcher = {"unshare", "-m"};
  if (::geteuid() != 0) launcher.emplace_back("-r");
  launcher.insert(launcher.end(), {"sh", "-c", kScript, "sh", terminal, real_dev.string()});
  return launcher;
}

// The online monitor of a ZK-133 found at the first USB port by File > New: A- halves the live
// ECG with its 1 mV bars and lights A+; A+ then brings back the step the monitor started with.
TEST_F(UserInputTest, MonitorAmplitudeDownThenUpRestoresTheStep) {
  recsim::PtyRecorder sim(recsim::SimConfig::WithSyntheticEcg(TRecorderProtocol::kKindZK133, 2));
  const std::vector<std::string> launcher = PrivateDevLauncher(sim.DevicePath(), home_.Root() / "dev");
  std::vector<std::string> probe = launcher;
  probe.insert(probe.end(), {"test", "-c", "/dev/ttyUSB0"});
  platform::ProcessOptions options;
  options.timeout_ms = 20000;
  if (!platform::RunProcess(probe, options).Succeeded())
    GTEST_SKIP() << "no user and mount namespace with a /dev of its own can be made here (unshare)";
  {
    // The recorder interface: the USB converter.
    std::ofstream profile(std::getenv("ZK470_PROFILE"));
    profile << "[I/O-Port]\nMode=0\n";
  }
  ASSERT_NO_FATAL_FAILURE(StartOnScreen({}, launcher));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";

  // Where the monitor's window and its amplitude buttons lie, from the online screen offscreen
  // (no recorder there: its monitor never starts).
  ASSERT_TRUE(Start({}));
  CSplashWindow::Reset();
  Frame().MoveWindow({0, 0, frame->rect.width(), frame->rect.height()});
  Settle();
  const std::vector<std::string> probe_names = recorder::Environment().probe_names;
  recorder::Environment().probe_names.clear();
  SetOnlineRecorder({3, TRecorderProtocol::kKindZK133});
  Doc().SetChannelCount(3);
  Doc().SetDisplayMode(DisplayMode::kOnlineEcg);
  Doc().SetDisplaySubMode(0);
  Doc().UpdateAllViews(nullptr, hint::kDocumentChanged);
  Settle();
  const CRecorderWnd* monitor = Find<CRecorderWnd>();
  const QRect window = monitor != nullptr ? InFrame(*monitor).translated(frame->rect.topLeft()) : QRect();
  const QRect up = Button(CRecorderWnd::kAmplitudeUp).translated(frame->rect.topLeft());
  const QRect down = Button(CRecorderWnd::kAmplitudeDown).translated(frame->rect.topLeft());
  recorder::Environment().probe_names = probe_names;
  SetOnlineRecorder({});
  ASSERT_FALSE(window.isEmpty() || up.isEmpty() || down.isEmpty()) << "no monitor window with A+ and A-";

  // File > New finds the recorder; the patient sheet and the prompt are taken as they stand.
  ASSERT_TRUE(Xdotool({"key", "ctrl+n"}));
  ASSERT_TRUE(Named("Patient Data")) << "no patient sheet: the recorder was not found";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(Named("New recording")) << "no prompt before the monitor";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return screen_->VisibleWindows().size() == 1; }, kStepWaitMs))
      << "the prompt stays";
  // The calibration marks stand at the left end of each channel.
  const QRect marks(window.left(), window.top(), 30, window.height());
  // The step is seen in the bars' height; a trace crossing a bar may hide a pixel or two.
  const auto height_becomes = [&](const std::function<bool(int)>& wanted, int& height, int wait_ms) {
    return WaitFor(
        [&] {
          const QImage now = screen_->Grab();
          height = now.isNull() ? -1 : RedColumnHeight(now, marks);
          return program_->Ended() || wanted(height);
        },
        wait_ms);
  };
  // The bars of all channels drawn: their height held over a few grabs.
  int started = 0;
  int same = 0;
  height_becomes(
      [&](int h) {
        same = h > 20 && h == started ? same + 1 : 0;
        started = h;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return same >= 3;
      },
      started, kStartWaitMs);
  ASSERT_GT(same, 2) << "no monitor with its 1 mV bars";
  const QRect buttons = up.united(down);
  const QImage start = Still(buttons);
  ASSERT_FALSE(start.isNull());

  ASSERT_TRUE(Click(down.center()));
  int lowered = 0;
  EXPECT_TRUE(height_becomes([&](int h) { return h > 0 && h < started * 3 / 4; }, lowered, kStepWaitMs))
      << "A- left the 1 mV bars " << lowered << " high, from " << started;
  const std::optional<QImage> after_down = Until(start, up);
  if (after_down) qthost::testing_support::SaveScreenshot(*after_down, "user_input_monitor_lowered");
  ASSERT_TRUE(after_down) << "A+ looks as it did before A-: not live";
  ASSERT_TRUE(Click(up.center()));
  int raised = 0;
  EXPECT_TRUE(height_becomes([&](int h) { return std::abs(h - started) <= 2; }, raised, kStepWaitMs))
      << "A+ left the 1 mV bars " << raised << " high, not " << started;
  const std::optional<QImage> back = Until(start, buttons, true);
  EXPECT_TRUE(back) << "A+ and A- do not look as they did at the start";
}

// The heart-rate navigator reached by View > Heart-rate navigator from the keyboard: the menu
// bar's keys still work there, without a click into the plot first.
TEST_F(UserOnNavigationScreenTest, TheMenuKeysWorkOnTheNavigatorReachedByKeyboard) {
  ASSERT_NO_FATAL_FAILURE(Show(cmd::kHeartRateNavigator));
  const CHRNavigatorWnd* window = Find<CHRNavigatorWnd>();
  const CHRNavigatorArea* area = Area<CHRNavigatorArea>();
  ASSERT_TRUE(window != nullptr && area != nullptr);
  const QRect graph = OnScreen(InFrame(*window, area->StoredRect()));
  const QImage start = screen_->Grab();
  ASSERT_TRUE(FromMenu(*frame_, "v", {"h"}));
  ASSERT_TRUE(Until(start, graph)) << "no heart-rate navigator";
  ASSERT_FALSE(Still(graph).isNull());
  struct Case {
    const char* what;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Alt+F", {"alt+f"}},
      {"F10, Down", {"F10", "Down"}},
      {"Alt, Down", {"alt", "Down"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& key : c.keys) ASSERT_TRUE(Xdotool({"key", key}));
    EXPECT_TRUE(Beside(*frame_, true)) << "no menu of the menu bar";
    // The first Esc closes the menu, the second leaves the menu bar.
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(MenuGone());
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
  }
}

// Shift+F10 and the Menu key open the context menu of the strip and of the navigation window
// once the window has the keys, as a right-click does.
TEST_F(UserOnNavigationScreenTest, KeysOpenTheContextMenuOfTheStripAndTheNavigationWindow) {
  const CECGStripWnd* strip = Find<CECGStripWnd>();
  const CNavigationWnd* navigation = Find<CNavigationWnd>();
  ASSERT_TRUE(strip != nullptr && navigation != nullptr);
  struct Case {
    const char* what;
    QRect window;
    std::string key;
  };
  const Case cases[] = {
      {"Shift+F10 on the strip", OnScreen(InFrame(*strip)), "shift+F10"},
      {"the Menu key on the strip", OnScreen(InFrame(*strip)), "Menu"},
      {"Shift+F10 on the navigation window", OnScreen(InFrame(*navigation)), "shift+F10"},
      {"the Menu key on the navigation window", OnScreen(InFrame(*navigation)), "Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Click(c.window.center()));
    ASSERT_FALSE(Still(c.window).isNull());
    ASSERT_TRUE(Xdotool({"key", c.key}));
    const std::optional<ScreenWindow> menu = Beside(*frame_, true);
    EXPECT_TRUE(menu) << "no context menu";
    // Opened by a key, the menu stands over the window from its top-left corner; where the
    // screen ends below it moves up only as far as it must, never over onto the windows above.
    if (menu) {
      EXPECT_NEAR(menu->rect.left(), c.window.left(), 10) << "the menu is not at the window";
      EXPECT_LE(menu->rect.top(), c.window.top() + 10) << "the menu is not at the window's top";
      EXPECT_GT(menu->rect.bottom(), c.window.top() + 10) << "the menu is not over the window";
    }
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(MenuGone());
  }
}

// A recording opened from the file manager while the program asks something (File > Open's
// dialog): the question stays in front, the handed file does not open under it, and opens once
// the question is answered.
TEST_F(UserInputTest, AFileHandedOverDuringAQuestionOpensOnceItIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(10, "00008"));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  // Its report, so that closing it asks whether it is finalized.
  std::ofstream(home_.DataDirectory() / "00008.PDF") << "%PDF-1.4\n";
  const std::filesystem::path qrs =
      coretest::MakeAnalysedRecording(home_.DataDirectory() / "00007", 10, 2, {"Eva", "Berg", "55"});
  ASSERT_TRUE(Xdotool({"key", "ctrl+o"}));
  const std::optional<ScreenWindow> question = Beside(*frame, false);
  ASSERT_TRUE(question) << "File > Open asks nothing";

  // What a double-click in the file manager runs: a second start with the file, handed over.
  const platform::ProcessResult second = RunProgram({qrs.string()});
  // Handed over, the file is the running program's to open: the start did what it was asked.
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // The answer to the second start comes before the request is carried out: the screen is
  // looked at once it held still.
  const QImage asking_now = Still(frame->rect);
  ASSERT_FALSE(asking_now.isNull());
  qthost::testing_support::SaveScreenshot(asking_now, "user_input_question_after_second_start");
  // Without a window manager the stacking is the program's own: the last child of the root
  // window is the one in front.
  const platform::ProcessResult stack =
      platform::RunProcess({"env", "DISPLAY=" + screen_->Display(), "xwininfo", "-root", "-children"});
  ASSERT_TRUE(stack.Succeeded()) << stack.err;
  const auto place = [&](const std::string& id) {
    std::ostringstream hex;
    hex << "0x" << std::hex << std::stoul(id) << " ";
    return stack.out.find(hex.str());
  };
  ASSERT_NE(place(question->id), std::string::npos);
  // xwininfo lists the children from the top one down.
  EXPECT_LT(place(question->id), place(frame->id)) << "the frame came up over the question";
  const std::vector<ScreenWindow> asking = screen_->VisibleWindows();
  EXPECT_TRUE(std::none_of(asking.begin(), asking.end(), [](const ScreenWindow& w) {
    return w.name.find("00007.QRS") != std::string::npos;
  })) << "the file opened under the question";

  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  // Opening another recording first asks whether the one open is finalized: No.
  // The next question may come at once: the first one's going is what tells that it was answered.
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<ScreenWindow> shown = screen_->VisibleWindows();
        return std::none_of(shown.begin(), shown.end(),
                            [&](const ScreenWindow& w) { return w.id == question->id; });
      },
      kStepWaitMs));
  // The focus is given as a window manager gives it. Without one the program asks for it itself,
  // with the time of the last event it read; the first question's going moved the focus later than
  // that on a busy machine, and the server then ignores the request. The question is known by its
  // title: another window may come and go beside the frame while the handed file is taken up.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const ScreenWindow& w : screen_->VisibleWindows()) {
          if (w.id != frame->id && w.name == "ZK-470" && Xdotool({"windowfocus", "--sync", w.id}))
            return true;
        }
        return false;
      },
      kStepWaitMs))
      << "the handed file did not open after the answer";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(Named("00007.QRS")) << "the handed file did not open after the answer";
}

// The Open dialog from the keyboard alone: it takes the keys, Return with no recording chosen
// says so over the dialog, which stays, and Alt with the folder button's letter opens the folder
// chooser.
TEST_F(UserInputTest, TheOpenDialogAnswersItsKeys) {
  keys_only_ = true;
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  const auto takes_the_keys = [&](const ScreenWindow& window) {
    return WaitFor([&] { return std::to_string(xquery::KeyWindow(screen_->Display())) == window.id; },
                   kStepWaitMs);
  };
  const auto shown = [&](const std::string& id) {
    const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const ScreenWindow& w) { return w.id == id; });
  };
  // The window that came up over the others: one that is neither the frame nor one of before.
  const auto next_window = [&](const std::vector<std::string>& before) {
    std::optional<ScreenWindow> found;
    WaitFor(
        [&] {
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (!w.override_redirect && std::find(before.begin(), before.end(), w.id) == before.end())
              found = w;
          }
          return program_->Ended() || found.has_value();
        },
        kStepWaitMs);
    return found;
  };
  ASSERT_TRUE(Xdotool({"key", "ctrl+o"}));
  const std::optional<ScreenWindow> open = next_window({frame->id});
  ASSERT_TRUE(open) << "no Open dialog";
  ASSERT_TRUE(takes_the_keys(*open)) << "the Open dialog never took the keys";

  ASSERT_TRUE(Xdotool({"key", "Return"}));
  const std::optional<ScreenWindow> message = next_window({frame->id, open->id});
  qthost::testing_support::SaveScreenshot(screen_->Grab(), "user_input_open_nothing_chosen");
  ASSERT_TRUE(message) << "Return with nothing chosen says nothing";
  EXPECT_TRUE(shown(open->id)) << "Return with nothing chosen closed the dialog";
  ASSERT_TRUE(takes_the_keys(*message)) << "the message never took the keys";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return !shown(message->id); }, kStepWaitMs)) << "the message stays";
  ASSERT_TRUE(takes_the_keys(*open)) << "the keys did not come back to the Open dialog";

  // "&Folder..."
  ASSERT_TRUE(Xdotool({"key", "alt+f"}));
  const std::optional<ScreenWindow> chooser = next_window({frame->id, open->id});
  qthost::testing_support::SaveScreenshot(screen_->Grab(), "user_input_open_folder_chooser");
  ASSERT_TRUE(chooser) << "Alt+F opens no folder chooser";
  ASSERT_TRUE(takes_the_keys(*chooser)) << "the folder chooser never took the keys";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(WaitFor([&] { return !shown(chooser->id); }, kStepWaitMs)) << "the folder chooser stays";
  ASSERT_TRUE(takes_the_keys(*open));
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(WaitFor([&] { return !shown(open->id); }, kStepWaitMs)) << "the Open dialog stays after Esc";
  EXPECT_FALSE(program_->Ended());
}

// Under a window manager a user who starts the program with a recording and types reaches it
// at once: the manager gives the frame the keys, and its menu opens by its key letter. The wait
// dialog of the opening came and went while the program started, and must not keep them.
TEST_F(UserInputTest, UnderAWindowManagerTheFirstKeysReachTheFrame) {
  if (!VirtualScreen::HasWindowManager()) GTEST_SKIP() << "needs openbox on PATH (Debian package openbox)";
  window_manager_ = true;
  keys_only_ = true;
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen, or the window manager never made it active";
  // The program has read what the server sent it before, its start's requests among them.
  ASSERT_TRUE(xquery::Ping(screen_->Display(), std::stoul(frame->id), kStepWaitMs));
  const auto pull_down_shown = [&] {
    const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const ScreenWindow& w) { return w.override_redirect; });
  };
  // "&View"
  ASSERT_TRUE(Xdotool({"key", "alt+v"}));
  const bool opened = WaitFor([&] { return program_->Ended() || pull_down_shown(); }, kStepWaitMs);
  qthost::testing_support::SaveScreenshot(screen_->Grab(), "user_input_first_keys_under_a_window_manager");
  EXPECT_TRUE(opened && !program_->Ended()) << "Alt+V opened no menu: the keys did not reach the frame";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(MenuGone()) << "Esc left the menu open";
}

// Ctrl+Tab and Ctrl+PageDown turn the patient sheet to its next page, with Shift or PageUp back
// to the first, whichever field has the keys: the tab row shows the page.
TEST_F(UserInputTest, CtrlKeysTurnThePagesOfASheet) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  ASSERT_TRUE(FromMenu(*frame, "o", {"p"}));
  const std::optional<ScreenWindow> sheet = Named("Patient Data");
  ASSERT_TRUE(sheet) << "no patient sheet";
  // The tab row; the fields below hold a blinking caret.
  const QRect tabs(sheet->rect.left(), sheet->rect.top(), sheet->rect.width(), 36);
  // Listed is not yet painted: what stood there before also holds still. The program's answer to a
  // ping comes after it took up the sheet's first exposure.
  ASSERT_TRUE(xquery::Ping(screen_->Display(), std::stoul(sheet->id), kStepWaitMs));
  const QImage first = Still(tabs);
  ASSERT_FALSE(first.isNull());
  struct Step {
    const char* key;
    bool first_page;  // whether the first page shows after it
  };
  constexpr Step kSteps[] = {
      {"ctrl+Tab", false}, {"ctrl+shift+Tab", true}, {"ctrl+Next", false}, {"ctrl+Prior", true}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.key);
    ASSERT_TRUE(Xdotool({"key", step.key}));
    const std::optional<QImage> shown = Until(first, tabs, step.first_page);
    if (shown) qthost::testing_support::SaveScreenshot(*shown, "user_input_sheet_page");
    EXPECT_TRUE(shown) << (step.first_page ? "not back on the first page" : "still on the first page");
    ASSERT_FALSE(Still(tabs).isNull());
  }
}

// The German print setup page on a German desktop, by keys alone: its margin fields show and take
// centimetres with a decimal comma, and OK stores inches with a point. The desktop's locale gives
// the C library a comma, under which a point-only reading shows the stored inches unconverted.
TEST_F(UserInputTest, GermanPrintMarginsAreCentimetresOnAGermanDesktop) {
  {
    // Without the locale the program would read numbers with a point anyway and prove nothing.
    const testsupport::ScopedCommaDecimalLocale available;
    ASSERT_TRUE(available.Active()) << "needs the locale de_DE.UTF-8 (scripts/setup generates it)";
  }
  keys_only_ = true;
  const std::filesystem::path profile = std::getenv("ZK470_PROFILE");
  std::ofstream(profile) << "[Language]\nLanguage=1\n";
  home_.SetEnv("LANG", "de_DE.UTF-8");
  home_.SetEnv("LC_ALL", "de_DE.UTF-8");
  ASSERT_NO_FATAL_FAILURE(StartProgram(10));
  const std::optional<ScreenWindow> frame = FrameAlone();
  ASSERT_TRUE(frame) << "no frame on the screen";
  const auto stored_left_margin = [&] {
    std::istringstream lines(ReadFile(profile));
    bool in_section = false;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.starts_with('[')) in_section = line == "[Print\\Setup]";
      if (in_section && line.starts_with("MarginsLeft=")) return line.substr(line.find('=') + 1);
    }
    return std::string();
  };
  const auto shown = [&](const std::string& id) {
    const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const ScreenWindow& w) { return w.id == id; });
  };
  struct Step {
    const char* what;
    std::vector<std::string> keys;  // typed into "Linker Rand (cm)" once Alt+L gave it the keys
    const char* stored;
  };
  // No text of the field can be read off the screen: a zero put after what it shows keeps the
  // number, so what OK stores tells what the field showed. 1,02 cm is 0.402 inches; the fresh
  // profile's 0.4 inches shown unconverted as "0,4" would store 0.157.
  const Step kSteps[] = {
      {"a fresh profile's 0.4 inches show as 1,02", {"End", "0"}, "0.402"},
      {"2,54 typed over what Alt+L selected is stored as one inch", {"2", "comma", "5", "4"}, "1"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    // "&Optionen" > "&Optionen...": the sheet opens on its print page.
    ASSERT_TRUE(FromMenu(*frame, "o", {"o"})) << "no Options menu by its keys";
    const std::optional<ScreenWindow> sheet = Named("Optionen");
    ASSERT_TRUE(sheet) << "no options sheet";
    ASSERT_TRUE(WaitFor([&] { return std::to_string(xquery::KeyWindow(screen_->Display())) == sheet->id; },
                        kStepWaitMs))
        << "the sheet never took the keys";
    ASSERT_TRUE(Xdotool({"key", "alt+l"}));
    for (const std::string& key : step.keys) ASSERT_TRUE(Xdotool({"key", key}));
    qthost::testing_support::SaveScreenshot(screen_->Grab(), "user_input_german_print_margins");
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return program_->Ended() || !shown(sheet->id); }, kStepWaitMs))
        << "Return left the sheet open";
    EXPECT_TRUE(
        WaitFor([&] { return program_->Ended() || stored_left_margin() == step.stored; }, kStepWaitMs))
        << "MarginsLeft=" << stored_left_margin() << " in [Print\\Setup], wanted " << step.stored;
    ASSERT_FALSE(program_->Ended());
  }
}

// The navigation window's menu has key letters: M there goes to the minimum heart rate, which
// the strip then shows.
TEST_F(UserOnNavigationScreenTest, TheNavigationMenuTakesItsKeyLetters) {
  const CNavigationWnd* navigation = Find<CNavigationWnd>();
  const CECGStripWnd* strip = Find<CECGStripWnd>();
  ASSERT_TRUE(navigation != nullptr && strip != nullptr);
  const QRect band = OnScreen(InFrame(*navigation));
  const QRect ecg = OnScreen(InFrame(*strip));
  const QImage before = Still(ecg);
  ASSERT_FALSE(before.isNull());
  ASSERT_TRUE(Click(band.center(), 3));
  ASSERT_TRUE(Beside(*frame_, true)) << "no menu on the navigation window";
  ASSERT_TRUE(Xdotool({"key", "m"}));
  EXPECT_TRUE(MenuGone()) << "the menu has no M";
  const std::optional<QImage> moved = Until(before, ecg);
  if (moved) qthost::testing_support::SaveScreenshot(*moved, "user_input_navigation_menu_letter");
  EXPECT_TRUE(moved) << "the strip stayed where it was";
}

// The program on its screen, driven by the keyboard alone: no pointer moves.
class KeysOnlyOnNavigationScreenTest : public UserInputTest {
 protected:
  void SetUp() override {
    keys_only_ = true;
    UserInputTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
  }
};

// F6 walks the keys to the first toolbar, which lights a button and shows its tip: the tip's
// window stands where the bar chose (beside its buttons, or just below the button), not a
// pointer's height lower over the window below the bar.
TEST_F(KeysOnlyOnNavigationScreenTest, AKeyTipStandsWhereItsToolbarChose) {
  // The offscreen reference takes the same F6 presses: how many reach a bar with a tip, and where
  // the bar puts it.
  int presses = 0;
  std::optional<win::WindowSystem::ToolTip> tip;
  while (!tip && presses < 20) {
    win::Windows().PressKey(win::kVkF6);
    Settle();
    ++presses;
    if (dynamic_cast<win::ToolBarWindow*>(win::Windows().GetFocus()) != nullptr)
      tip = win::Windows().CurrentToolTip();
  }
  ASSERT_TRUE(tip) << "F6 reached no toolbar with a tip in the reference";
  const QPoint expected = OnScreen(InFrame(tip->screen_point));
  for (int i = 0; i < presses; ++i) ASSERT_TRUE(Xdotool({"key", "F6"}));
  const std::optional<ScreenWindow> shown = Beside(*frame_, true);
  ASSERT_TRUE(shown) << "no tip showed after " << presses << " presses of F6";
  qthost::testing_support::SaveScreenshot(screen_->Grab(), "user_input_key_tip");
  // A pixel or two for the frame the tip draws.
  EXPECT_LE((shown->rect.topLeft() - expected).manhattanLength(), 3)
      << "the tip of \"" << tip->text << "\" stands at " << shown->rect.x() << "," << shown->rect.y()
      << ", its bar chose " << expected.x() << "," << expected.y();
}

}  // namespace
}  // namespace apptest
