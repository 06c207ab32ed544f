#pragma once
// The privacy monitor of a Linux desktop: private while the accessibility bus reports a focused
// password field or while the screen is locked.

#include "platform/dbus/atspi_focus_watcher.h"
#include "platform/dbus/screen_lock_watcher.h"
#include "platform/privacy_monitor.h"

class DesktopPrivacyMonitor final : public PrivacyMonitor {
  Q_OBJECT

 public:
  explicit DesktopPrivacyMonitor(QObject* parent = nullptr);
  void start() override;
  bool isPrivate() const override { return private_; }

  const AtspiFocusWatcher& focusWatcher() const { return focus_; }

 private:
  void update();

  AtspiFocusWatcher focus_;
  ScreenLockWatcher lock_;
  bool private_ = false;
};
