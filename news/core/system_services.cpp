#include "news/core/system_services.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>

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
