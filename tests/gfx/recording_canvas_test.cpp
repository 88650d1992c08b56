/*
 * Checks that a RecordingCanvas turns drawing calls into a list of records that reads back as
 * exact text. Each test draws and then compares Lines() or Dump(), so order, coordinates and
 * number formats are all part of what is fixed here. Coordinates are recorded in the logical units
 * the caller used, and state changes are records among the drawing calls, so a reader has to
 * follow the list from the start. The tests also cover copies that carry their source's own list,
 * storage handed from one page to the next, and state that outlives Clear().
 */
#include "gfx/recording_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gfx {
namespace {

using Lines = std::vector<std::string>;

// The position cursor of an ECG strip: two small bars drawn with an XOR pen and brush, and the
// previous pen, brush and mode restored.
TEST(RecordingCanvas, RecordsAnXorCursorExactly) {
  RecordingCanvas canvas;
  // The setters return what they replace, and the restoring calls below pass those values back.
  // They are recorded like any other call, so the last lines show the defaults: copypen, a white
  // brush and a black pen of width 0.
  const Pen old_pen = canvas.SelectPen({PenStyle::kSolid, 1, 0x00FFFF});
  const Brush old_brush = canvas.SelectBrush({BrushStyle::kSolid, 0x00FFFF});
  const Rop2 old_rop = canvas.SetROP2(Rop2::kXorPen);
  canvas.Rectangle(95, 11, 105, 16);
  canvas.Rectangle(95, 195, 105, 200);
  canvas.SetROP2(old_rop);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
  EXPECT_EQ(canvas.Lines(), (Lines{
                                "SelectPen solid 1 0x00FFFF",
                                "SelectBrush solid 0x00FFFF",
                                "SetROP2 xorpen",
                                "Rectangle 95,11,105,16",
                                "Rectangle 95,195,105,200",
                                "SetROP2 copypen",
                                "SelectBrush solid 0xFFFFFF",
                                "SelectPen solid 0 0x000000",
                            }));
}

// A report header block: lines in 0.01 mm, the title in twips into a band, back to 0.01 mm.
TEST(RecordingCanvas, RecordsAReportHeaderExactly) {
  DeviceInfo printer;
  // The size stays at its default; the resolution is what the scale of both mapping modes depends
  // on.
  printer.dpi_x = printer.dpi_y = 300;
  RecordingCanvas canvas(printer);
  canvas.SetMapMode(MapMode::kHiMetric);
  canvas.SetBkMode(BkMode::kTransparent);
  // The width is in the current units: 32 x 0.01 mm is about 3.8 pixels at 300 dpi, but the record
  // keeps 32.
  canvas.SelectPen({PenStyle::kSolid, 32, 0});
  canvas.MoveTo(1000, -1000);
  canvas.LineTo(19500, -1000);
  canvas.SetMapMode(MapMode::kTwips);
  canvas.SelectFont({348, 0, 0, kFwBold});
  // Twips count upwards, so the bottom, -1757, is the smaller number; the band is 340 twips high,
  // 8 less than the font's cell.
  Rect band{566, -1417, 10771, -1757};
  // The record keeps the band and flags as passed and adds where the line really went. The text
  // box ends at -1413 - 348 = -1761, 4 below the band, which is why a clip is recorded too.
  canvas.DrawText("Summary", band, 0x24);
  canvas.SetMapMode(MapMode::kHiMetric);
  canvas.Comment("PAGETITLE,Summary");
  EXPECT_EQ(canvas.Dump(),
            "SetMapMode himetric\n"
            "SetBkMode transparent\n"
            "SelectPen solid 32 0x000000\n"
            "MoveTo 1000,-1000\n"
            "LineTo 19500,-1000\n"
            "SetMapMode twips\n"
            "SelectFont \"Arial\" 348 w700\n"
            // Cell 348, so the line starts (340 - 348) / 2 = -4 below the band's top: it overlaps the
            // band by a few twips and is clipped to it.
            "DrawText 566,-1417,10771,-1757 0x24 \"Summary\" at 566,-1413 [566,-1413,1985,-1761] "
            "clip 566,-1417,10771,-1757\n"
            "SetMapMode himetric\n"
            "Comment \"PAGETITLE,Summary\"\n");
}

// The pixel grid draws one tile into a memory canvas and copies it: the copy carries the tile's
// own recording, so that a reader of the page sees what was copied.
TEST(RecordingCanvas, RecordsCopiesWithWhatTheSourceDrew) {
  RecordingCanvas window;
  // The tile takes its resolution from the window and its size from the arguments.
  std::unique_ptr<Canvas> tile = window.CreateCompatible(30, 150);
  EXPECT_EQ(tile->GetDeviceCaps(DeviceCap::kHorzRes), 30);
  EXPECT_EQ(tile->GetDeviceCaps(DeviceCap::kLogPixelsX), 96);
  tile->FillSolidRect({0, 0, 30, 150}, 0xFFFFFF);
  tile->SelectPen({PenStyle::kDot, 1, 0xC0C0C0});
  tile->MoveTo(14, 0);
  tile->LineTo(14, 30);
  tile->SetPixel(2, 2, 0xC0C0C0);
  // The arguments are a position and a size, but the record holds left, top, right and bottom: 17
  // + 13 = 30. What was drawn on the tile is not listed among the window's own lines.
  window.BitBlt(17, 0, 13, 150, tile.get(), 17, 0, kSrcCopy);
  window.BitBlt(30, 0, 30, 150, tile.get(), 0, 0, kSrcCopy);
  window.PatBlt(0, 0, 10, 10, kPatCopy);
  // ASSERT rather than EXPECT, since the code below takes items 0 and 1 and needs both to be
  // BitBlt records.
  ASSERT_EQ(window.Lines(), (Lines{
                                "BitBlt 17,0,30,150 <- 17,0,30,150 of 30x150 rop 0x00CC0020",
                                "BitBlt 30,0,60,150 <- 0,0,30,150 of 30x150 rop 0x00CC0020",
                                "PatBlt 0,0,10,10 rop 0x00F00021",
                            }));
  const auto& copy = std::get<rec::BitBlt>(window.Items()[0]);
  ASSERT_TRUE(copy.source && copy.source->picture);
  EXPECT_EQ(ToLines(copy.source->picture->items), (Lines{
                                                      "FillRect 0,0,30,150 solid 0xFFFFFF",
                                                      "SelectPen dot 1 0xC0C0C0",
                                                      "MoveTo 14,0",
                                                      "LineTo 14,30",
                                                      "SetPixel 2,2 0xC0C0C0",
                                                  }));
  // Both copies share one picture of the unchanged tile.
  EXPECT_EQ(copy.source->picture, std::get<rec::BitBlt>(window.Items()[1]).source->picture);
}

TEST(RecordingCanvas, RecordsShapesBitmapsAndStateInTheirOwnTerms) {
  RecordingCanvas canvas;
  const Point trace[] = {{0, 10}, {1, 12}, {2, 9}};
  canvas.SaveDC();
  canvas.SetMapMode(MapMode::kAnisotropic);
  canvas.SetWindowExt(100, 100);
  canvas.SetViewportExt(50, 50);
  canvas.SetViewportOrg(3, 4);
  canvas.IntersectClipRect({0, 0, 100, 100});
  // Moves the current position to its last point, (2, 9), and stays one record instead of three
  // lines. Polygon and the shapes after it leave the position alone.
  canvas.PolylineTo(trace);
  canvas.Polygon(trace);
  canvas.Ellipse({1, 2, 3, 4});
  // The record names the italic and underline flags that are set and leaves out the one that is
  // false; the escapement of 900 is added at the end.
  canvas.SelectFont({-15, 0, 900, 400, true, true, false, "Courier New"});
  canvas.SetTextColor(0x0000FF);
  canvas.SetBkColor(0x808080);
  canvas.SetTextAlign(kTaBaseline | kTaCenter);
  canvas.DrawFocusRect({0, 0, 8, 8});
  canvas.InvertRect({0, 0, 8, 8});
  canvas.FrameRect({0, 0, 8, 8}, {BrushStyle::kNull, 0});
  // The bitmap is a temporary that is gone after this statement; the record still gives its size,
  // 16x16, next to the part that was copied.
  canvas.DrawBitmap({0, 0, 32, 32}, Bitmap(16, 16), {0, 0, 16, 16});
  canvas.SelectClipRect(std::nullopt);
  EXPECT_EQ(canvas.GetCurrentPosition(), (Point{2, 9}));
  // Recorded with the argument as passed, -1, not as the level it stands for.
  canvas.RestoreDC(-1);
  EXPECT_EQ(canvas.Lines(), (Lines{
                                "SaveDC",
                                "SetMapMode anisotropic",
                                "SetWindowExt 100,100",
                                "SetViewportExt 50,50",
                                "SetViewportOrg 3,4",
                                "IntersectClipRect 0,0,100,100",
                                "PolylineTo 0,10 1,12 2,9",
                                "Polygon 0,10 1,12 2,9",
                                "Ellipse 1,2,3,4",
                                "SelectFont \"Courier New\" -15 w400 italic underline esc 900",
                                "SetTextColor 0x0000FF",
                                "SetBkColor 0x808080",
                                "SetTextAlign 0x1E",
                                "DrawFocusRect 0,0,8,8",
                                "InvertRect 0,0,8,8",
                                "FrameRect 0,0,8,8 null",
                                "DrawBitmap 0,0,32,32 <- 0,0,16,16 of 16x16 rop 0x00CC0020",
                                "SelectClipRect none",
                                "RestoreDC -1",
                            }));
  // The current position is part of the saved state.
  EXPECT_EQ(canvas.GetCurrentPosition(), (Point{0, 0}));
  // The anisotropic mode was selected after SaveDC, so the restore brings text mode back.
  EXPECT_EQ(canvas.GetMapMode(), MapMode::kText);
}

// Page after page recorded into one list's storage: each page holds its own records only.
TEST(RecordingCanvas, ANewPageRecordsIntoAnEarlierPagesStorageAlone) {
  RecordingCanvas first;
  for (int i = 0; i < 1000; ++i) first.SetPixel(i, i, 0x0000FF);
  // Must be read before TakeItems() moves the list, and its storage with it, out of the canvas.
  const DisplayItem* storage = first.Items().data();
  DisplayList taken = first.TakeItems();
  EXPECT_TRUE(first.Items().empty());
  EXPECT_EQ(taken.size(), 1000u);
  // The new canvas takes over the list, drops the 1000 old records and keeps their memory.
  RecordingCanvas second(DeviceInfo{}, std::move(taken));
  EXPECT_TRUE(second.Items().empty());
  second.MoveTo(1, 2);
  second.LineTo(3, 4);
  EXPECT_EQ(second.Lines(), (Lines{"MoveTo 1,2", "LineTo 3,4"}));
  // Two records fit easily in room for 1000, so nothing is reallocated and the address stays the
  // same.
  EXPECT_EQ(second.Items().data(), storage);
  EXPECT_EQ(second.GetCurrentPosition(), (Point{3, 4}));
}

TEST(RecordingCanvas, ClearKeepsTheStateAndAnswersNoPixels) {
  RecordingCanvas canvas;
  canvas.SetMapMode(MapMode::kTwips);
  canvas.SetPixel(1, -1, 0x123456);
  // Drops the records but not the state. The list then no longer tells the mapping mode, which is
  // why the last check sees TextOut alone and no SetMapMode line.
  canvas.Clear();
  EXPECT_TRUE(canvas.Items().empty());
  EXPECT_EQ(canvas.GetMapMode(), MapMode::kTwips);
  // Nothing is rastered, so even a point that was just set has no colour to return.
  EXPECT_EQ(canvas.GetPixel(1, -1), kInvalidColor);
  // The quote is escaped in the record so that the end of the text stays clear. The box runs down
  // to -14 because the canvas is still in twips, with y upwards.
  canvas.TextOut(0, 0, "a\"b");
  EXPECT_EQ(canvas.Lines(), (Lines{"TextOut 0,0 \"a\\\"b\" [0,0,18,-14]"}));
}

}  // namespace
}  // namespace gfx
