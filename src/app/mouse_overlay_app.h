#pragma once
// Window 1: the cursor highlight overlay. Start-up, the root of its UI, and its message handler.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <string>

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"

class CursorOverlayWindow;
class InputHook;
class MouseCursorOverlay;
class MouseOverlayApp;
class PointerSource;
class TimerSource;
class WindowMessenger;

// Everything window 1 keeps for its life. The facilities it is handed must outlive it.
struct MouseOverlaySession {
  MouseOverlaySession(WindowMessenger& messenger, InputHook& hook, TimerSource& timers, PointerSource& pointer,
                      Observable<CacheState>& cacheState);
  ~MouseOverlaySession();

  WindowMessenger& messenger;
  InputHook& hook;
  TimerSource& timers;
  Observable<CacheState>& cacheState;
  Observable<bool> clickSignal{false};
  std::unique_ptr<CursorOverlayWindow> window;
  // The UI root inside the window, once started.
  MouseOverlayApp* root = nullptr;
};

// The root of the window's UI: a transparent page holding only the cursor content. Its set-up
// runs once, when it is created.
class MouseOverlayApp : public QWidget {
 public:
  MouseOverlayApp(MouseOverlaySession& session, QWidget* parent);

  MouseCursorOverlay* content() const { return content_; }

  // Handles "exit_app" and "receive_sync_settings"; every other name is ignored.
  static QCoro::Task<> _multiWindowHandler(MouseOverlaySession& session, std::string method, Json arguments);

 private:
  MouseCursorOverlay* content_;
};

inline constexpr const char* mouseOverlayTitle = "Tappora Mouse Overlay";

// Starts window 1 and returns once its UI is up; the pointer poll and the always-on-top request
// go on for the life of the returned session.
QCoro::Task<std::unique_ptr<MouseOverlaySession>> runMouseOverlayApp(WindowMessenger& messenger, InputHook& hook,
                                                                     TimerSource& timers, PointerSource& pointer,
                                                                     Observable<CacheState>& cacheState);
