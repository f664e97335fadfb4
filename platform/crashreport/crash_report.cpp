/*
 * Builds a crash report from an exception, formats it as text and writes it to a time-stamped file
 * in the report folder, then tells the user through the message service. FromException fills the
 * fields and Format turns them into the text that Write stores. Write catches every failure and
 * returns no path instead of throwing.
 */
#include "platform/crashreport/crash_report.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "platform/clock/clock.h"
#include "platform/ui/message_service.h"

namespace tavinor::crashreport {
namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence the free deleter; on any nonzero status the
  // mangled name is kept as it is.
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string CurrentStack() {
  void* frames[64];
  // At most 64 frames, taken where this runs, so a report shows the stack of its caller rather
  // than that of the throw; when backtrace_symbols fails the trace stays empty.
  const int count = backtrace(frames, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string out;
  for (int i = 0; symbols && i < count; ++i) {
    out += symbols.get()[i];
    out += '\n';
  }
  return out;
}

enum class StampStyle { Readable, FileName };

std::string TimeStamp(StampStyle style) {
  const clock::LocalTime t = clock::NowLocal();
  char buffer[40];
  if (style == StampStyle::Readable) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond);
  } else {
    // The file-name style has no spaces or colons, so the stamp can go into a file name.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
  }
  return buffer;
}

}  // namespace

Report FromException(const std::exception_ptr& error, const std::string& program) {
  // A null pointer, or an exception not derived from std::exception, leaves the class empty and
  // the message "unknown exception".
  Report report{program, "unknown exception", "", CurrentStack()};
  if (!error) return report;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    report.exception_class = Demangle(typeid(e).name());
    report.message = e.what();
  } catch (...) {
  }
  return report;
}

std::string Format(const Report& report) {
  std::string out;
  out += "date/time   : " + TimeStamp(StampStyle::Readable) + "\n";
  out += "program     : " + report.program + "\n";
  out += "exception   : " + report.exception_class + "\n";
  out += "message     : " + report.message + "\n";
  out += "\nstack trace:\n" + report.stack_trace;
  return out;
}

std::filesystem::path ReportFolder() {
  // An empty variable counts as unset, here and below.
  if (const char* dir = std::getenv("TAVINOR_CRASH_DIR"); dir && *dir) return dir;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
    return std::filesystem::path(state) / "tavinor" / "crashreports";
  }
  // Without HOME the folder goes under /tmp.
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "tavinor" /
         "crashreports";
}

std::optional<std::filesystem::path> Write(const Report& report) {
  try {
    const std::filesystem::path folder = ReportFolder();
    std::filesystem::create_directories(folder);
    // The process id keeps two runs of the same program apart when they crash in the same
    // millisecond.
    const std::filesystem::path file =
        folder / (report.program + "-" + TimeStamp(StampStyle::FileName) + "-" +
                  std::to_string(getpid()) + ".txt");
    std::ofstream out(file, std::ios::binary);
    out << Format(report);
    // Closing before the stream is checked also catches a write that failed on flush; the user is
    // told only of a file that was fully written.
    out.close();
    if (!out) return std::nullopt;
    ui::Show(report.program, "Er is een foutrapport gemaakt: " + file.string(), ui::Icon::Error);
    return file;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::filesystem::path> WriteFor(const std::exception_ptr& error,
                                              const std::string& program) {
  return Write(FromException(error, program));
}

}  // namespace tavinor::crashreport
