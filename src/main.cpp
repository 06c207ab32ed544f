// Entry point of every Tappora window. Without sub-window arguments this process is the settings
// window (window 0), which hosts the other two; with "multi_window <id> <json>" it is an overlay.

#include <unistd.h>

#include <string_view>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/command_line.h"
#include "app/guarded_application.h"
#include "app/key_overlay_app.h"
#include "app/launch_arguments.h"
#include "app/mouse_overlay_app.h"
#include "app/settings_app.h"
#include "app/window_zero_start.h"
#include "audio/audio_engine.h"
#include "core/asset_root.h"
#include "core/async.h"
#include "core/log.h"
#include "core/messages.h"
#include "fonts/app_fonts.h"
#include "key_overlay/panel.h"
#include "key_overlay/sound_handler.h"
#include "platform/evdev/helper_input_hook.h"
#include "platform/executable_path.h"
#include "platform/ipc/client_messenger.h"
#include "platform/ipc/host_messenger.h"
#include "platform/loader_tables.h"
#include "platform/pointer.h"
#include "platform/privacy_monitor.h"
#include "platform/single_instance.h"
#include "platform/system_tray.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_keymap.h"
#include "platform/wayland/wayland_outputs.h"

namespace {

// Window 2 tells window 0 whether it can read the input devices (a Wayland session).
void reportInputAccess(WindowMessenger& messenger, InputAccess access) {
  if (access == InputAccess::starting) return;
  const char* state = access == InputAccess::reading ? "reading" : access == InputAccess::denied ? "denied" : "missing";
  fireAndForget(messenger.invokeMethod(settingsWindowId, message::inputAccess, Json::array({state})),
                "input_access not delivered");
}

// Each role lives on the stack of its own function, with the facilities only it uses, for as long
// as the event loop runs. What every overlay runs on, whichever its role:
struct SubWindow {
  ClientMessenger& messenger;
  WindowController& controller;
  Observable<CacheState>& cacheState;
  QtTimerSource& timers;
  InputHook& hook;
  const QString& assetRoot;
  // A Wayland session: window 2's hook reads the buttons too, and no pointer position is known.
  bool waylandSession = false;
  // The overlays' own connection to the compositor of a Wayland session with layer-shell.
  WaylandConnection* layerShell = nullptr;
};

int runKeyOverlay(QApplication& app, SubWindow& w) {
  SoundHandler sounds(createAudioEngine(), w.cacheState, w.timers, SoundAssetDir(w.assetRoot));
  // On layer-shell the band is placed on the compositor's outputs, in its logical pixels.
  WaylandOutputs* outputs = w.layerShell ? new WaylandOutputs(*w.layerShell) : nullptr;
  const std::unique_ptr<DisplayService> displays(outputs ? outputs : createDisplayService().release());
  auto privacy = createPrivacyMonitor();
  // What the monitor switched on in the desktop goes back off with the window.
  QObject whileRunning;
  QObject::connect(&w.messenger, &ClientMessenger::ending, &whileRunning, [&privacy] { privacy.reset(); });
  KeyOverlayRole role(
      {w.messenger, w.controller, w.hook, w.timers, sounds, w.cacheState, *displays, *privacy, w.waylandSession});
  if (outputs)
    role.setLayerSurface([&w, outputs](std::function<void(QPainter&, QSize)> paintAll) {
      return std::make_unique<LayerSurface>(*w.layerShell, *outputs, std::move(paintAll));
    });
  fireAndForget(role.runKeyOverlayApp(), "The keystroke overlay could not start");
  return app.exec();
}

int runMouseOverlay(QApplication& app, SubWindow& w) {
  const auto pointer = createPointerSource();
  // Window 0 starts the overlays and may have made them through its launcher: its process is the
  // one at the other end of the connection.
  // No Wayland compositor tells a program where the pointer is over other programs' windows (the
  // XWayland pointer is only known over X11 windows): there the ring is not shown at all.
  MouseOverlayRole role({w.messenger, w.hook, w.timers, *pointer, w.cacheState,
                         static_cast<long>(w.messenger.hostProcessId()), !w.waylandSession});
  fireAndForget(role.runMouseOverlayApp(), "The cursor overlay could not start");
  return app.exec();
}

int runSubWindow(QApplication& app, const LaunchArguments& launch, const QString& assetRoot,
                 std::unique_ptr<WaylandConnection> wayland) {
  // The keystroke overlay draws a first keycap while window 0 may still be starting (see
  // startEarly): its fonts are then ready before the first key.
  if (launch.role == WindowRole::keyOverlay) prepareKeycapDrawing(CacheState());
  ClientMessenger messenger(launch.windowId);
  if (!messenger.connectToHost()) return 1;
  WindowController controller(launch.windowId);
  Observable<CacheState> cacheState{CacheState()};
  QtTimerSource timers;
  // In a Wayland session window 2 reads the input devices through the helper and relays the
  // buttons to window 1; elsewhere each overlay has the X11 hook.
  const bool waylandSession = isWaylandSession();
  std::unique_ptr<KeyLayoutSource> layout;
  std::unique_ptr<InputHook> hook;
  if (waylandSession && launch.role == WindowRole::keyOverlay) {
    // The keymap the compositor hands its clients; the system's default where it has none.
    if (wayland) layout = createWaylandKeyLayout(*wayland);
    if (!layout) layout = fixedKeyLayout();
    hook = createHelperInputHook(helperCommand(probeHelper(QString::fromStdString(executableDir().string()))), *layout,
                                 [&messenger](InputAccess access) { reportInputAccess(messenger, access); });
  } else if (waylandSession && launch.role == WindowRole::mouseOverlay) {
    hook = createRelayedInputHook();
  } else {
    hook = createInputHook();
  }
  const bool onLayers = wayland && layerShellAvailable(*wayland);
  SubWindow window{messenger, controller, cacheState,     timers,
                   *hook,     assetRoot,  waylandSession, onLayers ? wayland.get() : nullptr};
  switch (launch.role) {
    case WindowRole::keyOverlay:
      return runKeyOverlay(app, window);
    case WindowRole::mouseOverlay:
      return runMouseOverlay(app, window);
    default:
      return app.exec();  // any other type starts no role
  }
}

int runMainWindow(QApplication& app, const QString& assetRoot, EarlyStart& early) {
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
  HostMessenger host(QCoreApplication::applicationFilePath(), nullptr, early.address.token);
  if (!takeOverEarlyStart(early, host)) return 1;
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
  SettingsApp::Deps deps{host,      controller, cacheState, *launchAtLogin, themeSignal,
                         *tray,     *urlOpener, timers,     *displays,      QCoreApplication::applicationFilePath(),
                         assetRoot, {}};
  deps.pointerAvailable = !isWaylandSession();
  SettingsApp role(std::move(deps));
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
  app_fonts::setAppDir(assetRoot);
  // Window 0 makes the launcher of its sub-windows now, before Qt starts any thread, and has it
  // start the overlays; a sub-window that the launcher makes comes back here and goes on with its
  // own launch arguments.
  EarlyStart early;
  std::vector<char*> subWindowArgv;
  std::vector<std::string> subWindowArguments;
  if (argc < 2 || std::string_view(argv[1]) != "multi_window") early = startEarly(subWindowArguments);
  if (!subWindowArguments.empty()) {
    subWindowArgv.push_back(argv[0]);
    for (std::string& a : subWindowArguments) subWindowArgv.push_back(a.data());
    subWindowArgv.push_back(nullptr);
    argc = int(subWindowArgv.size()) - 1;
    argv = subWindowArgv.data();
  }
  // The overlays of a Wayland session whose compositor offers layer-shell are layer surfaces of
  // a connection of their own: the toolkit then needs no display of its own (nor XWayland).
  std::unique_ptr<WaylandConnection> wayland;
  if (argc > 1 && std::string_view(argv[1]) == "multi_window" && isWaylandSession()) {
    wayland = WaylandConnection::open();
    if (wayland && layerShellAvailable(*wayland) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  auto application = startApplication(argc, argv);
  QApplication& app = *application;
  QApplication::setApplicationName("tappora");
  QApplication::setApplicationDisplayName("Tappora");
  QApplication::setQuitOnLastWindowClosed(false);
  // Each window has started well within this; what the loader read for it is not needed again.
  QTimer::singleShot(3000, &releaseLoaderTables);

  const auto parsed = parseLaunchArguments(QApplication::arguments().mid(1));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    logLine(*error);
    return 1;
  }
  const auto& launch = std::get<LaunchArguments>(parsed);
  return launch.subWindow ? runSubWindow(app, launch, assetRoot, std::move(wayland))
                          : runMainWindow(app, assetRoot, early);
}
