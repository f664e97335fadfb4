#pragma once
// The program's own version and whether the news document offers another.

#include <QString>

#include "news/core/news_document.h"

namespace tavinor::news {

// The file version of this program, four numbers joined by "." (compiled in
// from the project version).
QString ProgramFileVersion();

// A file version less its last number: "2006.1.0.0" gives "2006.1.0". Text
// without a "." gives the empty text.
QString GetProgramVersion(const QString& file_version);

// True when the document's `Versie` differs from the program version (any
// difference, not only a higher number) and it gives an update address.
bool IsUpdateAvailable(const QString& program_version, const DocumentProperties& properties);

}  // namespace tavinor::news
