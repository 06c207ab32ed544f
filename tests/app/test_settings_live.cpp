// The settings window of the whole application on a private X server with a window manager
// (openbox), a compositor and a system tray (trayer), used the way a person would: it opens
// centred with rounded transparent corners, shows the General page in both themes (saved as
// test artefacts), hides the keystroke band at once when "Keystroke" goes off, changes the ring
// around the pointer from the Cursor page and the typing sound (written by SDL's disk driver)
// from the Sounds page, shows both pages in both themes, moves by its drag strip, hides on close
// and comes back from the tray, stays single, and ends every process of it on "Exit".

#include "live_app.h"
#include "live_desktop.h"
#include "private_x_server.h"
#include "screenshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The processes started from `exe` (a path) with `runtimeDir` as their runtime directory: those
// of this test, not of other tests that run the same executable meanwhile.
QList<qint64> processesOf(const QString& exe, const QString& runtimeDir) {
  QList<qint64> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    if (QString::fromLocal8Bit(first) != exe) continue;
    QFile environ("/proc/" + entry + "/environ");
    if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains("XDG_RUNTIME_DIR=" + runtimeDir.toLocal8Bit()))
      found << pid;
  }
  return found;
}

}  // namespace

class TestSettingsLive : public QObject {
  Q_OBJECT
  PrivateXServer server_;
  QProcess windowManager_, compositor_, tray_;
  QTemporaryDir home_;
  QProcess app_;
  Display* x_ = nullptr;
  QRect window_;  // where the settings window is on screen
  int firstEntryTop_ = -1;  // the top of the first sidebar entry in the window

  QString run(const QString& program, const QStringList& args) { return runOn(server_.display(), program, args); }
  void startHelper(QProcess& p, const QString& program, const QStringList& args) {
    QVERIFY2(startOn(p, server_.display(), program, args), qPrintable(program));
  }
  QString windowId() { return settingsWindowXid(server_.display()); }
  QRect windowGeometry() { return settingsWindowGeometry(server_.display()); }
  void pointer(int x, int y) {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XFlush(x_);
  }
  void button(bool down) {
    XTestFakeButtonEvent(x_, 1, down ? True : False, CurrentTime);
    XFlush(x_);
  }
  // Turns the wheel over the page content: positive notches scroll down. The Theme tile is
  // the last on the General page and sits below the fold of the 670-pixel window.
  void scrollContent(int notches) {
    const QPoint over = window_.topLeft() + QPoint(450, 335);
    pointer(over.x(), over.y());
    QTest::qWait(80);
    for (int i = 0; i < std::abs(notches); ++i) {
      const unsigned wheel = notches > 0 ? 5 : 4;
      XTestFakeButtonEvent(x_, wheel, True, CurrentTime);
      XTestFakeButtonEvent(x_, wheel, False, CurrentTime);
      XFlush(x_);
      QTest::qWait(40);
    }
    pointer(300, 950);
    QTest::qWait(400);
  }
  void clickAt(QPoint p) {
    pointer(p.x(), p.y());
    QTest::qWait(80);
    button(true);
    QTest::qWait(60);
    button(false);
    QTest::qWait(250);
  }
  void key(KeySym k, bool down) {
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, k), down ? True : False, CurrentTime);
    XFlush(x_);
  }
  void tap(KeySym k) {
    key(k, true);
    QTest::qWait(40);
    key(k, false);
    QTest::qWait(120);
  }
  QList<qint64> processes() { return processesOf(TAPPORA_TEST_EXE, home_.filePath("runtime")); }
  // Which of ours run, for a failure message: "pid: arguments" each.
  QString processReport() {
    QStringList lines;
    for (qint64 pid : processes()) {
      QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
      lines << QString("%1: %2").arg(pid).arg(cmdline.open(QIODevice::ReadOnly)
                                                  ? QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '))
                                                  : QString("(gone)"));
    }
    return lines.isEmpty() ? "none running" : lines.join("; ");
  }
  // Window 0, the launcher it makes for the overlays, and both overlays.
  static constexpr int processCount = 4;
  // On a loaded machine (the whole suite runs two tests at a time) they once took more than 20 s,
  // so the wait is long and says when it was slow.
  bool waitForAllProcesses() {
    QElapsedTimer clock;
    clock.start();
    const bool all = QTest::qWaitFor([&] { return processes().size() == processCount; }, 60000);
    if (clock.elapsed() > 10000)
      qWarning("all processes after %lld ms: %s", clock.elapsed(), qPrintable(processReport()));
    return all;
  }
  QString audioFile() const { return home_.filePath("audio.raw"); }
  qint64 audioSize() const { return QFileInfo(audioFile()).size(); }
  // The sound of one tap of `k` as the keystroke overlay played it: from its first non-silent
  // frame on, `frames` stereo frames. (The settings window's samples go to the same file, but
  // they start at its beginning and stay behind the overlay, which has been writing all along.)
  std::vector<std::int16_t> soundOfTap(KeySym k, int frames = 1000) {
    const qint64 from = audioSize() & ~qint64(3);
    const qint64 span = 3 * 48000 / 2 * 4;  // 1.5 s of 16-bit stereo at 48 kHz
    tap(k);
    if (!QTest::qWaitFor([&] { return audioSize() >= from + span; }, 15000)) return {};
    QFile f(audioFile());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from)) return {};
    const QByteArray bytes = f.read(span);
    std::vector<std::int16_t> s(std::size_t(bytes.size()) / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    const auto first = std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; });
    const std::size_t at = std::size_t(first - s.begin()) & ~std::size_t(1);
    if (first == s.end() || at + std::size_t(frames) * 2 > s.size()) return {};
    return {s.begin() + std::ptrdiff_t(at), s.begin() + std::ptrdiff_t(at + std::size_t(frames) * 2)};
  }
  // The centre of sidebar entry `index` (0 General … 4 About) on screen. The entries are 40 pixels
  // high, 4 apart; the first is found the first time, while General is the selected, accent one.
  QPoint sidebarEntry(int index) {
    if (firstEntryTop_ < 0)
      firstEntryTop_ = findRun(windowShot(), QRect(0, 60, 200, 400), qRgb(0x0D, 0x5E, 0xF4), 120, 10).y();
    if (firstEntryTop_ < 0) return {-1, -1};
    return window_.topLeft() + QPoint(100, firstEntryTop_ + 20 + 44 * index);
  }
  // The ring around the pointer: the highlight's colour at `offset` from the pointer at `at`.
  QRgb ringPixel(QPoint at, QPoint offset) {
    pointer(at.x(), at.y());
    QTest::qWait(400);
    return screenshot(server_.display()).pixel(at + offset);
  }
  QImage windowShot() { return screenshot(server_.display()).copy(window_); }

 private slots:
  void initTestCase() {
    QVERIFY(server_.start());
    x_ = XOpenDisplay(server_.display().c_str());
    QVERIFY(x_);
    startHelper(windowManager_, "openbox", {"--sm-disable"});
    startHelper(compositor_, "xcompmgr", {});
    startHelper(tray_, "trayer",
                {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "32"});
    QTest::qWait(1500);
  }
  void cleanupTestCase() {
    if (app_.state() != QProcess::NotRunning) {
      app_.kill();
      app_.waitForFinished(3000);
    }
    for (QProcess* p : {&tray_, &compositor_, &windowManager_}) {
      p->terminate();
      p->waitForFinished(2000);
    }
    if (x_) XCloseDisplay(x_);
  }

  void opensCentredWithRoundedTransparentCorners() {
    const QImage desktop = screenshot(server_.display());
    QVERIFY(!desktop.isNull());
    startTappora(app_, server_.display(), home_, QProcess::ForwardedChannels, audioFile());
    QVERIFY(app_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!windowGeometry().isEmpty(), 20000);
    QVERIFY2(waitForAllProcesses(), qPrintable(processReport()));
    QTest::qWait(1000);
    window_ = windowGeometry();
    QCOMPARE(window_.size(), QSize(700, 670));
    QVERIFY2(std::abs(window_.center().x() - 960) <= 2 && std::abs(window_.center().y() - 540) <= 2,
             qPrintable(QString("at %1,%2").arg(window_.x()).arg(window_.y())));
    const QImage shot = screenshot(server_.display());
    // Outside the rounded border the desktop shows through; on the border it does not.
    for (QPoint corner : {window_.topLeft() + QPoint(1, 1), window_.topRight() + QPoint(-1, 1),
                          window_.bottomLeft() + QPoint(1, -1), window_.bottomRight() + QPoint(-1, -1)})
      QCOMPARE(shot.pixel(corner), desktop.pixel(corner));
    QVERIFY(near(shot.pixel(window_.left(), window_.center().y()), QColor(0xE3, 0xE3, 0xE3).rgb(), 4));
  }

  void generalPageInBothThemes() {
    QVERIFY(!window_.isEmpty());
    pointer(300, 950);  // the cursor highlight follows the pointer: keep it out of the pictures
    QTest::qWait(300);
    saveArtefact(windowShot(), "general-light.png");
    scrollContent(10);
    const QImage light = windowShot();
    // The Theme switch is the only black pill of the light page (right-hand column).
    const QRect controls(window_.width() - 140, 60, 120, window_.height() - 80);
    const QPoint themeSwitch = findRun(light, controls, qRgb(0, 0, 0), 30, 8);
    QVERIFY2(themeSwitch.x() >= 0, "no theme switch on the light page");
    clickAt(window_.topLeft() + themeSwitch);
    pointer(300, 950);
    QTest::qWait(700);  // the cross-fade takes 200 ms
    const QImage dark = windowShot();
    saveArtefact(dark, "general-dark.png");
    // Sidebar, content area and card all changed colour.
    QVERIFY(near(dark.pixel(10, 335), QColor(0x1D, 0x1D, 0x1D).rgb(), 3));
    QVERIFY(near(dark.pixel(205, 335), QColor(0x23, 0x23, 0x24).rgb(), 3));
    QVERIFY(near(light.pixel(10, 335), QColor(0xFF, 0xFF, 0xFF).rgb(), 3));
    // Back to light for the rest: the switch is now a white pill.
    const QPoint back = findRun(dark, controls, qRgb(255, 255, 255), 30, 8);
    QVERIFY(back.x() >= 0);
    clickAt(window_.topLeft() + back);
    QTest::qWait(700);
    QVERIFY(near(windowShot().pixel(10, 335), QColor(0xFF, 0xFF, 0xFF).rgb(), 3));
    scrollContent(-10);
  }

  void keystrokeOffHidesTheBandAtOnce() {
    const QRect band(1400, 0, 520, 140);
    pointer(300, 900);
    const QImage before = screenshot(server_.display());
    QImage held;
    // The overlay's hook may still be starting: hold a key until the band shows.
    for (int attempt = 0; attempt < 15; ++attempt) {
      key(XK_Shift_L, true);
      QTest::qWait(400);
      held = screenshot(server_.display());
      if (changedPixels(before, held, band) > 2000) break;
      key(XK_Shift_L, false);
      QTest::qWait(700);
    }
    QVERIFY2(changedPixels(before, held, band) > 2000, "no keycap while Shift is held");
    // "Keystroke" is the topmost accent switch of the page.
    const QImage page = windowShot();
    const QPoint keystroke = findRun(page, QRect(window_.width() - 140, 40, 120, 200), qRgb(0x0D, 0x5E, 0xF4), 16, 10);
    QVERIFY2(keystroke.x() >= 0, "no Keystroke switch");
    clickAt(window_.topLeft() + keystroke);
    QTest::qWait(300);
    const QImage off = screenshot(server_.display());
    saveArtefact(off.copy(band), "band-after-keystroke-off.png");
    QVERIFY2(changedPixels(before, off, band) < 50, "the band still shows with Keystroke off");
    key(XK_Shift_L, false);
    clickAt(window_.topLeft() + keystroke);  // on again
    QTest::qWait(300);
  }

  // A theme tile on the Cursor page changes the ring around the pointer at once.
  void cursorPageChangesTheRing() {
    const QPoint away(300, 900);
    const QPoint inside(12, 0);  // inside every ring of "Default", on the disc of "Filled"
    pointer(away.x(), away.y() - 200);
    QTest::qWait(400);
    const QRgb desktop = screenshot(server_.display()).pixel(away + inside);
    QVERIFY(near(ringPixel(away, inside), desktop, 4));  // "Default" leaves the centre clear
    const QPoint cursorEntry = sidebarEntry(2);
    QVERIFY2(cursorEntry.x() >= 0, "no sidebar");
    clickAt(cursorEntry);
    pointer(away.x(), away.y());
    QTest::qWait(400);
    const QImage page = windowShot();
    saveArtefact(page, "cursor-light.png");
    // The selected tile ("Default") is the accent square of the page; "Filled" is two tiles on.
    const QPoint selected = findRun(page, QRect(220, 80, 470, 580), qRgb(0x0D, 0x5E, 0xF4), 50, 10);
    QVERIFY2(selected.x() >= 0, "no selected theme tile");
    clickAt(window_.topLeft() + selected + QPoint(2 * (57 + 12), 20));
    const QRgb filled = ringPixel(away, inside);
    QVERIFY2(!near(filled, desktop, 10) && qGreen(filled) > qRed(filled) + 20 && qGreen(filled) > qBlue(filled),
             qPrintable(QString::number(filled, 16)));
    // Back to "Default".
    clickAt(window_.topLeft() + selected + QPoint(0, 20));
    QVERIFY(near(ringPixel(away, inside), desktop, 4));

    // The colour: the ring itself (radius 30 to 34) turns from green to what the colour tile's
    // field is given. The field is reached from the opacity slider (the second long accent track
    // of the page; End keeps it at 1) by Tab to the swatch and Tab to the field, which then has
    // its whole text selected.
    const QPoint onRing(32, 0);
    const QRgb green = ringPixel(away, onRing);
    QVERIFY2(near(green, qRgb(0x1E, 0xFF, 0x74), 40), qPrintable(QString::number(green, 16)));
    const QImage shown = windowShot();
    QList<int> tracks;
    for (int y = 80; y < shown.height() - 10; ++y)
      if (findRun(shown, QRect(400, y, 280, 1), qRgb(0x0D, 0x5E, 0xF4), 70, 10).x() >= 0 &&
          (tracks.isEmpty() || y > tracks.last() + 10))
        tracks << y;
    QVERIFY2(tracks.size() >= 2, "no opacity slider");
    clickAt(window_.topLeft() + QPoint(500, tracks[1] + 2));
    tap(XK_End);
    tap(XK_Tab);
    tap(XK_Tab);
    for (KeySym k : {XK_F, XK_F, XK_0, XK_0, XK_0, XK_0, XK_Return}) tap(k);
    saveArtefact(windowShot(), "cursor-colour-light.png");
    const QRgb red = ringPixel(away, onRing);
    QVERIFY2(near(red, qRgb(0xFF, 0, 0), 40), qPrintable(QString::number(red, 16)));
    // And back to the default colour: the field keeps the focus after Enter.
    key(XK_Control_L, true);
    tap(XK_a);
    key(XK_Control_L, false);
    for (KeySym k : {XK_1, XK_E, XK_F, XK_F, XK_7, XK_4, XK_Return}) tap(k);
    QVERIFY(near(ringPixel(away, onRing), green, 10));
  }

  // A pack chosen on the Sounds page is what the keystroke overlay plays next; switching sounds
  // off and on keeps it.
  void soundsPageChangesThePack() {
    clickAt(sidebarEntry(3));
    pointer(300, 900);
    QTest::qWait(400);
    const QImage page = windowShot();
    saveArtefact(page, "sounds-light.png");
    const auto cream = soundOfTap(XK_Shift_L);
    QVERIFY2(!cream.empty(), "no key sound in the audio file");
    QCOMPARE(soundOfTap(XK_Shift_L), cream);  // the same pack sounds the same every time

    // "Enable Thock Sounds" is the page's accent switch: off and on again, then Tab, Tab reaches
    // the drop-down; Up shows the pack above "NK Cream", "EG Oreo", and Enter chooses it.
    const QPoint enable = findRun(page, QRect(window_.width() - 140, 60, 120, 200), qRgb(0x0D, 0x5E, 0xF4), 16, 10);
    QVERIFY2(enable.x() >= 0, "no sounds switch");
    clickAt(window_.topLeft() + enable);
    clickAt(window_.topLeft() + enable);
    pointer(300, 900);
    QCOMPARE(soundOfTap(XK_Shift_L), cream);
    tap(XK_Tab);
    tap(XK_Tab);
    tap(XK_Up);
    tap(XK_Return);
    QTest::qWait(1500);  // the sample plays in the settings window meanwhile
    const auto oreo = soundOfTap(XK_Shift_L);
    QVERIFY2(!oreo.empty(), "no key sound after the pack change");
    int differing = 0;
    for (std::size_t i = 0; i < oreo.size(); ++i) differing += std::abs(oreo[i] - cream[i]) > 64;
    QVERIFY2(differing > int(oreo.size()) / 2, qPrintable(QString("%1 of %2 samples differ").arg(differing).arg(oreo.size())));
    saveArtefact(windowShot(), "sounds-oreo-light.png");
  }

  // Both pages in the dark colours, for the eye.
  void pagesInTheDark() {
    clickAt(sidebarEntry(0));
    scrollContent(10);
    const QRect controls(window_.width() - 140, 60, 120, window_.height() - 80);
    const QPoint themeSwitch = findRun(windowShot(), controls, qRgb(0, 0, 0), 30, 8);
    QVERIFY2(themeSwitch.x() >= 0, "no theme switch");
    clickAt(window_.topLeft() + themeSwitch);
    QTest::qWait(700);
    clickAt(sidebarEntry(2));
    pointer(300, 900);
    QTest::qWait(400);
    const QImage cursor = windowShot();
    saveArtefact(cursor, "cursor-dark.png");
    QVERIFY(near(cursor.pixel(205, 335), QColor(0x23, 0x23, 0x24).rgb(), 3));
    clickAt(sidebarEntry(3));
    pointer(300, 900);
    QTest::qWait(400);
    saveArtefact(windowShot(), "sounds-dark.png");
    // Back to the light General page.
    clickAt(sidebarEntry(0));
    scrollContent(10);
    const QPoint back = findRun(windowShot(), controls, qRgb(255, 255, 255), 30, 8);
    QVERIFY(back.x() >= 0);
    clickAt(window_.topLeft() + back);
    QTest::qWait(700);
    QVERIFY(near(windowShot().pixel(10, 335), QColor(0xFF, 0xFF, 0xFF).rgb(), 3));
    scrollContent(-10);
  }

  void dragStripMovesTheWindow() {
    const QPoint grab = window_.topLeft() + QPoint(420, 14);
    pointer(grab.x(), grab.y());
    QTest::qWait(100);
    button(true);
    QTest::qWait(150);
    for (int step = 1; step <= 10; ++step) {
      pointer(grab.x() - 12 * step, grab.y() + 8 * step);
      QTest::qWait(40);
    }
    button(false);
    // The move starts once the pointer has left the drag distance: the window follows all of the
    // way but that first step.
    const QPoint travel(-120, 80);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   const QPoint moved = windowGeometry().topLeft() - window_.topLeft();
                   return (moved - travel).manhattanLength() <= 20 && moved.manhattanLength() >= 150;
                 },
                 5000),
             qPrintable(QString("at %1,%2").arg(windowGeometry().x()).arg(windowGeometry().y())));
    window_ = windowGeometry();
    QCOMPARE(window_.size(), QSize(700, 670));
  }

  // A tap-to-click touchpad sends the press and the release at once: the window stays where it is
  // and nobody keeps the pointer or the keyboard grabbed.
  void quickClickOnTheDragStripLeavesTheWindowFree() {
    const QPoint grab = window_.topLeft() + QPoint(420, 14);
    pointer(grab.x(), grab.y());
    QTest::qWait(100);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XFlush(x_);
    QTest::qWait(400);
    for (int step = 1; step <= 5; ++step) {
      pointer(grab.x() + 20 * step, grab.y() + 15 * step);
      QTest::qWait(60);
    }
    QTest::qWait(400);
    QCOMPARE(windowGeometry(), window_);
    const Window root = DefaultRootWindow(x_);
    QCOMPARE(XGrabPointer(x_, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
             GrabSuccess);
    XUngrabPointer(x_, CurrentTime);
    QCOMPARE(XGrabKeyboard(x_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabKeyboard(x_, CurrentTime);
    XFlush(x_);
  }

  void closeHidesAndTheTrayBringsItBack() {
    const int before = processes().size();
    clickAt(window_.topLeft() + QPoint(700 - 10 - 9, 10 + 9));
    QTRY_VERIFY_WITH_TIMEOUT(windowId().isEmpty(), 5000);
    QTest::qWait(500);
    QCOMPARE(processes().size(), before);  // the overlays keep running
    QVERIFY(app_.state() == QProcess::Running);
    // The tray icon: our blue keycap in the panel at the top right.
    const QImage shot = screenshot(server_.display());
    const QPoint icon = findRun(shot, QRect(1700, 0, 220, 32), qRgb(0x07, 0x3A, 0xA6), 2, 40);
    QVERIFY2(icon.x() >= 0, "no tray icon in the panel");
    clickAt(icon + QPoint(0, 4));
    QTRY_VERIFY_WITH_TIMEOUT(!windowId().isEmpty(), 5000);
    QCOMPARE(windowGeometry(), window_);
  }

  void secondLaunchShowsTheFirst() {
    clickAt(window_.topLeft() + QPoint(700 - 10 - 9, 10 + 9));  // hidden again
    QTRY_VERIFY_WITH_TIMEOUT(windowId().isEmpty(), 5000);
    QProcess second;
    startTappora(second, server_.display(), home_, QProcess::MergedChannels);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAll().contains("already running"));
    QTRY_VERIFY_WITH_TIMEOUT(!windowId().isEmpty(), 5000);
    QTest::qWait(500);
    QCOMPARE(processes().size(), processCount);
  }

  void exitEndsEveryProcess() {
    window_ = windowGeometry();
    // "Exit" sits at the bottom of the sidebar; its dialog focuses "Cancel", Tab moves to "Exit".
    clickAt(window_.topLeft() + QPoint(100, 670 - 2 - 16 - 20));
    pointer(300, 950);
    QTest::qWait(400);
    const QImage dialog = windowShot();
    saveArtefact(dialog, "exit-dialog.png");
    tap(XK_Tab);
    tap(XK_space);
    QTRY_VERIFY_WITH_TIMEOUT(app_.state() == QProcess::NotRunning, 10000);
    QCOMPARE(app_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app_.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(processes().size(), 0, 5000);
  }

  void staleLockDoesNotBlockANewStart() {
    startTappora(app_, server_.display(), home_);
    QVERIFY2(waitForAllProcesses(), qPrintable(processReport()));
    // Window 0 first: a window 0 that outlives an overlay by a moment would start that overlay again.
    const QList<qint64> all = processes();
    ::kill(pid_t(app_.processId()), SIGKILL);
    for (qint64 pid : all) ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(app_.state() == QProcess::NotRunning, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(processes().size(), 0, 5000);
    startTappora(app_, server_.display(), home_);
    QTRY_VERIFY_WITH_TIMEOUT(!windowId().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(processes().size(), processCount, 20000);
    app_.terminate();
    QTRY_VERIFY_WITH_TIMEOUT(app_.state() == QProcess::NotRunning, 5000);
  }
};

QTEST_GUILESS_MAIN(TestSettingsLive)
#include "test_settings_live.moc"
