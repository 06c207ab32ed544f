// Two monitors with their own scale, on an X server of its own: LEFT 1920 × 1080 and RIGHT
// 1280 × 720 beside it, each scaled as QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS say for this
// run. The cursor ring, the band and the hover test must agree with the X server in physical
// pixels on either monitor: a screen at ratio r shows the 128-pixel ring as 128 r pixels centred
// on the pointer, and the band as 88 r pixels high across its monitor's usable area.

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/mouse_overlay_app.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "fake_input_hook.h"
#include "fake_messenger.h"
#include "fake_timer_source.h"
#include "key_overlay/key_overlay_window.h"
#include "fonts/app_fonts.h"
#include "platform/qt/qt_displays.h"
#include "platform/x11/pointer.h"
#include "private_x_server.h"
#include "xtest_driver.h"

namespace {

const QRect leftMonitor(0, 0, 1920, 1080);
const QRect rightMonitor(1920, 0, 1280, 720);

// The ratio this run gives a monitor, read from the same variables that Qt reads.
qreal configuredRatio(const QString& name) {
  qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1;
  for (const QString& entry : qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS").split(';', Qt::SkipEmptyParts))
    if (entry.startsWith(name + '=')) ratio *= entry.mid(name.size() + 1).toDouble();
  return ratio;
}

bool near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }
bool near(QSize a, QSize b) { return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1; }
QString text(QPoint p) { return QString("%1,%2").arg(p.x()).arg(p.y()); }
QString text(QSize s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }

}  // namespace

class TestMonitorsX11 : public QObject {
  Q_OBJECT

  XTestDriver x_;

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
    QVERIFY(x_.isReady());
    // The set-up took: two screens with the ratios this run asks for.
    const auto screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), qsizetype(2));
    QCOMPARE(screens[0]->name(), QString("LEFT"));
    QCOMPARE(screens[0]->devicePixelRatio(), configuredRatio("LEFT"));
    QCOMPARE(screens[1]->devicePixelRatio(), configuredRatio("RIGHT"));
  }

  void ring_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("monitor");
    QTest::newRow("LEFT, middle") << QPoint(960, 540) << "LEFT";
    QTest::newRow("LEFT, by its right edge") << QPoint(1890, 100) << "LEFT";
    QTest::newRow("RIGHT, by its left edge") << QPoint(1930, 300) << "RIGHT";
    QTest::newRow("RIGHT, middle") << QPoint(2560, 360) << "RIGHT";
    QTest::newRow("RIGHT, far corner") << QPoint(3150, 690) << "RIGHT";
  }
  // Centred on the pointer in the server's pixels, and at rest there: no hopping between
  // two spots as the window changes screens.
  void ring() {
    QFETCH(QPoint, pointer);
    QFETCH(QString, monitor);
    const qreal ratio = configuredRatio(monitor);
    const int side = qRound(128 * ratio);
    FakeMessenger messenger{mouseOverlayWindowId};
    FakeInputHook hook;
    FakeTimerSource timers;
    X11PointerSource source;
    Observable<CacheState> cacheState;
    x_.movePointer(pointer.x(), pointer.y());
    MouseOverlayRole role({messenger, hook, timers, source, cacheState});
    QCoro::waitFor(role.runMouseOverlayApp());
    CursorOverlayWindow& window = role.window();
    const QPoint expected = pointer - QPoint(side / 2, side / 2);
    QTRY_VERIFY2_WITH_TIMEOUT(near(x_.serverPosition(window.winId()), expected),
                              qPrintable(text(x_.serverPosition(window.winId())) + " != " + text(expected)), 3000);
    QTRY_VERIFY2(near(x_.serverSize(window.winId()), QSize(side, side)),
                 qPrintable(text(x_.serverSize(window.winId()))));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isPolling(), 3000);
    QVERIFY(near(x_.serverPosition(window.winId()), expected));
  }

  void band_data() {
    QTest::addColumn<int>("display");
    QTest::addColumn<double>("vertical");
    QTest::newRow("display 1, top") << 1 << 0.0;
    QTest::newRow("display 1, bottom") << 1 << 1.0;
    QTest::newRow("display 2, top") << 2 << 0.0;
    QTest::newRow("display 2, bottom") << 2 << 1.0;
    QTest::newRow("display 3 (none): the primary display") << 3 << 1.0;
  }
  // The band spans its monitor, 88 of its logical pixels high; the hover test agrees with it.
  void band() {
    QFETCH(int, display);
    QFETCH(double, vertical);
    const bool right = display == 2;
    const QRect monitor = right ? rightMonitor : leftMonitor;
    const qreal ratio = configuredRatio(right ? "RIGHT" : "LEFT");
    const int height = qRound(88 * ratio);
    const QRect expected(monitor.left(), monitor.top() + qRound(vertical * (monitor.height() - 88 * ratio)),
                         monitor.width(), height);

    CacheState settings;
    settings.key_stroke_display_number = display;
    settings.key_stroke_vertical_align = vertical;
    Observable<CacheState> cacheState{settings};
    Observable<KeyMap> keySignal;
    Observable<bool> hoverSignal{false};
    QtDisplayService displays;
    QtTimerSource timers;
    KeyOverlayWindow window(cacheState, keySignal, hoverSignal, displays, timers);
    window.start();
    window.updateWindow();
    QTRY_VERIFY2(near(x_.serverPosition(window.winId()), expected.topLeft()),
                 qPrintable(text(x_.serverPosition(window.winId())) + " != " + text(expected.topLeft())));
    QTRY_VERIFY2(near(x_.serverSize(window.winId()), expected.size()),
                 qPrintable(text(x_.serverSize(window.winId())) + " != " + text(expected.size())));

    // Pointer positions in the server's pixels, as the cursor overlay relays them.
    window.onMouseMove(QPointF(expected.center()));
    QVERIFY(hoverSignal.value());
    window.onMouseMove(QPointF(expected.right() - 2, expected.bottom() - 2));
    QVERIFY(hoverSignal.value());
    window.onMouseMove(QPointF(expected.center().x(), vertical > 0.5 ? expected.top() - 3 : expected.bottom() + 3));
    QVERIFY(!hoverSignal.value());
    const QPoint otherMonitor = right ? QPoint(100, expected.center().y()) : QPoint(2000, expected.center().y());
    window.onMouseMove(QPointF(otherMonitor));
    QVERIFY(!hoverSignal.value());
  }

  // A top panel takes 32 pixels off the usable area: at 1.0 the band ends at the bottom of the
  // monitor, not past it, and at 0.0 it starts below the panel.
  void bandKeepsClearOfPanels() {
    QProcess::execute("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 32, 3200, 1048"});
    const QScreen* left = QGuiApplication::primaryScreen();
    QTRY_VERIFY(left->availableGeometry().top() > left->geometry().top());
    const qreal ratio = configuredRatio("LEFT");
    CacheState settings;
    settings.key_stroke_vertical_align = 1.0;
    Observable<CacheState> cacheState{settings};
    Observable<KeyMap> keySignal;
    Observable<bool> hoverSignal{false};
    QtDisplayService displays;
    QtTimerSource timers;
    KeyOverlayWindow window(cacheState, keySignal, hoverSignal, displays, timers);
    window.start();
    window.updateWindow();
    const QPoint bottom(0, 1080 - qRound(88 * ratio));
    QTRY_VERIFY2(near(x_.serverPosition(window.winId()), bottom), qPrintable(text(x_.serverPosition(window.winId()))));
    settings.key_stroke_vertical_align = 0.0;
    cacheState.set(settings, true);
    window.updateWindow();
    QTRY_VERIFY2(near(x_.serverPosition(window.winId()), QPoint(0, 32)),
                 qPrintable(text(x_.serverPosition(window.winId()))));
    QProcess::execute("xprop", {"-root", "-remove", "_NET_WORKAREA"});
  }
};

// Two monitors on an X server of its own, set up before the toolkit starts. "--scale F" and
// "--screen-scales LEFT=F,RIGHT=G" choose the scaling of this run.
int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--scale" || arg == "--screen-scales") && i + 1 < argc) {
      std::string value = argv[++i];
      std::replace(value.begin(), value.end(), ',', ';');
      setenv(arg == "--scale" ? "QT_SCALE_FACTOR" : "QT_SCREEN_SCALE_FACTORS", value.c_str(), 1);
    } else {
      args.push_back(argv[i]);
    }
  }
  PrivateXServer server;
  server.startAndExport("3200x1080x24");
  unsetenv("QT_QPA_PLATFORM");
  if (std::system("xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen") != 0 ||
      std::system("xrandr --setmonitor RIGHT 1280/338x720/190+1920+0 none") != 0)
    return 1;
  int count = static_cast<int>(args.size());
  QApplication app(count, args.data());
  TestMonitorsX11 test;
  return QTest::qExec(&test, count, args.data());
}

#include "test_monitors_x11.moc"
