#pragma once
// The small top-level window of the cursor overlay: 128 logical pixels square, click-through,
// always on top, never focused, centred on the pointer by a 10 ms poll.

#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/window_shape.h"

class PointerSource;

inline constexpr int pointerPollMs = 10;
inline constexpr int stayOnTopMs = 50;
// Where the pointer source reports motion, the poll rests after this many ticks without a
// move and starts again at the next motion.
inline constexpr int idleTicksBeforeRest = 10;

// The frame, in physical screen pixels, of a window of 128 logical pixels at `ratio` whose
// centre is `position`.
QRectF overlayFrame(QPointF position, qreal ratio);

class CursorOverlayWindow : public QWidget {
 public:
  explicit CursorOverlayWindow(PointerSource& pointer);
  ~CursorOverlayWindow() override;

  // The 10 ms pointer poll, and the always-on-top request: every 50 ms, or, where the desktop
  // reports restacking, 50 ms after any other window was shown or restacked.
  void startFollowing();
  void startStayingOnTop();
  // One poll tick: reads the pointer and re-centres the window, unless nothing moved since the
  // last tick (then it costs one pointer query and nothing else).
  void pollPointer();
  // Whether the 10 ms poll is running now (it rests while a motion-reporting pointer is still).
  bool isPolling() const { return pollTimer_.isActive(); }

  void setPreventClose(bool prevent) { preventClose_ = prevent; }
  // Closes the window whether or not closing is prevented (the application is ending).
  void closeForExit();
  // How often the frame was actually changed, for benchmarks and tests.
  int frameChanges() const { return frameChanges_; }
  int onTopRequests() const { return onTopRequests_; }
  // What cuts the window to the ring where no compositor runs.
  WindowShape& shape() { return *shape_; }

  // Centres the window on `position` (physical screen pixels).
  void onMouseEvent(QPointF position);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void onPointerMotion();
  void startPolling();
  void rest();
  void stayOnTop();

  PointerSource& pointer_;
  std::unique_ptr<WindowShape> shape_;
  QTimer pollTimer_;
  QTimer onTopTimer_;
  std::optional<QPoint> lastPointer_;
  qreal lastRatio_ = 0;
  bool motionReported_ = false;
  bool stackingReported_ = false;
  int idleTicks_ = 0;
  bool preventClose_ = false;
  bool exiting_ = false;
  int frameChanges_ = 0;
  int onTopRequests_ = 0;
};

// Moves `window` so that it is centred on `position` (physical screen pixels).
void onMouseEvent(CursorOverlayWindow& window, QPointF position);
