/*
 * Reads and writes the values of one payroll program's key in an INI file through QSettings. Every
 * Read and Write opens the file anew, so a value written by another process shows up at the next
 * read. Key names are joined as "<KeyPath>/<name>", and the named accessors only fill in their
 * defaults.
 */
#include "backup/core/settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>

#include "backup/core/texts.h"

namespace tavinor::backup {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::filesystem::path BackupSettings::DefaultFile() {
  // A set but empty variable counts as unset and falls through to the config folder.
  if (const char* file = std::getenv("TAVINOR_BACKUP_SETTINGS"); file != nullptr && *file != 0) {
    return file;
  }
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(config.toStdString()) / "tavinor" / "backup.ini";
}

BackupSettings::BackupSettings(std::filesystem::path file, std::string payroll_key)
    : file_(std::move(file)), payroll_key_(std::move(payroll_key)) {}

std::string BackupSettings::KeyPath() const {
  // For the payroll key "A" this gives "Software/<application title>/A".
  return std::string("Software/") + texts::kApplicationTitle + "/" + payroll_key_;
}

std::string BackupSettings::Read(const std::string& name, const std::string& fallback) const {
  QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
  // The slashes make QSettings groups; in the INI file the parts before the last name form the
  // section.
  const QVariant value = settings.value(Q(KeyPath() + "/" + name));
  // Only a missing value gives `fallback`; a value stored as empty comes back as the empty string.
  return value.isValid() ? value.toString().toStdString() : fallback;
}

long BackupSettings::ReadNumber(const std::string& name, long fallback) const {
  const std::string text = Read(name);
  // Only plain digits, at most 9, are taken: "30" gives 30, while "-5", " 30" or "1e3" give
  // `fallback`. Nine digits stay below 1,000,000,000, so std::stol cannot go out of range.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    return fallback;
  }
  return std::stol(text);
}

bool BackupSettings::Write(const std::string& name, const std::string& value) const {
  QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
  settings.setValue(Q(KeyPath() + "/" + name), Q(value));
  // sync writes the file now, so status() tells whether this write reached it.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::string BackupSettings::Backuppath() const { return Read("Backuppath"); }

// The defaults are the constants of settings.h; a stored value always wins, even an empty one.
std::string BackupSettings::HelpdeskUrl() const { return Read("HelpdeskUrl", kDefaultHelpdeskUrl); }

std::string BackupSettings::HelpdeskEmail() const {
  return Read("HelpdeskEmail", kDefaultHelpdeskEmail);
}

std::string BackupSettings::HarveltWebsite() const {
  return Read("HarveltWebsite", kDefaultHarveltWebsite);
}

std::string BackupSettings::QuarelWebsite() const {
  return Read("QuarelWebsite", kDefaultQuarelWebsite);
}

}  // namespace tavinor::backup
