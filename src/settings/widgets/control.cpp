#include "settings/widgets/control.h"

#include "key_overlay/themes/key_fonts.h"

#include <QFocusEvent>
#include <QPainter>

Control::Control(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void Control::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const {
  if (!focusRingVisible()) return;
  painter.save();
  QColor ring = accentColor;
  ring.setAlphaF(0.55);
  painter.setPen(QPen(ring, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  painter.restore();
}

void Control::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = event->reason() != Qt::MouseFocusReason;
  update();
  QWidget::focusInEvent(event);
}

void Control::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  update();
  QWidget::focusOutEvent(event);
}

void Control::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void Control::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void paintIcon(QPainter& painter, const QRectF& rect, std::string_view name, qreal pixelSize, const QColor& color) {
  const key_fonts::Glyph glyph = key_fonts::materialGlyph(name);
  if (!glyph.valid()) return;
  QFont font = key_fonts::material(pixelSize);
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, glyph.text);
  painter.restore();
}
