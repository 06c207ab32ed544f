// Physical screen pixels to Qt's logical ones and back, over one and two screens at scales 1,
// 1.5, 2 and mixed, with the point on each screen. Qt scales each screen about its own top-left
// corner; a conversion by one ratio for the whole desktop puts everything on a second screen in
// the wrong place.

#include <QtTest>

#include "platform/screen_pixels.h"

using screen_pixels::Screen;
using screen_pixels::Screens;

Q_DECLARE_METATYPE(Screens)

namespace {

// LEFT 1920 × 1080 at the origin and RIGHT 1280 × 720 beside it, in physical pixels.
Screens twoScreens(qreal left, qreal right) {
  return {Screen{QRectF(0, 0, 1920, 1080), left}, Screen{QRectF(1920, 0, 1280, 720), right}};
}

}  // namespace

class TestScreenPixels : public QObject {
  Q_OBJECT

 private slots:
  void points_data() {
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPointF>("physical");
    QTest::addColumn<QPointF>("logical");
    QTest::addColumn<qreal>("ratio");
    const Screens one{Screen{QRectF(0, 0, 1920, 1080), 1.5}};
    QTest::newRow("one screen, 1.5") << one << QPointF(900, 600) << QPointF(600, 400) << 1.5;
    QTest::newRow("two at 1, LEFT") << twoScreens(1, 1) << QPointF(100, 200) << QPointF(100, 200) << 1.0;
    QTest::newRow("two at 1, RIGHT") << twoScreens(1, 1) << QPointF(2000, 300) << QPointF(2000, 300) << 1.0;
    QTest::newRow("two at 1.5, LEFT") << twoScreens(1.5, 1.5) << QPointF(1500, 900) << QPointF(1000, 600) << 1.5;
    // About RIGHT's own corner: 1920 + (3000 - 1920) / 1.5, not 3000 / 1.5.
    QTest::newRow("two at 1.5, RIGHT") << twoScreens(1.5, 1.5) << QPointF(3000, 600) << QPointF(2640, 400) << 1.5;
    QTest::newRow("two at 2, RIGHT") << twoScreens(2, 2) << QPointF(2560, 360) << QPointF(2240, 180) << 2.0;
    QTest::newRow("mixed 1 and 2, LEFT") << twoScreens(1, 2) << QPointF(1900, 1000) << QPointF(1900, 1000) << 1.0;
    QTest::newRow("mixed 1 and 2, RIGHT") << twoScreens(1, 2) << QPointF(2560, 360) << QPointF(2240, 180) << 2.0;
    QTest::newRow("mixed 1 and 2, RIGHT's first column")
        << twoScreens(1, 2) << QPointF(1920, 0) << QPointF(1920, 0) << 2.0;
    QTest::newRow("mixed 2 and 1, RIGHT") << twoScreens(2, 1) << QPointF(2500, 100) << QPointF(2500, 100) << 1.0;
    QTest::newRow("mixed 2 and 1, LEFT") << twoScreens(2, 1) << QPointF(1800, 1000) << QPointF(900, 500) << 2.0;
  }
  void points() {
    QFETCH(Screens, screens);
    QFETCH(QPointF, physical);
    QFETCH(QPointF, logical);
    QFETCH(qreal, ratio);
    QCOMPARE(screen_pixels::toLogical(screens, physical), logical);
    QCOMPARE(screen_pixels::toPhysical(screens, logical), physical);
    QCOMPARE(screen_pixels::ratioAt(screens, physical), ratio);
  }

  // Rectangles go by the screen that holds their centre, as a window does: a ring whose corner
  // reaches onto the neighbouring screen, and a band on RIGHT.
  void rectangles_data() {
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRectF>("physical");
    QTest::addColumn<QRectF>("logical");
    QTest::newRow("ring on RIGHT by its left edge, mixed 1 and 2")
        << twoScreens(1, 2) << QRectF(1930 - 128, 300 - 128, 256, 256) << QRectF(1861, 86, 128, 128);
    QTest::newRow("ring on LEFT by its right edge, mixed 2 and 1")
        << twoScreens(2, 1) << QRectF(1900 - 128, 100 - 128, 256, 256) << QRectF(886, -14, 128, 128);
    QTest::newRow("band across RIGHT at 1.5")
        << twoScreens(1.5, 1.5) << QRectF(1920, 588, 1280, 132) << QRectF(1920, 392, 1280 / 1.5, 88);
    QTest::newRow("band across LEFT at 2") << twoScreens(2, 2) << QRectF(0, 904, 1920, 176) << QRectF(0, 452, 960, 88);
  }
  void rectangles() {
    QFETCH(Screens, screens);
    QFETCH(QRectF, physical);
    QFETCH(QRectF, logical);
    QCOMPARE(screen_pixels::toLogical(screens, physical), logical);
    QCOMPARE(screen_pixels::toPhysical(screens, logical), physical);
  }

  // A point off every screen (between them, or past the desktop's edge) goes by the nearest one;
  // without screens nothing is converted.
  void offScreenPoints() {
    const Screens screens = twoScreens(1, 2);
    QCOMPARE(screen_pixels::ratioAt(screens, QPointF(3300, 100)), 2.0);
    QCOMPARE(screen_pixels::ratioAt(screens, QPointF(2500, 900)), 2.0);
    QCOMPARE(screen_pixels::ratioAt(screens, QPointF(-50, 500)), 1.0);
    QCOMPARE(screen_pixels::toLogical(Screens{}, QPointF(10, 20)), QPointF(10, 20));
    QCOMPARE(screen_pixels::ratioAt(Screens{}, QPointF(10, 20)), 1.0);
  }
};

QTEST_GUILESS_MAIN(TestScreenPixels)
#include "test_screen_pixels.moc"
