// The open-source notices compiled into the program: every third-party component it links or
// ships, each with the licence texts of what it was built with.

#include "settings/open_source_notices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestOpenSourceNotices : public QObject {
  Q_OBJECT

 private slots:
  void listsEveryComponentWithItsLicence();
  void aMissingLicenceFailsTheBuild_data();
  void aMissingLicenceFailsTheBuild();
};

void TestOpenSourceNotices::listsEveryComponentWithItsLicence() {
  const std::vector<OpenSourceNotice> notices = openSourceNotices();
  QStringList names;
  for (const OpenSourceNotice& notice : notices) {
    names << notice.name;
    QVERIFY2(!notice.version.isEmpty(), qPrintable(notice.name));
    QVERIFY2(!notice.source.isEmpty(), qPrintable(notice.name));
    // A licence text, not a placeholder: it names a copyright holder or a licence.
    QVERIFY2(notice.text.size() > 200, qPrintable(notice.name));
    QVERIFY2(notice.text.contains(QRegularExpression("copyright|licen[cs]e", QRegularExpression::CaseInsensitiveOption)),
             qPrintable(notice.name));
  }
  QStringList expected{"Qt", "QCoro", "SQLite", "nlohmann/json", "SDL2", "libsndfile",
                       "FLAC (libsndfile codec)", "Ogg (libsndfile codec)", "Vorbis (libsndfile codec)",
                       "Opus (libsndfile codec)", "mpg123 (libsndfile codec)", "LAME (libsndfile codec)",
                       "X11 client libraries", "Inter", "Material Icons"};
  // The Fluent icon font ships only when the build could fetch it; its notice comes with it.
  if (QFile::exists(TAPPORA_TEST_APP_DIR "/assets/fonts/FluentSystemIcons-Regular.ttf")) expected << "Fluent System Icons";
  QCOMPARE(names, expected);

  // Texts are those of the packages: the Qt notice is Qt's own copyright file.
  const auto qt = std::find_if(notices.begin(), notices.end(), [](const auto& n) { return n.name == "Qt"; });
  QVERIFY(qt->text.contains("libqt6core6") && qt->text.contains("The Qt Company"));
  QCOMPARE(qt->text.count("Upstream-Name:"), 1);  // five packages of one source share one text
}

void TestOpenSourceNotices::aMissingLicenceFailsTheBuild_data() {
  QTest::addColumn<QString>("packages");
  QTest::addColumn<bool>("fluentFont");
  QTest::addColumn<QString>("message");  // empty: the gathering succeeds
  QTest::newRow("installed package") << "libsqlite3-0" << false << "";
  QTest::newRow("package without a copyright file")
      << "libsqlite3-0;tappora-no-such-package" << false << "/usr/share/doc/tappora-no-such-package/copyright is missing";
  QTest::newRow("font fetched without its manifest") << "libsqlite3-0" << true << "/package.json is missing";
}

// Runs the build step that gathers the texts on a list of its own.
void TestOpenSourceNotices::aMissingLicenceFailsTheBuild() {
  QFETCH(QString, packages);
  QFETCH(bool, fluentFont);
  QFETCH(QString, message);
  QTemporaryDir dir;
  QFile list(dir.filePath("components.cmake"));
  QVERIFY(list.open(QIODevice::WriteOnly));
  list.write(QString("set(TAPPORA_NOTICE_IDS \"db\")\nset(TAPPORA_NOTICE_db_NAME \"SQLite\")\n"
                     "set(TAPPORA_NOTICE_db_PACKAGES \"%1\")\n").arg(packages).toUtf8());
  list.close();
  if (fluentFont) {
    QFile font(dir.filePath("font.ttf"));
    QVERIFY(font.open(QIODevice::WriteOnly));
  }
  QProcess cmake;
  cmake.start(TAPPORA_CMAKE_COMMAND, {"-DCOMPONENTS=" + list.fileName(), "-DOUT=" + dir.filePath("out"),
                                      "-DFLUENT_FONT=" + dir.filePath("font.ttf"), "-DFLUENT_PACKAGE=" + dir.filePath("npm"),
                                      "-P", TAPPORA_GATHER_NOTICES});
  QVERIFY(cmake.waitForFinished(60000));
  const QString output = QString::fromUtf8(cmake.readAllStandardError() + cmake.readAllStandardOutput());
  if (message.isEmpty()) {
    QVERIFY2(cmake.exitCode() == 0, qPrintable(output));
    QFile text(dir.filePath("out/db.txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(text.readAll().contains("libsqlite3-0"));
  } else {
    QVERIFY(cmake.exitCode() != 0);
    QVERIFY2(output.simplified().contains(message), qPrintable(output));
  }
}

QTEST_APPLESS_MAIN(TestOpenSourceNotices)
#include "test_open_source_notices.moc"
