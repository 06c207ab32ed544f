// Where the band goes as a layer surface: the edge it keeps to and its distance from it, on
// outputs anywhere in the compositor's space.

#include <QtTest>

#include "key_overlay/placement.h"
#include "platform/wayland/layer_surface.h"

class TestLayerPlacement : public QObject {
  Q_OBJECT

 private slots:
  void bandOnTheOutput_data() {
    QTest::addColumn<double>("verticalAlign");
    QTest::addColumn<QRect>("output");
    QTest::addColumn<bool>("top");
    QTest::addColumn<int>("margin");
    const QRect hd(0, 0, 1920, 1080);
    const QRect right(1920, 120, 1280, 720);
    // 0.02 × (1080 − 88) = 19.84: the default, near the top.
    QTest::newRow("default alignment") << 0.02 << hd << true << 20;
    QTest::newRow("at the top") << 0.0 << hd << true << 0;
    QTest::newRow("at the bottom") << 1.0 << hd << false << 0;
    QTest::newRow("just above the middle") << 0.5 << hd << true << 496;
    QTest::newRow("below the middle") << 0.75 << hd << false << 248;
    // An output placed to the right and lower: the margin is counted from its own edge.
    QTest::newRow("second output, near its top") << 0.1 << right << true << 63;
    QTest::newRow("second output, near its bottom") << 0.9 << right << false << 63;
  }
  void bandOnTheOutput() {
    QFETCH(double, verticalAlign);
    QFETCH(QRect, output);
    QFETCH(bool, top);
    QFETCH(int, margin);
    const DisplayRecord display{"out", "out", QSizeF(output.size()), QPointF(output.topLeft()), QSizeF(output.size()),
                                std::nullopt};
    const QRectF frame = bandBounds(display, verticalAlign, 1.0);
    QCOMPARE(frame.width(), double(output.width()));
    QCOMPARE(layerPlacement(frame, output), (LayerPlacement{top, margin, 88}));
  }
};

QTEST_GUILESS_MAIN(TestLayerPlacement)
#include "test_layer_placement.moc"
