// The multi-window host with real processes of the built executable.

#include "platform/ipc/frame.h"
#include "platform/ipc/host_messenger.h"
#include "run_task.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct ProcInfo {
  qint64 pid;
  QStringList args;
  qulonglong startTicks;
  QByteArray name;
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
    QFile comm("/proc/" + entry + "/comm");
    const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    out.push_back({pid, args, fields[19].toULongLong(), name});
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

// Sends `frame` as one length-prefixed frame, the way a window would.
QByteArray rawFrame(const QByteArray& body) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), out.data());
  return out + body;
}

QByteArray nested(int levels, const QByteArray& tail) {
  return QByteArray(levels, '[') + QByteArray(levels, ']') + tail;
}

QByteArray manyKeys(int count) {
  QByteArray text = "{";
  for (int i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
  return text + "}";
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

  // Window 0 makes its launcher, which makes window 1 and then window 2 (their names say which;
  // their command lines are window 0's).
  void startsTwoOverlaysInOrderAndEndsWithItsHost() {
    QProcess main;
    main.setProcessChannelMode(QProcess::ForwardedChannels);
    main.start(TAPPORA_TEST_EXE, {});
    QVERIFY(main.waitForStarted());
    std::vector<ProcInfo> launchers, kids;
    QTRY_VERIFY_WITH_TIMEOUT((launchers = childrenOf(main.processId())).size() == 1, 15000);
    QCOMPARE(launchers[0].name, QByteArray("tappora-launch"));
    QTRY_VERIFY_WITH_TIMEOUT((kids = childrenOf(launchers[0].pid)).size() == 2, 15000);
    std::sort(kids.begin(), kids.end(), [](auto& a, auto& b) { return a.startTicks < b.startTicks; });
    // Each names itself right after the launcher's fork.
    auto namesInOrder = [&] {
      auto now = childrenOf(launchers[0].pid);
      std::sort(now.begin(), now.end(), [](auto& a, auto& b) { return a.startTicks < b.startTicks; });
      std::vector<QByteArray> names;
      for (const auto& k : now) names.push_back(k.name);
      return names;
    };
    QTRY_COMPARE(namesInOrder(), (std::vector<QByteArray>{"tappora-win1", "tappora-win2"}));
    QTest::qWait(300);
    QCOMPARE(childrenOf(main.processId()).size(), std::size_t{1});  // exactly these, no more
    QCOMPARE(childrenOf(launchers[0].pid).size(), std::size_t{2});

    // The token never appears on a command line.
    for (const auto& k : kids)
      for (const QString& a : k.args) QVERIFY(!a.contains("TOKEN", Qt::CaseInsensitive));

    ::kill(static_cast<pid_t>(main.processId()), SIGKILL);
    QVERIFY(main.waitForFinished(2000));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(launchers[0].pid) && !alive(kids[0].pid) && !alive(kids[1].pid), 1000);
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

  // Frames from a connection that has not identified itself: each is refused and that connection
  // closed, and the host goes on serving its windows.
  void strangerFramesNeverEndTheHost_data() {
    QTest::addColumn<QByteArray>("bytes");
    auto hello = [](const QByteArray& members) { return rawFrame("{\"type\":\"hello\"," + members + "}"); };
    QTest::newRow("id as text") << hello(R"("id":"1","token":"x")");
    QTest::newRow("id null") << hello(R"("id":null,"token":"x")");
    QTest::newRow("id a list") << hello(R"("id":[1],"token":"x")");
    QTest::newRow("id an object") << hello(R"("id":{"a":1},"token":"x")");
    QTest::newRow("id a boolean") << hello(R"("id":true,"token":"x")");
    QTest::newRow("id beyond 64 bits") << hello(R"("id":18446744073709551616,"token":"x")");
    QTest::newRow("id beyond int") << hello(R"("id":4294967297,"token":"x")");
    QTest::newRow("id negative") << hello(R"("id":-1,"token":"x")");
    QTest::newRow("id a fraction") << hello(R"("id":1.5,"token":"x")");
    QTest::newRow("token null") << hello(R"("id":1,"token":null)");
    QTest::newRow("token a number") << hello(R"("id":1,"token":7)");
    QTest::newRow("token a list") << hello(R"("id":1,"token":["x"])");
    QTest::newRow("type null") << rawFrame(R"({"type":null,"id":1,"token":"x"})");
    QTest::newRow("type a list") << rawFrame(R"({"type":["hello"],"id":1,"token":"x"})");
    QTest::newRow("type an object") << rawFrame(R"({"type":{},"id":1,"token":"x"})");
    QTest::newRow("type a boolean") << rawFrame(R"({"type":false,"id":1,"token":"x"})");
    QTest::newRow("a call before hello") << rawFrame(R"({"type":"call","id":1,"target":0,"method":"exit_app"})");
    QTest::newRow("exit before hello") << rawFrame(R"({"type":"exit"})");
    QTest::newRow("not an object") << rawFrame("[1,2,3]");
    QTest::newRow("not JSON") << rawFrame("{{{");
    QTest::newRow("100000 levels, then a member") << rawFrame(nested(100000, ",{\"type\":\"hello\"}"));
    QTest::newRow("object of 95000 keys") << rawFrame(manyKeys(95000));
    QTest::newRow("length beyond the limit") << QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(100, 'x');
  }
  void strangerFramesNeverEndTheHost() {
    QFETCH(QByteArray, bytes);
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);

    QLocalSocket stranger;
    stranger.connectToServer(host.socketPath());
    QVERIFY(stranger.waitForConnected(2000));
    stranger.write(bytes);
    stranger.flush();
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 2500);  // refused at once
    QCOMPARE(host.strangerCount(), 0);

    // The host still carries messages, and still accepts its own windows.
    QVERIFY(!runTask(host.invokeMethod(1, "no_such_message")).error);
    QCOMPARE(runTaskFor(host.createWindow("")), 2);
    QCOMPARE(runTaskFor(host.getAllSubWindowIds()), (std::vector<int>{1, 2}));
    host.exitApplication();
  }

  // Idle connections that never identify themselves cannot crowd out the windows.
  void strangersAreCappedOldestFirst() {
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 40; ++i) {
      idle.push_back(std::make_unique<QLocalSocket>());
      idle.back()->connectToServer(host.socketPath());
      QVERIFY(idle.back()->waitForConnected(2000));
    }
    QTRY_COMPARE(host.strangerCount(), int(HostMessenger::maxStrangers));
    // The newest ones stay, the oldest were closed.
    QTRY_COMPARE(idle.front()->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(idle.back()->state(), QLocalSocket::ConnectedState);

    QCOMPARE(runTaskFor(host.createWindow("")), 1);
    QCOMPARE(runTaskFor(host.getAllSubWindowIds()), (std::vector<int>{1}));
    host.exitApplication();
  }

  // With every descriptor in use, a new connection is dropped, not the server: the socket file
  // stays and windows connect again once descriptors are free.
  void descriptorExhaustionKeepsTheServer() {
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() + 32;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    QCOMPARE(errno, EMFILE);
    ::close(filler.back());  // room for exactly one client socket, none for accepting it
    filler.pop_back();

    QLocalSocket late;
    late.connectToServer(host.socketPath());
    QVERIFY(late.waitForConnected(2000));  // queued by the kernel, then refused by the host
    QTRY_COMPARE(late.state(), QLocalSocket::UnconnectedState);
    QVERIFY(QFileInfo(host.socketPath()).exists());

    for (int fd : filler) ::close(fd);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QCOMPARE(runTaskFor(host.createWindow("")), 1);
    host.exitApplication();
  }

  // The token reaches a sub-window through an inherited pipe: neither its environment nor its
  // command line shows it, and it still proves itself with it.
  void theTokenIsInNoListing() {
    const QByteArray token = "5ecret70ken5ecret70ken5ecret70ken5ecret70ken5ecret70ken0123456";
    HostMessenger host(TAPPORA_TEST_EXE, nullptr, token);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);
    const QString proc = "/proc/" + QString::number(host.childProcess(1)->processId());
    for (const char* listing : {"/environ", "/cmdline"}) {
      QFile f(proc + listing);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray text = f.readAll();
      QVERIFY(!text.isEmpty());
      QVERIFY2(!text.contains(token), listing);
      QVERIFY2(!text.contains("TAPPORA_HOST_TOKEN="), listing);
    }
    host.exitApplication();
  }

  // A sub-window that ends on its own is started again, asks for the settings again, and takes
  // messages again; after three restarts within a minute the host goes on without it.
  void aVanishedWindowIsStartedAgain() {
    HostMessenger host(TAPPORA_TEST_EXE);
    host.forwardChildOutput = false;
    host.onExit = [] {};
    QVERIFY(host.listen());
    int syncRequests = 0;
    host.setMethodHandler([&](std::string method, Json, int) -> QCoro::Task<> {
      if (method == "trigger_sync_settings") ++syncRequests;
      co_return;
    });
    QCOMPARE(runTaskFor(host.createWindow(R"({"type":"win1"})")), 1);
    QTRY_COMPARE(syncRequests, 1);

    for (int restart = 1; restart <= HostMessenger::maxRestartsPerMinute; ++restart) {
      const qint64 before = host.childProcess(1)->processId();
      ::kill(pid_t(before), SIGKILL);
      QTRY_VERIFY_WITH_TIMEOUT(host.childProcess(1) && host.childProcess(1)->processId() != before, 5000);
      QTRY_COMPARE_WITH_TIMEOUT(syncRequests, 1 + restart, 15000);
      QCOMPARE(runTaskFor(host.getAllSubWindowIds()), (std::vector<int>{1}));
      QVERIFY(!runTask(host.invokeMethod(1, "no_such_message")).error);
    }

    ::kill(pid_t(host.childProcess(1)->processId()), SIGKILL);
    QTRY_VERIFY(!host.childProcess(1));
    QTest::qWait(500);
    QVERIFY(!host.childProcess(1));
    QCOMPARE(runTaskFor(host.getAllSubWindowIds()), std::vector<int>{});
    host.exitApplication();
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
