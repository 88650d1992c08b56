/*
 * Prints ECG strips from a list of page items and decides which strips share a page. PagesOnDevice
 * measures how many rows fit above the footer and keeps that number; SlotsOfPage then maps a page
 * to its rows, and PrintPage draws them from the top. Page numbers therefore depend on the last
 * PagesOnDevice call, and derived parts have to use SlotsOfPage too for their texts to land on the
 * right strips.
 */
#include "reports/parts/print_four_strip_page.h"

#include <string>
#include <vector>

#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"

namespace {

constexpr platform::TextRow kStripPageTexts[] = {
    {kIdsUserEventsTitle, "User events:", "Benutzerereignisse:"}};

}  // namespace

void AddStripPageResources(platform::ResourcePack& pack) { pack.AddTexts(kStripPageTexts); }

TPrintStripPage::TPrintStripPage() = default;

TPrintStripPage::TPrintStripPage(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                 TPrintAutoGain* auto_gain, int own_command)
    : TPrintSampleStrips(full_header, doc, report_values, auto_gain, own_command) {}

TPrintStripPage::~TPrintStripPage() = default;

void TPrintStripPage::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  // Tested before TPrinter::PrintPage, so a page the part does not have draws nothing.
  const std::vector<Slot> slots = SlotsOfPage(page);
  if (Document() == nullptr || slots.empty()) return;
  TPrinter::PrintPage(dc, info, page);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(platform::LoadString(kIdsUserEventsTitle)));
  SetOffset(0, 0);
  ChooseSpeedAndGain();
  for (size_t n = 0; n < slots.size(); ++n) {
    SetStripRect(0, kFirstStripTop + kStripPitch * static_cast<int>(n), kStripWidth, kStripHeight);
    // An empty row prints nothing at all, not even its paper.
    const int32_t position = items_[slots[n].item].positions[static_cast<size_t>(slots[n].row)];
    if (position >= 0) PrintStripRow(dc, info, SamplePos(position));
  }
}

int TPrintStripPage::PagesOnDevice(const gfx::Canvas& dc, int pages) {
  const int footer_top = FitToDevice(dc).footer_top;
  int rows = kRows;
  while (rows > 1 && kFirstStripTop + kStripPitch * (rows - 1) + kStripHeight > footer_top) --rows;
  int filled = 0;
  for (const TPrintStripPageItem& item : items_)
    for (const int32_t position : item.positions) filled += position >= 0 ? 1 : 0;
  // A page without strips fits as it is.
  rows_per_page_ = filled > 0 ? rows : kRows;
  if (rows_per_page_ == kRows) return pages;
  // Rounds up: five filled rows at three per page give (5 + 2) / 3 = 2 pages. The loop above never
  // goes below one row, so the divisor is not zero.
  return (filled + rows - 1) / rows;
}

std::vector<TPrintStripPage::Slot> TPrintStripPage::SlotsOfPage(int page) const {
  std::vector<Slot> slots;
  if (page < 1) return slots;
  if (rows_per_page_ == kRows) {
    if (page > static_cast<int>(items_.size())) return slots;
    for (int row = 0; row < kRows; ++row) slots.push_back({static_cast<size_t>(page - 1), row});
    return slots;
  }
  // Empty rows are skipped here and do not count in n. With three rows per page, page 2 takes the
  // filled rows numbered 3 to 5 across all items, so one page can mix rows of two items.
  const int first = (page - 1) * rows_per_page_;
  int n = 0;
  for (size_t item = 0; item < items_.size(); ++item) {
    for (int row = 0; row < kRows; ++row) {
      if (items_[item].positions[static_cast<size_t>(row)] < 0) continue;
      if (n >= first && n < first + rows_per_page_) slots.push_back({item, row});
      ++n;
    }
  }
  return slots;
}

void TPrintStripPage::PrintStripRow(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos position) {
  // The paper goes first because the later steps draw over it.
  PrintPaper(dc, info);
  PrintLegend(dc);
  const SamplePos start = StripStart(position);
  PrintECG(dc, info, start);
  PrintTimeLabel(dc, start);
  PrintAnnotations(dc, start);
}
