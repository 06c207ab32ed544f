#pragma once
// Listens on an X connection of its own, on a thread of its own, for the XDamage events of one
// window, and keeps the time each arrived. (Kept apart from the product headers: Xlib's names clash
// with ours.)

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Waits until the X server has handled every request sent so far on this Xlib display.
void xRoundTrip(void* display);

// Injects key presses through XTEST on an X connection of its own.
class KeyInjector {
 public:
  KeyInjector();
  ~KeyInjector();
  // Presses or releases the key of a lower-case letter and sends the request at once; with a round
  // trip, returns once the server has handled it (programs that listen through XRecord, such as
  // screenkey and bucklespring, miss keys injected without one on Xvfb).
  void key(char letter, bool down, bool roundTrip = false);
  // Rests the pointer at the middle of the screen's left edge, where no window of the programs
  // measured lies: without a window manager the keys go to the window under the pointer, and a
  // program's own window there (Tappora's settings window opens in the middle) would take them as
  // typing into it, which a user typing into another program does not ask of it.
  void pointerAside();

 private:
  void* display_;
};

class DamageListener {
 public:
  using Clock = std::chrono::steady_clock;
  // Window 0 is the root window: with a compositor, its damage is what reaches the screen.
  explicit DamageListener(unsigned long window);
  ~DamageListener();
  // The first damage event at or after `t`, if one came within `limit`.
  std::optional<Clock::time_point> firstAfter(Clock::time_point t, std::chrono::milliseconds limit);
  void clear();

 private:
  struct Impl;
  void run();
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Clock::time_point> events_;
};

// Watches the screen while a program starts: the top-level windows (their names, whether they are
// mapped, where they are) and the damage of the root window, which the compositor paints, on an X
// connection and a thread of its own. For each window name asked for, it keeps the first time the
// root window was painted inside a mapped window of that name at least `minSide` pixels wide and
// high: the moment that window first showed something.
class ScreenWatch {
 public:
  using Clock = std::chrono::steady_clock;
  struct Target {
    std::string name;     // the window's name (WM_NAME)
    bool prefix = false;  // the name only starts with `name` (Qt may append the application's name)
    int minSide = 1;
  };
  explicit ScreenWatch(std::vector<Target> targets);
  ~ScreenWatch();
  // The first paint inside target `index`, if there was one.
  std::optional<Clock::time_point> firstPaint(std::size_t index);

 private:
  struct Impl;
  void run();
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::optional<Clock::time_point>> first_;
};
