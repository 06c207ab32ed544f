// Entry point of every Tappora window. Without sub-window arguments this process is the settings
// window (window 0), which hosts the other two; with "multi_window <id> <json>" it is an overlay.

#include "app/command_line.h"
#include "app/guarded_application.h"
#include "app/key_overlay_app.h"
#include "app/launch_arguments.h"
#include "app/mouse_overlay_app.h"
#include "app/settings_app.h"
#include "app/window_zero_start.h"
#include "core/asset_root.h"
#include "core/async.h"
#include "core/log.h"
#include "core/messages.h"
#include "key_overlay/sound_handler.h"
#include "key_overlay/themes/key_fonts.h"
#include "platform/audio_engine.h"
#include "platform/executable_path.h"
#include "platform/pointer.h"
#include "platform/privacy_monitor.h"
#include "platform/ipc/client_messenger.h"
#include "platform/ipc/host_messenger.h"
#include "platform/single_instance.h"
#include "platform/system_tray.h"

#include <QApplication>
#include <unistd.h>

namespace {

// Each role lives on the stack of its own function, with the facilities only it uses, for as long
// as the event loop runs. What every overlay runs on, whichever its role:
struct SubWindow {
  ClientMessenger& messenger;
  WindowController& controller;
  Observable<CacheState>& cacheState;
  QtTimerSource& timers;
  InputHook& hook;
  const QString& assetRoot;
};

int runKeyOverlay(QApplication& app, SubWindow& w) {
  SoundHandler sounds(createAudioEngine(), w.cacheState, w.timers, SoundAssetDir(w.assetRoot));
  const auto displays = createDisplayService();
  auto privacy = createPrivacyMonitor();
  // What the monitor switched on in the desktop goes back off with the window.
  QObject whileRunning;
  QObject::connect(&w.messenger, &ClientMessenger::ending, &whileRunning, [&privacy] { privacy.reset(); });
  KeyOverlayRole role({w.messenger, w.controller, w.hook, w.timers, sounds, w.cacheState, *displays, *privacy});
  fireAndForget(role.runKeyOverlayApp(), "The keystroke overlay could not start");
  return app.exec();
}

int runMouseOverlay(QApplication& app, SubWindow& w) {
  const auto pointer = createPointerSource();
  // Window 0 starts the overlays: it is their parent process.
  MouseOverlayRole role({w.messenger, w.hook, w.timers, *pointer, w.cacheState, static_cast<long>(::getppid())});
  fireAndForget(role.runMouseOverlayApp(), "The cursor overlay could not start");
  return app.exec();
}

int runSubWindow(QApplication& app, const LaunchArguments& launch, const QString& assetRoot) {
  ClientMessenger messenger(launch.windowId);
  if (!messenger.connectToHost()) return 1;
  WindowController controller(launch.windowId);
  Observable<CacheState> cacheState{CacheState()};
  QtTimerSource timers;
  const std::unique_ptr<InputHook> hook = createInputHook();
  SubWindow window{messenger, controller, cacheState, timers, *hook, assetRoot};
  switch (launch.role) {
    case WindowRole::keyOverlay:
      return runKeyOverlay(app, window);
    case WindowRole::mouseOverlay:
      return runMouseOverlay(app, window);
    default:
      return app.exec();  // any other type starts no role
  }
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
      logLine("Tappora is already running; its settings window is shown.");
      return 0;
    case SingleInstance::Claim::failed:
      logLine("Tappora is already running on this display but does not answer.");
      return 1;
  }
  HostMessenger host(QCoreApplication::applicationFilePath());
  if (!host.listen()) return 1;
  instance.onShowRequested = [&host] {
    fireAndForget(host.invokeMethod(settingsWindowId, message::show), "Showing the settings window failed");
  };
  WindowController controller(settingsWindowId);
  Observable<CacheState> cacheState{CacheState()};
  Observable<ATheme> themeSignal{ATheme::dark()};
  const auto launchAtLogin = createLaunchAtLogin();
  const auto tray = createSystemTray();
  const auto urlOpener = createUrlOpener();
  QtTimerSource timers;
  const auto displays = createDisplayService();
  SettingsApp role({host, controller, cacheState, *launchAtLogin, themeSignal, *tray, *urlOpener, timers, *displays,
                    QCoreApplication::applicationFilePath(), assetRoot, {}});
  startWindowZero([&host](std::string json) { return host.createWindow(std::move(json)); }, role);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // --version, --help and unknown options are answered before Qt, the display or the store.
  const AssetRootSearch assets = findAssetRoot(executableDir());
  if (const auto answer = answerCommandLine(std::vector<std::string>(argv + 1, argv + argc), assets)) {
    writeStandardOutput(answer->standardOutput);
    writeStandardError(answer->standardError);
    return answer->exitStatus;
  }
  // Every window needs the tree (sounds, fonts, images); without it Tappora would run mute and bare.
  if (!assets.found()) {
    writeStandardError(missingAssetsMessage(assets));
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
    logLine(*error);
    return 1;
  }
  const auto& launch = std::get<LaunchArguments>(parsed);
  return launch.subWindow ? runSubWindow(app, launch, assetRoot) : runMainWindow(app, assetRoot);
}
