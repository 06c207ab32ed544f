// The Debian package and the installed layout, made from this build folder as scripts/package.sh
// makes them: the package's name, file list and control fields, the desktop entry and metadata
// checked by their validators, lintian without errors, and an executable installed into a staging
// folder that finds its asset tree there (and says which paths it tried when the tree is gone).

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Run {
  int status = -1;
  QString out;
  QString err;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {},
        const QString& workingDir = {}, int timeoutMs = 500000) {
  QProcess process;
  if (!env.isEmpty()) process.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
  process.start(program, arguments);
  Run result;
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
    result.err = program + " did not finish: " + process.errorString();
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.status = process.exitCode();
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

const QString appId = QStringLiteral(TAPPORA_APP_ID);

}  // namespace

class TestPackage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void packageName();
  void fileList_data();
  void fileList();
  void controlFields_data();
  void controlFields();
  void validators_data();
  void validators();
  void lintianFindsNoError();
  void polkitActionLetsPkexecStartOnlyTheHelper();
  void stagedExecutableFindsItsAssets();
  void stagedExecutableWithoutAssetsNamesThePathsTried();

 private:
  QTemporaryDir work_;
  QString deb_;
  QString stage_;
  QStringList files_;  // the package's file list, "./usr/bin/tappora" style
};

void TestPackage::initTestCase() {
  QVERIFY(work_.isValid());
  // The package, as scripts/package.sh builds it, but into a folder of its own.
  const Run made = run(TAPPORA_CPACK_COMMAND, {"-G", "DEB", "-B", work_.filePath("deb")}, {}, TAPPORA_TEST_APP_DIR);
  QVERIFY2(made.status == 0, qPrintable(made.out + made.err));
  const QStringList debs = QDir(work_.filePath("deb")).entryList({"*.deb"}, QDir::Files);
  QCOMPARE(debs.size(), 1);
  deb_ = work_.filePath("deb/" + debs.first());

  const Run list = run("dpkg-deb", {"-c", deb_});
  QCOMPARE(list.status, 0);
  for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
    // "-rw-r--r-- root/root 1234 2026-12-15 07:00 ./usr/bin/tappora" (links add " -> target")
    const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
    QVERIFY2(fields.size() >= 6, qPrintable(line));
    QVERIFY2(fields[1] == "root/root", qPrintable("not owned by root: " + line));
    files_ << fields[5];
  }

  // The same layout installed into a staging folder.
  stage_ = work_.filePath("stage");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DESTDIR", stage_);
  const Run installed = run(TAPPORA_CMAKE_COMMAND, {"--install", TAPPORA_TEST_APP_DIR, "--prefix", "/usr"}, env);
  QVERIFY2(installed.status == 0, qPrintable(installed.out + installed.err));
}

void TestPackage::packageName() {
  const Run arch = run("dpkg", {"--print-architecture"});
  QCOMPARE(arch.status, 0);
  QCOMPARE(QFileInfo(deb_).fileName(), QString("tappora_%1_%2.deb").arg(TAPPORA_VERSION, arch.out.trimmed()));
}

void TestPackage::fileList_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("executable") << "./usr/bin/tappora";
  QTest::newRow("input helper") << "./usr/libexec/tappora-input";
  QTest::newRow("polkit action") << "./usr/share/polkit-1/actions/" + appId + ".input.policy";
  QTest::newRow("a sound pack") << "./usr/share/tappora/assets/sounds/nk-cream/config.json";
  QTest::newRow("a multi-sound pack") << "./usr/share/tappora/assets/sounds/cherrymx-blue-abs/config.json";
  QTest::newRow("tray icon") << "./usr/share/tappora/assets/images/tray_icon.ico";
  QTest::newRow("logo") << "./usr/share/tappora/assets/images/logo.png";
  QTest::newRow("desktop entry") << "./usr/share/applications/" + appId + ".desktop";
  QTest::newRow("metadata") << "./usr/share/metainfo/" + appId + ".metainfo.xml";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    QTest::addRow("icon %d", size) << QString("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
  QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/" + appId + ".svg";
  QTest::newRow("manual page") << "./usr/share/man/man1/tappora.1.gz";
  QTest::newRow("copyright") << "./usr/share/doc/tappora/copyright";
  QTest::newRow("changelog") << "./usr/share/doc/tappora/changelog.gz";
}

void TestPackage::fileList() {
  QFETCH(QString, path);
  QVERIFY2(files_.contains(path), qPrintable(path + " is not in the package:\n" + files_.join('\n')));
}

void TestPackage::controlFields_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("pattern");
  QTest::newRow("package") << "Package" << "tappora";
  QTest::newRow("version") << "Version" << QRegularExpression::escape(TAPPORA_VERSION);
  QTest::newRow("maintainer") << "Maintainer" << "[^<>]+ <[^@<> ]+@[^@<> ]+>";
  // dpkg-shlibdeps' libraries with their versions, then what is loaded at run time.
  QTest::newRow("Qt from dpkg-shlibdeps") << "Depends" << ".*libqt6widgets6 \\(>= [^)]+\\).*";
  QTest::newRow("C++ runtime from dpkg-shlibdeps") << "Depends" << ".*libstdc\\+\\+6 \\(>= [^)]+\\).*";
  QTest::newRow("X11 input from dpkg-shlibdeps") << "Depends" << ".*libxi6 \\(>= [^)]+\\).*";
  QTest::newRow("input helper's libevdev from dpkg-shlibdeps") << "Depends" << ".*libevdev2 \\(>= [^)]+\\).*";
  QTest::newRow("Wayland client from dpkg-shlibdeps") << "Depends" << ".*libwayland-client0 \\(>= [^)]+\\).*";
  QTest::newRow("Inter font") << "Depends" << ".*\\bfonts-inter\\b.*";
  QTest::newRow("Material Icons font") << "Depends" << ".*\\bfonts-material-design-icons-iconfont\\b.*";
  QTest::newRow("X11 platform plugin") << "Depends" << ".*\\bqt6-qpa-plugins\\b.*";
  QTest::newRow("description") << "Description" << "[a-z][^\\n]{10,78}\\n( [^\\n]{1,79}\\n?)+";
  QTest::newRow("section") << "Section" << "utils";
}

void TestPackage::controlFields() {
  QFETCH(QString, field);
  QFETCH(QString, pattern);
  const Run value = run("dpkg-deb", {"-f", deb_, field});
  QCOMPARE(value.status, 0);
  const QString text = value.out.trimmed();
  QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch(),
           qPrintable(field + ": " + text));
}

void TestPackage::validators_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("arguments");
  const QString share = QDir(work_.filePath("stage")).filePath("usr/share");
  QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{share + "/applications/" + appId + ".desktop"};
  QTest::newRow("metadata") << "appstreamcli"
                            << QStringList{"validate", "--no-net", share + "/metainfo/" + appId + ".metainfo.xml"};
}

void TestPackage::validators() {
  QFETCH(QString, program);
  QFETCH(QStringList, arguments);
  const Run checked = run(program, arguments);
  // desktop-file-validate prints nothing when the entry is valid; appstreamcli prints a summary.
  QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
  if (program == "desktop-file-validate") QVERIFY2(checked.out.trimmed().isEmpty(), qPrintable(checked.out));
}

void TestPackage::lintianFindsNoError() {
  const Run checked = run("lintian", {"--fail-on", "error", "--tag-display-limit", "0", deb_});
  qInfo().noquote() << "lintian:" << (checked.out.trimmed().isEmpty() ? "no tags" : "\n" + checked.out.trimmed());
  QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
  QVERIFY2(!checked.out.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)), qPrintable(checked.out));
}

// The action pkexec checks names the helper where the package puts it, asks an administrator of
// the active session (once, for a while) and nobody else, and the helper is an executable that
// no user can write, not set-user-id: it gets root only through pkexec.
void TestPackage::polkitActionLetsPkexecStartOnlyTheHelper() {
  QFile policy(stage_ + "/usr/share/polkit-1/actions/" + appId + ".input.policy");
  QVERIFY(policy.open(QIODevice::ReadOnly));
  QDomDocument document;
  QVERIFY2(document.setContent(&policy), "the action is not well-formed XML");
  const QDomElement action = document.documentElement().firstChildElement("action");
  QCOMPARE(action.attribute("id"), appId + ".input");
  const QDomElement defaults = action.firstChildElement("defaults");
  QCOMPARE(defaults.firstChildElement("allow_any").text(), QString("no"));
  QCOMPARE(defaults.firstChildElement("allow_inactive").text(), QString("no"));
  QCOMPARE(defaults.firstChildElement("allow_active").text(), QString("auth_admin_keep"));
  const QDomElement annotate = action.firstChildElement("annotate");
  QCOMPARE(annotate.attribute("key"), QString("org.freedesktop.policykit.exec.path"));
  QCOMPARE(annotate.text(), QString("/usr/libexec/tappora-input"));
  const QFileInfo helper(stage_ + "/usr/libexec/tappora-input");
  QVERIFY(helper.isExecutable());
  QVERIFY(!(helper.permissions() & (QFile::WriteGroup | QFile::WriteOther)));
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(helper.filePath()).constData(), &st), 0);
  QVERIFY(!(st.st_mode & (S_ISUID | S_ISGID)));
}

void TestPackage::stagedExecutableFindsItsAssets() {
  const Run version = run(stage_ + "/usr/bin/tappora", {"--version"});
  QVERIFY2(version.status == 0, qPrintable(version.out + version.err));
  const QRegularExpression expected(QRegularExpression::anchoredPattern(
      QString("Tappora %1 \\([0-9]+\\)\nAssets: %2\n")
          .arg(QRegularExpression::escape(TAPPORA_VERSION), QRegularExpression::escape(stage_ + "/usr/share/tappora/assets"))));
  QVERIFY2(expected.match(version.out).hasMatch(), qPrintable(version.out));
  QVERIFY(QFile::exists(stage_ + "/usr/share/tappora/assets/sounds/nk-cream/config.json"));
}

void TestPackage::stagedExecutableWithoutAssetsNamesThePathsTried() {
  // A copy of the staged layout without its asset tree: the version line, then the paths tried.
  const QString broken = work_.filePath("broken");
  QVERIFY(QDir().mkpath(broken + "/usr/bin"));
  QVERIFY(QFile::copy(stage_ + "/usr/bin/tappora", broken + "/usr/bin/tappora"));
  for (const QStringList& arguments : {QStringList{"--version"}, QStringList{}}) {
    const Run started = run(broken + "/usr/bin/tappora", arguments);
    QCOMPARE(started.status, 1);
    QVERIFY2(started.err.contains(broken + "/usr/bin/assets\n"), qPrintable(started.err));
    QVERIFY2(started.err.contains(broken + "/usr/share/tappora/assets\n"), qPrintable(started.err));
    QVERIFY2(started.err.startsWith("Tappora cannot find its asset tree"), qPrintable(started.err));
  }
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
