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
    QVERIFY(!runTask(role._multiWindowHandler("mouse_button", Json::array({button, down ? "down" : "up"}), mouseOverlayWindowId)).error);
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
      QVERIFY(!runTask(f.role._multiWindowHandler("mouse_button", bad, mouseOverlayWindowId)).error);
    QVERIFY(f.role.keyState().keySignal.value().empty());
  }
};

QTEST_MAIN(TestKeyOverlayClicks)
#include "test_key_overlay_clicks.moc"
