#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_runner.h"
#include "app/qt_app_fixture.h"
#include "app/virtual_screen.h"
#include "app/x_display_query.h"
#include "core/core_command_ids.h"
#include "core/main_frame.h"
#include "core/splash_window.h"
#include "core/zk470_view.h"
#include "dialogs/patient_property_sheet.h"
#include "platform/process.h"
#include "qt/screenshot.h"
#include "support/test_recordings.h"
#include "views/layout_tree.h"
#include "win/command_target.h"
#include "win/toolbar_window.h"

namespace apptest {

// How many pixels of a part differ between two grabs.
inline int Changed(const QImage& before, const QImage& after, const QRect& part) {
  int changed = 0;
  const QRect r = part.intersected(before.rect()).intersected(after.rect());
  const bool rows = before.format() == after.format() && before.depth() == 32;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    // Rows alike byte for byte are skipped whole: most of a screen stays as it was.
    if (rows && std::memcmp(before.constScanLine(y) + r.left() * 4, after.constScanLine(y) + r.left() * 4,
                            static_cast<size_t>(r.width()) * 4) == 0)
      continue;
    for (int x = r.left(); x <= r.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  }
  return changed;
}

// The offscreen fixture serves what the real program's screen cannot tell: where a field lies in
// its dialog.
class UserInputTest : public ScreenshotTest {
 protected:
  static constexpr int kStartWaitMs = 60000;
  // Every wait ends with the event it waits for; this only guards against a hang. A machine busy
  // with two test runs starved the sanitizer-built program of a typed line for over ten seconds.
  static constexpr int kStepWaitMs = 30000;
  using ScreenWindow = VirtualScreen::Window;

  void SetUp() override {
    ScreenshotTest::SetUp();
    const std::vector<std::string> missing = VirtualScreen::MissingTools();
    if (!missing.empty()) GTEST_SKIP() << "needs Xvfb and xdotool on PATH (Debian packages xvfb, xdotool)";
  }

  // The program on its own screen with a recording of the given length open.
  void StartProgram(int minutes, const std::string& name = "00007") {
    std::filesystem::create_directories(home_.DataDirectory());
    const std::filesystem::path qrs =
        coretest::MakeAnalysedRecording(home_.DataDirectory() / name, minutes, 2, {"Eva", "Berg", "55"});
    ASSERT_NO_FATAL_FAILURE(StartOnScreen({qrs.string()}));
  }

  // The program on its own screen with these arguments, run by the launcher when one is given.
  void StartOnScreen(const std::vector<std::string>& args, const std::vector<std::string>& launcher = {}) {
    screen_ = std::make_unique<VirtualScreen>(home_.Root() / "xvfb.log");
    ASSERT_TRUE(screen_->Ready()) << screen_->Problem();
    if (window_manager_) {
      ASSERT_TRUE(screen_->StartWindowManager(home_.Root() / "openbox.log"))
          << "openbox did not come up; see " << home_.Root() / "openbox.log";
    }
    home_.SetEnv("DISPLAY", screen_->Display());
    home_.SetEnv("QT_QPA_PLATFORM", "xcb");
    program_ = std::make_unique<BackgroundProgram>(args, launcher, program_lifetime_ms_);
  }

  // Waits for the main frame alone (the splash gone), puts the pointer on it and, unless told
  // otherwise, gives it the keys.
  // Under a window manager the frame is the one window it manages, and the manager gives it the
  // keys as it gives them a user's program: the test only waits for that. A test of the keyboard
  // alone leaves the pointer where it is.
  std::optional<ScreenWindow> FrameAlone(bool focus = true) const {
    std::optional<ScreenWindow> frame;
    WaitFor(
        [&] {
          const std::vector<ScreenWindow> windows =
              window_manager_ ? screen_->Stacking() : screen_->VisibleWindows();
          if (windows.size() == 1 && windows.front().name.find("Holter-ECG") != std::string::npos &&
              !windows.front().rect.isEmpty())
            frame = windows.front();
          return program_->Ended() || frame.has_value();
        },
        kStartWaitMs);
    if (!frame) return frame;
    if (!keys_only_ && !MoveTo(frame->rect.center())) return std::nullopt;
    if (focus && window_manager_) {
      const bool active =
          WaitFor([&] { return program_->Ended() || screen_->ActiveWindow() == frame->id; }, kStartWaitMs);
      if (!active || program_->Ended()) return std::nullopt;
    } else if (focus && !Xdotool({"windowfocus", "--sync", frame->id})) {
      return std::nullopt;
    }
    return frame;
  }

  // The one window beside the frame once it shows, a pop-up (menu) or not (dialog); nullopt when
  // none came.
  std::optional<ScreenWindow> Beside(const ScreenWindow& frame, bool popup) const {
    std::optional<ScreenWindow> found;
    WaitFor(
        [&] {
          const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
          found.reset();
          for (const ScreenWindow& w : windows) {
            if (w.id != frame.id && windows.size() == 2 && w.override_redirect == popup) found = w;
          }
          return program_->Ended() || found.has_value();
        },
        kStepWaitMs);
    return found;
  }

  // Where the patient sheet's first multi-line field (the address) lies in the sheet, as the
  // offscreen rendering of the same sheet has it.
  QRect AddressFieldInSheet() {
    QRect field;
    const std::filesystem::path data = Folder("reference");
    const std::filesystem::path qrs =
        coretest::MakeAnalysedRecording(data / "00007", 10, 2, {"Eva", "Berg", "55"});
    if (!Start({qrs.string()})) return field;
    CSplashWindow::Reset();
    Settle();
    QTimer::singleShot(50, [&] {
      for (win::Window* window : win::Windows().TopLevelWindows()) {
        auto* sheet = dynamic_cast<CPatientPropertySheet*>(window);
        QWidget* widget = sheet != nullptr ? dialog_host_->WidgetOf(*sheet) : nullptr;
        if (widget == nullptr) continue;
        for (const QPlainTextEdit* edit : widget->findChildren<QPlainTextEdit*>()) {
          if (edit->isVisibleTo(widget) && !edit->isReadOnly()) {
            field = QRect(edit->mapTo(widget, QPoint(0, 0)), edit->size());
            break;
          }
        }
        sheet->PressButton(win::kIdCancel);
        return;
      }
      win::Windows().PostQuitMessage(1);
    });
    win::ExecuteCommand(Frame(), cmd::kPatientData);
    Settle();
    return field;
  }

  // The same recording offscreen in a frame of the real one's size: where windows and buttons
  // lie, in the frame's client area (which is the real frame's window).
  void StartReference(int minutes, QSize frame) {
    const std::filesystem::path qrs =
        coretest::MakeAnalysedRecording(Folder("reference") / "00007", minutes, 2, {"Eva", "Berg", "55"});
    // Not maximised: that would give it the offscreen screen's size.
    profile_.WriteInt("Main Frame", "Width", frame.width());
    profile_.WriteInt("Main Frame", "Height", frame.height());
    profile_.WriteInt("Main Frame", "Maximized", 0);
    ASSERT_TRUE(Start({qrs.string()}));
    CSplashWindow::Reset();
    Frame().MoveWindow({0, 0, frame.width(), frame.height()});
    Settle();
  }

  // The program on its screen with a recording of this length and its frame alone (given the keys
  // unless told otherwise), and the same recording offscreen in a frame of that size.
  void OpenScreen(int minutes, bool focus = true) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(minutes));
    ASSERT_NO_FATAL_FAILURE(ReferenceOfTheFrame(minutes, focus));
  }
  void ReferenceOfTheFrame(int minutes, bool focus) {
    frame_ = FrameAlone(focus);
    ASSERT_TRUE(frame_) << "no frame on the screen, or it never got the keys";
    ASSERT_NO_FATAL_FAILURE(StartReference(minutes, frame_->rect.size()));
  }

  QPoint OnScreen(QPoint p) const { return p + frame_->rect.topLeft(); }
  QRect OnScreen(const QRect& r) const { return r.translated(frame_->rect.topLeft()); }

  void Show(int command) {
    ASSERT_TRUE(win::ExecuteCommand(Frame(), command));
    Settle();
  }

  QPoint InFrame(gfx::Point screen) {
    const gfx::Point p = Frame().ScreenToClient(screen);
    return {p.x, p.y};
  }

  // A window's client rectangle, or a part of it, in the frame.
  QRect InFrame(const win::Window& window, gfx::Rect part) {
    const gfx::Point origin = window.ClientToScreen(gfx::Point{part.left, part.top});
    return {InFrame(origin), QSize(part.Width(), part.Height())};
  }
  QRect InFrame(const win::Window& window) { return InFrame(window, window.GetClientRect()); }

  // The first visible window of type T under the frame.
  template <typename T>
  T* Find(const win::Window& root) {
    for (win::Window* child : root.Children()) {
      if (!child->IsWindowVisible()) continue;
      if (auto* found = dynamic_cast<T*>(child)) return found;
      if (T* found = Find<T>(*child)) return found;
    }
    return nullptr;
  }
  template <typename T>
  T* Find() {
    return Find<T>(Frame());
  }

  // The button of a command on the first visible toolbar that has it; empty when none has.
  QRect Button(int command, const win::Window* root = nullptr) {
    std::vector<const win::Window*> todo{root != nullptr ? root : &Frame()};
    while (!todo.empty()) {
      const win::Window* window = todo.back();
      todo.pop_back();
      for (win::Window* child : window->Children()) {
        if (!child->IsWindowVisible()) continue;
        auto* bar = dynamic_cast<win::ToolBarWindow*>(child);
        if (const auto index = bar != nullptr ? bar->Model().CommandToIndex(command) : std::nullopt)
          return InFrame(*bar, bar->ButtonRect(*index));
        todo.push_back(child);
      }
    }
    return {};
  }

  // The areas of type T on the screen shown now.
  template <typename T>
  static void AreasOf(CViewAreaConfig* node, std::vector<T*>& found) {
    if (node == nullptr) return;
    if (auto* area = dynamic_cast<T*>(node->GetArea())) found.push_back(area);
    for (int i = 0; i < node->GetChildCount(); ++i) AreasOf<T>(node->GetChild(i), found);
  }
  template <typename T>
  T* Area() {
    std::vector<T*> found;
    AreasOf<T>(GetActiveZK470View()->GetSelector()->GetCurrent(), found);
    return found.empty() ? nullptr : found.front();
  }

  bool Xdotool(const std::vector<std::string>& args) const { return screen_->Xdotool(args); }
  // A move with --sync to where the pointer already is waits for good: it steps beside first.
  bool MoveTo(QPoint p) const {
    if (keys_only_) {
      ADD_FAILURE() << "a test of the keyboard alone moved the pointer";
      return false;
    }
    const int beside = p.x() > 0 ? p.x() - 1 : p.x() + 1;
    return Xdotool({"mousemove", std::to_string(beside), std::to_string(p.y()), "mousemove", "--sync",
                    std::to_string(p.x()), std::to_string(p.y())});
  }

  // Where the splash stands while the frame is mapped too, from one listing of the screen's
  // windows: the splash shows for little more than a second, so a poll must be quick. Tells
  // through frame_seen whether the frame has come up.
  std::optional<QRect> SplashBesideFrame(bool& frame_seen) const {
    std::optional<QRect> splash;
    for (const xquery::WindowInfo& w : xquery::TopLevelWindows(screen_->Display())) {
      if (w.name.find("Holter-ECG") != std::string::npos) frame_seen = true;
      if (w.width == 440 && w.height == 260) splash = QRect(w.x, w.y, w.width, w.height);
    }
    if (!frame_seen) return std::nullopt;
    return splash;
  }

  bool Click(QPoint p, int button = 1) const {
    return MoveTo(p) && Xdotool({"click", std::to_string(button)});
  }

  // The screen once a part of it held still for a moment; a null image when it never did.
  QImage Still(const QRect& part) const {
    QImage last = screen_->Grab();
    QImage still;
    WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          QImage next = screen_->Grab();
          const bool same = !last.isNull() && !next.isNull() && Changed(last, next, part) == 0;
          if (same) still = next;
          last = std::move(next);
          return program_->Ended() || same;
        },
        kStepWaitMs);
    return still;
  }

  // Waits until a part of the screen differs from (or, with same, equals) a grab; the last grab.
  std::optional<QImage> Until(const QImage& reference, const QRect& part, bool same = false) const {
    std::optional<QImage> seen;
    QImage last;
    WaitFor(
        [&] {
          last = screen_->Grab();
          if (!last.isNull() && (Changed(reference, last, part) == 0) == same) seen = last;
          return program_->Ended() || seen.has_value();
        },
        kStepWaitMs);
    if (!last.isNull()) qthost::testing_support::SaveScreenshot(last, "user_input_last");
    return seen;
  }

  // The visible window whose name holds a text once it shows; nullopt when none came.
  std::optional<ScreenWindow> Named(const std::string& text) const {
    std::optional<ScreenWindow> found;
    WaitFor(
        [&] {
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (w.name.find(text) != std::string::npos) found = w;
          }
          return program_->Ended() || found.has_value();
        },
        kStartWaitMs);
    return found;
  }

  // The program's first window not among `known` once one shows; nullopt when none came. A window
  // whose name holds `passing` (a progress window that may flash up first) is passed over.
  std::optional<ScreenWindow> NewWindow(const std::vector<std::string>& known,
                                        const std::string& passing = {}) const {
    std::optional<ScreenWindow> found;
    WaitFor(
        [&] {
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (w.override_redirect || std::find(known.begin(), known.end(), w.id) != known.end()) continue;
            if (!passing.empty() && w.name.find(passing) != std::string::npos) continue;
            found = w;
          }
          return program_->Ended() || found.has_value();
        },
        kStepWaitMs);
    return found;
  }

  // Presses a key once the window has the keys: a window is listed once mapped and takes the keys
  // a moment later.
  bool KeyTo(const ScreenWindow& window, const std::string& key) const {
    return WaitFor([&] { return std::to_string(xquery::KeyWindow(screen_->Display())) == window.id; },
                   kStepWaitMs) &&
           Xdotool({"key", key});
  }

  // Waits until no pop-up menu is open.
  bool MenuGone() const {
    return WaitFor(
        [&] {
          const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
          return std::none_of(windows.begin(), windows.end(),
                              [](const ScreenWindow& w) { return w.override_redirect; });
        },
        kStepWaitMs);
  }

  // Opens a menu of the main menu bar by its Alt key and picks an entry by its keys.
  bool FromMenu(const ScreenWindow& frame, const std::string& alt, const std::vector<std::string>& keys) {
    if (!Xdotool({"key", "alt+" + alt}) || !Beside(frame, true)) return false;
    for (const std::string& key : keys) {
      if (!Xdotool({"key", key})) return false;
    }
    return MenuGone();
  }

  // How long the program on the screen may run before it is killed (see BackgroundProgram).
  int program_lifetime_ms_ = 900000;
  // Set before the program starts: openbox manages the screen.
  bool window_manager_ = false;
  // Set by a test of the keyboard alone: the fixture moves no pointer either.
  bool keys_only_ = false;
  ProgramHome home_;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<BackgroundProgram> program_;
  std::optional<ScreenWindow> frame_;
};

}  // namespace apptest
