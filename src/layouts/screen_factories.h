#pragma once

#include "layouts/layout_table.h"

// The node factories of every area and window class of this folder, one table of the screens'
// pieces. The trend and recorder screens keep theirs beside their classes; the program joins them.
layouts::NodeFactoryTable ScreenFactories();
