/*
 * Draws the pictures of toolbar buttons and menu entries from rectangles, polygons and polylines.
 * DrawToolGlyph centres a 16 x 16 cell in the box, chooses the colours for the enabled or disabled
 * state and composes each picture from the small helpers. Shapes drawn later cover earlier ones,
 * so the order of calls within a picture matters. The helpers put back the pen and brush they
 * found, so no picture affects the next.
 */
#include "core/tool_glyphs.h"

#include <array>

#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Rgb;

// The two colours of a closed shape: its outline and its inside.
struct Ink {
  gfx::Color line;
  gfx::Color fill;
};

void Box(gfx::Canvas& canvas, const Rect& r, const Ink& ink) {
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 0, ink.line});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, ink.fill});
  canvas.Rectangle(r);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

// The points need not repeat the first one at the end: a triangle is passed as three points.
void Poly(gfx::Canvas& canvas, std::span<const Point> points, const Ink& ink) {
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 0, ink.line});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, ink.fill});
  canvas.Polygon(points);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

// Selects no brush, as an open line has no inside to fill.
void Line(gfx::Canvas& canvas, std::span<const Point> points, gfx::Color color) {
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 0, color});
  canvas.Polyline(points);
  canvas.SelectPen(old_pen);
}

// A small ECG complex across the box, the program's sign for everything about a recording.
void Trace(gfx::Canvas& canvas, int x, int y, gfx::Color color) {
  // y is the base line. The peak rises to y - 5, the dip falls to y + 3, and the whole sign
  // reaches from x to x + 11.
  const std::array<Point, 7> trace = {
      {{x, y}, {x + 3, y}, {x + 4, y - 5}, {x + 5, y + 3}, {x + 6, y}, {x + 10, y}, {x + 11, y}}};
  Line(canvas, trace, color);
}

}  // namespace

// The win:: qualifier is needed; without it the function would call itself.
void DrawEdge3d(gfx::Canvas& canvas, const gfx::Rect& r, bool sunken) { win::DrawEdge3d(canvas, r, sunken); }

void DrawToolGlyph(gfx::Canvas& canvas, ToolGlyph glyph, const gfx::Rect& box, bool enabled) {
  const gfx::Color grey = win::GetSysColor(win::SysColor::kGrayText);
  const gfx::Color outline = enabled ? Rgb(40, 40, 40) : grey;
  // A disabled area takes the colour of the button face, so that just the grey outlines of the
  // picture remain.
  const auto tint = [&](gfx::Color color) {
    return enabled ? color : win::GetSysColor(win::SysColor::kBtnFace);
  };
  // In a box 24 wide the cell starts 4 pixels in. In one 12 wide the offset is -2, so the picture
  // sticks out on both sides; nothing here clips it.
  const int x = box.left + (box.Width() - 16) / 2;
  const int y = box.top + (box.Height() - 16) / 2;
  switch (glyph) {
    case ToolGlyph::kNone:
      return;
    case ToolGlyph::kOpen: {
      // The back comes first; the flap then covers its lower part and leaves the strip from y + 4
      // to y + 7 showing.
      Box(canvas, {x + 1, y + 4, x + 13, y + 14}, {outline, tint(Rgb(240, 200, 80))});
      const std::array<Point, 4> flap = {
          {{x + 3, y + 7}, {x + 15, y + 7}, {x + 13, y + 14}, {x + 1, y + 14}}};
      Poly(canvas, flap, {outline, tint(Rgb(250, 225, 130))});
      return;
    }
    case ToolGlyph::kSave:
      // The body is drawn first, then a white area at its upper edge and a grey one at its lower
      // edge.
      Box(canvas, {x + 1, y + 1, x + 15, y + 15}, {outline, tint(Rgb(60, 90, 170))});
      Box(canvas, {x + 4, y + 1, x + 12, y + 7}, {outline, tint(Rgb(255, 255, 255))});
      Box(canvas, {x + 4, y + 10, x + 12, y + 15}, {outline, tint(Rgb(200, 200, 200))});
      return;
    case ToolGlyph::kRecorder:
      Box(canvas, {x + 3, y + 1, x + 13, y + 15}, {outline, tint(Rgb(90, 90, 90))});
      Box(canvas, {x + 5, y + 3, x + 11, y + 8}, {outline, tint(Rgb(170, 230, 170))});
      // Uses grey instead of tint when disabled: the case around it then has the button face
      // colour, and a tinted spot would vanish in it.
      canvas.FillSolidRect({x + 7, y + 11, x + 9, y + 13}, enabled ? Rgb(220, 40, 40) : grey);
      return;
    case ToolGlyph::kAnalysis: {
      Box(canvas, {x, y + 2, x + 16, y + 14}, {outline, tint(Rgb(255, 255, 255))});
      Trace(canvas, x + 2, y + 9, enabled ? Rgb(200, 0, 0) : grey);
      return;
    }
    case ToolGlyph::kPrint:
      // The order makes the layers: the body covers the foot of the upper sheet, and the lower
      // sheet covers the front of the body.
      Box(canvas, {x + 4, y + 1, x + 12, y + 7}, {outline, tint(Rgb(255, 255, 255))});
      Box(canvas, {x + 1, y + 6, x + 15, y + 12}, {outline, tint(Rgb(190, 190, 190))});
      Box(canvas, {x + 4, y + 10, x + 12, y + 15}, {outline, tint(Rgb(255, 255, 255))});
      return;
    case ToolGlyph::kMail: {
      Box(canvas, {x + 1, y + 3, x + 15, y + 13}, {outline, tint(Rgb(255, 250, 230))});
      // The two upper corners are joined through a point at y + 9, which reads as the flap of an
      // envelope.
      const std::array<Point, 3> fold = {{{x + 1, y + 3}, {x + 8, y + 9}, {x + 15, y + 3}}};
      Line(canvas, fold, outline);
      return;
    }
    case ToolGlyph::kAbout: {
      const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 0, outline});
      const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, tint(Rgb(70, 130, 210))});
      canvas.Ellipse({x + 1, y + 1, x + 15, y + 15});
      canvas.SelectBrush(old_brush);
      canvas.SelectPen(old_pen);
      // A short block above a longer one makes the letter i. When disabled they turn grey, to
      // stand out from the tinted disc.
      canvas.FillSolidRect({x + 7, y + 4, x + 9, y + 6}, enabled ? Rgb(255, 255, 255) : grey);
      canvas.FillSolidRect({x + 7, y + 7, x + 9, y + 12}, enabled ? Rgb(255, 255, 255) : grey);
      return;
    }
    case ToolGlyph::kPdf:
      Box(canvas, {x + 3, y + 1, x + 13, y + 15}, {outline, tint(Rgb(255, 255, 255))});
      // The band comes after the page so that it lies on top, and it spans the page's full width.
      canvas.FillSolidRect({x + 3, y + 9, x + 13, y + 13}, enabled ? Rgb(200, 30, 30) : grey);
      return;
    case ToolGlyph::kQrs:
      Box(canvas, {x + 3, y + 1, x + 13, y + 15}, {outline, tint(Rgb(255, 255, 255))});
      Trace(canvas, x + 3, y + 9, enabled ? Rgb(200, 0, 0) : grey);
      return;
    case ToolGlyph::kGdtTake:
    case ToolGlyph::kGdtSend: {
      // A card of the practice software with an arrow into it (take) or out of it (send).
      Box(canvas, {x + 1, y + 3, x + 11, y + 15}, {outline, tint(Rgb(255, 255, 255))});
      const bool take = glyph == ToolGlyph::kGdtTake;
      const int tip = take ? x + 9 : x + 15;
      // dir is the way the arrow points, 1 to the right and -1 to the left, and the other points
      // are counted back from the tip. For kGdtSend the tip is at x + 15, the base of the head at
      // x + 12, and the shaft runs back to x + 7.
      const int dir = take ? -1 : 1;
      const std::array<Point, 3> head = {{{tip, y + 5}, {tip - 3 * dir, y + 2}, {tip - 3 * dir, y + 8}}};
      Poly(canvas, head, {outline, tint(Rgb(40, 150, 60))});
      const std::array<Point, 2> shaft = {{{tip - 3 * dir, y + 5}, {tip - 8 * dir, y + 5}}};
      Line(canvas, shaft, enabled ? Rgb(40, 150, 60) : grey);
      return;
    }
    case ToolGlyph::kPagePrevious:
    case ToolGlyph::kPageNext: {
      const bool next = glyph == ToolGlyph::kPageNext;
      // The two arrows mirror each other about x + 8, so both sit centred in the cell.
      const std::array<Point, 3> arrow =
          next ? std::array<Point, 3>{{{x + 4, y + 2}, {x + 12, y + 8}, {x + 4, y + 14}}}
               : std::array<Point, 3>{{{x + 12, y + 2}, {x + 4, y + 8}, {x + 12, y + 14}}};
      Poly(canvas, arrow, {outline, tint(Rgb(70, 130, 210))});
      return;
    }
  }
}
