#pragma once

#include "layouts/layout_table.h"

// The node class of the online sweep (the row's argument is the recorder channel).
layouts::NodeFactoryTable SweepFactories();
