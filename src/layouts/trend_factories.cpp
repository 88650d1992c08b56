/*
 * Builds the nodes of the heart-rate trend group and the hourly bar graphs from layout table rows,
 * and supplies their texts. A table entry links a class name to a maker, which takes position,
 * minimum size, per mille size and flag from the row and hands ownership of the new node to its
 * caller. The class bar graph differs in also taking the row's argument. The functions share no
 * state.
 */
#include "layouts/trend_factories.h"

#include <memory>

#include "layouts/bar_graph_areas.h"
#include "layouts/hr_trend_areas.h"
#include "layouts/layout_table.h"
#include "platform/resources.h"

namespace {

gfx::Size TrendMinSize(const layouts::LayoutRow& row) { return {row.min_width, row.min_height}; }
// Thousandths go through unscaled: 250 stays 250 and stands for a quarter.
gfx::Size TrendPerMille(const layouts::LayoutRow& row) { return {row.per_mille_width, row.per_mille_height}; }

// Serves the node classes whose constructor takes no argument from the row; a value in
// row.argument is ignored here without notice.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeTrendConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), TrendMinSize(row), TrendPerMille(row),
                                  row.flag != 0);
}

std::unique_ptr<CViewAreaConfig> MakeClassBarGraph(const layouts::LayoutRow& row) {
  return std::make_unique<CClassBarGraphAreaConfig>(layouts::ToPosition(row), TrendMinSize(row),
                                                    TrendPerMille(row), row.flag != 0, row.argument);
}

// The scale's title and caption (14376, 14377) and unit (14389) are shared with the navigator's
// scale, the dialogs and the reports, which bring their texts. Command prompts: the status-bar
// text, a line end, the tool tip.
constexpr platform::TextRow kTrendLayoutTexts[] = {
    {kHRLegendMinString, "Min", "Min"},
    {kHRLegendMeanString, "Avg", "Ø"},
    {kHRLegendMaxString, "Max", "Max"},
    {kBarGraphVentricularCommand, "Show the ventricular beats and runs per hour\nVentricular",
     "Ventrikuläre Schläge und Salven pro Stunde zeigen\nVentrikulär"},
    {kBarGraphSupraventricularCommand, "Show the supraventricular beats and runs per hour\nSupraventricular",
     "Supraventrikuläre Schläge und Salven pro Stunde zeigen\nSupraventrikulär"},
    {kBarGraphOtherGroupCommand,
     "Show markers, lead off, artefacts, pauses, bradycardia and tachycardia per hour\nOther events",
     "Marker, Elektrodenablösung, Artefakte, Pausen, Bradykardie und Tachykardie pro Stunde zeigen\n"
     "Andere Ereignisse"},
};

}  // namespace

// A new node class needs an entry here, and one that uses row.argument needs a maker like
// MakeClassBarGraph.
layouts::NodeFactoryTable TrendFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CHRTrendAreaConfig", MakeTrendConfig<CHRTrendAreaConfig>},
      {"CHRScaleAreaConfig", MakeTrendConfig<CHRScaleAreaConfig>},
      {"CHRTrendLegendAreaConfig", MakeTrendConfig<CHRTrendLegendAreaConfig>},
      {"CTrendCaptionAreaConfig", MakeTrendConfig<CTrendCaptionAreaConfig>},
      {"CTrendBorderAreaConfig", MakeTrendConfig<CTrendBorderAreaConfig>},
      {"CBarGraphAreaConfig", MakeTrendConfig<CBarGraphAreaConfig>},
      {"CClassBarGraphAreaConfig", MakeClassBarGraph},
      {"CBarGraphWindowConfig", MakeTrendConfig<CBarGraphWindowConfig>},
  };
  return kFactories;
}

void AddTrendResources(platform::ResourcePack& pack) { pack.AddTexts(kTrendLayoutTexts); }
