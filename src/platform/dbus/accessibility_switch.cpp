#include "platform/dbus/accessibility_switch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "core/log.h"

namespace {

const QString launcherService = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int endTimeoutMs = 500;

QDBusMessage setEnabledCall(bool on) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(launcherService, launcherPath, propertiesInterface, QStringLiteral("Set"));
  call << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
  return call;
}

}  // namespace

AccessibilitySwitch::AccessibilitySwitch(QObject* parent) : QObject(parent) {}

AccessibilitySwitch::~AccessibilitySwitch() {
  if (switchedOn_) QDBusConnection::sessionBus().call(setEnabledCall(false), QDBus::Block, endTimeoutMs);
}

void AccessibilitySwitch::setWanted(bool wanted) {
  if (wanted == wanted_) return;
  wanted_ = wanted;
  ++serial_;
  if (wanted) {
    turnOnIfOff();
  } else if (switchedOn_) {
    QDBusConnection::sessionBus().asyncCall(setEnabledCall(false));
    setSwitchedOn(false);
  }
}

void AccessibilitySwitch::turnOnIfOff() {
  QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) return;
  QDBusMessage get =
      QDBusMessage::createMethodCall(launcherService, launcherPath, propertiesInterface, QStringLiteral("Get"));
  get << statusInterface << QStringLiteral("IsEnabled");
  auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(get), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial = serial_](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (serial != serial_) return;  // no longer wanted meanwhile
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (reply.isError() || reply.value().variant().toBool()) return;  // no launcher, or on already
    auto* set = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(setEnabledCall(true)), this);
    connect(set, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher* s) {
      s->deleteLater();
      if (s->isError()) {
        logLine(
            "The session's accessibility could not be switched on: Qt programs and browsers do not say "
            "when a password field has the focus");
        return;
      }
      if (serial == serial_) {
        setSwitchedOn(true);
      } else {
        QDBusConnection::sessionBus().asyncCall(setEnabledCall(false));  // unwanted while it was switching
      }
    });
  });
}

void AccessibilitySwitch::setSwitchedOn(bool on) {
  if (on == switchedOn_) return;
  switchedOn_ = on;
  emit switchedOnChanged(on);
}
