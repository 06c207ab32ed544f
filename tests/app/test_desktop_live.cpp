// The whole application on a private X server with a compositor, driven like a person would:
// keys typed anywhere show up in the band, the pointer over the band fades it, and released
// keys leave it empty again.

#include "live_app.h"
#include "private_x_server.h"
#include "screenshot.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Mean difference in brightness (0-255) between two screenshots over `region`.
double contrast(const QImage& a, const QImage& b, const QRect& region) {
  double sum = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  return sum / (region.width() * region.height());
}

}  // namespace

class TestDesktopLive : public QObject {
  Q_OBJECT
  PrivateXServer server_;
  QProcess compositor_;
  Display* input_ = nullptr;

  void key(KeySym k, bool down) {
    XTestFakeKeyEvent(input_, XKeysymToKeycode(input_, k), down ? True : False, CurrentTime);
    XFlush(input_);
  }
  void movePointer(int x, int y) {
    XTestFakeMotionEvent(input_, -1, x, y, CurrentTime);
    XFlush(input_);
  }

 private slots:
  void initTestCase() {
    QVERIFY(server_.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(server_.display()));
    compositor_.setProcessEnvironment(env);
    compositor_.start("xcompmgr", {});
    QVERIFY(compositor_.waitForStarted());
    input_ = XOpenDisplay(server_.display().c_str());
    QVERIFY(input_);
  }
  void cleanupTestCase() {
    if (input_) XCloseDisplay(input_);
    compositor_.terminate();
    compositor_.waitForFinished(2000);
  }

  void keysShowFadeAndLeave() {
    QTemporaryDir home;
    QProcess app;
    startTappora(app, server_.display(), home);
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settingsFile(home)), 15000);
    movePointer(960, 900);  // away from the band and the panel
    QTest::qWait(1000);

    // The default place of the panel: the top right corner of the only display.
    const QRect panel(1500, 0, 420, 120);
    const QRect elsewhere(0, 0, 1400, 120);
    const QImage before = screenshot(server_.display());
    QVERIFY(!before.isNull());

    // The keystroke overlay may still be starting its hook: press again until the keys show.
    QImage shown;
    for (int attempt = 0; attempt < 15; ++attempt) {
      key(XK_Control_L, true);
      key(XK_c, true);
      QTest::qWait(400);
      shown = screenshot(server_.display());
      if (changedPixels(before, shown, panel) > 5000) break;
      key(XK_c, false);
      key(XK_Control_L, false);
      QTest::qWait(700);
    }
    QVERIFY2(changedPixels(before, shown, panel) > 5000, "no keycaps in the top right corner");
    QCOMPARE(changedPixels(before, shown, elsewhere), 0);

    // The pointer inside the band (far from the panel) fades it to half opacity.
    movePointer(300, 60);
    QTest::qWait(400);
    const QImage faded = screenshot(server_.display());
    // Half opacity: the panel stands out from the desktop half as much.
    const double full = contrast(shown, before, panel), half = contrast(faded, before, panel);
    QVERIFY2(half > 0.35 * full && half < 0.65 * full, qPrintable(QString("contrast %1 vs %2").arg(half).arg(full)));
    movePointer(960, 900);
    QTest::qWait(400);
    // Back to full opacity (the held C repeats, so its keycap may be mid-animation).
    QVERIFY(contrast(screenshot(server_.display()), before, panel) > 0.8 * full);

    // Released keys leave after their delay.
    key(XK_c, false);
    key(XK_Control_L, false);
    QTest::qWait(900);
    QCOMPARE(changedPixels(before, screenshot(server_.display()), panel), 0);

    app.terminate();
    QVERIFY(app.waitForFinished(5000));
  }
};

QTEST_GUILESS_MAIN(TestDesktopLive)
#include "test_desktop_live.moc"
