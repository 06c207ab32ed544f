#include "cache.h"

#include <cmath>

namespace {

// How each type of setting is read from its JSON value; a value of another type throws
// JsonTypeError naming the setting.
void readSetting(const std::string& key, const Json& v, bool& out) {
  if (!v.is_boolean()) throw jsonTypeError(jsonTypeName(v), "bool", "setting \"" + key + "\"");
  out = v.get<bool>();
}
void readSetting(const std::string& key, const Json& v, double& out) {
  if (!v.is_number_float()) throw jsonTypeError(jsonTypeName(v), "double", "setting \"" + key + "\"");
  // A literal such as 1e400 reads as infinity, which no setting can hold or write back.
  if (!std::isfinite(v.get<double>())) throw JsonTypeError("setting \"" + key + "\" is not a finite number");
  out = v.get<double>();
}
void readSetting(const std::string& key, const Json& v, long long& out) {
  const auto value = jsonInteger(v);
  if (!value) throw jsonTypeError(jsonTypeName(v), "int", "setting \"" + key + "\"");
  out = *value;
}
void readSetting(const std::string& key, const Json& v, std::string& out) {
  if (!v.is_string()) throw jsonTypeError(jsonTypeName(v), "String", "setting \"" + key + "\"");
  out = v.get<std::string>();
}
void readSetting(const std::string&, const Json& v, KeyThemeScheme& out) { out = KeyThemeScheme::fromJson(v); }

// How each type of setting is written in the JSON document.
std::string settingJson(bool v) { return v ? "true" : "false"; }
std::string settingJson(double v) { return formatReal(v); }
std::string settingJson(long long v) { return std::to_string(v); }
std::string settingJson(const std::string& v) { return quoteJson(v); }
std::string settingJson(const KeyThemeScheme& v) { return v.toJson().dump(); }

}  // namespace

const KeyThemeScheme& CacheState::defaultKeystrokeScheme() {
  return findKeystrokeTemplate("Default")->defaultScheme();
}

std::string CacheState::toJson() const {
  std::string out = "{";
#define TAPPORA_SETTING_WRITE(type, name, initial)   \
  if (out.size() > 1) out += ',';                    \
  out += "\"" #name "\":" + settingJson(name);
  TAPPORA_SETTINGS(TAPPORA_SETTING_WRITE)
#undef TAPPORA_SETTING_WRITE
  return out + "}";
}

void CacheState::readMember(const std::string& key, const Json& value) {
#define TAPPORA_SETTING_READ(type, name, initial) \
  if (key == #name) return readSetting(key, value, name);
  TAPPORA_SETTINGS(TAPPORA_SETTING_READ)
#undef TAPPORA_SETTING_READ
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

bool isSettingKey(std::string_view key) {
  for (const char* k : cacheStateKeys)
    if (key == k) return true;
  return false;
}
