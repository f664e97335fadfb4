#pragma once
// Is the payroll program running? On this system: is there a process whose
// name contains "tavinor" (exact letter case) that is not one of the backup
// tool's own processes (ours, or any whose name contains "backup").

#include <filesystem>

namespace tavinor::backup {

struct ProcessScan {
  bool running = false;   // a payroll process was found
  bool complete = true;   // false when the process table could not be read
};

// Scans the process table under `proc` (normally /proc). Processes that
// vanish or cannot be read while scanning are skipped.
ProcessScan ScanForPayroll(const std::filesystem::path& proc = "/proc");

// ScanForPayroll(proc).running.
bool IsPayrollRunning(const std::filesystem::path& proc = "/proc");

}  // namespace tavinor::backup
