#pragma once

#include "layouts/layout_table.h"
#include "platform/resources.h"

// The HRV table node of the heart-rate-variability screens.
layouts::NodeFactoryTable HRVTableFactories();
// The texts of the HRV table in the pack's language.
void AddHRVTableResources(platform::ResourcePack& pack);
