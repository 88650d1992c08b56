#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Questions to an X server asked over one short connection each, for the tests' virtual screen:
// a poll of the screen's windows must be cheap, and a helper program per question cost more than
// the program under test did.
namespace apptest::xquery {

struct WindowInfo {
  unsigned long id = 0;
  // Screen coordinates of the window's origin, and its size; zero for a window that went away.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool override_redirect = false;
  // The kinds it declares (_NET_WM_WINDOW_TYPE atom names, comma-separated); empty when none.
  std::string type;
  std::string name;  // _NET_WM_NAME, else WM_NAME
};

// Every viewable window but the root, level by level: the root's children bottom to top, then
// each one's children in the same way, depth after depth. Empty when the display cannot be opened.
std::vector<WindowInfo> ViewableWindows(const std::string& display);

// How many windows ViewableWindows would list, from one cheap walk of the tree; -1 when the display
// cannot be opened.
int ViewableCount(const std::string& display);

// The root's direct children, viewable or not, bottom to top, with their places relative to the root.
std::vector<WindowInfo> TopLevelWindows(const std::string& display);

// The given windows in order with place and name; a window gone keeps its place with zeros.
std::vector<WindowInfo> Describe(const std::string& display, const std::vector<unsigned long>& ids);

// The top-level window (a child of the root) that a key pressed now goes to: the one holding the
// input focus, or with the focus on the root the one under the pointer; 0 when none or the display
// cannot be opened.
unsigned long KeyWindow(const std::string& display);

// Sends the program that made window a ping (_NET_WM_PING) and waits for its answer; false when
// none came within timeout_ms. A Qt program answers only while an event loop of it reads the
// server's events, and after the requests it made before: whatever it mapped or unmapped before
// it got back to an event loop is on the screen once the answer is here.
bool Ping(const std::string& display, unsigned long window, int timeout_ms);

// Turns the server's key repeat on, a held key repeating after delay_ms every interval_ms; false
// when the display cannot be opened or has no keyboard extension.
bool RepeatHeldKeys(const std::string& display, int delay_ms, int interval_ms);

// The 32-bit values of a window's property (window ids, cardinals); the root's when id is 0.
// Empty when it is unset or the display cannot be opened.
std::vector<unsigned long> Property(const std::string& display, unsigned long id, const std::string& name);

// The whole screen, row by row, each pixel 0xffRRGGBB; no pixels when the display cannot be opened
// or the grab failed.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
Picture GrabScreen(const std::string& display);

}  // namespace apptest::xquery
