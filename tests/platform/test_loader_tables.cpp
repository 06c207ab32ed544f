// Releasing the loader's tables: the first segment of each loaded library leaves this process's
// resident memory, nothing else does, and the libraries go on working, including a lookup that
// reads the tables again.

#include <dlfcn.h>

#include <QFile>
#include <QLocale>
#include <QtTest>

#include "platform/loader_tables.h"

namespace {

struct Mapping {
  qulonglong rss = 0;   // kB resident in this process
  qulonglong anon = 0;  // kB written by this process (relocated data)
};

// The resident and written kilobytes of libQt6Core's mappings, by the mapping's permissions and
// file offset ("r--p 0" is the first segment).
QMap<QString, Mapping> coreMappings() {
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return {};
  QMap<QString, Mapping> out;
  QString current;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() >= 6 && f[0].contains('-') && !f[0].endsWith(':')) {
      current = f[5].contains("libQt6Core.so")
                    ? QString::fromLatin1(f[1] + ' ' + QByteArray::number(f[2].toULongLong(nullptr, 16)))
                    : QString();
    } else if (!current.isEmpty() && f.size() >= 2) {
      if (f[0] == "Rss:") out[current].rss += f[1].toULongLong();
      if (f[0] == "Anonymous:") out[current].anon += f[1].toULongLong();
    }
  }
  return out;
}

}  // namespace

class TestLoaderTables : public QObject {
  Q_OBJECT
 private slots:
  void firstSegmentsLeaveAndComeBack() {
    // Qt is loaded and relocated: its first segment was read.
    const auto before = coreMappings();
    QVERIFY2(before.value(QStringLiteral("r--p 0")).rss > 0, "the tables were read at load");
    // Another thread of the test (its watchdog) that calls a function for the first time reads
    // the tables again meanwhile, now and then: the release is then made again.
    QMap<QString, Mapping> after;
    for (int attempt = 0; attempt < 5; ++attempt) {
      releaseLoaderTables();
      after = coreMappings();
      if (after.value(QStringLiteral("r--p 0")).rss == 0) break;
    }
    QCOMPARE(after.value(QStringLiteral("r--p 0")).rss, 0ull);
    // Code and relocated data stay as they were.
    for (auto it = before.begin(); it != before.end(); ++it) {
      if (it.key() == QLatin1String("r--p 0")) continue;
      QCOMPARE(after.value(it.key()).anon, it.value().anon);
    }
    // A lookup reads the symbol tables again, and what it finds works.
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(::dlsym(RTLD_DEFAULT, "qVersion"));
    QVERIFY(version);
    QCOMPARE(QString::fromLatin1(version()), QString::fromLatin1(qVersion()));
    QVERIFY(coreMappings().value(QStringLiteral("r--p 0")).rss > 0);
    QCOMPARE(QLocale::c().toString(12345), QStringLiteral("12345"));
  }
};

QTEST_GUILESS_MAIN(TestLoaderTables)
#include "test_loader_tables.moc"
