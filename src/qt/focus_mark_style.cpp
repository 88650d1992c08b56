#include "qt/focus_mark_style.h"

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

// A field's mark, two lines wide: on its frame and just inside it, over the field's ground, where
// the frame's own grey would leave a one-line mark too faint to find.
void DrawFieldMark(QPainter* painter, const QRect& rect, const QPalette& palette) {
  DrawMark(painter, rect, palette);
  DrawMark(painter, rect.adjusted(1, 1, -1, -1), palette);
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
    // A tool button's mark (the print preview's bar) is two lines wide: one is lost on its face.
    if (qobject_cast<const QToolButton*>(widget) != nullptr) {
      DrawFieldMark(painter, option->rect, option->palette);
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
    DrawFieldMark(painter, option->rect, option->palette);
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
      DrawFieldMark(painter, option->rect.adjusted(base - 1, base - 1, 1 - base, 1 - base), option->palette);
    } else if (IsFieldOfLines(widget) && inside.width() >= 3 && inside.height() >= 3) {
      painter->save();
      painter->setPen(QPen(option->palette.color(QPalette::Base), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(inside.adjusted(0, 0, -1, -1));
      painter->restore();
    }
    return;
  }
  // The base style marks a focused push button by a tint of its frame alone.
  if (element == CE_PushButton && (option->state & State_HasFocus) != 0)
    DrawMark(painter, option->rect.adjusted(3, 3, -3, -3), option->palette);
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
  if (control == CC_ComboBox) DrawFieldMark(painter, option->rect.adjusted(2, 2, -2, -2), option->palette);
  if (control == CC_Slider) DrawMark(painter, option->rect, option->palette);
}

}  // namespace qthost
