/*
 * Draws a plot's background, clip, mesh and axes as page content, and chooses the calendar steps
 * of time scales. Mesh lines, ticks and labels take their values from the same three walkers:
 * ForLogValues, ForTimeSteps and ForLinearValues. An axis is created, adjusted through the setters
 * and then drawn by tvk_drawAxis, which rotates the coordinates along the axis and draws line,
 * ticks, labels and title in that order. The title comes last because its distance depends on the
 * labels' outer edge. Time values are days counted from the start time.
 */
#include "reports/pdf/plot_axis.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "reports/pdf/content_operators.h"
#include "reports/pdf/pdf_fonts.h"
#include "reports/pdf/pdf_format.h"
#include "reports/pdf/pdf_state.h"
#include "reports/pdf/pdf_utils.h"

namespace {

using platform::LocalDateTime;

constexpr double kAxisDegToRad = 0.017453292522222223;
// Stretches an upper limit by 0.01 percent, so that a last value which rounding puts just past it
// is still drawn.
constexpr double kTolerance = 1.0001;
// No axis needs more lines than this; it bounds a caller's unlucky step.
constexpr int kMaxSteps = 100000;

struct StepRow {
  double days;
  int minor_unit, minor_count, major_unit, major_count;
};
// Rows must stay in ascending order of days, as the first row that reaches the span wins. A span
// of 30 days passes over 21.5 and takes the 42 row: minor steps of 1 day, major steps of 10 days.
constexpr StepRow kSteps[] = {
    {0.042, tvk_kMinutes, 1, tvk_kMinutes, 10}, {0.084, tvk_kMinutes, 10, tvk_kHours, 1},
    {0.51, tvk_kMinutes, 30, tvk_kHours, 1},    {1.1, tvk_kHours, 1, tvk_kHours, 6},
    {8, tvk_kHours, 6, tvk_kDays, 1},           {12.5, tvk_kHours, 12, tvk_kDays, 1},
    {21.5, tvk_kHours, 12, tvk_kDays, 5},       {42, tvk_kDays, 1, tvk_kDays, 10},
    {190, tvk_kDays, 10, tvk_kMonths, 1},       {367, tvk_kMonths, 1, tvk_kMonths, 3},
    {735, tvk_kMonths, 1, tvk_kMonths, 6},      {2193, tvk_kMonths, 6, tvk_kYears, 1},
    {7306, tvk_kYears, 1, tvk_kYears, 5},       {21916, tvk_kYears, 1, tvk_kYears, 10},
    {54788, tvk_kYears, 5, tvk_kYears, 10}};

// Points at the dash and colour of the plot domain, so it must not outlive that domain.
struct LineStyle {
  double width;
  const std::string* dash;
  const std::array<double, 3>* rgb;
};

void StyledLine(const LineStyle& style, double x0, double y0, double x1, double y1) {
  // The style is set before the path begins, since PDF does not allow such changes between
  // building a path and painting it.
  tvk_setLineWidth(style.width);
  tvk_setDash(*style.dash);
  tvk_setRgbStroke((*style.rgb)[0], (*style.rgb)[1], (*style.rgb)[2]);
  tvk_moveTo(x0, y0);
  tvk_lineTo(x1, y1);
  tvk_stroke();
}

// Calls f(value, is_major) for the values of a logarithmic scale: i × 10^p from the decade of
// min up to max.
void ForLogValues(double min, double max, const std::function<void(double, int)>& f) {
  if (min <= 0 || max <= 0) return;
  int p = static_cast<int>(std::floor(std::log10(min)));
  // The small addend keeps a quotient that rounding leaves just under a whole number from losing a
  // step. From 20 to 300 the walk starts at p = 1, i = 2 and gives 20, 30 ... 90, 100, 200, 300.
  int i = static_cast<int>(std::floor(min / std::pow(10.0, p) + 1e-9));
  for (int n = 0; n < kMaxSteps; ++n) {
    const double v = i * std::pow(10.0, p);
    if (v > max * kTolerance) break;
    // f gets the leading digit 1 to 9, not a yes/no flag: callers take 1 as major or look the
    // digit up in a mask.
    f(v, i);
    if (++i > 9) {
      i = 1;
      ++p;
    }
  }
}

// Calls f(days) for each calendar step from start while within max days.
void ForTimeSteps(const LocalDateTime& start, double max, int unit, int count,
                  const std::function<void(double, const LocalDateTime&)>& f) {
  LocalDateTime t = tvk_normalizeTime(start);
  double days = 0;
  for (int n = 0; n < kMaxSteps && days <= max * kTolerance; ++n) {
    f(days, t);
    // This moves t forward and measures again from the start, so days is not a running sum and
    // months and years keep their real lengths.
    days = tvk_addTime(start, t, unit, count);
  }
}

void ForLinearValues(double first, double step, double min, double max,
                     const std::function<void(double)>& f) {
  // A step of zero or less would never pass the limit, so it draws nothing.
  if (step <= 0) return;
  // The tolerance keeps the last value that rounding puts a hair beyond the maximum.
  const double slack = std::fabs(max - min) * 1e-9;
  // With max = 0 the first term vanishes, and the slack taken from the range still leaves some
  // tolerance.
  const double limit = max + std::max(std::fabs(max) * (kTolerance - 1), slack);
  const double floor_value = min - slack;
  for (int k = 0; k < kMaxSteps; ++k) {
    // Multiplying instead of adding up keeps rounding errors from growing along the axis.
    const double v = first + k * step;
    if (v > limit) break;
    if (v >= floor_value) f(v);
  }
}

void MeshAxis(const tvk_PlotDomain& d, int axis) {
  const bool is_x = axis == 0;
  const int kind = is_x ? d.x_kind : d.y_kind;
  const double min = is_x ? d.x_min : d.y_min;
  const double max = is_x ? d.x_max : d.y_max;
  const LineStyle major{d.major_width, &d.major_dash, &d.major_rgb};
  const LineStyle minor{d.minor_width, &d.minor_dash, &d.minor_rgb};
  auto line = [&](double v, const LineStyle& style) {
    if (is_x) {
      const double x = tvk_mapXIn(d, v);
      StyledLine(style, x, d.y, x, d.y + d.height);
    } else {
      const double y = tvk_mapYIn(d, v);
      StyledLine(style, d.x, y, d.x + d.width, y);
    }
  };
  const tvk_MeshAxis& m = d.mesh[axis];
  if (kind == tvk_kLogarithmic) {
    ForLogValues(min, max, [&](double v, int i) { line(v, i == 1 ? major : minor); });
  } else if (kind == tvk_kTime && is_x) {
    const tvk_TimeSteps steps = tvk_timeSteps(max);
    ForTimeSteps(d.start_time, max, steps.minor_unit, steps.minor_count,
                 [&](double days, const LocalDateTime&) { line(days, minor); });
    // Major lines are drawn after the minor ones so that they lie on top where both fall on the
    // same value.
    ForTimeSteps(d.start_time, max, steps.major_unit, steps.major_count,
                 [&](double days, const LocalDateTime&) { line(days, major); });
  } else {
    // A time kind on the y axis also ends up here and gets evenly spaced lines.
    ForLinearValues(m.first_minor, m.minor_step, min, max, [&](double v) { line(v, minor); });
    ForLinearValues(m.first_major, m.major_step, min, max, [&](double v) { line(v, major); });
  }
}

// A label format must hold exactly one floating conversion and nothing that reads an argument.
bool ValidLabelFormat(std::string_view format) {
  // The format later goes to a printf-style call with a single double. A second conversion, a "*"
  // width or a type such as %d would read an argument that is missing or of another type. "%.1f
  // %%" passes; "%d", "%*f" and a lone "%" at the end fail.
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) return false;
    if (format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0123456789.").find(format[i]) != std::string_view::npos)
      ++i;
    if (i >= format.size() || std::string_view("feEgG").find(format[i]) == std::string_view::npos)
      return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string FormatLabel(const std::string& format, double value) {
  // The format was checked to hold one floating conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  return tvk_format(format.c_str(), value);
#pragma GCC diagnostic pop
}

// The fields of the label before. The starting 99s match no real minute, hour, day or month, so
// the first label on an axis also shows the larger unit.
struct TimeLabelState {
  int minute = 99, hour = 99, day = 99, month = 99, year = 0;
};

std::string MonthName(int month) {
  const auto& names = tvk_doc().month_names;
  // Without a full set of twelve names the month's number stands in.
  return month >= 1 && month <= 12 && names.size() == 12 ? names[month - 1] : std::to_string(month);
}

// A day's number; its month's name (or number) where the month changes; none past the 29th.
std::string DayLabel(const tvk_Axis& axis, const LocalDateTime& t, const TimeLabelState& prev) {
  // At 10-day steps the 30th lies only a day or two before the next month's 1st, so leaving out
  // its text keeps the two labels apart.
  if (prev.month == t.month) return t.day <= 29 ? tvk_format("%d", t.day) : std::string();
  return axis.month_names ? tvk_format("%s %d", MonthName(t.month).c_str(), t.day)
                          : tvk_format("%d/%d", t.month, t.day);
}

// A month's name (or number); with its year where the year changes.
std::string MonthLabel(const tvk_Axis& axis, const LocalDateTime& t, const TimeLabelState& prev) {
  if (prev.year == t.year) return axis.month_names ? MonthName(t.month) : tvk_format("%d", t.month);
  const std::string year = tvk_yearText(t.year, axis.two_digit_years);
  return axis.month_names ? tvk_format("%s %s", MonthName(t.month).c_str(), year.c_str())
                          : tvk_format("%d/%s", t.month, year.c_str());
}

std::string TimeLabel(const tvk_Axis& axis, int unit, const LocalDateTime& t, TimeLabelState& prev) {
  std::string text;
  switch (unit) {
    case tvk_kSeconds:
      text = prev.minute == t.minute ? tvk_format("%d", t.second) : tvk_format("%d:%d", t.minute, t.second);
      break;
    case tvk_kMinutes:
      // The larger unit appears only where it changes: after 8:50 the next ten-minute label is
      // "9:0", then "10". Numbers are not padded.
      text = prev.hour == t.hour ? tvk_format("%d", t.minute) : tvk_format("%d:%d", t.hour, t.minute);
      break;
    case tvk_kHours:
      text = prev.day == t.day ? tvk_format("%d", t.hour) : tvk_format("%d [%d]", t.hour, t.day);
      break;
    case tvk_kDays:
      text = DayLabel(axis, t, prev);
      break;
    case tvk_kMonths:
      text = MonthLabel(axis, t, prev);
      break;
    default:
      text = tvk_yearText(t.year, axis.two_digit_years);
      break;
  }
  // Updated even when the text is empty, so the next label is compared with its direct
  // predecessor.
  prev = {t.minute, t.hour, t.day, t.month, t.year};
  return text;
}

// Rounds a time down to a multiple of count in unit, clearing the smaller fields.
LocalDateTime AlignDown(LocalDateTime t, int unit, int count) {
  t = tvk_normalizeTime(t);
  // The base is the field's lowest value. Months count from 1, so month 8 with count 3 gives (8 -
  // 1) / 3 * 3 + 1 = 7, the start of its quarter.
  auto down = [count](int v, int base) { return (v - base) / count * count + base; };
  switch (unit) {
    case tvk_kSeconds:
      t.second = down(t.second, 0);
      break;
    case tvk_kMinutes:
      t.minute = down(t.minute, 0);
      t.second = 0;
      break;
    case tvk_kHours:
      t.hour = down(t.hour, 0);
      t.minute = t.second = 0;
      break;
    case tvk_kDays:
      // Follows the day grid of tvk_addTime, which runs 1, 5, 10 ... or 1, 10, 20 ...: with count
      // 5, day 3 goes to 1 and day 13 to 10. Other counts keep the day.
      if (count == 5 || count == 10) t.day = t.day < count ? 1 : t.day / count * count;
      t.hour = t.minute = t.second = 0;
      break;
    case tvk_kMonths:
      t.month = down(t.month, 1);
      t.day = 1;
      t.hour = t.minute = t.second = 0;
      break;
    default:
      t.year = t.year / count * count;
      t.month = t.day = 1;
      t.hour = t.minute = t.second = 0;
      break;
  }
  t.millisecond = 0;
  return t;
}

}  // namespace

// Bits outside 0 to 30 count as not set, which also keeps the shift within the range of a 32-bit
// int.
int tvk_bitSet(int mask, int n) { return n >= 0 && n < 31 && (mask >> n) & 1 ? 1 : 0; }

std::string tvk_yearText(int year, int two_digit) {
  // The second remainder keeps a negative year in 0 to 99: -5 gives 95.
  return two_digit ? tvk_format("%02d", ((year % 100) + 100) % 100) : tvk_format("%d", year);
}

std::string tvk_trimZeros(std::string_view text) {
  std::string s(text);
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return s;
  size_t end = s.find_first_of("eE", dot);
  // The exponent is set aside so that its own zeros survive: "1.50e+10" becomes "1.5e+10". Text
  // without a point is returned as it is, so "100" keeps its zeros.
  const std::string exponent = end == std::string::npos ? std::string() : s.substr(end);
  s = s.substr(0, end);
  while (s.size() > dot + 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + exponent;
}

// The twelve names are copied into the document's state, so they apply to all its axes with month
// names on, and the caller's array need not stay alive.
void tvk_setMonthNames(const std::string names[12]) { tvk_doc().month_names.assign(names, names + 12); }

void tvk_freeMonthNames() { tvk_doc().month_names.clear(); }

tvk_TimeSteps tvk_timeSteps(double days) {
  for (const StepRow& r : kSteps)
    if (days <= r.days) return {r.minor_unit, r.major_unit, r.minor_count, r.major_count};
  // Spans longer than the last row get minor steps of 10 years and major steps of 100.
  return {tvk_kYears, tvk_kYears, 10, 100};
}

double tvk_addTime(const LocalDateTime& start, LocalDateTime& time, int unit, int count) {
  LocalDateTime t = tvk_normalizeTime(time);
  switch (unit) {
    case tvk_kSeconds:
      t.second += count;
      break;
    case tvk_kMinutes:
      t.minute += count;
      break;
    case tvk_kHours:
      t.hour += count;
      break;
    case tvk_kDays: {
      const int day = t.day + count;
      // A day step never runs across a month's end; it stops on the 1st of the next month, so each
      // month starts its grid anew. From 20 February, 10 days lead to 1 March.
      if (day > tvk_daysInMonth(t.year, t.month)) {
        t.day = 1;
        t.month += 1;
      } else {
        t.day = day;
        // Steps of 5 and 10 days run 1, 5, 10, 15 ... and 1, 10, 20, 30.
        if ((count == 5 || count == 10) && t.day > 5 && t.day % count == 1) t.day -= 1;
      }
      break;
    }
    case tvk_kMonths:
      t.month += count;
      break;
    default:
      t.year += count;
      break;
  }
  // Carries the enlarged field upwards, such as minute 70 into the next hour, before the time is
  // handed back and measured.
  time = tvk_normalizeTime(t);
  return tvk_daysBetween(start, time);
}

void tvk_roundTimeRange(const LocalDateTime& start, const LocalDateTime& end, LocalDateTime* rounded_start,
                        LocalDateTime* rounded_end) {
  LocalDateTime s = start, e = end;
  tvk_TimeSteps steps = tvk_timeSteps(tvk_daysBetween(s, e));
  // Widening the range can move it into another row of the step table, so the rounding is repeated
  // until the steps stay the same. Each round starts again from the original times, and the cap
  // ends the loop if two choices keep alternating.
  for (int round = 0; round < 16; ++round) {
    s = AlignDown(start, steps.major_unit, steps.major_count);
    const LocalDateTime aligned_end = AlignDown(end, steps.major_unit, steps.major_count);
    e = aligned_end;
    // The end is rounded down and then moved one major step on, unless it already lies on the
    // grid. For 3 to 28 March the steps are 10 days: the start becomes the 1st, the end goes to
    // the 20th and on to the 30th.
    if (tvk_daysBetween(aligned_end, tvk_normalizeTime(end)) > 0)
      tvk_addTime(s, e, steps.major_unit, steps.major_count);
    const tvk_TimeSteps next = tvk_timeSteps(tvk_daysBetween(s, e));
    if (next.major_unit == steps.major_unit && next.major_count == steps.major_count &&
        next.minor_unit == steps.minor_unit && next.minor_count == steps.minor_count)
      break;
    steps = next;
  }
  // Either result pointer may be null when the caller does not need that end.
  if (rounded_start) *rounded_start = s;
  if (rounded_end) *rounded_end = e;
}

void tvk_drawMesh(const tvk_PlotDomain& domain) {
  // Saving and restoring keeps the mesh's widths, dashes and colours from reaching whatever is
  // drawn next.
  tvk_saveState();
  MeshAxis(domain, 0);
  MeshAxis(domain, 1);
  tvk_restoreState();
}

void tvk_fillDomainGray(const tvk_PlotDomain& d, double gray) {
  tvk_saveState();
  tvk_setGrayFill(gray);
  tvk_rectangle(d.x, d.y, d.width, d.height);
  tvk_fill();
  tvk_restoreState();
}

void tvk_fillDomainRgb(const tvk_PlotDomain& d, double r, double g, double b) {
  tvk_saveState();
  tvk_setRgbFill(r, g, b);
  tvk_rectangle(d.x, d.y, d.width, d.height);
  tvk_fill();
  tvk_restoreState();
}

void tvk_clipToDomain(const tvk_PlotDomain& d) {
  // The state is not saved here, because restoring it would undo the clip. A caller that wants to
  // draw outside the domain again must save before this call and restore afterwards.
  tvk_newPath();
  tvk_rectangle(d.x, d.y, d.width, d.height);
  tvk_clip();
  // In PDF a clip takes effect once the path is ended, so this has to follow tvk_clip; it ends the
  // rectangle without painting it.
  tvk_newPath();
}

std::unique_ptr<tvk_Axis> tvk_newAxis(double angle, double length, int kind, double min, double max) {
  auto axis = std::make_unique<tvk_Axis>();
  axis->domain = nullptr;
  // The axis starts out attached to the current page's domain, or to none when no page is being
  // drawn.
  if (tvk_Page* page = tvk_drawingPage()) axis->domain = page->domain.get();
  axis->angle = angle;
  axis->kind = kind;
  axis->length = length;
  axis->min = min;
  axis->max = max;
  // On a nearly vertical axis, "above" in the rotated frame is the left side of the page. These
  // values put the ticks to the right and the labels to the left, where the defaults suit a
  // horizontal axis.
  if (angle > 60 && angle < 120) {
    axis->tick_style = 0;
    axis->label_side = 2;
  }
  // Logarithmic and time axes need no tick values here: the first get theirs from the powers of
  // ten, the second from the calendar steps.
  if (kind == tvk_kLinear) {
    const tvk_Ticks t = tvk_niceTicks(min, max);
    axis->first_major = axis->first_minor = t.start;
    axis->major_step = t.major_step;
    axis->minor_step = t.minor_step;
  }
  return axis;
}

std::unique_ptr<tvk_Axis> tvk_newTimeAxis(double angle, double length, int kind, const LocalDateTime& start,
                                          const LocalDateTime& end) {
  // The scale runs from 0 to the length of the period in days, the same measure that ForTimeSteps
  // passes on.
  auto axis = tvk_newAxis(angle, length, kind, 0, tvk_daysBetween(start, end));
  axis->start_time = start;
  axis->end_time = end;
  axis->month_names = 1;
  axis->two_digit_years = 1;
  return axis;
}

// With a null domain the offsets count from the origin of the current coordinates.
void tvk_setAxisPosition(tvk_Axis& axis, tvk_PlotDomain* domain, double x_offset, double y_offset) {
  axis.domain = domain;
  axis.x_offset = x_offset;
  axis.y_offset = y_offset;
}

// The major and minor switches act on linear and time axes; a logarithmic axis goes by its tick
// mask instead.
void tvk_setAxisTicks(tvk_Axis& axis, int major_on, int minor_on, int third_flag) {
  axis.major_ticks = major_on;
  axis.minor_ticks = minor_on;
  axis.third_flag = third_flag;
}

void tvk_setAxisPlacement(tvk_Axis& axis, int tick_style, int label_side, int upright_labels,
                          int upright_title) {
  axis.tick_style = tick_style;
  axis.label_side = label_side;
  axis.upright_labels = upright_labels;
  axis.upright_title = upright_title;
}

void tvk_setAxisLines(tvk_Axis& axis, double axis_width, double major_length, double minor_length,
                      double major_width, double minor_width) {
  axis.axis_width = axis_width;
  axis.major_length = major_length;
  axis.minor_length = minor_length;
  axis.major_width = major_width;
  axis.minor_width = minor_width;
}

// Replaces the values that tvk_newAxis worked out for a linear axis. A step of zero or less leaves
// out that set of ticks, and for the major step the labels too.
void tvk_setAxisTickValues(tvk_Axis& axis, double first_major, double major_step, double first_minor,
                           double minor_step) {
  axis.first_major = first_major;
  axis.major_step = major_step;
  axis.first_minor = first_minor;
  axis.minor_step = minor_step;
}

// Bit i stands for i times each power of ten: 2 + 4 + 32 = 38 gives ticks at 1, 2 and 5.
void tvk_setLogTickMask(tvk_Axis& axis, int mask) { axis.log_tick_mask = mask; }
void tvk_setLogLabelMask(tvk_Axis& axis, int mask) { axis.log_label_mask = mask; }

void tvk_setAxisLabelFormat(tvk_Axis& axis, std::string_view format, std::string_view font_name,
                            double size) {
  // FormatLabel relies on this check. A rejected format is replaced by "%g", not by the one set
  // before.
  axis.label_format = ValidLabelFormat(format) ? std::string(format) : "%g";
  axis.label_font = font_name;
  axis.label_size = size;
}

void tvk_setTimeLabelFormat(tvk_Axis& axis, int month_names, int two_digit_years, std::string_view font_name,
                            double size) {
  axis.month_names = month_names;
  axis.two_digit_years = two_digit_years;
  axis.label_font = font_name;
  axis.label_size = size;
}

void tvk_setAxisTitle(tvk_Axis& axis, std::string_view title, std::string_view font_name,
                      std::string_view encoding, double size) {
  axis.title = title;
  axis.title_font = font_name;
  axis.title_encoding = encoding;
  axis.title_size = size;
}

// Converts a value to points along the axis, measured from its start. Values outside min to max
// are not clamped and land beyond the ends.
double tvk_axisPosition(const tvk_Axis& axis, double value) {
  if (axis.kind == tvk_kLogarithmic) {
    // Where no logarithm or no span exists, the position falls back to the start of the axis.
    if (value <= 0 || axis.min <= 0 || axis.max <= axis.min) return 0;
    // On an axis from 1 to 1000 that is 300 points long, 10 lies at (1 - 0) * 300 / 3 = 100.
    return (std::log10(value) - std::log10(axis.min)) * axis.length /
           (std::log10(axis.max) - std::log10(axis.min));
  }
  return axis.max != axis.min ? (value - axis.min) * axis.length / (axis.max - axis.min) : 0;
}

namespace {

// An axis with the cosine and sine of its angle; drawing happens in the axis's rotated frame.
struct AxisFrame {
  const tvk_Axis& axis;
  double ca;
  double sa;
};

// A tick at p along the axis, below it, centred on it or above it by the tick style.
void TickMark(const tvk_Axis& axis, double p, double length) {
  switch (axis.tick_style) {
    case 0:
      tvk_moveTo(p, -length);
      tvk_lineTo(p, 0);
      break;
    case 1:
      tvk_moveTo(p, -length / 2);
      tvk_lineTo(p, length / 2);
      break;
    default:
      tvk_moveTo(p, 0);
      tvk_lineTo(p, length);
      break;
  }
}

// One set of ticks (minor or major) stroked as one path.
void DrawTimeTicks(const tvk_Axis& axis, int unit, int count, double width, double length) {
  tvk_setLineWidth(width);
  ForTimeSteps(axis.start_time, axis.max, unit, count, [&](double days, const LocalDateTime&) {
    TickMark(axis, tvk_axisPosition(axis, days), length);
  });
  tvk_stroke();
}

void DrawLinearTicks(const tvk_Axis& axis, double first, double step, double width, double length) {
  tvk_setLineWidth(width);
  ForLinearValues(first, step, axis.min, axis.max,
                  [&](double v) { TickMark(axis, tvk_axisPosition(axis, v), length); });
  tvk_stroke();
}

void DrawAxisTicks(const tvk_Axis& axis, const tvk_TimeSteps& steps) {
  if (axis.kind == tvk_kLogarithmic) {
    ForLogValues(axis.min, axis.max, [&](double v, int i) {
      if (!tvk_bitSet(axis.log_tick_mask, i)) return;
      // The width changes from tick to tick and a stroke has just one, so each tick is painted by
      // itself.
      tvk_setLineWidth(i == 1 ? axis.major_width : axis.minor_width);
      TickMark(axis, tvk_axisPosition(axis, v), i == 1 ? axis.major_length : axis.minor_length);
      tvk_stroke();
    });
  } else if (axis.kind == tvk_kTime) {
    if (axis.minor_ticks)
      DrawTimeTicks(axis, steps.minor_unit, steps.minor_count, axis.minor_width, axis.minor_length);
    if (axis.major_ticks)
      DrawTimeTicks(axis, steps.major_unit, steps.major_count, axis.major_width, axis.major_length);
  } else {
    // Minor ticks go first, so the wider or longer major ticks cover them at shared values.
    if (axis.minor_ticks)
      DrawLinearTicks(axis, axis.first_minor, axis.minor_step, axis.minor_width, axis.minor_length);
    if (axis.major_ticks)
      DrawLinearTicks(axis, axis.first_major, axis.major_step, axis.major_width, axis.major_length);
  }
}

// Places the labels: y from the major tick's low or high end, x centred (numbers) or just before
// the tick (times). Keeps the outer edge of the last label, from which the title keeps its gap.
struct LabelPlacer {
  const AxisFrame& frame;
  // low and high are the ends of a major tick across the axis, measured from the axis line; labels
  // start beyond them.
  double low = 0;
  double high = 0;
  double edge = 0;

  explicit LabelPlacer(const AxisFrame& axis_frame) : frame(axis_frame) {
    const double length = axis_frame.axis.major_length;
    switch (axis_frame.axis.tick_style) {
      case 0:
        low = -length;
        break;
      case 1:
        low = -length / 2;
        high = length / 2;
        break;
      default:
        high = length;
        break;
    }
  }

  void Put(double p, const std::string& text, bool is_time) {
    // An empty label leaves the edge where the last visible label put it.
    if (text.empty()) return;
    const tvk_Axis& axis = frame.axis;
    const double s = axis.label_size;
    // The width is measured without naming a font, so the label font must have been selected
    // before.
    const double w = tvk_stringWidth(text);
    double y;
    if (axis.label_side == 0) {
      // With the default gap of 7, size 12 and ticks above the axis, the baseline is 0 - 7 - 7.2 =
      // -14.2, and the edge for upright text is -16.7.
      y = low - axis.label_gap - 0.6 * s;
      edge = axis.upright_labels ? y - 2.5 : y;
    } else {
      // On a vertical axis, upright text runs back towards the axis, so it starts its own width
      // further out and ends at the gap.
      y = high + axis.label_gap + (axis.upright_labels ? w : 0);
      edge = axis.upright_labels ? y + 4.0 : y + s;
    }
    double x;
    if (is_time) {
      x = axis.upright_labels ? p - (0.3 * frame.sa + 0.25) * s : p - 0.25 * s;
    } else {
      // The cosine and sine blend two kinds of centring: at 0 degrees the text moves back by half
      // its width, at 90 degrees by 0.3 of its size, roughly half the height of a digit.
      x = axis.upright_labels ? p - (w / 2 * frame.ca + 0.3 * s * frame.sa) : p - w / 2;
    }
    // Turning the text by the negative angle cancels the rotation of the frame, which leaves it
    // level on the page.
    tvk_text(x, y, axis.upright_labels ? -axis.angle : 0, text);
  }
};

// Returns the outer edge of the last label drawn (0 without labels).
double DrawAxisLabels(const AxisFrame& frame, const tvk_TimeSteps& steps) {
  const tvk_Axis& axis = frame.axis;
  LabelPlacer labels(frame);
  tvk_beginText(0);
  // The font comes before the first label, because Put measures each text with it.
  tvk_setFont(axis.label_font, "MacRomanEncoding", axis.label_size);
  if (axis.kind == tvk_kLogarithmic) {
    ForLogValues(axis.min, axis.max, [&](double v, int i) {
      if (tvk_bitSet(axis.log_label_mask, i))
        labels.Put(tvk_axisPosition(axis, v), tvk_trimZeros(FormatLabel(axis.label_format, v)), false);
    });
  } else if (axis.kind == tvk_kTime) {
    // Lives through the whole walk, since each label is shortened according to the one before it.
    TimeLabelState prev;
    ForTimeSteps(axis.start_time, axis.max, steps.major_unit, steps.major_count,
                 [&](double days, const LocalDateTime& t) {
                   labels.Put(tvk_axisPosition(axis, days), TimeLabel(axis, steps.major_unit, t, prev), true);
                 });
  } else {
    ForLinearValues(axis.first_major, axis.major_step, axis.min, axis.max, [&](double v) {
      labels.Put(tvk_axisPosition(axis, v), FormatLabel(axis.label_format, v), false);
    });
  }
  tvk_endText();
  return labels.edge;
}

void DrawAxisTitle(const AxisFrame& frame, double edge) {
  const tvk_Axis& axis = frame.axis;
  if (axis.title.empty()) return;
  // The value whose position is half the length. On a logarithmic axis that is the geometric mean:
  // from 1 to 100 it is 1 * sqrt(100) = 10, not 50.5.
  const double middle = axis.kind == tvk_kLogarithmic && axis.min > 0
                            ? axis.min * std::sqrt(axis.max / axis.min)
                            : (axis.min + axis.max) / 2;
  const double p = tvk_axisPosition(axis, middle);
  tvk_beginText(0);
  tvk_setFont(axis.title_font, axis.title_encoding, axis.title_size);
  const double w = tvk_stringWidth(axis.title);
  // Placed as in LabelPlacer::Put, but measured from the labels' edge instead of the tick's end.
  // Without labels the edge is 0, the axis line itself.
  const double y = axis.label_side == 0 ? edge - axis.title_gap - 0.6 * axis.title_size
                                        : edge + axis.title_gap + (axis.upright_title ? w : 0);
  if (axis.upright_title)
    tvk_text(p - (w / 2 * frame.ca + 0.3 * axis.title_size * frame.sa), y, -axis.angle, axis.title);
  else
    tvk_text(p - w / 2, y, 0, axis.title);
  tvk_endText();
}

}  // namespace

void tvk_drawAxis(tvk_Axis& axis) {
  if (tvk_drawingPage() == nullptr) return;
  const double a = axis.angle * kAxisDegToRad;
  const AxisFrame frame{axis, std::cos(a), std::sin(a)};
  const double ox = axis.domain ? axis.domain->x : 0;
  const double oy = axis.domain ? axis.domain->y : 0;
  tvk_writeRaw("\n% Axis starts here \n");
  tvk_saveState();
  // From here on x runs along the axis and y across it, so the helpers need no page coordinates.
  // The state saved just before brings the page's own coordinates back at the end.
  tvk_concat(frame.ca, frame.sa, -frame.sa, frame.ca, ox + axis.x_offset, oy + axis.y_offset);

  tvk_setLineWidth(axis.axis_width);
  // The line reaches half a major tick's width past both ends, so that ticks standing on the ends
  // finish flush with it.
  tvk_moveTo(-axis.major_width * 0.5, 0);
  tvk_lineTo(axis.length + axis.major_width * 0.5, 0);
  tvk_stroke();

  // Ticks and labels share one choice of steps, which keeps each date label at a major tick. The
  // other kinds of axis ignore it.
  const tvk_TimeSteps steps = tvk_timeSteps(axis.max);
  DrawAxisTicks(axis, steps);
  const double edge = DrawAxisLabels(frame, steps);
  DrawAxisTitle(frame, edge);
  tvk_restoreState();
}
