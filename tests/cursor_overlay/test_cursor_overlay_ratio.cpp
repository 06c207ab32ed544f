// Window 1 on an X server at device pixel ratio 1.5 (QT_SCALE_FACTOR): its 128-pixel box is a
// frame of 192 × 192 physical pixels centred on the pointer. The toolkit places windows at whole
// logical pixels, so a frame corner between two of them lands within one physical pixel.

#include <QCoro/QCoroTask>
#include <QtTest>

#include "app/mouse_overlay_app.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "fake_timer_source.h"
#include "fake_input_hook.h"
#include "fake_messenger.h"
#include "fake_pointer.h"
#include "platform/window_manager.h"
#include "xtest_driver.h"

class TestCursorOverlayRatio : public QObject {
  Q_OBJECT
 private slots:
  void frameInPhysicalPixels_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("middle") << QPoint(600, 450) << QPoint(504, 354);
    QTest::newRow("odd position") << QPoint(601, 451) << QPoint(505, 355);
    QTest::newRow("near the corner") << QPoint(30, 45) << QPoint(-66, -51);
  }
  void frameInPhysicalPixels() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server");
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, topLeft);
    XTestDriver x;
    QVERIFY(x.isReady());
    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    FakePointer source;
    source.at = pointer;
    Observable<CacheState> cacheState;
    auto session = QCoro::waitFor(runMouseOverlayApp(messenger, hook, timers, source, cacheState));
    CursorOverlayWindow& window = *session->window;
    QCOMPARE(window_manager::devicePixelRatio(&window), 1.5);
    const auto near = [&] {
      const QPoint d = x.serverPosition(window.winId()) - topLeft;
      return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(near(), 3000);
    if (topLeft.x() % 3 == 0 && topLeft.y() % 3 == 0) QCOMPARE(x.serverPosition(window.winId()), topLeft);
    QCOMPARE(x.serverSize(window.winId()), QSize(192, 192));
  }
};

QTEST_MAIN(TestCursorOverlayRatio)
#include "test_cursor_overlay_ratio.moc"
