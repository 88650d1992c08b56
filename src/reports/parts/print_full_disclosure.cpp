/*
 * Prints the recording as a dense overview, one minute of ECG per row. The block pages divide each
 * recording day into half-hours or hours: Paginate counts the blocks that BlockPrints accepts,
 * FindBlock repeats the same walk to turn a page number back into a block, and PrintPage prints
 * title and rows from that block's first minute. The position page skips the blocks and starts
 * shortly before the current position. Both kinds of page share PrintTitle and PrintRows. Paginate
 * has to run before a block page is printed, since FindBlock checks against its count.
 */
#include "reports/parts/print_full_disclosure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/time_formatter.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_ecg_strip.h"

namespace {

// Twice the hour row height, so that 30 half-hour rows and 60 hour rows fill the same space: 30 x
// 766 = 60 x 383 = 22980.
constexpr int kHalfHourRowHeight = 766;
constexpr int kHourRowHeight = 383;
// Two-channel rows bring the channels 1 mm closer; single-channel rows draw on the middle line.
constexpr int kTwoChannelSpread = 50;
constexpr int kMiddleLineSpread = -1;
constexpr int32_t kLeadInMs = 15 * 60 * 1000;

std::string Printf(const char* format, const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) {
  // The 16 extra characters hold the format's own text and the terminator; "%s %s - %s (%s)" needs
  // 8 of them. A longer format would be cut off by snprintf. The format may contain at most four
  // %s, one for each argument.
  std::vector<char> text(a.size() + b.size() + c.size() + d.size() + 16);
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
  return text.data();
}

// Multiplies before dropping the fraction: a rate of 128.5 gives 7710 samples, where truncating
// the rate first would give 7680.
int64_t SamplesPerMinute(const CZK470Doc& doc) { return static_cast<int64_t>(doc.GetSampleRate() * 60.0); }

}  // namespace

// The limit of 144 half-hour pages covers three full days of 48; the hour layout reaches the same
// three days with 72.
TPrintFullDisclosure::TPrintFullDisclosure(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrintFullDisclosure(full_header, doc, report_values, kHalfHourRowHeight, 30, 144) {}

TPrintFullDisclosure::TPrintFullDisclosure(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                           int row_height, int block_minutes, int page_limit)
    : TPrinter(full_header, doc, kOwnCommand, report_values),
      row_height_(row_height),
      block_minutes_(block_minutes),
      page_limit_(page_limit) {}

TPrintFullDisclosure::~TPrintFullDisclosure() = default;

// Decides for one block of a day, and needs a document. Paginate and FindBlock both rely on it, so
// its answer must not change between counting and printing, or page numbers would point to other
// blocks.
bool TPrintFullDisclosure::BlockPrints(int day, int index) const {
  const CZK470Doc& doc = *Document();
  const TRecordingData& recording = doc.GetRecordingData();
  const int minutes = doc.GetMinutesInDay(day);
  const int mode = recording.fd_day_switches[static_cast<size_t>(day)];
  // A whole day prints every block the recording reaches into.
  if (mode == 0) return block_minutes_ * index < minutes;
  if (mode != 1) return false;
  // Hours use the flag of their first half-hour; a flagged half-hour needs all its minutes, a
  // flagged hour at least one.
  const int half_hour = index * block_minutes_ / 30;
  // Hour 5 reads flag 5 x 60 / 30 = 10 and ignores flag 11.
  if (recording.fd_half_hours[static_cast<size_t>(day)][static_cast<size_t>(half_hour)] == 0) return false;
  // With 95 minutes in the day, flagged half-hour 3 stays out because it needs 120, while flagged
  // hour 1 prints because 60 < 95. In whole-day mode half-hour 3 would print too, since 90 < 95.
  return block_minutes_ == 30 ? minutes >= 30 * (index + 1) : 60 * index < minutes;
}

void TPrintFullDisclosure::Paginate(const win::CPrintInfo&) {
  page_count_ = 0;
  const CZK470Doc* doc = Document();
  if (doc == nullptr || doc->GetRecordingMinutes() <= 0) return;
  for (int day = 0; day < TRecordingData::kDays; ++day) {
    for (int index = 0; index < BlocksPerDay(); ++index) page_count_ += BlockPrints(day, index) ? 1 : 0;
    // The limit is applied after a whole day only. A count of 144 stays at 144 after another whole
    // day, but two flagged half-hours take it to 146.
    if (doc->GetRecordingData().fd_day_switches[static_cast<size_t>(day)] == 0)
      page_count_ = std::min(page_count_, page_limit_);
  }
}

std::optional<TPrintFullDisclosure::Block> TPrintFullDisclosure::FindBlock(int page) const {
  if (Document() == nullptr || page < 1 || page > page_count_) return std::nullopt;
  int count = 0;
  for (int day = 0; day < TRecordingData::kDays; ++day)
    for (int index = 0; index < BlocksPerDay(); ++index)
      if (BlockPrints(day, index) && ++count == page) return Block{day, index};
  // The count moves only on blocks that print, because && skips the increment for the others. If
  // half-hours 10, 11 and 20 are the first to print, page 3 is index 20.
  return std::nullopt;
}

int TPrintFullDisclosure::BlockFirstMinute(const Block& block) const {
  // Minutes count from the start of the recording, not from midnight. With 48 half-hour blocks a
  // day, block 3 of day 1 starts at minute 30 x (48 + 3) = 1530.
  return block_minutes_ * (BlocksPerDay() * block.day + block.index);
}

std::string TPrintFullDisclosure::BlockTitle(const Block& block) const {
  const CZK470Doc& doc = *Document();
  const TTimeFormatter times(PrintLocale());
  const int64_t start_seconds = doc.StartSecondOfDay() + int64_t{block_minutes_} * block.index * 60;
  // Wraps past midnight before converting, which also keeps the milliseconds within an int: the
  // largest result is 86399000.
  const auto clock_ms = [](int64_t seconds) { return static_cast<int>(seconds % 86400 * 1000); };
  std::string date;
  if (const std::optional<platform::LocalDateTime> start =
          document::ToLocalDateTime(doc.GetRecordingData().start_date))
    date = times.FormatDate(*start, block.day);
  // The second time is the start of the block's last minute, not its end: a half-hour from 08:00
  // reads 08:00 - 08:29, and one from 23:45 ends at 00:14. If the start date cannot be converted,
  // the brackets stay empty.
  return Printf("%s %s - %s (%s)", platform::LoadString(kIdsFullDisclosureTitle),
                times.FormatHourLabel(clock_ms(start_seconds), 0),
                times.FormatHourLabel(clock_ms(start_seconds + (block_minutes_ - 1) * 60), 0), date);
}

double TPrintFullDisclosure::Gain() const {
  static constexpr std::array<double, 3> kGains = {1.0, 1.5, 3.0};
  const int index =
      Document() != nullptr ? Document()->GetSettings().Int(SettingKey::kFullDisclosureAmplitude) : 1;
  // Clamping keeps a stored setting outside 0 to 2 from indexing past the table: -1 gives 1.0 and
  // 7 gives 3.0. Without a document the gain is 1.5.
  return kGains[static_cast<size_t>(std::clamp(index, 0, 2))];
}

int TPrintFullDisclosure::ChannelChoice() const {
  return Document() != nullptr ? Document()->GetSettings().Int(SettingKey::kFullDisclosureChannels) : 2;
}

void TPrintFullDisclosure::PrintTitle(gfx::Canvas& dc, const std::string& title,
                                      const std::string& bookmark) {
  if (IsPdfExport()) WritePageTitleMarker(dc, bookmark);
  DrawStep step(dc);
  SetOffset(0, 0);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  TextBox(dc, title, 0, 18000, 1500, 2100, kLeftText);
}

void TPrintFullDisclosure::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  if (Document() == nullptr) return;
  TPrinter::PrintPage(dc, info, page);
  const std::optional<Block> block = FindBlock(page);
  if (!block) return;
  const std::string title = BlockTitle(*block);
  // The block title names time and date, so it serves unchanged as the bookmark; the position page
  // passes its title through BookmarkTitle instead.
  PrintTitle(dc, title, title);
  const int64_t first_sample = BlockFirstMinute(*block) * SamplesPerMinute(*Document());
  PrintRows(dc, info, SamplePos(static_cast<int32_t>(first_sample)), ChannelChoice());
}

// Callers have to make sure that there is a document. The first sample may lie anywhere, as rows
// are counted from it and need not begin on a whole minute of the recording.
void TPrintFullDisclosure::PrintRows(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos first, int channels) {
  CZK470Doc* doc = Document();
  SetOffset(0, 0);
  PrintSpeedLegend(dc, info);
  PrintChannelLegend(dc, info, channels);
  const int64_t per_minute = SamplesPerMinute(*doc);
  // For 40 recorded minutes at 7500 samples each this is 300000. The second half-hour block starts
  // at 225000, so rows 0 to 9 print and row 10, starting at 300000, ends the loop.
  const int64_t end_sample = int64_t{doc->GetRecordingMinutes()} * per_minute;
  const int spread = channels == 2 ? kTwoChannelSpread : kMiddleLineSpread;
  for (int y = kFirstRowY, r = 0; y < kRowsEndY; y += row_height_, ++r) {
    const int64_t row_start = int64_t{first.value()} + r * per_minute;
    // Nothing is recorded there: no samples to load, no time to show.
    if (row_start >= end_sample) break;
    {
      TPrintECGStrip strip(doc, SamplePos(static_cast<int32_t>(row_start)),
                           {.page_rect = {XToPage(kRowLeft), YToPage(y), XToPage(kRowLeft + kRowWidth),
                                          YToPage(y + row_height_)},
                            .speed_mm_s = kSpeed,
                            .gain_mm_mv = Gain(),
                            .spread = spread});
      strip.DrawCompressed(dc, info, channels);
    }
    PrintRowTime(dc, info, SamplePos(static_cast<int32_t>(row_start)), y);
  }
}

void TPrintFullDisclosure::PrintChannelLegend(gfx::Canvas& dc, win::CPrintInfo&, int channels) {
  const document::ChannelSet& set = document::Context().g_RecordingChannels;
  // Stored channel numbers count from 0 and printed ones from 1: stored channels 0 and 2 read
  // "1+3". A position beyond the stored set falls back to its own number.
  const auto number = [&](int k) { return k < set.count ? set.channels[static_cast<size_t>(k)] + 1 : k + 1; };
  std::string text = platform::LoadString(kIdsFullDisclosureChannel);
  if (channels == 0)
    text += " " + std::to_string(number(0));
  else if (channels == 1)
    text += " " + std::to_string(number(1));
  else
    text += " " + std::to_string(number(0)) + "+" + std::to_string(number(1));
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 1);
  TextBox(dc, text, 5000, 13500, 1900, 2100, kCentredText);
}

void TPrintFullDisclosure::PrintSpeedLegend(gfx::Canvas& dc, win::CPrintInfo&) {
  // FixedToText reuses its buffer: copy the gain before the speed.
  std::string text = FixedToText(Gain(), 1);
  text += "mm/mV  " + FixedToText(kSpeed, 1) + "mm/s";
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 1);
  TextBox(dc, text, 10500, 18500, 1900, 2100, kRightText);
}

void TPrintFullDisclosure::PrintRowTime(gfx::Canvas& dc, win::CPrintInfo&, SamplePos row_start, int y) {
  const CZK470Doc& doc = *Document();
  const auto seconds = static_cast<int64_t>(static_cast<double>(row_start.value()) / doc.GetSampleRate());
  // The remainder carries the clock over midnight: a start at 23:50:00 is second 85800, and a row
  // 1200 seconds later gives 87000 % 86400 = 600, printed as 00:10:00. Fractions of a second were
  // dropped above.
  const int64_t of_day = (doc.StartSecondOfDay() + seconds) % 86400;
  const std::string text = PrintLocale().FormatTime(
      static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 6, 1);
  TextBox(dc, text, 0, 1500, y, y + row_height_, kLeftText);
}

TPrintFullDisclosureSingle::TPrintFullDisclosureSingle(int full_header, CZK470Doc* doc,
                                                       TReportValues* report_values)
    : TPrintFullDisclosure(full_header, doc, report_values, kHourRowHeight, 60, 72) {}

TPrintFullDisclosureAtPosition::TPrintFullDisclosureAtPosition(int full_header, CZK470Doc* doc,
                                                               TReportValues* report_values)
    : TPrintFullDisclosure(full_header, doc, report_values) {}

// One page, not the whole recording's blocks.
void TPrintFullDisclosureAtPosition::Paginate(const win::CPrintInfo&) { page_count_ = 1; }

bool TPrintFullDisclosureAtPosition::IsSelected() const {
  return Document() != nullptr && GetCommand() == kOwnCommand;
}

SamplePos TPrintFullDisclosureAtPosition::FirstSample() const {
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return SamplePos(0);
  // Places the current position 15 minutes into the page, or nearer the top when less was recorded
  // before it. Position 1800000 ms starts the page at 900000 ms, which is sample 112500 at 125 Hz;
  // position 600000 ms starts it at 0.
  const int32_t start_ms = std::max(0, doc->GetCurrentPosition().value() - kLeadInMs);
  return ToSamples(Millis(start_ms), doc->GetSampleRate());
}

void TPrintFullDisclosureAtPosition::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  if (Document() == nullptr) return;
  TPrinter::PrintPage(dc, info, page);
  const std::string title = platform::LoadString(kIdsFullDisclosureAtPositionTitle);
  PrintTitle(dc, title, BookmarkTitle(title));
  // Both channels are drawn whatever the channel setting says, while the gain still follows its
  // setting through Gain. A start beyond the recording's end leaves the title and legends without
  // rows.
  PrintRows(dc, info, FirstSample(), 2);
}

namespace {

// The position page's title is the screens' text of the same number.
constexpr platform::TextRow kPrintFullDisclosureTexts[] = {
    {kIdsFullDisclosureTitle, "Full disclosure", "Voll-EKG"},
    {kIdsFullDisclosureAtPositionTitle, "Full disclosure:", "Voll-EKG:"},
    {kIdsFullDisclosureChannel, "Channel", "Kanal"},
};

}  // namespace

void AddFullDisclosureResources(platform::ResourcePack& pack) { pack.AddTexts(kPrintFullDisclosureTexts); }
