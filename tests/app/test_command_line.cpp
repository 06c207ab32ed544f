// tappora --version, --help and unknown options, run as a process: answered at once, with their
// exit statuses, without an X server and without creating the settings store.

#include "app/command_line.h"
#include "core/build_info.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void answersOptions_data();
  void answersOptions();
  void leavesLaunchArgumentsAlone_data();
  void leavesLaunchArgumentsAlone();
};

void TestCommandLine::answersOptions_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitStatus");
  QTest::addColumn<QString>("standardOutput");  // a pattern matched against the whole output
  QTest::addColumn<QString>("standardError");
  // From the build folder the asset tree is the one beside the executable.
  const QString version = QRegularExpression::escape(QString("Tappora %1 (%2)\nAssets: %3/assets\n")
                                                         .arg(buildInfo().version, buildInfo().buildNumber,
                                                              QFileInfo(TAPPORA_TEST_APP_DIR).canonicalFilePath()));
  const QString help = R"(Usage:\n  tappora  +Start Tappora[^\n]*\n  tappora multi_window <id> <json>  +Run one overlay[^\n]*\n(  tappora --[a-z]+ +[^\n]*\n){2})";
  QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
  QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
  QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
  QTest::newRow("unknown long option") << QStringList{"--verbose"} << 2 << ""
                                       << "tappora: unknown option '--verbose'\n" + help;
  QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "" << "tappora: unknown option '-x'\n" + help;
  QTest::newRow("a toolkit option is unknown too") << QStringList{"-platform", "offscreen"} << 2 << ""
                                                   << "tappora: unknown option '-platform'\n" + help;
  QTest::newRow("--version with an argument") << QStringList{"--version", "now"} << 2 << ""
                                              << "tappora: --version takes no arguments\n" + help;
}

void TestCommandLine::answersOptions() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitStatus);
  QFETCH(QString, standardOutput);
  QFETCH(QString, standardError);

  // No display, and a home of its own: touching either would show as a failure or a file.
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
  for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
    env.insert(variable, home.path());
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(TAPPORA_TEST_EXE, arguments);
  QVERIFY(process.waitForFinished(30000));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  const QString err = QString::fromUtf8(process.readAllStandardError());
  QCOMPARE(process.exitCode(), exitStatus);
  QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(standardOutput)).match(out).hasMatch(), qPrintable(out));
  QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(standardError)).match(err).hasMatch(), qPrintable(err));
  QVERIFY2(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           qPrintable(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(", ")));
}

void TestCommandLine::leavesLaunchArgumentsAlone_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("no arguments") << QStringList{};
  QTest::newRow("an overlay window") << QStringList{"multi_window", "1", R"({"type":"win1"})"};
  QTest::newRow("a dash after the first argument") << QStringList{"multi_window", "2", "--version"};
}

void TestCommandLine::leavesLaunchArgumentsAlone() {
  QFETCH(QStringList, arguments);
  std::vector<std::string> list;
  for (const QString& a : arguments) list.push_back(a.toStdString());
  QVERIFY(!answerCommandLine(list, findAssetRoot(TAPPORA_TEST_APP_DIR)));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
