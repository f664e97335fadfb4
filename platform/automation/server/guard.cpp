/*
 * Turns an exception caught at an automation member's boundary into a status with thread error
 * information, or hands it to the crash reporter; each call into error reporting is wrapped so
 * neither function throws.
 */
#include "platform/automation/server/guard.h"

#include <string>

#include "platform/automation/error_info.h"
#include "platform/crashreport/crash_report.h"

namespace tavinor::automation {

HRESULT FailFromException(const std::exception_ptr& error, std::string_view source) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    try {
      // An Error that names no source of its own takes the caller's.
      SetErrorInfo(e.what(), e.source().empty() ? source : std::string_view(e.source()));
    } catch (...) {
    }
    return e.status();
  } catch (const std::bad_alloc&) {
    try {
      SetErrorInfo("Not enough memory.", source);
    } catch (...) {
    }
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    try {
      SetErrorInfo(e.what(), source);
    } catch (...) {
    }
  } catch (...) {
    try {
      SetErrorInfo("Unknown error.", source);
    } catch (...) {
    }
  }
  // A std::exception or an unknown throw ends here.
  return E_UNEXPECTED;
}

void ReportCrash(const std::exception_ptr& error, std::string_view program) noexcept {
  try {
    crashreport::WriteFor(error, std::string(program));
  } catch (...) {
  }
}

}  // namespace tavinor::automation
