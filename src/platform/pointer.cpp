#include "platform/pointer.h"

#include <QCursor>

#include "platform/screen_pixels.h"

std::optional<QPoint> QtPointerSource::position() {
  const screen_pixels::Screens screens = screen_pixels::current();
  if (screens.empty()) return std::nullopt;
  return screen_pixels::toPhysical(screens, QPointF(QCursor::pos())).toPoint();
}
