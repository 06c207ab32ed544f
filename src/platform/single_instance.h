#pragma once
// One Tappora per user and display. The first start holds a lock and listens on a socket, both
// named after the display, in the user's private runtime directory. A later start on the same
// display finds the lock, asks the running instance to show its settings window, and ends. A lock
// left by a killed instance is recognised as stale and taken over.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    first,       // this process is the instance; show requests arrive through onShowRequested
    handedOver,  // another instance runs and has been asked to show itself
    failed,      // another instance holds the lock but did not answer
  };

  // `directory` defaults to the user's runtime directory, `display` to this session's display.
  explicit SingleInstance(QString display = currentDisplay(), QString directory = {});
  ~SingleInstance() override;

  Claim claim();
  QString socketPath() const { return base_ + QStringLiteral(".socket"); }

  // The running instance was asked to show itself.
  std::function<void()> onShowRequested;

  // The display this session draws on ("x11:0", "wayland:wayland-0", or "default").
  static QString currentDisplay();

 private:
  bool askRunningInstance();
  QString base_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};
