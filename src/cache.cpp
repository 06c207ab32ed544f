#include "cache.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

[[noreturn]] void wrongType(const std::string& key, const Json& value, const char* expected) {
  throw JsonTypeError("type '" + jsonTypeName(value) + "' is not a subtype of type '" + expected + "' (setting \"" +
                      key + "\")");
}

bool readBool(const std::string& key, const Json& v) {
  if (!v.is_boolean()) wrongType(key, v, "bool");
  return v.get<bool>();
}
double readReal(const std::string& key, const Json& v) {
  if (!v.is_number_float()) wrongType(key, v, "double");
  // A literal such as 1e400 reads as infinity, which no setting can hold or write back.
  if (!std::isfinite(v.get<double>())) throw JsonTypeError("setting \"" + key + "\" is not a finite number");
  return v.get<double>();
}
long long readInt(const std::string& key, const Json& v) {
  if (!v.is_number_integer()) wrongType(key, v, "int");
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    wrongType(key, v, "int");
  return v.get<long long>();
}
std::string readText(const std::string& key, const Json& v) {
  if (!v.is_string()) wrongType(key, v, "String");
  return v.get<std::string>();
}

using Reader = std::function<void(CacheState&, const std::string&, const Json&)>;

const std::map<std::string, Reader>& readers() {
  static const std::map<std::string, Reader> r = {
      {"windows_enable_screenshot", [](CacheState& s, auto& k, auto& v) { s.windows_enable_screenshot = readBool(k, v); }},
      {"show_cursor", [](CacheState& s, auto& k, auto& v) { s.show_cursor = readBool(k, v); }},
      {"show_keystrokes", [](CacheState& s, auto& k, auto& v) { s.show_keystrokes = readBool(k, v); }},
      {"key_stroke_horizontal_align", [](CacheState& s, auto& k, auto& v) { s.key_stroke_horizontal_align = readReal(k, v); }},
      {"key_stroke_vertical_align", [](CacheState& s, auto& k, auto& v) { s.key_stroke_vertical_align = readReal(k, v); }},
      {"key_stroke_display_number", [](CacheState& s, auto& k, auto& v) { s.key_stroke_display_number = readInt(k, v); }},
      {"enable_sounds", [](CacheState& s, auto& k, auto& v) { s.enable_sounds = readBool(k, v); }},
      {"sound_volume", [](CacheState& s, auto& k, auto& v) { s.sound_volume = readReal(k, v); }},
      {"sound_config_path", [](CacheState& s, auto& k, auto& v) { s.sound_config_path = readText(k, v); }},
      {"setting_ui_theme", [](CacheState& s, auto& k, auto& v) { s.setting_ui_theme = readBool(k, v); }},
      {"keystroke_theme_name", [](CacheState& s, auto& k, auto& v) { s.keystroke_theme_name = readText(k, v); }},
      {"keystroke_theme_scheme_name", [](CacheState& s, auto&, auto& v) { s.keystroke_theme_scheme_name = KeyThemeScheme::fromJson(v); }},
      {"cursor_theme", [](CacheState& s, auto& k, auto& v) { s.cursor_theme = readText(k, v); }},
      {"cursor_size", [](CacheState& s, auto& k, auto& v) { s.cursor_size = readReal(k, v); }},
      {"cursor_opacity", [](CacheState& s, auto& k, auto& v) { s.cursor_opacity = readReal(k, v); }},
      {"cursor_color", [](CacheState& s, auto& k, auto& v) { s.cursor_color = readText(k, v); }},
      {"show_cursor_shortcut", [](CacheState& s, auto& k, auto& v) { s.show_cursor_shortcut = readBool(k, v); }},
      {"show_keystrokes_shortcut", [](CacheState& s, auto& k, auto& v) { s.show_keystrokes_shortcut = readBool(k, v); }},
      {"launch_at_startup", [](CacheState& s, auto& k, auto& v) { s.launch_at_startup = readBool(k, v); }},
  };
  return r;
}

}  // namespace

const KeyThemeScheme& CacheState::defaultKeystrokeScheme() {
  return findKeystrokeTemplate("Default")->defaultScheme();
}

std::string CacheState::toJson() const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  std::string out = "{";
  auto member = [&out](const char* key, const std::string& value) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += value;
  };
  member("windows_enable_screenshot", b(windows_enable_screenshot));
  member("show_cursor", b(show_cursor));
  member("show_keystrokes", b(show_keystrokes));
  member("key_stroke_horizontal_align", formatReal(key_stroke_horizontal_align));
  member("key_stroke_vertical_align", formatReal(key_stroke_vertical_align));
  member("key_stroke_display_number", std::to_string(key_stroke_display_number));
  member("enable_sounds", b(enable_sounds));
  member("sound_volume", formatReal(sound_volume));
  member("sound_config_path", quoteJson(sound_config_path));
  member("setting_ui_theme", b(setting_ui_theme));
  member("keystroke_theme_name", quoteJson(keystroke_theme_name));
  member("keystroke_theme_scheme_name", keystroke_theme_scheme_name.toJson().dump());
  member("cursor_theme", quoteJson(cursor_theme));
  member("cursor_size", formatReal(cursor_size));
  member("cursor_opacity", formatReal(cursor_opacity));
  member("cursor_color", quoteJson(cursor_color));
  member("show_cursor_shortcut", b(show_cursor_shortcut));
  member("show_keystrokes_shortcut", b(show_keystrokes_shortcut));
  member("launch_at_startup", b(launch_at_startup));
  return out + "}";
}

void CacheState::readMember(const std::string& key, const Json& value) {
  auto it = readers().find(key);
  if (it != readers().end()) it->second(*this, key, value);
}

CacheState CacheState::fromJson(const std::string& text) {
  // The document comes from another window: read it with bounds, and only its known members.
  const PlainJson doc = parseJsonInput<PlainJson>(text);
  if (!doc.is_object()) throw JsonTypeError("the settings document is not a JSON object");
  if (!doc.contains("keystroke_theme_scheme_name"))
    throw JsonTypeError("the settings document has no \"keystroke_theme_scheme_name\"");
  CacheState s;
  for (const char* key : cacheStateKeys)
    if (const auto it = doc.find(key); it != doc.end()) s.readMember(key, Json(*it));
  return s;
}
