/*
 * Draws a fixed-size table with one ST episode per channel, in time, level, slope and heart rate
 * columns that are each split between two channels. For a channel, PrintValues asks
 * ReferencePosition for a sample position and EpisodeAt for the episode around it, then formats
 * that episode's three points and its duration. If either lookup finds nothing, the channel's
 * cells show dashes. DrawFrame and PrintValues repeat the same column and row coordinates, so a
 * change of layout has to be made in both.
 */
#include "reports/parts/print_st_extremes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>

#include "common/number_formatter.h"
#include "document/document_context.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/st_details.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/locale.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/parts/print_st_page.h"

namespace {

// The index of a row here also selects the episode's point in PrintValues, so this order has to
// match the order of TSTDetail's points.
constexpr int kRowTops[] = {800, 1200, 1600};  // onset, extreme, end
constexpr int kDurationTop = 2000;
constexpr int kRowHeight = 400;
constexpr double kNoLevel = 10000.0;  // mm, above any real ST level

// The clamp keeps the channel index inside the record's per-channel arrays, whatever count the
// channel set holds.
int STChannelCount() {
  return std::clamp(document::Context().g_STChannels.count, 0, TRecordingData::kStChannels);
}

}  // namespace

TPrintSTExtremesTable::TPrintSTExtremesTable(CZK470Doc* doc, int x, int y)
    : TPrinter(0, doc, -1, nullptr), x_(x), y_(y) {}

TPrintSTExtremesTable::~TPrintSTExtremesTable() = default;

// The offset comes first because frame and values are both laid out from the table's own corner.
void TPrintSTExtremesTable::PrintPage(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  SetOffset(x_, y_);
  DrawFrame(dc);
  PrintValues(dc, day);
}

void TPrintSTExtremesTable::DrawFrame(gfx::Canvas& dc) {
  DrawStep step(dc);
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, kWidth, kHeight);
  // Thick lines separate the four quantities; the medium ones further down halve each quantity
  // between the channels.
  for (const int x : {1500, 5500, 7500, 9500}) Line(dc, x, 0, x, kHeight);
  Line(dc, 0, 800, kWidth, 800);
  Line(dc, 1500, 400, kWidth, 400);
  dc.SelectPen(medium_pen_);
  for (const int x : {3500, 6500, 8500, 10500}) Line(dc, x, 400, x, kHeight);
  for (const int y : {1200, 1600, 2000}) Line(dc, 0, y, kWidth, y);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  struct Column {
    int label;
    int left;
    int right;
  };
  // Time gets 2000 per channel, the other three 1000, and PrintValues counts on these widths.
  constexpr Column kColumns[] = {{kIdsSTTime, 1500, 5500},
                                 {kIdsSTLevel, 5500, 7500},
                                 {kIdsSTSlope, 7500, 9500},
                                 {kIdsSTHeartRate, 9500, 11500}};
  for (const Column& column : kColumns)
    ResTextBox(dc, column.label, column.left, column.right, 0, 400, kCentredText);
  SelectPresetFont(dc, 7, 0);
  const CZK470Doc* doc = Document();
  const std::string labels[] = {doc != nullptr ? doc->GetSTChannelLabel(0) : std::string(),
                                doc != nullptr ? doc->GetSTChannelLabel(1) : std::string()};
  for (const Column& column : kColumns) {
    const int middle = (column.left + column.right) / 2;
    // A channel label fills its half of a narrow column: smaller, it keeps clear of the lines.
    for (const auto& [text, x0, x1] :
         {std::tuple(labels[0], column.left, middle), std::tuple(labels[1], middle, column.right)}) {
      // The available width is the difference of two converted edges, in twips like the current
      // map mode. A returned font is the one that was replaced; it is selected again after the
      // text so that the next cell starts from the normal size.
      const std::optional<gfx::Font> replaced = SelectFontForTableCell(dc, text, XToTwips(x1) - XToTwips(x0));
      TextBox(dc, text, x0, x1, 400, 800, kCentredText);
      if (replaced) dc.SelectFont(*replaced);
    }
  }
  SelectPresetFont(dc, 7, 1);
  constexpr int kRowLabels[] = {kIdsSTOnset, kIdsSTExtreme, kIdsSTEnd, kIdsSTDuration};
  // The tops come out as 800, 1200, 1600 and 2000, the same as kRowTops followed by kDurationTop.
  for (int row = 0; row < 4; ++row)
    ResTextBox(dc, kRowLabels[row], 200, 1500, 800 + row * kRowHeight, 1200 + row * kRowHeight, kLeftText);
}

// A recording that is not multi-day uses the position stored in the record and ignores the day. A
// multi-day recording has the day's ST windows searched for the lowest level instead.
std::optional<SamplePos> TPrintSTExtremesTable::ReferencePosition(int st_index, int day) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr || st_index < 0 || st_index >= TRecordingData::kStChannels) return std::nullopt;
  const TRecordingData& record = doc->GetRecordingData();
  const auto s = static_cast<size_t>(st_index);
  if (!doc->IsMultiDayRecording()) {
    // The record stores -1 for a channel without an episode.
    const int32_t deepest = record.deepest_st_position[s];
    return deepest < 0 ? std::nullopt : std::optional(SamplePos(deepest));
  }

  const TSTValues& levels = record.st_levels[s];
  const int windows = levels.GetSize();
  if (windows == 0) return std::nullopt;
  // Day 2 covers windows 5760 to 11519. The clamp keeps the first index valid, and end is cut back
  // where the recording stops in the middle of a day.
  const int first = std::clamp((day - 1) * kWindowsPerDay, 0, windows - 1);
  const int end = std::min(day * kWindowsPerDay, windows);
  double lowest = kNoLevel;
  int found = -1;
  for (int i = first; i < end; ++i) {
    const double level = levels.GetAt(i).GetValue();
    // Strictly lower, so the earliest of several equally low windows wins.
    if (level < lowest) {
      lowest = level;
      found = i;
    }
  }
  // The result is the first sample of the window: window 5800 gives 5800 * 1875 = 10875000.
  return found < 0 ? std::nullopt : std::optional(SamplePos(found * kSamplesPerWindow));
}

// Onset and end both belong to the episode, so a position exactly on either one is a match. The
// pointer refers to an element of the document's own list and is valid only as long as that list
// is unchanged.
const TSTDetail* TPrintSTExtremesTable::EpisodeAt(int st_index, SamplePos position) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr || position < SamplePos(0) || st_index < 0 || st_index >= TRecordingData::kStChannels)
    return nullptr;
  for (const TSTDetail& episode :
       doc->GetRecordingData().st_episodes[static_cast<size_t>(st_index)].Elements())
    if (SamplePos(episode.points[TSTDetail::kOnset].position) <= position &&
        position <= SamplePos(episode.points[TSTDetail::kEnd].position))
      return &episode;
  return nullptr;
}

std::string TPrintSTExtremesTable::ClockTimeText(SamplePos position) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return {};
  // Fractions of a second are dropped before the start time is added.
  const auto seconds = static_cast<int64_t>(std::trunc(position.value() / doc->GetSampleRate()));
  const std::optional<platform::LocalDateTime> start =
      document::ToLocalDateTime(doc->GetRecordingData().start_time);
  // Without a usable start time the clock counts from 00:00:00. A start at 23:59:50 is second
  // 86390; 20 seconds later the total is 86410, which prints as 00:00:10.
  const int64_t start_second = start ? start->hour * 3600 + start->minute * 60 + start->second : 0;
  const int64_t total = start_second + seconds;
  const int hour = static_cast<int>(total / 3600 % 24);
  const int minute = static_cast<int>(total / 60 % 60);
  const int second = static_cast<int>(total % 60);
  return PrintLocale().FormatTime(hour, minute, second);
}

void TPrintSTExtremesTable::PrintValues(gfx::Canvas& dc, int day) {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 0);
  const TNumberFormatter numbers;
  const auto rate = static_cast<int>(doc->GetSampleRate());
  for (int k = 0; k < STChannelCount(); ++k) {
    // Channel 0 has its time at 1500 and its values at 5500, 7500 and 9500; channel 1 has them at
    // 3500, 6500, 8500 and 10500.
    const int time_left = 1500 + 2000 * k;
    const int c = 5500 + 1000 * k;
    const int value_lefts[] = {c, c + 2000, c + 4000};
    const std::optional<SamplePos> reference = ReferencePosition(k, day);
    const TSTDetail* episode = reference ? EpisodeAt(k, *reference) : nullptr;
    for (int row = 0; row < 3; ++row) {
      const int top = kRowTops[row];
      // The dashes stay in place when the channel has no episode to show.
      std::string texts[] = {"-", "-", "-", "-"};
      if (episode != nullptr) {
        const TSTPoint& point = episode->points[static_cast<size_t>(row)];
        texts[0] = ClockTimeText(SamplePos(point.position));
        texts[1] = numbers.FormatFixed(point.level, 1, TNumberFormatter::ForCurrentLanguage());
        texts[2] = numbers.FormatFixed(point.slope, 1, TNumberFormatter::ForCurrentLanguage());
        texts[3] = std::to_string(point.heart_rate);
      }
      TextBox(dc, texts[0], time_left, time_left + 2000, top, top + kRowHeight, kCentredText);
      for (int v = 0; v < 3; ++v)
        TextBox(dc, texts[v + 1], value_lefts[v], value_lefts[v] + 1000, top, top + kRowHeight, kCentredText);
    }
    std::string duration = "-";
    if (episode != nullptr) {
      // Anything shorter than a second still shows as one.
      const int samples = std::max(
          episode->points[TSTDetail::kEnd].position - episode->points[TSTDetail::kOnset].position, rate);
      // The rate check avoids a division by zero. At 125 samples per second, 9375 samples are 75
      // seconds and print as 00:01:15. Hours are not wrapped at 24, since this is a length and not
      // a clock time.
      const int seconds = rate > 0 ? samples / rate : 0;
      char text[32];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
      duration = text;
    }
    TextBox(dc, duration, time_left, time_left + 2000, kDurationTop, kDurationTop + kRowHeight, kCentredText);
  }
  // A duration has no level, slope or heart rate, so the six narrow cells of its row are filled
  // with dashes whether or not there is an episode.
  for (int x = 5500; x < kWidth; x += 1000)
    TextBox(dc, "-", x, x + 1000, kDurationTop, kDurationTop + kRowHeight, kCentredText);
}
