/*
 * Makes the HRV table available to the layout system: a factory turns a layout row into the
 * table's config node, and a text list supplies its headers in English and German.
 */
#include "trends/hrv_table_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "trends/hrv_table_area.h"

namespace {

// Any flag other than 0 becomes true in the config.
std::unique_ptr<CViewAreaConfig> MakeTable(const layouts::LayoutRow& row) {
  return std::make_unique<CHRVTableAreaConfig>(
      layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
      gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// The difference rows name their thresholds in ms at 125 Hz: more than 6, 13 and 25 samples. The
// column headers stand in 40-pixel columns: short words.
constexpr platform::TextRow kHrvTableTexts[] = {
    {24000, "Coverage", "Abdeckung"}, {24001, "Mean NN", "Mittel NN"},     {24002, "SDNN", "SDNN"},
    {24003, "SDANN", "SDANN"},        {24004, "SDNN index", "SDNN-Index"}, {24005, "RMSSD", "RMSSD"},
    {24006, "NN50", "NN50"},          {24007, "pNN50", "pNN50"},           {24008, "NN104", "NN104"},
    {24009, "pNN104", "pNN104"},      {24010, "NN200", "NN200"},           {24011, "pNN200", "pNN200"},
    {24012, "Outside", "Außen"},      {24013, "Inside", "Innen"},          {24014, "All", "Gesamt"},
};

}  // namespace

// The array is static so that its entries outlive the call.
layouts::NodeFactoryTable HRVTableFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {{"CHRVTableAreaConfig", MakeTable}};
  return kFactories;
}

// The ids must stay in step with kFirstRowString and kFirstColumnString of CHRVTableArea, which
// adds the row or column number to them.
void AddHRVTableResources(platform::ResourcePack& pack) { pack.AddTexts(kHrvTableTexts); }
