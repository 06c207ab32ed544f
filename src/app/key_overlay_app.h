#pragma once
// Window 2: the keystroke overlay's message handling and settings intake.

#include "cache.h"
#include "core/observable.h"
#include "key_overlay/sound_handler_interface.h"
#include "core/timer_source.h"
#include "platform/displays.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "state/key_state.h"
#include "platform/window_controller.h"

#include <QPointF>

#include <functional>

// Window 2's answer to a completed global shortcut: its console line, then its message to window 0
// (not awaited; a failed send is reported on the console).
void sendHotkey(WindowMessenger& messenger, Hotkey hotkey);

class KeyOverlayMessages {
 public:
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    Observable<CacheState>& cacheState;
    SoundHandlerInterface& soundHandler;
    // Sets the hover state from a pointer position in screen pixels.
    std::function<void(QPointF)> onMouseMove;
  };
  explicit KeyOverlayMessages(Deps deps) : deps_(std::move(deps)) {}

  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  // Whether a new settings record asks for the sound pack to be (re)loaded.
  static bool mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next);

 private:
  void receiveSettings(const Json& arguments);

  Deps deps_;
  bool firstDocument_ = true;
};


// Everything window 2 runs on, handed in so tests can substitute fakes.
struct KeyOverlayDeps {
  WindowMessenger& messenger;
  WindowController& controller;
  InputHook& inputHook;
  TimerSource& timers;
  SoundHandlerInterface& soundHandler;
  Observable<CacheState>& cacheState;
  DisplayService& displays;
};

class KeyOverlayWindow;

// Window 2: the keystroke overlay window with its key state, sounds and messages.
class KeyOverlayRole {
 public:
  explicit KeyOverlayRole(KeyOverlayDeps deps);
  ~KeyOverlayRole();

  // The start-up of window 2: sounds, message handler, window set-up, input hook, UI root.
  QCoro::Task<> runKeyOverlayApp();

  KeyState& keyState() { return keyState_; }
  KeyOverlayWindow* window() const { return window_.get(); }

 private:
  void onKeyEvent(const KeyEvent& event);

  KeyOverlayDeps deps_;
  KeyState keyState_;
  std::unique_ptr<KeyOverlayWindow> window_;
  std::unique_ptr<KeyOverlayMessages> messages_;
};
