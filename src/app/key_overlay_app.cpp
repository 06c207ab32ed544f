#include "app/key_overlay_app.h"

#include "core/async.h"
#include "core/log.h"
#include "core/messages.h"
#include "cursor_overlay/mouse_listener.h"
#include "key_overlay/key_overlay_window.h"

namespace {

Key keyOfMouseButton(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return KeyCode::MouseLeft;
    case MouseButton::right:
      return KeyCode::MouseRight;
    case MouseButton::middle:
      return KeyCode::MouseMiddle;
  }
  return KeyCode::MouseLeft;
}

}  // namespace

void sendHotkey(WindowMessenger& messenger, Hotkey hotkey) {
  const bool cursor = hotkey == Hotkey::cursor;
  logLine(cursor ? "trigger hotkey cursor" : "trigger hotkey keystroke");
  // Sent without holding up the key handling; a failed send ends as a console line.
  const std::string method = cursor ? message::hotkeyCursor : message::hotkeyKeystroke;
  fireAndForget(messenger.invokeMethod(settingsWindowId, method), "Sending " + method + " failed");
}

KeyOverlayMessages::KeyOverlayMessages(Deps deps)
    : deps_(std::move(deps)),
      shared_({deps_.messenger, deps_.cacheState, [this] { return deps_.controller.window(); },
               [this] { deps_.controller.close(); },
               [this](bool firstDocument) {
                 const CacheState& current = deps_.cacheState.value();
                 if (mustReloadSounds(firstDocument, deps_.cacheState.previous(), current))
                   fireAndForget(deps_.soundHandler.loadConfig(current.sound_config_path),
                                 "Loading the sound pack failed");
               }}) {}

bool KeyOverlayMessages::mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next) {
  return firstDocument || next.sound_config_path != previous.sound_config_path ||
         (!previous.enable_sounds && next.enable_sounds);
}

QCoro::Task<> KeyOverlayMessages::_multiWindowHandler(std::string method, Json arguments, int) {
  if (shared_.handle(method, arguments)) co_return;
  if (method == message::mouseMove) {
    if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_number() || !arguments[1].is_number()) {
      logLine("Window 2 ignored a pointer position that is not two numbers");
      co_return;
    }
    if (deps_.onMouseMove) deps_.onMouseMove(QPointF(arguments[0].get<double>(), arguments[1].get<double>()));
  } else if (method == message::mouseButton) {
    const auto button = mouseButtonFromArguments(arguments);
    if (!button) {
      logLine("Window 2 ignored a mouse button that is not a button name and \"down\" or \"up\"");
      co_return;
    }
    if (deps_.onMouseButton) deps_.onMouseButton(*button, mouseButtonPressed(arguments));
  }
}

KeyOverlayRole::KeyOverlayRole(Deps deps)
    : deps_(deps),
      messages_({deps_.messenger, deps_.controller, deps_.cacheState, deps_.soundHandler,
                 [this](QPointF p) {
                   if (window_) window_->onMouseMove(p);
                 },
                 [this](MouseButton button, bool down) { onMouseButton(button, down); }}) {}

KeyOverlayRole::~KeyOverlayRole() {
  deps_.inputHook.watchInput({});
  deps_.messenger.setMethodHandler({});
}

QCoro::Task<> KeyOverlayRole::runKeyOverlayApp() {
  // 1. Sounds start warming up at once; the first settings document loads the pack.
  deps_.soundHandler.init();

  // 2. Messages.
  window_ = std::make_unique<KeyOverlayWindow>(deps_.cacheState, keyState_.keySignal, keyState_.hoverSignal,
                                               deps_.displays, deps_.timers);
  if (layerSurface_) window_->placeOnLayer(layerSurface_);
  deps_.controller.attach(window_.get());
  deps_.messenger.setMethodHandler([this](std::string method, Json arguments, int from) {
    return messages_._multiWindowHandler(std::move(method), std::move(arguments), from);
  });

  // 3-5. An overlay window with an empty frame until the first key places it.
  deps_.controller.hide();
  deps_.controller.setTitle("Tappora overlay");
  window_->start();

  // Keys typed into password fields or on the lock screen are hidden; the monitor starts before the
  // hook so that no key is shown before it had its say.
  window_->panel().watchPrivacyLock(keyState_.lockSignal);
  QObject::connect(&deps_.privacy, &PrivacyMonitor::privateChanged, window_.get(), [this] { applyPrivacy(); });
  deps_.cacheState.watch(window_.get(), [this] { applyPrivacy(); });
  deps_.privacy.start();
  applyPrivacy();

  // 6-7. The global keyboard hook.
  if (!deps_.inputHook.initialize()) logLine("Failed to initialize listener backend");
  deps_.inputHook.addKeyListener([this](const KeyEvent& e) { onKeyEvent(e); });
  if (deps_.buttonsFromHook)
    deps_.inputHook.addMouseListener([this](const MouseEvent& e) {
      if (e.kind != MouseEvent::Kind::buttonDown && e.kind != MouseEvent::Kind::buttonUp) return;
      const bool down = e.kind == MouseEvent::Kind::buttonDown;
      onMouseButton(e.button, down);
      fireAndForget(deps_.messenger.invokeMethod(mouseOverlayWindowId, message::mouseButton,
                                                 mouseButtonArguments(e.button, down)),
                    "mouse_button not delivered");
    });
  hookStarted_ = true;
  applyEarlyWake();

  // 8. The UI root asks window 0 for the settings.
  fireAndForget(deps_.messenger.invokeMethod(settingsWindowId, message::triggerSyncSettings),
                "Asking for the settings failed");
  co_return;
}

void KeyOverlayRole::applyPrivacy() {
  const bool wanted = deps_.cacheState.value().hide_in_password_fields;
  deps_.privacy.setWanted(wanted);
  setTypingPrivate(keyState_, wanted && deps_.privacy.isPrivate());
  applyEarlyWake();
}

// The key then reaches the sound server's stream while it is still on its way through the event
// loop: a resting stream takes a few milliseconds to start. Not when keys are silent. Private keys
// are heard too (all with one sound), and whether a key is private is known only once it is handled.
void KeyOverlayRole::applyEarlyWake() {
  const bool on = hookStarted_ && deps_.cacheState.value().enable_sounds;
  if (on == earlyWake_) return;
  earlyWake_ = on;
  if (on)
    deps_.inputHook.watchInput([&sounds = deps_.soundHandler] { sounds.wakeEarly(); });
  else
    deps_.inputHook.watchInput({});
}

void KeyOverlayRole::onKeyEvent(const KeyEvent& event) {
  // A terminal turns to a password prompt without telling anyone: look at the moment of the press.
  if (event.type == KeyEvent::Type::down && deps_.cacheState.value().hide_in_password_fields)
    deps_.privacy.checkAtKey();
  keyListener(keyState_,
              KeyListenerContext{deps_.timers, deps_.cacheState, [this] { window_->updateWindow(); },
                                 [this](Key key) {
                                   fireAndForget(deps_.soundHandler.playKey(key), "Playing a key sound failed");
                                 },
                                 [this](Hotkey hotkey) { sendHotkey(deps_.messenger, hotkey); }},
              event);
}

void KeyOverlayRole::onMouseButton(MouseButton button, bool down) {
  // Nothing joins the band while typing is private; a release always goes through, so that a click
  // on show leaves it whatever the settings say by then.
  if (down && (!deps_.cacheState.value().show_mouse_clicks || keyState_.typingPrivate)) return;
  if (!window_) return;
  onKeyEvent(KeyEvent{down ? KeyEvent::Type::down : KeyEvent::Type::up, keyOfMouseButton(button)});
}
