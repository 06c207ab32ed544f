#pragma once
// The settings record: every user setting, its default, and its JSON document.

#include "core/json.h"
#include "model/keystroke_theme.h"

#include <string>

struct CacheState {
  bool windows_enable_screenshot = true;
  bool show_cursor = true;
  bool show_keystrokes = true;
  double key_stroke_horizontal_align = 0.98;
  double key_stroke_vertical_align = 0.02;
  long long key_stroke_display_number = 1;
  bool enable_sounds = true;
  double sound_volume = 1.0;
  std::string sound_config_path = "assets/sounds/nk-cream/config.json";
  bool setting_ui_theme = false;
  std::string keystroke_theme_name = "Default";
  KeyThemeScheme keystroke_theme_scheme_name = defaultKeystrokeScheme();
  std::string cursor_theme = "Default";
  double cursor_size = 1.0;
  double cursor_opacity = 1.0;
  std::string cursor_color = "1EFF74";
  bool show_cursor_shortcut = true;
  bool show_keystrokes_shortcut = true;
  bool launch_at_startup = false;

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

// The nineteen keys, in field order.
inline constexpr const char* cacheStateKeys[] = {
    "windows_enable_screenshot", "show_cursor",        "show_keystrokes",     "key_stroke_horizontal_align",
    "key_stroke_vertical_align", "key_stroke_display_number", "enable_sounds", "sound_volume",
    "sound_config_path",         "setting_ui_theme",   "keystroke_theme_name", "keystroke_theme_scheme_name",
    "cursor_theme",              "cursor_size",        "cursor_opacity",      "cursor_color",
    "show_cursor_shortcut",      "show_keystrokes_shortcut", "launch_at_startup"};
