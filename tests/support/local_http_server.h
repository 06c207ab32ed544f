#pragma once
// A plain-HTTP server on 127.0.0.1 that gives every request one canned answer, and keeps the
// request heads it received, so network code can be tested without a network.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class LocalHttpServer : public QObject {
  Q_OBJECT
 public:
  struct Reply {
    enum class Kind { answer, closeAtOnce, neverAnswer } kind = Kind::answer;
    QByteArray raw;  // the whole answer, status line to body, for Kind::answer
  };

  // An answer with Content-Length (unless `announceLength` is false: then the closed connection
  // ends the body), "Connection: close" and the given extra header lines.
  static Reply answer(int status, const QByteArray& body,
                      const QByteArray& contentType = "application/json; charset=utf-8",
                      const QList<QByteArray>& extraHeaders = {}, bool announceLength = true);
  static Reply redirect(const QUrl& location);
  static Reply closeAtOnce() { return {Reply::Kind::closeAtOnce, {}}; }
  static Reply neverAnswer() { return {Reply::Kind::neverAnswer, {}}; }

  explicit LocalHttpServer(Reply reply, QObject* parent = nullptr);

  QUrl baseUrl() const;  // http://127.0.0.1:<port>
  // The heads (request line and header lines) of the requests received so far.
  const QList<QByteArray>& requestHeads() const { return heads_; }

 signals:
  void requestReceived();

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  Reply reply_;
  QList<QByteArray> heads_;
};
