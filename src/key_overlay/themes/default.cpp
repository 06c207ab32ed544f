#include "key_overlay/themes/default.h"

#include <QPainter>

DefaultKeyCapTheme::DefaultKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : KeyCapTheme(key, std::move(theme), std::move(identity)) {
  buildFace();
}

void DefaultKeyCapTheme::paintFrame(QPainter& painter, const QRectF& box) const {
  painter.setRenderHint(QPainter::Antialiasing);
  fillIfPresent(painter, roundedRectPath(box, 12, 12), shadowColour());
  fillIfPresent(painter, roundedRectPath(box.adjusted(6, 4, -6, -10), 10, 12), keyColour());
}
