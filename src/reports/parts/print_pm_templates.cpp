/*
 * Prints the pacemaker classes as a grid of cells, each with a name and, where the class has
 * examples, one ECG strip on millimetre paper. Paginate finds how many rows of the class list are
 * worth printing and where each page starts; PrintPage relies on both, so it has to come after. A
 * page is drawn in layers: title, paper for its cells, then texts and strips through PrintCell.
 * Speed and gain are read from the settings when a strip is placed.
 */
#include "reports/parts/print_pm_templates.h"

#include <algorithm>

#include "document/pm_template_list.h"
#include "document/profile_keys.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_ecg_strip.h"
#include "reports/parts/print_grids.h"
#include "reports/parts/template_cell_pages.h"

TPrintPMTemplates::TPrintPMTemplates(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

void TPrintPMTemplates::Paginate(const win::CPrintInfo&) {
  page_count_ = 0;
  rows_to_print_ = 0;
  page_starts_.clear();
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const std::vector<TPMTemplateClassEntry>& rows = doc->GetPMTemplateClassList();
  // The first row alone never makes a page: the search for the last class with examples stops
  // before it.
  for (int j = static_cast<int>(rows.size()) - 1; j >= 1; --j) {
    // With counts 5, 0, 3, 0 the search stops at j = 2 and rows_to_print_ becomes 3, the empty
    // second row included; with 5, 0, 0 it stays 0.
    if (rows[static_cast<size_t>(j)].count > 0) {
      rows_to_print_ = j + 1;
      break;
    }
  }
  page_starts_ = CountTemplateCellPages(rows_to_print_, kCellsPerPage, [](int) { return true; }).starts;
  page_count_ = static_cast<int>(page_starts_.size());
}

void TPrintPMTemplates::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr || page < 1 || page > static_cast<int>(page_starts_.size())) return;
  TPrinter::PrintPage(dc, info, page);
  SetOffset(0, 0);
  text_ = platform::LoadString(kPageTitleString);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(text_));
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, text_ + ":", 0, 18000, 1400, 2100, kLeftText);
  }
  // From here y counts from the top of the first row of cells, and PrintCell's name box lies 500
  // above its cell.
  SetOffset(0, kCellsTop);
  const int no_grid = doc->GetSettings().Int(SettingKey::kPrintNoGrid);
  const int first = page_starts_[static_cast<size_t>(page - 1)];
  const int columns = static_cast<int>(kColumnX.size());
  // Only the rows to print: the empty classes after the last one with examples get no cell.
  const int last = std::min(first + kCellsPerPage, rows_to_print_);
  for (int j = first; j < last; ++j) {
    // The place on the page: n = 7 gives column 1 and row 2, so x 6500 and y 11400.
    const int n = j - first;
    const int x = kColumnX[static_cast<size_t>(n % columns)];
    const int y = kRowPitch * (n / columns);
    TPrintECGGrid grid(XToPage(x), YToPage(y), XToPage(x + kCellWidth), YToPage(y + kCellHeight), no_grid);
    grid.Draw(dc, info);
  }
  const std::vector<TPMTemplateClassEntry>& rows = doc->GetPMTemplateClassList();
  // The list is read afresh, so it is bounded again: if it is shorter than when the pages were
  // counted, the cells left over stay bare paper.
  for (int j = first; j < last && j < static_cast<int>(rows.size()); ++j) {
    const int n = j - first;
    PrintCell(dc, info, rows[static_cast<size_t>(j)], kColumnX[static_cast<size_t>(n % columns)],
              kRowPitch * (n / columns));
  }
}

SamplePos TPrintPMTemplates::StripStart(SamplePos position) const {
  const CZK470Doc* doc = Document();
  return doc == nullptr ? SamplePos(0) : TemplateStripStart(*doc, kCellWidth, Speed(), position);
}

// The settings' names come first, then the two fixed texts; another index gives an empty text
// instead of reading past the keys.
std::string TPrintPMTemplates::ClassName(const CZK470Doc& doc, int class_index) {
  if (class_index >= 0 && class_index < static_cast<int>(kPacemakerNameKeys.size()))
    return ShownPacemakerName(class_index,
                              doc.GetSettings().Text(kPacemakerNameKeys[static_cast<size_t>(class_index)]));
  if (class_index == 13) return platform::LoadString(kClass13String);
  if (class_index == 14) return platform::LoadString(kClass14String);
  return {};
}

// Needs a document: StripStart and PrintPage test for one before the call gets here, and the same
// holds for Gain.
double TPrintPMTemplates::Speed() const {
  return TemplateScaleEntry(kSpeeds, Document()->GetSettings().Int(SettingKey::kResPMSpeed));
}

double TPrintPMTemplates::Gain() const {
  return TemplateScaleEntry(kGains, Document()->GetSettings().Int(SettingKey::kResPMAmplitude));
}

void TPrintPMTemplates::PrintCell(gfx::Canvas& dc, win::CPrintInfo& info, const TPMTemplateClassEntry& row,
                                  int x, int y) {
  CZK470Doc* doc = Document();
  const bool known = row.class_index >= 0 && row.class_index < TRecordingData::kPMClasses;
  int example = 0;
  // -1 means no strip. It stays so for an unknown class, a class without examples or an empty
  // example list, and the cell then ends after its texts.
  int32_t position = -1;
  if (known && row.count > 0) {
    const TRecordingData& recording = doc->GetRecordingData();
    const TPMTemplateList& examples = recording.pm_classes[static_cast<size_t>(row.class_index)];
    example = recording.pm_current[static_cast<size_t>(row.class_index)];
    if (examples.GetSize() > 0) {
      // A stored example beyond the class (the class shrank since) shows its nearest example.
      example = std::clamp(example, 0, examples.GetSize() - 1);
      // A stored 7 in a list of 5 examples has become 4 here and prints as number 5.
      position = examples.GetAt(example).GetPosition();
    }
  }
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 7, 0);
    TextBox(dc, ClassName(*doc, row.class_index), x, x + kCellWidth, y - 500, y, kCentredText);
    if (row.count > 0)
      TextBox(dc, std::to_string(example + 1) + " / " + std::to_string(row.count), x, x + kCellWidth,
              y + 4500, y + 5000, kCentredText);
  }
  if (position < 0) return;
  // The strip takes the cell's height from 500 to 4500, which leaves the bottom 500 to the example
  // number.
  TPrintECGStrip strip(
      doc, StripStart(SamplePos(position)),
      {.page_rect = {XToPage(x), YToPage(y + 500), XToPage(x + kCellWidth), YToPage(y + 4500)},
       .speed_mm_s = Speed(),
       .gain_mm_mv = Gain(),
       .spread = kChannelSpread});
  strip.Draw(dc, info);
}
