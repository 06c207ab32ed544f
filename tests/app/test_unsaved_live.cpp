// The whole application on a private X server with a window manager and a compositor, started on
// a settings file it may not write: the settings window says so above the page, in the light and
// the dark colours (saved as test artefacts), and once the file may be written the notice goes and
// the change made meanwhile (the theme) is in the file.

#include "live_app.h"
#include "live_desktop.h"
#include "private_x_server.h"
#include "screenshot.h"
#include "settings/widgets/notice_line.h"
#include "settings_store.h"
#include "store_troubles.h"

#include <QDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// The first pixel of `color` in `region`, scanning rows from the top.
QPoint find(const QImage& image, const QRect& region, QRgb color, int tolerance) {
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x)
      if (near(image.pixel(x, y), color, tolerance)) return {x, y};
  return {-1, -1};
}

}  // namespace

class TestUnsavedLive : public QObject {
  Q_OBJECT
  PrivateXServer server_;
  QProcess windowManager_, compositor_;
  QTemporaryDir home_;
  QProcess app_;
  Display* x_ = nullptr;

  QRect windowGeometry() { return settingsWindowGeometry(server_.display()); }
  void startHelper(QProcess& p, const QString& program, const QStringList& args) {
    QVERIFY2(startOn(p, server_.display(), program, args), qPrintable(program));
  }
  void clickAt(QPoint p) {
    XTestFakeMotionEvent(x_, -1, p.x(), p.y(), CurrentTime);
    XFlush(x_);
    QTest::qWait(80);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XFlush(x_);
    QTest::qWait(60);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XTestFakeMotionEvent(x_, -1, 300, 950, CurrentTime);  // the pointer's ring out of the picture
    XFlush(x_);
    QTest::qWait(300);
  }
  // Turns the mouse wheel over `at`: button 4 up, 5 down.
  void wheel(QPoint at, unsigned button, int notches) {
    XTestFakeMotionEvent(x_, -1, at.x(), at.y(), CurrentTime);
    for (int i = 0; i < notches; ++i) {
      XTestFakeButtonEvent(x_, button, True, CurrentTime);
      XTestFakeButtonEvent(x_, button, False, CurrentTime);
    }
    XTestFakeMotionEvent(x_, -1, 300, 950, CurrentTime);
    XFlush(x_);
    QTest::qWait(400);
  }

 private slots:
  void initTestCase() {
    QVERIFY(server_.start());
    x_ = XOpenDisplay(server_.display().c_str());
    QVERIFY(x_);
    startHelper(windowManager_, "openbox", {"--sm-disable"});
    startHelper(compositor_, "xcompmgr", {});
    QTest::qWait(1000);
  }
  void cleanupTestCase() {
    if (app_.state() != QProcess::NotRunning) {
      app_.terminate();
      if (!app_.waitForFinished(5000)) app_.kill();
      app_.waitForFinished(3000);
    }
    for (QProcess* p : {&compositor_, &windowManager_}) {
      p->terminate();
      p->waitForFinished(2000);
    }
    if (x_) XCloseDisplay(x_);
  }

  void readOnlyStoreIsShownUntilWritable() {
    const QString file = settingsFile(home_);
    QDir().mkpath(QFileInfo(file).path());
    SettingsBox::open(file)->put("setting_ui_theme", false);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    app_.setChildProcessModifier(obeyFilePermissions);  // read-only even for root
    startTappora(app_, server_.display(), home_);
    QTRY_VERIFY_WITH_TIMEOUT(!windowGeometry().isEmpty(), 20000);
    QTest::qWait(1500);
    const QRect window = windowGeometry();
    XTestFakeMotionEvent(x_, -1, 300, 950, CurrentTime);
    XFlush(x_);
    QTest::qWait(400);

    // The notice: the amber glyph near the top of the content area, right of the sidebar.
    const QRect top(window.x() + 200, window.y(), window.width() - 200, 70);
    const QRgb amber = NoticeLine::glyphColor.rgb();
    QImage light = screenshot(server_.display());
    QVERIFY2(find(light, top, amber, 40).x() >= 0, "no notice in the light window");
    saveArtefact(light.copy(window), "unsaved-light.png");
    QVERIFY(near(light.pixel(window.x() + 10, window.y() + 335), qRgb(255, 255, 255), 3));

    // The theme switch (the only black pill of the light General page, at its foot) works all the same.
    wheel(window.center(), 5, 12);
    const QRect controls(window.right() - 140, window.y() + 60, 120, window.height() - 80);
    const QPoint themeSwitch = findRun(screenshot(server_.display()), controls, qRgb(0, 0, 0), 30, 8);
    QVERIFY2(themeSwitch.x() >= 0, "no theme switch");
    clickAt(themeSwitch);
    QTest::qWait(500);
    wheel(window.center(), 4, 12);
    const QImage dark = screenshot(server_.display());
    QVERIFY(near(dark.pixel(window.x() + 10, window.y() + 335), qRgb(0x1D, 0x1D, 0x1D), 3));
    const QPoint glyph = find(dark, top, amber, 40);
    QVERIFY2(glyph.x() >= 0, "no notice in the dark window");
    // On the dark surface, beside the glyph, inside the notice's border.
    QVERIFY(near(dark.pixel(glyph + QPoint(-6, 0)), qRgb(0x1D, 0x1D, 0x1D), 3));
    saveArtefact(dark.copy(window), "unsaved-dark.png");
    QVERIFY2(SettingsBox::open(file)->get("setting_ui_theme") == std::optional<Json>(false), "the file was written");

    // Writable again: the notice goes within a few seconds, and the theme chosen meanwhile is kept.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QTRY_VERIFY_WITH_TIMEOUT(find(screenshot(server_.display()), top, amber, 40).x() < 0, 10000);
    saveArtefact(screenshot(server_.display()).copy(window), "saved-dark.png");
    QVERIFY(SettingsBox::open(file)->get("setting_ui_theme") == std::optional<Json>(true));
  }
};

QTEST_GUILESS_MAIN(TestUnsavedLive)
#include "test_unsaved_live.moc"
