#pragma once
// The built-in sound packs, the two kinds of pack, and the table that gives each key its pack key
// code. Plain C++ without Qt, so the build-time pack generator can share the table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/key_code.h"

// One of the twelve built-in packs, in the order the sounds page lists them.
class SoundPaths {
 public:
  enum Value : std::uint8_t {
    cherrymxBlackAbs,
    cherrymxBlackPbt,
    cherrymxBlueAbs,
    cherrymxBluePbt,
    cherrymxBrownAbs,
    cherrymxBrownPbt,
    cherrymxRedAbs,
    cherrymxRedPbt,
    egCrystalPurple,
    egOreo,
    nkCream,
    toprePurpleHybridPbt,
  };

  constexpr SoundPaths(Value v) : value_(v) {}  // NOLINT: used like the enumeration it wraps
  constexpr operator Value() const { return value_; }

  static const std::array<SoundPaths, 12>& values();
  // The pack of a configuration path, if it is one of ours.
  static std::optional<SoundPaths> fromPath(std::string_view configPath);

  // Asset folder, e.g. "assets/sounds/nk-cream".
  std::string_view folder() const;
  // Display label, e.g. "NK Cream (original by Vesk)".
  std::string_view label() const;
  // The configuration file: the folder followed by "/config.json".
  std::string path() const;
  // The value's name ("nkCream").
  std::string_view name() const;
  // "SoundPaths." followed by the name.
  std::string toString() const;

 private:
  Value value_;
};

// The kind of a pack: one recording with a stretch per key, or a file per key.
class KeyDefineType {
 public:
  enum Value : std::uint8_t { single, multi };

  constexpr KeyDefineType(Value v) : value_(v) {}  // NOLINT: used like the enumeration it wraps
  constexpr operator Value() const { return value_; }

  // "single" or "multi", compared exactly; anything else throws std::invalid_argument with
  // "Invalid key define type: " followed by the text.
  static KeyDefineType fromString(std::string_view text);
  std::string_view name() const;
  // "KeyDefineType." followed by the name.
  std::string toString() const;

 private:
  Value value_;
};

// KeyCode -> pack key code, 110 entries; built once on first use.
const std::unordered_map<KeyCode, int>& keyToSoundInt();
// The same entries in table order.
const std::vector<std::pair<KeyCode, int>>& keyToSoundIntEntries();
// The text under which a pack defines the key: its pack key code in decimal, or "null" for a key
// outside the table. A character the label table lacks sounds like the US key at its place.
std::string soundCodeText(Key key);
