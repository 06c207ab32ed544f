// A writer killed with SIGKILL at random moments never loses a completed write nor corrupts the store.

#include "settings_store.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>

class TestDurability : public QObject {
  Q_OBJECT
 private slots:
  void killedWriterLosesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.db");
    QRandomGenerator random(20261215);
    long long lastCompleted = -1;
    // 200 kills at least, and on a busy machine (where a writer may die before its first write)
    // more, until more than 200 writes have completed.
    int round = 0;
    for (; round < 200 || (lastCompleted <= 200 && round < 2000); ++round) {
      QProcess writer;
      writer.start(STORE_WRITER, {path});
      QVERIFY(writer.waitForStarted());
      QTest::qWait(5 + random.bounded(40));
      ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
      QVERIFY(writer.waitForFinished(5000));
      for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) lastCompleted = std::max(lastCompleted, line.toLongLong());

      auto box = SettingsBox::open(path);
      for (long long n = 0; n <= lastCompleted; ++n) {
        const auto v = box->get("k" + std::to_string(n));
        QVERIFY2(v && v->is_number_float() && v->get<double>() == n + 0.5,
                 qPrintable(QString("round %1 lost write %2").arg(round).arg(n)));
      }
    }
    QVERIFY(lastCompleted > 200);
    QVERIFY(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());
    qInfo() << "completed writes across" << round << "kills:" << lastCompleted + 1;
  }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "test_durability.moc"
