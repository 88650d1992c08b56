#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "gfx/geometry.h"
#include "qt/screenshot.h"

// What a test reads off a picture of the screen. Header only, for the tests that show real widgets.
namespace testsupport {

// Pixels inside rect (clipped to the picture) whose grey level is below `below`: ink of texts,
// traces and frames on a light ground.
inline int DarkPixels(const QImage& image, const QRect& rect, int below = 80) {
  int dark = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < below ? 1 : 0;
  return dark;
}

inline int DarkPixels(const QImage& image, int below = 80) { return DarkPixels(image, image.rect(), below); }

// Pixels inside rect (clipped to the picture) of exactly that colour.
inline int PixelsOfColour(const QImage& image, const QRect& rect, const QColor& colour) {
  int n = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
  return n;
}

// The same for a colour of the program's drawing (COLORREF 0x00BBGGRR).
inline int PixelsOfColour(const QImage& image, const QRect& rect, gfx::Color colour) {
  return PixelsOfColour(image, rect, QColor(gfx::RedOf(colour), gfx::GreenOf(colour), gfx::BlueOf(colour)));
}

inline int PixelsOfColour(const QImage& image, const QColor& colour) {
  return PixelsOfColour(image, image.rect(), colour);
}

// Grabs what the widget shows, checks that more than `more_than` of its pixels are darker than
// `below` (its texts reached the screen) and saves the picture for a reviewer as <name>.png.
// Returns the picture; a missing widget fails the test and gives an empty one.
inline QImage ShootWidget(QWidget* widget, const std::string& name, int more_than, int below = 80) {
  if (widget == nullptr) {
    ADD_FAILURE() << name << ": the window has no widget";
    return {};
  }
  const QImage image = widget->grab().toImage();
  EXPECT_GT(DarkPixels(image, below), more_than) << name;
  const std::filesystem::path png = qthost::testing_support::SaveScreenshot(*widget, name);
  EXPECT_TRUE(std::filesystem::exists(png)) << png;
  return image;
}

// Contrast of two colours as accessibility guidelines reckon it: (lighter + 0.05) / (darker + 0.05)
// of their relative luminances; a mark that stands out reaches 3.
inline double ContrastRatio(QRgb a, QRgb b) {
  const auto luminance = [](QRgb c) {
    const auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace testsupport
