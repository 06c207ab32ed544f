#include "key_script.h"
#include "state/hotkey.h"
#include "stream_capture.h"

#include <QtTest>

#include <iostream>

namespace {
const QString ctrlShiftAlt = "+ControlLeft +ShiftLeft +AltLeft ";
}  // namespace

class TestHotkey : public QObject {
  Q_OBJECT
 private slots:
  // Key events go through the key listener, which runs the shortcut check at every press.
  void shortcuts_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cursorShortcut");
    QTest::addColumn<bool>("keystrokeShortcut");
    QTest::addColumn<QStringList>("sent");
    const QStringList cursor{"hotkey_cursor"};
    const QStringList keystroke{"hotkey_keystroke"};
    const QStringList nothing;
    QTest::newRow("left side N") << ctrlShiftAlt + "+KeyN" << true << true << cursor;
    QTest::newRow("right side K") << "+ControlRight +ShiftLeft +AltRight +KeyK" << true << true << keystroke;
    QTest::newRow("side-less modifiers") << "+Control +Shift +Alt +KeyK" << true << true << keystroke;
    QTest::newRow("both sides of control")
        << "+ControlLeft +ControlRight +ShiftRight +AltLeft +KeyN" << true << true << cursor;
    QTest::newRow("modifiers pressed in another order")
        << "+AltLeft +ShiftLeft +ControlLeft +KeyN" << true << true << cursor;
    QTest::newRow("held N repeats: one message") << ctrlShiftAlt + "+KeyN +KeyN +KeyN" << true << true << cursor;
    QTest::newRow("pressed again after release: again")
        << ctrlShiftAlt + "+KeyN -KeyN 100 +KeyN" << true << true << QStringList{"hotkey_cursor", "hotkey_cursor"};
    QTest::newRow("left Meta blocks") << ctrlShiftAlt + "+MetaLeft +KeyN" << true << true << nothing;
    QTest::newRow("side-less Meta blocks") << ctrlShiftAlt + "+Meta +KeyK" << true << true << nothing;
    QTest::newRow("no Alt") << "+ControlLeft +ShiftLeft +KeyN" << true << true << nothing;
    QTest::newRow("no Control") << "+ShiftLeft +AltLeft +KeyN" << true << true << nothing;
    QTest::newRow("another key held") << ctrlShiftAlt + "+KeyA +KeyN" << true << true << nothing;
    QTest::newRow("another key released just before")
        << ctrlShiftAlt + "+KeyA -KeyA 100 +KeyN" << true << true << cursor;
    QTest::newRow("fading Alt does not count") << ctrlShiftAlt + "-AltLeft 200 +KeyN" << true << true << nothing;
    QTest::newRow("other letter") << ctrlShiftAlt + "+KeyM" << true << true << nothing;
    QTest::newRow("cursor shortcut disabled") << ctrlShiftAlt + "+KeyN" << false << true << nothing;
    QTest::newRow("keystroke shortcut still on") << ctrlShiftAlt + "+KeyK" << false << true << keystroke;
    QTest::newRow("keystroke shortcut disabled") << ctrlShiftAlt + "+KeyK" << true << false << nothing;
    // A layout without Latin letters: the key at the place of N and K on a US keyboard.
    QTest::newRow("Cyrillic te at the place of N") << ctrlShiftAlt + "+U+0442@KeyN" << true << true << cursor;
    QTest::newRow("Cyrillic el at the place of K") << ctrlShiftAlt + "+U+043B@KeyK" << true << true << keystroke;
    QTest::newRow("a character at another place")
        << ctrlShiftAlt + "+U+00F1@Semicolon" << true << true << nothing;
  }
  void shortcuts() {
    QFETCH(QString, script);
    QFETCH(bool, cursorShortcut);
    QFETCH(bool, keystrokeShortcut);
    QFETCH(QStringList, sent);
    KeyOverlayFixture f;
    CacheState settings;
    settings.show_cursor_shortcut = cursorShortcut;
    settings.show_keystrokes_shortcut = keystrokeShortcut;
    settings.show_keystrokes = false;  // the shortcuts must work while the display is off
    f.cacheState.set(settings, true);

    StreamCapture out(std::cout);
    QCOMPARE(f.run(script), QString());

    QStringList methods;
    std::string expectedOut;
    for (const auto& call : f.messenger.invocations) {
      QCOMPARE(call.target, settingsWindowId);
      QVERIFY(call.arguments.is_null());
      methods << QString::fromStdString(call.method);
      expectedOut += call.method == "hotkey_cursor" ? "trigger hotkey cursor\n" : "trigger hotkey keystroke\n";
    }
    QCOMPARE(methods, sent);
    QCOMPARE(out.text(), expectedOut);
  }

  // The press that completes a shortcut is still shown and sounded, even when the send fails.
  void failedSendIsReportedAndKeyHandlingGoesOn() {
    KeyOverlayFixture f;
    f.messenger.failSends();
    StreamCapture out(std::cout);
    QCOMPARE(f.run(ctrlShiftAlt + "+KeyN =ControlLeft,ShiftLeft,AltLeft,KeyN"), QString());
    const QStringList lines = QString::fromStdString(out.text()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("trigger hotkey cursor"));
    QVERIFY2(lines[1].contains("hotkey_cursor") && lines[1].contains("failed"), qPrintable(lines[1]));
    QCOMPARE(f.log.back(), std::string("notify"));
    QCOMPARE(f.log[f.log.size() - 2], std::string("sound KeyN"));
  }

  // Called directly, the check reads only the state it is given.
  void stateBeforeThePress() {
    KeyOverlayFixture f;
    f.run(ctrlShiftAlt);
    QVERIFY(handleHotkey(KeyCode::KeyK, f.state, CacheState{}) == Hotkey::keystroke);
    QVERIFY(f.messenger.invocations.empty());  // the check itself sends nothing
    f.run("+KeyK");  // K now held: a further press of K is a repeat
    QCOMPARE(f.messenger.invocations.size(), 1u);  // the one from the listener's own press
    QVERIFY(!handleHotkey(KeyCode::KeyK, f.state, CacheState{}));
  }
};

QTEST_MAIN(TestHotkey)
#include "test_hotkey.moc"
