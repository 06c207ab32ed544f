#pragma once
// Window-manager operations on this process's own top-level window.

#include <QtGlobal>

class QWidget;

namespace window_manager {

// Frameless, translucent, always on top, out of the taskbar, never takes focus.
void makeOverlay(QWidget* window);
void setAlwaysOnTop(QWidget* window, bool onTop);
// Clicks pass through to the window beneath; nothing is forwarded to this window.
void setIgnoreMouseEvents(QWidget* window, bool ignore);
// Excluding a window from screen capture has no X11 equivalent: the requested state is recorded
// (and read back by captureExcluded) so that a platform that can honour it does so.
void setExcludedFromCapture(QWidget* window, bool excluded);
bool captureExcluded(const QWidget* window);
qreal devicePixelRatio(const QWidget* window);

}  // namespace window_manager
