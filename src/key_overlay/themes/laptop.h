#pragma once
// The Laptop keycap: a full-width key top over an 8-pixel shadow band.

#include "key_overlay/themes/key_cap.h"

class LaptopKeyCapTheme final : public KeyCapTheme {
 public:
  LaptopKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  FaceOptions faceOptions() const override;
  void paintFrame(QPainter& painter, const QRectF& box) const override;
};
