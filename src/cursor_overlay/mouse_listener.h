#pragma once
// What window 1 does with each event of the global mouse hook: the click effect and the relay
// of pointer moves to the keystroke overlay.

#include <chrono>

#include "core/observable.h"
#include "core/timer_source.h"
#include "platform/input_hook.h"

class WindowMessenger;

// How long one button event keeps the click effect alive.
inline constexpr std::chrono::milliseconds clickEffectDuration{300};

struct MouseListenerContext {
  Observable<bool>& clickSignal;
  TimerSource& timers;
  WindowMessenger& messenger;
};

// The effect starts on the release of the left button and on the press of the right and the
// middle one. Every button event starts its own timer that ends the effect; none is ever
// cancelled, so the first to expire wins. Moves go to window 2 as "mouse_move" [x, y] without
// waiting; a failed send is reported on the console. Wheel turns do nothing.
void mouseListener(const MouseEvent& event, MouseListenerContext& context);
