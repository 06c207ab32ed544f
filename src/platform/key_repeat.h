#pragma once
// The repeat of a held key, for input hooks whose source reports presses and releases only (X11
// raw events, the kernel's devices as the helper passes them): the key goes down again after a
// delay and then at an interval, until it is released or another key goes down.

#include <chrono>
#include <functional>
#include <memory>

#include "core/timer_source.h"

class KeyRepeat {
 public:
  // Timed by `timers`, or the event loop's own timers when null.
  explicit KeyRepeat(TimerSource* timers);
  ~KeyRepeat();

  // Repeats keycode `keycode` by calling `again` after `delay`, then every `interval`.
  void start(int keycode, std::chrono::milliseconds delay, std::chrono::milliseconds interval,
             std::function<void()> again);
  void stop();
  // The keycode repeating now; -1 for none.
  int keycode() const { return keycode_; }

 private:
  void schedule(std::chrono::milliseconds delay, std::chrono::milliseconds interval);

  std::unique_ptr<QtTimerSource> ownTimers_;
  TimerSource* timers_;
  std::shared_ptr<TimerHandle> timer_;
  std::function<void()> again_;
  int keycode_ = -1;
};
