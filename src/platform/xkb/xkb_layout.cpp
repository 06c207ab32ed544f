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

std::unique_ptr<XkbLayout> XkbLayout::fromNames(const std::string& layout, const std::string& variant,
                                                const std::string& options) {
  xkb_context* context = newContext();
  if (!context) return nullptr;
  xkb_rule_names names{};
  if (!layout.empty()) names.layout = layout.c_str();
  if (!variant.empty()) names.variant = variant.c_str();
  if (!options.empty()) names.options = options.c_str();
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

XkbGroupState::XkbGroupState(const XkbLayout& layout, int locked) : state_(xkb_state_new(layout.keymap_)) {
  if (state_ && locked > 0) xkb_state_update_mask(state_, 0, 0, 0, 0, 0, static_cast<xkb_layout_index_t>(locked));
}

XkbGroupState::~XkbGroupState() { xkb_state_unref(state_); }

bool XkbGroupState::follows(const XkbLayout& layout) const {
  return state_ && xkb_state_get_keymap(state_) == layout.keymap_;
}

void XkbGroupState::releaseKeys() {
  if (!state_) return;
  const xkb_layout_index_t locked = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LOCKED);
  xkb_state* fresh = xkb_state_new(xkb_state_get_keymap(state_));
  if (!fresh) return;
  xkb_state_unref(state_);
  state_ = fresh;
  xkb_state_update_mask(state_, 0, 0, 0, 0, 0, locked);
}

void XkbGroupState::key(int keycode, bool down) {
  if (state_) xkb_state_update_key(state_, static_cast<xkb_keycode_t>(keycode), down ? XKB_KEY_DOWN : XKB_KEY_UP);
}

int XkbGroupState::group() const {
  return state_ ? static_cast<int>(xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)) : 0;
}

int XkbGroupState::lockedGroup() const {
  return state_ ? static_cast<int>(xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LOCKED)) : 0;
}
