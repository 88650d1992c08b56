#pragma once

#include "layouts/layout_table.h"
#include "platform/resources.h"

// The statistics window and table area of the statistics screen.
layouts::NodeFactoryTable StatisticsFactories();
// Their captions: English in every pack, German in the German one.
void AddStatisticsResources(platform::ResourcePack& pack);
