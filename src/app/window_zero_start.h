#pragma once
// Window 0's start: the overlays are asked for first, both at once, and the settings window is
// built while they come up. An overlay process takes longer to start than the settings window
// takes to build, and the first key the user sees goes through window 2, so nothing window 0
// does for itself may stand before it.

#include "app/settings_app.h"
#include "platform/ipc/host_messenger.h"
#include "platform/window_launcher.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The host's create-window operation: starts a sub-window with its creation object and completes
// with its id once it has connected.
using CreateWindow = std::function<QCoro::Task<int>(std::string json)>;

// Creates window 1 ("win1") and then window 2 ("win2"): both are started before either is waited
// for, so the keystroke overlay does not wait for the cursor overlay to connect.
QCoro::Task<> createOverlays(CreateWindow create);

// Asks for the overlays (not awaited) and then starts the settings role (not awaited).
void startWindowZero(CreateWindow create, SettingsApp& settings);

// The overlays window 0 creates, in this order: window id and creation object.
std::vector<std::pair<int, std::string>> overlayWindows();

// What window 0 sets going before its toolkit starts: the launcher of its sub-windows and, through
// it, both overlays, which come up meanwhile and wait for the host's token before they connect.
struct EarlyStart {
  struct Overlay {
    int id;
    std::string json;
    qint64 pid;
    int tokenFd;  // the write end of the channel the overlay waits on; -1 once handed to the host
    Overlay(int id, std::string json, qint64 pid, int tokenFd);
    Overlay(Overlay&& other) noexcept;
    Overlay& operator=(Overlay&&) = delete;
    ~Overlay();
  };
  HostMessenger::Address address;
  std::vector<Overlay> overlays;
  // Last, so that it goes first: without the launcher an overlay still waiting ends at once,
  // before its token channel closes and it would report that it has no host.
  std::unique_ptr<WindowLauncher> launcher;
};

// Forks the launcher (call it before anything starts a thread) and has it start the overlays. In
// an overlay that the launcher starts this returns too, with that window's launch arguments set
// in `subWindowArguments` and nothing else.
EarlyStart startEarly(std::vector<std::string>& subWindowArguments);

// Hands what startEarly() set going to the window host: it listens at the address chosen then,
// with the token chosen then, and takes the early overlays over. False when it cannot listen.
bool takeOverEarlyStart(EarlyStart& early, HostMessenger& host);
