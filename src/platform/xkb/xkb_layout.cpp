#include "platform/xkb/xkb_layout.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/xkb/keysym_map.h"

namespace {

xkb_context* newContext() { return xkb_context_new(XKB_CONTEXT_NO_FLAGS); }

}  // namespace

XkbLayout::~XkbLayout() {
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

std::unique_ptr<XkbLayout> XkbLayout::fromText(const std::string& keymap) {
  xkb_context* context = newContext();
  if (!context) return nullptr;
  xkb_keymap* map = xkb_keymap_new_from_buffer(context, keymap.data(), keymap.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!map) {
    xkb_context_unref(context);
    return nullptr;
  }
  return std::unique_ptr<XkbLayout>(new XkbLayout(context, map));
}

std::unique_ptr<XkbLayout> XkbLayout::fromNames(const std::string& layout, const std::string& variant) {
  xkb_context* context = newContext();
  if (!context) return nullptr;
  xkb_rule_names names{};
  if (!layout.empty()) names.layout = layout.c_str();
  if (!variant.empty()) names.variant = variant.c_str();
  xkb_keymap* map = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!map) {
    xkb_context_unref(context);
    return nullptr;
  }
  return std::unique_ptr<XkbLayout>(new XkbLayout(context, map));
}

unsigned long XkbLayout::keysym(int keycode, int group) const {
  const auto kc = static_cast<xkb_keycode_t>(keycode);
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, kc);
  if (layouts == 0) return 0;
  // A group beyond the key's own wraps around, as it does for keys without other rules.
  const xkb_layout_index_t layout = group < 0 ? 0 : static_cast<xkb_layout_index_t>(group) % layouts;
  const xkb_keysym_t* syms = nullptr;
  return xkb_keymap_key_get_syms_by_level(keymap_, kc, layout, 0, &syms) > 0 ? syms[0] : 0;
}

std::optional<Key> XkbLayout::key(int keycode, int group) const {
  return keyFromLayout(keysym(keycode, group), keycode);
}

bool XkbLayout::isAltGraph(int keycode, int group) const { return keysym(keycode, group) == XKB_KEY_ISO_Level3_Shift; }

bool XkbLayout::repeats(int keycode) const {
  return xkb_keymap_key_repeats(keymap_, static_cast<xkb_keycode_t>(keycode)) != 0;
}

int XkbLayout::groups() const { return static_cast<int>(xkb_keymap_num_layouts(keymap_)); }
