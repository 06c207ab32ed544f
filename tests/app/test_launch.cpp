// The built executable started with malformed launch arguments, or without a display: one
// console line and exit status 1, never a signal.

#include <QProcess>
#include <QtTest>

class TestLaunch : public QObject {
  Q_OBJECT

 private slots:
  void refusedLaunches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");  // false: no DISPLAY and the X11 platform
    QTest::addColumn<QString>("says");
    // 100000 levels, left open: one argument holds at most 128 KiB.
    const QString deep = "{\"type\":\"win2\",\"x\":" + QString(100000, '[');
    QTest::newRow("id missing") << QStringList{"multi_window"} << true << "Invalid window id";
    QTest::newRow("id not decimal") << QStringList{"multi_window", "two", "{}"} << true << "Invalid window id";
    QTest::newRow("id beyond int") << QStringList{"multi_window", "99999999999", "{}"} << true << "Invalid window id";
    QTest::newRow("json not an object") << QStringList{"multi_window", "2", "[1]"} << true << "not a JSON object";
    QTest::newRow("json broken") << QStringList{"multi_window", "2", "{\"type\":"} << true << "Invalid window arguments";
    QTest::newRow("json nested 100000 levels") << QStringList{"multi_window", "2", deep} << true
                                               << "nested deeper than 64 levels";
    QTest::newRow("a window without its host") << QStringList{"multi_window", "2", R"({"type":"win2"})"} << true
                                                << "was not started by the window host";
    QTest::newRow("no display: settings window") << QStringList{} << false << "DISPLAY is not set";
    QTest::newRow("no display: cursor overlay") << QStringList{"multi_window", "1", R"({"type":"win1"})"} << false
                                                << "DISPLAY is not set";
    QTest::newRow("no display: nested json") << QStringList{"multi_window", "2", deep} << false << "DISPLAY is not set";
    QTest::newRow("no display: bad id") << QStringList{"multi_window", "x"} << false << "DISPLAY is not set";
  }
  void refusedLaunches() {
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(QString, says);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.remove("TAPPORA_HOST_SOCKET");
    env.remove("TAPPORA_HOST_TOKEN_FD");
    if (!display) {
      env.remove("DISPLAY");
      env.remove("WAYLAND_DISPLAY");
      env.insert("QT_QPA_PLATFORM", "xcb");
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TAPPORA_TEST_EXE, args);
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);  // not ended by a signal
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(out.count('\n'), 1);
    QVERIFY2(out.endsWith('\n') && out.contains(says), qPrintable(out));
  }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "test_launch.moc"
