#include "platform/x11/pointer.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

X11PointerSource::X11PointerSource(const QString& displayName) {
  const QByteArray name = displayName.toLocal8Bit();
  display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
  if (display_) root_ = DefaultRootWindow(display_);
}

X11PointerSource::~X11PointerSource() {
  if (display_) XCloseDisplay(display_);
}

std::optional<QPoint> X11PointerSource::position() {
  if (!display_) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  // False when the pointer is on another screen of a multi-screen display: no position here.
  if (!XQueryPointer(display_, root_, &root, &child, &rootX, &rootY, &winX, &winY, &mask)) return std::nullopt;
  return QPoint(rootX, rootY);
}

std::unique_ptr<PointerSource> createPointerSource() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto x11 = std::make_unique<X11PointerSource>();
    if (x11->isOpen()) return x11;
  }
  return std::make_unique<QtPointerSource>();
}
