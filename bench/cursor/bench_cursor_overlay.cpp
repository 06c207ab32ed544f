// Measures the cursor overlay window as it runs: CPU with the pointer still and while it moves
// without pause, and the time from a pointer move, or a warp, to the window's arrival around it.
//
//   bench_cursor_overlay [--seconds N] [--plain]   drives a copy of itself started with --overlay
//
// --plain runs the overlay without the desktop watch (no motion or restacking reports), as on a
// platform that offers neither: the 10 ms poll and the 50 ms on-top request never rest.
//
// Needs an X server with a compositor (bench/cursor/run.sh starts both).

#include <unistd.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "app/mouse_overlay_app.h"
#include "core/timer_source.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "platform/input_hook.h"
#include "platform/multi_window.h"
#include "platform/pointer.h"
#include "fake_messenger.h"
#include "xtest_driver.h"

namespace {

// The X11 pointer without its desktop watch: the overlay then polls every 10 ms and re-asserts
// staying on top every 50 ms whatever happens, for comparison.
class PlainPointer final : public PointerSource {
 public:
  explicit PlainPointer(std::unique_ptr<PointerSource> inner) : inner_(std::move(inner)) {}
  std::optional<QPoint> position() override { return inner_->position(); }
  bool raiseWindow(unsigned long window) override { return inner_->raiseWindow(window); }

 private:
  std::unique_ptr<PointerSource> inner_;
};

int runOverlay(int argc, char** argv, bool plain) {
  QApplication app(argc, argv);
  FakeMessenger messenger{mouseOverlayWindowId};  // window 1 alone: every send succeeds at once
  auto hook = createInputHook();
  QtTimerSource timers;
  auto pointer = createPointerSource();
  if (plain) pointer = std::make_unique<PlainPointer>(std::move(pointer));
  Observable<CacheState> cacheState;
  MouseOverlayRole role({messenger, *hook, timers, *pointer, cacheState});
  QCoro::waitFor(role.runMouseOverlayApp());
  std::cout << "window " << role.window().winId() << std::endl;
  // "stats" on standard input prints what the window did so far.
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) {
      QCoreApplication::exit(0);
      return;
    }
    std::cout << "stats frames " << role.window().frameChanges() << " paints "
              << role.root()->content()->paintCount() << std::endl;
  });
  return app.exec();
}

// CPU time of a process so far (all its threads, ended ones included), in nanoseconds. The
// kernel counts it in clock ticks: 10 ms here, 0.03 % of a core over 30 s.
long long cpuNanoseconds(qint64 pid) {
  QFile f(QString("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = f.readAll();
  // Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const long long ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
  return ticks * 1000000000LL / sysconf(_SC_CLK_TCK);
}

double percentOfCore(long long cpuNs, std::chrono::steady_clock::duration wall) {
  return 100.0 * double(cpuNs) / double(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count());
}

QByteArray readLine(QProcess& process, const QByteArray& prefix) {
  while (process.waitForReadyRead(5000) || process.canReadLine()) {
    while (process.canReadLine()) {
      const QByteArray line = process.readLine().trimmed();
      if (line.startsWith(prefix)) return line;
    }
  }
  return {};
}

int runDriver(int argc, char** argv, int seconds, bool plain) {
  QCoreApplication app(argc, argv);
  XTestDriver x;
  if (!x.isReady()) {
    std::cerr << "no X server with XTEST" << std::endl;
    return 1;
  }
  x.movePointer(960, 540);
  QProcess overlay;
  overlay.setProcessChannelMode(QProcess::SeparateChannels);
  QStringList overlayArguments{"--overlay"};
  if (plain) overlayArguments << "--plain";
  overlay.start(QCoreApplication::applicationFilePath(), overlayArguments);
  const QByteArray windowLine = readLine(overlay, "window ");
  if (windowLine.isEmpty()) {
    std::cerr << "overlay did not start" << std::endl;
    return 1;
  }
  const unsigned long window = windowLine.mid(7).toULong();
  const qint64 pid = overlay.processId();
  std::this_thread::sleep_for(std::chrono::seconds(2));  // let start-up settle
  using clock = std::chrono::steady_clock;

  // Pointer still.
  long long cpu0 = cpuNanoseconds(pid);
  auto t0 = clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double still = percentOfCore(cpuNanoseconds(pid) - cpu0, clock::now() - t0);
  std::printf("pointer still  %2d s: %.3f %% of one core\n", seconds, still);

  // Pointer moving without pause: a new position every 8 ms (a 125 Hz mouse), round a circle.
  cpu0 = cpuNanoseconds(pid);
  t0 = clock::now();
  int steps = 0;
  while (clock::now() - t0 < std::chrono::seconds(seconds)) {
    const double a = steps * 0.02;
    x.movePointer(960 + int(300 * std::cos(a)), 540 + int(300 * std::sin(a)));
    ++steps;
    std::this_thread::sleep_until(t0 + std::chrono::milliseconds(8 * steps));
  }
  const double moving = percentOfCore(cpuNanoseconds(pid) - cpu0, clock::now() - t0);
  std::printf("pointer moving %2d s: %.3f %% of one core (%d moves)\n", seconds, moving, steps);

  // Lag: jump the pointer, time until the server reports the window centred on it.
  x.watchWindow(window);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(20, 40);
  std::vector<double> lags;
  int missed = 0;
  for (int i = 0; i < 300; ++i) {
    x.drain();
    const QPoint at(i % 2 ? 700 : 1200, i % 2 ? 400 : 700);
    x.movePointer(at.x(), at.y());
    const long long us = x.waitForWindowAt(at - QPoint(64, 64), 500);
    if (us < 0)
      ++missed;
    else
      lags.push_back(us / 1000.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
  std::sort(lags.begin(), lags.end());
  if (!lags.empty()) {
    double sum = 0;
    for (double l : lags) sum += l;
    std::printf(
        "pointer-to-window lag over %zu jumps: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms, missed %d\n",
        lags.size(), sum / double(lags.size()), lags[lags.size() / 2], lags[lags.size() * 95 / 100], lags.back(),
        missed);
  }

  // Warps: the pointer jumps without device motion, as when a window manager or an application
  // moves it, each time after the overlay has come to rest; time until the window is around it.
  std::vector<double> warps;
  int warpsMissed = 0;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + pause(random)));
    x.drain();
    const QPoint at(i % 2 ? 500 : 1400, i % 2 ? 300 : 800);
    x.warpPointer(at.x(), at.y());
    const long long us = x.waitForWindowAt(at - QPoint(64, 64), 500);
    if (us < 0)
      ++warpsMissed;
    else
      warps.push_back(us / 1000.0);
  }
  std::sort(warps.begin(), warps.end());
  if (!warps.empty())
    std::printf("warp-to-window over %zu warps at rest: median %.2f ms, p95 %.2f ms, max %.2f ms, missed %d\n",
                warps.size(), warps[warps.size() / 2], warps[warps.size() * 95 / 100], warps.back(), warpsMissed);

  overlay.write("stats\n");
  const QByteArray stats = readLine(overlay, "stats ");
  std::printf("overlay %s\n", stats.constData());
  overlay.closeWriteChannel();
  if (!overlay.waitForFinished(3000)) overlay.kill();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  bool overlay = false, plain = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--overlay") overlay = true;
    if (a == "--plain") plain = true;
    if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
  }
  return overlay ? runOverlay(argc, argv, plain) : runDriver(argc, argv, seconds, plain);
}
