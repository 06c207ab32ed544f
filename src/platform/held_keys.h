#pragma once
// The keys held down, for input hooks whose source reports presses and releases only (X11 raw
// events, the kernel's devices as the helper passes them): each keycode with the key reported at
// its press (a layout switch while it is held must not change what its release reports), and the
// repeat of the last key pressed: down again after a delay, then at an interval, until it is
// released or another key goes down.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/key_code.h"
#include "core/timer_source.h"

class HeldKeys {
 public:
  // Repeats are timed by `timers`, or the event loop's own timers when null.
  explicit HeldKeys(TimerSource* timers);
  ~HeldKeys();

  struct Repeat {
    std::chrono::milliseconds delay;
    std::chrono::milliseconds interval;
  };
  // Keycode `keycode` went down as `key`: ends the repeat of any other key and, with `repeat`,
  // calls `again` with the key at its pace. False when the keycode was down already.
  bool press(int keycode, Key key, std::optional<Repeat> repeat, std::function<void(Key)> again);
  // The key of keycode `keycode`, which is up now; nothing for a keycode that was not down.
  std::optional<Key> release(int keycode);
  // Every key still down, now up.
  std::vector<Key> releaseAll();
  void stopRepeat();

 private:
  void schedule(std::chrono::milliseconds delay, std::chrono::milliseconds interval);

  std::unordered_map<int, Key> down_;
  std::unique_ptr<QtTimerSource> ownTimers_;
  TimerSource* timers_;
  std::shared_ptr<TimerHandle> timer_;
  std::function<void()> again_;
  int repeating_ = -1;
};
