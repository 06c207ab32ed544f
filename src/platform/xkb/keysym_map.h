#pragma once
// The key that a keysym of the current layout stands for.

#include "core/key_code.h"

#include <optional>

// The table key for an X keysym, or nothing when no key of the table corresponds to it.
std::optional<KeyCode> keyCodeFromKeysym(unsigned long keysym);

// The key at the place of an X keycode (evdev numbering) on a US keyboard.
std::optional<KeyCode> usKeyAtKeycode(int keycode);

// The character a keysym types, with a dead key's accent for a dead key; 0 for a keysym that
// types nothing (function, modifier and control keys).
char32_t characterOfKeysym(unsigned long keysym);

// The key that X keycode `keycode` is, given the keysym that the layout in force gives it
// unshifted: the table key when that keysym (or its character) is one, else the character
// typed at the keycode's US place, else the US key of the keycode itself. Nothing only for a
// keycode that types nothing and has no US key.
std::optional<Key> keyFromLayout(unsigned long unshiftedKeysym, int keycode);
