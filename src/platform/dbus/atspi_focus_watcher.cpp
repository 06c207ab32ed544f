#include "platform/dbus/atspi_focus_watcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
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

// The start-up search for the focused object: how far it goes, and the state bits it reads.
constexpr int maxVisited = 4000;
constexpr int maxDepth = 40;
constexpr int stateFocused = 12;
constexpr int stateShowing = 25;

// The objects of an a(so) reply: bus name and path of each.
QList<std::pair<QString, QString>> objectList(const QDBusMessage& reply) {
  QList<std::pair<QString, QString>> out;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
  const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
  array.beginArray();
  while (!array.atEnd()) {
    QString service;
    QDBusObjectPath path;
    array.beginStructure();
    array >> service >> path;
    array.endStructure();
    out.append({service, path.path()});
  }
  array.endArray();
  return out;
}

bool hasState(const QDBusMessage& reply, int state) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
  QList<uint> words;
  array >> words;
  return state / 32 < words.size() && (words[state / 32] >> (state % 32)) & 1u;
}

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
  findFocus();
}

QDBusConnection AtspiFocusWatcher::bus() const { return QDBusConnection(connectionName_); }

void AtspiFocusWatcher::findFocus() {
  visited_ = 0;
  visit(QString::fromLatin1(registryService), QStringLiteral("/org/a11y/atspi/accessible/root"), -1, focusSerial_);
}

// Depth -1 is the desktop, 0 an application, 1 its windows. Hidden objects are not entered: the
// focus is on a shown one.
void AtspiFocusWatcher::visit(const QString& service, const QString& path, int depth, quint64 serial) {
  const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
  const auto children = [this, serial, depth](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (serial != focusSerial_) return;  // the focus was reported meanwhile
    for (const auto& [childService, childPath] : objectList(w->reply()))
      if (++visited_ <= maxVisited) visit(childService, childPath, depth + 1, serial);
  };
  const auto childrenOf = [this, service, path, accessible, children] {
    auto* w = new QDBusPendingCallWatcher(
        bus().asyncCall(QDBusMessage::createMethodCall(service, path, accessible, QStringLiteral("GetChildren")),
                        roleTimeoutMs),
        this);
    connect(w, &QDBusPendingCallWatcher::finished, this, children);
  };
  if (depth <= 0) {
    childrenOf();
    return;
  }
  if (depth > maxDepth) return;
  auto* w = new QDBusPendingCallWatcher(
      bus().asyncCall(QDBusMessage::createMethodCall(service, path, accessible, QStringLiteral("GetState")),
                      roleTimeoutMs),
      this);
  connect(w, &QDBusPendingCallWatcher::finished, this,
          [this, serial, service, path, childrenOf](QDBusPendingCallWatcher* state) {
            state->deleteLater();
            if (serial != focusSerial_) return;
            const QDBusMessage reply = state->reply();
            if (hasState(reply, stateFocused))
              setFocus(service, path);
            else if (hasState(reply, stateShowing))
              childrenOf();
          });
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
  auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, roleTimeoutMs), this);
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
