#pragma once
// The Rounded keycap: 6 pixels wider, strongly rounded, with a translucent key top on normal keys.

#include "key_overlay/themes/key_cap.h"

class RoundedKeyCapTheme final : public KeyCapTheme {
 public:
  RoundedKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);
  qreal width() const override { return keyWidth(logicalKey()) + 6; }
  QRectF paintBounds(QPointF origin) const override;

 protected:
  FaceOptions faceOptions() const override;
  void paintFrame(QPainter& painter, const QRectF& box) const override;
  QRectF faceBox(const QRectF& box) const override { return box.adjusted(4, 0, -6, 0); }
};
