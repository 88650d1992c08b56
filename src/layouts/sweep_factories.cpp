/*
 * Pairs one config class name with the function that builds its node from a layout row.
 */
#include "layouts/sweep_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "views/online_ecg_area.h"

namespace {

// Written out rather than as a template: this constructor takes the row's argument as a fifth
// value.
std::unique_ptr<CViewAreaConfig> MakeOnlineECGArea(const layouts::LayoutRow& row) {
  return std::make_unique<COnlineECGAreaConfig>(
      layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
      gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0, row.argument);
}

}  // namespace

layouts::NodeFactoryTable SweepFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {{"COnlineECGAreaConfig", MakeOnlineECGArea}};
  return kFactories;
}
