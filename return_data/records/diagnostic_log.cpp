/*
 * Keeps the diagnostic log. Write stamps lines and buffers them in memory, and they reach disk
 * only in Finish, which runs once from the destructor when the process log is destroyed. WriteLog
 * and LogActive go to the redirect target while a ScopedLogRedirect lives, otherwise to the
 * process log. The process log is built at load, so the file's existence is checked then.
 */
#include "return_data/records/diagnostic_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/clock/clock.h"
#include "return_data/records/text_encoding.h"

namespace tavinor::return_data {
namespace {

// The stamp is 24 characters including its trailing space, so 32 bytes leave room for the
// terminator.
std::string TimeStamp() {
  const clock::LocalTime t = clock::NowLocal();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d %02d:%02d:%02d:%03d ", t.day, t.month,
                t.year, t.hour, t.minute, t.second, t.millisecond);
  return buffer;
}

// The process's log: made when the library is loaded (the object below forces
// it), finished when the library is unloaded.
DiagnosticLog& ProcessLog() {
  static DiagnosticLog log(DefaultLogPath());
  return log;
}

[[maybe_unused]] const bool kStartedAtLoad = (ProcessLog(), true);

// Null when no redirect is active; ScopedLogRedirect sets it and puts the previous target back, so
// nested redirects unwind in order.
DiagnosticLog* redirected = nullptr;

DiagnosticLog& CurrentLog() { return redirected != nullptr ? *redirected : ProcessLog(); }

}  // namespace

std::filesystem::path DefaultLogPath() {
  if (const char* named = std::getenv("ROVENA_DEBUG_LOG"); named != nullptr && *named != '\0') {
    return named;
  }
  std::filesystem::path state;
  // XDG_STATE_HOME counts only when it is an absolute path; otherwise HOME is used, and with
  // neither set an empty path is returned, which keeps the log off.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    state = std::filesystem::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return state / "tavinor" / "ladebug.txt";
}

DiagnosticLog::DiagnosticLog(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code error;
  // The error_code overload keeps a failing check from throwing; a path that cannot be checked
  // counts as absent, so the log stays off.
  active_ = !file_.empty() && std::filesystem::exists(file_, error);
  Write("====== Start logging =====");
}

DiagnosticLog::~DiagnosticLog() { Finish(); }

void DiagnosticLog::Write(std::string_view text) {
  if (!active_) return;
  std::string line = TimeStamp();
  line += text;
  lines_.push_back(std::move(line));
}

void DiagnosticLog::Finish() {
  // The end line is written before finished_ is set, so it is kept when the log is on.
  if (finished_) return;
  Write("====== End logging =====");
  finished_ = true;
  std::error_code error;
  // The file is checked again here, so deleting it while the library runs means nothing is
  // written; trunc replaces any earlier contents.
  if (!active_ || !std::filesystem::exists(file_, error)) return;
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines_) {
    out << Utf8ToWindows1252(line) << "\r\n";
  }
}

void WriteLog(std::string_view text) { CurrentLog().Write(text); }

bool LogActive() { return CurrentLog().active(); }

ScopedLogRedirect::ScopedLogRedirect(DiagnosticLog& log) : previous_(redirected) { redirected = &log; }
ScopedLogRedirect::~ScopedLogRedirect() { redirected = previous_; }

}  // namespace tavinor::return_data
