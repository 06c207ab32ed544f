// The settings document that windows 1 and 2 receive: decoded or refused, and what decodes
// writes back to a document that decodes to the same record.

#include "app/settings_message.h"
#include "cache.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::ostringstream quiet;
  std::cout.rdbuf(quiet.rdbuf());  // refusals are console lines; keep the run readable
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<CacheState> decoded;
  try {
    decoded = CacheState::fromJson(text);
  } catch (const JsonTypeError&) {
  } catch (const JsonInputError&) {
  }
  if (decoded && !(CacheState::fromJson(decoded->toJson()) == *decoded)) __builtin_trap();

  // As the message argument that carries it.
  if (isValidUtf8(text)) {
    const auto viaMessage = decodeSettingsArguments(Json::array({text}), 2);
    if (viaMessage.has_value() != decoded.has_value()) __builtin_trap();
  }
  std::cout.clear();
  return 0;
}
