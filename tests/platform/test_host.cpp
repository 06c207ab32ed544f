// The multi-window host with real processes of the built executable.

#include "platform/ipc/frame.h"
#include "platform/ipc/host_messenger.h"
#include "run_task.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

struct ProcInfo {
  qint64 pid;
  QStringList args;
  qulonglong startTicks;
};

// Every live process whose parent is `parent`, from /proc.
std::vector<ProcInfo> childrenOf(qint64 parent) {
  std::vector<ProcInfo> out;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields[1].toLongLong() != parent || fields[0] == "Z") continue;
    QFile cmd("/proc/" + entry + "/cmdline");
    if (!cmd.open(QIODevice::ReadOnly)) continue;
    QStringList args = QString::fromUtf8(cmd.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    out.push_back({pid, args, fields[19].toULongLong()});
  }
  return out;
}

// Running, not merely a zombie waiting to be reaped.
bool alive(qint64 pid) {
  QFile stat("/proc/" + QString::number(pid) + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

}  // namespace

class TestHost : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    qputenv("XDG_DATA_HOME", home_.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
  }

  void startsTwoOverlaysInOrderAndEndsWithItsHost() {
    QProcess main;
    main.setProcessChannelMode(QProcess::ForwardedChannels);
    main.start(TAPPORA_TEST_EXE, {});
    QVERIFY(main.waitForStarted());
    std::vector<ProcInfo> kids;
    QTRY_VERIFY_WITH_TIMEOUT((kids = childrenOf(main.processId())).size() == 2, 15000);
    std::sort(kids.begin(), kids.end(), [](auto& a, auto& b) { return a.startTicks < b.startTicks; });
    QCOMPARE(kids[0].args.mid(1), QStringList({"multi_window", "1", R"({"type":"win1"})"}));
    QCOMPARE(kids[1].args.mid(1), QStringList({"multi_window", "2", R"({"type":"win2"})"}));
    QTest::qWait(300);
    QCOMPARE(childrenOf(main.processId()).size(), std::size_t{2});  // exactly two, no more

    // The token never appears on a command line.
    for (const auto& k : kids)
      for (const QString& a : k.args) QVERIFY(!a.contains("TOKEN", Qt::CaseInsensitive));

    ::kill(static_cast<pid_t>(main.processId()), SIGKILL);
    QVERIFY(main.waitForFinished(2000));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(kids[0].pid) && !alive(kids[1].pid), 1000);
  }

  void messagesReachSubWindows() {
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    bool exited = false;
    host.onExit = [&] { exited = true; };
    QVERIFY(host.listen());
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win2"})")), 2);
    QCOMPARE(runTaskFor(host.getAllSubWindowIds()), (std::vector<int>{1, 2}));

    // Window 0 answers the overlays' requests once its handler is installed; until then they wait.
    int syncRequests = 0;
    host.setMethodHandler([&](std::string method, Json, int) -> QCoro::Task<> {
      if (method == "trigger_sync_settings") ++syncRequests;
      co_return;
    });
    QTRY_COMPARE(syncRequests, 2);

    // An awaited message reaches the handler of window 2 and its reply comes back.
    QVERIFY(!runTask(host.invokeMethod(2, "mouse_move", Json::array({1.0, 2.0}))).error);
    QVERIFY(!runTask(host.invokeMethod(2, "mouse_move", Json::array({"x"}))).error);
    QProcess* w2 = host.childProcess(2);
    QByteArray output;
    QTRY_VERIFY((output += w2->readAll()).contains("Window 2 ignored a pointer position"));

    QVERIFY(runTask(host.invokeMethod(7, "show")).error);

    // A client without the token is dropped, and bad frames leave the host working.
    QLocalSocket intruder;
    intruder.connectToServer(host.socketPath());
    QVERIFY(intruder.waitForConnected(2000));
    intruder.write(encodeFrame({{"type", "hello"}, {"id", 1}, {"token", "guess"}}));
    QTRY_COMPARE(intruder.state(), QLocalSocket::UnconnectedState);

    QLocalSocket noisy;
    noisy.connectToServer(host.socketPath());
    QVERIFY(noisy.waitForConnected(2000));
    QByteArray oversize(4, '\0');
    qToBigEndian<quint32>(maxFrameBytes + 1, oversize.data());
    noisy.write(oversize);
    noisy.write(QByteArray("\0\0\0\x03{{{", 7));
    noisy.flush();
    QTRY_COMPARE(noisy.state(), QLocalSocket::UnconnectedState);  // it never identified itself
    QVERIFY(!runTask(host.invokeMethod(1, "receive_sync_settings", Json::array({"{"}))).error);

    // "exit_app" handled by window 2 ends every window.
    QProcess* w1 = host.childProcess(1);
    runTask(host.invokeMethod(2, "exit_app"));  // window 2 may be gone before it could answer
    QTRY_VERIFY(exited);
    QCOMPARE(w1->state(), QProcess::NotRunning);
    QCOMPARE(w2->state(), QProcess::NotRunning);
  }

  void heldUntilHandlerInstalled() {
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    // A window of no role never installs a handler: its messages wait instead of failing.
    QCOMPARE(runTaskFor(host.createWindow("")), 1);
    auto done = std::make_shared<bool>(false);
    auto pending = [](HostMessenger& h, std::shared_ptr<bool> flag) -> QCoro::Task<> {
      co_await h.invokeMethod(1, "show");
      *flag = true;
    }(host, done);
    QTest::qWait(500);
    QVERIFY(!*done);
    host.exitApplication();
  }
};

QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
