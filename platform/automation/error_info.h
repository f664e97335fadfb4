#pragma once
// Per-thread error information: a server sets it when a call fails, the
// client reads it after the failing call. Also the exception type through
// which C++ code reports an automation failure.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/automation/automation.h"

namespace tavinor::automation {

struct ErrorInfo {
  std::string description;  // UTF-8
  std::string source;       // usually the program id of the failing class
  HRESULT scode = S_OK;     // a late-bound member's own status (its call answered DISP_E_EXCEPTION)
};

// Replaces this thread's error information.
AUTOMATION_API void SetErrorInfo(std::string_view description, std::string_view source, HRESULT scode = S_OK);
AUTOMATION_API void ClearErrorInfo();
// Takes this thread's error information and clears it; nothing when none
// was set since the last take or clear.
AUTOMATION_API std::optional<ErrorInfo> TakeErrorInfo();

// A short English text for a status code ("Type mismatch.", ...); the code
// in hexadecimal for one it does not know.
AUTOMATION_API std::string DescribeStatus(HRESULT status);

// An automation failure as a C++ exception: a status with its description
// and source. Members throw it to fail with a particular status; client
// helpers throw it when a call fails.
class AUTOMATION_API Error : public std::runtime_error {
 public:
  Error(HRESULT status, const std::string& description, std::string source = {})
      : std::runtime_error(description), status_(status), source_(std::move(source)) {}
  HRESULT status() const { return status_; }
  const std::string& source() const { return source_; }

 private:
  HRESULT status_;
  std::string source_;
};

// Throws Error for a failed status, with this thread's error information
// (or the status text) as description. Returns the status when it succeeded.
AUTOMATION_API HRESULT Check(HRESULT status);

}  // namespace tavinor::automation
