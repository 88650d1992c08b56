#pragma once

#include "layouts/layout_table.h"

namespace platform {
class ResourcePack;
}

// The node classes of the main ECG strip window and of the strip headers.
layouts::NodeFactoryTable EditingFactories();

// The texts of the strip window and its header (toolbar title, check boxes, heart-rate unit) for
// one resource pack.
void AddEditingResources(platform::ResourcePack& pack);
