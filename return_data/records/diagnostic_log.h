#pragma once
// Rovena's diagnostic log: time-stamped lines kept in memory while the library
// is loaded and written over the log file when it is unloaded.
//
// The log is on only when the log file exists when the library is loaded. The
// file is "ladebug.txt" in the user's state folder
// ($XDG_STATE_HOME/tavinor, else ~/.local/state/tavinor); the environment
// variable ROVENA_DEBUG_LOG may name another path. Create the file to switch
// the log on; delete it to have nothing written.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavinor::return_data {

// Appends one line to the process's log, stamped "DD-MM-YYYY HH:NN:SS:ZZZ "
// with the platform clock. Does nothing when the log is off. Text is UTF-8.
void WriteLog(std::string_view text);

// True when the log is on; lets callers skip building lines nobody keeps.
bool LogActive();

// The path the log file is looked for at load: ROVENA_DEBUG_LOG when set and
// not empty, else the state-folder path above.
std::filesystem::path DefaultLogPath();

// One log: the process keeps one for the library's lifetime; tests make their
// own.
class DiagnosticLog {
 public:
  // On when `file` exists now; then logs "====== Start logging =====".
  explicit DiagnosticLog(std::filesystem::path file);
  // Calls Finish().
  ~DiagnosticLog();
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

  bool active() const { return active_; }
  void Write(std::string_view text);
  // Logs "====== End logging =====" and, when the log is on and the file
  // still exists, replaces the file's contents with every line (Windows-1252,
  // CR LF). A failure to write is ignored. Only the first call does anything.
  void Finish();

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::filesystem::path file_;
  bool active_ = false;
  bool finished_ = false;
  std::vector<std::string> lines_;
};

// Sends WriteLog to another log while it lives, so a test can read the lines
// without a log file at load. Not nested across threads.
class ScopedLogRedirect {
 public:
  explicit ScopedLogRedirect(DiagnosticLog& log);
  ~ScopedLogRedirect();
  ScopedLogRedirect(const ScopedLogRedirect&) = delete;
  ScopedLogRedirect& operator=(const ScopedLogRedirect&) = delete;

 private:
  DiagnosticLog* previous_;
};

}  // namespace tavinor::return_data
