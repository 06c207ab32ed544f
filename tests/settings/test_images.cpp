#include <QPainter>
// The logo and the tray icon drawn by our generator: present in the built asset tree, readable,
// every tray size there, and the keycap standing out on light and dark panels alike.

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTest>

namespace {

QString images() { return QString(TAPPORA_TEST_APP_DIR) + "/assets/images/"; }

// The share of the icon's pixels that differ clearly from the panel it sits on.
double standsOut(const QImage& icon, QColor panel) {
  QImage over(icon.size(), QImage::Format_ARGB32);
  over.fill(panel);
  {
    QPainter p(&over);
    p.drawImage(0, 0, icon);
  }
  int differing = 0;
  for (int y = 0; y < over.height(); ++y)
    for (int x = 0; x < over.width(); ++x) differing += std::abs(qGray(over.pixel(x, y)) - qGray(panel.rgb())) >= 60;
  return double(differing) / (over.width() * over.height());
}

bool hasWhiteLegend(const QImage& icon) {
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QColor c = icon.pixelColor(x, y);
      if (c.alpha() == 255 && c.red() > 235 && c.green() > 235 && c.blue() > 235) return true;
    }
  return false;
}

}  // namespace

class TestImages : public QObject {
  Q_OBJECT

 private slots:
  void logo() {
    const QImage logo(images() + "logo.png");
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), QSize(256, 256));
    QVERIFY(logo.hasAlphaChannel());
    QCOMPARE(qAlpha(logo.pixel(0, 0)), 0);  // rounded, transparent corners
    QVERIFY(hasWhiteLegend(logo));
    QVERIFY(standsOut(logo, Qt::white) > 0.5);
  }

  void trayIconSizes_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 20, 22, 24, 32, 48, 64}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void trayIconSizes() {
    QFETCH(int, size);
    QImageReader reader(images() + "tray_icon.ico");
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QImage found;
    do {
      const QImage image = reader.read();
      if (image.width() == size) found = image;
    } while (reader.jumpToNextImage());
    QVERIFY2(!found.isNull(), "no image of this size in the icon");
    QCOMPARE(found.height(), size);
    found = found.convertToFormat(QImage::Format_ARGB32);
    QVERIFY(hasWhiteLegend(found));
    // It reads on a light panel and on a dark one.
    QVERIFY2(standsOut(found, QColor(0xF0, 0xF0, 0xF0)) > 0.45, "too faint on a light panel");
    QVERIFY2(standsOut(found, QColor(0x20, 0x20, 0x20)) > 0.35, "too faint on a dark panel");
    // The icon fills most of its box rather than floating small in it.
    int opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) opaque += qAlpha(found.pixel(x, y)) > 128;
    QVERIFY(opaque > size * size * 0.6);
  }

  void qtLoadsEveryTraySize() {
    const QIcon icon(images() + "tray_icon.ico");
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
  }
};

QTEST_MAIN(TestImages)
#include "test_images.moc"
