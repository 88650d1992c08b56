/*
 * Builds the config nodes of the pacemaker class page: a table pairs each config class name with a
 * function that turns a layout row's position, sizes and flag into a new node.
 */
#include "layouts/pm_template_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "layouts/pm_template_area.h"
#include "layouts/pm_template_window.h"

namespace {

std::unique_ptr<CViewAreaConfig> MakePMTemplateWindow(const layouts::LayoutRow& row) {
  return std::make_unique<CPMTemplateWindowConfig>(
      layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
      gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// The row's argument is the class row (0..11) the area shows.
std::unique_ptr<CViewAreaConfig> MakePMTemplateArea(const layouts::LayoutRow& row) {
  return std::make_unique<CPMTemplateAreaConfig>(
      layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
      gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0, row.argument);
}

}  // namespace

layouts::NodeFactoryTable PMTemplateFactories() {
  // Static storage keeps the entries alive after the call returns. The names equal what the two
  // configs give from GetClassName.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CPMTemplateWindowConfig", MakePMTemplateWindow},
      {"CPMTemplateAreaConfig", MakePMTemplateArea},
  };
  return kFactories;
}
