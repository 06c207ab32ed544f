#pragma once
// Which keys the band shows: every key, or with keystroke_filter "shortcuts" only the keys that
// complete a shortcut or cannot be typed as text. Sounds and the global shortcuts see every key.

#include "cache.h"
#include "state/key_map.h"

enum class KeystrokeFilter { all, shortcuts };

// The filter that the settings ask for; a value other than "shortcuts" shows every key.
KeystrokeFilter keystrokeFilterOf(const CacheState& settings);

// How a kind of key is shown when only shortcuts are.
enum class ShortcutRule {
  always,                // shows as soon as it is pressed
  withShortcutModifier,  // types text: shows only when pressed while Control, Alt or Meta is held
  besideShownKey,        // Shift and AltGr: shows only while another key of the band shows
};

// The rule for a key, from the one table of rules.
ShortcutRule shortcutRuleOf(Key key, bool altGraph);

// The part of `keys` that the band may show under `filter`, in the same order.
KeyMap bandKeys(const KeyMap& keys, KeystrokeFilter filter);
