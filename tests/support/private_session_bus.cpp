#include "private_session_bus.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(2000);
  }
}

}  // namespace

PrivateSessionBus::~PrivateSessionBus() {
  stop(launcher_);
  stop(daemon_);
}

bool PrivateSessionBus::start() {
  if (!dir_.isValid()) return false;
  const QString config = dir_.filePath(QStringLiteral("session.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A session bus of its own: listening in the private folder, everyone may own any name, and no
  // service is started on demand (the tests start what they need).
  file.write(
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
      "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
      "<listen>unix:dir=" +
      dir_.path().toUtf8() +
      "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  file.close();
  daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(5000)) return false;
  // Waited for without an event loop: the bus comes before the application object of a test.
  while (!daemon_.canReadLine())
    if (!daemon_.waitForReadyRead(10000)) return false;
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  return !address_.isEmpty();
}

void PrivateSessionBus::startAndExport() {
  if (!start()) {
    std::fprintf(stderr, "The private session bus could not be started\n");
    std::exit(1);
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

void PrivateSessionBus::startAccessibleAndExport(const QString& display) {
  startAndExport();
  qunsetenv("AT_SPI_BUS_ADDRESS");
  if (!startAccessibilityBus(display)) {
    std::fprintf(stderr, "The accessibility bus could not be started\n");
    std::exit(1);
  }
}

QProcessEnvironment PrivateSessionBus::environment(const QString& display) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
  if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
  return env;
}

bool PrivateSessionBus::startAccessibilityBus(const QString& display) {
  QProcessEnvironment env = environment(display);
  // The launcher keeps the accessibility switch in GSettings; this bus has no settings service
  // (dconf), so it keeps it in memory, as a desktop's settings service would.
  env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
  launcher_.setProcessEnvironment(env);
  launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
  if (!launcher_.waitForStarted(5000)) return false;
  // Asked with dbus-send: this may run before the test's application object exists.
  for (int attempt = 0; attempt < 200; ++attempt) {
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--bus=") + address_, QStringLiteral("--print-reply"),
                                            QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                            QStringLiteral("org.a11y.Bus.GetAddress")});
    if (ask.waitForFinished(5000) && ask.exitCode() == 0 && ask.readAllStandardOutput().contains("unix:")) return true;
    if (launcher_.state() == QProcess::NotRunning) return false;
    QThread::msleep(100);
  }
  return false;
}
