// Window 1 without a desktop: the click timing, the move relay, the content drawing, the
// pointer poll and the message handler, with fakes for every facility.

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <iostream>

#include "app/mouse_overlay_app.h"
#include "cursor_overlay/cursor_overlay_window.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "cursor_overlay/mouse_listener.h"
#include "fake_timer_source.h"
#include "fake_input_hook.h"
#include "fake_messenger.h"
#include "fake_pointer.h"
#include "stream_capture.h"
#include "platform/window_manager.h"

using namespace std::chrono_literals;

namespace {

QImage content(const CacheState& settings, double scale = 1.0) {
  QImage image(overlayContentSide, overlayContentSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintCursorContent(p, settings, scale);
  return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

bool isEmpty(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y))) return false;
  return true;
}

double pennerBounceIn(double t) {
  auto bounce = [](double u) {
    if (u < 1 / 2.75) return 7.5625 * u * u;
    if (u < 2 / 2.75) return 7.5625 * (u - 1.5 / 2.75) * (u - 1.5 / 2.75) + 0.75;
    if (u < 2.5 / 2.75) return 7.5625 * (u - 2.25 / 2.75) * (u - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (u - 2.625 / 2.75) * (u - 2.625 / 2.75) + 0.984375;
  };
  return 1 - bounce(1 - t);
}

// Starts window 1 with fakes, as the entry point would with the real facilities.
struct OverlayFixture {
  FakeMessenger messenger{mouseOverlayWindowId};
  FakeInputHook hook;
  FakeTimerSource timers;
  FakePointer pointer;
  Observable<CacheState> cacheState;
  long settingsProcess = 0;
  std::unique_ptr<MouseOverlayRole> role;

  void start() {
    role = std::make_unique<MouseOverlayRole>(
        MouseOverlayRole::Deps{messenger, hook, timers, pointer, cacheState, settingsProcess});
    QCoro::waitFor(role->runMouseOverlayApp());
  }
  CursorOverlayWindow& window() { return role->window(); }
};

}  // namespace

class TestCursorOverlay : public QObject {
  Q_OBJECT
 private slots:
  // A script of hook events and checks of clickSignal over time: "<ms>:<event>" pushes an
  // event at that time (L/R/M + d/u for button down/up, W wheel, V move), "<ms>=<0|1>" checks.
  void clickTiming_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("notifications");
    QTest::newRow("quick left click: from release until the press's timer")
        << "0:Ld 0=0 100:Lu 100=1 299=1 300=0 400=0 700=0" << 2;
    QTest::newRow("long left press: effect after release for 300 ms")
        << "0:Ld 200=0 300=0 500:Lu 500=1 799=1 800=0" << 2;
    QTest::newRow("right press held past 300 ms loses the effect while held")
        << "0:Rd 0=1 299=1 300=0 500:Ru 500=0 900=0" << 2;
    QTest::newRow("right release does not end it early") << "0:Rd 100:Ru 100=1 299=1 300=0" << 2;
    QTest::newRow("two right presses 200 ms apart: first timer ends it") << "0:Rd 200:Rd 299=1 300=0 600=0" << 2;
    QTest::newRow("middle acts on press") << "0:Md 0=1 50:Mu 299=1 300=0" << 2;
    QTest::newRow("wheel and moves do nothing") << "0:W 10:V 20:W 20=0 400=0" << 0;
    QTest::newRow("a left click inside a right click's effect does not extend it")
        << "0:Rd 250:Ld 280:Lu 280=1 300=0 580=0" << 2;
  }
  void clickTiming() {
    QFETCH(QString, script);
    QFETCH(int, notifications);
    FakeTimerSource timers;
    FakeMessenger messenger{mouseOverlayWindowId};
    Observable<bool> clickSignal(false);
    int told = 0;
    clickSignal.watch(nullptr, [&] { ++told; });
    MouseListenerContext context{clickSignal, timers, messenger};
    int now = 0;
    for (const QString& step : script.split(' ')) {
      const bool isCheck = step.contains(QLatin1Char('='));
      const QStringList parts = step.split(QRegularExpression("[:=]"));
      const int at = parts[0].toInt();
      timers.advance(std::chrono::milliseconds(at - now));
      now = at;
      if (isCheck) {
        QVERIFY2(clickSignal.value() == (parts[1] == "1"), qPrintable(step));
        continue;
      }
      const QString e = parts[1];
      MouseEvent event{MouseEvent::Kind::moved, 10, 20};
      if (e == "W") event.kind = MouseEvent::Kind::wheel;
      if (e.size() == 2) {
        event.kind = e[1] == 'd' ? MouseEvent::Kind::buttonDown : MouseEvent::Kind::buttonUp;
        event.button = e[0] == 'L' ? MouseButton::left : e[0] == 'R' ? MouseButton::right : MouseButton::middle;
      }
      mouseListener(event, context);
    }
    QCOMPARE(told, notifications);
    if (!script.contains('d') && !script.contains('u')) QCOMPARE(timers.pendingCount(), 0);
  }

  // Every move goes to window 2 as two reals; a failed send is reported and the next goes on.
  void moveRelay() {
    FakeTimerSource timers;
    FakeMessenger messenger{mouseOverlayWindowId};
    Observable<bool> clickSignal(false);
    MouseListenerContext context{clickSignal, timers, messenger};
    mouseListener({MouseEvent::Kind::moved, 640, 360.5}, context);
    QCOMPARE(messenger.invocations.size(), std::size_t(1));
    QCOMPARE(messenger.invocations[0].target, keyOverlayWindowId);
    QCOMPARE(messenger.invocations[0].method, std::string("mouse_move"));
    QCOMPARE(messenger.invocations[0].arguments.dump(), std::string("[640.0,360.5]"));
    messenger.failingTargets.insert(keyOverlayWindowId);
    {
      StreamCapture console(std::cout);
      mouseListener({MouseEvent::Kind::moved, 1, 2}, context);
      QVERIFY(QString::fromStdString(console.text()).contains("mouse_move"));
    }
    messenger.failingTargets.clear();
    mouseListener({MouseEvent::Kind::moved, 3, 4}, context);
    QCOMPARE(messenger.invocations.size(), std::size_t(3));
    QCOMPARE(messenger.invocations[2].arguments.dump(), std::string("[3.0,4.0]"));
    QCOMPARE(clickSignal.value(), false);
  }

  // In a Wayland session window 2 reads the buttons and relays them here: they give the click
  // effect as the hook's own would, are never sent back, and malformed ones do nothing.
  void buttonsRelayedFromWindowTwo() {
    OverlayFixture f;
    f.start();
    CacheState s = f.cacheState.value();
    s.show_mouse_clicks = true;
    f.cacheState.set(s, true);
    auto relay = [&](Json arguments) {
      QCoro::waitFor(f.messenger.handler()("mouse_button", std::move(arguments), keyOverlayWindowId));
    };
    relay(Json::array({"left", "down"}));
    QCOMPARE(f.role->clickSignal.value(), false);  // a left click shows on its release
    relay(Json::array({"left", "up"}));
    QCOMPARE(f.role->clickSignal.value(), true);
    f.timers.advance(std::chrono::milliseconds(300));
    QCOMPARE(f.role->clickSignal.value(), false);
    relay(Json::array({"right", "down"}));
    QCOMPARE(f.role->clickSignal.value(), true);
    f.timers.advance(std::chrono::milliseconds(300));
    relay(Json::array({"thumb", "down"}));
    relay(Json::array({"middle"}));
    QCOMPARE(f.role->clickSignal.value(), false);
    QCOMPARE(f.messenger.count("mouse_button"), 0);
  }

  // Presses go to window 2 while show_mouse_clicks is on, except on the settings window's own windows;
  // the release of every press relayed follows, also after the setting was switched off. The click
  // effect of this window is not affected.
  void clickRelay() {
    OverlayFixture f;
    f.settingsProcess = 4242;
    f.start();
    auto clicks = [&] {
      QStringList out;
      for (const auto& i : f.messenger.invocations)
        if (i.method == "mouse_button") out << QString::number(i.target) + QString::fromStdString(i.arguments.dump());
      return out;
    };
    auto button = [&](MouseEvent::Kind kind, MouseButton b) { f.hook.push({kind, 5, 5, b}); };
    auto showClicks = [&](bool on) {
      CacheState s = f.cacheState.value();
      s.show_mouse_clicks = on;
      f.cacheState.set(s, true);
    };

    button(MouseEvent::Kind::buttonDown, MouseButton::left);
    button(MouseEvent::Kind::buttonUp, MouseButton::left);
    QCOMPARE(clicks(), QStringList());
    QCOMPARE(f.pointer.ownerQueries, 0);  // clicks off: the pointer's window is not even asked
    QCOMPARE(f.role->clickSignal.value(), true);

    showClicks(true);
    f.pointer.owner = 77;
    button(MouseEvent::Kind::buttonDown, MouseButton::right);
    button(MouseEvent::Kind::buttonUp, MouseButton::right);
    f.hook.push({MouseEvent::Kind::wheel, 5, 5});
    button(MouseEvent::Kind::buttonDown, MouseButton::middle);
    QCOMPARE(clicks(), QStringList({R"(2["right","down"])", R"(2["right","up"])", R"(2["middle","down"])"}));

    // Over the settings window: neither the press nor its release.
    f.pointer.owner = 4242;
    button(MouseEvent::Kind::buttonDown, MouseButton::left);
    f.pointer.owner = 77;
    button(MouseEvent::Kind::buttonUp, MouseButton::left);
    QCOMPARE(clicks().size(), 3);

    // A press on show is let go, whatever the setting says by then.
    showClicks(false);
    button(MouseEvent::Kind::buttonUp, MouseButton::middle);
    QCOMPARE(clicks().last(), QString(R"(2["middle","up"])"));
    button(MouseEvent::Kind::buttonDown, MouseButton::middle);
    button(MouseEvent::Kind::buttonUp, MouseButton::middle);
    QCOMPARE(clicks().size(), 4);
  }

  void clickArguments_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("button");  // -1: rejected
    QTest::newRow("left down") << R"(["left","down"])" << int(MouseButton::left);
    QTest::newRow("middle up") << R"(["middle","up"])" << int(MouseButton::middle);
    QTest::newRow("right") << R"(["right","down"])" << int(MouseButton::right);
    QTest::newRow("unknown button") << R"(["side","down"])" << -1;
    QTest::newRow("no state") << R"(["left"])" << -1;
    QTest::newRow("unknown state") << R"(["left","held"])" << -1;
    QTest::newRow("state as boolean") << R"(["left",true])" << -1;
    QTest::newRow("button as number") << R"([1,"down"])" << -1;
    QTest::newRow("not a list") << R"({"left":"down"})" << -1;
  }
  void clickArguments() {
    QFETCH(QString, arguments);
    QFETCH(int, button);
    const auto read = mouseButtonFromArguments(Json::parse(arguments.toStdString()));
    QCOMPARE(read ? int(*read) : -1, button);
    if (read) QCOMPARE(QString::fromStdString(mouseButtonArguments(*read, arguments.contains("down")).dump()), arguments);
  }

  void bounceInEasing() {
    const QEasingCurve curve(QEasingCurve::InBounce);
    for (int i = 0; i <= 100; ++i) {
      const double t = i / 100.0;
      QVERIFY2(std::abs(curve.valueForProgress(t) - pennerBounceIn(t)) < 1e-9, qPrintable(QString::number(t)));
    }
  }

  // A click animates the whole content to 0.8 over 50 ms along the bounce-in curve, and a
  // change of direction starts from the scale shown at that moment.
  void clickScaleAnimation() {
    Observable<CacheState> cacheState;
    Observable<bool> clickSignal(false);
    MouseCursorOverlay overlay(cacheState, clickSignal);
    QCOMPARE(overlay.currentScale(), 1.0);
    clickSignal.set(true);
    QCOMPARE(overlay.targetScale(), clickedScale);
    auto& animation = overlay.scaleAnimation();
    QCOMPARE(animation.duration(), 50);
    animation.setCurrentTime(25);
    const double halfway = 1.0 + (clickedScale - 1.0) * pennerBounceIn(0.5);
    QVERIFY(std::abs(overlay.currentScale() - halfway) < 1e-9);
    clickSignal.set(false);  // back before the shrink finished
    QVERIFY(std::abs(animation.startValue().toDouble() - halfway) < 1e-9);
    animation.setCurrentTime(50);
    QCOMPARE(overlay.currentScale(), 1.0);
    clickSignal.set(true);
    animation.setCurrentTime(50);
    QCOMPARE(overlay.currentScale(), clickedScale);
  }

  // The content box for one settings record: probes along the horizontal through the centre
  // (64, 64); pixel 64 + k spans radii k .. k + 1.
  void contentDrawing_data() {
    QTest::addColumn<QString>("json");  // members changed from the defaults
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<QPoint>>("probes");  // (k, expected alpha)
    QTest::addColumn<QRgb>("colour");
    const QRgb green = 0xFF1EFF74;
    QTest::newRow("defaults: Default theme") << "{}" << 1.0 << QList<QPoint>{{24, 102}, {31, 255}, {35, 0}} << green;
    QTest::newRow("half size") << R"({"cursor_size":0.5})" << 1.0 << QList<QPoint>{{12, 102}, {15, 255}, {18, 0}}
                               << green;
    QTest::newRow("twice the size reaches the window edge")
        << R"({"cursor_size":2.0})" << 1.0 << QList<QPoint>{{40, 0}, {50, 102}, {62, 255}, {63, 255}} << green;
    // The opacity applies to the drawing as one layer: the full ring over the faint one gives
    // 128, not 153 as two separately faded strokes would.
    QTest::newRow("half opacity as one layer")
        << R"({"cursor_opacity":0.5})" << 1.0 << QList<QPoint>{{24, 51}, {31, 128}, {35, 0}} << green;
    QTest::newRow("clicked: scaled to 0.8") << "{}" << 0.8 << QList<QPoint>{{19, 102}, {25, 255}, {28, 0}} << green;
    QTest::newRow("clicked and doubled") << R"({"cursor_size":2.0})" << 0.8
                                         << QList<QPoint>{{40, 102}, {50, 255}, {56, 0}} << green;
    QTest::newRow("colour") << R"({"cursor_color":"FF0000","cursor_theme":"Outline"})" << 1.0
                            << QList<QPoint>{{24, 0}, {31, 255}} << QRgb(0xFFFF0000);
    QTest::newRow("lower-case colour") << R"({"cursor_color":"0000ff"})" << 1.0 << QList<QPoint>{{31, 255}}
                                       << QRgb(0xFF0000FF);
    QTest::newRow("unparsable colour: default colour")
        << R"({"cursor_color":"#12345"})" << 1.0 << QList<QPoint>{{31, 255}} << green;
    QTest::newRow("colour with alpha digits is rejected")
        << R"({"cursor_color":"80FF0000"})" << 1.0 << QList<QPoint>{{31, 255}} << green;
    QTest::newRow("unknown theme draws Default")
        << R"({"cursor_theme":"Nope"})" << 1.0 << QList<QPoint>{{24, 102}, {31, 255}, {35, 0}} << green;
    QTest::newRow("another theme") << R"({"cursor_theme":"Outside border filled"})" << 1.0
                                   << QList<QPoint>{{0, 102}, {23, 255}, {30, 102}} << green;
  }
  void contentDrawing() {
    QFETCH(QString, json);
    QFETCH(double, scale);
    QFETCH(QList<QPoint>, probes);
    QFETCH(QRgb, colour);
    Json doc = Json::parse(CacheState().toJson());
    const Json changes = Json::parse(json.toStdString());
    for (auto it = changes.begin(); it != changes.end(); ++it) doc[it.key()] = it.value();
    const QImage image = content(CacheState::fromJson(doc.dump()), scale);
    for (const QPoint& probe : probes) {
      for (const QPoint& pixel : {QPoint(64 + probe.x(), 64), QPoint(63 - probe.x(), 64), QPoint(64, 63 - probe.x())}) {
        const int alpha = alphaAt(image, pixel.x(), pixel.y());
        QVERIFY2(std::abs(alpha - probe.y()) <= 3, qPrintable(QString("radius %1 at (%2, %3): alpha %4, expected %5")
                                                                  .arg(probe.x())
                                                                  .arg(pixel.x())
                                                                  .arg(pixel.y())
                                                                  .arg(alpha)
                                                                  .arg(probe.y())));
        if (alpha == 255) QCOMPARE(image.pixel(pixel.x(), pixel.y()), colour);
      }
    }
  }

  void hiddenCursorDrawsNothing() {
    CacheState settings;
    QVERIFY(!isEmpty(content(settings)));
    settings.show_cursor = false;
    QVERIFY(isEmpty(content(settings)));
    QVERIFY(isEmpty(content(settings, 0.8)));
  }

  void frameForRatio_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("frame");
    QTest::newRow("1") << 1.0 << QRectF(436, 336, 128, 128);
    QTest::newRow("1.5") << 1.5 << QRectF(404, 304, 192, 192);
    QTest::newRow("1.25") << 1.25 << QRectF(420, 320, 160, 160);
  }
  void frameForRatio() {
    QFETCH(double, ratio);
    QFETCH(QRectF, frame);
    QCOMPARE(overlayFrame(QPointF(500, 400), ratio), frame);
  }

  // The poll moves the window only when the pointer moved; an unreadable pointer leaves it.
  void pollOnlyActsOnMoves() {
    FakePointer pointer;
    CursorOverlayWindow window(pointer);
    window.show();
    pointer.at = QPoint(300, 200);
    window.pollPointer();
    QCOMPARE(window.pos(), QPoint(236, 136));
    QCOMPARE(window.frameChanges(), 1);
    window.pollPointer();
    window.pollPointer();
    QCOMPARE(window.frameChanges(), 1);
    pointer.at.reset();
    window.pollPointer();
    QCOMPARE(window.pos(), QPoint(236, 136));
    pointer.at = QPoint(301, 200);
    window.pollPointer();
    QCOMPARE(window.pos(), QPoint(237, 136));
    QCOMPARE(window.frameChanges(), 2);
    QCOMPARE(pointer.queries, 5);
  }

  // Where the pointer reports motion, the poll rests after ten still ticks (not while motion
  // is still pending) and the next motion moves the window at once and polls again.
  void pollRestsUntilMotion() {
    FakePointer pointer;
    pointer.reportsMotion = true;
    pointer.at = QPoint(300, 200);
    CursorOverlayWindow window(pointer);
    window.show();
    window.startFollowing();
    QVERIFY(window.isPolling());
    window.pollPointer();
    for (int i = 1; i < idleTicksBeforeRest; ++i) window.pollPointer();
    QVERIFY(window.isPolling());
    pointer.pending = true;
    window.pollPointer();
    QVERIFY(window.isPolling());
    window.pollPointer();
    QVERIFY(!window.isPolling());
    pointer.at = QPoint(320, 200);
    pointer.moved();
    QVERIFY(window.isPolling());
    QCOMPARE(window.pos(), QPoint(256, 136));
    // Without motion reports the poll never rests.
    FakePointer plain;
    CursorOverlayWindow always(plain);
    always.startFollowing();
    for (int i = 0; i < 3 * idleTicksBeforeRest; ++i) always.pollPointer();
    QVERIFY(always.isPolling());
  }

  void startUp() {
    OverlayFixture f;
    f.start();
    QCOMPARE(f.window().windowTitle(), QString("Tappora Mouse Overlay"));
    QVERIFY(f.window().isVisible());
    QCOMPARE(f.window().size(), QSize(128, 128));
    QVERIFY(f.window().windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(f.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.window().windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.window().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(window_manager::captureExcluded(&f.window()));
    QCOMPARE(f.hook.initializeCalls, 1);
    QCOMPARE(f.hook.mouseListeners.size(), std::size_t(1));
    QVERIFY(f.messenger.handler());
    QCOMPARE(f.messenger.count("trigger_sync_settings"), 1);
    QCOMPARE(f.messenger.invocations[0].target, settingsWindowId);
    // The registered listener drives this window's click state.
    f.hook.push({MouseEvent::Kind::buttonDown, 0, 0, MouseButton::right});
    QCOMPARE(f.role->clickSignal.value(), true);
    f.timers.advance(300ms);
    QCOMPARE(f.role->clickSignal.value(), false);
    // A plain close request is refused.
    f.window().close();
    QVERIFY(f.window().isVisible());
  }

  void startUpWithoutHook() {
    OverlayFixture f;
    f.hook.initializeResult = false;
    StreamCapture console(std::cout);
    f.start();
    QVERIFY(f.window().isVisible());
    QCOMPARE(console.text().find("Failed to initialize listener backend\n") != std::string::npos, true);
    QCOMPARE(f.messenger.count("trigger_sync_settings"), 1);
  }

  // A good document replaces the settings with force and sets capture exclusion; a bad one
  // changes nothing and only prints a line.
  void receiveSyncSettings_data() {
    QTest::addColumn<QString>("arguments");  // JSON of the argument list; %1 is a good document
    QTest::addColumn<bool>("accepted");
    QTest::newRow("good") << "[%1]" << true;
    QTest::newRow("not a list") << "%1" << false;
    QTest::newRow("empty list") << "[]" << false;
    QTest::newRow("number") << "[5]" << false;
    const auto listOf = [](const char* text) { return QString::fromStdString(Json::array({text}).dump()); };
    QTest::newRow("not JSON") << listOf("{\"show_cursor\":") << false;
    QTest::newRow("wrong member type") << listOf("{\"show_cursor\":1}") << false;
    QTest::newRow("a list, not an object") << listOf("[1,2]") << false;
  }
  void receiveSyncSettings() {
    QFETCH(QString, arguments);
    QFETCH(bool, accepted);
    OverlayFixture f;
    f.start();
    CacheState next;
    next.cursor_theme = "CrossHair";
    next.windows_enable_screenshot = true;
    const QString good = QString::fromStdString(Json(next.toJson()).dump());
    int told = 0;
    f.cacheState.watch(nullptr, [&] { ++told; });
    StreamCapture console(std::cout);
    QVERIFY(f.messenger.deliver("receive_sync_settings", Json::parse(arguments.replace("%1", good).toStdString())));
    QCOMPARE(told, accepted ? 1 : 0);
    QCOMPARE(f.cacheState.value().cursor_theme, std::string(accepted ? "CrossHair" : "Default"));
    QCOMPARE(window_manager::captureExcluded(&f.window()), !accepted);
    QCOMPARE(console.text().empty(), accepted);
  }

  void receiveEqualSettingsStillNotifies() {
    OverlayFixture f;
    f.start();
    int told = 0;
    f.cacheState.watch(nullptr, [&] { ++told; });
    CacheState hidden;
    hidden.windows_enable_screenshot = false;
    QVERIFY(f.messenger.deliver("receive_sync_settings", Json::array({hidden.toJson()})));
    QVERIFY(f.messenger.deliver("receive_sync_settings", Json::array({hidden.toJson()})));
    QCOMPARE(told, 2);
    QVERIFY(window_manager::captureExcluded(&f.window()));
  }

  void exitApp() {
    OverlayFixture f;
    f.start();
    QVERIFY(f.messenger.deliver("focus"));  // not one of this window's names: ignored
    QVERIFY(f.window().isVisible());
    QCOMPARE(f.messenger.exitCount, 0);
    QVERIFY(f.messenger.deliver("exit_app"));
    QVERIFY(!f.window().isVisible());
    QCOMPARE(f.messenger.exitCount, 1);
  }
};

QTEST_MAIN(TestCursorOverlay)
#include "test_cursor_overlay.moc"
