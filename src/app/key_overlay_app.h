#pragma once
// Window 2: the keystroke overlay's start-up, message handling and settings intake.

#include "app/overlay_messages.h"
#include "cache.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "key_overlay/sound_handler_interface.h"
#include "platform/displays.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/privacy_monitor.h"
#include "platform/wayland/layer_surface.h"
#include "platform/window_controller.h"
#include "state/key_state.h"

#include <QPointF>

#include <functional>
#include <memory>

// Window 2's answer to a completed global shortcut: its console line, then its message to window 0
// (not awaited; a failed send is reported on the console).
void sendHotkey(WindowMessenger& messenger, Hotkey hotkey);

// Window 2's messages: the ones both overlays share, "mouse_move" and "mouse_button".
class KeyOverlayMessages {
 public:
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    Observable<CacheState>& cacheState;
    SoundHandlerInterface& soundHandler;
    // Sets the hover state from a pointer position in screen pixels.
    std::function<void(QPointF)> onMouseMove;
    // A mouse button went down (true) or up, for the band to show.
    std::function<void(MouseButton, bool)> onMouseButton = {};
  };
  explicit KeyOverlayMessages(Deps deps);

  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  // Whether a new settings record asks for the sound pack to be (re)loaded.
  static bool mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next);

 private:
  Deps deps_;
  OverlayMessages shared_;
};

class KeyOverlayWindow;

// Window 2: the keystroke overlay window with its key state, sounds and messages.
class KeyOverlayRole {
 public:
  // Everything window 2 runs on, handed in so tests can substitute fakes.
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    InputHook& inputHook;
    TimerSource& timers;
    SoundHandlerInterface& soundHandler;
    Observable<CacheState>& cacheState;
    DisplayService& displays;
    PrivacyMonitor& privacy;
    // The hook reports the mouse buttons too (a Wayland session, where window 1 has no hook of its
    // own): window 2 shows them and relays them to window 1 for its click effect.
    bool buttonsFromHook = false;
  };
  explicit KeyOverlayRole(Deps deps);
  ~KeyOverlayRole();

  // The start-up of window 2: sounds, message handler, window set-up, privacy monitor, input hook,
  // UI root.
  QCoro::Task<> runKeyOverlayApp();

  // Before runKeyOverlayApp(): the band is a layer surface that `make` returns (see
  // KeyOverlayWindow::placeOnLayer) rather than a window of the toolkit.
  void setLayerSurface(std::function<std::unique_ptr<LayerSurface>(std::function<void(QPainter&, QSize)>)> make) {
    layerSurface_ = std::move(make);
  }

  KeyState& keyState() { return keyState_; }
  KeyOverlayWindow* window() const { return window_.get(); }

 private:
  void onKeyEvent(const KeyEvent& event);
  // A click joins the band as a keycap after the held modifiers while show_mouse_clicks is on.
  void onMouseButton(MouseButton button, bool down);
  // Typing is private while the monitor says so and the setting asks for it.
  void applyPrivacy();
  // While keys are heard, the hook wakes a resting audio output the moment a key reaches it.
  void applyEarlyWake();

  Deps deps_;
  KeyState keyState_;
  bool hookStarted_ = false;
  bool earlyWake_ = false;
  std::function<std::unique_ptr<LayerSurface>(std::function<void(QPainter&, QSize)>)> layerSurface_;
  std::unique_ptr<KeyOverlayWindow> window_;
  KeyOverlayMessages messages_;
};
