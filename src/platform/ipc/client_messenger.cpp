#include "platform/ipc/client_messenger.h"
#include "core/log.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

void ClientMessenger::end() {
  emit ending();
  flushLog();
  std::fflush(nullptr);
  ::_exit(0);
}

ClientMessenger::ClientMessenger(int windowId, QObject* parent) : QObject(parent), id_(windowId) {
  connect(&socket_, &QLocalSocket::readyRead, this, [this] {
    reader_.feed(socket_.readAll());
    while (auto frame = reader_.next()) onFrame(std::move(*frame));
    for (const auto& error : reader_.takeErrors()) logLine("Window " + std::to_string(id_) + " rejected a message: " + error);
  });
  // Without its host a sub-window has no reason to live: no orphans.
  connect(&socket_, &QLocalSocket::disconnected, this, [this] { end(); });
}

// The host hands its secret over through an inherited pipe, read once here, so it shows neither
// in our environment nor on a command line.
static QByteArray readInheritedToken() {
  bool ok = false;
  const int fd = qgetenv("TAPPORA_HOST_TOKEN_FD").toInt(&ok);
  qunsetenv("TAPPORA_HOST_TOKEN_FD");
  if (!ok || fd <= STDERR_FILENO) return {};
  QByteArray token;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || token.size() + n > 1024) break;
    token.append(buffer, n);
  }
  ::close(fd);
  return token;
}

bool ClientMessenger::connectToHost() {
  const QByteArray path = qgetenv("TAPPORA_HOST_SOCKET");
  const QByteArray token = readInheritedToken();
  qunsetenv("TAPPORA_HOST_SOCKET");
  if (path.isEmpty() || token.isEmpty()) {
    logLine("Window " + std::to_string(id_) + " was not started by the window host");
    return false;
  }
  socket_.connectToServer(QString::fromLocal8Bit(path));
  if (!socket_.waitForConnected(3000)) {
    logLine("Window " + std::to_string(id_) + " could not reach the window host: " + socket_.errorString().toStdString());
    return false;
  }
  send({{"type", "hello"}, {"id", id_}, {"token", token.toStdString()}});
  return true;
}

qint64 ClientMessenger::hostProcessId() const {
  ucred peer{};
  socklen_t size = sizeof peer;
  const auto fd = socket_.socketDescriptor();
  if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
  return peer.pid;
}

void ClientMessenger::onHandlerInstalled() {
  if (readySent_) return;
  readySent_ = true;
  send({{"type", "ready"}});
}

QCoro::Task<> ClientMessenger::invokeMethod(int target, std::string method, Json arguments) {
  if (socket_.state() != QLocalSocket::ConnectedState) throw MessageError("not connected to the window host");
  if (target == id_) {
    // A message to oneself never leaves the process.
    auto [callId, completion] = newPendingCall(target);
    deliver({std::move(method), std::move(arguments), id_,
             [this, callId = callId](bool ok, const std::string& e) { completePendingCall(callId, ok, e); }});
    co_await completion->wait<MessageError>();
    co_return;
  }
  auto [callId, completion] = newPendingCall(target);
  send({{"type", "call"}, {"id", callId}, {"target", target}, {"method", method}, {"args", arguments}});
  co_await completion->wait<MessageError>();
}

QCoro::Task<std::vector<int>> ClientMessenger::getAllSubWindowIds() {
  auto [callId, completion] = newPendingCall(settingsWindowId);
  send({{"type", "list"}, {"id", callId}});
  co_await completion->wait<MessageError>();
  co_return std::exchange(listReplies_[callId], {});
}

void ClientMessenger::exitApplication() {
  // The host ends every window, this one included, by closing the connections; a host that
  // does not answer in time is not waited for.
  send({{"type", "exit"}});
  socket_.flush();
  QTimer::singleShot(2000, this, [this] { end(); });
}

void ClientMessenger::onFrame(Frame frame) {
  const qint64 callId = frame.id;
  if (frame.type == Frame::Type::call) {
    deliver({std::move(frame.method), std::move(frame.args), frame.from, [this, callId](bool ok, const std::string& error) {
               Json r = {{"type", "reply"}, {"id", callId}, {"ok", ok}};
               if (!ok) r["error"] = error;
               send(r);
             }});
  } else if (frame.type == Frame::Type::reply) {
    if (!frame.ids.empty()) listReplies_[callId] = std::move(frame.ids);
    completePendingCall(callId, frame.ok, frame.error);
  }
}

void ClientMessenger::send(const Json& message) { socket_.write(encodeFrame(message)); }
