#pragma once
// Window 0's side of the multi-window host: starts sub-windows as processes of the same
// executable, authenticates them, routes every message by target id, and starts a sub-window
// again when it ends without being told to.

#include "platform/ipc/frame.h"
#include "platform/ipc/local_listener.h"
#include "platform/ipc/messenger_core.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>

#include <chrono>
#include <deque>
#include <vector>

class WindowLauncher;

class HostMessenger final : public QObject, public MessengerCore {
  Q_OBJECT
 public:
  // Connections that have not identified themselves yet; beyond this many the oldest is closed,
  // so that a flood of strangers never keeps our own windows out.
  static constexpr std::size_t maxStrangers = 8;
  // A sub-window that ends on its own is started again at most this often within a minute.
  static constexpr int maxRestartsPerMinute = 3;

  // Where a host listens and the secret its windows prove themselves with, chosen before the host
  // exists: window 0 starts its overlays before its toolkit (see adoptEarlyWindow).
  struct Address {
    QString socketPath;
    QByteArray token;
  };
  static Address newAddress();

  // `executable` is started for every sub-window (normally this program itself). `token` is the
  // secret a sub-window proves itself with; empty means a fresh random one.
  explicit HostMessenger(QString executable, QObject* parent = nullptr, QByteArray token = {});
  ~HostMessenger() override;

  // What ends this process once the sub-windows are gone (tests replace it).
  std::function<void()> onExit = [] { QCoreApplication::exit(0); };
  // Sub-windows write to our terminal; tests read their output instead.
  bool forwardChildOutput = true;
  // Sub-windows are made by `launcher` (see platform/window_launcher.h) from now on; as new runs of
  // the executable when it cannot make one. Their output goes to our terminal.
  void useLauncher(WindowLauncher* launcher);
  // The process of a sub-window started as a new run of the executable, if it runs.
  QProcess* childProcess(int id);
  // The process id of a sub-window however it was started; 0 when it does not run.
  qint64 childPid(int id);

  // Opens the private socket (at a new path, or at `path`); false (with a console line) when it
  // cannot listen.
  bool listen();
  bool listen(const QString& path);
  // Starts window `id` through `launcher` before a host listens at `socketPath`: the window waits
  // for the token on a channel whose write end is put in `tokenFd` (for adoptEarlyWindow). Its
  // process id, or -1.
  static qint64 launchEarlyWindow(WindowLauncher& launcher, int id, const std::string& json,
                                  const QString& socketPath, int& tokenFd);
  // A window started by launchEarlyWindow() before this host existed, with the write end of its
  // token channel (ours from now on): createWindow() with the same id and object gives it the token
  // and takes it over instead of starting one.
  void adoptEarlyWindow(int id, std::string json, qint64 pid, int tokenFd);
  QString socketPath() const;
  int strangerCount() const { return static_cast<int>(strangers_.size()); }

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
    std::string json;  // its creation object, for a restart
    QProcess* process = nullptr;  // a new run of the executable
    qint64 launchedPid = 0;       // or a copy made by the launcher
    QLocalSocket* socket = nullptr;
    bool ready = false;     // its handler is installed
    bool everConnected = false;
    std::vector<QByteArray> held;
    std::shared_ptr<Completion> connected;
    std::deque<std::chrono::steady_clock::time_point> restarts;
  };
  struct EarlyWindow {
    int id;
    std::string json;
    qint64 pid;
    int tokenFd;
  };
  struct Route {  // a call from one sub-window to another, waiting for the target's reply
    QPointer<QLocalSocket> origin;
    qint64 originCallId;
    int target;
  };

  void startProcess(int id);
  bool launch(Child& c);
  void processEnded(int id, QProcess* process, const std::string& why);
  void launchedEnded(qint64 pid, int exitCode, bool crashed);
  void runEnded(int id, const std::string& why);
  void onNewConnection(QLocalSocket* socket);
  void dropConnection(QLocalSocket* socket);
  void drain(QLocalSocket* socket);
  void onFrame(QLocalSocket* socket, Frame frame);
  void authenticate(QLocalSocket* socket, const Frame& frame);
  void onCall(QLocalSocket* socket, Child& from, Frame frame);
  void sendToChild(Child& child, const Json& message);
  void childGone(int id, const std::string& why);
  Child* child(int id);
  Child* childOf(const QLocalSocket* socket);
  void reply(QLocalSocket* socket, qint64 callId, bool ok, const std::string& error, Json extra = nullptr);
  void endChildren();
  static qint64 launchWindow(WindowLauncher& launcher, int id, const std::string& json, const QString& socketPath,
                             int tokenFd);

  QString executable_;
  WindowLauncher* launcher_ = nullptr;
  QByteArray token_;
  LocalListener server_;
  std::vector<Child> children_;
  std::vector<EarlyWindow> early_;  // started before the host, not taken over yet
  std::map<QLocalSocket*, FrameReader> readers_;
  std::deque<QLocalSocket*> strangers_;  // connected, not yet identified, oldest first
  int strangersClosed_ = 0;
  std::map<qint64, Route> routes_;
  int nextId_ = 1;
  qint64 lastRouteId_ = 0;  // routed calls count downwards so they never meet our own call ids
  bool exiting_ = false;
};
