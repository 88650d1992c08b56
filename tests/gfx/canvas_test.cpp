/*
 * Checks the base canvas from two sides. The mapping from logical to device coordinates and the
 * saved state are tested on a RecordingCanvas, which needs no pixels; drawing, copying and
 * clipping are tested on a PixelCanvas, whose bitmap can be read back. Tests with a table of cases
 * build a fresh canvas for each case, so a mode, pen or clip can't leak into the next one. Pixels
 * are compared singly, as strings of marks from Row and Column, or as whole bitmaps. Colours keep
 * red in the lowest byte, so 0x0000FF is red.
 */
#include "gfx/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/pixel_canvas.h"
#include "gfx/recording_canvas.h"

namespace gfx {
namespace {

using testing_support::PixelCanvas;

// PixelCanvas fills itself with this colour unless told otherwise, so white on a new canvas means
// that nothing visible was drawn there.
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kBlack = 0x000000;

DeviceInfo Printer300() {
  DeviceInfo d;
  d.width_px = 2480;
  d.height_px = 3508;
  d.dpi_x = 300;
  d.dpi_y = 300;
  return d;
}

// Which of the pixels in the row (or column) are not white, as a string of '#' and '.'.
std::string Row(const Bitmap& b, int32_t y, int32_t from, int32_t to) {
  // The end is left out, so the string has to - from characters and the first stands for pixel
  // from. Any colour but white gives '#'; a test that must tell colours apart has to read the
  // pixels itself.
  std::string s;
  for (int32_t x = from; x < to; ++x) s += b.GetPixel(x, y) == kWhite ? '.' : '#';
  return s;
}
// Reads downwards from the smaller y, with the same marks and the same excluded end as Row.
std::string Column(const Bitmap& b, int32_t x, int32_t from, int32_t to) {
  std::string s;
  for (int32_t y = from; y < to; ++y) s += b.GetPixel(x, y) == kWhite ? '.' : '#';
  return s;
}

TEST(CanvasMapping, FixedModesPlaceUnitsByResolutionWithYUp) {
  struct Case {
    const char* name;
    MapMode mode;
    DeviceInfo device;
    Point logical;
    Point device_point;
  };
  // A device coordinate is units x dpi / units per inch, rounded to the nearest pixel, with y
  // negated except in text mode. At the default 96 dpi, 1000 units of 0.01 mm give 1000 x 96 /
  // 2540 = 37.8, so 38; the 300 dpi printer gives 118.1, so 118.
  const Case kCases[] = {
      {"text", MapMode::kText, DeviceInfo{}, {7, 9}, {7, 9}},
      {"0.01 mm: one inch right, one down", MapMode::kHiMetric, DeviceInfo{}, {2540, -2540}, {96, 96}},
      {"0.01 mm: 10 mm, 20 mm, rounded", MapMode::kHiMetric, DeviceInfo{}, {1000, -2000}, {38, 76}},
      {"0.01 mm on a 300 dpi printer", MapMode::kHiMetric, Printer300(), {1000, -2000}, {118, 236}},
      {"0.01 mm above the origin is off the page", MapMode::kHiMetric, DeviceInfo{}, {0, 2540}, {0, -96}},
      {"twips", MapMode::kTwips, DeviceInfo{}, {1440, -720}, {96, 48}},
      {"twips: one centimetre", MapMode::kTwips, DeviceInfo{}, {567, -567}, {38, 38}},
      {"0.1 mm", MapMode::kLoMetric, DeviceInfo{}, {254, -508}, {96, 192}},
      {"0.01 inch", MapMode::kLoEnglish, DeviceInfo{}, {100, -50}, {96, 48}},
      {"0.001 inch", MapMode::kHiEnglish, DeviceInfo{}, {1000, -250}, {96, 24}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The origins of a new canvas are zero, so the expected points show the scale and the y
    // direction alone.
    RecordingCanvas canvas(c.device);
    canvas.SetMapMode(c.mode);
    EXPECT_EQ(canvas.LPtoDP(c.logical), c.device_point);
  }
}

TEST(CanvasMapping, OriginsShiftAndDeviceToLogicalInverts) {
  RecordingCanvas canvas;
  canvas.SetMapMode(MapMode::kHiMetric);
  EXPECT_EQ(canvas.DPtoLP(Point{96, 96}), (Point{2540, -2540}));
  // The viewport origin is in device pixels and is added after scaling: 2540 units become 96
  // pixels, plus 100 gives 196, and y is 0 + 200.
  canvas.SetViewportOrg(100, 200);
  EXPECT_EQ(canvas.LPtoDP(Point{2540, 0}), (Point{196, 200}));
  canvas.SetViewportOrg(0, 0);
  // The window origin is in logical units and is subtracted before scaling: (0 + 2540) x 96 / 2540
  // = 96, and for y (0 - 2540) x -96 / 2540 = 96.
  canvas.SetWindowOrg(-2540, 2540);
  EXPECT_EQ(canvas.LPtoDP(Point{0, 0}), (Point{96, 96}));
  // The call returns the origin it replaces, and the offset brings the window origin back to (0,
  // 0). The text mode check below depends on that, as it expects the viewport origin alone to
  // shift the point.
  EXPECT_EQ(canvas.OffsetWindowOrg(2540, -2540), (Point{-2540, 2540}));
  EXPECT_EQ(canvas.LPtoDP(Point{0, 0}), (Point{0, 0}));
  // Switching modes keeps the origins.
  canvas.SetViewportOrg(5, 6);
  canvas.SetMapMode(MapMode::kText);
  EXPECT_EQ(canvas.LPtoDP(Point{1, 1}), (Point{6, 7}));
}

TEST(CanvasMapping, ExtentsCountOnlyInTheFreeModes) {
  RecordingCanvas canvas;
  canvas.SetMapMode(MapMode::kHiMetric);
  // In a fixed mode the call changes nothing and returns the extents that the mode itself sets.
  // Their ratio is the scale, here 96 pixels for 2540 units, and the negative viewport height
  // turns y upwards.
  EXPECT_EQ(canvas.SetWindowExt(1, 1), (Size{2540, 2540}));
  EXPECT_EQ(canvas.GetWindowExt(), (Size{2540, 2540}));
  EXPECT_EQ(canvas.GetViewportExt(), (Size{96, -96}));

  // Here both extents count and the axes scale apart: 100 x 500 / 1000 = 50 across and 100 x -250
  // / 1000 = -25 down.
  canvas.SetMapMode(MapMode::kAnisotropic);
  canvas.SetWindowExt(1000, 1000);
  canvas.SetViewportExt(500, -250);
  EXPECT_EQ(canvas.LPtoDP(Point{100, 100}), (Point{50, -25}));

  // Isotropic: the direction with the larger scale gives way.
  canvas.SetMapMode(MapMode::kIsotropic);
  // The window extents go first because the viewport extents are fitted against them. Scales of
  // 0.5 and 0.25 are asked for, so the width shrinks from 500 to 250 while the height keeps its
  // size and sign.
  canvas.SetWindowExt(1000, 1000);
  canvas.SetViewportExt(500, -250);
  EXPECT_EQ(canvas.GetViewportExt(), (Size{250, -250}));
  EXPECT_EQ(canvas.LPtoDP(Point{100, 100}), (Point{25, -25}));
}

// Report parts draw lines in 0.01 mm and text in twips at the same place (x in twips = x in
// 0.01 mm x 566.929 / 1000, truncated); both must meet on the device.
TEST(CanvasMapping, HiMetricLinesAndTwipsTextMeetOnThePrinter) {
  RecordingCanvas canvas(Printer300());
  // One twip is 300 / 1440 = 0.21 pixel, so truncating to whole twips moves the text by less than
  // a pixel, but rounding may then fall the other way, hence the tolerance of 1. For 1000 the line
  // is at 118.1 and the text at 566 x 300 / 1440 = 117.9, so both land on 118.
  for (const int32_t himetric : {1000, 2540, 18500}) {
    SCOPED_TRACE(himetric);
    canvas.SetMapMode(MapMode::kHiMetric);
    const Point line = canvas.LPtoDP(Point{himetric, -himetric});
    canvas.SetMapMode(MapMode::kTwips);
    const int32_t twips = static_cast<int32_t>(himetric * 566.929 * 0.001);
    const Point text = canvas.LPtoDP(Point{twips, -twips});
    EXPECT_NEAR(text.x, line.x, 1);
    EXPECT_NEAR(text.y, line.y, 1);
  }
}

// A page printed smaller: every fixed mode but MM_TEXT maps that share of its unit, including a
// mode selected after the scale; SaveDC keeps the scale with the state; the call is recorded.
TEST(CanvasMapping, APageScaleShrinksTheFixedModesAndStaysWithTheState) {
  struct Case {
    const char* name;
    MapMode mode;
    Point logical;
    Point device_point;  // at half size, 300 dpi
  };
  // The full-size result is halved before rounding: 10000 units of 0.01 mm are 1181.1 pixels at
  // 300 dpi, half of that is 590.55, so 591.
  const Case kCases[] = {
      {"0.01 mm: one inch", MapMode::kHiMetric, {2540, -2540}, {150, 150}},
      {"0.01 mm: 100 mm, 200 mm", MapMode::kHiMetric, {10000, -20000}, {591, 1181}},
      {"twips", MapMode::kTwips, {1440, -720}, {150, 75}},
      {"0.01 inch", MapMode::kLoEnglish, {100, -50}, {150, 75}},
      {"text stays in pixels", MapMode::kText, {7, 9}, {7, 9}},
  };
  // Both orders must give the same points, so the scale has to be applied to the mode already
  // selected as well as to one selected later.
  for (const bool mode_first : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (mode_first ? ", mode first" : ", scale first"));
      RecordingCanvas canvas(Printer300());
      if (mode_first) canvas.SetMapMode(c.mode);
      // The scale is in thousandths, so 500 is half size. The call returns the scale it replaces,
      // which on a new canvas is true size.
      EXPECT_EQ(canvas.SetPageScale(500), Canvas::kTrueScale);
      if (!mode_first) canvas.SetMapMode(c.mode);
      EXPECT_EQ(canvas.LPtoDP(c.logical), c.device_point);
    }
  }

  RecordingCanvas canvas(Printer300());
  canvas.SetMapMode(MapMode::kHiMetric);
  // 100 mm at 300 dpi is 1181.1 pixels; at 0.93 of true size 1098.4.
  canvas.SetPageScale(930);
  EXPECT_EQ(canvas.LPtoDP(Point{10000, -10000}), (Point{1098, 1098}));
  // Saved while the scale is 930, so that the restore below has to undo the change to true size
  // made in between.
  const int32_t level = canvas.SaveDC();
  canvas.SetPageScale(Canvas::kTrueScale);
  EXPECT_EQ(canvas.LPtoDP(Point{10000, -10000}), (Point{1181, 1181}));
  EXPECT_EQ(canvas.GetWindowExt(), (Size{2540, 2540}));
  ASSERT_TRUE(canvas.RestoreDC(level));
  EXPECT_EQ(canvas.GetPageScale(), 930);
  EXPECT_EQ(canvas.LPtoDP(Point{10000, -10000}), (Point{1098, 1098}));
  // RestoreDC brought 930 back without recording a second SetPageScale, so each of the two
  // explicit calls appears once.
  const std::vector<std::string> lines = canvas.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetPageScale 930"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetPageScale 1000"), 1);
}

TEST(CanvasDeviceCaps, ReportsResolutionSizeAndColours) {
  DeviceInfo info = Printer300();
  info.num_colors = 2;
  const RecordingCanvas printer(info);
  // Pixel counts, resolution and colour count come back as given in DeviceInfo. The sizes in
  // millimetres are worked out from pixels and dpi, then rounded.
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kLogPixelsX), 300);
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kHorzRes), 2480);
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kHorzSize), 210);  // A4 at 300 dpi
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kVertSize), 297);
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kNumColors), 2);
  EXPECT_EQ(printer.GetDeviceCaps(DeviceCap::kPhysicalWidth), 2480);
  // A default device reports 96 dpi and -1 colours; the mapping tests that pass DeviceInfo{} count
  // on that resolution.
  const RecordingCanvas screen;
  EXPECT_EQ(screen.GetDeviceCaps(DeviceCap::kNumColors), -1);
  EXPECT_EQ(screen.GetDeviceCaps(DeviceCap::kLogPixelsY), 96);
}

TEST(CanvasPixels, LinesLeaveOutTheirEndPixel) {
  // The end pixel belongs to whatever line follows, so joined lines don't draw their shared point
  // twice. Running the same line to the left therefore drops the other end: 2 to 6 draws 2..5, but
  // 6 to 2 draws 6..3.
  struct Case {
    const char* name;
    Point from, to;
    std::vector<Point> drawn;
    Point left_out;
  };
  const Case kCases[] = {
      {"right", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}, {6, 5}},
      {"left", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}, {2, 5}},
      {"down", {3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}, {3, 4}},
      {"diagonal", {2, 2}, {5, 5}, {{2, 2}, {3, 3}, {4, 4}}, {5, 5}},
      {"zero length draws nothing", {4, 4}, {4, 4}, {}, {4, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PixelCanvas canvas(10, 10);
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);
    for (const Point& p : c.drawn) EXPECT_EQ(canvas.GetPixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(canvas.GetPixel(c.left_out.x, c.left_out.y), kWhite);
    // The current position moves to the end although its pixel was not drawn, so a following
    // LineTo starts by drawing it.
    EXPECT_EQ(canvas.GetCurrentPosition(), c.to);
  }
}

TEST(CanvasPixels, PolylineDrawsEachCornerOnceAndNotItsLastPoint) {
  PixelCanvas canvas(10, 10);
  // A white pen XORed onto the white canvas gives black, which Row and Column show as '#'. The
  // corner (5, 1) is left out by the first segment and drawn by the second; (5, 5) ends the last
  // segment and stays white.
  canvas.SelectPen({PenStyle::kSolid, 1, kWhite});
  canvas.SetROP2(Rop2::kXorPen);  // a pixel drawn twice would turn white again
  const Point points[] = {{1, 1}, {5, 1}, {5, 5}};
  canvas.Polyline(points);
  const Bitmap& b = canvas.Pixels();
  EXPECT_EQ(Row(b, 1, 0, 7), ".#####.");
  EXPECT_EQ(Column(b, 5, 0, 7), ".####..");
}

TEST(CanvasPixels, RectanglesLeaveOutRightAndBottom) {
  {
    SCOPED_TRACE("black pen, hollow brush");
    PixelCanvas canvas(10, 10);
    canvas.SelectBrush({BrushStyle::kNull, 0});
    // The outline lies inside the excluded edges: x runs 2..5 and y runs 2..4. Without a brush,
    // (3, 3) and (4, 3) stay white.
    canvas.Rectangle(2, 2, 6, 5);
    const Bitmap& b = canvas.Pixels();
    EXPECT_EQ(Row(b, 2, 0, 8), "..####..");
    EXPECT_EQ(Row(b, 3, 0, 8), "..#..#..");
    EXPECT_EQ(Row(b, 4, 0, 8), "..####..");
    EXPECT_EQ(Row(b, 5, 0, 8), "........");
  }
  {
    SCOPED_TRACE("null pen: one pixel less each way");
    PixelCanvas canvas(10, 10);
    // With no outline to draw, the fill still leaves out the last column and row where the outline
    // would be, so x runs 2..4 and y runs 2..3.
    canvas.SelectPen({PenStyle::kNull, 0, 0});
    canvas.SelectBrush({BrushStyle::kSolid, kBlack});
    canvas.Rectangle(2, 2, 6, 5);
    const Bitmap& b = canvas.Pixels();
    EXPECT_EQ(Row(b, 2, 0, 8), "..###...");
    EXPECT_EQ(Row(b, 3, 0, 8), "..###...");
    EXPECT_EQ(Row(b, 4, 0, 8), "........");
  }
  {
    SCOPED_TRACE("FillRect");
    PixelCanvas canvas(10, 10);
    // FillRect takes its own brush and has no outline, so it covers the full x 2..5 and y 2..4
    // whatever pen is selected.
    canvas.FillRect({2, 2, 6, 5}, {BrushStyle::kSolid, kBlack});
    const Bitmap& b = canvas.Pixels();
    EXPECT_EQ(Row(b, 4, 0, 8), "..####..");
    EXPECT_EQ(Row(b, 5, 0, 8), "........");
  }
  {
    SCOPED_TRACE("y-up mapping: same pixels from a rectangle given top > bottom");
    PixelCanvas canvas(10, 10);
    // The negative viewport height flips y and the origin at 10 puts logical 0 on the lower edge,
    // so device y is 10 - y. Top 8 becomes 2 and bottom 5 stays 5, which again gives rows 2..4,
    // with the excluded edge judged on the device.
    canvas.SetMapMode(MapMode::kAnisotropic);
    canvas.SetViewportExt(1, -1);
    canvas.SetViewportOrg(0, 10);
    canvas.FillRect({2, 8, 6, 5}, {BrushStyle::kSolid, kBlack});
    EXPECT_EQ(Row(canvas.Pixels(), 2, 0, 8), "..####..");
    EXPECT_EQ(Row(canvas.Pixels(), 4, 0, 8), "..####..");
    EXPECT_EQ(Row(canvas.Pixels(), 5, 0, 8), "........");
  }
}

TEST(CanvasPixels, StyledPensDrawTheirPatternAndTheGapsWhenOpaque) {
  struct Case {
    const char* name;
    PenStyle style;
    BkMode mode;
    const char* row;  // '#' pen, 'r' background colour, '.' untouched
  };
  // A dot is three pixels on and three off. An opaque background fills the gaps with the
  // background colour and a transparent one leaves them alone. The 13 pixels read here all lie
  // within the first dash.
  const Case kCases[] = {
      {"dot, opaque", PenStyle::kDot, BkMode::kOpaque, "###rrr###rrr#"},
      {"dot, transparent", PenStyle::kDot, BkMode::kTransparent, "###...###...#"},
      {"dash", PenStyle::kDash, BkMode::kTransparent, "#############"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PixelCanvas canvas(20, 5);
    canvas.SetBkColor(0x0000FF);
    canvas.SetBkMode(c.mode);
    canvas.SelectPen({c.style, 1, kBlack});
    canvas.MoveTo(0, 2);
    canvas.LineTo(14, 2);
    std::string row;
    for (int32_t x = 0; x < 13; ++x) {
      const Color p = canvas.GetPixel(x, 2);
      row += p == kBlack ? '#' : p == 0x0000FF ? 'r' : '.';
    }
    EXPECT_EQ(row, c.row);
  }
}

TEST(CanvasPixels, FarOffLinesDrawOnlyWhatIsVisibleAndKeepTheirPattern) {
  PixelCanvas canvas(20, 10);
  // The visible part must be worked out from the ends: walking this line would take two thousand
  // million steps, and twice its length no longer fits in 32 bits.
  canvas.MoveTo(-1000000000, 5);
  canvas.LineTo(1000000000, 5);
  EXPECT_EQ(Row(canvas.Pixels(), 5, 0, 20), std::string(20, '#'));
  canvas.SetBkMode(BkMode::kTransparent);
  canvas.SelectPen({PenStyle::kDot, 1, kBlack});
  canvas.MoveTo(-6000000, 2);
  canvas.LineTo(20, 2);
  std::string want;
  // The pattern is counted from the start of the line, not from the canvas edge. Pixel x is step x
  // + 6000000, and steps 0..2 of each six are on.
  for (int32_t x = 0; x < 20; ++x) want += (x + 6000000) % 6 < 3 ? '#' : '.';
  EXPECT_EQ(Row(canvas.Pixels(), 2, 0, 20), want);
  canvas.SelectBrush({BrushStyle::kNull, 0});
  canvas.SelectPen({PenStyle::kSolid, 1, kBlack});
  // The width of 4000000000 is beyond int32_t. Three sides lie off the canvas, so the top edge in
  // row 8 is all that shows, and row 9 is interior.
  canvas.Rectangle(-2000000000, 8, 2000000000, 2000000000);
  EXPECT_EQ(Row(canvas.Pixels(), 8, 0, 20), std::string(20, '#'));
  EXPECT_EQ(Row(canvas.Pixels(), 9, 0, 20), std::string(20, '.'));
}

// A picture with many colours, so that a mix that is not its own inverse shows.
void Paint(PixelCanvas& canvas) {
  // Writes straight to the bitmap, so the mapping, clip and drawing mode of the canvas play no
  // part in the picture.
  Bitmap& b = canvas.Pixels();
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Rgb(x * 13, y * 7, (x * y) & 0xFF));
}

TEST(CanvasPixels, XorAndNotDrawingTwiceRestoresThePicture) {
  struct Case {
    const char* name;
    Rop2 rop;
    Color color;
  };
  // XOR with the same colour cancels itself and NOT undoes itself whatever the pen colour. Shapes
  // that cross don't matter, because each pixel is changed the same number of times in both
  // rounds.
  const Case kCases[] = {{"xor yellow", Rop2::kXorPen, 0x00FFFF},
                         {"xor olive", Rop2::kXorPen, 0x008080},
                         {"not", Rop2::kNot, 0x123456}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PixelCanvas canvas(40, 30);
    Paint(canvas);
    // A copy, not a reference: Pixels() returns the live bitmap, which would change along with the
    // drawing.
    const Bitmap before = canvas.Pixels();
    // Sets mode, pen and brush afresh because it ends with the dotted pen selected; both rounds
    // must draw the same thing. The background mode is opaque, so the gaps of the dotted line are
    // drawn too and must also go through the selected operation.
    const auto draw = [&] {
      canvas.SetROP2(c.rop);
      canvas.SelectPen({PenStyle::kSolid, 1, c.color});
      canvas.SelectBrush({BrushStyle::kSolid, c.color});
      canvas.MoveTo(3, 29);
      canvas.LineTo(30, 2);
      canvas.Rectangle(5, 5, 20, 12);
      const Point cursor[] = {{10, 6}, {10, 25}, {14, 25}};
      canvas.Polyline(cursor);
      canvas.SelectPen({PenStyle::kDot, 1, c.color});
      canvas.MoveTo(0, 15);
      canvas.LineTo(40, 15);
    };
    draw();
    // Guards against passing because nothing was drawn at all.
    EXPECT_NE(canvas.Pixels(), before);
    draw();
    EXPECT_EQ(canvas.Pixels(), before);
  }
}

// Solid one-pixel lines reach the backend as runs: every pixel of the walk must still be drawn
// exactly as often as the walk visits it (XOR shows a pixel drawn twice or left out), also where
// a trace doubles back over its own column or row and where the clip cuts a run.
TEST(CanvasPixels, SolidPolylinesDrawEveryPixelOfTheWalkAsOftenAsItIsVisited) {
  // The walk from a without b, as the one-pixel lines take it.
  const auto walk = [](Point a, Point b, std::vector<Point>& out) {
    const int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Bresenham's walk with dy kept negative, so one error value serves steep and shallow lines
    // alike. From (0, 0) to (3, 1) it starts at 3 - 1 = 2 and visits (0, 0), (1, 0) and (2, 1).
    int32_t err = dx + dy;
    while (a != b) {
      out.push_back(a);
      // Doubled once, before either test, so both decide on the same old error; when both hold,
      // the step is diagonal.
      const int32_t e2 = 2 * err;
      if (e2 >= dy) err += dy, a.x += sx;
      if (e2 <= dx) err += dx, a.y += sy;
    }
  };
  struct Case {
    const char* name;
    std::vector<Point> points;
  };
  const std::vector<Case> kCases = {
      // Four points a column, as the heart-rate envelope: first, lowest, highest, last.
      {"envelope", {{2, 20}, {2, 30}, {2, 5}, {2, 18}, {3, 25}, {3, 36}, {3, 1}, {3, 22}, {4, 22}, {9, 12}}},
      {"row back and forth", {{1, 7}, {30, 7}, {10, 7}, {35, 7}, {35, 8}, {2, 8}}},
      {"steep and shallow", {{0, 0}, {3, 38}, {39, 35}, {20, 3}, {21, 39}}},
      {"through the clip", {{5, -10}, {5, 50}, {-10, 20}, {50, 21}, {12, 2}, {12, 39}}},
  };
  // XOR and NOT show whether a pixel was visited an odd or even number of times. Copy and merge
  // give the same result when repeated, so they check which pixels are reached and how the colour
  // is combined.
  const Rop2 kRops[] = {Rop2::kCopyPen, Rop2::kXorPen, Rop2::kMergePen, Rop2::kNot};
  for (const Case& c : kCases) {
    for (const Rop2 rop : kRops) {
      SCOPED_TRACE(std::string(c.name) + ", operation " + std::to_string(static_cast<int>(rop)));
      PixelCanvas canvas(40, 40);
      Paint(canvas);
      Bitmap expected = canvas.Pixels();
      // Smaller than the 40 x 40 canvas, so three columns and four rows must keep the painted
      // picture.
      const Rect clip{0, 0, 37, 36};
      canvas.IntersectClipRect(clip);
      canvas.SetROP2(rop);
      canvas.SelectPen({PenStyle::kSolid, 1, 0x3070B0});
      canvas.Polyline(c.points);
      std::vector<Point> pixels;
      // Joined walks visit an inner point once, as the start of the next segment, and leave out
      // the last point of all. Writing i + 1 < size() keeps the unsigned count from wrapping on an
      // empty list.
      for (size_t i = 0; i + 1 < c.points.size(); ++i) walk(c.points[i], c.points[i + 1], pixels);
      // Applied one visit at a time to the result so far, so a pixel visited twice is combined
      // twice, as on the canvas.
      for (const Point& p : pixels) {
        if (clip.Contains(p))
          expected.SetPixel(p.x, p.y, ApplyRop2(rop, 0x3070B0, expected.GetPixel(p.x, p.y)));
      }
      EXPECT_EQ(canvas.Pixels(), expected);
    }
  }
}

TEST(CanvasPixels, InvertingOperationsTwiceRestoreThePicture) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    // The first two rows and the PatBlt rows ignore the source.
    void (*invert)(PixelCanvas&, const Canvas& source);
  };
  const Case kCases[] = {
      {"InvertRect",
       [](PixelCanvas& c, const Canvas&) {
         c.InvertRect({4, 4, 30, 20});
       }},
      {"DrawFocusRect",
       [](PixelCanvas& c, const Canvas&) {
         c.DrawFocusRect({4, 4, 30, 20});
       }},
      {"PatBlt DSTINVERT", [](PixelCanvas& c, const Canvas&) { c.PatBlt(4, 4, 26, 16, kDstInvert); }},
      {"PatBlt PATINVERT",
       [](PixelCanvas& c, const Canvas&) {
         c.SelectBrush({BrushStyle::kSolid, 0x3366CC});
         c.PatBlt(4, 4, 26, 16, kPatInvert);
       }},
      {"BitBlt SRCINVERT",
       [](PixelCanvas& c, const Canvas& s) { c.BitBlt(4, 4, 26, 16, &s, 1, 2, kSrcInvert); }},
      {"StretchBlt SRCINVERT",
       [](PixelCanvas& c, const Canvas& s) { c.StretchBlt(0, 0, 40, 30, &s, 0, 0, 20, 15, kSrcInvert); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PixelCanvas canvas(40, 30);
    Paint(canvas);
    // A separate canvas, so the first round can't alter what the second reads. The stretch case
    // doubles 20 x 15 pixels to 40 x 30, and the second round must pick the same source pixel for
    // each target.
    PixelCanvas source(40, 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) source.Pixels().SetPixel(x, y, Rgb(255 - x, y * 5, 77));
    const Bitmap before = canvas.Pixels();
    c.invert(canvas, source);
    EXPECT_NE(canvas.Pixels(), before);
    c.invert(canvas, source);
    EXPECT_EQ(canvas.Pixels(), before);
  }
}

TEST(CanvasPixels, BlitsCopyAndNeedASourceWhenTheOperationReadsOne) {
  PixelCanvas canvas(10, 10);
  std::unique_ptr<Canvas> tile = canvas.CreateCompatible(3, 2);
  EXPECT_EQ(tile->GetPixel(0, 0), kBlack);  // a new bitmap starts black
  // Pixel (2, 1) of the tile, copied to (5, 5), lands on (7, 6). Column 8 is just past the three
  // columns copied and stays white.
  tile->SetPixel(2, 1, 0x0000FF);
  EXPECT_TRUE(canvas.BitBlt(5, 5, 3, 2, tile.get(), 0, 0, kSrcCopy));
  EXPECT_EQ(canvas.GetPixel(7, 6), 0x0000FFu);
  EXPECT_EQ(canvas.GetPixel(5, 5), kBlack);
  EXPECT_EQ(canvas.GetPixel(8, 6), kWhite);
  // Copying reads a source, so a null one makes the call fail; blackness below reads neither
  // source nor brush and succeeds.
  EXPECT_FALSE(canvas.BitBlt(0, 0, 3, 2, nullptr, 0, 0, kSrcCopy));
  EXPECT_TRUE(canvas.PatBlt(0, 0, 2, 2, kBlackness));
  EXPECT_EQ(canvas.GetPixel(1, 1), kBlack);
}

TEST(CanvasClip, ClipsNarrowAndComeBackWithRestoreAndReset) {
  PixelCanvas canvas(10, 10);
  const int32_t level = canvas.SaveDC();
  // Returns 2 while a rectangle is left to draw in and 1 when the intersection is empty, as
  // further down.
  EXPECT_EQ(canvas.IntersectClipRect({0, 0, 5, 5}), 2);
  EXPECT_EQ(canvas.GetClipBox(), (Rect{0, 0, 5, 5}));
  canvas.FillSolidRect({0, 0, 10, 10}, kBlack);
  EXPECT_EQ(Row(canvas.Pixels(), 4, 0, 10), "#####.....");
  EXPECT_EQ(Row(canvas.Pixels(), 5, 0, 10), "..........");
  // A pixel outside the clip is not set, and the returned kInvalidColor tells the caller so.
  EXPECT_EQ(canvas.SetPixel(7, 7, kBlack), kInvalidColor);
  EXPECT_EQ(canvas.IntersectClipRect({6, 6, 9, 9}), 1);  // nothing left visible
  EXPECT_TRUE(canvas.RestoreDC(level));
  EXPECT_EQ(canvas.GetClipBox(), (Rect{0, 0, 10, 10}));
  // After RestoreDC the whole canvas is open again. SelectClipRect sets a clip, and std::nullopt
  // lifts it.
  canvas.SelectClipRect(Rect{8, 8, 10, 10});
  EXPECT_EQ(canvas.GetClipBox(), (Rect{8, 8, 10, 10}));
  canvas.SelectClipRect(std::nullopt);
  EXPECT_EQ(canvas.GetClipBox(), (Rect{0, 0, 10, 10}));
  // The window system's clip bounds everything the program selects.
  canvas.SetSystemClip(Rect{2, 2, 6, 6});
  // Selecting a clip can't widen past the system clip: {0, 0, 4, 10} cut by {2, 2, 6, 6} leaves
  // {2, 2, 4, 6}.
  canvas.SelectClipRect(Rect{0, 0, 4, 10});
  EXPECT_EQ(canvas.GetClipBox(), (Rect{2, 2, 4, 6}));
}

TEST(CanvasState, SaveAndRestoreBringBackObjectsAndMapping) {
  RecordingCanvas canvas;
  const Pen red{PenStyle::kSolid, 1, 0x0000FF};
  canvas.SelectPen(red);
  EXPECT_EQ(canvas.SaveDC(), 1);
  canvas.SelectPen({PenStyle::kDot, 1, 0});
  canvas.SetMapMode(MapMode::kTwips);
  canvas.SetROP2(Rop2::kXorPen);
  EXPECT_EQ(canvas.SaveDC(), 2);
  canvas.SetTextColor(0x00FF00);
  // A negative level counts back from the latest save, so -2 returns to the first one and drops
  // both. That is why -1 fails afterwards; 3 is a level that was never saved.
  EXPECT_TRUE(canvas.RestoreDC(-2));
  EXPECT_EQ(canvas.GetPen(), red);
  EXPECT_EQ(canvas.GetMapMode(), MapMode::kText);
  EXPECT_EQ(canvas.GetROP2(), Rop2::kCopyPen);
  EXPECT_EQ(canvas.GetTextColor(), 0u);
  EXPECT_FALSE(canvas.RestoreDC(-1));  // nothing saved any more
  EXPECT_FALSE(canvas.RestoreDC(3));
}

TEST(CanvasState, SelectReturnsWhatItReplaced) {
  RecordingCanvas canvas;
  // The returned values are also the defaults of a new canvas, here a solid black pen of width 0.
  // Callers keep them to put the old object back.
  EXPECT_EQ(canvas.SelectPen({PenStyle::kSolid, 2, 0x00FF00}), (Pen{PenStyle::kSolid, 0, 0}));
  EXPECT_EQ(canvas.SelectBrush({BrushStyle::kNull, 0}), (Brush{BrushStyle::kSolid, kWhite}));
  EXPECT_EQ(canvas.SelectFont(Font{-15, 0, 0, 700}).face, "Arial");
  EXPECT_EQ(canvas.SetBkMode(BkMode::kTransparent), BkMode::kOpaque);
  EXPECT_EQ(canvas.SetBkColor(0), kWhite);
  EXPECT_EQ(canvas.SetTextAlign(kTaBaseline), kTaTop | kTaLeft);
}

}  // namespace
}  // namespace gfx
