/*
 * Turns drawing calls in logical units into work on device pixels. A typical call records itself
 * when Records() holds, maps its geometry with LPtoDP, limits it to DeviceClip() and passes the
 * result to device operations such as PlotPixels, FillPixels or TextDevice. Pen, brush, font,
 * mapping, clip and current position live together in state_, so a call's result depends on the
 * setters before it; SaveDC and RestoreDC stack copies of that state. Thin lines go through
 * LineRaster, while DrawText breaks its text into lines and runs and places each run through
 * TextCell.
 */
#include "gfx/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace gfx {
namespace {

constexpr int32_t kNullRegion = 1;

// Saturates instead of wrapping, so that an extreme coordinate stays on its own side of the
// picture.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// a x b / c rounded half away from zero, as the mapping rounds.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const int64_t n = a * b;
  int64_t q = n / c;
  const int64_t r = n % c;
  // The remainder decides the rounding: 7 / 2 gives 3 with remainder 1 and becomes 4, -7 / 2
  // becomes -4. The direction comes from the signs of n and c because q itself may be 0, as in -1
  // / 2, which gives -1.
  if (2 * std::llabs(r) >= std::llabs(c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return ClampToInt32(q);
}

// Logical units per inch of the fixed mapping modes; 0 for the others.
int32_t UnitsPerInch(MapMode mode) {
  // An inch is 25.4 mm, hence 254 tenths or 2540 hundredths of a millimetre.
  switch (mode) {
    case MapMode::kLoMetric:
      return 254;
    case MapMode::kHiMetric:
      return 2540;
    case MapMode::kLoEnglish:
      return 100;
    case MapMode::kHiEnglish:
      return 1000;
    case MapMode::kTwips:
      return 1440;
    default:
      return 0;
  }
}

// Text mode counts as fixed as well, so the extent setters leave it alone too.
bool IsFixed(MapMode mode) { return mode != MapMode::kIsotropic && mode != MapMode::kAnisotropic; }

// On and off lengths of the one-pixel styled pens, in pixels.
std::span<const int> DashPattern(PenStyle style) {
  // Lengths alternate between on and off, starting with on, and their number is even, so that the
  // pattern can repeat. The arrays are static because the returned span refers to them. An empty
  // span means an unbroken line.
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PenStyle::kDash:
      return kDash;
    case PenStyle::kDot:
      return kDot;
    case PenStyle::kDashDot:
      return kDashDot;
    case PenStyle::kDashDotDot:
      return kDashDotDot;
    default:
      return {};
  }
}

// The pixels of one-pixel lines inside a clip, sorted into those the pen's pattern draws and
// those of its gaps. The pattern runs on from segment to segment along one drawing call.
// A solid pen's pixels come as runs instead: consecutive pixels of the walk along one column or
// one row make one rectangle, so that a steep trace of thousands of points is not listed pixel by
// pixel. Every pixel of the walk stays in exactly one run, so any raster operation gives the same
// picture; with a pen that only sets its colour, a pixel the current run already holds is skipped.
class LineRaster {
 public:
  // repeats_idle is true when drawing a pixel twice gives the same picture as drawing it once. The
  // pattern is a view and must outlive this object.
  LineRaster(const Rect& clip, std::span<const int> pattern, bool repeats_idle)
      : clip_(clip), pattern_(pattern), repeats_idle_(repeats_idle) {
    for (const int n : pattern) period_ += n;
  }

  // From a to b without b.
  void Segment(Point a, Point b) {
    // The longer axis gives the number of pixels the walk makes. Leaving out b lets the next
    // segment begin there without drawing the joint twice, which an XOR pen would show as a hole.
    const int64_t steps =
        std::max(std::llabs(static_cast<int64_t>(b.x) - a.x), std::llabs(static_cast<int64_t>(b.y) - a.y));
    if (steps == 0) return;
    // A line much longer than the clip is cut to the clip (grown by two pixels) first, so that a
    // stray coordinate cannot make billions of pixels; the pattern keeps its phase.
    const int64_t limit = 4 * (static_cast<int64_t>(clip_.Width()) + clip_.Height()) + 64;
    if (steps <= limit) {
      Walk(a, b);
      return;
    }
    double t0 = 0, t1 = 1;
    const double x0 = a.x, y0 = a.y, dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // Narrows the part t0 to t1 of the line by one edge of the grown clip. A negative p means the
    // line enters across this edge, a positive one that it leaves, and 0 that it runs parallel,
    // where q tells whether it lies inside. False means that no part is left.
    const auto cut = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double t = q / p;
      if (p < 0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
      return true;
    };
    const double left = clip_.left - 2.0, top = clip_.top - 2.0, right = clip_.right + 2.0,
                 bottom = clip_.bottom + 2.0;
    if (!(cut(-dx, x0 - left) && cut(dx, right - x0) && cut(-dy, y0 - top) && cut(dy, bottom - y0))) {
      // A line that misses the clip still moves the pattern on, so the next segment's dashes do
      // not shift.
      step_ += steps;
      return;
    }
    const auto at = [&](double t) {
      return Point{static_cast<int32_t>(std::lround(x0 + t * dx)),
                   static_cast<int32_t>(std::lround(y0 + t * dy))};
    };
    // The steps before the cut are added to the phase: a line of 10000 steps entering at t0 = 0.25
    // starts its pattern at step 2500.
    const int64_t skipped = std::llround(t0 * static_cast<double>(steps));
    const int64_t end = step_ + steps;
    step_ += skipped;
    Walk(at(t0), at(t1));
    // The cut ends are rounded, so the walk may be a few steps off; the exact count is set for the
    // next segment.
    step_ = end;
  }

  std::vector<Point>& On() { return on_; }
  std::vector<Point>& Off() { return off_; }
  // The solid pen's runs, the last one included.
  const std::vector<Rect>& Runs() {
    // Moves the open run into the list and empties it, so a second call adds nothing more.
    if (!run_.IsEmpty()) runs_.push_back(std::exchange(run_, Rect{}));
    return runs_;
  }

 private:
  void Walk(Point a, Point b) {
    // The shortcut is for unbroken lines, since a patterned pen needs the phase of each single
    // pixel.
    if (pattern_.empty() && (a.x == b.x || a.y == b.y)) {
      WalkStraight(a, b);
      return;
    }
    // The walk is Bresenham's method with dy held negative: err says which axis is behind, and
    // both tests below can hold in one step, which then goes diagonally.
    const int64_t dx = std::llabs(static_cast<int64_t>(b.x) - a.x);
    const int64_t dy = -std::llabs(static_cast<int64_t>(b.y) - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1;
    const int32_t sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    int32_t x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
      if (clip_.Contains({x, y})) {
        if (pattern_.empty()) {
          AddToRun(x, y);
        } else {
          (Drawn() ? on_ : off_).push_back({x, y});
        }
      }
      // Steps count outside the clip too, so the dashes do not depend on what is visible.
      ++step_;
      // Both tests must use the error from before this step, so it is kept apart while err
      // changes.
      const int64_t e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }

  // A solid pen's walk along one column or row, in the runs the walk pixel by pixel makes: where
  // the current run lies along the same line and the next pixel extends it, the rest of the walk
  // inside the clip joins it at once; pixels a run already holds are passed at once when repeats
  // are idle. Envelopes and traces are mostly such lines, hundreds of pixels long.
  void WalkStraight(Point a, Point b) {
    // The full length is counted before clipping, for the same reason as in Walk.
    step_ += std::max(std::llabs(int64_t{b.x} - a.x), std::llabs(int64_t{b.y} - a.y));
    const std::optional<Straight> s = ClipStraight(a, b);
    if (!s) return;
    // Multiplying by the direction makes one condition serve both ways. A fresh vertical line from
    // y = 10 to 300 takes two rounds: the first opens a run with pixel 10, the second joins 11 to
    // 299 at once.
    for (int64_t p = s->first; (s->last - p) * s->d >= 0;) {
      const int64_t next = JoinStraight(*s, p);
      if (next != p) {
        p = next;
        continue;
      }
      const auto at = static_cast<int32_t>(p);
      AddToRun(s->column ? s->line : at, s->column ? at : s->line);
      p += s->d;
    }
  }

  // The pixels of a walk along one column (or row) that lie inside the clip: the first and the
  // last in walking order, and the step between them.
  struct Straight {
    // For a column, line is the x and first and last are y values; for a row it is the other way
    // round. Both ends are included.
    bool column = false;
    int32_t line = 0;
    int64_t first = 0, last = 0, d = 1;
  };
  std::optional<Straight> ClipStraight(Point a, Point b) const {
    const bool column = a.x == b.x;
    const int32_t line = column ? a.x : a.y;
    // The whole walk lies on one line, so a line outside the clip leaves no pixels.
    if (line < (column ? clip_.left : clip_.top) || line >= (column ? clip_.right : clip_.bottom))
      return std::nullopt;
    const int64_t from = column ? a.y : a.x, to = column ? b.y : b.x;
    const int64_t low = column ? clip_.top : clip_.left, high = column ? clip_.bottom : clip_.right;
    const int64_t d = to > from ? 1 : -1;
    const int64_t first = d > 0 ? std::max(from, low) : std::min(from, high - 1);
    // The end point is left out here. From 5 to 20 with a clip of 0 to 12 the pixels are 5 to 11;
    // from 20 down to 5 they are 11 to 6.
    const int64_t last = d > 0 ? std::min(to - 1, high - 1) : std::max(to + 1, low);
    // The last pixel lies before the first in walking direction when the clip and the walk do not
    // meet.
    if ((last - first) * d < 0) return std::nullopt;
    return Straight{column, line, first, last, d};
  }

  // Where the walk goes on when pixel p meets the current run: past its end when the run takes
  // the rest of the walk, past the pixels the run holds when repeats are idle, else p itself.
  int64_t JoinStraight(const Straight& s, int64_t p) {
    Rect& r = run_;
    // A run of a single pixel passes both as a column and as a row, so it can still grow in either
    // direction.
    const bool along = !r.IsEmpty() && (s.column ? r.right - r.left == 1 && r.left == s.line
                                                 : r.bottom - r.top == 1 && r.top == s.line);
    if (!along) return p;
    // References into the run, so that the assignments below change the run itself.
    int32_t& run_low = s.column ? r.top : r.left;
    int32_t& run_high = s.column ? r.bottom : r.right;
    // The high end of a run is exclusive, so a pixel equal to it is the next one, while the low
    // end is inclusive and the next pixel there is low - 1.
    if (s.d > 0 && p == run_high) {
      run_high = static_cast<int32_t>(s.last + 1);
      return s.last + 1;
    }
    if (s.d < 0 && p == run_low - 1) {
      run_low = static_cast<int32_t>(s.last);
      return s.last - 1;
    }
    // The result may lie beyond the end of the walk, which simply ends the caller's loop.
    if (repeats_idle_ && p >= run_low && p < run_high) return s.d > 0 ? run_high : run_low - 1;
    return p;
  }

  // Whether a pixel at `at` along a run covering [low, high) joins it: the next pixel either way
  // extends the run; one it already holds changes nothing when repeats are idle.
  bool Joins(int32_t at, int32_t& low, int32_t& high) const {
    // Changes the ends of the caller's run through the references when the pixel touches it from
    // outside.
    if (at == high) return ++high, true;
    if (at == low - 1) return --low, true;
    return repeats_idle_ && at >= low && at < high;
  }

  // A pixel that extends the open run neither as a column nor as a row closes it and starts a new
  // one.
  void AddToRun(int32_t x, int32_t y) {
    Rect& r = run_;
    if (!r.IsEmpty()) {
      if (r.right - r.left == 1 && x == r.left && Joins(y, r.top, r.bottom)) return;
      if (r.bottom - r.top == 1 && y == r.top && Joins(x, r.left, r.right)) return;
      runs_.push_back(r);
    }
    r = {x, y, x + 1, y + 1};
  }

  bool Drawn() const {
    if (pattern_.empty()) return true;
    // Walks through the lengths until the step falls into one; even entries are dashes and odd
    // ones gaps. With lengths 9, 6, 3, 6 step 16 leaves 7 after the first and 1 after the second,
    // so it lies in the third entry and is drawn. The remainder by the period keeps the index
    // inside the pattern.
    int64_t pos = step_ % period_;
    size_t dash = 0;
    while (pos >= pattern_[dash]) pos -= pattern_[dash++];
    return dash % 2 == 0;
  }

  Rect clip_;
  std::span<const int> pattern_;
  bool repeats_idle_ = false;
  int64_t period_ = 0;
  // Steps walked since the start of the drawing call; the pattern's phase is derived from it.
  int64_t step_ = 0;
  std::vector<Point> on_, off_;
  std::vector<Rect> runs_;
  // The run still growing. It joins runs_ when a pixel does not fit it or when Runs is called.
  Rect run_;
};

// The one-pixel border of a normalised device rectangle, each pixel once, as far as it lies in
// the clip.
std::vector<Point> BorderPixels(const Rect& d, const Rect& clip) {
  std::vector<Point> out;
  if (d.IsEmpty()) return out;
  // The last column and row inside the rectangle, whose right and bottom are exclusive.
  const int32_t r = d.right - 1, b = d.bottom - 1;
  const int32_t x_from = std::max(d.left, clip.left), x_to = std::min(r, clip.right - 1);
  // The columns leave out the top and bottom rows, so the corners are not listed twice. Double
  // pixels would cancel out with an XOR pen.
  const int32_t y_from = std::max(d.top + 1, clip.top), y_to = std::min(b - 1, clip.bottom - 1);
  const auto row = [&](int32_t y) {
    if (y < clip.top || y >= clip.bottom) return;
    for (int32_t x = x_from; x <= x_to; ++x) out.push_back({x, y});
  };
  const auto column = [&](int32_t x) {
    if (x < clip.left || x >= clip.right) return;
    for (int32_t y = y_from; y <= y_to; ++y) out.push_back({x, y});
  };
  row(d.top);
  // A rectangle one pixel high has a single row, and one a pixel wide a single column.
  if (b > d.top) row(b);
  column(d.left);
  if (r > d.left) column(r);
  return out;
}

size_t Utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The first byte tells the length of the character; the result is cut at the end of the text, so
  // a broken last character cannot lead past it. The index must lie inside the text.
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Bytes of the form 10xxxxxx continue a character, so removal goes on until the byte that
    // starts it is gone too.
    if ((c & 0xC0) != 0x80) break;
  }
}

std::string StripPrefixes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An ampersand at the very end has nothing to mark and stays in the text.
    if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&&" gives "&", "&x" gives "x"
    out.push_back(text[i]);
  }
  return out;
}

std::vector<std::string> SplitParagraphs(std::string_view text) {
  // There is at least one paragraph, even for an empty text, and a line break at the end gives an
  // empty last one.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A carriage return with a line feed behind it is a single break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back().push_back(text[i]);
    }
  }
  return out;
}

void TrimTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

}  // namespace

Canvas::Canvas(const DeviceInfo& device) : device_(device) {}

int32_t Canvas::GetDeviceCaps(DeviceCap cap) const {
  // Works out a size the device does not state: 2480 pixels at 300 dpi are 2480 * 25.4 / 300,
  // rounded to 210 mm. Without a resolution the answer is 0.
  const auto mm = [](int32_t px, int32_t dpi) {
    return dpi > 0 ? static_cast<int32_t>(std::lround(px * 25.4 / dpi)) : 0;
  };
  switch (cap) {
    case DeviceCap::kHorzSize:
      return device_.width_mm ? device_.width_mm : mm(device_.width_px, device_.dpi_x);
    case DeviceCap::kVertSize:
      return device_.height_mm ? device_.height_mm : mm(device_.height_px, device_.dpi_y);
    case DeviceCap::kHorzRes:
      return device_.width_px;
    case DeviceCap::kVertRes:
      return device_.height_px;
    case DeviceCap::kBitsPixel:
      return device_.bits_per_pixel;
    case DeviceCap::kPlanes:
      return 1;
    case DeviceCap::kNumColors:
      return device_.num_colors;
    case DeviceCap::kLogPixelsX:
      return device_.dpi_x;
    case DeviceCap::kLogPixelsY:
      return device_.dpi_y;
    case DeviceCap::kSizePalette:
      return device_.num_colors == -1 ? 0 : 256;
    case DeviceCap::kPhysicalWidth:
      // A physical size of 0 means that none is given, and the drawable size is reported instead.
      return device_.physical_width_px ? device_.physical_width_px : device_.width_px;
    case DeviceCap::kPhysicalHeight:
      return device_.physical_height_px ? device_.physical_height_px : device_.height_px;
    case DeviceCap::kPhysicalOffsetX:
      return device_.physical_offset_x_px;
    case DeviceCap::kPhysicalOffsetY:
      return device_.physical_offset_y_px;
  }
  return 0;
}

// Mapping

MapMode Canvas::SetMapMode(MapMode mode) {
  if (Records()) Record(rec::SetMapMode{mode});
  const MapMode previous = state_.map_mode;
  state_.map_mode = mode;
  // One logical unit is one pixel here. The two modes with free extents keep those set before,
  // except that isotropic mapping evens out their scales at once.
  if (mode == MapMode::kText) {
    state_.window_ext = {1, 1};
    state_.viewport_ext = {1, 1};
  } else if (const int32_t units = UnitsPerInch(mode); units > 0) {
    SetFixedExtents(units);
  } else if (mode == MapMode::kIsotropic) {
    AdjustIsotropic();
  }
  return previous;
}

// The viewport height is negative, so y grows upwards in these modes. In tenths of a millimetre at
// 96 dpi, 254 units map to 96 pixels to the right or 96 pixels up.
void Canvas::SetFixedExtents(int32_t units_per_inch) {
  const int32_t scale = state_.page_scale;
  if (scale == kTrueScale) {
    state_.window_ext = {units_per_inch, units_per_inch};
    state_.viewport_ext = {device_.dpi_x, -device_.dpi_y};
    return;
  }
  // The scale goes in as a fraction, with kTrueScale in the window extents and the scale in the
  // viewport extents, so nothing is rounded before a point is mapped.
  state_.window_ext = {units_per_inch * kTrueScale, units_per_inch * kTrueScale};
  state_.viewport_ext = {device_.dpi_x * scale, -device_.dpi_y * scale};
}

int32_t Canvas::SetPageScale(int32_t per_mille) {
  if (Records()) Record(rec::SetPageScale{per_mille});
  const int32_t previous = state_.page_scale;
  // Up to ten times true size keeps the extents inside 32 bits at any printer's resolution.
  state_.page_scale = std::clamp<int32_t>(per_mille, 1, 10 * kTrueScale);
  // The extents hold the scale, so in a fixed unit mode they are computed again at once; in other
  // modes the scale waits for the next change to such a mode.
  if (const int32_t units = UnitsPerInch(state_.map_mode); units > 0) SetFixedExtents(units);
  return previous;
}

Point Canvas::SetWindowOrg(int32_t x, int32_t y) {
  if (Records()) Record(rec::SetWindowOrg{{x, y}});
  return std::exchange(state_.window_org, Point{x, y});
}

Point Canvas::OffsetWindowOrg(int32_t dx, int32_t dy) {
  const Point o = state_.window_org;
  // Recording is left to SetWindowOrg, so a recording holds the resulting absolute origin and not
  // the offset.
  return SetWindowOrg(o.x + dx, o.y + dy);
}

Size Canvas::SetWindowExt(int32_t cx, int32_t cy) {
  if (Records()) Record(rec::SetWindowExt{{cx, cy}});
  const Size previous = state_.window_ext;
  // A zero extent is ignored because the mapping divides by it. The call has already been recorded
  // by then, and the caller gets the unchanged extent.
  if (IsFixed(state_.map_mode) || cx == 0 || cy == 0) return previous;
  state_.window_ext = {cx, cy};
  if (state_.map_mode == MapMode::kIsotropic) AdjustIsotropic();
  return previous;
}

Point Canvas::SetViewportOrg(int32_t x, int32_t y) {
  if (Records()) Record(rec::SetViewportOrg{{x, y}});
  return std::exchange(state_.viewport_org, Point{x, y});
}

Point Canvas::OffsetViewportOrg(int32_t dx, int32_t dy) {
  const Point o = state_.viewport_org;
  return SetViewportOrg(o.x + dx, o.y + dy);
}

Size Canvas::SetViewportExt(int32_t cx, int32_t cy) {
  if (Records()) Record(rec::SetViewportExt{{cx, cy}});
  const Size previous = state_.viewport_ext;
  if (IsFixed(state_.map_mode) || cx == 0 || cy == 0) return previous;
  state_.viewport_ext = {cx, cy};
  // In isotropic mode the window extent should be set before this one: the adjustment only shrinks
  // the viewport, so a later SetWindowExt starts from the already reduced extent.
  if (state_.map_mode == MapMode::kIsotropic) AdjustIsotropic();
  return previous;
}

// Isotropic mapping keeps one unit equally long both ways: the viewport extent of the direction
// with the larger scale shrinks to the other's scale.
void Canvas::AdjustIsotropic() {
  Size& v = state_.viewport_ext;
  const Size& w = state_.window_ext;
  // The resolution is part of the scale, so units are equally long on paper even when the device's
  // pixels are not square.
  const double xdim = std::abs(static_cast<double>(v.cx) / (static_cast<double>(device_.dpi_x) * w.cx));
  const double ydim = std::abs(static_cast<double>(v.cy) / (static_cast<double>(device_.dpi_y) * w.cy));
  if (xdim > ydim) {
    // With windows of 100 x 100, viewports of 400 x 200 and equal resolutions, the width shrinks
    // to 200. The result keeps its sign and does not become 0, which would break the mapping back.
    const int32_t cx = static_cast<int32_t>(std::floor(v.cx * ydim / xdim + 0.5));
    v.cx = cx != 0 ? cx : (v.cx < 0 ? -1 : 1);
  } else if (ydim > xdim) {
    const int32_t cy = static_cast<int32_t>(std::floor(v.cy * xdim / ydim + 0.5));
    v.cy = cy != 0 ? cy : (v.cy < 0 ? -1 : 1);
  }
}

// Distance from the window origin, times viewport extent over window extent, plus the viewport
// origin. At 96 pixels per 254 units, x = 508 gives 192.
Point Canvas::LPtoDP(Point p) const {
  const State& s = state_;
  return {MulDivRound(static_cast<int64_t>(p.x) - s.window_org.x, s.viewport_ext.cx, s.window_ext.cx) +
              s.viewport_org.x,
          MulDivRound(static_cast<int64_t>(p.y) - s.window_org.y, s.viewport_ext.cy, s.window_ext.cy) +
              s.viewport_org.y};
}

// Swaps the extents and origins of LPtoDP. Both round, so a point mapped there and back can differ
// slightly.
Point Canvas::DPtoLP(Point p) const {
  const State& s = state_;
  return {MulDivRound(static_cast<int64_t>(p.x) - s.viewport_org.x, s.window_ext.cx, s.viewport_ext.cx) +
              s.window_org.x,
          MulDivRound(static_cast<int64_t>(p.y) - s.viewport_org.y, s.window_ext.cy, s.viewport_ext.cy) +
              s.window_org.y};
}

// The corners are mapped one by one. Where y grows upwards the result has its top below its
// bottom, which is why the drawing calls normalise it before use.
Rect Canvas::LPtoDP(const Rect& r) const {
  const Point a = LPtoDP(Point{r.left, r.top});
  const Point b = LPtoDP(Point{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

Rect Canvas::DPtoLP(const Rect& r) const {
  const Point a = DPtoLP(Point{r.left, r.top});
  const Point b = DPtoLP(Point{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

// The sign is kept, as it tells the direction of the axis; callers that want a size take the
// absolute value.
double Canvas::ScaleX() const { return static_cast<double>(state_.viewport_ext.cx) / state_.window_ext.cx; }

double Canvas::ScaleY() const { return static_cast<double>(state_.viewport_ext.cy) / state_.window_ext.cy; }

// Objects and attributes

Pen Canvas::SelectPen(const Pen& pen) {
  // Like the setters after it, this returns the former value, which the caller can select again
  // when done.
  if (Records()) Record(rec::SelectPen{pen});
  return std::exchange(state_.pen, pen);
}

Brush Canvas::SelectBrush(const Brush& brush) {
  if (Records()) Record(rec::SelectBrush{brush});
  return std::exchange(state_.brush, brush);
}

Font Canvas::SelectFont(const Font& font) {
  if (Records()) Record(rec::SelectFont{font});
  return std::exchange(state_.font, font);
}

Color Canvas::SetTextColor(Color color) {
  if (Records()) Record(rec::SetTextColor{color});
  return std::exchange(state_.text_color, color);
}

Color Canvas::SetBkColor(Color color) {
  if (Records()) Record(rec::SetBkColor{color});
  return std::exchange(state_.bk_color, color);
}

BkMode Canvas::SetBkMode(BkMode mode) {
  if (Records()) Record(rec::SetBkMode{mode});
  return std::exchange(state_.bk_mode, mode);
}

Rop2 Canvas::SetROP2(Rop2 rop) {
  if (Records()) Record(rec::SetRop2{rop});
  return std::exchange(state_.rop2, rop);
}

uint32_t Canvas::SetTextAlign(uint32_t align) {
  if (Records()) Record(rec::SetTextAlign{align});
  return std::exchange(state_.text_align, align);
}

int32_t Canvas::SaveDC() {
  if (Records()) Record(rec::SaveDC{});
  // Copies the whole state, including clip and current position. The returned level counts from 1.
  saved_.push_back(state_);
  return static_cast<int32_t>(saved_.size());
}

bool Canvas::RestoreDC(int32_t level) {
  if (Records()) Record(rec::RestoreDC{level});
  const int64_t count = static_cast<int64_t>(saved_.size());
  // Negative levels count back from the newest: with three saved states -1 means 3 and -2 means 2.
  // Level 0 and levels beyond the stack fail and change nothing.
  const int64_t n = level < 0 ? count + level + 1 : level;
  if (n < 1 || n > count) return false;
  state_ = saved_[static_cast<size_t>(n - 1)];
  // The restored level and those saved after it are dropped, so a level can be restored once.
  saved_.resize(static_cast<size_t>(n - 1));
  return true;
}

// Clipping

Rect Canvas::DeviceClip() const {
  // The system clip takes the place of the device's full area, and the clip set by drawing code
  // can only narrow it.
  Rect r = system_clip_ ? *system_clip_ : Rect{0, 0, device_.width_px, device_.height_px};
  if (state_.clip) r = Intersect(r, *state_.clip);
  return r;
}

Rect Canvas::GetClipBox() const { return DPtoLP(DeviceClip()); }

int32_t Canvas::IntersectClipRect(const Rect& logical) {
  if (Records()) Record(rec::IntersectClipRect{logical});
  // The clip is stored in device pixels, so a later change of the mapping does not move it.
  const Rect d = LPtoDP(logical).Normalized();
  state_.clip = state_.clip ? Intersect(*state_.clip, d) : d;
  return ClipResult();
}

// Takes device coordinates, unlike IntersectClipRect, and replaces the clip instead of narrowing
// it. Without a rectangle the clip is removed, while the system clip still applies.
int32_t Canvas::SelectClipRect(std::optional<Rect> device) {
  if (Records()) Record(rec::SelectClipRect{device});
  state_.clip.reset();
  if (device) state_.clip = device->Normalized();
  return ClipResult();
}

void Canvas::SetSystemClip(std::optional<Rect> device) {
  // This clip is neither recorded nor part of state_, so RestoreDC and SelectClipRect cannot lift
  // it.
  system_clip_.reset();
  if (device) system_clip_ = device->Normalized();
}

// Lines and shapes

int32_t Canvas::PenWidthPx() const {
  // A width of 0 or less means one pixel at any scale. Otherwise the horizontal scale counts: 5
  // tenths of a millimetre at 96 dpi are 1.89 pixels, rounded to 2.
  if (state_.pen.width <= 0) return 1;
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(state_.pen.width * std::abs(ScaleX()))));
}

void Canvas::PlotClipped(std::vector<Point>& pixels, Color color, Rop2 rop) {
  const Rect clip = DeviceClip();
  // Removes the pixels from the caller's own list, which therefore should not be used again
  // afterwards.
  std::erase_if(pixels, [&](const Point& p) { return !clip.Contains(p); });
  if (!pixels.empty()) PlotPixels(pixels, color, rop);
}

void Canvas::PlotRuns(std::span<const Rect> runs, Color color, Rop2 rop) {
  // Spells the runs out pixel by pixel without a clip test, so the runs must already lie inside
  // the clip, as those of LineRaster do.
  std::vector<Point> pixels;
  for (const Rect& r : runs) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) pixels.push_back({x, y});
    }
  }
  if (!pixels.empty()) PlotPixels(pixels, color, rop);
}

void Canvas::FillClipped(const Rect& device, Color color, Rop2 rop) {
  const Rect r = Intersect(device, DeviceClip());
  if (!r.IsEmpty()) FillPixels(r, color, rop);
}

void Canvas::StrokeCosmetic(std::span<const Point> device, bool closed) {
  if (device.empty()) return;
  std::vector<Point> path(device.begin(), device.end());
  // Closes the figure unless the last point already equals the first; a zero-length closing
  // segment would add nothing.
  if (closed && path.size() > 1 && path.back() != path.front()) path.push_back(path.front());
  // With the copy pen a second drawing of a pixel changes nothing, so repeats may be skipped;
  // other operations need each repeat.
  LineRaster raster(DeviceClip(), DashPattern(state_.pen.style), state_.rop2 == Rop2::kCopyPen);
  for (size_t i = 0; i + 1 < path.size(); ++i) raster.Segment(path[i], path[i + 1]);
  if (!raster.Runs().empty()) PlotRuns(raster.Runs(), state_.pen.color, state_.rop2);
  PlotClipped(raster.On(), state_.pen.color, state_.rop2);
  // The gaps of a styled pen show the background colour in opaque mode and stay untouched in
  // transparent mode.
  if (state_.bk_mode == BkMode::kOpaque) PlotClipped(raster.Off(), state_.bk_color, state_.rop2);
}

void Canvas::Stroke(std::span<const Point> logical, bool closed) {
  if (!HasPixels() || state_.pen.style == PenStyle::kNull || logical.empty()) return;
  std::vector<Point> device;
  device.reserve(logical.size());
  for (const Point& p : logical) device.push_back(LPtoDP(p));
  const int32_t width = PenWidthPx();
  // Dash patterns apply to lines one pixel wide; a wider pen passes no pattern on.
  if (width <= 1) {
    StrokeCosmetic(device, closed);
  } else if (!DeviceClip().IsEmpty()) {
    StrokeWide(device, closed, width, state_.pen.color, state_.rop2);
  }
}

Point Canvas::MoveTo(int32_t x, int32_t y) {
  if (Records()) Record(rec::MoveTo{{x, y}});
  return std::exchange(state_.position, Point{x, y});
}

void Canvas::LineTo(int32_t x, int32_t y) {
  if (Records()) Record(rec::LineTo{{x, y}});
  // The segment takes the old position before the next line replaces it. The position moves even
  // when nothing is drawn.
  const Point segment[] = {state_.position, {x, y}};
  state_.position = {x, y};
  Stroke(segment, false);
}

void Canvas::Polyline(std::span<const Point> points) {
  if (Records()) Record(rec::Polyline{{points.begin(), points.end()}});
  // The current position is neither used nor moved, in contrast to PolylineTo.
  if (points.size() >= 2) Stroke(points, false);
}

void Canvas::PolylineTo(std::span<const Point> points) {
  if (Records()) Record(rec::PolylineTo{{points.begin(), points.end()}});
  if (points.empty()) return;
  // The position moves to the last point before the pixel test, so that later relative drawing is
  // also recorded correctly on a canvas without pixels.
  const Point from = std::exchange(state_.position, points.back());
  if (!HasPixels()) return;
  std::vector<Point> path;
  path.reserve(points.size() + 1);
  path.push_back(from);
  path.insert(path.end(), points.begin(), points.end());
  Stroke(path, false);
}

void Canvas::Polygon(std::span<const Point> points) {
  if (Records()) Record(rec::Polygon{{points.begin(), points.end()}});
  if (!HasPixels() || points.size() < 2) return;
  // The area is filled first, so that the outline lies on top. Two points enclose no area and give
  // just the outline.
  if (state_.brush.style != BrushStyle::kNull && points.size() >= 3 && !DeviceClip().IsEmpty()) {
    std::vector<Point> device;
    device.reserve(points.size());
    for (const Point& p : points) device.push_back(LPtoDP(p));
    FillPolygonDevice(device, state_.brush.color, state_.rop2);
  }
  Stroke(points, true);
}

void Canvas::Rectangle(const Rect& rect) {
  if (Records()) Record(rec::Rectangle{rect});
  if (!HasPixels()) return;
  const Rect d = LPtoDP(rect).Normalized();
  const bool fill = state_.brush.style != BrushStyle::kNull;
  if (state_.pen.style == PenStyle::kNull) {
    // Without a pen the shape is one pixel smaller to the right and below: a device rectangle of
    // 10 x 10 fills 9 x 9 pixels.
    if (fill) FillClipped({d.left, d.top, d.right - 1, d.bottom - 1}, state_.brush.color, state_.rop2);
    return;
  }
  if (d.IsEmpty()) return;
  const int32_t width = PenWidthPx();
  // Leaves a border of one pixel free: a 10 x 10 rectangle gets 8 x 8 pixels of fill. With a thin
  // pen no pixel is then drawn by both fill and border.
  if (fill) FillClipped({d.left + 1, d.top + 1, d.right - 1, d.bottom - 1}, state_.brush.color, state_.rop2);
  const int32_t r = d.right - 1, b = d.bottom - 1;
  if (width <= 1) {
    // A closed outline would run along such a thin rectangle and back again, drawing its pixels
    // twice; BorderPixels lists each once.
    if (d.Width() == 1 || d.Height() == 1) {
      std::vector<Point> pixels = BorderPixels(d, DeviceClip());
      PlotClipped(pixels, state_.pen.color, state_.rop2);
    } else {
      const Point corners[] = {{d.left, d.top}, {r, d.top}, {r, b}, {d.left, b}};
      StrokeCosmetic(corners, true);
    }
  } else if (!DeviceClip().IsEmpty()) {
    // An inside-frame pen keeps the whole border inside the rectangle.
    const int32_t inset = state_.pen.style == PenStyle::kInsideFrame ? width / 2 : 0;
    const Point corners[] = {{d.left + inset, d.top + inset},
                             {r - inset, d.top + inset},
                             {r - inset, b - inset},
                             {d.left + inset, b - inset}};
    StrokeWide(corners, true, width, state_.pen.color, state_.rop2);
  }
}

void Canvas::Ellipse(const Rect& rect) {
  if (Records()) Record(rec::Ellipse{rect});
  if (!HasPixels()) return;
  Rect d = LPtoDP(rect).Normalized();
  const bool outline = state_.pen.style != PenStyle::kNull;
  // As with Rectangle, a shape without an outline loses one pixel to the right and below.
  if (!outline) d = {d.left, d.top, d.right - 1, d.bottom - 1};
  if (d.IsEmpty() || DeviceClip().IsEmpty()) return;
  std::optional<Color> fill;
  if (state_.brush.style != BrushStyle::kNull) fill = state_.brush.color;
  // An outline width of 0 tells the device to draw none, and a missing fill colour to leave the
  // inside alone.
  EllipseDevice(d, outline ? PenWidthPx() : 0, state_.pen.color, fill, state_.rop2);
}

void Canvas::FillRect(const Rect& rect, const Brush& brush) {
  if (Records()) Record(rec::FillRect{rect, brush});
  if (!HasPixels() || brush.style == BrushStyle::kNull) return;
  // Uses the given brush and plain copying, whatever brush and raster operation are selected.
  FillClipped(LPtoDP(rect).Normalized(), brush.color, Rop2::kCopyPen);
}

void Canvas::FrameRect(const Rect& rect, const Brush& brush) {
  if (Records()) Record(rec::FrameRect{rect, brush});
  if (!HasPixels() || brush.style == BrushStyle::kNull) return;
  // The frame is one device pixel wide at any scale.
  std::vector<Point> pixels = BorderPixels(LPtoDP(rect).Normalized(), DeviceClip());
  PlotClipped(pixels, brush.color, Rop2::kCopyPen);
}

void Canvas::InvertRect(const Rect& rect) {
  if (Records()) Record(rec::InvertRect{rect});
  if (!HasPixels()) return;
  // The colour plays no part in this operation, which inverts what is already there.
  FillClipped(LPtoDP(rect).Normalized(), 0, Rop2::kNot);
}

void Canvas::DrawFocusRect(const Rect& rect) {
  if (Records()) Record(rec::DrawFocusRect{rect});
  if (!HasPixels()) return;
  std::vector<Point> pixels = BorderPixels(LPtoDP(rect).Normalized(), DeviceClip());
  // Keeps every second pixel in a chequer pattern fixed to the device. As the pixels are combined
  // by XOR, drawing the same rectangle again removes it.
  std::erase_if(pixels, [](const Point& p) { return ((p.x + p.y) & 1) != 0; });
  PlotClipped(pixels, 0xFFFFFF, Rop2::kXorPen);
}

Color Canvas::SetPixel(int32_t x, int32_t y, Color color) {
  if (Records()) Record(rec::SetPixel{{x, y}, color});
  const Point p = LPtoDP(Point{x, y});
  // Outside the clip nothing is drawn, and the caller learns it from the returned value.
  if (!DeviceClip().Contains(p)) return kInvalidColor;
  const Point one[] = {p};
  PlotPixels(one, color, Rop2::kCopyPen);
  return color & 0xFFFFFF;
}

Color Canvas::GetPixel(int32_t x, int32_t y) const {
  const Point p = LPtoDP(Point{x, y});
  if (!DeviceClip().Contains(p)) return kInvalidColor;
  return GetPixelDevice(p);
}

// Text

double Canvas::MeasureText(std::string_view text) const { return StandardTextWidth(state_.font, text); }

TextMetrics Canvas::GetTextMetrics() const { return StandardTextMetrics(state_.font); }

Size Canvas::GetTextExtent(std::string_view text) const {
  // Both numbers are logical units; the height is that of the font and does not depend on the
  // text.
  return {static_cast<int32_t>(std::lround(MeasureText(text))), GetTextMetrics().height};
}

Canvas::DeviceFont Canvas::RealizeFont() const {
  const Font& f = state_.font;
  // Font sizes are logical heights, so the vertical scale turns them into pixels, without its sign
  // where y grows upwards.
  const double sy = std::abs(ScaleY());
  DeviceFont d;
  d.face = ResolveFontFace(f);
  d.em_px = FontEm(f) * sy;
  d.stretch = FontStretch(f);
  d.ascent_px = GetTextMetrics().ascent * sy;
  d.weight = f.weight;
  d.italic = f.italic;
  d.underline = f.underline;
  d.strike_out = f.strike_out;
  d.escapement = f.escapement;
  return d;
}

Rect Canvas::TextCell(Point reference, uint32_t align, double width_logical, Rect* device_cell) const {
  const TextMetrics tm = GetTextMetrics();
  // The limits keep the sums below well inside 64 bits, whatever width was measured.
  const int64_t width = std::llround(std::clamp(width_logical, 0.0, 1e9));
  // Logical y of one step down the screen.
  const int64_t down = ScaleY() < 0 ? -1 : 1;
  int64_t left = reference.x;
  // The centre flag is compared as a whole and first, because in the Windows values it contains
  // the bit for right alignment. The same holds below for baseline and bottom.
  if ((align & kTaCenter) == kTaCenter) {
    left -= width / 2;
  } else if (align & kTaRight) {
    left -= width;
  }
  int64_t above = 0;  // distance from the cell's top down to the reference point
  if ((align & kTaBaseline) == kTaBaseline) {
    above = tm.ascent;
  } else if (align & kTaBottom) {
    above = tm.height;
  }
  // With the baseline at y = 100 and an ascent of 12 the top is 88 where y grows downwards and 112
  // where it grows upwards.
  const int64_t top = reference.y - down * above;
  const Rect bounds{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + width),
                    ClampToInt32(top + down * tm.height)};
  if (device_cell) *device_cell = LPtoDP(bounds).Normalized();
  return bounds;
}

void Canvas::PaintText(const Rect& device_cell, std::string_view text) {
  if (!HasPixels()) return;
  // The background goes first, since it would otherwise cover the text.
  if (state_.bk_mode == BkMode::kOpaque) FillClipped(device_cell, state_.bk_color, Rop2::kCopyPen);
  if (!DeviceClip().IsEmpty() && !text.empty())
    TextDevice(device_cell, text, RealizeFont(), state_.text_color);
}

void Canvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  const uint32_t align = state_.text_align;
  const bool update_cp = (align & kTaUpdateCp) != 0;
  // With this alignment flag the passed x and y are ignored in favour of the current position.
  const Point reference = update_cp ? state_.position : Point{x, y};
  const double width = MeasureText(text);
  Rect device_cell;
  const Rect bounds = TextCell(reference, align, width, &device_cell);
  if (Records()) Record(rec::Text{reference, std::string(text), bounds, false, Rect{}, 0, std::nullopt});
  PaintText(device_cell, text);
  if (update_cp) {
    const int32_t w = static_cast<int32_t>(std::lround(width));
    const bool centred = (align & kTaCenter) == kTaCenter;
    // The position moves on by the text's width, to the left for right-aligned text, so that the
    // next piece joins on. Centred text leaves it in place.
    if (!centred) state_.position.x += (align & kTaRight) ? -w : w;
  }
}

void Canvas::DrawTextRun(Point top_left, std::string_view text, double width, const Rect& draw_rect,
                         uint32_t format) {
  Rect device_cell;
  const Rect bounds = TextCell(top_left, kTaTop | kTaLeft, width, &device_cell);
  const Rect device_box = LPtoDP(draw_rect).Normalized();
  // Compared in device pixels, where both rectangles are normalised, so the direction of the axes
  // does not matter.
  const bool overflows = Intersect(device_cell, device_box) != device_cell;
  const bool clip = overflows && !(format & kDtNoClip);
  if (Records()) {
    rec::Text item{top_left, std::string(text), bounds, true, draw_rect, format, std::nullopt};
    // The clip goes into the recorded item itself, as the temporary change of state_.clip below is
    // not recorded.
    if (clip) item.clip = draw_rect;
    Record(std::move(item));
  }
  if (!clip) {
    PaintText(device_cell, text);
    return;
  }
  const std::optional<Rect> saved = state_.clip;
  // Narrows the clip for this one run, and the former clip is put back right after painting.
  state_.clip = saved ? Intersect(*saved, device_box) : device_box;
  PaintText(device_cell, text);
  state_.clip = saved;
}

namespace {

// A line is one or more runs: tabs start a new run at the next tab stop.
struct TextRun {
  std::string text;
  // Measured from the start of the line, in logical units like the width.
  double x = 0;
  double width = 0;
};

// The runs of DrawText's lines in the canvas's font; measure gives a text's width.
template <typename Measure>
class TextLayout {
 public:
  // The measuring function is held by reference and must outlive the layout. With tabs on, the tab
  // width must not be 0, as Runs divides by it.
  TextLayout(const Measure& measure, double tab_width, bool tabs)
      : measure_(measure), tab_width_(tab_width), tabs_(tabs) {}

  std::vector<TextRun> Runs(std::string_view line) const {
    std::vector<TextRun> runs(1);
    double x = 0;
    for (size_t i = 0; i < line.size();) {
      if (tabs_ && line[i] == '\t') {
        runs.back().width = measure_(runs.back().text);
        x = runs.back().x + runs.back().width;
        // Goes to the next stop strictly ahead: with stops every 48 units, both 48 and 50 lead to
        // 96.
        x = (std::floor(x / tab_width_) + 1) * tab_width_;
        runs.push_back({{}, x, 0});
        ++i;
        continue;
      }
      const size_t n = Utf8Length(line, i);
      runs.back().text.append(line.substr(i, n));
      i += n;
    }
    runs.back().width = measure_(runs.back().text);
    return runs;
  }

  double Width(std::string_view line) const {
    const std::vector<TextRun> runs = Runs(line);
    // The last run's end is the width of the line, so a tab at the end of the line counts as well.
    return runs.back().x + runs.back().width;
  }

 private:
  const Measure& measure_;
  double tab_width_;
  bool tabs_;
};

// The word at i of a paragraph with the blanks around it: those at the paragraph's start, then
// those following it. Returns where it ends.
size_t WordEnd(const std::string& paragraph, size_t i) {
  const size_t n = paragraph.size();
  // For an index inside the paragraph the end lies at least one character further on, which lets
  // the loop in BreakWords finish.
  size_t end = i;
  while (end < n && paragraph[end] == ' ') ++end;
  while (end < n && paragraph[end] != ' ') ++end;
  while (end < n && paragraph[end] == ' ') ++end;
  return end;
}

// Greedy: words with their following blanks; a word wider than the box stands alone.
template <typename Layout>
void BreakWords(const std::string& paragraph, double box_width, const Layout& layout,
                std::vector<std::string>& lines) {
  std::string current;
  const size_t n = paragraph.size();
  size_t i = 0;
  // The body runs at least once, so an empty paragraph still gives an empty line.
  do {
    const size_t end = WordEnd(paragraph, i);
    const std::string word = paragraph.substr(i, end - i);
    std::string candidate = current + word;
    // Blanks at the end of a line are not measured, so they cannot push the last word onto the
    // next line.
    std::string trimmed = candidate;
    TrimTrailingBlanks(trimmed);
    if (current.empty() || layout.Width(trimmed) <= box_width) {
      current = std::move(candidate);
    } else {
      TrimTrailingBlanks(current);
      lines.push_back(std::move(current));
      current = word;
    }
    i = end;
  } while (i < n);
  TrimTrailingBlanks(current);
  lines.push_back(std::move(current));
}

template <typename Layout>
std::vector<std::string> BreakLines(const std::string& plain, uint32_t format, double box_width,
                                    const Layout& layout) {
  std::vector<std::string> lines;
  // Line breaks in the text are not split here and stay part of the one line.
  if (format & kDtSingleLine) {
    lines.push_back(plain);
    return lines;
  }
  for (std::string& paragraph : SplitParagraphs(plain)) {
    if (format & kDtWordBreak)
      BreakWords(paragraph, box_width, layout, lines);
    else
      lines.push_back(std::move(paragraph));
  }
  return lines;
}

template <typename Layout>
void AddEllipses(std::vector<std::string>& lines, double box_width, const Layout& layout) {
  for (std::string& line : lines) {
    if (layout.Width(line) <= box_width) continue;
    while (!line.empty() && layout.Width(line + "...") > box_width) PopCharacter(line);
    line += "...";
  }
}

// The top of the first line: a single line may be centred or set on the bottom of the box.
int32_t FirstLineTop(const Rect& rect, uint32_t format, int32_t down, int32_t line_height) {
  // For a box from 0 to 40 and a line height of 16, the centred top is 12 and the bottom-aligned
  // one 24. Text of several lines starts at the top whatever the flags say.
  const bool single = (format & kDtSingleLine) != 0;
  if (single && (format & kDtVCenter)) return rect.top + (rect.bottom - rect.top - down * line_height) / 2;
  if (single && (format & kDtBottom)) return rect.bottom - down * line_height;
  return rect.top;
}

double LineLeft(const Rect& rect, uint32_t format, double box_width, double width) {
  // A line wider than its box gets a left edge outside the box, on both sides when centred.
  if (format & kDtCenter) return rect.left + (box_width - width) / 2;
  if (format & kDtRight) return rect.right - width;
  return rect.left;
}

}  // namespace

int32_t Canvas::DrawText(std::string_view text, Rect& rect, uint32_t format) {
  const TextMetrics tm = GetTextMetrics();
  const int32_t line_height = tm.height;
  const bool y_up = ScaleY() < 0;
  const int32_t down = y_up ? -1 : 1;
  const double box_width = static_cast<double>(rect.right) - rect.left;
  const double tab_width = 8.0 * tm.ave_char_width;
  // A font without an average width has no tab stops, so tabs then stay in the text as characters.
  const bool tabs = (format & kDtExpandTabs) != 0 && tab_width > 0;

  const std::string plain = (format & kDtNoPrefix) ? std::string(text) : StripPrefixes(text);
  const auto measure = [this](std::string_view s) { return MeasureText(s); };
  const TextLayout layout(measure, tab_width, tabs);

  std::vector<std::string> lines = BreakLines(plain, format, box_width, layout);
  // Shortening comes after the line breaking and before the measuring, so a calculated box fits
  // the shortened lines.
  if (format & kDtEndEllipsis) AddEllipses(lines, box_width, layout);

  const int32_t count = static_cast<int32_t>(lines.size());
  const int32_t total = count * line_height;
  if (plain.empty() && (format & kDtCalcRect)) {
    rect.right = rect.left;
    rect.bottom = rect.top;
    return 0;
  }
  // Measures only: the right and bottom of the caller's rectangle are changed, and nothing is
  // drawn or recorded. Where y grows upwards the bottom lies below the top by a negative step.
  if (format & kDtCalcRect) {
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, layout.Width(line));
    rect.right = rect.left + static_cast<int32_t>(std::lround(widest));
    rect.bottom = rect.top + down * total;
    return total;
  }
  if (plain.empty()) return 0;

  int32_t y = FirstLineTop(rect, format, down, line_height);
  for (const std::string& line : lines) {
    const std::vector<TextRun> runs = layout.Runs(line);
    // Alignment uses the width of the whole line, so its tabbed runs move together.
    const double x = LineLeft(rect, format, box_width, runs.back().x + runs.back().width);
    for (const TextRun& run : runs) {
      if (run.text.empty()) continue;
      const Point at{static_cast<int32_t>(std::floor(x + run.x + 0.5)), y};
      DrawTextRun(at, run.text, run.width, rect, format);
    }
    y += down * line_height;
  }
  const bool single = (format & kDtSingleLine) != 0;
  // For a centred or bottom-aligned line the result reaches from the top of the box to the end of
  // the line: 28 for a line of 16 centred in a box of 40.
  if (single && (format & (kDtVCenter | kDtBottom))) return std::abs(y - rect.top);
  return total;
}

// Block transfers

bool Canvas::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Canvas* source,
                        int32_t src_x, int32_t src_y, int32_t src_width, int32_t src_height, uint32_t rop) {
  // A transfer that needs a source but has none fails before it is recorded.
  if (RopUsesSource(rop) && source == nullptr) return false;
  const Rect dest{x, y, x + width, y + height};
  const Rect src{src_x, src_y, src_x + src_width, src_y + src_height};
  if (Records()) {
    rec::BitBlt item{dest, src, rop, std::nullopt};
    // The source is captured now, as it may be redrawn before the recording is played.
    if (RopUsesSource(rop)) item.source = source->Snapshot();
    Record(std::move(item));
  }
  // With a null brush, an operation that needs the pattern draws nothing but still counts as done.
  if (RopUsesPattern(rop) && state_.brush.style == BrushStyle::kNull) return true;
  if (DeviceClip().IsEmpty()) return true;
  // A negative size flips its rectangle. When both are negative the flips cancel out. This has to
  // be read from the sizes before Normalized removes the signs.
  const bool mirror_x = (width < 0) != (src_width < 0);
  const bool mirror_y = (height < 0) != (src_height < 0);
  // The source rectangle goes through the source's own mapping, which may differ from this
  // canvas's.
  const Rect source_device = RopUsesSource(rop) ? source->LPtoDP(src).Normalized() : Rect{};
  BlitDevice(LPtoDP(dest).Normalized(), RopUsesSource(rop) ? source : nullptr, source_device, mirror_x,
             mirror_y, rop, state_.brush.color);
  return true;
}

bool Canvas::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const Canvas* source, int32_t src_x,
                    int32_t src_y, uint32_t rop) {
  return StretchBlt(x, y, width, height, source, src_x, src_y, width, height, rop);
}

bool Canvas::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
  // There is no source here, so operations that read one are refused.
  if (RopUsesSource(rop)) return false;
  const Rect dest{x, y, x + width, y + height};
  if (Records()) Record(rec::PatBlt{dest, rop});
  if (RopUsesPattern(rop) && state_.brush.style == BrushStyle::kNull) return true;
  if (DeviceClip().IsEmpty()) return true;
  BlitDevice(LPtoDP(dest).Normalized(), nullptr, Rect{}, false, false, rop, state_.brush.color);
  return true;
}

void Canvas::DrawBitmap(const Rect& dest, const Bitmap& bitmap, const Rect& source, uint32_t rop) {
  // A recording gets its own copy of the picture, since the caller's may be gone when it is
  // played.
  if (Records()) Record(rec::DrawBitmap{dest, source, rop, std::make_shared<const Bitmap>(bitmap)});
  PaintBitmap(dest, bitmap, source, rop);
}

void Canvas::DrawBitmap(const Rect& dest, std::shared_ptr<const Bitmap> bitmap, const Rect& source,
                        uint32_t rop) {
  if (!bitmap) return;
  // Shares the picture with the recording instead of copying it, which suits large pictures drawn
  // repeatedly.
  if (Records()) Record(rec::DrawBitmap{dest, source, rop, bitmap});
  PaintBitmap(dest, *bitmap, source, rop);
}

void Canvas::PaintBitmap(const Rect& dest, const Bitmap& bitmap, const Rect& source, uint32_t rop) {
  if (RopUsesPattern(rop) && state_.brush.style == BrushStyle::kNull) return;
  if (DeviceClip().IsEmpty() || bitmap.IsEmpty()) return;
  const bool mirror_x = (dest.Width() < 0) != (source.Width() < 0);
  const bool mirror_y = (dest.Height() < 0) != (source.Height() < 0);
  // The source rectangle is in pixels of the bitmap and is not mapped; only the destination is in
  // logical units.
  BitmapDevice(LPtoDP(dest).Normalized(), bitmap, source.Normalized(), mirror_x, mirror_y, rop,
               state_.brush.color);
}

void Canvas::Comment(std::string_view text) {
  if (Records()) Record(rec::Comment{std::string(text)});
}

// Gives the size of the device with a null picture, so a reader of the recording must be ready for
// a source without pixels.
rec::BlitSource Canvas::Snapshot() const { return {{device_.width_px, device_.height_px}, nullptr}; }

}  // namespace gfx
