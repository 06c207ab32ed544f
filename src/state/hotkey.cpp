#include "state/hotkey.h"

#include "core/modifier_keys.h"
#include "state/key_state.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Removes every key of `group` from `held`; false when none of them was there.
bool takeAll(std::vector<KeyCode>& held, std::span<const KeyCode> group) {
  const auto removed = std::erase_if(held, [&](KeyCode k) { return std::ranges::find(group, k) != group.end(); });
  return removed > 0;
}

}  // namespace

std::optional<Hotkey> handleHotkey(Key key, const KeyState& state, const CacheState& cacheState) {
  // Keys released within the release delay do not count as held.
  std::vector<KeyCode> heldModifiers;
  bool otherKeyHeld = false;
  for (const auto& [k, time] : state.keySignal.value().entries()) {
    if (state.keyTimers.contains(k)) continue;
    if (isModifierKey(k))
      heldModifiers.push_back(k.code);
    else
      otherKeyHeld = true;
  }
  // Keys held while typing is private are not in the key map but count all the same.
  for (const Key k : state.privateHeldKeys) {
    if (isModifierKey(k))
      heldModifiers.push_back(k.code);
    else
      otherKeyHeld = true;
  }
  // A key already held (a repeated press) is among the other keys, so a repeat never triggers.
  if (heldModifiers.empty() || otherKeyHeld) return std::nullopt;
  if (!takeAll(heldModifiers, controlKeys)) return std::nullopt;
  if (!takeAll(heldModifiers, shiftKeys)) return std::nullopt;
  if (!takeAll(heldModifiers, altKeys)) return std::nullopt;
  if (!heldModifiers.empty()) return std::nullopt;  // a Meta key is down as well

  // A letter of a layout without N and K (Cyrillic, Greek) counts by its place, as on the US
  // keyboard: the shortcut stays where the user's other layouts have it.
  if (key.code == KeyCode::KeyN && cacheState.show_cursor_shortcut) return Hotkey::cursor;
  if (key.code == KeyCode::KeyK && cacheState.show_keystrokes_shortcut) return Hotkey::keystroke;
  return std::nullopt;
}
