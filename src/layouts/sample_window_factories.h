#pragma once

#include "layouts/layout_table.h"

// The node classes of the ECG sample windows and of the beat-annotation, beat-label and event
// label rows.
layouts::NodeFactoryTable SampleWindowFactories();
