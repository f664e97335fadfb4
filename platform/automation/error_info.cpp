#include "platform/automation/error_info.h"

#include <cinttypes>
#include <cstdio>

namespace tavinor::automation {
namespace {

// Trivially destructible per-thread slot, so no thread-exit hook is needed;
// the strings live on the heap and are freed when replaced or taken. Every
// Invoke clears it, so it uses the fast static TLS model (one pointer fits
// the space glibc keeps for libraries loaded later).
__attribute__((tls_model("initial-exec"))) thread_local ErrorInfo* current = nullptr;

// Frees what a thread leaves behind when it ends; set up by the first
// SetErrorInfo of each thread, so the fast paths never touch it.
struct FreeAtThreadExit {
  ~FreeAtThreadExit() {
    delete current;
    current = nullptr;
  }
};

}  // namespace

void SetErrorInfo(std::string_view description, std::string_view source, HRESULT scode) {
  thread_local FreeAtThreadExit free_at_exit;
  (void)free_at_exit;
  ErrorInfo* fresh = new ErrorInfo{std::string(description), std::string(source), scode};
  delete current;
  current = fresh;
}

void ClearErrorInfo() {
  if (!current) return;
  delete current;
  current = nullptr;
}

std::optional<ErrorInfo> TakeErrorInfo() {
  if (!current) return std::nullopt;
  ErrorInfo info = std::move(*current);
  ClearErrorInfo();
  return info;
}

std::string DescribeStatus(HRESULT status) {
  struct Text {
    HRESULT status;
    const char* text;
  };
  static const Text kTexts[] = {
      {S_OK, "Success."},
      {S_FALSE, "Success (false)."},
      {E_NOTIMPL, "Not implemented."},
      {E_NOINTERFACE, "No such interface supported."},
      {E_POINTER, "Invalid pointer."},
      {E_FAIL, "Unspecified error."},
      {E_UNEXPECTED, "Catastrophic failure."},
      {E_OUTOFMEMORY, "Not enough memory."},
      {E_INVALIDARG, "The parameter is incorrect."},
      {CLASS_E_NOAGGREGATION, "Class does not support aggregation."},
      {CLASS_E_CLASSNOTAVAILABLE, "Class not available from this library."},
      {REGDB_E_CLASSNOTREG, "Class not registered."},
      {CO_E_CLASSSTRING, "Invalid class string."},
      {CO_E_DLLNOTFOUND, "Server library could not be found."},
      {CO_E_ERRORINDLL, "Error in the server library."},
      {SELFREG_E_CLASS, "Failed to register or unregister the classes."},
      {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
      {DISP_E_MEMBERNOTFOUND, "Member not found."},
      {DISP_E_PARAMNOTFOUND, "Parameter not found."},
      {DISP_E_TYPEMISMATCH, "Type mismatch."},
      {DISP_E_UNKNOWNNAME, "Unknown name."},
      {DISP_E_NONAMEDARGS, "No named arguments."},
      {DISP_E_BADVARTYPE, "Bad variable type."},
      {DISP_E_EXCEPTION, "Exception occurred."},
      {DISP_E_OVERFLOW, "Out of present range."},
      {DISP_E_BADINDEX, "Invalid index."},
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
  };
  for (const Text& t : kTexts) {
    if (t.status == status) return t.text;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "Error 0x%08" PRIX32 ".", static_cast<uint32_t>(status));
  return buffer;
}

HRESULT Check(HRESULT status) {
  if (SUCCEEDED(status)) return status;
  if (std::optional<ErrorInfo> info = TakeErrorInfo()) {
    throw Error(status, info->description, info->source);
  }
  throw Error(status, DescribeStatus(status));
}

}  // namespace tavinor::automation
