/*
 * Draws a heart-rate trend with a movable position line, and keeps one cursor in a value-sorted
 * rate list and one in a value-sorted NN list in step with the document's current position.
 * Recompute takes the shared lists and sets the scale, then BuildPlot turns the beats of the span
 * into screen points, which Draw paints. Commands go from OnMessage to Command, which moves the
 * document's position, redraws the line, syncs the other list's cursor and then notifies the
 * views. The line is drawn by inversion, so cursor_column_ must keep naming the column where it
 * was last drawn until it has been erased there.
 */
#include "layouts/hr_navigator_area.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "dialogs/busy_dlg.h"
#include "document/profile_keys.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/layouts_context.h"
#include "layouts/legend_items.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"
#include "win/messages.h"

namespace {

constexpr gfx::Color kGridGrey = gfx::Rgb(192, 192, 192);
// The strip's hit test looks for the label cell at this height under its cursor.
constexpr int kStripQueryY = 20;
// Scale while nothing is computed, and around an empty list.
constexpr int kDefaultMin = 40;
constexpr int kDefaultMax = 100;

// The setting holds an index into the strip painter's palette. An index outside the palette gives
// Color{0} instead of reading past the table.
gfx::Color SettingColour(const CZK470Doc& doc, SettingKey key) {
  const int index = doc.GetSettings().Int(key);
  if (index < 0 || index >= static_cast<int>(CECGStripPainter::kDisplayColours.size())) return gfx::Color{0};
  return CECGStripPainter::kDisplayColours[static_cast<size_t>(index)];
}

// Shows the wait cursor for the length of a scope, early returns included. Copying is disabled
// because a second destructor would end the wait cursor once too often.
struct WaitCursor {
  WaitCursor() { win::Windows().BeginWaitCursor(); }
  ~WaitCursor() { win::Windows().EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CHRNavigatorArea::CHRNavigatorArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

// The drag is cancelled first, while the caliper that OnMessage hands to it still exists.
CHRNavigatorArea::~CHRNavigatorArea() {
  drag_.Cancel();
  caliper_.reset();
}

const NavigatorEndFlags& CHRNavigatorArea::GetEndFlags() { return layouts::Context().navigator_end_flags; }

win::Window* CHRNavigatorArea::GetCaliperWindow() const { return HostWindowOf(*this); }

// A column outside the plot, or an unknown row, reads as 0. The size test is needed besides the
// width test because Recompute sets plot_width_ before BuildPlot resizes the arrays. One array's
// size is enough to test, as SizeColumns gives the three the same length.
double CHRNavigatorArea::GetColumnValue(int row, int column) const {
  if (column < 0 || column >= plot_width_ || static_cast<size_t>(column) >= column_mean_.size()) return 0.0;
  const auto c = static_cast<size_t>(column);
  switch (row) {
    case 0:
      return column_mean_[c];
    case 1:
      return column_min_[c];
    case 2:
      return column_max_[c];
    default:
      return 0.0;
  }
}

// Larger values lie higher up. With the scale 40 to 100 on a plot 120 pixels high there are six
// tens of 20 pixels, so 70 lies 60 pixels above the bottom. Nothing is clamped: on that scale 0
// lies 80 pixels below the bottom. A span under ten puts every value on the bottom edge.
int CHRNavigatorArea::ValueY(int value) const {
  const int tens = scale_span_ / 10;
  const double per_ten = tens > 0 ? static_cast<double>(rect_.bottom - rect_.top) / tens : 0.0;
  return rect_.bottom - static_cast<int>((value - scale_min_) * per_ten * 0.1);
}

// Values are zeroed so that columns never plotted read as 0. The point arrays may keep old
// contents, and column_count_ tells how many of them count. The envelope needs four points a
// column. A negative width is taken as 0.
void CHRNavigatorArea::SizeColumns(int width) {
  // Resizing keeps the capacity: a span change at the same width allocates nothing.
  const auto n = static_cast<size_t>(std::max(width, 0));
  column_min_.assign(n, 0);
  column_mean_.assign(n, 0);
  column_max_.assign(n, 0);
  mean_points_.resize(n);
  envelope_points_.resize(n * 4);
}

// The lists and the scale are renewed only while needs_recompute_ is set; the plot is rebuilt and
// the range sent on every call. The defaults come first, so that without a document the scale is
// still usable and both cursors stand at -1.
void CHRNavigatorArea::Recompute() {
  WaitCursor wait;
  plot_width_ = rect_.right - rect_.left;
  if (needs_recompute_) {
    scale_min_ = kDefaultMin;
    scale_max_ = kDefaultMax;
    scale_span_ = kDefaultMax - kDefaultMin;
    TakeLists(nullptr);
    rate_cursor_ = -1;
    nn_cursor_ = -1;
    range_block_ = {kDefaultMin, kDefaultMax, -1, -1};
    // The busy window of any other work, which shows its caption only; it goes when the lists
    // are ready.
    TBusyDlg busy(1);
    busy.ShowBusy();
    if (document_ != nullptr) {
      TakeLists(document_->GetNavigatorLists());
      sample_rate_ = lists_->sample_rate;
      // The sample rate must be set by now, because the position is converted from milliseconds to
      // the samples the entries use. SyncFromRate then derives the NN cursor from this one.
      rate_cursor_ = FindNearestEntry(rate_sorted_, rate_position_order_,
                                      ToSamples(document_->GetCurrentPosition(), sample_rate_).value());
      SyncFromRate();
      const TBeatRateCalculator calculator(*document_);
      range_block_ = {lists_->min_rate, lists_->max_rate, calculator.RateAtStoredMin(),
                      calculator.RateAtStoredMax()};
      if (rate_by_beat_.empty()) {
        // Without a rate the calculator's starting extremes would turn the scale upside down.
        range_block_[0] = kDefaultMin;
        range_block_[1] = kDefaultMax;
      } else {
        // The ends are moved outwards to tens, which lets ValueY and Draw divide the span by ten
        // without a remainder. Rates of 47 to 133 give 40 to 140, and a highest rate of exactly
        // 130 also gives 140. A narrow range is widened: 61 to 68 gives 60 to 70, then 50 to 80.
        range_block_[0] = range_block_[0] / 10 * 10;
        range_block_[1] = range_block_[1] / 10 * 10 + 10;
        if (range_block_[1] - range_block_[0] <= 20) {
          range_block_[0] -= 10;
          range_block_[1] += 10;
        }
      }
      scale_min_ = range_block_[0];
      scale_max_ = range_block_[1];
      scale_span_ = scale_max_ - scale_min_;
    }
    needs_recompute_ = false;
  }
  // This has to follow the scale, because the plot is stored as finished y coordinates and not as
  // values.
  BuildPlot();
  SendRange();
}

// Assigning lists_ can free the storage the old spans look into, so the spans must be replaced
// here together with it and not be read in between. Null leaves them all empty. The cursors are
// not touched; the caller resets them, since an index into the old lists means nothing in the new
// ones.
void CHRNavigatorArea::TakeLists(std::shared_ptr<const document::NavigatorLists> lists) {
  lists_ = std::move(lists);
  if (lists_ == nullptr) {
    rate_by_beat_ = {};
    rate_sorted_ = {};
    nn_sorted_ = {};
    rate_ten_minute_index_ = {};
    nn_ten_minute_index_ = {};
    rate_position_order_ = {};
    nn_position_order_ = {};
    return;
  }
  rate_by_beat_ = lists_->rate_by_beat;
  rate_sorted_ = lists_->rate_sorted;
  nn_sorted_ = lists_->nn_sorted;
  rate_ten_minute_index_ = lists_->rate_ten_minute_index;
  nn_ten_minute_index_ = lists_->nn_ten_minute_index;
  rate_position_order_ = lists_->rate_position_order;
  nn_position_order_ = lists_->nn_position_order;
}

// Values are filed under the column number c, but points are packed under column_count_. If
// columns 0 to 9 are skipped as the empty start, column 10 becomes point group 0 at x = left + 11,
// while GetColumnValue still finds it under 10. The order first, lowest, highest, last lets a
// single polyline draw a vertical stroke for the column and join it to the next.
void CHRNavigatorArea::PlotColumn(int c, int first, int lowest, int highest, int last, int mean,
                                  bool lo_at_start) {
  const auto i = static_cast<size_t>(c);
  column_min_[i] = lowest;
  column_mean_[i] = mean;
  column_max_[i] = highest;
  // The empty start of the recording is left out; empty columns further on drop to 0.
  if (lo_at_start && column_count_ == 0 && first == 0 && lowest == 0 && highest == 0 && last == 0) return;
  const int x = rect_.left + c + 1;
  const auto k = static_cast<size_t>(column_count_);
  envelope_points_[4 * k] = {x, ValueY(first)};
  envelope_points_[4 * k + 1] = {x, ValueY(lowest)};
  envelope_points_[4 * k + 2] = {x, ValueY(highest)};
  envelope_points_[4 * k + 3] = {x, ValueY(last)};
  mean_points_[k] = {x, ValueY(mean)};
  ++column_count_;
}

// An early return leaves no points and zeroed column values, so Draw shows the grid and the
// position line alone.
void CHRNavigatorArea::BuildPlot() {
  column_count_ = 0;
  const int width = plot_width_;
  SizeColumns(width);
  const int count = static_cast<int>(rate_by_beat_.size());
  if (document_ == nullptr || width < 2 || count == 0 || sample_rate_ <= 0.0) return;
  const int start_minute = document_->GetSpanStartMinute();
  const int length = document_->GetSpanLength();
  // The beats are picked by whole ten-minute slots. A span from minute 125 with a length of 60
  // asks for slot 12 and for slot 19, one past the slot that holds minute 185.
  const int lo = TenMinuteSlot(rate_ten_minute_index_, start_minute / 10, count);
  const int hi = TenMinuteSlot(rate_ten_minute_index_, (start_minute + length) / 10 + 1, count);
  if (hi <= lo) return;
  const bool lo_at_start = lo == 0;

  // With at least as many beats as columns, several beats may share a column and are condensed by
  // time. With fewer, each beat is spread over columns by its index.
  if (hi - lo >= width) {
    const SamplePos start(static_cast<int32_t>(start_minute * 60.0 * sample_rate_));
    // Dividing by width - 1 makes the last column begin at the end of the span, the same mapping
    // that UpdateCursorColumn uses. For 60 minutes at 200 samples a second and 801 columns this is
    // 900 samples a column.
    const double per_column = length * 60.0 * sample_rate_ / (width - 1);
    PlotCondensed(lo, hi, width, start, per_column, lo_at_start);
  } else {
    PlotStretched(lo, hi, width, lo_at_start);
  }
  // Empty columns at the end of the recording are not drawn.
  if (hi == count) DropEmptyEndColumns();
  // Smoothing comes after the empty end is dropped; otherwise the zeros there would pull the last
  // means down.
  SmoothMeans();
}

// One forward pass: j carries on from column to column, which relies on rate_by_beat_ being in
// order of position. A column with the rates 72, 80, 65 and 70 gets first 72, lowest 65, highest
// 80, last 70 and the truncated mean 71. A column without beats is plotted as zeros.
void CHRNavigatorArea::PlotCondensed(int lo, int hi, int width, SamplePos start, double per_column,
                                     bool lo_at_start) {
  int j = lo;
  for (int c = 0; c < width; ++c) {
    // The end is worked out from the span's start for each column, so the truncation to whole
    // samples does not add up across the plot.
    const int64_t end = int64_t{start.value()} + static_cast<int64_t>(per_column * (c + 1));
    int first = 0;
    int lowest = 500;
    int highest = 0;
    int last = 0;
    int64_t sum = 0;
    int n = 0;
    for (; j < hi && rate_by_beat_[static_cast<size_t>(j)].position < end; ++j) {
      const int v = rate_by_beat_[static_cast<size_t>(j)].value;
      if (n == 0) first = v;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      last = v;
      sum += v;
      ++n;
    }
    if (n == 0) {
      PlotColumn(c, 0, 0, 0, 0, 0, lo_at_start);
    } else {
      PlotColumn(c, first, lowest, highest, last, static_cast<int>(sum / n), lo_at_start);
    }
  }
}

// Each entry stretches over its share of the columns; a single entry over all of them.
void CHRNavigatorArea::PlotStretched(int lo, int hi, int width, bool lo_at_start) {
  // Five entries on 100 columns leave four gaps of 25 columns. The entries then end at columns 0,
  // 25, 50, 75 and 99, and each fills the columns after its predecessor's end. The minimum keeps
  // the last one, computed as 100, inside the plot.
  const int gaps = hi - lo - 1;
  const double per_entry = gaps > 0 ? static_cast<double>(width) / gaps : 0.0;
  int next = 0;
  for (int j = lo; j < hi; ++j) {
    const int last_column =
        gaps > 0 ? std::min(static_cast<int>((j - lo) * per_entry), width - 1) : width - 1;
    if (last_column < next) continue;
    const int v = rate_by_beat_[static_cast<size_t>(j)].value;
    for (int c = next; c <= last_column; ++c) PlotColumn(c, v, v, v, v, v, lo_at_start);
    next = last_column + 1;
  }
}

// Empty columns are recognised by the y of the value 0, so the scale must be the one PlotColumn
// used. Only the point count shrinks; the column values stay.
void CHRNavigatorArea::DropEmptyEndColumns() {
  const int y0 = ValueY(0);
  while (column_count_ > 0) {
    const auto k = static_cast<size_t>(column_count_ - 1);
    const bool empty = std::any_of(envelope_points_.begin() + static_cast<std::ptrdiff_t>(4 * k),
                                   envelope_points_.begin() + static_cast<std::ptrdiff_t>(4 * k + 4),
                                   [y0](const gfx::Point& p) { return p.y == y0; });
    if (!empty) break;
    --column_count_;
  }
}

// Smoothed in place: the points already smoothed enter the later sums.
void CHRNavigatorArea::SmoothMeans() {
  // A mean over seven columns needs three neighbours on each side, so the first and last three
  // points stay as they are, and six points or fewer are left alone. The y coordinates are
  // averaged, not the rates: column_mean_ keeps the unsmoothed values that GetColumnValue returns.
  if (column_count_ <= 6) return;
  for (int i = 3; i <= column_count_ - 4; ++i) {
    int sum = 0;
    for (int k = i - 3; k <= i + 3; ++k) sum += mean_points_[static_cast<size_t>(k)].y;
    mean_points_[static_cast<size_t>(i)].y = sum / 7;
  }
}

// Works in whole seconds. On a one-hour span and a plot 801 wide, a position 900 seconds in gives
// 900 * 800 / 3600 = column 200. Nothing is drawn here, so a caller whose line is on the screen
// must erase it first. Without a usable span or width the column is 0.
void CHRNavigatorArea::UpdateCursorColumn() {
  cursor_column_ = 0;
  if (document_ == nullptr) return;
  const int64_t start = document_->GetSpanStartMs().value();
  const int64_t span_seconds = (int64_t{document_->GetSpanEndMs().value()} - start) / 1000;
  const int width = rect_.right - rect_.left;
  if (span_seconds <= 0 || width < 2) return;
  const int64_t column =
      (document_->GetCurrentPosition().value() - start) / 1000 * (width - 1) / span_seconds;
  // A position outside the span keeps the line on the plot's edge, never over its neighbours.
  cursor_column_ = static_cast<int>(std::clamp<int64_t>(column, 0, width - 1));
}

// The offset of one matches PlotColumn, so the line stands on the column it names. The caller
// selects the inverting mode.
void CHRNavigatorArea::DrawCursor(gfx::Canvas& dc) {
  const int x = rect_.left + cursor_column_ + 1;
  dc.MoveTo(x, 1);
  dc.LineTo(x, rect_.bottom - 1);
}

// The first stroke inverts the old line away, and the second draws it at the new column. This
// works only if the line is on the screen at cursor_column_ beforehand; otherwise the first stroke
// leaves a stray line.
void CHRNavigatorArea::RedrawCursor(gfx::Canvas& dc) {
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  DrawCursor(dc);
  UpdateCursorColumn();
  DrawCursor(dc);
  dc.SetROP2(old);
}

// Without a window there is nothing to erase, but the column still has to follow the position.
void CHRNavigatorArea::RedrawCursorOnHost() {
  if (win::Window* host = HostWindowOf(*this)) {
    win::ClientDc dc(*host);
    RedrawCursor(dc.Canvas());
  } else {
    UpdateCursorColumn();
  }
}

// The line is erased before the position changes and drawn again after the column is recomputed.
// With left 50, right 851 and a one-hour span, a pixel is 4500 ms, so x = 250 becomes 200 and the
// position 900000 ms, which UpdateCursorColumn maps back to column 200. The bounds test also keeps
// the divisor at 1 or more.
void CHRNavigatorArea::MoveCursorTo(gfx::Point& point) {
  if (document_ == nullptr || point.x <= rect_.left || point.x >= rect_.right) return;
  DrawCursorWhileDragging();
  point.x -= rect_.left;
  const int64_t start = document_->GetSpanStartMs().value();
  const int64_t ms_per_pixel =
      (int64_t{document_->GetSpanEndMs().value()} - start) / (rect_.right - rect_.left - 1);
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(ms_per_pixel * point.x + start)}, 0);
  UpdateCursorColumn();
  DrawCursorWhileDragging();
}

// Inverts the line on the drag's canvas, so two calls at the same column cancel out. Outside a
// drag there is no canvas and nothing is drawn.
void CHRNavigatorArea::DrawCursorWhileDragging() {
  gfx::Canvas* drag_dc = drag_.Canvas();
  if (drag_dc == nullptr) return;
  const gfx::Rop2 old = drag_dc->SetROP2(gfx::Rop2::kNot);
  DrawCursor(*drag_dc);
  drag_dc->SetROP2(old);
}

// The test for a cursor of 0 or more matters with an empty list: its last index would be -1 and
// equal an unset cursor. In a list of one entry both ends are reached at once.
void CHRNavigatorArea::SetEndFlags() {
  const int rate_count = static_cast<int>(rate_sorted_.size());
  const int nn_count = static_cast<int>(nn_sorted_.size());
  NavigatorEndFlags& flags = layouts::Context().navigator_end_flags;
  flags.rateAtHighest = rate_cursor_ >= 0 && rate_cursor_ == rate_count - 1;
  flags.rateAtLowest = rate_cursor_ == 0;
  flags.nnAtLongest = nn_cursor_ >= 0 && nn_cursor_ == nn_count - 1;
  flags.nnAtShortest = nn_cursor_ == 0;
}

// Derives the NN cursor from the rate cursor through the beat's position, since the same beat has
// a different index in each value-sorted list. The flags are cleared first, so a rate cursor
// outside its list leaves them all false and both cursors at -1. An empty NN list leaves its
// cursor unchanged.
void CHRNavigatorArea::SyncFromRate() {
  layouts::Context().navigator_end_flags = {};
  if (rate_cursor_ < 0 || rate_cursor_ >= static_cast<int>(rate_sorted_.size())) {
    rate_cursor_ = -1;
    nn_cursor_ = -1;
    return;
  }
  if (!nn_sorted_.empty())
    nn_cursor_ = FindNearestEntry(nn_sorted_, nn_position_order_,
                                  rate_sorted_[static_cast<size_t>(rate_cursor_)].position);
  SetEndFlags();
}

// The mirror of SyncFromRate: here the NN cursor leads and the rate cursor follows.
void CHRNavigatorArea::SyncFromNN() {
  layouts::Context().navigator_end_flags = {};
  if (nn_cursor_ < 0 || nn_cursor_ >= static_cast<int>(nn_sorted_.size())) {
    rate_cursor_ = -1;
    nn_cursor_ = -1;
    return;
  }
  if (!rate_sorted_.empty())
    rate_cursor_ = FindNearestEntry(rate_sorted_, rate_position_order_,
                                    nn_sorted_[static_cast<size_t>(nn_cursor_)].position);
  SetEndFlags();
}

// The column may change without erasing the old line, because the whole area is invalidated and
// Draw paints the line afresh.
void CHRNavigatorArea::RecomputeAndInvalidate() {
  Recompute();
  UpdateCursorColumn();
  InvalidateArea(*this, rect_);
}

// The block holds the scale's lowest and highest value, then the rates at the stored minimum and
// maximum. Receivers get a pointer to a local copy, so they must read it during the broadcast and
// cannot alter range_block_ through it.
void CHRNavigatorArea::SendRange() {
  if (config_ == nullptr || config_->GetRoot() == nullptr) return;
  std::array<int, 4> block = range_block_;
  config_->GetRoot()->BroadcastAll(areamsg::kHeartRateRange, 0, reinterpret_cast<win::LParam>(block.data()));
}

void CHRNavigatorArea::SendHint(int hint_number, THintObject* object) {
  if (document_ != nullptr) document_->UpdateAllViews(nullptr, hint_number, object);
}

// Until the lists have supplied a sample rate, a sample position cannot be converted, and the
// current position stays.
void CHRNavigatorArea::MoveToPosition(SamplePos position) {
  if (document_ == nullptr || sample_rate_ <= 0.0) return;
  document_->SetCurrentPosition(ToMillis(position, sample_rate_), 0);
}

// The position is set first because the redrawn line is computed from it. A cursor outside the
// list moves nothing, and SyncFromRate turns it into -1. The hint goes out after the inner block,
// when the wait cursor has ended.
void CHRNavigatorArea::RateMove(int new_cursor) {
  if (rate_sorted_.empty()) return;
  {
    WaitCursor wait;
    rate_cursor_ = new_cursor;
    if (rate_cursor_ >= 0 && rate_cursor_ < static_cast<int>(rate_sorted_.size()))
      MoveToPosition(SamplePos(rate_sorted_[static_cast<size_t>(rate_cursor_)].position));
    RedrawCursorOnHost();
    SyncFromRate();
  }
  SendHint(hint::kNavigationRebuild);
}

void CHRNavigatorArea::NNMove(int new_cursor) {
  if (nn_sorted_.empty()) return;
  {
    WaitCursor wait;
    nn_cursor_ = new_cursor;
    if (nn_cursor_ >= 0 && nn_cursor_ < static_cast<int>(nn_sorted_.size()))
      MoveToPosition(SamplePos(nn_sorted_[static_cast<size_t>(nn_cursor_)].position));
    RedrawCursorOnHost();
    SyncFromNN();
  }
  SendHint(hint::kNavigationRebuild);
}

// A stored position of -1 means there is none to go to. The cursor is looked up from the
// document's current position after the move, so list and document agree even if the conversion to
// milliseconds rounded it.
void CHRNavigatorArea::GoToStored(bool nn_list, SamplePos position) {
  const std::span<const TNavigatorEntry> sorted = nn_list ? nn_sorted_ : rate_sorted_;
  if (sorted.empty() || position == SamplePos(-1) || document_ == nullptr) return;
  {
    WaitCursor wait;
    MoveToPosition(position);
    const int nearest = FindNearestEntry(sorted, nn_list ? nn_position_order_ : rate_position_order_,
                                         ToSamples(document_->GetCurrentPosition(), sample_rate_).value());
    (nn_list ? nn_cursor_ : rate_cursor_) = nearest;
    RedrawCursorOnHost();
    if (nn_list) {
      SyncFromNN();
    } else {
      SyncFromRate();
    }
  }
  SendHint(hint::kNavigationRebuild);
}

// Stores the beat under the strip's cursor, not the one at the navigator's own cursor. Other areas
// are asked first for the strip cursor's x and then for the beat at that x, and the answer is
// matched to the list by beat index. If no entry matches, a beep sounds and the document and the
// cursors stay unchanged.
void CHRNavigatorArea::StoreStripBeat(int command) {
  const bool nn_list = command == navcmd::kStoreNNMax || command == navcmd::kStoreNNMin;
  const std::span<const TNavigatorEntry> sorted = nn_list ? nn_sorted_ : rate_sorted_;
  // A reference, so that the assignment below moves the cursor belonging to the list chosen above.
  int& cursor = nn_list ? nn_cursor_ : rate_cursor_;
  if (sorted.empty() || cursor < 0 || document_ == nullptr || config_ == nullptr) return;
  std::optional<TNavigatorEntry> stored;
  {
    WaitCursor wait;
    CViewAreaConfig* root = config_->GetRoot();
    int x = 0;
    root->BroadcastUntilHandled(areamsg::kStripCursorX, 0, reinterpret_cast<win::LParam>(&x));
    CHitRecord hit;
    hit.x = x;
    hit.y = kStripQueryY;
    root->BroadcastUntilHandled(areamsg::kBeatAtPoint, 0, reinterpret_cast<win::LParam>(&hit));
    // The whole sorted list is searched: it is ordered by value, so no stretch of it by time
    // would surely hold the beat.
    const auto found = hit.position == SamplePos(-1) || hit.index < 0
                           ? sorted.end()
                           : std::ranges::find(sorted, hit.index, &TNavigatorEntry::beatIndex);
    if (found == sorted.end()) {
      win::Windows().MessageBeep();
      return;
    }
    cursor = static_cast<int>(found - sorted.begin());
    const TNavigatorEntry& e = *found;
    switch (command) {
      case navcmd::kStoreHRMax:
        document_->SetHRMax(e.value, SamplePos{e.position}, e.beatIndex, 3);
        break;
      case navcmd::kStoreHRMin:
        document_->SetHRMin(e.value, SamplePos{e.position}, e.beatIndex, 3);
        break;
      case navcmd::kStoreNNMax:
        document_->SetNNMax(e.value, SamplePos{e.position}, e.beatIndex, 3);
        break;
      default:
        document_->SetNNMin(e.value, SamplePos{e.position}, e.beatIndex, 3);
        break;
    }
    if (nn_list) {
      SyncFromNN();
    } else {
      SyncFromRate();
    }
    document_->SetModifiedFlag(true);
    stored = e;
  }
  if (command == navcmd::kStoreHRMax || command == navcmd::kStoreHRMin) {
    // Only the rate at the stored extreme changes, in slot 3 for the maximum or 2 for the minimum.
    // The scale stays, so the range is sent again without rebuilding the plot.
    range_block_[command == navcmd::kStoreHRMax ? 3 : 2] = stored->value;
    SendRange();
  }
}

// At the end of a list a step passes the same cursor again, which still brings the position back
// to that entry. From an unset cursor, a step up goes to entry 0 while a step down stays unset. An
// empty list gives a last index of -1, which RateMove and NNMove never use because they return
// first.
void CHRNavigatorArea::Command(int command) {
  const int rate_last = static_cast<int>(rate_sorted_.size()) - 1;
  const int nn_last = static_cast<int>(nn_sorted_.size()) - 1;
  switch (command) {
    case navcmd::kRateHighest:
      RateMove(rate_last);
      break;
    case navcmd::kRateNextHigher:
      RateMove(rate_cursor_ < rate_last ? rate_cursor_ + 1 : rate_cursor_);
      break;
    case navcmd::kRateNextLower:
      RateMove(rate_cursor_ > 0 ? rate_cursor_ - 1 : rate_cursor_);
      break;
    case navcmd::kRateLowest:
      RateMove(0);
      break;
    case navcmd::kNNLongest:
      NNMove(nn_last);
      break;
    case navcmd::kNNNextLonger:
      NNMove(nn_cursor_ < nn_last ? nn_cursor_ + 1 : nn_cursor_);
      break;
    case navcmd::kNNNextShorter:
      NNMove(nn_cursor_ > 0 ? nn_cursor_ - 1 : nn_cursor_);
      break;
    case navcmd::kNNShortest:
      NNMove(0);
      break;
    case navcmd::kStoreHRMax:
    case navcmd::kStoreHRMin:
    case navcmd::kStoreNNMax:
    case navcmd::kStoreNNMin:
      StoreStripBeat(command);
      break;
    case navcmd::kGoToHRMax:
      if (document_ != nullptr) GoToStored(false, document_->GetHRMaxPosition());
      break;
    case navcmd::kGoToHRMin:
      if (document_ != nullptr) GoToStored(false, document_->GetHRMinPosition());
      break;
    case navcmd::kGoToNNMax:
      if (document_ != nullptr) GoToStored(true, document_->GetNNMaxPosition());
      break;
    case navcmd::kGoToNNMin:
      if (document_ != nullptr) GoToStored(true, document_->GetNNMinPosition());
      break;
    default:
      break;
  }
}

void CHRNavigatorArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (document_ == nullptr) return;
  const int left = rect_.left;
  const int right = rect_.right;
  dc.Rectangle(left, rect_.top, right + 1, rect_.bottom);
  const int tens = scale_span_ / 10;
  const double per_ten = tens > 0 ? static_cast<double>(rect_.bottom - rect_.top) / tens : 0.0;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kDot, 1, kGridGrey});
  // Lines stand at the inner tens only: a scale of 40 to 100 gets five, from 50 to 90.
  for (int i = 1; i < tens; ++i) {
    const int y = static_cast<int>(rect_.bottom - i * per_ten);
    dc.MoveTo(left + 1, y);
    dc.LineTo(right, y);
  }
  if (column_count_ > 0) {
    dc.SelectPen({gfx::PenStyle::kSolid, 1, SettingColour(*document_, SettingKey::kColorHRTrendMin)});
    dc.Polyline(GetEnvelopePoints());
    dc.SelectPen({gfx::PenStyle::kSolid, 2, SettingColour(*document_, SettingKey::kColorHRTrendAverage)});
    dc.Polyline(GetMeanPoints());
  }
  dc.SelectPen(old_pen);
  // The line comes after the curves because it inverts what lies beneath; curves painted later
  // would cover it, and the next erasing stroke would leave marks. The column can be recomputed
  // without erasing, as the background has just been repainted.
  const gfx::Rop2 old = dc.SetROP2(gfx::Rop2::kNot);
  UpdateCursorColumn();
  DrawCursor(dc);
  if (drag_.IsDragging() && caliper_) caliper_->Track(dc, CCaliper::kRedraw);
  dc.SetROP2(old);
}

// The drag sees each message first and ends the handling if it returns nonzero. After that come
// the position messages, and then the contiguous range of command numbers.
int CHRNavigatorArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (document_ == nullptr) return 0;
  // The caliper reads its column from the window's point; the hint carries the plot's.
  const auto move_to = [this](gfx::Point point) {
    MoveCursorTo(point);
    return point;
  };
  if (drag_.OnMessage(*this, rect_, caliper_.get(), msg, wparam, lparam, move_to) != 0) return 1;
  const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
  const auto flags = static_cast<unsigned>(wparam);
  switch (msg) {
    case areamsg::kPositionPaged:
      RedrawCursorOnHost();
      SendHint(hint::kPositionMoved);
      SendHint(hint::kEditsChanged);
      return 1;
    case areamsg::kPositionFromCursor:
      RedrawCursorOnHost();
      SendHint(hint::kPositionMoved);
      return 1;
    // Passed on to the caliper but reported as not handled.
    case CCaliper::kSwitchOnHidden:
      if (caliper_) caliper_->OnMessage(CCaliper::kSwitchOnHidden, flags, point);
      return 0;
    default:
      if (msg >= static_cast<uint32_t>(navcmd::kFirst) && msg <= static_cast<uint32_t>(navcmd::kLast)) {
        Command(static_cast<int>(msg));
        return 1;
      }
      return 0;
  }
}

void CHRNavigatorArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    case hint::kPositionMoved:
    case hint::kNavigationRebuild:
    case hint::kEcgPagePositionMoved:
      RedrawCursorOnHost();
      break;
    case hint::kDocumentChanged:
      // Makes Recompute fetch the lists again; the span and averaging hints below reuse the
      // present ones.
      needs_recompute_ = true;
      RecomputeAndInvalidate();
      break;
    case hint::kHeartRateAveraging:
    case hint::kSpanMoved:
      RecomputeAndInvalidate();
      break;
    case hint::kPlotMouseDragged: {
      const auto* mouse = dynamic_cast<const TMouseHint*>(object);
      // During its own drag this area moves the line itself through the drag's canvas, so the hint
      // is ignored. A hint with the same flags and point as the last one is skipped too.
      if (drag_.IsDragging() || mouse == nullptr) break;
      if (last_hint_ && last_hint_->key_flags == mouse->key_flags && last_hint_->x == mouse->x &&
          last_hint_->y == mouse->y) {
        break;
      }
      RedrawCursorOnHost();
      if (!rate_sorted_.empty() && document_ != nullptr) {
        rate_cursor_ = FindNearestEntry(rate_sorted_, rate_position_order_,
                                        ToSamples(document_->GetCurrentPosition(), sample_rate_).value());
        // Reset first, because SyncFromRate leaves the NN cursor alone when the NN list is empty
        // and an old index would survive.
        nn_cursor_ = -1;
        SyncFromRate();
      }
      last_hint_.emplace(mouse->key_flags, mouse->x, mouse->y);
      break;
    }
    case hint::kPlotMouseReleased:
      if (!rate_sorted_.empty() && document_ != nullptr) {
        rate_cursor_ = FindNearestEntry(rate_sorted_, rate_position_order_,
                                        ToSamples(document_->GetCurrentPosition(), sample_rate_).value());
        nn_cursor_ = -1;
        SyncFromRate();
      }
      break;
    default:
      break;
  }
}

// No points count until Recompute has run. The caliper is built with this area as its host and
// switched on hidden at once, so it exists before the first drag.
void CHRNavigatorArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  SizeColumns(rect_.right - rect_.left);
  column_count_ = 0;
  caliper_.reset();
  caliper_ = std::make_unique<CHRNavigatorCaliper>(this);
  caliper_->OnMessage(CCaliper::kSwitchOnHidden, 0, nullptr);
}

// The plot is measured from rect_ and not from the arguments, so rect_ must already hold the new
// bounds. Recompute goes first; the column is then updated without drawing.
void CHRNavigatorArea::OnLayout(int left, int top, int right, int bottom) {
  Recompute();
  UpdateCursorColumn();
}

std::unique_ptr<CViewArea> CHRNavigatorAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRNavigatorArea>(this, doc);
}
