#pragma once
// This window's handle in the multi-window host: its id and the per-window operations.

#include <QPointer>
#include <QRectF>
#include <QWidget>

class WindowController {
 public:
  explicit WindowController(int windowId) : id_(windowId) {}
  int windowId() const { return id_; }

  // The top-level widget that is this window.
  void attach(QWidget* window) { window_ = window; }
  QWidget* window() const { return window_; }

  // Frame in logical pixels.
  void setFrame(const QRectF& frame) {
    if (window_) window_->setGeometry(frame.toAlignedRect());
  }
  void center();
  void show() {
    if (window_) window_->show();
  }
  void hide() {
    if (window_) window_->hide();
  }
  void setTitle(const QString& title) {
    if (window_) window_->setWindowTitle(title);
  }
  void close() {
    if (window_) window_->close();
  }

 private:
  int id_;
  QPointer<QWidget> window_;
};
