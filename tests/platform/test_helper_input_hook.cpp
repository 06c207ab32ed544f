// The input hook of Wayland sessions with the real tappora-input fed recorded events: the keys of
// the layout in force, the repeat of a held key, buttons, and what it says of its access.

#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "fake_timer_source.h"
#include "platform/evdev/helper_input_hook.h"
#include "platform/xkb/xkb_layout.h"
#include "recorded_events.h"

using namespace std::chrono_literals;
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(InputAccess)
Q_DECLARE_METATYPE(std::vector<RecordedEvent>)
Q_DECLARE_METATYPE(std::vector<Key>)

namespace {

struct Seen {
  std::vector<std::pair<KeyEvent::Type, Key>> keys;
  std::vector<bool> altGraph;
  std::vector<std::pair<MouseEvent::Kind, MouseButton>> buttons;
  std::vector<InputAccess> access;
};

struct HookRun {
  QTemporaryDir dir;
  FakeTimerSource timers;
  Seen seen;
  std::unique_ptr<KeyLayoutSource> layout;
  std::unique_ptr<InputHook> hook;

  HookRun(const std::vector<RecordedEvent>& events, std::unique_ptr<XkbLayout> xkb = XkbLayout::fromNames("us")) {
    const QString file = dir.filePath("events");
    writeRecording(file, events);
    layout = fixedKeyLayout(std::move(xkb));
    start(QStringList{TAPPORA_INPUT_HELPER, "--events", file});
  }
  explicit HookRun(std::optional<QStringList> command) {
    layout = fixedKeyLayout(XkbLayout::fromNames("us"));
    start(std::move(command));
  }
  void start(std::optional<QStringList> command) {
    hook = createHelperInputHook(
        std::move(command), *layout, [this](InputAccess a) { seen.access.push_back(a); }, &timers);
    hook->addKeyListener([this](const KeyEvent& e) {
      seen.keys.emplace_back(e.type, e.key);
      seen.altGraph.push_back(e.altGraph);
    });
    hook->addMouseListener([this](const MouseEvent& e) { seen.buttons.emplace_back(e.kind, e.button); });
  }
  // Waits until the access was reported `n` times (the helper reports at its start and end).
  bool waitAccess(std::size_t n) {
    return QTest::qWaitFor([&] { return seen.access.size() >= n; }, 10000);
  }
};

using Down = KeyEvent::Type;

}  // namespace

class TestHelperInputHook : public QObject {
  Q_OBJECT

 private slots:
  // The same key numbers give the keycaps of each layout, as xkbcommon compiles it.
  void keysFollowTheLayout_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("code");
    QTest::addColumn<Key>("key");
    QTest::newRow("us Y") << "us" << int(KEY_Y) << Key(KeyCode::KeyY);
    QTest::newRow("de Y is Z") << "de" << int(KEY_Y) << Key(KeyCode::KeyZ);
    QTest::newRow("de Z is Y") << "de" << int(KEY_Z) << Key(KeyCode::KeyY);
    QTest::newRow("de semicolon is ö") << "de" << int(KEY_SEMICOLON) << Key::typed(U'ö', KeyCode::Semicolon);
    QTest::newRow("fr A is Q") << "fr" << int(KEY_A) << Key(KeyCode::KeyQ);
    QTest::newRow("ru A is Ф") << "ru" << int(KEY_A) << Key::typed(U'ф', KeyCode::KeyA);
    QTest::newRow("us keypad enter") << "us" << int(KEY_KPENTER) << Key(KeyCode::NumpadEnter);
    QTest::newRow("us left control") << "us" << int(KEY_LEFTCTRL) << Key(KeyCode::ControlLeft);
  }
  void keysFollowTheLayout() {
    QFETCH(QString, layout);
    QFETCH(int, code);
    QFETCH(Key, key);
    HookRun run({keyEvent(std::uint16_t(code), 1), keyEvent(std::uint16_t(code), 0)},
                XkbLayout::fromNames(layout.toStdString()));
    QVERIFY(run.hook->initialize());
    QVERIFY(run.waitAccess(1));
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= 2; }, 10000));
    QCOMPARE(run.seen.keys, (std::vector<std::pair<Down, Key>>{{Down::down, key}, {Down::up, key}}));
  }

  // With two layouts, the keys the keymap switches them with are followed, as the compositor does:
  // Alt+Shift locks the other layout from the next key on, a held switch key chooses it for as
  // long as it is held (Caps Lock is then the Mode Switch key).
  void layoutSwitchesAreFollowed_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<std::vector<RecordedEvent>>("events");
    QTest::addColumn<std::vector<Key>>("pressed");
    const Key a(KeyCode::KeyA);
    const Key ef = Key::typed(U'ф', KeyCode::KeyA);
    QTest::newRow("Alt+Shift toggles")
        << "grp:alt_shift_toggle"
        << std::vector<RecordedEvent>{keyEvent(KEY_A, 1),         keyEvent(KEY_A, 0),         keyEvent(KEY_LEFTALT, 1),
                                      keyEvent(KEY_LEFTSHIFT, 1), keyEvent(KEY_LEFTSHIFT, 0), keyEvent(KEY_LEFTALT, 0),
                                      keyEvent(KEY_A, 1),         keyEvent(KEY_A, 0),         keyEvent(KEY_LEFTALT, 1),
                                      keyEvent(KEY_LEFTSHIFT, 1), keyEvent(KEY_LEFTSHIFT, 0), keyEvent(KEY_LEFTALT, 0),
                                      keyEvent(KEY_A, 1),         keyEvent(KEY_A, 0)}
        << std::vector<Key>{a,  Key(KeyCode::AltLeft), Key(KeyCode::ShiftLeft),
                            ef, Key(KeyCode::AltLeft), Key(KeyCode::ShiftLeft),
                            a};
    QTest::newRow("Caps Lock held chooses")
        << "grp:caps_switch"
        << std::vector<RecordedEvent>{keyEvent(KEY_CAPSLOCK, 1), keyEvent(KEY_A, 1), keyEvent(KEY_A, 0),
                                      keyEvent(KEY_CAPSLOCK, 0), keyEvent(KEY_A, 1), keyEvent(KEY_A, 0)}
        << std::vector<Key>{Key(KeyCode::ModeChange), ef, a};
  }
  void layoutSwitchesAreFollowed() {
    QFETCH(QString, options);
    QFETCH(std::vector<RecordedEvent>, events);
    QFETCH(std::vector<Key>, pressed);
    HookRun run(events, XkbLayout::fromNames("us,ru", {}, options.toStdString()));
    QVERIFY(run.hook->initialize());
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= events.size(); }, 10000));
    std::vector<Key> seen;
    for (const auto& [type, key] : run.seen.keys)
      if (type == Down::down) seen.push_back(key);
    QCOMPARE(seen, pressed);
  }

  // AltGr of a German layout is reported as Right Alt that chooses characters.
  void altGraphIsMarked() {
    HookRun run({keyEvent(KEY_RIGHTALT, 1), keyEvent(KEY_LEFTALT, 1)}, XkbLayout::fromNames("de"));
    QVERIFY(run.hook->initialize());
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= 2; }, 10000));
    QCOMPARE(run.seen.keys[0].second, Key(KeyCode::AltRight));
    QCOMPARE(std::vector<bool>(run.seen.altGraph.begin(), run.seen.altGraph.begin() + 2),
             (std::vector<bool>{true, false}));
  }

  // A held key repeats on the layout's timing (the kernel's own repeats are not passed on); its
  // release, or the helper's end, stops it. Modifiers do not repeat.
  void heldKeyRepeatsUntilReleased() {
    const QString fifo = QDir::temp().filePath(QStringLiteral("tappora-hook-%1.fifo").arg(getpid()));
    QFile::remove(fifo);
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    HookRun run(QStringList{TAPPORA_INPUT_HELPER, "--events", fifo});
    QVERIFY(run.hook->initialize());
    QFile writer(fifo);
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QFile::remove(fifo);
    writer.write(recordedEvents({keyEvent(KEY_LEFTSHIFT, 1), keyEvent(KEY_J, 1), keyEvent(KEY_J, 2)}));
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= 2; }, 10000));
    run.timers.advance(599ms);
    QCOMPARE(run.seen.keys.size(), std::size_t{2});
    run.timers.advance(1ms);
    run.timers.advance(40ms);
    run.timers.advance(40ms);
    QCOMPARE(run.seen.keys, (std::vector<std::pair<Down, Key>>{{Down::down, KeyCode::ShiftLeft},
                                                               {Down::down, KeyCode::KeyJ},
                                                               {Down::down, KeyCode::KeyJ},
                                                               {Down::down, KeyCode::KeyJ},
                                                               {Down::down, KeyCode::KeyJ}}));
    writer.write(recordedEvents({keyEvent(KEY_J, 0)}));
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= 6; }, 10000));
    run.timers.advance(2000ms);
    QCOMPARE(run.seen.keys.size(), std::size_t{6});
    QCOMPARE(run.seen.keys.back(), (std::pair<Down, Key>{Down::up, KeyCode::KeyJ}));
    // The helper goes with Shift still down: the hook lets go of it.
    writer.close();
    QVERIFY(QTest::qWaitFor([&] { return run.seen.keys.size() >= 7; }, 10000));
    QCOMPARE(run.seen.keys.back(), (std::pair<Down, Key>{Down::up, KeyCode::ShiftLeft}));
  }

  void buttonsBecomeMouseEvents() {
    HookRun run({keyEvent(BTN_RIGHT, 1), keyEvent(BTN_RIGHT, 0), keyEvent(BTN_MIDDLE, 1), keyEvent(BTN_LEFT, 1),
                 keyEvent(BTN_LEFT, 0)});
    QVERIFY(run.hook->initialize());
    // The recording ends with the middle button down: it comes up with it.
    QVERIFY(QTest::qWaitFor([&] { return run.seen.buttons.size() >= 6; }, 10000));
    using K = MouseEvent::Kind;
    QCOMPARE(run.seen.buttons, (std::vector<std::pair<K, MouseButton>>{{K::buttonDown, MouseButton::right},
                                                                       {K::buttonUp, MouseButton::right},
                                                                       {K::buttonDown, MouseButton::middle},
                                                                       {K::buttonDown, MouseButton::left},
                                                                       {K::buttonUp, MouseButton::left},
                                                                       {K::buttonUp, MouseButton::middle}}));
    QVERIFY(run.seen.keys.empty());
  }

  // What the settings window hears: reading, or why not.
  void accessIsReported_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("started");
    QTest::addColumn<std::vector<InputAccess>>("access");
    QTest::newRow("no helper") << QStringList{} << false << std::vector<InputAccess>{InputAccess::missing};
    QTest::newRow("helper gone") << QStringList{"/nonexistent/tappora-input"} << false
                                 << std::vector<InputAccess>{InputAccess::missing};
    // pkexec's statuses when the user dismissed the dialog or failed to authenticate.
    QTest::newRow("dismissed") << QStringList{"/bin/sh", "-c", "exit 126"} << true
                               << std::vector<InputAccess>{InputAccess::denied};
    QTest::newRow("not authenticated") << QStringList{"/bin/sh", "-c", "exit 127"} << true
                                       << std::vector<InputAccess>{InputAccess::denied};
    // A helper that could open no device for want of permission says so.
    QTest::newRow("devices refused") << QStringList{"/bin/sh", "-c", "printf '\\003\\001\\000\\000'; exec cat"} << true
                                     << std::vector<InputAccess>{InputAccess::denied};
    QTest::newRow("reading") << QStringList{"/bin/sh", "-c", "printf '\\003\\000\\002\\000'; exec cat"} << true
                             << std::vector<InputAccess>{InputAccess::reading};
  }
  void accessIsReported() {
    QFETCH(QStringList, command);
    QFETCH(bool, started);
    QFETCH(std::vector<InputAccess>, access);
    HookRun run(command.isEmpty() ? std::optional<QStringList>(QStringList{}) : command);
    QCOMPARE(run.hook->initialize(), started);
    QVERIFY(run.waitAccess(access.size()));
    QCOMPARE(run.seen.access, access);
  }

  void noWayInIsDenied() {
    HookRun run(std::optional<QStringList>{});
    QVERIFY(!run.hook->initialize());
    QCOMPARE(run.seen.access, std::vector<InputAccess>{InputAccess::denied});
  }

  // How the helper is started: directly when the devices can be read, through pkexec only for the
  // helper that the package's polkit action names, not at all otherwise.
  void helperCommand() {
    const QString installed = QStringLiteral(TAPPORA_INPUT_HELPER);
    const QString other = QDir::temp().filePath(QStringLiteral("tappora-input-elsewhere-%1").arg(getpid()));
    QFile::copy(installed, other);
    QFile::setPermissions(other, QFile::ReadOwner | QFile::ExeOwner);
    struct Row {
      const char* name;
      HelperProbe probe;
      std::optional<QStringList> command;
    };
    const Row rows[] = {
        {"readable", {installed, installed, true, "/usr/bin/pkexec", true, {}}, QStringList{installed}},
        {"pkexec",
         {installed, installed, false, "/usr/bin/pkexec", true, {}},
         QStringList{"/usr/bin/pkexec", installed}},
        {"no pkexec", {installed, installed, false, {}, true, {}}, std::nullopt},
        {"no action", {installed, installed, false, "/usr/bin/pkexec", false, {}}, std::nullopt},
        {"helper elsewhere", {other, installed, false, "/usr/bin/pkexec", true, {}}, std::nullopt},
        {"helper elsewhere, readable", {other, installed, true, {}, false, {}}, QStringList{other}},
        {"recorded events",
         {installed, installed, false, {}, false, "/tmp/e"},
         QStringList{installed, "--events", "/tmp/e"}},
        {"no helper", {{}, installed, true, "/usr/bin/pkexec", true, {}}, QStringList{}},
    };
    for (const Row& row : rows) {
      const std::optional<QStringList> got = ::helperCommand(row.probe);
      if (got != row.command) qWarning() << row.name << (got ? *got : QStringList{"none"});
      QVERIFY2(got == row.command, row.name);
    }
    QFile::remove(other);
  }
};

QTEST_MAIN(TestHelperInputHook)
#include "test_helper_input_hook.moc"
