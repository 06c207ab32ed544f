#include "platform/ipc/host_messenger.h"
#include "core/log.h"

#include "platform/process_guard.h"
#include "platform/window_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray randomHex(int bytes) {
  QByteArray raw(bytes, '\0');
  for (auto& b : raw) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return raw.toHex();
}

bool sameToken(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}


// A pipe whose read end holds `secret` and then ends; -1 when no pipe could be made. The child
// that inherits the read end reads it once, so the secret never shows in its environment.
int secretPipe(const QByteArray& secret) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const bool written = ::write(fds[1], secret.constData(), static_cast<std::size_t>(secret.size())) == secret.size();
  ::close(fds[1]);
  if (!written) {
    ::close(fds[0]);
    return -1;
  }
  return fds[0];
}

}  // namespace

HostMessenger::HostMessenger(QString executable, QObject* parent, QByteArray token)
    : QObject(parent), executable_(std::move(executable)), token_(token.isEmpty() ? randomHex(32) : std::move(token)) {
  connect(&server_, &LocalListener::newConnection, this, &HostMessenger::onNewConnection);
}

HostMessenger::~HostMessenger() {
  exiting_ = true;
  endChildren();
}

HostMessenger::Address HostMessenger::newAddress() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return {dir + "/tappora-" + QString::number(QCoreApplication::applicationPid()) + "-" +
              QString::fromLatin1(randomHex(4)),
          randomHex(32)};
}

bool HostMessenger::listen() { return listen(newAddress().socketPath); }

bool HostMessenger::listen(const QString& path) {
  if (!server_.listen(path)) {
    logLine("Could not open the window host socket: " + server_.errorString().toStdString());
    return false;
  }
  return true;
}

qint64 HostMessenger::launchWindow(WindowLauncher& launcher, int id, const std::string& json,
                                   const QString& socketPath, int tokenFd) {
  return launcher.launch("tappora-win" + std::to_string(id), {"multi_window", std::to_string(id), json},
                         {{"TAPPORA_HOST_SOCKET", socketPath.toStdString()}}, tokenFd, "TAPPORA_HOST_TOKEN_FD");
}

qint64 HostMessenger::launchEarlyWindow(WindowLauncher& launcher, int id, const std::string& json,
                                        const QString& socketPath, int& tokenFd) {
  // A socket rather than a pipe: the window may end before the token is sent, and a send to a
  // socket nobody reads fails without a SIGPIPE.
  int fds[2];
  tokenFd = -1;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  const qint64 pid = launchWindow(launcher, id, json, socketPath, fds[0]);
  ::close(fds[0]);
  if (pid <= 0) {
    ::close(fds[1]);
    return -1;
  }
  tokenFd = fds[1];
  return pid;
}

void HostMessenger::adoptEarlyWindow(int id, std::string json, qint64 pid, int tokenFd) {
  early_.push_back({id, std::move(json), pid, tokenFd});
}

QString HostMessenger::socketPath() const { return server_.path(); }

void HostMessenger::useLauncher(WindowLauncher* launcher) {
  if (launcher_) launcher_->disconnect(this);
  launcher_ = launcher;
  if (!launcher_) return;
  connect(launcher_, &WindowLauncher::ended, this, &HostMessenger::launchedEnded);
  launcher_->watchEnds();
}

QCoro::Task<int> HostMessenger::createWindow(std::string json) {
  if (!server_.isListening() && !listen()) throw MessageError("the window host is not listening");
  const int id = nextId_++;
  Child c;
  c.id = id;
  c.json = std::move(json);
  auto early = std::find_if(early_.begin(), early_.end(), [&](const EarlyWindow& e) { return e.id == id; });
  if (early != early_.end()) {
    // Already on its way, waiting for the token: it connects once it has read it. The token goes
    // out only now, so that its hello finds its window known.
    const bool given = early->json == c.json &&
                       ::send(early->tokenFd, token_.constData(), std::size_t(token_.size()), MSG_NOSIGNAL) ==
                           token_.size();
    if (given) {
      c.launchedPid = early->pid;
      c.connected = std::make_shared<Completion>();
    } else {
      ::kill(pid_t(early->pid), SIGTERM);  // started for another window, or ended meanwhile
    }
    ::close(early->tokenFd);
    early_.erase(early);
  }
  children_.push_back(std::move(c));
  if (!child(id)->launchedPid) startProcess(id);
  auto connected = child(id)->connected;
  co_await connected->wait<MessageError>();
  co_return id;
}

void HostMessenger::startProcess(int id) {
  Child* c = child(id);
  c->ready = false;
  c->held.clear();
  c->connected = std::make_shared<Completion>();
  if (launch(*c)) return;
  auto* process = new QProcess(this);
  process->setProcessChannelMode(forwardChildOutput ? QProcess::ForwardedChannels : QProcess::MergedChannels);
  const int tokenFd = secretPipe(token_);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TAPPORA_HOST_SOCKET", socketPath());
  env.insert("TAPPORA_HOST_TOKEN_FD", QString::number(tokenFd));
  process->setProcessEnvironment(env);
  endWithParent(*process, tokenFd);
  process->setProgram(executable_);
  process->setArguments({"multi_window", QString::number(id), QString::fromStdString(c->json)});
  c->process = process;

  connect(process, &QProcess::finished, this, [this, id, process](int code, QProcess::ExitStatus status) {
    const std::string why = status == QProcess::CrashExit
                                ? "window " + std::to_string(id) + " crashed"
                                : "window " + std::to_string(id) + " ended with code " + std::to_string(code);
    processEnded(id, process, why);
  });
  connect(process, &QProcess::errorOccurred, this, [this, id, process](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart)
      processEnded(id, process, "window " + std::to_string(id) + " could not be started");
  });
  process->start();
  if (tokenFd >= 0) ::close(tokenFd);  // the child has its own copy now
}

bool HostMessenger::launch(Child& c) {
  if (!launcher_) return false;
  const int tokenFd = secretPipe(token_);
  const qint64 pid = launchWindow(*launcher_, c.id, c.json, socketPath(), tokenFd);
  if (tokenFd >= 0) ::close(tokenFd);  // the child has its own copy now
  if (pid > 0) {
    c.launchedPid = pid;
    return true;
  }
  logLine("The window launcher is gone; window " + std::to_string(c.id) + " is started as a new process");
  launcher_->disconnect(this);
  launcher_ = nullptr;
  return false;
}

void HostMessenger::processEnded(int id, QProcess* process, const std::string& why) {
  Child* c = child(id);
  if (!c || c->process != process) return;  // an earlier run of this window
  // Read what the window said last (such as "exit") before treating it as gone.
  if (c->socket) drain(c->socket);
  c = child(id);
  if (!c || c->process != process) return;
  c->process = nullptr;
  process->deleteLater();
  runEnded(id, why);
}

void HostMessenger::launchedEnded(qint64 pid, int exitCode, bool crashed) {
  // An early window that ends before it is taken over is started anew when it is asked for.
  std::erase_if(early_, [&](EarlyWindow& e) {
    if (e.pid != pid) return false;
    ::close(e.tokenFd);
    return true;
  });
  auto it = std::find_if(children_.begin(), children_.end(), [pid](const Child& c) { return c.launchedPid == pid; });
  if (it == children_.end()) return;  // an earlier run of a window
  const int id = it->id;
  if (it->socket) drain(it->socket);
  Child* c = child(id);
  if (!c || c->launchedPid != pid) return;
  c->launchedPid = 0;
  runEnded(id, crashed ? "window " + std::to_string(id) + " crashed"
                       : "window " + std::to_string(id) + " ended with code " + std::to_string(exitCode));
}

void HostMessenger::runEnded(int id, const std::string& why) {
  Child* c = child(id);
  childGone(id, why);
  if (exiting_ || !c->everConnected) return;

  // It ended without being told to: start it again, unless it keeps ending.
  const auto now = std::chrono::steady_clock::now();
  while (!c->restarts.empty() && now - c->restarts.front() >= std::chrono::minutes(1)) c->restarts.pop_front();
  if (static_cast<int>(c->restarts.size()) >= maxRestartsPerMinute) {
    logLine("Window " + std::to_string(id) + " ended " + std::to_string(maxRestartsPerMinute + 1) +
            " times within a minute (" + why + "); Tappora goes on without it");
    return;
  }
  c->restarts.push_back(now);
  logLine("Window " + std::to_string(id) + " ended unexpectedly (" + why + "); starting it again");
  startProcess(id);
}

QCoro::Task<> HostMessenger::invokeMethod(int target, std::string method, Json arguments) {
  if (target == settingsWindowId) {
    auto [callId, completion] = newPendingCall(settingsWindowId);
    deliver({std::move(method), std::move(arguments), settingsWindowId,
             [this, callId = callId](bool ok, const std::string& error) { completePendingCall(callId, ok, error); }});
    co_await completion->wait<MessageError>();
    co_return;
  }
  Child* c = child(target);
  if (!c || !c->socket) throw MessageError("no window with id " + std::to_string(target));
  auto [callId, completion] = newPendingCall(target);
  sendToChild(*c, {{"type", "call"}, {"id", callId}, {"from", settingsWindowId}, {"method", method}, {"args", arguments}});
  co_await completion->wait<MessageError>();
}

QCoro::Task<std::vector<int>> HostMessenger::getAllSubWindowIds() {
  std::vector<int> ids;
  for (const auto& c : children_)
    if (c.socket) ids.push_back(c.id);
  co_return ids;
}

void HostMessenger::exitApplication() {
  exiting_ = true;
  endChildren();
  flushLog();
  if (onExit) onExit();
}

QProcess* HostMessenger::childProcess(int id) {
  Child* c = child(id);
  return c ? c->process : nullptr;
}

qint64 HostMessenger::childPid(int id) {
  Child* c = child(id);
  if (!c) return 0;
  if (c->process) return c->process->processId();
  return c->launchedPid;
}

void HostMessenger::endChildren() {
  // Early windows never taken over end with us.
  for (EarlyWindow& e : std::exchange(early_, {})) {
    ::close(e.tokenFd);
    ::kill(pid_t(e.pid), SIGTERM);
  }
  // Ending a process reports it at once (processEnded), which lets go of it: hold our own
  // pointers while they end.
  std::vector<QPointer<QProcess>> running;
  for (auto& c : children_) {
    if (c.socket) c.socket->abort();
    if (c.process && c.process->state() != QProcess::NotRunning) {
      running.emplace_back(c.process);
      c.process->terminate();
    }
  }
  std::vector<qint64> launched;
  for (auto& c : children_)
    if (c.launchedPid > 0) {
      launched.push_back(c.launchedPid);
      ::kill(pid_t(c.launchedPid), SIGTERM);
    }
  for (const QPointer<QProcess>& process : running) {
    if (!process || process->state() == QProcess::NotRunning) continue;
    if (!process->waitForFinished(1000) && process) process->kill();
    if (process) process->waitForFinished(500);
  }
  for (qint64 pid : launched) {
    if (!launcher_ || launcher_->waitForEnd(pid, 1000)) continue;
    ::kill(pid_t(pid), SIGKILL);
    launcher_->waitForEnd(pid, 500);
  }
}

void HostMessenger::onNewConnection(QLocalSocket* socket) {
  socket->setParent(this);
  readers_.emplace(socket, FrameReader(maxHelloFrameBytes));
  strangers_.push_back(socket);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { drain(socket); });
  connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
    drain(socket);  // a window's last words (such as "exit") arrive just before it goes
    dropConnection(socket);
  });
  // A peer that does not introduce itself quickly is dropped.
  QTimer::singleShot(3000, socket, [this, socket] {
    if (readers_.count(socket) && !childOf(socket)) {
      logLine("Window host dropped a connection that did not identify itself");
      dropConnection(socket);
    }
  });
  if (strangers_.size() > maxStrangers) {
    if (strangersClosed_++ % 100 == 0)
      logLine("Window host has too many connections that did not identify themselves; closing the oldest");
    dropConnection(strangers_.front());
  }
}

void HostMessenger::dropConnection(QLocalSocket* socket) {
  if (!readers_.erase(socket)) return;
  std::erase(strangers_, socket);
  if (Child* c = childOf(socket)) {
    c->socket = nullptr;
    childGone(c->id, "window " + std::to_string(c->id) + " disconnected");
  }
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void HostMessenger::drain(QLocalSocket* socket) {
  auto it = readers_.find(socket);
  if (it == readers_.end()) return;
  if (socket->isOpen()) it->second.feed(socket->readAll());
  while (true) {
    auto rit = readers_.find(socket);  // a frame may have dropped this connection
    if (rit == readers_.end()) return;
    auto frame = rit->second.next();
    const auto errors = rit->second.takeErrors();
    for (const auto& error : errors) logLine("Window host rejected a message: " + error);
    if (!errors.empty() && !childOf(socket)) return dropConnection(socket);  // strangers get no second try
    if (!frame) return;
    onFrame(socket, std::move(*frame));
  }
}

void HostMessenger::authenticate(QLocalSocket* socket, const Frame& frame) {
  Child* c = frame.type == Frame::Type::hello ? child(static_cast<int>(frame.id)) : nullptr;
  const bool running = c && (c->process || c->launchedPid);
  if (!running || c->socket || !sameToken(QByteArray::fromStdString(frame.token), token_)) {
    logLine("Window host refused a connection without a valid token");
    return dropConnection(socket);
  }
  std::erase(strangers_, socket);
  readers_[socket].setMaxBytes(maxFrameBytes);
  c->socket = socket;
  c->everConnected = true;
  c->connected->succeed();
}

void HostMessenger::onFrame(QLocalSocket* socket, Frame frame) {
  Child* from = childOf(socket);
  if (!from) return authenticate(socket, frame);
  switch (frame.type) {
    case Frame::Type::ready:
      from->ready = true;
      for (auto& bytes : std::exchange(from->held, {})) socket->write(bytes);
      return;
    case Frame::Type::call:
      return onCall(socket, *from, std::move(frame));
    case Frame::Type::reply:
      if (auto r = routes_.find(frame.id); r != routes_.end()) {
        Route route = r->second;
        routes_.erase(r);
        if (route.origin) reply(route.origin, route.originCallId, frame.ok, frame.error);
      } else {
        completePendingCall(frame.id, frame.ok, frame.error);
      }
      return;
    case Frame::Type::list: {
      Json ids = Json::array();
      for (const auto& c : children_)
        if (c.socket) ids.push_back(c.id);
      return reply(socket, frame.id, true, {}, ids);
    }
    case Frame::Type::exit:
      return exitApplication();
    case Frame::Type::hello:
      logLine("Window host ignored a second hello from window " + std::to_string(from->id));
      return;
  }
}

void HostMessenger::onCall(QLocalSocket* socket, Child& from, Frame frame) {
  const qint64 callId = frame.id;
  if (frame.target == settingsWindowId) {
    QPointer<QLocalSocket> origin(socket);
    deliver({std::move(frame.method), std::move(frame.args), from.id, [this, origin, callId](bool ok, const std::string& e) {
               if (origin) reply(origin, callId, ok, e);
             }});
    return;
  }
  Child* to = child(frame.target);
  if (!to || !to->socket) return reply(socket, callId, false, "no window with id " + std::to_string(frame.target));
  const qint64 hostCallId = --lastRouteId_;
  routes_[hostCallId] = {QPointer<QLocalSocket>(socket), callId, frame.target};
  sendToChild(*to, {{"type", "call"},
                    {"id", hostCallId},
                    {"from", from.id},
                    {"method", std::move(frame.method)},
                    {"args", std::move(frame.args)}});
}

void HostMessenger::reply(QLocalSocket* socket, qint64 callId, bool ok, const std::string& error, Json extra) {
  Json r = {{"type", "reply"}, {"id", callId}, {"ok", ok}};
  if (!ok) r["error"] = error;
  if (!extra.is_null()) r["ids"] = std::move(extra);
  socket->write(encodeFrame(r));
}

void HostMessenger::sendToChild(Child& c, const Json& message) {
  QByteArray frame = encodeFrame(message);
  if (c.ready)
    c.socket->write(frame);
  else
    c.held.push_back(std::move(frame));  // delivered once the window has installed its handler
}

void HostMessenger::childGone(int id, const std::string& why) {
  Child* c = child(id);
  if (!c) return;
  c->connected->fail(why);
  c->ready = false;
  c->held.clear();
  if (QLocalSocket* socket = std::exchange(c->socket, nullptr)) dropConnection(socket);
  // Calls waiting on the vanished window fail, whether routed for another window or our own.
  for (auto it = routes_.begin(); it != routes_.end();) {
    if (it->second.target != id) {
      ++it;
      continue;
    }
    if (it->second.origin) reply(it->second.origin, it->second.originCallId, false, why);
    it = routes_.erase(it);
  }
  failPendingCalls(id, why);
}

HostMessenger::Child* HostMessenger::child(int id) {
  for (auto& c : children_)
    if (c.id == id) return &c;
  return nullptr;
}

HostMessenger::Child* HostMessenger::childOf(const QLocalSocket* socket) {
  for (auto& c : children_)
    if (c.socket == socket && socket) return &c;
  return nullptr;
}
