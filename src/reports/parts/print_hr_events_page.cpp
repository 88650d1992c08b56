/*
 * Prints one page that shows a whole recording as a table with a time-based plot, and a trend
 * chart below it. PrintPage first sets the document's print span to the recording's full length,
 * because TimeToX scales sample positions by that span. DrawTable then draws in layers: grid, row
 * names, marks, counts and finally the time axis in the bottom row. The index of a code in
 * kRowCodes is its row number, which ties names, marks and counts together. The drawing helpers
 * rely on PrintPage having turned away a null document and on the offset DrawTable sets.
 */
#include "reports/parts/print_hr_events_page.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/print_hr_trend_chart.h"
#include "reports/print_time_axis.h"
#include "reports/report_part_resources.h"

namespace {

constexpr int kNameLeft = 650;
constexpr int kPrintHrEventsPlotLeft = 2650;
constexpr int kPlotWidth = 14350;
// The heavy line above row index 8; with the lines at 13 and 19 it splits the 21 rows into groups
// of 8, 5, 6 and 2.
constexpr int kFirstGroupLine = 8;

// The event kinds a row shows besides its own code.
std::span<const int> CollectedKinds(int row_code) {
  // These kinds have no row in kRowCodes, so they are seen and counted only through the row that
  // collects them. RowShowsEvent and RowCount both read this list, which keeps marks and counts in
  // step.
  static constexpr int kLeadOff[] = {32, 34};
  static constexpr int kSVBigeminy[] = {14};
  static constexpr int kArrhythmia[] = {30, 31};
  switch (row_code) {
    case kClassLeadOff:
      return kLeadOff;
    case kClassSVBigeminy:
      return kSVBigeminy;
    case kClassArrhythmia:
      return kArrhythmia;
    default:
      return {};
  }
}

bool RowShowsEvent(int row_code, int kind) {
  if (kind == row_code) return true;
  for (const int collected : CollectedKinds(row_code))
    if (kind == collected) return true;
  return false;
}

// The first n code points of a UTF-8 text, one string each.
std::vector<std::string> Characters(const std::string& text, size_t n) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size() && characters.size() < n;) {
    size_t length = 1;
    // Bytes of the form 10xxxxxx continue a code point: in C3 A9 the second byte masked with C0
    // gives 80, so both bytes go into one string. The length starts at 1, so the walk moves on
    // even over malformed text.
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
      ++length;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The positions of the beats of each row's class, in the order of the list: one walk over the beats.
std::array<std::vector<int32_t>, TPrintHREventsPage::kRowCount> BeatsByRow(const TQRSList& beats) {
  // Maps a class to its row, with -1 for a class that has none. Beat classes index it directly, so
  // they have to stay below 256.
  std::array<int, 256> row_of_code;
  row_of_code.fill(-1);
  // The codes in kRowCodes are distinct; were one repeated, the later row would take all the
  // beats.
  for (int j = 0; j < TPrintHREventsPage::kRowCount; ++j)
    row_of_code[static_cast<size_t>(TPrintHREventsPage::kRowCodes[static_cast<size_t>(j)])] = j;
  std::array<std::vector<int32_t>, TPrintHREventsPage::kRowCount> row_beats;
  for (int i = 0; i < beats.GetSize(); ++i) {
    const TQRSComplex& beat = *beats.ElementAt(i);
    if (const int row = row_of_code[beat.GetClass()]; row >= 0)
      row_beats[static_cast<size_t>(row)].push_back(beat.GetPosition());
  }
  return row_beats;
}

}  // namespace

TPrintHREventsPage::TPrintHREventsPage(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values),
      trend_chart_(std::make_unique<TPrintHRTrendChart>(doc, 0, 14500, kTableWidth, 6500, report_values)) {}

// Defined here, where TPrintHRTrendChart is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TPrintHREventsPage::~TPrintHREventsPage() = default;

void TPrintHREventsPage::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  TPrinter::PrintPage(dc, info, page);
  SetOffset(0, kPageYOffset);
  std::string title = platform::LoadString(kIdsHREventsTitle);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(title));
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, title, 0, 8000, 2500, 3100, kLeftText);
  }
  // Must come before DrawTable and the trend chart: TimeToX takes positions from the start of the
  // recording and divides by this span length. The span stays set after printing.
  doc->SetPrintSpanStartMinute(0);
  doc->SetPrintSpanLength(doc->GetRecordingMinutes());
  DrawTable(dc, info);
  trend_chart_->PrintPage(dc, info, 1);
}

int TPrintHREventsPage::RowCount(int row_code) const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return 0;
  // These three rows count beats; the other rows count events, including the collected kinds. The
  // lead-off row, for example, adds the counters of its own code, 32 and 34.
  if (row_code == kClassArtefact || row_code == kClassSVES || row_code == kClassVES)
    return doc->GetQRSList().GetCounter(row_code);
  const TEventList& events = doc->GetEventList();
  int count = events.GetCounter(row_code);
  for (const int collected : CollectedKinds(row_code)) count += events.GetCounter(collected);
  return count;
}

int TPrintHREventsPage::TimeToX(SamplePos position) const {
  const CZK470Doc* doc = Document();
  const int64_t span_seconds = doc != nullptr ? static_cast<int64_t>(doc->GetPrintSpanLength()) * 60 : 0;
  // An empty span or a missing document puts everything at the plot's left edge and avoids a
  // division by zero.
  if (span_seconds <= 0) return kPrintHrEventsPlotLeft;
  const auto seconds = static_cast<int64_t>(std::trunc(position.value() / doc->GetSampleRate()));
  // Integer arithmetic in steps of 0.1 mm. In a 24-hour span, 43200 s gives 43200 * 1435 / 86400 =
  // 717, so x is 2650 + 7170 = 9820. The span's start is not subtracted, so it has to be 0, as
  // PrintPage sets it.
  return kPrintHrEventsPlotLeft + static_cast<int>(10 * (seconds * 1435 / span_seconds));
}

void TPrintHREventsPage::DrawTableGrid(gfx::Canvas& dc) {
  constexpr int r = kRowHeight;
  constexpr int n = kRowCount;
  constexpr int w = kTableWidth;
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, w, (n + 1) * r);
  // Stops at the last code row, so the time row below has no group column.
  Line(dc, 500, 0, 500, n * r);
  Line(dc, kPrintHrEventsPlotLeft, 0, kPrintHrEventsPlotLeft, (n + 1) * r);
  Line(dc, w - 1500, 0, w - 1500, (n + 1) * r);
  dc.SelectPen(medium_pen_);
  // Starting at 500 leaves the group column open for its letters; the thick group lines follow,
  // cover these lines at 8, 13 and 19, and cross the full width.
  for (int j = 1; j < n; ++j) Line(dc, 500, j * r, w, j * r);
  dc.SelectPen(thick_pen_);
  for (const int row : {kFirstGroupLine, 13, 19, n}) Line(dc, 0, row * r, w, row * r);
}

void TPrintHREventsPage::DrawRowNames(gfx::Canvas& dc, const CZK470Doc& doc) {
  constexpr int r = kRowHeight;
  constexpr int n = kRowCount;
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  for (int j = 0; j < n; ++j) {
    const int code = kRowCodes[static_cast<size_t>(j)];
    const std::string name =
        code == kClassSVBigeminy ? platform::LoadString(kIdsSVBigeminyName) : doc.GetKindName(code);
    // A long kind name keeps clear of the chart's line.
    const std::optional<gfx::Font> replaced =
        SelectFontForTableCell(dc, name, XToTwips(kPrintHrEventsPlotLeft) - XToTwips(kNameLeft));
    TextBox(dc, name, kNameLeft, kPrintHrEventsPlotLeft, j * r, (j + 1) * r, kLeftText);
    // Puts the preset font back, so that a font shrunk for one long name does not carry over to
    // the next rows.
    if (replaced) dc.SelectFont(*replaced);
  }
  ResTextBox(dc, kIdsTimeCaption, kNameLeft, kPrintHrEventsPlotLeft, n * r, (n + 1) * r, kLeftText);

  const std::vector<std::string> letters = Characters(platform::LoadString(kIdsSVESName), 4);
  for (size_t i = 0; i < letters.size(); ++i) {
    // Four letters take 2000 of the 2500 units of rows 8 to 12, so starting at 4250 centres them
    // between 4000 and 6500.
    const int top = 4250 + static_cast<int>(i) * r;
    TextBox(dc, letters[i], 0, 500, top, top + r, kCentredText);
    // The same text without its first letter labels the next group: the letters run from 7250 to
    // 8750, centred in rows 13 to 18, which span 6500 to 9500.
    if (i >= 1) TextBox(dc, letters[i], 0, 500, top + 3000 - r, top + 3000, kCentredText);
  }
  // DrawRowMarks sets no map mode and draws its lines next, so the metric mode has to be back by
  // then.
  dc.SetMapMode(gfx::MapMode::kHiMetric);
}

void TPrintHREventsPage::DrawRowMarks(gfx::Canvas& dc, const CZK470Doc& doc) {
  constexpr int r = kRowHeight;
  constexpr int n = kRowCount;
  const bool black = IsMonochromeJob();
  // Indexed by class code, so kClassCount has to exceed the highest row code, 24.
  std::array<gfx::Pen, kClassCount> pens;
  for (int code = 0; code < kClassCount; ++code)
    pens[static_cast<size_t>(code)] = {gfx::PenStyle::kSolid, 16, black ? 0x000000 : CodeColour(code)};
  const gfx::Pen battery_pen{gfx::PenStyle::kSolid, 1, black ? 0x000000 : CodeColour(kClassBattOff)};

  const TEventList& events = doc.GetEventList();
  // Sorting the beats into rows once spares a walk over the whole beat list for each of the 21
  // rows; the events are walked once per row.
  const std::array<std::vector<int32_t>, kRowCount> row_beats = BeatsByRow(doc.GetQRSList());
  for (int j = 0; j < n; ++j) {
    const int code = kRowCodes[static_cast<size_t>(j)];
    for (int i = 0; i < events.GetSize(); ++i) {
      const TEvent& event = *events.ElementAt(i);
      if (!RowShowsEvent(code, event.GetClass())) continue;
      // Battery events share the lead-off row and stay distinguishable by a thin pen, in their own
      // colour unless the job is monochrome.
      dc.SelectPen(code == kClassLeadOff && event.GetClass() == kClassBattOff
                       ? battery_pen
                       : pens[static_cast<size_t>(code)]);
      const int start = TimeToX(SamplePos(event.GetPosition()));
      // The tick keeps 1.5 mm from both row lines: in row 0 it runs from 150 to 350.
      Line(dc, start, j * r + 150, start, (j + 1) * r - 150);
      Line(dc, start, j * r + r / 2, TimeToX(SamplePos(event.GetEnd())), j * r + r / 2);
    }
    // The event loop may have left the battery pen or the previous row's pen selected.
    dc.SelectPen(pens[static_cast<size_t>(code)]);
    for (const int32_t position : row_beats[static_cast<size_t>(j)]) {
      const int x = TimeToX(SamplePos(position));
      Line(dc, x, j * r + 150, x, (j + 1) * r - 150);
    }
  }
}

void TPrintHREventsPage::DrawRowCounts(gfx::Canvas& dc, const CZK470Doc& doc) {
  constexpr int r = kRowHeight;
  constexpr int n = kRowCount;
  constexpr int w = kTableWidth;
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  // A patient with a pacemaker recorded without spike detection: no beat could be found paced, and
  // a 0 there would read as a rhythm without paced beats.
  const bool pacemaker_unanalysed =
      doc.GetPatientData().pacemaker != 0 && doc.GetRecordingData().pacemaker_recording == 0;
  for (int j = 0; j < n; ++j) {
    const int code = kRowCodes[static_cast<size_t>(j)];
    const std::string count = code == kClassPaceMaker && pacemaker_unanalysed
                                  ? platform::LoadString(kIdsPacemakerNotAnalysed)
                                  : IntToText(RowCount(code));
    TextBox(dc, count, w - 1500, w - 200, j * r, (j + 1) * r, kRightText);
  }
  ResTextBox(dc, kIdsCountColumn, w - 1500, w, -r, 0, kCentredText);
  // The bottom row shows the size of the whole beat list, not the sum of the counts above it.
  TextBox(dc, IntToText(doc.GetQRSList().GetSize()), w - 1500, w - 200, n * r, (n + 1) * r, kRightText);
  dc.SetMapMode(gfx::MapMode::kHiMetric);
}

void TPrintHREventsPage::DrawTable(gfx::Canvas& dc, win::CPrintInfo& info) {
  DrawStep step(dc);
  // PrintPage has already returned if there is no document.
  const CZK470Doc& doc = *Document();
  SetOffset(0, kTableTop);
  DrawTableGrid(dc);
  DrawRowNames(dc, doc);
  DrawRowMarks(dc, doc);
  DrawRowCounts(dc, doc);
  // Takes the plot's left edge and width from the same constants as TimeToX, so clock times line
  // up with the ticks. Its top, 21 * 500 = 10500, is where the code rows end.
  TPrintTimeAxis axis(Document(), kPrintHrEventsPlotLeft, kRowCount * kRowHeight, kPlotWidth, 500);
  // The axis is a separate object with its own offset and would otherwise not follow the table.
  axis.SetOffset(GetXOffset(), GetYOffset());
  axis.Draw(dc, info);
}
