/*
 * Computes and draws one strip of ECG traces: a stored example in a sample window, or the main
 * strip around the document's current position. A layout or refresh runs the steps of Recompute in
 * order, since the time window needs the pixel scale and the trace points need both the window and
 * its loaded minutes. Drawing then uses those points with the label cells kept by the host window.
 * The main strip's class replaces the reference position that all this hangs on, and adds the
 * position cursor, the caliper, hit tests and paging. The host can go before its areas, so it is
 * looked up anew at each use.
 */
#include "views/ecg_strip_area.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/ecg_block.h"
#include "document/event_list.h"
#include "document/heart_rate_trend.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/column_extremes.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"
#include "views/label_cell.h"
#include "views/preset_font.h"
#include "views/sample_slot_hint.h"
#include "views/view_command_ids.h"
#include "views/view_ids.h"
#include "win/messages.h"

namespace {

// A block is taken as one minute: a sample position divided by this gives the minute, the
// remainder the sample within its block.
constexpr int kEcgStripMinuteSamples = TECGBlock::kSamples;
// Units after the "1" of the calibration bars: seconds, millivolts.
constexpr int kCalibrationFont = 2;
// Colour values hold blue in the high byte and red in the low one, so this is red.
constexpr gfx::Color kCalibrationColour = 0x0000FF;
constexpr gfx::Color kCalibrationPaper = 0xFFFFFF;
// The position cursor: yellow on a true-colour display, olive on a palette display.
constexpr gfx::Color kCursorTrueColour = 0x00FFFF;
constexpr gfx::Color kCursorPaletteColour = 0x008080;
// Flags of the caliper's move after a reset of the cursor: left button with Ctrl (both cursors).
constexpr unsigned kCaliperFollowFlags = win::kMkLButton | win::kMkControl;
// Pixels below the strip's top of the mouse point that Refresh reports to the caliper.
constexpr int kCaliperFollowDy = 30;
// Commands the strip window passes down.

int StripTrunc(double value) { return static_cast<int>(value); }

// The cell under x whose centre lies nearest to it; the first of equals.
const CLabelCell* NearestCell(const std::vector<CLabelCell>* cells, int x, bool pacemaker_only) {
  // There is no list when the host window is gone; the caller gets the same answer as for an x
  // without a cell.
  if (cells == nullptr) return nullptr;
  const CLabelCell* best = nullptr;
  int best_distance = 0;
  for (const CLabelCell& cell : *cells) {
    if (pacemaker_only && cell.code != kClassPaceMaker) continue;
    // The right edge is outside the cell, so of two cells that share an edge just one matches
    // there.
    if (x < cell.rect.left || x >= cell.rect.right) continue;
    // Cells may overlap. With cells 100..140 and 120..180 and x 130, the centres 120 and 150 lie
    // 10 and 20 away, so the first is taken.
    const int distance = std::abs((cell.rect.left + cell.rect.right) / 2 - x);
    if (best == nullptr || distance < best_distance) {
      best = &cell;
      best_distance = distance;
    }
  }
  return best;
}

gfx::Pen StripSolidPen(gfx::Color colour) { return gfx::Pen{gfx::PenStyle::kSolid, 1, colour}; }

// Where the calibration marks stand in the strip's lower left corner: the 1 mV bar (its x in
// left, ends in top and bottom), the 1 s bar (from its left tick at left to its right end, on
// row top) and the two texts, each beside its bar and clear of the other; frame holds them all.
struct CalibrationLayout {
  gfx::Rect millivolt_bar;
  gfx::Rect second_bar;
  gfx::Rect millivolts_text;
  gfx::Rect seconds_text;
  gfx::Rect frame;
};

// foot: the lowest row the marks may use. Texts keep their measured size, however narrow the bars.
CalibrationLayout LayOutCalibration(int left, int foot, int pixels_per_mv, int pixels_per_second,
                                    gfx::Size seconds, gfx::Size millivolts) {
  CalibrationLayout box;
  // Everything is stacked upwards from foot. With left 0, foot 200, 40 pixels per mV, 100 per
  // second and texts 12 and 20 wide and 10 high: the 1 s bar runs from 9 to 111 on row 197, its
  // text box spans rows 185 to 195, and the 1 mV bar runs from 192 up to 151 at x 5.
  const int second_row = foot - 3;
  box.second_bar = {left + 9, second_row, left + 11 + pixels_per_second, second_row};
  // At a slow scale the bar can be shorter than its text; the wider of the two sets the box. With
  // 5 pixels per second and a text 12 wide that is max(8, 13) = 13.
  const int seconds_right = left + 9 + std::max(pixels_per_second + 3, seconds.cx + 1);
  box.seconds_text = {left + 9, second_row - 2 - seconds.cy, seconds_right, second_row - 2};
  const int bar_bottom = second_row - 5;
  box.millivolt_bar = {left + 5, bar_bottom - pixels_per_mv - 1, left + 5, bar_bottom};
  int text_top = (box.millivolt_bar.top + bar_bottom) / 2 - millivolts.cy / 2;
  // The text is centred on its bar, but a short bar would pull it down into the seconds text. At
  // 10 pixels per mV the centred top is 181 in the example above, and the limit lifts it to 174.
  text_top = std::min(text_top, box.seconds_text.top - 1 - millivolts.cy);
  // Where the 1 s bar is long enough for both texts, they share its row: a lower box, which
  // hides less of the traces.
  const int one_row = millivolts.cx + seconds.cx + 6;
  // In the example the texts need 20 + 12 + 6 = 38 of 102 pixels, so both go on row 185: the
  // millivolts text at 9 and the seconds text right-aligned from 98 to 111.
  if (one_row <= pixels_per_second + 2) {
    text_top = box.seconds_text.top;
    box.seconds_text.left = box.second_bar.right - seconds.cx - 1;
    box.seconds_text.right = box.second_bar.right;
  }
  box.millivolts_text = {left + 9, text_top, left + 10 + millivolts.cx, text_top + millivolts.cy};
  // Bars and texts can each reach furthest right, so the frame is taken from all of them; it is
  // filled with paper before they are drawn.
  const int right = std::max({box.second_bar.right + 1, seconds_right, box.millivolts_text.right});
  box.frame = {left + 1, std::min(box.millivolt_bar.top, text_top) - 2, right + 2, foot + 1};
  return box;
}

// The per-channel arrays have three places, and the strip height is divided by this count, so it
// must stay within 1..3 whatever the recording states.
int RecordingChannels() { return std::clamp(document::Context().g_RecordingChannels.count, 1, 3); }

// Reads the samples of the strip's window one sample position after the other. Positions before
// the recording start and past the loaded minutes read as zero.
class SampleCursor {
 public:
  // first_minute is the minute held by element 0 of each channel's list. The blocks are kept by
  // reference, so they must not be loaded anew or freed while the cursor is in use.
  SampleCursor(const CZK470Doc::MinuteBlockArrays& blocks, int first_minute, int position)
      : blocks_(blocks), first_minute_(first_minute), position_(position) {}

  int16_t At(int channel) const {
    // Integer division rounds towards zero, so a position just before the start would otherwise
    // count as minute 0 with a negative sample index.
    if (position_ < 0) return 0;
    const int minute = position_ / kEcgStripMinuteSamples - first_minute_;
    const auto& list = blocks_[static_cast<size_t>(channel)];
    // With first_minute 5, a position in minute 7 reads element 2. A minute that could not be
    // loaded may be past the end of the list or an empty entry, so both are checked.
    if (minute < 0 || minute >= static_cast<int>(list.size()) || !list[static_cast<size_t>(minute)]) return 0;
    return list[static_cast<size_t>(minute)]
        ->samples[static_cast<size_t>(position_ % kEcgStripMinuteSamples)];
  }
  void Advance() { ++position_; }

 private:
  const CZK470Doc::MinuteBlockArrays& blocks_;
  int first_minute_;
  int position_;
};

}  // namespace

std::unique_ptr<CViewArea> CSampleStripAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CSampleStripArea>(this, doc);
}

std::unique_ptr<CViewArea> CECGStripAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CECGStripArea>(this, doc);
}

// CSampleStripArea

CSampleStripArea::CSampleStripArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {
  // Without a document there is no trend, and ComputeHeartRate then returns early.
  if (document_ != nullptr) heart_rate_ = std::make_unique<THeartRateTrend>(*document_);
}

CSampleStripArea::~CSampleStripArea() {
  // The bands belong to the host but were laid out for this strip. Going through Host() matters
  // here, as the window may already be destroyed.
  if (CECGSampleWnd* host = Host()) host->ChannelBands().clear();
  // The loaded minutes are held by the document, so they would outlive the strip if they were not
  // released here.
  if (document_ != nullptr) CZK470Doc::FreeChannelMinutesSet1(document_->GetMinuteBlocks());
}

CECGSampleWnd* CSampleStripArea::Host() const {
  // The stored pointer is compared with the window now registered under the handle before anything
  // is read through it. A destroyed window, or a handle given to another window, yields nullptr,
  // which callers must expect.
  if (host_ == nullptr || win::Window::FromHandle(host_handle_) != host_) return nullptr;
  return host_;
}

// Points into the host's own list, which is refilled on each layout; use it at once and do not
// keep it.
const std::vector<CLabelCell>* CSampleStripArea::BeatCells() const {
  CECGSampleWnd* host = Host();
  return host != nullptr ? &host->BeatLabelCells() : nullptr;
}

const std::vector<CLabelCell>* CSampleStripArea::EventCells() const {
  CECGSampleWnd* host = Host();
  return host != nullptr ? &host->EventLabelCells() : nullptr;
}

// A channel the strip does not have gives an empty list, so callers can test the size instead of
// the channel number.
const std::vector<gfx::Point>& CSampleStripArea::Points(int channel) const {
  static const std::vector<gfx::Point> kNone;
  return channel >= 0 && channel < channels_ ? points_[static_cast<size_t>(channel)] : kNone;
}

const std::vector<int32_t>& CSampleStripArea::Microvolts(int channel) const {
  static const std::vector<int32_t> kNone;
  return channel >= 0 && channel < channels_ ? microvolts_[static_cast<size_t>(channel)] : kNone;
}

bool CSampleStripArea::HasSamples() const {
  return document_ != nullptr && document_->GetRawECGData()->GetWholeMinutes() > 0;
}

// The address of event_class_ travels in the message, and whoever handles it writes the kind
// there. If nobody answers, the earlier value stays.
void CSampleStripArea::AskEventClass() {
  if (config_ == nullptr) return;
  config_->GetRoot()->BroadcastUntilHandled(areamsg::kSelectedSampleKind, 0,
                                            reinterpret_cast<win::LParam>(&event_class_));
}

void CSampleStripArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  host_ = FindSampleWindow(config_);
  // Kept beside the pointer so that Host() can tell later whether the window still exists.
  host_handle_ = host_ != nullptr ? host_->Handle() : 0;
  if (host_ != nullptr) {
    pixels_per_second_ = host_->GetPixelsPerSecond();
    pixels_per_mv_ = host_->GetPixelsPerMV();
  }
  sample_slot_ = FindSampleSlot(config_);
  // Without an event legend to ask, the slot shows the kind its window chose.
  if (document_ != nullptr && sample_slot_ >= 0 && sample_slot_ <= 2)
    event_class_ = document_->GetViewFields().sample_kind[static_cast<size_t>(sample_slot_)];
  // Asked after the default is set, so that a legend's answer replaces the kind taken from the
  // view fields.
  AskEventClass();
  if (document_ != nullptr && sample_slot_ >= 0 && sample_slot_ <= 2) {
    CZK470Doc::ViewFields& fields = document_->GetViewFields();
    // The slot's start and end times live in the document's view fields, one pair for each slot.
    // CECGStripArea::Attach puts other addresses in their place for the main strip.
    start_address_ = &fields.sample_start_ms[static_cast<size_t>(sample_slot_)];
    end_address_ = &fields.sample_end_ms[static_cast<size_t>(sample_slot_)];
  }
}

// Time in ms that the strip is placed around. -1 means no slot, no valid kind or no document; the
// range checks must come first because kind and slot index the table of stored examples.
Millis CSampleStripArea::GetReferencePosition() const {
  if (document_ == nullptr || sample_slot_ < 0 || sample_slot_ >= TRecordingData::kExampleStripsPerCode ||
      event_class_ < 0 || event_class_ >= kClassCount)
    return Millis(-1);
  return Millis(document_->GetRecordingData()
                    .example_strips[static_cast<size_t>(event_class_)][static_cast<size_t>(sample_slot_)]);
}

void CSampleStripArea::Recompute() {
  // A negative reference means there is no example to show. The earlier window and points are then
  // left as they are.
  if (!HasSamples() || GetReferencePosition() < Millis(0)) return;
  win::Windows().BeginWaitCursor();
  // The order counts: the scale gives the window its length in ms, the window decides which
  // minutes are loaded, and the points are built from scale, start and loaded minutes.
  UpdateScales();
  ComputeWindow();
  ComputePoints();
  ComputeHeartRate();
  win::Windows().EndWaitCursor();
}

void CSampleStripArea::OnLayout(int left, int top, int right, int bottom) { Recompute(); }

// Recomputes first, so that both the repaint and the areas that hear the broadcast find the new
// window. reset_cursor has no effect here; the override in CECGStripArea uses it.
void CSampleStripArea::Refresh(bool reset_cursor) {
  Recompute();
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
  if (config_ != nullptr) config_->GetRoot()->BroadcastAll(areamsg::kStripRecomputed, 0, 0);
}

void CSampleStripArea::UpdateScales() {
  channels_ = RecordingChannels();
  if (CECGSampleWnd* host = Host()) {
    // The channels share the strip above its interval rows: no baseline runs through the numbers.
    gfx::Rect traces = rect_;
    // With a strip from 0 to 300 and rows 40 high the traces end at 260. If the rows would take
    // the whole height, one pixel for each channel is kept. A single channel is centred on the
    // host's client area instead and needs no cut.
    if (channels_ > 1) traces.bottom = std::max(traces.top + channels_, traces.bottom - IntervalRowsHeight());
    // Laying out the bands makes the host update its scale, so the scale may be copied only after
    // this call.
    host->LayoutChannelBands(traces);
    host->LayoutChannelLabels(traces);
    pixels_per_second_ = host->GetPixelsPerSecond();
    pixels_per_mv_ = host->GetPixelsPerMV();
  }
}

// Puts the reference a third of the way into the window: reference 10000 and length 6000 give 8000
// to 14000. For the main strip a reference of 1000 would give -1000, which becomes 0 to 6000. Uses
// the length from the last ComputeWindow.
int CSampleStripArea::PlaceWindow() {
  int start = GetReferencePosition().value() - window_ms_ / 3;
  // The main strip starts at the recording start at the earliest; an example may start before it.
  if (sample_slot_ < 0 && start < 0) start = 0;
  SetStart(Millis{start});
  SetEnd(Millis{start + window_ms_});
  return start;
}

void CSampleStripArea::ComputeWindow() {
  // A strip 600 pixels wide at 100 pixels per second covers 6000 ms. Without a scale the length is
  // 0.
  window_ms_ = pixels_per_second_ > 0 ? StripTrunc(rect_.Width() * 1000 / pixels_per_second_) : 0;
  const int start = PlaceWindow();
  CZK470Doc::MinuteBlockArrays& blocks = document_->GetMinuteBlocks();
  try {
    // Loading begins at 0 when an example starts before the recording. ComputePoints must clamp
    // its first minute in the same way, or the samples would be read from the wrong block.
    document_->LoadChannelMinutesSet1(blocks, Millis{std::max(start, 0)}, window_ms_, false);
  } catch (const platform::IoError&) {
    // The minutes that could not be read show as zero; the strip keeps the rest.
  }
}

void CSampleStripArea::ComputePoints() {
  const double rate = document_->GetSampleRate();
  const int width = std::max(0, rect_.Width());
  for (int i = 0; i < 3; ++i) {
    // All three channels are emptied before the early return below, so a strip without a scale
    // draws no old trace and unused channels hold nothing.
    points_[static_cast<size_t>(i)].clear();
    microvolts_[static_cast<size_t>(i)].clear();
  }
  if (!(pixels_per_second_ > 0) || !(rate > 0)) return;

  const int start = GetStart().value();
  const int start_sample = ToSamples(GetStart(), rate).value();
  // The minute blocks start at the minute of the strip's first millisecond.
  const int first_minute = std::max(start, 0) / platform::kMsPerMinute;
  // start_sample can be negative for an example near the recording start; the cursor reads zeros
  // until it reaches sample 0.
  SampleCursor samples(document_->GetMinuteBlocks(), first_minute, start_sample);

  // The y of value 0 for each channel: the band's centre, or the window's with one channel.
  std::array<int, 3> baseline{};
  CECGSampleWnd* host = Host();
  for (int i = 0; i < channels_; ++i) {
    gfx::Rect band = rect_;
    // A single trace is centred on the host's whole client area, not on the strip's rectangle.
    if (host != nullptr && channels_ == 1) {
      band = host->GetClientRect();
    } else if (host != nullptr && i < static_cast<int>(host->ChannelBands().size())) {
      band = host->ChannelBands()[static_cast<size_t>(i)];
    } else {
      // Without bands from the host the strip is shared out equally: 300 rows and 3 channels put
      // the baselines 50, 150 and 250 below the top.
      const int h = rect_.Height() / channels_;
      band = {rect_.left, rect_.top + i * h, rect_.right, rect_.top + (i + 1) * h};
    }
    baseline[static_cast<size_t>(i)] = band.top + band.Height() / 2;
  }

  std::array<TColumnExtremes, 3> columns{};
  // The first column starts from the strip's first sample, never from a value of no sample.
  for (int i = 0; i < channels_; ++i) columns[static_cast<size_t>(i)].Start(samples.At(i));
  // Spreads the samples over the columns without drift by carrying the unused fraction on. At 250
  // samples and 100 pixels per second the first column gets 250 / 100 = 2 samples with 0.5 left;
  // the accumulator becomes 250 + 50 = 300, so the second gets 3 and leaves nothing. The pattern
  // 2, 3, 2, 3 uses exactly 250 samples in 100 columns.
  double accumulator = rate;
  for (int c = 0; c < width; ++c) {
    double whole = 0.0;
    const double fraction = std::modf(accumulator / pixels_per_second_, &whole);
    for (int n = static_cast<int>(whole); n > 0; --n) {
      // Every channel reads the same position before the cursor advances; this keeps the traces
      // aligned in time.
      for (int i = 0; i < channels_; ++i) columns[static_cast<size_t>(i)].Add(samples.At(i));
      samples.Advance();
    }
    for (int i = 0; i < channels_; ++i) {
      const auto k = static_cast<size_t>(i);
      const int microvolts = columns[k].Take() * CZK470Doc::kSampleUnitMicrovolts;
      // One value and one point are stored for each column, so the same column index serves both
      // lists.
      microvolts_[k].push_back(microvolts);
      // Rows count downwards, so a positive voltage is subtracted: 500 microvolts at 40 pixels per
      // mV lie 20 pixels above the baseline.
      points_[k].push_back(
          {rect_.left + c + 1, baseline[k] - StripTrunc(microvolts * pixels_per_mv_ * 0.001)});
    }
    accumulator = rate + fraction * pixels_per_second_;
  }
}

// Leaves the rate at the reference position in the host window, where other areas can read it.
void CSampleStripArea::ComputeHeartRate() {
  CECGSampleWnd* host = Host();
  if (host == nullptr || heart_rate_ == nullptr) return;
  const TQRSList& beats = document_->GetQRSList();
  // Without beats there is no nearest one to look up, so the host gets -1 for no rate.
  if (beats.GetSize() == 0) {
    host->SetHeartRate(-1);
    return;
  }
  const SamplePos sample = ToSamples(GetReferencePosition(), document_->GetSampleRate());
  // The list is searched with a beat object, so a probe is built at the reference's sample
  // position.
  const int index = beats.FindNearest(TQRSComplex(sample.value(), kClassNormal, kPriorNeverEdited));
  host->SetHeartRate(heart_rate_->GetShownHeartRateAt(index, 0));
}

gfx::Color CSampleStripArea::CodeColour(int code) const {
  // The settings give an index into the display colours. An index outside the table falls back to
  // entry 0 rather than reading past it.
  const int index = document_ != nullptr ? document_->GetSettings().Color(code) : 0;
  const auto& table = CECGStripPainter::kDisplayColours;
  return table[static_cast<size_t>(index >= 0 && index < static_cast<int>(table.size()) ? index : 0)];
}

void CSampleStripArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  CECGSampleWnd* host = Host();
  if (host != nullptr && !host->HasExample()) return;
  // The helpers below select their own pens and leave them selected, so the caller's pen is put
  // back once at the end.
  const gfx::Pen old_pen = dc.GetPen();
  // The calibration marks first: the traces run over their patch of paper, so that no beat of
  // the strip's first second hides under it.
  DrawCalibration(dc);
  DrawTraces(dc);
  DrawPacemakerMarks(dc);
  dc.SelectPen(old_pen);
}

// Each channel in the colours of the beat labels over it, normal between them.
void CSampleStripArea::DrawTraces(gfx::Canvas& dc) {
  // ComputePoints gives each channel in use the same number of columns, so channel 0 can stand for
  // all of them.
  const int width = static_cast<int>(points_[0].size());
  // Draws columns from..to (both included) as one piece.
  const auto piece = [&](const std::vector<gfx::Point>& points, int from, int to, gfx::Color colour) {
    // Label cells can reach beyond the strip's edges, so the piece is cut to existing columns. A
    // piece of a single column has no line to draw.
    from = std::max(from, 0);
    to = std::min(to, width - 1);
    if (to <= from) return;
    dc.SelectPen(StripSolidPen(colour));
    dc.MoveTo(points[static_cast<size_t>(from)].x, points[static_cast<size_t>(from)].y);
    // Starts one past the column of MoveTo: from 10 to 14 moves to column 10 and draws the four
    // points 11 to 14.
    dc.PolylineTo(std::span<const gfx::Point>(points).subspan(static_cast<size_t>(from) + 1,
                                                              static_cast<size_t>(to - from)));
  };
  std::vector<CLabelCell> cells;
  if (const std::vector<CLabelCell>* beat_cells = BeatCells()) cells = *beat_cells;
  // Without beat labels one cell a pixel wider than the strip on each side makes the whole trace a
  // single piece.
  if (cells.empty())
    cells.push_back(CLabelCell({rect_.left - 1, rect_.top, rect_.right + 1, rect_.bottom}, 1, -1, '!'));
  const gfx::Color normal = CodeColour(kClassNormal);
  for (int i = 0; i < channels_; ++i) {
    const std::vector<gfx::Point>& points = points_[static_cast<size_t>(i)];
    if (points.empty()) continue;
    // Last column reached so far. With 300 columns and cells over columns 50..80 and 120..160 the
    // pieces are 0..50, 50..80, 80..120, 120..160 and 160..299. Neighbouring pieces share a
    // column, so the trace has no gaps.
    int done = 0;
    for (const CLabelCell& cell : cells) {
      const int left = ColumnOf(cell.rect.left);
      const int right = ColumnOf(cell.rect.right);
      if (left > done) piece(points, done, left, normal);
      piece(points, left, right, CodeColour(cell.code));
      // An overlapping cell that ends earlier must not move this back, or the normal colour would
      // be drawn over a labelled part.
      done = std::max(done, right);
    }
    if (done < width - 1) piece(points, done, width - 1, normal);
  }
}

void CSampleStripArea::DrawPacemakerMarks(gfx::Canvas& dc) {
  const int width = static_cast<int>(points_[0].size());
  // Half the marker width in pixels; 0.0005 turns ms into seconds and halves. A width of 40 ms at
  // 100 pixels per second would give 2.
  const int half = StripTrunc(CECGStripArea::kMarkerWidthMs * pixels_per_second_ * 0.0005);
  if (const std::vector<CLabelCell>* event_cells = EventCells()) {
    dc.SelectPen(StripSolidPen(CodeColour(kClassPaceMaker)));
    for (const CLabelCell& cell : *event_cells) {
      if (cell.code != kClassPaceMaker) continue;
      // The mark stands half a marker width in from the cell's left edge, not at the cell's
      // centre.
      const int c = ColumnOf(cell.rect.left + half);
      for (int i = 0; i < channels_; ++i) {
        // A cell can begin outside the strip, and the column indexes the points directly. If no
        // points were computed, width is 0 and nothing is drawn.
        if (c < 0 || c >= width) continue;
        const gfx::Point p = points_[static_cast<size_t>(i)][static_cast<size_t>(c)];
        dc.MoveTo(p.x, p.y);
        // The line rises from the trace by the height of 1 mV, so its length follows the gain.
        dc.LineTo(p.x, p.y - StripTrunc(pixels_per_mv_));
      }
    }
  }
}

void CSampleStripArea::DrawCalibration(gfx::Canvas& dc) {
  CPresetFont preset;
  // The font must be selected before the texts are measured, because the layout of the marks is
  // built from their extents.
  const gfx::Font old_font = dc.SelectFont(*preset.Select(kCalibrationFont));
  const std::string seconds = "1" + platform::LoadString(view_ids::kSecondUnit);
  const std::string millivolts = "1" + platform::LoadString(view_ids::kMillivoltUnit);
  const CalibrationLayout box = LayOutCalibration(rect_.left, CalibrationFoot(), StripTrunc(pixels_per_mv_),
                                                  StripTrunc(pixels_per_second_), dc.GetTextExtent(seconds),
                                                  dc.GetTextExtent(millivolts));
  // Its own patch of paper: no interval or grid line runs through the bars or their texts.
  dc.FillSolidRect(box.frame, kCalibrationPaper);
  dc.SelectPen(StripSolidPen(kCalibrationColour));
  const auto line = [&dc](int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
  };
  const gfx::Rect& v = box.millivolt_bar;
  line(v.left, v.bottom, v.left, v.top);
  line(v.left - 1, v.bottom, v.left + 2, v.bottom);
  line(v.left - 1, v.top, v.left + 2, v.top);
  const gfx::Rect& h = box.second_bar;
  line(h.left + 1, h.top, h.right, h.top);
  line(h.left, h.top + 1, h.left, h.top - 2);
  line(h.right, h.top + 1, h.right, h.top - 2);
  const gfx::Color old_text = dc.SetTextColor(kCalibrationColour);
  const gfx::BkMode old_mode = dc.SetBkMode(gfx::BkMode::kTransparent);
  constexpr uint32_t kCentred = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine | gfx::kDtNoClip;
  gfx::Rect seconds_rect = box.seconds_text;
  dc.DrawText(seconds, seconds_rect, kCentred);
  gfx::Rect millivolts_rect = box.millivolts_text;
  dc.DrawText(millivolts, millivolts_rect, kCentred);
  dc.SetBkMode(old_mode);
  dc.SetTextColor(old_text);
  dc.SelectFont(old_font);
}

// Height of the interval rows, read from the first child node whose class name matches. The match
// is by text, so a changed class name there would give 0 and let the traces run through the rows.
int CSampleStripArea::IntervalRowsHeight() const {
  if (config_ == nullptr) return 0;
  for (int i = 0; i < config_->GetChildCount(); ++i) {
    const CViewAreaConfig* child = config_->GetChild(i);
    if (child != nullptr && child->GetClassName() == "CSampleAnnotationAreaConfig")
      return child->GetMinSize().cy;
  }
  return 0;
}

int CSampleStripArea::CalibrationFoot() {
  // Above the interval rows, whose texts stand taller than their row on the screen's font.
  CECGSampleWnd* host = Host();
  if (host != nullptr && !host->TextCells().empty()) {
    const int rows_top = host->TextCells().front().rect.top;
    // A row position outside the strip is ignored, so the marks cannot leave it. In a strip from 0
    // to 300, rows starting at 270 give foot 269, and without rows it is 299.
    if (rows_top > rect_.top && rows_top <= rect_.bottom) return rows_top - 1;
  }
  return rect_.bottom - 1;
}

int CSampleStripArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg == areamsg::kRRMode || msg == areamsg::kRRModeMin) {
    Refresh(false);
    return 1;
  }
  return 0;
}

void CSampleStripArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    // These hints change how the strip looks, not where it stands, so the cursor keeps its place.
    case hint::kDisplaySettings:
    case hint::kCountsChanged:
    case hint::kHeartRateAveraging:
      Refresh(false);
      break;
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      // The hint object tells which slot changed; strips of other slots skip the costly reload.
      if (HintConcernsSlot(object, sample_slot_)) Refresh(true);
      break;
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      // The kind is fetched before PlaceWindow, which finds the reference through it. Only the
      // start and end times move here; the minutes and points follow with the next Refresh, for
      // instance on kDocumentChanged for this slot.
      AskEventClass();
      sample_slot_ = FindSampleSlot(config_);
      // The window keeps its place around the example: a step of another slot leaves it as it was.
      PlaceWindow();
      break;
    default:
      break;
  }
}

// CECGStripArea

CECGStripArea::CECGStripArea(CViewAreaConfig* config, CZK470Doc* document)
    : CSampleStripArea(config, document) {}

CECGStripArea::~CECGStripArea() {
  // The caliper flag lives in the document and outlasts this strip, so it is cleared here along
  // with switching the caliper off.
  if (CaliperOn()) {
    if (caliper_) caliper_->OnMessage(CCaliper::kCaliperSwitch, 0, nullptr);
    document_->GetViewFields().caliper = 0;
  }
  // The caliper was built with a pointer to this strip, so it goes first, while the strip's
  // members still exist.
  caliper_.reset();
}

bool CECGStripArea::CaliperOn() const {
  return document_ != nullptr && document_->GetViewFields().caliper != 0;
}

win::Window* CECGStripArea::GetCaliperWindow() const { return Host(); }

// Returns 0 for a channel or an x outside the strip, which cannot be told apart from a measured 0.
int32_t CECGStripArea::GetMicrovoltsAt(int channel, int x) const {
  const std::vector<int32_t>& values = Microvolts(channel);
  const int c = ColumnOf(x);
  return c >= 0 && c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)] : 0;
}

// Translates a strip channel into the recorder's number: with a set of two channels {1, 3}, 0
// gives 1 and 1 gives 3. A channel outside the set is returned unchanged.
int32_t CECGStripArea::GetRecorderChannel(int channel) const {
  const document::ChannelSet& set = document::Context().g_RecordingChannels;
  return channel >= 0 && channel < set.count ? set.channels[static_cast<size_t>(channel)] : channel;
}

void CECGStripArea::Attach(CBaseView* view) {
  CSampleStripArea::Attach(view);
  if (document_ != nullptr) {
    // Must follow the base class's Attach: the main strip keeps its times in the document's own
    // strip fields, not in those of a slot.
    start_address_ = document_->GetStripStartAddress();
    end_address_ = document_->GetStripEndAddress();
  }
  if (!caliper_) caliper_ = std::make_unique<CECGCaliper>(this);
  gfx::Color colour = kCursorTrueColour;
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow()) {
    win::ClientDc dc(*host);
    // The device reports -1 colours when it has no palette limit; other answers mean a palette
    // display.
    if (dc.Canvas().GetDeviceCaps(gfx::DeviceCap::kNumColors) != -1) colour = kCursorPaletteColour;
  }
  cursor_pen_ = StripSolidPen(colour);
  cursor_brush_ = gfx::Brush{gfx::BrushStyle::kSolid, colour};
}

// Replaces the stored example time by the document's current position. The base class places the
// window and computes the heart rate from this, so the main strip follows the position without
// code of its own.
Millis CECGStripArea::GetReferencePosition() const {
  return document_ != nullptr ? document_->GetCurrentPosition() : Millis(-1);
}

// The added 1 keeps the cursor visible however slow the paper speed is.
int CECGStripArea::HalfWidth() const { return 1 + StripTrunc(kMarkerWidthMs * pixels_per_second_ * 0.0005); }

void CECGStripArea::OnLayout(int left, int top, int right, int bottom) {
  CSampleStripArea::OnLayout(left, top, right, bottom);
  // Taken after the base layout, which may have changed the scale.
  cursor_half_width_ = HalfWidth();
  // A third of the width matches PlaceWindow, which starts the window a third of its length before
  // the reference.
  cursor_x_ = left + (right - left) / 3;
}

void CECGStripArea::Refresh(bool reset_cursor) {
  // Set before the base class broadcasts the recompute, so that an area asking for the cursor in
  // answer gets the new place.
  if (reset_cursor) cursor_x_ = rect_.left + rect_.Width() / 3;
  cursor_half_width_ = HalfWidth();
  CSampleStripArea::Refresh(reset_cursor);
  // The caliper is moved by a made-up mouse message, after the recompute so that it meets the new
  // points.
  if (reset_cursor && caliper_ && CaliperOn()) {
    const gfx::Point point{cursor_x_, rect_.top + kCaliperFollowDy};
    caliper_->OnMessage(win::kWmMouseMove, kCaliperFollowFlags, &point);
  }
}

void CECGStripArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CSampleStripArea::Draw(dc, update);
  // Cursor and caliper exclude each other. Both come after the traces, as the cursor inverts what
  // is already drawn.
  if (!CaliperOn()) DrawCursor(dc);
  if (caliper_ && CaliperOn()) caliper_->Track(dc, CCaliper::kRedraw);
}

void CECGStripArea::DrawCursor(gfx::Canvas& dc) {
  const gfx::Pen old_pen = dc.SelectPen(cursor_pen_);
  const gfx::Brush old_brush = dc.SelectBrush(cursor_brush_);
  // Drawing with exclusive-or makes a second call at the same place remove the cursor. Scale and
  // cursor_x_ must therefore stay the same between drawing and removing it.
  const gfx::Rop2 old_rop = dc.SetROP2(gfx::Rop2::kXorPen);
  cursor_half_width_ = HalfWidth();
  const int d = cursor_half_width_;
  const int x = cursor_x_;
  const gfx::Rect& r = rect_;
  // The cursor is two bars, five rows high, at top and bottom, and stays 2 * d wide at the edges.
  // In a strip from 0 to 600 with d 3, x 2 gives 1..7, x 598 gives 594..600 and x 300 gives
  // 297..303.
  if (x - d <= r.left) {
    dc.Rectangle(r.left + 1, r.top + 1, r.left + 2 * d + 1, r.top + 6);
    dc.Rectangle(r.left + 1, r.bottom - 5, r.left + 1 + 2 * d, r.bottom);
  } else if (x + d > r.right) {
    dc.Rectangle(r.right - 2 * d, r.top + 1, r.right, r.top + 6);
    dc.Rectangle(r.right - 2 * d, r.bottom - 5, r.right, r.bottom);
  } else {
    dc.Rectangle(x - d, r.top + 1, x + d, r.top + 6);
    dc.Rectangle(x - d, r.bottom - 5, x + d, r.bottom);
  }
  dc.SetROP2(old_rop);
  dc.SelectBrush(old_brush);
  dc.SelectPen(old_pen);
}

void CECGStripArea::MoveCursor(int x) {
  cursor_half_width_ = HalfWidth();
  // A point on or beyond the edges is ignored: when a drag leaves the strip, the cursor waits at
  // its last place.
  if (x <= rect_.left || x >= rect_.right) return;
  std::unique_ptr<win::ClientDc> temporary;
  // During a drag the canvas opened at the button press is reused; otherwise one is opened for
  // this single move.
  gfx::Canvas* dc = client_dc_ ? &client_dc_->Canvas() : nullptr;
  if (dc == nullptr) {
    CECGSampleWnd* host = Host();
    if (host == nullptr || !host->IsWindow()) {
      // With no window to draw on, the place is still remembered for the next paint.
      cursor_x_ = x;
      return;
    }
    temporary = std::make_unique<win::ClientDc>(*host);
    dc = &temporary->Canvas();
  }
  // The first call erases the old cursor and the second draws the new one, so cursor_x_ has to
  // change exactly between them.
  if (cursor_x_ > 0) DrawCursor(*dc);
  cursor_x_ = x;
  DrawCursor(*dc);
}

void CECGStripArea::RunHostCommand(int command) {
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow())
    host->SendMessage(win::kWmCommand, static_cast<win::WParam>(command), 0);
}

// The inverse of the drawing scale: with start 8000 and 100 pixels per second, a cursor 200 pixels
// into the strip stands at 10000 ms.
Millis CECGStripArea::CursorMs() const {
  return pixels_per_second_ > 0
             ? GetStart() + StripTrunc((cursor_x_ - rect_.left) * 1000 / pixels_per_second_)
             : GetStart();
}

// Answers through the record whose address is in lparam. The caller must have made sure of a
// document, as OnMessage does.
void CECGStripArea::HitTest(uint32_t msg, win::WParam wparam, win::LParam lparam) const {
  auto* hit = reinterpret_cast<CHitRecord*>(lparam);
  if (hit == nullptr) return;
  const gfx::Point point{hit->x, hit->y};
  if (!rect_.Contains(point)) {
    // Outside the strip just the position is set to -1; kind and index keep what the caller put
    // there.
    hit->position = SamplePos(-1);
    return;
  }
  const auto nearest = [&](const std::vector<CLabelCell>* cells, bool pacemaker_only) {
    return NearestCell(cells, point.x, pacemaker_only);
  };
  const TQRSList& beats = document_->GetQRSList();
  const TEventList& events = document_->GetEventList();
  const auto take_event = [&](const CLabelCell* cell) {
    // The cells date from the last layout, so their index is checked against the present list
    // before it is used.
    if (cell == nullptr || cell->index < 0 || cell->index >= events.GetSize()) return false;
    hit->kind = CHitRecord::kBeat;
    // An event found here is also reported as kBeat, while its index counts in the event list.
    hit->index = cell->index;
    hit->position = SamplePos(events.GetAt(cell->index).GetPosition());
    return true;
  };
  if (msg == areamsg::kBeatAtPoint) {
    const CLabelCell* cell = nearest(BeatCells(), false);
    if (cell != nullptr && cell->index >= 0 && cell->index < beats.GetSize()) {
      hit->kind = CHitRecord::kBeat;
      hit->index = cell->index;
      hit->position = SamplePos(beats.GetAt(cell->index).GetPosition());
      return;
    }
    // For the user marker an event serves as second choice when no beat lies under the point.
    if (wparam == cmd::kUserMarker && take_event(nearest(EventCells(), false))) return;
  } else if (take_event(nearest(EventCells(), msg == areamsg::kPacemakerEventAtPoint))) {
    return;
  }
  // Nothing there: the sample nearest the position cursor's time, not the point's.
  hit->index = -1;
  hit->kind = CHitRecord::kFreePosition;
  hit->position = ToSamples(CursorMs(), document_->GetSampleRate());
}

void CECGStripArea::NextPage() {
  CZK470Doc& doc = *document_;
  const int d = window_ms_;
  int current = doc.GetCurrentPosition().value();
  // At position 0 the window begins at the position instead of a third before it, so the first
  // step is longer: with a length of 6000 it goes to 9000, later ones add 6000.
  current = current == 0 ? current + StripTrunc(1.5 * d) : current + d;
  if (current > doc.GetTimeRangeEnd().value()) current = doc.GetTimeRangeEnd().value() - 1;
  // Set before Refresh, which places the window from the current position.
  doc.SetCurrentPosition(Millis{current});
  // If the position has left the document's time span, the span is moved along, and the other
  // views are told only when it really changed.
  if (current > doc.GetSpanEndMs().value() && doc.AdjustTimeSpanToPosition(true))
    doc.UpdateAllViews(nullptr, hint::kSpanMoved);
  int start = GetStart().value() + d;
  if (start > doc.GetSpanEndMs().value() - d) start = doc.GetSpanEndMs().value() - d - 1;
  SetStart(Millis{start});
  Refresh(false);
}

void CECGStripArea::PreviousPage() {
  CZK470Doc& doc = *document_;
  const int d = window_ms_;
  int current = doc.GetCurrentPosition().value() - d;
  // At a third of the length or less the window would start at 0 or before, so the step goes right
  // to the start of the range: with 6000, position 8000 gives 2000, which becomes the start.
  if (current < doc.GetTimeRangeStart().value() || current <= d / 3)
    current = doc.GetTimeRangeStart().value();
  doc.SetCurrentPosition(Millis{current});
  if (current < doc.GetSpanStartMs().value() && doc.AdjustTimeSpanToPosition(true))
    doc.UpdateAllViews(nullptr, hint::kSpanMoved);
  SetStart(std::max(GetStart() - d, doc.GetSpanStartMs()));
  Refresh(false);
}

void CECGStripArea::TakeCursor() {
  // With start 8000 and 100 pixels per second, a cursor 400 pixels in gives 12000.
  const int current =
      pixels_per_second_ > 0
          ? GetStart().value() + StripTrunc((cursor_x_ - rect_.left) / pixels_per_second_ * 1000)
          : GetStart().value();
  document_->SetCurrentPosition(Millis{current});
  SetStart(Millis{current - window_ms_ / 3});
  // Puts the cursor back at a third of the width, where the time just taken now stands.
  Refresh(true);
  // Sent last, so that the areas that react find the position and the strip already updated.
  config_->GetRoot()->BroadcastUntilHandled(areamsg::kPositionFromCursor, 0, 0);
}

void CECGStripArea::SwitchCaliper(win::WParam wparam) {
  // The caliper hears of the switch before the flag changes, in both directions.
  if (caliper_) caliper_->OnMessage(CCaliper::kCaliperSwitch, static_cast<unsigned>(wparam), nullptr);
  if (CaliperOn()) {
    document_->GetViewFields().caliper = 0;
    // The repaint brings the position cursor back, since Draw shows it again once the flag is 0.
    Refresh(false);
    return;
  }
  document_->GetViewFields().caliper = 1;
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow()) {
    win::ClientDc dc(*host);
    // The cursor is still on the screen, and drawing it again inverts it away.
    DrawCursor(dc.Canvas());
  }
}

bool CECGStripArea::OnMouse(uint32_t msg, win::WParam wparam, const gfx::Point* point) {
  switch (msg) {
    case areamsg::kMouseMove:
      // Moves count only during a drag that began inside the strip; others go on to the base
      // class.
      if (!capturing_ || point == nullptr) return false;
      if (CaliperOn()) {
        if (caliper_) caliper_->OnMessage(win::kWmMouseMove, static_cast<unsigned>(wparam), point);
      } else {
        MoveCursor(point->x);
      }
      return true;
    case areamsg::kLeftButtonDown: {
      if (point == nullptr || !rect_.Contains(*point)) return false;
      if (CaliperOn() && caliper_)
        caliper_->OnMessage(win::kWmLButtonDown, static_cast<unsigned>(wparam), point);
      CECGSampleWnd* host = Host();
      if (host != nullptr && host->IsWindow()) {
        // With the mouse captured, the drag continues and its release arrives even when the
        // pointer leaves the window.
        win::Windows().SetCapture(host);
        client_dc_ = std::make_unique<win::ClientDc>(*host);
      }
      if (!CaliperOn()) MoveCursor(point->x);
      // Without a window no canvas was opened, so no drag begins, though the press still counts as
      // handled.
      capturing_ = client_dc_ != nullptr;
      return true;
    }
    case areamsg::kLeftButtonUp:
      // A release without a drag of this strip is not handled here, so the capture of another
      // window is left alone.
      if (!capturing_) return false;
      win::Windows().ReleaseCapture();
      client_dc_.reset();
      capturing_ = false;
      return true;
    default:
      return false;
  }
}

int CECGStripArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  // The handlers below use the document without checking it.
  if (document_ == nullptr) return CSampleStripArea::OnMessage(msg, wparam, lparam);
  // What lparam points to depends on the message: a point for the mouse, a double for the strip
  // length, an int for the cursor queries. This view of it holds for the mouse messages alone.
  const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
  switch (msg) {
    case areamsg::kMouseMove:
    case areamsg::kLeftButtonDown:
    case areamsg::kLeftButtonUp:
      if (OnMouse(msg, wparam, point)) return 1;
      break;
    case areamsg::kStripLengthMs:
      if (lparam != 0)
        *reinterpret_cast<double*>(lparam) =
            pixels_per_second_ > 0 ? rect_.Width() * 1000 / pixels_per_second_ : 0.0;
      return 1;
    case areamsg::kBeatAtPoint:
    case areamsg::kEventAtPoint:
    case areamsg::kPacemakerEventAtPoint:
      HitTest(msg, wparam, lparam);
      return 1;
    case cmd::kNextPage:
    case cmd::kPreviousPage:
      if (msg == cmd::kNextPage) {
        NextPage();
      } else {
        PreviousPage();
      }
      config_->GetRoot()->BroadcastAll(areamsg::kPositionPaged, 0, 0);
      return 1;
    case cmd::kPreviousEvent:
    case cmd::kNextEvent:
      // The strip does not look for the event itself; it centres anew on the document's current
      // position.
      Refresh(true);
      return 1;
    case cmd::kTakeCursor:
      TakeCursor();
      return 1;
    case areamsg::kDeleteBeatAtCursor:
      RunHostCommand(static_cast<int>(areamsg::kDeleteBeatAtCursor));
      return 1;
    case areamsg::kCaliper:
      SwitchCaliper(wparam);
      return 1;
    case cmd::kStripFaster:
    case cmd::kStripSlower:
      // Recomputed before the caliper gets the command, so that it works with the new scale.
      Refresh(false);
      if (caliper_ && CaliperOn()) caliper_->OnMessage(msg, static_cast<unsigned>(wparam), nullptr);
      config_->GetRoot()->BroadcastAll(areamsg::kRepaintPage, 0, 0);
      return 1;
    case cmd::kStripLarger:
    case cmd::kStripSmaller:
      Refresh(false);
      return 1;
    case areamsg::kStripCursorX:
      if (lparam != 0) *reinterpret_cast<int*>(lparam) = cursor_x_;
      return 1;
    case areamsg::kStripCursorTimeMs:
      if (lparam != 0) *reinterpret_cast<int*>(lparam) = CursorMs().value();
      return 1;
    default:
      break;
  }
  return CSampleStripArea::OnMessage(msg, wparam, lparam);
}

void CECGStripArea::MoveCursorToShortestRR() {
  const std::vector<CLabelCell>* cells = BeatCells();
  if (cells == nullptr) return;
  const TQRSList& beats = document_->GetQRSList();
  const auto class_of = [&](const CLabelCell& cell) {
    return cell.index >= 0 && cell.index < beats.GetSize() ? beats.GetAt(cell.index).GetClass() : -1;
  };
  const int position = document_->GetRRMinPosition().value();
  // Stops one short of the end because each candidate needs a following cell.
  for (size_t k = 0; k + 1 < cells->size(); ++k) {
    const CLabelCell& cell = (*cells)[k];
    if (cell.index < 0 || cell.index >= beats.GetSize() || beats.GetAt(cell.index).GetPosition() != position)
      continue;
    const int here = class_of(cell);
    const int next = class_of((*cells)[k + 1]);
    const bool ectopic_next = next == kClassSVES || next == kClassVES;
    // Moves only when a beat that is neither SVES nor VES is followed by one that is. The cursor
    // then goes to the centre of the following cell: 220..260 gives 240.
    if (here != kClassSVES && here != kClassVES && ectopic_next) {
      const gfx::Rect& span = (*cells)[k + 1].rect;
      MoveCursor((span.left + span.right) / 2);
    }
    // One beat matches the position; the search ends there whether or not the cursor moved.
    return;
  }
}

void CECGStripArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    case hint::kPositionMoved:
    case hint::kNavigationRebuild:
    case hint::kEditsChanged:
      // The current position may have changed, so the window is placed anew and the cursor returns
      // to its third.
      Refresh(true);
      break;
    case hint::kExtremeShown:
      MoveCursorToShortestRR();
      break;
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      // The main strip follows the current position, not an example: its window stays.
      return;
    case areamsg::kDeleteBeatAtCursor:
      RunHostCommand(static_cast<int>(areamsg::kDeleteBeatAtCursor));
      break;
    case hint::kCaliperOff:
      if (caliper_) caliper_->OnMessage(CCaliper::kCaliperSwitch, 0, nullptr);
      break;
    default:
      break;
  }
  // Hints shared with example strips are handled in the base class, whose calls to Refresh come
  // back to the override here.
  CSampleStripArea::OnNotify(sender, hint, object);
}
