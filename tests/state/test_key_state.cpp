#include "key_script.h"
#include "core/modifier_keys.h"
#include "platform/input_hook.h"

#include <QtTest>

#include <algorithm>

using namespace std::chrono;

namespace {
// A moment given in UTC; the test runs with TZ five and a half hours east of UTC (see CMakeLists).
system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}
}  // namespace

class TestKeyState : public QObject {
  Q_OBJECT
 private slots:
  void lifecycle_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("released key stays for the release delay") << "+KeyA =KeyA -KeyA 499 =KeyA !1 1 = !2";
    QTest::newRow("press again within the delay restarts the wait at the next release")
        << "+KeyA -KeyA 300 +KeyA 300 =KeyA -KeyA 499 =KeyA 1 =";
    QTest::newRow("each key leaves 500 ms after its own release")
        << "+ControlLeft +KeyC -KeyC 100 -ControlLeft 399 =ControlLeft,KeyC 1 =ControlLeft 99 =ControlLeft 1 =";
    QTest::newRow("modifier press drops fading modifiers in the same notification")
        << "+ShiftLeft -ShiftLeft 200 +ControlLeft =ControlLeft !2";
    QTest::newRow("every fading modifier of the set goes")
        << "+AltRight +MetaLeft +Shift -AltRight -MetaLeft -Shift 10 +ControlRight =ControlRight";
    QTest::newRow("held modifiers stay when another modifier is pressed")
        << "+ShiftLeft +ControlLeft =ShiftLeft,ControlLeft";
    QTest::newRow("side-less Meta is not dropped")
        << "+Meta -Meta 200 +ControlLeft =Meta,ControlLeft 299 =Meta,ControlLeft 1 =ControlLeft";
    QTest::newRow("non-modifier press leaves fading modifiers to their delay")
        << "+ShiftLeft -ShiftLeft 200 +KeyX =ShiftLeft,KeyX 299 =ShiftLeft,KeyX 1 =KeyX";
    QTest::newRow("dropped modifier's timer later finds nothing")
        << "+ShiftLeft -ShiftLeft 200 +ControlLeft !2 300 =ControlLeft !3";
    QTest::newRow("key-up without key-down removes nothing") << "+KeyB -KeyA 500 =KeyB !2";
    QTest::newRow("held key stays after two releases and a new press") << "+KeyA -KeyA 100 -KeyA 100 +KeyA 2000 =KeyA";
    QTest::newRow("second release restarts the delay") << "+KeyA -KeyA 300 -KeyA 499 =KeyA 1 =";
    QTest::newRow("held key stays indefinitely") << "+KeyA 600000 =KeyA";
  }
  void lifecycle() {
    QFETCH(QString, script);
    KeyOverlayFixture f;
    QCOMPARE(f.run(script), QString());
  }

  // The steps a press and a release start, and their order; sounds follow enable_sounds only.
  void listenerSteps_data() {
    QTest::addColumn<bool>("sounds");
    QTest::addColumn<bool>("showKeystrokes");
    QTest::addColumn<QStringList>("steps");
    const QStringList withSound{"placement", "sound KeyA", "notify", "placement", "notify"};
    const QStringList silent{"placement", "notify", "placement", "notify"};
    QTest::newRow("sounds on") << true << true << withSound;
    QTest::newRow("sounds off") << false << true << silent;
    QTest::newRow("keystrokes hidden still sound") << true << false << withSound;
  }
  void listenerSteps() {
    QFETCH(bool, sounds);
    QFETCH(bool, showKeystrokes);
    QFETCH(QStringList, steps);
    KeyOverlayFixture f;
    CacheState settings;
    settings.enable_sounds = sounds;
    settings.show_keystrokes = showKeystrokes;
    f.cacheState.set(settings, true);
    QCOMPARE(f.run("+KeyA -KeyA"), QString());
    QCOMPARE(f.timers.pendingCount(), 1);
    f.timers.advance(releaseDelay);
    QStringList log;
    for (const auto& s : f.log) log << QString::fromStdString(s);
    QCOMPARE(log, steps);
  }

  void pressTimeIsRecordedAndRenewed() {
    KeyOverlayFixture f;
    f.timers.setNow(utc(2024, 5, 1, 4, 0, 12, 345678));
    f.run("+KeyA");
    QCOMPARE(*f.state.keySignal.value().timeOf(KeyCode::KeyA), std::string("2024-05-01T09:30:12.345678"));
    f.run("250 +KeyA");
    QCOMPARE(*f.state.keySignal.value().timeOf(KeyCode::KeyA), std::string("2024-05-01T09:30:12.595678"));
    QCOMPARE(f.notifications, 2);
  }

  void pressTimeText_data() {
    QTest::addColumn<qint64>("microsSinceEpoch");
    QTest::addColumn<QString>("text");
    const auto us = [](system_clock::time_point t) {
      return static_cast<qint64>(duration_cast<microseconds>(t.time_since_epoch()).count());
    };
    QTest::newRow("milliseconds only") << us(utc(2024, 5, 1, 4, 0, 12, 345000)) << "2024-05-01T09:30:12.345";
    QTest::newRow("with microseconds") << us(utc(2024, 5, 1, 4, 0, 12, 345678)) << "2024-05-01T09:30:12.345678";
    QTest::newRow("one microsecond") << us(utc(2024, 5, 1, 4, 0, 12, 1)) << "2024-05-01T09:30:12.000001";
    QTest::newRow("whole second") << us(utc(2024, 5, 1, 4, 0, 12, 0)) << "2024-05-01T09:30:12.000";
    QTest::newRow("new year in local time") << us(utc(2024, 12, 31, 18, 30, 0, 0)) << "2025-01-01T00:00:00.000";
    QTest::newRow("before 1970") << us(utc(1969, 12, 31, 18, 29, 59, 999999)) << "1969-12-31T23:59:59.999999";
  }
  void pressTimeText() {
    QFETCH(qint64, microsSinceEpoch);
    QFETCH(QString, text);
    const system_clock::time_point t{microseconds{microsSinceEpoch}};
    QCOMPARE(QString::fromStdString(formatPressTime(t)), text);
  }

  void pressTimeTextSortsLikeTime() {
    const auto base = utc(2024, 5, 1, 4, 29, 59, 0);  // 09:59:59 local: the hour turns two digits
    const std::vector<microseconds> offsets{microseconds{0},       microseconds{1},          microseconds{999},
                                            microseconds{1000},    microseconds{1001},       microseconds{9999},
                                            microseconds{10000},   microseconds{999999},     microseconds{1000000},
                                            microseconds{1000001}, microseconds{3600000000}, microseconds{86400000000}};
    std::vector<std::string> texts;
    for (auto o : offsets) texts.push_back(formatPressTime(base + o));
    for (std::size_t i = 1; i < texts.size(); ++i) QVERIFY2(texts[i - 1] < texts[i], texts[i].c_str());
  }

  void modifierLists() {
    QCOMPARE(modifierKeys.size(), 12u);
    QCOMPARE(fadingModifierKeys.size(), 11u);
    QVERIFY(isModifierKey(KeyCode::Meta));
    QVERIFY(!isFadingModifierKey(KeyCode::Meta));
    for (KeyCode k : fadingModifierKeys) QVERIFY(isModifierKey(k));
    QVERIFY(!isModifierKey(KeyCode::CapsLock));
  }

  // Off X11 (here: the offscreen platform) the hook cannot work and says so.
  void hookFailsOffX11() { QVERIFY(!createInputHook()->initialize()); }
};

QTEST_MAIN(TestKeyState)
#include "test_key_state.moc"
