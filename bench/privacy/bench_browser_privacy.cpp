// Programs that tell the accessibility bus about their focus only while the session's
// accessibility is on: does the privacy monitor see their password fields when the program was
// started after Tappora switched it on, and when it was already running? And what does the switch
// cost the program while the user types?
//
// Runs its own Xvfb, session bus and accessibility bus, and the real privacy monitor. Each program
// shows a normal and a password field at known places; xdotool clicks and types into them.
//
// Usage: bench_browser_privacy [--screen-reader] [program ...]
//   programs: chromium, chromium-forced (with --force-renderer-accessibility), firefox-esr, qt
//   (default: all four)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

#include "platform/dbus/desktop_privacy_monitor.h"
#include "private_session_bus.h"
#include "private_x_server.h"

namespace {

// Where the page puts its fields, in screen pixels (the browsers run in kiosk mode). A browser may
// show a bar above the page (Firefox's about its sandbox, 51 pixels high), so the fields are tall
// enough that a click hits the same field with or without one.
constexpr QPoint normalField{200, 110};
constexpr QPoint passwordField{200, 310};

const char* const page = R"(<!doctype html><html><body style="margin:0">
<input id="normal" style="position:absolute;left:40px;top:40px;width:320px;height:100px">
<input id="password" type="password" style="position:absolute;left:40px;top:240px;width:320px;height:100px">
</body></html>)";

bool run(const QString& program, const QStringList& arguments, int timeoutMs = 20000) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(timeoutMs) && process.exitCode() == 0;
}

// Not with --sync: that waits for a move, and there is none when the pointer is there already.
void clickAt(QPoint p) {
  run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.1", "click", "1"});
}

// Clock ticks of CPU time used by `root` and every process below it.
long long treeTicks(pid_t root) {
  std::map<pid_t, pid_t> parentOf;
  std::map<pid_t, long long> ticks;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // After the command name in parentheses: state, ppid, ... utime is field 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) continue;
    parentOf[pid] = fields[1].toInt();
    ticks[pid] = fields[11].toLongLong() + fields[12].toLongLong();
  }
  long long sum = 0;
  for (const auto& [pid, used] : ticks) {
    for (pid_t p = pid; p > 1; p = parentOf.count(p) ? parentOf[p] : 0)
      if (p == root) {
        sum += used;
        break;
      }
  }
  return sum;
}

struct Program {
  QString name;
  QStringList command;
};

class Bench {
 public:
  Bench(PrivateXServer& server, PrivateSessionBus& bus) : server_(server), bus_(bus) {
    QFile file(dir_.filePath("fields.html"));
    file.open(QIODevice::WriteOnly);
    file.write(page);
  }

  Program program(const QString& name) const {
    const QString url = "file://" + dir_.filePath("fields.html");
    const QString profile = dir_.filePath(name + "-profile");
    if (name.startsWith("chromium")) {
      QStringList command{"chromium", "--no-sandbox", "--no-first-run", "--disable-gpu", "--user-data-dir=" + profile,
                          "--kiosk", url};
      // Chromium reports a page's objects over AT-SPI only when asked to on its command line.
      if (name == "chromium-forced") command.insert(1, "--force-renderer-accessibility");
      return {name, command};
    }
    if (name == "firefox-esr") {
      QDir().mkpath(profile);
      return {name, {"firefox-esr", "--new-instance", "--profile", profile, "--kiosk", url}};
    }
    return {name, {QStringLiteral(PASSWORD_FORM)}};
  }

  bool start(const Program& p) {
    QProcessEnvironment env = bus_.environment(QString::fromStdString(server_.display()));
    env.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("MOZ_DISABLE_CONTENT_SANDBOX", "1");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(p.command.first(), p.command.mid(1));
    if (!process_.waitForStarted()) return false;
    if (p.name == "qt") {
      // The form prints where its two fields are once shown.
      int lines = 0;
      return QTest::qWaitFor(
          [&] {
            while (process_.canReadLine()) {
              const QList<QByteArray> parts = process_.readLine().trimmed().split(' ');
              if (parts.size() == 3 && parts[0] != "focused") {
                fields_[QString::fromLatin1(parts[0])] = QPoint(parts[1].toInt(), parts[2].toInt());
                ++lines;
              }
            }
            return lines == 2;
          },
          30000);
    }
    fields_ = {{"normal", normalField}, {"password", passwordField}};
    QTest::qWait(8000);  // a browser's first page, with no event to wait for from outside
    return true;
  }

  void stop() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }

  // Clicks the password field; whether the monitor calls typing private within `waitMs`, and back
  // public after a click on the normal field.
  bool seesPasswordField(DesktopPrivacyMonitor& monitor, int waitMs) {
    // A browser under load may take its time with the page: the click is repeated until then.
    bool hidden = false;
    for (int waited = 0; !hidden && waited < waitMs; waited += 2000) {
      clickAt(fields_["password"]);
      hidden = QTest::qWaitFor([&] { return monitor.isPrivate(); }, 2000);
    }
    clickAt(fields_["normal"]);
    const bool shownAgain = QTest::qWaitFor([&] { return !monitor.isPrivate(); }, waitMs);
    return hidden && shownAgain;
  }

  // CPU time, in milliseconds, the program spends while 60 keys are typed at 10 a second into its
  // password field.
  double typingCpuMs() {
    clickAt(fields_["password"]);
    QTest::qWait(500);
    const pid_t pid = static_cast<pid_t>(process_.processId());
    const long long before = treeTicks(pid);
    run("xdotool", {"type", "--delay", "100", QString("typing test ").repeated(5)}, 60000);
    const long long after = treeTicks(pid);
    return (after - before) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  PrivateXServer& server_;
  PrivateSessionBus& bus_;
  QTemporaryDir dir_;
  QProcess process_;
  std::map<QString, QPoint> fields_;
};

}  // namespace

int main(int argc, char** argv) {
  PrivateXServer server;
  if (!server.start("1280x720x24")) return 1;
  qputenv("DISPLAY", server.display().c_str());
  PrivateSessionBus bus;
  bus.startAndExport();
  qunsetenv("AT_SPI_BUS_ADDRESS");
  if (!bus.startAccessibilityBus(QString::fromStdString(server.display()))) {
    std::fprintf(stderr, "The accessibility bus could not be started\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  QStringList names = app.arguments().mid(1);
  // With --screen-reader the launcher also says a screen reader runs (ScreenReaderEnabled), as
  // Orca does: to see which programs wait for that rather than for IsEnabled.
  const bool screenReader = names.removeAll("--screen-reader") > 0;
  auto sayScreenReader = [](bool on) {
    QDBusMessage set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.freedesktop.DBus.Properties", "Set");
    set << "org.a11y.Status" << "ScreenReaderEnabled" << QVariant::fromValue(QDBusVariant(on));
    QDBusConnection::sessionBus().call(set);
  };
  if (names.isEmpty()) names = {"chromium", "chromium-forced", "firefox-esr", "qt"};

  DesktopPrivacyMonitor monitor;
  monitor.start();
  if (!QTest::qWaitFor([&] { return monitor.focusWatcher().listening(); }, 10000)) return 1;
  Bench bench(server, bus);

  std::printf("%-16s %-28s %-28s %-16s %-16s\n", "program", "started after the switch", "running before the switch",
              "CPU typing, off", "CPU typing, on");
  for (const QString& name : names) {
    const Program p = bench.program(name);
    if (QStandardPaths::findExecutable(p.command.first()).isEmpty() && !QFile::exists(p.command.first())) {
      std::printf("%-16s not installed\n", qPrintable(name));
      continue;
    }
    // Running before: started with accessibility off, switched on while it runs.
    monitor.setWanted(false);
    (void)QTest::qWaitFor([&] { return !monitor.accessibilitySwitch().switchedOn(); }, 5000);
    if (!bench.start(p)) return 1;
    const double cpuOff = bench.typingCpuMs();
    monitor.setWanted(true);
    if (!QTest::qWaitFor([&] { return monitor.accessibilitySwitch().switchedOn(); }, 5000)) return 1;
    QTest::qWait(2000);
    const bool whileRunning = bench.seesPasswordField(monitor, 30000);
    bench.stop();

    // Started after: accessibility is on before the program starts.
    if (screenReader) sayScreenReader(true);
    if (!bench.start(p)) return 1;
    const bool startedAfter = bench.seesPasswordField(monitor, 30000);
    const double cpuOn = bench.typingCpuMs();
    bench.stop();
    if (screenReader) sayScreenReader(false);

    std::printf("%-16s %-28s %-28s %10.0f ms    %10.0f ms\n", qPrintable(name),
                startedAfter ? "hidden" : "SHOWN", whileRunning ? "hidden" : "SHOWN", cpuOff, cpuOn);
    std::fflush(stdout);
  }
  return 0;
}
