// Passwords end to end, on an X server, a session bus and an accessibility bus of the test's own,
// set up as a default desktop (accessibility off at first): window 2 runs with the real input hook
// and the real privacy monitor beside real programs: small GTK 3 and Qt 6 forms with a normal and a
// password field, xterm at `read -s` and at its shell prompt, ssh-askpass. Wherever a password is
// typed the band shows the same lock keycap for every key; elsewhere it tells keys apart.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <xcb/xcb.h>
#include <map>

#include "app/key_overlay_app.h"
#include "fake_messenger.h"
#include "fake_sound_handler.h"
#include "key_overlay/key_overlay_window.h"
#include "platform/dbus/desktop_privacy_monitor.h"
#include "platform/linux/terminal_prompt.h"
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

// IsEnabled of the session's accessibility switch.
bool accessibilityEnabled() {
  QDBusMessage get =
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// The pseudo-terminals this process holds open.
QStringList heldTerminals() {
  QStringList held;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
    if (const QString target = QFile::symLinkTarget(fds.filePath(fd)); target.startsWith("/dev/pts/")) held << target;
  return held;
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
  std::unique_ptr<DesktopPrivacyMonitor> privacy_ = std::make_unique<DesktopPrivacyMonitor>();
  std::unique_ptr<KeyOverlayRole> role_;
  XTestDriver pointer_;

  void xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
  }
  // Starts the form program and reads where its fields are.
  QProcessEnvironment clientEnvironment() const {
    QProcessEnvironment env = sessionBus->environment(QString::fromStdString(xServer->display()));
    // Nothing asks Qt to report to the accessibility bus but the desktop's own switch.
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    env.remove(QStringLiteral("NO_AT_BRIDGE"));
    return env;
  }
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

  QString passwordFormGtk() const {
#ifdef PASSWORD_FORM_GTK
    return QStringLiteral(PASSWORD_FORM_GTK);
#else
    return {};
#endif
  }
  // Gives the keyboard focus to the first shown window that xdotool finds by `what` ("--pid N",
  // "--class C"), as a window manager gives it to a new window.
  void focusWindow(const QStringList& what) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), QStringList{"search", "--sync", "--onlyvisible"} + what);
    QVERIFY(search.waitForFinished(20000));
    const QString window = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    QVERIFY2(!window.isEmpty(), "no window");
    xdotool({"windowfocus", "--sync", window});
  }
  void waitForEmptyBand() { QTRY_VERIFY_WITH_TIMEOUT(shownKeycaps().empty(), 5000); }
  // The band's first keycap, as the screen shows it, while `key` is held down.
  void bandWith(const QString& key, QImage& shown) {
    xdotool({"keydown", key});
    QTRY_VERIFY_WITH_TIMEOUT(!shownKeycaps().empty(), 5000);
    QTest::qWait(300);  // the keycap has grown to full size
    shown = screenKeycap(key);
    xdotool({"keyup", key});
    waitForEmptyBand();
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY(pointer_.isReady());
    QVERIFY(!accessibilityEnabled());  // as on a desktop without a screen reader
    hook_ = createInputHook();
    displays_ = createDisplayService();
    role_ = std::make_unique<KeyOverlayRole>(
        KeyOverlayRole::Deps{messenger_, controller_, *hook_, timers_, sounds_, cacheState_, *displays_, *privacy_});
    QVERIFY(!runTask(role_->runKeyOverlayApp()).error);
    QTRY_VERIFY_WITH_TIMEOUT(privacy_->focusWatcher().listening(), 10000);
    // The privacy setting is on by default: Tappora switches the desktop's accessibility on.
    QTRY_VERIFY_WITH_TIMEOUT(privacy_->accessibilitySwitch().switchedOn(), 10000);
    QVERIFY(accessibilityEnabled());
  }
  void cleanupTestCase() {
    role_.reset();
    // What Tappora switched on goes back off with it.
    privacy_.reset();
    QVERIFY(!accessibilityEnabled());
  }

  void passwordField_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("Qt") << QStringLiteral(PASSWORD_FORM);
#ifdef PASSWORD_FORM_GTK
    QTest::newRow("GTK") << QStringLiteral(PASSWORD_FORM_GTK);
#endif
  }
  void passwordField() {
    QFETCH(QString, program);
    QProcess form;
    const auto fields = startForm(form, program, clientEnvironment());
    QCOMPARE(fields.size(), std::size_t{2});
    KeyState& state = role_->keyState();

    // Into the password field: private once the application has said what has the focus.
    clickAt(fields.at("password"));
    QTRY_VERIFY_WITH_TIMEOUT(privacy_->isPrivate(), 10000);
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
    // One and the same sound for every private key.
    QTRY_COMPARE(sounds_.plays.size(), std::size_t{5});
    QVERIFY(std::all_of(sounds_.plays.begin(), sounds_.plays.end(), [](Key k) { return k == privateKeySound; }));
    sounds_.plays.clear();
    QTRY_VERIFY_WITH_TIMEOUT(shownKeycaps().empty(), 5000);

    // Back to the normal field: the keys show again.
    clickAt(fields.at("normal"));
    QTRY_VERIFY_WITH_TIMEOUT(!privacy_->isPrivate(), 10000);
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
    QTRY_VERIFY_WITH_TIMEOUT(privacy_->isPrivate(), 10000);
    form.terminate();
    QVERIFY(form.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!privacy_->isPrivate(), 10000);
  }

  // Wherever a password is typed the band looks the same for two different keys (and each sounds
  // the same); wherever ordinary text is typed it tells them apart.
  void bandTellsKeysApart_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("GTK 3 password field") << "gtk password" << true;
    QTest::newRow("GTK 3 text field") << "gtk normal" << false;
    QTest::newRow("Qt 6 password field") << "qt password" << true;
    QTest::newRow("Qt 6 text field") << "qt normal" << false;
    QTest::newRow("xterm at read -s") << "xterm read" << true;
    QTest::newRow("xterm at its shell prompt") << "xterm shell" << false;
    QTest::newRow("ssh-askpass") << "askpass" << true;
  }
  void bandTellsKeysApart() {
    QFETCH(QString, place);
    QFETCH(bool, hidden);
    const QString program = place.section(' ', 0, 0);
    const QString where = place.section(' ', 1);
    const QStringList heldBefore = heldTerminals();
    QProcess client;
    client.setProcessEnvironment(clientEnvironment());
    if (program == "gtk" || program == "qt") {
#ifndef PASSWORD_FORM_GTK
      if (program == "gtk") QSKIP("The GTK form was not built (no GTK 3 development files)");
#endif
      const auto fields =
          startForm(client, program == "qt" ? QStringLiteral(PASSWORD_FORM) : passwordFormGtk(), clientEnvironment());
      QCOMPARE(fields.size(), std::size_t{2});
      clickAt(fields.at(where));
      QTRY_COMPARE_WITH_TIMEOUT(privacy_->isPrivate(), hidden, 10000);
    } else if (program == "xterm") {
      client.start(QStringLiteral("xterm"), {"-geometry", "60x8+0+700", "-e", "bash", "--norc", "--noprofile"});
      QVERIFY(client.waitForStarted());
      const auto pid = static_cast<pid_t>(client.processId());
      focusWindow({"--pid", QString::number(pid)});
      // The shell has started on the terminal.
      TerminalPromptProbe probe;
      QTRY_VERIFY_WITH_TIMEOUT([&] { return !probe.atPasswordPrompt(pid) && probe.terminalCount() == 1; }(), 10000);
      QTest::qWait(500);
      if (where == "read") {
        xdotool({"type", "--delay", "30", "read -s p"});
        xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!shownKeycaps().empty(), 5000);  // the command's keys have arrived
        QTRY_VERIFY_WITH_TIMEOUT(probe.atPasswordPrompt(pid), 10000);
      }
      waitForEmptyBand();
    } else {
      client.start(QStringLiteral("ssh-askpass"), {QStringLiteral("Passphrase for the test key:")});
      QVERIFY(client.waitForStarted());
      // It grabs the keyboard and says neither its process nor what has its focus: its class tells.
      focusWindow({"--class", "SshAskpass"});
    }
    sounds_.plays.clear();

    QImage first, second;
    bandWith("s", first);
    bandWith("k", second);
    QVERIFY(!first.isNull() && !second.isNull());
    const double difference = meanDifference(first, second);
    QStringList sounds;
    for (Key k : sounds_.plays) sounds << QString::fromStdString(keyName(k));
    const QString detail =
        QStringLiteral("%1: difference %2, sounds %3").arg(place).arg(difference).arg(sounds.join(' '));
    if (hidden) {
      QVERIFY2(difference < 0.5, qPrintable(detail));
      QVERIFY2(sounds_.plays == (std::vector<Key>{privateKeySound, privateKeySound}), qPrintable(detail));
    } else {
      QVERIFY2(difference > 4, qPrintable(detail));
      QVERIFY2(sounds_.plays == (std::vector<Key>{KeyCode::KeyS, KeyCode::KeyK}), qPrintable(detail));
    }
    if (program == "xterm") {
      // The terminal read at each key is let go of soon after the last one, so that the terminal
      // sees its shell end.
      QTRY_COMPARE_WITH_TIMEOUT(heldTerminals(), heldBefore, 5000);
    }
    client.kill();
    client.waitForFinished(5000);
  }

  // Tappora started while a password field already has the focus: private before any focus change.
  void focusAtStart() {
#ifndef PASSWORD_FORM_GTK
    QSKIP("The GTK form was not built (no GTK 3 development files)");
#endif
    QProcess form;
    const auto fields = startForm(form, passwordFormGtk(), clientEnvironment());
    QCOMPARE(fields.size(), std::size_t{2});
    clickAt(fields.at("password"));
    QTRY_VERIFY_WITH_TIMEOUT(privacy_->isPrivate(), 10000);  // the application has said it

    DesktopPrivacyMonitor later;
    later.start();
    QTRY_VERIFY_WITH_TIMEOUT(later.isPrivate(), 10000);
    form.kill();
    form.waitForFinished(5000);
  }

  // The focused window is followed by what the X server tells about it: right after the focus has
  // moved, or the window has gone, the next question already has the new answer, and while nothing
  // moved no question goes to the server. With and without a window manager.
  void focusIsFollowedByEvents_data() {
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
  }
  void focusIsFollowedByEvents() {
    QFETCH(bool, windowManager);
    QProcess openbox;
    if (windowManager) {
      openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
      QVERIFY(openbox.waitForStarted());
      QTest::qWait(1000);
    }
    const QString giveFocus = windowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus");
    QWidget first, second;
    for (QWidget* w : {&first, &second}) {
      w->resize(200, 100);
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    X11FocusedWindow focus;
    for (QWidget* w : {&first, &second, &first}) {
      xdotool({giveFocus, QStringLiteral("--sync"), QString::number(w->winId())});
      QCOMPARE(focus.current().window, static_cast<std::uint32_t>(w->winId()));
      QVERIFY(focus.watching());
      QCOMPARE(focus.current().pid, ::getpid());
    }
    first.hide();
    QTRY_VERIFY(!first.isVisible());
    QTRY_VERIFY(focus.current().window != static_cast<std::uint32_t>(first.winId()));
    second.hide();
    if (windowManager) {
      openbox.terminate();
      QVERIFY(openbox.waitForFinished(5000));
    }
  }

  // With no window manager the keys go to the window under the pointer. Moving the pointer out of
  // the watched window, or a window coming up under the pointer, is heard as events; otherwise no
  // key asks the server.
  void pointerFocusIsFollowedByEvents() {
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QWidget left, right, above;
    const std::pair<QWidget*, QPoint> places[] = {{&left, {0, 300}}, {&right, {400, 300}}, {&above, {0, 300}}};
    for (const auto& [w, at] : places) {
      w->setGeometry(QRect(at, QSize(200, 100)));
      if (w == &above) continue;
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    const auto windowOf = [](const QWidget& w) { return static_cast<std::uint32_t>(w.winId()); };
    const auto pointTo = [this](int x, int y) {
      xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)});
    };
    X11FocusedWindow focus;
    pointTo(100, 350);
    QCOMPARE(focus.current().window, windowOf(left));
    QVERIFY(focus.watching());
    pointTo(500, 350);
    QTRY_COMPARE(focus.current().window, windowOf(right));
    QVERIFY(focus.watching());
    pointTo(100, 350);
    QTRY_COMPARE(focus.current().window, windowOf(left));
    above.show();
    QVERIFY(QTest::qWaitForWindowExposed(&above));
    QTRY_COMPARE(focus.current().window, windowOf(above));
    pointTo(700, 100);  // over the root: no window has the keys
    QTRY_COMPARE(focus.current().window, 0u);
    QVERIFY(!focus.watching());
  }
};

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport();
  PrivateSessionBus bus;
  bus.startAccessibleAndExport(QString::fromStdString(server.display()));
  xServer = &server;
  sessionBus = &bus;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  TestPasswordFocus test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_password_focus_x11.moc"
