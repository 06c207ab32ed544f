#pragma once
// The pointer position straight from the X server, on a connection of its own so that a query
// never waits behind the toolkit's traffic (about 7 µs against 74 µs through Qt).

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/pointer.h"

class QSocketNotifier;
typedef struct _XDisplay Display;

class X11PointerSource final : public PointerSource {
 public:
  // Often enough to catch a warp within 100 ms; each check costs a round trip to the server on
  // that thread and wakes nothing else.
  static constexpr std::chrono::milliseconds warpCheckInterval{80};

  // Opens a connection to `displayName` (empty: $DISPLAY).
  explicit X11PointerSource(const QString& displayName = {});
  ~X11PointerSource() override;
  X11PointerSource(const X11PointerSource&) = delete;
  X11PointerSource& operator=(const X11PointerSource&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  std::optional<QPoint> position() override;
  // Through XInput 2 raw motion, which every pointer device reports (XTEST included) but a
  // warp of the pointer does not.
  bool watchMotion(std::function<void()> moved) override;
  bool motionPending() override;
  // While reports are not paused, a thread of its own also compares the position with the last
  // one read every `warpCheckInterval`: a warp of the pointer reports no motion.
  void pauseReports(bool paused) override;
  // Through structure events of the root window.
  bool watchStacking(unsigned long ownWindow, std::function<void()> changed) override;
  bool raiseWindow(unsigned long window) override;

 private:
  // Takes the events already read from the connection: notes motion, reports stacking.
  bool takeQueuedMotion();
  void onReadable();
  void listen();
  void watchWarps();

  Display* display_ = nullptr;
  unsigned long root_ = 0;
  int xiOpcode_ = -1;
  bool pendingMotion_ = false;
  std::function<void()> moved_;
  std::function<void()> stackingChanged_;
  unsigned long ownWindow_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;

  // The warp check: its thread, with a connection of its own, looks while `resting_`, from
  // `restPosition_` (the last position read on the event loop), and posts `moved_` to `context_`.
  QByteArray displayName_;
  QObject context_;
  std::optional<QPoint> lastRead_;
  std::mutex warpMutex_;
  std::condition_variable warpWake_;
  bool resting_ = false;
  bool stopping_ = false;
  std::optional<QPoint> restPosition_;
  std::thread warpThread_;
};
