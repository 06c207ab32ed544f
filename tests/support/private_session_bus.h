#pragma once
// A private D-Bus session bus for tests, with no service activation, and on request the
// accessibility bus that the AT-SPI launcher starts on it. Stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus();

  // Starts dbus-daemon and waits for its address; false when it could not be started.
  bool start();
  // Starts the accessibility bus launcher (which starts the registry) for the X display `display`
  // and waits until it tells the accessibility bus's address; false when it did not.
  bool startAccessibilityBus(const QString& display);
  // Starts and points DBUS_SESSION_BUS_ADDRESS at it, for a process about to use the session bus;
  // ends the process with a message when it cannot start.
  void startAndExport();
  // The same, and the accessibility bus for X display `display` on it (the one the session
  // names, not another from the environment).
  void startAccessibleAndExport(const QString& display);

  const QString& address() const { return address_; }
  // The environment of a client of this bus on `display`.
  QProcessEnvironment environment(const QString& display = {}) const;

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QProcess launcher_;
  QString address_;
};
