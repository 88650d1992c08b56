/*
 * Runs a private X server for a test as a child process and lets the test look at the screen and
 * send input to it. The constructor starts Xvfb and reads the display number from a pipe; that
 * number becomes display_, and a non-empty display_ is what Ready() reports and the other calls
 * depend on. Pictures and window facts come through xquery, input goes out through xdotool
 * processes. StartWindowManager adds openbox as a second child, whose state is then read from
 * properties on the root window. The destructor ends both children through the pids kept here.
 */
#include "app/virtual_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/x_display_query.h"
#include "support/reap_child.h"

extern char** environ;

namespace apptest {
namespace {

constexpr int kStartTimeoutMs = 15000;
// Limits one xdotool run, and separately the wait in WindowManagerCaughtUp, so that call can use
// it twice.
constexpr int kCommandTimeoutMs = 10000;
constexpr int kEndTimeoutMs = 5000;
// The fd on which Xvfb writes the display number it took.
constexpr int kDisplayFd = 3;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An unset PATH gives no folders, so nothing is found. An empty entry, as in "/bin::/usr/bin",
    // is passed over and not taken as the current folder.
    if (folder.empty()) continue;
    if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Reads what the server writes on the pipe up to the line end; empty when it gave nothing in time.
std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  // One deadline covers all the reads, so a writer that sends its text in pieces gets no extra
  // time per piece.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    // A read may end in the middle of the number: "1" and then "2\n" are joined to "12" before the
    // loop ends.
    line.append(buffer, static_cast<size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

std::vector<std::string> VirtualScreen::MissingTools() {
  std::vector<std::string> missing;
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!OnPath(tool)) missing.emplace_back(tool);
  }
  return missing;
}

VirtualScreen::VirtualScreen(const std::filesystem::path& log) {
  int fds[2];
  // Close-on-exec keeps both ends out of the children; the server gets its copy only through the
  // dup2 action below.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    problem_ = "no pipe for the display number";
    return;
  }
  // The write end must not already be the fd the server is told to use.
  if (fds[1] == kDisplayFd) {
    // dup2 of fd 3 onto itself would make no copy and could leave close-on-exec set, so the server
    // would lose the pipe. The duplicate takes the lowest free fd from 4 up.
    const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kDisplayFd + 1);
    ::close(fds[1]);
    fds[1] = moved;
    if (moved < 0) {
      ::close(fds[0]);
      problem_ = "no pipe for the display number";
      return;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child leader of a new group whose id is its own pid. The destructor counts
  // on this when it signals the negative pid.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const std::string fd_text = std::to_string(kDisplayFd);
  std::vector<std::string> args = {
      "Xvfb", "-displayfd", fd_text, "-screen", "0",
      std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset",
      // No key repeat: xdotool starved between a key's press and release would have the server
      // repeat it, and the program would get keys the test never typed.
      "-r"};
  // These pointers lead into the strings of args, so args must stay alive and unchanged until the
  // spawn call returns.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[1]);
  if (spawned != 0) {
    // After a failed spawn the pid has no dependable value; -1 keeps the destructor from
    // signalling it.
    pid_ = -1;
    ::close(fds[0]);
    problem_ = "Xvfb did not start";
    return;
  }
  // The parent has closed its own write end by now, so a server that dies early gives end of file
  // here and the wait stops at once instead of running the full 15 seconds.
  const std::string number = ReadLine(fds[0], kStartTimeoutMs);
  ::close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    // pid_ stays set on this path: the server may still be running, and the destructor has to end
    // it.
    problem_ = "Xvfb named no display within " + std::to_string(kStartTimeoutMs) + " ms; see " + log.string();
    return;
  }
  display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  // The check matters beyond saving work: with -1 the negated pid would be 1, and the signal would
  // go to process 1.
  if (window_manager_pid_ > 0) {
    ::kill(-window_manager_pid_, SIGTERM);
    if (!testsupport::ReapChild(window_manager_pid_, kEndTimeoutMs)) {
      ::kill(-window_manager_pid_, SIGKILL);
      testsupport::ReapChild(window_manager_pid_, kEndTimeoutMs);
    }
  }
  if (pid_ <= 0) return;
  // A terminated server removes its lock and socket files; one that hangs is killed.
  ::kill(-pid_, SIGTERM);
  if (!testsupport::ReapChild(pid_, kEndTimeoutMs)) {
    ::kill(-pid_, SIGKILL);
    testsupport::ReapChild(pid_, kEndTimeoutMs);
  }
}

QImage VirtualScreen::Grab() const {
  if (!Ready()) return {};
  const xquery::Picture picture = xquery::GrabScreen(display_);
  if (picture.pixels.empty()) {
    std::fprintf(stderr, "screen grab failed on %s\n", display_.c_str());
    return {};
  }
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  // Copies row by row, 4 bytes a pixel. At a width of 1280, row 2 starts 2560 elements into the
  // pixels and takes 5120 bytes.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y),
                picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width),
                static_cast<size_t>(picture.width) * 4);
  return image;
}

platform::ProcessResult VirtualScreen::RunXdotool(const std::vector<std::string>& args) const {
  // env sets DISPLAY for this one command, so the test's own environment stays as it was.
  std::vector<std::string> argv = {"env", "DISPLAY=" + display_, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::ProcessOptions options;
  options.timeout_ms = kCommandTimeoutMs;
  return platform::RunProcess(argv, options);
}

bool VirtualScreen::Xdotool(const std::vector<std::string>& args) const {
  return Ready() && RunXdotool(args).Succeeded();
}

namespace {

VirtualScreen::Window ToWindow(const xquery::WindowInfo& info) {
  VirtualScreen::Window window;
  // Ids travel as decimal text, which xdotool takes as an argument and Property turns back into a
  // number.
  window.id = std::to_string(info.id);
  window.name = info.name;
  window.type = info.type;
  window.override_redirect = info.override_redirect;
  window.rect = QRect(info.x, info.y, info.width, info.height);
  return window;
}

}  // namespace

std::vector<VirtualScreen::Window> VirtualScreen::VisibleWindows() const {
  std::vector<Window> windows;
  if (!Ready()) return windows;
  for (const xquery::WindowInfo& info : xquery::ViewableWindows(display_)) {
    // A window manager keeps a mapped window of its own off the screen's top-left corner (openbox
    // an override-redirect one, which would pass for a pop-up menu): no one sees it.
    if (info.x + info.width <= 0 || info.y + info.height <= 0) continue;
    // Only windows whose right and bottom edges lie past 0 get here: one at x -100 and 100 wide
    // ends at 0 and is dropped, at x -99 it passes the horizontal test.
    windows.push_back(ToWindow(info));
  }
  return windows;
}

bool VirtualScreen::HasWindowManager() { return OnPath("openbox"); }

bool VirtualScreen::StartWindowManager(const std::filesystem::path& log) {
  // A second start is refused while a pid is held, since overwriting it would leave the first
  // process without anyone to end it.
  if (!Ready() || window_manager_pid_ > 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  // No session manager: openbox would wait for one that never answers.
  std::vector<std::string> args = {"env", "DISPLAY=" + display_, "openbox", "--sm-disable"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned =
      ::posix_spawnp(&window_manager_pid_, "env", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    window_manager_pid_ = -1;
    return false;
  }
  // It manages the screen once it names its check window on the root.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (Property("", "_NET_SUPPORTING_WM_CHECK").empty()) {
    int status = 0;
    // The spawn succeeds once env runs, so a missing openbox shows up only here, as an early exit.
    // This waitpid reaps the child, after which the pid may be reused; it is therefore forgotten.
    if (::waitpid(window_manager_pid_, &status, WNOHANG) == window_manager_pid_) {
      window_manager_pid_ = -1;
      return false;
    }
    // On a time-out the pid is kept, so the destructor still ends the process and a further start
    // is refused.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool VirtualScreen::WindowManagerCaughtUp() const {
  const std::vector<unsigned long> desktops = Property("", "_NET_NUMBER_OF_DESKTOPS");
  // An unready screen gives an empty list and ends here too.
  if (window_manager_pid_ <= 0 || desktops.size() != 1) return false;
  // The window manager reads its requests in the order the server delivered them.
  const unsigned long wanted = desktops.front() + 1;
  if (!Xdotool({"set_num_desktops", std::to_string(wanted)})) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
  while (Property("", "_NET_NUMBER_OF_DESKTOPS") != std::vector<unsigned long>{wanted}) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<VirtualScreen::Window> VirtualScreen::Stacking() const {
  std::vector<Window> windows;
  const std::vector<unsigned long> ids = Property("", "_NET_CLIENT_LIST_STACKING");
  // Also covers an unready screen, so Describe is not called with an empty display name.
  if (ids.empty()) return windows;
  // A window gone meanwhile keeps its place in the list with an empty rect.
  for (const xquery::WindowInfo& info : xquery::Describe(display_, ids)) windows.push_back(ToWindow(info));
  return windows;
}

std::string VirtualScreen::ActiveWindow() const {
  const std::vector<unsigned long> active = Property("", "_NET_ACTIVE_WINDOW");
  // Window id 0 means no window in X, so it is treated like an unset property.
  return active.empty() || active.front() == 0 ? std::string() : std::to_string(active.front());
}

std::string VirtualScreen::TransientFor(const std::string& id) const {
  const std::vector<unsigned long> owner = Property(id, "WM_TRANSIENT_FOR");
  return owner.empty() || owner.front() == 0 ? std::string() : std::to_string(owner.front());
}

std::vector<unsigned long> VirtualScreen::Property(const std::string& id, const std::string& name) const {
  if (!Ready()) return {};
  // Id 0 stands for the root window. stoul reads base 10 and throws on text that does not start
  // with a number; hexadecimal text such as "0x1a" would stop after the 0 and ask the root window
  // instead.
  return xquery::Property(display_, id.empty() ? 0 : std::stoul(id), name);
}

}  // namespace apptest
