#pragma once

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "gfx/geometry.h"
#include "win/control_drawing.h"

namespace qthost::testing_support {

// A window's picture while one control holds the focus, and that control.
struct FocusShot {
  QImage image;
  QWidget* focus = nullptr;
  QRect place;  // the control in the window, with a margin for marks drawn round it
};

inline FocusShot ShootFocus(QWidget* window) {
  QCoreApplication::processEvents();
  FocusShot shot;
  shot.focus = QApplication::focusWidget();
  shot.image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shot.focus != nullptr && window->isAncestorOf(shot.focus))
    shot.place = QRect(shot.focus->mapTo(window, QPoint(0, 0)), shot.focus->size()).adjusted(-3, -3, 3, 3);
  return shot;
}

// How many squares of 2x2 pixels in the window tree's key mark colour the focus brought to a part
// (with it, against without it): a solid mark two lines wide has one at every step along its
// outline, a mark of one line, or of another colour, none.
inline int KeyMarkSquares(const QImage& with, const QImage& without, const QRect& part) {
  const QRgb mark = qRgb(gfx::RedOf(win::kKeyMarkColour), gfx::GreenOf(win::kKeyMarkColour),
                         gfx::BlueOf(win::kKeyMarkColour));
  const QRect r = part.intersected(with.rect()).intersected(without.rect());
  const auto marked = [&](int x, int y) {
    return (with.pixel(x, y) & 0xFFFFFF) == (mark & 0xFFFFFF) && with.pixel(x, y) != without.pixel(x, y);
  };
  int squares = 0;
  for (int y = r.top(); y < r.bottom(); ++y) {
    for (int x = r.left(); x < r.right(); ++x)
      squares += marked(x, y) && marked(x + 1, y) && marked(x, y + 1) && marked(x + 1, y + 1) ? 1 : 0;
  }
  return squares;
}

}  // namespace qthost::testing_support
