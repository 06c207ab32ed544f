#pragma once
// An overlay window handle that records the bounds and click-through calls it receives.

#include <QRectF>
#include <utility>
#include <vector>

#include "key_overlay/placement.h"

class FakeOverlayWindow final : public OverlayWindowHandle {
 public:
  qreal ratio = 1.0;
  std::vector<std::pair<QRectF, qreal>> boundsSet;
  std::vector<std::pair<bool, bool>> ignoreCalls;
  QRectF physical;

  qreal devicePixelRatio() const override { return ratio; }
  void setBounds(const QRectF& rect, qreal r) override {
    boundsSet.emplace_back(rect, r);
    physical = QRectF(rect.topLeft() * r, rect.size() * r);
  }
  QRectF bounds() const override { return physical; }
  void setIgnoreMouseEvents(bool ignore, bool forward) override { ignoreCalls.emplace_back(ignore, forward); }
};
