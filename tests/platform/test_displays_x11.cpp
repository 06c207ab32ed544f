// Displays from Qt's screens on a private Xvfb whose monitors the test changes with xrandr: list
// order, sizes, change notifications, and the band placed on the second display for real.

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <cstdlib>

#include "key_overlay/key_overlay_window.h"
#include "fonts/app_fonts.h"
#include "platform/qt/qt_displays.h"
#include "private_x_server.h"

namespace {

void xrandr(const QStringList& args) { QProcess::execute(QStringLiteral("xrandr"), args); }

}  // namespace

class TestDisplaysX11 : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server");
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
  }

  void monitorsComeAndGo() {
    QtDisplayService displays;
    QCOMPARE(displays.getAllDisplays().size(), std::size_t(1));
    QCOMPARE(displays.getPrimaryDisplay().size, QSizeF(3200, 1080));

    QSignalSpy changed(&displays, &DisplayService::displaysChanged);
    xrandr({"--setmonitor", "LEFT", "1920/508x1080/286+0+0", "screen"});
    xrandr({"--setmonitor", "RIGHT", "1280/338x720/190+1920+0", "none"});
    QTRY_COMPARE(displays.getAllDisplays().size(), std::size_t(2));
    QVERIFY(changed.count() >= 1);
    const auto all = displays.getAllDisplays();
    QCOMPARE(all[0].size, QSizeF(1920, 1080));
    QCOMPARE(all[1].size, QSizeF(1280, 720));
    QCOMPARE(*all[1].visiblePosition, QPointF(1920, 0));
    QCOMPARE(*all[1].scaleFactor, 1.0);

    // The band on display 2, at the bottom.
    CacheState settings;
    settings.key_stroke_display_number = 2;
    settings.key_stroke_vertical_align = 1.0;
    Observable<CacheState> cacheState{settings};
    Observable<KeyMap> keySignal;
    Observable<bool> hoverSignal{false};
    QtTimerSource timers;
    KeyOverlayWindow window(cacheState, keySignal, hoverSignal, displays, timers);
    window.start();
    window.updateWindow();
    QTRY_COMPARE(window.geometry(), QRect(1920, 720 - 88, 1280, 88));
    QCOMPARE(window.handle().bounds(), QRectF(1920, 720 - 88, 1280, 88));
    window.onMouseMove(QPointF(2000, 700));
    QVERIFY(hoverSignal.value());
    window.onMouseMove(QPointF(1900, 700));
    QVERIFY(!hoverSignal.value());

    const int before = changed.count();
    xrandr({"--delmonitor", "RIGHT"});
    QTRY_COMPARE(displays.getAllDisplays().size(), std::size_t(1));
    QVERIFY(changed.count() > before);
    // One display left: the primary one, whatever the stored number says.
    window.updateWindow();
    QTRY_COMPARE(window.geometry().left(), 0);
  }
};

// Runs on an X server of its own, so that changing its monitors disturbs no other test.
int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport("3200x1080x24");
  unsetenv("QT_QPA_PLATFORM");
  QApplication app(argc, argv);
  TestDisplaysX11 test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_displays_x11.moc"
