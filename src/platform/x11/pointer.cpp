#include "platform/x11/pointer.h"

#include <QGuiApplication>
#include <QSocketNotifier>

// Xlib after Qt: its macros (None, Bool, Status) break Qt's headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
// clang-format on

X11PointerSource::X11PointerSource(const QString& displayName) : displayName_(displayName.toLocal8Bit()) {
  display_ = XOpenDisplay(displayName_.isEmpty() ? nullptr : displayName_.constData());
  if (display_) root_ = DefaultRootWindow(display_);
}

X11PointerSource::~X11PointerSource() {
  if (warpThread_.joinable()) {
    {
      std::lock_guard lock(warpMutex_);
      stopping_ = true;
    }
    warpWake_.notify_all();
    warpThread_.join();
  }
  notifier_.reset();
  if (display_) XCloseDisplay(display_);
}

void X11PointerSource::watchWarps() {
  Display* display = XOpenDisplay(displayName_.isEmpty() ? nullptr : displayName_.constData());
  if (!display) return;
  const Window root = DefaultRootWindow(display);
  std::unique_lock lock(warpMutex_);
  while (!stopping_) {
    if (!resting_) {
      warpWake_.wait(lock, [this] { return stopping_ || resting_; });
      continue;
    }
    if (warpWake_.wait_for(lock, warpCheckInterval, [this] { return stopping_ || !resting_; })) continue;
    lock.unlock();
    Window r = 0, child = 0;
    int x = 0, y = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    const bool onScreen = XQueryPointer(display, root, &r, &child, &x, &y, &winX, &winY, &mask);
    lock.lock();
    if (!onScreen || !resting_ || QPoint(x, y) == restPosition_) continue;
    // Reported once: the event loop polls again from here on, and rests anew when still.
    resting_ = false;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          if (moved_) moved_();
        },
        Qt::QueuedConnection);
  }
  XCloseDisplay(display);
}

bool X11PointerSource::watchMotion(std::function<void()> moved) {
  if (!display_) return false;
  int event = 0, error = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) return false;
  int major = 2, minor = 0;
  if (XIQueryVersion(display_, &major, &minor) != Success) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  if (XISelectEvents(display_, root_, &mask, 1) != Success) return false;
  XFlush(display_);
  moved_ = std::move(moved);
  listen();
  if (!warpThread_.joinable()) warpThread_ = std::thread([this] { watchWarps(); });
  return true;
}

bool X11PointerSource::watchStacking(unsigned long ownWindow, std::function<void()> changed) {
  if (!display_) return false;
  ownWindow_ = ownWindow;
  stackingChanged_ = std::move(changed);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  XFlush(display_);
  listen();
  return true;
}

bool X11PointerSource::raiseWindow(unsigned long window) {
  if (!display_) return false;
  XRaiseWindow(display_, window);
  XFlush(display_);
  return true;
}

void X11PointerSource::listen() {
  if (notifier_) return;
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { onReadable(); });
}

bool X11PointerSource::takeQueuedMotion() {
  bool motion = false;
  bool stacking = false;
  // Only what is already read: the socket notifier reports the rest.
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    switch (e.type) {
      case GenericEvent:
        motion |= e.xcookie.extension == xiOpcode_ && e.xcookie.evtype == XI_RawMotion;
        break;
      case MapNotify:
        stacking |= e.xmap.window != ownWindow_;
        break;
      case ConfigureNotify:
        stacking |= e.xconfigure.window != ownWindow_;
        break;
      case CirculateNotify:
        stacking |= e.xcirculate.window != ownWindow_;
        break;
      default:
        break;
    }
  }
  if (stacking && stackingChanged_) stackingChanged_();
  return motion;
}

void X11PointerSource::onReadable() {
  XEventsQueued(display_, QueuedAfterReading);
  const bool motion = takeQueuedMotion() || pendingMotion_;
  pendingMotion_ = false;
  if (motion && moved_) moved_();
}

void X11PointerSource::pauseReports(bool paused) {
  if (notifier_) notifier_->setEnabled(!paused);
  {
    std::lock_guard lock(warpMutex_);
    resting_ = !paused && lastRead_.has_value();
    restPosition_ = lastRead_;
  }
  warpWake_.notify_all();
}

bool X11PointerSource::motionPending() {
  const bool pending = pendingMotion_;
  pendingMotion_ = false;
  return pending;
}

std::optional<QPoint> X11PointerSource::position() {
  if (!display_) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  // False when the pointer is on another screen of a multi-screen display: no position here.
  const bool onScreen = XQueryPointer(display_, root_, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  // Reading the reply may have pulled motion events off the socket, where the notifier cannot
  // see them.
  if (notifier_ && takeQueuedMotion()) pendingMotion_ = true;
  if (!onScreen) return std::nullopt;
  lastRead_ = QPoint(rootX, rootY);
  return lastRead_;
}

std::unique_ptr<PointerSource> createPointerSource() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto x11 = std::make_unique<X11PointerSource>();
    if (x11->isOpen()) return x11;
  }
  return std::make_unique<QtPointerSource>();
}
