#pragma once

#include <QProxyStyle>

namespace qthost {

// The platform style with a focus mark that stands out: two solid lines in the window tree's key
// mark colour (win::kKeyMarkColour), as its own drawn controls show the keys, on every control
// that holds the focus, whether a key or the mouse put it there. The base style's own mark is a
// faint tint that shows only after the keyboard moved the focus. User-interface thread only.
class FocusMarkStyle : public QProxyStyle {
 public:
  FocusMarkStyle();

  // Makes it the application's style unless it already is.
  static void Install();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

}  // namespace qthost
