/*
 * Describes a set of review screens as constant rows, one per node of a view tree.
 * ReviewLayoutTable hands out the raw rows by index, while the Create functions pass the same
 * arrays and the caller's factories to layouts::BuildLayout, which returns the configuration. In
 * each table a row's number equals its position in the array, and a parent stands before its
 * children. P anchors to the parent; S(n, e) anchors to edge e of the parent's n-th child, counted
 * from 0, and points to a child listed earlier. Inserting a row therefore shifts the row numbers
 * below it and the sibling numbers under its parent.
 */
#include <cstdint>
#include <memory>
#include <span>

#include "layouts/default_layouts.h"
#include "layouts/layout_table.h"

namespace {

using layouts::LayoutRow;
using layouts::P;
using layouts::S;

// The three bytes are equal, so the colour reads the same in RGB and in BGR order. Each pixel grid
// row of the tables below uses it with 10 by 10 divisions. The row fields are positional, so a
// grid row must spell out a 0 for the class argument to reach the colour.
constexpr uint32_t kReviewLayoutsGridGrey = 0xC0C0C0;
// Row 0 of every table; BuildLayout makes it the (1, 1, 1) root, whose own place plays no part.
constexpr LayoutRow kReviewLayoutsRoot{0, -1, "CViewConfiguration", {}, {}};

// Rows: number, parent, class, x anchor, y anchor, minimum width x height, per mille width x
// height, flag (clip, or focusable for windows), the one class argument (browser or template
// slot, sample slot, legend variant), then grid colour and divisions for the pixel grids.

// Two rows of eight browsers; a second-row browser sits below the one above it.
constexpr LayoutRow kTemplateClasses16Layout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CTemplateClassesWindowConfig", P(0), P(0), 600, 400, 1000, 1000, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 600, 400, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {3, 1, "CTemplateBrowserAreaConfig", S(0, 0), S(0, 0), 75, 200, 125, 500, 1, 0},
    {4, 1, "CTemplateBrowserAreaConfig", S(1, 1), S(1, 0), 75, 200, 125, 500, 1, 1},
    {5, 1, "CTemplateBrowserAreaConfig", S(2, 1), S(2, 0), 75, 200, 125, 500, 1, 2},
    {6, 1, "CTemplateBrowserAreaConfig", S(3, 1), S(3, 0), 75, 200, 125, 500, 1, 3},
    {7, 1, "CTemplateBrowserAreaConfig", S(4, 1), S(4, 0), 75, 200, 125, 500, 1, 4},
    {8, 1, "CTemplateBrowserAreaConfig", S(5, 1), S(5, 0), 75, 200, 125, 500, 1, 5},
    {9, 1, "CTemplateBrowserAreaConfig", S(6, 1), S(6, 0), 75, 200, 125, 500, 1, 6},
    {10, 1, "CTemplateBrowserAreaConfig", S(7, 1), S(7, 0), 75, 200, 125, 500, 1, 7},
    {11, 1, "CTemplateBrowserAreaConfig", S(0, 0), S(1, 1), 75, 200, 125, 500, 1, 8},
    {12, 1, "CTemplateBrowserAreaConfig", S(9, 1), S(2, 1), 75, 200, 125, 500, 1, 9},
    {13, 1, "CTemplateBrowserAreaConfig", S(10, 1), S(3, 1), 75, 200, 125, 500, 1, 10},
    {14, 1, "CTemplateBrowserAreaConfig", S(11, 1), S(4, 1), 75, 200, 125, 500, 1, 11},
    {15, 1, "CTemplateBrowserAreaConfig", S(12, 1), S(5, 1), 75, 200, 125, 500, 1, 12},
    {16, 1, "CTemplateBrowserAreaConfig", S(13, 1), S(6, 1), 75, 200, 125, 500, 1, 13},
    {17, 1, "CTemplateBrowserAreaConfig", S(14, 1), S(7, 1), 75, 200, 125, 500, 1, 14},
    {18, 1, "CTemplateBrowserAreaConfig", S(15, 1), S(8, 1), 75, 200, 125, 500, 1, 15},
};

// The strip window beside the template detail fills its container, hence 150 x 100 at 1000.
constexpr LayoutRow kBeatPageLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CBeatPageWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 600, 200, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {3, 1, "CBeatPageAreaConfig", P(0), P(0), 600, 200, 1000, 1000, 1},
    {4, 0, "CViewAreaConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {5, 4, "CTemplateDetailWindowConfig", P(0), P(0), 150, 100, 0, 1000, 0},
    {6, 5, "CPixelGridConfig", P(0), P(0), 100, 100, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {7, 5, "CTemplateDetailAreaConfig", P(0), P(0), 100, 100, 1000, 1000, 1, 0},
    {8, 4, "CECGStripWindowConfig", S(0, 1), P(0), 150, 100, 1000, 1000, 0},
    {9, 8, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {10, 8, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {11, 8, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {12, 11, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {13, 11, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {14, 11, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {15, 14, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {16, 14, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {17, 14, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {18, 11, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// Three rows of eight; the third row is 334 thousandths high so that the rows add up to 1000.
constexpr LayoutRow kTemplateClasses24Layout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CTemplateClassesWindowConfig", P(0), P(0), 600, 450, 1000, 1000, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 600, 450, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {3, 1, "CTemplateBrowserAreaConfig", S(0, 0), S(0, 0), 75, 150, 125, 333, 1, 0},
    {4, 1, "CTemplateBrowserAreaConfig", S(1, 1), S(1, 0), 75, 150, 125, 333, 1, 1},
    {5, 1, "CTemplateBrowserAreaConfig", S(2, 1), S(2, 0), 75, 150, 125, 333, 1, 2},
    {6, 1, "CTemplateBrowserAreaConfig", S(3, 1), S(3, 0), 75, 150, 125, 333, 1, 3},
    {7, 1, "CTemplateBrowserAreaConfig", S(4, 1), S(4, 0), 75, 150, 125, 333, 1, 4},
    {8, 1, "CTemplateBrowserAreaConfig", S(5, 1), S(5, 0), 75, 150, 125, 333, 1, 5},
    {9, 1, "CTemplateBrowserAreaConfig", S(6, 1), S(6, 0), 75, 150, 125, 333, 1, 6},
    {10, 1, "CTemplateBrowserAreaConfig", S(7, 1), S(7, 0), 75, 150, 125, 333, 1, 7},
    {11, 1, "CTemplateBrowserAreaConfig", S(0, 0), S(1, 1), 75, 150, 125, 333, 1, 8},
    {12, 1, "CTemplateBrowserAreaConfig", S(9, 1), S(2, 1), 75, 150, 125, 333, 1, 9},
    {13, 1, "CTemplateBrowserAreaConfig", S(10, 1), S(3, 1), 75, 150, 125, 333, 1, 10},
    {14, 1, "CTemplateBrowserAreaConfig", S(11, 1), S(4, 1), 75, 150, 125, 333, 1, 11},
    {15, 1, "CTemplateBrowserAreaConfig", S(12, 1), S(5, 1), 75, 150, 125, 333, 1, 12},
    {16, 1, "CTemplateBrowserAreaConfig", S(13, 1), S(6, 1), 75, 150, 125, 333, 1, 13},
    {17, 1, "CTemplateBrowserAreaConfig", S(14, 1), S(7, 1), 75, 150, 125, 333, 1, 14},
    {18, 1, "CTemplateBrowserAreaConfig", S(15, 1), S(8, 1), 75, 150, 125, 333, 1, 15},
    {19, 1, "CTemplateBrowserAreaConfig", S(0, 0), S(9, 1), 75, 150, 125, 334, 1, 16},
    {20, 1, "CTemplateBrowserAreaConfig", S(17, 1), S(10, 1), 75, 150, 125, 334, 1, 17},
    {21, 1, "CTemplateBrowserAreaConfig", S(18, 1), S(11, 1), 75, 150, 125, 334, 1, 18},
    {22, 1, "CTemplateBrowserAreaConfig", S(19, 1), S(12, 1), 75, 150, 125, 334, 1, 19},
    {23, 1, "CTemplateBrowserAreaConfig", S(20, 1), S(13, 1), 75, 150, 125, 334, 1, 20},
    {24, 1, "CTemplateBrowserAreaConfig", S(21, 1), S(14, 1), 75, 150, 125, 334, 1, 21},
    {25, 1, "CTemplateBrowserAreaConfig", S(22, 1), S(15, 1), 75, 150, 125, 334, 1, 22},
    {26, 1, "CTemplateBrowserAreaConfig", S(23, 1), S(16, 1), 75, 150, 125, 334, 1, 23},
};

// A low navigation window (legend variant 2: one row, its event kind chosen in the legend), the
// three example strips of sample slots 0 to 2 and the strip at the current position.
constexpr LayoutRow kSampleLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CNavigationWindowConfig", P(0), P(0), 300, 48, 1000, 0, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 260, 23, 1000, 1000, 0},
    {3, 2, "CEventLegendAreaConfig", P(0), P(0), 123, 23, 0, 1000, 1, 2},
    {4, 2, "CEventTickAreaConfig", S(0, 1), P(0), 100, 23, 1000, 1000, 1, 2},
    {5, 2, "CCountLegendAreaConfig", S(1, 1), P(0), 53, 23, 0, 1000, 1, 2},
    {6, 1, "CViewAreaConfig", S(0, 0), S(0, 1), 275, 18, 1000, 0, 0},
    {7, 6, "CCaptionAreaConfig", P(0), P(0), 123, 18, 0, 1000, 1},
    {8, 6, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {9, 6, "CBeatCountAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
    {10, 0, "CViewAreaConfig", S(0, 0), S(0, 1), 300, 250, 1000, 620, 0},
    {11, 10, "CECGSampleWindowConfig", P(0), P(0), 200, 60, 1000, 333, 0, 0},
    {12, 11, "CSampleHeaderAreaConfig", P(0), P(0), 90, 60, 0, 1000, 1},
    {13, 11, "CBackgroundAreaConfig", P(1), P(0), 3, 60, 0, 1000, 1},
    {14, 11, "CViewAreaConfig", S(0, 1), P(0), 255, 60, 1000, 1000, 0},
    {15, 14, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {16, 14, "CStripPixelGridConfig", P(0), S(0, 1), 255, 50, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {17, 14, "CSampleStripAreaConfig", S(1, 0), S(1, 0), 255, 50, 1000, 1000, 1},
    {18, 17, "CSampleAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {19, 17, "CSampleBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {20, 17, "CSampleEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {21, 14, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {22, 10, "CECGSampleWindowConfig", P(0), S(0, 1), 200, 60, 1000, 333, 0, 1},
    {23, 22, "CSampleHeaderAreaConfig", P(0), P(0), 90, 60, 0, 1000, 1},
    {24, 22, "CBackgroundAreaConfig", P(1), P(0), 3, 60, 0, 1000, 1},
    {25, 22, "CViewAreaConfig", S(0, 1), P(0), 255, 60, 1000, 1000, 0},
    {26, 25, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {27, 25, "CStripPixelGridConfig", P(0), S(0, 1), 255, 50, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {28, 25, "CSampleStripAreaConfig", S(1, 0), S(1, 0), 255, 50, 1000, 1000, 1},
    {29, 28, "CSampleAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {30, 28, "CSampleBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {31, 28, "CSampleEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {32, 25, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {33, 10, "CECGSampleWindowConfig", P(0), S(1, 1), 200, 60, 1000, 334, 0, 2},
    {34, 33, "CSampleHeaderAreaConfig", P(0), P(0), 90, 60, 0, 1000, 1},
    {35, 33, "CBackgroundAreaConfig", P(1), P(0), 3, 60, 0, 1000, 1},
    {36, 33, "CViewAreaConfig", S(0, 1), P(0), 255, 60, 1000, 1000, 0},
    {37, 36, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {38, 36, "CStripPixelGridConfig", P(0), S(0, 1), 255, 50, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {39, 36, "CSampleStripAreaConfig", S(1, 0), S(1, 0), 255, 50, 1000, 1000, 1},
    {40, 39, "CSampleAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {41, 39, "CSampleBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {42, 39, "CSampleEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {43, 36, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {44, 0, "CECGStripWindowConfig", P(0), S(1, 1), 300, 100, 1000, 380, 0},
    {45, 44, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {46, 44, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {47, 44, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {48, 47, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {49, 47, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {50, 47, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {51, 50, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {52, 50, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {53, 50, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {54, 47, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// The three heart-rate-variability screens share the table column (217 pixels) and the strip;
// only their charts differ.
constexpr LayoutRow kRRTrendLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CHRVTrendWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CHRVTableAreaConfig", P(0), P(0), 217, 280, 0, 1000, 0},
    {3, 1, "CViewAreaConfig", S(0, 1), P(0), 83, 280, 1000, 1000, 0},
    {4, 3, "CRRTrendAreaConfig", P(1), P(0), 83, 100, 1000, 500, 0},
    {5, 3, "CRRDifferenceAreaConfig", P(0), S(0, 1), 83, 100, 1000, 500, 0},
    {6, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {7, 6, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {8, 6, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {9, 6, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {10, 9, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {11, 9, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {12, 9, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {13, 12, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {14, 12, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {15, 12, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {16, 9, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// Matches kRRTrendLayout row for row except for rows 4 and 5, which name other chart classes and
// set the flag to 1, so these charts clip. The two charts split the right-hand column at 500 per
// mille each, the second starting at the bottom edge of sibling 0, the first. The table column has
// 0 per mille and so keeps its 217 pixels; with the 83 of the chart column this makes up the 300
// minimum width of the window. A change to the shared column or strip has to be repeated in all
// three tables.
constexpr LayoutRow kRRSegmentsLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CHRVTrendWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CHRVTableAreaConfig", P(0), P(0), 217, 280, 0, 1000, 0},
    {3, 1, "CViewAreaConfig", S(0, 1), P(0), 83, 280, 1000, 1000, 0},
    {4, 3, "CRRSegmentMeanAreaConfig", P(1), P(0), 83, 100, 1000, 500, 1},
    {5, 3, "CRRSegmentSDAreaConfig", P(0), S(0, 1), 83, 100, 1000, 500, 1},
    {6, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {7, 6, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {8, 6, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {9, 6, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {10, 9, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {11, 9, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {12, 9, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {13, 12, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {14, 12, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {15, 12, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {16, 9, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// One chart fills the whole space beside the table, so it hangs directly from the window in row 1
// and needs no container. That makes this table two rows shorter than its two neighbours: their
// strip window in row 6 is row 4 here, and their parents 9 and 12 become 7 and 10. The S anchors
// of the strip stay the same, because they count children of one parent and not rows of the table.
// When strip rows are copied between tables, renumber the first two columns and leave the anchors
// alone.
constexpr LayoutRow kRRHistogramLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CHRVTrendWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CHRVTableAreaConfig", P(0), P(0), 217, 280, 0, 1000, 0},
    {3, 1, "CRRDifferenceHistogramAreaConfig", S(0, 1), P(0), 83, 100, 1000, 1000, 0},
    {4, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {5, 4, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {6, 4, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {7, 4, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {8, 7, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {9, 7, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {10, 7, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {11, 10, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {12, 10, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {13, 10, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {14, 7, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// Three rows of four; within a row each area takes the top edge of the one before it, and a new
// row starts below the first area of the row above.
constexpr LayoutRow kPMTemplatesLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CPMTemplateWindowConfig", P(0), P(0), 600, 300, 1000, 1000, 0},
    {2, 1, "CPixelGridConfig", P(0), P(0), 600, 300, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {3, 1, "CPMTemplateAreaConfig", P(0), P(0), 150, 100, 250, 333, 1, 0},
    {4, 1, "CPMTemplateAreaConfig", S(1, 1), S(1, 0), 150, 100, 250, 333, 1, 1},
    {5, 1, "CPMTemplateAreaConfig", S(2, 1), S(2, 0), 150, 100, 250, 333, 1, 2},
    {6, 1, "CPMTemplateAreaConfig", S(3, 1), S(3, 0), 150, 100, 250, 333, 1, 3},
    {7, 1, "CPMTemplateAreaConfig", S(1, 0), S(1, 1), 150, 100, 250, 333, 1, 4},
    {8, 1, "CPMTemplateAreaConfig", S(5, 1), S(5, 0), 150, 100, 250, 333, 1, 5},
    {9, 1, "CPMTemplateAreaConfig", S(6, 1), S(6, 0), 150, 100, 250, 333, 1, 6},
    {10, 1, "CPMTemplateAreaConfig", S(7, 1), S(7, 0), 150, 100, 250, 333, 1, 7},
    {11, 1, "CPMTemplateAreaConfig", S(5, 0), S(5, 1), 150, 100, 250, 334, 1, 8},
    {12, 1, "CPMTemplateAreaConfig", S(9, 1), S(9, 0), 150, 100, 250, 334, 1, 9},
    {13, 1, "CPMTemplateAreaConfig", S(10, 1), S(10, 0), 150, 100, 250, 334, 1, 10},
    {14, 1, "CPMTemplateAreaConfig", S(11, 1), S(11, 0), 150, 100, 250, 334, 1, 11},
};

// The table area takes the whole upper window, and rows 3 to 13 are the strip. Its header keeps 90
// pixels and row 6 starts at the header's right edge. Inside row 6, spacers of 3 pixels sit at the
// top and bottom. The strip area takes both its anchors from S(1, 0), the grid's top-left corner,
// and has the grid's sizes, so the trace lies exactly on the grid. The three label areas are
// children of the strip area; the event labels start at the bottom edge of sibling 1, the 20-pixel
// beat labels.
constexpr LayoutRow kStatisticsLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CStatisticsWindowConfig", P(0), P(0), 300, 280, 1000, 620, 0},
    {2, 1, "CStatisticsTableAreaConfig", P(0), P(0), 300, 280, 1000, 1000, 1},
    {3, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {4, 3, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {5, 3, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {6, 3, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {7, 6, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {8, 6, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {9, 6, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {10, 9, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {11, 9, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {12, 9, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {13, 6, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// A single window fills the view in both directions, with no strip below it. The 1000 per mille
// height replaces the 620 and 380 split of the tables that do have a strip under their main
// window.
constexpr LayoutRow kDocumentLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CDocumentBrowserWindowConfig", P(0), P(0), 300, 280, 1000, 1000, 0},
};

// The page and strip windows share what the fixed 48-pixel navigation window leaves; the strip
// window stacks on the page window's place, which does not start at the top of the view.
constexpr LayoutRow kFullECGLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CNavigationWindowConfig", P(0), P(0), 300, 48, 1000, 0, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 260, 23, 1000, 1000, 0},
    {3, 2, "CEventLegendAreaConfig", P(0), P(0), 123, 23, 0, 1000, 1, 3},
    {4, 2, "CEventTickAreaConfig", S(0, 1), P(0), 100, 23, 1000, 1000, 1, 3},
    {5, 2, "CCountLegendAreaConfig", S(1, 1), P(0), 53, 23, 0, 1000, 1, 3},
    {6, 1, "CViewAreaConfig", S(0, 0), S(0, 1), 275, 18, 1000, 0, 0},
    {7, 6, "CCaptionAreaConfig", P(0), P(0), 123, 18, 0, 1000, 1},
    {8, 6, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {9, 6, "CBeatCountAreaConfig", S(1, 1), P(0), 53, 18, 0, 1000, 1},
    {10, 0, "CECGWindowConfig", S(0, 0), S(0, 1), 300, 280, 1000, 620, 0},
    {11, 10, "CECGRowTimeAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {12, 10, "CBlankAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {13, 10, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {14, 13, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {15, 13, "CECGPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10, 10},
    {16, 13, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
    {17, 13, "CFullDisclosureAreaConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 1},
    {18, 0, "CECGStripWindowConfig", P(0), S(1, 1), 300, 100, 1000, 380, 0},
    {19, 18, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {20, 18, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {21, 18, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {22, 21, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {23, 21, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {24, 21, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {25, 24, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {26, 24, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {27, 24, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {28, 21, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

// Rows 2 and 5 are two lines of one window: the trend line takes the height that the fixed
// 18-pixel caption line leaves. Both lines begin with a column of 108 pixels at 0 per mille, and
// the area after it starts at S(0, 1), so the time axis lies exactly under the trend. Change the
// two widths of 108 together, or the times no longer match the curve above them. With a window
// 1000 pixels wide, trend and axis both run from 108 to 1000. Unlike the navigation window of
// other tables, there is no 53-pixel column on the right.
constexpr LayoutRow kHRNavigatorLayout[] = {
    kReviewLayoutsRoot,
    {1, 0, "CHRNavigatorWindowConfig", P(0), P(0), 300, 110, 1000, 620, 0},
    {2, 1, "CViewAreaConfig", P(0), P(0), 260, 80, 1000, 1000, 0},
    {3, 2, "CMinMaxScaleAreaConfig", P(0), P(0), 108, 80, 0, 1000, 1},
    {4, 2, "CHRNavigatorAreaConfig", S(0, 1), P(0), 100, 80, 1000, 1000, 1},
    {5, 1, "CViewAreaConfig", S(0, 0), S(0, 1), 260, 18, 1000, 0, 0},
    {6, 5, "CTrendCaptionAreaConfig", P(0), P(0), 108, 18, 0, 1000, 1},
    {7, 5, "CTimeAxisAreaConfig", S(0, 1), P(0), 100, 18, 1000, 1000, 1},
    {8, 0, "CECGStripWindowConfig", P(0), S(0, 1), 300, 100, 1000, 380, 0},
    {9, 8, "CStripHeaderAreaConfig", P(0), P(0), 90, 100, 0, 1000, 1},
    {10, 8, "CBackgroundAreaConfig", P(1), P(0), 3, 100, 0, 1000, 1},
    {11, 8, "CViewAreaConfig", S(0, 1), P(0), 255, 100, 1000, 1000, 0},
    {12, 11, "CSpacerAreaConfig", P(0), P(0), 255, 3, 1000, 0, 1},
    {13, 11, "CStripPixelGridConfig", P(0), S(0, 1), 255, 90, 1000, 1000, 0, 0, kReviewLayoutsGridGrey, 10,
     10},
    {14, 11, "CECGStripAreaConfig", S(1, 0), S(1, 0), 255, 90, 1000, 1000, 1},
    {15, 14, "CBeatAnnotationAreaConfig", P(0), P(1), 255, 32, 1000, 0, 1},
    {16, 14, "CBeatLabelAreaConfig", P(0), P(0), 255, 20, 1000, 0, 1},
    {17, 14, "CEventLabelAreaConfig", P(0), S(1, 1), 255, 130, 1000, 0, 1},
    {18, 11, "CSpacerAreaConfig", P(0), P(1), 255, 3, 1000, 0, 1},
};

}  // namespace

namespace layouts {

// Returns a view of the rows behind one layout number, root row included, without building
// anything. The arrays have static storage, so the span stays valid for the whole run and the
// caller owns nothing. Its length comes from the array type: 18 gives the 2 rows of
// kDocumentLayout, 8 gives 19 rows. The numbers appear here and not in the Create functions, so a
// new layout needs a case here as well as its own function below.
std::span<const LayoutRow> ReviewLayoutTable(int index) {
  switch (index) {
    case 8:
      return kTemplateClasses16Layout;
    case 9:
      return kBeatPageLayout;
    case 10:
      return kTemplateClasses24Layout;
    case 12:
      // The longest table, with 55 rows: row 0 is the root, 1 to 9 the navigation window, 10 to 43
      // the three sample windows with their container, and 44 to 54 the strip.
      return kSampleLayout;
    case 13:
      return kRRTrendLayout;
    case 14:
      return kRRSegmentsLayout;
    case 15:
      return kRRHistogramLayout;
    case 16:
      return kPMTemplatesLayout;
    case 17:
      return kStatisticsLayout;
    case 18:
      return kDocumentLayout;
    case 20:
      return kFullECGLayout;
    case 21:
      return kHRNavigatorLayout;
    // Numbers without a case, such as 11 and 19 within the range, give an empty span. A caller
    // must test for that before reading row 0.
    default:
      return {};
  }
}

}  // namespace layouts

// In this table the grid is sibling 0, so the first browser is sibling 1 and a browser's slot is
// its row number less 3. Slot 9, for example, is row 12: it starts at the right edge of sibling 9,
// which is slot 8, and at the bottom edge of sibling 2, which is slot 1 directly above. Eight
// browsers of 125 per mille fill the width and two of 500 the height; their minimum sizes add up
// to the window's 600 by 400.
std::unique_ptr<CViewConfiguration> CreateTemplateClasses16Layout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kTemplateClasses16Layout, factories);
}
// Here the strip window hangs from the container in row 4 and not from the root, because it shares
// the lower 380 per mille with the template detail. The detail window has 0 per mille and keeps
// 150 pixels of width, and the strip window starts at its right edge. In a view 800 pixels wide,
// the strip gets the remaining 650.
std::unique_ptr<CViewConfiguration> CreateBeatPageLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kBeatPageLayout, factories);
}
// Follows the scheme of the sixteen-browser table with a third row: slot 16 in row 19 goes back to
// the grid's left edge and starts at the bottom edge of sibling 9, which is slot 8. The heights of
// 333, 333 and 334 fill the window, and three minimum heights of 150 give its 450.
std::unique_ptr<CViewConfiguration> CreateTemplateClasses24Layout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kTemplateClasses24Layout, factories);
}
// The three sample windows start at rows 11, 22 and 33. Each is a block of 11 rows with the same
// sibling anchors, so a change to one block must be made in the others with row and parent numbers
// moved on by 11 or 22. Their last field, 0 to 2, reaches the window as its argument. In the
// navigation window both lines reserve 123 pixels on the left and 53 on the right, which keeps the
// event ticks and the time axis over the same span.
std::unique_ptr<CViewConfiguration> CreateSampleLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kSampleLayout, factories);
}
// The main window and the strip window divide the height at 620 and 380 per mille, so a view 1000
// pixels high gives them 620 and 380 pixels. The strip starts at the bottom edge of sibling 0, the
// main window, and moves with it.
std::unique_ptr<CViewConfiguration> CreateRRTrendLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kRRTrendLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateRRSegmentsLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kRRSegmentsLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateRRHistogramLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kRRHistogramLayout, factories);
}
// Slots run from 0 in row 3 to 11 in row 14. Slot 4 opens the second row with S(1, 0) and S(1, 1),
// the left and bottom edges of slot 0, and slot 8 does the same with sibling 5, which is slot 4.
// Four widths of 250 per mille fill a row, and the minimum sizes of 150 by 100 add up to the
// window's 600 by 300.
std::unique_ptr<CViewConfiguration> CreatePMTemplatesLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kPMTemplatesLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateStatisticsLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kStatisticsLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateDocumentLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kDocumentLayout, factories);
}
// In a view 1048 pixels high the navigation window takes its fixed 48, leaving 1000 for the other
// two: the page window runs from 48 to 668 and the strip window from 668 to 1048. In the page
// window, rows 15 and 17 both start below the top spacer and have equal sizes, so the disclosure
// area covers the grid. The bottom spacer stands between them in the table and counts as sibling
// 2.
std::unique_ptr<CViewConfiguration> CreateFullECGLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kFullECGLayout, factories);
}
std::unique_ptr<CViewConfiguration> CreateHRNavigatorLayout(layouts::NodeFactoryTable factories) {
  return layouts::BuildLayout(kHRNavigatorLayout, factories);
}
