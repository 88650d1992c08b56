/*
 * One ScrollBarCore does the arithmetic, hit testing, tracking and painting for both a window's
 * own bars and the ScrollBar control, and reaches either through a ScrollBarSite. Mouse, timer and
 * capture messages go into the core, which answers with scroll requests sent through the site. A
 * request does not move the bar: pos_ changes only when the receiver sets it through the scroll
 * info calls. Handlers of a request may destroy the window or end the tracking, so state is set
 * before sending and checked again before anything further is done.
 */
#include "win/scroll_bar.h"

#include <algorithm>

#include "gfx/canvas.h"
#include "gfx/recording_canvas.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"

namespace win {
namespace {

// Positions along the bar and rectangles across it, for either direction.
struct Axis {
  // With this set, positions are y values and breadth is the width; otherwise positions are x
  // values and breadth is the height.
  bool vertical;
  int Start(const gfx::Rect& r) const { return vertical ? r.top : r.left; }
  int End(const gfx::Rect& r) const { return vertical ? r.bottom : r.right; }
  int Along(gfx::Point p) const { return vertical ? p.y : p.x; }
  int Breadth(const gfx::Rect& r) const { return vertical ? r.Width() : r.Height(); }
  gfx::Rect Span(const gfx::Rect& bar, int from, int to) const {
    return vertical ? gfx::Rect{bar.left, from, bar.right, to} : gfx::Rect{from, bar.top, to, bar.bottom};
  }
};

// The wheel is left out, so turning it over a bar stays with the window's ordinary handling.
bool IsMouseMessage(uint32_t message) {
  return message >= kWmMouseMove && message <= kWmMButtonUp && message != kWmMouseWheel;
}

// Whatever is not kSbVert counts as horizontal, so callers check the bar first.
uint32_t StyleBit(int bar) { return bar == kSbVert ? kWsVScroll : kWsHScroll; }

// The handle must be taken before the call that may destroy the window. Only the address of window
// is used here, so nothing is read from an object that may be gone.
bool Alive(const Window& window, WindowHandle handle) { return Windows().FromHandle(handle) == &window; }

// Nothing is drawn here; the bars are marked and the host is asked for a repaint of the top-level
// window. PaintScrollBars clears the mark.
void RedrawBars(Window& window, WindowScrollBars& bars) {
  bars.dirty = true;
  if (!window.IsWindow()) return;
  if (Host* host = Windows().HostOf(window)) host->InvalidateRequested(*window.GetTopLevel());
}

// One of a window's own bars: it talks to the window itself.
class WindowBarSite : public ScrollBarSite {
 public:
  // Made anew for each message, since the state that must last is kept in WindowScrollBars.
  WindowBarSite(Window& window, WindowScrollBars& bars, int bar) : window_(window), bars_(bars), bar_(bar) {}
  Window& SiteWindow() override { return window_; }
  gfx::Rect SiteRect() const override { return window_.ScrollBarRect(bar_); }
  uintptr_t RepeatTimerId() const override { return kScrollBarRepeatTimer; }
  // An lparam of 0 tells the window that the request comes from its own bar; a ScrollBar control
  // passes its handle instead.
  void SendRequest(int code, int pos) override {
    window_.SendMessage(bar_ == kSbVert ? kWmVScroll : kWmHScroll, MakeWParam(code, pos), 0);
  }
  void Redraw() override { RedrawBars(window_, bars_); }
  // From here on mouse messages are no longer routed to the bar.
  void TrackingEnded() override { bars_.tracking_bar = -1; }

 private:
  Window& window_;
  WindowScrollBars& bars_;
  int bar_;
};

// A mouse message while a bar tracks, or over a bar: true when the bars took it.
bool BarsTakeMouse(Window& window, WindowScrollBars& bars, uint32_t message, gfx::Point point) {
  // A tracking bar takes the mouse messages wherever the pointer is, and those it has no use for
  // are swallowed.
  if (bars.tracking_bar >= 0) {
    WindowBarSite site(window, bars, bars.tracking_bar);
    ScrollBarCore& core = bars.Bar(bars.tracking_bar);
    if (message == kWmMouseMove) core.MouseMove(site, point);
    if (message == kWmLButtonUp) core.ButtonUp(site, point);
    return true;
  }
  for (const int bar : {kSbVert, kSbHorz}) {
    if (!window.ScrollBarRect(bar).Contains(point)) continue;
    if (message == kWmLButtonDown || message == kWmLButtonDblClk) {
      WindowBarSite site(window, bars, bar);
      // Set before the press is handled, because the request it sends may lead to a loss of
      // capture, which finds the tracking bar through this field.
      bars.tracking_bar = bar;
      const WindowHandle handle = window.Handle();
      bars.Bar(bar).ButtonDown(site, point);
      // A press on a disabled bar starts no tracking and must not leave the bar holding the mouse.
      // If the window is gone, bars may be gone with it and is not touched.
      if (Alive(window, handle) && !bars.Bar(bar).Tracking()) bars.tracking_bar = -1;
    }
    return true;
  }
  return false;
}

}  // namespace

// ScrollBarCore

int ScrollBarCore::MaxPos() const { return max_ - std::max(page_ - 1, 0); }

// Only the fields named in the mask are taken, then page and position are brought back into range
// whatever was set. The result tells the caller whether to show, hide or leave the bar.
ScrollBarCore::Visibility ScrollBarCore::Set(const ScrollInfo& info) {
  if ((info.mask & kSifPage) != 0) page_ = info.page;
  if ((info.mask & kSifRange) != 0) {
    // A reversed range, or one whose width does not fit an int, becomes 0 to 0. The subtraction is
    // done in 64 bits because it could overflow.
    if (info.min > info.max || static_cast<int64_t>(info.max) - info.min > INT32_MAX) {
      min_ = 0;
      max_ = 0;
    } else {
      min_ = info.min;
      max_ = info.max;
    }
  }
  if ((info.mask & kSifPos) != 0) pos_ = info.pos;
  // The page comes first, since MaxPos depends on it. With 0 to 99 and a page of 200, the page
  // becomes 100, MaxPos 0, and so the position 0.
  page_ = static_cast<int>(std::clamp<int64_t>(page_, 0, static_cast<int64_t>(max_) - min_ + 1));
  pos_ = std::clamp(pos_, min_, MaxPos());
  // Setting just the position never shows or hides a bar.
  if ((info.mask & (kSifRange | kSifPage | kSifDisableNoScroll)) == 0) return Visibility::kKeep;
  if (!CanScroll()) {
    // The caller asked for a disabled bar in place of a hidden one, which keeps the client area
    // from changing size.
    if ((info.mask & kSifDisableNoScroll) != 0) {
      disabled_ = true;
      return Visibility::kKeep;
    }
    return Visibility::kHide;
  }
  // A new page alone does not bring a bar back.
  if ((info.mask & ~kSifDisableNoScroll) == kSifPage) return Visibility::kKeep;
  // A call that sets only the page has returned by now, so it does not enable a disabled bar
  // either.
  disabled_ = false;
  return Visibility::kShow;
}

// Fields not asked for keep what the caller had in them.
void ScrollBarCore::Get(ScrollInfo& info) const {
  if ((info.mask & kSifRange) != 0) {
    info.min = min_;
    info.max = max_;
  }
  if ((info.mask & kSifPage) != 0) info.page = page_;
  if ((info.mask & kSifPos) != 0) info.pos = pos_;
  // Away from a thumb drag there is no separate track position, and the ordinary one is given.
  if ((info.mask & kSifTrackPos) != 0) info.track_pos = tracking_ == Part::kThumb ? track_pos_ : pos_;
}

// A bar 16 wide and 200 long has arrows of 16 and a shaft of 168. With a range of 0 to 99 and a
// page of 25 the thumb is 168 * 25 / 100 = 42 before the limits are applied.
ScrollBarCore::Lengths ScrollBarCore::Measure(const gfx::Rect& bar) const {
  const Axis axis{vertical_};
  Lengths lengths;
  const int length = std::max(0, axis.End(bar) - axis.Start(bar));
  // Arrows are square; on a short bar they share its length and leave no shaft.
  lengths.arrow = std::min(axis.Breadth(bar), length / 2);
  lengths.shaft = length - 2 * lengths.arrow;
  // The thumb stays 0, meaning none is drawn or hit. The test on the shaft also keeps the limits
  // of the clamp below in order.
  if (disabled_ || !CanScroll() || lengths.shaft < kMinThumbSize) return lengths;
  // Without a page size the thumb is as long as an arrow.
  int thumb = lengths.arrow;
  if (page_ > 0) {
    const int64_t range = static_cast<int64_t>(max_) - min_ + 1;
    thumb = static_cast<int>(static_cast<int64_t>(lengths.shaft) * page_ / range);
  }
  lengths.thumb = std::clamp(thumb, kMinThumbSize, lengths.shaft);
  return lengths;
}

ScrollBarParts ScrollBarCore::Layout(const gfx::Rect& bar) const {
  const Axis axis{vertical_};
  const Lengths lengths = Measure(bar);
  const int start = axis.Start(bar);
  const int end = axis.End(bar);
  ScrollBarParts parts;
  parts.first_arrow = axis.Span(bar, start, start + lengths.arrow);
  parts.second_arrow = axis.Span(bar, end - lengths.arrow, end);
  parts.shaft = axis.Span(bar, start + lengths.arrow, end - lengths.arrow);
  // A bar that is disabled or cannot scroll leaves here, before the division by span.
  if (lengths.thumb == 0) return parts;
  // During a drag the thumb follows the pointer, even if the receiver has not yet set the
  // position.
  const int shown = tracking_ == Part::kThumb ? track_pos_ : pos_;
  const int64_t span = static_cast<int64_t>(MaxPos()) - min_;
  const int64_t room = lengths.shaft - lengths.thumb;
  // Scales the position to the room left for the thumb, rounded to the nearest pixel. In a shaft
  // of 168 with a thumb of 42, room is 126; position 30 of 0 to 75 gives (126 * 30 + 37) / 75 =
  // 50, so behind an arrow of 16 the thumb starts at 66.
  const int offset = static_cast<int>((room * (static_cast<int64_t>(shown) - min_) + span / 2) / span);
  const int thumb_start = start + lengths.arrow + offset;
  parts.thumb = axis.Span(bar, thumb_start, thumb_start + lengths.thumb);
  return parts;
}

// Arrows are tested first. Without a thumb the shaft belongs to no part, so pressing it does
// nothing.
ScrollBarCore::Part ScrollBarCore::HitTest(const gfx::Rect& bar, gfx::Point point) const {
  if (!bar.Contains(point)) return Part::kNone;
  const ScrollBarParts parts = Layout(bar);
  if (parts.first_arrow.Contains(point)) return Part::kFirstArrow;
  if (parts.second_arrow.Contains(point)) return Part::kSecondArrow;
  if (parts.thumb.IsEmpty()) return Part::kNone;
  const Axis axis{vertical_};
  const int along = axis.Along(point);
  if (along < axis.Start(parts.thumb)) return Part::kFirstPage;
  // The end of the thumb is exclusive, so the pixel just after it already pages.
  if (along >= axis.End(parts.thumb)) return Part::kSecondPage;
  return Part::kThumb;
}

// The reverse of Layout. With an arrow of 16, room 126 and span 75, a pointer at 90 that grabbed
// the thumb 20 pixels in gives offset 54 and position (54 * 75 + 63) / 126 = 32.
int ScrollBarCore::PosAt(const gfx::Rect& bar, gfx::Point point) const {
  const Axis axis{vertical_};
  const Lengths lengths = Measure(bar);
  const int64_t room = lengths.shaft - lengths.thumb;
  // A thumb that is missing or fills the shaft cannot be moved, and the division below needs some
  // room.
  if (lengths.thumb == 0 || room <= 0) return pos_;
  const int64_t offset =
      std::clamp<int64_t>(axis.Along(point) - grab_offset_ - (axis.Start(bar) + lengths.arrow), 0, room);
  const int64_t span = static_cast<int64_t>(MaxPos()) - min_;
  return static_cast<int>(std::clamp<int64_t>(min_ + (offset * span + room / 2) / room, min_, MaxPos()));
}

// Callers pass only arrows and page areas; thumb and no part fall to the default.
int ScrollBarCore::RequestOf(Part part) {
  switch (part) {
    case Part::kFirstArrow:
      return kSbLineUp;
    case Part::kSecondArrow:
      return kSbLineDown;
    case Part::kFirstPage:
      return kSbPageUp;
    case Part::kSecondPage:
      return kSbPageDown;
    default:
      return kSbEndScroll;
  }
}

// The arrow keys of both directions work on either kind of bar. The failure value is -1 because
// kSbLineUp is 0 on the platform and so a real request.
int ScrollBarCore::KeyRequest(int virtual_key) {
  switch (virtual_key) {
    case kVkUp:
    case kVkLeft:
      return kSbLineUp;
    case kVkDown:
    case kVkRight:
      return kSbLineDown;
    case kVkPrior:
      return kSbPageUp;
    case kVkNext:
      return kSbPageDown;
    case kVkHome:
      return kSbTop;
    case kVkEnd:
      return kSbBottom;
    default:
      return -1;
  }
}

// True means that the press fell on the bar, not that tracking began: a disabled bar takes the
// press and ignores it, as does one already tracking.
bool ScrollBarCore::ButtonDown(ScrollBarSite& site, gfx::Point point) {
  const gfx::Rect bar = site.SiteRect();
  if (!bar.Contains(point)) return false;
  if (Tracking()) return true;
  const Part part = HitTest(bar, point);
  if (disabled_ || !CanScroll() || part == Part::kNone) return true;
  Window& window = site.SiteWindow();
  tracking_ = part;
  over_tracked_part_ = true;
  last_point_ = point;
  window.SetCapture();
  if (part == Part::kThumb) {
    // Must precede the Layout call below, which places the thumb by track_pos_ now that the thumb
    // is tracked.
    track_pos_ = pos_;
    // Keeps the grabbed point under the pointer, so the thumb does not jump when the drag starts.
    // No request goes out until the position changes.
    grab_offset_ = Axis{vertical_}.Along(point) - Axis{vertical_}.Start(Layout(bar).thumb);
    site.Redraw();
    return true;
  }
  site.Redraw();
  // The timer is started before the request, which comes last because its handler may destroy the
  // window.
  window.SetTimer(site.RepeatTimerId(), kFirstRepeatMs);
  site.SendRequest(RequestOf(part), 0);
  return true;
}

void ScrollBarCore::MouseMove(ScrollBarSite& site, gfx::Point point) {
  if (!Tracking()) return;
  // Kept for RepeatTimer, which gets no pointer position of its own.
  last_point_ = point;
  const gfx::Rect bar = site.SiteRect();
  if (tracking_ == Part::kThumb) {
    const int pos = PosAt(bar, point);
    // Small movements that round to the same position send nothing.
    if (pos == track_pos_) return;
    track_pos_ = pos;
    site.Redraw();
    site.SendRequest(kSbThumbTrack, pos);
    return;
  }
  // Off the pressed part the repeating pauses, and it goes on when the pointer returns; only the
  // change needs a redraw. The move itself sends no request.
  const bool over = HitTest(bar, point) == tracking_;
  if (over == over_tracked_part_) return;
  over_tracked_part_ = over;
  site.Redraw();
}

void ScrollBarCore::RepeatTimer(ScrollBarSite& site) {
  Window& window = site.SiteWindow();
  // A timer message left over from tracking that has ended, or one during a drag, stops the timer.
  if (tracking_ == Part::kNone || tracking_ == Part::kThumb) {
    window.KillTimer(site.RepeatTimerId());
    return;
  }
  // Replaces the longer or shorter first delay and is done before the request, after which the
  // window may be gone.
  window.SetTimer(site.RepeatTimerId(), kRepeatMs);
  // A page area stops once the thumb has come under the pointer; an arrow while the pointer is off it.
  const bool over = HitTest(site.SiteRect(), last_point_) == tracking_;
  if (over != over_tracked_part_) {
    over_tracked_part_ = over;
    site.Redraw();
  }
  // If the receiver pages towards the pointer, the thumb arrives under it, the part no longer
  // matches and the requests stop.
  if (over) site.SendRequest(RequestOf(tracking_), 0);
}

// The tracking state is cleared before the capture is released, so the capture notice this causes
// finds nothing to end and no second end request is sent.
void ScrollBarCore::StopTracking(ScrollBarSite& site) {
  Window& window = site.SiteWindow();
  tracking_ = Part::kNone;
  over_tracked_part_ = false;
  window.KillTimer(site.RepeatTimerId());
  site.TrackingEnded();
  site.Redraw();
  if (Windows().GetCapture() == &window) Windows().ReleaseCapture();
}

void ScrollBarCore::ButtonUp(ScrollBarSite& site, gfx::Point point) {
  if (!Tracking()) return;
  last_point_ = point;
  Window& window = site.SiteWindow();
  const WindowHandle handle = window.Handle();
  // A drag ends with its final position and then the end request; arrows and page areas send only
  // the latter.
  if (tracking_ == Part::kThumb) {
    // The handler may still read the track position, as during the drag.
    site.SendRequest(kSbThumbPosition, track_pos_);
    // The handler may have destroyed the window or caused a capture loss that already sent the end
    // request.
    if (!Alive(window, handle) || !Tracking()) return;
  }
  StopTracking(site);
  if (Alive(window, handle)) site.SendRequest(kSbEndScroll, 0);
}

// An interrupted drag sends no final position, so the bar falls back to whatever position the
// receiver last set.
void ScrollBarCore::CaptureLost(ScrollBarSite& site) {
  if (!Tracking()) return;
  Window& window = site.SiteWindow();
  const WindowHandle handle = window.Handle();
  StopTracking(site);
  if (Alive(window, handle)) site.SendRequest(kSbEndScroll, 0);
}

// A bar that cannot scroll is drawn with grey arrows and no thumb, even if the window is enabled.
void ScrollBarCore::Paint(gfx::Canvas& canvas, const gfx::Rect& bar, bool enabled) const {
  const Axis axis{vertical_};
  const ScrollBarParts parts = Layout(bar);
  const bool active = enabled && !disabled_ && CanScroll();
  canvas.FillSolidRect(parts.shaft, GetSysColor(SysColor::kScrollBar));
  if (over_tracked_part_ && !parts.thumb.IsEmpty() &&
      (tracking_ == Part::kFirstPage || tracking_ == Part::kSecondPage)) {
    // The pressed page area is darkened only between the thumb and its arrow, and shrinks as the
    // thumb moves.
    const gfx::Rect held = tracking_ == Part::kFirstPage
                               ? axis.Span(bar, axis.Start(parts.shaft), axis.Start(parts.thumb))
                               : axis.Span(bar, axis.End(parts.thumb), axis.End(parts.shaft));
    canvas.FillSolidRect(held, GetSysColor(SysColor::k3dDkShadow));
  }
  const gfx::Color glyph = active ? GetSysColor(SysColor::kBtnText) : GetSysColor(SysColor::kGrayText);
  const auto arrow = [&](const gfx::Rect& r, Part part, ArrowDirection direction) {
    if (r.IsEmpty()) return;
    const bool pushed = tracking_ == part && over_tracked_part_;
    DrawButtonFace(canvas, r, pushed);
    DrawArrowGlyph(canvas, pushed ? r.Offset(1, 1) : r, direction, glyph);
  };
  arrow(parts.first_arrow, Part::kFirstArrow, vertical_ ? ArrowDirection::kUp : ArrowDirection::kLeft);
  arrow(parts.second_arrow, Part::kSecondArrow, vertical_ ? ArrowDirection::kDown : ArrowDirection::kRight);
  if (!parts.thumb.IsEmpty()) DrawButtonFace(canvas, parts.thumb, false);
}

// The window's own bars

WindowScrollBars& Window::Bars() {
  if (!scroll_bars_) scroll_bars_ = std::make_unique<WindowScrollBars>();
  return *scroll_bars_;
}

// The client area starts at 0, 0 and the bars lie to the right of it and below. In a 200 by 100
// window with a client area of 184 by 84, the vertical bar is {184, 0, 200, 84} and the horizontal
// one {0, 84, 184, 100}, leaving the corner to neither.
gfx::Rect Window::ScrollBarRect(int bar) const {
  const gfx::Rect client = GetClientRect();
  if (bar == kSbVert && (style_ & kWsVScroll) != 0) return {client.right, 0, rect_.Width(), client.bottom};
  if (bar == kSbHorz && (style_ & kWsHScroll) != 0) return {0, client.bottom, client.right, rect_.Height()};
  return {};
}

// For kSbCtl the window must itself be a ScrollBar control. The result is the position after
// limiting, or 0 when there is no such bar.
int Window::SetScrollInfo(int bar, const ScrollInfo& info, bool redraw) {
  if (bar == kSbCtl) {
    auto* control = dynamic_cast<ScrollBar*>(this);
    return control != nullptr ? control->SetScrollInfo(info, redraw) : 0;
  }
  if (!IsWindow() || (bar != kSbHorz && bar != kSbVert)) return 0;
  ScrollBarCore& core = Bars().Bar(bar);
  const ScrollBarCore::Visibility visibility = core.Set(info);
  // Read before showing or hiding the bar, which sends a size message whose handler may set scroll
  // values again.
  const int pos = core.Pos();
  const bool shown = (style_ & StyleBit(bar)) != 0;
  // Showing or hiding changes the client area and repaints it whatever redraw says; the flag
  // matters only when the bar stays visible.
  if (visibility == ScrollBarCore::Visibility::kShow && !shown) {
    ShowScrollBar(bar, true);
  } else if (visibility == ScrollBarCore::Visibility::kHide && shown) {
    ShowScrollBar(bar, false);
  } else if (redraw && shown) {
    RedrawBars(*this, *scroll_bars_);
  }
  return pos;
}

bool Window::GetScrollInfo(int bar, ScrollInfo& info) const {
  if (bar == kSbCtl) {
    const auto* control = dynamic_cast<const ScrollBar*>(this);
    if (control != nullptr) control->GetScrollInfo(info);
    return control != nullptr;
  }
  // False also for a window that has never used its bars, and info is then untouched.
  if ((bar != kSbHorz && bar != kSbVert) || !scroll_bars_) return false;
  scroll_bars_->Bar(bar).Get(info);
  return true;
}

// Returns the position before the change, or 0 when the bar has none to report.
int Window::SetScrollPos(int bar, int pos, bool redraw) {
  const int old = GetScrollPos(bar);
  ScrollInfo info;
  info.mask = kSifPos;
  info.pos = pos;
  SetScrollInfo(bar, info, redraw);
  return old;
}

int Window::GetScrollPos(int bar) const {
  ScrollInfo info;
  info.mask = kSifPos;
  return GetScrollInfo(bar, info) ? info.pos : 0;
}

// Page and position are kept but limited to the new range, and the bar may appear or vanish with
// it.
void Window::SetScrollRange(int bar, int min, int max, bool redraw) {
  ScrollInfo info;
  info.mask = kSifRange;
  info.min = min;
  info.max = max;
  SetScrollInfo(bar, info, redraw);
}

// Either pointer may be null; a bar without data reports 0 to 0.
void Window::GetScrollRange(int bar, int* min, int* max) const {
  ScrollInfo info;
  info.mask = kSifRange;
  if (!GetScrollInfo(bar, info)) info.min = info.max = 0;
  if (min != nullptr) *min = info.min;
  if (max != nullptr) *max = info.max;
}

void Window::ShowScrollBar(int bar, bool show) {
  if (!IsWindow()) return;
  // An unknown bar gives no bits, so the style stays the same and the function returns below.
  const uint32_t bits = bar == kSbBoth                     ? (kWsHScroll | kWsVScroll)
                        : bar == kSbHorz || bar == kSbVert ? StyleBit(bar)
                                                           : 0;
  const uint32_t old = style_;
  style_ = show ? (style_ | bits) : (style_ & ~bits);
  // Ends the recursion when a size handler sets the scroll info again and the bar is already as
  // wanted.
  if (style_ == old) return;
  // The style can change before any scroll value was set, and ClientSizeChanged needs the bars'
  // data to exist.
  Bars();
  ClientSizeChanged();
}

// Tells the window its new client size just as a resize would, so its content is laid out around
// the bars.
void Window::ClientSizeChanged() {
  RedrawBars(*this, *scroll_bars_);
  const gfx::Rect client = GetClientRect();
  SendMessage(kWmSize, kSizeRestored, MakeLParam(client.Width(), client.Height()));
  // The size handler may have destroyed the window.
  if (IsWindow()) Invalidate(true);
}

// Called ahead of the window's own handling; true means the message was used up. The bars' data
// must exist.
bool Window::ScrollBarMessage(uint32_t message, WParam wparam, LParam lparam) {
  WindowScrollBars& bars = *scroll_bars_;
  if (message == kWmTimer && wparam == kScrollBarRepeatTimer) {
    // No bar is tracking, so this timer is a leftover.
    if (bars.tracking_bar < 0) {
      KillTimer(kScrollBarRepeatTimer);
    } else {
      WindowBarSite site(*this, bars, bars.tracking_bar);
      bars.Bar(bars.tracking_bar).RepeatTimer(site);
    }
    return true;
  }
  if (message == kWmCaptureChanged) {
    // The lparam names the window that now has the capture; taking it again for this window is no
    // loss. The message is passed on in either case, as the client code may be waiting for it too.
    if (bars.tracking_bar >= 0 && FromHandle(static_cast<WindowHandle>(lparam)) != this) {
      WindowBarSite site(*this, bars, bars.tracking_bar);
      bars.Bar(bars.tracking_bar).CaptureLost(site);
    }
    return false;
  }
  if (!IsMouseMessage(message)) return false;
  const gfx::Point point{GetXLParam(lparam), GetYLParam(lparam)};
  // A drag that the client area holds the capture for goes on over the bars.
  if (bars.tracking_bar < 0 && Windows().GetCapture() == this) return false;
  if (BarsTakeMouse(*this, bars, message, point)) return true;
  // The corner between two bars belongs to neither the bars nor the client area.
  return !GetClientRect().Contains(point) && point.x >= 0 && point.y >= 0 && point.x < rect_.Width() &&
         point.y < rect_.Height();
}

// Without a canvas from the host the bars are drawn into a recording kept with the window's
// record, so their look is available even when nothing is on screen.
void WindowSystem::PaintScrollBars(Window& window) {
  WindowScrollBars& bars = *window.scroll_bars_;
  // Cleared before drawing, as this call meets the request.
  bars.dirty = false;
  const gfx::Rect vert = window.ScrollBarRect(kSbVert);
  const gfx::Rect horz = window.ScrollBarRect(kSbHorz);
  if (vert.IsEmpty() && horz.IsEmpty()) return;
  const gfx::Rect client = window.GetClientRect();
  const gfx::Rect whole{0, 0, window.rect_.Width(), window.rect_.Height()};
  std::unique_ptr<gfx::Canvas> canvas;
  if (Host* host = HostOf(window)) canvas = host->CreateWindowCanvas(window, whole);
  std::unique_ptr<gfx::RecordingCanvas> recording;
  if (!canvas) recording = std::make_unique<gfx::RecordingCanvas>();
  gfx::Canvas& target = canvas ? *canvas : *recording;
  const bool enabled = window.IsInputEnabled();
  if (!vert.IsEmpty()) bars.Bar(kSbVert).Paint(target, vert, enabled);
  if (!horz.IsEmpty()) bars.Bar(kSbHorz).Paint(target, horz, enabled);
  // With both bars present the corner belongs to neither Paint call and is filled here.
  if (!vert.IsEmpty() && !horz.IsEmpty()) {
    target.FillSolidRect({client.right, client.bottom, whole.right, whole.bottom},
                         GetSysColor(SysColor::kBtnFace));
  }
  if (recording) RecordFor(window.Handle()).scroll_bars = std::move(recording);
}

// ScrollBar control

class ScrollBar::Site : public ScrollBarSite {
 public:
  explicit Site(ScrollBar& bar) : bar_(bar) {}
  Window& SiteWindow() override { return bar_; }
  gfx::Rect SiteRect() const override { return bar_.GetClientRect(); }
  uintptr_t RepeatTimerId() const override { return 1; }
  // The parent does the scrolling, and the handle in lparam tells it which control is asking.
  // Without a parent the request is dropped.
  void SendRequest(int code, int pos) override {
    if (Window* parent = bar_.GetParent()) {
      parent->SendMessage(bar_.IsVertical() ? kWmVScroll : kWmHScroll, MakeWParam(code, pos),
                          static_cast<LParam>(bar_.Handle()));
    }
  }
  void Redraw() override { bar_.Invalidate(true); }

 private:
  ScrollBar& bar_;
};

bool ScrollBar::CreateControl(Window* parent, const gfx::Rect& rect, int id, uint32_t style) {
  return Create(parent, rect, style | kWsChild, id);
}

int ScrollBar::OnCreate() {
  // The direction comes from the window style, which is known by now. This replaces the whole
  // core, so range and position must be set after creation.
  core_ = ScrollBarCore(IsVertical());
  return 0;
}

// Unlike a window's own bar, the control ignores the advice to show or hide and stays in place,
// painted without a thumb when it cannot scroll.
int ScrollBar::SetScrollInfo(const ScrollInfo& info, bool redraw) {
  core_.Set(info);
  NotifyChanged(kChangedState);
  if (redraw) Invalidate(true);
  return core_.Pos();
}

int ScrollBar::SetScrollPos(int pos, bool redraw) {
  const int old = core_.Pos();
  ScrollInfo info;
  info.mask = kSifPos;
  info.pos = pos;
  SetScrollInfo(info, redraw);
  return old;
}

void ScrollBar::SetScrollRange(int min, int max, bool redraw) {
  ScrollInfo info;
  info.mask = kSifRange;
  info.min = min;
  info.max = max;
  SetScrollInfo(info, redraw);
}

void ScrollBar::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  core_.Paint(canvas, GetClientRect(), IsInputEnabled());
}

void ScrollBar::OnLButtonDown(unsigned, gfx::Point point) {
  if ((GetStyle() & kWsTabStop) != 0) SetFocus();
  // Focus handlers may have destroyed the control.
  if (!IsWindow()) return;
  Site site(*this);
  core_.ButtonDown(site, point);
}

void ScrollBar::OnMouseMove(unsigned, gfx::Point point) {
  Site site(*this);
  core_.MouseMove(site, point);
}

void ScrollBar::OnLButtonUp(unsigned, gfx::Point point) {
  Site site(*this);
  core_.ButtonUp(site, point);
}

void ScrollBar::OnTimer(uintptr_t id) {
  Site site(*this);
  if (id == site.RepeatTimerId()) core_.RepeatTimer(site);
}

void ScrollBar::OnCaptureChanged(Window* new_capture) {
  // Only a move of the capture to another window, or to none, ends the tracking.
  if (new_capture == this) return;
  Site site(*this);
  core_.CaptureLost(site);
}

// A key sends its request without tracking or moving the thumb; the position changes when the
// parent sets it.
void ScrollBar::OnKeyDown(int virtual_key, unsigned, unsigned) {
  const int code = ScrollBarCore::KeyRequest(virtual_key);
  if (code < 0) return;
  Site site(*this);
  site.SendRequest(code, 0);
}

// Closes the key's requests as a mouse release would, and only for keys that send one.
void ScrollBar::OnKeyUp(int virtual_key, unsigned, unsigned) {
  if (ScrollBarCore::KeyRequest(virtual_key) < 0) return;
  Site site(*this);
  site.SendRequest(kSbEndScroll, 0);
}

}  // namespace win
