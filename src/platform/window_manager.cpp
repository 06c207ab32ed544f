#include "platform/window_manager.h"

#include <QWidget>
#include <QWindow>

namespace window_manager {

namespace {
constexpr const char* captureProperty = "tapporaCaptureExcluded";

void setFlag(QWidget* w, Qt::WindowType flag, bool on) {
  if (w->windowFlags().testFlag(flag) == on) return;
  const bool visible = w->isVisible();
  w->setWindowFlag(flag, on);  // re-creates the native window, which hides it
  if (visible) w->show();
}
}  // namespace

void makeOverlay(QWidget* window) {
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_NoSystemBackground);
  window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                         Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
  window->setFocusPolicy(Qt::NoFocus);
}

void setAlwaysOnTop(QWidget* window, bool onTop) {
  setFlag(window, Qt::WindowStaysOnTopHint, onTop);
  if (onTop && window->isVisible()) window->raise();
}

void setIgnoreMouseEvents(QWidget* window, bool ignore) {
  setFlag(window, Qt::WindowTransparentForInput, ignore);
}

void setExcludedFromCapture(QWidget* window, bool excluded) { window->setProperty(captureProperty, excluded); }

bool captureExcluded(const QWidget* window) { return window->property(captureProperty).toBool(); }

qreal devicePixelRatio(const QWidget* window) {
  if (auto* h = window->windowHandle()) return h->devicePixelRatio();
  return window->devicePixelRatioF();
}

}  // namespace window_manager
