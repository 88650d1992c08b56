/*
 * Maps the class names of the ECG page nodes and the ST scale to functions that build them from a
 * layout row, all through one template.
 */
#include "layouts/page_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "views/ecg_page_window.h"
#include "views/full_disclosure_area.h"
#include "views/st_scale_area.h"

namespace {

template <typename Config>
std::unique_ptr<CViewAreaConfig> MakePageConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

}  // namespace

layouts::NodeFactoryTable PageFactories() {
  // The span returned below points into this array, so it has to be static; a new class needs the
  // same four constructor parameters to use the template.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CECGWindowConfig", MakePageConfig<CECGWindowConfig>},
      {"CECGRowTimeAreaConfig", MakePageConfig<CECGRowTimeAreaConfig>},
      {"CFullDisclosureAreaConfig", MakePageConfig<CFullDisclosureAreaConfig>},
      {"CSTScaleAreaConfig", MakePageConfig<CSTScaleAreaConfig>},
  };
  return kFactories;
}
