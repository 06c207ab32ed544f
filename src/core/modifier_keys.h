#pragma once
// The modifier keys: which keys count as modifiers, and their groups by kind.

#include "core/key_code.h"

#include <array>
#include <span>

inline constexpr std::array<KeyCode, 3> controlKeys = {KeyCode::Control, KeyCode::ControlLeft, KeyCode::ControlRight};
inline constexpr std::array<KeyCode, 3> shiftKeys = {KeyCode::Shift, KeyCode::ShiftLeft, KeyCode::ShiftRight};
inline constexpr std::array<KeyCode, 3> altKeys = {KeyCode::Alt, KeyCode::AltLeft, KeyCode::AltRight};
inline constexpr std::array<KeyCode, 3> metaKeys = {KeyCode::Meta, KeyCode::MetaLeft, KeyCode::MetaRight};

inline constexpr std::array<KeyCode, 12> modifierKeys = {KeyCode::Shift,   KeyCode::ShiftLeft,   KeyCode::ShiftRight,
                                                         KeyCode::Alt,     KeyCode::AltLeft,     KeyCode::AltRight,
                                                         KeyCode::Control, KeyCode::ControlLeft, KeyCode::ControlRight,
                                                         KeyCode::Meta,    KeyCode::MetaLeft,    KeyCode::MetaRight};

// Released modifiers that a new modifier press removes at once (side-less Meta is not one).
inline constexpr std::array<KeyCode, 11> fadingModifierKeys = {
    KeyCode::Control,      KeyCode::Shift,     KeyCode::Alt,        KeyCode::ControlLeft,
    KeyCode::ControlRight, KeyCode::ShiftLeft, KeyCode::ShiftRight, KeyCode::AltLeft,
    KeyCode::AltRight,     KeyCode::MetaRight, KeyCode::MetaLeft};

// A character that the label table lacks is never a modifier.
bool isModifierKey(Key key);
bool isFadingModifierKey(Key key);
