#pragma once

#include "layouts/layout_table.h"

namespace platform {
class ResourcePack;
}

// The node classes of the beat page: its window and its area.
layouts::NodeFactoryTable BeatPageFactories();

// The texts of the beat page (page word, context menu) in the pack's language.
void AddBeatPageResources(platform::ResourcePack& pack);
