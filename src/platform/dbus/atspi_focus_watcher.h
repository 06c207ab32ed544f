#pragma once
// Watches the accessibility bus for the keyboard focus and tells whether the focused object is a
// password field. Applications report their focus there once accessibility is on (GTK always, Qt
// and browsers when an assistive technology or the session turns it on).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

class AtspiFocusWatcher : public QObject {
  Q_OBJECT

 public:
  explicit AtspiFocusWatcher(QObject* parent = nullptr);
  ~AtspiFocusWatcher() override;

  // Finds the accessibility bus through the session bus and starts listening. Where there is none,
  // says so once on the console and never reports a password field.
  void start();
  bool passwordFocused() const { return passwordFocused_; }
  // Connected to the accessibility bus and listening.
  bool listening() const { return listening_; }

  // The role number of a password text field on the accessibility bus.
  static constexpr unsigned passwordTextRole = 40;

 signals:
  void passwordFocusedChanged(bool focused);

 private slots:
  void onStateChanged(const QDBusMessage& message);
  void onWindowDeactivated(const QDBusMessage& message);
  void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  void connectTo(const QString& address);
  // Looks for the object that has the focus already, as when we start after the user clicked into
  // a password field: a walk through the applications' shown objects, ended by any focus event.
  void findFocus();
  void visit(const QString& service, const QString& path, int depth, quint64 serial);
  QDBusConnection bus() const;
  void setFocus(const QString& sender, const QString& path);
  void setPasswordFocused(bool focused);

  QString connectionName_;
  bool listening_ = false;
  bool passwordFocused_ = false;
  // The object that has the focus now: its application's bus name and its object path.
  QString focusSender_;
  QString focusPath_;
  // Counts focus changes, so that the answer about an earlier focus is dropped.
  quint64 focusSerial_ = 0;
  // Objects the start-up search has asked about; it gives up beyond a bound.
  int visited_ = 0;
};
