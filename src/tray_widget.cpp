#include "tray_widget.h"

#include "core/async.h"

TrayListenerWidget::TrayListenerWidget(SystemTray& tray, WindowMessenger& messenger, QObject* parent)
    : QObject(parent), tray_(tray), messenger_(messenger) {
  tray_.onPrimaryPress = [this] {
    fireAndForget(messenger_.invokeMethod(settingsWindowId, "show"), "Showing the settings window failed");
  };
}

TrayListenerWidget::~TrayListenerWidget() { tray_.onPrimaryPress = nullptr; }
