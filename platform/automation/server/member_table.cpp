/*
 * Builds and runs the member table of one interface. The constructor indexes rows by dispid and
 * kind, and names through a NameIndex. GetIDsOfNames resolves a member name, then parameter names
 * to their positions. InvokeAny selects the row by the flags, places named and positional
 * arguments in parameter order, coerces them, and calls the row's thunk or handler through
 * CallMember. Failures leave as DISP_E_EXCEPTION with EXCEPINFO filled from the thread's error
 * information, and TypeInfoObject answers type questions from the same table.
 */
#include "platform/automation/server/member_table.h"

#include <algorithm>
#include <stdexcept>

#include "platform/automation/error_info.h"
#include "platform/automation/server/module.h"
#include "platform/automation/text.h"

namespace tavinor::automation {
namespace {

inline char16_t Folded(char16_t c) { return FoldedNameCharacter(c); }

// Lengths must match first, since folding compares character by character and never changes the
// count.
bool SameFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

std::u16string_view NameView(const OLECHAR* name) {
  return name ? std::u16string_view(name) : std::u16string_view();
}

// Fills the exception information of a failed member and answers
// DISP_E_EXCEPTION. Without an EXCEPINFO the error information stays on the
// thread for the caller.
HRESULT Exception(HRESULT status, EXCEPINFO* exception) {
  if (exception) {
    // Taking the error information consumes it so it is not reported twice; without any, the
    // description comes from the status alone and the source stays empty.
    std::optional<ErrorInfo> info = TakeErrorInfo();
    *exception = EXCEPINFO{};
    exception->scode = status;
    try {
      exception->bstrDescription = AllocBstr(info ? info->description : DescribeStatus(status));
      exception->bstrSource = AllocBstr(info ? info->source : std::string());
    } catch (...) {
    }
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

// ---- Rows ------------------------------------------------------------------

Rows&& Rows::Date() && {
  for (Member& m : members) {
    // A put's value is its last parameter; a get's or method's value is its result, so the DATE
    // marking lands on whichever carries the value.
    VARTYPE& type = m.kind == MemberKind::Put ? m.parameters.back() : m.result;
    if (type != VT_R8) throw std::logic_error("member " + m.name + " has no double value to be a DATE");
    type = VT_DATE;
  }
  return std::move(*this);
}

Rows&& Rows::Parameters(std::initializer_list<std::string_view> names) && {
  for (Member& m : members) {
    // The put's value is left out: a put of (index, value) takes one name, as does a get of
    // (index).
    const size_t named = m.kind == MemberKind::Put ? m.parameters.size() - 1 : m.parameters.size();
    if (names.size() != named) throw std::logic_error("member " + m.name + ": wrong number of parameter names");
    m.parameter_names.assign(names.begin(), names.end());
  }
  return std::move(*this);
}

// ---- Type information ------------------------------------------------------------

class InterfaceDescription::TypeInfoObject final : public ITypeInfo {
 public:
  explicit TypeInfoObject(const InterfaceDescription& owner) : owner_(owner) {}
  HRESULT QueryInterface(const IID& interface_id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(interface_id == IUnknown::iid) && !(interface_id == ITypeInfo::iid)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<ITypeInfo*>(this);
    return S_OK;
  }
  // Lives as long as its description; a reference held keeps the library loaded.
  uint32_t AddRef() override {
    module::Lock();
    return 2;
  }
  uint32_t Release() override {
    module::Unlock();
    return 1;
  }
  HRESULT DescribeMember(DISPID member, MemberKinds* kinds) override { return owner_.Describe(member, kinds); }
  HRESULT DescribeNames(BSTR* interface_name, BSTR* member_names) override {
    if (!interface_name || !member_names) return E_POINTER;
    std::string names;
    for (const Member& member : owner_.members()) {
      // A name is listed only at its first row, so a property's get and put give one line; each
      // name ends with a newline.
      const bool seen = std::any_of(owner_.members().data(), &member,
                                    [&](const Member& earlier) { return earlier.name == member.name; });
      if (!seen) names += member.name + "\n";
    }
    *interface_name = AllocBstr(owner_.name());
    *member_names = AllocBstr(names);
    return S_OK;
  }

 private:
  const InterfaceDescription& owner_;
};

// ---- The description ---------------------------------------------------------------

InterfaceDescription::InterfaceDescription(std::string_view name, const GUID& iid, std::string_view help,
                                           std::initializer_list<Rows> rows)
    : name_(name), iid_(iid), help_(help), small_dispids_(kSmallDispids), type_info_(std::make_unique<TypeInfoObject>(*this)) {
  for (const Rows& r : rows) members_.insert(members_.end(), r.members.begin(), r.members.end());
  for (const Member& m : members_) {
    if (!m.owner || !(*m.owner == iid_)) {
      throw std::logic_error("member " + m.name + " is not a function of interface " + name_);
    }
    // Dispids 0 to 1023 index the vector directly; any other, including a negative one, goes to
    // the map, which creates its entry on first use.
    Slots& slots = m.dispid >= 0 && m.dispid < kSmallDispids ? small_dispids_[static_cast<size_t>(m.dispid)]
                                                             : other_dispids_[m.dispid];
    const Member*& slot = m.kind == MemberKind::Method ? slots.method
                          : m.kind == MemberKind::Get  ? slots.get
                                                       : slots.put;
    // One row per kind per dispid: a property's get and put may share a dispid, two gets may not.
    if (slot) throw std::logic_error("interface " + name_ + ": dispid of " + m.name + " used twice");
    slot = &m;
  }
  // Built once all rows exist; Add rejects a name already bound to another dispid, as the error it
  // raises reports.
  names_ = NameIndex(members_.size());
  for (const Member& m : members_) {
    if (!names_.Add(m.name, m.dispid)) throw std::logic_error("interface " + name_ + ": name " + m.name + " has two dispids");
  }
}

InterfaceDescription::~InterfaceDescription() = default;

std::string InterfaceDescription::CheckFunctionOrder() const {
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& m = members_[i];
    if (m.function_index < 0) continue;  // a handler row
    // Row i must be function i of the table; for example the get and put of the first property are
    // functions 0 and 1.
    if (m.function_index != static_cast<int>(i)) {
      return "interface " + name_ + ": row " + std::to_string(i) + " (" + m.name + ") is function " +
             std::to_string(m.function_index) + " of the table";
    }
  }
  return {};
}

const InterfaceDescription::Slots* InterfaceDescription::Find(DISPID dispid) const {
  if (dispid >= 0 && dispid < kSmallDispids) return &small_dispids_[static_cast<size_t>(dispid)];
  auto it = other_dispids_.find(dispid);
  return it == other_dispids_.end() ? nullptr : &it->second;
}

HRESULT InterfaceDescription::GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) const {
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  // Only the first name is a member name; if it is unknown, every id is set to DISPID_UNKNOWN.
  const DISPID id = names_.Find(names[0]);
  if (id == DISPID_UNKNOWN) {
    std::fill(ids, ids + count, DISPID_UNKNOWN);
    return DISP_E_UNKNOWNNAME;
  }
  ids[0] = id;
  if (count == 1) return S_OK;
  // Further names are parameters of that member: their dispid is their position.
  HRESULT status = S_OK;
  // names_ holds only dispids of rows, so Find yields a Slots here.
  const Slots* slots = Find(id);
  for (uint32_t i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    // Parameter names of every kind at the dispid are searched; a later match overwrites an
    // earlier one.
    for (const Member* m : {slots->method, slots->get, slots->put}) {
      if (!m) continue;
      for (size_t p = 0; p < m->parameter_names.size(); ++p) {
        if (SameFolded(ToUtf16(m->parameter_names[p]), NameView(names[i]))) ids[i] = static_cast<DISPID>(p);
      }
    }
    if (ids[i] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
  }
  return status;
}

HRESULT InterfaceDescription::Describe(DISPID dispid, MemberKinds* kinds) const {
  if (!kinds) return E_POINTER;
  const Slots* slots = Find(dispid);
  if (!slots || (!slots->method && !slots->get && !slots->put)) return DISP_E_MEMBERNOTFOUND;
  kinds->kinds = 0;
  kinds->parameter_count = 0;
  // When a dispid has both a method and a get, the get's parameter count is the one reported; a
  // put never sets it.
  if (slots->method) kinds->kinds |= DISPATCH_METHOD, kinds->parameter_count = static_cast<uint32_t>(slots->method->parameters.size());
  if (slots->get) kinds->kinds |= DISPATCH_PROPERTYGET, kinds->parameter_count = static_cast<uint32_t>(slots->get->parameters.size());
  if (slots->put) kinds->kinds |= DISPATCH_PROPERTYPUT;
  return S_OK;
}

ITypeInfo* InterfaceDescription::TypeInfo() const {
  type_info_->AddRef();
  return type_info_.get();
}

namespace detail {

HRESULT Thrown() {
  try {
    // Rethrows the exception being handled, so this must run inside a catch block.
    throw;
  } catch (const std::exception& e) {
    // A member should not throw; if one does, it still does not cross.
    SetErrorInfo(e.what(), "");
  } catch (...) {
  }
  return E_UNEXPECTED;
}

HRESULT Failed(HRESULT status, VARIANT& out, EXCEPINFO* exception) {
  // Only these types own memory; clearing them frees a partial result of a failed member.
  if (out.vt == VT_BSTR || out.vt == VT_DISPATCH || out.vt == VT_UNKNOWN) VariantClear(&out);
  return Exception(status, exception);
}

}  // namespace detail

namespace {

// count elements of T: on the stack up to 16, else on the heap. Left
// uninitialised (T is trivial); the user fills what it reads.
template <class T>
class SmallBuffer {
 public:
  explicit SmallBuffer(size_t count) {
    // For example 20 parameters exceed the 16 inline elements and go to the heap; up to 16 use
    // inline_.
    if (count > kInline) {
      heap_.reset(new T[count]);
      data_ = heap_.get();
    }
  }
  T* data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }

 private:
  static constexpr size_t kInline = 16;
  T inline_[kInline];
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_;
};

// Calls the member and hands its result, or its failure, to the caller.
HRESULT CallMember(const Member& member, void* self, VARIANT* args, VARIANT* result, EXCEPINFO* exception) {
  VARIANT out{};
  const HRESULT status = detail::AtBoundary(out, exception, [&] {
    // Rows made from interface functions have a thunk; handler rows run their std::function
    // instead.
    return member.thunk ? member.thunk(member, self, args, &out) : member.handler(self, args, &out);
  });
  if (FAILED(status)) return status;
  if (result) {
    // An existing result value is freed before the new one is moved in, so the caller's old BSTR
    // or reference does not leak.
    if (result->vt != VT_EMPTY) VariantClear(result);
    *result = out;
  } else if (out.vt == VT_BSTR || out.vt == VT_DISPATCH || out.vt == VT_UNKNOWN) {
    VariantClear(&out);
  }
  return status;
}

}  // namespace

HRESULT InterfaceDescription::InvokeAny(void* self, DISPID dispid, uint16_t flags, DISPPARAMS* params,
                                        VARIANT* result, EXCEPINFO* exception, uint32_t* argument_error) const {
  if (!params) return E_INVALIDARG;
  const Slots* slots = Find(dispid);
  const Member* member = slots ? Select(*slots, flags) : nullptr;
  if (!member) return DISP_E_MEMBERNOTFOUND;
  // The argument count must equal the parameter count exactly; no parameter is optional.
  if (params->cArgs != member->parameters.size()) return DISP_E_BADPARAMCOUNT;
  if (params->cArgs == 0) return CallMember(*member, self, nullptr, result, exception);
  return InvokeWithArguments(*member, self, params, result, exception, argument_error);
}

HRESULT InterfaceDescription::InvokeWithArguments(const Member& m, void* self, DISPPARAMS* params, VARIANT* result,
                                                  EXCEPINFO* exception, uint32_t* argument_error) const {
  const Member* member = &m;
  // Arguments in the order of the parameters; rgvarg holds named arguments
  // first, then the positional ones last first.
  const size_t count = member->parameters.size();
  // Named arguments cannot outnumber all arguments, and each array must exist when its count says
  // it is used.
  if (params->cNamedArgs > params->cArgs || (params->cArgs > 0 && !params->rgvarg) ||
      (params->cNamedArgs > 0 && !params->rgdispidNamedArgs)) {
    return E_INVALIDARG;
  }
  // Where each parameter's argument stands; most members take a few, so the
  // slots live on the stack unless there are many.
  struct Slot {
    const VARIANT* source;
    uint32_t position;  // in rgvarg, for argument_error
    bool owned;         // args[i] was converted here and is cleared after the call
  };
  SmallBuffer<Slot> slots(count);
  for (size_t i = 0; i < count; ++i) slots[i] = {nullptr, 0, false};
  const uint32_t named = params->cNamedArgs;
  for (uint32_t k = 0; k < named; ++k) {
    DISPID id = params->rgdispidNamedArgs[k];
    // The put's value, named DISPID_PROPERTYPUT, maps to the last parameter.
    if (id == DISPID_PROPERTYPUT && member->kind == MemberKind::Put) id = static_cast<DISPID>(count - 1);
    // A named id outside the parameters, or one naming a parameter twice, fails with the offending
    // named index.
    if (id < 0 || static_cast<size_t>(id) >= count || slots[id].source) {
      if (argument_error) *argument_error = k;
      return DISP_E_PARAMNOTFOUND;
    }
    slots[id].source = &params->rgvarg[k];
    slots[id].position = k;
  }
  size_t next = 0;
  // Positional arguments are stored last first after the named ones, so walking k down from
  // cArgs-1 fills free slots from the first parameter. Example: 3 arguments, one named with id 2:
  // rgvarg[0] goes to parameter 2, rgvarg[2] to parameter 0, rgvarg[1] to parameter 1.
  for (uint32_t k = params->cArgs; k-- > named;) {
    while (next < count && slots[next].source) ++next;
    if (next == count) return DISP_E_BADPARAMCOUNT;
    slots[next].source = &params->rgvarg[k];
    slots[next].position = k;
  }

  // Coerce: a value of the right type is passed as it is, others are
  // converted into values owned here and cleared after the call.
  SmallBuffer<VARIANT> values(count);
  VARIANT* args = values.data();
  const auto clear_owned = [&] {
    for (size_t i = 0; i < count; ++i) {
      if (slots[i].owned) VariantClear(&args[i]);
    }
  };
  for (size_t i = 0; i < count; ++i) {
    const VARIANT* source = slots[i].source;
    // Every slot is filled here, since count equals cArgs and each argument took a distinct slot;
    // a by-reference VARIANT is read through its pointer.
    if (source->vt == (VT_BYREF | VT_VARIANT) && source->pvarVal) source = source->pvarVal;
    const VARTYPE type = member->parameters[i];
    if (type == VT_VARIANT || source->vt == type) {
      // Not owned: a shallow copy of the caller's value, so it is never cleared here.
      args[i] = *source;
      continue;
    }
    VariantInit(&args[i]);
    const HRESULT status = VariantChangeType(&args[i], source, 0, type);
    if (FAILED(status)) {
      clear_owned();
      if (argument_error) *argument_error = slots[i].position;
      // Only overflow keeps its own code; every other conversion failure reports a type mismatch.
      return status == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    }
    slots[i].owned = true;
  }

  const HRESULT status = CallMember(*member, self, args, result, exception);
  clear_owned();
  return status;
}

}  // namespace tavinor::automation
