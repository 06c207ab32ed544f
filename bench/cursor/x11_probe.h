#pragma once
// The benchmark's own X connection: moves the pointer with XTEST and waits for the overlay
// window's ConfigureNotify. Apart from the product headers, whose names clash with Xlib's.

#include <QPoint>

class X11Probe {
 public:
  X11Probe();
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  bool isReady() const { return ready_; }
  void movePointer(int x, int y);
  // Starts listening to the window's moves.
  void watchWindow(unsigned long window);
  // Waits up to `timeoutMs` for the watched window to reach `topLeft`; the elapsed
  // microseconds, or -1 on timeout.
  long long waitForWindowAt(QPoint topLeft, int timeoutMs);
  // Drops pending events.
  void drain();

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  bool ready_ = false;
};
