#pragma once

#include <QImage>
#include <QRect>
#include <cmath>

#include "gfx/drawing_types.h"
#include "support/screen_grab.h"

namespace reporttest {

// An A4 sheet of dpi dots per inch, for drawing printed pages on an image.
inline gfx::DeviceInfo A4Page(int dpi) {
  gfx::DeviceInfo device;
  device.width_px = static_cast<int>(std::lround(210.0 / 25.4 * dpi));
  device.height_px = static_cast<int>(std::lround(297.0 / 25.4 * dpi));
  device.dpi_x = dpi;
  device.dpi_y = dpi;
  device.width_mm = 210;
  device.height_mm = 297;
  return device;
}

// Pixels darker than the grey level inside rect (clipped to the picture); printed ink by default.
inline int DarkPixels(const QImage& image, const QRect& rect, int below = 96) {
  return testsupport::DarkPixels(image, rect, below);
}

inline int DarkPixels(const QImage& image) { return DarkPixels(image, image.rect()); }

}  // namespace reporttest
