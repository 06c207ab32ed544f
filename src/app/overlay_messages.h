#pragma once
// What both overlays answer alike: "exit_app", and "receive_sync_settings" with its argument.

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "platform/multi_window.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

// Decodes a "receive_sync_settings" argument list; prints a console line and returns nothing
// when it is not a list holding one decodable document.
std::optional<CacheState> decodeSettingsArguments(const Json& arguments, int windowId);

class OverlayMessages {
 public:
  struct Deps {
    WindowMessenger& messenger;
    Observable<CacheState>& cacheState;
    // The overlay's window, once it exists.
    std::function<QWidget*()> window;
    // Closes the window for good, before the application ends.
    std::function<void()> closeWindow;
    // Runs after each accepted settings document, before the window's capture setting follows it.
    std::function<void(bool firstDocument)> settingsReceived;
  };
  explicit OverlayMessages(Deps deps) : deps_(std::move(deps)) {}

  // "exit_app" closes the window and ends the application; "receive_sync_settings" replaces
  // cacheState (with force) and shows the window to screen captures exactly when
  // windows_enable_screenshot is true. False for every other name, which is left to the window.
  bool handle(const std::string& method, const Json& arguments);

 private:
  Deps deps_;
  bool firstDocument_ = true;
};
