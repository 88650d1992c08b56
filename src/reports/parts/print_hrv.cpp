/*
 * Prints heart rate variability, one page per day of a multi-day recording and a single page
 * otherwise. Paginate computes the statistics for the whole recording once; PrintPage then points
 * both the document's print span and the statistics at one day before it draws a table and five
 * charts. The RR and difference charts walk the beat list themselves and drop unsuitable beats
 * through PairFilter, while the table, the segment charts and the distribution read finished
 * values from the statistics. Positions and intervals are held in samples and turned into
 * milliseconds or page coordinates just before drawing.
 */
#include "reports/parts/print_hrv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/first_analysed_beat.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/print_time_axis.h"
#include "trends/hrv_screen_factories.h"
#include "trends/hrv_statistics.h"
#include "trends/hrv_table_factories.h"

namespace {

constexpr int kPrintHrvMinutesPerDay = 1440;
constexpr int kBlockSeconds = 300;
// The lower edge of the RR and segment mean charts; shorter intervals are not plotted.
constexpr int kRRBottomMs = 200;
constexpr int kColumnLeft = 1700;
constexpr int kColumnWidth = 1400;
constexpr int kTableWidth = TPrinter::kBodyWidth;
constexpr int kTableHeight = 2000;
constexpr int kCrossHalf = 10;
constexpr int kBarWidth = 20;
// The x of 0 % in the distribution chart, with longer intervals to its right and shorter ones to
// its left.
constexpr int kDistributionMiddle = 9750;

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and deviations above and below a
// centre line are treated alike.
int Nearest(double value) { return static_cast<int>(std::lround(value)); }

bool IsUsedClass(int beat_class) { return beat_class == kClassNormal || beat_class == kClassSVES; }

// Paced beats give no interval, but they are a pacemaker recording's rhythm and reject no block.
bool RejectsTheBlock(int beat_class) { return !IsUsedClass(beat_class) && beat_class != kClassPacedBeat; }

bool IsArrhythmiaEpisode(int kind) {
  return kind == kClassArrhythmia || kind == kClassAtrialFibrillation || kind == kClassAtrialFlutter;
}

// Rounded as printf does, with the decimal mark of the program's language whatever the process
// locale.
std::string HrvPrintDecimals(double value, int decimals) {
  char text[64];
  // A number whose fixed notation does not fit the 64 characters is printed as "0". The result of
  // to_chars has no terminating zero, hence the string built from text to end.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return TNumberFormatter::WithDecimalMark(ec == std::errc{} ? std::string(text, end) : std::string("0"),
                                           TNumberFormatter::ForCurrentLanguage());
}

std::string WithoutTrailingColon(std::string text) {
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  return text;
}

// What the RR and difference charts leave out: pairs across a recorder marker, pairs touching an
// absolute-arrhythmia episode, and every beat of a 5-minute block whose pairs hold more than 20 %
// of other beats. Blocks are judged as the beats of the span come in ascending order; a block end
// moves on by one block per beat past it, so after a gap it catches up one beat at a time.
class PairFilter {
 public:
  // Keeps a reference to the beat list, so the document has to outlive the filter. The markers are
  // copied, which lets them be sorted here without touching the recording data.
  PairFilter(const CZK470Doc& doc, double sample_rate)
      : beats_(doc.GetQRSList()),
        first_analysed_(document::FirstAnalysedBeat(doc.GetQRSList())),
        markers_(doc.GetRecordingData().recorder_markers),
        block_(static_cast<int64_t>(sample_rate * kBlockSeconds)) {
    std::sort(markers_.begin(), markers_.end());
    const TEventList& events = doc.GetEventList();
    for (int e = 0; e < events.GetSize(); ++e) {
      const TEvent event = events.GetAt(e);
      if (IsArrhythmiaEpisode(event.GetClass())) episodes_.emplace_back(event.GetPosition(), event.GetEnd());
    }
  }

  // Carries state from call to call: the verdict is worked out at the first beat past the current
  // block end and reused for the beats up to the next one. Call it with rising i, and use a fresh
  // filter for each pass over the beats.
  bool BlockGood(int i) {
    const int n = beats_.GetSize();
    if (beats_.GetAt(i).GetPosition() > block_end_) {
      block_end_ += block_;
      int pairs = 0;
      int others = 0;
      for (int j = i; j + 1 < n && beats_.GetAt(j).GetPosition() < block_end_; ++j) {
        ++pairs;
        // A pair counts as foreign if either of its beats is, so a single foreign beat amid normal
        // ones spoils two pairs.
        if (RejectsTheBlock(beats_.GetAt(j).GetClass()) || RejectsTheBlock(beats_.GetAt(j + 1).GetClass()))
          ++others;
      }
      // The integer division lets anything below 21 % pass: 62 of 300 pairs give 20 and are
      // accepted, 63 give 21 and are not. A block without pairs is bad; that is also the result
      // while the block end still lies behind beat i after a gap.
      good_ = pairs > 0 && others * 100 / pairs <= 20;
    }
    return good_;
  }

  // The pair of beats j, j + 1 is usable: where the analysis looked, both normal or SVES, no
  // marker, no episode.
  bool PairUsable(int j) const {
    // Beat j + 1 has to exist; the callers check this before they ask.
    if (j < first_analysed_) return false;
    const TQRSComplex a = beats_.GetAt(j);
    const TQRSComplex b = beats_.GetAt(j + 1);
    if (!IsUsedClass(a.GetClass()) || !IsUsedClass(b.GetClass())) return false;
    const int64_t from = a.GetPosition();
    const int64_t to = b.GetPosition();
    // With the markers sorted, the first one at or after beat j decides: if it lies past beat j +
    // 1, so do all later ones. A marker exactly on either beat rejects the pair.
    const auto marker = std::lower_bound(markers_.begin(), markers_.end(), from);
    if (marker != markers_.end() && *marker <= to) return false;
    // Closed intervals, so touching is enough: an episode from 1000 to 2000 rejects a pair from
    // 2000 to 2080. The episodes are kept in list order and scanned in full.
    for (const auto& [start, end] : episodes_)
      if (start <= to && end >= from) return false;
    return true;
  }

 private:
  const TQRSList& beats_;
  int first_analysed_;
  std::vector<int32_t> markers_;
  std::vector<std::pair<int32_t, int32_t>> episodes_;
  int64_t block_;
  // Starting at 0 makes the first beat with a positive position open and judge a block.
  int64_t block_end_ = 0;
  bool good_ = true;
};

// The beats whose pair starts strictly inside the print span, in samples.
struct SpanSamples {
  int64_t start;
  int64_t end;
  // Both borders are excluded, so a sample exactly on the border between two days belongs to
  // neither.
  bool Inside(int64_t position) const { return position > start && position < end; }
};

SpanSamples PrintSpanSamples(const CZK470Doc& doc) {
  const double rate = doc.GetSampleRate();
  const int64_t start_minute = doc.GetPrintSpanStartMinute();
  const int64_t end_minute = start_minute + doc.GetPrintSpanLength();
  // For the second day, a start minute of 1440 becomes 86400 s, which is sample 8640000 at 100
  // samples per second. A fraction left by an uneven rate is cut off.
  return {static_cast<int64_t>(static_cast<double>(start_minute * 60) * rate),
          static_cast<int64_t>(static_cast<double>(end_minute * 60) * rate)};
}

}  // namespace

TPrintHRV::TPrintHRV(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

TPrintHRV::~TPrintHRV() = default;

void TPrintHRV::Paginate(const win::CPrintInfo&) {
  CZK470Doc* doc = Document();
  page_count_ = 0;
  if (doc == nullptr) return;
  statistics_ = std::make_unique<THRVStatistics>(*doc);
  const int16_t selected_day = doc->GetHRVSelectedDay();
  // The whole recording is selected in the document just for the duration of Update; the user's
  // selected day is put back straight afterwards.
  doc->SetHRVSelectedDay(THRVStatistics::kWholeRecording);
  statistics_->Update();
  doc->SetHRVSelectedDay(selected_day);
  // The statistics keep three days; a longer recording must not select the whole-recording slot
  // as a fourth day.
  page_count_ = doc->IsMultiDayRecording() ? std::min(doc->GetDayCount(), THRVStatistics::kMaxDays) : 1;
}

std::string TPrintHRV::DayTitle(int day) const {
  const CZK470Doc* doc = Document();
  // A recording within one day needs neither a day number nor a date.
  if (doc == nullptr || !doc->IsMultiDayRecording()) return platform::LoadString(kIdsHRVPageTitle);
  std::string date;
  // Without a valid start date the date stays empty and the title prints empty brackets. Day
  // counts from 1, so day 1 is the start date itself.
  if (const std::optional<platform::LocalDateTime> start =
          document::ToLocalDateTime(doc->GetRecordingData().start_date))
    date = TTimeFormatter(PrintLocale()).FormatDate(*start, day - 1);
  const std::string name = platform::LoadString(kIdsHRVDayTitle);
  // The 32 spare bytes cover the six fixed characters of the format, a day number of up to 11
  // characters and the terminating zero.
  std::vector<char> text(name.size() + date.size() + 32);
  std::snprintf(text.data(), text.size(), "%s %d (%s) :", name.c_str(), day, date.c_str());
  return text.data();
}

TPrintHRV::Scales TPrintHRV::GetScales() const {
  static constexpr Scales kScales[] = {
      {1200, 250, 100, 5}, {2200, 500, 200, 15}, {3200, 1000, 300, 30}, {4200, 1500, 400, 60}};
  // A setting outside the table falls back to the nearest end: 7 uses the last row and -1 the
  // first. One index picks a whole row, so the vertical ranges of the charts change together.
  const int index = Document() != nullptr ? Document()->GetSettings().Int(SettingKey::kHRVYIndex) : 0;
  return kScales[std::clamp(index, 0, 3)];
}

int TPrintHRV::DistributionWidth() const {
  static constexpr int kWidths[] = {100, 80, 60, 40, 20};
  // Gives the percentage shown on each side of zero; clamped like the vertical scale, and without
  // a document it is 100.
  const int index = Document() != nullptr ? Document()->GetSettings().Int(SettingKey::kHRVXIndex) : 0;
  return kWidths[std::clamp(index, 0, 4)];
}

int TPrintHRV::TimeToX(SamplePos position) const {
  const CZK470Doc* doc = Document();
  const int64_t span_seconds = doc != nullptr ? int64_t{doc->GetPrintSpanLength()} * 60 : 0;
  if (span_seconds <= 0) return kPlotLeft;
  // Measured from the start of the print span, so each day begins at the plot's left edge. On a
  // full second day, a beat 36 hours into the recording is 43200 of 86400 s along and lands in the
  // middle.
  const double seconds =
      static_cast<double>(int64_t{position.value()} - PrintSpanSamples(*doc).start) / doc->GetSampleRate();
  return kPlotLeft + Nearest(seconds * (kPlotRight - kPlotLeft) / static_cast<double>(span_seconds));
}

void TPrintHRV::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  // Printing also works if Paginate has not run yet. This has to come before the range check,
  // which needs page_count_.
  if (statistics_ == nullptr) Paginate(info);
  if (page < 1 || page > page_count_) return;
  TPrinter::PrintPage(dc, info, page);
  SetOffset(0, kPageYOffset);
  title_ = DayTitle(page);
  // The single-day title ends in a colon, which is dropped from the marker; a day title goes in as
  // printed.
  if (IsPdfExport())
    WritePageTitleMarker(dc, doc->IsMultiDayRecording() ? title_ : WithoutTrailingColon(title_));
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, title_, 0, 12000, 0, 600, kLeftText);
  }
  // Pages count from 1, days from 0. The span and SelectDay have to name the same day: TimeToX and
  // the charts read the span, while the table and the distribution read the selected result.
  doc->SetPrintSpanStartMinute(kPrintHrvMinutesPerDay * (page - 1));
  doc->SetPrintSpanLength(doc->GetMinutesInDay(page - 1));
  statistics_->SelectDay(page - 1);
  DrawTable(dc);
  DrawRRChart(dc, info);
  DrawDifferenceChart(dc, info);
  DrawSegmentMeanChart(dc, info);
  DrawSegmentSDChart(dc, info);
  DrawDistributionChart(dc, info);
  // Returns the statistics to the day the document has selected; the print span stays at the
  // printed day.
  statistics_->SelectDay(doc->GetHRVSelectedDay());
}

void TPrintHRV::DrawTable(gfx::Canvas& dc) {
  DrawStep step(dc);
  SetOffset(0, kTableTop);
  dc.SelectPen(medium_pen_);
  Frame(dc, 0, 0, kTableWidth, kTableHeight);
  Line(dc, kColumnLeft, 0, kColumnLeft, kTableHeight);
  Line(dc, 0, 800, kTableWidth, 800);
  dc.SelectPen(thin_pen_);
  for (const int y : {800, 1200, 1600}) Line(dc, 0, y, kTableWidth, y);
  for (int x = kColumnLeft + kColumnWidth; x < kTableWidth; x += kColumnWidth)
    Line(dc, x, 0, x, kTableHeight);

  // Column order is shared by these units, the header texts from 24000 and the value texts in
  // DrawTableRow; a change to one has to be made in all three.
  static constexpr const char* kUnits[] = {"[%]", "[ms]", "[ms]", "[ms]", "[ms]", "[ms]",
                                           "",    "[%]",  "",     "[%]",  "",     "[%]"};
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  for (int c = 0; c < 12; ++c) {
    const int x0 = kColumnLeft + c * kColumnWidth;
    // A header fills a narrow column: smaller, it keeps clear of the column's lines.
    const std::string header = platform::LoadString(24000 + c);
    const std::optional<gfx::Font> replaced =
        SelectFontForTableCell(dc, header, XToTwips(x0 + kColumnWidth) - XToTwips(x0));
    TextBox(dc, header, x0, x0 + kColumnWidth, 0, 400, kCentredText);
    // Restores the preset size for the unit line and the next header.
    if (replaced) dc.SelectFont(*replaced);
    TextBox(dc, kUnits[c], x0, x0 + kColumnWidth, 300, 700, kCentredText);
  }
  // The row captions follow the twelve headers in the numbering: 24000 to 24011 are columns, 24012
  // to 24014 rows.
  for (int r = 0; r < 3; ++r)
    ResTextBox(dc, 24012 + r, 0, kColumnLeft, 800 + 400 * r, 1200 + 400 * r, kCentredText);
  SelectPresetFont(dc, 7, 0);
  const THRVResult& result = statistics_->GetResult();
  // The order outside, inside, whole has to match the captions just drawn; each top is 400 below
  // the last.
  DrawTableRow(dc, result.groups[THRVStatistics::kOutside], 800);
  DrawTableRow(dc, result.groups[THRVStatistics::kInside], 1200);
  DrawTableRow(dc, result.whole, 1600);
}

void TPrintHRV::DrawTableRow(gfx::Canvas& dc, const THRVValues& values, int top) {
  // Cuts the fraction off instead of rounding: 812.9 prints as 812.
  const auto whole = [](double value) { return std::to_string(static_cast<int64_t>(std::trunc(value))); };
  // A coverage between 0 and 1 gets three decimals, so that 0.042 does not shrink to 0.0. Exactly
  // 0 and values from 1 up get one decimal.
  const double coverage = values.coverage;
  const std::string texts[12] = {
      HrvPrintDecimals(coverage, coverage >= 1.0 || coverage == 0.0 ? 1 : 3),
      whole(values.mean_nn),
      whole(values.sdnn),
      whole(values.sdann),
      whole(values.sdnn_index),
      whole(values.rmssd),
      std::to_string(values.counts[0]),
      HrvPrintDecimals(values.percents[0], 1),
      std::to_string(values.counts[1]),
      HrvPrintDecimals(values.percents[1], 1),
      std::to_string(values.counts[2]),
      HrvPrintDecimals(values.percents[2], 1),
  };
  for (int c = 0; c < 12; ++c) {
    const int x0 = kColumnLeft + c * kColumnWidth;
    TextBox(dc, texts[c], x0, x0 + kColumnWidth, top, top + 400, kCentredText);
  }
}

void TPrintHRV::DrawChartFrame(gfx::Canvas& dc, win::CPrintInfo& info, int title_id, bool time_axis) {
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  ResTextBox(dc, title_id, 500, kPlotRight, -500, 0, kLeftText);
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  dc.SelectPen(medium_pen_);
  Frame(dc, 0, 0, kPlotRight, kChartHeight);
  Line(dc, kPlotLeft, 0, kPlotLeft, kChartHeight);
  Line(dc, 0, kPlotBottom, kPlotRight, kPlotBottom);
  // The distribution chart has percentages along the bottom and draws its own ticks there.
  if (!time_axis) return;
  // Fills the strip between the plot's bottom and the frame's, over the same left and right edges
  // TimeToX uses.
  TPrintTimeAxis axis(Document(), kPlotLeft, kPlotBottom, kPlotRight - kPlotLeft, kChartHeight - kPlotBottom);
  axis.SetOffset(GetXOffset(), GetYOffset());
  axis.Draw(dc, info);
}

void TPrintHRV::DrawValueLine(gfx::Canvas& dc, int y, const std::string& label) {
  DrawStep step(dc);
  dc.SelectPen(dotted_pen_);
  Line(dc, kPlotLeft, y, kPlotRight, y);
  dc.SelectPen(thin_pen_);
  Line(dc, kPlotLeft, y, 800, y);
  // Callers pass an empty label for lines between the labelled ones; these get the line alone.
  if (label.empty()) return;
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 0);
  // Labels are right-aligned and centred on the line; the blank the callers append keeps the
  // digits off the box's edge.
  TextBox(dc, label, 0, 700, y - 200, y + 200, kRightText);
}

// Uses whatever pen is selected, so the caller has to select one first.
void TPrintHRV::DrawCross(gfx::Canvas& dc, int x, int y) {
  Line(dc, x - kCrossHalf, y, x + kCrossHalf, y);
  Line(dc, x, y - kCrossHalf, x, y + kCrossHalf);
}

void TPrintHRV::DrawRRChart(gfx::Canvas& dc, win::CPrintInfo& info) {
  SetOffset(0, kChartTops[0]);
  DrawChartFrame(dc, info, kIdsHRVRRChart, true);
  const Scales scales = GetScales();
  const int range_ms = scales.rr_top_ms - kRRBottomMs;
  // A line every 100 ms, with labels at multiples of 500. With a top of 1200 ms, the lines run
  // from 200 to 1200 and just 500 and 1000 are labelled.
  for (int v = kRRBottomMs; v <= scales.rr_top_ms; v += 100)
    DrawValueLine(dc, kPlotBottom - (v - kRRBottomMs) * kPlotBottom / range_ms,
                  v % 500 == 0 ? std::to_string(v) + " " : std::string());

  CZK470Doc& doc = *Document();
  const double rate = doc.GetSampleRate();
  const TQRSList& beats = doc.GetQRSList();
  const SpanSamples span = PrintSpanSamples(doc);
  const gfx::Color colour = IsMonochromeJob() ? 0x000000 : gfx::Rgb(255, 0, 0);
  // A new filter for this walk, since its block end only moves forward.
  PairFilter filter(doc, rate);
  for (int i = 0; i + 1 < beats.GetSize(); ++i) {
    const int32_t position = beats.GetAt(i).GetPosition();
    if (!span.Inside(position)) continue;
    // BlockGood has to stay first: it moves the block end on, and behind PairUsable it would be
    // skipped for rejected pairs.
    if (!filter.BlockGood(i) || !filter.PairUsable(i)) continue;
    const double rr_ms = DurationMs(beats.GetAt(i + 1).GetPosition() - position, rate);
    // The top value is left out and the bottom one kept. Intervals outside the range are dropped,
    // not moved to the edge.
    if (rr_ms >= scales.rr_top_ms || rr_ms < kRRBottomMs) continue;
    // y grows downwards, so longer intervals lie higher. With a top of 1200 ms, an interval of 450
    // ms is 250 of 1000 and lies a quarter of the way up.
    const int y = kPlotBottom - Nearest((rr_ms - kRRBottomMs) * kPlotBottom / range_ms);
    dc.SetPixel(XToPage(TimeToX(SamplePos(position))), YToPage(y), colour);
  }
}

void TPrintHRV::DrawDifferenceChart(gfx::Canvas& dc, win::CPrintInfo& info) {
  SetOffset(0, kChartTops[1]);
  DrawChartFrame(dc, info, kIdsHRVDifferenceChart, true);
  const Scales scales = GetScales();
  const int half = scales.difference_half_ms;
  constexpr int kMiddle = kPlotBottom / 2;
  // Lines at zero and at half the range on either side: a half range of 250 ms gives -125, 0 and
  // 125.
  for (const int v : {-half / 2, 0, half / 2})
    DrawValueLine(dc, kMiddle - v * kMiddle / half, std::to_string(v) + " ");

  CZK470Doc& doc = *Document();
  const double rate = doc.GetSampleRate();
  // The range is converted to samples once, so the differences below can be scaled without
  // converting each one.
  const double half_samples = DurationSamples(half, rate);
  const TQRSList& beats = doc.GetQRSList();
  const SpanSamples span = PrintSpanSamples(doc);
  const gfx::Color colour = IsMonochromeJob() ? 0x000000 : gfx::Rgb(0, 0, 255);
  PairFilter filter(doc, rate);
  for (int i = 0; i + 1 < beats.GetSize(); ++i) {
    const int32_t position = beats.GetAt(i).GetPosition();
    if (!span.Inside(position)) continue;
    // A difference takes three beats. BlockGood again comes first, so that it sees each beat of
    // the span.
    if (!filter.BlockGood(i) || i + 2 >= beats.GetSize()) continue;
    // Both neighbouring intervals have to be usable, as one bad interval would falsify the
    // difference.
    if (!filter.PairUsable(i) || !filter.PairUsable(i + 1)) continue;
    const int64_t first = beats.GetAt(i + 1).GetPosition() - position;
    const int64_t second = beats.GetAt(i + 2).GetPosition() - beats.GetAt(i + 1).GetPosition();
    // A lengthening interval plots above the middle. With a half range of 50 samples, intervals of
    // 160 and 185 differ by 25 and lie halfway between the middle and the top.
    const int y = kMiddle - Nearest(static_cast<double>(second - first) * kMiddle / half_samples);
    // Differences beyond the range are left out instead of piling up at the edge.
    if (y < 0 || y > kPlotBottom) continue;
    dc.SetPixel(XToPage(TimeToX(SamplePos(position))), YToPage(y), colour);
  }
}

void TPrintHRV::DrawSegmentMeanChart(gfx::Canvas& dc, win::CPrintInfo& info) {
  SetOffset(0, kChartTops[2]);
  DrawChartFrame(dc, info, kIdsHRVSegmentMeanChart, true);
  const Scales scales = GetScales();
  const int range_ms = scales.rr_top_ms - kRRBottomMs;
  for (int v = kRRBottomMs; v <= scales.rr_top_ms; v += 100)
    DrawValueLine(dc, kPlotBottom - (v - kRRBottomMs) * kPlotBottom / range_ms,
                  v % 500 == 0 ? std::to_string(v) + " " : std::string());

  DrawStep step(dc);
  dc.SelectPen(thin_pen_);
  const CZK470Doc& doc = *Document();
  const double rate = doc.GetSampleRate();
  const SpanSamples span = PrintSpanSamples(doc);
  const std::vector<double>& sums = statistics_->GetSegmentSums();
  const std::vector<unsigned>& counts = statistics_->GetSegmentCounts();
  for (size_t i = 0; i < sums.size() && i < counts.size(); ++i) {
    // Skips segments without intervals, which also avoids dividing by zero.
    if (counts[i] == 0) continue;
    // Segments are numbered from the start of the recording, and a cross stands at its segment's
    // end: index 0 at 300 s, index 11 at 3600 s. The span check then picks out the segments of the
    // printed day.
    const SamplePos block_end(static_cast<int32_t>(static_cast<double>(kBlockSeconds * (i + 1)) * rate));
    if (!span.Inside(block_end.value())) continue;
    // Sum and count give a mean in samples, converted here to milliseconds.
    const double mean_ms = DurationMs(sums[i] / counts[i], rate);
    if (mean_ms >= scales.rr_top_ms || mean_ms < kRRBottomMs) continue;
    DrawCross(dc, TimeToX(block_end),
              kPlotBottom - Nearest((mean_ms - kRRBottomMs) * kPlotBottom / range_ms));
  }
}

void TPrintHRV::DrawSegmentSDChart(gfx::Canvas& dc, win::CPrintInfo& info) {
  SetOffset(0, kChartTops[3]);
  DrawChartFrame(dc, info, kIdsHRVSegmentSDChart, true);
  const Scales scales = GetScales();
  for (int v = 0; v <= scales.sd_top_ms; v += 50)
    DrawValueLine(dc, kPlotBottom - v * kPlotBottom / scales.sd_top_ms, std::to_string(v) + " ");

  DrawStep step(dc);
  dc.SelectPen(thin_pen_);
  const CZK470Doc& doc = *Document();
  const double rate = doc.GetSampleRate();
  const SpanSamples span = PrintSpanSamples(doc);
  const std::vector<double>& sds = statistics_->GetSegmentSDs();
  const std::vector<unsigned>& counts = statistics_->GetSegmentCounts();
  for (size_t i = 0; i < sds.size(); ++i) {
    // The size check just guards the read: a segment beyond the end of the counts is still drawn,
    // unlike in the mean chart, whose loop stops there.
    if (i < counts.size() && counts[i] == 0) continue;
    const SamplePos block_end(static_cast<int32_t>(static_cast<double>(kBlockSeconds * (i + 1)) * rate));
    if (!span.Inside(block_end.value())) continue;
    const double sd_ms = DurationMs(sds[i], rate);
    // There is no lower limit: a deviation of 0 is drawn on the bottom line.
    if (sd_ms >= scales.sd_top_ms) continue;
    DrawCross(dc, TimeToX(block_end), kPlotBottom - Nearest(sd_ms * kPlotBottom / scales.sd_top_ms));
  }
}

void TPrintHRV::DrawDistributionChart(gfx::Canvas& dc, win::CPrintInfo& info) {
  SetOffset(0, kChartTops[4]);
  DrawChartFrame(dc, info, kIdsHRVDistributionChart, false);
  const int height = GetScales().distribution_percent;
  // Up to a height of 5 % each line is labelled, above that every fifth.
  const int label_step = height > 5 ? 5 : 1;
  for (int p = 1; p <= height; ++p)
    DrawValueLine(dc, kPlotBottom - p * kPlotBottom / height,
                  p % label_step == 0 ? std::to_string(p) + " " : std::string());

  DrawStep step(dc);
  const int width = DistributionWidth();
  const double unit = static_cast<double>(kPlotRight - kDistributionMiddle) / width;
  // Takes signed percentages: negative ones go left of the middle, and width itself lands on the
  // plot's right edge.
  const auto x_of = [&](int percent) { return kDistributionMiddle + Nearest(percent * unit); };
  dc.SelectPen(thin_pen_);
  // Ticks every 10 %, leaving out both ends: a width of 20 gives -10, 0 and 10.
  for (int p = -width + 10; p < width; p += 10) Line(dc, x_of(p), kPlotBottom, x_of(p), kPlotBottom + 200);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 0);
  for (int p = -width + 10; p < width; p += 10)
    TextBox(dc, std::to_string(p), x_of(p) - 300, x_of(p) + 300, 3100, 3500, kCentredText);
  SelectPresetFont(dc, 7, 1);
  ResTextBox(dc, kIdsHRVDistributionUnit, kPlotLeft, 18000, 3500, 3850, kRightText);
  dc.SetMapMode(gfx::MapMode::kHiMetric);

  const gfx::Brush black{gfx::BrushStyle::kSolid, 0x000000};
  // Bars taller than the plot are cut off at its top, and those that round to nothing are not
  // drawn.
  const auto bar = [&](int x, double percent) {
    const int h = std::min(kPlotBottom, Nearest(percent * kPlotBottom / height));
    if (h <= 0) return;
    dc.FillRect({XToPage(x), YToPage(kPlotBottom - h), XToPage(x + kBarWidth), YToPage(kPlotBottom)}, black);
  };
  const THRVResult& result = statistics_->GetResult();
  // Both histograms need at least width entries, which can be 100.
  for (int b = 0; b < width; ++b) {
    bar(x_of(b), result.longer_histogram[static_cast<size_t>(b)]);
    // Shifted by one so that the two sides do not share a place: with b = 0, the longer bar starts
    // at 0 % and the shorter one at -1 %.
    bar(x_of(-(b + 1)), result.shorter_histogram[static_cast<size_t>(b)]);
  }
}

namespace {

// The day title carries no colon because DayTitle appends the day, the date and " :" to it.
constexpr platform::TextRow kPrintHrvTexts[] = {
    {kIdsHRVPageTitle, "Heart rate variability:", "Herzfrequenzvariabilität:"},
    {kIdsHRVDayTitle, "Heart rate variability, day", "Herzfrequenzvariabilität, Tag"},
};

}  // namespace

// Adds the table and screen texts together with the two page titles, so one call covers all three
// sets.
void AddHRVPageResources(platform::ResourcePack& pack) {
  AddHRVTableResources(pack);
  AddHRVScreenResources(pack);
  pack.AddTexts(kPrintHrvTexts);
}
