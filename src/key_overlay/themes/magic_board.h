#pragma once
// The Magic board keycap: one flat rounded key with a thin border.

#include "key_overlay/themes/key_cap.h"

class MagicKeyCapTheme final : public KeyCapTheme {
 public:
  MagicKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  void paintFrame(QPainter& painter, const QRectF& box) const override;
  FaceOptions faceOptions() const override;
};
