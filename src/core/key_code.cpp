#include "core/key_code.h"

#include <array>
#include <cstdio>
#include <cstdlib>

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

std::optional<Key> keyFromName(std::string_view name) {
  if (!name.starts_with("U+")) {
    if (auto code = keyCodeFromName(name)) return Key(*code);
    return std::nullopt;
  }
  const auto at = name.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const auto code = keyCodeFromName(name.substr(at + 1));
  unsigned long c = 0;
  const std::string digits(name.substr(2, at - 2));
  char* end = nullptr;
  c = std::strtoul(digits.c_str(), &end, 16);
  if (!code || digits.empty() || *end != '\0' || c == 0) return std::nullopt;
  return Key::typed(static_cast<char32_t>(c), *code);
}

std::string keyName(Key key) {
  if (!key.isCharacter()) return std::string(keyCodeName(key.code));
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X@", static_cast<unsigned>(key.character));
  return text + std::string(keyCodeName(key.code));
}
