#include "platform/x11/keysym_map.h"

#include <unordered_map>
#include <utility>

// X's own KeyCode typedef would clash with ours: rename it while its headers are read.
#define KeyCode XKeyCode
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#undef KeyCode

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
      {XK_plus, K::Equal},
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

}  // namespace

std::optional<KeyCode> keyCodeFromKeysym(unsigned long keysym) {
  static const auto table = buildTable();
  if (auto it = table.find(keysym); it != table.end()) return it->second;
  return std::nullopt;
}
