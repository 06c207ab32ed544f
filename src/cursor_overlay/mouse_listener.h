#pragma once
// What window 1 does with each event of the global mouse hook: the click effect and the relay
// of pointer moves to the keystroke overlay.

#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "core/json.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "platform/input_hook.h"

class WindowMessenger;

// How long one button event keeps the click effect alive.
inline constexpr std::chrono::milliseconds clickEffectDuration{300};

// Which button events window 1 relays to window 2, whose band shows clicks as keycaps.
struct ClickRelay {
  // show_mouse_clicks is on.
  std::function<bool()> enabled;
  // The pointer is over a window of the settings window, whose own clicks the band leaves out.
  std::function<bool()> overSettingsWindow;
  // The buttons whose press was relayed: their release follows, whatever the settings say by then.
  std::array<bool, 3> relayed{};
};

struct MouseListenerContext {
  Observable<bool>& clickSignal;
  TimerSource& timers;
  WindowMessenger& messenger;
  // Null: clicks are not relayed.
  ClickRelay* clicks = nullptr;
};

// The arguments of "mouse_button": the button's name ("left", "right", "middle") and "down" or "up".
Json mouseButtonArguments(MouseButton button, bool down);
// The button of "mouse_button" arguments; nothing for arguments of another shape.
// mouseButtonPressed() tells whether they say "down".
std::optional<MouseButton> mouseButtonFromArguments(const Json& arguments);
inline bool mouseButtonPressed(const Json& arguments) { return arguments[1] == "down"; }

// The effect starts on the release of the left button and on the press of the right and the
// middle one. Every button event starts its own timer that ends the effect; none is ever
// cancelled, so the first to expire wins. Moves go to window 2 as "mouse_move" [x, y] without
// waiting; a failed send is reported on the console. Presses go to window 2 as "mouse_button" while
// the relay is enabled and the pointer is not over the settings window, and so do the releases of
// the presses relayed. Wheel turns do nothing.
void mouseListener(const MouseEvent& event, MouseListenerContext& context);
