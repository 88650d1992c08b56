/*
 * Prints one page per recording day, with a title and three tables of 24 hour rows and a totals
 * row. Paginate sets the page count, and PrintPage takes the page number as the day and hands it
 * to the three table methods. Each of them sets its offset, has DrawTableFrame draw the rules and
 * hour labels, and then fills its columns through PrintColumn, directly or by way of
 * PrintCountColumns. The hour texts in TReportValues are shared scratch space that labels and
 * counts overwrite in turn, so every fill must be printed before the next one starts. Rules are
 * drawn in the hi-metric map mode and cell texts in twips, though cell positions are passed in
 * 0.01 mm throughout.
 */
#include "reports/parts/print_hourly_tables.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/time_formatter.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_report.h"
#include "trends/report_values.h"
#include "trends/statistics_grids.h"

namespace {

using namespace summary_ids;

// Table texts shared with the statistics screen, which brings them.
constexpr int kPrintHourlyTablesIdsPauses = statstr::kPauses;
constexpr int kPrintHourlyTablesIdsSves = statstr::kSves;
constexpr int kPrintHourlyTablesIdsVes = statstr::kVes;
constexpr int kPrintHourlyTablesIdsCouplets = statstr::kCouplets;
constexpr int kPrintHourlyTablesIdsTriplets = statstr::kTriplets;
constexpr int kIdsRonT = statstr::kRonT;
constexpr int kIdsSvCouplets = statstr::kSvCouplets;
constexpr int kIdsSvTriplets = statstr::kSvTriplets;
constexpr int kPrintHourlyTablesIdsTotal = statstr::kTotal;
constexpr int kIdsRhythmTitle = statstr::kRhythmTitle;
constexpr int kIdsSupraventricularTitle = statstr::kSupraventricularTitle;
constexpr int kIdsVentricularTitle = statstr::kVentricularTitle;
constexpr int kIdsHourBeats = statstr::kHourBeats;
constexpr int kIdsHourMin = statstr::kHourMin;
constexpr int kIdsHourMean = statstr::kHourMean;
constexpr int kIdsHourMax = statstr::kHourMax;
constexpr int kIdsHourBrady = statstr::kHourBrady;
constexpr int kIdsHourTachy = statstr::kHourTachy;
constexpr int kIdsHourSvt = statstr::kHourSvt;
constexpr int kIdsHourBigeminy = statstr::kHourBigeminy;
constexpr int kIdsHourTrigeminy = statstr::kHourTrigeminy;
constexpr int kIdsHourVt = statstr::kHourVt;
constexpr int kIdsMarkersTitle = statstr::kMarkersTitle;
constexpr int kIdsLeadOff = statstr::kLeadOff;
constexpr int kIdsArtefacts = statstr::kArtefacts;
constexpr int kIdsSignalTitle = statstr::kSignalTitle;
constexpr int kIdsHourAa = statstr::kHourAa;

// The heights depend on each other: two header rows and 24 hour rows of 400 end at kTotalsTop (26
// * 400 = 10400), and the totals row brings the table to kHeight (10800). A change to one needs
// the others changed too.
constexpr int kPrintHourlyTablesRow = 400;
constexpr int kHeight = 10800;
constexpr int kTotalsTop = 10400;
constexpr int kLabelWidth = 1300;

}  // namespace

TPrintHourlyTables::TPrintHourlyTables(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

// Without a document there are no pages, and a recording that is not multi-day gets one. A
// five-day recording gets three pages.
void TPrintHourlyTables::Paginate(const win::CPrintInfo&) {
  const CZK470Doc* doc = Document();
  // The report values hold three days of hours; a longer recording would print pages of nothing
  // but their last rows again.
  page_count_ = doc == nullptr ? 0 : doc->IsMultiDayRecording() ? std::min(doc->GetDayCount(), kMaxDays) : 1;
}

// Needs a document, which PrintPage checks before calling. The date is the start date moved on by
// day - 1, so page 1 shows the start date itself; if the start date can't be converted, the
// brackets stay empty.
std::string TPrintHourlyTables::PageTitle(int day) const {
  const CZK470Doc* doc = Document();
  if (!doc->IsMultiDayRecording()) return platform::LoadString(kIdsSummaryTitle);
  const std::optional<platform::LocalDateTime> start =
      document::ToLocalDateTime(doc->GetRecordingData().start_date);
  const std::string date = start ? TTimeFormatter(PrintLocale()).FormatDate(*start, day - 1) : std::string();
  const std::string label = platform::LoadString(kIdsDayTitle);
  // The 32 spare bytes cover what the format adds to the two strings: six fixed characters, at
  // most 11 for the day number and the terminating zero, 18 in all.
  std::vector<char> text(label.size() + date.size() + 32);
  std::snprintf(text.data(), text.size(), "%s %d (%s) :", label.c_str(), day, date.c_str());
  return text.data();
}

// The check for a document and report values here also serves the title and table methods, which
// use both without testing them again.
void TPrintHourlyTables::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  if (Document() == nullptr || ReportValues() == nullptr) return;
  TPrinter::PrintPage(dc, info, page);
  DrawStep step(dc);
  SetOffset(0, 1500);
  const std::string title = PageTitle(page);
  if (IsPdfExport()) {
    WritePageTitleMarker(dc, Document()->IsMultiDayRecording() ? title : BookmarkTitle(title));
  }
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  TextBox(dc, title, 0, 12000, 0, 600, kLeftText);
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  PrintRhythmTable(dc, info, page);
  PrintVentricularTable(dc, info, page);
  PrintMarkerTable(dc, info, page);
}

// The canvas must be in twips, because the measured text width is compared with a width in twips.
// A 10 mm column is about 567 twips wide, and two paddings of about 28 leave roughly 511 for the
// text. A cell with no room left after the padding keeps its font unchanged.
std::optional<gfx::Font> SelectFontForTableCell(gfx::Canvas& dc, std::string_view text, int cell_twips) {
  const int room = cell_twips - 2 * TPrinter::HimetricToTwips(kTableCellPadding);
  if (room <= 0 || dc.GetTextExtent(text).cx <= room) return std::nullopt;
  return TPrinter::ShrinkFontToFit(dc, text, room);
}

void TPrintHourlyTables::CellText(gfx::Canvas& dc, std::string_view text, int x0, int x1, int y0, int y1) {
  const std::optional<gfx::Font> replaced = SelectFontForTableCell(dc, text, XToTwips(x1) - XToTwips(x0));
  TextBox(dc, text, x0, x1, y0, y1, kCentredText);
  // Puts the preset font back, since otherwise one long text would leave the following cells of
  // the column in the smaller size.
  if (replaced) dc.SelectFont(*replaced);
}

void TPrintHourlyTables::CellResText(gfx::Canvas& dc, int string_id, int x0, int x1, int y0, int y1) {
  CellText(dc, platform::LoadString(string_id), x0, x1, y0, y1);
}

// Picks the text for the totals row. A recording that is not multi-day uses the whole-recording
// text; a multi-day one uses the day's own entry, so day 2 reads index 1 of day_row. Days outside
// 1 to kMaxDays give "-1", which the pages set by Paginate don't reach.
std::string TPrintHourlyTables::Total(int day_row, int day, const std::string& whole) const {
  if (!Document()->IsMultiDayRecording()) return whole;
  if (day < 1 || day > kMaxDays) return "-1";
  return ReportValues()->GetDayText(day_row, day - 1);
}

// Thick columns separate the groups of a table and run its full height. Thin columns start below
// the first header row, so that a group title can span them.
void TPrintHourlyTables::DrawTableFrame(gfx::Canvas& dc, int width, std::initializer_list<int> thick_columns,
                                        std::initializer_list<int> thin_columns, int day) {
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, width, kHeight);
  Line(dc, kLabelWidth, 0, kLabelWidth, kHeight);
  Line(dc, 0, 2 * kPrintHourlyTablesRow, width, 2 * kPrintHourlyTablesRow);
  // Starts at the label column's right edge, which leaves the top left corner as one empty cell
  // two rows high.
  Line(dc, kLabelWidth, kPrintHourlyTablesRow, width, kPrintHourlyTablesRow);
  Line(dc, 0, kTotalsTop, width, kTotalsTop);
  for (const int x : thick_columns) Line(dc, x, 0, x, kHeight);
  dc.SelectPen(medium_pen_);
  for (const int x : thin_columns) Line(dc, x, kPrintHourlyTablesRow, x, kHeight);
  // Runs from 1200, below the first hour row, to 10000, above the last one. The rules at 800 and
  // 10400 are already there in the thick pen.
  for (int y = 3 * kPrintHourlyTablesRow; y <= 10000; y += kPrintHourlyTablesRow) Line(dc, 0, y, width, y);

  dc.SetMapMode(gfx::MapMode::kTwips);
  TReportValues* values = ReportValues();
  // Fills the same hour texts that the counting calls overwrite later, so the labels have to be
  // printed here, before a table counts its first column.
  values->FillHourLabels(false);
  SelectPresetFont(dc, 7, 1);
  for (int r = 0; r < 24; ++r) {
    const int top = 2 * kPrintHourlyTablesRow + r * kPrintHourlyTablesRow;
    CellText(dc, values->GetHourText((day - 1) * 24 + r), 0, kLabelWidth, top, top + kPrintHourlyTablesRow);
  }
  SelectPresetFont(dc, 7, 0);
  CellResText(dc, kPrintHourlyTablesIdsTotal, 0, kLabelWidth, kTotalsTop, kHeight);
}

// hour_text receives the hour counted from the start of the recording, not the row: on day 3 the
// first row asks for hour 48 and the last for hour 71. The total arrives as finished text.
void TPrintHourlyTables::PrintColumn(gfx::Canvas& dc, int day, int x0, int x1, const std::string& total,
                                     const std::function<std::string(int hour)>& hour_text) {
  SelectPresetFont(dc, 7, 0);
  for (int r = 0; r < 24; ++r) {
    const int top = 2 * kPrintHourlyTablesRow + r * kPrintHourlyTablesRow;
    CellText(dc, hour_text((day - 1) * 24 + r), x0, x1, top, top + kPrintHourlyTablesRow);
  }
  SelectPresetFont(dc, 7, 1);
  CellText(dc, total, x0, x1, kTotalsTop, kHeight);
}

namespace {}  // namespace

// Describes one count column: where it stands, which counting call fills its hours and where its
// total comes from. x0 and x1 have to match the vertical rules passed to DrawTableFrame.
struct TPrintHourlyTables::CountColumn {
  int x0;
  int x1;
  bool beats;  // beats of a class, else events of a kind
  // Goes to CountBeatsPerHour or CountEventsPerHour depending on beats, so the two fields must be
  // changed together.
  int code;
  // Row of the day texts that gives the total on a multi-day recording.
  int day_row;
  // Getter of the whole-recording total, called for every column but shown only when the recording
  // is not multi-day.
  std::string (TReportValues::*whole)() const;
};

void TPrintHourlyTables::PrintCountColumns(gfx::Canvas& dc, int day, std::span<const CountColumn> columns) {
  TReportValues* values = ReportValues();
  for (const CountColumn& column : columns) {
    if (column.beats)
      values->CountBeatsPerHour(column.code);
    else
      values->CountEventsPerHour(column.code);
    // The lambda reads the hour texts while this column's count is still in them. Counting all
    // columns first and printing afterwards would show the last column's numbers everywhere.
    PrintColumn(dc, day, column.x0, column.x1, Total(column.day_row, day, (values->*column.whole)()),
                [&](int hour) { return values->GetHourText(hour); });
  }
}

// Fills the widest table from two sources: the first four columns come from the hourly heart rate
// table, the other ten from separate counts.
void TPrintHourlyTables::PrintRhythmTable(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  DrawStep step(dc);
  TReportValues* values = ReportValues();
  SetOffset(0, 2400);
  // The thick rules at 9450 and 10700 fence off a single column between the rhythm group and the
  // supraventricular group.
  DrawTableFrame(dc, 18500, {9450, 10700},
                 {2700, 3700, 4700, 5700, 6950, 8200, 12000, 13300, 14600, 15900, 17200}, day);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  CellResText(dc, kIdsRhythmTitle, 1300, 9450, 0, kPrintHourlyTablesRow);
  CellResText(dc, kIdsHourAa, 9450, 10700, 0, kPrintHourlyTablesRow);
  CellResText(dc, kIdsSupraventricularTitle, 10700, 18500, 0, kPrintHourlyTablesRow);
  SelectPresetFont(dc, 7, 0);
  // The column from 9450 to 10700 has no entry here, because its heading is the kIdsHourAa text in
  // the row above.
  const struct {
    int id;
    int x0;
    int x1;
  } headers[] = {{kIdsHourBeats, 1300, 2700},
                 {kIdsHourMin, 2700, 3700},
                 {kIdsHourMean, 3700, 4700},
                 {kIdsHourMax, 4700, 5700},
                 {kIdsHourBrady, 5700, 6950},
                 {kIdsHourTachy, 6950, 8200},
                 {kPrintHourlyTablesIdsPauses, 8200, 9450},
                 {kPrintHourlyTablesIdsSves, 10700, 12000},
                 {kIdsSvCouplets, 12000, 13300},
                 {kIdsSvTriplets, 13300, 14600},
                 {kIdsHourSvt, 14600, 15900},
                 {kIdsHourBigeminy, 15900, 17200},
                 {kIdsHourTrigeminy, 17200, 18500}};
  for (const auto& header : headers)
    CellResText(dc, header.id, header.x0, header.x1, kPrintHourlyTablesRow, 2 * kPrintHourlyTablesRow);

  // One fill serves the next four columns, since beats, minimum, mean and maximum each have their
  // own getter.
  values->FillHourlyHeartRateTable();
  const bool multi_day = Document()->IsMultiDayRecording();
  // Follows the same rules as Total, including "-1" for a day out of range, but the day's beat
  // total comes as a number and is turned into text here.
  std::string beats = values->GetBeatCountText();
  if (multi_day)
    beats = day >= 1 && day <= kMaxDays ? std::to_string(values->GetDayBeatTotal(day - 1)) : "-1";
  PrintColumn(dc, day, 1300, 2700, beats, [&](int hour) { return values->GetHourBeatText(hour); });
  // The second index of GetDayText changes meaning here: in the whole-recording row it selects
  // minimum, mean or maximum (0, 1, 2), while in the per-day rows it is the day.
  PrintColumn(dc, day, 2700, 3700,
              Total(TReportValues::kRowDayMinHeartRate, day,
                    values->GetDayText(TReportValues::kRowRecordingHeartRate, 0)),
              [&](int hour) { return values->GetHourMinText(hour); });
  PrintColumn(dc, day, 3700, 4700,
              Total(TReportValues::kRowDayMeanHeartRate, day,
                    values->GetDayText(TReportValues::kRowRecordingHeartRate, 1)),
              [&](int hour) { return values->GetHourMeanText(hour); });
  PrintColumn(dc, day, 4700, 5700,
              Total(TReportValues::kRowDayMaxHeartRate, day,
                    values->GetDayText(TReportValues::kRowRecordingHeartRate, 2)),
              [&](int hour) { return values->GetHourMaxText(hour); });

  // Only the column at 10700 counts beats; the others count events. Each entry carries its own
  // position, so the order of entries decides only the order of printing.
  static const CountColumn kColumns[] = {
      {5700, 6950, false, 7, TReportValues::kRowBradycardias, &TReportValues::GetBradycardiaCountText},
      {6950, 8200, false, 8, TReportValues::kRowTachycardias, &TReportValues::GetTachycardiaCountText},
      {8200, 9450, false, 6, TReportValues::kRowPauses, &TReportValues::GetPauseCountText},
      {9450, 10700, false, 24, TReportValues::kRowAbsArrhythmias, &TReportValues::GetAbsArrhythmiaTotalText},
      {10700, 12000, true, 9, TReportValues::kRowSves, &TReportValues::GetSvesCountText},
      {12000, 13300, false, 10, TReportValues::kRowSvCouplets, &TReportValues::GetSvCoupletCountText},
      {13300, 14600, false, 11, TReportValues::kRowSvTriplets, &TReportValues::GetSvTripletCountText},
      {14600, 15900, false, 12, TReportValues::kRowSvts, &TReportValues::GetSvtCountText},
      {15900, 17200, false, 13, TReportValues::kRowSvBigeminies, &TReportValues::GetSvBigeminyCountText},
      {17200, 18500, false, 14, TReportValues::kRowSvTrigeminies, &TReportValues::GetSvTrigeminyCountText},
  };
  PrintCountColumns(dc, day, kColumns);

  // The footnote uses the table's offset and starts at 10900, just below the bottom rule at 10800.
  SelectPresetFont(dc, 6, 0);
  ResTextBox(dc, kIdsHourlyFootnote, 0, 4000, 10900, 11200, kLeftText);
}

void TPrintHourlyTables::PrintVentricularTable(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  DrawStep step(dc);
  // The rhythm table starts at 2400 and its footnote ends 11200 further down, at 13600, which
  // leaves 4 mm before this table.
  SetOffset(0, 14000);
  DrawTableFrame(dc, 10400, {}, {2600, 3900, 5200, 6500, 7800, 9100}, day);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  CellResText(dc, kIdsVentricularTitle, 1300, 10300, 0, kPrintHourlyTablesRow);
  static const CountColumn kColumns[] = {
      {1300, 2600, true, 15, TReportValues::kRowVes, &TReportValues::GetVesCountText},
      {2600, 3900, false, 16, TReportValues::kRowVCouplets, &TReportValues::GetVCoupletCountText},
      {3900, 5200, false, 17, TReportValues::kRowVTriplets, &TReportValues::GetVTripletCountText},
      {5200, 6500, false, 18, TReportValues::kRowVts, &TReportValues::GetVtCountText},
      {6500, 7800, false, 19, TReportValues::kRowVBigeminies, &TReportValues::GetVBigeminyCountText},
      {7800, 9100, false, 20, TReportValues::kRowVTrigeminies, &TReportValues::GetVTrigeminyCountText},
      {9100, 10400, false, 23, TReportValues::kRowRonT, &TReportValues::GetRonTCountText},
  };
  // Matched to kColumns by index, and the loop below takes its length from kColumns. A new column
  // therefore needs its heading at the same place here, or the loop reads past the end.
  constexpr int kHeaders[] = {kPrintHourlyTablesIdsVes,
                              kPrintHourlyTablesIdsCouplets,
                              kPrintHourlyTablesIdsTriplets,
                              kIdsHourVt,
                              kIdsHourBigeminy,
                              kIdsHourTrigeminy,
                              kIdsRonT};
  SelectPresetFont(dc, 7, 0);
  for (size_t i = 0; i < std::size(kColumns); ++i)
    CellResText(dc, kHeaders[i], kColumns[i].x0, kColumns[i].x1, kPrintHourlyTablesRow,
                2 * kPrintHourlyTablesRow);
  PrintCountColumns(dc, day, kColumns);
}

void TPrintHourlyTables::PrintMarkerTable(gfx::Canvas& dc, win::CPrintInfo&, int day) {
  DrawStep step(dc);
  // Stands level with the ventricular table, 8 mm to the right of its edge at 10400. With a width
  // of 7300 it ends at 18500, flush with the rhythm table above.
  SetOffset(11200, 14000);
  DrawTableFrame(dc, 7300, {1300, 3100}, {5200}, day);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  CellResText(dc, kIdsMarkersTitle, 1300, 3100, 0, kPrintHourlyTablesRow);
  CellResText(dc, kIdsSignalTitle, 3100, 7300, 0, kPrintHourlyTablesRow);
  SelectPresetFont(dc, 7, 0);
  // Only the two signal columns get a second heading; the marker column has just its title in the
  // first row.
  CellResText(dc, kIdsLeadOff, 3100, 5200, kPrintHourlyTablesRow, 2 * kPrintHourlyTablesRow);
  CellResText(dc, kIdsArtefacts, 5200, 7300, kPrintHourlyTablesRow, 2 * kPrintHourlyTablesRow);
  // The first two columns count events and the last one counts beats.
  static const CountColumn kColumns[] = {
      {1300, 3100, false, 3, TReportValues::kRowMarkers, &TReportValues::GetMarkerCountText},
      {3100, 5200, false, 4, TReportValues::kRowLeadOff, &TReportValues::GetLeadOffCountText},
      {5200, 7300, true, 5, TReportValues::kRowArtefacts, &TReportValues::GetArtefactCountText},
  };
  PrintCountColumns(dc, day, kColumns);
}
