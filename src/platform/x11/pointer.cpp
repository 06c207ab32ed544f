#include "platform/x11/pointer.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <string>

// Xlib after Qt: its macros (None, Bool, Status) break Qt's headers.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/sync.h>
// clang-format on

X11PointerSource::X11PointerSource(const QString& displayName) {
  const QByteArray name = displayName.toLocal8Bit();
  display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
  if (display_) root_ = DefaultRootWindow(display_);
}

X11PointerSource::~X11PointerSource() {
  notifier_.reset();
  if (display_) XCloseDisplay(display_);  // the server frees the alarm with the connection
}

bool X11PointerSource::watchMotion(std::function<void()> moved) {
  if (!display_ || !watchPointerEvents()) return false;
  moved_ = std::move(moved);
  listen();
  return true;
}

bool X11PointerSource::watchPointerEvents() {
  int event = 0, error = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) return false;
  int major = 2, minor = 0;
  if (XIQueryVersion(display_, &major, &minor) != Success) return false;
  if (!XSyncQueryExtension(display_, &syncEventBase_, &error) || !XSyncInitialize(display_, &major, &minor))
    return false;

  // The idle time of the pointer whose position XQueryPointer reports: unless a client pointer
  // was chosen, the first master pointer.
  int pointerId = 0;
  if (!XIGetClientPointer(display_, None, &pointerId) || pointerId <= 0) {
    int devices = 0;
    XIDeviceInfo* info = XIQueryDevice(display_, XIAllMasterDevices, &devices);
    for (int i = 0; i < devices && pointerId <= 0; ++i)
      if (info[i].use == XIMasterPointer) pointerId = info[i].deviceid;
    if (info) XIFreeDeviceInfo(info);
  }
  const std::string counterName = "DEVICEIDLETIME " + std::to_string(pointerId);
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
  for (int i = 0; i < count; ++i)
    if (counterName == counters[i].name) idleCounter_ = counters[i].counter;
  if (counters) XSyncFreeSystemCounterList(counters);
  if (!idleCounter_) return false;

  // Fires each time the idle time drops from at least `settledMs` to below it; stays armed.
  XSyncAlarmAttributes alarm{};
  alarm.trigger.counter = idleCounter_;
  alarm.trigger.value_type = XSyncAbsolute;
  XSyncIntToValue(&alarm.trigger.wait_value, settledMs);
  alarm.trigger.test_type = XSyncNegativeTransition;
  XSyncIntToValue(&alarm.delta, 0);
  alarm.events = True;
  alarm_ = XSyncCreateAlarm(display_,
                            XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta |
                                XSyncCAEvents,
                            &alarm);
  if (!alarm_) return false;

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  if (XISelectEvents(display_, root_, &mask, 1) != Success) return false;
  XFlush(display_);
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
        // The pointer's alarm: an event of the pointer after a settled stretch, maybe a warp.
        motion |= syncEventBase_ >= 0 && e.type == syncEventBase_ + XSyncAlarmNotify;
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
}

bool X11PointerSource::motionPending() {
  const bool pending = pendingMotion_ || !pointerSettled();
  pendingMotion_ = false;
  return pending;
}

bool X11PointerSource::pointerSettled() {
  if (!idleCounter_) return true;
  XSyncValue idle;
  const bool read = XSyncQueryCounter(display_, idleCounter_, &idle);
  if (notifier_ && takeQueuedMotion()) pendingMotion_ = true;
  return !read || XSyncValueHigh32(idle) > 0 || XSyncValueLow32(idle) >= unsigned(settledMs);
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
  return QPoint(rootX, rootY);
}

std::optional<long> X11PointerSource::processOf(unsigned long window, int depth) {
  static const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data) {
    const std::optional<long> pid = type == XA_CARDINAL && format == 32 && items == 1
                                        ? std::optional<long>(static_cast<long>(*reinterpret_cast<unsigned long*>(data)))
                                        : std::nullopt;
    XFree(data);
    if (pid) return pid;
  }
  if (depth == 0) return std::nullopt;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return std::nullopt;
  std::optional<long> found;
  // The topmost child first: a frame holds its client above its decorations.
  for (unsigned int i = count; i-- > 0 && !found;) found = processOf(children[i], depth - 1);
  if (children) XFree(children);
  return found;
}

std::optional<long> X11PointerSource::processUnderPointer() {
  if (!display_) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display_, root_, &root, &child, &rootX, &rootY, &winX, &winY, &mask) || child == 0)
    return std::nullopt;
  const std::optional<long> pid = processOf(child, 3);
  if (notifier_ && takeQueuedMotion()) pendingMotion_ = true;
  return pid;
}

std::unique_ptr<PointerSource> createPointerSource() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto x11 = std::make_unique<X11PointerSource>();
    if (x11->isOpen()) return x11;
  }
  return std::make_unique<QtPointerSource>();
}
