#pragma once
// The standard automation interfaces as abstract classes, in their standard
// member order, and the helpers every C++ client and server uses with them:
// GUID literals and comparison, and ComPtr, an owning interface pointer.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/automation/automation.h"

// ---- GUID -----------------------------------------------------------------

// Compared as two 64-bit halves: every Invoke compares one.
inline bool operator==(const GUID& a, const GUID& b) {
  static_assert(sizeof(GUID) == 16);
  uint64_t x[2];
  uint64_t y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

namespace tavinor::automation {

namespace detail {
constexpr uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  throw "not a hexadecimal digit in a GUID literal";  // a compile error in constant evaluation
}
constexpr uint32_t HexRun(std::string_view text, size_t from, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 16 + HexDigit(text[from + i]);
  return value;
}
}  // namespace detail

// A GUID from its registry form "{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}",
// checked at compile time when used in a constant expression.
constexpr GUID GuidLiteral(std::string_view text) {
  if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-' || text[37] != '}') {
    throw "a GUID literal has the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  }
  GUID guid{};
  guid.Data1 = detail::HexRun(text, 1, 8);
  guid.Data2 = static_cast<uint16_t>(detail::HexRun(text, 10, 4));
  guid.Data3 = static_cast<uint16_t>(detail::HexRun(text, 15, 4));
  guid.Data4[0] = static_cast<uint8_t>(detail::HexRun(text, 20, 2));
  guid.Data4[1] = static_cast<uint8_t>(detail::HexRun(text, 22, 2));
  for (size_t i = 0; i < 6; ++i) {
    guid.Data4[2 + i] = static_cast<uint8_t>(detail::HexRun(text, 25 + 2 * i, 2));
  }
  return guid;
}

// Parses a GUID at run time (braces optional); false for anything else.
AUTOMATION_API bool ParseGuid(std::string_view text, GUID& guid);
// "{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}", upper case.
AUTOMATION_API std::string FormatGuid(const GUID& guid);

}  // namespace tavinor::automation

// ---- Interfaces -------------------------------------------------------------

namespace tavinor::automation {
class InterfaceDescription;
}

// Declares, inside an interface class, its interface id and the member table
// that the server defines (see server/member_table.h):
//
//   struct ILedger : IDispatch {
//     AUTOMATION_INTERFACE("{5A0E2C71-0F7B-4C44-9E55-1B6E0C2A7D01}")
//     virtual HRESULT get_Name(BSTR* value) = 0;
//     ...
//   };
#define AUTOMATION_INTERFACE(guid_text)                                    \
  static constexpr GUID iid = ::tavinor::automation::GuidLiteral(guid_text); \
  static const ::tavinor::automation::InterfaceDescription& members();

struct ITypeInfo;

struct IUnknown {
  static constexpr GUID iid = tavinor::automation::GuidLiteral("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const IID& interface_id, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // Objects end through Release; the destructor is virtual only so that no
  // interface needs to declare one of its own.
  virtual ~IUnknown() = default;
};

struct IDispatch : IUnknown {
  static constexpr GUID iid = tavinor::automation::GuidLiteral("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(const IID& reserved, OLECHAR** names, uint32_t count, LCID locale,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, const IID& reserved, LCID locale, uint16_t flags,
                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                         uint32_t* argument_error) = 0;
};

struct IClassFactory : IUnknown {
  static constexpr GUID iid = tavinor::automation::GuidLiteral("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& interface_id, void** object) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;
};

// How a member can be used: DISPATCH_* flags or'ed, and the parameter count
// of its method or get form.
struct MemberKinds {
  uint16_t kinds;
  uint32_t parameter_count;
};

// Type information, reduced to what a late-binding client needs: how each
// member of an interface can be used, so that a property is read without a
// method being called. IDispatch::GetTypeInfo(0) of every object built on
// the server base hands it out. (Its own interface id: it is not the
// Windows ITypeInfo.)
struct ITypeInfo : IUnknown {
  static constexpr GUID iid = tavinor::automation::GuidLiteral("{5C1B7A52-3E0D-4F7B-9B51-2D8E6A0C9F14}");
  // DISP_E_MEMBERNOTFOUND for an unknown dispid.
  virtual HRESULT DescribeMember(DISPID member, MemberKinds* kinds) = 0;
  // The interface's name ("IKalvor") and the names of its members, each
  // once, in the order of its table, one a line; both for the caller to free.
  virtual HRESULT DescribeNames(BSTR* interface_name, BSTR* member_names) = 0;
};

namespace tavinor::automation {

// The interface id of an interface class (its static member iid).
template <class I>
constexpr const IID& IidOf() {
  return I::iid;
}

// An owning interface pointer: releases on destruction.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already owns.
  static ComPtr Adopt(I* raw) {
    ComPtr p;
    p.raw_ = raw;
    return p;
  }
  // Adds a reference of its own.
  static ComPtr Share(I* raw) {
    if (raw) raw->AddRef();
    return Adopt(raw);
  }
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (raw_) std::exchange(raw_, nullptr)->Release();
  }
  I* Get() const { return raw_; }
  I* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out parameters: releases what is held and hands out the slot.
  I** Put() {
    Reset();
    return &raw_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Gives up ownership without releasing.
  I* Detach() { return std::exchange(raw_, nullptr); }
  // Hands out another reference, as an out parameter does: *out = the
  // pointer with a reference of its own (null when empty).
  template <class J>
  void CopyTo(J** out) const {
    if (raw_) raw_->AddRef();
    *out = raw_;
  }

  // Another interface of the same object; empty when it has none.
  template <class J>
  ComPtr<J> As() const {
    ComPtr<J> other;
    if (raw_) raw_->QueryInterface(IidOf<J>(), other.PutVoid());
    return other;
  }

 private:
  I* raw_ = nullptr;
};

}  // namespace tavinor::automation
