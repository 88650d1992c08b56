/*
 * Draws the heart-rate trend screen: the lowest, mean and highest rate per time bin, with scale,
 * legend, caption and border. Recompute fetches the bins from the document, chooses the axis, lets
 * BuildHRTrendPlot turn the bins into column values and line points, and broadcasts the axis to
 * the scale. Draw paints that stored plot, so a change of bins, span or size has to pass through
 * Recompute first. The time cursor is drawn by inverting pixels: a second stroke at the same
 * column erases it, so the old stroke must be undone before cursor_column_ changes.
 */
#include "layouts/hr_trend_areas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "common/number_formatter.h"
#include "document/heart_rate_trend.h"
#include "document/profile_keys.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/legend_items.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/caption_areas.h"
#include "views/ecg_strip_painter.h"
#include "views/preset_font.h"
#include "win/messages.h"

namespace {

constexpr gfx::Color kTrendBlack = 0x000000;
constexpr gfx::Color kTrendWhite = 0xFFFFFF;
constexpr gfx::Color kHrTrendGridGrey = gfx::Rgb(192, 192, 192);
constexpr uint32_t kTrendCentredLine = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
constexpr uint32_t kLeftLine = gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine;
constexpr uint32_t kRightLine = gfx::kDtRight | gfx::kDtVCenter | gfx::kDtSingleLine;
// Start value when searching a column's lowest rate; a bin counts only if its rate is below this.
constexpr int kNoMinimum = 500;

// The setting is an index into the strip painter's display colours; without a document, or with an
// index outside that table, the line is black.
gfx::Color TrendColour(const CZK470Doc* doc, SettingKey key) {
  if (doc == nullptr) return kTrendBlack;
  const int index = doc->GetSettings().Int(key);
  if (index < 0 || index >= static_cast<int>(CECGStripPainter::kDisplayColours.size())) return kTrendBlack;
  return CECGStripPainter::kDisplayColours[static_cast<size_t>(index)];
}

// Bins before the start or past the end read as 0, so a span may reach beyond the recording.
int BinValue(const std::vector<int>& values, int64_t bin) {
  return bin >= 0 && bin < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(bin)] : 0;
}

// Pixels per 10 bpm.
double TenBpmPixels(const gfx::Rect& rect, const HRTrendAxis& axis) {
  const int tens = axis.Span() / 10;
  return tens > 0 ? static_cast<double>(rect.bottom - rect.top) / tens : 0.0;
}

}  // namespace

// Rounds outward to tens, with the top strictly above the highest rate. Rates 62 to 118 give 60 to
// 120, and a highest rate of 120 gives a top of 130. A span of 20 or less is widened on both
// sides: 72 to 78 gives 70 to 80 and then 60 to 90.
HRTrendAxis HRTrendAxisOf(int lowest, int highest) {
  HRTrendAxis axis{lowest / 10 * 10, highest / 10 * 10 + 10};
  if (axis.Span() <= 20) {
    axis.bottom -= 10;
    axis.top += 10;
  }
  return axis;
}

// On an axis of 40 to 100 in a rectangle 300 high, ten bpm take 50 pixels, so rate 70 lies 30 * 50
// * 0.1 = 150 pixels above the bottom. A rate under the axis lands below the rectangle.
int HRTrendY(const gfx::Rect& rect, const HRTrendAxis& axis, int rate) {
  return rect.bottom - static_cast<int>((rate - axis.bottom) * TenBpmPixels(rect, axis) * 0.1);
}

// Fills one value set per pixel column, which GetColumnValue reads, and the points of the three
// lines. Three cases follow: at least as many bins as columns, a single bin, and fewer bins than
// columns. An empty span leaves zeroed columns and no points.
HRTrendPlot BuildHRTrendPlot(const HRTrendBins& bins, int first_bin, int bins_in_span, const gfx::Rect& rect,
                             const HRTrendAxis& axis) {
  HRTrendPlot plot;
  const int width = std::max(0, rect.right - rect.left);
  plot.column_min.assign(static_cast<size_t>(width), 0);
  plot.column_mean.assign(static_cast<size_t>(width), 0);
  plot.column_max.assign(static_cast<size_t>(width), 0);
  if (width == 0 || bins_in_span <= 0) return plot;

  const auto add_point = [&](int column, int low, int mean, int high) {
    // One pixel right of the column, the same offset DrawCursor uses, so cursor and curve line up.
    const int x = rect.left + column + 1;
    plot.min_points.push_back({x, HRTrendY(rect, axis, low)});
    plot.mean_points.push_back({x, HRTrendY(rect, axis, mean)});
    plot.max_points.push_back({x, HRTrendY(rect, axis, high)});
  };
  const auto set_column = [&](int column, int low, int mean, int high) {
    plot.column_min[static_cast<size_t>(column)] = low;
    plot.column_mean[static_cast<size_t>(column)] = mean;
    plot.column_max[static_cast<size_t>(column)] = high;
  };

  // With at least one bin per column, n below is never 0 and the division for the mean holds.
  if (bins_in_span >= width) {
    // Integer form of the carried fraction, so that every bin of the span is taken exactly once.
    int64_t carried = 0;
    int64_t next = first_bin;
    for (int c = 0; c < width; ++c) {
      // For 10 bins in 4 columns, carried runs 10, 12, 10, 12, so the columns take 2, 3, 2 and 3
      // bins, which makes 10 in all.
      carried += bins_in_span;
      const int64_t n = carried / width;
      carried %= width;
      int low = kNoMinimum;
      int high = 0;
      int64_t sum = 0;
      for (int64_t k = next; k < next + n; ++k) {
        low = std::min(low, BinValue(bins.min, k));
        high = std::max(high, BinValue(bins.max, k));
        sum += BinValue(bins.mean, k);
      }
      next += n;
      // The mean of the bin means, each bin weighing the same, with the fraction cut off.
      const int mean = static_cast<int>(sum / n);
      set_column(c, low, mean, high);
      add_point(c, low, mean, high);
    }
    return plot;
  }

  if (bins_in_span == 1) {
    // One bin has no step between points: its value runs flat over the whole width.
    const int low = BinValue(bins.min, first_bin);
    const int mean = BinValue(bins.mean, first_bin);
    const int high = BinValue(bins.max, first_bin);
    for (int c = 0; c < width; ++c) set_column(c, low, mean, high);
    // Two points are enough for a level line.
    add_point(0, low, mean, high);
    add_point(width - 1, low, mean, high);
    return plot;
  }

  // Zero bins and one bin have been dealt with above, so the divisor is at least 1. Five bins over
  // 100 columns are 25 columns apart: 0, 25, 50, 75 and 100, the last of which is drawn at 99.
  const double columns_per_bin = static_cast<double>(width) / (bins_in_span - 1);
  int next_unfilled = 0;
  for (int k = 0; k < bins_in_span; ++k) {
    // The last bin lands one past the last column; it keeps to the plot.
    const int column = std::min(static_cast<int>(k * columns_per_bin), width - 1);
    const int64_t bin = int64_t{first_bin} + k;
    const int low = BinValue(bins.min, bin);
    const int mean = BinValue(bins.mean, bin);
    const int high = BinValue(bins.max, bin);
    // The columns after the previous bin take the values of this one, so columns 1 to 25 of that
    // example belong to the second bin. The values move in steps while the drawn line slopes
    // between the points.
    for (; next_unfilled <= column; ++next_unfilled) set_column(next_unfilled, low, mean, high);
    add_point(column, low, mean, high);
  }
  return plot;
}

// CHRTrendArea

CHRTrendArea::CHRTrendArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {}

CHRTrendArea::~CHRTrendArea() {
  // The drag works with the caliper, so it has to end before the caliper goes.
  drag_.Cancel();
  caliper_.reset();
}

win::Window* CHRTrendArea::GetCaliperWindow() const { return HostWindowOf(*this); }

double CHRTrendArea::GetColumnValue(int row, int column) const {
  if (column < 0 || column >= static_cast<int>(plot_.column_mean.size())) return 0.0;
  const auto c = static_cast<size_t>(column);
  switch (row) {
    case kRowMean:
      return plot_.column_mean[c];
    case kRowMin:
      return plot_.column_min[c];
    case kRowMax:
      return plot_.column_max[c];
    default:
      return 0.0;
  }
}

// Lays all three lines along the bottom, one pixel above the edge, with every column at 0. It
// works from plot_width_, which must be up to date.
void CHRTrendArea::FlatPlot() {
  plot_ = {};
  const auto width = static_cast<size_t>(plot_width_);
  plot_.column_min.assign(width, 0);
  plot_.column_mean.assign(width, 0);
  plot_.column_max.assign(width, 0);
  for (int i = 0; i < plot_width_; ++i) {
    const gfx::Point bottom{rect_.left + i + 1, rect_.bottom - 1};
    plot_.min_points.push_back(bottom);
    plot_.mean_points.push_back(bottom);
    plot_.max_points.push_back(bottom);
  }
}

// Rebuilds bins, axis and plot, and also stores the extremes it found in the document. Without a
// document, enough beats or a valid rate, it ends with a flat plot and the default axis, which is
// broadcast all the same.
void CHRTrendArea::Recompute() {
  // Paired with EndWaitCursor at the end, so nothing in between may return early.
  win::Windows().BeginWaitCursor();
  plot_width_ = std::max(0, rect_.right - rect_.left);
  bins_ = {};
  axis_ = {};
  bool built = false;
  CZK470Doc* doc = document_;
  const int bin_seconds = doc != nullptr ? doc->GetHRTrendAverage() : 0;
  // The list must hold more beats than the averaging takes, or no trend is requested.
  if (doc != nullptr && bin_seconds > 0 && doc->GetQRSList().GetSize() > doc->GetHRAverageBeats()) {
    const std::shared_ptr<const THeartRateTrend> trend = doc->GetHeartRateTrend(bin_seconds);
    const int bin_count = std::clamp(trend->GetBinCount(), 0, THeartRateTrend::kMaxBins);
    const THeartRateTrend::Extreme& low = trend->HRMin();
    const THeartRateTrend::Extreme& high = trend->HRMax();
    // Beats without a single valid rate (all artefacts, say) leave no extremes: nothing to scale.
    if (low.beat >= 0 && high.beat >= 0) {
      doc->SetHRMin(low.value, SamplePos{low.position}, low.beat, 1);
      doc->SetHRMax(high.value, SamplePos{high.position}, high.beat, 1);
      const THeartRateTrend::Extreme& rr_low = trend->RRMin();
      const THeartRateTrend::Extreme& rr_high = trend->RRMax();
      doc->SetRRMin(rr_low.value, SamplePos{rr_low.position}, rr_low.beat, 1);
      doc->SetRRMax(rr_high.value, SamplePos{rr_high.position}, rr_high.beat, 1);
      for (int b = 0; b < bin_count; ++b) {
        bins_.min.push_back(trend->GetBinMin(b));
        bins_.mean.push_back(trend->GetBinMean(b));
        bins_.max.push_back(trend->GetBinMax(b));
      }
      axis_ = HRTrendAxisOf(low.value, high.value);
      const int64_t start_s = doc->GetSpanStartMs().value() / 1000;
      // Widened to 64 bits before subtracting, so the difference cannot overflow.
      const int64_t span_s = (int64_t{doc->GetSpanEndMs().value()} - doc->GetSpanStartMs().value()) / 1000;
      // Whole bins only: 605 s with 10 s bins gives 60. The clamps keep both numbers non-negative
      // and within the int parameters below.
      const int64_t in_span = std::clamp<int64_t>(span_s / bin_seconds, 0, INT32_MAX);
      const int64_t first = std::clamp<int64_t>(start_s / bin_seconds, 0, INT32_MAX);
      plot_ = BuildHRTrendPlot(bins_, static_cast<int>(first), static_cast<int>(in_span), rect_, axis_);
      built = true;
    }
  }
  if (!built) FlatPlot();
  // Also without enough beats the scale hears 40 .. 100, so it never keeps another recording's axis.
  std::array<int, 2> range = {axis_.bottom, axis_.top};
  if (config_ != nullptr && config_->GetRoot() != nullptr)
    config_->GetRoot()->BroadcastAll(areamsg::kHeartRateRange, 0,
                                     reinterpret_cast<win::LParam>(range.data()));
  win::Windows().EndWaitCursor();
}

// Works out the column of the current position without drawing. In whole seconds, 300 s into a
// span of 600 s on a plot 301 wide gives 300 * 300 / 600 = 150. A position outside the span stays
// at the nearer edge; a narrow plot or an empty span gives column 0.
int CHRTrendArea::UpdateCursor() {
  cursor_column_ = 0;
  if (document_ == nullptr || plot_width_ < 2) return 0;
  const int64_t start = document_->GetSpanStartMs().value();
  const int64_t span_s = (int64_t{document_->GetSpanEndMs().value()} - start) / 1000;
  if (span_s <= 0) return 0;
  const int64_t seconds = (int64_t{document_->GetCurrentPosition().value()} - start) / 1000;
  cursor_column_ =
      static_cast<int>(std::clamp<int64_t>(seconds * (plot_width_ - 1) / span_s, 0, plot_width_ - 1));
  return cursor_column_;
}

// Uses the raster mode the caller has set. Under kNot, the first call at a column shows the cursor
// and the second restores the pixels.
void CHRTrendArea::DrawCursor(gfx::Canvas& dc) const {
  const int x = rect_.left + cursor_column_ + 1;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kTrendBlack});
  dc.MoveTo(x, 1);
  dc.LineTo(x, rect_.bottom - 1);
  dc.SelectPen(old_pen);
}

// Expects the cursor to be on screen at cursor_column_: the first stroke removes it, UpdateCursor
// moves the column, and the second stroke shows it again.
void CHRTrendArea::RedrawCursor(gfx::Canvas& dc) {
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  DrawCursor(dc);
  UpdateCursor();
  DrawCursor(dc);
  dc.SetROP2(old);
}

void CHRTrendArea::RedrawCursorOnHost() {
  if (win::Window* host = HostWindowOf(*this); host != nullptr && host->IsWindow()) {
    win::ClientDc dc(*host);
    RedrawCursor(dc.Canvas());
  } else {
    // Without a window there is nothing to invert, but the column is still kept current.
    UpdateCursor();
  }
}

// Sets the document's position from a mouse x strictly inside the plot; the borders are ignored.
// During a drag it also moves the cursor on the drag's canvas.
void CHRTrendArea::SetPositionFromX(int x) {
  if (document_ == nullptr || x <= rect_.left || x >= rect_.right || plot_width_ < 2) return;
  // Erases the cursor while cursor_column_ still holds the old place; UpdateCursor below
  // overwrites it.
  if (gfx::Canvas* drag_dc = drag_.Canvas()) {
    const gfx::Rop2 old = drag_dc->SetROP2(gfx::Rop2::kNot);
    DrawCursor(*drag_dc);
    drag_dc->SetROP2(old);
  }
  const int64_t start = document_->GetSpanStartMs().value();
  // A span of 600000 ms on a plot 601 wide gives 1000 ms per pixel, so a click 100 pixels from the
  // left edge means 100000 ms after the span's start.
  const int64_t ms_per_pixel = (int64_t{document_->GetSpanEndMs().value()} - start) / (plot_width_ - 1);
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(start + ms_per_pixel * (x - rect_.left))}, 0);
  UpdateCursor();
  if (gfx::Canvas* drag_dc = drag_.Canvas()) {
    const gfx::Rop2 old = drag_dc->SetROP2(gfx::Rop2::kNot);
    DrawCursor(*drag_dc);
    drag_dc->SetROP2(old);
  }
}

void CHRTrendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);
  const double ten_bpm = TenBpmPixels(rect_, axis_);
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kDot, 1, kHrTrendGridGrey});
  for (int i = 1; i < axis_.Span() / 10; ++i) {
    const int y = static_cast<int>(rect_.bottom - i * ten_bpm);
    dc.MoveTo(rect_.left + 1, y);
    dc.LineTo(rect_.right, y);
  }
  const auto line = [&dc](const std::vector<gfx::Point>& points, gfx::Color colour) {
    dc.SelectPen({gfx::PenStyle::kSolid, 1, colour});
    dc.Polyline(std::span<const gfx::Point>(points));
  };
  // The mean goes last, so it stays visible where the lines overlap.
  line(plot_.min_points, TrendColour(document_, SettingKey::kColorHRTrendMin));
  line(plot_.max_points, TrendColour(document_, SettingKey::kColorHRTrendMax));
  line(plot_.mean_points, TrendColour(document_, SettingKey::kColorHRTrendAverage));
  dc.SelectPen(old_pen);

  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  // The background has just been repainted, so there is no old cursor to erase, and a single
  // stroke at the current column suffices.
  UpdateCursor();
  DrawCursor(dc);
  // The repaint covers a caliper in use as well, so it is drawn again in the same inverting mode.
  if (drag_.IsDragging() && caliper_) caliper_->Track(dc, CCaliper::kRedraw);
  dc.SetROP2(old);
}

int CHRTrendArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (document_ == nullptr) return 0;
  const auto move_to = [this](gfx::Point point) {
    SetPositionFromX(point.x);
    return point;
  };
  // The drag sees each message first and calls move_to for the points it wants applied; what it
  // consumes goes no further.
  if (drag_.OnMessage(*this, rect_, caliper_.get(), msg, wparam, lparam, move_to) != 0) return 1;
  // Passed on to the caliper but still reported as unhandled with 0.
  if (msg == CCaliper::kSwitchOnHidden && caliper_)
    caliper_->OnMessage(CCaliper::kSwitchOnHidden, static_cast<unsigned>(wparam),
                        reinterpret_cast<const gfx::Point*>(lparam));
  return 0;
}

void CHRTrendArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    // These hints only shift the position, so moving the cursor is enough and the plot stays.
    case hint::kPositionMoved:
    case hint::kNavigationRebuild:
    case hint::kEcgPagePositionMoved:
      RedrawCursorOnHost();
      break;
    case hint::kDocumentChanged:
    case hint::kHeartRateAveraging:
    case hint::kSpanMoved:
      // The bins or the span may differ now, so the plot is rebuilt before the cursor is placed
      // and the area repainted.
      Recompute();
      UpdateCursor();
      InvalidateArea(*this, rect_);
      break;
    case hint::kPlotMouseDragged: {
      const auto* mouse = dynamic_cast<const TMouseHint*>(object);
      // During a drag of its own, SetPositionFromX already moves the cursor.
      if (drag_.IsDragging() || mouse == nullptr) break;
      // A repeat with the same keys and the same point changes nothing and is dropped.
      if (last_hint_ && last_hint_->key_flags == mouse->key_flags && last_hint_->x == mouse->x &&
          last_hint_->y == mouse->y)
        break;
      RedrawCursorOnHost();
      last_hint_ = *mouse;
      break;
    }
    default:
      break;
  }
}

void CHRTrendArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  plot_width_ = std::max(0, rect_.right - rect_.left);
  // Gives Draw a valid plot before the first layout has run Recompute.
  FlatPlot();
  // The caliper exists only from here on, which is why the other methods test it for null.
  caliper_ = std::make_unique<CHRTrendCaliper>(this);
  caliper_->OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
}

void CHRTrendArea::OnLayout(int left, int top, int right, int bottom) {
  // There is one value set per pixel column, so a new size needs a full rebuild. The size comes
  // from rect_, not from the arguments, so rect_ must be set already.
  Recompute();
  UpdateCursor();
}

std::unique_ptr<CViewArea> CHRTrendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRTrendArea>(this, doc);
}

// CHRScaleArea

int CHRScaleArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != areamsg::kHeartRateRange || lparam == 0) return 0;
  // The two ints, bottom and top, belong to the sender and are copied during the call.
  const auto* range = reinterpret_cast<const int*>(lparam);
  axis_ = {range[0], range[1]};
  InvalidateArea(*this, rect_);
  return 1;
}

void CHRScaleArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  const int h = rect_.bottom - rect_.top;
  const double ten_bpm = TenBpmPixels(rect_, axis_);
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(2));
  const TNumberFormatter numbers;
  // Every ten gets a tick, but spans over 50 label only every second one: 40 to 100 shows 50, 70
  // and 90.
  const int step = axis_.Span() > 50 ? 2 : 1;
  for (int i = 1; i < axis_.Span() / 10; ++i) {
    const double y = rect_.bottom - i * ten_bpm;
    dc.MoveTo(rect_.right, static_cast<int>(y));
    dc.LineTo(rect_.right - 8, static_cast<int>(y));
    if ((i - 1) % step != 0) continue;
    gfx::Rect label{rect_.right - 40, static_cast<int>(y - 10.0) + 1, rect_.right - 10,
                    static_cast<int>(y + 10.0) + 1};
    dc.DrawText(numbers.FormatInt(axis_.bottom + 10 * i), label, kRightLine);
  }
  gfx::Rect unit{rect_.left, rect_.top, rect_.right, rect_.top + 20};
  dc.DrawText(platform::LoadString(kHRScaleUnitString), unit, kTrendCentredLine);
  dc.SelectFont(*fonts.Select(4));
  // Title and trend text meet at half height: with h = 300 their boxes span 100 to 150 and 150 to
  // 200.
  gfx::Rect title{rect_.left, rect_.top + h / 3, rect_.right - 20, rect_.bottom - h / 2};
  dc.DrawText(platform::LoadString(kHRScaleTitleString), title, kTrendCentredLine);
  gfx::Rect trend{rect_.left, rect_.top + h / 2, rect_.right - 20, rect_.bottom - h / 3};
  dc.DrawText(platform::LoadString(kHRScaleTrendString), trend, kTrendCentredLine);
  dc.SelectFont(old_font);
}

std::unique_ptr<CViewArea> CHRScaleAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRScaleArea>(this, doc);
}

// Legend, caption, border

void CHRTrendLegendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_);
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(2));
  // The loop selects a new pen for each entry, so the original is kept here and put back at the
  // end.
  const gfx::Pen old_pen = dc.GetPen();
  const int h = rect_.bottom - rect_.top;
  struct Entry {
    int y;
    SettingKey colour;
    int text;
  };
  // Maximum, mean and minimum from top to bottom, as the curves lie in the plot. The colours use
  // the plot's own setting keys, so legend and lines match.
  const std::array<Entry, 3> entries = {
      {{rect_.top + h / 3, SettingKey::kColorHRTrendMax, kHRLegendMaxString},
       {rect_.top + h / 2, SettingKey::kColorHRTrendAverage, kHRLegendMeanString},
       {rect_.top + (h / 3) * 2, SettingKey::kColorHRTrendMin, kHRLegendMinString}}};
  for (const Entry& entry : entries) {
    dc.SelectPen({gfx::PenStyle::kSolid, 3, TrendColour(document_, entry.colour)});
    dc.MoveTo(rect_.left + 8, entry.y);
    dc.LineTo(rect_.left + 18, entry.y);
    gfx::Rect text{rect_.left + 23, entry.y - 10, rect_.right, entry.y + 10};
    dc.DrawText(platform::LoadString(entry.text), text, kLeftLine);
  }
  dc.SelectPen(old_pen);
  dc.SelectFont(old_font);
}

void CHRTrendLegendArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  if (hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) InvalidateArea(*this, rect_);
}

std::unique_ptr<CViewArea> CHRTrendLegendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRTrendLegendArea>(this, doc);
}

void CTrendCaptionArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(3));
  // The 1 stays inside the frame and the 23 indents the text.
  gfx::Rect text{rect_.left + 1 + 23, rect_.top + 1, rect_.right - 1, rect_.bottom - 1};
  // The background colour stays white for whoever draws next.
  dc.SetBkColor(kTrendWhite);
  dc.DrawText(platform::LoadString(kCaptionStringId), text, kLeftLine);
  dc.SelectFont(old_font);
}

std::unique_ptr<CViewArea> CTrendCaptionAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CTrendCaptionArea>(this, doc);
}

void CTrendBorderArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_);
}

std::unique_ptr<CViewArea> CTrendBorderAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CTrendBorderArea>(this, doc);
}
