/*
 * Turns a server base and a product code into the news address, the paths of the cached and
 * shipped copies, and the local file name of a downloaded update. The functions keep no state and
 * can be called in any order.
 */
#include "news/core/news_address.h"

#include <QDir>
#include <QFileInfo>

#include "platform/random/random_source.h"

namespace tavinor::news {

QUrl NewsAddress(const QString& base, const QString& product_code) {
  QString start = base.trimmed();
  while (start.endsWith(u'/')) start.chop(1);
  return QUrl(start + QStringLiteral("/quarel/") + product_code.toUpper() + QStringLiteral(".html?id=") +
              QString::number(random::Below(100000)));
}

QString CachedDocumentPath(const QString& temp_folder, const QString& product_code) {
  return QDir(temp_folder).filePath(product_code + QStringLiteral(".html"));
}

QString ShippedDocumentPath(const QString& program_folder, const QString& product_code) {
  return QDir(program_folder).filePath(product_code + QStringLiteral(".html"));
}

QString UpdateFileName(const QString& product_code, const QUrl& update_address) {
  const QString suffix = QFileInfo(update_address.path()).suffix();
  // QFileInfo::suffix takes what follows the last dot, so "a.tar.gz" gives "gz"; a suffix longer
  // than eight characters, or one holding a non-ASCII or punctuation character, is dropped.
  bool plain = !suffix.isEmpty() && suffix.size() <= 8;
  for (const QChar c : suffix) plain = plain && c.isLetterOrNumber() && c.unicode() < 128;
  return QStringLiteral("Update") + product_code + (plain ? u'.' + suffix : QString());
}

}  // namespace tavinor::news
