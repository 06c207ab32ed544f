#include "xtest_driver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

XTestDriver::XTestDriver() : display_(XOpenDisplay(nullptr)) {
  int event = 0, error = 0, major = 0, minor = 0;
  ready_ = display_ && XTestQueryExtension(dpy(display_), &event, &error, &major, &minor);
}

XTestDriver::~XTestDriver() {
  if (display_) XCloseDisplay(dpy(display_));
}

void XTestDriver::movePointer(int x, int y) {
  XTestFakeMotionEvent(dpy(display_), -1, x, y, 0);
  XFlush(dpy(display_));
}

void XTestDriver::warpPointer(int x, int y) {
  Display* d = dpy(display_);
  XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XFlush(d);
}

void XTestDriver::click(int button) {
  XTestFakeButtonEvent(dpy(display_), button, True, 0);
  XTestFakeButtonEvent(dpy(display_), button, False, 0);
  XFlush(dpy(display_));
}

QPoint XTestDriver::serverPosition(unsigned long window) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy(display_), window, DefaultRootWindow(dpy(display_)), 0, 0, &x, &y, &child);
  return {x, y};
}

unsigned long XTestDriver::topmostViewable() {
  Display* d = dpy(display_);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  unsigned long top = 0;
  for (unsigned int i = count; i-- > 0 && !top;) {  // children run from bottom to top
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
      top = children[i];
  }
  if (children) XFree(children);
  return top;
}

void XTestDriver::raise(unsigned long window) {
  XRaiseWindow(dpy(display_), window);
  XFlush(dpy(display_));
}

QSize XTestDriver::serverSize(unsigned long window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy(display_), window, &a)) return {};
  return {a.width, a.height};
}

void XTestDriver::watchWindow(unsigned long window) {
  watched_ = window;
  XSelectInput(dpy(display_), window, StructureNotifyMask);
  XFlush(dpy(display_));
}

void XTestDriver::drain() {
  XSync(dpy(display_), False);
  while (XPending(dpy(display_))) {
    XEvent e;
    XNextEvent(dpy(display_), &e);
  }
}

long long XTestDriver::waitForWindowAt(QPoint topLeft, int timeoutMs) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  Display* d = dpy(display_);
  while (clock::now() < deadline) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ConfigureNotify && e.xconfigure.window == watched_ && e.xconfigure.x == topLeft.x() &&
          e.xconfigure.y == topLeft.y())
        return std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    poll(&fd, 1, int(std::max<long long>(1, left)));
  }
  return -1;
}
