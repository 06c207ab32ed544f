#include "app/settings_message.h"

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
