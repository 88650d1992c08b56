/*
 * Keeps two measuring cursors, A on the right and B on the left, and the readout window beside
 * them. Start sets the cursors and the readout's size, Track moves them to the stored mouse point,
 * keeps them inside the host's rectangle, places the readout and draws the lines, and Close drops
 * the readout. The lines are drawn by XOR, so the remembered line positions must match what is on
 * the screen. Derived calipers supply the values and may place the cursors themselves through
 * SyncCursors.
 */
#include "views/caliper.h"

#include <algorithm>

#include "gfx/canvas.h"
#include "views/views_context.h"
#include "win/window.h"

namespace {

// The pen is XORed with the picture: in true colour, yellow over white (255, 255, 255) shows as
// blue (0, 0, 255).
constexpr gfx::Color kTrueColourPen = gfx::Rgb(255, 255, 0);
constexpr gfx::Color kPalettePen = gfx::Rgb(128, 128, 0);

// A readout that lies off-screen to the right for a moment repaints whole when it comes back.
constexpr int kRepaintShift = 5000;

}  // namespace

CCaliper::CCaliper(CCaliperHost* host) : host_(host) {
  gfx::Color colour = kTrueColourPen;
  if (win::Window* window = host_ != nullptr ? host_->GetCaliperWindow() : nullptr;
      window && window->IsWindow()) {
    win::ClientDc dc(*window);
    // The device reports -1 when it has more than 8 bits per pixel.
    if (dc->GetDeviceCaps(gfx::DeviceCap::kNumColors) != -1) colour = kPalettePen;
  }
  pen_ = gfx::Pen{gfx::PenStyle::kSolid, 1, colour};
}

CCaliper::~CCaliper() = default;

int CCaliper::SharedPlacementHeight() { return views::Context().caliper_placement_height; }

void CCaliper::ResetSharedPlacementHeight() { views::Context().caliper_placement_height = 0; }

void CCaliper::SetReadout(std::unique_ptr<CCaliperReadout> readout) { readout_ = std::move(readout); }

std::unique_ptr<CCaliperReadout> CCaliper::MakeReadout(CaliperReadoutKind kind, win::Window* host,
                                                       std::span<const int32_t> channels) const {
  if (host == nullptr || !host->IsWindow()) return nullptr;
  if (readout_factory_) return readout_factory_(kind, host, channels);
  return CreateCaliperReadout(kind, host, channels);
}

gfx::Rect CCaliper::InfoSize() const { return size_rect_.value_or(gfx::Rect{0, 0, 0, 0}); }

// Switching off ends in kStateClosed, not kStateOff, because Close overwrites the value stored
// here.
void CCaliper::SetState(int on) {
  state_ = on;
  if (on == kStateOn) {
    Start();
  } else if (on == kStateOff) {
    Close();
  }
}

void CCaliper::Start() {
  state_ = kStateOn;
  a_active_ = true;
  // Left of the client area, so the first erasing of an old line touches nothing visible.
  slot_x_ = {-10, -10};
  last_input_ = 0;
  if (readout_) readout_->UpdateData();
  const gfx::Rect area = host_->GetCaliperRect();
  b_ = {area.left + 100, 0};
  a_ = {area.left + 150, 0};
  // A Track may run before any mouse message (switching on does): it then finds A where it is.
  mouse_ = a_;
  working_rect_ = gfx::Rect{0, 0, 0, 0};
  size_rect_ = gfx::Rect{0, 0, 0, 0};
  if (readout_) {
    const gfx::Rect screen = readout_->GetWindow().GetWindowRect();
    size_rect_ = gfx::Rect{0, 0, screen.Width(), screen.Height()};
  }
}

// Draws nothing: cursor lines on the screen stay until the host repaints. The readout window goes
// with its object.
void CCaliper::Close() {
  state_ = kStateClosed;
  working_rect_.reset();
  size_rect_.reset();
  readout_.reset();
}

void CCaliper::ShowValues() {
  if (state_ != kStateOn) return;
  // Values first, since UpdateData then passes them to the window.
  UpdateValues();
  if (!readout_) return;
  readout_->UpdateData();
  readout_->GetWindow().ShowWindow(win::kSwShow);
}

void CCaliper::ShowInfo() {
  if (readout_) readout_->GetWindow().ShowWindow(win::kSwShow);
}

void CCaliper::HideInfo() {
  if (readout_) readout_->GetWindow().ShowWindow(win::kSwHide);
}

void CCaliper::ReleaseMouse() {
  if (win::Windows().GetCapture() != nullptr) win::Windows().ReleaseCapture();
}

// With A active and B at 100, a point at 101 is taken and one at 100 is ignored, so the cursors
// cannot cross.
void CCaliper::DragMouse(const gfx::Point& point) {
  if ((a_active_ && point.x > b_.x) || (!a_active_ && point.x < a_.x)) mouse_ = point;
}

void CCaliper::TrackOnWindow(TrackMode mode) {
  win::Window* window = host_->GetCaliperWindow();
  if (window == nullptr || !window->IsWindow()) return;
  win::ClientDc dc(*window);
  Track(dc.Canvas(), mode);
}

void CCaliper::Track(gfx::Canvas& dc, TrackMode mode) {
  int bias = 1;
  // Shifts the midpoint test below so that a drag keeps its cursor. With B at 100 and A at 150, a
  // click takes A beyond 126; during a move, an active A is kept down to 76 and an active B up to
  // 175.
  if (last_input_ == static_cast<int>(win::kWmMouseMove)) bias = a_active_ ? -50 : 50;
  if (state_ != kStateOn) return;

  const gfx::Rect area = host_->GetCaliperRect();
  const int info_width = InfoSize().Width();
  const int info_height = InfoSize().Height();
  // Keeps the whole readout above the bottom edge; if it is taller than the area, the top edge
  // wins.
  mouse_.y = std::max(std::min(mouse_.y, area.bottom - info_height), area.top);

  const int right_limit = area.right - right_margin_;
  const int left_limit = area.left + left_margin_;
  if (mode == kMoveBoth) {
    const int distance = a_.x - b_.x;
    a_ = mouse_;
    a_active_ = true;
    a_.x = std::min(a_.x, right_limit);
    // Leaves room for B. With a left limit of 0, a distance of 50 and the mouse at 20, A goes to
    // 51 and B to 1.
    if (a_.x < left_limit + distance) a_.x = left_limit + distance + 1;
    mouse_.x = a_.x;
    b_.x = a_.x - distance;
  } else {
    // A true result means the cursors are already placed, so the nearer one is not looked for.
    if (!SyncCursors()) {
      if (mouse_.x > (a_.x + b_.x) / 2 + bias) {
        a_ = mouse_;
        a_active_ = true;
      } else {
        b_ = mouse_;
        a_active_ = false;
      }
    }
    // When both cursors are past a limit they end one pixel apart with A still on the right: for a
    // right limit of 500, A is at 500 and B at 499.
    a_.x = std::min(a_.x, right_limit);
    if (b_.x > right_limit) b_.x = right_limit - 1;
    b_.x = std::max(b_.x, left_limit);
    if (a_.x < left_limit) a_.x = left_limit + 1;
  }

  // In this mode the readout alone marks the place, at B, and no cursor lines are drawn.
  if (follow_) {
    SyncCursors();
    PlaceInfoWindow(b_.x, b_.y);
    return;
  }

  // The readout sits right of A, else left of B, else left of A; the second line slot is the
  // cursor beside it.
  if (a_.x + 7 < area.right - info_width) {
    PlaceInfoWindow(a_.x + 7, a_.y);
    DrawCursorLine(0, b_.x, dc, mode);
    DrawCursorLine(1, a_.x, dc, mode);
  } else if (b_.x - 7 > area.left + info_width) {
    PlaceInfoWindow(b_.x - info_width - 6, b_.y);
    DrawCursorLine(0, a_.x, dc, mode);
    DrawCursorLine(1, b_.x, dc, mode);
  } else {
    PlaceInfoWindow(a_.x - info_width - 6, a_.y);
    DrawCursorLine(0, b_.x, dc, mode);
    DrawCursorLine(1, a_.x, dc, mode);
  }
}

// Drawing a line twice by XOR restores the picture, so a move draws the new line and then the old
// one again, and an unchanged position draws nothing. kRedraw draws once and is right only after
// the host has painted over the lines. If the cursors swap slots, the doubled strokes cancel and
// one line remains at each.
void CCaliper::DrawCursorLine(int slot, int x, gfx::Canvas& dc, TrackMode mode) {
  const gfx::Rect area = host_->GetCaliperRect();
  int& remembered = slot_x_[static_cast<size_t>(slot)];
  const gfx::Pen old_pen = dc.SelectPen(pen_);
  const gfx::Rop2 old_rop = dc.SetROP2(gfx::Rop2::kXorPen);
  if (mode == kRedraw || x != remembered) {
    dc.MoveTo(x, area.top + 6);
    dc.LineTo(x, area.bottom - 5);
  }
  if (mode != kRedraw && x != remembered) {
    dc.MoveTo(remembered, area.top + 6);
    dc.LineTo(remembered, area.bottom - 5);
  }
  remembered = x;
  dc.SetROP2(old_rop);
  dc.SelectPen(old_pen);
}

void CCaliper::PlaceInfoWindow(int x, int y) {
  const gfx::Rect size = InfoSize();
  working_rect_ = gfx::Rect{x, y, x + size.Width(), y + size.Height()};
  const gfx::Rect area = host_->GetCaliperRect();
  const int height = area.Height();
  win::Window* host_window = host_->GetCaliperWindow();
  if (readout_ && host_window != nullptr && host_window->IsWindow()) {
    // The readout is a top-level window: its place is on the screen.
    win::Window& info = readout_->GetWindow();
    const gfx::Rect screen = host_window->ClientToScreen(*working_rect_);
    // A changed host height, or the first placement after a reset to 0, sends the readout off to
    // the right first so that it repaints whole on its return.
    if (height != views::Context().caliper_placement_height) {
      info.MoveWindow({screen.left + kRepaintShift, screen.top, screen.right + kRepaintShift, screen.bottom},
                      true);
    }
    info.MoveWindow(screen, true);
  }
  views::Context().caliper_placement_height = height;
}
