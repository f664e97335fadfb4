/*
 * Downloads one http or https address through Qt's network access. start() checks the scheme and
 * arms an overall deadline. Attempt() sends the request and restarts an inactivity timer on each
 * sign of life. OnReadyRead() gathers the body up to max_bytes, and OnFinished() turns the reply
 * into content or an error text and emits finished(). Fail() records the first error and aborts
 * the reply, so the run still ends in OnFinished(). stop() cuts the reply loose without any
 * signal.
 */
#include "news/core/download.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace tavinor::news {
namespace {

// Failures where no connection came about, worth one more try.
bool IsConnectionFailure(QNetworkReply::NetworkError error) {
  // These are failures that happen before any HTTP answer. An HTTP error status is not among them,
  // and neither is the cancellation that Fail() causes through abort().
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

// Rounds up to whole seconds: 1500 ms gives "2" and 1000 ms gives "1", so a timeout of 1 to 999 ms
// never shows as 0 s.
QString Seconds(int ms) { return QString::number((ms + 999) / 1000); }

// The reason phrase of a status line as plain words: no control characters,
// no more than a line.
QString ReasonPhrase(const QString& reason) {
  QString out;
  for (const QChar c : reason) out += c.isPrint() ? c : QChar(u' ');
  out = out.simplified();
  return out.size() > 80 ? out.left(80) + QStringLiteral("...") : out;
}

// Why the redirect of this reply was not followed.
QString RefusedRedirect(const QNetworkReply& reply) {
  if (reply.error() == QNetworkReply::TooManyRedirectsError) {
    return QStringLiteral("Doorverwijzing geweigerd: te veel doorverwijzingen.");
  }
  const QUrl asked = reply.request().url();
  const QByteArray location = reply.rawHeader("Location").trimmed();
  // The reply may already name the address it was sent to.
  const QUrl target = !location.isEmpty() ? reply.url().resolved(QUrl::fromEncoded(location))
                      : reply.url() != asked ? reply.url()
                                             : QUrl();
  if (target.isEmpty()) return QStringLiteral("Doorverwijzing geweigerd: de server gaf geen adres op.");
  const QString to = ReasonPhrase(target.toString(QUrl::RemoveUserInfo));
  const QString scheme = target.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") {
    return QStringLiteral("Doorverwijzing naar %1 geweigerd: alleen http- en https-adressen zijn toegestaan.")
        .arg(to);
  }
  if (asked.scheme() == u"https" && scheme == u"http") {
    return QStringLiteral("Doorverwijzing naar %1 geweigerd: van een beveiligde (https) naar een "
                          "onbeveiligde (http) verbinding.")
        .arg(to);
  }
  return QStringLiteral("Doorverwijzing naar %1 geweigerd.").arg(to);
}

}  // namespace

// Both timers fire at most once per arming. inactivity_ is re-armed by Attempt() and by each
// arrival of data, while deadline_ is armed only by start(). Their timeouts go through Fail(),
// which ignores them once an error is set or no reply is open.
Download::Download(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  inactivity_.setSingleShot(true);
  deadline_.setSingleShot(true);
  connect(&inactivity_, &QTimer::timeout, this, [this] {
    Fail(QStringLiteral("De server heeft niet op tijd geantwoord (%1 s niets ontvangen).")
             .arg(Seconds(options_.inactivity_timeout_ms)));
  });
  connect(&deadline_, &QTimer::timeout, this, [this] {
    Fail(QStringLiteral("De server heeft het antwoord niet op tijd gestuurd (niet binnen %1 s).")
             .arg(Seconds(options_.deadline_ms)));
  });
}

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
          // Skipped when stop() ran in between, because state_ is then Idle, or when a new start()
          // already has a reply open. Either way, a stale failure is not reported.
          if (state_ != State::Busy || reply_) return;
          state_ = State::Failed;
          emit finished();
        },
        Qt::QueuedConnection);
    return true;
  }
  // The deadline is started only here, so it spans every retry. With a 30 s deadline, all attempts
  // together still get 30 s.
  deadline_.start(options_.deadline_ms);
  Attempt();
  return true;
}

void Download::Attempt() {
  content_.clear();
  error_.clear();
  final_url_ = url_;
  QNetworkRequest request(url_);
  request.setHeader(QNetworkRequest::UserAgentHeader, options_.agent);
  // Qt follows redirects itself unless they lead to a less safe scheme, such as from https to
  // http. A reply that still carries a 3xx status is explained by RefusedRedirect().
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!trusted_.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(trusted_);
    request.setSslConfiguration(ssl);
  }
  reply_ = network_.get(request);
  inactivity_.start(options_.inactivity_timeout_ms);
  // Anything that arrives shows the server is still there.
  connect(reply_, &QNetworkReply::metaDataChanged, &inactivity_, qOverload<>(&QTimer::start));
  connect(reply_, &QNetworkReply::readyRead, &inactivity_, qOverload<>(&QTimer::start));
  connect(reply_, &QNetworkReply::readyRead, this, &Download::OnReadyRead);
  connect(reply_, &QNetworkReply::downloadProgress, this, &Download::progress);
  connect(reply_, &QNetworkReply::finished, this, &Download::OnFinished);
}

void Download::OnReadyRead() {
  QNetworkReply* reply = reply_.data();
  if (!reply) return;
  content_ += reply->readAll();
  // The limit is checked after appending, so content_ can exceed max_bytes by one chunk before the
  // abort.
  if (content_.size() > options_.max_bytes && error_.isEmpty()) {
    Fail(QStringLiteral("Het antwoord is groter dan %1 bytes.").arg(options_.max_bytes));
  }
}

void Download::Fail(const QString& error) {
  QNetworkReply* reply = reply_.data();
  // Only the first failure counts. A later timeout or size error, a call after the run has ended,
  // or a call with no reply open is ignored.
  if (!reply || state_ != State::Busy || !error_.isEmpty()) return;
  error_ = error;
  reply->abort();  // OnFinished follows and keeps this error
}

void Download::OnFinished() {
  // Detach comes first, so signals this reply still sends cannot reach this object or re-arm the
  // inactivity timer.
  QNetworkReply* reply = reply_;
  if (!reply) return;
  Detach();
  inactivity_.stop();
  reply->deleteLater();
  // After abort() the reply is closed and nothing more is read. Otherwise, bytes that
  // OnReadyRead() has not taken yet are appended.
  if (reply->isOpen()) content_ += reply->readAll();
  final_url_ = reply->url();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (!error_.isEmpty()) {
    // Too large or too slow: the error is already set.
  } else if (status >= 300 && status < 400) {
    error_ = RefusedRedirect(*reply);  // a redirect that was followed ends in its target's status
  } else if (reply->error() != QNetworkReply::NoError && IsConnectionFailure(reply->error()) &&
             content_.isEmpty() && retries_left_ > 0) {
    // Retries happen only while nothing has arrived. With connection_retries 2 there are at most
    // three attempts, all under the one deadline.
    --retries_left_;
    Attempt();
    return;
  } else if (status != 0 && (status < 200 || status >= 300)) {
    // For example, status 404 with the reason "Not Found" gives "404 Not Found".
    error_ = QString::number(status) + u' ' +
             ReasonPhrase(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
  } else if (reply->error() != QNetworkReply::NoError) {
    error_ = reply->errorString();
  }
  if (!error_.isEmpty()) content_.clear();
  deadline_.stop();
  state_ = error_.isEmpty() ? State::Finished : State::Failed;
  emit finished();
}

void Download::Detach() {
  if (!reply_) return;
  disconnect(reply_, nullptr, this, nullptr);
  disconnect(reply_, nullptr, &inactivity_, nullptr);
}

// Ends the run without emitting finished(). A Finished or Failed result stays readable; only a
// busy run goes back to Idle.
void Download::stop() {
  inactivity_.stop();
  deadline_.stop();
  if (QNetworkReply* reply = reply_) {
    Detach();
    // reply_ is emptied before abort(), so OnReadyRead() and Fail() see no reply. The earlier
    // disconnect keeps the abort's finished signal away from OnFinished().
    reply_ = nullptr;
    reply->abort();
    reply->deleteLater();
  }
  if (state_ == State::Busy) state_ = State::Idle;
}

}  // namespace tavinor::news
