#include "qt/focus_mark_style.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace qthost {
namespace {

double MarkLuminance(const QColor& colour) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double MarkContrast(const QColor& a, const QColor& b) {
  const double la = MarkLuminance(a);
  const double lb = MarkLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highlight, darkened until both grounds set it off clearly; the text colour where it never
// gets there (a dark palette).
QColor MarkColour(const QPalette& palette) {
  constexpr double kWanted = 4.5;
  const QColor window = palette.color(QPalette::Window);
  const QColor base = palette.color(QPalette::Base);
  QColor mark = palette.color(QPalette::Highlight);
  for (int step = 0; step < 8; ++step) {
    if (MarkContrast(mark, window) >= kWanted && MarkContrast(mark, base) >= kWanted) return mark;
    mark = mark.darker(125);
  }
  return palette.color(QPalette::WindowText);
}

void DrawMark(QPainter* painter, const QRect& rect, const QPalette& palette) {
  if (rect.width() < 3 || rect.height() < 3) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(MarkColour(palette), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace

FocusMarkStyle::FocusMarkStyle() = default;

void FocusMarkStyle::Install() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (dynamic_cast<FocusMarkStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new FocusMarkStyle);  // the application owns it
}

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  if (element != PE_FrameFocusRect) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  DrawMark(painter, option->rect, option->palette);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // The base style marks a focused push button by a tint of its frame alone.
  if (element == CE_PushButton && (option->state & State_HasFocus) != 0)
    DrawMark(painter, option->rect.adjusted(3, 3, -3, -3), option->palette);
}

void FocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if ((option->state & State_HasFocus) == 0) return;
  // The base style marks a focused combo box by a tint of its frame, a slider not at all.
  if (control == CC_ComboBox) DrawMark(painter, option->rect.adjusted(2, 2, -2, -2), option->palette);
  if (control == CC_Slider) DrawMark(painter, option->rect, option->palette);
}

}  // namespace qthost
