#pragma once
// Puts freshly painted parts of a top-level window on screen without the toolkit's backing store.
//
// On X11 with shared memory, a paint of the keystroke band costs the X server one request: no
// round trip before painting (the backing store waits for the server each time), and no copy of
// the pixels through the socket. Where that is not possible (another platform, a remote server, a
// window without an alpha visual, a fractional scale) no presenter is made and the widget repaints
// as usual.

#include <QRect>
#include <functional>
#include <memory>

class QPainter;
class QWidget;
class WindowShape;

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Clears `rect` (logical pixels of the window) to transparent, lets `paint` draw it (clipped to
  // it) and puts it on screen. False when it could not; nothing was put then.
  virtual bool present(const QRect& rect, const std::function<void(QPainter&)>& paint) = 0;
  // How many paints it has put on screen so far.
  virtual int presented() const = 0;
};

// A presenter for `window` (shown, top-level), or none where it cannot be used. The toolkit's
// backing store no longer sees what the presenter puts, so the presenter has the whole window
// repainted by the toolkit whenever the window is exposed again, unless a paint it puts afterwards
// covers what was exposed. Each paint recuts the window through `shape`, when given, before it is
// put.
std::unique_ptr<WindowPresenter> createWindowPresenter(QWidget* window, WindowShape* shape = nullptr);
