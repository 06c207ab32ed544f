#pragma once
// Watches whether the screen is locked: the session's screen saver (org.freedesktop.ScreenSaver,
// ActiveChanged) on the session bus and the login session's LockedHint on the system bus, each
// where it is available.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ScreenLockWatcher : public QObject {
  Q_OBJECT

 public:
  explicit ScreenLockWatcher(QObject* parent = nullptr);

  void start();
  bool locked() const { return screenSaverActive_ || lockedHint_; }

 signals:
  void lockedChanged(bool locked);

 private slots:
  void onScreenSaverActiveChanged(bool active);
  void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void watchScreenSaver();
  void watchLoginSession();
  void readLockedHint();
  void update(bool screenSaverActive, bool lockedHint);

  bool screenSaverActive_ = false;
  bool lockedHint_ = false;
  QString sessionPath_;
};
