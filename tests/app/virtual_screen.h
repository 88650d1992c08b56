#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace apptest {

// An X server of the test's own: Xvfb on the first free display, one 1280x800 screen of 24 bits,
// no window manager unless a test starts one. Grabs the screen and asks about windows of the server
// itself, and sends input with xdotool. Every xdotool command has a time-out; the destructor ends the server
// (and the window manager a test started).
class VirtualScreen {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

  // The programs it needs that PATH does not hold (Xvfb, xdotool); empty when all are there.
  static std::vector<std::string> MissingTools();

  // Starts the server; its output goes to log. Ready() tells whether it came up.
  explicit VirtualScreen(const std::filesystem::path& log);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool Ready() const { return !display_.empty(); }
  // Why it is not ready.
  const std::string& Problem() const { return problem_; }
  // The display name for DISPLAY (":N").
  const std::string& Display() const { return display_; }

  // The whole screen as a screenshot tool reads it; a null image when the grab failed.
  QImage Grab() const;

  struct Window {
    std::string id;
    std::string name;
    // The kinds it declares (_NET_WM_WINDOW_TYPE, comma-separated atom names); empty when none.
    std::string type;
    // Placed by the program itself, past any window manager: how pop-ups are shown.
    bool override_redirect = false;
    QRect rect;  // screen coordinates
  };
  // The mapped windows on the screen, the root window and windows wholly off it left out.
  std::vector<Window> VisibleWindows() const;
  // xdotool with these arguments on this screen; false when it failed.
  bool Xdotool(const std::vector<std::string>& args) const;

  // Whether openbox, the window manager StartWindowManager runs, is on PATH.
  static bool HasWindowManager();
  // Starts openbox on this screen, its output to log, and waits until it manages the screen;
  // false when it did not come up. The destructor ends it before the server.
  bool StartWindowManager(const std::filesystem::path& log);
  // Waits until the window manager has handled every event sent before this call (a click, a
  // key): it is asked for one desktop more, which it grants in turn. False when it never did.
  bool WindowManagerCaughtUp() const;
  // The windows the window manager manages, bottom to top (id, name and place, as VisibleWindows
  // gives them); a quick look where VisibleWindows would walk every frame part the manager adds.
  std::vector<Window> Stacking() const;
  // The window the window manager made active; empty when none.
  std::string ActiveWindow() const;
  // The window that a window says it belongs to (WM_TRANSIENT_FOR), which a window manager keeps
  // it above; empty when it names none.
  std::string TransientFor(const std::string& id) const;

 private:
  platform::ProcessResult RunXdotool(const std::vector<std::string>& args) const;
  // The numbers of a property (window ids, cardinals) of a window, the root window when id is
  // empty; empty when it is unset.
  std::vector<unsigned long> Property(const std::string& id, const std::string& name) const;

  pid_t pid_ = -1;
  pid_t window_manager_pid_ = -1;
  std::string display_;
  std::string problem_;
};

}  // namespace apptest
