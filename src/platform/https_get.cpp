#include "platform/https_get.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace {

// The charset parameter of a Content-Type value, if any ("text/plain; charset=utf-8" -> "utf-8").
QByteArray declaredCharset(const QByteArray& contentType) {
  for (const QByteArray& part : contentType.split(';')) {
    const QByteArray p = part.trimmed();
    if (p.toLower().startsWith("charset=")) {
      QByteArray value = p.mid(8).trimmed();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

// A reply that carries a server's answer, even an error page, rather than a transport failure.
bool isServerAnswer(const QNetworkReply& reply) {
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  const QNetworkReply::NetworkError error = reply.error();
  if (error == QNetworkReply::NoError) return true;
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

bool isAllowedRequestUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  const QHostAddress address(url.host());
  return !address.isNull() && address.isLoopback();
}

HttpsGet::HttpsGet(TimerSource& timers, HttpsGetLimits limits, QObject* parent)
    : QObject(parent), timers_(timers), limits_(limits), network_(std::make_unique<QNetworkAccessManager>()) {}

HttpsGet::~HttpsGet() { stop(); }

void HttpsGet::start(const QUrl& url, const Headers& headers) {
  stop();
  body_.clear();
  if (!isAllowedRequestUrl(url)) {
    const QString reason = "refused to fetch " + url.toDisplayString() + ": not an https address";
    QMetaObject::invokeMethod(this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
    return;
  }

  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

  reply_ = network_->get(request);
  connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
    if (target.scheme() == QLatin1String("https"))
      emit reply_->redirectAllowed();
    else
      fail("refused a redirect to " + target.toDisplayString() + ": not an https address");
  });
  connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.maxBodyBytes)
      fail(QString("the answer announces %1 bytes, more than the limit of %2").arg(length.toLongLong()).arg(limits_.maxBodyBytes));
  });
  connect(reply_, &QNetworkReply::readyRead, this, &HttpsGet::onReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &HttpsGet::onFinished);
  deadline_ = timers_.singleShot(limits_.timeout, [this] {
    fail(QString("no complete answer within %1 ms").arg(limits_.timeout.count()));
  });
}

void HttpsGet::cancel() { stop(); }

bool HttpsGet::isRunning() const { return !reply_.isNull(); }

void HttpsGet::onReadyRead() {
  if (!reply_) return;
  body_ += reply_->readAll();
  if (body_.size() > limits_.maxBodyBytes)
    fail(QString("the answer is longer than the limit of %1 bytes").arg(limits_.maxBodyBytes));
}

void HttpsGet::onFinished() {
  if (!reply_) return;
  body_ += reply_->readAll();
  if (body_.size() > limits_.maxBodyBytes)
    return fail(QString("the answer is longer than the limit of %1 bytes").arg(limits_.maxBodyBytes));
  if (!isServerAnswer(*reply_)) return fail(reply_->errorString());

  const QByteArray charset = declaredCharset(reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray());
  QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8") : charset);
  if (!decoder.isValid()) return fail("the answer's charset " + QString::fromLatin1(charset) + " is unknown");
  const QString body = decoder.decode(body_);
  if (decoder.hasError()) return fail("the answer is not valid " + QString::fromLatin1(decoder.name()));
  stop();
  emit succeeded(body);
}

void HttpsGet::fail(const QString& reason) {
  if (!reply_) return;
  stop();
  emit failed(reason);
}

void HttpsGet::stop() {
  if (deadline_) deadline_->cancel();
  deadline_.reset();
  if (QNetworkReply* reply = reply_) {
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  body_.clear();
}
