#pragma once
// Drives the X server's pointer through XTEST, asks it where windows are and waits for their
// moves, on a connection of its own. Kept apart from the product headers, whose names clash with Xlib's.

#include <QPoint>
#include <QSize>

class XTestDriver {
 public:
  XTestDriver();
  ~XTestDriver();
  XTestDriver(const XTestDriver&) = delete;
  XTestDriver& operator=(const XTestDriver&) = delete;

  // Connected and the server offers XTEST.
  bool isReady() const { return ready_; }
  // Absolute motion, as a real mouse produces it (unlike a warp).
  void movePointer(int x, int y);
  // Puts the pointer there as window managers and applications do: no device motion at all.
  void warpPointer(int x, int y);
  void click(int button = 1);
  // The window's top-left corner in root coordinates, as the server has it.
  QPoint serverPosition(unsigned long window);
  QSize serverSize(unsigned long window);
  void raise(unsigned long window);
  // The top-level window shown above all others.
  unsigned long topmostViewable();

  // Starts listening to the window's moves.
  void watchWindow(unsigned long window);
  // Waits up to `timeoutMs` for the watched window to reach `topLeft`; the elapsed
  // microseconds, or -1 on timeout.
  long long waitForWindowAt(QPoint topLeft, int timeoutMs);
  // Drops pending events.
  void drain();

 private:
  void* display_ = nullptr;
  unsigned long watched_ = 0;
  bool ready_ = false;
};
