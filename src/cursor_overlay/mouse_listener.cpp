#include "cursor_overlay/mouse_listener.h"

#include "platform/multi_window.h"

#include <iostream>

namespace {

QCoro::Task<> relayMouseMove(WindowMessenger& messenger, double x, double y) {
  // Built before the co_await: GCC 12 cannot carry an initializer list's array across it.
  Json position = Json::array({x, y});
  try {
    co_await messenger.invokeMethod(keyOverlayWindowId, "mouse_move", std::move(position));
  } catch (const std::exception& e) {
    std::cout << "mouse_move not delivered: " << e.what() << std::endl;
  }
}

void startEffectTimer(MouseListenerContext& context) {
  Observable<bool>& clickSignal = context.clickSignal;
  context.timers.singleShot(clickEffectDuration, [&clickSignal] { clickSignal.set(false); });
}

}  // namespace

void mouseListener(const MouseEvent& event, MouseListenerContext& context) {
  switch (event.kind) {
    case MouseEvent::Kind::moved:
      relayMouseMove(context.messenger, event.x, event.y);  // not awaited; runs on by itself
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
