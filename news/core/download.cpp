#include "news/core/download.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace tavinor::news {
namespace {

// Failures where no connection came about, worth one more try.
bool IsConnectionFailure(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return true;
    default:
      return false;
  }
}

}  // namespace

Download::Download(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

Download::~Download() { stop(); }

void Download::addTrustedCertificates(const QList<QSslCertificate>& certificates) {
  trusted_ += certificates;
}

bool Download::start(const QUrl& url) {
  if (isBusy()) return false;
  url_ = url;
  retries_left_ = options_.connection_retries;
  state_ = State::Busy;
  if (url.scheme() != u"http" && url.scheme() != u"https") {
    // Only the web: a document must not make us read local files. The
    // failure arrives like any other, after start() has returned.
    content_.clear();
    final_url_ = url;
    error_ = QStringLiteral("Geen http- of https-adres: ") + url.toString();
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (state_ != State::Busy || reply_) return;
          state_ = State::Failed;
          emit finished();
        },
        Qt::QueuedConnection);
    return true;
  }
  Attempt();
  return true;
}

void Download::Attempt() {
  content_.clear();
  error_.clear();
  final_url_ = url_;
  QNetworkRequest request(url_);
  request.setHeader(QNetworkRequest::UserAgentHeader, options_.agent);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(options_.inactivity_timeout_ms);
  if (!trusted_.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(trusted_);
    request.setSslConfiguration(ssl);
  }
  reply_ = network_.get(request);
  connect(reply_, &QNetworkReply::readyRead, this, &Download::OnReadyRead);
  connect(reply_, &QNetworkReply::downloadProgress, this, &Download::progress);
  connect(reply_, &QNetworkReply::finished, this, &Download::OnFinished);
}

void Download::OnReadyRead() {
  QNetworkReply* reply = reply_.data();
  if (!reply) return;
  content_ += reply->readAll();
  if (content_.size() > options_.max_bytes && error_.isEmpty()) {
    error_ = QStringLiteral("Het antwoord is groter dan %1 bytes.").arg(options_.max_bytes);
    reply->abort();  // OnFinished follows and keeps this error
  }
}

void Download::OnFinished() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  Detach();
  reply->deleteLater();
  content_ += reply->readAll();
  final_url_ = reply->url();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (!error_.isEmpty()) {
    // Too large: the error is already set.
  } else if (reply->error() != QNetworkReply::NoError && IsConnectionFailure(reply->error()) &&
             content_.isEmpty() && retries_left_ > 0) {
    --retries_left_;
    Attempt();
    return;
  } else if (status != 0 && (status < 200 || status >= 300)) {
    error_ = QString::number(status) + u' ' +
             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  } else if (reply->error() != QNetworkReply::NoError) {
    error_ = reply->errorString();
  }
  if (!error_.isEmpty()) content_.clear();
  state_ = error_.isEmpty() ? State::Finished : State::Failed;
  emit finished();
}

void Download::Detach() {
  if (reply_) disconnect(reply_, nullptr, this, nullptr);
}

void Download::stop() {
  if (QNetworkReply* reply = reply_) {
    Detach();
    reply_ = nullptr;
    reply->abort();
    reply->deleteLater();
  }
  if (state_ == State::Busy) state_ = State::Idle;
}

}  // namespace tavinor::news
