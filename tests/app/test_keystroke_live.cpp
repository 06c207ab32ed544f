// The Keystroke page of the whole application on a private X server with two monitors (LEFT
// 1920 × 1080 and RIGHT 1280 × 720 beside it), a window manager and a compositor, used the way a
// person would: "Display 2" in the drop-down moves the band to the right monitor, dragging the
// "X Align" slider moves the panel while the slider moves, and a monitor that goes away while the
// page is open leaves one display in the preview and nothing crashed. Screenshots of the page are
// saved as test artefacts.
//
// Where the controls are on the screen comes from the same settings window laid out in this
// process, on the same server, with the same fonts and displays.

#include "fake_settings_store.h"
#include "fake_timer_source.h"
#include "fonts/app_fonts.h"
#include "live_app.h"
#include "platform/qt/qt_displays.h"
#include "private_x_server.h"
#include "screenshot.h"
#include "settings/keystroke.h"
#include "settings/settings_page.h"
#include "settings/settings_window.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/sidebar_item.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace {

const QRect leftMonitor(0, 0, 1920, 1080);
const QRect rightMonitor(1920, 0, 1280, 720);

// The left and right ends of what differs between two pictures in `region` (x of -1 when nothing does).
std::pair<int, int> changedColumns(const QImage& a, const QImage& b, const QRect& region) {
  int first = -1, last = -1;
  for (int x = region.left(); x <= region.right(); ++x) {
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) n += a.pixel(x, y) != b.pixel(x, y);
    if (n > 4) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

}  // namespace

class TestKeystrokeLive : public QObject {
  Q_OBJECT
  std::string display_;
  QProcess windowManager_, compositor_;
  QTemporaryDir home_;
  QProcess app_;
  Display* x_ = nullptr;
  QRect window_;
  // Where the controls are, in window coordinates.
  QPoint keystrokeEntry_, displayChoice_, wheelOver_;
  QRect horizontalSlider_, preview_;

  QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
  }
  QRect geometryOf(const QString& name) {
    const QString id = run("xdotool", {"search", "--onlyvisible", "--name", name}).trimmed().section('\n', 0, 0);
    if (id.isEmpty()) return {};
    const QString out = run("xdotool", {"getwindowgeometry", "--shell", id});
    auto value = [&](const char* key) {
      return QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(out).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
  }
  QRect band() { return geometryOf("^Tappora overlay"); }
  void pointer(QPoint p) {
    XTestFakeMotionEvent(x_, -1, p.x(), p.y(), CurrentTime);
    XFlush(x_);
  }
  void button(bool down) {
    XTestFakeButtonEvent(x_, 1, down ? True : False, CurrentTime);
    XFlush(x_);
  }
  void clickAt(QPoint p) {
    pointer(p);
    QTest::qWait(80);
    button(true);
    QTest::qWait(60);
    button(false);
    QTest::qWait(300);
  }
  void key(KeySym k, bool down) {
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, k), down ? True : False, CurrentTime);
    XFlush(x_);
  }
  void tap(KeySym k) {
    key(k, true);
    QTest::qWait(60);
    key(k, false);
    QTest::qWait(200);
  }
  void saveArtefact(const QImage& image, const QString& name) {
    const QString dir = QString(TAPPORA_TEST_APP_DIR) + "/test-artefacts";
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + "/" + name));
    qInfo("saved %s/%s", qPrintable(dir), qPrintable(name));
  }
  // Holds Shift until the band shows it on `monitor` (the overlay's hook may still be starting).
  bool holdShiftUntilShown(const QRect& monitor) {
    for (int attempt = 0; attempt < 15; ++attempt) {
      key(XK_Shift_L, true);
      QTest::qWait(400);
      if (monitor.contains(band().topLeft()) && band().width() == monitor.width()) return true;
      key(XK_Shift_L, false);
      QTest::qWait(600);
    }
    return false;
  }

  // Lays the settings window out here, as the application does, to learn where its controls are.
  void measureLayout() {
    Observable<ATheme> theme{ATheme::light()};
    Observable<CacheState> cacheState{CacheState()};
    FakeSettingsStore store(cacheState);
    QtDisplayService displays;
    FakeTimerSource timers;
    const QString assets = TAPPORA_TEST_APP_DIR;
    std::vector<SettingsPage::Entry> pages{
        {"settings", "General", [] { return new QWidget; }},
        {"keyboard", "Keystroke",
         [&] { return new KeystrokePage({store, cacheState, displays, timers, assets}); }},
        {"mouse", "Cursor", {}},
        {"music_note", "Sounds", {}},
        {"info", "About", {}}};
    SettingsWindow window(SettingsWindowDeps{theme, assets + "/assets/images/logo.png", std::move(pages), [] {}, {}});
    window.resize(700, 670);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SidebarItem* entry = window.findChild<SettingsPage*>()->entryItem(1);
    keystrokeEntry_ = entry->mapTo(&window, entry->rect().center());
    window.findChild<SettingsPage*>()->select(1);
    QTest::qWait(100);
    auto* page = window.findChild<KeystrokePage*>();
    QVERIFY(page);
    // The page is scrolled down by one notch of the wheel, here as in the application, so that the
    // sliders below the enable card's rows are on screen.
    auto* scroll = window.findChild<QScrollArea*>();
    QVERIFY(scroll);
    const QPoint over = scroll->viewport()->rect().center();
    QWheelEvent wheel(over, scroll->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    wheelOver_ = scroll->viewport()->mapTo(&window, over);
    QComboBox* choice = page->displayChoice();
    QVERIFY(choice->isVisible());
    displayChoice_ = choice->mapTo(&window, choice->rect().center());
    auto* slider = page->findChild<CompactSlider*>("key_stroke_horizontal_align");
    horizontalSlider_ = QRect(slider->mapTo(&window, QPoint(0, 0)), slider->size());
    preview_ = QRect(page->preview()->mapTo(&window, QPoint(0, 0)), page->preview()->size());
    QVERIFY2(QRect(0, 0, 700, 670).contains(horizontalSlider_), "the slider is below the fold");
  }

 private slots:
  void initTestCase() {
    display_ = qEnvironmentVariable("DISPLAY").toStdString();
    QCOMPARE(QGuiApplication::screens().size(), qsizetype(2));
    app_fonts::setAppDir(QStringLiteral(TAPPORA_TEST_APP_DIR));
    app_fonts::ensureLoaded();
    x_ = XOpenDisplay(display_.c_str());
    QVERIFY(x_);
    for (auto [process, program] : {std::pair{&windowManager_, "openbox"}, {&compositor_, "xcompmgr"}}) {
      process->start(program, program == std::string("openbox") ? QStringList{"--sm-disable"} : QStringList{});
      QVERIFY2(process->waitForStarted(), program);
    }
    QTest::qWait(1000);
    measureLayout();
    startTappora(app_, display_, home_);
    QVERIFY(app_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!geometryOf("^Tappora$").isEmpty(), 20000);
    QTest::qWait(1000);
    window_ = geometryOf("^Tappora$");
    QCOMPARE(window_.size(), QSize(700, 670));
    clickAt(window_.topLeft() + keystrokeEntry_);
    pointer(window_.topLeft() + wheelOver_);
    QTest::qWait(100);
    XTestFakeButtonEvent(x_, 5, True, CurrentTime);
    XTestFakeButtonEvent(x_, 5, False, CurrentTime);
    XFlush(x_);
    QTest::qWait(300);
    pointer(QPoint(1000, 1000));
    QTest::qWait(800);
    saveArtefact(screenshot(display_).copy(window_), "keystroke-live.png");
  }
  void cleanupTestCase() {
    key(XK_Shift_L, false);
    if (app_.state() != QProcess::NotRunning) {
      app_.terminate();
      if (!app_.waitForFinished(5000)) app_.kill();
    }
    for (QProcess* p : {&compositor_, &windowManager_}) {
      p->terminate();
      p->waitForFinished(2000);
    }
    if (x_) XCloseDisplay(x_);
  }

  void secondDisplayTakesTheBand() {
    QVERIFY2(holdShiftUntilShown(leftMonitor), "the band never showed on the left monitor");
    key(XK_Shift_L, false);
    // The drop-down: open it, take the second entry.
    clickAt(window_.topLeft() + displayChoice_);
    QTest::qWait(400);
    tap(XK_Down);
    tap(XK_Return);
    QTest::qWait(500);
    QVERIFY2(holdShiftUntilShown(rightMonitor), "the band did not move to the right monitor");
    const QImage shot = screenshot(display_);
    saveArtefact(shot, "band-on-display-2.png");
    QCOMPARE(band(), QRect(rightMonitor.left(), band().top(), rightMonitor.width(), 88));
    // The panel is drawn there, near its right edge (X Align 0.98) and top.
    key(XK_Shift_L, false);
    QTest::qWait(900);
    const QImage released = screenshot(display_);
    const QRect strip(rightMonitor.left(), band().top(), rightMonitor.width(), band().height());
    QVERIFY2(changedPixels(released, shot, strip) > 1500, "no keycap on the right monitor");
  }

  void draggingXAlignMovesThePanelWhileTheSliderMoves() {
    QVERIFY(holdShiftUntilShown(rightMonitor));
    QTest::qWait(300);
    const QImage empty = [&] {
      key(XK_Shift_L, false);
      QTest::qWait(900);
      return screenshot(display_);
    }();
    QVERIFY(holdShiftUntilShown(rightMonitor));
    const QRect strip(rightMonitor.left(), band().top(), rightMonitor.width(), band().height());
    const int y = window_.top() + horizontalSlider_.center().y();
    const int right = window_.left() + horizontalSlider_.right() - 8;
    const int left = window_.left() + horizontalSlider_.left() + 8;
    pointer(QPoint(right, y));
    QTest::qWait(150);
    button(true);
    QTest::qWait(150);
    std::vector<int> panelLeft;
    for (int step = 1; step <= 4; ++step) {
      pointer(QPoint(right - (right - left) * step / 4, y));
      QTest::qWait(500);
      // Still dragging: the panel has already moved.
      panelLeft.push_back(changedColumns(empty, screenshot(display_), strip).first);
    }
    saveArtefact(screenshot(display_), "band-while-dragging.png");
    button(false);
    key(XK_Shift_L, false);
    for (std::size_t i = 0; i < panelLeft.size(); ++i) QVERIFY2(panelLeft[i] >= 0, "no panel while dragging");
    for (std::size_t i = 1; i < panelLeft.size(); ++i)
      QVERIFY2(panelLeft[i] < panelLeft[i - 1],
               qPrintable(QString("the panel did not follow: %1 then %2").arg(panelLeft[i - 1]).arg(panelLeft[i])));
    QVERIFY(panelLeft.back() - strip.left() < 40);  // at the left end, flush with the monitor's edge
  }

  void monitorThatGoesAwayUpdatesThePreview() {
    const QRect preview = preview_.translated(window_.topLeft());
    const QImage before = screenshot(display_);
    QCOMPARE(std::system(qPrintable(QString("DISPLAY=%1 xrandr --delmonitor RIGHT").arg(display_.c_str()))), 0);
    QTest::qWait(2500);  // a change notification, and the refresh every second
    QVERIFY(app_.state() == QProcess::Running);
    const QImage after = screenshot(display_);
    saveArtefact(after.copy(window_), "keystroke-one-monitor.png");
    QVERIFY2(changedPixels(before, after, preview) > 2000, "the preview did not change");
    QVERIFY(!geometryOf("^Tappora$").isEmpty());
  }
};

// Two monitors on an X server of its own, set up before the toolkit starts.
int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport("3200x1080x24");
  unsetenv("QT_QPA_PLATFORM");
  if (std::system("xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen") != 0 ||
      std::system("xrandr --setmonitor RIGHT 1280/338x720/190+1920+0 none") != 0)
    return 1;
  QApplication app(argc, argv);
  TestKeystrokeLive test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_keystroke_live.moc"
