// The real keystroke overlay window on an X server of its own with a compositor: placement on the
// display, the keycaps on screen, click-through, hover fade, an empty band once the keys are gone,
// and the window's pixels through a press animation (put past the toolkit's backing store) the
// same as the panel's offscreen rendering.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

#include "fake_timer_source.h"
#include "key_overlay/key_overlay_window.h"
#include "fonts/app_fonts.h"
#include "platform/qt/qt_displays.h"
#include "private_x_server.h"
#include "screenshot.h"

namespace {

// A plain window under the band that records the clicks it gets.
class Beneath : public QWidget {
 public:
  std::vector<QPoint> clicks;
  static constexpr QRgb colour = 0xFF203040;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(colour)); }
  void mousePressEvent(QMouseEvent* e) override { clicks.push_back(e->globalPosition().toPoint()); }
};

bool near(QColor a, QColor b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The window's own pixels (a redirected window keeps them in its pixmap), premultiplied ARGB.
QImage windowPixels(QWidget& window) {
  xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.winId()), 0, 0,
                                        uint16_t(window.width()), uint16_t(window.height()), ~0u),
                          nullptr);
  if (!reply) return {};
  QImage image;
  if (reply->depth == 32 && xcb_get_image_data_length(reply) == window.width() * window.height() * 4)
    image = QImage(xcb_get_image_data(reply), window.width(), window.height(), window.width() * 4,
                   QImage::Format_ARGB32_Premultiplied)
                .copy();
  free(reply);
  return image;
}

// The panel as it stands, drawn offscreen over a transparent window-sized image.
QImage offscreenPixels(KeyOverlayWindow& window) {
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  window.panel().paintPanel(painter, QRegion(window.rect()));
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += p[x] != q[x];
  }
  return n;
}

// A band centred on the primary screen, with the observables it watches, on the given timers.
template <typename Timers>
struct CentredBand {
  static CacheState centred() {
    CacheState settings;
    settings.key_stroke_vertical_align = 0.5;
    settings.key_stroke_horizontal_align = 0.5;
    return settings;
  }
  Observable<CacheState> cacheState{centred()};
  Observable<KeyMap> keySignal;
  Observable<bool> hoverSignal{false};
  QtDisplayService displays;
  Timers timers;
  KeyOverlayWindow window{cacheState, keySignal, hoverSignal, displays, timers};
};

}  // namespace

class TestOverlayWindowX11 : public QObject {
  Q_OBJECT

  static void xdotool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X server of the test runner");
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
  }

  void bandOnScreenAndClickThrough() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Beneath beneath;
    beneath.setWindowFlags(Qt::FramelessWindowHint);
    beneath.setGeometry(screen);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));

    CentredBand<QtTimerSource> centred;
    KeyOverlayWindow& window = centred.window;
    Observable<KeyMap>& keySignal = centred.keySignal;
    Observable<bool>& hoverSignal = centred.hoverSignal;
    window.start();
    // Shown, though an empty frame has nothing on screen until the first placement.
    QVERIFY(window.isVisible());

    // Before the first key: an empty frame at (0, 0), on top, out of the taskbar, never focused,
    // not yet click-through.
    QCOMPARE(window.geometry().topLeft(), QPoint(0, 0));
    QVERIFY(window.width() <= 1 && window.height() <= 1);
    const auto flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY((flags & Qt::WindowType_Mask) == Qt::Tool);
    QVERIFY(!flags.testFlag(Qt::WindowTransparentForInput));
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tappora overlay"));

    // Left Control and C, as the key listener records them.
    auto press = [&](KeyCode key, const char* time) {
      window.updateWindow();
      keySignal.mutableValue().put(key, time);
      keySignal.setForce();
    };
    press(KeyCode::ControlLeft, "2024-05-01T09:30:12.100");
    press(KeyCode::KeyC, "2024-05-01T09:30:12.200");

    const QRect band(0, qRound(0.5 * (screen.height() - 88)), screen.width(), 88);
    QTRY_COMPARE(window.geometry(), band);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
    QCOMPARE(window.placement().initOnce(), false);

    // The panel: 8 + 70 + 8 + 64 + 8 wide, centred in the band, 80 high.
    const int panelLeft = (screen.width() - 158) / 2, panelTop = band.top() + 4;
    const QPoint ctrlTop(panelLeft + 8 + 35, panelTop + 8 + 50);
    const QPoint cTop(panelLeft + 8 + 78 + 32, panelTop + 8 + 50);
    const QPoint cShadow(panelLeft + 8 + 78 + 32, panelTop + 8 + 60);
    const QPoint panelSide(panelLeft + 4, panelTop + 40);
    const QPoint emptyBand(200, band.top() + 40);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = screenshot(), !shot.isNull() && near(shot.pixelColor(cTop), QColor(0x46, 0x46, 0x46))), 5000);
    QVERIFY(near(shot.pixelColor(ctrlTop), QColor(0x46, 0x46, 0x46)));
    QVERIFY(near(shot.pixelColor(cShadow), QColor(0x1B, 0x1A, 0x1A)));
    QVERIFY(near(shot.pixelColor(panelSide), Qt::white));
    // The rest of the band is transparent: the window beneath shows.
    QVERIFY(near(shot.pixelColor(emptyBand), QColor::fromRgb(Beneath::colour)));
    // The label "C" is drawn in white on the key top.
    bool label = false;
    for (int y = panelTop + 8 + 8; y < panelTop + 8 + 32 && !label; ++y)
      for (int x = cTop.x() - 12; x < cTop.x() + 12 && !label; ++x) label = near(shot.pixelColor(x, y), Qt::white, 30);
    QVERIFY(label);

    // Clicks on the band, on empty space and on a keycap, reach the window beneath.
    xdotool({"mousemove", QString::number(emptyBand.x()), QString::number(emptyBand.y()), "click", "1"});
    QTRY_COMPARE(beneath.clicks.size(), std::size_t(1));
    QCOMPARE(beneath.clicks.back(), emptyBand);
    xdotool({"mousemove", QString::number(cTop.x()), QString::number(cTop.y()), "click", "1"});
    QTRY_COMPARE(beneath.clicks.size(), std::size_t(2));
    QCOMPARE(beneath.clicks.back(), cTop);

    // The pointer over the band (as "mouse_move" reports it, physical pixels) fades the panel.
    window.onMouseMove(QPointF(emptyBand));
    QVERIFY(hoverSignal.value());
    QTRY_VERIFY_WITH_TIMEOUT((shot = screenshot(), !near(shot.pixelColor(panelSide), Qt::white)), 5000);
    const QColor faded = shot.pixelColor(panelSide);
    QVERIFY2(near(faded, QColor(0x8F, 0x97, 0x9F), 10), qPrintable(faded.name()));  // white at 0.5 over 203040
    window.onMouseMove(QPointF(emptyBand.x(), band.bottom() + 1));
    QVERIFY(!hoverSignal.value());

    // Once the keys have left the key map, the band is empty again and keeps its frame.
    keySignal.mutableValue().remove(KeyCode::ControlLeft);
    keySignal.mutableValue().remove(KeyCode::KeyC);
    keySignal.setForce();
    QTRY_VERIFY_WITH_TIMEOUT((shot = screenshot(), near(shot.pixelColor(cTop), QColor::fromRgb(Beneath::colour))),
                             5000);
    QVERIFY(near(shot.pixelColor(panelSide), QColor::fromRgb(Beneath::colour)));
    QCOMPARE(window.geometry(), band);
  }

  // Each frame of a press animation, put on screen by the band's own shared-memory images, is
  // pixel for pixel what the panel draws offscreen at that moment; so is the band after an expose.
  void animationFramesOnScreenAsDrawn() {
    CentredBand<FakeTimerSource> centred;
    KeyOverlayWindow& window = centred.window;
    Observable<KeyMap>& keySignal = centred.keySignal;
    FakeTimerSource& timers = centred.timers;
    window.start();
    // Xvfb has shared memory and a 32-bit visual: the band uses its own images.
    QVERIFY(window.presenter());

    auto press = [&](KeyCode key, const char* time) {
      window.updateWindow();
      keySignal.mutableValue().put(key, time);
      keySignal.setForce();
    };
    press(KeyCode::ShiftLeft, "2024-05-01T09:30:12.100");
    QTRY_VERIFY(window.width() > 100);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    timers.advance(std::chrono::milliseconds(200));
    QTRY_COMPARE(differingPixels(windowPixels(window), offscreenPixels(window)), 0);

    // A second key: it grows over five frames, the first at the press.
    const int putBefore = window.presenter()->presented();
    press(KeyCode::KeyW, "2024-05-01T09:30:12.300");
    for (int frame = 0; frame <= 5; ++frame) {
      if (frame > 0) timers.advance(KeyOverlayApp::frameInterval);
      QCoreApplication::processEvents();
      const QImage shown = windowPixels(window), drawn = offscreenPixels(window);
      QVERIFY(!shown.isNull());
      const int differing = differingPixels(shown, drawn);
      if (differing != 0) {
        shown.save(QDir::temp().filePath(QStringLiteral("band-shown.png")));
        drawn.save(QDir::temp().filePath(QStringLiteral("band-drawn.png")));
      }
      QVERIFY2(differing == 0, qPrintable(QStringLiteral("frame %1: %2 pixels differ").arg(frame).arg(differing)));
    }
    QVERIFY(!window.panel().animating());
    QCOMPARE(window.presenter()->presented() - putBefore, 5);

    // An expose (as when a window above goes away on a desktop without a compositor): the toolkit
    // shows its backing store there, which has not seen those frames unless it paints first.
    struct ExposeCount : QObject {
      int n = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        n += e->type() == QEvent::Expose;
        return false;
      }
    } exposes;
    window.windowHandle()->installEventFilter(&exposes);
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = xcb_window_t(window.winId());
    expose.width = uint16_t(window.width());
    expose.height = uint16_t(window.height());
    xcb_send_event(c, false, expose.window, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
    xcb_flush(c);
    QTRY_VERIFY(exposes.n > 0);
    QCoreApplication::processEvents();
    QCOMPARE(differingPixels(windowPixels(window), offscreenPixels(window)), 0);
  }
};

// Clicks and pointer moves of this test stay on its own server, away from tests running beside it.
int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  unsetenv("QT_QPA_PLATFORM");
  // Without a compositor a translucent window shows black where it is transparent.
  QProcess compositor;
  compositor.start(QStringLiteral("xcompmgr"), {});
  if (!compositor.waitForStarted()) {
    std::fprintf(stderr, "could not start xcompmgr\n");
    return 1;
  }
  int rc = 1;
  {
    QApplication app(argc, argv);
    TestOverlayWindowX11 test;
    rc = QTest::qExec(&test, argc, argv);
  }
  compositor.terminate();
  compositor.waitForFinished();
  return rc;
}
#include "test_overlay_window_x11.moc"
