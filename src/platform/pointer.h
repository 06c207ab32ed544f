#pragma once
// Where the mouse pointer is on the desktop, read on demand, in physical screen pixels.

#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The pointer's position, or nothing when it cannot be read right now.
  virtual std::optional<QPoint> position() = 0;
  // Asks to have `moved` called on the event loop soon after the pointer moves. False where
  // the platform cannot tell: then the position has to be polled all the time.
  virtual bool watchMotion(std::function<void()> moved) {
    (void)moved;
    return false;
  }
  // True when motion was reported since the last position() that has not reached `moved`
  // (it arrived while the position was being read).
  virtual bool motionPending() { return false; }
  // While paused, reports are only taken in when position() is read (the caller polls anyway),
  // so that they do not wake the event loop in between.
  virtual void pauseReports(bool paused) { (void)paused; }
  // The same watch over the desktop tells when a top-level window other than `ownWindow` is
  // shown, moved or restacked, and so may now cover the overlay. False where the platform
  // cannot tell: then staying on top has to be re-asserted all the time.
  virtual bool watchStacking(unsigned long ownWindow, std::function<void()> changed) {
    (void)ownWindow;
    (void)changed;
    return false;
  }
  // The process that owns the top-level window under the pointer (the one a click there reaches),
  // as the window says itself; nothing where it cannot be told.
  virtual std::optional<long> processUnderPointer() { return std::nullopt; }
  // Puts a top-level window above all others at once; false where this cannot be done here.
  virtual bool raiseWindow(unsigned long window) {
    (void)window;
    return false;
  }
};

// Through the toolkit: works on every platform, but costs a round trip through Qt's own
// connection and converts from logical pixels.
class QtPointerSource final : public PointerSource {
 public:
  std::optional<QPoint> position() override;
};

// The cheapest source for the running platform.
std::unique_ptr<PointerSource> createPointerSource();
