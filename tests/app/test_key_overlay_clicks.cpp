// Window 2 with clicks relayed as "mouse_button": with show_mouse_clicks on, a press joins the band
// as a keycap after the held modifiers, silent, and leaves 500 ms after its release like a key.

#include <QtTest>

#include "key_overlay_fixture.h"
#include "run_task.h"

using namespace std::chrono_literals;

namespace {

struct ClickFixture : KeyOverlayFixture {
  explicit ClickFixture(bool showClicks = true) { setShowClicks(showClicks); }
  void start() { QVERIFY(!runTask(role.runKeyOverlayApp()).error); }
  void setShowClicks(bool on) {
    changeSettings([on](CacheState& c) { c.show_mouse_clicks = on; });
  }
  void click(const char* button, bool down) {
    QVERIFY(messenger.deliver("mouse_button", Json::array({button, down ? "down" : "up"}), mouseOverlayWindowId));
  }
};

// Window 2 in a Wayland session: its hook reads the buttons too.
struct HookButtonsFixture : KeyOverlayFixture {
  KeyOverlayRole wayland{{messenger, controller, hook, timers, sounds, cacheState, displays, privacy, true}};
  HookButtonsFixture() {
    changeSettings([](CacheState& c) { c.show_mouse_clicks = true; });
  }
  std::vector<Key> shown() {
    std::vector<Key> out;
    for (const auto& k : wayland.window()->panel().keycaps()) out.push_back(k->logicalKey());
    return out;
  }
  void button(MouseButton b, bool down) {
    MouseEvent e{down ? MouseEvent::Kind::buttonDown : MouseEvent::Kind::buttonUp};
    e.button = b;
    hook.push(e);
  }
};

}  // namespace

class TestKeyOverlayClicks : public QObject {
  Q_OBJECT

 private slots:
  void ctrlClickShowsAfterTheModifier() {
    ClickFixture f;
    f.start();
    f.hook.push(KeyEvent{KeyEvent::Type::down, KeyCode::ControlLeft});
    f.click("left", true);
    QCOMPARE(f.shownKeycaps(), (std::vector<Key>{KeyCode::ControlLeft, KeyCode::MouseLeft}));
    QCOMPARE(f.role.window()->panel().keycaps().back()->keyChar(), QString("Left click"));
    // Only the key sounded; a click completes no shortcut either.
    QCOMPARE(f.sounds.plays, std::vector<Key>{KeyCode::ControlLeft});
    f.click("left", false);
    f.timers.advance(499ms);
    QCOMPARE(f.shownKeycaps().size(), std::size_t{2});
    f.timers.advance(1ms);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::ControlLeft});
  }

  // Buttons from the hook join the band as relayed ones do, and go on to window 1 for its click
  // effect, each once; a wheel turn goes nowhere.
  void hookButtonsShowAndReachWindowOne() {
    HookButtonsFixture f;
    QVERIFY(!runTask(f.wayland.runKeyOverlayApp()).error);
    f.hook.push(KeyEvent{KeyEvent::Type::down, KeyCode::ShiftLeft});
    f.button(MouseButton::right, true);
    f.hook.push(MouseEvent{MouseEvent::Kind::wheel});
    QCOMPARE(f.shown(), (std::vector<Key>{KeyCode::ShiftLeft, KeyCode::MouseRight}));
    f.button(MouseButton::right, false);
    std::vector<Json> relayed;
    for (const auto& i : f.messenger.invocations)
      if (i.method == "mouse_button") {
        QCOMPARE(i.target, mouseOverlayWindowId);
        relayed.push_back(i.arguments);
      }
    QCOMPARE(relayed, (std::vector<Json>{Json::array({"right", "down"}), Json::array({"right", "up"})}));
  }

  // Without the switch the band leaves clicks out, but window 1 still gets them.
  void hookButtonsReachWindowOneWhenNotShown() {
    HookButtonsFixture f;
    f.changeSettings([](CacheState& c) { c.show_mouse_clicks = false; });
    QVERIFY(!runTask(f.wayland.runKeyOverlayApp()).error);
    f.button(MouseButton::left, true);
    QVERIFY(f.shown().empty());
    QCOMPARE(f.messenger.count("mouse_button"), 1);
  }

  void doubleClickCountsTwo() {
    ClickFixture f;
    f.start();
    f.click("right", true);
    f.click("right", false);
    f.timers.advance(120ms);
    f.click("right", true);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::MouseRight});
    QCOMPARE(f.role.window()->panel().keycaps().back()->repeatCount(), 2);
  }

  // With the switch off a press shows nothing; a click already on show still leaves on its release.
  void switchedOffClicksShowNothing() {
    ClickFixture f(false);
    f.start();
    f.click("middle", true);
    QVERIFY(f.shownKeycaps().empty());
    f.setShowClicks(true);
    f.click("middle", true);
    f.setShowClicks(false);
    QCOMPARE(f.shownKeycaps(), std::vector<Key>{KeyCode::MouseMiddle});
    f.click("middle", false);
    f.timers.advance(500ms);
    QVERIFY(f.shownKeycaps().empty());
    QVERIFY(f.role.keyState().keySignal.value().empty());
  }

  // While typing is private a click neither shows nor brings up the lock keycap.
  void noClicksWhileTypingIsPrivate() {
    ClickFixture f;
    f.start();
    f.privacy.setPrivate(true);
    f.click("left", true);
    QVERIFY(f.shownKeycaps().empty());
    QVERIFY(!f.role.keyState().lockSignal.value());
    f.click("left", false);
    f.privacy.setPrivate(false);
    f.timers.advance(500ms);
    QVERIFY(f.role.keyState().keySignal.value().empty());
  }

  void badArgumentsAreIgnored() {
    ClickFixture f;
    f.start();
    for (Json bad : {Json::array({"left"}), Json::array({"side", "down"}), Json::array({"left", true}), Json(nullptr)})
      QVERIFY(f.messenger.deliver("mouse_button", bad, mouseOverlayWindowId));
    QVERIFY(f.role.keyState().keySignal.value().empty());
  }
};

QTEST_MAIN(TestKeyOverlayClicks)
#include "test_key_overlay_clicks.moc"
