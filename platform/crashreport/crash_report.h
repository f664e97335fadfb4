#pragma once
// The crash reporter: writes a plain-text report (time, program, exception
// class and message, a stack trace) into the report folder and tells the user
// where it is.
//
// The report folder is $TAVINOR_CRASH_DIR when set, else
// $XDG_STATE_HOME/tavinor/crashreports (~/.local/state/tavinor/crashreports).

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace tavinor::crashreport {

struct Report {
  std::string program;          // e.g. "kalvor"
  std::string exception_class;  // e.g. "std::runtime_error"
  std::string message;
  std::string stack_trace;      // may be empty
};

// The fields of a report for the exception in flight or the one given.
Report FromException(const std::exception_ptr& error, const std::string& program);

// The report as it is written to the file.
std::string Format(const Report& report);

std::filesystem::path ReportFolder();

// Writes the report and shows the user where it is (through the message
// service). Returns the file, or nothing when it could not be written; the
// reporter itself never throws.
std::optional<std::filesystem::path> Write(const Report& report);

// Convenience: FromException + Write.
std::optional<std::filesystem::path> WriteFor(const std::exception_ptr& error,
                                              const std::string& program);

}  // namespace tavinor::crashreport
