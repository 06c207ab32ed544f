// Typing into a password field or on the lock screen: nothing typed reaches the key map or the band,
// every key sounds the same; keys already shown leave at once; the shortcuts keep working; the band shows a
// lock keycap while a key is held.

#include <QtTest>

#include "key_script.h"

using namespace std::chrono_literals;

class TestPrivateTyping : public QObject {
  Q_OBJECT

 private slots:
  // What the key map holds and how often it notified, across privacy turning on and off.
  void keyMap_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("typed while private: never in the map, no notification")
        << "P+ +KeyS -KeyS +ShiftLeft +KeyE -KeyE -ShiftLeft 600 = !0";
    QTest::newRow("held keys leave at once, in one notification") << "+ShiftLeft +KeyA =ShiftLeft,KeyA !2 P+ = !3";
    QTest::newRow("fading keys leave too, their timers with them") << "+KeyA -KeyA 100 P+ = !2 1000 = !2";
    QTest::newRow("nothing shown: turning private notifies nothing") << "P+ = !0";
    QTest::newRow("public again: the next key shows") << "P+ +KeyS -KeyS P- +KeyN =KeyN !1";
    QTest::newRow("a key held across the change stays hidden")
        << "P+ +KeyS P- = -KeyS 600 = !1";  // its release finds nothing, as any stray release
    QTest::newRow("a key held into the password field is hidden at its release too") << "+Tab =Tab P+ = -Tab 600 = !2";
  }
  void keyMap() {
    QFETCH(QString, script);
    KeyOverlayFixture f;
    QCOMPARE(f.run(script), QString());
  }

  // Every private key plays one and the same sound: its own would tell which key it was.
  void oneSoundWhilePrivate() {
    KeyOverlayFixture f;
    QCOMPARE(f.run("P+ +KeyS -KeyS +Space -Space P- +KeyN"), QString());
    QStringList sounds;
    for (const auto& s : f.log)
      if (s.rfind("sound", 0) == 0) sounds << QString::fromStdString(s);
    QCOMPARE(sounds, (QStringList{"sound " + QString::fromStdString(keyName(privateKeySound)),
                                  "sound " + QString::fromStdString(keyName(privateKeySound)), "sound KeyN"}));
    // The band is still placed at every event, for the lock keycap.
    QCOMPARE(int(std::count(f.log.begin(), f.log.end(), "placement")), 5);
  }

  void shortcutsStillWork_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sent");
    const QStringList keystroke{"hotkey_keystroke"};
    QTest::newRow("all typed while private") << "P+ +ControlLeft +ShiftLeft +AltLeft +KeyK" << keystroke;
    QTest::newRow("modifiers held before, K while private") << "+ControlLeft +ShiftLeft +AltLeft P+ +KeyK" << keystroke;
    QTest::newRow("repeated K: one message") << "P+ +ControlLeft +ShiftLeft +AltLeft +KeyK +KeyK" << keystroke;
    QTest::newRow("another key held blocks it") << "P+ +ControlLeft +ShiftLeft +AltLeft +KeyA +KeyN" << QStringList{};
    QTest::newRow("a released key no longer blocks")
        << "P+ +KeyA -KeyA +ControlLeft +ShiftLeft +AltLeft +KeyN" << QStringList{"hotkey_cursor"};
  }
  void shortcutsStillWork() {
    QFETCH(QString, script);
    QFETCH(QStringList, sent);
    KeyOverlayFixture f;
    QCOMPARE(f.run(script), QString());
    QStringList methods;
    for (const auto& m : f.messenger.methods()) methods << QString::fromStdString(m);
    QCOMPARE(methods, sent);
  }

  // The lock shows from the first private press until the release delay after the last release;
  // presses meanwhile keep the same lock (it does not animate per key).
  void lockKeycapTiming() {
    KeyOverlayFixture f;
    int lockNotifications = 0;
    f.state.lockSignal.watch(nullptr, [&] { ++lockNotifications; });
    QCOMPARE(f.run("P+"), QString());
    QVERIFY(!f.state.lockSignal.value());

    QCOMPARE(f.run("+KeyS"), QString());
    QVERIFY(f.state.lockSignal.value());
    const std::string since = *f.state.lockSignal.value();
    QCOMPARE(since, formatPressTime(f.timers.now()));
    QCOMPARE(f.run("200 +KeyE -KeyS 100 -KeyE 499"), QString());
    QVERIFY(f.state.lockSignal.value() == since);
    QCOMPARE(f.run("+KeyC -KeyC 300"), QString());  // pressed again within the delay
    QVERIFY(f.state.lockSignal.value() == since);
    QCOMPARE(f.run("200"), QString());
    QVERIFY(!f.state.lockSignal.value());
    QCOMPARE(lockNotifications, 2);

    // A held key keeps it as long as it is held.
    QCOMPARE(f.run("+KeyR 60000"), QString());
    QVERIFY(f.state.lockSignal.value());
    // Public again: the lock goes at once.
    QCOMPARE(f.run("P-"), QString());
    QVERIFY(!f.state.lockSignal.value());
    QCOMPARE(f.timers.pendingCount(), 0);
  }

  // A key-up the server reports for a key that was not down (as for a shortcut typed by a tool)
  // neither shows the lock nor leaves a timer behind.
  void strayReleaseWhilePrivate() {
    KeyOverlayFixture f;
    QCOMPARE(f.run("P+ -ControlLeft -ControlLeft"), QString());
    QVERIFY(!f.state.lockSignal.value());
    QCOMPARE(f.timers.pendingCount(), 0);
  }
};

QTEST_MAIN(TestPrivateTyping)
#include "test_private_typing.moc"
