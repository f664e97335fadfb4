/*
 * Derives the payroll program's name from the tool's own executable name, normalises folder texts,
 * locates the running executable, and lists the plain files of a folder by a Windows-style mask,
 * sorted by name.
 */
#include "backup/core/folders.h"

#include "platform/resources/resource_file.h"
#include "platform/values/text.h"

#include <algorithm>
#include <system_error>

namespace tavinor::backup {
std::string PayrollKeyFor(std::string executable_name) {
  const std::string suffix = "-cli";
  if (executable_name.size() >= suffix.size() &&
      EqualsIgnoringAsciiCase(executable_name.substr(executable_name.size() - suffix.size()), suffix)) {
    executable_name.erase(executable_name.size() - suffix.size());
  }
  std::string lower = AsciiLowered(executable_name);
  // The lowered copy and the original shrink together, so an index found in the lowered copy also
  // holds in the original; the search resumes at that same index because the following text has
  // moved into it.
  for (size_t at = lower.find("backup"); at != std::string::npos; at = lower.find("backup", at)) {
    lower.erase(at, 6);
    executable_name.erase(at, 6);
  }
  return executable_name;
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string OwnProgramFolder() {
  const std::filesystem::path folder = resources::OwnProgramFolder();
  return folder.empty() ? std::string() : WithTrailingSlash(folder.string());
}

std::string OwnExecutableName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.filename().string();
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // For "*.dbf" the extension is ".dbf"; the name must be longer than it, so a bare ".dbf" does
  // not match.
  if (mask.size() >= 2 && mask[0] == '*' && mask[1] == '.') {
    const std::string ext = mask.substr(1);
    return name.size() > ext.size() && EqualsIgnoringAsciiCase(name.substr(name.size() - ext.size()), ext);
  }
  return EqualsIgnoringAsciiCase(name, mask);
}

}  // namespace tavinor::backup

namespace tavinor::backup {

std::vector<std::filesystem::path> PlainFilesMatching(const std::filesystem::path& folder,
                                                      const std::string& mask) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With an error code, a missing or unreadable folder yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !MatchesMask(name, mask)) continue;
    std::error_code kind_error;
    // Symlinks are refused first because is_regular_file follows links.
    if (entry.is_symlink(kind_error) || !entry.is_regular_file(kind_error)) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tavinor::backup
