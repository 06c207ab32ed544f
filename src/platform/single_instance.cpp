#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
constexpr const char* showRequest = "show\n";
constexpr const char* showAnswer = "shown\n";
}  // namespace

QString SingleInstance::currentDisplay() {
  if (const QString x = qEnvironmentVariable("DISPLAY"); !x.isEmpty()) {
    // ":0" and ":0.0" are the same display.
    QString d = x;
    d.remove(QRegularExpression(QStringLiteral("\\.[0-9]+$")));
    return QStringLiteral("x11") + d;
  }
  if (const QString w = qEnvironmentVariable("WAYLAND_DISPLAY"); !w.isEmpty()) return QStringLiteral("wayland:") + w;
  return QStringLiteral("default");
}

SingleInstance::SingleInstance(QString display, QString directory) {
  if (directory.isEmpty()) directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  QString name = QStringLiteral("tappora-") + display;
  if (directory.isEmpty()) {
    // No private runtime directory: the shared temporary folder, with the user in the name.
    directory = QDir::tempPath();
    name += QStringLiteral("-uid") + QString::number(::getuid());
  }
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
  base_ = directory + QLatin1Char('/') + name;
  lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // only a lock whose owner is gone is stale, however old
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer->canReadLine()) return;
        if (peer->readLine() == showRequest) {
          if (onShowRequested) onShowRequested();
          peer->write(showAnswer);
          peer->flush();
        }
        peer->disconnectFromServer();
      });
    }
  });
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_ && lock_->isLocked()) lock_->unlock();
}

SingleInstance::Claim SingleInstance::claim() {
  QElapsedTimer waited;
  waited.start();
  // The first instance may be between taking the lock and listening: ask again for a while.
  while (true) {
    if (lock_->tryLock(0)) {
      QLocalServer::removeServer(socketPath());  // a socket file left by a killed instance
      if (!server_.listen(socketPath())) return Claim::failed;
      return Claim::first;
    }
    if (askRunningInstance()) return Claim::handedOver;
    if (waited.elapsed() > 5000) return Claim::failed;
    QThread::msleep(100);
  }
}

bool SingleInstance::askRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(1000)) return false;
  socket.write(showRequest);
  if (!socket.waitForBytesWritten(1000)) return false;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(3000)) return false;
  return socket.readLine() == showAnswer;
}
