#include "views/full_disclosure_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "document/document_context.h"
#include "document/qrs_list.h"
#include "document/view_hints.h"
#include "gfx/recording_canvas.h"
#include "platform/ids.h"
#include "views/area_messages.h"
#include "views/page_fixture.h"
#include "win/messages.h"

namespace {

using pagetest::PageFixture;

class FullDisclosureTest : public PageFixture {
 protected:
  int Query(uint32_t msg) {
    int answer = 1;
    Page()->OnMessage(msg, 0, reinterpret_cast<win::LParam>(&answer));
    return answer;
  }
  int PageStart() { return Doc().GetViewFields().page_start_ms; }
  int PageEnd() { return Doc().GetViewFields().page_end_ms; }
  void MoveTo(int ms) {
    Doc().SetCurrentPosition(Millis{ms});
    Doc().UpdateAllViews(nullptr, hint::kEditsChanged);
    Doc().UpdateAllViews(nullptr, hint::kDocumentChanged);
  }
};

TEST_F(FullDisclosureTest, ThePageIsAsLargeAsItsAreaAndStartsFromItsOwnSamples) {
  // The slowest page at the smallest gain on a 4K screen: wider than 3000 columns, over 100 rows.
  Doc().GetSettings().SetInt(SettingKey::kResECGSpeed, 0);
  Doc().GetSettings().SetInt(SettingKey::kResECGAmplitude, 0);
  Doc().GetSettings().SetInt(SettingKey::kECGViewChannel, 0);
  Show(3900, 2100);
  CFullDisclosureArea& page = *Page();
  const gfx::Rect area = page.GetRect();
  const int width = area.Width();
  ASSERT_GT(width, 3000);
  ASSERT_GT(page.RowCount(), 100);
  ASSERT_EQ(page.Traces().size(), 1u);
  const std::vector<gfx::Point>& trace = page.Traces()[0];
  ASSERT_EQ(trace.size(), static_cast<size_t>(page.RowCount()) * width);
  EXPECT_EQ(trace.back().x, area.left + width);

  // The first column: the extreme of its own samples reached first, counted from the first
  // sample of the page (never a start value of 255 or one left from another page).
  CZK470Doc::MinuteBlockArrays blocks;
  Doc().LoadChannelMinutesSet0(blocks, Millis{PageStart()}, 60'000, false);
  const double pixels_per_second = Window()->PixelsPerSecond();
  const int first = static_cast<int>(PageStart() * 125.0 / 1000.0) % 7500;
  const int k = static_cast<int>(125.0 / pixels_per_second);
  int low = blocks[0][0]->samples[first];
  int high = low;
  int last = 1;
  for (int i = 0; i < k; ++i) {
    const int v = blocks[0][0]->samples[first + i];
    if (v < low) {
      low = v;
      last = 0;
    } else if (v > high) {
      high = v;
      last = 1;
    }
  }
  const int value = last == 1 ? low : high;
  const double ppmv = Window()->PixelsPerMV();
  const int baseline = Window()->GetPageRows()[0].top + static_cast<int>(ppmv * 2);
  EXPECT_EQ(trace[0], (gfx::Point{area.left + 1, baseline - static_cast<int>(ppmv * value * 5 / 1000.0)}));
  CZK470Doc::FreeChannelMinutesSet0(blocks);
}

TEST_F(FullDisclosureTest, ThePageStaysInsideTheRecording) {
  Show();
  const int range_end = Doc().GetTimeRangeEnd().value();
  const int page = Page()->PageLengthMs();
  ASSERT_GT(page, 0);
  ASSERT_LT(page, range_end);

  MoveTo(range_end - 10);
  EXPECT_EQ(PageEnd(), range_end - 1);
  EXPECT_EQ(PageStart(), range_end - page - 1);

  MoveTo(0);
  EXPECT_EQ(PageStart(), 0);
  EXPECT_EQ(PageEnd(), page);

  // Paging back at the start changes nothing and says nothing.
  view_->hints.clear();
  Page()->OnMessage(cmd::kPreviousPageOfPage, 0, 0);
  EXPECT_EQ(PageStart(), 0);
  EXPECT_TRUE(view_->hints.empty());
  Page()->OnMessage(cmd::kNextPageOfPage, 0, 0);
  EXPECT_EQ(PageStart(), page);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), page);
  EXPECT_EQ(view_->hints, (std::vector<int>{hint::kPositionMoved, hint::kEcgPagePositionMoved}));
}

TEST_F(FullDisclosureTest, RowStepsAreOffWithinARowOfTheEnds) {
  Show();
  const int row = Page()->RowLengthMs();
  const int range_end = Doc().GetTimeRangeEnd().value();
  struct Case {
    int position;
    int back;
    int forward;
  };
  for (const Case& c :
       {Case{row - 1, 0, 1}, Case{row, 1, 1}, Case{range_end - row, 1, 1}, Case{range_end - row + 1, 1, 0}}) {
    SCOPED_TRACE(c.position);
    Doc().SetCurrentPosition(Millis{c.position});
    EXPECT_EQ(Query(areamsg::kCanRowBack), c.back);
    EXPECT_EQ(Query(areamsg::kCanRowForward), c.forward);
  }
}

TEST_F(FullDisclosureTest, TheBoxFollowsThePositionAcrossRows) {
  Show();
  CFullDisclosureArea& page = *Page();
  const gfx::Rect area = page.GetRect();
  const std::vector<gfx::Rect>& rows = Window()->GetPageRows();
  ASSERT_GE(rows.size(), 3u);
  const int row = page.RowLengthMs();
  const int a = page.BoxWidth();
  EXPECT_EQ(a, 4);  // no strip in these screens

  // At the recording start the strip starts there, and so does the box, whole.
  MoveTo(0);
  ASSERT_EQ(PageStart(), 0);
  Doc().SetCurrentPosition(Millis{1});
  std::vector<CFullDisclosureArea::BoxPart> parts = page.BoxParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].outer, (gfx::Rect{area.left, rows[0].top + 1, area.left + a, rows[0].bottom - 1}));
  EXPECT_EQ(parts[0].inner.left, area.left + 3);

  MoveTo(page.PageLengthMs());
  ASSERT_GT(PageStart(), 0);
  // Before the page: no box.
  Doc().SetCurrentPosition(Millis{PageStart() - 1});
  EXPECT_TRUE(page.BoxParts().empty());

  // At a later page's start the box begins a third before the first column: cut there, and no row
  // before the first to continue in.
  Doc().SetCurrentPosition(Millis{PageStart()});
  parts = page.BoxParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].outer,
            (gfx::Rect{area.left, rows[0].top + 1, area.left + a - a / 3, rows[0].bottom - 1}));
  EXPECT_EQ(parts[0].inner.left, area.left);

  // At the end of row 1 the box crosses into row 2.
  Doc().SetCurrentPosition(Millis{PageStart() + 2 * row});
  parts = page.BoxParts();
  ASSERT_EQ(parts.size(), 2u);
  const int x = area.left + static_cast<int>(int64_t{area.Width()} * (row - 1) / row);
  EXPECT_EQ(parts[0].outer, (gfx::Rect{x - a / 3, rows[1].top + 1, area.right, rows[1].bottom - 1}));
  EXPECT_EQ(parts[0].inner.right, area.right);
  EXPECT_EQ(parts[1].outer, (gfx::Rect{area.left, rows[2].top + 1, area.left + (x - a / 3 + a - area.right),
                                       rows[2].bottom - 1}));
}

TEST_F(FullDisclosureTest, ARecentreRequestAloneKeepsThePage) {
  Show();
  const int start = PageStart();
  Doc().SetCurrentPosition(Millis{start + 2 * Page()->PageLengthMs()});
  Doc().UpdateAllViews(nullptr, hint::kEditsChanged);
  EXPECT_EQ(PageStart(), start);
  EXPECT_TRUE(Page()->RecentreRequested());
  Doc().UpdateAllViews(nullptr, hint::kDocumentChanged);
  EXPECT_EQ(PageStart(), Doc().GetCurrentPosition().value() - Page()->PageLengthMs() / 2);
}

TEST_F(FullDisclosureTest, BeatsOtherThanNormalAreMarkedInTheirRow) {
  Show();
  CFullDisclosureArea& page = *Page();
  const int row = page.RowLengthMs();
  const double pixels_per_second = Window()->PixelsPerSecond();
  TQRSList& beats = Doc().GetQRSList();
  beats.RemoveAll();
  // A normal beat, a VES 1 s into row 0 and a VES just after the start of row 1.
  const int32_t ves_row1 = static_cast<int32_t>((row + 16) * 125 / 1000);
  beats.Append(TQRSComplex(62, 1, '!'));
  beats.Append(TQRSComplex(125, 15, '!'));
  beats.Append(TQRSComplex(ves_row1, 15, '!'));
  Doc().UpdateAllViews(nullptr, hint::kCountsChanged);

  const double w = 250 * pixels_per_second * 0.0005 + 1;
  const double o0 = 1000 * pixels_per_second / 1000;
  const double o1 = ves_row1 / 125.0 * 1000.0 * pixels_per_second / 1000 - page.GetRect().Width();
  ASSERT_GT(ves_row1 / 125.0 * 1000.0, row);
  const std::vector<CBeatMarkSpan> want = {
      {0, static_cast<int>(o0 - w + 3), static_cast<int>(o0 + 1.8 * w), 15},
      {1, std::max(0, static_cast<int>(o1 - w + 3)), static_cast<int>(o1 + 1.8 * w), 15},
  };
  ASSERT_EQ(PageStart(), 0);
  EXPECT_EQ(page.Marks(), want);
}

// The columns each page row was drawn in: every polyline runs through one row's trace points.
std::vector<std::set<int>> DrawnColumns(const CFullDisclosureArea& page, const gfx::RecordingCanvas& canvas) {
  const int width = page.GetRect().Width();
  std::vector<std::set<int>> drawn(static_cast<size_t>(page.RowCount()));
  for (const gfx::DisplayItem& item : canvas.Items()) {
    const auto* line = std::get_if<gfx::rec::Polyline>(&item);
    if (line == nullptr || line->points.empty()) continue;
    const int first = line->points.front().x - page.GetRect().left - 1;
    const int count = static_cast<int>(line->points.size());
    bool placed = false;
    for (const std::vector<gfx::Point>& trace : page.Traces()) {
      for (int r = 0; r < page.RowCount() && !placed; ++r) {
        const size_t at = static_cast<size_t>(r * width + first);
        if (trace[at] != line->points.front() || trace[at + count - 1] != line->points.back()) continue;
        for (int x = first; x < first + count; ++x) drawn[static_cast<size_t>(r)].insert(x);
        placed = true;
      }
    }
    EXPECT_TRUE(placed) << "a polyline off the page's traces";
  }
  return drawn;
}

// A page longer than the recording: past its end a row shows neither a trace nor a time (a flat
// line there would read as asystole), and the row that holds the end is drawn up to it.
class ShortRecordingPageTest : public PageFixture {
 protected:
  ShortRecordingPageTest() : PageFixture(3) {}
};

TEST_F(ShortRecordingPageTest, RowsPastTheEndStayEmptyAndUnlabelled) {
  Show();
  CFullDisclosureArea& page = *Page();
  const int64_t end = int64_t{Doc().GetRecordingMinutes()} * 60'000;
  const int row_ms = page.RowLengthMs();
  const int rows = page.RowCount();
  ASSERT_EQ(Doc().GetViewFields().page_start_ms, 0);
  ASSERT_GT(end, 0);
  ASSERT_LT(end + row_ms, page.PageLengthMs()) << "the page must reach a whole row past the end";
  gfx::RecordingCanvas canvas;
  page.Draw(canvas, page.GetRect());
  const std::vector<std::set<int>> drawn = DrawnColumns(page, canvas);
  const std::vector<std::string>& times = Window()->GetRowTexts();
  ASSERT_EQ(static_cast<int>(times.size()), rows);
  const int width = page.GetRect().Width();
  const double pixels_per_second = Window()->PixelsPerSecond();
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE(r);
    const int64_t row_start = int64_t{r} * row_ms;
    const std::set<int>& columns = drawn[static_cast<size_t>(r)];
    if (row_start >= end) {
      EXPECT_TRUE(columns.empty());
      EXPECT_EQ(times[static_cast<size_t>(r)], "");
      continue;
    }
    EXPECT_NE(times[static_cast<size_t>(r)], "");
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), 0);
    EXPECT_EQ(static_cast<int>(columns.size()), *columns.rbegin() + 1) << "a gap in the row";
    // Full rows go to the right edge; the row of the end stops within a column of it.
    const double end_column = static_cast<double>(end - row_start) * pixels_per_second / 1000.0;
    if (end_column >= width) {
      EXPECT_EQ(*columns.rbegin(), width - 1);
    } else {
      EXPECT_LT(*columns.rbegin(), end_column);
      EXPECT_GE(*columns.rbegin(), end_column - 2);
    }
  }

  // A click on an empty row goes to the recording's last moment, not into the time past it.
  const gfx::Rect& last_row = Window()->GetPageRows().back();
  gfx::Point point{page.GetRect().left + page.GetRect().Width() / 2, (last_row.top + last_row.bottom) / 2};
  ASSERT_EQ(page.OnMessage(areamsg::kLeftButtonDown, win::kMkLButton, reinterpret_cast<win::LParam>(&point)),
            1);
  page.OnMessage(areamsg::kLeftButtonUp, 0, reinterpret_cast<win::LParam>(&point));
  EXPECT_EQ(Doc().GetCurrentPosition().value(), Doc().GetTimeRangeEnd().value() - 1);
}

}  // namespace
