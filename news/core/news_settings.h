#pragma once
// The viewer's settings: an INI file in the user's config folder, with the
// values under "Software/Quarel Tavinor Updates en Nieuws/instellingen".
// Every value is stored as text.

#include <QSettings>
#include <QString>
#include <cstdint>

namespace tavinor::news {

class NewsSettings {
 public:
  // The settings in the given INI file (created when first written).
  explicit NewsSettings(const QString& ini_file);

  // <user config folder>/tavinor/morvel.ini.
  static QString DefaultFile();

  // "LastWebCheckInt": day number of the last successful news download;
  // kNeverChecked when absent or unreadable.
  int32_t lastWebCheck() const;
  void setLastWebCheck(int32_t day);

  // "LastWebModified": the highest LastModified stamp seen; empty when absent.
  QString lastWebModified() const;
  void setLastWebModified(const QString& stamp);

  // "CachedOverHttps": the cached document came over https ("1") or not ("0",
  // also when absent). Only such a document may have an update run.
  bool cachedOverHttps() const;
  void setCachedOverHttps(bool https);

  // "NewsServer" and "CrashServer": base addresses of the maker's servers.
  QString newsServer() const;
  QString crashServer() const;

 private:
  QString Read(const char* name, const QString& fallback) const;
  void Write(const char* name, const QString& value);

  mutable QSettings settings_;
};

}  // namespace tavinor::news
