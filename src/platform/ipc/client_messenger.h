#pragma once
// A sub-window's side of the multi-window host: one authenticated connection to window 0.

#include "platform/ipc/frame.h"
#include "platform/ipc/messenger_core.h"

#include <QLocalSocket>

class ClientMessenger final : public QObject, public MessengerCore {
  Q_OBJECT
 public:
  ClientMessenger(int windowId, QObject* parent = nullptr);

  // Connects with the socket path that the host put in the environment and the token it handed
  // over through an inherited descriptor. False, with a console line, when there is no host.
  bool connectToHost();
  // The process id of window 0, which hosts this window (0 before the connection).
  qint64 hostProcessId() const;

  int windowId() const override { return id_; }
  QCoro::Task<> invokeMethod(int target, std::string method, Json arguments = nullptr) override;
  QCoro::Task<std::vector<int>> getAllSubWindowIds() override;
  void exitApplication() override;

 signals:
  // The window ends right after this (without unwinding): hand back what must not outlive it.
  void ending();

 protected:
  void onHandlerInstalled() override;

 private:
  [[noreturn]] void end();
  void onFrame(Frame frame);
  void send(const Json& message);

  int id_;
  QLocalSocket socket_;
  FrameReader reader_;
  std::map<qint64, std::vector<int>> listReplies_;
  bool readySent_ = false;
};
