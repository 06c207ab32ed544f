#pragma once
// Window 1: the cursor highlight overlay. Start-up, the root of its UI, and its message handler.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <string>

#include "app/overlay_messages.h"
#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "cursor_overlay/mouse_listener.h"

class CursorOverlayWindow;
class InputHook;
class MouseCursorOverlay;
class MouseOverlayApp;
class PointerSource;
class TimerSource;
class WindowMessenger;

inline constexpr const char* mouseOverlayTitle = "Tappora Mouse Overlay";

// Window 1: the cursor overlay window, its click state and its messages. The facilities it is
// handed must outlive it.
class MouseOverlayRole {
 public:
  struct Deps {
    WindowMessenger& messenger;
    InputHook& inputHook;
    TimerSource& timers;
    PointerSource& pointer;
    Observable<CacheState>& cacheState;
    // The settings window's process: clicks on its windows are not relayed to the band.
    long settingsProcessId = 0;
    // Whether the pointer's position can be known (not in a Wayland session). Without it the
    // window is never shown: no ring stays frozen anywhere.
    bool pointerAvailable = true;
  };
  explicit MouseOverlayRole(Deps deps);
  ~MouseOverlayRole();

  // Starts window 1 and completes once its UI is up; the pointer poll and the always-on-top
  // request go on for the life of the role.
  QCoro::Task<> runMouseOverlayApp();
  // Handles "exit_app" and "receive_sync_settings"; every other name is ignored.
  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  CursorOverlayWindow& window() const { return *window_; }
  // The UI root inside the window, once started.
  MouseOverlayApp* root() const { return root_; }
  Observable<CacheState>& cacheState() const { return deps_.cacheState; }
  WindowMessenger& messenger() const { return deps_.messenger; }

  // True while a click is being shown.
  Observable<bool> clickSignal{false};

 private:
  Deps deps_;
  std::unique_ptr<CursorOverlayWindow> window_;
  MouseOverlayApp* root_ = nullptr;
  OverlayMessages messages_;
  ClickRelay clicks_;
};

// The root of the window's UI: a transparent page holding only the cursor content. Its set-up
// runs once, when it is created.
class MouseOverlayApp : public QWidget {
 public:
  MouseOverlayApp(MouseOverlayRole& role, QWidget* parent);

  MouseCursorOverlay* content() const { return content_; }

 private:
  MouseCursorOverlay* content_;
};
