#pragma once
// The logical identity of a key as the keyboard hook delivers it.
// TAPPORA_KEYS lists every key with its display label (nullptr: the key has no label).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#define TAPPORA_KEYS(X) \
  X(Escape, "Escape") \
  X(Cancel, "Cancel") \
  X(Backspace, "Backspace") \
  X(Tab, "Tab") \
  X(Clear, "Clear") \
  X(Enter, "Enter") \
  X(Pause, "Pause") \
  X(CapsLock, "Caps Lock") \
  X(Lang1, "Lang1") \
  X(Lang2, "Lang2") \
  X(JunjaMode, "Junja Mode") \
  X(FinalMode, "Final Mode") \
  X(KanjiMode, "Kanji Mode") \
  X(Convert, "Convert") \
  X(Accept, "Accept") \
  X(ModeChange, "Mode Change") \
  X(Space, "Space") \
  X(PageUp, "Page Up") \
  X(PageDown, "Page Down") \
  X(End, "End") \
  X(Home, "Home") \
  X(ArrowLeft, "Arrow Left") \
  X(ArrowUp, "Arrow Up") \
  X(ArrowRight, "Arrow Right") \
  X(ArrowDown, "Arrow Down") \
  X(Select, "Select") \
  X(Print, "Print") \
  X(Execute, "Execute") \
  X(PrintScreen, "Print Screen") \
  X(Insert, "Insert") \
  X(Delete, "Delete") \
  X(Help, "Help") \
  X(KeyA, "A") \
  X(KeyB, "B") \
  X(KeyC, "C") \
  X(KeyD, "D") \
  X(KeyE, "E") \
  X(KeyF, "F") \
  X(KeyG, "G") \
  X(KeyH, "H") \
  X(KeyI, "I") \
  X(KeyJ, "J") \
  X(KeyK, "K") \
  X(KeyL, "L") \
  X(KeyM, "M") \
  X(KeyN, "N") \
  X(KeyO, "O") \
  X(KeyP, "P") \
  X(KeyQ, "Q") \
  X(KeyR, "R") \
  X(KeyS, "S") \
  X(KeyT, "T") \
  X(KeyU, "U") \
  X(KeyV, "V") \
  X(KeyW, "W") \
  X(KeyX, "X") \
  X(KeyY, "Y") \
  X(KeyZ, "Z") \
  X(F1, "F1") \
  X(F2, "F2") \
  X(F3, "F3") \
  X(F4, "F4") \
  X(F5, "F5") \
  X(F6, "F6") \
  X(F7, "F7") \
  X(F8, "F8") \
  X(F9, "F9") \
  X(F10, "F10") \
  X(F11, "F11") \
  X(F12, "F12") \
  X(F13, "F13") \
  X(F14, "F14") \
  X(F15, "F15") \
  X(F16, "F16") \
  X(F17, "F17") \
  X(F18, "F18") \
  X(F19, "F19") \
  X(F20, "F20") \
  X(F21, "F21") \
  X(F22, "F22") \
  X(F23, "F23") \
  X(F24, "F24") \
  X(ContextMenu, "Context Menu") \
  X(Sleep, "Sleep") \
  X(Numpad0, "Numpad 0") \
  X(Numpad1, "Numpad 1") \
  X(Numpad2, "Numpad 2") \
  X(Numpad3, "Numpad 3") \
  X(Numpad4, "Numpad 4") \
  X(Numpad5, "Numpad 5") \
  X(Numpad6, "Numpad 6") \
  X(Numpad7, "Numpad 7") \
  X(Numpad8, "Numpad 8") \
  X(Numpad9, "Numpad 9") \
  X(NumpadEqual, "Numpad Equal") \
  X(NumLock, "Num Lock") \
  X(ScrollLock, "Scroll Lock") \
  X(BrowserBack, "Browser Back") \
  X(BrowserForward, "Browser Forward") \
  X(BrowserRefresh, "Browser Refresh") \
  X(BrowserStop, "Browser Stop") \
  X(BrowserSearch, "Browser Search") \
  X(BrowserFavorites, "Browser Favorites") \
  X(BrowserHome, "Browser Home") \
  X(VolumeMute, "Volume Mute") \
  X(VolumeDown, "Volume Down") \
  X(VolumeUp, "Volume Up") \
  X(MediaStop, "Media Stop") \
  X(MediaPlayPause, "Media Play Pause") \
  X(MediaFastForward, "Media Fast Forward") \
  X(MediaRewind, "Media Rewind") \
  X(MediaTrackNext, "Media Track Next") \
  X(MediaTrackPrevious, "Media Track Previous") \
  X(MediaPlay, "Media Play") \
  X(MediaPause, "Media Pause") \
  X(LaunchMail, "Launch Mail") \
  X(GameButton8, "Game Button 8") \
  X(GameButton9, "Game Button 9") \
  X(GameButton10, "Game Button 10") \
  X(GameButton11, "Game Button 11") \
  X(GameButton12, "Game Button 12") \
  X(GameButton13, "Game Button 13") \
  X(GameButton14, "Game Button 14") \
  X(GameButton15, "Game Button 15") \
  X(GameButton16, "Game Button 16") \
  X(Attn, "Attn") \
  X(Play, "Play") \
  X(IntlBackslash, "Intl Backslash") \
  X(Fn, "Fn") \
  X(IntlYen, "Intl Yen") \
  X(IntlRo, "Intl Ro") \
  X(BrightnessDown, "Brightness Down") \
  X(BrightnessUp, "Brightness Up") \
  X(ShiftLeft, "Shift") \
  X(ShiftRight, "Shift Right") \
  X(ControlLeft, "Control Left") \
  X(ControlRight, "Control Right") \
  X(AltLeft, "Alt Left") \
  X(AltRight, "Alt Right") \
  X(MetaLeft, "Meta Left") \
  X(MetaRight, "Meta Right") \
  X(Digit0, "0") \
  X(Digit1, "1") \
  X(Digit2, "2") \
  X(Digit3, "3") \
  X(Digit4, "4") \
  X(Digit5, "5") \
  X(Digit6, "6") \
  X(Digit7, "7") \
  X(Digit8, "8") \
  X(Digit9, "9") \
  X(NumpadMultiply, "Multiply") \
  X(NumpadAdd, "Add") \
  X(NumpadComma, "Comma") \
  X(NumpadSubtract, "Subtract") \
  X(NumpadDecimal, "Decimal") \
  X(NumpadDivide, "Divide") \
  X(BracketLeft, "[") \
  X(BracketRight, "]") \
  X(Semicolon, ";") \
  X(Equal, "=") \
  X(Comma, ",") \
  X(Minus, "-") \
  X(Period, ".") \
  X(Slash, "/") \
  X(Backslash, "\\") \
  X(Quote, "'") \
  X(Backquote, "`") \
  X(Shift, nullptr) \
  X(Control, nullptr) \
  X(Alt, nullptr) \
  X(Meta, nullptr) \
  X(NumpadEnter, "Enter") \
  X(MouseLeft, "Left click") \
  X(MouseRight, "Right click") \
  X(MouseMiddle, "Middle click")

enum class KeyCode : std::uint16_t {
#define TAPPORA_KEY_ENUM(name, label) name,
  TAPPORA_KEYS(TAPPORA_KEY_ENUM)
#undef TAPPORA_KEY_ENUM
};

// Number of keys in the enumeration.
inline constexpr int keyCodeCount = 0
#define TAPPORA_KEY_COUNT(name, label) +1
    TAPPORA_KEYS(TAPPORA_KEY_COUNT)
#undef TAPPORA_KEY_COUNT
    ;

// The mouse buttons, which the band shows as keycaps after the held modifiers when asked to.
constexpr bool isMouseButtonKey(KeyCode key) {
  return key == KeyCode::MouseLeft || key == KeyCode::MouseRight || key == KeyCode::MouseMiddle;
}

// The enumerator's own name ("ControlLeft"), for diagnostics and tests.
std::string_view keyCodeName(KeyCode key);
// The key whose enumerator is named `name`, if any.
std::optional<KeyCode> keyCodeFromName(std::string_view name);

template <>
struct std::hash<KeyCode> {
  std::size_t operator()(KeyCode k) const noexcept { return static_cast<std::size_t>(k); }
};

// A key as the overlay shows and sounds it: a key of the table above, or a character that the
// table lacks (Ж, ö, é, #, a dead key's accent). Such a character keeps the key that sits at the
// same place on a US keyboard as its `code`, which gives it its sound.
struct Key {
  KeyCode code;
  char32_t character = 0;  // 0 for a key of the table

  constexpr Key(KeyCode tableKey) : code(tableKey) {}  // a key of the table is a Key as it is
  // `c` typed on the key at the place of `usKey`.
  static constexpr Key typed(char32_t c, KeyCode usKey) {
    Key k(usKey);
    k.character = c;
    return k;
  }
  constexpr bool isCharacter() const { return character != 0; }
  bool operator==(const Key&) const = default;
};

// "KeyA", or for a character the table lacks "U+00F6@Semicolon", for diagnostics and tests.
std::string keyName(Key key);
// The key that keyName() names, if any.
std::optional<Key> keyFromName(std::string_view name);

template <>
struct std::hash<Key> {
  std::size_t operator()(Key k) const noexcept { return static_cast<std::size_t>(k.code) ^ (std::size_t(k.character) << 16); }
};
