#pragma once
// One bounded GET request for text: HTTPS only (every redirect too), a time-out for the whole
// exchange, and a limit on the body's size. Nothing but the caller's headers is added by us: no
// cookies, no credentials, no cache.

#include "core/timer_source.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpsGetLimits {
  std::chrono::milliseconds timeout{15000};
  qint64 maxBodyBytes = 1024 * 1024;
};

// Where a request may start: an https:// address, or plain http:// to a literal loopback address
// (127.0.0.0/8 or ::1), which never leaves the machine. Redirects must always be https://.
bool isAllowedRequestUrl(const QUrl& url);

class HttpsGet : public QObject {
  Q_OBJECT
 public:
  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  explicit HttpsGet(TimerSource& timers, HttpsGetLimits limits = {}, QObject* parent = nullptr);
  ~HttpsGet() override;

  // Sends the request; exactly one of succeeded() or failed() follows, unless cancel() comes
  // first. The response status is not examined: an error page's body is a body like any other.
  void start(const QUrl& url, const Headers& headers);
  // Aborts a running request; neither signal is emitted for it afterwards.
  void cancel();
  bool isRunning() const;

 signals:
  // The body, decoded by the charset the response declares (UTF-8 when it declares none).
  void succeeded(const QString& body);
  void failed(const QString& reason);

 private:
  void onReadyRead();
  void onFinished();
  void fail(const QString& reason);
  void stop();

  TimerSource& timers_;
  HttpsGetLimits limits_;
  std::unique_ptr<QNetworkAccessManager> network_;
  QPointer<QNetworkReply> reply_;
  std::shared_ptr<TimerHandle> deadline_;
  QByteArray body_;
};
