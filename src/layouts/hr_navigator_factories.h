#pragma once

#include "layouts/layout_table.h"

namespace platform {
class ResourcePack;
}

// The node classes of the heart-rate navigator screen: window, plot, min/max scale.
layouts::NodeFactoryTable HRNavigatorFactories();

// The texts of the navigator's buttons and of its min/max scale for one resource pack.
void AddHRNavigatorResources(platform::ResourcePack& pack);
