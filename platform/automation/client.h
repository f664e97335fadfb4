#pragma once
// The client side: creating objects by program id or class id (registry
// look-up, dlopen, class factory), late binding by member name, and loading
// a server library to register or unregister it.
//
// Failures return a status and leave error information on the thread
// (TakeErrorInfo) whose description says what went wrong: an unknown
// program id, a missing library, a library without the entries, ...

#include <string>
#include <string_view>

#include "platform/automation/error_info.h"
#include "platform/automation/interfaces.h"
#include "platform/automation/variant.h"

namespace tavinor::automation {

// Creates an object of the class named by a program id ("Sample.Ledger") or
// a class id ("{...}") and asks it for the interface. *object is null on
// failure.
AUTOMATION_API HRESULT CreateObject(std::string_view prog_id_or_class_id, const IID& iid, void** object);

// The same, throwing Error on failure.
template <class I>
ComPtr<I> Create(std::string_view prog_id_or_class_id) {
  ComPtr<I> object;
  Check(CreateObject(prog_id_or_class_id, IidOf<I>(), object.PutVoid()));
  return object;
}

// Unloads every server library whose DllCanUnloadNow answers S_OK; returns
// how many were unloaded.
AUTOMATION_API size_t FreeUnusedLibraries();

// Loads a server library and calls its DllRegisterServer (or, with
// unregister, DllUnregisterServer). Leaves the library loaded only while it
// has live objects.
AUTOMATION_API HRESULT RegisterServerLibrary(const std::string& path, bool unregister);

// Late binding: invokes the member by name with the DISPATCH_* flags and
// the arguments in their natural order (first argument first). For a
// property put, the last argument is the value. result may be null. A
// failing member gives DISP_E_EXCEPTION and its description and source as
// error information.
AUTOMATION_API HRESULT InvokeByName(IDispatch* object, std::string_view name, uint16_t flags,
                                    const VARIANT* args, uint32_t count, VARIANT* result);

// Throwing conveniences over InvokeByName.
AUTOMATION_API Variant Get(IDispatch* object, std::string_view name);
AUTOMATION_API void Put(IDispatch* object, std::string_view name, const Variant& value);
AUTOMATION_API Variant Call(IDispatch* object, std::string_view name,
                            std::initializer_list<Variant> args = {});

}  // namespace tavinor::automation
