#pragma once
// Window 0's side of the multi-window host: starts sub-windows as processes of the same
// executable, authenticates them, and routes every message by target id.

#include "platform/ipc/frame.h"
#include "platform/ipc/messenger_core.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <vector>

class HostMessenger final : public QObject, public MessengerCore {
  Q_OBJECT
 public:
  // `executable` is started for every sub-window (normally this program itself).
  explicit HostMessenger(QString executable, QObject* parent = nullptr);
  ~HostMessenger() override;

  // What ends this process once the sub-windows are gone (tests replace it).
  std::function<void()> onExit = [] { QCoreApplication::exit(0); };
  // Sub-windows write to our terminal; tests read their output instead.
  bool forwardChildOutput = true;
  QProcess* childProcess(int id);

  // Opens the private socket; false (with a console line) when it cannot listen.
  bool listen();
  QString socketPath() const;

  // Starts a sub-window with launch arguments "multi_window", its id and `json`, and completes
  // with the new id once it has connected back.
  QCoro::Task<int> createWindow(std::string json);

  int windowId() const override { return settingsWindowId; }
  QCoro::Task<> invokeMethod(int target, std::string method, Json arguments = nullptr) override;
  QCoro::Task<std::vector<int>> getAllSubWindowIds() override;
  void exitApplication() override;

 private:
  struct Child {
    int id = 0;
    QProcess* process = nullptr;
    QLocalSocket* socket = nullptr;
    bool ready = false;  // its handler is installed
    std::vector<QByteArray> held;
    std::shared_ptr<Completion> connected;
  };
  struct Route {  // a call from one sub-window to another, waiting for the target's reply
    QPointer<QLocalSocket> origin;
    qint64 originCallId;
    int target;
  };

  void onNewConnection();
  void drain(QLocalSocket* socket);
  void onFrame(QLocalSocket* socket, const Json& message);
  void authenticate(QLocalSocket* socket, const Json& message);
  void sendToChild(Child& child, const Json& message);
  void childGone(int id, const std::string& why);
  Child* child(int id);
  Child* childOf(const QLocalSocket* socket);
  void reply(QLocalSocket* socket, qint64 callId, bool ok, const std::string& error, Json extra = nullptr);
  void endChildren();

  QString executable_;
  QByteArray token_;
  QLocalServer server_;
  std::vector<Child> children_;
  std::map<QLocalSocket*, FrameReader> readers_;
  std::map<qint64, Route> routes_;
  int nextId_ = 1;
  qint64 lastRouteId_ = 0;  // routed calls count downwards so they never meet our own call ids
};
