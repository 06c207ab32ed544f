#pragma once
// Window 0: the settings window. Owns the settings store and answers the other windows.

#include "cache.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "platform/displays.h"
#include "platform/launch_at_login.h"
#include "audio/audio_engine.h"
#include "platform/multi_window.h"
#include "platform/system_tray.h"
#include "platform/url_opener.h"
#include "platform/window_controller.h"
#include "settings_store.h"
#include "theme.h"

#include "settings/settings_access.h"
#include "settings/settings_window.h"
#include "settings/sound_sample.h"
#include "settings/update_check.h"
#include "tray_widget.h"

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

// What the settings window says while changes are not being kept, or nothing when they are:
// "Settings can't be saved right now: " and the reason in plain words.
QString unsavedNotice(StoreTrouble trouble);
// The line that says keys cannot be read in a Wayland session, and what to do, for the state that
// window 2 reports with "input_access"; empty while they can.
QString inputAccessNotice(const std::string& state);

class SettingsApp {
 public:
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    Observable<CacheState>& cacheState;
    LaunchAtLogin& launchAtLogin;
    Observable<ATheme>& themeSignal;
    SystemTray& tray;
    UrlOpener& urlOpener;
    TimerSource& timers;
    DisplayService& displays;  // the Keystroke page's display list
    QString executablePath;
    QString assetDirectory;  // the folder that holds assets/
    QString dataDirectory;   // empty: the platform's application data directory
    ReleaseRepository releaseRepository = ReleaseRepository::fromBuild();  // read by "Check for Updates"
    // The audio output of the Sounds page's samples, made when the first sample plays.
    SoundSample::EngineFactory sampleEngine = [] { return createAudioEngine(); };
    bool pointerAvailable = true;  // the overlays can follow the pointer (not in a Wayland session)
  };
  explicit SettingsApp(Deps deps);
  ~SettingsApp();

  // The start-up of window 0, in order: package information, store, message handler,
  // launch-at-login state, then the window.
  QCoro::Task<> runSettingsApp();
  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  SettingsStore* store() const { return store_.get(); }
  SettingsWindow* window() const { return window_.get(); }
  const PackageInfo& package() const { return packageInfo_; }

 private:
  QCoro::Task<> flip(SettingKey<bool> key);
  // The store's trouble, else the input devices' access.
  void showNotice();
  std::vector<SettingsPage::Entry> pages();

  Deps deps_;
  PackageInfo packageInfo_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<StoreAccess> access_;
  std::unique_ptr<SettingsWindow> window_;
  std::unique_ptr<TrayListenerWidget> trayListener_;
  std::string inputAccess_;
};
