#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/drawing_types.h"
#include "gfx/geometry.h"

namespace gfx {
class Canvas;
}

// A single line that is wider than the room it is drawn in (long kind names, German labels) is
// drawn with a narrower copy of the canvas's font, down to min_stretch of its natural width;
// only a text that would need less is still cut by the rectangle. The canvas's font is kept.
int32_t DrawTextFitted(gfx::Canvas& dc, std::string_view text, gfx::Rect rect, uint32_t format,
                       double min_stretch = 0.65);

// The font DrawTextFitted would draw the text in when it has width pixels of room.
gfx::Font FittedFont(gfx::Canvas& dc, std::string_view text, int32_t width, double min_stretch = 0.65);
