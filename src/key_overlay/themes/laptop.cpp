#include "key_overlay/themes/laptop.h"

#include <QPainter>

LaptopKeyCapTheme::LaptopKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions LaptopKeyCapTheme::faceOptions() const {
  FaceOptions o;
  o.keyTop = QMarginsF(0, 0, 0, 8);
  return o;
}

void LaptopKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  fillIfPresent(painter, roundedRectPath(box, 8, 8), shadowColour());
  fillIfPresent(painter, roundedRectPath(box.adjusted(0, 0, 0, -8), 10, 8), keyColour());
}
