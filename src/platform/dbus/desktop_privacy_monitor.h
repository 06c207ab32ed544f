#pragma once
// The privacy monitor of a Linux desktop: private while the accessibility bus reports a focused
// password field, while the focused X11 window is a password dialog or a terminal at a password
// prompt (looked at on each key), or while the screen is locked.

#include <QTimer>
#include <memory>

#include "platform/dbus/accessibility_switch.h"
#include "platform/dbus/atspi_focus_watcher.h"
#include "platform/dbus/screen_lock_watcher.h"
#include "platform/linux/terminal_prompt.h"
#include "platform/privacy_monitor.h"
#include "platform/x11/focused_window.h"

class QSocketNotifier;

class DesktopPrivacyMonitor final : public PrivacyMonitor {
  Q_OBJECT

 public:
  explicit DesktopPrivacyMonitor(QObject* parent = nullptr);
  ~DesktopPrivacyMonitor() override;
  void start() override;
  bool isPrivate() const override { return private_; }
  void checkAtKey() override;
  void setWanted(bool wanted) override { accessibility_.setWanted(wanted); }

  const AtspiFocusWatcher& focusWatcher() const { return focus_; }
  const AccessibilitySwitch& accessibilitySwitch() const { return accessibility_; }

 private:
  void update();

  AccessibilitySwitch accessibility_;
  AtspiFocusWatcher focus_;
  ScreenLockWatcher lock_;
  // The focused X11 window; none where the display is not X11.
  std::unique_ptr<X11FocusedWindow> window_;
  std::unique_ptr<QSocketNotifier> windowEvents_;
  TerminalPromptProbe terminal_;
  // Closes the terminals the probe holds a second after the last key.
  QTimer releaseTerminals_;
  bool windowPrivate_ = false;
  bool private_ = false;
};
