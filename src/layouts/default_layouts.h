#pragma once

#include <memory>
#include <span>

#include "layouts/layout_table.h"
#include "views/layout_tree.h"

// The 22 built-in screens, indices 0..21 in the order of the builders below.
inline constexpr int kLayoutCount = 22;

// Builds the process-wide list (deleting one that exists) with the nodes the factories make; false
// only when it cannot be made. The caller hands in the table: the classes of the trend and
// recorder screens live in libraries above this one.
bool CreateDefaultLayouts(layouts::NodeFactoryTable factories);
// The process-wide list; nullptr before CreateDefaultLayouts and after DeleteDefaultLayouts.
CViewConfigurations* GetDefaultLayouts();
void DeleteDefaultLayouts();

// Each builder's table, rows as printed (tests compare the trees and tables).
std::span<const layouts::LayoutRow> GetLayoutTable(int index);

std::unique_ptr<CViewConfiguration> CreateNavigationLayout(layouts::NodeFactoryTable factories);         // 0
std::unique_ptr<CViewConfiguration> CreateECGPageStripLayout(layouts::NodeFactoryTable factories);       // 1
std::unique_ptr<CViewConfiguration> CreateNavigationTrendLayout(layouts::NodeFactoryTable factories);    // 2
std::unique_ptr<CViewConfiguration> CreateECGPageTrendLayout(layouts::NodeFactoryTable factories);       // 3
std::unique_ptr<CViewConfiguration> CreateBarGraphLayout(layouts::NodeFactoryTable factories);           // 4
std::unique_ptr<CViewConfiguration> CreateLogoLayout(layouts::NodeFactoryTable factories);               // 5
std::unique_ptr<CViewConfiguration> CreateOnline2ChannelLayout(layouts::NodeFactoryTable factories);     // 6
std::unique_ptr<CViewConfiguration> CreateSTLayout(layouts::NodeFactoryTable factories);                 // 7
std::unique_ptr<CViewConfiguration> CreateTemplateClasses16Layout(layouts::NodeFactoryTable factories);  // 8
std::unique_ptr<CViewConfiguration> CreateBeatPageLayout(layouts::NodeFactoryTable factories);           // 9
std::unique_ptr<CViewConfiguration> CreateTemplateClasses24Layout(layouts::NodeFactoryTable factories);  // 10
std::unique_ptr<CViewConfiguration> CreateECGPageLayout(layouts::NodeFactoryTable factories);            // 11
std::unique_ptr<CViewConfiguration> CreateSampleLayout(layouts::NodeFactoryTable factories);             // 12
std::unique_ptr<CViewConfiguration> CreateRRTrendLayout(layouts::NodeFactoryTable factories);            // 13
std::unique_ptr<CViewConfiguration> CreateRRSegmentsLayout(layouts::NodeFactoryTable factories);         // 14
std::unique_ptr<CViewConfiguration> CreateRRHistogramLayout(layouts::NodeFactoryTable factories);        // 15
std::unique_ptr<CViewConfiguration> CreatePMTemplatesLayout(layouts::NodeFactoryTable factories);        // 16
std::unique_ptr<CViewConfiguration> CreateStatisticsLayout(layouts::NodeFactoryTable factories);         // 17
std::unique_ptr<CViewConfiguration> CreateDocumentLayout(layouts::NodeFactoryTable factories);           // 18
std::unique_ptr<CViewConfiguration> CreateOnline3ChannelLayout(layouts::NodeFactoryTable factories);     // 19
std::unique_ptr<CViewConfiguration> CreateFullECGLayout(layouts::NodeFactoryTable factories);            // 20
std::unique_ptr<CViewConfiguration> CreateHRNavigatorLayout(layouts::NodeFactoryTable factories);        // 21
