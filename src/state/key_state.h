#pragma once
// The key state of the keystroke overlay: which keys are down or fading out, with the local
// time of each key's latest press, and the listener that keeps it from the hook's key events.

#include "cache.h"
#include "core/key_code.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "platform/input_hook.h"
#include "state/hotkey.h"
#include "state/key_map.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

using TimerHandlePtr = std::shared_ptr<TimerHandle>;

// One per keystroke overlay window.
struct KeyState {
  // Keys that are down or released less than releaseDelay ago, with their latest press time.
  Observable<KeyMap> keySignal;
  // The pending release timer of each released key; a key in keySignal without one is held.
  std::unordered_map<Key, TimerHandlePtr> keyTimers;
  // The non-modifier key pressed last, whose presses in a row the band counts.
  std::optional<Key> latestKey;
  // True while the pointer is over the overlay band.
  Observable<bool> hoverSignal{false};

  // While typing is private (a password field has the focus, or the screen is locked) no key enters
  // keySignal. The keys held down meanwhile are known only as held, without times or order, for the
  // shortcuts and the lock keycap, and are forgotten when released or when typing turns public.
  bool typingPrivate = false;
  std::unordered_set<Key> privateHeldKeys;
  // The press time of the first key of a private stretch while the band shows its lock keycap: from
  // that press until the release delay after the last key is let go. Empty otherwise.
  Observable<std::optional<std::string>> lockSignal;
  TimerHandlePtr lockTimer;
};

// How long a released key stays on show.
inline constexpr std::chrono::milliseconds releaseDelay{500};

// The press time as local ISO-8601 text without zone: 2024-05-01T09:30:12.345, with three more
// digits of microseconds only when they are not all zero (2024-05-01T09:30:12.345678). Texts of
// this form sort like the times they denote.
std::string formatPressTime(std::chrono::system_clock::time_point time);

// What the key listener works with besides the key state.
struct KeyListenerContext {
  TimerSource& timers;
  const Observable<CacheState>& cacheState;
  // Starts placing the overlay band, not awaited.
  std::function<void()> startPlacement;
  // Starts the key's sound, not awaited.
  std::function<void(Key)> playSound;
  // Told of a press that completes a global shortcut, before its sound starts.
  std::function<void(Hotkey)> onHotkey;
};

// The key whose sound every private key plays.
inline constexpr Key privateKeySound = KeyCode::KeyA;

// Handles one key event of the hook. While typing is private a key-down still runs the placement and
// the shortcut check and plays the one sound of privateKeySound, but is not kept; the band shows the
// lock keycap instead.
void keyListener(KeyState& state, const KeyListenerContext& context, const KeyEvent& event);

// Turns private typing on or off. Turning it on takes every key off the band at once (held keys
// stay known as held, for the shortcuts); turning it off forgets the keys held meanwhile and the lock.
void setTypingPrivate(KeyState& state, bool typingPrivate);
