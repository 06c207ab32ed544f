// Latency of password field detection: from a Qt application giving a password field the focus to
// the privacy monitor saying typing is private, and back when a normal field takes the focus.
// Runs its own Xvfb, session bus and accessibility bus, and the test form program.
//
// Usage: bench_privacy_focus [rounds]   (default 100, after 5 warm-up rounds)

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/dbus/desktop_privacy_monitor.h"
#include "private_session_bus.h"
#include "private_x_server.h"

namespace {

long long steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void report(const char* path, std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))]; };
  std::printf("%-36s median %8.1f us   p95 %8.1f us   max %8.1f us   (%zu rounds)\n", path, at(0.5), at(0.95),
              micros.back(), micros.size());
}

}  // namespace

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  PrivateSessionBus bus;
  bus.startAccessibleAndExport(QString::fromStdString(server.display()));
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

  DesktopPrivacyMonitor monitor;
  long long changedAt = 0;
  QObject::connect(&monitor, &PrivacyMonitor::privateChanged, [&] { changedAt = steadyNs(); });
  monitor.start();
  if (!QTest::qWaitFor([&] { return monitor.focusWatcher().listening(); }, 10000)) return 1;

  QProcess form;
  QProcessEnvironment env = bus.environment(QString::fromStdString(server.display()));
  env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  form.setProcessEnvironment(env);
  form.start(QStringLiteral(PASSWORD_FORM), {});
  int shownLines = 0;
  if (!QTest::qWaitFor(
          [&] {
            while (form.canReadLine()) shownLines += form.readLine().startsWith("focused") ? 0 : 1;
            return shownLines == 2;
          },
          20000))
    return 1;

  // Gives `field` the focus and waits for the monitor to change; the time from the form's clock
  // reading to ours, in microseconds, or a negative value when nothing changed.
  auto focus = [&](const char* field, bool expectPrivate) -> double {
    changedAt = 0;
    form.write(QByteArray("focus ") + field + "\n");
    long long focusedAt = 0;
    const bool ok = QTest::qWaitFor(
        [&] {
          while (form.canReadLine()) {
            const QList<QByteArray> parts = form.readLine().trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "focused") focusedAt = parts[2].toLongLong();
          }
          return focusedAt && changedAt && monitor.isPrivate() == expectPrivate;
        },
        5000);
    return ok ? (changedAt - focusedAt) / 1000.0 : -1;
  };

  std::vector<double> toPrivate, toPublic;
  for (int i = 0; i < rounds + 5; ++i) {
    const double in = focus("password", true);
    const double out = focus("normal", false);
    if (in < 0 || out < 0) {
      std::fprintf(stderr, "round %d: the monitor did not follow the focus\n", i);
      return 1;
    }
    if (i < 5) continue;
    toPrivate.push_back(in);
    toPublic.push_back(out);
  }
  report("password field focused -> private", toPrivate);
  report("normal field focused -> public", toPublic);
  form.closeWriteChannel();
  form.terminate();
  form.waitForFinished(5000);
  return 0;
}
