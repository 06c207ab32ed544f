#pragma once
// Keycap colour schemes and keycap templates, with the built-in catalogue.

#include "core/json.h"

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Argb = std::uint32_t;
using OptionalArgb = std::optional<Argb>;

// A keycap colour scheme. Two schemes count as the same choice when their ids are equal.
struct KeyThemeScheme {
  std::string id;
  Argb textColor = 0;
  OptionalArgb modifierKeyTextColor;
  OptionalArgb key;
  OptionalArgb modifierKey;
  OptionalArgb modifierShadow;
  OptionalArgb shadow;
  Argb window = 0;

  // The map form: eight members in a fixed order, absent colours as explicit nulls.
  Json toJson() const;
  // Reads the map form; throws JsonTypeError for a member of the wrong type.
  static KeyThemeScheme fromJson(const Json& map);

  struct Changes {
    OptionalArgb textColor, modifierKeyTextColor, key, modifierKey, modifierShadow, shadow, window;
  };
  // A copy with the given colours replaced; its id is always "custom".
  KeyThemeScheme copyWith(const Changes& changes) const;

  // Field-wise equality (used to tell whether a stored record changed).
  bool operator==(const KeyThemeScheme&) const = default;
};

// How a template's keycaps are drawn: each has a painter of its own in the keystroke overlay.
enum class KeycapLook { standard, laptop, magicBoard, grKey, shadow, rounded, info };

struct KeyThemeTemplate {
  std::string name;  // as the settings store it
  std::vector<KeyThemeScheme> schemes;
  std::string defaultSchemeId;
  KeycapLook look;

  const KeyThemeScheme& defaultScheme() const;
};

// The nine shared schemes, in display order.
const std::vector<KeyThemeScheme>& defaultSchemes();
// The seven templates in display order.
const std::vector<KeyThemeTemplate>& keystrokeTemplates();
// The template with that exact name, or nullptr.
const KeyThemeTemplate* findKeystrokeTemplate(const std::string& name);
// The template with that name, or "Default" (the first) for a name that none has.
const KeyThemeTemplate& keystrokeTemplateOrDefault(const std::string& name);

inline QColor toQColor(Argb argb) { return QColor::fromRgba(argb); }
