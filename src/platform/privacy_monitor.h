#pragma once
// Tells the keystroke overlay whether what the user types now is private: a password field, a
// password dialog or a terminal at a password prompt has the keyboard focus, or the screen is
// locked. While it is, typed keys are neither shown nor kept.

#include <QObject>
#include <memory>

class PrivacyMonitor : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~PrivacyMonitor() override = default;

  // Starts watching. Where nothing can be watched the monitor says so once on the console and
  // stays public.
  virtual void start() = 0;
  // True while a password field has the focus or the screen is locked.
  virtual bool isPrivate() const = 0;
  // Looks again at what changes without telling anyone (a terminal turning to a password prompt,
  // the window that has the focus). Called at each key press before the key is handled; emits
  // privateChanged at once when the answer changed.
  virtual void checkAtKey() {}
  // Whether the user wants private typing hidden (the privacy setting). Where applications tell
  // their focus only to an accessible desktop, the monitor switches the desktop's accessibility on
  // while wanted.
  virtual void setWanted(bool) {}

 signals:
  // isPrivate() changed.
  void privateChanged(bool isPrivate);
};

// The monitor of the running desktop: the accessibility bus for password fields and the session's
// screen saver and login session for the lock; one that is never private where there is no
// session bus.
std::unique_ptr<PrivacyMonitor> createPrivacyMonitor(QObject* parent = nullptr);
