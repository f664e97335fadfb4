#pragma once
// The backup tool's settings: an INI file under the user's config folder
// (QSettings), holding the key "Software/Tavinor Backup 2012/<payroll key>"
// with the values Path, Backuppath and Spanning, and the helpdesk's address
// and e-mail, and the deadlines of a helpdesk transfer (HelpdeskConnectSeconds,
// HelpdeskAnswerSeconds, HelpdeskMinimumRate in bytes per second over
// HelpdeskRateSeconds, HelpdeskTotalSeconds) and the largest backup it takes
// (HelpdeskMaxMegabytes). Every read goes to the file afresh.

#include <filesystem>
#include <string>

namespace tavinor::backup {

class BackupSettings {
 public:
  // The file $TAVINOR_BACKUP_SETTINGS when set, else
  // <config folder>/tavinor/backup.ini (~/.config/tavinor/backup.ini).
  static std::filesystem::path DefaultFile();

  BackupSettings(std::filesystem::path file, std::string payroll_key);

  // A value of this payroll program's key; `fallback` when missing.
  std::string Read(const std::string& name, const std::string& fallback = {}) const;
  // A whole number of at least 0; `fallback` when missing or not such a number.
  long ReadNumber(const std::string& name, long fallback) const;
  // Writes and flushes the value. Returns false when the file cannot be written.
  bool Write(const std::string& name, const std::string& value) const;

  std::string Backuppath() const;  // default empty
  bool WriteBackuppath(const std::string& folder) const { return Write("Backuppath", folder); }

  // The helpdesk backup service and the helpdesk's e-mail address.
  std::string HelpdeskUrl() const;
  std::string HelpdeskEmail() const;
  // The web sites of the Help menu: the calculation module's maker and our own.
  std::string HarveltWebsite() const;
  std::string QuarelWebsite() const;

  const std::filesystem::path& file() const { return file_; }
  std::string KeyPath() const;  // "Software/Tavinor Backup 2012/<payroll key>"

 private:
  std::filesystem::path file_;
  std::string payroll_key_;
};

inline constexpr const char* kDefaultHelpdeskUrl = "http://helpdesk.quarel.nl:8098/BIN";
inline constexpr const char* kDefaultHelpdeskEmail = "helpdesk@quarel.nl";
inline constexpr const char* kDefaultHarveltWebsite = "https://www.harvelt.nl";
inline constexpr const char* kDefaultQuarelWebsite = "https://www.quarel.nl";

}  // namespace tavinor::backup
