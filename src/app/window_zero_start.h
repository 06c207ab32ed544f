#pragma once
// Window 0's start: the overlays are asked for first, both at once, and the settings window is
// built while they come up. An overlay process takes longer to start than the settings window
// takes to build, and the first key the user sees goes through window 2, so nothing window 0
// does for itself may stand before it.

#include "app/settings_app.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

// The host's create-window operation: starts a sub-window with its creation object and completes
// with its id once it has connected.
using CreateWindow = std::function<QCoro::Task<int>(std::string json)>;

// Creates window 1 ("win1") and then window 2 ("win2"): both are started before either is waited
// for, so the keystroke overlay does not wait for the cursor overlay to connect.
QCoro::Task<> createOverlays(CreateWindow create);

// Asks for the overlays (not awaited) and then starts the settings role (not awaited).
void startWindowZero(CreateWindow create, SettingsApp& settings);
