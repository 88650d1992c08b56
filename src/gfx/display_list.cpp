/*
 * Renders recorded drawing calls as text, one line per record, and keeps no state between calls.
 * ToLines walks a list in order and hands each item to ToString, which lets std::visit pick the
 * Printer overload for the record held; that overload joins the call's name with values formatted
 * by the small helpers above it. The text is a summary that cannot be turned back into records:
 * pixels, nested pictures and the top byte of colours are left out, so equal lines do not prove
 * equal records.
 */
#include "gfx/display_list.h"

#include <cstdio>
#include <string>
#include <type_traits>

namespace gfx {
namespace {

// digits is a minimum width, padded with zeros: 0x25 with two digits gives "0x25", while 0x8025
// still prints all four. The longest result for the widths used here is "0x" plus eight digits and
// the terminator, 11 bytes of the 16.
std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

// The mask drops the top byte so that a colour never prints wider than six digits; 0x010000FF and
// 0x000000FF both give "0x0000FF".
std::string ColorText(Color c) { return Hex(c & 0xFFFFFF, 6); }
std::string RopText(uint32_t rop) { return Hex(rop, 8); }

// Coordinates are joined by commas without spaces, which leaves the space free to separate the
// fields of a line.
std::string PointText(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string SizeText(Size s) { return std::to_string(s.cx) + "," + std::to_string(s.cy); }
std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Every point brings its own leading space, so callers append this straight to the call's name:
// (1,2) and (3,4) give "Polyline 1,2 3,4", and an empty list leaves just "Polyline".
std::string Points(const std::vector<Point>& points) {
  std::string out;
  for (const Point& p : points) out += " " + PointText(p);
  return out;
}

// Escaping line breaks keeps a record on one line, and escaping quotes and backslashes keeps the
// end of the text unambiguous. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they
// match no case and pass through unchanged.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out + "\"";
}

// The switch has no default, so a compiler can warn when a new enumerator is not handled; "?" is
// reached only by a number cast to the enum that names no mode.
const char* MapModeName(MapMode mode) {
  switch (mode) {
    case MapMode::kText:
      return "text";
    case MapMode::kLoMetric:
      return "lometric";
    case MapMode::kHiMetric:
      return "himetric";
    case MapMode::kLoEnglish:
      return "loenglish";
    case MapMode::kHiEnglish:
      return "hienglish";
    case MapMode::kTwips:
      return "twips";
    case MapMode::kIsotropic:
      return "isotropic";
    case MapMode::kAnisotropic:
      return "anisotropic";
  }
  return "?";
}

const char* PenStyleName(PenStyle style) {
  switch (style) {
    case PenStyle::kSolid:
      return "solid";
    case PenStyle::kDash:
      return "dash";
    case PenStyle::kDot:
      return "dot";
    case PenStyle::kDashDot:
      return "dashdot";
    case PenStyle::kDashDotDot:
      return "dashdotdot";
    case PenStyle::kNull:
      return "null";
    case PenStyle::kInsideFrame:
      return "insideframe";
  }
  return "?";
}

const char* Rop2Name(Rop2 rop) {
  // The order must follow the numbering of Rop2, which starts at 1: kCopyPen is 13 and finds
  // "copypen" at index 12. The range check below keeps other values from reading outside the
  // table.
  static constexpr const char* kNames[] = {"black",      "notmergepen", "masknotpen", "notcopypen",
                                           "maskpennot", "not",         "xorpen",     "notmaskpen",
                                           "maskpen",    "notxorpen",   "nop",        "mergenotpen",
                                           "copypen",    "mergepennot", "mergepen",   "white"};
  const int i = static_cast<int>(rop);
  return i >= 1 && i <= 16 ? kNames[i - 1] : "?";
}

// A null brush prints without its colour, so null brushes that differ only in colour look the
// same.
std::string BrushText(const Brush& b) {
  return b.style == BrushStyle::kNull ? "null" : "solid " + ColorText(b.color);
}

// Face, height and weight are always printed, the rest only when set: a default Font gives "Arial"
// in quotes, then 0 w400. The height keeps its sign, which tells a cell height from an em height.
std::string FontText(const Font& f) {
  std::string out = Quoted(f.face) + " " + std::to_string(f.height) + " w" + std::to_string(f.weight);
  if (f.italic) out += " italic";
  if (f.underline) out += " underline";
  if (f.strike_out) out += " strikeout";
  if (f.width) out += " width " + std::to_string(f.width);
  if (f.escapement) out += " esc " + std::to_string(f.escapement);
  return out;
}

// The visitor for DisplayItem. It needs an overload for each alternative of the variant; a record
// type added there without one here stops std::visit from compiling.
struct Printer {
  std::string operator()(const rec::SetMapMode& r) const {
    return std::string("SetMapMode ") + MapModeName(r.mode);
  }
  std::string operator()(const rec::SetWindowOrg& r) const { return "SetWindowOrg " + PointText(r.origin); }
  std::string operator()(const rec::SetWindowExt& r) const { return "SetWindowExt " + SizeText(r.extent); }
  std::string operator()(const rec::SetViewportOrg& r) const {
    return "SetViewportOrg " + PointText(r.origin);
  }
  std::string operator()(const rec::SetViewportExt& r) const {
    return "SetViewportExt " + SizeText(r.extent);
  }
  std::string operator()(const rec::SetPageScale& r) const {
    return "SetPageScale " + std::to_string(r.per_mille);
  }
  // Unlike a brush, a pen prints its colour even when its style is null.
  std::string operator()(const rec::SelectPen& r) const {
    return std::string("SelectPen ") + PenStyleName(r.pen.style) + " " + std::to_string(r.pen.width) + " " +
           ColorText(r.pen.color);
  }
  std::string operator()(const rec::SelectBrush& r) const { return "SelectBrush " + BrushText(r.brush); }
  std::string operator()(const rec::SelectFont& r) const { return "SelectFont " + FontText(r.font); }
  std::string operator()(const rec::SetTextColor& r) const { return "SetTextColor " + ColorText(r.color); }
  std::string operator()(const rec::SetBkColor& r) const { return "SetBkColor " + ColorText(r.color); }
  std::string operator()(const rec::SetBkMode& r) const {
    return std::string("SetBkMode ") + (r.mode == BkMode::kTransparent ? "transparent" : "opaque");
  }
  std::string operator()(const rec::SetRop2& r) const { return std::string("SetROP2 ") + Rop2Name(r.rop); }
  std::string operator()(const rec::SetTextAlign& r) const { return "SetTextAlign " + Hex(r.align, 2); }
  std::string operator()(const rec::SaveDC&) const { return "SaveDC"; }
  std::string operator()(const rec::RestoreDC& r) const { return "RestoreDC " + std::to_string(r.level); }
  std::string operator()(const rec::IntersectClipRect& r) const {
    return "IntersectClipRect " + RectText(r.rect);
  }
  std::string operator()(const rec::SelectClipRect& r) const {
    return "SelectClipRect " + (r.rect ? RectText(*r.rect) : std::string("none"));
  }
  std::string operator()(const rec::MoveTo& r) const { return "MoveTo " + PointText(r.to); }
  std::string operator()(const rec::LineTo& r) const { return "LineTo " + PointText(r.to); }
  std::string operator()(const rec::Polyline& r) const { return "Polyline" + Points(r.points); }
  std::string operator()(const rec::PolylineTo& r) const { return "PolylineTo" + Points(r.points); }
  std::string operator()(const rec::Polygon& r) const { return "Polygon" + Points(r.points); }
  std::string operator()(const rec::Rectangle& r) const { return "Rectangle " + RectText(r.rect); }
  std::string operator()(const rec::Ellipse& r) const { return "Ellipse " + RectText(r.rect); }
  std::string operator()(const rec::FillRect& r) const {
    return "FillRect " + RectText(r.rect) + " " + BrushText(r.brush);
  }
  std::string operator()(const rec::FrameRect& r) const {
    return "FrameRect " + RectText(r.rect) + " " + BrushText(r.brush);
  }
  std::string operator()(const rec::InvertRect& r) const { return "InvertRect " + RectText(r.rect); }
  std::string operator()(const rec::DrawFocusRect& r) const { return "DrawFocusRect " + RectText(r.rect); }
  std::string operator()(const rec::SetPixel& r) const {
    return "SetPixel " + PointText(r.at) + " " + ColorText(r.color);
  }
  // The reference point and the cell in brackets are printed for both kinds of run; the rectangle
  // and format only for one that DrawText produced. The clip follows only when the record carries
  // one.
  std::string operator()(const rec::Text& r) const {
    std::string out = r.from_draw_text ? "DrawText " + RectText(r.draw_rect) + " " + Hex(r.draw_format, 2) +
                                             " " + Quoted(r.text) + " at " + PointText(r.at)
                                       : "TextOut " + PointText(r.at) + " " + Quoted(r.text);
    out += " [" + RectText(r.bounds) + "]";
    if (r.clip) out += " clip " + RectText(*r.clip);
    return out;
  }
  std::string operator()(const rec::PatBlt& r) const {
    return "PatBlt " + RectText(r.dest) + " rop " + RopText(r.rop);
  }
  std::string operator()(const rec::BitBlt& r) const {
    std::string out = "BitBlt " + RectText(r.dest);
    // Without a source the source rectangle is dropped too, leaving just the destination and the
    // raster operation. With one, only its size is shown, as in "of 32x16"; what its picture holds
    // is not expanded.
    if (r.source) {
      out += " <- " + RectText(r.source_rect) + " of " + std::to_string(r.source->size.cx) + "x" +
             std::to_string(r.source->size.cy);
    }
    return out + " rop " + RopText(r.rop);
  }
  std::string operator()(const rec::DrawBitmap& r) const {
    std::string out = "DrawBitmap " + RectText(r.dest) + " <- " + RectText(r.source_rect);
    // The source rectangle is printed even when the bitmap pointer is null; only the size, which
    // needs the bitmap, is then left out.
    if (r.bitmap)
      out += " of " + std::to_string(r.bitmap->Width()) + "x" + std::to_string(r.bitmap->Height());
    return out + " rop " + RopText(r.rop);
  }
  std::string operator()(const rec::Comment& r) const { return "Comment " + Quoted(r.text); }
};

}  // namespace

std::string ToString(const DisplayItem& item) { return std::visit(Printer{}, item); }

// Line i describes item i, and an empty list gives an empty vector.
std::vector<std::string> ToLines(const DisplayList& list) {
  std::vector<std::string> lines;
  lines.reserve(list.size());
  for (const DisplayItem& item : list) lines.push_back(ToString(item));
  return lines;
}

}  // namespace gfx
