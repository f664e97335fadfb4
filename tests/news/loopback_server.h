#pragma once
// A small HTTP(S) server on loopback for the viewer's tests: it serves fixed
// answers by path, optionally in slow pieces, and counts the requests.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <memory>

namespace tavinor::news::testing {

struct Answer {
  int status = 200;
  QByteArray reason = "OK";
  QByteArray body{};
  int piece_bytes = 0;     // > 0: the body goes out in pieces of this size
  int piece_delay_ms = 0;  // with this pause between them
  QByteArray headers{};    // more header lines, each ending in "\r\n"
  bool silent = false;     // read the request and never answer
};

class LoopbackServer : public QObject {
  Q_OBJECT

 public:
  // tls: answer HTTPS with the test certificate for "localhost".
  explicit LoopbackServer(bool tls = false);
  ~LoopbackServer() override;

  void serve(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
  // "http://127.0.0.1:<port>" or "https://localhost:<port>".
  QString base() const;
  QUrl url(const QString& path) const { return QUrl(base() + path); }
  // The paths (with query) asked for, in order.
  const QList<QString>& requests() const { return requests_; }
  int requestsFor(const QString& path) const;
  QByteArray lastAgent() const { return last_agent_; }

  // The certificate a client must trust to speak to the TLS server.
  static QList<QSslCertificate> Certificate();

 private:
  void Accept();
  void Respond(class QTcpSocket* socket, const QByteArray& request);

  bool tls_;
  std::unique_ptr<QTcpServer> server_;
  QHash<QString, Answer> answers_;
  QList<QString> requests_;
  QByteArray last_agent_;
};

}  // namespace tavinor::news::testing
