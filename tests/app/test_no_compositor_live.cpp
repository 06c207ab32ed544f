// The whole application on a private X server that starts without a compositing manager, as on
// i3, Openbox alone or XFCE with compositing off: the band, the ring and the settings window show
// only what they draw, the rest of the desktop stays as it was, and clicks there reach the window
// below. A compositor started while Tappora runs makes the windows whole and translucent again;
// stopping it cuts them again, with no restart.

#include "live_app.h"
#include "private_x_server.h"
#include "screenshot.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// After the toolkit's headers: Xlib's macros (Bool, None) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace {

// The desktop's colour: a window of the test's own under everything, which also counts clicks.
constexpr QRgb desktopColour = 0xFF3A6EA5;
const QPoint parkedPointer(400, 760);

struct Windows {
  Window band = 0, ring = 0, settings = 0;
  QRect settingsRect, ringRect;
};

struct Shape {
  bool cut = false;  // the window has a bounding shape of its own
  QRect extents;     // what it shows, on the screen
  bool operator==(const Shape&) const = default;
};

// Pixels of `shot` that are not the desktop's colour outside `allowed`.
int strayPixels(const QImage& shot, const QRegion& allowed) {
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) != desktopColour && !allowed.contains(QPoint(x, y));
  return n;
}

int drawnPixels(const QImage& shot, const QRect& rect) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += shot.pixel(x, y) != desktopColour;
  return n;
}

}  // namespace

class TestNoCompositorLive : public QObject {
  Q_OBJECT
  PrivateXServer server_;
  Display* dpy_ = nullptr;
  Window desktop_ = 0;
  QProcess compositor_;

  void key(KeySym k, bool down) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, k), down ? True : False, CurrentTime);
    XFlush(dpy_);
  }
  void movePointer(QPoint p) {
    XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
    XFlush(dpy_);
  }
  // Clicks at `p` and says whether the desktop window received the press.
  bool clickReachesDesktop(QPoint p) {
    XEvent event;
    while (XCheckWindowEvent(dpy_, desktop_, ButtonPressMask, &event)) {
    }
    movePointer(p);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
    for (int i = 0; i < 50; ++i) {
      if (XCheckWindowEvent(dpy_, desktop_, ButtonPressMask, &event))
        return event.xbutton.x_root == p.x() && event.xbutton.y_root == p.y();
      QTest::qWait(20);
    }
    return false;
  }

  QString titleOf(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False), 0, 256, False,
                       XInternAtom(dpy_, "UTF8_STRING", False), &type, &format, &count, &after, &data);
    const QString title = data ? QString::fromUtf8(reinterpret_cast<char*>(data), int(count)) : QString();
    if (data) XFree(data);
    return title;
  }

  // Tappora's top-level windows, by their titles.
  Windows findWindows() {
    Windows found;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(dpy_, children[i], &a)) continue;
      const QString title = titleOf(children[i]);
      const QRect rect(a.x, a.y, a.width, a.height);
      // The band is mapped from the first key on.
      if (title.startsWith("Tappora overlay")) found.band = children[i];
      if (a.map_state != IsViewable) continue;
      if (title.startsWith("Tappora Mouse Overlay")) {
        found.ring = children[i];
        found.ringRect = rect;
      } else if (title == "Tappora" && a.width > 100) {
        found.settings = children[i];
        found.settingsRect = rect;
      }
    }
    if (children) XFree(children);
    return found;
  }

  Shape shapeOf(Window w) {
    Bool boundingShaped = False, clipShaped = False;
    int bx, by, cx, cy;
    unsigned bw, bh, cw, ch;
    XShapeQueryExtents(dpy_, w, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw, &ch);
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(dpy_, w, ShapeBounding, &count, &ordering);
    if (rects) XFree(rects);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {boundingShaped == True, count ? QRect(bx + x, by + y, int(bw), int(bh)) : QRect()};
  }

  // Control and C held until the band shows them (the overlay may still be starting its hook).
  void holdControlC(Window band) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      key(XK_Control_L, true);
      key(XK_c, true);
      QTest::qWait(300);
      const Shape shape = shapeOf(band);
      if (!shape.cut || shape.extents.width() > 0) return;
      releaseControlC();
    }
  }
  void releaseControlC() {
    key(XK_c, false);
    key(XK_Control_L, false);
    QTest::qWait(900);  // past the release delay
  }

  // The checks that hold without a compositor: only the keycaps, the ring and the settings
  // window's rounded outline are drawn; clicks outside them reach the desktop.
  void checkCut(const Windows& w, const char* when) {
    const QRect s = w.settingsRect;
    QTRY_VERIFY_WITH_TIMEOUT(shapeOf(w.settings).cut && shapeOf(w.ring).cut, 10000);
    // Nothing on show: the band shows nothing at all.
    QTRY_COMPARE_WITH_TIMEOUT(shapeOf(w.band), (Shape{true, QRect()}), 5000);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = screenshot(server_.display()), strayPixels(shot, QRegion(s) + w.ringRect) == 0),
                             5000);
    QVERIFY2(drawnPixels(shot, w.ringRect) > 200, when);
    for (QPoint corner : {s.topLeft(), s.topRight(), s.bottomLeft(), s.bottomRight()})
      QVERIFY2(shot.pixel(corner) == desktopColour, when);
    QVERIFY2(shot.pixel(s.center()) != desktopColour, when);
    for (QPoint corner : {w.ringRect.topLeft(), w.ringRect.bottomRight()})
      QVERIFY2(shot.pixel(corner) == desktopColour, when);

    // Keys on show: only their panel is drawn in the band.
    holdControlC(w.band);
    const Shape keys = shapeOf(w.band);
    QVERIFY2(keys.cut && keys.extents.width() > 60 && keys.extents.width() < 600, when);
    shot = screenshot(server_.display());
    QCOMPARE(strayPixels(shot, QRegion(s) + w.ringRect + keys.extents), 0);
    QVERIFY2(drawnPixels(shot, keys.extents) > keys.extents.width() * keys.extents.height() / 2, when);
    // The pointer over the band dims the panel; it stays on show, in the same outline.
    movePointer(QPoint(200, 40));
    QImage dimmed;
    QTRY_VERIFY_WITH_TIMEOUT((dimmed = screenshot(server_.display()),
                              qGray(dimmed.pixel(keys.extents.center())) < qGray(shot.pixel(keys.extents.center()))),
                             5000);
    QCOMPARE(shapeOf(w.band).extents, keys.extents);
    movePointer(parkedPointer);
    releaseControlC();

    // Clicks outside what is drawn reach the window below.
    QVERIFY2(clickReachesDesktop(s.topLeft() + QPoint(1, 1)), when);
    QVERIFY2(clickReachesDesktop(s.bottomRight() - QPoint(1, 1)), when);
    QVERIFY2(clickReachesDesktop(QPoint(200, 30)), when);  // in the band, far from the panel
    movePointer(parkedPointer);
  }

 private slots:
  void initTestCase() {
    QVERIFY(server_.start());
    dpy_ = XOpenDisplay(server_.display().c_str());
    QVERIFY(dpy_);
    // Windows come and go while they are looked at (the toolkit's own helper windows).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const int screen = DefaultScreen(dpy_);
    desktop_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, unsigned(DisplayWidth(dpy_, screen)),
                                   unsigned(DisplayHeight(dpy_, screen)), 0, 0, desktopColour & 0xFFFFFF);
    XSelectInput(dpy_, desktop_, ButtonPressMask);
    XMapWindow(dpy_, desktop_);
    XLowerWindow(dpy_, desktop_);
    XSync(dpy_, False);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(server_.display()));
    compositor_.setProcessEnvironment(env);
  }
  void cleanupTestCase() {
    compositor_.terminate();
    compositor_.waitForFinished(2000);
    if (dpy_) XCloseDisplay(dpy_);
  }

  void withAndWithoutCompositor() {
    QTemporaryDir home;
    QProcess app;
    movePointer(parkedPointer);
    startTappora(app, server_.display(), home);
    QVERIFY(app.waitForStarted());
    Windows w;
    QTRY_VERIFY_WITH_TIMEOUT((w = findWindows(), w.band && w.ring && w.settings), 20000);
    QTRY_VERIFY_WITH_TIMEOUT((w = findWindows(), w.ringRect.contains(parkedPointer)), 10000);
    QVERIFY(!w.settingsRect.intersects(w.ringRect));

    checkCut(w, "before any compositor");
    if (QTest::currentTestFailed()) return;

    // A compositor starts: every window is whole again, and transparent where it draws nothing.
    compositor_.start("xcompmgr", {});
    QVERIFY(compositor_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!shapeOf(w.band).cut && !shapeOf(w.ring).cut && !shapeOf(w.settings).cut, 10000);
    holdControlC(w.band);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = screenshot(server_.display()), drawnPixels(shot, QRect(1300, 0, 620, 88)) > 5000),
                             5000);
    // The panel is found where the band draws it; outside it the desktop shows through.
    QRect panel;
    for (int y = 0; y < w.settingsRect.top(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) != desktopColour && !w.ringRect.contains(x, y)) panel |= QRect(x, y, 1, 1);
    QVERIFY2(panel.width() < 600, qPrintable(QString::number(panel.width())));
    QCOMPARE(strayPixels(shot, QRegion(w.settingsRect) + w.ringRect + panel), 0);
    QCOMPARE(shot.pixel(w.settingsRect.topLeft()), desktopColour);
    releaseControlC();

    // It stops again: cut again.
    compositor_.terminate();
    QVERIFY(compositor_.waitForFinished(5000));
    checkCut(w, "after the compositor stopped");

    app.terminate();
    QVERIFY(app.waitForFinished(10000));
  }
};

QTEST_GUILESS_MAIN(TestNoCompositorLive)
#include "test_no_compositor_live.moc"
