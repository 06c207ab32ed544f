#pragma once
// Cuts a translucent top-level window to what it draws while no compositing manager runs.
//
// Without a compositor nothing blends a window's transparent pixels with what lies below: they show
// black. So there the window is cut to its pixels that are at least half opaque (a hard edge where
// a compositor would have drawn a soft one), and shows only those. With a compositor the window is
// whole, translucent as drawn. Both follow a compositor that starts or stops while we run.

#include <QObject>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QPainter;
class QWidget;

// The pixels of `rect` (in `image`'s coordinates) whose alpha is at least half (127 of 255), as
// bands of rectangles.
QRegion opaqueRegion(const QImage& image, const QRect& rect);

class WindowShape : public QObject {
  Q_OBJECT

 public:
  // A shape that never cuts (where nothing is known of a compositor, or none is needed).
  WindowShape() = default;
  ~WindowShape() override = default;

  // Whether the window is cut now: no compositor runs.
  bool active() const { return active_; }
  // What the window shows while cut, in device pixels of the window.
  const QRegion& region() const { return region_; }

  // The window's pixels inside `rect` (device pixels of the window) are now those of `image` there,
  // where the image's top-left pixel lies at `origin` of the window. Recuts the window when the
  // visible part of `rect` changed; costs nothing while the window is not cut.
  void painted(const QImage& image, const QRect& rect, QPoint origin = {});
  // Cuts the window to `region` (device pixels) while no compositor runs, whatever was painted.
  void setOutline(const QRegion& region);

 signals:
  // The compositor came or went. On true the window shows nothing until it is painted again:
  // its owner repaints it whole.
  void activeChanged(bool active);

 protected:
  // The backend: cut the window to `region`, or make it whole again (nullopt).
  virtual void apply(const std::optional<QRegion>& /*region*/) {}
  // Called by the backend when it learns whether a compositor runs.
  void setActive(bool active);
  // Applies the current state again (the native window was made anew).
  void reapply();

 private:
  bool active_ = false;
  QRegion region_;
};

// The shape for `window` (a top-level widget) on this platform: on X11 with the SHAPE and XFIXES
// extensions it follows the `_NET_WM_CM_S<screen>` selection; elsewhere it never cuts.
std::unique_ptr<WindowShape> createWindowShape(QWidget* window);

// A widget's paint of `rect` (its logical pixels) with `paint`, into `painter`. While `shape` cuts
// the widget's window, it is drawn into an image first and the window is cut to it.
void paintShaped(QPainter& painter, const QWidget& widget, const QRect& rect, WindowShape* shape,
                 const std::function<void(QPainter&)>& paint);
