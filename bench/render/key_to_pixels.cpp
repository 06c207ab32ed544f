// Key-to-pixels latency of the keystroke overlay window, and its CPU use idle and while typing.
//
// The real window runs on the X server of DISPLAY (with a compositor, as on a desktop). A key press is
// recorded as the key listener records it (placement, then the key map with a forced notification); a
// second X connection on its own thread listens for the window's XDamage events. Latency is the time
// from the press to the first damage event after it.
//
// A second part types real keys through XTEST, which the X11 hook delivers to the key listener,
// which records them in the key map the window draws: the whole path of a key press.
//
// Usage: bench_key_to_pixels [singles=60] [burst=100] [cpu seconds=10]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "damage_listener.h"
#include "key_overlay/key_overlay_window.h"
#include "fonts/app_fonts.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/qt/qt_displays.h"
#include "state/key_state.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

double cpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Waits on the event loop without polling it: what an idle overlay does.
void idle(std::chrono::microseconds d) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(d), Qt::PreciseTimer, &loop,
                     &QEventLoop::quit);
  loop.exec();
}

struct Stats {
  double median, p95, max;
  std::size_t n, missed;
};

Stats stats(std::vector<double> v, std::size_t missed) {
  if (v.empty()) return {0, 0, 0, 0, missed};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.95), v.back(), v.size(), missed};
}

void print(const char* what, const Stats& s) {
  std::printf("%-34s n=%zu median %.2f ms  p95 %.2f ms  max %.2f ms  (no damage: %zu)\n", what, s.n, s.median, s.p95,
              s.max, s.missed);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int singles = argc > 1 ? std::atoi(argv[1]) : 60;
  const int burst = argc > 2 ? std::atoi(argv[2]) : 100;
  const int cpuSecondsArg = argc > 3 ? std::atoi(argv[3]) : 10;
  app_fonts::setAppDir(QStringLiteral(TAPPORA_BUILD_DIR));

  Observable<CacheState> cacheState{CacheState{}};
  Observable<KeyMap> keySignal;
  Observable<bool> hoverSignal{false};
  QtDisplayService displays;
  QtTimerSource timers;
  KeyOverlayWindow window(cacheState, keySignal, hoverSignal, displays, timers);
  window.start();

  int counter = 0;
  auto timeText = [&] {
    return QStringLiteral("2024-05-01T10:%1.000").arg(counter++, 6, 10, QChar('0')).toStdString();
  };
  auto press = [&](KeyCode key) {
    window.updateWindow();
    keySignal.mutableValue().put(key, timeText());
    keySignal.setForce();
  };
  auto release = [&](KeyCode key) {
    window.updateWindow();
    keySignal.mutableValue().remove(key);
    keySignal.setForce();
  };

  // Place the band first, so the measured presses see the window that a running overlay has.
  press(KeyCode::KeyA);
  idle(300ms);
  release(KeyCode::KeyA);
  idle(300ms);

  // Where a press spends its time: the placement alone, and the rebuild with its paint.
  {
    std::vector<double> place, rebuild;
    for (int i = 0; i < 100; ++i) {
      auto t0 = Clock::now();
      window.updateWindow();
      place.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      t0 = Clock::now();
      keySignal.mutableValue().put(i % 2 ? KeyCode::KeyQ : KeyCode::KeyW, timeText());
      keySignal.setForce();
      rebuild.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      idle(30ms);
    }
    keySignal.mutableValue() = KeyMap{};
    keySignal.setForce();
    idle(200ms);
    const Stats a = stats(place, 0), b = stats(rebuild, 0);
    std::printf("%-34s median %.3f ms  p95 %.3f ms\n", "  of which placement:", a.median, a.p95);
    std::printf("%-34s median %.3f ms  p95 %.3f ms\n", "  of which rebuild and paint:", b.median, b.p95);
  }

  auto damagePtr = std::make_unique<DamageListener>(window.winId());
  DamageListener& damage = *damagePtr;
  void* xDisplay = app.nativeInterface<QNativeInterface::QX11Application>()->display();
  const KeyCode letters[] = {KeyCode::KeyA, KeyCode::KeyS, KeyCode::KeyD, KeyCode::KeyF,
                             KeyCode::KeyJ, KeyCode::KeyK, KeyCode::KeyL, KeyCode::KeyE};
  std::vector<double> handling;

  // Single presses on an empty band: the panel appears.
  std::vector<double> single, singleSync;
  std::size_t missed = 0;
  for (int i = 0; i < singles; ++i) {
    const KeyCode key = letters[i % 8];
    const auto t0 = Clock::now();
    press(key);
    handling.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    xRoundTrip(xDisplay);
    singleSync.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    idle(150ms);
    if (auto t = damage.firstAfter(t0, 100ms))
      single.push_back(std::chrono::duration<double, std::milli>(*t - t0).count());
    else
      ++missed;
    release(key);
    idle(100ms);
    damage.clear();
  }
  print("single press, empty band:", stats(single, missed));
  print("  same, press + X round trip:", stats(singleSync, 0));

  // A 20 keys/s burst: each press replaces the latest key while the last one still animates.
  std::vector<double> bursts, burstSync;
  std::vector<Clock::time_point> starts;
  missed = 0;
  damage.clear();
  press(KeyCode::ControlLeft);
  idle(200ms);
  for (int i = 0; i < burst; ++i) {
    // The frames painted so far have reached the server (and their damage has been sent) before t0.
    xRoundTrip(xDisplay);
    const auto t0 = Clock::now();
    starts.push_back(t0);
    press(letters[i % 8]);
    handling.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    xRoundTrip(xDisplay);
    burstSync.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // Due time of the next press: a steady 50 ms grid, so a slow press would show as falling behind.
    const auto due = starts.front() + (i + 1) * 50ms;
    if (Clock::now() < due) idle(std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()));
  }
  const double lateness =
      starts.empty()
          ? 0.0
          : std::chrono::duration<double, std::milli>(Clock::now() - (starts.front() + burst * 50ms)).count();
  idle(200ms);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (auto t = damage.firstAfter(starts[i], 50ms))
      bursts.push_back(std::chrono::duration<double, std::milli>(*t - starts[i]).count());
    else
      ++missed;
  }
  print("burst of 20 keys/s, Control held:", stats(bursts, missed));
  print("  same, press + X round trip:", stats(burstSync, 0));
  std::printf("%-34s %.2f ms behind its 50 ms grid at the end\n", "burst timing:", lateness);
  const Stats h = stats(handling, 0);
  std::printf("%-34s median %.3f ms  p95 %.3f ms  (placement, rebuild, synchronous paint)\n",
              "press handling on the UI thread:", h.median, h.p95);
  keySignal.mutableValue() = KeyMap{};
  keySignal.setForce();
  idle(300ms);

  // CPU of the overlay alone from here on.
  damagePtr.reset();

  // CPU: idle, then typing 10 keys/s (each key held 80 ms, then gone after the 500 ms delay).
  const auto seconds = std::chrono::seconds(cpuSecondsArg);
  double c0 = cpuSeconds();
  idle(seconds);
  const double idleCpu = cpuSeconds() - c0;
  std::printf("%-34s %.1f ms CPU in %d s (%.3f %%)\n", "idle:", idleCpu * 1000, cpuSecondsArg,
              idleCpu * 100 / cpuSecondsArg);

  c0 = cpuSeconds();
  const auto end = Clock::now() + seconds;
  int typed = 0;
  while (Clock::now() < end) {
    const KeyCode key = letters[typed++ % 8];
    press(key);
    QTimer::singleShot(580, &app, [&, key] { release(key); });
    idle(100ms);
  }
  idle(700ms);
  const double typingCpu = cpuSeconds() - c0;
  std::printf("%-34s %.1f ms CPU in %d s (%.2f %%)\n", "typing 10 keys/s:", typingCpu * 1000, cpuSecondsArg,
              typingCpu * 100 / (cpuSecondsArg + 0.7));
  // End to end: XTEST keys through the X11 hook and the key listener (real release delay).
  {
    KeyState state;
    // A window that draws the key state's own observables.
    KeyOverlayWindow hooked(cacheState, state.keySignal, state.hoverSignal, displays, timers);
    KeyListenerContext context{timers, cacheState, [&] { hooked.updateWindow(); }, [](Key) {}, {}};
    hooked.start();
    auto hook = createInputHook();
    int delivered = 0;
    hook->addKeyListener([&](const KeyEvent& e) {
      ++delivered;
      keyListener(state, context, e);
    });
    if (!hook->initialize()) {
      std::printf("X11 hook did not start: no end-to-end figures\n");
    } else {
      window.hide();
      KeyInjector keys;
      const char typed[] = "asdfjkle";
      // Place the band once.
      keys.key('q', true);
      keys.key('q', false);
      idle(800ms);
      DamageListener hookedDamage(hooked.winId());
      std::vector<double> e2e;
      std::size_t none = 0;
      for (int i = 0; i < std::max(1, singles / 2); ++i) {
        const auto t0 = Clock::now();
        keys.key(typed[i % 8], true);
        idle(100ms);
        keys.key(typed[i % 8], false);
        if (auto t = hookedDamage.firstAfter(t0, 100ms))
          e2e.push_back(std::chrono::duration<double, std::milli>(*t - t0).count());
        else
          ++none;
        idle(650ms);  // the release delay empties the band
        hookedDamage.clear();
      }
      print("XTEST key, empty band:", stats(e2e, none));

      std::vector<double> e2eBurst;
      std::vector<Clock::time_point> pressed;
      none = 0;
      keys.key('z', true);  // held like a modifier would be, so the band stays up
      idle(200ms);
      for (int i = 0; i < burst; ++i) {
        xRoundTrip(xDisplay);
        const auto t0 = Clock::now();
        pressed.push_back(t0);
        keys.key(typed[i % 8], true);
        keys.key(typed[i % 8], false);
        const auto due = pressed.front() + (i + 1) * 50ms;
        if (Clock::now() < due) idle(std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()));
      }
      keys.key('z', false);
      idle(200ms);
      for (auto t0 : pressed) {
        if (auto t = hookedDamage.firstAfter(t0, 50ms))
          e2eBurst.push_back(std::chrono::duration<double, std::milli>(*t - t0).count());
        else
          ++none;
      }
      print("XTEST burst of 20 keys/s:", stats(e2eBurst, none));
      std::printf("%-34s %d key events, band %d,%d %dx%d\n", "hook delivered:", delivered, hooked.x(), hooked.y(),
                  hooked.width(), hooked.height());
      idle(700ms);
      hooked.hide();
    }
  }
  return 0;
}
