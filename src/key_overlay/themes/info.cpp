#include "key_overlay/themes/info.h"

#include <QPainter>

InfoKeyCapTheme::InfoKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions InfoKeyCapTheme::faceOptions() const {
  FaceOptions o;
  o.characterLineHeight.reset();
  o.keyTop = QMarginsF();  // the key top is the whole keycap
  return o;
}

void InfoKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  // The outer box has no fill; the key top is the whole keycap.
  painter.setRenderHint(QPainter::Antialiasing);
  fillIfPresent(painter, roundedRectPath(box, 12, 12), keyColour());
}
