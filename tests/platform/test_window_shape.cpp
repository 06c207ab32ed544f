// Cutting a window to what it draws: which pixels count as drawn, and how each paint recuts the
// window only where it painted, only while no compositor runs.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>
#include <optional>
#include <vector>

#include "platform/window_shape.h"

namespace {

// A shape whose compositor the test switches, and which records every cut.
class RecordingShape : public WindowShape {
 public:
  using WindowShape::setActive;
  std::vector<std::optional<QRegion>> cuts;

 protected:
  void apply(const std::optional<QRegion>& region) override { cuts.push_back(region); }
};

QImage transparent(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

class TestWindowShape : public QObject {
  Q_OBJECT

 private slots:
  void opaqueRegion_data() {
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("inside");
    QTest::newRow("transparent") << 0 << false;
    QTest::newRow("just under half") << 126 << false;
    QTest::newRow("half, as a layer at opacity 0.5 comes out") << 127 << true;
    QTest::newRow("opaque") << 255 << true;
  }
  void opaqueRegion() {
    QFETCH(int, alpha);
    QFETCH(bool, inside);
    QImage image = transparent({20, 10});
    image.fill(qPremultiply(qRgba(200, 40, 40, alpha)));
    const QRegion region = ::opaqueRegion(image, image.rect());
    QCOMPARE(region, inside ? QRegion(image.rect()) : QRegion());
  }

  void regionFollowsTheDrawingAndMergesRows() {
    // A rounded panel: its straight middle rows are one band, its corners cut away.
    QImage image = transparent({200, 80});
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      path.addRoundedRect(QRectF(10, 10, 180, 60), 16, 16);
      p.fillPath(path, Qt::black);
    }
    const QRegion region = ::opaqueRegion(image, image.rect());
    QVERIFY(region.contains(QPoint(100, 40)));
    QVERIFY(region.contains(QPoint(10, 40)));
    QVERIFY(!region.contains(QPoint(9, 40)));
    QVERIFY(!region.contains(QPoint(11, 11)));  // the corner's curve
    QVERIFY(!region.contains(QPoint(100, 5)));
    QCOMPARE(region.boundingRect(), QRect(10, 10, 180, 60));
    // Every pixel agrees with the half-coverage rule.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        QVERIFY2(region.contains(QPoint(x, y)) == (qAlpha(image.pixel(x, y)) >= 127),
                 qPrintable(QString("%1,%2").arg(x).arg(y)));
    // The straight part is one band, not one rectangle per row.
    QVERIFY2(region.rectCount() < 40, qPrintable(QString::number(region.rectCount())));
    // Only the asked part of the image counts.
    QCOMPARE(::opaqueRegion(image, QRect(0, 0, 50, 40)).boundingRect(), QRect(10, 10, 40, 30));
    QVERIFY(::opaqueRegion(image, QRect(-10, -10, 5, 5)).isEmpty());
  }

  void paintsRecutOnlyWhereTheyPaintAndOnlyWhileActive() {
    RecordingShape shape;
    QImage keycap = transparent({300, 88});
    QPainter(&keycap).fillRect(QRect(20, 10, 60, 60), Qt::white);

    // A compositor runs: nothing is cut, paints cost nothing.
    shape.painted(keycap, keycap.rect());
    QVERIFY(shape.cuts.empty());

    // It stops: the window shows nothing until painted again, and its owner is told to repaint.
    QSignalSpy changed(&shape, &WindowShape::activeChanged);
    shape.setActive(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shape.cuts.back(), std::optional<QRegion>(QRegion()));

    shape.painted(keycap, keycap.rect());
    QCOMPARE(shape.region(), QRegion(20, 10, 60, 60));
    QCOMPARE(shape.cuts.size(), 2u);

    // A second keycap painted beside it, in an image holding only its own rectangle.
    QImage second = transparent({60, 60});
    second.fill(Qt::white);
    shape.painted(second, QRect(100, 10, 60, 60), QPoint(100, 10));
    QCOMPARE(shape.region(), QRegion(20, 10, 60, 60) + QRegion(100, 10, 60, 60));
    // The same paint again changes nothing and sends nothing.
    shape.painted(second, QRect(100, 10, 60, 60), QPoint(100, 10));
    QCOMPARE(shape.cuts.size(), 3u);

    // The first keycap leaves: only its rectangle was painted, the other stays.
    shape.painted(transparent({60, 60}), QRect(20, 10, 60, 60), QPoint(20, 10));
    QCOMPARE(shape.region(), QRegion(100, 10, 60, 60));

    // A compositor starts again: the window is whole.
    shape.setActive(false);
    QCOMPARE(shape.cuts.back(), std::nullopt);
    QCOMPARE(changed.count(), 2);
  }

  void outlineHoldsUntilTheCompositorComesBack() {
    RecordingShape shape;
    shape.setOutline(QRegion(0, 0, 10, 10));
    QVERIFY(shape.cuts.empty());  // whole while composited
    shape.setActive(true);
    shape.setOutline(QRegion(2, 0, 6, 10));
    QCOMPARE(shape.cuts.back(), std::optional<QRegion>(QRegion(2, 0, 6, 10)));
  }

  void elsewhereNothingIsCut() {
    // Offscreen there is no compositor to ask: windows are never cut.
    QWidget window;
    const auto shape = createWindowShape(&window);
    QVERIFY(!shape->active());
  }
};

QTEST_MAIN(TestWindowShape)
#include "test_window_shape.moc"
