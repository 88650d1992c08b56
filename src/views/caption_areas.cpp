/*
 * Paints a framed caption, the recording's beat count and a time axis, each created for a document
 * by its config class. Caption and count are read while painting. The axis works in two stages:
 * layout, a row-time message or a document hint makes RebuildMarks collect the span and measure a
 * sample label, BuildTimeAxisMarks turns these into ticks and texts, and Draw later paints the
 * stored marks. Changes only invalidate the window, so the painting itself follows with the next
 * Draw.
 */
#include "views/caption_areas.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/time_formatter.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "gfx/recording_canvas.h"
#include "platform/language_locale.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/preset_font.h"
#include "views/views_context.h"
#include "win/window.h"

namespace {

constexpr gfx::Color kBlack = 0x000000;
constexpr gfx::Color kWhite = 0xFFFFFF;
constexpr uint32_t kLineCentred = gfx::kDtSingleLine | gfx::kDtVCenter;
constexpr int kMsPerHour = 3600000;
constexpr int kCaptionTickHeight = 5;

// The built-in text keeps the caption from being blank when the resources give no string.
std::string CaptionText() {
  std::string text = platform::LoadString(kCaptionStringId);
  return text.empty() ? std::string("Time of day") : text;
}

bool Rebuilds(int hint, const THintObject* object) {
  // A hint that names one example slot concerns that slot's areas only.
  return (object == nullptr && (hint == hint::kDocumentChanged || hint == hint::kSpanMoved));
}

// Without a config or a live window there is nothing to repaint, so hints may arrive before the
// window exists.
void InvalidateArea(const CViewArea& area, const gfx::Rect& rect) {
  if (area.GetConfig() == nullptr) return;
  win::Window* window = area.GetConfig()->GetParentWindow();
  if (window != nullptr && window->IsWindow()) window->InvalidateRect(rect, true);
}

gfx::Rect Deflated(const gfx::Rect& r, int by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The box an hour label is centred in under its tick at x: as wide as the label needs (a day label
// makes it wider than the usual box), and moved just far enough to keep the label inside the axis
// near its ends.
gfx::Rect HourLabelBox(int x, int half_box, int label_width, const gfx::Rect& axis) {
  // The usual box is only a minimum; a wider label gets its own half width plus 2 pixels.
  const int half = std::max(half_box, label_width / 2 + 2);
  // The label's own extent decides the shift, not the box's. A label 60 wide at x = 10 reaches
  // from -21 to 41 with a pixel of margin, so on an axis starting at 1 it moves right by 22.
  const int label_left = x - label_width / 2 - 1;
  const int label_right = x + (label_width + 1) / 2 + 1;
  int shift = 0;
  if (label_right > axis.right) shift = axis.right - label_right;
  // Checked last and with the first shift included, so a label wider than the axis keeps its
  // beginning visible and runs over on the right.
  if (label_left + shift < axis.left) shift = axis.left - label_left;
  return {x - half + shift, axis.top, x + half + shift, axis.bottom};
}

// Which hour ticks carry a label: on a span longer than a day none before the first even hour,
// then every label_hours-th hour.
class HourLabelCount {
 public:
  HourLabelCount(bool wait_for_even_hour, int label_hours)
      : seen_even_hour_(!wait_for_even_hour), label_hours_(label_hours) {}

  // Each call counts one hour, so it must be called exactly once per hour tick and in time order.
  // Waiting for an even hour with a step of 4, the hours 7, 8, 9 to 12 give labels at 8 and 12; 7
  // is not counted.
  bool Labels(int hour) {
    if (hour % 2 == 0) seen_even_hour_ = true;
    if (!seen_even_hour_) return false;
    return labelled_hours_++ % label_hours_ == 0;
  }

 private:
  bool seen_even_hour_;
  int label_hours_;
  int labelled_hours_ = 0;
};

}  // namespace

const platform::Locale& TimeAxisLocale() {
  const platform::Locale* locale = views::Context().time_axis_locale;
  return locale != nullptr ? *locale : platform::LanguageLocale();
}

// Only the pointer is kept, so the locale must live until another is set. Marks already built keep
// their old texts until the next RebuildMarks.
void SetTimeAxisLocale(const platform::Locale* locale) { views::Context().time_axis_locale = locale; }

// Caption and beat count

void CCaptionArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  // Rectangle leaves out its right and bottom edges, so the extra pixel puts the right border on
  // rect_.right itself.
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(3));
  // Font and background colour belong to the caller's canvas and are put back at the end.
  const gfx::Color old_bk = dc.SetBkColor(kWhite);
  gfx::Rect text = Deflated(rect_, 1);
  text.left += 23;
  dc.DrawText(CaptionText(), text, kLineCentred | gfx::kDtLeft);
  dc.SetBkColor(old_bk);
  dc.SelectFont(old_font);
}

std::unique_ptr<CViewArea> CCaptionAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CCaptionArea>(this, doc);
}

void CBeatCountArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_);
  // Without a document the empty frame stays; returning here also means no font has to be
  // restored.
  if (document_ == nullptr) return;
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(3));
  gfx::Rect text = Deflated(rect_, 1);
  text.right -= 4;
  dc.DrawText(std::to_string(document_->GetQRSList().GetSize()), text, kLineCentred | gfx::kDtRight);
  dc.SelectFont(old_font);
}

void CBeatCountArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  // The two further hints count whatever object they carry. Repainting is enough, as Draw reads
  // the count afresh.
  if (Rebuilds(hint, object) || hint == hint::kCountsChanged || hint == hint::kNavigationRebuild)
    InvalidateArea(*this, rect_);
}

std::unique_ptr<CViewArea> CBeatCountAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CBeatCountArea>(this, doc);
}

// Time axis

std::vector<TTimeAxisMark> BuildTimeAxisMarks(const TimeAxisSpan& span, int label_width,
                                              const TTimeFormatter& times,
                                              const std::function<std::string(int seconds)>& day_label_at) {
  std::vector<TTimeAxisMark> marks;
  const int w = span.width_px;
  const int length = span.length_minutes;
  // Nothing is defined on an empty span or axis: no pixels per second to place a mark with.
  if (w < 1 || length < 1) return marks;

  // Step length times steps per hour must stay 60, or the hour marks would drift off the full
  // hours.
  const int step_minutes = span.longer_than_day ? 20 : 10;
  const int steps_per_hour = span.longer_than_day ? 3 : 6;
  // Doubling ends when the labels fit, at the latest when no whole label interval fits in the
  // span. For 12 hours on 300 pixels with labels 40 wide, 12 * 40 = 480 is too much, so every
  // second hour is labelled: 6 * 40 = 240.
  int label_hours = 1;
  if (span.longer_than_day) label_hours = times.UsesAmPm() ? 8 : 4;
  while (w < (length / 60 / label_hours) * label_width) label_hours *= 2;

  // The second modulo brings a negative minute into 0 to 59.
  const int start_minute = ((span.start_clock_minute % 60) + 60) % 60;
  // The clock hour of the span start is not reduced to a day; the labels are.
  int hour = ((span.start_clock_hour % 24) + 24) % 24;
  // Ticks stand on round clock minutes, not on round distances from the span start. From 08:25
  // with 10-minute steps, step is 2 and phase 5: the first tick is at offset 5 (08:30), and at
  // offset 35 step reaches 6, which is 09:00.
  int step = start_minute / step_minutes;
  const int phase = start_minute % step_minutes;
  const double pixels_per_second = static_cast<double>(w) / (static_cast<double>(length) * 60.0);
  HourLabelCount count(span.longer_than_day, label_hours);
  // Reads hour and advances count by reference, so it must run once for each full hour, after hour
  // has been updated. An hour without a text still has labelled set and gets the thick tick.
  const auto hour_mark = [&](int offset) {
    TTimeAxisMark mark;
    mark.position = static_cast<int32_t>(pixels_per_second * offset * 60.0);
    mark.labelled = 1;
    if (count.Labels(hour))
      mark.label =
          times.FormatHourLabel(hour * kMsPerHour, 1) + day_label_at(span.start_ms / 1000 + offset * 60);
    return mark;
  };

  // A span that starts on the hour (a recording started at 08:00) shows that hour at its left
  // edge; the steps below only reach the next one.
  if (start_minute == 0) marks.push_back(hour_mark(0));
  for (int offset = step_minutes - phase; offset < length + phase; offset += step_minutes) {
    if (++step < steps_per_hour) {
      TTimeAxisMark mark;
      mark.position = static_cast<int32_t>(pixels_per_second * offset * 60.0);
      marks.push_back(std::move(mark));
      continue;
    }
    step = 0;
    // The clock hour wraps at midnight; the day text does not depend on it, as it is looked up by
    // seconds from the recording start.
    hour = hour == 23 ? 0 : hour + 1;
    marks.push_back(hour_mark(offset));
  }
  return marks;
}

// Clearing first leaves an axis without a document empty instead of showing old marks. Nothing is
// repainted here; the message and hint handlers invalidate the area themselves.
void CTimeAxisArea::RebuildMarks() {
  marks_.clear();
  if (document_ == nullptr) return;
  const TTimeFormatter times(TimeAxisLocale());
  TimeAxisSpan span;
  span.width_px = rect_.right - rect_.left;
  span.length_minutes = document_->GetSpanLength();
  span.start_ms = document_->GetSpanStartMs().value();
  span.start_clock_hour = document_->GetSpanStartClockHour();
  span.start_clock_minute = document_->GetSpanStartClockMinute();
  span.longer_than_day = document_->IsSpanLongerThanDay();

  // One sample stands for all labels: a two-digit hour with the day text of the span's start.
  const std::string sample =
      times.FormatHourLabel(10 * kMsPerHour, 1) + document_->GetDayLabelAt(span.start_ms / 1000);
  CPresetFont fonts;
  int label_width = 0;
  // Measured on the window's own canvas when it has one: the host's fonts decide what fits.
  win::Window* window = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (window != nullptr && window->IsWindow()) {
    win::ClientDc dc(*window);
    dc->SelectFont(*fonts.Select(3));
    label_width = dc->GetTextExtent(sample).cx;
  } else {
    // The recording canvas supplies a text width when there is no window, so marks can be built
    // without one.
    gfx::RecordingCanvas dc;
    dc.SelectFont(*fonts.Select(3));
    label_width = dc.GetTextExtent(sample).cx;
  }
  const CZK470Doc* doc = document_;
  marks_ = BuildTimeAxisMarks(span, label_width, times,
                              [doc](int seconds) { return doc->GetDayLabelAt(seconds); });
}

void CTimeAxisArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);
  const gfx::Pen thin{gfx::PenStyle::kSolid, 1, kBlack};
  const gfx::Pen thick{gfx::PenStyle::kSolid, 2, kBlack};
  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(2));
  const gfx::Color old_text = dc.SetTextColor(kBlack);
  const gfx::Color old_bk = dc.SetBkColor(kWhite);
  const gfx::Pen old_pen = dc.SelectPen(thin);
  gfx::Rect text = Deflated(rect_, 1);
  // Leaves the height of the ticks free above the labels.
  text.top += 5;

  const bool longer = document_ != nullptr && document_->IsSpanLongerThanDay();
  // These are smallest half widths, larger where day texts or AM/PM lengthen the label;
  // HourLabelBox widens the box further if needed.
  int half_box = longer ? 40 : 20;
  if (TTimeFormatter(TimeAxisLocale()).UsesAmPm()) half_box += 10;
  for (const TTimeAxisMark& mark : marks_) {
    const int x = rect_.left + mark.position;
    // Thick marks every full hour, also one whose text was left out for lack of room.
    dc.SelectPen(mark.labelled != 0 ? thick : thin);
    dc.MoveTo(x, rect_.top);
    dc.LineTo(x, rect_.top + kCaptionTickHeight);
    if (mark.labelled == 0 || mark.label.empty()) continue;
    gfx::Rect box = HourLabelBox(x, half_box, dc.GetTextExtent(mark.label).cx, text);
    dc.DrawText(mark.label, box, kLineCentred | gfx::kDtCenter);
  }
  dc.SelectPen(old_pen);
  dc.SetBkColor(old_bk);
  dc.SetTextColor(old_text);
  dc.SelectFont(old_font);
}

// Returns 1 for the one message it handles and 0 for all others.
int CTimeAxisArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != areamsg::kRowTimesChanged) return 0;
  RebuildMarks();
  // One pixel wider than rect_, because the frame's right border lies on rect_.right.
  InvalidateArea(*this, {rect_.left, rect_.top, rect_.right + 1, rect_.bottom});
  return 1;
}

void CTimeAxisArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (!Rebuilds(hint, object) && hint != hint::kPatientData) return;
  RebuildMarks();
  InvalidateArea(*this, {rect_.left, rect_.top, rect_.right + 1, rect_.bottom});
}

// The width is taken from rect_ and not from the arguments, so rect_ must already hold the new
// layout when this is called.
void CTimeAxisArea::OnLayout(int left, int top, int right, int bottom) { RebuildMarks(); }

std::unique_ptr<CViewArea> CTimeAxisAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CTimeAxisArea>(this, doc);
}
