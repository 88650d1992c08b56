#pragma once

#include "layouts/layout_table.h"

// The node classes of the ECG page screens (the page window, its row times and the
// full-disclosure page) and of the ST value scale.
layouts::NodeFactoryTable PageFactories();
