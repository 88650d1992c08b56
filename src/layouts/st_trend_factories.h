#pragma once

#include "layouts/layout_table.h"

// The node classes of the ST trend group: window, graph, legend.
layouts::NodeFactoryTable STTrendFactories();
