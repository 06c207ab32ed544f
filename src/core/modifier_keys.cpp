#include "core/modifier_keys.h"

#include <algorithm>

bool isModifierKey(KeyCode key) { return std::ranges::find(modifierKeys, key) != modifierKeys.end(); }

bool isFadingModifierKey(KeyCode key) { return std::ranges::find(fadingModifierKeys, key) != fadingModifierKeys.end(); }
