#include "settings/widgets/divider.h"

#include "theme.h"

#include <QPainter>

Divider::Divider(bool strong, QWidget* parent) : QWidget(parent), strong_(strong) {
  setFixedHeight(sizeHint().height());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  p.setPen(QPen(strong_ ? t.borderColor : dividerColor(t), strong_ ? 1 : 0.5));
  p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
}
