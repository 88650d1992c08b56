/*
 * Counts beats and events of one class per recorded hour and draws the counts as a bar graph with
 * time and value axes. The window maps its selected group to a run of class codes and writes one
 * into each child configuration; an area reads its code when it is constructed. Attach then sets
 * margins, colours and caption, OnLayout computes counts, scale and bar rectangles, and Draw
 * paints from those stored results. The order matters: codes before construction, margins before
 * layout, layout before drawing. The selected group outlives the window in the document's view
 * fields.
 */
#include "layouts/bar_graph_areas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/time_formatter.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/legend_items.h"
#include "platform/resources.h"
#include "views/caption_areas.h"
#include "views/fit_text.h"
#include "views/preset_font.h"
#include "views/text_toolbar.h"
#include "win/command_target.h"
#include "win/toolbar_window.h"

namespace {

constexpr gfx::Color kBarGraphBlack = 0x000000;
constexpr uint32_t kBarGraphCentredLine = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
constexpr int kMsPerHour = 3600 * 1000;
constexpr int kAxisTop = 20;    // pixels above the plot: the title
constexpr int kAxisRight = 20;  // pixels right of the time axis: the unit
constexpr int kLineHeight = 15;

// The non-zero commands are the ones that the CBarGraphWnd constructor ties to groups 1 (V), 2
// (SV) and 3 (Ev).
constexpr win::TextToolBarWindow::ButtonText kToolBarRows[] = {
    {kBarGraphVentricularCommand, "V"}, {0, ""}, {kBarGraphSupraventricularCommand, "SV"}, {0, ""},
    {kBarGraphOtherGroupCommand, "Ev"},
};

// Grid step of the value axis.
int GridStep(int scale_max) {
  if (scale_max <= 10) return 1;
  if (scale_max <= 200) return 10;
  if (scale_max <= 400) return 20;
  if (scale_max <= 800) return 40;
  if (scale_max <= 1000) return 80;
  if (scale_max <= 10000) return 100;
  return 1000;
}

// Every o-th bar is labelled: 8 below 5 pixels of bar width, 4 below 10, 2 below 20, else 1.
int LabelInterval(int bar_width) {
  if (bar_width < 5) return 8;
  if (bar_width < 10) return 4;
  if (bar_width < 20) return 2;
  return 1;
}

// Hour of day (0..23) at which the recording starts.
int StartHourOfDay(const CZK470Doc& doc) {
  const double days = doc.GetRecordingData().start_time.days;
  const double fraction = days - std::floor(days);
  // Rounding to whole seconds first keeps a full hour from falling into the one before: 0.2916666
  // of a day is 25199.99 seconds, which becomes 25200 and hour 7. The modulo turns a fraction that
  // rounds up to 86400 into hour 0.
  return static_cast<int>(std::llround(fraction * 86400.0) % 86400 / 3600);
}

}  // namespace

// Short recordings still get a full day of bars; beyond that only complete hours count, so 1530
// minutes give 25 bars.
int HourlyBarCount(int whole_minutes) { return std::max(24, whole_minutes / 60); }

std::vector<int> HourlyCounts(const CZK470Doc& doc, int code, int bar_count) {
  std::vector<int> counts(static_cast<size_t>(std::max(0, bar_count)), 0);
  const auto samples_per_hour = static_cast<int64_t>(std::llround(doc.GetSampleRate() * 3600.0));
  // Also keeps the division below from dividing by zero.
  if (samples_per_hour <= 0) return counts;
  // A partial last hour has no bar and is not counted.
  const auto add = [&](const auto& element) {
    if (element.GetClass() != code || element.GetPosition() < 0) return;
    // Positions are sample numbers. At 100 samples per second an hour has 360000, so position
    // 800000 falls into hour 2.
    const int64_t hour = element.GetPosition() / samples_per_hour;
    if (hour < bar_count) ++counts[static_cast<size_t>(hour)];
  };
  // Beats and events go through the same test, so the caller needn't know which of the lists holds
  // the code.
  for (const TQRSComplex& beat : doc.GetQRSList().Elements()) add(beat);
  for (const TEvent& event : doc.GetEventList().Elements()) add(event);
  return counts;
}

// CBarGraphArea

CBarGraphArea::CBarGraphArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {}

// Keeps hour_values_ and bars_ at the length bar_count_, which the index loops rely on. The
// maximum must restart at 0 because ComputeValues only ever raises it.
void CBarGraphArea::ResetValues(int bar_count) {
  bar_count_ = std::max(0, bar_count);
  hour_values_.assign(static_cast<size_t>(bar_count_), 0);
  bars_.assign(static_cast<size_t>(bar_count_), {});
  scale_max_ = 0;
  value_max_ = 0;
}

void CBarGraphArea::OnLayout(int left, int top, int right, int bottom) {
  // Has to run first: it sets the bar count, the values and the scale that the geometry below is
  // derived from.
  ComputeValues();
  graph_rect_ = rect_;
  bars_.assign(static_cast<size_t>(bar_count_), {});
  if (bar_count_ <= 0) return;
  // Very long recordings in a narrow graph leave no width: the bars shrink to their gaps.
  const int w = std::max(0, (rect_.Width() - 2 * bar_count_ - left_margin_ - 24) / bar_count_);
  const int base = rect_.bottom - bottom_margin_;
  const int plot_height = rect_.bottom - rect_.top - bottom_margin_ - kAxisTop;
  // Height of the tallest bar. The scale is usually above the maximum, so with a plot of 200
  // pixels, a maximum of 37 and a scale of 40 it is 185.
  const int f = scale_max_ < 1 ? plot_height : plot_height * value_max_ / scale_max_;
  for (int i = 0; i < bar_count_; ++i) {
    // Each bar takes its width plus a gap of 2. With 24 bars, a left margin of 25 and a width of
    // 601, w is 504 / 24 = 21, so the bars start 23 pixels apart.
    const int x = rect_.left + left_margin_ + 2 + i * (w + 2);
    const int value = hour_values_[static_cast<size_t>(i)];
    // Multiplying before dividing keeps the precision: with f = 185 and a maximum of 37, a count
    // of 10 rises 50 pixels. Without counts the bar is flat on the base line, and the division by
    // zero is avoided.
    const int top_y = scale_max_ > 0 && value_max_ > 0 ? base - f * value / value_max_ : base;
    bars_[static_cast<size_t>(i)] = {x, top_y, x + w, base};
  }
}

void CBarGraphArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kBarGraphBlack});
  dc.Rectangle(rect_);

  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(3));
  gfx::Rect title{rect_.left, rect_.top + 3, rect_.right, rect_.top + 18};
  dc.DrawText(caption_, title, gfx::kDtCenter | gfx::kDtVCenter);

  const int axis_x = rect_.left + left_margin_;
  const int base = rect_.bottom - bottom_margin_;
  dc.MoveTo(axis_x, rect_.top + kAxisTop);
  dc.LineTo(axis_x, base);
  dc.LineTo(rect_.right - kAxisRight, base);

  dc.SelectPen(grid_pen_);
  const int plot_height = rect_.bottom - rect_.top - bottom_margin_ - kAxisTop;
  if (scale_max_ >= 1) {
    const int step = GridStep(scale_max_);
    const int lines = (scale_max_ + step - 1) / step;
    // Kept as a double so that rounding errors don't add up from line to line.
    const double pixels_per_step = plot_height / (static_cast<double>(scale_max_) / step);
    // Lines are placed from the top value downwards. A scale of 40 with step 10 gives four, at 40,
    // 30, 20 and 10; zero is the time axis, drawn above.
    for (int j = 0; j < lines; ++j) {
      const int y = static_cast<int>(pixels_per_step * j + rect_.top + kAxisTop);
      dc.MoveTo(axis_x + 1, y);
      dc.LineTo(rect_.right - kAxisRight, y);
    }
  }

  dc.SelectFont(*fonts.Select(2));
  if (bar_count_ > 0 && document_ != nullptr) {
    const TTimeFormatter times(TimeAxisLocale());
    const bool am_pm = times.UsesAmPm();
    const bool days = document_->IsSpanLongerThanDay();
    const int start_hour = StartHourOfDay(*document_);
    const int interval = LabelInterval(bars_[0].Width());
    int first = 0;
    // When bars are skipped, labelling starts at an even hour of the day. A recording that starts
    // at 7 with interval 2 begins with bar 1 and shows 8, 10, 12; the intervals above 1 are even,
    // so the hours stay even past midnight.
    if (interval > 1)
      while (first < bar_count_ && (start_hour + first) % 24 % 2 != 0) ++first;
    dc.SelectPen({gfx::PenStyle::kSolid, 1, kBarGraphBlack});
    for (int i = first; i < bar_count_; i += interval) {
      const gfx::Rect& bar = bars_[static_cast<size_t>(i)];
      const int hour = (start_hour + i) % 24;
      // With labels missing, a tick shows which bar a label belongs to.
      if (interval > 1) {
        const int centre = bar.left + bar.Width() / 2;
        dc.MoveTo(centre, bar.bottom);
        dc.LineTo(centre, bar.bottom + 3);
      }
      gfx::Rect label{bar.left - 10, base + 4, bar.right + 10, base + 18};
      dc.DrawText(times.FormatHourLabel(hour * kMsPerHour, 3), label, kBarGraphCentredLine);
      // The label rectangle moves down a line for each extra text, so the day word comes second or
      // third, depending on the clock format.
      if (am_pm) {
        label.top += kLineHeight;
        label.bottom += kLineHeight;
        dc.DrawText(times.FormatHourLabel(hour * kMsPerHour, 4), label, kBarGraphCentredLine);
      }
      // Days are counted in blocks of 24 bars from the start of the recording, not from midnight:
      // bar 23 is still day 1 and bar 24 is day 2, whatever the starting hour.
      if (days) {
        label.top += kLineHeight;
        label.bottom += kLineHeight;
        // The day word may be wider than the room under a narrow bar.
        DrawTextFitted(dc, document_->GetDayLabel(i / 24 + 1), label, kBarGraphCentredLine);
      }
    }
  }
  gfx::Rect unit{rect_.right - kAxisRight, base + 1, rect_.right - 1, base + 15};
  dc.DrawText("[h]", unit, kBarGraphCentredLine);
  // The box is about twice the left margin wide, which centres the number over the value axis.
  gfx::Rect top_value{rect_.left, rect_.top + 7, rect_.left + 2 * left_margin_ - 1, rect_.top + 34};
  dc.DrawText(std::to_string(scale_max_), top_value, kBarGraphCentredLine);

  dc.SelectPen(grid_pen_);
  // The bars run from left to right, so the first one past the axis ends the loop.
  for (const gfx::Rect& bar : bars_) {
    // Bars past the time axis (recordings too long for the width) would paint over the neighbour.
    if (bar.right > rect_.right - kAxisRight) break;
    dc.Rectangle(bar);
    dc.FillRect(bar, bar_brush_);
  }
  dc.SelectPen(old_pen);
  dc.SelectFont(old_font);
}

std::unique_ptr<CViewArea> CBarGraphAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CBarGraphArea>(this, doc);
}

// CClassBarGraphArea

CClassBarGraphArea::CClassBarGraphArea(CViewAreaConfig* config, CZK470Doc* document)
    : CBarGraphArea(config, document) {
  // The slot is read just once, here. A later change in the configuration reaches the graph only
  // through a newly created area.
  if (const auto* node = dynamic_cast<const CClassBarGraphAreaConfig*>(config))
    class_slot_ = node->GetClassSlot();
}

void CClassBarGraphArea::ComputeValues() {
  if (class_slot_ == -1 || document_ == nullptr) return;
  win::Windows().BeginWaitCursor();
  ResetValues(HourlyBarCount(document_->GetRecordingMinutes()));
  hour_values_ = HourlyCounts(*document_, class_slot_, bar_count_);
  for (const int value : hour_values_) value_max_ = std::max(value_max_, value);
  // Rounds up to the next multiple of 10: 37 becomes 40, 40 stays 40, and 0 stays 0, which Draw
  // and OnLayout take as having no scale.
  scale_max_ = (value_max_ + 9) / 10 * 10;
  win::Windows().EndWaitCursor();
}

void CClassBarGraphArea::OnLayout(int left, int top, int right, int bottom) {
  // Slot -1 stands for no class: no bars are laid out, and Draw leaves just an empty frame.
  if (class_slot_ != -1) CBarGraphArea::OnLayout(left, top, right, bottom);
}

void CClassBarGraphArea::Attach(CBaseView* view) {
  CBarGraphArea::Attach(view);
  if (class_slot_ == -1 || document_ == nullptr) return;
  left_margin_ = 25;
  const bool am_pm = TTimeFormatter(TimeAxisLocale()).UsesAmPm();
  const bool days = document_->IsMultiDayRecording();
  // Leaves room under the axis for the label lines: 25 pixels for the hour alone, 40 with either
  // AM/PM or the day, 60 with both. OnLayout subtracts this margin, so it must be set before.
  bottom_margin_ = 20 + (am_pm ? 20 : 0) + (days ? 20 : 0) + (!am_pm && !days ? 5 : 0);
  bar_brush_ = {gfx::BrushStyle::kSolid, CodeColour(*document_, class_slot_)};
  grid_pen_ = {gfx::PenStyle::kDot, 1, gfx::Rgb(192, 192, 192)};
  caption_ = document_->GetKindName(class_slot_);
}

void CClassBarGraphArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  if (class_slot_ != -1) {
    CBarGraphArea::Draw(dc, update);
    return;
  }
  CViewArea::Draw(dc, update);
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, kBarGraphBlack});
  dc.Rectangle(rect_);
  dc.SelectPen(old_pen);
}

void CClassBarGraphArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  if (hint_number != hint::kDocumentChanged && hint_number != hint::kSpanMoved) return;
  if (class_slot_ == -1 || document_ == nullptr) return;
  // Only the colour follows; the counts wait for the next layout pass.
  bar_brush_ = {gfx::BrushStyle::kSolid, CodeColour(*document_, class_slot_)};
  InvalidateArea(*this, rect_);
}

std::unique_ptr<CViewArea> CClassBarGraphAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CClassBarGraphArea>(this, doc);
}

// CBarGraphWnd

int CBarGraphWnd::FirstCodeOfGroup(int group) {
  switch (group) {
    case 2:
      return 9;
    case 3:
      return 3;
    default:
      return 15;
  }
}

CBarGraphWnd::CBarGraphWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  if (document != nullptr) {
    const int16_t stored = document->GetViewFields().bar_graph_group;
    // A stored value outside 1 to 3 falls back to group 1.
    group_ = stored >= 1 && stored <= 3 ? stored : int16_t{1};
  }
  SetChildSlots();
  struct Choice {
    int command;
    int group;
  };
  for (const Choice choice :
       {Choice{kBarGraphOtherGroupCommand, 3}, Choice{kBarGraphSupraventricularCommand, 2},
        Choice{kBarGraphVentricularCommand, 1}}) {
    // The choice is captured by value because the loop variable is gone when the command arrives.
    AddCommand(choice.command, [this, choice] { SelectGroup(choice.group); });
    AddUpdate(choice.command, [this, choice](win::CmdUI& ui) {
      ui.Enable(true);
      ui.SetRadio(group_ == choice.group);
    });
  }
}

CBarGraphWnd::~CBarGraphWnd() {
  // The constructor of the next window on this document reads the group back from here.
  if (GetDocument() != nullptr) GetDocument()->GetViewFields().bar_graph_group = group_;
}

void CBarGraphWnd::SetChildSlots() {
  CWindowAreaConfig* node = GetConfig();
  if (node == nullptr) return;
  const int first = FirstCodeOfGroup(group_);
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (auto* child = dynamic_cast<CClassBarGraphAreaConfig*>(node->GetChild(i)))
      child->SetClassSlot(first + i);
}

void CBarGraphWnd::SelectGroup(int group) {
  if (group < 1 || group > 3) return;
  group_ = static_cast<int16_t>(group);
  SetChildSlots();
  CWindowAreaConfig* node = GetConfig();
  // Without a window the new group and slots are still stored, and areas created later pick them
  // up.
  if (node == nullptr || !IsWindow()) return;
  win::Windows().BeginWaitCursor();
  // Existing areas hold the old slot, so they are destroyed and built anew. Attaching precedes the
  // layout, which needs the margins and computes the counts; the result is then painted at once
  // through a client DC.
  node->DestroyChildAreas();
  node->CreateChildAreas(GetDocument());
  node->AttachChildData(nullptr);
  LayOutAreas();
  const gfx::Rect client = GetClientRect();
  win::ClientDc dc(*this);
  Draw(dc.Canvas(), client);
  node->PaintChildren(dc.Canvas(), client);
  win::Windows().EndWaitCursor();
}

std::unique_ptr<win::Window> CBarGraphWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                         int* dock_bar) {
  return CreateTextToolBar(
      frame, *this,
      {.rows = kToolBarRows, .bar_id = kBarGraphToolBarId, .title = "Bar Graph View", .tool_tips = true},
      dock_bar);
}

std::unique_ptr<CAreaWnd> CBarGraphWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CBarGraphWnd>(this, document);
}
