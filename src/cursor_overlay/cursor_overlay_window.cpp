#include "cursor_overlay/cursor_overlay_window.h"

#include "cursor_overlay/mouse_cursor_overlay.h"
#include "platform/pointer.h"
#include "platform/window_manager.h"

#include <QCloseEvent>

#include <cmath>

QRectF overlayFrame(QPointF position, qreal ratio) {
  const double side = overlayContentSide * ratio;
  return {position.x() - side / 2, position.y() - side / 2, side, side};
}

CursorOverlayWindow::CursorOverlayWindow(PointerSource& pointer) : pointer_(pointer) {
  window_manager::makeOverlay(this);
  // Click-through from the very first show: setting it later re-creates the native window.
  setWindowFlag(Qt::WindowTransparentForInput, true);
  setFixedSize(overlayContentSide, overlayContentSide);
  pollTimer_.setInterval(pointerPollMs);
  pollTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pollTimer_, &QTimer::timeout, this, &CursorOverlayWindow::pollPointer);
  onTopTimer_.setInterval(stayOnTopMs);
  connect(&onTopTimer_, &QTimer::timeout, this, [this] { window_manager::setAlwaysOnTop(this, true); });
}

void CursorOverlayWindow::startFollowing() { pollTimer_.start(); }

void CursorOverlayWindow::startStayingOnTop() { onTopTimer_.start(); }

void CursorOverlayWindow::pollPointer() {
  const std::optional<QPoint> position = pointer_.position();
  if (!position) return;  // leave the window where it is until the next tick
  const qreal ratio = window_manager::devicePixelRatio(this);
  if (position == lastPointer_ && ratio == lastRatio_) return;
  lastPointer_ = position;
  lastRatio_ = ratio;
  onMouseEvent(QPointF(*position));
}

void CursorOverlayWindow::onMouseEvent(QPointF position) {
  const qreal ratio = window_manager::devicePixelRatio(this);
  const QRectF frame = overlayFrame(position, ratio);
  // Qt places top-level windows in logical pixels, scaled about the origin of the desktop.
  const QPoint topLeft(int(std::lround(frame.left() / ratio)), int(std::lround(frame.top() / ratio)));
  if (topLeft == pos()) return;
  ++frameChanges_;
  move(topLeft);
}

void CursorOverlayWindow::closeForExit() {
  exiting_ = true;
  close();
}

void CursorOverlayWindow::closeEvent(QCloseEvent* event) {
  if (preventClose_ && !exiting_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void onMouseEvent(CursorOverlayWindow& window, QPointF position) { window.onMouseEvent(position); }
