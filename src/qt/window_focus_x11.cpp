// The X side of the keyboard's return to a window: through the application's own xcb connection.
// Only this file includes the X headers.
// clang-format off
// Qt first: the X headers' macros would break Qt's headers.
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
// clang-format on

namespace qthost {

bool FocusWithoutWindowManager(void* connection, unsigned long window) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return false;
  constexpr const char* kCheck = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(kCheck)), kCheck), nullptr);
  bool managed = false;
  if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    managed = property != nullptr && xcb_get_property_value_length(property) > 0;
    std::free(property);
  }
  std::free(atom);
  // A window manager hands the keyboard on by its own rules.
  if (managed) return false;
  // At the server's present time: the time of the last event the program read is older than
  // the focus change the closed dialog caused, and the server would ignore the request.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
  xcb_flush(c);
  return true;
}

}  // namespace qthost
