#include "news/core/system_services.h"

#include <QDesktopServices>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace tavinor::news {

bool HasConnectionTo(const QUrl& server) {
  const QString host = server.host();
  if (host == u"localhost" || QHostAddress(host).isLoopback()) return true;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    if (!interface.addressEntries().isEmpty()) return true;
  }
  return false;
}

QString UserTempFolder(const QString& temp_root) {
  if (temp_root.isEmpty()) return QString();
  const QString folder = temp_root + QStringLiteral("/tavinor-") + QString::number(geteuid());
  const QByteArray path = QFile::encodeName(folder);
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat info {};
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return QString();
  }
  if ((info.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) return QString();
  return folder;
}

bool StartUpdateFile(const QString& file) {
  QFile update(file);
  if (!update.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = update.read(4);
  update.close();
  if (head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!")) {
    update.setPermissions(update.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(file, {}, QFileInfo(file).absolutePath());
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace tavinor::news
