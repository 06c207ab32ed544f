// The settings window as a screen reader meets it: on an X server, a session bus and an
// accessibility bus of the test's own, the window of the real application (built over fakes)
// is read through AT-SPI, the way Orca reads it. One control of each kind (switch, check box,
// slider, sidebar entry, tile, button) is found by role and name in the accessibility tree, its
// state or value read, changed through AT-SPI itself (an action, a value), and read again; its
// place on the screen is the one the X server gives, whatever the scale factor (the test runs
// twice, the second time with QT_SCALE_FACTOR=2).

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "private_session_bus.h"
#include "private_x_server.h"
#include "run_task.h"
#include "settings/widgets/sidebar_item.h"
#include "window_zero_fakes.h"

namespace {

// AT-SPI states, as the bus numbers them.
enum AtspiState : uint {
  checked = 4,
  collapsed = 5,
  expandable = 9,
  expanded = 10,
  focusable = 11,
  selected = 23,
  showing = 25,
  checkable = 41
};

struct Node {
  QString service;
  QString path;
};

// A client of the accessibility bus. Every call waits for its answer with the event loop running:
// the application that answers is this very process.
class Atspi {
 public:
  explicit Atspi(QDBusConnection bus) : bus_(std::move(bus)) {}

  QDBusMessage call(const Node& node, const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(args);
    QDBusPendingCallWatcher watcher(bus_.asyncCall(message, 10000));
    if (!watcher.isFinished()) {
      QEventLoop loop;
      QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
      loop.exec();  // the call gives up after 10 s itself
    }
    return watcher.reply();
  }
  QVariant property(const Node& node, const QString& interface, const QString& name) {
    const QDBusMessage reply =
        call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
  }
  void setProperty(const Node& node, const QString& interface, const QString& name, const QVariant& value) {
    call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {interface, name, QVariant::fromValue(QDBusVariant(value))});
  }

  QList<Node> children(const Node& node) {
    const QDBusMessage reply = call(node, accessible, QStringLiteral("GetChildren"));
    QList<Node> out;
    if (reply.arguments().isEmpty()) return out;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QString service;
      QDBusObjectPath path;
      arg.beginStructure();
      arg >> service >> path;
      arg.endStructure();
      out.append({service, path.path()});
    }
    arg.endArray();
    return out;
  }
  QString name(const Node& node) { return property(node, accessible, QStringLiteral("Name")).toString(); }
  QString role(const Node& node) {
    const QDBusMessage reply = call(node, accessible, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
  }
  QSet<uint> states(const Node& node) {
    const QDBusMessage reply = call(node, accessible, QStringLiteral("GetState"));
    QSet<uint> out;
    if (reply.arguments().isEmpty()) return out;
    const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().first());
    for (int w = 0; w < words.size(); ++w)
      for (uint bit = 0; bit < 32; ++bit)
        if (words[w] & (1u << bit)) out.insert(uint(w) * 32 + bit);
    return out;
  }
  QStringList actions(const Node& node) {
    QStringList out;
    const int count = property(node, action, QStringLiteral("NActions")).toInt();
    for (int i = 0; i < count; ++i) {
      const QDBusMessage reply = call(node, action, QStringLiteral("GetName"), {i});
      out << (reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString());
    }
    return out;
  }
  bool doAction(const Node& node, const QString& name) {
    const qsizetype index = actions(node).indexOf(name);
    if (index < 0) return false;
    const QDBusMessage reply = call(node, action, QStringLiteral("DoAction"), {int(index)});
    return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
  }
  double value(const Node& node, const char* which) {
    return property(node, QStringLiteral("org.a11y.atspi.Value"), QString::fromLatin1(which)).toDouble();
  }
  // On the screen, in the screen's pixels.
  QRect extents(const Node& node) {
    const QDBusMessage reply =
        call(node, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {uint(0)});
    if (reply.arguments().isEmpty()) return {};
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return {x, y, w, h};
  }

  // This process's application on the bus.
  std::optional<Node> application() {
    const Node registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    for (const Node& app : children(registry)) {
      const QDBusMessage pid =
          call({QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {app.service});
      if (!pid.arguments().isEmpty() && pid.arguments().first().toLongLong() == QCoreApplication::applicationPid())
        return app;
    }
    return std::nullopt;
  }
  // The first showing element under `root`, depth first, with this role and name.
  std::optional<Node> find(const Node& root, const QString& roleName, const QString& wanted) {
    for (const Node& child : children(root)) {
      if (role(child) == roleName && name(child) == wanted && states(child).contains(showing)) return child;
      if (auto found = find(child, roleName, wanted)) return found;
    }
    return std::nullopt;
  }

 private:
  const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
  const QString action = QStringLiteral("org.a11y.atspi.Action");
  QDBusConnection bus_;
};

QDBusConnection accessibilityBus() {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
  return QDBusConnection::connectToBus(reply.arguments().value(0).toString(), QStringLiteral("test-atspi-client"));
}

// Where the X server has put the top left corner of window `id`.
QPoint placeOnScreen(WId id) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
  info.waitForFinished(10000);
  const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
  auto number = [&](const char* label) {
    return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"))
        .match(out)
        .captured(1)
        .toInt();
  };
  return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
}

}  // namespace

class TestSettingsAccessibility : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  WindowZeroFakes fakes_;
  std::unique_ptr<SettingsApp> app_;
  std::unique_ptr<Atspi> atspi_;
  Node window_;

  SettingsPage* host() const { return app_->window()->pageHost(); }
  // The control of the page shown, read afresh (pages are rebuilt).
  Node control(const QString& role, const QString& name) {
    std::optional<Node> found;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((found = atspi_->find(window_, role, name)).has_value(), 10000); }();
    if (!found) qWarning("no %s named %s", qPrintable(role), qPrintable(name));
    return found.value_or(Node{});
  }
  // A widget's rectangle in the screen's pixels, from the X server's place of the window.
  QRect onScreen(const QWidget* widget) const {
    const QWidget* window = widget->window();
    const qreal ratio = window->devicePixelRatioF();
    const QPoint origin = placeOnScreen(window->winId());
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return QRectF(QPointF(origin) + QPointF(at) * ratio, QSizeF(widget->size()) * ratio).toAlignedRect();
  }
  void checkPlace(const Node& node, const QWidget* widget) {
    const QRect got = atspi_->extents(node);
    const QRect want = onScreen(widget);
    QVERIFY2((got.topLeft() - want.topLeft()).manhattanLength() <= 2 && std::abs(got.width() - want.width()) <= 2 &&
                 std::abs(got.height() - want.height()) <= 2,
             qPrintable(QStringLiteral("%1,%2 %3x%4 instead of %5,%6 %7x%8")
                            .arg(got.x())
                            .arg(got.y())
                            .arg(got.width())
                            .arg(got.height())
                            .arg(want.x())
                            .arg(want.y())
                            .arg(want.width())
                            .arg(want.height())));
  }
  QWidget* widget(const char* objectName) const { return host()->currentPage()->findChild<QWidget*>(objectName); }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    app_ = std::make_unique<SettingsApp>(fakes_.deps(dir_.path(), {}));  // no release feed
    QVERIFY(!runTask(app_->runSettingsApp()).error);
    QVERIFY(QTest::qWaitForWindowExposed(app_->window()));
    atspi_ = std::make_unique<Atspi>(accessibilityBus());
    std::optional<Node> application;
    QTRY_VERIFY_WITH_TIMEOUT((application = atspi_->application()).has_value(), 20000);
    std::optional<Node> window;
    for (const Node& child : atspi_->children(*application))
      if (atspi_->name(child) == "Tappora") window = child;
    QVERIFY(window);
    QCOMPARE(atspi_->role(*window), QString("frame"));
    window_ = *window;
  }

  // The General page's first switch: a check box, checked as the setting is on; toggled from the
  // bus, it writes the setting and shows it off.
  void switchIsACheckBoxThatToggles() {
    host()->select(0);
    const Node toggle = control("check box", "Keystroke");
    QVERIFY(atspi_->states(toggle).contains(checked));
    QVERIFY(atspi_->states(toggle).contains(focusable));
    checkPlace(toggle, widget("show_keystrokes"));
    QVERIFY(atspi_->doAction(toggle, "Toggle"));
    QTRY_VERIFY(!fakes_.cacheState.value().show_keystrokes);
    QTRY_VERIFY(!atspi_->states(control("check box", "Keystroke")).contains(checked));
  }

  void checkBoxIsACheckBoxThatToggles() {
    host()->select(0);
    const Node box = control("check box", "Enable shortcut");
    QVERIFY(atspi_->states(box).contains(checked));
    QVERIFY(atspi_->doAction(box, "Toggle"));
    QTRY_VERIFY(!fakes_.cacheState.value().show_keystrokes_shortcut);
    QTRY_VERIFY(!atspi_->states(control("check box", "Enable shortcut")).contains(checked));
  }

  // The volume: a slider with its value, range and step as reals; a value set from the bus is
  // written rounded, and read back as written.
  void sliderHasItsValueAndTakesOne() {
    host()->select(0);
    const Node slider = control("slider", "Volume");
    QCOMPARE(atspi_->value(slider, "CurrentValue"), 1.0);
    QCOMPARE(atspi_->value(slider, "MinimumValue"), 0.0);
    QCOMPARE(atspi_->value(slider, "MaximumValue"), 10.0);
    QCOMPARE(atspi_->value(slider, "MinimumIncrement"), 0.5);
    checkPlace(slider, widget("sound_volume"));
    atspi_->setProperty(slider, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"), 3.14);
    QTRY_COMPARE(fakes_.cacheState.value().sound_volume, 3.1);
    QTRY_COMPARE(atspi_->value(control("slider", "Volume"), "CurrentValue"), 3.1);
  }

  // The sidebar entries are page tabs; the selected one is selected, and pressing another selects it.
  void sidebarEntriesArePageTabs() {
    host()->select(0);
    const Node general = control("page tab", "General");
    const Node cursor = control("page tab", "Cursor");
    QVERIFY(atspi_->states(general).contains(selected));
    QVERIFY(!atspi_->states(cursor).contains(selected));
    checkPlace(cursor, host()->entryItem(2));
    QVERIFY(atspi_->doAction(cursor, "Press"));
    QTRY_COMPARE(host()->selectedIndex(), 2);
    QTRY_VERIFY(atspi_->states(control("page tab", "Cursor")).contains(selected));
    QVERIFY(!atspi_->states(control("page tab", "General")).contains(selected));
  }

  // The cursor themes are radio buttons; the theme in force is checked, and pressing another one
  // chooses it.
  void tilesAreRadioButtons() {
    host()->select(2);
    const Node current = control("radio button", "Default");
    QVERIFY(atspi_->states(current).contains(checked));
    const Node other = control("radio button", "Filled");
    QVERIFY(!atspi_->states(other).contains(checked));
    QVERIFY(atspi_->doAction(other, "Press"));
    QTRY_COMPARE(fakes_.cacheState.value().cursor_theme, std::string("Filled"));
    QTRY_VERIFY(atspi_->states(control("radio button", "Filled")).contains(checked));
    QVERIFY(!atspi_->states(control("radio button", "Default")).contains(checked));
  }

  // "Advanced" is a push button that expands its panel: collapsed, then pressed, expanded.
  void buttonPressesAndExpands() {
    host()->select(1);
    const Node advanced = control("push button", "Advanced");
    QVERIFY(atspi_->actions(advanced).contains("Press"));
    QVERIFY(atspi_->states(advanced).contains(expandable));
    QVERIFY(atspi_->states(advanced).contains(collapsed));
    QVERIFY(!atspi_->states(advanced).contains(expanded));
    QVERIFY(atspi_->doAction(advanced, "Press"));
    QTRY_VERIFY(atspi_->states(control("push button", "Advanced")).contains(expanded));
    QVERIFY(control("push button", "Window Background colour").path.size() > 0);
  }

  // "Check for Updates" is a push button that opens its dialog.
  void actionTileIsAPushButton() {
    host()->select(0);
    const Node updates = control("push button", "Check for Updates");
    QVERIFY(atspi_->doAction(updates, "Press"));
    QTRY_VERIFY(app_->window()->findChild<QWidget*>("checkUpdateDialog"));
    const Node cancel = control("push button", "Cancel");
    QVERIFY(atspi_->doAction(cancel, "Press"));
    QTRY_VERIFY(!app_->window()->findChild<QWidget*>("checkUpdateDialog"));
  }
};

int main(int argc, char** argv) {
  PrivateXServer server;
  server.startAndExport("2200x1600x24");  // the window at twice its size fits
  PrivateSessionBus bus;
  bus.startAccessibleAndExport(QString::fromStdString(server.display()));
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  QApplication app(argc, argv);
  TestSettingsAccessibility test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_settings_accessibility.moc"
