#include "app/key_overlay_app.h"

#include "app/settings_message.h"

#include "core/async.h"
#include "key_overlay/key_overlay_window.h"
#include "platform/window_manager.h"

#include <QWidget>

#include <iostream>

void sendHotkey(WindowMessenger& messenger, Hotkey hotkey) {
  const bool cursor = hotkey == Hotkey::cursor;
  std::cout << (cursor ? "trigger hotkey cursor" : "trigger hotkey keystroke") << std::endl;
  // Sent without holding up the key handling; a failed send ends as a console line.
  const std::string method = cursor ? "hotkey_cursor" : "hotkey_keystroke";
  fireAndForget(messenger.invokeMethod(settingsWindowId, method), "Sending " + method + " failed");
}

bool KeyOverlayMessages::mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next) {
  return firstDocument || next.sound_config_path != previous.sound_config_path ||
         (!previous.enable_sounds && next.enable_sounds);
}

void KeyOverlayMessages::receiveSettings(const Json& arguments) {
  auto next = decodeSettingsArguments(arguments, deps_.messenger.windowId());
  if (!next) return;
  deps_.cacheState.set(std::move(*next), true);
  const CacheState& current = deps_.cacheState.value();
  if (mustReloadSounds(firstDocument_, deps_.cacheState.previous(), current)) {
    firstDocument_ = false;
    fireAndForget(deps_.soundHandler.loadConfig(current.sound_config_path), "Loading the sound pack failed");
  }
  if (QWidget* w = deps_.controller.window())
    window_manager::setExcludedFromCapture(w, !current.windows_enable_screenshot);
}

QCoro::Task<> KeyOverlayMessages::_multiWindowHandler(std::string method, Json arguments, int) {
  if (method == "exit_app") {
    deps_.controller.close();
    deps_.messenger.exitApplication();
  } else if (method == "receive_sync_settings") {
    receiveSettings(arguments);
  } else if (method == "mouse_move") {
    if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_number() || !arguments[1].is_number()) {
      std::cout << "Window 2 ignored a pointer position that is not two numbers" << std::endl;
      co_return;
    }
    if (deps_.onMouseMove) deps_.onMouseMove(QPointF(arguments[0].get<double>(), arguments[1].get<double>()));
  }
  co_return;
}

KeyOverlayRole::KeyOverlayRole(KeyOverlayDeps deps) : deps_(deps) {}

KeyOverlayRole::~KeyOverlayRole() { deps_.messenger.setMethodHandler({}); }

QCoro::Task<> KeyOverlayRole::runKeyOverlayApp() {
  // 1. Sounds start warming up at once; the first settings document loads the pack.
  deps_.soundHandler.init();

  // 2. Messages.
  window_ = std::make_unique<KeyOverlayWindow>(deps_.cacheState, keyState_.keySignal, keyState_.hoverSignal,
                                               deps_.displays, deps_.timers);
  deps_.controller.attach(window_.get());
  messages_ = std::make_unique<KeyOverlayMessages>(KeyOverlayMessages::Deps{
      deps_.messenger, deps_.controller, deps_.cacheState, deps_.soundHandler,
      [this](QPointF p) { window_->onMouseMove(p); }});
  deps_.messenger.setMethodHandler([this](std::string method, Json arguments, int from) {
    return messages_->_multiWindowHandler(std::move(method), std::move(arguments), from);
  });

  // 3-5. An overlay window with an empty frame until the first key places it.
  deps_.controller.hide();
  deps_.controller.setTitle("Tappora overlay");
  window_->start();

  // 6-7. The global keyboard hook.
  if (!deps_.inputHook.initialize()) std::cout << "Failed to initialize listener backend" << std::endl;
  deps_.inputHook.addKeyListener([this](const KeyEvent& e) { onKeyEvent(e); });

  // 8. The UI root asks window 0 for the settings.
  fireAndForget(deps_.messenger.invokeMethod(settingsWindowId, "trigger_sync_settings"), "Asking for the settings failed");
  co_return;
}

void KeyOverlayRole::onKeyEvent(const KeyEvent& event) {
  keyListener(keyState_,
              KeyListenerContext{deps_.timers, deps_.cacheState, [this] { window_->updateWindow(); },
                                 [this](KeyCode key) {
                                   fireAndForget(deps_.soundHandler.playKey(key), "Playing a key sound failed");
                                 },
                                 [this](Hotkey hotkey) { sendHotkey(deps_.messenger, hotkey); }},
              event);
}
