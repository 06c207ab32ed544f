#include "key_overlay/themes/grkey.h"

#include <QPainter>

GrKeyShape::GrKeyShape(OptionalArgb shadow, OptionalArgb key)
    : shadow_(toQColor(shadow.value_or(0xFF000000))), key_(toQColor(key.value_or(0xFF000000))) {}

QPainterPath GrKeyShape::outline(qreal W, qreal H) {
  QPainterPath p;
  p.moveTo(0, 0.1805556 * H);
  p.cubicTo(0, 0.08339435 * H, 0.0850659 * W, 0.00462963 * H, 0.19 * W, 0.00462963 * H);
  p.lineTo(0.81 * W, 0.00462963 * H);
  p.cubicTo(0.914934 * W, 0.00462963 * H, W, 0.08339435 * H, W, 0.1805556 * H);
  p.lineTo(W, 0.7899241 * H);
  p.cubicTo(W, 0.8721556 * H, 0.93854 * W, 0.9441481 * H, 0.851162 * W, 0.9588704 * H);
  p.cubicTo(0.591053 * W, 1.002676 * H, 0.401226 * W, 1.000593 * H, 0.149812 * W, 0.9585741 * H);
  p.cubicTo(0.0620214 * W, 0.9438981 * H, 0, 0.8717157 * H, 0, 0.7891148 * H);
  p.lineTo(0, 0.1805556 * H);
  p.closeSubpath();
  return p;
}

void GrKeyShape::paint(QPainter& painter, const QRectF& box) const {
  const QPainterPath path = outline(box.width(), box.height()).translated(box.topLeft());
  painter.fillPath(path.translated(0, 4), shadow_);
  painter.fillPath(path, key_);
}

GrKeyCapTheme::GrKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions GrKeyCapTheme::faceOptions() const {
  FaceOptions o;
  // Below the rounded top edge, above the point where the sides start to curve in (0.79 of 64).
  o.keyTop = QMarginsF(0, 1, 0, 14);
  return o;
}

void GrKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  GrKeyShape(shadowColour(), keyColour()).paint(painter, box);
}
