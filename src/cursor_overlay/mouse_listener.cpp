#include "cursor_overlay/mouse_listener.h"

#include "core/async.h"
#include "core/messages.h"
#include "platform/multi_window.h"

namespace {

void startEffectTimer(MouseListenerContext& context) {
  Observable<bool>& clickSignal = context.clickSignal;
  context.timers.singleShot(clickEffectDuration, [&clickSignal] { clickSignal.set(false); });
}

}  // namespace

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
      return;
    case MouseEvent::Kind::buttonUp:
      if (event.button == MouseButton::left) context.clickSignal.set(true);
      startEffectTimer(context);
      return;
    case MouseEvent::Kind::wheel:
      return;
  }
}
