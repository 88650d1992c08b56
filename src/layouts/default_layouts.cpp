/*
 * Describes ten screens as constant tables of rows and turns them into trees of view nodes. A row
 * names its node class by a string, its parent by row number and its place by anchors; a builder
 * passes one table and the caller's factories to BuildLayout. CreateDefaultLayouts runs kBuilders
 * in index order and stores the trees in the list held by the layouts context. A screen's index is
 * fixed in two places, the order of kBuilders and the cases of GetLayoutTable, and the two have to
 * agree.
 */
#include "layouts/default_layouts.h"

#include <memory>

#include "layouts/layouts_context.h"

namespace {

using layouts::LayoutRow;
using layouts::P;
using layouts::S;

// Its three bytes are equal, so the grey is the same in either colour order. A grid row has to
// spell out its class argument, 0, in front of it, because the fields of a row are filled by
// position.
constexpr uint32_t kDefaultGridGrey = 0xC0C0C0;
// Row 0 of every table; BuildLayout makes it the (1, 1, 1) root, whose own place plays no part.
constexpr LayoutRow kRoot{0, -1, "CViewConfiguration", {}, {}};

// Rows: number, parent, class, x anchor, y anchor, minimum width x height, per mille width x
// height, flag (clip, or focusable for windows), the one class argument, then grid colour and
// divisions for the pixel grids.

constexpr LayoutRow kNavigationLayout[] = {
    kRoot,
    {1, 0, "CNavigationWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 260, 240, 1000, 1000, 0},
    {3, 2, "CBandLegendAreaConfig", P(0), P(0), 18, 240, 0, 1000, 1},
    {4, 2, "CEventLegendAreaConfig", S(0, 1), P(0), 105, 240, 0, 1000, 1, 0},
    {5, 2, "CEventTickAreaConfig", S(1, 1), P(0), 85, 240, 1000, 1000, 1, 0},
    {6, 2, "CCountLegendAreaConfig", S(2, 1), P(0), 53, 240, 0, 1000, 1, 0},
    {7, 1, "CViewAreaConfig", S(0, 0), S(0, 1), 260, 18, 1000, 0, 0},
    {8, 7, "CCaptionAreaConfig", P(0), P(0), 123, 18, 0, 1000, 1},
    {9, 7, "CTimeAxisAreaConfig", S(0, 1), P(0), 85, 18, 1000, 1000, 1},
    {10, 7, "CBeatCountAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
    {11, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {12, 11, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {13, 11, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {14, 11, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {15, 14, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {16, 14, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {17, 14, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {18, 17, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {19, 17, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {20, 17, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {21, 14, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// An ECG page above the strip, sharing the height 620 to 380 per mille. In S the first number
// counts the parent's children from 0 in row order and the second picks the near (0) or far (1)
// edge, so inserting a row shifts the indices of the siblings after it. In row 15, S(1, 0) twice
// is the corner of row 14, which puts the trace on the grid. Rows 9 to 19 repeat rows 11 to 21 of
// kNavigationLayout with numbers two lower; a change to the strip belongs in both.
constexpr LayoutRow kECGPageStripLayout[] = {
    kRoot,
    {1, 0, "CECGWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CECGRowTimeAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {3, 1, "CBlankAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {4, 1, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {5, 4, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {6, 4, "CECGPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {7, 4, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {8, 4, "CFullDisclosureAreaConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 1},
    {9, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {10, 9, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {11, 9, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {12, 9, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {13, 12, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {14, 12, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {15, 12, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {16, 15, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {17, 15, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {18, 15, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {19, 12, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// Both windows use the same three columns: 18 for the band and 90 for the event legend make 108,
// the width of the captions and of the scale, and 53 is reserved on the right. Only the middle
// column has a width share, so it takes up the stretch, and the ticks, the trend and both time
// axes keep the same x range. Changing one of these widths in a single row would put the times out
// of line.
constexpr LayoutRow kNavigationTrendLayout[] = {
    kRoot,
    {1, 0, "CNavigationWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 260, 240, 1000, 1000, 0},
    {3, 2, "CBandLegendAreaConfig", P(0), P(0), 18, 240, 0, 1000, 1},
    {4, 2, "CEventLegendAreaConfig", S(0, 1), P(0), 90, 240, 0, 1000, 1, 0},
    {5, 2, "CEventTickAreaConfig", S(1, 1), P(0), 100, 240, 1000, 1000, 1, 0},
    {6, 2, "CCountLegendAreaConfig", S(2, 1), P(0), 53, 240, 0, 1000, 1, 0},
    {7, 1, "CViewAreaConfig", S(0, 0), S(0, 1), 260, 18, 1000, 0, 0},
    {8, 7, "CCaptionAreaConfig", P(0), P(0), 108, 18, 0, 1000, 1},
    {9, 7, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {10, 7, "CBeatCountAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
    {11, 0, "CHRTrendWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {12, 11, "CViewAreaConfig", P(0), P(0), 260, 90, 1000, 1000, 0},
    {13, 12, "CHRScaleAreaConfig", P(0), P(0), 108, 90, 0, 1000, 1},
    {14, 12, "CHRTrendAreaConfig", S(0, 1), P(0), 100, 90, 1000, 1000, 1},
    {15, 12, "CHRTrendLegendAreaConfig", S(1, 1), P(0), 53, 90, 0, 1000, 1},
    {16, 11, "CViewAreaConfig", S(0, 0), S(0, 1), 260, 18, 1000, 0, 0},
    {17, 16, "CTrendCaptionAreaConfig", P(0), P(0), 108, 18, 0, 1000, 1},
    {18, 16, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {19, 16, "CTrendBorderAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
};

// The page window is that of kECGPageStripLayout, rows 1 to 8. Below it the left column is 123
// wide, not 108 as in kNavigationTrendLayout, and scale and caption must both carry it to keep the
// time axis under the trend. A share of 0 leaves a size at its minimum: row 14 stays 18 high below
// row 10.
constexpr LayoutRow kECGPageTrendLayout[] = {
    kRoot,
    {1, 0, "CECGWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CECGRowTimeAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {3, 1, "CBlankAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {4, 1, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {5, 4, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {6, 4, "CECGPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {7, 4, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {8, 4, "CFullDisclosureAreaConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 1},
    {9, 0, "CHRTrendWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {10, 9, "CViewAreaConfig", P(0), P(0), 275, 90, 1000, 1000, 0},
    {11, 10, "CHRScaleAreaConfig", P(0), P(0), 123, 90, 0, 1000, 1},
    {12, 10, "CHRTrendAreaConfig", S(0, 1), P(0), 100, 90, 1000, 1000, 1},
    {13, 10, "CHRTrendLegendAreaConfig", S(1, 1), P(0), 53, 90, 0, 1000, 1},
    {14, 9, "CViewAreaConfig", S(0, 0), S(0, 1), 275, 18, 1000, 0, 0},
    {15, 14, "CTrendCaptionAreaConfig", P(0), P(0), 123, 18, 0, 1000, 1},
    {16, 14, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {17, 14, "CTrendBorderAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
};

// The argument of the bar graphs is the class slot.
constexpr LayoutRow kBarGraphLayout[] = {
    kRoot,
    {1, 0, "CBarGraphWindowConfig", P(0), P(0), 700, 300, 1000, 1000, 0},
    {2, 1, "CClassBarGraphAreaConfig", P(0), P(0), 300, 100, 500, 333, 0, 15},
    {3, 1, "CClassBarGraphAreaConfig", S(0, 1), P(0), 300, 100, 500, 333, 0, 16},
    {4, 1, "CClassBarGraphAreaConfig", P(0), S(0, 1), 300, 100, 500, 333, 0, 17},
    {5, 1, "CClassBarGraphAreaConfig", S(2, 1), S(1, 1), 300, 100, 500, 333, 0, 18},
    {6, 1, "CClassBarGraphAreaConfig", P(0), S(2, 1), 300, 100, 500, 334, 0, 19},
    {7, 1, "CClassBarGraphAreaConfig", S(4, 1), S(3, 1), 300, 100, 500, 334, 0, 20},
};

// 999 per mille, not 1000: a strip of about a pixel per thousand stays uncovered.
constexpr LayoutRow kLogoLayout[] = {
    kRoot,
    {1, 0, "CLogoWindowConfig", P(0), P(0), 700, 500, 999, 999, 0},
};

// The argument of the sweep areas is the recorder channel.
constexpr LayoutRow kOnline2ChannelLayout[] = {
    kRoot,
    {1, 0, "CRecorderWindowConfig", P(0), P(0), 300, 200, 1000, 1000, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 300, 200, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {3, 1, "CRecorderAreaConfig", P(0), P(0), 300, 200, 1000, 1000, 0},
    {4, 3, "COnlineECGAreaConfig", P(0), P(0), 300, 100, 1000, 500, 1, 0},
    {5, 3, "COnlineECGAreaConfig", P(0), S(0, 1), 300, 100, 1000, 500, 1, 1},
    {6, 0, "COnlinePanelWindowConfig", P(0), S(0, 1), 300, 190, 1000, 0, 0},
    {7, 6, "COnlinePanelAreaConfig", P(0), P(0), 300, 190, 1000, 1000, 0},
};

// Four windows stacked in row order share the height: 140 + 230 + 250 + 380 = 1000 per mille. They
// are children 0 to 3 of the root, so the strip in row 21 hangs on S(2, 1), the lower edge of row
// 12. Rows 4 to 6 pass the class argument 1, where the navigation screens pass 0; legend, ticks
// and counts stand side by side and need the same value. Rows 21 to 31 are the strip of
// kNavigationLayout with numbers ten higher.
constexpr LayoutRow kSTLayout[] = {
    kRoot,
    {1, 0, "CNavigationWindowConfig", P(0), P(0), 300, 74, 1000, 140, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 275, 50, 1000, 1000, 0},
    {3, 2, "CFrameBoxAreaConfig", P(0), P(0), 18, 50, 0, 1000, 1},
    {4, 2, "CEventLegendAreaConfig", S(0, 1), P(0), 105, 50, 0, 1000, 1, 1},
    {5, 2, "CEventTickAreaConfig", S(1, 1), P(0), 100, 50, 1000, 1000, 1, 1},
    {6, 2, "CCountLegendAreaConfig", S(2, 1), P(0), 53, 50, 0, 1000, 1, 1},
    {7, 0, "CSTTrendWindowConfig", P(0), S(0, 1), 300, 60, 1000, 230, 0},
    {8, 7, "CViewAreaConfig", P(0), P(0), 275, 80, 1000, 1000, 0},
    {9, 8, "CSTScaleAreaConfig", P(0), P(0), 123, 80, 0, 1000, 1},
    {10, 8, "CSTTrendAreaConfig", S(0, 1), P(0), 100, 80, 1000, 1000, 1},
    {11, 8, "CSTLegendAreaConfig", S(1, 1), P(0), 53, 80, 0, 1000, 1},
    {12, 0, "CHRTrendWindowConfig", P(0), S(1, 1), 300, 110, 1000, 250, 0},
    {13, 12, "CViewAreaConfig", P(0), P(0), 275, 80, 1000, 1000, 0},
    {14, 13, "CHRScaleAreaConfig", P(0), P(0), 123, 80, 0, 1000, 1},
    {15, 13, "CHRTrendAreaConfig", S(0, 1), P(0), 100, 80, 1000, 1000, 1},
    {16, 13, "CHRTrendLegendAreaConfig", S(1, 1), P(0), 53, 80, 0, 1000, 1},
    {17, 12, "CViewAreaConfig", S(0, 0), S(0, 1), 275, 18, 1000, 0, 0},
    {18, 17, "CTrendCaptionAreaConfig", P(0), P(0), 123, 18, 0, 1000, 1},
    {19, 17, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {20, 17, "CTrendBorderAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
    {21, 0, "CECGStripWindowConfig", P(0), S(2, 1), 300, 100, 1000, 380, 0},
    {22, 21, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {23, 21, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {24, 21, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {25, 24, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {26, 24, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {27, 24, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {28, 27, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {29, 27, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {30, 27, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {31, 24, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// The page window alone: rows 2 to 8 are those of kECGPageStripLayout, while row 1 takes the full
// height and has a minimum of 300. Grid and page trace, rows 6 and 8, have the same anchors and
// sizes and so cover each other.
constexpr LayoutRow kECGPageLayout[] = {
    kRoot,
    {1, 0, "CECGWindowConfig", P(0), P(0), 300, 300, 1000, 1000, 0},
    {2, 1, "CECGRowTimeAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {3, 1, "CBlankAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {4, 1, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {5, 4, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {6, 4, "CECGPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {7, 4, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {8, 4, "CFullDisclosureAreaConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 1},
};

// 1000 does not divide by three, so the last channel takes 334 after two of 333; the minimum
// heights 66 + 67 + 67 likewise make up the 200 of the parent. The panel window has a height share
// of 0 and keeps its 190, leaving the rest to the recorder window.
constexpr LayoutRow kOnline3ChannelLayout[] = {
    kRoot,
    {1, 0, "CRecorderWindowConfig", P(0), P(0), 300, 200, 1000, 1000, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 300, 200, 1000, 1000, 0, 0, kDefaultGridGrey, 10, 10},
    {3, 1, "CRecorderAreaConfig", P(0), P(0), 300, 200, 1000, 1000, 0},
    {4, 3, "COnlineECGAreaConfig", P(0), P(0), 300, 66, 1000, 333, 1, 0},
    {5, 3, "COnlineECGAreaConfig", P(0), S(0, 1), 300, 67, 1000, 333, 1, 1},
    {6, 3, "COnlineECGAreaConfig", P(0), S(1, 1), 300, 67, 1000, 334, 1, 2},
    {7, 0, "COnlinePanelWindowConfig", P(0), S(0, 1), 300, 190, 1000, 0, 0},
    {8, 7, "COnlinePanelAreaConfig", P(0), P(0), 300, 190, 1000, 1000, 0},
};

using Builder = std::unique_ptr<CViewConfiguration> (*)(layouts::NodeFactoryTable factories);

// In index order: the index of a screen is its place in the list.
constexpr Builder kBuilders[kLayoutCount] = {
    CreateNavigationLayout,
    CreateECGPageStripLayout,
    CreateNavigationTrendLayout,
    CreateECGPageTrendLayout,
    CreateBarGraphLayout,
    CreateLogoLayout,
    CreateOnline2ChannelLayout,
    CreateSTLayout,
    CreateTemplateClasses16Layout,
    CreateBeatPageLayout,
    CreateTemplateClasses24Layout,
    CreateECGPageLayout,
    CreateSampleLayout,
    CreateRRTrendLayout,
    CreateRRSegmentsLayout,
    CreateRRHistogramLayout,
    CreatePMTemplatesLayout,
    CreateStatisticsLayout,
    CreateDocumentLayout,
    CreateOnline3ChannelLayout,
    CreateFullECGLayout,
    CreateHRNavigatorLayout,
};

// The list the main view shows.
std::unique_ptr<CViewConfigurations>& DefaultLayouts() { return layouts::Context().default_layouts; }

}  // namespace

// The spans returned by the cases below point at constants with static storage, so they stay valid
// for the whole run. The root row is included: index 7 gives 32 entries, rows 0 to 31.
std::span<const LayoutRow> GetLayoutTable(int index) {
  switch (index) {
    case 0:
      return kNavigationLayout;
    case 1:
      return kECGPageStripLayout;
    case 2:
      return kNavigationTrendLayout;
    case 3:
      return kECGPageTrendLayout;
    case 4:
      return kBarGraphLayout;
    case 5:
      return kLogoLayout;
    case 6:
      return kOnline2ChannelLayout;
    case 7:
      return kSTLayout;
    case 11:
      return kECGPageLayout;
    case 19:
      return kOnline3ChannelLayout;
    default:
      // Takes the indices the cases leave out, such as 8 to 10, and also values outside 0 to 21.
      return layouts::ReviewLayoutTable(index);
  }
}

// Each call builds a new tree that the caller owns; the table is only read, so the same screen can
// be built repeatedly.
std::unique_ptr<CViewConfiguration> CreateNavigationLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kNavigationLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateECGPageStripLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kECGPageStripLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateNavigationTrendLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kNavigationTrendLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateECGPageTrendLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kECGPageTrendLayout, factories);
}
// Six graph areas for the class slots 15 to 20, two in each of three rows; 333 + 333 + 334 fill
// the height.
std::unique_ptr<CViewConfiguration> CreateBarGraphLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kBarGraphLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateLogoLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kLogoLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateOnline2ChannelLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kOnline2ChannelLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateSTLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kSTLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateECGPageLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kECGPageLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateOnline3ChannelLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kOnline3ChannelLayout, factories);
}

// The same factories go to every builder, so one table serves all 22 screens and not just the ten
// described here. A return value is true in every case; running out of memory leaves as an
// exception.
bool CreateDefaultLayouts(layouts::NodeFactoryTable factories) {
  std::unique_ptr<CViewConfigurations>& list = DefaultLayouts();
  // Frees the old trees before new ones are made, so two lists never exist side by side. Pointers
  // taken from GetDefaultLayouts earlier dangle from here on.
  list.reset();
  list = std::make_unique<CViewConfigurations>();
  // The order of adding gives a screen its index: the eighth builder, CreateSTLayout, becomes 7.
  // An initializer shorter than kLayoutCount would still compile and leave null pointers at the
  // end for this loop to call.
  for (const Builder build : kBuilders) list->Add(build(factories));
  return true;
}

// Lends the list without giving up ownership; fetch it again after CreateDefaultLayouts instead of
// keeping the pointer.
CViewConfigurations* GetDefaultLayouts() { return DefaultLayouts().get(); }

// A second call finds the owner empty and changes nothing.
void DeleteDefaultLayouts() { DefaultLayouts().reset(); }
