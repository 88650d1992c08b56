#include "layouts/editing_factories.h"

#include <memory>

#include "common/number_formatter.h"
#include "layouts/layout_table.h"
#include "layouts/strip_header_area.h"
#include "platform/resources.h"
#include "views/ecg_strip_edit_window.h"
#include "win/dialog_template.h"

namespace {

gfx::Size EditingMinSize(const layouts::LayoutRow& row) { return {row.min_width, row.min_height}; }
gfx::Size EditingPerMille(const layouts::LayoutRow& row) {
  return {row.per_mille_width, row.per_mille_height};
}

template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeEditingConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), EditingMinSize(row), EditingPerMille(row),
                                  row.flag != 0);
}

constexpr platform::StringEntry kEnglish[] = {
    {CECGStripWnd::kToolBarTitleString, "ECG strip"}, {CSampleHeaderArea::kRRModeString, "RR"},
    {CSampleHeaderArea::kRRModeMinString, "1/min"},   {CSampleHeaderArea::kCaliperString, "Caliper"},
    {TNumberFormatter::kCountUnitString, " /min"},
};

constexpr platform::StringEntry kGerman[] = {
    {CECGStripWnd::kToolBarTitleString, "EKG-Streifen"}, {CSampleHeaderArea::kRRModeString, "RR"},
    {CSampleHeaderArea::kRRModeMinString, "1/min"},      {CSampleHeaderArea::kCaliperString, "Zirkel"},
    {TNumberFormatter::kCountUnitString, " /min"},
};

}  // namespace

layouts::NodeFactoryTable EditingFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CECGStripWindowConfig", MakeEditingConfig<CECGStripWindowConfig>},
      {"CStripHeaderAreaConfig", MakeEditingConfig<CStripHeaderAreaConfig>},
      {"CSampleHeaderAreaConfig", MakeEditingConfig<CSampleHeaderAreaConfig>},
  };
  return kFactories;
}

void AddEditingResources(platform::ResourcePack& pack) {
  if (win::IsGermanPack(pack))
    pack.AddStrings(kGerman);
  else
    pack.AddStrings(kEnglish);
}
