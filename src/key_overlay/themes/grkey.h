#pragma once
// The GrKey keycap: a sculpted key with a slightly bulging bottom edge, painted by GrKeyShape.

#include "key_overlay/themes/key_cap.h"

// The GrKey outline in a W × H box, filled twice: moved down by 4 in the shadow colour, then in
// place in the key colour. Absent colours paint black.
class GrKeyShape {
 public:
  GrKeyShape(OptionalArgb shadow, OptionalArgb key);
  static QPainterPath outline(qreal width, qreal height);
  void paint(QPainter& painter, const QRectF& box) const;

 private:
  QColor shadow_;
  QColor key_;
};

class GrKeyCapTheme final : public KeyCapTheme {
 public:
  GrKeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity = std::nullopt);

 protected:
  FaceOptions faceOptions() const override;
  void paintFrame(QPainter& painter, const QRectF& box) const override;
};
