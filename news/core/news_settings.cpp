/*
 * Reads and writes the viewer's settings in one INI file. Every getter looks up its key under the
 * common prefix and falls back to a default when the key is absent, and every setter writes text
 * and syncs at once, so a later session sees the value even if this one ends abruptly.
 */
#include "news/core/news_settings.h"

#include <QStandardPaths>

#include "news/core/daily_check.h"
#include "news/core/news_address.h"

namespace tavinor::news {
namespace {

// The trailing slash lets a bare name be appended: "LastWebModified" becomes the full key below
// this group.
const QString kKey = QStringLiteral("Software/Quarel Tavinor Updates en Nieuws/instellingen/");

}  // namespace

NewsSettings::NewsSettings(const QString& ini_file) : settings_(ini_file, QSettings::IniFormat) {}

QString NewsSettings::DefaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/tavinor/morvel.ini");
}

QString NewsSettings::Read(const char* name, const QString& fallback) const {
  // The fallback is returned only when the key is absent; a present but empty value comes back as
  // the empty text.
  return settings_.value(kKey + QLatin1String(name), fallback).toString();
}

void NewsSettings::Write(const char* name, const QString& value) {
  settings_.setValue(kKey + QLatin1String(name), value);
  settings_.sync();  // on disk now, not only when the program ends
}

int32_t NewsSettings::lastWebCheck() const {
  // The default is stored as text too, so ParseDayNumber handles an absent key and a written one
  // the same way.
  return ParseDayNumber(Read("LastWebCheckInt", QString::number(kNeverChecked)));
}

void NewsSettings::setLastWebCheck(int32_t day) { Write("LastWebCheckInt", QString::number(day)); }

QString NewsSettings::lastWebModified() const { return Read("LastWebModified", QString()); }

void NewsSettings::setLastWebModified(const QString& stamp) { Write("LastWebModified", stamp); }

// Only the exact text "1" counts, so "true", "yes" or any other value reads as not over https.
bool NewsSettings::cachedOverHttps() const { return Read("CachedOverHttps", QString()) == u"1"; }

void NewsSettings::setCachedOverHttps(bool https) {
  Write("CachedOverHttps", https ? QStringLiteral("1") : QStringLiteral("0"));
}

// A server written in the INI file replaces the built-in default; when the key is absent the
// default is used.
QString NewsSettings::newsServer() const {
  return Read("NewsServer", QString::fromLatin1(kDefaultNewsServer));
}

QString NewsSettings::crashServer() const {
  return Read("CrashServer", QString::fromLatin1(kDefaultCrashServer));
}

}  // namespace tavinor::news
