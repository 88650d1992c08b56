#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "document/sample_time.h"

class CZK470Doc;

// What the beat and pacemaker template pages share: the rows of a class list shown as cells, so
// many to a page, each with its example on a strip.

// The rows for which prints holds, in list order, fill cells_per_page cells a page: the list row
// that starts each page, and how many rows print.
struct TemplateCellPages {
  std::vector<int> starts;
  int cells = 0;
};
TemplateCellPages CountTemplateCellPages(int rows, int cells_per_page,
                                         const std::function<bool(int)>& prints);

// The entry of a paper-speed or gain table that a setting indexes. Settings are edited by hand in
// the profile; an index beyond the table takes the nearest entry.
double TemplateScaleEntry(std::span<const double> table, int index);

// Where the strip of a cell strip_width wide (0.01 mm) at speed (mm/s) starts: the example at
// position lies 40 % into it, and a strip never starts before the recording.
SamplePos TemplateStripStart(const CZK470Doc& doc, int strip_width, double speed, SamplePos position);
