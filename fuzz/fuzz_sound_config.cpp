// A sound pack's config.json: read or refused with one of its documented errors, and the
// single-pack look-ups on what was read.

#include "key_overlay/sound_handler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const SoundConfig config = SoundConfig::fromText(text);
    const Json& defines = config.definesSingle ? *config.definesSingle : *config.definesMulti;
    for (const auto& [code, value] : defines.items()) {
      try {
        config.getStartTime(code);
        config.getDuration(code);
      } catch (const JsonTypeError&) {
      }
    }
    config.getStartTime("null");
  } catch (const JsonTypeError&) {
  } catch (const JsonInputError&) {
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
