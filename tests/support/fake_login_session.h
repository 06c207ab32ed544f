#pragma once
// The login manager as a test plays it on a bus given by address: org.freedesktop.login1 answers
// GetSessionByPID with one session, whose LockedHint the test sets and announces with
// PropertiesChanged, as logind does.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

inline constexpr const char* fakeLoginSessionPath = "/org/freedesktop/login1/session/c1";

// The manager's side: every process belongs to the one session.
class FakeLoginManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public slots:
  QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(QString::fromLatin1(fakeLoginSessionPath)); }
};

class FakeLoginSession : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
  Q_PROPERTY(bool LockedHint READ lockedHint)

 public:
  ~FakeLoginSession() override {
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
  }

  bool registerOn(const QString& address, bool initiallyLocked = false) {
    locked_ = initiallyLocked;
    connectionName_ = QStringLiteral("fake-login-session");
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager_, QDBusConnection::ExportAllSlots) &&
           bus.registerObject(QString::fromLatin1(fakeLoginSessionPath), this, QDBusConnection::ExportAllProperties) &&
           bus.registerService(QStringLiteral("org.freedesktop.login1"));
  }
  bool lockedHint() const { return locked_; }
  void setLockedHint(bool locked) {
    locked_ = locked;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(fakeLoginSessionPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("LockedHint"), locked}}
           << QStringList();
    QDBusConnection(connectionName_).send(signal);
  }

 private:
  FakeLoginManager manager_;
  QString connectionName_;
  bool locked_ = false;
};
