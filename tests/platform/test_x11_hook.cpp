// The X11 hook for real: input injected with XTEST into a private Xvfb reaches the listeners.

#include "fake_timer_source.h"
#include "platform/input_hook.h"
#include "platform/x11/x11_input_hook.h"
#include "private_x_server.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// X's own KeyCode typedef would clash with ours: rename it while its headers are read.
#define KeyCode XKeyCode
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/XF86keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyCode

namespace {

// "down KeyA"; a character the label table lacks: "down U+00F6@Semicolon" (ö on the US ; key).
QString describe(const KeyEvent& e) {
  return QString(e.type == KeyEvent::Type::down ? "down " : "up ") + QString::fromStdString(keyName(e.key));
}

QString describe(const MouseEvent& e) {
  const char* button = e.button == MouseButton::left ? "left" : e.button == MouseButton::right ? "right" : "middle";
  switch (e.kind) {
    case MouseEvent::Kind::moved:
      return QString("moved %1,%2").arg(e.x).arg(e.y);
    case MouseEvent::Kind::buttonDown:
      return QString("down %1 %2,%3").arg(button).arg(e.x).arg(e.y);
    case MouseEvent::Kind::buttonUp:
      return QString("up %1").arg(button);
    case MouseEvent::Kind::wheel:
      return "wheel";
  }
  return {};
}

int countOf(const QStringList& list, const QString& entry) { return static_cast<int>(list.count(entry)); }

}  // namespace

class TestX11Hook : public QObject {
  Q_OBJECT

  Display* injector_ = nullptr;
  FakeTimerSource timers_;
  std::unique_ptr<InputHook> hook_;
  QStringList keys_;
  QTemporaryDir dir_;
  QString savedKeymap_;
  bool layoutChanged_ = false;

  int code(unsigned long keysym) const { return XKeysymToKeycode(injector_, keysym); }
  void key(int keycode, bool down) {
    XTestFakeKeyEvent(injector_, static_cast<unsigned>(keycode), down ? True : False, CurrentTime);
    XFlush(injector_);
  }
  void tap(int keycode) {
    key(keycode, true);
    key(keycode, false);
  }
  bool waitForKeys(int count) {
    return QTest::qWaitFor([&] { return keys_.size() >= count; }, 5000);
  }
  // Taps a marker key and returns what arrived before it: the marker's arrival proves that
  // every earlier event has been handled, so events missing here were not delivered.
  QStringList settle() {
    tap(code(XK_F10));
    if (!QTest::qWaitFor([&] { return keys_.contains("up F10"); }, 5000)) return {"marker missing"};
    QStringList before = keys_.mid(0, keys_.indexOf("down F10"));
    if (keys_.mid(before.size()) != QStringList{"down F10", "up F10"}) before << "extra events after marker";
    keys_.clear();
    return before;
  }
  void run(const QStringList& args) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());  // keymap compiler warnings are noise
    process.start(args.first(), args.mid(1));
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
  }
  void useUsAndFrench() {
    layoutChanged_ = true;
    run({"setxkbmap", "-layout", "us,fr"});
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    injector_ = XOpenDisplay(nullptr);
    QVERIFY(injector_);
    hook_ = createX11InputHook(&timers_);
    hook_->addKeyListener([this](const KeyEvent& e) { keys_ << describe(e); });
    QVERIFY(hook_->initialize());
    QVERIFY(dir_.isValid());
    savedKeymap_ = dir_.filePath("saved.xkb");
    run({"xkbcomp", "-xkb", qEnvironmentVariable("DISPLAY"), savedKeymap_});
  }
  void init() { keys_.clear(); }
  void cleanupTestCase() {
    hook_.reset();
    if (injector_) XCloseDisplay(injector_);
  }

  void keysymsArriveAsKeys_data() {
    QTest::addColumn<qulonglong>("keysym");
    QTest::addColumn<QString>("key");
    const std::pair<const char*, std::pair<unsigned long, const char*>> rows[] = {
        {"a", {XK_a, "KeyA"}},
        {"z", {XK_z, "KeyZ"}},
        {"0", {XK_0, "Digit0"}},
        {"7", {XK_7, "Digit7"}},
        {"comma", {XK_comma, "Comma"}},
        {"slash", {XK_slash, "Slash"}},
        {"bracketleft", {XK_bracketleft, "BracketLeft"}},
        {"grave", {XK_grave, "Backquote"}},
        {"apostrophe", {XK_apostrophe, "Quote"}},
        {"backslash", {XK_backslash, "Backslash"}},
        {"ISO key <>", {XK_less, "IntlBackslash"}},
        {"Control_L", {XK_Control_L, "ControlLeft"}},
        {"Control_R", {XK_Control_R, "ControlRight"}},
        {"Shift_R", {XK_Shift_R, "ShiftRight"}},
        {"Alt_L", {XK_Alt_L, "AltLeft"}},
        {"AltGr", {XK_ISO_Level3_Shift, "AltRight"}},
        {"Super_L", {XK_Super_L, "MetaLeft"}},
        {"F1", {XK_F1, "F1"}},
        {"F12", {XK_F12, "F12"}},
        {"Print", {XK_Print, "PrintScreen"}},
        {"Return", {XK_Return, "Enter"}},
        {"Up", {XK_Up, "ArrowUp"}},
        {"Menu", {XK_Menu, "ContextMenu"}},
        {"KP_Add", {XK_KP_Add, "NumpadAdd"}},
        {"KP_Enter", {XK_KP_Enter, "NumpadEnter"}},
        {"keypad 1 with NumLock off", {XK_KP_End, "Numpad1"}},
        {"XF86AudioPlay", {XF86XK_AudioPlay, "MediaPlayPause"}},
        {"XF86AudioRaiseVolume", {XF86XK_AudioRaiseVolume, "VolumeUp"}},
        {"XF86Back", {XF86XK_Back, "BrowserBack"}},
    };
    for (const auto& [name, row] : rows) QTest::newRow(name) << qulonglong(row.first) << QString(row.second);
  }
  void keysymsArriveAsKeys() {
    QFETCH(qulonglong, keysym);
    QFETCH(QString, key);
    const int keycode = code(keysym);
    QVERIFY2(keycode != 0, "keysym not in the server's keymap");
    tap(keycode);
    QCOMPARE(settle(), (QStringList{"down " + key, "up " + key}));
  }

  void unidentifiedKeyIsNotDelivered() {
    const int calculator = code(XF86XK_Calculator);
    QVERIFY(calculator != 0);
    tap(calculator);
    QCOMPARE(settle(), QStringList());
  }

  void keyUpWithoutKeyDownIsNotDelivered() {
    key(code(XK_b), false);
    QCOMPARE(settle(), QStringList());
    tap(code(XK_a));
    key(code(XK_a), false);  // a second release
    QCOMPARE(settle(), (QStringList{"down KeyA", "up KeyA"}));
  }

  void layoutGroup_data() {
    QTest::addColumn<int>("keycode");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("key");
    // Keycodes of the US layout's keys; group 1 is French AZERTY.
    QTest::newRow("us: key of q") << code(XK_q) << 0 << "KeyQ";
    QTest::newRow("fr: key of q is A") << code(XK_q) << 1 << "KeyA";
    QTest::newRow("fr: key of w is Z") << code(XK_w) << 1 << "KeyZ";
    QTest::newRow("fr: key of semicolon is M") << code(XK_semicolon) << 1 << "KeyM";
    QTest::newRow("fr: digit row types & unshifted") << code(XK_1) << 1 << "U+0026@Digit1";
    QTest::newRow("fr: F5") << code(XK_F5) << 1 << "F5";
  }
  void layoutGroup() {
    QFETCH(int, keycode);
    QFETCH(int, group);
    QFETCH(QString, key);
    useUsAndFrench();
    XkbLockGroup(injector_, XkbUseCoreKbd, static_cast<unsigned>(group));
    XSync(injector_, False);
    tap(keycode);
    QCOMPARE(settle(), (QStringList{"down " + key, "up " + key}));
  }

  // What each layout types unshifted: a key of the label table where it is one, otherwise the
  // character at the place of a US key. Keycodes are evdev's, named by their US key.
  void layouts_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("keycode");
    QTest::addColumn<QString>("key");
    struct Row {
      const char* name;
      const char* layout;
      const char* variant;
      int group;
      int keycode;
      const char* key;
    };
    enum : int { k1 = 10, k2 = 11, k3 = 12, k6 = 15, kMinus = 20, kEqual = 21, kQ = 24, kY = 29, kBracketL = 34,
                 kBracketR = 35, kA = 38, kS = 39, kSemicolon = 47, kQuote = 48, kGrave = 49, kBackslash = 51,
                 kN = 57, kKpEnter = 104 };
    const Row rows[] = {
        {"ru alone: Ж", "ru", "", 0, kSemicolon, "U+0436@Semicolon"},
        {"ru alone: Ф", "ru", "", 0, kA, "U+0444@KeyA"},
        {"ru alone: digits stay digits", "ru", "", 0, k1, "Digit1"},
        {"us,ru with ru active: Т", "us,ru", "", 1, kN, "U+0442@KeyN"},
        {"us,ru with us active: N", "us,ru", "", 0, kN, "KeyN"},
        {"de: ö", "de", "", 0, kSemicolon, "U+00F6@Semicolon"},
        {"de: ä", "de", "", 0, kQuote, "U+00E4@Quote"},
        {"de: ü", "de", "", 0, kBracketL, "U+00FC@BracketLeft"},
        {"de: ß", "de", "", 0, kMinus, "U+00DF@Minus"},
        {"de: #", "de", "", 0, kBackslash, "U+0023@Backslash"},
        {"de: +", "de", "", 0, kBracketR, "U+002B@BracketRight"},
        {"de: dead circumflex", "de", "", 0, kGrave, "U+005E@Backquote"},
        {"de: dead acute", "de", "", 0, kEqual, "U+00B4@Equal"},
        {"de: Z where US has Y", "de", "", 0, kY, "KeyZ"},
        {"fr: &", "fr", "", 0, k1, "U+0026@Digit1"},
        {"fr: é", "fr", "", 0, k2, "U+00E9@Digit2"},
        {"fr: \"", "fr", "", 0, k3, "U+0022@Digit3"},
        {"fr: - is the table's minus", "fr", "", 0, k6, "Minus"},
        {"fr: )", "fr", "", 0, kMinus, "U+0029@Minus"},
        {"fr: ù", "fr", "", 0, kQuote, "U+00F9@Quote"},
        {"fr: dead circumflex", "fr", "", 0, kBracketL, "U+005E@BracketLeft"},
        {"fr: A where US has Q", "fr", "", 0, kQ, "KeyA"},
        {"gb: #", "gb", "", 0, kBackslash, "U+0023@Backslash"},
        {"jp: @", "jp", "", 0, kBracketL, "U+0040@BracketLeft"},
        {"dvorak: O where US has S", "us", "dvorak", 0, kS, "KeyO"},
        {"de: numpad Enter", "de", "", 0, kKpEnter, "NumpadEnter"},
    };
    for (const Row& r : rows)
      QTest::newRow(r.name) << QString(r.layout) << QString(r.variant) << r.group << r.keycode << QString(r.key);
  }
  void layouts() {
    QFETCH(QString, layout);
    QFETCH(QString, variant);
    QFETCH(int, group);
    QFETCH(int, keycode);
    QFETCH(QString, key);
    layoutChanged_ = true;
    QStringList args{"setxkbmap", "-layout", layout};
    if (!variant.isEmpty()) args << "-variant" << variant;
    run(args);
    XkbLockGroup(injector_, XkbUseCoreKbd, static_cast<unsigned>(group));
    XSync(injector_, False);
    tap(keycode);
    QCOMPARE(settle(), (QStringList{"down " + key, "up " + key}));
  }

  // The input watch runs on a thread of its own as soon as a key reaches the hook: here no event
  // loop runs until the watch has seen the press, so the listeners have not had it yet. Once
  // stopped, the watch is not called again.
  void inputWatchSeesKeysAheadOfTheLoop() {
    std::atomic<int> calls{0};
    std::atomic<bool> onLoopThread{false};
    const std::thread::id loopThread = std::this_thread::get_id();
    hook_->watchInput([&] {
      if (std::this_thread::get_id() == loopThread) onLoopThread = true;
      calls.fetch_add(1);
    });
    const int a = code(XK_a);
    key(a, true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls.load() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(calls.load() > 0);
    QVERIFY(!onLoopThread);
    QVERIFY(keys_.isEmpty());
    key(a, false);
    QCOMPARE(settle(), (QStringList{"down KeyA", "up KeyA"}));

    hook_->watchInput({});
    const int before = calls.load();
    tap(a);
    QCOMPARE(settle(), (QStringList{"down KeyA", "up KeyA"}));
    QCOMPARE(calls.load(), before);
  }

  // A release reports the key of its press, though the group changed in between.
  void releaseMatchesPress() {
    useUsAndFrench();
    const int q = 24;  // the key of q on US, of a on AZERTY (evdev keycodes)
    key(q, true);
    QVERIFY(waitForKeys(1));
    XkbLockGroup(injector_, XkbUseCoreKbd, 1);
    XSync(injector_, False);
    key(q, false);
    QCOMPARE(settle(), (QStringList{"down KeyQ", "up KeyQ"}));
  }
  void cleanup() {
    // Back to the server's own layout and first group after every test that changed them.
    if (!layoutChanged_) return;
    layoutChanged_ = false;
    XkbLockGroup(injector_, XkbUseCoreKbd, 0);
    XSync(injector_, False);
    run({"xkbcomp", savedKeymap_, qEnvironmentVariable("DISPLAY")});
  }

  // Held keys repeat at the server's delay and rate (set here to 300 ms and 50 ms).
  void heldKeyRepeats() {
    XkbSetAutoRepeatRate(injector_, XkbUseCoreKbd, 300, 50);
    XSync(injector_, False);
    const int a = code(XK_a);
    const int s = code(XK_s);
    key(a, true);
    QVERIFY(waitForKeys(1));
    timers_.advance(std::chrono::milliseconds(299));
    QCOMPARE(keys_.size(), 1);
    timers_.advance(std::chrono::milliseconds(1));
    QCOMPARE(keys_.size(), 2);
    timers_.advance(std::chrono::milliseconds(100));
    QCOMPARE(keys_, QStringList(4, "down KeyA"));

    // A new press takes the repeat over.
    key(s, true);
    QVERIFY(waitForKeys(5));
    timers_.advance(std::chrono::milliseconds(400));
    QCOMPARE(countOf(keys_, "down KeyA"), 4);
    QCOMPARE(countOf(keys_, "down KeyS"), 4);
    key(s, false);
    key(a, false);
    QVERIFY(waitForKeys(10));
    timers_.advance(std::chrono::milliseconds(1000));
    QCOMPARE(keys_.size(), 10);
    QCOMPARE(timers_.pendingCount(), 0);

    // Modifiers do not repeat on the default keymap.
    keys_.clear();
    key(code(XK_Control_L), true);
    QVERIFY(waitForKeys(1));
    timers_.advance(std::chrono::milliseconds(1000));
    key(code(XK_Control_L), false);
    QCOMPARE(settle(), (QStringList{"down ControlLeft", "up ControlLeft"}));

    XkbSetAutoRepeatRate(injector_, XkbUseCoreKbd, 660, 40);
    XSync(injector_, False);
  }

  // The same with the event loop's real timers.
  void heldKeyRepeatsOnRealTimers() {
    XkbSetAutoRepeatRate(injector_, XkbUseCoreKbd, 100, 20);
    XSync(injector_, False);
    auto hook = createX11InputHook();
    QStringList events;
    hook->addKeyListener([&](const KeyEvent& e) { events << describe(e); });
    QVERIFY(hook->initialize());
    key(code(XK_d), true);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(events, "down KeyD") >= 4, 5000);
    key(code(XK_d), false);
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("up KeyD"), 5000);
    XkbSetAutoRepeatRate(injector_, XkbUseCoreKbd, 660, 40);
    XSync(injector_, False);
  }

  // A hook with mouse listeners only, as the cursor overlay uses it.
  void pointerReachesMouseListeners() {
    auto hook = createX11InputHook(&timers_);
    QStringList events;
    hook->addMouseListener([&](const MouseEvent& e) { events << describe(e); });
    QVERIFY(hook->initialize());
    XTestFakeMotionEvent(injector_, DefaultScreen(injector_), 300, 400, CurrentTime);
    XFlush(injector_);
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("moved 300,400"), 5000);
    events.clear();
    for (unsigned button : {1u, 3u, 2u, 4u}) {
      XTestFakeButtonEvent(injector_, button, True, CurrentTime);
      XTestFakeButtonEvent(injector_, button, False, CurrentTime);
    }
    XFlush(injector_);
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("wheel"), 5000);
    QCOMPARE(events, (QStringList{"down left 300,400", "up left", "down right 300,400", "up right",
                                  "down middle 300,400", "up middle", "wheel"}));
    XTestFakeRelativeMotionEvent(injector_, 5, -7, CurrentTime);
    XFlush(injector_);
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("moved 305,393"), 5000);
  }

  // The factory gives the X11 hook under the xcb platform.
  void factoryGivesWorkingHook() {
    auto hook = createInputHook();
    QStringList events;
    hook->addKeyListener([&](const KeyEvent& e) { events << describe(e); });
    QVERIFY(hook->initialize());
    tap(code(XK_x));
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"down KeyX", "up KeyX"}), 5000);
  }
};

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  QGuiApplication app(argc, argv);
  TestX11Hook test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_x11_hook.moc"
