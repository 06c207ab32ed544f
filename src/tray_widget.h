#pragma once
// The tray listener of the settings window: while it lives, a press of the primary button on the
// tray icon sends "show" to window 0, which shows, restores and activates the settings window.

#include "platform/multi_window.h"
#include "platform/system_tray.h"

#include <QObject>

class TrayListenerWidget : public QObject {
  Q_OBJECT
 public:
  TrayListenerWidget(SystemTray& tray, WindowMessenger& messenger, QObject* parent = nullptr);
  ~TrayListenerWidget() override;

 private:
  SystemTray& tray_;
  WindowMessenger& messenger_;
};
