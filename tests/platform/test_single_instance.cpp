// One Tappora per user and display: a second claim on the same display hands over to the first
// (which is asked to show itself), another display is a separate instance, and leftovers of a
// killed instance do not block a new one.

#include "platform/single_instance.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Claims from another thread, as a second process would, while this thread answers.
SingleInstance::Claim claimElsewhere(const QString& display, const QString& dir) {
  std::atomic<bool> done = false;
  SingleInstance::Claim claim = SingleInstance::Claim::failed;
  std::thread other([&] {
    claim = SingleInstance(display, dir).claim();
    done = true;
  });
  while (!done) QTest::qWait(20);
  other.join();
  return claim;
}

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void secondStartOnTheSameDisplayHandsOver() {
    QTemporaryDir dir;
    SingleInstance first("x11:7", dir.path());
    int shown = 0;
    first.onShowRequested = [&] { ++shown; };
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QCOMPARE(claimElsewhere("x11:7", dir.path()), SingleInstance::Claim::handedOver);
    QCOMPARE(shown, 1);
    QCOMPARE(claimElsewhere("x11:7", dir.path()), SingleInstance::Claim::handedOver);
    QCOMPARE(shown, 2);
  }

  void otherDisplaysAreOtherInstances() {
    QTemporaryDir dir;
    SingleInstance first("x11:7", dir.path());
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    SingleInstance other("x11:8", dir.path());
    QCOMPARE(other.claim(), SingleInstance::Claim::first);
    QVERIFY(first.socketPath() != other.socketPath());
  }

  void endedInstanceFreesTheDisplay() {
    QTemporaryDir dir;
    {
      SingleInstance first("x11:7", dir.path());
      QCOMPARE(first.claim(), SingleInstance::Claim::first);
    }
    SingleInstance next("x11:7", dir.path());
    QCOMPARE(next.claim(), SingleInstance::Claim::first);
  }

  void leftoverSocketDoesNotBlock() {
    // A socket file with nobody behind it, as a killed instance leaves (its lock is stale too:
    // the live test kills a whole running application for that).
    QTemporaryDir dir;
    SingleInstance probe("x11:7", dir.path());
    QFile leftover(probe.socketPath());
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QCOMPARE(probe.claim(), SingleInstance::Claim::first);
  }

  void displayNames_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << ":0" << "x11:0";
    QTest::newRow("with screen") << ":0.0" << "x11:0";
    QTest::newRow("other") << ":12" << "x11:12";
  }
  void displayNames() {
    QFETCH(QString, display);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLocal8Bit());
    QCOMPARE(SingleInstance::currentDisplay(), expected);
    qputenv("DISPLAY", saved);
  }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
