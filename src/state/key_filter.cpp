#include "state/key_filter.h"

#include "core/modifier_keys.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using K = KeyCode;

// The keys that type text on their own (or with Shift or AltGr): letters, digits, punctuation, Space
// and the numeric keypad's digits and signs. A character that the label table lacks types text too.
constexpr std::array textKeys = {
    K::KeyA,          K::KeyB,           K::KeyC,        K::KeyD,           K::KeyE,           K::KeyF,
    K::KeyG,          K::KeyH,           K::KeyI,        K::KeyJ,           K::KeyK,           K::KeyL,
    K::KeyM,          K::KeyN,           K::KeyO,        K::KeyP,           K::KeyQ,           K::KeyR,
    K::KeyS,          K::KeyT,           K::KeyU,        K::KeyV,           K::KeyW,           K::KeyX,
    K::KeyY,          K::KeyZ,           K::Digit0,      K::Digit1,         K::Digit2,         K::Digit3,
    K::Digit4,        K::Digit5,         K::Digit6,      K::Digit7,         K::Digit8,         K::Digit9,
    K::Minus,         K::Equal,          K::BracketLeft, K::BracketRight,   K::Semicolon,      K::Quote,
    K::Backquote,     K::Comma,          K::Period,      K::Slash,          K::Backslash,      K::IntlBackslash,
    K::IntlYen,       K::IntlRo,         K::Space,       K::Numpad0,        K::Numpad1,        K::Numpad2,
    K::Numpad3,       K::Numpad4,        K::Numpad5,     K::Numpad6,        K::Numpad7,        K::Numpad8,
    K::Numpad9,       K::NumpadMultiply, K::NumpadAdd,   K::NumpadSubtract, K::NumpadDecimal,  K::NumpadDivide,
    K::NumpadComma,   K::NumpadEqual};

template <std::size_t N>
bool among(const std::array<KeyCode, N>& keys, Key key) {
  return !key.isCharacter() && std::ranges::find(keys, key.code) != keys.end();
}

bool isAltGraph(Key, bool altGraph) { return altGraph; }
bool isShortcutModifier(Key key, bool) { return among(controlKeys, key) || among(altKeys, key) || among(metaKeys, key); }
bool isShift(Key key, bool) { return among(shiftKeys, key); }
bool typesText(Key key, bool) { return key.isCharacter() || among(textKeys, key); }
bool anyKey(Key, bool) { return true; }

struct ShortcutRow {
  bool (*matches)(Key key, bool altGraph);
  ShortcutRule rule;
};

// "Shortcuts only", one row per kind of key; the first row that matches decides.
constexpr ShortcutRow shortcutRows[] = {
    // AltGr chooses characters (@ on Q in German): it counts as no shortcut modifier, like Shift.
    {isAltGraph, ShortcutRule::besideShownKey},
    // Control, Alt and Meta show as soon as they are pressed: a shortcut is on its way.
    {isShortcutModifier, ShortcutRule::always},
    // Shift alone types capitals; beside a shown key it is part of the shortcut (Control + Shift + T,
    // Shift + Tab).
    {isShift, ShortcutRule::besideShownKey},
    // Letters, digits, punctuation and Space, also with Shift or AltGr, are typing.
    {typesText, ShortcutRule::withShortcutModifier},
    // Every other key cannot be typed as text: Escape, Tab, Enter, Backspace, Delete, Insert, Home,
    // End, Page Up and Down, the arrows, F1 to F24, Print Screen, media, volume and browser keys,
    // lock keys, and mouse clicks.
    {anyKey, ShortcutRule::always},
};

}  // namespace

KeystrokeFilter keystrokeFilterOf(const CacheState& settings) {
  return settings.keystroke_filter == keystrokeFilterShortcuts ? KeystrokeFilter::shortcuts : KeystrokeFilter::all;
}

ShortcutRule shortcutRuleOf(Key key, bool altGraph) {
  for (const ShortcutRow& row : shortcutRows)
    if (row.matches(key, altGraph)) return row.rule;
  return ShortcutRule::always;
}

KeyMap bandKeys(const KeyMap& keys, KeystrokeFilter filter) {
  if (filter == KeystrokeFilter::all) return keys;
  auto shows = [&](const KeyMap::Entry& entry, bool besideShown) {
    const KeyPress press = keys.pressOf(entry.first);
    switch (shortcutRuleOf(entry.first, press.altGraph)) {
      case ShortcutRule::always:
        return true;
      case ShortcutRule::withShortcutModifier:
        return press.withShortcutModifier;
      case ShortcutRule::besideShownKey:
        return besideShown;
    }
    return true;
  };
  const bool anyShown = std::ranges::any_of(keys.entries(), [&](const auto& e) { return shows(e, false); });
  KeyMap out;
  for (const auto& entry : keys.entries())
    if (shows(entry, anyShown)) out.put(entry.first, entry.second, keys.pressOf(entry.first));
  return out;
}
