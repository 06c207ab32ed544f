#include "app/mouse_overlay_app.h"

#include <QVBoxLayout>

#include "core/async.h"
#include "core/log.h"
#include "core/messages.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "cursor_overlay/mouse_listener.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/pointer.h"
#include "platform/window_manager.h"

namespace {

// The window's state once it is ready to be shown: in front of the taskbar and frameless (the
// overlay flags say both), shown, on top, at the origin, closed only at exit. The window stays out
// of screen captures until the first settings document says otherwise.
void readyStep(CursorOverlayWindow& window) {
  window_manager::makeOverlay(&window);
  window.show();
  window_manager::setAlwaysOnTop(&window, true);
  window.move(0, 0);
  window.setPreventClose(true);
  window_manager::setExcludedFromCapture(&window, true);
}

}  // namespace

MouseOverlayRole::MouseOverlayRole(Deps deps)
    : deps_(deps),
      window_(std::make_unique<CursorOverlayWindow>(deps.pointer)),
      messages_({deps_.messenger, deps_.cacheState, [this] { return static_cast<QWidget*>(window_.get()); },
                 [this] { window_->closeForExit(); }, {}}) {
  clicks_.enabled = [this] { return deps_.cacheState.value().show_mouse_clicks; };
  clicks_.overSettingsWindow = [this] {
    const std::optional<long> owner = deps_.pointer.processUnderPointer();
    return owner && *owner == deps_.settingsProcessId;
  };
}

MouseOverlayRole::~MouseOverlayRole() { deps_.messenger.setMethodHandler({}); }

MouseOverlayApp::MouseOverlayApp(MouseOverlayRole& role, QWidget* parent)
    : QWidget(parent), content_(new MouseCursorOverlay(role.cacheState(), role.clickSignal, this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  WindowShape& shape = role.window().shape();
  content_->shapeWith(&shape);
  connect(&shape, &WindowShape::activeChanged, content_, [this](bool cut) {
    if (cut) content_->update();
  });

  // Clicks pass through to the window beneath; the ready step has already made it unclosable.
  window_manager::setIgnoreMouseEvents(&role.window(), true);
  fireAndForget(role.messenger().invokeMethod(settingsWindowId, message::triggerSyncSettings),
                "trigger_sync_settings not delivered");
}

QCoro::Task<> MouseOverlayRole::_multiWindowHandler(std::string method, Json arguments, int) {
  if (method == message::mouseButton) {
    // Window 2 reads the buttons where window 1 cannot (a Wayland session) and relays them here;
    // they are not relayed back.
    if (const auto button = mouseButtonFromArguments(arguments)) {
      MouseEvent event{mouseButtonPressed(arguments) ? MouseEvent::Kind::buttonDown : MouseEvent::Kind::buttonUp};
      event.button = *button;
      MouseListenerContext context{clickSignal, deps_.timers, deps_.messenger, nullptr};
      mouseListener(event, context);
    }
    co_return;
  }
  messages_.handle(method, arguments);
  co_return;
}

QCoro::Task<> MouseOverlayRole::runMouseOverlayApp() {
  CursorOverlayWindow& window = *window_;
  deps_.messenger.setMethodHandler([this](std::string method, Json arguments, int from) {
    return _multiWindowHandler(std::move(method), std::move(arguments), from);
  });
  window.hide();
  window.setWindowTitle(QString::fromUtf8(mouseOverlayTitle));
  if (!deps_.inputHook.initialize()) logLine("Failed to initialize listener backend");
  deps_.inputHook.addMouseListener([this](const MouseEvent& event) {
    MouseListenerContext context{clickSignal, deps_.timers, deps_.messenger, &clicks_};
    mouseListener(event, context);
  });
  if (!deps_.pointerAvailable) {
    logLine("The pointer's position is not available in this session: the cursor highlight is not shown");
    co_return;
  }
  readyStep(window);
  window.startStayingOnTop();
  window.startFollowing();

  root_ = new MouseOverlayApp(*this, &window);
  root_->setGeometry(0, 0, overlayContentSide, overlayContentSide);
  root_->show();
  co_return;
}
