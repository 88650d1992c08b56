/*
 * Shows the HRV statistics as text in a grid window and keeps them in step with the document.
 * Attach builds the statistics and computes them; OnLayout creates the grid once a live parent
 * window exists, sizes it and calls Fill, which copies the results into the cells. Document hints
 * arrive in OnNotify, which recomputes or switches the day, then refills and repaints. The row
 * number ties together the format table, the value lookup and the string ids, so a new or moved
 * row means changing all three.
 */
#include "trends/hrv_table_area.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "common/number_formatter.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "gfx/font_metrics.h"
#include "platform/resources.h"
#include "win/grid_ctrl.h"
#include "win/system_metrics.h"

namespace {

enum class Format { kPercent, kMs, kCount };

struct RowKind {
  Format format;
  const char* unit;
};

// FormatValue and OnLayout index this table with the same row number that ValueOf switches on, so
// the order here must match its cases.
constexpr std::array<RowKind, CHRVTableArea::kValueRows> kRows = {{
    {Format::kPercent, " [%]"},  // coverage
    {Format::kMs, " [ms]"},      // mean NN
    {Format::kMs, " [ms]"},      // SDNN
    {Format::kMs, " [ms]"},      // SDANN
    {Format::kMs, " [ms]"},      // SDNN index
    {Format::kMs, " [ms]"},      // RMSSD
    {Format::kCount, ""},        // differences above 6 samples
    {Format::kPercent, " [%]"},
    {Format::kCount, ""},  // above 13 samples
    {Format::kPercent, " [%]"},
    {Format::kCount, ""},  // above 25 samples
    {Format::kPercent, " [%]"},
}};

// One row more than the values, for the column headers: value row r stands in grid row r + 1.
constexpr int kTableRows = CHRVTableArea::kValueRows + 1;

// One decimal, rounded, with the mark of the program's language whatever the process locale.
std::string OneDecimal(double value) {
  // Fixed notation of a huge double can need over 300 characters. When 64 do not suffice, to_chars
  // reports an error and the text becomes 0.0 with the language's mark.
  std::array<char, 64> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
  return TNumberFormatter::WithDecimalMark(
      ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0.0"),
      TNumberFormatter::ForCurrentLanguage());
}

// Counts, times and percentages all come back as double; the row's format in kRows decides how
// they are written.
double ValueOf(const THRVValues& v, int row) {
  switch (row) {
    case 0:
      return v.coverage;
    case 1:
      return v.mean_nn;
    case 2:
      return v.sdnn;
    case 3:
      return v.sdann;
    case 4:
      return v.sdnn_index;
    case 5:
      return v.rmssd;
    case 6:
      return v.counts[0];
    case 7:
      return v.percents[0];
    case 8:
      return v.counts[1];
    case 9:
      return v.percents[1];
    case 10:
      return v.counts[2];
    case 11:
      return v.percents[2];
    default:
      return 0.0;
  }
}

// The cells draw their text 3 pixels in from either side.
constexpr int kCellTextMargin = 6;

// The column widths are fixed and the longest headers (" SDNN index [ms]", "Outside") are a few
// pixels wider than their cells: the grid's font narrows, to at most 65 %, until all fit.
gfx::Font HeaderFittingFont(const win::GridCtrl& grid) {
  const gfx::Font font = grid.GetFont();
  gfx::Font one = font;
  one.width = 1;
  // The stretch of a font of width 1, inverted, is the width at which the stretch would be 1. With
  // a stretch of 0.125 that is 8, and the loop below tries 8, 7 and 6, since 65 % of 8 is 5.2,
  // rounded up.
  const double natural = 1.0 / gfx::FontStretch(one);
  const auto fits = [&](const gfx::Font& candidate) {
    for (int row = 0; row < grid.GetRowCount(); ++row)
      for (int column = 0; column < grid.GetColumnCount(); ++column)
        if (gfx::StandardTextWidth(candidate, grid.GetItemText(row, column)) >
            grid.GetColumnWidth(column) - kCellTextMargin)
          return false;
    return true;
  };
  if (fits(font)) return font;
  gfx::Font narrower = font;
  for (int width = static_cast<int>(natural); width >= static_cast<int>(std::ceil(natural * 0.65)); --width) {
    narrower.width = width;
    if (fits(narrower)) return narrower;
  }
  // Nothing fitted: the narrowest width tried is used and the longest texts stay wider than their
  // cells.
  return narrower;
}

}  // namespace

CHRVTableArea::CHRVTableArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {}

CHRVTableArea::~CHRVTableArea() {
  // The grid is a child window and goes down with its parent, so it may already be gone when the
  // area is destroyed.
  if (grid_ && grid_->IsWindow()) grid_->DestroyWindow();
}

std::string CHRVTableArea::FormatValue(const THRVResult& result, int row, int column) {
  if (row < 0 || row >= kValueRows || column < 0 || column >= kValueColumns) return {};
  // Column 2 must be caught here, because groups is indexed with columns 0 and 1 only.
  const THRVValues& values = column == 2 ? result.whole : result.groups[static_cast<size_t>(column)];
  const double value = ValueOf(values, row);
  // Interval values are cut, not rounded: a mean NN of 812.9 ms reads 812.
  return kRows[static_cast<size_t>(row)].format == Format::kPercent
             ? OneDecimal(value)
             : std::to_string(static_cast<int64_t>(value));
}

// Without a document the statistics stay null, and Fill and OnNotify then do nothing. Another
// Attach replaces the object, so a pointer taken from GetStatistics must not be kept across it.
void CHRVTableArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  if (document_ == nullptr) return;
  statistics_ = std::make_unique<THRVStatistics>(*document_);
  statistics_->Update();
}

void CHRVTableArea::OnLayout(int left, int top, int right, int bottom) {
  const gfx::Rect grid_rect{left + kGridMargin, top + kGridMargin, right - kGridMargin, bottom - kGridMargin};
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (!grid_) {
    if (host == nullptr || !host->IsWindow()) return;
    auto grid = std::make_unique<win::GridCtrl>();
    // The grid becomes a member only after its window exists. If creation fails, grid_ stays null
    // and the next layout tries again.
    if (!grid->CreateGrid(*host, grid_rect, kGridId,
                          win::kWsChild | win::kWsVisible | win::kWsBorder | win::kWsTabStop))
      return;
    grid_ = std::move(grid);
  }
  grid_->SetRowCount(kTableRows);
  grid_->SetColumnCount(kValueColumns + 1);
  grid_->SetFixedRowCount(1);
  grid_->SetFixedColumnCount(1);
  // The headers come from the language resources: the program's own texts are English only.
  for (int row = 0; row < kValueRows; ++row)
    grid_->SetItemText(
        row + 1, 0, " " + platform::LoadString(kFirstRowString + row) + kRows[static_cast<size_t>(row)].unit);
  for (int column = 0; column < kValueColumns; ++column)
    grid_->SetItemText(0, column + 1, platform::LoadString(kFirstColumnString + column));
  grid_->MoveWindow(grid_rect);
  // Each row gets the remaining height divided by the remaining rows.
  int remaining = std::max(0, grid_rect.Height() - 2);
  for (int row = 0; row < kTableRows; ++row) {
    // Dividing anew for each row spreads the leftover pixels, so no gap remains at the bottom.
    // With 198 pixels and 13 rows, the first ten rows get 15 each and the last three 16.
    const int height = remaining / (kTableRows - row);
    grid_->SetRowHeight(row, height);
    remaining -= height;
  }
  grid_->SetColumnWidth(0, kHeaderColumnWidth);
  for (int column = 1; column <= kValueColumns; ++column) grid_->SetColumnWidth(column, kValueColumnWidth);
  // The font is chosen after the headers and column widths are set, because the fitting measures
  // both.
  grid_->SetFont(HeaderFittingFont(*grid_), false);
  Fill();
}

// Works only when both grid and statistics exist, so it can be called in either order of Attach
// and first layout.
void CHRVTableArea::Fill() {
  if (!grid_ || !statistics_) return;
  const THRVResult& result = statistics_->GetResult();
  for (int row = 0; row < kValueRows; ++row)
    for (int column = 0; column < kValueColumns; ++column)
      grid_->SetItemText(row + 1, column + 1, FormatValue(result, row, column));
  if (grid_->IsWindow()) grid_->Invalidate();
}

// Paints the whole area in the button colour, which stays visible in the margin around the grid.
// The caller's brush is put back, since the canvas is used further.
void CHRVTableArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  const gfx::Brush old_brush =
      dc.SelectBrush(gfx::Brush{gfx::BrushStyle::kSolid, win::GetSysColor(win::SysColor::kBtnFace)});
  dc.Rectangle(rect_);
  dc.SelectBrush(old_brush);
}

int CHRVTableArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != kFindHRVTableArea || lparam == 0) return 0;
  *reinterpret_cast<CHRVTableArea**>(lparam) = this;
  return 1;
}

void CHRVTableArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  if (!statistics_ || document_ == nullptr) return;
  // A changed document or moved span counts only when no object comes with the hint; edited
  // patient data counts either way.
  const bool recalculate =
      ((hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) && object == nullptr) ||
      hint_number == hint::kPatientDataEdited;
  if (recalculate) {
    // Invalidate goes first so that Update works out new results instead of keeping the stored
    // ones.
    statistics_->Invalidate();
    statistics_->Update();
  } else if (hint_number == hint::kHrvDayChanged) {
    // The stored results of the new day show at once; the next Update recomputes every day.
    statistics_->Invalidate();
    statistics_->SelectDay(document_->GetHRVSelectedDay());
  } else {
    return;
  }
  // Fill repaints the grid window itself; the call after it repaints the area around it.
  Fill();
  InvalidateArea();
}

void CHRVTableArea::InvalidateArea() {
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
}

std::unique_ptr<CViewArea> CHRVTableAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CHRVTableArea>(this, doc);
}
