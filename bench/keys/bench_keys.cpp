// Measures how long a key press takes from the X server to the key state's watchers, in a
// process that runs the real X11 hook and key listener on a private Xvfb, and likewise a pointer
// move to the mouse listeners. Usage: bench_keys [presses] (default 300).

#include "fake_timer_source.h"
#include "platform/x11/x11_input_hook.h"
#include "private_x_server.h"
#include "state/key_state.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#define KeyCode XKeyCode
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyCode

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until `done` holds; false after five seconds.
template <typename Pred>
bool runUntil(Pred done) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(5000);
  while (!done() && guard.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

void report(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
  const double mean = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  std::printf("%-34s n=%zu  median %.1f us  p95 %.1f us  max %.1f us  mean %.1f us\n", what, us.size(), at(0.5),
              at(0.95), us.back(), mean);
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  PrivateXServer server;
  server.startAndExport();
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);

  Display* injector = XOpenDisplay(nullptr);
  if (!injector) return 1;

  // The key overlay's path: hook -> keyListener -> keySignal -> watcher. Release timers are
  // fake so that only the presses under measurement notify.
  FakeTimerSource stateTimers;
  Observable<CacheState> cacheState{CacheState{}};
  KeyState state;
  KeyListenerContext context{stateTimers, cacheState, [] {}, [](Key) {}, {}};

  bool armed = false;
  Clock::time_point notified;
  state.keySignal.watch(nullptr, [&] {
    if (armed) {
      notified = Clock::now();
      armed = false;
    }
  });
  int keyEvents = 0;
  auto hook = createX11InputHook();
  hook->addKeyListener([&](const KeyEvent& e) {
    keyListener(state, context, e);
    ++keyEvents;
  });
  int moves = 0;
  Clock::time_point moved;
  hook->addMouseListener([&](const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::moved) return;
    moved = Clock::now();
    ++moves;
  });
  if (!hook->initialize()) {
    std::fprintf(stderr, "hook did not start\n");
    return 1;
  }

  std::vector<unsigned> keycodes;
  for (unsigned long sym = XK_a; sym <= XK_z; ++sym) keycodes.push_back(XKeysymToKeycode(injector, sym));

  const int warmUp = 20;
  std::vector<double> keyUs;
  for (int i = 0; i < presses + warmUp; ++i) {
    const unsigned kc = keycodes[static_cast<std::size_t>(i) % keycodes.size()];
    armed = true;
    XTestFakeKeyEvent(injector, kc, True, CurrentTime);
    const auto t0 = Clock::now();  // the event leaves with the flush
    XFlush(injector);
    if (!runUntil([&] { return !armed; })) return 1;
    if (i >= warmUp) keyUs.push_back(std::chrono::duration<double, std::micro>(notified - t0).count());
    const int before = keyEvents;
    XTestFakeKeyEvent(injector, kc, False, CurrentTime);
    XFlush(injector);
    if (!runUntil([&] { return keyEvents > before; })) return 1;
    stateTimers.advance(releaseDelay);
  }

  std::vector<double> moveUs;
  for (int i = 0; i < presses + warmUp; ++i) {
    const int before = moves;
    XTestFakeMotionEvent(injector, DefaultScreen(injector), 100 + i % 500, 200 + i % 300, CurrentTime);
    const auto t0 = Clock::now();
    XFlush(injector);
    if (!runUntil([&] { return moves > before; })) return 1;
    if (i >= warmUp) moveUs.push_back(std::chrono::duration<double, std::micro>(moved - t0).count());
  }

  report("key press -> keySignal watcher", keyUs);
  report("pointer move -> mouse listener", moveUs);
  XCloseDisplay(injector);
  return 0;
}
