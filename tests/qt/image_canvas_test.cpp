/*
 * Checks drawing through ImageCanvas into a QImage by reading the pixels back. Most tests wrap an
 * image in a canvas with an origin, draw through the gfx::Canvas calls, and then compare single
 * pixels, rows written as text, or whole images byte for byte. Where no fixed result is written
 * down, the reference is a second way of drawing the same thing: pixel by pixel, by one QPainter
 * stroke, or by a mirrored copy. Checks that two images agree are often paired with one that
 * something was drawn at all, since an empty drawing would agree too.
 */
#include "qt/image_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "gfx/recording_canvas.h"
#include "qt/qt_test_app.h"
#include "qt/screenshot.h"
#include "support/screen_grab.h"

namespace qthost {
namespace {

// Canvas colours hold red in the low byte while image pixels hold it in the high one: 0x0000FF
// drawn by a canvas reads back as 0xFF0000. White and black read the same both ways.
constexpr gfx::Color kWhite = 0xFFFFFF;
constexpr gfx::Color kBlack = 0x000000;

// A new QImage has undefined contents, so the fill is what makes untouched pixels white.
QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The default device; the mapping mode test counts on its 96 dpi.
gfx::DeviceInfo Screen() { return gfx::DeviceInfo{}; }

// Size and format are compared first, because memcmp reads as many bytes as a has from both
// images. The byte above the colour counts as well, so a draw that disturbs it is a difference.
bool SameBytes(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.format() == b.format() &&
         std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

// A picture with many colours, so that a mix that is not its own inverse shows.
QImage Picture(int width, int height) {
  // Each pixel is set, so none keeps undefined contents. The masks wrap the products into a byte:
  // at (20, 10) red is 260 & 0xFF = 4, green 70 and blue 200.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 13) & 0xFF, (y * 7) & 0xFF, (x * y) & 0xFF));
  return image;
}

// Turns pixels from up to but not including to of one row into text, '.' for white and '#' for
// anything else. The mask drops the byte above the colour.
std::string Row(const QImage& image, int y, int from, int to) {
  std::string s;
  for (int x = from; x < to; ++x) s += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
  return s;
}

// Qt needs an application object for fonts and text, so TestApp() runs before each test.
class ImageCanvasTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::TestApp(); }
};

// Ends are exclusive. The line from 1 to 6 paints columns 1 to 5, and the rectangle (2, 3, 7, 6)
// paints columns 2 to 6 and rows 3 to 5, which leaves row 6 white.
TEST_F(ImageCanvasTest, LinesAndRectanglesKeepTheEdgeRules) {
  QImage image = WhiteImage(12, 8);
  {
    ImageCanvas canvas(image, QPoint(0, 0), Screen());
    canvas.MoveTo(1, 1);
    canvas.LineTo(6, 1);
    // With no brush the inside stays as it was, so row 4 shows just the two side borders.
    canvas.SelectBrush({gfx::BrushStyle::kNull, 0});
    canvas.Rectangle(2, 3, 7, 6);
  }
  EXPECT_EQ(Row(image, 1, 0, 8), ".#####..");
  EXPECT_EQ(Row(image, 3, 0, 8), "..#####.");
  EXPECT_EQ(Row(image, 4, 0, 8), "..#...#.");
  EXPECT_EQ(Row(image, 5, 0, 8), "..#####.");
  EXPECT_EQ(Row(image, 6, 0, 8), "........");
}

// Mixing the same colour in twice, or inverting twice, gives the first value back. This holds
// where shapes overlap too: a pixel hit n times in one pass is hit 2n times in both.
TEST_F(ImageCanvasTest, XorAndNotDrawingTwiceRestoresTheImageByteForByte) {
  struct Case {
    const char* name;
    gfx::Rop2 rop;
    gfx::Color color;
    int pen_width;
  };
  const Case kCases[] = {
      {"xor yellow cursor pen", gfx::Rop2::kXorPen, 0x00FFFF, 1},
      {"xor olive on a palette display", gfx::Rop2::kXorPen, 0x008080, 1},
      {"not", gfx::Rop2::kNot, 0, 1},
      {"xor wide pen", gfx::Rop2::kXorPen, 0x3366CC, 5},
      {"not wide pen", gfx::Rop2::kNot, 0, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QImage image = Picture(64, 48);
    // A deep copy, so the reference has its own pixels whatever the canvas does to the image's
    // buffer.
    const QImage before = image.copy();
    const auto draw = [&] {
      ImageCanvas canvas(image, QPoint(0, 0), Screen());
      canvas.SetROP2(c.rop);
      canvas.SelectPen({gfx::PenStyle::kSolid, c.pen_width, c.color});
      canvas.SelectBrush({gfx::BrushStyle::kSolid, c.color});
      canvas.MoveTo(3, 40);
      canvas.LineTo(60, 5);
      canvas.Rectangle(5, 5, 30, 20);
      const gfx::Point trace[] = {{10, 30}, {20, 44}, {40, 25}, {50, 45}};
      canvas.Polyline(trace);
      canvas.Ellipse({35, 10, 60, 30});
      const gfx::Point triangle[] = {{2, 46}, {12, 30}, {22, 46}};
      canvas.Polygon(triangle);
      // The dots have to fall on the same pixels in both passes; a pattern that started elsewhere
      // the second time would leave marks behind.
      canvas.SelectPen({gfx::PenStyle::kDot, 1, c.color});
      canvas.MoveTo(0, 24);
      canvas.LineTo(64, 24);
    };
    draw();
    // Without this, a canvas that drew nothing would pass the check after the second pass.
    EXPECT_FALSE(SameBytes(image, before));
    draw();
    EXPECT_TRUE(SameBytes(image, before));
  }
}

// Each operation must be its own inverse as long as its source stays the same. In the case that
// copies from the canvas itself, the source covers columns 30 to 49 and rows 20 to 39 and the
// target columns and rows 0 to 19. They do not overlap, so the second pass reads what the first
// one read.
TEST_F(ImageCanvasTest, InvertingBlitsTwiceRestoreTheImageByteForByte) {
  struct Case {
    const char* name;
    void (*invert)(gfx::Canvas& canvas, const gfx::Canvas& source);
  };
  // The lambdas capture nothing, which lets them convert to plain function pointers; the canvases
  // therefore come in as arguments.
  const Case kCases[] = {
      {"DSTINVERT", [](gfx::Canvas& c, const gfx::Canvas&) { c.PatBlt(4, 4, 50, 30, gfx::kDstInvert); }},
      {"InvertRect",
       [](gfx::Canvas& c, const gfx::Canvas&) {
         c.InvertRect({0, 0, 64, 48});
       }},
      {"DrawFocusRect",
       [](gfx::Canvas& c, const gfx::Canvas&) {
         c.DrawFocusRect({3, 3, 40, 30});
       }},
      {"PATINVERT",
       [](gfx::Canvas& c, const gfx::Canvas&) {
         c.SelectBrush({gfx::BrushStyle::kSolid, 0x808000});
         c.PatBlt(10, 10, 30, 30, gfx::kPatInvert);
       }},
      {"SRCINVERT",
       [](gfx::Canvas& c, const gfx::Canvas& s) { c.BitBlt(5, 6, 40, 30, &s, 2, 3, gfx::kSrcInvert); }},
      {"SRCINVERT stretched and mirrored",
       [](gfx::Canvas& c, const gfx::Canvas& s) {
         // A negative width mirrors the copy, and 20 x 16 source pixels spread over 60 x 48, three
         // by three each.
         c.StretchBlt(60, 0, -60, 48, &s, 0, 0, 20, 16, gfx::kSrcInvert);
       }},
      {"SRCINVERT from itself",
       [](gfx::Canvas& c, const gfx::Canvas&) { c.BitBlt(0, 0, 20, 20, &c, 30, 20, gfx::kSrcInvert); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QImage image = Picture(64, 48);
    const QImage before = image.copy();
    ImageCanvas canvas(image, QPoint(0, 0), Screen());
    std::unique_ptr<gfx::Canvas> source = canvas.CreateCompatible(64, 48);
    source->SelectPen({gfx::PenStyle::kSolid, 1, 0x00FF80});
    // Mixing in zero changes nothing, so the source gets slanting coloured lines for the SRCINVERT
    // cases to bring over.
    for (int y = 0; y < 48; y += 3) {
      source->MoveTo(0, y);
      source->LineTo(64, 48 - y);
    }
    c.invert(canvas, *source);
    EXPECT_FALSE(SameBytes(image, before));
    c.invert(canvas, *source);
    EXPECT_TRUE(SameBytes(image, before));
  }
}

TEST_F(ImageCanvasTest, DrawsAtItsOriginInsideTheSystemClip) {
  QImage image = WhiteImage(40, 30);
  {
    // A child window whose client area starts at (10, 5) of its top-level window and whose
    // visible part is 8 x 6 pixels.
    ImageCanvas canvas(image, QPoint(10, 5), Screen());
    canvas.SetSystemClip(gfx::Rect{0, 0, 8, 6});
    // The rectangle reaches past the clip on all four sides, so the clip alone sets the edges. At
    // origin (10, 5) its 8 x 6 pixels are image columns 10 to 17 and rows 5 to 10, and the checks
    // below look on both sides of those edges.
    canvas.FillSolidRect({-5, -5, 100, 100}, kBlack);
    EXPECT_EQ(canvas.GetPixel(0, 0), kBlack);
    EXPECT_EQ(canvas.GetPixel(8, 0), gfx::kInvalidColor);
  }
  EXPECT_EQ(image.pixel(9, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(10, 5) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(17, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(18, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(17, 11) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ImageCanvasTest, ReportsWhatItChangedWhenReleased) {
  QImage image = WhiteImage(40, 30);
  QRect changed;
  {
    ImageCanvas canvas(image, QPoint(3, 4), Screen());
    canvas.SetReleaseHandler([&](const QRect& r) { changed = r; });
    canvas.SetPixel(1, 1, kBlack);
    canvas.FillSolidRect({5, 5, 7, 8}, kBlack);
  }
  // The report is one rectangle round all changes, in image coordinates. At origin (3, 4) the
  // pixel lands on (4, 5), and the fill on columns 8 to 9 and rows 9 to 11. QRect's two corners
  // are inclusive.
  EXPECT_EQ(changed, QRect(QPoint(4, 5), QPoint(9, 11)));
}

// The screen canvas writes a line's runs straight into the image: the same bytes, and the same
// changed part, as plotting their pixels one by one, at an origin and inside a system clip.
class PixelByPixelCanvas : public ImageCanvas {
 public:
  using ImageCanvas::ImageCanvas;

 protected:
  // The qualified call goes past ImageCanvas's override to the base class, so this canvas gives
  // the reference picture.
  void PlotRuns(std::span<const gfx::Rect> runs, gfx::Color color, gfx::Rop2 rop) override {
    gfx::Canvas::PlotRuns(runs, color, rop);  // NOLINT(bugprone-parent-virtual-call): the pixel path
  }
};

TEST_F(ImageCanvasTest, LineRunsDrawWhatTheirPixelsDraw) {
  // Mixes vertical strokes that turn back within a column, level strokes both ways and slanting
  // ones. Some ends lie outside the 58 x 44 clip, and (5, 60) falls below the 56-row image as
  // well.
  const gfx::Point envelope[] = {{2, 20},  {2, 40}, {2, 5},   {2, 18},  {3, 25},  {3, 46},
                                 {3, 1},   {3, 22}, {4, 22},  {30, 12}, {60, 12}, {20, 12},
                                 {61, 13}, {5, 60}, {-5, 30}, {70, 31}};
  // A copying pen hides a pixel that is plotted twice; with the other two mixes a second plot
  // undoes the first and shows.
  for (const gfx::Rop2 rop : {gfx::Rop2::kCopyPen, gfx::Rop2::kXorPen, gfx::Rop2::kNot}) {
    SCOPED_TRACE(static_cast<int>(rop));
    QImage runs = Picture(72, 56), pixels = Picture(72, 56);
    QRect runs_changed, pixels_changed;
    const auto draw = [&](ImageCanvas& canvas, QRect& changed) {
      canvas.SetReleaseHandler([&](const QRect& r) { changed = r; });
      canvas.SetSystemClip(gfx::Rect{0, 0, 58, 44});
      canvas.SetROP2(rop);
      canvas.SelectPen({gfx::PenStyle::kSolid, 1, 0x3366CC});
      canvas.Polyline(envelope);
    };
    {
      // The canvas has its own block because the release handler fills the changed part when the
      // canvas goes, before the comparison at the end.
      ImageCanvas canvas(runs, QPoint(3, 4), Screen());
      draw(canvas, runs_changed);
    }
    {
      PixelByPixelCanvas canvas(pixels, QPoint(3, 4), Screen());
      draw(canvas, pixels_changed);
    }
    EXPECT_FALSE(SameBytes(runs, Picture(72, 56)));
    EXPECT_TRUE(SameBytes(runs, pixels));
    EXPECT_EQ(runs_changed, pixels_changed);
  }
}

// Long wide paths (a trend's line of a point per column across the screen) are pixel for pixel
// what Qt gives for one stroke of the whole path: inside a system clip that cuts them, at an
// origin, and with a mix, whose changed pixels are the stroke's.
TEST_F(ImageCanvasTest, LongWidePathsDrawWhatOneStrokeOfThemDraws) {
  constexpr QPoint kOrigin(3, 4);
  constexpr gfx::Rect kClip{0, 0, 390, 110};
  // The fixed seed gives the same paths on each run. All cases draw from this one generator in
  // turn, so adding or moving a case changes the paths of those after it.
  std::mt19937 random(68);
  // Gives a whole number from -most to most: for 6, the remainder of 13 is 0 to 12, less 6. The
  // cast comes before the subtraction because the remainder is unsigned and would wrap below zero.
  const auto step = [&](int most) { return static_cast<int>(random() % (2 * most + 1)) - most; };
  // A random walk in y from 60, held between -20 and 140 so that it can leave the clip's rows 0 to
  // 109 at both ends. The x range leaves out x1.
  const auto walk = [&](int x0, int x1, int x_step, int most_y_step) {
    std::vector<gfx::Point> path;
    int y = 60;
    for (int x = x0; x < x1; x += x_step) {
      y = std::clamp(y + step(most_y_step), -20, 140);
      path.push_back({x, y});
    }
    return path;
  };
  struct Case {
    const char* name;
    std::vector<gfx::Point> path;
  };
  std::vector<Case> cases = {{"a point per column", walk(5, 380, 1, 6)},
                             {"steep, past the clip's bottom", walk(5, 380, 1, 40)},
                             {"from before the image to past it", walk(-40, 460, 1, 8)},
                             {"a point every fifth column", walk(2, 415, 5, 20)}};
  std::vector<gfx::Point> back_and_forth{{200, 60}};
  for (int i = 0; i < 400; ++i) {
    const gfx::Point& p = back_and_forth.back();
    // The new point is computed from p before push_back can move the vector's storage, after which
    // p no longer refers to anything.
    back_and_forth.push_back({std::clamp(p.x + step(12), -10, 400), std::clamp(p.y + step(12), 0, 130)});
  }
  cases.push_back({"back and forth", back_and_forth});
  std::vector<gfx::Point> columns;
  for (int x = 10; x < 380; x += 2) {
    const int y = 30 + step(20);
    // Each column starts with a repeated point, a segment of no length. With x = 10 and y = 30 the
    // points are (10, 30) twice, (10, 90) and (11, 90), and the next column starts at x = 12.
    columns.insert(columns.end(), {{x, y}, {x, y}, {x, 120 - y}, {x + 1, 120 - y}});
  }
  cases.push_back({"columns, repeated points", columns});
  std::vector<gfx::Point> long_segments;
  // Goes to and fro between x = 0 to 10 and x = 330 to 390, one row further down each time.
  for (int i = 0; i < 70; ++i) long_segments.push_back({i % 2 == 0 ? 5 + step(5) : 360 + step(30), i + 20});
  cases.push_back({"long segments across", long_segments});

  const QImage background = Picture(420, 140);
  const QRect image_clip = QRect(kClip.left, kClip.top, kClip.Width(), kClip.Height()).translated(kOrigin);
  for (const Case& c : cases) {
    for (const int width : {2, 3, 6}) {
      SCOPED_TRACE(testing::Message() << c.name << ", pen " << width);
      // The reference: Qt strokes the whole path at once, with round caps and joins.
      const auto one_stroke = [&](const QImage& under, const QColor& colour) {
        QImage image = under.copy();
        QPainter painter(&image);
        // The clip is set before the translation because it is already in image coordinates; set
        // afterwards, it would be moved by the origin twice.
        painter.setClipRect(image_clip);
        painter.translate(kOrigin);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF polygon;
        // The half pixel puts each point at the centre of its pixel.
        for (const gfx::Point& p : c.path) polygon << QPointF(p.x + 0.5, p.y + 0.5);
        painter.drawPolyline(polygon);
        painter.end();
        return image;
      };
      const auto draw = [&](gfx::Rop2 rop) {
        QImage image = background.copy();
        ImageCanvas canvas(image, kOrigin, Screen());
        canvas.SetSystemClip(kClip);
        canvas.SetROP2(rop);
        canvas.SelectPen({gfx::PenStyle::kSolid, width, gfx::Rgb(0x33, 0x66, 0xCC)});
        canvas.Polyline(c.path);
        return image;
      };
      const QImage copied = draw(gfx::Rop2::kCopyPen);
      EXPECT_FALSE(SameBytes(copied, background));
      EXPECT_TRUE(SameBytes(copied, one_stroke(background, QColor(0x33, 0x66, 0xCC))));
      const QImage mixed = draw(gfx::Rop2::kXorPen);
      // The same stroke in black on white serves as a map: a pixel that is no longer white is one
      // the stroke covered.
      const QImage covered = one_stroke(WhiteImage(420, 140), Qt::black);
      int differing = 0;
      for (int y = 0; y < background.height(); ++y) {
        const auto* stroke = reinterpret_cast<const QRgb*>(covered.constScanLine(y));
        const auto* after = reinterpret_cast<const QRgb*>(mixed.constScanLine(y));
        const auto* before = reinterpret_cast<const QRgb*>(background.constScanLine(y));
        // Counts disagreement either way. Mixing in a colour other than zero changes each pixel it
        // touches once, so changed and covered must be the same set; a pixel mixed twice where
        // pieces of a path meet would count here.
        for (int x = 0; x < background.width(); ++x)
          differing += (stroke[x] != qRgb(255, 255, 255)) != (after[x] != before[x]) ? 1 : 0;
      }
      EXPECT_EQ(differing, 0) << "pixels the mix changed where the stroke did not draw, or the reverse";
    }
  }
}

// Y grows upwards in these modes, hence the negative values going down. 500 hundredths of a
// millimetre are 5 / 25.4 * 96 = 18.9, so pixel 19, and 1500 give 56.7, so 57, which is exclusive:
// 38 black pixels. In twips, 1440 to the inch, 720 is 48 pixels.
TEST_F(ImageCanvasTest, MappingModesPlaceMillimetresOnThePixels) {
  QImage image = WhiteImage(120, 120);
  {
    ImageCanvas canvas(image, QPoint(0, 0), Screen());
    canvas.SetMapMode(gfx::MapMode::kHiMetric);
    // A square of 10 mm, 5 mm from the top-left corner: 19 to 57 pixels at 96 dpi.
    canvas.FillSolidRect({500, -500, 1500, -1500}, kBlack);
    canvas.SetMapMode(gfx::MapMode::kTwips);
    // One inch down, a line half an inch long: pixels 0 to 47 of row 96.
    canvas.SelectPen({gfx::PenStyle::kSolid, 0, kBlack});
    canvas.MoveTo(0, -1440);
    canvas.LineTo(720, -1440);
  }
  EXPECT_EQ(Row(image, 19, 17, 60), "..######################################...");
  EXPECT_EQ(Row(image, 18, 17, 60), std::string(43, '.'));
  EXPECT_EQ(Row(image, 57, 17, 60), std::string(43, '.'));
  EXPECT_EQ(Row(image, 96, 0, 50), std::string(48, '#') + "..");
}

TEST_F(ImageCanvasTest, TextUsesTheArialMetricFace) {
  QImage image = WhiteImage(200, 60);
  ImageCanvas canvas(image, QPoint(0, 0), Screen());
  // Supplies the expected text sizes. Widths may differ from the screen's by one pixel, heights
  // not at all.
  gfx::RecordingCanvas standard;
  struct Case {
    gfx::Font font;
    const char* text;
  };
  // Both signs of the height are covered; in Windows fonts a negative one measures the characters
  // and a positive one the whole cell.
  gfx::Font bold{-15, 0, 0, gfx::kFwBold};
  gfx::Font large{-48, 0, 0, gfx::kFwNormal};
  gfx::Font cell{15, 0, 0, gfx::kFwNormal};
  const Case kCases[] = {
      {bold, "Ch.1 Amplitude"}, {large, "12:00"}, {cell, "Herzfrequenz \xC3\xA4\xC3\xB6\xC3\xBC"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    canvas.SelectFont(c.font);
    standard.SelectFont(c.font);
    // QFontInfo tells which font Qt really found, so a substitute for a missing face shows here.
    const QFontInfo info(canvas.QtFont());
    EXPECT_EQ(info.family().toStdString(), "Liberation Sans");
    const gfx::Size screen = canvas.GetTextExtent(c.text);
    const gfx::Size metrics = standard.GetTextExtent(c.text);
    EXPECT_NEAR(screen.cx, metrics.cx, 1);
    EXPECT_EQ(screen.cy, metrics.cy);
  }
  canvas.SelectFont(bold);
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.TextOut(10, 10, "Ch.1");
  const gfx::Size extent = canvas.GetTextExtent("Ch.1");
  const QRect looked_at(0, 0, 200, 60);
  const int dark_inside =
      testsupport::DarkPixels(image, QRect(10, 10, extent.cx + 1, extent.cy) & looked_at, 128);
  // Some ink must be there, or finding none outside the extent would mean nothing.
  EXPECT_GT(dark_inside, 20);
  EXPECT_EQ(testsupport::DarkPixels(image, looked_at, 128) - dark_inside, 0)
      << "ink outside the text's extent";
  testing_support::SaveScreenshot(image, "image_canvas_text");
}

TEST_F(ImageCanvasTest, OpaqueTextFillsItsCellWithTheBackground) {
  QImage image = WhiteImage(100, 40);
  {
    ImageCanvas canvas(image, QPoint(0, 0), Screen());
    canvas.SelectFont({-20});
    canvas.SetBkColor(0x0000FF);
    canvas.TextOut(5, 5, "Hello");  // 46 x 22
  }
  // The cell starts at (5, 5) and is 46 x 22, so it fills columns 5 to 50 and rows 5 to 26; column
  // 51 and row 27 stay white.
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(50, 26) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(51, 26) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(50, 27) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ImageCanvasTest, BitmapsStretchToTheirDestination) {
  QImage image = WhiteImage(10, 10);
  gfx::Bitmap bitmap(2, 2);
  bitmap.SetPixel(0, 0, 0x0000FF);
  bitmap.SetPixel(1, 1, 0x00FF00);
  {
    ImageCanvas canvas(image, QPoint(0, 0), Screen());
    // Two by two pixels go to four by four, so each source pixel fills a 2 x 2 block: (0, 0) goes
    // to columns and rows 2 to 3, (1, 1) to 4 to 5. The pixel at (4, 2) comes from (1, 0), which
    // was not set and is expected black.
    canvas.DrawBitmap({2, 2, 6, 6}, bitmap, {0, 0, 2, 2});
  }
  EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);  // red
  EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);  // green
  EXPECT_EQ(image.pixel(4, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(6, 6) & 0xFFFFFF, 0xFFFFFFu);
}

// An unscaled copy (the paper tiles) lands pixel for pixel at the canvas origin, inside the clip,
// from the part of the bitmap named, exactly as a copy through a one-pixel stretch does.
TEST_F(ImageCanvasTest, UnscaledBitmapCopiesMatchTheStretchingCopyAtAnOriginInsideTheClip) {
  // No two pixels are alike, so a copy that is off by one row or column shows.
  gfx::Bitmap bitmap(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x)
      bitmap.SetPixel(x, y, gfx::Rgb(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y), 7));
  }
  const auto draw = [&](const gfx::Rect& dest, const gfx::Rect& source) {
    QImage image = WhiteImage(30, 20);
    ImageCanvas canvas(image, QPoint(6, 4), Screen());
    // With the origin (6, 4) the clip leaves image columns 7 to 14 and rows 5 to 10.
    canvas.SetSystemClip(gfx::Rect{1, 1, 9, 7});
    canvas.DrawBitmap(dest, bitmap, source);
    return image;
  };
  struct Case {
    const char* name;
    gfx::Rect dest;
    gfx::Rect source;
  };
  // Source and destination have the same size in each case, which makes the copy unscaled. Some
  // sources reach outside the 7 x 5 bitmap.
  const Case kCases[] = {{"whole bitmap", {0, 0, 7, 5}, {0, 0, 7, 5}},
                         {"a part, cut by the clip", {-2, 3, 4, 8}, {2, 0, 8, 5}},
                         {"past the bitmap's edge", {4, 2, 10, 6}, {3, 1, 9, 5}},
                         {"before the bitmap's corner", {0, 0, 6, 5}, {-2, -1, 4, 4}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const QImage fast = draw(c.dest, c.source);
    // A mirrored copy of the mirrored bitmap is the same picture, drawn the general way.
    QImage general = WhiteImage(30, 20);
    {
      ImageCanvas canvas(general, QPoint(6, 4), Screen());
      canvas.SetSystemClip(gfx::Rect{1, 1, 9, 7});
      gfx::Bitmap flipped(7, 5);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) flipped.SetPixel(6 - x, y, bitmap.GetPixel(x, y));
      }
      // Mirroring takes column x to 6 - x, so the columns from left up to right become 7 - right
      // up to 7 - left: 3 to 9 turns into -2 to 4. The destination's swapped left and right then
      // mirror the picture back.
      const gfx::Rect from{7 - c.source.right, c.source.top, 7 - c.source.left, c.source.bottom};
      canvas.DrawBitmap({c.dest.right, c.dest.top, c.dest.left, c.dest.bottom}, flipped, from);
    }
    EXPECT_TRUE(SameBytes(fast, general));
    EXPECT_FALSE(SameBytes(fast, WhiteImage(30, 20)));
  }
}

}  // namespace
}  // namespace qthost
