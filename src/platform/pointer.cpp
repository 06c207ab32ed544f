#include "platform/pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

std::optional<QPoint> QtPointerSource::position() {
  const QPoint logical = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(logical);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const qreal ratio = screen->devicePixelRatio();
  // Logical coordinates scale about the screen's origin.
  const QPoint origin = screen->geometry().topLeft();
  return origin + ((logical - origin) * ratio);
}
