#pragma once
// The keyboard layout of a Wayland session: the keymap that the compositor hands every client of
// its seat (wl_keyboard.keymap), with its repeat timing, followed when it changes. The compositor
// tells the active group only to the client with the keyboard focus, which an overlay never is:
// the input hook follows the keymap's own layout switches on the keys it reads instead.

#include <memory>

#include "platform/evdev/helper_input_hook.h"

class WaylandConnection;

// The layout of `connection`'s seat, followed as the compositor sends it; the system's default
// until the seat has a keyboard. Null when the compositor has no seat.
std::unique_ptr<KeyLayoutSource> createWaylandKeyLayout(WaylandConnection& connection);
