#include "key_overlay/themes/magic_board.h"

#include <QPainter>

MagicKeyCapTheme::MagicKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions MagicKeyCapTheme::faceOptions() const {
  FaceOptions o;
  o.characterLineHeight.reset();
  o.modifierUsesTextColor = true;
  o.keyTop = QMarginsF(1.5, 1.5, 1.5, 1.5);  // inside the border
  return o;
}

void MagicKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  fillIfPresent(painter, roundedRectPath(box, 12, 12), keyColour());
  // A 1.5-wide border inside the box: the scheme's shadow, or its text colour when it has none.
  constexpr qreal border = 1.5;
  const Argb colour = theme().shadow.value_or(theme().textColor);
  QPainterPath ring = roundedRectPath(box, 12, 12);
  ring.addPath(roundedRectPath(box.adjusted(border, border, -border, -border), 12 - border, 12 - border));
  ring.setFillRule(Qt::OddEvenFill);
  painter.fillPath(ring, toQColor(colour));
}
