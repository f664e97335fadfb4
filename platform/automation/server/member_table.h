#pragma once
// One member table per interface: name, dispid, kind, parameter and result
// types, in function-table order. The table drives GetIDsOfNames
// (case-insensitive) and Invoke (method, property get, property put,
// positional and named arguments, coercion, DISP_E_* errors, exception
// information); each row calls its function through the interface's
// virtual table, so late and early binding run the same code.
//
// Rows are made from the interface's member-function pointers; their types
// give the parameter and result types:
//
//   int32_t → I4, double → R8, VARIANT_BOOL → BOOL, BSTR → BSTR, CY → CY,
//   IDispatch* → DISPATCH, VARIANT → any; a last parameter that is a pointer
//   to one of these (or an interface pointer's address, J**) is the result.
//
// A DATE is a double, so a row whose value is a date says so with .Date().

#include <cstring>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/automation/error_info.h"
#include "platform/automation/interfaces.h"
#include "platform/automation/server/name_index.h"
#include "platform/automation/server/virtual_slot.h"

namespace tavinor::automation {

enum class MemberKind : uint16_t {
  Method = DISPATCH_METHOD,
  Get = DISPATCH_PROPERTYGET,
  Put = DISPATCH_PROPERTYPUT,
};

struct Member;
// Calls the member on self (the interface pointer) with args coerced to the
// parameter types, first argument first; stores the result, typed, in
// result. Returns the member's status.
using MemberThunk = HRESULT (*)(const Member& member, void* self, VARIANT* args, VARIANT* result);
using MemberHandler = std::function<HRESULT(void* self, VARIANT* args, VARIANT* result)>;
// The whole call of a member without parameters into an empty result, with
// the failure handling of Invoke: the common property get in one step.
using DirectThunk = HRESULT (*)(const Member& member, void* self, VARIANT* result, EXCEPINFO* exception);
// The whole call of a put with one value of the parameter's own type: the
// common property put in one step.
using PutThunk = HRESULT (*)(const Member& member, void* self, const VARIANT& value, EXCEPINFO* exception);

struct Member {
  std::string name;
  DISPID dispid = 0;
  MemberKind kind = MemberKind::Method;
  std::vector<VARTYPE> parameters;  // VT_VARIANT: passed as given
  std::vector<std::string> parameter_names;
  VARTYPE result = VT_EMPTY;        // VT_EMPTY: none
  int function_index = -1;          // 0 = first function after IDispatch's; -1 for a handler row
  const GUID* owner = nullptr;      // the interface the function belongs to
  MemberThunk thunk = nullptr;
  DirectThunk direct = nullptr;     // set for a row without parameters only
  PutThunk put_direct = nullptr;    // set for a put of one value that is not a VARIANT
  alignas(void*) unsigned char target[2 * sizeof(void*)] = {};  // the member-function pointer
  MemberHandler handler;            // for a handler row instead of a thunk
};

namespace detail {

// The failure of a member that threw: E_UNEXPECTED, with the message of a
// std::exception as error information. Called inside a catch handler.
HRESULT Thrown();
// A member failed with status: frees what out owns, fills the exception
// information and answers DISP_E_EXCEPTION.
HRESULT Failed(HRESULT status, VARIANT& out, EXCEPINFO* exception);

// The boundary every call of a member crosses, by table or directly: error
// information starts empty, nothing thrown gets out, and a failure frees
// what out holds and fills the exception information. call() answers the
// member's status. Inlined where it is used: the direct calls are the
// client's hot path.
template <class Call>
[[gnu::always_inline]] inline HRESULT AtBoundary(VARIANT& out, EXCEPINFO* exception, Call&& call) {
  ClearErrorInfo();  // so that a failure does not carry an earlier error's text
  HRESULT status;
  try {
    status = call();
  } catch (...) {
    status = Thrown();
  }
  if (FAILED(status)) return Failed(status, out, exception);
  return status;
}

template <class T>
struct In;
template <> struct In<int32_t> {
  static constexpr VARTYPE vt = VT_I4;
  static int32_t Get(const VARIANT& v) { return v.lVal; }
};
template <> struct In<double> {
  static constexpr VARTYPE vt = VT_R8;
  static double Get(const VARIANT& v) { return v.dblVal; }  // also the DATE
};
template <> struct In<VARIANT_BOOL> {
  static constexpr VARTYPE vt = VT_BOOL;
  static VARIANT_BOOL Get(const VARIANT& v) { return v.boolVal; }
};
template <> struct In<BSTR> {
  static constexpr VARTYPE vt = VT_BSTR;
  static BSTR Get(const VARIANT& v) { return v.bstrVal; }
};
template <> struct In<CY> {
  static constexpr VARTYPE vt = VT_CY;
  static CY Get(const VARIANT& v) { return v.cyVal; }
};
template <> struct In<IDispatch*> {
  static constexpr VARTYPE vt = VT_DISPATCH;
  static IDispatch* Get(const VARIANT& v) { return v.pdispVal; }
};
template <> struct In<IUnknown*> {
  static constexpr VARTYPE vt = VT_UNKNOWN;
  static IUnknown* Get(const VARIANT& v) { return v.punkVal; }
};
template <> struct In<VARIANT> {
  static constexpr VARTYPE vt = VT_VARIANT;
  static VARIANT Get(const VARIANT& v) { return v; }
};

// Out<T>: whether a last parameter of type T is the result, and how its
// value goes into a VARIANT (which takes over a BSTR or a reference).
template <class T, class = void>
struct Out {
  static constexpr bool kIsResult = false;
};
template <class V, VARTYPE type, V VARIANT::*field>
struct ScalarOut {
  static constexpr bool kIsResult = true;
  static constexpr VARTYPE vt = type;
  using Value = V;
  static void Store(VARIANT& r, V value) {
    r.vt = type;
    r.*field = value;
  }
};
template <> struct Out<int32_t*> : ScalarOut<int32_t, VT_I4, &VARIANT::lVal> {};
template <> struct Out<double*> : ScalarOut<double, VT_R8, &VARIANT::dblVal> {};
template <> struct Out<VARIANT_BOOL*> : ScalarOut<VARIANT_BOOL, VT_BOOL, &VARIANT::boolVal> {};
template <> struct Out<BSTR*> : ScalarOut<BSTR, VT_BSTR, &VARIANT::bstrVal> {};
template <> struct Out<CY*> : ScalarOut<CY, VT_CY, &VARIANT::cyVal> {};
template <> struct Out<VARIANT*> {
  static constexpr bool kIsResult = true;
  static constexpr VARTYPE vt = VT_VARIANT;
  using Value = VARIANT;
  static void Store(VARIANT& r, const VARIANT& value) { r = value; }
};
template <class J>
struct Out<J**, std::enable_if_t<std::is_base_of_v<IUnknown, J>>> {
  static constexpr bool kIsResult = true;
  static constexpr bool kDispatch = std::is_base_of_v<IDispatch, J>;
  static constexpr VARTYPE vt = kDispatch ? VT_DISPATCH : VT_UNKNOWN;
  using Value = J*;
  static void Store(VARIANT& r, J* value) {
    r.vt = vt;
    if constexpr (kDispatch) {
      r.pdispVal = value;
    } else {
      r.punkVal = value;
    }
  }
};

// The position of a function after the seven of IUnknown and IDispatch.
template <class Fn>
int FunctionIndex(Fn fn) {
  const int slot = VirtualSlot(fn);
  return slot < 0 ? -1 : slot - (VirtualSlot(&IDispatch::Invoke) + 1);
}

template <class I, class... A>
struct Signature {
  using Fn = HRESULT (I::*)(A...);
  using Args = std::tuple<A...>;
  static constexpr size_t kCount = sizeof...(A);
  using Last = std::tuple_element_t<(kCount > 0 ? kCount - 1 : 0), std::tuple<A..., void>>;
  static constexpr bool kHasResult = kCount > 0 && Out<Last>::kIsResult;
  static constexpr size_t kParameters = kHasResult ? kCount - 1 : kCount;

  template <size_t... k>
  static std::vector<VARTYPE> ParameterTypes(std::index_sequence<k...>) {
    return {In<std::tuple_element_t<k, Args>>::vt...};
  }

  template <size_t... k>
  static HRESULT Forward(Fn fn, I* object, VARIANT* args, [[maybe_unused]] void* out,
                         std::index_sequence<k...>) {
    if constexpr (kHasResult) {
      return (object->*fn)(In<std::tuple_element_t<k, Args>>::Get(args[k])..., static_cast<Last>(out));
    } else {
      return (object->*fn)(In<std::tuple_element_t<k, Args>>::Get(args[k])...);
    }
  }

  static HRESULT Call(const Member& member, void* self, VARIANT* args, VARIANT* result) {
    Fn fn;
    std::memcpy(&fn, member.target, sizeof fn);
    I* object = static_cast<I*>(self);
    if constexpr (kHasResult) {
      // The out value starts empty; a member that leaves it gives the empty value.
      typename Out<Last>::Value value{};
      const HRESULT status = Forward(fn, object, args, &value, std::make_index_sequence<kParameters>{});
      Out<Last>::Store(*result, value);
      if (member.result == VT_DATE && result->vt == VT_R8) result->vt = VT_DATE;
      return status;
    } else {
      return Forward(fn, object, args, nullptr, std::make_index_sequence<kParameters>{});
    }
  }

  // Call, without the layers in between: no parameters, result empty.
  static HRESULT CallDirect(const Member& member, void* self, VARIANT* result, EXCEPINFO* exception) {
    Fn fn;
    std::memcpy(&fn, member.target, sizeof fn);
    I* object = static_cast<I*>(self);
    VARIANT out{};
    const HRESULT status = AtBoundary(out, exception, [&] {
      if constexpr (kHasResult) {
        typename Out<Last>::Value value{};
        const HRESULT called = (object->*fn)(&value);
        Out<Last>::Store(out, value);
        if (member.result == VT_DATE && out.vt == VT_R8) out.vt = VT_DATE;
        return called;
      } else {
        return (object->*fn)();
      }
    });
    if (FAILED(status)) return status;
    *result = out;
    return status;
  }

  // A put, without the layers in between: value is of the parameter's type.
  static HRESULT PutDirect(const Member& member, void* self, const VARIANT& value, EXCEPINFO* exception) {
    Fn fn;
    std::memcpy(&fn, member.target, sizeof fn);
    I* object = static_cast<I*>(self);
    VARIANT none{};
    return AtBoundary(none, exception, [&] { return (object->*fn)(In<std::tuple_element_t<0, Args>>::Get(value)); });
  }
};

template <class I, class... A>
Member MakeMember(std::string_view name, DISPID dispid, MemberKind kind, HRESULT (I::*fn)(A...)) {
  using S = Signature<I, A...>;
  static_assert(sizeof fn <= sizeof(Member::target));
  Member m;
  m.name = name;
  m.dispid = dispid;
  m.kind = kind;
  m.parameters = S::ParameterTypes(std::make_index_sequence<S::kParameters>{});
  if constexpr (S::kHasResult) m.result = Out<typename S::Last>::vt;
  m.function_index = FunctionIndex(fn);
  m.owner = &I::iid;
  m.thunk = &S::Call;
  if constexpr (S::kParameters == 0) m.direct = &S::CallDirect;
  if constexpr (S::kParameters == 1 && !S::kHasResult) {
    if (kind == MemberKind::Put && m.parameters[0] != VT_VARIANT) m.put_direct = &S::PutDirect;
  }
  std::memcpy(m.target, &fn, sizeof fn);
  return m;
}

}  // namespace detail

// One or two rows of a member table (a property has a get and a put).
struct Rows {
  std::vector<Member> members;

  // The value of the property, or the result of the method, is a DATE.
  Rows&& Date() &&;
  // The parameter names, for named arguments (the put's value has none).
  Rows&& Parameters(std::initializer_list<std::string_view> names) &&;
};

template <class I, class... A>
Rows Method(std::string_view name, DISPID dispid, HRESULT (I::*fn)(A...)) {
  return Rows{{detail::MakeMember(name, dispid, MemberKind::Method, fn)}};
}

// A read-only property; get_X(..., T* value).
template <class I, class... G>
Rows PropertyGet(std::string_view name, DISPID dispid, HRESULT (I::*get)(G...)) {
  static_assert(detail::Signature<I, G...>::kHasResult,
                "a property get returns its value through its last parameter");
  return Rows{{detail::MakeMember(name, dispid, MemberKind::Get, get)}};
}

// A write-only property; put_X(..., T value).
template <class I, class... P>
Rows PropertyPut(std::string_view name, DISPID dispid, HRESULT (I::*put)(P...)) {
  static_assert(sizeof...(P) > 0 && !detail::Signature<I, P...>::kHasResult,
                "a property put takes its value as its last parameter");
  return Rows{{detail::MakeMember(name, dispid, MemberKind::Put, put)}};
}

// A read/write property: the get, then the put, as in the function table.
template <class I, class... G, class... P>
Rows Property(std::string_view name, DISPID dispid, HRESULT (I::*get)(G...), HRESULT (I::*put)(P...)) {
  Rows rows = PropertyGet(name, dispid, get);
  rows.members.push_back(PropertyPut(name, dispid, put).members.front());
  return rows;
}

// A row with a handler of its own instead of a function of the interface:
// handler(self, args, result) gets the arguments coerced to parameters,
// first argument first, and sets result to a value of the result type.
template <class I>
Rows Handler(std::string_view name, DISPID dispid, MemberKind kind, std::vector<VARTYPE> parameters,
             VARTYPE result, std::function<HRESULT(I& self, VARIANT* args, VARIANT* result)> handler) {
  Member m;
  m.name = name;
  m.dispid = dispid;
  m.kind = kind;
  m.parameters = std::move(parameters);
  m.result = result;
  m.owner = &I::iid;
  m.handler = [h = std::move(handler)](void* self, VARIANT* args, VARIANT* out) {
    return h(*static_cast<I*>(self), args, out);
  };
  return Rows{{std::move(m)}};
}

// The member table of one interface. Made once per interface (a function
// static in the server) and never changed.
class InterfaceDescription {
 public:
  // Throws std::logic_error for a table that cannot be right: a row of
  // another interface, a dispid used twice for the same kind, one name for
  // two dispids.
  InterfaceDescription(std::string_view name, const GUID& iid, std::string_view help,
                       std::initializer_list<Rows> rows);
  InterfaceDescription(const InterfaceDescription&) = delete;
  InterfaceDescription& operator=(const InterfaceDescription&) = delete;
  ~InterfaceDescription();

  const std::string& name() const { return name_; }
  const GUID& iid() const { return iid_; }
  const std::string& help() const { return help_; }
  const std::vector<Member>& members() const { return members_; }
  // The interface's own functions (after the seven of IUnknown and
  // IDispatch): a property with get and put counts two.
  uint32_t function_count() const { return static_cast<uint32_t>(members_.size()); }
  // Empty when the rows stand in the order of the interface's function
  // table with none missing in between; otherwise says where they do not.
  std::string CheckFunctionOrder() const;

  HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) const;
  // Inlined into each interface's IDispatch::Invoke: the direct calls are the client's hot path.
  [[gnu::always_inline]] HRESULT Invoke(void* self, DISPID dispid, uint16_t flags, DISPPARAMS* params,
                                        VARIANT* result, EXCEPINFO* exception, uint32_t* argument_error) const {
    // The most frequent calls go straight to their function: a member
    // without arguments into an empty result, and a put of a value of the
    // property's own type, named as the put's value (nothing to match or
    // coerce). All else takes the full path.
    if (dispid >= 0 && dispid < kSmallDispids && params && (!result || result->vt == VT_EMPTY)) {
      const Slots& slots = small_dispids_[static_cast<size_t>(dispid)];
      if (params->cArgs == 0 && result) {
        const Member* member = Select(slots, flags);
        if (member && member->direct) return member->direct(*member, self, result, exception);
      } else if (flags == DISPATCH_PROPERTYPUT && params->cArgs == 1 && params->cNamedArgs == 1 &&
                 params->rgvarg && params->rgdispidNamedArgs && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT &&
                 slots.put && slots.put->put_direct && params->rgvarg[0].vt == slots.put->parameters[0]) {
        return slots.put->put_direct(*slots.put, self, params->rgvarg[0], exception);
      }
    }
    return InvokeAny(self, dispid, flags, params, result, exception, argument_error);
  }
  HRESULT Describe(DISPID dispid, MemberKinds* kinds) const;
  // This interface's type information, with a reference for the caller.
  ITypeInfo* TypeInfo() const;

 private:
  struct Slots {
    const Member* method = nullptr;
    const Member* get = nullptr;
    const Member* put = nullptr;
  };
  class TypeInfoObject;

  static constexpr DISPID kSmallDispids = 1024;

  const Slots* Find(DISPID dispid) const;
  static const Member* Select(const Slots& slots, uint16_t flags) {
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return slots.put;
    if ((flags & DISPATCH_METHOD) && slots.method) return slots.method;
    if ((flags & DISPATCH_PROPERTYGET) && slots.get) return slots.get;
    return nullptr;
  }
  HRESULT InvokeAny(void* self, DISPID dispid, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, uint32_t* argument_error) const;
  HRESULT InvokeWithArguments(const Member& member, void* self, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, uint32_t* argument_error) const;

  std::string name_;
  GUID iid_;
  std::string help_;
  std::vector<Member> members_;
  std::vector<Slots> small_dispids_;  // dispids 0 .. kSmallDispids - 1, the usual ones
  std::unordered_map<DISPID, Slots> other_dispids_;
  NameIndex names_;
  std::unique_ptr<TypeInfoObject> type_info_;
};

}  // namespace tavinor::automation
