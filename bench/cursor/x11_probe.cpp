#include "x11_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {
  int event = 0, error = 0, major = 0, minor = 0;
  ready_ = display_ && XTestQueryExtension(dpy(display_), &event, &error, &major, &minor);
}

X11Probe::~X11Probe() {
  if (display_) XCloseDisplay(dpy(display_));
}

void X11Probe::movePointer(int x, int y) {
  XTestFakeMotionEvent(dpy(display_), -1, x, y, 0);
  XFlush(dpy(display_));
}

void X11Probe::watchWindow(unsigned long window) {
  window_ = window;
  XSelectInput(dpy(display_), window, StructureNotifyMask);
  XFlush(dpy(display_));
}

void X11Probe::drain() {
  XSync(dpy(display_), False);
  while (XPending(dpy(display_))) {
    XEvent e;
    XNextEvent(dpy(display_), &e);
  }
}

long long X11Probe::waitForWindowAt(QPoint topLeft, int timeoutMs) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  Display* d = dpy(display_);
  while (clock::now() < deadline) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ConfigureNotify && e.xconfigure.window == window_ && e.xconfigure.x == topLeft.x() &&
          e.xconfigure.y == topLeft.y())
        return std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    poll(&fd, 1, int(std::max<long long>(1, left)));
  }
  return -1;
}
