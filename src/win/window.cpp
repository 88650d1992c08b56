/*
 * Runs a tree of windows and the system around it: creation and destruction, messages, focus,
 * capture, timers, painting, input and modal loops. Input enters through MouseInput and KeyInput
 * and posted messages through the router; both end in SendMessage, and WindowProc picks the
 * handler. InvalidateRect gathers what must be redrawn, and RunPending pumps messages, fires
 * timers and then paints. Handlers may end windows, so code here notes a handle before calling out
 * and looks it up again before touching the window. Hosts do the showing; without one, painting
 * goes into recordings.
 */
#include "win/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/worker.h"
#include "win/popup_menu.h"
#include "win/scroll_bar.h"
#include "win/win_context.h"

namespace win {

namespace {

// Bounds the recordings of a window that keeps drawing through ClientDc without being repainted;
// beyond this number the oldest goes.
constexpr size_t kClientRecordsKept = 64;
// SetTimer raises shorter intervals to this, zero and negative ones included, so a timer rearmed
// by FireDueTimers is due strictly later than the moment it fired.
constexpr int kTimerMinimumMs = 10;

// The last resort of GetFont, for a window with no font set on itself or on an ancestor. It is
// static because GetFont hands out a reference.
const gfx::Font& DefaultWindowFont() {
  static const gfx::Font font{-11, 0, 0, gfx::kFwNormal, false, false, false, "Arial"};
  return font;
}

}  // namespace

// Window

Window::Window() = default;

// By now the derived parts are gone, so a window still alive here gets this class's OnDestroy and
// PostNcDestroy and not the overrides. A derived class that needs its own must end the window
// earlier, at the latest in its own destructor.
Window::~Window() { DestroyWindow(); }

// Returns true only if the window is still alive after all the messages of its creation. With
// kWsChild, parent becomes the parent and must be a live window; otherwise it only supplies the
// owner, which is its top-level window, and may be null. An object that already has a window is
// refused and left unchanged. The window gets kWmCreate, kWmSize and kWmMove, in that order,
// before the host hears of it.
bool Window::Create(Window* parent, const gfx::Rect& rect, uint32_t style, int id, std::string_view text,
                    uint32_t ex_style) {
  if (handle_ != 0) return false;
  if ((style & kWsChild) != 0 && (parent == nullptr || !parent->IsWindow())) return false;
  WindowSystem& ws = Windows();
  style_ = style;
  ex_style_ = ex_style;
  id_ = id;
  rect_ = rect;
  text_ = std::string(text);
  update_rect_ = {};
  erase_pending_ = false;
  minimized_ = false;
  top_level_announced_ = false;
  redraw_ = true;
  scroll_bars_.reset();
  if ((style & (kWsHScroll | kWsVScroll)) != 0) Bars();
  // From here on messages are delivered and the system knows the window, so a later failure has to
  // go through DestroyWindow and cannot simply return.
  handle_ = ws.Register(this);
  if ((style & kWsChild) != 0) {
    parent_ = parent;
    owner_ = nullptr;
    parent->LinkChild(this);
  } else {
    parent_ = nullptr;
    owner_ = parent != nullptr && parent->IsWindow() ? parent->GetTopLevel() : nullptr;
    ws.top_levels_.push_back(this);
  }
  // A copy, because kWmCreate may end the window: that sets handle_ to 0 and may delete the
  // object, after which no member can be read.
  const WindowHandle handle = handle_;
  // A create handler refuses the window with -1. For a top-level window top_level_announced_ is
  // still false then, so the host is not told of the end of a window it never heard of.
  if (SendMessage(kWmCreate) == -1) {
    DestroyWindow();
    return false;
  }
  if (Windows().FromHandle(handle) != this) return false;  // it ended itself while being created
  SendMessage(kWmSize, kSizeRestored, MakeLParam(GetClientRect().Width(), GetClientRect().Height()));
  SendMessage(kWmMove, 0, MakeLParam(rect_.left, rect_.top));
  if (!IsWindow()) return false;
  if (parent_ == nullptr) {
    // Set before the call, so that ending the window from inside TopLevelCreated still reports
    // TopLevelDestroyed.
    top_level_announced_ = true;
    if (Host* host = ws.HostOf(*this)) host->TopLevelCreated(*this);
    if ((style_ & kWsVisible) != 0) ws.SetActiveWindow(this);
  } else {
    NotifyChanged(kChangedCreated);
  }
  if ((style_ & kWsVisible) != 0) Invalidate(true);
  return IsWindow();
}

// Ends the owned windows, reports to the host, and takes down this window with its children.
// Returns false if there was no window, or if ending an owned one has already ended this one.
// PostNcDestroy may delete the object on the way, so a caller must not touch it afterwards unless
// it knows better.
bool Window::DestroyWindow() {
  if (handle_ == 0) return false;
  WindowSystem& ws = Windows();
  // Owned top-level windows go first, as the platform ends them with their owner.
  const std::vector<Window*> top_levels = ws.top_levels_;
  for (Window* w : top_levels) {
    if (w != this && w->owner_ == this && w->IsWindow()) w->DestroyWindow();
  }
  if (!IsWindow()) return false;
  if (parent_ == nullptr) {
    if (top_level_announced_) {
      if (Host* host = ws.HostOf(*this)) host->TopLevelDestroyed(*this);
    }
  } else {
    // Told before DestroyTree, because NotifyChanged is silent once the window is gone. The parent
    // is still linked here too, and has to redraw the area the child covered.
    NotifyChanged(kChangedDestroyed);
    if ((style_ & kWsVisible) != 0) parent_->InvalidateRect(rect_, true);
  }
  DestroyTree();
  return true;
}

// Sends kWmDestroy to a window before its children, so its handler still finds them alive, and
// finishes it after them. For A with a child B the order is OnDestroy of A, OnDestroy of B,
// PostNcDestroy of B, PostNcDestroy of A. The host hears nothing about the children one by one:
// DestroyWindow reports just the window it was called on.
void Window::DestroyTree() {
  WindowSystem& ws = Windows();
  SendMessage(kWmDestroy);
  // A copy, since each child taken down removes itself from children_.
  const std::vector<Window*> children = children_;
  for (Window* child : children) {
    // A child's own destruction (from a handler above) unlinks it; only those still linked go.
    if (std::find(children_.begin(), children_.end(), child) != children_.end() && child->IsWindow()) {
      child->DestroyTree();
    }
  }
  // Must come before the fields below are cleared: it finds the timers and records by the handle
  // and picks the next active window from the owner.
  ws.WindowDestroyed(this);
  if (parent_ != nullptr) parent_->UnlinkChild(this);
  parent_ = nullptr;
  owner_ = nullptr;
  handle_ = 0;
  update_rect_ = {};
  top_level_announced_ = false;
  PostNcDestroy();  // may delete this
}

// The list is the z-order with its top at the front, so a new child starts at the bottom: HitTest
// searches from the front and PaintTree draws from the back.
void Window::LinkChild(Window* child) { children_.push_back(child); }

void Window::UnlinkChild(Window* child) { std::erase(children_, child); }

Window* Window::FromHandle(WindowHandle handle) { return Windows().FromHandle(handle); }

Window* Window::GetTopLevel() {
  Window* w = this;
  while (w->parent_ != nullptr) w = w->parent_;
  return w;
}

// A window counts as inside itself, and null holds nothing, so callers may pass a pointer that is
// not set.
bool Window::IsSelfOrDescendantOf(const Window* other) const {
  if (other == nullptr) return false;
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if (w == other) return true;
  }
  return false;
}

// Searches the direct children only. If several share an id, the first in the child list is found.
Window* Window::GetDlgItem(int id) const {
  for (Window* child : children_) {
    if (child->id_ == id) return child;
  }
  return nullptr;
}

// Runs the handler before it returns, so lparam may point to a local of the caller. Without a
// window the answer is 0. The handler may have ended the window by the time this returns.
LResult Window::SendMessage(uint32_t message, WParam wparam, LParam lparam) {
  if (handle_ == 0) return 0;
  return WindowProc(message, wparam, lparam);
}

// Queues the handle and not the pointer: the router looks it up on delivery and drops the message
// if the window has ended by then. As delivery comes later, wparam and lparam must not point to
// locals of the caller.
bool Window::PostMessage(uint32_t message, WParam wparam, LParam lparam) const {
  if (handle_ == 0) return false;
  platform::UiThreadQueue().PostMessage(handle_, message, wparam, lparam);
  return true;
}

// Unpacks a message and calls its handler. The scroll bars are asked first, and what they take
// reaches no handler. Messages without a case here go on to DefWindowProc.
LResult Window::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  if (scroll_bars_ && ScrollBarMessage(message, wparam, lparam)) return 0;
  const WindowHandle handle = handle_;
  // Unpacked for all messages alike, but it means something just where lparam carries a position;
  // the other cases ignore it.
  const gfx::Point point{GetXLParam(lparam), GetYLParam(lparam)};
  const auto flags = static_cast<unsigned>(wparam);
  switch (message) {
    case kWmCreate:
      return OnCreate();
    case kWmDestroy:
      OnDestroy();
      return 0;
    case kWmSize:
      OnSize(static_cast<int>(wparam), LoWord(static_cast<uintptr_t>(lparam)),
             HiWord(static_cast<uintptr_t>(lparam)));
      return 0;
    case kWmMove:
      OnMove(point.x, point.y);
      return 0;
    case kWmShowWindow:
      OnShowWindow(wparam != 0);
      return 0;
    case kWmEnable:
      OnEnable(wparam != 0);
      return 0;
    case kWmPaint: {
      const auto* context = reinterpret_cast<const PaintContext*>(lparam);
      // A paint request without a canvas, such as a plain SendMessage with lparam 0, has nothing
      // to draw on; the window merely counts as painted.
      if (context == nullptr || context->canvas == nullptr) {
        ValidateRect();
        return 0;
      }
      // The background goes first, as OnPaint draws over it. The erase handler may end the window,
      // hence the check that follows.
      if (context->erase) SendMessage(kWmEraseBkgnd, reinterpret_cast<WParam>(context->canvas));
      if (IsWindow()) OnPaint(*context->canvas, context->update);
      return 0;
    }
    case kWmEraseBkgnd:
      return wparam != 0 && OnEraseBackground(*reinterpret_cast<gfx::Canvas*>(wparam)) ? 1 : 0;
    case kWmMouseMove:
      OnMouseMove(flags, point);
      return 0;
    case kWmLButtonDown:
      OnLButtonDown(flags, point);
      return 0;
    case kWmLButtonUp:
      OnLButtonUp(flags, point);
      return 0;
    case kWmLButtonDblClk:
      OnLButtonDblClk(flags, point);
      return 0;
    case kWmRButtonDown:
      OnRButtonDown(flags, point);
      return 0;
    case kWmRButtonUp: {
      // Each kWmContextMenu raises the counter, so an unchanged value after OnRButtonUp means that
      // no menu was asked for yet. The handle is compared first, since the counter of a deleted
      // window cannot be read.
      const uint32_t menus_before = context_menus_;
      OnRButtonUp(flags, point);
      // The platform's default: a released right button asks for the context menu at the
      // pointer, unless the handler raised it already.
      if (FromHandle(handle) == this && context_menus_ == menus_before) {
        const gfx::Point screen = ClientToScreen(point);
        SendMessage(kWmContextMenu, handle, MakeLParam(screen.x, screen.y));
      }
      return 0;
    }
    case kWmMButtonDown:
      OnMButtonDown(flags, point);
      return 0;
    case kWmMouseWheel:
      // The high word is a signed amount: the cast turns 0xFF88 into -120, one notch towards the
      // user.
      OnMouseWheel(LoWord(wparam), static_cast<int16_t>(HiWord(wparam)), point);
      return 0;
    case kWmMouseLeave:
      OnMouseLeave();
      return 0;
    case kWmDropFiles:
      if (const auto* drop = reinterpret_cast<const DropFiles*>(lparam)) OnDropFiles(*drop);
      return 0;
    case kWmKeyDown:
    case kWmSysKeyDown: {
      const uint32_t menus_before = context_menus_;
      OnKeyDown(static_cast<int>(wparam), LoWord(static_cast<uintptr_t>(lparam)),
                HiWord(static_cast<uintptr_t>(lparam)));
      // Shift+F10 and the Menu key ask for the context menu near the client's top-left corner.
      if (IsContextMenuRequest(message, wparam) && FromHandle(handle) == this &&
          context_menus_ == menus_before) {
        const gfx::Point screen = ClientToScreen(gfx::Point{kKeyboardMenuInset, kKeyboardMenuInset});
        const MenuByKeysScope by_keys;
        SendMessage(kWmContextMenu, handle, MakeLParam(screen.x, screen.y));
      }
      return 0;
    }
    case kWmKeyUp:
    case kWmSysKeyUp:
      OnKeyUp(static_cast<int>(wparam), LoWord(static_cast<uintptr_t>(lparam)),
              HiWord(static_cast<uintptr_t>(lparam)));
      return 0;
    case kWmChar:
      OnChar(static_cast<int>(wparam), LoWord(static_cast<uintptr_t>(lparam)),
             HiWord(static_cast<uintptr_t>(lparam)));
      return 0;
    case kWmTimer:
      OnTimer(wparam);
      return 0;
    case kWmSetFocus:
      OnSetFocus(FromHandle(wparam));
      return 0;
    case kWmKillFocus:
      OnKillFocus(FromHandle(wparam));
      return 0;
    case kWmCaptureChanged:
      OnCaptureChanged(FromHandle(static_cast<WindowHandle>(lparam)));
      return 0;
    case kWmContextMenu:
      ++context_menus_;
      OnContextMenu(FromHandle(wparam), point);
      return 0;
    case kWmCommand:
      return OnCommand(wparam, lparam) ? 1 : 0;
    case kWmNotify: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lparam);
      if (header == nullptr) return 0;
      // Stays 0 unless a handler writes to it. The bool that OnNotify returns is not passed on to
      // the sender.
      LResult result = 0;
      OnNotify(*header, &result);
      return result;
    }
    case kWmClose:
      OnClose();
      return 0;
    default:
      return DefWindowProc(message, wparam, lparam);
  }
}

// Keeps the text and the redraw flag; any other message gets 0. An override that handles
// kWmSetText itself must still pass it on here if text_ is to change.
LResult Window::DefWindowProc(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case kWmSetText: {
      // The parameter is a std::string, as SetWindowText sends it, and not a pointer to
      // characters. Null sets an empty text.
      const auto* text = reinterpret_cast<const std::string*>(lparam);
      const std::string value = text != nullptr ? *text : std::string();
      if (value != text_) {
        text_ = value;
        NotifyChanged(kChangedText);
        Invalidate(true);
      }
      return 1;
    }
    case kWmSetFont:
      return 0;
    case kWmSetRedraw:
      if (redraw_ != (wparam != 0)) {
        // Nothing gets lost while redraw is off: InvalidateRect goes on gathering the area,
        // PaintTree merely skips the window and its children, and the first round after it is
        // turned on again paints what has come together.
        redraw_ = wparam != 0;
        NotifyChanged(kChangedState);
      }
      return 0;
    default:
      return 0;
  }
}

// The point is in screen coordinates, so it needs no conversion on its way up. The chain ends at
// the top-level window if no override answers.
void Window::OnContextMenu(Window* window, gfx::Point screen_point) {
  // Unanswered, the request goes on to the parent, naming the window it came from.
  if (parent_ != nullptr && window != nullptr) {
    parent_->SendMessage(kWmContextMenu, window->Handle(), MakeLParam(screen_point.x, screen_point.y));
  }
}

// A window that does not take the focus hands it back to the one that had it. This runs inside
// WindowSystem::SetFocus, whose taking_focus_ list stops two such windows from passing the focus
// to and fro without end.
void Window::OnSetFocus(Window* old_focus) {
  if (!accepts_focus_ && old_focus != nullptr && old_focus != this && old_focus->IsWindow()) {
    Windows().SetFocus(old_focus);
  }
}

// False tells the sender that nothing was filled and that the old pixels are still there.
bool Window::OnEraseBackground(gfx::Canvas& canvas) {
  if (!background_) return false;
  canvas.FillSolidRect(GetClientRect(), *background_);
  return true;
}

// The low word is the id, the high word the notification code, and lparam the handle of the
// control. Like OnNotify, it repacks them into a CommandMessage, so OnCmdMsg sees commands and
// notifications in the same form.
bool Window::OnCommand(WParam wparam, LParam lparam) {
  CommandMessage message{LoWord(wparam), HiWord(wparam), CommandMessage::Kind::kExecute, nullptr,
                         static_cast<WindowHandle>(lparam)};
  return OnCmdMsg(message);
}

bool Window::OnNotify(const NotifyHeader& header, LResult* result) {
  CommandMessage message{header.id_from, header.code, CommandMessage::Kind::kExecute, nullptr, header.from};
  return OnCmdMsg(message);
}

// Bits named in both arguments end up set, as removal comes first. The host hears of a changed
// visible or disabled bit, but no kWmShowWindow or kWmEnable is sent and nothing is invalidated;
// ShowWindow and EnableWindow do that.
void Window::ModifyStyle(uint32_t remove, uint32_t add) {
  const uint32_t old = style_;
  style_ = (style_ & ~remove) | add;
  if (((old ^ style_) & kWsVisible) != 0) NotifyChanged(kChangedVisible);
  if (((old ^ style_) & kWsDisabled) != 0) NotifyChanged(kChangedEnabled);
}

// A window has no frame here: its client area starts at its own corner and loses just the strips
// of its scroll bars on the right and at the bottom. The clamp gives a window smaller than its
// bars an empty area and not a negative one.
gfx::Rect Window::GetClientRect() const {
  int cx = rect_.Width();
  int cy = rect_.Height();
  if ((style_ & kWsVScroll) != 0) cx -= kScrollBarSize;
  if ((style_ & kWsHScroll) != 0) cy -= kScrollBarSize;
  return {0, 0, std::max(cx, 0), std::max(cy, 0)};
}

// A child's rect_ is in the client coordinates of its parent and a top-level window's is in screen
// coordinates, so only a child needs the shift.
gfx::Rect Window::GetWindowRect() const {
  const gfx::Point origin = parent_ != nullptr ? parent_->ClientToScreen(gfx::Point{}) : gfx::Point{};
  return rect_.Offset(origin.x, origin.y);
}

// Adds the corners of all windows up to and including the top-level one. For a child at (10, 20)
// in a top-level window at (100, 50), the client point (3, 4) is (113, 74) on the screen.
gfx::Point Window::ClientToScreen(gfx::Point p) const {
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    p.x += w->rect_.left;
    p.y += w->rect_.top;
  }
  return p;
}

gfx::Point Window::ScreenToClient(gfx::Point p) const {
  const gfx::Point origin = ClientToScreen(gfx::Point{});
  return {p.x - origin.x, p.y - origin.y};
}

gfx::Rect Window::ClientToScreen(const gfx::Rect& r) const {
  const gfx::Point origin = ClientToScreen(gfx::Point{});
  return r.Offset(origin.x, origin.y);
}

// Stops short of the top-level window, whose own position on the screen does not count here.
gfx::Point Window::OffsetInTopLevel() const {
  gfx::Point p;
  for (const Window* w = this; w->parent_ != nullptr; w = w->parent_) {
    p.x += w->rect_.left;
    p.y += w->rect_.top;
  }
  return p;
}

gfx::Rect Window::VisibleClientRect() const { return gfx::Intersect(GetClientRect(), VisibleWindowRect()); }

// Clips the window by the client area of each ancestor, in its own coordinates. A window 100 wide
// at x = -30 in a parent with a client area 50 wide sees that area as 30 to 80, and this is the
// part that stays visible. Siblings lying on top and hidden styles are not considered.
gfx::Rect Window::VisibleWindowRect() const {
  gfx::Rect visible{0, 0, rect_.Width(), rect_.Height()};
  gfx::Point offset;  // of this window's client origin in the ancestor's client area
  for (const Window* w = this; w->parent_ != nullptr; w = w->parent_) {
    offset.x += w->rect_.left;
    offset.y += w->rect_.top;
    const gfx::Rect parent_client = w->parent_->GetClientRect().Offset(-offset.x, -offset.y);
    visible = gfx::Intersect(visible, parent_client);
  }
  return visible;
}

// Stores the new rectangle first, so handlers already see it, then sends kWmMove only if the
// corner changed and kWmSize only if the size did. Without a window the rectangle is just kept.
// The parent is asked to redraw the old place, which the child uncovers.
void Window::MoveWindow(const gfx::Rect& rect, bool repaint) {
  const gfx::Rect old = rect_;
  rect_ = rect;
  if (!IsWindow()) return;
  if (repaint && parent_ != nullptr && (style_ & kWsVisible) != 0 && old != rect)
    parent_->InvalidateRect(old, true);
  if (old.left != rect.left || old.top != rect.top) SendMessage(kWmMove, 0, MakeLParam(rect.left, rect.top));
  // The bars move with the window; they are drawn outside the client area's invalidation.
  if (scroll_bars_ && old != rect) scroll_bars_->dirty = true;
  if (old.Width() != rect.Width() || old.Height() != rect.Height()) {
    SendMessage(kWmSize, kSizeRestored, MakeLParam(GetClientRect().Width(), GetClientRect().Height()));
  }
  // Either handler may have ended the window.
  if (!IsWindow()) return;
  if (repaint) Invalidate(true);
  if (old != rect) NotifyChanged(kChangedRect);
}

void Window::SetWindowSize(int cx, int cy) {
  MoveWindow({rect_.left, rect_.top, rect_.left + cx, rect_.top + cy});
}

// Centres on alternate, else on the parent, else on the owner. A top-level window falls back to
// the whole screen if that reference is hidden, minimized or absent.
void Window::CenterWindow(Window* alternate) {
  if (!IsWindow()) return;
  gfx::Rect area;
  const gfx::Size screen = Windows().ScreenSize();
  Window* reference = alternate != nullptr ? alternate : (parent_ != nullptr ? parent_ : owner_);
  if (parent_ != nullptr) {
    // A child is placed in its parent's client coordinates, so the screen rectangle of any other
    // reference is moved by the parent's client origin.
    area = reference == parent_ ? parent_->GetClientRect()
                                : gfx::Rect(reference->GetWindowRect())
                                      .Offset(-parent_->ClientToScreen(gfx::Point{}).x,
                                              -parent_->ClientToScreen(gfx::Point{}).y);
  } else if (reference != nullptr && reference->IsWindow() && reference->IsWindowVisible() &&
             !reference->IsMinimized()) {
    area = reference->GetWindowRect();
  } else {
    area = {0, 0, screen.cx, screen.cy};
  }
  // On an area from 0 to 1280, a window 300 wide gets left = 0 + (1280 - 300) / 2 = 490.
  int left = area.left + (area.Width() - rect_.Width()) / 2;
  int top = area.top + (area.Height() - rect_.Height()) / 2;
  if (parent_ == nullptr) {
    // Keep a top-level window on the screen.
    left = std::max(0, std::min(left, screen.cx - rect_.Width()));
    // The lower limit is applied last and wins: a window 1200 high on a screen of 1024 would get
    // at most -176, which becomes 0, so its top edge stays in reach.
    top = std::max(0, std::min(top, screen.cy - rect_.Height()));
  }
  MoveWindow({left, top, left + rect_.Width(), top + rect_.Height()});
}

// Returns whether the window was visible before, as the platform does, and not whether the command
// worked.
bool Window::ShowWindow(int command) {
  const bool was_visible = (style_ & kWsVisible) != 0;
  if (!IsWindow()) return was_visible;
  WindowSystem& ws = Windows();
  switch (command) {
    case kSwHide:
      return HideNow(ws, was_visible);
    case kSwMinimize:
      if (!minimized_) {
        // A minimized window keeps its visible style, so IsWindowVisible stays true for it;
        // PaintTree leaves it out because of this flag.
        minimized_ = true;
        SendMessage(kWmSize, kSizeMinimized, 0);
        NotifyChanged(kChangedVisible);
      }
      return was_visible;
    case kSwRestore:
      if (minimized_) {
        minimized_ = false;
        SendMessage(kWmSize, kSizeRestored, MakeLParam(rect_.Width(), rect_.Height()));
        Invalidate(true);
        NotifyChanged(kChangedVisible);
      }
      [[fallthrough]];
    default:
      return ShowNow(ws, command, was_visible);
  }
}

// Clears the style bit first, so handlers see the window as hidden. A focus inside it is then
// dropped, since keys must not go to something unseen, and a hidden active window hands over to
// its visible owner or to nobody.
bool Window::HideNow(WindowSystem& ws, bool was_visible) {
  if (!was_visible) return false;
  style_ &= ~kWsVisible;
  SendMessage(kWmShowWindow, 0);
  if (!IsWindow()) return true;
  if (ws.GetFocus() != nullptr && ws.GetFocus()->IsSelfOrDescendantOf(this)) ws.SetFocus(nullptr);
  if (parent_ != nullptr) {
    parent_->InvalidateRect(rect_, true);
  } else if (ws.GetActiveWindow() == this) {
    ws.SetActiveWindow(owner_ != nullptr && owner_->IsWindowVisible() ? owner_ : nullptr);
  }
  NotifyChanged(kChangedVisible);
  return true;
}

// A window that is visible already gets no message and no repaint, but a top-level one is still
// activated unless the command is kSwShowNoActivate.
bool Window::ShowNow(WindowSystem& ws, int command, bool was_visible) {
  if (!IsWindow()) return was_visible;
  if (!was_visible) {
    style_ |= kWsVisible;
    SendMessage(kWmShowWindow, 1);
    if (!IsWindow()) return false;
    if (scroll_bars_) scroll_bars_->dirty = true;
    Invalidate(true);
    NotifyChanged(kChangedVisible);
  }
  if (parent_ == nullptr && command != kSwShowNoActivate) ws.SetActiveWindow(this);
  return was_visible;
}

// Needs the visible style on the window and on all its parents. The owner of a top-level window
// does not count, nor does being minimized.
bool Window::IsWindowVisible() const {
  if (!IsWindow()) return false;
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if ((w->style_ & kWsVisible) == 0) return false;
  }
  return true;
}

// Returns whether the window was disabled before; asking for the state it already has does nothing
// more. On disabling, capture and focus are given up before the style bit is set.
bool Window::EnableWindow(bool enable) {
  const bool was_disabled = (style_ & kWsDisabled) != 0;
  if (!IsWindow() || enable == !was_disabled) return was_disabled;
  WindowSystem& ws = Windows();
  if (!enable) {
    if (ws.GetCapture() != nullptr && ws.GetCapture()->IsSelfOrDescendantOf(this)) ws.ReleaseCapture();
    if (ws.GetFocus() == this) ws.SetFocus(nullptr);
    style_ |= kWsDisabled;
  } else {
    style_ &= ~kWsDisabled;
  }
  SendMessage(kWmEnable, enable ? 1 : 0);
  if (!IsWindow()) return was_disabled;
  if (scroll_bars_) scroll_bars_->dirty = true;
  NotifyChanged(kChangedEnabled);
  Invalidate(true);
  return was_disabled;
}

// A disabled parent blocks everything inside it, though the children keep their own enabled style.
bool Window::IsInputEnabled() const {
  if (!IsWindow()) return false;
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if ((w->style_ & kWsDisabled) != 0) return false;
  }
  return true;
}

// Goes through kWmSetText, so that a derived window can react to the new text. Before there is a
// window the text is just stored, and Create replaces it with its own argument.
void Window::SetWindowText(std::string_view text) {
  const std::string value(text);
  if (!IsWindow()) {
    text_ = value;
    return;
  }
  SendMessage(kWmSetText, 0, reinterpret_cast<LParam>(&value));
}

// Sends no kWmSetText, so overrides of that message do not run; the host is still told and the
// window repainted.
void Window::SetTextSilently(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  NotifyChanged(kChangedText);
  Invalidate(true);
}

// Extends the text in place, so adding to a long one does not copy it whole as SetWindowText
// would.
void Window::AppendTextSilently(std::string_view text) {
  if (text.empty()) return;
  text_.append(text);
  NotifyChanged(kChangedText);
  Invalidate(true);
}

void Window::DragAcceptFiles(bool accept) {
  const uint32_t old = ex_style_;
  ex_style_ = accept ? (ex_style_ | kWsExAcceptFiles) : (ex_style_ & ~kWsExAcceptFiles);
  if (old != ex_style_) NotifyChanged(kChangedAcceptFiles);
}

void Window::SetFont(const gfx::Font& font, bool redraw) {
  font_ = font;
  if (!IsWindow()) return;
  SendMessage(kWmSetFont, 0, redraw ? 1 : 0);
  NotifyChanged(kChangedFont);
  if (redraw) Invalidate(true);
}

// The reference points into the window that has the font, so it must not be kept past a change of
// that font or the end of that window.
const gfx::Font& Window::GetFont() const {
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if (w->font_) return *w->font_;
  }
  return DefaultWindowFont();
}

Window* Window::SetFocus() { return Windows().SetFocus(this); }

bool Window::HasFocus() const { return IsWindow() && Windows().GetFocus() == this; }

Window* Window::SetCapture() { return Windows().SetCapture(this); }

void Window::Invalidate(bool erase) { InvalidateRect(GetClientRect(), erase); }

// Keeps one bounding rectangle, clipped to the client area: after (0, 0)-(10, 10) and (90,
// 90)-(100, 100) the whole of (0, 0)-(100, 100) is pending. A part outside the client area is
// ignored. The host is asked only when the window goes from valid to invalid, since one paint
// covers whatever is added before it. A wish to erase stays until that paint.
void Window::InvalidateRect(const gfx::Rect& rect, bool erase) {
  if (!IsWindow()) return;
  const gfx::Rect part = gfx::Intersect(rect.Normalized(), GetClientRect());
  if (part.IsEmpty()) return;
  const bool was_valid = update_rect_.IsEmpty();
  update_rect_ = gfx::Union(update_rect_, part);
  erase_pending_ = erase_pending_ || erase;
  if (was_valid) {
    if (Host* host = Windows().HostOf(*this)) host->InvalidateRequested(*GetTopLevel());
  }
}

void Window::ValidateRect(const gfx::Rect* rect) {
  if (rect == nullptr) {
    update_rect_ = {};
    erase_pending_ = false;
    return;
  }
  // A bounding rectangle cannot lose a piece in the middle; it shrinks only when covered.
  const gfx::Rect r = rect->Normalized();
  if (r.left <= update_rect_.left && r.top <= update_rect_.top && r.right >= update_rect_.right &&
      r.bottom >= update_rect_.bottom) {
    update_rect_ = {};
    erase_pending_ = false;
  }
}

// Paints what is pending in this window and its children at once, without waiting for RunPending,
// and has the host flush the top-level window.
void Window::UpdateWindow() {
  if (!IsWindow()) return;
  size_t painted = 0;
  WindowSystem& ws = Windows();
  if (IsWindowVisible()) ws.PaintTree(*this, painted);
  if (Host* host = ws.HostOf(*this)) host->Flush(*GetTopLevel());
}

void Window::RedrawWindow() {
  Invalidate(true);
  UpdateWindow();
}

// The context is a local, so kWmPaint in this form must be sent and not posted.
void Window::PaintInto(gfx::Canvas& canvas, const gfx::Rect& update, bool erase) {
  PaintContext context{&canvas, update, erase};
  SendMessage(kWmPaint, 0, reinterpret_cast<LParam>(&context));
}

uintptr_t Window::SetTimer(uintptr_t id, int elapse_ms) {
  if (!IsWindow()) return 0;
  Windows().SetTimer(*this, id, elapse_ms);
  return id;
}

bool Window::KillTimer(uintptr_t id) { return IsWindow() && Windows().KillTimer(*this, id); }

void Window::SetDlgItemText(int id, std::string_view text) {
  if (Window* item = GetDlgItem(id)) item->SetWindowText(text);
}

std::string Window::GetDlgItemText(int id) const {
  const Window* item = GetDlgItem(id);
  return item != nullptr ? item->GetWindowText() : std::string();
}

void Window::SetDlgItemInt(int id, int value) { SetDlgItemText(id, std::to_string(value)); }

void Window::CheckDlgButton(int id, int check) {
  if (Window* item = GetDlgItem(id)) item->SendMessage(kBmSetCheck, static_cast<WParam>(check));
}

// A missing control reads as 0, the same as an unchecked one.
int Window::IsDlgButtonChecked(int id) const {
  Window* item = GetDlgItem(id);
  return item != nullptr ? static_cast<int>(item->SendMessage(kBmGetCheck)) : 0;
}

// Sends a check state to each id from first to last, so the buttons of a group must have
// consecutive ids. An id outside the range clears them all.
void Window::CheckRadioButton(int first, int last, int id) {
  for (int i = first; i <= last; ++i) CheckDlgButton(i, i == id ? kBstChecked : kBstUnchecked);
}

void Window::NotifyChanged(unsigned what) {
  if (!IsWindow()) return;
  if (Host* host = Windows().HostOf(*this)) host->WindowChanged(*this, what);
}

// ClientDc

ClientDc::ClientDc(Window& window) {
  // owned_ is empty if the window has no host or the host gives no canvas; canvas_ then points to
  // a recording instead.
  owned_ = Windows().MakeCanvas(window, window.GetClientRect(), false);
  canvas_ = owned_.get();
  if (canvas_ == nullptr) {
    // Headless: the canvas is kept in the window's record.
    auto recording = std::make_unique<gfx::RecordingCanvas>();
    canvas_ = recording.get();
    WindowSystem::Record& record = Windows().RecordFor(window.Handle());
    // The record owns the recording, so what was drawn can still be read after this object is
    // gone. In turn canvas_ is valid only until the window is painted again, which clears the
    // list, or until enough newer recordings push it out.
    record.client.push_back(std::move(recording));
    if (record.client.size() > kClientRecordsKept) record.client.pop_front();
  }
}

ClientDc::~ClientDc() = default;

// WindowSystem

WindowSystem::WindowSystem() { InstallRouter(); }

WindowSystem::~WindowSystem() = default;

// Directs the thread's message queue to this system. A kWmQuit without a target sets the quit flag
// and goes to no window. RunPending and Reset call this again, which puts the router back if the
// queue has been given another one since.
void WindowSystem::InstallRouter() {
  platform::UiThreadQueue().SetRouter([this](const platform::PostedMessage& message) {
    if (message.message == kWmQuit && message.target == 0) {
      PostQuitMessage(static_cast<int>(message.wparam));
      return;
    }
    if (Window* window = FromHandle(message.target)) {
      window->SendMessage(message.message, message.wparam, message.lparam);
    }
  });
}

// Handles only grow, and Reset does not start them over, so a stale one finds nothing and does not
// hit a newer window. Zero stands for no window.
WindowHandle WindowSystem::Register(Window* window) {
  const WindowHandle handle = next_handle_;
  next_handle_ += 4;
  handles_[handle] = window;
  return handle;
}

// Null for 0 and for a handle whose window has ended. Comparing the result with a known address is
// the check used after a handler has run, as it does not read the object itself.
Window* WindowSystem::FromHandle(WindowHandle handle) const {
  if (handle == 0) return nullptr;
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

// Removes what the system holds about a window that is ending. Focus and capture are cleared
// without kWmKillFocus or kWmCaptureChanged, since the window has already had its kWmDestroy.
void WindowSystem::WindowDestroyed(Window* window) {
  const WindowHandle handle = window->Handle();
  std::erase_if(timers_, [handle](const Timer& t) { return t.window == handle; });
  if (capture_ == window) capture_ = nullptr;
  if (focus_ == window) focus_ = nullptr;
  if (main_window_ == window) main_window_ = nullptr;
  if (tool_tip_ && tool_tip_->owner == handle) HideToolTip();
  if (hover_ == handle) hover_ = 0;
  if (active_ == window) {
    // The platform activates the owner, else the main window: a busy window that goes must not
    // leave the keys with nobody.
    Window* owner = window->GetOwner();
    // main_window_ was cleared above if it is the one ending, so it cannot be chosen here.
    if (owner == nullptr || !owner->IsWindow() || !owner->IsWindowVisible()) owner = main_window_;
    active_ = owner != nullptr && owner != window && owner->IsWindow() && owner->IsWindowVisible() ? owner
                                                                                                   : nullptr;
  }
  std::erase(top_levels_, window);
  std::erase_if(records_, [handle](const auto& entry) { return entry.first == handle; });
  handles_.erase(handle);
}

// Decided by the top-level window, so a whole tree shares one host. The result may be null, and
// callers have to check it.
Host* WindowSystem::HostOf(Window& window) {
  Window* top = window.GetTopLevel();
  return top->RenderedAsWidgets() ? widget_host_ : host_;
}

// Returns the window that had the focus if it still exists. focus_ changes before any message goes
// out; then the old window hears kWmKillFocus, its ancestors hear that the focus left them, and
// the new window gets kWmSetFocus. A handler may move the focus again on the way, so that last
// message is sent only if the new window still holds it. A window that is still inside its own
// kWmSetFocus is refused.
Window* WindowSystem::SetFocus(Window* window) {
  if (window != nullptr && !window->IsWindow()) return nullptr;
  Window* old = focus_;
  if (window == old) return old;
  if (window != nullptr &&
      std::find(taking_focus_.begin(), taking_focus_.end(), window->Handle()) != taking_focus_.end())
    return nullptr;
  const WindowHandle old_handle = old != nullptr ? old->Handle() : 0;
  if (window != nullptr) {
    Window* top = window->GetTopLevel();
    // Assigned directly, because SetActiveWindow would drop the old focus by a nested
    // SetFocus(nullptr) if it lies in another top-level window.
    if (top != active_) active_ = top;
  }
  focus_ = window;
  const WindowHandle new_handle = window != nullptr ? window->Handle() : 0;
  // The windows around the old focus hear that it left a window inside them.
  std::vector<WindowHandle> left;
  // Collected before any handler runs, as the old window may have ended afterwards and lost its
  // parents. Handles are kept so that each can be looked up again.
  for (Window* up = old != nullptr ? old->GetParent() : nullptr; up != nullptr; up = up->GetParent())
    left.push_back(up->Handle());
  if (Window* o = FromHandle(old_handle)) {
    o->SendMessage(kWmKillFocus, new_handle);
    o->NotifyChanged(kChangedFocus);
  }
  for (const WindowHandle handle : left) {
    if (Window* up = FromHandle(handle)) up->OnFocusLeftInside(FromHandle(new_handle));
  }
  if (Window* n = FromHandle(new_handle); n != nullptr && focus_ == n) {
    taking_focus_.push_back(new_handle);
    n->SendMessage(kWmSetFocus, FromHandle(old_handle) != nullptr ? old_handle : 0);
    taking_focus_.pop_back();
    if (n->IsWindow()) n->NotifyChanged(kChangedFocus);
  }
  return FromHandle(old_handle);
}

// Takes any window and activates its top-level one. A focus in another top-level window is
// dropped; activating nothing leaves the focus where it is.
void WindowSystem::SetActiveWindow(Window* top_level) {
  if (top_level != nullptr) top_level = top_level->GetTopLevel();
  if (active_ == top_level) return;
  active_ = top_level;
  if (focus_ != nullptr && top_level != nullptr && focus_->GetTopLevel() != top_level) SetFocus(nullptr);
}

// capture_ changes before the old holder is told, so its kWmCaptureChanged handler sees the new
// state. Capturing for the same window again sends nothing.
Window* WindowSystem::SetCapture(Window* window) {
  Window* old = capture_;
  capture_ = window;
  if (old != nullptr && old != window && old->IsWindow()) {
    old->SendMessage(kWmCaptureChanged, 0, static_cast<LParam>(window != nullptr ? window->Handle() : 0));
  }
  return old;
}

void WindowSystem::ReleaseCapture() {
  Window* old = capture_;
  if (old == nullptr) return;
  capture_ = nullptr;
  if (old->IsWindow()) old->SendMessage(kWmCaptureChanged, 0, 0);
}

void WindowSystem::SetClock(const platform::Clock* clock) { clock_ = clock; }

// A clock that was set is borrowed and has to outlive its use here. PumpModalLoop and ModalWaitMs
// also test clock_ for null, to tell real time from a clock that something else moves.
const platform::Clock& WindowSystem::Clock() const {
  static const platform::SystemClock system_clock;
  return clock_ != nullptr ? *clock_ : system_clock;
}

// One entry per window and id: setting a timer again restarts it with the new interval. An
// interval of 1 set at tick 1000 is due at 1010.
void WindowSystem::SetTimer(Window& window, uintptr_t id, int elapse_ms) {
  const int64_t interval = std::max(elapse_ms, kTimerMinimumMs);
  const int64_t due = Clock().TickMs() + interval;
  for (Timer& t : timers_) {
    if (t.window == window.Handle() && t.id == id) {
      t.interval_ms = interval;
      t.due_ms = due;
      return;
    }
  }
  timers_.push_back({window.Handle(), id, interval, due});
}

bool WindowSystem::KillTimer(Window& window, uintptr_t id) {
  const size_t before = timers_.size();
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window.Handle() && t.id == id; });
  return timers_.size() != before;
}

// Fires what is due, oldest first, from a copy, because handlers may change timers_. The time is
// read once, so a timer set by a handler waits for a later round and one round cannot go on
// forever.
size_t WindowSystem::FireDueTimers() {
  const int64_t now = Clock().TickMs();
  std::vector<Timer> due;
  for (const Timer& t : timers_) {
    if (t.due_ms <= now) due.push_back(t);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const Timer& a, const Timer& b) { return a.due_ms < b.due_ms; });
  size_t fired = 0;
  for (const Timer& t : due) {
    // A handler before this one may have killed or restarted it.
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& x) { return x.window == t.window && x.id == t.id; });
    if (it == timers_.end() || it->due_ms > now) continue;
    // Counted from now and not from the missed time, so late ticks are dropped: with an interval
    // of 100, a timer due at 1000 and fired at 1350 fires once and is next due at 1450. This comes
    // before the handler, which may then kill or restart the timer and leave the iterator invalid.
    it->due_ms = now + it->interval_ms;
    if (Window* window = FromHandle(t.window)) {
      window->SendMessage(kWmTimer, t.id);
      ++fired;
    }
  }
  return fired;
}

// Zero if a timer is overdue, nullopt if there is none.
std::optional<int64_t> WindowSystem::NextTimerDelayMs() const {
  if (timers_.empty()) return std::nullopt;
  const int64_t now = Clock().TickMs();
  int64_t next = timers_.front().due_ms;
  for (const Timer& t : timers_) next = std::min(next, t.due_ms);
  return std::max<int64_t>(0, next - now);
}

std::unique_ptr<gfx::Canvas> WindowSystem::MakeCanvas(Window& window, const gfx::Rect& clip, bool for_paint) {
  if (Host* host = HostOf(window))
    return for_paint ? host->CreateCanvas(window, clip) : host->CreateClientCanvas(window, clip);
  return nullptr;
}

// Clears the pending area before the handler runs, so that an InvalidateRect from inside OnPaint
// is kept for the next round and not wiped out.
void WindowSystem::PaintWindow(Window& window) {
  const gfx::Rect update = window.update_rect_;
  const bool erase = window.erase_pending_;
  window.update_rect_ = {};
  window.erase_pending_ = false;
  std::unique_ptr<gfx::Canvas> canvas = MakeCanvas(window, update, true);
  if (canvas) {
    window.PaintInto(*canvas, update, erase);
    return;
  }
  auto recording = std::make_unique<gfx::RecordingCanvas>();
  window.PaintInto(*recording, update, erase);
  // RecordFor would otherwise create a record for a handle that no longer exists.
  if (!window.IsWindow()) return;
  Record& record = RecordFor(window.Handle());
  record.paint = std::move(recording);
  // The new paint covers what was drawn through ClientDc since the last one.
  record.client.clear();
}

// Creates the record on first use. The records are held by pointer, so the reference stays valid
// while the list grows.
WindowSystem::Record& WindowSystem::RecordFor(WindowHandle handle) {
  for (auto& [h, record] : records_) {
    if (h == handle) return *record;
  }
  return *records_.emplace_back(handle, std::make_unique<Record>()).second;
}

// Draws the window's pending area, then its scroll bars, then its children, and adds each drawing
// done to painted. A window that is hidden, minimized or has redraw off is skipped with everything
// below it; its pending area is kept.
void WindowSystem::PaintTree(Window& window, size_t& painted) {
  if (!window.IsWindow() || (window.style_ & kWsVisible) == 0 || window.minimized_ || !window.redraw_) return;
  const WindowHandle handle = window.Handle();
  if (!window.update_rect_.IsEmpty()) {
    const gfx::Rect update = window.update_rect_;
    const bool erase = window.erase_pending_;
    PaintWindow(window);
    ++painted;
    // The paint handler may have deleted the window; this compares its address without reading it.
    if (FromHandle(handle) != &window) return;
    // Painting the parent covers the children it overlaps; they paint again on top.
    for (Window* child : window.children_) {
      // Turns the painted area into child coordinates: with (0, 0)-(100, 100) painted and a child
      // at (80, 90)-(200, 200), the child redraws (0, 0)-(20, 10).
      const gfx::Rect in_child =
          gfx::Intersect(update, child->rect_).Offset(-child->rect_.left, -child->rect_.top);
      if (in_child.IsEmpty()) continue;
      child->InvalidateRect(in_child, erase);
      if (child->scroll_bars_) child->scroll_bars_->dirty = true;
    }
  }
  if (window.scroll_bars_ && window.scroll_bars_->dirty) {
    PaintScrollBars(window);
    ++painted;
  }
  // Bottom of the z-order first, so the top child ends up drawn over the others.
  const std::vector<Window*> children = window.children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (FromHandle(handle) != &window) return;
    // Painting one child may end its siblings, so each pointer from the copy is used only while it
    // is still in the list.
    if (std::find(window.children_.begin(), window.children_.end(), *it) != window.children_.end()) {
      PaintTree(**it, painted);
    }
  }
}

size_t WindowSystem::PaintPending() {
  size_t painted = 0;
  const std::vector<Window*> tops = top_levels_;
  for (Window* top : tops) {
    if (std::find(top_levels_.begin(), top_levels_.end(), top) != top_levels_.end()) PaintTree(*top, painted);
  }
  return painted;
}

// Does one round of work. Painting comes last, so it shows what messages and timers have changed
// in a single pass. A result of 0 means that nothing happened, which PumpModalLoop takes as being
// idle.
size_t WindowSystem::RunPending() {
  InstallRouter();
  size_t ran = platform::UiThreadQueue().PumpPosted();
  ran += FireDueTimers();
  ran += PaintPending();
  return ran;
}

// One object may serve as both hosts; the comparison keeps it from being asked twice.
size_t WindowSystem::ProcessEvents() {
  if (host_ != nullptr) host_->ProcessEvents();
  if (widget_host_ != nullptr && widget_host_ != host_) widget_host_->ProcessEvents();
  return RunPending();
}

int WindowSystem::AddInputFilter(std::function<void(const InputMessage&)> filter) {
  input_filters_.emplace_back(next_filter_id_, std::move(filter));
  return next_filter_id_++;
}

void WindowSystem::RemoveInputFilter(int id) {
  std::erase_if(input_filters_, [id](const auto& entry) { return entry.first == id; });
}

// As the list is copied, a filter removed during the run still gets this one input.
void WindowSystem::RunInputFilters(const InputMessage& input) {
  // A filter may remove itself (or another) while it runs.
  const auto filters = input_filters_;
  for (const auto& [id, filter] : filters) filter(input);
}

// The point is in the window's client coordinates and is converted once per level. Where no child
// takes it, the window itself is the answer, so the result is not null.
Window* WindowSystem::HitTest(Window& window, gfx::Point point) {
  // The first child in z-order whose rectangle holds the point; disabled children let the
  // click through to their parent. The window's scroll bars lie over its children.
  if (window.scroll_bars_ && !window.GetClientRect().Contains(point)) return &window;
  for (Window* child : window.children_) {
    if ((child->style_ & kWsVisible) == 0 || (child->style_ & kWsDisabled) != 0) continue;
    if (child->rect_.Contains(point)) {
      return HitTest(*child, {point.x - child->rect_.left, point.y - child->rect_.top});
    }
  }
  return &window;
}

// Moving from one child to its sibling sends kWmMouseLeave to the first child but not to their
// common parent, which still holds the pointer.
void WindowSystem::SetHover(Window* window) {
  const WindowHandle handle = window != nullptr ? window->Handle() : 0;
  if (handle == hover_) return;
  Window* old = FromHandle(hover_);
  hover_ = handle;
  // The old window and those of its ancestors that do not hold the new one lost the pointer;
  // each is looked up again, since a leave handler may end windows.
  std::vector<WindowHandle> left;
  for (Window* w = old; w != nullptr; w = w->GetParent()) {
    if (window != nullptr && window->IsSelfOrDescendantOf(w)) break;
    left.push_back(w->Handle());
  }
  for (const WindowHandle h : left) {
    if (Window* w = FromHandle(h)) w->SendMessage(kWmMouseLeave);
  }
}

void WindowSystem::MouseLeft(Window& top_level) {
  // The window that holds the capture keeps the pointer wherever it goes.
  if (capture_ != nullptr) return;
  Window* hover = FromHandle(hover_);
  if (hover != nullptr && hover->IsSelfOrDescendantOf(&top_level)) SetHover(nullptr);
}

// The nearest window upwards from the hit that accepts files decides: if it is disabled, the drop
// is refused and not passed further up.
Window* WindowSystem::DropTarget(Window& top_level, gfx::Point point) {
  if (!top_level.IsWindow() || !top_level.IsWindowVisible() || !top_level.IsInputEnabled()) return nullptr;
  for (Window* w = HitTest(top_level, point); w != nullptr; w = w->GetParent()) {
    if ((w->GetExStyle() & kWsExAcceptFiles) != 0) return w->IsInputEnabled() ? w : nullptr;
  }
  return nullptr;
}

// The point is in top_level's client coordinates. Returns the target if it outlived its handler.
// The drop data is a local, so a handler has to copy what it wants to keep.
Window* WindowSystem::DeliverDroppedFiles(Window& top_level, gfx::Point point,
                                          std::vector<std::string> paths) {
  Window* target = DropTarget(top_level, point);
  if (target == nullptr || paths.empty()) return nullptr;
  const WindowHandle handle = target->Handle();
  DropFiles drop{std::move(paths), target->ScreenToClient(top_level.ClientToScreen(point))};
  target->SendMessage(kWmDropFiles, 0, reinterpret_cast<LParam>(&drop));
  return FromHandle(handle);
}

void WindowSystem::ShowToolTip(Window& owner, gfx::Point screen_point, std::string text, TipPlace place) {
  if (!owner.IsWindow()) return;
  // The text moves in here, so the host below is given the stored copy and not the emptied
  // parameter. The tip is remembered even without a host.
  tool_tip_ = ToolTip{owner.Handle(), screen_point, std::move(text), place};
  Host* host = HostOf(owner);
  if (host == nullptr) return;
  if (place == TipPlace::kAtPoint)
    host->ShowToolTipAt(owner, screen_point, tool_tip_->text);
  else
    host->ShowToolTip(owner, screen_point, tool_tip_->text);
}

void WindowSystem::HideToolTip() {
  if (!tool_tip_) return;
  tool_tip_.reset();
  if (host_ != nullptr) host_->HideToolTip();
  if (widget_host_ != nullptr && widget_host_ != host_) widget_host_->HideToolTip();
}

// Takes a point in top_level's client coordinates through the input filters, the choice of a
// target, the hover change and the pointer shape, then offers the message to PreTranslateMessage
// from the target upwards and at last sends it. Each of these steps can run foreign code, so the
// target is checked again after it. Null means that no window got the input or that the target has
// ended.
Window* WindowSystem::MouseInput(Window& top_level, uint32_t message, gfx::Point point, unsigned flags) {
  InputMessage input{message, flags, MakeLParam(point.x, point.y), top_level.ClientToScreen(point)};
  const WindowHandle top_handle = top_level.Handle();
  cursor_pos_ = input.screen_point;
  RunInputFilters(input);
  if (FromHandle(top_handle) != &top_level) return nullptr;
  Window* target = nullptr;
  gfx::Point client;
  const gfx::Point screen = input.screen_point;
  // The window with the capture gets the input wherever the pointer is, without a hit test or a
  // check for being enabled. Its client point may then lie outside its area or be negative.
  if (capture_ != nullptr) {
    target = capture_;
    client = capture_->ScreenToClient(screen);
  } else {
    if (!top_level.IsWindowVisible() || !top_level.IsInputEnabled()) {
      // A click on a blocked window gives a beep; mere movement over it does not.
      if (message != kWmMouseMove) MessageBeep();
      return nullptr;
    }
    target = HitTest(top_level, point);
    client = target->ScreenToClient(screen);
  }
  const WindowHandle handle = target->Handle();
  SetHover(target);
  if (FromHandle(handle) != target) return nullptr;
  const LParam lparam = MakeLParam(client.x, client.y);
  if (message == kWmMouseMove) {
    const CursorShape shape = target->PointerShapeAt(client);
    if (FromHandle(handle) != target) return nullptr;
    // The top-level window is compared too, since the same shape still has to be set for another
    // one.
    if (shape != pointer_shape_ || top_handle != pointer_top_) {
      pointer_shape_ = shape;
      pointer_top_ = top_handle;
      if (Host* host = HostOf(top_level)) host->SetPointerShape(top_level, shape);
    }
  }
  for (Window* w = target; w != nullptr; w = w->GetParent()) {
    if (w->PreTranslateMessage(message, flags, lparam)) return target;
    if (FromHandle(handle) != target) return nullptr;
  }
  target->SendMessage(message, flags, lparam);
  return FromHandle(handle);
}

// Sends a key to the focused window, else to the active one. Null means that there was no target
// or that PreTranslateMessage took the key. The result is good for comparing with null only, as
// the handler may have ended that window. The lparam holds a repeat count of 1 in its low word and
// the flags in its high word.
Window* WindowSystem::KeyInput(uint32_t message, int key, unsigned flags) {
  InputMessage input{message, static_cast<WParam>(key), MakeLParam(1, static_cast<int>(flags)), {}};
  RunInputFilters(input);
  Window* target = focus_ != nullptr ? focus_ : active_;
  if (target == nullptr) return nullptr;
  const WindowHandle handle = target->Handle();
  for (Window* w = target; w != nullptr; w = w->GetParent()) {
    if (w->PreTranslateMessage(message, static_cast<WParam>(key), input.lparam)) return nullptr;
    if (FromHandle(handle) != target) return nullptr;
  }
  target->SendMessage(message, static_cast<WParam>(key), input.lparam);
  return target;
}

// Plays a full key press: down, the character if there is one, and up. Letters come out as
// capitals, whatever modifiers are set, and keys such as the arrows produce no character. Each
// step looks for its target anew, so the key-up may reach another window if the key moved the
// focus.
void WindowSystem::PressKey(int virtual_key) {
  Window* target = KeyInput(kWmKeyDown, virtual_key);
  // A key taken by a dialog (Enter, Esc, Tab) produces no character.
  if (target != nullptr) {
    int character = 0;
    if (virtual_key == kVkReturn)
      character = '\r';
    else if (virtual_key == kVkEscape)
      character = 27;
    else if (virtual_key == kVkTab)
      character = '\t';
    else if (virtual_key == kVkBack)
      character = 8;
    else if (virtual_key == kVkSpace)
      character = ' ';
    else if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z'))
      character = virtual_key;
    if (character != 0) KeyInput(kWmChar, character);
  }
  KeyInput(kWmKeyUp, virtual_key);
}

namespace {
// Other keys give 0, so SetKeyDown ignores them and IsKeyDown answers false.
unsigned ModifierBit(int virtual_key) {
  switch (virtual_key) {
    case kVkShift:
      return 1;
    case kVkControl:
      return 2;
    case kVkMenu:
      return 4;
    default:
      return 0;
  }
}
}  // namespace

void WindowSystem::SetKeyDown(int virtual_key, bool down) {
  const unsigned bit = ModifierBit(virtual_key);
  modifiers_ = down ? (modifiers_ | bit) : (modifiers_ & ~bit);
}

bool WindowSystem::IsKeyDown(int virtual_key) const {
  const unsigned bit = ModifierBit(virtual_key);
  return bit != 0 && (modifiers_ & bit) != 0;
}

// Runs until done() is true and returns true, or false after a quit request or a stall. The loop
// of the host that shows the modal window is tried first; if that host declines by returning
// false, PumpModalLoop does the work.
bool WindowSystem::RunModalLoop(const std::function<bool()>& done, Window* modal) {
  ++modal_depth_;
  // A guard object, so the depth also goes back down when a callback throws.
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{modal_depth_};
  Host* host = modal != nullptr ? HostOf(*modal) : host_;
  if (host == nullptr) host = host_ != nullptr ? host_ : widget_host_;
  if (host != nullptr && host->RunModalLoop([&] { return done() || quit_requested_; })) {
    return !quit_requested_;
  }
  return PumpModalLoop(done, modal);
}

// Tries pending work, then the idle handler, then a short wait for posted messages. Whatever makes
// progress restarts the stall time and the loop; only a stretch with none of it ends in
// ReportModalStall.
bool WindowSystem::PumpModalLoop(const std::function<bool()>& done, Window* modal) {
  using SteadyClock = std::chrono::steady_clock;
  auto last_activity = SteadyClock::now();
  while (!done() && !quit_requested_) {
    if (RunPending() > 0) {
      last_activity = SteadyClock::now();
      continue;
    }
    if (done() || quit_requested_) break;
    if (idle_handler_ && idle_handler_(modal)) {
      last_activity = SteadyClock::now();
      continue;
    }
    if (platform::UiThreadQueue().WaitAndPump(ModalWaitMs()) > 0) {
      last_activity = SteadyClock::now();
      continue;
    }
    // Timers on the system clock count as activity when they are due; on a manual clock only
    // the idle handler can move time.
    if (clock_ == nullptr && NextTimerDelayMs().has_value()) last_activity = SteadyClock::now();
    // Measured in real time and not on Clock(), so a manual clock that stands still cannot keep
    // the loop waiting forever.
    if (SteadyClock::now() - last_activity > std::chrono::milliseconds(stall_limit_ms_)) {
      ReportModalStall();
      return false;
    }
  }
  return !quit_requested_;
}

// At most 20 ms, so that done() is asked again soon, and less if a timer is due earlier. With a
// clock that was set, waiting in real time does not bring its timers closer, so they are left out.
int WindowSystem::ModalWaitMs() const {
  int wait_ms = 20;
  if (clock_ == nullptr) {
    if (const std::optional<int64_t> next = NextTimerDelayMs())
      wait_ms = static_cast<int>(std::min<int64_t>(*next, 20));
  }
  return wait_ms;
}

void WindowSystem::ReportModalStall() {
  if (stall_handler_) {
    stall_handler_(stall_limit_ms_);
  } else {
    std::fprintf(stderr, "modal loop: nothing happened for %d ms; giving up\n", stall_limit_ms_);
  }
}

// Sets a flag that the modal loops test between steps. Leaving an inner loop does not clear it, so
// the outer ones end as well.
void WindowSystem::PostQuitMessage(int exit_code) {
  quit_requested_ = true;
  quit_code_ = exit_code;
}

// Calls nest: only the outermost pair changes the cursor.
void WindowSystem::BeginWaitCursor() {
  if (wait_cursor_depth_++ == 0) {
    if (host_ != nullptr) host_->SetCursor(CursorShape::kWait);
    if (widget_host_ != nullptr && widget_host_ != host_) widget_host_->SetCursor(CursorShape::kWait);
  }
}

void WindowSystem::EndWaitCursor() {
  // An extra call is ignored; a negative count would make the next BeginWaitCursor miss its
  // change.
  if (wait_cursor_depth_ == 0) return;
  if (--wait_cursor_depth_ == 0) {
    if (host_ != nullptr) host_->SetCursor(CursorShape::kArrow);
    if (widget_host_ != nullptr && widget_host_ != host_) widget_host_->SetCursor(CursorShape::kArrow);
  }
}

// Counted without a host too, so the beeps can be told from the count alone.
void WindowSystem::MessageBeep() {
  ++beeps_;
  if (host_ != nullptr) host_->Beep();
}

// Unlike RecordFor it creates nothing: null means that this window has no recording yet.
const WindowSystem::Record* WindowSystem::RecordOf(const Window& window) const {
  for (const auto& [handle, record] : records_) {
    if (handle == window.Handle()) return record.get();
  }
  return nullptr;
}

// Ends the windows first, while the hosts and the tables they report to are still set, and only
// then clears the fields. The hosts are forgotten and not deleted, as they are not owned here.
void WindowSystem::Reset() {
  const std::vector<Window*> tops = top_levels_;
  for (Window* top : tops) top->DestroyWindow();
  handles_.clear();
  top_levels_.clear();
  main_window_ = nullptr;
  menus_by_keys_ = 0;
  app_target_ = nullptr;
  focus_ = nullptr;
  active_ = nullptr;
  capture_ = nullptr;
  clock_ = nullptr;
  timers_.clear();
  input_filters_.clear();
  idle_handler_ = nullptr;
  stall_limit_ms_ = 20000;
  modal_depth_ = 0;
  quit_requested_ = false;
  quit_code_ = 0;
  wait_cursor_depth_ = 0;
  beeps_ = 0;
  modifiers_ = 0;
  key_state_ = nullptr;
  cursor_pos_ = {};
  hover_ = 0;
  tool_tip_.reset();
  popup_answers_.clear();
  app_title_ = "ZK-470";
  screen_size_ = {1280, 1024};
  host_ = nullptr;
  widget_host_ = nullptr;
  records_.clear();
  InstallRouter();
}

// The one system of the process, kept in the shared context, so windows need no pointer to it.
WindowSystem& Windows() { return Context().windows; }

}  // namespace win
