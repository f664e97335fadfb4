/*
 * Derives the program version from the compiled-in file version and compares it with the version
 * the document offers.
 */
#include "news/core/program_version.h"

namespace tavinor::news {

QString ProgramFileVersion() { return QStringLiteral(MORVEL_FILE_VERSION); }

QString GetProgramVersion(const QString& file_version) {
  const qsizetype dot = file_version.lastIndexOf(u'.');
  // The last "." decides, so "7" gives the empty text and "1.2" gives "1".
  return dot < 0 ? QString() : file_version.left(dot);
}

bool IsUpdateAvailable(const QString& program_version, const DocumentProperties& properties) {
  // An older Versie also counts, for example "2005.4.0" against a program at "2006.1.0".
  return program_version != properties.versie && !properties.url.isEmpty();
}

}  // namespace tavinor::news
