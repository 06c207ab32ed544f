#include "model/keystroke_theme.h"

namespace {

constexpr OptionalArgb none = std::nullopt;

KeyThemeScheme scheme(std::string id, Argb text, OptionalArgb modText, OptionalArgb key, OptionalArgb modKey,
                      OptionalArgb modShadow, OptionalArgb shadow, Argb window) {
  return {std::move(id), text, modText, key, modKey, modShadow, shadow, window};
}

Json colourJson(const OptionalArgb& c) { return c ? Json(static_cast<std::uint64_t>(*c)) : Json(nullptr); }

Argb readColour(const Json& value, const char* member) {
  if (value.is_number_unsigned()) return static_cast<Argb>(value.get<std::uint64_t>() & 0xFFFFFFFFu);
  if (value.is_number_integer()) return static_cast<Argb>(static_cast<std::uint64_t>(value.get<std::int64_t>()));
  throw jsonTypeError(jsonTypeName(value), "int", "member \"" + std::string(member) + "\" of a key theme scheme");
}

OptionalArgb readOptionalColour(const Json& map, const char* member) {
  auto it = map.find(member);
  if (it == map.end() || it->is_null()) return std::nullopt;
  return readColour(*it, member);
}

}  // namespace

Json KeyThemeScheme::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["textColor"] = static_cast<std::uint64_t>(textColor);
  j["modifierKeyTextColor"] = colourJson(modifierKeyTextColor);
  j["key"] = colourJson(key);
  j["modifierKey"] = colourJson(modifierKey);
  j["modifierShadow"] = colourJson(modifierShadow);
  j["shadow"] = colourJson(shadow);
  j["window"] = static_cast<std::uint64_t>(window);
  return j;
}

KeyThemeScheme KeyThemeScheme::fromJson(const Json& map) {
  if (!map.is_object())
    throw jsonTypeError(jsonTypeName(map), "Map", "key theme scheme");
  auto required = [&map](const char* member) -> const Json& {
    static const Json null;
    auto it = map.find(member);
    return it == map.end() ? null : *it;
  };
  const Json& id = required("id");
  if (!id.is_string())
    throw jsonTypeError(jsonTypeName(id), "String", "member \"id\"");
  KeyThemeScheme s;
  s.id = id.get<std::string>();
  s.textColor = readColour(required("textColor"), "textColor");
  s.modifierKeyTextColor = readOptionalColour(map, "modifierKeyTextColor");
  s.key = readOptionalColour(map, "key");
  s.modifierKey = readOptionalColour(map, "modifierKey");
  s.modifierShadow = readOptionalColour(map, "modifierShadow");
  s.shadow = readOptionalColour(map, "shadow");
  s.window = readColour(required("window"), "window");
  return s;
}

KeyThemeScheme KeyThemeScheme::copyWith(const Changes& c) const {
  KeyThemeScheme s = *this;
  s.id = "custom";
  if (c.textColor) s.textColor = *c.textColor;
  if (c.modifierKeyTextColor) s.modifierKeyTextColor = c.modifierKeyTextColor;
  if (c.key) s.key = c.key;
  if (c.modifierKey) s.modifierKey = c.modifierKey;
  if (c.modifierShadow) s.modifierShadow = c.modifierShadow;
  if (c.shadow) s.shadow = c.shadow;
  if (c.window) s.window = *c.window;
  return s;
}

const KeyThemeScheme& KeyThemeTemplate::defaultScheme() const {
  for (const auto& s : schemes)
    if (s.id == defaultSchemeId) return s;
  throw std::logic_error("template \"" + name + "\" has no scheme \"" + defaultSchemeId + "\"");
}

const std::vector<KeyThemeScheme>& defaultSchemes() {
  static const std::vector<KeyThemeScheme> schemes = {
      scheme("first", 0xFFFFFFFF, none, 0xFF464646, none, none, 0xFF1B1A1A, 0xFFFFFFFF),
      scheme("three", 0xFFFFFFFF, 0xFF000000, 0xFF464646, 0xFFE6E6E6, 0xFFDADADA, 0xFF000000, 0xFFFFFFFF),
      scheme("five", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFFDD5D8F, 0xFFBD507A, 0xFF000000, 0xFFFFFFFF),
      scheme("seven", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFFD34949, 0xFFBC3131, 0xFF000000, 0xFFFFFFFF),
      scheme("eight", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFF1F91E6, 0xFF1E7FC3, 0xFF000000, 0xFFFFFFFF),
      scheme("nine", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFF58A05A, 0xFF4D874F, 0xFF000000, 0xFFFFFFFF),
      scheme("ten", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFF961CF0, 0xFF6C27B6, 0xFF000000, 0xFFFFFFFF),
      scheme("four", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFFE4C025, 0xFFCAAA20, 0xFF000000, 0xFFFFFFFF),
      scheme("six", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF464646, 0xFF2DD0BD, 0xFF32C1B1, 0xFF000000, 0xFFFFFFFF),
  };
  return schemes;
}

const std::vector<KeyThemeTemplate>& keystrokeTemplates() {
  static const std::vector<KeyThemeTemplate> templates = [] {
    std::vector<KeyThemeScheme> grKey = {
        scheme("second", 0xFFFFFFFF, none, 0xFF424242, none, none, 0xFF000000, 0xFFC3C4C6),
        scheme("whewe", 0xFF616161, none, 0xFFFFFFFF, none, none, 0xFF9E9E9E, 0xFFC3C4C6),
    };
    grKey.insert(grKey.end(), defaultSchemes().begin(), defaultSchemes().end());
    return std::vector<KeyThemeTemplate>{
        {"Default", defaultSchemes(), "first", KeycapLook::standard},
        {"Laptop", defaultSchemes(), "five", KeycapLook::laptop},
        {"Magic board",
         {
             scheme("second", 0xFFFFFFFF, none, 0xFF424242, none, none, 0xFF000000, 0xFFC3C4C6),
             scheme("first", 0xFF616161, none, 0xFFFFFFFF, none, none, 0xFF616161, 0xFFC3C4C6),
         },
         "second", KeycapLook::magicBoard},
        {"GrKey", grKey, "first", KeycapLook::grKey},
        {"Shadow",
         {
             scheme("first", 0xFF000000, none, 0xFFFFFFFF, none, none, 0xFF000000, 0xFFFFFFFF),
             scheme("nine", 0xFFFE672F, none, 0xFFFFFFFF, none, none, 0xFFFE672F, 0xFFFFFFFF),
             scheme("twelve", 0xFF0A36C3, none, 0xFFFFFFFF, none, none, 0xFF0A36C3, 0xFFFFFFFF),
             scheme("twelvse", 0xFF21B307, none, 0xFFFFFFFF, none, none, 0xFF21B307, 0xFFFFFFFF),
             scheme("seven", 0xFF8B2AE3, none, 0xFFFFFFFF, none, none, 0xFF8B2AE3, 0xFFFFFFFF),
             scheme("thirteen", 0xFFFF2A2A, none, 0xFFFFFFFF, none, none, 0xFFFF2A2A, 0xFFFFFFFF),
             scheme("second", 0xFF000000, none, 0xFFFFFFFF, none, none, 0xFF000000, 0xFFF1B584),
             scheme("three", 0xFF000000, none, 0xFFFFFFFF, none, none, 0xFF000000, 0xFFD9D9D9),
             scheme("eleven", 0xFFCC0100, none, 0xFFFFFFFF, none, none, 0xFFCC0100, 0xFFFFFFFF),
         },
         "first", KeycapLook::shadow},
        {"Rounded", defaultSchemes(), "eight", KeycapLook::rounded},
        {"Info",
         {
             scheme("first", 0xFFFFFFFF, none, 0xFF000000, none, none, none, 0xFFFFFFFF),
             scheme("third", 0xFFFFFFFF, none, 0xFF8C5CF6, none, none, none, 0xFFFFFFFF),
             scheme("fourth", 0xFFFFDBCB, none, 0xFF6C3F68, none, none, none, 0xFFFFFFFF),
             scheme("five", 0xFFDDFFC4, none, 0xFF2F8575, none, none, none, 0xFFFFFFFF),
             scheme("six", 0xFFE8FF67, none, 0xFF691EEC, none, none, none, 0xFFFFFFFF),
             scheme("eight", 0xFFC2F8FF, none, 0xFF5038EB, none, none, none, 0xFFFFFFFF),
             scheme("nine", 0xFFCBFFA3, 0xFFCBFFA3, 0xFF930A2A, 0xFF2D5639, 0xFFCBDB70, none, 0xFFFFFFFF),
             scheme("ten", 0xFFFFFFFF, 0xFF000000, 0xFF381566, 0xFFCB8FE9, 0xFFE29D73, none, 0xFFFFFFFF),
             scheme("eleven", 0xFFAEF4E9, 0xFFAEF4E9, 0xFF3949D9, 0xFFA8473A, none, none, 0xFFFFFFFF),
         },
         "fourth", KeycapLook::info},
    };
  }();
  return templates;
}

const KeyThemeTemplate* findKeystrokeTemplate(const std::string& name) {
  for (const auto& t : keystrokeTemplates())
    if (t.name == name) return &t;
  return nullptr;
}

const KeyThemeTemplate& keystrokeTemplateOrDefault(const std::string& name) {
  const KeyThemeTemplate* found = findKeystrokeTemplate(name);
  return found ? *found : keystrokeTemplates().front();
}
