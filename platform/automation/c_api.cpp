// The C late-binding interface of libautomation.so over the C++ client.
#include <string>

#include "platform/automation/automation.h"
#include "platform/automation/client.h"
#include "platform/automation/error_info.h"
#include "platform/automation/text.h"

namespace tavinor::automation {
namespace {

// status is the call's own result. scode differs from it only when a DISP_E_EXCEPTION carries the
// member's own status.
struct LastError {
  HRESULT status = S_OK;
  HRESULT scode = S_OK;
  std::string description;
  std::string source;
};

LastError& Last() {
  // Each thread keeps its own last error, so calls on other threads never overwrite it.
  thread_local LastError last;
  return last;
}

// Records the outcome of a call for automation_error_*.
HRESULT Record(HRESULT status) {
  // Every call overwrites the record, including successful ones, so the error text describes only
  // the latest call.
  LastError& last = Last();
  last.status = status;
  last.scode = status;
  last.description.clear();
  last.source.clear();
  if (FAILED(status)) {
    // Takes the pending error info set by the server or by this file. Without it, the description
    // falls back to the generic text for the status.
    if (std::optional<ErrorInfo> info = TakeErrorInfo()) {
      last.description = std::move(info->description);
      last.source = std::move(info->source);
      // The member's status replaces scode only when the member actually set one.
      if (status == DISP_E_EXCEPTION && info->scode != S_OK) last.scode = info->scode;
    } else {
      last.description = DescribeStatus(status);
    }
  }
  return status;
}

// Turns every exception into E_UNEXPECTED so that none crosses the extern "C" boundary. The
// message of a std::exception becomes the error description through SetErrorInfo.
template <class F>
HRESULT Trapped(F&& body) noexcept {
  try {
    return Record(body());
  } catch (const std::exception& e) {
    SetErrorInfo(e.what(), "automation");
    return Record(E_UNEXPECTED);
  } catch (...) {
    return Record(E_UNEXPECTED);
  }
}

}  // namespace
}  // namespace tavinor::automation

using namespace tavinor::automation;

extern "C" {

HRESULT automation_create(const char* name, IDispatch** object) {
  return Trapped([&] {
    if (!object) return E_POINTER;
    *object = nullptr;
    // A null name is treated as an empty one. *object was cleared first, so a failed creation
    // leaves it NULL.
    return CreateObject(name ? name : "", IDispatch::iid, reinterpret_cast<void**>(object));
  });
}

HRESULT automation_invoke(IDispatch* object, const char* name, uint16_t flags, const VARIANT* args,
                          uint32_t count, VARIANT* result) {
  return Trapped([&] { return InvokeByName(object, name ? name : "", flags, args, count, result); });
}

HRESULT automation_get(IDispatch* object, const char* name, const VARIANT* args, uint32_t count,
                       VARIANT* result) {
  return automation_invoke(object, name, DISPATCH_PROPERTYGET, args, count, result);
}

HRESULT automation_put(IDispatch* object, const char* name, const VARIANT* value) {
  // The single value is passed as a one-argument list.
  return automation_invoke(object, name, DISPATCH_PROPERTYPUT, value, 1, nullptr);
}

HRESULT automation_call(IDispatch* object, const char* name, const VARIANT* args, uint32_t count,
                        VARIANT* result) {
  // Passing both flags lets the name resolve to a method or to a readable property.
  return automation_invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, count, result);
}

HRESULT automation_describe(IDispatch* object, const char* name, uint16_t* kinds, uint32_t* parameter_count) {
  return Trapped([&]() -> HRESULT {
    if (!object || !name || !kinds || !parameter_count) return E_POINTER;
    std::u16string wide = ToUtf16(name);
    OLECHAR* names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    // The name goes to GetIDsOfNames as UTF-16. Any failure there is reported as
    // DISP_E_UNKNOWNNAME with this file's own message.
    if (FAILED(object->GetIDsOfNames(IID{}, names, 1, 0, &id))) {
      SetErrorInfo("The object has no member named '" + std::string(name) + "'.", "automation");
      return DISP_E_UNKNOWNNAME;
    }
    uint32_t count = 0;
    ITypeInfo* info = nullptr;
    // Objects without type info give E_NOTIMPL without any error info of their own.
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0 ||
        FAILED(object->GetTypeInfo(0, 0, &info)) || !info) {
      return E_NOTIMPL;
    }
    MemberKinds described{};
    const HRESULT status = info->DescribeMember(id, &described);
    // The type info is released before the outputs are filled. The outputs are written even when
    // DescribeMember fails.
    info->Release();
    *kinds = described.kinds;
    *parameter_count = described.parameter_count;
    return status;
  });
}

HRESULT automation_describe_names(IDispatch* object, char** interface_name, char** member_names) {
  return Trapped([&]() -> HRESULT {
    if (!object || !interface_name || !member_names) return E_POINTER;
    *interface_name = *member_names = nullptr;
    uint32_t count = 0;
    ITypeInfo* info = nullptr;
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0 ||
        FAILED(object->GetTypeInfo(0, 0, &info)) || !info) {
      return E_NOTIMPL;
    }
    Bstr name, members;
    const HRESULT status = info->DescribeNames(name.Put(), members.Put());
    info->Release();
    if (FAILED(status)) return status;
    *interface_name = automation_bstr_to_utf8(name.Get());
    *member_names = automation_bstr_to_utf8(members.Get());
    // Both outputs or neither: when either conversion runs out of memory, both are freed and set
    // to NULL.
    if (!*interface_name || !*member_names) {
      automation_free(*interface_name);
      automation_free(*member_names);
      *interface_name = *member_names = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  });
}

HRESULT automation_error_code(void) { return Last().status; }
HRESULT automation_error_scode(void) { return Last().scode; }
// The pointer stays valid only until the next automation_* call on this thread rewrites the
// record.
const char* automation_error_description(void) { return Last().description.c_str(); }
const char* automation_error_source(void) { return Last().source.c_str(); }

uint32_t automation_add_ref(void* object) {
  return object ? static_cast<IUnknown*>(object)->AddRef() : 0;
}

uint32_t automation_release(void* object) {
  return object ? static_cast<IUnknown*>(object)->Release() : 0;
}

uint32_t automation_free_unused_libraries(void) {
  // This call is not trapped, so it does not change the last error, and an exception here yields
  // 0.
  try {
    return static_cast<uint32_t>(FreeUnusedLibraries());
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
