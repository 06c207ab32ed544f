#include "platform/dbus/screen_lock_watcher.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

ScreenLockWatcher::ScreenLockWatcher(QObject* parent) : QObject(parent) {}

void ScreenLockWatcher::start() {
  watchScreenSaver();
  watchLoginSession();
}

void ScreenLockWatcher::watchScreenSaver() {
  QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) return;
  // Only the owner of the screen saver's name is believed, whichever path it announces on.
  session.connect(screenSaverService, {}, screenSaverService, QStringLiteral("ActiveChanged"), this,
                  SLOT(onScreenSaverActiveChanged(bool)));
  QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                     QStringLiteral("GetActive"));
  auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<bool> reply = *w;
    if (!reply.isError()) update(reply.value(), lockedHint_);
  });
}

void ScreenLockWatcher::watchLoginSession() {
  QDBusConnection system = QDBusConnection::systemBus();
  if (!system.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(loginService, QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("GetSessionByPID"));
  call << static_cast<uint>(getpid());
  auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) return;  // not started inside a login session
    sessionPath_ = reply.value().path();
    QDBusConnection::systemBus().connect(loginService, sessionPath_, propertiesInterface,
                                         QStringLiteral("PropertiesChanged"), this,
                                         SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
  });
}

void ScreenLockWatcher::readLockedHint() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(loginService, sessionPath_, propertiesInterface, QStringLiteral("Get"));
  call << sessionInterface << QStringLiteral("LockedHint");
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (!reply.isError()) update(screenSaverActive_, reply.value().variant().toBool());
  });
}

void ScreenLockWatcher::onScreenSaverActiveChanged(bool active) { update(active, lockedHint_); }

void ScreenLockWatcher::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated) {
  if (interface != sessionInterface) return;
  if (auto it = changed.find(QStringLiteral("LockedHint")); it != changed.end())
    update(screenSaverActive_, it->toBool());
  else if (invalidated.contains(QStringLiteral("LockedHint")))
    readLockedHint();
}

void ScreenLockWatcher::update(bool screenSaverActive, bool lockedHint) {
  const bool before = locked();
  screenSaverActive_ = screenSaverActive;
  lockedHint_ = lockedHint;
  if (locked() != before) emit lockedChanged(locked());
}
