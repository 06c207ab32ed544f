#include "platform/ipc/host_messenger.h"

#include "core/log.h"
#include "platform/process_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>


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


}  // namespace

HostMessenger::HostMessenger(QString executable, QObject* parent)
    : QObject(parent), executable_(std::move(executable)), token_(randomHex(32)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &HostMessenger::onNewConnection);
}

HostMessenger::~HostMessenger() { endChildren(); }

bool HostMessenger::listen() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QString path = dir + "/tappora-" + QString::number(QCoreApplication::applicationPid()) + "-" +
                       QString::fromLatin1(randomHex(4));
  QLocalServer::removeServer(path);
  if (!server_.listen(path)) {
    logLine("Could not open the window host socket: " + server_.errorString().toStdString());
    return false;
  }
  return true;
}

QString HostMessenger::socketPath() const { return server_.fullServerName(); }

QCoro::Task<int> HostMessenger::createWindow(std::string json) {
  if (!server_.isListening() && !listen()) throw MessageError("the window host is not listening");
  const int id = nextId_++;
  auto* process = new QProcess(this);
  process->setProcessChannelMode(forwardChildOutput ? QProcess::ForwardedChannels : QProcess::MergedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TAPPORA_HOST_SOCKET", socketPath());
  env.insert("TAPPORA_HOST_TOKEN", QString::fromLatin1(token_));
  process->setProcessEnvironment(env);
  endWithParent(*process);
  process->setProgram(executable_);
  process->setArguments({"multi_window", QString::number(id), QString::fromStdString(json)});

  Child c;
  c.id = id;
  c.process = process;
  c.connected = std::make_shared<Completion>();
  auto connected = c.connected;
  children_.push_back(std::move(c));

  connect(process, &QProcess::finished, this, [this, id](int code, QProcess::ExitStatus) {
    // Read what the window said last (such as "exit") before treating it as gone.
    if (Child* c = child(id); c && c->socket) drain(c->socket);
    childGone(id, "window " + std::to_string(id) + " ended with code " + std::to_string(code));
  });
  connect(process, &QProcess::errorOccurred, this, [this, id](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) childGone(id, "window " + std::to_string(id) + " could not be started");
  });
  process->start();
  co_await connected->wait<MessageError>();
  co_return id;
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
  endChildren();
  flushLog();
  if (onExit) onExit();
}

QProcess* HostMessenger::childProcess(int id) {
  Child* c = child(id);
  return c ? c->process : nullptr;
}

void HostMessenger::endChildren() {
  for (auto& c : children_) {
    if (c.socket) c.socket->abort();
    if (c.process && c.process->state() != QProcess::NotRunning) c.process->terminate();
  }
  for (auto& c : children_) {
    if (!c.process || c.process->state() == QProcess::NotRunning) continue;
    if (!c.process->waitForFinished(1000)) c.process->kill();
    c.process->waitForFinished(500);
  }
}

void HostMessenger::onNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    readers_[socket];
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { drain(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      drain(socket);  // a window's last words (such as "exit") arrive just before it goes
      readers_.erase(socket);
      if (Child* c = childOf(socket)) {
        c->socket = nullptr;
        childGone(c->id, "window " + std::to_string(c->id) + " disconnected");
      }
      socket->deleteLater();
    });
    // A peer that does not introduce itself quickly is dropped.
    QTimer::singleShot(3000, socket, [this, socket] {
      if (!childOf(socket)) {
        logLine("Window host dropped a connection that did not identify itself");
        readers_.erase(socket);
        socket->abort();
      }
    });
  }
}

void HostMessenger::drain(QLocalSocket* socket) {
  auto it = readers_.find(socket);
  if (it == readers_.end()) return;
  it->second.feed(socket->readAll());
  while (true) {
    auto rit = readers_.find(socket);  // a frame may have dropped this connection
    if (rit == readers_.end()) return;
    auto message = rit->second.next();
    for (const auto& error : rit->second.takeErrors()) logLine("Window host rejected a message: " + error);
    if (!message) return;
    onFrame(socket, *message);
  }
}

void HostMessenger::authenticate(QLocalSocket* socket, const Json& message) {
  const auto token = message.value("token", std::string());
  const int id = message.value("id", -1);
  Child* c = child(id);
  if (message.value("type", std::string()) != "hello" || !sameToken(QByteArray::fromStdString(token), token_) || !c ||
      c->socket) {
    logLine("Window host refused a connection without a valid token");
    readers_.erase(socket);
    socket->abort();
    return;
  }
  c->socket = socket;
  c->connected->succeed();
}

void HostMessenger::onFrame(QLocalSocket* socket, const Json& message) {
  Child* from = childOf(socket);
  if (!from) return authenticate(socket, message);
  const std::string type = message.value("type", std::string());
  const qint64 callId = message.value("id", qint64{0});
  if (type == "ready") {
    from->ready = true;
    for (auto& frame : std::exchange(from->held, {})) socket->write(frame);
  } else if (type == "call") {
    const int target = message.value("target", -1);
    std::string method = message.value("method", std::string());
    Json args = message.contains("args") ? message["args"] : Json(nullptr);
    if (method.empty()) return reply(socket, callId, false, "a message needs a name");
    if (target == settingsWindowId) {
      QPointer<QLocalSocket> origin(socket);
      deliver({std::move(method), std::move(args), from->id, [this, origin, callId](bool ok, const std::string& e) {
                 if (origin) reply(origin, callId, ok, e);
               }});
      return;
    }
    Child* to = child(target);
    if (!to || !to->socket) return reply(socket, callId, false, "no window with id " + std::to_string(target));
    const qint64 hostCallId = --lastRouteId_;
    routes_[hostCallId] = {QPointer<QLocalSocket>(socket), callId, target};
    sendToChild(*to, {{"type", "call"}, {"id", hostCallId}, {"from", from->id}, {"method", method}, {"args", args}});
  } else if (type == "reply") {
    if (auto r = routes_.find(callId); r != routes_.end()) {
      Route route = r->second;
      routes_.erase(r);
      if (route.origin)
        reply(route.origin, route.originCallId, message.value("ok", false), message.value("error", std::string()));
    } else {
      completePendingCall(callId, message.value("ok", false), message.value("error", std::string()));
    }
  } else if (type == "list") {
    Json ids = Json::array();
    for (const auto& c : children_)
      if (c.socket) ids.push_back(c.id);
    reply(socket, callId, true, {}, ids);
  } else if (type == "exit") {
    exitApplication();
  } else {
    logLine("Window host ignored a message of unknown type \"" + type + "\"");
  }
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
  if (c->socket) {
    readers_.erase(c->socket);
    c->socket->abort();
    c->socket = nullptr;
  }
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
