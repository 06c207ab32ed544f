#pragma once
// The small top-level window of the cursor overlay: 128 logical pixels square, click-through,
// always on top, never focused, centred on the pointer by a 10 ms poll.

#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <optional>

class PointerSource;

inline constexpr int pointerPollMs = 10;
inline constexpr int stayOnTopMs = 50;

// The frame, in physical screen pixels, of a window of 128 logical pixels at `ratio` whose
// centre is `position`.
QRectF overlayFrame(QPointF position, qreal ratio);

class CursorOverlayWindow : public QWidget {
 public:
  explicit CursorOverlayWindow(PointerSource& pointer);

  // The 10 ms pointer poll and the 50 ms always-on-top request.
  void startFollowing();
  void startStayingOnTop();
  // One poll tick: reads the pointer and re-centres the window, unless nothing moved since the
  // last tick (then it costs one pointer query and nothing else).
  void pollPointer();

  void setPreventClose(bool prevent) { preventClose_ = prevent; }
  // Closes the window whether or not closing is prevented (the application is ending).
  void closeForExit();
  // How often the frame was actually changed, for benchmarks and tests.
  int frameChanges() const { return frameChanges_; }

  // Centres the window on `position` (physical screen pixels).
  void onMouseEvent(QPointF position);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  PointerSource& pointer_;
  QTimer pollTimer_;
  QTimer onTopTimer_;
  std::optional<QPoint> lastPointer_;
  qreal lastRatio_ = 0;
  bool preventClose_ = false;
  bool exiting_ = false;
  int frameChanges_ = 0;
};

// Moves `window` so that it is centred on `position` (physical screen pixels).
void onMouseEvent(CursorOverlayWindow& window, QPointF position);
