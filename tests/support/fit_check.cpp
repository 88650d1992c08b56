#include "support/fit_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/display_list.h"
#include "gfx/geometry.h"
#include "gfx/recording_canvas.h"

namespace testsupport {

namespace fitcheck {

struct DrawnText {
  std::string text;
  gfx::Rect bounds;               // normalised
  gfx::Rect visible;              // normalised: bounds cut to the record's clip and the program's clip
  size_t line = 0;                // 1-based
  std::optional<gfx::Rect> cell;  // normalised, the rectangle of a DrawText
  bool excused = false;           // one of the exceptions; looked up once, a page compares texts in pairs
};

// "*" stands for any run of characters.
bool MatchesPattern(std::string_view pattern, std::string_view value) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == value;
  if (!value.starts_with(pattern.substr(0, star))) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (size_t from = star; from <= value.size(); ++from)
    if (MatchesPattern(rest, value.substr(from))) return true;
  return false;
}

bool Excused(std::string_view golden, std::string_view text) {
  const auto matches = [&](const FitException& e) {
    return MatchesPattern(e.golden, golden) && MatchesPattern(e.text, text);
  };
  return std::any_of(std::begin(kFitExceptions), std::end(kFitExceptions), matches) ||
         std::any_of(std::begin(kFitKnownFailures), std::end(kFitKnownFailures), matches);
}

bool ReadInts(std::string_view& s, int32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    const char* begin = s.data();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin) return false;
    out[i] = static_cast<int32_t>(value);
    s.remove_prefix(static_cast<size_t>(end - begin));
    if (i + 1 < count) {
      if (s.empty() || s.front() != ',') return false;
      s.remove_prefix(1);
    }
  }
  return true;
}

bool ReadRect(std::string_view& s, gfx::Rect& r) {
  int32_t v[4];
  if (!ReadInts(s, v, 4)) return false;
  r = {v[0], v[1], v[2], v[3]};
  return true;
}

bool Skip(std::string_view& s, std::string_view word) {
  if (!s.starts_with(word)) return false;
  s.remove_prefix(word.size());
  return true;
}

bool ReadQuoted(std::string_view& s, std::string& out) {
  if (!Skip(s, "\"")) return false;
  out.clear();
  while (!s.empty()) {
    const char c = s.front();
    s.remove_prefix(1);
    if (c == '"') return true;
    if (c == '\\' && !s.empty()) {
      const char e = s.front();
      s.remove_prefix(1);
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      continue;
    }
    out += c;
  }
  return false;
}

bool ParseText(std::string_view s, std::string& text, gfx::Rect& bounds, std::optional<gfx::Rect>& clip,
               std::optional<gfx::Rect>& cell) {
  gfx::Rect drawn_in;
  int32_t point[2];
  clip.reset();
  cell.reset();
  if (Skip(s, "DrawText ")) {
    if (!ReadRect(s, drawn_in)) return false;
    cell = drawn_in;
    const size_t quote = s.find('"');
    if (quote == std::string_view::npos) return false;
    s.remove_prefix(quote);
    if (!ReadQuoted(s, text) || !Skip(s, " at ") || !ReadInts(s, point, 2)) return false;
  } else if (Skip(s, "TextOut ")) {
    if (!ReadInts(s, point, 2) || !Skip(s, " ") || !ReadQuoted(s, text)) return false;
  } else {
    return false;
  }
  if (!Skip(s, " [") || !ReadRect(s, bounds) || !Skip(s, "]")) return false;
  if (Skip(s, " clip ")) {
    gfx::Rect c;
    if (!ReadRect(s, c)) return false;
    clip = c.Normalized();
  }
  return true;
}

// Follows the records that move the mapping or the clip, so that a text's logical rectangle can
// be cut by the clip the program had set. The device is fine-grained so that metric mappings keep
// their logical units through the round trip.
class ClipTracker {
 public:
  ClipTracker() { Reset(); }
  void Reset() {
    gfx::DeviceInfo device;
    device.width_px = 1 << 24;
    device.height_px = 1 << 24;
    device.dpi_x = 2400;
    device.dpi_y = 2400;
    canvas_ = std::make_unique<gfx::RecordingCanvas>(device);
    clipped_ = false;
  }
  // True when the line was a mapping or clip record.
  bool Follow(std::string_view s) { return FollowMapping(s) || FollowClip(s); }
  // The program's clip in logical units, none when it has set none.
  std::optional<gfx::Rect> Clip() const {
    if (!clipped_) return std::nullopt;
    return canvas_->GetClipBox().Normalized();
  }
  // The mapping in effect, to bring texts and lines of different mappings together.
  const gfx::Canvas& Mapping() const { return *canvas_; }

 private:
  bool FollowMapping(std::string_view s) {
    int32_t v[2];
    if (Skip(s, "SetMapMode ")) {
      for (int mode = 1; mode <= 8; ++mode) {
        const auto m = static_cast<gfx::MapMode>(mode);
        if (gfx::ToString(gfx::rec::SetMapMode{m}) == "SetMapMode " + std::string(s)) canvas_->SetMapMode(m);
      }
    } else if (Skip(s, "SetWindowOrg ") && ReadInts(s, v, 2)) {
      canvas_->SetWindowOrg(v[0], v[1]);
    } else if (Skip(s, "SetWindowExt ") && ReadInts(s, v, 2)) {
      canvas_->SetWindowExt(v[0], v[1]);
    } else if (Skip(s, "SetViewportOrg ") && ReadInts(s, v, 2)) {
      canvas_->SetViewportOrg(v[0], v[1]);
    } else if (Skip(s, "SetViewportExt ") && ReadInts(s, v, 2)) {
      canvas_->SetViewportExt(v[0], v[1]);
    } else if (Skip(s, "SetPageScale ") && ReadInts(s, v, 1)) {
      canvas_->SetPageScale(v[0]);
    } else {
      return false;
    }
    return true;
  }

  bool FollowClip(std::string_view s) {
    int32_t v[4];
    if (s == "SaveDC") {
      canvas_->SaveDC();
      saved_.push_back(clipped_);
    } else if (Skip(s, "RestoreDC ") && ReadInts(s, v, 1)) {
      canvas_->RestoreDC(v[0]);
      const int level = v[0] < 0 ? static_cast<int>(saved_.size()) + v[0] : v[0] - 1;
      if (level >= 0 && level < static_cast<int>(saved_.size())) {
        clipped_ = saved_[static_cast<size_t>(level)];
        saved_.resize(static_cast<size_t>(level));
      }
    } else if (Skip(s, "IntersectClipRect ") && ReadInts(s, v, 4)) {
      canvas_->IntersectClipRect({v[0], v[1], v[2], v[3]});
      clipped_ = true;
    } else if (Skip(s, "SelectClipRect ")) {
      if (s == "none") {
        canvas_->SelectClipRect(std::nullopt);
        clipped_ = false;
      } else if (ReadInts(s, v, 4)) {
        canvas_->SelectClipRect(gfx::Rect{v[0], v[1], v[2], v[3]});
        clipped_ = true;
      }
    } else {
      return false;
    }
    return true;
  }

  std::unique_ptr<gfx::RecordingCanvas> canvas_;
  bool clipped_ = false;
  std::vector<bool> saved_;
};

std::string RectText(const gfx::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Whether the clip cuts into the letters: a sliver of the cell may go (a tenth of its height on
// either side for the side bearings unless the whole width counts, a fifth above for the leading,
// a quarter below for the descent).
bool Cut(const DrawnText& t, FitRule rule) {
  const int32_t h = t.bounds.Height();
  if (t.visible.IsEmpty()) return true;
  const gfx::Rect& b = t.bounds;
  const gfx::Rect& v = t.visible;
  const int32_t across = rule == FitRule::kWholeWidth ? 0 : h;
  return (v.left - b.left) * 10 > across || (b.right - v.right) * 10 > across || (v.top - b.top) * 5 > h ||
         (b.bottom - v.bottom) * 4 > h;
}

bool EdgeSpace(std::string_view text) { return !text.empty() && (text.front() == ' ' || text.back() == ' '); }

// Two cells may share a sliver (a tenth of the height across, a quarter of it up and down); a
// space at a text's edge may lie under its neighbour.
bool Overlap(const DrawnText& a, const DrawnText& b) {
  const gfx::Rect both = gfx::Intersect(a.visible, b.visible);
  if (both.IsEmpty()) return false;
  const int32_t h = std::min(a.bounds.Height(), b.bounds.Height());
  const int32_t across = EdgeSpace(a.text) || EdgeSpace(b.text) ? 3 : 10;
  return both.Width() * across > h && both.Height() * 4 > h;
}

// A ruled line, straight across or straight down, in device units of the tracker: the stroke's
// middle from one end to the other and the pen's width. Slanted segments are curves, not rules.
struct RuledLine {
  gfx::Point from;
  gfx::Point to;
  gfx::Rect span;  // from and to, normalised
  int32_t width = 1;
  std::pair<gfx::Point, gfx::Point> logical;  // as recorded, for the message
  size_t line = 0;                            // 1-based
};

// The ends as recorded, for a message.
std::string LogicalText(const RuledLine& r) {
  return std::to_string(r.logical.first.x) + "," + std::to_string(r.logical.first.y) + "-" +
         std::to_string(r.logical.second.x) + "," + std::to_string(r.logical.second.y);
}

// Follows the pen and the current position, and turns line records into ruled lines.
class RuleTracker {
 public:
  void Reset() {
    pen_width_ = 0;
    pen_drawn_ = true;
    at_ = {};
    saved_.clear();
  }
  // Appends the ruled lines the record draws; true when it was a pen or line record.
  bool Follow(std::string_view s, size_t line, const gfx::Canvas& mapping, std::vector<RuledLine>& out) {
    int32_t v[4];
    if (Skip(s, "SelectPen ")) {
      const size_t space = s.find(' ');
      const std::string_view style = s.substr(0, space);
      pen_drawn_ = style != "null";
      if (space == std::string_view::npos) return true;
      s.remove_prefix(space + 1);
      pen_width_ = ReadInts(s, v, 1) ? v[0] : 0;
    } else if (s == "SaveDC") {
      saved_.push_back({pen_width_, pen_drawn_});
      return false;
    } else if (Skip(s, "RestoreDC ") && ReadInts(s, v, 1)) {
      const int level = v[0] < 0 ? static_cast<int>(saved_.size()) + v[0] : v[0] - 1;
      if (level >= 0 && level < static_cast<int>(saved_.size())) {
        pen_width_ = saved_[static_cast<size_t>(level)].first;
        pen_drawn_ = saved_[static_cast<size_t>(level)].second;
        saved_.resize(static_cast<size_t>(level));
      }
      return false;
    } else if (Skip(s, "MoveTo ") && ReadInts(s, v, 2)) {
      at_ = {v[0], v[1]};
    } else if (Skip(s, "LineTo ") && ReadInts(s, v, 2)) {
      Add({at_, {v[0], v[1]}}, line, mapping, out);
      at_ = {v[0], v[1]};
    } else if (Skip(s, "Rectangle ") && ReadInts(s, v, 4)) {
      const gfx::Point corners[] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
      for (int i = 0; i < 4; ++i) Add({corners[i], corners[(i + 1) % 4]}, line, mapping, out);
    } else {
      return false;
    }
    return true;
  }

 private:
  void Add(std::pair<gfx::Point, gfx::Point> ends, size_t line, const gfx::Canvas& mapping,
           std::vector<RuledLine>& out) const {
    if (!pen_drawn_ || (ends.first.x != ends.second.x && ends.first.y != ends.second.y)) return;
    RuledLine r;
    r.from = mapping.LPtoDP(ends.first);
    r.to = mapping.LPtoDP(ends.second);
    // A pen of width 0 draws one device unit, whatever the mapping.
    const gfx::Rect across = mapping.LPtoDP(gfx::Rect{0, 0, pen_width_, pen_width_}).Normalized();
    r.width = std::max<int32_t>(1, std::max(across.Width(), across.Height()));
    r.span = gfx::Rect{r.from.x, r.from.y, r.to.x, r.to.y}.Normalized();
    r.logical = ends;
    r.line = line;
    out.push_back(std::move(r));
  }

  int32_t pen_width_ = 0;
  bool pen_drawn_ = true;
  gfx::Point at_;
  std::vector<std::pair<int32_t, bool>> saved_;
};

// Whether a ruled line is one of a cell's lines: it runs along one of the cell's sides, over the
// whole of that side, give or take the pen and the rounding of a metric mapping to twips.
bool Borders(const gfx::Rect& cell, const RuledLine& r) {
  const gfx::Rect& span = r.span;
  const int32_t near = r.width + 4;
  const auto along = [near](int32_t at, int32_t side) { return std::abs(at - side) <= near; };
  if (span.left == span.right)
    return (along(span.left, cell.left) || along(span.left, cell.right)) && span.top <= cell.top + near &&
           span.bottom >= cell.bottom - near;
  return (along(span.top, cell.top) || along(span.top, cell.bottom)) && span.left <= cell.left + near &&
         span.right >= cell.right - near;
}

// Whether a text's device box lies too close to a ruled line: across a line, a pen's width of
// paper beside its stroke; along it, the stroke may cross the slivers of the box that hold the
// leading (a fifth at the top) and the descent (a quarter at the bottom), as a clip may.
bool Touches(const gfx::Rect& box, const RuledLine& r) {
  const gfx::Rect& span = r.span;
  const int32_t half = (r.width + 1) / 2;
  if (span.left == span.right) {
    if (span.top >= box.bottom || span.bottom <= box.top) return false;
    return span.left - half - r.width < box.right && span.left + half + r.width > box.left;
  }
  if (span.left >= box.right || span.right <= box.left) return false;
  const int32_t h = box.Height();
  return span.top - half < box.bottom - h / 4 && span.top + half > box.top + h / 5;
}

// A page's ruled lines by where they run, so that a text meets only those near its cell's sides: a
// page of ECG paper holds thousands.
class RuleIndex {
 public:
  explicit RuleIndex(const std::vector<RuledLine>& ruled) : ruled_(ruled) {
    for (size_t i = 0; i < ruled.size(); ++i) {
      const gfx::Rect& span = ruled[i].span;
      if (span.left == span.right)
        down_.emplace_back(span.left, i);
      else
        across_.emplace_back(span.top, i);
      reach_ = std::max(reach_, ruled[i].width + 4);
    }
    std::sort(down_.begin(), down_.end());
    std::sort(across_.begin(), across_.end());
  }
  // The first line drawn that is one of the cell's lines and touches box, as Borders and Touches
  // judge; none when there is none.
  const RuledLine* FirstTouching(const gfx::Rect& cell, const gfx::Rect& box) const {
    std::vector<size_t> near;
    Near(down_, cell.left, near);
    Near(down_, cell.right, near);
    Near(across_, cell.top, near);
    Near(across_, cell.bottom, near);
    std::sort(near.begin(), near.end());
    for (const size_t i : near)
      if (Borders(cell, ruled_[i]) && Touches(box, ruled_[i])) return &ruled_[i];
    return nullptr;
  }

 private:
  using Entry = std::pair<int32_t, size_t>;  // where the line runs, its index
  // Lines running within the widest reach of side: Borders takes none further away.
  void Near(const std::vector<Entry>& lines, int32_t side, std::vector<size_t>& out) const {
    auto it = std::lower_bound(lines.begin(), lines.end(), Entry{side - reach_, 0});
    for (; it != lines.end() && it->first <= side + reach_; ++it) out.push_back(it->second);
  }

  const std::vector<RuledLine>& ruled_;
  std::vector<Entry> down_;
  std::vector<Entry> across_;
  int32_t reach_ = 0;
};

// Two texts side by side touch when no paper is left between their boxes.
bool TouchesNeighbour(const DrawnText& a, const DrawnText& b) {
  if (EdgeSpace(a.text) || EdgeSpace(b.text)) return false;
  const int32_t h = std::min(a.bounds.Height(), b.bounds.Height());
  const int32_t down = std::min(a.visible.bottom, b.visible.bottom) - std::max(a.visible.top, b.visible.top);
  const int32_t gap = std::max(a.visible.left, b.visible.left) - std::min(a.visible.right, b.visible.right);
  return down * 4 > h && gap <= 0;
}

bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

// One pass over a golden's lines: the texts of a group (one mapping) are compared in pairs, those
// of a page (or window) with its ruled lines.
class FitScan {
 public:
  FitScan(std::string_view golden, FitRule rule)
      : golden_(golden), rule_(rule), clear_of_lines_(rule == FitRule::kClearOfLines) {
    rules_.Reset();
  }

  std::vector<std::string> Run(const std::vector<std::string>& lines) {
    for (size_t n = 0; n < lines.size(); ++n) Line(lines[n], n + 1);
    CloseGroup();
    ClosePage();
    return std::move(problems_);
  }

 private:
  void Line(const std::string& line, size_t number) {
    if (line.starts_with("== ") || line.starts_with("-- ")) {
      CloseGroup();
      ClosePage();
      tracker_.Reset();
      rules_.Reset();
      return;
    }
    if (clear_of_lines_ && rules_.Follow(line, number, tracker_.Mapping(), ruled_)) return;
    if (tracker_.Follow(line)) {
      // A new mapping starts a new set of coordinates.
      if (line.starts_with("Set")) CloseGroup();
      return;
    }
    Text(line, number);
  }

  void Text(const std::string& line, size_t number) {
    DrawnText t;
    std::optional<gfx::Rect> clip;
    std::optional<gfx::Rect> cell;
    if (!ParseText(line, t.text, t.bounds, clip, cell)) return;
    t.line = number;
    t.bounds = t.bounds.Normalized();
    if (Blank(t.text) || t.bounds.IsEmpty()) return;
    t.visible = t.bounds;
    if (clip) t.visible = gfx::Intersect(t.visible, *clip);
    if (const std::optional<gfx::Rect> program = tracker_.Clip())
      t.visible = gfx::Intersect(t.visible, *program);
    // A text wholly outside the clip is not drawn at all: the part chose not to show it.
    const bool hidden = t.visible.IsEmpty() && !clip;
    if (hidden) return;
    t.excused = Excused(golden_, t.text);
    // A rectangle drawn right to left or empty lays out no width to hold the text to.
    const bool whole_cell = rule_ == FitRule::kWholeWidth && cell && cell->right > cell->left;
    if (whole_cell) {
      // Only the sides: a glyph box may stand over the rectangle's height without cutting anything.
      const gfx::Rect sides = cell->Normalized();
      t.visible = gfx::Intersect(t.visible, {sides.left, t.visible.top, sides.right, t.visible.bottom});
    }
    if (Cut(t, rule_) && !t.excused) {
      const std::optional<gfx::Rect> by = clip ? clip : whole_cell ? cell : std::nullopt;
      problems_.push_back("\"" + t.text + "\" [" + RectText(t.bounds) + "] (line " + std::to_string(t.line) +
                          ") is cut to [" + RectText(t.visible) + "]" +
                          (by ? " by its cell " + RectText(*by) : std::string(" by the clip")));
    }
    if (clear_of_lines_ && !t.visible.IsEmpty()) {
      DrawnText on_device = t;
      on_device.visible = tracker_.Mapping().LPtoDP(t.visible).Normalized();
      if (cell) on_device.cell = tracker_.Mapping().LPtoDP(*cell).Normalized();
      placed_.push_back(std::move(on_device));
    }
    group_.push_back(std::move(t));
  }

  void ClosePage() {
    const RuleIndex index(ruled_);
    for (const DrawnText& t : placed_) {
      if (!t.cell || t.excused) continue;
      if (const RuledLine* r = index.FirstTouching(*t.cell, t.visible))
        problems_.push_back("\"" + t.text + "\" (line " + std::to_string(t.line) + ") touches the line " +
                            LogicalText(*r) + " (line " + std::to_string(r->line) + ")");
    }
    placed_.clear();
    ruled_.clear();
  }

  void CloseGroup() {
    for (size_t i = 0; i < group_.size(); ++i)
      for (size_t j = i + 1; j < group_.size(); ++j) Pair(group_[i], group_[j]);
    group_.clear();
  }

  void Pair(const DrawnText& a, const DrawnText& b) {
    // A text drawn twice in the same place (a repaint, a shadow) is one text.
    if (a.text == b.text && a.bounds == b.bounds) return;
    if (a.excused || b.excused) return;
    const char* fault = Overlap(a, b)                               ? ") runs into \""
                        : clear_of_lines_ && TouchesNeighbour(a, b) ? ") touches \""
                                                                    : nullptr;
    if (fault == nullptr) return;
    problems_.push_back("\"" + a.text + "\" [" + RectText(a.bounds) + "] (line " + std::to_string(a.line) +
                        fault + b.text + "\" [" + RectText(b.bounds) + "] (line " + std::to_string(b.line) +
                        ")");
  }

  std::string_view golden_;
  FitRule rule_;
  bool clear_of_lines_;
  std::vector<std::string> problems_;
  std::vector<DrawnText> group_;
  ClipTracker tracker_;
  RuleTracker rules_;
  // Per page (or window), in device units: the texts and the ruled lines.
  std::vector<DrawnText> placed_;
  std::vector<RuledLine> ruled_;
};

}  // namespace fitcheck

std::vector<std::string> TextFitProblems(std::string_view golden, const std::vector<std::string>& lines,
                                         FitRule rule) {
  return fitcheck::FitScan(golden, rule).Run(lines);
}

}  // namespace testsupport
