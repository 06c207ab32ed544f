#include "settings/widgets/progress_ring.h"

#include "theme.h"

#include <QPainter>

ProgressRing::ProgressRing(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
  setFixedSize(sizeHint());
  setAccessibleName(QStringLiteral("In progress"));
  spin_.setStartValue(0.0);
  spin_.setEndValue(360.0);
  spin_.setDuration(1100);
  spin_.setLoopCount(-1);
  connect(&spin_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRing::showEvent(QShowEvent*) { spin_.start(); }

void ProgressRing::hideEvent(QHideEvent*) { spin_.stop(); }

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = diameter_ / 9.0;
  const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  QColor track = AThemeProvider::of(this).borderColor;
  p.setPen(QPen(track, stroke));
  p.drawEllipse(ring);
  p.setPen(QPen(accentColor, stroke, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
  const int start = static_cast<int>(-spin_.currentValue().toDouble() * 16);
  p.drawArc(ring, start, 100 * 16);
}
