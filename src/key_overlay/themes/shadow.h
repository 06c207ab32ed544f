#pragma once
// The Shadow keycap: every key in the scheme's key colour over its shadow colour; modifier colours play no part.

#include "key_overlay/themes/key_cap.h"

class ShadowKeyCapTheme final : public KeyCapTheme {
 public:
  ShadowKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  void paintFrame(QPainter& painter, const QRectF& box) const override;
  FaceOptions faceOptions() const override;
};
