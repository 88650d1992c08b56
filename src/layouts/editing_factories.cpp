/*
 * Supplies the factory entries for the strip window and two header classes, under the class names
 * the layout tables use, and the English and German texts that go with them.
 */
#include "layouts/editing_factories.h"

#include <memory>

#include "common/number_formatter.h"
#include "layouts/layout_table.h"
#include "layouts/strip_header_area.h"
#include "platform/resources.h"
#include "views/ecg_strip_edit_window.h"

namespace {

gfx::Size EditingMinSize(const layouts::LayoutRow& row) { return {row.min_width, row.min_height}; }
gfx::Size EditingPerMille(const layouts::LayoutRow& row) {
  return {row.per_mille_width, row.per_mille_height};
}

// One template serves the three classes because their constructors take the same four arguments;
// the row's class argument and grid fields are not used.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeEditingConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), EditingMinSize(row), EditingPerMille(row),
                                  row.flag != 0);
}

constexpr platform::TextRow kEditingTexts[] = {
    {CECGStripWnd::kToolBarTitleString, "ECG strip", "EKG-Streifen"},
    {CSampleHeaderArea::kRRModeString, "RR", "RR"},
    {CSampleHeaderArea::kRRModeMinString, "1/min", "1/min"},
    {CSampleHeaderArea::kCaliperString, "Caliper", "Zirkel"},
    {TNumberFormatter::kCountUnitString, " /min", " /min"},
};

}  // namespace

layouts::NodeFactoryTable EditingFactories() {
  // Static, so that the entries outlive the call and the returned table can refer to them.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CECGStripWindowConfig", MakeEditingConfig<CECGStripWindowConfig>},
      {"CStripHeaderAreaConfig", MakeEditingConfig<CStripHeaderAreaConfig>},
      {"CSampleHeaderAreaConfig", MakeEditingConfig<CSampleHeaderAreaConfig>},
  };
  return kFactories;
}

void AddEditingResources(platform::ResourcePack& pack) { pack.AddTexts(kEditingTexts); }
