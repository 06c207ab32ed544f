#pragma once
// The Default keycap: a key top over a deeper shadow band, in a frame of radius 12.

#include "key_overlay/themes/key_cap.h"

class DefaultKeyCapTheme final : public KeyCapTheme {
 public:
  DefaultKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  void paintFrame(QPainter& painter, const QRectF& box) const override;
};
