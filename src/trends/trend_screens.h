#pragma once

#include "layouts/layout_table.h"
#include "platform/resources.h"

// The node classes of the heart-rate-variability and statistics screens, for the program's table.
layouts::NodeFactoryTable TrendScreenFactories();
// Their texts, in the pack's language.
void AddTrendScreenResources(platform::ResourcePack& pack);
