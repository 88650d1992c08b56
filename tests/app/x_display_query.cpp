/*
 * Asks an X server about its windows, properties, keys and pixels; each public function opens its
 * own connection and closes it on return. ChildrenOf reads one level of the window tree, and
 * Collect, CountViewable and KeyWindow repeat it to go down or up. A window may vanish between two
 * requests, so a failed reply becomes a skipped window, a zero or an empty result. Read and
 * PropertyData carry property values from Xlib to the functions that interpret them.
 */
#include "app/x_display_query.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

namespace apptest::xquery {
namespace {

// A window may go away between two questions; its errors are expected and ignored.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, CloseDisplay>;

// Sets the handler before the first request, because Xlib's default one ends the process on an
// error such as BadWindow. It belongs to the whole process and stays set after the connection
// closes. A display that cannot be reached gives a null Connection.
Connection Open(const std::string& name) {
  XSetErrorHandler(IgnoreErrors);
  return Connection(XOpenDisplay(name.c_str()));
}

// Owns the buffer that XGetWindowProperty allocates. Copying is deleted because two owners would
// free it twice.
struct PropertyData {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  PropertyData() = default;
  PropertyData(const PropertyData&) = delete;
  PropertyData& operator=(const PropertyData&) = delete;
  ~PropertyData() {
    if (data != nullptr) XFree(data);
  }
};

// The length 1 << 16 counts 32-bit units, so at most 262144 bytes are fetched and a longer value
// is cut there. Pass a fresh PropertyData: a second call on the same one would overwrite the
// pointer and leak the first buffer.
bool Read(Display* display, ::Window window, Atom property, PropertyData& out) {
  unsigned long after = 0;
  return XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &out.type,
                            &out.format, &out.count, &after, &out.data) == Success &&
         out.data != nullptr && out.type != None;
}

std::string NameOf(Display* display, ::Window window) {
  PropertyData utf8;
  // In format 8 an item is a byte, so count is the length of the text. A _NET_WM_NAME that exists
  // wins even when its text is empty.
  if (Read(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8) && utf8.format == 8)
    return std::string(reinterpret_cast<const char*>(utf8.data), utf8.count);
  PropertyData plain;
  if (Read(display, window, XA_WM_NAME, plain) && plain.format == 8)
    return std::string(reinterpret_cast<const char*>(plain.data), plain.count);
  return {};
}

std::string TypeOf(Display* display, ::Window window) {
  PropertyData kinds;
  if (!Read(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), kinds) || kinds.format != 32)
    return {};
  std::string type;
  const auto* atoms = reinterpret_cast<const Atom*>(kinds.data);
  for (unsigned long i = 0; i < kinds.count; ++i) {
    char* name = XGetAtomName(display, atoms[i]);
    // An atom without a name is left out before the comma is added, so the list has no empty
    // place.
    if (name == nullptr) continue;
    if (!type.empty()) type += ',';
    type += name;
    XFree(name);
  }
  return type;
}

// Gives the direct children in stacking order, bottom first. On failure *parent is left alone, so
// callers set it to 0 beforehand and read 0 as no answer.
std::vector<::Window> ChildrenOf(Display* display, ::Window window, ::Window* parent = nullptr) {
  ::Window root = 0;
  ::Window up = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  std::vector<::Window> out;
  if (XQueryTree(display, window, &root, &up, &children, &count) == 0) return out;
  out.assign(children, children + count);
  if (children != nullptr) XFree(children);
  if (parent != nullptr) *parent = up;
  return out;
}

// Place and size: a child of the root as its attributes give it, any other window through the
// root's coordinates.
bool Place(Display* display, ::Window window, ::Window parent, const XWindowAttributes& attributes,
           WindowInfo& info) {
  // Attributes hold the place relative to the parent, which is the screen place for a child of the
  // root. Deeper down the origin is translated: without borders, a window at 5,5 in a parent at
  // 100,50 gives 105,55. On failure info keeps the untranslated values, so the caller must drop or
  // reset it.
  info.x = attributes.x;
  info.y = attributes.y;
  if (parent != attributes.root) {
    ::Window child = 0;
    if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &info.x, &info.y, &child) == 0)
      return false;
  }
  info.width = attributes.width;
  info.height = attributes.height;
  return true;
}

// Adds the viewable children of window before it goes down into the first of them. With A and B
// under the root, C in A, D in C and E in B, the order is A, B, C, D, E.
void Collect(Display* display, ::Window window, std::vector<WindowInfo>& out) {
  const std::vector<::Window> children = ChildrenOf(display, window);
  for (const ::Window child : children) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, child, &attributes) == 0 || attributes.map_state != IsViewable)
      continue;
    WindowInfo info;
    info.id = child;
    if (!Place(display, child, window, attributes, info)) continue;
    info.override_redirect = attributes.override_redirect != 0;
    info.type = TypeOf(display, child);
    info.name = NameOf(display, child);
    out.push_back(std::move(info));
  }
  // Children skipped above are walked too. Nothing below an unmapped window is viewable and a
  // vanished window has an empty list, so those branches add nothing.
  for (const ::Window child : children) Collect(display, child, out);
}

// Walks the same tree as Collect but asks for attributes alone, which saves the round trips for
// place, type and name.
int CountViewable(Display* display, ::Window window) {
  int count = 0;
  for (const ::Window child : ChildrenOf(display, window)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, child, &attributes) != 0 && attributes.map_state == IsViewable) ++count;
    count += CountViewable(display, child);
  }
  return count;
}

}  // namespace

std::vector<WindowInfo> ViewableWindows(const std::string& display_name) {
  std::vector<WindowInfo> out;
  const Connection display = Open(display_name);
  if (display == nullptr) return out;
  Collect(display.get(), DefaultRootWindow(display.get()), out);
  return out;
}

int ViewableCount(const std::string& display_name) {
  const Connection display = Open(display_name);
  if (display == nullptr) return -1;
  return CountViewable(display.get(), DefaultRootWindow(display.get()));
}

std::vector<WindowInfo> TopLevelWindows(const std::string& display_name) {
  std::vector<WindowInfo> out;
  const Connection display = Open(display_name);
  if (display == nullptr) return out;
  for (const ::Window child : ChildrenOf(display.get(), DefaultRootWindow(display.get()))) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), child, &attributes) == 0) continue;
    WindowInfo info;
    info.id = child;
    info.x = attributes.x;
    info.y = attributes.y;
    info.width = attributes.width;
    info.height = attributes.height;
    info.override_redirect = attributes.override_redirect != 0;
    info.name = NameOf(display.get(), child);
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<WindowInfo> Describe(const std::string& display_name, const std::vector<unsigned long>& ids) {
  std::vector<WindowInfo> out;
  const Connection display = Open(display_name);
  if (display == nullptr) return out;
  for (const unsigned long id : ids) {
    WindowInfo info;
    info.id = id;
    XWindowAttributes attributes{};
    ::Window parent = 0;
    const bool known = XGetWindowAttributes(display.get(), id, &attributes) != 0;
    // Called for the parent alone. If the window vanishes here, parent stays 0, which is not the
    // root, so Place tries the translation and fails.
    if (known) ChildrenOf(display.get(), id, &parent);
    if (known && Place(display.get(), id, parent, attributes, info)) {
      info.name = NameOf(display.get(), id);
    } else {
      // Clears what Place wrote before it failed, so a lost window shows zeros and not half an
      // answer.
      info = WindowInfo{};
      info.id = id;
    }
    out.push_back(std::move(info));
  }
  return out;
}

unsigned long KeyWindow(const std::string& display_name) {
  const Connection connection = Open(display_name);
  if (connection == nullptr) return 0;
  Display* display = connection.get();
  const ::Window root = DefaultRootWindow(display);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None) return 0;
  if (focus == PointerRoot || focus == root) {
    // Without a window manager, a focused window that goes away leaves the focus on the root, and
    // the keys go to the window under the pointer.
    ::Window at_root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int local_x = 0;
    int local_y = 0;
    unsigned int buttons = 0;
    // The child is the root's direct child under the pointer, or 0 over the bare root, so no walk
    // up the tree is needed.
    if (XQueryPointer(display, root, &at_root, &child, &x, &y, &local_x, &local_y, &buttons) == 0) return 0;
    return child;
  }
  // Climbs from the focused window to the root's child. With the focus on C inside B inside A,
  // window becomes B, then A, whose parent is the root. A parent of 0, as after a failed query,
  // ends the loop.
  for (::Window window = focus;;) {
    ::Window parent = 0;
    (void)ChildrenOf(display, window, &parent);
    if (parent == 0) return 0;
    if (parent == root) return window;
    window = parent;
  }
}

bool Ping(const std::string& display_name, unsigned long window, int timeout_ms) {
  const Connection connection = Open(display_name);
  if (connection == nullptr) return false;
  Display* display = connection.get();
  const ::Window root = DefaultRootWindow(display);
  // The answer goes to the root window, to those who watch it or its children (Qt versions
  // differ in which).
  XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  // The answer repeats the ping: its time field, 32 bits on the wire, tells this ping from any
  // other.
  const auto stamp = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = static_cast<long>(stamp);
  event.xclient.data.l[2] = static_cast<long>(window);
  // No event mask: the event goes to the client that made the window.
  if (XSendEvent(display, window, False, NoEventMask, &event) == 0) return false;
  // The root's events were selected earlier on this connection, so the server watches for the
  // answer before it handles the ping. The wait is timed from after the flush.
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Empties Xlib's own queue before waiting, since poll watches the socket and would not wake
    // for an event Xlib has already read.
    while (XPending(display) > 0) {
      XEvent answer{};
      XNextEvent(display, &answer);
      // Xlib widens received 32-bit data with its sign, so a stamp of 0xFFFFFFFF comes back as -1;
      // the cast makes the two equal again. Other events are read and dropped.
      if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping &&
          static_cast<uint32_t>(answer.xclient.data.l[1]) == stamp)
        return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a whole millisecond left counts as over. A timeout_ms of 0 still gets one pass
    // over events that have arrived.
    if (left.count() <= 0) return false;
    // The result of poll is not needed: after data, a signal or a timeout the loop looks again and
    // works out the remaining time afresh.
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    (void)::poll(&readable, 1, static_cast<int>(left.count()));
  }
}

bool RepeatHeldKeys(const std::string& display_name, int delay_ms, int interval_ms) {
  const Connection connection = Open(display_name);
  if (connection == nullptr) return false;
  Display* display = connection.get();
  XAutoRepeatOn(display);
  const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, static_cast<unsigned>(delay_ms),
                                        static_cast<unsigned>(interval_ms)) != 0;
  // Waits until the server has handled both requests, so the new rate is in force when the caller
  // goes on.
  XSync(display, False);
  return set;
}

std::vector<unsigned long> Property(const std::string& display_name, unsigned long id,
                                    const std::string& name) {
  std::vector<unsigned long> numbers;
  const Connection display = Open(display_name);
  if (display == nullptr) return numbers;
  const ::Window window = id != 0 ? id : DefaultRootWindow(display.get());
  PropertyData values;
  if (!Read(display.get(), window, XInternAtom(display.get(), name.c_str(), False), values) ||
      values.format != 32)
    return numbers;
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(values.data);
  numbers.assign(items, items + values.count);
  return numbers;
}

Picture GrabScreen(const std::string& display_name) {
  Picture picture;
  const Connection display = Open(display_name);
  if (display == nullptr) return picture;
  const ::Window root = DefaultRootWindow(display.get());
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display.get(), root, &attributes) == 0) return picture;
  XImage* image = XGetImage(display.get(), root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  // Stretches one colour channel to 0..255. With mask 0xF800 the shift is 11 and the largest value
  // 31, so a channel value of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
  const auto scaled = [](unsigned long pixel, unsigned long mask) -> uint32_t {
    // A zero mask has no lowest set bit to shift by and would make the division below one by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255u / (mask >> shift));
  };
  picture.width = image->width;
  picture.height = image->height;
  picture.pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  // The usual 24-bit screen stores each pixel as the picture does: rows are copied whole.
  const bool as_stored = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                         image->red_mask == 0xff0000u && image->green_mask == 0xff00u &&
                         image->blue_mask == 0xffu;
  for (int y = 0; y < image->height; ++y) {
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width);
    if (as_stored) {
      // Stored rows may be padded, so the source advances by bytes_per_line while width * 4 bytes
      // are copied.
      std::memcpy(out, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                  static_cast<size_t>(image->width) * 4);
      // The top byte of a stored pixel lies outside the three masks, so it is set here to the
      // fixed value that the slower path also gives.
      for (int x = 0; x < image->width; ++x) out[x] |= 0xff000000u;
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out[x] = 0xff000000u | scaled(pixel, image->red_mask) << 16 | scaled(pixel, image->green_mask) << 8 |
               scaled(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return picture;
}

}  // namespace apptest::xquery
