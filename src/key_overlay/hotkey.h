#pragma once
// The two global shortcuts: Control + Shift + Alt + N toggles the cursor highlight and
// Control + Shift + Alt + K the keystroke display, through the settings window.

#include "cache.h"
#include "core/key_code.h"

struct KeyState;
class WindowMessenger;

// Checks the key just pressed against the shortcuts, with `state` as it was before this press.
// A match prints its console line and sends its message to the settings window (not awaited;
// a failed send is reported on the console).
void handleHotkey(Key key, const KeyState& state, const CacheState& cacheState, WindowMessenger& sender);
