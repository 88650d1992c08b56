/*
 * Prints the summary report on one or two pages: findings box, tables of the recording's
 * statistics and the diagnosis comment. Paginate counts the comment's wrapped lines, and that
 * count decides both the number of pages and where the comment goes, so it has to run before
 * Print. The free texts are taken from the findings dialog's edit fields and wrapped by
 * WrapEditText to the field's own width and font, while the record's copies only tell whether
 * there is anything to print. The tables take their figures from the report values as finished
 * texts. PDF export adds title markers and lines of blanks.
 */
#include "reports/parts/print_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <tuple>

#include "common/number_formatter.h"
#include "dialogs/findings_dlg.h"
#include "document/document_context.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "gfx/font_metrics.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/report_part_resources.h"
#include "trends/report_values.h"
#include "trends/statistics_grids.h"
#include "views/view_ids.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/prompt.h"

namespace {

using namespace summary_ids;

// Shared with other owners, who bring the texts.
constexpr int kIdsRecording = statstr::kRecording;
constexpr int kIdsHeartRate = statstr::kHeartRate;
constexpr int kIdsSinusRhythm = statstr::kSinusRhythm;
constexpr int kIdsAbsArrhythmia = statstr::kAbsArrhythmia;
constexpr int kIdsStart = statstr::kStart;
constexpr int kIdsEnd = statstr::kEnd;
constexpr int kIdsDuration = statstr::kDuration;
constexpr int kIdsBeats = statstr::kBeats;
constexpr int kIdsMinimum = statstr::kMinimum;
constexpr int kIdsMean = statstr::kMean;
constexpr int kIdsMaximum = statstr::kMaximum;
constexpr int kIdsPauses = statstr::kPauses;
constexpr int kIdsBradycardias = statstr::kBradycardias;
constexpr int kIdsTachycardias = statstr::kTachycardias;
constexpr int kIdsSves = statstr::kSves;
constexpr int kIdsVes = statstr::kVes;
constexpr int kIdsCouplets = statstr::kCouplets;
constexpr int kIdsTriplets = statstr::kTriplets;
constexpr int kIdsVt = statstr::kVt;
constexpr int kIdsBigeminy = statstr::kBigeminy;
constexpr int kIdsTrigeminy = statstr::kTrigeminy;
constexpr int kIdsAaEpisodes = statstr::kAaEpisodes;
constexpr int kIdsSvt = statstr::kSvt;
constexpr int kIdsTotal = statstr::kTotal;
constexpr int kIdsMaxPerHour = statstr::kMaxPerHour;
constexpr int kIdsLongest = statstr::kLongest;
constexpr int kIdsFastest = statstr::kFastest;
constexpr int kIdsRate = statstr::kRate;
constexpr int kIdsShortestInterval = statstr::kShortestInterval;
constexpr int kIdsLongestInterval = statstr::kLongestInterval;
constexpr int kIdsTime = statstr::kTime;
constexpr int kIdsLongestWithDuration = statstr::kLongestWithDuration;
constexpr int kIdsCount = statstr::kCount;
constexpr int kIdsIntervalUnit = statstr::kIntervalUnit;
constexpr int kIdsLengthUnit = statstr::kLengthUnit;
constexpr int kIdsLength = statstr::kLength;
constexpr int kIdsSummaryMarker = statstr::kSummaryTab;
constexpr int kIdsSummaryRateUnit = statstr::kRateUnit;
constexpr int kIdsCountUnit = TNumberFormatter::kCountUnitString;

// The threshold stored in the recording is an index into these tables, so order and length matter:
// bradycardia index 4 prints 50. A new label in the middle would change what existing recordings
// show.
constexpr const char* kBradycardiaLabels[] = {"30", "35", "40", "45", "50", "55", "60", "65", "70"};
constexpr const char* kTachycardiaLabels[] = {"80",  "90",  "100", "110", "120", "130", "140", "150",
                                              "160", "170", "180", "190", "200", "210", "220"};
// Written with a point; ThresholdText puts in the decimal mark of the current language.
constexpr const char* kPauseLabels[] = {"1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"};
// Serves two thresholds, the prematurity of the SVES and the deviation of the absolute arrhythmia.
constexpr const char* kPercentLabels[] = {"15", "20", "25", "30", "35", "40", "45", "50"};

// Both in 0.01 mm: kRow is the height of a table row, kLine the pitch of wrapped free text.
constexpr int kRow = 500;
constexpr int kLine = 400;
// The edit field paints its text 3 pixels in from either side.
constexpr int kEditTextInset = 3;

// The length in bytes of the longest prefix of text that is whole code points and at most limit.
size_t CodePointPrefix(std::string_view text, size_t limit) {
  // UTF-8 continuation bytes have the top bits 10, so the cut moves back until it stands before a
  // lead byte. A one-byte letter followed by a two-byte one, cut at limit 2, gives 1, since byte 2
  // belongs to the second letter.
  if (text.size() <= limit) return text.size();
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Counts the byte at the position and the continuation bytes after it. The result is at least 1
// even on malformed text, so a caller that steps by it always moves on.
size_t CodePointLength(std::string_view text, size_t at) {
  size_t length = 1;
  while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

// Greedy wrapping: each round of the outer loop takes the longest part that fits, goes back to the
// last blank if the text has to be broken, and appends one line.
void WrapParagraph(std::string_view paragraph, double width, const gfx::Font& font,
                   std::vector<std::string>& lines) {
  // An empty paragraph still yields a line, which keeps the blank lines of the field and their
  // height.
  if (paragraph.empty()) {
    lines.emplace_back();
    return;
  }
  size_t start = 0;
  while (start < paragraph.size()) {
    size_t end = start;   // end of the longest fitting part
    size_t break_at = 0;  // after the last blank that fits, 0: none
    while (end < paragraph.size()) {
      if (paragraph[end] == ' ') {
        // Blanks never push a line over: they hang at its end.
        ++end;
        break_at = end;
        continue;
      }
      const size_t next = end + CodePointLength(paragraph, end);
      // The whole run from the line's start is measured, not the single character. A blank is
      // skipped unmeasured, but counts as soon as a further character follows it on the line.
      if (gfx::StandardTextWidth(font, paragraph.substr(start, next - start)) > width) break;
      end = next;
    }
    // With room for five characters, "aaa bb" stops at 5 and goes back to 4, giving "aaa " and
    // "bb". A word longer than the line has no blank to go back to and is cut where it stops
    // fitting. If the rest of the paragraph fits, nothing is taken back.
    if (end < paragraph.size() && break_at > start) end = break_at;
    // At least one character a line, however narrow the field.
    if (end == start) end = start + CodePointLength(paragraph, start);
    // The blanks stay on the line they end, so the lines of a paragraph joined together give the
    // paragraph again.
    lines.emplace_back(paragraph.substr(start, end - start));
    start = end;
  }
}

}  // namespace

// Splits the text at line feeds, drops one carriage return before each, and wraps every paragraph
// by itself. The result has at least one line: an empty text gives one empty line, and a text that
// ends in a line feed gives an empty last line.
std::vector<std::string> WrapEditText(std::string_view text, int width_px, const gfx::Font& font) {
  std::vector<std::string> lines;
  // The caller takes the insets off the field's width, which can leave zero or less for a very
  // narrow field.
  const double width = std::max(width_px, 1);
  size_t start = 0;
  while (true) {
    const size_t newline = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, newline == std::string_view::npos ? text.npos : newline - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    WrapParagraph(paragraph, width, font, lines);
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

TPrintReport::TPrintReport(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

// No value means that the dialog or the field is not there, which is different from an empty
// field: that one gives a single empty line. CountCommentLines and the printing methods treat the
// two cases differently.
std::optional<std::vector<std::string>> TPrintReport::FieldLines(int control_id) const {
  const win::Dialog* findings = FindingsDialog();
  const win::Edit* edit = findings != nullptr ? findings->Item<win::Edit>(control_id) : nullptr;
  if (edit == nullptr) return std::nullopt;
  const int width = edit->GetClientRect().Width() - 2 * kEditTextInset;
  std::vector<std::string> lines = WrapEditText(edit->GetWindowText(), width, edit->GetFont());
  for (std::string& line : lines) {
    // Shortening comes after wrapping and so never changes the number of lines. The limit counts
    // bytes here, and CodePointPrefix keeps it from splitting a character.
    line.resize(CodePointPrefix(line, kMaxLineChars));
    CleanText(line);
  }
  return lines;
}

// Without the field the count is set to what the first page holds, so the report stays at one
// page.
void TPrintReport::CountCommentLines() {
  const std::optional<std::vector<std::string>> lines = FieldLines(kDiagnosisControl);
  comment_lines_ = lines ? static_cast<int>(lines->size()) : kCommentLinesOnFirstPage;
}

void TPrintReport::Paginate(const win::CPrintInfo&) {
  CountCommentLines();
  // The comment is never split: up to the limit it stands under the tables, one line more moves it
  // as a whole to page 2.
  page_count_ = comment_lines_ <= kCommentLinesOnFirstPage ? 1 : 2;
}

void TPrintReport::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) { Print(dc, info, page); }

// Pages other than 1 and 2 bring a message and draw nothing. The document is tested here once for
// the methods below, which use Document() without asking again.
void TPrintReport::Print(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  if (page != 1 && page != 2) {
    win::CurrentPrompt().MessageBox(platform::LoadString(kIdsSummaryPageFault), {}, win::kMbOk);
    return;
  }
  if (Document() == nullptr) return;
  // Page 1 carries the full header, page 2 does not. The choice has to be made before the base
  // class prints its part of the page.
  SetFullHeader(page == 1 ? 1 : 0);
  TPrinter::PrintPage(dc, info, page);
  SetOffset(0, 0);
  if (page == 1) {
    PrintFindingsBox(dc, info);
    PrintSummaryTables(dc, info);
    // The same comparison as in Paginate, so the comment appears on exactly one of the two pages.
    if (comment_lines_ <= kCommentLinesOnFirstPage) PrintComment(dc, info, 1);
  } else {
    PrintComment(dc, info, 2);
  }
}

// Puts together the bracket that stands beside a label: opening "(<" with bradycardia index 4
// gives "(<50", then the unit and ")". An index outside the table shows "-" in place of the
// number.
std::string TPrintReport::ThresholdText(std::string_view opening, int index,
                                        std::span<const char* const> labels, std::string_view unit) {
  const bool known = index >= 0 && index < static_cast<int>(labels.size());
  std::string text(opening);
  // The pause labels are decimals: they take the language's mark.
  text += known ? TNumberFormatter::WithDecimalMark(labels[static_cast<size_t>(index)],
                                                    TNumberFormatter::ForCurrentLanguage())
                : "-";
  text += unit;
  text += ')';
  return text;
}

// Prints a field's wrapped lines from first_y downward. The record's text only decides whether
// anything is printed; the words come from the dialog. With bounded set, no line starts at or
// below end_y. The filler at the end is for PDF export only.
void TPrintReport::PrintFieldLines(gfx::Canvas& dc, int control_id, const std::string& record_text, int x0,
                                   int x1, int first_y, int end_y, bool bounded, int filler_blanks) {
  int printed = 0;
  const std::optional<std::vector<std::string>> lines =
      record_text.empty() ? std::nullopt : FieldLines(control_id);
  if (lines) {
    int y = first_y;
    for (const std::string& line : *lines) {
      if (bounded && y >= end_y) break;
      // An empty line keeps its height, but is neither drawn nor counted as printed.
      if (!line.empty()) {
        TextBox(dc, line, x0, x1, y, y + kLine, kLeftText);
        ++printed;
      }
      y += kLine;
    }
  }
  if (!IsPdfExport()) return;
  const std::string blanks(static_cast<size_t>(filler_blanks), ' ');
  // Blank lines go on from the number of lines printed. With nothing printed, the area from 1000
  // to 1800 gets two, at 1000 and 1400.
  for (int k = printed; first_y + kLine * k < end_y; ++k)
    TextBox(dc, blanks, x0, x1, first_y + kLine * k, first_y + kLine * (k + 1), kLeftText);
}

void TPrintReport::PrintFindingsBox(gfx::Canvas& dc, win::CPrintInfo&) {
  DrawStep step(dc);
  const TRecordingData& record = Document()->GetRecordingData();
  SetOffset(0, 2800);
  dc.SelectPen(medium_pen_);
  Frame(dc, 0, 700, 18500, 4500);
  // The frame is drawn before this switch, as lines are drawn in 0.01 mm and texts in twips.
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  ResTextBox(dc, kIdsFirstFindingsCaption, 300, 4000, 1000, 1400, kLeftText);
  ResTextBox(dc, kIdsSecondFindingsCaption, 300, 4000, 2200, 2600, kLeftText);
  ResTextBox(dc, kIdsMedicationCaption, 8700, 12700, 1000, 1400, kLeftText);
  SelectPresetFont(dc, 7, 0);
  // Every area stops at the bottom of its place in the box.
  PrintFieldLines(dc, kFirstFindingsControl, record.assignment_heading, 3300, 8500, 1000, 1800, true, 40);
  // At 400 a line this area holds five lines, from 2200 to 3800; the one above it holds two and
  // the medication eight.
  PrintFieldLines(dc, kSecondFindingsControl, record.assignment_text, 3300, 8500, 2200, 4200, true, 40);
  PrintFieldLines(dc, kMedicationControl, record.medication, 11000, 18500, 1000, 4200, true, 40);
}

// The record keeps date and time of the start in separate fields; if either cannot be converted,
// the cell stays empty.
std::string TPrintReport::RecordingStartText() const {
  const TRecordingData& record = Document()->GetRecordingData();
  const std::optional<platform::LocalDateTime> date = document::ToLocalDateTime(record.start_date);
  const std::optional<platform::LocalDateTime> time = document::ToLocalDateTime(record.start_time);
  if (!date || !time) return {};
  const platform::Locale& locale = PrintLocale();
  return locale.FormatShortDate(date->year, date->month, date->day) + " " +
         locale.FormatTime(time->hour, time->minute, time->second);
}

// The end is not stored but worked out from the start and the recording's length. A start at
// 22:30:00 with 1500 minutes gives 171000 seconds, which is one day and 84600 seconds, so 23:30:00
// on the next day.
std::string TPrintReport::RecordingEndText() const {
  const TRecordingData& record = Document()->GetRecordingData();
  const std::optional<platform::LocalDateTime> date = document::ToLocalDateTime(record.start_date);
  const std::optional<platform::LocalDateTime> time = document::ToLocalDateTime(record.start_time);
  if (!date || !time) return {};
  const int64_t seconds = (time->hour * 60 + time->minute) * 60 + time->second +
                          static_cast<int64_t>(Document()->GetRecordingMinutes()) * 60;
  // The floor drops any time of day in the date field; only the whole days gained from the seconds
  // are added.
  const double day_number = std::floor(record.start_date.days) + static_cast<double>(seconds / 86400);
  // Converting the day number back into a date takes care of the ends of months and years.
  const std::optional<platform::LocalDateTime> end_date =
      document::ToLocalDateTime(platform::OleDateTime{0, day_number});
  if (!end_date) return {};
  const int64_t of_day = seconds % 86400;
  const platform::Locale& locale = PrintLocale();
  return locale.FormatShortDate(end_date->year, end_date->month, end_date->day) + " " +
         locale.FormatTime(static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60),
                           static_cast<int>(of_day % 60));
}

// Hours are not wrapped at a day: 1500 minutes print as 25:00 and 6000 as 100:00.
std::string TPrintReport::DurationText(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

// Channels are numbered from 0 inside and from 1 on paper: channels 0 and 2 print as "1+3" before
// the text. Any count other than 1 prints the first two entries.
std::string TPrintReport::ChannelsText() const {
  const document::ChannelSet& channels = document::Context().g_AnalysisChannels;
  char text[32];
  if (channels.count == 1)
    std::snprintf(text, sizeof text, "%d ", channels.channels[0] + 1);
  else
    std::snprintf(text, sizeof text, "%d+%d ", channels.channels[0] + 1, channels.channels[1] + 1);
  return text + platform::LoadString(kIdsAnalysed);
}

namespace {

// One row of a block: texts with their x range and alignment, all in the row's 500 band.
struct Cell {
  // x0 and x1 are in 0.01 mm and may overlap the next cell's range; the row lambda below sorts out
  // labels that share their space with a unit.
  std::string text;
  int x0;
  int x1;
  uint32_t format;
};

}  // namespace

// Lays out the tables with two helpers: block draws a frame with its lines, caption and column
// headers, row fills one line of it. The positions are fixed numbers in 0.01 mm, with one column
// of blocks up to x 9000 and another from 9250.
void TPrintReport::PrintSummaryTables(gfx::Canvas& dc, win::CPrintInfo&) {
  DrawStep step(dc);
  TReportValues* values = ReportValues();
  const TRecordingData& record = Document()->GetRecordingData();
  SetOffset(0, 7500);
  if (IsPdfExport()) WritePageTitleMarker(dc, platform::LoadString(kIdsSummaryMarker));

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  ResTextBox(dc, kIdsSummaryTitle, 0, 12000, 0, 600, kLeftText);
  // Without report values the page keeps its title and shows no tables.
  if (values == nullptr) return;
  // Done before the first value text is asked for, so that the episode rows rest on computed
  // episodes.
  values->ComputeEpisodes();

  // Frame, header line, row lines and column lines of a block; then its caption and headers.
  const auto block = [&](int left, int top, int right, int bottom, std::initializer_list<int> columns,
                         int caption, int caption_x0, int caption_x1,
                         std::initializer_list<std::tuple<int, int, int>> headers) {
    // Set again for each block, because the texts of the block before have left the mode at twips.
    dc.SetMapMode(gfx::MapMode::kHiMetric);
    dc.SelectPen(thick_pen_);
    Frame(dc, left, top, right, bottom);
    Line(dc, left, top + kRow, right, top + kRow);
    dc.SelectPen(medium_pen_);
    // The thick line under the header is already there, so the thin ones start a row lower: a
    // block from 1000 to 3500 gets them at 2000, 2500 and 3000.
    for (int y = top + 2 * kRow; y < bottom; y += kRow) Line(dc, left, y, right, y);
    for (const int x : columns) Line(dc, x, top, x, bottom);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    // The caption keeps to the first column: the headers of the others share its row.
    const int caption_end = columns.size() == 0 ? caption_x1 : std::min(caption_x1, *columns.begin());
    const std::string caption_text = platform::LoadString(caption);
    const std::optional<gfx::Font> replaced =
        SelectFontForTableCell(dc, caption_text, XToTwips(caption_end) - XToTwips(caption_x0));
    TextBox(dc, caption_text, caption_x0, caption_end, top, top + kRow, kLeftText);
    // Put back so that a font chosen to fit one caption does not carry over to the next text; row
    // does the same for each cell.
    if (replaced) dc.SelectFont(*replaced);
    SelectPresetFont(dc, 7, 0);
    for (const auto& [id, x0, x1] : headers) ResTextBox(dc, id, x0, x1, top, top + kRow, kCentredText);
  };
  // Sets neither map mode nor font itself: it prints with the twips and the 7 point font that
  // block leaves behind, so a block has to come before its rows.
  const auto row = [&](int y, const std::vector<Cell>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      int right = XToTwips(cell.x1);
      // A label ends where the unit or threshold printed right-aligned over its cell begins.
      if (cell.format == kLeftText && i + 1 < cells.size() && cells[i + 1].format == kRightText &&
          cells[i + 1].x0 < cell.x1) {
        // Only the next cell in the list is looked at, so a unit or threshold must directly follow
        // its label. Its left edge is its right edge less its measured width, and the label ends a
        // small gap before that.
        constexpr int kGapTwips = 40;
        right =
            std::min(right, XToTwips(cells[i + 1].x1) - dc.GetTextExtent(cells[i + 1].text).cx - kGapTwips);
      }
      // A label as wide as its cell keeps clear of the column line that ends it.
      const std::optional<gfx::Font> replaced =
          SelectFontForTableCell(dc, cell.text, right - XToTwips(cell.x0));
      PrintText(dc, cell.text, XToTwips(cell.x0), YToTwips(y), right, YToTwips(y + kRow), cell.format);
      if (replaced) dc.SelectFont(*replaced);
    }
  };
  const auto text = [](int id) { return platform::LoadString(id); };
  const std::string per_minute = text(kIdsSummaryRateUnit);

  // A block's bottom is its top plus 500 for the header and 500 for each row: header and four rows
  // from 1000 end at 3500. A further row moves this bottom and the blocks below it.
  block(0, 1000, 9000, 3500, {3500}, kIdsRecording, 200, 4200, {{kIdsTime, 3500, 9000}});
  row(1500, {{text(kIdsStart), 200, 4200, kLeftText}, {RecordingStartText(), 3500, 9000, kCentredText}});
  row(2000, {{text(kIdsEnd), 200, 4200, kLeftText}, {RecordingEndText(), 3500, 9000, kCentredText}});
  row(2500, {{text(kIdsLength), 200, 4200, kLeftText},
             {text(kIdsLengthUnit), 2000, 3300, kRightText},
             {DurationText(Document()->GetRecordingMinutes()), 3500, 9000, kCentredText}});
  row(3000, {{text(kIdsChannels), 200, 4200, kLeftText}, {ChannelsText(), 3500, 9000, kCentredText}});

  const std::string beats_per_minute = text(kIdsCountUnit);
  // The column from 3500 to 5000 holds the values and has no header; the headers name only time
  // and duration.
  block(0, 4000, 9000, 10000, {3500, 5000, 7000}, kIdsHeartRate, 200, 4200,
        {{kIdsTime, 5000, 7000}, {kIdsDuration, 7000, 9000}});
  row(4500,
      {{text(kIdsBeats), 200, 4200, kLeftText}, {values->GetBeatCountText(), 3500, 5000, kCentredText}});
  row(5000, {{text(kIdsMinimum), 200, 4200, kLeftText},
             {per_minute, 2000, 3300, kRightText},
             {values->GetMinHeartRateText(), 3500, 5000, kCentredText},
             {values->GetMinHeartRateTimeText(), 5000, 7000, kCentredText}});
  row(5500, {{text(kIdsMean), 200, 4200, kLeftText},
             {per_minute, 2000, 3300, kRightText},
             {values->GetMeanHeartRateText(), 3500, 5000, kCentredText}});
  row(6000, {{text(kIdsMaximum), 200, 4200, kLeftText},
             {per_minute, 2000, 3300, kRightText},
             {values->GetMaxHeartRateText(), 3500, 5000, kCentredText},
             {values->GetMaxHeartRateTimeText(), 5000, 7000, kCentredText}});
  row(6500, {{text(kIdsBradycardias), 200, 4200, kLeftText},
             {ThresholdText("(<", record.bradycardia_threshold, kBradycardiaLabels, beats_per_minute), 1600,
              3300, kRightText},
             {values->GetBradycardiaCountText(), 3500, 5000, kCentredText}});
  // The label starts at 700 instead of 200, which marks the row as a detail of the one above. It
  // has no count, so the value column stays empty.
  row(7000, {{text(kIdsLongest), 700, 4200, kLeftText},
             {values->GetLongestBradycardiaTimeText(), 5000, 7000, kCentredText},
             {values->GetLongestBradycardiaDurationText(), 7000, 9000, kCentredText}});
  row(7500, {{text(kIdsTachycardias), 200, 4200, kLeftText},
             {ThresholdText("(>", record.tachycardia_threshold, kTachycardiaLabels, beats_per_minute), 1600,
              3300, kRightText},
             {values->GetTachycardiaCountText(), 3500, 5000, kCentredText}});
  row(8000, {{text(kIdsLongest), 700, 4200, kLeftText},
             {values->GetLongestTachycardiaTimeText(), 5000, 7000, kCentredText},
             {values->GetLongestTachycardiaDurationText(), 7000, 9000, kCentredText}});
  // The one threshold with decimals: index 2 prints as "(>2.0", or "(>2,0" where the language uses
  // a comma, followed by the unit and the bracket.
  row(8500, {{text(kIdsPauses), 200, 4200, kLeftText},
             {ThresholdText("(>", record.pause_threshold, kPauseLabels, text(view_ids::kSecondUnit)), 1600,
              3300, kRightText},
             {values->GetPauseCountText(), 3500, 5000, kCentredText}});
  row(9000, {{text(kIdsShortestInterval), 200, 4200, kLeftText},
             {text(kIdsIntervalUnit), 2000, 3300, kRightText},
             {values->GetMinRRText(), 3500, 5000, kCentredText},
             {values->GetMinRRTimeText(), 5000, 7000, kCentredText}});
  row(9500, {{text(kIdsLongestInterval), 200, 4200, kLeftText},
             {text(kIdsIntervalUnit), 2000, 3300, kRightText},
             {values->GetMaxRRText(), 3500, 5000, kCentredText},
             {values->GetMaxRRTimeText(), 5000, 7000, kCentredText}});

  // Without a duration column, the time takes the whole width from 5000 to 9000.
  block(0, 10500, 9000, 12000, {3500, 5000}, kIdsSinusRhythm, 200, 4200,
        {{kIdsRate, 3500, 5000}, {kIdsTime, 5000, 9000}});
  row(11000, {{text(kIdsMinimum), 200, 4200, kLeftText},
              {per_minute, 2000, 3300, kRightText},
              {values->GetMinSinusRateText(), 3500, 5000, kCentredText},
              {values->GetMinSinusRateTimeText(), 5000, 9000, kCentredText}});
  row(11500, {{text(kIdsMaximum), 200, 4200, kLeftText},
              {per_minute, 2000, 3300, kRightText},
              {values->GetMaxSinusRateText(), 3500, 5000, kCentredText},
              {values->GetMaxSinusRateTimeText(), 5000, 9000, kCentredText}});

  // Shared by the VES and SVES blocks, whose column lines stand at the same places; the headers
  // and the two row helpers below must move together with them.
  const std::initializer_list<std::tuple<int, int, int>> ectopy_headers = {{kIdsCount, 12000, 14000},
                                                                           {kIdsMaxPerHour, 14000, 15500},
                                                                           {kIdsDuration, 15500, 17000},
                                                                           {kIdsRate, 17000, 18500}};
  // Fills count and hourly maximum and leaves duration and rate empty.
  const auto count_row = [&](int y, int label, const std::string& count, const std::string& per_hour) {
    row(y, {{text(label), 9450, 12500, kLeftText},
            {count, 12000, 14000, kCentredText},
            {per_hour, 14000, 15500, kCentredText}});
  };
  // The opposite pattern: the episode's time stands in the count column, the hourly maximum stays
  // empty, and the label is indented by 500.
  const auto episode_row = [&](int y, int label, const std::string& time, const std::string& duration,
                               const std::string& rate) {
    row(y, {{text(label), 9950, 12500, kLeftText},
            {time, 12000, 14000, kCentredText},
            {duration, 15500, 17000, kCentredText},
            {rate, 17000, 18500, kCentredText}});
  };
  block(9250, 1000, 18500, 7500, {12000, 14000, 15500, 17000}, kIdsVes, 9700, 14200, ectopy_headers);
  count_row(1500, kIdsVes, values->GetVesCountText(), values->GetMaxVesPerHourText());
  count_row(2000, kIdsCouplets, values->GetVCoupletCountText(), values->GetMaxVCoupletsPerHourText());
  count_row(2500, kIdsTriplets, values->GetVTripletCountText(), values->GetMaxVTripletsPerHourText());
  count_row(3000, kIdsVt, values->GetVtCountText(), values->GetMaxVtPerHourText());
  episode_row(3500, kIdsLongest, values->GetLongestVtTimeText(), values->GetLongestVtDurationText(),
              values->GetLongestVtRateText());
  episode_row(4000, kIdsFastest, values->GetFastestVtTimeText(), values->GetFastestVtDurationText(),
              values->GetFastestVtRateText());
  count_row(4500, kIdsBigeminy, values->GetVBigeminyCountText(), values->GetMaxVBigeminyPerHourText());
  episode_row(5000, kIdsLongest, values->GetLongestVBigeminyTimeText(),
              values->GetLongestVBigeminyDurationText(), values->GetLongestVBigeminyRateText());
  episode_row(5500, kIdsFastest, values->GetFastestVBigeminyTimeText(),
              values->GetFastestVBigeminyDurationText(), values->GetFastestVBigeminyRateText());
  count_row(6000, kIdsTrigeminy, values->GetVTrigeminyCountText(), values->GetMaxVTrigeminyPerHourText());
  episode_row(6500, kIdsLongest, values->GetLongestVTrigeminyTimeText(),
              values->GetLongestVTrigeminyDurationText(), values->GetLongestVTrigeminyRateText());
  episode_row(7000, kIdsFastest, values->GetFastestVTrigeminyTimeText(),
              values->GetFastestVTrigeminyDurationText(), values->GetFastestVTrigeminyRateText());

  block(9250, 8000, 18500, 10500, {12000, 14000, 15500, 17000}, kIdsSves, 9450, 14200, ectopy_headers);
  // Written out because of the threshold between label and count, for which count_row has no cell.
  // It follows the label directly, as row expects.
  row(8500, {{text(kIdsSves), 9450, 12500, kLeftText},
             {ThresholdText("(>", record.sves_prematurity, kPercentLabels, "%"), 10500, 11800, kRightText},
             {values->GetSvesCountText(), 12000, 14000, kCentredText},
             {values->GetMaxSvesPerHourText(), 14000, 15500, kCentredText}});
  count_row(9000, kIdsSvt, values->GetSvtCountText(), values->GetMaxSvtPerHourText());
  episode_row(9500, kIdsLongest, values->GetLongestSvtTimeText(), values->GetLongestSvtDurationText(),
              values->GetLongestSvtRateText());
  episode_row(10000, kIdsFastest, values->GetFastestSvtTimeText(), values->GetFastestSvtDurationText(),
              values->GetFastestSvtRateText());

  // One column line fewer than in the blocks above: the longest episode is a single text and needs
  // the space from 15500 to 18500.
  block(9250, 11000, 18500, 12000, {12000, 14000, 15500}, kIdsAbsArrhythmia, 9450, 15200,
        {{kIdsTotal, 12000, 14000}, {kIdsMaxPerHour, 14000, 15500}, {kIdsLongestWithDuration, 15500, 18500}});
  row(11500,
      {{text(kIdsAaEpisodes), 9450, 12500, kLeftText},
       {ThresholdText("(>", record.arrhythmia_deviation, kPercentLabels, "%"), 10500, 11800, kRightText},
       {values->GetAbsArrhythmiaCountText(), 12000, 14000, kCentredText},
       {values->GetMaxAbsArrhythmiaPerHourText(), 14000, 15500, kCentredText},
       {values->GetLongestAbsArrhythmiaText(), 15500, 18500, kCentredText}});
}

// Draws the comment box in one of two sizes: 4500 high below the tables on page 1, or 23000 high
// near the top of page 2. Caption, lines and signature are placed relative to the box, so the same
// code serves both.
void TPrintReport::PrintComment(gfx::Canvas& dc, win::CPrintInfo&, int page) {
  DrawStep step(dc);
  const int height = page == 1 ? 4500 : 23000;
  SetOffset(0, page == 1 ? 20000 : 1500);
  // Page 1 already has a marker from the summary tables, so only a comment on a page of its own
  // writes one.
  if (page != 1 && IsPdfExport())
    WritePageTitleMarker(dc, BookmarkTitle(platform::LoadString(kIdsCommentCaption)));
  dc.SelectPen(medium_pen_);
  Frame(dc, 0, 0, 18500, height);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  ResTextBox(dc, kIdsCommentCaption, 300, 8000, 300, 900, kLeftText);
  SelectPresetFont(dc, 7, 0);

  int printed = 0;
  const std::string& diagnosis = Document()->GetRecordingData().diagnosis;
  // As with the findings, the record only tells whether there is a comment; the words come from
  // the dialog's field.
  const std::optional<std::vector<std::string>> lines =
      diagnosis.empty() ? std::nullopt : FieldLines(kDiagnosisControl);
  if (lines) {
    // The count from Paginate is a limit too: lines added to the field since then do not run past
    // what the page was chosen for.
    for (int n = 0; n < static_cast<int>(lines->size()) && n < comment_lines_; ++n) {
      const int y = kLine + kLine * n;
      // Lines start at 400, 800 and so on; the large box takes 57 of them, the last at 22800.
      if (y >= height) break;
      const std::string& line = (*lines)[static_cast<size_t>(n)];
      // The row is still used up, since y follows n and not the number of lines printed.
      if (line.empty()) continue;
      TextBox(dc, line, 3000, 18000, y, y + kLine, kLeftText);
      ++printed;
    }
  }
  if (IsPdfExport()) {
    const std::string blanks(82, ' ');
    // With no comment printed, this gives eight blank lines, from 400 to 3200; after eight printed
    // lines it adds none.
    for (int y = kLine + kLine * printed; y < 3600; y += kLine)
      TextBox(dc, blanks, 3000, 18000, y, y + kLine, kLeftText);
  }
  // Measured from the bottom edge: 3900 to 4200 in the small box, 22400 to 22700 in the large one.
  ResTextBox(dc, kIdsSignature, 9500, 13500, height - 600, height - 300, kLeftText);
}

namespace {

// Each row is the id, the English text and the German text. The rows from kIdsHourlyFootnote down
// are texts that the class above does not print itself.
constexpr platform::TextRow kSummaryReportTexts[] = {
    {kIdsSummaryTitle, "Summary:", "Zusammenfassung:"},
    {kIdsCommentCaption, "Diagnosis:", "Beurteilung:"},
    {kIdsFirstFindingsCaption, "Indication:", "Indikation:"},
    {kIdsSecondFindingsCaption, "Findings:", "Befund:"},
    {kIdsMedicationCaption, "Medication:", "Medikation:"},
    {kIdsSignature, "Signature:", "Unterschrift:"},
    {kIdsHourlyFootnote, "Heart rates in 1/min", "Herzfrequenzen in 1/min"},
    {kIdsVentricularGroup, "Ventricular arrhythmias", "Ventrikuläre Arrhythmien"},
    {kIdsSupraventricularGroup, "Supraventricular arrhythmias", "Supraventrikuläre Arrhythmien"},
    {kIdsOtherGroup, "Other findings", "Weitere Befunde"},
    {kIdsEventChartTitle, "Event chart:", "Ereignisübersicht:"},
    {kIdsDayTitle, "Summary day", "Zusammenfassung Tag"},
};

}  // namespace

// The pages look their texts up by id while they print, so the pack needs these rows before the
// first page is drawn.
void AddSummaryReportResources(platform::ResourcePack& pack) { pack.AddTexts(kSummaryReportTexts); }
