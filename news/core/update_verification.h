#pragma once
// A downloaded update runs only when it is the file the news document names:
// it came over HTTPS and its SHA-256 equals the document's `Sha256`.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tavinor::news {

// The SHA-256 of the bytes, lower-case hexadecimal.
QString Sha256Hex(const QByteArray& bytes);

// True when the update may run: it arrived from an https address (after any
// redirect) and the expected digest is given and equal (case and blanks
// around it do not matter). False for an empty expected digest.
bool IsVerifiedUpdate(const QUrl& arrived_from, const QByteArray& content, const QString& expected_sha256);

}  // namespace tavinor::news
