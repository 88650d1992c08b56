/*
 * Maps the class names that layout rows use for the navigation band to functions that build their
 * nodes. Two templates do the building: both turn a row into position, minimum size, per-mille
 * size and flag, and the second also passes the row's argument. A class goes with the template
 * that matches its constructor.
 */
#include "layouts/navigation_factories.h"

#include <memory>

#include "layouts/band_legend_area.h"
#include "layouts/count_legend_area.h"
#include "layouts/event_legend_area.h"
#include "layouts/event_tick_area.h"
#include "layouts/layout_table.h"
#include "views/caption_areas.h"
#include "views/navigation_window.h"

namespace {

using layouts::LayoutRow;

gfx::Size MinSize(const LayoutRow& row) { return {row.min_width, row.min_height}; }
gfx::Size PerMille(const LayoutRow& row) { return {row.per_mille_width, row.per_mille_height}; }

template <typename Config>
std::unique_ptr<CViewAreaConfig> Make(const LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), MinSize(row), PerMille(row), row.flag != 0);
}

// For classes whose constructor takes a fifth value, the variant that chooses the legend's rows.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeWithVariant(const LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), MinSize(row), PerMille(row), row.flag != 0,
                                  row.argument);
}

}  // namespace

layouts::NodeFactoryTable NavigationFactories() {
  // Static, because the returned table is only a span over this array and must stay valid after
  // the call.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CNavigationWindowConfig", Make<CNavigationWindowConfig>},
      {"CCaptionAreaConfig", Make<CCaptionAreaConfig>},
      {"CTimeAxisAreaConfig", Make<CTimeAxisAreaConfig>},
      {"CBeatCountAreaConfig", Make<CBeatCountAreaConfig>},
      {"CBandLegendAreaConfig", Make<CBandLegendAreaConfig>},
      {"CFrameBoxAreaConfig", Make<CFrameBoxAreaConfig>},
      {"CCountLegendAreaConfig", MakeWithVariant<CCountLegendAreaConfig>},
      {"CEventLegendAreaConfig", MakeWithVariant<CEventLegendAreaConfig>},
      {"CEventTickAreaConfig", MakeWithVariant<CEventTickAreaConfig>},
  };
  return kFactories;
}
