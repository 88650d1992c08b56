/*
 * Pairs the two strip config class names with functions that build the matching node from one
 * layout row.
 */
#include "layouts/strip_area_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "views/ecg_strip_area.h"

namespace {

// The config class only has to offer this four-argument constructor; a flag of 0 arrives as false,
// other values as true.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeStrip(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

}  // namespace

layouts::NodeFactoryTable StripAreaFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CSampleStripAreaConfig", MakeStrip<CSampleStripAreaConfig>},
      {"CECGStripAreaConfig", MakeStrip<CECGStripAreaConfig>},
  };
  return kFactories;
}
