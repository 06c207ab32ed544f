// Password fields end to end, on an X server, a session bus and an accessibility bus of the test's
// own: window 2 runs with the real input hook and the real privacy monitor beside a small program
// with a normal and a password field (accessibility on). Typing into the password field shows
// only the lock keycap on the band, in the key state and on the screen; the normal field shows the
// keys again.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <map>

#include "app/key_overlay_app.h"
#include "fake_messenger.h"
#include "fake_sound_handler.h"
#include "key_overlay/key_overlay_window.h"
#include "platform/dbus/desktop_privacy_monitor.h"
#include "private_session_bus.h"
#include "private_x_server.h"
#include "run_task.h"
#include "screenshot.h"
#include "xtest_driver.h"

namespace {

PrivateXServer* xServer = nullptr;
PrivateSessionBus* sessionBus = nullptr;

// The mean difference of two images of one size, per channel (0 to 255).
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    }
  return sum / (3.0 * a.width() * a.height());
}

}  // namespace

class TestPasswordFocus : public QObject {
  Q_OBJECT

  FakeMessenger messenger_{keyOverlayWindowId};
  WindowController controller_{keyOverlayWindowId};
  std::unique_ptr<InputHook> hook_;
  QtTimerSource timers_;
  FakeSoundHandler sounds_;
  Observable<CacheState> cacheState_{CacheState()};
  std::unique_ptr<DisplayService> displays_;
  DesktopPrivacyMonitor privacy_;
  std::unique_ptr<KeyOverlayRole> role_;
  XTestDriver pointer_;

  void xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
  }
  // Starts the form program and reads where its fields are.
  std::map<QString, QPoint> startForm(QProcess& form, const QString& program, QProcessEnvironment env) {
    form.setProcessEnvironment(env);
    form.setProcessChannelMode(QProcess::SeparateChannels);
    form.start(program, {});
    std::map<QString, QPoint> fields;
    (void)QTest::qWaitFor(
        [&] {
          while (form.canReadLine()) {
            const QStringList parts = QString::fromUtf8(form.readLine()).trimmed().split(' ');
            if (parts.size() == 3) fields[parts[0]] = QPoint(parts[1].toInt(), parts[2].toInt());
          }
          return fields.size() == 2 || form.state() == QProcess::NotRunning;
        },
        20000);
    return fields;
  }
  void clickAt(QPoint p) {
    pointer_.movePointer(p.x(), p.y());
    pointer_.click();
  }
  std::vector<Key> shownKeycaps() const {
    std::vector<Key> out;
    for (const auto& k : role_->window()->panel().keycaps()) out.push_back(k->logicalKey());
    return out;
  }
  // The first keycap slot of the band as the screen shows it (the whole screen is saved beside the
  // test as password-focus-<form>-<what>.png).
  QImage screenKeycap(const QString& what) {
    KeyOverlayApp& panel = role_->window()->panel();
    const QRect onPanel = panel.keycapRect(0).toAlignedRect().adjusted(2, 2, -2, -2);
    const QImage screen = screenshot(xServer->display());
    screen.save(
        QDir(QStringLiteral(TAPPORA_TEST_APP_DIR))
            .filePath(
                QStringLiteral("password-focus-%1-%2.png").arg(QString::fromLatin1(QTest::currentDataTag()), what)));
    return screen.copy(onPanel.translated(panel.mapToGlobal(QPoint(0, 0))));
  }
  // The same slot as it looks with the keycap of `key` in it.
  QImage expectedKeycap(Key key) {
    KeyOverlayApp& panel = role_->window()->panel();
    const QRect onPanel = panel.keycapRect(0).toAlignedRect().adjusted(2, 2, -2, -2);
    const CacheState& s = cacheState_.value();
    const auto cap = getThemeWidget(QString::fromStdString(s.keystroke_theme_name), key, s.keystroke_theme_scheme_name);
    QImage expected(panel.size(), QImage::Format_RGB32);
    expected.fill(toQColor(s.keystroke_theme_scheme_name.window));
    {
      QPainter p(&expected);
      cap->paint(p, panel.keycapRect(0).topLeft());
    }
    return expected.copy(onPanel);
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY(pointer_.isReady());
    hook_ = createInputHook();
    displays_ = createDisplayService();
    role_ = std::make_unique<KeyOverlayRole>(
        KeyOverlayRole::Deps{messenger_, controller_, *hook_, timers_, sounds_, cacheState_, *displays_, privacy_});
    QVERIFY(!runTask(role_->runKeyOverlayApp()).error);
    QTRY_VERIFY_WITH_TIMEOUT(privacy_.focusWatcher().listening(), 10000);
  }
  void cleanupTestCase() { role_.reset(); }

  void passwordField_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("Qt") << QStringLiteral(PASSWORD_FORM);
#ifdef PASSWORD_FORM_GTK
    QTest::newRow("GTK") << QStringLiteral(PASSWORD_FORM_GTK);
#endif
  }
  void passwordField() {
    QFETCH(QString, program);
    QProcessEnvironment env = sessionBus->environment(QString::fromStdString(xServer->display()));
    // Qt applications report to the accessibility bus when asked to; GTK ones always do.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    env.remove(QStringLiteral("NO_AT_BRIDGE"));
    QProcess form;
    const auto fields = startForm(form, program, env);
    QCOMPARE(fields.size(), std::size_t{2});
    KeyState& state = role_->keyState();

    // Into the password field: private once the application has said what has the focus.
    clickAt(fields.at("password"));
    QTRY_VERIFY_WITH_TIMEOUT(privacy_.isPrivate(), 10000);
    xdotool({"keydown", "s"});
    QTRY_VERIFY(!shownKeycaps().empty());
    QVERIFY(shownKeycaps() == std::vector<Key>{privacyLockKey});
    QVERIFY(state.keySignal.value().empty());
    QTest::qWait(300);  // the lock has grown to full size
    {
      const QImage screen = screenKeycap(QStringLiteral("password"));
      const double lock = meanDifference(screen, expectedKeycap(privacyLockKey));
      const double letter = meanDifference(screen, expectedKeycap(KeyCode::KeyS));
      QVERIFY2(lock < 4 && letter > 4 * lock + 1, qPrintable(QStringLiteral("%1 %2").arg(lock).arg(letter)));
    }
    xdotool({"keyup", "s"});
    xdotool({"type", "--delay", "30", "cret"});
    QVERIFY(state.keySignal.value().empty());
    QVERIFY(sounds_.plays.empty());
    QTRY_VERIFY_WITH_TIMEOUT(shownKeycaps().empty(), 5000);

    // Back to the normal field: the keys show again.
    clickAt(fields.at("normal"));
    QTRY_VERIFY_WITH_TIMEOUT(!privacy_.isPrivate(), 10000);
    xdotool({"keydown", "a"});
    QTRY_VERIFY(state.keySignal.value().contains(KeyCode::KeyA));
    QTRY_VERIFY(shownKeycaps() == std::vector<Key>{KeyCode::KeyA});
    QTest::qWait(300);
    {
      const double letter = meanDifference(screenKeycap(QStringLiteral("normal")), expectedKeycap(KeyCode::KeyA));
      QVERIFY2(letter < 4, qPrintable(QString::number(letter)));
    }
    xdotool({"keyup", "a"});
    QCOMPARE(sounds_.plays.size(), std::size_t{1});
    sounds_.plays.clear();

    // The application goes away while its password field has the focus: public again.
    clickAt(fields.at("password"));
    QTRY_VERIFY_WITH_TIMEOUT(privacy_.isPrivate(), 10000);
    form.terminate();
    QVERIFY(form.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!privacy_.isPrivate(), 10000);
  }
};

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  PrivateSessionBus bus;
  bus.startAndExport();
  qunsetenv("AT_SPI_BUS_ADDRESS");
  if (!bus.startAccessibilityBus(QString::fromStdString(server.display()))) {
    std::fprintf(stderr, "The accessibility bus could not be started\n");
    return 1;
  }
  xServer = &server;
  sessionBus = &bus;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  TestPasswordFocus test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_password_focus_x11.moc"
