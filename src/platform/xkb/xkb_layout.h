#pragma once
// A keyboard layout compiled by xkbcommon: what each key types unshifted, and which keys repeat.
// Serves the hooks that get raw key numbers, with a keymap from the desktop or the system's default.

#include <memory>
#include <optional>
#include <string>

#include "core/key_code.h"

struct xkb_context;
struct xkb_keymap;

class XkbLayout {
 public:
  ~XkbLayout();
  XkbLayout(const XkbLayout&) = delete;
  XkbLayout& operator=(const XkbLayout&) = delete;

  // From a keymap in xkbcommon's text form (as a Wayland compositor hands it to its clients).
  static std::unique_ptr<XkbLayout> fromText(const std::string& keymap);
  // From rules names, e.g. layout "de"; empty names take the system's defaults (XKB_DEFAULT_*
  // variables, else a US keyboard).
  static std::unique_ptr<XkbLayout> fromNames(const std::string& layout = {}, const std::string& variant = {});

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
  XkbLayout(xkb_context* context, xkb_keymap* keymap) : context_(context), keymap_(keymap) {}
  xkb_context* context_;
  xkb_keymap* keymap_;
};
