/*
 * Turns the heart-rate trend's bins into three polylines and draws them inside a frame with grid,
 * rate scale, legend and time axis. PrintPage is the usual entry: it lets Compute copy the bins,
 * choose the scale and hand over to BuildPolylines, and then calls DrawFrame. The scale members
 * link the two halves, because curve points, tick marks, labels and grid lines all derive their
 * heights from scale_range_ and PlotHeight. The curves are stored in page coordinates, while the
 * rest is drawn relative to the chart's corner.
 */
#include "reports/print_hr_trend_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "document/heart_rate_trend.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "reports/print_time_axis.h"
#include "reports/report_part_resources.h"
#include "trends/report_values.h"
#include "win/window.h"

namespace {

constexpr int kPlotLeft = 2650;
// Start value when searching a column's lowest rate. It replaces any higher rate, so it must stay
// above the rates the bins can hold.
constexpr int kNoMinimum = 500;

// The wait cursor belongs to the user-interface thread; the PDF export draws on its worker.
class ChartWaitCursor {
 public:
  // The flag is kept so that the destructor ends only a wait cursor that this object began.
  // Copying is deleted for the same reason: a copy would end it twice.
  explicit ChartWaitCursor(bool show) : show_(show) {
    if (show_) win::Windows().BeginWaitCursor();
  }
  ~ChartWaitCursor() {
    if (show_) win::Windows().EndWaitCursor();
  }
  ChartWaitCursor(const ChartWaitCursor&) = delete;
  ChartWaitCursor& operator=(const ChartWaitCursor&) = delete;

 private:
  bool show_;
};

}  // namespace

TPrintHRTrendChart::TPrintHRTrendChart(CZK470Doc* doc, int x, int y, int width, int height,
                                       TReportValues* report_values)
    : TPrinter(0, doc, -1, report_values), x_(x), y_(y), width_(width), height_(height) {
  max_curve_.reserve(kMaxPoints);
  mean_curve_.reserve(kMaxPoints);
  min_curve_.reserve(kMaxPoints);
}

TPrintHRTrendChart::~TPrintHRTrendChart() = default;

// The first page drawn fixes the day, page 1 being day 0; a later call with another page number
// draws the same curves again. The flag is cleared even if Compute gives up early, so an empty
// chart is not tried again.
void TPrintHRTrendChart::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  if (needs_computing_ != 0) {
    Compute(page - 1);
    needs_computing_ = 0;
  }
  DrawFrame(dc, info);
}

void TPrintHRTrendChart::Compute(int day) {
  // 4150 is kPlotLeft plus the 1500 of the legend column: a width of 12000 leaves 7850 columns.
  plot_columns_ = width_ - 4150;
  CZK470Doc* doc = Document();
  // Too few beats for the averaging leave the scale at its defaults and the curves empty, so
  // DrawFrame still draws the frame and grid.
  if (doc == nullptr || doc->GetQRSList().GetSize() <= doc->GetHRAverageBeats()) return;

  const ChartWaitCursor wait(!IsPdfExport());
  int lowest = 0;
  int highest = 0;
  {
    // Declared outside the branch so that a trend computed here lives until its bins are copied. A
    // trend from the report values stays theirs, and this pointer only borrows it.
    std::unique_ptr<THeartRateTrend> own;
    const THeartRateTrend* trend = nullptr;
    if (TReportValues* values = ReportValues()) {
      trend = &values->HeartRateTrend(doc->GetHRTrendAverage());
    } else {
      own = std::make_unique<THeartRateTrend>(*doc);
      own->Compute(doc->GetHRTrendAverage());
      trend = own.get();
    }
    bin_count_ = std::clamp(trend->GetBinCount(), 0, THeartRateTrend::kMaxBins);
    bin_min_.resize(static_cast<size_t>(bin_count_));
    bin_mean_.resize(static_cast<size_t>(bin_count_));
    bin_max_.resize(static_cast<size_t>(bin_count_));
    for (int i = 0; i < bin_count_; ++i) {
      bin_min_[static_cast<size_t>(i)] = trend->GetBinMin(i);
      bin_mean_[static_cast<size_t>(i)] = trend->GetBinMean(i);
      bin_max_[static_cast<size_t>(i)] = trend->GetBinMax(i);
    }
    lowest = trend->HRMin().value;
    highest = trend->HRMax().value;
  }
  // The bottom is rounded down to a ten and the top goes to the next ten above the highest rate.
  // Rates of 47 to 132 give 40 to 140, and a highest rate of exactly 130 also gives 140.
  scale_bottom_ = lowest / 10 * 10;
  scale_top_ = (highest / 10 + 1) * 10;
  scale_range_ = scale_top_ - scale_bottom_;
  // A flat trend gets ten more on both sides: 72 to 78 first gives 70 to 80 and then 60 to 90.
  // This comes before the bins are raised to the bottom line, which needs the final scale_bottom_.
  if (scale_range_ <= 20) {
    scale_bottom_ -= 10;
    scale_top_ += 10;
    scale_range_ += 20;
  }
  // Bins without beats lie on the bottom line.
  for (std::vector<int>* bins : {&bin_min_, &bin_mean_, &bin_max_})
    for (int& value : *bins) value = std::max(value, scale_bottom_);
  BuildPolylines(day);
}

// With fewer bins than columns each bin becomes one point; otherwise each column becomes one point
// that sums up its share of bins. The guards return before the offset is touched, and a range
// below 10 would make the divisor of factor zero.
void TPrintHRTrendChart::BuildPolylines(int day) {
  const CZK470Doc* doc = Document();
  max_curve_.clear();
  mean_curve_.clear();
  min_curve_.clear();
  point_count_ = 0;
  const int bin_seconds = doc->GetHRTrendAverage();
  if (bin_seconds <= 0 || plot_columns_ <= 0 || scale_range_ < 10) return;

  // The points are device coordinates of the page; the chart's own offsets come with its frame.
  const int saved_x = GetXOffset();
  const int saved_y = GetYOffset();
  // x_ and y_ are already part of plot_left and base_line, so an offset left in place would shift
  // the points a second time. The saved offset is put back at the end.
  SetOffset(0, 0);
  const int plot_left = x_ + kPlotLeft;
  const int base_line = y_ + PlotHeight();
  // Height per ten beats per minute, hence the 0.1 in rate_y. With a plot height of 5000 and a
  // range of 100 it is 500, and a rate of 90 over a bottom of 40 lies 2500 above the base line.
  const double factor = static_cast<double>(PlotHeight()) / (scale_range_ / 10);
  const auto rate_y = [&](int rate) {
    return YToPage(base_line - static_cast<int>(std::trunc((rate - scale_bottom_) * factor * 0.1)));
  };

  int first = 0;
  int count = bin_count_;
  // Picks the bins of one day: with 20-second bins, day 1 starts at bin 4320 and 1440 minutes
  // cover 4320 bins. For a longer print span day is ignored and all bins are drawn.
  if (!doc->IsPrintSpanLongerThanDay()) {
    first = static_cast<int>(static_cast<int64_t>(day) * 86400 / bin_seconds);
    count = static_cast<int>(static_cast<int64_t>(doc->GetMinutesInDay(day)) * 60 / bin_seconds);
  }
  // Only bins the calculator delivered.
  first = std::clamp(first, 0, bin_count_);
  count = std::clamp(count, 0, bin_count_ - first);
  const auto bin = [&](const std::vector<int>& values, int index) {
    return values[static_cast<size_t>(first + index)];
  };

  // Dividing by count - 1 puts the last bin on the right edge: 5 bins over 7850 columns stand at
  // 0, 1962, 3925, 5887 and 7850.
  if (count < plot_columns_) {
    for (int i = 0; i < count; ++i) {
      // A single bin has no spread to share out: it stands at the left edge.
      const int column =
          count > 1 ? static_cast<int>(static_cast<int64_t>(i) * plot_columns_ / (count - 1)) : 0;
      const int x = XToPage(plot_left + column);
      max_curve_.push_back({x, rate_y(bin(bin_max_, i))});
      mean_curve_.push_back({x, rate_y(bin(bin_mean_, i))});
      min_curve_.push_back({x, rate_y(bin(bin_min_, i))});
    }
  } else {
    // The remainder carried from column to column spreads the bins evenly and uses each exactly
    // once: 5 bins over 3 columns are taken as 1, 2 and 2. As count is at least plot_columns_, n
    // is never below 1.
    int64_t carry = count;
    int next = 0;
    for (int c = 0; c < plot_columns_; ++c) {
      const int n = static_cast<int>(carry / plot_columns_);
      carry = carry % plot_columns_ + count;
      int maximum = 0;
      int minimum = kNoMinimum;
      int64_t sum = 0;
      int taken = 0;
      for (int j = 0; j < n && next < count; ++j, ++next, ++taken) {
        maximum = std::max(maximum, bin(bin_max_, next));
        minimum = std::min(minimum, bin(bin_min_, next));
        sum += bin(bin_mean_, next);
      }
      // A plain average of the bin means, not weighted by the beats in each bin.
      const int mean = taken > 0 ? static_cast<int>(sum / taken) : scale_bottom_;
      const int x = XToPage(plot_left + c);
      max_curve_.push_back({x, rate_y(taken > 0 ? maximum : scale_bottom_)});
      mean_curve_.push_back({x, rate_y(mean)});
      min_curve_.push_back({x, rate_y(taken > 0 ? minimum : scale_bottom_)});
    }
  }
  point_count_ = static_cast<int>(max_curve_.size());
  SetOffset(saved_x, saved_y);
}

void TPrintHRTrendChart::DrawFrame(gfx::Canvas& dc, win::CPrintInfo& info) {
  DrawStep step(dc);
  // From here on coordinates count from the chart's corner. The text boxes take the same
  // coordinates as the lines, although the map mode is twips while text is drawn.
  SetOffset(x_, y_);
  const int plot_height = PlotHeight();
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, width_, height_);
  Line(dc, kPlotLeft, 0, kPlotLeft, height_);
  Line(dc, width_ - 1500, 0, width_ - 1500, height_);
  Line(dc, 0, plot_height, width_, plot_height);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  ResTextBox(dc, kIdsTimeCaption, 650, kPlotLeft, plot_height, height_, kLeftText);
  dc.SetMapMode(gfx::MapMode::kHiMetric);

  // The axis is an element of its own, so it needs the chart's offset passed on; its width equals
  // plot_columns_, which keeps the clock times under their curve points.
  TPrintTimeAxis axis(Document(), kPlotLeft, plot_height, width_ - 4150, 500);
  axis.SetOffset(GetXOffset(), GetYOffset());
  axis.Draw(dc, info);

  DrawScale(dc);
  DrawLegend(dc);
  DrawCurves(dc);
}

void TPrintHRTrendChart::DrawScale(gfx::Canvas& dc) {
  DrawStep step(dc);
  const int plot_height = PlotHeight();
  const int tens = scale_range_ / 10;
  if (tens <= 0) return;
  const double s = static_cast<double>(plot_height) / tens;
  const auto level = [&](int i) { return static_cast<int>(std::trunc(plot_height - i * s)); };
  dc.SelectPen(thick_pen_);
  // One tick per ten, without the bottom and top of the scale, where the frame lines already run.
  for (int i = 1; i < tens; ++i) Line(dc, kPlotLeft, level(i), 2450, level(i));

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 1);
  // Above a range of 50 only every second ten is labelled: 40 to 100 shows 50, 70 and 90.
  const int label_step = scale_range_ < 51 ? 1 : 2;
  for (int i = 1; i < tens; i += label_step)
    TextBox(dc, IntToText(scale_bottom_ + 10 * i), 1450, 2280, level(i) - 150, level(i) + 150, kRightText);
  ResTextBox(dc, kIdsRateUnit, 600, 2150, 0, 500, kCentredText);
  SelectPresetFont(dc, 8, 1);
  ResTextBox(dc, kIdsHRScaleTitle, 0, 2250, plot_height / 3, plot_height - plot_height / 2, kCentredText);
  ResTextBox(dc, kIdsHRScaleTrend, 0, 2250, plot_height / 2, plot_height - plot_height / 3, kCentredText);
}

void TPrintHRTrendChart::DrawLegend(gfx::Canvas& dc) {
  DrawStep step(dc);
  const int plot_height = PlotHeight();
  const int legend = width_ - 1500;
  const SettingsStore* settings = Document() != nullptr ? &Document()->GetSettings() : nullptr;
  struct Entry {
    int y;
    int pen_width;
    SettingKey colour;
    int label;
  };
  const Entry entries[] = {
      {plot_height / 3, 16, SettingKey::kColorHRTrendMax, kIdsHRLegendMax},
      {plot_height / 2, 32, SettingKey::kColorHRTrendAverage, kIdsHRLegendMean},
      {2 * (plot_height / 3), 16, SettingKey::kColorHRTrendMin, kIdsHRLegendMin},
  };
  // The samples use the pen widths of the curves. The map mode goes back to 0.01 mm at the end of
  // each pass because the next sample line is drawn in it.
  for (const Entry& entry : entries) {
    const gfx::Color colour = settings != nullptr ? SettingColour(settings->Int(entry.colour)) : 0x000000;
    dc.SelectPen({gfx::PenStyle::kSolid, entry.pen_width, colour});
    Line(dc, legend + 300, entry.y, legend + 600, entry.y);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 6, 1);
    ResTextBox(dc, entry.label, legend + 500, width_, entry.y - 100, entry.y + 100, kCentredText);
    dc.SetMapMode(gfx::MapMode::kHiMetric);
  }
}

void TPrintHRTrendChart::DrawCurves(gfx::Canvas& dc) {
  DrawStep step(dc);
  const int plot_height = PlotHeight();
  const int tens = scale_range_ / 10;
  if (tens > 0) {
    const double s = static_cast<double>(plot_height) / tens;
    dc.SelectPen(thin_pen_);
    for (int i = 1; i < tens; ++i) {
      const int y = static_cast<int>(std::trunc(plot_height - i * s));
      // Dots the grid line with strokes 10 high every 100 units, at the same heights as the ticks
      // of DrawScale.
      for (int x = kPlotLeft; x < width_ - 1500; x += 100) Line(dc, x, y + 5, x, y - 5);
    }
  }
  // Also protects the document access below: points exist only if Compute had a document.
  if (point_count_ <= 0) return;
  const SettingsStore& settings = Document()->GetSettings();
  const bool black = IsMonochromeJob();
  const auto colour = [&](SettingKey key) { return black ? 0x000000 : SettingColour(settings.Int(key)); };
  dc.SelectPen({gfx::PenStyle::kSolid, 16, colour(SettingKey::kColorHRTrendMin)});
  dc.Polyline(min_curve_);
  dc.SelectPen({gfx::PenStyle::kSolid, 16, colour(SettingKey::kColorHRTrendMax)});
  dc.Polyline(max_curve_);
  // The mean is drawn last and twice as wide, so it stays visible where the curves meet.
  dc.SelectPen({gfx::PenStyle::kSolid, 32, colour(SettingKey::kColorHRTrendAverage)});
  dc.Polyline(mean_curve_);
}
