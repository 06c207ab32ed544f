#include "core/modifier_keys.h"

#include <algorithm>

bool isModifierKey(Key key) { return std::ranges::find(modifierKeys, key) != modifierKeys.end(); }

bool isFadingModifierKey(Key key) { return std::ranges::find(fadingModifierKeys, key) != fadingModifierKeys.end(); }
