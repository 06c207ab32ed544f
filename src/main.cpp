// Entry point of every Tappora window. Without sub-window arguments this process is the settings
// window (window 0), which hosts the other two; with "multi_window <id> <json>" it is an overlay.

#include "app/command_line.h"
#include "app/guarded_application.h"
#include "app/key_overlay_app.h"
#include "app/launch_arguments.h"
#include "app/mouse_overlay_app.h"
#include "app/settings_app.h"
#include "core/asset_root.h"
#include "core/async.h"
#include "key_overlay/sound_handler.h"
#include "key_overlay/themes/key_fonts.h"
#include "platform/audio_engine.h"
#include "platform/executable_path.h"
#include "platform/pointer.h"
#include "platform/ipc/client_messenger.h"
#include "platform/ipc/host_messenger.h"
#include "platform/single_instance.h"
#include "platform/system_tray.h"

#include <QApplication>

#include <iostream>

namespace {

std::string creationJson(const char* type) {
  Json object = Json::object();
  object["type"] = type;
  return object.dump();
}

QCoro::Task<> createOverlays(HostMessenger& host) {
  co_await host.createWindow(creationJson(mouseOverlayType));
  co_await host.createWindow(creationJson(keyOverlayType));
}

// Keeps window 1's session in `session` once its start-up has finished.
QCoro::Task<> startMouseOverlay(std::unique_ptr<MouseOverlaySession>& session, WindowMessenger& messenger,
                                InputHook& hook, TimerSource& timers, PointerSource& pointer,
                                Observable<CacheState>& cacheState) {
  session = co_await runMouseOverlayApp(messenger, hook, timers, pointer, cacheState);
}

int runSubWindow(QApplication& app, const LaunchArguments& launch, const QString& assetRoot) {
  ClientMessenger messenger(launch.windowId);
  if (!messenger.connectToHost()) return 1;
  WindowController controller(launch.windowId);
  Observable<CacheState> cacheState{CacheState()};
  QtTimerSource timers;
  std::unique_ptr<InputHook> hook = createInputHook();
  std::unique_ptr<SoundHandler> sounds;
  std::unique_ptr<DisplayService> displays;
  std::unique_ptr<KeyOverlayRole> keyOverlay;
  std::unique_ptr<PointerSource> pointer;
  std::unique_ptr<MouseOverlaySession> mouseOverlay;

  switch (launch.role) {
    case WindowRole::keyOverlay:
      sounds = std::make_unique<SoundHandler>(createAudioEngine(), cacheState, timers, SoundAssetDir(assetRoot));
      displays = createDisplayService();
      keyOverlay = std::make_unique<KeyOverlayRole>(
          KeyOverlayDeps{messenger, controller, *hook, timers, *sounds, cacheState, *displays});
      fireAndForget(keyOverlay->runKeyOverlayApp(), "The keystroke overlay could not start");
      break;
    case WindowRole::mouseOverlay:
      pointer = createPointerSource();
      fireAndForget(startMouseOverlay(mouseOverlay, messenger, *hook, timers, *pointer, cacheState),
                    "The cursor overlay could not start");
      break;
    default:
      break;  // any other type starts no role
  }
  return app.exec();
}

int runMainWindow(QApplication& app, const QString& assetRoot) {
  // Every connection to the window host takes a descriptor: allow as many as the system lets us.
  raiseDescriptorLimit();
  // One Tappora per user and display: a second start shows the first one's window and ends.
  SingleInstance instance;
  switch (instance.claim()) {
    case SingleInstance::Claim::first:
      break;
    case SingleInstance::Claim::handedOver:
      std::cout << "Tappora is already running; its settings window is shown." << std::endl;
      return 0;
    case SingleInstance::Claim::failed:
      std::cout << "Tappora is already running on this display but does not answer." << std::endl;
      return 1;
  }
  HostMessenger host(QCoreApplication::applicationFilePath());
  if (!host.listen()) return 1;
  instance.onShowRequested = [&host] {
    fireAndForget(host.invokeMethod(settingsWindowId, "show"), "Showing the settings window failed");
  };
  WindowController controller(settingsWindowId);
  Observable<CacheState> cacheState{CacheState()};
  Observable<ATheme> themeSignal{ATheme::dark()};
  auto launchAtLogin = createLaunchAtLogin();
  auto tray = createSystemTray();
  auto urlOpener = createUrlOpener();
  QtTimerSource timers;
  SettingsApp settings({host, controller, cacheState, *launchAtLogin, themeSignal, *tray, *urlOpener, timers,
                        QCoreApplication::applicationFilePath(), assetRoot, {}});
  fireAndForget(settings.runSettingsApp(), "The settings window could not start");
  fireAndForget(createOverlays(host), "Creating the overlay windows failed");
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const AssetRootSearch assets = findAssetRoot(executableDir());
  // --version, --help and unknown options are answered before Qt, the display or the store.
  if (const auto answer = answerCommandLine(std::vector<std::string>(argv + 1, argv + argc), assets)) {
    std::cout << answer->standardOutput << std::flush;
    std::cerr << answer->standardError << std::flush;
    return answer->exitStatus;
  }
  // Every window needs the tree (sounds, fonts, images); without it Tappora would run mute and bare.
  if (!assets.found()) {
    std::cerr << missingAssetsMessage(assets) << std::flush;
    return 1;
  }
  const QString assetRoot = QString::fromStdString(assets.root.string());
  key_fonts::setAppDir(assetRoot);
  auto application = startApplication(argc, argv);
  QApplication& app = *application;
  QApplication::setApplicationName("tappora");
  QApplication::setApplicationDisplayName("Tappora");
  QApplication::setQuitOnLastWindowClosed(false);

  const auto parsed = parseLaunchArguments(QApplication::arguments().mid(1));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cout << *error << std::endl;
    return 1;
  }
  const auto& launch = std::get<LaunchArguments>(parsed);
  return launch.subWindow ? runSubWindow(app, launch, assetRoot) : runMainWindow(app, assetRoot);
}
