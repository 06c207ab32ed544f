#include "key_overlay/hotkey.h"

#include "core/async.h"
#include "platform/multi_window.h"
#include "state/key_state.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Sends without holding up the key handling; a failed send ends as a console line.
void sendToSettings(WindowMessenger& sender, const std::string& method) {
  fireAndForget(sender.invokeMethod(settingsWindowId, method), "Sending " + method + " failed");
}

// Removes every key of `group` from `held`; false when none of them was there.
bool takeAll(std::vector<KeyCode>& held, std::initializer_list<KeyCode> group) {
  const auto removed = std::erase_if(held, [&](KeyCode k) { return std::ranges::find(group, k) != group.end(); });
  return removed > 0;
}

}  // namespace

void handleHotkey(Key key, const KeyState& state, const CacheState& cacheState, WindowMessenger& sender) {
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
  // A key already held (a repeated press) is among the other keys, so a repeat never triggers.
  if (heldModifiers.empty() || otherKeyHeld) return;
  if (!takeAll(heldModifiers, {KeyCode::Control, KeyCode::ControlLeft, KeyCode::ControlRight})) return;
  if (!takeAll(heldModifiers, {KeyCode::Shift, KeyCode::ShiftLeft, KeyCode::ShiftRight})) return;
  if (!takeAll(heldModifiers, {KeyCode::Alt, KeyCode::AltLeft, KeyCode::AltRight})) return;
  if (!heldModifiers.empty()) return;  // a Meta key is down as well

  // A letter of a layout without N and K (Cyrillic, Greek) counts by its place, as on the US
  // keyboard: the shortcut stays where the user's other layouts have it.
  if (key.code == KeyCode::KeyN && cacheState.show_cursor_shortcut) {
    std::cout << "trigger hotkey cursor" << std::endl;
    sendToSettings(sender, "hotkey_cursor");
  }
  if (key.code == KeyCode::KeyK && cacheState.show_keystrokes_shortcut) {
    std::cout << "trigger hotkey keystroke" << std::endl;
    sendToSettings(sender, "hotkey_keystroke");
  }
}
