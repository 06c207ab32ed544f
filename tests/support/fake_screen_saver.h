#pragma once
// The session's screen saver as a test plays it: owns org.freedesktop.ScreenSaver on a bus given
// by address, answers GetActive and announces ActiveChanged.

#include <QDBusConnection>
#include <QObject>
#include <QString>

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  ~FakeScreenSaver() override {
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
  }

  // Takes the screen saver's name and object on the bus at `address`; false when that failed.
  bool registerOn(const QString& address, bool initiallyActive = false) {
    active_ = initiallyActive;
    connectionName_ = QStringLiteral("fake-screen-saver");
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
  }
  void setActive(bool active) {
    active_ = active;
    emit ActiveChanged(active);
  }

 public slots:
  bool GetActive() const { return active_; }

 signals:
  void ActiveChanged(bool active);

 private:
  QString connectionName_;
  bool active_ = false;
};
