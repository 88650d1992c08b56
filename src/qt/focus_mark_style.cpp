#include "qt/focus_mark_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QGraphicsView>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "gfx/geometry.h"
#include "win/control_drawing.h"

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

// The window tree's key mark, so that a widget with the keys looks as a drawn control with them
// does; the text colour on a palette whose grounds would not set it off clearly (a dark one).
QColor MarkColour(const QPalette& palette) {
  constexpr double kWanted = 4.5;
  const QColor mark(gfx::RedOf(win::kKeyMarkColour), gfx::GreenOf(win::kKeyMarkColour),
                    gfx::BlueOf(win::kKeyMarkColour));
  if (MarkContrast(mark, palette.color(QPalette::Window)) >= kWanted &&
      MarkContrast(mark, palette.color(QPalette::Base)) >= kWanted)
    return mark;
  return palette.color(QPalette::WindowText);
}

// The mark, two solid lines wide along the inside of rect, as the window tree draws its own: one
// line is lost on a button's face or a field's frame.
void DrawMark(QPainter* painter, const QRect& rect, const QPalette& palette) {
  if (rect.width() < 4 || rect.height() < 4) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(MarkColour(palette), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->drawRect(rect.adjusted(1, 1, -2, -2));
  painter->restore();
}

bool IsFieldOfLines(const QWidget* widget) {
  return qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QTextEdit*>(widget) != nullptr;
}

// A framed view of pages or pictures (the print preview's pages): it takes the keys as a field of
// several lines does, and wears the same mark.
bool IsPageView(const QWidget* widget) { return qobject_cast<const QGraphicsView*>(widget) != nullptr; }

}  // namespace

FocusMarkStyle::FocusMarkStyle() = default;

void FocusMarkStyle::Install() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (dynamic_cast<FocusMarkStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new FocusMarkStyle);  // the application owns it
}

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  if (element == PE_FrameFocusRect) {
    // A check box's or radio button's mark rounds its text closely: it grows outwards where the
    // button has room, so that its inner line stays off the letters.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (button != nullptr && qobject_cast<const QToolButton*>(widget) == nullptr) {
      DrawMark(painter, option->rect.adjusted(-1, -1, 1, 1).intersected(widget->rect()), option->palette);
    } else {
      DrawMark(painter, option->rect, option->palette);
    }
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  // The base style marks a focused line field by a tint of its frame alone.
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  if (element == PE_PanelLineEdit && (option->state & State_HasFocus) != 0 && frame != nullptr &&
      frame->lineWidth > 0)
    DrawMark(painter, option->rect, option->palette);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_ShapedFrame && (IsFieldOfLines(widget) || IsPageView(widget))) {
    // The line pixelMetric adds inside the frame: the field's ground, or with the keys the inner
    // line of the mark.
    const int base = QProxyStyle::pixelMetric(PM_DefaultFrameWidth, option, widget);
    const QRect inside = option->rect.adjusted(base, base, -base, -base);
    if ((option->state & State_HasFocus) != 0) {
      DrawMark(painter, option->rect.adjusted(base - 1, base - 1, 1 - base, 1 - base), option->palette);
    } else if (IsFieldOfLines(widget) && inside.width() >= 3 && inside.height() >= 3) {
      painter->save();
      painter->setPen(QPen(option->palette.color(QPalette::Base), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(inside.adjusted(0, 0, -1, -1));
      painter->restore();
    }
    return;
  }
  // The base style marks a focused push button by a tint of its outline alone; the mark lies over
  // that outline (a line below the button's top, as the base style draws it) and the line inside.
  if (element == CE_PushButton && (option->state & State_HasFocus) != 0)
    DrawMark(painter, option->rect.adjusted(0, 1, -1, 0), option->palette);
}

int FocusMarkStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  const int value = QProxyStyle::pixelMetric(metric, option, widget);
  // A field of several lines, and a page view, shows its mark two lines wide as a line field does; its
  // contents would cover the inner line, so its frame grows by one.
  if (metric == PM_DefaultFrameWidth && (IsFieldOfLines(widget) || IsPageView(widget))) return value + 1;
  return value;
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
