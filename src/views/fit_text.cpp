#include "views/fit_text.h"

#include <algorithm>
#include <cmath>

#include "gfx/canvas.h"
#include "gfx/font_metrics.h"

gfx::Font FittedFont(gfx::Canvas& dc, std::string_view text, int32_t width, double min_stretch) {
  const gfx::Font font = dc.GetFont();
  const int32_t extent = text.empty() ? 0 : dc.GetTextExtent(text).cx;
  if (width <= 0 || extent <= width) return font;
  // Widths scale with the font's width field, which counts whole pixels of the unrounded average
  // character: a width of one pixel tells that average.
  gfx::Font one = font;
  one.width = 1;
  const double natural = font.width != 0 ? std::abs(font.width) : 1.0 / gfx::FontStretch(one);
  const auto fitting = static_cast<int32_t>(std::floor(natural * width / extent));
  const auto least = static_cast<int32_t>(std::ceil(natural * min_stretch));
  gfx::Font narrower = font;
  narrower.width = std::max({fitting, least, 1});
  // Glyphs round each to whole pixels, so the estimate can stand a pixel or two over: one
  // narrower step then.
  if (narrower.width > std::max(least, 1)) {
    const gfx::Font old = dc.SelectFont(narrower);
    const int32_t estimated = dc.GetTextExtent(text).cx;
    dc.SelectFont(old);
    if (estimated > width) --narrower.width;
  }
  return narrower;
}

int32_t DrawTextFitted(gfx::Canvas& dc, std::string_view text, gfx::Rect rect, uint32_t format,
                       double min_stretch) {
  const gfx::Font fitted = FittedFont(dc, text, rect.Width(), min_stretch);
  if (fitted == dc.GetFont()) return dc.DrawText(text, rect, format);
  const gfx::Font old = dc.SelectFont(fitted);
  const int32_t height = dc.DrawText(text, rect, format);
  dc.SelectFont(old);
  return height;
}
