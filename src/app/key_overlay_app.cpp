#include "app/key_overlay_app.h"

#include "core/async.h"
#include "platform/window_manager.h"

#include <iostream>

std::optional<CacheState> decodeSettingsArguments(const Json& arguments, int windowId) {
  try {
    if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string())
      throw JsonTypeError("expected a list holding one settings document");
    return CacheState::fromJson(arguments[0].get<std::string>());
  } catch (const std::exception& e) {
    std::cout << "Window " << windowId << " ignored a settings document: " << e.what() << std::endl;
    return std::nullopt;
  }
}

bool KeyOverlayMessages::mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next) {
  return firstDocument || next.sound_config_path != previous.sound_config_path ||
         (!previous.enable_sounds && next.enable_sounds);
}

void KeyOverlayMessages::receiveSettings(const Json& arguments) {
  auto next = decodeSettingsArguments(arguments, deps_.messenger.windowId());
  if (!next) return;
  deps_.cacheState.set(std::move(*next), true);
  const CacheState& current = deps_.cacheState.value();
  if (mustReloadSounds(firstDocument_, deps_.cacheState.previous(), current)) {
    firstDocument_ = false;
    fireAndForget(deps_.soundHandler.loadConfig(current.sound_config_path), "Loading the sound pack failed");
  }
  if (QWidget* w = deps_.controller.window())
    window_manager::setExcludedFromCapture(w, !current.windows_enable_screenshot);
}

QCoro::Task<> KeyOverlayMessages::_multiWindowHandler(std::string method, Json arguments, int) {
  if (method == "exit_app") {
    deps_.controller.close();
    deps_.messenger.exitApplication();
  } else if (method == "receive_sync_settings") {
    receiveSettings(arguments);
  } else if (method == "mouse_move") {
    if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_number() || !arguments[1].is_number()) {
      std::cout << "Window 2 ignored a pointer position that is not two numbers" << std::endl;
      co_return;
    }
    if (deps_.onMouseMove) deps_.onMouseMove(QPointF(arguments[0].get<double>(), arguments[1].get<double>()));
  }
  co_return;
}
