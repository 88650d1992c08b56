/*
 * Shares out the printing rows of a list among pages, and finds the scale entry and strip start
 * for their cells.
 */
#include "reports/parts/template_cell_pages.h"

#include <algorithm>
#include <cmath>

#include "document/zk470_doc.h"

TemplateCellPages CountTemplateCellPages(int rows, int cells_per_page,
                                         const std::function<bool(int)>& prints) {
  TemplateCellPages pages;
  for (int j = 0; j < rows; ++j) {
    if (!prints(j)) continue;
    // Tested before counting, so at 20 cells a page the 1st, 21st and 41st printing rows start
    // pages.
    if (pages.cells % cells_per_page == 0) pages.starts.push_back(j);
    ++pages.cells;
  }
  return pages;
}

double TemplateScaleEntry(std::span<const double> table, int index) {
  return table[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

SamplePos TemplateStripStart(const CZK470Doc& doc, int strip_width, double speed, SamplePos position) {
  // A strip 3000 wide at 25 mm/s lasts 1.2 s; at 500 samples a second the lead is 240 samples.
  const double strip_seconds = strip_width * 0.01 / speed;
  const auto lead_samples = static_cast<int32_t>(std::trunc(doc.GetSampleRate() * strip_seconds * 0.4));
  return std::max(position - lead_samples, SamplePos(0));
}
