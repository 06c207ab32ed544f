#pragma once
// Displays from Qt's screens, and the conversion between physical screen pixels (what the input
// hook reports, and what display records multiply out to) and Qt's device-independent pixels.

#include <QRectF>

#include "platform/displays.h"

class QScreen;

class QtDisplayService final : public DisplayService {
  Q_OBJECT

 public:
  explicit QtDisplayService(QObject* parent = nullptr);
  std::vector<DisplayRecord> getAllDisplays() const override;
  DisplayRecord getPrimaryDisplay() const override;
  static DisplayRecord fromScreen(const QScreen* screen);

 private:
  void watchScreen(QScreen* screen);
};

namespace screen_pixels {
// Qt keeps each screen's origin in physical pixels and scales distances from it by the screen's
// device pixel ratio; these follow that rule through the screen that holds the rectangle's top-left.
QRectF physicalToLogical(const QRectF& physical);
QRectF logicalToPhysical(const QRectF& logical);
}  // namespace screen_pixels
