#pragma once
// The settings record: every user setting, its default, and its JSON document.

#include "core/json.h"
#include "model/keystroke_theme.h"

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

// The settings, in order: type, name (the store key and JSON member), default. The record's fields,
// the key list, the readers and the JSON writer are all made from this one list. New settings go at
// the end, so stored files and documents written before them still read (absent means default).
#define TAPPORA_SETTINGS(X)                                                   \
  X(bool, windows_enable_screenshot, true)                                    \
  X(bool, show_cursor, true)                                                  \
  X(bool, show_keystrokes, true)                                              \
  X(double, key_stroke_horizontal_align, 0.98)                                \
  X(double, key_stroke_vertical_align, 0.02)                                  \
  X(long long, key_stroke_display_number, 1)                                  \
  X(bool, enable_sounds, true)                                                \
  X(double, sound_volume, 1.0)                                                \
  X(std::string, sound_config_path, "assets/sounds/nk-cream/config.json")     \
  X(bool, setting_ui_theme, false)                                            \
  X(std::string, keystroke_theme_name, "Default")                             \
  X(KeyThemeScheme, keystroke_theme_scheme_name, defaultKeystrokeScheme())    \
  X(std::string, cursor_theme, "Default")                                     \
  X(double, cursor_size, 1.0)                                                 \
  X(double, cursor_opacity, 1.0)                                              \
  X(std::string, cursor_color, "1EFF74")                                      \
  X(bool, show_cursor_shortcut, true)                                         \
  X(bool, show_keystrokes_shortcut, true)                                     \
  X(bool, launch_at_startup, false)                                           \
  X(bool, hide_in_password_fields, true)                                      \
  X(std::string, keystroke_filter, "all")                                     \
  X(bool, show_mouse_clicks, false)

struct CacheState {
#define TAPPORA_SETTING_FIELD(type, name, initial) type name = initial;
  TAPPORA_SETTINGS(TAPPORA_SETTING_FIELD)
#undef TAPPORA_SETTING_FIELD

  // The compact JSON document, members in field order, reals always with a fraction or exponent.
  std::string toJson() const;
  // Decodes a document; throws JsonTypeError (or JsonInputError for a text that is malformed, too
  // large or too deep) and produces nothing when any member has the wrong type, the scheme is
  // missing, or the text is not an object.
  static CacheState fromJson(const std::string& text);
  // Reads one member of an already parsed document into this record, with the same type rules.
  void readMember(const std::string& key, const Json& value);

  bool operator==(const CacheState&) const = default;

  static const KeyThemeScheme& defaultKeystrokeScheme();
};

// The values of keystroke_filter: every key, or only the keys of shortcuts (any other text reads as
// "all").
inline constexpr char keystrokeFilterAll[] = "all";
inline constexpr char keystrokeFilterShortcuts[] = "shortcuts";

// The keys, in field order.
inline constexpr const char* cacheStateKeys[] = {
#define TAPPORA_SETTING_KEY(type, name, initial) #name,
    TAPPORA_SETTINGS(TAPPORA_SETTING_KEY)
#undef TAPPORA_SETTING_KEY
};

// True for the key of a setting of the record.
bool isSettingKey(std::string_view key);

// A setting's key, typed by its value. Every read, write and removal of a setting names it through
// one of the constants in `settingKey` below, so a misspelt key or a value of the wrong type does
// not compile:
//   co_await store.put(settingKey::sound_volume, 2.5);
template <typename T>
struct SettingKey {
  const char* name;
  bool operator==(const SettingKey& other) const { return std::string_view(name) == other.name; }
};

namespace settingKey {
#define TAPPORA_SETTING_CONSTANT(type, name, initial) inline constexpr SettingKey<type> name{#name};
TAPPORA_SETTINGS(TAPPORA_SETTING_CONSTANT)
#undef TAPPORA_SETTING_CONSTANT
}  // namespace settingKey

// What a setting of type T takes: a T, text for a text, any integer (not a truth value) for an
// integer, any real for a real.
template <typename T, typename V>
concept SettingValueOf =
    std::same_as<std::remove_cvref_t<V>, T> ||
    (std::same_as<T, std::string> && std::is_constructible_v<std::string, V> &&
     !std::is_arithmetic_v<std::remove_cvref_t<V>>) ||
    (std::same_as<T, long long> && std::integral<std::remove_cvref_t<V>> &&
     !std::same_as<std::remove_cvref_t<V>, bool>) ||
    (std::same_as<T, double> && std::floating_point<std::remove_cvref_t<V>>);

// A setting's value as the store keeps it: the scheme as its JSON object, the rest as they are.
template <typename T>
Json storedSettingValue(const T& value) {
  if constexpr (std::is_same_v<T, KeyThemeScheme>)
    return value.toJson();
  else
    return Json(value);
}
