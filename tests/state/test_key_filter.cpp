// What the band shows with keystroke_filter "shortcuts", and the repeat count of the latest key: both
// decided by the key state from the keys held at each press.

#include "key_script.h"
#include "state/key_filter.h"

#include <QtTest>

namespace {

QString names(const KeyMap& map) {
  QStringList out;
  for (const auto& [k, time] : map.entries()) out << QString::fromStdString(keyName(k));
  return out.join(',');
}

}  // namespace

class TestKeyFilter : public QObject {
  Q_OBJECT
 private slots:
  void shortcutsOnly_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("band");
    QTest::newRow("Ctrl+S shown on its first press") << "+ControlLeft +KeyS" << "ControlLeft,KeyS";
    QTest::newRow("Shift+A hidden") << "+ShiftLeft +KeyA" << "";
    QTest::newRow("AltGr+Q on a de layout hidden") << "+AltGr +KeyQ" << "";
    QTest::newRow("Right Alt that is no AltGr makes Alt+Q") << "+AltRight +KeyQ" << "AltRight,KeyQ";
    QTest::newRow("Control with AltGr still makes a shortcut") << "+ControlLeft +AltGr +KeyQ"
                                                                << "ControlLeft,AltRight,KeyQ";
    QTest::newRow("F5 shown") << "+F5" << "F5";
    QTest::newRow("Shift+Tab shown") << "+ShiftLeft +Tab" << "ShiftLeft,Tab";
    QTest::newRow("Shift+F5 shown") << "+ShiftRight +F5" << "ShiftRight,F5";
    QTest::newRow("Control shown as soon as pressed") << "+ControlRight" << "ControlRight";
    QTest::newRow("Alt shown as soon as pressed") << "+AltLeft" << "AltLeft";
    QTest::newRow("Meta shown as soon as pressed") << "+MetaLeft" << "MetaLeft";
    QTest::newRow("Shift alone hidden") << "+ShiftLeft" << "";
    QTest::newRow("AltGr alone hidden") << "+AltGr" << "";
    QTest::newRow("Shift pressed first joins Control") << "+ShiftLeft +ControlLeft +KeyT"
                                                       << "ShiftLeft,ControlLeft,KeyT";
    QTest::newRow("Meta+Shift+S") << "+MetaLeft +ShiftLeft +KeyS" << "MetaLeft,ShiftLeft,KeyS";
    QTest::newRow("the shortcut stays while it fades") << "+ControlLeft +KeyS -KeyS -ControlLeft 499"
                                                       << "ControlLeft,KeyS";
    QTest::newRow("a letter after Control was let go is typing") << "+ControlLeft -ControlLeft 100 +KeyS"
                                                                  << "ControlLeft";
    QTest::newRow("typing after a shortcut hides only the typing") << "+ControlLeft +KeyZ -KeyZ -ControlLeft +KeyA"
                                                                    << "ControlLeft,KeyZ";
    QTest::newRow("Space, digits and punctuation are typing") << "+Space +Digit1 +Slash +Backslash +Backquote" << "";
    QTest::newRow("numpad digits and signs are typing") << "+Numpad5 +NumpadAdd +NumpadDecimal" << "";
    QTest::newRow("a character of the layout is typing") << "+U+00F6@Semicolon" << "";
    QTest::newRow("with Control a character of the layout is a shortcut") << "+ControlLeft +U+00F6@Semicolon"
                                                                          << "ControlLeft,U+00F6@Semicolon";
    QTest::newRow("editing and navigation keys on their own")
        << "+Escape +Enter +Backspace +Delete +Insert +Home +End +PageUp +PageDown +ArrowUp +ArrowLeft"
        << "Escape,Enter,Backspace,Delete,Insert,Home,End,PageUp,PageDown,ArrowUp,ArrowLeft";
    QTest::newRow("function, print, media, volume and browser keys on their own")
        << "+F1 +F24 +PrintScreen +MediaPlayPause +MediaTrackNext +VolumeUp +BrowserBack"
        << "F1,F24,PrintScreen,MediaPlayPause,MediaTrackNext,VolumeUp,BrowserBack";
    QTest::newRow("Ctrl + Left click") << "+ControlLeft +MouseLeft" << "ControlLeft,MouseLeft";
    QTest::newRow("Shift + drag shows Shift") << "+ShiftLeft +MouseLeft" << "ShiftLeft,MouseLeft";
    QTest::newRow("a click alone") << "+MouseRight" << "MouseRight";
  }
  void shortcutsOnly() {
    QFETCH(QString, script);
    QFETCH(QString, band);
    KeyOverlayFixture f;
    QCOMPARE(f.run(script), QString());
    QCOMPARE(names(bandKeys(f.state.keySignal.value(), KeystrokeFilter::shortcuts)), band);
    // Every key stays in the key state all the same: the shortcuts and the release delays need them.
    QCOMPARE(names(bandKeys(f.state.keySignal.value(), KeystrokeFilter::all)), f.keys());
  }

  // The setting's text picks the filter; anything unknown shows every key.
  void filterSetting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shortcuts");
    QTest::newRow("default") << QString::fromStdString(CacheState().keystroke_filter) << false;
    QTest::newRow("shortcuts") << "shortcuts" << true;
    QTest::newRow("unknown text") << "Shortcuts" << false;
  }
  void filterSetting() {
    QFETCH(QString, value);
    QFETCH(bool, shortcuts);
    CacheState s;
    s.keystroke_filter = value.toStdString();
    QCOMPARE(keystrokeFilterOf(s) == KeystrokeFilter::shortcuts, shortcuts);
  }

  // Typing or clicking never stops a key's sound, whatever the band shows.
  void soundsAreNotFiltered() {
    KeyOverlayFixture f;
    CacheState s;
    s.keystroke_filter = keystrokeFilterShortcuts;
    f.cacheState.set(s, true);
    QCOMPARE(f.run("+ShiftLeft +KeyA -KeyA +MouseLeft"), QString());
    QStringList sounds;
    for (const auto& step : f.log)
      if (step.rfind("sound", 0) == 0) sounds << QString::fromStdString(step);
    // Clicks have no sound of their own.
    QCOMPARE(sounds, QStringList({"sound ShiftLeft", "sound KeyA"}));
  }

  void repeatCount_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");
    QTest::newRow("first press") << "+KeyA" << "KeyA" << 1;
    QTest::newRow("pressed again while fading") << "+KeyA -KeyA 300 +KeyA" << "KeyA" << 2;
    QTest::newRow("three in a row") << "+KeyA -KeyA +KeyA -KeyA 400 +KeyA" << "KeyA" << 3;
    QTest::newRow("a held key's repeats are one press") << "+Backspace +Backspace +Backspace +Backspace" << "Backspace" << 1;
    QTest::newRow("the same shortcut again") << "+ControlLeft +KeyZ -KeyZ +KeyZ -KeyZ +KeyZ" << "KeyZ" << 3;
    QTest::newRow("a double click") << "+MouseLeft -MouseLeft 90 +MouseLeft" << "MouseLeft" << 2;
    QTest::newRow("a different key resets it") << "+KeyA -KeyA +KeyB -KeyB +KeyA" << "KeyA" << 1;
    QTest::newRow("the key leaving the band resets it") << "+KeyA -KeyA 500 +KeyA" << "KeyA" << 1;
    QTest::newRow("other modifiers reset it") << "+KeyZ -KeyZ +ControlLeft +KeyZ" << "KeyZ" << 1;
    QTest::newRow("a released modifier is no longer held") << "+ControlLeft +KeyZ -KeyZ -ControlLeft +KeyZ"
                                                           << "KeyZ" << 1;
    QTest::newRow("a modifier pressed and let go between keeps the run")
        << "+ControlLeft +KeyZ -KeyZ +ShiftLeft -ShiftLeft +KeyZ" << "KeyZ" << 2;
    QTest::newRow("modifiers count nothing") << "+ControlLeft -ControlLeft +ControlLeft" << "ControlLeft" << 1;
  }
  void repeatCount() {
    QFETCH(QString, script);
    QFETCH(QString, key);
    QFETCH(int, count);
    KeyOverlayFixture f;
    QCOMPARE(f.run(script), QString());
    const auto k = keyFromName(key.toStdString());
    QVERIFY(k && f.state.keySignal.value().contains(*k));
    QCOMPARE(f.state.keySignal.value().pressOf(*k).repeat, count);
  }
};

QTEST_MAIN(TestKeyFilter)
#include "test_key_filter.moc"
