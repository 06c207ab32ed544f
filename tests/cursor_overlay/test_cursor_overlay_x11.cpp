// Window 1 on a real X server with a compositor: it follows XTEST pointer motion centred, lets
// clicks through to the window beneath, and shows nothing while the cursor is switched off.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QtTest>

#include "app/mouse_overlay_app.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "fake_timer_source.h"
#include "fake_input_hook.h"
#include "fake_messenger.h"
#include "fake_pointer.h"
#include "platform/input_hook.h"
#include "platform/x11/pointer.h"
#include "xtest_driver.h"

namespace {

// A plain white window that records the presses it receives.
class ClickTarget : public QWidget {
 public:
  ClickTarget() {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  QList<QPoint> presses;

 protected:
  void mousePressEvent(QMouseEvent* e) override { presses << e->position().toPoint(); }
};

const QRgb ringColour = 0xFF1EFF74;

}  // namespace

class TestCursorOverlayX11 : public QObject {
  Q_OBJECT
 private:
  XTestDriver x_;

  void movePointer(int x, int y) { x_.movePointer(x, y); }
  void click() { x_.click(); }
  QPoint serverPosition(const QWidget& window) { return x_.serverPosition(window.winId()); }
  // The composited screen, as a recording would see it.
  static QImage screenshot() {
    QProcess import;
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(10000)) return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
  }
  static bool regionIs(const QImage& shot, const QRect& region, QRgb colour) {
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x)
        if (shot.pixel(x, y) != colour) return false;
    return true;
  }

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server");
    QVERIFY(x_.isReady());
  }

  void followsPointer() {
    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    X11PointerSource pointer;
    QVERIFY(pointer.isOpen());
    Observable<CacheState> cacheState;
    movePointer(900, 500);
    MouseOverlayRole role({messenger, hook, timers, pointer, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    CursorOverlayWindow& window = role.window();
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(836, 436), 3000);
    MouseCursorOverlay* content = role.root()->content();
    QVERIFY(content);
    QTRY_VERIFY(content->paintCount() > 0);
    const int paints = content->paintCount();
    const int moves = window.frameChanges();

    const QList<QPoint> path = {{500, 400}, {501, 400}, {1200, 90}, {3, 5}, {1919, 1079}};
    for (const QPoint& at : path) {
      movePointer(at.x(), at.y());
      const QPoint expected = at - QPoint(64, 64);
      QTRY_COMPARE_WITH_TIMEOUT(window.pos(), expected, 2000);
      QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), expected, 2000);
    }
    // With the pointer still the poll comes to rest, having moved the window once per move;
    // the next motion wakes it.
    QTRY_VERIFY(!window.isPolling());
    QCOMPARE(window.frameChanges(), moves + int(path.size()));
    movePointer(640, 480);
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(576, 416), 2000);
    // Moving the window never redraws its content.
    QCOMPARE(content->paintCount(), paints);
  }

  // A warp (window managers and applications move the pointer so) reports no motion; the ring
  // still finds the pointer while its poll rests, right after start and later alike.
  void followsWarps() {
    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    X11PointerSource pointer;
    Observable<CacheState> cacheState;
    x_.warpPointer(300, 200);
    MouseOverlayRole role({messenger, hook, timers, pointer, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    CursorOverlayWindow& window = role.window();
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(236, 136), 3000);
    QTRY_VERIFY(!window.isPolling());
    const QList<QPoint> warps = {{1400, 800}, {1401, 800}, {20, 1000}};
    for (const QPoint& at : warps) {
      x_.warpPointer(at.x(), at.y());
      QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), at - QPoint(64, 64), 2000);
      // Caught, the poll comes to rest again.
      QTRY_VERIFY(!window.isPolling());
    }
    // The server only tells of a pointer event that follows a settled stretch. Clicks 20 ms
    // apart keep the pointer from settling; a warp a moment after the last one must still be
    // caught, so the poll may not rest before the pointer has settled.
    for (int i = 0; i < 15; ++i) {
      x_.click();
      QTest::qWait(20);
    }
    x_.warpPointer(700, 300);
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(636, 236), 2000);
  }

  // With the real X11 hook: XTEST motion is relayed to window 2 as "mouse_move" with the
  // pointer's position, and a right press starts the click effect.
  void realHookDrivesClicksAndRelay() {
    FakeMessenger messenger{mouseOverlayWindowId};
    auto hook = createInputHook();
    FakeTimerSource timers;
    X11PointerSource pointer;
    Observable<CacheState> cacheState;
    MouseOverlayRole role({messenger, *hook, timers, pointer, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    movePointer(300, 300);
    QTRY_VERIFY_WITH_TIMEOUT(
        !messenger.invocations.empty() && messenger.invocations.back().arguments == Json::array({300.0, 300.0}), 3000);
    QCOMPARE(messenger.invocations.back().target, keyOverlayWindowId);
    QCOMPARE(messenger.invocations.back().method, std::string("mouse_move"));
    QCOMPARE(role.clickSignal.value(), false);
    x_.click(3);
    QTRY_VERIFY_WITH_TIMEOUT(role.clickSignal.value(), 3000);
    timers.advance(std::chrono::milliseconds(300));
    QCOMPARE(role.clickSignal.value(), false);
  }

  // Windows that appear or raise themselves over the overlay are put back beneath it.
  void staysOnTop() {
    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    X11PointerSource pointer;
    Observable<CacheState> cacheState;
    movePointer(700, 500);
    MouseOverlayRole role({messenger, hook, timers, pointer, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    CursorOverlayWindow& window = role.window();
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(636, 436), 3000);
    QTRY_COMPARE(x_.topmostViewable(), window.winId());

    ClickTarget cover;
    cover.setGeometry(600, 400, 300, 300);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_COMPARE_WITH_TIMEOUT(x_.topmostViewable(), window.winId(), 1000);
    for (int i = 0; i < 3; ++i) {
      const int before = window.onTopRequests();
      x_.raise(cover.winId());  // as a window that raises itself does
      QTRY_VERIFY_WITH_TIMEOUT(window.onTopRequests() > before, 1000);
      QTRY_COMPARE_WITH_TIMEOUT(x_.topmostViewable(), window.winId(), 1000);
    }
  }

  // The ring lies under the pointer (the overlay is held at a fixed spot for this), yet the
  // click reaches the window beneath. Then with show_cursor false the overlay's box shows only
  // that window, and the empty overlay still follows.
  void clickThroughAndHidden() {
    ClickTarget beneath;
    beneath.setGeometry(200, 200, 400, 400);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));

    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    FakePointer pointer;
    pointer.at = QPoint(400, 400);
    Observable<CacheState> cacheState;
    MouseOverlayRole role({messenger, hook, timers, pointer, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    CursorOverlayWindow& window = role.window();
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(336, 336), 3000);

    // The Default ring (radius 32, full colour) passes through (432, 400).
    QTRY_VERIFY_WITH_TIMEOUT(screenshot().pixel(432, 400) == ringColour, 5000);
    movePointer(432, 400);
    click();
    QTRY_COMPARE_WITH_TIMEOUT(beneath.presses.size(), qsizetype(1), 3000);
    QCOMPARE(beneath.presses[0], QPoint(232, 200));

    CacheState hidden;
    hidden.show_cursor = false;
    QVERIFY(messenger.deliver("receive_sync_settings", Json::array({hidden.toJson()})));
    const QRect box(336, 336, 128, 128);
    QTRY_VERIFY_WITH_TIMEOUT(regionIs(screenshot(), box, 0xFFFFFFFF), 5000);

    pointer.at = QPoint(450, 420);
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(window), QPoint(386, 356), 2000);
    click();
    QTRY_COMPARE_WITH_TIMEOUT(beneath.presses.size(), qsizetype(2), 3000);

    // Switched on again, the ring is back around the new spot.
    QVERIFY(messenger.deliver("receive_sync_settings", Json::array({CacheState().toJson()})));
    QTRY_VERIFY_WITH_TIMEOUT(screenshot().pixel(482, 420) == ringColour, 5000);
  }

  // With the real hook and pointer: a click on a window of the settings window's process (this test's
  // own, here) is not relayed to the band, one on the bare desktop is. The ring's own window under the
  // pointer belongs to this process too: being click-through, it does not count.
  void clicksOnTheSettingsWindowAreNotRelayed() {
    ClickTarget settingsWindow;
    settingsWindow.setGeometry(200, 200, 300, 300);
    settingsWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));
    FakeMessenger messenger{mouseOverlayWindowId};
    auto hook = createInputHook();
    FakeTimerSource timers;
    X11PointerSource pointer;
    Observable<CacheState> cacheState;
    CacheState s;
    s.show_mouse_clicks = true;
    cacheState.set(s, true);
    MouseOverlayRole role({messenger, *hook, timers, pointer, cacheState, QCoreApplication::applicationPid()});
    QCoro::waitFor(role.runMouseOverlayApp());
    auto relayed = [&] { return messenger.count("mouse_button"); };

    movePointer(350, 350);
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(role.window()), QPoint(286, 286), 3000);
    QCOMPARE(pointer.processUnderPointer(), std::optional<long>(QCoreApplication::applicationPid()));
    click();
    QTRY_COMPARE_WITH_TIMEOUT(settingsWindow.presses.size(), qsizetype(1), 3000);
    QTest::qWait(200);
    QCOMPARE(relayed(), 0);

    movePointer(1200, 800);
    QTRY_COMPARE_WITH_TIMEOUT(serverPosition(role.window()), QPoint(1136, 736), 3000);
    QCOMPARE(pointer.processUnderPointer(), std::nullopt);
    click();
    QTRY_COMPARE_WITH_TIMEOUT(relayed(), 2, 3000);
    QCOMPARE(messenger.invocations.back().arguments, Json::array({"left", "up"}));
  }

  // Under a window manager the window under the pointer is its frame; the process is the client's
  // inside it.
  void processUnderAFramedWindow() {
    QProcess openbox;
    openbox.start("openbox", {"--sm-disable"});
    QVERIFY(openbox.waitForStarted());
    ClickTarget framed;
    framed.setGeometry(600, 300, 300, 200);
    framed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed));
    QTest::qWait(500);  // the manager frames it
    X11PointerSource pointer;
    const QPoint inside = framed.mapToGlobal(framed.rect().center());
    movePointer(inside.x(), inside.y());
    QTRY_COMPARE_WITH_TIMEOUT(pointer.processUnderPointer(), std::optional<long>(QCoreApplication::applicationPid()),
                              3000);
    // The frame's title bar belongs to the window too.
    const QPoint title = framed.mapToGlobal(QPoint(framed.width() / 2, -8));
    movePointer(title.x(), title.y());
    QTRY_COMPARE_WITH_TIMEOUT(pointer.processUnderPointer(), std::optional<long>(QCoreApplication::applicationPid()),
                              3000);
    openbox.terminate();
    QVERIFY(openbox.waitForFinished(5000));
  }
};

QTEST_MAIN(TestCursorOverlayX11)
#include "test_cursor_overlay_x11.moc"
