#pragma once
// A keyboard layout compiled by xkbcommon: what each key types unshifted, and which keys repeat.
// Serves the hooks that get raw key numbers, with a keymap from the desktop or the system's default.

#include <memory>
#include <optional>
#include <string>

#include "core/key_code.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class XkbLayout {
 public:
  ~XkbLayout();
  XkbLayout(const XkbLayout&) = delete;
  XkbLayout& operator=(const XkbLayout&) = delete;

  // From a keymap in xkbcommon's text form (as a Wayland compositor hands it to its clients).
  static std::unique_ptr<XkbLayout> fromText(const std::string& keymap);
  // From rules names, e.g. layout "de" or "us,ru" with options "grp:alt_shift_toggle"; empty
  // names take the system's defaults (XKB_DEFAULT_* variables, else a US keyboard).
  static std::unique_ptr<XkbLayout> fromNames(const std::string& layout = {}, const std::string& variant = {},
                                              const std::string& options = {});

  // The keysym that evdev keycode `keycode` (kernel key number + 8) types unshifted in layout
  // `group`; 0 for none.
  unsigned long keysym(int keycode, int group = 0) const;
  // The key it is in Tappora's terms, with whether it is the layout's AltGr.
  std::optional<Key> key(int keycode, int group = 0) const;
  bool isAltGraph(int keycode, int group = 0) const;
  bool repeats(int keycode) const;
  // How many layouts (groups) the keymap has.
  int groups() const;

 private:
  friend class XkbGroupState;
  XkbLayout(xkb_context* context, xkb_keymap* keymap) : context_(context), keymap_(keymap) {}
  xkb_context* context_;
  xkb_keymap* keymap_;
};

// The layout (group) that the keys typed so far have chosen, as the compositor's own keyboard state
// has it where the keymap switches layouts by keys (e.g. grp:alt_shift_toggle, or a key held for
// the second layout). Fed every key press and release.
class XkbGroupState {
 public:
  // Starts with `locked` as the locked group.
  explicit XkbGroupState(const XkbLayout& layout, int locked = 0);
  ~XkbGroupState();
  XkbGroupState(const XkbGroupState&) = delete;
  XkbGroupState& operator=(const XkbGroupState&) = delete;

  // Whether this follows `layout`'s keymap (it holds that keymap, so a new one never looks the same).
  bool follows(const XkbLayout& layout) const;
  void key(int keycode, bool down);
  // Forgets the keys held (their device went); the locked group stays.
  void releaseKeys();
  // The group keys are named in now: the locked one, or the one a held key chooses.
  int group() const;
  // The group locked by the keys, without what held keys add.
  int lockedGroup() const;

 private:
  xkb_state* state_;
};
