#pragma once
// The key that a keysym of the current layout stands for.

#include "core/key_code.h"

#include <optional>

// The key for an X keysym, or nothing when no key of ours corresponds to it.
std::optional<KeyCode> keyCodeFromKeysym(unsigned long keysym);
