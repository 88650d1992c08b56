#pragma once

#include "layouts/layout_table.h"

// The node classes of the navigation band: navigation window, legends, event ticks, band legend
// and frame box, caption, time axis and beat count.
layouts::NodeFactoryTable NavigationFactories();
