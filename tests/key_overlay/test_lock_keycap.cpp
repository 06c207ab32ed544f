// The lock keycap that stands in for keys typed while typing is private: drawn by each template's
// own keycap code at the size of a character key, with the lock glyph on its face, and shown alone.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include "fake_timer_source.h"
#include "key_overlay/panel.h"
#include "fonts/app_fonts.h"

using namespace std::chrono_literals;

namespace {

// Every colour distinct, so that a probe tells which rule painted a pixel: text green, key blue.
KeyThemeScheme scheme() {
  return {"test", 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFF0000, 0xFFFFFFFF};
}

QImage render(const KeyCapTheme& cap) {
  QImage image(QSize(int(cap.width()) + 20, 84), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  cap.paint(p, QPointF(10, 10));
  return image;
}

// Pixels of the scheme's text colour (green) in the key top.
int textPixels(const QImage& image, const KeyCapTheme& cap) {
  int n = 0;
  for (int y = 14; y < 64; ++y)
    for (int x = 16; x < 10 + int(cap.width()) - 6; ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.green() > 200 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
    }
  return n;
}

}  // namespace

class TestLockKeycap : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
    app_fonts::ensureLoaded();
  }

  void everyTemplateDrawsIt_data() {
    QTest::addColumn<QString>("name");
    for (const char* n : {"Default", "Laptop", "Magic board", "GrKey", "Shadow", "Rounded", "Info"})
      QTest::newRow(n) << QString::fromLatin1(n);
  }
  void everyTemplateDrawsIt() {
    QFETCH(QString, name);
    const auto lock = getThemeWidget(name, privacyLockKey, scheme());
    const auto letter = getThemeWidget(name, KeyCode::KeyA, scheme());
    QCOMPARE(lock->templateName(), letter->templateName());
    QCOMPARE(lock->width(), letter->width());
    QVERIFY(!lock->isModifier());

    const QImage lockImage = render(*lock);
    const QImage letterImage = render(*letter);
    // The same frame: the corners of the keycap match the letter's.
    for (QPoint p : {QPoint(14, 14), QPoint(10 + int(lock->width()) - 5, 14), QPoint(14, 68)})
      QCOMPARE(lockImage.pixelColor(p), letterImage.pixelColor(p));
    // A face of its own, and a glyph that is really there (the icon font is loaded).
    QVERIFY(lockImage != letterImage);
    QVERIFY2(textPixels(lockImage, *lock) > 60, qPrintable(QString::number(textPixels(lockImage, *lock))));
  }

  void panelShowsOnlyTheLock() {
    Observable<CacheState> cacheState{CacheState{}};
    Observable<KeyMap> keySignal;
    Observable<bool> hoverSignal{false};
    Observable<std::optional<std::string>> lockSignal;
    FakeTimerSource timers;
    KeyOverlayApp app{cacheState, keySignal, hoverSignal, timers};
    app.resize(1200, 88);
    app.watchPrivacyLock(lockSignal);
    auto shown = [&] {
      std::vector<Key> keys;
      for (const auto& k : app.keycaps()) keys.push_back(k->logicalKey());
      return keys;
    };

    keySignal.mutableValue().put(KeyCode::ShiftLeft, "2024-05-01T09:30:10.000");
    keySignal.setForce();
    lockSignal.set("2024-05-01T09:30:11.000");
    QVERIFY(shown() == std::vector<Key>{privacyLockKey});
    QVERIFY(app.animating());  // it appears as a press does
    const KeyCapTheme* first = app.keycaps().front().get();
    timers.advance(200ms);
    keySignal.setForce();
    QCOMPARE(app.keycaps().front().get(), first);  // kept across rebuilds: no new animation
    QVERIFY(!app.animating());

    CacheState hidden = cacheState.value();
    hidden.show_keystrokes = false;
    cacheState.set(hidden, true);
    QVERIFY(shown().empty());
    cacheState.set(CacheState{}, true);
    lockSignal.set(std::nullopt);
    QVERIFY(shown() == std::vector<Key>{KeyCode::ShiftLeft});
  }
};

QTEST_MAIN(TestLockKeycap)
#include "test_lock_keycap.moc"
