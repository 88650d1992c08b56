#pragma once

#include "layouts/layout_table.h"
#include "platform/resources.h"

// The node classes of the template review screens: classes window, browsers, detail window and
// detail area.
layouts::NodeFactoryTable TemplateReviewFactories();

// Texts of the template review screens, in the pack's language.
void AddTemplateReviewResources(platform::ResourcePack& pack);
