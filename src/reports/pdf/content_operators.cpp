/*
 * Writes PDF content-stream operators as text through tvk_emit, their numbers with fixed decimals.
 * The plot functions map coordinates with tvk_mapX and tvk_mapY and hand over to the raw ones. The
 * document's text state keeps a copy of values a PDF viewer would hold, such as the current point,
 * the text matrix and the spacings. Relative moves, matrix products and text widths are computed
 * from that copy, so an operator emitted past these functions does not change their results.
 */
#include "reports/pdf/content_operators.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <tuple>

#include "gfx/standard_fonts.h"
#include "reports/pdf/pdf_fonts.h"
#include "reports/pdf/pdf_format.h"
#include "reports/pdf/pdf_state.h"

namespace {

// Pi rounded to nine decimals, over 180. The cosine of 90 degrees therefore comes out near -2e-10,
// not exactly zero.
constexpr double kDegToRad = 0.017453292522222223;

// Writes the numbers with three decimals, apart by blanks, then " op\n": the bulk of an ECG page
// (points) and of a chart of dots (squares), so no format parsing. With a memo, a number equal to
// the one last written at its place is copied; the points of a trace seldom repeat, so they keep
// none. The buffer holds the numbers at the largest magnitude (309 digits in fixed notation): a
// degenerate plot scale can map a point that far.
template <size_t N>
void EmitNumbers(const double (&values)[N], std::string_view op, tvk_NumberMemo* memo) {
  static_assert(N <= std::tuple_size_v<decltype(tvk_NumberMemo::places)>);
  // A sign, 309 digits, the point, three decimals and the blank take 315 of the 320 bytes a
  // number; the last 8 are for the operator and its line feed.
  char buf[N * 320 + 8];
  char* p = buf;
  char* const end = buf + sizeof buf;
  for (size_t i = 0; i < N; ++i) {
    double v = values[i];
    // PDF has no notation for infinity or NaN, so such a value is written as 0.
    if (!std::isfinite(v)) v = 0;
    if (memo == nullptr) {
      char* const written = tvk_writeFixed(p, end, v, 3);
      p = written != nullptr ? written : p;
      *p++ = ' ';
      continue;
    }
    tvk_NumberMemo::Place& place = memo->places[i];
    // Comparing bits keeps 0.0 and -0.0 apart, which are equal as doubles but may be written
    // differently.
    const auto bits = std::bit_cast<uint64_t>(v);
    if (place.length > 0 && place.bits == bits) {
      // A copy of the whole kept array is cheaper than one of its length; the room is there.
      std::memcpy(p, place.text.data(), place.text.size());
      p += place.length;
    } else {
      char* const written = tvk_writeFixed(p, end, v, 3);
      if (written != nullptr) {
        const auto length = static_cast<size_t>(written - p);
        place.bits = bits;
        // Length 0 marks an empty place: a number too long to keep whole is formatted afresh next
        // time.
        place.length = length <= place.text.size() ? static_cast<uint8_t>(length) : 0;
        // The whole array again, from the room the buffer has past the number.
        std::memcpy(place.text.data(), p, place.text.size());
        p = written;
      }
    }
    *p++ = ' ';
  }
  for (const char c : op) *p++ = c;
  *p++ = '\n';
  tvk_emit({buf, static_cast<size_t>(p - buf)});
}

// Moves the current point there and writes it.
void EmitPoint(double x, double y, char op) {
  // The kept point is what tvk_moveBy and tvk_lineBy add to: after (10, 20), a move by (5, 0)
  // writes "15.000 20.000 m".
  tvk_Document& doc = tvk_doc();
  doc.text.x = x;
  doc.text.y = y;
  const double xy[] = {x, y};
  EmitNumbers(xy, {&op, 1}, nullptr);
}

tvk_TextState& Text() { return tvk_doc().text; }

// Tm replaces the text matrix instead of multiplying it, so callers update the kept matrix first
// and the whole of it is written here.
void WriteTextMatrix() {
  const tvk_Matrix& m = Text().text_matrix;
  tvk_emit(tvk_format("%.4f %.4f %.4f %.4f %.4f %.4f Tm\n", m.a, m.b, m.c, m.d, m.e, m.f));
}

// A negative font index means no font is selected; the Helvetica widths then stand in, so text can
// still be measured.
const std::array<int16_t, 256>& CurrentWidths() {
  const tvk_Document& doc = tvk_doc();
  if (doc.text.font >= 0) return doc.fonts[doc.text.font].widths;
  return gfx::FindStandardFont("Helvetica")->winansi_widths;
}

// format must hold exactly one %s, for the text. Encoding comes before escaping, because the
// backslashes have to guard the bytes that end up in the PDF string.
void Show(std::string_view text, const char* format) {
  if (tvk_drawingPage() == nullptr) return;
  tvk_ensurePageFont();
  tvk_emit(tvk_format(format, tvk_escapeText(tvk_fontBytes(text)).c_str()));
}

}  // namespace

// For colours, the lower-case operator sets the fill and the upper-case one the stroke.
void tvk_setGrayFill(double g) { tvk_emit(tvk_format("%.4f g\n", g)); }
void tvk_setGrayStroke(double g) { tvk_emit(tvk_format("%.4f G\n", g)); }
void tvk_setGray(double g) {
  tvk_setGrayFill(g);
  tvk_setGrayStroke(g);
}
void tvk_setRgbFill(double r, double g, double b) { tvk_emit(tvk_format("%.4f %.4f %.4f rg\n", r, g, b)); }
void tvk_setRgbStroke(double r, double g, double b) { tvk_emit(tvk_format("%.4f %.4f %.4f RG\n", r, g, b)); }
void tvk_setRgb(double r, double g, double b) {
  tvk_setRgbFill(r, g, b);
  tvk_setRgbStroke(r, g, b);
}
void tvk_setCmykFill(double c, double m, double y, double k) {
  tvk_emit(tvk_format("%.4f %.4f %.4f %.4f k\n", c, m, y, k));
}
void tvk_setCmykStroke(double c, double m, double y, double k) {
  tvk_emit(tvk_format("%.4f %.4f %.4f %.4f K\n", c, m, y, k));
}
void tvk_setCmyk(double c, double m, double y, double k) {
  tvk_setCmykFill(c, m, y, k);
  tvk_setCmykStroke(c, m, y, k);
}

// The leading line feed keeps operators apart even after raw text written without one.
void tvk_saveState() { tvk_emit("\nq\n"); }
void tvk_restoreState() { tvk_emit("Q\n"); }
// The copy into a string supplies the ending zero that %s needs and a string_view may lack.
void tvk_setDash(std::string_view dash) { tvk_emit(tvk_format("%s d\n", std::string(dash).c_str())); }
void tvk_setNoDash() { tvk_setDash("[] 0"); }

// cm multiplies onto the matrix in force, so calls add up until tvk_restoreState brings back the
// one saved by tvk_saveState.
void tvk_concat(double a, double b, double c, double d, double e, double f) {
  tvk_emit(tvk_format("%.4f %.4f %.4f %.4f %.4f %.4f cm\n", a, b, c, d, e, f));
}
// Only the offset e, f is a position and gets mapped; the other four factors go through as they
// are.
void tvk_plotConcat(double a, double b, double c, double d, double e, double f) {
  tvk_concat(a, b, c, d, tvk_mapX(e), tvk_mapY(f));
}
// Turns about the current origin. To turn about (100, 200), call tvk_translate(100, 200) first.
void tvk_rotate(double degrees) {
  const double r = degrees * kDegToRad;
  tvk_concat(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
}
void tvk_translate(double x, double y) { tvk_concat(1, 0, 0, 1, x, y); }
void tvk_plotTranslate(double x, double y) { tvk_translate(tvk_mapX(x), tvk_mapY(y)); }
void tvk_scale(double sx, double sy) { tvk_concat(sx, 0, 0, sy, 0, 0); }
void tvk_setFlatness(int flatness) { tvk_emit(tvk_format("%d i\n", flatness)); }
void tvk_setLineJoin(int join) { tvk_emit(tvk_format("%d j\n", join)); }
void tvk_setLineCap(int cap) { tvk_emit(tvk_format("%d J\n", cap)); }
void tvk_setMiterLimit(double limit) { tvk_emit(tvk_format("%.4f M\n", limit)); }
void tvk_setLineWidth(double width) { tvk_emit(tvk_format("%.4f w\n", width)); }

void tvk_moveTo(double x, double y) { EmitPoint(x, y, 'm'); }
void tvk_plotMoveTo(double x, double y) { tvk_moveTo(tvk_mapX(x), tvk_mapY(y)); }
void tvk_moveBy(double dx, double dy) { tvk_moveTo(Text().x + dx, Text().y + dy); }
void tvk_plotMoveBy(double dx, double dy) { tvk_moveBy(tvk_mapX(dx), tvk_mapY(dy)); }
void tvk_lineTo(double x, double y) { EmitPoint(x, y, 'l'); }
void tvk_plotLineTo(double x, double y) { tvk_lineTo(tvk_mapX(x), tvk_mapY(y)); }
void tvk_lineBy(double dx, double dy) { tvk_lineTo(Text().x + dx, Text().y + dy); }
void tvk_plotLineBy(double dx, double dy) { tvk_lineBy(tvk_mapX(dx), tvk_mapY(dy)); }

// Only the end point becomes the kept point; the two control points just shape the curve.
void tvk_curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Text().x = x3;
  Text().y = y3;
  tvk_emit(tvk_format("%.3f %.3f %.3f %.3f %.3f %.3f c\n", x1, y1, x2, y2, x3, y3));
}
void tvk_plotCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  tvk_curveTo(tvk_mapX(x1), tvk_mapY(y1), tvk_mapX(x2), tvk_mapY(y2), tvk_mapX(x3), tvk_mapY(y3));
}

// Squares of one size repeat their width and height, which the memo then copies. The kept point
// becomes the given corner, where re also leaves the PDF's own.
void tvk_rectangle(double x, double y, double width, double height) {
  tvk_Document& doc = tvk_doc();
  doc.text.x = x;
  doc.text.y = y;
  const double box[] = {x, y, width, height};
  EmitNumbers(box, "re", &doc.box_numbers);
}
void tvk_plotRectangle(double x, double y, double width, double height) {
  // Mapping both corners and subtracting cancels any offset of the plot: if x maps to 50 + 2x,
  // then x 10 and width 5 give 80 - 70 = 10.
  const double px = tvk_mapX(x);
  const double py = tvk_mapY(y);
  tvk_rectangle(px, py, tvk_mapX(x + width) - px, tvk_mapY(y + height) - py);
}

// Two Bezier curves, one for each half. A curve's middle lies at 3/4 of its control height, so k =
// 4/3 r puts it at r: for r = 10, k is 13.333 and the top is 10 above the centre. In between it
// bulges slightly, to about 1.017 r a quarter of the way along.
void tvk_circle(double x, double y, double r) {
  const double k = 1.3333333 * r;
  tvk_moveTo(x - r, y);
  tvk_curveTo(x - r, y + k, x + r, y + k, x + r, y);
  tvk_curveTo(x + r, y - k, x - r, y - k, x - r, y);
  tvk_closePath();
  // A relative move after the circle counts from its centre, although the path itself closed at (x
  // - r, y).
  Text().x = x;
  Text().y = y;
}
// The radius is scaled along x alone, so the circle stays round when the axes have different
// scales.
void tvk_plotCircle(double x, double y, double r) {
  const double px = tvk_mapX(x);
  tvk_circle(px, tvk_mapY(y), tvk_mapX(x + r) - px);
}

void tvk_closePath() { tvk_emit("h\n"); }
void tvk_stroke() { tvk_emit("S\n"); }
void tvk_fill() { tvk_emit("f\n"); }
void tvk_fillEvenOdd() { tvk_emit("f*\n"); }
void tvk_fillStroke() { tvk_emit("B\n"); }
void tvk_fillStrokeEvenOdd() { tvk_emit("B*\n"); }
// W takes effect only after the next painting operator; to clip without painting, follow it with
// tvk_newPath.
void tvk_clip() { tvk_emit("W\n"); }
void tvk_clipEvenOdd() { tvk_emit("W*\n"); }
void tvk_newPath() { tvk_emit("n\n"); }

// BT resets the viewer's text matrix, so the kept one returns to its default without a Tm being
// written.
void tvk_beginText(int /*mode*/) {
  tvk_emit("\nBT\n");
  Text().in_text = 1;
  Text().text_matrix = tvk_Matrix{};
}
void tvk_endText() {
  tvk_emit("ET\n");
  Text().in_text = 0;
}
// This spacing, the character spacing and the horizontal scaling are kept because tvk_stringWidth
// needs them.
void tvk_setWordSpacing(double spacing) {
  Text().word_spacing = spacing;
  tvk_emit(tvk_format("%.3f Tw\n", spacing));
}
void tvk_setCharSpacing(double spacing) {
  Text().char_spacing = spacing;
  tvk_emit(tvk_format("%.3f Tc\n", spacing));
}
void tvk_setHorizontalScaling(double percent) {
  Text().horizontal_scaling = percent;
  tvk_emit(tvk_format("%.2f Tz\n", percent));
}
// The distance that tvk_nextLine and tvk_showTextNextLine move down.
void tvk_setLeading(double leading) {
  Text().leading = leading;
  tvk_emit(tvk_format("%.2f TL\n", leading));
}
void tvk_setTextRise(double rise) {
  Text().rise = rise;
  tvk_emit(tvk_format("%.3f Ts\n", rise));
}
void tvk_setTextRender(int mode) { tvk_emit(tvk_format("%d Tr\n", mode)); }

void tvk_setTextMatrix(double a, double b, double c, double d, double e, double f) {
  Text().text_matrix = {a, b, c, d, e, f};
  WriteTextMatrix();
}
void tvk_concatTextMatrix(double a, double b, double c, double d, double e, double f) {
  tvk_concatMatrix(Text().text_matrix, {a, b, c, d, e, f});
  WriteTextMatrix();
}
void tvk_rotateText(double degrees) {
  const double r = degrees * kDegToRad;
  tvk_concatTextMatrix(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
}
void tvk_skewText(double alpha_degrees, double beta_degrees) {
  tvk_concatTextMatrix(1, std::tan(alpha_degrees * kDegToRad), std::tan(beta_degrees * kDegToRad), 1, 0, 0);
}
// Replaces only the offset, so a rotation or skew set earlier stays in force.
void tvk_setTextPosition(double x, double y) {
  Text().text_matrix.e = x;
  Text().text_matrix.f = y;
  WriteTextMatrix();
}
void tvk_plotTextPosition(double x, double y) { tvk_setTextPosition(tvk_mapX(x), tvk_mapY(y)); }
void tvk_moveText(double tx, double ty) { tvk_emit(tvk_format("%.3f %.3f Td\n", tx, ty)); }
void tvk_plotMoveText(double tx, double ty) { tvk_moveText(tvk_mapX(tx), tvk_mapY(ty)); }
void tvk_nextLine() { tvk_emit("T*\n"); }
void tvk_showText(std::string_view text) { Show(text, "(%s) Tj\n"); }
void tvk_showTextNextLine(std::string_view text) { Show(text, "(%s) '\n"); }

void tvk_text(double x, double y, double angle_degrees, std::string_view text) {
  const double r = angle_degrees * kDegToRad;
  tvk_setTextMatrix(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y);
  tvk_showText(text);
}
void tvk_plotText(double x, double y, double angle_degrees, std::string_view text) {
  tvk_text(tvk_mapX(x), tvk_mapY(y), angle_degrees, text);
}

// Font, size and spacing must be set beforehand, since the box is measured with them. Alignment 5
// is column 2 and row 1: for a text 40 wide with capitals 8 high, u = 40 and v = 4.
void tvk_textAligned(double x, double y, double angle_degrees, int alignment, std::string_view text) {
  const double w = tvk_stringWidth(text);
  const double h = tvk_capHeight() * Text().font_size;
  const int column = alignment % 3;
  const int row = alignment / 3;
  const double u = column == 2 ? w : column == 1 ? w / 2 : 0;
  const double v = row == 2 ? h : row == 1 ? h / 2 : 0;
  const double r = angle_degrees * kDegToRad;
  const double c = std::cos(r);
  const double s = std::sin(r);
  // The shift turns with the text, so (x, y) stays on the chosen point of the box. With u = 40 and
  // v = 4, the text starts at (x - 40, y - 4) unrotated and about (x + 4, y - 40) at 90 degrees.
  tvk_setTextMatrix(c, s, -s, c, x - (u * c - v * s), y - (u * s + v * c));
  tvk_showText(text);
}
void tvk_plotTextAligned(double x, double y, double angle_degrees, int alignment, std::string_view text) {
  tvk_textAligned(tvk_mapX(x), tvk_mapY(y), angle_degrees, alignment, text);
}

// Resets only the kept matrix and writes nothing; the next Tm shows the change.
void tvk_resetTextMatrix() { Text().text_matrix = tvk_Matrix{}; }

std::string tvk_escapeText(std::string_view bytes) { return tvk_escapeBytes(bytes, false); }

double tvk_stringWidth(std::string_view text) {
  const std::string bytes = tvk_fontBytes(text);
  // Without this, the correction after the loop would give an empty text a width of minus one
  // character spacing.
  if (bytes.empty()) return 0;
  const tvk_TextState& t = Text();
  const std::array<int16_t, 256>& widths = CurrentWidths();
  double w = 0;
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    // Widths are thousandths of the font size. Two characters of 500 at size 10 with spacing 1 add
    // up to 12, and taking off the spacing after the last leaves 11 at 100 percent scaling.
    w += widths[c] * t.font_size * 0.001 + t.char_spacing;
    if (c == 32) w += t.word_spacing;
  }
  w -= t.char_spacing;
  return w * t.horizontal_scaling * 0.01;
}

// Falls back under the same condition as CurrentWidths, so an aligned text's height and width come
// from matching sources.
double tvk_capHeight() {
  const tvk_Document& doc = tvk_doc();
  if (doc.text.font >= 0) return doc.fonts[doc.text.font].cap_height * 0.001;
  return 0.718;
}
