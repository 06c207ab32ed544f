#include "platform/dbus/atspi_focus_watcher.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "core/log.h"

namespace {

constexpr const char* registryService = "org.a11y.atspi.Registry";
constexpr const char* registryPath = "/org/a11y/atspi/registry";
constexpr const char* registryInterface = "org.a11y.atspi.Registry";
// How long an application may take to say what it focused. A focus change reaches us long before
// the user's next key; this only bounds a hung application.
constexpr int roleTimeoutMs = 1000;

// Events that applications send only when someone has registered for them.
constexpr const char* watchedEvents[] = {"object:state-changed:focused", "window:deactivate"};

}  // namespace

AtspiFocusWatcher::AtspiFocusWatcher(QObject* parent) : QObject(parent) {}

AtspiFocusWatcher::~AtspiFocusWatcher() {
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void AtspiFocusWatcher::start() {
  // A session that names the accessibility bus directly (as the launcher's children see it).
  const QString direct = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
  if (!direct.isEmpty()) {
    connectTo(direct);
    return;
  }
  QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) {
    logLine("No session bus: keys typed into password fields cannot be told apart and are shown");
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QString> reply = *w;
    if (reply.isError() || reply.value().isEmpty()) {
      logLine("No accessibility bus: keys typed into password fields cannot be told apart and are shown");
      return;
    }
    connectTo(reply.value());
  });
}

void AtspiFocusWatcher::connectTo(const QString& address) {
  connectionName_ = QStringLiteral("tappora-accessibility-%1").arg(reinterpret_cast<quintptr>(this));
  QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
  if (!bus.isConnected()) {
    logLine(
        "The accessibility bus does not answer: keys typed into password fields cannot be told apart and are "
        "shown");
    return;
  }
  // Qt's D-Bus module connects signals by signature text only.
  bus.connect({}, {}, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), this,
              SLOT(onStateChanged(QDBusMessage)));
  bus.connect({}, {}, QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Deactivate"), this,
              SLOT(onWindowDeactivated(QDBusMessage)));
  bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
              SLOT(onNameOwnerChanged(QString, QString, QString)));
  for (const char* event : watchedEvents) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(registryService), QString::fromLatin1(registryPath),
                                       QString::fromLatin1(registryInterface), QStringLiteral("RegisterEvent"));
    call << QString::fromLatin1(event) << QStringList() << QString();
    bus.asyncCall(call);
  }
  listening_ = true;
  emit listeningChanged();
}

void AtspiFocusWatcher::onStateChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() < 2 || args[0].toString() != QLatin1String("focused")) return;
  const bool gained = args[1].toInt() != 0;
  if (gained) {
    setFocus(message.service(), message.path());
  } else if (message.service() == focusSender_ && message.path() == focusPath_) {
    setFocus({}, {});
  }
}

void AtspiFocusWatcher::onWindowDeactivated(const QDBusMessage& message) {
  // The application that held the focus lost it to one that may not report its own.
  if (message.service() == focusSender_) setFocus({}, {});
}

void AtspiFocusWatcher::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  if (newOwner.isEmpty() && name == focusSender_) setFocus({}, {});
}

void AtspiFocusWatcher::setFocus(const QString& sender, const QString& path) {
  focusSender_ = sender;
  focusPath_ = path;
  const quint64 serial = ++focusSerial_;
  if (sender.isEmpty()) {
    setPasswordFocused(false);
    return;
  }
  // Until the application answers, the previous decision holds: leaving a password field keeps
  // hiding for the moment it takes, entering one starts hiding with the answer.
  QDBusMessage call = QDBusMessage::createMethodCall(sender, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                                     QStringLiteral("GetRole"));
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(connectionName_).asyncCall(call, roleTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (serial != focusSerial_) return;  // the focus moved on meanwhile
    const QDBusPendingReply<uint> reply = *w;
    setPasswordFocused(!reply.isError() && reply.value() == passwordTextRole);
  });
}

void AtspiFocusWatcher::setPasswordFocused(bool focused) {
  if (focused == passwordFocused_) return;
  passwordFocused_ = focused;
  emit passwordFocusedChanged(focused);
}
