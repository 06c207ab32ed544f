#include "app/overlay_messages.h"

#include "core/log.h"
#include "core/messages.h"
#include "platform/window_manager.h"

std::optional<CacheState> decodeSettingsArguments(const Json& arguments, int windowId) {
  try {
    if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string())
      throw JsonTypeError("expected a list holding one settings document");
    return CacheState::fromJson(arguments[0].get<std::string>());
  } catch (const std::exception& e) {
    logLine("Window " + std::to_string(windowId) + " ignored a settings document: " + e.what());
    return std::nullopt;
  }
}

bool OverlayMessages::handle(const std::string& method, const Json& arguments) {
  if (method == message::exitApp) {
    if (deps_.closeWindow) deps_.closeWindow();
    deps_.messenger.exitApplication();
    return true;
  }
  if (method != message::receiveSyncSettings) return false;
  auto next = decodeSettingsArguments(arguments, deps_.messenger.windowId());
  if (!next) return true;  // reported on the console; the settings stay as they were
  deps_.cacheState.set(std::move(*next), true);
  if (deps_.settingsReceived) deps_.settingsReceived(firstDocument_);
  firstDocument_ = false;
  if (QWidget* w = deps_.window ? deps_.window() : nullptr)
    window_manager::setExcludedFromCapture(w, !deps_.cacheState.value().windows_enable_screenshot);
  return true;
}
