#pragma once
// Where the news and the downloaded update live.

#include <QString>
#include <QUrl>

namespace tavinor::news {

inline constexpr const char* kDefaultNewsServer = "https://www.quarel.nl";
inline constexpr const char* kDefaultCrashServer = "https://www.quarel.nl";

// base + "/quarel/" + product code in upper case + ".html?id=" + a number from
// 0 to 99999 drawn from the platform random source. A "/" at the end of the
// base is not doubled.
QUrl NewsAddress(const QString& base, const QString& product_code);

// The cached copy: <temp folder>/<product code>.html.
QString CachedDocumentPath(const QString& temp_folder, const QString& product_code);

// The copy shipped beside the program: <program folder>/<product code>.html.
QString ShippedDocumentPath(const QString& program_folder, const QString& product_code);

// "Update" + product code, with the suffix of the update address's file name
// when it has a plain one ("setup.deb" gives "UpdateTAV2012.deb").
QString UpdateFileName(const QString& product_code, const QUrl& update_address);

}  // namespace tavinor::news
