/*
 * Exercises the running ECG trace: how samples become pixel columns, how flagged samples become
 * ticks, how the sweep wraps at the right edge, and how the strip ahead of it is erased. The
 * fixture builds a document, a layout and a headless view, and each test calls Build before it
 * touches a sweep. Feed then plays the data source, and the tests read the sweep's position and
 * points or the drawing operations recorded for the view. The scale used throughout is 75 columns
 * a second for 125 samples a second, and 30 pixels for 1 mV at the starting amplitude.
 */
#include "views/online_ecg_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "platform/clock.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "views/area_messages.h"
#include "views/pixel_grid.h"
#include "views/view_test_fixture.h"

namespace {

// The online screen in small: a grid under two sweeps (channels 0 and 1, one above the other)
// in a headless view of the given width and 400 pixels height, fed as the recorder area feeds it.
class SweepTest : public testing::Test {
 protected:
  // Can be called again within a test to start from column 0. The view is released first, because
  // it was given plain pointers to the layout list and the document.
  void Build(int width) {
    view_.reset();
    list_.reset();
    doc_.reset();
    platform::ResetProcessState();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    auto layout = std::make_unique<CViewConfiguration>(1, 1, 1);
    layout->AddChild(std::make_unique<CPixelGridConfig>(CPosition{}, gfx::Size{100, 100},
                                                        gfx::Size{1000, 1000}, 0xC0C0C0, 10, 10));
    // The last argument is the channel. A share of 500 in height gives each sweep 200 of the 400
    // rows.
    layout->AddChild(std::make_unique<COnlineECGAreaConfig>(CPosition{}, gfx::Size{100, 100},
                                                            gfx::Size{1000, 500}, true, 0));
    // Hangs on child 1, the first sweep, at its bottom edge: the grid is child 0, so the sweep of
    // channel 0 has index 1. This puts the top of the second sweep at 200.
    layout->AddChild(std::make_unique<COnlineECGAreaConfig>(CPosition{{}, {1, 1, 0}}, gfx::Size{100, 100},
                                                            gfx::Size{1000, 500}, true, 1));
    list_ = std::make_unique<CViewConfigurations>();
    list_->Add(std::move(layout));
    view_ = std::make_unique<viewstest::TestView>(doc_.get(), list_.get(), &log_);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, width, 400}, win::kWsVisible));
    for (int channel = 0; channel < 2; ++channel) {
      CViewArea* found = nullptr;
      // The areas are made with the view, so the search comes after Create. Only the sweep showing
      // this channel answers, and it stores its own address through the pointer.
      list_->GetAt(0)->BroadcastUntilHandled(areamsg::kFindSweepArea, static_cast<win::WParam>(channel),
                                             reinterpret_cast<win::LParam>(&found));
      areas_[static_cast<size_t>(channel)] = dynamic_cast<COnlineECGArea*>(found);
      ASSERT_NE(areas_[static_cast<size_t>(channel)], nullptr) << channel;
    }
  }
  void TearDown() override {
    view_.reset();
    list_.reset();
    doc_.reset();
    platform::ResetProcessState();
  }

  // One batch for both channels: first every area erases ahead, then each takes its samples.
  std::vector<int> Feed(const std::vector<int32_t>& samples) {
    // With all the erasing done first, no erase of this batch can wipe out samples of it. The
    // strip erased for the first sweep reaches row 202, two rows into the second one.
    for (COnlineECGArea* area : areas_) area->EraseAhead(static_cast<int>(samples.size()));
    std::vector<int> used;
    for (int channel = 0; channel < 2; ++channel)
      used.push_back(areas_[static_cast<size_t>(channel)]->AddSamples(samples, channel));
    // How many samples each channel took, which may be fewer than were offered. The rest is not
    // kept by the area.
    return used;
  }

  // The polylines drawn on the view's client canvases since its last paint.
  std::vector<std::vector<gfx::Point>> ClientPolylines() const {
    std::vector<std::vector<gfx::Point>> lines;
    const win::WindowSystem::Record* record = win::Windows().RecordOf(*view_);
    // No record for the view means that nothing was drawn, so the list stays empty.
    if (record == nullptr) return lines;
    for (const auto& canvas : record->client) {
      for (const gfx::DisplayItem& item : canvas->Items()) {
        if (const auto* line = std::get_if<gfx::rec::Polyline>(&item)) lines.push_back(line->points);
      }
    }
    return lines;
  }

  COnlineECGArea& Sweep(int channel) { return *areas_[static_cast<size_t>(channel)]; }

  viewstest::EventLog log_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  std::unique_ptr<CZK470Doc> doc_;
  std::unique_ptr<CViewConfigurations> list_;
  std::unique_ptr<viewstest::TestView> view_;
  // Not owned: the areas belong to the layout tree, and Build looks them up anew each time.
  std::array<COnlineECGArea*, 2> areas_{};
};

TEST_F(SweepTest, AtTwentyFiveMmPerSecondColumnsTakeOneOrTwoSamplesAndShortBatchesWait) {
  Build(1000);
  ASSERT_EQ(Sweep(0).GetPixelsPerSecond(), 75.0);
  ASSERT_NE(Sweep(0).GetGridArea(), nullptr);
  EXPECT_EQ(Sweep(1).GetRect(), (gfx::Rect{0, 200, 1000, 400}));
  // 125 / 75 = 1.67 samples a column: 1, 2, 2, 1, 2, 2, ... with the fraction carried.
  struct Batch {
    const char* name;
    int samples;
    int want_used;
    int want_sweep;
  };
  // The batches run on one sweep in this order, and each position builds on the one before. After
  // 1 + 2 samples the next three columns take 1 + 2 + 2 = 5, and a full second adds 75 columns: 5
  // + 75 = 80. The refused sample is not remembered, as the batch after it still needs two samples
  // for column 1.
  constexpr Batch kBatches[] = {
      {"one sample fills the first column", 1, 1, 1},
      {"one more is too short for the next column: nothing used", 1, 0, 1},
      {"two fill it", 2, 2, 2},
      {"five samples, three columns", 5, 5, 5},
      {"one second, 75 columns", 125, 125, 80},
  };
  for (const Batch& b : kBatches) {
    SCOPED_TRACE(b.name);
    const std::vector<int> used = Feed(std::vector<int32_t>(static_cast<size_t>(b.samples), 0));
    EXPECT_EQ(used, (std::vector<int>{b.want_used, b.want_used}));
    EXPECT_EQ(Sweep(0).GetSweepPos(), b.want_sweep);
    EXPECT_EQ(Sweep(1).GetSweepPos(), b.want_sweep);
  }
}

TEST_F(SweepTest, TheFirstColumnShowsItsOwnSamplesNotAStartValue) {
  Build(1000);
  // 1 mV = 30 pixels at 10 mm/mV; one unit is 5 microvolts; larger values are drawn lower.
  struct Case {
    const char* name;
    std::vector<int32_t> samples;
    int want_offset;  // of column 0 from the baseline
  };
  // -3000 units are -15 mV, or -450 pixels; 200 units are 1 mV, or 30 pixels. An extreme search
  // that began at 0 would lose the first of these. In the last case column 0 takes only the 100,
  // which is 0.5 mV or 15 pixels.
  const Case kCases[] = {
      {"all below 2048", {-3000}, -450},
      {"small positive", {200}, 30},
      {"a rise: the first extreme shows", {100, 300}, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new sweep for each case, since the check reads column 0.
    Build(1000);
    Feed(c.samples);
    EXPECT_EQ(Sweep(0).GetPoints()[0].y - Sweep(0).GetBaseline(), c.want_offset);
  }
}

TEST_F(SweepTest, AFlaggedSampleTicksTheNextColumn) {
  struct Sample {
    int32_t raw;
    bool flagged;
    int32_t value;
  };
  // Bit 30 carries the flag by differing from the sign bit. In a plain 5 both are 0 and in a plain
  // -5 both are 1; 0xBFFFFFFB is -5 with bit 30 cleared. Restoring sets bit 30 equal to the sign
  // bit again, so this works only for values that fit in 31 bits.
  constexpr Sample kSamples[] = {
      {5, false, 5},
      {5 | (1 << 30), true, 5},
      {-5, false, -5},
      {static_cast<int32_t>(0xBFFFFFFBu), true, -5},
  };
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.raw);
    EXPECT_EQ(COnlineECGArea::IsFlagged(s.raw), s.flagged);
    EXPECT_EQ(COnlineECGArea::Restore(s.raw), s.value);
  }

  Build(1000);
  // Columns take samples {0}, {1, 2}, {3, 4}: the flag in sample 2 belongs to column 1.
  Feed({0, 0, 100 | (1 << 30), 0, 0});
  EXPECT_FALSE(Sweep(0).IsMarked(1));
  EXPECT_TRUE(Sweep(0).IsMarked(2));
  EXPECT_FALSE(Sweep(0).IsMarked(3));
  // Column 1 shows its group's first extreme (0); the flagged 100, restored, starts column 2.
  EXPECT_EQ(Sweep(0).GetPoints()[1].y - Sweep(0).GetBaseline(), 0);
  // Samples 3 and 4 are 0, so the 15 pixels can only come from the carried 100: 0.5 mV at 30
  // pixels per mV.
  EXPECT_EQ(Sweep(0).GetPoints()[2].y - Sweep(0).GetBaseline(), 15);
  // The tick: from the trace at column 2 up by 1 mV, in the pacemaker colour.
  gfx::RecordingCanvas canvas;
  // Draws the stored columns once more on a separate canvas, which keeps the recorded lines apart
  // from those of the incremental drawing during Feed.
  Sweep(0).Draw(canvas, Sweep(0).GetRect());
  const std::vector<std::string> lines = canvas.Lines();
  const int y = Sweep(0).GetPoints()[2].y;
  bool found = false;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The two operations must follow each other directly, as LineTo starts where MoveTo left the
    // pen. Up means a smaller y, so 1 mV is y - 30.
    if (lines[i] == "MoveTo 2," + std::to_string(y) && lines[i + 1] == "LineTo 2," + std::to_string(y - 30))
      found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(SweepTest, WrappingDrawsToTheRightEdgeThenGoesOnFromZeroWithoutALineAcross) {
  Build(300);
  // 300 columns hold 500 samples; 520 wrap and write 12 more columns.
  const std::vector<int> used = Feed(std::vector<int32_t>(520, 0));
  EXPECT_EQ(used[0], 520);
  // 520 samples make 520 * 75 / 125 = 312 columns, and 312 - 300 = 12.
  EXPECT_EQ(Sweep(0).GetSweepPos(), 12);
  const std::vector<std::vector<gfx::Point>> lines = ClientPolylines();
  ASSERT_FALSE(lines.empty());
  bool reached_edge = false;
  bool restarted = false;
  for (const std::vector<gfx::Point>& line : lines) {
    // Each point must lie exactly one column after the last. A polyline carried on across the wrap
    // would jump from 299 back to 0 and fail here.
    for (size_t i = 1; i < line.size(); ++i)
      ASSERT_EQ(line[i].x, line[i - 1].x + 1) << "a line across the area";
    if (line.back().x == 299) reached_edge = true;
    // The 12 columns after the wrap are a polyline of their own, from 0 to 11.
    if (line.front().x == 0 && line.back().x == 11) restarted = true;
  }
  EXPECT_TRUE(reached_edge);
  EXPECT_TRUE(restarted);
}

TEST_F(SweepTest, AWideScreenSweepsItsWholeWidth) {
  // A 4K screen is wider than any fixed column table.
  Build(3840);
  ASSERT_EQ(Sweep(0).GetPoints().size(), 3840u);
  const std::vector<int> used = Feed(std::vector<int32_t>(6500, 40));
  EXPECT_EQ(used[0], 6500);
  // 6500 samples make 3900 columns, so the sweep wraps once and stands at 60.
  EXPECT_EQ(Sweep(0).GetSweepPos(), 6500 * 75 / 125 - 3840);
  // The last column before the wrap: 40 units are 0.2 mV, or 6 pixels.
  EXPECT_EQ(Sweep(0).GetPoints()[3839].y - Sweep(0).GetBaseline(), 6);
}

TEST_F(SweepTest, AmplitudeStepsRescaleTheTraceAroundTheBaseline) {
  Build(1000);
  Feed({-3000});
  const int base = Sweep(0).GetBaseline();
  // Points already drawn are rescaled as well, so the column filled before the message moves from
  // -450 to -900 without new samples.
  EXPECT_EQ(Sweep(0).OnMessage(COnlineECGArea::kAmplitudeDoubled, 0, 0), 1);
  EXPECT_EQ(Sweep(0).GetPoints()[0].y - base, -900);
  EXPECT_EQ(Sweep(0).OnMessage(COnlineECGArea::kAmplitudeHalved, 0, 0), 1);
  EXPECT_EQ(Sweep(0).GetPoints()[0].y - base, -450);
  // The settings sheet stepping the index to 0 halves, back to 1 doubles; no change, nothing.
  doc_->GetSettings().SetInt(SettingKey::kResRealTimeAmplitude, 0);
  // The settings reach the sweep through the document's notification, not through a direct call.
  // One step down halves the scale from 30 to 15 pixels per mV.
  doc_->UpdateAllViews(nullptr, hint::kDisplaySettings);
  EXPECT_EQ(Sweep(0).GetPoints()[0].y - base, -225);
  EXPECT_EQ(Sweep(0).GetPixelsPerMV(), 15.0);
  // The same notification with an unchanged index. The area has to compare with the index it last
  // used, or each settings update would halve the trace again.
  doc_->UpdateAllViews(nullptr, hint::kDisplaySettings);
  EXPECT_EQ(Sweep(0).GetPoints()[0].y - base, -225);
  // Another channel's query is not answered by this area.
  CViewArea* found = nullptr;
  // The area shows channel 0 and is asked for 1. Returning 0 lets a search go on to the next area,
  // and the caller's pointer stays untouched.
  EXPECT_EQ(Sweep(0).OnMessage(areamsg::kFindSweepArea, 1, reinterpret_cast<win::LParam>(&found)), 0);
  EXPECT_EQ(found, nullptr);
}

TEST_F(SweepTest, ErasingAheadRepaintsTheGridAcrossTheWrap) {
  Build(300);
  Feed(std::vector<int32_t>(490, 0));
  // 490 samples make 490 * 75 / 125 = 294 columns, which leaves 6 before the right edge.
  ASSERT_EQ(Sweep(0).GetSweepPos(), 294);
  // Removes what Feed recorded, so that the canvas read below belongs to the erase alone.
  win::Windows().ClearRecords();
  Sweep(0).EraseAhead(10);
  const win::WindowSystem::Record* record = win::Windows().RecordOf(*view_);
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(record->client.empty());
  gfx::Rect left_part;
  gfx::Rect right_part;
  for (const gfx::DisplayItem& item : record->client.back()->Items()) {
    // The grid comes back as bitmap copies, possibly several of them, so their targets are joined
    // into one rectangle at the right edge and one at the left.
    if (const auto* blit = std::get_if<gfx::rec::DrawBitmap>(&item)) {
      if (blit->dest.left >= 294) right_part = gfx::Union(right_part, blit->dest);
      if (blit->dest.left < 100) left_part = gfx::Union(left_part, blit->dest);
    }
  }
  EXPECT_EQ(right_part, (gfx::Rect{294, 0, 300, 202}));
  // Ten samples erase 10 + 7 = 17 columns from 294 on, up to 311. Six of them fit before 300 and
  // the other 11 continue from 0. Both parts end at row 202, two rows below the area's own bottom
  // edge.
  EXPECT_EQ(left_part, (gfx::Rect{0, 0, 294 + 10 - 300 + 7, 202}));
}

}  // namespace
