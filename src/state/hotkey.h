#pragma once
// The two global shortcuts: Control + Shift + Alt + N toggles the cursor highlight and
// Control + Shift + Alt + K the keystroke display, through the settings window.

#include "cache.h"
#include "core/key_code.h"

#include <optional>

struct KeyState;

enum class Hotkey { cursor, keystroke };

// Checks the key just pressed against the shortcuts, with `state` as it was before this press:
// the shortcut that the press completes and that the settings leave switched on, if any.
std::optional<Hotkey> handleHotkey(Key key, const KeyState& state, const CacheState& cacheState);
