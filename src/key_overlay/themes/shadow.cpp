#include "key_overlay/themes/shadow.h"

#include <QPainter>

ShadowKeyCapTheme::ShadowKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

FaceOptions ShadowKeyCapTheme::faceOptions() const {
  FaceOptions o;
  o.characterWeight = 500;
  o.modifierUsesTextColor = true;
  o.keyTop = QMarginsF(0, 0, 0, 8);
  return o;
}

void ShadowKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadow fill carries a border of its own colour, which adds nothing visible inside the box.
  fillIfPresent(painter, roundedRectPath(box, 12, 16), theme().shadow);
  fillIfPresent(painter, roundedRectPath(box.adjusted(0, 0, 0, -8), 10, 12), theme().key);
}
