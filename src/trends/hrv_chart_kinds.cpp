/*
 * Draws five charts of beat-to-beat intervals on the plot that CHRVChartArea lays out: RR trend,
 * RR difference, segment mean, segment standard deviation and a deviation histogram. The first two
 * walk the document's beat list on each draw, pass every beat in ascending order through a fresh
 * PairFilter, and set the surviving points through a PixelPlotter. The other three read ready
 * figures from the table area's statistics. They draw their grid and labels first, so without
 * statistics the scale still appears. Positions and intervals are held in samples, while the
 * labels of the trend, difference and segment charts are in milliseconds.
 */
#include "trends/hrv_chart_kinds.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/first_analysed_beat.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "trends/hrv_statistics.h"
#include "views/preset_font.h"

namespace {

// Sets the length of PairFilter's windows and also the spacing of the crosses in the two segment
// charts. The segments in the statistics must have the same length, or the crosses land at the
// wrong time.
constexpr int kWindowSeconds = 300;

// Adds one half and lets the cast drop the fraction, so 2.4 gives 2 and 2.5 gives 3.
int NearestChartKind(double value) { return static_cast<int>(value + 0.5); }

// Every beat of a pair must pass this before its interval is drawn, whatever the verdict on the
// window.
bool IsUsedClass(int beat_class) { return beat_class == kClassNormal || beat_class == kClassSVES; }

// Paced beats give no interval, but they are a pacemaker recording's rhythm and reject no window.
bool RejectsTheWindow(int beat_class) { return !IsUsedClass(beat_class) && beat_class != kClassPacedBeat; }

// Episodes whose beats give no usable interval. Lead-off and battery-off count as well: a pair of
// beats on either side of one would be one interval of minutes.
bool IsExcludingEpisode(int kind) {
  return kind == kClassArrhythmia || kind == kClassAtrialFibrillation || kind == kClassAtrialFlutter ||
         kind == kClassLeadOff || kind == kClassBattOff;
}

// One pass over the beats in ascending order for the RR trend and difference charts: the verdict of
// the 5-minute window a beat lies in, and whether a marker or an excluding episode touches a pair.
class PairFilter {
 public:
  // Keeps references to the document's beat and marker lists, so the filter must not outlive the
  // document or a change to those lists. The charts build one for each draw.
  explicit PairFilter(const CZK470Doc& doc)
      : beats_(doc.GetQRSList()),
        first_analysed_(document::FirstAnalysedBeat(doc.GetQRSList())),
        markers_(doc.GetRecordingData().recorder_markers),
        step_(static_cast<int64_t>(doc.GetSampleRate()) * kWindowSeconds) {
    const TEventList& events = doc.GetEventList();
    for (int e = 0; e < events.GetSize(); ++e) {
      const TEvent event = events.GetAt(e);
      if (IsExcludingEpisode(event.GetClass())) episodes_.emplace_back(event.GetPosition(), event.GetEnd());
    }
    // InEpisode stops at the first episode starting after the pair, which is right only when the
    // starts ascend.
    std::sort(episodes_.begin(), episodes_.end());
  }

  // Asked for every beat in ascending order. A beat past the window's end moves the end one step
  // on (after a gap, one step per beat) and counts the pairs from it up to the new end.
  bool WindowAccepted(int i) {
    const int n = beats_.GetSize();
    // At 200 samples per second a step is 60000. A first beat at 150 sets the end to 60000. If the
    // next beat comes at 200000, it moves the end to 120000, the one after to 180000, and both are
    // rejected because they lie past the end and count no pairs. The third moves the end to 240000
    // and gets a real count.
    if (beats_.GetAt(i).GetPosition() > window_end_) {
      window_end_ += step_;
      int pairs = 0;
      int others = 0;
      for (int j = i; j + 1 < n && beats_.GetAt(j).GetPosition() <= window_end_; ++j) {
        ++pairs;
        // One rejected beat between two good ones spoils two pairs. In a window of 100 pairs, ten
        // such isolated beats give 20 percent and pass, while eleven give 22 and fail.
        if (RejectsTheWindow(beats_.GetAt(j).GetClass()) || RejectsTheWindow(beats_.GetAt(j + 1).GetClass()))
          ++others;
      }
      // A window without pairs is rejected, and testing that first also avoids dividing by zero.
      // The division drops the fraction, so 20.9 percent still passes.
      accepted_ = pairs > 0 && others * 100 / pairs <= 20;
    }
    return accepted_;
  }

  // Whether the pair from beat i lies where the analysis looked.
  bool BeginsAnalysed(int i) const { return i >= first_analysed_; }

  // Pairs in ascending order of a; both ends included.
  bool MarkerBetween(int64_t a, int64_t b) {
    while (marker_ < markers_.size() && markers_[marker_] < a) ++marker_;
    // The marker found is not stepped over, so a marker exactly on a beat rules out both the pair
    // ending there and the pair beginning there. The search relies on the markers being in
    // ascending order.
    return marker_ < markers_.size() && markers_[marker_] <= b;
  }

  bool InEpisode(int64_t a, int64_t b) {
    while (episode_ < episodes_.size() && episodes_[episode_].second < a) ++episode_;
    // Episodes can overlap, and a long one at episode_ holds the index back while shorter ones
    // behind it have already ended. That is why the end of each candidate is compared with a
    // again.
    for (size_t k = episode_; k < episodes_.size() && episodes_[k].first <= b; ++k)
      if (episodes_[k].second >= a) return true;
    return false;
  }

 private:
  const TQRSList& beats_;
  int first_analysed_;
  const std::vector<int32_t>& markers_;
  int64_t step_;
  // In samples. Starting at 0 makes the first beat after sample 0 open the first window.
  int64_t window_end_ = 0;
  // The verdict stays valid for all beats up to window_end_, so the pairs are counted once per
  // window and not once per beat.
  bool accepted_ = false;
  // Like episode_, this only moves forward, which keeps a whole draw to one pass over the list.
  // Asking for an earlier pair afterwards would miss the entries already passed.
  size_t marker_ = 0;
  std::vector<std::pair<int32_t, int32_t>> episodes_;
  size_t episode_ = 0;
};

// Sets each plot pixel once: tens of thousands of beats fall on the same few thousand pixels.
class PixelPlotter {
 public:
  // The map has one column and one row more than the plot's width and height because points on the
  // right and bottom edges count as inside. A negative size is clamped to an empty map, and Plot
  // then treats each point as outside it.
  PixelPlotter(gfx::Canvas& dc, const gfx::Rect& plot, gfx::Color colour)
      : dc_(dc),
        plot_(plot),
        colour_(colour),
        seen_(static_cast<size_t>(std::max(0, plot.Width() + 1)) *
              static_cast<size_t>(std::max(0, plot.Height() + 1))) {}

  void Plot(int x, int y) {
    const int cx = x - plot_.left;
    const int cy = y - plot_.top;
    // Points outside the map are drawn every time, as there is no entry to remember them by.
    if (cx < 0 || cy < 0 || cx > plot_.Width() || cy > plot_.Height()) {
      dc_.SetPixel(x, y, colour_);
      return;
    }
    // Row by row: with a plot width of 3 a row has 4 entries, so column 1 of row 2 is entry 9.
    const size_t at =
        static_cast<size_t>(cy) * static_cast<size_t>(plot_.Width() + 1) + static_cast<size_t>(cx);
    if (seen_[at] != 0) return;
    seen_[at] = 1;
    dc_.SetPixel(x, y, colour_);
  }

 private:
  gfx::Canvas& dc_;
  gfx::Rect plot_;
  gfx::Color colour_;
  std::vector<uint8_t> seen_;
};

// A line leaves out its end pixel, so ending at +2 gives arms from -1 to +1, a plus sign three
// pixels wide and high.
void DrawCross(gfx::Canvas& dc, int x, int y, gfx::Color colour) {
  const gfx::Pen old = dc.SelectPen({gfx::PenStyle::kSolid, 1, colour});
  dc.MoveTo(x - 1, y);
  dc.LineTo(x + 2, y);
  dc.MoveTo(x, y - 1);
  dc.LineTo(x, y + 2);
  dc.SelectPen(old);
}

}  // namespace

// RR trend

CRRTrendArea::CRRTrendArea(CViewAreaConfig* config, CZK470Doc* document)
    : CHRVChartArea(config, document, kRRTrendTitle) {}

void CRRTrendArea::DrawData(gfx::Canvas& dc) {
  if (document_ == nullptr) return;
  const int s = ScaleStep();
  const double rate = SampleRate();
  // The axis starts at 200 ms and spans s + 1 seconds. At step 0 it runs from 200 to 1200 ms, with
  // the label 500 at 0.3 of the height and 1000 at 0.8.
  const double span_ms = 1000.0 * (s + 1);
  const int levels = 10 * (s + 1);
  for (int j = 0; j <= levels; ++j) DrawGridLevel(dc, YOfFraction(static_cast<double>(j) / levels));
  for (int value = 500; value <= 1000 * (s + 1); value += 500)
    DrawYLabel(dc, YOfFraction((value - 200) / span_ms), std::to_string(value));

  const TQRSList& beats = document_->GetQRSList();
  const int64_t start = VisibleStartSamples().value();
  const int64_t end = VisibleEndSamples().value();
  const int height = plot_.Height();
  PairFilter filter(*document_);
  PixelPlotter pixels(dc, plot_, kColour);
  for (int i = 0; i + 1 < beats.GetSize(); ++i) {
    // Asked before any test that skips the beat. The window end moves at most one step per call,
    // so leaving out beats before the visible range would make it lag behind and reject good
    // windows.
    const bool accepted = filter.WindowAccepted(i);
    const int64_t a = beats.GetAt(i).GetPosition();
    const int64_t b = beats.GetAt(i + 1).GetPosition();
    if (!accepted || a <= start || a >= end || !filter.BeginsAnalysed(i)) continue;
    if (!IsUsedClass(beats.GetAt(i).GetClass()) || !IsUsedClass(beats.GetAt(i + 1).GetClass())) continue;
    // When a marker is found the episodes are not searched. Their index simply catches up at a
    // later pair.
    if (filter.MarkerBetween(a, b) || filter.InEpisode(a, b)) continue;
    const double rr = static_cast<double>(b - a);
    // The limit is the top of the axis: 1.2 seconds at step 0, the 200 ms offset plus the span of
    // one second.
    if (rr >= (s + 1.2) * rate) continue;
    const int y = plot_.bottom - NearestChartKind((rr - 0.2 * rate) * height / (rate * (s + 1)));
    // Intervals under 200 ms lie below the axis.
    if (y > plot_.bottom) continue;
    pixels.Plot(plot_.left + XOfSample(a), y);
  }
}

// RR difference

CRRDifferenceArea::CRRDifferenceArea(CViewAreaConfig* config, CZK470Doc* document)
    : CHRVChartArea(config, document, kRRDifferenceTitle) {}

void CRRDifferenceArea::DrawData(gfx::Canvas& dc) {
  if (document_ == nullptr) return;
  const int s = ScaleStep();
  // The scale step indexes the table directly, so each step needs an entry there.
  const int f = kHalfRangesMs[s];
  const double rate = SampleRate();
  const int levels = 10 * (s + 1);
  for (int j = 0; j <= levels; ++j) DrawGridLevel(dc, YOfFraction(static_cast<double>(j) / levels));
  const int labels[5] = {-f, -f / 2, 0, f / 2, f};
  for (int k = 0; k < 5; ++k) DrawYLabel(dc, YOfFraction(k / 4.0), std::to_string(labels[k]));

  const TQRSList& beats = document_->GetQRSList();
  const int64_t start = VisibleStartSamples().value();
  const int64_t end = VisibleEndSamples().value();
  const int height = plot_.Height();
  const double limit = DurationSamples(f, rate);
  const int mid = plot_.top + height / 2;
  PairFilter filter(*document_);
  PixelPlotter pixels(dc, plot_, kColour);
  for (int i = 0; i + 1 < beats.GetSize(); ++i) {
    const bool accepted = filter.WindowAccepted(i);
    // The second to last beat has only one interval after it and so no difference.
    if (i + 2 >= beats.GetSize()) continue;
    const int64_t a = beats.GetAt(i).GetPosition();
    const int64_t b = beats.GetAt(i + 1).GetPosition();
    const int64_t c = beats.GetAt(i + 2).GetPosition();
    if (!accepted || a <= start || a >= end || !filter.BeginsAnalysed(i)) continue;
    if (!IsUsedClass(beats.GetAt(i).GetClass()) || !IsUsedClass(beats.GetAt(i + 1).GetClass()) ||
        !IsUsedClass(beats.GetAt(i + 2).GetClass()))
      continue;
    // The pair from b to c is asked again as the first pair of the next beat. That works because
    // asking for it drops only entries lying before b.
    if (filter.MarkerBetween(a, b) || filter.MarkerBetween(b, c)) continue;
    if (filter.InEpisode(a, b) || filter.InEpisode(b, c)) continue;
    // The first interval minus the second, (b - a) - (c - b). An interval of 800 ms followed by
    // one of 780 ms gives +20 ms and lies above the middle line, so shortening points up and
    // lengthening points down.
    const double d = static_cast<double>(2 * b - a - c);
    // Keeps the point strictly inside the half range, so the scaling below cannot carry it past
    // the plot's top or bottom.
    if (d <= -limit || d >= limit) continue;
    pixels.Plot(plot_.left + XOfSample(a), mid - NearestChartKind(d * height * 0.5 / limit));
  }
}

// Segment mean and standard deviation

CRRSegmentMeanArea::CRRSegmentMeanArea(CViewAreaConfig* config, CZK470Doc* document)
    : CHRVChartArea(config, document, kRRSegmentMeanTitle) {}

void CRRSegmentMeanArea::DrawData(gfx::Canvas& dc) {
  if (document_ == nullptr) return;
  const int s = ScaleStep();
  const double rate = SampleRate();
  const double span_ms = 1000.0 * (s + 1);
  const int levels = 10 * (s + 1);
  for (int j = 0; j <= levels; ++j) DrawGridLevel(dc, YOfFraction(static_cast<double>(j) / levels));
  for (int value = 500; value <= 1000 * (s + 1); value += 500)
    DrawYLabel(dc, YOfFraction((value - 200) / span_ms), std::to_string(value));

  const THRVStatistics* statistics = GetStatistics();
  if (statistics == nullptr) return;
  const std::vector<double>& sums = statistics->GetSegmentSums();
  const std::vector<unsigned>& counts = statistics->GetSegmentCounts();
  const int64_t start = VisibleStartSamples().value();
  const int64_t end = VisibleEndSamples().value();
  for (size_t i = 0; i < sums.size() && i < counts.size(); ++i) {
    // A segment is drawn at its end: segment 0 at 300 seconds, segment 1 at 600.
    const double at = rate * static_cast<double>((i + 1) * kWindowSeconds);
    // Segments without intervals have a count of 0 and are skipped before the division.
    if (at <= static_cast<double>(start) || at >= static_cast<double>(end) || counts[i] == 0) continue;
    const double mean = sums[i] / counts[i];
    if (mean >= (s + 1.2) * rate) continue;
    // At 200 samples per second and step 0, a mean of 160 samples is 800 ms and gives (160 - 40) /
    // 200, or 0.6 of the height.
    const int y = plot_.bottom - NearestChartKind((mean - 0.2 * rate) * plot_.Height() / (rate * (s + 1)));
    if (y > plot_.bottom) continue;
    DrawCross(dc, plot_.left + XOfSample(static_cast<int64_t>(at)), y, kColour);
  }
}

CRRSegmentSDArea::CRRSegmentSDArea(CViewAreaConfig* config, CZK470Doc* document)
    : CHRVChartArea(config, document, kRRSegmentSDTitle) {}

void CRRSegmentSDArea::DrawData(gfx::Canvas& dc) {
  if (document_ == nullptr) return;
  const int s = ScaleStep();
  const double rate = SampleRate();
  const int top_ms = (s + 1) * 100;
  for (int value = 0; value <= top_ms; value += 50) {
    const int y = YOfFraction(static_cast<double>(value) / top_ms);
    DrawGridLevel(dc, y);
    DrawYLabel(dc, y, std::to_string(value));
  }

  const THRVStatistics* statistics = GetStatistics();
  if (statistics == nullptr) return;
  const std::vector<double>& sds = statistics->GetSegmentSDs();
  const int64_t start = VisibleStartSamples().value();
  const int64_t end = VisibleEndSamples().value();
  // The same top as top_ms, but in samples, the unit of the deviations. At 200 samples per second
  // and step 0 it is 20, so a deviation of 10 samples lies halfway up, at the label 50.
  const double top = (s + 1) * 0.1 * rate;
  for (size_t i = 0; i < sds.size(); ++i) {
    const double at = rate * static_cast<double>((i + 1) * kWindowSeconds);
    if (at <= static_cast<double>(start) || at >= static_cast<double>(end)) continue;
    // A deviation of zero draws no cross, and one at or above the top is left out, not clamped to
    // the edge.
    if (sds[i] <= 0.0 || sds[i] >= top) continue;
    const int y = plot_.bottom - NearestChartKind(sds[i] * plot_.Height() / top);
    DrawCross(dc, plot_.left + XOfSample(static_cast<int64_t>(at)), y, kColour);
  }
}

// Deviation histogram

CRRDifferenceHistogramArea::CRRDifferenceHistogramArea(CViewAreaConfig* config, CZK470Doc* document)
    : CHRVChartArea(config, document, kRRHistogramTitle, kPlotBottomMargin) {
  jumps_move_cursor_ = false;
  cursor_bottom_extra_ = 1;
}

// The x axis here is a deviation and not time, so hour marks and shaded time windows would have no
// meaning.
void CRRDifferenceHistogramArea::DrawFrame(gfx::Canvas& dc) { DrawChartFrame(dc, false); }

void CRRDifferenceHistogramArea::DrawData(gfx::Canvas& dc) {
  const int y_max = kMaxPercent[ScaleStep()];
  const int range = kDeviationRange[ZoomLevel()];
  const int width = plot_.Width();
  const int height = plot_.Height();
  for (int p = 0; p <= y_max; ++p) {
    const int y = YOfFraction(static_cast<double>(p) / y_max);
    DrawGridLevel(dc, y);
    if (p % 5 == 0) DrawYLabel(dc, y, std::to_string(p));
  }

  CPresetFont fonts;
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(2));
  const gfx::BkMode old_mode = dc.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Pen old_pen = dc.SelectPen({gfx::PenStyle::kSolid, 1, 0x000000});
  for (int u = 0; u <= 2 * range; u += 10) {
    // Multiplying before dividing keeps the precision. With a range of 50, u runs from 0 to 100,
    // and u = 50 lands in the middle under the label 0.
    const int x = plot_.left + width * u / (2 * range);
    Line(dc, x, plot_.bottom, x, plot_.bottom + 5);
    gfx::Rect box{x - 20, plot_.bottom + 6, x + 20, plot_.bottom + 16};
    dc.DrawText(std::to_string(u - range), box, gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtVCenter);
  }
  // The font returned here is dropped on purpose: old_font already holds the one from before both
  // selections.
  dc.SelectFont(*fonts.Select(3));
  gfx::Rect caption{plot_.left, plot_.bottom + 17, plot_.right, plot_.bottom + 35};
  dc.DrawText(platform::LoadString(kRRHistogramCaption), caption,
              gfx::kDtCenter | gfx::kDtSingleLine | gfx::kDtVCenter);
  // The canvas is restored before the return for absent statistics, so both ways out leave it as
  // it was.
  dc.SelectPen(old_pen);
  dc.SetBkMode(old_mode);
  dc.SelectFont(old_font);

  const THRVStatistics* statistics = GetStatistics();
  if (statistics == nullptr) return;
  const auto& longer = statistics->GetLongerHistogram();
  const auto& shorter = statistics->GetShorterHistogram();
  const int centre = plot_.left + width / 2;
  const int half = width / 2;
  const auto bar = [&](int x, double value) {
    // A value above the scale fills the full height. On a scale up to 10 and a height of 200, a
    // value of 3 gives 60 pixels.
    const int h = std::min(height, static_cast<int>(height * value / y_max));
    if (h > 0) dc.FillSolidRect({x, plot_.bottom - h, x + 2, plot_.bottom}, kColour);
  };
  for (int b = 0; b < range; ++b) {
    // Both histograms must hold at least range entries. Longer intervals go right from the centre
    // and shorter ones left. With a half width of 200 and a range of 50, bin 0 of the longer ones
    // starts at the centre and bin 0 of the shorter ones 4 pixels left of it. The b + 1 is what
    // keeps these two from covering each other.
    bar(centre + b * half / range, longer[static_cast<size_t>(b)]);
    bar(centre - (b + 1) * half / range, shorter[static_cast<size_t>(b)]);
  }
}

// The caller owns the new area, while the config and the document are handed on as plain pointers.
// The factories below work the same way.
std::unique_ptr<CViewArea> CRRTrendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRRTrendArea>(this, doc);
}
std::unique_ptr<CViewArea> CRRDifferenceAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRRDifferenceArea>(this, doc);
}
std::unique_ptr<CViewArea> CRRSegmentMeanAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRRSegmentMeanArea>(this, doc);
}
std::unique_ptr<CViewArea> CRRSegmentSDAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRRSegmentSDArea>(this, doc);
}
std::unique_ptr<CViewArea> CRRDifferenceHistogramAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRRDifferenceHistogramArea>(this, doc);
}
