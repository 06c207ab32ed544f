#pragma once
// Reads the launch arguments that decide which window this process is.

#include "core/json.h"

#include <QStringList>

#include <string>
#include <variant>

enum class WindowRole { settings, mouseOverlay, keyOverlay, none };

struct LaunchArguments {
  bool subWindow = false;
  int windowId = 0;
  Json json = Json::object();  // the sub-window's creation object
  WindowRole role = WindowRole::settings;
};

// `arguments` excludes the program name. Fails with a message when a sub-window's id is not a
// decimal integer or its JSON text is not an object.
std::variant<LaunchArguments, std::string> parseLaunchArguments(const QStringList& arguments);

// The launch type that creates each overlay.
inline constexpr const char* mouseOverlayType = "win1";
inline constexpr const char* keyOverlayType = "win2";
