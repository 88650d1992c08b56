#pragma once

#include "layouts/layout_table.h"

// The node classes of the ECG strips: the main strip and the example strips.
layouts::NodeFactoryTable StripAreaFactories();
