#pragma once
// Window 0: the settings window. Owns the settings store and answers the other windows.

#include "cache.h"
#include "core/observable.h"
#include "platform/launch_at_login.h"
#include "platform/multi_window.h"
#include "platform/window_controller.h"
#include "settings_store.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

struct PackageInfo {
  QString appName;
  QString version;
  QString buildNumber;
};
PackageInfo packageInfo();

class SettingsApp {
 public:
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    Observable<CacheState>& cacheState;
    LaunchAtLogin& launchAtLogin;
    QString executablePath;
    QString dataDirectory;  // empty: the platform's application data directory
  };
  explicit SettingsApp(Deps deps);
  ~SettingsApp();

  // The start-up of window 0, in order: package information, store, message handler,
  // launch-at-login state, then the window.
  QCoro::Task<> runSettingsApp();
  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  SettingsStore* store() const { return store_.get(); }
  QWidget* window() const { return window_.get(); }
  const PackageInfo& package() const { return packageInfo_; }
  // Set once the tray icon exists; "exit_app" removes it before the window closes.
  std::function<void()> removeTrayIcon;

 private:
  QCoro::Task<> flip(const char* key);

  Deps deps_;
  PackageInfo packageInfo_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<QWidget> window_;
};
