// The settings document that windows 1 and 2 receive: decoded or refused, and what decodes
// writes back to a document that decodes to the same record.

#include "cache.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceConsole();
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
  return 0;
}
