#pragma once
// The Info keycap: a flat rounded key with no shadow.

#include "key_overlay/themes/key_cap.h"

class InfoKeyCapTheme final : public KeyCapTheme {
 public:
  InfoKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  void paintFrame(QPainter& painter, const QRectF& box) const override;
  FaceOptions faceOptions() const override;
  qreal modifierFaceOffset() const override { return 2; }
};
