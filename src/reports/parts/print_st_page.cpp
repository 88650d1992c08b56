/*
 * Prints the ST analysis, one page per recorded day or a single page for a recording that is not
 * multi-day. PrintPage draws the title, sets the document's print span to the day, and then goes
 * down the page: two half-day tables of hourly values, the extremes table, the event rows, a trend
 * graph per ST channel and the heart rate chart. The hourly texts come from report values whose
 * tables are refilled for each quantity, so they are copied out first and drawn afterwards. The
 * event rows place seconds of the recording on a common time scale, RowWindow.
 */
#include "reports/parts/print_st_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/time_formatter.h"
#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/parts/print_st_extremes.h"
#include "reports/parts/print_st_trend_graph.h"
#include "reports/print_hr_trend_chart.h"
#include "reports/report_part_resources.h"
#include "trends/report_values.h"

namespace {

// Each row holds the id, the English and the German text. The plain page title brings its own
// colon, whereas the day title ends without one because DayTitle appends number, date and colon.
constexpr platform::TextRow kPrintStTexts[] = {
    {kIdsSTEpisodesTitle, "ST episodes:", "ST-Episoden:"},
    {kIdsSTLevelPrefix, "ST level", "ST-Niveau"},
    {kIdsSTSlopePrefix, "ST slope", "ST-Steigung"},
    {kIdsSTPageTitle, "ST analysis:", "ST-Analyse:"},
    {kIdsSTLevelLegend, "Level", "Niveau"},
    {kIdsSTSlopeLegend, "Slope", "Steigung"},
    {kIdsSTEpisodeCount, "Episodes", "Episoden"},
    {kIdsSTLowestLevel, "ST min.", "ST min."},
    {kIdsSTDayTitle, "ST analysis, day", "ST-Analyse, Tag"},
};

// Two tables side by side make up a day. The height of 5600 is two heading rows and twelve hour
// rows of 400 each, so these constants change together.
constexpr int kHoursPerTable = 12;
constexpr int kPrintStTableWidth = 9200;
constexpr int kPrintStTableHeight = 5600;
constexpr int kTableRow = 400;
// The time scale begins where the name column ends; DrawEventRowsFrame lets the names run to the
// same r + 2150.
constexpr int kChartLeft = TPrintSTPage::kRowHeight + 2150;

// Not clamped, as the count is only compared with an index and never used as one.
int SetChannelCount() { return document::Context().g_STChannels.count; }

// The texts of the hourly ST table for one day, read from the report values before they are drawn
// (the hour labels and the counts share one table there).
struct HourlyTexts {
  // Labels are indexed by the hour within the day, 0 to 23; the other arrays by ST channel and
  // then by that hour.
  std::vector<std::string> labels;
  std::array<std::vector<std::string>, 2> counts, levels, slopes, longest;
};

}  // namespace

void AddSTPageResources(platform::ResourcePack& pack) { pack.AddTexts(kPrintStTexts); }

// The elements stack without overlap: the hourly tables end at 8000, the extremes table takes 8800
// to 11200, the event rows start at 12000, the trends at 14500 and 17500, and the heart rate chart
// at 20500. Moving or enlarging one means checking the ones below it.
TPrintSTPage::TPrintSTPage(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values),
      extremes_(std::make_unique<TPrintSTExtremesTable>(doc, 0, 8800)),
      trends_{std::make_unique<TPrinterSTTrend>(doc, 0, 0, 14500, kChartWidth, 3000),
              std::make_unique<TPrinterSTTrend>(doc, 1, 0, 17500, kChartWidth, 3000)},
      hr_chart_(std::make_unique<TPrintHRTrendChart>(doc, 0, 20500, kChartWidth, 4500, report_values)) {
  // A channel the set lacks has no episode kind: its row would otherwise repeat channel 0's
  // episodes under the error kind.
  const auto st_kind = [](int index) {
    return index < SetChannelCount() ? CZK470Doc::STAnalyzeChIndex2EQRSType(index) : -1;
  };
  // PrintHourlySTTable takes its two channel kinds from indices 2 and 3, so the ST rows have to
  // keep these places.
  row_kinds_ = {kClassMarker, kClassArtefact, st_kind(0), st_kind(1), kClassUser};
}

TPrintSTPage::~TPrintSTPage() = default;

void TPrintSTPage::Paginate(const win::CPrintInfo&) {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) {
    page_count_ = 0;
    return;
  }
  // The hour tables hold three days.
  page_count_ = doc->IsMultiDayRecording() ? std::min(doc->GetDayCount(), kMaxDays) : 1;
}

// A multi-day title reads like "ST analysis, day 2 (date) :". If the start date cannot be
// converted, the brackets stay empty.
std::string TPrintSTPage::DayTitle(int day) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr || !doc->IsMultiDayRecording()) return platform::LoadString(kIdsSTPageTitle);
  const std::optional<platform::LocalDateTime> start =
      document::ToLocalDateTime(doc->GetRecordingData().start_date);
  // Day numbers start at 1, but the formatter gets the days since the start, so day 1 passes 0.
  const std::string date = start ? TTimeFormatter(PrintLocale()).FormatDate(*start, day - 1) : std::string();
  const std::string word = platform::LoadString(kIdsSTDayTitle);
  // The 32 extra bytes hold the day number, the spaces and punctuation of the format and the
  // terminating null, whatever the lengths of the two texts.
  std::vector<char> text(word.size() + date.size() + 32);
  std::snprintf(text.data(), text.size(), "%s %d (%s) :", word.c_str(), day, date.c_str());
  return text.data();
}

void TPrintSTPage::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const int day = page;
  TPrinter::PrintPage(dc, info, page);
  const std::string title = DayTitle(day);
  // A multi-day bookmark keeps the full title, as day and date tell the pages apart.
  if (IsPdfExport()) WritePageTitleMarker(dc, doc->IsMultiDayRecording() ? title : BookmarkTitle(title));
  {
    // The block ends this step before the tables and charts below start drawing.
    DrawStep step(dc);
    SetOffset(0, 1500);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, title, 0, 12000, 0, 600, kLeftText);
  }
  // Day 2 starts at minute 1440. The length is asked for separately because a day need not be a
  // full 1440 minutes. The span is set before any element of the page is drawn, and
  // GetMinutesInDay counts days from 0 while the page counts from 1.
  doc->SetPrintSpanStartMinute((day - 1) * 1440);
  doc->SetPrintSpanLength(doc->GetMinutesInDay(day - 1));

  PrintHourlySTTable(dc, info, day);
  extremes_->PrintPage(dc, info, day);
  PrintEventRows(dc, info, day);
  for (const auto& trend : trends_) {
    trend->PrintPage(dc, info, day);
  }
  // The chart keeps its first computation; every day page needs its own day.
  hr_chart_->Compute(day - 1);
  hr_chart_->DrawFrame(dc, info);
}

// Draws one cell, in a replacement font if SelectFontForTableCell picks one for this width. The
// caller's font is selected again afterwards, so a long text does not change the cells that
// follow.
void TPrintSTPage::CellText(gfx::Canvas& dc, std::string_view text, int x0, int x1, int y0, int y1,
                            uint32_t format) {
  const std::optional<gfx::Font> replaced = SelectFontForTableCell(dc, text, XToTwips(x1) - XToTwips(x0));
  TextBox(dc, text, x0, x1, y0, y1, format);
  if (replaced) dc.SelectFont(*replaced);
}

void TPrintSTPage::CellResText(gfx::Canvas& dc, int string_id, int x0, int x1, int y0, int y1,
                               uint32_t format) {
  CellText(dc, platform::LoadString(string_id), x0, x1, y0, y1, format);
}

namespace {

// kinds: the event kinds of the two ST channels' rows, -1 for a channel the recording does not have.
HourlyTexts ReadHourlyTexts(TReportValues* values, int first_hour, const std::array<int, 2>& kinds) {
  // The order of calls matters here. GetHourText returns whatever the report values filled in
  // last, so the labels have to be copied before CountEventsPerHour runs, and the counts of one
  // channel before those of the next.
  HourlyTexts texts;
  // All columns get 24 empty texts up front, so the drawing code can index them even when there
  // are no report values; the table is then blank.
  texts.labels.assign(24, std::string());
  for (auto* column : {&texts.counts, &texts.levels, &texts.slopes, &texts.longest})
    for (auto& channel : *column) channel.assign(24, std::string());
  if (values == nullptr) return texts;
  values->FillHourLabels(true);
  for (int h = 0; h < 24; ++h) texts.labels[h] = values->GetHourText(first_hour + h);
  for (int k = 0; k < 2; ++k) {
    const int kind = kinds[static_cast<size_t>(k)];
    if (kind >= 0) values->CountEventsPerHour(kind);
    // For a missing channel nothing was counted and the hour table still holds earlier texts, so a
    // dash is used in place of reading it.
    for (int h = 0; h < 24; ++h) texts.counts[k][h] = kind >= 0 ? values->GetHourText(first_hour + h) : "-";
    // The three getters below take no channel, so this channel's texts are read before the table
    // is filled for the next one.
    values->FillHourlySTTable(k);
    for (int h = 0; h < 24; ++h) {
      texts.levels[k][h] = values->GetSTLevelText(first_hour + h);
      texts.slopes[k][h] = values->GetSTSlopeText(first_hour + h);
      texts.longest[k][h] = values->GetSTLongestText(first_hour + h);
    }
  }
  return texts;
}

}  // namespace

void TPrintSTPage::PrintHourlySTTable(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  const CZK470Doc* doc = Document();
  DrawStep step(dc);
  // Day 2 reads hours 24 to 47. The kinds are -1 for channels the set lacks.
  const HourlyTexts texts = ReadHourlyTexts(ReportValues(), (day - 1) * 24, {RowKind(2), RowKind(3)});
  const std::array<std::string, 2> labels = {doc != nullptr ? doc->GetSTChannelLabel(0) : std::string(),
                                             doc != nullptr ? doc->GetSTChannelLabel(1) : std::string()};

  for (int table = 0; table < 2; ++table) {
    // The second table starts at 9300, which leaves 1 mm beside the first one's width of 9200.
    SetOffset(table * 9300, 2400);
    DrawHourlyTableFrame(dc, labels);
    for (int row = 0; row < kHoursPerTable; ++row) {
      // The left table shows hours 0 to 11 of the day, the right one 12 to 23.
      const int h = table * kHoursPerTable + row;
      const int top = 800 + row * kTableRow;
      const int bottom = top + kTableRow;
      SelectPresetFont(dc, 7, 1);
      CellText(dc, texts.labels[h], 0, 1500, top, bottom, kCentredText);
      SelectPresetFont(dc, 7, 0);
      for (int k = 0; k < 2; ++k) {
        // Each quantity is two cells of 962 wide. For the second channel the level cell runs from
        // 3424 + 962 = 4386 to 5348.
        const int shift = 962 * k;
        CellText(dc, texts.counts[k][h], 1500 + shift, 2462 + shift, top, bottom, kCentredText);
        CellText(dc, texts.levels[k][h], 3424 + shift, 4386 + shift, top, bottom, kCentredText);
        CellText(dc, texts.slopes[k][h], 5348 + shift, 6310 + shift, top, bottom, kCentredText);
        CellText(dc, texts.longest[k][h], 7272 + shift, 8234 + shift, top, bottom, kCentredText);
      }
    }
  }
}

// The lines are drawn in the metric map mode and the texts in twips, so the mode is set before
// each group. Both rely on the offset the caller has set for this table.
void TPrintSTPage::DrawHourlyTableFrame(gfx::Canvas& dc, const std::array<std::string, 2>& labels) {
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, kPrintStTableWidth, kPrintStTableHeight);
  for (const int x : {1500, 3425, 7275}) Line(dc, x, 0, x, kPrintStTableHeight);
  Line(dc, 1500, 400, kPrintStTableWidth, 400);
  Line(dc, 0, 800, kPrintStTableWidth, 800);
  dc.SelectPen(medium_pen_);
  Line(dc, 5350, 0, 5350, kPrintStTableHeight);
  // Eleven lines, from 1200 to 5200, separate the twelve hour rows.
  for (int y = 1200; y <= 5200; y += kTableRow) Line(dc, 0, y, kPrintStTableWidth, y);
  dc.SelectPen(thin_pen_);
  for (const int x : {2462, 4386, 6310, 8234}) Line(dc, x, 400, x, kPrintStTableHeight);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  CellResText(dc, kIdsSTEpisodeCount, 1500, 3425, 0, 400, kCentredText);
  CellResText(dc, kIdsSTLowestLevel, 3425, 5350, 0, 400, kCentredText);
  CellResText(dc, kIdsSTSlope, 5350, 7275, 0, 400, kCentredText);
  CellResText(dc, kIdsSTLongestDuration, 7275, 9200, 0, 400, kCentredText);
  SelectPresetFont(dc, 7, 0);
  // These left edges are the ones PrintHourlySTTable uses for its cells. They lie up to 0.03 mm
  // off the frame lines because 962 is a rounded half column.
  for (const int left : {1500, 3424, 5348, 7272}) {
    CellText(dc, labels[0], left, left + 962, 400, 800, kCentredText);
    CellText(dc, labels[1], left + 962, left + 1924, 400, 800, kCentredText);
  }
}

namespace {

// The seconds of the recording the event rows cover: a day of a multi-day recording, else the
// displayed span; an empty window when the end is not after the start.
struct RowWindow {
  // Both limits are whole seconds from the start of the recording and both belong to the window.
  int64_t first = 0;
  int64_t last = 0;
  double rate = 0.0;

  // Rounds toward zero to a whole second; the rate must not be 0.
  int64_t SecondOf(int32_t position) const { return static_cast<int64_t>(std::trunc(position / rate)); }
  bool Holds(int64_t second) const { return second >= first && second <= last; }
  int X(int64_t second) const {
    // Maps the window onto 14350 units in steps of 10. Multiplying before dividing keeps the
    // precision: halfway through a full day, 43200 * 1435 / 86400 gives 717, so x is kChartLeft +
    // 7170. The division needs last to be greater than first, which PrintEventRows checks before
    // any marks are drawn.
    return kChartLeft + static_cast<int>(10 * ((second - first) * 1435 / (last - first)));
  }
  bool HoldsSample(int32_t position) const {
    return position >= static_cast<double>(first) * rate && position <= static_cast<double>(last) * rate;
  }
};

RowWindow RowWindowOf(const CZK470Doc& doc, int day) {
  RowWindow window;
  if (doc.IsMultiDayRecording()) {
    // Day 2 starts at second 86400, and its end follows from the minutes the document reports for
    // that day.
    window.first = static_cast<int64_t>(day - 1) * 86400;
    window.last = window.first + 60 * static_cast<int64_t>(doc.GetMinutesInDay(day - 1));
  } else {
    // The displayed span comes in milliseconds; fractions of a second are cut off.
    window.first = doc.GetSpanStartMs().value() / 1000;
    window.last = doc.GetSpanEndMs().value() / 1000;
  }
  window.rate = doc.GetSampleRate();
  return window;
}

// A multi-day recording counts the day's events (or artefact beats); otherwise the whole count.
int KindCountInWindow(const CZK470Doc& doc, int kind, const RowWindow& window, bool multi_day) {
  const TEventList& events = doc.GetEventList();
  const TQRSList& beats = doc.GetQRSList();
  // Artefacts are a class of beats and are counted in the beat list; the other kinds come from the
  // event list.
  if (!multi_day) return kind == kClassArtefact ? beats.GetCounter(kind) : events.GetCounter(kind);
  int count = 0;
  if (kind == kClassArtefact) {
    for (const TQRSComplex& beat : beats.Elements())
      count += beat.GetClass() == kind && window.HoldsSample(beat.GetPosition()) ? 1 : 0;
    return count;
  }
  // It is enough for one end of an event to lie inside the day, so an event that runs across
  // midnight counts on both days.
  for (const TEvent& event : events.Elements())
    count += event.GetClass() == kind &&
                     (window.HoldsSample(event.GetPosition()) || window.HoldsSample(event.GetEnd()))
                 ? 1
                 : 0;
  return count;
}

}  // namespace

void TPrintSTPage::PrintEventRows(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  DrawStep step(dc);
  SetOffset(0, 12000);
  // Leaves the metric map mode selected, which the marks drawn next rely on; the counts then
  // switch to twips.
  DrawEventRowsFrame(dc, *doc);

  const RowWindow window = RowWindowOf(*doc, day);
  // An empty window has no time scale to place anything on.
  if (window.last > window.first) DrawEventRowMarks(dc, *doc, day);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  constexpr int r = kRowHeight;
  constexpr int w = kChartWidth;
  const bool multi_day = doc->IsMultiDayRecording();
  for (int i = 0; i < kRowCount; ++i) {
    const int kind = RowKind(i);
    // A row whose channel is missing keeps its lines but gets neither name, marks nor count.
    if (kind < 0) continue;
    TextBox(dc, IntToText(KindCountInWindow(*doc, kind, window, multi_day)), w - 1500, w - 200, i * r,
            (i + 1) * r, kRightText);
  }
  // The heading of the count column sits one row height above the frame, hence the negative top.
  ResTextBox(dc, kIdsCountColumn, w - 1500, w, -r, 0, kCentredText);
}

void TPrintSTPage::DrawEventRowsFrame(gfx::Canvas& dc, const CZK470Doc& doc) {
  constexpr int r = kRowHeight;
  constexpr int w = kChartWidth;
  constexpr int n = kRowCount;
  dc.SelectPen(thick_pen_);
  // One row more than there are kinds: the last one is the time row.
  Frame(dc, 0, 0, w, (n + 1) * r);
  Line(dc, r, 0, r, n * r);
  Line(dc, kChartLeft, 0, kChartLeft, (n + 1) * r);
  Line(dc, w - 1500, 0, w - 1500, (n + 1) * r);
  Line(dc, 0, n * r, w, n * r);
  dc.SelectPen(medium_pen_);
  // The dividers start at r, so the first column stays one undivided cell over all kinds.
  for (int i = 1; i < n; ++i) Line(dc, r, i * r, w, i * r);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  for (int i = 0; i < n; ++i) {
    const int kind = RowKind(i);
    if (kind >= 0) CellText(dc, doc.GetKindName(kind), r + 150, r + 2150, i * r, (i + 1) * r, kLeftText);
  }
  CellResText(dc, kIdsTimeCaption, r + 150, r + 2150, n * r, (n + 1) * r, kLeftText);
  // Back to the metric mode, as the caller goes on to draw lines.
  dc.SetMapMode(gfx::MapMode::kHiMetric);
}

// Each row's events as a tick at the start and a line to the end, its beats as ticks.
void TPrintSTPage::DrawEventRowMarks(gfx::Canvas& dc, const CZK470Doc& doc, int day) {
  constexpr int r = kRowHeight;
  const RowWindow window = RowWindowOf(doc, day);
  const TEventList& events = doc.GetEventList();
  const TQRSList& beats = doc.GetQRSList();
  const bool black = IsMonochromeJob();
  // Both lists are searched for every row; the class alone decides what is drawn, so a row needs
  // no knowledge of whether its kind is a beat or an event.
  for (int i = 0; i < kRowCount; ++i) {
    const int kind = RowKind(i);
    if (kind < 0) continue;
    // A monochrome job draws every kind in black; otherwise each row has the colour of its kind.
    dc.SelectPen({gfx::PenStyle::kSolid, 16, black ? 0x000000 : CodeColour(kind)});
    for (int e = 0; e < events.GetSize(); ++e) {
      const TEvent& event = *events.ElementAt(e);
      if (event.GetClass() != kind) continue;
      const int64_t start = window.SecondOf(event.GetPosition());
      const int64_t end = window.SecondOf(event.GetEnd());
      // An event is drawn as soon as its start or its end falls into the window.
      if (!window.Holds(start) && !window.Holds(end)) continue;
      // The tick stops 150 short of both row edges, which keeps it clear of the divider lines; the
      // duration line runs at half the row height.
      Line(dc, window.X(start), i * r + 150, window.X(start), (i + 1) * r - 150);
      Line(dc, window.X(start), i * r + r / 2, window.X(end), i * r + r / 2);
    }
    for (int b = 0; b < beats.GetSize(); ++b) {
      const TQRSComplex& beat = *beats.ElementAt(b);
      if (beat.GetClass() != kind) continue;
      const int64_t second = window.SecondOf(beat.GetPosition());
      if (!window.Holds(second)) continue;
      // A beat has no length, so it gets the same tick as the start of an event but no line.
      Line(dc, window.X(second), i * r + 150, window.X(second), (i + 1) * r - 150);
    }
  }
}
