/*
 * Runs a local HTTP or HTTPS server for tests on a free port of the loopback address, answering
 * each request from a path-keyed table of canned answers and logging request targets and the last
 * User-Agent. The constructor builds a QSslServer with the certificate and key from the test data,
 * or a plain QTcpServer, and starts listening. Accept gives each connection its own buffer and
 * calls Respond once the headers are complete. An answer can be held back, sent at once, or sent
 * in pieces on a timer.
 */
#include "tests/news/loopback_server.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace tavinor::news::testing {
namespace {

// A file that cannot be opened yields an empty array instead of an error.
QByteArray ReadData(const char* name) {
  QFile file(QStringLiteral(TAVINOR_SOURCE_DIR "/tests/news/data/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QList<QSslCertificate> LoopbackServer::Certificate() {
  return QSslCertificate::fromData(ReadData("localhost-cert.pem"), QSsl::Pem);
}

LoopbackServer::LoopbackServer(bool tls) : tls_(tls) {
  if (tls) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // value(0) gives a null certificate if the file held none.
    config.setLocalCertificate(Certificate().value(0));
    config.setPrivateKey(QSslKey(ReadData("localhost-key.pem"), QSsl::Rsa, QSsl::Pem));
    server->setSslConfiguration(config);
    server_ = std::move(server);
  } else {
    server_ = std::make_unique<QTcpServer>();
  }
  // For the TLS server, Qt emits this signal only once the handshake is complete.
  connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::Accept);
  // No port is given, so the system picks a free one; base() reads it back.
  server_->listen(QHostAddress::LocalHost);
}

LoopbackServer::~LoopbackServer() = default;

// TLS addresses use the name localhost and plain ones the numeric address, each with the port the
// server got.
QString LoopbackServer::base() const {
  return (tls_ ? QStringLiteral("https://localhost:") : QStringLiteral("http://127.0.0.1:")) +
         QString::number(server_->serverPort());
}

int LoopbackServer::requestsFor(const QString& path) const {
  int count = 0;
  // The query string is cut off, so "/a?x=1" counts as a request for "/a".
  for (const QString& request : requests_) count += request.section(u'?', 0, 0) == path ? 1 : 0;
  return count;
}

void LoopbackServer::Accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    // Each connection has its own buffer, kept alive by the lambda that holds it.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      // Only the end of the headers is awaited; a request body is never read, and the cleared
      // buffer lets a later request start afresh.
      if (buffer->contains("\r\n\r\n")) {
        const QByteArray request = *buffer;
        buffer->clear();
        Respond(socket, request);
      }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void LoopbackServer::Respond(QTcpSocket* socket, const QByteArray& request) {
  // The request line is split on spaces, so words[1] is the target; if it is missing, value(1)
  // gives an empty one.
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  const QString target = QString::fromLatin1(words.value(1));
  requests_ << target;
  for (const QByteArray& line : request.split('\n')) {
    // The header name is matched case-insensitively, mid(11) skips "user-agent:", and the last
    // request's value wins.
    if (line.toLower().startsWith("user-agent:")) last_agent_ = line.mid(11).trimmed();
  }
  const auto found = answers_.constFind(target.section(u'?', 0, 0));
  Answer answer =
      found == answers_.constEnd() ? Answer{404, "Not Found", "niet gevonden"} : *found;
  // A silent answer writes nothing and leaves the connection open.
  if (answer.silent) return;
  socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason +
                "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                "\r\n" + answer.headers + "Connection: close\r\n\r\n");
  // A piece size of zero or less sends the whole body and closes at once.
  if (answer.piece_bytes <= 0) {
    socket->write(answer.body);
    socket->disconnectFromHost();
    return;
  }
  // Slow: one piece per tick, until the body is out or the client went away.
  auto* timer = new QTimer(socket);
  auto sent = std::make_shared<qsizetype>(0);
  // The QPointer turns null once the socket is deleted after it disconnects, so the tick can
  // notice this.
  QPointer<QTcpSocket> guarded(socket);
  connect(timer, &QTimer::timeout, this, [guarded, timer, sent, answer] {
    QTcpSocket* out = guarded.data();
    if (!out || out->state() != QAbstractSocket::ConnectedState) return timer->stop();
    out->write(answer.body.mid(*sent, answer.piece_bytes));
    *sent += answer.piece_bytes;
    if (*sent >= answer.body.size()) {
      timer->stop();
      out->disconnectFromHost();
    }
  });
  // The first piece goes out one delay after the headers.
  timer->start(answer.piece_delay_ms);
}

}  // namespace tavinor::news::testing
