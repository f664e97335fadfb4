#pragma once
// What the viewer asks of the system: is there a connection, start an update.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tavinor::news {

// True when the server can be reached in principle: it is this machine, or a
// network interface other than loopback is up with an address.
bool HasConnectionTo(const QUrl& server);

// The user's own temporary folder: <temp root>/tavinor-<user id>, made with
// mode 0700 when missing. The cached news and the downloaded update live
// there, where no other user of the machine can put or change a file. An
// existing folder must be a real folder of this user; it is closed to others
// when it was not. Returns the empty text when no such folder can be had.
QString UserTempFolder(const QString& temp_root);

// The bytes of a plain file of this user, at most max_bytes of them. Anything
// else in its place (a file of another user, a link, a pipe, a device, a file
// that is too large) is removed and nothing is returned: a file planted there
// is never read. Nothing when there is no file.
std::optional<QByteArray> ReadOwnFile(const QString& file, qint64 max_bytes);

// Starts a downloaded update with its default action: a program (ELF or a
// script with "#!") is made executable for its owner and started on its own;
// any other file is opened by the desktop. Returns false when that failed.
bool StartUpdateFile(const QString& file);

}  // namespace tavinor::news
