/*
 * Checks the geometry, curves, colours, pacemaker marks and paper of printed ECG strips without
 * rendering them. Drawing goes to a RecordingCanvas, whose items the helpers turn into polylines
 * with their pens, single lines or comments. Expected points combine the strip's own SampleX,
 * ValueY and Baselines with samples read straight from the recording's store, so the geometry
 * tests at the start underpin the later ones. Golden files then pin the complete sequence of
 * drawing calls.
 */
#include "reports/parts/print_ecg_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <variant>
#include <vector>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/ecg_block.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "gfx/recording_canvas.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_grids.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "support/screen_golden.h"
#include "views/ecg_strip_painter.h"

namespace {

using reporttest::PrinterDevice;
using reporttest::ReportPartTest;

// A printed strip starts at a sample: the browsing position (a time) or a bare number does not
// compile there.
template <typename T>
concept PrintsFrom = std::constructible_from<TPrintECGStrip, CZK470Doc*, T, const TPrintECGStrip::Frame&>;
static_assert(PrintsFrom<SamplePos> && !PrintsFrom<Millis> && !PrintsFrom<int32_t>);

constexpr int kMinute = 7500;  // samples at 125 per second
// In mm/s: 175 mm take 60 s, so a rectangle 17500 wide holds exactly 7500 samples.
constexpr double kMinuteSpeed = 175.0 / 60.0;

// The points are those of the PolylineTo alone. A curve's first point is in the MoveTo before it,
// so a curve of 375 samples gives 374 points here.
struct Piece {
  gfx::Pen pen;
  std::vector<gfx::Point> points;
};

// Every PolylineTo with the pen it was drawn with.
std::vector<Piece> PiecesOf(const gfx::RecordingCanvas& dc) {
  std::vector<Piece> pieces;
  gfx::Pen pen;
  for (const gfx::DisplayItem& item : dc.Items()) {
    // The pen stays selected until the next SelectPen, so later polylines inherit it.
    if (const auto* select = std::get_if<gfx::rec::SelectPen>(&item)) pen = select->pen;
    if (const auto* polyline = std::get_if<gfx::rec::PolylineTo>(&item))
      pieces.push_back({pen, polyline->points});
  }
  return pieces;
}

// Lines drawn by MoveTo/LineTo pairs.
std::vector<std::pair<gfx::Point, gfx::Point>> LinesOf(const gfx::RecordingCanvas& dc) {
  std::vector<std::pair<gfx::Point, gfx::Point>> lines;
  // Follows the current point, so that chained LineTo calls each get their true start. Polylines
  // do not update it; a line after one needs its own MoveTo to be reported correctly.
  gfx::Point at;
  for (const gfx::DisplayItem& item : dc.Items()) {
    if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) at = move->to;
    if (const auto* line = std::get_if<gfx::rec::LineTo>(&item)) {
      lines.emplace_back(at, line->to);
      at = line->to;
    }
  }
  return lines;
}

// Comment items carry the grid markers, which lets a test tell a marker from drawn lines.
std::vector<std::string> CommentsOf(const gfx::RecordingCanvas& dc) {
  std::vector<std::string> comments;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* comment = std::get_if<gfx::rec::Comment>(&item)) comments.push_back(comment->text);
  return comments;
}

class PrintECGStripTest : public ReportPartTest {
 protected:
  void SetUp() override {
    ReportPartTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenRecording(6));
    // The tests index channels 0 and 1 and expect two curves, so another channel count has to stop
    // them here.
    ASSERT_EQ(document::Context().g_RecordingChannels.count, 2);
  }

  // The store's sample of a channel position at a sample position.
  int StoreSample(int channel, int position) {
    // Strips count channels by their place in the recording, while the store wants the recorder's
    // own number; this table translates.
    const int recorder_channel =
        document::Context().g_RecordingChannels.channels[static_cast<size_t>(channel)];
    // Splits the position into a minute and an index within it: 22400 is minute 2, sample 7400.
    // The read can change the store's cached minute, which one test below watches.
    auto block = doc_->GetRawECGData()->GetChannelMinute(recorder_channel, position / kMinute);
    return block->samples[static_cast<size_t>(position % kMinute)];
  }

  // Replaces the recording's beats, so the pieces of a curve depend on the given list alone. An
  // empty list leaves every curve in one piece.
  void PlantBeats(std::initializer_list<TQRSComplex> beats) {
    doc_->GetQRSList().RemoveAll();
    for (const TQRSComplex& beat : beats) doc_->GetQRSList().Append(beat);
  }

  // Clears the recording's events first, so no pacemaker event of its own can add a mark.
  void PlantEvents(std::initializer_list<TEvent> events) {
    doc_->GetEventList().RemoveAll();
    for (const TEvent& event : events) doc_->GetEventList().Append(event);
  }

  // Items pile up on a canvas, so this one serves tests that draw once; tests that loop over cases
  // make a new canvas for each.
  gfx::RecordingCanvas dc_{PrinterDevice()};
};

// Geometry

TEST_F(PrintECGStripTest, WindowLengthFollowsWidthAndSpeed) {
  struct Case {
    const char* name;
    int width;
    double speed;
    int want_samples;
  };
  // The length is width / 100 / speed * 125: 18500 at 25 mm/s is 7.4 s, or 925 samples. At 1 mm/s,
  // 17500 would need 21875 samples, so the limit applies.
  const Case kCases[] = {
      {"one minute of full disclosure", 17500, kMinuteSpeed, 7500},
      {"strip at 25 mm/s", 18500, 25.0, 925},
      {"strip at 12.5 mm/s", 18500, 12.5, 1850},
      {"longer than a minute is clipped", 17500, 1.0, TPrintECGStrip::kMaxPoints},
      {"empty rectangle", 0, 25.0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TPrintECGStrip strip(doc_.get(), SamplePos(0),
                               {.page_rect = {1000, -2000, 1000 + c.width, -7000},
                                .speed_mm_s = c.speed,
                                .gain_mm_mv = 10.0,
                                .spread = 0});
    EXPECT_EQ(strip.WindowSamples(), c.want_samples);
  }
  const TPrintECGStrip strip(
      doc_.get(), SamplePos(0),
      {.page_rect = {1000, -2000, 19500, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 0});
  EXPECT_EQ(strip.SampleX(125), 1000 + 2500);         // one second at 25 mm/s
  // 200 store units make 1 mV, and a positive value raises y, because y grows towards the top of
  // the page.
  EXPECT_EQ(strip.ValueY(-3000, 200), -3000 + 1000);  // 1 mV at 10 mm/mV
}

// A spread moves the first baseline down and the second up by the same amount: with 300, -3250
// becomes -3550 and -5750 becomes -5450. The middle flag puts both halfway down, at -2000 - 2500 =
// -4500.
TEST_F(PrintECGStripTest, SpreadMovesTheFirstTwoBaselinesTogether) {
  struct Case {
    const char* name;
    int spread;
    bool middle;
    int want0;
    int want1;
  };
  // Rectangle from y -2000 down to -7000: a quarter and three quarters of 50 mm down.
  constexpr Case kCases[] = {
      {"even", 0, false, -3250, -5750},
      {"spread 300", 300, false, -3550, -5450},
      {"middle", -1, true, -4500, -4500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TPrintECGStrip strip(doc_.get(), SamplePos(0),
                               {.page_rect = {1000, -2000, 19500, -7000},
                                .speed_mm_s = 25.0,
                                .gain_mm_mv = 10.0,
                                .spread = c.spread});
    const std::array<int, 3> baselines = strip.Baselines(c.middle);
    EXPECT_EQ(baselines[0], c.want0);
    EXPECT_EQ(baselines[1], c.want1);
  }
  const TPrintECGStrip strip(
      doc_.get(), SamplePos(0),
      {.page_rect = {1000, -2000, 19500, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300});
  const std::array<int, 3> spread = strip.Baselines(false);
  // The gap shrinks from 2500 to 1900, which is twice the spread because both baselines move.
  EXPECT_EQ((-3250 - -5750) - (spread[0] - spread[1]), 600);  // 6 mm closer
}

// Full drawing

TEST_F(PrintECGStripTest, PointsAcrossAMinuteBoundaryAreTheStoresSamples) {
  // Starts in the last second of minute 2 and runs 2 s into minute 3.
  const int start = 3 * kMinute - 100;
  // Beats would split the curves into coloured pieces and upset the one-piece-per-channel
  // comparison.
  PlantBeats({});
  TPrintECGStrip strip(
      doc_.get(), SamplePos(start),
      {.page_rect = {1000, -2000, 8500, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300});
  strip.Draw(dc_, info_);
  ASSERT_EQ(strip.WindowSamples(), 375);
  EXPECT_EQ(strip.LoadedMinutes(0), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(strip.LoadedMinutes(1), (std::vector<int32_t>{2, 3}));

  const std::array<int, 3> baselines = strip.Baselines(false);
  const std::vector<Piece> pieces = PiecesOf(dc_);
  ASSERT_EQ(pieces.size(), 2U);  // no beats: one piece per channel
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    const std::vector<gfx::Point>& points = pieces[static_cast<size_t>(channel)].points;
    ASSERT_EQ(points.size(), 374U);  // after the MoveTo to the first point
    // Starts at 1 because sample 0 went into the MoveTo; sample k is therefore at index k - 1.
    for (int k = 1; k < 375; ++k) {
      const gfx::Point want{strip.SampleX(k), strip.ValueY(baselines[static_cast<size_t>(channel)],
                                                           StoreSample(channel, start + k))};
      ASSERT_EQ(points[static_cast<size_t>(k - 1)], want) << "sample " << k;
    }
  }
}

TEST_F(PrintECGStripTest, LoadsOnlyTheWindowsMinutesAndNothingPastTheEnd) {
  struct Case {
    const char* name;
    int start;
    std::vector<int32_t> want;
  };
  const Case kCases[] = {
      {"a whole minute", 3 * kMinute, {3}},   {"inside one minute", 4 * kMinute + 1000, {4}},
      {"the last minute", 5 * kMinute, {5}},  {"past the end", 6 * kMinute, {}},
      {"far past the end", 60 * kMinute, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Leave the store at minute 0 so that a read would show.
    (void)doc_->GetRawECGData()->GetChannelMinute(0, 0);
    gfx::RecordingCanvas dc(PrinterDevice());
    // From the start of a minute the full width ends on that minute's last sample, so loading the
    // following minute would show up as an extra entry. The start inside a minute gets 10 mm,
    // about 428 samples, and stays within it.
    const int width = c.start % kMinute == 0 ? 17500 : 1000;
    TPrintECGStrip strip(doc_.get(), SamplePos(c.start),
                         {.page_rect = {1000, -2000, 1000 + width, -3000},
                          .speed_mm_s = kMinuteSpeed,
                          .gain_mm_mv = 3.0,
                          .spread = 50});
    strip.DrawCompressed(dc, info_, 2);
    EXPECT_EQ(strip.LoadedMinutes(0), c.want);
    if (c.want.empty()) {
      // The cached minute is still the 0 set above, which shows that a window past the end reads
      // nothing from the store, not merely that it draws nothing.
      EXPECT_EQ(doc_->GetRawECGData()->GetCachedMinute(), 0);
      EXPECT_TRUE(dc.Items().empty());
      // Full drawing has to leave the same canvas empty too.
      strip.Draw(dc, info_);
      EXPECT_TRUE(dc.Items().empty());
    }
  }
}

TEST_F(PrintECGStripTest, BeatsAreDrawnInTheirClassColours) {
  const int s = 2 * kMinute;
  // Half width 15 samples; the two beats at one sample must not disturb the pieces.
  PlantBeats({{s - 200, kClassNormal},
              {s + 50, kClassNormal},
              {s + 120, kClassVES},
              {s + 120, kClassVES},
              {s + 400, kClassNormal},
              {s + 900, kClassVES}});
  const gfx::Color normal =
      CECGStripPainter::kDisplayColours[static_cast<size_t>(doc_->GetSettings().Color(1))];
  const gfx::Color ventricular =
      CECGStripPainter::kDisplayColours[static_cast<size_t>(doc_->GetSettings().Color(15))];
  // With equal colours, a ventricular piece drawn as normal would go unnoticed.
  ASSERT_NE(normal, ventricular);
  struct Case {
    const char* name;
    bool monochrome;
    gfx::Color want_v;
  };
  const Case kCases[] = {{"colour", false, ventricular}, {"monochrome", true, 0x000000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMonochromePrinting(c.monochrome);
    const gfx::Color want_n = c.monochrome ? 0x000000 : normal;
    gfx::RecordingCanvas dc(PrinterDevice());
    // An unusual pen that no strip selects, so finding it again after Draw shows that the previous
    // pen was restored.
    const gfx::Pen before{gfx::PenStyle::kDot, 3, 0x123456};
    dc.SelectPen(before);
    // 200 samples from s.
    TPrintECGStrip strip(
        doc_.get(), SamplePos(s),
        {.page_rect = {1000, -2000, 5000, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300});
    strip.Draw(dc, info_);
    EXPECT_EQ(dc.GetPen(), before);
    const std::vector<Piece> pieces = PiecesOf(dc);
    // Per channel: normal to 35, N to 65, normal to 105, V to 135, normal to the end (199).
    struct Want {
      gfx::Color colour;
      int last;
    };
    // A beat's piece runs 15 samples either side of it: 50 gives 35 to 65, and 120 gives 105 to
    // 135. The curve is split at these bounds even where the colour stays the same. Beats at -200,
    // 400 and 900 are too far from the 200-sample window to colour it.
    const Want kWant[] = {{want_n, 35}, {want_n, 65}, {want_n, 105}, {c.want_v, 135}, {want_n, 199}};
    ASSERT_EQ(pieces.size(), 10U);
    for (size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      // Both channels repeat the same five pieces, one channel after the other, so the remainder
      // picks the expected piece.
      const Want& want = kWant[i % 5];
      EXPECT_EQ(pieces[i].pen, (gfx::Pen{gfx::PenStyle::kSolid, 16, want.colour}));
      EXPECT_EQ(pieces[i].points.back().x, strip.SampleX(want.last));
    }
  }
}

TEST_F(PrintECGStripTest, PacemakerSpikesGetAOneMillivoltMark) {
  const int s = 2 * kMinute;
  PlantBeats({});
  // Three of these must leave no mark: one spike lies before the window, one lies beyond its 200
  // samples, and the marker event inside it is of another class.
  PlantEvents({{s - 10, s - 10, kClassPaceMaker},
               {s + 80, s + 80, kClassPaceMaker},
               {s + 90, s + 150, kClassMarker},
               {s + 300, s + 300, kClassPaceMaker}});
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    gfx::RecordingCanvas dc(PrinterDevice());
    TPrintECGStrip strip(
        doc_.get(), SamplePos(s),
        {.page_rect = {1000, -2000, 5000, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300});
    if (compressed) {
      strip.DrawCompressed(dc, info_, 2);
    } else {
      strip.Draw(dc, info_);
    }
    // Only the spike inside the window, on the last channel's curve, 1 mV (1000) high.
    const auto lines = LinesOf(dc);
    ASSERT_EQ(lines.size(), 1U);
    const auto& points = strip.Points();
    // Takes the first curve point at or after sample 80, because a compressed curve need not have
    // a point at that very sample.
    const auto at = std::find_if(points.begin(), points.end(),
                                 [&](const gfx::Point& p) { return p.x >= strip.SampleX(80); });
    ASSERT_NE(at, points.end());
    EXPECT_EQ(lines[0].first, *at);
    // The same x and a larger y make the mark a vertical line rising from the curve.
    EXPECT_EQ(lines[0].second, (gfx::Point{at->x, at->y + 1000}));
  }
}

// Compressed drawing

TEST_F(PrintECGStripTest, CompressedStripAlternatesBetweenTheExtremesOfItsSteps) {
  // The window runs from sample 5500 to 12999, so the compressed curve is also tested across a
  // minute boundary.
  const int s = kMinute - 2000;
  TPrintECGStrip strip(doc_.get(), SamplePos(s),
                       {.page_rect = {1000, -2000, 18500, -2766},
                        .speed_mm_s = kMinuteSpeed,
                        .gain_mm_mv = 3.0,
                        .spread = 50});
  strip.DrawCompressed(dc_, info_, 2);
  ASSERT_EQ(strip.WindowSamples(), 7500);
  const std::array<int, 3> baselines = strip.Baselines(false);
  const std::vector<Piece> pieces = PiecesOf(dc_);
  ASSERT_EQ(pieces.size(), 2U);
  EXPECT_EQ(pieces[0].pen, (gfx::Pen{gfx::PenStyle::kSolid, 6, 0x000000}));
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    // What the curve must show: the extremes of each step, the newer one first.
    std::vector<int> want;
    // The two extremes carry over from step to step and begin at 0, not at the first sample, so
    // the first value can be 0.
    int low = 0;
    int high = 0;
    bool high_last = false;
    // The first five samples are skipped. r runs from 5 to 7495, which gives 1499 values per
    // channel.
    for (int r = 5; r < 7500; r += 5) {
      for (int j = 0; j < 5; ++j) {
        const int v = StoreSample(channel, s + r + j);
        if (v < low) low = v, high_last = false;
        if (v > high) high = v, high_last = true;
      }
      // If the high was set last, the low goes out and is raised to the high; otherwise the high
      // goes out and drops to the low. With low -3 and a newer high 8, -3 goes out and both become
      // 8. If the next step falls to 2, 8 goes out and both become 2.
      want.push_back(high_last ? std::exchange(low, high) : std::exchange(high, low));
    }
    const std::vector<gfx::Point>& points = pieces[static_cast<size_t>(channel)].points;
    ASSERT_EQ(points.size() + 1, want.size());  // the first drawn point is the MoveTo
    for (size_t i = 1; i < want.size(); ++i) {
      // want[0] belongs to r = 5 and was drawn by the MoveTo, so want[1] belongs to r = 10.
      const int r = 5 * static_cast<int>(i + 1);
      ASSERT_EQ(points[i - 1], (gfx::Point{strip.SampleX(r),
                                           strip.ValueY(baselines[static_cast<size_t>(channel)], want[i])}))
          << "r " << r;
    }
  }
}

TEST_F(PrintECGStripTest, CompressedChannelChoiceAndLeadIn) {
  struct Case {
    const char* name;
    int start;
    int spread;
    int channels;
    std::vector<int> want_baselines;  // of the drawn curves, in order
    // The first step drawn, as an offset from the start. With a start of -12, r = 10 would be
    // position -2, before the recording; r = 15 is position 3 and the first that holds data.
    int want_first_r;
  };
  // Rectangle -2000..-2766: evenly spaced at -2191 and -2574, middle -2383.
  const Case kCases[] = {
      {"first channel", 0, 0, 0, {-2191}, 5},
      {"second channel", 0, 0, 1, {-2574}, 5},
      {"both", 0, 0, 2, {-2191, -2574}, 5},
      {"all of the recording", 0, 0, 9, {-2191, -2574}, 5},
      {"both on the middle line", 0, -1, 2, {-2383, -2383}, 5},
      {"lead-in of 12 samples", -12, 0, 0, {-2191}, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    gfx::RecordingCanvas dc(PrinterDevice());
    TPrintECGStrip strip(doc_.get(), SamplePos(c.start),
                         {.page_rect = {1000, -2000, 2000, -2766},
                          .speed_mm_s = kMinuteSpeed,
                          .gain_mm_mv = 0.0,
                          .spread = c.spread});
    // 0 and 1 choose a single channel, 2 draws both, and a number above the channels present, such
    // as 9, draws all there are.
    strip.DrawCompressed(dc, info_, c.channels);
    // Gain 0 lays every point on its baseline.
    std::vector<int> baselines;
    std::vector<int> first_x;
    // Keeps the start of each curve, since the polyline itself lacks it; its y is the baseline and
    // its x the first step.
    gfx::Point moved;
    for (const gfx::DisplayItem& item : dc.Items()) {
      if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) moved = move->to;
      if (const auto* polyline = std::get_if<gfx::rec::PolylineTo>(&item)) {
        baselines.push_back(moved.y);
        first_x.push_back(moved.x);
        for (const gfx::Point& p : polyline->points) EXPECT_EQ(p.y, moved.y);
      }
    }
    EXPECT_EQ(baselines, c.want_baselines);
    for (const int x : first_x) EXPECT_EQ(x, strip.SampleX(c.want_first_r));
  }
}

// Paper

TEST_F(PrintECGStripTest, GridsDrawLinesOnPaperAndOnlyMarkersInAPdf) {
  struct Case {
    const char* name;
    bool pdf;
  };
  constexpr Case kCases[] = {{"paper", false}, {"pdf", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The recording state has to be on before the grids draw, because it decides between lines and
    // a marker.
    if (c.pdf) BeginEmfRecording();
    gfx::RecordingCanvas mm(PrinterDevice());
    TPrintECGGrid(1000, -2000, 4000, -4000, 0).Draw(mm, info_);
    gfx::RecordingCanvas dots(PrinterDevice());
    TPrintDotGrid(1000, -2000, 1500, -2300).Draw(dots, info_);
    if (c.pdf) {
      // Ended before the checks, so that a failing one cannot leave the recording on.
      EndEmfRecording();
      EXPECT_EQ(mm.Lines(), (std::vector<std::string>{"Comment \"MMGRID,1000,-2000,4000,-4000\""}));
      EXPECT_EQ(CommentsOf(mm), (std::vector<std::string>{"MMGRID,1000,-2000,4000,-4000"}));
      EXPECT_EQ(CommentsOf(dots), (std::vector<std::string>{"BGGRID,1000,-2000,1500,-2300"}));
      // A single item proves that the marker replaces the lines and is not added to them.
      EXPECT_EQ(mm.Items().size(), 1U);
      EXPECT_EQ(dots.Items().size(), 1U);
      continue;
    }
    testsupport::ExpectScreenGolden("reports", "print_ecg_grid", mm.Lines());
    testsupport::ExpectScreenGolden("reports", "print_dot_grid", dots.Lines());
    EXPECT_TRUE(CommentsOf(mm).empty());
  }
}

TEST_F(PrintECGStripTest, EcgGridWithoutSmallGridKeepsLinesAndDottedLines) {
  gfx::RecordingCanvas with(PrinterDevice());
  TPrintECGGrid(1000, -2000, 4000, -4000, 0).Draw(with, info_);
  gfx::RecordingCanvas without(PrinterDevice());
  // The last argument 1 drops the millimetre dots. Of 30 columns 6 fall on 5 mm positions, and of
  // 20 rows 4 do, leaving 24 x 16 = 384 dots, each recorded as one line.
  TPrintECGGrid(1000, -2000, 4000, -4000, 1).Draw(without, info_);
  const auto lines_with = LinesOf(with);
  const auto lines_without = LinesOf(without);
  // 30 x 20 mm: 24 x 16 millimetre dots outside the 5 and 10 mm lines.
  EXPECT_EQ(lines_with.size() - lines_without.size(), 24U * 16U);
  // 10 mm lines: two vertical, one horizontal; dotted: 59 ticks on y -2500 and -3500, 39 on x 1500,
  // 2500 and 3500.
  EXPECT_EQ(lines_without.size(), 3U + 2U * 59U + 3U * 39U);
  // The ticks counted above are 0.5 mm apart: 30 mm has 59 inside its edges and 20 mm has 39. The
  // bounds here let x reach the edges 1000 and 4000 themselves, but not pass them.
  for (const auto& [from, to] : lines_without) {
    EXPECT_GT(std::min(from.x, to.x), 1000 - 1);
    EXPECT_LT(std::max(from.x, to.x), 4000 + 1);
  }
}

// Golden pictures of the drawing calls

TEST_F(PrintECGStripTest, StripsGolden) {
  const int s = 2 * kMinute;
  // The normal and ventricular beats and the spike at 80 bring colour changes and a pacemaker mark
  // into the golden text. The beat at 400 is beyond the 200 samples of the full strip.
  PlantBeats({{s + 50, kClassNormal}, {s + 120, kClassVES}, {s + 400, kClassNormal}});
  PlantEvents({{s + 80, s + 80, kClassPaceMaker}});
  {
    gfx::RecordingCanvas dc(PrinterDevice());
    TPrintECGStrip strip(
        doc_.get(), SamplePos(s),
        {.page_rect = {1000, -2000, 5000, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300});
    strip.Draw(dc, info_);
    testsupport::ExpectScreenGolden("reports", "print_ecg_strip_full", dc.Lines());
  }
  {
    gfx::RecordingCanvas dc(PrinterDevice());
    // At this speed 40 mm covers about 1714 samples, so the compressed picture reaches well past
    // the beat at 400.
    TPrintECGStrip strip(doc_.get(), SamplePos(s),
                         {.page_rect = {1000, -2000, 5000, -2766},
                          .speed_mm_s = kMinuteSpeed,
                          .gain_mm_mv = 3.0,
                          .spread = 50});
    strip.DrawCompressed(dc, info_, 2);
    testsupport::ExpectScreenGolden("reports", "print_ecg_strip_compressed", dc.Lines());
  }
}

}  // namespace
