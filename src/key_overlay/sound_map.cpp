#include "key_overlay/sound_map.h"

#include <stdexcept>

namespace {

struct PackInfo {
  std::string_view name;
  std::string_view folder;
  std::string_view label;
};

constexpr std::array<PackInfo, 12> packs = {{
    {"cherrymxBlackAbs", "assets/sounds/cherrymx-black-abs", "CherryMX Black - ABS keycaps"},
    {"cherrymxBlackPbt", "assets/sounds/cherrymx-black-pbt", "CherryMX Black - PBT keycaps"},
    {"cherrymxBlueAbs", "assets/sounds/cherrymx-blue-abs", "CherryMX Blue - ABS keycaps"},
    {"cherrymxBluePbt", "assets/sounds/cherrymx-blue-pbt", "CherryMX Blue - PBT keycaps"},
    {"cherrymxBrownAbs", "assets/sounds/cherrymx-brown-abs", "CherryMX Brown - ABS keycaps"},
    {"cherrymxBrownPbt", "assets/sounds/cherrymx-brown-pbt", "CherryMX Brown - PBT keycaps"},
    {"cherrymxRedAbs", "assets/sounds/cherrymx-red-abs", "CherryMX Red - ABS keycaps"},
    {"cherrymxRedPbt", "assets/sounds/cherrymx-red-pbt", "CherryMX Red - PBT keycaps"},
    {"egCrystalPurple", "assets/sounds/eg-crystal-purple", "EG Crystal Purple"},
    {"egOreo", "assets/sounds/eg-oreo", "EG Oreo"},
    {"nkCream", "assets/sounds/nk-cream", "NK Cream (original by Vesk)"},
    {"toprePurpleHybridPbt", "assets/sounds/topre-purple-hybrid-pbt", "Topre Purple Hybrid - PBT keycaps"},
}};

}  // namespace

const std::array<SoundPaths, 12>& SoundPaths::values() {
  static const std::array<SoundPaths, 12> all = {
      cherrymxBlackAbs, cherrymxBlackPbt, cherrymxBlueAbs, cherrymxBluePbt, cherrymxBrownAbs, cherrymxBrownPbt,
      cherrymxRedAbs,   cherrymxRedPbt,   egCrystalPurple, egOreo,          nkCream,          toprePurpleHybridPbt};
  return all;
}

std::optional<SoundPaths> SoundPaths::fromPath(std::string_view configPath) {
  for (SoundPaths p : values())
    if (p.path() == configPath) return p;
  return std::nullopt;
}

std::string_view SoundPaths::folder() const { return packs.at(value_).folder; }
std::string_view SoundPaths::label() const { return packs.at(value_).label; }
std::string SoundPaths::path() const { return std::string(folder()) + "/config.json"; }
std::string_view SoundPaths::name() const { return packs.at(value_).name; }
std::string SoundPaths::toString() const { return "SoundPaths." + std::string(name()); }

KeyDefineType KeyDefineType::fromString(std::string_view text) {
  if (text == "single") return single;
  if (text == "multi") return multi;
  throw std::invalid_argument("Invalid key define type: " + std::string(text));
}

std::string_view KeyDefineType::name() const { return value_ == single ? "single" : "multi"; }
std::string KeyDefineType::toString() const { return "KeyDefineType." + std::string(name()); }

const std::vector<std::pair<KeyCode, int>>& keyToSoundIntEntries() {
  using K = KeyCode;
  static const std::vector<std::pair<KeyCode, int>> entries = {
      {K::Escape, 1},
      {K::F1, 59},
      {K::F2, 60},
      {K::F3, 61},
      {K::F4, 62},
      {K::F5, 63},
      {K::F6, 64},
      {K::F7, 65},
      {K::F8, 66},
      {K::F9, 67},
      {K::F10, 68},
      {K::F11, 87},
      {K::F12, 88},
      {K::F13, 91},
      {K::F14, 92},
      {K::F15, 93},
      {K::Clear, 69},
      {K::Backquote, 41},
      {K::Digit1, 2},
      {K::Digit2, 3},
      {K::Digit3, 4},
      {K::Digit4, 5},
      {K::Digit5, 6},
      {K::Digit6, 7},
      {K::Digit7, 8},
      {K::Digit8, 9},
      {K::Digit9, 10},
      {K::Digit0, 11},
      {K::Minus, 12},
      {K::Equal, 13},
      {K::Backspace, 14},
      {K::Tab, 15},
      {K::CapsLock, 58},
      {K::KeyA, 30},
      {K::KeyB, 48},
      {K::KeyC, 46},
      {K::KeyD, 32},
      {K::KeyE, 18},
      {K::KeyF, 33},
      {K::KeyG, 34},
      {K::KeyH, 35},
      {K::KeyI, 23},
      {K::KeyJ, 36},
      {K::KeyK, 37},
      {K::KeyL, 38},
      {K::KeyM, 50},
      {K::KeyN, 49},
      {K::KeyO, 24},
      {K::KeyP, 25},
      {K::KeyQ, 16},
      {K::KeyR, 19},
      {K::KeyS, 31},
      {K::KeyT, 20},
      {K::KeyU, 22},
      {K::KeyV, 47},
      {K::KeyW, 17},
      {K::KeyX, 45},
      {K::KeyY, 21},
      {K::KeyZ, 44},
      {K::BracketLeft, 26},
      {K::BracketRight, 27},
      {K::Backslash, 43},
      {K::Semicolon, 39},
      {K::Quote, 40},
      {K::Enter, 28},
      {K::Comma, 51},
      {K::Period, 52},
      {K::Slash, 53},
      {K::Space, 57},
      {K::PrintScreen, 3639},
      {K::ScrollLock, 70},
      {K::Pause, 3653},
      {K::Insert, 3666},
      {K::Delete, 3667},
      {K::Home, 3655},
      {K::End, 3663},
      {K::PageUp, 3657},
      {K::PageDown, 3665},
      {K::ArrowUp, 57416},
      {K::ArrowLeft, 57419},
      {K::ArrowRight, 57421},
      {K::ArrowDown, 57424},
      {K::ShiftLeft, 42},
      {K::ShiftRight, 54},
      {K::ControlLeft, 29},
      {K::ControlRight, 29},
      {K::AltLeft, 56},
      {K::AltRight, 3640},
      {K::Fn, 3666},
      {K::MetaLeft, 56},
      {K::MetaRight, 56},
      {K::Alt, 3677},
      {K::NumLock, 69},
      {K::NumpadDivide, 3637},
      {K::NumpadMultiply, 55},
      {K::NumpadSubtract, 74},
      {K::NumpadEqual, 3597},
      {K::NumpadAdd, 78},
      {K::NumpadEnter, 3612},
      {K::NumpadDecimal, 83},
      {K::Numpad1, 79},
      {K::Numpad2, 80},
      {K::Numpad3, 81},
      {K::Numpad4, 75},
      {K::Numpad5, 76},
      {K::Numpad6, 77},
      {K::Numpad7, 71},
      {K::Numpad8, 72},
      {K::Numpad9, 73},
      {K::Numpad0, 82},
  };
  return entries;
}

const std::unordered_map<KeyCode, int>& keyToSoundInt() {
  static const std::unordered_map<KeyCode, int> table(keyToSoundIntEntries().begin(), keyToSoundIntEntries().end());
  return table;
}

std::string soundCodeText(Key key) {
  const auto& table = keyToSoundInt();
  const auto it = table.find(key.code);
  return it == table.end() ? std::string("null") : std::to_string(it->second);
}
