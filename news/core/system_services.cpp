/*
 * Holds the viewer's few direct uses of the operating system. It answers the connection question
 * from the local interfaces alone, makes and checks a per-user temporary folder, reads a file from
 * that folder only when it is the user's own regular file, and starts a downloaded update by its
 * kind.
 */
#include "news/core/system_services.h"

#include <QDesktopServices>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavinor::news {

bool HasConnectionTo(const QUrl& server) {
  const QString host = server.host();
  // A local server needs no interface, so this test comes before the interface scan.
  if (host == u"localhost" || QHostAddress(host).isLoopback()) return true;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    // Any address on a running interface is enough; no host is looked up and nothing is sent.
    if (!interface.addressEntries().isEmpty()) return true;
  }
  return false;
}

QString UserTempFolder(const QString& temp_root) {
  if (temp_root.isEmpty()) return QString();
  // For example, root "/tmp" and user id 1000 give "/tmp/tavinor-1000".
  const QString folder = temp_root + QStringLiteral("/tavinor-") + QString::number(geteuid());
  const QByteArray path = QFile::encodeName(folder);
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat info {};
  // lstat does not follow a link, so a link planted under this name fails the folder test.
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return QString();
  }
  // Any group or other bits are removed: mode 0755 becomes 0700.
  if ((info.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) return QString();
  return folder;
}

std::optional<QByteArray> ReadOwnFile(const QString& file, qint64 max_bytes) {
  const QByteArray path = QFile::encodeName(file);
  // No link is followed and a pipe does not block the open.
  const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) {
    // For example, O_NOFOLLOW makes opening a link fail with ELOOP, and whatever is there is then
    // removed.
    if (errno != ENOENT && lstat(path.constData(), &info) == 0) unlink(path.constData());
    return std::nullopt;
  }
  // fstat checks the object that was actually opened, not whatever the name points to later.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      info.st_size > max_bytes) {
    close(fd);
    unlink(path.constData());
    return std::nullopt;
  }
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(info.st_size));
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, n);
    // The file may have grown since fstat; reading stops once it is over the limit, and the result
    // is refused below.
    if (bytes.size() > max_bytes) break;
  }
  close(fd);
  if (bytes.size() > max_bytes) return std::nullopt;
  return bytes;
}

bool StartUpdateFile(const QString& file) {
  QFile update(file);
  if (!update.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = update.read(4);
  update.close();
  // The first four bytes decide: the ELF magic number or a "#!" line marks a program.
  if (head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!")) {
    update.setPermissions(update.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // The update runs with its own folder as the working directory.
    return QProcess::startDetached(file, {}, QFileInfo(file).absolutePath());
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace tavinor::news
