#include "app/settings_app.h"

#include "core/build_info.h"
#include "core/log.h"
#include "core/messages.h"
#include "settings/about.h"
#include "settings/check_update_dialog.h"
#include "settings/exit_dialog.h"
#include "settings/cursor.h"
#include "settings/general.h"
#include "settings/keystroke.h"
#include "settings/sounds.h"

#include <QUuid>


PackageInfo packageInfo() {
  return {QStringLiteral("Tappora"), QString::fromUtf8(buildInfo().version), QString::fromUtf8(buildInfo().buildNumber)};
}

QString unsavedNotice(StoreTrouble trouble) {
  const char* reason = nullptr;
  switch (trouble) {
    case StoreTrouble::none:
      return {};
    case StoreTrouble::busy:
      reason = "another program is using the settings file.";
      break;
    case StoreTrouble::readOnlyFile:
      reason = "the settings file is read-only.";
      break;
    case StoreTrouble::readOnlyFolder:
      reason = "the settings folder is read-only.";
      break;
    case StoreTrouble::folderInPlace:
      reason = "a folder stands where the settings file belongs.";
      break;
    case StoreTrouble::diskFull:
      reason = "the disk is full.";
      break;
    case StoreTrouble::cannotWrite:
      reason = "the settings file can't be written.";
      break;
  }
  return QStringLiteral("Settings can't be saved right now: ") + QString::fromLatin1(reason);
}

QString inputAccessNotice(const std::string& state) {
  if (state == "denied")
    return QStringLiteral("To show keys: sudo usermod -aG input $USER, then log in again.");
  if (state == "missing")
    return QStringLiteral("To show keys, reinstall Tappora: tappora-input is missing.");
  return {};
}

SettingsApp::SettingsApp(Deps deps) : deps_(std::move(deps)) {}

SettingsApp::~SettingsApp() { deps_.messenger.setMethodHandler({}); }

QCoro::Task<> SettingsApp::runSettingsApp() {
  packageInfo_ = packageInfo();
  // Whatever the store does, the settings window comes up: without a store it runs on the
  // defaults, and says so.
  try {
    store_ = co_await Cache::init(deps_.cacheState, deps_.messenger, deps_.timers, deps_.dataDirectory);
  } catch (const std::exception& e) {
    logLine(std::string("The settings store could not be opened (") + e.what() +
            "); Tappora runs with the default settings, and changes will not be kept");
    store_ = std::make_unique<SettingsStore>(SettingsBox::inMemory(), deps_.cacheState, deps_.messenger, deps_.timers);
    store_->update();
  }
  deps_.messenger.setMethodHandler([this](std::string method, Json arguments, int from) {
    return _multiWindowHandler(std::move(method), std::move(arguments), from);
  });
  access_ = std::make_unique<StoreAccess>(*store_);
  deps_.launchAtLogin.setup(packageInfo_.appName, deps_.executablePath);
  try {
    co_await access_->put(settingKey::launch_at_startup, deps_.launchAtLogin.isEnabled());
  } catch (const std::exception& e) {
    logLine(std::string("Recording the launch-at-login state failed: ") + e.what());
  }

  // The colours come first, so the window is built in them.
  deps_.themeSignal.set(ATheme::forDarkSetting(deps_.cacheState.value().setting_ui_theme), true);
  window_ = std::make_unique<SettingsWindow>(SettingsWindowDeps{
      deps_.themeSignal, deps_.assetDirectory + QStringLiteral("/assets/images/logo.png"), pages(),
      [this] { sendExitApp(deps_.messenger); }, [this] { return deps_.tray.isAvailable(); }});
  window_->setWindowTitle(packageInfo_.appName);
  // While changes are not being kept, the window says so, and why.
  store_->troubleSignal().watch(window_.get(), [this] { showNotice(); });
  showNotice();
  trayListener_ = std::make_unique<TrayListenerWidget>(deps_.tray, deps_.messenger);
  deps_.controller.attach(window_.get());
  deps_.controller.setFrame(QRectF(0, 0, 700, 670));
  deps_.controller.center();
  deps_.controller.show();
  deps_.tray.setIcon(QUuid::createUuid().toString(QUuid::Id128).left(12),
                     deps_.assetDirectory + QStringLiteral("/assets/images/tray_icon.ico"));
}

std::vector<SettingsPage::Entry> SettingsApp::pages() {
  return {{"settings", QStringLiteral("General"),
           [this] {
             return new GeneralSection({*access_, deps_.cacheState, deps_.themeSignal, deps_.launchAtLogin,
                                        [this] { sendExitApp(deps_.messenger); },
                                        [this] {
                                          CheckUpdateDialog::openOver(
                                              window_.get(), {deps_.urlOpener, deps_.timers, deps_.releaseRepository,
                                                              packageInfo_.version, packageInfo_.buildNumber});
                                        }});
           }},
          {"keyboard", QStringLiteral("Keystroke"),
           [this] {
             return new KeystrokePage(
                 {*access_, deps_.cacheState, deps_.displays, deps_.timers, deps_.assetDirectory});
           }},
          {"mouse", QStringLiteral("Cursor"), [this] { return new CursorPage({*access_, deps_.cacheState, deps_.pointerAvailable}); }},
          {"music_note", QStringLiteral("Sounds"),
           [this] {
             return new SoundPage({*access_, deps_.cacheState,
                                   std::make_unique<SoundSample>(deps_.sampleEngine, deps_.cacheState, deps_.timers,
                                                                 SoundAssetDir(deps_.assetDirectory))});
           }},
          {"info", QStringLiteral("About"), [this] {
             return new AboutPage({deps_.urlOpener, packageInfo_.version, packageInfo_.buildNumber,
                                   deps_.assetDirectory + QStringLiteral("/assets/images/logo.png")});
           }}};
}

void SettingsApp::showNotice() {
  if (!window_) return;
  const QString unsaved = unsavedNotice(store_->troubleSignal().value());
  window_->pageHost()->setNotice(unsaved.isEmpty() ? inputAccessNotice(inputAccess_) : unsaved);
}

QCoro::Task<> SettingsApp::flip(SettingKey<bool> key) {
  const auto stored = access_->get(key);
  const bool current = stored && stored->is_boolean() ? stored->get<bool>() : true;
  co_await access_->put(key, !current);
}

QCoro::Task<> SettingsApp::_multiWindowHandler(std::string method, Json arguments, int) {
  if (method == message::exitApp) {
    deps_.tray.remove();
    deps_.controller.close();
    deps_.messenger.exitApplication();
  } else if (method == message::enableKeysOverlay) {
    co_await access_->put(settingKey::show_keystrokes, true);
  } else if (method == message::disableKeysOverlay) {
    co_await access_->put(settingKey::show_keystrokes, false);
  } else if (method == message::focus) {
    if (window_) {
      window_->activateWindow();
      window_->setFocus();
    }
  } else if (method == message::triggerSyncSettings) {
    co_await store_->updateAllWindow();
  } else if (method == message::show) {
    if (window_) {
      if (window_->isMinimized()) window_->showNormal();
      window_->show();
      window_->raise();
      window_->activateWindow();
    }
  } else if (method == message::inputAccess) {
    if (arguments.is_array() && arguments.size() == 1 && arguments[0].is_string()) {
      inputAccess_ = arguments[0].get<std::string>();
      showNotice();
    }
  } else if (method == message::hotkeyCursor) {
    co_await flip(settingKey::show_cursor);
  } else if (method == message::hotkeyKeystroke) {
    co_await flip(settingKey::show_keystrokes);
  }
}
