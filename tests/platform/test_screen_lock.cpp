// The privacy monitor's lock part against a screen saver and a login manager played on private
// buses: locking makes typing private, unlocking public again, a lock already on at start counts,
// and only the owner of the screen saver's name is believed. With no accessibility bus the monitor
// says so once on the console.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>
#include <iostream>

#include "fake_login_session.h"
#include "fake_screen_saver.h"
#include "platform/privacy_monitor.h"
#include "private_session_bus.h"
#include "stream_capture.h"

namespace {
PrivateSessionBus* sessionBus = nullptr;
PrivateSessionBus* systemBus = nullptr;
}  // namespace

class TestScreenLock : public QObject {
  Q_OBJECT

 private slots:
  void screenSaver() {
    FakeScreenSaver saver;
    QVERIFY(saver.registerOn(sessionBus->address()));
    StreamCapture console(std::cout);
    auto monitor = createPrivacyMonitor();
    QSignalSpy changes(monitor.get(), &PrivacyMonitor::privateChanged);
    monitor->start();
    QTest::qWait(200);  // the start-up questions are answered
    QVERIFY(!monitor->isPrivate());
    QVERIFY(changes.isEmpty());

    saver.setActive(true);
    QTRY_VERIFY(monitor->isPrivate());
    saver.setActive(false);
    QTRY_VERIFY(!monitor->isPrivate());
    QCOMPARE(changes.size(), 2);

    // Without an accessibility bus: one console line, and still public.
    const QString text = QString::fromStdString(console.text());
    QCOMPARE(text.count(QStringLiteral("No accessibility bus")), 1);
  }

  void lockedAtStart() {
    FakeScreenSaver saver;
    QVERIFY(saver.registerOn(sessionBus->address(), true));
    auto monitor = createPrivacyMonitor();
    monitor->start();
    QTRY_VERIFY(monitor->isPrivate());
  }

  // A program that does not own the screen saver's name cannot unlock (or lock) anything.
  void onlyTheScreenSaverIsBelieved() {
    FakeScreenSaver saver;
    QVERIFY(saver.registerOn(sessionBus->address(), true));
    auto monitor = createPrivacyMonitor();
    monitor->start();
    QTRY_VERIFY(monitor->isPrivate());
    const QString name = QStringLiteral("impostor");
    {
      QDBusConnection impostor = QDBusConnection::connectToBus(sessionBus->address(), name);
      QDBusMessage signal =
          QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
      signal << false;
      QVERIFY(impostor.send(signal));
      QTest::qWait(300);
    }
    QDBusConnection::disconnectFromBus(name);
    QVERIFY(monitor->isPrivate());
    saver.setActive(false);
    QTRY_VERIFY(!monitor->isPrivate());
  }

  void loginSessionLockedHint() {
    FakeLoginSession login;
    QVERIFY(login.registerOn(systemBus->address()));
    auto monitor = createPrivacyMonitor();
    monitor->start();
    QTest::qWait(200);
    QVERIFY(!monitor->isPrivate());
    login.setLockedHint(true);
    QTRY_VERIFY(monitor->isPrivate());

    // Either lock keeps typing private until both are off.
    FakeScreenSaver saver;
    QVERIFY(saver.registerOn(sessionBus->address()));
    saver.setActive(true);
    login.setLockedHint(false);
    QTest::qWait(200);
    QVERIFY(monitor->isPrivate());
    saver.setActive(false);
    QTRY_VERIFY(!monitor->isPrivate());
  }
};

int main(int argc, char** argv) {
  // Both buses are private and set before anything connects to them.
  PrivateSessionBus session;
  session.startAndExport();
  PrivateSessionBus system;
  if (!system.start()) return 1;
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.address().toUtf8());
  qunsetenv("AT_SPI_BUS_ADDRESS");
  sessionBus = &session;
  systemBus = &system;
  QCoreApplication app(argc, argv);
  TestScreenLock test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_screen_lock.moc"
