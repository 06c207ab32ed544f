#pragma once
// The pointer position straight from the X server, on a connection of its own so that a query
// never waits behind the toolkit's traffic (about 7 µs against 74 µs through Qt).

#include <QString>
#include <memory>

#include "platform/pointer.h"

class QSocketNotifier;
typedef struct _XDisplay Display;

class X11PointerSource final : public PointerSource {
 public:
  // A pointer that has not reported for this long is settled: from then on the server itself
  // tells of its next event, a warp included.
  static constexpr int settledMs = 40;

  // Opens a connection to `displayName` (empty: $DISPLAY).
  explicit X11PointerSource(const QString& displayName = {});
  ~X11PointerSource() override;
  X11PointerSource(const X11PointerSource&) = delete;
  X11PointerSource& operator=(const X11PointerSource&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  std::optional<QPoint> position() override;
  // Through XInput 2 raw motion, which every pointer device reports (XTEST included) but a
  // warp of the pointer does not. Warps are caught by an alarm of the SYNC extension on the
  // pointer's idle-time counter: the server resets that counter for every event of the pointer,
  // warps too, and the alarm fires when it drops below `settledMs` (never for a key). Without
  // either extension the position has to be polled.
  bool watchMotion(std::function<void()> moved) override;
  // Also true while the pointer is not yet settled: the alarm only fires for an event after a
  // settled stretch, so until then the caller has to look itself.
  bool motionPending() override;
  void pauseReports(bool paused) override;
  // Through structure events of the root window.
  bool watchStacking(unsigned long ownWindow, std::function<void()> changed) override;
  bool raiseWindow(unsigned long window) override;
  // Through _NET_WM_PID of the top-level window under the pointer or, under a window manager's
  // frame, of the client window inside it. Windows that let input through are not under it.
  std::optional<long> processUnderPointer() override;

 private:
  // Takes the events already read from the connection: notes motion, reports stacking.
  bool takeQueuedMotion();
  void onReadable();
  void listen();
  bool watchPointerEvents();
  bool pointerSettled();
  // _NET_WM_PID of `window` or of the first window below it that has one, searched a few levels deep.
  std::optional<long> processOf(unsigned long window, int depth);

  Display* display_ = nullptr;
  unsigned long root_ = 0;
  int xiOpcode_ = -1;
  int syncEventBase_ = -1;
  unsigned long idleCounter_ = 0;  // the master pointer's DEVICEIDLETIME
  unsigned long alarm_ = 0;
  bool pendingMotion_ = false;
  std::function<void()> moved_;
  std::function<void()> stackingChanged_;
  unsigned long ownWindow_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};
