/*
 * Runs the text-fit check over small drawings and over recorded lines spelled out by hand, and
 * compares its messages with those wanted. Cases that need measured text draw on a recording
 * canvas through Problems; cases that need a box edge placed to the unit give the lines
 * themselves. Tables pair each case with its outcome, and the loop after a table judges the rows
 * one by one. The rows for the stricter rules also run under the default rule, so that a
 * difference can only come from the rule.
 */
#include "support/fit_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/recording_canvas.h"

namespace {

using Draw = std::function<void(gfx::Canvas&)>;

// A 600 dpi page in 0.01 mm, y up, as the report parts print.
void PageMapping(gfx::Canvas& dc) {
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  dc.SelectFont(gfx::Font{.height = 350});
}

std::vector<std::string> Problems(const Draw& draw, const char* golden = "reports/some_page") {
  gfx::DeviceInfo device;
  device.dpi_x = device.dpi_y = 600;
  device.width_px = 4960;
  device.height_px = 7016;
  gfx::RecordingCanvas dc(device);
  dc.SelectFont(gfx::Font{.height = -13});
  draw(dc);
  return testsupport::TextFitProblems(golden, dc.Lines());
}

TEST(TextFitCheck, FindsCutAndCrowdedTextsAndPassesFittingOnes) {
  struct Case {
    const char* name;
    Draw draw;
    const char* golden;
    const char* problem;  // a part of the one message expected; nullptr for none
  };
  const Case kCases[] = {
      {"a right-aligned caption in a narrow cell loses its start",
       [](gfx::Canvas& dc) {
         // Right alignment pins the text's end at 130. It is 59 wide, so it starts at 130 - 59 =
         // 71 and loses the 29 units left of the cell's side at 100.
         gfx::Rect cell{100, 10, 130, 30};
         dc.DrawText("Channel 1", cell, gfx::kDtRight | gfx::kDtSingleLine);
       },
       nullptr, "\"Channel 1\" [71,10,130,25] (line 2) is cut to [100,10,130,25] by its cell 100,10,130,30"},
      {"a caption in a wide enough cell fits",
       [](gfx::Canvas& dc) {
         // The same text, 59 wide, now starts at 200 - 59 = 141, well inside the left side at 100.
         gfx::Rect cell{100, 10, 200, 30};
         dc.DrawText("Channel 1", cell, gfx::kDtRight | gfx::kDtSingleLine);
       },
       nullptr, nullptr},
      {"a cell lower than the letters cuts them",
       [](gfx::Canvas& dc) {
         // A line of this font is 15 high, as the box from 10 to 25 in the first case shows, so a
         // cell 8 high hides nearly half of it.
         gfx::Rect cell{0, 0, 200, 8};
         dc.DrawText("Total", cell, gfx::kDtLeft | gfx::kDtSingleLine);
       },
       nullptr, "is cut to"},
      {"a second line beyond its box is lost",
       [](gfx::Canvas& dc) {
         // The first line takes 15 of the 16 units, which leaves the second at most one. Only the
         // second may be reported.
         gfx::Rect cell{0, 0, 200, 16};
         dc.DrawText("first\nsecond", cell, gfx::kDtLeft);
       },
       nullptr, "\"second\""},
      {"the program's clip on a metric page cuts a text",
       [](gfx::Canvas& dc) {
         PageMapping(dc);
         dc.SaveDC();
         // With y up the lower edge is the smaller number: the clip is 5 mm wide and reaches from
         // 10 mm to 20 mm below the origin. That is high enough for the 3.5 mm font, so it is the
         // width that cuts the text.
         dc.IntersectClipRect({1000, -1000, 1500, -2000});
         dc.TextOut(1000, -1000, "SDNN index");
         dc.RestoreDC(-1);
       },
       nullptr, "\"SDNN index\""},
      {"a clip given back before the text does not cut it",
       [](gfx::Canvas& dc) {
         PageMapping(dc);
         dc.SaveDC();
         dc.IntersectClipRect({1000, -1000, 1500, -2000});
         // The check has to follow the restore: if it kept the last clip it saw, the text below
         // would be reported as cut.
         dc.RestoreDC(-1);
         dc.TextOut(1000, -1000, "SDNN index");
       },
       nullptr, nullptr},
      {"two texts on one line run into each other",
       [](gfx::Canvas& dc) {
         dc.TextOut(10, 10, "Absolute arrhythmia");
         // Starts before the first text has ended. The tops differ by one unit, which must not
         // make them count as separate lines.
         dc.TextOut(80, 11, "Total");
       },
       nullptr, "\"Absolute arrhythmia\" [10,10,"},
      {"neighbours apart, lines one under the other and a repaint pass",
       [](gfx::Canvas& dc) {
         dc.TextOut(10, 10, "Max./Stunde");
         dc.TextOut(10, 10, "Max./Stunde");
         // Starts at 25, just where the line above, 15 high from 10, ends: the boxes share an edge
         // but do not overlap.
         dc.TextOut(10, 25, "Bigeminus");
         dc.TextOut(200, 10, "Trigeminus");
       },
       nullptr, nullptr},
      {"a named exception is let through",
       [](gfx::Canvas& dc) {
         gfx::Rect cell{0, 0, 20, 20};
         // Far wider than its cell of 20 units, the name passes only because the exception's
         // "C*Config" covers the text and its "*" covers the golden.
         dc.DrawText("CSomeAreaConfig", cell, gfx::kDtCenter | gfx::kDtSingleLine);
       },
       "layouts/any", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> problems = Problems(c.draw, c.golden ? c.golden : "reports/some_page");
    if (!c.problem) {
      // Compared with an empty list, not asked for empty(), so that a failure prints the messages.
      EXPECT_EQ(problems, std::vector<std::string>{});
    } else {
      // ASSERT leaves the test before problems[0] could be read from an empty list. The exact
      // count also proves that no second text was reported.
      ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

TEST(TextFitCheck, WindowHeadsOfARecordedScreenStartNewCoordinates) {
  // "Total" and "Pause" have the same box but lie in different windows, so they must not be
  // compared. "Normal" starts at 30 in the window of "Pause", which ends at 40: those two overlap
  // by 10 units and give the one message.
  const std::vector<std::string> lines = {
      "== CParent id 0 at 0,0 100x100",         "TextOut 10,10 \"Total\" [10,10,40,25]",
      "== CChild id 1 at 0,50 100x50",          "TextOut 10,10 \"Pause\" [10,10,40,25]",
      "TextOut 30,12 \"Normal\" [30,12,70,27]",
  };
  const std::vector<std::string> problems = testsupport::TextFitProblems("views/x", lines);
  ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("\"Pause\" [10,10,40,25] (line 4) runs into \"Normal\""), std::string::npos)
      << problems[0];
}

// The whole-width rule holds a DrawText to its rectangle's sides, clipped or not; the sliver rule
// lets the side bearings stand over and judges an unclipped text only by its neighbours.
TEST(TextFitCheck, WholeWidthRuleHoldsTextsToTheirRectangles) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool sliver_fits;
    bool whole_width_fits;
  };
  // In the first row a box from 9 to 41 stands one unit over each side of a cell from 10 to 40,
  // which the sliver rule forgives. In the last, 320 against a clip ending at 300 is too much for
  // either rule. Height plays no part in the whole-width rule.
  const Case kCases[] = {
      {"a pixel over either side, clipped",
       {"DrawText 10,0,40,15 0x25 \"Total\" at 9,0 [9,0,41,15] clip 10,0,40,15"},
       true,
       false},
      {"wider than its rectangle, drawn without clipping",
       {"DrawText 10,0,40,15 0x125 \"Total\" at 5,0 [5,0,45,15]"},
       true,
       false},
      {"inside its rectangle", {"DrawText 0,0,60,15 0x25 \"Total\" at 10,0 [10,0,40,15]"}, true, true},
      {"taller than its rectangle, drawn without clipping",
       {"DrawText 0,5,60,15 0x125 \"1 s\" at 20,0 [20,0,38,15]"},
       true,
       true},
      {"a right-to-left rectangle lays out no width",
       {"DrawText 40,0,10,15 0x125 \"Total\" at 5,0 [5,0,45,15]"},
       true,
       true},
      {"wholly outside the program's clip, so not shown",
       {"SelectClipRect 100,100,200,200", "DrawText 10,0,40,15 0x125 \"Total\" at 5,0 [5,0,45,15]"},
       true,
       true},
      {"on a page with y up",
       {"DrawText 0,-100,300,-300 0x25 \"SDNN index\" at 0,-150 [0,-150,320,-300] clip 0,-100,300,-300"},
       false,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testsupport::TextFitProblems("views/x", c.lines).empty(), c.sliver_fits);
    EXPECT_EQ(testsupport::TextFitProblems("views/x", c.lines, testsupport::FitRule::kWholeWidth).empty(),
              c.whole_width_fits);
  }
}

// Printed tables hold every cell text off its cell's lines and off its neighbours; the other rules
// let such texts pass.
TEST(TextFitCheck, ClearOfLinesRuleKeepsTextsOffTheirCellsLinesAndNeighbours) {
  const std::string pen = "SelectPen solid 1 0x000000";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* problem;  // a part of the one message the rule gives; nullptr for none
  };
  // In the third row the box stays 10 clear of both sides, and passing the bottom line by one unit
  // is let through. In the last row x = 1000 is 10 mm, or 10 / 25.4 * 1440 = 567 twips, the cell's
  // right side; the text ends at 566, so line and text must be brought to one unit before they are
  // compared.
  const Case kCases[] = {
      {"a label filling its cell touches the line beside it",
       {pen, "MoveTo 41,0", "LineTo 41,15", "DrawText 10,0,41,15 0x25 \"Kanal 1\" at 10,0 [10,0,41,15]"},
       "\"Kanal 1\" (line 4) touches the line 41,0-41,15 (line 3)"},
      {"a label running over its cell's line into the next column",
       {pen, "Rectangle 10,0,40,15", "DrawText 10,0,40,15 0x125 \"Kanal 2\" at 10,0 [10,0,60,15]"},
       "touches the line 40,0-40,15"},
      {"paper beside the lines, a line under the leading and a tick beside no cell",
       {pen, "Rectangle 0,0,50,15", "MoveTo 25,100", "LineTo 25,200",
        "DrawText 0,0,50,15 0x25 \"Bigeminus\" at 10,1 [10,1,40,16]", "TextOut 20,90 \"N\" [20,90,28,105]"},
       nullptr},
      {"a line of a null pen draws nothing",
       {"SelectPen null 0 0x000000", "MoveTo 41,0", "LineTo 41,15",
        "DrawText 10,0,41,15 0x25 \"Kanal 1\" at 10,0 [10,0,41,15]"},
       nullptr},
      {"neighbours whose boxes touch",
       {"DrawText 0,0,30,15 0x25 \"Kanal 1\" at 0,0 [0,0,30,15]",
        "DrawText 30,0,60,15 0x25 \"Kanal 2\" at 30,0 [30,0,60,15]"},
       "\"Kanal 1\" [0,0,30,15] (line 1) touches \"Kanal 2\""},
      {"lines in 0.01 mm beside texts in twips on one page",
       {"SetMapMode himetric", "SelectPen solid 16 0x000000", "MoveTo 1000,0", "LineTo 1000,-400",
        "SetMapMode twips", "DrawText 283,0,567,-227 0x25 \"Bigeminus\" at 285,-10 [285,-10,566,-200]"},
       "\"Bigeminus\" (line 6) touches the line 1000,0-1000,-400 (line 4)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The default rule must pass every row, so the message wanted below is owed to the stricter
    // rule alone.
    EXPECT_EQ(testsupport::TextFitProblems("reports/x", c.lines), std::vector<std::string>{});
    const std::vector<std::string> problems =
        testsupport::TextFitProblems("reports/x", c.lines, testsupport::FitRule::kClearOfLines);
    if (!c.problem) {
      EXPECT_EQ(problems, std::vector<std::string>{});
    } else {
      ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

// A text may only be let off for good or because the layout fixes its cell, never as a failure
// parked until someone mends it.
TEST(TextFitCheck, KnownFailuresNameTheLayoutThatFixesThem) {
  // The loop has nothing to do while the list is empty; the first entry added is held to the
  // prefix.
  for (const testsupport::FitException& e : testsupport::kFitKnownFailures) {
    SCOPED_TRACE(std::string(e.golden) + " " + e.text);
    EXPECT_TRUE(std::string_view(e.reason).starts_with("fixed by the layout: ")) << e.reason;
  }
}

}  // namespace
