// Window 2 with a privacy monitor that the test switches: the monitor is started before the input
// hook, its answer and the "hide_in_password_fields" setting together decide whether typing is
// private, and the band then shows the lock keycap and nothing typed.

#include <QtTest>

#include "key_overlay_fixture.h"
#include "run_task.h"

namespace {

struct RoleFixture : KeyOverlayFixture {
  void key(KeyEvent::Type type, Key key) { hook.push(KeyEvent{type, key}); }
  void tap(Key k) {
    key(KeyEvent::Type::down, k);
    key(KeyEvent::Type::up, k);
  }
  void setHidingEnabled(bool on) {
    changeSettings([on](CacheState& c) { c.hide_in_password_fields = on; });
  }
};

}  // namespace

class TestKeyOverlayPrivacy : public QObject {
  Q_OBJECT

 private slots:
  // The hook's initialisation is the moment keys may arrive: the monitor must already run.
  void monitorStartsBeforeTheHook() {
    RoleFixture f;
    int startsWhenHookInitialised = -1;
    f.hook.onInitialize = [&] { startsWhenHookInitialised = f.privacy.starts; };
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    QCOMPARE(startsWhenHookInitialised, 1);
    QCOMPARE(f.privacy.starts, 1);
  }

  // The hook wakes the sound output ahead of each key only while keys are heard: not with sounds
  // off. Private keys are heard (all with one sound), so privacy leaves it on.
  void earlyWakeOnlyWhileKeysAreHeard() {
    RoleFixture f;
    CacheState s = f.cacheState.value();
    s.enable_sounds = true;
    s.hide_in_password_fields = true;
    f.cacheState.set(s, true);
    QVERIFY(!f.hook.inputWatch);
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    QVERIFY(f.hook.inputWatch);
    f.hook.inputWatch();
    QCOMPARE(f.sounds.earlyWakes.load(), 1);

    f.privacy.setPrivate(true);
    QVERIFY(f.hook.inputWatch);
    f.privacy.setPrivate(false);
    QVERIFY(f.hook.inputWatch);

    s.enable_sounds = false;
    f.cacheState.set(s, true);
    QVERIFY(!f.hook.inputWatch);
    s.enable_sounds = true;
    f.cacheState.set(s, true);
    QVERIFY(f.hook.inputWatch);
  }

  void passwordFieldHidesTyping() {
    RoleFixture f;
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    KeyState& state = f.role.keyState();

    f.key(KeyEvent::Type::down, KeyCode::KeyA);
    QVERIFY(state.keySignal.value().contains(KeyCode::KeyA));
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::KeyA});

    // Focus moves into a password field while A is still held: A leaves the band at once.
    f.privacy.setPrivate(true);
    QVERIFY(state.keySignal.value().empty());
    QVERIFY(f.shownKeycaps().empty());

    const std::size_t soundsBefore = f.sounds.plays.size();
    f.key(KeyEvent::Type::down, KeyCode::KeyS);
    QVERIFY(state.keySignal.value().empty());
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{privacyLockKey});
    f.key(KeyEvent::Type::up, KeyCode::KeyS);
    f.key(KeyEvent::Type::up, KeyCode::KeyA);
    f.timers.advance(releaseDelay);
    QVERIFY(f.shownKeycaps().empty());
    QCOMPARE(f.sounds.plays.size(), soundsBefore + 1);
    QCOMPARE(f.sounds.plays.back(), privateKeySound);

    // Back in a normal field the keys show and sound again.
    f.privacy.setPrivate(false);
    f.tap(KeyCode::KeyN);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::KeyN});
    QCOMPARE(f.sounds.plays.back(), Key(KeyCode::KeyN));
  }

  // Switched off, the monitor's answer is ignored; switched on again while in a password field,
  // hiding starts at once.
  void settingDecides() {
    RoleFixture f;
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    f.setHidingEnabled(false);
    f.privacy.setPrivate(true);
    f.key(KeyEvent::Type::down, KeyCode::KeyS);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::KeyS});
    QVERIFY(!f.role.keyState().typingPrivate);

    f.setHidingEnabled(true);
    QVERIFY(f.role.keyState().typingPrivate);
    QVERIFY(f.role.keyState().keySignal.value().empty());
    f.key(KeyEvent::Type::down, KeyCode::KeyE);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{privacyLockKey});
  }

  // A terminal turns to a password prompt without an event: the monitor looks again at each press,
  // before the press is handled, so the very key that follows is private; releases do not ask.
  void monitorAskedAtEachPress() {
    RoleFixture f;
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    f.tap(KeyCode::KeyL);
    QCOMPARE(f.privacy.checks, 1);
    f.privacy.onCheckAtKey = [&] { f.privacy.setPrivate(true); };
    f.key(KeyEvent::Type::down, KeyCode::KeyS);
    QCOMPARE(f.privacy.checks, 2);
    QVERIFY(f.role.keyState().keySignal.value().empty());
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{privacyLockKey});
    f.privacy.onCheckAtKey = [&] { f.privacy.setPrivate(false); };
    f.key(KeyEvent::Type::up, KeyCode::KeyS);
    QCOMPARE(f.privacy.checks, 2);
    QVERIFY(f.role.keyState().typingPrivate);
    f.key(KeyEvent::Type::down, KeyCode::KeyN);
    QVERIFY(!f.role.keyState().typingPrivate);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::KeyN});
  }

  void shortcutStillSentWhilePrivate() {
    RoleFixture f;
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    f.privacy.setPrivate(true);
    for (KeyCode k : {KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::AltLeft, KeyCode::KeyK})
      f.key(KeyEvent::Type::down, k);
    QCOMPARE(f.messenger.count("hotkey_keystroke"), 1);
    QVERIFY(f.role.keyState().keySignal.value().empty());
  }

  // Hidden keys stay hidden whatever the band shows: with the keystrokes switched off no lock shows.
  void noLockWhileKeystrokesAreOff() {
    RoleFixture f;
    QVERIFY(!runTask(f.role.runKeyOverlayApp()).error);
    CacheState s = f.cacheState.value();
    s.show_keystrokes = false;
    f.cacheState.set(s, true);
    f.privacy.setPrivate(true);
    f.key(KeyEvent::Type::down, KeyCode::KeyS);
    QVERIFY(f.shownKeycaps().empty());
  }
};

QTEST_MAIN(TestKeyOverlayPrivacy)
#include "test_key_overlay_privacy.moc"
