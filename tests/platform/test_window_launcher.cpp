// The launcher of sub-windows. This test program forks its launcher first thing in main, as window 0
// does; the processes it launches are copies of this program, which act on the arguments they were
// given: report what they were given, end in a given way, or connect to a window host as window N.

#include <fcntl.h>
#include <unistd.h>

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>

#include "platform/ipc/client_messenger.h"
#include "platform/ipc/host_messenger.h"
#include "platform/window_launcher.h"
#include "run_task.h"

namespace {

std::unique_ptr<WindowLauncher> launcher;

qint64 parentOf(qint64 pid) {
  QFile stat("/proc/" + QString::number(pid) + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

QByteArray processName(qint64 pid) {
  QFile comm("/proc/" + QString::number(pid) + "/comm");
  return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

bool alive(qint64 pid) {
  QFile stat("/proc/" + QString::number(pid) + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// The end reported for `pid` (its pid, exit code or signal, whether it crashed), once it came.
QList<QVariant> endOf(QSignalSpy& ended, qint64 pid) {
  auto find = [&] {
    for (const auto& args : ended)
      if (args.at(0).toLongLong() == pid) return args;
    return QList<QVariant>();
  };
  return QTest::qWaitFor([&] { return !find().isEmpty(); }, 5000) ? find() : QList<QVariant>();
}

// A pipe whose read end holds `text`; the write end is closed.
int pipeHolding(const QByteArray& text) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  if (::write(fds[1], text.constData(), std::size_t(text.size())) != text.size()) return -1;
  ::close(fds[1]);
  return fds[0];
}

// What a launched copy of this program does, by its first argument.
int actAsLaunched(const std::vector<std::string>& args) {
  const std::string& what = args.at(0);
  if (what == "report") {
    // report FILE ARG...: the arguments, TEST_EXTRA and what the descriptor in TEST_FD holds.
    QFile out(QString::fromStdString(args.at(1)));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    for (std::size_t i = 2; i < args.size(); ++i) out.write(QByteArray::fromStdString(args[i]) + "\n");
    out.write(qgetenv("TEST_EXTRA") + "\n");
    const int fd = qEnvironmentVariableIntValue("TEST_FD");
    char buffer[64] = {};
    const ssize_t got = fd > 2 ? ::read(fd, buffer, sizeof buffer) : 0;
    out.write(QByteArray(buffer, int(std::max<ssize_t>(got, 0))) + "\n");
    return 7;
  }
  if (what == "exit") return std::atoi(args.at(1).c_str());
  if (what == "signal") ::raise(std::atoi(args.at(1).c_str()));
  if (what == "wait") {
    for (;;) ::pause();
  }
  if (what == "multi_window") {
    // A sub-window: connects to its host and tells it which process hosts it.
    int argc = 1;
    char name[] = "window";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ClientMessenger messenger(std::atoi(args.at(1).c_str()));
    if (!messenger.connectToHost()) return 1;
    messenger.setMethodHandler([](std::string, Json, int) -> QCoro::Task<> { co_return; });
    QTimer::singleShot(0, [&messenger] {
      runTask(messenger.invokeMethod(settingsWindowId, "host_pid", Json::array({messenger.hostProcessId()})));
    });
    return app.exec();
  }
  return 2;
}

}  // namespace

class TestWindowLauncher : public QObject {
  Q_OBJECT

 private slots:
  // A launched process gets exactly its arguments, the environment added for it and the inherited
  // descriptor under the variable named for it; it is the launcher's child and carries its name.
  void launchedWithItsArgumentsEnvironmentAndDescriptor() {
    QTemporaryDir dir;
    const QString report = dir.filePath("report");
    QSignalSpy ended(launcher.get(), &WindowLauncher::ended);
    const int fd = pipeHolding("s3cret");
    const qint64 pid = launcher->launch("tappora-win2",
                                        {"report", report.toStdString(), "multi_window", "2", R"({"type":"win2"})", ""},
                                        {{"TEST_EXTRA", "two words"}}, fd, "TEST_FD");
    ::close(fd);
    QVERIFY(pid > 0);
    QCOMPARE(parentOf(pid), launcher->processId());
    QCOMPARE(parentOf(launcher->processId()), qint64(::getpid()));
    QCOMPARE(endOf(ended, pid), (QList<QVariant>{pid, 7, false}));
    QFile f(report);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("multi_window\n2\n{\"type\":\"win2\"}\n\ntwo words\ns3cret\n"));
  }

  void nameShowsInListings() {
    const qint64 pid = launcher->launch("tappora-win1", {"wait"}, {}, -1, "");
    QVERIFY(pid > 0);
    QTRY_COMPARE(processName(pid), QByteArray("tappora-win1"));
    QCOMPARE(processName(launcher->processId()), QByteArray("tappora-launch"));
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(launcher->waitForEnd(pid, 5000));
  }

  // How a launched process ended reaches window 0: its exit code, or the signal that ended it.
  void endsAreReported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("crashed");
    QTest::newRow("exit code 0") << "exit"
                                 << "0" << 0 << false;
    QTest::newRow("exit code 3") << "exit"
                                 << "3" << 3 << false;
    QTest::newRow("killed") << "signal" << QString::number(SIGKILL) << SIGKILL << true;
    QTest::newRow("aborted") << "signal" << QString::number(SIGABRT) << SIGABRT << true;
  }
  void endsAreReported() {
    QFETCH(QString, how);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(bool, crashed);
    QSignalSpy ended(launcher.get(), &WindowLauncher::ended);
    const qint64 pid = launcher->launch("t", {how.toStdString(), value.toStdString()}, {}, -1, "");
    QVERIFY(pid > 0);
    QCOMPARE(endOf(ended, pid), (QList<QVariant>{pid, code, crashed}));
    QVERIFY(!alive(pid));  // reaped, not left a zombie
  }

  // The window host with the launcher: windows come up through it with the token and the socket,
  // know the process that hosts them, are started again when they vanish, and end with the host.
  void hostStartsItsWindowsThroughTheLauncher() {
    HostMessenger host("/nonexistent/tappora");  // never run: every window comes from the launcher
    host.useLauncher(launcher.get());
    host.onExit = [] {};
    QVERIFY(host.listen());
    QList<qint64> hostPids;
    host.setMethodHandler([&](std::string method, Json args, int) -> QCoro::Task<> {
      if (method == "host_pid") hostPids << args.at(0).get<qint64>();
      co_return;
    });
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);
    const qint64 first = host.childPid(1);
    QCOMPARE(parentOf(first), launcher->processId());
    QVERIFY(!host.childProcess(1));
    QTRY_COMPARE(hostPids, QList<qint64>{::getpid()});
    QVERIFY(!runTask(host.invokeMethod(1, "anything")).error);

    ::kill(pid_t(first), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(host.childPid(1) > 0 && host.childPid(1) != first, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(hostPids.size(), 2, 5000);
    QVERIFY(!runTask(host.invokeMethod(1, "anything")).error);

    const qint64 second = host.childPid(1);
    host.exitApplication();
    QVERIFY(!alive(second));
  }

  // Windows started before the host exists (as window 0 starts its overlays before its toolkit)
  // wait for the token; the host hands it out when it is asked for each and takes that one over.
  // One started for another creation object than the host is asked for is ended and a new
  // one started; one that ended meanwhile is started anew.
  void earlyWindowsAreTakenOver() {
    const HostMessenger::Address address = HostMessenger::newAddress();
    auto startEarly = [&](int id, const std::string& json) {
      int tokenFd = -1;
      const qint64 pid = HostMessenger::launchEarlyWindow(*launcher, id, json, address.socketPath, tokenFd);
      return std::pair<qint64, int>{pid, tokenFd};
    };
    const auto [first, firstToken] = startEarly(1, R"({"type":"win1"})");
    const auto [second, secondToken] = startEarly(2, R"({"type":"other"})");
    const auto [third, thirdToken] = startEarly(3, R"({"type":"win3"})");
    QVERIFY(first > 0 && second > 0 && third > 0);
    ::kill(pid_t(third), SIGKILL);
    QVERIFY(launcher->waitForEnd(third, 5000));
    QTest::qWait(200);  // the end is reported to whoever listens from the event loop

    HostMessenger host("/nonexistent/tappora", nullptr, address.token);
    host.useLauncher(launcher.get());
    host.onExit = [] {};
    host.adoptEarlyWindow(1, R"({"type":"win1"})", first, firstToken);
    host.adoptEarlyWindow(2, R"({"type":"other"})", second, secondToken);
    host.adoptEarlyWindow(3, R"({"type":"win3"})", third, thirdToken);
    QList<qint64> hostPids;
    host.setMethodHandler([&](std::string method, Json args, int) -> QCoro::Task<> {
      if (method == "host_pid") hostPids << args.at(0).get<qint64>();
      co_return;
    });
    QVERIFY(host.listen(address.socketPath));
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);
    QCOMPARE(host.childPid(1), first);
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win2"})")), 2);
    QVERIFY(host.childPid(2) != second);
    QTRY_VERIFY(!alive(second));
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win3"})")), 3);
    QVERIFY(host.childPid(3) != third);
    QTRY_COMPARE(hostPids.size(), 3);
    const std::vector<qint64> pids{host.childPid(1), host.childPid(2), host.childPid(3)};
    host.exitApplication();
    for (qint64 pid : pids) QVERIFY(!alive(pid));
  }

  // Without window 0 the launcher ends, and what it launched ends with it: no orphans.
  void endsWithWindowZero() {
    const qint64 waiting = launcher->launch("t", {"wait"}, {}, -1, "");
    QVERIFY(waiting > 0);
    const qint64 launcherPid = launcher->processId();
    launcher.reset();
    QTRY_VERIFY(!alive(launcherPid));
    QTRY_VERIFY(!alive(waiting));
  }
};

int main(int argc, char** argv) {
  WindowLauncher::Started started = WindowLauncher::start();
  if (!started.subWindowArguments.empty()) return actAsLaunched(started.subWindowArguments);
  launcher = std::move(started.launcher);
  if (!launcher) return 1;
  QCoreApplication app(argc, argv);
  TestWindowLauncher test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_window_launcher.moc"
