#include "platform/dbus/desktop_privacy_monitor.h"

DesktopPrivacyMonitor::DesktopPrivacyMonitor(QObject* parent) : PrivacyMonitor(parent) {
  connect(&focus_, &AtspiFocusWatcher::passwordFocusedChanged, this, &DesktopPrivacyMonitor::update);
  connect(&lock_, &ScreenLockWatcher::lockedChanged, this, &DesktopPrivacyMonitor::update);
}

void DesktopPrivacyMonitor::start() {
  focus_.start();
  lock_.start();
}

void DesktopPrivacyMonitor::update() {
  const bool next = focus_.passwordFocused() || lock_.locked();
  if (next == private_) return;
  private_ = next;
  emit privateChanged(next);
}

std::unique_ptr<PrivacyMonitor> createPrivacyMonitor(QObject* parent) {
  return std::make_unique<DesktopPrivacyMonitor>(parent);
}
