/*
 * Prints example strips of the recording, one page for each kind of finding that is switched on
 * and has at least one example time. Paginate collects the pages as records, turning stored times
 * into sample positions, and PrintPage later draws one record as a column of rows. For each page
 * the speed and gain are chosen first, then each row sets the strip rectangle. The row methods
 * share this state and convert between samples and page positions through it, so it must be set
 * before any of them runs. A row holds the grid, the curve with its labels, and a compressed
 * minute of context below.
 */
#include "reports/parts/print_sample_strips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "analysis/example_strips.h"
#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/heart_rate_trend.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_ecg_strip.h"
#include "reports/parts/print_grids.h"
#include "reports/print_auto_gain.h"

namespace {

// The kinds with example pages, in the order of the report, and their "Print\Samples" switches.
struct ExampleKind {
  // Does three jobs: index into example_strips, class of the stored beats (narrowed to uint8_t)
  // and offset to the name texts. A new code must be valid for all three.
  int code;
  SettingKey key;
};
// Records are appended in this order and one record is one page, so moving a row renumbers the
// pages.
constexpr ExampleKind kExampleKinds[] = {
    {kClassBradycardia, SettingKey::kSamplesBradycardia},
    {kClassTachycardia, SettingKey::kSamplesTachycardia},
    {kClassPause, SettingKey::kSamplesPause},
    {kClassArrhythmia, SettingKey::kSamplesArrhythmia},
    {kClassSVES, SettingKey::kSamplesSVES},
    {kClassSVCouplet, SettingKey::kSamplesSVCouplet},
    {kClassSVTriplet, SettingKey::kSamplesSVTriplet},
    {kClassSVTachycardia, SettingKey::kSamplesSVTachycardia},
    {kClassSVBigeminy, SettingKey::kSamplesSVBigeminy},
    {kClassSVTrigeminy, SettingKey::kSamplesSVTrigeminy},
    {kClassVES, SettingKey::kSamplesVES},
    {kClassVCouplet, SettingKey::kSamplesVCouplet},
    {kClassVTriplet, SettingKey::kSamplesVTriplet},
    {kClassVTachycardia, SettingKey::kSamplesVTachycardia},
    {kClassVBigeminy, SettingKey::kSamplesVBigeminy},
    {kClassVTrigeminy, SettingKey::kSamplesVTrigeminy},
    {kClassRonT, SettingKey::kSamplesRonT},
};

// The default branch puts every code without a case under the ventricular group, so a new kind of
// another group needs its own case here. Arrhythmia is the one caption without a group prefix.
std::string Caption(int code) {
  const auto join = [](int group, int name) {
    return platform::LoadString(group) + ": " + platform::LoadString(name);
  };
  switch (code) {
    case kClassPause:
    case kClassBradycardia:
    case kClassTachycardia:
      return join(kIdsSinusGroup, kIdsKindNameBase + code);
    case kClassSVES:
      return join(kIdsStripSupraventricularGroup, kIdsSVESCaption);
    case kClassSVCouplet:
    case kClassSVTriplet:
    case kClassSVTachycardia:
    case kClassSVBigeminy:
    case kClassSVTrigeminy:
      return join(kIdsStripSupraventricularGroup, kIdsSVKindNameBase + code);
    case kClassVES:
      return join(kIdsStripVentricularGroup, kIdsVESCaption);
    case kClassArrhythmia:
      return platform::LoadString(kIdsArrhythmiaCaption);
    default:
      return join(kIdsStripVentricularGroup, kIdsKindNameBase + code);
  }
}

// The nearest whole sample, halves upward.
int32_t MsToNearestSample(int32_t ms, double sample_rate) {
  // At 250 samples per second, 1002 ms is 250.5 samples and becomes 251.
  return ToSamples(Millis(ms), sample_rate).value();
}

// Forces a stored setting into the range of a table: with count 2, -1 gives 0 and 5 gives 1. count
// must be at least 1.
int Index(int value, int count) { return std::clamp(value, 0, count - 1); }

}  // namespace

TPrintSampleStrips::TPrintSampleStrips() = default;

// auto_gain may be null; the automatic amplitude then uses the first gain.
TPrintSampleStrips::TPrintSampleStrips(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                       TPrintAutoGain* auto_gain, int own_command)
    : TPrinter(full_header, doc, own_command, report_values), auto_gain_(auto_gain) {}

TPrintSampleStrips::~TPrintSampleStrips() = default;

// Starts from empty on each call, so paginating again does not double the pages. Without a
// document the page count stays 0.
void TPrintSampleStrips::Paginate(const win::CPrintInfo&) {
  records_.clear();
  page_count_ = 0;
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  // Must come before the AddRecord calls, which read the example times from the document.
  analysis::CheckExampleStrips(*doc);
  const SettingsStore& settings = doc->GetSettings();
  for (const ExampleKind& kind : kExampleKinds)
    if (settings.Int(kind.key) != 0) AddRecord(kind.code);
  page_count_ = static_cast<int>(records_.size());
}

// Adds a page for the kind, or nothing when all its times are negative, so no page is left without
// strips. The page count is therefore the number of records, not of switched-on kinds.
void TPrintSampleStrips::AddRecord(int code) {
  const CZK470Doc* doc = Document();
  const auto& times = doc->GetRecordingData().example_strips[static_cast<size_t>(code)];
  TSampleStripRecord record;
  size_t filled = 0;
  for (const int32_t ms : times) {
    // Negative times mark unused places. Skipping them packs the used beats to the front, which
    // PrintPage needs because it stops at the first negative position. For the times -1, 4000,
    // 9000 the beats land in places 0 and 1.
    if (ms < 0) continue;
    record.beats[filled++] =
        TQRSComplex(MsToNearestSample(ms, doc->GetSampleRate()), static_cast<uint8_t>(code));
  }
  if (filled == 0) return;
  record.caption = Caption(code);
  record.code = code;
  records_.push_back(std::move(record));
}

void TPrintSampleStrips::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  // Pages count from 1 and records from 0. The check also covers a page asked for before Paginate
  // has filled the records.
  if (Document() == nullptr || page < 1 || page > static_cast<int>(records_.size())) return;
  TPrinter::PrintPage(dc, info, page);
  const TSampleStripRecord& record = records_[static_cast<size_t>(page - 1)];
  SetOffset(0, 0);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(record.caption));
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, record.caption, 0, 18000, 1500, 2100, kLeftText);
  }
  // Has to precede the rows: the strip's duration is its width divided by speed_.
  ChooseSpeedAndGain();
  for (int row = 0; row < kRowsPerPage; ++row) {
    const int32_t position = record.beats[static_cast<size_t>(row)].GetPosition();
    if (position <= -1) break;
    SetStripRect(0, kFirstRowTop + kRowPitch * row, kStripWidth, kStripHeight);
    PrintRow(dc, info, SamplePos(position));
  }
}

// Both settings are indexes into tables of two, not values in mm. The automatic amplitude
// overrides the chosen one: index 1 for a small amplitude, otherwise 0.
void TPrintSampleStrips::ChooseSpeedAndGain() {
  const SettingsStore& settings = Document()->GetSettings();
  speed_ = kSpeeds[static_cast<size_t>(Index(settings.Int(SettingKey::kSamplesSpeed), 2))];
  int gain_index = Index(settings.Int(SettingKey::kSamplesAmplitude), 2);
  if (settings.Int(SettingKey::kSamplesAutoAmplitude) != 0)
    gain_index = auto_gain_ != nullptr && auto_gain_->IsSmallAmplitude() ? 1 : 0;
  gain_ = TPrintAutoGain::kGainMmPerMv[static_cast<size_t>(gain_index)];
}

// Takes hundredths of a millimetre. All row methods read this rectangle, so it must be set anew
// before each PrintRow.
void TPrintSampleStrips::SetStripRect(int left, int top, int width, int height) {
  strip_left_ = left;
  strip_top_ = top;
  strip_width_ = width;
  strip_height_ = height;
}

// The factor 0.01 turns the width into millimetres: a width of 18500 at 25 mm/s lasts 7.4 s.
double TPrintSampleStrips::StripSeconds() const { return strip_width_ * 0.01 / speed_; }

int32_t TPrintSampleStrips::StripSamples() const {
  return static_cast<int32_t>(std::trunc(Document()->GetSampleRate() * StripSeconds()));
}

SamplePos TPrintSampleStrips::StripStart(SamplePos position) const {
  const auto third = static_cast<int32_t>(std::trunc(Document()->GetSampleRate() * StripSeconds() / 3));
  return std::max(position - third, SamplePos(0));
}

// Horizontal place of a sample in hundredths of a millimetre. At 25 mm/s and 250 samples per
// second, 616 samples after start lie 6160 units right of the strip's left edge. Nothing is
// clipped here: earlier positions fall left of the strip and later ones may pass its right edge,
// so callers check the limits.
int TPrintSampleStrips::SampleX(SamplePos position, SamplePos start) const {
  return strip_left_ +
         static_cast<int>(std::trunc(speed_ * 100 * (int64_t{position.value()} - start.value()) /
                                     Document()->GetSampleRate()));
}

// The paper comes first so that its grid does not cover the labels and the curve.
void TPrintSampleStrips::PrintRow(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos position) {
  PrintPaper(dc, info);
  const SamplePos start = StripStart(position);
  PrintAnnotations(dc, start);
  PrintECG(dc, info, start);
  PrintLegend(dc);
  PrintTimeLabel(dc, start);
  PrintContext(dc, info, start);
}

void TPrintSampleStrips::PrintPaper(gfx::Canvas& dc, win::CPrintInfo& info) {
  const int no_grid = Document()->GetSettings().Int(SettingKey::kPrintNoGrid);
  TPrintECGGrid grid(XToPage(strip_left_), YToPage(strip_top_), XToPage(strip_left_ + strip_width_),
                     YToPage(strip_top_ + strip_height_), no_grid);
  grid.Draw(dc, info);
}

void TPrintSampleStrips::PrintECG(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos start) {
  TPrintECGStrip strip(
      Document(), start,
      {.page_rect = {XToPage(strip_left_), YToPage(strip_top_), XToPage(strip_left_ + strip_width_),
                     YToPage(strip_top_ + strip_height_)},
       .speed_mm_s = speed_,
       .gain_mm_mv = gain_,
       .spread = kChannelSpread});
  strip.Draw(dc, info);
}

void TPrintSampleStrips::PrintLegend(gfx::Canvas& dc) {
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 0);
  // FixedToText reuses one buffer: copy the gain before the speed is formatted.
  std::string legend = FixedToText(gain_, 1);
  legend += " mm/mV  ";
  legend += FixedToText(speed_, 1);
  legend += " mm/s";
  const int right = strip_left_ + strip_width_;
  TextBox(dc, legend, right - 7000, right, strip_top_ - 300, strip_top_ - 100, kRightText);
}

void TPrintSampleStrips::PrintTimeLabel(gfx::Canvas& dc, SamplePos start) {
  const CZK470Doc* doc = Document();
  const TRecordingData& recording = doc->GetRecordingData();
  // The label gives the whole second in which the strip begins, not the time of the example beat.
  // Seconds become a fraction of a day for the date value: 3600 s adds 3600 / 86400, one
  // twenty-fourth.
  const double seconds = std::trunc(start.value() / doc->GetSampleRate());
  const platform::OleDateTime when{0,
                                   recording.start_date.days + recording.start_time.days + seconds / 86400.0};
  std::string text;
  // If the date value cannot be converted, the text stays empty and the row prints without a time.
  if (const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(when)) {
    const platform::Locale& locale = PrintLocale();
    text = locale.FormatShortDate(local->year, local->month, local->day) + " " +
           locale.FormatTime(local->hour, local->minute, local->second);
  }
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  TextBox(dc, text, strip_left_ + 300, strip_left_ + 7000, strip_top_ - 400, strip_top_ - 100, kLeftText);
}

void TPrintSampleStrips::PrintAnnotations(gfx::Canvas& dc, SamplePos start) {
  const TQRSList& beats = Document()->GetQRSList();
  const int32_t samples = StripSamples();
  // Labels may run on past the strip's end: E is where the annotated stretch stops.
  SamplePos end = start + samples;
  // The last visible interval ends at a beat beyond the right edge, so the beat loop must reach
  // that beat. For a strip from 1000 to 2000 with the next beat at 2100, end becomes 3100. The min
  // keeps the index on the last beat when none follows, and the size check keeps it from becoming
  // -1.
  if (beats.GetSize() > 0) {
    const int after = std::min(beats.FindNextAfterPosition(end.value(), 0), beats.GetSize() - 1);
    end = SamplePos(beats.ElementAt(after)->GetPosition()) + samples;
  }
  PrintBeatLabels(dc, start, end);
  PrintHeartRate(dc, start);
  PrintEventLabels(dc, start, end);
}

// Walks the beats once, drawing the class label and tick of each visible beat and, between
// neighbours, the interval in milliseconds, the rate, or both.
void TPrintSampleStrips::PrintBeatLabels(gfx::Canvas& dc, SamplePos start, SamplePos end) {
  const CZK470Doc* doc = Document();
  const TQRSList& beats = doc->GetQRSList();
  const SettingsStore& settings = doc->GetSettings();
  const int rr_mode = settings.Int(SettingKey::kResRRMode);
  const int rate_mode = settings.Int(SettingKey::kResRRModeMin);
  const int x = strip_left_;
  const int right = strip_left_ + strip_width_;
  const int y = strip_top_;
  const int h = strip_height_;

  DrawStep step(dc);
  dc.SelectPen(thin_pen_);
  SelectPresetFont(dc, 7, 0);
  const int first_after = beats.FindNextAfterPosition(start.value(), 0);
  // The beat at or before the start only opens the first interval.
  int i = first_after > 0 ? first_after - 1 : 0;
  const bool has_opening = first_after > 0;
  std::optional<SamplePos> previous;
  for (; i < beats.GetSize(); ++i) {
    const TQRSComplex& beat = *beats.ElementAt(i);
    const SamplePos p(beat.GetPosition());
    if (p >= end) break;
    const int xp = SampleX(p, start);
    // The opening beat and beats past the right edge get no label or tick, but they still go on to
    // the interval code below, which needs them as end points.
    if (!(has_opening && i == first_after - 1) && xp < right) {
      dc.SetMapMode(gfx::MapMode::kTwips);
      ResTextBox(dc, kFirstClassLabelString + beat.GetClass(), xp - 300, xp + 300, y, y + 300, kCentredText);
      dc.SetMapMode(gfx::MapMode::kHiMetric);
      Line(dc, xp, y + h - 280, xp, y + h - 120);
    }
    if (previous) {
      const auto rr_ms = static_cast<int32_t>(DurationMs(p - *previous, doc->GetSampleRate()));
      // Clips the interval to the strip, so an interval cut by an edge has its text centred in the
      // visible part. When both beats lie past the right edge, the band's width is zero or
      // negative and the check below drops it.
      const int band_left = std::max(SampleX(*previous, start), x);
      const int band_right = std::min(xp, right);
      // Two beats at one sample have no interval and no rate to print.
      if (band_right - band_left > kMinIntervalBand && rr_ms > 0) {
        std::string rr_text = IntToText(rr_ms);
        const std::string rate_text =
            IntToText(document::ShownHeartRate(p - *previous, 1, doc->GetSampleRate()));
        dc.SetMapMode(gfx::MapMode::kTwips);
        // With both settings on, the interval stands above the rate. With one on, its text takes
        // the lower line, and that setting must then be exactly 1.
        if (rr_mode != 0 && rate_mode != 0) {
          TextBox(dc, rr_text, band_left, band_right, y + h - 600, y + h - 400, kCentredText);
          TextBox(dc, rate_text, band_left, band_right, y + h - 300, y + h - 100, kCentredText);
        } else if (rr_mode == 1) {
          TextBox(dc, rr_text, band_left, band_right, y + h - 300, y + h - 100, kCentredText);
        } else if (rate_mode == 1) {
          TextBox(dc, rate_text, band_left, band_right, y + h - 300, y + h - 100, kCentredText);
        }
        dc.SetMapMode(gfx::MapMode::kHiMetric);
      }
    }
    previous = p;
  }
}

void TPrintSampleStrips::PrintHeartRate(gfx::Canvas& dc, SamplePos start) {
  CZK470Doc* doc = Document();
  const TQRSList& beats = doc->GetQRSList();
  // -1 stands for no rate and prints as "--", as does any negative result of the trend.
  int rate = -1;
  if (beats.GetSize() > 0) {
    // The same truncated third that StripStart subtracts, so start + third gives back the row's
    // beat, unless the start was held at sample 0.
    const auto third = static_cast<int32_t>(std::trunc(doc->GetSampleRate() * StripSeconds() / 3));
    const auto trend = std::make_unique<THeartRateTrend>(*doc);
    rate = trend->GetShownHeartRateAt(beats.FindNearest(TQRSComplex((start + third).value(), 0)), 0);
  }
  const std::string text = platform::LoadString(kIdsHeartRateLabel) + " " +
                           (rate < 0 ? std::string("--") : std::to_string(rate)) +
                           platform::LoadString(kIdsRatePerMinute);
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 1);
  TextBox(dc, text, strip_left_ + 4300, strip_left_ + 11000, strip_top_ - 400, strip_top_ - 100, kLeftText);
}

// Writes event names below the beat labels and stacks those that would overlap. Three events close
// together get their boxes at y + 300, y + 600 and y + 900.
void TPrintSampleStrips::PrintEventLabels(gfx::Canvas& dc, SamplePos start, SamplePos end) {
  const TEventList& events = Document()->GetEventList();
  const int right = strip_left_ + strip_width_;
  const int y = strip_top_;
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 0);
  std::optional<int> previous_x;
  int stacked = 0;
  for (int i = events.FindNextAfterPosition(start.value(), 0); i < events.GetSize(); ++i) {
    const TEvent& event = *events.ElementAt(i);
    const SamplePos at(event.GetPosition());
    if (at >= end) break;
    const int kind = event.GetClass();
    // Skipped before previous_x is touched, so these kinds do not push other labels down.
    if (kind == kClassPaceMaker || kind == kClassUser) continue;
    const int xp = SampleX(at, start);
    if (xp < right) {
      if (!previous_x || xp - *previous_x > kEventLabelSpacing) {
        stacked = 0;
        ResTextBox(dc, kFirstClassLabelString + kind, xp - 100, xp + 2500, y + 300, y + 600, kLeftText);
      } else {
        ResTextBox(dc, kFirstClassLabelString + kind, xp - 100, xp + 2500, y + 600 + 300 * stacked,
                   y + 900 + 300 * stacked, kLeftText);
        ++stacked;
      }
    }
    // The distance is measured to the previous event, not to the first of the stack. A chain of
    // events, each close to the one before, therefore keeps moving down even when its ends are far
    // apart.
    previous_x = xp;
  }
}

// Draws about a minute of the recording under the strip, with the strip's own stretch highlighted.
// context_ends_at_strip_ decides whether that stretch closes the minute or stands in its middle;
// the highlight and the context's start must both follow it.
void TPrintSampleStrips::PrintContext(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos start) {
  CZK470Doc* doc = Document();
  const int x = strip_left_;
  const int w = strip_width_;
  const int bottom = strip_top_ + strip_height_;
  {
    DrawStep step(dc);
    dc.SelectPen(thin_pen_);
    // Three sides only: the strip's bottom edge closes the frame at the top.
    dc.MoveTo(XToPage(x), YToPage(bottom));
    dc.LineTo(XToPage(x), YToPage(bottom + 1500));
    dc.LineTo(XToPage(x + w), YToPage(bottom + 1500));
    dc.LineTo(XToPage(x + w), YToPage(bottom));
  }
  // Half the printed stretch at the context's 185 mm per minute.
  const int half = static_cast<int>(std::trunc(185 / speed_ * 0.5 * (w / 60)));
  const int highlight_left = context_ends_at_strip_ != 0 ? x + w - 2 * half : x + w / 2 - half;
  const int highlight_right = context_ends_at_strip_ != 0 ? x + w : x + w / 2 + half;
  TPrintDotGrid highlight(XToPage(highlight_left), YToPage(bottom), XToPage(highlight_right),
                          YToPage(bottom + 1500));
  highlight.Draw(dc, info);

  const double rate = doc->GetSampleRate();
  // Time shown before the strip begins. At 25 mm/s it is 26.3 s when centred (26.3 + 7.4 + 26.3 =
  // 60) and 52.6 s when the strip ends the minute.
  const double lead_seconds = context_ends_at_strip_ != 0 ? 60 - 185 / speed_ : 30 - 185 / speed_ * 0.5;
  // Not held at 0 as in StripStart, so it is negative for strips near the start of the recording.
  // Moving it would shift the curve against the highlight.
  const auto context_start = static_cast<int32_t>(std::trunc(start.value() - lead_seconds * rate));
  const int amplitude = doc->GetSettings().Int(SettingKey::kFullDisclosureAmplitude);
  TPrintECGStrip context(
      doc, SamplePos(context_start),
      {.page_rect = {XToPage(x), YToPage(bottom + 100), XToPage(x + w), YToPage(bottom + 1600)},
       .speed_mm_s = kContextSpeed,
       .gain_mm_mv = kContextGains[static_cast<size_t>(Index(amplitude, 3))],
       .spread = 100});
  context.DrawCompressed(dc, info, 2);
}

namespace {

// The ids are formed from base and class code exactly as Caption forms them; the two must change
// together.
constexpr platform::TextRow kSampleStripTexts[] = {
    {kIdsSVKindNameBase + kClassSVBigeminy, "Bigeminy", "Bigeminus"},
    {kIdsSVKindNameBase + kClassSVTrigeminy, "Trigeminy", "Trigeminus"},
    {kIdsHeartRateLabel, "HR", "HF"},
};

}  // namespace

// Supplies texts that Caption and PrintHeartRate look up by id.
void AddSampleStripResources(platform::ResourcePack& pack) { pack.AddTexts(kSampleStripTexts); }
