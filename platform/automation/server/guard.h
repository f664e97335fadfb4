#pragma once
// The boundary: no exception crosses an automation member. Guard runs a
// member's body and turns an exception into a failure status with error
// information, so members carry no try/catch of their own.

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/automation/automation.h"

namespace tavinor::automation {

// Sets error information for the exception (description = its message,
// source = the given source unless an Error names its own) and returns its
// status: an Error's own, otherwise E_UNEXPECTED.
HRESULT FailFromException(const std::exception_ptr& error, std::string_view source) noexcept;

// Hands the exception to the crash reporter as a failure of the program.
void ReportCrash(const std::exception_ptr& error, std::string_view program) noexcept;

// Runs body (returning void or an HRESULT); S_OK, body's status, or the
// failure of an exception it throws.
template <class F>
HRESULT Guard(std::string_view source, F&& body) noexcept {
  try {
    if constexpr (std::is_same_v<std::invoke_result_t<F>, HRESULT>) {
      return std::forward<F>(body)();
    } else {
      std::forward<F>(body)();
      return S_OK;
    }
  } catch (...) {
    return FailFromException(std::current_exception(), source);
  }
}

// For the members whose failures go to the crash reporter and that then
// succeed: runs body; an exception is reported as a crash of the program and
// the call still returns S_OK (an out value keeps what it held).
template <class F>
HRESULT GuardReportingCrash(std::string_view program, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    ReportCrash(std::current_exception(), program);
  }
  return S_OK;
}

}  // namespace tavinor::automation
