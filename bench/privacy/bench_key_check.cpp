// Cost of the privacy check that runs at every key press: which window has the focus (watched
// through X events; a round trip only after it moved), whether it is a password dialog, and whether one of its terminals is at a password
// prompt (one tcgetattr per terminal). Runs its own Xvfb with xterm (a shell prompt, then
// `read -s`) and the Qt test form (a program with no terminal), and times
// DesktopPrivacyMonitor::checkAtKey(), the terminal part alone and the focused window alone.
// With a pause between calls, as between the keys of a person typing, the kernel's and the CPU's
// caches have gone cold at each call, as they have at a real key.
//
// Usage: bench_key_check [rounds [pause-ms]]   (default 2000 and 0, after 100 warm-up calls)

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "platform/dbus/desktop_privacy_monitor.h"
#include "platform/linux/terminal_prompt.h"
#include "private_x_server.h"

namespace {

void report(const char* what, std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))]; };
  std::printf("%-44s median %6.1f us   p95 %6.1f us   max %7.1f us\n", what, at(0.5), at(0.95), micros.back());
}

std::chrono::milliseconds pauseBetweenCalls{0};

std::vector<double> time(int rounds, const std::function<void()>& call) {
  std::vector<double> micros;
  for (int i = 0; i < rounds + 100; ++i) {
    if (pauseBetweenCalls.count() > 0 && i >= 100) std::this_thread::sleep_for(pauseBetweenCalls);
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    if (i >= 100) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return micros;
}

bool run(const QStringList& command) {
  QProcess p;
  p.start(command.first(), command.mid(1));
  return p.waitForFinished(20000) && p.exitCode() == 0;
}

QString windowOf(const QStringList& what) {
  QProcess search;
  search.start(QStringLiteral("xdotool"), QStringList{"search", "--sync", "--onlyvisible"} + what);
  search.waitForFinished(20000);
  return QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

}  // namespace

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // the accessibility part is not timed here
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  pauseBetweenCalls = std::chrono::milliseconds(argc > 2 ? std::max(0, std::atoi(argv[2])) : 0);

  QProcess xterm;
  xterm.start(QStringLiteral("xterm"), {"-geometry", "60x8+0+0", "-e", "bash", "--norc", "--noprofile"});
  QProcess form;
  form.start(QStringLiteral(PASSWORD_FORM), {});
  const QString terminalWindow = windowOf({"--pid", QString::number(xterm.processId())});
  const QString formWindow = windowOf({"--pid", QString::number(form.processId())});
  if (terminalWindow.isEmpty() || formWindow.isEmpty()) {
    std::fprintf(stderr, "xterm or the form did not show\n");
    return 1;
  }
  QTest::qWait(1000);

  DesktopPrivacyMonitor monitor;
  TerminalPromptProbe probe;
  const auto pid = static_cast<pid_t>(xterm.processId());

  run({"xdotool", "windowfocus", "--sync", terminalWindow});
  report("xterm at its shell prompt: checkAtKey", time(rounds, [&] { monitor.checkAtKey(); }));
  report("xterm at its shell prompt: terminal part", time(rounds, [&] { probe.atPasswordPrompt(pid); }));
  X11FocusedWindow focus;
  report("focused window alone (watched)", time(rounds, [&] { focus.current(); }));
  if (monitor.isPrivate()) std::fprintf(stderr, "wrong: private at the shell prompt\n");

  run({"xdotool", "type", "read -s p"});
  run({"xdotool", "key", "Return"});
  if (!QTest::qWaitFor([&] { return probe.atPasswordPrompt(pid); }, 10000)) {
    std::fprintf(stderr, "xterm did not reach read -s\n");
    return 1;
  }
  report("xterm at read -s: checkAtKey", time(rounds, [&] { monitor.checkAtKey(); }));
  if (!monitor.isPrivate()) std::fprintf(stderr, "wrong: public at read -s\n");

  run({"xdotool", "windowfocus", "--sync", formWindow});
  report("Qt form (no terminal): checkAtKey", time(rounds, [&] { monitor.checkAtKey(); }));
  if (monitor.isPrivate()) std::fprintf(stderr, "wrong: private in the Qt form\n");

  xterm.kill();
  form.kill();
  xterm.waitForFinished(5000);
  form.waitForFinished(5000);
  return 0;
}
