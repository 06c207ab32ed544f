#include "core/key_code.h"

#include <array>

namespace {
constexpr std::array<std::string_view, keyCodeCount> names = {
#define TAPPORA_KEY_NAME(name, label) #name,
    TAPPORA_KEYS(TAPPORA_KEY_NAME)
#undef TAPPORA_KEY_NAME
};
}  // namespace

std::string_view keyCodeName(KeyCode key) { return names.at(static_cast<std::size_t>(key)); }

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<KeyCode>(i);
  return std::nullopt;
}
