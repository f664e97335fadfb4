/*
 * Makes late-bound IDispatch calls and turns their failures into CallFailed exceptions. Resolve
 * looks a member's dispid up by name once and stores it in the MemberName. Invoke builds the
 * DISPPARAMS for each call. Describe turns a failed status into the message. GetProperty, Call and
 * ObjectOf are conveniences built on Resolve and Invoke.
 */
#include "tools/kalvor/dispatch_calls.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/automation/error_info.h"
#include "platform/automation/text.h"

namespace tavinor::kalvor {

using tavinor::automation::ComPtr;
using tavinor::automation::Variant;

namespace {

// The description of a failed Invoke; frees what the exception information holds.
std::string Describe(HRESULT status, EXCEPINFO& info) {
  // Only DISP_E_EXCEPTION means the server filled the EXCEPINFO; any other failure is described
  // from the status alone.
  if (status != DISP_E_EXCEPTION) return tavinor::automation::DescribeStatus(status);
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  std::string description = tavinor::automation::ToUtf8(info.bstrDescription);
  // A server that gives no description falls back to its scode, or to the status when scode is 0.
  if (description.empty()) description = tavinor::automation::DescribeStatus(info.scode ? info.scode : status);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  return description;
}

}  // namespace

DISPID Resolve(IDispatch* object, MemberName& member) {
  // A stored dispid skips GetIDsOfNames, so repeated calls through one MemberName look the name up
  // only once.
  if (member.id != DISPID_UNKNOWN) return member.id;
  std::u16string wide = tavinor::automation::ToUtf16(member.name);
  OLECHAR* names[] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID{}, names, 1, 0, &id))) {
    throw CallFailed("the object has no member named " + std::string(member.name));
  }
  member.id = id;
  return id;
}

void Invoke(IDispatch* object, DISPID id, uint16_t flags, const VARIANT* args, uint32_t count, VARIANT* result) {
  // Invoke takes the arguments last first.
  std::array<VARIANT, 8> reversed;
  // At most 8 arguments fit the fixed array; more throw before anything is sent.
  if (count > reversed.size()) throw CallFailed("too many arguments");
  std::reverse_copy(args, args + count, reversed.begin());
  DISPID put_id = DISPID_PROPERTYPUT;
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  // A put passes its one argument named DISPID_PROPERTYPUT, as COM's property-put convention
  // requires.
  DISPPARAMS params{reversed.data(), put ? &put_id : nullptr, count, put ? 1u : 0u};
  EXCEPINFO exception{};
  uint32_t argument_error = 0;
  VARIANT ignored{};
  const HRESULT status =
      object->Invoke(id, IID{}, 0, flags, &params, result ? result : &ignored, &exception, &argument_error);
  // A result the caller did not ask for lands in ignored and is cleared here.
  if (ignored.vt != VT_EMPTY) VariantClear(&ignored);
  if (FAILED(status)) throw CallFailed(Describe(status, exception));
}

void ThrowCallFailed(HRESULT status, EXCEPINFO& exception) { throw CallFailed(Describe(status, exception)); }

Variant GetProperty(IDispatch* object, DISPID id) {
  Variant result;
  Invoke(object, id, DISPATCH_PROPERTYGET, nullptr, 0, result.Put());
  return result;
}

Variant Call(IDispatch* object, MemberName& member, std::initializer_list<Variant> args) {
  std::array<VARIANT, 8> raw;
  if (args.size() > raw.size()) throw CallFailed("too many arguments");
  std::size_t n = 0;
  for (const Variant& a : args) raw[n++] = a.get();
  Variant result;
  // Both flags are passed so the member may be either a method or a property.
  Invoke(object, Resolve(object, member), DISPATCH_METHOD | DISPATCH_PROPERTYGET, raw.data(),
         static_cast<uint32_t>(n), result.Put());
  return result;
}

ComPtr<IDispatch> ObjectOf(const Variant& result, std::string_view what) {
  IDispatch* object = result.type() == VT_DISPATCH ? result.get().pdispVal : nullptr;
  if (!object) throw CallFailed(std::string(what) + " gave no object");
  return ComPtr<IDispatch>::Share(object);
}

}  // namespace tavinor::kalvor
