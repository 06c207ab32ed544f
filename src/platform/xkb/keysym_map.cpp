#include "platform/xkb/keysym_map.h"

#include <unordered_map>
#include <utility>

// X's own KeyCode typedef would clash with ours: rename it while its headers are read.
#define KeyCode XKeyCode
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#undef KeyCode

#include <xkbcommon/xkbcommon.h>

namespace {

using K = KeyCode;

// The loops below rely on these runs being contiguous in the enumeration.
static_assert(static_cast<int>(K::KeyZ) - static_cast<int>(K::KeyA) == 25);
static_assert(static_cast<int>(K::Digit9) - static_cast<int>(K::Digit0) == 9);
static_assert(static_cast<int>(K::F24) - static_cast<int>(K::F1) == 23);

std::unordered_map<unsigned long, KeyCode> buildTable() {
  std::unordered_map<unsigned long, KeyCode> t;
  const std::pair<unsigned long, KeyCode> fixed[] = {
      // Editing, whitespace and control keys.
      {XK_Escape, K::Escape},
      {XK_Cancel, K::Cancel},
      {XK_BackSpace, K::Backspace},
      {XK_Tab, K::Tab},
      {XK_ISO_Left_Tab, K::Tab},
      {XK_Clear, K::Clear},
      {XK_Return, K::Enter},
      {XK_Pause, K::Pause},
      {XK_Break, K::Pause},
      {XK_Caps_Lock, K::CapsLock},
      {XK_space, K::Space},
      {XK_Insert, K::Insert},
      {XK_Delete, K::Delete},
      {XK_Help, K::Help},
      {XK_Select, K::Select},
      {XK_Execute, K::Execute},
      {XK_Print, K::PrintScreen},
      {XK_Sys_Req, K::PrintScreen},
      {XK_Menu, K::ContextMenu},
      {XK_Num_Lock, K::NumLock},
      {XK_Scroll_Lock, K::ScrollLock},
      // Input methods and language keys.
      {XK_Hangul, K::Lang1},
      {XK_Hiragana_Katakana, K::Lang1},
      {XK_Hangul_Hanja, K::Lang2},
      {XK_Hangul_Jeonja, K::JunjaMode},
      {XK_Hangul_End, K::FinalMode},
      {XK_Kanji, K::KanjiMode},
      {XK_Henkan_Mode, K::Convert},
      {XK_Mode_switch, K::ModeChange},
      // Navigation.
      {XK_Prior, K::PageUp},
      {XK_Next, K::PageDown},
      {XK_End, K::End},
      {XK_Home, K::Home},
      {XK_Left, K::ArrowLeft},
      {XK_Up, K::ArrowUp},
      {XK_Right, K::ArrowRight},
      {XK_Down, K::ArrowDown},
      // Modifiers. AltGr reports itself as ISO_Level3_Shift on most layouts.
      {XK_Shift_L, K::ShiftLeft},
      {XK_Shift_R, K::ShiftRight},
      {XK_Control_L, K::ControlLeft},
      {XK_Control_R, K::ControlRight},
      {XK_Alt_L, K::AltLeft},
      {XK_Alt_R, K::AltRight},
      {XK_ISO_Level3_Shift, K::AltRight},
      {XK_Super_L, K::MetaLeft},
      {XK_Super_R, K::MetaRight},
      {XK_Meta_L, K::MetaLeft},
      {XK_Meta_R, K::MetaRight},
      // Numeric keypad, with NumLock on (digits) and off (navigation) alike.
      {XK_KP_0, K::Numpad0},
      {XK_KP_1, K::Numpad1},
      {XK_KP_2, K::Numpad2},
      {XK_KP_3, K::Numpad3},
      {XK_KP_4, K::Numpad4},
      {XK_KP_5, K::Numpad5},
      {XK_KP_6, K::Numpad6},
      {XK_KP_7, K::Numpad7},
      {XK_KP_8, K::Numpad8},
      {XK_KP_9, K::Numpad9},
      {XK_KP_Insert, K::Numpad0},
      {XK_KP_End, K::Numpad1},
      {XK_KP_Down, K::Numpad2},
      {XK_KP_Next, K::Numpad3},
      {XK_KP_Left, K::Numpad4},
      {XK_KP_Begin, K::Numpad5},
      {XK_KP_Right, K::Numpad6},
      {XK_KP_Home, K::Numpad7},
      {XK_KP_Up, K::Numpad8},
      {XK_KP_Prior, K::Numpad9},
      {XK_KP_Delete, K::NumpadDecimal},
      {XK_KP_Decimal, K::NumpadDecimal},
      {XK_KP_Separator, K::NumpadComma},
      {XK_KP_Multiply, K::NumpadMultiply},
      {XK_KP_Add, K::NumpadAdd},
      {XK_KP_Subtract, K::NumpadSubtract},
      {XK_KP_Divide, K::NumpadDivide},
      {XK_KP_Equal, K::NumpadEqual},
      {XK_KP_Enter, K::NumpadEnter},
      {XK_KP_Space, K::Space},
      {XK_KP_Tab, K::Tab},
      // Punctuation, by the unshifted symbol of the layout in force.
      {XK_bracketleft, K::BracketLeft},
      {XK_bracketright, K::BracketRight},
      {XK_semicolon, K::Semicolon},
      {XK_equal, K::Equal},
      {XK_comma, K::Comma},
      {XK_minus, K::Minus},
      {XK_period, K::Period},
      {XK_slash, K::Slash},
      {XK_backslash, K::Backslash},
      {XK_apostrophe, K::Quote},
      {XK_grave, K::Backquote},
      {XK_less, K::IntlBackslash},
      {XK_yen, K::IntlYen},
      // Media, volume, browser and system keys.
      {XF86XK_AudioMute, K::VolumeMute},
      {XF86XK_AudioLowerVolume, K::VolumeDown},
      {XF86XK_AudioRaiseVolume, K::VolumeUp},
      {XF86XK_AudioStop, K::MediaStop},
      {XF86XK_AudioPlay, K::MediaPlayPause},
      {XF86XK_AudioPause, K::MediaPause},
      {XF86XK_AudioForward, K::MediaFastForward},
      {XF86XK_AudioRewind, K::MediaRewind},
      {XF86XK_AudioNext, K::MediaTrackNext},
      {XF86XK_AudioPrev, K::MediaTrackPrevious},
      {XF86XK_Back, K::BrowserBack},
      {XF86XK_Forward, K::BrowserForward},
      {XF86XK_Refresh, K::BrowserRefresh},
      {XF86XK_Reload, K::BrowserRefresh},
      {XF86XK_Stop, K::BrowserStop},
      {XF86XK_Search, K::BrowserSearch},
      {XF86XK_Favorites, K::BrowserFavorites},
      {XF86XK_HomePage, K::BrowserHome},
      {XF86XK_Mail, K::LaunchMail},
      {XF86XK_Sleep, K::Sleep},
      {XF86XK_MonBrightnessDown, K::BrightnessDown},
      {XF86XK_MonBrightnessUp, K::BrightnessUp},
      {0x100811D0, K::Fn},  // XF86Fn (its header macro is not usable outside the header)
  };
  for (const auto& [sym, key] : fixed) t.emplace(sym, key);

  for (int i = 0; i < 26; ++i) {
    const auto key = static_cast<KeyCode>(static_cast<int>(K::KeyA) + i);
    t.emplace(XK_a + i, key);
    t.emplace(XK_A + i, key);
  }
  for (int i = 0; i < 10; ++i) t.emplace(XK_0 + i, static_cast<KeyCode>(static_cast<int>(K::Digit0) + i));
  for (int i = 0; i < 24; ++i) t.emplace(XK_F1 + i, static_cast<KeyCode>(static_cast<int>(K::F1) + i));
  return t;
}

// Evdev keycodes (the kernel's key numbers plus 8) of the keys of a US pc105 keyboard.
std::unordered_map<int, KeyCode> buildUsPlaces() {
  std::unordered_map<int, KeyCode> t = {
      {9, K::Escape},
      {20, K::Minus},
      {21, K::Equal},
      {22, K::Backspace},
      {23, K::Tab},
      {34, K::BracketLeft},
      {35, K::BracketRight},
      {36, K::Enter},
      {37, K::ControlLeft},
      {47, K::Semicolon},
      {48, K::Quote},
      {49, K::Backquote},
      {50, K::ShiftLeft},
      {51, K::Backslash},
      {59, K::Comma},
      {60, K::Period},
      {61, K::Slash},
      {62, K::ShiftRight},
      {63, K::NumpadMultiply},
      {64, K::AltLeft},
      {65, K::Space},
      {66, K::CapsLock},
      {77, K::NumLock},
      {78, K::ScrollLock},
      {79, K::Numpad7},
      {80, K::Numpad8},
      {81, K::Numpad9},
      {82, K::NumpadSubtract},
      {83, K::Numpad4},
      {84, K::Numpad5},
      {85, K::Numpad6},
      {86, K::NumpadAdd},
      {87, K::Numpad1},
      {88, K::Numpad2},
      {89, K::Numpad3},
      {90, K::Numpad0},
      {91, K::NumpadDecimal},
      {94, K::IntlBackslash},
      {95, K::F11},
      {96, K::F12},
      {97, K::IntlRo},
      {104, K::NumpadEnter},
      {105, K::ControlRight},
      {106, K::NumpadDivide},
      {107, K::PrintScreen},
      {108, K::AltRight},
      {110, K::Home},
      {111, K::ArrowUp},
      {112, K::PageUp},
      {113, K::ArrowLeft},
      {114, K::ArrowRight},
      {115, K::End},
      {116, K::ArrowDown},
      {117, K::PageDown},
      {118, K::Insert},
      {119, K::Delete},
      {125, K::NumpadEqual},
      {127, K::Pause},
      {129, K::NumpadComma},
      {132, K::IntlYen},
      {133, K::MetaLeft},
      {134, K::MetaRight},
      {135, K::ContextMenu},
  };
  // Digits 1 to 9 and 0, the three letter rows and F1 to F10 lie on runs of keycodes.
  for (int i = 0; i < 9; ++i) t.emplace(10 + i, static_cast<KeyCode>(static_cast<int>(K::Digit1) + i));
  t.emplace(19, K::Digit0);
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int rowStart[] = {24, 38, 52};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      t.emplace(rowStart[r] + i, static_cast<KeyCode>(static_cast<int>(K::KeyA) + (rows[r][i] - 'A')));
  for (int i = 0; i < 10; ++i) t.emplace(67 + i, static_cast<KeyCode>(static_cast<int>(K::F1) + i));
  return t;
}

// The spacing accent that a dead key puts on the next letter.
char32_t deadKeyAccent(unsigned long keysym) {
  switch (keysym) {
    case XK_dead_grave:
      return U'`';
    case XK_dead_acute:
      return U'\u00B4';
    case XK_dead_circumflex:
      return U'^';
    case XK_dead_tilde:
      return U'~';
    case XK_dead_macron:
      return U'\u00AF';
    case XK_dead_breve:
      return U'\u02D8';
    case XK_dead_abovedot:
      return U'\u02D9';
    case XK_dead_diaeresis:
      return U'\u00A8';
    case XK_dead_abovering:
      return U'\u02DA';
    case XK_dead_doubleacute:
      return U'\u02DD';
    case XK_dead_caron:
      return U'\u02C7';
    case XK_dead_cedilla:
      return U'\u00B8';
    case XK_dead_ogonek:
      return U'\u02DB';
    case XK_dead_iota:
      return U'\u037A';
    case XK_dead_semivoiced_sound:
      return U'\u309C';
    case XK_dead_voiced_sound:
      return U'\u309B';
    default:
      return 0;
  }
}

}  // namespace

std::optional<KeyCode> usKeyAtKeycode(int keycode) {
  static const auto places = buildUsPlaces();
  if (auto it = places.find(keycode); it != places.end()) return it->second;
  return std::nullopt;
}

char32_t characterOfKeysym(unsigned long keysym) {
  if (const char32_t accent = deadKeyAccent(keysym)) return accent;
  const char32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
  // Control characters (BackSpace, Return, Escape, Delete) and spaces are keys, not characters.
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return 0;
  return c;
}

std::optional<Key> keyFromLayout(unsigned long unshiftedKeysym, int keycode) {
  if (auto key = keyCodeFromKeysym(unshiftedKeysym)) return Key(*key);
  const char32_t c = characterOfKeysym(unshiftedKeysym);
  // A dead grave is the backquote key of the table; Latin-1 keysyms are their own code points.
  if (c != 0 && c < 0x100)
    if (auto key = keyCodeFromKeysym(c)) return Key(*key);
  const std::optional<KeyCode> usKey = usKeyAtKeycode(keycode);
  if (!usKey) return std::nullopt;
  if (c != 0) return Key::typed(c, *usKey);
  return Key(*usKey);
}

std::optional<KeyCode> keyCodeFromKeysym(unsigned long keysym) {
  static const auto table = buildTable();
  if (auto it = table.find(keysym); it != table.end()) return it->second;
  return std::nullopt;
}
