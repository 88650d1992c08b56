#pragma once

#include "layouts/layout_table.h"

// The node classes of the pacemaker class page.
layouts::NodeFactoryTable PMTemplateFactories();
