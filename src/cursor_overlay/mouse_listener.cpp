#include "cursor_overlay/mouse_listener.h"

#include "core/async.h"
#include "core/messages.h"
#include "platform/multi_window.h"

namespace {

void startEffectTimer(MouseListenerContext& context) {
  Observable<bool>& clickSignal = context.clickSignal;
  context.timers.singleShot(clickEffectDuration, [&clickSignal] { clickSignal.set(false); });
}

constexpr std::array<const char*, 3> buttonNames = {"left", "right", "middle"};

std::size_t indexOf(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return 0;
    case MouseButton::right:
      return 1;
    case MouseButton::middle:
      return 2;
  }
  return 0;
}

void relayClick(const MouseEvent& event, MouseListenerContext& context) {
  ClickRelay* relay = context.clicks;
  if (!relay) return;
  const bool down = event.kind == MouseEvent::Kind::buttonDown;
  bool& relayed = relay->relayed[indexOf(event.button)];
  if (down) {
    // Asked only when clicks are shown: it costs the X server a few round trips.
    if (!relay->enabled || !relay->enabled() || (relay->overSettingsWindow && relay->overSettingsWindow())) return;
    relayed = true;
  } else {
    if (!relayed) return;
    relayed = false;
  }
  fireAndForget(context.messenger.invokeMethod(keyOverlayWindowId, message::mouseButton,
                                               mouseButtonArguments(event.button, down)),
                "mouse_button not delivered");
}

}  // namespace

// Texts only: the window host carries texts and numbers.
Json mouseButtonArguments(MouseButton button, bool down) {
  return Json::array({buttonNames[indexOf(button)], down ? "down" : "up"});
}

std::optional<MouseButton> mouseButtonFromArguments(const Json& arguments) {
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_string() || !arguments[1].is_string())
    return std::nullopt;
  const std::string state = arguments[1].get<std::string>();
  if (state != "down" && state != "up") return std::nullopt;
  const std::string name = arguments[0].get<std::string>();
  for (MouseButton b : {MouseButton::left, MouseButton::right, MouseButton::middle})
    if (name == buttonNames[indexOf(b)]) return b;
  return std::nullopt;
}

void mouseListener(const MouseEvent& event, MouseListenerContext& context) {
  switch (event.kind) {
    case MouseEvent::Kind::moved:
      fireAndForget(
          context.messenger.invokeMethod(keyOverlayWindowId, message::mouseMove, Json::array({event.x, event.y})),
          "mouse_move not delivered");
      return;
    case MouseEvent::Kind::buttonDown:
      if (event.button != MouseButton::left) context.clickSignal.set(true);
      startEffectTimer(context);
      relayClick(event, context);
      return;
    case MouseEvent::Kind::buttonUp:
      if (event.button == MouseButton::left) context.clickSignal.set(true);
      startEffectTimer(context);
      relayClick(event, context);
      return;
    case MouseEvent::Kind::wheel:
      return;
  }
}
