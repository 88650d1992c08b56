#pragma once

#include "layouts/layout_table.h"
#include "platform/resources.h"

// The node classes of the start screen's logo, the online panel and the document display.
layouts::NodeFactoryTable PanelFactories();

// The texts of the online panel's buttons, in the pack's language.
void AddPanelResources(platform::ResourcePack& pack);
