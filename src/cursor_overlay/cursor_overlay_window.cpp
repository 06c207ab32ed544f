#include "cursor_overlay/cursor_overlay_window.h"

#include <QCloseEvent>
#include <cmath>

#include "cursor_overlay/mouse_cursor_overlay.h"
#include "platform/pointer.h"
#include "platform/screen_pixels.h"
#include "platform/window_manager.h"

QRectF overlayFrame(QPointF position, qreal ratio) {
  const double side = overlayContentSide * ratio;
  return {position.x() - side / 2, position.y() - side / 2, side, side};
}

CursorOverlayWindow::CursorOverlayWindow(PointerSource& pointer) : pointer_(pointer), shape_(createWindowShape(this)) {
  window_manager::makeOverlay(this);
  // Click-through from the very first show: setting it later re-creates the native window.
  setWindowFlag(Qt::WindowTransparentForInput, true);
  setFixedSize(overlayContentSide, overlayContentSide);
  pollTimer_.setInterval(pointerPollMs);
  pollTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pollTimer_, &QTimer::timeout, this, &CursorOverlayWindow::pollPointer);
  onTopTimer_.setInterval(stayOnTopMs);
  connect(&onTopTimer_, &QTimer::timeout, this, &CursorOverlayWindow::stayOnTop);
}

CursorOverlayWindow::~CursorOverlayWindow() = default;

void CursorOverlayWindow::startFollowing() {
  motionReported_ = pointer_.watchMotion([this] { onPointerMotion(); });
  startPolling();
}

void CursorOverlayWindow::startPolling() {
  pollTimer_.start();
  // Each tick reads whatever the desktop reported; no need to be woken in between.
  if (motionReported_) pointer_.pauseReports(true);
}

void CursorOverlayWindow::rest() {
  pollTimer_.stop();
  pointer_.pauseReports(false);
}

void CursorOverlayWindow::startStayingOnTop() {
  // Waking 20 times a second costs more than an idle overlay may: where the desktop reports
  // restacking, the request is made once, 50 ms after the stacking changed.
  stackingReported_ = pointer_.watchStacking(winId(), [this] {
    if (!onTopTimer_.isActive()) onTopTimer_.start();
  });
  onTopTimer_.setSingleShot(stackingReported_);
  if (stackingReported_)
    stayOnTop();
  else
    onTopTimer_.start();
}

void CursorOverlayWindow::stayOnTop() {
  ++onTopRequests_;
  window_manager::setAlwaysOnTop(this, true);
  // The toolkit's raise does not restack this override-redirect window on X11; ask directly.
  pointer_.raiseWindow(winId());
}

void CursorOverlayWindow::onPointerMotion() {
  idleTicks_ = 0;
  if (pollTimer_.isActive()) return;
  startPolling();
  pollPointer();
}

void CursorOverlayWindow::pollPointer() {
  const std::optional<QPoint> position = pointer_.position();
  if (!position) return;  // leave the window where it is until the next tick
  const qreal ratio = window_manager::devicePixelRatio(this);
  if (position == lastPointer_ && ratio == lastRatio_) {
    // An idle desktop should cost nothing: rest until the pointer source reports motion.
    if (motionReported_ && pollTimer_.isActive() && ++idleTicks_ >= idleTicksBeforeRest && !pointer_.motionPending())
      rest();
    return;
  }
  idleTicks_ = 0;
  if (motionReported_ && !pollTimer_.isActive()) startPolling();
  lastPointer_ = position;
  lastRatio_ = ratio;
  onMouseEvent(QPointF(*position));
}

void CursorOverlayWindow::onMouseEvent(QPointF position) {
  // The window takes the ratio of the screen under the pointer, where it is about to be.
  const screen_pixels::Screens screens = screen_pixels::current();
  const QRectF frame = overlayFrame(position, screen_pixels::ratioAt(screens, position));
  const QPointF logical = screen_pixels::toLogical(screens, frame).topLeft();
  const QPoint topLeft(int(std::lround(logical.x())), int(std::lround(logical.y())));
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
