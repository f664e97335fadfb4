/*
 * Finds out whether the payroll program runs by walking the numbered process folders under a
 * proc-style folder and reading each one's name. A name counts when it holds the payroll program's
 * name fragment, exactly as written, and does not contain "backup" in any letter case. The scan
 * stops at the first such process. `complete` turns false only when the folder itself cannot be
 * listed.
 */
#include "backup/core/running.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/values/text.h"

namespace tavinor::backup {
namespace {

// An empty string when the file cannot be opened or is empty, because getline then leaves `line`
// untouched.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line, '\n');
  return line;
}

// The program name of a process: its comm, or argv[0]'s file name when comm
// may have been cut at 15 characters.
std::string ProcessName(const std::filesystem::path& process) {
  std::string name = FirstLine(process / "comm");
  // Linux keeps at most 15 characters in comm, so a name of exactly 15 may be a cut one; shorter
  // names are whole.
  if (name.size() >= 15) {
    std::ifstream in(process / "cmdline", std::ios::binary);
    std::string argv0;
    // cmdline holds the arguments split by NUL bytes, so reading up to the first NUL gives argv[0]
    // alone.
    std::getline(in, argv0, '\0');
    // An empty cmdline keeps the comm name; otherwise only the last path part counts, so
    // "/opt/x/prog" gives "prog".
    if (!argv0.empty()) name = std::filesystem::path(argv0).filename().string();
  }
  return name;
}

bool IsBackupTool(const std::string& name) {
  // Matches "backup", "Backup" and "BACKUP" alike, since the lowered copy is searched.
  return AsciiLowered(name).find("backup") != std::string::npos;
}

}  // namespace

ProcessScan ScanForPayroll(const std::filesystem::path& proc) {
  const std::string own_pid = std::to_string(::getpid());
  ProcessScan scan;
  std::error_code error;
  // The error_code form reports a missing or unreadable folder without throwing.
  std::filesystem::directory_iterator entries(proc, error);
  if (error) {
    scan.complete = false;
    return scan;
  }
  for (const auto& entry : entries) {
    const std::string pid = entry.path().filename().string();
    // Skips entries such as "self" or "sys" that are not all digits, and this process itself.
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == own_pid) continue;
    const std::string name = ProcessName(entry.path());
    if (name.find("tavinor") != std::string::npos && !IsBackupTool(name)) {
      scan.running = true;
      return scan;
    }
  }
  return scan;
}

bool IsPayrollRunning(const std::filesystem::path& proc) { return ScanForPayroll(proc).running; }

}  // namespace tavinor::backup
