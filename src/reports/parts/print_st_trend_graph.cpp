/*
 * Reduces the ST level and slope of both channels to one value per 300 seconds and plots one
 * channel's two curves in a framed graph with axis and legend. PrintPage drives the sequence:
 * Compute runs the trend builder, settles the value range and calls MapCurves, then Draw paints
 * from the stored points. Curve points are kept in page coordinates, while frame, axis and legend
 * are drawn relative to the graph through the offset, so the two must not be mixed. Level and
 * slope share one length, value_count_, and one scale, range_.
 */
#include "reports/parts/print_st_trend_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "analysis/st/st_trend_builder.h"
#include "common/number_formatter.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/parts/print_st_page.h"
#include "reports/report_part_resources.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// 86400 / 300 gives 288 values for a full day, the step from one day's first value to the next in
// MapCurves.
constexpr int kValuesPerDay = 86400 / TPrinterSTTrend::kSecondsPerValue;
constexpr int kMinutesPerValue = TPrinterSTTrend::kSecondsPerValue / 60;

// The wait cursor belongs to the user-interface thread; the PDF export draws on its worker.
class WaitCursor {
 public:
  // The flag is stored so that the destructor ends the wait cursor exactly when the constructor
  // began it, on early returns too.
  explicit WaitCursor(bool show) : show_(show) {
    if (show_) win::Windows().BeginWaitCursor();
  }
  ~WaitCursor() {
    if (show_) win::Windows().EndWaitCursor();
  }
  // A copy would end the same wait cursor a second time, so copying is ruled out.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool show_;
};

void ShowIndexError() {
  win::CurrentPrompt().MessageBox(platform::LoadString(kIdsStLegendFault), "ZK-470", win::kMbOk);
}

// Labels thin out as the axis grows: every level up to 4, every second up to 8, else every fourth.
int LabelStep(int extreme) {
  if (extreme <= 4) return 1;
  if (extreme <= 8) return 2;
  return 4;
}

}  // namespace

TPrinterSTTrend::TPrinterSTTrend() = default;

TPrinterSTTrend::TPrinterSTTrend(CZK470Doc* doc, int st_index, int x, int y, int width, int height)
    : TPrinter(0, doc, -1, nullptr), st_index_(st_index), x_(x), y_(y), width_(width), height_(height) {}

TPrinterSTTrend::~TPrinterSTTrend() = default;

// Compute has to come first: Draw reads nothing but the stored points and range. The day counts
// from 1.
void TPrinterSTTrend::PrintPage(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  SetOffset(0, 0);
  Compute(day);
  Draw(dc);
}

// The index is checked against the fixed array size and against the current channel count before
// it is used. Range, mapping and drawing all ask this method, so an unflagged channel neither
// widens the axis nor gets a curve. A true result also implies that the document exists.
bool TPrinterSTTrend::IsChannelFlagged(int st_index) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr || st_index < 0 || st_index >= TRecordingData::kStChannels) return false;
  if (st_index >= document::Context().g_STChannels.count) return false;
  return doc->GetRecordingData().st_channel_analysed[static_cast<size_t>(st_index)] != 0;
}

// The three fields belong together. The range may come out as 0 when both ends are equal; ValueToY
// and DrawAxis then divide by 1 instead.
void TPrinterSTTrend::SetRange(int minimum, int maximum) {
  range_min_ = minimum;
  range_max_ = maximum;
  range_ = maximum - minimum;
}

// An index other than 0 or 1 throws std::out_of_range, a negative one included, because it turns
// into a huge size_t. The list is empty for a channel that is not flagged.
const std::vector<gfx::Point>& TPrinterSTTrend::LevelPoints(int st_index) const {
  return level_points_.at(static_cast<size_t>(st_index));
}

const std::vector<gfx::Point>& TPrinterSTTrend::SlopePoints(int st_index) const {
  return slope_points_.at(static_cast<size_t>(st_index));
}

// Without a document or beats this returns before touching any field, so values, points and range
// stay as they were.
void TPrinterSTTrend::Compute(int day) {
  CZK470Doc* doc = Document();
  if (doc == nullptr || doc->GetQRSList().GetSize() == 0) return;
  const WaitCursor wait(!IsPdfExport());

  // 115 kB of room per call: too much for the stack of the export's worker.
  const auto output = std::make_unique<analysis::TSTTrendBuilder::Output>();
  analysis::TSTTrendBuilder builder(*doc);
  // Has to run straight after its Build: the next Build reuses the same output buffer, and the
  // bounds are asked of the builder without naming a series.
  const auto keep = [&](int count, std::array<std::vector<double>, 2>& values,
                        std::array<std::array<double, 2>, 2>& bounds) {
    for (size_t s = 0; s < 2; ++s) {
      values[s].assign((*output)[s].begin(), (*output)[s].begin() + count);
      bounds[s] = {builder.GetLowest(static_cast<int>(s)), builder.GetHighest(static_cast<int>(s))};
    }
  };
  // The clamp keeps a negative or oversized count out of the iterator arithmetic in keep.
  const int slope_count =
      std::clamp(builder.Build(kSecondsPerValue, *output, 0), 0, analysis::TSTTrendBuilder::kMaxPoints);
  keep(slope_count, slopes_, slope_bounds_);
  value_count_ =
      std::clamp(builder.Build(kSecondsPerValue, *output, 1), 0, analysis::TSTTrendBuilder::kMaxPoints);
  keep(value_count_, levels_, level_bounds_);
  // The level count is the common length. Slopes are cut or filled up with 0.0 to match it,
  // because the mapping reads both series with the same index.
  for (size_t s = 0; s < 2; ++s) slopes_[s].resize(static_cast<size_t>(value_count_), 0.0);

  // Level and slope of both flagged channels feed one range, whichever channel this graph shows,
  // so the graphs of the two channels get the same axis. The start values lie outside the expected
  // data so that the first bound replaces them.
  int lowest = 1000;
  int highest = -1000;
  for (int s = 0; s < 2; ++s) {
    if (!IsChannelFlagged(s)) continue;
    for (const auto* bounds : {&level_bounds_, &slope_bounds_}) {
      const auto& b = (*bounds)[static_cast<size_t>(s)];
      lowest = std::min(lowest, static_cast<int>(std::trunc(b[0])));
      highest = std::max(highest, static_cast<int>(std::trunc(b[1])));
    }
  }
  // Still 1000 means that no channel was flagged; the axis then runs from -3 to 3.
  if (lowest == 1000) {
    lowest = -3;
    highest = 3;
  }
  SetRange(lowest, highest);
  MapCurves(day);
}

// Zero lies at half the height and larger values go up, towards smaller y. With a height of 3000
// and a range of 6, the value 1.5 lands 750 above the middle, at y_ + 750. The result already
// contains y_, so it suits only a zero offset.
int TPrinterSTTrend::ValueToY(double value) const {
  const int range = range_ > 0 ? range_ : 1;
  return y_ + height_ / 2 - static_cast<int>(std::trunc(value * height_ / range));
}

void TPrinterSTTrend::MapCurves(int day) {
  for (size_t s = 0; s < 2; ++s) {
    level_points_[s].clear();
    slope_points_[s].clear();
  }
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  int first = 0;
  int count = value_count_;
  if (doc->IsMultiDayRecording()) {
    // Day 2 starts at value 288. A day of 1440 minutes shows 288 values, a last day of 100 minutes
    // only 20.
    first = (day - 1) * kValuesPerDay;
    count = doc->GetMinutesInDay(day - 1) / kMinutesPerValue;
  }
  // Only values the reduction delivered.
  first = std::clamp(first, 0, value_count_);
  // Clamped after first, so that first + count cannot pass the end of the series; a day beyond the
  // data ends up with no values and no points.
  count = std::clamp(count, 0, value_count_ - first);
  const int columns = width_ - kCurveLeft - kLegendWidth;
  if (count <= 0 || columns <= 0) return;

  // The points are device coordinates of the page; the graph's own offsets come with its frame.
  const int saved_x = GetXOffset();
  const int saved_y = GetYOffset();
  SetOffset(0, 0);
  const int left = x_ + kCurveLeft + 1;
  const ValueRange range{first, count, columns};
  for (size_t s = 0; s < 2; ++s) {
    if (!IsChannelFlagged(static_cast<int>(s))) continue;
    if (count < columns)
      MapSpread(s, range, left);
    else
      MapCondensed(s, range, left);
  }
  SetOffset(saved_x, saved_y);
}

// Fewer values than columns: the values spread over the columns.
void TPrinterSTTrend::MapSpread(size_t s, const ValueRange& range, int left) {
  // The first value falls on column 0 and the last on column range.columns: 5 values over 100
  // columns stand at 0, 25, 50, 75 and 100. The product is formed in 64 bits so that it cannot
  // overflow.
  for (int i = 0; i < range.count; ++i) {
    // A single value has no spread to share out: it stands at the curve's start.
    const int column =
        range.count > 1 ? static_cast<int>(static_cast<int64_t>(i) * range.columns / (range.count - 1)) : 0;
    const int x = XToPage(left + column);
    const size_t at = static_cast<size_t>(range.first + i);
    level_points_[s].push_back({x, YToPage(ValueToY(levels_[s][at]))});
    slope_points_[s].push_back({x, YToPage(ValueToY(slopes_[s][at]))});
  }
}

// More values than columns: each column keeps its most deviating value.
void TPrinterSTTrend::MapCondensed(size_t s, const ValueRange& range, int left) {
  const auto value = [&](const std::vector<double>& values, int i) {
    return values[static_cast<size_t>(range.first + i)];
  };
  // The carry hands the remainder on from column to column, so that every value is used once. With
  // 5 values and 2 columns the first takes 5 / 2 = 2 and carries 1 + 5 = 6, and the second takes
  // 3. This method runs only with at least as many values as columns, so no column is left empty.
  int64_t carry = range.count;
  int next = 0;
  for (int c = 0; c < range.columns; ++c) {
    const int take = static_cast<int>(carry / range.columns);
    carry = carry % range.columns + range.count;
    double level = 0.0;
    double slope = 0.0;
    for (int j = 0; j < take && next < range.count; ++j, ++next) {
      // Compared by magnitude but stored with its sign, so a deep depression survives as a
      // negative value. Level and slope are picked separately and may come from different moments.
      if (j == 0 || std::abs(value(levels_[s], next)) > std::abs(level)) level = value(levels_[s], next);
      if (j == 0 || std::abs(value(slopes_[s], next)) > std::abs(slope)) slope = value(slopes_[s], next);
    }
    const int x = XToPage(left + c);
    level_points_[s].push_back({x, YToPage(ValueToY(level))});
    slope_points_[s].push_back({x, YToPage(ValueToY(slope))});
  }
}

gfx::Pen TPrinterSTTrend::CurvePen(bool level) const {
  constexpr SettingKey kLevelColours[] = {SettingKey::kColorSTTrendCh1, SettingKey::kColorSTTrendCh2};
  constexpr SettingKey kSlopeColours[] = {SettingKey::kColorSTTrendCh1Slope,
                                          SettingKey::kColorSTTrendCh2Slope};
  gfx::Color colour = 0x000000;
  // The index check also guards the two-entry colour tables below; when any condition fails the
  // curve is black.
  if (!IsMonochromeJob() && HasValidIndex() && Document() != nullptr) {
    const SettingKey key = (level ? kLevelColours : kSlopeColours)[st_index_];
    colour = SettingColour(Document()->GetSettings().Int(key));
  }
  return {gfx::PenStyle::kSolid, level ? 32 : 8, colour};
}

void TPrinterSTTrend::Draw(gfx::Canvas& dc) {
  DrawStep step(dc);
  // From here on coordinates count from the graph's corner. The polylines further down are
  // unaffected, as their points were converted in MapCurves.
  SetOffset(x_, y_);
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, width_, height_);
  Line(dc, kCurveLeft, 0, kCurveLeft, height_);
  Line(dc, width_ - kLegendWidth, 0, width_ - kLegendWidth, height_);
  DrawAxis(dc);
  PrintSTDescr(dc);
  if (!HasValidIndex()) {
    ShowIndexError();
    return;
  }
  if (!IsChannelFlagged(st_index_)) return;
  // The slope curve lies on top of the level curve.
  const auto s = static_cast<size_t>(st_index_);
  if (!level_points_[s].empty()) {
    dc.SelectPen(CurvePen(true));
    dc.Polyline(level_points_[s]);
  }
  if (!slope_points_[s].empty()) {
    dc.SelectPen(CurvePen(false));
    dc.Polyline(slope_points_[s]);
  }
}

void TPrinterSTTrend::DrawAxis(gfx::Canvas& dc) {
  DrawStep step(dc);
  const double scale = static_cast<double>(height_) / (range_ > 0 ? range_ : 1);
  const int centre = height_ / 2;
  const auto offset = [&](double units) { return static_cast<int>(std::trunc(units * scale)); };
  struct Level {
    int value;
    int y;
  };
  std::vector<Level> levels;
  // The end values themselves get no mark: a range of -4 to 4 gives 0 to 3 and -1 to -3. Zero
  // comes with the upper half, so the lower loop starts at 1.
  for (int i = 0; i < range_max_; ++i) levels.push_back({i, centre - offset(i)});
  for (int i = 1; i < -range_min_; ++i) levels.push_back({-i, centre + offset(i)});

  const int curve_right = width_ - kLegendWidth;
  dc.SelectPen(thick_pen_);
  for (const Level& level : levels) Line(dc, kCurveLeft, level.y, 2450, level.y);
  dc.SelectPen(thin_pen_);
  for (const Level& level : levels)
    for (int x = kCurveLeft; x < curve_right; x += 100) Line(dc, x, level.y + 5, x, level.y - 5);

  const CZK470Doc* doc = Document();
  if (HasValidIndex() && IsChannelFlagged(st_index_)) {
    const int limit = doc->GetRecordingData().st_depression_limit[static_cast<size_t>(st_index_)];
    // The limit is in tenths of an axis unit, so 10 draws lines one unit above and below zero; a
    // negative limit draws none. Dashes are 25 long with gaps of 25, the last one cut at the
    // legend.
    if (limit > -1) {
      const int distance = offset(limit * 0.1);
      for (const int y : {centre, centre - distance, centre + distance})
        for (int x = kCurveLeft; x < curve_right; x += 50) Line(dc, x, y, std::min(x + 25, curve_right), y);
    }
  }

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 1);
  const TNumberFormatter numbers;
  const int above_step = LabelStep(range_max_);
  const int below_step = LabelStep(-range_min_);
  for (const Level& level : levels) {
    // Each side thins out by its own extreme: from -10 to 3, the labels are 0, 1, 2 above and -4,
    // -8 below.
    const int step = level.value >= 0 ? above_step : below_step;
    if (std::abs(level.value) % step != 0) continue;
    TextBox(dc, numbers.FormatInt(level.value), 1450, 2280, level.y - 150, level.y + 150, kRightText);
  }
  // The two captions keep their centres but share the room between them, so that longer words
  // ("Niveau", "Steigung") print smaller rather than running together.
  constexpr int kLevelCentre = 1850 / 2;
  constexpr int kSlopeCentre = (600 + kCurveLeft) / 2;
  // The centres are 925 and 1625, so each half width is 700 / 2 - 20 = 330 and a gap of 40 remains
  // between the boxes.
  constexpr int kHalf = (kSlopeCentre - kLevelCentre) / 2 - 20;
  ResTextBox(dc, kIdsSTSlopeCaption, kSlopeCentre - kHalf, kSlopeCentre + kHalf, 0, 500, kCentredText);
  ResTextBox(dc, kIdsSTLevelCaption, kLevelCentre - kHalf, kLevelCentre + kHalf, 0, 500, kCentredText);
  SelectPresetFont(dc, 8, 1);
  const int h = height_;
  ResTextBox(dc, kIdsSTScaleCaption, 0, 2250, h / 3 - 300, h / 3 + 300, kCentredText);
  ResTextBox(dc, kIdsSTTrendCaption, 0, 2250, h / 2 - 300, h / 2 + 300, kCentredText);
  const std::string label = doc != nullptr ? doc->GetSTChannelLabel(st_index_) : std::string();
  TextBox(dc, label, 0, 2250, 2 * h / 3 - 300, 2 * h / 3 + 300, kCentredText);
}

void TPrinterSTTrend::PrintSTDescr(gfx::Canvas& dc) {
  if (!HasValidIndex()) {
    ShowIndexError();
    return;
  }
  DrawStep step(dc);
  const int w = width_;
  const int h = height_;
  struct Entry {
    int y;
    bool level;
    int label;
  };
  for (const Entry& entry :
       {Entry{h / 3, true, kIdsSTLevelLegend}, Entry{2 * h / 3, false, kIdsSTSlopeLegend}}) {
    dc.SelectPen(CurvePen(entry.level));
    Line(dc, w - 1200, entry.y, w - 900, entry.y);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 6, 1);
    ResTextBox(dc, entry.label, w - 1000, w, entry.y - 100, entry.y + 100, kCentredText);
    // The next entry's line is again measured in 0.01 mm, so the text mode must not outlast its
    // label.
    dc.SetMapMode(gfx::MapMode::kHiMetric);
  }
}
