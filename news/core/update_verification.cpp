/*
 * Decides whether a downloaded update may run by comparing its SHA-256 with the digest the
 * document gives.
 */
#include "news/core/update_verification.h"

#include <QCryptographicHash>

namespace tavinor::news {

QString Sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool IsVerifiedUpdate(const QUrl& arrived_from, const QByteArray& content, const QString& expected_sha256) {
  // An upper-case digest, or one padded with spaces, still matches; a digest of any length other
  // than 64 fails before the content is hashed.
  const QString expected = expected_sha256.trimmed().toLower();
  return arrived_from.scheme() == u"https" && expected.size() == 64 && Sha256Hex(content) == expected;
}

}  // namespace tavinor::news
