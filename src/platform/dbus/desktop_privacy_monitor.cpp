#include "platform/dbus/desktop_privacy_monitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include "platform/password_windows.h"

DesktopPrivacyMonitor::DesktopPrivacyMonitor(QObject* parent) : PrivacyMonitor(parent) {
  connect(&focus_, &AtspiFocusWatcher::passwordFocusedChanged, this, &DesktopPrivacyMonitor::update);
  connect(&lock_, &ScreenLockWatcher::lockedChanged, this, &DesktopPrivacyMonitor::update);
  releaseTerminals_.setSingleShot(true);
  releaseTerminals_.setInterval(1000);
  connect(&releaseTerminals_, &QTimer::timeout, this, [this] { terminal_.release(); });
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    window_ = std::make_unique<X11FocusedWindow>();
    // What the server says about the focused window is taken as it comes, not left to pile up.
    if (const int fd = window_->fileDescriptor(); fd >= 0) {
      windowEvents_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      connect(windowEvents_.get(), &QSocketNotifier::activated, this, [this] { window_->takeEvents(); });
    }
  }
}

DesktopPrivacyMonitor::~DesktopPrivacyMonitor() = default;

void DesktopPrivacyMonitor::start() {
  focus_.start();
  lock_.start();
}

void DesktopPrivacyMonitor::checkAtKey() {
  if (!window_) return;
  // While the X server says which window has the focus, the terminals of the window that had it
  // are looked at: most keys go where the key before went.
  window_->ask();
  const pid_t before = window_->last().pid;
  const bool promptBefore = terminal_.atPasswordPrompt(before);
  const FocusedWindow& focused = window_->answer();
  const bool prompt = focused.pid == before ? promptBefore : terminal_.atPasswordPrompt(focused.pid);
  windowPrivate_ = prompt || isPasswordDialogClass(focused.instance, focused.windowClass);
  releaseTerminals_.start();
  update();
}

void DesktopPrivacyMonitor::update() {
  const bool next = focus_.passwordFocused() || windowPrivate_ || lock_.locked();
  if (next == private_) return;
  private_ = next;
  emit privateChanged(next);
}

std::unique_ptr<PrivacyMonitor> createPrivacyMonitor(QObject* parent) {
  return std::make_unique<DesktopPrivacyMonitor>(parent);
}
