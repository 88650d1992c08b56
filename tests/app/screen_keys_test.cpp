// Keys on the program itself (Xvfb with the xcb platform, input by xdotool, no mouse event at all)
// reach the window tree's controls as they do headless: the arrows on the ST episode table's
// channel buttons, Shift+Tab on the heart-rate navigator's buttons, and the key mark of the
// screen's window, which comes back after every modal dialog. The same recording offscreen tells
// where the windows and buttons lie.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/user_input_fixture.h"
#include "app/x_display_query.h"
#include "core/core_command_ids.h"
#include "dialogs/st_dlgs.h"
#include "gfx/geometry.h"
#include "layouts/hr_navigator_window.h"
#include "layouts/st_trend_area.h"
#include "platform/archive.h"
#include "qt/screenshot.h"
#include "views/window_area.h"
#include "win/toolbar_window.h"

namespace apptest {
namespace {

class ScreenKeysTest : public UserInputTest {
 protected:
  void SetUp() override {
    UserInputTest::SetUp();
    keys_only_ = true;
  }

  // The key stops of the screen the reference shows.
  // A point on the left edge of the window's frame, high up: it takes the key mark's colour while
  // the window holds the keys.
  QPoint MarkPoint(CAreaWnd& window) {
    CAreaFrameWnd* frame = window.GetArea() != nullptr ? window.GetArea()->GetFrame() : nullptr;
    if (frame == nullptr) return {-1, -1};
    const QRect place = OnScreen(InFrame(*frame, frame->GetClientRect()));
    return {place.left(), place.top() + place.height() / 4};
  }

  static bool Marked(const QImage& image, QPoint point) {
    const gfx::Color mark = kKeyFocusMarkColour;
    return image.rect().contains(point) &&
           (image.pixel(point) & 0xFFFFFF) ==
               (qRgb(gfx::RedOf(mark), gfx::GreenOf(mark), gfx::BlueOf(mark)) & 0xFFFFFF);
  }

  // Waits until the mark shows at point; false when it never did (a screenshot under the name
  // tells what showed instead).
  bool MarkShows(QPoint point, const char* shot_name) const {
    const bool shown =
        WaitFor([&] { return program_->Ended() || Marked(screen_->Grab(), point); }, kStepWaitMs);
    if (!shown) qthost::testing_support::SaveScreenshot(screen_->Grab(), shot_name);
    return shown && !program_->Ended();
  }

  // Presses a key and waits until the frame shows its effect.
  bool PressAndSee(const std::string& key) {
    const QImage before = screen_->Grab();
    return Xdotool({"key", key}) && Until(before, frame_->rect).has_value() && !Still(frame_->rect).isNull();
  }

  // F6 round the screen until done says the keys got where they were to go.
  bool F6Until(const std::function<bool()>& done) {
    const size_t round = Frame().ScreenKeyRound().size() + 2;
    for (size_t i = 0; i < round && !done(); ++i) {
      if (!PressAndSee("F6")) return false;
    }
    return done();
  }

  // The heart-rate navigator's screen by its menu keys, and F6 round it until the navigator holds
  // the keys: a window that takes them from the keyboard alone, not from a click.
  void NavigatorWithTheKeys() {
    QImage start;
    ASSERT_NO_FATAL_FAILURE(NavigatorScreen(start));
    ASSERT_TRUE(Until(start, OnScreen(InFrame(*navigator_->GetBar()))) && !Still(frame_->rect).isNull())
        << "no heart-rate navigator";
    const QPoint mark = MarkPoint(*navigator_);
    ASSERT_TRUE(F6Until([&] { return Marked(screen_->Grab(), mark); })) << "F6 never reached the navigator";
  }

  // The screen as it stood before the navigator's was asked for goes to before.
  void NavigatorScreen(QImage& before) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
    Show(cmd::kHeartRateNavigator);
    navigator_ = Find<CHRNavigatorWnd>();
    before = screen_->Grab();
    ASSERT_TRUE(navigator_ != nullptr && navigator_->GetBar() != nullptr && FromMenu(*frame_, "v", {"h"}))
        << "no heart-rate navigator on either program";
  }

  // Whether the keyboard is with a top-level window of the program.
  bool HasTheKeys(const std::string& id) const {
    return std::to_string(xquery::KeyWindow(screen_->Display())) == id;
  }

  // The navigator of the reference, once NavigatorWithTheKeys showed it.
  CHRNavigatorWnd* navigator_ = nullptr;
};

// Every modal dialog gives the keys back to the window of the screen that held them, and that
// window shows its key mark again: About, the narrative test, the patient data and the ECG speed
// sheet, each opened by its menu keys and closed by Esc.
TEST_F(ScreenKeysTest, TheKeyMarkComesBackAfterEveryModalDialog) {
  ASSERT_NO_FATAL_FAILURE(NavigatorWithTheKeys());
  const QPoint mark = MarkPoint(*navigator_);
  struct Dialog {
    const char* name;
    const char* title_key;
    const char* entry_key;
  };
  const Dialog dialogs[] = {
      {"About", "h", "a"},
      {"Narrative test", "p", "n"},
      {"Patient data", "o", "p"},
      {"ECG speed and amplitude", "o", "s"},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(FromMenu(*frame_, d.title_key, {d.entry_key}));
    const std::optional<ScreenWindow> dialog = Beside(*frame_, false);
    ASSERT_TRUE(dialog) << "the dialog did not open";
    ASSERT_TRUE(WaitFor([&] { return program_->Ended() || HasTheKeys(dialog->id); }, kStepWaitMs))
        << "the dialog never took the keys";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
          return program_->Ended() || (windows.size() == 1 && windows.front().id == frame_->id);
        },
        kStepWaitMs))
        << "Esc left the dialog open";
    ASSERT_TRUE(WaitFor([&] { return program_->Ended() || HasTheKeys(frame_->id); }, kStepWaitMs))
        << "the keys did not come back to the frame";
    EXPECT_TRUE(MarkShows(mark, "screen_keys_no_mark_after_dialog")) << "no key mark after the dialog";
  }
  EXPECT_FALSE(program_->Ended());
}

// A menu title's letter held down (Alt still down with it) past the key repeat's delay opens the
// pull-down, and the letter's repeats choose nothing in it, though an entry there has that letter:
// "Arzt&briefe als RTF..." under "&Bericht", "&Print report..." under "Re&port". Released and
// pressed again, the letter chooses that entry.
TEST_F(ScreenKeysTest, ATitlesLetterHeldDownChoosesNothingInItsPullDown) {
  struct Case {
    const char* name;
    int language;  // the "Language" value
    const char* letter;
  };
  for (const Case& c : {Case{"German, Bericht", 1, "b"}, Case{"English, Report", 0, "p"}}) {
    SCOPED_TRACE(c.name);
    program_.reset();
    screen_.reset();
    {
      std::ofstream profile(std::getenv("ZK470_PROFILE"));
      profile << "[Language]\nLanguage=" << c.language << "\n";
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram(10, std::string("0000") + c.letter));
    frame_ = FrameAlone();
    ASSERT_TRUE(frame_) << "no frame on the screen, or it never got the keys";
    ASSERT_TRUE(xquery::RepeatHeldKeys(screen_->Display(), 100, 20));
    ASSERT_TRUE(Xdotool({"keydown", "alt", "keydown", c.letter}));
    const std::optional<ScreenWindow> pull_down = Beside(*frame_, true);
    // Held until the pull-down has shown and holds still: the letter repeated many times meanwhile.
    const bool still = pull_down && !Still(pull_down->rect).isNull();
    ASSERT_TRUE(Xdotool({"keyup", c.letter, "keyup", "alt"}));
    ASSERT_TRUE(pull_down) << "the title's letter opened no pull-down";
    EXPECT_TRUE(still) << "the pull-down never held still";
    // The program answers after the repeats it was sent: what they closed or opened shows by then.
    ASSERT_TRUE(xquery::Ping(screen_->Display(), std::stoul(frame_->id), kStepWaitMs));
    std::vector<std::string> shown;
    for (const ScreenWindow& w : screen_->VisibleWindows()) {
      if (w.id != frame_->id) shown.push_back(w.id == pull_down->id ? "the pull-down" : "\"" + w.name + "\"");
    }
    EXPECT_EQ(shown, std::vector<std::string>{"the pull-down"});
    if (shown != std::vector<std::string>{"the pull-down"}) continue;
    // Pressed anew, the letter chooses its entry, which opens its dialog.
    ASSERT_TRUE(Xdotool({"key", c.letter}));
    const std::optional<ScreenWindow> dialog = Beside(*frame_, false);
    EXPECT_TRUE(dialog) << "the letter pressed again chose nothing";
    if (dialog)
      EXPECT_TRUE(WaitFor([&] { return program_->Ended() || HasTheKeys(dialog->id); }, kStepWaitMs));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(
        WaitFor([&] { return program_->Ended() || screen_->VisibleWindows().size() == 1; }, kStepWaitMs))
        << "Esc left a window beside the frame";
  }
}

// F6 once round the heart-rate variability screen in German: every toolbar it reaches lights a
// button and shows its tip where the bar chose, and the tip covers no other window nor a button
// of its own bar. The main bar is as wide as its buttons: its tip once stood under its first
// button, over the variability bar's buttons below.
TEST_F(ScreenKeysTest, KeyTipsCoverNoOtherWindow) {
  {
    std::ofstream profile(std::getenv("ZK470_PROFILE"));
    profile << "[Language]\nLanguage=1\n";
  }
  profile_.WriteInt("Language", "Language", 1);
  ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
  ASSERT_NO_FATAL_FAILURE(Show(cmd::kHeartRateVariability));
  const QImage start = screen_->Grab();
  ASSERT_TRUE(FromMenu(*frame_, "n", {"v"})) << "no View menu by its keys";
  ASSERT_TRUE(Until(start, frame_->rect) && !Still(frame_->rect).isNull()) << "no variability screen";

  // The windows of the reference's frame, with the bar's own buttons apart; the tip's bar and the
  // windows that hold it are no neighbours.
  const auto covered = [&](const win::ToolBarWindow& bar, const QRect& tip) {
    std::vector<std::string> found;
    std::vector<const win::Window*> todo(Frame().Children().begin(), Frame().Children().end());
    while (!todo.empty()) {
      const win::Window* window = todo.back();
      todo.pop_back();
      if (!window->IsWindowVisible()) continue;
      for (const win::Window* child : window->Children()) todo.push_back(child);
      if (window == &bar || bar.IsSelfOrDescendantOf(window)) continue;
      if (OnScreen(InFrame(*window)).intersects(tip)) found.emplace_back(window->ClassName());
    }
    for (size_t i = 0; i < bar.Model().Count(); ++i) {
      if (OnScreen(InFrame(bar, bar.ButtonRect(i))).intersects(tip))
        found.push_back("its own button " + std::to_string(i));
    }
    return found;
  };
  int tips = 0;
  // The tip of the bar before may go a moment after the next one shows.
  std::optional<QRect> last_tip;
  const size_t round = Frame().ScreenKeyRound().size();
  for (size_t step = 0; step < round; ++step) {
    win::Windows().PressKey(win::kVkF6);
    Settle();
    ASSERT_TRUE(Xdotool({"key", "F6"}));
    auto* bar = dynamic_cast<win::ToolBarWindow*>(win::Windows().GetFocus());
    const std::optional<win::WindowSystem::ToolTip> reference = win::Windows().CurrentToolTip();
    if (bar == nullptr || !reference) continue;
    SCOPED_TRACE(reference->text);
    ++tips;
    std::optional<QRect> tip;
    WaitFor(
        [&] {
          tip.reset();
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (w.override_redirect && w.rect != last_tip) tip = w.rect;
          }
          return program_->Ended() || tip.has_value();
        },
        kStepWaitMs);
    if (!tip) qthost::testing_support::SaveScreenshot(screen_->Grab(), "screen_keys_no_tip");
    ASSERT_TRUE(tip) << "no tip showed";
    last_tip = tip;
    std::string under;
    for (const std::string& name : covered(*bar, *tip)) under += (under.empty() ? "" : ", ") + name;
    if (!under.empty()) qthost::testing_support::SaveScreenshot(screen_->Grab(), "screen_keys_tip_covers");
    EXPECT_EQ(under, "") << "the tip at " << tip->x() << "," << tip->y() << " " << tip->width() << "x"
                         << tip->height() << " covers windows";
  }
  EXPECT_GE(tips, 3) << "F6 reached too few toolbars";
  EXPECT_FALSE(program_->Ended());
}

// An unanalysed recording analysed by the menu's keys with a Return typed ahead: the progress box
// comes up with its Cancel focused, and the Return must leave the run going, which then saves the
// recording analysed.
TEST_F(ScreenKeysTest, AReturnTypedAheadLeavesTheAnalysisRunning) {
  std::filesystem::create_directories(home_.DataDirectory());
  const std::filesystem::path qrs = coretest::MakeSyntheticRecording(home_.DataDirectory() / "00007", 5);
  const std::vector<uint8_t> unanalysed = platform::ReadFileBytes(qrs);
  ASSERT_NO_FATAL_FAILURE(StartOnScreen({qrs.string()}));
  frame_ = FrameAlone();
  ASSERT_TRUE(frame_) << "no frame on the screen, or it never got the keys";
  // "&Analysis" > "&Analyse recording", and Return at once after the entry's letter.
  ASSERT_TRUE(Xdotool({"key", "alt+a"}));
  ASSERT_TRUE(Beside(*frame_, true)) << "no Analysis menu by its key";
  ASSERT_TRUE(Xdotool({"key", "a", "Return"}));
  // The save replaces the file by a rename: it is always there, old or new.
  const auto saved = [&] {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(qrs, error);
    return !error && (size != unanalysed.size() || platform::ReadFileBytes(qrs) != unanalysed);
  };
  const bool analysed = WaitFor([&] { return program_->Ended() || saved(); }, kStartWaitMs);
  if (!analysed) qthost::testing_support::SaveScreenshot(screen_->Grab(), "screen_keys_analysis_return");
  EXPECT_TRUE(analysed && !program_->Ended()) << "the typed Return ended the analysis";
}

// On the heart-rate navigator's column of buttons Tab lights the next button and Shift+Tab the one
// before, as the keys step through any window's buttons.
TEST_F(ScreenKeysTest, ShiftTabStepsBackOnTheNavigatorsButtons) {
  ASSERT_NO_FATAL_FAILURE(NavigatorWithTheKeys());
  const QRect buttons = OnScreen(InFrame(*navigator_->GetBar()));
  const QImage first = Still(buttons);
  ASSERT_FALSE(first.isNull());
  ASSERT_TRUE(Xdotool({"key", "Tab"}));
  const std::optional<QImage> second = Until(first, buttons);
  ASSERT_TRUE(second) << "Tab lit no other button";
  ASSERT_FALSE(Still(buttons).isNull());
  ASSERT_TRUE(Xdotool({"key", "shift+Tab"}));
  const std::optional<QImage> back = Until(first, buttons, true);
  if (back) qthost::testing_support::SaveScreenshot(*back, "screen_keys_navigator_back");
  EXPECT_TRUE(back) << "Shift+Tab did not light the first button again";
  // Once more forward from there: the same button as the first Tab lit.
  ASSERT_TRUE(Xdotool({"key", "Tab"}));
  EXPECT_TRUE(Until(*second, buttons, true)) << "Tab after Shift+Tab did not light the second button";
}

// The arrows on the ST episode table's channel buttons choose the other channel, as Space does:
// the button of the channel chosen shows its dot.
TEST_F(ScreenKeysTest, ArrowsChooseTheChannelOnTheEpisodeTable) {
  ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
  ASSERT_NO_FATAL_FAILURE(Show(cmd::kSTTrend));
  CSTTrendWnd* trend = CSTTrendWnd::Current();
  ASSERT_NE(trend, nullptr);
  TSTEpisodeDlg* table = trend->GetEpisodeDialog();
  ASSERT_NE(table, nullptr);
  QWidget* widget = dialog_host_->WidgetOf(*table);
  ASSERT_NE(widget, nullptr);
  // The middle of each channel button's round box, in the table's window.
  std::vector<QRect> dots;
  for (const int id : {TSTEpisodeDlg::kChannel0Id, TSTEpisodeDlg::kChannel1Id}) {
    const win::Window* radio = table->GetDlgItem(id);
    ASSERT_NE(radio, nullptr);
    auto* button = qobject_cast<QRadioButton*>(dialog_host_->WidgetOf(*radio));
    ASSERT_NE(button, nullptr);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect box = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    dots.emplace_back(QRect(button->mapTo(widget, box.center()) - QPoint(1, 1), QSize(3, 3)));
  }

  const QImage start = screen_->Grab();
  ASSERT_TRUE(FromMenu(*frame_, "v", {"r"}));
  ASSERT_TRUE(Beside(*frame_, false)) << "no episode table";
  ASSERT_TRUE(Until(start, frame_->rect)) << "no ST screen";
  ASSERT_FALSE(Still(frame_->rect).isNull());
  // The table as it stands now: it takes its place beside the menu bar after it first showed, and
  // the screen may make it anew.
  const auto table_now = [&] {
    std::optional<ScreenWindow> found;
    for (const ScreenWindow& w : screen_->VisibleWindows()) {
      if (w.id != frame_->id && !w.override_redirect) found = w;
    }
    return found;
  };
  // The channel whose button shows the dot, its middle clearly darker than the other's; -1 while
  // neither does.
  const auto chosen = [&](const QImage& image) {
    const std::optional<ScreenWindow> shown = table_now();
    if (!shown) return -1;
    int dark[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const QRect dot = dots[static_cast<size_t>(i)].translated(shown->rect.topLeft());
      for (int y = dot.top(); y <= dot.bottom(); ++y) {
        for (int x = dot.left(); x <= dot.right(); ++x)
          dark[i] += image.valid(x, y) ? 255 - qGray(image.pixel(x, y)) : 0;
      }
    }
    constexpr int kClearly = 9 * 60;

    if (dark[0] > dark[1] + kClearly) return 0;
    if (dark[1] > dark[0] + kClearly) return 1;
    return -1;
  };
  const auto becomes = [&](int channel) {
    const bool seen =
        WaitFor([&] { return program_->Ended() || chosen(screen_->Grab()) == channel; }, kStepWaitMs);
    if (!seen) qthost::testing_support::SaveScreenshot(screen_->Grab(), "screen_keys_episode_table");
    return seen && !program_->Ended();
  };
  ASSERT_TRUE(becomes(0)) << "the first channel is not chosen at the start";
  ASSERT_TRUE(F6Until([&] {
    const std::optional<ScreenWindow> shown = table_now();
    return shown && HasTheKeys(shown->id);
  })) << "F6 never reached the episode table";

  struct Arrow {
    const char* key;
    int channel;  // chosen after it
  };
  constexpr Arrow kArrows[] = {{"Right", 1}, {"Left", 0}, {"Down", 1}, {"Up", 0}};
  for (const Arrow& arrow : kArrows) {
    SCOPED_TRACE(arrow.key);
    ASSERT_TRUE(Xdotool({"key", arrow.key}));
    EXPECT_TRUE(becomes(arrow.channel)) << arrow.key << " did not choose channel " << arrow.channel + 1;
  }
  EXPECT_FALSE(program_->Ended());
}

}  // namespace
}  // namespace apptest
