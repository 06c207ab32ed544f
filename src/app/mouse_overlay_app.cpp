#include "app/mouse_overlay_app.h"

#include <QVBoxLayout>
#include <iostream>

#include "app/settings_message.h"
#include "core/async.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "cursor_overlay/mouse_listener.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/window_manager.h"

namespace {

// The window's state once it is ready to be shown. The window stays out of screen captures
// until the first settings document says otherwise.
void readyStep(CursorOverlayWindow& window) {
  window_manager::makeOverlay(&window);
  window.show();
  window_manager::setAlwaysOnTop(&window, true);
  window.move(0, 0);
  window.setPreventClose(true);
  window_manager::setExcludedFromCapture(&window, true);
}

}  // namespace

MouseOverlaySession::MouseOverlaySession(WindowMessenger& messenger, InputHook& hook, TimerSource& timers,
                                         PointerSource& pointer, Observable<CacheState>& cacheState)
    : messenger(messenger),
      hook(hook),
      timers(timers),
      cacheState(cacheState),
      window(std::make_unique<CursorOverlayWindow>(pointer)) {}

MouseOverlaySession::~MouseOverlaySession() { messenger.setMethodHandler({}); }

MouseOverlayApp::MouseOverlayApp(MouseOverlaySession& session, QWidget* parent)
    : QWidget(parent), content_(new MouseCursorOverlay(session.cacheState, session.clickSignal, this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);

  window_manager::setIgnoreMouseEvents(session.window.get(), true);
  session.window->setPreventClose(true);
  fireAndForget(session.messenger.invokeMethod(settingsWindowId, "trigger_sync_settings"),
                "trigger_sync_settings not delivered");
}

QCoro::Task<> MouseOverlayApp::_multiWindowHandler(MouseOverlaySession& session, std::string method, Json arguments) {
  if (method == "exit_app") {
    session.window->closeForExit();
    session.messenger.exitApplication();
    co_return;
  }
  if (method == "receive_sync_settings") {
    std::optional<CacheState> next = decodeSettingsArguments(arguments, session.messenger.windowId());
    if (!next) co_return;  // reported on the console; the settings stay as they were
    const bool capture = next->windows_enable_screenshot;
    session.cacheState.set(std::move(*next), true);
    window_manager::setExcludedFromCapture(session.window.get(), !capture);
  }
}

QCoro::Task<std::unique_ptr<MouseOverlaySession>> runMouseOverlayApp(WindowMessenger& messenger, InputHook& hook,
                                                                     TimerSource& timers, PointerSource& pointer,
                                                                     Observable<CacheState>& cacheState) {
  auto session = std::make_unique<MouseOverlaySession>(messenger, hook, timers, pointer, cacheState);
  MouseOverlaySession* s = session.get();
  CursorOverlayWindow& window = *s->window;

  messenger.setMethodHandler([s](std::string method, Json arguments, int) {
    return MouseOverlayApp::_multiWindowHandler(*s, std::move(method), std::move(arguments));
  });
  window.hide();
  window.setWindowTitle(QString::fromUtf8(mouseOverlayTitle));
  if (!hook.initialize()) std::cout << "Failed to initialize listener backend" << std::endl;
  hook.addMouseListener([s](const MouseEvent& event) {
    MouseListenerContext context{s->clickSignal, s->timers, s->messenger};
    mouseListener(event, context);
  });
  // In front of the taskbar and frameless: the overlay flags of the window already say both.
  window_manager::makeOverlay(&window);
  readyStep(window);
  window.show();
  window.startStayingOnTop();
  window.startFollowing();

  s->root = new MouseOverlayApp(*s, &window);
  s->root->setGeometry(0, 0, overlayContentSide, overlayContentSide);
  s->root->show();
  co_return session;
}
