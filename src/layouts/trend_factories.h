#pragma once

#include "layouts/layout_table.h"

namespace platform {
class ResourcePack;
}

// The node classes of the heart-rate trend group and of the hourly bar graphs.
layouts::NodeFactoryTable TrendFactories();

// The texts of the trend group (the legend's names) and of the bar-graph toolbar's
// commands: German to the German pack, English to every other one.
void AddTrendResources(platform::ResourcePack& pack);
