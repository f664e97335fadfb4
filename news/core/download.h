#pragma once
// One HTTP download in the background. Its progress and completion arrive as
// signals on the thread that owns it. A start while it is busy is ignored.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace tavinor::news {

class Download : public QObject {
  Q_OBJECT

 public:
  enum class State { Idle, Busy, Finished, Failed };

  struct Options {
    QByteArray agent;               // the User-Agent header
    int connection_retries = 0;     // extra attempts when no connection came about
    qint64 max_bytes = 16 << 20;    // a larger answer fails
    int inactivity_timeout_ms = 30000;  // nothing arrives this long: the transfer fails
    int deadline_ms = 60000;            // the whole transfer, however it trickles in
  };

  explicit Download(Options options, QObject* parent = nullptr);
  ~Download() override;

  // Starts a GET; returns false and changes nothing while busy.
  bool start(const QUrl& url);
  // Aborts a running transfer; no signal comes after this. The state is Idle.
  void stop();

  State state() const { return state_; }
  bool isBusy() const { return state_ == State::Busy; }
  // The body of a successful (2xx) answer; empty otherwise.
  const QByteArray& content() const { return content_; }
  // Why it failed; empty when it did not, or when the server sent nothing
  // without an error.
  const QString& errorText() const { return error_; }
  // The address the answer came from, after redirects.
  const QUrl& finalUrl() const { return final_url_; }

  // Certificates trusted in addition to the system's (for a private server).
  void addTrustedCertificates(const QList<QSslCertificate>& certificates);

 signals:
  void progress(qint64 received, qint64 total);
  void finished();

 private:
  void Attempt();
  void OnReadyRead();
  void OnFinished();
  void Detach();
  // Ends the running transfer with this error.
  void Fail(const QString& error);

  Options options_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QTimer inactivity_;
  QTimer deadline_;
  QList<QSslCertificate> trusted_;
  QUrl url_;
  State state_ = State::Idle;
  int retries_left_ = 0;
  QByteArray content_;
  QString error_;
  QUrl final_url_;
};

}  // namespace tavinor::news
