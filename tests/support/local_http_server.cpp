#include "local_http_server.h"

#include <QTcpSocket>

#include <memory>

LocalHttpServer::Reply LocalHttpServer::answer(int status, const QByteArray& body, const QByteArray& contentType,
                                               const QList<QByteArray>& extraHeaders, bool announceLength) {
  QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\n";
  if (!contentType.isEmpty()) raw += "Content-Type: " + contentType + "\r\n";
  if (announceLength) raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  for (const QByteArray& header : extraHeaders) raw += header + "\r\n";
  raw += "Connection: close\r\n\r\n" + body;
  return {Reply::Kind::answer, raw};
}

LocalHttpServer::Reply LocalHttpServer::redirect(const QUrl& location) {
  return answer(302, {}, {}, {"Location: " + location.toEncoded()});
}

LocalHttpServer::LocalHttpServer(Reply reply, QObject* parent) : QObject(parent), reply_(std::move(reply)) {
  server_.listen(QHostAddress::LocalHost);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

QUrl LocalHttpServer::baseUrl() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void LocalHttpServer::serve(QTcpSocket* socket) {
  socket->setParent(this);
  auto pending = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
    *pending += socket->readAll();
    const qsizetype end = pending->indexOf("\r\n\r\n");
    if (end < 0) return;
    heads_.append(pending->left(end));
    pending->clear();
    emit requestReceived();
    switch (reply_.kind) {
      case Reply::Kind::answer:
        socket->write(reply_.raw);
        socket->disconnectFromHost();  // after the answer is written
        break;
      case Reply::Kind::closeAtOnce:
        socket->abort();
        break;
      case Reply::Kind::neverAnswer:
        break;
    }
  });
}
