// Placement of the keystroke band on the chosen display, click-through and the hover test, against a
// fake display service and a fake window.

#include <QtTest>
#include <iostream>

#include "fake_display_service.h"
#include "fake_overlay_window.h"
#include "key_overlay/placement.h"
#include "stream_capture.h"

namespace {

DisplayRecord display(QSizeF size, std::optional<QPointF> origin = QPointF(0, 0), std::optional<double> scale = 1.0) {
  DisplayRecord d;
  d.size = size;
  d.visiblePosition = origin;
  d.visibleSize = size;
  d.scaleFactor = scale;
  return d;
}

// A display whose panels leave the usable area `visible` at `origin`.
DisplayRecord withPanels(QSizeF size, QPointF origin, QSizeF visible) {
  DisplayRecord d = display(size, origin);
  d.visibleSize = visible;
  return d;
}

struct Fixture {
  Observable<CacheState> cacheState{CacheState{}};
  Observable<bool> hoverSignal{false};
  FakeDisplayService displays;
  FakeOverlayWindow window;
  KeyOverlayPlacement placement{cacheState, displays, window, hoverSignal};

  void settings(long long displayNumber, double vertical) {
    CacheState s;
    s.key_stroke_display_number = displayNumber;
    s.key_stroke_vertical_align = vertical;
    cacheState.set(s, true);
  }
};

using Displays = std::vector<DisplayRecord>;

}  // namespace

Q_DECLARE_METATYPE(Displays)
Q_DECLARE_METATYPE(std::optional<QRectF>)

class TestPlacement : public QObject {
  Q_OBJECT

 private slots:
  void band_data() {
    QTest::addColumn<Displays>("displays");
    QTest::addColumn<int>("primary");
    QTest::addColumn<long long>("number");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<qreal>("viewRatio");
    QTest::addColumn<std::optional<QRectF>>("expected");

    const DisplayRecord full = display({1920, 1080});
    const DisplayRecord second = display({1280, 720}, QPointF(1920, 0));
    QTest::newRow("one display: primary, number ignored")
        << Displays{full} << 0 << 3LL << 0.0 << 1.0 << std::optional(QRectF(0, 0, 1920, 88));
    QTest::newRow("two displays, number 2: second display") << Displays{full, second} << 0 << 2LL << 0.02 << 1.0
                                                            << std::optional(QRectF(1920, 0.02 * (720 - 88), 1280, 88));
    QTest::newRow("0.02 on 1080 high: top 19.84")
        << Displays{full, second} << 0 << 1LL << 0.02 << 1.0 << std::optional(QRectF(0, 19.84, 1920, 88));
    QTest::newRow("vertical 1: bottom of the display")
        << Displays{full, second} << 0 << 1LL << 1.0 << 1.0 << std::optional(QRectF(0, 992, 1920, 88));
    QTest::newRow("scale 1.5, view ratio 1.0: 132 high")
        << Displays{display({1280, 720}, QPointF(0, 0), 1.5), second} << 0 << 1LL << 0.0 << 1.0
        << std::optional(QRectF(0, 0, 1920, 132));
    QTest::newRow("scale equal to view ratio: q = 1")
        << Displays{display({1280, 720}, QPointF(100, 50), 2.0), second} << 0 << 1LL << 0.0 << 2.0
        << std::optional(QRectF(100, 50, 1280, 88));
    QTest::newRow("scale 2, view ratio 1.25: q = 1.6")
        << Displays{display({1000, 500}, QPointF(10, 0), 2.0), second} << 0 << 1LL << 0.5 << 1.25
        << std::optional(QRectF(16, 0.5 * (800 - 140.8), 1600, 140.8));
    QTest::newRow("no scale, no visible position: origin 0, q from ratio 1")
        << Displays{display({800, 600}, std::nullopt, std::nullopt), second} << 0 << 1LL << 0.0 << 1.0
        << std::optional(QRectF(0, 0, 800, 88));
    // A display that is gone (unplugged, or a number stored on another desktop): the primary one.
    QTest::newRow("number names no display: primary")
        << Displays{full, second} << 1 << 3LL << 0.0 << 1.0 << std::optional(QRectF(1920, 0, 1280, 88));
    QTest::newRow("number 0 names no display: primary")
        << Displays{full, second} << 0 << 0LL << 0.0 << 1.0 << std::optional(QRectF(0, 0, 1920, 88));
    // Panels: the band stays inside the usable area, also at the bottom.
    QTest::newRow("top panel 32, vertical 1: bottom of the usable area")
        << Displays{withPanels({1920, 1080}, {0, 32}, {1920, 1048}), second} << 0 << 1LL << 1.0 << 1.0
        << std::optional(QRectF(0, 992, 1920, 88));
    QTest::newRow("top panel 32, vertical 0: below the panel")
        << Displays{withPanels({1920, 1080}, {0, 32}, {1920, 1048}), second} << 0 << 1LL << 0.0 << 1.0
        << std::optional(QRectF(0, 32, 1920, 88));
    QTest::newRow("left panel 48: as wide as the usable area")
        << Displays{withPanels({1920, 1080}, {48, 0}, {1872, 1080}), second} << 0 << 1LL << 0.5 << 1.0
        << std::optional(QRectF(48, 496, 1872, 88));
    QTest::newRow("bottom panel 20: vertical 1 ends above it")
        << Displays{withPanels({1280, 720}, {1920, 0}, {1280, 700}), full} << 0 << 1LL << 1.0 << 1.0
        << std::optional(QRectF(1920, 700 - 88, 1280, 88));
  }

  void band() {
    QFETCH(Displays, displays);
    QFETCH(int, primary);
    QFETCH(long long, number);
    QFETCH(double, vertical);
    QFETCH(qreal, viewRatio);
    QFETCH(std::optional<QRectF>, expected);

    Fixture f;
    f.displays.displays = displays;
    f.displays.primaryIndex = primary;
    f.window.ratio = viewRatio;
    f.settings(number, vertical);
    f.placement.updateWindow();

    if (!expected) {
      QVERIFY(f.window.boundsSet.empty());
      return;
    }
    QCOMPARE(f.window.boundsSet.size(), std::size_t(1));
    const auto [rect, ratio] = f.window.boundsSet.front();
    QCOMPARE(ratio, viewRatio);
    QVERIFY2(qFuzzyCompare(rect.top() + 1, expected->top() + 1), qPrintable(QString::number(rect.top())));
    QCOMPARE(rect.left(), expected->left());
    QCOMPARE(rect.width(), expected->width());
    QVERIFY(qFuzzyCompare(rect.height(), expected->height()));
  }

  // One console line when the stored number names no display, not one per key.
  void missingDisplayReportedOnce() {
    Fixture f;
    f.displays.displays = {display({1920, 1080}), display({1280, 720}, QPointF(1920, 0))};
    f.settings(3, 0.0);
    StreamCapture console(std::cout);
    for (int i = 0; i < 3; ++i) f.placement.updateWindow();
    QCOMPARE(console.text(), std::string("Keystroke display 3 not found, showing keystrokes on the primary display\n"));
    QCOMPARE(f.window.boundsSet.size(), std::size_t(3));
    QCOMPARE(f.window.boundsSet.back().first, QRectF(0, 0, 1920, 88));
    // Back on a display that exists, then gone again: said again.
    f.settings(2, 0.0);
    f.placement.updateWindow();
    f.settings(3, 0.0);
    f.placement.updateWindow();
    QCOMPARE(console.text().size(),
             2 * std::string("Keystroke display 3 not found, showing keystrokes on the primary display\n").size());
  }

  void oneDisplayIsThePrimary() {
    // The list's only entry and the primary record differ: the primary wins, whatever the number.
    Fixture f;
    f.settings(2, 0.0);
    FakeDisplayService service;
    service.displays = {display({1920, 1080})};
    service.primary = display({3000, 2000}, QPointF(-3000, 0));
    FakeOverlayWindow window;
    KeyOverlayPlacement placement(f.cacheState, service, window, f.hoverSignal);
    QCOMPARE(placement.getSelectedDisplay().size, QSizeF(3000, 2000));
    placement.updateWindow();
    QCOMPARE(window.boundsSet.front().first, QRectF(-3000, 0, 3000, 88));
  }

  void clickThroughSetOnceAtFirstPlacement() {
    Fixture f;
    f.displays.displays = {display({1920, 1080})};
    QVERIFY(f.placement.initOnce());
    QVERIFY(f.window.ignoreCalls.empty());
    for (int i = 0; i < 3; ++i) f.placement.updateWindow();
    QCOMPARE(f.window.boundsSet.size(), std::size_t(3));
    QCOMPARE(f.window.ignoreCalls.size(), std::size_t(1));
    QCOMPARE(f.window.ignoreCalls.front(), std::make_pair(true, false));
    QVERIFY(!f.placement.initOnce());
  }

  void settingsReadAtEachPlacement() {
    Fixture f;
    f.displays.displays = {display({1920, 1080}), display({1280, 720}, QPointF(1920, 0))};
    f.placement.updateWindow();
    QCOMPARE(f.window.boundsSet.back().first.left(), 0.0);
    f.settings(2, 0.0);
    f.placement.updateWindow();
    QCOMPARE(f.window.boundsSet.back().first.left(), 1920.0);
  }

  void hover_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    // The band as placed below: physical pixels (0, 0) to (3840, 176) on a display of scale 2.
    QTest::newRow("inside") << QPointF(500, 100) << true;
    QTest::newRow("top-left corner") << QPointF(0, 0) << true;
    QTest::newRow("right edge is outside") << QPointF(3840, 50) << false;
    QTest::newRow("bottom edge is outside") << QPointF(50, 176) << false;
    QTest::newRow("just inside bottom right") << QPointF(3839.5, 175.5) << true;
    QTest::newRow("below the band") << QPointF(50, 500) << false;
    QTest::newRow("left of the band") << QPointF(-1, 10) << false;
  }

  void hover() {
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    Fixture f;
    f.displays.displays = {display({1920, 1080}, QPointF(0, 0), 2.0)};
    f.window.ratio = 2.0;
    f.settings(1, 0.0);
    f.placement.updateWindow();
    QCOMPARE(f.window.bounds(), QRectF(0, 0, 3840, 176));
    f.hoverSignal.set(!inside);
    f.placement.onMouseMove(point);
    QCOMPARE(f.hoverSignal.value(), inside);
  }

  void hoverNotifiesOnlyOnChange() {
    Fixture f;
    f.displays.displays = {display({1920, 1080})};
    f.placement.updateWindow();
    int notified = 0;
    f.hoverSignal.watch(nullptr, [&] { ++notified; });
    f.placement.onMouseMove({10, 10});
    f.placement.onMouseMove({20, 20});
    QCOMPARE(notified, 1);
    f.placement.onMouseMove({20, 2000});
    f.placement.onMouseMove({20, 3000});
    QCOMPARE(notified, 2);
    QVERIFY(!f.hoverSignal.value());
  }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "test_placement.moc"
