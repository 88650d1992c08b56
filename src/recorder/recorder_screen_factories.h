#pragma once

#include "layouts/layout_table.h"

namespace platform {
class ResourcePack;
}

// The node classes of the online screens: the recorder window and area.
layouts::NodeFactoryTable RecorderScreenFactories();
// The texts of the online screens, the programming messages and the real-time amplitude page:
// German to the German pack, English to every other one.
void AddRecorderScreenResources(platform::ResourcePack& pack);
