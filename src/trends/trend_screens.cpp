/*
 * Joins the factories and texts of the three groups of trend screens, so a caller gets all node
 * classes from one call and all their texts from another.
 */
#include "trends/trend_screens.h"

#include <vector>

#include "trends/hrv_screen_factories.h"
#include "trends/hrv_table_factories.h"
#include "trends/statistics_factories.h"

layouts::NodeFactoryTable TrendScreenFactories() {
  static const std::vector<layouts::NodeFactoryEntry> kFactories =
      layouts::JoinNodeFactories({HRVTableFactories(), HRVScreenFactories(), StatisticsFactories()});
  return kFactories;
}

void AddTrendScreenResources(platform::ResourcePack& pack) {
  AddHRVTableResources(pack);
  AddHRVScreenResources(pack);
  AddStatisticsResources(pack);
}
