/*
 * Turns the beats of a time window into two lists, text cells for the intervals and label cells at
 * the beats, and draws the text cells as a line with ticks and optional texts. Both lists belong
 * to the host sample window, so nothing is built or drawn without one. Layout, speed commands and
 * document hints lead to BuildCells, which empties the lists and refills them through CellLayout;
 * Draw only reads them. CBeatAnnotationArea shares all this but takes its span from the document's
 * strip instead of a sample slot, and refreshes on more hints.
 */
#include "views/beat_annotation_area.h"

#include <string>
#include <vector>

#include "document/heart_rate_trend.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "views/ecg_sample_window.h"
#include "views/preset_font.h"
#include "views/sample_slot_hint.h"
#include "views/view_command_ids.h"

namespace {

// The strip window's speed commands: the strip moved, the rows follow.
constexpr int kTickAbove = 3;
constexpr int kTickBelow = 4;
constexpr int kTextHeight = 13;

int AnnotationTrunc(double value) { return static_cast<int>(value); }

// Beats per minute of an interval, taken from its samples as every rate a reader sees; two beats
// on one sample have no rate.
std::string RateText(int32_t rr_samples, double sample_rate) {
  const int rate = document::ShownHeartRate(rr_samples, 1, sample_rate);
  return rate < 0 ? "--" : std::to_string(rate);
}

// Lays out, in the row r, a label cell at each beat in view and a text cell for each interval
// between them, and at the row's edges the cells of the intervals that cross them.
class CellLayout {
 public:
  // The lists are filled in place and must be empty at the start, because AddEdgeCells judges by
  // them how many beats are in view. The factor 0.0005 turns the marker width from milliseconds to
  // seconds and halves it, so half_ is the distance from a beat to either edge of its label.
  CellLayout(const TQRSList& beats, double rate, int start_ms, double pps, const gfx::Rect& r,
             std::vector<CTextCell>& texts, std::vector<CLabelCell>& labels)
      : beats_(beats),
        rate_(rate),
        start_ms_(start_ms),
        pps_(pps),
        r_(r),
        half_(AnnotationTrunc(CSampleAnnotationArea::kMarkerWidthMs * pps * 0.0005)),
        texts_(texts),
        labels_(labels) {}

  // Labels the beats from first while they start before end_ms, with a cell between each two;
  // returns the last beat labelled, -1 for none.
  int AddVisible(int first, int end_ms) {
    const int count = beats_.GetSize();
    if (first >= count || TimeOf(first) > end_ms) return -1;
    AddLabel(first);
    int last_visible = first;
    int left = XOf(TimeOf(first));
    for (int j = first + 1; j < count; ++j) {
      const int t = TimeOf(j);
      if (t >= end_ms) break;
      CTextCell cell = TextCell(left, XOf(t), j);
      // A cell that starts left of the row is cut to the row's edge only when enough of it reaches
      // into the row; otherwise it keeps its position.
      if (cell.rect.left < r_.left && cell.rect.right > r_.left + CSampleAnnotationArea::kLeftCut)
        cell.rect.left = r_.left;
      // The next cell starts where this one ends, so the cells stay in time order without gaps.
      // Draw relies on this when it takes the line's ends from the first and the last cell.
      left = cell.rect.right;
      texts_.push_back(std::move(cell));
      AddLabel(j);
      last_visible = j;
    }
    return last_visible;
  }

  // Call after AddVisible, with its result. Text cells exist only when at least two beats are in
  // view; without them, -1 means no beat and any other value exactly one.
  void AddEdgeCells(int first, int last_visible) {
    if (!texts_.empty())
      AddOuterCells(first, last_visible);
    else if (last_visible < 0)
      AddCellAcrossView(first);
    else
      AddCellsBesideOnlyBeat(first);
  }

 private:
  static constexpr int kEdgeGap = CSampleAnnotationArea::kEdgeGap;

  int TimeOf(int index) const {
    return ToMillis(SamplePos(beats_.GetAt(index).GetPosition()), rate_).value();
  }
  // With the row at x 20, a start of 10000 ms and 100 pixels per second, a beat at 10800 ms lies
  // at 20 + 80 + 1 = 101. The added pixel keeps a beat at the very start right of the row's edge,
  // which Draw needs to tell it from a cut cell.
  int XOf(int t) const { return r_.left + AnnotationTrunc((t - start_ms_) * pps_ / 1000.0) + 1; }
  // A difference of two whole millisecond times, so neighbouring intervals add up exactly to the
  // time between their outer beats.
  int IntervalBefore(int index) const { return TimeOf(index) - TimeOf(index - 1); }

  void AddLabel(int index) {
    const TQRSComplex beat = beats_.GetAt(index);
    const int x = XOf(TimeOf(index));
    labels_.emplace_back(gfx::Rect{x - half_, r_.top, x + half_, r_.bottom}, beat.GetClass(), index,
                         beat.GetPriorClass());
  }

  // The cell of the interval that ends at beat `until`.
  CTextCell TextCell(int left, int right, int until) const {
    // Needs until to be at least 1, as the interval begins at the beat before. The rate is worked
    // out from samples, not from the millisecond text, so the rounding of the times does not enter
    // it.
    const int32_t rr_samples = beats_.GetAt(until).GetPosition() - beats_.GetAt(until - 1).GetPosition();
    return CTextCell({left, r_.top, right, r_.bottom}, std::to_string(IntervalBefore(until)),
                     RateText(rr_samples, rate_));
  }

  // Cells of the intervals beyond the last and before the first beat in view, where the edge
  // leaves room.
  void AddOuterCells(int first, int last_visible) {
    if (last_visible + 1 < beats_.GetSize() && r_.right - texts_.back().rect.right > kEdgeGap)
      texts_.push_back(TextCell(texts_.back().rect.right, r_.right, last_visible + 1));
    if (first > 0 && texts_.front().rect.left - r_.left > kEdgeGap)
      texts_.insert(texts_.begin(), TextCell(r_.left, texts_.front().rect.left, first));
  }

  // No beat in view: the interval that holds the whole view.
  void AddCellAcrossView(int first) {
    // An interval needs a beat at both ends: a view before the first beat or after the last one
    // gets no cell.
    if (first > 0 && first < beats_.GetSize()) texts_.push_back(TextCell(r_.left, r_.right, first));
  }

  // One beat in view: the intervals on either side of it.
  void AddCellsBesideOnlyBeat(int first) {
    const int x = XOf(TimeOf(first));
    if (first > 0 && x - r_.left > kEdgeGap) texts_.push_back(TextCell(r_.left, x, first));
    if (first + 1 < beats_.GetSize() && r_.right - x > kEdgeGap)
      texts_.push_back(TextCell(x, r_.right, first + 1));
  }

  const TQRSList& beats_;
  const double rate_;
  const int start_ms_;
  const double pps_;
  const gfx::Rect r_;
  const int half_;
  std::vector<CTextCell>& texts_;
  std::vector<CLabelCell>& labels_;
};

}  // namespace

std::unique_ptr<CViewArea> CSampleAnnotationAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CSampleAnnotationArea>(this, doc);
}

std::unique_ptr<CViewArea> CBeatAnnotationAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CBeatAnnotationArea>(this, doc);
}

CSampleAnnotationArea::CSampleAnnotationArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

CECGSampleWnd* CSampleAnnotationArea::Host() const { return FindSampleWindow(config_); }

void CSampleAnnotationArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  // The slot is kept from here on and looked up again only when a hint in OnNotify calls for it.
  sample_slot_ = FindSampleSlot(config_);
}

Millis CSampleAnnotationArea::GetStartTime() const {
  // -1 stands for no slot; the check also keeps the index inside the start times.
  if (sample_slot_ < 0 || sample_slot_ > 2) return Millis(-1);
  return Millis(document_->GetViewFields().sample_start_ms[static_cast<size_t>(sample_slot_)]);
}

Millis CSampleAnnotationArea::GetEndTime() const {
  const CECGSampleWnd* host = Host();
  const Millis start = GetStartTime();
  if (host == nullptr || host->GetPixelsPerSecond() <= 0.0) return start;
  // A row 500 pixels wide at 100 pixels per second spans 5000 ms. The width is that of rect_,
  // while BuildCells places cells in the rectangle it is given, so the two must agree.
  return start + AnnotationTrunc((rect_.right - rect_.left) * 1000 / host->GetPixelsPerSecond());
}

bool CSampleAnnotationArea::HasWindowStart() const {
  if (sample_slot_ < 0 || sample_slot_ > 2) return false;
  const auto slot = static_cast<size_t>(sample_slot_);
  const CZK470Doc::ViewFields& fields = document_->GetViewFields();
  // An empty span, such as 0 to 0, counts as no window, and the cells are then left as they are.
  return fields.sample_end_ms[slot] > fields.sample_start_ms[slot];
}

void CSampleAnnotationArea::OnLayout(int left, int top, int right, int bottom) {
  if (HasWindowStart()) BuildCells({left, top, right, bottom});
}

void CSampleAnnotationArea::Refresh() {
  if (HasWindowStart()) BuildCells(rect_);
  // The host may exist before its window does, so both are checked before the repaint is asked
  // for.
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
}

void CSampleAnnotationArea::BuildCells(const gfx::Rect& r) {
  CECGSampleWnd* host = Host();
  if (host == nullptr) return;
  std::vector<CTextCell>& texts = host->TextCells();
  std::vector<CLabelCell>& labels = host->BeatLabelCells();
  // Emptied before the test for beats, so that a recording without beats does not keep showing old
  // cells.
  texts.clear();
  labels.clear();
  const TQRSList& beats = document_->GetQRSList();
  if (beats.GetSize() == 0) return;

  // Both calls are virtual, which lets the same build serve the sample slots and the main strip.
  const int start = GetStartTime().value();
  const int end = GetEndTime().value();
  const double pps = host->GetPixelsPerSecond();
  const double rate = document_->GetSampleRate();
  CellLayout layout(beats, rate, start, pps, r, texts, labels);
  // The search starts one sample past the window's start: at 200 samples per second, 10000 ms is
  // sample 2000 and 2001 is passed. The beat found also ends the interval that crosses the left
  // edge.
  const int first = beats.FindNextAfterPosition(ToSamples(GetStartTime(), rate).value() + 1, 0);
  const int last_visible = layout.AddVisible(first, end);
  layout.AddEdgeCells(first, last_visible);
}

void CSampleAnnotationArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CECGSampleWnd* host = Host();
  if (host == nullptr || !host->HasExample()) return;
  const std::vector<CTextCell>& cells = host->TextCells();
  if (cells.empty()) return;
  const gfx::Rect& r = rect_;
  const int y = r.top + (r.bottom - r.top) / 2;
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, 0x000000});
  dc.MoveTo(cells.front().rect.left, y);
  dc.LineTo(cells.back().rect.right + 1, y);
  for (const CTextCell& cell : cells) {
    // A cell that begins at the row's edge was cut there and has no beat at that point, so it gets
    // no tick.
    if (cell.rect.left <= r.left) continue;
    dc.MoveTo(cell.rect.left, y - kTickAbove);
    dc.LineTo(cell.rect.left, y + kTickBelow);
  }
  // The loop marks left edges only, so the right end of the last cell needs its own tick.
  dc.MoveTo(cells.back().rect.right, y - kTickAbove);
  dc.LineTo(cells.back().rect.right, y + kTickBelow);
  dc.SelectPen(old_pen);

  const SettingsStore& settings = document_->GetSettings();
  const bool upper = settings.Int(SettingKey::kResRRMode) == 1;
  const bool lower = settings.Int(SettingKey::kResRRModeMin) == 1;
  // The pen is already back in place here, so leaving early changes nothing on the canvas.
  if (!upper && !lower) return;
  CPresetFont preset;
  const gfx::Font old_font = dc.SelectFont(*preset.Select(2));
  const gfx::BkMode old_mode = dc.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Color old_color = dc.SetTextColor(0x000000);
  constexpr uint32_t kFormat = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
  for (const CTextCell& cell : cells) {
    // Two beats on one sample leave a cell without width: no room to show its interval.
    if (cell.rect.right <= cell.rect.left) continue;
    if (upper) {
      // The interval stands above the line and the rate below it: with the line at y 120, the
      // boxes run from 107 to 120 and from 120 to 133.
      gfx::Rect box{cell.rect.left, y - kTextHeight, cell.rect.right, y};
      dc.DrawText(cell.upper, box, kFormat);
    }
    if (lower) {
      gfx::Rect box{cell.rect.left, y, cell.rect.right, y + kTextHeight};
      dc.DrawText(cell.lower, box, kFormat);
    }
  }
  dc.SetTextColor(old_color);
  dc.SetBkMode(old_mode);
  dc.SelectFont(old_font);
}

int CSampleAnnotationArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  // Cell positions depend on the host's pixels per second, so a speed command needs a new build,
  // not just a repaint.
  if (msg != cmd::kStripFaster && msg != cmd::kStripSlower) return 0;
  Refresh();
  return 1;
}

void CSampleAnnotationArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      if (HintConcernsSlot(object, sample_slot_)) Refresh();
      break;
    case hint::kDisplaySettings:
    case hint::kCountsChanged:
      Refresh();
      break;
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      // Only the slot is renewed here; the cells wait for the next refresh or layout.
      sample_slot_ = FindSampleSlot(config_);
      break;
    default:
      break;
  }
}

Millis CBeatAnnotationArea::GetStartTime() const { return document_->GetStripStartMs(); }

Millis CBeatAnnotationArea::GetEndTime() const { return document_->GetStripEndMs(); }

// The strip's span does not come from a slot, so the test of the slot's times is replaced: a
// negative start means there is no strip to lay out.
bool CBeatAnnotationArea::HasWindowStart() const { return GetStartTime() >= Millis(0); }

void CBeatAnnotationArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (hint == hint::kPositionMoved || hint == hint::kNavigationRebuild || hint == hint::kEditsChanged)
    Refresh();
  // The base class still handles the hints both areas share, and keeps the slot up to date.
  CSampleAnnotationArea::OnNotify(sender, hint, object);
}
