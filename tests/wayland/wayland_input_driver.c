// Drives the seat of a wlroots compositor for the tests, where no input device exists: a virtual
// keyboard with a layout of the tests' choice and a virtual pointer. Reads one command a line on
// its standard input and answers "ok" once the compositor has handled it:
//   keymap LAYOUT [OPTIONS]  the keyboard's keymap (xkbcommon names, e.g. "de", or "de,us"
//                        with options "grp:alt_shift_toggle")
//   key CODE 1|0         a key (kernel number) down or up
//   move X Y             the pointer to (X, Y) of an output of 1280 x 720
//   button CODE 1|0      a pointer button (kernel number) down or up

#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* keyboards;
static struct zwlr_virtual_pointer_manager_v1* pointers;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    pointers = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static int send_keymap(struct zwp_virtual_keyboard_v1* keyboard, const char* layout, const char* options) {
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_rule_names names = {.layout = layout, .options = *options ? options : NULL};
  struct xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return 0;
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != (ssize_t)size) return 0;
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  close(fd);
  free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return 1;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) return 1;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!seat || !keyboards || !pointers) return 2;
  struct zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
  struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers, seat);
  char line[256];
  uint32_t time = 1;
  setvbuf(stdout, NULL, _IOLBF, 0);
  while (fgets(line, sizeof line, stdin)) {
    char word[32] = "", text[64] = "", options[64] = "";
    int a = 0, b = 0;
    ++time;
    if (sscanf(line, "keymap %63s %63s", text, options) >= 1) {
      if (!send_keymap(keyboard, text, options)) return 3;
    } else if (sscanf(line, "key %d %d", &a, &b) == 2) {
      zwp_virtual_keyboard_v1_key(keyboard, time, (uint32_t)a, b ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (sscanf(line, "move %d %d", &a, &b) == 2) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time, (uint32_t)a, (uint32_t)b, 1280, 720);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "button %d %d", &a, &b) == 2) {
      zwlr_virtual_pointer_v1_button(pointer, time, (uint32_t)a,
                                     b ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "%31s", word) == 1) {
      return 4;
    }
    if (wl_display_roundtrip(display) < 0) return 5;
    printf("ok\n");
  }
  wl_display_disconnect(display);
  return 0;
}
