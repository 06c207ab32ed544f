#include "key_overlay/themes/rounded.h"

#include <QPainter>

RoundedKeyCapTheme::RoundedKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions RoundedKeyCapTheme::faceOptions() const {
  FaceOptions o;
  // The key top (inset 6, 4, 8, 10 from the keycap) within the face box (inset 4 and 6).
  o.keyTop = QMarginsF(2, 4, 2, 10);
  return o;
}

QRectF RoundedKeyCapTheme::paintBounds(QPointF origin) const {
  return QRectF(origin, QSizeF(width(), height)).adjusted(-2, -2, 2, 4);
}

void RoundedKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const OptionalArgb shadow = shadowColour();
  const QPainterPath outer = roundedRectPath(box, 20, 16);
  fillIfPresent(painter, outer, shadow);
  if (shadow) {
    // A 1-wide border just outside the box.
    QPainterPath ring = roundedRectPath(box.adjusted(-1, -1, 1, 1), 21, 17);
    ring.addPath(outer);
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, toQColor(*shadow));
  }
  OptionalArgb top = keyColour();
  if (!isModifier() && theme().key) {
    QColor c = toQColor(*theme().key);
    c.setAlphaF(0.9f);
    top = c.rgba();
  }
  fillIfPresent(painter, roundedRectPath(box.adjusted(6, 4, -8, -10), 20, 20), top);
}
