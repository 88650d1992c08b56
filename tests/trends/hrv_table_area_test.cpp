/*
 * Checks a table of heart rate variability figures on two levels: the text of a single value, and
 * the grid as it stands in a laid-out screen. The first two tests call the formatter on a
 * hand-filled result and need no window. The other two build layout 13 through a fixture, resize
 * it, and read the grid; the last one also changes the document and sends hints to see which of
 * them recalculate. The language pack is shared by the whole process, so a test that sets one puts
 * the earlier one back.
 */
#include "trends/hrv_table_area.h"

#include <gtest/gtest.h>

#include <string>

#include "document/raw_ecg_data.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/layout_harness.h"
#include "platform/resources.h"
#include "support/fit_check.h"
#include "support/screen_golden.h"
#include "trends/hrv_table_factories.h"
#include "views/layout_tree.h"
#include "win/grid_ctrl.h"

namespace {

TEST(CHRVTableArea, ValueTextsOfEveryRowAndColumn) {
  THRVResult r;
  // Columns 0 and 1 read the two groups and column 2 reads the whole. The members stand in another
  // order than the rows: rmssd comes before sdnn_index here, but row 4 wants 20 from 20.7 and row
  // 5 wants 33 from 33.5.
  r.groups[0] = {.coverage = 0.43,
                 .mean_nn = 812.9,
                 .sdnn = 45.99,
                 .sdann = 30.2,
                 .rmssd = 33.5,
                 .sdnn_index = 20.7,
                 .counts = {7, 2, 0},
                 .percents = {12.36, 3.51, 0.0}};
  r.groups[1] = {.coverage = 99.96, .mean_nn = 1000.0, .sdnn = 0.99};
  r.whole = {.coverage = 50.05,
             .mean_nn = 900.5,
             .sdnn = 60.0,
             .sdann = 41.999,
             .rmssd = 31.0,
             .sdnn_index = 25.1,
             .counts = {1234, 56, 7},
             .percents = {100.0, 4.44, 0.05}};
  // Rows: coverage, mean NN, SDNN, SDANN, SDNN index, RMSSD, then count and percent three times.
  const char* const kWant[12][3] = {
      {"0.4", "100.0", "50.0"},  // one decimal, rounded; 50.05 is stored just below .05
      {"812", "1000", "900"},    // interval values are cut
      {"45", "0", "60"},        {"30", "0", "41"},        {"20", "0", "25"}, {"33", "0", "31"},
      {"7", "0", "1234"},       {"12.4", "0.0", "100.0"}, {"2", "0", "56"},  {"3.5", "0.0", "4.4"},
      {"0", "0", "7"},          {"0.0", "0.0", "0.1"},
  };
  // The bounds come from the area's constants while kWant is fixed at 12 by 3, so a new row or
  // column needs an entry there as well. 0.05 in the last row rounds up to 0.1, since its stored
  // value is just above .05.
  for (int row = 0; row < CHRVTableArea::kValueRows; ++row)
    for (int column = 0; column < CHRVTableArea::kValueColumns; ++column)
      EXPECT_EQ(CHRVTableArea::FormatValue(r, row, column), kWant[row][column]) << row << "/" << column;
}

TEST(CHRVTableArea, PercentValuesTakeTheLanguagesDecimalMark) {
  THRVResult r;
  r.whole = {.coverage = 98.44, .mean_nn = 801.7, .percents = {6.57, 0.0, 27.6}};
  platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    int row;
    const char* want;
  };
  // Rows 0, 7 and 9 are percentages and carry the mark, so 6.57 gives 6,6 under the German pack;
  // row 1 is an interval, cut from 801.7 to 801, and has no mark to translate.
  const Case kCases[] = {{"English coverage", nullptr, 0, "98.4"},
                         {"German coverage", &german, 0, "98,4"},
                         {"German percent", &german, 7, "6,6"},
                         {"German zero", &german, 9, "0,0"},
                         {"German interval", &german, 1, "801"}};
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    EXPECT_EQ(CHRVTableArea::FormatValue(r, c.row, 2), c.want);
  }
  platform::Resources().SetLanguagePack(before);
}

// Layout 13 with only the table brought to life, on a 40-minute recording of regular beats.
class HRVTableInLayout : public testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<layouttest::LayoutHarness>(HRVTableFactories(), 13, 1000, 700);
    AddHRVTableResources(platform::Resources().ExePack());
    harness_->Resize(1000, 701);
  }

  CHRVTableArea* Table() const { return dynamic_cast<CHRVTableArea*>(harness_->Node(2)->GetArea()); }
  CZK470Doc& Doc() const { return harness_->Doc(); }

  std::unique_ptr<layouttest::LayoutHarness> harness_;
};

// Every header and value lies within its cell, and the last row within the grid, on the
// smallest and a large screen, in either language; the headers speak the chosen language.
TEST_F(HRVTableInLayout, EveryTextAndTheLastRowFitTheGridInEitherLanguage) {
  struct Header {
    int row;
    int column;
    const char* english;
    const char* german;
  };
  const Header kHeaders[] = {
      {0, 1, "Outside", "Außen"},
      {0, 2, "Inside", "Innen"},
      {0, 3, "All", "Gesamt"},
      {1, 0, " Coverage [%]", " Abdeckung [%]"},
      {2, 0, " Mean NN [ms]", " Mittel NN [ms]"},
      {5, 0, " SDNN index [ms]", " SDNN-Index [ms]"},
  };
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  // The pack lives for one pass of this loop while the shared resources hold its address, so it is
  // taken out again at the end of the pass. The resize to 701 before that makes the 1000 by 700 of
  // the next pass a real change of size.
  for (const bool german : {false, true}) {
    platform::ResourcePack pack(german ? "ZK470Ger" : "ZK470Eng");
    AddHRVTableResources(pack);
    platform::Resources().SetLanguagePack(&pack);
    for (const gfx::Size screen : {gfx::Size{1000, 700}, gfx::Size{1920, 1080}}) {
      SCOPED_TRACE(std::string(pack.Name()) + " " + std::to_string(screen.cx));
      harness_->Resize(screen.cx, screen.cy);
      win::GridCtrl* grid = Table()->GetGrid();
      ASSERT_NE(grid, nullptr);
      for (const Header& h : kHeaders)
        EXPECT_EQ(grid->GetItemText(h.row, h.column), german ? h.german : h.english);
      grid->RedrawWindow();
      win::Windows().RunPending();
      const std::vector<std::string> lines = testsupport::RecordedScreen(*grid);
      testsupport::ExpectTextsFit("trends/hrv_table", lines, testsupport::FitRule::kWholeWidth);
      EXPECT_TRUE(grid->ScrollBarRect(win::kSbVert).IsEmpty());
      EXPECT_TRUE(grid->ScrollBarRect(win::kSbHorz).IsEmpty());
      int height = 0;
      for (int row = 0; row < grid->GetRowCount(); ++row) height += grid->GetRowHeight(row);
      EXPECT_LE(height, grid->GetClientRect().Height());
      EXPECT_GE(grid->GetClientRect().Width(),
                CHRVTableArea::kHeaderColumnWidth + 3 * CHRVTableArea::kValueColumnWidth);
    }
    harness_->Resize(1000, 701);
    platform::Resources().SetLanguagePack(before);
  }
}

TEST_F(HRVTableInLayout, GridShowsHeadersAndFollowsTheDocument) {
  CHRVTableArea* table = Table();
  ASSERT_NE(table, nullptr);
  win::GridCtrl* grid = table->GetGrid();
  ASSERT_NE(grid, nullptr);
  // Twelve value rows and three value columns, plus one header row and one header column: grid
  // cell (r + 1, c + 1) shows value (r, c).
  EXPECT_EQ(grid->GetRowCount(), 13);
  EXPECT_EQ(grid->GetColumnCount(), 4);
  EXPECT_EQ(grid->GetFixedRowCount(), 1);
  EXPECT_EQ(grid->GetFixedColumnCount(), 1);
  EXPECT_EQ(grid->GetItemText(1, 0), " Coverage [%]");
  EXPECT_EQ(grid->GetItemText(2, 0), " Mean NN [ms]");
  EXPECT_EQ(grid->GetItemText(7, 0), " NN50");
  EXPECT_EQ(grid->GetItemText(12, 0), " pNN200 [%]");
  EXPECT_EQ(grid->GetItemText(0, 1), "Outside");
  EXPECT_EQ(grid->GetItemText(0, 3), "All");
  EXPECT_EQ(grid->GetColumnWidth(0), 85);
  EXPECT_EQ(grid->GetColumnWidth(3), 40);
  const gfx::Rect area = table->StoredRect();
  const gfx::Rect shrunk{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
  EXPECT_EQ(grid->GetWindowRectInParent(), shrunk);
  // The height less 2 shared out: the later rows take the remainder.
  const int share = shrunk.Height() - 2;
  // For example, 300 pixels over 13 rows give 23 each and 1 left over, so the last row is 24 high
  // and the sum is 300 again.
  EXPECT_EQ(grid->GetRowHeight(0), share / 13);
  int total = 0;
  for (int row = 0; row < 13; ++row) total += grid->GetRowHeight(row);
  EXPECT_EQ(total, share);
  EXPECT_LE(grid->GetRowHeight(12) - grid->GetRowHeight(0), 1);
  // No recording yet: zeros.
  EXPECT_EQ(grid->GetItemText(2, 3), "0");

  // The chart areas find the table from the root.
  CHRVTableArea* found = nullptr;
  EXPECT_TRUE(
      harness_->Node(0)->BroadcastUntilHandled(kFindHRVTableArea, 0, reinterpret_cast<win::LParam>(&found)));
  EXPECT_EQ(found, table);

  // Beats 100 samples (800 ms) apart on day 0, 120 apart on day 1, the lead off in between.
  Doc().GetRawECGData()->SetWholeMinutes(2 * 1440);
  // The lead-off runs from just after the last beat of day 0, at sample 40900, to the end of that
  // day. The two days give 399 intervals each, of 800 and 960 ms, hence the mean of 880; the one
  // pair across the gap is left out, which makes 798 of 799, or 99.87, shown as 99.9.
  Doc().GetEventList().Append(TEvent(41000, 86400 * 125, kClassLeadOff));
  for (int j = 0; j < 400; ++j) Doc().GetQRSList().Append(TQRSComplex(1000 + 100 * j, kClassNormal));
  for (int j = 0; j < 400; ++j)
    Doc().GetQRSList().Append(TQRSComplex(86400 * 125 + 1000 + 120 * j, kClassNormal));
  Doc().UpdateAllViews(nullptr, hint::kDocumentChanged);
  EXPECT_EQ(grid->GetItemText(2, 1), "880");
  EXPECT_EQ(grid->GetItemText(1, 3), "99.9");  // 798 of 799 pairs

  // A day change shows that day's stored values at once.
  Doc().SetHRVSelectedDay(1);
  Doc().UpdateAllViews(nullptr, hint::kHrvDayChanged);
  EXPECT_EQ(grid->GetItemText(2, 3), "960");
  EXPECT_EQ(grid->GetItemText(1, 3), "100.0");
  // The statistics object has not computed again, so 960 and 100.0 came from what the
  // recalculation had stored for day 1.
  EXPECT_FALSE(table->GetStatistics()->IsComputed());

  // A hint 1005 that carries an object is not a recalculation.
  Doc().GetQRSList().RemoveAll();
  THintObject object;
  Doc().UpdateAllViews(nullptr, hint::kDocumentChanged, &object);
  EXPECT_EQ(grid->GetItemText(2, 3), "960");
  // The beats are already gone, so the 960 above was the old value; this hint does recalculate and
  // finds nothing, which reads 0.
  Doc().UpdateAllViews(nullptr, hint::kPatientDataEdited);
  EXPECT_EQ(grid->GetItemText(2, 3), "0");
}

}  // namespace
