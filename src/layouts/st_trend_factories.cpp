/*
 * Pairs three config class names with functions that each build the matching node from one layout
 * row.
 */
#include "layouts/st_trend_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "layouts/st_trend_area.h"

namespace {

// One template serves the classes because their constructors take the same four arguments; a
// non-zero flag becomes true.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeStTrendConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

}  // namespace

layouts::NodeFactoryTable STTrendFactories() {
  // Static storage keeps the array alive after the return.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CSTTrendWindowConfig", MakeStTrendConfig<CSTTrendWindowConfig>},
      {"CSTTrendAreaConfig", MakeStTrendConfig<CSTTrendAreaConfig>},
      {"CSTLegendAreaConfig", MakeStTrendConfig<CSTLegendAreaConfig>},
  };
  return kFactories;
}
