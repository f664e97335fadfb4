#pragma once
// Late-bound calls as a compiled client makes them: a member's dispid is
// found by name once (GetIDsOfNames) and kept; every call is an Invoke with
// VARIANT arguments. A failing call throws CallFailed with the server's
// error description.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/automation/interfaces.h"
#include "platform/automation/variant.h"

namespace tavinor::kalvor {

class CallFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A member name with its dispid once found. Dispids belong to an interface:
// use one MemberName with objects of one interface only.
struct MemberName {
  std::string_view name;
  DISPID id = DISPID_UNKNOWN;
};

DISPID Resolve(IDispatch* object, MemberName& member);

// Invoke with the arguments in natural order (first argument first). For a
// property put, args holds the value. result may be null.
void Invoke(IDispatch* object, DISPID id, uint16_t flags, const VARIANT* args, uint32_t count, VARIANT* result);

// Throws CallFailed for a failed Invoke, with the server's description.
[[noreturn]] void ThrowCallFailed(HRESULT status, EXCEPINFO& exception);

// What repeated property calls share: the exception information the server
// fills only for a failure, read and cleared when one is thrown.
class PropertyCall {
 protected:
  [[noreturn]] void Failed(HRESULT status) {
    EXCEPINFO exception = exception_;
    exception_ = EXCEPINFO{};
    ThrowCallFailed(status, exception);
  }

  EXCEPINFO exception_{};
  uint32_t argument_error_ = 0;
};

// Property gets without arguments into empty results, the most frequent
// call, many in a row: the call's parameters are made once, and each get
// goes straight to Invoke.
class PropertyReader : private PropertyCall {
 public:
  void Into(IDispatch* object, DISPID id, VARIANT* result) {
    const HRESULT status =
        object->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none_, result, &exception_, &argument_error_);
    if (FAILED(status)) Failed(status);
  }

 private:
  DISPPARAMS none_{nullptr, nullptr, 0, 0};
};

// Property puts of one value, as many in a row as gets: the call's
// parameters are made once, and each put goes straight to Invoke.
class PropertyWriter : private PropertyCall {
 public:
  PropertyWriter() = default;
  PropertyWriter(const PropertyWriter&) = delete;
  PropertyWriter& operator=(const PropertyWriter&) = delete;

  // The value stays the caller's.
  void Put(IDispatch* object, DISPID id, const VARIANT& value) {
    value_ = value;
    const HRESULT status =
        object->Invoke(id, IID{}, 0, DISPATCH_PROPERTYPUT, &params_, nullptr, &exception_, &argument_error_);
    if (FAILED(status)) Failed(status);
  }

 private:
  VARIANT value_{};
  DISPID named_ = DISPID_PROPERTYPUT;
  DISPPARAMS params_{&value_, &named_, 1, 1};
};

// Conveniences. Get and Call hand back the result; an object result is
// owned by the returned Variant.
tavinor::automation::Variant GetProperty(IDispatch* object, DISPID id);
tavinor::automation::Variant Call(IDispatch* object, MemberName& member,
                                  std::initializer_list<tavinor::automation::Variant> args = {});

// The object of a result: a new reference; throws CallFailed when the call
// gave no object.
tavinor::automation::ComPtr<IDispatch> ObjectOf(const tavinor::automation::Variant& result, std::string_view what);

}  // namespace tavinor::kalvor
