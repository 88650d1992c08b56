#pragma once

#include <QProxyStyle>

namespace qthost {

// The platform style with a focus mark that stands out: a solid line of the highlight colour,
// darkened until it shows at 4.5:1 or more against the window and field grounds, on every control
// that holds the focus, whether a key or the mouse put it there; fields, of one line or several,
// get it two lines wide. The base style's own mark is a faint tint that shows only after the
// keyboard moved the focus. User-interface thread only.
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
